/*
 * Implements the list box in two modes that share parallel vectors of strings (items_) and data
 * words (data_), plus the selection sel_. The plain mode copies the rows into a Qt list widget,
 * and programSelect_ keeps the program's own changes from being reported to the parent as
 * LBN_SELCHANGE. The owner-drawn mode is a bare framework window. It paints whole rows of height
 * itemHeight_ from the first visible row top_, and it handles keys, clicks and scrolling itself,
 * letting the parent answer first for lists without strings. Each change to the list ends in
 * Refill, which rebuilds the widget or repaints and clamps the scroll position.
 */
#include "platform/gui/ControlListBox.h"

#include <QListWidget>
#include <algorithm>

#include "platform/gui/Dc.h"
#include "platform/gui/Gdi.h"

namespace vyn {

namespace {

// Lowers only ASCII letters; other bytes, including UTF-8 letters, stay as they are and compare
// case-sensitively.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

int TListBox::AddString(const std::string& text)
{
    int at = GetCount();
    if (style_ & dlgstyle::SORT) {
        std::string key = Lower(text);
        // Inserts after every row whose lowered text is not greater, so equal keys keep their
        // order of addition. This needs items_ to be ordered by the lowered text; for example,
        // with "apple" and "Bob", adding "banana" goes to index 1.
        auto it = std::upper_bound(items_.begin(), items_.end(), key, [](const std::string& k, const std::string& item) { return k < Lower(item); });
        at = static_cast<int>(it - items_.begin());
    }
    items_.insert(items_.begin() + at, text);
    // The new row's data word starts at 0, keeping data_ the same length as items_.
    data_.insert(data_.begin() + at, 0);
    // Moves the selection along, so it stays on the same item.
    if (sel_ >= at) ++sel_;
    Refill();
    return at;
}

void TListBox::ClearList()
{
    items_.clear();
    data_.clear();
    sel_ = -1;
    top_ = 0;
    Refill();
}

std::string TListBox::GetString(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)] : std::string();
}

int TListBox::SetSelIndex(int index)
{
    const int old = sel_, oldCaret = CaretRow();
    sel_ = index >= 0 && index < GetCount() ? index : -1;
    // The caret follows a selection; clearing the selection leaves the caret on its last row.
    if (sel_ >= 0) caret_ = sel_;
    if (IsOwnerDrawn()) {
        // Only the rows whose selected or focus look changed are repainted.
        if (old != sel_) {
            InvalidateRow(old);
            InvalidateRow(sel_);
        }
        if (oldCaret != CaretRow()) {
            InvalidateRow(oldCaret);
            InvalidateRow(CaretRow());
        }
        EnsureVisible(sel_);
        return sel_ < 0 ? LB_ERR : sel_;
    }
    if (auto* l = static_cast<QListWidget*>(Widget())) {
        programSelect_ = true;
        l->setCurrentRow(sel_);
        // Also clears the highlight, so no row stays marked once nothing is selected.
        if (sel_ < 0) l->clearSelection();
        programSelect_ = false;
    }
    return sel_ < 0 ? LB_ERR : sel_;
}

int TListBox::FindStringExact(const std::string& text, int start) const
{
    std::string key = Lower(text);
    // Searches from the row after start to the end, without wrapping, so a start of -1 searches
    // the whole list.
    for (int i = start + 1; i < GetCount(); ++i)
        if (Lower(items_[static_cast<std::size_t>(i)]) == key) return i;
    return LB_ERR;
}

void TListBox::UserSelect(int index)
{
    SetSelIndex(index);
    // Notifies even when the row was already selected, unlike SelectFromUser.
    NotifyParent(LBN_SELCHANGE);
}

void TListBox::UserDoubleClick(int index)
{
    UserSelect(index);
    // The parent gets LBN_SELCHANGE first, then LBN_DBLCLK.
    NotifyParent(LBN_DBLCLK);
}

namespace {

// A list box that gets the focus with no row chosen keeps it so: the focus alone chooses
// nothing, and the user's first arrow key chooses the first row. (The item view would make its
// first row current on a keyboard focus, which the list reports as the user's choice.)
class FocusChoosesNothing final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // With a current row, the view handles the focus as usual; otherwise the view's own
        // handling is skipped so that no row becomes current, and only the viewport is repainted.
        if (currentRow() >= 0) {
            QListWidget::focusInEvent(e);
        } else {
            QWidget::focusInEvent(e);
            viewport()->update();
        }
        TakeComposedCharacters();
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        // The attribute is set again after the base call, which can change it for the new row.
        QListWidget::currentChanged(current, previous);
        TakeComposedCharacters();
    }

