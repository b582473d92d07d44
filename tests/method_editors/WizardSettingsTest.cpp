// The wizard's answers as reserved definitions: written from a set of answers, read back into
// the same answers, and damaged or foreign texts read as the defaults.
#include <gtest/gtest.h>

#include "MethodEditorsTestUtil.h"
#include "WizardAnswers.h"
#include "method_editors/QWizzSettings.h"
#include "platform/core/Utf8Text.h"

using namespace vyn;
using vyn::test::Dump;
using vyn::test::TwoThresholds;

// Each row runs through the loop at the end, which first puts one user definition in each list. So
// every expected text shows the wizard's definitions added after the user's. In the evaluations
// they come in a fixed order: ValCmp, the format helpers, color, ShortResult, ExportResult,
// CategResult, LongResult.
TEST(WizardSettings, AnswerSetsGiveTheDefinitions)
{
    struct Row {
        const char* name;
        QWizzState state;
        const char* calculations;
        const char* evaluations;
    };
    std::vector<Row> rows;
    {
        QWizzState s;  // nothing asked: nothing written
        rows.push_back({"no thresholds, nothing included", s, "", ""});
    }
    {
        QWizzState s = TwoThresholds();
        // The category expression alternates name, threshold, name, and so on, then takes ValCmp
        // and the name for a missing value. With two thresholds it uses three names plus the last
        // slot, here "?".
        rows.push_back({"two thresholds, names only", s, "Thr1=0.2\nThr2=caxmax/2\n",
                        "ValCmp=conc\nCategResult=category(\"neg\",Thr1,\"grey\",Thr2,\"pos\",ValCmp,\"?\")\n"});
    }
    {
        QWizzState s = TwoThresholds();
        // A colour's red part is its low byte: 0x0000FF is written as RGB(255,0,0) and 0xFF8000 as
        // RGB(0,128,255). A -1 in a used slot, including the missing slot, is written as "noc".
        s.colours = {0x0000FF, -1, 0xFF8000, -1, -1, -1, -1};
        // An empty name in a list that is written at all becomes a single space. ShortResult and
        // ExportResult each appear only because some slot of their list is set.
        s.matrixNames = {"-", "", "+", "", "", "", ""};
        s.exportNames = {"", "", "", "", "", "", "miss"};
        rows.push_back({"colours, matrix and export names", s, "Thr1=0.2\nThr2=caxmax/2\n",
                        "ValCmp=conc\n"
                        "color=category(\"RGB(255,0,0)\",Thr1,\"noc\",Thr2,\"RGB(0,128,255)\",ValCmp,\"noc\")\n"
                        "ShortResult=category(\"-\",Thr1,\" \",Thr2,\"+\",ValCmp,\" \")\n"
                        "ExportResult=category(\" \",Thr1,\" \",Thr2,\" \",ValCmp,\"miss\")\n"
                        "CategResult=category(\"neg\",Thr1,\"grey\",Thr2,\"pos\",ValCmp,\"?\")\n"});
    }
    {
        QWizzState s = TwoThresholds();
        s.includeCategory = s.includeValue = s.includeConcentration = true;
        // In LongResult the category comes first with no separator. Each further part is preceded
        // by the next separator, and the last part is followed by one more, so the fourth
        // separator is not used here.
        s.separators = {" (", " / ", ")", ""};
        // A format maps to str(expression, third argument, letter, width, decimals): fixed with 2
        // decimals, 0 and width 6 gives str(ValCmp,0,"F",6,2). The concentration part keeps its
        // default general format of 4, width 0 and 2 decimals.
        s.valueFormat.format = QNumFormat(nmFixed, 2, 0);
        s.valueFormat.width = 6;
        rows.push_back({"category, value and concentration", s, "Thr1=0.2\nThr2=caxmax/2\n",
                        "ValCmp=conc\n_CompFmt=str(ValCmp,0,\"F\",6,2)\n_ConcFmt=str(conc,4,\"G\",0,2)\n"
                        "CategResult=category(\"neg\",Thr1,\"grey\",Thr2,\"pos\",ValCmp,\"?\")\n"
                        "LongResult=CategResult+\" (\"+_CompFmt+\" / \"+_ConcFmt+\")\"\n"});
    }
    {
        QWizzState s;
        s.valueToCompare = "avg(od)";
        s.includeAbsorbance = true;
        s.absorbanceFormat.format = QNumFormat(nmFixed, 3, 0);
        s.absorbanceFormat.width = 5;
        // With no thresholds there is no ValCmp, so the absorbance part formats avg(od) directly.
        // It still starts with the first separator and ends with the second, here empty.
        s.separators = {"OD ", "", "", ""};
        rows.push_back({"absorbance alone without thresholds", s, "",
                        "_OdFmt=str(avg(od),0,\"F\",5,3)\nLongResult=\"OD \"+_OdFmt+\"\"\n"});
    }
    {
        QWizzState s;
        s.valueToCompare = "avg(od)";
        s.includeCategory = true;  // a category name alone makes no long result
        rows.push_back({"category alone", s, "", ""});
    }
    {
        QWizzState s;
        // Only the first thresholdCount of the five slots are written, and an empty one still gets
        // its definition. Category names left empty all become single spaces.
        s.thresholds = {"1", "", "3", "", ""};
        s.thresholdCount = 3;
        s.valueToCompare = "x";
        rows.push_back({"empty threshold in the middle", s, "Thr1=1\nThr2=\nThr3=3\n",
                        "ValCmp=x\nCategResult=category(\" \",Thr1,\" \",Thr2,\" \",Thr3,\" \",ValCmp,\" \")\n"});
    }
    // settingsRead is set on each row, and the write is checked against lists that already hold
    // non-reserved user entries.
    for (Row& r : rows) {
        r.state.calculations = {{"keep", "1"}};
        r.state.evaluations = {{"mine", "2"}};
        r.state.settingsRead = true;  // read from a method that had no wizard definitions
        WriteSettings(r.state);
        EXPECT_EQ(Dump(r.state.calculations), std::string("keep=1\n") + r.calculations) << r.name;
        EXPECT_EQ(Dump(r.state.evaluations), std::string("mine=2\n") + r.evaluations) << r.name;
    }
}

