/*
 * Dialogs for the report library file: storing the current report as a new or replacing entry, a
 * manager that opens, renames, marks and commits entries, a name editor, and a details dialog that
 * offers reading again or compacting. Each dialog shows a CRepManList, an owner-drawn list box
 * whose item data is an entry index into the CRepList, or an extra's index flagged with
 * kExtraEntryBit. The manager keeps renames and delete marks in the CRepList until WritePending
 * commits them when the dialog closes. Failures that may pass leave the dialog open with the list
 * refilled; others close it as cancelled. Problems with the library's state are told once, after
 * the dialog appears, through a posted command.
 */
#include "report_designer/RPListDialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "document/MethodPaths.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/Control.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/WindowMessages.h"
#include "report_designer/DesignerDialogs.h"
#include "reports/RPReport.h"

namespace vyn {

namespace {

constexpr int kStrListWriteError = 7922;
constexpr int kStrListChanged = 7929;
constexpr int kStrListDamaged = 7930;
constexpr int kStrListInUse = 7931;
constexpr int kStrListBusy = 7932;
constexpr int kStrListUnreadable = 7933;
// Posted to a library dialog that has a state to tell.
constexpr int kCmTellListState = 190;
constexpr int kStrListEmpty = 7923;
constexpr int kStrListError = 7924;

// The background of the list and of its unselected rows.
const TColor kLightGrey(192, 192, 192);

std::string Cut(const std::string& s, std::size_t max) { return FittingText(s, CharLimit(max)); }

// The name and info edits of the library dialogs take what a library entry keeps of them.
void AddNameAndInfoEdits(TDialog& dialog)
{
    (new TEdit(&dialog, 121))->SetTextLimit(kReportNameField);
    (new TEdit(&dialog, 122))->SetTextLimit(kReportDescriptionField);
}

// What an edit of a library dialog holds, as its entry keeps it.
std::string EditText(const TDialog& dialog, int id)
{
    return FittingText(dialog.GetDlgItemText(id), id == 121 ? kReportNameField : kReportDescriptionField);
}

void Enable(TDialog& d, int id, bool on)
{
    // A control the template lacks is skipped.
    if (TWindow* w = d.GetDlgItem(id)) w->EnableWindow(on);
}

// The text of a hidden template static, cut as the dialogs read it.
std::string TemplateText(const TDialog& d, int id, std::size_t max)
{
    return Cut(d.GetDlgItemText(id), max);
}

}  // namespace

// Without a system files folder the library lies in the current directory, as "./VYN.MRW".
std::string ReportLibraryPath()
{
    const std::string& dir = GetSysFilesDir();
    return (dir.empty() ? std::string(".") : dir) + "/VYN.MRW";
}

// Only one message is shown. A read fault on a library that exists comes first, with the file name
// and the fault's text; then damage, then use by another program. A healthy list shows nothing.
void TellLibraryStateOnce(TDialog& dialog, const CRepList& list)
{
    std::string text;
    // A library that stands there but cannot be read at all (a folder, a pipe, a file this user
    // may not read) lists nothing: the user learns why, not only that something is wrong.
    if (list.readError != 0 && list.status != lsOpen && list.status != lsMissing)
        text = FormatWithArg(GetResString(kStrListUnreadable), list.GetFileName().c_str()) + " " +
               ReadFaultText(list.readError);
    else if (list.status == lsBadFile || (list.status == lsOpen && list.damaged)) text = GetResStringStd(kStrListDamaged);
    else if (list.status == lsShared || (list.status == lsOpen && list.inUse)) text = GetResStringStd(kStrListInUse);
    if (text.empty()) return;
    // Once the dialog stands, over it.
    auto told = std::make_shared<bool>(false);
    dialog.OnCommand(kCmTellListState, [&dialog, text, told] {
        if (*told) return;
        *told = true;
        MessageBox(&dialog, text, "", MB_OK | MB_ICONEXCLAMATION);
    });
    dialog.PostCommand(kCmTellListState);
}

std::string LibraryWriteMessage(int answer, int writeError)
{
    // Changed, damaged and busy libraries have their own texts; every other answer gets the
    // general write error together with the disk's reason.
    switch (answer) {
    case CRepList::kListChanged: return GetResStringStd(kStrListChanged);
    case CRepList::kListDamaged: return GetResStringStd(kStrListDamaged);
    case CRepList::kListBusy: return GetResStringStd(kStrListBusy);
    default: return WithWriteFault(GetResStringStd(kStrListWriteError), writeError);
    }
}

CHintStat* AddHintLine(TDialog& dialog, int lowId, int highId)
{
    auto* hint = new CHintStat(&dialog, 110, lowId, highId);
    // The window under the cursor and the low word of the message's second parameter are forwarded
    // to the hint line, which shows text for controls in the lowId..highId range.
    dialog.OnMessage(WM_SETCURSOR, [hint](TParam1 p1, TParam2 p2) -> TResult {
        hint->OnFocus(reinterpret_cast<TWindow*>(p1), static_cast<int>(p2 & 0xFFFF));
        return 0;
    });
    return hint;
}

// --- CRepManList --------------------------------------------------------------------------

CRepManList::CRepManList(TWindow* parent, CRepList& list, const std::vector<RepListExtra>* extras)
    : TListBox(parent, 101), list_(list), extras_(extras)
{
}

void CRepManList::Fill()
{
    // Extras come first, carrying their index with kExtraEntryBit; library entries carry their
    // plain index. Filling stops at the first AddString failure.
    ClearList();
    if (extras_)
        for (std::size_t i = 0; i < extras_->size(); ++i) {
            const int at = AddString((*extras_)[i].name + "A");
            if (at < 0) return;
            SetItemData(at, i | kExtraEntryBit);
        }
    for (int i = 0; i < list_.Count(); ++i) {
        const int at = AddString(list_.GetDescr(i).name + "B");
        if (at < 0) return;
        SetItemData(at, static_cast<std::uintptr_t>(i));
    }
}

int CRepManList::SelectedEntry() const
{
    const int sel = GetSelIndex();
    // Without a selection the result is -1; otherwise it is the raw item data.
    return sel < 0 ? -1 : static_cast<int>(GetItemData(sel));
}

bool CRepManList::SelectByName(const std::string& name)
{
    // The first row whose name matches exactly is selected; an extra with an index out of range
    // compares as an empty name.
    for (int row = 0; row < GetCount(); ++row) {
        const std::uintptr_t data = GetItemData(row);
        const bool extra = (data & kExtraEntryBit) != 0;
        const std::size_t i = data & ~kExtraEntryBit;
        const std::string& n = extra ? (extras_ && i < extras_->size() ? (*extras_)[i].name : std::string())
                                     : list_.GetDescr(static_cast<int>(i)).name;
        if (n == name) {
            SetSelIndex(row);
            return true;
        }
    }
    return false;
}

bool CRepManList::SelectByOffset(std::uint32_t offset)
{
    for (int row = 0; row < GetCount(); ++row) {
        const std::uintptr_t data = GetItemData(row);
        // Extras have no library offset and are skipped.
        if (data & kExtraEntryBit) continue;
        if (list_.GetDescr(static_cast<int>(data)).offset == offset) {
            SetSelIndex(row);
            return true;
        }
    }
    return false;
}

bool CRepManList::SelectEntry(int index)
{
    // The row whose item data equals the entry index is selected; the result is false when no row
    // carries that index.
    for (int row = 0; row < GetCount(); ++row)
        if (GetItemData(row) == static_cast<std::uintptr_t>(index)) {
            SetSelIndex(row);
            return true;
        }
    return false;
}

void CRepManList::RedrawSelected()
{
    if (GetSelIndex() >= 0) RedrawItem(GetSelIndex());
}

void CRepManList::ReinsertSelected()
{
    // After a rename the row is removed and added again with its new name, keeping its item data
    // and staying selected.
    const int sel = GetSelIndex();
    if (sel < 0) return;
    const std::uintptr_t data = GetItemData(sel);
    DeleteString(sel);
    const int at = AddString(list_.GetDescr(static_cast<int>(data)).name);
    if (at < 0) return;
    SetItemData(at, data);
    SetSelIndex(at);
}

void CRepManList::MeasureItem(TMeasureItem& item)
{
    TListBox::MeasureItem(item);
    // Two extra pixels give the state mark room in each row.
    item.itemHeight += 2;
}

void CRepManList::Paint(TDC& dc, bool erase, TRect& rect)
{
    // The whole client area is filled first, so the space below the last row is grey as well.
    dc.FillRect(GetClientRect(), TBrush(kLightGrey));
    TListBox::Paint(dc, erase, rect);
}

void CRepManList::DrawItem(TDrawItem& item)
{
    TDC& dc = item.dc;
    const TRect& r = item.rcItem;
    // Ids outside the list, as sent for an empty list's focus, get only the background and the
    // focus frame.
    const bool real = item.itemId >= 0 && item.itemId < GetCount();
    dc.FillRect(r, TBrush(real && (item.itemState & ODS_SELECTED) ? TColor(255, 255, 255) : kLightGrey));
    if (real) {
        dc.SetBkMode(TRANSPARENT);
        const std::uintptr_t data = item.itemData;
        const int h = r.Height();
        const int x = r.left + h + 2, y = r.top + 2;
        if (data & kExtraEntryBit) {
            const std::size_t i = data & ~kExtraEntryBit;
            dc.SetTextColor(TColor(255, 0, 0));
            if (extras_ && i < extras_->size()) dc.TextOut(x, y, (*extras_)[i].name);
        } else {
            const SRepDescr& d = list_.GetDescr(static_cast<int>(data));
            // A square as high as the row, at its left, holds the mark. Kept entries show a
            // circle, red when changed and cyan otherwise; entries marked for deletion show a red
            // cross and grey text. In a 20 px row the circle spans left+7 to left+15, and the text
            // starts at left+22.
            const TRect mark(r.left + 1, r.top, r.left + 1 + h, r.bottom);
            if (!d.deleted) {
                const int in = h / 3;
                dc.SelectObject(TPen(TColor(0, 0, 255), 1));
                dc.SelectObject(TBrush(d.changed ? TColor(255, 0, 0) : TColor(0, 255, 255)));
                dc.Ellipse(mark.left + in, mark.top + in, mark.right - in, mark.bottom - in);
            } else {
                const int in = h / 4;
                dc.SelectObject(TPen(TColor(255, 0, 0), 3));
                dc.MoveTo(mark.left + in, mark.top + in);
                dc.LineTo(mark.right - in, mark.bottom - in);
                dc.MoveTo(mark.left + in, mark.bottom - in);
                dc.LineTo(mark.right - in, mark.top + in);
            }
            // The default pen goes back before the text is drawn.
            dc.SelectObject(TPen());
            dc.SetTextColor(d.deleted ? TColor(128, 128, 128) : TColor(0, 0, 0));
            dc.TextOut(x, y, d.name);
        }
    }
    if (item.itemState & ODS_FOCUS) dc.FrameRect(r, TBrush(TColor(0, 255, 255)));
}

// --- RPAddDlg -----------------------------------------------------------------------------

RPAddDlg::RPAddDlg(TWindow* parent, std::string libraryPath)
    : TDialog(parent, kDlgRepAdd), list_(std::move(libraryPath)), entries_(new CRepManList(this, list_))
{
    SetContextHelpId(3341);
    AddHintLine(*this, 101, 301);
    AddNameAndInfoEdits(*this);
    // 103 stores the report as a new entry; 104 replaces the selected one.
    OnNotify(101, LBN_SELCHANGE, [this] { Update(); });
    OnCommand(103, [this] { Choose(false); });
    OnCommand(104, [this] { Choose(true); });
}

void RPAddDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetDlgItemText(121, Name);
    SetDlgItemText(122, Comment);
    list_.Open(false);
    entries_->Fill();
    TellLibraryStateOnce(*this, list_);
    // A report read from the library is stored back over its own entry only: compacting may
    // have moved it, and when it has gone nothing is offered, not even a report of its name.
    if (LibraryPosition != 0) entries_->SelectEntry(list_.FindEntry({LibraryPosition, LibraryStream}));
    else if (!Name.empty()) entries_->SelectByName(Name);
    Update();
    // The name edit takes the focus, so typing starts with the name.
    if (TWindow* edit = GetDlgItem(121)) edit->SetFocus();
}

