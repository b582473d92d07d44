#include "platform/gui/InputMethodWatch.h"
#include "platform/core/BusRelay.h"
#include "platform/gui/InputContext.h"
#include "platform/core/Environment.h"
#include "platform/core/MessageBus.h"
#include "platform/core/ProcessWork.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWindow>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace vyn::InputMethodWatch {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the user's thread may be held since a key before the daemon is asked, and how long
// the daemon has to answer: together under a second, and enough for a daemon on a busy machine.
constexpr auto kHeld = 150ms;
constexpr auto kAnswer = 500ms;
// A daemon that has not answered in that time but is at work (running, waiting for a processor
// the machine gives to others, or using processor time) is slow, not hung: its keys are still
// composed. It is given up on all the same once the user's thread has been held this long.
constexpr auto kAtWork = kAtWorkAtMost;
// How often the watch looks, and how long it keeps an eye on the user's thread after the
// toolkit was made to connect (it asks the daemon while it connects).
constexpr auto kTick = 50ms;
constexpr auto kConnecting = 3s;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The daemon's address file, found as the toolkit finds it.
std::string DaemonAddressFile()
{
    if (const char* file = std::getenv("IBUS_ADDRESS_FILE"); file && *file) return file;
    std::string display, number = "0", host = "unix";
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        number = wayland;
    } else {
        const char* x = std::getenv("DISPLAY");
        display = x ? x : "";
        const auto colon = display.find(':');
        std::size_t from = 0;
        if (colon != std::string::npos) {
            if (colon > 0) host = display.substr(0, colon);
            from = colon + 1;
        }
        const auto dot = display.find('.', from);
        number = dot != std::string::npos ? display.substr(from, dot - from) : display.substr(from);
    }
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') config = xdg;
    else if (const char* home = std::getenv("HOME")) config = std::string(home) + "/.config";
    std::string machine = Contents("/var/lib/dbus/machine-id");
    if (machine.size() < 32) machine = Contents("/etc/machine-id");
    machine = machine.substr(0, 32);
    if (config.empty() || machine.size() < 32) return {};
    return config + "/ibus/bus/" + machine + "-" + host + "-" + number;
}

// The socket address of the daemon named in an address file ("IBUS_ADDRESS=unix:path=..." or
// "unix:abstract=..."); false when it names none.
bool SocketOf(const std::string& file, sockaddr_un& at, socklen_t& length)
{
    std::stringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("IBUS_ADDRESS=", 0) != 0) continue;
        const std::string address = line.substr(13);
        for (const char* key : {"path=", "abstract="}) {
            const auto k = address.find(key);
            if (address.rfind("unix:", 0) != 0 || k == std::string::npos) continue;
            std::string value = address.substr(k + std::strlen(key));
            value = value.substr(0, value.find_first_of(",;\r"));
            const bool abstract = key[0] == 'a';
            if (value.empty() || value.size() + 1 >= sizeof at.sun_path) return false;
            at = {};
            at.sun_family = AF_UNIX;
            std::memcpy(at.sun_path + (abstract ? 1 : 0), value.data(), value.size());
            // an abstract name after a zero, a path before one
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + value.size() + 1);
            return true;
        }
    }
    return false;
}

// The daemon's process as its address file names it ("IBUS_DAEMON_PID=..."); 0 when it names none.
pid_t DaemonProcessOf(const std::string& file)
{
    std::stringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("IBUS_DAEMON_PID=", 0) != 0) continue;
        const std::string digits = line.substr(16);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
        return static_cast<pid_t>(std::stol(digits));
    }
    return 0;
}

bool SameSocket(const sockaddr_un& a, socklen_t al, const sockaddr_un& b, socklen_t bl)
{
    // A path may come back with or without its terminating zero.
    const auto name = [](const sockaddr_un& s, socklen_t l) {
        std::string n(s.sun_path, l > offsetof(sockaddr_un, sun_path) ? l - offsetof(sockaddr_un, sun_path) : 0);
        if (!n.empty() && n[0] != '\0') n = n.substr(0, n.find('\0'));
        while (n.size() > 1 && n.back() == '\0') n.pop_back();
        return n;
    };
    return a.sun_family == b.sun_family && name(a, al) == name(b, bl);
}

// The toolkit's lines to the daemon at `at`: this process's sockets connected to it that have no
// name of their own (the watch names its own line), with each one's descriptor and inode, and
// whether it has ended (the daemon gone, or the line cut).
struct TToolkitLine {
    int fd;
    ino_t inode;
    bool ended;
};

std::vector<TToolkitLine> ToolkitLines(const sockaddr_un& at, socklen_t length)
{
    std::vector<TToolkitLine> lines;
    if (length == 0) return lines;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return lines;
    while (const dirent* e = ::readdir(fds)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd == ::dirfd(fds)) continue;
        struct stat st {};
        sockaddr_un peer{}, self{};
        socklen_t peerLength = sizeof peer, selfLength = sizeof self;
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || peer.sun_family != AF_UNIX) continue;
        if (!SameSocket(peer, peerLength, at, length)) continue;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 ||
            selfLength > offsetof(sockaddr_un, sun_path))
            continue;
        pollfd p{fd, POLLRDHUP, 0};
        const bool ended = ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
        lines.push_back({fd, st.st_ino, ended});
    }
    ::closedir(fds);
    return lines;
}

// A D-Bus line of the watch's own to the daemon, to ask it something with a bound on the wait.
class TDaemonLine {
public:
    // A message bus daemon is asked which process it is: the system names the process that
    // listened, which is not the bus's own when it was started in the background or for it.
    explicit TDaemonLine(bool asksItsProcess = false) : asksItsProcess_(asksItsProcess) {}
    ~TDaemonLine() { Close(); }
    bool Open() const { return fd_ >= 0; }
    // The daemon's process, as the system named the other end of the line when it was last open;
    // 0 when unknown (never reached, or a daemon in another process namespace).
    pid_t Peer() const { return peer_ > 0 ? peer_ : lastPeer_; }

    void Close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (peer_ > 0) lastPeer_ = peer_;
        peer_ = 0;
        in_.clear();
    }

    // How the daemon met a question: it answered before the deadline, it refused the line (no one
    // listens there, or the line ended: it has gone), or it was late.
    enum class Reply { Answered, Refused, Late };
    // The line is opened first when needed.
    Reply Answers(const sockaddr_un& at, socklen_t length, Clock::time_point deadline)
    {
        if (fd_ < 0) {
            const Reply opened = Opened(at, length, deadline);
            if (opened != Reply::Answered) {
                Close();
                return opened;
            }
        }
        const std::uint32_t asked = ++serial_;
        if (!Send(Call(asked, "ListNames"), deadline)) {
            Close();
            return Clock::now() < deadline ? Reply::Refused : Reply::Late;
        }
        if (ReplyTo(asked, deadline)) return Reply::Answered;
        return fd_ < 0 ? Reply::Refused : Reply::Late;  // closed when the line ended before the deadline
    }