// The written state uses every kind of answer except export names and the category and
// concentration parts. This lets the read check both the recovered values and the defaults left
// for what was not written.
TEST(WizardSettings, ReadBackGivesTheSameAnswersAndOnlyAChangedAnswerTouchesTheMethod)
{
    QWizzState written = TwoThresholds();
    written.colours = {0x00FF00, -1, -1, -1, -1, -1, 0x808080};
    written.matrixNames = {"N", "G", "P", "", "", "", "M"};
    written.includeValue = written.includeAbsorbance = true;
    written.separators = {"[", "|", "]", ""};
    written.valueFormat.format = QNumFormat(nmScientific, 3, 5);
    written.settingsRead = true;
    WriteSettings(written);

    QWizzState read;
    // Mode 1 and the stored ValCmp both give conc, so this read alone does not show which of the
    // two wins.
    read.mode = 1;
    read.calculations = written.calculations;
    read.evaluations = written.evaluations;
    // A non-reserved entry before and after the wizard's definitions checks that reading skips
    // other names and leaves both lists as they are.
    read.calculations.insert(read.calculations.begin(), twostr{"before", "7"});
    read.evaluations.push_back({"after", "8"});
    const TwostrArray calculations = read.calculations, evaluations = read.evaluations;
    ReadSettings(read);
    EXPECT_EQ(Dump(read.calculations), Dump(calculations)) << "reading changes no list";
    EXPECT_EQ(read.thresholds, written.thresholds);
    EXPECT_EQ(read.thresholdCount, 2);
    EXPECT_EQ(read.valueToCompare, "conc");
    EXPECT_EQ(read.categoryNames, written.categoryNames);
    EXPECT_EQ(read.matrixNames, written.matrixNames);
    // Export names read back as all empty because no ExportResult was written for them.
    EXPECT_EQ(read.exportNames, CategoryTexts{});
    EXPECT_EQ(read.colours, written.colours);
    EXPECT_TRUE(read.includeValue && read.includeAbsorbance);
    EXPECT_FALSE(read.includeCategory || read.includeConcentration);
    EXPECT_EQ(read.separators, written.separators);
    EXPECT_EQ(read.valueFormat, written.valueFormat);
    EXPECT_EQ(read.absorbanceFormat, written.absorbanceFormat);

    // Unchanged answers leave both lists exactly as they were, order included.
    QWizzState same = read;
    // Writing answers that match what was read must reproduce both lists byte for byte. That
    // includes the user's entries placed around the wizard's.
    WriteSettings(same);
    EXPECT_EQ(Dump(same.calculations), Dump(calculations));
    EXPECT_EQ(Dump(same.evaluations), Dump(evaluations));

    // A changed answer replaces its definitions where they stand; one no longer made goes.
    QWizzState changed = read;
    // Two changes: one matrix name, so ShortResult is rewritten in its old position, and dropping
    // absorbance, so _OdFmt goes and LongResult becomes "[" + _CompFmt + "|".
    changed.matrixNames[1] = "g";
    changed.includeAbsorbance = false;
    WriteSettings(changed);
    TwostrArray expected = evaluations;
    for (auto it = expected.begin(); it != expected.end();) {
        if (it->name == "ShortResult") it->text = "category(\"N\",Thr1,\"g\",Thr2,\"P\",ValCmp,\"M\")";
        if (it->name == "LongResult") it->text = "\"[\"+_CompFmt+\"|\"";
        // erase returns the next element, so the iterator only advances by hand when nothing was
        // removed.
        it = it->name == "_OdFmt" ? expected.erase(it) : it + 1;
    }
    EXPECT_EQ(Dump(changed.evaluations), Dump(expected));
    EXPECT_EQ(Dump(changed.calculations), Dump(calculations));
}