private:
    // The item view takes input-method text only on rows it can edit; a list searches its rows
    // by a character the keyboard composed as by one typed.
    void TakeComposedCharacters() { setAttribute(Qt::WA_InputMethodEnabled); }
};

}  // namespace

QWidget* TListBox::MakeControl(QWidget* parentWidget)
{
    // The owner draws the rows, so the list is a plain window of the framework.
    if (IsOwnerDrawn()) return TWindow::MakeWidget(parentWidget);
    auto* l = new FocusChoosesNothing(parentWidget);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has a frame only with the BORDER style.
    l->setFrameShape((style_ & dlgstyle::BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
        // Row changes made by the program are not reported; user changes update sel_ first and
        // then notify.
        if (programSelect_) return;
        sel_ = row;
        NotifyParent(LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this](QListWidgetItem*) { NotifyParent(LBN_DBLCLK); });
    // Guards the first filling, so building the widget sends no notification.
    programSelect_ = true;
    for (const std::string& s : items_) l->addItem(QString::fromStdString(s));
    l->setCurrentRow(sel_);
    programSelect_ = false;
    return l;
}

// The plain mode rebuilds every row from items_ on each change and puts the current row back. The
// owner-drawn mode only clamps the scroll position and repaints.
void TListBox::Refill()
{
    if (IsOwnerDrawn()) {
        UpdateScroll();
        if (IsWindow()) Invalidate(true);
        return;
    }
    auto* l = static_cast<QListWidget*>(Widget());
    if (!l) return;
    programSelect_ = true;
    l->clear();
    for (const std::string& s : items_) l->addItem(QString::fromStdString(s));
    l->setCurrentRow(sel_);
    programSelect_ = false;
}

// The control's text is the selected row's text, or empty with no selection.
std::string TListBox::WidgetText() const { return GetString(sel_); }

// --- owner-drawn rows ------------------------------------------------------------------------------

int TListBox::InsertString(const std::string& text, int index)
{
    // An index outside 0..count appends the row; this insert never sorts.
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, text);
    data_.insert(data_.begin() + index, 0);
    if (sel_ >= index) ++sel_;
    Refill();
    return index;
}

int TListBox::DeleteString(int index)
{
    // Returns the count of rows left, or LB_ERR for an index outside the list.
    if (index < 0 || index >= GetCount()) return LB_ERR;
    items_.erase(items_.begin() + index);
    data_.erase(data_.begin() + index);
    // As the framework does: deleting the selected row leaves no selection.
    if (sel_ == index) sel_ = -1;
    else if (sel_ > index) --sel_;
    Refill();
    return GetCount();
}

std::uintptr_t TListBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? data_[static_cast<std::size_t>(index)] : 0;
}

void TListBox::SetItemData(int index, std::uintptr_t data)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < GetCount()) data_[static_cast<std::size_t>(index)] = data;
}

void TListBox::SetItemHeight(int height)
{
    itemHeight_ = std::max(1, height);
    UpdateScroll();
    if (IsWindow() && IsOwnerDrawn()) Invalidate(true);
}

TRect TListBox::GetItemRect(int index) const
{
    // Gives an empty rect unless the list is owner-drawn, the row exists and the window exists.
    if (!IsOwnerDrawn() || index < 0 || index >= GetCount() || !IsWindow()) return TRect();
    // Rows above the first visible one get a negative y; for example, with top_ 5 and height 16,
    // row 7 spans y 32 to 48.
    const int y = (index - top_) * itemHeight_;
    return TRect(0, y, GetClientRect().right, y + itemHeight_);
}

void TListBox::RedrawItem(int index) { InvalidateRow(index); }

int TListBox::CaretRow() const
{
    if (sel_ >= 0) return sel_;
    // Without a selection, the caret row is caret_ clamped into the list, or -1 if the list is
    // empty; for example, caret_ 9 with 4 rows gives 3.
    return GetCount() > 0 ? std::clamp(caret_, 0, GetCount() - 1) : -1;
}

void TListBox::DrawItem(TDrawItem& item)
{
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    item.dc.FillRect(item.rcItem, TBrush(selected ? TColor(0, 0, 128) : TColor::White));
    // A row of -1 gets only the background.
    if (item.itemId < 0) return;
    item.dc.SetTextColor(selected ? TColor::White : TColor::Black);
    item.dc.SetBkMode(TRANSPARENT);
    item.dc.TextOut(item.rcItem.left + 2, item.rcItem.top, GetString(item.itemId));
    if (item.itemState & ODS_FOCUS) item.dc.DrawFocusRect(item.rcItem);
}

