// The program's own composing reads the user's compose table on a thread of its own while the
// program sets variables of its environment on others (it does as it starts: the input method's
// address file, the session's names). A variable added moves the whole environment; a reader
// not under the environment's lock then reads freed memory (seen as a crash at the start).
#include "platform/core/Environment.h"
#include "platform/gui/InputMethodWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <xkbcommon/xkbcommon-keysyms.h>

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
    EXPECT_EQ(InputMethodWatch::ComposedBy({XKB_KEY_dead_circumflex, XKB_KEY_x}), "");

    SetEnvironment("HOME", before ? kept.c_str() : nullptr);
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace vyn