// Every reserved name holds a text that is not in the form the wizard writes. Reading them must
// not turn them into answers the next write would overwrite.
TEST(WizardSettings, UserDefinitionsUnderReservedNamesSurviveARunWithoutChanges)
{
    // Texts the wizard would not have written: the user's own.
    const TwostrArray calculations = {{"Thr1", "caxmax/2"}, {"Thr2", "od[1]"}, {"Thr3", ""},
                                      {"Thr4", "x"},        {"Thr5", "1"},     {"mine", "2"}};
    const TwostrArray evaluations = {{"ValCmp", "avg(od)"},
                                     {"_CompFmt", "str(conc,2,\"F\",0,1)"},
                                     {"_OdFmt", "avg(od)*2"},
                                     {"_ConcFmt", "conc"},
                                     {"color", "avg(od)>1 ? \"RGB(255,0,0)\" : \"noc\""},
                                     {"ShortResult", "avg(od)>1 ? \"+\" : \"-\""},
                                     {"ExportResult", "\"x\""},
                                     {"CategResult", "category(\"a\",1,\"b\",avg(od),\"c\")"},
                                     {"LongResult", "res1+\" \"+res2"},
                                     {"last", "3"}};
    QWizzState s;
    s.calculations = calculations;
    s.evaluations = evaluations;
    ReadSettings(s);
    // The user's color text contains "RGB(255,0,0)", yet the first colour still reads as none.
    EXPECT_EQ(s.colours[0], -1) << "a colour of the user's own definition is not the wizard's";
    EXPECT_FALSE(s.includeValue || s.includeAbsorbance || s.includeConcentration);
    // No answer changed after the read, so both lists come back unchanged, including the empty
    // Thr3 and the fifth threshold.
    WriteSettings(s);
    EXPECT_EQ(Dump(s.calculations), Dump(calculations));
    EXPECT_EQ(Dump(s.evaluations), Dump(evaluations));

    // A user's definition the wizard does not make again stays even when other answers change.
    QWizzState t;
    // Only color and LongResult are taken by the user here, and with no ValCmp stored the value to
    // compare reads as avg(od).
    t.calculations = {{"mine", "2"}};
    t.evaluations = {{"color", "\"RGB(1,2,3)\""}, {"LongResult", "res1"}};
    ReadSettings(t);
    t.thresholds[0] = "0.5";
    t.thresholdCount = 1;
    t.categoryNames = {"lo", "hi", "", "", "", "", "?"};
    // With one threshold and no colours or parts chosen, the wizard makes no color or LongResult.
    // The user's two stay where they are, and Thr1, ValCmp and CategResult are added at the ends.
    WriteSettings(t);
    EXPECT_EQ(Dump(t.calculations), "mine=2\nThr1=0.5\n");
    EXPECT_EQ(Dump(t.evaluations), "color=\"RGB(1,2,3)\"\nLongResult=res1\nValCmp=avg(od)\n"
                                   "CategResult=category(\"lo\",Thr1,\"hi\",ValCmp,\"?\")\n");
}

