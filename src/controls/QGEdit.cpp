/*
 * In-place edit that stands over an owner window, usually a list, and reports to a notify window
 * by WM_COMMAND with its own id. Once opened with a text, it takes the keyboard. On leaving, it
 * hands over modified text with kChanged and then signals kEnded. The handler of kChanged can call
 * Refuse, which keeps the text and the focus in the edit. Return, Escape and the navigation keys
 * in the leave and forward masks move focus back to the owner or pass the key on. QScEdit, a
 * one-key edit, replaces its whole text with the single printable character typed.
 */
#include "controls/QGEdit.h"

#include "controls/TypedNumberEntry.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/GadgetWindow.h"
#include "platform/gui/Keyboard.h"

namespace vyn {

namespace {
// Shared by every one-key edit: the current key has been consumed by its key-down.
bool sKeyTaken = false;

// One wizard for every edit, set by SetExpressionWizard.
QGEdit::ExpressionWizardFn sExpressionWizard = nullptr;

// Bit 0 of a mask stands for VK_END and each following bit for the next key code up to VK_DOWN;
// keys outside that range are never in a mask.
bool InMask(unsigned mask, unsigned key) { return key >= VK_END && key <= VK_DOWN && (mask & (1u << (key - VK_END))); }
}  // namespace

QGEdit::QGEdit(TWindow* parent, TWindow* focusOwner, TWindow* notifyWnd, int resourceId, bool forwardContextMenu)
    : TEdit(parent, resourceId, 0), FocusOwner(focusOwner), NotifyWnd(notifyWnd), ForwardContextMenu(forwardContextMenu)
{
    // Starts hidden; the owner shows it where an entry is edited.
    ModifyStyle(0, dlgstyle::HIDDEN);
}

QGEdit::QGEdit(TWindow* parent, TWindow* owner, int id, int widthInChars)
    : TEdit(parent, id, {}, 0, 0, 0, 0), FocusOwner(owner), NotifyWnd(owner), ForwardContextMenu(false)
{
    TSize bu = TDialog::BaseUnitsOf("MS Sans Serif", 8);
    // Sized from the dialog base units: widthInChars units wide and one and a half units high.
    // With units of 6 by 13, ten characters give 60 by 19.
    rect_ = TRect(0, 0, widthInChars * bu.cx, (12 * bu.cy) / 8);
    ModifyStyle(0, dlgstyle::HIDDEN);
}

void QGEdit::SetExpressionWizard(ExpressionWizardFn fn) { sExpressionWizard = fn; }

void QGEdit::RunExpressionWizard(int context, const QPlate* plate, const TwostrArray* calculations,
                                 const TwostrArray* validations, const TwostrArray* evaluations)
{
    // WizardRunning blocks a second wizard and makes EvKillFocus ignore the focus moves the wizard
    // causes.
    if (!sExpressionWizard || WizardRunning) return;
    WizardRunning = true;
    sExpressionWizard(*this, context, plate, calculations, validations, evaluations, false);
    WizardRunning = false;
}

void QGEdit::Notify(unsigned code)
{
    if (NotifyWnd) NotifyWnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetId()), code), 0);
}

void QGEdit::Ended()
{
    // Cleared before the notification, so nothing counts as typed while the owner handles kEnded,
    // and cleared again after it, whatever the owner did to the edit.
    ClearModify();
    Notify(kEnded);
    ClearModify();
}

void QGEdit::Activate(const char* text, bool takeFocus, bool selectAll, bool modified, unsigned leaveKeys,
                      unsigned forwardKeys)
{
    LeaveKeys = leaveKeys;
    ForwardKeys = forwardKeys;
    if (text) SetWindowText(text);
    if (takeFocus) SetFocus();
    // 0..256 marks the whole text and 256..256 puts the caret past it, for texts of up to 256
    // characters.
    if (selectAll) SetSelection(0, 256);
    else SetSelection(256, 256);
    SetModify(modified);
}

void QGEdit::Open(const char* text)
{
    // With no text the edit keeps what it shows, and the notify window is first told that the
    // previous editing ended.
    if (!text) Notify(kEnded);
    Activate(text, false, false, false, kUpDown, kUpDown);
}

void QGEdit::OpenFocused(const char* text)
{
    if (!text) Notify(kEnded);
    Activate(text, true, false, false, kUpDown, kUpDown);
}

void QGEdit::OpenSelected(const char* text)
{
    if (!text) Notify(kEnded);
    Activate(text, true, true, false, kUpDown, kUpDown);
}

void QGEdit::OpenWithChar(unsigned ch)
{
    std::string text;
    // Control characters below 32 start an empty text. The text is marked modified so that leaving
    // hands it over even if nothing more is typed.
    if (ch >= 32) AppendUtf8(text, ch);
    Activate(text.c_str(), true, false, true, kAllNavigation, kAllNavigation);
}

void QGEdit::ReturnFocus()
{
    if (HasFocus() && FocusOwner) FocusOwner->SetFocus();
}

void QGEdit::Leave()
{
    // Set while focus moves, so that EvKillFocus can pass it to RefusedAlready.
    leaving_ = true;
    FocusOwner->SetFocus();
    leaving_ = false;
}

bool QGEdit::HandOver()
{
    refused_ = false;
    // The notify window's kChanged handler refuses by calling Refuse, which sets refused_ during
    // this call.
    if (IsModified()) Notify(kChanged);
    const bool taken = !refused_;
    refused_ = false;
    return taken;
}

