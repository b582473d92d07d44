/*
 * Every row of the property grid reads one attribute from the current target and writes it back.
 * LoadValue fills the row's valueText from the target, and Paint draws that text beside the
 * caption. BeginEdit moves the shared edit, list, buttons and swatch over the row's value cell and
 * shows them; Command answers their notifications and opens the row's dialogs between BeginModal
 * and EndModal; Reposition follows a relayout. EndEdit hides those windows, clears the editing
 * state and, unless cancelled or unchanged, writes to the target and reloads. MakeAttrRows builds
 * the fixed set of rows in the order they are shown.
 */
#include "report_designer/AttrRows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/TypedNumberEntry.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ChooseColorDialog.h"
#include "platform/gui/ChooseFontDialog.h"
#include "platform/gui/Dc.h"
#include "platform/gui/MsgBox.h"
#include "report_designer/AttrControls.h"
#include "report_designer/AttrDialogs.h"
#include "report_designer/AttrEditor.h"
#include "report_designer/AttrValues.h"
#include "reports/RPObjAttr.h"

namespace vyn {

namespace {

// Every get and set goes to the current target; without one the neutral interface answers.
RPObjAttr& Target()
{
    // Gets and sets made while there is no target all fall on this one default object, which lives
    // for the rest of the run.
    static RPObjAttr none;
    return QRAttrGlobals::gAttrTarget ? *QRAttrGlobals::gAttrTarget : none;
}

// Hide and ShowNA accept null so a row can pass a shared window that was never created.
void Hide(TWindow* w)
{
    if (w) w->ShowWindow(SW_HIDE);
}

// SW_SHOWNA shows the window without activating it, so the activation does not leave the window
// that has it.
void ShowNA(TWindow* w)
{
    if (w) w->ShowWindow(SW_SHOWNA);
}

// The refusal box for a length: the text comes from NotALengthText, the caption from the string
// table.
void TellNotALength(TWindow* owner, const std::string& typed)
{
    constexpr int kAppCaption = 21090;
    MessageBox(owner, NotALengthText(typed), GetResStringStd(kAppCaption), MB_OK | MB_ICONEXCLAMATION);
}

const TColor kWhite{255, 255, 255};
const TColor kBlack{0, 0, 0};

}  // namespace

// --- the row base ---

SCtrl::SCtrl(int code_, int captionId)
    : code(code_), caption(GetResStringStd(captionId)), hint(GetResStringStd(captionId + 1))
{
}

// The index is the row's position among the shown rows, and all of the editor's geometry is
// computed from it. A row that has just been placed is never in an edit.
void SCtrl::SetIndex(int i)
{
    index = i;
    editing = 0;
}

void SCtrl::Place(TWindow& w, const TRect& r, bool redraw) { w.MoveWindow(r, redraw); }

// The command is posted, not sent, so the editor handles cmAttrApply only after the current
// handler, such as a dialog that has just closed, has returned.
void SCtrl::PostApply()
{
    if (gAttrDlg) gAttrDlg->PostMessage(WM_COMMAND, MAKEWPARAM(cmAttrApply, 0), 0);
}

// Fills every strip of the row opaquely so that nothing from an earlier layout is left: the pad
// above the text, the margins around and between the two cells, then the caption and the value.
// Each strip is skipped when it is empty or lies outside the clip. The caption takes the active
// colour while the row edits; the value is black on white. The DC's colours, mode and font are
// restored before returning.
void SCtrl::Paint(TDC& dc, const TRect& clip)
{
    const QRAttrDlg& d = *gAttrDlg;
    const AttrMetrics& m = gAttrMetrics;
    if (gAttrFont) dc.SelectObject(*gAttrFont);
    const TColor oldBk = dc.SetBkColor(gAttrFaceColor);
    const TColor oldText = dc.GetTextColor();
    const int oldMode = dc.SetBkMode(OPAQUE);
    const int top = d.RowTop(index), tt = d.TextTop(index);
    const TRect client = d.GetClientRect();
    auto part = [&](const TRect& r, const std::string& text) {
        if (r.IsEmpty() || (r & clip).IsEmpty()) return;
        dc.ExtTextOut(r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text);
    };
    // The band from the row's top to its text top, which is rowPad high, is painted across the
    // whole clip width.
    part(TRect(clip.left, top, clip.right, tt), std::string());
    const TRect name = d.NameRect(index), value = d.ValueRect(index);
    part(TRect(client.left, tt, name.left, tt + m.cy), std::string());
    part(TRect(name.right, tt, value.left, tt + m.cy), std::string());
    // The strip runs to the clip's right edge when that is past the client edge, so a clip wider
    // than the client is fully covered.
    part(TRect(value.right, tt, std::max(client.right, clip.right), tt + m.cy), std::string());
    dc.SetTextColor(editing ? gAttrActiveTextColor : kBlack);
    part(name, caption);
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    part(value, valueText);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    if (gAttrFont) dc.RestoreFont();
}

// The hint shown in the status bar is the string after the caption's id (captionId + 1 in the
// constructor). The row's band is invalidated without erasing so the caption repaints in the
// active colour.
void SCtrl::BeginEdit(int)
{
    editing = 1;
    if (gAttrStatus) gAttrStatus->SetText(hint);
    if (gAttrDlg) gAttrDlg->InvalidateRect(TRect(0, gAttrDlg->RowTop(index), gAttrDlg->GetClientRect().right,
                                                 gAttrDlg->RowTop(index) + gAttrMetrics.rowHeight), false);
}

void SCtrl::EndEdit(int)
{
    editing = 0;
    if (gAttrStatus) gAttrStatus->Clear();
    if (gAttrDlg) gAttrDlg->InvalidateRect(TRect(0, gAttrDlg->RowTop(index), gAttrDlg->GetClientRect().right,
                                                 gAttrDlg->RowTop(index) + gAttrMetrics.rowHeight), false);
}

// The edit covers the whole value cell, or only its text part when a button or swatch sits beside
// it. The modify flag is cleared after the text is set, so EndEdit sees as a change only what the
// user types.
void SCtrl::StartValueEdit(int byMouse, bool besideButton)
{
    QRAttrEdit& e = *gAttrEdit;
    e.choiceMode = 0;
    Place(e, besideButton ? gAttrDlg->ValueTextRect(index) : gAttrDlg->ValueRect(index), false);
    e.SetWindowText(valueText);
    e.ClearModify();
    ShowNA(&e);
    e.SetFocus();
    // From the keyboard the whole value is selected, ready to be typed over; a click leaves
    // the caret at the end of the text.
    const int n = static_cast<int>(valueText.size());
    if (byMouse) e.SetSelection(n, n);
    else e.SetSelection(0, n);
}

// The edit shows the value for a row whose value is picked, not typed; no selection is set.
void SCtrl::StartChoiceEdit(bool besideButton)
{
    QRAttrEdit& e = *gAttrEdit;
    e.choiceMode = 1;
    e.SetWindowText(valueText);
    e.ClearModify();
    Place(e, besideButton ? gAttrDlg->ValueTextRect(index) : gAttrDlg->ValueRect(index), false);
    ShowNA(&e);
    e.SetFocus();
}

// --- texts ---

SCtrlText::SCtrlText(int code_, int captionId, bool expression) : SCtrl(code_, captionId)
{
    // An expression row gets both buttons: the drop button opens the zoom dialog and the More
    // button opens FSeleDlg.
    if (expression) hasDialogButton = hasZoomButton = 1;
}

std::string SCtrlText::GetValue() const
{
    // One class serves two attributes: acCondition uses the condition, and every other code uses
    // the contents.
    return code == acCondition ? Target().GetCondition() : Target().GetContents();
}

void SCtrlText::SetValue(const std::string& text)
{
    if (code == acCondition) Target().SetCondition(text);
    else Target().SetContents(text);
}

void SCtrlText::LoadValue() { valueText = GetValue(); }

void SCtrlText::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    if (hasZoomButton) {
        Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), false);
        ShowNA(gAttrDropButton);
    }
    if (hasDialogButton) {
        Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
        ShowNA(gAttrMoreButton);
    }
    // With the zoom button the edit is narrowed to the text rect, so the button keeps the swatch
    // rect.
    StartValueEdit(byMouse, hasZoomButton != 0);
}

