/*
 * Turns doubles into text in the shared gNumText buffer, and reads text back through ScanNumber,
 * using the program's decimal character. MakeDigits rounds a value once to n significant digits
 * with to_chars. FormatDouble then picks General, Scientific or Fixed and hands those digits to a
 * helper that writes through a Writer. The Writer never runs past the buffer, and Finish sets
 * gNumTextLen. RoundToSignificant, DiffersFromText, FormatFileDouble and FormatExportDouble reuse
 * this formatter and read its output back, so any returned text lasts only until the next call
 * that writes gNumText.
 */
#include "evaluator/NumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "evaluator/NoValue.h"

namespace vyn {

char gDecimalChar = '.';
// 28 bytes hold kPlainLimit characters plus the terminator with room to spare; the Writer stops at
// 27 characters.
char gNumText[28];
int gNumTextLen = 0;

namespace {

// The longest text FormatDouble may produce before its terminating zero.
constexpr int kPlainLimit = 25;

// The n-digit decimal rounding of |value|: value = 0.D x 10^e.
struct Digits {
    // Room for the 17 digits MakeDigits can keep, plus the terminating zero.
    char d[24];
    int n = 0;
    int e = 0;
};

Digits MakeDigits(double value, int n)
{
    Digits r;
    // Precision n - 1 stays in 0..16, so the digits always fit in d.
    n = std::clamp(n, 1, 17);
    char buf[40];
    // Scientific to_chars gives a correctly rounded d.ddd...e±XX whatever the locale.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, n - 1);
    const char* p = buf;
    r.n = 0;
    // Keeps the digits before 'e' and skips the point. Example: 1234.5 with n = 3 gives
    // "1.23e+03", so d = "123", exp10 = 3 and e = 4, meaning 0.123 x 10^4.
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') r.d[r.n++] = *p;
    int exp10 = 0;
    // from_chars takes a leading '-' but not a '+', so the '+' is stepped over.
    if (p < res.ptr) std::from_chars(p[1] == '+' ? p + 2 : p + 1, res.ptr, exp10);
    r.e = exp10 + 1;
    r.d[r.n] = '\0';
    return r;
}

class Writer {
public:
    void Put(char c)
    {
        // Characters past 27 are dropped, so Finish always has a slot for the terminator.
        if (len_ < static_cast<int>(sizeof gNumText) - 1) gNumText[len_++] = c;
    }
    void Put(const char* s, int n)
    {
        for (int i = 0; i < n; ++i) Put(s[i]);
    }
    void PutExponent(int exp)
    {
        if (exp >= 0) Put('+');
        char buf[12];
        auto res = std::to_chars(buf, buf + sizeof buf, exp);
        Put(buf, static_cast<int>(res.ptr - buf));
    }
    const char* Finish()
    {
        gNumText[len_] = '\0';
        gNumTextLen = len_;
        return gNumText;
    }

private:
    int len_ = 0;
};

// The number of characters PutExponent writes, counting the '+' it adds to a non-negative
// exponent.
int ExponentTextLength(int exp)
{
    char buf[12];
    auto res = std::to_chars(buf, buf + sizeof buf, exp);
    return static_cast<int>(res.ptr - buf) + (exp >= 0 ? 1 : 0);
}

// Trailing zeros are trimmed first (k digits kept). plain is then the length of the positional
// text in one of three shapes: digits padded with zeros, digits split by the decimal character, or
// "0." followed by zeros. Example: digits "123" with e = -2 gives k = 3 and plain = 7, for
// "0.00123".
const char* FormatGeneral(Writer& w, Digits dg, bool negative, double value)
{
    // Zero prints as "0" with no sign, even for -0; FormatFileDouble writes -0 itself.
    if (value == 0) {
        w.Put('0');
        return w.Finish();
    }
    int k = dg.n;
    while (k > 1 && dg.d[k - 1] == '0') --k;
    const int e = dg.e;
    const int sign = negative ? 1 : 0;
    int plain;
    if (e >= k)
        plain = e + sign;
    else if (e > 0)
        plain = k + sign + 1;
    else
        plain = k - e + sign + 2;

    if (negative) w.Put('-');
    if (plain <= kPlainLimit) {
        if (e >= k) {
            w.Put(dg.d, k);
            for (int i = k; i < e; ++i) w.Put('0');
        } else if (e > 0) {
            w.Put(dg.d, e);
            w.Put(gDecimalChar);
            w.Put(dg.d + e, k - e);
        } else {
            w.Put('0');
            w.Put(gDecimalChar);
            for (int i = 0; i < -e; ++i) w.Put('0');
            w.Put(dg.d, k);
        }
        return w.Finish();
    }
    // Exponent form; drop mantissa digits from the end rather than pass the limit.
    const int fixedPart = sign + 1 + 1 + ExponentTextLength(e - 1);
    int mantissa = k - 1;
    // The +1 counts the decimal character. Example: digits "123456789012346" with e = 301 give
    // fixedPart = 6 and mantissa = 14, so 21 fits and "1.23456789012346e+300" is written.
    if (mantissa > 0 && fixedPart + 1 + mantissa > kPlainLimit) mantissa = std::max(0, kPlainLimit - fixedPart - 1);
    w.Put(dg.d[0]);
    if (mantissa > 0) {
        w.Put(gDecimalChar);
        w.Put(dg.d + 1, mantissa);
    }
    w.Put('e');
    w.PutExponent(e - 1);
    return w.Finish();
}

const char* FormatScientific(Writer& w, const Digits& dg, bool negative, int decimals)
{
    if (negative) w.Put('-');
    w.Put(dg.d[0]);
    if (decimals > 0) {
        w.Put(gDecimalChar);
        w.Put(dg.d + 1, dg.n - 1);
        // Pads with zeros when the digits field allowed fewer digits than the places asked for.
        for (int i = dg.n - 1; i < decimals; ++i) w.Put('0');
    }
    w.Put('e');
    w.PutExponent(dg.e - 1);
    return w.Finish();
}

// Second rounding, half up, on the digit text: the result of a display is what the digits
// say, so 2.345 shown with two places is 2.35 although the double lies just below.
const char* FormatFixed(Writer& w, Digits dg, bool negative, int decimals)
{
    std::string d(dg.d, static_cast<std::size_t>(dg.n));
    int e = dg.e;
    // p is the index of the first digit dropped. Example: 2.345 with 15 digits gives "2345000...",
    // e = 1 and p = 3; d[3] is '5', so "234" becomes "235" and the result is "2.35".
    const int p = e + decimals;
    if (p >= 0 && p < dg.n) {
        const bool up = d[static_cast<std::size_t>(p)] >= '5';
        d.resize(static_cast<std::size_t>(p));
        if (up) {
            int i = p - 1;
            while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0)
                ++d[static_cast<std::size_t>(i)];
            else {
                d.insert(d.begin(), '1');
                ++e;
            }
        }
    }
    const int len = static_cast<int>(d.size());
    // Positions outside the kept digits read as '0'. This supplies the trailing zeros of large
    // integers and the leading zeros of small fractions.
    auto digitAt = [&](int i) { return (i >= 0 && i < len) ? d[static_cast<std::size_t>(i)] : '0'; };

