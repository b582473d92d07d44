/*
 * Scans the fixed-width text of reader replies. ParseIntField reads one whole signed integer.
 * ReadReaderField sorts a field into a number, a no-number mark or garble, and ReadReaderFields
 * applies it across a row of equal-width fields, checking that the row does not run on past the
 * last one. Once a run of digits reaches kSaturate, further digits are consumed but dropped, so
 * "1234567890" reads as 123456789.
 */
#include "readers/ReaderText.h"

#include <charconv>

namespace vyn {

namespace {
constexpr long kSaturate = 100000000L;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }
}  // namespace

bool ParseIntField(std::string_view field, long& value)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    // The sign must sit directly before the first digit, so " - 5" fails at the digit test below.
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    if (i >= field.size() || !IsDigit(field[i])) return false;
    long v = 0;
    while (i < field.size() && IsDigit(field[i])) {
        if (v < kSaturate) v = v * 10 + (field[i] - '0');
        ++i;
    }
    while (i < field.size() && field[i] == ' ') ++i;
    // Trailing spaces were skipped above, so only another character after the digits fails: " 12 "
    // gives 12, while "1 2" and "12x" give false.
    if (i != field.size()) return false;
    value = negative ? -v : v;
    return true;
}

ReaderField ReadReaderField(std::string_view field, FieldNumber form)
{
    ReaderField out;
    bool digit = false;
    for (char c : field) {
        // Garbled is the default kind, so any non-printable byte returns it at once. A field of
        // blanks only, an empty one included, has no digit and is NoNumber.
        if (!IsPrintable(c)) return out;
        digit = digit || IsDigit(c);
    }
    if (!digit) {
        out.kind = ReaderField::NoNumber;
        return out;
    }
    if (form == FieldNumber::Integer) {
        long v = 0;
        if (!ParseIntField(field, v)) return out;
        out.kind = ReaderField::Number;
        out.value = static_cast<double>(v);
        return out;
    }
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    std::size_t end = field.size();
    while (end > i && field[end - 1] == ' ') --end;
    std::string_view number = field.substr(i, end - i);
    // The sign comes off here because std::from_chars takes no leading '+': " +1.5E-1 " becomes
    // "1.5E-1", which reads 0.15 and is then negated if needed.
    bool negative = false;
    if (!number.empty() && (number[0] == '-' || number[0] == '+')) {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    // A second sign, "inf" or "nan" are no reader's number; the digit test above already
    // keeps the words out, this keeps "--1" out.
    if (number.empty() || !(IsDigit(number[0]) || number[0] == '.')) return out;
    double v = 0;
    const auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || stop != number.data() + number.size()) return out;
    out.kind = ReaderField::Number;
    out.value = negative ? -v : v;
    return out;
}

bool ReadReaderFields(std::string_view line, std::size_t first, int count, int width, FieldNumber form,
                      ReaderField* out)
{
    if (count < 0 || width <= 0) return false;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t end = first + static_cast<std::size_t>(count) * w;
    if (end > line.size()) return false;
    for (int i = 0; i < count; ++i) {
        out[i] = ReadReaderField(line.substr(first + static_cast<std::size_t>(i) * w, w), form);
        if (out[i].kind == ReaderField::Garbled) return false;
    }
    // With first 2, count 3 and width 6, the fields end at 20. A line of exactly 20 characters
    // passes, while a 21st character of '7' or '.' fails.
    return end == line.size() || !(IsDigit(line[end]) || line[end] == '.');
}

bool IsPrintableText(std::string_view text)
{
    for (char c : text)
        if (!IsPrintable(c) && !IsBlank(c)) return false;
    return true;
}

int ExtractNumbers(std::string_view text, int* out, int max)
{
    int n = 0;
    std::size_t i = 0;
    // Any non-digit, a minus sign included, only separates runs: "A12-7x" gives 12 and then 7.
    while (n < max && i < text.size()) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        long v = 0;
        while (i < text.size() && IsDigit(text[i])) {
            if (v < kSaturate) v = v * 10 + (text[i] - '0');
            ++i;
        }
        out[n++] = static_cast<int>(v);
    }
    return n;
}

}  // namespace vyn
