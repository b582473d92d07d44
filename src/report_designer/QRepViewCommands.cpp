// The report view's commands: clipboard, duplication, stacking order, band layout, tools and
// switches, and the print, preview, page-setup, report-list and help commands.
#include <algorithm>
#include <cstring>

#include "platform/core/StringTable.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Command.h"
#include "platform/gui/MsgBox.h"
#include "report_designer/DesignerDialogs.h"
#include "report_designer/DesignerMetrics.h"
#include "report_designer/QRInPlaceEdit.h"
#include "report_designer/QRepView.h"
#include "platform/core/AtomicFile.h"
#include "reports/ByteIO.h"
#include "report_designer/QRPMDIChild.h"
#include "reports/QRepDoc.h"
#include "reports/RPObject.h"
#include "reports/RPObjectBlock.h"
#include "reports/RPObjectTextBox.h"
#include "reports/RPReport.h"
#include "reports/RPSection.h"
#include "reports/RPShapes.h"

namespace vyn {

namespace {

// Ids of the message texts shown by the commands below, each looked up through GetResString when
// its message box opens.
constexpr int kStrNoApplication = 7251;
constexpr int kStrCannotWriteList = 7252;
constexpr int kStrReportListFull = 7255;
constexpr int kStrReportListChanged = 7929;
constexpr int kStrReportListDamaged = 7930;
constexpr int kStrReportListBusy = 7932;
constexpr int kStrCannotFit = 7253;
constexpr int kStrTextTooLong = 7254;
// A record stores a text with a 16-bit length; a longer one would come back cut.
constexpr std::size_t kMaxRecordText = 65000;

// True when every text the object stores fits a record: its condition always, and its contents too
// when it is a text box. Other object types pass on the condition alone.
bool TextFitsRecord(const RPObject& o)
{
    if (o.GetCondition().size() > kMaxRecordText) return false;
    const auto* box = dynamic_cast<const RPObjectTextBox*>(&o);
    return !box || box->GetContents().size() <= kMaxRecordText;
}

}  // namespace

// Each command id gets a lambda that captures this, so the handlers run against this view's state.
// The tool ids share one handler and the stacking ids another, each telling its command apart by
// the captured id.
void QRepView::RegisterCommands()
{
    OnCommand(cmRepDuplicate, [this] { CmDuplicate(); });
    // Cut is a copy followed by a delete. A failed copy, such as a text too long for a record,
    // leaves the selection in place.
    OnCommand(cmRepCut, [this] {
        // Only what reached the clipboard is taken away.
        const bool idle = tool_ == 0 && dragState_ == 0 && !Editing();
        if (idle && !selection_.empty() && CmCopy()) CmDelete();
    });
    OnCommand(cmRepCopy, [this] { CmCopy(); });
    OnCommand(cmRepPaste, [this] { CmPaste(); });
    OnCommand(cmRepDelete, [this] { CmDelete(); });
    for (unsigned id : {cmRepBringToTop, cmRepSendToBottom})
        OnCommand(id, [this, id] {
            if (selection_.empty()) return;
            // The selection may span bands, so every band in the table reorders its own selected
            // objects.
            for (RPSection* b : bands_) {
                if (id == cmRepBringToTop) b->BringSelectionToTop();
                else b->SendSelectionToBottom();
            }
            SetModified();
        });
    OnCommand(cmRepSections, [this] { CmSections(); });
    OnCommand(cmRepPointer, [this] {
        // Choosing the pointer also clears the lock, so the next tool choice starts unlocked.
        tool_ = 0;
        locked_ = false;
        AttrUpdated(AttrUpdate::Reload);
    });
    for (unsigned id : {cmRepTextBox, cmRepRectangle, cmRepLine, cmRepGraph, cmRepPicture, cmRepPageBreak})
        OnCommand(id, [this, id] { CmTool(static_cast<int>(id - cmRepPointer)); });
    OnCommand(cmRepLock, [this] { locked_ = !locked_; });
    OnCommand(cmRepSnap, [this] { snap_ = !snap_; });
    OnCommand(cmRepGrid, [this] {
        showGrid_ = !showGrid_;
        Invalidate(false);
    });
    OnCommand(cmRepAttributes, [this] {
        gAttrEditorShown = !gAttrEditorShown;
        // The shared flag is flipped even when the shell sets no attribute hook, so the check mark
        // still follows the command.
        if (auto& f = GetRepViewShell().attrOpen) f(*this, gAttrEditorShown);
    });
    OnCommand(cmRepPageSetup, [this] { CmPageSetup(); });
    OnCommand(cmRepPrint, [this] { CmReportPrint(); });
    OnCommand(cmRepPreview, [this] { CmReportPreview(); });
    OnCommand(cmRepSaveInList, [this] { CmSaveInReportList(); });
    OnCommand(cmRepHelp, [this] {
        if (auto& f = GetRepViewShell().help) f(GetContextHelpId());
    });
}

TResult QRepView::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    // Commands sent by the in-place editor go to TextEditorCommand and never reach the response
    // table.
    if (control && control == textEditor_) {
        TextEditorCommand(id, control);
        return 0;
    }
    // While the text editor has the keyboard the clipboard keys edit its text.
    if (textEditor_->IsWindow() && textEditor_->HasFocus() &&
        (id == cmRepDelete || id == cmRepCopy || id == cmRepCut || id == cmRepPaste)) {
        textEditor_->EditCommand(id);
        return 0;
    }
    return TWindow::EvCommand(id, control, notifyCode);
}

