// A desktop's message bus in every state the program may meet it at its start: answering at once
// or late, taking the connection and never answering, stopped and continued, gone, closing the
// line, refusing the user; behind every kind of address. Asked within the bound, a bus that
// does not answer is found silent without waiting longer, and only a silent one is left out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeldStill.h"
#include "Patience.h"
#include "platform/core/Environment.h"
#include "platform/core/MessageBus.h"

namespace vyn {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A bus of the test's own on a local socket, answering as it is told.
class FakeBus {
public:
    enum class Way { Greets, Late, Never, NeverTakes, Closes, Refuses, SilentAfterOk };

    FakeBus(Way way, int lateMs = 0, bool abstract = false) : way_(way), lateMs_(lateMs)
    {
        static int count = 0;
        const std::string name = "vyn-bus-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        socklen_t len = 0;
        if (abstract) {
            std::memcpy(un.sun_path + 1, name.data(), name.size());
            len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            address_ = "unix:abstract=" + name;
        } else {
            path_ = std::filesystem::temp_directory_path() / name;
            std::memcpy(un.sun_path, path_.c_str(), path_.string().size());
            len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path_.string().size() + 1);
            address_ = "unix:path=" + path_.string();
        }
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&un), len), 0) << std::strerror(errno);
        // A listener that never takes a connection: its queue is full at once.
        EXPECT_EQ(::listen(fd_, way_ == Way::NeverTakes ? 0 : 16), 0);
        if (way_ == Way::NeverTakes) {
            // Fill the queue with a connection of the test's own, never taken.
            filler_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            (void)::connect(filler_, reinterpret_cast<sockaddr*>(&un), len);
            return;
        }
        EXPECT_EQ(::pipe2(stop_, O_CLOEXEC), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeBus()
    {
        if (thread_.joinable()) {
            (void)::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {fd_, filler_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
        if (!path_.empty()) std::filesystem::remove(path_);
    }
    const std::string& Address() const { return address_; }
    // The socket's path, for a bus library that takes the runtime folder's bus.
    const std::filesystem::path& Path() const { return path_; }

private:
    // Reads what the client sends until text holds the ending, or the test ends.
    bool ReadUntil(int c, std::string& text, const std::string& ending, std::size_t least = 0)
    {
        while (ending.empty() ? text.size() < least : text.find(ending) == std::string::npos) {
            pollfd p[2] = {{c, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || p[1].revents) return false;
            char buf[256];
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) return false;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    // What the bus says; a client that has gone meanwhile is no fault.
    static void Say(int c, const std::string& text) { (void)::send(c, text.data(), text.size(), MSG_NOSIGNAL); }
    bool Stopped(int ms)
    {
        pollfd p{stop_[0], POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Serve()
    {
        std::vector<int> held;
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || p[1].revents) break;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            held.push_back(c);
            if (way_ == Way::Closes) {
                ::close(c);
                held.pop_back();
                continue;
            }
            std::string text;
            if (!ReadUntil(c, text, "\r\n")) break;
            if (way_ == Way::Never) continue;
            if (way_ == Way::Late && Stopped(lateMs_)) break;
            if (way_ == Way::Refuses) {
                Say(c, "REJECTED EXTERNAL\r\n");
                continue;
            }
            Say(c, "OK 0123456789abcdef0123456789abcdef\r\n");
            if (way_ == Way::SilentAfterOk) continue;
            text.clear();
            // BEGIN, then the Hello message: its fixed header and fields.
            if (!ReadUntil(c, text, "Hello")) break;
            Say(c, std::string(32, '\x02'));
        }
        for (int c : held) ::close(c);
    }

    Way way_;
    int lateMs_;
    int fd_ = -1, filler_ = -1;
    int stop_[2] = {-1, -1};
    std::filesystem::path path_;
    std::string address_;
    std::thread thread_;
};

// A session bus daemon, as the desktop runs it; its address, or empty when there is none here.
class RealBus {
public:
    RealBus()
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            vyn::test::GroupOfItsOwn();  // stopped by a test
            ::dup2(out[1], 1);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        address_ = line;
    }
    ~RealBus() { Kill(); }
    void Kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// A line of the test's own before a bus, in a process of its own, that holds every byte for a
// while each way and spins meanwhile: a bus at work on a busy machine, slow to answer but never
// stuck. Held still (SIGSTOP), it is a stopped bus. It takes a few connections at a time.
// Handed on, its socket is made ready by another process, which starts it and then only waits,
// as a desktop's service manager starts a bus.
class BusyLine {
public:
    BusyLine(const std::string& busAddress, int delayMs, bool handedOn = false)
    {
        const std::optional<std::vector<BusAddressEntry>> entries = ParseBusAddress(busAddress);
        if (!entries || entries->empty()) return;
        const BusAddressEntry& e = entries->front();
        sockaddr_un bus{};
        bus.sun_family = AF_UNIX;
        socklen_t busLength = 0;
        if (const auto p = e.keys.find("path"); p != e.keys.end()) {
            std::memcpy(bus.sun_path, p->second.data(), std::min(p->second.size(), sizeof bus.sun_path - 1));
            busLength = sizeof bus;
        } else if (const auto a = e.keys.find("abstract"); a != e.keys.end()) {
            std::memcpy(bus.sun_path + 1, a->second.data(), std::min(a->second.size(), sizeof bus.sun_path - 2));
            busLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + a->second.size());
        } else {
            return;
        }
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() / ("vyn-busy-line-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove(path_);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un own{};
        own.sun_family = AF_UNIX;
        std::memcpy(own.sun_path, path_.c_str(), std::min(path_.string().size(), sizeof own.sun_path - 1));
        int ready[2];
        if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
            ::pipe2(ready, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            vyn::test::GroupOfItsOwn();  // stopped by a test
            // It listens itself: the process at the other end of a connection is the one that
            // listens, as a bus daemon is.
            if (::listen(listener, 16) != 0) ::_exit(1);
            if (handedOn && ::fork() != 0) {
                (void)!::write(ready[1], "", 1);
                for (;;) ::pause();
            }
            if (!handedOn) (void)!::write(ready[1], "", 1);
            Run(listener, bus, busLength, delayMs);
            ::_exit(0);
        }
        ::setpgid(pid_, pid_);  // as the child does: in its group before the test may stop it
        ::close(listener);
        ::close(ready[1]);
        char c;
        const bool listening = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!listening) return;
        address_ = "unix:path=" + path_.string();
    }
    ~BusyLine()
    {
        if (pid_ > 0) {
            // Its group: the line, and the one it was handed on to.
            ::kill(-pid_, SIGCONT);
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!path_.empty()) std::filesystem::remove(path_);
    }
    BusyLine(const BusyLine&) = delete;
    BusyLine& operator=(const BusyLine&) = delete;
    const std::string& Address() const { return address_; }
    pid_t Pid() const { return pid_; }

private:
    // The child: no memory is asked for (the test may have threads), every buffer is its own.
    struct Way {
        int from = -1, to = -1;
        char bytes[65536];
        std::size_t length = 0;
        Clock::time_point since;
    };
    static void Run(int listener, const sockaddr_un& bus, socklen_t busLength, int delayMs)
    {
        static Way ways[16];  // two a connection
        for (;;) {
            pollfd fds[17];
            fds[0] = {listener, POLLIN, 0};
            bool holding = false;
            for (int i = 0; i < 16; ++i) {
                Way& w = ways[i];
                if (w.length > 0 && Clock::now() - w.since >= std::chrono::milliseconds(delayMs)) {
                    for (std::size_t sent = 0; sent < w.length;) {
                        const ssize_t n = ::send(w.to, w.bytes + sent, w.length - sent, MSG_NOSIGNAL);
                        if (n <= 0) break;
                        sent += static_cast<std::size_t>(n);
                    }
                    w.length = 0;
                }
                holding = holding || w.length > 0;
                fds[1 + i] = {w.length == 0 ? w.from : -1, POLLIN, 0};
            }
            // Spins while it holds bytes: at work, as a bus the machine gives the processor late.
            if (::poll(fds, 17, holding ? 0 : -1) < 0 && errno != EINTR) return;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int upstream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                int free = 0;
                while (free < 16 && ways[free].from >= 0) free += 2;
                if (client < 0 || upstream < 0 || free >= 16 ||
                    ::connect(upstream, reinterpret_cast<const sockaddr*>(&bus), busLength) != 0) {
                    ::close(client);
                    ::close(upstream);
                } else {
                    ways[free].from = ways[free + 1].to = client;
                    ways[free].to = ways[free + 1].from = upstream;
                }
            }
            for (int i = 0; i < 16; ++i) {
                Way& w = ways[i];
                if (w.from < 0 || !(fds[1 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(w.from, w.bytes, sizeof w.bytes, MSG_DONTWAIT);
                if (n > 0) {
                    w.length = static_cast<std::size_t>(n);
                    w.since = Clock::now();
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    // Either end gone: the connection ends both ways.
                    Way& other = ways[i ^ 1];
                    ::close(w.from);
                    ::close(w.to);
                    w.from = w.to = other.from = other.to = -1;
                    w.length = other.length = 0;
                }
            }
        }
    }

    pid_t pid_ = -1;
    std::filesystem::path path_;
    std::string address_;
};

// A TCP listener that takes connections and never answers.
class TcpNever {
public:
    TcpNever()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in);
        ::listen(fd_, 16);
        socklen_t len = sizeof in;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &len);
        port_ = ntohs(in.sin_port);
    }
    ~TcpNever() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The desktop's accessibility launcher on a session bus, and the accessibility bus it starts;
// an empty address when there is none here.
class Launcher {
public:
    static constexpr const char* kProgram = "/usr/libexec/at-spi-bus-launcher";

    Launcher(const std::string& session, bool on, const std::filesystem::path& runDir)
    {
        if (::access(kProgram, X_OK) != 0) return;
        std::filesystem::create_directories(runDir);
        // Made before the fork: the child only execs.
        std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + session, "XDG_RUNTIME_DIR=" + runDir.string(),
                                        "HOME=" + runDir.string(), "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        pid_ = ::fork();
        if (pid_ == 0) {
            // It, or the bus it starts, is stopped by a test.
            vyn::test::GroupOfItsOwn();
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execle(kProgram, kProgram, "--launch-immediately", on ? "--a11y=1" : "--a11y=0", nullptr, envp.data());
            ::_exit(127);
        }
        ::close(null);
        // Ready once it answers on the session bus, with its bus started.
        for (int i = 0; i < 100 && address_.empty(); ++i) {
            const LauncherReply r = AskAccessibilityLauncher(session, true, 2000);
            if (r.answer == BusAnswer::Answers && !r.address.empty()) address_ = r.address;
            else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int i = 0; i < 50 && BusPid() <= 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~Launcher()
    {
        for (pid_t p : {BusPid(), pid_}) {
            if (p <= 0) continue;
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
        }
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }
    // The accessibility bus's daemon: the launcher's child.
    pid_t BusPid() const
    {
        if (pid_ <= 0) return -1;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == pid_) return static_cast<pid_t>(std::stol(e.path().filename().string()));
        }
        return -1;
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

const char* Name(BusAnswer a)
{
    switch (a) {
    case BusAnswer::Answers: return "answers";
    case BusAnswer::Silent: return "silent";
    case BusAnswer::Unreachable: return "unreachable";
    case BusAnswer::Unknown: return "unknown";
    }
    return "?";
}

TEST(MessageBus, EveryStateOfABusIsToldWithinTheBound)
{
    constexpr int kBound = 1000;
    using Way = FakeBus::Way;
    FakeBus greets(Way::Greets), late300(Way::Late, 300), late3000(Way::Late, 3000), never(Way::Never),
        neverTakes(Way::NeverTakes), closes(Way::Closes), refuses(Way::Refuses), silentAfterOk(Way::SilentAfterOk),
        abstractGreets(Way::Greets, 0, true), abstractNever(Way::Never, 0, true);
    TcpNever tcp;
    const std::string gone = "unix:path=" + (std::filesystem::temp_directory_path() / "vyn-no-such-bus").string();
    struct Row {
        std::string what, address;
        BusAnswer expected;
    };
    const std::vector<Row> rows = {
        {"greets at once", greets.Address(), BusAnswer::Answers},
        {"greets after 0.3 s", late300.Address(), BusAnswer::Answers},
        {"greets after 3 s", late3000.Address(), BusAnswer::Silent},
        {"takes the connection and never answers", never.Address(), BusAnswer::Silent},
        {"never takes the connection (its queue full)", neverTakes.Address(), BusAnswer::Silent},
        {"closes the line at once", closes.Address(), BusAnswer::Unreachable},
        {"refuses the user: it answers all the same", refuses.Address(), BusAnswer::Answers},
        {"takes the user, then never greets", silentAfterOk.Address(), BusAnswer::Silent},
        {"an abstract socket that greets", abstractGreets.Address(), BusAnswer::Answers},
        {"an abstract socket that never answers", abstractNever.Address(), BusAnswer::Silent},
        {"a TCP bus that never answers", "tcp:host=127.0.0.1,port=" + std::to_string(tcp.Port()), BusAnswer::Silent},
        {"a TCP bus named localhost", "tcp:host=localhost,port=" + std::to_string(tcp.Port()), BusAnswer::Silent},
        {"no socket there", gone, BusAnswer::Unreachable},
        {"the library's own dead address", kNoBus, BusAnswer::Unreachable},
        {"a list: the first gone, the next never answers", gone + ";" + never.Address(), BusAnswer::Silent},
        {"a list: the first never answers, the next greets", never.Address() + ";" + greets.Address(), BusAnswer::Silent},
        {"a list: the first gone, the next greets", gone + ";" + greets.Address(), BusAnswer::Answers},
        {"escaped characters in the path", "unix:path=" + greets.Path().parent_path().string() + "/%76yn" +
                                               greets.Path().filename().string().substr(3), BusAnswer::Answers},
        {"started on demand", "autolaunch:", BusAnswer::Unknown},
        {"a name to look up", "tcp:host=bus.example,port=1", BusAnswer::Unknown},
        {"malformed", "unix", BusAnswer::Unreachable},
        {"a broken escape", "unix:path=/tmp/%zz", BusAnswer::Unreachable},
        {"empty", "", BusAnswer::Unreachable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what + ": " + row.address);
        const auto start = Clock::now();
        const BusAnswer got = AskMessageBus(row.address, kBound);
        const long long took = MsSince(start);
        EXPECT_EQ(Name(got), std::string(Name(row.expected)));
        // The margin stretches on a busy machine, never as far as the bus that answers after 3 s.
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kBound, 500, 3000)) << "the question waited past its bound";
    }
}

TEST(MessageBus, ARealBusStoppedAndContinuedAndGone)
{
    RealBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("answers")) << "up";
    ASSERT_TRUE(vyn::test::HoldStill(bus.Pid()));
    const auto start = Clock::now();
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("silent")) << "stopped";
    EXPECT_TRUE(vyn::test::IsHeldStill(bus.Pid())) << "the stopped bus was continued from outside the test";
    EXPECT_LT(MsSince(start), vyn::test::OwnBoundLimitMs(1000, 500, vyn::test::kNeverAnswers));
    ::kill(bus.Pid(), SIGCONT);
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("answers")) << "continued";
    bus.Kill();
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("unreachable")) << "gone";
}

