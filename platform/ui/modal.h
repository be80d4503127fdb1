#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace platform::ui {

// Every modal dialog and message box of the program is shown through here. In normal runs it
// is exec() or QMessageBox; under a test script each modal is shown, handed to the next
// scripted answer (which clicks, types or lets a timer expire) and must be closed by it.
//
// Returns the dialog's result code once it is hidden.
int run_modal(QDialog& dialog);

// Where the keyboard goes once the last open modal has closed. Without a window manager nobody
// gives the focus back to the window below, and a scan typed then would go nowhere; so after
// each modal the window that was active before it is activated again, and when the last one
// closes the hook (set by the main screen) puts the focus in the field its state names.
// An empty hook removes it.
void set_after_modal(std::function<void()> hook);

// A message box with the system's title and icon; returns the button pressed.
QMessageBox::StandardButton message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QWidget* parent = nullptr);

// The look of the terminal's boxes, for a box of its own make shown over the terminal: its
// type, and buttons a gloved finger can hit in the same type, with the focus mark.
void apply_terminal_box_look(QWidget& box);

// ---- test scripting -------------------------------------------------------------------------

using ModalAnswer = std::function<void(QDialog& dialog)>;

// While a script is active, modals take their answers from its queue. A modal with no answer
// left, or an answer that leaves its dialog open, is recorded as a failure and the dialog is
// closed as rejected, so a test can never hang on a dialog.
class ModalScript
{
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void answer(ModalAnswer answer);

    // What each modal showed, in order: its window title and its main text (a message box's
    // text, or the concatenated texts of the dialog's labels).
    struct Shown
    {
        QString title;
        QString text;
    };
    const QList<Shown>& shown() const;
    // Failures so far (unscripted modals, answers that left a dialog open).
    const QStringList& failures() const;
    int pending() const;
};

// Ready-made answers.
ModalAnswer click(const QString& button_text); // a button by its text, "&" ignored
ModalAnswer press(QMessageBox::StandardButton button);
ModalAnswer expire_timers(); // fires the dialog's running timers, as if their time passed
ModalAnswer then(ModalAnswer first, ModalAnswer second);

// The texts of a dialog's visible labels, joined by line breaks (what the operator reads).
QString visible_text(const QWidget& widget);

} // namespace platform::ui
