#include "platform/core/BusRelay.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vyn {

namespace bus_relay {

// A line that proves who the user is is short; one that never ends is no bus's.
constexpr std::size_t kLongestLine = 16384;

bool StartsWith(std::string_view text, std::string_view with) { return text.substr(0, with.size()) == with; }

constexpr std::string_view kInputContext = "org.freedesktop.IBus.InputContext";

// A key handed to the input method, whose answer says whether it took the key.
bool HandsAKey(const BusMessage& m) { return m.type == 1 && m.member == "ProcessKeyEvent" && m.interface == kInputContext; }

}  // namespace bus_relay

std::optional<TBusStream::Unit> TBusStream::Next()
{
    using namespace bus_relay;
    // What was taken is let go of now and then, not at each unit: a long run of small messages
    // costs no more than their bytes.
    if (at_ > 65536 && at_ * 2 > buffer_.size()) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    const std::string_view rest = std::string_view(buffer_).substr(at_);
    if (rest.empty()) return std::nullopt;
    Unit unit;
    switch (mode_) {
    case Mode::Opening:
        unit.kind = Kind::Opening;
        unit.bytes.assign(rest.substr(0, 1));
        at_ += 1;
        mode_ = Mode::Lines;
        return unit;
    case Mode::Lines: {
        const auto end = rest.find("\r\n");
        if (end == std::string_view::npos) {
            if (rest.size() <= kLongestLine) return std::nullopt;
            mode_ = Mode::Raw;
            return Next();
        }
        unit.kind = Kind::Line;
        unit.bytes.assign(rest.substr(0, end + 2));
        at_ += end + 2;
        return unit;
    }
    case Mode::Messages: {
        std::size_t used = 0;
        switch (ReadBusMessage(rest, unit.message, used, kBusMessageMost)) {
        case BusRead::Incomplete:
            return std::nullopt;
        case BusRead::Malformed:
            mode_ = Mode::Raw;
            return Next();
        case BusRead::Message:
            unit.kind = Kind::Message;
            unit.bytes.assign(rest.substr(0, used));
            at_ += used;
            return unit;
        }
        return std::nullopt;
    }
    case Mode::Raw:
        unit.kind = Kind::Raw;
        unit.bytes.assign(rest);
        at_ = buffer_.size();
        return unit;
    }
    return std::nullopt;
}

namespace bus_relay {

// The units of the bytes as the stream cuts them: the opening byte, and bytes it cannot read,
// are given to pass on as they came; each line and each message is given to take.
template <typename PassOn, typename Take>
void ReadUnits(TBusStream& stream, std::string_view bytes, PassOn passOn, Take take)
{
    stream.Feed(bytes);
    while (const std::optional<TBusStream::Unit> unit = stream.Next()) {
        if (unit->kind == TBusStream::Kind::Opening || unit->kind == TBusStream::Kind::Raw) passOn(*unit);
        else take(*unit);
    }
}

}  // namespace bus_relay

void TBusLink::FromToolkit(std::string_view bytes)
{
    using namespace bus_relay;
    const auto passOn = [&](const TBusStream::Unit& unit) {
        // Past bytes it cannot read the relay no longer knows which call is which: what it held
        // back goes on before them, and nothing is held any more.
        if (unit.kind == TBusStream::Kind::Raw) LetHeldGo();
        toBus += unit.bytes;
    };
    ReadUnits(toolkit_, bytes, passOn, [&](const TBusStream::Unit& unit) {
        switch (unit.kind) {
        case TBusStream::Kind::Line:
            // Descriptors passed along with the bytes are not relayed: the toolkit is told the
            // bus takes none, as a bus reached over the network says, and passes none.
            if (StartsWith(unit.bytes, "NEGOTIATE_UNIX_FD")) {
                toToolkit += "ERROR\r\n";
                break;
            }
            toBus += unit.bytes;
            if (unit.bytes == "BEGIN\r\n") {
                begun_ = true;
                toolkit_.BeginMessages();
                if (busLines_ >= toolkitLines_) bus_.BeginMessages();
            } else {
                ++toolkitLines_;
            }
            break;
        case TBusStream::Kind::Message: {
            const BusMessage& m = unit.message;
            const bool waits = m.type == 1 && (m.flags & 1) == 0;
            const bool key = waits && HandsAKey(m);
            if (waits && hello_ == 0 && m.member == "Hello") hello_ = m.serial;
            if (key && stuck_) {
                ComposedHere(m.serial);
                break;
            }
            if (waits && stuck_) {
                AnswerFor(m.serial, false);
            } else if (waits) {
                waiting_[m.serial] = key;
            }
            // The toolkit keeps one input context or a few; a stream that names ever more is no
            // toolkit's, and the first ones are kept.
            if (key && contexts_.size() < kMostContexts) contexts_.emplace(m.path, m.destination);
            // Kept for the bus, up to a bound while it is stuck: past it, what the toolkit sends
            // meanwhile (its signals, its calls, answered here) is let go.
            if (!stuck_ || Kept() < kMostKept) ToBus(unit.bytes, key ? m.serial : 0);
            else if (waits) answered_.erase(m.serial);  // no late answer will come
            break;
        }
        default:
            break;
        }
    });
}

