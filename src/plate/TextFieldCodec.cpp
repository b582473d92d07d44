#include "plate/TextFieldCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "evaluator/NoValue.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "plate/QPlate.h"
#include "plate/QSample.h"
#include "plate/Utilities.h"

namespace vyn {

namespace {

// Settings typed into the profile by hand may be zero or negative.
int Width(int setting)
{
    return std::max(setting, 0);
}

// text cut to at most limit characters, never inside one.
std::string Cut(std::string_view text, std::size_t limit)
{
    return FittingText(text, CharLimit(limit));
}

// text cut to width characters and filled up with blanks to exactly width characters. A line
// end inside (a text result can hold one) becomes a blank: fixed-width fields have no quotes,
// and the rest of the text would start a line of its own, read as the next sample's.
std::string LeftField(std::string_view text, std::size_t width)
{
    std::string out = LineEndsAsBlanks(Cut(text, width));
    out.append(width - CharCount(out), ' ');
    return out;
}

// A number right-aligned in width characters, or stars when it does not fit.
std::string NumberField(const std::string& text, std::size_t width)
{
    const std::size_t chars = CharCount(text);
    if (chars > width) return std::string(width, '*');
    return std::string(width - chars, ' ') + text;
}

// text as a field of a separated line, in at most limit characters: quoted when it needs it,
// cut before a character so that the closing quote still fits.
std::string SeparatedField(std::string_view text, char separator, std::size_t limit)
{
    const std::string cut = Cut(text, limit);
    if (!NeedsQuotes(cut, separator)) return cut;
    if (limit < 2) return {};
    std::string out = "\"";
    std::size_t chars = 1;
    for (std::size_t at = 0; at < cut.size();) {
        const std::size_t n = FittingLength(std::string_view(cut).substr(at), CharLimit(1));
        const std::size_t take = cut[at] == '"' ? 2 : 1;
        if (n == 0 || chars + take + 1 > limit) break;
        if (cut[at] == '"') out += '"';
        out.append(cut, at, n);
        chars += take;
        at += n;
    }
    out += '"';
    return out;
}

// Into a caller's buffer of size bytes: as many whole characters as it has room for.
int CopyOut(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return static_cast<int>(text.size());
    const std::string_view kept = Fitting(text, ByteLimit(static_cast<std::size_t>(size)));
    std::memcpy(buffer, kept.data(), kept.size());
    return static_cast<int>(kept.size());
}

// What the result line shows of a sample: nothing yet (state 0), a text, or a number text.
struct ResultShown {
    int state = rsNotCalculated;
    std::string text;
    bool isNumber = false;
};

ResultShown ShownResult(const QSample& sample, const TextFieldSettings& s)
{
    ResultShown shown;
    if (sample.resultState == rsNotCalculated) return shown;
    const TStackVal* value = nullptr;
    if (sample.exportSelected && sample.exportIndex >= 0 && sample.exportIndex < sample.ResultCount()) {
        value = &sample.results[static_cast<std::size_t>(sample.exportIndex)];
        shown.state = value->IsError() ? rsError : rsCalculated;
    } else {
        shown.state = sample.resultState;
        if (!sample.results.empty()) value = &sample.results.back();
    }
    switch (shown.state) {
    case rsCalculated:
        if (!value) break;
        if (value->IsNumber()) {
            shown.isNumber = true;
            if (value->Number() != NoValue) shown.text = FormatExportDouble(value->Number(), s.expFormat);
        } else if (value->IsText()) {
            shown.text = value->Text();
        } else if (value->IsVector()) {
            shown.text = "?";
        }
        break;
    case rsUnder: shown.text = s.expUnder; break;
    case rsOver: shown.text = s.expOver; break;
    default: shown.text = s.expError; break;
    }
    return shown;
}

}  // namespace

TextFieldSettings& TextFields()
{
    static TextFieldSettings settings;
    return settings;
}

SeparatorFault CheckSeparator(int code)
{
    if (code != '\t' && (code < 32 || code > 126)) return sfNotPlain;
    if ((code >= '0' && code <= '9') || code == '+' || code == '-' || code == 'e' || code == 'E') return sfInNumbers;
    if (code == '"') return sfQuote;
    return sfUsable;
}

bool NeedsQuotes(std::string_view field, char separator)
{
    return field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
}

std::string QuotedField(std::string_view field, char separator)
{
    if (!NeedsQuotes(field, separator)) return std::string(field);
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::size_t PastClosingQuote(std::string_view text, std::size_t open)
{
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] != '"') continue;
        if (at + 1 < text.size() && text[at + 1] == '"') {
            ++at;
            continue;
        }
        return at + 1;
    }
    return std::string_view::npos;
}

bool QuoteOpenAfter(std::string_view line, char separator, bool openAtStart)
{
    bool inQuote = openAtStart;
    bool fieldStart = !openAtStart;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (inQuote) {
            if (c != '"') continue;
            if (at + 1 < line.size() && line[at + 1] == '"') ++at;
            else inQuote = false;
        } else if (c == separator) {
            fieldStart = true;
            continue;
        } else if (c == '"' && fieldStart && separator != '"') {
            inQuote = true;
        }
        fieldStart = false;
    }
    return inQuote;
}