private:
    // The line opened and greeted; Late when the daemon has not taken it or greeted in time (a
    // daemon that takes no more lines for now, its queue of them full, is slow, not gone).
    Reply Opened(const sockaddr_un& at, socklen_t length, Clock::time_point deadline)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A name of its own (one the system makes up), so that it is not taken for the toolkit's.
        sockaddr_un self{};
        self.sun_family = AF_UNIX;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self.sun_family) != 0) return Reply::Refused;
        while (::connect(fd_, reinterpret_cast<const sockaddr*>(&at), length) != 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return Reply::Refused;
            if (Clock::now() >= deadline) return Reply::Late;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Open(deadline)) return Reply::Answered;
        // Refused, or ended with the daemon, before the deadline: it has gone.
        return Clock::now() < deadline ? Reply::Refused : Reply::Late;
    }

    bool Open(Clock::time_point deadline)
    {
        ucred cred{};
        socklen_t credLength = sizeof cred;
        if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &credLength) == 0) peer_ = cred.pid;
        std::string hex;
        for (const char c : std::to_string(::getuid())) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        if (!Send(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n", deadline)) return false;
        std::string said;
        while (said.find("\r\n") == std::string::npos)
            if (!Read(said, deadline)) return false;
        if (said.rfind("OK ", 0) != 0) return false;
        in_ = said.substr(said.find("\r\n") + 2);
        serial_ = 1;
        if (!Send("BEGIN\r\n" + Call(serial_, "Hello"), deadline) || !ReplyTo(serial_, deadline)) return false;
        std::uint32_t pid = 0;
        if (asksItsProcess_ && Send(Call(++serial_, "GetConnectionUnixProcessID", "org.freedesktop.DBus"), deadline) &&
            ReplyTo(serial_, deadline, &pid) && pid > 0)
            peer_ = static_cast<pid_t>(pid);
        return fd_ >= 0;
    }

    // A method call of the bus, without arguments or with one string.
    static std::string Call(std::uint32_t serial, const std::string& member, const std::optional<std::string>& arg = {})
    {
        std::string m;
        const auto pad = [&m](std::size_t to) {
            while (m.size() % to) m.push_back('\0');
        };
        const auto u32 = [&](std::uint32_t v) {
            pad(4);
            m.append(reinterpret_cast<const char*>(&v), 4);
        };
        const auto field = [&](char code, char type, const std::string& value) {
            pad(8);
            m += {code, 1, type, '\0'};
            u32(static_cast<std::uint32_t>(value.size()));
            m += value;
            m.push_back('\0');
        };
        m += {std::endian::native == std::endian::little ? 'l' : 'B', 1, 0, 1};
        u32(0);
        u32(serial);
        u32(0);
        field(1, 'o', "/org/freedesktop/DBus");
        field(2, 's', "org.freedesktop.DBus");
        field(3, 's', member);
        field(6, 's', "org.freedesktop.DBus");
        if (arg) {
            pad(8);
            m += {8, 1, 'g', '\0', 1, 's', '\0'};
        }
        const auto fields = static_cast<std::uint32_t>(m.size() - 16);
        std::memcpy(&m[12], &fields, 4);
        pad(8);
        if (arg) {
            const auto at = m.size();
            u32(static_cast<std::uint32_t>(arg->size()));
            m += *arg;
            m.push_back('\0');
            const auto body = static_cast<std::uint32_t>(m.size() - at);
            std::memcpy(&m[4], &body, 4);
        }
        return m;
    }

    bool Wait(short events, Clock::time_point deadline) const
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, events, 0};
            const int n = ::poll(&p, 1, static_cast<int>(left));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }

    bool Send(const std::string& bytes, Clock::time_point deadline) const
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            else if (!Wait(POLLOUT, deadline)) return false;
        }
        return true;
    }

    bool Read(std::string& into, Clock::time_point deadline) const
    {
        for (;;) {
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                into.append(buf, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
            if (!Wait(POLLIN, deadline)) return false;
        }
    }

    // Reads messages until the answer to the call (a return or an error) or the deadline. What
    // came before it (signals, the late answer to an earlier call) is passed over. A number the
    // answer begins with is given when asked for.
    bool ReplyTo(std::uint32_t serial, Clock::time_point deadline, std::uint32_t* number = nullptr)
    {
        for (;;) {
            while (in_.size() >= 16) {
                const bool little = in_[0] == 'l';
                const auto u32 = [&](std::size_t at) {
                    std::uint32_t v = 0;
                    for (int i = 0; i < 4; ++i)
                        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[at + (little ? i : 3 - i)])) << (8 * i);
                    return v;
                };
                const std::size_t fields = u32(12), size = 16 + ((fields + 7) & ~std::size_t{7}) + u32(4);
                if (in_.size() < size) break;
                const auto type = static_cast<unsigned char>(in_[1]);
                bool answer = false;
                for (std::size_t at = 16; at + 4 <= 16 + fields;) {
                    at = (at + 7) & ~std::size_t{7};
                    if (at + 4 > 16 + fields) break;
                    const char code = in_[at], kind = in_[at + 2];
                    at += 4;  // the code, the signature's length, its one type and its zero
                    if (kind == 'u') {
                        at = (at + 3) & ~std::size_t{3};
                        if (code == 5 && at + 4 <= in_.size() && u32(at) == serial) answer = true;
                        at += 4;
                    } else if (kind == 's' || kind == 'o') {
                        at = (at + 3) & ~std::size_t{3};
                        at += 4 + u32(at) + 1;
                    } else if (kind == 'g') {
                        at += 1 + static_cast<unsigned char>(in_[at]) + 1;
                    } else {
                        break;
                    }
                }
                const std::size_t body = 16 + ((fields + 7) & ~std::size_t{7});
                if (answer && number) *number = type == 2 && u32(4) >= 4 ? u32(body) : 0;
                in_.erase(0, size);
                if (answer && (type == 2 || type == 3)) return true;
            }
            if (!Read(in_, deadline)) {
                if (Clock::now() < deadline) Close();  // the line ended
                return false;
            }
        }
    }

    const bool asksItsProcess_;
    int fd_ = -1;
    pid_t peer_ = 0, lastPeer_ = 0;
    std::uint32_t serial_ = 0;
    std::string in_;
};

