#pragma once
// The one reader of numbers a user types into a field or a file holds in a field, for the
// computing core and the platform's own dialogs alike, with the texts that tell the user a typed
// text was refused. Plain standard C++: strtod's rules in the "C" locale, whatever the process
// locale says.
#include <string>
#include <string_view>

namespace vyn {

// Reads a number the way strtod does in the "C" locale, also taking the first decimalChar of the
// text as the decimal point. false, with value untouched and *end = text, when nothing converts;
// numbers past the double range read as infinities, as strtod gives them.
bool ScanNumber(const char* text, char decimalChar, double& value, const char** end = nullptr);

// What a field of a file another program may have written holds. Such a file may come from a
// workstation set to the other decimal character ("0,25" read under '.'), carry thousands
// separators ("1,234.5") or a unit ("2.5x"); reading the number at the field's start would turn
// those into other values without a word, so a number followed by more than blanks is told apart
// for the reader to refuse. A field without a number at its start (a word, a sign or a decimal
// character alone, "nan", "inf") is no number, as it always was. A number past the double range
// is a number no well or curve can hold: told apart too, so that a reader refuses the file rather
// than take it for a missing value.
enum FileNumber {
    fnEmpty,       // empty or blanks only
    fnNumber,      // one finite number with blanks around it
    fnNoNumber,    // no number at its start
    fnCut,         // a number followed by more than blanks
    fnOutOfRange,  // one number with blanks around it, past the double range
};

// A real-number field: ScanNumber's number under decimalChar, read whole. value is set for
// fnNumber only. Blanks are spaces and tabs; every byte of the field counts, a NUL too.
FileNumber ReadFileNumber(std::string_view field, char decimalChar, double& value);

// A whole-number field: blanks, an optional sign, decimal digits, blanks. Digits beyond the range
// of long long give its limit, with the number's sign. Anything else after the digits ("2.5",
// "1e3", "12x") is fnCut; a field that does not start with digits after its sign is fnNoNumber.
// value is set for fnNumber only.
FileNumber ReadFileWhole(std::string_view field, long long& value);

// strtod also reads "nan", "inf" and numbers past the double range; none of these is a number
// the program can compute with or write to a file, so they are told apart from a text that
// simply holds no number.
enum TypedNumber { tnMissing, tnNumber, tnNotANumber };

// A number the user typed, read whole: blanks, one number as ScanNumber reads it, blanks, and
// nothing else. A number cut short by what follows it ("2,5" under the decimal point '.',
// "1,234.5", "12abc") would become another value without a word, so such a text is refused like
// one that holds no number at all ("abc"). tnMissing: the text is empty or blanks only (value
// becomes +infinity, the program's marker of a missing value); tnNumber: a finite value;
// tnNotANumber for every other text (also "nan", infinities, numbers past the double range),
// value untouched.
TypedNumber ReadTypedNumber(const char* text, char decimalChar, double& value);

// A typed length: a number read whole as ReadTypedNumber reads it, then blanks, then at most one
// word of letters (its unit, handed back as typed), then blanks. A text whose number is followed
// by anything else (a second decimal character, digits after a blank, a sign) is tnNotANumber.
TypedNumber ReadTypedNumberAndUnit(const char* text, char decimalChar, double& value, std::string& unit);

// A whole number the user typed for a field that holds one from low to high: blanks, an
// optional sign, decimal digits, blanks, and nothing else. tnMissing: the text is empty or
// blanks only; tnNumber: value set; tnNotANumber for every other text ("8.9", "1e3", "inf",
// letters, digits past the int range) and for a whole number outside low..high. value is
// changed only for tnNumber.
TypedNumber ReadTypedWhole(const char* text, int low, int high, int& value);

// A field that holds a whole number from low to high (a width, a count, a margin, a
// wavelength). Where the field has always read an empty text as 0, emptyIsZero keeps that.
// A limited field takes a whole number beyond its range as the nearer bound (a format width of
// 80 is kept as 60), as the value it sets has always been brought into range; any other field
// refuses such a number. Either way a text that is no whole number is refused.
struct WholeField {
    int low;
    int high;
    bool emptyIsZero = false;
    bool limited = false;
};

// A whole number typed into the field, as the field takes it: ReadTypedWhole's rules, but for a
// limited field a whole number beyond the range (of any length) is tnNumber with value set to
// the bound. An empty text is tnMissing whatever emptyIsZero says; the caller decides.
TypedNumber ReadTypedWhole(const char* text, const WholeField& field, int& value);

// The messages for a text a field refuses: "… is not a number." and "… is not a whole number
// from low to high.", with the typed text cut to 40 bytes.
std::string NotANumberText(const std::string& typed);
std::string NotAWholeNumberText(const std::string& typed, const WholeField& field);

}  // namespace vyn
