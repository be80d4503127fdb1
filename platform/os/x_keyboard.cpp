#include "platform/os/x_keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

#if defined(COLETOR_HAVE_XCB) && QT_CONFIG(xcb)
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace platform::os {

namespace {

Q_LOGGING_CATEGORY(lcTeclado, "coletor.teclado")

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Set on the windows of a waiting program (take_x_keyboard_when_shown), holding the mark of the
// terminal that refused it (terminals_mark): the boxes of the terminal's other copies are told
// from any other window by it and by their _NET_WM_PID, whether or not the terminal beside which
// they wait knows of them, and another terminal's boxes (another user's, on the same display)
// from its own.
constexpr char kWaitingMark[] = "_COLETOR_WAITING_WINDOW";

// The terminal beside which the program's boxes wait, as each program was told of it
// (name_the_x_terminal): the path of the lock that refuses its copies, asked at each check (the
// terminal's lock can move). Empty where none was named.
std::function<QString()>& terminals_lock()
{
    static std::function<QString()> lock;
    return lock;
}

// What tells a terminal's boxes from any other program's, and from another terminal's: a digest
// of the program, its lock's path and the machine (two users, or two machines sharing a folder,
// have two terminals), hexadecimal and of one length whatever the path, so that it is read whole
// within the 256 bytes a look asks for.
QByteArray terminals_mark()
{
    QString lock = terminals_lock() ? terminals_lock()() : QString();
    // Named as the system knows its folder: a copy told of the folder by another name (a link)
    // is the same terminal's. The folder outlives the lock, which goes with the terminal.
    if (!lock.isEmpty()) {
        const QFileInfo named(lock);
        if (const QString folder = QFileInfo(named.path()).canonicalFilePath(); !folder.isEmpty())
            lock = folder + u'/' + named.fileName();
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QCoreApplication::applicationName().toUtf8());
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(lock.toUtf8());
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(QSysInfo::machineHostName().trimmed().toUtf8());
    return digest.result().toHex();
}

// The atoms every look reads, interned once per connection (one round trip for the three): a
// look asks the server nothing it already knows. XCB_NONE where the server answered none; the
// next call asks again.
struct Atoms
{
    xcb_atom_t check = XCB_NONE; // _NET_SUPPORTING_WM_CHECK
    xcb_atom_t pid = XCB_NONE; // _NET_WM_PID
    xcb_atom_t mark = XCB_NONE; // kWaitingMark
};

struct InternedOn
{
    xcb_connection_t* connection;
    Atoms atoms;
};

// The connections the looks are made on: Qt's, kept for the process's life.
std::vector<InternedOn>& interned()
{
    static std::vector<InternedOn> all;
    return all;
}

Atoms atoms(xcb_connection_t* c)
{
    for (const InternedOn& on : interned())
        if (on.connection == c)
            return on.atoms;
    const char* const names[] = { "_NET_SUPPORTING_WM_CHECK", "_NET_WM_PID", kWaitingMark };
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t answered[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        answered[i] = reply ? reply->atom : XCB_NONE;
    }
    const Atoms got { answered[0], answered[1], answered[2] };
    if (std::find(std::begin(answered), std::end(answered), XCB_NONE) == std::end(answered))
        interned().push_back({ c, got });
    return got;
}

// The window named by a window's _NET_SUPPORTING_WM_CHECK property, or none.
xcb_window_t supporting_wm_check(xcb_connection_t* c, xcb_window_t window, xcb_atom_t check)
{
    const Reply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!p || p->type != XCB_ATOM_WINDOW || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
}

// A window manager that runs names a window of its own on the root window, and that window
// names itself: a property left behind by one that ended names a window that is gone. That
// window, or XCB_NONE where no manager runs. Read again at each look: a manager may come, go or
// restart.
xcb_window_t running_managers_window(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = atoms(c).check;
    if (check == XCB_NONE)
        return XCB_NONE;
    const xcb_window_t child = supporting_wm_check(c, root, check);
    return child != XCB_NONE && supporting_wm_check(c, child, check) == child ? child : XCB_NONE;
}

bool window_manager_runs(xcb_connection_t* c, xcb_window_t root)
{
    return running_managers_window(c, root) != XCB_NONE;
}

// The setup's screen whose root window is `root`, or nullptr.
const xcb_screen_t* screen_of(xcb_connection_t* c, xcb_window_t root)
{
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem > 0;
         xcb_screen_next(&screens))
        if (screens.data->root == root)
            return screens.data;
    return nullptr;
}

// Whether the window is the root window of one of the display's screens.
bool is_a_root(xcb_connection_t* c, xcb_window_t window)
{
    return screen_of(c, window) != nullptr;
}

// Deeper than any program nests its windows: a climb that reaches it stops there.
constexpr int kDeepestClimb = 64;

// Whether a child of the root `root` is a window of the running manager's own that nobody can
// see, as managers park the keys on when none of their windows is to have them (icewm on a 1x1
// window at -1,-1 beside its check window; others on a "no focus" window of their own): made by
// the manager's X client (the server gives every client a base of its own for the ids it makes,
// the bits outside the setup's resource_id_mask, so the id tells the client with no request),
// and no larger than 1x1 or wholly off its screen. The screen is judged as it is now: the root's
// own size is asked with the window's, in the same round trip, since the connection's setup keeps
// the size the screen had when the program connected (a monitor swapped since grows or shrinks
// it). Asked of the server only for the manager's own windows: a look at another program's window
// costs nothing more. A window gone meanwhile has nobody's keys either.
bool managers_hidden_window(xcb_connection_t* c, xcb_window_t window, xcb_window_t managers, xcb_window_t root)
{
    const uint32_t ids = xcb_get_setup(c)->resource_id_mask;
    if (managers == XCB_NONE || (window & ~ids) != (managers & ~ids))
        return false;
    const xcb_get_geometry_cookie_t asked = xcb_get_geometry(c, window);
    const xcb_get_geometry_cookie_t screen_asked = xcb_get_geometry(c, root);
    xcb_generic_error_t* gone = nullptr;
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, asked, &gone));
    std::free(gone);
    const Reply<xcb_get_geometry_reply_t> screen(xcb_get_geometry_reply(c, screen_asked, nullptr));
    if (!g)
        return true;
    const int width = g->width + 2 * g->border_width;
    const int height = g->height + 2 * g->border_width;
    if (width <= 1 && height <= 1)
        return true;
    return screen && (g->x + width <= 0 || g->y + height <= 0 || g->x >= screen->width || g->y >= screen->height);
}

