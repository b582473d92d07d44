// Numbers as a user may type them into any field or a file may hold in one: the typed-number
// reader and the file-field readers read the whole text or refuse it, never a number that stops
// short of the text's end, and a typed length gives a length within the report's bounds or none.
#include <cctype>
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

// A file's field, NUL bytes and all: a number read is the whole field; a cut one is a number
// followed by more than blanks; a field without a number never starts with digits that read.
void CheckFileField(const std::string& field, char decimalChar)
{
    using namespace vyn;
    double v = 7.0;
    const FileNumber read = ReadFileNumber(field, decimalChar, v);
    if ((read == fnEmpty) != OnlyBlanks(field)) std::abort();
    if (read != fnNumber && v != 7.0) std::abort();
    const std::string upToNul = field.c_str();
    const char* end = nullptr;
    double scanned = 0;
    const bool scans = ScanNumber(upToNul.c_str(), decimalChar, scanned, &end);
    const bool wholeField = scans && upToNul.size() == field.size() && OnlyBlanks(end);
    if (read == fnNumber && (!std::isfinite(v) || !wholeField || scanned != v)) std::abort();
    if (read == fnCut && (!scans || wholeField)) std::abort();
    if (read == fnNoNumber && wholeField && std::isfinite(scanned) && !OnlyBlanks(field)) {
        // Only a word strtod reads ("infinity" past its "inf") may hold digits that would read.
        const std::size_t at = upToNul.find_first_not_of(" \t\n\v\f\r+-");
        if (at != std::string::npos && (std::isdigit(static_cast<unsigned char>(upToNul[at])) || upToNul[at] == '.' ||
                                        upToNul[at] == decimalChar))
            std::abort();
    }

    long long w = 77;
    const FileNumber whole = ReadFileWhole(field, w);
    if (whole != fnNumber && w != 77) std::abort();
    if (whole == fnNumber) {
        // Blanks, a sign and digits, and nothing else.
        const std::size_t first = field.find_first_not_of(" \t"), last = field.find_last_not_of(" \t");
        const std::string core = field.substr(first, last - first + 1);
        const std::size_t digits = core[0] == '+' || core[0] == '-' ? 1 : 0;
        if (digits >= core.size() || core.find_first_not_of("0123456789", digits) != std::string::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CheckFileField(text, '.');
    CheckFileField(text, ',');
    // An edit holds no NUL: the text ends at the first one.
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
