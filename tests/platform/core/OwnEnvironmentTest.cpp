// The environment a test program gives its tests: nothing of the caller's desktop session is
// left that the program, the toolkit or the programs they start would read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestEnvironment.h"

namespace vyn::test {
namespace {

TEST(OwnEnvironment, NothingOfTheCallersSessionReachesATest)
{
    // What a user's desktop session, a laboratory's terminal or a sandboxed one has set.
    struct Var {
        const char* name;
        const char* value;
    };
    const Var session[] = {
        {"CUPS_SERVER", "printhost.lab:631"},     {"CUPS_ENCRYPTION", "Required"},
        {"CUPS_USER", "labuser"},                 {"PRINTER", "DesktopPrinter"},
        {"QT_IM_MODULE", "ibus"},                 {"XMODIFIERS", "@im=ibus"},
        {"GTK_IM_MODULE", "ibus"},                {"IBUS_USE_PORTAL", "1"},
        {"IBUS_ADDRESS_FILE", "/home/u/.config/ibus/bus/x-unix-0"},
        {"IBUS_ENABLE_SYNC_MODE", "0"},           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"},
        {"AT_SPI_BUS_ADDRESS", "unix:path=/run/user/1000/at-spi/bus"},
        {"SESSION_MANAGER", "local/desk:@/tmp/.ICE-unix/4242,unix/desk:/tmp/.ICE-unix/4242"},
        {"GNOME_KEYRING_CONTROL", "/run/user/1000/keyring"}, {"KDE_SESSION_UID", "1000"},
        {"LANG", "de_DE.UTF-8"},                  {"LC_NUMERIC", "de_DE.UTF-8"},
        {"LANGUAGE", "de:en"},                    {"TZ", "Pacific/Chatham"},
        {"DISPLAY", ":0"},                        {"WAYLAND_DISPLAY", "wayland-0"},
        {"XAUTHORITY", "/run/user/1000/gdm/Xauthority"}, {"XKB_DEFAULT_OPTIONS", "compose:ralt"},
        {"XCOMPOSEFILE", "/home/u/.XCompose"},    {"XDG_CONFIG_HOME", "/home/u/.config"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"},    {"HOME", "/home/u"},
        {"VYN_CONFIG_DIR", "/home/u/vyn"},        {"TMPDIR", "/home/u/tmp dir"},
        {"QT_SCALE_FACTOR", "1.25"},
    };
    for (const Var& v : session) ::setenv(v.name, v.value, 1);

    UseOwnEnvironment();

    for (const Var& v : session) {
        const char* now = std::getenv(v.name);
        EXPECT_TRUE(now == nullptr || std::string(now) != v.value) << v.name << " is still the caller's: " << now;
    }
    // What the tests rely on instead.
    EXPECT_STREQ(std::getenv("LANG"), "C.UTF-8");
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_STREQ(std::getenv("TMPDIR"), "/tmp");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(home.rfind("/tmp/vyn-test-home.", 0), 0u) << home;
    for (const char* own : {"CUPS_SERVER", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(own);
        ASSERT_NE(value, nullptr) << own;
        EXPECT_NE(std::string(value).find(home + "/"), std::string::npos) << own << "=" << value;
    }
}

}  // namespace
}  // namespace vyn::test
