/*
 * Draws a plate's samples as rows with a number column, an identification column and a results
 * column, and runs three work modes: plain display, identification entry through a QGEdit, and
 * list modification. The constructor wires the commands and their enablers. Mode changes go
 * through SetMode, which rebuilds the tool bars with UpdateBars and places the edit. Keyboard and
 * mouse selection goes through SetSelIndex, which scrolls, repaints and tells the document, while
 * document events arrive in VnNotify, which adjusts rows_ and current_ without notifying again.
 * The split between identification and results is dragged or keyed and stored in quarter-character
 * units. The printing part lays out each row and stacks any field that does not fit on one line.
 */
#include "views/QLView.h"

#include <algorithm>
#include <cstdio>

#include "controls/QGEdit.h"
#include "document/QDoc.h"
#include "plate/TextFieldCodec.h"
#include "plate/Utilities.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MsgBox.h"
#include "printing/PageSettings.h"
#include "printing/QMethodSummaryPrintout.h"
#include "views/QSView.h"
#include "views/FieldText.h"
#include "views/ViewBitmaps.h"
#include "views/ViewShell.h"

namespace vyn {

// Widths here are in quarter character widths. FitColumns keeps sCurrentWidth up to date for the
// live list, and the destructor copies it into sRememberedWidth for the next list's SetupWindow
// and WantedWidth; zero means nothing is remembered.
int QLView::sRememberedWidth = 0;
int QLView::sCurrentWidth = 0;

namespace {

// The list has no scroll bar of its own drawing; this is the room the layout keeps for one.
constexpr int kScrollBarWidth = 16;
// 88 quarters is 22 characters, so identWidth_ starts at 22 * cw_ unless the least width of 8
// characters is larger.
constexpr int kIdentStart = 88;  // quarter character widths
const TColor kGrey{128, 128, 128}, kLightGrey{192, 192, 192}, kCyan{0, 255, 255}, kRed{255, 0, 0},
    kBlue{0, 0, 255};

// An 8 x 8 pattern of rows alternating 0x11 and 0x44, 1 bits white.
TBitmap FixedPattern()
{
    // Each pattern row is followed by a zero byte, giving two bytes per row of 8 pixels.
    std::vector<std::uint8_t> bits;
    for (int r = 0; r < 8; ++r) {
        bits.push_back(r % 2 ? 0x44 : 0x11);
        bits.push_back(0);
    }
    return TBitmap::FromMonoBits(8, 8, bits);
}

// Returns null when the shell supplies no dialog factory, and the callers then do nothing.
IDocDialogs* Dialogs(TWindow* w) { return GetViewShell().dialogs ? GetViewShell().dialogs(w) : nullptr; }

}  // namespace

QLView::QLView(QDoc& doc, TWindow* parent)
    : TWindow(parent), TView(doc), doc_(doc), plate_(doc.GetPlate()), font_(GetStockFont(ANSI_FIXED_FONT))
{
    TPrintout::SetTitle("Samples");
    // The identification edit stands on the shell's tool bar while identifications are typed;
    // without a shell it stands over the current row.
    TWindow* host = ViewControlHost();
    // Whether the edit's parent is this list decides OnBar, and OnBar decides every later
    // placement of the edit and whether the destructor deletes it.
    edit_ = new QGEdit(host ? host : this, this, cmIdEdit, 17);
    // The edit stays hidden until identification entry has a current row.
    edit_->ShowWindow(SW_HIDE);
    // Measure needs the font chosen above, and it must run before SetupWindow uses the widths.
    Measure();

    OnCommand(cmDeleteSample, [this] {
        QSample* s = Current();
        if (!s) return;
        // The row number is saved before removal, because the following sample moves up into it;
        // the choice is clamped to the new last row.
        const int row = current_;
        doc_.RemoveSample(s);
        // current_ is cleared so that SetSelIndex always sees a change and notifies the document,
        // even when the same row number is chosen again.
        current_ = -1;
        SetSelIndex(std::min(row, rows_ - 1));
    });
    OnCommand(cmIdentifications, [this] {
        if (mode_ == mdIdEntry) {
            edit_->OpenFocused(nullptr);
        } else if (mode_ == mdDisplay) {
            // Identification entry needs a current row, so the first row is chosen when there is
            // none.
            if (current_ < 0 && rows_ > 0) SetSelIndex(0);
            if (OnBar()) {
                // On the bar the edit may not exist yet. It is created once its bar window exists
                // and is sized to the identification column.
                if (!edit_->IsWindow() && edit_->GetParent()->IsWindow()) edit_->Create();
                const TRect r = edit_->GetWindowRect();
                edit_->MoveWindow(0, 0, identWidth_, r.Height());
            }
            SetMode(mdIdEntry);
            FitEditIntoBar();
        }
    });
    // Both buttons pass their own id to the edit.
    for (unsigned id : {cmConfirmEntry, cmCancelEntry}) OnCommand(id, [this, id] { edit_->ConfirmOrCancel(id); });
    OnCommand(cmSampleDefinition, [this] {
        if (!Current()) return;
        if (IDocDialogs* ui = Dialogs(this)) doc_.EditSampleDefinition(*ui, current_, mdListModify);
    });
    OnCommand(cmStopListModify, [this] { if (mode_ == mdListModify) SetMode(mdDisplay); });
    OnCommand(cmListModify, [this] {
        if (mode_ != mdDisplay) return;
        if (current_ < 0 && rows_ > 0) SetSelIndex(0);
        SetMode(mdListModify);
    });
    OnCommand(cmStopIdEntry, [this] {
        if (mode_ != mdIdEntry) return;
        SetFocus();
        SetMode(mdDisplay);
    });
    OnCommand(cmFixSample, [this] {
        QSample* s = Current();
        // Only sequential samples can be fixed. A refusal from the document beeps and keeps the
        // selection; on success the selection moves to the next row, or stays put on the last row.
        if (!s || !s->IsSequential()) return;
        const int row = current_;
        if (!doc_.FixSample(row)) {
            MessageBeep(0);
            return;
        }
        SetSelIndex(row + 1 < rows_ ? row + 1 : row);
    });
    OnCommand(cmShowSampleGraph, [this] {
        QSample* s = Current();
        if (s && s->kind == skQuantitative && GetViewShell().showSampleView) GetViewShell().showSampleView(doc_, current_);
    });
    OnCommand(cmSampleStatus, [this] {
        if (!Current()) return;
        if (IDocDialogs* ui = Dialogs(this)) doc_.ShowSampleStatus(*ui, current_);
    });
    OnCommand(cmHelpContext, [this] {
        if (GetViewShell().help) GetViewShell().help(GetContextHelpId());
    });

    auto enable = [](bool on) { return [on](TCommandEnabler& ce) { ce.Enable(on); }; };
    for (unsigned id = 2001; id <= 2009; ++id) OnCommandEnable(id, enable(true));
    // The list's own show command is checked and the other views' commands are unchecked.
    OnCommandEnable(cmShowPlate, [](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(0); });
    OnCommandEnable(cmShowCurve, [](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(0); });
    OnCommandEnable(cmShowList, [](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(1); });
    OnCommandEnable(cmShowSampleGraph, [this](TCommandEnabler& ce) {
        ce.SetCheck(0);
        ce.Enable(Current() && Current()->kind == skQuantitative);
    });
    OnCommandEnable(cmSampleStatus, [this](TCommandEnabler& ce) { ce.Enable(current_ >= 0); });
    OnCommandEnable(cmDeleteSample, [this](TCommandEnabler& ce) { ce.Enable(mode_ == mdListModify && current_ >= 0); });
    OnCommandEnable(cmFixSample, [this](TCommandEnabler& ce) {
        ce.Enable(mode_ == mdListModify && Current() && Current()->IsSequential());
    });
    OnCommandEnable(cmSampleDefinition, [this](TCommandEnabler& ce) {
        ce.Enable((mode_ == mdListModify || mode_ == mdDisplay) && current_ >= 0);
    });
    OnCommandEnable(cmIdentifications, [this](TCommandEnabler& ce) {
        ce.Enable(mode_ != mdListModify);
        ce.SetCheck(mode_ == mdIdEntry ? 1 : 0);
    });
    OnCommandEnable(cmListModify, [this](TCommandEnabler& ce) { ce.Enable(mode_ == mdDisplay); });
    OnCommandEnable(cmStopListModify, [this](TCommandEnabler& ce) { ce.Enable(mode_ == mdListModify); });
    OnCommandEnable(cmStopIdEntry, [this](TCommandEnabler& ce) { ce.Enable(mode_ == mdIdEntry); });
    // Confirm and cancel also require the edit to hold the keyboard focus.
    for (unsigned id : {cmConfirmEntry, cmCancelEntry})
        OnCommandEnable(id, [this](TCommandEnabler& ce) { ce.Enable(mode_ == mdIdEntry && current_ >= 0 && edit_->HasFocus()); });
}

QLView::~QLView()
{
    if (IsWindow()) Destroy();  // nothing may paint the list while it is taken down
    // Only an edit that sits on the bar is deleted here.
    if (OnBar()) delete edit_;
    ForgetActiveView(this);
    // This hands the list's width on to the next list that is opened.
    sRememberedWidth = sCurrentWidth;
}

// --- metrics and columns ---------------------------------------------------------------------

void QLView::Measure()
{
    TMemoryDC dc;
    dc.SelectObject(font_);
    const TSize s = dc.GetTextExtent("0");
    cw_ = std::max(1, s.cx);
    ch_ = std::max(1, s.cy);
    // A row is 7/5 of the character height, rounded: ch_ 13 gives (91 + 4) / 5 = 19.
    rowHeight_ = (ch_ * 7 + 4) / 5;
    numberWidth_ = cw_ * 4 + 2;
    minIdentWidth_ = cw_ * 8;
    minResultsWidth_ = cw_ * 4;
    margin_ = cw_ / 2;
    identWidth_ = std::max(minIdentWidth_, kIdentStart * cw_ / 4);
    resultsWidth_ = plate_.resultFieldWidth;
    // resultFieldWidth is in quarter characters. With cw_ 8, margin 4 and width 40 this gives 8 +
    // 80 = 88 pixels, and never less than four characters.
    resultsPx_ = std::max(minResultsWidth_, 2 * margin_ + resultsWidth_ * cw_ / 4);
    // The least window width is the scroll room plus the least width of each column.
    minWidth_ = kScrollBarWidth + numberWidth_ + minIdentWidth_ + minResultsWidth_;
    minHeight_ = rowHeight_ * 5 / 2;
}

void QLView::SetupWindow()
{
    TWindow::SetupWindow();
    rows_ = plate_.sampleCount;
    const int preferred = kScrollBarWidth + numberWidth_ + identWidth_ + resultsPx_;
    int parentW = preferred, parentH = minHeight_ * 8;
    if (TWindow* p = GetParent(); p && p->IsWindow()) {
        parentW = p->GetClientRect().Width();
        parentH = p->GetClientRect().Height();
    }
    // The remembered width is turned back into pixels and used only when it lies between the least
    // width and the parent's width. Otherwise the preferred width is used if it fits, else the
    // parent's width, and never less than the least width; a remembered 0 always falls back this
    // way.
    int w = sRememberedWidth * cw_ / 4;
    if (w < minWidth_ || w > parentW) w = (preferred >= minWidth_ && preferred <= parentW) ? preferred : parentW;
    w = std::max(w, minWidth_);
    // The height fills the parent's client area.
    const int h = std::max(parentH, minHeight_);
    MoveWindow(0, 0, w, h);
    SetContextHelpId(kHelpDisplay);
    FitColumns();
}

int QLView::WantedWidth() const
{
    const int preferred = kScrollBarWidth + numberWidth_ + identWidth_ + resultsPx_;
    return std::max(minWidth_, sRememberedWidth > 0 ? sRememberedWidth * cw_ / 4 : preferred);
}

void QLView::FitColumns()
{
    const int clientW = GetClientRect().Width() - kScrollBarWidth;
    // All width not taken by the number and results columns goes to identification; the results
    // column keeps its pixel width.
    identWidth_ = std::max(minIdentWidth_, clientW - resultsPx_ - numberWidth_);
    // The value is rounded up: a 100-px window with cw_ 8 gives (400 + 7) / 8 = 50 quarters.
    sCurrentWidth = (GetWindowRect().Width() * 4 + cw_ - 1) / cw_;
    PlaceEdit();
}

void QLView::SetResultsPixelWidth(int w)
{
    w = std::max(w, minResultsWidth_);
    const int clientW = GetClientRect().Width() - kScrollBarWidth;
    // Identification gets what remains after the requested results width, but never less than its
    // least width. Results then take whatever is left over, so the columns fill the client area
    // exactly unless even the least widths overrun it.
    identWidth_ = std::max(minIdentWidth_, clientW - w - numberWidth_);
    // A window dragged below its least size must not turn the column inside out.
    resultsPx_ = std::max(minResultsWidth_, clientW - numberWidth_ - identWidth_);
    if (titles_) titles_->Repaint();
    PlaceEdit();
}

void QLView::TakeResultsWidthFromPlate()
{
    resultsWidth_ = plate_.resultFieldWidth;
    SetResultsPixelWidth(2 * margin_ + resultsWidth_ * cw_ / 4);
    Invalidate(false);
}

void QLView::StoreResultsWidth()
{
    // Pixels are converted back to quarter characters, rounded up: 88 px with margin 4 and cw_ 8
    // gives (320 + 7) / 8 = 40, which the document receives through SetPresentationMode.
    const int q = ((resultsPx_ - 2 * margin_) * 4 + cw_ - 1) / cw_;
    resultsWidth_ = q;
    doc_.SetPresentationMode(q);
}

void QLView::EvSize(unsigned sizeType, const TSize& size)
{
    TWindow::EvSize(sizeType, size);
    // Scrolling comes first so that top_ is valid for the new height before the edit is placed.
    UpdateScroll();
    FitColumns();
    if (titles_) titles_->Repaint();
    Invalidate(false);
}

void QLView::EvGetMinMaxInfo(TMinMaxInfo& info)
{
    info.minTrackSizeX = minWidth_;
    info.minTrackSizeY = minHeight_;
}

// --- rows ------------------------------------------------------------------------------------

QSample* QLView::Current() const
{
    // Returns null when there is no current row or when the index lies past the plate's sample
    // count.
    return current_ >= 0 && current_ < plate_.sampleCount ? plate_.GetSample(current_) : nullptr;
}

int QLView::VisibleRows() const { return std::max(1, GetClientRect().Height() / rowHeight_); }

TRect QLView::RowRect(int index) const
{
    // Rows above top_ get a negative y, and the rect stops short of the scroll-bar room.
    const int y = (index - top_) * rowHeight_;
    return TRect(0, y, GetClientRect().Width() - kScrollBarWidth, y + rowHeight_);
}

int QLView::RowAt(int y) const
{
    // Returns -1 for a point above the client area or below the last row.
    const int r = top_ + y / rowHeight_;
    return y >= 0 && r < rows_ ? r : -1;
}

void QLView::EnsureVisible()
{
    if (current_ >= 0) {
        // Scrolls only as far as needed: a row above the view becomes the top row, and a row below
        // it becomes the bottom row.
        if (current_ < top_) top_ = current_;
        else if (current_ >= top_ + VisibleRows()) top_ = current_ - VisibleRows() + 1;
    }
    UpdateScroll();
}

void QLView::UpdateScroll()
{
    // This is the last top row that still fills the view; when all rows fit, it is 0.
    const int last = std::max(0, rows_ - VisibleRows());
    top_ = std::clamp(top_, 0, last);
    // top_ is clamped even before the window exists.
    if (!IsWindow()) return;
    SetScrollRange(SB_VERT, 0, last, false);
    SetScrollPos(SB_VERT, top_, true);
}

void QLView::EvVScroll(unsigned code, unsigned pos, TWindow*)
{
    const int old = top_;
    switch (code) {
    case SB_LINEUP: --top_; break;
    case SB_LINEDOWN: ++top_; break;
    case SB_PAGEUP: top_ -= VisibleRows(); break;
    case SB_PAGEDOWN: top_ += VisibleRows(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top_ = static_cast<int>(pos); break;
    case SB_TOP: top_ = 0; break;
    // rows_ lies past the end, and UpdateScroll clamps it to the last full page.
    case SB_BOTTOM: top_ = rows_; break;
    default: return;
    }
    UpdateScroll();
    // With no movement there is no repaint and no edit placement.
    if (top_ == old) return;
    PlaceEdit();
    Invalidate(false);
}

void QLView::SetSelIndex(int index)
{
    // Any index outside the rows means no selection.
    if (index < -1 || index >= rows_) index = -1;
    const int old = current_;
    current_ = index;
    EnsureVisible();
    Invalidate(false);
    SelectionChanged();
    // A deselection is news too: the other views drop the sample's selection.
    if (current_ != old) doc_.NotifySampleSelected(current_);
}

void QLView::SelectionChanged()
{
    PlaceEdit();
    // In identification entry, moving to a new row reopens the edit on that row.
    if (mode_ == mdIdEntry && current_ >= 0) edit_->Open(nullptr);
}

bool QLView::OnBar() const { return edit_->GetParent() != this; }

void QLView::FitEditIntoBar()
{
    // What runs past the bar's right edge is taken off the edit, keeping at least two base units.
    TWindow* bar = edit_->GetParent();
    if (!OnBar() || !bar || !bar->IsWindow() || !edit_->IsWindow()) return;
    const TRect r = bar->ChildRectInClient(*edit_);
    const int over = r.right - bar->GetClientRect().right;
    if (over <= 0) return;
    // The edit keeps at least two base-unit widths. It gives up the overrun plus a quarter of b:
    // with b 12, width 150 and overrun 30 it becomes 150 - 33 = 117.
    const int b = 2 * TDialog::BaseUnitsOf("MS Sans Serif", 8).cx;
    edit_->MoveWindow(r.left, r.top, std::max(b, r.Width() - (b / 4 + over)), r.Height());
    UpdateBars();
}

void QLView::PlaceEdit()
{
    if (!edit_->IsWindow()) return;
    if (OnBar()) {
        // Its gadget shows it; typing needs a current row.
        edit_->EnableWindow(mode_ == mdIdEntry && current_ >= 0);
        return;
    }
    if (mode_ != mdIdEntry || current_ < 0) {
        edit_->ShowWindow(SW_HIDE);
        return;
    }
    const TRect r = RowRect(current_);
    // The edit is inset by one pixel inside the row and inside the column separators.
    edit_->MoveWindow(numberWidth_ + 1, r.top + 1, identWidth_ - 1, r.Height() - 2);
    edit_->ShowWindow(SW_SHOW);
}

bool QLView::VnNotify(int event, long item)
{
    switch (event) {
    case vnPlateChanged: Invalidate(false); break;
    case vnSampleRemoved:
        // The current row stays on its sample: rows below a removed one move up; the removed
        // row itself leaves no row current.
        if (item >= 0 && item < rows_) {
            // The row count is kept locally and mirrors the document's removal. An item outside
            // the rows only rescrolls and repaints.
            --rows_;
            if (item < current_) --current_;
            else if (item == current_) current_ = -1;
        }
        UpdateScroll();
        PlaceEdit();
        Invalidate(true);
        break;
    case vnSampleAdded:
        ++rows_;
        // A sample added at or above the current row pushes that row down by one.
        if (current_ >= 0 && item <= current_) ++current_;
        UpdateScroll();
        Invalidate(true);
        break;
    case vnSampleFocused:
        // The list follows without telling the others again.
        current_ = item >= 0 && item < rows_ ? static_cast<int>(item) : -1;
        EnsureVisible();
        PlaceEdit();
        Invalidate(false);
        break;
    case vnPresentationChanged:
        if (item & 8) TakeResultsWidthFromPlate();
        Invalidate(true);
        break;
    default: break;
    }
    return true;
}

bool QLView::CanClose()
{
    // While another data view keeps the document open, this view closes freely. Only the last data
    // view asks the document and then closes the sample graph views.
    if (doc_.CountDataViews() > 1) return true;
    if (!doc_.CanClose()) return false;
    doc_.CloseSampleGraphViews();
    return true;
}

// --- modes -----------------------------------------------------------------------------------

void QLView::UpdateBars()
{
    // The bars are rebuilt from empty, so nothing from the previous mode remains; an inactive list
    // sends only the tools popup.
    bars_ = QPViewBars{};
    bars_.toolsPopup = ToolsPopup();
    if (mode_ != mdInactive) {
        bars_.installed = true;
        bars_.palette = {cmIdentifications, gdSeparator, cmShowPlate, cmShowList, cmShowCurve, cmShowSampleGraph,
                         cmSampleStatus};
        switch (mode_) {
        case mdIdEntry:
            bars_.mainBar = {gdSeparator, cmCancelEntry, cmConfirmEntry, gdSeparator, cmIdEdit};
            bars_.modeButtonCommand = cmStopIdEntry;
            bars_.modeButtonPicture = 3;
            bars_.pressed = {cmIdentifications};
            break;
        case mdListModify:
            bars_.mainBar = {cmDeleteSample, gdSeparator, cmFixSample, cmSampleDefinition};
            bars_.modeButtonCommand = cmStopListModify;
            bars_.modeButtonPicture = 2;
            bars_.modeButtonPressed = true;
            break;
        default:
            bars_.mainBar = RestingMainBar();
            bars_.modeButtonCommand = cmListModify;
            bars_.modeButtonPicture = 1;
            break;
        }
    }
    if (GetViewShell().barsChanged) GetViewShell().barsChanged(*this, bars_);
}

void QLView::SetMode(int mode)
{
    const int prev = mode_;
    // An unchanged mode does nothing, so repeated activation does not reopen the edit.
    if (mode == prev) return;
    mode_ = mode;
    UpdateBars();
    // Going inactive hides the edit and leaves the help id and selection as they were.
    if (mode == mdInactive) {
        edit_->ShowWindow(SW_HIDE);
        return;
    }
    SetContextHelpId(mode == mdIdEntry ? kHelpIdEntry : mode == mdListModify ? kHelpListModify : kHelpDisplay);
    if (mode == mdDisplay && prev == mdInactive) {
        // The other views take up the current row again.
        const int row = current_;
        // current_ is cleared so that SetSelIndex sees a change and the document is notified
        // again.
        current_ = -1;
        SetSelIndex(row);
        return;
    }
    PlaceEdit();
    if (mode == mdIdEntry) edit_->Open(nullptr);
    Invalidate(false);
}

void QLView::Activated(bool active)
{
    // Activation from inactive enters display mode; a list that is already active only refreshes
    // its bars.
    if (active) {
        if (mode_ == mdInactive) SetMode(mdDisplay);
        else UpdateBars();
        SetActiveView(&doc_, this);
    } else {
        SetMode(mdInactive);
    }
}

void QLView::EditNotify(unsigned code)
{
    // Notifications that arrive with no current row are ignored.
    if (current_ < 0) return;
    QSample* s = Current();
    // When the edit ends, it is reopened on the sample's stored identification. Any other
    // notification writes the edit's text to the sample as it is typed.
    if (code == QGEdit::kEnded) {
        if (s) edit_->Open(s->ident.c_str());
        return;
    }
    doc_.SetSampleName(FittingText(edit_->GetWindowText(), CharLimit(7999)), current_);
}

TResult QLView::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    if (id == cmIdEdit && (control == edit_ || !control)) {  // the edit tells its notify window without naming itself
        if (notifyCode == QGEdit::kEnded || notifyCode == QGEdit::kChanged) EditNotify(notifyCode);
        return 0;
    }
    return TWindow::EvCommand(id, control, notifyCode);
}

void QLView::EvCommandEnable(TCommandEnabler& ce)
{
    // Asked at every idle round while the list is the active view, so the mode gadget keeps
    // naming the work mode; the plain display leaves the gadget to the shell.
    if (GetViewShell().setModeText) {
        if (mode_ == mdListModify) GetViewShell().setModeText(3);
        else if (mode_ == mdIdEntry) GetViewShell().setModeText(4);
    }
    TWindow::EvCommandEnable(ce);
}

// --- painting --------------------------------------------------------------------------------

std::string QLView::NumberText(int index) const
{
    const QSample* s = plate_.GetSample(index);
    if (!s) return {};
    if (s->IsSequential()) {
        char buf[16];
        // The number is two characters wide, so numbers below 10 line up with two-digit numbers.
        std::snprintf(buf, sizeof buf, "%2d", s->SeqNumber());
        return buf;
    }
    return IndexToLetters(index);
}

std::string QLView::ResultText(int index, bool& isText) const
{
    // isText starts true so that a missing sample still reports text.
    isText = true;
    const QSample* s = plate_.GetSample(index);
    return s ? plate_.SampleResultText(*s, isText) : std::string();
}

void QLView::Paint(TDC& dc, bool, TRect&) { Draw(dc); }

void QLView::Draw(TDC& dc)
{
    const TRect rc = GetClientRect();
    dc.FillRect(rc, TBrush(TColor::White));
    for (int i = top_; i < rows_; ++i) {
        const TRect r = RowRect(i);
        // Drawing stops at the first row that starts below the client area.
        if (r.top >= rc.bottom) break;
        DrawRow(dc, r, i);
    }
}

void QLView::DrawRow(TDC& dc, const TRect& rect, int index)
{
    const QSample* s = plate_.GetSample(index);
    if (index < 0 || !s) return;
    dc.SelectObject(font_);
    const bool fixed = s->IsFixed();
    const bool selected = index == current_;
    const TColor oldText = dc.GetTextColor(), oldBk = dc.GetBkColor();
    // The selected row in identification entry is white, or patterned if fixed, so that it stands
    // out from the light grey rows.
    if (selected && mode_ == mdIdEntry) {
        if (fixed) {
            dc.SetTextColor(TColor::Gray);
            dc.SetBkColor(TColor::White);
            dc.FillRect(rect, TBrush(FixedPattern()));
        } else {
            dc.FillRect(rect, TBrush(TColor::White));
        }
    } else if (fixed) {
        dc.SetTextColor(kGrey);
        dc.SetBkColor(kLightGrey);
        dc.FillRect(rect, TBrush(FixedPattern()));
    } else {
        dc.FillRect(rect, TBrush(kLightGrey));
    }
    // The colours are restored so that the later text colours start from the DC's own.
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);

