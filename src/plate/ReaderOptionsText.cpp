/*
 * Scans whole numbers after a keyword in reader options text: ScanOptionInts reads each
 * blank-separated word that starts with a digit (after a sign), saturates it, and refuses the
 * whole text when a word is not whole. OptionNumbersWhole runs that scan for the three numbers
 * after "SHAKE".
 */
#include "plate/ReaderOptionsText.h"

#include <algorithm>

#include "platform/core/TypedNumbers.h"

namespace vyn {

namespace {

constexpr long long kSaturate = 100000000;

bool IsOptionBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsOptionDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ScanOptionInts(std::string_view text, std::string_view word, int* out, int n)
{
    const std::size_t at = text.find(word);
    if (at == std::string_view::npos) return 0;
    std::size_t i = at + word.size();
    int read = 0;
    while (read < n) {
        while (i < text.size() && IsOptionBlank(text[i])) ++i;
        const std::size_t start = i;
        std::size_t digit = i;
        if (digit < text.size() && (text[digit] == '-' || text[digit] == '+')) ++digit;
        // A word such as "STPW" ends the scan without failing: the numbers before it count.
        if (digit >= text.size() || !IsOptionDigit(text[digit])) break;
        while (i < text.size() && !IsOptionBlank(text[i])) ++i;
        long long v = 0;
        // The whole word up to the next blank is read, so "10x" or "3.5" answers kCutOption
        // instead of 10 or 3.
        if (ReadFileWhole(text.substr(start, i - start), v) != fnNumber) return kCutOption;
        // Saturation keeps the value within int: 999999999999 becomes 100000000.
        out[read++] = static_cast<int>(std::clamp(v, -kSaturate, kSaturate));
    }
    return read;
}

bool OptionNumbersWhole(std::string_view options)
{
    int numbers[3];
    return ScanOptionInts(options, "SHAKE", numbers, 3) != kCutOption;
}

}  // namespace vyn
