#pragma once
#include <string>
#include <string_view>

namespace vyn {

// Small text scanners shared by the reader families' replies; the options texts are read by
// plate/ReaderOptionsText.h.

// A fixed-width field that holds one integer: blanks, an optional sign, digits, blanks.
// False when it holds anything else or no digit.
bool ParseIntField(std::string_view field, long& value);

// How a reader writes the numbers of its plate: whole thousandths, or optical densities with
// a decimal point (and possibly an exponent).
enum class FieldNumber { Integer, Decimal };

// What one fixed-width plate field of a reader's reply holds, read whole.
struct ReaderField {
    enum Kind {
        Number,    // blanks, one number of the reader's form, blanks
        NoNumber,  // printable characters without a digit: the reader's mark of a well it
                   // could not read (blanks, stars, a word)
        Garbled,   // anything else: a number followed or broken by other characters, a byte
                   // no reader prints (line noise); never a number read in part
    };
    Kind kind = Garbled;
    double value = 0;
};
ReaderField ReadReaderField(std::string_view field, FieldNumber form);

// Reads count fields of width characters from line, the first at first, into out. False when
// the line is too short, a field is garbled, or the line goes on past the last field with what
// continues its number (a digit or a decimal point: the field would be a number cut short).
bool ReadReaderFields(std::string_view line, std::size_t first, int count, int width, FieldNumber form,
                      ReaderField* out);

// Whether the text holds only printable characters and blanks, as every list a reader writes
// does; a byte of anything else is line noise.
bool IsPrintableText(std::string_view text);

// The numbers of the runs of decimal digits in text, at most max of them.
int ExtractNumbers(std::string_view text, int* out, int max);

}  // namespace vyn
