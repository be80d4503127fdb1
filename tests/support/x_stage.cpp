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
//   x-stage a-window-comes-and-goes
//                            a window of its own on that screen, override-redirect as a tooltip
//                            is (no manager frames it, nobody gives it the keys), maps and goes:
//                            the roots' listeners hear of both, and the keys stay where they are
//   x-stage screens-changed  the root's own ConfigureNotify, sent as the server sends it
//   x-stage screens-changed-and-a-move
//                            the same, and a window of its own moved, in one flush
//   x-stage hold-the-keys S [popup|deep|hidden]
//                            another program a person works on that screen: a window of its own
//                            (override-redirect with "popup", as a menu or a popup is; with
//                            "deep", the focus given to a window 65 levels within it; with
//                            "hidden", a mapped 1x1 override-redirect window at -1,-1, as some
//                            programs take the keys on one nobody sees) waits until it is mapped
//                            (a window manager maps it when it likes) and takes the keyboard
//                            (reverting to its parent, the root), "ready" on standard output, a
//                            second window maps beside it and unmaps; it reads the focus itself
//                            every few ms for S seconds and then until its standard input ends,
//                            counting the keys pressed in its windows; at the end "keys N" on
//                            standard output, and status 2 if the keyboard ever went to a window
//                            not its own (to whom and when on the error output): a manager
//                            focusing its second window, or the focus given to nobody for the
//                            moment a manager takes to hand it over, is no loss
//   x-stage manager-window X Y W H S
//                            a stand-in window manager as "manager" is, and a window of its own
//                            that a person sees and types in (a dialog of the manager's, its
//                            panel's field): mapped and override-redirect (nobody moves it) at
//                            X,Y of W x H, it takes the keyboard (reverting to its parent, the
//                            root), "ready"; then it reads the focus as "hold-the-keys" does, for
//                            S seconds and until its standard input ends, and ends as it does:
//                            "keys N", status 2 if the keyboard ever went to a window not its own
//   x-stage focus-ins W...   the windows W (decimal ids, as xdotool gives them) watched for the
//                            keyboard coming to them and for their going: "ready", then "in W MS"
//                            each time one of them gets it, however briefly it kept it, and
//                            "unmap W MS" or "destroy W MS" when one is unmapped or destroyed, in
//                            the server's own order of events, MS the milliseconds since "ready"
//                            when the stage read the event, until standard input ends
//   x-stage until-a-manager-runs
//                            "runs W" as soon as the screen's root names a check window W that
//                            names itself (a window manager's start is over), looking every few ms
//   x-stage parking-manager hand-over|last-window-goes|null-focus N
//                            a window manager as openbox was seen to work, its windows on that
//                            screen alone: its check window (1x1 at -100,-100, mapped) names
//                            itself and the root names it. "hand-over": a window of its own has
//                            the keys (reverting to PointerRoot), "ready"; N times a second window
//                            maps and takes them, unmaps (the server gives them to PointerRoot)
//                            and 10 ms later the first window is given them again; "lost N" on
//                            standard output, N the cycles in which a focus event found the
//                            keyboard on a window not its own (status 2 for any). "last-window-goes": "ready";
//                            N times a window of its own maps and takes the keys, then goes, the
//                            keys parked on the check window in the same flush; "back W MS" once
//                            the keys are on a window not its own (W, in decimal) MS ms later, or
//                            "stuck" after 3 s (status 2). "null-focus": the same, the keys parked
//                            instead on a second window of its own, mapped, 1x1 and
//                            override-redirect at -1,-1, as icewm parks them. All then stand
//                            until standard input ends
//   x-stage take-and-drop S SEED
//                            a program a person works now and then: a window of its own
//                            (override-redirect, 200x100 at 100,100) maps, takes the keyboard
//                            (CurrentTime, reverting to its parent), keeps it 20 to 250 ms and
//                            unmaps, leaving the keys to nobody for 100 to 400 ms, every other
//                            time for 150 to 154 ms (about when a rule that waits 150 ms takes
//                            them), again and again for S seconds, the moments drawn from SEED.
//                            "ready W" first (its window, in decimal), "cycles N" at the end.
//                            Another program on another screen takes the keys from it as it
//                            likes: who took them from whom is read from the server's focus
//                            events (focus-ins)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// A window of its own on the screen, at X,Y of W x H, not mapped.
xcb_window_t a_window_at(xcb_connection_t* c, const xcb_screen_t& screen, int16_t x, int16_t y, uint16_t width,
                         uint16_t height, bool override_redirect, uint32_t events)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = { override_redirect ? 1U : 0U, events };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    return window;
}

