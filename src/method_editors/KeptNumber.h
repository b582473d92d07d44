#pragma once
// A number shown in an edit for the user to change. Read back, it is the number as it was
// unless the user changed the text: a fixed coefficient that changed by its last digit would
// make the calibration stale. The text shown (EditText) reads back as the same double too.
#include <string>

#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "controls/TypedNumberEntry.h"
#include "platform/gui/ControlEdit.h"

namespace vyn {

class KeptNumber {
public:
    void Show(TEdit& edit, double value)
    {
        value_ = value;
        shown_ = EditText(value);
        edit.SetWindowText(shown_);
    }
    // missing: the value of an empty or blank text. A text that is no number the program can
    // keep, read whole (nan, an infinity, past the double range, letters, a number followed by
    // more, such as "2,5" under the decimal point, or far behind it) is refused: the user is told,
    // the text stays in the edit to be mended (KeepRefusedText) when the edit is shown, and false
    // is returned.
    bool Read(TWindow* owner, TEdit& edit, double missing, double& value) const
    {
        const std::string text = edit.GetWindowText();
        if (text == shown_) {
            value = value_;
            return true;
        }
        double v = NoValue;
        if (ReadTypedNumber(text.c_str(), v) == tnNotANumber) {
            TellNotANumber(owner, text);
            // Mended where it shows; an edit hidden meanwhile shows the kept value again.
            KeepRefusedText(edit, edit.IsWindowVisible() ? edit.GetWindowText() : shown_);
            return false;
        }
        value = v == NoValue ? missing : v;
        return true;
    }

private:
    double value_ = NoValue;
    std::string shown_;
};

}  // namespace vyn
