/*
 * Prints a plate's method summary with the margins and font of the method kind. PrepareHeader
 * fills the page furniture's header from the plate and takes the current date; PrintBody writes
 * the summary through a line printer bound to this printout.
 */
#include "printing/QMethodSummaryPrintout.h"

#include "document/MethodSummary.h"
#include "plate/QPlate.h"
#include "printing/PageSettings.h"

namespace vyn {

QMethodSummaryPrintout::QMethodSummaryPrintout(const QPlate& plate, const std::string& docPath)
    : plate_(plate), docPath_(docPath)
{
}

void QMethodSummaryPrintout::LoadMargins() { LoadKindMargins(pkMethod); }
void QMethodSummaryPrintout::StoreMargins() { StoreKindMargins(pkMethod); }
void QMethodSummaryPrintout::LoadFont() { LoadKindFont(pkMethod); }

void QMethodSummaryPrintout::FillReportHeader(const QPlate& plate, const std::string& docPath, PrintHeaderInfo& h)
{
    h.methodName = plate.methodName;
    h.comment = plate.methodInfo;
    h.platePath = docPath;
    h.measuredTime = static_cast<std::int64_t>(plate.measureTime);
    h.filter = plate.measFilter;
    h.refFilter = plate.refFilter;
    h.useReference = plate.useRefFilter;
    h.hasValidations = plate.validations.DefinitionCount() > 0 ? 1 : 0;
    const QPlateVerdict verdict = plate.Verdict();
    h.validity = verdict.validity;
    h.validityReason = verdict.reason;
    // A verdict that has no reason of its own but names missing items shows the validity's text
    // followed by them.
    if (h.validityReason.empty() && !verdict.missing.empty())
        h.validityReason = std::string(ValidityText(verdict.validity)) + ": " + verdict.missing;
    // These point into the plate's results, so they stay valid only as long as the plate does.
    h.calcValues = &plate.calculations.results;
    h.validationValues = &plate.validations.results;
}

void QMethodSummaryPrintout::PrepareHeader()
{
    FillReportHeader(plate_, docPath_, header);
    dateText = DateTimeText();
}

void QMethodSummaryPrintout::PrintBody()
{
    PrintOutLinePrinter out(*this);
    WriteMethodSummary(plate_, out);
}

}  // namespace vyn
