/*
 * Saves a plate as a sequence of tagged records and reads such a sequence back into a plate.
 * Before writing, CheckPlateForFile makes sure every descriptor and entry name can be written.
 * WriteBlock then emits the records in a fixed order through BlockWriter, which wraps OCrunch and
 * targets either a file descriptor or an in-memory string; SavePlateFile renders in memory and
 * hands the text to ReplaceFile. ReadPlateFile pulls tags from ICrunch, and BlockReader::Handle
 * applies each record to the plate; reading stops at the first bad record, and the well counts are
 * recomputed afterwards. The global gDecimalChar is shared by both directions: a DSEP record
 * changes it during a read, and DecimalCharGuard restores it when the read ends.
 */
#include "document/PlateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ICrunch.h"
#include "platform/core/Utf8Text.h"
#include "document/LineReader.h"
#include "document/OCrunch.h"
#include "document/TagNames.h"
#include "evaluator/NoValue.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "plate/QQSample.h"
#include "plate/ReaderOptionsText.h"
#include "plate/Utilities.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {

// Pairs the kind name written in a DESC record with its kind code; both lookups below search the
// same table by index.
struct KindEntry {
    const char* name;
    std::uint32_t code;
};
// Names and codes are each unique, so name-to-index and code-to-index are one-to-one. A descriptor
// whose kind, masked with 0x1F, is not among these six codes is neither written nor checked.
const KindEntry kKinds[6] = {{"G", 0x01}, {"Q", 0x02}, {"SP", 0x04},
                             {"SN", 0x14}, {"NP", 0x08}, {"NN", 0x18}};

// The two width settings are character widths of views; anything beyond this is damage.
constexpr long kMaxWidth = 4000;
// A measurement time read as a real must come back as an exact 64-bit integer.
constexpr double kMaxFileTime = 9007199254740992.0;  // 2^53

// A null message means the caller wants no text; otherwise the resource string for id replaces it.
void SetMessage(std::string* message, int id)
{
    if (message) *message = GetResString(id);
}

// ------------------------------------------------------------------------------------------
// Writing

class BlockWriter {
public:
    // One OCrunch serves the whole block. Each Begin must be followed by End before the next
    // Begin, since the writer holds a single pending line.
    explicit BlockWriter(int fd) : out_(fd) {}
    explicit BlockWriter(std::string& sink) : out_(sink) {}

    // Returns the writer itself, so the caller adds fields between Begin and End.
    OCrunch& Begin(int tag)
    {
        out_.BeginTag(tag);
        return out_;
    }
    // Finishes the record; false once any record failed.
    bool End()
    {
        // The count of bytes for this record alone; the header gives a negative value after a
        // write error.
        const long n = out_.Finish();
        if (n < 0) {
            failed_ = true;
            return false;
        }
        // The block total is the sum of record counts: records of 20 and 35 bytes give 55.
        total_ += n;
        return true;
    }
    // -1 once a record has failed, whatever total was reached before it.
    long Total() const { return failed_ ? -1 : total_; }
    bool HadNotANumber() const { return out_.HadNotANumber(); }

    // Each definition becomes an unquoted name field followed by a quoted text. ReadDefinitions
    // recognises this paired form because its first field is a name.
    void Pairs(const TwostrArray& list)
    {
        for (const twostr& d : list) {
            out_.PutField(d.name);
            out_.PutString(d.text);
        }
    }

private:
    OCrunch out_;
    long total_ = 0;
    bool failed_ = false;
};

// The tag carries two facts: the qualitative bit and whether the sample's index is below
// fixedCount. A quantitative sample at index 2 with fixedCount 3 gives "SMNF"; ReadSample decodes
// both facts from the tag.
const char* SampleTag(const QPlate& plate, const QSample& s)
{
    const bool fixed = s.index < plate.fixedCount;
    if (s.kind & skQualitative) return fixed ? "SMQF" : "SMQS";
    return fixed ? "SMNF" : "SMNS";
}

int SampleTagNumber(const QPlate& plate, const QSample& s)
{
    return FindTag(SampleTag(plate, s));
}

// Writes the entry count, then the descriptor name and well of each entry, plus the group when
// withGroup is set. That is 2 or 3 fields per entry, matching the step in ReadEntries.
void PutEntries(OCrunch& out, const QSample& s, bool withGroup)
{
    out.PutInt(s.WellCount());
    for (const QSegm& e : s.wells) {
        out.PutField(e.desc ? e.desc->name : std::string());
        out.PutInt(e.well);
        if (withGroup) out.PutInt(e.group);
    }
}

