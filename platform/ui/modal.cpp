#include "platform/ui/modal.h"

#include "platform/os/x_keyboard.h"
#include "platform/ui/terminal_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <deque>

namespace platform::ui {

namespace {

struct ScriptState
{
    std::deque<ModalAnswer> answers;
    QList<ModalScript::Shown> shown;
    QStringList failures;
};

ScriptState*& active_script()
{
    static ScriptState* state = nullptr;
    return state;
}

std::function<void()>& after_modal_hook()
{
    static std::function<void()> hook;
    return hook;
}

int& open_modals()
{
    static int depth = 0;
    return depth;
}

// Counts the modals open and, as each closes, hands the keyboard back to the window below; not
// while another program's window waits for the worker's answer (a refused copy's box): the keys
// are that window's; nor while another program's window took them meanwhile (a notice that closes
// by itself while a person types elsewhere): what is typed there is its own.
class ModalScope
{
public:
    explicit ModalScope(QDialog& dialog)
        : m_previous(QApplication::activeWindow())
    {
        if (!m_previous && dialog.parentWidget())
            m_previous = dialog.parentWidget()->window();
        ++open_modals();
    }
    ~ModalScope()
    {
        --open_modals();
        if (m_previous && m_previous->isVisible() && platform::os::may_take_back_x_keyboard())
            m_previous->activateWindow();
        if (open_modals() == 0 && after_modal_hook())
            after_modal_hook()();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    QPointer<QWidget> m_previous;
};

QString plain(QString text)
{
    return text.remove(u'&');
}

int run_scripted(QDialog& dialog, ScriptState& script)
{
    QPointer<QDialog> guard(&dialog);
    dialog.setResult(0);
    dialog.show();
    const auto* box = qobject_cast<QMessageBox*>(&dialog);
    script.shown.append({ dialog.windowTitle(), box ? box->text() : visible_text(dialog) });
    if (script.answers.empty()) {
        script.failures << QStringLiteral("modal sem resposta: \"%1\"").arg(script.shown.last().text);
        dialog.hide();
        return QDialog::Rejected;
    }
    ModalAnswer answer = std::move(script.answers.front());
    script.answers.pop_front();
    answer(dialog);
    if (!guard)
        return QDialog::Rejected;
    if (dialog.isVisible()) {
        script.failures << QStringLiteral("a resposta deixou o modal aberto: \"%1\"").arg(script.shown.last().text);
        dialog.hide();
        return QDialog::Rejected;
    }
    return dialog.result();
}

// The system's message box in the terminal's type, read from the machine, and placed clear of
// the field the operator was typing in, which stays in sight beside the message.
class TerminalMessageBox : public QMessageBox
{
public:
    TerminalMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                       QMessageBox::StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, title, text, buttons, parent)
        , m_field(field_in_use(parent))
    {
        apply_terminal_box_look(*this);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box takes its final size here; moved before it is mapped, it never shows
        // over the field.
        QMessageBox::showEvent(event);
        if (m_field && m_field->isVisible() && m_field->window() != this)
            move(clear_of(QRect(m_field->mapToGlobal(QPoint(0, 0)), m_field->size())));
    }

private:
    // The field the operator was typing in: the focus, or the one the asking window keeps for
    // itself when it is not the active window.
    static QWidget* field_in_use(QWidget* parent)
    {
        if (QWidget* focus = QApplication::focusWidget())
            return focus;
        return parent ? parent->window()->focusWidget() : nullptr;
    }

    QPoint clear_of(const QRect& field) const
    {
        const QScreen* screen = m_field->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), field.bottomRight());
        const QSize box = frameGeometry().size().expandedTo(size());
        constexpr int kGap = 16;
        const int x = std::clamp(field.center().x() - box.width() / 2, area.left(),
                                 std::max(area.left(), area.right() + 1 - box.width()));
        int y = field.bottom() + 1 + kGap;
        if (y + box.height() > area.bottom() + 1) {
            const int above = field.top() - kGap - box.height();
            y = above >= area.top() ? above : std::max(area.top(), area.bottom() + 1 - box.height());
        }
        return { x, y };
    }

    QPointer<QWidget> m_field;
};

} // namespace

void apply_terminal_box_look(QWidget& box)
{
    box.setFont(terminal_font(14.25));
    mark_focus(box);
    // Buttons a finger can hit, in the same type as the text.
    box.setStyleSheet(box.styleSheet()
                      + QStringLiteral("QPushButton { min-width: 7em; min-height: 2em; padding: 4px 12px; }"));
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
        button->setFont(box.font());
}

void set_after_modal(std::function<void()> hook)
{
    after_modal_hook() = std::move(hook);
}

int run_modal(QDialog& dialog)
{
    const ModalScope scope(dialog);
    if (ScriptState* script = active_script())
        return run_scripted(dialog, *script);
    return dialog.exec();
}

QMessageBox::StandardButton message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QWidget* parent)
{
    TerminalMessageBox box(icon, title, text, buttons, parent);
    const int result = run_modal(box);
    QAbstractButton* clicked = box.clickedButton();
    if (clicked)
        return box.standardButton(clicked);
    // Closed without a button (Esc or a failed script): the escape button's answer.
    Q_UNUSED(result);
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::No))
        return QMessageBox::No;
    return QMessageBox::Ok;
}

ModalScript::ModalScript()
{
    Q_ASSERT(!active_script());
    active_script() = new ScriptState;
}

ModalScript::~ModalScript()
{
    delete active_script();
    active_script() = nullptr;
}

void ModalScript::answer(ModalAnswer answer)
{
    active_script()->answers.push_back(std::move(answer));
}

const QList<ModalScript::Shown>& ModalScript::shown() const
{
    return active_script()->shown;
}

const QStringList& ModalScript::failures() const
{
    return active_script()->failures;
}

int ModalScript::pending() const
{
    return int(active_script()->answers.size());
}

ModalAnswer click(const QString& button_text)
{
    return [button_text](QDialog& dialog) {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && plain(b->text()) == plain(button_text)) {
                b->click();
                return;
            }
    };
}

ModalAnswer press(QMessageBox::StandardButton button)
{
    return [button](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            if (QAbstractButton* b = box->button(button))
                b->click();
    };
}

ModalAnswer expire_timers()
{
    return [](QDialog& dialog) {
        for (QTimer* t : dialog.findChildren<QTimer*>())
            if (t->isActive()) {
                t->stop();
                QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
            }
    };
}

ModalAnswer then(ModalAnswer first, ModalAnswer second)
{
    return [first, second](QDialog& dialog) {
        first(dialog);
        second(dialog);
    };
}

QString visible_text(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts.join(u'\n');
}

} // namespace platform::ui
