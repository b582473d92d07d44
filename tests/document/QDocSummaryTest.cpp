/*
 * Checks the texts the document shows in its report dialogs: the plate summary, one sample's
 * status and the calibration status. Each test builds a fixture, sets the plate parts whose state
 * it wants to see, runs the show call against a ScriptedDialogs recorder and compares the recorded
 * title and lines with literal text. Summary wraps the plate summary call and also checks that
 * exactly one report dialog ran, so a test that only compares lines still notices extra or missing
 * dialogs.
 */
#include <gtest/gtest.h>

#include "EvaluatedPlate.h"

namespace vyn {
namespace {

using test::EvaluatedPlate;
using test::ScriptedDialogs;
using test::ShownReport;

using Lines = std::vector<std::string>;

// Gives back the first recorded report, or an empty ShownReport when none was recorded, so the
// callers' line comparisons fail cleanly instead of reading an empty vector.
ShownReport Summary(QDoc& doc)
{
    ScriptedDialogs ui;
    doc.ShowPlateSummary(ui);
    // The summary must open one report dialog and nothing else; any other dialog sequence is
    // flagged here while the lines are still returned.
    EXPECT_EQ(ui.ran, (std::vector<std::string>{"report"}));
    return ui.reports.empty() ? ShownReport{} : ui.reports.front();
}

// A plate with only a method set shows just the file line, the method name, its info indented
// under it, a blank line and the end marker; the blanking, calibration, calculation and validation
// parts are left out.
TEST(SummaryTexts, NewPlateShowsOnlyFileMethodAndEnd)
{
    test::DocFixture f;
    f.p.methodName = "HBs";
    f.p.methodInfo = "screening";
    const ShownReport r = Summary(f.doc);
    EXPECT_EQ(r.title, "Plate Evaluation Summary");
    EXPECT_EQ(r.lines, (Lines{"file        : *** NONAME ***", "method      : HBs", "              screening", "",
                              "  *** end of text ***  "}));
}

// With every part evaluated each part appears with its state and its named values as "name |
// value", followed by the counts: 9 valid plate values of 9 measured, and 3 samples of which 3 are
// calculated.
TEST(SummaryTexts, EvaluatedPlateLineByLine)
{
    EvaluatedPlate f;
    EXPECT_EQ(Summary(f.doc).lines, (Lines{
        "file        : *** NONAME ***",
        "method      : ",
        "              ",
        "",
        "blanking    : ",
        "gblank | 0.05",
        "",
        "calibration : Linear  O.K.",
        "",
        "calculation : ",
        "fct1 | 0.1",
        "",
        "validation  : valid test",
        "cond1 | Yes",
        "",
        "number of valid plate values =  9",
        "                    measured =  9",
        "",
        "total number of samples      =  3",
        "                  calculated =  3",
        "",
        "  *** end of text ***  ",
    }));
}

TEST(SummaryTexts, StatesOfEachPart)
{
    EvaluatedPlate f(false);
    f.p.calculations.definitions = {{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"e", "1"}, {"f", "1"}};
    // The three validation conditions come out as No, Yes and an error, which the failing case
    // below lists line by line.
    f.p.validations.definitions = {{"v0", "0"}, {"v1", "2"}, {"v2", "x"}};
    ASSERT_EQ(f.doc.CalculatePlate(), 1);
    // Four of six results: the calculation counts as not calculated and lists nothing.
    f.p.calculations.results.resize(4);
    f.p.calculations.errorTexts.resize(4);
    f.p.calculations.errorPositions.resize(4);
    // An invalidated calibration and a blank value with its error flag make those parts read "not
    // calculated" and "*ERROR*".
    f.p.calibr.Invalidate();
    f.p.blankValue.SetErrorFlag(true);
    const Lines lines = Summary(f.doc).lines;
    const Lines expect = {
        "blanking    : *ERROR*", "",
        "calibration : not calculated", "",
        "calculation : not calculated", "",
        "validation  : calculation error", "              Calibration error. Calibration not available.",
        "v0 | No", "v1 | Yes", "v2 | *ERROR*", "",
    };
    // The first four lines are the file, method, method info and blank line seen in the first
    // test, so the compared slice starts at index 4.
    ASSERT_GE(lines.size(), 4 + expect.size());
    EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + static_cast<long>(expect.size())), expect);

    // With the calibration valid again, an invalid plate and no current blank, index 4 is the
    // blanking line and index 10 the validation line: blanking, blank, calibration, blank,
    // calculation, blank, validation.
    f.p.calibr.state = csValid;
    f.p.validity = pvInvalid;
    f.p.currentBlank = nullptr;
    const Lines invalid = Summary(f.doc).lines;
    EXPECT_EQ(invalid[4], "blanking    : not calculated");
    EXPECT_EQ(invalid[10], "validation  : invalid test");

