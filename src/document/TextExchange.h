#pragma once
// Plate values and sample identifications as plain text: the settings of the import and
// export commands and the splitting of a text into lines and plate rows.
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

struct TextExchangeSettings {
    static constexpr const char* kDefaultFilter = "Text (*.TXT)|*.TXT|All (*.*)|*";

    int impFixes = 0;    // "imp_fixes": identifications go to all samples (1) or sequential (0)
    int expFixes = 0;    // "exp_fixes": the same for the results export
    std::string dataFilter = kDefaultFilter;   // "imp_exp_dta_filter"
    int dataFilterIndex = 0;
    std::string idFilter = kDefaultFilter;     // "imp_exp_res_filter"
    int idFilterIndex = 0;
    // "exp_only_res_filter": the results export keeps a filter and index of its own only
    // when the setting is there; otherwise it shares the identifications filter.
    bool ownResultFilter = false;
    std::string resultFilter = kDefaultFilter;
    int resultFilterIndex = 0;
};

// The program-wide settings; the shell loads them from its settings file.
TextExchangeSettings& TextExchange();

// The longest line the exchange reads; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxExchangeLine = 7999;
// The longest identification taken from a line.
inline constexpr int kMaxIdentification = 255;

// A text block as lines: split at LF, CR dropped, each line cut after kMaxExchangeLine
// bytes. A block ending in a line end has no empty line after it.
std::vector<std::string> SplitTextLines(std::string_view block);

// A plate of values from lines, one line per row, one field per column: NoValue wherever
// nothing was read. found receives the number of values read, or kCutField (with no values)
// when a field read holds a number followed by more than blanks: nothing may be taken from
// such lines. A line marked in cut was longer than the lines taken and lost its end: when the
// cut falls into a field of the columns read, that field is a number cut short too.
std::vector<double> ReadPlateRows(const std::vector<std::string>& lines, int columns, int rows, int& found,
                                  const std::vector<bool>& cut = {});

// Whether a text block is a whole plate of values as the plate copies itself: rows lines (a
// line end after the last and empty lines after it do not count, nor an empty field after the
// last column, as a spreadsheet ends its rows), each of columns fields under the cell settings,
// each field empty (a missing value) or one number, quoted or not. A longer line than the
// exchange reads, a field more or less, or a word in a field and it is not.
bool IsWholePlateText(std::string_view block, int columns, int rows);

// The records of an identification text from its lines: in separated fields a line end inside
// a quoted identification (as the results export quotes it) continues the record.
std::vector<std::string> IdentificationRecords(const std::vector<std::string>& lines);

// One identification from an imported line: its field cut as the codec cuts it; bytes that
// are not UTF-8 are read as Windows-1252.
std::string IdentificationFromLine(std::string_view line);

}  // namespace vyn
