// Every reader and writer of the user's files the program has (plate open and save, both exports,
// the method library's listing, append and rewrite, the settings) on a
// folder that answers each request after 0.3 s, on one that stops answering, and on one that
// stops in the middle of the step and answers again: a slow folder is waited for and the step
// done; one that leaves a request unanswered is given up on within the bound with a message that
// names the file; and what the caller was told is what stands in the folder once it answers again
// (nothing said not written lands later, nothing said written is missing, a step told as not
// known is told afterwards as it turned out).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EvaluatedPlate.h"
#include "StallingFolder.h"
#include "document/DocShell.h"
#include "document/QMetod.h"
#include "plate/Profile.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using SlowFs = test::StallingFolder;
using test::EvaluatedPlate;
using test::ScriptedDialogs;

// What a reader or writer told: done, or the message the user was shown.
struct Told {
    bool done = false;
    std::string said;
};

// One reader or writer of the program, on the folder: the file it works on, and the step itself.
// The step is made ready before the folder turns slow or stalls (a list dialog lists the
// library as it opens, long before the user confirms), then run.
using Step = std::function<Told()>;
struct Party {
    const char* what;
    const char* file;
    bool writes;
    bool appends;  // an append has no rename: no row stalls at one
    std::function<Step(const std::string& folder, EvaluatedPlate& f)> ready;
};

std::string gDemo;

std::vector<Party> Parties()
{
    return {
        {"plate open", "plate.plt", false, false,
         [](const std::string& folder, EvaluatedPlate&) -> Step {
             return [folder] {
                 QDoc plate;
                 plate.SetDocPath(folder + "/plate.plt");
                 ClearLastDocMessage();
                 const bool done = plate.InitDoc();
                 return Told{done, LastDocMessage()};
             };
         }},
        {"plate save", "plate.plt", true, false,
         [](const std::string& folder, EvaluatedPlate& f) -> Step {
             f.doc.SetDocPath(folder + "/plate.plt");
             return [&f] {
                 ClearLastDocMessage();
                 const bool done = f.doc.Commit(true);
                 return Told{done, LastDocMessage()};
             };
         }},
        {"results export", "p1_results.csv", true, false,
         [](const std::string& folder, EvaluatedPlate& f) -> Step {
             return [folder, &f] {
                 ScriptedDialogs ui;
                 ui.Pick(folder + "/p1_results.csv");
                 ClearLastDocMessage();
                 const bool done = f.doc.ExportResults(ui) == 1;
                 return Told{done, LastDocMessage()};
             };
         }},
        {"data export", "p1_data.txt", true, false,
         [](const std::string& folder, EvaluatedPlate& f) -> Step {
             return [folder, &f] {
                 ScriptedDialogs ui;
                 ui.Pick(folder + "/p1_data.txt");
                 ClearLastDocMessage();
                 const bool done = f.doc.ExportData(ui, false) == 1;
                 return Told{done, LastDocMessage()};
             };
         }},
        {"method list", "VYN.MTW", false, false,
         [](const std::string& folder, EvaluatedPlate&) -> Step {
             return [folder] {
                 QMetod lib(folder + "/VYN.MTW");
                 lib.List();
                 return Told{lib.GetListState() == 1 && lib.EntryCount() == 1, lib.ListingMessage()};
             };
         }},
        {"method added", "VYN.MTW", true, true,
         [](const std::string& folder, EvaluatedPlate& f) -> Step {
             auto lib = std::make_shared<QMetod>(folder + "/VYN.MTW");
             lib->List();
             return [lib, &f] {
                 const bool done = lib->AddMethod(f.p, "Two", "") == 0;
                 return Told{done, lib->LastMessage()};
             };
         }},
        {"method library rewrite", "VYN.MTW", true, false,
         [](const std::string& folder, EvaluatedPlate&) -> Step {
             auto lib = std::make_shared<QMetod>(folder + "/VYN.MTW");
             lib->List();
             lib->Rename(0, "Renamed", "");
             return [lib] {
                 const bool done = lib->Rewrite(0) == 0;
                 return Told{done, lib->LastMessage()};
             };
         }},
        {"settings", "VYN.INI", true, false,
         [](const std::string&, EvaluatedPlate&) -> Step {
             return [] {
                 const bool done = ProfileWriteString("application", "exp_fixes", "1") != 0;
                 return Told{done, done ? std::string() : SettingsNotKeptText()};
             };
         }},
    };
}

