// The desktop's session bus and accessibility bus take connections and never answer (their
// daemon stopped, or a session's leftover): the program starts within a few seconds all the
// same, with the input method reached through the desktop's portal and accessibility asked for,
// and takes keys and clicks as it does without them. A program that met them on the user's
// thread never showed its main window.
#include <sys/socket.h>
#include <sys/un.h>

#include <signal.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
// by the bus library for the program it runs in.
std::vector<pid_t> BusProgramsOn(const std::string& display)
{
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(e.path() / "comm");
        std::string program;
        if (!std::getline(comm, program) || (program != "dbus-launch" && program != "dbus-daemon")) continue;
        std::ifstream environ(e.path() / "environ", std::ios::binary);
        for (std::string var; std::getline(environ, var, '\0');)
            if (var == "DISPLAY=" + display) found.push_back(static_cast<pid_t>(std::stol(name)));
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
    ::kill(bus, SIGSTOP);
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
    EXPECT_TRUE(BusProgramsOn(Display()).empty()) << "a bus was started on the display for the program";
}

// A desktop's accessibility launcher, on the desktop's session bus, names its bus on the display
// and says accessibility is on; that bus's daemon is stopped. The program starts within seconds
// all the same and takes keys. A program that connected to it on the user's thread, as the first
// window showed, never showed its main window.
TEST_P(KeyboardComesBack, AnAccessibilityBusThatIsStoppedHoldsNothingUp)
{
    const std::string launcherProgram = "/usr/libexec/at-spi-bus-launcher", dbus = InPath("dbus-daemon");
    ASSERT_TRUE(!dbus.empty() && ::access(launcherProgram.c_str(), X_OK) == 0)
        << "dbus-daemon and at-spi2-core are needed (scripts/install-deps.sh)";
    std::stringstream said(Run({dbus, "--session", "--fork", "--print-address=1", "--print-pid=1"}));
    std::string address, pid;
    std::getline(said, address);
    std::getline(said, pid);
    ASSERT_FALSE(address.empty() || pid.empty()) << "no session bus";
    const pid_t session = static_cast<pid_t>(std::stol(pid));
    pid_t launcher = -1, a11y = -1;
    const std::unique_ptr<void, std::function<void(void*)>> endAtEnd(reinterpret_cast<void*>(1), [&](void*) {
        for (pid_t p : {a11y, launcher, session}) {
            if (p <= 0) continue;
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
        }
        if (launcher > 0) ::waitpid(launcher, nullptr, 0);
    });
    extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = address;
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
    ::kill(a11y, SIGSTOP);
    StartsAndTakesATypedValue("0.75");
}

}  // namespace keyboard_comes_back
