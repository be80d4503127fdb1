#include "platform/os/x_keyboard.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(COLETOR_HAVE_XCB) && QT_CONFIG(xcb)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

} // namespace

XKeyboard take_back_x_keyboard(QWindow& window, const QList<qint64>& waiting)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c) != 0)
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
    const std::vector<xcb_window_t> others = shown_windows_of(c, root, waiting);
    if (holder != XCB_NONE && std::find(others.cbegin(), others.cend(), holder) != others.cend())
        return XKeyboard::LeftWithWaiting;
    // A window that went since it was listed refuses the keyboard; the next one is tried.
    for (const xcb_window_t other : others)
        if (give_keyboard(c, other))
            return XKeyboard::GivenToWaiting;
    if (holder != XCB_NONE)
        for (QWindow* mine : QGuiApplication::topLevelWindows())
            if (mine->handle() && xcb_window_t(mine->winId()) == holder)
                return XKeyboard::AlreadyOurs;
    return give_keyboard(c, own) ? XKeyboard::TakenBack : XKeyboard::Refused;
}

} // namespace platform::os

#else

namespace platform::os {

XKeyboard take_back_x_keyboard(QWindow&, const QList<qint64>&)
{
    return XKeyboard::NotOnX;
}

} // namespace platform::os

#endif
