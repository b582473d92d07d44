/*
 * Checks the string table's lookups and text helpers: an unknown id gives an empty text from both
 * the shared-buffer and the caller-buffer lookup, each %s takes the next argument and %% becomes
 * %, UTF-8 cuts never split a character, and buffer copies are cut and terminated.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/StringTable.h"

namespace vyn {
namespace {

TEST(StringTable, UnknownIdGivesEmptyTextNotThePreviousOne)
{
    // When 1400 exists this fills the shared buffer first, so the empty result for 65000 cannot be
    // a leftover.
    GetResString(1400);  // leave something in the shared buffer
    EXPECT_STREQ(GetResString(65000), "");
    char buf[16] = "garbage";
    EXPECT_STREQ(GetResStringBuf(65000, buf, sizeof buf), "");
}

TEST(StringTable, FormatWithArgTakesTheFirstPercentS)
{
    EXPECT_EQ(FormatWithArg("Numerical error in %s.", "log"), "Numerical error in log.");
    EXPECT_EQ(FormatWithArg("100%% of %s", "x"), "100% of x");
    EXPECT_EQ(FormatWithArg("no argument", "x"), "no argument");
    // One argument per "%s" in turn; one without an argument stays empty.
    EXPECT_EQ(FormatWithArgs("process %s at %s (%s)", {"12", "/var/lock/LCK..ttyS0", "denied"}),
              "process 12 at /var/lock/LCK..ttyS0 (denied)");
    EXPECT_EQ(FormatWithArgs("%s and %s, 100%%", {"a"}), "a and , 100%");
}

TEST(StringTable, CutUtf8NeverSplitsACharacter)
{
    // é occupies bytes 2 and 3, so a 3-byte cut would split it and keeps just "ab".
    std::string s = "ab\xC3\xA9";  // "abé"
    EXPECT_EQ(CutUtf8(s, 3), "ab");
    EXPECT_EQ(CutUtf8(s, 4), s);
}

TEST(StringTable, BufferCopyIsCutAndTerminated)
{
    const char* full = FindResString(1400);
    if (!full) GTEST_SKIP() << "no text 1400 in the table yet";
    // Six bytes hold five characters plus the terminator, hence strlen 5.
    char buf[6];
    GetResStringBuf(1400, buf, sizeof buf);
    EXPECT_EQ(std::strlen(buf), 5u);
    EXPECT_EQ(std::string(full).substr(0, 5), buf);
}

}  // namespace
}  // namespace vyn
