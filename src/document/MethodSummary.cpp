/*
 * Writes a plate's method as a text listing to an ILinePrinter, one section after another in a
 * fixed order, drawn from the QPlate's fields: name, information, data mode, definitions,
 * calibration, units, filters, reader options, well groups and samples. Positions are tabs in
 * quarter characters, and each item starts with NewLineAt so that its line begins at the tab it
 * belongs to. BeginSection and EndSection enclose each section's lines between MarkLine and
 * ClearMark. Empty or missing values print filler texts from the string table rather than blanks,
 * and texts the user entered are wrapped rather than cut at the margin.
 */
#include "document/MethodSummary.h"

#include <string>
#include <vector>

#include "document/LinePrinter.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/core/StringTable.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "plate/QQSample.h"
#include "plate/Utilities.h"

namespace vyn {

namespace {

// Fillers of the listing.
constexpr int kPresent = 5996, kMissing = 5997, kNotSpecified = 5998, kNotUsed = 5999;
// Tabs in quarter characters.
constexpr int kItemTab = 16, kDetailTab = 24, kValueTab = 36;

std::string Res(int id) { return GetResString(id); }

// Index 0 gives "a. ", index 2 gives "c. ".
std::string Letter(std::size_t i) { return std::string(1, static_cast<char>('a' + i)) + ". "; }

class MethodSummaryWriter {
public:
    MethodSummaryWriter(const QPlate& p, ILinePrinter& o) : plate(p), out(o) {}
    void Write();

private:
    void TabTo(int q, int move) { out.TabTo(q, move != 0); }
    void PrintF(const std::string& s) { out.PrintF(s); }
    void PrintText(const std::string& s) { out.PrintText(s); }
    void PrintWrapped(const std::string& s) { out.PrintWrapped(s); }
    void MarkLine() { out.MarkLine(); }
    void ClearMark() { out.ClearMark(); }
    // The line end goes out as CR LF text through PrintF rather than through a separate printer
    // call.
    void NewLine() { out.PrintF("\r\n"); }
    // The tab becomes q and the current line ends, so that the next item starts at q.
    void NewLineAt(int q);
    void BeginSection(int headingId);
    void EndSection(bool emptyLine = true);
    // "name = expression" with the expression wrapped from the second tab on.
    void DefinitionLine(const std::string& name, const std::string& expr, int nameTab, int exprTab);
    // "a. value" lines of dilutions or concentrations.
    void ValueList(const std::vector<double>& values, bool moveToValue);
    void SampleDefinition(const QSample& sample);
    static std::string Number(double v);

    const QPlate& plate;
    ILinePrinter& out;
};

std::string MethodSummaryWriter::Number(double v)
{
    // NoValue prints the "missing" filler instead of a number.
    if (v == NoValue) return Res(kMissing);
    return FormatDouble(v, 0, 0, 0, 0);
}

void MethodSummaryWriter::NewLineAt(int q)
{
    TabTo(q, 0);
    NewLine();
}

void MethodSummaryWriter::BeginSection(int headingId)
{
    TabTo(0, 0);
    // The tab is reset to 0 first, so the marked heading line starts at the left margin.
    MarkLine();
    PrintF(Res(headingId));
}

void MethodSummaryWriter::EndSection(bool emptyLine)
{
    ClearMark();
    NewLine();
    if (emptyLine) NewLine();
}

void MethodSummaryWriter::DefinitionLine(const std::string& name, const std::string& expr, int nameTab, int exprTab)
{
    NewLineAt(nameTab);
    PrintF(name + " = ");
    TabTo(exprTab, 0);
    if (expr.empty()) PrintF(Res(kMissing));
    else PrintWrapped(expr);
}

void MethodSummaryWriter::ValueList(const std::vector<double>& values, bool moveToValue)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        NewLineAt(kDetailTab);
        PrintF(Letter(i));
        // Only the calibration's concentrations pass true here; dilution lists pass false.
        TabTo(kValueTab, moveToValue ? 1 : 0);
        PrintF(Number(values[i]));
    }
}

