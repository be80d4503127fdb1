#pragma once

class QWindow;

namespace platform::os {

// On an X server without a window manager nobody sizes a window to its screen, and Qt resizes
// none when the screen changes (a monitor swapped, or set to another resolution): a window given
// its screen's available geometry once would keep its old size, running off the edges of a
// smaller screen or leaving part of a larger one bare. From here on, whenever the window moves to
// another screen (Qt replaces the screen it read) or its screen's geometry changes, the window is
// given that screen's available geometry again, at once. It is only resized: neither activated
// nor given the keyboard, so a window that has the keys (another program's box) keeps them. While
// a window manager runs, the manager sizes the window (it maximises it) and nothing is done; off
// X nothing is done either. The window must have been made (shown); it is followed for its life.
void follow_its_screen(QWindow& window);

} // namespace platform::os
