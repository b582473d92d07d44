#include "platform/core/MessageBus.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Environment.h"
#include "platform/core/ProcessWork.h"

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

// How long a party is waited for: until the bound, and past it, up to the longest, only while
// its process is at work (slow on a busy machine, not stuck).
struct Deadline {
    Clock::time_point bound, longest;
};

Deadline DeadlineIn(int ms, int atWorkMs)
{
    const Clock::time_point now = Clock::now();
    return {now + std::chrono::milliseconds(ms), now + std::chrono::milliseconds(std::max(ms, atWorkMs))};
}

// Waits on the socket until the events or the time given.
bool PollUntil(int fd, short events, Clock::time_point until)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, LeftMs(until));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Waits until the socket is ready for the events or the party is judged stuck: past the bound,
// it is looked at every tenth of a second, and waited for only while it is at work (or cannot
// be looked at), never past the longest.
bool Ready(int fd, short events, const Deadline& deadline)
{
    if (PollUntil(fd, events, deadline.bound)) return true;
    const std::vector<pid_t> party = ProcessesBehind(fd);
    while (Clock::now() < deadline.longest) {
        const TWork before = WorkOf(party);
        if (PollUntil(fd, events, std::min(deadline.longest, Clock::now() + std::chrono::milliseconds(100)))) return true;
        if (!MayBeSlow(before, WorkOf(party), true)) return false;
    }
    return false;
}

enum class Step { Done, Late, Refused };

// A connection to the entry, made without waiting past the deadline.
Step Connect(const sockaddr* addr, socklen_t len, int family, const Deadline& deadline, int& fd)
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

Step Send(int fd, const std::string& bytes, const Deadline& deadline)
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
Step Receive(int fd, std::string& text, const std::string& ending, std::size_t least, const Deadline& deadline)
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

void PutString(std::string& m, const std::string& text)
{
    PutU32(m, static_cast<std::uint32_t>(text.size()));
    m += text;
    m += '\0';
}

constexpr std::uint8_t kNoAutoStart = 0x2;

// A call with string arguments, little-endian.
std::string MethodCall(std::uint32_t serial, const std::string& destination, const std::string& path,
                       const std::string& interface, const std::string& member,
                       const std::vector<std::string>& args = {}, std::uint8_t flags = 0)
{
    std::string body;
    for (const std::string& a : args) PutString(body, a);
    std::string m = {'l', 1, static_cast<char>(flags), 1};
    PutU32(m, static_cast<std::uint32_t>(body.size()));
    PutU32(m, serial);
    PutU32(m, 0);  // the fields' length, filled in below
    const std::size_t fieldsAt = m.size();
    const auto field = [&](char code, char type, const std::string& text) {
        Align(m, 8);
        m += code;
        m += '\1';
        m += type;
        m += '\0';
        if (type == 'g') {
            m += static_cast<char>(text.size());
            m += text;
            m += '\0';
        } else {
            PutString(m, text);
        }
    };
    field(1, 'o', path);
    field(6, 's', destination);
    field(2, 's', interface);
    field(3, 's', member);
    if (!args.empty()) field(8, 'g', std::string(args.size(), 's'));
    const auto length = static_cast<std::uint32_t>(m.size() - fieldsAt);
    for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    Align(m, 8);
    return m + body;
}

// The bus's own Hello, which every client says first.
std::string HelloMessage()
{
    return MethodCall(1, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
}

// What a step that did not finish says of the bus.
BusAnswer AnswerOf(Step s)
{
    return s == Step::Late ? BusAnswer::Silent : BusAnswer::Unreachable;
}

// Says who the user is: Answers with ready set when the bus took it and waits for BEGIN.
BusAnswer Authenticate(int fd, const Deadline& deadline, bool& ready)
{
    ready = false;
    std::string uid = std::to_string(::getuid()), hex;
    static const char digits[] = "0123456789abcdef";
    for (const char c : uid) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    std::string auth(1, '\0');
    auth += "AUTH EXTERNAL " + hex + "\r\n";
    if (Step s = Send(fd, auth, deadline); s != Step::Done) return AnswerOf(s);
    std::string line;
    if (Step s = Receive(fd, line, "\r\n", 0, deadline); s != Step::Done) return AnswerOf(s);
    // Another way of proving who the user is would follow: the bus answers, which is all the
    // toolkit waits for without end.
    ready = line.rfind("OK ", 0) == 0;
    return BusAnswer::Answers;
}

BusAnswer Greeted(int fd, const Deadline& deadline)
{
    bool ready = false;
    if (BusAnswer a = Authenticate(fd, deadline, ready); a != BusAnswer::Answers || !ready) return a;
    if (Step s = Send(fd, "BEGIN\r\n" + HelloMessage(), deadline); s != Step::Done) return AnswerOf(s);
    std::string reply;
    if (Step s = Receive(fd, reply, "", 16, deadline); s != Step::Done) return AnswerOf(s);
    return BusAnswer::Answers;
}

// Reads messages until the reply (or error) to the serial: Done with it, Late, or Refused when
// the bus closed the line or sent what no bus sends.
Step ReplyTo(int fd, std::uint32_t serial, std::string& in, BusMessage& out, const Deadline& deadline)
{
    for (;;) {
        BusMessage m;
        std::size_t used = 0;
        const BusRead read = ReadBusMessage(in, m, used);
        if (read == BusRead::Malformed) return Step::Refused;
        if (read == BusRead::Message) {
            in.erase(0, used);
            if (m.replySerial == serial && (m.type == 2 || m.type == 3)) {
                out = std::move(m);
                return Step::Done;
            }
            continue;  // the name the bus gave us, and such
        }
        if (!Ready(fd, POLLIN, deadline)) return Step::Late;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            in.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return Step::Refused;
    }
}

std::uint32_t U32At(std::string_view b, std::size_t at, bool big)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(b[at + (big ? i : 3 - i)]);
        v = (v << 8) | byte;
    }
    return v;
}