// The typed text is read before the base EndEdit and written after it. It is written only when the
// edit was open, not cancelled and modified; the reload then shows what the target actually
// stored.
void SCtrlText::EndEdit(int cancel)
{
    bool take = false;
    std::string text;
    if (editing) {
        if (hasZoomButton) Hide(gAttrDropButton);
        if (hasDialogButton) Hide(gAttrMoreButton);
        Hide(gAttrEdit);
        if (!cancel && gAttrEdit->IsModified()) {
            take = true;
            text = gAttrEdit->GetWindowText();
        }
    }
    SCtrl::EndEdit(cancel);
    if (take) {
        SetValue(text);
        LoadValue();
    }
}

// Both dialogs work on the open edit, not on the target. An accepted zoom puts its text in the
// edit and marks it modified, so the posted apply writes it through EndEdit. The result of
// FSeleDlg is not used here.
void SCtrlText::Command(int id)
{
    if (!hasZoomButton) return;
    if (id == idAttrDrop) {
        TWindow* parent = gAttrDlg->BeginModal();
        QREdZDlg dlg(parent);
        dlg.text = gAttrEdit->GetWindowText();
        const int r = dlg.Execute();
        gAttrDlg->EndModal();
        if (r == IDOK) {
            gAttrEdit->SetWindowText(dlg.text);
            gAttrEdit->SetModify(true);
            PostApply();
        }
    } else if (id == idAttrMore) {
        TWindow* parent = gAttrDlg->BeginModal();
        FSeleDlg dlg(parent);
        dlg.Execute();
        gAttrDlg->EndModal();
    }
}

