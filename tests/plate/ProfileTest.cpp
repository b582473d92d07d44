/*
 * Checks the profile functions that store settings as text. Doubles read back exactly, and the
 * default comes back untouched when nothing is stored. Text that is not wholly a number reads as
 * NoValue. Formatted lines are written and scanned without regard to the process locale. The
 * registry value functions are checked for buffer sizes and terminators, and a failed rename is
 * reported by both kinds of write. Each test runs with the fixture's TempConfigDir and ends with
 * the decimal character back at '.'.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "../platform/core/TempConfigDir.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/core/AtomicFile.h"
#include "plate/Profile.h"

namespace vyn {
namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Tests below switch gDecimalChar to ','; setting it back keeps later tests on the point.
    void TearDown() override { gDecimalChar = '.'; }
    test::TempConfigDir dir;
};

TEST_F(ProfileTest, DoublesReadBackAndDefaultsStayExact)
{
    const double third = 1.0 / 3;
    // The default comes back exactly, with no trip through text, whether the file or only the key
    // is missing.
    EXPECT_EQ(ProfileGetDouble("application", "x", third), third) << "missing file";
    ASSERT_EQ(ProfileWriteString("application", "other", "1"), 1);
    EXPECT_EQ(ProfileGetDouble("application", "x", third), third) << "missing key";
    EXPECT_EQ(ProfileGetDouble("application", "x", NoValue), NoValue);

    ASSERT_EQ(ProfileWriteString("application", "word", "high"), 1);
    // A stored value that is no number gives NoValue rather than the default.
    EXPECT_EQ(ProfileGetDouble("application", "word", 1.0), NoValue);
    // With the point as decimal character, a comma, a thousands separator or trailing text refuses
    // the whole value; no leading part is taken.
    for (const char* cut : {"2,5", "1,234.5", "2.5x"}) {
        ASSERT_EQ(ProfileWriteString("application", "cut", cut), 1);
        EXPECT_EQ(ProfileGetDouble("application", "cut", 1.0), NoValue) << cut << " is not read in part";
    }

    // The value is written with the 15 significant digits it was given, so both the stored text
    // and the value read back match.
    ASSERT_EQ(ProfileWriteDouble("application", "pi", 3.14159265358979), 1);
    EXPECT_EQ(ProfileGetString("application", "pi", ""), "3.14159265358979");
    EXPECT_EQ(ProfileGetDouble("application", "pi", 0), 3.14159265358979);

    // With a comma as decimal character the value is written with a comma, while reading accepts
    // either character.
    gDecimalChar = ',';
    ASSERT_EQ(ProfileWriteDouble("application", "comma", 2.5), 1);
    EXPECT_EQ(ProfileGetString("application", "comma", ""), "2,5");
    ASSERT_EQ(ProfileWriteString("application", "point", "2.5"), 1);
    EXPECT_EQ(ProfileGetDouble("application", "comma", 0), 2.5);
    EXPECT_EQ(ProfileGetDouble("application", "point", 0), 2.5);
}

TEST_F(ProfileTest, IntsStringsAndFormattedLines)
{
    EXPECT_EQ(ProfileGetInt("application", "cell_val_len", 7), 7);
    ASSERT_EQ(ProfileWriteInt("application", "cell_val_len", -12), 1);
    EXPECT_EQ(ProfileGetInt("application", "cell_val_len", 7), -12);

    char buf[8];
    // The default "err" is copied into the buffer, and its length, 3, is returned.
    EXPECT_EQ(ProfileGetString("application", "res_error", "err", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "err");

    int mode = -1, digits = -1, decimals = -1;
    // ProfileScanFormat returns how many fields it filled; with nothing stored it fills none, and
    // the outputs keep their -1.
    EXPECT_EQ(ProfileScanFormat("application", "cell_format", "%d%d%d", &mode, &digits, &decimals), 0);
    EXPECT_EQ(mode, -1) << "a missing value leaves the places alone";
    ASSERT_EQ(ProfileWriteFormat("application", "cell_format", "%d %d %d", 2, 4, 3), 1);
    EXPECT_EQ(ProfileScanFormat("application", "cell_format", "%d%d%d", &mode, &digits, &decimals), 3);
    EXPECT_EQ((std::vector<int>{mode, digits, decimals}), (std::vector<int>{2, 4, 3}));
    ASSERT_EQ(ProfileWriteString("application", "cell_format", "1 x"), 1);
    // Only the 1 of "1 x" converts, so the count is 1; blanks alone give 0.
    EXPECT_EQ(ProfileScanFormat("application", "cell_format", "%d%d%d", &mode, &digits, &decimals), 1);
    ASSERT_EQ(ProfileWriteString("application", "cell_format", "   "), 1);
    EXPECT_EQ(ProfileScanFormat("application", "cell_format", "%d%d%d", &mode, &digits, &decimals), 0);
}

TEST_F(ProfileTest, FormattedLinesIgnoreTheProcessLocale)
{
    // The locale is put back right after the calls and before the checks, so the rest of the run
    // goes on in the saved locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)";
    // Under de_DE the C library writes 1.5 as "1,50"; the expected "1.50" shows that the profile's
    // formatting does not follow the locale.
    const int written = ProfileWriteFormat("s", "k", "%.2f", 1.5);
    double back = 0;
    const int scanned = ProfileScanFormat("s", "k", "%lf", &back);
    const std::string text = ProfileGetString("s", "k", "");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(written, 1);
    EXPECT_EQ(text, "1.50");
    EXPECT_EQ(scanned, 1);
    EXPECT_EQ(back, 1.5);
}

const char* kSetup = "Software\\Talvorne\\Vyn\\Setup";

TEST_F(ProfileTest, RegistryStringsRoundTrip)
{
    char buf[260] = "garbage";
    // A missing value returns 0 and empties the buffer, overwriting "garbage".
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", "/data"), ERROR_SUCCESS);
    // The 6 counts the five characters of "/data" and the terminator.
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "/data");
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "SysFilesDir", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    char small[4] = "xyz";
    // A buffer of 4 cannot take those 6 bytes, so 0 is returned and the buffer is emptied; a
    // buffer of exactly 6 is enough.
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", small, sizeof small), 0) << "does not fit";
    EXPECT_STREQ(small, "");
    char exact[6];
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", exact, sizeof exact), 6);
    EXPECT_STREQ(exact, "/data");

    const char noZero[] = {'a', 'b', 'c'};
    // Three bytes are stored with no terminator. A buffer of 3 leaves no byte to end the string
    // and returns 0, while a buffer of 4 returns the 3 bytes.
    ASSERT_EQ(RegSetValue(HKEY_LOCAL_MACHINE, kSetup, "Raw", REG_SZ, noZero, sizeof noZero), ERROR_SUCCESS);
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "Raw", small, 3), 0) << "would be unterminated";
    EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "Raw", small, 4), 3);
    EXPECT_STREQ(small, "abc");
}

TEST_F(ProfileTest, FailedRegistryValueWriteIsReported)
{
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", "/old"), ERROR_SUCCESS);
    long rc = 0;
    int profileOk = 1;
    {
        // Each write runs in its own scope with a fault on the first rename, so both writes meet
        // the failure. The registry write returns an error code and the profile write returns 0,
        // and "/old" stays readable.
        FileFault fault(FileStep::Rename, 1);
        rc = RegWriteString(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", "/new");
    }
    {
        FileFault fault(FileStep::Rename, 1);
        profileOk = ProfileWriteInt("application", "comma", 1);
    }
    EXPECT_NE(rc, ERROR_SUCCESS);
    EXPECT_EQ(profileOk, 0);
    char buf[32];
    RegReadValue(HKEY_LOCAL_MACHINE, kSetup, "IniDataDir", buf, sizeof buf);
    EXPECT_STREQ(buf, "/old");
}

}  // namespace
}  // namespace vyn
