#pragma once
// Every kind of modal window the user can open over a plate on the screen, for the journeys
// whose rule holds while any of them stands open (close requests, handed-over names): each
// opens its window by the menu and runs the given step while it is open, then closes it.
#include <functional>
#include <vector>

#include "PlateInput.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "controls/QCalErrDlg.h"
#include "document/QDoc.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/GadgetWindow.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/TRwPreview.h"
#include "views/QPView.h"

// How the user opens a modal window over the program, and what is done while it stands open.
struct ModalWindowKind {
    const char* name;
    std::function<void(ShellFixture&, vyn::TTestHook&, const std::function<void()>&)> open;
};

inline const std::vector<ModalWindowKind>& EveryKindOfModalWindow()
{
    using namespace vyn;
    static const std::vector<ModalWindowKind> kinds = {
        {"Definition > Photometer",
         [](ShellFixture& s, TTestHook& hook, const std::function<void()>& whileOpen) {
             hook.AnswerDialog(2, IDCANCEL, [whileOpen](TDialog&) { whileOpen(); });
             ASSERT_TRUE(s.Choose(CM_PHOTOMETER));
         }},
        {"Action > Measure",
         [](ShellFixture& s, TTestHook& hook, const std::function<void()>& whileOpen) {
             hook.AnswerDialog(1, IDCANCEL, [whileOpen](TDialog&) { whileOpen(); });
             ASSERT_TRUE(s.Choose(CM_MEASURE));
         }},
        {"the Status dialog of Show status",
         [](ShellFixture& s, TTestHook& hook, const std::function<void()>& whileOpen) {
             hook.AnswerDialog(QCalErrDlg::kResId, IDOK, [whileOpen](TDialog&) { whileOpen(); });
             ASSERT_TRUE(s.Choose(CM_SHOWSTATUS));
         }},
        {"the print dialog of File > Print",
         [](ShellFixture& s, TTestHook& hook, const std::function<void()>& whileOpen) {
             hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [whileOpen](TDialog&) { whileOpen(); });
             ASSERT_TRUE(s.Choose(CM_PRINT));
         }},
        {"the Save As file dialog",
         [](ShellFixture& s, TTestHook&, const std::function<void()>& whileOpen) {
             WhenFileDialogRuns([whileOpen] {
                 whileOpen();
                 CancelFileDialog();
             });
             ASSERT_TRUE(s.Choose(CM_FILESAVEAS));
         }},
        {"the \"save the changes?\" question",
         [](ShellFixture& s, TTestHook& hook, const std::function<void()>& whileOpen) {
             auto* view = dynamic_cast<QPView*>(gActiveView);
             ASSERT_NE(view, nullptr);
             TypeIntoWell(*view, 4, 4, "0.3");
             ASSERT_TRUE(gCurrentDoc && gCurrentDoc->IsDirty());
             hook.AnswerMessageBox(IDCANCEL, whileOpen);  // the plate stays open, unsaved
             ASSERT_TRUE(s.Choose(CM_FILECLOSE));
         }},
        {"File > Preview",
         [](ShellFixture& s, TTestHook&, const std::function<void()>& whileOpen) {
             const TModalAct modalAct = WhenModalWindowRuns([whileOpen](TWindow& w) {
                 whileOpen();
                 if (auto* preview = dynamic_cast<TRwPreview*>(&w)) ClickGadget(preview->GetControlBar(), CM_PREVIEWCLOSE);
             });
             ASSERT_TRUE(s.Choose(CM_PREVIEW));
         }},
    };
    return kinds;
}