// Stops at the first record that fails. DSEP comes before any number so the reader parses numbers
// with the right decimal character, and DESC records come before every sample record so entries
// can find their descriptors. With pwPlate the calibration's user changes, the time and the well
// values are added; QEND closes the block.
bool WriteBlock(QPlate& p, BlockWriter& w, int flag)
{
    // Begin returns the same OCrunch each time; only the record it works on changes.
    OCrunch* o = &w.Begin(kTagMNAM);
    o->PutString(p.methodName);
    o->PutString(p.methodInfo);
    if (!w.End()) return false;

    o = &w.Begin(kTagDSEP);
    // The decimal character is written as a one-character text; ReadDSEP accepts only '.' or ','.
    o->PutString(std::string(1, gDecimalChar));
    if (!w.End()) return false;

    // Written only when non-empty; when the record is missing, the reader leaves reportDef as it
    // was.
    if (!p.reportDef.empty()) {
        o = &w.Begin(kTagREPO);
        o->PutString(p.reportDef);
        if (!w.End()) return false;
    }

    for (const auto& d : p.descs) {
        // CheckPlateForFile skips exactly these descriptors, so their names need not be storable.
        const int k = IndexOfKindCode(d->kind & 0x1F);
        if (k < 0) continue;
        o = &w.Begin(kTagDESC);
        o->PutField(KindNameAt(k));
        o->PutField(d->name);
        // Kept as the signed 32-bit number older files hold for a colour word.
        o->PutLong(static_cast<std::int32_t>(d->colour.value));
        o->PutString(d->info);
        if (!w.End()) return false;
    }

    // Always three fields here, while ReadBLNK also accepts one or two.
    o = &w.Begin(kTagBLNK);
    o->PutInt(p.dataMode);
    o->PutString(p.blankExpr);
    o->PutString(p.transformExpr);
    if (!w.End()) return false;

    // The plate's own list is passed, not a copy, so whatever normalizing changes stays in the
    // plate after the save.
    if (!p.calculations.definitions.empty()) {
        NormalizeDefinitionNames("fct", p.calculations.definitions);
        w.Begin(kTagFDEF);
        w.Pairs(p.calculations.definitions);
        if (!w.End()) return false;
    }
    if (!p.validations.definitions.empty()) {
        NormalizeDefinitionNames("cond", p.validations.definitions);
        w.Begin(kTagVALI);
        w.Pairs(p.validations.definitions);
        if (!w.End()) return false;
    }

    const QCalibr& c = p.calibr;
    o = &w.Begin(kTagCALJ);
    // The file holds the opposite flag, which ReadCALJ inverts back: a decreasing of 0 is written
    // as 1.
    o->PutInt(c.decreasing == 0 ? 1 : 0);
    o->PutInt(c.model);
    o->PutInt(c.logX);
    o->PutInt(c.stored);
    o->PutInt(c.fixedK);
    // Through PutDouble a NoValue becomes an empty field; the reader accepts a number or an empty
    // field at positions 5 and 6.
    o->PutDouble(c.K0);
    o->PutDouble(c.K1);
    // The concentrations have no count. The reader takes number and empty fields from position 7
    // up to the first text field, which is the memo below.
    for (double x : c.concentrations) o->PutDouble(x);
    // A saved plate keeps what the user changed in its fit (points excluded, a narrowed or
    // widened range): the fitted curve is written whole, as a remembered one is, but with its
    // stored flag clear, so it is not frozen. Read back, the plate computes its concentrations
    // from that curve until something makes it fit again, just as before the save; without it
    // the curve would be fitted again to all points over the fit's own range, and concentrations,
    // "<<" and ">>" would differ from what was printed and exported.
    const bool keepsUserChanges = flag == pwPlate && c.HasUserChanges();
    // The stored part is memo, state and message, then three counted lists: points (three fields
    // each), fit integers and results. Each count comes before its items, so the reader can check
    // that enough fields follow.
    if (c.stored || keepsUserChanges) {
        o->PutString(c.memo);
        o->PutInt(c.state);
        o->PutString(c.message);
        const std::size_t n = c.pointX.size();
        o->PutLong(static_cast<long>(n));
        for (std::size_t i = 0; i < n; ++i) {
            o->PutDouble(c.pointX[i]);
            // pointY and pointExcluded may be shorter than pointX. The missing items are written
            // as NoValue and 0 so every point keeps its three fields.
            o->PutDouble(i < c.pointY.size() ? c.pointY[i] : NoValue);
            o->PutInt(i < c.pointExcluded.size() ? c.pointExcluded[i] : 0);
        }
        o->PutLong(static_cast<long>(c.fitInts.size()));
        for (int v : c.fitInts) o->PutInt(v);
        o->PutLong(static_cast<long>(c.results.size()));
        for (double v : c.results) o->PutDouble(v);
    }
    if (!w.End()) return false;

    if (!p.globalQualDef.empty()) {
        NormalizeDefinitionNames("res", p.globalQualDef);
        w.Begin(kTagQUAL);
        w.Pairs(p.globalQualDef);
        if (!w.End()) return false;
    }
    // An empty list is written as a line without values: a missing line would read back as
    // the new plate's list {1}.
    {
        o = &w.Begin(kTagQUAN);
        for (double v : p.globalQuantDef) o->PutDouble(v);
        if (!w.End()) return false;
    }
    // The ident is always written empty. Globals are written without a group (2 fields per entry)
    // and standards with one (3 fields per entry); ReadEmbedded uses the same widths.
    if (p.globInUse) {
        o = &w.Begin(kTagSMGL);
        o->PutString("");
        PutEntries(*o, *p.globInUse, false);
        if (!w.End()) return false;
    }
    if (p.stdInUse) {
        o = &w.Begin(kTagSMST);
        o->PutString("");
        PutEntries(*o, *p.stdInUse, true);
        if (!w.End()) return false;
    }
    // Each record holds the ident, "L" or "G", the entries, and then, for an own definition, the
    // quantitative values followed by the definition pairs. The reader tells values from pairs by
    // field kind: numbers or empties first, then names.
    for (int i = 0; i < p.sampleCount; ++i) {
        QSample* s = p.GetSample(i);
        if (!s) continue;
        const bool quantitative = (s->kind & skQualitative) == 0;
        const bool own = s->HasOwnDefinition() != 0;
        o = &w.Begin(SampleTagNumber(p, *s));
        o->PutString(s->ident);
        o->PutField(own ? "L" : "G");
        PutEntries(*o, *s, quantitative);
        if (own) {
            // Relies on every listed sample being a QQSample, and every quantitative one a
            // QNSample; the reader creates them that way.
            auto* q = static_cast<QQSample*>(s);
            if (quantitative)
                for (double v : static_cast<QNSample*>(s)->QuantDefinition()) o->PutDouble(v);
            TwostrArray defs = q->QualDefinition();
            // When normalizing changed the names, the sample takes them over as well, so the plate
            // and the file agree.
            if (NormalizeDefinitionNames("res", defs)) q->SetOwnDefinition(defs);
            w.Pairs(defs);
        }
        if (!w.End()) return false;
    }

    o = &w.Begin(kTagDMEA);
    o->PutInt(p.useRefFilter);
    o->PutInt(p.measFilter);
    o->PutInt(p.refFilter);
    // The fourth field is optional; ReadDMEA reads it only when present.
    if (!p.readerOptions.empty()) o->PutString(p.readerOptions);
    if (!w.End()) return false;

    WriteFormatLine(w.Begin(kTagFMTM), p.measuredFormat, kTagFMTM);
    if (!w.End()) return false;
    WriteFormatLine(w.Begin(kTagFMTT), p.dataFormat, kTagFMTT);
    if (!w.End()) return false;
    WriteFormatLine(w.Begin(kTagFMTR), p.resultsFormat, kTagFMTR);
    if (!w.End()) return false;

    o = &w.Begin(kTagUNIT);
    o->PutString(p.units);
    if (!w.End()) return false;

    o = &w.Begin(kTagWIDT);
    o->PutInt(p.resultFieldWidth);
    o->PutInt(p.cellWidth);
    if (!w.End()) return false;

    o = &w.Begin(kTagGRAF);
    o->PutInt(p.curveLogX);
    o->PutInt(p.curveLogY);
    o->PutInt(p.curveGrid);
    if (!w.End()) return false;

    // Only pwPlate writes the time and well values. At most the first 96 wells are written, and
    // ReadValues reads no more than that.
    if (flag == pwPlate) {
        const int n = std::min(p.wellCount, 96);
        // A zero time is not written, so on reading measureTime keeps whatever the plate already
        // held.
        if (p.measureTime != 0) {
            o = &w.Begin(kTagTMEA);
            // ReadTMEA accepts only values from 0 up to, but not including, 2^53.
            o->PutDouble(static_cast<double>(p.measureTime));
            if (!w.End()) return false;
        }
        // One field per well, in well order; NoValue becomes an empty field, which ReadValues
        // passes over.
        auto putValues = [&](int tag, bool measured) {
            OCrunch& out = w.Begin(tag);
            for (int i = 0; i < n; ++i) {
                const QWellRecord& r = p.wells[static_cast<std::size_t>(i)];
                out.PutDouble(measured ? r.measured : r.data);
            }
            return w.End();
        };
        // With dmMeasured one DA96 line of data values stands for both kinds, since ReadValues
        // sets measured and data from it. It is written only when some well has a value; otherwise
        // DM96 and DT96 are written separately, each only when its count is nonzero.
        if (p.dataMode == dmMeasured) {
            bool any = false;
            for (int i = 0; i < n && !any; ++i) {
                const QWellRecord& r = p.wells[static_cast<std::size_t>(i)];
                any = r.measured != NoValue || r.data != NoValue;
            }
            if (any && !putValues(kTagDA96, false)) return false;
        } else {
            if (p.measuredCount != 0 && !putValues(kTagDM96, true)) return false;
            if (p.dataCount != 0 && !putValues(kTagDT96, false)) return false;
        }
    }

    // An empty record that ends the block; End gives the final result.
    w.Begin(kTagQEND);
    return w.End();
}

