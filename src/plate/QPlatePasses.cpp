// The calculation passes of the plate and the invalidations that throw away what a change
// has made stale. No pass raises: every failure stays beside the result it concerns.
#include "evaluator/EvalErrors.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "evaluator/TEvaluator.h"
#include "platform/core/StringTable.h"
#include "plate/QPlate.h"

namespace vyn {

namespace {

constexpr int kErrIsVector = 1440;
constexpr int kErrIsText = 1441;
constexpr int kErrNonValue = 1442;
constexpr int kErrDefinitionMissing = 1443;
constexpr int kCalibrationError = 1454;
constexpr int kCalibrationNotAvailable = 1616;
constexpr int kValueIsMissing = 1489;
constexpr int kRestsOnMissingValue = 1490;

// What a result's truth was taken from, as Show status names it: "CTRL1.conc is missing", or
// "x rests on a missing value" for a result read that itself rests on one.
std::string MissingTruthText(const std::vector<TEvaluator::MissingTruth>& truths)
{
    // Joins one formatted text per truth with ", ", so two truths give "first, second"; each uses
    // the rests-on text when that truth itself rested on a missing value, and the is-missing text
    // otherwise, with the truth's name filled in.
    std::string text;
    for (const TEvaluator::MissingTruth& t : truths) {
        if (!text.empty()) text += ", ";
        text += FormatWithArg(GetResString(t.behind ? kRestsOnMissingValue : kValueIsMissing), t.name.c_str());
    }
    return text;
}

// Sets the plate-level flag for exactly one evaluation, also when it ends in an exception.
class PlateLevelScope {
public:
    // While the flag is set, QSample::WellValue reads each well's measured value instead of its
    // data value, which is what the blank and transformation passes write.
    PlateLevelScope() { gPlateLevelEvaluation = true; }
    ~PlateLevelScope() { gPlateLevelEvaluation = false; }
    PlateLevelScope(const PlateLevelScope&) = delete;
    PlateLevelScope& operator=(const PlateLevelScope&) = delete;
};

// Only the blank and transformation expressions go through here; the calculation and validation
// passes call Evaluate directly and so see data values.
int EvaluatePlateLevel(TEvaluator& ev, const std::string& text)
{
    PlateLevelScope scope;
    return ev.Evaluate(text);
}

}  // namespace

// Clearing currentBlank lets NeedsDataPasses report open work again.
void QPlate::ForgetBlank()
{
    currentBlank = nullptr;
    blankValue.SetErrorFlag(false);
    rst.SetDataChanged();
}

// Computed data values are dropped first, entered ones stay, then a pending array of NoValue per
// well is made for RunBlank to fill; returns 1 when the blank succeeded and 2 when it failed, with
// the text in passErrorText.
int QPlate::CalcBlanking()
{
    InvalidateDataValues();
    passErrorPos = -1;
    fPending.assign(static_cast<std::size_t>(wellCount), NoValue);
    fHasPending = true;
    return RunBlank(true) == 0 ? 1 : 2;
}

// Checks the blank expression without filling pending values or signalling a data change; returns
// 0 for success, 1 for failure.
int QPlate::EvalBlank()
{
    return RunBlank(false);
}

int QPlate::RunBlank(bool fill)
{
    TEvaluator ev;
    ev.AddVarPool(this);
    ev.AddFuncPool(this);
    // -1 keeps the cursor off every well while the blank runs; CalcTransformation's wells start at
    // cursor 1.
    wellCursor = -1;
    const int answer = EvaluatePlateLevel(ev, blankExpr);
    std::string errorText;
    int errorPos = 0;
    if (answer < 0) {
        errorText = QExcErr().GetText();
        errorPos = static_cast<int>(ev.CursorOffset());
    }
    // The result and currentBlank are kept even when the evaluation failed, so NeedsDataPasses
    // reports no open work until ForgetBlank runs.
    blankValue = ev.Result();
    wellCursor = 0;
    currentBlank = &blankValue;
    blankValue.SetErrorFlag(false);
    passErrorPos = 0;
    if (fill) rst.SetDataChanged();

    if (answer == 0) {
        // In the general data mode any successful result is accepted and nothing is subtracted.
        if (dataMode == dmGeneral) return 0;
        if (blankValue.IsNumber() && blankValue.Number() != NoValue) {
            if (fill) {
                const double blank = blankValue.Number();
                // Only wells with a measurement get a pending value: a reading of 0.850 with a
                // blank of 0.050 becomes 0.800; the others stay NoValue and CommitPending skips
                // them.
                for (int i = 0; i < wellCount; ++i) {
                    const double m = wells[static_cast<std::size_t>(i)].measured;
                    if (m != NoValue) fPending[static_cast<std::size_t>(i)] = m - blank;
                }
            }
            return 0;
        }
        blankValue.SetErrorFlag(true);
        // A missing number, or any result that is neither number, vector nor text, gets the
        // general non-value text.
        passErrorText = GetResStringStd(blankValue.IsVector() ? kErrIsVector
                                        : blankValue.IsText() ? kErrIsText
                                                              : kErrNonValue);
        return 1;
    }
    if (answer == 1) {
        if (dataMode == dmGeneral) return 0;
        blankValue.SetErrorFlag(true);
        passErrorText = GetResStringStd(kErrDefinitionMissing);
        return 1;
    }
    // Only this branch, taken for any answer other than 0 and 1, reports a position in the
    // expression.
    passErrorPos = errorPos;
    passErrorText = errorText;
    blankValue.SetErrorFlag(true);
    return 1;
}

int QPlate::CalcTransformation(bool skipErrors)
{
    // Allocated here only when no blanking ran first, so the transformation can overwrite blank
    // differences or run alone.
    if (!fHasPending) {
        fPending.assign(static_cast<std::size_t>(wellCount), NoValue);
        fHasPending = true;
    }
    TEvaluator ev;
    ev.AddVarPool(this);
    ev.AddFuncPool(this);
    passErrorPos = 0;
    // Each call resumes after the cursor: with a failure at well index 10 the cursor stays at 11,
    // and the next call starts at well index 11; passing the last well resets the cursor to 0 and
    // returns 1.
    if (wellCursor < 0) wellCursor = 0;
    for (;;) {
        ++wellCursor;
        if (wellCursor > wellCount) {
            wellCursor = 0;
            return 1;
        }
        const std::size_t well = static_cast<std::size_t>(wellCursor - 1);
        const int answer = EvaluatePlateLevel(ev, transformExpr);
        if (answer == 0) {
            const TStackVal& r = ev.Result();
            if (r.IsNumber()) {
                // A number, missing or not, replaces the pending value; results of other kinds
                // leave it unchanged.
                fPending[well] = r.Number();
            } else if (r.IsVector() || r.IsText()) {
                // With skipErrors the failing well keeps its earlier pending value, the blank
                // difference or NoValue.
                if (skipErrors) continue;
                passErrorText = GetResStringStd(r.IsVector() ? kErrIsVector : kErrIsText);
                return 2;
            }
        } else if (answer == 1) {
            if (skipErrors) continue;
            passErrorText = GetResStringStd(kErrDefinitionMissing);
            return 2;
        } else {
            if (skipErrors) continue;
            passErrorText = QExcErr().GetText();
            passErrorPos = static_cast<int>(ev.CursorOffset());
            return 2;
        }
    }
}

void QPlate::CommitPending(bool apply)
{
    // Copying needs both apply and a pending array; either way the cursor returns to 0 and the
    // array is released, so the next pass allocates afresh.
    if (fHasPending && apply) {
        const std::size_t n = std::min(fPending.size(), wells.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (fPending[i] == NoValue) continue;
            QWellRecord& w = wells[i];
            // What the user entered is the plate's data; the passes fill only the other wells.
            if (w.entered) continue;
            // dataCount grows only for wells that were empty, so replacing an earlier computed
            // value keeps the count.
            if (w.data == NoValue) ++dataCount;
            w.data = fPending[i];
            rst.MarkWell(static_cast<int>(i));
        }
    }
    wellCursor = 0;
    fPending.clear();
    fPending.shrink_to_fit();
    fHasPending = false;
}

int QPlate::RecalcCalibration()
{
    // Without a standard in use no change is signalled here; with one, its wells supply the
    // entries and only a nonzero answer marks the calibration changed.
    if (!stdInUse) return calibr.Recalc(nullptr);
    const std::vector<QCalEntry> entries = stdInUse->CalibrationEntries();
    const int answer = calibr.Recalc(&entries);
    if (answer != 0) rst.SetCalibrationChanged();
    return answer;
}

int QPlate::CalcDefinitions(QDefinitionList& list, bool validation)
{
    // A plate with neither measured nor data values, or a list with no pending definition, gets no
    // pass and 0.
    if ((measuredCount == 0 && dataCount == 0) || !list.HasPending()) return 0;
    if (validation) rst.SetValidationChanged();
    else rst.SetCalculationsChanged();

    TEvaluator ev;
    ev.AddVarPool(this);
    ev.AddFuncPool(this);
    bool failed = false;
    bool allValid = true;
    while (list.HasPending()) {
        // Each pending definition gets its result slot here, so the loop ends once every
        // definition has a result; one evaluator serves them all.
        const std::size_t k = static_cast<std::size_t>(list.AppendResult());
        // A copy: the evaluation reads the list's earlier results, never this definition.
        const std::string text = list.definitions[k].text;
        const int answer = ev.Evaluate(text);
        TStackVal& r = list.results[k];
        if (answer == 0) {
            r = ev.Result();
            r.SetErrorFlag(false);
            // The value stays the language's; the note says it cannot vouch for a verdict.
            r.SetRestsOnMissing(!ev.MissingTruths().empty());
            list.missingTexts[k] = MissingTruthText(ev.MissingTruths());
            if (validation) {
                // In validation a result must be a present number: 0 fails the test, any other
                // number passes, and a text or missing number is an error.
                if (r.IsNumber() && r.Number() != NoValue) {
                    if (r.Number() == 0.0) allValid = false;
                } else {
                    r.SetErrorFlag(true);
                    list.errorTexts[k] = GetResStringStd(kErrValueNotNumeric);
                    list.errorPositions[k] = 0;
                    failed = true;
                }
            }
        } else if (answer == 1) {
            r.SetErrorFlag(true);
            list.errorTexts[k] = GetResStringStd(kErrEmptyExpression);
            list.errorPositions[k] = 0;
            failed = true;
        } else {
            r.SetErrorFlag(true);
            list.errorTexts[k] = QExcErr().GetText();
            list.errorPositions[k] = static_cast<int>(ev.CursorOffset());
            failed = true;
        }
    }
    // Any error wins over any zero: results 1 and 0 give pvInvalid, 1 and a text give pvError, all
    // nonzero give pvValid.
    if (validation) validity = failed ? pvError : allValid ? pvValid : pvInvalid;
    return failed ? -1 : 1;
}

int QPlate::CalcCalculations()
{
    return CalcDefinitions(calculations, false);
}

int QPlate::CalcValidation()
{
    return CalcDefinitions(validations, true);
}

bool QPlate::NeedsCalibration() const
{
    if (stdInUse) return true;
    for (int i = 0; i < sampleCount; ++i) {
        const QSample* s = samples[static_cast<std::size_t>(i)].get();
        if (s && s->kind == skQuantitative) return true;
    }
    return false;
}

QPlateVerdict QPlate::Verdict() const
{
    QPlateVerdict verdict;
    verdict.validity = validity;
    // A condition whose truth was taken from a missing value (a comparison with it holds, as
    // calculations and categories rely on) does not vouch for the test: the test is not valid,
    // and the conditions say what was missing.
    if (validity == pvValid || validity == pvInvalid) {
        // Each such condition adds its missing text and its name in brackets, joined with "; ";
        // the loop stops at the shorter array.
        for (std::size_t k = 0; k < validations.results.size() && k < validations.missingTexts.size(); ++k) {
            if (!validations.results[k].RestsOnMissing()) continue;
            if (!verdict.missing.empty()) verdict.missing += "; ";
            verdict.missing += validations.missingTexts[k] + " (" + validations.results[k].Name() + ")";
        }
        if (!verdict.missing.empty()) verdict.validity = pvInvalid;
    }
    // Without its curve every concentration is missing, and a comparison with a missing value
    // holds, so conditions on concentrations would all pass. The conditions keep their values
    // (stored methods rely on that rule); the test they would pass is an error, whether the
    // curve failed or was never there (no standards and no stored curve).
    if (validity != pvNotValidated && calibr.state != csValid && NeedsCalibration()) {
        verdict.validity = pvError;
        const std::string why = calibr.state == csFailed ? calibr.message
                                                         : GetResStringStd(kCalibrationNotAvailable);
        verdict.reason = GetResStringStd(kCalibrationError);
        if (!why.empty()) verdict.reason += " " + why;
    }
    return verdict;
}

int QPlate::InvalidateDataValues()
{
    // In the measured mode data values mirror the measured ones, so nothing computed exists to
    // drop.
    if (dataMode == dmMeasured) return 0;
    int changes = 0;
    if (currentBlank) {
        ForgetBlank();
        ++changes;
    }
    passErrorText.clear();
    // Only computed values go; dataCount is then recounted from the entered wells.
    if (dataCount != 0) {
        for (int i = 0; i < wellCount; ++i) {
            QWellRecord& w = wells[static_cast<std::size_t>(i)];
            if (w.data == NoValue || w.entered) continue;
            w.data = NoValue;
            rst.MarkWell(i);
            ++changes;
        }
        dataCount = EnteredDataCount();
    }
    return changes;
}

int QPlate::InvalidateValidation()
{
    // A change is signalled when clearing removed results or a verdict or results were there
    // before.
    const bool had = validity != pvNotValidated || validations.ResultCount() > 0;
    validity = pvNotValidated;
    if (validations.ClearResults() || had) rst.SetValidationChanged();
    return had ? 1 : 0;
}

int QPlate::ClearSampleResults()
{
    int cleared = 0;
    for (int i = 0; i < sampleCount; ++i) {
        QSample* s = samples[static_cast<std::size_t>(i)].get();
        if (s && s->ClearResults()) {
            rst.MarkSample(i);
            s->MarkWellsChanged();
            ++cleared;
        }
    }
    // Reset even for samples that had nothing to clear.
    samplesWithResults = 0;
    return cleared > 0 ? 1 : 0;
}

int QPlate::InvalidateSampleResults()
{
    const int a = ClearSampleResults();
    const int b = InvalidateValidation();
    return (a || b) ? 1 : 0;
}

int QPlate::InvalidateCalculations()
{
    int any = 0;
    if (calculations.ClearResults()) {
        rst.SetCalculationsChanged();
        any = 1;
    }
    // The call stays left of || so it always runs; the later stages are cleared even when the
    // calculations had results.
    return InvalidateSampleResults() || any;
}

int QPlate::InvalidateResults()
{
    int any = 0;
    if (calibr.Invalidate()) {
        rst.SetCalibrationChanged();
        any = 1;
    }
    return InvalidateCalculations() || any;
}

// Each invalidation clears its own stage and then every later one: data, then calibration,
// calculations, sample results and validation.
int QPlate::InvalidateAll()
{
    const int a = InvalidateDataValues();
    const int b = InvalidateResults();
    return (a || b) ? 1 : 0;
}

int QPlate::ClearSampleResult(int i)
{
    QSample* s = GetSample(i);
    if (!s || !s->ClearResults()) return 0;
    if (samplesWithResults > 0) --samplesWithResults;
    rst.MarkSample(i);
    s->MarkWellsChanged();
    return 1;
}

int QPlate::InvalidateSamplesAfter(int i)
{
    // Works only while some sample has results and i names a fixed sample; with fixedCount 3 and i
    // = 1, samples 2 onward are cleared. Returns 1 even if none had results.
    if (samplesWithResults == 0 || i < 0 || i >= fixedCount || i >= sampleCount) return 0;
    for (int j = i + 1; j < sampleCount; ++j) ClearSampleResult(j);
    InvalidateValidation();
    return 1;
}

}  // namespace vyn
