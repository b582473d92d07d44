#include "printing/PageFurniture.h"

#include <algorithm>

#include "evaluator/FormatValueText.h"
#include "evaluator/TStackVal.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Fonts.h"
#include "printing/PageSettings.h"
#include "printing/Utf8Text.h"

namespace vyn {

namespace {

constexpr std::size_t kShortPathLength = 16;
constexpr std::size_t kKeptPathLength = 127;
constexpr int kValueTextSize = 129;  // 128 characters and the terminator

int Width(const TDC& dc, const std::string& s) { return dc.GetTextExtent(s).cx; }

bool ListsCalculations(const std::vector<TStackVal>* calc) { return calc && gGlobalMode != 0; }
bool ListsValidations(const std::vector<TStackVal>* valid) { return valid && valid->size() > 1 && gGlobalMode != 0; }

void RuleAcross(const TRect& pageRect, TDC& outDC, const TDC& dc, int y)
{
    const TPen old = outDC.SelectObject(ThinPen(dc, 1));
    outDC.MoveTo(pageRect.left, y);
    outDC.LineTo(pageRect.right, y);
    outDC.SelectObject(old);
}

}  // namespace

int HeaderHeight(const TDC& dc)
{
    const TTextMetric tm = dc.GetTextMetrics();
    return tm.tmHeight * 5 / 3 + tm.tmExternalLeading;
}

int FooterHeight(const TDC& dc)
{
    const TTextMetric tm = dc.GetTextMetrics();
    return tm.tmHeight * 6 / 5 + tm.tmExternalLeading;
}

bool ShowsValue(const TStackVal& v)
{
    if (gGlobalMode == 2) return true;
    return gGlobalMode == 1 && (v.Name().empty() || v.Name()[0] != '_');
}

std::vector<std::string> WrapToWidth(const TDC& dc, const std::string& text, int width)
{
    const std::u32string s = DecodeText(text);
    std::vector<std::string> lines;
    std::u32string line;
    auto fits = [&](const std::u32string& t) { return Width(dc, EncodeUtf8(t)) <= width; };
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && s[j] != U' ') ++j;
        std::u32string word = s.substr(i, j - i);
        const std::u32string joined = line.empty() ? word : line + U' ' + word;
        if (fits(joined)) {
            line = joined;
        } else {
            if (!line.empty()) lines.push_back(EncodeUtf8(line));
            line.clear();
            // A word wider than the width goes on over as many lines as it needs.
            while (!word.empty() && !fits(word)) {
                std::size_t k = word.size();
                while (k > 1 && !fits(word.substr(0, k))) --k;
                lines.push_back(EncodeUtf8(word.substr(0, k)));
                word.erase(0, k);
            }
            line = word;
        }
        i = j;
        while (i < s.size() && s[i] == U' ') ++i;
    }
    if (!line.empty() || lines.empty()) lines.push_back(EncodeUtf8(line));
    return lines;
}

std::string CutAtWord(const TDC& dc, const std::string& text, int width)
{
    if (Width(dc, text) <= width) return text;
    static const std::string kMark = " ...";
    const std::u32string s = DecodeText(text);
    std::string best;
    for (std::size_t end = 1; end < s.size(); ++end) {
        if (s[end] != U' ' || s[end - 1] == U' ') continue;
        const std::string cut = EncodeUtf8(s.substr(0, end)) + kMark;
        if (Width(dc, cut) > width) break;
        best = cut;
    }
    if (!best.empty()) return best;
    for (std::size_t end = s.size(); end-- > 0;) {
        const std::string cut = EncodeUtf8(s.substr(0, end)) + "...";
        if (end == 0 || Width(dc, cut) <= width) return Width(dc, cut) <= width ? cut : std::string();
    }
    return {};
}

const char* FooterText(int pageCount, int page) { return page == pageCount ? "the end" : "continue ..."; }

const char* ValidityText(int validity)
{
    switch (validity) {
    case -1: return "error in expression";
    case 0: return "not calculated";
    case 1: return "O.K.";
    case 2: return "invalid";
    default: return "???";
    }
}

void PrintHeader(const TRect& pageRect, TDC& outDC, const TDC& dc, const char* dateText, int pageCount, int page)
{
    const TTextMetric tm = dc.GetTextMetrics();
    const std::string pageText = "page " + std::to_string(page) + "/" + std::to_string(pageCount);
    outDC.TextOut(pageRect.left, pageRect.top, "Vyn32");
    // On narrow paper in a large font the date is left out rather than cut or run over the
    // page count: a date without its last digit reads as another year.
    const std::string date = dateText ? dateText : "";
    const int dateX = pageRect.left + Width(dc, "Vyn32  ");
    if (dateX + Width(dc, date + "  " + pageText) <= pageRect.right) outDC.TextOut(dateX, pageRect.top, date);
    const unsigned align = outDC.SetTextAlign(TA_RIGHT | TA_TOP);
    outDC.TextOut(pageRect.right, pageRect.top, pageText);
    outDC.SetTextAlign(align);
    RuleAcross(pageRect, outDC, dc, pageRect.top + tm.tmHeight);
}

