// The program's own composing reads the user's compose table on a thread of its own while the
// program sets variables of its environment on others (it does as it starts: the input method's
// address file, the session's names). A variable added moves the whole environment; a reader
// not under the environment's lock then reads freed memory (seen as a crash at the start).
#include "platform/core/Environment.h"
#include "platform/gui/InputMethodWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyn {
namespace {

TEST(ComposeTable, IsReadWhileOtherThreadsChangeTheEnvironmentAndGivesTheUsersSequences)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vyn-compose-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    {
        std::ofstream own(home / ".XCompose");
        own << "include \"%L\"\n<dead_circumflex> <x> : \"\u1e8b\"\n";
    }
    const char* before = std::getenv("HOME");
    const std::string kept = before ? before : "";
    SetEnvironment("XCOMPOSEFILE", nullptr);
    SetEnvironment("XDG_CONFIG_HOME", nullptr);
    SetEnvironment("HOME", home.string());

    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (int i = 0; !stop; ++i) {
            SetEnvironment("VYN_COMPOSE_CHURN_" + std::to_string(i % 300), std::string(i % 61, 'x'));
            if (i % 300 == 299)
                for (int k = 0; k < 300; ++k) SetEnvironment("VYN_COMPOSE_CHURN_" + std::to_string(k), nullptr);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    int reads = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        ASSERT_EQ(InputMethodWatch::ComposedBy({XKB_KEY_dead_circumflex, XKB_KEY_e}), "\u00ea");
        ASSERT_EQ(InputMethodWatch::ComposedBy({XKB_KEY_dead_circumflex, XKB_KEY_x}), "\u1e8b") << "the user's own sequence";
        ++reads;
    }
    stop = true;
    churn.join();
    for (int k = 0; k < 300; ++k) SetEnvironment("VYN_COMPOSE_CHURN_" + std::to_string(k), nullptr);
    EXPECT_GT(reads, 2);

    // Without a table of the user's, the locale's table alone.
    std::filesystem::remove(home / ".XCompose");
    EXPECT_EQ(InputMethodWatch::ComposedBy({XKB_KEY_dead_circumflex, XKB_KEY_e}), "\u00ea");
    EXPECT_EQ(InputMethodWatch::ComposedBy({XKB_KEY_dead_circumflex, XKB_KEY_x}), "^x");

    SetEnvironment("HOME", before ? kept.c_str() : nullptr);
    std::filesystem::remove_all(home);
}

// The user's compose table in each form it takes, against what a field shows after the keys: what
// the keyboard library's own compose handling composes from the same table (a line it cannot use
// passed over, the rest composing), the accent given back before a key that completes nothing,
// BackSpace taking back only the accent. A name of the user's that is no plain file holds no
// table: the locale's composes, and a FIFO is never waited on.
TEST(ComposeTable, EachFormOfTheUsersTableComposesAsTheKeyboardLibraryDoes)
{
    enum class Form { None, File, Folder, Fifo };
    struct Row {
        const char* name;
        Form form;
        const char* text;  // of ~/.XCompose
        std::vector<unsigned> keys;
        const char* shows;
    };
    const std::string own = "include \"%L\"\n<dead_circumflex> <x> : \"\u1e8b\"\n";
    const std::string badLine = "include \"%L\"\n<Multi_key> <nosuchkeysym> : \"bad\"\n<Multi_key> <v> <y> : \"vyn\"\n";
    const std::string includes = "include \"%H/more\"\ninclude \"%H/pipe\"\ninclude \"%L\"\n";
    const Row rows[] = {
        {"the locale's: a dead key and a letter", Form::None, "", {XKB_KEY_a, XKB_KEY_dead_circumflex, XKB_KEY_e, XKB_KEY_b}, "a\u00eab"},
        {"the locale's: a key that completes nothing", Form::None, "", {XKB_KEY_x, XKB_KEY_dead_circumflex, XKB_KEY_q, XKB_KEY_x}, "x^qx"},
        {"the locale's: BackSpace takes back the accent", Form::None, "", {XKB_KEY_x, XKB_KEY_dead_circumflex, XKB_KEY_BackSpace, XKB_KEY_x}, "xx"},
        {"the locale's: BackSpace with nothing under way", Form::None, "", {XKB_KEY_x, XKB_KEY_y, XKB_KEY_BackSpace, XKB_KEY_z}, "xz"},
        {"the locale's: Multi with two keys", Form::None, "", {XKB_KEY_Multi_key, XKB_KEY_t, XKB_KEY_m}, "\u2122"},
        {"the locale's: BackSpace inside Multi", Form::None, "", {XKB_KEY_Multi_key, XKB_KEY_t, XKB_KEY_BackSpace, XKB_KEY_t, XKB_KEY_m}, "\u2122"},
        {"the user's own sequence", Form::File, own.c_str(), {XKB_KEY_dead_circumflex, XKB_KEY_x, XKB_KEY_dead_circumflex, XKB_KEY_o}, "\u1e8b\u00f4"},
        {"a line the library cannot use", Form::File, badLine.c_str(), {XKB_KEY_a, XKB_KEY_dead_circumflex, XKB_KEY_e, XKB_KEY_b}, "a\u00eab"},
        {"a line the library cannot use: the lines after it", Form::File, badLine.c_str(), {XKB_KEY_Multi_key, XKB_KEY_v, XKB_KEY_y, XKB_KEY_Multi_key, XKB_KEY_t, XKB_KEY_m}, "vyn\u2122"},
        {"a table without the locale's", Form::File, "<dead_circumflex> <x> : \"X\"\n", {XKB_KEY_dead_circumflex, XKB_KEY_x, XKB_KEY_e}, "Xe"},
        {"files it includes, one a FIFO", Form::File, includes.c_str(), {XKB_KEY_Multi_key, XKB_KEY_m, XKB_KEY_m, XKB_KEY_dead_circumflex, XKB_KEY_e}, "more\u00ea"},
        {"a folder", Form::Folder, "", {XKB_KEY_a, XKB_KEY_dead_circumflex, XKB_KEY_e, XKB_KEY_b}, "a\u00eab"},
        {"a FIFO", Form::Fifo, "", {XKB_KEY_a, XKB_KEY_dead_circumflex, XKB_KEY_e, XKB_KEY_b}, "a\u00eab"},
    };
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vyn-compose-forms-" + std::to_string(::getpid()));
    const char* before = std::getenv("HOME");
    const std::string kept = before ? before : "";
    SetEnvironment("XCOMPOSEFILE", nullptr);
    SetEnvironment("XDG_CONFIG_HOME", nullptr);
    SetEnvironment("HOME", home.string());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        std::ofstream(home / "more") << "<Multi_key> <m> <m> : \"more\"\n";
        ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);
        const std::filesystem::path table = home / ".XCompose";
        if (row.form == Form::File) std::ofstream(table) << row.text;
        if (row.form == Form::Folder) std::filesystem::create_directories(table);
        if (row.form == Form::Fifo) {
            ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0);
        }
        // Read on a thread of the test's own: a reader that waits on the FIFO fails the row.
        auto shows = std::async(std::launch::async, [&] { return InputMethodWatch::ComposedBy(row.keys); });
        if (shows.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // The reader is let go, so that the test can end.
            for (const std::filesystem::path& fifo : {table, home / "pipe"})
                if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
            FAIL() << "the table's reader waits";
        }
        EXPECT_EQ(shows.get(), row.shows);
    }
    SetEnvironment("HOME", before ? kept.c_str() : nullptr);
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace vyn