void TBusLink::FromBus(std::string_view bytes)
{
    using namespace bus_relay;
    const auto passOn = [&](const TBusStream::Unit& unit) {
        if (unit.kind == TBusStream::Kind::Raw) LetHeldGo();
        toToolkit += unit.bytes;
    };
    ReadUnits(bus_, bytes, passOn, [&](const TBusStream::Unit& unit) {
        switch (unit.kind) {
        case TBusStream::Kind::Line:
            ++busLines_;
            toToolkit += unit.bytes;
            if (begun_ && busLines_ >= toolkitLines_) bus_.BeginMessages();
            break;
        case TBusStream::Kind::Message: {
            const BusMessage& m = unit.message;
            if ((m.type == 2 || m.type == 3) && m.replySerial != 0) {
                // The portal hands on the calls it is asked in no fixed order, and answers each
                // once the input method has: an answer to one key says nothing of the others.
                const auto waited = waiting_.find(m.replySerial);
                const bool late = answered_.count(m.replySerial) > 0;
                keysLate_.erase(m.replySerial);
                // The answer to the relay's own call: the toolkit never made it.
                if (resets_.erase(m.replySerial) > 0) {
                    GoOnClearing();
                    break;
                }
                // A late answer to a call answered here already: the toolkit has had its answer.
                if (late) {
                    answered_.erase(m.replySerial);
                    GoOnClearing();
                    break;
                }
                if (waited != waiting_.end()) waiting_.erase(waited);
                if (m.type == 2 && m.replySerial == hello_ && name_.empty()) name_ = BusFirstString(m).value_or("");
            }
            // What the input method makes of keys the program has typed itself meanwhile.
            if (m.type == 4 && m.interface == kInputContext && (!keysLate_.empty() || !resets_.empty())) break;
            toToolkit += unit.bytes;
            break;
        }
        default:
            break;
        }
    });
}

void TBusLink::SetStuck(bool stuck)
{
    stuck_ = stuck;
    if (!stuck_) return;
    // Keys held back for the bus never reach the input method now: the program composes them.
    // (Nothing is held once bytes could not be read.)
    std::erase_if(held_, [this](const THeld& h) {
        if (h.key == 0) return false;
        waiting_.erase(h.key);
        ComposedHere(h.key);
        heldBytes_ -= h.bytes.size();
        return true;
    });
    for (const auto& [serial, key] : std::exchange(waiting_, {})) AnswerFor(serial, key);
    // From now on the program composes, and takes up what the input method showed as under way
    // (InputMethodWatch.cpp): the input method forgets it, whatever the toolkit was waiting on.
    if (clearing_ == Clearing::None && !contexts_.empty()) clearing_ = Clearing::AfterKeys;
    GoOnClearing();
}

// The input contexts are cleared once the input method has answered every key it was handed (the
// portal might pass the clearing on before a key still on its way); what the toolkit sends goes
// on once the clearing is answered, so that no key of its reaches the input method before it.
void TBusLink::GoOnClearing()
{
    if (clearing_ == Clearing::AfterKeys && keysLate_.empty()) {
        clearing_ = Clearing::Asked;
        for (const auto& [context, to] : contexts_) ClearInputContext(context, to);
    }
    if (clearing_ == Clearing::Asked && resets_.empty()) LetHeldGo();
}

void TBusLink::ToBus(const std::string& bytes, std::uint32_t key)
{
    if (clearing_ == Clearing::None) {
        toBus += bytes;
        return;
    }
    held_.push_back({bytes, key});
    heldBytes_ += bytes.size();
}

void TBusLink::LetHeldGo()
{
    clearing_ = Clearing::None;
    for (const THeld& h : held_) toBus += h.bytes;
    held_.clear();
    heldBytes_ = 0;
}

// The input context forgets what the keys handed to it began. What it says meanwhile, up to its
// answer, is dropped as what it makes of the keys answered here.
void TBusLink::ClearInputContext(const std::string& context, const std::string& to)
{
    if (context.empty() || to.empty() || toolkit_.Unread() || bus_.Unread()) return;
    // The toolkit's serials count up from one; the relay's own calls are kept apart from them.
    ownCalls_ = ownCalls_ >= 0x7fffffffu ? 1 : ownCalls_ + 1;
    const std::uint32_t serial = 0x80000000u | ownCalls_;
    toBus += BusCall(serial, to, context, std::string(bus_relay::kInputContext), "Reset");
    resets_.insert(serial);
}