void RPAddDlg::Update()
{
    const int entry = entries_->SelectedEntry();
    // Replacing needs a selected entry, whose description is shown.
    Enable(*this, 104, entry >= 0);
    SetDlgItemText(102, entry >= 0 ? list_.GetDescr(entry).description : std::string());
}

void RPAddDlg::Choose(bool replace)
{
    // Both buttons keep the edited name and comment. A new entry uses chosen_ -1. A replace
    // without a selection leaves the dialog open.
    Name = EditText(*this, 121);
    Comment = EditText(*this, 122);
    if (!replace) {
        chosen_ = -1;
        CloseWindow(IDYES);
        return;
    }
    chosen_ = entries_->SelectedEntry();
    if (chosen_ >= 0) CloseWindow(IDYES);
}

int RPAddDlg::StoreReport(const RPReport& report)
{
    // Called after the dialog closes: it replaces the chosen entry or appends a new one, and
    // returns the list's answer.
    return chosen_ >= 0 ? list_.Replace(report, chosen_) : list_.Append(report);
}

// --- RPManDlg -----------------------------------------------------------------------------

RPManDlg::RPManDlg(TWindow* parent, std::string libraryPath)
    : TDialog(parent, kDlgRepManager), list_(std::move(libraryPath)), entries_(new CRepManList(this, list_))
{
    SetContextHelpId(3339);
    AddHintLine(*this, 101, 108);
    OnNotify(101, LBN_SELCHANGE, [this] { Update(); });
    // A double click acts as the open button.
    OnNotify(101, LBN_DBLCLK, [this] { PostCommand(105); });
    OnCommand(103, [this] { Finish(103); });
    OnCommand(104, [this] { Finish(104); });
    OnCommand(105, [this] {
        const int entry = entries_->SelectedEntry();
        if (entry < 0) return;
        chosenIndex_ = entry;
        EntryOffset = list_.GetDescr(entry).offset;
        // The report's stream starts right after the entry's header.
        StreamOffset = EntryOffset + kEntryHeaderSize;
        LibraryFile = 0;  // the list keeps the file open for ReadChosen
        Finish(105);
    });
    OnCommand(106, [this] { CmName(); });
    OnCommand(107, [this] { CmDelete(); });
    OnCommand(108, [this] { CmMore(); });
}

