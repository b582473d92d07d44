// The desktop's session bus as the program's watch meets it while the toolkit waits for it on the
// user's thread: slow on a busy machine (its daemon gets a processor only now and then), stopped,
// or gone. A bus that is only slow is waited for and kept: the toolkit's line to it stays, and
// its question is answered. Only a stopped one is gone on without, within the watch's bound (the
// toolkit's question is answered for it), and said to be; once it is continued and answers
// again, it is said to be back, and the toolkit's same line asks it and is answered. A bus that
// is not there at all is no bus that does not answer. A watch that cut a slow bus, or cut the
// toolkit's lines to a stopped one, left the program without the desktop's menu and
// accessibility for the rest of the run.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeldBack.h"
#include "HeldStill.h"
#include "Patience.h"
#include "SessionBusDaemon.h"
#include "platform/gui/InputMethodWatch.h"

namespace vyn {
namespace {

using Clock = std::chrono::steady_clock;

// A session bus daemon of the test's own, as the desktop runs it.
class Bus : public vyn::test::SessionBusDaemon {
public:
    // The daemon is held back for `ms`, as a busy machine holds it (HeldBack.h). The loop's
    // process; -1 when the daemon could not be held back.
    pid_t HeldBack(int ms) const { return vyn::test::HoldBack(Pid(), ms); }
};

// What the program writes on its error stream while it lives.
class Said {
public:
    Said() : path_(std::filesystem::temp_directory_path() / ("vyn-said-" + std::to_string(::getpid())))
    {
        std::fflush(stderr);
        kept_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~Said()
    {
        Restore();
        std::filesystem::remove(path_);
    }
    std::string Text()
    {
        std::fflush(stderr);
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void Restore()
    {
        if (kept_ < 0) return;
        std::fflush(stderr);
        ::dup2(kept_, 2);
        ::close(kept_);
        kept_ = -1;
    }
    std::filesystem::path path_;
    int kept_ = -1;
};

// The user's thread handles its events for a while, as a program the user works in does.
void Handle(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(SessionBusWatch, OnlyAStuckBusIsGoneOnWithout)
{
    enum class State { SlowOnABusyMachine, Stopped, Gone };
    struct Row {
        const char* name;
        State state;
    };
    const Row rows[] = {
        {"slow on a busy machine: held back 2 s from before the watch starts", State::SlowOnABusyMachine},
        {"stopped", State::Stopped},
        {"gone: nothing listens at its address", State::Gone},
    };
    constexpr int kHeldBackMs = 2000;
    constexpr long long kGivesUpMs = 650, kDbusTimeOutMs = 25000;
    const std::string before = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bus bus;
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon is needed (scripts/install-deps.sh)";
        const std::string address = row.state == State::Gone ? "unix:path=" + std::filesystem::temp_directory_path().string() +
                                                                   "/vyn-no-bus-" + std::to_string(::getpid())
                                                             : bus.Address();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        Said said;
        InputMethodWatch::Prepare();
        // The toolkit's line to the bus, made while it answers, at the address the program gives it.
        const QString name = QStringLiteral("toolkit");
        QDBusConnection toolkit = QDBusConnection::connectToBus(QString::fromStdString(std::getenv("DBUS_SESSION_BUS_ADDRESS")), name);
        ASSERT_EQ(toolkit.isConnected(), row.state != State::Gone) << toolkit.lastError().message().toStdString();
        pid_t loop = -1;
        if (row.state == State::SlowOnABusyMachine) {
            loop = bus.HeldBack(kHeldBackMs);
            ASSERT_GT(loop, 0) << "the bus could not be held back";
        }
        InputMethodWatch::Start();
        Handle(300);
        if (row.state == State::Stopped) {
            ASSERT_TRUE(vyn::test::HoldStill(bus.Pid()));
        }
        // The toolkit asks the bus on the user's thread and waits for the answer.
        const auto asked = Clock::now();
        bool answered = false;
        if (toolkit.isConnected()) {
            const QDBusReply<bool> reply = toolkit.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
            answered = reply.isValid() && reply.value();
        } else {
            QThread::msleep(1500);  // busy with work of its own
        }
        const long long took = MsSince(asked);
        if (loop > 0) ::waitpid(loop, nullptr, 0);
        ::kill(bus.Pid(), SIGCONT);
        Handle(1000);
        bool back = false, answeredAgain = false;
        if (row.state == State::Stopped) {
            const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long long>(5000 * vyn::test::Patience()));
            while (!back && Clock::now() < until) {
                Handle(100);
                back = said.Text().find("The session bus answers again") != std::string::npos;
            }
            const QDBusReply<bool> reply = toolkit.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
            answeredAgain = reply.isValid() && reply.value();
        }
        const bool kept = toolkit.isConnected();
        InputMethodWatch::Ending();
        InputMethodWatch::Stop();
        const std::string text = said.Text();
        const bool cut = text.find("The session bus did not answer") != std::string::npos;
        switch (row.state) {
        case State::SlowOnABusyMachine:
            EXPECT_TRUE(answered) << "the toolkit's question went unanswered after " << took << " ms";
            EXPECT_TRUE(kept) << "the toolkit's line to the bus was cut";
            EXPECT_FALSE(cut) << text;
            break;
        case State::Stopped:
            EXPECT_FALSE(answered);
            EXPECT_TRUE(cut) << text;
            EXPECT_TRUE(back) << text;
            EXPECT_TRUE(kept) << "the toolkit's line to the bus was lost";
            EXPECT_TRUE(answeredAgain) << "the toolkit's question went unanswered once the bus was back";
            EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kGivesUpMs, 5000, kDbusTimeOutMs))
                << "the user's thread waited " << took << " ms for the stopped bus";
            break;
        case State::Gone:
            EXPECT_FALSE(cut) << text;
            break;
        }
        QDBusConnection::disconnectFromBus(name);
    }
    if (before.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else ::setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
}

}  // namespace
}  // namespace vyn