TEST(MessageBus, OnlyASilentBusIsLeftOutOfTheEnvironment)
{
    using Way = FakeBus::Way;
    FakeBus never(Way::Never), greets(Way::Greets);
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    const std::string run = std::getenv("XDG_RUNTIME_DIR");
    const auto keep = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string sessionBefore = keep("DBUS_SESSION_BUS_ADDRESS"), a11yBefore = keep("AT_SPI_BUS_ADDRESS");

    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", never.Address());
    SetEnvironment("AT_SPI_BUS_ADDRESS", greets.Address());
    EXPECT_EQ(KeepSilentBusesAway(500), std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS"});
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), kNoBus);
    EXPECT_EQ(keep("AT_SPI_BUS_ADDRESS"), greets.Address());

    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", greets.Address());
    SetEnvironment("AT_SPI_BUS_ADDRESS", never.Address());
    EXPECT_EQ(KeepSilentBusesAway(500), std::vector<std::string>{"AT_SPI_BUS_ADDRESS"});
    EXPECT_EQ(keep("DBUS_SESSION_BUS_ADDRESS"), greets.Address());
    EXPECT_STREQ(std::getenv("AT_SPI_BUS_ADDRESS"), kNoBus);

    // Unset, the user's bus in the runtime folder is the one the bus library takes.
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", nullptr);
    SetEnvironment("AT_SPI_BUS_ADDRESS", nullptr);
    std::filesystem::create_symlink(never.Path(), run + "/bus");
    // Only a socket counts there: a link to one is what a session may leave, and stat follows it.
    EXPECT_EQ(SessionBusAddress(), "unix:path=" + run + "/bus");
    EXPECT_EQ(KeepSilentBusesAway(500), std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS"});
    std::filesystem::remove(run + "/bus");
    // None named and none there: no bus is looked for through the display, or started.
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EXPECT_EQ(SessionBusAddress(), "");
    EXPECT_EQ(KeepSilentBusesAway(500), std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS"});
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), kNoBus);

    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", sessionBefore);
    if (!a11yBefore.empty()) SetEnvironment("AT_SPI_BUS_ADDRESS", a11yBefore);
}