    if (negative) w.Put('-');
    if (e <= 0)
        w.Put('0');
    else
        for (int i = 0; i < e; ++i) w.Put(digitAt(i));
    if (decimals > 0) {
        w.Put(gDecimalChar);
        for (int j = 0; j < decimals; ++j) w.Put(digitAt(e + j));
    }
    return w.Finish();
}

}  // namespace

int QNumFormat::SetMode(int value)
{
    if (value < nmGeneral || value > nmFixed) value = nmGeneral;
    if (mode == value) return 0;
    mode = value;
    return 1;
}

int QNumFormat::SetDigits(int value)
{
    if (value < 0 || value > 15) value = 0;
    if (digits == value) return 0;
    digits = value;
    return 1;
}

int QNumFormat::SetDecimals(int value)
{
    value = std::clamp(value, 0, 15);
    if (decimals == value) return 0;
    decimals = value;
    return 1;
}

const char* FormatDouble(double value, int mode, int decimals, int digits, int missingFlag)
{
    Writer w;
    // NoValue is compared exactly, before the finiteness checks.
    if (value == NoValue) {
        if (missingFlag) w.Put('#');
        return w.Finish();
    }
    if (std::isnan(value) || std::isinf(value)) {
        w.Put(std::isnan(value) ? "nan" : "-inf", std::isnan(value) ? 3 : 4);
        return w.Finish();
    }
    // Formats built from stored text are unchecked; out-of-range fields must not be able
    // to overrun the result buffer.
    decimals = std::clamp(decimals, 0, 15);
    // A digits value of 0, or one out of range, means 15 significant digits.
    int n = (digits <= 0 || digits > 15) ? 15 : digits;
    // Scientific shows only decimals + 1 digits, so it rounds just once to that count. For
    // example, decimals 2 caps n at 3.
    if (mode == nmScientific && decimals + 1 < n) n = decimals + 1;

    const Digits dg = MakeDigits(value, n);
    const bool negative = value < 0;

    if (mode == nmScientific) return FormatScientific(w, dg, negative, decimals);
    if (mode == nmFixed) {
        // Sign, the integer digits (at least the single "0") and the places. Example: 1e30 with
        // two places gives 31 + 3 = 34, which is over 25, so the value falls back to General,
        // which switches to exponent form.
        const int width = (decimals > 0 ? decimals + 1 : 0) + std::max(dg.e, 1) + (negative ? 1 : 0);
        if (width <= kPlainLimit) return FormatFixed(w, dg, negative, decimals);
    }
    return FormatGeneral(w, dg, negative, value);
}