TEST(WizardSettings, MethodWithoutDefinitionsReadsAsDefaults)
{
    // Mode 0 defaults the compared value to avg(od), and modes 1 and 2 default it to conc. Every
    // other answer starts from the same defaults whatever the mode.
    for (int mode : {0, 1, 2}) {
        QWizzState s;
        s.mode = mode;
        // LongRes is not the reserved LongResult, so it is neither read nor removed.
        s.evaluations = {{"LongRes", "\"x\""}};
        ReadSettings(s);
        EXPECT_EQ(s.thresholdCount, 0);
        EXPECT_EQ(s.valueToCompare, mode == 0 ? "avg(od)" : "conc") << mode;
        EXPECT_EQ(s.absorbanceFormat.format, QNumFormat(nmFixed, 3, 0));
        EXPECT_EQ(s.absorbanceFormat.width, 5);
        EXPECT_EQ(s.valueFormat, QWizzFormat{});
        EXPECT_EQ(s.colours[0], -1);
        EXPECT_FALSE(s.includeCategory || s.includeValue || s.includeAbsorbance || s.includeConcentration);
        EXPECT_EQ(s.evaluations.size(), 1u) << "a name that is not reserved stays";
    }
}

TEST(WizardSettings, Parsers)
{
    struct RgbRow {
        const char* text;
        int colour;
    } rgbRows[] = {
        {"RGB(255,0,0)", 0x0000FF}, {"RGB(1,2,3)", 0x030201}, {"noc", -1}, {"", -1}, {"RGB(300,0,0)", -1},
        {"RGB(1,2)", -1}, {"x 10 y 20 z 30", 0x1E140A}, {"RGB(99999999999999999999,0,0)", -1},
    };
    for (const auto& r : rgbRows) EXPECT_EQ(ParseRgb(r.text), r.colour) << r.text;

    struct FormatRow {
        const char* text;
        QNumFormat format;
        int width;
    } formatRows[] = {
        {"str(ValCmp,3,\"e\",7,4)", QNumFormat(nmScientific, 4, 3), 7},
        {"str(avg(od),0,\"F\",5,3)", QNumFormat(nmFixed, 3, 0), 5},
        {"str(x,99,\"G\",2,-4)", QNumFormat(nmGeneral, 0, 0), 2},        // digits outside 0-15 become 0
        {"str(x,3,\"Q\",2,4)", QNumFormat(), 0},                         // unknown letter: unchanged
        {"str(x,3,\"F\",2)", QNumFormat(), 0},                           // no decimals comma: unchanged
        {"nothing", QNumFormat(), 0},
    };
    // The rows without a known letter or the last comma must leave the default format and width 0
    // untouched.
    for (const auto& r : formatRows) {
        QWizzFormat f;
        ParseStrFormat(f, r.text);
        EXPECT_EQ(f.format, r.format) << r.text;
        EXPECT_EQ(f.width, r.width) << r.text;
    }

    const std::string longName(62, 'n');
    // Texts are read in order up to the count asked for, and every slot not reached stays empty.
    auto texts = ParseQuotedTexts("category(\"a\",Thr1,\"" + longName + "\",ValCmp,\"c\")", 7);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "", "", "", "", ""})) << "a 62-character name stops the list";
    // Quoted texts need no separator between them: "a""b" gives two texts, and the unclosed "c is
    // dropped.
    texts = ParseQuotedTexts("\"a\"\"b\" \"c", 4);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "", ""})) << "a missing closing quote stops";

    CategoryTexts slots{"a", "b", "M", "", "", "", ""};
    // With one threshold only slots 0 and 1 hold category names, so "M" in slot 2 is the
    // missing-value name and moves to slot 6. That leaves slot 2 empty.
    MoveMissingCategory(slots, 1);
    EXPECT_EQ(slots, (CategoryTexts{"a", "b", "", "", "", "", "M"}));
    slots = {"1", "2", "3", "4", "5", "6", "M"};
    // With five thresholds slots 0 to 5 are all names, so slot 6 already holds the missing name
    // and keeps it.
    MoveMissingCategory(slots, 5);
    EXPECT_EQ(slots[6], "M");

    // A value over 255 in a stored colour reads as no colour; the others stay.
    QWizzState s;
    s.calculations = {{"Thr1", "1"}};
    // With one threshold the second name is colour slot 1 and the last text is slot 6, so
    // RGB(0,0,9) reads as 0x090000.
    s.evaluations = {{"color", "category(\"RGB(300,0,0)\",Thr1,\"RGB(0,0,9)\",ValCmp,\"noc\")"}};
    ReadSettings(s);
    EXPECT_EQ(s.colours[0], -1);
    EXPECT_EQ(s.colours[1], 0x090000);
    EXPECT_EQ(s.colours[6], -1);
}