    dc.SelectObject(TPen(kGrey, 0));
    for (int x : {rect.left + numberWidth_, rect.left + numberWidth_ + identWidth_}) {
        dc.MoveTo(x, rect.top + 1);
        dc.LineTo(x, rect.bottom - 2);
    }
    auto bottomLine = [&](TColor c) {
        dc.SelectObject(TPen(c, 0));
        dc.MoveTo(rect.left, rect.bottom - 1);
        dc.LineTo(rect.right, rect.bottom - 1);
    };
    bottomLine(kGrey);
    // A cyan line follows the last fixed sample, and the last row gets a black line over the grey
    // one.
    if (index == plate_.fixedCount - 1) bottomLine(kCyan);
    if (index == rows_ - 1) bottomLine(TColor::Black);

    TRect in = rect;
    in.Inflate(-1, -1);
    TRect num(in.left + 2, in.top, in.left + numberWidth_ - 2, in.bottom);
    // The text rects lie inside the 1-px inset, and the identification and results texts keep
    // margin_ on each side.
    TRect id(in.left + numberWidth_ + margin_, in.top, in.left + numberWidth_ + identWidth_ - margin_, in.bottom);
    TRect res(in.left + numberWidth_ + identWidth_ + margin_, in.top, in.right - margin_, in.bottom);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(s->kind == skQualitative ? kBlue : kRed);
    dc.DrawText(NumberText(index), num, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SetTextColor(TColor::Black);
    dc.DrawText(s->ident, id, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    bool isText = true;
    const std::string result = ResultText(index, isText);
    // Aligned to the right, a number too wide would lose its first digits and read as another
    // number: it shows from its start, and the plate view's mark says it goes on.
    const int markW = std::max(1, dc.GetTextExtent("M").cx / 2);
    // Text results are left-aligned and numbers right-aligned; the overflow mark is half an M
    // wide.
    DrawFieldText(dc, result, res, (isText ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                  ViewBitmaps::OverflowMark(markW, res.Height()));
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);

    // The glyphs: a small mark for an own definition, a triangle for the selected row.
    if (s->HasOwnDefinition()) dc.FillRect(TRect(rect.left + 1, rect.top + 1, rect.left + 4, rect.top + 4), TBrush(kBlue));
    if (selected) {
        dc.SelectObject(TPen(TColor::Black, 0));
        dc.SelectObject(TBrush(TColor::Black));
        // The triangle's half height is a quarter of a row, and at least 2 px.
        const int h = std::max(2, rowHeight_ / 4), y = (rect.top + rect.bottom) / 2;
        TPoint tri[3] = {{rect.left + 1, y - h}, {rect.left + 1 + h, y}, {rect.left + 1, y + h}};
        dc.Polygon(tri, 3);
        if (mode_ == mdIdEntry) dc.FrameRect(TRect(rect.left, rect.top, rect.right - 1, rect.bottom - 2), TBrush(kCyan));
    }
    if (s->colourSet) {
        // Only the low 24 bits of colour are used.
        const TColor c(s->colour & 0xFFFFFF);
        // The swatch is one character wide and a third of a character high, at the right of the
        // results column, with a white top-left edge and a grey bottom-right edge.
        const TRect patch(res.right - 1 - cw_, res.top + 2, res.right - 1, res.top + 2 + ch_ / 3 + 1);
        dc.FillRect(patch, TBrush(c));
        dc.SelectObject(TPen(TColor::White, 0));
        dc.MoveTo(patch.left, patch.bottom - 1);
        dc.LineTo(patch.left, patch.top);
        dc.LineTo(patch.right, patch.top);
        dc.SelectObject(TPen(kGrey, 0));
        dc.MoveTo(patch.right - 1, patch.top + 1);
        dc.LineTo(patch.right - 1, patch.bottom - 1);
        dc.LineTo(patch.left, patch.bottom - 1);
    }
    dc.RestorePen();
    dc.RestoreBrush();
    dc.RestoreFont();
}

// --- mouse -----------------------------------------------------------------------------------

void QLView::DrawDragLine()
{
    const int h = GetClientRect().Height();
    DrawNow([this, h](TDC& dc) {
        // R2_NOT inverts the pixels, so drawing the same line twice removes it; every move
        // therefore redraws the old line before drawing the new one.
        dc.SetROP2(R2_NOT);
        dc.MoveTo(dragX_, 0);
        dc.LineTo(dragX_, h);
        dc.SetROP2(R2_COPYPEN);
    });
}

void QLView::EvLButtonDown(unsigned, const TPoint& p)
{
    const int sep = SeparatorX();
    // A press within margin_ of either side of the separator starts a drag instead of selecting a
    // row.
    overSeparator_ = p.x > sep - margin_ && p.x < sep + margin_;
    SetFocus();
    if (overSeparator_) {
        SetCapture();
        dragging_ = true;
        dragX_ = sep;
        // The offset keeps the line where the separator was, rather than jumping under the
        // pointer.
        dragOffset_ = sep - p.x;
        DrawDragLine();
        return;
    }
    const int row = RowAt(p.y);
    if (row >= 0) SetSelIndex(row);
}

void QLView::EvMouseMove(unsigned, const TPoint& p)
{
    const int sep = SeparatorX();
    SetCursorShape(dragging_ || (p.x > sep - margin_ && p.x < sep + margin_) ? TCursorShape::SizeWE : TCursorShape::Arrow);
    if (!dragging_) return;
    // x is clamped to the client area, and an unchanged x draws nothing.
    const int x = std::clamp(p.x + dragOffset_, 0, GetClientRect().right - 1);
    if (x == dragX_) return;
    DrawDragLine();
    dragX_ = x;
    DrawDragLine();
}

void QLView::EvLButtonUp(unsigned, const TPoint& p)
{
    if (!dragging_) return;
    // The final position is applied and the line erased. Results then get the distance from the
    // line to the right edge less the scroll room: with right 400 and dragX_ 250 that is 134.
    EvMouseMove(0, p);
    DrawDragLine();
    dragging_ = false;
    ReleaseCapture();
    SetResultsPixelWidth(GetClientRect().right - kScrollBarWidth - dragX_);
    StoreResultsWidth();
    Invalidate(true);
}

void QLView::EvLButtonDblClk(unsigned, const TPoint& p)
{
    if (dragging_) return;
    const int row = RowAt(p.y);
    // A double-click selects the row and then acts by mode: in display mode a quantitative sample
    // opens its graph and any other its status; identification entry opens the edit; list
    // modification opens the definition.
    if (row >= 0 && row != current_) SetSelIndex(row);
    QSample* s = Current();
    if (!s) return;
    if (mode_ == mdDisplay) SendCommand(s->kind == skQuantitative ? cmShowSampleGraph : cmSampleStatus);
    else if (mode_ == mdIdEntry) edit_->OpenSelected(s->ident.c_str());
    else if (mode_ == mdListModify) SendCommand(cmSampleDefinition);
}

void QLView::EvRButtonDown(unsigned, const TPoint&) {}

unsigned QLView::EvGetDlgCode(const TMsg*) { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS; }

// --- keys ------------------------------------------------------------------------------------

void QLView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // During a drag only Escape counts: it erases the line and ends the drag with the widths
    // unchanged. Any other key beeps.
    if (dragging_) {
        if (key == VK_ESCAPE) {
            DrawDragLine();
            dragging_ = false;
            ReleaseCapture();
        } else {
            MessageBeep(0);
        }
        return;
    }
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool repeat = (flags & KF_REPEAT) != 0;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (mode_ == mdIdEntry) break;
        // Left widens the results column by margin_ and right narrows it. In identification entry
        // the arrows go to the default handling.
        SetResultsPixelWidth(resultsPx_ + (key == VK_LEFT ? margin_ : -margin_));
        StoreResultsWidth();
        Invalidate(true);
        return;
    case VK_F2:
        if (mode_ == mdIdEntry) {
            edit_->OpenFocused(nullptr);
            return;
        }
        break;
    case VK_ESCAPE:
        // Escape first leaves a work mode; in display mode it drops the selection.
        if (mode_ == mdIdEntry || mode_ == mdListModify) SetMode(mdDisplay);
        else if (current_ >= 0) SetSelIndex(-1);
        return;
    case 'C':
    case 'V':
        if (ctrl && !repeat && (mode_ == mdDisplay || mode_ == mdIdEntry)) {
            key == 'C' ? Copy() : Paste();
            return;
        }
        break;
    case VK_INSERT:
    case VK_DELETE:
        // With Ctrl, Insert copies; with Shift, Insert pastes.
        if ((ctrl || shift) && !repeat && (mode_ == mdDisplay || mode_ == mdIdEntry)) {
            if (ctrl && key == VK_INSERT) Copy();
            else if (shift && key == VK_INSERT) Paste();
            return;
        }
        // A plain Insert or Delete in identification entry asks the document to insert or delete
        // an identification at the row. A zero result beeps, and success reopens the edit.
        if (!ctrl && !shift && mode_ == mdIdEntry && current_ >= 0) {
            const int done = key == VK_INSERT ? doc_.InsertSampleIdent(current_) : doc_.DeleteSampleIdent(current_);
            if (!done) MessageBeep(0);
            else edit_->Open(nullptr);
            return;
        }
        break;
    // Up from no selection (-1) goes to row 0. With no rows, SetSelIndex turns 0 into -1.
    case VK_UP: SetSelIndex(std::max(0, current_ - 1)); return;
    // Down from no selection picks row 0.
    case VK_DOWN: if (rows_ > 0) SetSelIndex(std::min(rows_ - 1, current_ + 1)); return;
    case VK_HOME: if (rows_ > 0) SetSelIndex(0); return;
    case VK_END: if (rows_ > 0) SetSelIndex(rows_ - 1); return;
    case VK_PRIOR: if (rows_ > 0) SetSelIndex(std::max(0, current_ - VisibleRows())); return;
    case VK_NEXT: if (rows_ > 0) SetSelIndex(std::min(rows_ - 1, current_ + VisibleRows())); return;
    default: break;
    }
    TWindow::EvKeyDown(key, repeatCount, flags);
}