    // The curve the standards need has failed: whatever the conditions gave, the test is an
    // error, and the curve's failure stands under it.
    f.p.calibr.state = csFailed;
    f.p.calibr.message = "Not enough points.";
    for (int validity : {pvValid, pvInvalid}) {
        f.p.validity = validity;
        const Lines again = Summary(f.doc).lines;
        // A failed calibration shows its own message in place of a state word.
        EXPECT_EQ(again[6], "calibration : Not enough points.");
        EXPECT_EQ(again[10], "validation  : calculation error") << validity;
        EXPECT_EQ(again[11], "              Calibration error. Not enough points.") << validity;
        EXPECT_EQ(again[12], "v0 | No") << validity;
    }
}

TEST(SummaryTexts, SampleStatus)
{
    EvaluatedPlate f;
    // With samples 0 and 1 fixed, the third sample is the only sequential one and is titled
    // "Sample 1", while the fixed second sample is titled by the letter B.
    ASSERT_TRUE(f.doc.FixSample(0));
    ASSERT_TRUE(f.doc.FixSample(1));
    ASSERT_EQ(f.doc.CalculatePlate(), 1);
    f.p.GetSample(1)->SetIdent("Ctrl B");
    f.p.GetSample(2)->SetIdent("Patient 7");
    ScriptedDialogs ui;
    f.doc.ShowSampleStatus(ui, 2);
    f.doc.ShowSampleStatus(ui, 1);
    // Index 3 holds no sample, so this call must not add a report; only two reports are expected
    // from three calls.
    f.doc.ShowSampleStatus(ui, 3);
    ASSERT_EQ(ui.reports.size(), 2u) << "no report for an index without a sample";
    EXPECT_EQ(ui.reports[0].title, "Sample 1: Patient 7");
    EXPECT_EQ(ui.reports[1].title, "Sample B: Ctrl B");

    // The qualitative sample: its one result.
    EXPECT_EQ(ui.reports[0].lines, (Lines{"Evaluates to: 1", "res1 | 1"}));

    // States other than a result, and a local definition.
    auto* s = dynamic_cast<QQSample*>(f.p.GetSample(2));
    // A local definition puts a note and a blank line before the result, so the result line moves
    // to index 2.
    s->SetOwnDefinition({{"res1", "OD > 0.9"}});
    struct Row {
        int state;
        const char* first;
    };
    // Each result state other than a calculated value maps to its own first text; the states under
    // and over read "<std" and ">STD".
    for (const Row& r : {Row{rsUnder, "Evaluates to: <std"}, Row{rsOver, "Evaluates to: >STD"},
                         Row{rsError, "Evaluates to: err"}, Row{rsNotCalculated, "not calculated"}}) {
        s->resultState = r.state;
        ScriptedDialogs one;
        f.doc.ShowSampleStatus(one, 2);
        ASSERT_EQ(one.reports.size(), 1u);
        ASSERT_GE(one.reports[0].lines.size(), 3u);
        EXPECT_EQ(one.reports[0].lines[0], "(Sample has local definition.)");
        EXPECT_EQ(one.reports[0].lines[1], "");
        EXPECT_EQ(one.reports[0].lines[2], r.first) << r.state;
    }
}

TEST(SummaryTexts, CalibrationStatus)
{
    EvaluatedPlate f;
    ScriptedDialogs ui;
    // Three reports in order: a valid curve, then the same curve invalidated, then failed with a
    // message.
    f.doc.ShowCalibrationStatus(ui);
    f.p.calibr.Invalidate();
    f.doc.ShowCalibrationStatus(ui);
    f.p.calibr.state = csFailed;
    f.p.calibr.message = "Not enough points.";
    f.doc.ShowCalibrationStatus(ui);
    ASSERT_EQ(ui.reports.size(), 3u);
    EXPECT_EQ(ui.reports[0].title, "Calibration : ");
    // A valid curve gives four lines: model, status, a blank line and a fourth line that this test
    // does not compare.
    ASSERT_EQ(ui.reports[0].lines.size(), 4u);
    EXPECT_EQ(ui.reports[0].lines[0], "Model  : Linear");
    EXPECT_EQ(ui.reports[0].lines[1], "Status : O.K.");
    EXPECT_EQ(ui.reports[0].lines[2], "");
    // Without a valid curve the status line is replaced by "not calculated" or by the failure
    // message, and nothing follows it.
    EXPECT_EQ(ui.reports[1].lines, (Lines{"Model  : Linear", "not calculated"}));
    EXPECT_EQ(ui.reports[2].lines, (Lines{"Model  : Linear", "Not enough points."}));
}

}  // namespace
}  // namespace vyn
