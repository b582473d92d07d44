// Mouse and keyboard of the plate view: the selection drag with its states, timers and
// auto-scrolling, the keyboard's cell cursor and space-bar drag, the column-width drag in the
// header row, and what each tool does with a finished drag.
#include <algorithm>

#include "controls/QGCombo.h"
#include "controls/QGEdit.h"
#include "document/QDoc.h"
#include "platform/core/AsciiText.h"
#include "evaluator/NumFormat.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dc.h"
#include "platform/gui/MsgBox.h"
#include "plate/QPlate.h"
#include "views/QPView.h"

#if __has_include("platform/gui/Keyboard.h")
#include "platform/gui/Keyboard.h"
// Defined only when the keyboard header exists. Without it, Ctrl is known only from sCtrlSeen and
// Shift always reads as up.
#define VYN_HAVE_KEY_STATE 1
#endif

namespace vyn {

namespace {

// Shared by all plate views: only one drag can run at a time.
int sDragState = QPView::dsNone;
// -1 while undecided. At the first move away from the anchor it becomes 1 if that move stays in
// the anchor's column and 0 otherwise, and PlaceByTool and RepeatPicked fill by columns when it is
// 1.
int sDragDirection = -1;
// The Ctrl key as the view last heard of it (mouse messages and Ctrl key messages).
bool sCtrlSeen = false;

// Each tick is one-shot: the first waits kFirstTickMs for a press-and-hold pick-up, and later ones
// re-armed at kRepeatMs drive auto-scrolling. The frame timer repeats every kRepeatMs while a drag
// runs.
constexpr unsigned kTimerTick = 1, kTimerFrame = 2;
constexpr int kMsgNoDescriptor = 1640;
constexpr unsigned kFirstTickMs = 650, kRepeatMs = 80;

bool IsMoveKey(unsigned key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END; }

}  // namespace

int QPView::DragStateNow() { return sDragState; }
int QPView::DragDirection() { return sDragDirection; }

bool QPView::CtrlDown() const
{
#ifdef VYN_HAVE_KEY_STATE
    // GetKeyState returns a negative value while the key is held. If it is not held, the last Ctrl
    // state seen in messages is used.
    if (GetKeyState(VK_CONTROL) < 0) return true;
#endif
    return sCtrlSeen;
}

void QPView::ClearSelection()
{
    for (int i = 0; i < Wells; ++i) {
        // Only wells that were selected are repainted.
        if (Selected[static_cast<std::size_t>(i)] == 0) continue;
        Selected[static_cast<std::size_t>(i)] = 0;
        InvalidateWell(i);
    }
    SelectedCount = 0;
}

// Adds the sample's wells to the selection in bit 0, skipping wells off the plate and wells
// already selected. It returns how many wells were newly selected.
int QPView::SelectSampleWells(const QSample& sample)
{
    int changed = 0;
    for (const QSegm& e : sample.wells) {
        if (e.well < 0 || e.well >= Wells) continue;
        unsigned char& b = Selected[static_cast<std::size_t>(e.well)];
        if (b & 1) continue;
        b |= 1;
        ++SelectedCount;
        ++changed;
        InvalidateWell(e.well);
    }
    return changed;
}

// --- the selection drag ---------------------------------------------------------------------

void QPView::StartDragTimers()
{
    SetTimer(kTimerTick, kFirstTickMs);
    SetTimer(kTimerFrame, kRepeatMs);
}

bool QPView::BeginDrag(int col, int row, bool keyboard)
{
    // Flushes pending paints before the selection changes, and the flush at the end comes before
    // the XOR frame is drawn, so a later repaint cannot cover or double-invert it.
    UpdateWindow();
    sDragDirection = -1;
    sDragState = dsNone;
    AnchorCol = prevCol_ = col;
    AnchorRow = prevRow_ = row;
    // Wells are numbered row by row: with Cols = 12, row 2 and column 3 give well 27.
    const int i = row * Cols + col;
    const QSample* sample = Plate->wells[static_cast<std::size_t>(i)].sample;
    auto selectOnly = [&] {
        ClearSelection();
        Selected[static_cast<std::size_t>(i)] = 1;
        SelectedCount = 1;
        InvalidateWell(i);
    };
    int frameStyle = -1;
    // False means this tool starts no drag here, and the caller then leaves Dragging unset. Kinds
    // 0 and 1 drag with the mouse only. Kind 4 starts an insert frame unless Ctrl toggling is on.
    // Kind 5 needs a sample well, and kind 6 needs a qualitative or quantitative sample that
    // renumbering accepts.
    switch (PickKind) {
    case 0:
    case 1:
        if (keyboard) return false;
        break;
    case 4:
        if (DragToggle) return false;
        sDragState = dsInsertFrame;
        frameStyle = 2;
        break;
    // On an empty well, Ctrl keeps the selection, and otherwise the selection is cleared for a
    // rectangle. On an unselected sample well, Ctrl adds the well, and otherwise it becomes the
    // only selected one. On a selected well, the choice waits for a move, a release or the hold
    // timer.
    case 2: {
        const bool selected = (Selected[static_cast<std::size_t>(i)] & 1) != 0;
        if (!sample) {
            if (!DragToggle) ClearSelection();
            sDragState = DragToggle ? dsCtrlEmpty : dsRectangle;
        } else if (!selected) {
            if (DragToggle) {
                Selected[static_cast<std::size_t>(i)] = 1;
                ++SelectedCount;
                InvalidateWell(i);
                sDragState = dsCtrlAdded;
            } else {
                selectOnly();
                sDragState = dsPicked;
            }
        } else {
            sDragState = DragToggle ? dsCtrlPressSelected : dsPressSelected;
        }
        frameStyle = 0;
        break;
    }
    case 5:
        if (!sample) {
            MessageBeep(0);
            return false;
        }
        selectOnly();
        break;
    case 6:
        if (!sample || (sample->kind != skQualitative && sample->kind != skQuantitative) ||
            (Mode == pmRenumber && !AcceptRenumber(*sample))) {
            MessageBeep(0);
            return false;
        }
        selectOnly();
        break;
    default: return false;
    }
    UpdateWindow();
    if (frameStyle >= 0) DrawDragFrame(frameStyle, col, row, col, row);
    // Capture keeps moves and the release reaching the view outside it. Keyboard drags hide the
    // mouse pointer.
    SetCapture();
    SetCursorShape(keyboard ? TCursorShape::None : TCursorShape::Cross);
    return true;
}

void QPView::ApplyRectangle(int col, int row)
{
    // Both the rectangle last applied (anchor to previous cell) and the new one are passed, with
    // the anchor as the fixed corner.
    UpdateRubberBand(AnchorCol, AnchorRow, prevCol_, prevRow_, AnchorCol, AnchorRow, col, row);
}

void QPView::ExtendDrag(int col, int row, bool scrollFirst)
{
    // Going back to the anchor resets the direction, so it is decided again by the next move away.
    if (col == AnchorCol && row == AnchorRow) sDragDirection = -1;
    else if (sDragDirection == -1) sDragDirection = col == AnchorCol ? 1 : 0;

    // Whatever the drag draws goes before any other drawing into the window.
    const bool frame = PickKind >= 2 && PickKind <= 4;
    if (frame) EraseDragFrame();
    // The grid, not the cell cursor, decides: a mouse drag in layout editing shows no cursor.
    if (scrollFirst) ScrollToShow(col, row);

    if (frame) {
        switch (sDragState) {
        // Each pressed state becomes dsRectangle at its first move, so later moves go through the
        // default case. The Ctrl states call FreezeSelection first. A press on a selected well
        // without Ctrl first cuts the selection down to the anchor well.
        case dsMove:
            MoveBlockTo(col, row);
            break;
        case dsInsertFrame: break;
        case dsCtrlEmpty:
        case dsCtrlAdded:
        case dsCtrlPressSelected:
            FreezeSelection();
            ApplyRectangle(col, row);
            sDragState = dsRectangle;
            break;
        case dsPicked:
        case dsCtrlAddedReleased:
            ApplyRectangle(col, row);
            sDragState = dsRectangle;
            break;
        case dsPressSelected:
        case dsCtrlPressReleased:
            ClearSelection();
            Selected[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)] = 1;
            SelectedCount = 1;
            InvalidateWell(AnchorRow * Cols + AnchorCol);
            ApplyRectangle(col, row);
            sDragState = dsRectangle;
            break;
        default: ApplyRectangle(col, row); break;
        }
        // Flushes the repaint so the frame is drawn on top: style 1 shows the moved block's
        // bounds, 2 the insert frame, and 0 the selection rectangle.
        UpdateWindow();
        if (sDragState == dsMove)
            DrawDragFrame(1, Marks.MovedLeft, Marks.MovedTop, Marks.MovedRight, Marks.MovedBottom);
        else DrawDragFrame(sDragState == dsInsertFrame ? 2 : 0, AnchorCol, AnchorRow, col, row);
    } else if (PickKind == 5 || PickKind == 6) {
        // For tools 5 and 6 only the anchor well is selected while the pointer is on it. Leaving
        // deselects it and coming back selects it again, with SelectedCount adjusted each time.
        const int a = AnchorRow * Cols + AnchorCol;
        const bool want = col == AnchorCol && row == AnchorRow;
        unsigned char& b = Selected[static_cast<std::size_t>(a)];
        if (((b & 1) != 0) != want) {
            b = want ? 1 : 0;
            SelectedCount += want ? 1 : -1;
            InvalidateWell(a);
            UpdateWindow();
        }
    }
    prevCol_ = col;
    prevRow_ = row;
    if (scrollFirst) UpdateWindow();
}

