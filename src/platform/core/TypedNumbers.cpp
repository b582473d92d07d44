#include "platform/core/TypedNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "platform/core/StringTable.h"

namespace vyn {

namespace {

constexpr int kMsgNotANumber = 21340;
constexpr int kMsgNotAWholeNumber = 21343;

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtod's rules on text whose decimal point is '.', in the "C" locale.
bool ReadPointNumber(const char* text, double& value, const char** end)
{
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (*p == '+' || *p == '-') return false;  // from_chars would take a second sign

    const char* last = p + std::strlen(p);
    double v = 0;
    auto res = std::from_chars(p, last, v, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod gives the huge value or the
        // underflowed one, which the callers rely on.
        std::string span(p, res.ptr);
        v = strtod_l(span.c_str(), nullptr, CLocale());
    }
    value = negative ? -v : v;
    if (end) *end = res.ptr;
    return true;
}

}  // namespace

bool ScanNumber(const char* text, char decimalChar, double& value, const char** end)
{
    if (end) *end = text;
    if (!text) return false;
    if (decimalChar == '.') return ReadPointNumber(text, value, end);
    std::string copy(text);
    if (auto pos = copy.find(decimalChar); pos != std::string::npos) copy[pos] = '.';
    const char* stop = nullptr;
    if (!ReadPointNumber(copy.c_str(), value, &stop)) return false;
    if (end) *end = text + (stop - copy.c_str());
    return true;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool OnlyBlanks(const char* p)
{
    while (IsBlank(*p)) ++p;
    return !*p;
}

bool OnlyBlanks(std::string_view s)
{
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

// The number at the start of text and where it ends; tnMissing only for an empty or blank text.
TypedNumber ReadNumberPart(const char* text, char decimalChar, double& value, const char*& end)
{
    if (!text || OnlyBlanks(text)) {
        value = std::numeric_limits<double>::infinity();
        return tnMissing;
    }
    double v = 0;
    end = text;
    if (!ScanNumber(text, decimalChar, v, &end) || !std::isfinite(v)) return tnNotANumber;
    value = v;
    return tnNumber;
}

}  // namespace

FileNumber ReadFileNumber(std::string_view field, char decimalChar, double& value)
{
    if (OnlyBlanks(field)) return fnEmpty;
    // The scan stops at a NUL; what the field holds after it still counts.
    const std::string text(field);
    const char* p = text.c_str();
    while (IsCSpace(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    // strtod takes "nan", "inf" and "information" for numbers; they are words here.
    if (!IsDigit(*p) && *p != '.' && *p != decimalChar) return fnNoNumber;
    double v = 0;
    const char* end = nullptr;
    if (!ScanNumber(text.c_str(), decimalChar, v, &end)) return fnNoNumber;
    if (!OnlyBlanks(std::string_view(text).substr(static_cast<std::size_t>(end - text.c_str())))) return fnCut;
    if (!std::isfinite(v)) return fnOutOfRange;
    value = v;
    return fnNumber;
}

FileNumber ReadFileWhole(std::string_view field, long long& value)
{
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && IsBlank(field[i])) ++i;
    if (i == n) return fnEmpty;
    bool negative = false;
    if (field[i] == '+' || field[i] == '-') negative = field[i++] == '-';
    if (i == n || !IsDigit(field[i])) return fnNoNumber;
    long long v = 0;
    bool past = false;
    for (; i < n && IsDigit(field[i]); ++i) {
        const int d = field[i] - '0';
        if (past || v > (std::numeric_limits<long long>::max() - d) / 10) past = true;
        else v = v * 10 + d;
    }
    while (i < n && IsBlank(field[i])) ++i;
    if (i != n) return fnCut;
    if (past) value = negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    else value = negative ? -v : v;
    return fnNumber;
}

TypedNumber ReadTypedNumber(const char* text, char decimalChar, double& value)
{
    double v = 0;
    switch (ReadFileNumber(text ? std::string_view(text) : std::string_view(), decimalChar, v)) {
    case fnEmpty: value = std::numeric_limits<double>::infinity(); return tnMissing;
    case fnNumber: value = v; return tnNumber;
    default: return tnNotANumber;
    }
}

TypedNumber ReadTypedNumberAndUnit(const char* text, char decimalChar, double& value, std::string& unit)
{
    double v = 0;
    const char* end = nullptr;
    const TypedNumber read = ReadNumberPart(text, decimalChar, v, end);
    if (read != tnNumber) {
        if (read == tnMissing) value = v;
        return read;
    }
    while (IsBlank(*end)) ++end;
    const char* word = end;
    while ((*end >= 'a' && *end <= 'z') || (*end >= 'A' && *end <= 'Z')) ++end;
    if (!OnlyBlanks(end)) return tnNotANumber;
    unit.assign(word, end);
    value = v;
    return tnNumber;
}

namespace {

// Blanks, an optional sign, decimal digits, blanks and nothing else, as a file's whole-number
// field is read; digits beyond any int leave v beyond the int range, with the number's sign.
TypedNumber ScanWhole(const char* text, long long& v)
{
    switch (ReadFileWhole(text ? std::string_view(text) : std::string_view(), v)) {
    case fnEmpty: return tnMissing;
    case fnNumber: return tnNumber;
    default: return tnNotANumber;
    }
}

}  // namespace

TypedNumber ReadTypedWhole(const char* text, int low, int high, int& value)
{
    return ReadTypedWhole(text, WholeField{low, high}, value);
}

TypedNumber ReadTypedWhole(const char* text, const WholeField& field, int& value)
{
    long long v = 0;
    const TypedNumber read = ScanWhole(text, v);
    if (read != tnNumber) return read;
    if (v < field.low || v > field.high) {
        if (!field.limited) return tnNotANumber;
        v = v < field.low ? field.low : field.high;
    }
    value = static_cast<int>(v);
    return tnNumber;
}

std::string NotANumberText(const std::string& typed)
{
    return FormatWithArg(GetResStringStd(kMsgNotANumber).c_str(), CutUtf8(typed, 40).c_str());
}

std::string NotAWholeNumberText(const std::string& typed, const WholeField& field)
{
    // The bounds go into the pattern before the typed text does, so that a "%d" typed is shown
    // as it was typed.
    std::string pattern = GetResStringStd(kMsgNotAWholeNumber);
    for (int bound : {field.low, field.high})
        if (const auto at = pattern.find("%d"); at != std::string::npos) pattern.replace(at, 2, std::to_string(bound));
    return FormatWithArg(pattern.c_str(), CutUtf8(typed, 40).c_str());
}

}  // namespace vyn
