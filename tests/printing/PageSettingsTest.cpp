// Page settings in "VYN.INI", their profile texts, the date texts and the page furniture's rules.
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "PrintTestUtil.h"
#include "evaluator/TStackVal.h"
#include "platform/core/Clock.h"
#include "platform/core/Utf8Text.h"
#include "printing/PageFurniture.h"
#include "platform/core/Environment.h"

namespace vyn::test {
namespace {

// Each test gets a fresh temporary folder through VYN_CONFIG_DIR, so "VYN.INI" is written and read
// there. The caller's value and the print settings are put back afterwards.
class PageSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The caller's value is kept for TearDown; an unset variable leaves oldDir empty.
        const char* old = std::getenv("VYN_CONFIG_DIR");
        if (old) oldDir = old;
        vyn::SetEnvironment("VYN_CONFIG_DIR", dir.path().toStdString().c_str());
        // Starting from the defaults keeps margins, fonts or mode left by an earlier test out of
        // this one.
        ResetPrintSettings();
    }
    void TearDown() override
    {
        // An empty oldDir means the variable was unset or empty before, so it is removed rather
        // than set to an empty text.
        if (oldDir.empty()) vyn::SetEnvironment("VYN_CONFIG_DIR", nullptr);
        else vyn::SetEnvironment("VYN_CONFIG_DIR", oldDir.c_str());
        ResetPrintSettings();
    }
    // Reads the whole profile into one string, which is what the find checks below search.
    std::string IniText() const
    {
        std::ifstream f(dir.filePath("VYN.INI").toStdString());
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    QTemporaryDir dir;
    std::string oldDir;
};

TEST_F(PageSettingsFile, EveryKindAndTheGlobalModeSurviveTheRoundTrip)
{
    // After ResetPrintSettings the plate kind has margins of its own, while the other kinds
    // checked here have 100 on every side.
    EXPECT_EQ(gPageMargins[pkPlate], (PageMargins{20, 50, 20, 70}));
    EXPECT_EQ(gPageMargins[pkReport], (PageMargins{100, 100, 100, 100}));
    gPageMargins[pkMethod] = {10, 20, 30, 40};
    // A zero side and a large side show that values are saved as given.
    gPageMargins[pkGraph] = {5, 0, 400, 7};
    TLogFont lf = NoPageFont();
    lf.lfHeight = 105;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfFaceName = "Courier New";
    gPageFonts[pkResults] = lf;
    // A mode other than the default 1, so the load cannot pass just by keeping the default.
    gGlobalMode = 2;
    SavePrintSettings("VYN.INI");

    const std::string ini = IniText();
    // Margins are saved as four numbers split by blanks, and the method kind's key is "Lines".
    EXPECT_NE(ini.find("Lines=10 20 30 40"), std::string::npos) << ini;
    EXPECT_NE(ini.find("GlobalMode=2"), std::string::npos) << ini;
    // 105 as four little-endian bytes, then weight 700 = 0x2bc.
    EXPECT_NE(ini.find("List=69000000000000000000000000000000bc0200000100000000000031Courier New"), std::string::npos)
        << ini;

    // After the reset, every value checked below can only have come back from the file.
    ResetPrintSettings();
    LoadPrintSettings("VYN.INI");
    EXPECT_EQ(gPageMargins[pkMethod], (PageMargins{10, 20, 30, 40}));
    EXPECT_EQ(gPageMargins[pkGraph], (PageMargins{5, 0, 400, 7}));
    EXPECT_EQ(gPageMargins[pkPlate], (PageMargins{20, 50, 20, 70}));
    EXPECT_EQ(gPageFonts[pkResults], lf);
    // A kind whose font was never set reads back as no font.
    EXPECT_EQ(gPageFonts[pkPlate], NoPageFont());
    EXPECT_EQ(gGlobalMode, 2);
}

TEST_F(PageSettingsFile, MissingOrDamagedValuesKeepTheCurrentSettings)
{
    // The Plate text has only three numbers, "Lines" is not a number, Graph is complete, and the
    // plate font text is far shorter than 56 digits. Only Graph's margins should be taken.
    std::ofstream(dir.filePath("VYN.INI").toStdString())
        << "[Pages]\r\nPlate=1 2 3\r\nLines=abc\r\nGraph=1 2 3 4\r\n[Fonts]\r\nPlate=0a0b\r\n";
    LoadPrintSettings("VYN.INI");
    EXPECT_EQ(gPageMargins[pkPlate], (PageMargins{20, 50, 20, 70}));
    EXPECT_EQ(gPageMargins[pkMethod], (PageMargins{100, 100, 100, 100}));
    EXPECT_EQ(gPageMargins[pkGraph], (PageMargins{1, 2, 3, 4}));
    EXPECT_EQ(gPageFonts[pkPlate], NoPageFont());
    // With no GlobalMode key in the file, the default 1 stays.
    EXPECT_EQ(gGlobalMode, 1);
}

TEST(PageSettingsText, MarginsTexts)
{
    // Each case gives the text, whether ParseMarginsText takes it, and the margins afterwards.
    // Because m starts as all 7s, a refused text is seen to leave it as it was.
    struct Case {
        const char* name;
        const char* text;
        bool taken;
        PageMargins result;
    };
    const Case cases[] = {
        {"four numbers", "10 20 30 40", true, {10, 20, 30, 40}},
        {"signs and extra blanks", " +1  -2 3 4 junk", true, {1, -2, 3, 4}},
        {"three numbers", "10 20 30", false, {7, 7, 7, 7}},
        {"six characters or fewer", "1 2 34", false, {7, 7, 7, 7}},
        {"not a number", "10 20 x 40", false, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        PageMargins m{7, 7, 7, 7};
        EXPECT_EQ(ParseMarginsText(c.text, m), c.taken) << c.name;
        EXPECT_EQ(m, c.result) << c.name;
    }
}

TEST(PageSettingsText, FontTexts)
{
    // The named face shows that a text that is taken replaces the face name too.
    TLogFont lf = NoPageFont();
    lf.lfFaceName = "Keep";
    // 56 hexadecimal digits are 28 bytes with nothing after them, so the face name is empty.
    const std::string digits(56, '0');
    EXPECT_TRUE(ParseFontText(digits.c_str(), lf));
    EXPECT_EQ(lf, NoPageFont()) << "exactly 56 digits give an empty face name";

    lf.lfHeight = 90;
    // One digit short is refused, and lf keeps its height of 90.
    EXPECT_FALSE(ParseFontText(digits.substr(1).c_str(), lf)) << "55 digits are too few";
    EXPECT_EQ(lf.lfHeight, 90);

    // A pair that is not hexadecimal leaves its byte; the others are read.
    std::string text = "zz01" + std::string(52, '0') + "Arial";
    lf = NoPageFont();
    // "zz" is not read, so the lowest byte keeps 0x33; "01" sets the next byte, and the height
    // becomes 0x133.
    lf.lfHeight = 0x33;
    ASSERT_TRUE(ParseFontText(text.c_str(), lf));
    EXPECT_EQ(lf.lfHeight, 0x133);
    EXPECT_EQ(lf.lfFaceName, "Arial");

    // Face names keep at most 31 characters.
    lf.lfFaceName = std::string(40, 'F');
    // The 40-character face name goes out through FormatFontText and back through ParseFontText.
    TLogFont back = NoPageFont();
    ASSERT_TRUE(ParseFontText(FormatFontText(lf).c_str(), back));
    EXPECT_EQ(back.lfFaceName, std::string(31, 'F'));

    // A face name of wide characters keeps those that fit its 31 bytes whole, written and read.
    for (const std::string c : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x84\x9E"}) {
        lf.lfFaceName = "F";
        for (int i = 0; i < 20; ++i) lf.lfFaceName += c;
        const std::string written = FormatFontText(lf);
        EXPECT_TRUE(IsValidUtf8(written)) << c;
        ASSERT_TRUE(ParseFontText(written.c_str(), back));
        std::string kept = "F";
        while (kept.size() + c.size() <= 31) kept += c;
        EXPECT_EQ(back.lfFaceName, kept) << c;
        // A TFont built from the full name must cut it at the same place.
        EXPECT_EQ(TFont(lf).GetObject().lfFaceName, kept) << c;
    }
}

TEST(PageSettingsText, PrintFontIsScaledFromTenthsOfAPoint)
{
    ResetPrintSettings();
    TFont f;
    // Right after the reset, the current page font gives CreatePrintFont nothing to make.
    EXPECT_FALSE(CreatePrintFont(600, f)) << "a kind without a font keeps the device's";
    gCurPageFont.lfHeight = 100;  // 10 points
    ASSERT_TRUE(CreatePrintFont(600, f));
    // 100 tenths of a point is 10 points, and 10/72 inch at 600 dpi is 83.3 pixels, kept as 83.
    // The minus sign asks for that character height rather than a cell height.
    EXPECT_EQ(f.GetObject().lfHeight, -83);  // 10 / 72 inch at 600 dpi
    // Only the made font is scaled; the stored tenths stay as they were.
    EXPECT_EQ(gCurPageFont.lfHeight, 100);
    ResetPrintSettings();
}

TEST(PageSettingsText, DateTexts)
{
    // 5 March 2024, 07:08 UTC, shown in UTC.
    SetNowMsSource([]() -> std::int64_t { return kUnixEpochMs + 1709622480000LL; });
    // Converting to UTC makes the expected text the same on every machine.
    SetLocalTimeConverter(UtcTimeFromMs);
    // The time comes first, then two blanks, the month's short name, the day with a leading zero,
    // a comma and the year. TimeText leaves out the year.
    EXPECT_STREQ(DateTimeText(), "07:08  Mar 05,2024");
    EXPECT_STREQ(TimeText(), "07:08  Mar 05");
    EXPECT_STREQ(FileTimeText(kUnixEpochMs + 1735689599000LL), "23:59  Dec 31,2024");
    // Both sources are cleared so the fixed clock does not reach other tests.
    SetNowMsSource(nullptr);
    SetLocalTimeConverter(nullptr);
}

TEST(PageFurniture, FooterValidityAndGlobalMode)
{
    // In these cases, equal arguments give "the end" and unequal ones give "continue ...".
    EXPECT_STREQ(FooterText(1, 1), "the end");
    EXPECT_STREQ(FooterText(2, 1), "continue ...");
    EXPECT_STREQ(FooterText(2, 2), "the end");
    EXPECT_STREQ(ValidityText(-1), "error in expression");
    EXPECT_STREQ(ValidityText(1), "O.K.");
    EXPECT_STREQ(ValidityText(7), "???");

    ResetPrintSettings();
    FixedPage page;
    // Copies of a value drop its name, so the names are set in place.
    std::vector<TStackVal> calc(2);
    calc[0].SetNumber(1.0);
    calc[0].SetName("conc");
    calc[1].SetNumber(2.0);
    calc[1].SetName("_tmp");
    // L is one text line with its leading. base is the block with no extra line and no lists.
    const TTextMetric tm = page.dc.GetTextMetrics();
    const int L = tm.tmHeight + tm.tmExternalLeading;
    const int base = InfoBlockHeight(page.dc, 0, nullptr, nullptr);
    // For example, with tmHeight 12 and no leading, base is 20 + 5 × 12 = 80.
    EXPECT_EQ(base, tm.tmHeight * 5 / 3 + 5 * L);
    EXPECT_EQ(InfoBlockHeight(page.dc, 1, nullptr, nullptr), base + L);
    // A list adds half a text height of gap plus one line for each name counted; here only "conc"
    // is counted.
    EXPECT_EQ(InfoBlockHeight(page.dc, 0, &calc, nullptr), base + tm.tmHeight / 2 + L) << "'_tmp' is not counted";
    gGlobalMode = 2;
    // Under GlobalMode 2, the same list takes one line more than under mode 1.
    EXPECT_EQ(InfoBlockHeight(page.dc, 0, &calc, nullptr), base + tm.tmHeight / 2 + 2 * L);
    std::vector<TStackVal> oneValidation(1);
    oneValidation[0].SetNumber(1.0);
    // A single validation adds nothing, while the two values passed as validations add a gap and
    // two lines.
    EXPECT_EQ(InfoBlockHeight(page.dc, 1, nullptr, &oneValidation), base + L) << "a single validation is not listed";
    EXPECT_EQ(InfoBlockHeight(page.dc, 1, nullptr, &calc), base + L + tm.tmHeight / 2 + 2 * L);
    gGlobalMode = 0;
    // GlobalMode 0 leaves both lists out of the height.
    EXPECT_EQ(InfoBlockHeight(page.dc, 0, &calc, &calc), base);
    ResetPrintSettings();
}

TEST(PageFurniture, LongPathsAreCutInTheMiddle)
{
    FixedPage page;
    const int w = page.charWidth;
    // A path this short comes back whole, even though it is wider than the three characters
    // allowed.
    EXPECT_EQ(ShortenPath("/data/plates/x.p", page.dc, 3 * w), "/data/plates/x.p") << "16 characters stay whole";
    const std::string path = "/home/user/plates/2024/march/assay-17.plt";
    const std::string cut = ShortenPath(path, page.dc, 24 * w);
    // On the fixed-pitch page, the character count is the width in character cells.
    EXPECT_LE(static_cast<int>(cut.size()), 24);
    EXPECT_NE(cut.find("...."), std::string::npos) << cut;
    // Characters go from both sides of the dots, the ends stay.
    EXPECT_EQ(cut.substr(0, 4), path.substr(0, 4)) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 10), path.substr(path.size() - 10)) << cut;
    EXPECT_EQ(ShortenPath(path, page.dc, 1000 * w), path);
}