// Every entry must have a storable descriptor name that resolves, under mask, to a descriptor
// whose kind is written. On failure the offending name goes to bad, which may be empty for an
// entry without a descriptor.
bool EntryNamesStorable(const QPlate& plate, const QSample& s, std::uint32_t mask, std::string* bad)
{
    for (const QSegm& e : s.wells) {
        const std::string name = e.desc ? e.desc->name : std::string();
        const QDesc* found = IsStorableName(name) ? FindDescriptor(plate, name, mask) : nullptr;
        // The reader binds the entry to the first descriptor of that name and kind, which must
        // itself be written.
        if (!found || IndexOfKindCode(found->kind & 0x1F) < 0) {
            if (bad) *bad = name;
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------
// Reading

using Kind = ICrunch::FieldKind;

// Applies one record at a time to the plate, reading the current fields through in_. limit_ caps
// the number of sequential samples, and message_ is set only by Bad.
class BlockReader {
public:
    BlockReader(QPlate& plate, ICrunch& in, int limit) : p_(plate), in_(in), limit_(limit) {}

    // False with message_ set when the line breaks its rule.
    bool Handle(int tag);
    int Message() const { return message_; }

private:
    // Every rejection uses the same message id and returns false, so readers can finish with
    // "return Bad();".
    bool Bad()
    {
        message_ = kMsgWrongItem;
        return false;
    }
    int Count() const { return in_.GetCount(); }
    bool Is(int i, int kinds) const { return (in_.GetKind(i) & kinds) != 0; }
    std::string Text(int i) const { return TextFromFile(in_.GetField(i)); }
    // The integer of a number field, within lo..hi.
    bool IntIn(int i, long lo, long hi, long& value) const
    {
        if (!Is(i, ICrunch::kFieldNumber) || !in_.ReadWhole(i, value)) return false;
        return value >= lo && value <= hi;
    }
    // The whole number of a field, held at int's limits; false when it is none.
    bool Int(int i, int& value) const
    {
        long v = 0;
        if (!in_.ReadWhole(i, v)) return false;
        value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
        return true;
    }
    // The real of a number or empty field; false when its number is cut short by what follows.
    bool Real(int i, double& value) const { return in_.ReadReal(i, value); }
    // The reals of fields from..to-1, appended to values.
    bool Reals(int from, int to, std::vector<double>& values) const
    {
        for (int i = from; i < to; ++i) {
            double v = NoValue;
            if (!Real(i, v)) return false;
            values.push_back(v);
        }
        return true;
    }
    // Pairs (name, text) when the first field is a name, else unnamed texts.
    bool ReadDefinitions(int start, TwostrArray& list) const;
    // n entries from field start, each (descriptor name, well[, group]).
    bool ReadEntries(int start, long n, bool withGroup, std::uint32_t mask,
                     std::vector<QSegm>& entries) const;
    // A well is free when it is in range and no sample has yet been bound to it. Wells bound by
    // earlier records therefore count as taken.
    bool WellFree(long well) const
    {
        return well >= 0 && well < p_.wellCount && !p_.wells[static_cast<std::size_t>(well)].sample;
    }
    bool GroupValid(long group) const { return group >= 0 && group < p_.wellCount; }
    static void Bind(QPlate& p, QSample& s, const std::vector<QSegm>& entries);
    // n must be from 1 to wellCount, and the line must hold at least lo + n * perEntry fields. For
    // lo 3, n 4 and perEntry 3 that is 15 fields; the long long keeps the product from overflowing
    // int.
    bool Fields(int lo, long n, long perEntry) const
    {
        return n > 0 && n <= p_.wellCount && static_cast<long long>(Count()) >= lo + n * perEntry;
    }

    bool ReadMNAM();
    bool ReadDSEP();
    bool ReadDESC();
    bool ReadBLNK();
    bool ReadDefinitionLine(TwostrArray& list, const char* prefix);
    bool ReadVALI();
    bool ReadCALI();
    bool ReadCALJ();
    bool ReadQUAN();
    bool ReadEmbedded(QSample& sample, bool standards);
    bool ReadSample(int tag);
    bool ReadSMPL();
    bool ReadDMEA();
    bool ReadValues(int tag);
    bool ReadTMEA();

    QPlate& p_;
    ICrunch& in_;
    int limit_;
    int message_ = 0;
};

// All or nothing: fields are read into a local list, which is appended only when every field has
// the expected kind. A start at or past the end leaves list unchanged.
bool BlockReader::ReadDefinitions(int start, TwostrArray& list) const
{
    const int n = Count();
    if (start >= n) return true;
    TwostrArray read;
    if (Is(start, ICrunch::kFieldName)) {
        for (int i = start; i + 1 < n; i += 2) {
            if (!Is(i, ICrunch::kFieldName) || !Is(i + 1, ICrunch::kFieldText)) return false;
            read.push_back({Text(i), Text(i + 1)});
        }
    } else {
        for (int i = start; i < n; ++i) {
            if (!Is(i, ICrunch::kFieldText)) return false;
            read.push_back({std::string(), Text(i)});
        }
    }
    list.insert(list.end(), read.begin(), read.end());
    return true;
}

// Only collects the entries. Binding happens later in Bind, so a record that fails partway leaves
// the wells untouched.
bool BlockReader::ReadEntries(int start, long n, bool withGroup, std::uint32_t mask,
                              std::vector<QSegm>& entries) const
{
    const int step = withGroup ? 3 : 2;
    // Catches a well repeated within this record; WellFree catches wells taken by earlier records.
    std::vector<bool> taken(static_cast<std::size_t>(p_.wellCount), false);
    for (long k = 0; k < n; ++k) {
        const int f = start + static_cast<int>(k) * step;
        if (!Is(f, ICrunch::kFieldName)) return false;
        QDesc* desc = FindDescriptor(p_, Text(f), mask);
        long well = 0;
        long group = 0;
        // The descriptor is the first one in list order that has the given name and shares a bit
        // with mask; without a group field, group stays 0.
        if (!desc || !IntIn(f + 1, 0, p_.wellCount - 1, well) || !WellFree(well)) return false;
        if (withGroup && (!IntIn(f + 2, 0, LONG_MAX, group) || !GroupValid(group))) return false;
        // A well can belong to one sample entry only.
        if (taken[static_cast<std::size_t>(well)]) return false;
        taken[static_cast<std::size_t>(well)] = true;
        entries.push_back({static_cast<int>(group), static_cast<int>(well), desc});
    }
    return true;
}

// AddWellEntry gives the entry's position in the sample. The well record points back to the sample
// and that position, and WellFree then treats the well as taken.
void BlockReader::Bind(QPlate& p, QSample& s, const std::vector<QSegm>& entries)
{
    for (const QSegm& e : entries) {
        const int position = s.AddWellEntry(e);
        QWellRecord& r = p.wells[static_cast<std::size_t>(e.well)];
        r.sample = &s;
        r.position = position;
    }
}

// One or two text fields; with one, methodInfo keeps its earlier value.
bool BlockReader::ReadMNAM()
{
    const int n = Count();
    if (n < 1 || n > 2 || !Is(0, ICrunch::kFieldText)) return Bad();
    if (n == 2 && !Is(1, ICrunch::kFieldText)) return Bad();
    p_.methodName = Text(0);
    if (n == 2) p_.methodInfo = Text(1);
    return true;
}

// Takes effect at once, so every later number field in this read is parsed with the new character;
// DecimalCharGuard restores the old one afterwards.
bool BlockReader::ReadDSEP()
{
    if (Count() != 1 || !Is(0, ICrunch::kFieldText)) return Bad();
    // The raw field is checked, not the TextFromFile conversion.
    const std::string& text = in_.GetField(0);
    // Any other character would make the block's numbers unreadable.
    if (text.empty() || (text[0] != '.' && text[0] != ',')) return Bad();
    gDecimalChar = text[0];
    return true;
}

// The fields are kind name, descriptor name, colour and optional info text.
bool BlockReader::ReadDESC()
{
    const int n = Count();
    if (n < 3 || n > 4 || !Is(0, ICrunch::kFieldName) || !Is(1, ICrunch::kFieldName)) return Bad();
    const int k = IndexOfKindName(in_.GetField(0));
    long colour = 0;
    // The range accepts both the signed form WriteBlock writes and an unsigned one; both give the
    // same 32 bits, so -1 becomes 0xFFFFFFFF.
    if (k < 0 || !IntIn(2, INT32_MIN, UINT32_MAX, colour)) return Bad();
    // Descriptors are appended in file order, so with duplicate names FindDescriptor finds the one
    // read first.
    p_.descs.push_back(std::make_unique<QDesc>(KindCodeAt(k), Text(1),
                                               TColor(static_cast<std::uint32_t>(colour)),
                                               n == 4 ? Text(3) : std::string()));
    return true;
}

// A mode from 0 to 2 followed by up to two expression texts. Expressions that are absent keep
// their earlier values.
bool BlockReader::ReadBLNK()
{
    const int n = Count();
    long mode = 0;
    if (n < 1 || n > 3 || !IntIn(0, 0, 2, mode)) return Bad();
    if ((n >= 2 && !Is(1, ICrunch::kFieldText)) || (n >= 3 && !Is(2, ICrunch::kFieldText))) return Bad();
    p_.dataMode = static_cast<int>(mode);
    if (n >= 2) p_.blankExpr = Text(1);
    if (n >= 3) p_.transformExpr = Text(2);
    return true;
}

// An empty line is accepted and changes nothing. Otherwise the entries are appended to what the
// list already holds, and then normalized.
bool BlockReader::ReadDefinitionLine(TwostrArray& list, const char* prefix)
{
    if (Count() == 0) return true;
    if (!ReadDefinitions(0, list)) return Bad();
    NormalizeDefinitionNames(prefix, list);
    return true;
}

// A line beginning with a name is read as FDEF is. Otherwise it holds a 0/1 flag and an optional
// text, and the text is added unnamed only when the flag is 1.
bool BlockReader::ReadVALI()
{
    if (Count() == 0) return true;
    TwostrArray& list = p_.validations.definitions;
    if (Is(0, ICrunch::kFieldName)) return ReadDefinitionLine(list, "cond");
    long on = 0;
    if (!IntIn(0, 0, 1, on)) return Bad();
    if (on == 1 && Count() >= 2) {
        if (!Is(1, ICrunch::kFieldText)) return Bad();
        list.push_back({std::string(), Text(1)});
    }
    NormalizeDefinitionNames("cond", list);
    return true;
}

// A line of fewer than four fields is accepted and ignored. Field 0 is the increasing flag, field
// 1 the model and field 2 logX; every field from 4 on is a concentration. The calibration gets
// fixedK 0, K0 0.0 and K1 1.0.
bool BlockReader::ReadCALI()
{
    const int n = Count();
    if (n < 4) return true;
    for (int i = 0; i < 4; ++i)
        if (!Is(i, ICrunch::kFieldNumber)) return Bad();
    long model = 0;
    if (!IntIn(1, 0, QCalibr::ModelCount() - 1, model)) return Bad();
    std::vector<double> conc;
    for (int i = 4; i < n; ++i)
        if (!Is(i, ICrunch::kFieldNumber | ICrunch::kFieldEmpty)) return Bad();
    int increasing = 0, logX = 0;
    if (!Int(0, increasing) || !Int(2, logX) || !Reals(4, n, conc)) return Bad();
    p_.calibr.SetParams(static_cast<int>(model), increasing == 0 ? 1 : 0, logX, conc, 0, 0.0, 1.0);
    return true;
}

// A line of fewer than seven fields is accepted and ignored. The first five fields are whole
// numbers and fields 5 and 6 are K0 and K1, each a number or empty; after them come the
// concentrations and, optionally, the stored curve.
bool BlockReader::ReadCALJ()
{
    const int n = Count();
    if (n < 7) return true;
    constexpr int kNum = ICrunch::kFieldNumber;
    constexpr int kReal = ICrunch::kFieldNumber | ICrunch::kFieldEmpty;
    for (int i = 0; i < 5; ++i)
        if (!Is(i, kNum)) return Bad();
    if (!Is(5, kReal) || !Is(6, kReal)) return Bad();
    long model = 0;
    if (!IntIn(1, 0, QCalibr::ModelCount() - 1, model)) return Bad();
    int increasing = 0, logX = 0, stored = 0, fixedK = 0;
    double K0 = NoValue, K1 = NoValue;
    if (!Int(0, increasing) || !Int(2, logX) || !Int(3, stored) || !Int(4, fixedK) || !Real(5, K0) || !Real(6, K1))
        return Bad();
    const int decreasing = increasing == 0 ? 1 : 0;
    std::vector<double> conc;
    int i = 7;
    while (i < n && Is(i, kReal)) ++i;
    if (!Reals(7, i, conc)) return Bad();
    if (i == n) {
        p_.calibr.SetParams(static_cast<int>(model), decreasing, logX, conc, fixedK, K0, K1);
        return true;
    }
    // Otherwise the stored part must open with the memo text, as WriteBlock writes it.
    if (!Is(i, ICrunch::kFieldText)) return Bad();
    const std::string memo = Text(i++);
    long state = 0;
    // The state must be -1, 0 or 1.
    if (!IntIn(i++, -1, 1, state)) return Bad();
    if (!Is(i, ICrunch::kFieldText)) return Bad();
    const std::string message = Text(i++);

    // Every count must be covered by the fields that follow it.
    auto count = [&](int at, long perItem, long& value) {
        // Divide rather than multiply: a count near LONG_MAX must not overflow the check.
        return IntIn(at, 0, LONG_MAX, value) && n - at - 1 >= 0 && value <= (n - at - 1) / perItem;
    };
    long points = 0;
    // Each point takes three fields. With n 30 and the count at field 20, nine fields follow, so
    // at most three points are accepted.
    if (!count(i++, 3, points)) return Bad();
    std::vector<double> x, y;
    std::vector<int> excluded;
    // Each point is x and y, each a number or empty, followed by a whole-number exclude flag.
    for (long k = 0; k < points; ++k, i += 3) {
        double px = NoValue, py = NoValue;
        int exclude = 0;
        if (!Is(i, kReal) || !Is(i + 1, kReal) || !Is(i + 2, kNum)) return Bad();
        if (!Real(i, px) || !Real(i + 1, py) || !Int(i + 2, exclude)) return Bad();
        x.push_back(px);
        y.push_back(py);
        excluded.push_back(exclude);
    }
    long m = 0;
    if (!count(i++, 1, m)) return Bad();
    std::vector<int> fitInts;
    for (long k = 0; k < m; ++k, ++i) {
        int v = 0;
        if (!Is(i, kNum) || !Int(i, v)) return Bad();
        fitInts.push_back(v);
    }
    // The result fields' kinds are checked first; then the k fields just passed over are read as
    // reals.
    long k = 0;
    if (!count(i++, 1, k)) return Bad();
    std::vector<double> results;
    for (long r = 0; r < k; ++r, ++i)
        if (!Is(i, kReal)) return Bad();
    if (!Reals(i - static_cast<int>(k), i, results)) return Bad();
    // A curve that its own model could not read is damage, not a calibration.
    if (!p_.calibr.Restore(stored, static_cast<int>(state), static_cast<int>(model), decreasing, logX,
                           conc, fixedK, K0, K1, memo, message, x, y, excluded, fitInts, results))
        return Bad();
    // A text field carries no line ends, so the lines in which a fit reports its parameters come
    // back run together. When the text is just that report, the curve's parameters give it its
    // lines again; any other text is kept as the file holds it.
    QCalibr& c = p_.calibr;
    if (c.state == csValid) {
        std::string lines = c.ParameterLines();
        std::string joined = lines;
        std::erase_if(joined, [](char ch) { return ch == '\r' || ch == '\n'; });
        // The message is replaced only by a non-empty report that matches it once CR and LF are
        // removed: "a=1\r\nb=2" matches a stored "a=1b=2".
        if (!lines.empty() && joined == message) c.message = std::move(lines);
    }
    return true;
}

// The leading number and empty fields replace globalQuantDef, so a line without values gives an
// empty list. Any fields after them must be definitions, which are appended to globalQualDef.
bool BlockReader::ReadQUAN()
{
    const int n = Count();
    std::vector<double> values;
    int i = 0;
    while (i < n && Is(i, ICrunch::kFieldNumber | ICrunch::kFieldEmpty)) ++i;
    TwostrArray defs;
    if (!Reals(0, i, values) || !ReadDefinitions(i, defs)) return Bad();
    p_.globalQuantDef = std::move(values);
    if (i < n) {
        p_.globalQualDef.insert(p_.globalQualDef.end(), defs.begin(), defs.end());
        NormalizeDefinitionNames("res", p_.globalQualDef);
    }
    return true;
}

// The fields are an ident text, an entry count and the entries. The minimum of 4 or 5 fields is
// these two plus one entry. The plate's in-use pointer is set before the wells are bound.
bool BlockReader::ReadEmbedded(QSample& sample, bool standards)
{
    const long per = standards ? 3 : 2;
    long n = 0;
    if (Count() < (standards ? 5 : 4) || !Is(0, ICrunch::kFieldText) ||
        !Is(1, ICrunch::kFieldNumber) || !in_.ReadWhole(1, n))
        return Bad();
    if (!Fields(2, n, per)) return Bad();
    std::vector<QSegm> entries;
    if (!ReadEntries(2, n, standards, standards ? skStandard : skGlobal, entries)) return Bad();
    if (standards) p_.stdInUse = &p_.stdSample;
    else p_.globInUse = &p_.globSample;
    sample.SetIdent(Text(0));
    Bind(p_, sample, entries);
    return true;
}

// Sequential samples beyond limit_ are accepted but not read; a negative limit_ sets no cap. The
// tag alone says whether the sample is sequential and whether it is quantitative.
bool BlockReader::ReadSample(int tag)
{
    const bool sequential = tag == kTagSMQS || tag == kTagSMNS;
    const bool quantitative = tag == kTagSMNF || tag == kTagSMNS;
    if (sequential && limit_ >= 0 && p_.sampleCount - p_.fixedCount >= limit_) return true;

    // The minimum of 6 or 5 fields is ident, own flag and count plus one entry.
    const long per = quantitative ? 3 : 2;
    if (Count() < (quantitative ? 6 : 5) || !Is(0, ICrunch::kFieldText) ||
        !Is(1, ICrunch::kFieldName) || !Is(2, ICrunch::kFieldNumber))
        return Bad();
    long n = 0;
    if (!in_.ReadWhole(2, n) || !Fields(3, n, per)) return Bad();
    std::vector<QSegm> entries;
    if (!ReadEntries(3, n, quantitative, quantitative ? skQuantitative : skQualitative, entries))
        return Bad();
    // An own definition is marked by a flag field beginning with 'L'.
    const bool own = in_.GetField(1)[0] == 'L';
    // The field just after the last entry, where the own definition begins.
    int i = 3 + static_cast<int>(n * per);
    std::vector<double> quant;
    TwostrArray defs;
    if (own) {
        if (quantitative) {
            const int first = i;
            while (i < Count() && Is(i, ICrunch::kFieldNumber | ICrunch::kFieldEmpty)) ++i;
            if (!Reals(first, i, quant)) return Bad();
        }
        if (!ReadDefinitions(i, defs)) return Bad();
        NormalizeDefinitionNames("res", defs);
    }
    // A plate holds at most one sample per well, checked before a sample is created.
    if (p_.sampleCount >= p_.wellCount) return Bad();

    std::unique_ptr<QQSample> sample;
    if (quantitative) sample = std::make_unique<QNSample>(&p_);
    else sample = std::make_unique<QQSample>(&p_);
    QQSample& s = *sample;
    s.SetIdent(Text(0));
    if (own) {
        if (quantitative) s.SetOwnQuantDefinition(quant);
        s.SetOwnDefinition(defs);
    }
    // The sample is appended at the end; a negative result rejects the record.
    if (p_.InsertSample(std::move(sample), p_.sampleCount, false) < 0) return Bad();
    // WriteBlock writes samples in index order, fixed ones first, so fixedCount ends at the number
    // of fixed records read.
    if (!sequential) p_.fixedCount = p_.sampleCount;
    // Bound after insertion: the plate now owns the object, but s still refers to it, since moving
    // the unique_ptr does not move the sample.
    Bind(p_, s, entries);
    return true;
}

// A single record form for all sample kinds. Field 0 starts with G, S, N or Q, and a second letter
// F marks a fixed sample. Field 1 is the ident and field 2 the own flag, followed by a count and
// entries of descriptor index, well and group.
bool BlockReader::ReadSMPL()
{
    if (Count() < 4 || !Is(0, ICrunch::kFieldName) || !Is(1, ICrunch::kFieldText) ||
        !Is(2, ICrunch::kFieldName) || !Is(3, ICrunch::kFieldNumber))
        return Bad();
    const std::string& which = in_.GetField(0);
    const char first = which[0];
    if (first != 'G' && first != 'S' && first != 'N' && first != 'Q') return Bad();
    long n = 0;
    if (!in_.ReadWhole(3, n) || !Fields(4, n, 3)) return Bad();
    std::vector<QSegm> entries;
    std::vector<bool> taken(static_cast<std::size_t>(p_.wellCount), false);
    for (long k = 0; k < n; ++k) {
        const int f = 4 + static_cast<int>(k) * 3;
        long position = 0, well = 0, group = 0;
        // The descriptor is taken by its index in descs, so the DESC records must come before this
        // one.
        if (!IntIn(f, 0, static_cast<long>(p_.descs.size()) - 1, position) ||
            !IntIn(f + 1, 0, p_.wellCount - 1, well) || !WellFree(well) ||
            taken[static_cast<std::size_t>(well)] || !IntIn(f + 2, 0, LONG_MAX, group) ||
            !GroupValid(group))
            return Bad();
        taken[static_cast<std::size_t>(well)] = true;
        entries.push_back({static_cast<int>(group), static_cast<int>(well),
                           p_.descs[static_cast<std::size_t>(position)].get()});
    }
    const std::string ident = Text(1);
    if (first == 'G' || first == 'S') {
        QSample& s = first == 'G' ? static_cast<QSample&>(p_.globSample) : p_.stdSample;
        if (first == 'G') p_.globInUse = &p_.globSample;
        else p_.stdInUse = &p_.stdSample;
        s.SetIdent(ident);
        Bind(p_, s, entries);
        return true;
    }

    const bool quantitative = first == 'N';
    const bool own = in_.GetField(2)[0] == 'L';
    std::vector<double> quant;
    TwostrArray defs;
    if (own) {
        // An own definition is a count m followed by m fields: numbers or empties for a
        // quantitative sample, unnamed texts for a qualitative one.
        const int at = 4 + static_cast<int>(n * 3);
        long m = 0;
        // The m fields must all be present after the count.
        if (!IntIn(at, 0, LONG_MAX, m) || static_cast<long long>(Count() - at - 1) < m) return Bad();
        for (long k = 0; k < m; ++k) {
            const int f = at + 1 + static_cast<int>(k);
            if (quantitative) {
                double v = NoValue;
                if (!Is(f, ICrunch::kFieldNumber | ICrunch::kFieldEmpty) || !Real(f, v)) return Bad();
                quant.push_back(v);
            } else {
                if (!Is(f, ICrunch::kFieldText)) return Bad();
                defs.push_back({std::string(), Text(f)});
            }
        }
        NormalizeDefinitionNames("res", defs);
    }
    if (p_.sampleCount >= p_.wellCount) return Bad();
    std::unique_ptr<QQSample> sample;
    if (quantitative) sample = std::make_unique<QNSample>(&p_);
    else sample = std::make_unique<QQSample>(&p_);
    QQSample& s = *sample;
    s.SetIdent(ident);
    if (own) {
        if (quantitative) s.SetOwnQuantDefinition(quant);
        else s.SetOwnDefinition(defs);
    }
    if (p_.InsertSample(std::move(sample), p_.sampleCount, false) < 0) return Bad();
    if (which.size() > 1 && which[1] == 'F') p_.fixedCount = p_.sampleCount;
    Bind(p_, s, entries);
    return true;
}

// An empty line keeps all settings. Filters that are not given keep their current values.
bool BlockReader::ReadDMEA()
{
    const int n = Count();
    if (n == 0) return true;
    long dual = 0, filter = p_.measFilter, reference = p_.refFilter;
    if (!IntIn(0, 0, 1, dual)) return Bad();
    if (n >= 2 && !IntIn(1, 0, INT_MAX, filter)) return Bad();
    if (n >= 3 && !IntIn(2, 0, INT_MAX, reference)) return Bad();
    // The raw option text must pass OptionNumbersWhole before it is stored.
    if (n >= 4 && (!Is(3, ICrunch::kFieldText) || !OptionNumbersWhole(in_.GetField(3)))) return Bad();
    p_.useRefFilter = static_cast<int>(dual);
    p_.measFilter = static_cast<int>(filter);
    p_.refFilter = static_cast<int>(reference);
    if (n >= 4) p_.readerOptions = Text(3);
    return true;
}

// At most 96 fields, and no more than wellCount, are read; fields beyond that are ignored, and a
// shorter line sets fewer wells. An empty field leaves its well as it was. DA96 sets measured and
// data, DM96 only measured, and DT96 only data.
bool BlockReader::ReadValues(int tag)
{
    const int n = std::min({Count(), 96, p_.wellCount});
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        if (!Is(i, ICrunch::kFieldNumber | ICrunch::kFieldEmpty)) return Bad();
    // Every field is read before any well takes its value: a damaged line changes none.
    if (!Reals(0, n, values)) return Bad();
    for (int i = 0; i < n; ++i) {
        if (Is(i, ICrunch::kFieldEmpty)) continue;
        const double v = values[static_cast<std::size_t>(i)];
        QWellRecord& r = p_.wells[static_cast<std::size_t>(i)];
        if (tag != kTagDT96) r.measured = v;
        if (tag != kTagDM96) r.data = v;
    }
    return true;
}

// Exactly one number field is required.
bool BlockReader::ReadTMEA()
{
    double v = NoValue;
    if (Count() != 1 || !Is(0, ICrunch::kFieldNumber) || !Real(0, v)) return Bad();
    // Only a time the file could have held: no sign, no fraction lost beyond the integer.
    if (!(v >= 0.0 && v < kMaxFileTime)) return Bad();
    // A value with no bits above 32 is taken as seconds and converted by TimeFromFile; larger
    // values pass through unchanged.
    p_.measureTime = TimeFromFile(static_cast<std::uint64_t>(v));
    return true;
}

// One case per tag, and an unknown tag rejects the record. MNAD is accepted and ignored, and a
// REPO line without a leading text is ignored rather than rejected.
bool BlockReader::Handle(int tag)
{
    switch (tag) {
    case kTagMNAD: return true;
    case kTagMNAM: return ReadMNAM();
    case kTagDSEP: return ReadDSEP();
    case kTagREPO:
        if (Count() > 0 && Is(0, ICrunch::kFieldText)) p_.reportDef = Text(0);
        return true;
    case kTagDESC: return ReadDESC();
    case kTagBLNK: return ReadBLNK();
    case kTagFDEF: return ReadDefinitionLine(p_.calculations.definitions, "fct");
    case kTagVALI: return ReadVALI();
    case kTagCALI: return ReadCALI();
    case kTagCALJ: return ReadCALJ();
    case kTagQUAL: return ReadDefinitionLine(p_.globalQualDef, "res");
    case kTagQUAN: return ReadQUAN();
    case kTagSMGL: return ReadEmbedded(p_.globSample, false);
    case kTagSMST: return ReadEmbedded(p_.stdSample, true);
    case kTagSMQF:
    case kTagSMQS:
    case kTagSMNF:
    case kTagSMNS: return ReadSample(tag);
    case kTagSMPL: return ReadSMPL();
    case kTagDMEA: return ReadDMEA();
    // A false result from ReadFormatLine falls through to Bad, which sets the message.
    case kTagFMTM: return ReadFormatLine(in_, p_.measuredFormat) || Bad();
    case kTagFMTT: return ReadFormatLine(in_, p_.dataFormat) || Bad();
    case kTagFMTR: return ReadFormatLine(in_, p_.resultsFormat) || Bad();
    case kTagUNIT:
        if (Count() != 1 || !Is(0, ICrunch::kFieldText)) return Bad();
        p_.units = Text(0);
        return true;
    case kTagWIDT: {
        long a = 0, b = 0;
        if (Count() != 2 || !IntIn(0, 1, kMaxWidth, a) || !IntIn(1, 1, kMaxWidth, b)) return Bad();
        p_.resultFieldWidth = static_cast<int>(a);
        p_.cellWidth = static_cast<int>(b);
        return true;
    }
    case kTagGRAF: {
        int logX = 0, logY = 0, grid = 0;
        if (Count() < 3 || !Is(0, ICrunch::kFieldNumber) || !Is(1, ICrunch::kFieldNumber) ||
            !Is(2, ICrunch::kFieldNumber) || !Int(0, logX) || !Int(1, logY) || !Int(2, grid))
            return Bad();
        p_.curveLogX = logX;
        p_.curveLogY = logY;
        p_.curveGrid = grid;
        return true;
    }
    case kTagDA96:
    case kTagDM96:
    case kTagDT96: return ReadValues(tag);
    case kTagTMEA: return ReadTMEA();
    default: return Bad();
    }
}

// Puts the program's decimal character back however the read ends.
class DecimalCharGuard {
public:
    DecimalCharGuard() : saved_(gDecimalChar) {}
    ~DecimalCharGuard() { gDecimalChar = saved_; }
    DecimalCharGuard(const DecimalCharGuard&) = delete;
    DecimalCharGuard& operator=(const DecimalCharGuard&) = delete;

private:
    char saved_;
};

}  // namespace

// ------------------------------------------------------------------------------------------

int IndexOfKindName(std::string_view name)
{
    // A linear search over the six entries; an unknown name gives -1.
    for (int i = 0; i < 6; ++i)
        if (name == kKinds[i].name) return i;
    return -1;
}

int IndexOfKindCode(std::uint32_t code)
{
    for (int i = 0; i < 6; ++i)
        if (code == kKinds[i].code) return i;
    return -1;
}

// An index out of range gives "" or 0 instead of reading outside the table.
const char* KindNameAt(int index)
{
    return index >= 0 && index < 6 ? kKinds[index].name : "";
}

std::uint32_t KindCodeAt(int index)
{
    return index >= 0 && index < 6 ? kKinds[index].code : 0;
}

// The first descriptor in list order whose kind shares a bit with mask and whose name equals name;
// null when there is none.
QDesc* FindDescriptor(const QPlate& plate, std::string_view name, std::uint32_t mask)
{
    for (const auto& d : plate.descs)
        if ((d->kind & mask) != 0 && d->name == name) return d.get();
    return nullptr;
}

// The first character must be an ASCII letter or '_', the last not a blank, and no character a
// control byte, ';' or 127. Bytes above 127 pass, so UTF-8 names are allowed: "_x" passes, while
// "a;b" and "x " fail.
bool IsStorableName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxStorableName) return false;
    const unsigned char first = static_cast<unsigned char>(name.front());
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_';
    if (!letter || name.back() == ' ') return false;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == ';' || c == 127) return false;
    }
    return true;
}