// The limit of a quoted name counts characters, as the message that refuses a longer one says:
// the check of what is typed and the reading of what is stored agree on every kind of
// character, and a name an older installation stored a byte a character in Windows-1252 is
// read back whole.
TEST(WizardSettings, QuotedNamesAreLimitedTo61CharactersWhateverTheirBytes)
{
    // repeat builds a name of n copies of one possibly multi-byte character, so lengths in
    // characters and in bytes differ.
    const auto repeat = [](const std::string& c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += c;
        return s;
    };
    const std::string micro = "\xC2\xB5", han = "\xE4\xB8\xAD", clef = "\xF0\x9D\x84\x9E";  // µ, 中, 𝄞
    const struct {
        std::string name;
        bool fits;
    } rows[] = {
        {repeat("n", 61), true},    {repeat("n", 62), false},  {repeat(micro, 31), true},
        {repeat(micro, 61), true},  {repeat(micro, 62), false}, {repeat(han, 61), true},
        {repeat(clef, 61), true},   {repeat(clef, 62), false},  {"a\"b", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FitsQuotedText(r.name), r.fits);
        // A name with a quote cannot be embedded between quotes, so only the length rows are also
        // read back.
        if (r.name.find('"') != std::string::npos) continue;
        const auto texts = ParseQuotedTexts("category(\"a\",Thr1,\"" + r.name + "\",ValCmp,\"c\")", 3);
        EXPECT_EQ(texts, (std::vector<std::string>{"a", r.fits ? r.name : "", r.fits ? "c" : ""}))
            << "what the check lets through is read back, what it refuses stops the list";
    }

    // A name of 61 "µ" that an older installation stored, one byte each.
    QWizzState s;
    s.calculations = {{"Thr1", "1"}};
    // TextFromFile turns the stored single bytes into text before reading, and each 0xB5 byte
    // comes back as the two-byte µ.
    s.evaluations = {{"CategResult", TextFromFile("category(\"neg\",Thr1,\"" + std::string(61, '\xB5') + "\",ValCmp,\"?\")")}};
    ReadSettings(s);
    EXPECT_EQ(s.categoryNames[1], repeat(micro, 61));
    EXPECT_EQ(s.categoryNames[6], "?");
}

TEST(WizardSettings, StrExpressionKeepsItsBufferLength)
{
    QWizzFormat f;
    // A default format writes the expression with 4, letter G, width 0 and 2 decimals.
    EXPECT_EQ(StrExpression("avg(od)", f), "str(avg(od),4,\"G\",0,2)");
    const std::string longName(80, 'v');
    // An 80-character expression does not lengthen the result past 63 characters.
    EXPECT_EQ(StrExpression(longName, f).size(), 63u);
}