void RPManDlg::SetupWindow()
{
    TDialog::SetupWindow();
    list_.Open(false);
    entries_->Fill();
    Update();
    TellLibraryStateOnce(*this, list_);
}

void RPManDlg::Update()
{
    const int entry = entries_->SelectedEntry();
    // Open, rename and delete need a selected entry.
    for (int id = 105; id <= 107; ++id) Enable(*this, id, entry >= 0);
    SetDlgItemText(102, entry >= 0 ? list_.GetDescr(entry).description : std::string());
    // The button's text switches between two hidden templates when anything is pending, and it is
    // set only when it changes.
    const int text = list_.pendingCount + list_.changedCount != 0 ? 402 : 401;
    if (text != buttonText_) {
        buttonText_ = text;
        SetDlgItemText(103, TemplateText(*this, text, 15));
    }
    std::string count;
    if (list_.status == lsMissing) {
        count = GetResStringStd(kStrListEmpty);
    } else if (list_.status == lsOpen) {
        char buf[48];
        // Skipped entries are shown in brackets: 12 entries with 3 skipped read "12 [3]".
        if (list_.skippedCount > 0) std::snprintf(buf, sizeof buf, "%d [%d]", list_.Count(), list_.skippedCount);
        else std::snprintf(buf, sizeof buf, "%d", list_.Count());
        count = buf;
    } else {
        count = GetResStringStd(kStrListError);
    }
    SetDlgItemText(201, count);
}

