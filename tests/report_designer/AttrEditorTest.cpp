// The attribute editor: value texts and what typed entries read as, the multiple selection's
// common values, and the row pane over a live designer view (rows per target, in-place edits
// written to the model, choices, colours, cancelling).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/gui/ChooseColorDialog.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/UserInput.h"
#include "report_designer/AttrControls.h"
#include "report_designer/AttrDialogs.h"
#include "report_designer/AttrEditor.h"
#include "report_designer/AttrMulti.h"
#include "report_designer/AttrRows.h"
#include "report_designer/AttrValues.h"
#include "reports/RPObject.h"
#include "DesignerFixture.h"

namespace vyn::test {
namespace {

// TwipsToInchText divides by 1440 twips per inch, so 8640 gives 6 in and 100 gives 0.0694 in.
// 32767, the marker of differing values in a multiple selection, gives an empty text.
TEST(AttrValues, LengthTexts)
{
    struct Row { const char* name; int twips; const char* text; };
    const Row rows[] = {
        {"six inches", 8640, "6 in"}, {"half", 720, "0.5 in"}, {"hundred twips", 100, "0.0694 in"},
        {"zero", 0, "0 in"}, {"mixed", 32767, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(TwipsToInchText(r.twips), r.text) << r.name;
}

// ParseLengthText returns 1 for a length read, 0 for no number and -1 for a refused text, and
// writes twips only on 1. For example, 72pt and 2.54 cm are both 1440 twips, 10 mm rounds to 567
// and 5mm to 283. "he" is twips, "1,5" is 1.5 inches, and "5 MM" counts as 5 inches, giving 7200.
TEST(AttrValues, TypedLengths)
{
    struct Row { const char* name; const char* typed; int result; int twips; };
    const Row rows[] = {
        {"plain inch", "1", 1, 1440}, {"inch unit", "1 in", 1, 1440}, {"points", "72pt", 1, 1440},
        {"centimetres", "2.54 cm", 1, 1440}, {"millimetres", "10 mm", 1, 567}, {"comma", "1,5", 1, 2160},
        {"twips", "300 he", 1, 300}, {"upper case unit is inches", "5 MM", 1, 7200}, {"5mm", "5mm", 1, 283},
        {"zero", "0", 1, 0}, {"negative", "-1", -1, -7}, {"too long", "23 in", -1, -7}, {"no number", "abc", 0, -7},
        {"nan", "nan", -1, -7}, {"infinity", "inf mm", -1, -7}, {"past the doubles", "1e999", -1, -7},
        // The whole text counts, however long: its first 15 characters alone are another length.
        {"unit past 15 characters", "1              cm", 1, 567}, {"digits past 15 characters", "5.5555555555555 mm", 1, 315},
        {"a second number past 15 characters", "1 in           2", -1, -7},
    };
    for (const Row& r : rows) {
        // -7 is a value no case produces, so seeing it shows that a refused text left twips
        // untouched.
        int twips = -7;
        EXPECT_EQ(ParseLengthText(r.typed, twips), r.result) << r.name;
        EXPECT_EQ(twips, r.twips) << r.name;
    }
}

TEST(AttrValues, ColoursFormatsAxesFonts)
{
    EXPECT_EQ(ColorText(0xFFFFFF), "255 255 255");
    EXPECT_EQ(ColorText(-1), "");
    // A colour text is red, green and blue in that order, with red in the low byte: "255 0 0"
    // gives 255 and "0 0 255" gives 0xFF0000. Too few numbers, too many numbers, a value over 255
    // or a decimal all give -1.
    EXPECT_EQ(ParseColorText("255 0 0"), 255);
    EXPECT_EQ(ParseColorText("0 0 255"), 0xFF0000);
    EXPECT_EQ(ParseColorText("256 0 0"), -1);
    EXPECT_EQ(ParseColorText("255 0"), -1);
    EXPECT_EQ(ParseColorText("1 2 3 4"), -1) << "a colour is three numbers, nothing more";
    EXPECT_EQ(ParseColorText("8.9 0 0"), -1);
    RPNumFormat f;
    f.Set(2, 0, 0);
    // In the cases shown, kind 2 reads as Fixed and kind 0 as General. 2, 2, 4 shows both counts,
    // a zero last argument shows only the kind and a blank, and kind -1 has no text.
    EXPECT_EQ(FormatValueText(f), "Fixed ");
    f.Set(0, 3, 0);
    EXPECT_EQ(FormatValueText(f), "General ");
    f.Set(2, 2, 4);
    EXPECT_EQ(FormatValueText(f), "Fixed 2 (4)");
    f.Set(-1, 3, 4);
    EXPECT_EQ(FormatValueText(f), "");
    RPAxisSpec a;
    a.Set(0, 0, 1, NoValue, NoValue, NoValue);
    // The first two arguments choose Auto or Fixed and Lin or Log.
    EXPECT_EQ(AxisValueText(a), "Auto / Lin");
    a.Set(1, 1, 1, 1, 10, NoValue);
    EXPECT_EQ(AxisValueText(a), "Fixed / Log");
    RPLogFont lf;
    // A height of 105 shows as 10 pt, followed by two blanks and the face name; a null font has no
    // text.
    lf.height = 105;
    lf.SetFace("Arial");
    EXPECT_EQ(FontValueText(&lf), "10 pt  Arial");
    EXPECT_EQ(FontValueText(nullptr), "");
    EXPECT_EQ(ChoiceTexts(cgPresence)[3], "Not with Rpt Hdr/Ftr");
}

// RPMultiAttr reads the selection through the pointer it was given, so the later changes to sel
// are seen without building a new one.
TEST(AttrMulti, CommonValuesAndMarkers)
{
    auto a = RPObject::Create(otTextBox), b = RPObject::Create(otTextBox), r = RPObject::Create(otRectangle);
    std::vector<RPObject*> sel{a.get(), b.get()};
    RPMultiAttr m(&sel);
    a->SetPos(TPoint(1000, 0));
    b->SetPos(TPoint(1002, 0));
    // Lefts 2 twips apart still have a common value, their middle 1001, while lefts 3 apart give
    // the marker 32767.
    EXPECT_EQ(m.GetLeft(), 1001);
    b->SetPos(TPoint(1003, 0));
    EXPECT_EQ(m.GetLeft(), 32767);
    a->SetContents("abc");
    b->SetContents("ABC");
    // Contents are compared with case, so "abc" and "ABC" have no common text.
    EXPECT_EQ(m.GetContents(), "");
    b->SetContents("abc");
    EXPECT_EQ(m.GetContents(), "abc");
    RPNumFormat general, fixed;
    general.Set(0, 3, 4);
    fixed.Set(2, 3, 4);
    a->SetFormat(general);
    b->SetFormat(general);
    EXPECT_EQ(m.GetFormat().kind, 0);
    b->SetFormat(fixed);
    // The kinds differ, giving -1, but the equal rounding count of 4 is still reported.
    EXPECT_EQ(m.GetFormat().kind, -1) << "formats of different kinds have no common value";
    EXPECT_EQ(m.GetFormat().digits, 4);
    EXPECT_EQ(m.GetNOfColumns(), 1);
    EXPECT_EQ(m.GetGranulX(), 32767);

    sel = {a.get(), r.get()};
    // A font is no attribute that both a text box and a rectangle have, yet GetFont still returns
    // the text box's font.
    EXPECT_FALSE(m.HasAttr(acFont));
    EXPECT_TRUE(m.HasAttr(acRGBBorder));
    ASSERT_NE(m.GetFont(), nullptr) << "the rectangle has no font and is skipped";
    a->SetRGBBorder(0x0000FF);
    r->SetRGBBorder(0x00FF00);
    EXPECT_EQ(m.GetRGBBorder(), -1);
    r->SetRGBBorder(0x0000FF);
    EXPECT_EQ(m.GetRGBBorder(), 0x0000FF);

    // With an empty selection, HasAttr is true and the values are the markers: -1 for a colour,
    // 32767 for a width.
    sel.clear();
    EXPECT_TRUE(m.HasAttr(acFont));
    EXPECT_EQ(m.GetRGBBorder(), -1);
    EXPECT_EQ(m.GetBorderWidth(), 32767);
}

// The designer with the attribute editor open over it.
struct AttrFixture : DesignerFixture {
    // Hooks, editor windows and frame are set up before the pane is shown over the view without
    // taking activation. ProcessEvents runs the pending messages so that the rows are laid out
    // before a test reads them.
    AttrFixture()
    {
        QRAttrDlg::InstallViewHooks();
        QRAttrDlg::CreateEditorWindows();
        QRAttrDlg::CreateFrame();
        QRAttrDlg::ShowForNoActivate(view, 1);
        TTestHook::ProcessEvents();
    }
    // Showing the editor for a null target closes it over the view when the fixture ends.
    ~AttrFixture() { QRAttrDlg::ShowFor(nullptr, 0); }
    QRAttrDlg& dlg() { return *QRAttrGlobals::gAttrDlg; }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> c;
        for (SCtrl* r : dlg().ShownRows()) c.push_back(r->caption);
        return c;
    }
    SCtrl& Row(int code)
    {
        SCtrl* r = dlg().RowWithCode(code);
        EXPECT_NE(r, nullptr) << "no row of code " << code;
        return *r;
    }
    // Makes the row current and starts its edit as the keyboard would.
    void Edit(int code)
    {
        const auto& rows = dlg().ShownRows();
        // Position of the row among the shown rows, which ValueRect is indexed by.
        const int i = static_cast<int>(std::find(rows.begin(), rows.end(), &Row(code)) - rows.begin());
        // A row scrolled out of the pane is scrolled back first, as the user would.
        if (dlg().ValueRect(i).top < 0 || dlg().ValueRect(i).bottom > dlg().GetClientRect().bottom) {
            // A thumb position and an end-of-scroll message bring row i into the pane before the
            // click.
            dlg().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, i), 0);
            dlg().SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
        }
        const TRect v = dlg().ValueRect(i);
        // A click 2 pixels inside the value rectangle makes the row current and opens its edit.
        dlg().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(v.left + 2, v.top + 2));
        TTestHook::ProcessEvents();
    }
    void Type(const std::string& text)
    {
        // Setting the text and the modified flag together leaves the edit as typing would.
        QRAttrGlobals::gAttrEdit->SetWindowText(text);
        QRAttrGlobals::gAttrEdit->SetModify(true);
    }
    void Command(unsigned id)
    {
        dlg().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        TTestHook::ProcessEvents();
    }
    std::string Header() { return QRAttrGlobals::gAttrHeader->Title(); }
};

