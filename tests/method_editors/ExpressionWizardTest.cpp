// The expression wizard: which categories a context offers, the items built from the plate
// and the method, insertion into the caller's edit, and the operator palette.
#include <gtest/gtest.h>

#include "controls/QGEdit.h"
#include "method_editors/CtxWzDlg.h"
#include "method_editors/OperatorPalette.h"
#include "plate/QDesc.h"
#include "plate/QPlate.h"
#include "plate/QQSample.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlListBox.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"

using namespace vyn;

namespace {

// Keeps the order MakeContextCategories gives, so comparing with a row checks the order of the
// categories as well as which ones appear.
std::vector<std::string> Names(const std::vector<std::unique_ptr<QCtxCategory>>& cats)
{
    std::vector<std::string> names;
    for (const auto& c : cats) names.push_back(c->Name());
    return names;
}

// Returns the first category whose name matches exactly, or nullptr; the tests dereference the
// result at once, so each name they look up must be one the context offers.
const QCtxCategory* Find(const std::vector<std::unique_ptr<QCtxCategory>>& cats, const std::string& name)
{
    for (const auto& c : cats)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// Collects what each item would put into the edit, by index from 0 to ItemCount() - 1, in the
// category's own order.
std::vector<std::string> Inserts(const QCtxCategory& c)
{
    std::vector<std::string> v;
    for (int i = 0; i < c.ItemCount(); ++i) v.push_back(c.ItemInsert(i));
    return v;
}

// A plate whose controls are QC1 (twice, in two groups), qc1 and C2, and one qualitative
// sample with the groups S and s.
struct LayoutPlate {
    QPlate plate;
    // Owns every QDesc that Desc makes; the wells keep only raw pointers, which stay valid as the
    // vector grows because each description sits behind its own unique_ptr.
    std::vector<std::unique_ptr<QDesc>> descs;

    // Makes a description with the given name and info, a default colour and 1 as its first
    // argument, and hands back a pointer the wells can hold.
    QDesc* Desc(const std::string& name, const std::string& info)
    {
        descs.push_back(std::make_unique<QDesc>(1, name, TColor(), info));
        return descs.back().get();
    }

    // Builds the plate that the Controls and Samples categories are read from: the global sample
    // carries QC1, C2 and qc1, and one sample carries S and s. The plate also gets one calculation
    // and one evaluation of its own, which the lists show only when the context passes no lists.
    LayoutPlate()
    {
        QDesc* qc1 = Desc("QC1", "low control");
        QDesc* qc1b = Desc("qc1", "same name");
        QDesc* c2 = Desc("C2", "high control");
        plate.globSample.wells = {{0, 0, qc1}, {1, 1, c2}, {2, 2, qc1b}};
        // The global sample is the one in use, so its wells are what the Controls category lists.
        plate.globInUse = &plate.globSample;
        auto s = std::make_unique<QQSample>(&plate);
        QDesc* sd = Desc("S", "sample");
        s->wells = {{0, 10, sd}, {1, 11, Desc("s", "again")}};
        plate.samples.push_back(std::move(s));
        plate.calculations.definitions = {{"plateCalc", "1"}};
        plate.globalQualDef = {{"plateEval", "2"}};
    }
};

}  // namespace

// Each row gives the categories a context offers, in order. Going from context 1 to 2 adds
// Calibration and Calculations, 4 adds Samples and Evaluations, and 7 puts Report, Plate Cell and
// Measurement in front.
TEST(ExpressionWizardCategories, ContextsOfferTheirCategories)
{
    struct Row {
        int context;
        std::vector<std::string> names;
    } rows[] = {
        {0, {"Controls", "General", "Operators", "Mathematics", "Statistics", "Categories"}},
        {1, {"Controls", "General", "Operators", "Mathematics", "Statistics", "Categories"}},
        {2, {"Controls", "General", "Calibration", "Calculations", "Operators", "Mathematics", "Statistics", "Categories"}},
        {4, {"Controls", "General", "Calibration", "Calculations", "Samples", "Evaluations", "Operators", "Mathematics",
             "Statistics", "Categories"}},
        {7, {"Report", "Plate Cell", "Measurement", "Controls", "General", "Calibration", "Calculations", "Samples",
             "Evaluations", "Operators", "Mathematics", "Statistics", "Categories"}},
    };
    for (const Row& r : rows) {
        // A fresh context per row, so only the context number differs between rows.
        CtxContext c;
        c.context = r.context;
        EXPECT_EQ(Names(MakeContextCategories(c)), r.names) << "context " << r.context;
    }
    CtxContext c;
    c.context = 2;
    auto cats = MakeContextCategories(c);
    // Context 2 has 8 calibration items and 18 operators; the Categories category offers the three
    // function openers.
    EXPECT_EQ(Find(cats, "Calibration")->ItemCount(), 8);
    EXPECT_EQ(Find(cats, "Operators")->ItemCount(), 18);
    EXPECT_EQ(Inserts(*Find(cats, "Categories")), (std::vector<std::string>{"category(", "ctle(", "ctlt("}));
    c.context = 7;
    cats = MakeContextCategories(c);
    // Context 7 grows Calibration from 8 to 11 items, the last of which inserts modelerror.
    EXPECT_EQ(Inserts(*Find(cats, "Calibration")).back(), "modelerror");
    EXPECT_EQ(Find(cats, "Calibration")->ItemCount(), 11);
    // Every fixed item has a line and a help text.
    for (const auto& cat : cats)
        for (int i = 0; i < cat->ItemCount(); ++i) {
            // Runs over the categories of context 7, the largest set; it has no plate, so every
            // item checked is a fixed one.
            EXPECT_FALSE(cat->ItemLine(i).empty()) << cat->Name() << " " << i;
            EXPECT_FALSE(cat->ItemHelp(i).empty()) << cat->Name() << " " << i;
        }
}

TEST(ExpressionWizardCategories, PlateListsAndMethodLists)
{
    CtxContext none;
    none.context = 4;
    auto cats = MakeContextCategories(none);
    // rfind with position 0 can only match at the start, so a result of 0 means the description
    // begins with this sentence.
    EXPECT_EQ(Find(cats, "Controls")->Description().rfind("There is no plate associated.", 0), 0u);
    EXPECT_EQ(Find(cats, "Samples")->Description().rfind("There is no plate associated.", 0), 0u);
    // Without a plate there are five items, against the three of the plate without standards
    // below.
    EXPECT_EQ(Inserts(*Find(cats, "Evaluations")), (std::vector<std::string>{"od", "avg(od)", "res()", "conc", "cstat()"}))
        << "without a plate the evaluations count as calibrated";

    LayoutPlate lp;
    TwostrArray working;  // empty working list of calculations: the plate's own are not offered
    // A user variable of the method; it follows the fixed evaluations in the list.
    TwostrArray evals{{"ValCmp", "avg(od)"}};
    CtxContext c;
    c.context = 4;
    c.plate = &lp.plate;
    c.calculations = &working;
    c.evaluations = &evals;
    cats = MakeContextCategories(c);
    const QCtxCategory& controls = *Find(cats, "Controls");
    // Averages come after the plain names; C2 is met only once, so it gets no avg(C2).
    EXPECT_EQ(Inserts(controls), (std::vector<std::string>{"QC1", "C2", "avg(QC1)"}))
        << "QC1 and qc1 are one name, met twice: a vector and its average";
    // The line joins the name with the info of the first description met under that name, so "low
    // control" shows rather than "same name".
    EXPECT_EQ(controls.ItemLine(0), "QC1\t... low control");
    EXPECT_EQ(controls.ItemLine(2), "avg(QC1)");
    EXPECT_NE(controls.ItemHelp(0).find("See: avg(QC1)"), std::string::npos);
    // S and s fold into one name the same way, giving the sample and its average.
    EXPECT_EQ(Inserts(*Find(cats, "Samples")), (std::vector<std::string>{"S", "avg(S)"}));
    const QCtxCategory& calcs = *Find(cats, "Calculations");
    EXPECT_EQ(calcs.ItemCount(), 0);
    EXPECT_EQ(calcs.Description(), "The method defines no calculations yet.");
    const QCtxCategory& ev = *Find(cats, "Evaluations");
    EXPECT_EQ(Inserts(ev), (std::vector<std::string>{"od", "avg(od)", "res()", "ValCmp"})) << "no standards: 3 fixed items";
    // The help text breaks lines with \r\n and indents the definition by three blanks.
    EXPECT_EQ(ev.ItemHelp(3), "User variable defined as:\r\n\r\n   avg(od)");

    // With both lists null, the categories fall back to the plate's own definitions, plateCalc and
    // plateEval.
    c.calculations = nullptr;
    c.evaluations = nullptr;
    cats = MakeContextCategories(c);
    EXPECT_EQ(Inserts(*Find(cats, "Calculations")), (std::vector<std::string>{"plateCalc"}));
    EXPECT_EQ(Inserts(*Find(cats, "Evaluations")).back(), "plateEval");
}

TEST(ExpressionWizard, InsertsIntoTheCallersEdit)
{
    TTestHook hook;
    TDialog host(nullptr, *FindDialogTemplate(CtxWzDlg::kResId));
    // The caller's edit lives on a host dialog made from the wizard's template;
    // RunExpressionWizard writes into this edit.
    auto* edit = new TEdit(&host, 107);
    host.Create();
    CtxWzDlg::ForgetPosition();

    // Each row holds the caller's text and selection before the run, whether the report designer's
    // leading = is wanted, what the wizard inserts, and the edit's text after.
    struct Row {
        const char* name;
        const char* before;
        int selStart, selEnd;
        bool startWithEq;
        const char* insert;
        const char* after;
    } rows[] = {
        {"empty edit from the method editors", "", 0, 0, false, "avg(", "avg("},
        {"empty edit from the report designer", "", 0, 0, true, "page", "=page"},
        {"blanks only count as empty", "   ", 0, 0, true, "now", "=now"},
        {"a blank separates the new text, at the caret", "a+b", 1, 1, false, "od", "a od+b"},
        {"the selection is replaced", "abc", 1, 2, false, "x", "a xc"},
    };
    // Trace: in "a+b" with the caret at 1, "od" goes in as " od", giving "a od+b", so a blank goes
    // only before the insert. In "abc" with 1..2 selected, the "b" is replaced by " x". An edit of
    // blanks only counts as empty, so the = starts the text and the blanks are gone.
    for (const Row& r : rows) {
        edit->SetWindowText(r.before);
        edit->SetSelection(r.selStart, r.selEnd);
        // Clearing the modified flag first lets the check below prove that the wizard set it.
        edit->ClearModify();
        // The answer types the insert text, presses Insert and finds the insert field emptied, so
        // Insert hands the text over and clears the field.
        hook.AnswerDialog(CtxWzDlg::kResId, IDCANCEL, [&](TDialog& d) {
            d.SetDlgItemText(107, r.insert);
            d.SendCommand(IDOK);
            EXPECT_EQ(d.GetDlgItemText(107), "") << r.name;
        });
        // Context 2 with no plate and no lists; the last argument asks for the leading = of the
        // report designer.
        RunExpressionWizard(*edit, 2, nullptr, nullptr, nullptr, nullptr, r.startWithEq);
        EXPECT_EQ(edit->GetWindowText(), r.after) << r.name;
        EXPECT_TRUE(edit->IsModified()) << r.name;
    }

    // Long insert texts are cut to 127 characters; the palette inserts its character.
    edit->SetWindowText("");
    // Insert is pressed first and the palette's character is sent after it, and both land in the
    // edit, so Insert does not end the wizard.
    hook.AnswerDialog(CtxWzDlg::kResId, IDCANCEL, [&](TDialog& d) {
        d.SetDlgItemText(107, std::string(200, 'z'));
        d.SendCommand(IDOK);
        d.SendCommand(106, QOperWin::kCharCode | '*', dynamic_cast<CtxWzDlg&>(d).Palette().GetParent());
    });
    RunExpressionWizard(*edit, 0, nullptr, nullptr, nullptr, nullptr, false);
    // Trace: the edit is empty, so no blank goes before the 200 characters, which arrive as 127;
    // the palette's "*" then gets its blank, giving 127 z followed by " *".
    EXPECT_EQ(edit->GetWindowText(), std::string(127, 'z') + " *");
}

TEST(ExpressionWizard, SelectingShowsDescriptionThenItem)
{
    TTestHook hook;
    TDialog host(nullptr, *FindDialogTemplate(CtxWzDlg::kResId));
    auto* edit = new TEdit(&host, 107);
    host.Create();
    hook.AnswerDialog(CtxWzDlg::kResId, IDCANCEL, [&](TDialog& d) {
        auto* cats = dynamic_cast<TListBox*>(d.GetDlgItem(101));
        auto* items = dynamic_cast<TListBox*>(d.GetDlgItem(102));
        ASSERT_TRUE(cats && items);
        // Context 0 offers six categories, as in the first row of the category test; Insert stays
        // disabled until an item is chosen.
        EXPECT_EQ(cats->GetCount(), 6);
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        cats->UserSelect(cats->FindStringExact("Mathematics"));
        // Choosing a category fills in its 11 items, chooses none of them and shows the category's
        // description.
        EXPECT_EQ(items->GetCount(), 11);
        EXPECT_EQ(items->GetSelIndex(), -1);
        EXPECT_EQ(d.GetDlgItemText(105), "Mathematical functions.");
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        // Item 6 of Mathematics inserts sqrt(; choosing it fills the insert field and enables
        // Insert.
        items->UserSelect(6);
        EXPECT_EQ(d.GetDlgItemText(107), "sqrt(");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(104)->IsWindowEnabled()) << "More is never enabled";
        // Switching categories drops the item choice and empties the insert field, so the Insert
        // pressed next puts nothing into the edit.
        cats->UserSelect(cats->FindStringExact("General"));
        EXPECT_EQ(items->GetSelIndex(), -1);
        EXPECT_EQ(d.GetDlgItemText(107), "");
        d.SendCommand(IDOK);
    });
    RunExpressionWizard(*edit, 0, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(edit->GetWindowText(), "") << "nothing to insert";
}

// The keyboard chooses as the mouse does, and the focus alone chooses nothing: neither list
// selects a row when Tab (or the opening) brings the focus to it, so Insert stays disabled until
// the user picks an item; the first arrow key picks the first row.
TEST(ExpressionWizard, TheFocusAloneChoosesNoItem)
{
    TTestHook hook;
    TDialog host(nullptr, *FindDialogTemplate(CtxWzDlg::kResId));
    auto* edit = new TEdit(&host, 107);
    host.Create();
    hook.AnswerDialog(CtxWzDlg::kResId, IDCANCEL, [&](TDialog& d) {
        // Lets the opening settle, so the focus has reached the categories list before it is
        // checked.
        TTestHook::ProcessEvents();
        auto& cats = dynamic_cast<TListBox&>(*d.GetDlgItem(101));
        auto& items = dynamic_cast<TListBox&>(*d.GetDlgItem(102));
        TWindow& insert = *d.GetDlgItem(IDOK);
        ASSERT_TRUE(cats.HasFocus()) << "the dialog opens on the categories";
        EXPECT_EQ(cats.GetSelIndex(), -1) << "with none chosen";
        EXPECT_EQ(items.GetCount(), 0);
        PressKeys(VK_DOWN);
        EXPECT_EQ(cats.GetSelIndex(), 0) << "the first arrow key chooses the first category";
        // On to a category that has items.
        for (int i = 0; i < cats.GetCount() && items.GetCount() == 0; ++i) PressKeys(VK_DOWN);
        ASSERT_GT(items.GetCount(), 0);
        // Kept to show that Tab into the items leaves the category's description in place.
        const std::string description = d.GetDlgItemText(105);
        PressKeys(VK_TAB);
        ASSERT_TRUE(items.HasFocus());
        EXPECT_EQ(items.GetSelIndex(), -1) << "Tab into the items chooses none";
        EXPECT_FALSE(insert.IsWindowEnabled()) << "nothing to insert yet";
        EXPECT_EQ(d.GetDlgItemText(107), "");
        EXPECT_EQ(d.GetDlgItemText(105), description) << "the category's description stays";
        PressKeys(VK_DOWN);
        EXPECT_EQ(items.GetSelIndex(), 0) << "the first arrow key chooses the first item";
        EXPECT_TRUE(insert.IsWindowEnabled());
        EXPECT_NE(d.GetDlgItemText(107), "");
        // Back and forth with the keyboard keeps the choice.
        PressKeys(VK_TAB, MK_SHIFT);
        PressKeys(VK_TAB);
        EXPECT_EQ(items.GetSelIndex(), 0);
    });
    RunExpressionWizard(*edit, 0, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(edit->GetWindowText(), "");
    // Zero means that no message box came up without an answer from the test.
    EXPECT_EQ(hook.UnansweredBoxes(), 0);
}

namespace {

// Records the notification code of each command that arrives from id 106, the palette's id below,
// before the dialog handles it as usual.
struct PaletteHost : TDialog {
    PaletteHost() : TDialog(nullptr, *FindDialogTemplate(CtxWzDlg::kResId)) {}
    std::vector<unsigned> codes;
    TResult EvCommand(unsigned id, TWindow* control, unsigned code) override
    {
        if (id == 106) codes.push_back(code);
        return TDialog::EvCommand(id, control, code);
    }
};

}  // namespace

TEST(OperatorPalette, PressAndReleaseSendTheCharacterUnderTheRelease)
{
    TTestHook hook;
    {
        // The inner scope ends this host and its palette before the palette under test is made.
        PaletteHost host;
        auto* pal = new QOperWin(&host, 106, std::string(40, '+'));
        // 40 characters are cut to 31 cells.
        EXPECT_EQ(pal->Count(), 31) << "cut to 31 cells";
    }
    PaletteHost host;
    auto* ops = new QOperWin(&host, 106, "*/+-(),?:|&=<>![]{}");
    host.Create();
    ops->ShowWindow(SW_SHOW);
    ops->MoveWindow(0, 0, 191, 20);
    TTestHook::ProcessEvents();
    // Cells are (width - 1) * i / count wide: 10 pixels each here.
    struct Cell {
        TPoint p;
        int cell;
    } cells[] = {{{0, 5}, 0}, {{25, 5}, 2}, {{189, 19}, 18}, {{190, 5}, -1}, {{5, 20}, -1}, {{-1, 5}, -1}};
    // Trace over 19 cells of 10 pixels: x 25 falls in cell 2, and x 189 with y 19 is the last
    // pixel of cell 18. x 190 is width - 1 and already outside, y 20 equals the height and is
    // outside, and x -1 lies left of cell 0.
    for (const Cell& c : cells) EXPECT_EQ(ops->CellAt(c.p), c.cell) << c.p.x << "," << c.p.y;

    struct Row {
        const char* name;
        TPoint down, up;
        std::vector<unsigned> codes;
    } rows[] = {
        {"press and release on one cell", {5, 5}, {6, 6}, {QOperWin::kCharCode | '*'}},
        {"released on another cell: its character", {5, 5}, {35, 5}, {QOperWin::kCharCode | '-'}},
        {"released outside: nothing", {5, 5}, {300, 5}, {}},
        {"released below: nothing", {5, 5}, {5, 40}, {}},
    };
    for (const Row& r : rows) {
        host.codes.clear();
        ops->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(r.down.x, r.down.y));
        EXPECT_TRUE(ops->IsPressed()) << r.name;
        // While the button is down, the hot cell is the cell under the press.
        EXPECT_EQ(ops->HotCell(), ops->CellAt(r.down)) << r.name;
        ops->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.up.x, r.up.y));
        EXPECT_FALSE(ops->IsPressed()) << r.name;
        EXPECT_EQ(ops->HotCell(), -1) << r.name;
        EXPECT_EQ(host.codes, r.codes) << r.name;
    }
    // Hover follows the mouse and goes when it leaves.
    ops->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(45, 5));
    // x 45 lies in cell 4.
    EXPECT_EQ(ops->HotCell(), 4);
    // Ending the tracking, as when the mouse leaves, drops the hot cell.
    ops->TrackMouse(false, TPoint());
    EXPECT_EQ(ops->HotCell(), -1);
}
