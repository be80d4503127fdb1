#pragma once

namespace platform::ui {

// Enter, or keypad Enter, on a focused push button presses it, as Space does: a terminal worked
// by keyboard alone has Enter under the operator's hand. Only an Enter that the button and
// the screen's own key handling left alone counts, so no screen gains a default button, Enter
// in a field, list or grid keeps its meaning, and a screen that gives Enter another role
// (moving to the next control) keeps it. Installed once on the running application; calling
// it again changes nothing.
void enter_presses_focused_button();

} // namespace platform::ui