TEST(AttrEditor, RowsAndHeaderFollowTheTarget)
{
    // With nothing selected the target is the report itself, which has three rows.
    AttrFixture f;
    EXPECT_EQ(f.Header(), "Report");
    EXPECT_EQ(f.Captions(), (std::vector<std::string>{"Width", "X Granularity", "Y Granularity"}));

    RPObject* t = f.Add(2, otTextBox, 0, 0, 1440, 360);
    f.view->SelectObject(t);
    f.dlg().Reload(1);
    EXPECT_EQ(f.Header(), "Text Box");
    const std::vector<std::string> textBox{"Contents", "Format", "Source", "Condition", "Left", "Top", "Width",
                                           "Height", "Back Style", "Back Color", "Border Style", "Border Color",
                                           "Border Width", "Border Line Style", "Fore Color", "Font",
                                           "Horz. Align", "Vert. Align"};
    EXPECT_EQ(f.Captions(), textBox);
    EXPECT_EQ(f.Row(acWidth).valueText, "1 in");

    // A second box of the same height but half the width: the height row keeps 0.25 in (360 twips)
    // and the width row goes blank.
    RPObject* u = f.Add(2, otTextBox, 2880, 0, 720, 360);
    f.view->SelectObject(u);
    f.dlg().Reload(1);
    EXPECT_EQ(f.Header(), "Multiple selection (2)");
    EXPECT_EQ(f.Row(acWidth).valueText, "") << "widths differ";
    EXPECT_EQ(f.Row(acHeight).valueText, "0.25 in");

    f.view->ClearSelection();
    // Choosing a tool with no selection targets that tool's defaults: tool 6 has no rows and tool
    // 1 shows the text box defaults. Tool 0 is chosen again at the end.
    f.view->CmTool(6);
    f.dlg().Reload(1);
    EXPECT_EQ(f.Header(), "Default Page Break");
    EXPECT_TRUE(f.dlg().ShownRows().empty());
    f.view->CmTool(1);
    f.dlg().Reload(1);
    EXPECT_EQ(f.Header(), "Default Text Box");
    f.view->CmTool(0);
}