// A key answered "not taken" that never goes on to the bus: the program composes it itself, and
// the input method never sees it and makes nothing of it later.
void TBusLink::ComposedHere(std::uint32_t serial)
{
    AnswerFor(serial, true);
    answered_.erase(serial);
    keysLate_.erase(serial);
}

void TBusLink::AnswerFor(std::uint32_t serial, bool key)
{
    // Bytes that could not be read leave the toolkit's calls unknown: nothing is answered for
    // them, and the toolkit waits as it would on the bus itself.
    if (toolkit_.Unread() || bus_.Unread()) return;
    answered_.insert(serial);
    if (key) keysLate_.insert(serial);
    // The bus's own serials count up from one; the relay's are kept apart from them.
    ownSerial_ = ownSerial_ >= 0x7fffffffu ? 1 : ownSerial_ + 1;
    toToolkit += key ? BusBooleanReply(0x80000000u | ownSerial_, serial, name_, false)
                     : BusErrorReply(0x80000000u | ownSerial_, serial, name_, "org.freedesktop.DBus.Error.NoReply",
                                     "The message bus does not answer.");
}

// The relay's thread and sockets.
struct TBusRelay::TImpl {
    using Clock = std::chrono::steady_clock;

    struct TPair {
        int toolkit = -1, bus = -1;
        bool connected = false;  // the bus took the line (a full queue of lines is tried again)
        Clock::time_point triedAt;
        TBusLink link;
        bool ended = false;
    };

    sockaddr_un bus{};
    socklen_t busLength = 0;
    std::string path, address;
    int listener = -1, wake = -1;
    std::atomic<bool> stuck{false}, quit{false};
    bool stuckSeen = false;
    std::list<TPair> pairs;
    std::thread thread;

    ~TImpl()
    {
        for (TPair& p : pairs) Close(p);
        if (listener >= 0) ::close(listener);
        if (wake >= 0) ::close(wake);
        if (!path.empty()) ::unlink(path.c_str());
    }

    static void Close(TPair& p)
    {
        if (p.toolkit >= 0) ::close(p.toolkit);
        if (p.bus >= 0) ::close(p.bus);
        p.toolkit = p.bus = -1;
        p.ended = true;
    }

    void Wake() const
    {
        const std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
    }

    // A line to the bus; false when the bus refuses it (gone, or never there).
    bool Connect(TPair& p)
    {
        p.triedAt = Clock::now();
        if (p.bus < 0) {
            // Without a name of its own, as the toolkit's own line would be: what looks for the
            // toolkit's lines to the bus finds this one.
            p.bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (p.bus < 0) return false;
        }
        if (::connect(p.bus, reinterpret_cast<const sockaddr*>(&bus), busLength) == 0) {
            p.connected = true;
            return true;
        }
        return errno == EAGAIN || errno == EINTR;  // its queue of lines is full: tried again
    }

    // Everything that can be sent now; false when the other end has gone.
    static bool Flush(int fd, std::string& out)
    {
        while (!out.empty()) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }

    // Reads what is there; false when the other end has gone.
    static bool Take(int fd, std::string& into)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                into.append(buf, static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // The bus as the watch last said it is.
    void TakeStuck()
    {
        const bool nowStuck = stuck;
        if (nowStuck == stuckSeen) return;
        stuckSeen = nowStuck;
        for (TPair& p : pairs) {
            if (p.ended) continue;
            // A connection still opening waits for the bus in the toolkit's call: it is ended
            // at once, as a bus that has gone ends it.
            if (nowStuck && !p.link.Begun()) Close(p);
            else p.link.SetStuck(nowStuck);
        }
    }

    void Run()
    {
        while (!quit) {
            TakeStuck();
            std::vector<pollfd> fds{{wake, POLLIN, 0}, {listener, POLLIN, 0}};
            std::vector<TPair*> polled;
            bool retry = false;
            for (TPair& p : pairs) {
                if (p.ended) continue;
                if (!p.connected) {
                    retry = true;
                    if (Clock::now() - p.triedAt >= std::chrono::milliseconds(20) && !Connect(p)) {
                        Close(p);
                        continue;
                    }
                }
                // The toolkit is always listened to while the bus is stuck, so that each call
                // it waits on is answered; else only while the bus takes what it is sent.
                short toolkitEvents = static_cast<short>(p.link.toToolkit.empty() ? 0 : POLLOUT);
                if (stuckSeen || p.link.Kept() < TBusLink::kMostKept) toolkitEvents |= POLLIN;
                short busEvents = 0;
                if (p.connected) {
                    if (p.link.toToolkit.size() < TBusLink::kMostKept) busEvents |= POLLIN;
                    if (!p.link.toBus.empty()) busEvents |= POLLOUT;
                }
                fds.push_back({p.toolkit, toolkitEvents, 0});
                fds.push_back({p.connected ? p.bus : -1, busEvents, 0});
                polled.push_back(&p);
            }
            const int n = ::poll(fds.data(), fds.size(), retry ? 20 : -1);
            if (n < 0 && errno != EINTR) break;
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                (void)!::read(wake, &count, sizeof count);
            }
            // What is read from now on meets the bus as it was said to be before it was sent.
            TakeStuck();
            if (fds[1].revents & POLLIN) Accept();
            for (std::size_t i = 0; i < polled.size(); ++i) {
                TPair& p = *polled[i];
                if (p.ended) continue;
                const pollfd& t = fds[2 + 2 * i];
                const pollfd& b = fds[3 + 2 * i];
                bool alive = true;
                if (t.revents & (POLLIN | POLLHUP | POLLERR)) {
                    std::string in;
                    alive = Take(p.toolkit, in);
                    p.link.FromToolkit(in);
                    // The toolkit has closed its line: what it said last still goes to the bus.
                    if (!alive && p.connected) (void)Flush(p.bus, p.link.toBus);
                }
                if (alive && p.connected && (b.revents & (POLLIN | POLLHUP | POLLERR))) {
                    std::string in;
                    const bool busAlive = Take(p.bus, in);
                    p.link.FromBus(in);
                    if (!busAlive) {
                        // The bus has gone: the toolkit is given what came before, and its line ends.
                        (void)Flush(p.toolkit, p.link.toToolkit);
                        alive = false;
                    }
                }
                if (alive) alive = Flush(p.toolkit, p.link.toToolkit);
                if (alive && p.connected) alive = Flush(p.bus, p.link.toBus);
                if (!alive) Close(p);
            }
            pairs.remove_if([](const TPair& p) { return p.ended; });
        }
    }