void QLView::EvChar(unsigned ch, unsigned repeatCount, unsigned flags)
{
    // Outside identification entry, or during a drag, characters go to the default handler.
    if (mode_ != mdIdEntry || dragging_) return TWindow::EvChar(ch, repeatCount, flags);
    if (ch == VK_RETURN) return;
    if (ch < 32) return TWindow::EvChar(ch, repeatCount, flags);
    // A printable character opens the edit starting with that character.
    if (current_ >= 0) edit_->OpenWithChar(ch);
}

// --- clipboard -------------------------------------------------------------------------------

void QLView::Copy()
{
    const ViewShell& sh = GetViewShell();
    if (!sh.putClipboardText) return;
    // Fixed samples are left out unless the shell asks for them, and nothing is copied when no
    // line results.
    const int from = sh.copyFixedSamples ? 0 : plate_.fixedCount;
    std::string text;
    for (int i = from; i < plate_.sampleCount; ++i)
        if (const QSample* s = plate_.GetSample(i)) text += FormatResultLine(*s, 8000) + "\r\n";
    if (text.empty()) return;
    sh.putClipboardText(text);
}

void QLView::Paste()
{
    const ViewShell& sh = GetViewShell();
    std::string text;
    if (sh.getClipboardText && sh.getClipboardText(text)) doc_.PasteSampleIds(text);
}

