// A typed value that a field refuses stays in the field for the user to mend: after the message
// the field shows what was typed, selected whole, has the keyboard, and the program keeps its
// value, however the user left the field (Enter, an arrow key, Tab, the Confirm button beside it,
// a click on another entry, the dialog's OK or Next, Save). Esc then gives the text up. Every list
// entry and cell typed in place that refuses a value: the concentrations and dilutions of the
// curve-fit dialog, the method sheet and the wizard, a sample's own dilutions, the reader's filter
// table, the plate's data entry and the whole-number and length rows of the designer's attribute
// window; and the fixed coefficients beside them, which keep what was typed the same way.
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
#include "app/TMyControlBar.h"
#include "calibration_dialogs/QCalDlg.h"
#include "controls/QGEdit.h"
#include "controls/QVarList.h"
#include "controls/TOkCancelGadgetWin.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "method_editors/QAllPsh.h"
#include "method_editors/QPageCurveFit.h"
#include "method_editors/QWizzAll.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/PropertySheet.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "report_designer/AttrControls.h"
#include "report_designer/AttrEditor.h"
#include "report_designer/AttrRows.h"
#include "report_designer/DesignerDialogs.h"
#include "report_designer/RPListDialogs.h"
#include "reports/RPObjAttr.h"
#include "views/QLView.h"
#include "views/QPView.h"
#include "views/ViewCommands.h"

using namespace vyn;

