// The locks of the files the program shares with other programs (the settings file, the registry
// store), met by another program that holds them: a flock holder (the flock command) and an fcntl
// holder (a lockf of another process). A write waits for the lock no longer than its bound, is
// then left out with the reason noted, and a run of writes waits once; a lock name or a settings
// file that is a pipe refuses at once; a holder that lets go lets the next write through.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "LockHolder.h"
#include "TempConfigDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Registry.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 1000;

using Holder = test::LockHolder::Kind;
using test::LockHolder;

struct SharedFile {
    const char* name;
    std::string (*path)();
    bool (*write)(const std::string& value);
};

const SharedFile kFiles[] = {
    {"settings", [] { return ProfileFile::ResolvePath("VYN.INI"); },
     [](const std::string& v) { return ProfileFile("VYN.INI").Write("application", "port", v); }},
    {"registry", [] { return RegistryFilePath(HKEY_LOCAL_MACHINE); },
     [](const std::string& v) {
         const char* key = "Software\\Talvorne\\Vyn\\Setup";
         return RegCreateKey(HKEY_LOCAL_MACHINE, key) == ERROR_SUCCESS &&
                RegSetValue(HKEY_LOCAL_MACHINE, key, "IniDataDir", REG_SZ, v.c_str(), v.size() + 1) == ERROR_SUCCESS;
     }},
};

long long SharedLockMsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class SharedLockWait : public ::testing::Test {
protected:
    void SetUp() override { FileHold::SetChangeWaitMs(kWaitMs); }
    void TearDown() override { FileHold::SetChangeWaitMs(-1); }
};

TEST_F(SharedLockWait, ALockAnotherProgramHoldsIsWaitedForWithinTheBoundAndTheWriteLeftOutAndSaid)
{
    for (const SharedFile& file : kFiles) {
        for (const Holder kind : {Holder::Flock, Holder::Fcntl}) {
            const char* how = kind == Holder::Flock ? "flock" : "fcntl";
            SCOPED_TRACE(std::string(file.name) + " held by " + how);
            test::TempConfigDir dir;
            const std::string path = file.path();
            ASSERT_TRUE(file.write("before"));
            const std::string lockPath = path + ".lock";
            LockHolder holder(kind, lockPath);
            ASSERT_TRUE(holder.Held()) << "the other program did not take the lock";

            auto t = Clock::now();
            EXPECT_FALSE(file.write("while held")) << "written under another program's lock";
            const long long first = SharedLockMsSince(t);
            EXPECT_GE(first, kWaitMs - 50) << "did not wait for the holder at all";
            EXPECT_LT(first, kWaitMs + 3000) << "waited past the bound";
            const std::string why = LeftOutWhy(path);
            EXPECT_NE(why.find(lockPath), std::string::npos) << why;
            EXPECT_NE(why.find("Another program"), std::string::npos) << why;
            // The next write of the run does not wait the bound again.
            t = Clock::now();
            EXPECT_FALSE(file.write("still held"));
            EXPECT_LT(SharedLockMsSince(t), kWaitMs / 2) << "a run of writes waits once per key";

            holder.Release();
            EXPECT_TRUE(file.write("after")) << "the lock let go, the write still failed";
            EXPECT_TRUE(LeftOutWhy(path).empty());
        }
    }
}

TEST_F(SharedLockWait, APipeWhereTheLockOrTheFileIsExpectedRefusesAtOnceAndSaysWhy)
{
    for (const SharedFile& file : kFiles) {
        for (const bool atLock : {true, false}) {
            SCOPED_TRACE(std::string(file.name) + (atLock ? ": its lock a pipe" : ": the file a pipe"));
            test::TempConfigDir dir;
            const std::string path = file.path();
            fs::create_directories(fs::path(path).parent_path());
            const std::string pipe = atLock ? path + ".lock" : path;
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            const auto t = Clock::now();
            EXPECT_FALSE(file.write("value"));
            EXPECT_LT(SharedLockMsSince(t), kWaitMs / 2) << "a pipe was waited on";
            const std::string why = LeftOutWhy(path);
            EXPECT_NE(why.find("not a plain file"), std::string::npos) << why;
            struct stat st {};
            ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
        }
    }
}

}  // namespace
}  // namespace vyn
