// The commands that edit the method held in the plate: the method wizard and sheet, the
// sample definition, the calibration, the sample names and the method's name. The editors
// always work on copies; only OK brings back what differs, and only what that difference
// makes stale is thrown away. None of them recalculates, except that a changed calibration
// is fitted again when it can be.
#include "document/QDoc.h"
#include "plate/QNSample.h"
#include "plate/QQSample.h"
#include "plate/Utilities.h"

namespace vyn {

namespace {

// Copies the calibration's fit parameters into the value block the dialogs edit. It does not touch
// the block's changed flag, which ApplyCurveFit relies on.
CurveFitValues CurveFitOf(const QCalibr& c)
{
    CurveFitValues v;
    v.decreasing = c.decreasing;
    v.model = c.model;
    v.logX = c.logX;
    v.concentrations = c.concentrations;
    v.fixedK = c.fixedK;
    v.K0 = c.K0;
    v.K1 = c.K1;
    return v;
}

// Fills the fields the wizard and the sheet share; RunMethodSheet passes its sheet data here as
// well. The calibration pointer refers to the plate's own calibration, while the lists and the
// filter settings are copies.
void LoadWizardData(const QPlate& p, MethodWizardData& data)
{
    data.calibration = &p.calibr;
    data.curveFit = CurveFitOf(p.calibr);
    data.calculations = p.calculations.definitions;
    data.evaluations = p.globalQualDef;
    data.validations = p.validations.definitions;
    data.useRefFilter = p.useRefFilter;
    data.measFilter = p.measFilter;
    data.refFilter = p.refFilter;
    data.readerOptions = p.readerOptions;
}

// True when either the measured or the data layer holds values; EditCalibration refits only then.
bool HasValues(const QPlate& p)
{
    return p.measuredCount != 0 || p.dataCount != 0;
}

// Deletes the validation results, marking the change, when there are any.
void DropValidationResults(QPlate& p)
{
    if (p.validations.ResultCount() > 0) {
        p.validations.ClearResults();
        p.rst.SetValidationChanged();
    }
}

}  // namespace

// False when the dialog left the fit unchanged or when SetParams accepts nothing. Otherwise the
// results are invalidated and the calibration change is marked; notifying and marking dirty are
// left to the caller.
bool QDoc::ApplyCurveFit(const CurveFitValues& v)
{
    QPlate& p = fPlate;
    if (!v.changed) return false;
    if (!p.calibr.SetParams(v.model, v.decreasing, v.logX, v.concentrations, v.fixedK, v.K0, v.K1))
        return false;
    p.InvalidateResults();
    p.rst.SetCalibrationChanged();
    return true;
}

bool QDoc::ApplyMethodLists(const MethodWizardData& data)
{
    QPlate& p = fPlate;
    bool changed = false;
    // Changed calculation definitions make their results and every sample result stale.
    if (!EqualTwostrArrays(p.calculations.definitions, data.calculations)) {
        if (p.calculations.ResultCount() > 0) p.calculations.ClearResults();
        p.rst.SetCalculationsChanged();
        p.calculations.definitions = data.calculations;
        p.InvalidateSampleResults();
        changed = true;
    }
    // New evaluation categories clear the sample results and reset validation, so the plate reads
    // as not validated.
    if (!EqualTwostrArrays(p.globalQualDef, data.evaluations)) {
        p.ClearSampleResults();
        p.validity = pvNotValidated;
        DropValidationResults(p);
        p.globalQualDef = data.evaluations;
        changed = true;
    }
    // Changed validation definitions drop the old validation results before the new list is
    // stored.
    if (!EqualTwostrArrays(p.validations.definitions, data.validations)) {
        p.validity = pvNotValidated;
        DropValidationResults(p);
        p.rst.SetValidationChanged();
        p.validations.definitions = data.validations;
        p.InvalidateValidation();
        changed = true;
    }
    // Filters and reader options only mark the document dirty; they never set changed, so they
    // alone send no vnPlateChanged.
    if (p.useRefFilter != data.useRefFilter || p.measFilter != data.measFilter ||
        p.refFilter != data.refFilter || p.readerOptions != data.readerOptions) {
        p.useRefFilter = data.useRefFilter;
        p.measFilter = data.measFilter;
        p.refFilter = data.refFilter;
        p.readerOptions = data.readerOptions;
        SetDirty();
    }
    return changed;
}

int QDoc::RunMethodWizard(IDocDialogs& ui)
{
    QPlate& p = fPlate;
    MethodWizardData data;
    LoadWizardData(p, data);
    // Any answer other than 1 is taken as Cancel, and the plate stays untouched.
    if (ui.RunMethodWizard(data) != 1) return 0;
    // Starts a fresh change set, so that vnPlateChanged repaints only what this edit marks.
    p.rst.Reset(0);
    // Both results are computed before the test, so the fit and the lists are each applied, and
    // neither call is short-circuited.
    const bool calibration = ApplyCurveFit(data.curveFit);
    const bool lists = ApplyMethodLists(data);
    if (calibration || lists) {
        Notify(vnPlateChanged);
        SetDirty();
    }
    return 1;
}

bool QDoc::ApplyBlanking(int mode, const std::string& blankExpr, const std::string& transformExpr)
{
    QPlate& p = fPlate;
    const int oldMode = p.dataMode;
    bool blankingOff = false;
    // Without blanking there is no layer to keep typed or imported values in: No keeps the
    // blanking as it was.
    if (oldMode != dmMeasured && mode == dmMeasured && !LetEnteredDataGo(kAskBlankingOff)) return false;
    // Blanking switched on: the data layer is cleared for the new mode and the results are
    // dropped.
    if (oldMode == dmMeasured && mode != dmMeasured) {
        p.ClearDataValues(mode);
        p.InvalidateResults();
    } else if (oldMode != dmMeasured && mode == dmMeasured) {
        p.ResetDataToMeasured();
        p.InvalidateResults();
        blankingOff = true;
    } else if (oldMode != dmMeasured) {
        p.InvalidateAll();
    }
    // Reached only when the question was not refused; after a No, dataMode keeps its old value,
    // and SetBlanking reads that.
    p.dataMode = mode;
    p.blankExpr = blankExpr;
    p.transformExpr = transformExpr;
    return blankingOff;
}

bool QDoc::SetBlanking(int mode, const std::string& blankExpr)
{
    QPlate& p = fPlate;
    // Nothing differs: no change set is started and the document stays clean.
    if (mode == p.dataMode && blankExpr == p.blankExpr) return false;
    p.rst.Reset(0);
    // The current transformation expression is passed along, so only the blanking changes.
    const bool blankingOff = ApplyBlanking(mode, blankExpr, p.transformExpr);
    if (p.dataMode != mode) return false;  // the user kept the values blanking holds
    Notify(vnPlateChanged);
    SetDirty();
    if (blankingOff) Notify(vnTransformChanged);
    return true;
}

int QDoc::RunMethodSheet(IDocDialogs& ui)
{
    QPlate& p = fPlate;
    MethodSheetData data;
    LoadWizardData(p, data);
    data.blankMode = p.dataMode;
    data.blankExpr = p.blankExpr;
    data.transformExpr = p.transformExpr;
    data.dilutions = p.globalQuantDef;
    if (ui.RunMethodSheet(data) != 1) return 0;
    // The print request is taken from the dialog data before anything is applied, and it is
    // answered even when nothing changed.
    const int result = data.printRequested ? 3 : 1;
    p.rst.Reset(0);

    bool changed = false;
    bool blankingOff = false;
    // ApplyBlanking runs only when the mode or one of the expressions differs.
    if (data.blankMode != p.dataMode || data.blankExpr != p.blankExpr || data.transformExpr != p.transformExpr) {
        blankingOff = ApplyBlanking(data.blankMode, data.blankExpr, data.transformExpr);
        changed = true;
    }
    if (ApplyCurveFit(data.curveFit)) changed = true;
    // Changed global dilutions clear the sample results and reset validation, like changed
    // evaluations.
    if (!EqualDoubleArrays(p.globalQuantDef, data.dilutions)) {
        p.ClearSampleResults();
        p.validity = pvNotValidated;
        DropValidationResults(p);
        p.globalQuantDef = data.dilutions;
        changed = true;
    }
    if (ApplyMethodLists(data)) changed = true;
    if (changed) {
        Notify(vnPlateChanged);
        SetDirty();
    }
    // Sent after vnPlateChanged, and only when blanking was switched off.
    if (blankingOff) Notify(vnTransformChanged);
    return result;
}

bool QDoc::EditSampleDefinition(IDocDialogs& ui, int index, int option)
{
    QPlate& p = fPlate;
    // Only qualitative samples pass this cast; quant is set as well when the sample is also a
    // QNSample.
    auto* sample = dynamic_cast<QQSample*>(p.GetSample(index));
    if (!sample) return false;
    auto* quant = dynamic_cast<QNSample*>(sample);

    SampleDefinitionData data;
    data.plate = &p;
    data.index = index;
    data.option = option;
    data.quantitative = quant != nullptr;
    data.globalDefinition = sample->UsesGlobalDefinition() != 0;
    data.categories = sample->QualDefinition();
    if (quant) data.dilutions = quant->QuantDefinition();
    if (ui.RunSampleDefinition(data) != 1) return false;

    // After OK, the document is marked dirty and the sample's results are dropped whether or not
    // the definition differs. Later samples are invalidated too.
    SetDirty();
    p.rst.Reset(0);
    p.ClearSampleResult(index);
    p.rst.MarkSample(index);
    sample->MarkWellsChanged();
    p.InvalidateSamplesAfter(index);
    // Either the global definition is used, or the sample keeps its own categories; the dilutions
    // are copied only for a quantitative sample.
    if (data.globalDefinition) {
        sample->UseGlobalDefinition();
    } else {
        sample->SetOwnDefinition(data.categories);
        if (quant) sample->SetOwnQuantDefinition(data.dilutions);
    }
    Notify(vnPlateChanged);
    return true;
}

bool QDoc::EditCalibration(IDocDialogs& ui)
{
    QPlate& p = fPlate;
    CalibrationDialogData data;
    data.calibration = &p.calibr;
    data.curveFit = CurveFitOf(p.calibr);
    data.stored = p.calibr.stored != 0;
    if (ui.RunCalibration(data) != 1) return false;

    p.rst.Reset(0);
    bool changed = false;
    bool removeStandards = false;
    // A calibration loaded from another document brings its curve display settings along. That
    // document is closed again when it was opened only for loading, and this layout's standards
    // are then freed.
    if (data.loadedFrom && data.loadedFrom != this) {
        const QPlate& other = data.loadedFrom->GetPlate();
        p.calibr.Assign(other.calibr);
        p.curveLogX = other.curveLogX;
        p.curveLogY = other.curveLogY;
        p.curveGrid = other.curveGrid;
        if (data.loadedDocOpenedForLoad) ui.CloseAndDeleteDoc(*data.loadedFrom);
        changed = true;
        removeStandards = true;
    } else if (p.calibr.stored && !data.stored) {
        p.calibr.Release();
        changed = true;
    } else if (!p.calibr.stored) {
        const CurveFitValues& v = data.curveFit;
        changed = p.calibr.SetParams(v.model, v.decreasing, v.logX, v.concentrations, v.fixedK, v.K0, v.K1) != 0;
    }
    if (!changed) return false;

    p.InvalidateResults();
    p.rst.SetCalibrationChanged();
    // RemoveStandards starts its own change set, marks the calibration again, notifies the views
    // and marks the document dirty.
    if (removeStandards) RemoveStandards();
    // Refits only with values present, no fit yet and standards in use. After a load, stdInUse has
    // just been cleared, so a loaded calibration is never refitted here.
    if (HasValues(p) && p.calibr.state == csNotCalculated && p.stdInUse) p.RecalcCalibration();
    Notify(vnPlateChanged);
    SetDirty();
    return true;
}

bool QDoc::RemoveStandards()
{
    QPlate& p = fPlate;
    QStdSample* standards = p.stdInUse;
    if (!standards) return false;
    p.rst.Reset(0);
    p.InvalidateAll();
    standards->MarkWellsChanged();
    // The wells are unlinked and emptied, and only the pointer is cleared; the standards object
    // itself is not freed here.
    standards->UnlinkWells();
    standards->wells.clear();
    p.stdInUse = nullptr;
    p.rst.SetCalibrationChanged();
    Notify(vnPlateChanged);
    SetDirty();
    return true;
}

bool QDoc::ResetCalibration()
{
    QPlate& p = fPlate;
    if (!p.calibr.stored) return false;
    p.calibr.Release();
    p.InvalidateResults();
    p.rst.SetCalibrationChanged();
    Notify(vnPlateChanged);
    SetDirty();
    return true;
}

bool QDoc::EditSampleNames(IDocDialogs& ui, int startKind)
{
    // Usage is marked before the dialog edits the plate's own descriptor list in place; no views
    // are notified.
    fPlate.MarkUsedDescriptors();
    if (ui.RunSampleNames(fPlate.descs, startKind) != 1) return false;
    SetDirty();
    return true;
}

bool QDoc::EditMethodName(IDocDialogs& ui)
{
    // The dialog edits copies; only OK writes them back.
    std::string name = fPlate.methodName;
    std::string comment = fPlate.methodInfo;
    if (ui.RunNameInfo(name, comment) != 1) return false;
    fPlate.methodName = name;
    fPlate.methodInfo = comment;
    SetDirty();
    return true;
}

}  // namespace vyn