// The window itself or the top-level window it lies in: the child of its screen's root among its
// ancestors, whichever screen that is. A window of another screen that has the keys holds them as
// surely as one beside the program's: whatever is typed goes to it, and so does another program's
// override-redirect, hidden or off-screen window, and a window manager's visible one (a task bar,
// a menu, a box someone types into). XCB_NONE for a root (any screen's), PointerRoot, none, a
// window that is gone, or a window a running manager parks the keys on: its check window, or a
// window of its own that nobody can see and that has the focus itself (managers_hidden_window).
// The focused window itself is judged for that, not the top-level a climb reaches: under a
// reparenting manager that is the manager's frame, and a program inside it keeps its keys
// wherever the frame lies. A climb that reaches kDeepestClimb found a window all the same: the
// one it reached holds them.
xcb_window_t top_level_of(xcb_connection_t* c, xcb_window_t window)
{
    // PointerRoot (1) and None (0) are no windows.
    if (window <= 1 || is_a_root(c, window))
        return XCB_NONE;
    for (int depth = 0; depth < kDeepestClimb; ++depth) {
        // A window gone meanwhile answers with an error, taken here so that it reaches no log.
        xcb_generic_error_t* gone = nullptr;
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), &gone));
        std::free(gone);
        if (!tree || tree->parent == XCB_NONE)
            return XCB_NONE;
        // Each answer names the root of the window's own screen. A manager running on that screen
        // parks the keys on a window of its own when none of its windows is to have them (openbox
        // on its check window at its start, at its restart, and when a program's last window
        // goes; icewm on a hidden one): what is typed there reaches nobody.
        if (tree->parent == tree->root) {
            const xcb_window_t managers = running_managers_window(c, tree->root);
            const bool parked
                = window == managers || (depth == 0 && managers_hidden_window(c, window, managers, tree->root));
            return parked ? XCB_NONE : window;
        }
        window = tree->parent;
    }
    return window;
}

// Where the keys are at one look: the focus as the server names it, and the top-level window that
// holds them by it (top_level_of), XCB_NONE for nobody. A take of keys nobody has asks the server
// once more just before it, and takes them only where the focus is still the one this look found.
struct Look
{
    xcb_window_t focus;
    xcb_window_t holder;
};

// The keys now, on whichever screen; nullopt when the server does not answer. Every rule here
// judges the keys by this answer.
std::optional<Look> look_at_the_keys(xcb_connection_t* c)
{
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return std::nullopt;
    return Look { focus->focus, top_level_of(c, focus->focus) };
}

// The top-level window that has the keyboard now (look_at_the_keys), or XCB_NONE when none has it.
std::optional<xcb_window_t> keyboard_holder(xcb_connection_t* c)
{
    const std::optional<Look> look = look_at_the_keys(c);
    return look ? std::optional<xcb_window_t>(look->holder) : std::nullopt;
}

// A shown top-level window: the root it lies on, its program (_NET_WM_PID, 0 when it names
// none), whether it is a waiting window of a copy of this terminal (by its mark), and whether it
// stands apart from the stacking of ordinary windows (a menu or a tooltip, override-redirect).
struct Shown
{
    xcb_window_t window;
    xcb_window_t root;
    qint64 pid;
    bool waiting_copy;
    bool transient;
};

// The program a window's _NET_WM_PID names, 0 for none.
qint64 pid_named(const xcb_get_property_reply_t* p)
{
    if (p && p->type == XCB_ATOM_CARDINAL && p->format == 32 && xcb_get_property_value_length(p) >= 4)
        return *static_cast<const uint32_t*>(xcb_get_property_value(p));
    return 0;
}

// Whether a window's waiting mark names this terminal (terminals_mark).
bool marked_as_waiting(const xcb_get_property_reply_t* m, const QByteArray& terminal)
{
    return m && m->type == XCB_ATOM_STRING && m->format == 8
        && QByteArray::fromRawData(static_cast<const char*>(xcb_get_property_value(m)),
                                   xcb_get_property_value_length(m))
        == terminal;
}

// The root window of every screen of the display.
std::vector<xcb_window_t> every_root(xcb_connection_t* c)
{
    std::vector<xcb_window_t> roots;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem > 0;
         xcb_screen_next(&screens))
        roots.push_back(screens.data->root);
    return roots;
}

// The shown top-level windows of the roots given: without a window manager the roots' children,
// each root's listed from the bottom of its stack up, the roots in the order given.
std::vector<Shown> shown_top_levels(xcb_connection_t* c, const std::vector<xcb_window_t>& roots)
{
    std::vector<Shown> shown;
    const Atoms named = atoms(c);
    if (named.pid == XCB_NONE || named.mark == XCB_NONE)
        return shown;
    // Every question of a kind sent before the first answer is read: one round trip for the
    // roots' trees, one for their children's attributes and properties.
    std::vector<xcb_query_tree_cookie_t> trees;
    trees.reserve(roots.size());
    for (const xcb_window_t root : roots)
        trees.push_back(xcb_query_tree(c, root));
    struct Child
    {
        xcb_window_t window;
        xcb_window_t root;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t mark;
    };
    std::vector<Child> children;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, trees[r], nullptr));
        if (!tree)
            continue;
        const xcb_window_t* of = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i)
            children.push_back({ of[i], roots[r], xcb_get_window_attributes(c, of[i]),
                                 xcb_get_property(c, 0, of[i], named.pid, XCB_ATOM_CARDINAL, 0, 1),
                                 xcb_get_property(c, 0, of[i], named.mark, XCB_ATOM_STRING, 0, 64) });
    }
    const QByteArray terminal = terminals_mark();
    for (const Child& child : children) {
        // A window gone in between answers with an error, taken here so that it reaches no one
        // else's log, and is left out.
        xcb_generic_error_t* gone = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, child.attributes, &gone));
        std::free(gone);
        gone = nullptr;
        const Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(c, child.pid, &gone));
        std::free(gone);
        gone = nullptr;
        const Reply<xcb_get_property_reply_t> m(xcb_get_property_reply(c, child.mark, &gone));
        std::free(gone);
        if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        shown.push_back({ child.window, child.root, pid_named(p.get()), marked_as_waiting(m.get(), terminal),
                          a->override_redirect != 0 });
    }
    return shown;
}