void SCtrlText::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, hasZoomButton ? gAttrDlg->ValueTextRect(index) : gAttrDlg->ValueRect(index), true);
    if (hasZoomButton) Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), true);
    if (hasDialogButton) Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- whole numbers ---

SCtrlNumber::SCtrlNumber(int code_, int captionId, int minimum_, int maximum_)
    : SCtrl(code_, captionId), minimum(minimum_), maximum(maximum_)
{
}

void SCtrlNumber::LoadValue()
{
    // The no-common-value sentinel leaves the row blank, and current keeps the sentinel.
    current = GetIntAttr(Target(), code);
    if (current == kNoCommonValue) {
        valueText.clear();
        return;
    }
    // The stored number is clamped only when the range is not empty, and current takes the clamped
    // value too. For example, a stored 30 with range 1..24 shows 24; a typed 24 then equals
    // current and nothing is written.
    if (minimum != maximum) current = std::clamp(current, minimum, maximum);
    valueText = std::to_string(current);
}

void SCtrlNumber::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    if (hasDialogButton) {
        Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
        ShowNA(gAttrMoreButton);
    }
    StartValueEdit(byMouse, true);
}

void SCtrlNumber::EndEdit(int cancel)
{
    int number = kNoCommonValue;
    std::string refusing;
    bool wasRefused = false;
    if (editing) {
        if (hasDialogButton) Hide(gAttrMoreButton);
        Hide(gAttrEdit);
        const std::string text = gAttrEdit->GetWindowText();
        // An empty edit changes nothing; any other text must be a whole number, else the row
        // keeps its value and the user is told once the edit has ended. The attribute keeps its
        // own range, so a number beyond it is taken as the bound (30 columns are 24).
        if (!cancel && gAttrEdit->IsModified() &&
            ReadTypedWhole(text.c_str(), WholeField{minimum, maximum, false, true}, number) == tnNotANumber) {
            // The refused text is kept, because the edit is hidden before the message is shown.
            refusing = text;
            wasRefused = true;
        }
    }
    SCtrl::EndEdit(cancel);
    if (wasRefused) {
        refused = 1;
        refusedText = refusing;
        // The message comes after the base EndEdit, so the row is no longer marked as editing
        // while the modal box is up. refused and refusedText tell the editor what was refused.
        TWindow* parent = gAttrDlg->BeginModal();
        TellNotAWholeNumber(parent, refusing, WholeField{minimum, maximum});
        gAttrDlg->EndModal();
        return;
    }
    // number keeps the sentinel when the edit was cancelled, unmodified or gave nothing. A number
    // equal to current is not written.
    if (number != kNoCommonValue && number != current) {
        SetIntAttr(Target(), code, number);
        LoadValue();
    }
}

void SCtrlNumber::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueTextRect(index), true);
    if (hasDialogButton) Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- lengths ---

void SCtrlHeSizes::LoadValue() { valueText = TwipsToInchText(GetIntAttr(Target(), code)); }

void SCtrlHeSizes::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    StartValueEdit(byMouse, false);
}