std::uint64_t TimeFromFile(std::uint64_t value)
{
    // Zero and values with bits above 32 are returned unchanged.
    if (value == 0 || (value >> 32) != 0) return value;
    // The local 1970 epoch as the zone stands now, computed once for the run.
    static const std::int64_t localEpochMs = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        long offset = 0;
        if (::localtime_r(&now, &local)) offset = local.tm_gmtoff;
        return kUnixEpochMs - static_cast<std::int64_t>(offset) * 1000;
    }();
    // Seconds become milliseconds shifted by the local epoch: a value of 10 gives 10000 +
    // localEpochMs.
    return value * 1000u + static_cast<std::uint64_t>(localEpochMs);
}

// Three whole numbers; ReadFormatLine expects exactly three number fields.
void WriteFormatLine(OCrunch& out, const QNumFormat& format, int tag)
{
    out.BeginTag(tag);
    out.PutInt(format.mode);
    out.PutInt(format.digits);
    out.PutInt(format.decimals);
}

// All three fields are read before any setter runs, so a bad line leaves format unchanged.
bool ReadFormatLine(const ICrunch& in, QNumFormat& format)
{
    if (in.GetCount() != 3) return false;
    long field[3] = {};
    for (int i = 0; i < 3; ++i)
        if (in.GetKind(i) != ICrunch::kFieldNumber || !in.ReadWhole(i, field[i])) return false;
    // The setters bring any value into range; held at int's limits first, as they take ints.
    auto asInt = [](long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); };
    format.SetMode(asInt(field[0]));
    format.SetDigits(asInt(field[1]));
    format.SetDecimals(asInt(field[2]));
    return true;
}