// What a late landing was told as, by the file service.
struct Late {
    std::mutex m;
    std::condition_variable heard;
    std::vector<std::pair<std::string, bool>> told;
};
Late* gLate = nullptr;

enum class State { Slow, Stalled, StalledAtTheWrite, StalledAtTheRename };

// Each party of the program on the folder in that state (one test per state, so that the rows
// wait on their folders side by side).
void EachPartyOnAFolder(State state)
{
    ASSERT_TRUE(ReadWholeFile(std::string(VYN_SOURCE_DIR) + "/resources/demo/Demo.plt", gDemo));
    // A request unanswered this long gives the folder up: short, so that the stalled rows end
    // soon, and far above one request of the slow rows.
    constexpr int kBoundMs = 1500;
    Late late;
    gLate = &late;
    SetLandedLateHook([](const std::string& path, bool landed) {
        std::lock_guard<std::mutex> guard(gLate->m);
        gLate->told.emplace_back(path, landed);
        gLate->heard.notify_all();
    });
    const char* keptConfig = std::getenv("VYN_CONFIG_DIR");
    const std::string kept = keptConfig ? keptConfig : "";
    {
        const struct {
            const char* state;
            State kind;
        } row{state == State::Slow           ? "0.3 s a request"
              : state == State::Stalled      ? "stalled"
              : state == State::StalledAtTheWrite ? "stalled at its write (read), then answering"
                                             : "stalled at the rename, then answering",
              state};
        for (const Party& party : Parties()) {
            if (row.kind == State::StalledAtTheRename && (!party.writes || party.appends)) continue;
            SCOPED_TRACE(std::string(party.what) + ", " + row.state);
            char name[] = "/tmp/vyn_slow_parties_XXXXXX";
            ASSERT_NE(::mkdtemp(name), nullptr);
            const std::string folder = name;
            ::setenv("VYN_CONFIG_DIR", folder.c_str(), 1);
            EvaluatedPlate f;
            f.p.GetSample(0)->SetIdent("P1");
            std::string method;
            {
                // The library's one method, as the program writes it, made on a plain folder.
                QMetod lib(folder + "/VYN.MTW");
                ASSERT_EQ(lib.AddMethod(f.p, "One", ""), 0);
                ASSERT_TRUE(ReadWholeFile(folder + "/VYN.MTW", method));
                std::filesystem::remove(folder + "/VYN.MTW");
            }
            std::optional<SlowFs> fs(std::in_place, folder);
            if (!fs->Works()) GTEST_SKIP() << fs->Why();
            fs->Put("plate.plt", gDemo);
            fs->Put("VYN.MTW", method);
            fs->Put("VYN.INI", "[application]\r\nexp_fixes=0\r\n");
            const std::string before = fs->Content(party.file);
            {
                std::lock_guard<std::mutex> guard(late.m);
                late.told.clear();
            }
            const Step step = party.ready(folder, f);
            SetRequestWaitMs(row.kind == State::Slow ? -1 : kBoundMs);
            if (row.kind == State::Slow) fs->SlowBy(300ms);
            if (row.kind == State::Stalled) fs->Stall();
            if (row.kind == State::StalledAtTheWrite) fs->StallAt(party.writes ? SlowFs::Step::Write : SlowFs::Step::Read);
            if (row.kind == State::StalledAtTheRename) fs->StallAt(SlowFs::Step::Rename);

            const auto start = Clock::now();
            std::promise<Told> promise;
            std::future<Told> result = promise.get_future();
            std::thread caller([&step, promise = std::move(promise)]() mutable { promise.set_value(step()); });
            const bool ended = result.wait_for(row.kind == State::Slow ? 120s : std::chrono::milliseconds(4 * kBoundMs + 4000)) ==
                               std::future_status::ready;
            const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            EXPECT_TRUE(ended) << "the caller waited on the folder for good";
            Told told;
            if (ended) told = result.get();
            const std::string path = folder + "/" + party.file;
            if (row.kind == State::Slow) {
                EXPECT_TRUE(told.done) << "gave up on a slow folder after " << tookMs << " ms: " << told.said;
            } else if (ended) {
                EXPECT_FALSE(told.done) << "done on a folder that did not answer";
                EXPECT_NE(told.said.find(path), std::string::npos) << "the message does not name the file: " << told.said;
            }

            // The folder answers again: what was told is what stands there.
            fs->SlowBy(0ms);
            fs->Answer();
            const auto deadline = Clock::now() + 10s;
            while (!EveryFolderAnswers() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
            if (!ended) {
                if (result.wait_for(5s) == std::future_status::ready) told = result.get();
            }
            caller.join();
            const std::string after = fs->Content(party.file);
            if (!party.writes) {
                EXPECT_EQ(after, before) << "a reader changed the file";
            } else if (told.said.find("not known") != std::string::npos) {
                EXPECT_EQ(told.said.find("annot"), std::string::npos) << "an outcome not known was told as a failure: " << told.said;
                std::unique_lock<std::mutex> lock(late.m);
                late.heard.wait_for(lock, 5s, [&] { return !late.told.empty(); });
                ASSERT_EQ(late.told.size(), 1u) << "what became of the step was never told";
                EXPECT_EQ(late.told[0].first, path);
                EXPECT_EQ(after != before, late.told[0].second) << "told " << (late.told[0].second ? "written after all" : "not written")
                                                                << ", and the folder holds the " << (after != before ? "new" : "old") << " file";
            } else {
                EXPECT_EQ(after != before, told.done)
                    << (told.done ? "said written, and the old file stands" : "said not written, and the new file stands: ") << told.said;
                std::lock_guard<std::mutex> guard(late.m);
                EXPECT_TRUE(late.told.empty()) << "told of a late landing that was never in doubt";
            }
            for (const std::string& left : fs->Names())
                EXPECT_TRUE(left == "plate.plt" || left == "VYN.MTW" || left == "VYN.INI" || left.find(".lock") != std::string::npos ||
                            left == "p1_results.csv" || left == "p1_data.txt")
                    << "left in the folder: " << left;
            SetRequestWaitMs(-1);
            fs.reset();
            std::filesystem::remove_all(folder);
        }
    }
    SetLandedLateHook(nullptr);
    gLate = nullptr;
    if (keptConfig) ::setenv("VYN_CONFIG_DIR", kept.c_str(), 1);
    else ::unsetenv("VYN_CONFIG_DIR");
}

TEST(SlowFolderParties, OnAFolderAnsweringEachRequestAfterASlowThirdOfASecondEachIsDone) { EachPartyOnAFolder(State::Slow); }
TEST(SlowFolderParties, OnAStalledFolderEachGivesUpWithinItsBoundNamesTheFileAndNothingLandsLater)
{
    EachPartyOnAFolder(State::Stalled);
}
TEST(SlowFolderParties, StalledAtItsWriteThenAnsweringEachTellsWhatStandsThere) { EachPartyOnAFolder(State::StalledAtTheWrite); }
TEST(SlowFolderParties, StalledAtTheRenameThenAnsweringEachTellsNotKnownThenWhatBecameOfIt)
{
    EachPartyOnAFolder(State::StalledAtTheRename);
}

}  // namespace
}  // namespace vyn