TEST(AttrEditor, TypedValuesAreWrittenOrDropped)
{
    AttrFixture f;
    RPObject* t = f.Add(2, otTextBox, 0, 0, 1440, 360);
    f.view->SelectObject(t);
    f.dlg().Reload(1);

    f.Edit(acWidth);
    f.Type("2 in");
    f.Command(cmAttrNext);
    // "2 in" is 2 × 1440 = 2880 twips, and the row shows the stored value again.
    EXPECT_EQ(t->GetWidth(), 2880);
    EXPECT_EQ(f.Row(acWidth).valueText, "2 in");

    f.Edit(acWidth);
    f.Type("abc");
    // The message box answer is queued before the command that raises it; no unanswered boxes left
    // shows that the box came.
    f.hook.AnswerMessageBox(IDOK);
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetWidth(), 2880) << "a length that does not read writes nothing";
    EXPECT_EQ(f.hook.UnansweredBoxes(), 0) << "and is told";

    f.Edit(acWidth);
    f.Type("1 in");
    f.Command(cmAttrEsc);
    EXPECT_EQ(t->GetWidth(), 2880) << "Esc writes nothing";
    EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), "2 in") << "and starts again with the stored value";

    f.Edit(acContents);
    f.Type("=Conc");
    // Making the window inactive ends the edit without writing what was typed.
    f.dlg().SetActive(0);
    EXPECT_EQ(t->GetContents(), "") << "leaving the window discards the typed value";

    f.Edit(acContents);
    f.Type("=Conc");
    f.Command(cmAttrApply);
    EXPECT_EQ(t->GetContents(), "=Conc");

    f.Edit(acRGBBorder);
    f.Type("255 0");
    // "255 0" is two numbers, so the swatch shows no colour while the row is still being edited.
    EXPECT_EQ(QRAttrGlobals::gAttrColor->GetColor(), -1) << "the swatch shows the cross";
    f.Type("255 0 0");
    EXPECT_EQ(QRAttrGlobals::gAttrColor->GetColor(), 255);
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetRGBBorder() & 0xFFFFFF, 255);

    // A colour is read from the whole text, for the swatch and the row alike: a fourth number far
    // behind the three makes it no colour.
    f.Edit(acRGBBorder);
    f.Type("0 0 255        7");
    EXPECT_EQ(QRAttrGlobals::gAttrColor->GetColor(), -1) << "the swatch shows the cross";
    f.Type("0 0 255            7");
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetRGBBorder() & 0xFFFFFF, 255) << "no colour, nothing written";

    // So is a length: "1" and a unit after many blanks is 1 cm, not 1 inch.
    f.Edit(acWidth);
    f.Type("1              cm");
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetWidth(), 567);

    TChooseColorDialog::SetTestAnswer([](TColor& c) { c = TColor(0, 0, 255); return true; });
    f.Edit(acRGBFore);
    f.Command(idAttrMore);
    TChooseColorDialog::SetTestAnswer({});
    EXPECT_EQ(t->GetRGBFore() & 0xFFFFFF, 0xFF0000) << "the colour picked is applied";
}

