// "Cancel entry" throws away what was typed, wherever an entry is edited in place beside its
// Confirm/Cancel pair: a number, a text the field would refuse and a plain text, typed over an
// entry and given up by a click on the pair's Cancel (where it stands on the screen) or by Esc,
// leave the entry as it was, with no message, the keyboard back on the list or grid; "Confirm
// entry" then stores what was typed. The plate's data entry and the sample list's identifications
// (whose pair stands on the tool bar), and the lists of the calibration dialog, the method sheet,
// the method wizard, the sample definition dialog and the reader's filter table; what the plate
// keeps is read back from the saved file or the plate the dialog's OK changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListRowInput.h"
#include "PairBeside.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/QChView.h"
#include "app/QSmpDlg.h"
#include "calibration_dialogs/QCalDlg.h"
#include "controls/QGEdit.h"
#include "controls/QVarList.h"
#include "controls/TOkCancelGadgetWin.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "method_editors/QAllPsh.h"
#include "method_editors/QPageCalcEvalVal.h"
#include "method_editors/QPageCurveFit.h"
#include "method_editors/QWizzAll.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/ControlListBox.h"
#include "platform/gui/PropertySheet.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "views/QLView.h"
#include "views/QPView.h"
#include "views/ViewCommands.h"

using namespace vyn;