std::vector<std::string> JoinQuotedLines(const std::vector<std::string>& lines, char separator)
{
    std::vector<std::string> records;
    bool open = false;
    std::size_t openedAt = 0;  // the line whose record is still open
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (open) records.back() += '\n' + lines[i];
        else {
            records.push_back(lines[i]);
            openedAt = i;
        }
        open = QuoteOpenAfter(lines[i], separator, open);
    }
    if (open) {
        // Never closed: the quote was a character of an unquoted field, and its lines are lines.
        records.pop_back();
        records.insert(records.end(), lines.begin() + static_cast<std::ptrdiff_t>(openedAt), lines.end());
    }
    return records;
}

std::size_t ReadQuotedField(std::string_view record, std::size_t at, char separator, std::string& content)
{
    if (separator == '"' || at >= record.size() || record[at] != '"') return std::string_view::npos;
    const std::size_t past = PastClosingQuote(record, at);
    if (past == std::string_view::npos) return std::string_view::npos;
    std::string inside;
    for (std::size_t i = at + 1; i + 1 < past; ++i) {
        inside += record[i];
        if (record[i] == '"') ++i;
    }
    std::size_t end = record.find(separator, past);
    if (end == std::string_view::npos) end = record.size();
    inside += record.substr(past, end - past);
    content = std::move(inside);
    return end;
}

bool SeparatorIsDecimalChar(char decimalChar, int fixFields, char separator)
{
    return fixFields == 0 && separator == decimalChar;
}

bool SeparatorIsDecimalChar(bool cells)
{
    const TextFieldSettings& s = TextFields();
    return cells ? SeparatorIsDecimalChar(gDecimalChar, s.cellFixFields, s.cellSeparator)
                 : SeparatorIsDecimalChar(gDecimalChar, s.expFixFields, s.expSeparator);
}

FileNumber ReadCellField(std::string_view field, double& value)
{
    const std::size_t first = field.find_first_not_of(" \t");
    if (first == std::string_view::npos) return fnEmpty;
    const std::string_view text = field.substr(first, field.find_last_not_of(" \t") - first + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        const std::string_view inside = text.substr(1, text.size() - 2);
        // A quote inside makes it a quoted text, not a number.
        if (inside.find('"') != std::string_view::npos) return fnNoNumber;
        return ReadFileNumber(inside, value);
    }
    return ReadFileNumber(text, value);
}

std::vector<std::string_view> SeparatedCellFields(std::string_view line)
{
    const char sep = TextFields().cellSeparator;
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        std::size_t scan = at;
        while (scan < line.size() && (line[scan] == ' ' || line[scan] == '\t') && line[scan] != sep) ++scan;
        if (sep != '"' && scan < line.size() && line[scan] == '"') {
            // An unclosed quote runs to the end.
            scan = std::min(PastClosingQuote(line, scan), line.size());
        }
        const std::size_t sepAt = line.find(sep, std::min(scan, line.size()));
        fields.push_back(line.substr(at, sepAt == std::string_view::npos ? std::string_view::npos : sepAt - at));
        if (sepAt == std::string_view::npos) break;
        at = sepAt + 1;
    }
    return fields;
}

bool IsOverflowField(std::string_view field)
{
    return !field.empty() && field.find_first_not_of('*') == std::string_view::npos;
}

int CountCellNumbers(std::string_view line)
{
    int count = 0;
    auto count1 = [&](std::string_view field) {
        double v = 0;
        if (ReadCellField(field, v) == fnNumber) ++count;
    };
    if (TextFields().cellFixFields) {
        for (const std::string& field : FixedCellFields(line)) count1(field);
    } else {
        for (const std::string_view field : SeparatedCellFields(line)) count1(field);
    }
    return count;
}

int ParseCellRow(double* values, std::string_view line, int n)
{
    const TextFieldSettings& s = TextFields();
    if (!values || n <= 0) return 0;
    // Read into a copy first: a refused row leaves every entry as it was.
    std::vector<double> read(values, values + n);
    int found = 0;
    bool cut = false;
    auto take = [&](int k, std::string_view field) {
        double v = NoValue;
        switch (ReadCellField(field, v)) {
        case fnNumber:
            read[static_cast<std::size_t>(k)] = v;
            ++found;
            break;
        // Past the double range is no missing value: the well would be emptied without a word.
        case fnCut:
        case fnOutOfRange: cut = true; break;
        default: break;
        }
    };
    if (s.cellFixFields) {
        const std::vector<std::string> fields = FixedCellFields(line);
        for (int k = 0; k < n && !cut && static_cast<std::size_t>(k) < fields.size(); ++k) {
            const std::string& field = fields[static_cast<std::size_t>(k)];
            // The mark of a value too wide for its field: a value was there, and reading the
            // field as empty would lose it without a word.
            if (IsOverflowField(field)) cut = true;
            else take(k, field);
        }
    } else {
        const std::vector<std::string_view> fields = SeparatedCellFields(line);
        for (int k = 0; k < n && !cut && static_cast<std::size_t>(k) < fields.size(); ++k)
            take(k, fields[static_cast<std::size_t>(k)]);
    }
    if (cut) return kCutField;
    std::copy(read.begin(), read.end(), values);
    return found;
}

