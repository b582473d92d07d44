// The desktop's session bus and accessibility bus take connections and never answer (their
// daemon stopped, or a session's leftover): the program starts within a few seconds all the
// same, with the input method reached through the desktop's portal and accessibility asked for,
// and takes keys and clicks as it does without them. A program that met them on the user's
// thread never showed its main window.
#include <sys/socket.h>
#include <sys/un.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, DesktopBusesThatNeverAnswerHoldNothingUp)
{
    // A listener that never takes a connection: the kernel takes it for it, and what the
    // program says waits there unread.
    const std::string path = Data("bus");
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Kept listening to the end: closed, it would end the connections waiting on it.
    const std::unique_ptr<int, void (*)(int*)> closeAtEnd(new int(bus), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof un.sun_path);
    std::memcpy(un.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr*>(&un), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1)), 0);
    ASSERT_EQ(::listen(bus, 64), 0);
    extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + path;
    extraEnv_["AT_SPI_BUS_ADDRESS"] = "unix:path=" + path;
    extraEnv_["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    extraEnv_["QT_IM_MODULE"] = "ibus";
    extraEnv_["IBUS_USE_PORTAL"] = "1";

    // Each bus is given a second; the rest is the program's own start on a busy machine. Every
    // key typed arrives, without the input method.
    StartsAndTakesATypedValue("0.25");
}

// The bus programs (dbus-launch, dbus-daemon) that run on the display: started by the test, or
// by the bus library for the program it runs in. With a home folder given, only those that run
// with that home: the program's own, which inherit its environment. Display numbers are reused
// as soon as a server ends, and another run's bus program may still name the number this test's
// server took.
std::vector<pid_t> BusProgramsOn(const std::string& display, const std::string& home = "")
{
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(e.path() / "comm");
        std::string program;
        if (!std::getline(comm, program) || (program != "dbus-launch" && program != "dbus-daemon")) continue;
        std::ifstream environ(e.path() / "environ", std::ios::binary);
        bool onDisplay = false, ofHome = home.empty();
        for (std::string var; std::getline(environ, var, '\0');) {
            onDisplay = onDisplay || var == "DISPLAY=" + display;
            ofHome = ofHome || var == "HOME=" + home;
        }
        if (onDisplay && ofHome) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

std::string MachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (std::getline(in, id) && !id.empty()) return id;
    }
    return {};
}

// No session bus is named and the runtime folder holds none, as in a session started without
// the desktop's own. The bus library would run dbus-launch to find the bus another program
// started for the display, or to start one. Here the display's bus is stopped: the program
// starts within seconds all the same and takes keys. A program that let the library look for
// it never showed its main window.
TEST_P(KeyboardComesBack, WithNoSessionBusNamedAStoppedOneOnTheDisplayHoldsNothingUp)
{
    const std::string launch = InPath("dbus-launch");
    ASSERT_FALSE(launch.empty()) << "dbus-x11 is needed (scripts/install-deps.sh)";
    // Without one the bus library looks for no bus through the display at all.
    if (MachineId().empty()) GTEST_SKIP() << "the machine has no id (scripts/install-deps.sh makes one)";
    const std::unique_ptr<void, std::function<void(void*)>> endAtEnd(reinterpret_cast<void*>(1), [&](void*) {
        for (const pid_t p : BusProgramsOn(Display())) {
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
        }
    });
    const std::string said = Run({launch, "--autolaunch=" + MachineId(), "--sh-syntax"});
    const auto at = said.find("DBUS_SESSION_BUS_PID=");
    ASSERT_NE(at, std::string::npos) << "no bus started for the display: " << said;
    const pid_t bus = static_cast<pid_t>(std::stol(said.substr(at + 21)));
    ASSERT_GT(bus, 0);
    ASSERT_TRUE(vyn::test::HoldStill(bus));
    removedEnv_.insert("DBUS_SESSION_BUS_ADDRESS");
    StartsAndTakesATypedValue("0.5");
}

