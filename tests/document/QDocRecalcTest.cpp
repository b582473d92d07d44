/*
 * Tests the document's plate calculation run on a small measured plate from the test utilities:
 * transformation, blanking, the calibration fit, the calculations, the samples and the validation,
 * in that order. Errors in any pass go to a status report; ScriptedReport answers each one from a
 * queue (skip this, skip all, abort) and records the titles and lines it was shown. The fixture's
 * Take drains what the views have heard, so each test can check the notifications a run produced
 * as well as the plate, the dirty flag and the results. Other tests cover rewriting results only,
 * a remembered calibration, the blanking command alone, and the busy-indicator hooks of the shared
 * DocShell.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EvaluatedPlate.h"
#include "QDocTestUtil.h"
#include "evaluator/NoValue.h"
#include "plate/QNSample.h"

namespace vyn {
namespace {

using test::Heard;
using test::ScriptedReport;
using test::W;

constexpr Heard kChanged = test::kPlateChanged;

// The measured plate, clean and with nothing heard yet, before any calculation.
struct RecalcPlate : test::MeasuredPlate {
    // Clears the dirty flag and drains the notifications the setup produced, so each test starts
    // from a clean document with nothing heard.
    RecalcPlate()
    {
        doc.SetDirty(false);
        Take();
    }
    // Reads the first result of sample i, the concentration; it is meaningful only after a run has
    // given the sample results.
    double Conc(int i) { return p.GetSample(i)->results.front().Number(); }
};

TEST(QDocRecalc, AFullRunComputesEveryPassAndNotifiesOnce)
{
    RecalcPlate f;
    ScriptedReport report;
    EXPECT_EQ(f.doc.CalculatePlate(&report), 1);
    EXPECT_TRUE(report.shown.empty()) << report.shown.front().title;
    // However many passes run, the views hear exactly one plate change.
    EXPECT_EQ(f.Take(), (std::vector<Heard>{kChanged}));
    EXPECT_TRUE(f.doc.IsDirty());
    EXPECT_NEAR(f.p.blankValue.Number(), 0.05, 1e-15);
    // C1 measures 0.35 (as the blanking test shows); with the 0.05 blank subtracted its data value
    // is 0.30.
    EXPECT_NEAR(f.p.wells[static_cast<std::size_t>(W("C1"))].data, 0.30, 1e-12);
    EXPECT_EQ(f.p.calibr.state, csValid) << f.p.calibr.message;
    // On the exact line signal = 0.01 c the samples read 30 and 50.
    EXPECT_NEAR(f.Conc(0), 30.0, 1e-9);
    EXPECT_NEAR(f.Conc(1), 50.0, 1e-9);
    EXPECT_EQ(f.p.GetSample(2)->resultState, rsCalculated);
    EXPECT_EQ(f.p.samplesWithResults, 3);
    EXPECT_NEAR(f.p.calculations.results[0].Number(), 0.1, 1e-15);
    EXPECT_EQ(f.p.validity, pvValid);

    // Nothing is missing now: a second run evaluates nothing and has nothing to tell.
    f.doc.SetDirty(false);
    EXPECT_EQ(f.doc.CalculatePlate(&report), 1);
    EXPECT_TRUE(f.Take().empty());
    EXPECT_TRUE(report.shown.empty());
    EXPECT_TRUE(f.doc.IsDirty()) << "every run marks the document";
}

// After the way numbers are written changed: every text result is written again, while the
// curve and the points the user excluded from it and from a sample graph stay as they were,
// and nothing the file keeps changes.
TEST(QDocRecalc, ResultsWrittenAgainKeepTheCurveAndTheExcludedPoints)
{
    RecalcPlate f;
    // Returns false and changes nothing while no sample has results.
    EXPECT_FALSE(f.doc.RecalculateResults()) << "nothing calculated, nothing to write again";
    EXPECT_EQ(f.p.samplesWithResults, 0);

    // gblank 0.05 × 3 = 0.15, written with three significant digits as "0.15"; the text result
    // checks that the decimal character is honoured.
    f.p.calculations.definitions.push_back({"txt", "str(gblank * 3, 3)"});
    ScriptedReport report;
    f.doc.CalculatePlate(&report);
    // Excludes the third calibration point; the next run refits without it, and sample 1's single
    // point is then excluded too.
    ASSERT_TRUE(f.doc.SetPointFlags({0, 0, 1, 0}));
    f.doc.CalculatePlate(&report);
    ASSERT_TRUE(f.doc.SetSamplePointFlags(1, {1}));
    ASSERT_EQ(f.p.calculations.results[1].Text(), "0.15");
    f.doc.SetDirty(false);
    f.Take();

    // The decimal character is global, so it is restored right after the text is read, before any
    // assertion can stop the test.
    const char saved = gDecimalChar;
    gDecimalChar = ',';
    EXPECT_TRUE(f.doc.RecalculateResults());
    const std::string txt = f.p.calculations.results[1].Text();
    gDecimalChar = saved;
    EXPECT_EQ(txt, "0,15");
    EXPECT_EQ(f.p.calibr.pointExcluded, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_NEAR(f.Conc(0), 30.0, 1e-9);
    auto* excluded = dynamic_cast<QNSample*>(f.p.GetSample(1));
    ASSERT_NE(excluded, nullptr);
    EXPECT_EQ(excluded->flags[0] & pfExcluded, pfExcluded);
    EXPECT_EQ(excluded->errorTexts[0], "All points excluded.");
    EXPECT_EQ(f.p.samplesWithResults, 3);
    EXPECT_EQ(f.p.validity, pvValid);
    EXPECT_TRUE(report.shown.empty());
    // Rewriting results leaves the document clean, unlike a full run, but the views are still
    // told.
    EXPECT_FALSE(f.doc.IsDirty());
    EXPECT_FALSE(f.Take().empty()) << "the views hear of the new results";
}

TEST(QDocRecalc, APlateWithoutValuesRunsNoPass)
{
    test::DocFixture f;
    // The plate has no values, so this definition is never evaluated and no report is raised.
    f.p.calculations.definitions = {{"fct1", "nothere"}};
    // Marks a well changed to show that the run resets the change set at its start.
    f.p.rst.MarkWell(3);
    ScriptedReport report;
    EXPECT_EQ(f.doc.CalculatePlate(&report), 1);
    EXPECT_TRUE(report.shown.empty());
    EXPECT_TRUE(f.Take().empty()) << "the change set was reset at the start";
    EXPECT_EQ(f.p.calculations.ResultCount(), 0);
}

TEST(QDocRecalc, ASkippedErrorLetsTheRunGoOnAndAbortStopsIt)
{
    const struct {
        const char* name;
        std::deque<int> answers;
        int reports;           // how many reports the user saw
        int calcResults;       // calculation results left
        bool samplesDone;      // the samples were evaluated
        int validity;
    } rows[] = {
        {"skip every error", {kStatusIgnoreThis, kStatusIgnoreThis, kStatusIgnoreThis}, 3, 2, true, pvError},
        {"skip all at the first", {kStatusIgnoreAll}, 1, 2, true, pvError},
        {"abort at the calculations", {kStatusAbort}, 1, 0, false, pvNotValidated},
        {"closing the report aborts", {2}, 1, 0, false, pvNotValidated},
        {"abort at the sample", {kStatusIgnoreThis, kStatusAbort}, 2, 2, false, pvNotValidated},
    };
    for (const auto& r : rows) {
        RecalcPlate f;
        // A second calculation that fails; the sample on C2 fails (its own dilutions are
        // missing); the validation fails on the failed calculation.
        f.p.calculations.definitions.push_back({"fct2", "sqrt(-1)"});
        f.p.validations.definitions = {{"cond1", "fct2 > 0"}};
        auto* c2 = dynamic_cast<QNSample*>(f.p.GetSample(1));
        c2->SetOwnDefinition(TwostrArray{});
        c2->SetOwnQuantDefinition({});
        ScriptedReport report(r.answers);
        EXPECT_EQ(f.doc.CalculatePlate(&report), 1) << r.name;
        ASSERT_EQ(static_cast<int>(report.shown.size()), r.reports) << r.name;
        EXPECT_EQ(report.shown[0].title, "Calculations error : ") << r.name;
        // Successful lines read "name | value", failed ones "name | expression | error", and an
        // empty line ends the list.
        EXPECT_EQ(report.shown[0].lines,
                  (std::vector<std::string>{"fct1 | 0.1", "fct2 | sqrt(-1) | Numerical error in sqrt.", ""}))
            << r.name;
        if (r.reports >= 2) {
            // The report numbers samples from 1, so index 1 shows as "2.".
            EXPECT_EQ(report.shown[1].title, "Sample error : 2.") << r.name;
            ASSERT_FALSE(report.shown[1].lines.empty()) << r.name;
            EXPECT_EQ(report.shown[1].lines[0].substr(0, 7), "conc | ") << r.name;
        }
        if (r.reports >= 3) {
            EXPECT_EQ(report.shown[2].title, "Validation error.") << r.name;
        }
        EXPECT_EQ(f.p.calculations.ResultCount(), r.calcResults) << r.name;
        EXPECT_EQ(f.p.GetSample(2)->HasResults(), r.samplesDone) << r.name;
        EXPECT_FALSE(f.p.GetSample(1)->HasResults() && !r.samplesDone)
            << r.name << ": an aborted sample keeps no results";
        EXPECT_EQ(f.p.validity, r.validity) << r.name;
        // The calibration is valid in every row, whatever the answers, which shows the fit ran
        // before the calculations' report.
        EXPECT_EQ(f.p.calibr.state, csValid) << r.name << ": the calculations' report came after the fit";
        // The views hear of the run before each report and of what is left at the end.
        EXPECT_FALSE(f.Take().empty()) << r.name;
        EXPECT_FALSE(f.p.rst.AnyChanged()) << r.name << ": everything changed was told";
    }
}

TEST(QDocRecalc, TransformationErrorsAreReportedPerWellUntilSkippedAll)
{
    const struct {
        const char* name;
        std::deque<int> answers;
        std::vector<std::string> wells;  // the failing wells the user was shown
        bool committed;
    } rows[] = {
        {"skip each", {kStatusIgnoreThis, kStatusIgnoreThis}, {"C1", "C2"}, true},
        {"skip all at the first", {kStatusIgnoreAll}, {"C1"}, true},
        {"abort at the second", {kStatusIgnoreThis, kStatusAbort}, {"C1", "C2"}, false},
    };
    for (const auto& r : rows) {
        RecalcPlate f;
        // Clears the data values and the blank, so the transformation works on the measured values
        // alone.
        f.p.ClearDataValues(dmGeneral);
        f.p.blankExpr = "";
        // Below the blank the square root has no value: C1 and C2 fail, D1 is fine.
        f.p.transformExpr = "sqrt(Cur - 0.36) + 0 * D1";
        f.p.SetMeasuredValue(W("C1"), 0.35);
        f.p.SetMeasuredValue(W("C2"), 0.10);
        f.p.SetMeasuredValue(W("D1"), 0.40);
        // Every other well is emptied, so only these three are transformed and at most D1 yields
        // data.
        for (int i = 0; i < 96; ++i) {
            if (i != W("C1") && i != W("C2") && i != W("D1")) f.p.SetMeasuredValue(i, NoValue);
        }
        f.p.calculations.definitions.clear();
        f.p.validations.definitions.clear();
        ScriptedReport report(r.answers);
        f.doc.CalculatePlate(&report);
        std::vector<std::string> shown;
        for (const auto& s : report.shown) {
            if (s.title != "Transformation error.") continue;  // the later passes' own reports
            ASSERT_EQ(s.lines.size(), 1u) << r.name;
            // Each line starts with the well's name followed by a space; the name is cut out at
            // that space.
            shown.push_back(s.lines[0].substr(0, s.lines[0].find(' ')));
            EXPECT_NE(s.lines[0].find("sqrt(Cur - 0.36) + 0 * D1 | "), std::string::npos) << r.name << s.lines[0];
        }
        EXPECT_EQ(shown, r.wells) << r.name;
        // Skip-all silences the rest of the run, so the one transformation report is the only
        // report of any pass.
        if (r.answers.front() == kStatusIgnoreAll) {
            EXPECT_EQ(report.shown.size(), 1u) << r.name << ": later errors of the run are skipped silently";
        }
        const double d1 = f.p.wells[static_cast<std::size_t>(W("D1"))].data;
        if (r.committed) {
            EXPECT_NEAR(d1, 0.2, 1e-12) << r.name;
            // Only D1 has a data value after a committed transformation, so dataCount is 1.
            EXPECT_EQ(f.p.dataCount, 1) << r.name;
        } else {
            EXPECT_EQ(d1, NoValue) << r.name << ": an aborted transformation commits nothing";
            EXPECT_EQ(f.p.dataCount, 0) << r.name;
        }
    }
}

TEST(QDocRecalc, BlankingAndCalibrationErrorsGoToTheReport)
{
    RecalcPlate f;
    f.p.blankExpr = "nothere";
    f.p.calibr.SetParams(cmLinear, 0, 0, {10, 20, 40}, 0, 0.0, 1.0);  // four levels, three given
    // The first answer skips the blanking error and the second aborts at the calibration, ending
    // the run before the calculations.
    ScriptedReport report({kStatusIgnoreThis, kStatusAbort});
    f.doc.CalculatePlate(&report);
    ASSERT_EQ(report.shown.size(), 2u);
    EXPECT_EQ(report.shown[0].title, "Blanking error.");
    EXPECT_EQ(report.shown[0].lines, (std::vector<std::string>{"gblank | nothere | Variable \"nothere\" not found."}));
    EXPECT_EQ(report.shown[1].title, "Calibration error.");
    ASSERT_EQ(report.shown[1].lines.size(), 1u);
    EXPECT_EQ(report.shown[1].lines[0], "Concentrations missing.");
    EXPECT_EQ(f.p.calibr.state, csNotCalculated) << "an aborted fit is thrown away";
    EXPECT_EQ(f.p.calculations.ResultCount(), 0);
    EXPECT_EQ(f.p.dataCount, 0) << "the failed blank gave no data values";
}

TEST(QDocRecalc, AStoredCalibrationIsNotRefitted)
{
    RecalcPlate f;
    f.doc.CalculatePlate();
    ASSERT_EQ(f.p.calibr.state, csValid);
    // After Remember, the fitted parameters are kept, and later runs do not fit again.
    f.p.calibr.Remember();
    const std::vector<double> params = f.p.calibr.results;
    // New standards' values: a refit would change the line.
    f.doc.SetPlateValue(0.95, W("B4"), true);
    ScriptedReport report;
    f.doc.CalculatePlate(&report);
    EXPECT_TRUE(report.shown.empty());
    EXPECT_EQ(f.p.calibr.results, params);
    EXPECT_NEAR(f.Conc(0), 30.0, 1e-9);
}

TEST(QDocRecalc, BusyIndicatorRestsWhileAReportIsOpen)
{
    std::string trace;
    DocShell saved = GetDocShell();
    // Each hook appends one mark: S start, E stop, ( suspend, ) resume, . tick.
    GetDocShell().startBusy = [&] { trace += "S"; };
    GetDocShell().stopBusy = [&] { trace += "E"; };
    GetDocShell().suspendBusy = [&] { trace += "("; };
    GetDocShell().resumeBusy = [&] { trace += ")"; };
    GetDocShell().busyTick = [&] { trace += "."; };
    ScriptedReport* made = nullptr;
    // With no report passed to CalculatePlate, the run asks the shell for one; this report aborts
    // at the first error.
    GetDocShell().makeStatusReport = [&] {
        auto r = std::make_unique<ScriptedReport>(std::deque<int>{kStatusAbort});
        made = r.get();
        return r;
    };
    RecalcPlate f;
    f.p.calculations.definitions = {{"fct1", "nothere"}};
    f.doc.CalculatePlate();
    // Restored before any assertion, because the hooks capture local variables by reference and
    // must not outlive this test.
    GetDocShell() = saved;
    ASSERT_NE(made, nullptr) << "the shell's report was used";
    EXPECT_EQ(trace.front(), 'S');
    EXPECT_EQ(trace.back(), 'E');
    // "()E" shows the indicator suspended while the report was open, resumed, and only then
    // stopped.
    EXPECT_NE(trace.find("()E"), std::string::npos) << trace;
}

TEST(QDocRecalc, TheBlankingCommandBlanksAndLeavesMeasuredDataAlone)
{
    // Data mode 0: the data values are the measured values; nothing is subtracted, nothing
    // evaluated, nothing reported.
    RecalcPlate f;
    // In data mode 0 the blanking command leaves C1 at its measured 0.35, sends nothing and leaves
    // the document clean.
    f.p.ResetDataToMeasured();
    f.p.blankExpr = "0.05";
    f.doc.SetDirty(false);
    f.Take();
    ScriptedReport report;
    EXPECT_EQ(f.doc.CalculateBlanking(&report), 1);
    EXPECT_DOUBLE_EQ(f.p.wells[static_cast<std::size_t>(W("C1"))].data, 0.35);
    EXPECT_EQ(f.p.dataCount, f.p.measuredCount);
    EXPECT_TRUE(report.shown.empty());
    EXPECT_TRUE(f.Take().empty());
    EXPECT_FALSE(f.doc.IsDirty());

    // Simple blanking: the blank is subtracted and the views told.
    RecalcPlate g;
    // In the default mode the blank is subtracted, 0.35 − 0.05 = 0.30, and the views hear one
    // plate change.
    EXPECT_EQ(g.doc.CalculateBlanking(&report), 1);
    EXPECT_NEAR(g.p.wells[static_cast<std::size_t>(W("C1"))].data, 0.30, 1e-12);
    EXPECT_EQ(g.Take(), (std::vector<Heard>{kChanged}));
    EXPECT_TRUE(g.doc.IsDirty());
    EXPECT_TRUE(report.shown.empty());
}

}  // namespace
}  // namespace vyn
