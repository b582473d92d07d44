/*
 * Builds a demo method library and a demo plate in memory, renders each as text and writes both
 * into a folder. BuildDemoPlate fills a QDoc's plate in one pass. It adds three descriptors
 * (blank, standard, sample), places them in wells, sets the calibration, expressions and units,
 * and can add synthetic readings that lie exactly on a line. DemoLibraryText renders one method
 * block per calibration model with no readings. DemoPlateText renders a linear-model plate with
 * readings. WriteDemoFiles sets the global decimal character to '.' around both renderings, then
 * writes each text with WriteFileAtomic.
 */
#include "DemoData.h"

#include <cmath>
#include <vector>

#include "document/PlateFile.h"
#include "document/QDoc.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/core/AtomicFile.h"

namespace vyn {

namespace {

// Maps a well name to a zero-based, row-major index on a 12-column plate: "B12" gives 1 * 12 + 12
// - 1 = 23, and "C8" gives 2 * 12 + 8 - 1 = 31.
int Well(const char* name)
{
    return (name[0] - 'A') * 12 + std::stoi(name + 1) - 1;
}

// 15 January 2024, 10:00 UTC, in ms since 1601: a fixed stamp keeps the files reproducible.
constexpr std::uint64_t kDemoTime = 13349786400000ULL;

const char* const kModelInfo[] = {
    "Demo: straight line through the standards",
    "Demo: parabola through the standards",
    "Demo: cubic parabola through the standards",
    "Demo: straight pieces between the standards",
    "Demo: spline through the standards",
    "Demo: four-parameter logistic curve",
};

// Blank 0.05 and signal 0.005 per concentration unit: the standards lie exactly on a line,
// so that the demo plate's results can be checked by hand.
constexpr double kBlank = 0.05;
constexpr double kSlope = 0.005;
// Six standards, which fill row B in pairs; the largest reads 0.05 + 0.005 * 160 = 0.85.
const double kConcentrations[] = {5, 10, 20, 40, 80, 160};
// Each sample's two replicates straddle the signal of its concentration by 0.01.
const double kSampleConcs[] = {30, 60, 100, 150};

// flag picks what RenderPlateBlock writes: the callers pass pwMethod for a library entry and
// pwPlate for a whole plate.
std::string Render(QDoc& doc, int flag)
{
    std::string block;
    RenderPlateBlock(doc.GetPlate(), flag, block);
    return block;
}

}  // namespace

// Takes descriptors 0 to 2 as blank, standard and sample, so the plate's descriptor list must
// start empty; both callers pass a new QDoc.
void BuildDemoPlate(QDoc& doc, int model, bool withValues)
{
    QPlate& p = doc.GetPlate();
    p.methodName = "Demo " + QCalibr::ModelName(model);
    p.methodInfo = kModelInfo[model >= 0 && model < 6 ? model : 0];
    p.descs.push_back(std::make_unique<QDesc>(skGlobal, "BL", TColor(0, 128, 0), "Blank"));
    p.descs.push_back(std::make_unique<QDesc>(skStandard, "ST", TColor(0, 128, 255), "Standard"));
    p.descs.push_back(std::make_unique<QDesc>(skQuantitative, "X", TColor(255, 128, 0), "Sample"));
    // The raw pointers stay valid while descs owns the objects, because the unique_ptrs move in
    // the vector but their targets do not.
    QDesc* blank = p.descs[0].get();
    QDesc* standard = p.descs[1].get();
    QDesc* sample = p.descs[2].get();

    doc.PlaceSampleAt(nullptr, blank, 0, Well("A1"), Well("A2"), false);
    // Twelve wells in doublets across give six standards, one per concentration, in B1/B2, B3/B4
    // and so on, which is the layout the reading loop below fills.
    doc.PlaceStandardAt(nullptr, standard, Well("B1"), Well("B12"), false, arDoubletsAcross);
    // C1 to C8 in doublets hold the four samples of kSampleConcs.
    doc.PlaceNewSampleAt(sample, Well("C1"), Well("C8"), false, arDoubletsAcross);

    p.calibr.SetParams(model, 0, 0, std::vector<double>(std::begin(kConcentrations), std::end(kConcentrations)),
                       0, 0.0, 1.0);
    p.ClearDataValues(dmSimple);
    p.blankExpr = "avg(BL)";
    p.calculations.definitions = {{"blank", "gblank"}};
    p.validations.definitions = {{"cond1", "blank < 0.1"}};
    p.globalQualDef = {{"high", "conc > 50"}};
    p.units = "ng/ml";

    if (withValues) {
        // A reader reports thousandths: 0.05 + 0.025 is 0.075, not the double next to it, which the
        // file would keep as 0.07500000000000001.
        auto reading = [](double od) { return std::round(od * 1000) / 1000; };
        // Wells outside A1 to C8 keep NoValue.
        std::vector<double> v(96, NoValue);
        v[static_cast<std::size_t>(Well("A1"))] = kBlank;
        v[static_cast<std::size_t>(Well("A2"))] = kBlank;
        // Standard i fills wells B(2i+1) and B(2i+2): for i = 2, concentration 20 gives 0.05 + 0.1
        // = 0.15 in B5 and B6.
        for (int i = 0; i < 6; ++i) {
            const double signal = kBlank + kSlope * kConcentrations[i];
            v[static_cast<std::size_t>(Well("B1") + 2 * i)] = reading(signal);
            v[static_cast<std::size_t>(Well("B2") + 2 * i)] = reading(signal);
        }
        // Sample 0 at concentration 30 gives a signal of 0.2, so C1 reads 0.19 and C2 reads 0.21;
        // their mean minus the blank, 0.15, divided by 0.005, is 30 again.
        for (int i = 0; i < 4; ++i) {
            const double signal = kBlank + kSlope * kSampleConcs[i];
            v[static_cast<std::size_t>(Well("C1") + 2 * i)] = reading(signal - 0.01);
            v[static_cast<std::size_t>(Well("C2") + 2 * i)] = reading(signal + 0.01);
        }
        doc.SetMeasuredData(v, false);
        p.measureTime = kDemoTime;
    }
    p.rst.Reset(0);
}

// Each model gets its own QDoc so that BuildDemoPlate starts with an empty descriptor list.
std::string DemoLibraryText()
{
    std::string text;
    for (int model = 0; model < QCalibr::ModelCount(); ++model) {
        QDoc doc;
        BuildDemoPlate(doc, model, false);
        text += Render(doc, pwMethod);
    }
    return text;
}

std::string DemoPlateText()
{
    QDoc doc;
    BuildDemoPlate(doc, cmLinear, true);
    return Render(doc, pwPlate);
}

bool WriteDemoFiles(const std::string& folder, std::string& error)
{
    const char saved = gDecimalChar;
    gDecimalChar = '.';  // the demo files read the same everywhere
    // Both texts are rendered before the decimal character is restored, so both use '.'.
    const std::string library = DemoLibraryText();
    const std::string plate = DemoPlateText();
    gDecimalChar = saved;
    // An empty rendering counts as failure, and nothing is written then.
    if (library.empty() || plate.empty()) {
        error = "the demo data could not be rendered";
        return false;
    }
    // The pairs refer to library and plate, which live until the function returns. The library is
    // written first, so if the plate write fails the library file stays.
    for (const auto& [name, text] : {std::pair<std::string, const std::string&>{kDemoLibraryName, library},
                                     std::pair<std::string, const std::string&>{kDemoPlateName, plate}}) {
        const std::string path = folder + "/" + name;
        if (!WriteFileAtomic(path, text)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace vyn