namespace cancel_entry {

// What a user types over an entry and then gives up: a number, a text a number field refuses
// (the German decimal comma under "."), a word.
const std::vector<std::string> kGivenUp{"7.5", "2,5", "abc"};

// An entry edited in place, as the user meets it.
struct Entry {
    TEdit* edit = nullptr;
    TWindow* owner = nullptr;                   // takes the keyboard back when the entry ends
    std::function<void()> start;                // the keyboard into the edit on the entry
    std::function<void()> cancel;               // a click on "Cancel entry" where it stands
    std::function<void()> confirm;              // a click on "Confirm entry"
    std::function<std::string()> shown;         // what the window shows of the entry
    std::string good;                           // a text the entry takes
};

// Every given-up text, by Cancel and by Esc, leaves the entry as it was; the good text,
// confirmed, is shown.
void GiveUpThenConfirm(ShownDemo& demo, const Entry& e)
{
    ASSERT_TRUE(e.edit && e.owner);
    const std::string before = e.shown();
    const std::size_t told = demo.hook.MessageTexts().size();
    for (const std::string& typed : kGivenUp)
        for (bool byMouse : {true, false}) {
            SCOPED_TRACE("\"" + typed + "\" given up by " + (byMouse ? "Cancel entry" : "Esc"));
            e.start();
            ASSERT_EQ(TWindow::GetFocus(), static_cast<TWindow*>(e.edit)) << "the edit has not got the keyboard";
            const std::string opened = e.edit->GetWindowText();
            TypeOver(typed);
            TTestHook::ProcessEvents();
            if (byMouse) e.cancel();
            else PressKeys(VK_ESCAPE);
            TTestHook::ProcessEvents();
            EXPECT_EQ(demo.hook.MessageTexts().size(), told) << "a message came: " << demo.hook.MessageTexts().back();
            EXPECT_EQ(e.shown(), before) << "the entry changed";
            EXPECT_EQ(e.edit->GetWindowText(), opened) << "the edit does not show the entry again";
            EXPECT_EQ(TWindow::GetFocus(), e.owner) << "the keyboard did not come back";
        }
    SCOPED_TRACE("\"" + e.good + "\" confirmed by Confirm entry");
    e.start();
    TypeOver(e.good);
    TTestHook::ProcessEvents();
    e.confirm();
    TTestHook::ProcessEvents();
    EXPECT_EQ(demo.hook.MessageTexts().size(), told);
    EXPECT_NE(e.shown().find(e.good), std::string::npos) << "shown: " << e.shown();
    EXPECT_EQ(TWindow::GetFocus(), e.owner) << "the keyboard did not come back";
}

// A list with its edit and pair on a dialog or page: a click on the first row's value and F2 edit it;
// the list's first painted row is what it shows of the entry.
Entry ListEntry(TWindow& page, int listId, int editId, std::string good)
{
    Entry e;
    auto* dlg = dynamic_cast<TDialog*>(&page);
    TWindow* list = dlg->GetDlgItem(listId);
    e.edit = dynamic_cast<TEdit*>(dlg->GetDlgItem(editId));
    e.owner = list;
    e.start = [list] {
        auto* drawn = dynamic_cast<QVarList*>(list);
        auto* box = dynamic_cast<TListBox*>(list);
        const TRect r = drawn ? drawn->RowRect(0) : box ? box->GetItemRect(0) : TRect();
        // Right of the name, which a click would rename.
        EXPECT_TRUE(ClickReaches(*list, r.right - 8, (r.top + r.bottom) / 2));
        PressKeys(VK_F2);
        TTestHook::ProcessEvents();
    };
    TOkCancelGadgetWin* pair = e.edit ? PairBeside(page, *e.edit) : nullptr;
    e.cancel = [pair] { EXPECT_TRUE(pair && ClickGadget(*pair, IDCANCEL)); };
    e.confirm = [pair] { EXPECT_TRUE(pair && ClickGadget(*pair, IDOK)); };
    e.shown = [list] {
        list->UpdateWindow();
        const std::vector<std::string> rows = ListRows(*list);
        return rows.empty() ? std::string() : rows.front();
    };
    e.good = std::move(good);
    return e;
}

void ClickButton(TDialog& d, int id) { ClickAt(ScreenPoint(*d.GetDlgItem(id))); }

std::string Shown(double v) { return v == NoValue ? std::string() : std::string(FormatDouble(v, nmGeneral, 0, 15, 0)); }

// The texts painted inside a cell of the plate matrix.
std::string CellShows(QPView& view, int col, int row)
{
    const TRect r = view.CellRect(col, row);
    std::string out;
    for (const TShownText& t : ShownTexts(view)) {
        const QPoint c = t.rect.center();
        if (c.x() >= r.left && c.x() < r.right && c.y() >= r.top && c.y() < r.bottom) out += t.text + "|";
    }
    return out;
}

TEST(CancelEntry, EveryEntryBesideAConfirmCancelPairKeepsWhatCancelThrowsAwayAndStoresWhatConfirmTakes)
{
    ShownDemo demo;
    ASSERT_NE(demo.doc, nullptr);
    const QPlate& plate = demo.doc->GetPlate();
    // The tool bar's pair is lit once the program is idle while the edit has the keyboard.
    const auto barClick = [&demo](unsigned id) {
        demo.shell.app->IdleAction(0);
        EXPECT_TRUE(ClickGadget(*gToolBar, static_cast<int>(id)));
    };
    bool measured = false;
    {
        SCOPED_TRACE("the plate's data entry");
        demo.hook.AnswerDialog(QChView::kResId, IDOK);
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Data simulation"));
        TTestHook::ProcessEvents();
        auto* view = dynamic_cast<QPView*>(gActiveView);
        ASSERT_TRUE(view && view->Mode == pmDataEntry);
        measured = view->EntryLayer == plMeasured;
        Entry e;
        e.edit = view->EntryBox();
        e.owner = view;
        e.start = [view] {
            const TRect r = view->CellRect(0, 0);
            ClickAt(ScreenPoint(*view, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
            TTestHook::ProcessEvents();
            PressKeys(VK_F2);
            TTestHook::ProcessEvents();
        };
        e.cancel = [&] { barClick(cmCancelEntry); };
        e.confirm = [&] { barClick(cmConfirmEntry); };
        e.shown = [view] {
            view->UpdateWindow();
            return CellShows(*view, 0, 0);
        };
        e.good = "8.25";
        GiveUpThenConfirm(demo, e);
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Stop entry"));
        TTestHook::ProcessEvents();
    }
    {
        SCOPED_TRACE("the sample list's identifications");
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_SHOWLIST));
        TTestHook::ProcessEvents();
        auto* list = dynamic_cast<QLView*>(gActiveView);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(ClickGadget(*gToolPalette, cmIdentifications));
        TTestHook::ProcessEvents();
        Entry e;
        e.edit = list->Edit();
        e.owner = list;
        e.start = [list] {
            EXPECT_TRUE(ClickListRow(*list, 0));
            PressKeys(VK_F2);
            TTestHook::ProcessEvents();
        };
        e.cancel = [&] { barClick(cmCancelEntry); };
        e.confirm = [&] { barClick(cmConfirmEntry); };
        e.shown = [list] {
            list->UpdateWindow();
            const std::vector<std::string> rows = ListRows(*list);
            return rows.empty() ? std::string() : rows.front();
        };
        e.good = "Serum 12";
        GiveUpThenConfirm(demo, e);
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Stop entry"));
        TTestHook::ProcessEvents();
    }
    {
        SCOPED_TRACE("the calibration dialog: a concentration");
        demo.hook.AnswerDialog(QCalDlg::kResId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            GiveUpThenConfirm(demo, ListEntry(d, QCalDlg::kList, QCalDlg::kEdit, "8.5"));
            ClickButton(d, IDOK);
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Calibration..."));
        ASSERT_FALSE(plate.calibr.concentrations.empty());
        EXPECT_EQ(Shown(plate.calibr.concentrations[0]), "8.5") << "the plate's calibration";
    }
    // The method sheet, page by page; the dilutions start empty, and a first one typed gives the
    // list an entry.
    struct SheetRow {
        const char* name;
        int page, list, edit;
        std::string good;
    };
    const SheetRow sheetRows[] = {
        {"the method sheet: a concentration", QAllPsh::pgCurveFit, QPageCurveFit::kConcList, QPageCurveFit::kConcEdit, "9.5"},
        {"the method sheet: a dilution", QAllPsh::pgCurveFit, QPageCurveFit::kDilList, QPageCurveFit::kDilEdit, "4"},
        {"the method sheet: a calculation", QAllPsh::pgCalculations, QPageCalcEvalVal::kList, QPageCalcEvalVal::kEdit, "1+2"},
        {"the method sheet: an evaluation", QAllPsh::pgEvaluations, QPageCalcEvalVal::kList, QPageCalcEvalVal::kEdit, "3+4"},
        {"the method sheet: a validation", QAllPsh::pgValidations, QPageCalcEvalVal::kList, QPageCalcEvalVal::kEdit, "5>4"},
    };
    for (const SheetRow& r : sheetRows) {
        SCOPED_TRACE(r.name);
        gMethodSheetPage = r.page;
        demo.hook.AnswerDialog(QAllPsh::kResId, 0, [&](TDialog& d) {
            auto& sheet = dynamic_cast<QAllPsh&>(d);
            TTestHook::ProcessEvents();
            TDialog& page = *sheet.GetActivePage();
            if (r.list == QPageCurveFit::kDilList) {
                EXPECT_TRUE(ClickDlgItem(page, r.list));
                PressKeys(VK_F2);
                TypeOver("2");
                PressKeys(VK_RETURN);
            }
            GiveUpThenConfirm(demo, ListEntry(page, r.list, r.edit, r.good));
            ClickButton(sheet, IDOK);
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Advanced calculations..."));
    }
    {
        SCOPED_TRACE("the method wizard: a concentration and a validation");
        demo.hook.AnswerDialog(QWizzAll::kSheetResId, IDCANCEL, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            auto& wizard = dynamic_cast<QWizzAll&>(d);
            for (int i = 0; i < 8 && wizard.GetActiveIndex() != QWizzAll::kCurveFitPage; ++i)
                ClickDlgItem(wizard, TPropertySheet::ID_PSBACK);
            ASSERT_EQ(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage);
            GiveUpThenConfirm(demo, ListEntry(*wizard.GetActivePage(), 413, 414, "9.75"));
            for (int i = 0; i < 8 && wizard.GetActiveIndex() != QWizzAll::kValidationPage; ++i)
                ClickDlgItem(wizard, TPropertySheet::ID_PSNEXT);
            ASSERT_EQ(wizard.GetActiveIndex(), QWizzAll::kValidationPage);
            GiveUpThenConfirm(demo, ListEntry(*wizard.GetActivePage(), 102, 103, "6>5"));
        });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2216));
    }
    int quant = -1;
    for (int i = 0; i < plate.sampleCount && quant < 0; ++i)
        if (dynamic_cast<QNSample*>(plate.GetSample(i))) quant = i;
    {
        SCOPED_TRACE("a sample's own evaluations and dilutions");
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_SHOWLIST));
        TTestHook::ProcessEvents();
        auto* list = dynamic_cast<QLView*>(gActiveView);
        ASSERT_TRUE(list && quant >= 0 && ClickListRow(*list, quant));
        demo.hook.AnswerDialog(QSmpDlg::kQuantitativeId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            EXPECT_TRUE(ClickDlgItem(d, 103));  // its own definition
            GiveUpThenConfirm(demo, ListEntry(d, 601, 602, "7+8"));
            GiveUpThenConfirm(demo, ListEntry(d, 603, 604, "16"));
            ClickButton(d, IDOK);
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Sample..."));
    }
    {
        SCOPED_TRACE("the reader's filter table: a wavelength");
        demo.hook.AnswerDialog(2, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            GiveUpThenConfirm(demo, ListEntry(d, 101, 106, "555"));
            ClickButton(d, IDOK);
        });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2220));
    }

    // The saved plate holds what was confirmed, nothing that was given up.
    QDoc* again = demo.SaveCloseAndOpen();
    ASSERT_NE(again, nullptr);
    const QPlate& saved = again->GetPlate();
    const QWellRecord& w = saved.wells[0];
    EXPECT_EQ(Shown(measured ? w.measured : w.data), "8.25");
    EXPECT_EQ(saved.GetSample(0)->ident, "Serum 12");
    ASSERT_FALSE(saved.calibr.concentrations.empty());
    EXPECT_EQ(Shown(saved.calibr.concentrations[0]), "9.5");
    ASSERT_FALSE(saved.globalQuantDef.empty());
    EXPECT_EQ(Shown(saved.globalQuantDef[0]), "4");
    ASSERT_FALSE(saved.calculations.definitions.empty());
    EXPECT_EQ(saved.calculations.definitions[0].text, "1+2");
    ASSERT_FALSE(saved.globalQualDef.empty());
    EXPECT_EQ(saved.globalQualDef[0].text, "3+4");
    ASSERT_FALSE(saved.validations.definitions.empty());
    EXPECT_EQ(saved.validations.definitions[0].text, "5>4");
    auto* sample = dynamic_cast<const QNSample*>(saved.GetSample(quant));
    ASSERT_NE(sample, nullptr);
    ASSERT_FALSE(sample->QualDefinition().empty());
    EXPECT_EQ(sample->QualDefinition()[0].text, "7+8");
    ASSERT_FALSE(sample->QuantDefinition().empty());
    EXPECT_EQ(Shown(sample->QuantDefinition()[0]), "16");
    EXPECT_EQ(demo.hook.UnansweredBoxes(), 0);
    EXPECT_EQ(demo.hook.UnansweredDialogs(), 0);
}

}  // namespace cancel_entry
