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
#include <future>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "StalledFolder.h"
#include "StallingFolder.h"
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
    // Rows whose folder answers until the row makes it stop (after the open): call is unused, this
    // runs instead, and the library holds left once the folder answers again.
    std::function<std::string(test::StallingFolder& folder, const std::string& path)> afterOpen = {};
    std::string left = {};
};

const std::string kLibrary = "MNAMone\r\nMETH1\r\n";

std::string Said(bool done, const char* what, int error) { return done ? std::string(what) : WriteFaultText(error); }
// The same for a step of an append, which keeps its reason.
std::string Said(bool done, const char* what, const FileAppend& file) { return Said(done, what, file.Result().error); }

// An append of the method library opened, written to while the folder answered, then stalled.
std::string Appended(test::StallingFolder& folder, const std::string& path, bool change,
                     const std::function<std::string(FileAppend&)>& then)
{
    folder.Put("VYN.MTW", kLibrary);
    FileAppend file(path);
    if (!file.Open()) return "not opened";
    if (change && !(file.Patch(0, "MNAD") && file.Append("MNAMtwo\r\n"))) return "not changed";
    folder.Stall();
    return then(file);
}

// Every read and write here gives up after a request left unanswered for a look's bound.
struct ShortRequestWait {
    ShortRequestWait() { SetRequestWaitMs(kLookWaitMs); }
    ~ShortRequestWait() { SetRequestWaitMs(-1); }
};

TEST(StalledFolder, EveryWayToAFileGivesUpWithinItsBoundAndSaysWhy)
{
    ShortRequestWait shortWait;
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
        // The folder stops answering after the file was opened.
        {"a held library's read", kLookWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             folder.Put("VYN.MTW", kLibrary);
             FileHold hold;
             if (hold.Hold(path, 100) != FileHold::Held) return std::string("not held");
             folder.Stall();
             std::string content;
             const bool read = hold.Read(content);
             return Said(read, "read", errno);
         }, kLibrary},
        {"a held library let go", kLookWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             folder.Put("VYN.MTW", kLibrary);
             FileHold hold;
             if (hold.Hold(path, 100) != FileHold::Held) return std::string("not held");
             folder.Stall();
             hold.Release();
             return Said(FolderAnswers(folder.Path()), "let go", ETIMEDOUT);
         }, kLibrary},
        {"a shared file's lock let go", kLookWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             folder.Put("VYN.MTW", kLibrary);
             {
                 const FileLock lock(path, 100);
                 if (!lock.Locked()) return lock.FaultText();
                 folder.Stall();
             }
             return Said(FolderAnswers(folder.Path()), "let go", ETIMEDOUT);
         }, kLibrary},
        {"a library append's read", kLookWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             return Appended(folder, path, false, [](FileAppend& file) {
                 char tag[4];
                 const bool read = file.ReadAt(0, tag, 4);
                 return Said(read, "read", file);
             });
         }, kLibrary},
        {"an append", kWriteWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             return Appended(folder, path, false, [](FileAppend& file) {
                 const bool done = file.Append("MNAMtwo\r\n");
                 return Said(done, "appended", file);
             });
         }, kLibrary},
        {"a patch", kWriteWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             return Appended(folder, path, false, [](FileAppend& file) {
                 const bool done = file.Patch(0, "MNAD");
                 return Said(done, "patched", file);
             });
         }, kLibrary},
        {"an append's close", kWriteWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             return Appended(folder, path, true, [](FileAppend& file) {
                 const bool done = file.Commit();
                 return Said(done, "committed", file);
             });
         }, kLibrary},
        {"an append put back", kWriteWaitMs, {}, [](test::StallingFolder& folder, const std::string& path) {
             return Appended(folder, path, true, [](FileAppend& file) {
                 const bool done = file.Rollback();
                 return Said(done, "put back", file);
             });
         }, kLibrary},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder of its own per row: each call meets the stall first, not the mark of an earlier one.
        test::TempConfigDir config;
        const std::string folder = config.Path();
        std::optional<test::StalledFolder> stalled;
        std::optional<test::StallingFolder> stalling;
        if (row.afterOpen) {
            stalling.emplace(folder);
            if (!stalling->Works()) GTEST_SKIP() << stalling->Why();
        } else {
            stalled.emplace(folder);
            if (!stalled->Stalls()) GTEST_SKIP() << stalled->Why();
        }
        auto call = [&] { return row.afterOpen ? row.afterOpen(*stalling, folder + "/VYN.MTW") : row.call(folder); };
        // Called on a thread of the test's own: a call that waits on the folder for good fails the
        // row instead of holding the suite, and ends once the folder is unmounted.
        auto within = [&](int ms, std::string& why) {
            std::promise<std::string> said;
            std::future<std::string> saying = said.get_future();
            std::thread caller([&call, said = std::move(said)]() mutable { said.set_value(call()); });
            const auto start = Clock::now();
            const bool ended = saying.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
            if (ended) why = saying.get();
            const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            return std::make_pair(std::move(caller), ended ? tookMs : -1);
        };
        std::string why, again;
        auto [first, tookMs] = within(row.boundMs + 4000, why);
        EXPECT_NE(tookMs, -1) << "the caller waited on the folder for good";
        EXPECT_LT(tookMs, row.boundMs + 1500) << "the caller waited on the folder";
        EXPECT_NE(why.find(kNotAnswering), std::string::npos) << "said: " << why;
        // Asked again while the folder still does not answer: at once.
        std::thread second;
        if (tookMs != -1) {
            auto [caller, againMs] = within(2000, again);
            second = std::move(caller);
            EXPECT_TRUE(againMs >= 0 && againMs < 500) << "a folder that did not answer was waited for again";
        }
        if (stalling) {
            // The folder answers again: what the caller was told was left out never lands.
            stalling->Answer();
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (!FolderAnswers(folder) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(FolderAnswers(folder)) << "the folder was never asked again";
            if (first.joinable() && tookMs != -1) first.join();
            if (second.joinable()) second.join();
            EXPECT_EQ(stalling->Content("VYN.MTW"), row.left);
        }
        stalled.reset();
        stalling.reset();
        if (first.joinable()) first.join();
        if (second.joinable()) second.join();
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
    ShortRequestWait shortWait;
    test::TempConfigDir folder;
    const std::string path = folder.Path() + "/Demo.plt";
    std::ofstream(path) << "old";
    gSyncHeldMs = RequestWaitMs() + 1000;
    SetFileFaultHook(SlowSync);
    const FileResult r = ReplaceFile(path, "new");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, ETIMEDOUT);
    EXPECT_FALSE(FolderAnswers(folder.Path()));
    // The helper's flush ends; the folder answers again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(4 * RequestWaitMs());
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
    ShortRequestWait shortWait;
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
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), RequestWaitMs() + 1500);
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