// A waiting window of another copy refused by this terminal (by its mark).
bool another_copys_waiting_window(const Shown& shown)
{
    return shown.waiting_copy && shown.pid > 0 && shown.pid != qint64(::getpid());
}

// Whether a box of this terminal's own copies shows among the windows listed, on the screen whose
// root is `root` (XCB_NONE for every screen of the display): a window of a waiting program this one
// heard (`waiting`, by _NET_WM_PID), or a waiting window of any other copy this terminal refused,
// by its mark, heard or not. Another terminal's box (another user's) is another program's window:
// it holds the keys while it has them, and is no reason to wait otherwise.
bool a_box_of_ours_shows(const std::vector<Shown>& shown, const QList<qint64>& waiting, xcb_window_t root = XCB_NONE)
{
    return std::any_of(shown.cbegin(), shown.cend(), [&](const Shown& s) {
        return (root == XCB_NONE || s.root == root)
            && (another_copys_waiting_window(s)
                || (s.pid > 0 && s.pid != qint64(::getpid()) && waiting.contains(s.pid)));
    });
}

// Whose the keys are that a top-level window has (keyboard_holder), as the rules that take them
// back tell: nobody's; this program's own; a waiting window of a copy of this program that still
// runs; one of a copy that is going (the copy that ended, told by its process id, or a marked
// window whose process is gone, its window not yet destroyed by the server); or another program's,
// whatever it is and on whichever screen, which keeps them.
enum class Keys { Nobodys, Ours, Waiting, Going, Anothers };

bool is_own_top_level(xcb_window_t window);

Keys whose_keys(xcb_connection_t* c, xcb_window_t holder, qint64 ended)
{
    if (holder == XCB_NONE)
        return Keys::Nobodys;
    if (is_own_top_level(holder))
        return Keys::Ours;
    const xcb_atom_t pid_atom = atoms(c).pid;
    const xcb_atom_t mark_atom = atoms(c).mark;
    const xcb_get_property_cookie_t pid = xcb_get_property(c, 0, holder, pid_atom, XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t mark = xcb_get_property(c, 0, holder, mark_atom, XCB_ATOM_STRING, 0, 64);
    // A window gone in between answers with errors, taken here so that they reach no log: its
    // program's keys went with it, and the next look tells whose they are now.
    xcb_generic_error_t* gone = nullptr;
    const Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(c, pid, &gone));
    std::free(gone);
    gone = nullptr;
    const Reply<xcb_get_property_reply_t> m(xcb_get_property_reply(c, mark, &gone));
    std::free(gone);
    const qint64 program = pid_named(p.get());
    if (program > 0 && program == ended)
        return Keys::Going;
    if (!marked_as_waiting(m.get(), terminals_mark()))
        return Keys::Anothers;
    // The copies of this program run on this computer (the lock is the computer's): a process
    // the system no longer knows has gone.
    if (program > 0 && ::kill(pid_t(program), 0) != 0 && errno == ESRCH)
        return Keys::Going;
    return Keys::Waiting;
}

// The shown top-level windows on the root `root` of the waiting programs, told by their
// _NET_WM_PID: the latest program's first, and of one program the topmost first.
std::vector<xcb_window_t> shown_windows_of(const std::vector<Shown>& viewable, xcb_window_t root,
                                           const QList<qint64>& waiting)
{
    std::vector<xcb_window_t> shown;
    for (auto program = waiting.crbegin(); program != waiting.crend(); ++program)
        for (auto window = viewable.crbegin(); window != viewable.crend(); ++window)
            if (*program > 0 && window->pid == *program && window->root == root)
                shown.push_back(window->window);
    return shown;
}

// The focus goes back to the root window, as Qt's own requests ask, should this one go.
bool give_keyboard(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_void_cookie_t set = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, set));
    return !error;
}

// On top of every other top-level window. A window gone in between is no error anyone hears of.
void raise(xcb_connection_t* c, xcb_window_t window)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    const xcb_void_cookie_t cookie = xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
}

// X stacks a window where it was made, not where it is mapped: a window that is to take the keys
// is raised above every other first, so the worker sees the window that has them.
bool raise_and_give_keyboard(xcb_connection_t* c, xcb_window_t window)
{
    raise(c, window);
    return give_keyboard(c, window);
}

// The waiting programs' shown windows (as shown_windows_of lists them) are raised above the
// others, the one that is to have the keyboard topmost: the one that has it already (holder), or
// else the latest program's, which is given it. A window the worker cannot see never keeps the
// keys. Given again (renew) even to the holder, the keyboard's last change is now: a request this
// program is about to make with the time of the last event it saw then loses. Another program's
// window that has the keys (whose) keeps them: the boxes are raised all the same, and take the keys
// by their own rule once that program lets them go. Nothing is done, and nullopt answered, when
// none of them shows (or all went meanwhile).
std::optional<XKeyboard> hand_to_waiting(xcb_connection_t* c, const std::vector<xcb_window_t>& shown,
                                         xcb_window_t holder, Keys whose, bool renew = false)
{
    if (shown.empty())
        return std::nullopt;
    const bool kept = std::find(shown.cbegin(), shown.cend(), holder) != shown.cend();
    for (auto window = shown.crbegin(); window != shown.crend(); ++window)
        if (*window != holder)
            raise(c, *window);
    if (kept) {
        if (renew)
            raise_and_give_keyboard(c, holder);
        else
            raise(c, holder);
        return XKeyboard::LeftWithWaiting;
    }
    if (whose == Keys::Anothers)
        return XKeyboard::LeftWithAnother;
    // A window that went since it was listed refuses the keyboard; the next one is tried.
    for (const xcb_window_t window : shown)
        if (raise_and_give_keyboard(c, window))
            return XKeyboard::GivenToWaiting;
    return std::nullopt;
}