namespace refused_text_stays {

// How the user leaves the field after typing.
enum class Leave { Enter, Down, Tab, Confirm, OtherEntry, DialogOk, Save };

const char* Named(Leave way)
{
    switch (way) {
    case Leave::Enter: return "Enter";
    case Leave::Down: return "Down";
    case Leave::Tab: return "Tab";
    case Leave::Confirm: return "the Confirm button";
    case Leave::OtherEntry: return "a click on another entry";
    case Leave::DialogOk: return "the dialog's OK or Next";
    case Leave::Save: return "Save";
    }
    return "";
}

// A field on the screen, ready to be typed into.
struct Scene {
    TEdit* field = nullptr;
    std::function<void()> start;           // puts the keyboard in the field, on the entry
    std::function<void(Leave)> leave;       // leaves it that way
    std::function<std::string()> kept;      // the value the program keeps, as the window shows it
    std::function<bool()> open = [] { return true; };  // the field's window still stands
    std::function<void()> giveUp = [] { PressKeys(VK_ESCAPE); };
};

// The text typed, refused, in every way of leaving: one message each, and the field keeps it.
void Walk(ShownDemo& demo, Scene& s, const std::string& typed, const std::vector<Leave>& ways)
{
    const std::string before = s.kept();
    for (Leave way : ways) {
        SCOPED_TRACE(Named(way));
        const std::size_t told = demo.hook.MessageTexts().size();
        s.start();
        TypeOver(typed);
        demo.hook.AnswerMessageBox(IDOK);
        s.leave(way);
        TTestHook::ProcessEvents();
        const std::vector<std::string> messages = demo.hook.MessageTexts();
        ASSERT_EQ(messages.size(), told + 1) << "one message for the refused text";
        EXPECT_EQ(messages.back().rfind("\"" + typed + "\" is not a", 0), 0u) << messages.back();
        EXPECT_TRUE(s.open()) << "the field's window went";
        EXPECT_EQ(TWindow::GetFocus(), static_cast<TWindow*>(s.field)) << "the field has not got the keyboard";
        EXPECT_TRUE(ShowsText(s.field->Widget(), typed)) << "the field does not show what was typed";
        EXPECT_EQ(s.kept(), before) << "the value changed";
        // The text is selected whole: what is typed next replaces it.
        TypeText("7");
        TTestHook::ProcessEvents();
        EXPECT_TRUE(ShowsText(s.field->Widget(), "7")) << "the refused text was not selected";
        s.giveUp();
        TTestHook::ProcessEvents();
        EXPECT_EQ(demo.hook.MessageTexts().size(), told + 1) << "giving up said more";
    }
}

void Press(TDialog& d, int id) { EXPECT_TRUE(ClickDlgItem(d, id)) << "control " << id; }
// A click on the dialog's button that a refusal may answer instead of the button.
void ClickButton(TDialog& d, int id) { ClickAt(ScreenPoint(*d.GetDlgItem(id))); }

// A list of numbers with its edit below it: F2 on the first entry edits it; the list shows the
// values it keeps.
Scene NumberList(TDialog& dialog, TDialog& page, int list, int edit, std::function<void()> ok)
{
    Scene s;
    s.field = dynamic_cast<TEdit*>(page.GetDlgItem(edit));
    TWindow* l = page.GetDlgItem(list);
    const auto row = [l](int i) {
        auto* drawn = dynamic_cast<QVarList*>(l);
        auto* box = dynamic_cast<TListBox*>(l);
        const TRect r = drawn ? drawn->RowRect(i) : box ? box->GetItemRect(i) : TRect();
        return ClickReaches(*l, r.left + 30, (r.top + r.bottom) / 2);
    };
    s.start = [row] {
        EXPECT_TRUE(row(0));
        PressKeys(VK_F2);
    };
    TOkCancelGadgetWin* pair = s.field ? PairBeside(page, *s.field) : nullptr;
    s.leave = [row, pair, ok](Leave way) {
        switch (way) {
        case Leave::Enter: PressKeys(VK_RETURN); break;
        case Leave::Down: PressKeys(VK_DOWN); break;
        case Leave::Tab: PressKeys(VK_TAB); break;
        case Leave::Confirm: EXPECT_TRUE(pair && ClickGadget(*pair, IDOK)); break;
        case Leave::OtherEntry: row(1); break;
        default: ok(); break;
        }
    };
    s.kept = [l] { return ListRows(*l).empty() ? std::string() : ListRows(*l).front(); };
    s.open = [&dialog] { return dialog.IsWindow() && dialog.IsWindowVisible(); };
    return s;
}

const std::vector<Leave> kListWays{Leave::Enter, Leave::Down, Leave::Tab, Leave::Confirm, Leave::OtherEntry, Leave::DialogOk};

// A fixed coefficient's edit of a dialog or page: refused when the dialog or page is left.
Scene Coefficient(TDialog& dialog, TDialog& page, int box, int edit, std::function<void()> ok)
{
    if (dynamic_cast<TCheckBox&>(*page.GetDlgItem(box)).GetCheck() != TCheckBox::BF_CHECKED) Press(page, box);
    Scene s;
    s.field = dynamic_cast<TEdit*>(page.GetDlgItem(edit));
    const std::string shown = s.field->GetWindowText();
    s.start = [f = s.field] { EXPECT_TRUE(ClickReaches(*f)); };
    s.leave = [ok](Leave) { ok(); };
    s.kept = [shown] { return shown; };
    s.open = [&dialog] { return dialog.IsWindow() && dialog.IsWindowVisible(); };
    s.giveUp = [shown] { TypeOver(shown); };
    return s;
}

TEST(RefusedTextStays, EveryFieldThatRefusesWhatWasTypedKeepsItForTheUserToMend)
{
    ShownDemo demo;
    ASSERT_NE(demo.doc, nullptr);
    const std::string typed = "2,5";

    {
        SCOPED_TRACE("the curve-fit dialog: a concentration, and K0");
        demo.hook.AnswerDialog(QCalDlg::kResId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            Scene s = NumberList(d, d, QCalDlg::kList, QCalDlg::kEdit, [&] { ClickButton(d, IDOK); });
            Walk(demo, s, typed, kListWays);
            Scene k = Coefficient(d, d, QCalDlg::kFixK0, QCalDlg::kK0, [&] { ClickButton(d, IDOK); });
            Walk(demo, k, typed, {Leave::DialogOk});
            // A refused text left in the list's edit is thrown away by a press on Cancel, with
            // the rest of the dialog: no second message, and the dialog closes.
            const std::size_t told = demo.hook.MessageTexts().size();
            s.start();
            TypeOver(typed);
            demo.hook.AnswerMessageBox(IDOK);
            PressKeys(VK_RETURN);
            ASSERT_EQ(demo.hook.MessageTexts().size(), told + 1);
            Press(d, IDCANCEL);
            EXPECT_EQ(demo.hook.MessageTexts().size(), told + 1) << "Cancel read the refused text again";
            EXPECT_TRUE(d.HasEnded()) << "Cancel did not close the dialog";
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Calibration..."));
    }
    {
        SCOPED_TRACE("the method sheet: a concentration, a dilution, and K1");
        gMethodSheetPage = QAllPsh::pgCurveFit;
        demo.hook.AnswerDialog(QAllPsh::kResId, 0, [&](TDialog& d) {
            auto& sheet = dynamic_cast<QAllPsh&>(d);
            TTestHook::ProcessEvents();
            TDialog& page = *sheet.GetActivePage();
            const auto ok = [&] { ClickButton(sheet, IDOK); };
            Scene c = NumberList(sheet, page, QPageCurveFit::kConcList, QPageCurveFit::kConcEdit, ok);
            Walk(demo, c, typed, kListWays);
            // The dilutions start empty: a first one, typed, gives the list an entry to leave to.
            Press(page, QPageCurveFit::kDilList);
            PressKeys(VK_F2);
            TypeOver("2");
            PressKeys(VK_RETURN);
            Scene dil = NumberList(sheet, page, QPageCurveFit::kDilList, QPageCurveFit::kDilEdit, ok);
            Walk(demo, dil, typed, kListWays);
            Scene k = Coefficient(sheet, page, QPageCurveFit::kFixK1, QPageCurveFit::kK1, ok);
            Walk(demo, k, typed, {Leave::DialogOk});
            Press(sheet, IDCANCEL);
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Advanced calculations..."));
    }
    {
        SCOPED_TRACE("the method wizard: a concentration, and K0");
        demo.hook.AnswerDialog(QWizzAll::kSheetResId, IDCANCEL, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            auto& wizard = dynamic_cast<QWizzAll&>(d);
            for (int i = 0; i < 8 && wizard.GetActiveIndex() != QWizzAll::kCurveFitPage; ++i)
                Press(wizard, TPropertySheet::ID_PSBACK);
            ASSERT_EQ(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage);
            TDialog& page = *wizard.GetActivePage();
            const auto next = [&] { ClickButton(wizard, TPropertySheet::ID_PSNEXT); };
            const auto onThePage = [&] { return wizard.GetActiveIndex() == QWizzAll::kCurveFitPage; };
            Scene c = NumberList(wizard, page, 413, 414, next);
            c.open = onThePage;
            Walk(demo, c, typed, kListWays);
            Scene k = Coefficient(wizard, page, 409, 411, next);
            k.open = onThePage;
            Walk(demo, k, typed, {Leave::DialogOk});
        });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2216));
    }
    {
        SCOPED_TRACE("a sample's own dilutions");
        int quant = -1;
        for (int i = 0; i < demo.doc->GetPlate().sampleCount && quant < 0; ++i)
            if (dynamic_cast<QNSample*>(demo.doc->GetPlate().GetSample(i))) quant = i;
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_SHOWLIST));
        TTestHook::ProcessEvents();
        auto* list = dynamic_cast<QLView*>(gActiveView);
        ASSERT_TRUE(list && quant >= 0 && ClickListRow(*list, quant));
        demo.hook.AnswerDialog(QSmpDlg::kQuantitativeId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            Press(d, 103);  // its own definition
            Scene s = NumberList(d, d, 603, 604, [&] { ClickButton(d, IDOK); });
            // Its OK takes the definition as it stands: the refused text is no part of it.
            Walk(demo, s, typed, {Leave::Enter, Leave::Down, Leave::Tab, Leave::Confirm, Leave::OtherEntry});
            Press(d, IDCANCEL);
        });
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Sample..."));
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2224)) << "back to the plate matrix";
        TTestHook::ProcessEvents();
    }
    {
        SCOPED_TRACE("the reader's filter table: a wavelength");
        demo.hook.AnswerDialog(2, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            Scene s = NumberList(d, d, 101, 106, [&] { ClickButton(d, IDOK); });
            Walk(demo, s, typed, kListWays);
            Press(d, IDCANCEL);
        });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2220));
    }
    {
        SCOPED_TRACE("the plate's data entry");
        demo.hook.AnswerDialog(QChView::kResId, IDOK);
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Data simulation"));
        TTestHook::ProcessEvents();
        auto* view = dynamic_cast<QPView*>(gActiveView);
        ASSERT_TRUE(view && view->Mode == pmDataEntry);
        const auto cell = [view](int col) {
            const TRect r = view->CellRect(col, 0);
            ClickAt(ScreenPoint(*view, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
            TTestHook::ProcessEvents();
        };
        Scene s;
        s.field = view->EntryBox();
        s.start = [cell] {
            cell(0);
            PressKeys(VK_F2);
        };
        s.leave = [&demo, cell](Leave way) {
            switch (way) {
            case Leave::Enter: PressKeys(VK_RETURN); break;
            case Leave::Down: PressKeys(VK_DOWN); break;
            case Leave::Confirm:
                // Lit once the program is idle, while the box has the keyboard.
                demo.shell.app->IdleAction(0);
                EXPECT_TRUE(ClickGadget(*gToolBar, cmConfirmEntry));
                break;
            default: cell(1); break;
            }
        };
        s.kept = [&demo, view] {
            const QWellRecord& w = demo.doc->GetPlate().wells[0];
            return std::string(FormatDouble(view->EntryLayer == plMeasured ? w.measured : w.data, nmGeneral, 0, 15, 0)) +
                   "; cursor on " + std::to_string(view->CurCol) + "," + std::to_string(view->CurRow);
        };
        Walk(demo, s, typed, {Leave::Enter, Leave::Down, Leave::Confirm, Leave::OtherEntry});
        EXPECT_FALSE(demo.doc->IsDirty());
        ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Stop entry"));
        TTestHook::ProcessEvents();
    }
    {
        SCOPED_TRACE("the designer's attribute window: the report's width and X granularity");
        demo.hook.AnswerDialog(kDlgRepManager, 104);
        demo.hook.AnswerDialog(idRPSecDlg, IDOK);
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_REPORTS));
        TTestHook::ProcessEvents();
        ASSERT_TRUE(ClickGadget(*gToolPalette, 7118)) << "the attribute window";
        TTestHook::ProcessEvents();
        QRAttrDlg& pane = *QRAttrGlobals::gAttrDlg;
        const auto valueOf = [&pane](int code) {
            const auto& rows = pane.ShownRows();
            const int i = static_cast<int>(std::find(rows.begin(), rows.end(), pane.RowWithCode(code)) - rows.begin());
            return pane.ValueRect(i);
        };
        for (const auto& [code, text] : {std::pair<int, std::string>{acWidth, "abc"}, {acGranulX, typed}}) {
            SCOPED_TRACE(code);
            Scene s;
            s.field = QRAttrGlobals::gAttrEdit;
            s.start = [&] {
                const TRect v = valueOf(code);
                EXPECT_TRUE(ClickReaches(pane, v.left + 4, (v.top + v.bottom) / 2));
            };
            s.leave = [&](Leave way) {
                switch (way) {
                case Leave::Enter: PressKeys(VK_RETURN); break;
                case Leave::Down: PressKeys(VK_DOWN); break;
                case Leave::Tab: PressKeys(VK_TAB); break;
                case Leave::Save: EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_FILESAVE)); break;
                default: {
                    const TRect other = valueOf(acGranulY);
                    ClickReaches(pane, other.left + 4, (other.top + other.bottom) / 2);
                    break;
                }
                }
            };
            s.kept = [&pane, code] { return pane.RowWithCode(code)->valueText; };
            s.open = [&pane, code] { return pane.RowWithCode(code)->editing != 0; };
            Walk(demo, s, text, {Leave::Enter, Leave::Down, Leave::Tab, Leave::OtherEntry, Leave::Save});
        }
    }
    EXPECT_EQ(demo.hook.UnansweredBoxes(), 0);
    EXPECT_EQ(demo.hook.UnansweredDialogs(), 0);
}

}  // namespace refused_text_stays
