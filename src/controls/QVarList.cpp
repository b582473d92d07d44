/*
 * Draws a scrollable list itself. The rows are either numbers labelled a., b. and so on, or
 * definitions shown as name = text, and one blank row always follows them. rows_ is set from the
 * element count only in SetupWindow and Refill, and is otherwise moved by InsertRow and DeleteRow,
 * so the owner calls these after changing the array. Keys, clicks and scrolling move sel_ and top_
 * and report vl codes to the parent through Send. state_ tracks activity and the mouse press under
 * way, including a button-like name cell on the selected row.
 */
#include "controls/QVarList.h"

#include <algorithm>

#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MsgBox.h"
#include "plate/Utilities.h"

namespace vyn {

namespace {
const TColor kLightGrey(192, 192, 192);
const TColor kWhite(255, 255, 255);
const TColor kGrey(128, 128, 128);
const TColor kBlack(0, 0, 0);
const TColor kFocusFrame(0, 255, 255);
}  // namespace

QVarList::QVarList(TWindow* parent, int resourceId, TColor nameColor, std::vector<double>* numbers,
                   TwostrArray* definitions)
    : TControl(parent, resourceId), numbersMode_(numbers != nullptr), numbers_(numbers), definitions_(definitions),
      nameColor_(nameColor)
{
    TMemoryDC dc;
    dc.SelectObject(TFont());
    // Row height is the font's height for a capital and a descender, plus 4 pixels. A text 16
    // pixels high gives 20-pixel rows.
    rowHeight_ = dc.GetTextExtent("Hg").cy + 4;
}

QWidget* QVarList::MakeControl(QWidget* parentWidget)
{
    // The rows are drawn here, so the list is a plain window of the framework.
    return TWindow::MakeWidget(parentWidget);
}

int QVarList::ElementCount() const
{
    if (numbersMode_) return numbers_ ? static_cast<int>(numbers_->size()) : 0;
    return definitions_ ? static_cast<int>(definitions_->size()) : 0;
}

void QVarList::SetupWindow()
{
    TControl::SetupWindow();
    // There is one row more than the elements; the last one is the blank row.
    rows_ = ElementCount() + 1;
    sel_ = 0;
    top_ = 0;
    UpdateScroll();
}

void QVarList::Refill()
{
    rows_ = ElementCount() + 1;
    sel_ = 0;
    top_ = 0;
    nameCell_ = nameHit_ = TRect();
    UpdateScroll();
    Invalidate(true);
}

int QVarList::SetSelIndex(int index)
{
    const int old = sel_;
    // An index outside 0..rows_-1 clears the selection to -1. The old and new rows are repainted
    // only when the selection changes.
    sel_ = index >= 0 && index < rows_ ? index : -1;
    if (old != sel_) {
        InvalidateRow(old);
        InvalidateRow(sel_);
    }
    EnsureVisible(sel_);
    return sel_;
}

void QVarList::Activate(bool on)
{
    // Before the window exists, only the state is recorded. Afterwards only stIdle and stInactive
    // switch, so a press under way is not cut off.
    if (!IsWindow()) {
        state_ = on ? stIdle : stInactive;
        return;
    }
    if ((on && state_ == stInactive) || (!on && state_ == stIdle)) {
        state_ = on ? stIdle : stInactive;
        if (HasElementSelected()) RedrawSelected();
    }
}

void QVarList::InsertRow()
{
    // Without a selection the new row's place is unknown, so the whole list is repainted and a
    // beep is given.
    if (sel_ < 0) {
        ++rows_;
        UpdateScroll();
        Invalidate(true);
        MessageBeep(0);
        return;
    }
    ++rows_;
    UpdateScroll();
    // The rows from the selection on move down; the selection stays on the new element.
    for (int r = sel_; r < rows_; ++r) InvalidateRow(r);
    EnsureVisible(sel_);
}

void QVarList::DeleteRow()
{
    // Nothing is deleted without a selection, when only the blank row is left, or when the blank
    // row itself is selected.
    if (sel_ < 0 || rows_ < 2 || sel_ == rows_ - 1) {
        MessageBeep(0);
        return;
    }
    --rows_;
    UpdateScroll();
    for (int r = sel_; r <= rows_; ++r) InvalidateRow(r);
    Invalidate(true);
    EnsureVisible(sel_);
}

void QVarList::RedrawSelected() { InvalidateRow(sel_); }

void QVarList::SelectLast()
{
    if (rows_ > 0) SetSelIndex(rows_ - 1);
}

void QVarList::ReselectCurrent()
{
    if (sel_ < 0) {
        MessageBeep(0);
        return;
    }
    Send(vlSelChange);
    SetSelIndex(sel_);
}

TRect QVarList::RowRect(int row) const
{
    const TRect rc = GetClientRect();
    // Rows above top_ get a negative y. With 20-pixel rows and top_ 3, row 5 lies at y 40 to 60.
    const int y = (row - top_) * rowHeight_;
    return TRect(0, y, rc.right, y + rowHeight_);
}

int QVarList::RowAt(const TPoint& p) const
{
    if (p.y < 0) return -1;
    // With 20-pixel rows and top_ 3, y 45 is row 5. A point below the last row gives -1.
    const int row = top_ + p.y / rowHeight_;
    return row < rows_ ? row : -1;
}

int QVarList::VisibleRows() const { return std::max(1, GetClientRect().Height() / rowHeight_); }

void QVarList::UpdateScroll()
{
    if (!IsWindow()) return;
    const int visible = VisibleRows();
    // With 10 rows and 4 visible, top_ ranges from 0 to 6. The bar is hidden when all rows fit.
    const int maxTop = std::max(0, rows_ - visible);
    top_ = std::clamp(top_, 0, maxTop);
    SetScrollRange(SB_VERT, 0, maxTop, false);
    SetScrollPage(SB_VERT, visible);
    SetScrollPos(SB_VERT, top_, true);
    ShowScrollBar(SB_VERT, maxTop > 0);
}

void QVarList::EnsureVisible(int row)
{
    if (row < 0 || !IsWindow()) return;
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

void QVarList::InvalidateRow(int row)
{
    if (row < 0 || !IsWindow()) return;
    InvalidateRect(RowRect(row), true);
}

void QVarList::Send(unsigned code)
{
    if (GetParent()) NotifyParent(code);
}

void QVarList::UserSelect(int row)
{
    if (row < 0) return;
    // The parent hears vlSelChange only for a real change. A click below the rows (-1) does
    // nothing.
    const bool changed = row != sel_;
    SetSelIndex(row);
    if (changed) Send(vlSelChange);
}

// --- keyboard ------------------------------------------------------------------------------

unsigned QVarList::EvGetDlgCode(const TMsg* msg)
{
    unsigned code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Ctrl+Enter is reported from this query, only in definitions mode, when idle and not on
    // auto-repeat. Asking for all keys keeps the dialog from taking Enter for itself.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && state_ == stIdle && GetParent() &&
        !numbersMode_ && GetKeyState(VK_CONTROL) < 0 && !(HIWORD(msg->lParam) & KF_REPEAT)) {
        Send(vlCtrlEnter);
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

void QVarList::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // Commands are sent only when idle, to a parent, and not on auto-repeat, so a held key does
    // not insert or delete row after row. Arrow and page keys work in any state.
    const bool mine = state_ == stIdle && GetParent() && !(flags & KF_REPEAT);
    switch (key) {
    case VK_F2:
        if (mine) Send(vlF2);
        return;
    case VK_INSERT:
        if (mine) Send(vlInsert);
        return;
    case VK_DELETE:
        if (mine) Send(vlDelete);
        return;
    case VK_RETURN: return;  // Ctrl+Enter was reported when the dialog asked for it
    case VK_UP: UserSelect(std::max(0, sel_ - 1)); return;
    case VK_DOWN: UserSelect(std::min(rows_ - 1, sel_ + 1)); return;
    case VK_HOME: UserSelect(0); return;
    case VK_END: UserSelect(rows_ - 1); return;
    case VK_PRIOR: UserSelect(std::max(0, sel_ - VisibleRows())); return;
    case VK_NEXT: UserSelect(std::min(rows_ - 1, sel_ + VisibleRows())); return;
    default: break;
    }
    TControl::EvKeyDown(key, repeatCount, flags);
}

void QVarList::EvChar(unsigned ch, unsigned, unsigned)
{
    if (!GetParent()) return;
    // The low word carries the character, the high word carries the selection (at least 0), and
    // lParam carries the list itself.
    GetParent()->SendMessage(kVarListCharToItem, MAKEWPARAM(ch, static_cast<unsigned>(std::max(sel_, 0))),
                             reinterpret_cast<TParam2>(this));
    // A list without strings has no search of its own: -1 and -2 end alike.
}

void QVarList::EvSetFocus(TWindow* lost)
{
    TControl::EvSetFocus(lost);
    InvalidateRow(sel_);
}

void QVarList::EvKillFocus(TWindow* gets)
{
    TControl::EvKillFocus(gets);
    InvalidateRow(sel_);
}

// --- mouse ---------------------------------------------------------------------------------

// "a." for row 0 up to "z.", then "aa." ... "zz." and on with three letters and more, so a
// long series keeps telling its rows apart.
std::string QVarList::RowLabel(int row)
{
    std::string s = ".";
    // Letters count in base 26 with no zero digit: row 0 gives a., row 25 z., row 26 aa., row 701
    // zz. and row 702 aaa.
    for (long n = static_cast<long>(row) + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('a' + (n - 1) % 26));
    return s;
}

int QVarList::NameCellWidth(TDC& dc, int row) const
{
    const int blanks = dc.GetTextExtent("    ").cx;
    // Every row's cell is as wide as the first one's, unless its label needs more.
    if (numbersMode_) return blanks + std::max(dc.GetTextExtent("a.").cx, dc.GetTextExtent(RowLabel(row)).cx);
    const std::string& name = (*definitions_)[static_cast<std::size_t>(row)].name;
    return blanks + dc.GetTextExtent(name.empty() ? "???" : name).cx;
}

void QVarList::FindNameCell()
{
    nameCell_ = nameHit_ = TRect();
    // Only the selected element in definitions mode has a name cell. It is measured with Paint's
    // font, and its hit area lies 2 pixels inside each edge.
    if (numbersMode_ || !HasElementSelected()) return;
    TMemoryDC dc;
    dc.SelectObject(TFont());
    const TRect row = RowRect(sel_);
    nameCell_ = TRect(row.left, row.top, row.left + NameCellWidth(dc, sel_), row.bottom);
    nameHit_ = TRect(nameCell_.left + 2, nameCell_.top + 2, nameCell_.right - 2, nameCell_.bottom - 2);
}

void QVarList::EvLButtonDown(unsigned modKeys, const TPoint& p)
{
    // A new press is ignored while another one is under way.
    if (state_ >= stRowPress) return;
    // The name cell belongs to the row already selected, so only that row's name can be pressed.
    // The capture keeps a release outside the list in view.
    if (state_ == stIdle && !numbersMode_) {
        if (!HasFocus()) SetFocus();
        FindNameCell();
        if (nameHit_.Contains(p)) {
            state_ = stNameIn;
            SetCapture();
            InvalidateRect(nameCell_, true);
            return;
        }
        if (!nameCell_.IsEmpty()) InvalidateRect(nameCell_, true);
        // The button look is dropped during a row press and drawn again on release.
        state_ = stRowPress;
    }
    if (!HasFocus()) SetFocus();
    UserSelect(RowAt(p));
    (void)modKeys;
}

void QVarList::EvMouseMove(unsigned, const TPoint& p)
{
    if (state_ != stNameIn && state_ != stNameOut) return;
    const int now = nameHit_.Contains(p) ? stNameIn : stNameOut;
    if (now != state_) {
        state_ = now;
        InvalidateRect(nameCell_, true);
    }
}

void QVarList::EvLButtonUp(unsigned, const TPoint&)
{
    const int was = state_;
    if (was == stRowPress) {
        // After a row press the selection may have moved, so the name cell is found again for the
        // new row.
        FindNameCell();
        InvalidateRect(nameCell_, true);
    } else if (was == stNameIn || was == stNameOut) {
        ReleaseCapture();
        InvalidateRect(nameCell_, true);
    }
    if (was != stInactive) state_ = stIdle;
    if (was == stNameIn) Send(vlNameClick);
}

void QVarList::EvLButtonDblClk(unsigned modKeys, const TPoint& p)
{
    if (state_ == stIdle && !numbersMode_) {
        FindNameCell();
        // A double click on the name acts as one more press of it, and its release sends
        // vlNameClick. Elsewhere it selects the row and reports vlDblClk.
        if (nameHit_.Contains(p)) {
            EvLButtonDown(modKeys, p);
            return;
        }
    }
    const int row = RowAt(p);
    if (row < 0) return;
    UserSelect(row);
    Send(vlDblClk);
}

void QVarList::EvRButtonDown(unsigned, const TPoint&)
{
    // A right click is reported only when the press starts from idle and the release follows. The
    // capture catches a release outside the list, and the row under the pointer is not selected.
    if (state_ != stIdle) return;
    SetFocus();
    state_ = stRightPress;
    SetCapture();
}

void QVarList::EvRButtonUp(unsigned, const TPoint&)
{
    if (state_ != stRightPress) return;
    state_ = stIdle;
    ReleaseCapture();
    Send(vlRightClick);
}

void QVarList::EvVScroll(unsigned code, unsigned pos, TWindow*)
{
    int top = top_;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= VisibleRows(); break;
    case SB_PAGEDOWN: top += VisibleRows(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = static_cast<int>(pos); break;
    default: return;
    }
    top = std::clamp(top, 0, std::max(0, rows_ - VisibleRows()));
    if (top == top_) return;
    top_ = top;
    UpdateScroll();
    // The name cell holds client coordinates, so it is found again after the rows move.
    FindNameCell();
    Invalidate(true);
}

void QVarList::EvSize(unsigned sizeType, const TSize& size)
{
    TControl::EvSize(sizeType, size);
    UpdateScroll();
}

// --- drawing -------------------------------------------------------------------------------

void QVarList::Paint(TDC& dc, bool, TRect&)
{
    const TRect rc = GetClientRect();
    dc.FillRect(rc, TBrush(kLightGrey));
    dc.SelectObject(TFont());
    dc.SetBkMode(TRANSPARENT);
    for (int row = top_; row < rows_; ++row) {
        const TRect r = RowRect(row);
        if (r.top >= rc.bottom) break;
        DrawRow(dc, row, r);
    }
    dc.RestoreObjects();
}

void QVarList::DrawRow(TDC& dc, int row, const TRect& r)
{
    const int elements = ElementCount();
    const bool isElement = row < elements;
    const bool selected = row == sel_;
    const bool focus = selected && HasFocus();
    // The blank row and an inactive list never show the white selection.
    if (state_ != stInactive && selected && isElement) dc.FillRect(r, TBrush(kWhite));
    else dc.FillRect(r, TBrush(kLightGrey));
    if (focus) dc.FrameRect(r, TBrush(kFocusFrame));

    if (!isElement) {
        const int y = r.top + r.Height() / 3;
        dc.SelectObject(TPen(kGrey, 1, PS_DOT));
        dc.MoveTo(r.left + 2, y);
        dc.LineTo(r.right - 2, y);
        dc.RestorePen();
        return;
    }

    TRect cell(r.left, r.top, r.left + NameCellWidth(dc, row), r.bottom);
    std::string label;
    if (numbersMode_) {
        label = RowLabel(row);
    } else {
        const std::string& name = (*definitions_)[static_cast<std::size_t>(row)].name;
        label = name.empty() ? "???" : name;
        // The focused selected name is drawn as a button with white top and left edges and grey
        // bottom and right edges. The colours swap while it is held in stNameIn.
        if (focus && state_ != stInactive && state_ != stRowPress) {
            const bool pressed = state_ == stNameIn;
            dc.FillRect(cell, TBrush(kLightGrey));
            dc.FrameRect(cell, TBrush(kBlack));
            const TRect in(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
            const TColor topLeft = pressed ? kGrey : kWhite, bottomRight = pressed ? kWhite : kGrey;
            dc.FillRect(TRect(in.left, in.top, in.right, in.top + 1), TBrush(topLeft));
            dc.FillRect(TRect(in.left, in.top, in.left + 1, in.bottom), TBrush(topLeft));
            dc.FillRect(TRect(in.left, in.bottom - 1, in.right, in.bottom), TBrush(bottomRight));
            dc.FillRect(TRect(in.right - 1, in.top, in.right, in.bottom), TBrush(bottomRight));
        }
    }
    dc.SetTextColor(nameColor_);
    dc.DrawText(label, cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    TRect rest(cell.right, r.top, r.right, r.bottom);
    const std::string separator = numbersMode_ ? " " : " = ";
    dc.DrawText(separator, rest, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    rest.left += dc.GetTextExtent(separator).cx;
    std::string value;
    if (numbersMode_) {
        const double v = (*numbers_)[static_cast<std::size_t>(row)];
        value = EditText(v);
    } else {
        value = (*definitions_)[static_cast<std::size_t>(row)].text;
    }
    dc.SetTextColor(kBlack);
    dc.DrawText(value, rest, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace vyn