xcb_connection_t* x_connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && xcb_connection_has_error(c) == 0 ? c : nullptr;
}

struct Watch
{
    std::function<QList<qint64>()> waiting;
    bool take_when_shown = false;
    bool keeping_scheduled = false;
    bool looking_scheduled = false;
    // The window that is to have the keys nobody has (take_x_keyboard_nobody_has), and the root
    // windows watched for it (every screen's; none while none is).
    std::function<QWindow*()> for_the_keys;
    std::vector<xcb_window_t> watched_roots;
    bool taking_scheduled = false;
    // The display as the program was given it (name_the_x_display); the connection of the rule's
    // own to it, on which the roots' news come, and what tells that it has something to read.
    // Once it cannot be had or is lost, the rule is given up.
    QByteArray display;
    xcb_connection_t* listening = nullptr;
    // The rule's own window on that connection, whose property changes tell the server's time
    // (server_time_now); made at the first take, gone with the connection.
    xcb_window_t stamp_window = XCB_NONE;
    QPointer<QSocketNotifier> news;
    bool given_up = false;
};

Watch& watch()
{
    static Watch w;
    return w;
}

// The root window the program's windows lie on: that of one of them, else that of the screen the
// display's name gives (":0.1" the second), where Qt puts the program's windows.
xcb_window_t root_window(xcb_connection_t* c)
{
    for (QWindow* mine : QGuiApplication::topLevelWindows())
        if (mine->handle()) {
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(mine->winId())), nullptr));
            if (geometry)
                return geometry->root;
        }
    const QByteArray& display = watch().display;
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (xcb_parse_display(display.isEmpty() ? nullptr : display.constData(), &host, &number, &screen) == 0)
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : XCB_NONE;
}

bool is_own_top_level(xcb_window_t window)
{
    for (QWindow* mine : QGuiApplication::topLevelWindows())
        if (mine->handle() && xcb_window_t(mine->winId()) == window)
            return true;
    return false;
}

QList<qint64> waiting_now()
{
    return watch().waiting ? watch().waiting() : QList<qint64> {};
}

// The keyboard goes to, or stays with, a waiting program's shown window, raised above this
// program's.
void keep_keyboard_with_waiting(bool renew = false)
{
    xcb_connection_t* c = x_connection();
    const QList<qint64> waiting = c ? waiting_now() : QList<qint64> {};
    if (waiting.isEmpty())
        return;
    const xcb_window_t root = root_window(c);
    if (root == XCB_NONE || window_manager_runs(c, root))
        return;
    const std::optional<xcb_window_t> holder = keyboard_holder(c);
    if (!holder)
        return;
    hand_to_waiting(c, shown_windows_of(shown_top_levels(c, { root }), root, waiting), *holder,
                    whose_keys(c, *holder, 0), renew);
}

// A waiting program's window is marked before it maps, so that the other copies and the terminal
// beside which it waits tell it from any other window from the moment it shows.
void mark_as_waiting(QWindow& window)
{
    xcb_connection_t* c = x_connection();
    const xcb_atom_t mark = c ? atoms(c).mark : XCB_NONE;
    if (mark == XCB_NONE)
        return;
    const QByteArray terminal = terminals_mark();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), mark, XCB_ATOM_STRING, 8,
                        uint32_t(terminal.size()), terminal.constData());
}

// A look once the event loop is free (Watcher): the terminal's nobody rule, a waiting program's.
void schedule_taking();
void schedule_looking();
void give_up_listening();
bool prompts_a_look(const std::vector<xcb_window_t>& roots, const xcb_generic_event_t* event);

// A rule that takes the keys because nobody has them judges them so only at rest: a window
// manager, or a program, hands the keys to another of its windows a few ms after one goes, and the
// server gives them to nobody meanwhile. How one rule has found them so far, and the server's time
// had when it first found them so (0 until it is had): its take carries that time, never
// CurrentTime, so that the server itself ignores it when any program took the keys after that
// moment, in the instant between the rule's last look and its take as well.
struct Rest
{
    QElapsedTimer since; // valid while every look since the first found the keys with nobody
    QPointer<QTimer> again; // the single look set for the pause's end
    xcb_timestamp_t stamp = XCB_CURRENT_TIME;
    int pause = kKeysAtRestMs; // this pause's length, drawn at its first look
};

// Whether a look that found the keys with nobody (or with anybody: `nobody` false) may take them
// now: every look since the first that found them with nobody, a pause ago at least (kKeysAtRestMs
// and a part of kKeysAtRestSpreadMs drawn at that first look), found them so, and the rule has its
// time. Until then one look again (`look`) is set for the pause's
// end, and nothing stays set after it: a program at rest makes no request. A time that comes
// after the pause's end prompts its own look (boxes_time_came).
bool at_rest(Rest& rest, bool nobody, void (*look)())
{
    if (!nobody) {
        rest.since.invalidate();
        rest.stamp = XCB_CURRENT_TIME;
        if (rest.again)
            rest.again->stop();
        return false;
    }
    if (!rest.since.isValid()) {
        rest.since.start();
        rest.pause = kKeysAtRestMs + int(QRandomGenerator::global()->bounded(kKeysAtRestSpreadMs));
    }
    const qint64 left = rest.pause - rest.since.elapsed();
    if (left <= 0) {
        // The time not had (a connection lost, a window gone before its change was told): the
        // pause starts again at the next look, which asks again.
        if (rest.stamp == XCB_CURRENT_TIME) {
            if (left <= -rest.pause)
                rest.since.invalidate();
            return false;
        }
        rest.since.invalidate();
        return true;
    }
    if (!rest.again) {
        if (!qGuiApp)
            return false;
        rest.again = new QTimer(qGuiApp);
        rest.again->setSingleShot(true);
        // Never early, as a coarse timer may be: a look a little before the pause's end would
        // only set another.
        rest.again->setTimerType(Qt::PreciseTimer);
        QObject::connect(rest.again, &QTimer::timeout, rest.again, look);
    }
    if (!rest.again->isActive())
        rest.again->start(int(left));
    return false;
}