void TListBox::MeasureItem(TMeasureItem& item)
{
    TMemoryDC dc;
    dc.SelectObject(TFont());
    // The default height is the control font's height of "Hg" plus 2, measured on a memory DC.
    item.itemHeight = dc.GetTextExtent("Hg").cy + 2;
}

void TListBox::SetupWindow()
{
    TControl::SetupWindow();
    if (!IsOwnerDrawn()) return;
    // Measures once, only if no height was set before; the owner is given the first row's data.
    if (itemHeight_ <= 0) {
        TMeasureItem m{static_cast<unsigned>(GetId()), 0, 0, GetItemData(0)};
        MeasureItem(m);
        itemHeight_ = std::max(1, m.itemHeight);
    }
    UpdateScroll();
}

int TListBox::RowAt(const TPoint& p) const
{
    if (p.y < 0 || itemHeight_ <= 0) return -1;
    // For example, with top_ 2 and height 16, y 40 is row 2 + 40/16 = 4; a point below the last
    // row gives -1.
    const int row = top_ + p.y / itemHeight_;
    return row < GetCount() ? row : -1;
}

int TListBox::VisibleRows() const
{
    // Counts whole rows only, at least 1; a partly shown bottom row is not counted.
    return itemHeight_ > 0 && IsWindow() ? std::max(1, GetClientRect().Height() / itemHeight_) : 1;
}

void TListBox::UpdateScroll()
{
    if (!IsWindow() || !IsOwnerDrawn() || itemHeight_ <= 0) return;
    const int visible = VisibleRows();
    // Keeps the last page full; for example, 10 rows with 4 visible allow a first row from 0 to 6.
    const int maxTop = std::max(0, GetCount() - visible);
    top_ = std::clamp(top_, 0, maxTop);
    // The scroll bar is updated only for the VSCROLL style; top_ is clamped either way.
    if (style_ & dlgstyle::VSCROLL) {
        SetScrollRange(SB_VERT, 0, maxTop, false);
        SetScrollPage(SB_VERT, visible);
        SetScrollPos(SB_VERT, top_, true);
    }
}

void TListBox::EnsureVisible(int row)
{
    if (row < 0 || !IsWindow() || !IsOwnerDrawn()) return;
    const int visible = VisibleRows();
    int top = top_;
    if (row < top) top = row;
    else if (row >= top + visible) top = row - visible + 1;
    if (top != top_) {
        top_ = top;
        UpdateScroll();
        Invalidate(true);
    }
}

void TListBox::InvalidateRow(int row)
{
    if (row < 0 || !IsWindow() || !IsOwnerDrawn()) return;
    InvalidateRect(GetItemRect(row), true);
}

void TListBox::SelectFromUser(int row)
{
    if (row < 0 || row >= GetCount()) return;
    // Notifies only when the row really changes and the list has the NOTIFY style; out-of-range
    // rows are ignored.
    const bool changed = row != sel_;
    SetSelIndex(row);
    if (changed && (style_ & dlgstyle::NOTIFY)) NotifyParent(LBN_SELCHANGE);
}

bool TListBox::AskParent(unsigned msg, unsigned code)
{
    if (!GetParent() || (style_ & dlgstyle::HASSTRINGS)) return false;
    // The key code goes in the low word and the selection in the high word (0 when none), with the
    // list itself as the second parameter.
    const TResult r = GetParent()->SendMessage(msg, MAKEWPARAM(code, static_cast<unsigned>(std::max(sel_, 0))),
                                               reinterpret_cast<TParam2>(this));
    // A reply of -2 means the parent handled the key; 0 or more is the row to select; any other
    // reply leaves the key to the list.
    if (r == -2) return true;
    if (r >= 0) {
        SelectFromUser(static_cast<int>(r));
        return true;
    }
    return false;
}

void TListBox::Paint(TDC& dc, bool erase, TRect& rect)
{
    if (!IsOwnerDrawn()) {
        TControl::Paint(dc, erase, rect);
        return;
    }
    const TRect rc = GetClientRect();
    const bool focus = HasFocus();
    for (int row = top_; row < GetCount(); ++row) {
        const TRect r = GetItemRect(row);
        // Stops at the first row that starts below the client area.
        if (r.top >= rc.bottom) break;
        unsigned state = 0;
        if (row == sel_) state |= ODS_SELECTED;
        // The focus mark stands on the current row, selected or not, while the list has the focus.
        if (row == CaretRow() && focus) state |= ODS_FOCUS;
        if (!IsWindowEnabled()) state |= ODS_DISABLED;
        TDrawItem item{static_cast<unsigned>(GetId()), row, ODA_DRAWENTIRE, state, dc, r, GetItemData(row)};
        // The owner draws in the control's font, as the list's own text would be.
        dc.SelectObject(TFont());
        DrawItem(item);
        // The objects are restored after each row, so the font selections do not pile up across
        // rows.
        dc.RestoreObjects();
    }
}