// --- printing --------------------------------------------------------------------------------

void QLView::LoadMargins() { LoadKindMargins(pkResults); }
void QLView::StoreMargins() { StoreKindMargins(pkResults); }
void QLView::LoadFont() { LoadKindFont(pkResults); }

void QLView::PrepareHeader()
{
    QMethodSummaryPrintout::FillReportHeader(plate_, doc_.GetDocPath(), header);
    dateText = DateTimeText();
    rowCount = plate_.sampleCount;
    // The printed separator falls after the fixed samples.
    separatorAt = plate_.fixedCount;
}

namespace {

// Whether a row prints its result and the plate's units together.
bool ResultWithUnits(const QPlate& plate, const QSample& s)
{
    // Units print only for a calculated result with no categories, and only when the plate has
    // units.
    return s.resultState == rsCalculated && s.CategoriesEmpty() && !plate.units.empty();
}

}  // namespace

QLView::PrintNeeds QLView::PrintNeedsOf(const TDC& m, const QSample& s) const
{
    // The identification needs a gap on each side. The result needs a gap before it and, when
    // units print, three more gaps plus the units.
    const int gap = PrintXUnits(2);
    bool isText = true;
    const int w = m.GetTextExtent(plate_.SampleResultText(s, isText)).cx;
    PrintNeeds n;
    n.ident = m.GetTextExtent(s.ident).cx + 2 * gap;
    n.result = gap + w + (ResultWithUnits(plate_, s) ? 3 * gap + m.GetTextExtent(plate_.units).cx : 0);
    return n;
}

