/*
 * The attribute pane chooses what to show from the view's tool, active band and selection, keeps
 * the rows that target has, and lays them out as name, value and button columns. One set of
 * windows, created once by CreateEditorWindows and reached through the QRAttrGlobals pointers,
 * serves every view; CreateFrame makes them real and ShowFor ties them to a view. Views reach the
 * pane only through the hooks InstallViewHooks sets. Changes are kept as the rowsDirty_,
 * valuesDirty_ and blank_ flags and applied while the pane is shown, in the order rebuild, load
 * values, lay out, repaint, resume the edit. At most one row edits at a time, with the shared
 * edit, list and buttons placed over it, and modalDepth_ holds every change to that edit while a
 * modal window is open.
 */
#include "report_designer/AttrEditor.h"

#include <algorithm>

#include "controls/TypedNumberEntry.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GadgetWindow.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MDI.h"
#include "report_designer/AttrControls.h"
#include "report_designer/AttrMulti.h"
#include "report_designer/AttrRows.h"
#include "report_designer/DesignerMetrics.h"
#include "report_designer/QRepView.h"
#include "reports/QRepDoc.h"
#include "reports/RPDefaultAttrs.h"
#include "reports/RPObject.h"
#include "reports/RPReport.h"
#include "reports/RPSection.h"