// The keyboard's own composing, for the keys that reach the program while the input method's
// daemon is not there to compose them (it does not answer and was gone on without, it ended,
// it has not started yet or never does, or the toolkit's own compose handling was asked for): a
// dead key and the key after it, and the user's compose sequences, give the character they give
// under the keyboard library's compose handling, from the user's compose table (found as that
// library finds it: XCOMPOSEFILE, the desktop's configuration folder, ~/.XCompose, else the
// locale's). A line of the table the library cannot use is passed over, as the library passes it.
// Tables are read on a thread of their own, so that a table file that stalls (a home folder on a
// server that hangs) holds nothing up: the locale's table, which lies with the system, composes
// until the user's has been read. A name of the user's that is no plain file (a FIFO, a folder)
// holds no table, and the next place is looked at.
class TComposer {
public:
    explicit TComposer(bool readInTheBackground = true) : table_(std::make_shared<TTable>())
    {
        if (readInTheBackground) std::thread([table = table_] { table->Load(); }).detach();
    }
    ~TComposer()
    {
        if (state_) xkb_compose_state_unref(state_);
    }
    TComposer(const TComposer&) = delete;
    TComposer& operator=(const TComposer&) = delete;

    // What a key pressed does to the sequence: passes (not part of one: the key goes on as it
    // came), Taken (the sequence goes on; the key makes no character of its own), Composed (text
    // holds the character the sequence made), or GivenBack (the key ends no sequence: text holds
    // what the sequence had shown, which goes before the key, and the key goes on). BackSpace
    // takes back the last key of a sequence under way, and acts on nothing else (Taken).
    enum class Result { Passes, Taken, Composed, GivenBack };
    Result Feed(xkb_keysym_t key, std::string& text)
    {
        if (!Ready()) return Result::Passes;
        const bool before = xkb_compose_state_get_status(state_) == XKB_COMPOSE_COMPOSING;
        if (before && key == XKB_KEY_BackSpace) {
            std::vector<xkb_keysym_t> keys = std::move(fed_);
            keys.pop_back();
            Reset();
            for (const xkb_keysym_t k : keys) Feed(k, text);
            return Result::Taken;
        }
        if (xkb_compose_state_feed(state_, key) == XKB_COMPOSE_FEED_IGNORED) return Result::Passes;  // a modifier
        switch (xkb_compose_state_get_status(state_)) {
        case XKB_COMPOSE_COMPOSING:
            shown_ += Accent(key);
            fed_.push_back(key);
            return Result::Taken;
        case XKB_COMPOSE_COMPOSED: {
            char utf8[64] = {};
            xkb_compose_state_get_utf8(state_, utf8, sizeof utf8);
            text = utf8;
            if (text.empty()) text = Utf8Of(xkb_compose_state_get_one_sym(state_));
            Reset();
            return text.empty() ? Result::Passes : Result::Composed;
        }
        case XKB_COMPOSE_CANCELLED:
            text = shown_;
            Reset();
            return before ? Result::GivenBack : Result::Passes;
        case XKB_COMPOSE_NOTHING:
            break;
        }
        Reset();
        return Result::Passes;
    }

    // A sequence the input method's daemon had begun (the accent it showed, waiting for the next
    // key) goes on here. False when the accent is not one of a dead key.
    bool Continue(const QString& shown)
    {
        const xkb_keysym_t key = DeadKeyShowing(shown);
        if (!Ready() || key == XKB_KEY_NoSymbol) return false;
        Reset();
        std::string ignored;
        return Feed(key, ignored) == Result::Taken;
    }

    // The tables read on the calling thread, and what the keys give under them, as a field shows
    // it: the characters composed, the accents given back and the keys' own characters, in order;
    // a sequence left under way shows nothing.
    static std::string ComposedOnce(const std::vector<unsigned>& keys)
    {
        TComposer composer(false);
        composer.table_->Load();
        std::string field;
        for (const unsigned key : keys) {
            std::string text;
            switch (composer.Feed(key, text)) {
            case Result::Taken:
                break;
            case Result::Composed:
                field += text;
                break;
            case Result::GivenBack:
                field += text;
                [[fallthrough]];
            case Result::Passes:
                if (key == XKB_KEY_BackSpace) {
                    while (!field.empty() && (static_cast<unsigned char>(field.back()) & 0xC0) == 0x80) field.pop_back();
                    if (!field.empty()) field.pop_back();
                } else {
                    field += Utf8Of(key);
                }
                break;
            }
        }
        return field;
    }

    // What the sequence under way shows (the accents of its dead keys); empty when none is.
    const std::string& Shown() const { return shown_; }
    bool Composing() const { return state_ && xkb_compose_state_get_status(state_) == XKB_COMPOSE_COMPOSING; }

    void Reset()
    {
        if (state_) xkb_compose_state_reset(state_);
        shown_.clear();
        fed_.clear();
    }

private:
    // The table: the locale's first, then the user's once read; each published when read.
    struct TTable {
        ~TTable()
        {
            if (table) xkb_compose_table_unref(table);
        }
        // The table as it stands, with a reference of the caller's; none before one was read.
        xkb_compose_table* Current()
        {
            const std::lock_guard lock(mutex);
            return table ? xkb_compose_table_ref(table) : nullptr;
        }
        void Publish(xkb_compose_table* read)
        {
            if (!read) return;
            const std::lock_guard lock(mutex);
            if (table) xkb_compose_table_unref(table);
            table = read;
        }

