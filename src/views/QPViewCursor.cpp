// The plate view's cell cursor and scrolling. The cursor is a caret of the view's own: its
// picture is inverted onto the window image to show it and inverted again to hide it, so
// every drawing of the view hides it first and shows it afterwards.
#include <algorithm>

#include "controls/QGEdit.h"
#include "evaluator/NumFormat.h"
#include "platform/gui/Dc.h"
#include "plate/QPlate.h"
#include "views/QPView.h"

namespace vyn {

namespace {
// Passing kKeep as a column or row to PlaceCursor leaves CurCol or CurRow as it is, so
// PlaceCursor(kKeep, kKeep) only recomputes where the caret goes for the current cell after a
// kind, focus or scroll change.
constexpr int kKeep = 32767;
}  // namespace

// --- the caret ------------------------------------------------------------------------------

void QPView::CaretDraw()
{
    // With no picture there is no caret, so nothing is inverted.
    if (caretPicture_.IsNull()) return;
    auto draw = [this](TDC& dc) {
        TMemoryDC src(caretPicture_);
        // SRCINVERT XORs the picture into the window, so drawing it a second time at the same
        // place restores the pixels under it. Show and hide are the same call, and only
        // caretVisible_ records which state the screen is in.
        dc.BitBlt(caretPos_.x, caretPos_.y, caretPicture_.Width(), caretPicture_.Height(), src, 0, 0, SRCINVERT);
    };
    // During a paint the caret goes into the paint DC, so it becomes part of the freshly painted
    // image. Otherwise it is drawn into the window at once, which is skipped when there is no
    // window handle yet.
    if (paintDC_) draw(*paintDC_);
    else if (IsWindow()) DrawNow(draw);
}

void QPView::CaretCreate()
{
    // Destroying first hides the old caret, so its inverted picture is not left behind on the
    // screen.
    if (caretExists_) CaretDestroy();
    caretPicture_ = CaretBitmap();
    caretExists_ = true;
    // A new caret starts hidden and needs a CaretShow.
    caretVisible_ = false;
}

void QPView::CaretDestroy()
{
    CaretHide();
    caretExists_ = false;
    // The null bitmap makes CaretDraw a no-op until the next CaretCreate.
    caretPicture_ = TBitmap();
}

void QPView::CaretShow()
{
    // A second inversion would erase the caret while the flag still says it is shown, hence the
    // guard.
    if (!caretExists_ || caretVisible_) return;
    CaretDraw();
    caretVisible_ = true;
}

void QPView::CaretHide()
{
    if (!caretVisible_) return;
    CaretDraw();
    caretVisible_ = false;
}

void QPView::CaretMove(TPoint p)
{
    if (p == caretPos_) return;
    // The caret is hidden at its old position before the position changes, so that inversion is
    // undone where it was made. It is shown again only if it was visible before.
    const bool shown = caretVisible_;
    CaretHide();
    caretPos_ = p;
    if (shown) CaretShow();
}

TBitmap QPView::BuildEntryCaret(int w, int h)
{
    // At least 6 by 6, so the two-pixel frame and the inner corner pixels at 2 and w-3 fit. For
    // example, w = 6 puts the inner corners at x = 2 and x = 3.
    w = std::max(w, 6);
    h = std::max(h, 6);
    TBitmap bmp(w, h);  // black: the screen stays as it is under the inverted caret
    const TColor yellow(255, 255, 0);
    // Insets 0 and 1 draw two concentric one-pixel yellow rectangles, giving a border two pixels
    // wide around a black inside.
    for (int inset = 0; inset < 2; ++inset) {
        for (int x = inset; x < w - inset; ++x) {
            bmp.SetPixel(x, inset, yellow);
            bmp.SetPixel(x, h - 1 - inset, yellow);
        }
        for (int y = inset; y < h - inset; ++y) {
            bmp.SetPixel(inset, y, yellow);
            bmp.SetPixel(w - 1 - inset, y, yellow);
        }
    }
    // The four outer corner pixels go back to black, and the next loop fills the four pixels just
    // inside the inner corners.
    for (TPoint p : {TPoint{0, 0}, TPoint{w - 1, 0}, TPoint{w - 1, h - 1}, TPoint{0, h - 1}})
        bmp.SetPixel(p.x, p.y, TColor::Black);
    for (TPoint p : {TPoint{2, 2}, TPoint{w - 3, 2}, TPoint{w - 3, h - 3}, TPoint{2, h - 3}})
        bmp.SetPixel(p.x, p.y, yellow);
    return bmp;
}

// --- the cell cursor ------------------------------------------------------------------------

void QPView::SetCursorKind(int kind)
{
    // The old caret is destroyed while it exists, because its picture depends on the kind.
    // CursorShown holds the kind: 0 is no cursor, 1 the cell cursor, and any other value the entry
    // cursor.
    if (HasFocus_ && CursorShown) CaretDestroy();
    // The show count restarts at zero, so the new caret stays hidden until a ShowCursor.
    CursorShowCount = 0;
    CursorShown = kind;
    // The entry picture is rebuilt from the current text width and line height each time kind 2 is
    // set.
    if (kind == 2) EntryCursorBitmap = BuildEntryCaret(CellTextWidth, LineHeight);
    if (CursorShown && HasFocus_) CaretCreate();
    PlaceCursor(kKeep, kKeep);
}

void QPView::HideCursor()
{
    --CursorShowCount;
    // Calls nest, and the caret is hidden only when the count drops to 0. For example, starting
    // from 1, Hide, Hide, Show, Show goes 0 (hidden), -1, 0, 1 (shown).
    if (HasFocus_ && CursorShown && CursorShowCount == 0) CaretHide();
}

void QPView::ShowCursor()
{
    ++CursorShowCount;
    if (HasFocus_ && CursorShown && CursorShowCount == 1) CaretShow();
}

void QPView::SetCursorFocus(bool hasFocus)
{
    if (HasFocus_ == hasFocus) return;
    HasFocus_ = hasFocus;
    if (!CursorShown) return;
    if (!hasFocus) {
        // Losing focus destroys the caret but keeps CursorShowCount, so on regaining focus it is
        // shown again if the count is still above zero.
        CaretDestroy();
        return;
    }
    CaretCreate();
    // The position is recomputed because the cell or the scroll may have changed while the view
    // had no focus.
    PlaceCursor(kKeep, kKeep);
    if (CursorShowCount > 0) CaretShow();
}

void QPView::EvSetFocus(TWindow* lost)
{
    TWindow::EvSetFocus(lost);
    SetCursorFocus(true);
}

void QPView::EvKillFocus(TWindow* gets)
{
    TWindow::EvKillFocus(gets);
    SetCursorFocus(false);
}

void QPView::PlaceCursor(int col, int row)
{
    // The old cell is kept so that CurrentCellChanged fires only on a real change.
    const int oldCol = CurCol, oldRow = CurRow;
    if (col != kKeep) CurCol = col;
    if (row != kKeep) CurRow = row;
    // Without a cursor or focus only the indices change. SetCursorFocus or SetCursorKind places
    // the caret later.
    if (!CursorShown || !HasFocus_) return;
    TPoint p = CellOrigin(CurCol, CurRow);
    // The cell cursor sits CellGap inside the cell. The entry cursor moves down one LineHeight for
    // each layer bit below EntryLayer that is set; with EntryLayer 8 and bits 1 and 4 set, it goes
    // down two lines.
    if (CursorShown == 1) {
        p.x += CellGap;
        p.y += CellGap;
    } else {
        p.x += MarginX;
        p.y += MarginY;
        // The layers stand in bit order: the entry cursor frames the line being entered.
        for (unsigned bit = 1; bit < EntryLayer; bit <<= 1)
            if (Layers & bit) p.y += LineHeight;
    }
    // A cell scrolled off above or to the left parks the caret outside the client area, so its
    // inversion touches nothing visible.
    if (CurCol < FirstCol || CurRow < FirstRow) p = TPoint(-200, -200);
    CaretMove(p);
    if (CurCol != oldCol || CurRow != oldRow) CurrentCellChanged(CurCol, CurRow);
}

bool QPView::IsCursorCellVisible(int col, int row) const
{
    // With no cursor, or on an axis that cannot scroll (its Max value is 0), the cell counts as
    // visible, so callers do not scroll.
    if (!CursorShown) return true;
    if (MaxFirstCol != 0 && (col < FirstCol || col > LastColShown(true))) return false;
    if (MaxFirstRow == 0) return true;
    return FirstRow <= row && row <= LastRowShown(true);
}

namespace {
// The first column (row) that shows index i, starting from the current first one.
int FirstToShow(int first, int lastFully, int i)
{
    // With first = 3 and lastFully = 7: i = 2 gives 2, so the cell becomes the first shown; i = 9
    // gives 5, so the cell becomes the last fully shown; i = 5 stays at 3. If no cell is fully
    // shown, i becomes the first.
    if (lastFully < first || i < first) return i;
    if (i > lastFully) return first + (i - lastFully);
    return first;
}
}  // namespace

bool QPView::ScrollToShow(int col, int row)
{
    return ScrollTo(FirstToShow(FirstCol, LastColShown(true), col), FirstToShow(FirstRow, LastRowShown(true), row));
}

void QPView::MoveCursorTo(int col, int row)
{
    if (!CursorShown) return;
    if (IsCursorCellVisible(col, row)) {
        PlaceCursor(col, row);
        return;
    }
    // The caret is hidden across the scroll so its inversion is removed before the cells repaint
    // under it, then shown at the new place.
    HideCursor();
    ScrollToShow(col, row);
    PlaceCursor(col, row);
    ShowCursor();
}

bool QPView::MoveCursorVisible(int col, int row)
{
    // Returns false without doing anything when the target is the current cell or already visible.
    // Otherwise it reports whether the view actually scrolled.
    if (!CursorShown || (col == CurCol && row == CurRow) || IsCursorCellVisible(col, row)) return false;
    HideCursor();
    const bool scrolled = ScrollToShow(col, row);
    PlaceCursor(col, row);
    ShowCursor();
    return scrolled;
}

bool QPView::ScrollToCursor()
{
    if (!CursorShown || IsCursorCellVisible(CurCol, CurRow)) return false;
    HideCursor();
    const bool scrolled = ScrollToShow(CurCol, CurRow);
    PlaceCursor(kKeep, kKeep);
    ShowCursor();
    return scrolled;
}

void QPView::ClampCursor()
{
    if (!CursorShown) return;
    // Clamps into the fully shown range. When the last shown index is below the first, the first
    // wins.
    CurCol = std::max(std::min(CurCol, LastColShown(true)), FirstCol);
    CurRow = std::max(std::min(CurRow, LastRowShown(true)), FirstRow);
    PlaceCursor(kKeep, kKeep);
}

void QPView::CurrentCellChanged(int col, int row)
{
    // Entry is notified only in data entry mode and only for a cell on the plate.
    if (Mode != pmDataEntry || col < 0 || col >= Cols || row < 0 || row >= Rows) return;
    EntryNotify(0);
}

// --- scrolling ------------------------------------------------------------------------------

bool QPView::ScrollTo(int col, int row)
{
    // Out-of-range targets are clamped, and the result says whether the first column or row
    // actually changed.
    col = std::clamp(col, 0, MaxFirstCol);
    row = std::clamp(row, 0, MaxFirstRow);
    if (col == FirstCol && row == FirstRow) return false;
    FirstCol = col;
    FirstRow = row;
    if (MaxFirstCol != 0) SetScrollPos(SB_HORZ, col);
    if (MaxFirstRow != 0) SetScrollPos(SB_VERT, row);
    // The window is repainted without erasing, and scroll bars are moved only for axes that can
    // scroll.
    Invalidate(false);
    return true;
}

void QPView::EvScroll(int bar, unsigned code, int thumb)
{
    // Bar 0 is horizontal and 1 is vertical. Line steps move by 1 and page steps by 2, but these
    // cases move only the thumb. Unlisted codes are ignored.
    const int max = bar == 0 ? MaxFirstCol : MaxFirstRow;
    const int p = GetScrollPos(bar == 0 ? SB_HORZ : SB_VERT);
    int pos = p;
    switch (code) {
    case SB_LINEUP: pos = p - 1; break;
    case SB_LINEDOWN: pos = p + 1; break;
    case SB_PAGEUP: pos = p - 2; break;
    case SB_PAGEDOWN: pos = p + 2; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = max; break;
    case SB_ENDSCROLL:
        // The cells move once, when the user lets go of the bar.
        (bar == 0 ? FirstCol : FirstRow) = std::clamp(p, 0, max);
        Invalidate(false);
        // The cells have moved under the caret, so its position is recomputed.
        PlaceCursor(kKeep, kKeep);
        return;
    default: return;
    }
    SetScrollPos(bar == 0 ? SB_HORZ : SB_VERT, std::clamp(pos, 0, max));
}

void QPView::EvHScroll(unsigned code, unsigned pos, TWindow*) { EvScroll(0, code, static_cast<int>(pos)); }
void QPView::EvVScroll(unsigned code, unsigned pos, TWindow*) { EvScroll(1, code, static_cast<int>(pos)); }

}  // namespace vyn
