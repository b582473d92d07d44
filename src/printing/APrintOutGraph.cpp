/*
 * Lays out and draws one graph page: Paginate measures the plot, its labels and the legend on the
 * printer context DC and picks the page, and PrintPage draws the header, the information block's
 * part, then on the graph page the title, caption, framed axes, ticks, curve, points and legend.
 * The owner's fields (axes, curve range, marks, point arrays, texts) must be set before Paginate,
 * which turns log axes into decade exponents for XPixel and YPixel. The points buffer exists only
 * between BeginPrinting and EndPrinting, and DrawCurve fills it and copies it to drawn_.
 */
#include "printing/APrintOutGraph.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/gui/Dc.h"
#include "printing/PageSettings.h"

namespace vyn {

// NoValue in either curve bound means no curve is drawn; a mark bound left at NoValue is ignored.
APrintOutGraph::APrintOutGraph() : curveFrom(NoValue), curveTo(NoValue), markFrom(NoValue), markTo(NoValue) {}

APrintOutGraph::~APrintOutGraph() = default;

void APrintOutGraph::LoadMargins() { LoadKindMargins(pkGraph); }
void APrintOutGraph::StoreMargins() { StoreKindMargins(pkGraph); }
void APrintOutGraph::LoadFont() { LoadKindFont(pkGraph); }

void APrintOutGraph::BeginPrinting()
{
    points.clear();
    // add() in DrawCurve stops at kPointBuffer, so after this reserve pushing points never
    // reallocates during a job.
    points.reserve(kPointBuffer);
    APrintOut::BeginPrinting();
}

void APrintOutGraph::EndPrinting()
{
    APrintOut::EndPrinting();
    points.clear();
    // Releases the buffer's memory once the job has ended.
    points.shrink_to_fit();
}

TSize APrintOutGraph::PointSize(const TDC& dc, int pts) const
{
    // Points at 72 per inch become device units per axis, e.g. 72 points on a 600 by 300 dpi
    // device give 600 by 300.
    return TSize(MulDiv(pts, dc.GetDeviceCaps(LOGPIXELSX), 72), MulDiv(pts, dc.GetDeviceCaps(LOGPIXELSY), 72));
}

namespace {
// A tick label shows the decimal character every other number of the program shows.
std::string WithDecimalChar(std::string label)
{
    std::replace(label.begin(), label.end(), '.', gDecimalChar);
    return label;
}
}  // namespace

std::string APrintOutGraph::DecadeLabel(int e)
{
    static const char* const kNear[] = {"0.01", "0.1", "1", "10", "100"};
    // Decades -2 to 2 read as plain numbers (e = -1 gives "0.1" with the program's decimal
    // character); others as "1e3" or "1e-5".
    if (e >= -2 && e <= 2) return WithDecimalChar(kNear[e + 2]);
    return "1e" + std::to_string(e);
}

std::string APrintOutGraph::ValueLabel(double v)
{
    // Negative zero compares equal to 0.0, so this assignment turns it into positive zero.
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[32];
    // Six significant digits in general form, e.g. 0.30000000000000004 gives "0.3" and 1234567
    // gives "1.23457e+06".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return WithDecimalChar(std::string(buf, r.ptr));
}

void APrintOutGraph::Paginate()
{
    if (!DC) return;
    const TDC& dc = *DC;
    const TRect& P = pageRect;
    const int L = lineHeight;
    majorTick = PointSize(dc, 7);
    minorTick = PointSize(dc, 5);
    markRadius = PointSize(dc, 3);
    const TSize least = PointSize(dc, 60);
    // The plot keeps room below it for every line of the owner's legend, and for three at least.
    const int legend = std::max(kLegendReserve, LegendLineCount());
    // The page height less everything stacked vertically around the plot: header, the block part
    // above, title line, ticks, tick labels, caption, legend lines, footer and the gaps between
    // them.
    auto plotHeight = [&](int above) {
        return P.Height() - (PrintYUnits(3) + headerHeight + above + L + PrintYUnits(3) + majorTick.cy +
                             PrintYUnits(2) + L + PrintYUnits(3) + L + PrintYUnits(4) + legend * L + footerHeight);
    };
    // Leaves 32 units plus the tick at the left for the y labels and half of that at the right.
    int W = P.Width() - (PrintXUnits(32) + PrintXUnits(1) + majorTick.cx + PrintXUnits(32) / 2);
    W = std::max(W, least.cx);
    // Square on paper, whatever the device's two resolutions.
    const TSize S = PointSize(dc, 72);
    // The height that makes a W wide plot square on paper; W 1200 on a 600 by 300 dpi device gives
    // 600.
    const int squareH = static_cast<int>(static_cast<long long>(W) * S.cy / std::max(1, S.cx));
    // The graph and its legend stand below the information block, on the block's last page,
    // while the plot there keeps at least half the height it has on a page of its own; else
    // both go to a page of their own. A plot squeezed further runs its tick labels together.
    graphPage = infoPages;
    int above = infoLastHeight;
    const int below = std::min(squareH, plotHeight(above)), own = std::min(squareH, plotHeight(0));
    // With own 1000, a below of 400 fails the half rule and moves the graph to a new page, while
    // 600 keeps it under the block.
    if (above > 0 && below < own && 2 * below < own) {
        ++graphPage;
        above = 0;
    }
    int H = std::max(plotHeight(above), least.cy);
    int w = W;
    // Starts at full width; when the square is taller than H, the height is capped and the width
    // shrunk by the same ratio.
    int h = static_cast<int>(static_cast<long long>(w) * S.cy / std::max(1, S.cx));
    if (h > H) {
        h = H;
        w = static_cast<int>(static_cast<long long>(h) * S.cx / std::max(1, S.cy));
    }
    // Centred on the page, but never so far left that the y labels and ticks lose their room.
    plotRect.left = std::max(P.left + (P.Width() - w - PrintXUnits(32) / 2) / 2,
                             P.left + PrintXUnits(32) + PrintXUnits(1) + majorTick.cx);
    plotRect.top = P.top + headerHeight + above + PrintYUnits(3) + L + PrintYUnits(3);
    plotRect.right = plotRect.left + w;
    plotRect.bottom = plotRect.top + h;
    titleY = P.top + headerHeight + above + PrintYUnits(3);
    captionY = plotRect.bottom + majorTick.cy + PrintYUnits(2) + L + PrintYUnits(3);
    for (AxisRecord* a : {&xAxis, &yAxis})
        if (a->log) {
            // From here XPixel and YPixel map log10 values, so min and max are exponents.
            a->min = a->firstDecade;
            a->max = a->lastDecade;
        }
    textTop = captionY + L + PrintYUnits(4);
    // Whole lines of height L that fit between textTop and the footer.
    legendLines = std::max(0, (P.bottom - footerHeight - textTop + dc.GetTextMetrics().tmInternalLeading) / std::max(1, L));
    // The graph page is always the last page.
    pageCount = graphPage;
}

int APrintOutGraph::LegendLineCount()
{
    Rewind();
    // The range 0 to -1 makes PrintLegend advance lines without drawing; a started last line
    // counts as one, and the second Rewind leaves the cursor fresh for printing.
    SetPageLines(0, -1);
    PrintLegend();
    const int count = line + (lineHasText ? 1 : 0);
    Rewind();
    return count;
}

int APrintOutGraph::XPixel(double v) const
{
    if (xAxis.log) v = std::log10(v);
    // Linear between left at min and right at max: min 0, max 10, left 100, right 1100 and v 2.5
    // give 350. The clamp keeps far values inside int.
    const double d = ((v - xAxis.min) * plotRect.right + (xAxis.max - v) * plotRect.left) / (xAxis.max - xAxis.min);
    return static_cast<int>(std::clamp(d, -1e8, 1e8));
}

int APrintOutGraph::YPixel(double v) const
{
    if (yAxis.log) v = std::log10(v);
    // Reversed against XPixel: min lands on bottom and max on top.
    const double d = ((v - yAxis.min) * plotRect.top + (yAxis.max - v) * plotRect.bottom) / (yAxis.max - yAxis.min);
    return static_cast<int>(std::clamp(d, -1e8, 1e8));
}

double APrintOutGraph::XValue(int px) const
{
    double v;
    // The edges return min and max exactly, so the curve's first and last samples carry no
    // rounding.
    if (px == plotRect.left) v = xAxis.min;
    else if (px == plotRect.right) v = xAxis.max;
    else v = ((px - plotRect.left) * xAxis.max + (plotRect.right - px) * xAxis.min) / (plotRect.right - plotRect.left);
    return xAxis.log ? std::pow(10.0, v) : v;
}

// Clamping means the owner is never asked for y outside curveFrom to curveTo, even when a sample
// pixel overshoots.
double APrintOutGraph::CurveAt(double x) { return PrintCurveY(std::clamp(x, curveFrom, curveTo)); }

void APrintOutGraph::PrintPage(int page, TRect&, unsigned)
{
    // Pages outside 1 to pageCount draw nothing.
    if (!outDC || !DC || page < 1 || page > pageCount) return;
    TDC& out = *outDC;
    SelectPrintFont();
    const TPen thin = ThinPen(*DC, 0), heavy = ThinPen(*DC, 1);
    PrintHeader(pageRect, out, *DC, dateText.c_str(), pageCount, page);
    PrintInfoBlockPart(page);
    if (page != graphPage) {
        // A page the information block fills.
        PrintFooter(pageRect, out, *DC, pageCount, page);
        DeselectPrintFont();
        // outDC goes back to DC so measuring and drawing after the page use the printer context
        // until the preview points it elsewhere again.
        outDC = DC;
        return;
    }
    const unsigned oldAlign = out.GetTextAlign();
    const int oldMode = out.SetBkMode(TRANSPARENT);
    // The title and the caption stay on the paper however long the owner's texts are: a text
    // wider than its room is cut at a word, with a mark.
    if (title) {
        const std::string shown = CutAtWord(*DC, *title, pageRect.Width());
        const int w = DC->GetTextExtent(shown).cx;
        // Centred over the plot but kept inside the page's width.
        const int left = std::clamp((plotRect.left + plotRect.right - w) / 2, pageRect.left, std::max(pageRect.left, pageRect.right - w));
        out.SetTextAlign(TA_LEFT | TA_TOP);
        out.TextOut(left, titleY, shown);
    }
    if (xCaption) {
        const int right = std::min(plotRect.right, pageRect.right);
        out.SetTextAlign(TA_RIGHT | TA_TOP);
        out.TextOut(right, captionY, CutAtWord(*DC, *xCaption, right - pageRect.left));
    }
    out.SelectObject(TBrush());
    out.SelectObject(thin);
    // One unit larger so the frame covers the right and bottom edges of plotRect, where the axes
    // lie.
    out.Rectangle(plotRect.left, plotRect.top, plotRect.right + 1, plotRect.bottom + 1);
    // Cleared first, so a page with a message reports no curve.
    drawn_.clear();
    if (message) {
        const int cx = (plotRect.left + plotRect.right) / 2, cy = (plotRect.top + plotRect.bottom) / 2;
        out.SetTextAlign(TA_CENTER | TA_BOTTOM);
        out.TextOut(cx, cy, *message);
        const int w = DC->GetTextExtent(*message).cx;
        out.SelectObject(heavy);
        const int gap = PointSize(*DC, 2).cy;
        for (int y : {cy, cy + gap}) {
            out.MoveTo(cx - w / 2, y);
            out.LineTo(cx - w / 2 + w, y);
        }
    } else {
        out.SelectObject(heavy);
        out.MoveTo(plotRect.left, plotRect.top);
        out.LineTo(plotRect.left, plotRect.bottom);
        out.LineTo(plotRect.right, plotRect.bottom);
        DrawTicks(out, thin, heavy, true);
        DrawTicks(out, thin, heavy, false);
        DrawCurve(out, thin, heavy);
        DrawPoints(out, thin, heavy);
    }
    out.SetTextAlign(TA_LEFT | TA_TOP);
    Rewind();
    SetPageLines(0, legendLines);
    PrintLegend();
    out.SetTextAlign(oldAlign);
    out.SetBkMode(oldMode);
    out.RestorePen();
    out.RestoreBrush();
    PrintFooter(pageRect, out, *DC, pageCount, page);
    DeselectPrintFont();
    outDC = DC;
}

void APrintOutGraph::DrawTicks(TDC& out, const TPen& thin, const TPen& heavy, bool isX)
{
    const AxisRecord& a = isX ? xAxis : yAxis;
    // A log axis walks decade exponents; a linear one walks step indices 0 to steps.
    const int from = a.log ? a.firstDecade : 0, to = a.log ? a.lastDecade : a.steps;
    const TTextMetric tm = DC->GetTextMetrics();
    // Distance from the cell top to the middle of the character body; subtracting it centres each
    // y label on its tick.
    const int lift = tm.tmInternalLeading + (tm.tmHeight - tm.tmInternalLeading - tm.tmDescent) / 2;
    out.SetTextAlign(isX ? (TA_CENTER | TA_TOP) : (TA_RIGHT | TA_TOP));
    auto tick = [&](double v, bool major) {
        const TPen& pen = major ? heavy : thin;
        if (isX) {
            const int px = XPixel(v), len = major ? majorTick.cy : minorTick.cy;
            if (major && a.grid) {
                out.SelectObject(thin);
                out.MoveTo(px, plotRect.bottom);
                out.LineTo(px, plotRect.top);
            }
            out.SelectObject(pen);
            out.MoveTo(px, plotRect.bottom);
            out.LineTo(px, plotRect.bottom + len);
        } else {
            const int py = YPixel(v), len = major ? majorTick.cx : minorTick.cx;
            if (major && a.grid) {
                out.SelectObject(thin);
                out.MoveTo(plotRect.left, py);
                out.LineTo(plotRect.right, py);
            }
            out.SelectObject(pen);
            out.MoveTo(plotRect.left, py);
            out.LineTo(plotRect.left - len, py);
        }
    };
    for (int i = from; i <= to; ++i) {
        // The last linear tick uses max itself, not min plus steps times step with its accumulated
        // error.
        const double v = a.log ? std::pow(10.0, i) : (i == a.steps ? a.max : a.min + i * a.step);
        tick(v, true);
        const std::string label = a.log ? DecadeLabel(i) : ValueLabel(v);
        if (isX) out.TextOut(XPixel(v), plotRect.bottom + majorTick.cy + PrintYUnits(2), label);
        else out.TextOut(plotRect.left - (majorTick.cx + PrintXUnits(1)), YPixel(v) - lift, label);
        // Minor ticks fill the spaces between major ticks only, none beyond the last.
        if (i == to) continue;
        if (a.log)
            for (int m = 2; m <= 9; ++m) tick(m * v, false);
        else
            for (int m = 1; m <= a.minorTicks; ++m) tick(v + m * a.step / (a.minorTicks + 1), false);
    }
}

void APrintOutGraph::DrawCurve(TDC& out, const TPen& thin, const TPen& heavy)
{
    if (curveFrom == NoValue || curveTo == NoValue) return;
    points.clear();
    const int pxFrom = XPixel(curveFrom), pxTo = XPixel(curveTo);
    int s = std::max(1, PointSize(*DC, 3).cx / 2);
    const int span = pxTo - pxFrom;
    // Half of 3 points per step, at least 1 unit, widened to keep within kMaxSteps: span 2000 with
    // s 2 needs 1000 steps, so s becomes 3 and gives 667.
    if ((span + s - 1) / s > kMaxSteps) s = (span + kMaxSteps - 1) / kMaxSteps;
    int markStart = -1, markEnd = -1;
    auto add = [&](TPoint p) {
        if (static_cast<int>(points.size()) < kPointBuffer) points.push_back(p);
    };
    int px = pxFrom;
    double x = XValue(px);
    add(TPoint(pxFrom, YPixel(CurveAt(x))));
    for (;;) {
        const double prev = x;
        px += s;
        x = XValue(px);
        for (int k = 0; k < 2; ++k) {
            const double m = k == 0 ? markFrom : markTo;
            if (m == NoValue || !(prev <= m && m <= x)) continue;
            const TPoint mp(XPixel(m), YPixel(CurveAt(m)));
            add(mp);
            (k == 0 ? markStart : markEnd) = static_cast<int>(points.size());
            add(mp);
        }
        if (x < curveTo) {
            add(TPoint(px, YPixel(CurveAt(x))));
        } else {
            // The last sample lands exactly on curveTo, however the step overshot it.
            add(TPoint(XPixel(curveTo), YPixel(CurveAt(curveTo))));
            break;
        }
    }
    drawn_ = points;
    const TPen& pen = markFrom != NoValue ? heavy : thin;
    const int n = static_cast<int>(points.size());
    // Only when both marks were crossed is the stretch between them heavy and the rest thin;
    // otherwise the whole curve takes one pen, heavy whenever markFrom is set.
    if (markStart >= 0 && markEnd >= markStart) {
        out.SelectObject(thin);
        out.Polyline(points.data(), markStart);
        out.Polyline(points.data() + markEnd, n - markEnd);
        out.SelectObject(pen);
        out.Polyline(points.data() + markStart, markEnd - markStart);
    } else {
        out.SelectObject(pen);
        out.Polyline(points.data(), n);
    }
}

void APrintOutGraph::DrawPoints(TDC& out, const TPen& thin, const TPen& heavy)
{
    if (pointCount <= 0 || !pointX || !pointY) return;
    out.SelectObject(TBrush());
    const int rx = markRadius.cx, ry = markRadius.cy;
    for (int i = 0; i < pointCount; ++i) {
        if (!std::isfinite(pointX[i]) || !std::isfinite(pointY[i])) continue;
        // Values at or below zero have no logarithm, so a log axis skips them.
        if ((xAxis.log && pointX[i] <= 0.0) || (yAxis.log && pointY[i] <= 0.0)) continue;
        const int cx = XPixel(pointX[i]), cy = YPixel(pointY[i]);
        const int f = pointFlags ? pointFlags[i] : 0;
        out.SelectObject((f & 2) ? thin : heavy);
        // Flag bit 2 selects the thin pen; exactly one of bits 1 and 2 draws a diamond, otherwise
        // a circle.
        if (pointFlags && (((f & 1) != 0) != ((f & 2) != 0))) {
            TPoint d[5] = {{cx - rx, cy}, {cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}};
            out.Polyline(d, 5);
        } else {
            out.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
        }
    }
}

}  // namespace vyn