// A take the server ignored (another program took the keys after the rule's time): the rule's
// pause starts again from its next look, with a time of its own.
void start_the_pause_again(Rest& rest)
{
    at_rest(rest, false, nullptr);
}

// The keys given to the window (and the window raised above every other, `raise_it`) if nobody
// has them still: the judging look found them with nobody (`judged`), and one last question to
// the server, just before the take, must name the same focus (the same root, PointerRoot, none,
// or the same parked window); the take follows it with no request between, with the server's
// time `stamp` that the rule had when it found the keys nobody's (at the latest just before that
// last question): a program that took them since, whether its request carried CurrentTime or the
// time of the click that caused it, carries a later time, and the server ignores this take, with
// no error. So one more question, in the same flush, tells whether the window got the keys;
// only then is it raised (a window gone in between is no error anyone hears of). Nothing holds
// the server: a program stopped here (a debugger, a signal) stops no other. Whether the window has
// the keys.
bool take_what_nobody_has(xcb_connection_t* c, xcb_window_t window, bool raise_it, const Look& judged,
                          xcb_timestamp_t stamp)
{
    if (stamp == XCB_CURRENT_TIME)
        return false;
    const Reply<xcb_get_input_focus_reply_t> last(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!last || last->focus != judged.focus)
        return false;
    const xcb_void_cookie_t set = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, stamp);
    const xcb_get_input_focus_cookie_t after = xcb_get_input_focus(c);
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, set));
    const Reply<xcb_get_input_focus_reply_t> now(xcb_get_input_focus_reply(c, after, nullptr));
    const bool taken = !error && now && now->focus == window;
    if (taken && raise_it)
        raise(c, window);
    return taken;
}

