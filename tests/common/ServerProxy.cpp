/*
 * Relays the program's TCP connections on a loopback port to the print server's Unix socket, with
 * a delay, a hold, swallowing or silence laid over them as a test asks. The acceptor thread takes
 * each connection, opens one to the server and starts a reader and a writer for each direction.
 * Readers stamp each piece with its release time into a DelayLine, and writers send it once due.
 * Readers of the program's side count exchanges and whole HTTP requests. Impl keeps every thread
 * and socket, which the destructor stops, joins and closes.
 */
#include "ServerProxy.h"

#include "platform/core/Environment.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vyn::test {

namespace {

using Clock = std::chrono::steady_clock;

// A connection to the Unix socket at path, or -1 when no socket can be made or nothing listens
// there.
int ConnectUnix(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes from one socket to another, each piece released its delay after it was read.
struct DelayLine {
    std::mutex m;
    std::condition_variable cv;
    // Each piece is the bytes of one read with the time it may be sent; the reader appends, the
    // writer takes from the front, both under m.
    std::deque<std::pair<Clock::time_point, std::string>> pieces;
    // Set when the reading side ended; the writer half-closes its socket once the queue is empty.
    bool closed = false;
};

// Where the program's requests on one connection stand: in the headers, or so many body bytes
// short of whole.
struct RequestEnds {
    std::string head;
    // -1 while headers are read; otherwise the body bytes still due, 0 meaning the request just
    // became whole.
    long long bodyLeft = -1;
    // The pieces read: true for each request now whole.
    int Feed(const char* p, std::size_t n)
    {
        // Returns how many requests became whole. Example: "GET / HTTP/1.1\r\n\r\n" counts one at
        // its blank line; with "Content-Length: 5" the count comes after five more body bytes,
        // which may span reads.
        int whole = 0;
        for (std::size_t i = 0; i < n;) {
            if (bodyLeft < 0) {
                head.push_back(p[i++]);
                if (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) continue;
                std::string lower = head;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const std::size_t at = lower.find("\ncontent-length:");
                // 16 is the length of the searched text, so atoll reads the number after the
                // colon; no such header gives a body of 0.
                bodyLeft = at == std::string::npos ? 0 : std::atoll(lower.c_str() + at + 16);
                head.clear();
            } else {
                // Takes only the bytes this body still needs, so the rest of the read starts the
                // next request's headers.
                const std::size_t take = std::min<std::size_t>(n - i, static_cast<std::size_t>(bodyLeft));
                i += take;
                bodyLeft -= static_cast<long long>(take);
            }
            if (bodyLeft == 0) {
                ++whole;
                bodyLeft = -1;
            }
        }
        return whole;
    }
};

}  // namespace

struct ServerProxy::Impl {
    int listenFd = -1;
    std::atomic<bool> stop{false};
    std::thread acceptor;
    // Guards threads and fds, which the acceptor grows and the destructor walks.
    std::mutex m;
    std::vector<std::thread> threads;
    std::vector<int> fds;

