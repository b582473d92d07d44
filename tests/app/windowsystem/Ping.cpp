// Asks a window's program whether it is still there, as a window manager does (_NET_WM_PING),
// and waits for its answer:
//   vyn_test_ping WINDOW MILLISECONDS
// A program answers from its event loop, after every X event that reached it before the
// question: so once it has answered, the keys typed before have been read. Exits 0 when the
// answer came within the time (saying "answered"), 1 when it did not, 2 when the question
// could not be asked.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* conn, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const int ms = std::atoi(argv[2]);
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    if (!conn || xcb_connection_has_error(conn) || !window) return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t protocols = Atom(conn, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(conn, "_NET_WM_PING");
    // The answer goes to the root window, for whoever listens there.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    const std::uint32_t stamp = 0x56594e00u ^ static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    xcb_client_message_event_t question{};
    question.response_type = XCB_CLIENT_MESSAGE;
    question.format = 32;
    question.window = window;
    question.type = protocols;
    question.data.data32[0] = ping;
    question.data.data32[1] = stamp;
    question.data.data32[2] = window;
    xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&question));
    xcb_flush(conn);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
            bool answered = false;
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                answered = m->type == protocols && m->data.data32[0] == ping && m->data.data32[1] == stamp &&
                           m->data.data32[2] == window;
            }
            std::free(e);
            if (answered) {
                std::puts("answered");
                xcb_disconnect(conn);
                return 0;
            }
        }
        if (xcb_connection_has_error(conn)) return 2;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    xcb_disconnect(conn);
    return 1;
}
