#pragma once

#include <QLineEdit>
#include <QString>

namespace platform::ui {

// A masked entry field in the suite's notation: "#" a digit, any other character a literal,
// shown with the prompt character where no digit was typed ("####.##.##" with "_" shows
// "____.__.__" when empty). Text() reads the field as shown, prompts and literals included.
// A text set with Definir_Texto_Mascara (core) replaces the whole content.
class MaskedEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MaskedEdit(const QString& mask, QChar prompt, QWidget* parent = nullptr);

    const QString& Mask() const { return m_mask; }
    QString Text() const { return displayText(); }

private:
    QString m_mask;
};

// The fiscal classification (NCM) field: eight digits, "####.##.##", prompt "_".
class NcmEdit : public MaskedEdit
{
    Q_OBJECT

public:
    explicit NcmEdit(QWidget* parent = nullptr);
};

} // namespace platform::ui
