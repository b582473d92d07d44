// The end of a test process whose own test file system stalls with a thread of it blocked there
// (a close whose flush the folder holds): however the process ends, it ends promptly and leaves
// no mount behind, so that no later look under /tmp hangs on it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "Patience.h"
#include "StallingFolder.h"

extern char** environ;

namespace vyn {
namespace {

constexpr const char* kEndVariable = "STALLING_FOLDER_END";
constexpr const char* kFolderVariable = "STALLING_FOLDER_AT";

// From the mount table: a look at the place itself would hang on a stalled mount.
bool MountedAt(const std::string& folder) { return test::StallingFolder::Connection(folder) >= 0; }

// Run as a child: mounts the folder, blocks a thread on it, says "BLOCKED" and ends as asked.
TEST(StallingFolderEnd, OneEndInThisProcess)
{
    const char* end = std::getenv(kEndVariable);
    const char* at = std::getenv(kFolderVariable);
    if (!end || !at) GTEST_SKIP() << "only as the child of AProcessEndingWithAThreadBlockedOnItsStalledMountLeavesNone";
    auto* folder = new test::StallingFolder(at);  // never deleted: the process ends with it
    if (!folder->Works()) {
        std::printf("SKIP %s\n", folder->Why().c_str());
        std::fflush(stdout);
        std::_Exit(77);
    }
    folder->Put("Demo.plt", "plate");
    const int fd = ::open((std::string(at) + "/Demo.plt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    folder->Stall();
    std::thread([fd] { ::close(fd); }).detach();  // its flush is held
    while (folder->Held() == 0) ::usleep(1000);
    std::printf("BLOCKED\n");
    std::fflush(stdout);
    const std::string how = end;
    if (how == "exit") std::exit(0);
    if (how == "abort") {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        std::abort();
    }
    ::pause();  // "killed": the parent kills it
}

struct End {
    const char* how;
    // Sent by the parent once a thread of the child is blocked; 0: none.
    int signal;
};

TEST(StallingFolderEnd, AProcessEndingWithAThreadBlockedOnItsStalledMountLeavesNone)
{
    const std::string self = "/proc/self/exe";  // this very program, even once a rebuild replaced its file
    const std::string top = test::StallingFolder::Point("/tmp") + "/stalling-end-" + std::to_string(::getpid());
    for (const End& row : {End{"exit", 0}, End{"abort", 0}, End{"killed", SIGKILL}}) {
        SCOPED_TRACE(row.how);
        const std::string folder = top + "-" + row.how;
        std::filesystem::create_directories(folder);
        const std::string endVar = std::string(kEndVariable) + "=" + row.how;
        const std::string folderVar = std::string(kFolderVariable) + "=" + folder;
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(const_cast<char*>(endVar.c_str()));
        env.push_back(const_cast<char*>(folderVar.c_str()));
        env.push_back(nullptr);
        std::string program = self, only = "--gtest_filter=StallingFolderEnd.OneEndInThisProcess";
        char* argv[] = {program.data(), only.data(), nullptr};
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);

        std::string said;
        for (char buffer[512]; said.find("BLOCKED") == std::string::npos && said.find("SKIP") == std::string::npos;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (said.find("SKIP") != std::string::npos) {
            ::waitpid(child, nullptr, 0);
            std::filesystem::remove(folder);
            GTEST_SKIP() << said;
        }
        ASSERT_NE(said.find("BLOCKED"), std::string::npos) << said;
        if (row.signal) ::kill(child, row.signal);

        // Its end: prompt, however the folder stalls.
        const auto bound = std::chrono::milliseconds(static_cast<int>(3000 * test::Patience()));
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        bool ended = false;
        while (!(ended = ::waitpid(child, &status, WNOHANG) == child) && std::chrono::steady_clock::now() - start < bound)
            ::usleep(10000);
        EXPECT_TRUE(ended) << "the process did not end within " << bound.count() << " ms";
        EXPECT_FALSE(MountedAt(folder)) << "its mount was left at " << folder;

        // What a process that did not end left is taken away, so that nothing later hangs on it.
        if (const int connection = test::StallingFolder::Connection(folder); connection >= 0) {
            test::StallingFolder::Abort(connection);
            ::umount2(folder.c_str(), MNT_DETACH);
        }
        if (!ended) ::waitpid(child, &status, 0);
        std::filesystem::remove(folder);
    }
}

}  // namespace
}  // namespace vyn
