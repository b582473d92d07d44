#include "platform/core/MessageBus.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/core/Environment.h"

namespace vyn {

const char* const kNoBus = "unix:path=/dev/null";

// Named apart: the core's files are compiled together, and their helpers would meet.
namespace message_bus {

using Clock = std::chrono::steady_clock;

using Entry = BusAddressEntry;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A value of an address, its %xx escapes undone; none when an escape is broken.
std::optional<std::string> Unescaped(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        const int hi = i + 1 < value.size() ? HexDigit(value[i + 1]) : -1;
        const int lo = i + 2 < value.size() ? HexDigit(value[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

int LeftMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for the events or the deadline passes.
bool Ready(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, LeftMs(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

enum class Step { Done, Late, Refused };

// A connection to the entry, made without waiting past the deadline.
Step Connect(const sockaddr* addr, socklen_t len, int family, Clock::time_point deadline, int& fd)
{
    fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Step::Refused;
    if (::connect(fd, addr, len) == 0) return Step::Done;
    // A local listener whose queue is full makes a connecting client wait: the bus library
    // would wait there without end.
    if (errno == EAGAIN) return Step::Late;
    if (errno != EINPROGRESS) return Step::Refused;
    if (!Ready(fd, POLLOUT, deadline)) return Step::Late;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Step::Refused;
    return Step::Done;
}

Step Send(int fd, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Ready(fd, POLLOUT, deadline)) return Step::Late;
            continue;
        }
        return Step::Refused;
    }
    return Step::Done;
}

// Reads until the text holds the ending (or has at least that many bytes when ending is empty).
Step Receive(int fd, std::string& text, const std::string& ending, std::size_t least, Clock::time_point deadline)
{
    for (;;) {
        if (!ending.empty() ? text.find(ending) != std::string::npos : text.size() >= least) return Step::Done;
        // A line that never ends is no greeting.
        if (text.size() > 4096) return Step::Refused;
        if (!Ready(fd, POLLIN, deadline)) return Step::Late;
        char buf[512];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return Step::Refused;  // the bus closed the line
    }
}

void Align(std::string& m, std::size_t to)
{
    while (m.size() % to) m += '\0';
}

void PutU32(std::string& m, std::uint32_t v)
{
    Align(m, 4);
    for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bus's own Hello, which every client says first, little-endian.
std::string HelloMessage()
{
    std::string m = {'l', 1, 0, 1};
    PutU32(m, 0);  // no body
    PutU32(m, 1);  // serial
    PutU32(m, 0);  // the fields' length, filled in below
    const std::size_t fieldsAt = m.size();
    const auto field = [&](char code, char type, const std::string& text) {
        Align(m, 8);
        m += code;
        m += '\1';
        m += type;
        m += '\0';
        PutU32(m, static_cast<std::uint32_t>(text.size()));
        m += text;
        m += '\0';
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(6, 's', "org.freedesktop.DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    const auto length = static_cast<std::uint32_t>(m.size() - fieldsAt);
    for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    Align(m, 8);
    return m;
}

BusAnswer Greeted(int fd, Clock::time_point deadline)
{
    std::string uid = std::to_string(::getuid()), hex;
    static const char digits[] = "0123456789abcdef";
    for (const char c : uid) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    std::string auth(1, '\0');
    auth += "AUTH EXTERNAL " + hex + "\r\n";
    const auto answer = [](Step s) { return s == Step::Late ? BusAnswer::Silent : BusAnswer::Unreachable; };
    if (Step s = Send(fd, auth, deadline); s != Step::Done) return answer(s);
    std::string line;
    if (Step s = Receive(fd, line, "\r\n", 0, deadline); s != Step::Done) return answer(s);
    // Another way of proving who the user is would follow: the bus answers, which is all the
    // toolkit waits for without end.
    if (line.rfind("OK ", 0) != 0) return BusAnswer::Answers;
    if (Step s = Send(fd, "BEGIN\r\n" + HelloMessage(), deadline); s != Step::Done) return answer(s);
    std::string reply;
    if (Step s = Receive(fd, reply, "", 16, deadline); s != Step::Done) return answer(s);
    return BusAnswer::Answers;
}

// One entry: whether it connects, and then how it answers.
std::optional<BusAnswer> AskEntry(const Entry& e, Clock::time_point deadline)
{
    int fd = -1;
    Step connected = Step::Refused;
    if (e.method == "unix") {
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        socklen_t len = 0;
        if (auto p = e.keys.find("path"); p != e.keys.end()) {
            if (p->second.empty() || p->second.size() >= sizeof un.sun_path) return std::nullopt;
            std::memcpy(un.sun_path, p->second.data(), p->second.size());
            len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + p->second.size() + 1);
        } else if (auto a = e.keys.find("abstract"); a != e.keys.end()) {
            if (a->second.size() + 1 > sizeof un.sun_path) return std::nullopt;
            std::memcpy(un.sun_path + 1, a->second.data(), a->second.size());
            len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + a->second.size());
        } else {
            return BusAnswer::Unknown;  // an address to listen on, not to connect to
        }
        connected = Connect(reinterpret_cast<const sockaddr*>(&un), len, AF_UNIX, deadline, fd);
    } else if (e.method == "tcp") {
        const auto host = e.keys.find("host");
        const auto port = e.keys.find("port");
        if (port == e.keys.end()) return std::nullopt;
        std::string name = host == e.keys.end() ? "localhost" : host->second;
        // A name to look up could wait on a name server past any bound: only numbers are asked.
        if (name == "localhost") name = "127.0.0.1";
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (::getaddrinfo(name.c_str(), port->second.c_str(), &hints, &found) != 0 || !found) return BusAnswer::Unknown;
        connected = Connect(found->ai_addr, found->ai_addrlen, found->ai_family, deadline, fd);
        ::freeaddrinfo(found);
    } else {
        return BusAnswer::Unknown;  // started on demand, or a way not asked here
    }
    Socket socket(fd);
    if (connected == Step::Refused) return std::nullopt;
    if (connected == Step::Late) return BusAnswer::Silent;
    return Greeted(socket.Fd(), deadline);
}

}  // namespace message_bus

std::optional<std::vector<BusAddressEntry>> ParseBusAddress(const std::string& address)
{
    using namespace message_bus;
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start <= address.size()) {
        std::size_t end = address.find(';', start);
        if (end == std::string::npos) end = address.size();
        const std::string item = address.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0) return std::nullopt;
        Entry entry;
        entry.method = item.substr(0, colon);
        std::size_t at = colon + 1;
        while (at < item.size()) {
            std::size_t comma = item.find(',', at);
            if (comma == std::string::npos) comma = item.size();
            const std::string pair = item.substr(at, comma - at);
            at = comma + 1;
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) return std::nullopt;
            const std::optional<std::string> value = Unescaped(pair.substr(eq + 1));
            if (!value) return std::nullopt;
            entry.keys[pair.substr(0, eq)] = *value;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

BusAnswer AskMessageBus(const std::string& address, int ms)
{
    using namespace message_bus;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    const std::optional<std::vector<Entry>> entries = ParseBusAddress(address);
    if (!entries) return BusAnswer::Unreachable;  // the bus library refuses it at once
    // The first entry that connects is the bus; the ones before it are passed over.
    for (const Entry& e : *entries)
        if (const std::optional<BusAnswer> answer = AskEntry(e, deadline)) return *answer;
    return BusAnswer::Unreachable;
}

std::string SessionBusAddress()
{
    if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS"); set && *set) return set;
    // Unset, the bus library takes the user's bus in the runtime folder when there is one.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return {};
    const std::string bus = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(bus.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return {};
    std::string escaped = "unix:path=";
    for (const char c : bus) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.\\*", c);
        if (plain) {
            escaped += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            escaped += '%';
            escaped += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            escaped += digits[static_cast<unsigned char>(c) & 0xF];
        }
    }
    return escaped;
}

std::vector<std::string> KeepSilentBusesAway(int ms)
{
    std::vector<std::string> replaced;
    const std::string session = SessionBusAddress();
    if (!session.empty() && AskMessageBus(session, ms) == BusAnswer::Silent) {
        SetEnvironment("DBUS_SESSION_BUS_ADDRESS", kNoBus);
        replaced.emplace_back("DBUS_SESSION_BUS_ADDRESS");
    }
    if (const char* a11y = std::getenv("AT_SPI_BUS_ADDRESS"); a11y && *a11y) {
        if (AskMessageBus(a11y, ms) == BusAnswer::Silent) {
            SetEnvironment("AT_SPI_BUS_ADDRESS", kNoBus);
            replaced.emplace_back("AT_SPI_BUS_ADDRESS");
        }
    }
    return replaced;
}

}  // namespace vyn
