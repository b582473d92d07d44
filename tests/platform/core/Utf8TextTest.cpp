// Texts from older installations: a UTF-8 text is never altered, Windows-1252 bytes become the
// characters they stood for, and no byte is dropped.
#include "platform/core/Utf8Text.h"

#include <gtest/gtest.h>

using namespace vyn;

namespace {

struct Case {
    const char* what;
    std::string bytes;
    bool valid;
    std::string wholeText;  // TextFromFile
    std::string mixed;      // Utf8FromLegacyBytes
};

const Case kCases[] = {
    {"plain ASCII", "Sample 1", true, "Sample 1", "Sample 1"},
    {"UTF-8 kept", "\xC2\xB5g/ml \xE2\x82\xAC", true, "\xC2\xB5g/ml \xE2\x82\xAC", "\xC2\xB5g/ml \xE2\x82\xAC"},
    {"Windows-1252 micro and euro", "\xB5g \x80", false, "\xC2\xB5g \xE2\x82\xAC", "\xC2\xB5g \xE2\x82\xAC"},
    {"undefined 1252 byte keeps its C1 value", "\x81", false, "\xC2\x81", "\xC2\x81"},
    // One stray byte makes the whole text Windows-1252; the sequence-wise reading keeps the
    // good sequence and mends only the stray byte.
    {"mixed", "\xC2\xB5 \xE9", false, "\xC3\x82\xC2\xB5 \xC3\xA9", "\xC2\xB5 \xC3\xA9"},
    {"overlong slash", "\xC0\xAF", false, "\xC3\x80\xC2\xAF", "\xC3\x80\xC2\xAF"},
    {"surrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC",
     "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    {"cut at the end", "ab\xE2\x82", false, "ab\xC3\xA2\xE2\x80\x9A", "ab\xC3\xA2\xE2\x80\x9A"},
    {"four-byte UTF-8 kept", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
};

}  // namespace

TEST(Utf8Text, LegacyBytesBecomeTheirCharactersAndUtf8StaysAsItIs)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
        EXPECT_EQ(TextFromFile(c.bytes), c.wholeText) << c.what;
        EXPECT_EQ(Utf8FromLegacyBytes(c.bytes), c.mixed) << c.what;
        EXPECT_TRUE(IsValidUtf8(TextFromFile(c.bytes))) << c.what;
    }
}

// A typed character becomes its whole UTF-8 form, whatever its width; a number that is no
// character adds nothing.
TEST(Utf8Text, ACharacterIsAppendedWhole)
{
    const struct {
        char32_t cp;
        std::string bytes;
    } rows[] = {{U'x', "x"}, {U'\u00EA', "\xC3\xAA"}, {U'\u20AC', "\xE2\x82\xAC"}, {U'\U0001F600', "\xF0\x9F\x98\x80"},
                {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"}, {char32_t{0x110000}, ""}};
    for (const auto& r : rows) {
        std::string out = "a";
        AppendUtf8(out, r.cp);
        EXPECT_EQ(out, "a" + r.bytes) << static_cast<unsigned>(r.cp);
    }
}

// A name shown on one line: every character that would break the line or hide keeps a visible
// mark; everything else, UTF-8 included, stays.
TEST(Utf8Text, OneLineShownMarksLineBreakersAndControls)
{
    const std::string tab = "\xE2\x86\x92", brk = "\xE2\x86\xB5", ctl = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string name, shown;
    } rows[] = {
        {"plain and UTF-8 kept", "R&D \xC2\xB5g [*].plt", "R&D \xC2\xB5g [*].plt"},
        {"tabulator", "a\tb", "a" + tab + "b"},
        {"CR LF", "a\r\nb", "a" + brk + brk + "b"},
        {"escape and delete", "\x1B\x7F", ctl + ctl},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a" + brk + "b" + brk},
    };
    for (const auto& r : rows) EXPECT_EQ(OneLineShown(r.name), r.shown) << r.what;
}

// What a limited place keeps of a text: its longest start of whole characters within both the
// characters and the bytes; a character that would stand half in the place stays out whole.
TEST(Utf8Text, ALimitKeepsWholeCharactersWithinCharactersAndBytes)
{
    const std::string e = "\xC3\xA9", zh = "\xE4\xB8\xAD", clef = "\xF0\x9D\x84\x9E";  // é, 中, 𝄞
    auto times = [](const std::string& c, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += c;
        return t;
    };
    const struct {
        const char* what;
        std::string text;
        TextLimit limit;
        std::string kept;
    } rows[] = {
        {"no limit", times(clef, 3), {}, times(clef, 3)},
        {"characters: wide ones count one each", "a" + times(e, 45), CharLimit(42), "a" + times(e, 41)},
        {"characters: four-byte ones too", times(clef, 10), CharLimit(4), times(clef, 4)},
        {"bytes: a character that would be cut stays out", "a" + times(e, 41), ByteLimit(42), "a" + times(e, 20)},
        {"bytes: three-byte characters", times(zh, 20), ByteLimit(44), times(zh, 14)},
        {"bytes: four-byte characters", "ab" + times(clef, 20), ByteLimit(42), "ab" + times(clef, 10)},
        {"a field: the characters bind first", times("a", 80), {74, 74}, times("a", 74)},
        {"a field: the bytes bind first", times("a", 40) + times("\xC3\xA7", 20), {75, 74}, times("a", 40) + times("\xC3\xA7", 17)},
        {"exactly full", times(zh, 14), {42, 42}, times(zh, 14)},
        {"nothing fits", clef, ByteLimit(3), ""},
        {"a zero limit", "abc", CharLimit(0), ""},
        {"Windows-1252 bytes count one each", "M\xFCller", CharLimit(3), "M\xFCl"},
    };
    for (const auto& r : rows) {
        const std::string kept = FittingText(r.text, r.limit);
        EXPECT_EQ(kept, r.kept) << r.what;
        EXPECT_TRUE(FitsLimit(kept, r.limit)) << r.what;
        EXPECT_EQ(FitsLimit(r.text, r.limit), kept == r.text) << r.what;
    }
}