std::size_t AlignedUp(std::size_t at, std::size_t to)
{
    return (at + to - 1) / to * to;
}

// One entry: whether it connects, and then how it answers what talk says to it.
std::optional<BusAnswer> AskEntry(const Entry& e, const Deadline& deadline, const std::function<BusAnswer(int)>& talk)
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
    return talk(socket.Fd());
}

// The address's first entry that connects, talked to; the ones before it are passed over.
BusAnswer AskAddress(const std::string& address, const Deadline& deadline, const std::function<BusAnswer(int)>& talk)
{
    const std::optional<std::vector<Entry>> entries = ParseBusAddress(address);
    if (!entries) return BusAnswer::Unreachable;  // the bus library refuses it at once
    for (const Entry& e : *entries)
        if (const std::optional<BusAnswer> answer = AskEntry(e, deadline, talk)) return *answer;
    return BusAnswer::Unreachable;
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

BusAnswer AskMessageBus(const std::string& address, int ms, int atWorkMs)
{
    using namespace message_bus;
    const Deadline deadline = DeadlineIn(ms, atWorkMs);
    return AskAddress(address, deadline, [&](int fd) { return Greeted(fd, deadline); });
}

BusRead ReadBusMessage(std::string_view b, BusMessage& out, std::size_t& used, std::uint32_t kMost)
{
    using namespace message_bus;
    if (b.size() < 16) return BusRead::Incomplete;
    if ((b[0] != 'l' && b[0] != 'B') || b[1] == 0 || b[3] != 1) return BusRead::Malformed;
    BusMessage m;
    m.bigEndian = b[0] == 'B';
    m.type = static_cast<std::uint8_t>(b[1]);
    m.flags = static_cast<std::uint8_t>(b[2]);
    const std::uint32_t bodyLength = U32At(b, 4, m.bigEndian);
    m.serial = U32At(b, 8, m.bigEndian);
    const std::uint32_t fieldsLength = U32At(b, 12, m.bigEndian);
    if (bodyLength > kMost || fieldsLength > kMost || m.serial == 0) return BusRead::Malformed;
    const std::size_t fieldsEnd = 16 + std::size_t{fieldsLength};
    const std::size_t bodyAt = AlignedUp(fieldsEnd, 8);
    const std::size_t total = bodyAt + bodyLength;
    if (b.size() < total) return BusRead::Incomplete;
    std::size_t at = 16;
    while (at < fieldsEnd) {
        at = AlignedUp(at, 8);
        if (at >= fieldsEnd) break;
        if (at + 4 > fieldsEnd) return BusRead::Malformed;
        const auto code = static_cast<std::uint8_t>(b[at]);
        // A field's value is one plain type: its signature is one letter.
        if (b[at + 1] != 1 || b[at + 3] != 0) return BusRead::Malformed;
        const char type = b[at + 2];
        at += 4;
        std::string text;
        std::uint32_t number = 0;
        if (type == 's' || type == 'o') {
            at = AlignedUp(at, 4);
            if (at + 4 > fieldsEnd) return BusRead::Malformed;
            const std::uint32_t n = U32At(b, at, m.bigEndian);
            at += 4;
            if (n >= fieldsEnd - at || b[at + n] != 0) return BusRead::Malformed;
            text.assign(b.substr(at, n));
            at += std::size_t{n} + 1;
        } else if (type == 'g') {
            if (at + 1 > fieldsEnd) return BusRead::Malformed;
            const auto n = static_cast<std::uint8_t>(b[at]);
            at += 1;
            if (n >= fieldsEnd - at || b[at + n] != 0) return BusRead::Malformed;
            text.assign(b.substr(at, n));
            at += std::size_t{n} + 1;
        } else if (type == 'u' || type == 'h') {
            at = AlignedUp(at, 4);
            if (at + 4 > fieldsEnd) return BusRead::Malformed;
            number = U32At(b, at, m.bigEndian);
            at += 4;
        } else if (type == 'y') {
            if (at + 1 > fieldsEnd) return BusRead::Malformed;
            at += 1;
        } else {
            return BusRead::Malformed;
        }
        if (code == 5) m.replySerial = number;
        if (code == 1) m.path = std::move(text);
        if (code == 6) m.destination = std::move(text);
        if (code == 2) m.interface = std::move(text);
        if (code == 3) m.member = std::move(text);
        if (code == 8) m.signature = std::move(text);
    }
    m.body.assign(b.substr(bodyAt, bodyLength));
    out = std::move(m);
    used = total;
    return BusRead::Message;
}

namespace message_bus {

// A reply (type 2) or an error (type 3, named) to a call, from the bus, to the destination: the
// body is given with its signature. No reply is waited for to either.
std::string Reply(char type, std::uint32_t serial, std::uint32_t replySerial, const std::string& destination,
                  const std::string& name, const std::string& signature, const std::string& body)
{
    std::string m = {'l', type, 1, 1};
    PutU32(m, static_cast<std::uint32_t>(body.size()));
    PutU32(m, serial);
    PutU32(m, 0);
    const std::size_t fieldsAt = m.size();
    const auto field = [&](char code, char kind) {
        Align(m, 8);
        m += code;
        m += '\1';
        m += kind;
        m += '\0';
    };
    field(5, 'u');
    PutU32(m, replySerial);
    if (!name.empty()) {
        field(4, 's');
        PutString(m, name);
    }
    if (!destination.empty()) {
        field(6, 's');
        PutString(m, destination);
    }
    field(7, 's');
    PutString(m, "org.freedesktop.DBus");
    field(8, 'g');
    m += static_cast<char>(signature.size());
    m += signature;
    m += '\0';
    const auto length = static_cast<std::uint32_t>(m.size() - fieldsAt);
    for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    Align(m, 8);
    return m + body;
}

}  // namespace message_bus

std::string BusErrorReply(std::uint32_t serial, std::uint32_t replySerial, const std::string& destination,
                          const std::string& name, const std::string& text)
{
    using namespace message_bus;
    std::string body;
    PutString(body, text);
    return Reply(3, serial, replySerial, destination, name, "s", body);
}

std::string BusBooleanReply(std::uint32_t serial, std::uint32_t replySerial, const std::string& destination, bool value)
{
    using namespace message_bus;
    std::string body;
    PutU32(body, value ? 1 : 0);
    return Reply(2, serial, replySerial, destination, "", "b", body);
}

std::string BusCall(std::uint32_t serial, const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& member)
{
    return message_bus::MethodCall(serial, destination, path, interface, member);
}

std::optional<std::string> BusFirstString(const BusMessage& m)
{
    using namespace message_bus;
    if (m.signature.empty() || m.signature[0] != 's' || m.body.size() < 5) return std::nullopt;
    const std::uint32_t n = U32At(m.body, 0, m.bigEndian);
    if (n >= m.body.size() - 4 || m.body[4 + n] != 0) return std::nullopt;
    return m.body.substr(4, n);
}

std::optional<bool> BusVariantBool(const BusMessage& m)
{
    using namespace message_bus;
    // A variant: its signature ("b"), then the value at the next multiple of four.
    if (m.signature != "v" || m.body.size() < 8 || m.body[0] != 1 || m.body[1] != 'b' || m.body[2] != 0) return std::nullopt;
    const std::uint32_t v = U32At(m.body, 4, m.bigEndian);
    if (v > 1) return std::nullopt;
    return v == 1;
}

LauncherReply AskAccessibilityLauncher(const std::string& sessionAddress, bool alwaysOn, int ms, int atWorkMs)
{
    using namespace message_bus;
    const Deadline deadline = DeadlineIn(ms, atWorkMs);
    LauncherReply reply;
    reply.answer = AskAddress(sessionAddress, deadline, [&](int fd) {
        bool ready = false;
        if (BusAnswer a = Authenticate(fd, deadline, ready); a != BusAnswer::Answers || !ready)
            return a == BusAnswer::Answers ? BusAnswer::Unknown : a;
        const std::string launcher = "org.a11y.Bus", path = "/org/a11y/bus", properties = "org.freedesktop.DBus.Properties";
        // Asked as the toolkit asks: whether it is on, then where the bus is. A launcher that is
        // not running is not started for the question.
        std::string ask = "BEGIN\r\n" + HelloMessage();
        ask += MethodCall(2, launcher, path, properties, "Get", {"org.a11y.Status", "IsEnabled"}, kNoAutoStart);
        ask += MethodCall(3, launcher, path, properties, "Get", {"org.a11y.Status", "ScreenReaderEnabled"}, kNoAutoStart);
        if (Step s = Send(fd, ask, deadline); s != Step::Done) return AnswerOf(s);
        std::string in;
        BusMessage m;
        if (Step s = ReplyTo(fd, 1, in, m, deadline); s != Step::Done) return AnswerOf(s);
        if (m.type != 2) return BusAnswer::Unknown;
        bool on = alwaysOn;
        for (std::uint32_t serial : {2u, 3u}) {
            if (Step s = ReplyTo(fd, serial, in, m, deadline); s != Step::Done) return AnswerOf(s);
            if (m.type != 2) return BusAnswer::Unknown;  // no launcher running
            on = on || BusVariantBool(m).value_or(false);
        }
        reply.enabled = on;
        if (!on) return BusAnswer::Answers;
        if (Step s = Send(fd, MethodCall(4, launcher, path, launcher, "GetAddress", {}, kNoAutoStart), deadline); s != Step::Done)
            return AnswerOf(s);
        if (Step s = ReplyTo(fd, 4, in, m, deadline); s != Step::Done) return AnswerOf(s);
        if (m.type != 2) return BusAnswer::Unknown;
        reply.address = BusFirstString(m).value_or("");
        return BusAnswer::Answers;
    });
    return reply;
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

std::vector<std::string> KeepSilentBusesAway(int ms, const std::string& displayA11y)
{
    std::vector<std::string> replaced;
    // A bus that has not answered within the bound but is at work (a busy machine gives it the
    // processor late) is only slow, and waited for a while longer: left out, it would be lost
    // for the whole run. One stopped, or asleep with the question unread, is stuck at the bound.
    // The while longer is one for all the questions together, so that the start waits a few
    // seconds at the most on a busy machine, however many buses are asked.
    const auto atWorkUntil = std::chrono::steady_clock::now() + kAtWorkAtMost;
    const auto atWork = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(atWorkUntil - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    };
    const std::string session = SessionBusAddress();
    const BusAnswer sessionAnswer = session.empty() ? BusAnswer::Unknown : AskMessageBus(session, ms, atWork());
    // With no bus named and none in the runtime folder, the bus library would run a program of
    // its own to look for a bus through the display, and start one when it finds none: the
    // program would wait without end on a bus found there that does not answer, and leave a bus
    // running after it ends. It goes on without a session bus instead.
    if (session.empty() || sessionAnswer == BusAnswer::Silent) {
        SetEnvironment("DBUS_SESSION_BUS_ADDRESS", kNoBus);
        replaced.emplace_back("DBUS_SESSION_BUS_ADDRESS");
    }
    const auto leaveAccessibilityOut = [&] {
        SetEnvironment("AT_SPI_BUS_ADDRESS", kNoBus);
        replaced.emplace_back("AT_SPI_BUS_ADDRESS");
    };
    // Named in the environment, it is the only accessibility bus the toolkit looks for.
    if (const char* a11y = std::getenv("AT_SPI_BUS_ADDRESS"); a11y && *a11y) {
        if (AskMessageBus(a11y, ms, atWork()) == BusAnswer::Silent) leaveAccessibilityOut();
        return replaced;
    }
    // Else the toolkit connects to the one named on the display, and asks the session bus's
    // launcher, whose answers it waits for on the user's thread, and connects to the bus it
    // names when accessibility is on.
    if (!displayA11y.empty() && AskMessageBus(displayA11y, ms, atWork()) == BusAnswer::Silent) {
        leaveAccessibilityOut();
        return replaced;
    }
    if (sessionAnswer != BusAnswer::Answers) return replaced;
    const bool alwaysOn = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr;
    const LauncherReply launcher = AskAccessibilityLauncher(session, alwaysOn, ms, atWork());
    if (launcher.answer == BusAnswer::Silent ||
        (launcher.answer == BusAnswer::Answers && launcher.enabled && !launcher.address.empty() &&
         launcher.address != displayA11y && AskMessageBus(launcher.address, ms, atWork()) == BusAnswer::Silent))
        leaveAccessibilityOut();
    return replaced;
}

}  // namespace vyn
