// Print, preview, page setup, saving into the report list and the context menu: what the view
// decides around the dialogs and windows the rest of the program supplies.
#include <gtest/gtest.h>

#include "DesignerFixture.h"
#include "plate/QPlate.h"
#include "report_designer/QRInPlaceEdit.h"
#include "reports/RPObjectTextBox.h"

namespace vyn::test {
namespace {

TEST(PrintCommands, WithoutPlateDocumentsTheDefinitionIsPrintedWithoutAsking)
{
    DesignerFixture f;
    int asked = 0, printed = 0, previewed = 0;
    QRepViewShell& shell = GetRepViewShell();
    // With no plate document open, the view skips choosePrintSource, so asked stays 0 while print
    // and preview each run once.
    shell.plateDocumentOpen = [] { return false; };
    shell.choosePrintSource = [&asked](QRepView&) { return ++asked, true; };
    shell.print = [&printed](QRepView&) { ++printed; };
    shell.preview = [&previewed](QRepView&) { ++previewed; };
    QPlate stale;
    f.report().SetRunSource(&stale, nullptr);  // from an earlier print; cleared
    f.view->SendCommand(cmRepPrint);
    f.view->SendCommand(cmRepPreview);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(previewed, 1);
    EXPECT_EQ(f.report().Plate(), nullptr);
}

TEST(PrintCommands, CancellingThePrintoutModeDialogPrintsNothingAndNoPrinterDoesNothing)
{
    DesignerFixture f;
    int printed = 0;
    QRepViewShell& shell = GetRepViewShell();
    shell.plateDocumentOpen = [] { return true; };
    // A false result stands for the printout mode dialog being cancelled, and the view then never
    // calls print.
    shell.choosePrintSource = [](QRepView&) { return false; };
    shell.print = [&printed](QRepView&) { ++printed; };
    f.view->SendCommand(cmRepPrint);
    EXPECT_EQ(printed, 0);
    shell.print = nullptr;  // no printer
    f.view->SendCommand(cmRepPrint);
    // Neither the cancelled dialog nor the missing print handler shows a message box.
    EXPECT_TRUE(f.hook.Messages().empty());
}

TEST(PrintCommands, PageSetupWithoutTheApplicationSaysSo)
{
    DesignerFixture f;
    // The queued OK lets the command's one message box return, so its text can be checked.
    f.hook.AnswerMessageBox(IDOK);
    f.view->SendCommand(cmRepPageSetup);
    EXPECT_EQ(f.hook.MessageTexts(), std::vector<std::string>{"INTERNAL: MyApp missing in REPVIEW source."});
}

TEST(PrintCommands, SavingIntoTheReportList)
{
    // Each case maps the shell's result to the dirty flag: 1 stores and clears it, 0 leaves it set
    // with no message, and -1 leaves it set and reports the failed write.
    struct Case {
        const char* name;
        int result;
        bool dirtyAfter;
        std::vector<std::string> messages;
    } cases[] = {
        {"stored", 1, false, {}},
        {"cancelled", 0, true, {}},
        {"library not written", -1, true, {"Cannot write report list file."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case keeps one case's dirty flag and messages out of the next.
        DesignerFixture f;
        f.doc.SetDirty(true);
        GetRepViewShell().saveInReportList = [&c](QRepView&, int&) { return c.result; };
        // Only the -1 case shows a box; in the other cases the queued answer goes unused.
        f.hook.AnswerMessageBox(IDOK);
        f.view->SendCommand(cmRepSaveInList);
        EXPECT_EQ(f.doc.IsDirty(), c.dirtyAfter);
        EXPECT_EQ(f.hook.MessageTexts(), c.messages);
    }
}

TEST(PrintCommands, RightClickOpensTheWizardOnlyOverTheTextOfASingleSelectedTextBox)
{
    DesignerFixture f;
    auto* box = static_cast<RPObjectTextBox*>(f.Add(bandDetail, otTextBox, 1440, 360, 2880, 360));
    box->StoreContents("Result");
    int wizards = 0;
    GetRepViewShell().expressionWizard = [&wizards](QRepView& v, TEdit& edit) {
        ++wizards;
        // The wizard runs while the in-place editor is already open, so its text lands in that
        // edit rather than straight in the box.
        EXPECT_TRUE(v.TextEditor()->wizardOpen);
        edit.SetWindowText("=conc");
        edit.SetModify(true);
    };
    const TPoint inside = f.At(bandDetail, box->Pixels().x + 30, box->Pixels().y + 10);
    auto rightClick = [&] {
        // The move comes first so the view knows where the pointer is before the context menu
        // request arrives.
        f.view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
        // The request carries the point on the screen.
        const TPoint screen = f.view->ClientToScreen(inside);
        f.view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<TParam1>(static_cast<TWindow*>(f.view)),
                            MAKELPARAM(screen.x, screen.y));
    };
    rightClick();
    EXPECT_EQ(wizards, 0) << "nothing selected";
    f.view->SelectObject(box);
    // With the text box tool chosen, the box is still selected, but the right click opens no
    // wizard.
    f.view->SendCommand(cmRepTextBox);
    f.view->SelectObject(box);
    rightClick();
    EXPECT_EQ(wizards, 0) << "a placing tool";
    // Back on the pointer tool and with the keyboard on the view, the same click opens the wizard
    // once and leaves the view editing.
    f.view->SendCommand(cmRepPointer);
    f.view->SelectObject(box);
    f.view->SetFocus();
    rightClick();
    ASSERT_EQ(wizards, 1);
    ASSERT_TRUE(f.view->Editing());
    // Return ends the in-place edit and writes "=conc" into the box in place of "Result".
    TTestHook::Key(VK_RETURN, 0, f.view->TextEditor());
    EXPECT_EQ(box->GetContents(), "=conc") << "the wizard's text replaced the selected contents";
}

}  // namespace
}  // namespace vyn::test
