// The desktop's session bus and accessibility bus take connections and never answer (their
// daemon stopped, or a session's leftover): the program starts within a few seconds all the
// same, with the input method reached through the desktop's portal and accessibility asked for,
// and takes keys and clicks as it does without them. A program that met them on the user's
// thread never showed its main window.
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>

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

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const bool shown = StartProgram({"Demo.plt"});
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    ASSERT_TRUE(shown) << "the program never showed its main window";
    // Each bus is given a second; the rest is the program's own start on a busy machine.
    EXPECT_LT(took, 30) << "the main window took " << took << " s";
    ASSERT_TRUE(HasKeyboard(main_));
    HandledSoFar();
    // Typed into the plate's first well, over the value given to it first, and saved: every key
    // arrived, without the input method.
    ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped("0.25"));
    Keys({"Return", "ctrl+s"});
    HandledSoFar();
    std::ifstream saved(Data("Demo.plt"));
    std::string line;
    while (std::getline(saved, line) && line.rfind("DT96 ", 0) != 0) {
    }
    EXPECT_EQ(line.substr(0, 10), "DT96 0.25;") << "the keys typed did not all arrive";
}

}  // namespace keyboard_comes_back
