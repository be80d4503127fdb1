#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QWindow;

namespace platform::os {

// Where the keys typed on an X server go, as the program's windows see it.
enum class XKeyboard {
    NotOnX, // the windows are not on an X server (another platform plug-in, or built without libxcb)
    WindowManager, // a window manager gives the keyboard; it may only be asked for
    AlreadyOurs, // the server gives the keys to one of the program's windows already
    TakenBack, // the ended copy's window, or nobody, had them: the window asked for has them now
    Refused, // the server would not give them to that window (not shown, for one)
    LeftWithWaiting, // the server gives the keys to a shown window of a waiting program: left there
    GivenToWaiting, // given to the shown window of the latest waiting program that shows one
    LeftWithAnother, // another program's window has them, on whichever screen: left there
    LeftForWaiting, // nobody has them, and a box of this terminal's that the program did not hear (by
                    // its mark) shows on the program's own screen: that box takes them by its own rule
    LeftToNobodyRule, // they moved between the last look and the take, or the server ignored the
                      // take (a program took them after the time it carried):
                      // take_x_keyboard_nobody_has judges again
};

// How long a rule that takes the keys because nobody has them finds them so before it takes them:
// a window manager, or a program, hands the keys to another of its windows a few ms after one
// goes, and the server gives them to nobody meanwhile; a hand-over made within the pause is never
// taken for "nobody", on a busy machine as on a quiet one. Keys left to nobody come back within
// half a second on a machine that is not overloaded. What it costs: keys typed within the pause
// after another program's window goes on another screen, or after the focus is given to none,
// reach nobody (on one screen, with the pointer over the program's window, they reach that
// window); and a window manager restarting on a busy machine may leave the keys with nobody for
// longer than the pause, so the rule takes them, and what a person types next for that manager's
// program reaches this program until a click. A longer pause would lose more of what is typed
// everywhere else. No request holds the server meanwhile (take_x_keyboard_nobody_has), and every
// take of keys nobody has carries a server time had when the rule first found them so, never
// CurrentTime: the server itself ignores the take when any program took the keys after that.
constexpr int kKeysAtRestMs = 150;

// Each pause is longer by a part of this drawn anew at its start. Two rules told of the same moment
// (two terminals on two screens, a terminal and a box: the server tells them all of a window that
// went) would otherwise end their pauses at the same instant, and with no request holding the
// server, takes whose last looks all come before the first lands are all obeyed, each taking the
// keys from the one before. Drawn apart, the later rule's last look sees the keys taken.
constexpr int kKeysAtRestSpreadMs = 50;

// On an X server without a window manager nobody gives the keyboard back when the window that
// had it goes: the server gives the keys to the window under the pointer, or to none. When a
// refused copy (`ended`, its process id) has ended, the window takes the keys back, at once: from
// that copy's window that still has them (or a waiting window whose process is gone), with the
// server's current time, not the time of the last event the program saw (the server ignores a
// focus request older than its last focus change, which another program's window may have made
// since); and where nobody has them (a root window of any screen, PointerRoot, none, a window that
// is gone, or a window a window manager parks them on), as the box that went, or the copy's
// window the server destroyed, leaves them: by the last look and take of
// take_x_keyboard_nobody_has, without its pause, with a server time had just before that last look,
// so that a program's take in that instant wins. Only a box of this terminal's copies on the
// program's own screen has a claim on keys nobody has: a heard copy's is given them (below); an
// unheard one's (by its mark) takes them by its own rule (LeftForWaiting). Where every box still
// showing is on another screen, the window takes them as where none shows: a box answered there
// hands them first to another box on its own screen, and a box on another screen gets them by a
// click on it or by its own rule when nobody has them at rest. Another program's window that has
// them, on whichever screen, keeps them: what is typed for it is its own, and another terminal's
// box (another user's, by its mark) is such a window.
//
// Other programs may wait for an answer in windows of their own (the boxes of copies of this
// program that were refused), named by their process ids, the latest last. While one of them
// shows a window the keys belong there, not here: they are left on such a window that has them,
// or given to the topmost shown window of the latest of those programs that shows one, and that
// window is raised above the others, so the worker sees the window that takes the keys; where
// another program's window has them, the boxes are raised and the keys left there. A program is
// told by the _NET_WM_PID property of its windows; one whose window is not shown yet takes the
// keyboard itself when it shows it.
XKeyboard take_back_x_keyboard(QWindow& window, qint64 ended, const QList<qint64>& waiting = {});

// In the program beside which others wait (the running terminal): how to list them now, the latest
// last. From here on, on an X server without a window manager, whenever one of the program's
// windows maps or gets the keyboard while a waiting program shows a window, that window is raised
// above the program's own and given the keyboard at once (unless another program's window has
// it: it keeps it), with the server's current time: the
// program's own requests (Qt activates every modal it shows) carry the time of the last event it
// saw, which any event (the pointer leaving a window, a property changed) may make later than the
// waiting window's own request, so the server would let them win.
void keep_x_keyboard_for_waiting(std::function<QList<qint64>()> waiting);

// Once the event loop is free: the same, now (a waiting program made itself known, its window
// perhaps shown already under one of the program's own).
void give_x_keyboard_to_waiting();

// Whether one of the program's windows may ask for the keyboard now: on an X server without a
// window manager, not while a box of this terminal's copies shows on the program's own screen (a
// waiting program's window, or any copy's by its mark); a box on another screen of the display has
// no claim on keys this screen's windows give back. With a manager, not while a waiting program
// is connected at all (the manager then gives the keyboard; the program only refrains). Asking
// anyway would take the keys from the box the worker is to answer. Always true off X.
bool may_ask_for_x_keyboard();

// Whether a window of the program that closes (a dialog answered, a notice that closes by itself),
// or the main window at its first show, may ask for the keyboard for the window below or for
// itself: as may_ask_for_x_keyboard, and, on an X server without a window manager, only while
// nobody or one of the program's own windows has the keys (the closing one, most often). Another
// program's window that took them meanwhile (a person typing in it while a notice closed by
// itself, another terminal's box) keeps them. A window the program opens takes them as any
// program's window does.
bool may_take_back_x_keyboard();

// In a waiting program: each of its top-level windows raises itself above every other window and
// takes the keyboard, with the server's current time, once it is mapped (on an X server without a
// window manager), whatever the other program last did: X stacks a window where it was made, so a
// window made before the other program's and mapped after it would otherwise show below it.
//
// From here on, on such a server, the program's windows are marked as waiting windows of the
// terminal that refused the program (name_the_x_terminal) before they map, and while one shows it
// keeps the keys the worker is to answer it with, whether or not the terminal beside which it
// waits knows of it:
// - when no window has the keyboard (a root window of any screen, PointerRoot, none, a window
//   that is gone, or a window a window manager parks the keys on), and none has had it for
//   kKeysAtRestMs, its topmost shown window takes it and is raised above every other; it looks on
//   its own focus events and every kLookForTheKeyboardMs, and asks the server once more just
//   before it takes them (as take_x_keyboard_nobody_has, holding nothing). Its take carries the
//   server's time of its first look that found them so: it holds Qt's connection alone, so that
//   time comes from a zero-length change of its own mark, whose PropertyNotify its event filter
//   reads; a take the server ignored (a program took the keys since) raises nothing, and the pause
//   starts again. It never takes the keys from a window that has them, on whichever screen of the
//   display, another terminal's box included;
// - the window that has them raises itself when another program's window lies above it (a window
//   without them never does, so two waiting programs never raise each other in turn);
// - a window that closes with the keyboard gives it, before it unmaps, to the topmost shown
//   waiting window of another copy refused by the same terminal on its own screen (told by its
//   mark and its _NET_WM_PID), raised above every other; one on another screen gets them by a
//   click or by its own rule, and the terminal takes them back where no box of its own shows on
//   the terminal's screen.
void take_x_keyboard_when_shown();

// How often a waiting program looks where the keyboard is while its window shows, beside its own
// focus events: it shows only until a person answers it. The program beside which it waits looks
// only when the X server tells it of a change (take_x_keyboard_nobody_has).
constexpr int kLookForTheKeyboardMs = 200;

// In the program beside which others may wait, on an X server without a window manager: when no
// window has the keyboard (as above) and no box of this terminal's copies shows on any screen of
// the display (a heard copy's, or any copy's by its mark; another terminal's box is another
// program's window), and that has been so at every look for kKeysAtRestMs (one single look again
// at the pause's end), the window that `window` names takes it; nullptr names none. The take asks
// the server once more just before it, and takes the keys only where the focus is still the one
// the last look found nobody's; it carries a server time had at the pause's first look, never
// CurrentTime, so that a program's take the server handles after that moment (in the instant
// between the last look and the take as well) wins, whether stamped CurrentTime or with the time
// of the click that caused it. The time comes from a zero-length change of a property of an
// unmapped window of the rule's own, unknown to Qt, on the rule's own connection (one round trip,
// only when a look finds the keys nobody's; the roots' news read meanwhile still prompt a look).
// One more question in the same flush tells whether the window got the keys: only then is it
// activated, else the pause starts again. No request holds the server, so a program stopped there
// (a debugger's breakpoint, a signal) stops no other. A copy heard but whose box is not shown yet,
// or shows on another display, leaves the rule on: its box takes the keys when it maps.
// Never from a window that has the keys, on this screen or another of the display: what is typed
// for a program on another screen is that program's, and a box and this program, or two of them on
// two screens, never take them from each other in turn. It looks once now and whenever the server
// tells a root window of the display that the focus came to it, to PointerRoot or to none, or
// that one of its children mapped, unmapped or went; all the events of one turn of the event loop
// make one look, and nothing else does but the pause's one look again: a program at rest makes no
// request. Every screen's root is watched: the keys given to another screen's root are nobody's on the program's screen
// either, while a window of another screen that has them holds them. The roots are watched whatever runs at the start,
// and each look asks whether a window manager runs then: while one runs the look does nothing, and once it has gone
// (its windows' ends reach the root) the rule holds again, for a manager started after the program and one that comes
// and goes alike. A child moved, restacked, made or reparented (a manager framing its windows) prompts no look and no
// request: reading the event is all it costs.
//
// The roots' news come on a connection of the rule's own to the display (name_the_x_display),
// opened here once Qt is on X, however it got there, and kept for the process's life: events asked
// for on Qt's connection reach Qt's queue as well, and Qt 6.4 drops the root's own ConfigureNotify
// (its only prompt to read the screens again) when another top-level's follows it there, before
// any filter sees them. The looks' requests stay on Qt's connection, after Qt's own (a dialog's
// map, its focus). Where no such connection can be had, or once it is lost, the rule is given up
// with a line in the log. Off X nothing is done, and nothing is said.
void take_x_keyboard_nobody_has(std::function<QWindow*()> window);

// The terminal the program belongs to, as the rules tell its boxes from any other program's
// windows: the path of the single-instance lock that refuses its copies, asked at each check (the
// lock can move). In the terminal, its own lock; in a refused copy, before its box shows, the lock
// that refused it. Two terminals (two users on one display, each with a lock of its own) then
// never count each other's boxes as their own. The mark a box bears is a digest of the program's
// name, that path (its folder as the system names it) and the machine, of one length whatever the
// path. Unnamed, the program and the machine alone tell them.
void name_the_x_terminal(std::function<QString()> lock_path);

// The X display the program's windows go to as the program was given it ("-display", else
// DISPLAY; empty for neither), told before the application is made: Qt takes "-display" out of
// the arguments. take_x_keyboard_nobody_has connects to it; until one of the program's windows
// exists, the screen the name gives is taken for the program's.
void name_the_x_display(const QByteArray& display);

// Whether the window lies on an X server on which no window manager runs now: nobody else then
// sizes the program's windows, stacks them or gives them the keys. False off X, or for a window
// not made yet. Asked of the server each time (a few round trips): a manager may come and go.
bool x_without_window_manager(QWindow& window);

} // namespace platform::os
