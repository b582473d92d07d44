// Read-only accounts of the plate's evaluation state for the "Status" list: the whole plate,
// one sample, the calibration. Nothing here changes the plate.
#include <cctype>
#include <string>

#include "document/QDoc.h"
#include "evaluator/FormatValueText.h"
#include "plate/PlateSettings.h"
#include "plate/QNSample.h"
#include "plate/Utilities.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {

// Ids of the report's labels in the string table, each read through Res; stCommentIndent also
// serves as the prefix that sets a line under the one above it.
enum SummaryText : int {
    stPlateTitle = 1460,
    stFile = 1461,
    stNoName = 1462,
    stMethod = 1463,
    stCommentIndent = 1464,
    stBlanking = 1465,
    stNotCalculated = 1466,
    stError = 1467,
    stCalibration = 1468,
    stOk = 1469,
    stCalculation = 1470,
    stValidation = 1471,
    stCalculationError = 1472,
    stValidTest = 1473,
    stInvalidTest = 1474,
    stYes = 1475,
    stNo = 1476,
    stValidValues = 1477,
    stMeasuredValues = 1478,
    stSampleTotal = 1479,
    stSamplesCalculated = 1480,
    stEnd = 1481,
    stFixedSampleTitle = 1482,
    stSeqSampleTitle = 1483,
    stLocalDefinition = 1484,
    stEvaluatesTo = 1485,
    stCalibrationTitle = 1486,
    stModel = 1487,
    stStatusOk = 1488,
};

// The list's value column holds what a 256-character buffer held.
constexpr std::size_t kValueLimit = 255;

std::string Res(int id)
{
    return GetResStringStd(id);
}

// An error value shows as the table's error label instead of formatted text; any other value is
// formatted and cut to at most kValueLimit bytes to fit the value column.
std::string ValueText(const TStackVal& value)
{
    if (value.IsError()) return Res(stError);
    return CutUtf8(FormatValueText(value), kValueLimit);
}

// The label's first "%d" (with an optional width, "%2d") replaced by the number. The
// table's text is data, so it is never handed to printf as a format.
std::string WithNumber(int id, int number)
{
    // Only the first '%' is looked at. For example, "Samples:%3d" with 7 reads width 3 and gives
    // "Samples:  7".
    const std::string pattern = Res(id);
    const std::size_t at = pattern.find('%');
    if (at == std::string::npos) return pattern;
    std::size_t p = at + 1;
    std::size_t width = 0;
    while (p < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[p])) && width < 100)
        width = width * 10 + static_cast<std::size_t>(pattern[p++] - '0');
    // With no 'd' after the '%' and its digits, the label comes back untouched. A width of four or
    // more digits also ends here: the digit loop stops once the width reaches 100, so the 'd' is
    // never met.
    if (p >= pattern.size() || pattern[p] != 'd') return pattern;
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return pattern.substr(0, at) + digits + pattern.substr(p + 1);
}

// Both the plate and calibration reports share this through a member pointer. When the dialogs
// give no report, nothing is filled or shown. The fill must come before Run, which displays what
// it holds.
void Run(IDocDialogs& ui, void (QDoc::*fill)(IStatusReport&) const, const QDoc& doc)
{
    std::unique_ptr<IStatusReport> report = ui.MakeInfoReport();
    if (!report) return;
    (doc.*fill)(*report);
    report->Run();
}

}  // namespace