bool ReadCDouble(const char* text, double& value, const char** end)
{
    return ScanNumber(text, '.', value, end);
}

double ParseDouble(const char* text, const char** end)
{
    double value = NoValue;
    return ScanNumber(text, gDecimalChar, value, end) ? value : NoValue;
}

double RoundToSignificant(double value, int n)
{
    // MakeDigits clamps n into 1..17, so a negative n rounds to one digit.
    if (n == 0 || value == NoValue || !std::isfinite(value)) return value;
    const Digits dg = MakeDigits(value, n);
    // Written as d.ddd e(x) and read back, so the result is the double nearest the digits.
    int len = 0;
    // At most 1 + 1 + 1 + 16 + 1 + 4 characters, inside gNumText. Example: 123.456 with n = 2 is
    // written "1.2e2" and read back as 120.
    if (value < 0) gNumText[len++] = '-';
    gNumText[len++] = dg.d[0];
    if (dg.n > 1) {
        gNumText[len++] = '.';
        std::memcpy(gNumText + len, dg.d + 1, static_cast<std::size_t>(dg.n - 1));
        len += dg.n - 1;
    }
    gNumText[len++] = 'e';
    auto res = std::to_chars(gNumText + len, gNumText + sizeof gNumText - 1, dg.e - 1);
    *res.ptr = '\0';
    double out = value;
    // When nothing converts, out keeps value, so the value comes back unchanged.
    ScanNumber(gNumText, '.', out, nullptr);
    return out;
}

int DiffersFromText(double value)
{
    // The plain text uses 15 digits and the decimal character in force, and ParseDouble reads it
    // back with that same character.
    FormatDouble(value, nmGeneral, 0, 0, 0);
    return ParseDouble(gNumText) != value ? 1 : 0;
}

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

const char* FormatFileDouble(double value)
{
    if (!std::isfinite(value)) return FormatDouble(value, nmGeneral, 0, 0, 0);
    // Zero is handled here because FormatGeneral drops the sign of -0.
    if (value == 0) {
        Writer w;
        if (std::signbit(value)) w.Put('-');
        w.Put('0');
        return w.Finish();
    }
    FormatDouble(value, nmGeneral, 0, 0, 0);
    if (SameBits(ParseDouble(gNumText), value)) return gNumText;
    // Bits are compared, not values, so the text must give back exactly this double. If neither 16
    // nor 17 digits match, the 17-digit text stays in gNumText.
    for (int n = 16; n <= 17; ++n) {
        Writer w;
        // FormatGeneral is called directly because FormatDouble caps significant digits at 15.
        FormatGeneral(w, MakeDigits(value, n), value < 0, value);
        if (SameBits(ParseDouble(gNumText), value)) break;
    }
    return gNumText;
}

std::string EditText(double value)
{
    return value == NoValue ? std::string() : std::string(FormatFileDouble(value));
}

const char* FormatExportDouble(double value, const QNumFormat& format)
{
    FormatDouble(value, format);
    if (value == NoValue || !std::isfinite(value)) return gNumText;
    double back = 0;
    // Only the classification matters here; back itself is not used afterwards.
    if (ReadFileNumber(gNumText, back) == fnNumber) return gNumText;
    return FormatFileDouble(value);
}

}  // namespace vyn
