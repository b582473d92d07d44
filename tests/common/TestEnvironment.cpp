#include "TestEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vyn::test {
namespace {

std::string gOwnHome;

// Variables removed: the caller's, which would point the program at its print server, input
// method, bus, session, display or settings; whole families by their prefix.
bool Foreign(const std::string& name)
{
    static const char* const kNames[] = {
        "IPP_PORT", "PRINTER", "LPDEST",
        "XMODIFIERS", "CLUTTER_IM_MODULE", "SDL_IM_MODULE",
        "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "SESSION_MANAGER", "DESKTOP_SESSION",
        "NO_AT_BRIDGE", "AT_SPI_BUS_ADDRESS",
        "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
        "LANG", "LANGUAGE", "LOCPATH", "TZ", "TZDIR", "TMPDIR", "HOME", "MAIL",
    };
    for (const char* n : kNames)
        if (name == n) return true;
    // Whole families: the print client's, the input method's (its address file, its portal and
    // sync choices are read by the program and the toolkit's plugin), the desktops', the
    // toolkits', the keyboard's.
    for (const char* prefix : {"LC_", "XDG_", "VYN_", "QT_", "CUPS_", "IBUS_", "GTK_", "GNOME_", "KDE_", "XKB_",
                               "XCOMPOSE"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

void UseOwnEnvironment()
{
    // The toolkit's platform is the one test choice a caller makes (offscreen by default; xcb to
    // watch a test), and the only QT_ variable kept.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string keptPlatform = platform ? platform : "";
    std::vector<std::string> names;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) names.emplace_back(*e, static_cast<std::size_t>(eq - *e));
    }
    for (const std::string& n : names)
        if (Foreign(n)) ::unsetenv(n.c_str());
    if (!keptPlatform.empty()) ::setenv("QT_QPA_PLATFORM", keptPlatform.c_str(), 1);

    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ::setenv("TMPDIR", "/tmp", 1);
    char pattern[] = "/tmp/vyn-test-home.XXXXXX";
    // Called again, the program keeps the home it made first: one folder, removed at its end.
    const bool first = gOwnHome.empty();
    if (!first || ::mkdtemp(pattern)) {
        if (first) gOwnHome = pattern;
        const std::string run = gOwnHome + "/run";
        ::mkdir(run.c_str(), 0700);
        ::setenv("HOME", gOwnHome.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        // No print server and no session bus unless a test starts its own: the names point into
        // the folder, where none listens, so that neither the machine's print server (its
        // client.conf, its default socket) nor a bus started on demand is met.
        ::setenv("CUPS_SERVER", (run + "/no-print-server").c_str(), 1);
        ::setenv("CUPS_SERVERROOT", (gOwnHome + "/cups").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + run + "/no-bus").c_str(), 1);
        // Removed by the process that made it only: a forked child that ends leaves it.
        static const pid_t maker = ::getpid();
        if (first) std::atexit([] {
            if (::getpid() != maker || gOwnHome.empty()) return;
            std::error_code ec;
            std::filesystem::remove_all(gOwnHome, ec);
        });
    }
}

}  // namespace vyn::test