// The rule's own window on its own connection (listening), made once: never mapped, and unknown to
// Qt, which reads the time of every PropertyNotify on its own windows and would carry a later time
// in its own requests.
xcb_window_t stamp_window(xcb_connection_t* listening)
{
    Watch& w = watch();
    if (w.stamp_window != XCB_NONE)
        return w.stamp_window;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(listening)).data;
    if (!screen)
        return XCB_NONE;
    const xcb_window_t window = xcb_generate_id(listening);
    const uint32_t values[] = { 1, XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_create_window(listening, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    w.stamp_window = window;
    return window;
}

// The server's time now, without holding the server: a zero-length change of a property of the
// rule's own window, whose PropertyNotify carries the server's time, on the rule's own connection.
// The roots' news read while it is awaited still prompt a look. XCB_CURRENT_TIME where the rule's
// connection is not had (given up) or is lost meanwhile: no take is then made.
xcb_timestamp_t server_time_now()
{
    Watch& w = watch();
    xcb_connection_t* listening = w.listening;
    const xcb_window_t window = listening ? stamp_window(listening) : XCB_NONE;
    if (window == XCB_NONE)
        return XCB_CURRENT_TIME;
    xcb_change_property(listening, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(listening);
    bool prompted = false;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (time == XCB_CURRENT_TIME) {
        xcb_generic_event_t* event = xcb_wait_for_event(listening);
        if (!event)
            break;
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == window)
            time = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
        else
            prompted = prompted || prompts_a_look(w.watched_roots, event);
        std::free(event);
    }
    if (xcb_connection_has_error(listening) != 0)
        give_up_listening();
    else if (prompted)
        schedule_taking();
    return time;
}

// The waiting program's rule (keep_keyboard_while_shown): it holds Qt's connection alone (nobody
// would read another while the box waits), and Qt's reader has every event of it. So its time
// comes from a zero-length change of its own mark on one of its shown windows, whose
// PropertyNotify the program's event filter reads (boxes_time_came); Qt reads the same time, which
// costs a box nothing.
Rest& boxes_rest()
{
    static Rest rest;
    return rest;
}

void ask_the_boxes_time(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t mark = atoms(c).mark;
    if (mark == XCB_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, mark, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

// In a waiting program, on an X server without a window manager: nobody gives the keys back
// when a window that had them goes (another copy's box answered, a window killed), and the
// server then sends them to whatever lies under the pointer. So the program's topmost shown
// window takes them whenever no window has them, once they are at rest (at_rest), with the time
// it had when it first found them so. It never takes them from a window that has them: two
// windows that did would take them from each other in turn, and a program a person types in would
// lose what is typed. The window that has them raises itself when another program's window lies
// above it, so the worker sees what the keys answer; a window without them never raises itself,
// so two of them never raise each other.
void keep_keyboard_while_shown()
{
    Rest& rest = boxes_rest();
    xcb_connection_t* c = x_connection();
    const xcb_window_t root = c ? root_window(c) : XCB_NONE;
    const std::optional<Look> look = root != XCB_NONE ? look_at_the_keys(c) : std::nullopt;
    if (!look || window_manager_runs(c, root)) {
        at_rest(rest, false, keep_keyboard_while_shown);
        return;
    }
    if (look->holder == XCB_NONE) {
        const std::vector<Shown> shown = shown_top_levels(c, { root });
        const auto own
            = std::find_if(shown.crbegin(), shown.crend(), [](const Shown& s) { return is_own_top_level(s.window); });
        if (own == shown.crend()) {
            at_rest(rest, false, keep_keyboard_while_shown);
            return;
        }
        if (!rest.since.isValid()) {
            rest.stamp = XCB_CURRENT_TIME;
            ask_the_boxes_time(c, own->window);
        }
        if (!at_rest(rest, true, keep_keyboard_while_shown))
            return;
        if (!take_what_nobody_has(c, own->window, true, *look, rest.stamp)) {
            start_the_pause_again(rest);
            schedule_looking();
        }
        return;
    }
    at_rest(rest, false, keep_keyboard_while_shown);
    if (!is_own_top_level(look->holder))
        return;
    const std::vector<Shown> shown = shown_top_levels(c, { root });
    const auto own
        = std::find_if(shown.cbegin(), shown.cend(), [&](const Shown& s) { return s.window == look->holder; });
    // Menus and tooltips come and go above everything: they are no reason to raise.
    if (own != shown.cend() && std::any_of(std::next(own), shown.cend(), [](const Shown& s) {
            return !s.transient && !is_own_top_level(s.window);
        }))
        raise(c, look->holder);
}

// The time a waiting program asked for came (the PropertyNotify of its mark): kept for the take,
// if the pause that asked for it still runs (a time asked for a pause that ended is no time of
// keys found nobody's since), and a look made now where the pause is already over.
void boxes_time_came(xcb_timestamp_t time)
{
    Rest& rest = boxes_rest();
    if (!rest.since.isValid() || rest.stamp != XCB_CURRENT_TIME)
        return;
    rest.stamp = time;
    if (rest.since.elapsed() >= rest.pause)
        schedule_looking();
}

// When no window has the keyboard and no box of this terminal's copies shows on any screen of the
// display, the window named for the keys takes it, once the keys are at rest (at_rest), with the
// server's time had at the first look that found them so. Never from a window that has it: a box
// and this program would take it from each other in turn. A box of a copy heard but not shown yet,
// or shown on another display, is no reason to wait: it takes the keys itself when it maps.
void take_keyboard_nobody_has()
{
    static Rest rest;
    QWindow* window = watch().for_the_keys ? watch().for_the_keys() : nullptr;
    xcb_connection_t* c = window && window->handle() ? x_connection() : nullptr;
    const auto own = c ? xcb_window_t(window->winId()) : XCB_NONE;
    const Reply<xcb_get_geometry_reply_t> geometry(c ? xcb_get_geometry_reply(c, xcb_get_geometry(c, own), nullptr)
                                                     : nullptr);
    const std::optional<Look> look = geometry ? look_at_the_keys(c) : std::nullopt;
    const bool nobody = look && look->holder == XCB_NONE && !window_manager_runs(c, geometry->root)
        && !a_box_of_ours_shows(shown_top_levels(c, every_root(c)), waiting_now());
    if (nobody && !rest.since.isValid())
        rest.stamp = server_time_now();
    if (!at_rest(rest, nobody, take_keyboard_nobody_has))
        return;
    // Qt activates the window when the server's focus event arrives; asked here as well, so that
    // its focused control wears the frame and its mnemonics answer at once. Only once the server
    // gave it the keys: a take it ignored activates nothing.
    if (take_what_nobody_has(c, own, false, *look, rest.stamp)) {
        window->requestActivate();
        return;
    }
    start_the_pause_again(rest);
    schedule_taking();
}

bool is_watched_root(const std::vector<xcb_window_t>& roots, xcb_window_t window)
{
    return std::find(roots.cbegin(), roots.cend(), window) != roots.cend();
}

// Whether an event a watched root got about one of its children names that child.
template <typename Event>
bool about_a_child_of(const std::vector<xcb_window_t>& roots, const xcb_generic_event_t* event)
{
    const auto* about = reinterpret_cast<const Event*>(event);
    return about->window != about->event && is_watched_root(roots, about->event);
}

// Whether an event of a watched root's calls for a look: the focus came to that root, or a child
// mapped, unmapped or went. A focus event is only a prompt: the root gets one as well when a
// window takes the focus from it, and grabs send their own; the look asks where the keys are. A
// child moved, restacked, made or reparented (a window manager framing its windows) changes
// nobody's keys: the event is read, and prompts nothing.
bool prompts_a_look(const std::vector<xcb_window_t>& roots, const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7F) {
    case XCB_FOCUS_IN:
        return is_watched_root(roots, reinterpret_cast<const xcb_focus_in_event_t*>(event)->event);
    case XCB_MAP_NOTIFY:
        return about_a_child_of<xcb_map_notify_event_t>(roots, event);
    case XCB_UNMAP_NOTIFY:
        return about_a_child_of<xcb_unmap_notify_event_t>(roots, event);
    case XCB_DESTROY_NOTIFY:
        return about_a_child_of<xcb_destroy_notify_event_t>(roots, event);
    default:
        return false;
    }
}

// A waiting window that closes hands the keyboard it has (or that nobody has, once it has
// unmapped) to the topmost waiting window of another copy that still shows, raised above every
// window, before it unmaps: the next key answers that window, and none reaches whatever lies under
// the pointer meanwhile. Left to the other copies' own looks, a key typed in that moment would
// be lost.
void hand_over_on_closing(xcb_window_t closing)
{
    xcb_connection_t* c = x_connection();
    const xcb_window_t root = c ? root_window(c) : XCB_NONE;
    if (root == XCB_NONE)
        return;
    const std::optional<xcb_window_t> holder = keyboard_holder(c);
    if (!holder || (*holder != XCB_NONE && *holder != closing) || window_manager_runs(c, root))
        return;
    const std::vector<Shown> shown = shown_top_levels(c, { root });
    // A window that went since it was listed refuses the keyboard; the next one is tried.
    for (auto window = shown.crbegin(); window != shown.crend(); ++window)
        if (window->window != closing && another_copys_waiting_window(*window)
            && raise_and_give_keyboard(c, window->window))
            return;
}

// A window of this program mapped (event and window are one for the window's own StructureNotify)
// or given the keyboard: handled before the program's own handling, which asks for the keyboard
// for a window that maps when it was asked to activate it before. The focus the server lends to
// the window under the pointer while it gives the keys to the root (NotifyPointer) is no focus
// change.
class Watcher : public QObject, public QAbstractNativeEventFilter
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Close && type != QEvent::Hide) || !watched->isWindowType()
            || !static_cast<QWindow*>(watched)->isTopLevel())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        switch (type) {
        case QEvent::Show:
            if (watch().take_when_shown)
                mark_as_waiting(*window);
            // Before one of the program's top-level windows is mapped (it exists already, on top
            // of the stack): a waiting program's shown window is raised above it, so it never
            // shows over that window, not even for the moment the program takes to hear of its
            // map.
            if (watch().waiting)
                keep_keyboard_with_waiting();
            break;
        // A window closes before it unmaps (Qt closes a dialog that is answered), and hides
        // after: the keyboard is handed over at the first, or, for a window hidden without
        // closing, at the second.
        case QEvent::Close:
        case QEvent::Hide:
            if (watch().take_when_shown && window->handle())
                hand_over_on_closing(xcb_window_t(window->winId()));
            break;
        default:
            break;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == map->window && is_own_top_level(map->window))
                mapped(map->window);
            break;
        }
        case XCB_FOCUS_IN: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (watch().waiting && focus->detail != XCB_NOTIFY_DETAIL_POINTER && is_own_top_level(focus->event))
                keep_keyboard_with_waiting();
            // A waiting window that lost the keys, or is lent them by the pointer, looks at once
            // whether anybody has them.
            if (watch().take_when_shown && is_own_top_level(focus->event))
                schedule_looking();
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (watch().take_when_shown && is_own_top_level(focus->event))
                schedule_looking();
            break;
        }
        // The time a waiting program asked for, by a change of its own mark.
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            xcb_connection_t* c = watch().take_when_shown ? x_connection() : nullptr;
            if (c && property->atom == atoms(c).mark && is_own_top_level(property->window))
                boxes_time_came(property->time);
            break;
        }
        default:
            break;
        }
        return false;
    }

    static void schedule_keeping()
    {
        if (watch().waiting)
            once_the_loop_is_free(watch().keeping_scheduled, [] { keep_keyboard_with_waiting(); });
    }

    static void schedule_looking() { once_the_loop_is_free(watch().looking_scheduled, keep_keyboard_while_shown); }

    static void schedule_taking() { once_the_loop_is_free(watch().taking_scheduled, take_keyboard_nobody_has); }

