#include "document/TextExchange.h"

#include <algorithm>

#include "platform/core/Utf8Text.h"
#include "evaluator/NumFormat.h"
#include "evaluator/NoValue.h"
#include "plate/TextFieldCodec.h"

namespace vyn {

TextExchangeSettings& TextExchange()
{
    static TextExchangeSettings settings;
    return settings;
}

std::vector<std::string> SplitTextLines(std::string_view block)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;   // a line has begun and not yet ended
    for (const char c : block) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (c == '\r' || line.size() >= kMaxExchangeLine) continue;
        line += c;
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

namespace {

// Whether the end of a line that was cut lies inside one of the first columns fields: the
// fields before it are whole, the one it falls into is not.
bool CutInsideColumns(std::string_view line, int columns)
{
    const TextFieldSettings& s = TextFields();
    std::size_t whole = static_cast<std::size_t>(std::count(line.begin(), line.end(), s.cellSeparator));
    if (s.cellFixFields) whole = CharCount(Utf8FromLegacyBytes(line)) / static_cast<std::size_t>(std::max(s.cellValLen, 1));
    return whole < static_cast<std::size_t>(columns);
}

}  // namespace

std::vector<double> ReadPlateRows(const std::vector<std::string>& lines, int columns, int rows, int& found,
                                  const std::vector<bool>& cut)
{
    found = 0;
    if (columns <= 0 || rows <= 0) return {};
    std::vector<double> values(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), NoValue);
    const std::size_t n = std::min(lines.size(), static_cast<std::size_t>(rows));
    for (std::size_t r = 0; r < n; ++r) {
        if (r < cut.size() && cut[r] && CutInsideColumns(lines[r], columns)) {
            found = kCutField;
            return {};
        }
        const int read = ParseCellRow(values.data() + r * static_cast<std::size_t>(columns), lines[r], columns);
        if (read == kCutField) {
            found = kCutField;
            return {};
        }
        found += read;
    }
    return values;
}

namespace {

// An empty field, or one number with blanks around it and nothing else.
bool IsValueField(std::string_view field)
{
    double v = 0;
    const FileNumber read = ReadCellField(field, v);
    return read == fnEmpty || read == fnNumber;
}

}  // namespace

bool IsWholePlateText(std::string_view block, int columns, int rows)
{
    if (columns <= 0 || rows <= 0) return false;
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < block.size();) {
        std::size_t end = block.find('\n', pos);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() != static_cast<std::size_t>(rows)) return false;
    const TextFieldSettings& s = TextFields();
    for (std::string_view line : lines) {
        if (line.size() > kMaxExchangeLine || line.find('\r') != std::string_view::npos) return false;
        std::vector<std::string> fields;
        if (s.cellFixFields) {
            // The last field may lose its trailing blanks on the way; no more than the columns.
            fields = FixedCellFields(line);
        } else {
            for (std::string_view f : SeparatedCellFields(line)) fields.emplace_back(f);
            // A spreadsheet ends each row with a separator of its own: an empty field after the
            // last column is the row's end, as the import takes it.
            if (fields.size() == static_cast<std::size_t>(columns) + 1 &&
                fields.back().find_first_not_of(" \t") == std::string::npos)
                fields.pop_back();
        }
        if (fields.size() != static_cast<std::size_t>(columns)) return false;
        for (std::string_view f : fields)
            if (!IsValueField(f)) return false;
    }
    return true;
}

std::vector<std::string> IdentificationRecords(const std::vector<std::string>& lines)
{
    const TextFieldSettings& s = TextFields();
    if (s.expFixFields) return lines;
    return JoinQuotedLines(lines, s.expSeparator);
}

std::string IdentificationFromLine(std::string_view line)
{
    // Read as text first: the field's width counts characters, and in a line of the Windows
    // code page every byte is one. Sequence by sequence, so that a stray byte in a result
    // column leaves an identification in UTF-8 as it is.
    return CopyIdField(Utf8FromLegacyBytes(line), kMaxIdentification + 1);
}

}  // namespace vyn