void PrintFooter(const TRect& pageRect, TDC& outDC, const TDC& dc, int pageCount, int page)
{
    const TTextMetric tm = dc.GetTextMetrics();
    const unsigned align = outDC.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    outDC.TextOut(pageRect.right, pageRect.bottom, FooterText(pageCount, page));
    outDC.SetTextAlign(align);
    RuleAcross(pageRect, outDC, dc, pageRect.bottom - tm.tmHeight - tm.tmExternalLeading);
}

void PrintSeparator(const TRect& pageRect, TDC& outDC, const TDC& dc, int y)
{
    const TTextMetric tm = dc.GetTextMetrics();
    const int at = y + tm.tmHeight / 2 + tm.tmExternalLeading;
    const TPen old = outDC.SelectObject(TPen(TColor::Black, 0, PS_DOT));
    outDC.MoveTo(pageRect.left, at);
    outDC.LineTo(pageRect.right, at);
    outDC.SelectObject(old);
}

std::string ShortenPath(const std::string& path, const TDC& dc, int maxWidth)
{
    std::u32string s = DecodeText(path);
    if (s.size() <= kShortPathLength || Width(dc, path) <= maxWidth) return path;
    if (s.size() > kKeptPathLength) s.erase(0, s.size() - kKeptPathLength);
    std::size_t half = (s.size() - kShortPathLength) / 2;
    std::size_t dots = half;
    s.replace(dots, 4, U"....");
    while (s.size() > kShortPathLength && Width(dc, EncodeUtf8(s)) > maxWidth) {
        const std::size_t h = (s.size() - kShortPathLength) / 2;
        if (h < half && dots > 0) {
            s.erase(dots - 1, 1);
            --dots;
        } else if (dots + 4 < s.size()) {
            s.erase(dots + 4, 1);
        } else if (dots > 0) {
            s.erase(dots - 1, 1);
            --dots;
        } else {
            break;
        }
        half = h;
    }
    return EncodeUtf8(s);
}

namespace {

// One row of the information block: a label row of the header record, or a listed
// calculation or validation value. `gap` is the air above it (the half line that sets the
// lists apart).
struct InfoRow {
    enum Kind { Label, Calc, Valid } kind;
    int index;  // the label's number, or the value's place in its list
    int gap;
};

struct InfoRows {
    std::vector<InfoRow> rows;
    int air = 0;   // above the first row of every page
    int endGap = 0;  // the half lines of lists that show no value
    int tail = 0;    // below the last row: air, the closing rule and the space under it
    int L = 1;
};

// The rows of the block in their order; the one place that decides what the block holds, for
// its height, its pages and its drawing alike.
InfoRows LayInfoRows(const TDC& dc, const PrintHeaderInfo& info)
{
    const TTextMetric tm = dc.GetTextMetrics();
    InfoRows r;
    r.L = std::max(1, tm.tmHeight + tm.tmExternalLeading);
    r.air = tm.tmHeight / 2;
    r.tail = tm.tmHeight * 5 / 3 - r.air;
    const int labels = info.hasValidations ? 6 : 5;
    for (int i = 0; i < labels; ++i) r.rows.push_back({InfoRow::Label, i, 0});
    auto list = [&r, &tm](const std::vector<TStackVal>& values, InfoRow::Kind kind) {
        int gap = tm.tmHeight / 2;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!ShowsValue(values[i])) continue;
            r.rows.push_back({kind, static_cast<int>(i), gap});
            gap = 0;
        }
        // An empty list still keeps its half line, as the block's height always counted it.
        r.endGap += gap;
    };
    if (ListsCalculations(info.calcValues)) list(*info.calcValues, InfoRow::Calc);
    if (ListsValidations(info.validationValues)) list(*info.validationValues, InfoRow::Valid);
    return r;
}

// The first row of each page of the block, for pages of `room` height below the header. A row
// goes to the next page when it would reach below the room; the last row keeps the closing rule
// with it. Every page takes at least one row, so that a room too small for one still ends.
std::vector<std::size_t> InfoPageStarts(const InfoRows& r, int room)
{
    std::vector<std::size_t> starts{0};
    int used = r.air;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const int need = r.rows[i].gap + r.L + (i + 1 == r.rows.size() ? r.endGap + r.tail : 0);
        if (i > starts.back() && used + need > room) {
            starts.push_back(i);
            used = r.air;
        }
        used += need;
    }
    return starts;
}

}  // namespace

int InfoBlockHeight(const TDC& dc, int hasValidations, const std::vector<TStackVal>* calcValues,
                    const std::vector<TStackVal>* validationValues)
{
    PrintHeaderInfo info;
    info.hasValidations = hasValidations;
    info.calcValues = calcValues;
    info.validationValues = validationValues;
    const InfoRows r = LayInfoRows(dc, info);
    int h = r.air + r.endGap + r.tail;
    for (const InfoRow& row : r.rows) h += row.gap + r.L;
    return h;
}