int RPManDlg::WritePending()
{
    // The result is 1 when nothing was pending or the write succeeded, 0 for a failure that closes
    // the dialog, and -1 when the dialog stays open with a refilled list.
    if (list_.pendingCount + list_.changedCount == 0) return 1;
    const int r = list_.Commit();
    if (r == CRepList::kListChanged) {
        ShowChangedLibrary();
        return -1;
    }
    if (r >= 0) return 1;
    MessageBox(this, LibraryWriteMessage(r, list_.writeError), "", MB_OK | MB_ICONEXCLAMATION);
    // Another program's change ends in a moment, and a folder that did not answer may answer
    // again: the user may confirm again, the list and the marks as they were.
    if (r != CRepList::kListBusy && !IsGivenUp(list_.writeError)) return 0;
    entries_->Fill();
    Update();
    return -1;
}

void RPManDlg::ShowChangedLibrary()
{
    MessageBox(this, GetResStringStd(kStrListChanged), "", MB_OK | MB_ICONEXCLAMATION);
    entries_->Fill();
    Update();
}

void RPManDlg::Finish(int id)
{
    const int written = WritePending();
    // The user confirms again what the list now shows.
    if (written < 0) return;
    // On a failure that ends the dialog, LibraryFile -1 makes ReadChosen read nothing.
    if (written == 0) {
        LibraryFile = -1;
        CloseWindow(IDCANCEL);
        return;
    }
    CloseWindow(id);
}