        void Load()
        {
            // Whichever way the reading ends, those waiting for it go on.
            struct Settle {
                TTable& t;
                ~Settle()
                {
                    {
                        const std::lock_guard lock(t.mutex);
                        t.localeRead = t.read = true;
                    }
                    t.settled.notify_all();
                }
            } settle{*this};
            // The environment is read under its lock: the program sets variables on other
            // threads as it starts and works, and a variable added moves the whole environment
            // from under a reader.
            std::string locale, home;
            std::vector<std::string> ownFiles;
            {
                std::lock_guard lock(EnvironmentLock());
                for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
                    if (const char* value = std::getenv(name); value && *value && locale.empty()) locale = value;
                ownFiles = UsersComposeFiles();
                if (const char* h = std::getenv("HOME")) home = h;
            }
            std::vector<std::string> locales;
            if (!locale.empty() && locale != "C" && locale != "POSIX") locales.push_back(locale);
            // The plain locale names no table of its own: the one of UTF-8 text is the one meant.
            locales.insert(locales.end(), {"C.UTF-8", "en_US.UTF-8"});
            // The locale's table, from the system's files; the first locale that has one.
            std::string found;
            for (const std::string& name : locales) {
                xkb_compose_table* read = Compile(kLocaleOnly, name);
                if (read && HasSequences(read)) {
                    found = name;
                    Publish(read);
                    break;
                }
                if (read) xkb_compose_table_unref(read);
            }
            {
                const std::lock_guard lock(mutex);
                localeRead = true;
            }
            settled.notify_all();
            if (found.empty()) return;
            // The user's own table, looked for where the keyboard's library looks, is read here
            // without the lock: a file that stalls holds only this thread. The files it includes
            // are read the same way, and put in its place, so that the library reads only the
            // system's files, under the lock.
            for (const std::string& path : ownFiles) {
                int depth = 0;
                if (std::optional<std::string> own = ReadOwn(path, home, depth)) {
                    Publish(Compile(*own, found));
                    return;
                }
            }
        }

        static constexpr std::string_view kLocaleOnly = "include \"%L\"\n";

        // The table the text gives for the locale; a line the library cannot use is passed over
        // (it says so in its log, which is kept quiet), as the library passes it for the desktop.
        static xkb_compose_table* Compile(std::string_view text, const std::string& locale)
        {
            // The keyboard's library reads the environment as it works (its log level, the
            // locale's folder): under the lock.
            std::lock_guard lock(EnvironmentLock());
            xkb_context* context = xkb_context_new(
                static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
            if (!context) return nullptr;
            xkb_context_set_log_fn(context, [](xkb_context*, xkb_log_level, const char*, va_list) {});
            xkb_compose_table* read = xkb_compose_table_new_from_buffer(context, text.data(), text.size(), locale.c_str(),
                                                                       XKB_COMPOSE_FORMAT_TEXT_V1, XKB_COMPOSE_COMPILE_NO_FLAGS);
            xkb_context_unref(context);
            return read;
        }

        // Whether a sequence begins with one of the keys that begin them in every locale's table;
        // a locale whose table the library cannot find gives an empty one.
        static bool HasSequences(xkb_compose_table* table)
        {
            xkb_compose_state* state = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
            bool any = false;
            for (const xkb_keysym_t key : {XKB_KEY_Multi_key, XKB_KEY_dead_acute, XKB_KEY_dead_circumflex}) {
                xkb_compose_state_reset(state);
                xkb_compose_state_feed(state, key);
                any = any || xkb_compose_state_get_status(state) == XKB_COMPOSE_COMPOSING;
            }
            xkb_compose_state_unref(state);
            return any;
        }

        // Where the user's own compose table may be, in the order the keyboard's library takes
        // them: XCOMPOSEFILE, the desktop's configuration folder, the home folder.
        static std::vector<std::string> UsersComposeFiles()
        {
            std::vector<std::string> files;
            if (const char* named = std::getenv("XCOMPOSEFILE"); named && *named) files.emplace_back(named);
            const char* home = std::getenv("HOME");
            if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
                files.push_back(std::string(config) + "/XCompose");
            else if (home && *home)
                files.push_back(std::string(home) + "/.config/XCompose");
            if (home && *home) files.push_back(std::string(home) + "/.XCompose");
            return files;
        }

        // A plain file's text, with the files it includes by their own names (the home folder's
        // "%H" spelt out) put in place of their include lines; the locale's and the system's
        // ("%L", "%S") are left to the library. Nothing when the name is no plain file (a FIFO is
        // never waited on) or cannot be read; an include that cannot be read is left out.
        static std::optional<std::string> ReadOwn(const std::string& path, const std::string& home, int& depth)
        {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return std::nullopt;
            struct stat st {};
            constexpr std::size_t kMost = 16u << 20;  // a compose table is some kilobytes
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMost) {
                ::close(fd);
                return std::nullopt;
            }
            std::string text;
            char piece[65536];
            for (;;) {
                const ssize_t n = ::read(fd, piece, sizeof piece);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                text.append(piece, static_cast<std::size_t>(n));
                if (text.size() > kMost) break;
            }
            ::close(fd);
            if (text.size() > kMost) return std::nullopt;
            std::string out;
            std::stringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                out += IncludedHere(line, home, depth);
                out += '\n';
            }
            return out;
        }

