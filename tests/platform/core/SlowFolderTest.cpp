// The file service's readers and writers on a folder that answers every request slowly (0.3 s,
// 3 s), on one that stops answering, and on one that stops in the middle of a step and answers
// again: a slow folder is waited for as long as it answers, one that leaves a request unanswered
// is given up on within the bound, the message names the file, and what the caller was told
// matches the bytes in the folder once it answers again (nothing said not written lands later,
// nothing said written is missing, and a step that was under way is told as not known, then as
// what became of it).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StallingFolder.h"
#include "TempConfigDir.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace slow_folder {
namespace {

using Clock = std::chrono::steady_clock;
using SlowFs = test::StallingFolder;
using namespace std::chrono_literals;

const std::string kOld = "old content\r\n";
// Many requests: a rewrite of it writes 16 blocks, a read of it reads 8 KB at a time.
const std::string kBig(1 << 20, 'n');
const std::string kMid(48 * 1024, 'm');

// What a reader or writer told its caller.
struct Told {
    bool done = false;
    int error = 0;
    std::string said;  // the user's words for a failure
    std::string read;  // what a reader got
};

Told FromResult(const FileResult& r)
{
    return {static_cast<bool>(r), r.error, r ? std::string() : WriteFaultText(r.error), {}};
}

struct Way {
    const char* what;
    std::string written;  // what a write puts in place ("" for a reader)
    std::function<Told(const std::string& path)> run;
};

std::vector<Way> Ways()
{
    return {
        {"a rewrite", kBig, [](const std::string& path) { return FromResult(ReplaceFile(path, kBig)); }},
        {"a held library replaced", kBig,
         [](const std::string& path) {
             FileHold hold;
             if (hold.Hold(path, FileHold::ChangeWaitMs()) != FileHold::Held)
                 return Told{false, hold.Error(), WriteFaultText(hold.Error()), {}};
             return FromResult(hold.Replace(kBig));
         }},
        {"an append", kOld + kMid,
         [](const std::string& path) {
             FileAppend file(path);
             if (file.Open() && file.Append(kMid) && file.Commit()) return Told{true, 0, {}, {}};
             return Told{false, file.Result().error, WriteFaultText(file.Result().error), {}};
         }},
        {"a whole read", "",
         [](const std::string& path) {
             Told t;
             t.done = ReadWholeFile(path, t.read);
             t.error = t.done ? 0 : errno;
             if (!t.done) t.said = ReadFaultText(t.error);
             return t;
         }},
    };
}

// The content a way leaves in the folder when it did what it was asked.
std::string Done(const Way& way) { return way.written.empty() ? kOld : way.written; }

// What became of a step given up on while it was being put in place, as the service tells it.
struct Late {
    std::mutex m;
    std::condition_variable heard;
    std::vector<std::pair<std::string, bool>> told;
};
Late* gLate = nullptr;

struct HearLate {
    Late late;
    HearLate()
    {
        gLate = &late;
        SetLandedLateHook([](const std::string& path, bool landed) {
            std::lock_guard<std::mutex> guard(gLate->m);
            gLate->told.emplace_back(path, landed);
            gLate->heard.notify_all();
        });
    }
    ~HearLate()
    {
        SetLandedLateHook(nullptr);
        gLate = nullptr;
    }
};

// Runs the way on a thread of the test's own: a way that waits on the folder for good fails the
// row instead of holding the suite, and ends once the folder is unmounted.
struct Call {
    std::thread thread;
    std::future<Told> told;
    long long tookMs = -1;
};
Call Start(const Way& way, const std::string& path)
{
    Call c;
    std::promise<Told> promise;
    c.told = promise.get_future();
    c.thread = std::thread([&way, path, promise = std::move(promise)]() mutable { promise.set_value(way.run(path)); });
    return c;
}
bool Wait(Call& c, std::chrono::milliseconds bound, Told& told, Clock::time_point start)
{
    if (c.told.wait_for(bound) != std::future_status::ready) return false;
    told = c.told.get();
    c.tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return true;
}

// Only the file's own name (and its lock) is left in the folder: no temporary file.
void ExpectNoTemporaryFile(SlowFs& folder)
{
    for (const std::string& name : folder.Names())
        EXPECT_TRUE(name == "VYN.MTW" || name == "VYN.MTW.lock") << "left in the folder: " << name;
}

TEST(SlowFolder, ASlowFolderIsWaitedForAndOneThatStopsIsGivenUpOnAndToldAsItTurnedOut)
{
    enum class State { Slow, Stalled, StalledAtTheWrite, StalledAtTheRename };
    struct Row {
        const char* state;
        State kind;
        std::chrono::milliseconds delay;
        const char* only;  // one way only (the 3 s rows cost time); nullptr: every way
    } rows[] = {
        {"0.3 s a request", State::Slow, 300ms, nullptr},
        {"3 s a request", State::Slow, 3000ms, "a whole read"},
        {"stalled", State::Stalled, 0ms, nullptr},
        {"stalled at a write, then answering", State::StalledAtTheWrite, 0ms, nullptr},
        {"stalled at the rename, then answering", State::StalledAtTheRename, 0ms, nullptr},
    };
    // A request left unanswered this long gives the folder up; well below the program's own, so
    // that the stalled rows end soon, and far above a request of the slow rows.
    constexpr int kBoundMs = 2500;
    for (const Row& row : rows) {
        for (const Way& way : Ways()) {
            if (row.only && std::string(row.only) != way.what) continue;
            // Writes only: a read has nothing to put in place.
            if (row.kind == State::StalledAtTheRename && way.written.empty()) continue;
            if (row.kind == State::StalledAtTheRename && std::string(way.what) == "an append") continue;
            SCOPED_TRACE(std::string(way.what) + ", " + row.state);
            test::TempConfigDir dir;
            std::optional<SlowFs> folder(std::in_place, dir.Path());
            if (!folder->Works()) GTEST_SKIP() << folder->Why();
            folder->Put("VYN.MTW", kOld);
            const std::string path = dir.Path() + "/VYN.MTW";
            HearLate late;
            SetRequestWaitMs(row.kind == State::Slow ? -1 : kBoundMs);
            folder->SlowBy(row.delay);
            if (row.kind == State::Stalled) folder->Stall();
            if (row.kind == State::StalledAtTheWrite) folder->StallAt(way.written.empty() ? SlowFs::Step::Read : SlowFs::Step::Write);
            if (row.kind == State::StalledAtTheRename) folder->StallAt(SlowFs::Step::Rename);

            const auto start = Clock::now();
            Call call = Start(way, path);
            Told told;
            const bool ended = Wait(call, row.kind == State::Slow ? 120s : std::chrono::milliseconds(kBoundMs + 4000), told, start);
            EXPECT_TRUE(ended) << "the caller waited on the folder for good";
            if (row.kind == State::Slow) {
                // Slow but answering: done, whatever the total time.
                EXPECT_TRUE(told.done) << "gave up on a slow folder after " << call.tookMs << " ms: " << told.said;
            } else if (ended) {
                EXPECT_FALSE(told.done);
                EXPECT_LT(call.tookMs, kBoundMs + 2000) << "the caller waited past one request's bound";
                EXPECT_NE(told.said.find(path), std::string::npos) << "the message does not name the file: " << told.said;
                if (row.kind == State::StalledAtTheRename) {
                    EXPECT_EQ(told.error, EINPROGRESS) << "a rename under way was told as certain: " << told.said;
                    EXPECT_NE(told.said.find("not known"), std::string::npos) << told.said;
                } else {
                    EXPECT_NE(told.said.find("does not answer"), std::string::npos) << told.said;
                }
            }
            // The folder answers again (at once): what was told is what stands there.
            folder->SlowBy(0ms);
            folder->Answer();
            const auto deadline = Clock::now() + 10s;
            while (!EveryFolderAnswers() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
            EXPECT_TRUE(EveryFolderAnswers()) << "the folder was never asked again";
            if (!ended) Wait(call, 5s, told, start);
            if (way.written.empty()) {
                EXPECT_EQ(told.done ? told.read : kOld, kOld);
                EXPECT_EQ(folder->Content("VYN.MTW"), kOld);
            } else if (row.kind == State::StalledAtTheRename) {
                // Told "not known", then what became of it, and that is what stands there.
                std::unique_lock<std::mutex> lock(late.late.m);
                late.late.heard.wait_for(lock, 5s, [&] { return !late.late.told.empty(); });
                ASSERT_EQ(late.late.told.size(), 1u) << "what became of the step was not told";
                EXPECT_EQ(late.late.told[0].first, path);
                EXPECT_EQ(folder->Content("VYN.MTW"), late.late.told[0].second ? way.written : kOld);
            } else {
                EXPECT_EQ(folder->Content("VYN.MTW"), told.done ? Done(way) : kOld)
                    << (told.done ? "said written, and it is missing" : "said not written, and it is there");
                std::lock_guard<std::mutex> guard(late.late.m);
                EXPECT_TRUE(late.late.told.empty()) << "told of a late landing that was never in doubt";
            }
            ExpectNoTemporaryFile(*folder);
            SetRequestWaitMs(-1);
            folder.reset();
            if (call.thread.joinable()) call.thread.join();
        }
    }
}

// A list dialog's library on a folder that stops answering: the change is refused as "does not
// answer" (nothing is known of the file), never as "changed by another program".
TEST(SlowFolder, ALibraryWhoseFolderDoesNotAnswerIsNotTakenAsChanged)
{
    test::TempConfigDir dir;
    SlowFs folder(dir.Path());
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    folder.Put("VYN.MTW", kOld);
    const std::string path = dir.Path() + "/VYN.MTW";
    SetRequestWaitMs(1500);
    for (const char* state : {"stalled", "stalled after the open"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "stalled") folder.Stall();
        else folder.Stall(SlowFs::Answers::LooksAndOpens);
        FileHold hold;
        std::string now;
        const HeldAsListed held = HoldAsListed(hold, path, kOld, true, now);
        const int error = errno;
        EXPECT_EQ(held, HeldAsListed::NotAnswering);
        EXPECT_TRUE(IsGivenUp(error)) << error;
        EXPECT_NE(WriteFaultText(error).find(path), std::string::npos) << WriteFaultText(error);
        folder.Answer();
        const auto deadline = Clock::now() + 10s;
        while (!EveryFolderAnswers() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
        // Answering again, the list is the file as it was: held for the change.
        EXPECT_EQ(HoldAsListed(hold, path, kOld, true, now), HeldAsListed::Same);
        hold.Release();
    }
    SetRequestWaitMs(-1);
    EXPECT_EQ(folder.Content("VYN.MTW"), kOld);
}

}  // namespace
}  // namespace slow_folder
}  // namespace vyn
