// The main window offscreen: bars, the demo plate in a child frame, the idle refresh of the
// status gadgets, the busy strip, and the question before a changed plate closes.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlateInput.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/AppPaths.h"
#include "app/QPictButtGadget.h"
#include "app/RwMainWindow.h"
#include "app/TMyControlBar.h"
#include "app/TMyStatusBar.h"
#include "app/TMySwitchTG.h"
#include "app/vynwApp.h"
#include "app/vynwMDI.h"
#include "document/MethodPaths.h"
#include "document/QDoc.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "plate/Profile.h"
#include "printing/PageSettings.h"
#include "printing/RWPrinter.h"
#include "app/AppSettings.h"

using namespace vyn;

namespace {
using Shell = ShellFixture;
}  // namespace

// Starts with no plate to check the bar layout and the empty idle refresh, then opens the demo
// plate and checks what the idle refresh derives from it.
TEST(MainWindowTest, BuildsWithBarsAndOpensTheDemoPlate)
{
    TTestHook hook;
    Shell s;
    ASSERT_TRUE(s.app->GetMainFrame()->IsWindow());
    ASSERT_EQ(gToolBar->GadgetCount(), 5);  // new, open, separator, insert and eject carrier
    // The tool bar's third slot holds the first entry of the shared gadget table, the same
    // pointer, not a copy.
    EXPECT_EQ(gToolBar->Gadgets()[2], gToolBarGadgets[0]);
    EXPECT_EQ(gToolPalette->FirstGadget(), gModeButton);
    // IdleAction is called by hand because no message loop runs idle time here, and the status
    // gadgets are refreshed only there.
    s.app->IdleAction(0);
    EXPECT_EQ(gStateGadget->GetSelected(), 4) << "no plate: the empty state";
    EXPECT_EQ(gStatusBar->GetText(), "");

    TDocument* doc = s.app->OpenPlate(s.env.data + "/Demo.plt");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(s.app->GetMDIClient()->Children().size(), 1u);
    EXPECT_EQ(gCurrentDoc, doc);
    EXPECT_FALSE(doc->IsDirty()) << "the automatic calculation after loading is no change";
    // A second idle pass is needed so the status line follows the newly current document's method
    // name.
    s.app->IdleAction(0);
    EXPECT_EQ(gStatusBar->GetText(), gCurrentDoc->GetPlate().methodName);
    const int validity = gCurrentDoc->GetPlate().validity;
    // The state word is checked only when the plate defines validations; validity 1 maps to VALID,
    // 2 to INVALID, -1 to ERROR, and any other value to "?".
    if (gCurrentDoc->GetPlate().validations.DefinitionCount() > 0) {
        EXPECT_EQ(gStateGadget->GetText(), validity == 1 ? "VALID" : (validity == 2 ? "INVALID" : (validity == -1 ? "ERROR" : "?")));
    }
    // The mode gadget shows the plate's measurement time whole: 10 December 2026, 10:00.
    const std::int64_t measured = (13'441'334'400LL + 10 * 3600) * 1000;
    // The time is written straight into the plate, so the mode gadget shows it only after the next
    // IdleAction.
    gCurrentDoc->GetPlate().measureTime = static_cast<std::uint64_t>(measured);
    s.app->IdleAction(0);
    EXPECT_EQ(gModeGadget->GetText(), FileTimeText(measured));
    // The session is laid out first so that the gadget's bounds are current before its width is
    // measured.
    gStatusBar->LayoutSession();
    // Two pixels come off each side, so a gadget 120 wide leaves 116 for the text.
    const int inside = gModeGadget->GetBounds().Width() - 2 * 2;  // within its recessed border
    EXPECT_GE(inside, gStatusBar->TextWidth(gModeGadget->GetText())) << "the date is cut";
    // Opening a path that is already open returns the existing document, so the number of child
    // frames stays at one.
    EXPECT_EQ(s.app->OpenPlate(s.env.data + "/Demo.plt"), doc) << "an open plate is not opened twice";
    EXPECT_EQ(s.app->GetMDIClient()->Children().size(), 1u);
}

TEST(MainWindowTest, ClosingAChangedPlateAsksAndCancelKeepsIt)
{
    TTestHook hook;
    Shell s;
    s.app->ShowMainWindow();
    TDocument* doc = s.app->OpenPlate(s.env.data + "/Demo.plt");
    ASSERT_NE(doc, nullptr);
    TTestHook::ProcessEvents();
    // Typing into a well needs the plate view, so the active view must be a QPView.
    auto* view = dynamic_cast<QPView*>(gActiveView);
    ASSERT_NE(view, nullptr);
    // Typing a value into a well changes the plate, and only a changed plate makes the close
    // command ask.
    TypeIntoWell(*view, 4, 4, "0.3");
    ASSERT_TRUE(doc->IsDirty());
    // The answer is queued before the command; the hook hands it to the message box when the box
    // comes up, and Cancel keeps the document.
    hook.AnswerMessageBox(IDCANCEL);
    EXPECT_TRUE(ChooseMenuItem(*s.app->GetMainFrame(), CM_FILECLOSE));
    // Exactly one question is asked, and its text names the plate's file.
    ASSERT_EQ(hook.Messages().size(), 1u);
    EXPECT_NE(hook.Messages()[0].text.find("Demo.plt"), std::string::npos);
    EXPECT_EQ(s.app->GetDocManager().GetDocuments().size(), 1u);
    // No closes without saving, so the second close goes through.
    hook.AnswerMessageBox(IDNO);
    EXPECT_TRUE(ChooseMenuItem(*s.app->GetMainFrame(), CM_FILECLOSE));
    // Pending events are processed so the child frame is gone before the counts are checked.
    TTestHook::ProcessEvents();
    EXPECT_TRUE(s.app->GetDocManager().GetDocuments().empty());
    EXPECT_TRUE(s.app->GetMDIClient()->Children().empty());
    EXPECT_EQ(gCurrentDoc, nullptr);
    // Closing the last plate restores the neutral five-gadget tool bar and the mode button's own
    // command.
    EXPECT_EQ(gToolBar->GadgetCount(), 5) << "the neutral tool bar is back";
    EXPECT_EQ(gModeButton->GetCommandId(), static_cast<int>(CM_MODEBUTTON));
}

TEST(MainWindowTest, BusyStripStepsAndWraps)
{
    TTestHook hook;
    Shell s;
    std::uint64_t now = 1000;
    // A fake clock makes each step depend only on now; it is reset at the end so later tests use
    // real ticks.
    TMyStatusBar::SetTickSource([&now] { return now; });
    // Fixed metrics make the block width (60) and the step (20) known values rather than dependent
    // on the screen.
    gStatusBar->SetMetricsForTest(TRect(0, 0, 200, 20), 5);
    gStatusBar->StartBusy();
    EXPECT_EQ(gStatusBar->BlockWidth(), 60);
    EXPECT_EQ(gStatusBar->Step(), 20);
    std::vector<int> positions;
    // Each round advances twice on the same tick and only then moves the clock 50 ms, so only the
    // first Advance moves the block. Positions climb by 20 up to 180, and the tenth step, which
    // would reach the bar's width of 200, wraps to 0.
    for (int i = 0; i < 11; ++i) {
        gStatusBar->Advance();
        gStatusBar->Advance();  // within 50 ms: no step
        positions.push_back(gStatusBar->BlockPosition());
        now += 50;
    }
    EXPECT_EQ(positions, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 0, 20}));
    // Suspensions nest: after two suspends, the wait cursor returns only after the second resume.
    gStatusBar->SuspendBusy();
    gStatusBar->SuspendBusy();
    gStatusBar->ResumeBusy();
    EXPECT_FALSE(gStatusBar->ShowsWaitCursor()) << "the outer suspension still holds";
    gStatusBar->ResumeBusy();
    EXPECT_TRUE(gStatusBar->ShowsWaitCursor());
    // StopBusy from a suspended state still brings the busy level to 0 and leaves no wait cursor.
    gStatusBar->SuspendBusy();
    gStatusBar->StopBusy();
    EXPECT_EQ(gStatusBar->BusyLevel(), 0);
    EXPECT_FALSE(gStatusBar->ShowsWaitCursor());
    TMyStatusBar::SetTickSource(nullptr);
}