void SCtrlHeSizes::EndEdit(int cancel)
{
    int result = 0, twips = 0;
    std::string refusing;
    if (editing) {
        Hide(gAttrEdit);
        if (!cancel && gAttrEdit->IsModified()) {
            const std::string text = gAttrEdit->GetWindowText();
            // Only a result of 1 writes. A result of -1, or 0 on a text that is not blank, is
            // refused; 0 on blank text changes nothing.
            result = ParseLengthText(text, twips);
            // An empty edit changes nothing; a text that is no length the row can take (negative,
            // past 22 inches, or no number at all) keeps the value, and the user is told once the
            // edit has ended, as for a whole number.
            if (result == -1 || (result == 0 && text.find_first_not_of(" \t") != std::string::npos)) refusing = text;
        }
    }
    SCtrl::EndEdit(cancel);
    if (!refusing.empty()) {
        refused = 1;
        refusedText = refusing;
        TWindow* parent = gAttrDlg->BeginModal();
        TellNotALength(parent, refusing);
        gAttrDlg->EndModal();
        return;
    }
    // Cancelled or unmodified edits leave result at 0, so only a parsed length reaches the target.
    if (result == 1) {
        SetIntAttr(Target(), code, twips);
        LoadValue();
    }
}

void SCtrlHeSizes::Reposition()
{
    // A length row has no button, so its edit spans the whole value cell.
    if (editing) Place(*gAttrEdit, gAttrDlg->ValueRect(index), true);
}

// --- colours ---

void SCtrlColors::LoadValue()
{
    // current is kept so that EndEdit can skip writing a colour that was not changed.
    current = GetIntAttr(Target(), code);
    valueText = ColorText(current);
}

void SCtrlColors::SyncColorSwatch()
{
    // The whole text, as the row reads it at its end: a fourth number anywhere makes it no colour.
    const std::string text = gAttrEdit->GetWindowText();
    // Empty text shows -1 on the swatch; any other text shows exactly what ParseColorText makes of
    // it, so the swatch and the value written agree.
    gAttrColor->SetColor(text.empty() ? -1 : ParseColorText(text));
}

void SCtrlColors::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
    ShowNA(gAttrMoreButton);
    Place(*gAttrColor, gAttrDlg->ValueSwatchRect(index), false);
    ShowNA(gAttrColor);
    StartValueEdit(byMouse, true);
    SyncColorSwatch();
}

// cmAttrEditChange keeps the swatch in step with each change of the text.
void SCtrlColors::Command(int id)
{
    if (id == cmAttrEditChange) {
        SyncColorSwatch();
    } else if (id == idAttrMore) {
        // The custom colours stay for the run of the program.
        static std::array<TColor, 16> custom{};
        // An unreadable text opens the dialog on 0xFFFFFF. The choice is masked to the low 24 bits
        // and is taken only when it differs from that start, so picking white over an unreadable
        // text leaves the text as it was.
        int initial = ParseColorText(gAttrEdit->GetWindowText());
        if (initial == -1) initial = 0xFFFFFF;
        TWindow* parent = gAttrDlg->BeginModal();
        TChooseColorDialog dlg(parent, TColor(static_cast<std::uint32_t>(initial)), custom);
        const int r = dlg.Execute();
        gAttrDlg->EndModal();
        const int chosen = static_cast<int>(dlg.GetColor().value & 0xFFFFFF);
        if (r == IDOK && chosen != initial) {
            gAttrEdit->SetWindowText(ColorText(chosen));
            gAttrEdit->SetModify(true);
            PostApply();
        }
    }
}

void SCtrlColors::EndEdit(int cancel)
{
    int colour = -1;
    if (editing) {
        Hide(gAttrColor);
        Hide(gAttrMoreButton);
        Hide(gAttrEdit);
        const std::string text = gAttrEdit->GetWindowText();
        // An empty or unreadable text leaves colour at -1, so the value is kept silently, with no
        // message as for numbers and lengths.
        if (!cancel && gAttrEdit->IsModified() && !text.empty()) colour = ParseColorText(text);
        // A colour equal to current is dropped, so nothing is written.
        if (colour == current) colour = -1;
    }
    SCtrl::EndEdit(cancel);
    if (colour >= 0) {
        SetIntAttr(Target(), code, colour);
        LoadValue();
    }
}

void SCtrlColors::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueTextRect(index), true);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
    Place(*gAttrColor, gAttrDlg->ValueSwatchRect(index), true);
}

// --- choices ---

void CopyChoiceToEdit()
{
    QRAttrList& l = *QRAttrGlobals::gAttrList;
    const int sel = l.GetSelIndex();
    QRAttrGlobals::gAttrEdit->SetWindowText(sel >= 0 ? l.GetString(sel) : std::string());
}