private:
    // The look is made once the event loop is free, once for all the events of a turn (`scheduled`
    // tells that it is awaited).
    static void once_the_loop_is_free(bool& scheduled, void (*look)())
    {
        if (scheduled || !qGuiApp)
            return;
        scheduled = true;
        QMetaObject::invokeMethod(
            qGuiApp,
            [&scheduled, look] {
                scheduled = false;
                look();
            },
            Qt::QueuedConnection);
    }

    // Only on its own map: were it raised on another window's too, two waiting programs' windows
    // would raise each other in turn.
    static void mapped(xcb_window_t window)
    {
        if (watch().take_when_shown) {
            xcb_connection_t* c = x_connection();
            const xcb_window_t root = c ? root_window(c) : XCB_NONE;
            if (root != XCB_NONE && !window_manager_runs(c, root))
                raise_and_give_keyboard(c, window);
        }
        if (watch().waiting)
            keep_keyboard_with_waiting(true);
    }
};

void schedule_taking()
{
    Watcher::schedule_taking();
}

void schedule_looking()
{
    Watcher::schedule_looking();
}

void install_watcher()
{
    static Watcher* watcher = nullptr;
    if (watcher || !qGuiApp)
        return;
    watcher = new Watcher;
    qGuiApp->installNativeEventFilter(watcher);
    qGuiApp->installEventFilter(watcher);
}

// The connection the roots' news came on is lost (the server went, or broke it off): said once,
// and the rule goes on as off X. Its descriptor would read as ready for ever, so nothing is left
// listening to it; nor is Qt's connection used instead (take_x_keyboard_nobody_has says why).
void give_up_listening()
{
    Watch& w = watch();
    qCWarning(lcTeclado).noquote() << QStringLiteral(
        "A conexão própria com a tela X foi perdida: o terminal deixa de retomar o teclado que ficar sem janela.");
    if (w.news) {
        w.news->setEnabled(false);
        w.news->deleteLater();
    }
    xcb_disconnect(w.listening);
    w.listening = nullptr;
    w.stamp_window = XCB_NONE;
    w.watched_roots.clear();
    w.given_up = true;
}

// Everything the connection holds is read: the notifier fires only for what reaches the socket,
// not for what xcb has queued already. The errors of its one request are nobody's news. All the
// events read at once make at most one look.
void read_the_roots_news()
{
    Watch& w = watch();
    if (!w.listening)
        return;
    bool prompted = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(w.listening)) {
        prompted = prompted || prompts_a_look(w.watched_roots, event);
        std::free(event);
    }
    if (xcb_connection_has_error(w.listening) != 0) {
        give_up_listening();
        return;
    }
    if (prompted)
        Watcher::schedule_taking();
}

// Why a connection of the rule's own could not be had, as libxcb tells it.
QString connection_refused_because(int error)
{
    switch (error) {
    case XCB_CONN_ERROR:
        return QStringLiteral("o servidor não aceitou a conexão ou não respondeu");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return QStringLiteral("falta memória");
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("o nome da tela não pôde ser lido");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("o servidor não tem a tela pedida");
    default:
        return QStringLiteral("erro %1 da biblioteca xcb").arg(error);
    }
}

// The server tells nobody of a window that goes and leaves the keys to nobody, but it tells the
// root windows' listeners: a root gets a focus event whenever the focus comes to it, to
// PointerRoot or to none (a focused window unmapped included), and its children's maps, unmaps
// and ends, a window manager's own windows included. They are asked for on the rule's own
// connection, opened now on the display the program was given, whatever runs now: a window
// manager may end later and leave the keys to nobody. Every screen's root is watched: the focus
// given to another screen's root takes the keys from every window of this one. Whether the roots
// are watched.
bool listen_to_the_roots()
{
    Watch& w = watch();
    if (w.given_up || !qGuiApp)
        return false;
    if (!w.listening) {
        xcb_connection_t* c = xcb_connect(w.display.isEmpty() ? nullptr : w.display.constData(), nullptr);
        if (const int error = xcb_connection_has_error(c); error != 0) {
            xcb_disconnect(c);
            w.given_up = true;
            qCWarning(lcTeclado).noquote()
                << QStringLiteral("Não foi possível abrir uma conexão própria com a tela X %1 (%2): o terminal não "
                                  "retoma o teclado que ficar sem janela.")
                       .arg(w.display.isEmpty() ? QStringLiteral("de DISPLAY") : QString::fromLocal8Bit(w.display),
                            connection_refused_because(error));
            return false;
        }
        w.listening = c;
    }
    // A connection of its own selects nothing else on the roots: nothing to keep.
    const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(w.listening)); screens.rem > 0;
         xcb_screen_next(&screens)) {
        xcb_change_window_attributes(w.listening, screens.data->root, XCB_CW_EVENT_MASK, &mask);
        w.watched_roots.push_back(screens.data->root);
    }
    xcb_flush(w.listening);
    w.news = new QSocketNotifier(qintptr(xcb_get_file_descriptor(w.listening)), QSocketNotifier::Read, qGuiApp);
    QObject::connect(w.news, &QSocketNotifier::activated, w.news, [] { read_the_roots_news(); });
    return !w.watched_roots.empty();
}

} // namespace

