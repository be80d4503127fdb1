#pragma once

#include <QPushButton>
#include <QString>

namespace platform::ui {

// A push-style option button: it stays pressed while it is the chosen option of its container
// (the option buttons with the same parent form one group, as option buttons always have).
//
// Choosing it, by a click or through set_value(true), releases the others of the group and
// emits selected(), the option's click event; screens rely on the program's own choice raising
// it too. Clearing it (set_value(false)) emits nothing, and a group may have no option chosen.
class OptionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit OptionButton(const QString& caption, QWidget* parent = nullptr);
    ~OptionButton() override;

    bool value() const { return isChecked(); }
    void set_value(bool value);

signals:
    void selected();

protected:
    // A click always chooses the option; it never releases a chosen one.
    void nextCheckState() override;
};

} // namespace platform::ui
