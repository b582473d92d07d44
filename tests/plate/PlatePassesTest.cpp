/*
 * Tests QPlate's evaluation passes: blanking and transformation into data values, named
 * calculations, validation, the plate's verdict, and the invalidations that drop their results.
 * Blanking and transformation compute values as pending; CommitPending(true) makes them the wells'
 * data values and CommitPending(false) discards them. CalcBlanking and CalcTransformation return 1
 * on success and 2 on failure, leaving passErrorText and passErrorPos, while wellCursor marks
 * where a transformation stopped. The change record rst is reset before each check so that it
 * shows only what the call under test did. A data pass runs in order: ClearDataValues with a mode,
 * CalcBlanking, optionally CalcTransformation, then CommitPending.
 */
#include <gtest/gtest.h>

#include "evaluator/NoValue.h"
#include "plate/QPlate.h"
#include "PlateTestUtil.h"

namespace vyn {
namespace {

// Measured values 0.1 .. in wells 0..9; wells 10.. are empty.
struct PassPlate : ::testing::Test {
    // The plate under test; gtest builds a fresh fixture for every TEST_F, so no test sees
    // another's passes.
    QPlate p;
    void SetUp() override
    {
        // All 96 wells start missing; the loop then gives well i the value 0.1 * (i + 1), so well
        // 0 holds 0.1 and well 9 holds 1.0.
        std::vector<double> values(96, NoValue);
        for (int i = 0; i < 10; ++i) values[static_cast<std::size_t>(i)] = 0.1 * (i + 1);
        p.SetMeasuredValues(values);
        // Clears the change record left by setting the measured values, so later checks of rst see
        // only the test's own calls.
        p.rst.Reset(0);
    }
    // Reads the committed data value of well i, which stays NoValue until a pass is committed.
    double Data(int i) const { return p.wells[static_cast<std::size_t>(i)].data; }
};

TEST_F(PassPlate, SimpleBlankingSubtractsTheBlankFromEveryMeasuredWell)
{
    p.ClearDataValues(dmSimple);
    // A1 is well 0, so the blank is 0.1 / 2 = 0.05, and each data value is its measured value
    // minus 0.05.
    p.blankExpr = "A1 / 2";  // measured 0.1 while blanking
    ASSERT_EQ(p.CalcBlanking(), 1) << p.passErrorText;
    p.CommitPending(true);
    EXPECT_DOUBLE_EQ(p.blankValue.Number(), 0.05);
    EXPECT_EQ(p.currentBlank, &p.blankValue);
    EXPECT_DOUBLE_EQ(Data(0), 0.1 - 0.05);
    EXPECT_DOUBLE_EQ(Data(9), 1.0 - 0.05);
    // Well 10 had no measured value and stays missing, so dataCount counts only the ten measured
    // wells.
    EXPECT_EQ(Data(10), NoValue);
    EXPECT_EQ(p.dataCount, 10);
    EXPECT_EQ(p.wellCursor, 0);
    EXPECT_TRUE(p.rst.DataChanged());
    EXPECT_TRUE(p.rst.WellChanged(9));
}

TEST_F(PassPlate, BlankingFailuresKeepTheirMessageAndCommitNothing)
{
    // Each row is a blank expression that must fail; position is the expected passErrorPos, and 11
    // is the length of "1 + nothere".
    const struct {
        const char* name;
        const char* expr;
        const char* message;
        int position;
    } rows[] = {
        {"empty", "", "Definition is missing.", 0},
        {"vector", "A1A2", "Expression evaluates as a vector.", 0},
        {"text", "\"x\"", "Expression evaluates as a text.", 0},
        {"no value", "A12", "Expression yields non-value", 0},
        {"unknown name", "1 + nothere", "Variable \"nothere\" not found.", 11},
    };
    for (const auto& r : rows) {
        p.ClearDataValues(dmSimple);
        p.blankExpr = r.expr;
        EXPECT_EQ(p.CalcBlanking(), 2) << r.name;
        EXPECT_EQ(p.passErrorText, r.message) << r.name;
        EXPECT_EQ(p.passErrorPos, r.position) << r.name;
        EXPECT_TRUE(p.blankValue.IsError()) << r.name;
        // Committing with false after a failure leaves every data value missing and dataCount at
        // 0.
        p.CommitPending(false);
        EXPECT_EQ(p.dataCount, 0) << r.name;
        EXPECT_EQ(Data(0), NoValue) << r.name;
        // The test expects -1 when an expression refers to gblank after the blanking failed.
        EXPECT_EQ(test::PlateEval(p).Run("gblank"), -1) << r.name << ": a failed blank is not usable";
    }
}

TEST_F(PassPlate, GeneralBlankingLeavesTheDataToTheTransformation)
{
    // In general mode an empty blanking succeeds, and the transformation alone produces the data
    // values.
    p.ClearDataValues(dmGeneral);
    p.blankExpr = "";
    ASSERT_EQ(p.CalcBlanking(), 1) << "an empty blanking is allowed with a transformation";
    // Cur is the well's value and col() its column: well 0 gives 0.1 * 10 + 0 = 1.0, and well 3
    // gives 0.4 * 10 + 3 = 7.0.
    p.transformExpr = "Cur * 10 + col()";
    ASSERT_EQ(p.CalcTransformation(false), 1) << p.passErrorText;
    p.CommitPending(true);
    EXPECT_DOUBLE_EQ(Data(0), 1.0);
    EXPECT_DOUBLE_EQ(Data(3), 4.0 + 3);
    EXPECT_EQ(Data(10), NoValue) << "NoValue stays missing";
    EXPECT_EQ(p.dataCount, 10);
}

TEST_F(PassPlate, TransformationStopsAtAFailingWellAndResumes)
{
    p.ClearDataValues(dmGeneral);
    p.blankExpr = "0.1";
    ASSERT_EQ(p.CalcBlanking(), 1);
    // The fifth well (index 4) yields a text.
    p.transformExpr = "(row() * 12 + col() = 4) ? \"t\" : Cur - gblank";
    // The first call stops at well 4 and returns 2, leaving the cursor one past it at 5.
    ASSERT_EQ(p.CalcTransformation(false), 2);
    EXPECT_EQ(p.wellCursor, 5) << "the failing well is cursor - 1";
    EXPECT_EQ(p.passErrorText, "Expression evaluates as a text.");
    // The second call starts at the cursor, so wells 0 to 3 are not evaluated again, and well 4
    // stays missing after the commit.
    ASSERT_EQ(p.CalcTransformation(false), 1) << "resumes with the sixth well";
    p.CommitPending(true);
    EXPECT_DOUBLE_EQ(Data(3), 0.4 - 0.1);
    EXPECT_EQ(Data(4), NoValue);
    EXPECT_DOUBLE_EQ(Data(5), 0.6 - 0.1);
    EXPECT_EQ(p.wellCursor, 0);

    // With errors skipped the pass runs through and the well stays missing.
    p.InvalidateAll();
    ASSERT_EQ(p.CalcBlanking(), 1);
    // Passing true skips failing wells: the pass returns 1 and dataCount is 9, the ten measured
    // wells minus well 4.
    EXPECT_EQ(p.CalcTransformation(true), 1);
    p.CommitPending(true);
    EXPECT_EQ(Data(4), NoValue);
    EXPECT_EQ(p.dataCount, 9);
}

TEST_F(PassPlate, TransformationErrorKeepsItsPosition)
{
    p.ClearDataValues(dmGeneral);
    p.CalcBlanking();
    p.transformExpr = "Cur + nothere";
    ASSERT_EQ(p.CalcTransformation(false), 2);
    // The failure comes at well 0, so the cursor is 1.
    EXPECT_EQ(p.wellCursor, 1);
    EXPECT_EQ(p.passErrorText, "Variable \"nothere\" not found.");
    // 13 is the length of "Cur + nothere", as with the blanking failure above.
    EXPECT_EQ(p.passErrorPos, 13);
    // The global flag is expected false even after an evaluation that failed.
    EXPECT_FALSE(gPlateLevelEvaluation) << "the flag never outlives an evaluation";
    p.CommitPending(false);
    EXPECT_EQ(p.dataCount, 0);
}

TEST_F(PassPlate, EvalBlankRefreshesOnlyTheBlank)
{
    p.ClearDataValues(dmSimple);
    p.blankExpr = "0.05";
    p.CalcBlanking();
    p.CommitPending(true);
    p.currentBlank = nullptr;  // as after reading a plate file with its data values
    p.rst.Reset(0);
    p.blankExpr = "0.07";
    // EvalBlank returns 0 here and 1 for an empty expression; it only refreshes blankValue,
    // leaving the data values and rst unchanged.
    EXPECT_EQ(p.EvalBlank(), 0);
    EXPECT_DOUBLE_EQ(p.blankValue.Number(), 0.07);
    EXPECT_DOUBLE_EQ(Data(0), 0.1 - 0.05) << "data values stay";
    EXPECT_FALSE(p.rst.AnyChanged());
    p.blankExpr = "";
    EXPECT_EQ(p.EvalBlank(), 1);
}

TEST_F(PassPlate, CalculationsBuildOnEarlierOnes)
{
    // Definitions are evaluated in order and each sees the earlier names: x = 1, y = 2, z = 2 * A1
    // = 0.2, while the empty "e" fails, and the call returns -1.
    p.calculations.definitions = {{"x", "1"}, {"y", "x + 1"}, {"z", "y * A1"}, {"e", ""}};
    EXPECT_EQ(p.CalcCalculations(), -1);
    ASSERT_EQ(p.calculations.ResultCount(), 4);
    EXPECT_EQ(p.calculations.results[1].Number(), 2.0);
    EXPECT_DOUBLE_EQ(p.calculations.results[2].Number(), 0.2);
    EXPECT_EQ(p.calculations.results[1].Name(), "y");
    EXPECT_EQ(p.calculations.errorPositions[1], -1);
    EXPECT_TRUE(p.calculations.results[3].IsError());
    EXPECT_EQ(p.calculations.errorTexts[3], "Empty expression.");
    EXPECT_TRUE(p.rst.CalculationsChanged());

    p.rst.Reset(0);
    // With every definition already evaluated there is nothing pending, so the call returns 0 and
    // records no change.
    EXPECT_EQ(p.CalcCalculations(), 0) << "nothing pending";
    EXPECT_FALSE(p.rst.AnyChanged());

    // A pending definition added later is evaluated alone.
    p.calculations.definitions.push_back({"w", "z * 10"});
    EXPECT_EQ(p.CalcCalculations(), 1);
    EXPECT_DOUBLE_EQ(p.calculations.results[4].Number(), 2.0);
}

TEST_F(PassPlate, AFailedCalculationIsNotFoundByLaterOnes)
{
    // x fails, so it is not found when y is evaluated; position 5 is the length of "x + 1".
    p.calculations.definitions = {{"x", "nothere"}, {"y", "x + 1"}};
    EXPECT_EQ(p.CalcCalculations(), -1);
    EXPECT_EQ(p.calculations.errorTexts[0], "Variable \"nothere\" not found.");
    EXPECT_EQ(p.calculations.errorTexts[1], "Variable \"x\" not found.");
    EXPECT_EQ(p.calculations.errorPositions[1], 5) << "where the evaluator stopped";
}

TEST_F(PassPlate, NothingToCalculateWithoutValues)
{
    // A plate without measured values evaluates neither calculations nor validations, and both
    // calls return 0.
    QPlate empty;
    empty.calculations.definitions = {{"x", "1"}};
    empty.validations.definitions = {{"v", "1"}};
    EXPECT_EQ(empty.CalcCalculations(), 0);
    EXPECT_EQ(empty.CalcValidation(), 0);
    EXPECT_EQ(empty.calculations.ResultCount(), 0);
}

TEST_F(PassPlate, ValidationVerdicts)
{
    const struct {
        const char* name;
        TwostrArray defs;
        int answer;
        int validity;
    } rows[] = {
        {"all non-zero", {{"a", "1"}, {"b", "A1 > 0"}}, 1, pvValid},
        {"one zero", {{"a", "1"}, {"b", "0"}}, 1, pvInvalid},
        {"a text", {{"a", "1"}, {"b", "\"yes\""}}, -1, pvError},
        {"no value", {{"a", "A12"}}, -1, pvError},
        {"a vector", {{"a", "A1A2"}}, -1, pvError},
        {"a failure", {{"a", "1/0"}}, -1, pvError},
    };
    for (const auto& r : rows) {
        // Dropping the previous verdict makes the next CalcValidation evaluate the new
        // definitions.
        p.InvalidateValidation();
        p.validations.definitions = r.defs;
        EXPECT_EQ(p.CalcValidation(), r.answer) << r.name;
        EXPECT_EQ(p.validity, r.validity) << r.name;
    }
    p.InvalidateValidation();
    p.validations.definitions = {{"a", "\"yes\""}};
    p.CalcValidation();
    // A text result is reported as not numeric, at position 0.
    EXPECT_EQ(p.validations.errorTexts[0], "Value must be numeric.");
    EXPECT_EQ(p.validations.errorPositions[0], 0);
}

// The verdict every display shows: a plate whose concentrations come from a curve it does not
// have (the curve failed, or there never was one) is never valid, while its conditions keep the
// values the language gives them.
TEST_F(PassPlate, VerdictOfAPlateWithoutItsCurve)
{
    // Which parts of the plate each row sets up, and so whether the verdict depends on the curve.
    enum Needs { nothing, standards, quantitative, standardsAndQuantitative, qualitativeOnly };
    const char* const failed = "Calibration error. Not enough points.";
    const char* const missing = "Calibration error. Calibration not available.";
    const struct {
        const char* name;
        Needs needs;
        int curve;
        int validity;
        int verdict;
        const char* reason;
    } rows[] = {
        {"standards, failed curve, conditions hold", standards, csFailed, pvValid, pvError, failed},
        {"standards, failed curve, a condition fails", standards, csFailed, pvInvalid, pvError, failed},
        {"standards, failed curve, a condition in error", standards, csFailed, pvError, pvError, failed},
        {"standards, failed curve, not validated", standards, csFailed, pvNotValidated, pvNotValidated, ""},
        {"standards, curve fitted", standards, csValid, pvValid, pvValid, ""},
        {"standards, curve never calculated", standards, csNotCalculated, pvValid, pvError, missing},
        {"quantitative sample, failed curve", quantitative, csFailed, pvValid, pvError, failed},
        {"quantitative sample, no curve", quantitative, csNotCalculated, pvValid, pvError, missing},
        {"quantitative sample, no curve, a condition fails", quantitative, csNotCalculated, pvInvalid,
         pvError, missing},
        {"quantitative sample, no curve, not validated", quantitative, csNotCalculated, pvNotValidated,
         pvNotValidated, ""},
        {"quantitative sample, curve fitted", quantitative, csValid, pvInvalid, pvInvalid, ""},
        {"standards and quantitative sample, failed curve", standardsAndQuantitative, csFailed, pvValid,
         pvError, failed},
        {"standards and quantitative sample, no curve", standardsAndQuantitative, csNotCalculated,
         pvValid, pvError, missing},
        {"standards and quantitative sample, curve fitted", standardsAndQuantitative, csValid, pvValid,
         pvValid, ""},
        {"qualitative sample only, failed curve", qualitativeOnly, csFailed, pvValid, pvValid, ""},
        {"qualitative sample only, no curve", qualitativeOnly, csNotCalculated, pvValid, pvValid, ""},
        {"nothing that needs a curve, failed curve", nothing, csFailed, pvInvalid, pvInvalid, ""},
        {"nothing that needs a curve, no curve", nothing, csNotCalculated, pvValid, pvValid, ""},
    };
    for (const auto& r : rows) {
        QPlate plate;
        // A fresh plate per row with every well at 0.5, so no row's sample or curve state reaches
        // the next.
        plate.SetMeasuredValues(std::vector<double>(96, 0.5));
        // Standards are in use when stdInUse points at the plate's own standard sample.
        if (r.needs == standards || r.needs == standardsAndQuantitative) plate.stdInUse = &plate.stdSample;
        if (r.needs == quantitative || r.needs == standardsAndQuantitative || r.needs == qualitativeOnly) {
            const bool quant = r.needs != qualitativeOnly;
            // A qualitative-only plate gets a QQSample instead, which the table shows does not
            // make the curve matter.
            QDesc* d = test::AddDesc(plate, quant ? skQuantitative : skQualitative, "X");
            std::unique_ptr<QSample> s;
            if (quant) s = std::make_unique<QNSample>(&plate);
            else s = std::make_unique<QQSample>(&plate);
            test::Lay(*s, d, {{0, 0}});
            s->LinkWells();
            ASSERT_EQ(plate.InsertSample(std::move(s), 0, false), 0) << r.name;
        }
        // The verdict combines the curve state with the stored validity: where a curve is needed a
        // failed one gives pvError with "Calibration error. " before its message, a missing one
        // gives "Calibration not available.", and pvNotValidated stays as it is.
        plate.calibr.state = r.curve;
        if (r.curve == csFailed) plate.calibr.message = "Not enough points.";
        plate.validity = r.validity;
        const QPlateVerdict v = plate.Verdict();
        EXPECT_EQ(v.validity, r.verdict) << r.name;
        EXPECT_EQ(v.reason, r.reason) << r.name;
    }

    // The conditions on concentrations hold, as a comparison with a missing value does.
    p.stdInUse = &p.stdSample;
    p.calibr.state = csFailed;
    p.calibr.message = "Trend conficts with definition.";
    // The concentrations come from a failed curve, yet the condition evaluates to 1.0, so validity
    // is pvValid while the verdict is still pvError.
    p.validations.definitions = {{"range", "catox(A1) >= 180 & catox(A1) <= 260"}};
    ASSERT_EQ(p.CalcValidation(), 1);
    EXPECT_EQ(p.validations.results[0].Number(), 1.0);
    EXPECT_EQ(p.validity, pvValid);
    EXPECT_EQ(p.Verdict().validity, pvError);
    EXPECT_EQ(p.Verdict().reason, "Calibration error. Trend conficts with definition.");
}

// What each kind of change throws away.
TEST_F(PassPlate, InvalidationCascade)
{
    // One qualitative sample on well 0, with a global qualitative definition, a calculation and a
    // validation, so that every stage has a result to drop.
    QDesc* d = test::AddDesc(p, skQualitative, "S");
    auto s = std::make_unique<QQSample>(&p);
    test::Lay(*s, d, {{0, 0}});
    s->LinkWells();
    QSample* sample = s.get();
    p.InsertSample(std::move(s), 0, false);
    p.globalQualDef = {{"r", "OD * 2"}};
    p.calculations.definitions = {{"c", "1"}};
    p.validations.definitions = {{"v", "1"}};

    // Runs the stages in pass order; samplesWithResults is counted by hand because Calculate alone
    // is not shown to change it.
    auto runAll = [&] {
        p.CalcCalculations();
        if (sample->Calculate()) ++p.samplesWithResults;
        p.CalcValidation();
    };
    struct State {
        bool calc, sample, valid;
    };
    auto state = [&] {
        return State{p.calculations.ResultCount() > 0, sample->resultState != rsNotCalculated,
                     p.validity != pvNotValidated};
    };
    // Each invalidation drops its own stage and every later one: validation alone, sample results
    // with validation, and calculations or all results with all three.
    const struct {
        const char* name;
        int (QPlate::*op)();
        State after;
    } rows[] = {
        {"validation", &QPlate::InvalidateValidation, {true, true, false}},
        {"sample results", &QPlate::InvalidateSampleResults, {true, false, false}},
        {"calculations", &QPlate::InvalidateCalculations, {false, false, false}},
        {"results", &QPlate::InvalidateResults, {false, false, false}},
    };
    for (const auto& r : rows) {
        runAll();
        ASSERT_EQ(p.validity, pvValid) << r.name;
        p.rst.Reset(0);
        // Returns 1 when it cleared something; the second call below returns 0.
        EXPECT_EQ((p.*r.op)(), 1) << r.name;
        const State st = state();
        EXPECT_EQ(st.calc, r.after.calc) << r.name;
        EXPECT_EQ(st.sample, r.after.sample) << r.name;
        EXPECT_EQ(st.valid, r.after.valid) << r.name;
        EXPECT_TRUE(p.rst.ValidationChanged()) << r.name;
        // The sample is recorded as changed only by the rows that drop its results.
        EXPECT_EQ(p.rst.SampleChanged(0), !r.after.sample) << r.name;
        EXPECT_EQ((p.*r.op)(), 0) << r.name << ": nothing left to clear";
    }
    EXPECT_EQ(p.samplesWithResults, 0);

    // A calculation that the next pass evaluates again sees the current values.
    runAll();
    // After invalidation the next CalcCalculations evaluates the definition again, so the edited
    // text gives 5.
    p.InvalidateCalculations();
    p.calculations.definitions[0].text = "5";
    p.CalcCalculations();
    EXPECT_EQ(p.calculations.results[0].Number(), 5.0);
}

TEST_F(PassPlate, DataInvalidationDropsBlankAndDataValuesOnly)
{
    // Before ClearDataValues sets a mode there are no data values to drop, so the call returns 0.
    EXPECT_EQ(p.InvalidateDataValues(), 0) << "data mode 0 keeps the data values";
    p.ClearDataValues(dmSimple);
    p.blankExpr = "0.05";
    p.CalcBlanking();
    p.CommitPending(true);
    p.calculations.definitions = {{"c", "1"}};
    p.CalcCalculations();
    p.rst.Reset(0);
    // Drops the blank, the data values and dataCount and marks the wells changed, while
    // calculation results stay until InvalidateAll.
    EXPECT_GT(p.InvalidateDataValues(), 0);
    EXPECT_EQ(p.currentBlank, nullptr);
    EXPECT_EQ(p.dataCount, 0);
    EXPECT_EQ(Data(0), NoValue);
    EXPECT_TRUE(p.rst.WellChanged(0));
    EXPECT_EQ(p.calculations.ResultCount(), 1) << "results go through InvalidateAll";
    p.InvalidateAll();
    EXPECT_EQ(p.calculations.ResultCount(), 0);
}

TEST_F(PassPlate, SamplesAfterAFixedOneLoseTheirResults)
{
    // Three samples on wells of rows 0, 1 and 2; the last argument i < 2 is true for the first
    // two, and the tests treat those as fixed.
    QDesc* d = test::AddDesc(p, skQualitative, "S");
    p.globalQualDef = {{"r", "1"}};
    QSample* s[3];
    for (int i = 0; i < 3; ++i) {
        auto q = std::make_unique<QQSample>(&p);
        test::Lay(*q, d, {{i, 0}});
        q->LinkWells();
        s[i] = q.get();
        p.InsertSample(std::move(q), i, i < 2);
    }
    for (QSample* q : s)
        if (q->Calculate()) ++p.samplesWithResults;
    // Sample 2 was not inserted as fixed, so nothing after it is cleared; after sample 0 both
    // later samples lose their results, leaving one of three.
    EXPECT_EQ(p.InvalidateSamplesAfter(2), 0) << "only after a fixed sample";
    EXPECT_EQ(p.InvalidateSamplesAfter(0), 1);
    EXPECT_EQ(s[0]->resultState, rsCalculated);
    EXPECT_EQ(s[1]->resultState, rsNotCalculated);
    EXPECT_EQ(s[2]->resultState, rsNotCalculated);
    EXPECT_EQ(p.samplesWithResults, 1);
    EXPECT_EQ(p.ClearSampleResult(0), 1);
    EXPECT_EQ(p.ClearSampleResult(0), 0);
    // Clearing an already-cleared sample or an index beyond the three samples returns 0.
    EXPECT_EQ(p.ClearSampleResult(7), 0);
    EXPECT_EQ(p.samplesWithResults, 0);
}

}  // namespace
}  // namespace vyn