namespace vyn {

// --- the target ---

int AttrTargetKind(const QRepView& view)
{
    // A chosen placing tool wins over everything (kind 0, its defaults). Next comes an active band
    // (4), then two or more selected objects (2), one object (3), and otherwise the report (1).
    if (view.Tool() != 0) return 0;
    if (view.ActiveBand()) return 4;
    const std::size_t n = view.Selection().size();
    if (n >= 2) return 2;
    if (n == 1) return 3;
    return 1;
}

// Every branch overwrites description. The two statics are returned by reference, so they outlive
// the call.
RPObjAttr& GetAttrTarget(QRepView& view, std::string& description)
{
    // The selection is read at each call, so one binding serves whichever view asks.
    static RPMultiAttr multi;
    static RPObjAttr noAttributes;
    switch (AttrTargetKind(view)) {
    case 0: {
        // Tool numbers start one above the object types, so tool 3 shows the defaults of type 2.
        const int type = view.Tool() - 1;
        description = GetResStringStd(7915) + ObjectTypeName(type);
        switch (type) {
        case otTextBox: return TextBoxDefaults();
        case otRectangle: return RectangleDefaults();
        case otLine: return LineDefaults();
        case otGraph: return GraphDefaults();
        case otPicture: return PictureDefaults();
        default: return noAttributes;
        }
    }
    case 4: description = SectionName(view.SectionIndex(view.ActiveBand())); return *view.ActiveBand();
    case 2:
        // Bound again at each call, so the one shared RPMultiAttr follows the selection of
        // whichever view asked.
        multi.Bind(&view.Selection());
        // For example, three selected objects give string 7916 followed by " (3)".
        description = GetResStringStd(7916) + " (" + std::to_string(view.Selection().size()) + ")";
        return multi;
    // Kind 3 means exactly one object is selected, so front() exists.
    case 3: description = ObjectTypeName(view.Selection().front()->GetType()); return *view.Selection().front();
    default: description = GetResStringStd(7917); return view.Report();
    }
}

// --- construction ---

QRAttrDlg::QRAttrDlg(TWindow* parent) : TWindow(parent), allRows_(MakeAttrRows())
{
    // The designer's clipboard keys reach the pane: while a value is being typed they act on its
    // text, and the report's objects are never cut, copied, pasted or deleted from here.
    for (unsigned id : {cmRepCut, cmRepCopy, cmRepPaste, cmRepDelete})
        OnCommand(id, [id] {
            // With the value edit not focused, these commands do nothing here.
            if (gAttrEdit && gAttrEdit->HasFocus()) gAttrEdit->EditCommand(id);
        });
}

QRAttrDlg::~QRAttrDlg()
{
    // Cleared only when the global still names this pane.
    if (gAttrDlg == this) gAttrDlg = nullptr;
}

QRAttrDlg* QRAttrDlg::CreateEditorWindows(TWindow* mainWindow)
{
    // A later call returns the existing pane, so the windows, the font and the metrics are made
    // only once.
    if (gAttrDlg) return gAttrDlg;
    // A negative height asks for the character height: 9 points at 96 dots per inch is 12 pixels.
    static TFont font("DejaVu Sans", -(9 * 96 / 72));
    gAttrFont = &font;
    {
        TMemoryDC dc;
        dc.SelectObject(font);
        const TSize m = dc.GetTextExtent("M");
        AttrMetrics& a = gAttrMetrics;
        a.cx = m.cx;
        a.cy = m.cy;
        // For example, cy 15 gives rowPad max(2, 2) = 2, rowHeight 17 and stripHeight 19.
        a.rowPad = std::max(2, a.cy / 6);
        a.rowHeight = a.cy + a.rowPad;
        a.stripHeight = a.cy + 2 * a.rowPad;
        a.minNameWidth = dc.GetTextExtent("Border Line Style").cx;
        a.minValueWidth = dc.GetTextExtent("And Contents ").cx;
        a.swatchWidth = a.cx * 4 / 3;
        a.buttonWidth = 2 * a.cx;
        a.halfGap = a.cx / 2;
        // The sizing border, the scroll bar and the caption as the framework draws them.
        const int border = 4, scrollBar = 16, caption = 20;
        // The same columns ComputeColumns lays out: indent cx, name, gap cx, value, half gap,
        // button, half gap. With the borders and scroll bar added, the smallest frame still fits
        // both minimum widths.
        a.minFrameWidth = a.cx + a.minNameWidth + a.cx + a.minValueWidth + a.halfGap + a.buttonWidth + a.halfGap +
                          2 * border + scrollBar;
        // The header and status strips plus three rows, inside the borders and caption.
        a.minFrameHeight = 2 + 2 * a.stripHeight + 3 * a.rowHeight + 2 + 2 * border + caption;
        dc.RestoreFont();
    }
    // A null main window falls back to the application's; with no application the frame has no
    // parent.
    if (!mainWindow)
        if (TApplication* app = TApplication::Current()) mainWindow = app->GetMainWindow();
    // The frame comes first. The edit, list, buttons and swatch are children of the pane, so they
    // can be placed over its rows.
    auto* frame = new QRAttrFrame(mainWindow);
    gAttrFrame = frame;
    gAttrHeader = new QRAttrHd(frame);
    gAttrDlg = new QRAttrDlg(frame);
    gAttrStatus = new QRattrStat(frame);
    gAttrEdit = new QRAttrEdit(gAttrDlg);
    gAttrList = new QRAttrList(gAttrDlg);
    gAttrDropButton = new QRAttrButt(gAttrDlg, idAttrDrop);
    gAttrDropButton->glyph = QRAttrButt::glyphArrow;
    gAttrColor = new QRAttrClr(gAttrDlg);
    gAttrMoreButton = new QRAttrButt(gAttrDlg, idAttrMore);
    gAttrMoreButton->glyph = QRAttrButt::glyphDots;
    return gAttrDlg;
}

void QRAttrDlg::CreateFrame()
{
    // CreateFrame also works when nothing has called CreateEditorWindows yet.
    if (!gAttrFrame) CreateEditorWindows();
    if (!gAttrFrame->IsWindow()) {
        // Only when the window does not exist yet: it is sized, laid out and hidden, and the
        // shared controls stay hidden until a row edit places them.
        gAttrFrame->Create();
        // The first size shows five and a half rows more than the smallest window's three.
        const AttrMetrics& a = gAttrMetrics;
        // For example, rowHeight 17 adds 17 * 11 / 2 = 93 pixels to the smallest height.
        gAttrFrame->MoveWindow(0, 0, a.minFrameWidth + 3 * a.cx, a.minFrameHeight + a.rowHeight * 11 / 2);
        for (TWindow* w : {static_cast<TWindow*>(gAttrEdit), static_cast<TWindow*>(gAttrList),
                           static_cast<TWindow*>(gAttrDropButton), static_cast<TWindow*>(gAttrColor),
                           static_cast<TWindow*>(gAttrMoreButton)})
            w->ShowWindow(SW_HIDE);
        gAttrFrame->ShowWindow(SW_HIDE);
        gAttrFrame->Layout();
    }
    // The font is set on each call without a redraw.
    gAttrEdit->SetWindowFont(*gAttrFont, false);
    gAttrList->SetWindowFont(*gAttrFont, false);
}

// A null view while showing leaves gAttrReport null and the title empty.
static void ShowForImpl(QRepView* view, int show, bool activate)
{
    QRAttrDlg::CreateFrame();
    if (show) {
        // Set before Show, which rebuilds the rows from these globals.
        QRAttrGlobals::gAttrView = view;
        QRAttrGlobals::gAttrReport = view ? &view->Report() : nullptr;
        QRAttrGlobals::gAttrFrame->Show(true, activate);
        std::string title;
        if (view) title = view->Doc().GetTitle();
        QRAttrGlobals::gAttrFrame->SetWindowText(title);
    } else {
        // The frame is hidden before the view and report are cleared.
        QRAttrGlobals::gAttrFrame->Show(false, false);
        QRAttrGlobals::gAttrView = nullptr;
        QRAttrGlobals::gAttrReport = nullptr;
    }
}

void QRAttrDlg::ShowFor(QRepView* view, int show) { ShowForImpl(view, show, true); }
void QRAttrDlg::ShowForNoActivate(QRepView* view, int show) { ShowForImpl(view, show, false); }

// An empty rectangle when the frame has not been created.
TRect QRAttrDlg::GetFrameRect() { return gAttrFrame && gAttrFrame->IsWindow() ? gAttrFrame->GetWindowRect() : TRect(); }

void QRAttrDlg::InstallViewHooks()
{
    QRepViewShell& s = GetRepViewShell();
    // Each hook that opens or shows the pane creates the windows first.
    s.attrOpen = [](QRepView& v, bool open) {
        CreateEditorWindows();
        ShowFor(&v, open ? 1 : 0);
    };
    s.attrShowForView = [](QRepView& v, bool visible) {
        CreateEditorWindows();
        ShowForNoActivate(&v, visible ? 1 : 0);
    };
    // A press in any window reaches the pane, which may end an open edit.
    TWindow::SetPressListener([](TWindow& pressed) {
        if (gAttrDlg) gAttrDlg->PressedElsewhere(pressed);
    });
    // True lets the view go on: there is no pane, it serves another view, or the edit was written.
    // False means the row refused the typed text.
    s.attrCommitEdit = [](QRepView& v) { return !gAttrDlg || gAttrView != &v || gAttrDlg->CommitOpenEdit(); };
    s.attrUpdate = [](QRepView& v, AttrUpdate how) {
        // Requests from a view other than the shown one are ignored.
        if (!gAttrDlg || gAttrView != &v) return;
        switch (how) {
        case AttrUpdate::Reload: gAttrDlg->Reload(1); break;
        case AttrUpdate::ReloadValues: gAttrDlg->Reload(0); break;
        case AttrUpdate::RebuildRows: gAttrDlg->SetRowsDirty(); break;
        case AttrUpdate::ApplyPending: gAttrDlg->Update(); break;
        case AttrUpdate::DropLeftEdit: gAttrDlg->DropLeftEdit(); break;
        }
    };
}

// --- rows ---

SCtrl* QRAttrDlg::CurrentRow() const
{
    // An index of -1, or one past a shortened list, gives null, and callers check for it.
    return currentRow_ >= 0 && currentRow_ < static_cast<int>(shownRows_.size()) ? shownRows_[currentRow_] : nullptr;
}

SCtrl* QRAttrDlg::RowWithCode(int code) const
{
    for (SCtrl* r : shownRows_)
        if (r->code == code) return r;
    return nullptr;
}

void QRAttrDlg::RebuildRows()
{
    // A row being edited keeps the shared controls over it until its edit ends; the rows it
    // stands among are going, so they go with it, and nothing it holds is written.
    if (SCtrl* r = CurrentRow(); r && r->editing) r->EndEdit(1);
    // Every flag and the scroll are reset first. Without a view the target is null, the title
    // empty and no row is shown.
    currentRow_ = -1;
    rowsDirty_ = 0;
    valuesDirty_ = 0;
    topRow_ = 0;
    shownRows_.clear();
    if (!gAttrView) {
        gAttrTarget = nullptr;
        if (gAttrHeader) gAttrHeader->SetTitle(std::string());
        return;
    }
    // New rows need their values. RebuildRows itself does not load them, and callers follow it
    // with ReloadValues.
    valuesDirty_ = 1;
    std::string description;
    gAttrTarget = &GetAttrTarget(*gAttrView, description);
    // shownRows_ keeps the order of allRows_, holding only the codes the target has; each row is
    // told its index among the shown rows.
    for (auto& row : allRows_) {
        if (!gAttrTarget->HasAttr(row->code)) continue;
        row->SetIndex(static_cast<int>(shownRows_.size()));
        shownRows_.push_back(row.get());
    }
    // The first shown row becomes current. With no rows it stays -1.
    if (!shownRows_.empty()) currentRow_ = 0;
    if (gAttrHeader) gAttrHeader->SetTitle(description);
}

void QRAttrDlg::ReloadValues()
{
    for (SCtrl* r : shownRows_) r->LoadValue();
    valuesDirty_ = 0;
    // Without a window only the values change.
    if (IsWindow()) Invalidate(false);
}

void QRAttrDlg::Reload(int rowsToo)
{
    // A rows request adds to any earlier one, so a later values-only reload still rebuilds.
    rowsDirty_ |= rowsToo != 0 ? 1 : 0;
    valuesDirty_ = 1;
    // While hidden, the flags wait for Update or SetShown.
    if (!shown_) return;
    const bool rebuild = rowsDirty_ != 0;
    // With no view the rebuild clears valuesDirty_, so no values are loaded.
    if (rebuild) RebuildRows();
    if (valuesDirty_) ReloadValues();
    if (rebuild) LayoutRows();
    Invalidate(false);
    if (rebuild) ResumeEdit();
}

void QRAttrDlg::BlankRows()
{
    if (!shown_) return;
    // Paint fills the whole client with the face colour instead of rows until Update clears
    // blank_.
    blank_ = 1;
    Invalidate(false);
}

void QRAttrDlg::Update()
{
    if (!shown_) return;
    // Repaints only when something was pending.
    const bool pending = rowsDirty_ || valuesDirty_ || blank_;
    const bool rebuild = rowsDirty_ != 0;
    if (rebuild) RebuildRows();
    if (valuesDirty_) ReloadValues();
    if (rebuild) LayoutRows();
    blank_ = 0;
    if (pending) Invalidate(false);
    if (rebuild) ResumeEdit();
}

void QRAttrDlg::DocTitleChanged(const QRepView& view)
{
    // The pane lives as long as its frame: without it there is no window to name.
    if (gAttrDlg && gAttrFrame && gAttrView == &view) gAttrFrame->SetWindowText(view.Doc().GetTitle());
}

void QRAttrDlg::SetShown(int shown)
{
    // Hiding ends only an edit that DropLeftEdit may end. Showing rebuilds everything whatever the
    // flags say.
    shown_ = shown;
    if (!shown) {
        DropLeftEdit();
        return;
    }
    RebuildRows();
    ReloadValues();
    LayoutRows();
    std::string title;
    if (gAttrView) title = gAttrView->Doc().GetTitle();
    if (gAttrFrame) gAttrFrame->SetWindowText(title);
    ResumeEdit();
}

void QRAttrDlg::SetActive(int active, bool toOwnWindow)
{
    // While a modal window is open, activation changes are ignored, so the edit it writes into
    // stays open.
    if (modalDepth_ > 0) return;
    active_ = active;
    if (active) ResumeEdit();
    // A window of the program may take the activation on the way to a command that saves,
    // closes or prints the report (the press on a tool button, the menu): the edit stays open,
    // what was typed still shown, until that command writes it or a press elsewhere drops it.
    // Another program taking over drops it at once.
    else if (!toOwnWindow) DropLeftEdit();
}

void QRAttrDlg::DropLeftEdit()
{
    // An edit ends here only with the window inactive and no modal open, and it is cancelled: what
    // was typed is dropped.
    if (active_ || modalDepth_ > 0) return;
    if (SCtrl* r = CurrentRow(); r && r->editing) r->EndEdit(1);
}

void QRAttrDlg::PressedElsewhere(TWindow& pressed)
{
    if (modalDepth_ > 0) return;
    SCtrl* r = CurrentRow();
    if (!r || !r->editing) return;
    // Presses inside the frame, on a gadget window or on an MDI child keep the edit, so a toolbar
    // command or the view can still write it.
    for (TWindow* w = &pressed; w; w = w->GetParent())
        if (w == gAttrFrame) return;
    if (dynamic_cast<TGadgetWindow*>(&pressed) || dynamic_cast<TMDIChild*>(&pressed)) return;
    // The press may come before the window hears that it lost the activation: the edit ends
    // now, and nothing is left open to keep.
    r->EndEdit(1);
}

bool QRAttrDlg::CommitOpenEdit()
{
    SCtrl* r = CurrentRow();
    // With nothing open, or a modal running, there is nothing to write and the caller may go on.
    if (!r || !r->editing || modalDepth_ > 0) return true;
    // Writes (0) the edit. On refusal the row is editing again with its text; otherwise the same
    // row starts a fresh edit.
    if (!EndCurrentEdit(0)) return false;
    ResumeEdit();
    return true;
}

bool QRAttrDlg::EndCurrentEdit(int cancel)
{
    // Returns true also when there is no current row.
    SCtrl* r = CurrentRow();
    if (!r) return true;
    // The refused flag is cleared before and after EndEdit, so a stale refusal never counts. A
    // refused row scrolls into view, begins editing again and gets its refused text back to be
    // mended.
    r->refused = 0;
    r->EndEdit(cancel);
    if (!r->refused) return true;
    r->refused = 0;
    EnsureCurrentVisible();
    r->BeginEdit(0);
    if (r->editing && gAttrEdit) KeepRefusedText(*gAttrEdit, r->refusedText);
    return false;
}

// New rows while the window is active (a designer command from the menu or a key, the window
// shown again after the preview) come with no activation of their own: the current row begins
// editing now, so that the keys reach it.
void QRAttrDlg::ResumeEdit()
{
    // Starts only on the current row, and only when it is not already editing.
    if (!active_ || !shown_ || modalDepth_ > 0) return;
    SCtrl* r = CurrentRow();
    if (!r || r->editing) return;
    EnsureCurrentVisible();
    r->BeginEdit(0);
}

TWindow* QRAttrDlg::BeginModal()
{
    // The focus is kept for EndModal, and the depth blocks edit changes until EndModal.
    modalFocus_ = TWindow::GetFocus();
    ++modalDepth_;
    TWindow* main = TApplication::Current() ? TApplication::Current()->GetMainWindow() : nullptr;
    // The main window is disabled only if it was enabled, and EndModal re-enables it only then.
    mainWasEnabled_ = main && main->IsWindow() && main->IsWindowEnabled();
    if (mainWasEnabled_) main->EnableWindow(false);
    return gAttrFrame;
}

void QRAttrDlg::EndModal()
{
    TWindow* main = TApplication::Current() ? TApplication::Current()->GetMainWindow() : nullptr;
    if (mainWasEnabled_ && main) main->EnableWindow(true);
    --modalDepth_;
    // Focus goes back only if that window still exists.
    if (modalFocus_ && modalFocus_->IsWindow()) modalFocus_->SetFocus();
    modalFocus_ = nullptr;
}

// --- geometry ---

void QRAttrDlg::ComputeColumns(const TRect& client)
{
    const AttrMetrics& m = gAttrMetrics;
    // The space is the client width less the indent, the gap, two half gaps and the button. Space
    // 250 splits into name 100 and value 150. The value minimum is kept first; a very narrow
    // client shrinks the name below its minimum, even below zero.
    const int space = client.Width() - (m.cx + m.cx + m.halfGap + m.buttonWidth + m.halfGap);
    nameWidth_ = space * 2 / 5;
    valueWidth_ = space - nameWidth_;
    if (valueWidth_ < m.minValueWidth) {
        valueWidth_ = m.minValueWidth;
        nameWidth_ = space - m.minValueWidth;
    } else if (nameWidth_ < m.minNameWidth) {
        nameWidth_ = m.minNameWidth;
        valueWidth_ = space - m.minNameWidth;
    }
    valueLeft_ = m.cx + nameWidth_ + m.cx;
    buttonLeft_ = valueLeft_ + valueWidth_ + m.halfGap;
}

TRect QRAttrDlg::NameRect(int i) const
{
    const int t = TextTop(i);
    // The name starts one cx from the left edge and is one text line high.
    return TRect(gAttrMetrics.cx, t, gAttrMetrics.cx + nameWidth_, t + gAttrMetrics.cy);
}

TRect QRAttrDlg::ValueRect(int i) const
{
    const int t = TextTop(i);
    return TRect(valueLeft_, t, valueLeft_ + valueWidth_, t + gAttrMetrics.cy);
}

TRect QRAttrDlg::ValueTextRect(int i) const
{
    TRect r = ValueRect(i);
    // The text gives up swatchWidth on the right, the strip ValueSwatchRect returns for the colour
    // swatch.
    r.right -= gAttrMetrics.swatchWidth;
    return r;
}

TRect QRAttrDlg::ValueSwatchRect(int i) const
{
    TRect r = ValueRect(i);
    r.left = r.right - gAttrMetrics.swatchWidth;
    return r;
}

TRect QRAttrDlg::DropListRect(int i, int n) const
{
    const TRect v = ValueRect(i);
    // n lines of cy plus 2 below the value. An n below 1 still gives one line.
    return TRect(v.left, v.bottom, v.right, v.bottom + gAttrMetrics.cy * std::max(n, 1) + 2);
}

TRect QRAttrDlg::ButtonRect(int i) const
{
    const int t = TextTop(i);
    return TRect(buttonLeft_, t, buttonLeft_ + gAttrMetrics.buttonWidth, t + gAttrMetrics.cy);
}

int QRAttrDlg::RowAtPoint(TPoint p) const
{
    if (p.y < 0) return -1;
    // For example, rowHeight 17, y 40 and topRow_ 3 give 40 / 17 + 3 = row 5. Rows past the last
    // give -1.
    const int r = p.y / gAttrMetrics.rowHeight + topRow_;
    return r < static_cast<int>(shownRows_.size()) ? r : -1;
}

void QRAttrDlg::VisibleRowRange(const TRect& r, int& first, int& end) const
{
    const int h = gAttrMetrics.rowHeight;
    // end is exclusive, and the bottom is rounded up so a partly shown row paints: bottom 40 with
    // h 17 gives 3 rows.
    first = std::max(0, r.top / h + topRow_);
    end = std::min((r.bottom + h - 1) / h + topRow_, static_cast<int>(shownRows_.size()));
}

TRect QRAttrDlg::EmptyAreaRect() const
{
    const TRect c = GetClientRect();
    // RowTop of the row count is the line just below the last row.
    const int y = RowTop(static_cast<int>(shownRows_.size()));
    if (y <= c.top) return c;
    if (y >= c.bottom) return TRect();
    return TRect(c.left, y, c.right, c.bottom);
}

void QRAttrDlg::LayoutRows()
{
    if (!IsWindow()) {
        // Without a window the columns come from a 300 by 200 client, and no scroll is set.
        ComputeColumns(TRect(0, 0, 300, 200));
        return;
    }
    TRect c = GetClientRect();
    // Only whole rows count. Twenty rows with eight visible give maxTop 12, which brings the last
    // row to the bottom.
    const int visible = c.Height() / gAttrMetrics.rowHeight;
    const int maxTop = std::max(0, static_cast<int>(shownRows_.size()) - visible);
    if (topRow_ > maxTop) topRow_ = maxTop;
    SetScrollRange(SB_VERT, 0, maxTop, false);
    ShowScrollBar(SB_VERT, maxTop > 0);
    SetScrollPos(SB_VERT, topRow_, true);
    // Read again because showing or hiding the scroll bar changes the client width.
    c = GetClientRect();
    ComputeColumns(c);
    if (SCtrl* r = CurrentRow()) r->Reposition();
}

void QRAttrDlg::EvSize(unsigned sizeType, const TSize& size)
{
    TWindow::EvSize(sizeType, size);
    LayoutRows();
}

void QRAttrDlg::EnsureCurrentVisible()
{
    // At least one, so a pane shorter than a row still scrolls to the current row.
    const int visible = std::max(1, GetClientRect().Height() / gAttrMetrics.rowHeight);
    if (currentRow_ < topRow_) topRow_ = currentRow_;
    else if (currentRow_ >= topRow_ + visible) topRow_ = currentRow_ - visible + 1;
    else return;
    SetScrollPos(SB_VERT, topRow_, true);
    Invalidate(false);
}

// --- painting ---

void QRAttrDlg::Paint(TDC& dc, bool, TRect& rect)
{
    const TColor old = dc.SetBkColor(gAttrFaceColor);
    // An opaque ExtTextOut with no text fills the rectangle with the background colour.
    auto fill = [&dc](const TRect& r) { dc.ExtTextOut(r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, std::string()); };
    if (blank_) {
        fill(GetClientRect());
    } else {
        int first = 0, end = 0;
        VisibleRowRange(rect, first, end);
        // Each row in the update area paints itself, and the part below the last row is filled.
        for (int i = first; i < end; ++i) shownRows_[i]->Paint(dc, rect);
        const TRect empty = EmptyAreaRect() & rect;
        if (!empty.IsEmpty()) fill(empty);
    }
    dc.SetBkColor(old);
}

// --- mouse, scrolling, commands ---

void QRAttrDlg::EvLButtonDown(unsigned, const TPoint& p)
{
    const int row = RowAtPoint(p);
    // A press first writes any open edit; if the row refuses, it stays current. A press below the
    // rows gives -1, so no row edits and the pane keeps the keys.
    if (!EndCurrentEdit(0)) return;
    currentRow_ = row;
    if (SCtrl* r = CurrentRow()) {
        EnsureCurrentVisible();
        r->BeginEdit(1);
    }
}

void QRAttrDlg::EvContextMenu(TWindow* window, int x, int y)
{
    // A right click in the value edit of an expression row (contents, condition) offers the
    // expression wizard, which writes into the edit; the row writes it when its edit ends.
    auto* row = dynamic_cast<SCtrlText*>(CurrentRow());
    auto& wizard = GetRepViewShell().expressionWizard;
    // Any other right click, or a missing wizard or view, gets the default handling.
    if (window != gAttrEdit || !row || !row->editing || !row->hasZoomButton || !gAttrView || !wizard) {
        TWindow::EvContextMenu(window, x, y);
        return;
    }
    // Counted as modal, so activation changes and presses elsewhere leave the edit open while the
    // wizard writes into it.
    BeginModal();
    gAttrEdit->wizardOpen = true;
    wizard(*gAttrView, *gAttrEdit);
    gAttrEdit->wizardOpen = false;
    EndModal();
}

void QRAttrDlg::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // The pane has the keys when no row is being edited (none was current, or its edit went):
    // the keys that move between the rows start editing one.
    switch (key) {
    case VK_DOWN:
    case VK_RETURN: Navigate(cmAttrNext, nullptr); return;
    case VK_UP: Navigate(cmAttrPrev, nullptr); return;
    case VK_TAB: Navigate(GetKeyState(VK_SHIFT) < 0 ? cmAttrPrev : cmAttrNext, nullptr); return;
    default: TWindow::EvKeyDown(key, repeatCount, flags);
    }
}

