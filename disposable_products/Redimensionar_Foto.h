#pragma once

// Resizing a chosen product picture so that it fits the made-to-order screen (392 x 294
// pixels): in the program itself by default, or by the suite's connector when the setting
// DS_IMG_RESIZE_CONECTOR is "1". Either gives the resized file's name, or an empty name when
// it could not be made, and the screen then takes the chosen file as it is.

#include <QString>
#include <memory>

class Redimensionador_Foto
{
public:
    virtual ~Redimensionador_Foto() = default;
    virtual QString Resize_Image(const QString& sArquivo) = 0;
};

inline constexpr int kLargura_Foto = 392;
inline constexpr int kAltura_Foto = 294;

// In process: fitted inside 392 x 294 keeping its proportions, never enlarged, written as a
// JPEG (quality 90) to the temporary folder under a new name. A file that is no picture, or
// one that cannot be written, gives an empty name.
class Redimensionador_Foto_Local : public Redimensionador_Foto
{
public:
    QString Resize_Image(const QString& sArquivo) override;
};

// Through the connector beside the program's folder ("ORBEK/NUVRALINK.EXE" in its parent),
// started with its arguments as a list (no shell reads the file names) and waited for at most
// the limit: one that does not end by then is stopped and gives an empty name. Otherwise the
// output file's name, whether or not the connector wrote it (its exit code is not looked at).
class Redimensionador_Foto_Conector : public Redimensionador_Foto
{
public:
    explicit Redimensionador_Foto_Conector(QString programa = {}, int limite_ms = 30000);
    QString Resize_Image(const QString& sArquivo) override;

    static QString Programa_Padrao();

private:
    QString m_programa;
    int m_limite_ms;
};

// The one the installation asks for (setting DS_IMG_RESIZE_CONECTOR).
std::unique_ptr<Redimensionador_Foto> Redimensionador_Padrao();