// Sections come in a fixed order: header, blank value, calibration, calculations, validations,
// value counts, sample counts, closing line. Each section that appears ends with a blank line, and
// one whose condition fails leaves no trace.
void QDoc::FillPlateSummary(IStatusReport& r) const
{
    const QPlate& p = fPlate;
    r.SetTitle(Res(stPlateTitle));
    r.AddMessage(Res(stFile) + (HasDocPath() ? GetDocPath() : Res(stNoName)));
    r.AddMessage(Res(stMethod) + p.methodName);
    r.AddMessage(Res(stCommentIndent) + p.methodInfo);
    r.AddBlankLine();

    // The blank value is reported only when the data are not raw measurements.
    if (p.dataMode != dmMeasured) {
        if (!p.currentBlank) {
            r.AddMessage(Res(stBlanking) + Res(stNotCalculated));
        } else if (p.currentBlank->IsError()) {
            r.AddMessage(Res(stBlanking) + Res(stError));
        } else {
            r.AddMessage(Res(stBlanking));
            r.AddEntry(p.currentBlank->Name(), ValueText(*p.currentBlank));
        }
        r.AddBlankLine();
    }

    if (p.stdInUse) {
        std::string line = Res(stCalibration);
        // A calibration that is neither uncalculated nor valid shows its own message in place of a
        // status word.
        if (p.calibr.state == csNotCalculated) line += Res(stNotCalculated);
        else if (p.calibr.state == csValid) line += QCalibr::ModelName(p.calibr.model) + Res(stOk);
        else line += p.calibr.message;
        r.AddMessage(line);
        r.AddBlankLine();
    }

    const QDefinitionList& calc = p.calculations;
    if (calc.DefinitionCount() > 0) {
        // Results are listed only when every definition has one. A partial set reads as not
        // calculated rather than showing some names without values.
        if (calc.ResultCount() == calc.DefinitionCount()) {
            r.AddMessage(Res(stCalculation));
            for (int k = 0; k < calc.ResultCount(); ++k) {
                const std::size_t i = static_cast<std::size_t>(k);
                r.AddEntry(calc.definitions[i].name, ValueText(calc.results[i]));
            }
        } else {
            r.AddMessage(Res(stCalculation) + Res(stNotCalculated));
        }
        r.AddBlankLine();
    }

    const QDefinitionList& val = p.validations;
    if (val.DefinitionCount() > 0) {
        const QPlateVerdict verdict = p.Verdict();
        // Any validity not named below keeps the not-calculated text.
        int text = stNotCalculated;
        switch (verdict.validity) {
        case pvError: text = stCalculationError; break;
        case pvValid: text = stValidTest; break;
        case pvInvalid: text = stInvalidTest; break;
        default: break;
        }
        r.AddMessage(Res(stValidation) + Res(text));
        // Why, when no condition shows it, under the verdict as the comment is under the method.
        if (!verdict.reason.empty()) r.AddMessage(Res(stCommentIndent) + verdict.reason);
        for (int k = 0; k < val.ResultCount(); ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            const TStackVal& v = val.results[i];
            // A result without a matching definition falls back to the value's own name.
            const std::string name = i < val.definitions.size() ? val.definitions[i].name : v.Name();
            // An error shows the error label. A result resting on a missing value shows that
            // missing text, when one is stored. Otherwise only a numeric zero reads "no", and
            // anything else, non-numbers included, reads "yes".
            if (v.IsError()) r.AddEntry(name, Res(stError));
            else if (v.RestsOnMissing() && i < val.missingTexts.size()) r.AddEntry(name, val.missingTexts[i]);
            else r.AddEntry(name, Res(v.IsNumber() && v.Number() == 0.0 ? stNo : stYes));
        }
        r.AddBlankLine();
    }

    if (p.measuredCount != 0 || p.dataCount != 0) {
        r.AddMessage(WithNumber(stValidValues, p.dataCount));
        // The measured count is added only when it can differ from the valid count, outside
        // measured mode.
        if (p.dataMode != dmMeasured) r.AddMessage(WithNumber(stMeasuredValues, p.measuredCount));
        r.AddBlankLine();
    }

    if (p.sampleCount > 0) {
        r.AddMessage(WithNumber(stSampleTotal, p.sampleCount));
        r.AddMessage(WithNumber(stSamplesCalculated, p.samplesWithResults));
        r.AddBlankLine();
    }
    r.AddMessage(Res(stEnd));
}

void QDoc::FillSampleStatus(IStatusReport& r, int index) const
{
    const QSample* s = fPlate.GetSample(index);
    // An unknown index leaves the report as it was, without even a title.
    if (!s) return;
    std::string title;
    // A fixed sample is titled by its index in letters, a sequential one by its sequence number;
    // the identification follows either.
    if (s->IsFixed()) title = FormatWithArg(GetResString(stFixedSampleTitle), IndexToLetters(index).c_str());
    else title = WithNumber(stSeqSampleTitle, s->SeqNumber());
    r.SetTitle(title + s->ident);

    // The local-definition notice also covers a quantitative definition, which only a QNSample can
    // carry.
    const auto* quant = dynamic_cast<const QNSample*>(s);
    if (s->HasOwnDefinition() || (quant && quant->HasOwnQuantDefinition())) {
        r.AddMessage(Res(stLocalDefinition));
        r.AddBlankLine();
    }

    const QPlateSettings& settings = PlateSettings();
    switch (s->resultState) {
    case rsNotCalculated: r.AddMessage(Res(stNotCalculated)); break;
    case rsCalculated:
        // The last result is the headline value. With no results the label stands alone.
        r.AddMessage(Res(stEvaluatesTo) + (s->results.empty() ? std::string() : ValueText(s->results.back())));
        break;
    case rsUnder: r.AddMessage(Res(stEvaluatesTo) + settings.resUnder); break;
    case rsOver: r.AddMessage(Res(stEvaluatesTo) + settings.resOver); break;
    // Every state not handled above shows the settings' error text.
    default: r.AddMessage(Res(stEvaluatesTo) + settings.resError); break;
    }
    // Every result follows as a named entry, the headline one included.
    for (const TStackVal& v : s->results) r.AddEntry(v.Name(), ValueText(v));
}

void QDoc::FillCalibrationStatus(IStatusReport& r) const
{
    const QCalibr& c = fPlate.calibr;
    r.SetTitle(Res(stCalibrationTitle));
    r.AddMessage(Res(stModel) + QCalibr::ModelName(c.model));
    if (c.state == csNotCalculated) r.AddMessage(Res(stNotCalculated));
    else if (c.state == csValid) r.AddMessage(Res(stStatusOk));
    else r.AddMessage(c.message);
    // A valid calibration shows "OK" as its status and its message below, after a blank line. Any
    // other state puts the message in the status line instead.
    if (c.state == csValid) {
        r.AddBlankLine();
        r.AddMessage(c.message);
    }
}

void QDoc::ShowPlateSummary(IDocDialogs& ui)
{
    Run(ui, &QDoc::FillPlateSummary, *this);
}

void QDoc::ShowSampleStatus(IDocDialogs& ui, int index)
{
    // The sample is checked before a report is made, so a bad index opens no empty window. Run
    // cannot serve here because this fill also needs the index.
    if (!fPlate.GetSample(index)) return;
    std::unique_ptr<IStatusReport> report = ui.MakeInfoReport();
    if (!report) return;
    FillSampleStatus(*report, index);
    report->Run();
}

void QDoc::ShowCalibrationStatus(IDocDialogs& ui)
{
    Run(ui, &QDoc::FillCalibrationStatus, *this);
}

}  // namespace vyn