void QPView::EndDrag()
{
    // A drag that never left its anchor counts as direction 0.
    if (sDragDirection == -1) sDragDirection = 0;
    if (PickKind >= 2 && PickKind <= 4) {
        EraseDragFrame();
        ClearSelectionMarks();
        // A press on a selected well released without Ctrl, a move or a pick-up leaves just that
        // well selected.
        if (sDragState == dsPressSelected) {
            ClearSelection();
            Selected[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)] = 1;
            SelectedCount = 1;
            InvalidateWell(AnchorRow * Cols + AnchorCol);
        }
    }
    ApplyViewCursor();
    ReleaseCapture();
    // The state is saved before it is reset, because only a drag that ended in dsMove moves the
    // layout selection.
    const int state = sDragState;
    const bool keyDrag = KeyDrag;
    Dragging = KeyDrag = false;
    KillTimer(kTimerTick);
    KillTimer(kTimerFrame);
    sDragState = dsNone;
    (void)keyDrag;
    // What the finished drag does depends on the mode. The insert tools take priority over the
    // other modes.
    if (Mode & pmInsertMask) PlaceByTool();
    else if (Mode == pmEdit) EditPicked();
    else if (Mode == pmRepeat) RepeatPicked();
    else if (Mode == pmRenumber) RenumberPicked();
    else if (Mode == pmLayout && state == dsMove) MoveSelection();
    UpdateWindow();
}