void RPManDlg::CmCancel()
{
    // Pending marks and names are dropped with the list.
    LibraryFile = -1;
    TDialog::CmCancel();
}

int RPManDlg::ReadChosen(RPReport& report) const
{
    // 1 means nothing to read: either no entry was chosen or the dialog was cancelled.
    if (LibraryFile < 0 || chosenIndex_ < 0) return 1;
    return list_.ReadReport(chosenIndex_, report);
}

void RPManDlg::CmName()
{
    const int entry = entries_->SelectedEntry();
    if (entry < 0) return;
    const SRepDescr& d = list_.GetDescr(entry);
    // The reset button is offered only for an entry that already has changes.
    RPNameDlg dlg(this, d.name, d.description, d.changed == 0);
    const int r = dlg.Execute();
    bool changed = false;
    // 101 brings new strings and 102 reverts the entry; the row is rebuilt only if the list
    // changed.
    if (r == 101) changed = list_.SetStrings(entry, dlg.Name, dlg.Comment);
    else if (r == 102) changed = list_.RevertEntry(entry);
    if (changed) {
        entries_->ReinsertSelected();
        Update();
    }
}

void RPManDlg::CmDelete()
{
    const int entry = entries_->SelectedEntry();
    if (entry < 0) return;
    // The mark toggles, and the redraw shows or removes the cross.
    list_.ToggleMark(entry);
    entries_->RedrawSelected();
    Update();
}