    void Accept()
    {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            // While the bus is stuck, a new connection would wait in the toolkit's call until it
            // answers: it is refused, as a bus that has gone refuses it.
            if (stuckSeen) {
                ::close(fd);
                continue;
            }
            TPair& p = pairs.emplace_back();
            p.toolkit = fd;
            if (!Connect(p)) Close(p);
        }
    }
};

TBusRelay::TBusRelay(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<TBusRelay> TBusRelay::Start(const std::string& busAddress, const std::string& folder)
{
    // The bus library takes the first entry of a list that connects, trying each in turn; only
    // an address of one local socket is relayed, and any other is left to the bus library.
    const std::optional<std::vector<BusAddressEntry>> entries = ParseBusAddress(busAddress);
    if (!entries || entries->size() != 1 || entries->front().method != "unix") return nullptr;
    auto impl = std::make_unique<TImpl>();
    const BusAddressEntry& e = entries->front();
    impl->bus.sun_family = AF_UNIX;
    if (const auto p = e.keys.find("path"); p != e.keys.end()) {
        if (p->second.empty() || p->second.size() >= sizeof impl->bus.sun_path) return nullptr;
        std::memcpy(impl->bus.sun_path, p->second.data(), p->second.size());
        impl->busLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + p->second.size() + 1);
    } else if (const auto a = e.keys.find("abstract"); a != e.keys.end()) {
        if (a->second.size() + 1 > sizeof impl->bus.sun_path) return nullptr;
        std::memcpy(impl->bus.sun_path + 1, a->second.data(), a->second.size());
        impl->busLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + a->second.size());
    } else {
        return nullptr;
    }

    impl->path = folder + "/bus";
    sockaddr_un own{};
    own.sun_family = AF_UNIX;
    if (impl->path.size() >= sizeof own.sun_path) {
        impl->path.clear();
        return nullptr;
    }
    std::memcpy(own.sun_path, impl->path.data(), impl->path.size());
    impl->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    impl->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->listener < 0 || impl->wake < 0) return nullptr;
    if (::bind(impl->listener, reinterpret_cast<const sockaddr*>(&own),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + impl->path.size() + 1)) != 0) {
        impl->path.clear();
        return nullptr;
    }
    if (::listen(impl->listener, 64) != 0) return nullptr;
    impl->address = "unix:path=";
    for (const char c : impl->path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.\\*", c)) {
            impl->address += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            impl->address += '%';
            impl->address += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            impl->address += digits[static_cast<unsigned char>(c) & 0xF];
        }
    }
    TImpl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<TBusRelay>(new TBusRelay(std::move(impl)));
}

TBusRelay::~TBusRelay()
{
    impl_->quit = true;
    impl_->Wake();
    impl_->thread.join();
}

const std::string& TBusRelay::Address() const { return impl_->address; }

void TBusRelay::SetStuck(bool stuck)
{
    impl_->stuck = stuck;
    impl_->Wake();
}

bool TBusRelay::Stuck() const { return impl_->stuck; }

}  // namespace vyn