void QGEdit::Refuse(const std::function<void()>& tell)
{
    const std::string text = GetWindowText();
    refused_ = true;
    // While telling_ is set, EvKillFocus ignores the focus that a message takes, so the text is
    // not handed over a second time.
    telling_ = true;
    tell();
    telling_ = false;
    KeepRefusedText(*this, text, FocusOwner ? FocusOwner : this);
    DropPressInFlight();
}

void QGEdit::Commit()
{
    if (!HasFocus() || !FocusOwner) return;
    // The owner reopens the edit on what it keeps before the keyboard leaves, so the loss of the
    // keyboard finds nothing typed to hand over.
    Ended();
    FocusOwner->SetFocus();
}

bool QGEdit::ConfirmOrCancel(unsigned id)
{
    const bool cancel = id == static_cast<unsigned>(IDCANCEL);
    // Only when the edit has the focus: Cancel ends the editing without handing the text over,
    // while OK leaves so that the loss of focus hands it over. true means the button was consumed.
    if ((!cancel && id != static_cast<unsigned>(IDOK)) || !HasFocus() || !FocusOwner) return false;
    if (cancel) Commit();
    else Leave();
    return true;
}

void QGEdit::SetupWindow()
{
    TEdit::SetupWindow();
    ShowBarColors(HasFocus());
}

void QGEdit::ShowBarColors(bool focused)
{
    // Colours change only when the edit sits on a control bar.
    if (!dynamic_cast<TControlBar*>(GetParent())) return;
    SetColors(TColor(0, 0, 0), focused ? TColor(255, 255, 255) : TColor(192, 192, 192));
}

void QGEdit::EvKillFocus(TWindow* gets)
{
    TEdit::EvKillFocus(gets);
    ShowBarColors(false);
    if (WizardRunning || telling_) return;
    Invalidate(true);
    if (RefusedAlready(*this, FocusOwner ? *FocusOwner : *this, leaving_)) return;
    if (FocusOwner && FocusOwner->IsWindow()) {
        // A press on the dialog's Cancel throws away what is typed: it is not read on the way.
        if (gets && gets->GetId() == IDCANCEL && dynamic_cast<TButton*>(gets) && GetKeyState(VK_LBUTTON) < 0)
            ClearModify();
        // A refused text ends nothing: the edit stays open on the text.
        if (!HandOver()) return;
        Ended();
    }
}

void QGEdit::EvSetFocus(TWindow* lost)
{
    TEdit::EvSetFocus(lost);
    ShowBarColors(true);
    Invalidate(true);
}

unsigned QGEdit::EvGetDlgCode(const TMsg* msg)
{
    unsigned code = TEdit::EvGetDlgCode(msg);
    if (FocusOwner && msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;
    return code;
}

void QGEdit::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    bool owner = FocusOwner && FocusOwner->IsWindow();
    if ((key == VK_RETURN || key == VK_ESCAPE) && owner) {
        // Escape drops the typed text, so leaving hands nothing over.
        if (key == VK_ESCAPE) ClearModify();
        Leave();
        return;
    }
    if (owner && (InMask(LeaveKeys, key) || InMask(ForwardKeys, key))) {
        if (InMask(LeaveKeys, key)) {
            Leave();
            // The text was refused on the way out and stays here: the key goes no further.
            if (HasFocus()) return;
        }
        if (InMask(ForwardKeys, key)) FocusOwner->SendMessage(WM_KEYDOWN, key, 0);
        return;
    }
    TEdit::EvKeyDown(key, repeatCount, flags);
}

void QGEdit::EvChar(unsigned ch, unsigned repeatCount, unsigned flags)
{
    // The characters that Return and Escape produce after their key-down are swallowed.
    if (FocusOwner && (ch == 13 || ch == 27)) return;
    TEdit::EvChar(ch, repeatCount, flags);
}

void QGEdit::EvContextMenu(TWindow* window, int x, int y)
{
    if (ForwardContextMenu && window == this) {
        if (!HasFocus()) SetFocus();
        if (NotifyWnd)
            NotifyWnd->SendMessage(WM_CONTEXTMENU, reinterpret_cast<TParam1>(window), MAKELPARAM(x, y));
        return;
    }
    TEdit::EvContextMenu(window, x, y);
}

void QScEdit::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // Delete and the navigation keys do nothing in a one-key edit, and the character that follows
    // them is skipped.
    if (key == VK_DELETE || (key >= VK_END && key <= VK_DOWN)) {
        sKeyTaken = true;
        return;
    }
    sKeyTaken = false;
    TEdit::EvKeyDown(key, repeatCount, flags);
}

void QScEdit::EvChar(unsigned ch, unsigned repeatCount, unsigned flags)
{
    // Backspace is ignored. Printable ASCII replaces the whole text and marks the key as taken, so
    // its key-up is not passed on.
    if (sKeyTaken || ch == 8) return;
    if (ch >= 32 && ch <= 126) {
        SetWindowText(std::string(1, static_cast<char>(ch)));
        sKeyTaken = true;
        return;
    }
    TEdit::EvChar(ch, repeatCount, flags);
}

void QScEdit::EvKeyUp(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (!sKeyTaken) TEdit::EvKeyUp(key, repeatCount, flags);
}

}  // namespace vyn
