#include "platform/ui/MaskedEdit.h"

using namespace Qt::Literals::StringLiterals;

namespace platform::ui {

namespace {

// The suite's "#" is a digit that may be left out; other characters are literals, escaped
// where Qt's mask language would read them as placeholders.
QString qt_mask(const QString& mask, QChar prompt)
{
    static const QString placeholders = u"AaNnXx90Dd#HhBb><![]{}\\"_s;
    QString out;
    for (const QChar c : mask) {
        if (c == u'#')
            out += u'0';
        else if (placeholders.contains(c))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out + u';' + prompt;
}

} // namespace

MaskedEdit::MaskedEdit(const QString& mask, QChar prompt, QWidget* parent)
    : QLineEdit(parent)
    , m_mask(mask)
{
    setInputMask(qt_mask(mask, prompt));
    setMaxLength(int(mask.size()));
}

NcmEdit::NcmEdit(QWidget* parent)
    : MaskedEdit(u"####.##.##"_s, u'_', parent)
{
}

} // namespace platform::ui