// The same checks that WriteBlock depends on: descriptors of written kinds, then the entries of
// globals, standards and each sample. Returns 0 or kMsgNameNotStorable, with badName set to the
// first name that fails.
int CheckPlateForFile(const QPlate& plate, std::string* badName)
{
    for (const auto& d : plate.descs) {
        if (IndexOfKindCode(d->kind & 0x1F) < 0) continue;
        if (!IsStorableName(d->name)) {
            if (badName) *badName = d->name;
            return kMsgNameNotStorable;
        }
    }
    if (plate.globInUse && !EntryNamesStorable(plate, *plate.globInUse, skGlobal, badName))
        return kMsgNameNotStorable;
    if (plate.stdInUse && !EntryNamesStorable(plate, *plate.stdInUse, skStandard, badName))
        return kMsgNameNotStorable;
    for (int i = 0; i < plate.sampleCount; ++i) {
        const QSample* s = plate.GetSample(i);
        if (!s) continue;
        const std::uint32_t mask = (s->kind & skQualitative) ? skQualitative : skQuantitative;
        if (!EntryNamesStorable(plate, *s, mask, badName)) return kMsgNameNotStorable;
    }
    return 0;
}

// Writes to fd record by record, so on failure the records already finished remain in the file.
// Returns the byte total, or -1 with message set.
long WritePlateFile(QPlate& plate, int fd, int flag, std::string* message)
{
    std::string bad;
    if (CheckPlateForFile(plate, &bad) != 0) {
        // The offending name is cut to 40 characters by CutUtf8 for the message.
        if (message) *message = FormatResString(kMsgNameNotStorable, CutUtf8(bad, 40).c_str());
        return -1;
    }
    BlockWriter w(fd);
    if (!WriteBlock(plate, w, flag)) {
        // A record that failed on a value that is not a number gets its own message.
        SetMessage(message, w.HadNotANumber() ? kMsgNotANumberValue : kMsgErrorWritingFile);
        return -1;
    }
    return w.Total();
}

