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

} // namespace platform::ui
