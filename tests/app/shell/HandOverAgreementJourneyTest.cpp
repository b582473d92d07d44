// What a second start says about its names and what the running program does with them agree,
// whatever the running program is doing: a second start made while the program asks about
// changed documents on its way out (File > Exit, the main window's close, SIGTERM) is told that
// the program is ending, says so and ends with 1, and its file never opens, whatever the user
// answers; one made during the question of Windows > Close all is taken and its file opens. A
// running program that stalls past the second start's time-out never opens the names that
// start has reported as not opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "BuiltProgram.h"
#include "PlateInput.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/FileHandOver.h"
#include "document/QDoc.h"
#include "platform/gui/MDI.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/StringTable.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"
#include "platform/gui/testing/UserInput.h"
#include "views/QPView.h"

using namespace vyn;

namespace hand_over_agreement {

// The running program with A.plt open and changed; its instance lock is held in a folder of
// its own, so that a second start of the built program pointed at that folder finds it.
struct RunningWithChangedPlate : LockFolder, ShellFixture {
    TInstanceLock lock{dir + "/vyn.lock"};
    std::string a, b;
    RunningWithChangedPlate() : ShellFixture(nullptr, "", LockFolder::Channel())
    {
        app->GetMainFrame()->MoveWindow(0, 0, 1100, 800);
        app->ShowMainWindow();
        TTestHook::ProcessEvents();
        a = env.data + "/A.plt";
        b = env.data + "/B.plt";
        for (const std::string& p : {a, b}) std::filesystem::copy_file(env.data + "/Demo.plt", p);
        OpenByMenu(a);
        auto* view = dynamic_cast<QPView*>(gActiveView);
        if (view) TypeIntoWell(*view, 4, 4, "0.3");
    }
    bool IsOpen(const std::string& path) { return app->GetDocManager().FindDocument(path) != nullptr; }

    // "vyn B.plt" started from a shell: its exit status and what it said on its terminal.
    using Second = BuiltProgramRun;
    Second StartSecond()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VYN_CONFIG_DIR"), QString::fromStdString(dir));
        return RunBuiltProgram(e, {b});
    }
};

}  // namespace hand_over_agreement

namespace ha = hand_over_agreement;

TEST(HandOverAgreementJourney, ASecondStartDuringTheExitsQuestionIsToldTheProgramIsEnding)
{
    struct Row {
        const char* how;
        int answer;
        std::function<void(ha::RunningWithChangedPlate&)> end;
        bool ends;
    };
    const std::vector<Row> rows = {
        {"File > Exit, Yes", IDYES, [](ha::RunningWithChangedPlate& s) { ASSERT_TRUE(s.Choose(CM_EXIT)); }, true},
        {"the main window's close, No", IDNO, [](ha::RunningWithChangedPlate& s) { RequestClose(s.Main()); }, true},
        {"SIGTERM, Cancel", IDCANCEL, [](ha::RunningWithChangedPlate&) { std::raise(SIGTERM); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        TTestHook hook;
        ha::RunningWithChangedPlate s;
        ASSERT_TRUE(s.IsOpen(s.a) && gCurrentDoc && gCurrentDoc->IsDirty());
        ha::RunningWithChangedPlate::Second second;
        hook.AnswerMessageBox(row.answer, [&] { second = s.StartSecond(); });
        row.end(s);
        ASSERT_TRUE(WaitUntil([&] { return hook.Messages().size() == 1 && hook.PendingBoxAnswers() == 0; }, 20000))
            << "the question was asked";
        WaitUntil([] { return false; }, 300);  // time for a wrongly taken name to open
        EXPECT_EQ(second.status, 1) << second.said;
        EXPECT_NE(second.said.find(GetResStringStd(kMsgHandOverRefused)), std::string::npos) << second.said;
        EXPECT_NE(second.said.find(s.b), std::string::npos) << second.said;
        EXPECT_FALSE(s.IsOpen(s.b)) << "reported as not opened, and not opened";
        EXPECT_EQ(!s.Main().IsWindow(), row.ends);
        EXPECT_EQ(TakeQuitRequest(), row.ends);
        if (row.ends) continue;
        // The user kept the program: the next start's names are taken again.
        const ha::RunningWithChangedPlate::Second again = s.StartSecond();
        EXPECT_EQ(again.status, 0) << again.said;
        EXPECT_TRUE(WaitUntil([&] { return s.IsOpen(s.b); }));
    }
}

// Windows > Close all asks the same question, but the program is not ending: the name is taken
// and opens once the question is answered; the Exit after it ends the program.
TEST(HandOverAgreementJourney, ASecondStartDuringCloseAllIsTakenAndTheExitAfterItEnds)
{
    TTestHook hook;
    ha::RunningWithChangedPlate s;
    ha::RunningWithChangedPlate::Second second;
    hook.AnswerMessageBox(IDNO, [&] { second = s.StartSecond(); });
    ASSERT_TRUE(s.Choose(CM_CLOSECHILDREN));
    EXPECT_EQ(second.status, 0) << second.said;
    EXPECT_TRUE(WaitUntil([&] { return s.IsOpen(s.b); })) << "taken, and opened";
    EXPECT_FALSE(s.IsOpen(s.a));
    ASSERT_TRUE(s.Choose(CM_EXIT));
    EXPECT_FALSE(s.Main().IsWindow());
    EXPECT_TRUE(TakeQuitRequest());
}

// The running program's main thread stands still for a while (stopped, or busy) while a second
// start hands a name over, then goes on. A start that gave up meanwhile has said the name was
// not opened, and it is not opened; one that waited long enough was taken, and it opens.
TEST(HandOverAgreementJourney, AReceiverThatStallsAndWakesDoesWhatTheSecondStartSaid)
{
    struct Row {
        const char* name;
        int stallMs, senderWaitsMs;
        bool taken;
    };
    for (const Row& row : {Row{"stalled past the time-out", 1500, 500, false}, Row{"stalled within it", 300, 5000, true}}) {
        SCOPED_TRACE(row.name);
        TTestHook hook;
        ha::RunningWithChangedPlate s;
        std::atomic<bool> sent{false}, done{false};
        std::thread sender([&] {
            sent = SendHandOver(s.Channel(), SecondStartRecords(QuoteArgument(s.b)), row.senderWaitsMs);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(row.stallMs));
        WaitUntil([&] { return done.load(); }, 8000);
        sender.join();
        WaitUntil([&] { return s.IsOpen(s.b); }, 1000);
        EXPECT_EQ(sent.load(), row.taken);
        EXPECT_EQ(s.IsOpen(s.b), row.taken) << "opened exactly when the second start said so";
    }
}