TEST(PageFurniture, MarginRectangleNeverEmptyOrInverted)
{
    ResetPrintSettings();
    FixedPage page;  // 816 x 1056 at 96 dpi
    // Margins are in hundredths of an inch, in left, top, right, bottom order. At 96 dpi, 100
    // gives 96, 50 gives 48, the right edge is 816 − 24 = 792 and the bottom is 1056 − 192 = 864.
    gCurPageMargins = {100, 50, 25, 200};
    EXPECT_EQ(PageMarginRect(page.dc), TRect(96, 48, 792, 864));
    // Storing the rectangle back gives the same hundredths, so a round trip does not drift.
    StoreMarginRect(page.dc, PageMarginRect(page.dc));
    EXPECT_EQ(gCurPageMargins, (PageMargins{100, 50, 25, 200}));
    gCurPageMargins = {600, 0, 600, 0};  // the sides cross
    // 600 on each side gives left 576 and right 816 − 576 = 240. The crossed sides come back
    // swapped, as 240 to 576.
    EXPECT_EQ(PageMarginRect(page.dc), TRect(240, 0, 576, 1056));
    gCurPageMargins = {400, 0, 400, 0};  // narrower than a tenth of the page
    // Here left is 384 and right is 432, only 48 wide. The right side is pushed out to 384 + 81, a
    // tenth of 816 cut to a whole number.
    EXPECT_EQ(PageMarginRect(page.dc), TRect(384, 0, 465, 1056));
    gCurPageMargins = {900, 0, -100, 0};
    // A right edge past the page, 912, is held at 816, and left is set 81 before it.
    EXPECT_EQ(PageMarginRect(page.dc), TRect(735, 0, 816, 1056));
    ResetPrintSettings();
}

}  // namespace
}  // namespace vyn::test
