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

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
        EXPECT_LT(took, kBound + 500) << "the question waited past its bound";
    }
}

TEST(MessageBus, ARealBusStoppedAndContinuedAndGone)
{
    RealBus bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("answers")) << "up";
    ::kill(bus.Pid(), SIGSTOP);
    const auto start = Clock::now();
    EXPECT_EQ(Name(AskMessageBus(bus.Address(), 1000)), std::string("silent")) << "stopped";
    EXPECT_LT(MsSince(start), 1500);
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
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EXPECT_EQ(SessionBusAddress(), "");
    EXPECT_TRUE(KeepSilentBusesAway(500).empty());

    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", sessionBefore);
    if (!a11yBefore.empty()) SetEnvironment("AT_SPI_BUS_ADDRESS", a11yBefore);
}

}  // namespace
}  // namespace vyn