// The whole-number rows (the detail band's columns, the report's grid) and the whole-number
// fields of the attribute dialogs (a format's decimals and rounding, an axis's sub-ticks) take a
// whole number of their range; every other text is refused with a message naming the range and
// the value is kept. The rows and the format's counts are limited: a whole number beyond the
// range is taken as the bound. An empty row edit changes nothing; an empty sub-ticks field is
// none.
TEST(AttrEditor, WholeNumberFieldsTakeTheirRangeAndRefuseEveryOtherText)
{
    AttrFixture f;
    // 300 nines, a whole number far beyond any range and beyond what an int holds.
    const std::string nines(300, '9');
    struct Row {
        int code;
        bool band;  // the detail band's, else the report's
        int low, high;
    };
    const Row rows[] = {{acNOfColumns, true, 1, 24}, {acGranulX, false, 1, 72}, {acGranulY, false, 1, 72}};
    // Read as: empty, below range, zero, a decimal, past the doubles, an infinity, a huge whole
    // number, no number at all, and a plain value inside the range.
    const std::vector<std::string> texts = {"", "-5", "0", "8.9", "1e999", "inf", nines, "abc", "2"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // The columns row belongs to band 2, so that band is made active. The granularity rows are
        // the report's, so no section may be active.
        if (r.band) f.view->SetActiveSection(&f.band(2));
        else f.view->ClearActiveSection();
        f.dlg().Reload(1);
        auto value = [&] {
            return r.code == acNOfColumns ? f.band(2).GetNOfColumns()
                   : r.code == acGranulX  ? f.report().GetGranulX()
                                          : f.report().GetGranulY();
        };
        for (const std::string& text : texts) {
            SCOPED_TRACE("\"" + text.substr(0, 10) + "\"");
            const int before = value();
            const std::size_t shown = f.hook.MessageTexts().size();
            // The attribute keeps its own range: a whole number beyond it is taken as the bound.
            const bool taken = text.empty() || text == "2" || text == "-5" || text == "0" || text == nines;
            // For example, on the columns row (1 to 24), "-5" and "0" become 1, the nines become
            // 24, "2" stays 2, and empty keeps the value it had.
            const int expected = text.empty() ? before : text == "2" ? 2 : text == nines ? r.high : r.low;
            if (!taken) f.hook.AnswerMessageBox(IDOK);
            f.Edit(r.code);
            f.Type(text);
            f.Command(cmAttrNext);
            const std::vector<std::string> messages = f.hook.MessageTexts();
            if (taken) {
                EXPECT_EQ(messages.size(), shown);
                EXPECT_EQ(value(), expected);
            } else {
                ASSERT_EQ(messages.size(), shown + 1);
                // The message quotes at most 40 characters of the text, so the 300 nines are cut
                // short in it.
                EXPECT_EQ(messages.back(), "\"" + text.substr(0, 40) + "\" is not a whole number from " +
                                               std::to_string(r.low) + " to " + std::to_string(r.high) + ".");
                EXPECT_EQ(value(), before) << "the row keeps its value";
                // What was typed stays in the row's edit to be mended; Esc gives it up.
                EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), text);
                EXPECT_TRUE(f.Row(r.code).editing);
                f.Command(cmAttrEsc);
            }
        }
    }

    RPObject* text = f.Add(2, otTextBox, 0, 0, 1440, 360);
    RPObject* graph = f.Add(2, otGraph, 0, 720, 2880, 2880);
    struct Field {
        const char* name;
        RPObject* object;
        int row, dialog;
        std::vector<int> prep;  // radios clicked first: Fixed, so the field shows
        int edit, low, high;
        bool emptyIsZero;
        bool limited;  // the report's number format brings both counts into 0..15
        std::function<int()> value;
    };
    // The format's counts are limited, so "-5" becomes 0 and the nines become 15, while an empty
    // field is refused. Sub-ticks are not limited, so both are refused, but an empty field is
    // taken as 0.
    const Field fields[] = {
        {"format decimals", text, acFormat, idQRFmtDlg, {103}, 105, 0, 15, false, true, [&] { return text->GetFormat().decimals; }},
        {"format rounding", text, acFormat, idQRFmtDlg, {103}, 106, 0, 15, false, true, [&] { return text->GetFormat().digits; }},
        {"axis sub-ticks", graph, acAxisX, idQRAxisDlg, {104}, 108, 0, 128, true, false, [&] { return graph->GetAxisX().subticks; }},
    };
    for (const Field& d : fields) {
        SCOPED_TRACE(d.name);
        f.view->ClearSelection();
        f.view->SelectObject(d.object);
        f.dlg().Reload(1);
        for (const std::string& typed : texts) {
            // "2" is skipped because the expectations below only cover 0 and the range bounds.
            if (typed == "2") continue;
            SCOPED_TRACE("\"" + typed.substr(0, 10) + "\"");
            const bool beyond = d.limited && (typed == "-5" || typed == nines);
            const bool refused = !(typed == "0" || beyond || (typed.empty() && d.emptyIsZero));
            const int before = d.value();
            const std::size_t shown = f.hook.MessageTexts().size();
            std::string held;
            bool stayed = false;
            // The callback runs when idAttrMore opens the row's dialog. It fills the dialog in,
            // presses OK, and presses Cancel if OK left the dialog open.
            f.hook.AnswerDialog(d.dialog, 0, [&](TDialog& dlg) {
                for (int id : d.prep) EXPECT_TRUE(ClickReaches(*dlg.GetDlgItem(id))) << id;
                // High 10, low 0 and increment 1 give the axis a fixed range that holds any number
                // of sub-ticks the walk takes.
                if (d.dialog == idQRAxisDlg) {  // a fixed range the sub-ticks can divide
                    EXPECT_TRUE(TypeIntoField(*dlg.GetDlgItem(105), "10"));
                    EXPECT_TRUE(TypeIntoField(*dlg.GetDlgItem(106), "0"));
                    EXPECT_TRUE(TypeIntoField(*dlg.GetDlgItem(107), "1"));
                }
                ASSERT_TRUE(TypeIntoField(*dlg.GetDlgItem(d.edit), typed));
                held = dlg.GetDlgItemText(d.edit);
                if (refused) f.hook.AnswerMessageBox(IDOK);
                TTestHook::Click(*dlg.GetDlgItem(IDOK));
                stayed = !dlg.HasEnded();
                if (stayed) TTestHook::Click(*dlg.GetDlgItem(IDCANCEL));
            });
            // The row is made current, its dialog is opened, and then the edit is left so the next
            // round starts afresh.
            f.Edit(d.row);
            f.Command(idAttrMore);
            f.Command(cmAttrNext);
            EXPECT_EQ(stayed, refused);
            if (refused) {
                ASSERT_EQ(f.hook.MessageTexts().size(), shown + 1);
                EXPECT_EQ(f.hook.MessageTexts().back(), "\"" + held.substr(0, 40) + "\" is not a whole number from " +
                                                            std::to_string(d.low) + " to " + std::to_string(d.high) + ".");
                EXPECT_EQ(d.value(), before);
            } else {
                EXPECT_EQ(f.hook.MessageTexts().size(), shown);
                // A taken text is either the nines, which become the upper bound, or a text that
                // gives 0: "0", "-5" brought up to the lower bound 0, or an empty sub-ticks field.
                EXPECT_EQ(d.value(), typed == nines ? d.high : 0);
            }
        }
    }
    EXPECT_EQ(f.hook.UnansweredBoxes(), 0);
}