// The same session without a bus, and none on the display: the program starts no bus of its
// own, which would go on running after it.
TEST_P(KeyboardComesBack, WithNoSessionBusNamedNoneIsStartedForTheProgram)
{
    ASSERT_FALSE(InPath("dbus-launch").empty()) << "dbus-x11 is needed (scripts/install-deps.sh)";
    const std::unique_ptr<void, std::function<void(void*)>> endAtEnd(reinterpret_cast<void*>(1), [&](void*) {
        for (const pid_t p : BusProgramsOn(Display())) ::kill(p, SIGKILL);
    });
    removedEnv_.insert("DBUS_SESSION_BUS_ADDRESS");
    StartsAndTakesATypedValue("0.5");
    EXPECT_TRUE(BusProgramsOn(Display(), Home()).empty()) << "a bus was started on the display for the program";
}

// A desktop's accessibility launcher, on the desktop's session bus, names its bus on the display
// and says accessibility is on; that bus's daemon is stopped. The program starts within seconds
// all the same and takes keys. A program that connected to it on the user's thread, as the first
// window showed, never showed its main window.
TEST_P(KeyboardComesBack, AnAccessibilityBusThatIsStoppedHoldsNothingUp)
{
    const std::string launcherProgram = "/usr/libexec/at-spi-bus-launcher";
    ASSERT_EQ(::access(launcherProgram.c_str(), X_OK), 0) << "at-spi2-core is needed (scripts/install-deps.sh)";
    const SessionBus bus = StartSessionBus();
    ASSERT_FALSE(bus.address.empty());
    const pid_t session = bus.pid;
    pid_t launcher = -1, a11y = -1;
    const std::unique_ptr<void, std::function<void(void*)>> endAtEnd(reinterpret_cast<void*>(1), [&](void*) {
        for (pid_t p : {a11y, launcher, session}) {
            if (p <= 0) continue;
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
        }
        if (launcher > 0) ::waitpid(launcher, nullptr, 0);
    });
    extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = bus.address;
    launcher = StartOther({launcherProgram, "--launch-immediately", "--a11y=1"});
    // Up once it has named its bus on the display, and started the bus's daemon, its child.
    ASSERT_TRUE(Within(30000, [&] {
        return Run({InPath("xprop"), "-display", Display(), "-root", "AT_SPI_BUS"}).find("unix:") != std::string::npos;
    })) << "the launcher named no bus on the display";
    ASSERT_TRUE(Within(30000, [&] {
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(e.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            std::istringstream rest(line.substr(line.rfind(')') + 1));
            std::string state;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == launcher) a11y = static_cast<pid_t>(std::stol(e.path().filename().string()));
        }
        return a11y > 0;
    })) << "the launcher started no bus";
    ASSERT_TRUE(vyn::test::HoldStill(a11y));
    StartsAndTakesATypedValue("0.75");
}

