/*
 * Shows the method library in one dialog class whose controls and commands depend on its resource
 * id: the select, add and update forms. The constructor creates the list and count edit, plus a
 * spin bar for select and name and comment edits for add. SetupWindow has the library list itself,
 * fills the list box, and posts a command so that any listing message appears once the dialog is
 * up. Refresh sets the comment, count and each form's buttons from the selected entry. Commands
 * hand work to QMetod; when one reports kMsgLibraryChanged, the list is refilled at the entry the
 * library chose.
 */
#include "app/QSelMet.h"

#include <algorithm>

#include "app/QDlgNameInfo.h"
#include "document/LineReader.h"
#include "controls/TypedNumberEntry.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlListBox.h"
#include "platform/gui/ControlScrollBar.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MsgBox.h"

namespace vyn {

namespace {
// Name and comment as the edits of "Add to Methods" hand them on, in characters; Info takes as
// much.
constexpr std::size_t kMaxAddText = QDlgNameInfo::kMaxText;

// Row marker colours: green for unchanged, blue for edited, a dark red cross for a method marked
// for deletion. A marked method's name is drawn in grey.
const TColor kUnchangedMarker(0, 128, 0);
const TColor kEditedMarker(0, 0, 255);
const TColor kDeleteMarker(192, 0, 0);
const TColor kMarkedText(128, 128, 128);

// The methods drawn one per row, a quarter higher than text rows, each behind a marker: a
// thick cross for a method marked for deletion, otherwise a filled circle whose colour tells
// an edited method from an unchanged one.
class MethodList : public TListBox {
public:
    MethodList(TWindow* parent, int resId, const QMetod& library) : TListBox(parent, resId), library_(library) {}

    void MeasureItem(TMeasureItem& item) override
    {
        TListBox::MeasureItem(item);
        // Rows are a quarter higher than text rows; a measured height of 16 becomes 20.
        item.itemHeight = item.itemHeight * 5 / 4;
    }