// The axis dialog's High, Low and Increment take a number typed in them; a text that is no
// number the report could draw with ("nan", an infinity, a number past the double range) or no
// number at all is refused with a message at OK, the dialog stays with the text for the user to
// mend, and the axis keeps its value. An empty field is a value not given, which the range
// check refuses without a message, as it does an increment that is not above 0.
TEST(AttrEditor, AxisDialogNumberFieldsRefuseTextsThatAreNoNumbers)
{
    AttrFixture f;
    RPObject* graph = f.Add(2, otGraph, 0, 720, 2880, 2880);
    f.view->SelectObject(graph);
    f.dlg().Reload(1);
    const std::string nines(300, '9');
    struct Field {
        const char* name;
        int edit;
        // The texts of the other two edits (High, Low, Increment order; the field's own is
        // skipped): a range that every number of the walk fits, but for the increment's -5 and 0.
        const char* others[3];
        double RPAxisSpec::*member;
    };
    // The other fields give a range wide enough for every text tried. High sits over a low of
    // -100, and low sits under a high of 1e301, so that even 1e300 from the nines fits below it.
    const Field fields[] = {
        {"high", 105, {nullptr, "-100", "1"}, &RPAxisSpec::high},
        {"low", 106, {"1e301", nullptr, "1"}, &RPAxisSpec::low},
        {"increment", 107, {"10", "0", nullptr}, &RPAxisSpec::increment},
    };
    enum Outcome { taken, refused, outOfRange };
    // "2,5" under the decimal point was read as 2 and "2,5x" as 2: a number is read whole.
    const std::vector<std::string> texts = {"", "-5", "0", "8.9", "1e999", "inf", "nan", nines, "abc", "2,5", "2,5x", " 2 "};
    for (const Field& d : fields) {
        SCOPED_TRACE(d.name);
        for (const std::string& typed : texts) {
            SCOPED_TRACE("\"" + typed.substr(0, 10) + "\"");
            Outcome expected = taken;
            // "1e999" overflows a double, and "inf", "nan", "abc" and any text with a comma are no
            // number the dialog takes. These are refused with a message.
            if (typed == "1e999" || typed == "inf" || typed == "nan" || typed == "abc" || typed.find(',') != std::string::npos)
                expected = refused;
            else if (typed.empty() || (d.edit == 107 && (typed == "-5" || typed == "0"))) expected = outOfRange;
            // The pointer to member reads the one axis value this field edits, both before and
            // after.
            const double before = graph->GetAxisX().*d.member;
            const std::size_t shown = f.hook.MessageTexts().size();
            std::string held, heldAfter;
            bool stayed = false;
            f.hook.AnswerDialog(idQRAxisDlg, 0, [&](TDialog& dlg) {
                EXPECT_TRUE(ClickReaches(*dlg.GetDlgItem(104))) << "Fixed";
                for (int k = 0; k < 3; ++k) {
                    if (!d.others[k]) continue;
                    EXPECT_TRUE(TypeIntoField(*dlg.GetDlgItem(105 + k), d.others[k]));
                }
                ASSERT_TRUE(TypeIntoField(*dlg.GetDlgItem(d.edit), typed));
                held = dlg.GetDlgItemText(d.edit);
                if (expected == refused) f.hook.AnswerMessageBox(IDOK);
                EXPECT_TRUE(ClickReaches(*dlg.GetDlgItem(IDOK)));
                stayed = !dlg.HasEnded();
                heldAfter = dlg.GetDlgItemText(d.edit);
                if (stayed) {
                    EXPECT_TRUE(ClickReaches(*dlg.GetDlgItem(IDCANCEL)));
                }
            });
            f.Edit(acAxisX);
            f.Command(idAttrMore);
            f.Command(cmAttrNext);
            EXPECT_EQ(held, typed);
            const double now = graph->GetAxisX().*d.member;
            if (expected == taken) {
                EXPECT_FALSE(stayed);
                EXPECT_EQ(f.hook.MessageTexts().size(), shown);
                // 300 nines are 1e300, not the 1e63 of their first 63 characters.
                EXPECT_EQ(now, std::strtod(typed.c_str(), nullptr)) << "read whole, however long";
            } else {
                EXPECT_TRUE(stayed);
                EXPECT_EQ(heldAfter, held) << "the field keeps what was typed for the user to mend";
                EXPECT_EQ(now, before) << "the axis keeps its value";
                if (expected == refused) {
                    ASSERT_EQ(f.hook.MessageTexts().size(), shown + 1);
                    EXPECT_EQ(f.hook.MessageTexts().back(), "\"" + typed + "\" is not a number.");
                } else {
                    EXPECT_EQ(f.hook.MessageTexts().size(), shown) << "the range check beeps";
                }
            }
        }
    }
    EXPECT_EQ(f.hook.UnansweredBoxes(), 0);
}