namespace vyn {
namespace {

// A look at a name is made of requests of its folder, some of several (a name followed part by
// part, a stat and a trial of the write bits): on a folder that answers each request slowly, each
// is waited for as one request, never as their sum, so what the look answers is what it would
// answer on a folder at hand, and the folder is still asked afterwards. Each request takes longer
// than a short bound in all and under the request bound, the sum of a look's requests longer than
// that bound.
TEST(StalledFolder, ALookAtANameInAFolderAnsweringSlowlyAnswersAsOnAFolderAtHand)
{
    using namespace std::chrono_literals;
    constexpr auto kRequest = 1100ms;
    struct Bound {
        Bound() { SetRequestWaitMs(2800); }
        ~Bound() { SetRequestWaitMs(-1); }
    } bound;
    struct LookRow {
        const char* what;
        // The look at a file standing in the folder, linked from outside; answers what it found.
        std::function<std::string(const std::string& file, const std::string& link)> look;
        // What it answers on a folder at hand ("FILE" stands for the file's name).
        std::string answer;
    };
    const LookRow rows[] = {
        {"a stat", [](const std::string& file, const std::string&) {
             struct stat st {};
             const int error = StatWithin(file, st);
             return error ? ReadFaultText(error) : std::to_string(st.st_size);
         }, "3"},
        {"a link followed for a write", [](const std::string&, const std::string& link) { return ResolveWriteTarget(link); },
         "FILE"},
        {"the one spelling of a name", [](const std::string& file, const std::string&) { return FilePathIdentity(file + "/../VYN.INI"); },
         "FILE"},
        {"the one spelling through a link", [](const std::string&, const std::string& link) { return FilePathIdentity(link); },
         "FILE"},
        {"a name that must stand", [](const std::string&, const std::string& link) {
             std::string resolved;
             const int error = ResolvedNameWithin(link, resolved);
             return error ? ReadFaultText(error) : resolved;
         }, "FILE"},
        {"a file and its link compared", [](const std::string& file, const std::string& link) {
             return std::string(SameFile(file, link) ? "same" : "not the same");
         }, "same"},
        {"the write bits", [](const std::string& file, const std::string&) {
             const int error = WriteRefusal(file);
             return error ? ReadFaultText(error) : std::string("writable");
         }, "writable"},
        {"the settings' write bits", [](const std::string& file, const std::string&) {
             return std::string(IsReadOnlyProfile(file) ? "read-only" : "writable");
         }, "writable"},
    };
    // Each row on a folder of its own, all at once: the rows' waits overlap.
    struct Ran {
        std::string said, file;
        long long tookMs = -1;
        bool answers = false;
        std::string why;
    };
    std::vector<Ran> ran(std::size(rows));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        threads.emplace_back([&, i] {
            char made[] = "/tmp/vyn-slowlook-XXXXXX";
            if (!::mkdtemp(made)) return;
            const std::string root = made, folder = root + "/m", link = root + "/link.ini";
            fs::create_directory(folder);
            {
                test::StallingFolder slow(folder);
                if (!slow.Works()) {
                    ran[i].why = slow.Why();
                } else {
                    slow.Put("VYN.INI", "[a]");
                    ran[i].file = folder + "/VYN.INI";
                    fs::create_symlink(ran[i].file, link);
                    slow.SlowBy(kRequest);
                    const auto start = Clock::now();
                    ran[i].said = rows[i].look(ran[i].file, link);
                    ran[i].tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                    ran[i].answers = FolderAnswers(folder);
                }
            }
            std::error_code ec;
            fs::remove_all(root, ec);
        });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        if (!ran[i].why.empty()) GTEST_SKIP() << ran[i].why;
        const std::string answer = rows[i].answer == "FILE" ? ran[i].file : rows[i].answer;
        EXPECT_EQ(ran[i].said, answer) << "after " << ran[i].tookMs << " ms";
        EXPECT_TRUE(ran[i].answers) << "a folder that answered was taken as not answering";
    }
}

// The program reads its settings a value at a time, the whole file for each: a start of hundreds
// of values on a folder answering each request after seconds waited minutes. Held per step, the
// values of one step come from one read of each file; what the program writes, and what another
// program wrote before the next step, are read as they stand.
TEST(StalledFolder, TheSettingsOfOneStepAreReadOnceAndAnewAfterIt)
{
    using namespace std::chrono_literals;
    struct Held {
        Held() { HoldSettingsReadsPerStep(true); }
        ~Held() { HoldSettingsReadsPerStep(false); }
    } held;
    char made[] = "/tmp/vyn-slowsettings-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string root = made, folder = root + "/m", ini = folder + "/VYN.INI";
    fs::create_directory(folder);
    std::string text = "[a]\n";
    for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    long long tookMs = -1;
    std::string value, written, another, anew;
    {
        test::StallingFolder slow(folder);
        if (!slow.Works()) GTEST_SKIP() << slow.Why();
        slow.Put("VYN.INI", text);
        slow.SlowBy(150ms);
        ProfileFile file(ini);
        const auto start = Clock::now();
        int read = 0;
        for (int i = 0; i < 40; ++i) read += file.Read("a", "k" + std::to_string(i), value) && value == std::to_string(i);
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(read, 40);
        slow.SlowBy(0ms);
        // The program's own write is read back in the same step.
        EXPECT_TRUE(file.Write("a", "k1", "mine"));
        file.Read("a", "k1", written);
        // Another program's change is seen from the next step on.
        slow.Put("VYN.INI", "[a]\nk2=theirs\n");
        file.Read("a", "k2", another);
        SettingsStepOver();
        file.Read("a", "k2", anew);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    // One read of the file is a few requests; forty were forty times as many.
    EXPECT_LT(tookMs, 20 * 150) << "the file was read for each value";
    EXPECT_EQ(written, "mine");
    EXPECT_EQ(another, "2") << "a step saw another program's change midway";
    EXPECT_EQ(anew, "theirs") << "the next step did not read the file anew";
}

}  // namespace
}  // namespace vyn