    void Track(int fd)
    {
        std::lock_guard lock(m);
        fds.push_back(fd);
    }
};

ServerProxy::ServerProxy(std::string serverSocket) : impl_(std::make_unique<Impl>()), socket_(std::move(serverSocket))
{
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 of the zeroed address lets the system pick a free loopback port, read back by
    // getsockname.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(impl_->listenFd, 64);
    socklen_t len = sizeof addr;
    ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    impl_->acceptor = std::thread([this] {
        Impl& im = *impl_;
        while (!im.stop) {
            pollfd p{im.listenFd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(im.listenFd, nullptr, nullptr);
            if (client < 0) continue;
            im.Track(client);
            // A silent proxy keeps the connection open with no server side until the destructor
            // closes it.
            if (silent_) continue;  // taken, and never answered
            const int server = ConnectUnix(socket_);
            if (server < 0) {
                ::close(client);
                continue;
            }
            im.Track(server);
            // Each direction: a reader that stamps what it reads, a writer that sends it when due.
            // The connection's last speaker: 0 none yet, 1 the program, 2 the server.
            auto lastSpeaker = std::make_shared<std::atomic<int>>(0);
            // Each direction gets its own DelayLine, shared by its reader and writer; lastSpeaker
            // is shared by both readers.
            for (auto [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
                auto line = std::make_shared<DelayLine>();
                const int speaker = from == client ? 1 : 2;
                std::lock_guard lock(im.m);
                im.threads.emplace_back([this, from, line, speaker, lastSpeaker] {
                    char buf[16384];
                    RequestEnds ends;
                    for (;;) {
                        pollfd p{from, POLLIN, 0};
                        if (impl_->stop) break;
                        if (::poll(&p, 1, 50) <= 0) continue;
                        const ssize_t n = ::read(from, buf, sizeof buf);
                        std::lock_guard l(line->m);
                        if (n <= 0) {
                            line->closed = true;
                            line->cv.notify_all();
                            break;
                        }
                        // An exchange is counted each time the program speaks first or after the
                        // server: program, program, server, program makes 2.
                        if (lastSpeaker->exchange(speaker) != speaker && speaker == 1) ++exchanges_;
                        if (speaker == 1) wholeRequests_ += ends.Feed(buf, static_cast<std::size_t>(n));
                        // Swallowed bytes are counted but never queued, so the server never sees
                        // them.
                        if (speaker == 1 && swallowing_) continue;
                        // The delay is read as each piece arrives, so a change holds for bytes
                        // read after it.
                        line->pieces.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs_.load()), std::string(buf, n));
                        line->cv.notify_all();
                    }
                    std::lock_guard l(line->m);
                    line->closed = true;
                    line->cv.notify_all();
                });
                im.threads.emplace_back([this, to, line] {
                    for (;;) {
                        std::unique_lock l(line->m);
                        line->cv.wait_for(l, std::chrono::milliseconds(50),
                                          [&] { return impl_->stop || line->closed || !line->pieces.empty(); });
                        if (impl_->stop) break;
                        if (line->pieces.empty()) {
                            // Queue drained and reader ended: half-closing tells the receiver no
                            // more comes, while the other direction may still carry an answer.
                            if (line->closed) {
                                ::shutdown(to, SHUT_WR);
                                break;
                            }
                            continue;
                        }
                        // While held, pieces stay queued and the check repeats every 20 ms.
                        if (held_) {
                            line->cv.wait_for(l, std::chrono::milliseconds(20));
                            continue;
                        }
                        const auto due = line->pieces.front().first;
                        if (Clock::now() < due) {
                            line->cv.wait_until(l, due);
                            continue;
                        }
                        std::string piece = std::move(line->pieces.front().second);
                        line->pieces.pop_front();
                        // Unlocked before sending so the reader keeps queueing while send blocks;
                        // a failed send ends this writer.
                        l.unlock();
                        for (std::size_t sent = 0; sent < piece.size();) {
                            const ssize_t n = ::send(to, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
                            if (n <= 0) return;
                            sent += static_cast<std::size_t>(n);
                        }
                    }
                });
            }
        }
    });
}

ServerProxy::~ServerProxy()
{
    if (pointed_) SetEnvironment("CUPS_SERVER", before_);
    impl_->stop = true;
    // The acceptor is joined first, as it alone adds threads; sockets close only after every
    // thread using them has ended.
    impl_->acceptor.join();
    for (std::thread& t : impl_->threads) t.join();
    for (int fd : impl_->fds) ::close(fd);
    ::close(impl_->listenFd);
}

void ServerProxy::PointAt()
{
    // Only the first call saves the value to restore, so a later call does not save the proxy's
    // own address; unset is saved as empty.
    if (!pointed_) {
        const char* now = std::getenv("CUPS_SERVER");
        before_ = now ? now : "";
        pointed_ = true;
    }
    SetEnvironment("CUPS_SERVER", Address());
}

}  // namespace vyn::test