// Finds the next entry, after the selected one and wrapping around, whose first letter matches c,
// ignoring ASCII case. Returns 0 for an empty list or no match, 1 when the selection moved, and 2
// when only the selected entry matches. Space instead steps to the next entry, wrapping to the
// first. For example, with Left, Center, Right and Left selected: 'r' selects Right and returns 1,
// while 'l' wraps round to Left at step 3 and returns 2.
int SelectChoiceByChar(int c)
{
    QRAttrList& l = *QRAttrGlobals::gAttrList;
    const int n = l.GetCount();
    if (n < 1) return 0;
    auto upper = [](int ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; };
    c = upper(c);
    if (c == ' ') {
        const int sel = l.GetSelIndex();
        l.SetSelIndex(sel < 0 || sel + 1 >= n ? 0 : sel + 1);
        CopyChoiceToEdit();
        return 1;
    }
    int sel = l.GetSelIndex();
    // With no selection the search starts as if the first entry were selected, so that entry is
    // tried last.
    if (sel < 0) {
        sel = 0;
        l.SetSelIndex(0);
    }
    for (int step = 1; step <= n; ++step) {
        const int i = (sel + step) % n;
        const std::string t = l.GetString(i);
        if (t.empty() || upper(static_cast<unsigned char>(t[0])) != c) continue;
        if (step == n) return 2;
        l.SetSelIndex(i);
        CopyChoiceToEdit();
        return 1;
    }
    return 0;
}

// The texts come from a table per group, and count is fixed when the row is built.
SCtrlChoice::SCtrlChoice(int code_, int captionId, int group)
    : SCtrl(code_, captionId), choices(&ChoiceTexts(group)), count(static_cast<int>(choices->size()))
{
}

void SCtrlChoice::LoadValue()
{
    current = GetIntAttr(Target(), code);
    // A value outside 0..count-1 becomes -1 and shows as a blank.
    if (current < 0 || current >= count) current = -1;
    valueText = current < 0 ? std::string() : (*choices)[current];
}

// The list is shared by all rows, so it is refilled from this row's texts on each edit. The edit
// takes the selected text and its modify flag is then cleared. The list is placed under the row
// but stays hidden until the drop button is used.
void SCtrlChoice::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    QRAttrList& l = *gAttrList;
    l.ClearList();
    for (const std::string& c : *choices) l.AddString(c);
    l.SetSelIndex(current);
    StartChoiceEdit(true);
    CopyChoiceToEdit();
    gAttrEdit->ClearModify();
    Place(l, gAttrDlg->DropListRect(index, count), false);
    Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), false);
    ShowNA(gAttrDropButton);
}

void SCtrlChoice::EndEdit(int cancel)
{
    int sel = -1;
    if (editing) {
        Hide(gAttrEdit);
        Hide(gAttrDropButton);
        Hide(gAttrList);
        sel = gAttrList->GetSelIndex();
    }
    SCtrl::EndEdit(cancel);
    // A selection that is absent or equal to current writes nothing.
    if (!cancel && sel >= 0 && sel != current) {
        current = sel;
        SetIntAttr(Target(), code, sel);
        LoadValue();
    }
}

// The drop button toggles the list. Typing in the edit or the list selects by first letter, and
// focus returning to the edit closes the list.
void SCtrlChoice::Command(int id)
{
    switch (id) {
    case idAttrDrop:
        if (gAttrList->IsWindowVisible()) {
            Hide(gAttrList);
        } else {
            ShowNA(gAttrList);
            gAttrList->SetFocus();
        }
        break;
    case cmAttrEditChar: SelectChoiceByChar(gAttrEdit->lastChar); break;
    case cmAttrEditFocus: Hide(gAttrList); break;
    case cmAttrListSel: CopyChoiceToEdit(); break;
    case cmAttrListChar:
        // A result of 2 also applies, even though the selection did not move.
        if (SelectChoiceByChar(gAttrList->lastChar) != 0) PostApply();
        break;
    case cmAttrListLeave: gAttrEdit->SetFocus(); break;
    case cmAttrListPick: PostApply(); break;
    default: break;
    }
}

void SCtrlChoice::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueTextRect(index), true);
    Place(*gAttrList, gAttrDlg->DropListRect(index, count), true);
    Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), true);
}

// --- font ---

void SCtrlFont::LoadValue()
{
    // targetFont may be null, as the check in BeginEdit allows. changed starts at 0 so that only
    // the dialog can set it.
    targetFont = Target().GetFont();
    valueText = FontValueText(targetFont);
    changed = 0;
}

