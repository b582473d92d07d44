// Arbitrary bytes as a pasted or imported plate text and as identifications: every value
// that lands in a well is a finite number, a text that is no whole plate changes no well, a
// text with a number cut short by what follows it gives no value at all, every identification
// is valid UTF-8 of bounded length, and nothing is read out of bounds whatever the codec
// settings. Records of identifications are the text's lines, joined only inside a quoted field,
// and an identification the results export writes (quoted where it must be) reads back as
// itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Utf8Text.h"
#include "document/QDoc.h"
#include "document/TextExchange.h"
#include "evaluator/NoValue.h"
#include "plate/TextFieldCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vyn;
    if (size < 3) return 0;
    // The first bytes pick the settings: decimal character, separators, fixed fields, widths.
    const char savedDecimal = gDecimalChar;
    const TextFieldSettings savedFields = TextFields();
    const TextExchangeSettings savedExchange = TextExchange();
    gDecimalChar = (data[0] & 1) ? ',' : '.';
    TextFieldSettings& f = TextFields();
    f.cellFixFields = (data[0] >> 1) & 1;
    f.expFixFields = (data[0] >> 2) & 1;
    TextExchange().impFixes = (data[0] >> 3) & 1;
    f.cellSeparator = static_cast<char>(data[1]);
    f.expSeparator = static_cast<char>(data[1] ^ 0x5A);
    f.cellValLen = static_cast<int>(data[2] % 20) - 2;
    f.expIdLen = static_cast<int>(data[2] / 8) - 2;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    QDoc doc;
    QPlate& p = doc.GetPlate();
    // A paste replaces the whole plate: a text that is no whole plate leaves every well as it was.
    std::vector<double> before(p.wells.size(), 0.5);
    p.SetMeasuredValues(before);
    const bool whole = IsWholePlateText(text, p.columns, p.rows);
    const int pasted = doc.PastePlateValues(text, (data[0] & 16) != 0);
    if (pasted && !whole) __builtin_trap();
    for (std::size_t i = 0; i < p.wells.size(); ++i) {
        const double m = p.wells[i].measured;
        if (m != NoValue && !std::isfinite(m)) __builtin_trap();
        if (!whole && m != before[i]) __builtin_trap();
    }
    int found = 0;
    const std::vector<double> values = ReadPlateRows(SplitTextLines(text), p.columns, p.rows, found);
    if (found == kCutField) {
        // A whole plate holds only empty fields and whole numbers; refused, the text gives nothing.
        if (whole || !values.empty()) __builtin_trap();
    } else {
        if (found < 0 || values.size() != static_cast<std::size_t>(p.wellCount) || found > p.wellCount) __builtin_trap();
        int counted = 0;
        for (double v : values) {
            if (v != NoValue && !std::isfinite(v)) __builtin_trap();
            counted += v != NoValue;
        }
        if (counted != found) __builtin_trap();
    }

    for (const std::string& line : SplitTextLines(text)) {
        const std::string id = IdentificationFromLine(line);
        if (!IsValidUtf8(id) || id.size() > 4 * static_cast<std::size_t>(kMaxIdentification)) __builtin_trap();
    }
    // Identifications into a plate with samples, and their result lines back out.
    p.descs.push_back(std::make_unique<QDesc>(skQualitative, "QS", TColor(0, 0, 0), ""));
    doc.PlaceNewSampleAt(p.descs.back().get(), 0, 5, false, 0);
    doc.PasteSampleIds(text);
    for (int i = 0; i < p.sampleCount; ++i) (void)FormatResultLine(*p.GetSample(i), 64);

    // Joining lines into records loses and adds nothing.
    {
        const std::vector<std::string> lines = SplitTextLines(text);
        std::string joinedLines, joinedRecords;
        for (const std::string& l : lines) joinedLines += l + '\n';
        for (const std::string& r : IdentificationRecords(lines)) joinedRecords += r + '\n';
        if (joinedLines != joinedRecords) __builtin_trap();
    }
    // The results export's line of an identification reads back as that identification, under
    // every separator the settings take. A TAB ends an identification as the import reads it,
    // and an unquoted one loses its trailing blanks, as ever.
    if (!f.expFixFields && IsUsableSeparator(static_cast<unsigned char>(f.expSeparator)) &&
        f.expSeparator != gDecimalChar && p.sampleCount > 0) {
        QSample& s = *p.GetSample(0);
        s.SetIdent(Utf8FromLegacyBytes(text.substr(0, 200)));
        const std::string id = s.ident;
        if (id.find('\t') == std::string::npos && (id.empty() || id.back() != ' ')) {
            const std::vector<std::string> records = IdentificationRecords(SplitTextLines(FormatResultLine(s, 8000) + "\r\n"));
            if (records.size() != 1 || IdentificationFromLine(records[0]) != id) __builtin_trap();
        }
    }
    for (int r = 0; r < p.rows; ++r) (void)FormatCellRow(p, r, false, 80);

    gDecimalChar = savedDecimal;
    TextFields() = savedFields;
    TextExchange() = savedExchange;
    return 0;
}
