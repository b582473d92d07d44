/*
 * Each sample holds an ordered list of well entries, each naming a plate well, a group and a
 * QDesc, plus parallel arrays of results, error texts and error positions. LinkWells and
 * UnlinkWells keep the plate's well records pointing back at the sample that owns them. As an
 * evaluator pool, a sample resolves OD, its QDesc names, its earlier results and fixed names such
 * as smplid and loc from the plate's well values, and answers res() with its last result.
 * ClearResults returns it to the not-calculated state the calculation passes start from.
 */
#include "plate/QSample.h"

#include <cstdio>

#include "evaluator/EvalErrors.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "plate/QDesc.h"
#include "plate/QPlate.h"
#include "plate/Utilities.h"
#include "platform/core/Utf8Text.h"

namespace vyn {

namespace {
// A "loc" text stops after the well that brings it to this length.
constexpr std::size_t kLocationLimit = 73;
}  // namespace

QSample::QSample(QPlate* plate_, int kind_) : kind(kind_), plate(plate_) {}

QSample::~QSample() = default;

void QSample::SetIdent(std::string_view text)
{
    // An identification from outside (a laboratory system's file, the clipboard, a plate file
    // another program wrote) is one line: a line end inside it parts its words as the
    // fixed-width export writes it; other control bytes no file of the program could keep.
    ident = WithoutUnstorableControls(LineEndsAsBlanks(text));
}

int QSample::MakeFixName()
{
    char buf[16];
    // The name uses the counter plus one and the counter wraps at 99: after "Fix99" comes "Fix1".
    std::snprintf(buf, sizeof buf, "Fix%d", plate->fixNameCounter + 1);
    ident = buf;
    plate->fixNameCounter = (plate->fixNameCounter + 1) % 99;
    return 1;
}

bool QSample::IsFixed() const
{
    // Samples below fixedCount are fixed; SeqIndex counts the rest from 0 and is negative for
    // fixed ones.
    return index < plate->fixedCount;
}

int QSample::SeqIndex() const
{
    return index - plate->fixedCount;
}

int QSample::AddWellEntry(const QSegm& entry)
{
    wells.push_back(entry);
    return WellCount() - 1;
}

int QSample::InsertWellEntry(const QSegm& entry, int position)
{
    // An out-of-range position appends; the answer is where the entry landed.
    if (position < 0 || position > WellCount()) position = WellCount();
    wells.insert(wells.begin() + position, entry);
    return position;
}

void QSample::LinkWells()
{
    if (wells.empty()) return;
    // Groups are renumbered by runs: {5, 5, 2, 2, 5} becomes {0, 0, 1, 1, 2}, so a group that
    // returns after another counts as new.
    int running = 0;
    int remembered = wells.front().group;
    for (std::size_t i = 0; i < wells.size(); ++i) {
        QSegm& e = wells[i];
        if (e.group != remembered) {
            remembered = e.group;
            ++running;
        }
        e.group = running;
        // Entries with an invalid well are renumbered but link nothing.
        if (plate->IsWell(e.well)) {
            QWellRecord& w = plate->wells[static_cast<std::size_t>(e.well)];
            w.sample = this;
            w.position = static_cast<int>(i);
        }
    }
}

void QSample::UnlinkWells()
{
    for (const QSegm& e : wells) {
        if (!plate->IsWell(e.well)) continue;
        QWellRecord& w = plate->wells[static_cast<std::size_t>(e.well)];
        // Wells since taken by another sample are left alone.
        if (w.sample == this) {
            w.sample = nullptr;
            w.position = 0;
        }
    }
}

int QSample::GetWellEntry(int i, double& value, int& isReference) const
{
    value = NoValue;
    isReference = 0;
    if (i < 0 || i >= WellCount()) return -1;
    const QSegm& e = wells[static_cast<std::size_t>(i)];
    // isReference is set before the well check, so an invalid well still reports it, with NoValue
    // and -1.
    isReference = (e.desc && e.desc->IsReference()) ? 1 : 0;
    if (!plate->IsWell(e.well)) return -1;
    value = plate->wells[static_cast<std::size_t>(e.well)].data;
    return e.group;
}

void QSample::MarkWellsChanged()
{
    for (const QSegm& e : wells) plate->rst.MarkWell(e.well);
}

int QSample::CountWellsWithDesc(const QDesc& desc) const
{
    int n = 0;
    for (const QSegm& e : wells) {
        if (e.desc && *e.desc == desc) ++n;
    }
    return n;
}

int QSample::AppendResult(std::string_view name)
{
    // The three arrays grow together; the position stays -1 until an evaluation error sets it.
    results.emplace_back();
    results.back().SetName(name);
    errorTexts.emplace_back();
    errorPositions.push_back(-1);
    return ResultCount() - 1;
}

std::string QSample::ResultSource(int) const
{
    return {};
}

void QSample::ResetPresentation()
{
    colourSet = false;
    colour = kNoSampleColour;
    shortSelected = false;
    shortIndex = 0;
    exportSelected = false;
    exportIndex = 0;
}

int QSample::ClearResults()
{
    if (resultState == rsNotCalculated) return 0;
    results.clear();
    errorTexts.clear();
    errorPositions.clear();
    resultState = rsNotCalculated;
    ResetPresentation();
    return 1;
}

double QSample::WellValue(int well, bool measured) const
{
    if (!plate->IsWell(well)) return NoValue;
    const QWellRecord& w = plate->wells[static_cast<std::size_t>(well)];
    // The plate-level flag forces measured values whatever was asked.
    return (measured || gPlateLevelEvaluation) ? w.measured : w.data;
}

int QSample::LookupVar(TStackVal& value) const
{
    const std::string& fullName = value.Name();
    std::string_view name = fullName;
    bool measured = false;
    // The prefix is case-sensitive; descriptor lookups use the stripped name, result lookups the
    // full one.
    if (name.size() >= 2 && name[0] == 'M' && name[1] == '_') {
        measured = true;
        name.remove_prefix(2);
    }

    // No wells give NoValue, one well a number, several a vector in entry order.
    if (EqualNoCase(name, "OD")) {
        if (wells.empty()) {
            value.SetNumber(NoValue);
        } else if (wells.size() == 1) {
            value.SetNumber(WellValue(wells.front().well, measured));
        } else {
            value.MakeNumberVector(WellCount());
            for (const QSegm& e : wells) value.AppendNumber(WellValue(e.well, measured));
        }
        return 1;
    }

    if (!wells.empty()) {
        int matches = 0;
        const QSegm* first = nullptr;
        for (const QSegm& e : wells) {
            if (e.desc && e.desc->HasName(name)) {
                if (!first) first = &e;
                ++matches;
            }
        }
        if (matches == 1) {
            value.SetNumber(WellValue(first->well, measured));
            return 1;
        }
        if (matches > 1) {
            value.MakeNumberVector(matches);
            for (const QSegm& e : wells) {
                if (e.desc && e.desc->HasName(name)) value.AppendNumber(WellValue(e.well, measured));
            }
            return 1;
        }
    }

    // The latest result of that name wins; an error result answers 0, so GetVar fails rather than
    // asking the base pool.
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        if (!EqualNoCase(it->Name(), fullName)) continue;
        if (it->IsError()) return 0;
        value = *it;
        return 1;
    }

