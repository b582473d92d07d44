/*
 * Converts attribute values between their stored form and the texts shown in the editor's rows:
 * colours as three byte values, lengths through the shared length reader, and number formats, axes
 * and fonts as short labels. The choice lists are built once from the string table into a static
 * table indexed by ChoiceGroup. GetIntAttr and SetIntAttr give rows one read path and one write
 * path, indexed by attribute code, over the target's integer and colour getters and setters, so a
 * row needs to hold only its code.
 */
#include "report_designer/AttrValues.h"

#include <array>
#include <sstream>

#include "platform/core/StringTable.h"
#include "platform/core/TypedNumbers.h"
#include "reports/RPScale.h"

namespace vyn {

std::string ColorText(int colour)
{
    // A colour is three bytes, low byte first. Any bit above bit 23 gives an empty text. Example:
    // 0x00102030 shows as "48 32 16".
    if ((static_cast<unsigned>(colour) >> 24) != 0) return std::string();
    return std::to_string(colour & 0xFF) + " " + std::to_string((colour >> 8) & 0xFF) + " " +
           std::to_string((colour >> 16) & 0xFF);
}

int ParseColorText(const std::string& text)
{
    // Three words, each a whole number 0..255 as the typed-number reader takes it.
    std::istringstream words(text);
    std::string word;
    int c[3];
    // Each of the three reads must succeed; a missing word, a non-number or a value outside 0..255
    // ends the parse at once with -1.
    for (int& v : c)
        if (!(words >> word) || ReadTypedWhole(word.c_str(), 0, 255, v) != tnNumber) return -1;
    // A fourth word makes the whole text invalid rather than being ignored.
    if (words >> word) return -1;
    // Inverse of ColorText: "48 32 16" gives 48 + 256*32 + 65536*16 = 1056816, that is 0x102030.
    // Results never exceed 0xFFFFFF, so -1 cannot be mistaken for a colour.
    return c[0] + 256 * c[1] + 65536 * c[2];
}

int ParseLengthText(const std::string& typed, int& twips)
{
    // The whole text: its first characters alone may be another length ("1" of "1    cm").
    std::string s = typed;
    // Returns the code of ParseLengthTwips unchanged, so callers test it for the 1, 0 and -1 the
    // header describes.
    return ParseLengthTwips(s, twips);
}

std::string NotALengthText(const std::string& typed)
{
    constexpr int kMsgNotALength = 21348;
    return FormatWithArg(GetResStringStd(kMsgNotALength).c_str(), CutUtf8(typed, 40).c_str());
}

std::string FormatValueText(const RPNumFormat& f)
{
    static const char* const kNames[] = {"General", "Scientific", "Fixed"};
    // Kinds outside 0..2 have no name and show as an empty value.
    if (f.kind < 0 || f.kind > 2) return std::string();
    std::string s = std::string(kNames[f.kind]) + " ";
    // Decimals are left out for the General kind and when they are zero; digits appear in
    // parentheses only when non-zero. Example: kind 2, decimals 3, digits 0 gives "Fixed 3 ", with
    // the trailing blank kept.
    if (f.kind != 0 && f.decimals != 0) s += std::to_string(f.decimals) + " ";
    if (f.digits != 0) s += "(" + std::to_string(f.digits) + ")";
    return s;
}

std::string AxisValueText(const RPAxisSpec& a)
{
    if (a.kind < 0 || a.kind > 2) return std::string();
    const auto& w = ChoiceTexts(cgAxisWords);
    // Two of the four axis words are joined with no separator: word 0 or word 1 depending on
    // whether kind is 1, then word 2 or word 3 depending on whether scale is 1.
    return w[a.kind == 1 ? 0 : 1] + w[a.scale == 1 ? 2 : 3];
}

std::string FontValueText(const RPLogFont* font)
{
    if (!font) return std::string();
    // The height is divided by ten with truncation, so 125 shows as "12 pt", followed by two
    // blanks and the face name.
    return std::to_string(font->height / 10) + " pt  " + font->Face();
}

const std::vector<std::string>& ChoiceTexts(int group)
{
    struct Group {
        int firstId;
        int count;
    };
    // Entries match ChoiceGroup by position. Each gives the first string id and how many
    // consecutive ids form the list; cgWidth, for instance, reads ids 7710 to 7716. The slant
    // entry's zero id is never read.
    static const std::array<Group, cgGroupCount> kGroups{{
        {7700, 2}, {7710, 7}, {7720, 5}, {7730, 3}, {7740, 2}, {7750, 4}, {7760, 4},
        {7770, 2}, {7780, 2}, {7790, 3}, {7800, 2}, {7810, 2}, {7820, 4}, {0, 2},
    }};
    // Built once, on the first call, from the string table; later calls return the same vectors,
    // so references handed out stay valid.
    static const std::array<std::vector<std::string>, cgGroupCount> table = [] {
        std::array<std::vector<std::string>, cgGroupCount> t;
        for (int g = 0; g < cgGroupCount; ++g) {
            if (g == cgSlant) {
                t[g] = {"\\", "/"};
                continue;
            }
            // Each text is cut to the length of the buffer it fills: 23 characters for the
            // presence list and 15 for the rest.
            const std::size_t cut = g == cgPresence ? 23 : 15;
            for (int k = 0; k < kGroups[g].count; ++k)
                t[g].push_back(std::string(GetResString(kGroups[g].firstId + k)).substr(0, cut));
        }
        return t;
    }();
    static const std::vector<std::string> none;
    // An unknown group gets an empty list instead of an out-of-range index.
    return group >= 0 && group < cgGroupCount ? table[group] : none;
}

int GetIntAttr(const RPObjAttr& t, int code)
{
    // Each case reads one getter of the target. A code must be added both here and in SetIntAttr
    // for a row to show it and to write it.
    switch (code) {
    case acLeft: return t.GetLeft();
    case acTop: return t.GetTop();
    case acWidth: return t.GetWidth();
    case acHeight: return t.GetHeight();
    case acBorderStyle: return t.GetBorderStyle();
    case acRGBBorder: return t.GetRGBBorder();
    case acBorderWidth: return t.GetBorderWidth();
    case acBorderLnStyle: return t.GetBorderLnStyle();
    case acBackStyle: return t.GetBackStyle();
    case acRGBBack: return t.GetRGBBack();
    case acRGBFore: return t.GetRGBFore();
    case acTextAlignH: return t.GetTextAlignH();
    case acTextAlignV: return t.GetTextAlignV();
    case acLineSlant: return t.GetLineSlant();
    case acRGBCurve: return t.GetRGBCurve();
    case acRGBPoint: return t.GetRGBPoint();
    case acCurveWidth: return t.GetCurveWidth();
    case acCurveRange: return t.GetCurveRange();
    case acDrawGrid: return t.GetDrawGrid();
    case acGridWidth: return t.GetGridWidth();
    case acDrawAxes: return t.GetDrawAxes();
    case acAxesWidth: return t.GetAxesWidth();
    case acDrawLabels: return t.GetDrawLabels();
    case acForceNewPage: return t.GetForceNewPage();
    case acHdFtPresent: return t.GetHdFtPresent();
    case acNOfColumns: return t.GetNOfColumns();
    case acColumnLayout: return t.GetColumnLayout();
    case acDetailSamples: return t.GetDetailSamples();
    case acGranulX: return t.GetGranulX();
    case acGranulY: return t.GetGranulY();
    case acSizeMode: return t.GetSizeMode();
    // Codes without an integer getter read as kNoCommonValue, 32767.
    default: return kNoCommonValue;
    }
}

void SetIntAttr(RPObjAttr& t, int code, int v)
{
    switch (code) {
    case acLeft: t.SetLeft(v); break;
    case acTop: t.SetTop(v); break;
    case acWidth: t.SetWidth(v); break;
    case acHeight: t.SetHeight(v); break;
    case acBorderStyle: t.SetBorderStyle(v); break;
    case acRGBBorder: t.SetRGBBorder(v); break;
    case acBorderWidth: t.SetBorderWidth(v); break;
    case acBorderLnStyle: t.SetBorderLnStyle(v); break;
    case acBackStyle: t.SetBackStyle(v); break;
    case acRGBBack: t.SetRGBBack(v); break;
    case acRGBFore: t.SetRGBFore(v); break;
    case acTextAlignH: t.SetTextAlignH(v); break;
    case acTextAlignV: t.SetTextAlignV(v); break;
    case acLineSlant: t.SetLineSlant(v); break;
    case acRGBCurve: t.SetRGBCurve(v); break;
    case acRGBPoint: t.SetRGBPoint(v); break;
    case acCurveWidth: t.SetCurveWidth(v); break;
    case acCurveRange: t.SetCurveRange(v); break;
    case acDrawGrid: t.SetDrawGrid(v); break;
    case acGridWidth: t.SetGridWidth(v); break;
    case acDrawAxes: t.SetDrawAxes(v); break;
    case acAxesWidth: t.SetAxesWidth(v); break;
    case acDrawLabels: t.SetDrawLabels(v); break;
    case acForceNewPage: t.SetForceNewPage(v); break;
    case acHdFtPresent: t.SetHdFtPresent(v); break;
    case acNOfColumns: t.SetNOfColumns(v); break;
    case acColumnLayout: t.SetColumnLayout(v); break;
    case acDetailSamples: t.SetDetailSamples(v); break;
    case acGranulX: t.SetGranulX(v); break;
    case acGranulY: t.SetGranulY(v); break;
    case acSizeMode: t.SetSizeMode(v); break;
    // Other codes are ignored, so writing an unsupported code leaves the target unchanged.
    default: break;
    }
}

}  // namespace vyn
