// Numbers as a user may type them into any field: the typed-number reader reads the whole text or
// refuses it, never a number that stops short of the text's end, and a typed length gives a
// length within the report's bounds or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/TypedNumbers.h"
#include "reports/RPScale.h"

namespace {

bool OnlyBlanks(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

void CheckTyped(const std::string& text, char decimalChar)
{
    using namespace vyn;
    double v = 7.0;
    const TypedNumber read = ReadTypedNumber(text.c_str(), decimalChar, v);
    if (read == tnMissing && !OnlyBlanks(text)) std::abort();
    if (read == tnNotANumber && v != 7.0) std::abort();
    if (read == tnNumber) {
        if (!std::isfinite(v)) std::abort();
        // The whole text was read: the number as the reader scans it ends where the blanks do.
        const char* end = nullptr;
        double scanned = 0;
        if (!ScanNumber(text.c_str(), decimalChar, scanned, &end) || scanned != v) std::abort();
        if (!OnlyBlanks(end)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An edit holds no NUL: the text ends at the first one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    CheckTyped(text, '.');
    CheckTyped(text, ',');

    std::string length = text;
    int twips = -7;
    const int result = vyn::ParseLengthTwips(length, twips);
    if (result < -1 || result > 1) std::abort();
    if (result == 1 && (twips < 0 || twips > vyn::kMaxTwips)) std::abort();
    if (result != 1 && twips != -7) std::abort();
    return 0;
}