void QPView::AutoScrollStep()
{
    int col = 0, row = 0, sx = 0, sy = 0;
    // TrackHit gives the cell under the pointer and a scroll step sx, sy. The target is one step
    // beyond it, clamped to the plate: at column 11 of 12 with sx = 1, it stays 11.
    TrackHit(col, row, sx, sy);
    const int tc = std::clamp(col + sx, 0, Cols - 1), tr = std::clamp(row + sy, 0, Rows - 1);
    if (sx != 0 || sy != 0) {
        ExtendDrag(tc, tr, true);
        PlaceCursor(tc, tr);
    }
    int c2 = 0, r2 = 0;
    // Asked again after the scroll, a true result means the pointer is still in a scrolling place,
    // so the tick is re-armed at the repeat rate.
    if (TrackHit(c2, r2, sx, sy)) {
        AutoScroll = true;
        SetTimer(kTimerTick, kRepeatMs);
    }
}

void QPView::EvTimer(unsigned id)
{
    if (id == kTimerFrame) {
        // While dragging, the frame's edges are redrawn on each frame tick.
        if (Dragging) DrawFrameEdges(nullptr);
        return;
    }
    if (id != kTimerTick) return TWindow::EvTimer(id);
    KillTimer(kTimerTick);
    if (!Dragging) return;
    // The first tick comes kFirstTickMs after the press, and any move clears FirstTick. A well
    // held in one of the pressed states is picked up and turns the drag into dsMove.
    if (FirstTick) {
        FirstTick = false;
        const bool held = sDragState == dsPicked || sDragState == dsCtrlAdded || sDragState == dsPressSelected ||
                          sDragState == dsCtrlPressSelected || sDragState == dsCtrlAddedReleased ||
                          sDragState == dsCtrlPressReleased;
        // A press on a sample well held without moving picks the selection up.
        if (PickKind >= 2 && PickKind <= 4 && held) {
            EraseDragFrame();
            ClearSelectionMarks();
            BeginBlockMove();
            sDragState = dsMove;
            UpdateWindow();
            DrawDragFrame(1, Marks.MovedLeft, Marks.MovedTop, Marks.MovedRight, Marks.MovedBottom);
            if (!KeyDrag) ApplyViewCursor();
        }
        return;
    }
    // Later ticks only auto-scroll and are re-armed by AutoScrollStep.
    if (AutoScroll) {
        AutoScroll = false;
        AutoScrollStep();
    }
}

