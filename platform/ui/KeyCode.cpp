/*
 * Translates Qt key events into the suite's integer key codes, a modifier bitmask and a character
 * code, and accepts Enter and Escape. Keys with no mapping give 0.
 */
#include "platform/ui/KeyCode.h"

#include <QKeyEvent>

namespace platform::ui {

int key_code(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Qt's digit codes are 48 to 57 and are kept; keypad digits go to 96 to 105, so keypad 5 gives
    // 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    // Qt's letter codes equal the uppercase ASCII codes 65 to 90 and are kept as they are.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // F1 gives 112 and F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        // The asterisk, plus and slash map only from the keypad; from the main keyboard they give
        // 0.
        return keypad ? 106 : 0;
    case Qt::Key_Plus:
        return keypad ? 107 : 0;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Comma:
        return keypad ? 110 : 188;
    case Qt::Key_Slash:
        return keypad ? 111 : 0;
    default:
        return 0;
    }
}

int shift_state(Qt::KeyboardModifiers modifiers)
{
    // Bits add up: Shift and Ctrl together give 3, and all three give 7.
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

qint16 key_ascii(const QKeyEvent& event)
{
    // These keys return fixed codes whatever text the event carries.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString text = event.text();
    // Only the first UTF-16 unit of the text counts; keys with no text, such as arrows, give 0.
    return text.isEmpty() ? qint16(0) : qint16(text.at(0).unicode());
}

bool accept_enter_or_escape(QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting marks the event as handled; the caller learns from the result whether that
        // happened.
        event.accept();
        return true;
    default:
        return false;
    }
}

} // namespace platform::ui
