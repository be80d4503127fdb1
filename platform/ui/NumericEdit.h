#pragma once

#include <QLineEdit>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::ui {

// The numeric entry field of the terminal's dialogs. While the operator types it shows the
// number plainly and takes "," or "." as the decimal separator; otherwise it shows the number
// through its display pattern (platform::format_value) with the locale's separators, so that
// 1234.5 under "#,###,##0.00##" reads "1.234,50" on a Brazilian terminal.
//
// A text set by the program (setText, also an empty one) is read the same way: either
// separator, or the shown form with grouping. A text that is not a number, or a negative number
// while negatives are refused, leaves the field as it was.
class NumericEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumericEdit(QWidget* parent = nullptr);
    ~NumericEdit() override;

    void set_format(const QString& pattern);
    const QString& format() const { return m_format; }
    void set_allow_negative(bool allow);
    bool allow_negative() const { return m_allow_negative; }

    // The number in the field; Empty when the field is empty.
    QVariant value() const;
    void set_value(const QVariant& value);

signals:
    // Every key pressed in the field, with the suite's key code and shift state (KeyCode.h).
    // Enter and Esc stop here: what they do is the dialog's choice, not its default button's.
    void key_down(int key_code, int shift);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void text_changed(const QString& text);
    void show_value(bool editing);

    std::optional<double> m_value;
    QString m_format;
    bool m_allow_negative = true;
    bool m_showing = false;
};

} // namespace platform::ui