// --- mouse ----------------------------------------------------------------------------------

void QPView::EvLButtonDown(unsigned modKeys, const TPoint& p)
{
    sCtrlSeen = (modKeys & MK_CONTROL) != 0;
    if (Dragging || ColumnDrag) return;
    // Column boundaries react only while the view has focus. A nonzero HotColumn starts a width
    // drag instead of a selection.
    HotColumn = HasFocus_ || HasFocus() ? ColumnBoundaryAt(p) : 0;
    if (HotColumn) {
        ColumnDrag = true;
        HideCursor();
        UpdateWindow();
        SetCapture();
        const int k = HotColumn - FirstCol;
        // DragLeft is the left edge of the first visible column, and DragX is the boundary being
        // dragged. DragOffset keeps the distance between the pointer and the boundary, so the line
        // does not jump at the press.
        DragLeft = HeaderWidth - 1;
        DragX = k * CellWidth + DragLeft;
        DragOffset = DragX - p.x;
        DrawColumnLines();
        return;
    }
    LastMouse = p;
    int col = 0, row = 0;
    // Presses outside the cells do nothing more.
    if (!HitCell(col, row)) return;
    DragToggle = (modKeys & MK_CONTROL) != 0;
    // Without a cursor only the indices change, because there is no caret to move.
    if (CursorShown) PlaceCursor(col, row);
    else {
        CurCol = col;
        CurRow = row;
    }
    AnchorCol = col;
    AnchorRow = row;
    if (!BeginDrag(col, row, false)) return;
    Dragging = true;
    KeyDrag = false;
    FirstTick = true;
    AutoScroll = false;
    // Dragging and the timers are set only after BeginDrag has accepted the press.
    StartDragTimers();
}

void QPView::DrawColumnLines()
{
    const int k = HotColumn - FirstCol;
    // Draws k + 1 lines spaced evenly from DragLeft to DragX. R2_NOT makes a second call erase
    // them, so every move calls this once to erase and once to draw.
    if (k <= 0 || !IsWindow()) return;
    DrawNow([&](TDC& dc) {
        const int oldRop = dc.SetROP2(R2_NOT);
        for (int i = 0; i <= k; ++i) {
            // Rounded to the nearest pixel by adding k / 2: with DragLeft 39, DragX 159 and k = 3,
            // the lines fall at 39, 79, 119 and 159.
            const int x = i == 0 ? DragLeft : DragLeft + ((DragX - DragLeft) * i + k / 2) / k;
            dc.MoveTo(x, ClientRect.top);
            dc.LineTo(x, ClientRect.bottom);
        }
        dc.SetROP2(oldRop);
    });
}