void MethodSummaryWriter::SampleDefinition(const QSample& sample)
{
    // Two line ends leave an empty line between one sample's block and the next.
    NewLine();
    NewLine();
    TabTo(0, 0);
    MarkLine();
    // A fixed sample is labelled with letters from its index and any other by its sequence number,
    // so sequence number 3 gives "3.: ".
    const std::string label = sample.IsFixed() ? IndexToLetters(sample.index) : std::to_string(sample.SeqNumber());
    PrintF(label + ".: ");
    TabTo(kItemTab, 0);
    PrintWrapped(sample.ident);
    // Quantitative values are listed only for a QNSample whose kind lacks skQualitative; a
    // QQSample then adds its qualitative definitions as "name = text" lines.
    if ((sample.kind & skQualitative) == 0) {
        if (const auto* n = dynamic_cast<const QNSample*>(&sample)) ValueList(n->QuantDefinition(), false);
    }
    if (const auto* q = dynamic_cast<const QQSample*>(&sample)) {
        for (const twostr& d : q->QualDefinition()) DefinitionLine(d.name, d.text, kDetailTab, kValueTab);
    }
    ClearMark();
}

void MethodSummaryWriter::Write()
{
    const QPlate& p = plate;
    // A user text left empty prints the "not specified" filler.
    auto orNotSpecified = [](const std::string& s) { return s.empty() ? Res(kNotSpecified) : s; };

    TabTo(0, 0);
    PrintF(Res(6100));
    NewLine();
    NewLine();

    // Texts of the user's own (name, information, units, reader options) are wrapped: one wider
    // than the page goes on below rather than being cut at the margin.
    BeginSection(6101);
    NewLineAt(kItemTab);
    PrintWrapped(orNotSpecified(p.methodName));
    // No empty line after the name, so the information section follows directly below it.
    EndSection(false);

    BeginSection(6102);
    NewLineAt(kItemTab);
    PrintWrapped(orNotSpecified(p.methodInfo));
    EndSection();

    BeginSection(6103);
    NewLineAt(kItemTab);
    // Any other data mode prints nothing after the heading.
    switch (p.dataMode) {
    case dmMeasured: PrintF(Res(kNotUsed)); break;
    case dmSimple: PrintF(Res(6104)); break;
    case dmGeneral: PrintF(Res(6105)); break;
    default: break;
    }
    if (p.dataMode == dmSimple || p.dataMode == dmGeneral) {
        auto expression = [&](int labelId, const std::string& expr) {
            NewLineAt(kDetailTab);
            PrintF(Res(labelId));
            TabTo(kValueTab, 0);
            if (expr.empty()) PrintF(Res(kMissing));
            else PrintWrapped(expr);
        };
        expression(6106, p.blankExpr);
        // Only the general mode has a second expression after the blank expression.
        if (p.dataMode == dmGeneral) expression(6107, p.transformExpr);
    }
    EndSection();

    auto definitions = [&](int headingId, const TwostrArray& list) {
        BeginSection(headingId);
        for (const twostr& d : list) DefinitionLine(d.name, d.text, kItemTab, kDetailTab);
        // An empty list still gives the section a line, the "not used" filler.
        if (list.empty()) {
            NewLineAt(kItemTab);
            PrintF(Res(kNotUsed));
        }
        EndSection();
    };
    definitions(6110, p.calculations.definitions);

    BeginSection(6120);
    const QCalibr& c = p.calibr;
    if (c.concentrations.empty()) {
        NewLineAt(kItemTab);
        PrintF(Res(kNotSpecified));
    } else {
        NewLineAt(kItemTab);
        PrintF(Res(6121));
        TabTo(kDetailTab, 0);
        PrintText(QCalibr::ModelName(c.model) + " ");
        // The lowest bit of fixedK chooses the coefficient shown: fixedK 1 prints "(K0 = ...)",
        // fixedK 2 prints "(K1 = ...)".
        if (c.model == cmLinear && c.fixedK != 0) {
            PrintText((c.fixedK & 1) ? "(K0 = " + Number(c.K0) + ") " : "(K1 = " + Number(c.K1) + ") ");
        }
        PrintText(Res(c.decreasing ? 6123 : 6122));
        // The log note appears only when it is set and the model offers the option.
        if (c.logX && QCalibr::HasLogOption(c.model)) PrintText(Res(6124));
        NewLineAt(kItemTab);
        PrintF(Res(6125));
        ValueList(c.concentrations, true);
    }
    EndSection();

    BeginSection(6130);
    NewLineAt(kItemTab);
    PrintWrapped(orNotSpecified(p.units));
    EndSection();

    definitions(6140, p.validations.definitions);
    definitions(6150, p.globalQualDef);

    BeginSection(6160);
    NewLineAt(kItemTab);
    if (p.globalQuantDef.empty()) {
        PrintF(Res(kNotUsed));
    } else {
        PrintF(Res(6161));
        ValueList(p.globalQuantDef, false);
    }
    EndSection();

    BeginSection(6170);
    NewLineAt(kItemTab);
    PrintF(Res(6171));
    TabTo(kDetailTab, 0);
    // A filter of 0 prints the "missing" filler; the reference filter follows after " / " only
    // when it is in use.
    PrintText(p.measFilter ? std::to_string(p.measFilter) : Res(kMissing));
    if (p.useRefFilter) {
        PrintText(" / ");
        PrintText(p.refFilter ? std::to_string(p.refFilter) : Res(kMissing));
    }
    NewLineAt(kItemTab);
    PrintF(Res(6172));
    TabTo(kDetailTab, 0);
    if (p.readerOptions.empty()) {
        PrintF(Res(kNotSpecified));
    } else {
        // The options begin on their own line below the label, since they may run over several
        // lines.
        PrintF("\r\n");
        PrintWrapped(p.readerOptions);
    }
    EndSection();

    BeginSection(6180);
    NewLineAt(kItemTab);
    if (p.globInUse) PrintF(Res(kPresent) + " (" + std::to_string(p.globInUse->WellCount()) + ")");
    else PrintF(Res(kNotSpecified));
    EndSection();

    BeginSection(6181);
    NewLineAt(kItemTab);
    if (p.stdInUse) {
        // Groups are counted from the last well's group plus one: a last group of 2 gives 3, an
        // empty well list gives 0.
        const int groups = p.stdInUse->wells.empty() ? 0 : p.stdInUse->wells.back().group + 1;
        PrintF(Res(kPresent) + " (" + std::to_string(p.stdInUse->WellCount()) + "/" + std::to_string(groups) + ")");
    } else {
        PrintF(Res(kNotSpecified));
    }
    EndSection();

    // Without samples a single line ends the listing and no counts or definitions are written.
    if (p.sampleCount <= 0) {
        TabTo(0, 0);
        PrintF(Res(6190));
        return;
    }
    // 12 samples with 4 fixed give 8 sequential; a count of 0 prints the "not specified" filler.
    const int sequential = p.sampleCount - p.fixedCount;
    TabTo(0, 0);
    MarkLine();
    PrintWrapped(Res(6191));
    TabTo(kDetailTab, 0);
    PrintWrapped(std::to_string(p.sampleCount));
    NewLineAt(kItemTab);
    PrintF(Res(6192));
    TabTo(kDetailTab, 0);
    PrintText(p.fixedCount ? std::to_string(p.fixedCount) : Res(kNotSpecified));
    NewLineAt(kItemTab);
    PrintF(Res(6193));
    TabTo(kDetailTab, 0);
    PrintText(sequential ? std::to_string(sequential) : Res(kNotSpecified));
    ClearMark();
    TabTo(0, 0);

    // The heading of the sample definitions is printed once, and only if at least one sample has a
    // definition of its own.
    bool any = false;
    for (int i = 0; i < p.sampleCount; ++i) {
        const QSample* s = p.GetSample(i);
        // Missing samples and those without a definition of their own are left out of the listing.
        if (!s || !s->HasOwnDefinition()) continue;
        if (!any) {
            NewLine();
            NewLine();
            TabTo(0, 0);
            PrintWrapped(Res(6194));
            any = true;
        }
        SampleDefinition(*s);
    }
}

}  // namespace

void WriteMethodSummary(const QPlate& plate, ILinePrinter& out)
{
    // The writer is a temporary that lives for a single Write, so each call starts from a fresh
    // writer.
    MethodSummaryWriter(plate, out).Write();
}

}  // namespace vyn
