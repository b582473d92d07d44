// The window system closes a window while a modal window is open over the program: the main
// window blocked by a dialog, a message box, a file dialog or the preview takes no close
// request, and the program goes on visible and working with its documents; the preview closed
// by the window system ends as its close button ends it; a close the window system makes with
// nothing open ends the program after asking about changed documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlateInput.h"
#include "ModalWindowKinds.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "controls/QCalErrDlg.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/MDI.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/TRwPreview.h"
#include "views/QPView.h"

using namespace vyn;

namespace modal_run_close {

// The running program with Demo.plt open in its window on the screen.
struct DemoOnScreen : ShellFixture {
    std::string demo;
    DemoOnScreen()
    {
        app->ShowMainWindow();
        TTestHook::ProcessEvents();
        demo = env.data + "/Demo.plt";
        OpenByMenu(demo);
    }
    std::size_t Documents() { return app->GetDocManager().GetDocuments().size(); }
};

}  // namespace modal_run_close

namespace mrc = modal_run_close;

// The main window's close box (and the window system's close request) while each kind of modal
// window stands open over it: refused. Afterwards the program is on the screen, takes input,
// keeps its documents and has not been asked to end; its own close request still ends it.
TEST(ModalRunCloseJourney, TheMainWindowRefusesACloseWhileAModalWindowIsOpen)
{
    for (const ModalWindowKind& kind : EveryKindOfModalWindow()) {
        SCOPED_TRACE(kind.name);
        TTestHook hook;
        mrc::DemoOnScreen s;
        ASSERT_EQ(s.Documents(), 1u);
        bool blockedStayed = false, mainStayed = false;
        ASSERT_NO_FATAL_FAILURE(kind.open(s, hook, [&] {
            blockedStayed = !TakesInput(s.Main());
            RequestClose(s.Main());
            TTestHook::ProcessEvents();
            mainStayed = s.Main().IsWindow();
        }));
        TTestHook::ProcessEvents();
        EXPECT_TRUE(blockedStayed) << "the modal window kept the main window from input";
        EXPECT_TRUE(mainStayed) << "the main window was not closed under the modal window";
        EXPECT_FALSE(TakeQuitRequest()) << "the program was not asked to end";
        ASSERT_TRUE(s.Main().IsWindow());
        EXPECT_TRUE(s.Main().IsWindowVisible());
        EXPECT_TRUE(TakesInput(s.Main())) << "the program works on";
        EXPECT_EQ(s.Documents(), 1u) << "the plate is still open";
        EXPECT_EQ(hook.UnansweredDialogs(), 0);

        // Nothing open now: the close box ends the program, asking about the changed plate.
        if (gCurrentDoc && gCurrentDoc->IsDirty()) hook.AnswerMessageBox(IDNO);
        RequestClose(s.Main());
        TTestHook::ProcessEvents();
        EXPECT_TRUE(TakeQuitRequest());
    }
}

// The window system destroys the preview's window (a close that reaches no close box): the
// preview ends as its close button ends it, and the main window is back on the screen with the
// keyboard. The same for the designer's preview, which is the same frame.
TEST(ModalRunCloseJourney, ThePreviewClosedByTheWindowSystemEndsAsItsCloseButton)
{
    TTestHook hook;
    mrc::DemoOnScreen s;
    bool mainHiddenMeanwhile = false, endedAtOnce = false;
    const TModalAct modalAct = WhenModalWindowRuns([&](TWindow& w) {
        auto* preview = dynamic_cast<TRwPreview*>(&w);
        if (!preview) return;
        mainHiddenMeanwhile = !s.Main().IsWindowVisible();
        WindowSystemDestroys(*preview);
        // The close button's steps: the main window shown again, the loop told to end.
        endedAtOnce = s.Main().IsWindowVisible();
        // A preview that ran on is ended, so that the test ends too.
        if (!endedAtOnce && preview->IsWindow()) ClickGadget(preview->GetControlBar(), CM_PREVIEWCLOSE);
    });
    ASSERT_TRUE(s.Choose(CM_PREVIEW));
    TTestHook::ProcessEvents();
    EXPECT_TRUE(mainHiddenMeanwhile) << "the preview stood in for the main window";
    EXPECT_TRUE(endedAtOnce) << "the preview ended with the window system's close";
    EXPECT_TRUE(s.Main().IsWindowVisible());
    EXPECT_TRUE(TakesInput(s.Main()));
    EXPECT_EQ(ActiveModalWindow(), nullptr);
    EXPECT_FALSE(TakeQuitRequest());
    EXPECT_EQ(s.Documents(), 1u);
}