void QPView::EvMouseMove(unsigned modKeys, const TPoint& p)
{
    if (ColumnDrag) {
        // The boundary never goes further left than one digit's width past DragLeft.
        const int x = std::max(p.x + DragOffset, DragLeft + WidthDigit);
        if (x != DragX) {
            DrawColumnLines();
            DragX = x;
            DrawColumnLines();
        }
        return;
    }
    if (!Dragging) {
        const int hot = HasFocus_ || HasFocus() ? ColumnBoundaryAt(p) : 0;
        if (hot != HotColumn) {
            HotColumn = hot;
            ApplyViewCursor();
        }
        return;
    }
    // Keyboard drags ignore the mouse.
    if (KeyDrag) return;
    (void)modKeys;
    LastMouse = p;
    int col = 0, row = 0, sx = 0, sy = 0;
    const bool scroll = TrackHit(col, row, sx, sy);
    // Staying in the same cell only starts or stops auto-scrolling, as the pointer enters or
    // leaves a scrolling place.
    if (col == CurCol && row == CurRow) {
        if (!scroll && AutoScroll) {
            AutoScroll = false;
            KillTimer(kTimerTick);
        } else if (scroll && !AutoScroll) {
            FirstTick = false;
            AutoScroll = true;
            SetTimer(kTimerTick, kRepeatMs);
        }
        return;
    }
    // Any move to another cell cancels the hold pick-up and a pending auto-scroll. The caret is
    // hidden around the extension so drawing the drag does not meet its inverted picture.
    FirstTick = false;
    AutoScroll = false;
    KillTimer(kTimerTick);
    HideCursor();
    ExtendDrag(col, row, false);
    if (CursorShown) PlaceCursor(col, row);
    else {
        CurCol = col;
        CurRow = row;
    }
    ShowCursor();
    if (scroll) {
        AutoScroll = true;
        SetTimer(kTimerTick, kRepeatMs);
    }
}

void QPView::EvLButtonUp(unsigned modKeys, const TPoint& p)
{
    sCtrlSeen = (modKeys & MK_CONTROL) != 0;
    if (ColumnDrag) {
        ColumnDrag = false;
        DrawColumnLines();
        ReleaseCapture();
        const int k = HotColumn - FirstCol;
        if (k > 0 && CellTextWidth > 0) {
            // The dragged span is divided over k columns, the non-text part of each column is
            // taken off, and the result is scaled against the current text width. With k = 2,
            // CellWidth 50, CellTextWidth 40, a span of 120 and cellWidth 100, this gives (120 -
            // 100 + 80) * 100 / 80 = 125.
            const long long s = (static_cast<long long>(DragX - DragLeft - k * CellWidth + CellTextWidth * k) *
                                 Plate->cellWidth) / (static_cast<long long>(CellTextWidth) * k);
            // The scale is clamped to 10..240, and the document is marked dirty only when it
            // changes.
            const int scale = static_cast<int>(std::clamp<long long>(s, 10, 240));
            if (scale != Plate->cellWidth) {
                Plate->cellWidth = scale;
                ApplyCellScale(scale);
                Doc->SetDirty();
            }
        }
        HotColumn = ColumnBoundaryAt(p);
        ShowCursor();
        return;
    }
    // A keyboard drag ends only on the Space key's release.
    if (Dragging && !KeyDrag) EndDrag();
}

void QPView::EvLButtonDblClk(unsigned, const TPoint&)
{
    // In data entry, a double click opens the entry box for the current well. In display mode, it
    // switches to data entry.
    if (Mode == pmDataEntry) {
        bars_.entryLabel = Plate->WellName(CurRow * Cols + CurCol);
        BarsChanged();
        EntryNotify(0);
        entryBox_->OpenSelected(nullptr);
    } else if (Mode == pmDisplay) {
        EvCommand(cmDataEntry, nullptr, 0);
    }
}

void QPView::EvRButtonDown(unsigned, const TPoint&) {}

// --- keyboard -------------------------------------------------------------------------------

unsigned QPView::EvGetDlgCode(const TMsg*) { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS; }