// The desktop's session bus, up when the program starts, stops answering later while the toolkit
// waits for it on the user's thread for something other than a key: as the program ends, the
// menu bar it gave the desktop's global menu is taken back from the menu's registrar (the bus
// stopped, as a hung daemon); as accessibility's launcher registers again, the toolkit asks it
// whether accessibility is on (every piece between the program and the bus passed 4 s late each
// way, 8 s a question; the launcher itself, and the test, speak to the bus at once). The program
// is held no longer than its own bound: it ends within seconds of the session's request, and its
// window takes each key at once. A bus that answers is left alone, the launcher registering
// again or not: the program joins the accessibility bus, and the menu bar is given to the
// registrar and taken back at the end. A bus gone on without that answers again is taken back
// on the connections the toolkit had: the menu bar is taken back from the registrar at the end.
// A program that waited on the bus was held 25 s for each of the registrar's two questions as it
// ended, and 8 s for each of the launcher's two; one that cut the toolkit's lines to a bus that
// did not answer lost the desktop's menu and accessibility for the rest of the run.
TEST_P(KeyboardComesBack, TheSessionBusHoldsTheProgramOnlyWithinItsOwnBound)
{
    const std::string send = InPath("dbus-send"), launcherProgram = "/usr/libexec/at-spi-bus-launcher";
    ASSERT_TRUE(!send.empty() && ::access(launcherProgram.c_str(), X_OK) == 0)
        << "dbus-send and at-spi2-core are needed (scripts/install-deps.sh)";
    enum class Bus { Answers, StoppedBeforeTheEnd, LateAsTheLauncherRegistersAgain, LateThenAtOnceAgain };
    struct Row {
        const char* name;
        Bus bus;
        bool registrar;  // a global menu: the menu bar is not in the window, and Alt+F opens no menu
    };
    const Row rows[] = {
        {"the bus answers", Bus::Answers, true},
        {"the bus stopped before the end, with a global menu", Bus::StoppedBeforeTheEnd, true},
        {"the bus 8 s late as accessibility's launcher registers again", Bus::LateAsTheLauncherRegistersAgain, false},
        {"the bus 8 s late as the launcher registers again, then at once again, with a global menu", Bus::LateThenAtOnceAgain, true},
    };
    constexpr long long kGivesUpMs = 650, kDbusTimeOutMs = 25000;
    constexpr int kLateMs = 4000;
    const auto msSince = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    // The first quoted value of a dbus-send reply.
    const auto quoted = [](const std::string& reply) {
        const auto from = reply.find('"'), to = from == std::string::npos ? from : reply.find('"', from + 1);
        return to == std::string::npos ? std::string() : reply.substr(from + 1, to - from - 1);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SessionBus bus = StartSessionBus();
        ASSERT_FALSE(bus.address.empty());
        const std::string& address = bus.address;
        const pid_t session = bus.pid;
        pid_t registrar = -1, launcher = -1;
        const std::string log = Data("registrar.log");
        const std::unique_ptr<void, std::function<void(void*)>> endAtEnd(reinterpret_cast<void*>(1), [&](void*) {
            ::kill(session, SIGCONT);
            StopProgram();
            EndLine();
            Stop(launcher);  // it ends its accessibility bus with it
            Stop(registrar);
            ::kill(session, SIGKILL);
            extraEnv_.clear();
            std::filesystem::remove(log);
        });
        const auto onSession = [&](const std::vector<std::string>& call) {
            std::vector<std::string> args{send, "--bus=" + address, "--print-reply"};
            args.insert(args.end(), call.begin(), call.end());
            return Run(args);
        };
        // The connection that owns the launcher's name; empty while none does.
        const auto launcherOwner = [&] {
            return quoted(onSession({"--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetNameOwner", "string:org.a11y.Bus"}));
        };
        // One of the connections to the accessibility bus the launcher names is the program's.
        const auto onTheAccessibilityBus = [&] {
            const std::string a11y = quoted(onSession({"--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"}));
            if (a11y.empty()) return false;
            const auto ask = [&](const std::string& member, const std::string& arg) {
                std::vector<std::string> args{send, "--bus=" + a11y, "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                              "org.freedesktop.DBus." + member};
                if (!arg.empty()) args.push_back("string:" + arg);
                return Run(args);
            };
            std::stringstream names(ask("ListNames", ""));
            for (std::string word; names >> word;) {
                if (word.rfind("\":", 0) != 0) continue;
                if (ask("GetConnectionUnixProcessID", quoted(word)).find("uint32 " + std::to_string(Program())) != std::string::npos)
                    return true;
            }
            return false;
        };
        const auto registrarHeard = [&](const std::string& what) {
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                if (line == what) return true;
            return false;
        };
        extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = address;
        if (row.registrar) {
            registrar = ::fork();
            if (registrar == 0) ServeAsMenuRegistrar(address, log);
            ASSERT_TRUE(Within(10000, [&] { return registrarHeard("(owned)"); })) << "the registrar did not take its name";
        }
        // The launcher is the desktop's: it speaks to the bus itself, and only the program meets
        // the line before it.
        const auto startLauncher = [&] {
            const std::string programs = extraEnv_["DBUS_SESSION_BUS_ADDRESS"];
            extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = address;
            launcher = StartOther({launcherProgram, "--launch-immediately", "--a11y=1"});
            extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = programs;
        };
        startLauncher();
        ASSERT_TRUE(Within(30000, [&] { return !launcherOwner().empty(); })) << "the launcher did not register";
        // The program speaks to the bus through a line of the test's own; so does the desktop it
        // believes it runs in.
        ASSERT_TRUE(LineBefore(address, 0));
        extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = LineAddress();
        extraEnv_["XDG_CURRENT_DESKTOP"] = "GNOME";
        extraEnv_["QT_ACCESSIBILITY"] = "1";
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
        ASSERT_TRUE(HasKeyboard(main_));
        if (row.registrar) {
            ASSERT_TRUE(Within(10000, [&] { return registrarHeard("RegisterWindow"); })) << "the registrar was given no menu bar";
        }
        ASSERT_TRUE(Within(10000, onTheAccessibilityBus)) << "the program did not join the accessibility bus";

        // The launcher registers again, as when the desktop restarts it.
        const auto launcherAgain = [&] {
            // The bus may still name the one stopped for a while after it has gone.
            const std::string before = launcherOwner();
            Stop(launcher);
            startLauncher();
            ASSERT_TRUE(Within(30000, [&] {
                const std::string owner = launcherOwner();
                return !owner.empty() && owner != before;
            })) << "the launcher did not register again";
        };
        if (row.bus == Bus::Answers) {
            ASSERT_NO_FATAL_FAILURE(launcherAgain());
        } else if (row.bus == Bus::LateAsTheLauncherRegistersAgain) {
            LineDelays(kLateMs);
            ASSERT_NO_FATAL_FAILURE(launcherAgain());
            // The program hears of it a delay later, and asks it twice, a round trip each. For as
            // long as that would hold a program that waits on the bus, and more, each Alt+F opens
            // the File menu at once (ShownAfter, as FileMenuShown measures it).
            long long longest = 0;
            for (const auto until = Clock::now() + std::chrono::milliseconds(5 * kLateMs); Clock::now() < until;) {
                const std::set<std::string> before = Shown();
                const auto sent = KeysSent({"alt+f"});
                const std::string menu = NewWindowSince(before);
                ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
                longest = std::max(longest, ShownAfter(sent));
                Keys({"Escape"});
                ASSERT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
                Keys({"Escape"});
            }
            EXPECT_LT(longest, vyn::test::OwnBoundLimitMs(kGivesUpMs, 3000, 2 * kLateMs))
                << "the window took a key after " << longest << " ms";
        } else if (row.bus == Bus::LateThenAtOnceAgain) {
            // Held long enough to be gone on without; then the line passes everything at once
            // again: the program takes the bus back, on the connections it had.
            LineDelays(kLateMs);
            ASSERT_NO_FATAL_FAILURE(launcherAgain());
            ASSERT_TRUE(Within(6 * kLateMs, [&] { return ProgramSaid().find("The session bus did not answer") != std::string::npos; }))
                << "the program did not go on without the bus: " << ProgramSaid();
            LineDelays(0);
            ASSERT_TRUE(Within(10000, [&] { return ProgramSaid().find("The session bus answers again") != std::string::npos; }))
                << "the program did not take the bus back: " << ProgramSaid();
        } else {
            ASSERT_TRUE(vyn::test::HoldStill(session));
        }

        // The session asks the program to end: nothing was changed, so it ends without a question.
        const auto asked = Clock::now();
        ASSERT_EQ(::kill(Program(), SIGTERM), 0);
        const bool ended = Ended(static_cast<int>(3 * kDbusTimeOutMs));
        const long long took = msSince(asked);
        EXPECT_TRUE(ended) << endedHow_;
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kGivesUpMs, 5000, kDbusTimeOutMs))
            << "the program ended " << took << " ms after the session asked it to";
        // Taken back from a bus that answers again, too: the toolkit's own connection is still on it.
        if (row.registrar && (row.bus == Bus::Answers || row.bus == Bus::LateThenAtOnceAgain)) {
            EXPECT_TRUE(registrarHeard("UnregisterWindow")) << "the menu bar was not taken back from the registrar";
        }
        const bool cut = ProgramSaid().find("The session bus did not answer") != std::string::npos;
        EXPECT_EQ(cut, row.bus != Bus::Answers) << ProgramSaid();
    }
}

}  // namespace keyboard_comes_back
