#pragma once

#include <QList>

class QWindow;

namespace platform::os {

// Where the keys typed on an X server go, as the program's windows see it.
enum class XKeyboard {
    NotOnX, // the windows are not on an X server (another platform plug-in, or built without libxcb)
    WindowManager, // a window manager gives the keyboard; it may only be asked for
    AlreadyOurs, // the server gives the keys to one of the program's windows already
    TakenBack, // it gave them to none of them: the window asked for has them now
    Refused, // the server would not give them to that window (not shown, for one)
    LeftWithWaiting, // the server gives the keys to a shown window of a waiting program: left there
    GivenToWaiting, // given to the shown window of the latest waiting program that shows one
};

// On an X server without a window manager nobody gives the keyboard back when the window that
// had it goes: the server gives the keys to the window under the pointer, or to none. When the
// server's input focus is on none of the program's top-level windows, the window takes it
// itself. The request carries the server's current time, not the time of the last event the
// program saw: the server ignores a focus request older than its last focus change, which
// another program's window may have made since.
//
// Other programs may wait for an answer in windows of their own (the boxes of copies of this
// program that were refused), named by their process ids, the latest last. While one of them
// shows a window the keys belong there, not here: they are left on such a window that has them,
// or given to the topmost shown window of the latest of those programs that shows one. A
// program is told by the _NET_WM_PID property of its windows; one whose window is not shown yet
// takes the keyboard itself when it shows it.
XKeyboard take_back_x_keyboard(QWindow& window, const QList<qint64>& waiting = {});

} // namespace platform::os