bool QPView::CursorKeys(unsigned key, bool repeat)
{
    // Home goes to the top-left cell, End to the bottom-right cell, and arrows move one step. The
    // result is clamped so the cursor never leaves the plate.
    auto target = [&](int& col, int& row) {
        col = CurCol;
        row = CurRow;
        switch (key) {
        case VK_HOME: col = row = 0; break;
        case VK_END: col = Cols - 1; row = Rows - 1; break;
        case VK_LEFT: --col; break;
        case VK_RIGHT: ++col; break;
        case VK_UP: --row; break;
        case VK_DOWN: ++row; break;
        default: break;
        }
        col = std::clamp(col, 0, Cols - 1);
        row = std::clamp(row, 0, Rows - 1);
    };
    if (Dragging) {
        // During a drag every key is consumed except non-move keys in a keyboard drag. Only a
        // keyboard drag follows the move keys.
        if (key == VK_SPACE || !KeyDrag) return true;
        if (!IsMoveKey(key)) return false;
        int col = 0, row = 0;
        target(col, row);
        if (col != CurCol || row != CurRow) {
            FirstTick = false;
            HideCursor();
            ExtendDrag(col, row, true);
            PlaceCursor(col, row);
            ShowCursor();
        }
        return true;
    }
    if (IsMoveKey(key)) {
        // The first move key only brings up the cell cursor, without moving it.
        if (!CursorShown) {
            SetCursorKind(1);
            ShowCursor();
            return true;
        }
        int col = 0, row = 0;
        target(col, row);
        MoveCursorTo(col, row);
        return true;
    }
    if (key == VK_ESCAPE) {
        if (CursorShown == 1 && PickKind != 1) {
            SetCursorKind(0);
            return true;
        }
        return false;
    }
    // Space starts a keyboard drag from the current cell, with Ctrl deciding toggling.
    // Auto-repeats are ignored so that holding Space does not restart the drag.
    if (key == VK_SPACE && !repeat && CursorShown) {
        DragToggle = CtrlDown();
        if (BeginDrag(CurCol, CurRow, true)) {
            Dragging = KeyDrag = true;
            FirstTick = true;
            AutoScroll = false;
            StartDragTimers();
        }
        return true;
    }
    return false;
}

void QPView::ViewKeys(unsigned key, bool repeat)
{
    const bool ctrl = CtrlDown();
    bool shift = false;
#ifdef VYN_HAVE_KEY_STATE
    shift = GetKeyState(VK_SHIFT) < 0;
#endif
    // The first matching branch wins. With a pattern pending, Escape shows the name box again;
    // otherwise it leaves the insert tool for layout.
    if (key == VK_ESCAPE && (Mode & pmInsertMask)) {
        if (Mode & pmPatternPending) {
            Mode &= ~static_cast<unsigned>(pmPatternPending);
            nameBox_->ShowWindow(SW_SHOW);
            bars_.nameBoxShown = true;
            BarsChanged();
        } else {
            SetMode(pmLayout, Mode);
        }
    } else if ((Mode == pmDisplay || Mode == pmDataEntry) && !repeat &&
               ((ctrl && (key == VK_INSERT || key == 'C')) || ((shift && key == VK_INSERT) || (ctrl && key == 'V')))) {
        if (ctrl && (key == VK_INSERT || key == 'C')) CopyPlate();
        else PastePlate();
    } else if (key == VK_ESCAPE && (Mode == pmRenumber || Mode == pmEdit)) {
        if (Mode == pmRenumber) EndRenumber();
        else SetMode(pmLayout, Mode);
    } else if (key == VK_ESCAPE && Mode == pmRepeat) {
        // The first Escape deselects the pattern's wells and restarts repeating. With no pattern,
        // Escape leaves repeat mode.
        if (Pattern) {
            for (const QSegm& e : Pattern->wells) {
                if (e.well < 0 || e.well >= Wells || !(Selected[static_cast<std::size_t>(e.well)] & 1)) continue;
                Selected[static_cast<std::size_t>(e.well)] = 0;
                --SelectedCount;
                InvalidateWell(e.well);
            }
            RestartRepeat();
        } else {
            SetMode(pmLayout, Mode);
            Pattern = nullptr;
            ClearSelection();
        }
    } else if (key == VK_DELETE) {
        EvCommand(cmDelete, nullptr, 0);
    } else if (key == VK_F2 && Mode == pmDataEntry) {
        EditCell();
    } else if (key == VK_ESCAPE && Mode == pmLayout) {
        // The first Escape clears the selection. A second one restores the saved layers and
        // returns to display mode.
        if (SelectedCount) {
            ClearSelection();
        } else {
            SetLayers(SavedLayers);
            SetMode(pmDisplay, pmLayout);
        }
    }
}