TEST(AttrEditor, ChoiceRowsPickByLetterAndList)
{
    AttrFixture f;
    RPObject* t = f.Add(2, otTextBox, 0, 0, 1440, 360);
    t->SetBorderWidth(3);
    f.view->SelectObject(t);
    f.dlg().Reload(1);
    // A border width of 3 shows as "3 pt".
    EXPECT_EQ(f.Row(acBorderWidth).valueText, "3 pt");

    f.Edit(acBorderWidth);
    // Four blanks step through the width choices from 3 pt and wrap round to Hairline, which is
    // stored as width 0.
    for (int k = 0; k < 4; ++k) {
        QRAttrGlobals::gAttrEdit->lastChar = ' ';
        f.Command(cmAttrEditChar);
    }
    EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), "Hairline") << "a blank steps and wraps";
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetBorderWidth(), 0);

    f.Edit(acTextAlignH);
    QRAttrGlobals::gAttrEdit->lastChar = 'r';
    f.Command(cmAttrEditChar);
    EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), "Right");
    // SelectChoiceByChar returns the index of the choice picked, here 2, the one "Right" is
    // already at.
    EXPECT_EQ(SelectChoiceByChar('r'), 2) << "the only match is the current one";
    f.Command(cmAttrEsc);
    EXPECT_EQ(t->GetTextAlignH(), 0) << "cancelled";

    f.Edit(acTextAlignH);
    // A letter typed into the open list writes the choice at once, without waiting for cmAttrNext.
    QRAttrGlobals::gAttrList->lastChar = 'c';
    f.Command(cmAttrListChar);
    EXPECT_EQ(t->GetTextAlignH(), 1) << "a letter in the open list applies at once";

    f.Edit(acSource);
    QRAttrGlobals::gAttrEdit->lastChar = 'c';
    f.Command(cmAttrEditChar);
    // 'c' picks the cell source, which starts at Cell:A1.
    EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), "Cell:A1");
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetSource().kind, srCell);
}