std::vector<std::string> FixedCellFields(std::string_view line)
{
    const std::size_t width = static_cast<std::size_t>(std::max(TextFields().cellValLen, 1));
    const std::string text = Utf8FromLegacyBytes(line);
    std::vector<std::string> fields;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t n = FittingLength(rest, CharLimit(width));
        fields.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    return fields;
}

std::string FormatCellRow(const QPlate& plate, int row, bool data, int size)
{
    const TextFieldSettings& s = TextFields();
    std::string out;
    if (row < 0 || row >= plate.rows || size <= 0) return out;
    const std::size_t limit = static_cast<std::size_t>(size);
    for (int c = 0; c < plate.columns; ++c) {
        const QWellRecord& w = plate.wells[static_cast<std::size_t>(row * plate.columns + c)];
        const double v = data ? w.data : w.measured;
        const std::string text = v == NoValue ? std::string() : std::string(FormatExportDouble(v, s.cellFormat));
        if (s.cellFixFields) {
            const std::size_t width = static_cast<std::size_t>(Width(s.cellValLen));
            if (out.size() + width > limit) break;
            out += NumberField(text, width);
        } else {
            if (c > 0) {
                if (out.size() >= limit) break;
                out += s.cellSeparator;
            }
            const std::string field = QuotedField(text, s.cellSeparator);
            if (out.size() + field.size() > limit) break;
            out += field;
        }
    }
    return out;
}

int FormatCellRow(char* buffer, int size, const QPlate& plate, int row, bool data)
{
    // Without a buffer there is no size to keep to: the whole row is measured.
    return CopyOut(FormatCellRow(plate, row, data, buffer ? size : 8000), buffer, size);
}

std::string CopyIdField(std::string_view source, int size)
{
    const TextFieldSettings& s = TextFields();
    if (size <= 0) return {};
    std::size_t limit = static_cast<std::size_t>(size - 1);
    if (s.expFixFields) limit = std::min(limit, static_cast<std::size_t>(Width(s.expIdLen)));
    // A quoted identification is read whole, as the results export wrote it: the separator,
    // a quote or a blank at its end inside the quotes are part of it.
    if (std::string quoted; !s.expFixFields && ReadQuotedField(source, 0, s.expSeparator, quoted) != std::string_view::npos)
        return Cut(quoted, limit);
    // A field ends only where a character begins: no byte inside a longer character is taken
    // for the separator, whatever the settings file names.
    std::size_t end = 0;
    for (; end < source.size(); ++end) {
        const char c = source[end];
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (c == '\t' || (!s.expFixFields && c == s.expSeparator)) break;
    }
    std::string field = Cut(source.substr(0, end), limit);
    TrimTrailingBlanks(field);
    return field;
}

int CopyIdField(char* dest, int size, std::string_view source)
{
    if (!dest || size <= 0) return 0;
    const std::string field = FittingText(CopyIdField(source, size), ByteLimit(static_cast<std::size_t>(size - 1)));
    std::memcpy(dest, field.data(), field.size());
    dest[field.size()] = '\0';
    return static_cast<int>(field.size());
}

std::string FormatResultLine(const QSample& sample, int size)
{
    const TextFieldSettings& s = TextFields();
    if (size <= 0) return {};
    const std::size_t limit = static_cast<std::size_t>(size);
    const ResultShown shown = ShownResult(sample, s);
    if (!s.expFixFields) {
        std::string out = SeparatedField(sample.ident, s.expSeparator, limit);
        const std::size_t idChars = CharCount(out);
        if (idChars < limit && shown.state != rsNotCalculated) {
            out += s.expSeparator;
            const std::size_t left = limit - idChars - 1;
            if (shown.isNumber && CharCount(QuotedField(shown.text, s.expSeparator)) > left) out.append(left, '*');
            else out += SeparatedField(shown.text, s.expSeparator, left);
        }
        return out;
    }
    std::size_t idWidth = static_cast<std::size_t>(Width(s.expIdLen));
    std::size_t resWidth = static_cast<std::size_t>(Width(s.expResLen));
    if (idWidth + resWidth > limit) {
        if (idWidth >= limit) {
            idWidth = limit;
            resWidth = 0;
        } else {
            resWidth = limit - idWidth;
        }
    }
    std::string out = LeftField(sample.ident, idWidth);
    if (shown.state == rsNotCalculated) out.append(resWidth, ' ');
    else if (shown.isNumber) out += NumberField(shown.text, resWidth);
    else out += LeftField(shown.text, resWidth);
    return out;
}

int FormatResultLine(char* buffer, int size, const QSample& sample)
{
    return CopyOut(FormatResultLine(sample, buffer ? size : 8000), buffer, size);
}

}  // namespace vyn
