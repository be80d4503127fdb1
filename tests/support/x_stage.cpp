// What the kiosk tests need of an X server that no tool they install does: a window manager that
// comes and goes, the keyboard given to no window, and a change of the screens as the server tells
// it, with another window moving at the same moment. On the display DISPLAY names.
//
//   x-stage manager          a stand-in window manager: its check window names itself, and the
//                            root names it; "ready" on standard output, then it stands until its
//                            standard input ends (or it is killed), and its window goes with it
//   x-stage focus-none       the keyboard to no window
//   x-stage focus-root       the keyboard to the root window of the screen DISPLAY names
//   x-stage a-window-with-the-keys-goes
//                            a window of its own on that screen takes the keyboard, reverting
//                            to its parent (the root), and is destroyed: the keys go to the root
//   x-stage screens-changed  the root's own ConfigureNotify, sent as the server sends it
//   x-stage screens-changed-and-a-move
//                            the same, and a window of its own moved, in one flush
//   x-stage hold-the-keys S  another program a person works on that screen: a window of its own
//                            takes the keyboard (reverting to its parent, the root), "ready" on
//                            standard output, a second window maps beside it and unmaps; it
//                            reads the focus itself every few ms for S seconds and then until its
//                            standard input ends, counting the keys pressed in its window; at the
//                            end "keys N" on standard output, and status 2 if it ever lost the
//                            keyboard (to whom and when on the error output)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "x-stage: %s\n", what);
    std::exit(1);
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    if (!reply)
        fail("the server answered no atom");
    return reply->atom;
}

// Every request sent so far has been handled by the server when this returns.
void sync(xcb_connection_t* c)
{
    const Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply)
        fail("the server did not answer");
}

xcb_window_t a_window(xcb_connection_t* c, const xcb_screen_t& screen, bool override_redirect, uint32_t events = 0)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = { override_redirect ? 1U : 0U, events };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0, 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return window;
}

xcb_window_t focus_of(xcb_connection_t* c)
{
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        fail("the server did not answer");
    return focus->focus;
}

// A window manager that runs names a window of its own on the root, and that window names itself.
void stand_in_manager(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t window = a_window(c, screen, true);
    for (const xcb_window_t on : { window, screen.root })
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1, &window);
    sync(c);
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
    xcb_destroy_window(c, window);
    sync(c);
}

// As a program's window that had the keys and closed leaves them, the server reverting the focus
// to the root window of its screen.
void a_window_with_the_keys_goes(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_window_t window = a_window(c, screen, false);
    xcb_map_window(c, window);
    sync(c);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus != window)
        fail("the window did not get the keyboard");
    xcb_destroy_window(c, window);
    sync(c);
}

// As a program a person activates takes the keys, and keeps them while that person types: the
// keyboard is its window's until it ends, whatever another program does meanwhile.
int hold_the_keys(xcb_connection_t* c, const xcb_screen_t& screen, int seconds)
{
    const xcb_window_t window = a_window(c, screen, false, XCB_EVENT_MASK_KEY_PRESS);
    xcb_map_window(c, window);
    sync(c);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    if (focus_of(c) != window)
        fail("the window did not get the keyboard");
    std::printf("ready\n");
    std::fflush(stdout);
    // Its program opens and closes a window of its own meanwhile: each tells the roots' listeners.
    const xcb_window_t beside = a_window(c, screen, false);
    xcb_map_window(c, beside);
    sync(c);

    const auto started = std::chrono::steady_clock::now();
    const auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    };
    int keys = 0;
    bool lost = false;
    bool unmapped = false;
    bool input = true;
    while (input || elapsed_ms() < seconds * 1000LL) {
        if (!unmapped && elapsed_ms() >= 300) {
            xcb_unmap_window(c, beside);
            xcb_flush(c);
            unmapped = true;
        }
        pollfd fds[] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        ::poll(fds, input ? 2 : 1, 5);
        if (input && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[64];
            input = ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            keys += (event->response_type & 0x7F) == XCB_KEY_PRESS;
            std::free(event);
        }
        if (xcb_connection_has_error(c) != 0)
            fail("the server closed the connection");
        if (const xcb_window_t now = focus_of(c); now != window && !lost) {
            lost = true;
            std::fprintf(stderr, "x-stage: the keyboard went to 0x%x after %lld ms\n", unsigned(now),
                         static_cast<long long>(elapsed_ms()));
        }
    }
    std::printf("keys %d\n", keys);
    std::fflush(stdout);
    xcb_destroy_window(c, beside);
    xcb_destroy_window(c, window);
    sync(c);
    return lost ? 2 : 0;
}

void screens_changed(xcb_connection_t* c, const xcb_screen_t& screen, bool and_a_move)
{
    xcb_window_t moved = XCB_NONE;
    if (and_a_move) {
        moved = a_window(c, screen, false);
        xcb_map_window(c, moved);
        sync(c);
    }
    xcb_configure_notify_event_t event {};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = screen.root;
    event.window = screen.root;
    event.above_sibling = XCB_NONE;
    event.width = screen.width_in_pixels;
    event.height = screen.height_in_pixels;
    xcb_send_event(c, 0, screen.root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    if (and_a_move) {
        const uint32_t to[] = { 100, 80 };
        xcb_configure_window(c, moved, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    }
    sync(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3) != (std::string_view(argv[1]) == "hold-the-keys"))
        fail("usage: x-stage manager|focus-none|focus-root|a-window-with-the-keys-goes|screens-changed|"
             "screens-changed-and-a-move|hold-the-keys SECONDS");
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c) != 0)
        fail("no X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        fail("no such screen");
    const xcb_screen_t& screen = *screens.data;
    const std::string_view what = argv[1];
    if (what == "manager") {
        stand_in_manager(c, screen);
    } else if (what == "focus-none") {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
        sync(c);
    } else if (what == "focus-root") {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, screen.root, XCB_CURRENT_TIME);
        sync(c);
    } else if (what == "a-window-with-the-keys-goes") {
        a_window_with_the_keys_goes(c, screen);
    } else if (what == "screens-changed" || what == "screens-changed-and-a-move") {
        screens_changed(c, screen, what != "screens-changed");
    } else if (what == "hold-the-keys") {
        const int held = hold_the_keys(c, screen, std::atoi(argv[2]));
        xcb_disconnect(c);
        return held;
    } else {
        fail("no such stage");
    }
    xcb_disconnect(c);
    return 0;
}
