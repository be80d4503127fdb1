#pragma once

#include <Qt>

class QKeyEvent;

namespace platform::ui {

// The system's key handlers test the suite's key codes (13 Enter, 27 Esc, 40 Down, 112 F1, 65
// for A with or without Shift, 96 for the keypad's 0) and a shift state (1 Shift, 2 Ctrl,
// 4 Alt). Our controls pass those to the screens in their key signals. A key without such a code
// gives 0.
int key_code(const QKeyEvent& event);
int shift_state(Qt::KeyboardModifiers modifiers);

// The character a key types, as a text field's key handler sees it (its KeyAscii): 13 Enter,
// 27 Esc, 8 Backspace, otherwise the character typed; 0 for keys that type nothing.
qint16 key_ascii(const QKeyEvent& event);

// Enter and Esc are the screens' keys, not a control's: a control that reports its keys to the
// screen accepts them here so they go no further. True when the key was one of them.
bool accept_enter_or_escape(QKeyEvent& event);

} // namespace platform::ui