void QPView::EvKeyDown(unsigned key, unsigned, unsigned flags)
{
    if (key == VK_CONTROL) sCtrlSeen = true;
    if (ColumnDrag) return;
    // KF_REPEAT marks keyboard auto-repeat.
    const bool repeat = (flags & KF_REPEAT) != 0;
    if (CursorKeys(key, repeat)) return;
    ViewKeys(key, repeat);
}

void QPView::EvKeyUp(unsigned key, unsigned, unsigned)
{
    if (ColumnDrag) return;
    if (key == VK_CONTROL) {
        sCtrlSeen = false;
        // Releasing Ctrl mid-drag changes only the states that have not yet been decided by a
        // move.
        if (Dragging && DragToggle) {
            // The drag turns from adding wells into replacing the selection.
            DragToggle = false;
            if (sDragState == dsCtrlEmpty) {
                ClearSelection();
                sDragState = dsRectangle;
            } else if (sDragState == dsCtrlAdded) {
                ClearSelection();
                Selected[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)] = 1;
                SelectedCount = 1;
                InvalidateWell(AnchorRow * Cols + AnchorCol);
                sDragState = dsCtrlAddedReleased;
            } else if (sDragState == dsCtrlPressSelected) {
                sDragState = dsCtrlPressReleased;
            }
        }
        return;
    }
    // Releasing Space finishes a keyboard drag.
    if (key == VK_SPACE && Dragging && KeyDrag) EndDrag();
}

void QPView::EvChar(unsigned ch, unsigned repeatCount, unsigned flags)
{
    if (ColumnDrag) return;
    if (Dragging || Mode != pmDataEntry) {
        TWindow::EvChar(ch, repeatCount, flags);
        return;
    }
    // A digit, sign, point or the decimal character opens the entry box with that character typed.
    // Escape (27) returns to display mode.
    if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == static_cast<unsigned char>(gDecimalChar)) {
        bars_.entryLabel = Plate->WellName(CurRow * Cols + CurCol);
        BarsChanged();
        entryBox_->OpenWithChar(ch);
    } else if (ch == 27) {
        SetMode(pmDisplay, Mode);
    }
}

// --- what a finished drag does --------------------------------------------------------------

