/*
 * Checks the text conversions between plates, samples and lines. ParseCellRow reads a row of cell
 * values and FormatCellRow writes one. CopyIdField takes the identification field off a line, and
 * JoinQuotedLines joins lines whose quoted field spans a line end. FormatResultLine writes a
 * sample's id and result. Each reads its layout, separated or fixed-width, from the shared
 * TextFields() settings and gDecimalChar, so the fixture resets both before each test and restores
 * them after. Most tests are tables whose rows set these settings before each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluator/NoValue.h"
#include "plate/QPlate.h"
#include "plate/QQSample.h"
#include "plate/TextFieldCodec.h"

namespace vyn {
namespace {

// Every test starts from the default settings and '.' and leaves them so.
class TextFieldCodec : public ::testing::Test {
protected:
    // The current settings are copied before the defaults are put in, so TearDown can bring back
    // whatever the test found, not only the defaults.
    void SetUp() override
    {
        saved_ = TextFields();
        savedDecimal_ = gDecimalChar;
        TextFields() = TextFieldSettings{};
        gDecimalChar = '.';
    }
    void TearDown() override
    {
        TextFields() = saved_;
        gDecimalChar = savedDecimal_;
    }

private:
    TextFieldSettings saved_;
    char savedDecimal_ = '.';
};

// Turns values into text for comparing and for readable failure messages. NoValue becomes "-" and
// trailing zeros are cut, so 1.5 gives "1.5" from "1.500000" and 3 gives "3.". Both sides of each
// comparison pass through it alike.
std::string Show(const std::vector<double>& v)
{
    std::string out;
    for (double x : v) {
        if (!out.empty()) out += ' ';
        out += x == NoValue ? std::string("-") : std::to_string(x).substr(0, std::to_string(x).find_last_not_of('0') + 1);
    }
    return out;
}

TEST_F(TextFieldCodec, ParseCellRowTable)
{
    // A nonzero fixed selects fixed-width fields of width characters. n caps the fields read, and
    // found is the expected return, with kCutField for a refused row.
    struct Row {
        const char* name;
        int fixed;
        char separator;
        char decimal;
        int width;
        std::string line;
        int n;
        int found;
        std::vector<double> expect;   // the first entries; the rest stay NoValue
    };
    // With width 7, "    1.5   12.25" splits into "    1.5", "   12.2" and "5", three values, and
    // width 0 reads as 1, so "123" gives 1, 2 and 3. A comma that is both separator and decimal
    // splits "1,5" into 1 and 5. Words, inf and nan read as NoValue without refusing the row, but
    // 1e999, past the double range, refuses it.
    const std::vector<Row> rows = {
        {"tab with a word between", 0, '\t', '.', 7, "1.5\tabc\t3", 12, 2, {1.5, NoValue, 3}},
        {"empty fields keep positions", 0, '\t', '.', 7, "1\t\t3", 12, 2, {1, NoValue, 3}},
        {"fourteen fields fill twelve", 0, '\t', '.', 7, "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14", 12, 12,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"n limits the fields read", 0, '\t', '.', 7, "1\t2\t3", 2, 2, {1, 2, NoValue}},
        {"comma decimal, semicolon separator", 0, ';', ',', 7, "1,5;2,25", 12, 2, {1.5, 2.25}},
        {"comma separator splits before reading", 0, ',', ',', 7, "1,5", 12, 2, {1, 5}},
        {"leading and trailing blanks", 0, '\t', '.', 7, "  0.25 \t -1e-3", 12, 2, {0.25, -0.001}},
        // A number followed by more is never read in part: the row is refused and reads nothing.
        {"trailing text refuses the row", 0, '\t', '.', 7, "1\t0.25xyz\t3", 12, kCutField, {}},
        {"the other decimal character", 0, '\t', '.', 7, "0,25\t0,5", 12, kCutField, {}},
        {"a thousands separator", 0, '\t', ',', 7, "1,234.5", 12, kCutField, {}},
        {"two numbers in a fixed field", 1, '\t', '.', 7, "  1 2.5", 12, kCutField, {}},
        {"a cut field past n is not read", 0, '\t', '.', 7, "1\t2\t3x", 2, 2, {1, 2}},
        {"the point under the decimal comma", 0, '\t', ',', 7, "0.25\t0,5", 12, 2, {0.25, 0.5}},
        {"infinity and nan are no values", 0, '\t', '.', 7, "inf\tnan\t\t4", 12, 1, {NoValue, NoValue, NoValue, 4}},
        {"a number past the double range refuses the row", 0, '\t', '.', 7, "inf\t1e999\t4", 12, kCutField, {}},
        {"empty line", 0, '\t', '.', 7, "", 12, 0, {}},
        {"fixed width 7", 1, '\t', '.', 7, "    1.5  12.25", 12, 2, {1.5, 12.25}},
        {"fixed, a wider text runs into the next field", 1, '\t', '.', 7, "    1.5   12.25", 12, 3, {1.5, 12.2, 5}},
        {"fixed, short last field", 1, '\t', '.', 7, "      1  2", 12, 2, {1, 2}},
        {"fixed, blank field", 1, '\t', '.', 7, "       3.0000", 12, 1, {NoValue, 3}},
        {"fixed, width 0 read as 1", 1, '\t', '.', 0, "123", 12, 3, {1, 2, 3}},
    };
    // Every row sets all four settings and starts from twelve NoValue entries, so no row depends
    // on the one before.
    for (const Row& r : rows) {
        TextFields().cellFixFields = r.fixed;
        TextFields().cellSeparator = r.separator;
        TextFields().cellValLen = r.width;
        gDecimalChar = r.decimal;
        std::vector<double> values(12, NoValue);
        const int found = ParseCellRow(values.data(), r.line, r.n);
        std::vector<double> expect = r.expect;
        // The expectation is padded to twelve entries, so the entries a row does not name must
        // still be NoValue.
        expect.resize(12, NoValue);
        EXPECT_EQ(found, r.found) << r.name;
        EXPECT_EQ(Show(values), Show(expect)) << r.name;
    }
}

TEST_F(TextFieldCodec, ParseCellRowLeavesUnreadEntriesAlone)
{
    std::vector<double> values(4, 7.0);
    // The empty first field writes nothing, so its 7.0 stays; found is 1, counting only the 2.
    EXPECT_EQ(ParseCellRow(values.data(), "\t2", 4), 1);
    EXPECT_EQ(values, (std::vector<double>{7.0, 2.0, 7.0, 7.0}));
    // "4.5.6" is a number followed by more, so the row is refused, and the 1 and 3 before it are
    // not written either.
    EXPECT_EQ(ParseCellRow(values.data(), "1\t\t3\t4.5.6", 4), kCutField);
    EXPECT_EQ(values, (std::vector<double>{7.0, 2.0, 7.0, 7.0})) << "a refused row leaves every entry";
}

// Row B holds wells 12 to 23, at twelve wells to a row. 123456789 is wider than the default format
// shows, which the tests below use for rounding and stars.
struct RowPlate {
    QPlate p;
    // Row B: 1.5, missing, 12.25, 123456789 in the first columns, the rest missing.
    RowPlate()
    {
        std::vector<double> v(96, NoValue);
        v[12] = 1.5;
        v[14] = 12.25;
        v[15] = 123456789.0;
        p.SetMeasuredValues(v);
    }
};

TEST_F(TextFieldCodec, FormatCellRowSeparatedAndFixed)
{
    RowPlate f;
    // Row A has no values, so the line is twelve empty fields joined by eleven tabs.
    EXPECT_EQ(FormatCellRow(f.p, 0, false), std::string(11, '\t')) << "a row of missing values";
    // The default format writes 123456789 with four significant digits, as 123500000, and writes
    // empty wells as empty fields.
    EXPECT_EQ(FormatCellRow(f.p, 1, false), "1.5\t\t12.25\t123500000" + std::string(8, '\t'));
    TextFields().cellSeparator = ';';
    // "1.5;;12.25" is 10 characters long. A separator is written only while the line is still
    // below the size, so size 10 adds none and size 11 adds one.
    EXPECT_EQ(FormatCellRow(f.p, 1, false, 10), "1.5;;12.25") << "the next text would not fit";
    EXPECT_EQ(FormatCellRow(f.p, 1, false, 11), "1.5;;12.25;") << "a separator while below the size";

    TextFields().cellFixFields = 1;
    // Fixed fields are 7 wide here, so twelve empty wells give 84 blanks.
    EXPECT_EQ(FormatCellRow(f.p, 0, false), std::string(84, ' '));
    const std::string first3 = "    1.5" + std::string(7, ' ') + "  12.25";
    // Size 28 allows four fields of 7. The fourth value needs nine characters, more than 7, so its
    // field is seven stars.
    EXPECT_EQ(FormatCellRow(f.p, 1, false, 28), first3 + "*******") << "nine characters become stars";
    // At size 27 the fourth field would end at 28, past the size, so the line stops after the
    // third field, at 21 characters.
    EXPECT_EQ(FormatCellRow(f.p, 1, false, 27), first3) << "a field past the size is not begun";
    // A plate of 96 wells has rows 0 to 7, so row 8 gives an empty line.
    EXPECT_EQ(FormatCellRow(f.p, 8, false), "") << "no such row";

    // The buffer form writes no terminator and measures without a buffer.
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // Fourteen bytes take the first two fields; the last two bytes keep their '#', which shows
    // that no terminator is written.
    EXPECT_EQ(FormatCellRow(buffer, 14, f.p, 1, false), 14);
    EXPECT_EQ(std::string(buffer, 16), "    1.5       ##");
    // With no buffer the return is the full fixed length, 84, so a caller can size a buffer first.
    EXPECT_EQ(FormatCellRow(nullptr, 0, f.p, 1, false), 84);
}

TEST_F(TextFieldCodec, ParsesWhatItFormats)
{
    RowPlate f;
    for (int fixed : {0, 1}) {
        TextFields().cellFixFields = fixed;
        std::vector<double> back(12, NoValue);
        // The stars of a value too wide for its fixed field say a value was there: the row is
        // refused rather than read with that well empty.
        EXPECT_EQ(ParseCellRow(back.data(), FormatCellRow(f.p, 1, false), 12), fixed ? kCutField : 3) << fixed;
        EXPECT_EQ(back[0], fixed ? NoValue : 1.5);
        EXPECT_EQ(back[1], NoValue);
        EXPECT_EQ(back[2], fixed ? NoValue : 12.25);
        // The round trip gives back the written value, 123500000, not the plate's 123456789.
        EXPECT_EQ(back[3], fixed ? NoValue : 123500000.0);
    }
}

// An export keeps the digits its format chooses, but the largest doubles rounded to them lie
// past the double range: such a value is written with the digits that say it, so that the
// export reads back as a number (as itself), never as no value or as infinity.
TEST_F(TextFieldCodec, AnExportOfTheLargestDoublesReadsBackAsANumber)
{
    const double largest = 1.7976931348623157e308;
    const QNumFormat formats[] = {QNumFormat(), QNumFormat(nmFixed, 3, 4), QNumFormat(nmScientific, 2, 0),
                                  QNumFormat(nmGeneral, 0, 0)};
    for (const QNumFormat& format : formats) {
        // The value just below the largest and 0.25 need only read back as finite numbers; the two
        // largest doubles must read back as themselves.
        for (double v : {largest, -largest, 1.7976931348623155e308, 0.25}) {
            SCOPED_TRACE(testing::Message() << "format " << format.mode << "/" << format.digits << "/" << format.decimals << ", " << v);
            TextFields().cellFormat = format;
            QPlate p;
            std::vector<double> values(96, NoValue);
            values[0] = v;
            p.SetMeasuredValues(values);
            std::vector<double> back(12, NoValue);
            const std::string row = FormatCellRow(p, 0, false);
            // Each line must read back as exactly one number, since the other eleven wells of row
            // A are empty.
            ASSERT_EQ(ParseCellRow(back.data(), row, 12), 1) << row;
            EXPECT_TRUE(std::isfinite(back[0])) << row;
            if (std::fabs(v) > 1e308) {
                EXPECT_EQ(back[0], v) << row;
            }
        }
    }
    // Read from another program's file, a number past the range refuses the row.
    std::vector<double> back(3, NoValue);
    // 1.798e+308 lies past the largest double, so the row is refused, quoted or not, and back
    // keeps its NoValue entries.
    EXPECT_EQ(ParseCellRow(back.data(), "1\t1.798e+308\t2", 3), kCutField);
    EXPECT_EQ(ParseCellRow(back.data(), "1\t\"-1e999\"\t2", 3), kCutField);
    EXPECT_EQ(back, std::vector<double>(3, NoValue));
}

// A spreadsheet quotes its fields: a number between double quotes is that number; a separator
// inside the quotes splits nothing (a "0,25" whose decimal comma is also the separator).
TEST_F(TextFieldCodec, QuotedNumbersAreRead)
{
    std::vector<double> back(4, NoValue);
    // Blanks around the quotes are allowed. The empty quotes give NoValue and are not counted, so
    // three of the four fields are found.
    EXPECT_EQ(ParseCellRow(back.data(), "\"0.25\"\t \"1.5\" \t\"\"\t0.75", 4), 3);
    EXPECT_EQ(back, (std::vector<double>{0.25, 1.5, NoValue, 0.75}));
    gDecimalChar = ',';
    TextFields().cellSeparator = ',';
    std::fill(back.begin(), back.end(), NoValue);
    // With ',' as both separator and decimal, the quotes keep "0,25" and "1,5" whole. "a,b" is no
    // number, so it stays NoValue without refusing the row.
    EXPECT_EQ(ParseCellRow(back.data(), "\"0,25\",\"1,5\",2,\"a,b\"", 4), 3);
    EXPECT_EQ(back, (std::vector<double>{0.25, 1.5, 2, NoValue}));
    gDecimalChar = '.';
}

TEST_F(TextFieldCodec, CopyIdFieldTable)
{
    // size limits the id in characters for the string form. expectInBuffer gives what a buffer of
    // size bytes holds when that is less, since the terminator takes one byte.
    struct Row {
        const char* name;
        int fixed;
        char separator;
        int idLen;
        int size;
        std::string line;
        std::string expect;
        std::string expectInBuffer = "";  // a buffer of size bytes, when it holds less
    };
    // "abcdef" at size 4 keeps 3 characters. In the multi-byte row, size 5 lets the string form
    // keep four characters, while the five-byte buffer, needing a byte for its terminator, stops
    // before a character it could hold only in part. In fixed mode expIdLen sets the width, and
    // the separator is ordinary content.
    const std::vector<Row> rows = {
        {"nine characters, blanks, tab", 0, '\t', 36, 256, "Patient 1  \tmore text", "Patient 1"},
        {"separator ends the field", 0, ';', 36, 256, "abc;def", "abc"},
        {"tab ends the field with another separator", 0, ';', 36, 256, "abc\tdef", "abc"},
        {"size limit", 0, '\t', 36, 4, "abcdef", "abc"},
        {"fixed: id width", 1, '\t', 5, 256, "Abcdefg", "Abcde"},
        {"fixed: separator is content", 1, ';', 36, 256, "a;b  \tc", "a;b"},
        {"fixed: blanks of the padding removed", 1, '\t', 8, 256, "ab      123", "ab"},
        {"empty line", 0, '\t', 36, 256, "", ""},
        {"the size counts characters; a buffer's bytes hold whole ones", 0, '\t', 36, 5, "ab\xC3\xA9\xC3\xA9x",
         "ab\xC3\xA9\xC3\xA9", "ab\xC3\xA9"},
        {"single-byte text cut at the limit", 0, '\t', 36, 4, "M\xFCller", "M\xFCl"},
        {"fixed: the width counts characters", 1, '\t', 5, 256, "\xC3\xA9\xE4\xB8\xAD\xF0\x9D\x84\x9E" "abc",
         "\xC3\xA9\xE4\xB8\xAD\xF0\x9D\x84\x9E" "ab"},
        {"a separator byte inside a character separates nothing", 0, static_cast<char>(0xB5), 36, 256,
         "a\xC2\xB5" "b\xB5" "c", "a\xC2\xB5" "b\xB5" "c"},
        {"fixed: a whole field of wide characters, then the result", 1, '\t', 3, 256, "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD  1.5",
         "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
        // Quoted as the results export quotes a field holding the separator, a quote or a line end.
        {"quoted: the separator inside", 0, ';', 36, 256, "\"LAB;1011\";280,8", "LAB;1011"},
        {"quoted: doubled quotes", 0, ';', 36, 256, "\"say \"\"hi\"\"\";1", "say \"hi\""},
        {"quoted: a tab inside", 0, '\t', 36, 256, "\"a\tb\"\t1", "a\tb"},
        {"quoted: blanks at the end are content", 0, ';', 36, 256, "\"a;b \";1", "a;b "},
        {"quoted: what follows the closing quote belongs to the field", 0, ';', 36, 256, "\"a\"bc;1", "abc"},
        {"quoted: cut to the size", 0, ';', 36, 4, "\"a;bcd\";1", "a;b"},
        {"a quote that never closes is a character", 0, ';', 36, 256, "\"Smith;1", "\"Smith"},
        {"a quote inside a field is a character", 0, ';', 36, 256, "Smith \"Jr\";1", "Smith \"Jr\""},
        {"fixed: quotes are content", 1, ';', 10, 256, "\"a;b\"     1", "\"a;b\""},
    };
    // Each row is checked in both forms. The buffer starts filled with '#', so a missing
    // terminator would show, and the buffer form must return the number of bytes it copied.
    for (const Row& r : rows) {
        TextFields().expFixFields = r.fixed;
        TextFields().expSeparator = r.separator;
        TextFields().expIdLen = r.idLen;
        EXPECT_EQ(CopyIdField(r.line, r.size), r.expect) << r.name;
        std::vector<char> dest(static_cast<std::size_t>(r.size), '#');
        const std::string inBuffer = r.expectInBuffer.empty() ? r.expect : r.expectInBuffer;
        EXPECT_EQ(CopyIdField(dest.data(), r.size, r.line), static_cast<int>(inBuffer.size())) << r.name;
        EXPECT_EQ(std::string(dest.data()), inBuffer) << r.name;
    }
}

// Lines of an identification text become records: a line end inside a quoted field continues
// the record, a quote that never closes leaves the lines as they were.
TEST_F(TextFieldCodec, QuotedLineEndsJoinLinesIntoRecords)
{
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> records;
    };
    // Joined lines keep their quotes and are separated by a line feed, so "\"two" and "lines\";1"
    // become one record. A quote opens a span only at a field's start, and a doubled quote inside
    // one keeps it open. A quote that never closes leaves every line a record of its own.
    const std::vector<Row> rows = {
        {"plain lines", {"a;1", "b;2"}, {"a;1", "b;2"}},
        {"a quoted line end", {"\"two", "lines\";1", "b;2"}, {"\"two\nlines\";1", "b;2"}},
        {"in the second field", {"a;\"x", "y\"", "b"}, {"a;\"x\ny\"", "b"}},
        {"over three lines", {"\"1", "2", "3\"", "b"}, {"\"1\n2\n3\"", "b"}},
        {"doubled quotes keep it open", {"\"a\"\"", "b\"", "c"}, {"\"a\"\"\nb\"", "c"}},
        {"a quote inside a field opens nothing", {"Smith \"Jr;1", "b"}, {"Smith \"Jr;1", "b"}},
        {"never closed", {"ok;1", "\"Smith;1", "b;2", "c;3"}, {"ok;1", "\"Smith;1", "b;2", "c;3"}},
    };
    for (const Row& r : rows) EXPECT_EQ(JoinQuotedLines(r.lines, ';'), r.records) << r.name;
}

// p is declared before s, so the plate exists when s is built with its address. rsNotCalculated
// leaves the sample without results; any other state gets one result, res1, set to last.
struct ResultSample {
    QPlate p;
    QQSample s{&p};
    ResultSample(const std::string& id, int state, const TStackVal& last)
    {
        s.SetIdent(id);
        s.resultState = state;
        if (state != rsNotCalculated) {
            s.AppendResult("res1");
            s.results.back() = last;
        }
    }
};

// Wraps a double as a numeric TStackVal for the result tables.
TStackVal Num(double x)
{
    TStackVal v;
    v.SetNumber(x);
    return v;
}

TEST_F(TextFieldCodec, FormatResultLineTable)
{
    struct Row {
        const char* name;
        int fixed;
        int size;
        std::string id;
        int state;
        TStackVal last;
        std::string expect;
    };
    // 36 characters is the fixed id width, as the row that cuts a longer id back to id36 shows.
    const std::string id36(36, 'i');
    // Separated at size 6, three characters are left after "P1\t", too few for "12.25", which
    // becomes "***", while a text is cut to "pos". The quoted cut at size 9 spends 3 on "P1\t" and
    // 6 on the quoted text, keeping its closing quote. Fixed lines pad the id to 36 and the result
    // to 20: numbers right-aligned after 15 blanks, text left-aligned. Size 40 leaves four stars
    // for the result, and size 30 cuts the id field itself.
    const std::vector<Row> rows = {
        {"no result: the id alone", 0, 8000, "P1", rsNotCalculated, {}, "P1"},
        {"number", 0, 8000, "P1", rsCalculated, Num(12.25), "P1\t12.25"},
        {"missing number", 0, 8000, "P1", rsCalculated, Num(NoValue), "P1\t"},
        {"text", 0, 8000, "P1", rsCalculated, TStackVal::Text("positive"), "P1\tpositive"},
        {"under", 0, 8000, "P1", rsUnder, Num(1), "P1\t<std"},
        {"over", 0, 8000, "P1", rsOver, Num(1), "P1\t>STD"},
        {"error", 0, 8000, "P1", rsError, Num(1), "P1\terr"},
        {"number that does not fit", 0, 6, "P1", rsCalculated, Num(12.25), "P1\t***"},
        {"text cut to what is left", 0, 6, "P1", rsCalculated, TStackVal::Text("positive"), "P1\tpos"},
        {"id fills the size", 0, 2, "P1", rsCalculated, Num(1), "P1"},
        {"fixed, no result", 1, 8000, "P1", rsNotCalculated, {}, "P1" + std::string(54, ' ')},
        {"fixed, number right-aligned", 1, 8000, "P1", rsCalculated, Num(12.25),
         "P1" + std::string(34, ' ') + std::string(15, ' ') + "12.25"},
        {"fixed, text left-aligned", 1, 8000, "P1", rsCalculated, TStackVal::Text("pos"),
         "P1" + std::string(34, ' ') + "pos" + std::string(17, ' ')},
        {"fixed, long id cut", 1, 8000, id36 + "xyz", rsOver, Num(1), id36 + ">STD" + std::string(16, ' ')},
        {"fixed, result field shortened", 1, 40, "P1", rsCalculated, Num(12.25),
         "P1" + std::string(34, ' ') + "****"},
        {"fixed, id takes the whole size", 1, 30, "P1", rsCalculated, Num(12.25), "P1" + std::string(28, ' ')},
        {"fixed, a wide character is one of the 36", 1, 8000, std::string(35, 'a') + "\xC3\xA9", rsNotCalculated, {},
         std::string(35, 'a') + "\xC3\xA9" + std::string(20, ' ')},
        {"fixed, wide characters cut at the width, the result where the others have it", 1, 8000,
         "M\xC3\xBCller-Gr\xC3\xB6\xC3\x9F" "e-\xC3\x85sa-\xC5\x81ukasz-\xC3\x98re-\xC3\x91" "and\xC3\xBA-\xC3\x89\xC3\x88\xC3\x87-12",
         rsCalculated, Num(12.25),
         "M\xC3\xBCller-Gr\xC3\xB6\xC3\x9F" "e-\xC3\x85sa-\xC5\x81ukasz-\xC3\x98re-\xC3\x91" "and\xC3\xBA-\xC3\x89\xC3\x88" + std::string(15, ' ') + "12.25"},
        {"fixed, text result of wide characters padded in characters", 1, 8000, "P1", rsCalculated,
         TStackVal::Text("\xF0\x9D\x84\x9E\xE4\xB8\xAD"), "P1" + std::string(34, ' ') + "\xF0\x9D\x84\x9E\xE4\xB8\xAD" + std::string(18, ' ')},
        {"separated, size in characters", 0, 4, "\xE4\xB8\xAD\xE4\xB8\xAD", rsCalculated, Num(1.5), "\xE4\xB8\xAD\xE4\xB8\xAD\t*"},
        // A field holding the separator, a quote or a line end is quoted; every other as ever.
        {"id with the separator", 0, 8000, "LAB\t1011", rsCalculated, Num(280.8), "\"LAB\t1011\"\t280.8"},
        {"id with a quote", 0, 8000, "say \"hi\"", rsNotCalculated, {}, "\"say \"\"hi\"\"\""},
        {"text with a line end", 0, 8000, "P1", rsCalculated, TStackVal::Text("two\r\nlines"), "P1\t\"two\r\nlines\""},
        {"text with the separator", 0, 8000, "P1", rsCalculated, TStackVal::Text("neg\t0.119"), "P1\t\"neg\t0.119\""},
        {"a leading blank or = needs no quotes", 0, 8000, " =A1", rsCalculated, TStackVal::Text("=B1"), " =A1\t=B1"},
        {"a quoted text cut keeps its closing quote", 0, 9, "P1", rsCalculated, TStackVal::Text("a\"bcd"), "P1\t\"a\"\"b\""},
        {"fixed: no quotes", 1, 8000, "a\"b", rsNotCalculated, {}, "a\"b" + std::string(53, ' ')},
        {"fixed: a line end in a text is a blank", 1, 8000, "P1", rsCalculated, TStackVal::Text("two\r\nlines"),
         "P1" + std::string(34, ' ') + "two lines" + std::string(11, ' ')},
    };
    for (const Row& r : rows) {
        TextFields().expFixFields = r.fixed;
        ResultSample f(r.id, r.state, r.last);
        EXPECT_EQ(FormatResultLine(f.s, r.size), r.expect) << r.name;
        // The measuring call, with no buffer and size 0, must return the length of the line the
        // string form writes at its default size.
        EXPECT_EQ(FormatResultLine(nullptr, 0, f.s), static_cast<int>(FormatResultLine(f.s).size())) << r.name;
    }
}

TEST_F(TextFieldCodec, ExportResultTakesThePlaceOfTheLastResult)
{
    ResultSample f("P1", rsCalculated, TStackVal::Text("positive"));
    f.s.AppendResult("ExportResult");
    f.s.results.back() = Num(3.5);
    f.s.AppendResult("later");
    f.s.results.back() = TStackVal::Text("ignored");
    f.s.exportSelected = true;
    // exportSelected with exportIndex 1 makes the result at index 1 the one written, instead of
    // the last.
    f.s.exportIndex = 1;
    EXPECT_EQ(FormatResultLine(f.s), "P1\t3.5");
    // An error flag on the chosen result writes err, as rsError does.
    f.s.results[1].SetErrorFlag(true);
    EXPECT_EQ(FormatResultLine(f.s), "P1\terr") << "an error value counts as an error";
    f.s.resultState = rsNotCalculated;
    EXPECT_EQ(FormatResultLine(f.s), "P1") << "nothing but the id while the state is 0";
    f.s.resultState = rsCalculated;
    // Index 9 lies outside the three results, so the last result is written instead.
    f.s.exportIndex = 9;
    EXPECT_EQ(FormatResultLine(f.s), "P1\tignored") << "an index outside the results is not followed";
}

}  // namespace
}  // namespace vyn
