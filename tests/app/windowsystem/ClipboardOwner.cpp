// Another program on the clipboard, as the window-system tests need one: it takes the X
// clipboard and offers a file's bytes under one type, answers the question what it offers at
// once (unless told otherwise), and answers the request for the data as it is told:
//   stall        never (it hangs on the data, still holding the clipboard)
//   exit         by ending on the spot
//   late:MS      after MS milliseconds
//   pieces:N     at once, in pieces of N bytes (INCR), each piece when the reader asks for it
//   halt:N       as pieces:N, but it stops after the first piece
//   told:MS      at once, but it tells what it offers only after MS milliseconds
// A text type (UTF8_STRING) is offered as STRING and text/plain too. It runs until it is ended
// or loses the clipboard. A fourth argument PRIMARY takes the X selection instead of the
// clipboard: what the middle button pastes. A fifth names a file that gets a line for each
// question what it offers, as it comes: a test waits on it for a question to have arrived.
// Each read of the data is timed on the holder's own clock, from the request until the reader's
// window for it has gone (a reader that gives up or has all removes it), and the milliseconds
// appended as a line to FILE.reads: how long the reader waited on this holder, whatever else
// the reader's machine was busy with before and after.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* conn = nullptr;

xcb_atom_t Atom(const std::string& name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

void Notify(const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(conn, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(conn);
}

// A transfer in pieces under way: the next piece goes when the reader deleted the last one.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property, target;
    std::size_t at = 0;
    bool done = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s stall|exit|late:MS|pieces:N|halt:N|told:MS TYPE FILE [CLIPBOARD|PRIMARY [LOG]]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], type = argv[2];
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string how = mode.substr(0, mode.find(':'));
    const long number = mode.find(':') == std::string::npos ? 0 : std::atol(mode.c_str() + mode.find(':') + 1);

    conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const xcb_window_t window = xcb_generate_id(conn);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom(argc >= 5 ? argv[4] : "CLIPBOARD"), targets = Atom("TARGETS"), incr = Atom("INCR");
    std::vector<xcb_atom_t> offered{targets, Atom(type)};
    if (type == "UTF8_STRING")
        for (const char* more : {"STRING", "text/plain"}) offered.push_back(Atom(more));

    // Taking the clipboard needs a time of the server: that of a property change of our own.
    xcb_change_property(conn, XCB_PROP_MODE_APPEND, window, Atom("VYN_TEST_OWNER"), XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(conn);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* e = xcb_wait_for_event(conn)) {
        const bool stamp = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        if (stamp) now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
        std::free(e);
        if (stamp) break;
    }
    xcb_set_selection_owner(conn, window, clipboard, now);
    xcb_flush(conn);

    struct Late {
        xcb_selection_request_event_t req;
        Clock::time_point due;
    };
    std::vector<Late> late;
    std::vector<Transfer> transfers;
    std::map<xcb_window_t, Clock::time_point> reads;  // the readers' windows, when each asked
    const std::string readsFile = std::string(argv[3]) + ".reads";
    const std::size_t piece = number > 0 ? static_cast<std::size_t>(number) : 1;

    const auto give = [&](const xcb_selection_request_event_t& req) {
        if (req.target == targets) {
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req.requestor, req.property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(offered.size()), offered.data());
        } else {
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req.requestor, req.property, req.target, 8,
                                static_cast<std::uint32_t>(bytes.size()), bytes.data());
        }
        Notify(req, req.property);
    };

    for (;;) {
        int wait = -1;
        const auto t = Clock::now();
        for (const Late& l : late)
            wait = std::max(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(l.due - t).count()) + 1);
        pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
        ::poll(&p, 1, wait);
        for (auto it = late.begin(); it != late.end();) {
            if (Clock::now() < it->due) {
                ++it;
                continue;
            }
            give(it->req);
            it = late.erase(it);
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
            const int kind = e->response_type & 0x7F;
            if (kind == XCB_SELECTION_CLEAR) return 0;
            if (kind == XCB_SELECTION_REQUEST) {
                const auto req = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                if (req.target != targets && !reads.count(req.requestor)) {
                    reads[req.requestor] = Clock::now();
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(conn, req.requestor, XCB_CW_EVENT_MASK, &mask);
                    xcb_flush(conn);
                }
                if (req.target == targets && argc == 6) std::ofstream(argv[5], std::ios::app) << "asked\n";
                // A question for the data itself goes to a file of its own beside the log, so that a
                // test can act while a paste waits, and the log keeps counting the offers alone.
                if (req.target != targets && argc == 6) std::ofstream(std::string(argv[5]) + ".data", std::ios::app) << "asked\n";
                if (req.target == targets && how == "told") {
                    late.push_back({req, Clock::now() + std::chrono::milliseconds(number)});
                } else if (req.target == targets) {
                    give(req);
                } else if (std::find(offered.begin(), offered.end(), req.target) == offered.end()) {
                    Notify(req, XCB_NONE);
                } else if (how == "exit") {
                    return 0;
                } else if (how == "late") {
                    late.push_back({req, Clock::now() + std::chrono::milliseconds(number)});
                } else if (how == "pieces" || how == "halt") {
                    const auto size = static_cast<std::uint32_t>(bytes.size());
                    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, req.requestor, req.property, incr, 32, 1, &size);
                    Notify(req, req.property);
                    transfers.push_back({req.requestor, req.property, req.target});
                } else if (how != "stall") {
                    give(req);
                }
            } else if (kind == XCB_DESTROY_NOTIFY) {
                const auto* dn = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
                if (const auto r = reads.find(dn->window); r != reads.end()) {
                    std::ofstream(readsFile, std::ios::app)
                        << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r->second).count() << "\n";
                    reads.erase(r);
                }
            } else if (kind == XCB_PROPERTY_NOTIFY) {
                const auto* pn = reinterpret_cast<xcb_property_notify_event_t*>(e);
                for (Transfer& tr : transfers) {
                    if (tr.done || pn->window != tr.requestor || pn->atom != tr.property || pn->state != XCB_PROPERTY_DELETE)
                        continue;
                    if (how == "halt" && tr.at > 0) {
                        tr.done = true;
                        continue;
                    }
                    const std::size_t n = std::min(piece, bytes.size() - tr.at);
                    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, tr.requestor, tr.property, tr.target, 8,
                                        static_cast<std::uint32_t>(n), bytes.data() + tr.at);
                    tr.at += n;
                    tr.done = n == 0;
                    xcb_flush(conn);
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(conn)) return 1;
    }
}