void QPView::PlaceByTool()
{
    const unsigned tool = Mode & pmInsertMask;
    QDesc* desc = SelectedName();
    // A descriptor is needed unless a pattern is pending. Without one, the message is shown and
    // nothing is placed.
    if (!desc && !(Mode & pmPatternPending)) {
        MessageBeep(0);
        MessageBox(this, GetResString(kMsgNoDescriptor), "Vyn32", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Wells are filled from the anchor to the current cell, by columns when the drag's direction
    // was 1.
    const int from = AnchorRow * Cols + AnchorCol, to = CurRow * Cols + CurCol;
    const bool byColumns = sDragDirection == 1;
    const bool pending = (Mode & pmPatternPending) != 0;
    bool placed = false;
    if (tool == pmControls) {
        placed = Doc->PlaceSampleAt(Plate->globInUse, desc, 0, from, to, byColumns) >= 0;
        Pattern = Plate->globInUse;
    } else if (Arrangement != 3) {
        if (tool == pmStandards) placed = Doc->PlaceStandardAt(Plate->stdInUse, desc, from, to, byColumns, Arrangement) >= 0;
        else placed = Doc->PlaceNewSampleAt(desc, from, to, byColumns, Arrangement) > 0;
        if (tool == pmStandards) Pattern = Plate->stdInUse;
    } else if (pending && Pattern) {
        placed = Doc->RepeatDilutionAt(Pattern, from, to, byColumns);
    } else {
        // Free style builds one sample drag by drag: later drags add to the pattern.
        QSample* target = tool == pmStandards ? Plate->stdInUse : Pattern;
        const int index = Doc->PlaceSampleAt(target, desc, DilutionGroup, from, to, byColumns);
        placed = index >= 0;
        if (placed) Pattern = tool == pmStandards ? Plate->stdInUse : Plate->GetSample(index);
    }
    if (!placed) {
        MessageBeep(0);
        return;
    }
    // Blanks are tracked when the descriptor's kind has bit 0 set and its name matches the blank
    // name, ignoring case.
    if (desc && (desc->kind & 1) && !BlankName().empty() && EqualsNoCase(desc->name, BlankName())) TrackBlanks();
    // In free style and for controls, the selection is replaced by the pattern's wells.
    if ((Arrangement == 3 || tool == pmControls) && Pattern) {
        ClearSelection();
        SelectSampleWells(*Pattern);
    }
    if (tool == pmStandards || tool == pmQuantitative) {
        // Starts the next dilution group after a finished pattern, or group 0 when there is no
        // pattern.
        if (pending || Arrangement != 3) DilutionGroup = Pattern ? LastDilutionGroup() + 1 : 0;
        UpdateDilutionLetter();
    }
    SetToolText(ToolLabel());
}

void QPView::EditPicked()
{
    ClearSelection();
    // Only a press and release on the same sample well opens that sample in its tool; anything
    // else just clears the selection.
    const bool onAnchor = CurCol == AnchorCol && CurRow == AnchorRow;
    QSample* s = Plate->wells[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)].sample;
    if (!onAnchor || !s) return;
    SetMode(pmLayout, Mode);
    if (s->kind != skGlobal) Arrangement = 3;
    const unsigned tool = s->kind == skGlobal ? pmControls : s->kind == skQualitative ? pmQualitative
                          : s->kind == skStandard ? pmStandards : pmQuantitative;
    BeginTool(s, tool);
}

void QPView::RepeatPicked()
{
    const bool onAnchor = CurCol == AnchorCol && CurRow == AnchorRow;
    // With no pattern, the first drag picks a qualitative or quantitative sample as the pattern
    // and switches to the insert frame. Later drags repeat it from anchor to current cell.
    if (!Pattern) {
        QSample* s = Plate->wells[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)].sample;
        if (onAnchor && s && (s->kind == skQualitative || s->kind == skQuantitative)) {
            Pattern = s;
            ClearSelection();
            SelectSampleWells(*s);
            PickKind = 4;
            bars_.repeatPicture = 1;
            SetToolText(ToolLabel());
        } else {
            ClearSelection();
        }
        return;
    }
    const int from = AnchorRow * Cols + AnchorCol, to = CurRow * Cols + CurCol;
    if (!Doc->RepeatSampleAt(Pattern, from, to, sDragDirection == 1)) MessageBeep(0);
}

void QPView::RenumberPicked()
{
    const bool onAnchor = CurCol == AnchorCol && CurRow == AnchorRow;
    QSample* s = Plate->wells[static_cast<std::size_t>(AnchorRow * Cols + AnchorCol)].sample;
    if (!onAnchor || !s || (s->kind != skQualitative && s->kind != skQuantitative) || !AcceptRenumber(*s)) {
        ClearSelection();
        return;
    }
    // A sample already in its place keeps it and is counted.
    const int position = RenumberFirst + RenumberNext_;
    // The sample is moved only when it is not yet at the wanted position. A failed move beeps and
    // counts nothing.
    if (s->index != position && !Doc->MoveSampleTo(s, position)) {
        MessageBeep(0);
        return;
    }
    ClearSelection();
    SelectSampleWells(*s);
    CountRenumbered();
}

void QPView::MoveSelection()
{
    // The block's offset, from the grabbed cell to the cell where it was dropped.
    const int rows = Marks.AtRow - Marks.GrabRow, cols = Marks.AtCol - Marks.GrabCol;
    if (rows == 0 && cols == 0) return;
    // The old selection is kept to restore it on failure and to find the wells whose mark changed.
    std::vector<unsigned char> before = Selected;
    if (!Doc->MoveSelectedWells(rows, cols, Selected)) {
        // Nothing moved: a target lies off the plate or in another sample's well.
        Selected = before;
        MessageBeep(0);
        return;
    }
    // The selection is padded to Wells entries with zeros and recounted from bit 0. Only wells
    // whose mark changed are repainted.
    Selected.resize(static_cast<std::size_t>(Wells), 0);
    SelectedCount = 0;
    for (int i = 0; i < Wells; ++i) {
        SelectedCount += Selected[static_cast<std::size_t>(i)] & 1;
        if (Selected[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)]) InvalidateWell(i);
    }
}

}  // namespace vyn
