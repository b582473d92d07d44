/*
 * Checks and converts text toward UTF-8. Utf8SequenceAt judges one well-formed sequence at a
 * position, and both IsValidUtf8 and Utf8FromLegacyBytes walk a text with it. Utf8FromLegacyBytes
 * turns each byte that starts no sequence into its Windows-1252 code point through Cp1252CodePoint
 * and AppendUtf8, while TextFromFile decides for the whole text at once. FittingLength counts
 * characters as lead bytes and asks a TextLimit how far a start of the text may reach. The other
 * functions rewrite control bytes and line ends byte by byte.
 */
#include "platform/core/Utf8Text.h"

namespace vyn {

namespace {

// 0x80..0x9F of Windows-1252.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// The lead byte sets the length and narrows the range allowed for the second byte, and every later
// byte must lie in 0x80..0xBF. For example, E0 9F 80 gets 0 because E0 raises the lowest second
// byte to A0. Leads C0, C1 and F5..FF, and a lone continuation byte, reach the final else and get
// 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t pos)
{
    if (pos >= s.size()) return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos);
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Written as a subtraction, which cannot overflow because pos < size here. A sequence cut off
    // by the end of the text gets 0.
    if (len > s.size() - pos) return 0;
    if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    return len;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t FittingLength(std::string_view text, TextLimit limit)
{
    std::size_t fit = 0, before = 0;  // before: the characters that stand before i
    // The loop runs up to i == size so that the end itself is tried as a cut. At each lead byte,
    // before counts the characters ending before i, and i is their byte count. Example: "aé" (61
    // C3 A9) with CharLimit(1): i=0 fits, i=1 fits with (1,1), i=2 is skipped, and i=3 fails with
    // (2,3), so the result is 1. An empty text gives 0.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (!limit.Holds(before, i)) break;
        fit = i;
        ++before;
    }
    return fit;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Cp1252CodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

std::string TextFromFile(const std::string& text)
{
    // A single malformed byte makes every byte, including those of valid sequences, be read as
    // Windows-1252. Utf8FromLegacyBytes instead keeps the valid sequences.
    if (IsValidUtf8(text)) return text;
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8FromLegacyBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // A valid sequence is copied as it stands. Only bytes that begin none are converted, one
        // at a time.
        if (const std::size_t n = Utf8SequenceAt(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(bytes[i])));
        ++i;
    }
    return out;
}

std::string WithoutUnstorableControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
        if (!IsUnstorableControl(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

std::string LineEndsAsBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For CR LF the CR is skipped and the LF becomes the single blank. "a\r\nb" gives "a b",
        // but "a\n\rb" gives two blanks.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

std::string OneLineShown(std::string_view name)
{
    constexpr char32_t kTabMark = 0x2192, kBreakMark = 0x21B5, kControlMark = 0xFFFD;
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\t') {
            AppendUtf8(out, kTabMark);
        } else if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            AppendUtf8(out, kBreakMark);
        } else if (c < 32 || c == 127) {
            AppendUtf8(out, kControlMark);
        } else if (name.compare(i, 3, "\xE2\x80\xA8") == 0 || name.compare(i, 3, "\xE2\x80\xA9") == 0) {
            // U+2028 and U+2029 break the line of every text Qt lays out.
            AppendUtf8(out, kBreakMark);
            // Together with the loop's ++i, this steps past all three bytes of the separator.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace vyn