unsigned TListBox::EvGetDlgCode(const TMsg* msg)
{
    if (!IsOwnerDrawn()) return TControl::EvGetDlgCode(msg);
    // Asks for the arrow keys and characters, so the dialog does not use them to move the focus.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TListBox::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (!IsOwnerDrawn()) {
        TControl::EvKeyDown(key, repeatCount, flags);
        return;
    }
    // The parent gets the key first; if it handles it, the list does nothing more.
    if (AskParent(WM_VKEYTOITEM, key)) return;
    const int last = GetCount() - 1;
    switch (key) {
    // With no selection, both Up and Down choose row 0. In an empty list, last is -1, and
    // SelectFromUser ignores it.
    case VK_UP: SelectFromUser(std::max(0, sel_ - 1)); return;
    case VK_DOWN: SelectFromUser(std::min(last, sel_ + 1)); return;
    case VK_HOME: SelectFromUser(0); return;
    case VK_END: SelectFromUser(last); return;
    // Page keys move by the number of visible rows, clamped to the first and last rows.
    case VK_PRIOR: SelectFromUser(std::max(0, sel_ - VisibleRows())); return;
    case VK_NEXT: SelectFromUser(std::min(last, sel_ + VisibleRows())); return;
    default: break;
    }
    TControl::EvKeyDown(key, repeatCount, flags);
}

void TListBox::EvChar(unsigned ch, unsigned repeatCount, unsigned flags)
{
    if (!IsOwnerDrawn()) {
        TControl::EvChar(ch, repeatCount, flags);
        return;
    }
    // A list without strings has no search of its own: what the parent leaves is dropped.
    AskParent(WM_CHARTOITEM, ch);
}

void TListBox::EvSetFocus(TWindow* lost)
{
    TControl::EvSetFocus(lost);
    if (!IsOwnerDrawn()) return;
    // Repaints the caret row, so the focus mark appears or goes away.
    InvalidateRow(CaretRow());
    if (style_ & dlgstyle::NOTIFY) NotifyParent(LBN_SETFOCUS);
}

void TListBox::EvKillFocus(TWindow* gets)
{
    TControl::EvKillFocus(gets);
    if (!IsOwnerDrawn()) return;
    InvalidateRow(CaretRow());
    if (style_ & dlgstyle::NOTIFY) NotifyParent(LBN_KILLFOCUS);
}

void TListBox::EvLButtonDown(unsigned modKeys, const TPoint& p)
{
    if (!IsOwnerDrawn()) {
        TControl::EvLButtonDown(modKeys, p);
        return;
    }
    // Takes the focus first, so the chosen row is drawn with the focus mark.
    if (!HasFocus()) SetFocus();
    SelectFromUser(RowAt(p));
}

void TListBox::EvLButtonDblClk(unsigned modKeys, const TPoint& p)
{
    if (!IsOwnerDrawn()) {
        TControl::EvLButtonDblClk(modKeys, p);
        return;
    }
    const int row = RowAt(p);
    // A double click below the last row does nothing.
    if (row < 0) return;
    SelectFromUser(row);
    if (style_ & dlgstyle::NOTIFY) NotifyParent(LBN_DBLCLK);
}

void TListBox::EvVScroll(unsigned code, unsigned pos, TWindow* control)
{
    if (!IsOwnerDrawn()) {
        TControl::EvVScroll(code, pos, control);
        return;
    }
    int top = top_;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= VisibleRows(); break;
    case SB_PAGEDOWN: top += VisibleRows(); break;
    case SB_THUMBPOSITION:
    // The thumb position is taken as the new first row.
    case SB_THUMBTRACK: top = static_cast<int>(pos); break;
    // Other scroll codes change nothing.
    default: return;
    }
    // Uses the same bound as UpdateScroll, so the last page stays full.
    top = std::clamp(top, 0, std::max(0, GetCount() - VisibleRows()));
    if (top == top_) return;
    top_ = top;
    UpdateScroll();
    Invalidate(true);
}

void TListBox::EvSize(unsigned sizeType, const TSize& size)
{
    TControl::EvSize(sizeType, size);
    // A new size changes the number of visible rows, so the first row and the scroll bar are
    // clamped again.
    UpdateScroll();
}

}  // namespace vyn
