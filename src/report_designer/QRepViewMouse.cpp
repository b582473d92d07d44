// The report view's mouse: presses, drags with exclusive-or feedback, releases that apply
// moves, resizes, border drags, rubber-band selection and object placement, and automatic
// scrolling while the pointer is outside the view during a drag.
#include <algorithm>
#include <cstdlib>

#include "platform/core/StringTable.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Dc.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MsgBox.h"
#include "report_designer/DesignerMetrics.h"
#include "report_designer/QRInPlaceEdit.h"
#include "report_designer/QRepView.h"
#include "report_designer/QRuler.h"
#include "reports/RPObject.h"
#include "reports/RPReport.h"
#include "reports/RPSection.h"
#include "reports/RPShapes.h"

namespace vyn {

namespace {

// Timer id for automatic scrolling; EvTimer handles id 1 as a separate timer, so the two ids must
// stay different.
constexpr unsigned kTimerAutoScroll = 2;
constexpr int kStrPictureFilter = 7911;
constexpr int kStrPictureTitle = 7912;
// Used as the corner drag's lower_ and upper_, so those bounds set no practical limit on it.
constexpr int kUnbounded = 1 << 28;

// These ranges depend on each group of track codes being contiguous in its enum; reordering the
// enumerators changes which tracker and which EndTrack branch run.
bool IsResize(int c) { return c >= tcTop && c <= tcBottomLeft; }
bool IsMove(int c) { return c >= tcAnchor && c <= tcBody; }
bool IsBorder(int c) { return c >= trBorderCorner && c <= trBandBorder; }
bool IsRubber(int c) { return c == trBandBody || c == trOutside; }

}  // namespace

// A function-local static, so it is shared by every view for the whole run and starts empty;
// CreateDroppedObject updates it after each file pick.
std::string& QRepView::LastPictureFolder()
{
    static std::string folder;
    return folder;
}

// --- press ---

void QRepView::EvLButtonDblClk(unsigned modKeys, const TPoint& p) { EvLButtonDown(modKeys, p); }

// Ignored while a drag is already running. Otherwise it commits any open text edit, stops
// automatic scrolling and stores the client area as freeRect_, the area outside which a drag
// scrolls. It then either makes the press inert (dragState_ 4) or starts tracking (dragState_ 1)
// and lets PressAction react to what was hit. Capture keeps moves and the release coming when the
// pointer leaves the window.
void QRepView::EvLButtonDown(unsigned modKeys, const TPoint& p)
{
    if (dragState_ != 0) return;
    HitTest(p);  // what the pointer is over now, as the hit test before every press tells it
    CommitTextEdit(true);
    KillTimer(kTimerAutoScroll);
    autoScrolling_ = false;
    freeRect_ = GetClientRect();
    lastPointer_ = p;
    // Nothing trackable was hit: in state 4 later moves are ignored, and the release only frees
    // capture and applies pending attribute updates.
    if (trackCode_ == 0) {
        dragState_ = 4;
    } else {
        if (!HasFocus() && trackCode_ != tcEdit) SetFocus();
        pressPt_ = prevPt_ = curPt_ = p;
        placement_ = 0;
        // trackRect_ collapses to the press point until the first movement computes the real one
        // for the rulers.
        trackRect_ = TRect(p.x, p.y, p.x, p.y);
        dragState_ = 1;
        // No exclusive-or feedback is on screen yet, so EraseFeedback has nothing to undo.
        outlinesDrawn_ = rubberDrawn_ = guideDrawn_ = false;
        PressAction(trackCode_, (modKeys & MK_SHIFT) != 0);
        // PressAction has set dragState_ back to 0 for an edit press, so the view is idle again
        // and no capture is taken.
        if (trackCode_ == tcEdit) return;
    }
    // Inert presses also reach this point, so a press on a band's empty area still makes that band
    // the paste target.
    if (hitBand_) {
        pasteBand_ = hitBand_;
        pastePos_ = GridStep(1, 1);
    }
    SetCapture();
}

// Applies what a press changes at once (selection, active section) before any movement. Setting
// dragState_ to 4 turns the rest of the gesture into a no-op for tracking; 0 ends it.
void QRepView::PressAction(int code, bool shift)
{
    switch (code) {
    case tcEdit:
        BeginTextEdit(true, pressPt_);
        dragState_ = 0;
        break;
    // Resize handles, the anchor and the report edge change nothing at the press; their work
    // starts on the first movement.
    case tcTop: case tcBottom: case tcRight: case tcLeft: case tcTopRight: case tcBottomRight: case tcBottomLeft:
    case tcAnchor: case trReportEdge:
        break;
    case tcMove:
        // Shift on a move area takes the object out of the selection and cancels the drag. If
        // nothing remains selected, the hit band becomes the active section.
        if (shift) {
            DeselectObject(hitObject_);
            dragState_ = 4;
            if (selection_.empty()) SetActiveSection(hitBand_);
            AttrUpdated(AttrUpdate::Reload);
        }
        break;
    // The hit object is selected, replacing the selection unless Shift is held. It is then dragged
    // as tcMove is, because both codes lie in the IsMove range.
    case tcBody:
        ClearActiveSection();
        if (!shift) ClearSelection();
        SelectObject(hitObject_);
        AttrUpdated(AttrUpdate::Reload);
        break;
    case trBorderCorner:
    case trBandBorder:
        ClearActiveSection();
        AttrUpdated(AttrUpdate::RebuildRows);
        break;
    // A band title press selects the section itself and never tracks.
    case trBandTitle:
        ClearSelection();
        SetActiveSection(hitBand_);
        dragState_ = 4;
        AttrUpdated(AttrUpdate::Reload);
        break;
    case trBandBody:
    case trOutside:
        if (!shift) ClearSelection();
        ClearActiveSection();
        AttrUpdated(AttrUpdate::RebuildRows);
        break;
    // The press point in band pixels, snapped to the nearest grid lines when snapping is on,
    // becomes both the new object's origin and its current corner.
    case trToolBand: {
        TPoint b = ClientToBand(pressPt_);
        if (snap_) b = TPoint(report_.GridX().SnapNearest(b.x), report_.GridY().SnapNearest(b.y));
        placeOrigin_ = tracked_ = b;
        break;
    }
    default: dragState_ = 4; break;
    }
}

// --- movement ---

void QRepView::EvMouseMove(unsigned, const TPoint& p)
{
    // Stored even when idle, because AutoScrollStep reads it on every timer tick.
    lastPointer_ = p;
    if (dragState_ == 0) {
        HitTest(p);
        SetCursorShape(CursorFor(trackCode_));
        return;
    }
    // A repeated position brings no new movement, so nothing is redrawn.
    if (p == curPt_) return;
    const DesignerMetrics& m = Metrics();
    // placement_ goes from 0 to 1 only once, when the pointer passes the drag threshold on either
    // axis. With a 4x4 threshold, a press at (100,100) and a move to (103,105) make |5| > 4, so it
    // becomes 1. This also happens for inert presses.
    if (placement_ == 0 &&
        (std::abs(p.x - pressPt_.x) > m.dragThreshold.cx || std::abs(p.y - pressPt_.y) > m.dragThreshold.cy))
        placement_ = 1;
    if (dragState_ == 4) return;
    curPt_ = p;
    // State 1 means this is the first movement: the trackers set up limits and outlines, the
    // rulers show their marks instead of moving them, and the state becomes 2.
    const bool first = dragState_ == 1;
    TrackMouse(first);
    if (first) dragState_ = 2;
    RulerMarks(first);
    prevPt_ = curPt_;
    // The repeating timer starts once when the pointer leaves freeRect_ and stops when it comes
    // back. autoScrolling_ keeps each move from restarting it.
    if (freeRect_.Contains(p)) {
        KillTimer(kTimerAutoScroll);
        autoScrolling_ = false;
    } else if (!autoScrolling_) {
        SetTimer(kTimerAutoScroll, 120);
        autoScrolling_ = true;
    }
}

void QRepView::RulerMarks(bool first)
{
    if (first) {
        if (hRuler_) hRuler_->ShowMark(trackRect_.left, trackRect_.right);
        if (vRuler_) vRuler_->ShowMark(trackRect_.top, trackRect_.bottom);
    } else {
        if (hRuler_) hRuler_->MoveMark(trackRect_.left, trackRect_.right);
        if (vRuler_) vRuler_->MoveMark(trackRect_.top, trackRect_.bottom);
    }
}

// Sends the pointer, in band pixels, to the tracker for the current code. On the first movement
// UpdateWindow finishes pending paints, so none lands between drawing and erasing the exclusive-or
// feedback.
void QRepView::TrackMouse(bool first)
{
    const TPoint band = ClientToBand(curPt_);
    if (first) UpdateWindow();
    if (IsResize(trackCode_)) TrackResize(first, band);
    else if (IsMove(trackCode_)) TrackMove(first, band);
    else if (IsBorder(trackCode_)) TrackBorder(first, band);
    else if (IsRubber(trackCode_)) TrackRubber(first);
    else if (trackCode_ == trToolBand) TrackPlace(first, band);
}

// Outlines are kept in band pixels of the hit band; the tracking rectangle in client pixels.
void QRepView::DrawFeedback()
{
    // Each kind of feedback has a drawn flag, because drawing it a second time would erase it.
    // Placement shows its frame only once placement_ is 2.
    if (IsResize(trackCode_) || IsMove(trackCode_) || (trackCode_ == trToolBand && placement_ == 2)) {
        if (outlinesDrawn_) return;
        DrawNow([this](TDC& dc) { DrawDragFrames(dc); });
        outlinesDrawn_ = true;
    } else if (IsBorder(trackCode_)) {
        if (guideDrawn_) return;
        DrawNow([this](TDC& dc) { DrawGuides(dc, guide_, trackCode_ != trBandBorder, trackCode_ != trReportEdge); });
        guideDrawn_ = true;
    } else if (IsRubber(trackCode_)) {
        if (rubberDrawn_) return;
        DrawNow([this](TDC& dc) { DrawRubber(dc, rubber_); });
        rubberDrawn_ = true;
    }
}

// Erasing repeats the same exclusive-or drawing from the same state, so it must run before
// outlines_, guide_ or rubber_ change; otherwise the erase lands elsewhere and leaves traces.
void QRepView::EraseFeedback()
{
    if (outlinesDrawn_) {
        DrawNow([this](TDC& dc) { DrawDragFrames(dc); });
        outlinesDrawn_ = false;
    }
    if (guideDrawn_) {
        DrawNow([this](TDC& dc) { DrawGuides(dc, guide_, trackCode_ != trBandBorder, trackCode_ != trReportEdge); });
        guideDrawn_ = false;
    }
    if (rubberDrawn_) {
        DrawNow([this](TDC& dc) { DrawRubber(dc, rubber_); });
        rubberDrawn_ = false;
    }
}

void QRepView::DrawGuides(TDC& dc, TPoint at, bool vertical, bool horizontal) const
{
    // R2_NOT inverts the pixels, so drawing the same lines twice restores them. The lines span
    // freeRect_, and the old mode is put back afterwards.
    const int old = dc.SetROP2(R2_NOT);
    if (vertical) {
        dc.MoveTo(at.x, freeRect_.top);
        dc.LineTo(at.x, freeRect_.bottom);
    }
    if (horizontal) {
        dc.MoveTo(freeRect_.left, at.y);
        dc.LineTo(freeRect_.right, at.y);
    }
    dc.SetROP2(old);
}

void QRepView::DrawRubber(TDC& dc, const TRect& r) const
{
    const int old = dc.SetROP2(R2_NOT);
    DrawLines(dc, r);
    dc.SetROP2(old);
}

// The dragged corner, edge or border keeps the distance to the pointer it had at the press, so
// the first movement's pixels are not lost however far it went.
TPoint QRepView::PressOffset() const
{
    // For example, tracked_ at (200, 50) and the press at band point (195, 48) give (5, 2). Later
    // positions add this offset to the pointer, so the edge does not jump onto it.
    const TPoint press = ClientToBand(pressPt_);
    return TPoint(tracked_.x - press.x, tracked_.y - press.y);
}

void QRepView::TrackResize(bool first, TPoint band)
{
    const int code = trackCode_;
    // flipX_ and flipY_ mark handles that drag the left or top edge. startPos_ holds the dragged
    // corner in twips and tracked_ holds the same corner in pixels. The limits keep the
    // selection's edges within 0..kMaxTwips.
    if (first) {
        flipX_ = code == tcLeft || code == tcBottomLeft;
        flipY_ = code == tcTop || code == tcTopRight;
        CollectSelectionRects();
        FlipOutlines(flipX_, flipY_);
        const TRect t = hitObject_->TwipsRect();
        startPos_ = TPoint(flipX_ ? t.left : t.right, flipY_ ? t.top : t.bottom);
        const RPPixelGeometry& g = hitObject_->Pixels();
        tracked_ = TPoint(flipX_ ? g.x : g.x + g.width, flipY_ ? g.y : g.y + g.height);
        dragOffset_ = PressOffset();
        const TPoint maxEdge = SelectionMaxEdges(flipX_, flipY_);
        const TPoint minEdge = SelectionMinEdges(flipX_, flipY_);
        upper_ = SnapPointDown(TPoint(startPos_.x + kMaxTwips - maxEdge.x, startPos_.y + kMaxTwips - maxEdge.y));
        lower_ = SnapPointUp(TPoint(startPos_.x - minEdge.x, startPos_.y - minEdge.y));
        // An edge handle moves only one axis: tcTop and tcBottom pin x to the current corner, and
        // tcLeft and tcRight pin y. An empty range, with upper below lower, also pins that axis.
        if (upper_.x < lower_.x || code == tcTop || code == tcBottom) lower_.x = upper_.x = tracked_.x;
        if (upper_.y < lower_.y || code == tcLeft || code == tcRight) lower_.y = upper_.y = tracked_.y;
        // The selection marks are toggled here and again in EndTrack, so the two calls must stay
        // paired.
        ToggleSelectionMarks();
        UpdateWindow();
    }
    // The new corner is the pointer plus the press offset, snapped and then clamped to
    // lower_..upper_. The outlines change only when the corner actually moved.
    TPoint np(band.x + dragOffset_.x, band.y + dragOffset_.y);
    ClampSnapPoint(np);
    ClampPoint(np);
    if (first || np != tracked_) {
        EraseFeedback();
        GrowOutlines(np.x - tracked_.x, np.y - tracked_.y);
        tracked_ = np;
        DrawFeedback();
    }
    // Converted from band to client pixels for the ruler marks.
    trackRect_ = OutlinesBounds();
    const TPoint o = BandOrigin();
    trackRect_.Offset(o.x, o.y);
}

void QRepView::TrackMove(bool first, TPoint band)
{
    const int code = trackCode_;
    if (first) {
        // tcAnchor drags only the hit object; the other move codes drag the whole selection.
        if (code == tcAnchor) OutlineHitObject();
        else CollectSelectionRects();
        const TRect t = hitObject_->TwipsRect();
        startPos_ = TPoint(t.left, t.top);
        tracked_ = TPoint(hitObject_->Pixels().x, hitObject_->Pixels().y);
        dragOffset_ = PressOffset();
        if (code == tcAnchor) {
            lower_ = TPoint(0, 0);
            upper_ = SnapPointDown(TPoint(kMaxTwips - t.Width(), kMaxTwips - t.Height()));
        } else {
            const TRect b = SelectionExtent();
            // The hit object may move only as far as keeps the selection's leftmost and topmost
            // edges at 0 or more. An object at 500 twips in a selection starting at 200 gets
            // lower_.x from 300.
            lower_ = SnapPointUp(TPoint(t.left - b.left, t.top - b.top));
            upper_ = SnapPointDown(TPoint(kMaxTwips - b.right + t.left, kMaxTwips - b.bottom + t.top));
        }
        if (upper_.x < lower_.x) lower_.x = upper_.x = tracked_.x;
        if (upper_.y < lower_.y) lower_.y = upper_.y = tracked_.y;
        if (code != tcAnchor) {
            // A selection that reaches past the hit band cannot move vertically. A single object
            // is limited in y by its section, which the cross-band step below can hand over.
            if (SelectionLeavesHitBand()) lower_.y = upper_.y = tracked_.y;
            if (selection_.size() == 1) upper_.y = SectionLimitY(ActiveSectionIndex());
        }
        ToggleSelectionMarks();
        UpdateWindow();
    }
    TPoint np(band.x + dragOffset_.x, band.y + dragOffset_.y);
    // A single object dragged above its band, or below upper_, passes to the neighbouring band.
    // Upward this happens only when the point fits inside that band's limit. d is the difference
    // of the body tops: with the hit band at 300 and the one above at 100, y = -20 becomes 180.
    if (!first && code != tcAnchor && selection_.size() == 1) {
        const int idx = SectionIndex(hitBand_);
        RPSection* target = nullptr;
        int d = 0;
        if (np.y < 0 && idx > 0) {
            RPSection* above = bands_[static_cast<std::size_t>(idx) - 1];
            d = hitBand_->BodyTop() - above->BodyTop();
            if (np.y + d <= SectionLimitY(idx - 1)) target = above;
        } else if (np.y > upper_.y && idx >= 0 && idx + 1 < static_cast<int>(bands_.size())) {
            RPSection* below = bands_[static_cast<std::size_t>(idx) + 1];
            d = hitBand_->BodyTop() - below->BodyTop();
            target = below;
        }
        if (target) {
            // The outlines keep their place on the screen: in the new band's pixels they lie d lower.
            np.y += d;
            tracked_.y += d;
            OffsetOutlines(0, d);
            // hitBand_ now names the new band, so EndTrack sees an owner that differs from
            // hitBand_ and moves the object there.
            upper_.y = SectionLimitY(SectionIndex(target));
            hitBand_ = target;
        }
    }
    ClampSnapPoint(np);
    ClampPoint(np);
    if (first || np != tracked_) {
        EraseFeedback();
        OffsetOutlines(np.x - tracked_.x, np.y - tracked_.y);
        tracked_ = np;
        DrawFeedback();
    }
    trackRect_ = OutlinesBounds();
    const TPoint o = BandOrigin();
    trackRect_.Offset(o.x, o.y);
}

void QRepView::TrackBorder(bool first, TPoint band)
{
    const int code = trackCode_;
    if (first) {
        // tracked_ starts on the border itself: the corner is at (report width, band height), the
        // report edge at (width, 0) and the band border at (0, band height).
        const int bandHeight = hitBand_ ? hitBand_->BodyBottom() - hitBand_->BodyTop() : 0;
        const int width = report_.PixelWidth();
        tracked_ = code == trBorderCorner ? TPoint(width, bandHeight) : code == trReportEdge ? TPoint(width, 0) : TPoint(0, bandHeight);
        dragOffset_ = PressOffset();
        if (code == trReportEdge) {
            lower_ = TPoint(0, 0);
            upper_ = TPoint(Metrics().widestReport.cx, 0);
        } else if (code == trBandBorder) {
            lower_ = TPoint(0, 0);
            // The band border may go down to kMaxTwips expressed in grid pixels. The corner skips
            // ClampPoint below, so its height and width are checked only by snapping.
            upper_ = TPoint(0, report_.GridY().FromTwips(kMaxTwips));
        } else {
            lower_ = TPoint(-kUnbounded, -kUnbounded);
            upper_ = TPoint(kUnbounded, kUnbounded);
        }
    }
    TPoint np(band.x + dragOffset_.x, band.y + dragOffset_.y);
    // The report edge moves only horizontally.
    if (code == trReportEdge) np.y = 0;
    ClampSnapPoint(np);
    if (code != trBorderCorner) ClampPoint(np);
    const TPoint client = BandToClient(np);
    // DrawGuides gets a vertical line except for band borders and a horizontal one except for the
    // report edge, so the corner shows both lines.
    const TPoint guide(client.x, code == trReportEdge ? 0 : client.y);
    if (first || guide != guide_) {
        EraseFeedback();
        guide_ = guide;
        DrawFeedback();
    }
    tracked_ = np;
    const TPoint o = BandOrigin();
    // The rectangle has zero width for a band border and zero height for the report edge, so only
    // the dragged axis is marked on the rulers.
    trackRect_ = TRect(o.x, o.y, code == trBandBorder ? o.x : client.x, code == trReportEdge ? o.y : client.y);
}

void QRepView::TrackRubber(bool)
{
    EraseFeedback();
    // rubber_ stays unnormalized, from the press to the pointer, so the same figure is redrawn to
    // erase it. AutoScrollStep shifts pressPt_, so the origin follows the scrolled content.
    rubber_ = TRect(pressPt_.x, pressPt_.y, curPt_.x, curPt_.y);
    DrawFeedback();
    trackRect_ = rubber_.Normalized();
}

void QRepView::TrackPlace(bool, TPoint band)
{
    // The frame stays inside the report area: no negative coordinates when it is dragged out to
    // the left of or above the view.
    TPoint np = band;
    ClampSnapPoint(np);
    // Below the drag threshold nothing is drawn; a click places the object at its own size.
    if (placement_ == 0) return;
    // The first movement past the threshold creates the single outline from the origin to the
    // point; after that only its far corner moves.
    if (placement_ == 1) {
        placement_ = 2;
        outlines_.assign(1, TRect(placeOrigin_.x, placeOrigin_.y, np.x, np.y));
        tracked_ = np;
        DrawFeedback();
    } else if (np != tracked_) {
        EraseFeedback();
        outlines_[0].right = np.x;
        outlines_[0].bottom = np.y;
        tracked_ = np;
        DrawFeedback();
    }
    trackRect_ = outlines_[0].Normalized();
    const TPoint o = BandOrigin();
    trackRect_.Offset(o.x, o.y);
}

// --- release ---

void QRepView::EvLButtonUp(unsigned, const TPoint&)
{
    if (dragState_ == 0) return;
    if (dragState_ != 4) {
        // EndTrack is told the gesture moved when at least one movement was tracked, which is
        // state 2 or 3. Only those states showed ruler marks.
        EndTrack(dragState_ != 1);
        if (dragState_ == 2 || dragState_ == 3) {
            if (hRuler_) hRuler_->HideMark();
            if (vRuler_) vRuler_->HideMark();
        }
    }
    KillTimer(kTimerAutoScroll);
    autoScrolling_ = false;
    ReleaseCapture();
    // Only tracked presses can place an object; CreateDroppedObject checks for trToolBand itself.
    if (dragState_ != 4) CreateDroppedObject();
    dragState_ = 0;
    AttrUpdated(AttrUpdate::ApplyPending);
}

void QRepView::EndTrack(bool moved)
{
    const int code = trackCode_;
    // Each branch erases the feedback before changing the model, so the repaint carries no
    // exclusive-or leftovers. A resize without movement changes nothing.
    if (IsResize(code)) {
        if (!moved) return;
        EraseFeedback();
        ToggleSelectionMarks();
        // The corner's change in twips, measured from its start, is applied to every selected
        // object at once.
        const TPoint d = PixelsToTwipsFrom(tracked_, startPos_);
        ResizeSelectionBy(flipX_, flipY_, d.x, d.y);
        SetReportWidth(-1);
        RefreshAllSections();
        AttrUpdated(AttrUpdate::ReloadValues);
        SetModified();
    } else if (IsMove(code)) {
        if (!moved) return;
        EraseFeedback();
        ToggleSelectionMarks();
        const TPoint d = PixelsToTwipsFrom(tracked_, startPos_);
        if (code == tcAnchor) MoveObjectBy(*hitObject_, d.x, d.y);
        else if (hitObject_->Owner() == hitBand_) MoveSelectionBy(d.x, d.y);
        else MoveObjectToBand(*hitBand_, *hitObject_, d.x, d.y);
        SetReportWidth(-1);
        RefreshSection(*hitBand_, -1);
        AttrUpdated(AttrUpdate::ReloadValues);
        SetModified();
    } else if (code == trBorderCorner) {
        if (!moved) return;
        EraseFeedback();
        // The corner sets the report width from x and the hit band's height from y in a single
        // step.
        SetReportWidth(report_.GridX().ToTwips(tracked_.x));
        if (hitBand_) RefreshSection(*hitBand_, report_.GridY().ToTwips(tracked_.y));
        if (selection_.empty()) SetActiveSection(hitBand_);
        AttrUpdated(AttrUpdate::RebuildRows);
        SetModified();
    } else if (code == trReportEdge) {
        if (!moved) return;
        EraseFeedback();
        // Only a width that actually changed marks the report as modified.
        const bool changed = SetReportWidth(report_.GridX().ToTwips(tracked_.x));
        AttrUpdated(AttrUpdate::ReloadValues);
        if (changed) SetModified();
    } else if (code == trBandBorder) {
        if (moved) {
            EraseFeedback();
            if (hitBand_ && RefreshSection(*hitBand_, report_.GridY().ToTwips(tracked_.y))) SetModified();
        }
        // Even a click on a band border without movement makes that band active when nothing is
        // selected.
        if (selection_.empty()) SetActiveSection(hitBand_);
        AttrUpdated(AttrUpdate::RebuildRows);
    } else if (IsRubber(code)) {
        if (moved) {
            EraseFeedback();
            const TRect r = rubber_.Normalized();
            // The normalized client rectangle is converted into each band's own pixels. Unselected
            // objects that intersect it are added to the selection, and objects already selected
            // stay selected.
            for (RPSection* b : bands_) {
                const TPoint a = b->ClientToBand(TPoint(r.left, r.top));
                const TPoint z = b->ClientToBand(TPoint(r.right, r.bottom));
                const TRect br(a.x, a.y, z.x, z.y);
                for (const auto& o : b->Objects()) {
                    if (o->Selected() || !o->Intersects(br)) continue;
                    o->ToggleSelect();
                    selection_.push_back(o.get());
                }
            }
        }
        // A click or drag on an empty band body that selects nothing activates that band.
        if (selection_.empty() && code == trBandBody) SetActiveSection(hitBand_);
        AttrUpdated(AttrUpdate::RebuildRows);
    } else if (code == trToolBand) {
        // Tool placement only removes its frame here; the object is made in CreateDroppedObject.
        EraseFeedback();
    }
}

// --- placement ---

void QRepView::CreateDroppedObject()
{
    // A frame dragged back onto its origin creates nothing. A plain click (placement_ below 2)
    // places the object at the origin with its default size.
    if (trackCode_ != trToolBand || !hitBand_) return;
    const bool framed = placement_ == 2;
    if (framed && tracked_ == placeOrigin_) return;
    std::unique_ptr<RPObject> obj;
    bool useFrame = framed;
    // Tool 5 places a picture, taken from the clipboard or from a file as the dialog chooses.
    if (tool_ == 5) {
        PictureRequest req;
        req.ownSize = !framed;
        auto& dialog = GetRepViewShell().insertPictureDialog;
        // Without a picture dialog hook the press ends with a beep and nothing placed.
        if (!dialog) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        if (!dialog(*this, req)) return;
        if (req.fromClipboard) {
            std::vector<std::uint8_t> bytes;
            if (Clipboard::GetFirstOf(PictureMimeTypes(), bytes) < 0) return;
            auto pic = std::make_unique<RPObjectPicture>();
            if (pic->LoadFromFileBytes(bytes) != 0) return;
            obj = std::move(pic);
        } else {
            std::string path;
            const std::string folder = LastPictureFolder();
            if (!GetOpenFileName(this, GetResString(kStrPictureTitle), GetResString(kStrPictureFilter), path)) return;
            // The folder is kept up to and including the last slash, but only when both the name
            // and the folder are non-empty and the folder has at most 259 characters. "/a/b.wmf"
            // keeps "/a/".
            const std::size_t slash = path.find_last_of('/');
            const std::size_t titleLen = slash == std::string::npos ? path.size() : path.size() - slash - 1;
            const std::size_t folderLen = path.size() - titleLen;
            if (titleLen >= 1 && folderLen >= 1 && folderLen <= 259) LastPictureFolder() = path.substr(0, folderLen);
            else LastPictureFolder().clear();
            (void)folder;
            obj = RPObjectPicture::FromMetafileFile(path);
            if (!obj) return;
        }
        // A picture kept at its own size ignores the dragged frame.
        useFrame = framed && !req.ownSize;
    } else {
        obj = RPObject::Create(tool_ - 1);
        if (!obj) return;
    }
    // direction is +1 for a drag down-right or up-left, -1 for up-right or down-left, and 0 when
    // the drag is purely horizontal or vertical. A drag from (10,10) to (30,0) gives -1.
    int direction = 0;
    if (tracked_.x != placeOrigin_.x && tracked_.y != placeOrigin_.y)
        direction = ((tracked_.x > placeOrigin_.x) == (tracked_.y > placeOrigin_.y)) ? 1 : -1;
    // The corners are ordered, and left and top are converted to twips, never below 0.
    TPoint a = placeOrigin_, b = tracked_;
    if (b.x < a.x) std::swap(a.x, b.x);
    if (b.y < a.y) std::swap(a.y, b.y);
    const int left = std::max(0, report_.GridX().ToTwips(a.x));
    const int top = std::max(0, report_.GridY().ToTwips(a.y));
    int width = obj->TwipsRect().Width();
    int height = obj->TwipsRect().Height();
    if (useFrame) {
        width = report_.GridX().ToTwips(b.x) - left;
        height = report_.GridY().ToTwips(b.y) - top;
    }
    // The far edge is cut back to kMaxTwips; a sum below 0 is cut back the same way.
    if (left + width > kMaxTwips || left + width < 0) width = kMaxTwips - left;
    if (top + height > kMaxTwips || top + height < 0) height = kMaxTwips - top;
    obj->SetPos(TPoint(left, top));
    obj->SetSize(TSize(width, height));
    // Tool 3 lines keep the slant of the drag; only lines with a direction get it.
    if (tool_ == 3 && direction != 0) {
        if (auto* line = dynamic_cast<RPObjectLine*>(obj.get())) line->StoreSlant(direction < 0 ? 1 : 0);
    }
    RPSection& band = *hitBand_;
    // The band takes ownership of the object, and the returned pointer becomes the new selection.
    RPObject* placed = band.AddObject(std::move(obj));
    RefreshSection(band, -1);
    SetReportWidth(-1);
    ClearSelection();
    SelectObject(placed);
    // Unless the tool is locked, the view goes back to the pointer tool after one placement.
    if (!locked_) PostCommand(cmRepPointer);
    SetModified();
}

// --- automatic scrolling ---

void QRepView::EvTimer(unsigned id)
{
    // Timer 1 fires once: it shows the attribute editor again if it was left hidden in state 3.
    if (id == 1) {
        KillTimer(1);
        if (editorHideState_ == 3) {
            editorHideState_ = 0;
            AttrHide(false);
        }
        return;
    }
    if (id != kTimerAutoScroll) return;
    // The drag ended before this tick, so the timer stops.
    if (dragState_ == 0) {
        KillTimer(kTimerAutoScroll);
        autoScrolling_ = false;
        return;
    }
    AutoScrollStep();
}

void QRepView::AutoScrollStep()
{
    const DesignerMetrics& m = Metrics();
    const TPoint p = lastPointer_;
    if (freeRect_.Contains(p)) return;
    // The step is two thirds of the distance outside, clamped between the metric bounds. With
    // bounds 8..64, a pointer 30 px to the left scrolls 20 px. The step is also capped so the
    // position stays within the scroll range.
    auto step = [](int distance, int smallest, int largest) {
        return std::min(std::max(distance * 2 / 3, smallest), largest);
    };
    int loX = 0, hiX = 0, loY = 0, hiY = 0;
    GetScrollRange(SB_HORZ, loX, hiX);
    GetScrollRange(SB_VERT, loY, hiY);
    int dx = 0, dy = 0;
    if (p.x < freeRect_.left) dx = -std::min(step(freeRect_.left - p.x, m.autoScrollMin.cx, m.autoScrollMax.cx), scrollX_);
    else if (p.x >= freeRect_.right) dx = std::min(step(p.x - freeRect_.right + 1, m.autoScrollMin.cx, m.autoScrollMax.cx), hiX - scrollX_);
    if (p.y < freeRect_.top) dy = -std::min(step(freeRect_.top - p.y, m.autoScrollMin.cy, m.autoScrollMax.cy), scrollY_);
    else if (p.y >= freeRect_.bottom) dy = std::min(step(p.y - freeRect_.bottom + 1, m.autoScrollMin.cy, m.autoScrollMax.cy), hiY - scrollY_);
    // At the end of the range nothing moves, but the timer keeps polling for the pointer to move
    // elsewhere.
    if (dx == 0 && dy == 0) {
        SetTimer(kTimerAutoScroll, 120);
        return;
    }
    scrolled_ = false;
    const int code = trackCode_;
    if (IsResize(code) || IsMove(code) || IsBorder(code) || IsRubber(code) || code == trToolBand) {
        EraseFeedback();
        if (dx) {
            SetScrollPos(SB_HORZ, scrollX_ + dx);
            // The change actually made is read back, since the scroll bar may refuse part of it.
            dx = GetScrollPos(SB_HORZ) - scrollX_;
            scrollX_ += dx;
        }
        if (dy) {
            SetScrollPos(SB_VERT, scrollY_ + dy);
            dy = GetScrollPos(SB_VERT) - scrollY_;
            scrollY_ += dy;
        }
        // The view is repainted at once, so that the tracker redraws the feedback over the new
        // content.
        Invalidate(false);
        UpdateWindow();
        // pressPt_ shifts with the content, so the press offset and the rubber origin stay on the
        // same report point.
        pressPt_.x -= dx;
        pressPt_.y -= dy;
        scrolled_ = true;
        curPt_ = p;
        TrackMouse(false);
        DrawFeedback();
    }
    // Codes that draw nothing do not scroll, so their rulers are left as they are.
    if (!scrolled_) dx = dy = 0;
    // State 3 marks a drag that scrolled; the release treats it exactly as state 2.
    if (dragState_ == 2) dragState_ = 3;
    if (dx && hRuler_) hRuler_->RepaintWithMark(trackRect_.left, trackRect_.right);
    if (dy && vRuler_) vRuler_->RepaintWithMark(trackRect_.top, trackRect_.bottom);
    KillTimer(kTimerAutoScroll);
    SetTimer(kTimerAutoScroll, 120);
}

}  // namespace vyn
