#include "platform/ui/enter_presses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace platform::ui {

namespace {

bool is_enter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (key.key() == Qt::Key_Return)
        return modifiers == Qt::NoModifier;
    return key.key() == Qt::Key_Enter && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier);
}

// A key the focused control ignores goes on to its parents. The button is noted when the key
// reaches it first; when the same key comes back on its way up, nothing below wanted it: the
// button is pressed. Noting the first receiver keeps a field's Enter, whose handling moved the
// focus to a button, from pressing that button.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !is_enter(*static_cast<QKeyEvent*>(event)))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // The window's own focus: the same as the application's where keys come from a keyboard.
        QWidget* focus = widget->window()->focusWidget();
        if (widget == focus) {
            m_event = event;
            m_button = qobject_cast<QPushButton*>(widget);
            return false;
        }
        if (event != m_event || !m_button || m_button != focus || !widget->isAncestorOf(m_button))
            return false;
        QPushButton* button = m_button;
        m_event = nullptr;
        m_button = nullptr;
        if (!button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

private:
    const QEvent* m_event = nullptr;
    QPointer<QPushButton> m_button;
};

} // namespace

void enter_presses_focused_button()
{
    // Kept with the application, which deletes it: a later application installs its own.
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new EnterPressesButton(app);
    app->installEventFilter(installed);
}

} // namespace platform::ui
