// A laboratory system takes every new file of the export folder as soon as it sees it. A file
// that is being written must therefore never show there under a name such a poller takes: a
// poller of the test's own lists the folder all the time while every writer that replaces a
// file writes there over and over, and the file service's seam lists it once more at each step
// of each write (the moments a poller might hit by chance). Every name seen is a final one or
// hidden (a leading dot).
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EvaluatedPlate.h"
#include "document/DocShell.h"
#include "document/QMetod.h"
#include "plate/Profile.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using test::EvaluatedPlate;
using test::ScriptedDialogs;

std::mutex gSeenMutex;
std::set<std::string> gSeen;
std::string gWatched;

void ListWatched()
{
    DIR* dir = ::opendir(gWatched.c_str());
    if (!dir) return;
    std::set<std::string> names;
    while (const dirent* e = ::readdir(dir)) names.insert(e->d_name);
    ::closedir(dir);
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gSeen.insert(names.begin(), names.end());
}

int ListAtEveryStep(FileStep)
{
    ListWatched();
    return 0;
}

// The watched folder, which is also the settings folder while the test runs; both go again
// however the test ends.
struct WatchedFolder {
    WatchedFolder()
    {
        char name[] = "/tmp/vyn_polled_XXXXXX";
        path = ::mkdtemp(name) ? name : "";
        if (const char* config = std::getenv("VYN_CONFIG_DIR")) keptConfig = config;
        hadConfig = std::getenv("VYN_CONFIG_DIR") != nullptr;
        ::setenv("VYN_CONFIG_DIR", path.c_str(), 1);
    }
    ~WatchedFolder()
    {
        SetFileFaultHook(nullptr);
        if (hadConfig) ::setenv("VYN_CONFIG_DIR", keptConfig.c_str(), 1);
        else ::unsetenv("VYN_CONFIG_DIR");
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string path, keptConfig;
    bool hadConfig = false;
};

TEST(HiddenTemporaryFiles, APollerOfTheFolderSeesOnlyWholeFiles)
{
    WatchedFolder watched;
    ASSERT_FALSE(watched.path.empty());
    gWatched = watched.path;
    const std::string folder = watched.path;

    EvaluatedPlate f;
    f.p.GetSample(0)->SetIdent("P1");
    {
        QMetod lib(folder + "/VYN.MTW");
        ASSERT_EQ(lib.AddMethod(f.p, "One", ""), 0);
    }
    std::string demo;
    ASSERT_TRUE(ReadWholeFile(std::string(VYN_SOURCE_DIR) + "/resources/demo/Demo.plt", demo));
    ASSERT_TRUE(WriteFileAtomic(folder + "/plate.plt", demo));
    QDoc plate;
    plate.SetDocPath(folder + "/plate.plt");
    ASSERT_TRUE(plate.InitDoc());

    struct Writer {
        const char* name;
        std::function<bool(int round)> write;
    };
    const Writer writers[] = {
        {"results export",
         [&](int) {
             ScriptedDialogs ui;
             ui.Pick(folder + "/p1_results.csv");
             return f.doc.ExportResults(ui) == 1;
         }},
        {"data export",
         [&](int) {
             ScriptedDialogs ui;
             ui.Pick(folder + "/p1_data.txt");
             return f.doc.ExportData(ui, false) == 1;
         }},
        {"plate save",
         [&](int round) {
             plate.SetSampleName("S" + std::to_string(round), 1);
             return plate.Commit(true);
         }},
        {"method library rewrite",
         [&](int round) {
             QMetod lib(folder + "/VYN.MTW");
             lib.List();
             return lib.Rename(0, "One" + std::to_string(round), "") && lib.Rewrite(0) == 0;
         }},
        {"settings", [&](int round) { return ProfileWriteString("application", "exp_fixes", round % 2 ? "1" : "0") != 0; }},
    };
    const std::set<std::string> finals = {".",           "..",         "VYN.MTW",   "VYN.MTW.lock", "plate.plt",
                                          "p1_results.csv", "p1_data.txt", "VYN.INI", "VYN.INI.lock"};

    gSeen.clear();
    std::atomic<bool> polling{true};
    std::thread poller([&] {
        while (polling) ListWatched();
    });
    SetFileFaultHook(&ListAtEveryStep);
    for (int round = 0; round < 60; ++round)
        for (const Writer& w : writers) EXPECT_TRUE(w.write(round)) << w.name << ", round " << round << ": " << LastDocMessage();
    SetFileFaultHook(nullptr);
    polling = false;
    poller.join();

    bool sawHidden = false;
    for (const std::string& seen : gSeen) {
        if (finals.count(seen)) continue;
        EXPECT_EQ(seen.front(), '.') << "a poller took \"" << seen << "\" for a new file";
        sawHidden = true;
    }
    EXPECT_TRUE(sawHidden) << "the seam saw the writes' temporary files";
}

// A laboratory system's watcher of the export folder takes each file as it is closed after
// writing, or moved in (inotify IN_CLOSE_WRITE, IN_MOVED_TO): only the exports' final names
// arrive there, each whole; a temporary file is never closed in that folder.
TEST(HiddenTemporaryFiles, AWatcherOfTheFolderIsHandedOnlyTheFinishedFiles)
{
    WatchedFolder watched;
    ASSERT_FALSE(watched.path.empty());
    const std::string folder = watched.path;
    EvaluatedPlate f;
    f.p.GetSample(0)->SetIdent("P1");
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    struct Taken {
        std::string name, content;
    };
    std::vector<Taken> taken;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        alignas(inotify_event) char buf[8192];
        for (;;) {
            pollfd p{events, POLLIN, 0};
            const bool more = ::poll(&p, 1, 20) > 0;
            if (!more && !watching) break;
            const ssize_t n = more ? ::read(events, buf, sizeof buf) : 0;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0 || (e->mask & IN_ISDIR)) continue;
                // Taken at once, as such a watcher does.
                std::string content;
                ReadWholeFile(folder + "/" + e->name, content);
                taken.push_back({e->name, content});
            }
        }
    });
    const std::string results = folder + "/p1_results.csv", data = folder + "/p1_data.txt";
    for (int round = 0; round < 10; ++round) {
        ScriptedDialogs ui;
        ui.Pick(results);
        EXPECT_EQ(f.doc.ExportResults(ui), 1) << LastDocMessage();
        ScriptedDialogs ui2;
        ui2.Pick(data);
        EXPECT_EQ(f.doc.ExportData(ui2, false), 1) << LastDocMessage();
    }
    watching = false;
    watcher.join();
    ::close(events);
    std::string wholeResults, wholeData;
    ASSERT_TRUE(ReadWholeFile(results, wholeResults));
    ASSERT_TRUE(ReadWholeFile(data, wholeData));
    ASSERT_FALSE(taken.empty()) << "the watcher saw no export arrive";
    int arrived = 0;
    for (const Taken& t : taken) {
        if (t.name != "p1_results.csv" && t.name != "p1_data.txt") {
            ADD_FAILURE() << "the watcher was handed \"" << t.name << "\"";
            continue;
        }
        ++arrived;
        EXPECT_EQ(t.content, t.name == "p1_results.csv" ? wholeResults : wholeData) << t.name << " was taken before it was whole";
    }
    EXPECT_EQ(arrived, 20) << "each export arrives once, by its rename";
}

}  // namespace
}  // namespace vyn