// block is cleared on entry and again on failure, so the caller never sees a partial rendering.
bool RenderPlateBlock(QPlate& plate, int flag, std::string& block, std::string* message)
{
    block.clear();
    std::string bad;
    if (CheckPlateForFile(plate, &bad) != 0) {
        if (message) *message = FormatResString(kMsgNameNotStorable, CutUtf8(bad, 40).c_str());
        return false;
    }
    // Rendered in memory: the file is then written (or kept as the saved state) in one piece.
    BlockWriter w(block);
    if (!WriteBlock(plate, w, flag)) {
        block.clear();
        SetMessage(message, w.HadNotANumber() ? kMsgNotANumberValue : kMsgErrorWritingFile);
        return false;
    }
    return true;
}

bool SavePlateFile(QPlate& plate, const std::string& path, int flag, std::string* message)
{
    std::string block;
    if (!RenderPlateBlock(plate, flag, block, message)) return false;
    // The FileStep of the result picks the message: opening and closing have their own, and any
    // other failing step gives the general write error.
    const FileResult written = ReplaceFile(path, block);
    int id = kMsgErrorWritingFile;
    switch (written.step) {
    case FileStep::None: return true;
    case FileStep::Open: id = kMsgCannotCreateFile; break;
    case FileStep::Close: id = kMsgCannotCloseFile; break;
    default: break;
    }
    if (message) *message = WithWriteFault(GetResString(id), written.error);
    return false;
}