xcb_window_t a_window(xcb_connection_t* c, const xcb_screen_t& screen, bool override_redirect, uint32_t events = 0)
{
    return a_window_at(c, screen, 0, 0, 40, 30, override_redirect, events);
}

// A mapped window nobody can see: 1x1, override-redirect, at -1,-1.
xcb_window_t a_hidden_window(xcb_connection_t* c, const xcb_screen_t& screen, uint32_t events = 0)
{
    const xcb_window_t window = a_window_at(c, screen, -1, -1, 1, 1, true, events);
    xcb_map_window(c, window);
    return window;
}

xcb_window_t focus_of(xcb_connection_t* c)
{
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        fail("the server did not answer");
    return focus->focus;
}

// The keyboard to the window, as a program a person activates takes it: reverting to its parent
// when the window goes, with no time of an event of its own (CurrentTime).
void take_the_keys(xcb_connection_t* c, xcb_window_t window)
{
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    if (focus_of(c) != window)
        fail("the window did not get the keyboard");
}

long long ms_since(std::chrono::steady_clock::time_point then)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - then).count();
}

void pause_ms(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

// Until standard input ends (or the process is killed).
void stand()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
}

// A window manager that runs names a window of its own on the root, and that window names itself.
// The window named the manager's own, by itself and by the root.
void name_the_managers_window(xcb_connection_t* c, const xcb_screen_t& screen, xcb_window_t window)
{
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    for (const xcb_window_t on : { window, screen.root })
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1, &window);
}

// The stand-in manager's check window, named: it runs from now on, as far as the keys go.
xcb_window_t a_stand_in_managers_window(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_window_t window = a_window(c, screen, true);
    name_the_managers_window(c, screen, window);
    return window;
}

void stand_in_manager(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_window_t window = a_stand_in_managers_window(c, screen);
    sync(c);
    std::printf("ready\n");
    std::fflush(stdout);
    stand();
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
    take_the_keys(c, window);
    xcb_destroy_window(c, window);
    sync(c);
}

// As a program's tooltip shows and goes: the roots' listeners hear of it, and look at the keys.
void a_window_comes_and_goes(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_window_t window = a_window(c, screen, true);
    xcb_map_window(c, window);
    sync(c);
    xcb_destroy_window(c, window);
    sync(c);
}

// Whether the window is the root window of one of the display's screens.
bool is_a_root(xcb_connection_t* c, xcb_window_t window)
{
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem > 0;
         xcb_screen_next(&screens))
        if (screens.data->root == window)
            return true;
    return false;
}

// A focus on a window other than those given: PointerRoot (1), none (0) and the roots are nobody's.
bool on_another_window(xcb_connection_t* c, xcb_window_t focus, std::initializer_list<xcb_window_t> own)
{
    if (focus <= 1 || is_a_root(c, focus))
        return false;
    for (const xcb_window_t mine : own)
        if (focus == mine)
            return false;
    return true;
}

// Until the window has been mapped: a window manager maps it when it has framed it.
void wait_until_mapped(xcb_connection_t* c, xcb_window_t window)
{
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        const Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
            return;
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10))
            fail("the window was not mapped");
        ::usleep(5000);
    }
}

// A program's keys kept, from "ready" on: the focus read every few ms for `seconds` and then until
// standard input ends, the keys pressed in the program's windows counted, and the window `beside`
// (none for XCB_NONE) unmapped 300 ms in. "keys N" on standard output at the end; status 2 if the
// keyboard ever went to a window not among `own` (to whom and when on the error output).
int keep_the_keys(xcb_connection_t* c, int seconds, std::initializer_list<xcb_window_t> own, xcb_window_t beside)
{
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed_ms = [&] { return ms_since(started); };
    int keys = 0;
    bool lost = false;
    bool unmapped = beside == XCB_NONE;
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
        if (const xcb_window_t now = focus_of(c); on_another_window(c, now, own) && !lost) {
            lost = true;
            std::fprintf(stderr, "x-stage: the keyboard went to 0x%x after %lld ms\n", unsigned(now),
                         static_cast<long long>(elapsed_ms()));
        }
    }
    std::printf("keys %d\n", keys);
    std::fflush(stdout);
    return lost ? 2 : 0;
}