XKeyboard take_back_x_keyboard(QWindow& window, qint64 ended, const QList<qint64>& waiting)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return XKeyboard::NotOnX;
    const auto own = xcb_window_t(window.winId());
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, own), nullptr));
    if (!geometry)
        return XKeyboard::Refused;
    const xcb_window_t root = geometry->root;
    if (window_manager_runs(c, root))
        return XKeyboard::WindowManager;

    const std::optional<Look> look = look_at_the_keys(c);
    if (!look)
        return XKeyboard::Refused;
    const xcb_window_t holder = look->holder;
    const Keys whose = whose_keys(c, holder, ended);
    const std::vector<Shown> shown = shown_top_levels(c, every_root(c));
    if (const std::optional<XKeyboard> handed
        = hand_to_waiting(c, shown_windows_of(shown, root, waiting), holder, whose))
        return *handed;
    switch (whose) {
    case Keys::Ours:
        return XKeyboard::AlreadyOurs;
    case Keys::Waiting:
        return XKeyboard::LeftWithWaiting;
    case Keys::Anothers:
        return XKeyboard::LeftWithAnother;
    case Keys::Nobodys:
        // A box that goes leaves the keys to nobody: taken at once, by the nobody rule's last look
        // and take without its pause, with a time had just before that look. A box of this
        // terminal's that still shows on its screen (one it did not hear: a heard one's was given
        // them above) takes them by its own rule; one on another screen has no claim on them.
        // Keys that moved between the look and the take, or a take the server ignored, are the
        // nobody rule's to judge again.
        if (a_box_of_ours_shows(shown, waiting, root))
            return XKeyboard::LeftForWaiting;
        if (take_what_nobody_has(c, own, false, *look, server_time_now()))
            return XKeyboard::TakenBack;
        Watcher::schedule_taking();
        return XKeyboard::LeftToNobodyRule;
    case Keys::Going:
        break;
    }
    return give_keyboard(c, own) ? XKeyboard::TakenBack : XKeyboard::Refused;
}

void keep_x_keyboard_for_waiting(std::function<QList<qint64>()> waiting)
{
    watch().waiting = std::move(waiting);
    install_watcher();
}

void give_x_keyboard_to_waiting()
{
    Watcher::schedule_keeping();
}

bool may_ask_for_x_keyboard()
{
    xcb_connection_t* c = x_connection();
    const xcb_window_t root = c ? root_window(c) : XCB_NONE;
    if (root == XCB_NONE)
        return true;
    const QList<qint64> waiting = waiting_now();
    if (window_manager_runs(c, root))
        return waiting.isEmpty();
    return !a_box_of_ours_shows(shown_top_levels(c, { root }), waiting);
}

bool may_take_back_x_keyboard()
{
    if (!may_ask_for_x_keyboard())
        return false;
    xcb_connection_t* c = x_connection();
    const xcb_window_t root = c ? root_window(c) : XCB_NONE;
    if (root == XCB_NONE || window_manager_runs(c, root))
        return true;
    const std::optional<xcb_window_t> holder = keyboard_holder(c);
    return holder && (*holder == XCB_NONE || is_own_top_level(*holder));
}

void name_the_x_display(const QByteArray& display)
{
    watch().display = display;
}

void name_the_x_terminal(std::function<QString()> lock_path)
{
    terminals_lock() = std::move(lock_path);
}

void take_x_keyboard_nobody_has(std::function<QWindow*()> window)
{
    watch().for_the_keys = std::move(window);
    // Qt on another platform: nothing to watch, and nothing to say.
    if (!x_connection())
        return;
    if (watch().watched_roots.empty() && !listen_to_the_roots())
        return;
    // Once now: nothing may tell of a keyboard nobody has had since before the program started.
    Watcher::schedule_taking();
}

void take_x_keyboard_when_shown()
{
    watch().take_when_shown = true;
    install_watcher();
    // A window gone elsewhere tells this program nothing: it looks as well at this pace.
    static QPointer<QTimer> looking;
    if (looking || !qGuiApp)
        return;
    looking = new QTimer(qGuiApp);
    looking->setInterval(kLookForTheKeyboardMs);
    QObject::connect(looking, &QTimer::timeout, looking, [] { keep_keyboard_while_shown(); });
    looking->start();
}

bool x_without_window_manager(QWindow& window)
{
    xcb_connection_t* c = window.handle() ? x_connection() : nullptr;
    if (!c)
        return false;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window.winId())), nullptr));
    return geometry && !window_manager_runs(c, geometry->root);
}

} // namespace platform::os

#else

namespace platform::os {

XKeyboard take_back_x_keyboard(QWindow&, qint64, const QList<qint64>&)
{
    return XKeyboard::NotOnX;
}

void keep_x_keyboard_for_waiting(std::function<QList<qint64>()>) { }

bool may_ask_for_x_keyboard()
{
    return true;
}

bool may_take_back_x_keyboard()
{
    return true;
}

void give_x_keyboard_to_waiting() { }

void name_the_x_display(const QByteArray&) { }

void name_the_x_terminal(std::function<QString()>) { }

void take_x_keyboard_nobody_has(std::function<QWindow*()>) { }

void take_x_keyboard_when_shown() { }

bool x_without_window_manager(QWindow&)
{
    return false;
}

} // namespace platform::os

#endif