        // The line as the table is to hold it: an include of a file of the user's is replaced by
        // that file's text.
        static std::string IncludedHere(const std::string& line, const std::string& home, int& depth)
        {
            const auto first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line.compare(first, 7, "include") != 0) return line;
            const auto open = line.find('"', first + 7), close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos) return line;
            const std::string named = line.substr(open + 1, close - open - 1);
            if (named.find("%L") != std::string::npos || named.find("%S") != std::string::npos) return line;
            std::string path;
            for (std::size_t i = 0; i < named.size(); ++i) {
                if (named[i] == '%' && i + 1 < named.size()) {
                    const char what = named[++i];
                    if (what == 'H') path += home;
                    else if (what == '%') path += '%';
                    else return {};  // an expansion the library does not know either
                } else {
                    path += named[i];
                }
            }
            constexpr int kDeepest = 8;  // a file that includes itself ends here
            if (path.empty() || path[0] != '/' || depth >= kDeepest) return {};
            ++depth;
            std::optional<std::string> included = ReadOwn(path, home, depth);
            --depth;
            return included.value_or(std::string());
        }

        // A key composes from the table the user has, not from whichever has been read by the
        // time it comes: the first key waits until the tables are read. The locale's lies with
        // the system and is waited for; the user's, in a home folder that may stall, only a
        // moment, after which the locale's composes until it comes.
        void AwaitTables()
        {
            std::unique_lock lock(mutex);
            settled.wait_for(lock, std::chrono::milliseconds(kUsersTableWaitMs), [this] { return read; });
            settled.wait_for(lock, std::chrono::milliseconds(kLocalesTableWaitMs), [this] { return localeRead; });
        }
        static constexpr int kUsersTableWaitMs = 300, kLocalesTableWaitMs = 5000;

        std::mutex mutex;
        std::condition_variable settled;
        bool localeRead = false;  // the locale's table is read (or there is none)
        bool read = false;        // so is the user's (or there is none, or it could not be read)
        xkb_compose_table* table = nullptr;
    };

    // A table newer than the one composing is taken up between sequences.
    bool Ready()
    {
        if (state_ && Composing()) return true;
        if (!awaited_) {
            awaited_ = true;
            table_->AwaitTables();
        }
        xkb_compose_table* table = table_->Current();
        if (!table) return false;
        if (!state_ || xkb_compose_state_get_compose_table(state_) != table) {
            if (state_) xkb_compose_state_unref(state_);
            state_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
            fed_.clear();
            shown_.clear();
        }
        xkb_compose_table_unref(table);
        return state_ != nullptr;
    }

    static std::string Utf8Of(xkb_keysym_t key)
    {
        char utf8[16] = {};
        return xkb_keysym_to_utf8(key, utf8, sizeof utf8) > 1 ? std::string(utf8) : std::string();
    }

    // The dead keys, with the accent each shows while it waits for the next key (as the input
    // method's daemon shows it, or as the ASCII character typed with the dead key and Space).
    struct TDeadKey {
        xkb_keysym_t key;
        char32_t shown[3];
    };
    static constexpr TDeadKey kDeadKeys[] = {
        {XKB_KEY_dead_circumflex, {U'^', 0x02C6, 0}}, {XKB_KEY_dead_grave, {U'`', 0x02CB, 0}},
        {XKB_KEY_dead_acute, {0x00B4, U'\'', 0x02CA}},  {XKB_KEY_dead_diaeresis, {0x00A8, U'"', 0}},
        {XKB_KEY_dead_tilde, {U'~', 0x02DC, 0}},        {XKB_KEY_dead_cedilla, {0x00B8, 0, 0}},
        {XKB_KEY_dead_abovering, {0x02DA, 0x00B0, 0}},  {XKB_KEY_dead_caron, {0x02C7, 0, 0}},
        {XKB_KEY_dead_breve, {0x02D8, 0, 0}},           {XKB_KEY_dead_macron, {0x00AF, 0x02C9, 0}},
        {XKB_KEY_dead_doubleacute, {0x02DD, 0, 0}},     {XKB_KEY_dead_ogonek, {0x02DB, 0, 0}},
        {XKB_KEY_dead_abovedot, {0x02D9, 0, 0}},
    };
    static xkb_keysym_t DeadKeyShowing(const QString& shown)
    {
        const QList<uint> chars = shown.toUcs4();
        if (chars.size() != 1) return XKB_KEY_NoSymbol;
        for (const TDeadKey& dead : kDeadKeys)
            for (const char32_t c : dead.shown)
                if (c && c == chars.front()) return dead.key;
        return XKB_KEY_NoSymbol;
    }
    static std::string Accent(xkb_keysym_t key)
    {
        for (const TDeadKey& dead : kDeadKeys)
            if (dead.key == key) return QString::fromUcs4(&dead.shown[0], 1).toStdString();
        return {};
    }

    std::shared_ptr<TTable> table_;
    bool awaited_ = false;  // the first key has waited for the tables
    xkb_compose_state* state_ = nullptr;
    std::string shown_;
    std::vector<xkb_keysym_t> fed_;  // the keys of the sequence under way
};

class TWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // The daemon found through its address file, which a copy in copyFolder follows.
    TWatch(std::string daemonFile, std::string copyFolder)
        : daemonFile_(std::move(daemonFile)), copyFolder_(std::move(copyFolder)), copyFile_(copyFolder_ + "/address"),
          bus_(false), input_(true), composer_(std::make_unique<TComposer>())
    {
        seen_ = Contents(daemonFile_);
        WriteCopy();
        Begin();
    }
    // The desktop's session bus: the toolkit finds it by its address, and does not connect anew
    // once its line was cut. The toolkit waits for it on the user's thread for more than keys
    // (the global menu as a menu bar comes and goes, accessibility as its launcher registers,
    // the input method when it carries it through its portal), so it is asked whenever the
    // user's thread is held, not only after a key.
    // With a relay between the toolkit and the bus, a bus that does not answer is answered for
    // by the relay until it answers again, instead of having the toolkit's lines cut.
    TWatch(const std::string& busAddress, bool carriesInputMethod, TBusRelay* relay)
        : bus_(true), input_(carriesInputMethod), relay_(relay), seen_("IBUS_ADDRESS=" + busAddress + "\n"),
          composer_(carriesInputMethod ? std::make_unique<TComposer>() : nullptr), line_(true)
    {
        Begin();
    }

    // No daemon: the keys are composed here, and nothing is watched.
    TWatch() : bus_(false), input_(true), composer_(std::make_unique<TComposer>()) {}

    ~TWatch() override
    {
        if (started_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
            QCoreApplication::instance()->removeEventFilter(this);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (!copyFile_.empty()) {
            ::unlink(copyFile_.c_str());
            ::rmdir(copyFolder_.c_str());
        }
    }

    const std::string& CopyFile() const { return copyFile_; }

    void Started()
    {
        busySince_ = Clock::now().time_since_epoch().count();
        started_ = true;
        answered_ = 1;
        QCoreApplication::instance()->installNativeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        // The user's thread is asleep from the moment its event loop may block until the next
        // event it handles: a watch that beats only while it is awake costs an idle program nothing.
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(); loop && bus_)
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { asleep_ = true; }, Qt::DirectConnection);
    }

    // The event loop has returned: what the user's thread does from now on (windows destroyed,
    // the toolkit ending) answers no beat, and no beat is posted to it any more, the toolkit
    // going away under it. It is taken as held from now, or from the beat it has not answered.
    void Ending()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        // The first byte of an X event is its type: 2 a key pressed, 3 released (the sent bit aside).
        if (type != "xcb_generic_event_t" || !message) return false;
        Awake();
        if (input_) DropCompositionOfAnEndedLine();
        const unsigned kind = *static_cast<const unsigned char*>(message) & 0x7f;
        if (kind == 2 || kind == 3) {
            keys_ = true;
            wake_.notify_one();
        }
        return false;
    }

    // What the daemon composes, as the field is shown it: a composition begins with the first
    // text shown as being composed and ends with none.
    bool eventFilter(QObject* target, QEvent* e) override
    {
        Awake();
        if (input_ && e->type() == QEvent::KeyPress && e->spontaneous() && qobject_cast<QWindow*>(target))
            return ComposedHere(static_cast<QKeyEvent*>(e));
        if (!input_ || e->type() != QEvent::InputMethod || showingOwn_) return false;
        const auto* method = static_cast<QInputMethodEvent*>(e);
        // The daemon clearing what it showed, once it is back, does not wipe the sequence the
        // program composes meanwhile: that stays shown until its next key.
        if (composer_ && composer_->Composing() && method->preeditString().isEmpty() && method->commitString().isEmpty() &&
            method->replacementLength() == 0)
            return true;
        shown_ = method->preeditString();
        InputContext::DaemonShows(shown_);
        if (shown_.isEmpty()) {
            composing_ = false;
        } else if (!composing_) {
            composing_ = true;
            composedOn_.clear();
            for (const TToolkitLine& line : LinesNow())
                if (!line.ended) composedOn_.push_back(line.inode);
            // What the toolkit read from a line just before the watch cut it still arrives: a
            // composition begun then, with no line open, has ended already (no line has inode 0).
            if (composedOn_.empty() && cutOnce_) composedOn_.push_back(0);
        }
        return false;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == AnswersType()) {
            InputContext::DaemonAnswers();
            return true;
        }
        if (e->type() == LookType()) {
            DropCompositionOfAnEndedLine();
            return true;
        }
        if (e->type() != BeatType()) return QObject::event(e);
        answered_ = static_cast<std::uint64_t>(static_cast<TBeat*>(e)->number);
        return true;
    }