void RPManDlg::CmMore()
{
    const int r = RPManMoreDlg(this, list_).Execute();
    // Only the details dialog's two actions continue: 101 reads the library again, and 102
    // compacts it after writing pending changes.
    if (r != 101 && r != 102) return;
    entries_->ClearList();
    const int written = WritePending();
    if (written < 0) return;
    if (written > 0 && r == 102) {
        // Compacting runs only after a successful write. A change by another program refills the
        // list; other failures show their message.
        const int c = list_.Consolidate();
        if (c == CRepList::kListChanged) {
            ShowChangedLibrary();
            return;
        }
        if (c != 0) MessageBox(this, LibraryWriteMessage(c, list_.writeError), "", MB_OK | MB_ICONEXCLAMATION);
        if (c != 0 && list_.status == lsOpen) {
            // Its folder did not answer: the list stays as it was for the next try.
            entries_->Fill();
            Update();
            return;
        }
    }
    // The list is opened again, so it shows the library as it now stands.
    list_.Open(r == 101);
    entries_->Fill();
    Update();
}

// --- RPNameDlg ----------------------------------------------------------------------------

RPNameDlg::RPNameDlg(TWindow* parent, std::string name, std::string comment, bool entryUnchanged)
    : TDialog(parent, kDlgRepName), Name(std::move(name)), Comment(std::move(comment)), unchanged_(entryUnchanged)
{
    SetContextHelpId(3340);
    AddHintLine(*this, 1, 300);
    AddNameAndInfoEdits(*this);
    // The reset button closes with 102, which CmName takes as a revert.
    OnCommand(103, [this] { CloseWindow(102); });
}

void RPNameDlg::SetupWindow()
{
    TDialog::SetupWindow();
    for (int id : {121, 122}) {
        SetDlgItemText(id, id == 121 ? Name : Comment);
        // Modify flags are cleared after the text is set, so CmOk sees only what the user typed.
        if (auto* e = dynamic_cast<TEdit*>(GetDlgItem(id))) e->ClearModify();
    }
    if (TWindow* reset = GetDlgItem(103)) reset->ShowWindow(unchanged_ ? SW_HIDE : SW_SHOW);
}

void RPNameDlg::CmOk()
{
    // Only edited fields are taken. When nothing was edited, the dialog closes as cancelled and
    // the entry stays unchanged.
    bool modified = false;
    for (int id : {121, 122}) {
        auto* e = dynamic_cast<TEdit*>(GetDlgItem(id));
        if (!e || !e->IsModified()) continue;
        (id == 121 ? Name : Comment) = EditText(*this, id);
        modified = true;
    }
    CloseWindow(modified ? 101 : IDCANCEL);
}

// --- RPManMoreDlg -------------------------------------------------------------------------

RPManMoreDlg::RPManMoreDlg(TWindow* parent, CRepList& list) : TDialog(parent, kDlgRepDetails), list_(list)
{
    SetContextHelpId(3342);
    AddHintLine(*this, 101, 102);
    OnCommand(101, [this] { CloseWindow(101); });
    OnCommand(102, [this] { CloseWindow(102); });
}

void RPManMoreDlg::SetupWindow()
{
    TDialog::SetupWindow();
    std::string state;
    switch (list_.status) {
    case lsMissing: state = TemplateText(*this, 401, 63); break;
    case lsOpen: {
        // A damaged library lists what it could read; its state says why it is not written.
        if (list_.damaged) {
            state = TemplateText(*this, 405, 63);
            break;
        }
        // Kept by another program when it was read: listed as it stood then.
        if (list_.inUse) {
            state = TemplateText(*this, 404, 63);
            break;
        }
        state = TemplateText(*this, 402, 55);
        const auto at = state.find("%d");
        // The first "%d" of the template is replaced with the skipped count.
        if (at != std::string::npos) state.replace(at, 2, std::to_string(list_.skippedCount));
        break;
    }
    case lsShared: state = TemplateText(*this, 404, 63); break;
    case lsBadFile: state = TemplateText(*this, 405, 63); break;
    default: state = TemplateText(*this, 403, 63); break;
    }
    SetDlgItemText(302, state);
    SetDlgItemText(301, list_.GetFileName());
    // Reading again matters only when entries were skipped; compacting also when entries were
    // deleted.
    Enable(*this, 101, list_.skippedCount > 0);
    Enable(*this, 102, list_.skippedCount + list_.deletedCount > 0);
}

}  // namespace vyn
