// The grid edit: what the notify window hears for each way of ending an edit, the leave and
// forward keys, and the one-key edit.
#include <gtest/gtest.h>

#include "controls/QGEdit.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"

namespace vyn {
namespace {

// Stands in for the grid that owns the edit: it records each command and each forwarded key it
// gets as text, so a row can compare the whole sequence in the order it arrived.
class Grid : public TWindow {
public:
    Grid(TWindow* parent) : TWindow(parent, 50) {}
    std::vector<std::string> heard;

protected:
    TResult EvCommand(unsigned id, TWindow*, unsigned code) override
    {
        // Code 1 is recorded as "changed" and any other code as "ended", so EvCommand(7, ..., 1)
        // adds "changed 7".
        heard.push_back(std::string(code == 1 ? "changed " : "ended ") + std::to_string(id));
        return 0;
    }
    // Keys are recorded by their virtual-key number, so VK_DOWN shows up as "key 40" and VK_LEFT
    // as "key 37".
    void EvKeyDown(unsigned key, unsigned, unsigned) override { heard.push_back("key " + std::to_string(key)); }
};

// Control 7 is the edit the tests build a QGEdit on. OK is the default button, so an Enter that
// reaches the dialog ends it with IDOK.
const TControlTemplate kControls[] = {
    {7, TControlKind::EDIT, "", dlgstyle::TABSTOP, 8, 8, 60, 12},
    {IDOK, TControlKind::BUTTON, "OK", dlgstyle::DEFPUSHBUTTON | dlgstyle::TABSTOP, 8, 30, 40, 14},
};
const TDialogTemplate kTemplate{9998, "Grid", 8, "MS Sans Serif", dlgstyle::POPUP | dlgstyle::CAPTION, 0, 0, 120, 60,
                                kControls, 2};

// The focus ends on the grid, so every row starts with the keyboard outside the edit. The Open
// calls then decide whether the edit takes it.
struct Fixture {
    TDialog dlg{nullptr, kTemplate};
    Grid* grid = new Grid(&dlg);
    QGEdit* edit = new QGEdit(&dlg, grid, grid, 7, false);
    Fixture()
    {
        dlg.Create();
        grid->MoveWindow(0, 60, 100, 40);
        dlg.ShowWindow(SW_SHOW);
        edit->ShowWindow(SW_SHOW);
        grid->SetFocus();
    }
};

TEST(GridEdit, KeySequencesEndTheEditAsTheNotifyWindowExpects)
{
    using Steps = std::function<void(QGEdit&)>;
    // Each row pairs the steps run on the edit with what the grid must hear and the text the edit
    // must hold afterwards.
    struct Row {
        const char* name;
        Steps steps;
        std::vector<std::string> heard;
        std::string text;
    } rows[] = {
        {"Enter after typing: changed, then ended",
         [](QGEdit& e) {
             e.OpenFocused("12");
             TTestHook::Type("3");
             TTestHook::Key(VK_RETURN);
         },
         {"changed 7", "ended 7"}, "123"},
        {"Escape after typing: ended only",
         [](QGEdit& e) {
             e.OpenFocused("12");
             TTestHook::Type("3");
             TTestHook::Key(VK_ESCAPE);
         },
         {"ended 7"}, "123"},
        {"Enter without typing: ended only",
         [](QGEdit& e) {
             e.OpenSelected("12");
             TTestHook::Key(VK_RETURN);
         },
         {"ended 7"}, "12"},
        {"Down leaves and is forwarded to the owner",
         [](QGEdit& e) {
             e.OpenFocused("5");
             TTestHook::Key(VK_DOWN);
         },
         {"ended 7", "key 40"}, "5"},
        {"Left is not in the open masks: it moves the caret",
         [](QGEdit& e) {
             e.OpenFocused("5");
             TTestHook::Key(VK_LEFT);
             TTestHook::Type("4");
         },
         {}, "45"},
        {"a typed character opens modified with all six keys leaving",
         [](QGEdit& e) {
             e.OpenWithChar('7');
             TTestHook::Key(VK_LEFT);
         },
         {"changed 7", "ended 7", "key 37"}, "7"},
        {"opening with no text ends at once and keeps the text",
         [](QGEdit& e) {
             e.SetWindowText("old");
             // With no text to open on, the edit ends at once and its old text stays.
             e.Open(nullptr);
         },
         {"ended 7"}, "old"},
        {"Commit after typing gives it up: ended, and ended again as the keyboard leaves",
         [](QGEdit& e) {
             e.OpenFocused("1");
             TTestHook::Type("2");
             e.Commit();
         },
         {"ended 7", "ended 7"}, "12"},
        {"the pair's Confirm hands the typed text over, its Cancel does not",
         [](QGEdit& e) {
             e.OpenFocused("1");
             TTestHook::Type("2");
             // Confirm gives "changed" and then "ended". The second open with Cancel gives "ended"
             // alone, yet the edit still holds "13": the text shows what was typed, not what was
             // handed over.
             EXPECT_TRUE(e.ConfirmOrCancel(IDOK));
             e.OpenFocused("1");
             TTestHook::Type("3");
             EXPECT_TRUE(e.ConfirmOrCancel(IDCANCEL));
         },
         {"changed 7", "ended 7", "ended 7", "ended 7"}, "13"},
        {"the pair's commands without the keyboard in the edit are not its",
         [](QGEdit& e) {
             // Open without taking the focus, so the pair's commands are not the edit's: both
             // return false and nothing is heard.
             e.Open("1");
             EXPECT_FALSE(e.ConfirmOrCancel(IDCANCEL));
             EXPECT_FALSE(e.ConfirmOrCancel(IDOK));
         },
         {}, "1"},
        {"Commit without the focus does nothing",
         [](QGEdit& e) {
             e.Open("1");
             e.Commit();
         },
         {}, "1"},
    };
    // A fresh fixture per row keeps the focus and text of one row out of the next. Heard is
    // cleared after setup, so only what the steps cause is compared.
    for (const auto& r : rows) {
        Fixture f;
        f.grid->heard.clear();
        r.steps(*f.edit);
        EXPECT_EQ(f.grid->heard, r.heard) << r.name;
        EXPECT_EQ(f.edit->GetWindowText(), r.text) << r.name;
    }
}

TEST(GridEdit, EnterAndEscapeStayOutOfTheDialogButtons)
{
    Fixture f;
    f.edit->OpenFocused("1");
    TTestHook::Key(VK_RETURN);
    // With a focus owner, Enter ends the edit and gives the keyboard back to the grid instead of
    // reaching the default button.
    EXPECT_FALSE(f.dlg.HasEnded()) << "Enter must not press OK";
    EXPECT_TRUE(f.grid->HasFocus());

    // Without a focus owner the edit is a plain edit: Enter presses the default button and
    // losing the focus tells nobody.
    f.edit->FocusOwner = nullptr;
    f.grid->heard.clear();
    f.edit->SetFocus();
    TTestHook::Key(VK_RETURN);
    EXPECT_TRUE(f.dlg.HasEnded());
    EXPECT_EQ(f.dlg.GetResult(), IDOK);
    EXPECT_TRUE(f.grid->heard.empty());
}

TEST(GridEdit, ToolBarFormIsSizedInDialogUnitsAndHidden)
{
    TWindow bar;
    Grid* owner = new Grid(&bar);
    // Built with width 10. The expected size is 10 base-unit widths by 12/8 of a base-unit height;
    // with base units of 6 by 13 that is 60 by 19, since integer division turns 156/8 into 19.
    QGEdit* e = new QGEdit(&bar, owner, 9, 10);
    ASSERT_TRUE(bar.Create());
    TSize bu = TDialog::BaseUnitsOf("MS Sans Serif", 8);
    EXPECT_EQ(e->GetClientRect().Size(), TSize(10 * bu.cx, 12 * bu.cy / 8));
    bar.ShowWindow(SW_SHOW);
    // It stays hidden even after its parent is shown.
    EXPECT_FALSE(e->IsWindowVisible());
    EXPECT_EQ(e->FocusOwner, owner);
    EXPECT_EQ(e->NotifyWnd, owner);
}

TEST(OneKeyEdit, TypedKeyReplacesTheTextOtherKeysDoNothing)
{
    TDialog dlg(nullptr, kTemplate);
    QScEdit* e = new QScEdit(&dlg, 7);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    e->SetWindowText("a");
    e->SetFocus();
    TTestHook::Type("b");
    EXPECT_EQ(e->GetWindowText(), "b");
    // Editing and moving keys leave the single character alone; only a typed character replaces
    // it.
    for (unsigned key : {VK_BACK, VK_DELETE, VK_LEFT, VK_HOME}) {
        TTestHook::Key(key);
        EXPECT_EQ(e->GetWindowText(), "b") << "key " << key;
    }
    TTestHook::Type("X");
    EXPECT_EQ(e->GetWindowText(), "X");
}

}  // namespace
}  // namespace vyn
