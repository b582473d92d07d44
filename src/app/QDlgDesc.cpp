/*
 * Edits a plate's descriptor list in a dialog with four pages, one for each of the kind bits 0–3.
 * The constructor builds a working list from the plate's list. A descriptor whose kind carries
 * kInUse stays the plate's own object and is read-only. Every other descriptor is copied into
 * copies_. Each one is filed into kinds_ under its page, and that vector backs the page's list
 * box. Refresh reads the selection into current_ and row_ and shows or hides the colour, name,
 * info, delete and sign controls to match it. Edits touch only the copies. OK checks each page's
 * names, then moves copies and kept objects into a new list in working order.
 */
#include "app/QDlgDesc.h"

#include <algorithm>

#include "app/QClrBut.h"
#include "app/QDescLst.h"
#include "document/PlateFile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/MsgBox.h"

namespace vyn {

namespace {

// Radio, list and colour ids are bases: page p uses kRadio + p and kList + p, and colour button i
// uses kColour + i.
constexpr int kRadio = 101, kList = 201, kColourLabel = 301, kColour = 401, kSign = 501, kName = 701,
              kInfoLabel = 702, kInfo = 703, kDelete = 801;
// Characters a typed name or information keeps; a name of 62 characters of any kind always
// fits what the plate file carries of a name (kMaxStorableName bytes).
constexpr std::size_t kNameMax = 62;
static_assert(kNameMax * 4 <= kMaxStorableName);
constexpr int kHelpId = 3140;
constexpr int kMsgInUse = 18000, kMsgDuplicate = 18001, kMsgNoName = 18002;

// Colours of the eight colour buttons in the order of kColour + i. Refresh marks the button whose
// colour equals the descriptor's colour.
const TColor kPalette[8] = {TColor(0, 0, 0),     TColor(0, 0, 255),   TColor(0, 255, 255), TColor(0, 255, 0),
                            TColor(255, 0, 255), TColor(255, 0, 0),   TColor(255, 255, 0), TColor(255, 255, 255)};

// A null descriptor counts as not in use, so callers that go on to edit must check current_ for
// null themselves.
bool InUse(const QDesc* d) { return d && (d->kind & QDlgDesc::kInUse); }

// Returns the lowest of bits 0–3 that is set; kind 0x6 gives page 1. Returns -1 when none is set,
// and such a descriptor sits in working_ but on no page.
int PageOfKind(std::uint32_t kind)
{
    for (int p = 0; p < 4; ++p)
        if (kind & (1u << p)) return p;
    return -1;
}

// Strips only spaces, not tabs. "  ab " gives first 2 and last 3, so it keeps 2 characters: "ab".
// A string of only spaces becomes empty.
std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

QDlgDesc::QDlgDesc(TWindow* parent, QDescList& descs, int resId) : TDialog(parent, resId), docDescs_(descs)
{
    for (int i = 0; i < 8; ++i) colours_[static_cast<std::size_t>(i)] = new QClrBut(this, kColour + i, kPalette[i]);
    name_ = new TEdit(this, kName, static_cast<int>(kNameMax) + 1);
    info_ = new TEdit(this, kInfo, static_cast<int>(kNameMax) + 1);
    infoLabel_ = new TStatic(this, kInfoLabel);

    // The working list: copies of what may change, the plate's own objects of what wells use.
    for (const auto& d : docDescs_) {
        QDesc* w = d.get();
        if (!InUse(w)) {
            // The copy is owned by copies_, and working_ points at it, so nothing the dialog
            // changes reaches docDescs_ before OK.
            copies_.push_back(std::make_unique<QDesc>(*w));
            w = copies_.back().get();
        }
        // working_ keeps docDescs_ order, which CmOk relies on when it compares the two index by
        // index.
        working_.push_back(w);
        const int page = PageOfKind(w->kind);
        if (page >= 0) kinds_[static_cast<std::size_t>(page)].push_back(w);
    }
    // Each list box draws from its kinds_ vector by pointer. Every insertion or removal in a
    // kinds_ vector below is therefore matched by one in the list box, which keeps rows and
    // elements aligned.
    for (int p = 0; p < 4; ++p) lists_[static_cast<std::size_t>(p)] = new QDescLst(this, kList + p, &kinds_[static_cast<std::size_t>(p)]);

    for (int p = 0; p < 4; ++p) {
        OnCommand(static_cast<unsigned>(kRadio + p), [this, p] { ShowPage(p); });
        OnNotify(static_cast<unsigned>(kList + p), LBN_SELCHANGE, [this] { Refresh(); });
        // With focus in a list, OK becomes the default button, so Enter reaches CmOk, which moves
        // focus between the list and the name edit.
        OnNotify(static_cast<unsigned>(kList + p), LBN_SETFOCUS, [this] { SendMessage(DM_SETDEFID, IDOK, 0); });
    }
    for (int i = 0; i < 8; ++i) OnCommand(static_cast<unsigned>(kColour + i), [this, i] { ColourClicked(i); });
    OnCommand(kSign, [this] { SignClicked(); });
    OnCommand(kDelete, [this] { DeleteCurrent(true); });
    OnNotify(kName, EN_CHANGE, [this] { NameChanged(); });
    OnNotify(kName, EN_SETFOCUS, [this] { SendMessage(DM_SETDEFID, IDOK, 0); });
    // Typed information goes straight into the current copy, cut to kNameMax whole characters.
    // update_ is above zero while Refresh fills the edit, so that fill is not written back.
    OnNotify(kInfo, EN_CHANGE, [this] {
        if (update_ == 0 && current_ && !InUse(current_))
            current_->info = FittingText(info_->GetWindowText(), CharLimit(kNameMax));
    });
    OnMessage(WM_VKEYTOITEM, [this](TParam1 p1, TParam2) { return VKeyToItem(LOWORD(p1)); });
    OnMessage(WM_CHARTOITEM, [this](TParam1 p1, TParam2) { return CharToItem(LOWORD(p1)); });
}

// The copies go with the dialog; the plate's list is untouched unless OK replaced it.
QDlgDesc::~QDlgDesc() = default;

// Call this before SetupWindow. The low four bits must be exactly one flag to fix a page: 4 gives
// page 2, while 3 (two bits) or 0 gives -1, which means no fixed page.
void QDlgDesc::SetStartKind(int kind)
{
    switch (kind & 0x0F) {
    case 1: startPage_ = 0; break;
    case 2: startPage_ = 1; break;
    case 4: startPage_ = 2; break;
    case 8: startPage_ = 3; break;
    default: startPage_ = -1; break;
    }
}

void QDlgDesc::SetupWindow()
{
    TDialog::SetupWindow();
    SetContextHelpId(kHelpId);
    // Every page starts on row 0 so it has a selection when it is first shown.
    for (QDescLst* l : lists_) l->SetSelIndex(0);
    const int page = startPage_ < 0 ? 0 : startPage_;
    ShowPage(page);
    for (int p = 0; p < 4; ++p) {
        if (auto* r = dynamic_cast<TRadioButton*>(GetDlgItem(kRadio + p))) {
            r->SetCheck(p == page ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
            // When a start kind fixed the page, the other radios are disabled so the user stays on
            // it.
            if (startPage_ >= 0 && p != page) r->EnableWindow(false);
        }
    }
}

void QDlgDesc::ShowPage(int page)
{
    // Showing the page already shown, or a page outside 0–3, does nothing, so no Refresh is done.
    if (page == page_ || page < 0 || page > 3) return;
    if (page_ >= 0) lists_[static_cast<std::size_t>(page_)]->ShowWindow(SW_HIDE);
    page_ = page;
    lists_[static_cast<std::size_t>(page)]->ShowWindow(SW_SHOW);
    Refresh();
}

// row_ can be at least 0 while current_ is null: a selected row with no descriptor behind it,
// where typing a name creates one. keepName leaves the name edit as the user is typing it.
void QDlgDesc::Refresh(bool keepName)
{
    if (page_ < 0) return;
    current_ = lists_[static_cast<std::size_t>(page_)]->GetSelected(&row_);
    const bool inUse = InUse(current_);
    const bool editable = current_ && !inUse;

    for (QClrBut* b : colours_) {
        b->ShowWindow(editable ? SW_SHOW : SW_HIDE);
        b->SetSelected(editable && b->GetColour() == current_->colour);
    }
    if (TWindow* w = GetDlgItem(kColourLabel)) w->ShowWindow(editable ? SW_SHOW : SW_HIDE);

    TWindow* del = GetDlgItem(kDelete);
    TWindow* sign = GetDlgItem(kSign);
    const auto show = [](TWindow* w, bool on) {
        if (w) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    const auto enable = [](TWindow* w, bool on) {
        if (w) w->EnableWindow(on);
    };
    // There are three cases. With no selection everything is hidden. On a row with no descriptor,
    // Delete shows but is disabled. On a descriptor, the controls show and are enabled only for a
    // copy.
    if (row_ < 0) {
        show(info_, false);
        show(infoLabel_, false);
        show(del, false);
        show(sign, false);
    } else if (!current_) {
        show(info_, false);
        show(infoLabel_, false);
        show(del, true);
        enable(del, false);
        show(sign, false);
    } else {
        // The fill runs with update_ raised so the info edit's change handler does not write the
        // text back.
        ++update_;
        info_->SetWindowText(current_->info);
        --update_;
        show(info_, true);
        enable(info_, !inUse);
        show(infoLabel_, true);
        show(del, true);
        enable(del, !inUse);
        // Sign appears only for sample kinds 4 and 8; SignClicked toggles kReference on them.
        const bool signed_ = current_->SampleKind() == 4 || current_->SampleKind() == 8;
        show(sign, signed_);
        enable(sign, signed_ && !inUse);
    }

    if (keepName) return;
    // The name edit is filled under update_ so that NameChanged ignores the fill.
    ++update_;
    if (row_ < 0) {
        show(name_, false);
    } else {
        name_->SetWindowText(current_ ? current_->name : std::string());
        show(name_, true);
        enable(name_, !inUse);
    }
    --update_;
}

void QDlgDesc::ColourClicked(int index)
{
    QClrBut* b = colours_[static_cast<std::size_t>(index)];
    // The clicked button is highlighted first; its colour is stored only into an editable copy,
    // whose row is then redrawn.
    for (QClrBut* c : colours_) c->SetSelected(c == b);
    if (!current_ || InUse(current_)) return;
    current_->colour = b->GetColour();
    lists_[static_cast<std::size_t>(page_)]->RedrawItem(row_);
    b->SetFocus();
}

void QDlgDesc::SignClicked()
{
    if (!current_ || InUse(current_)) return;
    if (current_->SampleKind() != 4 && current_->SampleKind() != 8) return;
    // XOR flips the reference flag, so two clicks restore it.
    current_->kind ^= QDesc::kReference;
    lists_[static_cast<std::size_t>(page_)]->RedrawItem(row_);
}

bool QDlgDesc::IsOwnCopy(const QDesc* d) const
{
    // Matches by address, not by value.
    return std::any_of(copies_.begin(), copies_.end(), [d](const auto& c) { return c.get() == d; });
}

// Erasing the unique_ptr destroys a copy, so d dangles afterwards; DeleteCurrent clears current_
// right after this call.
void QDlgDesc::RemoveFromWorking(QDesc* d)
{
    working_.erase(std::remove(working_.begin(), working_.end(), d), working_.end());
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(), [d](const auto& c) { return c.get() == d; }), copies_.end());
}

// On a row with no descriptor, the first non-empty text creates a black descriptor of kind 1 <<
// page_ with empty info and appends it to copies_, working_ and kinds_. The new list row goes at
// the end, and Refresh(true) keeps the typed text. Empty text there only beeps.
void QDlgDesc::NameChanged()
{
    if (update_ > 0 || row_ < 0 || page_ < 0) return;
    const std::string text = FittingText(name_->GetWindowText(), CharLimit(kNameMax));
    QDescLst* list = lists_[static_cast<std::size_t>(page_)];
    auto& kind = kinds_[static_cast<std::size_t>(page_)];
    if (!current_) {
        if (text.empty()) {
            MessageBeep(0);
            return;
        }
        copies_.push_back(std::make_unique<QDesc>(1u << page_, text, TColor(0, 0, 0), std::string()));
        QDesc* d = copies_.back().get();
        working_.push_back(d);
        kind.push_back(d);
        list->AddString("");
        list->SetSelIndex(row_);
        Refresh(true);
        return;
    }
    if (InUse(current_)) return;
    current_->name = text;
    list->RedrawItem(row_);
    // Clearing the name of the last descriptor on the page deletes it again. fromUser is false, so
    // focus stays in the edit.
    if (text.empty() && row_ == static_cast<int>(kind.size()) - 1) DeleteCurrent(false);
}

void QDlgDesc::DeleteCurrent(bool fromUser)
{
    if (!current_ || page_ < 0) return;
    // A descriptor in use is never deleted; the user is told so.
    if (InUse(current_)) {
        MessageBox(this, GetResString(kMsgInUse), "", MB_OK);
        return;
    }
    QDescLst* list = lists_[static_cast<std::size_t>(page_)];
    auto& kind = kinds_[static_cast<std::size_t>(page_)];
    // The row is copied because Refresh changes row_.
    const int row = row_;
    // The descriptor is removed from kinds_ and the list before RemoveFromWorking destroys it,
    // while current_ still points at it.
    kind.erase(kind.begin() + row);
    list->DeleteString(row);
    RemoveFromWorking(current_);
    current_ = nullptr;
    // Selecting the same index lands on the next row, which is either the following descriptor or
    // the row without one.
    list->SetSelIndex(row);
    Refresh();
    // After a Delete by the user, focus returns to the list when the new row has nothing whose
    // name can be typed.
    if (fromUser && (!current_ || InUse(current_))) list->SetFocus();
}

// On a descriptor, this inserts an unnamed black copy before it in kinds_, the list and working_,
// so it also precedes it in the saved order. On a row without a descriptor, it only reselects that
// row. Focus then goes to the name edit.
void QDlgDesc::InsertKey()
{
    if (row_ < 0 || page_ < 0) return;
    QDescLst* list = lists_[static_cast<std::size_t>(page_)];
    if (current_) {
        auto& kind = kinds_[static_cast<std::size_t>(page_)];
        copies_.push_back(std::make_unique<QDesc>(1u << page_, std::string(), TColor(0, 0, 0), std::string()));
        QDesc* d = copies_.back().get();
        working_.insert(std::find(working_.begin(), working_.end(), current_), d);
        kind.insert(kind.begin() + row_, d);
        list->InsertString("", row_);
    }
    list->SetSelIndex(row_);
    Refresh();
    name_->SetFocus();
}

TResult QDlgDesc::VKeyToItem(unsigned key)
{
    if (key == VK_DELETE) {
        DeleteCurrent(true);
        // -2 tells the list box the key was handled; -1 lets it act by default.
        return -2;
    }
    if (key == VK_INSERT) {
        InsertKey();
        return -2;
    }
    return -1;
}

TResult QDlgDesc::CharToItem(unsigned ch)
{
    // A printable character on a copy's row, or on a row without a descriptor, replaces the name.
    // Its EN_CHANGE reaches NameChanged, which creates a descriptor on an empty row. The caret is
    // placed after the one character. Control characters and in-use rows beep.
    if (row_ >= 0 && !InUse(current_) && ch >= 32) {
        // Typing on a row starts or replaces its name in the edit.
        name_->SetFocus();
        std::string first;
        AppendUtf8(first, ch);
        name_->SetWindowText(first);
        name_->SetSelection(1, 1);
    } else {
        MessageBeep(0);
    }
    return -2;
}

// For each page, the first duplicate is the first j whose name HasName matches at an earlier
// index: names a, b, a give j = 2. Copies' names are then trimmed and the first empty one is
// found. An empty name is reported before a duplicate. Ignore returns true at once, leaving later
// pages unchecked. Abort closes the dialog as cancelled. Retry, the default, returns focus to the
// list.
bool QDlgDesc::CheckPages()
{
    for (int p = 0; p < 4; ++p) {
        auto& kind = kinds_[static_cast<std::size_t>(p)];
        int duplicate = -1;
        for (std::size_t j = 1; j < kind.size() && duplicate < 0; ++j)
            for (std::size_t i = 0; i < j; ++i)
                if (kind[j]->HasName(kind[i]->name)) {
                    duplicate = static_cast<int>(j);
                    // The break ends the inner loop, and duplicate < 0 in the outer condition
                    // stops the search.
                    break;
                }
        int empty = -1;
        for (std::size_t i = 0; i < kind.size(); ++i) {
            // The plate's own descriptors stay as they are; only the copies are tidied.
            if (!InUse(kind[i])) kind[i]->name = Trimmed(kind[i]->name);
            if (kind[i]->name.empty()) {
                empty = static_cast<int>(i);
                break;
            }
        }
        if (empty < 0 && duplicate < 0) continue;
        QDescLst* list = lists_[static_cast<std::size_t>(p)];
        SelectFinding(p, empty >= 0 ? empty : duplicate);
        const int answer = MessageBox(this, GetResString(empty >= 0 ? kMsgNoName : kMsgDuplicate), "",
                                      MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        if (answer == IDIGNORE) return true;
        if (answer == IDABORT) {
            CloseWindow(IDCANCEL);
            return false;
        }
        list->SetFocus();
        return false;
    }
    return true;
}

// The radios and page change only when the finding is on another page. The row is then selected
// and the list redrawn.
void QDlgDesc::SelectFinding(int page, int row)
{
    if (page != page_) {
        for (int r = 0; r < 4; ++r)
            if (auto* b = dynamic_cast<TRadioButton*>(GetDlgItem(kRadio + r)))
                b->SetCheck(r == page ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
        ShowPage(page);
    }
    QDescLst* list = lists_[static_cast<std::size_t>(page)];
    list->SetSelIndex(row);
    list->Invalidate(true);
    Refresh();
}

// Runs after CheckPages, so empty names left by Ignore are skipped. The message quotes at most 40
// characters of the name.
bool QDlgDesc::CheckStorableNames()
{
    for (int p = 0; p < 4; ++p) {
        const auto& kind = kinds_[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < kind.size(); ++i) {
            // An empty name was already asked about above; the user chose to keep it.
            const std::string& name = kind[i]->name;
            if (name.empty() || IsStorableName(name)) continue;
            SelectFinding(p, static_cast<int>(i));
            MessageBox(this, FormatResString(kMsgNameNotStorable, CutUtf8(name, 40).c_str()), "",
                       MB_OK | MB_ICONEXCLAMATION);
            lists_[static_cast<std::size_t>(p)]->SetFocus();
            return false;
        }
    }
    return true;
}

// Enter in the list moves to the name edit, or to the next row for an in-use descriptor. Enter in
// the name edit goes back to the list and moves down a row. Only otherwise are the pages checked
// and the result saved.
void QDlgDesc::CmOk()
{
    QDescLst* list = page_ >= 0 ? lists_[static_cast<std::size_t>(page_)] : nullptr;
    // Enter walks between the list and the name edit while the user types names.
    if (list && list->HasFocus()) {
        if (InUse(current_)) list->PostMessage(WM_KEYDOWN, VK_DOWN, 0);
        else name_->SetFocus();
        return;
    }
    if (list && name_->HasFocus()) {
        list->SetFocus();
        if (current_) list->PostMessage(WM_KEYDOWN, VK_DOWN, 0);
        return;
    }
    if (!CheckPages() || !CheckStorableNames()) return;

    // If the working list matches the plate's list element by element, the dialog closes as
    // cancelled, so the caller sees no change.
    bool same = working_.size() == docDescs_.size();
    for (std::size_t i = 0; same && i < working_.size(); ++i) same = working_[i]->IsIdentical(*docDescs_[i]);
    if (same) {
        CloseWindow(IDCANCEL);
        return;
    }
    QDescList result;
    result.reserve(working_.size());
    // The result is built in working order. Copies are moved out of copies_, and the plate's own
    // in-use objects are moved out of docDescs_, so they stay the same objects.
    for (QDesc* d : working_) {
        if (IsOwnCopy(d)) {
            auto it = std::find_if(copies_.begin(), copies_.end(), [d](const auto& c) { return c.get() == d; });
            result.push_back(std::move(*it));
            copies_.erase(it);
        } else {
            auto it = std::find_if(docDescs_.begin(), docDescs_.end(), [d](const auto& c) { return c.get() == d; });
            if (it != docDescs_.end()) result.push_back(std::move(*it));
        }
    }
    // working_ and kinds_ are emptied before the old list is replaced; any of the plate's
    // descriptors not moved into result are destroyed by the assignment.
    working_.clear();
    for (auto& k : kinds_) k.clear();
    docDescs_ = std::move(result);
    CloseWindow(IDOK);
}

}  // namespace vyn
