/*
 * Keeps a vector of numbers, a QVarList and one in-place QGEdit in step. Notifications from the
 * list (ListNotify) and from the edit (EditNotify) change the shared vector. The list counts its
 * rows apart from the vector, so each change here is followed by the matching list call. Typed
 * number characters and '/' reach CharToItem.
 */
#include "controls/QNumberSeries.h"

#include "controls/QGEdit.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "controls/EditTextLimit.h"
#include "controls/InPlaceEditColours.h"
#include "controls/QVarList.h"
#include "controls/TOkCancelGadgetWin.h"
#include "controls/TypedNumberEntry.h"

namespace vyn {

namespace {
constexpr std::size_t kMaxText = 7999;
}  // namespace

QNumberSeries::QNumberSeries(QVarList& list, QGEdit& edit, std::vector<double>& values, TOkCancelGadgetWin* pair,
                             double step)
    : list_(list), edit_(edit), values_(values), pair_(pair), step_(step)
{
}

void QNumberSeries::ListNotify(unsigned code)
{
    const int sel = list_.GetSelIndex();
    switch (code) {
    case QVarList::vlSelChange: edit_.Open(nullptr); break;
    case QVarList::vlDblClk: edit_.OpenSelected(nullptr); break;
    case QVarList::vlF2: edit_.OpenFocused(nullptr); break;
    case QVarList::vlInsert:
        if (sel < 0) break;
        // With sel equal to the size, on the blank row, this appends. The new element is missing
        // until a number is typed.
        values_.insert(values_.begin() + sel, NoValue);
        edit_.OpenFocused("");
        list_.InsertRow();
        break;
    case QVarList::vlDelete:
        if (!list_.HasElementSelected()) break;
        values_.erase(values_.begin() + sel);
        list_.DeleteRow();
        edit_.Open(nullptr);
        break;
    default: break;
    }
}

void QNumberSeries::EditNotify(unsigned code)
{
    const int sel = list_.GetSelIndex();
    switch (code) {
    case QGEdit::kEnded: {
        std::string text;
        // The blank row past the last value has no element, so the edit reopens empty there.
        if (list_.HasElementSelected()) {
            const double v = values_[static_cast<std::size_t>(sel)];
            text = EditText(v);
        }
        edit_.Open(text.c_str());
        break;
    }
    case QGEdit::kChanged: {
        if (sel < 0) break;
        const std::string text = LimitChars(edit_.GetWindowText(), kMaxText);
        double v = NoValue;
        if (ReadTypedNumber(text.c_str(), v) == tnNotANumber) {
            // The entry keeps its value; what was typed stays in the edit to be mended.
            edit_.Refuse([&] { TellNotANumber(edit_.GetParent(), text); });
            break;
        }
        // A number typed on the blank row is appended, and the list gains a row.
        if (list_.HasElementSelected()) {
            values_[static_cast<std::size_t>(sel)] = v;
            list_.RedrawSelected();
        } else {
            values_.push_back(v);
            list_.InsertRow();
        }
        break;
    }
    case EN_SETFOCUS:
    case EN_KILLFOCUS:
        if (pair_) pair_->EnableGadgets(code == EN_SETFOCUS);
        ColourInPlaceEdit(edit_);
        break;
    default: break;
    }
}

bool QNumberSeries::ConfirmOrCancel(unsigned id) { return edit_.ConfirmOrCancel(id); }

void QNumberSeries::AppendStep()
{
    if (values_.empty()) return;
    const double last = values_.back();
    // A zero or missing last value leaves nothing to step from. For example, a last value of 4
    // with a step of 2 appends 8.
    if (last == 0.0 || last == NoValue) return;
    values_.push_back(last * step_);
    // Selecting before InsertRow puts the selection on the new value. With values {2, 4} and three
    // rows, SelectLast picks row 2 after the push, and InsertRow makes row 3 the blank row.
    list_.SelectLast();
    list_.InsertRow();
    edit_.Open(nullptr);
}

TResult QNumberSeries::CharToItem(unsigned ch)
{
    if (ch == '/') {
        AppendStep();
        // -2 tells the list the character is handled; -1 leaves it to the list.
        return -2;
    }
    if (ch == 'e' || ch == 'E' || ch == '+' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9') ||
        ch == static_cast<unsigned char>(gDecimalChar)) {
        edit_.OpenWithChar(ch);
        return -2;
    }
    return -1;
}

void QNumberSeries::DropTrailingMissing()
{
    const std::size_t before = values_.size();
    while (!values_.empty() && values_.back() == NoValue) values_.pop_back();
    if (values_.size() == before) return;
    // The page may be shown again: its rows must match the array.
    list_.Refill();
    edit_.Open(nullptr);
}

}  // namespace vyn