// Records are handled until the end tag (0), a reader error (negative) or a rejected record.
// Records applied before a failure stay in the plate, and the well pass below runs in every case.
// *message receives the failing message id, or 0 on success.
bool ReadPlateFile(QPlate& plate, LineReader& reader, int seqLimit, int* message)
{
    DecimalCharGuard guard;
    ICrunch in(reader);
    BlockReader block(plate, in, seqLimit);
    bool ok = true;
    int id = 0;
    for (;;) {
        const int tag = in.GetTag();
        if (tag == 0) break;
        if (tag < 0) {
            ok = false;
            id = in.GetMessage();
            break;
        }
        if (!block.Handle(tag)) {
            ok = false;
            id = block.Message();
            break;
        }
        // The reader moves on only after the record has been handled.
        in.NextLine();
    }
    // Counts only the first 96 wells, the same range that ReadValues fills.
    int measured = 0, data = 0;
    for (int i = 0; i < std::min(plate.wellCount, 96); ++i) {
        QWellRecord& r = plate.wells[static_cast<std::size_t>(i)];
        // Without blanking the data values are the measured values; a block that gave only
        // one of them (DM96 or DT96 without a mode) would otherwise lose it at the next save.
        if (plate.dataMode == dmMeasured) {
            if (r.measured == NoValue) r.measured = r.data;
            r.data = r.measured;
        }
        if (r.measured != NoValue) ++measured;
        if (r.data != NoValue) ++data;
    }
    plate.measuredCount = measured;
    plate.dataCount = data;
    // Runs after the counts are set, whether or not the read succeeded.
    plate.MarkUncomputedDataEntered();
    if (message) *message = id;
    return ok;
}

}  // namespace vyn
