// Every way the file service reaches a file (a read, a rewrite, a lock, a held library, a lock
// name, a folder made, a look at a name) and the settings and registry store on top of it, met by
// a folder that stops answering (a file system of the test's own whose daemon reads nothing): each
// gives up within its bound with the folder's own reason, and nothing the caller was told was
// left out lands later.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "StalledFolder.h"
#include "TempConfigDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ConfigDir.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Registry.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kNotAnswering = "does not answer";

struct Row {
    const char* what;
    int boundMs;
    // Runs the call on a file of the stalled folder; answers why it gave up, in the user's words.
    std::function<std::string(const std::string& folder)> call;
};

TEST(StalledFolder, EveryWayToAFileGivesUpWithinItsBoundAndSaysWhy)
{
    const Row rows[] = {
        {"a whole read", kLookWaitMs, [](const std::string& folder) {
             std::string content;
             bool exists = false;
             const bool read = ReadWholeFile(folder + "/VYN.INI", content, &exists);
             const int error = errno;
             return read || !exists ? std::string("read, or taken as missing") : ReadFaultText(error);
         }},
        {"an open for reading", kLookWaitMs, [](const std::string& folder) {
             const int fd = OpenForReading(folder + "/Demo.plt");
             const int error = errno;
             if (fd >= 0) ::close(fd);
             return fd >= 0 ? std::string("opened") : ReadFaultText(error);
         }},
        {"a rewrite", kWriteWaitMs, [](const std::string& folder) {
             const FileResult r = ReplaceFile(folder + "/Demo.plt", "content");
             return r ? std::string("written") : WriteFaultText(r.error);
         }},
        {"a shared file's lock", kLookWaitMs, [](const std::string& folder) {
             const FileLock lock(folder + "/VYN.INI", 100);
             return lock.Locked() ? std::string("locked") : lock.FaultText();
         }},
        {"a library held for a change", kLookWaitMs, [](const std::string& folder) {
             FileHold hold;
             const FileHold::State state = hold.Hold(folder + "/VYN.MTW", 100);
             return state != FileHold::Failed ? std::string("held or missing") : ReadFaultText(hold.Error());
         }},
        {"a lock name of the program's own", kLookWaitMs, [](const std::string& folder) {
             LockNameFault fault;
             int error = 0;
             const int fd = OpenLockName(folder + "/vyn.lock", true, fault, error);
             if (fd >= 0) ::close(fd);
             return fd >= 0 ? std::string("opened") : LockNameFaultText(fault, error);
         }},
        {"a folder made", kLookWaitMs, [](const std::string& folder) {
             const bool made = MakeDirectories(folder + "/registry");
             const int error = errno;
             return made ? std::string("made") : ReadFaultText(error);
         }},
        {"a look at a name", kLookWaitMs, [](const std::string& folder) {
             struct stat st {};
             const int error = StatWithin(folder + "/Demo.plt", st);
             return error == 0 ? std::string("seen") : ReadFaultText(error);
         }},
        {"a settings read", kLookWaitMs, [](const std::string&) {
             std::string value;
             return ProfileFile("VYN.INI").Read("Options", "Mode", value) ? std::string("read") : kNotAnswering;
         }},
        {"a settings write", kLookWaitMs, [](const std::string&) {
             ProfileFile file("VYN.INI");
             return file.Write("Options", "Mode", "1") ? std::string("written") : LeftOutWhy(file.Path());
         }},
        {"a registry store write", kLookWaitMs, [](const std::string&) {
             const long rc = RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Vyn");
             return rc == ERROR_SUCCESS ? std::string("written") : LeftOutWhy(RegistryFilePath(HKEY_LOCAL_MACHINE));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder of its own per row: each call meets the stall first, not the mark of an earlier one.
        test::TempConfigDir config;
        test::StalledFolder stalled(config.Path());
        if (!stalled.Stalls()) GTEST_SKIP() << stalled.Why();
        const auto start = Clock::now();
        const std::string why = row.call(config.Path());
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_LT(tookMs, row.boundMs + 1500) << "the caller waited on the folder";
        EXPECT_NE(why.find(kNotAnswering), std::string::npos) << "said: " << why;
        // Asked again while the folder still does not answer: at once.
        const auto again = Clock::now();
        row.call(config.Path());
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - again).count(), 500)
            << "a folder that did not answer was waited for again";
    }
}

// A rewrite whose flush takes longer than its bound is given up on: the caller hears it was not
// written, and the file stays as it was after the flush ends, with no temporary file left beside it.
std::atomic<int> gSyncHeldMs{0};
int SlowSync(FileStep step)
{
    if (step == FileStep::Sync && gSyncHeldMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gSyncHeldMs.load()));
    return 0;
}

TEST(StalledFolder, ARewriteGivenUpOnNeverLandsLater)
{
    test::TempConfigDir folder;
    const std::string path = folder.Path() + "/Demo.plt";
    std::ofstream(path) << "old";
    gSyncHeldMs = kWriteWaitMs + 1000;
    SetFileFaultHook(SlowSync);
    const FileResult r = ReplaceFile(path, "new");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, ETIMEDOUT);
    EXPECT_FALSE(FolderAnswers(folder.Path()));
    // The helper's flush ends; the folder answers again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(4 * kWriteWaitMs);
    while (!FolderAnswers(folder.Path()) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetFileFaultHook(nullptr);
    gSyncHeldMs = 0;
    ASSERT_TRUE(FolderAnswers(folder.Path())) << "the folder was never asked again";
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "old") << "a write the caller was told was left out landed later";
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 1) << "a temporary file was left beside the file";
    // And the next write goes through.
    EXPECT_TRUE(ReplaceFile(path, "new"));
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "new");
}

}  // namespace
}  // namespace vyn

namespace vyn {
namespace {

// A library held for a change whose folder stops answering before the change is written: the
// change is left out within a rewrite's bound with the folder's reason, and the file keeps what it
// held once the folder answers again.
TEST(StalledFolder, ALibraryChangeIsLeftOutWithinItsBound)
{
    test::TempConfigDir folder;
    const std::string path = folder.Path() + "/VYN.MTW";
    std::ofstream(path) << "listed";
    FileHold hold;
    ASSERT_EQ(hold.Hold(path, 100), FileHold::Held);
    FileResult written;
    {
        test::StalledFolder stalled(folder.Path());
        if (!stalled.Stalls()) GTEST_SKIP() << stalled.Why();
        const auto start = Clock::now();
        written = hold.Replace("changed");
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), kWriteWaitMs + 1500);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(WriteFaultText(written.error).find("does not answer"), std::string::npos) << WriteFaultText(written.error);
    hold.Release();
    // The folder answers again once the helper's look has failed with the file system's end.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!FolderAnswers(folder.Path()) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "listed");
}

}  // namespace
}  // namespace vyn