int QLView::PrintResultWanted(const TDC& m) const
{
    const bool withUnits = !plate_.units.empty();
    return PrintXUnits(plate_.resultFieldWidth) + (withUnits ? 3 * PrintXUnits(2) + m.GetTextExtent(plate_.units).cx : 0);
}

void QLView::SetColumns(int left, int right)
{
    // -1 means there is no measuring DC, and LayPrintRow then uses the wanted width.
    printResultWidth_ = -1;
    if (!DC) return;
    // The widest identification and the widest result of the list.
    PrintNeeds widest;
    for (int i = 0; i < plate_.sampleCount; ++i) {
        if (const QSample* s = plate_.GetSample(i)) {
            const PrintNeeds n = PrintNeedsOf(*DC, *s);
            widest.ident = std::max(widest.ident, n.ident);
            widest.result = std::max(widest.result, n.result);
        }
    }
    // ResultPart receives the page width less the 12-unit number column, the wanted results width
    // and the widest needs of all rows.
    printResultWidth_ = ResultPart(right - left - PrintXUnits(12), PrintResultWanted(*DC), widest.result, widest.ident, PrintXUnits(16));
}

QLView::PrintRowLayout QLView::LayPrintRow(const TDC& m, const QSample& s, int width) const
{
    const int numW = PrintXUnits(12), gap = PrintXUnits(2);
    const int room = width - numW;
    const PrintNeeds needs = PrintNeedsOf(m, s);
    const int column = printResultWidth_ >= 0 ? printResultWidth_ : PrintResultWanted(m);
    PrintRowLayout lay;
    // Both fields fit on one line, so no stacking is needed.
    if (needs.ident + needs.result <= room) {
        // The row splits where the columns do unless a field of its own would be cut there.
        lay.identW = room - ResultPart(room, column, needs.result, needs.ident, PrintXUnits(16));
        return lay;
    }
    // Neither field is ever cut: the row goes on below.
    lay.stacked = true;
    // The line room leaves a gap on each side, and is at least 1.
    const int lineRoom = std::max(1, room - 2 * gap);
    // Without an identification the result begins on the row's first line.
    if (!s.ident.empty()) lay.identLines = WrapToWidth(m, s.ident, lineRoom);
    bool isText = true;
    const std::string result = plate_.SampleResultText(s, isText);
    const bool units = ResultWithUnits(plate_, s);
    const int whole = needs.result - gap;  // the result (and its units) as one line draws it
    // A result that fits on one line stays whole. It is right-aligned for numbers or with units;
    // otherwise it starts at its column, or next to the number column when the column would leave
    // it too little room.
    if (whole <= lineRoom) {
        lay.resultLines.push_back(result);
        lay.rightAligned = units || !isText;
        const int inColumn = room - ResultPart(room, column, needs.result, 0, 0) + gap;
        lay.resultX = numW + (lay.rightAligned || whole > width - numW - inColumn ? gap : inColumn);
    } else {
        // A longer result wraps, with the units appended after a space.
        lay.resultLines = WrapToWidth(m, units ? result + " " + plate_.units : result, lineRoom);
        lay.resultX = numW + gap;
    }
    return lay;
}