void QRAttrDlg::EvVScroll(unsigned code, unsigned thumb, TWindow*)
{
    const int h = gAttrMetrics.rowHeight;
    int minPos = 0, maxPos = 0;
    GetScrollRange(SB_VERT, minPos, maxPos);
    int pos = GetScrollPos(SB_VERT);
    // Whole rows less one. Height 100 with h 17 gives (83 + 1) / 17 = 4.
    const int page = ((GetClientRect().Height() - h) + 1) / h;
    switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<int>(thumb); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = maxPos; break;
    case SB_ENDSCROLL: break;
    default: return;
    }
    // Kept within the range.
    SetScrollPos(SB_VERT, std::clamp(pos, minPos, maxPos), true);
    // The rows move once, when the scroll ends, not for every step of the thumb.
    if (code != SB_ENDSCROLL) return;
    const int now = GetScrollPos(SB_VERT);
    if (now == topRow_) return;
    topRow_ = now;
    Invalidate(false);
    if (SCtrl* r = CurrentRow()) r->Reposition();
}

TResult QRAttrDlg::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    // Focus and change notices from the shared edit, and selection from the list, become the
    // commands the current row handles.
    if (id == idAttrEdit && control == gAttrEdit) {
        if (notifyCode == EN_SETFOCUS) id = cmAttrEditFocus;
        else if (notifyCode == EN_CHANGE || notifyCode == EN_UPDATE) id = cmAttrEditChange;
        else return TWindow::EvCommand(id, control, notifyCode);
    } else if (id == idAttrList && control == gAttrList) {
        if (notifyCode == LBN_SELCHANGE) id = cmAttrListSel;
        else return TWindow::EvCommand(id, control, notifyCode);
    }
    switch (id) {
    case idAttrDrop:
    case idAttrMore:
    case cmAttrEditChar:
    case cmAttrEditFocus:
    case cmAttrEditChange:
    case cmAttrListSel:
    case cmAttrListChar:
    case cmAttrListLeave:
    case cmAttrListPick:
        // Only the current row receives them. With none they are dropped.
        if (SCtrl* r = CurrentRow()) r->Command(static_cast<int>(id));
        return 0;
    case cmAttrApply:
    case cmAttrEsc:
    case cmAttrTab:
    case cmAttrBackTab:
    case cmAttrNext:
    case cmAttrPrev: Navigate(id, control); return 0;
    default: return TWindow::EvCommand(id, control, notifyCode);
    }
}

