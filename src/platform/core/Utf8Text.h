#pragma once
// UTF-8 checks and the conversion of texts written by older installations, which may be in the
// Windows Western code page (Windows-1252).
#include <cstddef>
#include <string>
#include <string_view>

namespace vyn {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Length of the well-formed UTF-8 sequence starting at pos, or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t pos);

// The characters (code points) of a UTF-8 text: every byte that does not continue a sequence.
// A length stated in characters to the user is counted with it.
inline std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// How much of a text a place keeps: at most so many characters (code points, the count the user
// is told) and at most so many bytes of UTF-8 (what a fixed field of a binary file has room for;
// a text file's field has no such bound). A character never stands half in a place: whatever is
// kept of a text ends where a character ends.
struct TextLimit {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t chars = kNone;
    std::size_t bytes = kNone;
    constexpr bool Holds(std::size_t charCount, std::size_t byteCount) const
    {
        return charCount <= chars && byteCount <= bytes;
    }
    constexpr bool IsNone() const { return chars == kNone && bytes == kNone; }
};
inline constexpr TextLimit CharLimit(std::size_t chars) { return {chars, TextLimit::kNone}; }
inline constexpr TextLimit ByteLimit(std::size_t bytes) { return {TextLimit::kNone, bytes}; }

// The length in bytes of the longest start of text that keeps to limit and ends where a
// character ends (a character as CharCount counts them).
std::size_t FittingLength(std::string_view text, TextLimit limit);
// That start.
inline std::string_view Fitting(std::string_view text, TextLimit limit) { return text.substr(0, FittingLength(text, limit)); }
inline std::string FittingText(std::string_view text, TextLimit limit) { return std::string(Fitting(text, limit)); }
// Whether the whole text keeps to limit.
inline bool FitsLimit(std::string_view text, TextLimit limit) { return FittingLength(text, limit) == text.size(); }

// A font's face name as every stored font keeps it: a field of 32 bytes ending in a zero.
inline constexpr TextLimit kFaceNameField{31, 31};

// Appends the code point as UTF-8; one beyond U+10FFFF appends nothing.
void AppendUtf8(std::string& out, char32_t cp);

// The code point of a Windows-1252 byte; the five bytes it leaves undefined keep their C1 value,
// so that nothing is lost.
char32_t Cp1252CodePoint(unsigned char byte);

// The UTF-8 byte-order mark that spreadsheets, editors and laboratory systems often put at the
// start of a text file they write: it names the encoding and is no part of the text. Every reader
// of a text file that other programs may write takes the text after it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// 3 when bytes begin with the mark, else 0.
inline std::size_t ByteOrderMarkLength(std::string_view bytes) { return bytes.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0; }
// bytes without a leading mark.
inline std::string_view WithoutByteOrderMark(std::string_view bytes) { return bytes.substr(ByteOrderMarkLength(bytes)); }

// A whole text: kept when it is UTF-8, otherwise read byte by byte as Windows-1252.
std::string TextFromFile(const std::string& text);

// Sequence by sequence: well-formed UTF-8 sequences are kept, every other byte is read as
// Windows-1252 (a file edited by hand can mix both).
std::string Utf8FromLegacyBytes(std::string_view bytes);

// The control bytes that no text of the program's files holds: every byte below 32 but the
// tabulator, which the files write as an escape. The writers drop them, so a text keeping one
// would show it (as a box) and come back from its file without it.
inline bool IsUnstorableControl(unsigned char c) { return c < 32 && c != '\t'; }
// text without those bytes.
std::string WithoutUnstorableControls(std::string_view text);
// text with each line end inside it (CR LF, CR or LF) made one blank: a text kept on one line,
// as a fixed-width field or an identification, with its words still apart.
std::string LineEndsAsBlanks(std::string_view text);

// A name (a file's, a document's) on one line as a caption or a menu item shows it: a tabulator
// becomes "→", a line break of any kind "↵" and every other control character "�", marks that the
// usual desktop fonts draw, so that nothing of the name moves to another line or column or goes
// unseen.
std::string OneLineShown(std::string_view name);

}  // namespace vyn