InfoBlockSpan InfoBlockPages(const TDC& dc, const PrintHeaderInfo& info, int room)
{
    const InfoRows r = LayInfoRows(dc, info);
    const std::vector<std::size_t> starts = InfoPageStarts(r, room);
    InfoBlockSpan span;
    span.pages = static_cast<int>(starts.size());
    span.lastHeight = r.air + r.endGap + r.tail;
    for (std::size_t i = starts.back(); i < r.rows.size(); ++i) span.lastHeight += r.rows[i].gap + r.L;
    return span;
}

void PrintInfoBlock(const TRect& pageRect, int yOffset, TDC& outDC, const TDC& dc, const TRegion* clip,
                    const PrintHeaderInfo& info, int part, int room)
{
    const TTextMetric tm = dc.GetTextMetrics();
    const InfoRows r = LayInfoRows(dc, info);
    const std::vector<std::size_t> starts = InfoPageStarts(r, room);
    if (part < 1 || part > static_cast<int>(starts.size())) return;
    const std::size_t from = starts[static_cast<std::size_t>(part - 1)];
    const bool last = part == static_cast<int>(starts.size());
    const std::size_t to = last ? r.rows.size() : starts[static_cast<std::size_t>(part)];

    // The columns are those of the whole block, so that a block over several pages lines up.
    int labelWidth = 0;
    for (const char* label : {"Method", "Comment", "Plate", "Measured", "Validity", "Filter", "Filters"})
        labelWidth = std::max(labelWidth, Width(dc, label));
    for (const InfoRow& row : r.rows) {
        if (row.kind == InfoRow::Label) continue;
        const auto& values = row.kind == InfoRow::Calc ? *info.calcValues : *info.validationValues;
        labelWidth = std::max(labelWidth, Width(dc, values[static_cast<std::size_t>(row.index)].Name()));
    }
    const int colonX = pageRect.left + labelWidth + tm.tmAveCharWidth;
    const int valueX = colonX + Width(dc, ":") + tm.tmAveCharWidth * 3 / 2;
    const char* const labels[] = {"Method", "Comment", "Plate", "Measured", info.useReference ? "Filters" : "Filter",
                                  "Validity"};

    // The labels stand unclipped, as the page furniture does; from the values on, drawing is
    // held inside the page.
    int y = pageRect.top + yOffset + r.air;
    for (std::size_t i = from; i < to; ++i) {
        if (r.rows[i].kind != InfoRow::Label) continue;
        const int rowY = y + static_cast<int>(i - from) * r.L;
        outDC.TextOut(pageRect.left, rowY, labels[r.rows[i].index]);
        outDC.TextOut(colonX, rowY, ":");
    }
    outDC.IntersectClipRect(pageRect);
    for (std::size_t i = from; i < to; ++i) {
        const InfoRow& row = r.rows[i];
        y += row.gap;
        if (row.kind == InfoRow::Label) {
            std::string text;
            switch (row.index) {
            case 0: text = info.methodName; break;
            case 1: text = info.comment; break;
            case 2:
                if (!info.platePath.empty()) text = ShortenPath(info.platePath, dc, pageRect.right - valueX);
                break;
            case 3:
                if (info.measuredTime != 0) text = FileTimeText(info.measuredTime);
                break;
            case 4:
                if (info.measuredTime != 0) {
                    text = std::to_string(info.filter) + " nm";
                    if (info.useReference) text += " / " + std::to_string(info.refFilter) + " nm";
                }
                break;
            default: text = info.validityReason.empty() ? ValidityText(info.validity) : info.validityReason; break;
            }
            if (!text.empty()) outDC.TextOut(valueX, y, CutAtWord(dc, text, pageRect.right - valueX));
        } else {
            const bool yesNo = row.kind == InfoRow::Valid;
            const TStackVal& v = (yesNo ? *info.validationValues : *info.calcValues)[static_cast<std::size_t>(row.index)];
            outDC.TextOut(pageRect.left, y, v.Name());
            outDC.TextOut(colonX, y, "=");
            std::string text;
            if (v.IsError()) {
                text = "*ERROR*";
            } else if (yesNo && v.IsNumber()) {
                // A condition that took its truth from a missing value vouches for nothing.
                text = v.Number() != 0 && !v.RestsOnMissing() ? "yes" : "*NO*";
            } else {
                char buf[kValueTextSize];
                FormatValueText(v, buf, sizeof buf);
                text = buf;
            }
            outDC.TextOut(valueX, y, CutAtWord(dc, text, pageRect.right - valueX));
        }
        y += r.L;
    }
    outDC.SelectClipRgn(clip);
    if (!last) return;
    y += r.endGap + tm.tmHeight / 2;
    RuleAcross(pageRect, outDC, dc, y);
}

}  // namespace vyn