int QLView::RowLines(int row) const
{
    const QSample* s = plate_.GetSample(row);
    // Without a measuring DC each row counts as one line.
    if (!s || !DC) return 1;
    return LayPrintRow(*DC, *s, pageRect.Width()).Lines();
}

void QLView::PrintRow(TDC& dc, const TRect& r, int row)
{
    const QSample* s = plate_.GetSample(row);
    if (!s) return;
    const TDC& m = DC ? *DC : dc;
    const int L = std::max(1, lineHeight);
    // The text is centred vertically within the first line.
    const int y = r.top + (std::min(r.Height(), L) - m.GetTextExtent("H").cy) / 2;
    const int numW = PrintXUnits(12), gap = PrintXUnits(2);
    const int unitsW = plate_.units.empty() ? 0 : m.GetTextExtent(plate_.units).cx;
    const PrintRowLayout lay = LayPrintRow(m, *s, r.Width());
    // Non-sequential rows print lower-case letters. Every number ends with a colon and is
    // right-aligned against the number column.
    std::string num = s->IsSequential() ? std::to_string(s->SeqNumber()) : [&] {
        char b[8] = {};
        IndexToLettersLower(b, row);
        return std::string(b);
    }();
    num += ":";
    const unsigned oldAlign = dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.TextOut(r.left + numW, y, num);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int identX = r.left + numW + gap;
    bool isText = true;
    const std::string result = plate_.SampleResultText(*s, isText);
    const int w = m.GetTextExtent(result).cx;
    const bool units = ResultWithUnits(plate_, *s);
    if (lay.stacked) {
        int lineY = y;
        for (const std::string& line : lay.identLines) {
            dc.TextOut(identX, lineY, line);
            lineY += L;
        }
        // A right-aligned stacked result goes on the line after the identification lines, flush
        // right together with its units.
        if (lay.rightAligned) {
            const int x = r.right - (units ? unitsW + 3 * gap : 0) - w;
            dc.TextOut(x, lineY, result);
            if (units) dc.TextOut(r.right - unitsW, lineY, plate_.units);
        } else {
            for (const std::string& line : lay.resultLines) {
                dc.TextOut(r.left + lay.resultX, lineY, line);
                lineY += L;
            }
        }
        dc.SetTextAlign(oldAlign);
        return;
    }
    // The identification is clipped a gap short of the results column.
    TRect identClip(identX, r.top, r.left + numW + lay.identW - gap, r.bottom);
    dc.ExtTextOut(identX, y, ETO_CLIPPED, &identClip, s->ident);
    const int resLeft = r.left + numW + lay.identW;
    TRect resClip(resLeft, r.top, r.right, r.bottom);
    const int start = resLeft + gap;
    // Result and units are right-aligned when they fit after the start; otherwise both start at
    // the column's left and the clip cuts what overflows. Without units, a number is right-aligned
    // only when it fits, and text starts at the left.
    if (units) {
        if (r.right - unitsW - 3 * gap - w >= start) {
            dc.ExtTextOut(r.right - unitsW - 3 * gap - w, y, ETO_CLIPPED, &resClip, result);
            dc.ExtTextOut(r.right - unitsW, y, ETO_CLIPPED, &resClip, plate_.units);
        } else {
            dc.ExtTextOut(start, y, ETO_CLIPPED, &resClip, result);
            dc.ExtTextOut(start + w + 3 * gap, y, ETO_CLIPPED, &resClip, plate_.units);
        }
    } else if (!isText && r.right - w >= start) {
        dc.ExtTextOut(r.right - w, y, ETO_CLIPPED, &resClip, result);
    } else {
        dc.ExtTextOut(start, y, ETO_CLIPPED, &resClip, result);
    }
    dc.SetTextAlign(oldAlign);
}

}  // namespace vyn