// As a program a person activates takes the keys, and keeps them while that person types: the
// keyboard is its window's until it ends, whatever another program does meanwhile.
int hold_the_keys(xcb_connection_t* c, const xcb_screen_t& screen, int seconds, bool popup, bool deep, bool hidden)
{
    const xcb_window_t window = hidden ? a_hidden_window(c, screen, XCB_EVENT_MASK_KEY_PRESS)
                                       : a_window(c, screen, popup, XCB_EVENT_MASK_KEY_PRESS);
    // The field that has the focus may lie deep in its window: as deep as no toolkit nests, here.
    xcb_window_t focused = window;
    for (int depth = 0; deep && depth < 65; ++depth) {
        const xcb_window_t child = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, child, focused, 0, 0, 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen.root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(c, child);
        focused = child;
    }
    xcb_map_window(c, window);
    wait_until_mapped(c, focused);
    take_the_keys(c, focused);
    std::printf("ready\n");
    std::fflush(stdout);
    // Its program opens and closes a window of its own meanwhile: each tells the roots' listeners.
    // A window manager may give that one the keys while it shows: what is typed there counts too.
    // A popup's program opens another popup, which no manager gives the keys to.
    const xcb_window_t beside = a_window(c, screen, popup || hidden, XCB_EVENT_MASK_KEY_PRESS);
    xcb_map_window(c, beside);
    // Shown before it goes: a window manager that has not framed it yet would see no window go.
    wait_until_mapped(c, beside);
    const int status = keep_the_keys(c, seconds, { window, beside, focused }, beside);
    xcb_destroy_window(c, beside);
    xcb_destroy_window(c, window);
    sync(c);
    return status;
}

// A window manager's own window that a person sees and types in takes the keys, as a dialog of
// the manager's or its panel's field does: made by the manager's X client, as the hidden windows
// it parks the keys on are, and told from them by where it shows alone.
int managers_shown_window(xcb_connection_t* c, const xcb_screen_t& screen, int x, int y, int width, int height,
                          int seconds)
{
    const xcb_window_t check = a_stand_in_managers_window(c, screen);
    const xcb_window_t window = a_window_at(c, screen, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), true,
                                            XCB_EVENT_MASK_KEY_PRESS);
    xcb_map_window(c, window);
    wait_until_mapped(c, window);
    take_the_keys(c, window);
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = keep_the_keys(c, seconds, { window, check }, XCB_NONE);
    xcb_destroy_window(c, window);
    xcb_destroy_window(c, check);
    sync(c);
    return status;
}

// take-and-drop (above): the moments drawn from a small generator of its own, the same for a seed
// on every machine.
int take_and_drop(xcb_connection_t* c, const xcb_screen_t& screen, int seconds, unsigned seed)
{
    unsigned drawn = seed;
    const auto between = [&](int from, int to) {
        drawn = drawn * 1103515245U + 12345U;
        return from + int((drawn >> 16) % unsigned(to - from + 1));
    };
    const xcb_window_t window = a_window_at(c, screen, 100, 100, 200, 100, true, 0);
    std::printf("ready %u\n", unsigned(window));
    std::fflush(stdout);
    int cycles = 0;
    const auto started = std::chrono::steady_clock::now();
    while (ms_since(started) < seconds * 1000LL) {
        xcb_map_window(c, window);
        wait_until_mapped(c, window);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        sync(c);
        pause_ms(between(20, 250));
        ++cycles;
        xcb_unmap_window(c, window);
        sync(c);
        pause_ms(cycles % 2 == 0 ? between(150, 154) : between(100, 400));
    }
    std::printf("cycles %d\n", cycles);
    std::fflush(stdout);
    xcb_destroy_window(c, window);
    sync(c);
    return 0;
}

