/*
 * Helps build an expression in the edit that owns this dialog: the user picks a category, then one
 * of its items, sees its help and the text it would insert, and OK or a click on the operator
 * palette puts text into the owner edit. SetContext stores the plate and the calculation,
 * validation and evaluation lists in file-level state before the dialog is made, and SetupWindow
 * builds the categories from it. The screen position where the last dialog closed is kept in the
 * same state, so the next dialog reopens there.
 */
#include "method_editors/CtxWzDlg.h"

#include "controls/QGEdit.h"
#include "method_editors/OperatorPalette.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlListBox.h"

namespace vyn {

namespace {

// Shared by every dialog: SetContext must run before a dialog's SetupWindow, which reads it to
// build the categories.
CtxContext sContext;
// Saved by CleanupWindow and used by the next SetupWindow; sHasPosition stays false until a dialog
// has closed once, and again after ForgetPosition.
TPoint sLastPosition(-1, -1);
bool sHasPosition = false;

// The characters the operator palette offers; each click comes back through EvCommand as one
// inserted character.
constexpr char kOperators[] = "*/+-(),?:|&=<>![]{}";
// How much of the caller's text decides whether it counts as empty.
constexpr std::size_t kLookAhead = 15;

// The edit's positions count UTF-16 units; the text is UTF-8.
std::size_t ByteOffset(const std::string& text, int units)
{
    // Walks the text lead byte by lead byte, a four-byte sequence counting as two UTF-16 units.
    // E.g. for "a€😀" and 3 units: 'a' takes 1 byte, '€' 3 bytes, '😀' 4 bytes and both remaining
    // units, giving byte 8. Zero or fewer units give 0; more units than the text holds give its
    // size.
    std::size_t i = 0;
    while (i < text.size() && units > 0) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units -= len == 4 ? 2 : 1;
        i += len;
    }
    return std::min(i, text.size());
}

int Units(const std::string& text)
{
    // Counts each byte that is not a continuation byte (10xxxxxx) as one unit and a lead byte of
    // 0xF0 or more as two, so "a😀" gives 3, matching ByteOffset for whole characters.
    int units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

void CtxWzDlg::SetContext(int context, int second, const QPlate* plate, int fourth, const TwostrArray* calculations,
                          const TwostrArray* validations, const TwostrArray* evaluations, const void* eighth)
{
    sContext = CtxContext{context, second, plate, fourth, calculations, validations, evaluations, eighth};
}

const CtxContext& CtxWzDlg::Context() { return sContext; }

void CtxWzDlg::ForgetPosition() { sHasPosition = false; }

CtxWzDlg::CtxWzDlg(TWindow* parent, bool startWithEq)
    : TDialog(parent, kResId),
      categoryList_(new TListBox(this, 101)),
      itemList_(new TListBox(this, 102)),
      insertText_(new TEdit(this, 107, static_cast<int>(kMaxInsert) + 1)),
      helpText_(new TEdit(this, 105)),
      palette_(new QOperWin(this, 106, kOperators)),
      startWithEq_(startWithEq)
{
    SetContextHelpId(3320);
    OnNotify(101, LBN_SELCHANGE, [this] { CategorySelected(); });
    OnNotify(102, LBN_SELCHANGE, [this] { Update(); });
    // OK is enabled only while the insert text is non-empty, whether the user typed it or the
    // dialog set it.
    OnNotify(107, EN_CHANGE, [this] {
        if (TWindow* b = GetDlgItem(IDOK)) b->EnableWindow(!insertText_->GetWindowText().empty());
    });
    // Remembered so CmOk can hand the keyboard back to the insert edit after an insertion made
    // from the OK button.
    OnNotify(107, EN_SETFOCUS, [this] { lastFocus_ = insertText_; });
    // The text to be inserted stands out from the help text in dark blue.
    insertText_->SetColors(TColor(0, 0, 128), TColor(255, 255, 255));
}

CtxWzDlg::~CtxWzDlg() { categories_.clear(); }

void CtxWzDlg::SetupWindow()
{
    TDialog::SetupWindow();
    palette_->ShowWindow(SW_SHOW);
    // Reopens where the last dialog closed; size and z-order stay as the resource made them.
    if (sHasPosition) SetWindowPos(nullptr, sLastPosition.x, sLastPosition.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    categories_ = MakeContextCategories(sContext);
    for (const auto& c : categories_) categoryList_->AddString(c->Name());
    // Brings the item list and both texts in line with the category selection, which may be none.
    CategorySelected();
}

void CtxWzDlg::CleanupWindow()
{
    const TRect r = GetWindowRect();
    sLastPosition = TPoint(r.left, r.top);
    sHasPosition = true;
    TDialog::CleanupWindow();
}

void CtxWzDlg::CategorySelected()
{
    // Items are cleared first, so no selection or a category without items leaves an empty list;
    // no item is selected, so Update shows the category's description with OK off.
    itemList_->ClearList();
    const int c = categoryList_->GetSelIndex();
    if (c >= 0 && c < CategoryCount()) {
        const QCtxCategory& cat = Category(c);
        for (int i = 0; i < cat.ItemCount(); ++i) itemList_->AddString(cat.ItemLine(i));
        itemList_->SetSelIndex(-1);
    }
    Update();
}

void CtxWzDlg::Update()
{
    const int c = categoryList_->GetSelIndex();
    const int i = itemList_->GetSelIndex();
    std::string insert, help;
    bool canInsert = false, more = false;
    if (c >= 0 && c < CategoryCount()) {
        const QCtxCategory& cat = Category(c);
        // A selected item supplies both texts and enables OK; a category alone shows its
        // description. Button 104 is enabled only when the item has a default item, DefaultItem(i)
        // >= 0.
        if (i >= 0 && i < cat.ItemCount()) {
            insert = cat.ItemInsert(i);
            help = cat.ItemHelp(i);
            canInsert = true;
            more = cat.DefaultItem(i) >= 0;
        } else {
            help = cat.Description();
        }
    }
    insertText_->SetWindowText(insert);
    helpText_->SetWindowText(help);
    // Set after the text, so this call decides OK's final state.
    if (TWindow* b = GetDlgItem(IDOK)) b->EnableWindow(canInsert);
    if (TWindow* b = GetDlgItem(104)) b->EnableWindow(more);
}

void CtxWzDlg::CmOk()
{
    // The text is cut to kMaxInsert characters; an empty result inserts nothing.
    const std::string text = FittingText(insertText_->GetWindowText(), CharLimit(kMaxInsert));
    if (text.empty()) return;
    TWindow* button = GetDlgItem(IDOK);
    const bool focusOnButton = button && button->HasFocus();
    InsertIntoCaller(text);
    // InsertIntoCaller moves focus to the owner edit; when OK had it, focus returns to the control
    // last focused here, or the item list if none, so the user can go on picking.
    if (focusOnButton) (lastFocus_ ? lastFocus_ : itemList_)->SetFocus();
    insertText_->Clear();
}

void CtxWzDlg::InsertIntoCaller(const std::string& text)
{
    // Only an edit parent can take the text; any other parent makes the call do nothing.
    auto* edit = dynamic_cast<TEdit*>(GetParent());
    if (!edit) return;
    edit->SetFocus();
    const std::string old = edit->GetWindowText();
    const std::string head = old.substr(0, ByteOffset(old, static_cast<int>(kLookAhead)));
    std::string now;
    int caret;
    // The owner counts as non-empty when its first kLookAhead UTF-16 units hold anything but
    // spaces: the text then replaces its selection, led by a space, with the caret after it. E.g.
    // "A1" with the caret at 2 and text "+" gives "A1 +", caret 4.
    if (head.find_first_not_of(' ') != std::string::npos) {
        int start = 0, end = 0;
        edit->GetSelection(start, end);
        const std::size_t a = ByteOffset(old, start), b = ByteOffset(old, end);
        const std::string added = " " + text;
        now = old.substr(0, a) + added + old.substr(b);
        caret = start + Units(added);
    } else {
        // Otherwise the whole text is replaced, with "=" in front when the owner asked for it:
        // "avg(od)" becomes "=avg(od)", caret 8.
        now = (startWithEq_ ? "=" : "") + text;
        caret = Units(now);
    }
    edit->SetWindowText(now);
    edit->SetSelection(caret, caret);
    // Setting the text counts as the program's; the insertion is the user's change.
    edit->SetModify(true);
}

TResult CtxWzDlg::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    // A palette notification carries QOperWin::kCharCode in its high byte and a character in its
    // low seven bits; that character is inserted like an item's text.
    if (id == 106 && (notifyCode & 0xFF00) == QOperWin::kCharCode) {
        InsertIntoCaller(std::string(1, static_cast<char>(notifyCode & 0x7F)));
        return 0;
    }
    return TDialog::EvCommand(id, control, notifyCode);
}

void CtxWzDlg::EvMouseMove(unsigned modKeys, const TPoint& p)
{
    TDialog::EvMouseMove(modKeys, p);
    // Over the dialog itself the mouse is off the palette.
    palette_->TrackMouse(false, TPoint());
}

void RunExpressionWizard(TEdit& edit, int context, const QPlate* plate, const TwostrArray* calculations,
                         const TwostrArray* validations, const TwostrArray* evaluations, bool startWithEq)
{
    // The context must be set before the dialog exists; the second, fourth and eighth values are
    // zero here. The edit becomes the dialog's parent, which is where InsertIntoCaller writes.
    CtxWzDlg::SetContext(context, 0, plate, 0, calculations, validations, evaluations, nullptr);
    CtxWzDlg dlg(&edit, startWithEq);
    dlg.Execute();
}

// Registers the function QGEdit calls to open this dialog.
void InstallExpressionWizard() { QGEdit::SetExpressionWizard(&RunExpressionWizard); }

namespace {
// Every program that links the wizard offers it in its edits from the start.
const bool sInstalled = (InstallExpressionWizard(), true);
}  // namespace

}  // namespace vyn