// The window system destroys the main window while the preview hides it, and a click on the
// preview's close button comes in the same batch of events (a busy machine): the preview is
// closed before the program handles the destruction. The hidden window was closed by no one,
// so the program goes on with it on the screen.
TEST(ModalRunCloseJourney, TheMainWindowDestroyedWhileHiddenIsShownAgainHoweverSoonThePreviewCloses)
{
    TTestHook hook;
    mrc::DemoOnScreen s;
    bool clicked = false;
    const TModalAct modalAct = WhenModalWindowRuns([&](TWindow& w) {
        auto* preview = dynamic_cast<TRwPreview*>(&w);
        if (!preview) return;
        clicked = WindowSystemDestroysThenClickGadget(s.Main(), preview->GetControlBar(), CM_PREVIEWCLOSE);
    });
    ASSERT_TRUE(s.Choose(CM_PREVIEW));
    TTestHook::ProcessEvents();
    ASSERT_TRUE(clicked) << "the preview's close button was out of reach";
    EXPECT_FALSE(TakeQuitRequest()) << "the program ended as if its window had been closed";
    ASSERT_TRUE(s.Main().IsWindow());
    EXPECT_TRUE(s.Main().IsWindowVisible());
    EXPECT_TRUE(TakesInput(s.Main()));
    EXPECT_EQ(s.Documents(), 1u);
}

// The window system destroys the main window while a dialog is open over it: the program keeps
// it (the dialog's answer first) and shows it again; with nothing open, the same ends the
// program after the "save the changes?" question, and a Cancel there keeps it on the screen.
TEST(ModalRunCloseJourney, TheMainWindowDestroyedByTheWindowSystemIsClosedOrShownAgain)
{
    TTestHook hook;
    mrc::DemoOnScreen s;
    bool shownAgain = false;
    hook.AnswerDialog(2, IDCANCEL, [&](TDialog&) {
        WindowSystemDestroys(s.Main());
        shownAgain = s.Main().IsWindow() && s.Main().IsWindowVisible();
    });
    ASSERT_TRUE(s.Choose(CM_PHOTOMETER));
    TTestHook::ProcessEvents();
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(TakeQuitRequest()) << "refused while the dialog was open";
    EXPECT_TRUE(TakesInput(s.Main()));

    auto* view = dynamic_cast<QPView*>(gActiveView);
    ASSERT_NE(view, nullptr);
    TypeIntoWell(*view, 4, 4, "0.3");
    ASSERT_TRUE(gCurrentDoc && gCurrentDoc->IsDirty());
    const std::string question = FormatWithArg(GetResString(21091), s.demo.c_str());
    hook.AnswerMessageBox(IDCANCEL);
    WindowSystemDestroys(s.Main());
    ASSERT_EQ(hook.MessageTexts(), std::vector<std::string>{question}) << "the close asked about the plate";
    EXPECT_FALSE(TakeQuitRequest()) << "cancelled";
    ASSERT_TRUE(s.Main().IsWindow());
    EXPECT_TRUE(s.Main().IsWindowVisible()) << "kept, it is on the screen again";
    EXPECT_TRUE(TakesInput(s.Main()));

    hook.AnswerMessageBox(IDNO);
    WindowSystemDestroys(s.Main());
    EXPECT_EQ(hook.MessageTexts().size(), 2u);
    EXPECT_TRUE(TakeQuitRequest()) << "the program ended";
}
