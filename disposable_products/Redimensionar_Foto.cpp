/*
 * Makes the smaller copy of a chosen product picture, in one of two ways behind the
 * Redimensionador_Foto interface. The local way decodes, fits and re-encodes the picture in
 * memory. The connector way runs an outside program with the sizes and both file names, and waits
 * for it. Both write to a new temporary name from arquivo_temporario, and Redimensionador_Padrao
 * picks the way from a setting on each call.
 */
#include "disposable_products/Redimensionar_Foto.h"

#include "core/mod_API.h"
#include "core/mod_Coletor.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

// A new name in the temporary folder, from a GUID the server draws; empty when it cannot.
QString arquivo_temporario()
{
    try {
        // The braces are removed so the GUID can stand in a file name. A failing server call gives
        // an empty name instead of an exception.
        const QString guid = mod_Coletor::novo_guid().remove(u'{').remove(u'}');
        return guid.isEmpty() ? QString() : mod_API::Pasta_Temporaria() + guid + u".jpg"_s;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

QString Redimensionador_Foto_Local::Resize_Image(const QString& sArquivo)
{
    QImageReader leitor(sArquivo);
    // Any orientation stored in the file is applied first, so the fitted size is that of the
    // upright picture.
    leitor.setAutoTransform(true);
    QImage imagem = leitor.read();
    if (imagem.isNull())
        return {};
    // Fitted only when it is larger on either side: 4000 x 3000 becomes 392 x 294, while 200 x 100
    // stays as it is.
    if (imagem.width() > kLargura_Foto || imagem.height() > kAltura_Foto)
        imagem = imagem.scaled(kLargura_Foto, kAltura_Foto, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString saida = arquivo_temporario();
    if (saida.isEmpty())
        return {};
    // Encoded in memory and written whole: a full disk gives no picture rather than a cut one
    // that would be stored in the product's column.
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "JPG", 90) || !platform::write_whole_file(saida, jpg))
        return {};
    return saida;
}

Redimensionador_Foto_Conector::Redimensionador_Foto_Conector(QString programa, int limite_ms)
    : m_programa(programa.isEmpty() ? Programa_Padrao() : std::move(programa))
    , m_limite_ms(limite_ms)
{
}

QString Redimensionador_Foto_Conector::Programa_Padrao()
{
    const QString pasta = mod_Coletor::Pasta_Superior(mod_Coletor::Pasta_Programa());
    // When there is no parent folder there is no program, and Resize_Image then returns an empty
    // name at once.
    return pasta.isEmpty() ? QString() : QDir(pasta).filePath(u"ORBEK/NUVRALINK.EXE"_s);
}

QString Redimensionador_Foto_Conector::Resize_Image(const QString& sArquivo)
{
    if (m_programa.isEmpty())
        return {};
    const QString saida = arquivo_temporario();
    if (saida.isEmpty())
        return {};
    QProcess conector;
    conector.setProgram(m_programa);
    conector.setArguments({ u"/msgid:IMG_RESIZE"_s, u"/altura:%1"_s.arg(kAltura_Foto),
                            u"/largura:%1"_s.arg(kLargura_Foto), u"/in:"_s + sArquivo, u"/out:"_s + saida });
    conector.setStandardOutputFile(QProcess::nullDevice());
    conector.setStandardErrorFile(QProcess::nullDevice());
    // Output goes to the null device, so the process is started without opening any channel to it.
    conector.start(QIODevice::NotOpen);
    if (!conector.waitForStarted())
        return {};
    // On the time limit the connector is killed and waited for, then its partial output file is
    // removed.
    if (!conector.waitForFinished(m_limite_ms)) {
        conector.kill();
        conector.waitForFinished();
        QFile::remove(saida);
        return {};
    }
    return saida;
}

std::unique_ptr<Redimensionador_Foto> Redimensionador_Padrao()
{
    // The setting is read on each call, so a changed value takes effect with the next picture.
    if (mod_Coletor::Ler_Setting(u"DS_IMG_RESIZE_CONECTOR"_s) == u"1"_s)
        return std::make_unique<Redimensionador_Foto_Conector>();
    return std::make_unique<Redimensionador_Foto_Local>();
}