private:
    // The user's thread handles an event: awake since now, unless it was already. A watch that
    // rests while the thread sleeps is woken.
    void Awake()
    {
        if (!asleep_.load(std::memory_order_relaxed)) return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            busySince_ = Clock::now().time_since_epoch().count();
            asleep_ = false;
        }
        wake_.notify_one();
    }

    // The watch starts.
    void Begin()
    {
        // The toolkit starts and connects to the daemon before it can answer the watch.
        posted_ = 1;
        postedAt_ = Clock::now();
        thread_ = std::thread([this] { Run(); });
    }

    struct TBeat : QEvent {
        TBeat(std::uint64_t n) : QEvent(BeatType()), number(n) {}
        std::uint64_t number;
    };
    static QEvent::Type BeatType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    static QEvent::Type AnswersType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    static QEvent::Type LookType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::pair<sockaddr_un, socklen_t> Daemon() const
    {
        const std::lock_guard<std::mutex> lock(addressMutex_);
        return {shared_, sharedLength_};
    }
    // The user's thread: the toolkit's lines to the daemon as they stand. Through a relay that
    // answers for a stuck bus, they are as good as ended: nothing on them is answered by the bus.
    std::vector<TToolkitLine> LinesNow() const
    {
        const auto [at, length] = Daemon();
        std::vector<TToolkitLine> lines = ToolkitLines(at, length);
        if (relay_ && relay_->Stuck())
            for (TToolkitLine& line : lines) line.ended = true;
        return lines;
    }

    // The user's thread: when the line a composition began on has ended (the daemon gone, or the
    // watch cut it), what was composed (the accent of a dead key, shown until the next key) is
    // dropped, in the field and in the toolkit. Left, the toolkit would commit it when the field
    // next loses the keyboard, after the keys typed since. Looked at before each event from the
    // window system is handled, so that a key or a click that moves the keyboard elsewhere finds
    // nothing left to commit. The toolkit's reset asks the daemon nothing it waits for.
    void DropCompositionOfAnEndedLine()
    {
        if (!composing_ || composedOn_.empty()) return;
        const std::vector<TToolkitLine> lines = LinesNow();
        bool ended = false;
        for (const ino_t inode : composedOn_) {
            bool open = false;
            for (const TToolkitLine& line : lines)
                if (line.inode == inode && !line.ended) open = true;
            ended = ended || !open;
        }
        if (!ended) return;
        composing_ = false;
        const QString shown = std::exchange(shown_, QString());
        if (QInputMethod* method = QGuiApplication::inputMethod()) method->reset();
        if (QObject* focus = QGuiApplication::focusObject()) {
            QInputMethodEvent nothing;
            QCoreApplication::sendEvent(focus, &nothing);
        }
        shown_.clear();
        // The accent goes on waiting for the next key, composed here now; one that is not a dead
        // key's is given back as it was shown.
        if (composer_ && composer_->Continue(shown)) ShowOwn();
        else if (!shown.isEmpty()) Commit(shown.toStdString());
    }

    // Whether the toolkit has a line to the daemon that has not ended: then the daemon composes.
    bool DaemonComposes() const
    {
        for (const TToolkitLine& line : LinesNow())
            if (!line.ended) return true;
        return false;
    }

    // The user's thread, a key from the window system as it reaches a window: with no line to
    // the daemon, the toolkit would hand it on as it is, and a dead key would make nothing. It is
    // composed here instead. Whether the key is done with (taken into a sequence, or composed).
    bool ComposedHere(QKeyEvent* key)
    {
        if (!composer_ || key->nativeVirtualKey() == 0) return false;
        DropCompositionOfAnEndedLine();
        // A sequence begun here goes on here when the daemon is back and hands the next key on.
        if (!composer_->Composing() && DaemonComposes()) return false;
        // A control that takes no text (a button, a list) gets its keys as they are, as the
        // keyboard's compose handling leaves them.
        if (!composer_->Composing() && !TakesText()) return false;
        std::string text;
        switch (composer_->Feed(static_cast<xkb_keysym_t>(key->nativeVirtualKey()), text)) {
        case TComposer::Result::Passes:
            return false;
        case TComposer::Result::Taken:
            ShowOwn();
            return true;
        case TComposer::Result::Composed:
            return Commit(text);
        case TComposer::Result::GivenBack:
            Commit(text);
            return false;
        }
        return false;
    }

    static bool TakesText()
    {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus) return false;
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(focus, &query);
        return query.value(Qt::ImEnabled).toBool();
    }

    // The sequence under way is shown in the field, as the daemon shows it.
    void ShowOwn()
    {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus || !composer_) return;
        const QString shown = QString::fromStdString(composer_->Shown());
        QInputMethodEvent event(shown, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(shown.size()), 1)});
        showingOwn_ = true;
        QCoreApplication::sendEvent(focus, &event);
        showingOwn_ = false;
    }

    // Text goes to the field with the keyboard, as the input method gives it; false when no
    // object has the keyboard.
    bool Commit(const std::string& text)
    {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus || text.empty()) return false;
        QInputMethodEvent event;
        event.setCommitString(QString::fromStdString(text));
        showingOwn_ = true;
        QCoreApplication::sendEvent(focus, &event);
        showingOwn_ = false;
        return true;
    }

    // Whether the toolkit has a line open to the daemon at that address.
    static bool ToolkitSpeaksTo(const sockaddr_un& at, socklen_t length)
    {
        for (const TToolkitLine& line : ToolkitLines(at, length))
            if (!line.ended) return true;
        return false;
    }

    // The watch's thread: the toolkit's lines are cut, and the user's thread looks at what it was
    // composing on them even when no event from the window system comes.
    void Cut()
    {
        if (relay_) {
            relay_->SetStuck(true);
            cutOnce_ = true;
        } else if (CutToolkitsLines()) {
            cutOnce_ = true;
        }
        if (input_ && !ending_) QCoreApplication::postEvent(this, new QEvent(LookType()));
    }

    void TellAnswers()
    {
        // Looked at once the keys the user's thread has now are handled.
        QCoreApplication::postEvent(this, new QEvent(AnswersType()), Qt::LowEventPriority);
    }

    void WriteCopy() const
    {
        if (copyFile_.empty()) return;
        const int fd = ::open(copyFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        for (std::size_t done = 0; done < seen_.size();) {
            const ssize_t n = ::write(fd, seen_.data() + done, seen_.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    // The toolkit's lines to the daemon are cut: what waits on them fails at once, and so does
    // every later question on them. Only shut down: the toolkit closes its own descriptors.
    // Whether there was one to cut.
    bool CutToolkitsLines() const
    {
        const std::vector<TToolkitLine> lines = ToolkitLines(daemon_, daemonLength_);
        for (const TToolkitLine& line : lines) ::shutdown(line.fd, SHUT_RDWR);
        return !lines.empty();
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        bool cut = false;
        auto askedAt = Clock::time_point{}, openedAt = Clock::time_point{};
        auto watchUntil = Clock::now() + kConnecting;
        bool ended = false, rest = false;
        // The bus refused the watch's line when last asked: there is none to keep.
        bool gone = false;
        for (;;) {
            // With nothing to look after while the user's thread sleeps, the watch sleeps too.
            if (rest) wake_.wait(lock, [&] { return quit_ || ending_ || !asleep_; });
            else wake_.wait_for(lock, kTick);
            if (quit_) return;
            lock.unlock();
            const auto now = Clock::now();
            // The daemon restarted (or started): the toolkit follows it as it would its own file.
            if (std::string file = daemonFile_.empty() ? seen_ : Contents(daemonFile_); file != seen_) {
                seen_ = std::move(file);
                WriteCopy();
                line_.Close();
                cut = false;
                watchUntil = now + kConnecting;
            }
            const bool known = SocketOf(seen_, daemon_, daemonLength_);
            {
                const std::lock_guard<std::mutex> address(addressMutex_);
                shared_ = daemon_;
                sharedLength_ = known ? daemonLength_ : 0;
            }
            // The watch's own line is opened ahead, so that asking is one round trip when it counts.
            if (known && !cut && !line_.Open() && answered_ == posted_ && now - openedAt >= 1s) {
                openedAt = now;
                const TDaemonLine::Reply reply = line_.Answers(daemon_, daemonLength_, now + kAnswer);
                gone = reply == TDaemonLine::Reply::Refused;
                // A daemon that answers (started after the program, or after one that had gone)
                // is taken up when the toolkit has no context of it.
                if (reply == TDaemonLine::Reply::Answered && !bus_ && started_ && !ending_) TellAnswers();
            }
            if (keys_.exchange(false)) watchUntil = std::max(watchUntil, now + kHeld * 2);
            if (ending_ && !ended) {
                // A beat number no beat carries: never answered.
                ended = true;
                if (answered_ == posted_) postedAt_ = now;
                ++posted_;
            }
            // The bus is asked about whatever holds the user's thread: a beat goes to it whenever
            // it has been awake for a look.
            const bool awake = bus_ && !asleep_ && now - Clock::time_point(Clock::duration(busySince_.load())) >= kTick;
            // The user's thread answers a beat posted to it unless something holds it.
            bool held = false;
            if (answered_ == posted_) {
                if (started_ && !ending_ && (now < watchUntil || awake)) {
                    postedAt_ = now;
                    QCoreApplication::postEvent(this, new TBeat(++posted_));
                }
            } else {
                held = now - postedAt_ >= kHeld;
            }
            if (known && cut) {
                // The user's thread is held by a new line to the daemon that still does not answer.
                if (held) Cut();
                if (now - askedAt >= kAnswer) {
                    askedAt = now;
                    if (line_.Answers(daemon_, daemonLength_, now + kAnswer) == TDaemonLine::Reply::Answered) {
                        // It answers again: the toolkit connects anew, as to a restarted daemon;
                        // through the relay, the toolkit's own connections go on as before.
                        cut = false;
                        WriteCopy();
                        if (!bus_ && !ending_) TellAnswers();
                        if (relay_) {
                            relay_->SetStuck(false);
                            std::fprintf(stderr, "The session bus answers again: the desktop's menu and accessibility%s are back.\n",
                                         input_ ? " and the input method" : "");
                        }
                        watchUntil = Clock::now() + kConnecting;
                    }
                }
            } else if (known && held) {
                // A daemon that answers, or a key answered meanwhile, leaves the line as it is:
                // the user's thread is busy with something else, and is looked at again later.
                // So does a daemon still at work on a machine too busy to give it the processor
                // in time, for a while: cut, it would lose the accent of a dead key typed then.
                // The daemon's process is the other end of the watch's line (as it was when last
                // open); a daemon too starved to have taken that line is looked at where its
                // address file names it.
                const auto daemonProcess = [this] { return line_.Peer() > 0 ? line_.Peer() : DaemonProcessOf(seen_); };
                const TWork before = WorkOf(daemonProcess());
                const TDaemonLine::Reply reply = line_.Answers(daemon_, daemonLength_, now + kAnswer);
                const TWork after = WorkOf(daemonProcess());
                // A bus whose process cannot be looked at (never reached, gone from view, or in
                // another process namespace) is given the same while as one at work: only a bus
                // that does not answer for that long, or does not answer while doing nothing, is
                // stuck. Gone on without, the program would lose the answers of the desktop's
                // menu and accessibility that a slow bus still gives.
                const bool maySlow = MayBeSlow(before, after, bus_);
                if (reply == TDaemonLine::Reply::Answered || answered_ == posted_) {
                    postedAt_ = Clock::now();
                    gone = gone && reply == TDaemonLine::Reply::Refused;
                } else if (bus_ && reply == TDaemonLine::Reply::Refused && !ToolkitSpeaksTo(daemon_, daemonLength_)) {
                    // No bus listens there (it has gone, or there never was one): the toolkit's
                    // lines to it have ended with it, and a new one fails at once. Nothing of it
                    // holds the user's thread, and there is nothing to cut. (A refusal while the
                    // toolkit still has a line open is no bus gone: what stands before it, a
                    // proxy, may refuse new lines and keep the old.)
                    postedAt_ = Clock::now();
                    gone = true;
                } else if (maySlow && Clock::now() - postedAt_ < kAtWork) {
                    // asked again at the next look
                } else {
                    // Said once a cut, so that a user (and a failed test) can tell why a dead key
                    // typed then was not composed.
                    const auto heldMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - postedAt_).count();
                    const char* why = !before.known || !after.known ? "its process could not be looked at"
                                      : after.running || after.ticks > before.ticks ? "at work, past the bound"
                                                                                    : "not at work";
                    if (bus_)
                        std::fprintf(stderr,
                                     "The session bus did not answer for %lld ms (%s); the program goes on without it "
                                     "(the desktop's menu, accessibility%s) %s.\n",
                                     static_cast<long long>(heldMs), why, input_ ? ", the input method" : "",
                                     relay_ ? "until it answers again" : "for the rest of the run");
                    else
                        std::fprintf(stderr,
                                     "The input method's daemon did not answer for %lld ms (%s); keys go on without it "
                                     "until it answers again.\n",
                                     static_cast<long long>(heldMs), why);
                    Cut();
                    cut = true;
                    askedAt = Clock::now();
                }
            }
            lock.lock();
            rest = bus_ && started_ && asleep_ && !ending_ && !cut && (line_.Open() || gone) && answered_ == posted_ &&
                   Clock::now() >= watchUntil;
        }
    }

    const std::string daemonFile_, copyFolder_, copyFile_;
    // The session bus is kept (asked whenever the user's thread is held), and the input method
    // speaks through what is kept (its compositions are looked after).
    const bool bus_, input_;
    TBusRelay* const relay_ = nullptr;
    std::string seen_;  // the daemon's file as last read (watch thread, and before it starts)
    // The keys the user's thread composes itself while the daemon is not there.
    std::unique_ptr<TComposer> composer_;
    sockaddr_un daemon_{};
    socklen_t daemonLength_ = 0;
    TDaemonLine line_;
    std::atomic<bool> keys_{false};
    // The daemon's address as the user's thread reads it.
    mutable std::mutex addressMutex_;
    sockaddr_un shared_{};
    socklen_t sharedLength_ = 0;
    // The user's thread: whether the daemon composes, and the toolkit's lines it began on.
    bool composing_ = false;
    std::vector<ino_t> composedOn_;
    // What the daemon shows as being composed; the keys composed here while it is not there, and
    // whether the field is being shown what they compose.
    QString shown_;
    bool showingOwn_ = false;
    std::atomic<std::uint64_t> posted_{0}, answered_{0};
    Clock::time_point postedAt_;
    std::atomic<bool> started_{false}, ending_{false};
    // The user's thread: asleep in its event loop, or awake since then (in the clock's ticks).
    std::atomic<bool> asleep_{false};
    std::atomic<Clock::rep> busySince_{0};
    // The watch has cut a line of the toolkit's at least once. Before that, a composition the
    // watch sees no line under is one whose lines it cannot see at all (an address written
    // otherwise than the system names the socket), and is left alone.
    std::atomic<bool> cutOnce_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

// The relay between the toolkit and the session bus, in a folder of its own.
struct TRelayed {
    std::string folder;
    std::unique_ptr<TBusRelay> relay;
    ~TRelayed()
    {
        relay.reset();
        if (!folder.empty()) ::rmdir(folder.c_str());
    }
};

std::unique_ptr<TRelayed> Relay(const std::string& busAddress)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && runtime[0] == '/' ? runtime : "/tmp") + "/vyn-bus.XXXXXX";
    if (!::mkdtemp(pattern.data())) return nullptr;
    auto relayed = std::make_unique<TRelayed>();
    relayed->folder = pattern;
    relayed->relay = TBusRelay::Start(busAddress, pattern);
    if (!relayed->relay) return nullptr;
    return relayed;
}

// The input method's daemon, and the session bus; the relay goes after the watch that tells it.
std::unique_ptr<TRelayed> gBusRelay;
std::unique_ptr<TWatch> gWatch, gBusWatch;

}  // namespace