void SCtrlFont::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    StartChoiceEdit(false);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
    ShowNA(gAttrMoreButton);
    // The working copy starts from the target's font, or from a default RPLogFont when the target
    // has none.
    font = targetFont ? *targetFont : RPLogFont{};
    changed = 0;
}

void SCtrlFont::Command(int id)
{
    if (id != idAttrMore) return;
    TLogFont lf;
    // The dialog is given a negative height in screen pixels. For example, a height of 120 at 96
    // pixels per inch gives -lround(120 * 96 / 720) = -16.
    lf.lfHeight = -static_cast<int>(std::lround(font.height * static_cast<double>(gScreenPpiY) / 720.0));
    lf.lfWidth = font.width;
    lf.lfEscapement = font.escapement;
    lf.lfOrientation = font.orientation;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.italic;
    lf.lfUnderline = font.underline;
    lf.lfStrikeOut = font.strikeOut;
    lf.lfCharSet = font.charSet;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0;
    lf.lfFaceName = font.Face();
    TWindow* parent = gAttrDlg->BeginModal();
    TChooseFontDialog dlg(parent, lf, nullptr);
    const int r = dlg.Execute();
    gAttrDlg->EndModal();
    if (r != IDOK) return;
    const TLogFont& got = dlg.GetLogFont();
    RPLogFont f;
    // The height taken back is the dialog's point size, not the pixel height from the LOGFONT.
    f.height = dlg.GetPointSize();
    f.width = got.lfWidth;
    f.escapement = got.lfEscapement;
    f.orientation = got.lfOrientation;
    f.weight = got.lfWeight;
    f.italic = got.lfItalic;
    f.underline = got.lfUnderline;
    f.strikeOut = got.lfStrikeOut;
    f.charSet = got.lfCharSet;
    f.outPrecision = got.lfOutPrecision;
    f.clipPrecision = got.lfClipPrecision;
    f.quality = got.lfQuality;
    f.pitchAndFamily = got.lfPitchAndFamily;
    f.SetFace(got.lfFaceName);
    font = f;
    changed = 1;
    PostApply();
}

void SCtrlFont::EndEdit(int cancel)
{
    if (editing) {
        Hide(gAttrMoreButton);
        Hide(gAttrEdit);
    }
    SCtrl::EndEdit(cancel);
    // Only an accepted font dialog sets changed, and the write also depends on the result of
    // SameLogFont with the target's font.
    if (!cancel && changed && SameLogFont(targetFont, &font) != 0) {
        Target().SetFont(font);
        LoadValue();
    }
}

void SCtrlFont::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueRect(index), true);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- number format ---

void SCtrlFormat::LoadValue()
{
    // changed is reset on each load, so a reload drops a format that was picked and not yet
    // written.
    format = Target().GetFormat();
    changed = 0;
    valueText = FormatValueText(format);
}

void SCtrlFormat::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    StartChoiceEdit(false);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
    ShowNA(gAttrMoreButton);
    changed = 0;
}

void SCtrlFormat::Command(int id)
{
    if (id != idAttrMore) return;
    TWindow* parent = gAttrDlg->BeginModal();
    QRFmtDlg dlg(parent);
    dlg.format = format;
    const int r = dlg.Execute();
    gAttrDlg->EndModal();
    if (r != IDOK) return;
    // Only a format that differs from the working one and has kind 0..2 is taken. An accepted
    // dialog posts the apply even when it took nothing.
    if (!(dlg.format == format) && dlg.format.kind >= 0 && dlg.format.kind <= 2) {
        format = dlg.format;
        changed = 1;
    }
    PostApply();
}

void SCtrlFormat::EndEdit(int cancel)
{
    if (editing) {
        Hide(gAttrMoreButton);
        Hide(gAttrEdit);
    }
    SCtrl::EndEdit(cancel);
    if (!cancel && changed) {
        Target().SetFormat(format);
        LoadValue();
    }
}

void SCtrlFormat::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueRect(index), true);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- axes ---

void SCtrlAxis::GetValue() { axis = axisIndex == 0 ? Target().GetAxisX() : Target().GetAxisY(); }

void SCtrlAxis::SetValue()
{
    if (axisIndex == 0) Target().SetAxisX(axis);
    else Target().SetAxisY(axis);
}

void SCtrlAxis::LoadValue()
{
    GetValue();
    changed = 0;
    valueText = AxisValueText(axis);
}