    if (EqualNoCase(fullName, "smplid")) {
        value.SetText(ident);
        return 1;
    }
    if (EqualNoCase(fullName, "smpltype")) {
        int code = 1;
        // Checked in this order, so a kind with several bits set takes the first match.
        if (kind & skStandard) code = 2;
        else if (kind & skQualitative) code = 3;
        else if (kind & skQuantitative) code = 4;
        value.SetNumber(code);
        return 1;
    }
    if (EqualNoCase(fullName, "smplseq")) {
        if (IsSequential()) {
            value.SetText(std::to_string(SeqNumber()));
        } else {
            value.SetText(IndexToLetters(index));
        }
        return 1;
    }
    if (EqualNoCase(fullName, "loc") || EqualNoCase(fullName, "location")) {
        std::string text;
        for (const QSegm& e : wells) {
            if (!text.empty()) text += ' ';
            if (plate->IsWell(e.well) && plate->columns > 0) {
                char col[16];
                // With 12 columns, well 13 gives row letters for 1 and column "02".
                std::snprintf(col, sizeof col, "%02d", e.well % plate->columns + 1);
                text += IndexToLetters(e.well / plate->columns);
                text += col;
            } else {
                text += '?';
            }
            // The limit is checked after each well, so the text can run one well past it.
            if (text.size() >= kLocationLimit) break;
        }
        value.SetText(text);
        return 1;
    }
    return -1;
}

bool QSample::GetVar(TStackVal& value)
{
    const int answer = LookupVar(value);
    if (answer >= 0) return answer == 1;
    return TVarPool::GetVar(value);
}

bool QSample::CallFunc(TStackVal* args, int count)
{
    if (EqualNoCase(args[0].Name(), "res")) {
        // Only res with no arguments is handled; an error or absent last result reads as NoValue.
        if (count != 0) ThrowEvalError(kErrWrongArgCount, args[0].Name());
        if (!results.empty() && !results.back().IsError()) {
            args[0] = results.back();
        } else {
            args[0].SetNumber(NoValue);
        }
        return true;
    }
    return TFuncPool::CallFunc(args, count);
}

std::vector<QCalEntry> QStdSample::CalibrationEntries() const
{
    std::vector<QCalEntry> entries;
    entries.reserve(wells.size());
    // One entry per well entry, carrying its group, its data value and its reference flag; invalid
    // wells carry NoValue.
    for (int i = 0; i < WellCount(); ++i) {
        double value;
        int isReference;
        GetWellEntry(i, value, isReference);
        entries.push_back({wells[static_cast<std::size_t>(i)].group, value, isReference != 0});
    }
    return entries;
}

}  // namespace vyn