void QRAttrDlg::Navigate(unsigned id, TWindow* control)
{
    SetFocus();
    if (id == cmAttrTab || id == cmAttrBackTab) {
        // Tab walks the edit, drop button and more button of the current row, skipping hidden or
        // disabled ones, and leaves the row only past either end.
        TWindow* ring[] = {gAttrEdit, gAttrDropButton, gAttrMoreButton};
        int at = -1;
        for (int k = 0; k < 3; ++k)
            if (ring[k] == control) at = k;
        if (at >= 0) {
            const int step = id == cmAttrTab ? 1 : -1;
            for (int k = at + step; k >= 0 && k < 3; k += step)
                if (ring[k]->IsWindowVisible() && ring[k]->IsWindowEnabled()) {
                    ring[k]->SetFocus();
                    return;
                }
        }
        id = id == cmAttrTab ? cmAttrNext : cmAttrPrev;
    }
    // Esc cancels; every other move writes the edit. A refusal keeps the row current.
    if (!EndCurrentEdit(id == cmAttrEsc ? 1 : 0)) return;
    if (id == cmAttrNext) ++currentRow_;
    if (id == cmAttrPrev) --currentRow_;
    const int n = static_cast<int>(shownRows_.size());
    // Kept within the rows: next on the last row stays there, and with no rows currentRow_ ends at
    // -1.
    if (currentRow_ < 0) currentRow_ = 0;
    if (currentRow_ >= n) currentRow_ = n - 1;
    if (SCtrl* r = CurrentRow()) {
        EnsureCurrentVisible();
        r->BeginEdit(0);
    }
}

}  // namespace vyn
