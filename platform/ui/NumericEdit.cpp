/*
 * Keeps a number in a line edit and moves it between two shown forms. text_changed turns text into
 * m_value, either while the operator types or when the program sets text; show_value turns m_value
 * back into text, plain while the field has focus and through m_format otherwise, and raises
 * m_showing so its own setText is not read back. The validator reads m_allow_negative through a
 * pointer, so set_allow_negative takes effect without a new validator.
 */
#include "platform/ui/NumericEdit.h"

#include "platform/Format.h"
#include "platform/ui/KeyCode.h"

#include <QKeyEvent>
#include <QValidator>

namespace platform::ui {

namespace {

// What the operator may type: digits with at most one decimal separator, either "," or ".",
// and a leading minus where negatives are allowed.
class TypedNumberValidator : public QValidator
{
public:
    TypedNumberValidator(const bool* allow_negative, QObject* parent)
        : QValidator(parent)
        , m_allow_negative(allow_negative)
    {
    }

    // "-" or "," alone is Intermediate, an empty field and "12,5" are Acceptable, and "1,2.3" is
    // Invalid because only one separator may appear.
    State validate(QString& input, int&) const override
    {
        qsizetype i = 0;
        if (i < input.size() && input[i] == u'-') {
            if (!*m_allow_negative)
                return Invalid;
            ++i;
        }
        bool separator = false;
        bool digit = false;
        for (; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c >= u'0' && c <= u'9') {
                digit = true;
            } else if ((c == u',' || c == u'.') && !separator) {
                separator = true;
            } else {
                return Invalid;
            }
        }
        return digit || input.isEmpty() ? Acceptable : Intermediate;
    }

private:
    const bool* m_allow_negative;
};

} // namespace

NumericEdit::NumericEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new TypedNumberValidator(&m_allow_negative, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &NumericEdit::text_changed);
}

NumericEdit::~NumericEdit() = default;

void NumericEdit::set_format(const QString& pattern)
{
    m_format = pattern;
    show_value(hasFocus());
}

void NumericEdit::set_allow_negative(bool allow)
{
    m_allow_negative = allow;
    if (!allow && m_value && *m_value < 0)
        m_value.reset();
    show_value(hasFocus());
}

QVariant NumericEdit::value() const
{
    return m_value ? QVariant(*m_value) : QVariant();
}

void NumericEdit::set_value(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        m_value.reset();
    } else {
        const std::optional<double> number = value.typeId() == QMetaType::QString
            ? platform::parse_number(value.toString())
            : std::optional<double>(value.toDouble());
        if (number && (m_allow_negative || *number >= 0))
            m_value = number;
    }
    show_value(hasFocus());
}

void NumericEdit::text_changed(const QString& text)
{
    // Ignores the text show_value writes itself.
    if (m_showing)
        return;
    QString probe = text;
    int position = 0;
    if (hasFocus() && validator()->validate(probe, position) != QValidator::Invalid) {
        // Typing: the number follows the text, shown as typed until the field is left.
        m_value = platform::parse_number(text);
        return;
    }
    // Text set by the program, or refused text while focused: text that does not parse or a
    // refused negative keeps m_value, and show_value below puts its text back; with negatives
    // refused, setText("-3") restores what was shown.
    if (text.trimmed().isEmpty()) {
        m_value.reset();
    } else if (const auto number = platform::parse_number(text); number && (m_allow_negative || *number >= 0)) {
        m_value = number;
    }
    show_value(hasFocus());
}

void NumericEdit::show_value(bool editing)
{
    QString shown;
    if (m_value)
        shown = editing || m_format.isEmpty() ? platform::text_form(*m_value)
                                              : platform::format_value(*m_value, m_format);
    // Skipping an identical text avoids a setText that would move the cursor and clear the
    // selection while the operator edits.
    if (shown == text())
        return;
    m_showing = true;
    setText(shown);
    m_showing = false;
}

void NumericEdit::focusInEvent(QFocusEvent* event)
{
    // Text selected whole while the field was away (a refused entry) stays selected once the
    // value is shown for editing, so that the next typing replaces it.
    const bool whole = hasSelectedText() && selectedText() == text();
    // The whole-selection check comes first because the setText in show_value clears any
    // selection.
    show_value(true);
    QLineEdit::focusInEvent(event);
    if (whole)
        selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    show_value(false);
}

void NumericEdit::keyPressEvent(QKeyEvent* event)
{
    // The signal goes out before any handling, for every key; Enter and Esc are then kept from
    // QLineEdit, whose own handling would pass them on to the dialog.
    emit key_down(key_code(*event), shift_state(event->modifiers()));
    if (!accept_enter_or_escape(*event))
        QLineEdit::keyPressEvent(event);
}

} // namespace platform::ui