TEST(MainWindowTest, SwitchGadgetAndPictureButton)
{
    TMySwitchTG g(0, 7);
    // Nine texts are offered, but the gadget keeps at most eight entries.
    for (int i = 0; i < 9; ++i) g.AddText("t" + std::to_string(i));
    EXPECT_EQ(g.EntryCount(), 8) << "a ninth entry is ignored";
    QPictButtGadget b(1029, 7, 1029);
    // GlyphBuilds counts rebuilds; setting the picture and text the button already has must not
    // add one.
    const int builds = b.GlyphBuilds();
    b.SetPicture(0);
    b.SetText("");
    EXPECT_EQ(b.GlyphBuilds(), builds) << "no change, no rebuild";
    // Neither 7 nor the pair 3 then -1 leaves a picture other than 0.
    b.SetPicture(7);
    EXPECT_EQ(b.GetPicture(), 0);
    b.SetPicture(3);
    b.SetPicture(-1);
    EXPECT_EQ(b.GetPicture(), 0);
    // A letter becomes the button's text, letter 0 clears it, and a number shows in decimal.
    b.SetLetter('a');
    EXPECT_EQ(b.GetText(), "a");
    b.SetLetter(0);
    EXPECT_EQ(b.GetText(), "");
    b.SetNumber(12);
    EXPECT_EQ(b.GetText(), "12");
}

