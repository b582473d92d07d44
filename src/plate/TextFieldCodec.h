#pragma once
// Plate rows, sample identifications and sample results as lines of text and back, for the
// text files and clipboard exchange. Two families of settings govern the lines: the cell
// settings for plate values, the export settings for identifications and results; each
// chooses between separated fields and fixed-width fields.
//
// Lengths, sizes and widths count characters, as the user sets and reads them: a fixed field
// of 36 holds 36 characters whatever their bytes of UTF-8, so the fields of every line stand
// in the same columns. A text is never cut inside a character. Only a caller's buffer counts
// bytes: it gets the whole characters it has room for.
#include <string>
#include <string_view>
#include <vector>

#include "evaluator/NumFormat.h"

namespace vyn {

class QPlate;
class QSample;

struct TextFieldSettings {
    int cellFixFields = 0;          // "cell_fix_fields"
    char cellSeparator = '\t';      // "cell_separator"
    int cellValLen = 7;             // "cell_val_len"
    QNumFormat cellFormat;          // "cell_format" {4, General, 2}
    int expFixFields = 0;           // "exp_fix_fields"
    char expSeparator = '\t';       // "exp_separator"
    int expIdLen = 36;              // "exp_id_len"
    int expResLen = 20;             // "exp_res_len"
    QNumFormat expFormat;           // "exp_format"
    std::string expError = "err";   // "exp_error"
    std::string expUnder = "<std";  // "exp_under"
    std::string expOver = ">STD";   // "exp_over"
};

// The program-wide settings; the shell loads them from its settings file.
TextFieldSettings& TextFields();

// Whether a character can separate the fields of the text exports, and why not. It must be
// the tabulator or one printable ASCII character: a byte of a longer UTF-8 character would cut
// every text holding that character, and a control character would put stray bytes between
// the fields. And no number as FormatDouble writes it may hold it: with "0" as the separator,
// 0.0495 and 0.098 read back as 495 and 98, with "e" or "-" a value in scientific form falls
// apart. The decimal character is the one character left out here: whether it clashes depends
// on the decimal setting chosen with the separator (SeparatorIsDecimalChar).
// The double quote cannot separate either: it encloses a field that holds the separator.
enum SeparatorFault { sfUsable, sfNotPlain, sfInNumbers, sfQuote };
SeparatorFault CheckSeparator(int code);
inline bool IsUsableSeparator(int code) { return CheckSeparator(code) == sfUsable; }

// Whether separated fields would be split inside their numbers: "0,05" with ',' as both the
// decimal character and the separator reads back as 0 and 5. Such a text is not written.
bool SeparatorIsDecimalChar(char decimalChar, int fixFields, char separator);
// The same for the cell settings (plate values) or the export settings (results).
bool SeparatorIsDecimalChar(bool cells);

// Reads up to n numbers of one plate row from line into values. A field without a number
// leaves its entry as it was (callers preset NoValue). Answers how many numbers it found, or
// kCutField when a field it reads holds a number followed by more than blanks ("0,25" under
// '.', "1,234.5", "2.5x") or a number past the double range ("1e999", a value rounded up past
// the largest double) or, in fixed-width fields, a field filled with stars (IsOverflowField):
// such a row is refused whole and leaves every entry as it was.
inline constexpr int kCutField = -1;
int ParseCellRow(double* values, std::string_view line, int n);

// Whether a fixed-width field is filled with stars alone, as FormatCellRow fills the field of a
// value too wide for it: a value was there that the field does not say.
bool IsOverflowField(std::string_view field);

// How many fields of a line of plate values (under the cell settings, every field) hold a
// number that reads back; an overflow field or a word counts for none.
int CountCellNumbers(std::string_view line);

// One field of plate values as another program wrote it: blanks around it, and the double
// quotes a spreadsheet puts around a number ("0.25" is 0.25; "" is an empty field). Answers as
// ReadFileNumber does for the field's content under the program's decimal character.
FileNumber ReadCellField(std::string_view field, double& value);

// The fields of a line of separated plate values: split at cell_separator, except inside a
// field that begins (after blanks) with a double quote, which runs to its closing quote (a
// doubled quote inside stands for one), as spreadsheets quote a "0,25" whose decimal comma is
// also the separator. A separator that is itself the double quote splits everywhere.
std::vector<std::string_view> SeparatedCellFields(std::string_view line);

// The fields of a line of plate values in fixed-width fields: cell_val_len characters each, the
// last one as long as the line leaves it. Characters, not bytes: a missing value another program
// marked with a dash or a word beyond ASCII takes as many columns as one of digits, and a line of
// the Windows code page, read as text first, has a character a byte. Counted in bytes, every
// field behind such a mark would start inside its neighbour and read part of its number.
std::vector<std::string> FixedCellFields(std::string_view line);

// --- fields that hold the separator ---
// A field of the separated exports that holds the separator, a double quote or a line end is
// written within double quotes, each quote inside doubled ("LAB;1011" under ';'), so that the
// laboratory system, a spreadsheet and the program's own import read it as one field. Every
// other field is written as it stands: a file with no such field is the same to the byte as
// before quoting was known.
bool NeedsQuotes(std::string_view field, char separator);
std::string QuotedField(std::string_view field, char separator);

// The reading side of QuotedField, one for every import of separated text. A field that begins
// with a double quote runs to its closing quote (a doubled quote inside stands for one), across
// line ends; what follows the closing quote up to the separator belongs to it too, as
// spreadsheets read it. Any other field is taken as it stands, and so is a quote that never
// closes: an old file holding an unquoted "Smith reads as it always did.

// Just past the closing quote of a quoted part opening at open, or npos when it never closes.
std::size_t PastClosingQuote(std::string_view text, std::size_t open);

// Whether a quoted field is still open at the end of line, given whether one was open at its
// start: the next line then continues the same record.
bool QuoteOpenAfter(std::string_view line, char separator, bool openAtStart);

// The records of a separated text from its lines (read without their ends): one a line, but a
// line end inside a quoted field belongs to its record, which takes the next line after an LF.
// A quote still open at the end of the text is a plain character: its lines stay lines.
std::vector<std::string> JoinQuotedLines(const std::vector<std::string>& lines, char separator);

// The content of the field starting at at, when it opens with a double quote that closes: the
// text inside the quotes, each doubled quote as one, and what follows the closing quote up to
// the separator. Answers where the field ends (at the separator or the record's end), or npos
// for a field that is not quoted (content then untouched).
std::size_t ReadQuotedField(std::string_view record, std::size_t at, char separator, std::string& content);

// The text of plate row row: measured values, or data values with the flag. At most size
// characters are written (no terminator); with no buffer the length is only measured. Answers
// the length of the text. A row outside the plate gives the empty text.
int FormatCellRow(char* buffer, int size, const QPlate& plate, int row, bool data);
std::string FormatCellRow(const QPlate& plate, int row, bool data, int size = 8000);

// The identification field at the start of source: up to the first TAB or separator (the
// separator only in separated mode), at most size - 1 characters (and bytes of dest) and in
// fixed mode at most the identification width, trailing blanks removed. Answers its length in
// bytes; dest is terminated.
int CopyIdField(char* dest, int size, std::string_view source);
std::string CopyIdField(std::string_view source, int size);

// The result line of a sample: its identification and, once it has a result, the result
// text. At most size characters (no terminator; a buffer gets at most size bytes of them);
// with no buffer only measured. Answers the length in bytes.
int FormatResultLine(char* buffer, int size, const QSample& sample);
std::string FormatResultLine(const QSample& sample, int size = 8000);

}  // namespace vyn