void SCtrlAxis::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    StartChoiceEdit(false);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
    ShowNA(gAttrMoreButton);
    changed = 0;
}

void SCtrlAxis::Command(int id)
{
    if (id != idAttrMore) return;
    TWindow* parent = gAttrDlg->BeginModal();
    QRAxisDlg dlg(parent);
    dlg.axisIndex = axisIndex;
    dlg.spec = axis;
    const int r = dlg.Execute();
    gAttrDlg->EndModal();
    if (r != IDOK) return;
    // The dialog's axis is taken only when it differs, its kind is 0..2 and RangeError reports
    // nothing.
    if (!(dlg.spec == axis) && dlg.spec.kind >= 0 && dlg.spec.kind <= 2 && dlg.spec.RangeError() == 0) {
        axis = dlg.spec;
        changed = 1;
    }
    PostApply();
}

void SCtrlAxis::EndEdit(int cancel)
{
    if (editing) {
        Hide(gAttrMoreButton);
        Hide(gAttrEdit);
    }
    SCtrl::EndEdit(cancel);
    if (!cancel && changed) {
        SetValue();
        LoadValue();
    }
}

void SCtrlAxis::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueRect(index), true);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- evaluation context ---

bool SCtrlSource::Complete(const QRSource& s)
{
    switch (s.kind) {
    case srDefault:
    case srGlobal: return true;
    case srCell: return s.row >= 0 && s.column >= 0;
    case srSample: return !s.id.empty();
    default: return false;
    }
}

void SCtrlSource::LoadValue()
{
    // loaded is the target's source as read, used to detect a change; edited is the working copy.
    edited = Target().GetSource();
    loaded = edited;
    valueText = loaded.Describe();
}

void SCtrlSource::BeginEdit(int byMouse)
{
    SCtrl::BeginEdit(byMouse);
    // Each edit starts again from the loaded source, dropping what an earlier, unfinished edit
    // left in edited.
    edited = loaded;
    QRAttrList& l = *gAttrList;
    l.ClearList();
    // The list holds the four kind names, so a list index is a source kind.
    for (int k = 0; k < 4; ++k) l.AddString(QRSource::KindName(k));
    l.SetSelIndex(edited.kind);
    valueText = loaded.Describe();
    StartChoiceEdit(true);
    gAttrEdit->SetWindowText(edited.Describe());
    gAttrEdit->ClearModify();
    Place(l, gAttrDlg->DropListRect(index, 4), false);
    Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), false);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), false);
    ShowNA(gAttrDropButton);
    ShowNA(gAttrMoreButton);
}

void SCtrlSource::TakeListKind()
{
    // The selected kind replaces the working source through Clear, and the edit shows its
    // description.
    edited.Clear(gAttrList->GetSelIndex());
    gAttrEdit->SetWindowText(edited.Describe());
}

void SCtrlSource::Command(int id)
{
    switch (id) {
    case idAttrDrop:
        if (gAttrList->IsWindowVisible()) {
            Hide(gAttrList);
        } else {
            ShowNA(gAttrList);
            gAttrList->SetFocus();
        }
        break;
    case idAttrMore: {
        // Focus goes to the button and the list closes before the modal dialog opens. The dialog
        // starts from the working source, and an accepted result applies only when it is complete.
        gAttrMoreButton->SetFocus();
        Hide(gAttrList);
        TWindow* parent = gAttrDlg->BeginModal();
        QRSrcDlg dlg(parent);
        dlg.kind = edited.kind;
        dlg.cellText = edited.CellName();
        dlg.sampleText = edited.id;
        const int r = dlg.Execute();
        gAttrDlg->EndModal();
        if (r == IDOK) {
            edited.Set(dlg.kind, dlg.cellText, dlg.sampleText);
            gAttrList->SetSelIndex(edited.kind);
            gAttrEdit->SetWindowText(edited.Describe());
            if (Complete(edited)) PostApply();
        }
        break;
    }
    case cmAttrEditChar:
    case cmAttrListChar:
        if (SelectChoiceByChar(id == cmAttrEditChar ? gAttrEdit->lastChar : gAttrList->lastChar) != 0) {
            TakeListKind();
            gAttrEdit->SetFocus();
        }
        break;
    case cmAttrEditFocus: Hide(gAttrList); break;
    case cmAttrListSel:
        if (gAttrList->GetSelIndex() != edited.kind) TakeListKind();
        break;
    case cmAttrListLeave: gAttrEdit->SetFocus(); break;
    // A complete source is applied; an incomplete one, such as a cell kind without a row, posts
    // the More command so that its details can be asked for.
    case cmAttrListPick:
        if (edited.kind >= 0 && Complete(edited)) PostApply();
        else gAttrDlg->PostMessage(WM_COMMAND, MAKEWPARAM(idAttrMore, 0), 0);
        break;
    default: break;
    }
}