// Each status gadget, in each of its states, paints its text whole: no state word ("INVALID",
// "DEFINITION") is cut at the gadget's edge.
TEST(MainWindowTest, StatusGadgetsShowEachOfTheirTextsWhole)
{
    TTestHook hook;
    Shell s;
    TWindow& main = *s.app->GetMainFrame();
    // A fixed 1100 by 800 frame gives the status bar a known width for its layout.
    main.MoveWindow(0, 0, 1100, 800);
    main.ShowWindow(SW_SHOW);
    TTestHook::ProcessEvents();
    // Every non-empty entry of both switch gadgets is selected in turn.
    for (TMySwitchTG* g : {gModeGadget, gStateGadget}) {
        for (int i = 0; i < g->EntryCount(); ++i) {
            const std::string text = g->EntryText(i);
            if (text.empty()) continue;
            g->Select(i);  // the state the program's idle refresh would put it in
            g->ClearTouched();
            TTestHook::ProcessEvents();
            bool found = false;
            // ShownTexts yields the runs actually painted in the status bar, and each run matching
            // the entry must be at least as wide as the measured text.
            for (const TShownText& run : ShownTexts(gStatusBar->Widget())) {
                if (run.text != text) continue;
                found = true;
                EXPECT_GE(run.rect.width(), gStatusBar->TextWidth(text)) << "\"" << text << "\" is cut";
            }
            // The entry must also have been painted at least once.
            EXPECT_TRUE(found) << text;
        }
    }
}