// Without an accessibility bus in the environment, the toolkit connects to the one named on the
// display and to the one the session bus's launcher names when accessibility is on, and waits
// for the launcher's answers: each way, with the launcher and its bus up, stopped and gone.
TEST(MessageBus, EveryWayTheToolkitFindsTheAccessibilityBusIsAskedWithinTheBound)
{
    if (::access(Launcher::kProgram, X_OK) != 0) GTEST_SKIP() << "at-spi2-core is needed (scripts/install-deps.sh)";
    RealBus session;
    if (session.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    constexpr int kBound = 2000;
    using Way = FakeBus::Way;
    FakeBus never(Way::Never), greets(Way::Greets);
    const auto keep = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string sessionBefore = keep("DBUS_SESSION_BUS_ADDRESS"), a11yBefore = keep("AT_SPI_BUS_ADDRESS");
    const bool alwaysOnBefore = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr;
    const auto runDir = std::filesystem::temp_directory_path() / ("vyn-a11y-" + std::to_string(::getpid()));

    enum class State { None, Up, BusStopped, LauncherStopped };
    struct Row {
        std::string what;
        State launcher;
        bool on;                   // accessibility on, as the launcher says
        std::string env, display;  // the environment's accessibility bus, the display's
        bool alwaysOn;
        bool leftOut;  // accessibility left out
    };
    const std::vector<Row> rows = {
        {"no launcher, nothing named", State::None, false, "", "", false, false},
        {"launcher up, accessibility on", State::Up, true, "", "", false, false},
        {"launcher up, accessibility off", State::Up, false, "", "", false, false},
        {"accessibility on, its bus stopped", State::BusStopped, true, "", "", false, true},
        {"accessibility off, its bus stopped: never connected to", State::BusStopped, false, "", "", false, false},
        {"accessibility off but always taken as on, its bus stopped", State::BusStopped, false, "", "", true, true},
        {"the launcher stopped", State::LauncherStopped, false, "", "", false, true},
        {"the display names a silent bus", State::None, false, "", never.Address(), false, true},
        {"the display names a bus that answers", State::None, false, "", greets.Address(), false, false},
        {"the display names a silent bus, the launcher is up", State::Up, true, "", never.Address(), false, true},
        {"the environment names a bus that answers: nothing else is asked", State::LauncherStopped, true,
         greets.Address(), never.Address(), false, false},
        {"the environment names a silent bus", State::Up, true, never.Address(), "", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<Launcher> launcher;
        pid_t stopped = -1;  // the launcher or its bus, held still for the row
        if (row.launcher != State::None) {
            launcher.emplace(session.Address(), row.on, runDir);
            ASSERT_FALSE(launcher->Address().empty()) << "the launcher did not start";
            if (row.launcher == State::BusStopped || row.launcher == State::LauncherStopped) {
                stopped = row.launcher == State::BusStopped ? launcher->BusPid() : launcher->Pid();
                ASSERT_GT(stopped, 0);
                ASSERT_TRUE(vyn::test::HoldStill(stopped));
            }
        }
        SetEnvironment("DBUS_SESSION_BUS_ADDRESS", session.Address());
        SetEnvironment("AT_SPI_BUS_ADDRESS", row.env.empty() ? nullptr : row.env.c_str());
        SetEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", row.alwaysOn ? "1" : nullptr);
        const auto start = Clock::now();
        const std::vector<std::string> replaced = KeepSilentBusesAway(kBound, row.display);
        const long long took = MsSince(start);
        // What the row asks of a stopped party holds only while it stands.
        if (stopped > 0) {
            EXPECT_TRUE(vyn::test::IsHeldStill(stopped)) << "the stopped party was continued from outside the test";
        }
        if (row.leftOut) {
            EXPECT_EQ(replaced, std::vector<std::string>{"AT_SPI_BUS_ADDRESS"});
            EXPECT_STREQ(std::getenv("AT_SPI_BUS_ADDRESS"), kNoBus);
        } else {
            EXPECT_TRUE(replaced.empty()) << replaced.size() << " replaced";
            EXPECT_EQ(keep("AT_SPI_BUS_ADDRESS"), row.env);
        }
        EXPECT_EQ(keep("DBUS_SESSION_BUS_ADDRESS"), session.Address()) << "the session bus answers";
        // The session bus, the display's bus, the launcher and its bus: each given the bound once.
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(4 * kBound, 1000, vyn::test::kNeverAnswers))
            << "the questions waited past their bounds";
    }
    // The launcher says what the toolkit would be told.
    {
        Launcher on(session.Address(), true, runDir);
        const LauncherReply r = AskAccessibilityLauncher(session.Address(), false, kBound);
        EXPECT_EQ(Name(r.answer), std::string("answers"));
        EXPECT_TRUE(r.enabled);
        EXPECT_EQ(r.address, on.Address());
        EXPECT_EQ(Name(AskMessageBus(r.address, kBound)), std::string("answers"));
    }
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", sessionBefore);
    SetEnvironment("AT_SPI_BUS_ADDRESS", a11yBefore.empty() ? nullptr : a11yBefore.c_str());
    SetEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", alwaysOnBefore ? "1" : nullptr);
    std::filesystem::remove_all(runDir);
}

// A bus slow at the program's start because the machine is busy (its process at work) is waited
// for and kept for the run, whichever bus it is and however the toolkit finds it; only one that
// is stuck (stopped, or asleep with the question unread) is left out, within the first bound.
TEST(MessageBus, ABusOnlySlowAtTheStartIsKeptOnlyAStuckOneIsLeftOut)
{
    if (::access(Launcher::kProgram, X_OK) != 0) GTEST_SKIP() << "at-spi2-core is needed (scripts/install-deps.sh)";
    RealBus session, a11y;
    if (session.Address().empty() || a11y.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    constexpr int kBound = 1000;
    // Four legs of 0.3 s from the greeting to the name, six to the launcher's answers: each
    // question past the bound, all of them together within the while given to buses at work.
    constexpr int kLegMs = 300;
    const auto keep = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string sessionBefore = keep("DBUS_SESSION_BUS_ADDRESS"), a11yBefore = keep("AT_SPI_BUS_ADDRESS");
    const auto runDir = std::filesystem::temp_directory_path() / ("vyn-a11y-slow-" + std::to_string(::getpid()));

    enum class Bus { Session, A11yNamed, A11yOnDisplay, SessionWithLauncher };
    enum class State { AtWork, Stopped };
    struct Row {
        std::string what;
        Bus bus;
        State state;
        std::vector<std::string> leftOut;
        bool handedOn = false;
    };
    const std::vector<Row> rows = {
        {"the session bus at work", Bus::Session, State::AtWork, {}},
        {"the session bus at work, its socket made ready by the process that started it", Bus::Session, State::AtWork, {}, true},
        {"the accessibility bus named in the environment, at work", Bus::A11yNamed, State::AtWork, {}},
        {"the accessibility bus named on the display, at work", Bus::A11yOnDisplay, State::AtWork, {}},
        {"the session bus at work, asked for the launcher's accessibility bus", Bus::SessionWithLauncher, State::AtWork, {}},
        {"the session bus stopped", Bus::Session, State::Stopped, {"DBUS_SESSION_BUS_ADDRESS"}},
        {"the accessibility bus named in the environment, stopped", Bus::A11yNamed, State::Stopped, {"AT_SPI_BUS_ADDRESS"}},
        {"the accessibility bus named on the display, stopped", Bus::A11yOnDisplay, State::Stopped, {"AT_SPI_BUS_ADDRESS"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<Launcher> launcher;
        if (row.bus == Bus::SessionWithLauncher) {
            launcher.emplace(session.Address(), true, runDir);
            ASSERT_FALSE(launcher->Address().empty()) << "the launcher did not start";
        }
        const bool onSession = row.bus == Bus::Session || row.bus == Bus::SessionWithLauncher;
        BusyLine line(onSession ? session.Address() : a11y.Address(), kLegMs, row.handedOn);
        ASSERT_FALSE(line.Address().empty());
        if (row.state == State::Stopped) {
            ASSERT_TRUE(vyn::test::HoldStill(line.Pid()));
        }
        SetEnvironment("DBUS_SESSION_BUS_ADDRESS", onSession ? line.Address() : session.Address());
        SetEnvironment("AT_SPI_BUS_ADDRESS", row.bus == Bus::A11yNamed ? line.Address().c_str() : nullptr);
        const std::string display = row.bus == Bus::A11yOnDisplay ? line.Address() : "";
        const auto start = Clock::now();
        const std::vector<std::string> replaced = KeepSilentBusesAway(kBound, display);
        const long long took = MsSince(start);
        if (row.state == State::Stopped) {
            EXPECT_TRUE(vyn::test::IsHeldStill(line.Pid())) << "the stopped bus was continued from outside the test";
            // Stuck: no longer while than the first bound.
            EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kBound, 1000, vyn::test::kNeverAnswers));
        }
        EXPECT_EQ(replaced, row.leftOut) << replaced.size() << " replaced, after " << took << " ms";
        if (row.leftOut.empty()) {
            EXPECT_EQ(keep("DBUS_SESSION_BUS_ADDRESS"), onSession ? line.Address() : session.Address());
            EXPECT_EQ(keep("AT_SPI_BUS_ADDRESS"), row.bus == Bus::A11yNamed ? line.Address() : "");
        }
        // However slow the buses, the start waits for them within one while for all, and a
        // bound for a stuck one.
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(4000 + kBound, 1000, vyn::test::kNeverAnswers));
    }
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", sessionBefore);
    SetEnvironment("AT_SPI_BUS_ADDRESS", a11yBefore.empty() ? nullptr : a11yBefore.c_str());
    std::filesystem::remove_all(runDir);
}

// What a bus sends, read whole or refused, in either byte order, never past the bytes given.
TEST(MessageBus, BusMessagesAreReadWholeOrRefused)
{
    // A reply to serial 7 holding one string, as a little-endian bus sends it.
    const std::string little = std::string("l\x02\x01\x01", 4) + std::string("\x0a\0\0\0", 4) + std::string("\x09\0\0\0", 4) +
                               std::string("\x0f\0\0\0", 4) + std::string("\x05\x01u\0\x07\0\0\0", 8) +
                               std::string("\x08\x01g\0\x01s\0", 7) + std::string(1, '\0') +
                               std::string("\x05\0\0\0hello\0", 10);
    // The same from a big-endian bus.
    const std::string big = std::string("B\x02\x01\x01", 4) + std::string("\0\0\0\x0a", 4) + std::string("\0\0\0\x09", 4) +
                            std::string("\0\0\0\x0f", 4) + std::string("\x05\x01u\0\0\0\0\x07", 8) +
                            std::string("\x08\x01g\0\x01s\0", 7) + std::string(1, '\0') +
                            std::string("\0\0\0\x05hello\0", 10);
    for (const std::string& bytes : {little, big}) {
        BusMessage m;
        std::size_t used = 0;
        ASSERT_EQ(ReadBusMessage(bytes + "next", m, used), BusRead::Message);
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(m.type, 2);
        EXPECT_EQ(m.serial, 9u);
        EXPECT_EQ(m.replySerial, 7u);
        EXPECT_EQ(m.signature, "s");
        EXPECT_EQ(BusFirstString(m).value_or("?"), "hello");
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_EQ(ReadBusMessage(bytes.substr(0, cut), m, used), BusRead::Incomplete) << "cut at " << cut;
    }
    struct Row {
        std::string what;
        std::size_t at;
        char byte;
    };
    const std::vector<Row> broken = {
        {"no byte order", 0, 'x'},
        {"no type", 1, '\0'},
        {"another version", 3, '\2'},
        {"a field of two letters", 17, '\2'},
        {"a field of a kind not sent", 18, 'q'},
        {"a signature past its field", 28, '\x40'},
    };
    for (const Row& row : broken) {
        std::string bytes = little;
        bytes[row.at] = row.byte;
        BusMessage m;
        std::size_t used = 0;
        EXPECT_EQ(ReadBusMessage(bytes, m, used), BusRead::Malformed) << row.what;
    }
    // A length no bus sends is refused before anything waits for it.
    std::string huge = little;
    huge[7] = '\x7f';
    BusMessage m;
    std::size_t used = 0;
    EXPECT_EQ(ReadBusMessage(huge, m, used), BusRead::Malformed);
}

}  // namespace
}  // namespace vyn
