#include "platform/ui/OptionButton.h"

#include "platform/ui/terminal_look.h"

namespace platform::ui {

namespace {

// The focus mark comes last, so that it shows on a chosen option too.
QString option_style()
{
    return QStringLiteral(
               "QPushButton { border: 2px outset #8c9bb0; border-radius: 4px; background: #e6ebf2; color: black; }"
               "QPushButton:checked { border: 2px inset #2b4a78; background: #2b4a78; color: white; }"
               "QPushButton:disabled { color: #8a8a8a; background: #d4d8de; }"
               "QPushButton:checked:disabled { color: #d0d8e4; background: #5a6f90; }")
        + focus_mark_rules();
}

} // namespace

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setCheckable(true);
    setAutoDefault(false);
    // Grouping is ours (clearing must stay possible), not Qt's exclusive groups.
    setAutoExclusive(false);
    setStyleSheet(option_style());
}

OptionButton::~OptionButton() = default;

void OptionButton::set_value(bool value)
{
    if (!value) {
        setChecked(false);
        return;
    }
    if (QWidget* container = parentWidget())
        for (OptionButton* other : container->findChildren<OptionButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this)
                other->setChecked(false);
    setChecked(true);
    emit selected();
}

void OptionButton::nextCheckState()
{
    set_value(true);
}

} // namespace platform::ui
