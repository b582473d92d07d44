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

bool OnlyBlanks(const char* p)
{
    while (IsBlank(*p)) ++p;
    return !*p;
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

TypedNumber ReadTypedNumber(const char* text, char decimalChar, double& value)
{
    double v = 0;
    const char* end = nullptr;
    const TypedNumber read = ReadNumberPart(text, decimalChar, v, end);
    if (read == tnNumber && !OnlyBlanks(end)) return tnNotANumber;
    if (read != tnNotANumber) value = v;
    return read;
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

// Blanks, an optional sign, decimal digits, blanks and nothing else. Digits that run beyond any
// int leave v beyond the int range, with the number's sign.
TypedNumber ScanWhole(const char* text, long long& v)
{
    if (!text) return tnMissing;
    const char* p = text;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*p)) ++p;
    if (!*p) return tnMissing;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    constexpr long long kPast = 1LL << 40;  // past any int
    v = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= kPast) v = v * 10 + (*p - '0');
    if (p == digits) return tnNotANumber;
    while (blank(*p)) ++p;
    if (*p) return tnNotANumber;
    if (negative) v = -v;
    return tnNumber;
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
