#include "controls/TypedNumberEntry.h"

#include <algorithm>
#include <climits>

#include "evaluator/NoValue.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/WholeEdit.h"

namespace vyn {

namespace {
constexpr int kAppCaption = 21090;
}  // namespace

void TellNotANumber(TWindow* owner, const std::string& text)
{
    MessageBox(owner, NotANumberText(text), GetResStringStd(kAppCaption), MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// The field that refused last and the text it keeps: compared only, never followed, since the
// field may be gone meanwhile.
struct KeptRefusal {
    const TEdit* edit = nullptr;
    std::string text;
};
KeptRefusal sKept;
}  // namespace

void KeepRefusedText(TEdit& edit, const std::string& text, const TWindow* home)
{
    if (edit.GetWindowText() != text) edit.SetWindowText(text);
    edit.SetSelection(0, 32767);
    edit.SetModify(true);
    sKept = {&edit, text};
    // Taking the keyboard from a window that stands over the field would make that window take
    // it back at once, and the field hear that it is left again; taking it from another window
    // the user went to would pull the user back from there.
    if (edit.IsWindowVisible() && !BlockedByModalRun(edit) && (!home || home->KeyboardInSameWindow())) edit.SetFocus();
}

bool RefusedAlready(const TEdit& edit, const TWindow& home, bool leftByItsKeys)
{
    if (sKept.edit != &edit || !edit.IsModified() || edit.GetWindowText() != sKept.text) return false;
    if (BlockedByModalRun(edit) || !home.KeyboardInSameWindow()) return true;
    // The program itself may move the keyboard within the field's window as it rearranges its
    // windows (a child frame restored from maximised as a new one shows): only the user's own
    // move hands the text over again.
    return !leftByItsKeys && !TWindow::KeyboardMovedByUser();
}

TypedNumber TakeTypedNumber(TWindow* owner, const std::string& text, double& value)
{
    const TypedNumber kind = ReadTypedNumber(text.c_str(), value);
    if (kind == tnNotANumber) TellNotANumber(owner, text);
    return kind;
}

void TellNotAWholeNumber(TWindow* owner, const std::string& text, const WholeField& field)
{
    MessageBox(owner, NotAWholeNumberText(text, field), GetResStringStd(kAppCaption), MB_OK | MB_ICONEXCLAMATION);
}

bool TakeWholeEdit(TDialog& dialog, int editId, const WholeField& field, int& value)
{
    return TakeWholeEdit(dialog, editId, field, value, GetResStringStd(kAppCaption));
}

bool ShownWhole(const std::string& text, int& value)
{
    int v = 0;
    switch (ReadTypedWhole(text.c_str(), INT_MIN, INT_MAX, v)) {
    // Held well inside the int range, so that a step from it cannot overflow.
    case tnNumber: value = std::clamp(v, -1000000, 1000000); return true;
    case tnMissing: value = 0; return true;
    case tnNotANumber: break;
    }
    return false;
}

TypedNumber ReadNumberField(const std::string& text, double& value)
{
    double v = NoValue;
    const TypedNumber read = ReadTypedNumber(text.c_str(), v);
    if (read != tnNotANumber) value = read == tnMissing ? NoValue : v;
    return read;
}

bool TakeNumberEdit(TDialog& dialog, int editId, double& value)
{
    auto* edit = dynamic_cast<TEdit*>(dialog.GetDlgItem(editId));
    if (!edit) return true;
    const std::string text = edit->GetWindowText();
    if (ReadNumberField(text, value) != tnNotANumber) return true;
    TellNotANumber(&dialog, text);
    KeepRefusedText(*edit, edit->GetWindowText(), &dialog);
    return false;
}

}  // namespace vyn