// Every FocusIn of the windows, and their unmaps and ends, as the server sends them, each with
// the moment the stage read it: a window that had the keys for an instant, too briefly for any
// look at the focus, is told all the same and in its place.
void focus_ins(xcb_connection_t* c, char** windows, int count)
{
    const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (int i = 0; i < count; ++i)
        xcb_change_window_attributes(c, xcb_window_t(std::strtoul(windows[i], nullptr, 10)), XCB_CW_EVENT_MASK,
                                     &events);
    sync(c);
    const auto started = std::chrono::steady_clock::now();
    std::printf("ready\n");
    std::fflush(stdout);
    for (bool input = true; input;) {
        pollfd fds[] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        ::poll(fds, 2, -1);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const long long ms = ms_since(started);
            const auto* in = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            switch (event->response_type & 0x7F) {
            case XCB_FOCUS_IN:
                // The focus lent to the window under the pointer is no keyboard given.
                if (in->detail != XCB_NOTIFY_DETAIL_POINTER && in->detail != XCB_NOTIFY_DETAIL_INFERIOR)
                    std::printf("in %u %lld\n", unsigned(in->event), ms);
                break;
            case XCB_UNMAP_NOTIFY:
                std::printf("unmap %u %lld\n",
                            unsigned(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window), ms);
                break;
            case XCB_DESTROY_NOTIFY:
                std::printf("destroy %u %lld\n",
                            unsigned(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window), ms);
                break;
            default:
                break;
            }
            std::free(event);
        }
        std::fflush(stdout);
        if (xcb_connection_has_error(c) != 0)
            fail("the server closed the connection");
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[64];
            input = ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
        }
    }
}

// The check window of the manager that runs on the screen, or none: the root names it, and it
// names itself.
xcb_window_t running_managers_window(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    const auto named_by = [&](xcb_window_t window) -> xcb_window_t {
        xcb_generic_error_t* gone = nullptr;
        const Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), &gone));
        std::free(gone);
        if (!p || p->type != XCB_ATOM_WINDOW || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
            return XCB_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
    };
    const xcb_window_t named = named_by(screen.root);
    return named != XCB_NONE && named_by(named) == named ? named : XCB_NONE;
}

// Until a window manager's start is over, as far as the keys go: its check window names itself.
void until_a_manager_runs(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const auto started = std::chrono::steady_clock::now();
    xcb_window_t check = XCB_NONE;
    while ((check = running_managers_window(c, screen)) == XCB_NONE) {
        // Within the 10 s the tests give a stage.
        if (ms_since(started) > 9000)
            fail("no window manager ran within 9 s");
        pause_ms(5);
    }
    std::printf("runs %u\n", unsigned(check));
    std::fflush(stdout);
}