void QRepView::EvCommandEnable(TCommandEnabler& ce)
{
    const unsigned id = ce.GetId();
    // While a text box is edited in place every command is disabled, including those left to the
    // base class.
    if (Editing()) {
        ce.Enable(false);
        return;
    }
    const bool idle = tool_ == 0 && dragState_ == 0;
    switch (id) {
    case cmRepCut: case cmRepCopy: case cmRepDelete: ce.Enable(idle && !selection_.empty()); break;
    case cmRepPaste: ce.Enable(idle && !bands_.empty() && ClipboardOffersObjects()); break;
    case cmRepDuplicate: ce.Enable(idle && !bands_.empty() && !selection_.empty()); break;
    case cmRepBringToTop: case cmRepSendToBottom: ce.Enable(!selection_.empty()); break;
    case cmRepSections: ce.Enable(tool_ == 0); break;
    case cmRepPointer:
        ce.Enable(true);
        ce.SetCheck(tool_ == 0 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        break;
    case cmRepTextBox: case cmRepRectangle: case cmRepLine: case cmRepGraph: case cmRepPicture: case cmRepPageBreak:
        ce.Enable(true);
        ce.SetCheck(tool_ == static_cast<int>(id - cmRepPointer) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        break;
    case cmRepLock: ce.Enable(true); ce.SetCheck(locked_ ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); break;
    case cmRepSnap: ce.Enable(true); ce.SetCheck(snap_ ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); break;
    case cmRepGrid: ce.Enable(true); ce.SetCheck(showGrid_ ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); break;
    case cmRepAttributes:
        ce.Enable(true);
        ce.SetCheck(gAttrEditorShown ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        break;
    // Undo is never enabled.
    case cmRepUndo: ce.Enable(false); break;
    default: TWindow::EvCommandEnable(ce);
    }
}

bool QRepView::ClipboardOffersObjects() const
{
    // Either the view's own object format or a picture of another program can be pasted.
    return Clipboard::HasFormat(kRepObjFormat) || ClipboardOffersPicture();
}

void QRepView::CmTool(int tool)
{
    tool_ = tool;
    // A new tool starts with no selection and no active band, and the attribute window reloads to
    // match.
    ClearSelection();
    ClearActiveSection();
    AttrUpdated(AttrUpdate::Reload);
}

bool QRepView::CmCopy()
{
    // Copy needs the pointer tool, no drag, no in-place edit and a selection; any failing check
    // returns false, so Cut deletes nothing.
    if (tool_ != 0 || dragState_ != 0 || Editing() || selection_.empty()) return false;
    for (const RPObject* o : selection_)
        if (!TextFitsRecord(*o)) {
            MessageBox(this, GetResString(kStrTextTooLong), "", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    // The block is a 4-byte object count followed by each object's record. Write(nullptr) only
    // measures the record. Two objects of 30 and 50 bytes give 4 + 30 + 50 = 84 bytes, and the
    // second pass writes them at offsets 4 and 34.
    std::size_t size = 4;
    for (const RPObject* o : selection_) size += static_cast<std::size_t>(o->Write(nullptr));
    std::vector<std::uint8_t> block(size, 0);
    PutU32(block.data(), static_cast<std::uint32_t>(selection_.size()));
    std::size_t pos = 4;
    for (const RPObject* o : selection_) pos += static_cast<std::size_t>(o->Write(block.data() + pos));
    // A picture alone goes to other programs as well, as a metafile.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> alsoAs;
    // The metafile goes along only when the picture has file bytes.
    if (selection_.size() == 1 && selection_.front()->GetType() == otPicture)
        if (auto bytes = static_cast<const RPObjectPicture*>(selection_.front())->FileBytes(); !bytes.empty())
            alsoAs.emplace_back(kPictureMime, std::move(bytes));
    return Clipboard::SetData(kRepObjFormat, block, alsoAs);
}

void QRepView::CmDelete()
{
    if (tool_ != 0 || dragState_ != 0 || Editing() || selection_.empty()) return;
    // Objects come off the back of the selection one at a time, so the loop ends once the
    // selection is empty. An object without an owner band only leaves the selection.
    while (!selection_.empty()) {
        RPObject* o = selection_.back();
        selection_.pop_back();
        if (RPSection* band = o->Owner()) band->RemoveObject(o);
    }
    AttrUpdated(AttrUpdate::Reload);
    SetModified();
}

void QRepView::CmPaste()
{
    if (tool_ != 0 || dragState_ != 0 || Editing() || bands_.empty()) return;
    // The target is the active band. Failing that it is the last paste band, if it is still in the
    // band table; otherwise it is the first band.
    RPSection* target = activeBand_;
    if (!target && pasteBand_ && SectionIndex(pasteBand_) >= 0) target = pasteBand_;
    if (!target) target = bands_.front();

    std::vector<std::unique_ptr<RPObject>> pasted;
    std::vector<std::uint8_t> block;
    // The program's own objects before a picture; one read, so that a holder that does not
    // answer is told once.
    std::vector<std::string> types{Clipboard::FormatMimeType(kRepObjFormat)};
    types.insert(types.end(), PictureMimeTypes().begin(), PictureMimeTypes().end());
    // GetFirstOf gives the index of the first type offered: 0 is the view's own block, a higher
    // index is a picture format. Any other result leaves nothing pasted.
    const int got = Clipboard::GetFirstOf(types, block);
    if (got == 0) {
        pasted = ReadObjectBlock(block);
    } else if (got > 0) {
        auto pic = std::make_unique<RPObjectPicture>();
        // A picture that fails to load is dropped, and the paste ends with nothing added.
        if (pic->LoadFromFileBytes(block) == 0) {
            KeepInsideReport(*pic);
            pasted.push_back(std::move(pic));
        }
    }
    if (pasted.empty()) return;

    ClearActiveSection();
    ClearSelection();
    TRect extent(0, 0, 0, 0);
    for (const auto& o : pasted) {
        const TRect r = o->TwipsRect();
        // The first object's rectangle starts the extent, which the all-zero rectangle marks as
        // not yet set; later rectangles widen it.
        if (extent.left == 0 && extent.top == 0 && extent.right == 0 && extent.bottom == 0) extent = r;
        else extent = TRect(std::min(extent.left, r.left), std::min(extent.top, r.top), std::max(extent.right, r.right),
                            std::max(extent.bottom, r.bottom));
    }
    ClampPastePoint(pastePos_);
    // The block goes to the paste point, moved back as far as it must to end inside the report.
    const TPoint to(std::min(pastePos_.x, kMaxTwips - extent.Width()), std::min(pastePos_.y, kMaxTwips - extent.Height()));
    const TPoint offset(to.x - extent.left, to.y - extent.top);
    const int oldY = pastePos_.y;
    // The paste point drops by the block's height, 300 in the example to 1300, so the next paste
    // lands below this one. If clamping holds it at the old y, it moves down one grid step
    // instead.
    pastePos_.y += extent.Height();
    ClampPastePoint(pastePos_);
    if (pastePos_.y == oldY) pastePos_.y += GridStep(1, 1).y;

    std::vector<RPObject*> added;
    for (auto& o : pasted) {
        const TRect r = o->TwipsRect();
        o->SetPos(TPoint(r.left + offset.x, r.top + offset.y));
        // AddObject takes ownership and returns the object as the band holds it, which is what
        // gets selected.
        added.push_back(target->AddObject(std::move(o)));
    }
    for (RPObject* o : added) SelectObject(o);
    // The band is refreshed with -1 and the width checked with -1 after the objects go in, so both
    // take the pasted objects into account.
    RefreshSection(*target, -1);
    SetReportWidth(-1);
    AttrUpdated(AttrUpdate::Reload);
    SetModified();
}

void QRepView::CmDuplicate()
{
    auto& dialog = GetRepViewShell().duplicateDialog;
    if (!dialog) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    TRect extent;
    DuplicateRequest req;
    int mixed = 0;
    // GetSelectionExtent returns the number of selected objects and fills the extent, grid, cell
    // count and common column and row that the dialog starts from. A non-zero mixed means the
    // selection spans bands.
    req.objectCount = report_.GetSelectionExtent(extent, req.grid, mixed, req.cellCount, req.commonColumn, req.commonRow);
    req.sectionsDiffer = mixed != 0;
    // The attribute window is hidden while the modal dialog is open and shown again after it, as
    // around every dialog below.
    AttrHide(true);
    const bool ok = dialog(*this, req);
    AttrHide(false);
    if (!ok) return;
    const int done = report_.DuplicateSelection(extent.left, extent.top, extent.right, extent.bottom, req.grid, req.columns,
                                                req.rows, req.smart, req.columnSpacing, req.rowSpacing);
    if (done) {
        // Only a grid of more than one cell, such as 2 columns by 1 row, marks the report
        // modified.
        if (req.columns * req.rows > 1) SetModified();
    } else {
        MessageBox(this, GetResString(kStrCannotFit), "", MB_OK);
    }
}

bool QRepView::CmSections()
{
    // One character per band, '1' for present, for all five bands; the dialog edits this string in
    // place.
    std::string flags(5, '0');
    for (int i = 0; i < 5; ++i) flags[static_cast<std::size_t>(i)] = report_.Band(i).Enabled() ? '1' : '0';
    auto& dialog = GetRepViewShell().sectionsDialog;
    if (!dialog) {
        MessageBeep(MB_ICONEXCLAMATION);
        // Without a dialog hook the command beeps and reports that it was not cancelled.
        return true;
    }
    AttrHide(true);
    const bool ok = dialog(*this, flags);
    AttrHide(false);
    // A cancel, or a string shorter than five, changes no band; the latter still returns the
    // dialog's true.
    if (!ok || flags.size() < 5) return ok;
    for (int i = 0; i < 5; ++i) {
        // Only bands whose state differs are toggled, and each toggle marks the report modified.
        if (report_.Band(i).Enabled() != (flags[static_cast<std::size_t>(i)] == '1')) {
            ToggleSection(i);
            SetModified();
        }
    }
    return true;
}

void QRepView::CmPageSetup()
{
    auto& f = GetRepViewShell().pageSetup;
    if (!f) {
        MessageBox(this, GetResString(kStrNoApplication), "", MB_OK);
        return;
    }
    AttrHide(true);
    f(*this);
    AttrHide(false);
}

namespace {

// The plate the report runs over: none (the definition) without plate documents, else what
// the printout mode dialog chose. False when the dialog was cancelled.
bool ChooseSource(QRepView& view)
{
    QRepViewShell& shell = GetRepViewShell();
    // With no plate hook, or no plate document open, the report runs over its definition.
    if (!shell.plateDocumentOpen || !shell.plateDocumentOpen()) {
        view.Report().SetRunSource(nullptr, nullptr);
        return true;
    }
    // A missing dialog hook counts as a cancel, so nothing is printed or previewed.
    return shell.choosePrintSource ? shell.choosePrintSource(view) : false;
}

}  // namespace

void QRepView::CmReportPrint()
{
    auto& print = GetRepViewShell().print;
    // Open edits are ended first so text typed in place is in the report before it runs. A refusal
    // stops the command.
    if (!print || !doc_.EndOpenEdits()) return;
    AttrHide(true);
    if (ChooseSource(*this)) print(*this);
    AttrHide(false);
}

void QRepView::CmReportPreview()
{
    auto& preview = GetRepViewShell().preview;
    if (!preview || !doc_.EndOpenEdits()) return;
    AttrHide(true);
    if (ChooseSource(*this)) preview(*this);
    AttrHide(false);
}

void QRepView::CmSaveInReportList()
{
    auto& save = GetRepViewShell().saveInReportList;
    if (!save) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    if (!doc_.EndOpenEdits()) return;
    AttrHide(true);
    int writeError = 0;
    const int result = save(*this, writeError);
    AttrHide(false);
    // A positive result is a save. The document is marked clean and the frame is asked to close by
    // a posted message, so the close happens after this handler returns.
    if (result > 0) {
        doc_.SetDirty(false);
        // In the program the view lies in the designer pane of its MDI frame.
        TWindow* frame = GetParent();
        if (auto* pane = dynamic_cast<QRPDesignerPane*>(frame)) frame = pane->Frame();
        if (frame) frame->PostMessage(WM_CLOSE);
    } else if (result < 0) {
        // Each negative code picks its own message, and any other negative code gets the write
        // failure text. Only -1 passes the write fault code on for WithWriteFault to add.
        MessageBox(this,
                   WithWriteFault(GetResString(result == -2   ? kStrReportListFull
                                               : result == -3 ? kStrReportListChanged
                                               : result == -4 ? kStrReportListDamaged
                                               : result == -5 ? kStrReportListBusy
                                                              : kStrCannotWriteList),
                                  result == -1 ? writeError : 0),
                   "", MB_OK);
    }
}

void QRepView::EvContextMenu(TWindow* window, int x, int y)
{
    if (window == this) {
        // A menu request is ignored during a drag or when the view lacks focus.
        if (dragState_ != 0 || !HasFocus()) return;
        // What lies under the pointer is known from its last move; a click that has selected
        // the text box under a resting pointer since then changed it. A request from the
        // keyboard has no point of its own.
        HitTest(x == -1 && y == -1 ? lastPointer_ : ScreenToClient(TPoint(x, y)));
        // Only a text box under the pointer opens the editor, and the wizard needs the editor to
        // be open.
        if (trackCode_ != tcEdit) return;
        BeginTextEdit(false);
        if (!Editing()) return;
    } else if (window == textEditor_) {
        if (!Editing()) return;
    } else {
        TWindow::EvContextMenu(window, x, y);
        return;
    }
    auto& wizard = GetRepViewShell().expressionWizard;
    if (!wizard) return;
    AttrHide(true);
    // The editor's wizardOpen flag stays set for as long as the wizard runs.
    textEditor_->wizardOpen = true;
    wizard(*this, *textEditor_);
    textEditor_->wizardOpen = false;
    AttrHide(false);
}

}  // namespace vyn
