/*
 * Exercises the document's text exchange: importing, subtracting, exporting and pasting plate
 * values as separated or fixed-width text, and pasting, importing, inserting, deleting and
 * exporting sample identifications and results. Tests drive QDoc calls through ScriptedDialogs,
 * which supplies the picked file and records every file dialog, then check plate values, the last
 * document message, the notifications taken from the fixture, the dirty flag and, for exports, the
 * bytes on disk. TextExchangeTest resets the global exchange and field-codec settings before each
 * test and restores them after, since many tests change them. Python's csv module serves as an
 * independent reader of what the exports write.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "EvaluatedPlate.h"
#include "TempFile.h"
#include "document/TextExchange.h"
#include "platform/core/AtomicFile.h"
#include "document/DocShell.h"
#include "evaluator/NumFormat.h"
#include "plate/TextFieldCodec.h"

namespace vyn {
namespace {

using test::EvaluatedPlate;
using test::Heard;
using test::kPlateChanged;
using test::ScriptedDialogs;
using test::TempFile;
using test::W;

// The sample text files read by the import tests live under the test data directory given at build
// time.
const std::string kDir = std::string(VYN_TEST_DATA) + "/document/text/";

// Default exchange and codec settings for each test, the program's restored after it.
class TextExchangeTest : public ::testing::Test {
protected:
    // Saves the program's settings first, then resets both to defaults, so each test starts from
    // the same separators, widths and filter indexes. Clearing the message keeps one left by an
    // earlier test from satisfying an expectation of no message.
    void SetUp() override
    {
        savedExchange_ = TextExchange();
        savedFields_ = TextFields();
        TextExchange() = TextExchangeSettings{};
        TextFields() = TextFieldSettings{};
        ClearLastDocMessage();
    }
    // Restores the saved settings even when the test changed them, so later tests and the program
    // see the values from before.
    void TearDown() override
    {
        TextExchange() = savedExchange_;
        TextFields() = savedFields_;
    }

private:
    TextExchangeSettings savedExchange_;
    TextFieldSettings savedFields_;
};

// The measured value of the well given by its name, read straight from the plate's well array.
double Measured(const QPlate& p, const char* well)
{
    return p.wells[static_cast<std::size_t>(W(well))].measured;
}

// The wells holding a value, as "A1=0.5 B3=2".
std::string Filled(const QPlate& p, bool data = false)
{
    // Walks every well in order and skips the empty ones; the flag picks the data values instead
    // of the measured values.
    std::string out;
    for (int i = 0; i < p.wellCount; ++i) {
        const double v = data ? p.wells[static_cast<std::size_t>(i)].data : p.wells[static_cast<std::size_t>(i)].measured;
        if (v == NoValue) continue;
        if (!out.empty()) out += ' ';
        char text[32];
        // "%g" keeps six significant digits, so two plates compare equal here when their values
        // agree to that rounding; 0.05 prints as "0.05" and 712 as "712".
        std::snprintf(text, sizeof text, "%g", v);
        out += p.FormatWellName(i) + "=" + text;
    }
    return out;
}

// Each row imports one file as measured values (the second argument false) and either checks the
// resulting value count and probed wells, or, for a value count of -1, that the plate and document
// are left exactly as they were.
TEST_F(TextExchangeTest, DataImportFromFiles)
{
    struct Row {
        const char* name;
        const char* file;
        int fixed;
        int result;
        int valueCount;             // wells holding a value afterwards (-1: plate unchanged)
        std::vector<std::pair<const char*, double>> probes;
    };
    const std::vector<Row> rows = {
        {"separated, CR LF", "separated.txt", 0, 1, 96, {{"A1", 0.0}, {"B2", 1.01}, {"H12", 7.11}}},
        {"fixed width, LF, one blank field", "fixed.txt", 1, 1, 95, {{"A12", 0.11}, {"B2", NoValue}, {"H1", 7.0}}},
        {"only words", "words.txt", 0, 0, -1, {}},
        {"fewer lines than rows", "short.txt", 0, 1, 5, {{"A3", 3}, {"B2", 5}, {"B3", NoValue}, {"D1", NoValue}}},
        {"a single number", "single.txt", 0, 1, 1, {{"A1", 0.5}, {"A2", NoValue}}},
        {"damaged: extra fields and lines, NUL, overlong line, words, Ctrl-Z", "damaged.txt", 0, 1, 20,
         {{"A12", 12}, {"B1", 2.5}, {"B2", NoValue}, {"B3", 7}, {"C1", 3}, {"C2", NoValue}, {"D3", 4.25}, {"H1", 1}}},
        {"no such file", "missing.txt", 0, 0, -1, {}},
    };
    for (const Row& r : rows) {
        EvaluatedPlate f;
        // Whether the file is read as fixed-width fields or as separated fields is chosen per row
        // through the global codec setting.
        TextFields().cellFixFields = r.fixed;
        // Snapshot taken before the import so a refused import can be shown to change no well.
        const std::string before = Filled(f.p);
        ScriptedDialogs ui;
        ui.Pick(kDir + r.file);
        // Cleared per row so each row's message comes from its own import.
        ClearLastDocMessage();
        EXPECT_EQ(f.doc.ImportData(ui, false), r.result) << r.name;
        // A refused import reports "Cannot read data", sends no notification, leaves the document
        // clean and leaves the fixture's Kept string at kAllKept.
        if (r.valueCount < 0) {
            EXPECT_EQ(LastDocMessage(), "Cannot read data") << r.name;
            EXPECT_EQ(Filled(f.p), before) << r.name;
            EXPECT_TRUE(f.Take().empty()) << r.name;
            EXPECT_FALSE(f.doc.IsDirty()) << r.name;
            EXPECT_EQ(f.Kept(), EvaluatedPlate::kAllKept) << r.name;
            continue;
        }
        EXPECT_EQ(LastDocMessage(), "") << r.name;
        // The plate's measured count must match the number of wells given a value, e.g. 95 for the
        // fixed-width file whose one blank field leaves B2 empty.
        EXPECT_EQ(f.p.measuredCount, r.valueCount) << r.name;
        for (auto [well, v] : r.probes) EXPECT_EQ(Measured(f.p, well), v) << r.name << " " << well;
        // A successful import sends exactly one plate change and marks the document dirty; Kept
        // changes from kAllKept to the all-dash string.
        EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged})) << r.name;
        EXPECT_TRUE(f.doc.IsDirty()) << r.name;
        EXPECT_EQ(f.Kept(), "- - - - - -") << r.name;
    }
}

TEST_F(TextExchangeTest, FileDialogsTitlesFiltersAndCancel)
{
    EvaluatedPlate f;
    ScriptedDialogs ui;
    // With no file picked the dialog is cancelled: the import returns 0 and sets no message.
    EXPECT_EQ(f.doc.ImportData(ui, true), 0) << "cancelled";
    EXPECT_EQ(LastDocMessage(), "");
    // The second argument is the filter index chosen in the dialog; after the subtraction it is
    // stored and reused by the export dialog below.
    ui.Pick(kDir + "single.txt", 2);
    f.doc.SubtractTextData(ui);
    // With no file set, the export gets none from its dialog, so only the dialog it opened is
    // checked.
    ui.file = nullptr;
    f.doc.ExportData(ui, false);
    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Transformed Data Import");
    EXPECT_TRUE(ui.fileDialogs[0].mustExist);
    EXPECT_EQ(ui.fileDialogs[0].filter, "Text (*.TXT)|*.TXT|All (*.*)|*");
    EXPECT_EQ(ui.fileDialogs[1].title, "Data subtraction (plate blanking)");
    EXPECT_EQ(ui.fileDialogs[2].title, "Measured Data Export");
    EXPECT_TRUE(ui.fileDialogs[2].overwritePrompt);
    // The data dialogs share one remembered filter index in the global settings.
    EXPECT_EQ(ui.fileDialogs[2].filterIndex, 2) << "the index chosen is remembered";
    EXPECT_EQ(TextExchange().dataFilterIndex, 2);

    // The results export shares the identifications' index unless it has its own filter. The
    // imports dropped the results; an identification gives the export something to write.
    ui.fileDialogs.clear();
    // An identification gives the results export a record to write.
    f.p.GetSample(0)->SetIdent("P1");
    // Without its own filter the results export opens with the identifications' index, here 3;
    // with ownResultFilter set it uses its own filter text and index.
    TextExchange().idFilterIndex = 3;
    f.doc.ExportResults(ui);
    TextExchange().ownResultFilter = true;
    TextExchange().resultFilter = "Results|*.RES";
    TextExchange().resultFilterIndex = 1;
    f.doc.ExportResults(ui);
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Results Export");
    EXPECT_EQ(ui.fileDialogs[0].filterIndex, 3);
    EXPECT_EQ(ui.fileDialogs[1].filter, "Results|*.RES");
    EXPECT_EQ(ui.fileDialogs[1].filterIndex, 1);
}

TEST_F(TextExchangeTest, SubtractionIsOldMinusNewInThousandths)
{
    EvaluatedPlate f;
    // A file of two values, so after the subtraction only A1 and A2 hold values. The difference is
    // taken in whole thousandths: 0.0504 counts as 50, which leaves A1 at exactly 0 rather than at
    // a small negative remainder.
    TempFile file("0.0504\t0.1\r\n");
    ScriptedDialogs ui;
    ui.Pick(file.Path());
    EXPECT_EQ(f.doc.SubtractTextData(ui), 1);
    EXPECT_EQ(Filled(f.p), "A1=0 A2=-0.05");
    EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged}));

    // A value of the plate too large to count in thousandths (the largest double, or one past 2^53
    // thousandths) would leave its well empty: the subtraction is refused and changes nothing.
    for (const double large : {1.7976931348623157e308, -9007199254740.994}) {
        EvaluatedPlate g;
        g.p.SetMeasuredValue(1, large);
        g.p.rst.Reset(0);
        const std::string before = Filled(g.p);
        ScriptedDialogs again;
        again.Pick(file.Path());
        ClearLastDocMessage();
        // Refused as a whole: the call returns 0 with the message, and no well changes, not even
        // the ones the file could have filled.
        EXPECT_EQ(g.doc.SubtractTextData(again), 0) << large;
        EXPECT_EQ(LastDocMessage(), "Cannot read data") << large;
        EXPECT_EQ(Filled(g.p), before) << large;
        // The large value must survive to the bit, not merely print the same through "%g".
        EXPECT_EQ(g.p.wells[1].measured, large);
        EXPECT_FALSE(g.doc.IsDirty()) << large;
    }
}

TEST_F(TextExchangeTest, ExportAndImportRoundTrip)
{
    // Runs once with separated fields and once with fixed-width fields.
    for (int fixed : {0, 1}) {
        EvaluatedPlate f;
        TextFields().cellFixFields = fixed;
        TextFields().cellFormat = QNumFormat(nmGeneral, 2, 15);
        TempFile file;
        ScriptedDialogs ui;
        ui.Pick(file.Path());
        // The second argument true exports the data values, which are read back below as measured
        // values of another plate.
        ASSERT_EQ(f.doc.ExportData(ui, true), 1) << fixed;
        const std::string text = file.Read();
        // One line per plate row: eight line ends.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << fixed;
        // Row A holds 0 in A1 and A2 and nothing in the other ten wells. Fixed width gives twelve
        // 7-character fields, two "      0" and 70 blanks; separated gives "0\t0" and ten more
        // tabs, twelve fields in all.
        const std::string firstRow = fixed ? "      0      0" + std::string(70, ' ') : "0\t0" + std::string(10, '\t');
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), firstRow + "\r\n") << fixed;

        EvaluatedPlate g;
        // The data of the importing plate is reset to its measured values first, so the comparison
        // below sees only what the import wrote.
        g.p.ResetDataToMeasured();
        ScriptedDialogs again;
        again.Pick(file.Path());
        ASSERT_EQ(g.doc.ImportData(again, false), 1) << fixed;
        // The values read back as measured must equal the exported plate's data values.
        EXPECT_EQ(Filled(g.p), Filled(f.p, true)) << fixed;
    }

    // A value too wide for its fixed-width field is written as stars, the width being the user's
    // choice; reading the stars back as an empty well would lose the value without a word, so the
    // import refuses the text.
    EvaluatedPlate f;
    TextFields().cellFixFields = 1;
    // The largest double cannot fit a fixed-width field, so A1's field is written as stars.
    f.p.SetMeasuredValue(0, 1.7976931348623157e308);
    TempFile file;
    ScriptedDialogs ui;
    ui.Pick(file.Path());
    ASSERT_EQ(f.doc.ExportData(ui, false), 1);
    // The first field is seven stars and the next field begins with a blank.
    EXPECT_EQ(file.Read().substr(0, 8), "******* ");
    ScriptedDialogs again;
    again.Pick(file.Path());
    const std::string before = Filled(f.p);
    ClearLastDocMessage();
    // The import refuses the starred text as a whole, keeping every value the plate had.
    EXPECT_EQ(f.doc.ImportData(again, false), 0);
    EXPECT_EQ(LastDocMessage(), "Cannot read data");
    EXPECT_EQ(Filled(f.p), before);
}

TEST_F(TextExchangeTest, FailedExportKeepsTheOldFile)
{
    // A fault is injected at each file step in turn: opening, writing, syncing and renaming.
    for (FileStep step : {FileStep::Open, FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        EvaluatedPlate f;
        TempFile file("old content\r\n");
        ScriptedDialogs ui;
        ui.Pick(file.Path());
        {
            // The fault lasts for this block only, so the results export below gets a fault of its
            // own at the same step.
            FileFault fault(step, 1);
            ClearLastDocMessage();
            EXPECT_EQ(f.doc.ExportData(ui, false), 0) << static_cast<int>(step);
            // The message ends with the system text for an I/O error, which is the error the
            // injected fault produces.
            EXPECT_EQ(LastDocMessage(), "Cannot write data. It cannot be written: " + std::string(std::strerror(EIO)) + ".");
        }
        {
            FileFault fault(step, 1);
            ClearLastDocMessage();
            // The results export reports failure as -1, which is distinct from 0.
            EXPECT_EQ(f.doc.ExportResults(ui), -1) << "a failure is not reported as success";
            EXPECT_EQ(LastDocMessage(), "Cannot write data. It cannot be written: " + std::string(std::strerror(EIO)) + ".");
        }
        // Whatever step failed, the chosen file still holds its old bytes.
        EXPECT_EQ(file.Read(), "old content\r\n");
    }
}

// A plate text of rows lines and columns fields, the well in row r and column c holding
// value(r, c) ("" leaves it missing), lines ending in CR LF.
std::string PlateText(int rows, int columns, const std::function<std::string(int, int)>& value)
{
    // Fields are joined by tabs and each line ends in CR LF, including the last.
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) text += (c ? "\t" : "") + value(r, c);
        text += "\r\n";
    }
    return text;
}

// A value that encodes row and column: row 0, column 0 gives 1, and row 7, column 11 gives 712, so
// A1 and H12 tell whether the whole plate was read in place.
std::string Numbered(int r, int c) { return std::to_string(r * 100 + c + 1); }

// A paste replaces every value of the plate, so only a whole plate of values is taken; any
// other text is refused with the message, and the plate keeps every value it had.
TEST_F(TextExchangeTest, PastePlateValuesTakesOnlyAWholePlate)
{
    // Reproducible noise: a fixed seed and a linear step fill 3000 bytes the same way on every
    // run.
    std::string random(3000, '\0');
    unsigned seed = 12345;
    for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    std::string wordInside = PlateText(8, 12, Numbered);
    // Replaces the tab, "305" and the following tab, so the cell now starts with letters and runs
    // on into the next number, leaving that row one field short.
    wordInside.replace(wordInside.find("\t305\t"), 5, "\tabc");
    std::string digitsThenWord = PlateText(8, 12, Numbered);
    // As above but with digits around a letter, so a reader that stops at the first non-digit
    // would wrongly accept the cell.
    digitsThenWord.replace(digitsThenWord.find("\t305\t"), 5, "\t3x5");
    std::string lineTooLong = PlateText(8, 12, Numbered);
    // 8000 blanks inside the first line push it past the 7999 characters that SplitTextLines
    // keeps.
    lineTooLong.insert(lineTooLong.find("\r\n"), 8000, ' ');

    struct Row {
        const char* name;
        std::string text;
    };
    const std::vector<Row> refused = {
        {"3 x 4 block", PlateText(3, 4, Numbered)},
        {"10 x 15 block", PlateText(10, 15, Numbered)},
        {"8 rows of 11", PlateText(8, 11, Numbered)},
        {"8 rows of 13", PlateText(8, 13, Numbered)},
        {"7 rows of 12", PlateText(7, 12, Numbered)},
        {"9 rows of 12", PlateText(9, 12, Numbered)},
        {"one short row", PlateText(8, 12, Numbered).replace(0, 2, "")},
        {"a word in a cell", wordInside},
        {"digits and a word in a cell", digitsThenWord},
        {"a single number", "0.5\n"},
        {"1 MB on one line", std::string(1 << 20, '7')},
        {"a whole plate with a line past the exchange's length", lineTooLong},
        {"3000 random bytes", random},
        {"words only", "no\tnumbers\r\n"},
        {"nothing", ""},
    };
    // Every refused text is tried both as measured values and as data values.
    for (const bool transformed : {false, true})
        for (const Row& row : refused) {
            SCOPED_TRACE(row.name);
            EvaluatedPlate f;
            const std::string before = Filled(f.p, transformed);
            ClearLastDocMessage();
            EXPECT_EQ(f.doc.PastePlateValues(row.text, transformed), 0);
            EXPECT_EQ(LastDocMessage(), "Cannot read data");
            // The values compared are those that the paste would have replaced, measured or data.
            EXPECT_EQ(Filled(f.p, transformed), before) << "the plate keeps its values";
            EXPECT_EQ(f.Kept(), EvaluatedPlate::kAllKept);
            EXPECT_FALSE(f.doc.IsDirty());
            EXPECT_TRUE(f.Take().empty());
        }

    // A whole plate as the plate copies itself, as a spreadsheet gives it (a line end after
    // the last row, empty lines after it, LF alone) and with missing values as empty fields.
    const std::vector<Row> taken = {
        {"as copied", PlateText(8, 12, Numbered)},
        {"without a last line end", PlateText(8, 12, Numbered).substr(0, PlateText(8, 12, Numbered).size() - 2)},
        {"with empty lines after it", PlateText(8, 12, Numbered) + "\r\n\n"},
        {"LF alone", [] { std::string t = PlateText(8, 12, Numbered); std::erase(t, '\r'); return t; }()},
        {"blanks around numbers", PlateText(8, 12, [](int r, int c) { return " " + Numbered(r, c) + " "; })},
    };
    // Each accepted shape must put 1 in A1 and 712 in H12 and send a single plate change.
    for (const Row& row : taken) {
        SCOPED_TRACE(row.name);
        EvaluatedPlate f;
        ClearLastDocMessage();
        EXPECT_EQ(f.doc.PastePlateValues(row.text, false), 1);
        EXPECT_EQ(LastDocMessage(), "");
        EXPECT_EQ(Measured(f.p, "A1"), 1);
        EXPECT_EQ(Measured(f.p, "H12"), 712);
        EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged}));
    }
    EvaluatedPlate f;
    // Only row 2, column 2 (C3) holds a value; every other field is empty, and as data values
    // those wells become missing.
    EXPECT_EQ(f.doc.PastePlateValues(PlateText(8, 12, [](int r, int c) { return r == 2 && c == 2 ? "3" : ""; }), true), 1);
    EXPECT_EQ(Filled(f.p, true), "C3=3") << "data values; the empty fields are missing";
    // Pasting data values leaves the measured values alone.
    EXPECT_NE(Filled(f.p), "") << "measured values stay";
}

// With fixed fields a whole row is the columns' widths; its last field may have lost its
// trailing blanks.
TEST_F(TextExchangeTest, PastePlateValuesInFixedFields)
{
    // Fixed fields of five characters, each number right-aligned in its field.
    TextFields().cellFixFields = 1;
    TextFields().cellValLen = 5;
    const auto rows = [](int columns, int width) {
        std::string text;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < columns; ++c) {
                std::string field = std::to_string(r * 100 + c + 1);
                text += std::string(static_cast<std::size_t>(width) - field.size(), ' ') + field;
            }
            text += "\r\n";
        }
        return text;
    };
    EvaluatedPlate f;
    // Thirteen or eleven fields per row, or fields six characters wide, do not add up to twelve
    // five-character fields, so each paste is refused.
    EXPECT_EQ(f.doc.PastePlateValues(rows(13, 5), false), 0) << "a field more";
    EXPECT_EQ(f.doc.PastePlateValues(rows(11, 5), false), 0) << "a field less";
    EXPECT_EQ(f.doc.PastePlateValues(rows(12, 6), false), 0) << "other widths";
    EXPECT_EQ(LastDocMessage(), "Cannot read data");
    // The same call with the right shape is taken, and H12 gets 712.
    EXPECT_EQ(f.doc.PastePlateValues(rows(12, 5), false), 1);
    EXPECT_EQ(Measured(f.p, "H12"), 712);
}

TEST(TextLines, SplitTable)
{
    struct Row {
        const char* name;
        std::string block;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"empty", "", {}},
        {"one line without end", "a", {"a"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and empty lines", "\n\nc", {"", "", "c"}},
        {"CR inside dropped", "a\rb", {"ab"}},
        {"cut after 7999", std::string(8005, 'x') + "\ny", {std::string(7999, 'x'), "y"}},
    };
    for (const Row& r : rows) EXPECT_EQ(SplitTextLines(r.block), r.lines) << r.name;
}

// Ten sequential samples on A1..A10 with identifications S1..S10, optionally the first fixed.
struct IdPlate : test::DocFixture {
    // Places count single samples from A1 onward, fixes the first fixedSamples of them and names
    // each "S" plus its 1-based number. The dirty flag and the notifications are then cleared so a
    // test sees only what its own calls change.
    explicit IdPlate(int fixedSamples = 0, int count = 10)
    {
        doc.PlaceNewSampleAt(qual, W("A1"), W("A1") + count - 1, false, arSingle);
        for (int i = 0; i < fixedSamples; ++i) doc.FixSample(i);
        for (int i = 0; i < p.sampleCount; ++i) p.GetSample(i)->SetIdent("S" + std::to_string(i + 1));
        doc.SetDirty(false);
        Take();
    }
    std::string Ids() const
    {
        std::string out;
        // The identifications of all samples in order, joined by commas; empty ones show as
        // nothing between commas.
        for (int i = 0; i < p.sampleCount; ++i) out += (i ? "," : "") + p.GetSample(i)->ident;
        return out;
    }
};

TEST_F(TextExchangeTest, PasteIdentifications)
{
    IdPlate f;
    // Three lines are read: the first field of each becomes an identification, the trailing blanks
    // of "P2  " are dropped and the empty third line gives an empty one. Every identification past
    // the pasted lines is cleared too.
    EXPECT_EQ(f.doc.PasteSampleIds("P1\t0.5\r\nP2  \r\n\r\n"), 3);
    EXPECT_EQ(f.Ids(), "P1,P2,,,,,,,,");
    EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged}));
    // The paste marks every sample as changed, down to the last one at index 9.
    EXPECT_TRUE(f.p.rst.SampleChanged(9));
    EXPECT_TRUE(f.doc.IsDirty());
    EXPECT_EQ(f.doc.PasteSampleIds(""), 0);

    IdPlate fixedOnes(2);
    // By default only sequential samples take pasted lines: the two fixed ones keep S1 and S2 and
    // the rest are filled from index 2.
    EXPECT_EQ(fixedOnes.doc.PasteSampleIds("a\nb\n"), 2);
    EXPECT_EQ(fixedOnes.Ids(), "S1,S2,a,b,,,,,,") << "sequential samples only";
    // With impFixes set, fixed samples are counted too, so the paste starts at the first sample
    // and clears the rest.
    TextExchange().impFixes = 1;
    EXPECT_EQ(fixedOnes.doc.PasteSampleIds("x\n"), 1);
    EXPECT_EQ(fixedOnes.Ids(), "x,,,,,,,,,") << "all samples";

    IdPlate allFixed(3, 3);
    TextExchange().impFixes = 0;
    // Three samples, all fixed, and impFixes 0: there is nothing to paste into, so 0 is returned
    // and no notification is sent.
    EXPECT_EQ(allFixed.doc.PasteSampleIds("x\n"), 0) << "empty range";
    EXPECT_TRUE(allFixed.Take().empty());

    // An identification is at most 255 characters.
    IdPlate g;
    // 300 characters are cut to the first 255.
    EXPECT_EQ(g.doc.PasteSampleIds(std::string(300, 'q')), 1);
    EXPECT_EQ(g.p.GetSample(0)->ident, std::string(255, 'q'));
}

TEST_F(TextExchangeTest, ImportIdentificationsReadsWindows1252AndUtf8)
{
    // The same identifications written in Windows-1252 and in UTF-8 must yield the same UTF-8
    // text, which is what the one expectation checks.
    for (const char* file : {"ids_cp1252.txt", "ids_utf8.txt"}) {
        IdPlate f;
        ScriptedDialogs ui;
        ui.Pick(kDir + file);
        EXPECT_EQ(f.doc.ImportIdentifications(ui), 1) << file;
        EXPECT_EQ(f.Ids(), "M\xC3\xBCller,Ren\xC3\xA9" "e,\xE2\x82\xAC 12,,,,,,,") << file;
        EXPECT_EQ(ui.fileDialogs.at(0).title, "Identifications Import");
        EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged})) << file;
    }
}

// A line end inside an identification, from every way one reaches the plate from outside,
// becomes one blank, as the fixed-width export writes it; the words are never run together.
TEST_F(TextExchangeTest, ALineEndInsideAnIdentificationBecomesABlankFromEverySource)
{
    // A laboratory system's CSV: quoted fields over several lines, each kind of line end.
    const std::string text = "\"first\r\nsecond\"\t12\r\n\"lf\nonly\"\r\nplain\r\n";
    // Quoted fields spanning lines are single identifications, their inner CR LF or LF replaced by
    // one blank; the number after the tab on the first line is not part of the identification.
    const std::string want = "first second,lf only,plain,,,,,,,";
    {
        IdPlate f;
        TempFile file(text);
        ScriptedDialogs ui;
        ui.Pick(file.Path());
        EXPECT_EQ(f.doc.ImportIdentifications(ui), 1);
        EXPECT_EQ(f.Ids(), want) << "imported from a file";
    }
    {
        IdPlate f;
        EXPECT_EQ(f.doc.PasteSampleIds(text), 3);
        EXPECT_EQ(f.Ids(), want) << "pasted";
    }
    {
        IdPlate f;
        const char* typed[] = {"first\r\nsecond", "cr\ronly", "two\n\nends"};
        // Names typed into the sample list are treated the same way: CR LF and a lone CR each
        // become one blank, while two LFs in a row become two blanks.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.doc.SetSampleName(typed[i], i));
        EXPECT_EQ(f.Ids(), "first second,cr only,two  ends,S4,S5,S6,S7,S8,S9,S10") << "named in the sample list";
    }
}

TEST_F(TextExchangeTest, IdentificationImportRanges)
{
    {
        // exp_fixes 0, imp_fixes 1, every sample fixed: nothing to import into.
        IdPlate f(3, 3);
        TextExchange().impFixes = 1;
        ScriptedDialogs ui;
        ui.Pick(kDir + "ids_utf8.txt");
        // The range is empty before any file is read, so no dialog opens and no message is needed.
        EXPECT_EQ(f.doc.ImportIdentifications(ui), 0);
        EXPECT_TRUE(ui.ran.empty()) << "no dialog";
    }
    {
        // exp_fixes 1, imp_fixes 0, no sequential samples: reads nothing.
        IdPlate f(3, 3);
        // Only fixed samples are exported, but sequential ones would be imported; the plate has
        // none, so the file is read and refused with the message while the identifications stay as
        // they were.
        TextExchange().expFixes = 1;
        TextExchange().impFixes = 0;
        ScriptedDialogs ui;
        ui.Pick(kDir + "ids_utf8.txt");
        EXPECT_EQ(f.doc.ImportIdentifications(ui), 0);
        EXPECT_EQ(LastDocMessage(), "Cannot read data");
        EXPECT_EQ(f.Ids(), "S1,S2,S3");
    }
    {
        IdPlate f;
        ScriptedDialogs ui;
        TempFile empty;
        ui.Pick(empty.Path());
        // An empty file reads no line, which counts as a failed import and leaves the document
        // clean.
        EXPECT_EQ(f.doc.ImportIdentifications(ui), 0) << "empty file";
        EXPECT_EQ(LastDocMessage(), "Cannot read data");
        EXPECT_FALSE(f.doc.IsDirty());
    }
}

TEST_F(TextExchangeTest, InsertAndDeleteIdentifications)
{
    IdPlate f(0, 5);
    // Inserting at index 1 shifts S2 to S4 down by one place, leaves index 1 empty and drops S5;
    // the return counts the four samples changed, indexes 1 to 4.
    EXPECT_EQ(f.doc.InsertSampleIdent(1), 4);
    EXPECT_EQ(f.Ids(), "S1,,S2,S3,S4");
    EXPECT_EQ(f.Take(), (std::vector<Heard>{kPlateChanged}));
    EXPECT_FALSE(f.p.rst.SampleChanged(0));
    // The sample before the insertion point is not marked changed; the last one is.
    EXPECT_TRUE(f.p.rst.SampleChanged(4));

    IdPlate g(0, 5);
    // Deleting at index 1 shifts S3 to S5 up and leaves the last sample empty; deleting at the
    // last index only empties that sample, so it returns 1.
    EXPECT_EQ(g.doc.DeleteSampleIdent(1), 4);
    EXPECT_EQ(g.Ids(), "S1,S3,S4,S5,");
    EXPECT_EQ(g.doc.DeleteSampleIdent(4), 1);
    EXPECT_EQ(g.Ids(), "S1,S3,S4,S5,");
    // Indexes before the first or past the last sample change nothing and return 0 for both calls.
    for (int bad : {-1, 5}) {
        EXPECT_EQ(g.doc.DeleteSampleIdent(bad), 0);
        EXPECT_EQ(g.doc.InsertSampleIdent(bad), 0);
    }
}

TEST_F(TextExchangeTest, ExportResults)
{
    EvaluatedPlate f;
    f.p.GetSample(0)->SetIdent("P1");
    f.p.GetSample(1)->SetIdent("P2");
    f.p.GetSample(2)->SetIdent("Q1");
    TempFile file("old\r\n");
    ScriptedDialogs ui;
    ui.Pick(file.Path());
    ASSERT_EQ(f.doc.ExportResults(ui), 1);
    // The quantitative samples end with their qualitative result, the qualitative one too.
    EXPECT_EQ(file.Read(), "P1\t1\r\nP2\t1\r\nQ1\t1\r\n");

    ASSERT_TRUE(f.doc.FixSample(0));
    ASSERT_TRUE(f.doc.FixSample(1));
    ASSERT_TRUE(f.doc.FixSample(2));
    ScriptedDialogs none;
    // With every sample fixed and expFixes 0 there are no records, so no dialog opens and 0 is
    // returned.
    EXPECT_EQ(f.doc.ExportResults(none), 0) << "only fixed samples";
    EXPECT_TRUE(none.ran.empty());
    // With expFixes set the fixed samples are exported again.
    TextExchange().expFixes = 1;
    none.Pick(file.Path());
    EXPECT_EQ(f.doc.ExportResults(none), 1);
}

TEST_F(TextExchangeTest, ACommaThatIsBothDecimalAndSeparatorIsRefused)
{
    // 0,05 written as "0,05,0,05" would read back as 0, 5, 0, 5.
    const char savedDecimal = gDecimalChar;
    // With a comma as decimal character and as separator, 0,05 written as "0,05,0,05" would read
    // back as four fields.
    gDecimalChar = ',';
    EvaluatedPlate f;
    TempFile file("old\r\n");
    TextFields().cellSeparator = ',';
    TextFields().expSeparator = ',';
    ScriptedDialogs ui;
    ui.Pick(file.Path());
    EXPECT_EQ(f.doc.ExportData(ui, false), 0);
    // The refusal message begins with this sentence; the rest is not compared.
    EXPECT_EQ(LastDocMessage().find("The decimal character is also the field separator"), 0u) << LastDocMessage();
    EXPECT_EQ(f.doc.ExportResults(ui), -1);
    // Both exports are refused before any file dialog opens, so the old file is untouched.
    EXPECT_TRUE(ui.fileDialogs.empty()) << "refused before a file is chosen";
    EXPECT_EQ(file.Read(), "old\r\n");

    // Fixed-width fields, or another separator, carry the comma safely.
    TextFields().cellFixFields = 1;
    TextFields().expSeparator = ';';
    ClearLastDocMessage();
    EXPECT_EQ(f.doc.ExportData(ui, false), 1);
    EXPECT_EQ(f.doc.ExportResults(ui), 1);
    EXPECT_EQ(LastDocMessage(), "");
    // Set back here because the fixture class saves and restores only the exchange and codec
    // settings.
    gDecimalChar = savedDecimal;
}

// What the exports write for a laboratory system reads back there as it was meant, under every
// separator the user may choose and either decimal character: an identification or a text
// holding the separator, a quote or a line end is one field for an RFC-4180 reader (Python's
// csv module, a program this one did not write) and for the program's own identification
// import and paste. A field that needs no quotes is written as before.
struct ShownResult {
    // An identification, a result state and, when calculated, either a text result or a number.
    const char* ident;
    int state;           // rsNotCalculated, rsCalculated, rsError
    const char* text;    // a text result, or nullptr for the number
    double number;
};

// The records of each file as Python's csv module reads them, under each file's separator.
std::vector<std::vector<std::vector<std::string>>> ReadWithPythonCsv(const std::vector<std::pair<std::string, char>>& files)
{
    // Runs python3 on one script for all files, each file given as its path and the separator's
    // character code. The output separates files, records and fields by three distinct control
    // characters, which the split below undoes.
    std::string command = "/usr/bin/python3 -c '"
                          "import csv, sys\n"
                          "out = []\n"
                          "for path, sep in zip(sys.argv[1::2], sys.argv[2::2]):\n"
                          "    with open(path, newline=\"\", encoding=\"utf-8\") as f:\n"
                          "        out.append(\"\\x1e\".join(\"\\x1f\".join(r) for r in csv.reader(f, delimiter=chr(int(sep)))))\n"
                          "sys.stdout.buffer.write(\"\\x1d\".join(out).encode())\n'";
    // The separator goes to Python as its decimal code, so separators that a shell treats
    // specially reach the script unchanged.
    for (const auto& [path, sep] : files) command += " " + path + " " + std::to_string(static_cast<int>(sep));
    std::string out;
    // If the pipe cannot be opened the output stays empty and the result holds one file with no
    // records, which the caller's size check reports.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        ::pclose(pipe);
    }
    auto split = [](const std::string& text, char at) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        // Splits at every occurrence of the character; a text with none, or an empty text, gives
        // one part.
        for (std::size_t to; (to = text.find(at, from)) != std::string::npos; from = to + 1) parts.push_back(text.substr(from, to - from));
        parts.push_back(text.substr(from));
        return parts;
    };
    std::vector<std::vector<std::vector<std::string>>> read;
    for (const std::string& file : split(out, '\x1d')) {
        read.emplace_back();
        // An empty file string stands for a file with no records rather than a file with one empty
        // record.
        if (file.empty()) continue;
        for (const std::string& record : split(file, '\x1e')) read.back().push_back(split(record, '\x1f'));
    }
    return read;
}

TEST_F(TextExchangeTest, ExportedFieldsReadBackAsWrittenUnderEverySeparator)
{
    // Skipped, not failed, where the reader cannot run.
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no Python to read the files with";
    const char savedDecimal = gDecimalChar;
    const ShownResult rows[] = {
        {"LAB;1011", rsCalculated, nullptr, 280.8},
        {"LAB,1011", rsCalculated, "negative OD=0.119;", 0},
        {"say \"hi\"", rsCalculated, "two\r\nlines", 0},
        {"\"quoted\"", rsCalculated, "a\nb", 0},
        {" lead", rsCalculated, "\"=x\"", 0},
        {"=SUM(A1)", rsCalculated, nullptr, 0.5},
        {"a|b c.d", rsCalculated, "cr\ronly", 0},
        {"plain", rsNotCalculated, nullptr, 0},
        {"in error", rsError, nullptr, 0},
        {"", rsCalculated, nullptr, 12},
        {"Ren\xC3\xA9" "e;\xE2\x82\xAC", rsCalculated, "\xE2\x82\xAC;x", 0},
    };
    const int n = static_cast<int>(std::size(rows));
    std::vector<char> separators;
    // Every ASCII character the program accepts as a separator is tried; more than 80 of them must
    // qualify.
    for (int c = 0; c < 128; ++c)
        if (IsUsableSeparator(c)) separators.push_back(static_cast<char>(c));
    ASSERT_GT(separators.size(), 80u);
    EXPECT_FALSE(IsUsableSeparator('"')) << "a quote cannot separate: it encloses the fields";

    struct Written {
        std::string what;
        std::unique_ptr<TempFile> results, data;
        char sep, decimal;
        std::vector<std::vector<std::string>> expected;
        std::string dataText;
    };
    std::vector<Written> written;
    for (const char decimal : {'.', ','})
        for (const char sep : separators) {
            // A decimal character that is also the separator is refused before a file is chosen,
            // so those pairs write nothing to compare.
            if (sep == decimal) continue;  // refused before a file is chosen
            gDecimalChar = decimal;
            TextFields().expSeparator = sep;
            TextFields().cellSeparator = sep;
            // The error text holds a semicolon, a blank and quotes, so it needs quoting under some
            // of the separators tried.
            TextFields().expError = "err; \"bad\"";
            Written w;
            w.what = std::string("separator '") + (sep == '\t' ? std::string("TAB") : std::string(1, sep)) + "', decimal '" + decimal + "'";
            w.sep = sep;
            w.decimal = decimal;
            IdPlate f(0, n);
            for (int i = 0; i < n; ++i) {
                QSample& s = *f.p.GetSample(i);
                s.SetIdent(rows[i].ident);
                s.resultState = rows[i].state;
                s.results.clear();
                // The record the reader must see: the identification, then for a calculated sample
                // its text or its number as formatted for export, or the error text for an error.
                // A sample that is not calculated has the identification alone.
                std::vector<std::string> record{rows[i].ident};
                if (rows[i].state != rsNotCalculated) {
                    TStackVal v;
                    if (rows[i].text) v.SetText(rows[i].text);
                    else v.SetNumber(rows[i].number);
                    s.results.push_back(v);
                    record.push_back(rows[i].state == rsError ? TextFields().expError
                                     : rows[i].text           ? std::string(rows[i].text)
                                                              : std::string(FormatExportDouble(rows[i].number, TextFields().expFormat)));
                }
                w.expected.push_back(record);
            }
            // Both temporary files are held by pointer in the entry, which is moved into the
            // vector, so the files outlive the loop and Python can read them after it.
            w.results = std::make_unique<TempFile>("old\r\n");
            ScriptedDialogs ui;
            ui.Pick(w.results->Path());
            ASSERT_EQ(f.doc.ExportResults(ui), 1) << w.what;

            // The program reads its own export back: from the file and from the clipboard.
            IdPlate back(0, n);
            ScriptedDialogs again;
            again.Pick(w.results->Path());
            EXPECT_EQ(back.doc.ImportIdentifications(again), 1) << w.what;
            IdPlate pasted(0, n);
            // The paste of the same bytes must read one identification per sample, n in all.
            EXPECT_EQ(pasted.doc.PasteSampleIds(w.results->Read()), n) << w.what;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(back.p.GetSample(i)->ident, rows[i].ident) << w.what << ", imported";
                EXPECT_EQ(pasted.p.GetSample(i)->ident, rows[i].ident) << w.what << ", pasted";
            }

            // Plate values are numbers, which never hold the separator: the same bytes as ever.
            EvaluatedPlate g;
            w.data = std::make_unique<TempFile>();
            ScriptedDialogs data;
            data.Pick(w.data->Path());
            ASSERT_EQ(g.doc.ExportData(data, false), 1) << w.what;
            w.dataText = w.data->Read();
            // A plate data export contains no quote under any separator, and it reads back to the
            // same values.
            EXPECT_EQ(w.dataText.find('"'), std::string::npos) << w.what;
            EvaluatedPlate h;
            ScriptedDialogs dataBack;
            dataBack.Pick(w.data->Path());
            EXPECT_EQ(h.doc.ImportData(dataBack, false), 1) << w.what;
            EXPECT_EQ(Filled(h.p), Filled(g.p)) << w.what;
            written.push_back(std::move(w));
        }
    gDecimalChar = savedDecimal;

    std::vector<std::pair<std::string, char>> files;
    for (const Written& w : written) {
        files.emplace_back(w.results->Path(), w.sep);
        files.emplace_back(w.data->Path(), w.sep);
    }
    // A single Python run reads every file written above; results and data alternate in the list,
    // so file k's results are at 2k and its data at 2k+1.
    const auto read = ReadWithPythonCsv(files);
    ASSERT_EQ(read.size(), files.size()) << "Python read every file";
    for (std::size_t k = 0; k < written.size(); ++k) {
        const Written& w = written[k];
        EXPECT_EQ(read[2 * k], w.expected) << w.what << ": the results as an RFC-4180 reader reads them";
        // Every line of plate values is twelve fields, each as the program wrote it.
        std::vector<std::vector<std::string>> rowsOfData;
        // The data lines are split plainly at the separator, with no quoting, since the export
        // writes none.
        for (const std::string& line : SplitTextLines(w.dataText)) {
            rowsOfData.emplace_back();
            std::size_t from = 0;
            for (std::size_t to; (to = line.find(w.sep, from)) != std::string::npos; from = to + 1)
                rowsOfData.back().push_back(line.substr(from, to - from));
            rowsOfData.back().push_back(line.substr(from));
        }
        EXPECT_EQ(read[2 * k + 1], rowsOfData) << w.what << ": the plate values";
    }
}

TEST_F(TextExchangeTest, ExportThroughALinkWritesItsTarget)
{
    EvaluatedPlate f;
    TempFile target("old\r\n");
    const std::string link = target.Path() + ".link";
    // A symbolic link next to the target; the export is given the link's path.
    ASSERT_EQ(::symlink(target.Path().c_str(), link.c_str()), 0);
    ScriptedDialogs ui;
    ui.Pick(link);
    ASSERT_EQ(f.doc.ExportData(ui, false), 1);
    struct stat st{};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // lstat looks at the link itself, which must still be a link after the export.
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    const std::string text = target.Read();
    // Eight line ends in the target show the plate's rows were written through the link.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << "the plate's rows went to the link's target";
    ::unlink(link.c_str());
}

}  // namespace
}  // namespace vyn
