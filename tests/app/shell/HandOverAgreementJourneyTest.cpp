// What a second start says about its names and what the running program does with them agree,
// whatever the running program is doing: a second start made while the program asks about
// changed documents on its way out (File > Exit, the main window's close, SIGTERM), or while a
// SIGTERM waits for a modal run to end, is told that the program is ending, says so and ends
// with 1, and its file never opens, whatever the user answers; one made during the question of Windows > Close all is taken and its file opens. A
// running program that stalls past the second start's time-out never opens the names that
// start has reported as not opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BuiltProgram.h"
#include "ModalWindowKinds.h"
#include "PlateInput.h"
#include "ShellTestFixture.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/FileHandOver.h"
#include "controls/QCalErrDlg.h"
#include "document/DocShell.h"
#include "document/QDoc.h"
#include "platform/gui/MDI.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/StringTable.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"
#include "platform/gui/testing/UserInput.h"
#include "views/QPView.h"

namespace hand_over_agreement_journey_test {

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
    Second StartSecond() { return StartSecond(b); }
    Second StartSecond(const std::string& file)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VYN_CONFIG_DIR"), QString::fromStdString(dir));
        return RunBuiltProgram(e, {file});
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

// A SIGTERM that comes while a modal run stands (each kind of modal window the user can open,
// and the Status dialog of a calculation, the plate's own or that of a plate a second start
// handed over before the signal): the end waits for the run's answer and closes no document
// under it, yet from the signal on a second start is told that the program is ending, ends with
// 1 and its file never opens. Once the run has ended, the end goes as File > Exit does.
TEST(HandOverAgreementJourney, ASigtermUnderAModalRunWaitsForItAndTakesNoNamesMeanwhile)
{
    // The demo plate as C.plt, whose validation does not parse: every calculation of it stops
    // in the Status dialog.
    auto unparsable = [](ha::RunningWithChangedPlate& s) {
        const std::string c = s.env.data + "/C.plt";
        std::string text = FileText(s.env.data + "/Demo.plt");
        const std::string from = "VALI cond1;'blank < 0.1';";
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) text.replace(at, from.size(), "VALI cond1;'blank <';");
        std::ofstream(c, std::ios::binary) << text;
        return c;
    };
    struct Row {
        ModalWindowKind kind;
        int questions;  // changed plates the end asks about once the run has ended
    };
    std::vector<Row> rows;
    for (const ModalWindowKind& kind : EveryKindOfModalWindow()) rows.push_back({kind, 1});
    rows.push_back({{"the Status dialog of F9's calculation",
                     [unparsable](ShellFixture& shell, TTestHook& hook, const std::function<void()>& whileOpen) {
                         auto& s = static_cast<ha::RunningWithChangedPlate&>(shell);
                         hook.AnswerDialog(QCalErrDlg::kResId, kStatusIgnoreAll);
                         ASSERT_TRUE(s.OpenByMenu(unparsable(s)));
                         auto* view = dynamic_cast<QPView*>(gActiveView);
                         ASSERT_NE(view, nullptr);
                         TypeIntoWell(*view, 4, 4, "0.3");
                         hook.AnswerDialog(QCalErrDlg::kResId, kStatusIgnoreAll, [whileOpen](TDialog&) { whileOpen(); });
                         ASSERT_TRUE(s.Choose(CM_CALCULATE));
                     }},
                    2});
    // The Status dialog comes after the signal: the plate was handed over while the question of
    // File > Close stood, the signal came, and Cancel let the plate open.
    rows.push_back({{"the Status dialog of a plate handed over before the signal",
                     [unparsable](ShellFixture& shell, TTestHook& hook, const std::function<void()>& whileOpen) {
                         auto& s = static_cast<ha::RunningWithChangedPlate&>(shell);
                         const std::string c = unparsable(s);
                         hook.AnswerMessageBox(IDCANCEL, [&s, c] {
                             const ha::RunningWithChangedPlate::Second first = s.StartSecond(c);
                             EXPECT_EQ(first.status, 0) << "taken before the signal: " << first.said;
                             std::raise(SIGTERM);
                             WaitUntil([] { return false; }, 300);  // the signal is taken while the question stands
                         });
                         hook.AnswerDialog(QCalErrDlg::kResId, kStatusIgnoreAll, [whileOpen](TDialog&) { whileOpen(); });
                         ASSERT_TRUE(s.Choose(CM_FILECLOSE));
                         WaitUntil([&hook] { return hook.DialogsRun().size() == 1; }, 10000);
                     }},
                    1});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind.name);
        TTestHook hook;
        ha::RunningWithChangedPlate s;
        bool endedUnder = true, askedUnder = true, openAtTheEnd = true;
        ha::RunningWithChangedPlate::Second second;
        ASSERT_NO_FATAL_FAILURE(row.kind.open(s, hook, [&] {
            const std::size_t asked = hook.Messages().size();
            std::raise(SIGTERM);
            WaitUntil([] { return false; }, 300);  // time for a wrong end to begin
            second = s.StartSecond();
            askedUnder = hook.Messages().size() != asked;
            endedUnder = !s.Main().IsWindow();
            // The end's first question stands while every document is still open.
            hook.AnswerMessageBox(IDNO, [&] { openAtTheEnd = s.IsOpen(s.b); });
            for (int i = 1; i < row.questions; ++i) hook.AnswerMessageBox(IDNO);
        }));
        EXPECT_FALSE(askedUnder) << "the end asked about changed plates under the modal run";
        EXPECT_FALSE(endedUnder);
        EXPECT_EQ(second.status, 1) << second.said;
        EXPECT_NE(second.said.find(GetResStringStd(kMsgHandOverRefused)), std::string::npos) << second.said;
        EXPECT_TRUE(WaitUntil([&] { return !s.Main().IsWindow(); }, 10000)) << "the end came once the run had ended";
        EXPECT_TRUE(TakeQuitRequest());
        EXPECT_EQ(hook.PendingBoxAnswers(), 0u) << "the end asked about every changed plate";
        EXPECT_EQ(hook.UnansweredDialogs(), 0);
        EXPECT_FALSE(openAtTheEnd) << "reported as not opened, and not opened";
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
        int stallMs, senderWaitsMs;  // stallMs -1: until the second start has given up
        bool taken;
    };
    // Past the time-out the stall lasts until the second start has given up, not a time of its own:
    // on a busy machine the second start may begin its wait late and outlast any fixed stall.
    for (const Row& row : {Row{"stalled past the time-out", -1, 500, false}, Row{"stalled within it", 300, 5000, true}}) {
        SCOPED_TRACE(row.name);
        TTestHook hook;
        ha::RunningWithChangedPlate s;
        std::atomic<bool> sent{false}, done{false};
        std::thread sender([&] {
            sent = SendHandOver(s.Channel(), SecondStartRecords(QuoteArgument(s.b)), row.senderWaitsMs);
            done = true;
        });
        if (row.stallMs < 0) {
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(row.stallMs));
        }
        WaitUntil([&] { return done.load(); }, 8000);
        sender.join();
        WaitUntil([&] { return s.IsOpen(s.b); }, 1000);
        EXPECT_EQ(sent.load(), row.taken);
        EXPECT_EQ(s.IsOpen(s.b), row.taken) << "opened exactly when the second start said so";
    }
}

}  // namespace hand_over_agreement_journey_test