void SCtrlSource::EndEdit(int cancel)
{
    if (editing) {
        Hide(gAttrEdit);
        Hide(gAttrDropButton);
        Hide(gAttrList);
        Hide(gAttrMoreButton);
    }
    SCtrl::EndEdit(cancel);
    // Written only when the edit was not cancelled, a kind is chosen, the source is complete and
    // it differs from what was loaded.
    if (!cancel && edited.kind >= 0 && Complete(edited) && !(edited == loaded)) {
        Target().SetSource(edited);
        LoadValue();
    }
}

void SCtrlSource::Reposition()
{
    if (!editing) return;
    Place(*gAttrEdit, gAttrDlg->ValueTextRect(index), true);
    Place(*gAttrDropButton, gAttrDlg->ValueSwatchRect(index), true);
    Place(*gAttrList, gAttrDlg->DropListRect(index, 4), true);
    Place(*gAttrMoreButton, gAttrDlg->ButtonRect(index), true);
}

// --- the fixed set ---

std::vector<std::unique_ptr<SCtrl>> MakeAttrRows()
{
    // The rows are pushed in the order the editor lists them. Each row's hint is the string after
    // its caption id, which is why the caption ids step by two. The number rows carry their own
    // ranges, 1..24 for columns and 1..72 for each granularity.
    std::vector<std::unique_ptr<SCtrl>> r;
    auto choice = [&r](int code, int id, int group) { r.push_back(std::make_unique<SCtrlChoice>(code, id, group)); };
    auto length = [&r](int code, int id) { r.push_back(std::make_unique<SCtrlHeSizes>(code, id)); };
    auto colour = [&r](int code, int id) { r.push_back(std::make_unique<SCtrlColors>(code, id)); };
    r.push_back(std::make_unique<SCtrlText>(acContents, 7657, true));
    r.push_back(std::make_unique<SCtrlFormat>());
    r.push_back(std::make_unique<SCtrlSource>());
    r.push_back(std::make_unique<SCtrlText>(acCondition, 7659, true));
    choice(acLineSlant, 7613, cgSlant);
    choice(acSizeMode, 7629, cgSizeMode);
    length(acLeft, 7639);
    length(acTop, 7641);
    length(acWidth, 7643);
    length(acHeight, 7645);
    choice(acBackStyle, 7607, cgVisibility);
    colour(acRGBBack, 7649);
    choice(acBorderStyle, 7601, cgVisibility);
    colour(acRGBBorder, 7647);
    choice(acBorderWidth, 7603, cgWidth);
    choice(acBorderLnStyle, 7605, cgLineStyle);
    colour(acRGBFore, 7651);
    r.push_back(std::make_unique<SCtrlFont>());
    choice(acTextAlignH, 7609, cgAlignH);
    choice(acTextAlignV, 7611, cgAlignV);
    r.push_back(std::make_unique<SCtrlAxis>(0));
    r.push_back(std::make_unique<SCtrlAxis>(1));
    choice(acCurveRange, 7631, cgCurveRange);
    colour(acRGBCurve, 7653);
    colour(acRGBPoint, 7655);
    choice(acCurveWidth, 7615, cgWidth);
    choice(acDrawGrid, 7635, cgShow);
    choice(acGridWidth, 7617, cgWidth);
    choice(acDrawAxes, 7633, cgShow);
    choice(acAxesWidth, 7619, cgWidth);
    choice(acDrawLabels, 7637, cgShow);
    choice(acForceNewPage, 7621, cgPageBreak);
    choice(acHdFtPresent, 7623, cgPresence);
    r.push_back(std::make_unique<SCtrlNumber>(acNOfColumns, 7661, 1, 24));
    choice(acColumnLayout, 7625, cgOrder);
    choice(acDetailSamples, 7627, cgSampleSelection);
    r.push_back(std::make_unique<SCtrlNumber>(acGranulX, 7663, 1, 72));
    r.push_back(std::make_unique<SCtrlNumber>(acGranulY, 7665, 1, 72));
    return r;
}

}  // namespace vyn