// A window manager as openbox was seen to work: it names a check window of its own, mapped off
// the screen, and parks the keys there whenever none of its windows is to have them; a program's
// window that goes while another of its windows stays is handed the keys back a few ms after the
// server gave them to PointerRoot. Only what touches the keys: it frames nothing.
int parking_manager(xcb_connection_t* c, const xcb_screen_t& screen, bool hand_over, bool null_focus, int cycles)
{
    const xcb_window_t check = xcb_generate_id(c);
    const uint32_t values[] = { 1U, XCB_EVENT_MASK_FOCUS_CHANGE };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen.root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    name_the_managers_window(c, screen, check);
    xcb_map_window(c, check);
    // Every change of the keys on this screen reaches it: its root's own, and its windows'.
    const uint32_t root_events = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(c, screen.root, XCB_CW_EVENT_MASK, &root_events);
    sync(c);
    const auto give
        = [&](xcb_window_t window) { xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME); };
    int status = 0;
    if (hand_over) {
        const xcb_window_t first = a_window(c, screen, false, XCB_EVENT_MASK_FOCUS_CHANGE);
        const xcb_window_t second = a_window(c, screen, false, XCB_EVENT_MASK_FOCUS_CHANGE);
        const auto own = { first, second, check };
        xcb_map_window(c, first);
        sync(c);
        give(first);
        sync(c);
        std::printf("ready\n");
        std::fflush(stdout);
        int lost = 0;
        bool lost_in_cycle = false;
        // Every focus event read: the keyboard asked after it, a loss whenever it is elsewhere.
        const auto read_focus_events = [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const auto type = event->response_type & 0x7F;
                std::free(event);
                if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
                    continue;
                if (const xcb_window_t now = focus_of(c); on_another_window(c, now, own)) {
                    lost_in_cycle = true;
                    std::fprintf(stderr, "x-stage: the keyboard went to 0x%x\n", unsigned(now));
                }
            }
        };
        const auto for_ms = [&](int ms) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < until) {
                read_focus_events();
                pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
                ::poll(&fd, 1, 2);
            }
            read_focus_events();
        };
        for (int cycle = 0; cycle < cycles; ++cycle) {
            xcb_map_window(c, second);
            give(second);
            xcb_flush(c);
            for_ms(100);
            xcb_unmap_window(c, second);
            xcb_flush(c);
            // The focus events of these 10 ms are read as they come: a window that took the keys
            // meanwhile is seen before the hand-over takes them back.
            for_ms(10);
            give(first);
            xcb_flush(c);
            // Longer than any pause a rule that takes the keys nobody has may make.
            for_ms(500);
            lost += lost_in_cycle;
            lost_in_cycle = false;
        }
        std::printf("lost %d\n", lost);
        std::fflush(stdout);
        status = lost > 0 ? 2 : 0;
    } else {
        // Where the keys are parked: the check window, or a hidden window of its own.
        const xcb_window_t park = null_focus ? a_hidden_window(c, screen) : check;
        sync(c);
        std::printf("ready\n");
        std::fflush(stdout);
        const auto own = { check, park };
        for (int cycle = 0; cycle < cycles && status == 0; ++cycle) {
            const xcb_window_t window = a_window(c, screen, false);
            xcb_map_window(c, window);
            sync(c);
            give(window);
            sync(c);
            pause_ms(300);
            // Its last window's end: the keys parked in the same flush, never to PointerRoot.
            give(park);
            xcb_destroy_window(c, window);
            xcb_flush(c);
            const auto gone = std::chrono::steady_clock::now();
            const auto after_ms = [&] { return ms_since(gone); };
            xcb_window_t now = focus_of(c);
            while (!on_another_window(c, now, own) && after_ms() < 3000) {
                pause_ms(2);
                now = focus_of(c);
            }
            if (on_another_window(c, now, own)) {
                std::printf("back %u %lld\n", unsigned(now), static_cast<long long>(after_ms()));
            } else {
                std::printf("stuck\n");
                status = 2;
            }
            std::fflush(stdout);
        }
    }
    stand();
    xcb_destroy_window(c, check);
    sync(c);
    return status;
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
    const std::string_view what = argc >= 2 ? argv[1] : "";
    const std::string_view shape = argc == 4 ? argv[3] : "";
    const bool holding = what == "hold-the-keys"
        && (argc == 3 || (argc == 4 && (shape == "popup" || shape == "deep" || shape == "hidden")));
    const std::string_view mode = argc >= 3 ? argv[2] : "";
    const bool parking = what == "parking-manager" && argc == 4
        && (mode == "hand-over" || mode == "last-window-goes" || mode == "null-focus");
    const bool watching = what == "focus-ins" && argc >= 3;
    const bool dropping = what == "take-and-drop" && argc == 4;
    const bool managers_window = what == "manager-window" && argc == 7;
    if (!holding && !parking && !watching && !dropping && !managers_window && argc != 2)
        fail("usage: x-stage manager|focus-none|focus-root|a-window-with-the-keys-goes|a-window-comes-and-goes|"
             "screens-changed|screens-changed-and-a-move|until-a-manager-runs|"
             "hold-the-keys SECONDS [popup|deep|hidden]|parking-manager hand-over|last-window-goes|null-focus N|"
             "manager-window X Y W H SECONDS|take-and-drop SECONDS SEED|focus-ins W...");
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
    int status = 0;
    if (holding) {
        status = hold_the_keys(c, screen, std::atoi(argv[2]), shape == "popup", shape == "deep", shape == "hidden");
    } else if (watching) {
        focus_ins(c, argv + 2, argc - 2);
    } else if (dropping) {
        status = take_and_drop(c, screen, std::atoi(argv[2]), unsigned(std::strtoul(argv[3], nullptr, 10)));
    } else if (managers_window) {
        status = managers_shown_window(c, screen, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                       std::atoi(argv[5]), std::atoi(argv[6]));
    } else if (parking) {
        status = parking_manager(c, screen, mode == "hand-over", mode == "null-focus", std::atoi(argv[3]));
    } else if (what == "until-a-manager-runs") {
        until_a_manager_runs(c, screen);
    } else if (what == "manager") {
        stand_in_manager(c, screen);
    } else if (what == "focus-none") {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
        sync(c);
    } else if (what == "focus-root") {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, screen.root, XCB_CURRENT_TIME);
        sync(c);
    } else if (what == "a-window-with-the-keys-goes") {
        a_window_with_the_keys_goes(c, screen);
    } else if (what == "a-window-comes-and-goes") {
        a_window_comes_and_goes(c, screen);
    } else if (what == "screens-changed" || what == "screens-changed-and-a-move") {
        screens_changed(c, screen, what != "screens-changed");
    } else {
        fail("no such stage");
    }
    xcb_disconnect(c);
    return status;
}