void Prepare()
{
    if (gWatch || gBusWatch) return;
    const char* module = std::getenv("QT_IM_MODULE");
    const bool ibus = module && std::string(module) == "ibus";
    // Through the portal the toolkit asks the session bus about each key, and waits for it as it
    // would for the daemon: the bus carries the input method, and no daemon is watched.
    const char* portal = std::getenv("IBUS_USE_PORTAL");
    const bool throughPortal =
        ibus && ((portal && *portal && std::string(portal) != "0") || ::access("/.flatpak-info", F_OK) == 0);
    // The session bus is kept whatever the input method, unless the program already goes on
    // without one.
    // The toolkit speaks to it through the program's relay, so that a bus that stops answering
    // for a while is taken back when it answers again.
    if (const std::string bus = SessionBusAddress(); !bus.empty() && bus != kNoBus) {
        gBusRelay = Relay(bus);
        if (gBusRelay) SetEnvironment("DBUS_SESSION_BUS_ADDRESS", gBusRelay->relay->Address());
        gBusWatch = std::make_unique<TWatch>(bus, throughPortal, gBusRelay ? gBusRelay->relay.get() : nullptr);
    }
    // Asked for the toolkit's own compose handling (or for nothing, or XIM, which this toolkit
    // takes as the same), the keys are composed here, in the same way as while the daemon is away.
    const std::string asked = module ? module : "";
    if (asked.empty() || asked == "compose" || asked == "xim") {
        gWatch = std::make_unique<TWatch>();
        InputContext::Prepare(false);
        return;
    }
    if (!ibus || throughPortal) return;
    const std::string daemonFile = DaemonAddressFile();
    if (daemonFile.empty()) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && runtime[0] == '/' ? runtime : "/tmp") + "/vyn-ibus.XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    gWatch = std::make_unique<TWatch>(daemonFile, pattern);
    SetEnvironment("IBUS_ADDRESS_FILE", gWatch->CopyFile());
    InputContext::Prepare(true);
}

void Start()
{
    for (TWatch* watch : {gWatch.get(), gBusWatch.get()})
        if (watch) watch->Started();
    InputContext::Started();
}

void Ending()
{
    for (TWatch* watch : {gWatch.get(), gBusWatch.get()})
        if (watch) watch->Ending();
}

void Stop()
{
    gWatch.reset();
    gBusWatch.reset();
    gBusRelay.reset();
}

std::string ComposedBy(const std::vector<unsigned>& keysyms) { return TComposer::ComposedOnce(keysyms); }

}  // namespace vyn::InputMethodWatch
