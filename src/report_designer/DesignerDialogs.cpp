/*
 * Runs the report designer's modal dialogs: choosing which page and report sections exist, with a
 * drawn preview; duplicating the selected objects in rows and columns; inserting a picture; and
 * setting counts of simulated samples. InstallDesignerDialogs registers one lambda for each dialog
 * in the view and run shells; each lambda copies its request into the dialog's public fields, runs
 * the dialog and copies the results back. The section dialog and its preview button share the
 * five-character flag string gSectionFlags, which reaches the button as its window text.
 * Function-local statics keep the duplicate dialog's position and smart option, and the picture
 * dialog's choices, from one opening to the next.
 */
#include "report_designer/DesignerDialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "controls/TypedNumberEntry.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MsgBox.h"
#include "report_designer/DesignerMetrics.h"
#include "report_designer/QRepView.h"
#include "report_designer/QRepViewShell.h"
#include "reports/RPReport.h"
#include "reports/RPScale.h"

namespace vyn {

namespace {

// String table ids for the duplicate dialog's comment line and refusals; the texts that take a
// number or a letter carry a %d or %c for Subst to fill.
constexpr int kStrNothing = 7880, kStrCount = 7881, kStrConflict = 7882, kStrRow = 7883, kStrColumn = 7884,
              kStrCell = 7885, kStrWrongRows = 7886, kStrWrongColumns = 7887, kStrMaxRows = 7888,
              kStrMaxColumns = 7899;
// Size of the cell grid that copies of cells must stay inside: a copy starting at column c may
// span at most 12 - c columns, and at row r at most 8 - r rows.
constexpr int kPlateColumns = 12, kPlateRows = 8;
// More copies per axis than this cannot fit the report area at any sensible size; refusing
// them keeps the copy loops and the count products small.
constexpr int kMaxCopies = 100;

bool Checked(const TDialog& d, int id)
{
    // A missing control, or one that is not a check box, reads as unchecked; the helpers below
    // ignore a missing control in the same way.
    auto* b = dynamic_cast<TCheckBox*>(d.GetDlgItem(id));
    return b && b->GetCheck() == TCheckBox::BF_CHECKED;
}

void SetChecked(TDialog& d, int id, bool on)
{
    if (auto* b = dynamic_cast<TCheckBox*>(d.GetDlgItem(id))) b->SetCheck(on ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
}

void Enable(TDialog& d, int id, bool on)
{
    if (TWindow* w = d.GetDlgItem(id)) w->EnableWindow(on);
}

void Show(TDialog& d, int id, bool on)
{
    if (TWindow* w = d.GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Replaces the first occurrence of a conversion in a message text.
std::string Subst(std::string text, const char* token, const std::string& value)
{
    const auto at = text.find(token);
    // Replaces exactly two characters, so the token must be a two-character conversion such as %d
    // or %c; a text without the token is returned unchanged.
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The whole text: a length's unit may stand behind many blanks.
std::string DlgText(const TDialog& d, int id) { return d.GetDlgItemText(id); }

// A child's rectangle in its dialog's client coordinates.
TRect ChildRect(const TDialog& d, int id)
{
    TWindow* w = d.GetDlgItem(id);
    if (!w) return TRect();
    const TRect s = w->GetWindowRect();
    // The window rectangle is in screen coordinates. Only its top-left corner is converted and the
    // size is kept, which gives a rectangle ready for MoveWindow. A missing child gives an empty
    // rectangle.
    const TPoint tl = d.ScreenToClient(TPoint(s.left, s.top));
    return TRect(tl.x, tl.y, tl.x + s.Width(), tl.y + s.Height());
}

TRect PercentRect(const TRect& r, int left, int top, int right, int bottom)
{
    const int w = r.Width(), h = r.Height();
    // Takes percentages of the width and height with integer division: r = (0,0,100,50) with
    // 20,10,60,60 gives (20,5,60,30).
    return TRect(r.left + w * left / 100, r.top + h * top / 100, r.left + w * right / 100, r.top + h * bottom / 100);
}

void OutlineRect(TDC& dc, const TRect& r)
{
    // Drawn with the current pen, including the right and bottom edges of r.
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
}

void FillStrip(TDC& dc, const TRect& r, TColor colour)
{
    dc.FillRect(r, TBrush(colour));
    OutlineRect(dc, r);
}

}  // namespace

// --- sections ---

char gSectionFlags[6] = "11111";

void RPSecPictButton::DrawItem(TDrawItem& item)
{
    // Only whole repaints draw; a change of focus or selection alone leaves the picture as it is.
    if (!(item.itemAction & ODA_DRAWENTIRE)) return;
    const std::string text = GetWindowText().substr(0, 5);
    bool flags[5];
    // The window text carries the flags, and a text shorter than five characters turns the rest
    // off. DrawPage reads index 0 as the page header, 1 as the report header, 2 as the repeated
    // rows, 3 as the report footer and 4 as the page footer.
    for (std::size_t i = 0; i < 5; ++i) flags[i] = i < text.size() && text[i] == '1';
    TDC& dc = item.dc;
    const TRect& r = item.rcItem;
    const TRect front = PercentRect(r, 20, 10, 60, 60);
    const TRect back = PercentRect(r, 40, 40, 80, 90);
    dc.FillRect(r, TBrush(RGB(192, 192, 192)));
    // With rows on, two pages are drawn: behind, a following page without the report header; in
    // front, the first page without the report footer. Without rows, a blank page stands behind
    // the single page.
    if (flags[2]) {
        bool following[5] = {flags[0], false, flags[2], flags[3], flags[4]};
        bool first[5] = {flags[0], flags[1], flags[2], false, flags[4]};
        DrawPage(dc, back, following);
        DrawPage(dc, front, first);
    } else {
        const bool none[5] = {false, false, false, false, false};
        DrawPage(dc, back, none);
        DrawPage(dc, front, flags);
    }
}

void RPSecPictButton::DrawPage(TDC& dc, const TRect& page, const bool flags[5])
{
    FillStrip(dc, page, RGB(255, 255, 255));
    // All strips are laid out inside the page less a margin of 7 percent on three sides and 5
    // percent at the bottom. The page header takes the top 15 percent of that area and the page
    // footer the bottom 15 percent.
    const TRect in = PercentRect(page, 7, 7, 93, 95);
    const TRect pageHeader = PercentRect(in, 0, 0, 100, 15);
    const TRect pageFooter = PercentRect(in, 0, 85, 100, 100);
    TRect reportHeader = PercentRect(in, 0, 0, 100, 25);
    if (flags[0]) reportHeader.Offset(0, pageHeader.Height());
    TRect reportFooter;
    TRect row;
    // The height already taken from the top by the headers that are on, so that the next strip
    // starts beneath them.
    int above = (flags[0] ? pageHeader.Height() : 0) + (flags[1] ? reportHeader.Height() : 0);
    if (!flags[2]) {
        // Without rows, the report footer directly follows the headers.
        reportFooter = PercentRect(in, 0, 0, 100, 25);
        reportFooter.Offset(0, above);
    } else {
        row = PercentRect(in, 0, 0, 100, 12);
        row.Offset(0, above);
        reportFooter = PercentRect(in, 0, 75, 100, 100);
        // With rows, the report footer sits in the bottom quarter and is lifted above the page
        // footer when that exists.
        if (flags[4]) reportFooter.Offset(0, -pageFooter.Height());
    }
    if (flags[2] && row.Height() > 0) {
        // Row strips repeat downwards until the next one would cross the inner bottom. The height
        // test and the cap of 100 keep the loop finite when a small button rounds the strip height
        // to zero.
        for (int n = 0; n < 100 && row.bottom <= in.bottom; ++n) {
            FillStrip(dc, row, RGB(255, 0, 0));
            row.Offset(0, row.Height());
        }
    }
    // Painted after the rows, and in this order, so that headers and footers cover any row strip
    // they overlap.
    if (flags[3]) FillStrip(dc, reportFooter, RGB(192, 192, 192));
    if (flags[1]) FillStrip(dc, reportHeader, RGB(128, 128, 128));
    if (flags[0]) FillStrip(dc, pageHeader, RGB(0, 255, 255));
    if (flags[4]) FillStrip(dc, pageFooter, RGB(0, 255, 255));
}

RPSecDlg::RPSecDlg(TWindow* parent, int resId)
    : TDialog(parent, resId), hintLine(new CHintStat(this, 301, 101, 109)), preview(new RPSecPictButton(this, 201))
{
    SetContextHelpId(3335);
    // On each cursor message, the window under the cursor (the first parameter) and the hit-test
    // code (the low word of the second) go to the hint line; the message is answered with 0.
    OnMessage(WM_SETCURSOR, [this](TParam1 p1, TParam2 p2) -> TResult {
        hintLine->OnFocus(reinterpret_cast<TWindow*>(p1), static_cast<int>(p2 & 0xFFFF));
        return 0;
    });
}

void RPSecDlg::SetupWindow()
{
    TDialog::SetupWindow();
    // Check boxes 101 to 105 stand for flags 0 to 4; the preview is given the same string it will
    // draw from.
    for (int i = 0; i < 5; ++i) SetChecked(*this, 101 + i, gSectionFlags[i] == '1');
    preview->SetWindowText(gSectionFlags);
}

TResult RPSecDlg::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    if (notifyCode == BN_CLICKED && id >= 101 && id <= 105) {
        auto* box = dynamic_cast<TCheckBox*>(GetDlgItem(static_cast<int>(id)));
        // An indeterminate box also counts as on, since only the unchecked state clears the flag.
        gSectionFlags[id - 101] = box && box->GetCheck() != TCheckBox::BF_UNCHECKED ? '1' : '0';
        preview->SetWindowText(gSectionFlags);
        // Repainted without erasing, since DrawItem fills the whole button itself.
        preview->Invalidate(false);
        return 0;
    }
    return TDialog::EvCommand(id, control, notifyCode);
}

// --- duplicate objects ---

TPoint& QReplObj::KeptPosition()
{
    // 32767 in both coordinates means no position has been kept yet. The value lives for the whole
    // run and is shared by every instance.
    static TPoint p(32767, 32767);
    return p;
}

bool& QReplObj::KeptSmart()
{
    // The smart option starts on and afterwards follows the state it had when the dialog last
    // closed.
    static bool smart = true;
    return smart;
}

QReplObj::QReplObj(TWindow* parent, int resId) : TDialog(parent, resId)
{
    SetContextHelpId(3336);
    // 108 is the comment line and 109 the cell label, which SetupWindow may show and move.
    new TStatic(this, 108);
    new TStatic(this, 109);
}

void QReplObj::SetupWindow()
{
    TDialog::SetupWindow();
    // The mode is fixed when the dialog opens; OK reads the spacing fields according to this copy,
    // and the hook returns it.
    gridModeUsed = gridMode;
    // Only a kept position moves the dialog; its size and stacking order stay as they are.
    if (KeptPosition().x != 32767 || KeptPosition().y != 32767)
        SetWindowPos(nullptr, KeptPosition().x, KeptPosition().y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const bool cells = cellCount != 0;
    const bool none = objectCount == 0;
    // Row fields are off when nothing is selected, when cells share no row, or when the objects
    // lie in different sections. Column fields are off for the first two reasons only, and the
    // smart option only when cells share neither a row nor a column.
    const bool rowsOff = none || (cells && commonRow == -1) || sectionsDiffer;
    const bool columnsOff = none || (cells && commonColumn == -1);
    const bool smartOff = none || (cells && commonColumn == -1 && commonRow == -1);
    for (int id : {101, 103}) Enable(*this, id, !rowsOff);
    for (int id : {102, 104}) Enable(*this, id, !columnsOff);
    for (int id : {105, 106, 107}) Enable(*this, id, !smartOff);

    SetDlgItemText(101, "1");
    SetDlgItemText(102, "1");
    // Spacings start as a bare count of grid steps in grid mode, and otherwise as a length with
    // its unit.
    const std::string zero = gridMode ? "0" : "0 in";
    SetDlgItemText(103, zero);
    SetDlgItemText(104, zero);
    // In grid mode, each spacing edit keeps its position but takes the width and height of its
    // count edit: 103 follows 101 and 104 follows 102.
    if (gridMode) {
        // Counts of grid steps are as short as the counts of copies.
        for (auto [spacing, count] : {std::pair{103, 101}, std::pair{104, 102}}) {
            const TRect s = ChildRect(*this, spacing), c = ChildRect(*this, count);
            if (TWindow* w = GetDlgItem(spacing)) w->MoveWindow(s.left, s.top, c.Width(), c.Height());
        }
    }
    SetChecked(*this, 105, KeptSmart());
    Show(*this, 106, gridMode);
    Show(*this, 107, !gridMode);

    // The comment line has four cases. Nothing selected, and cells with no common row or column,
    // are shown as warnings; plain objects, and cells sharing a row or column, show the object
    // count.
    if (none) {
        Comment(GetResStringStd(kStrNothing), true);
    } else if (!cells) {
        Comment(Subst(GetResStringStd(kStrCount), "%d", std::to_string(objectCount)), false);
    } else if (commonColumn == -1 && commonRow == -1) {
        Comment(GetResStringStd(kStrConflict), true);
    } else {
        std::string cell;
        // Rows are named by letter and columns by number counted from 1, with the letter clamped
        // to A..Z. Example: commonRow 2 and commonColumn 4 give C and 5.
        const std::string letter(1, static_cast<char>('A' + std::clamp(commonRow, 0, 25)));
        const std::string number = std::to_string(commonColumn + 1);
        if (commonColumn == -1) cell = Subst(GetResStringStd(kStrRow), "%c", letter);
        else if (commonRow == -1) cell = Subst(GetResStringStd(kStrColumn), "%d", number);
        else cell = Subst(Subst(GetResStringStd(kStrCell), "%c", letter), "%d", number);
        if (auto* label = dynamic_cast<TStatic*>(GetDlgItem(109))) {
            label->SetText(cell);
            label->SetColors(RGB(255, 255, 0), RGB(0, 0, 128));
            // The cell label is as wide as its text; the comment starts right of it.
            const TRect r = ChildRect(*this, 109);
            const TRect c = ChildRect(*this, 108);
            // The label gets one base-unit width per character plus 4, at most half the comment
            // line's width: with a base width of 8, a ten-character text gives 84. The comment
            // line then starts half its own height to the right of the label.
            const int width = std::min(static_cast<int>(cell.size()) * GetBaseUnits().cx + 4, c.Width() / 2);
            label->MoveWindow(r.left, r.top, width, r.Height());
            label->ShowWindow(SW_SHOW);
            const int left = r.left + width + c.Height() / 2;
            if (TWindow* comment = GetDlgItem(108)) comment->MoveWindow(left, c.top, c.right - left, c.Height());
        }
        Comment(Subst(GetResStringStd(kStrCount), "%d", std::to_string(objectCount)), false);
    }
}

void QReplObj::Comment(const std::string& text, bool warning)
{
    // Remembers whether the line shows a warning. Yellow on red marks a warning; for other texts
    // the default colours are restored.
    warning_ = warning;
    auto* label = dynamic_cast<TStatic*>(GetDlgItem(108));
    if (!label) return;
    label->SetText(text);
    if (warning) label->SetColors(RGB(255, 255, 0), RGB(255, 0, 0));
    else label->ClearColors();
}

void QReplObj::Refuse(int stringId, int arg, int focusId)
{
    // The message's %d takes arg; then the field to mend gets focus with its whole text selected,
    // so typing replaces it.
    Comment(Subst(GetResStringStd(stringId), "%d", std::to_string(arg)), true);
    if (auto* edit = dynamic_cast<TEdit*>(GetDlgItem(focusId))) {
        edit->SetFocus();
        edit->SetSelection(0, -1);
    }
}

void QReplObj::Normalise(int id)
{
    std::string text = DlgText(*this, id);
    const bool spacing = id == 103 || id == 104;
    // Outside grid mode a spacing is a length, and any text that cannot be read as one becomes "0
    // in".
    if (spacing && !gridModeUsed) {
        int twips = 0;
        if (ParseLengthTwips(text, twips) != 1) text = "0 in";
    } else {
        // A whole number is brought into the field's range; any other text stays as typed, for
        // OK to refuse and the user to mend.
        int v = 0;
        if (ReadTypedWhole(text.c_str(), INT_MIN, INT_MAX, v) != tnNumber) return;
        // Negative numbers become 0, counts are raised to at least 1 and spacings are capped at
        // kMaxTwips. Counts above kMaxCopies stay as they are for OK to refuse. Example: -3
        // becomes 1 in a count field and 0 in a grid spacing field.
        v = std::max(0, v);
        if (!spacing) v = std::max(v, 1);
        else v = std::min(v, kMaxTwips);
        text = std::to_string(v);
    }
    SetDlgItemText(id, text);
}

TResult QReplObj::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    // Fields are normalised when they lose focus, before OK reads them.
    if (id >= 101 && id <= 104 && notifyCode == EN_KILLFOCUS) {
        Normalise(static_cast<int>(id));
        return 0;
    }
    return TDialog::EvCommand(id, control, notifyCode);
}

bool QReplObj::ReadWhole(int id, int low, int high, int& value)
{
    // Any whole number passes here; the checks of OK judge a count's range with their own
    // messages in the comment line. The whole text counts, and is named as it stands.
    const std::string text = GetDlgItemText(id);
    if (ReadTypedWhole(text.c_str(), INT_MIN, INT_MAX, value) == tnNumber) return true;
    TellNotAWholeNumber(this, text, WholeField{low, high});
    if (auto* edit = dynamic_cast<TEdit*>(GetDlgItem(id))) {
        edit->SetFocus();
        edit->SetSelection(0, -1);
    }
    return false;
}

void QReplObj::CmOk()
{
    const bool cells = cellCount != 0;
    // With nothing to copy, or with cells that share no row or column, OK closes as Cancel, which
    // still keeps the state.
    if (objectCount == 0 || (cells && commonColumn == -1 && commonRow == -1)) {
        CmCancel();
        return;
    }
    // A count that is not a whole number stops OK with its own message, before the range checks
    // run.
    if (!ReadWhole(101, 1, kMaxCopies, rows) || !ReadWhole(102, 1, kMaxCopies, columns)) return;
    smart = Checked(*this, 105);
    rowSpacing = columnSpacing = 0;
    if (gridModeUsed) {
        // Grid spacings are counts of steps and are clamped after reading. Outside grid mode, a
        // length that does not read leaves its spacing at 0.
        if (!ReadWhole(103, 0, kMaxTwips, rowSpacing) || !ReadWhole(104, 0, kMaxTwips, columnSpacing)) return;
        rowSpacing = std::clamp(rowSpacing, 0, kMaxTwips);
        columnSpacing = std::clamp(columnSpacing, 0, kMaxTwips);
    } else {
        std::string text = DlgText(*this, 103);
        int twips = 0;
        if (ParseLengthTwips(text, twips) == 1) rowSpacing = twips;
        text = DlgText(*this, 104);
        twips = 0;
        if (ParseLengthTwips(text, twips) == 1) columnSpacing = twips;
    }
    if (rows < 1 || rows > kMaxCopies) return Refuse(kStrWrongRows, 0, 101);
    if (columns < 1 || columns > kMaxCopies) return Refuse(kStrWrongColumns, 0, 102);
    // Copies of cells must stay within the 12 by 8 grid, and the message gives how many still fit.
    // Example: commonColumn 9 with 4 columns gives 13, which is above 12, so the message offers 3.
    if (cells && commonColumn != -1 && columns + commonColumn > kPlateColumns)
        return Refuse(kStrMaxColumns, kPlateColumns - commonColumn, 102);
    if (cells && commonRow != -1 && rows + commonRow > kPlateRows) return Refuse(kStrMaxRows, kPlateRows - commonRow, 101);
    // State is kept only after every check has passed, just before the dialog closes.
    KeepState();
    TDialog::CmOk();
}

void QReplObj::CmCancel()
{
    KeepState();
    TDialog::CmCancel();
}

void QReplObj::KeepState()
{
    // The top-left corner in screen coordinates is what SetupWindow restores at the next opening.
    const TRect r = GetWindowRect();
    KeptPosition() = TPoint(r.left, r.top);
    KeptSmart() = Checked(*this, 105);
}

// --- insert picture ---

int& QRInsertPictDlg::KeptSource()
{
    // Picture choices kept across openings; the hook reads source 0 as the clipboard and size 1 as
    // the picture's own size.
    static int v = 0;
    return v;
}

int& QRInsertPictDlg::KeptSize()
{
    static int v = 0;
    return v;
}

bool& QRInsertPictDlg::KeptHide()
{
    static bool v = false;
    return v;
}

QRInsertPictDlg::QRInsertPictDlg(TWindow* parent, int resId) : TDialog(parent, resId)
{
    SetContextHelpId(3337);
}

int QRInsertPictDlg::Execute()
{
    clipboardPicture_ = ClipboardOffersPicture();
    // With no picture on the clipboard, a fixed size and the hide option kept on, nothing is left
    // to choose: the dialog is not shown and answers OK with source 1 and size 1.
    if (!clipboardPicture_ && sizeFixed && KeptHide()) {
        source = 1;
        size = 1;
        return IDOK;
    }
    return TDialog::Execute();
}

void QRInsertPictDlg::SetupWindow()
{
    TDialog::SetupWindow();
    // A kept clipboard choice applies only while the clipboard offers a picture, and a fixed size
    // overrides the kept size.
    source = clipboardPicture_ ? KeptSource() : 1;
    size = sizeFixed ? 1 : KeptSize();
    SetChecked(*this, 101, source == 0);
    SetChecked(*this, 102, source == 1);
    SetChecked(*this, 103, size == 0);
    SetChecked(*this, 104, size == 1);
    // The clipboard option and the first size option are disabled when they cannot be chosen.
    Enable(*this, 101, clipboardPicture_);
    Enable(*this, 103, !sizeFixed);
    SetChecked(*this, 105, KeptHide());
    if (TWindow* w = GetDlgItem(source == 0 ? 101 : 102)) w->SetFocus();
}

void QRInsertPictDlg::CmOk()
{
    // The second option of each pair decides: if it is checked the value is 1, otherwise 0.
    source = Checked(*this, 102) ? 1 : 0;
    size = Checked(*this, 104) ? 1 : 0;
    KeptSource() = source;
    KeptSize() = size;
    KeptHide() = Checked(*this, 105);
    TDialog::CmOk();
}

void QRInsertPictDlg::CmCancel()
{
    // Cancel keeps only the hide option; source and size keep their last accepted values.
    KeptHide() = Checked(*this, 105);
    TDialog::CmCancel();
}

// --- sample simulation ---

QRFakeSmpls::QRFakeSmpls(TWindow* parent, int resId) : TDialog(parent, resId)
{
    SetContextHelpId(3338);
}

void QRFakeSmpls::SetupWindow()
{
    TDialog::SetupWindow();
    SetDlgItemText(101, std::to_string(fixedCount));
    SetDlgItemText(102, std::to_string(sequentialCount));
}

bool QRFakeSmpls::ReadBack()
{
    // Counts are whole numbers; an empty edit reads as none.
    constexpr WholeField kCount{0, kMaxSamples, true};
    int fixed = 0, sequential = 0;
    // Both counts must pass before either field changes, so a refusal leaves the dialog's counts
    // as they were.
    if (!TakeWholeEdit(*this, 101, kCount, fixed) || !TakeWholeEdit(*this, 102, kCount, sequential)) return false;
    fixedCount = fixed;
    sequentialCount = sequential;
    return true;
}

void QRFakeSmpls::CmOk()
{
    // A refused count keeps the dialog open.
    if (ReadBack()) TDialog::CmOk();
}

void QRFakeSmpls::CmCancel()
{
    // Closed without OK, a refused count is told and keeps the number the dialog opened with.
    ReadBack();
    TDialog::CmCancel();
}

// --- hooks ---

void InstallDesignerDialogs()
{
    QRepViewShell& s = GetRepViewShell();
    s.sectionsDialog = [](QRepView& view, std::string& flags) {
        // The caller's flags are copied in, with missing characters and any character other than 1
        // read as 0. Afterwards all five flags are copied back whether or not OK closed the
        // dialog; the result tells which.
        for (std::size_t i = 0; i < 5; ++i) gSectionFlags[i] = i < flags.size() && flags[i] == '1' ? '1' : '0';
        RPSecDlg dlg(&view);
        const bool ok = dlg.Execute() == IDOK;
        flags.assign(gSectionFlags, 5);
        return ok;
    };
    s.duplicateDialog = [](QRepView& view, DuplicateRequest& req) {
        // Request fields are set before Execute because SetupWindow reads them; the results are
        // written back only on OK.
        QReplObj dlg(&view);
        dlg.objectCount = req.objectCount;
        dlg.gridMode = req.grid;
        dlg.sectionsDiffer = req.sectionsDiffer;
        dlg.cellCount = req.cellCount;
        dlg.commonColumn = req.commonColumn;
        dlg.commonRow = req.commonRow;
        if (dlg.Execute() != IDOK) return false;
        req.grid = dlg.gridModeUsed;
        req.columns = dlg.columns;
        req.rows = dlg.rows;
        req.smart = dlg.smart;
        req.columnSpacing = dlg.columnSpacing;
        req.rowSpacing = dlg.rowSpacing;
        return true;
    };
    s.insertPictureDialog = [](QRepView& view, PictureRequest& req) {
        QRInsertPictDlg dlg(&view);
        // The incoming ownSize fixes the size option; on OK it is replaced by the size chosen.
        dlg.sizeFixed = req.ownSize;
        if (dlg.Execute() != IDOK) return false;
        req.fromClipboard = dlg.source == 0;
        req.ownSize = dlg.size == 1;
        return true;
    };
    GetRPRunShell().fakeSamples = [](int& fixed, int& sequential) {
        // Opened with no parent. The result of Execute is not used: both OK and Cancel store any
        // counts that pass, so the counts are copied back either way.
        QRFakeSmpls dlg(nullptr);
        dlg.fixedCount = fixed;
        dlg.sequentialCount = sequential;
        dlg.Execute();
        fixed = dlg.fixedCount;
        sequential = dlg.sequentialCount;
    };
}

}  // namespace vyn
