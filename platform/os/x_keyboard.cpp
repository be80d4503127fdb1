#include "platform/os/x_keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#if defined(COLETOR_HAVE_XCB) && QT_CONFIG(xcb)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace platform::os {

namespace {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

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
// names itself: a property left behind by one that ended names a window that is gone.
bool window_manager_runs(xcb_connection_t* c, xcb_window_t root)
{
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), nullptr));
    if (!atom || atom->atom == XCB_NONE)
        return false;
    const xcb_window_t child = supporting_wm_check(c, root, atom->atom);
    return child != XCB_NONE && supporting_wm_check(c, child, atom->atom) == child;
}

// The window itself or the top-level window it lies in: the child of the root among its
// ancestors. XCB_NONE for the root itself, PointerRoot, none, or a window that is gone.
xcb_window_t top_level_of(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    // PointerRoot (1) and None (0) are no windows.
    for (int depth = 0; window > 1 && window != root && depth < 64; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// The shown top-level windows of the waiting programs, told by their _NET_WM_PID: the latest
// program's first, and of one program the topmost first. Without a window manager the top-level
// windows are the root's children, listed from the bottom of the stack up.
std::vector<xcb_window_t> shown_windows_of(xcb_connection_t* c, xcb_window_t root, const QList<qint64>& waiting)
{
    std::vector<xcb_window_t> shown;
    if (waiting.isEmpty())
        return shown;
    static constexpr char kPid[] = "_NET_WM_PID";
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kPid - 1, kPid), nullptr));
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!atom || atom->atom == XCB_NONE || !tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const auto count = std::size_t(std::max(0, xcb_query_tree_children_length(tree.get())));
    // Every question sent before the first answer is read: one round trip for them all.
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    std::vector<xcb_get_property_cookie_t> pids(count);
    for (std::size_t i = 0; i < count; ++i) {
        attributes[i] = xcb_get_window_attributes(c, children[i]);
        pids[i] = xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1);
    }
    std::vector<std::pair<qint64, xcb_window_t>> viewable;
    for (std::size_t i = 0; i < count; ++i) {
        // A window gone in between answers with an error, taken here so that it reaches no one
        // else's log, and is left out.
        xcb_generic_error_t* gone = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[i], &gone));
        std::free(gone);
        gone = nullptr;
        const Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(c, pids[i], &gone));
        std::free(gone);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && p && p->type == XCB_ATOM_CARDINAL && p->format == 32
            && xcb_get_property_value_length(p.get()) >= 4)
            viewable.emplace_back(*static_cast<const uint32_t*>(xcb_get_property_value(p.get())), children[i]);
    }
    for (auto program = waiting.crbegin(); program != waiting.crend(); ++program)
        for (auto window = viewable.crbegin(); window != viewable.crend(); ++window)
            if (*program > 0 && window->first == *program)
                shown.push_back(window->second);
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
// program is about to make with the time of the last event it saw then loses. Nothing is done,
// and nullopt answered, when none of them shows (or all went meanwhile).
std::optional<XKeyboard> hand_to_waiting(xcb_connection_t* c, const std::vector<xcb_window_t>& shown,
                                         xcb_window_t holder, bool renew = false)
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

// The root window the program's windows lie on: that of one of them, else the first screen's.
xcb_window_t root_window(xcb_connection_t* c)
{
    for (QWindow* mine : QGuiApplication::topLevelWindows())
        if (mine->handle()) {
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(mine->winId())), nullptr));
            if (geometry)
                return geometry->root;
        }
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem > 0 ? screens.data->root : XCB_NONE;
}

bool is_own_top_level(xcb_window_t window)
{
    for (QWindow* mine : QGuiApplication::topLevelWindows())
        if (mine->handle() && xcb_window_t(mine->winId()) == window)
            return true;
    return false;
}

struct Watch
{
    std::function<QList<qint64>()> waiting;
    bool take_when_shown = false;
    bool keeping_scheduled = false;
};

Watch& watch()
{
    static Watch w;
    return w;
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
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return;
    hand_to_waiting(c, shown_windows_of(c, root, waiting), top_level_of(c, focus->focus, root), renew);
}

// A window of this program mapped (event and window are one for the window's own StructureNotify)
// or given the keyboard: handled before the program's own handling, which asks for the keyboard
// for a window that maps when it was asked to activate it before. The focus the server lends to
// the window under the pointer while it gives the keys to the root (NotifyPointer) is no focus
// change.
class Watcher : public QObject, public QAbstractNativeEventFilter
{
public:
    // Before one of the program's top-level windows is mapped (it exists already, on top of the
    // stack): a waiting program's shown window is raised above it, so it never shows over that
    // window, not even for the moment the program takes to hear of its map.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType() && static_cast<QWindow*>(watched)->isTopLevel()
            && watch().waiting)
            keep_keyboard_with_waiting();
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
            break;
        }
        default:
            break;
        }
        return false;
    }

    static void schedule_keeping()
    {
        if (!watch().waiting || watch().keeping_scheduled || !qGuiApp)
            return;
        watch().keeping_scheduled = true;
        QMetaObject::invokeMethod(
            qGuiApp,
            [] {
                watch().keeping_scheduled = false;
                keep_keyboard_with_waiting();
            },
            Qt::QueuedConnection);
    }

private:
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

void install_watcher()
{
    static Watcher* watcher = nullptr;
    if (watcher || !qGuiApp)
        return;
    watcher = new Watcher;
    qGuiApp->installNativeEventFilter(watcher);
    qGuiApp->installEventFilter(watcher);
}

} // namespace

XKeyboard take_back_x_keyboard(QWindow& window, const QList<qint64>& waiting)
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

    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return XKeyboard::Refused;
    const xcb_window_t holder = top_level_of(c, focus->focus, root);
    if (const std::optional<XKeyboard> handed = hand_to_waiting(c, shown_windows_of(c, root, waiting), holder))
        return *handed;
    if (holder != XCB_NONE)
        for (QWindow* mine : QGuiApplication::topLevelWindows())
            if (mine->handle() && xcb_window_t(mine->winId()) == holder)
                return XKeyboard::AlreadyOurs;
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
    const QList<qint64> waiting = c ? waiting_now() : QList<qint64> {};
    if (waiting.isEmpty())
        return true;
    const xcb_window_t root = root_window(c);
    if (root == XCB_NONE)
        return true;
    if (window_manager_runs(c, root))
        return false;
    return shown_windows_of(c, root, waiting).empty();
}

void take_x_keyboard_when_shown()
{
    watch().take_when_shown = true;
    install_watcher();
}

} // namespace platform::os

#else

namespace platform::os {

XKeyboard take_back_x_keyboard(QWindow&, const QList<qint64>&)
{
    return XKeyboard::NotOnX;
}

void keep_x_keyboard_for_waiting(std::function<QList<qint64>()>) { }

bool may_ask_for_x_keyboard()
{
    return true;
}

void give_x_keyboard_to_waiting() { }

void take_x_keyboard_when_shown() { }

} // namespace platform::os

#endif