TEST(AttrEditor, DialogRowsCopyBackOnOkOnly)
{
    AttrFixture f;
    RPObject* t = f.Add(2, otTextBox, 0, 0, 1440, 360);
    f.view->SelectObject(t);
    f.dlg().Reload(1);

    const int kindBefore = t->GetFormat().kind;
    f.Edit(acFormat);
    // Button 103 is clicked inside the dialog, but the dialog ends with Cancel, so the click must
    // not reach the format.
    f.hook.AnswerDialog(idQRFmtDlg, IDCANCEL, [](TDialog& d) { d.SendCommand(103, BN_CLICKED, d.GetDlgItem(103)); });
    f.Command(idAttrMore);
    f.Command(cmAttrNext);
    EXPECT_EQ(t->GetFormat().kind, kindBefore) << "Cancel changes nothing";

    f.Edit(acFormat);
    // Only box 103 of 101 to 103 is checked, and the counts 2 and 4 are typed. OK writes the
    // format at once, with no cmAttrNext, and the row reads "Fixed 2 (4)".
    f.hook.AnswerDialog(idQRFmtDlg, IDOK, [](TDialog& d) {
        for (int id = 101; id <= 103; ++id)
            if (auto* b = dynamic_cast<TCheckBox*>(d.GetDlgItem(id))) b->SetCheck(id == 103 ? 1 : 0);
        d.SetDlgItemText(105, "2");
        d.SetDlgItemText(106, "4");
    });
    f.Command(idAttrMore);
    EXPECT_EQ(t->GetFormat().kind, 2);
    EXPECT_EQ(f.Row(acFormat).valueText, "Fixed 2 (4)");

    f.Edit(acContents);
    // idAttrDrop opens the contents dialog; the CR LF pair typed there comes back as two blanks.
    f.hook.AnswerDialog(idQREdZDlg, IDOK, [](TDialog& d) { d.SetDlgItemText(101, "=A\r\nB"); });
    f.Command(idAttrDrop);
    EXPECT_EQ(t->GetContents(), "=A  B") << "line breaks become blanks";
}

}  // namespace
}  // namespace vyn::test