    void DrawItem(TDrawItem& item) override
    {
        TDC& dc = item.dc;
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        const TColor back = selected ? TColor(0, 0, 128) : TColor::White;
        dc.FillRect(item.rcItem, TBrush(back));
        // Rows past the library's entries get only the background.
        if (item.itemId < 0 || item.itemId >= library_.EntryCount()) return;
        const QMethodEntry& e = library_.Entries()[static_cast<std::size_t>(item.itemId)];
        const TRect& r = item.rcItem;
        const int h = r.Height();
        // The marker is a square of half the row height, centred in an h by h cell at the row's
        // left. For h = 20, side is 10 and the square runs from 5 to 15 both ways.
        const int side = h / 2;
        const TRect square(r.left + h / 2 - side / 2, r.top + (h - side) / 2, r.left + h / 2 - side / 2 + side,
                           r.top + (h - side) / 2 + side);
        if (e.marked) {
            // The cross is drawn with a pen a quarter of the side wide and at least 2 wide; side
            // 10 gives 2.
            const TPen old = dc.SelectObject(TPen(kDeleteMarker, std::max(2, side / 4)));
            dc.MoveTo(square.left, square.top);
            dc.LineTo(square.right, square.bottom);
            dc.MoveTo(square.right - 1, square.top);
            dc.LineTo(square.left - 1, square.bottom);
            dc.SelectObject(old);
        } else {
            const TColor c = e.edited ? kEditedMarker : kUnchangedMarker;
            const TPen oldPen = dc.SelectObject(TPen(c));
            const TBrush oldBrush = dc.SelectObject(TBrush(c));
            dc.Ellipse(square);
            dc.SelectObject(oldBrush);
            dc.SelectObject(oldPen);
        }
        // The name starts one and a half row heights in, past the marker's cell.
        TRect text(r.left + h * 3 / 2, r.top, r.right, r.bottom);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(selected ? TColor::White : e.marked ? kMarkedText : TColor::Black);
        dc.DrawText(e.name, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (item.itemState & ODS_FOCUS) dc.DrawFocusRect(r);
    }

private:
    // This refers to the dialog's library_, so rows always draw its current entries.
    const QMetod& library_;
};
}  // namespace

// Delegates with a default-constructed QMetod.
QSelMet::QSelMet(TWindow* parent, int resId) : QSelMet(parent, resId, QMetod()) {}

QSelMet::QSelMet(TWindow* parent, int resId, QMetod library)
    : TDialog(parent, resId),
      library_(std::move(library)),
      list_(new MethodList(this, 101, library_)),
      count_(new TEdit(this, 104, 8))
{
    // The spin bar exists only in the select form, and the name and comment edits only in the add
    // form; other code checks them for null.
    if (resId == kSelectId) spin_ = new TScrollBar(this, 110);
    if (resId == kAddId) {
        name_ = new TEdit(this, 113, static_cast<int>(kMaxAddText) + 1);
        comment_ = new TEdit(this, 112, static_cast<int>(kMaxAddText) + 1);
    }
    OnNotify(101, LBN_SELCHANGE, [this] { Refresh(); });
    OnNotify(101, LBN_DBLCLK, [this] {
        // A double click chooses a method only in the select form.
        if (GetResId() == kSelectId) CmSelect();
    });
    OnCommand(108, [this] { CmSelect(); });
    OnCommand(109, [this] { CmEmpty(); });
    OnCommand(114, [this] { CmStore(false); });
    OnCommand(115, [this] { CmStore(true); });
    OnCommand(111, [this] { CmCopy(); });
    OnCommand(105, [this] { CmRename(); });
    OnCommand(106, [this] { CmToggleMark(); });
    OnCommand(120, [this] { CmSysFile(); });
    OnCommand(kTellListState, [this] { TellListState(); });
    // The Delete key in the maintenance list marks or restores the method, as button 106 does.
    OnMessage(WM_VKEYTOITEM, [this](TParam1 p1, TParam2) -> TResult {
        // Any other key, or any other form, returns -1 for the list box's default handling.
        if (GetResId() != kUpdateId || LOWORD(p1) != VK_DELETE) return -1;
        CmToggleMark();
        return -2;
    });
}

QSelMet::~QSelMet() = default;

int QSelMet::Current() const
{
    // Rows are the library's entries in order.
    const int sel = list_->GetSelIndex();
    // A selection at or beyond the entry count, or no selection, gives -1.
    return sel < library_.EntryCount() ? sel : -1;
}

void QSelMet::SetupWindow()
{
    TDialog::SetupWindow();
    SetContextHelpId(GetResId() + 1714);
    // The library is listed before the list box is filled from its entries.
    library_.List();
    if (name_) {
        name_->SetWindowText(Name);
        comment_->SetWindowText(Comment);
    }
    FillList(library_.PreselectedEntry());
    // Told once, over the dialog as it stands: the list shows what could be read.
    if (!library_.ListingMessage().empty()) PostCommand(kTellListState);
}

void QSelMet::TellListState()
{
    Complain(library_.ListingMessage());
}

void QSelMet::FillList(int select)
{
    list_->ClearList();
    for (const QMethodEntry& e : library_.Entries()) list_->AddString(e.name);
    list_->SetSelIndex(select);
    Refresh();
}

void QSelMet::Refresh()
{
    const int cur = Current();
    const QMethodEntry* e = cur >= 0 ? &library_.Entries()[cur] : nullptr;
    // While the listing did not read cleanly, the state text replaces the entry's comment.
    if (library_.GetListState() != mlRead) SetDlgItemText(102, library_.ListStateText());
    else SetDlgItemText(102, e ? e->comment : std::string());
    count_->SetWindowText(e ? std::to_string(e->seqCount) : std::string());
    // The count, its label and the spin bar are hidden when nothing is selected.
    const int show = e ? SW_SHOW : SW_HIDE;
    count_->ShowWindow(show);
    if (TWindow* label = GetDlgItem(103)) label->ShowWindow(show);
    if (spin_) spin_->ShowWindow(show);
    auto enable = [this](int id, bool on) {
        if (TWindow* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    switch (GetResId()) {
    case kUpdateId:
        // In the update form, marked entries cannot be renamed, and the mark button and OK
        // captions follow the entry's mark and the library's pending changes.
        enable(105, e && !e->marked);
        enable(106, e != nullptr);
        SetDlgItemText(106, GetResString(e && e->marked ? 974 : 973));
        SetDlgItemText(107, library_.MarkText());
        SetDlgItemText(IDOK, GetResString(library_.HasChanges() ? 971 : 972));
        break;
    case kSelectId:
        enable(108, e != nullptr);
        // In the select form, Enter chooses the selected method, or acts as the 109 button when
        // nothing is selected.
        SetDefaultId(e ? 108 : 109);
        break;
    case kAddId:
        enable(111, e != nullptr);
        enable(115, e != nullptr);
        break;
    default:
        break;
    }
}

void QSelMet::CmOk()
{
    // Enter acts through the default button in the selection and add forms.
    if (GetResId() != kUpdateId) return;
    const int cur = Current();
    // The selected entry's offset is remembered even when nothing changed.
    if (cur >= 0) gLastMethodOffset = library_.Entries()[cur].offset;
    if (!library_.HasChanges()) {
        CloseWindow(IDCANCEL);
        return;
    }
    SetCursorShape(TCursorShape::Wait);
    // A non-zero result is a message id. The dialog stays open: after kMsgLibraryChanged it
    // refills at the library's choice, otherwise it keeps the current row.
    const int r = library_.Rewrite(cur);
    SetCursorShape(TCursorShape::Arrow);
    if (r != 0) {
        Complain(library_.LastMessage());
        FillList(r == kMsgLibraryChanged ? library_.ChosenAfterRelist() : cur);
        return;
    }
    CloseWindow(IDOK);
}

void QSelMet::CmSelect()
{
    const int cur = Current();
    if (cur < 0 || !Reader) return;
    // The number of sequential samples to take: a whole number up to the method's own count.
    int typed = 0;
    // The count must be a whole number from 0 to the method's own sequential count; if the edit
    // fails that check, the dialog stays open.
    if (!TakeWholeEdit(*this, 104, WholeField{0, library_.Entries()[cur].seqCount}, typed)) return;
    if (!library_.SelectMethod(cur, typed, *Reader, &Limit)) {
        if (library_.LastMessageId() == kMsgLibraryChanged) {
            Complain(library_.LastMessage());
            FillList(library_.ChosenAfterRelist());
            return;
        }
        Complain(GetResString(3101));
        return;
    }
    CloseWindow(IDOK);
}

void QSelMet::CmEmpty()
{
    // The static reader means SelectEmpty is given a reader even when Reader was never set.
    static LineReader unused;
    QMetod::SelectEmpty(Reader ? *Reader : unused, &Limit);
    CloseWindow(IDOK);
}

void QSelMet::EvVScroll(unsigned code, unsigned pos, TWindow* control)
{
    // Only line-up and line-down on this dialog's own spin bar step the count; everything else
    // goes to the base class.
    if (!spin_ || control != spin_ || (code != SB_LINEUP && code != SB_LINEDOWN)) {
        TDialog::EvVScroll(code, pos, control);
        return;
    }
    const int cur = Current();
    if (cur < 0) return;
    // Up adds one and down subtracts one. StepLimit works from the typed text and the entry's
    // count, and the result is then selected whole.
    const int step = code == SB_LINEUP ? 1 : -1;
    count_->SetWindowText(std::to_string(QMetod::StepLimit(count_->GetWindowText(), step, library_.Entries()[cur].seqCount)));
    count_->SetFocus();
    count_->SetSelection(0, -1);
}

void QSelMet::CmStore(bool change)
{
    if (!Plate) return;
    const int cur = Current();
    // Replacing a method (change true) needs a selected entry; adding one passes -1.
    if (change && cur < 0) return;
    // Cut whole characters: half a character would come back from the file as other text.
    Name = FittingText(name_->GetWindowText(), CharLimit(kMaxAddText));
    Comment = FittingText(comment_->GetWindowText(), CharLimit(kMaxAddText));
    if (const int r = library_.AddMethod(*Plate, Name, Comment, change ? cur : -1)) {
        Complain(library_.LastMessage());
        // The list read again shows what the library holds now; the edits keep what was typed.
        if (r == kMsgLibraryChanged) FillList(library_.ChosenAfterRelist());
        return;
    }
    CloseWindow(IDOK);
}

void QSelMet::CmCopy()
{
    const int cur = Current();
    // Copying fills the add form's edits from the selected entry.
    if (cur < 0 || !name_) return;
    name_->SetWindowText(library_.Entries()[cur].name);
    comment_->SetWindowText(library_.Entries()[cur].comment);
}

void QSelMet::CmRename()
{
    const int cur = Current();
    // Marked entries cannot be renamed.
    if (cur < 0 || library_.Entries()[cur].marked) return;
    QDlgNameInfo dlg(this, library_.Entries()[cur].name, library_.Entries()[cur].comment);
    if (dlg.Execute() != IDOK) return;
    // Rename is only recorded in the library; it is written out by CmOk in the update form.
    library_.Rename(cur, dlg.Name, dlg.Comment);
    FillList(cur);
}

void QSelMet::CmToggleMark()
{
    const int cur = Current();
    if (cur < 0) return;
    library_.ToggleMark(cur);
    // The list is refilled so the marker and button captions follow the new mark.
    FillList(cur);
}

void QSelMet::CmSysFile()
{
    MessageBox(this, library_.LibraryPath(), GetResString(kMsgLibraryCaption), MB_OK | MB_ICONINFORMATION);
}

void QSelMet::Complain(const std::string& text)
{
    // The dialog's own caption titles the message box.
    MessageBox(this, text, GetWindowText(), MB_OK | MB_ICONEXCLAMATION);
}

// --- the commands' operations ------------------------------------------------------------------

int QSelMet::Select(TWindow* parent, LineReader& reader, int* limit)
{
    QSelMet dlg(parent, kSelectId);
    dlg.Reader = &reader;
    if (dlg.Execute() != IDOK) return 0;
    if (limit) *limit = dlg.Limit;
    // *limit is set for both outcomes; a negative Limit, left by Empty, gives 2.
    return dlg.Limit < 0 ? 2 : 1;
}

bool QSelMet::Add(TWindow* parent, QPlate& plate, std::string& name, std::string& comment)
{
    QSelMet dlg(parent, kAddId);
    dlg.Plate = &plate;
    // The edits receive these texts in SetupWindow.
    dlg.Name = name;
    dlg.Comment = comment;
    if (dlg.Execute() != IDOK) return false;
    name = dlg.Name;
    comment = dlg.Comment;
    return true;
}

void QSelMet::Update(TWindow* parent)
{
    QSelMet dlg(parent, kUpdateId);
    // Any rewrite happened inside CmOk, so the result is not needed.
    dlg.Execute();
}

}  // namespace vyn
