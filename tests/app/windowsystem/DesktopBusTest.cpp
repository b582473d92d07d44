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
