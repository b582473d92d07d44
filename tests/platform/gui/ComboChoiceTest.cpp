// Every kind of combo box (drop-down list, owner-drawn list, list with an edit field) chooses
// only by a click on an item, Return, or a key in the list; the pointer passing over the open
// list and a list closed by a click outside leave the choice and tell nobody. (The keys that
// close the list, Escape and Return, and the activation going elsewhere are the window
// system's: the journeys under Xvfb press them.)
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <string>

#include "platform/gui/ControlList.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"

using namespace vyn;

namespace combo_choice {

constexpr int kList = 201, kDrawn = 202, kEdited = 203;
const TControlTemplate kControls[] = {
    {kList, TControlKind::COMBOBOX, "", dlgstyle::DROPDOWNLIST | dlgstyle::VSCROLL | dlgstyle::TABSTOP, 8, 8, 70, 80},
    {kDrawn, TControlKind::COMBOBOX, "", dlgstyle::DROPDOWNLIST | dlgstyle::OWNERDRAWFIXED | dlgstyle::VSCROLL | dlgstyle::TABSTOP, 88, 8, 70, 80},
    {kEdited, TControlKind::COMBOBOX, "", dlgstyle::VSCROLL | dlgstyle::TABSTOP, 168, 8, 70, 80},
    {IDOK, TControlKind::BUTTON, "OK", dlgstyle::DEFPUSHBUTTON | dlgstyle::TABSTOP, 8, 100, 40, 14},
};
const TDialogTemplate kTemplate{9997, "Combos", 8, "MS Sans Serif", dlgstyle::POPUP | dlgstyle::CAPTION, 0, 0, 250, 120,
                                kControls, 4};

class ComboDialog : public TDialog {
public:
    ComboDialog() : TDialog(nullptr, kTemplate)
    {
        for (int id : {kList, kDrawn, kEdited}) {
            boxes.push_back(new TComboBox(this, id));
            OnNotify(id, CBN_SELCHANGE, [this] { ++choices; });
        }
    }
    std::vector<TComboBox*> boxes;
    int choices = 0;
};

QComboBox* QtBox(TComboBox& box) { return static_cast<QComboBox*>(box.Widget()); }

// Opens the list with a click on the box's arrow, at its right end.
QAbstractItemView* Open(TComboBox& box)
{
    QComboBox* c = QtBox(box);
    ClickAt(ScreenPoint(c, QPoint(c->width() - 6, c->height() / 2)));
    WaitUntil([&] { return c->view()->isVisible(); });
    return c->view()->isVisible() ? c->view() : nullptr;
}

// The screen point of a row of the open list.
QPoint Row(QAbstractItemView* view, int row)
{
    return ScreenPoint(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
}

// The pointer passes over every row down to the last, as a hand browsing the list does.
void Browse(QAbstractItemView* view)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) MoveMouseTo(Row(view, row));
}

}  // namespace combo_choice

using namespace combo_choice;

TEST(ComboChoice, BrowsingLeavesTheChoiceAndOnlyAClickOrAKeyChooses)
{
    TTestHook hook;
    hook.AnswerDialog(9997, IDCANCEL, [](TDialog& d) {
        auto& dlg = static_cast<ComboDialog&>(d);
        for (TComboBox* box : dlg.boxes) {
            for (const char* item : {"one", "two", "three", "four"}) box->AddString(item);
            box->SetSelIndex(1);
        }
        dlg.ShowWindow(SW_SHOW);
        TTestHook::ProcessEvents();
        const QPoint outside = ScreenPoint(dlg, 5, 150);

        struct Close {
            const char* how;
            std::function<void(QAbstractItemView*)> act;
            int chosen;  // the index chosen afterwards; 1 is the choice it had
        };
        const Close closes[] = {
            {"browsed, then a click outside the list", [&](QAbstractItemView*) { ClickAt(outside); }, 1},
            {"browsed, then a click on the first item", [](QAbstractItemView* v) { ClickAt(Row(v, 0)); }, 0},
        };
        for (TComboBox* box : dlg.boxes) {
            for (const Close& close : closes) {
                SCOPED_TRACE("box " + std::to_string(box->GetId()) + ": " + close.how);
                box->SetSelIndex(1);
                dlg.choices = 0;
                QAbstractItemView* view = Open(*box);
                ASSERT_NE(view, nullptr) << "a click on the arrow opened no list";
                Browse(view);
                EXPECT_EQ(box->GetSelIndex(), 1) << "the pointer over the list chose";
                EXPECT_EQ(dlg.choices, 0) << "the pointer over the list was told as a choice";
                close.act(view);
                EXPECT_TRUE(WaitUntil([&] { return !view->isVisible(); })) << "the list stayed open";
                EXPECT_EQ(box->GetSelIndex(), close.chosen);
                EXPECT_EQ(QtBox(*box)->currentIndex(), close.chosen) << "the field shows another item";
                EXPECT_EQ(dlg.choices, close.chosen == 1 ? 0 : 1);
            }
            SCOPED_TRACE("box " + std::to_string(box->GetId()) + ": keys in the open list");
            box->SetSelIndex(1);
            dlg.choices = 0;
            QAbstractItemView* view = Open(*box);
            ASSERT_NE(view, nullptr);
            PressKeys(VK_DOWN);
            PressKeys(VK_DOWN);
            EXPECT_EQ(box->GetSelIndex(), 3) << "each arrow in the list chooses";
            EXPECT_EQ(dlg.choices, 2) << "each arrow in the list is told";
            Browse(view);
            ClickAt(outside);
            EXPECT_TRUE(WaitUntil([&] { return !view->isVisible(); }));
            EXPECT_EQ(box->GetSelIndex(), 3) << "what the arrows chose stays";
            EXPECT_EQ(dlg.choices, 2);
        }
    });
    ComboDialog dlg;
    dlg.Execute();
}