// The main window comes up as the last run left it, and the end of a run records how it was.
TEST(MainWindowTest, ShowStateIsRestoredAndSaved)
{
    // prepare writes the profile before the shell starts, and written is the iniMaxShow value
    // expected after shutdown.
    struct Row {
        const char* name;
        void (*prepare)();
        bool startsMaximised;
        bool endsMaximised;
        int written;
    };
    const Row rows[] = {
        {"ended maximised", [] { ProfileWriteInt(kAppSection, "iniMaxShow", 1); }, true, true, 1},
        {"a stored 2 is no maximised start", [] { ProfileWriteInt(kAppSection, "iniMaxShow", 2); }, false, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TTestHook hook;
        // The shell takes prepare so the stored value is in place before startup reads it.
        auto s = std::make_unique<Shell>(r.prepare);
        RwMainWindow& main = *s->app->GetMainFrame();
        s->app->ShowMainWindow();
        TTestHook::ProcessEvents();
        // A stored 1 starts the window maximised; a stored 2 does not.
        EXPECT_EQ(main.IsZoomed(), r.startsMaximised);
        main.ShowWindow(r.endsMaximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        TTestHook::ProcessEvents();
        // The close must end in a quit request, which is taken so it does not leak into the next
        // row.
        RequestClose(main);
        TTestHook::ProcessEvents();
        EXPECT_TRUE(TakeQuitRequest());
        // Resetting the app first runs its shutdown, which writes iniMaxShow; the rest of the
        // shell goes only after the value is read. The second row read 2 but ended maximised, so
        // it writes 1.
        s->app.reset();
        EXPECT_EQ(ProfileGetInt(kAppSection, "iniMaxShow", -1), r.written);
        s.reset();
    }
}

TEST(MainWindowTest, FirstDocThatVisitsTheOpenDocumentsOfItsKindInOrder)
{
    TTestHook hook;
    Shell s;
    // count returns 0, so the walk goes on through every document; takeTitle returns 7, which
    // stops the walk at the first document and is returned as the result.
    auto count = [](auto&, void* n) -> std::int32_t {
        ++*static_cast<int*>(n);
        return 0;
    };
    auto takeTitle = [](QDoc& doc, void* title) -> std::int32_t {
        *static_cast<std::string*>(title) = doc.GetTitle();
        return 7;
    };
    int n = 0;
    // With no document, the result is 0 and the callback is never called.
    EXPECT_EQ(s.app->FirstDocThat(count, &n), 0);
    EXPECT_EQ(n, 0) << "no plate open";

    // The copy gives the second plate its own path, because reopening Demo.plt would return the
    // same document.
    std::filesystem::copy_file(s.env.data + "/Demo.plt", s.env.data + "/B.plt");
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/B.plt"), nullptr);
    TDocTemplate* report = s.app->GetDocManager().FindTemplate("Report");
    ASSERT_NE(report, nullptr);
    // The report document is created without a view. FirstDocThat passes over it, while
    // FirstRepDocThat visits it alone.
    ASSERT_NE(s.app->GetDocManager().CreateDoc(*report, {}, dtNewDoc | dtNoAutoView), nullptr);

    n = 0;
    EXPECT_EQ(s.app->FirstDocThat(count, &n), 0);
    EXPECT_EQ(n, 2) << "the report is no plate";
    std::string first;
    EXPECT_EQ(s.app->FirstDocThat(takeTitle, &first), 7);
    // The first document visited is the first in the document manager's list.
    EXPECT_EQ(first, s.app->GetDocManager().GetDocuments().front()->GetTitle()) << "the first one opened";
    n = 0;
    EXPECT_EQ(s.app->FirstRepDocThat(count, &n), 0);
    EXPECT_EQ(n, 1);
}

TEST(MainWindowTest, PrinterChangeReplacesThePrinterOnlyForItsSection)
{
    TTestHook hook;
    Shell s;
    RWPrinter* before = s.app->GetPrinter();
    ASSERT_NE(before, nullptr);
    // An "intl" change concerns another section, so the printer object is kept.
    s.app->EvWinIniChange("intl");
    s.app->IdleAction(0);
    EXPECT_EQ(s.app->GetPrinter(), before) << "another section leaves the printer";
    // The server's default and the printer held stand as they were: the user's choice is kept.
    s.app->EvWinIniChange("windows");
    s.app->IdleAction(0);
    EXPECT_EQ(s.app->GetPrinter(), before) << "nothing changed on the server";
}
