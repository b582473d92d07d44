// A second start and the running program meet a folder that stops answering (a file system of the
// test's own whose daemon reads nothing, as a network home that hangs) after the start looked at
// the settings folder: the names a start hands over lie there, or the channel does. Every step
// gives up within a look's bound, says why in the user's words, and the channel works again once
// the folder answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "StalledFolder.h"
#include "StallingFolder.h"
#include "app/FileHandOver.h"
#include "platform/core/AtomicFile.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/TestHook.h"

namespace vyn {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string JoinedFrom(const std::string& startDir, std::string name)
{
    char program[] = "vyn";
    char* argv[] = {program, name.data(), nullptr};
    return JoinArguments(2, argv, startDir);
}

// Every request here is given up on after a short bound, so that the table stays quick.
struct ShortRequestWait {
    ShortRequestWait() { SetRequestWaitMs(kLookWaitMs); }
    ~ShortRequestWait() { SetRequestWaitMs(-1); }
};

TEST(HandOverOnAStalledFolder, EveryStepGivesUpWithinALooksBoundAndSaysWhy)
{
    ShortRequestWait shortWait;
    const std::string notAnswering = "does not answer";
    // A second start's hand-over: what it says on its terminal when nothing was taken.
    const auto handOver = [](const std::string& folder, THandOverServer&) {
        std::string fault;
        const bool sent = SendHandOver(folder + "/vyn.sock", CommandLineRecords("/x/A.plt"), kHandOverTimeoutMs, nullptr, &fault);
        return sent ? std::string("sent") : fault;
    };
    struct Row {
        const char* what;
        bool listenFirst;  // the running program listened before the folder stopped answering
        std::function<std::string(const std::string& folder, THandOverServer& running)> call;
        std::string expected;  // what the call answers (FOLDER stands for the folder); "" for the folder's own reason
    };
    const Row rows[] = {
        {"a plate named on the command line", false,
         [](const std::string& folder, THandOverServer&) { return JoinedFrom("/", folder + "/sub/../A.plt"); }, "FOLDER/A.plt"},
        {"a plate named relative to a start in the folder", false,
         [](const std::string& folder, THandOverServer&) { return JoinedFrom(folder, "./A.plt"); }, "FOLDER/A.plt"},
        {"a handed name looked at as a shortcut", false,
         [](const std::string& folder, THandOverServer&) {
             TFileDrop drop(true, folder + "/A.plt");
             drop.ResolveDroppedName();
             return drop.GetName();
         },
         "FOLDER/A.plt"},
        {"the look whether a program listens", false,
         [](const std::string& folder, THandOverServer&) {
             return std::string(HandOverAnswers(folder + "/vyn.sock") ? "answers" : "nobody");
         },
         "nobody"},
        {"a hand-over with nobody seen there", false,
         handOver,
         ""},
        {"the running program opening its channel", false,
         [](const std::string&, THandOverServer& running) { return running.Listen() ? std::string("listens") : running.FaultText(); },
         ""},
        {"a hand-over to a program listening there", true,
         handOver,
         ""},
        {"the running program closing its channel at its end", true,
         [](const std::string&, THandOverServer& running) {
             running.Close();
             return std::string(running.IsListening() ? "listens" : "closed");
         },
         "closed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder of its own per row: each step meets the stall first, not the mark of an earlier one.
        char pattern[] = "/tmp/vyn-stalled-channel-XXXXXX";
        const std::string folder = ::mkdtemp(pattern);
        std::vector<THandOverRecord> got;
        auto running = std::make_unique<THandOverServer>(folder + "/vyn.sock", [&got](const THandOverRecord& r) { got.push_back(r); });
        if (row.listenFirst) {
            ASSERT_TRUE(running->Listen()) << running->FaultText();
        }
        std::string said;
        {
            test::StalledFolder stalled(folder);
            if (!stalled.Stalls()) GTEST_SKIP() << stalled.Why();
            const auto start = Clock::now();
            said = row.call(folder, *running);
            const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            EXPECT_LT(tookMs, RequestWaitMs() + 1500) << "the caller waited on the folder";
            // Asked again while the folder still does not answer: at once.
            const auto again = Clock::now();
            running.reset();
            row.call(folder, *std::make_unique<THandOverServer>(folder + "/vyn.sock", nullptr));
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - again).count(), 500)
                << "a folder that did not answer was waited for again";
        }
        if (row.expected.empty()) {
            EXPECT_NE(said.find(notAnswering), std::string::npos) << "said: " << said;
        } else {
            std::string expected = row.expected;
            if (expected.rfind("FOLDER", 0) == 0) expected.replace(0, 6, folder);
            EXPECT_EQ(said, expected);
        }
        // The folder back: once the steps given up on have ended, a program listens there again
        // (a socket left behind is taken over) and takes a start's names.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!FolderAnswers(folder) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        got.clear();
        THandOverServer back(folder + "/vyn.sock", [&got](const THandOverRecord& r) { got.push_back(r); });
        ASSERT_TRUE(back.Listen()) << back.FaultText();
        const auto records = CommandLineRecords("/x/A.plt");
        bool sent = false;
        std::thread sender([&] { sent = SendHandOver(folder + "/vyn.sock", records, 5000); });
        for (int i = 0; i < 500 && got.size() < records.size(); ++i) {
            TTestHook::ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sender.join();
        EXPECT_TRUE(sent && got == records) << "the channel did not come back with its folder";
        back.Close();
        fs::remove_all(folder);
    }
}

// The same steps on a folder answering each request slowly, each step of several requests (a name
// followed part by part, the channel examined, connected to, bound): each answers as on a folder
// at hand, never "does not answer" for the sum of its requests. Each request takes longer than a
// short bound in all and under the request bound, a step's requests together longer than that.
TEST(HandOverOnAStalledFolder, OnAFolderAnsweringSlowlyEveryStepAnswersAsOnAFolderAtHand)
{
    struct Bound {
        Bound() { SetRequestWaitMs(2800); }
        ~Bound() { SetRequestWaitMs(-1); }
    } bound;
    char pattern[] = "/tmp/vyn-slow-channel-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    struct Gone {
        std::string dir;
        ~Gone() { fs::remove_all(dir); }
    } gone{folder};
    test::StallingFolder slow(folder);
    if (!slow.Works()) GTEST_SKIP() << slow.Why();
    slow.Put("A.plt", "plate");
    slow.SlowBy(std::chrono::milliseconds(1100));
    const struct {
        const char* what;
        std::function<std::string()> call;
        std::string expected;
    } rows[] = {
        {"a plate named on the command line", [&] { return JoinedFrom("/", folder + "/A.plt"); }, folder + "/A.plt"},
        {"the look whether a program listens", [&] { return std::string(HandOverAnswers(folder + "/vyn.sock") ? "answers" : "nobody"); },
         "nobody"},
        {"the running program opening its channel", [&] {
             THandOverServer running(folder + "/vyn.sock", nullptr);
             const std::string said = running.Listen() ? std::string("listens") : running.FaultText();
             running.Close();
             return said;
         }, "listens"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_TRUE(FolderAnswers(folder)) << "a folder that answered was taken as not answering";
    }
}

}  // namespace
}  // namespace vyn
