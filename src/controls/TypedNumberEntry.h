#pragma once
// The one way an edit's number reaches a value: the whole text is read, and a text that reads as
// no number the program can compute with or keep in a file ("nan", "inf", "1e999", "abc", or
// "2,5" under the decimal point, which would be 2) is refused with a message, instead of becoming
// another value, one that later makes the plate unreadable, or a silently missing one.
#include <string>

#include "evaluator/NumFormat.h"

namespace vyn {

class TWindow;
class TDialog;
class TEdit;

// The texts of the messages (NotANumberText, NotAWholeNumberText) and WholeField are the
// platform core's (platform/core/TypedNumbers.h), so that its own dialogs say the same.

// The message alone, for an edit that keeps what was typed itself (QGEdit::Refuse, a row of
// the designer's attribute window).
void TellNotAWholeNumber(TWindow* owner, const std::string& text, const WholeField& field);
// A whole number typed into the edit of a dialog, taken or refused as the platform's
// TakeWholeEdit does (platform/gui/WholeEdit.h), under the program's caption.
bool TakeWholeEdit(TDialog& dialog, int editId, const WholeField& field, int& value);

// A typed text that a field refuses stays in it for the user to mend: the field shows it whole
// and selected, counts it as changed, and has the keyboard when it is on the screen and the
// keyboard is still in the field's own window (home: the window the field belongs to; without
// one, whenever it is on the screen and no window the program opened stands over it). The keyboard that went to another window of the program
// (a question, the message that tells the refusal, a file dialog, the help window, another
// plate's frame) stays there, so that the window can be answered and used: the field has it
// again when the user comes back to it.
void KeepRefusedText(TEdit& edit, const std::string& text, const TWindow* home = nullptr);
// A field that hands its text over as the keyboard leaves it asks this first: true when the
// text is the one the field refused last, unchanged since, and the user did not move the keyboard
// to another place of the field's own window (home) by a key of the field (leftByItsKeys: Return,
// a leave key, its Confirm), a click, Tab or a mnemonic. The keyboard went to another window of
// the program, or to none (a question, a message, a dialog, the help window, another plate's
// frame, the menu bar on the way to a command), or the program moved it as it rearranged its
// windows. The user has been told once; the field keeps the text and says nothing, so that no
// window, however often the keyboard goes there and back, makes it refuse again, and the end's
// question and File > Exit can always be reached and answered.
bool RefusedAlready(const TEdit& edit, const TWindow& home, bool leftByItsKeys);

// tnNotANumber has already been told to the user, with the owner as the message's parent.
TypedNumber TakeTypedNumber(TWindow* owner, const std::string& text, double& value);
// The message alone, for an edit that keeps what was typed itself (QGEdit::Refuse).
void TellNotANumber(TWindow* owner, const std::string& text);

// The whole number an edit shows, for a sample that follows the edit while the user types or a
// spin button that steps it: an empty text is 0; false, value untouched, for a text that is no
// whole number (the sample keeps what it showed, the spin leaves the text for OK to refuse).
bool ShownWhole(const std::string& text, int& value);

// A real-number field whose empty text means "not given": tnMissing (value NoValue) only for an
// empty or blank text; a number that is none the program can keep, a text that holds no number
// at all (letters) and a number followed by anything but blanks ("2,5" under the decimal point)
// are tnNotANumber with value untouched, as in every real-number edit.
TypedNumber ReadNumberField(const std::string& text, double& value);
// The same for the edit of a dialog, its whole text however long (its first characters alone
// may be another number, or a number where the whole is none); a refused text is told to the
// user ("… is not a number.") and kept in the edit (KeepRefusedText), and false is returned with
// value untouched.
bool TakeNumberEdit(TDialog& dialog, int editId, double& value);

}  // namespace vyn
