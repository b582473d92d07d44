/*
 * Emulates a GDI-style device context on top of Qt, drawing either into a QImage pixel by pixel or
 * through a QPainter on some other paint device. A State value holds everything a caller selects:
 * pen, brush, font, colours, modes, the logical-to-device mapping, the clip region and the current
 * position. Impl turns logical coordinates into device pixels. On an image, drawing builds
 * coverage masks and applies raster operations to the pixels; with only a painter, it hands an
 * approximate drawing to QPainter. SaveDC and RestoreDC copy whole States onto and off a stack.
 * Text runs drawn into images can be recorded per image and carried along by block transfers, and
 * TMemoryDC keeps a selected bitmap whose pixels become the DC's image.
 */
#include "platform/gui/Dc.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPageLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/gui/DcTextRecord.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/GdiImpl.h"
#include "platform/gui/Raster.h"

namespace vyn {

namespace {

// A process-wide record of text runs, grouped by ImageKey of the image they were drawn into.
struct TRecordedRuns {
    // While false, neither DrawRun nor StretchBlt adds anything to the record.
    bool on = false;
    std::unordered_map<qint64, std::vector<TTextRun>> byImage;
};

// The function-local static creates the record on first use, and every TDC in the process shares
// it.
TRecordedRuns& Recorded()
{
    static TRecordedRuns runs;
    return runs;
}

// The image's data, not the object: a window's image painted on keeps it, a copy gets its own.
qint64 ImageKey(const QImage& image) { return image.cacheKey() >> 32; }

// Device coordinates are kept well inside the int range so that no product overflows.
constexpr long long kDevLimit = 1LL << 27;

// Pins any value beyond plus or minus 2^27 to that bound, so 200,000,000 becomes 134,217,728
// before the narrowing cast.
int ClampDev(long long v) { return static_cast<int>(std::clamp(v, -kDevLimit, kDevLimit)); }

// a * b / c rounded to nearest, halves away from zero (MulDiv).
long long MulDiv(long long a, long long b, long long c)
{
    // A zero divisor yields 0 instead of dividing, so a degenerate extent sends every coordinate
    // to the origin offset.
    if (c == 0) return 0;
    const long long n = a * b;
    const long long q = n / c, r = n % c;
    // Rounds when the remainder is at least half the divisor. For example, 7*1/2 gives q=3, r=1,
    // and 2>=2, so the result is 4. For -7*1/2, q=-3, r=-1, and the signs differ, so the result is
    // -4.
    if (2 * std::llabs(r) >= std::llabs(c)) return q + (((n < 0) != (c < 0)) ? -1 : 1);
    return q;
}

// Dash lengths of the cosmetic pen styles, in device pixels.
std::vector<int> DashesOf(int style)
{
    // Solid, null, inside-frame and unknown styles fall to the default and give no gaps.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// 8 x 8 hatch patterns, one byte a row, most significant bit leftmost.
const std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Where each destination pixel of a stretched block transfer takes its source pixel: the
// destination pixel's centre carried into the source, nearest pixel. The columns are worked
// out once for the part of the destination that can be drawn on, not once a pixel.
class TStretchSampler {
public:
    // How colours cross between monochrome and colour surfaces, as GDI converts them.
    enum class Crossing { None, MonoToColour, ColourToMono };

    // from holds the source pixels of sRect (source device coordinates) with sRect's top left
    // corner at fromOrigin. span is the part of the destination that is asked about.
    TStretchSampler(const QImage& from, QPoint fromOrigin, const QRect& sRect, int dx0, int dy0, int dw, int dh,
                    int sx0, int sy0, int sW, int sH, const QRect& span)
        : from_(from), origin_(fromOrigin), sRect_(sRect), dy0_(dy0), dh_(dh), sy0_(sy0), sH_(sH), span_(span)
    {
        // Each destination column maps its pixel centre into the source. With dw=4 and sW=2, ix
        // 0..3 gives u=(2ix+1)*2/8, which is 0, 0, 1, 1, so each source column is doubled.
        const long long adw = std::abs(dw), asw = std::abs(sW);
        // An empty or inverted span leaves no columns, so Col may be asked nothing.
        cols_.resize(static_cast<std::size_t>(std::max(0, span.width())));
        for (int px = span.left(); px <= span.right(); ++px) {
            // With a negative destination extent, the pixels run leftwards from dx0-1, which
            // becomes index 0, and that mirrors the copy.
            const long long ix = dw > 0 ? px - dx0 : dx0 - 1 - px;
            const long long u = (2 * ix + 1) * asw / (2 * adw);
            // A negative source extent mirrors as well, counting source columns down from sx0-1.
            const long long fx = sW > 0 ? sx0 + u : sx0 - 1 - u;
            // Columns that fall outside the clipped source rectangle get -1. The others become
            // indices into `from`, offset by the origin: 0 when `from` is a copy of sRect, or
            // sRect's left edge when it is the whole source image.
            cols_[static_cast<std::size_t>(px - span.left())] =
                fx < sRect.left() || fx > sRect.right() ? -1 : static_cast<int>(fx - sRect.left() + origin_.x());
        }
    }
    // Until this is called the crossing stays None, and Convert returns pixels as they are.
    void SetCrossing(Crossing c, QRgb fg, QRgb bg, QRgb srcBk)
    {
        crossing_ = c;
        fg_ = fg;
        bg_ = bg;
        srcBk_ = srcBk;
    }
    // The source row of destination row py, nullptr when it falls outside the source.
    const QRgb* Row(int py) const
    {
        // Rows are computed on demand with the same centre formula as the columns, because Blit
        // visits each row only once.
        const long long adh = std::abs(dh_), ash = std::abs(sH_);
        const long long iy = dh_ > 0 ? py - dy0_ : dy0_ - 1 - py;
        const long long v = (2 * iy + 1) * ash / (2 * adh);
        const long long fy = sH_ > 0 ? sy0_ + v : sy0_ - 1 - v;
        if (fy < sRect_.top() || fy > sRect_.bottom()) return nullptr;
        // from_ is held by reference, so the image passed to the constructor must outlive the
        // sampler.
        return reinterpret_cast<const QRgb*>(from_.constScanLine(static_cast<int>(fy - sRect_.top() + origin_.y())));
    }
    // The index in a source row of destination column px (within span), -1 outside the source.
    int Col(int px) const { return cols_[static_cast<std::size_t>(px - span_.left())]; }
    // Mono to colour: a white source pixel takes bg_ and any other pixel takes fg_. Colour to
    // mono: a pixel equal to the source background srcBk_ becomes opaque white, and anything else
    // becomes opaque black.
    QRgb Convert(QRgb p) const
    {
        switch (crossing_) {
        case Crossing::MonoToColour: return (p & 0x00FFFFFFu) == 0x00FFFFFFu ? bg_ : fg_;
        case Crossing::ColourToMono: return (p & 0x00FFFFFFu) == srcBk_ ? 0xFFFFFFFFu : 0xFF000000u;
        case Crossing::None: break;
        }
        return p;
    }

private:
    const QImage& from_;
    QPoint origin_;
    QRect sRect_;
    int dy0_, dh_, sy0_, sH_;
    QRect span_;
    std::vector<int> cols_;
    Crossing crossing_ = Crossing::None;
    QRgb fg_ = 0, bg_ = 0, srcBk_ = 0;
};

}  // namespace

// The whole selectable state, copied by value by SaveDC. It starts with a black pen, a white
// brush, the system font, black text on an opaque white background, copy-pen drawing and a
// one-to-one text mapping.
struct TDC::State {
    TPen pen = GetStockPen(BLACK_PEN);
    TBrush brush = GetStockBrush(WHITE_BRUSH);
    TFont font = GetStockFont(SYSTEM_FONT);
    TColor text = TColor::Black;
    TColor bk = TColor::White;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    unsigned align = TA_LEFT | TA_TOP;
    int fillMode = ALTERNATE;
    TPoint brushOrg;
    int mapMode = MM_TEXT;
    TPoint wOrg, vOrg;
    TSize wExt{1, 1}, vExt{1, 1};
    // nullopt means no clip region was selected, so only the surface and the system clip limit
    // drawing.
    std::optional<QRegion> clip;  // device coordinates
    TPoint cp;                    // logical
};

// With image set, drawing goes to its pixels. Otherwise it goes to painter if there is one, and
// device supplies the size and DPI.
struct TDC::Impl {
    // Not owned: it points at the caller's QImage or at a memory DC's bitmap image.
    QImage* image = nullptr;
    // When set, every colour written is reduced through ToMonoPixel.
    bool mono = false;
    QPaintDevice* device = nullptr;
    // Set only by the paint-device constructor when begin succeeds; the destructor ends it.
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter = nullptr;
    State st;
    // SaveDC pushes States here and RestoreDC pops them.
    std::vector<State> saved;
    // The objects that RestorePen, RestoreBrush and RestoreFont put back; they match the stock
    // objects State starts with.
    TPen origPen = GetStockPen(BLACK_PEN);
    TBrush origBrush = GetStockBrush(WHITE_BRUSH);
    TFont origFont = GetStockFont(SYSTEM_FONT);
    // The part of the surface that may be drawn on at all (device); no clip region lifts it.
    std::optional<QRect> systemClip;

    // ---------------------------------------------------------------- mapping
    int DpiX() const { return image ? kScreenDpi : device ? device->logicalDpiX() : kScreenDpi; }
    // An image always counts at screen DPI, even if a device was also given.
    int DpiY() const { return image ? kScreenDpi : device ? device->logicalDpiY() : kScreenDpi; }
    int DevX(long long x) const
    {
        // In MM_TEXT the extents are held at 1:1, so only the origins shift. For example, with
        // wOrg.x=10 and vOrg.x=0, logical 15 becomes device 5.
        if (st.mapMode == MM_TEXT) return ClampDev(x - st.wOrg.x + st.vOrg.x);
        // For example, in MM_LOMETRIC at 96 DPI, wExt.cx=254 and vExt.cx=96, so logical 254
        // becomes 96 pixels. The negative vExt.cy sends y upwards, so logical y 254 becomes -96.
        return ClampDev(MulDiv(x - st.wOrg.x, st.vExt.cx, st.wExt.cx) + st.vOrg.x);
    }
    int DevY(long long y) const
    {
        if (st.mapMode == MM_TEXT) return ClampDev(y - st.wOrg.y + st.vOrg.y);
        return ClampDev(MulDiv(y - st.wOrg.y, st.vExt.cy, st.wExt.cy) + st.vOrg.y);
    }
    // The inverse of DevX, with the window and viewport roles swapped.
    int LogX(long long x) const
    {
        if (st.mapMode == MM_TEXT) return ClampDev(x - st.vOrg.x + st.wOrg.x);
        return ClampDev(MulDiv(x - st.vOrg.x, st.wExt.cx, st.vExt.cx) + st.wOrg.x);
    }
    int LogY(long long y) const
    {
        if (st.mapMode == MM_TEXT) return ClampDev(y - st.vOrg.y + st.wOrg.y);
        return ClampDev(MulDiv(y - st.vOrg.y, st.wExt.cy, st.vExt.cy) + st.wOrg.y);
    }
    // Maps a point by its two axes separately, which is all the mapping modes here need.
    TPoint Dev(TPoint p) const { return {DevX(p.x), DevY(p.y)}; }
    // Lengths (no origin), magnitudes.
    int DevLenX(long long l) const { return static_cast<int>(std::llabs(MulDiv(l, st.vExt.cx, st.wExt.cx))); }
    // The magnitude is taken so that a negative extent does not flip a length. For example, in
    // MM_LOMETRIC at 96 DPI, MulDiv(100,-96,254) rounds to -38, and the length is 38.
    int DevLenY(long long l) const { return static_cast<int>(std::llabs(MulDiv(l, st.vExt.cy, st.wExt.cy))); }
    int LogLenX(long long l) const { return static_cast<int>(std::llabs(MulDiv(l, st.wExt.cx, st.vExt.cx))); }
    int LogLenY(long long l) const { return static_cast<int>(std::llabs(MulDiv(l, st.wExt.cy, st.vExt.cy))); }
    // A logical rectangle on the device, right and bottom exclusive, normalised.
    QRect DevRect(int l, int t, int r, int b) const
    {
        // Normalised because a y-up mapping gives the bottom a smaller device y than the top.
        const TRect d = TRect(DevX(l), DevY(t), DevX(r), DevY(b)).Normalized();
        return ToQRect(d);
    }

    // Runs after each extent change while isotropic. Setting the window extent first and the
    // viewport extent last therefore decides which axis is cut.
    void FixIsotropic()
    {
        if (st.mapMode != MM_ISOTROPIC || st.wExt.cx == 0 || st.wExt.cy == 0) return;
        // Equal units on both axes: the viewport extent that would make a unit larger is cut.
        const double sx = std::abs(static_cast<double>(st.vExt.cx) / st.wExt.cx) / DpiX();
        // Each scale is device pixels per logical unit divided by DPI, so the two axes compare in
        // physical size.
        const double sy = std::abs(static_cast<double>(st.vExt.cy) / st.wExt.cy) / DpiY();
        if (sx > sy) {
            // For example, with wExt 100x100, vExt 400x200 and 96 DPI on both axes, sx exceeds sy
            // and v=MulDiv(MulDiv(100,200,100),96,96)=200. vExt.cx becomes 200 and keeps its sign.
            const long long v = MulDiv(MulDiv(std::llabs(st.wExt.cx), std::llabs(st.vExt.cy), std::llabs(st.wExt.cy)), DpiX(), DpiY());
            st.vExt.cx = static_cast<int>(st.vExt.cx < 0 ? -v : v);
        } else if (sy > sx) {
            const long long v = MulDiv(MulDiv(std::llabs(st.wExt.cy), std::llabs(st.vExt.cx), std::llabs(st.wExt.cx)), DpiY(), DpiX());
            st.vExt.cy = static_cast<int>(st.vExt.cy < 0 ? -v : v);
        }
        // Rounding can leave 0, which would make every later MulDiv by this extent return 0; it is
        // lifted to 1 instead.
        if (st.vExt.cx == 0) st.vExt.cx = 1;
        if (st.vExt.cy == 0) st.vExt.cy = 1;
    }

    // ---------------------------------------------------------------- surface and clip
    QRect Surface() const
    {
        if (image) return image->rect();
        if (device) return QRect(0, 0, device->width(), device->height());
        // Without an image or device the surface is empty, so the clip is empty and nothing can be
        // drawn or be visible.
        return {};
    }
    QRegion Clip() const
    {
        // The system clip is intersected with the surface first, so a selected clip region can
        // never reach outside either.
        const QRect s = systemClip ? Surface() & *systemClip : Surface();
        return st.clip ? st.clip->intersected(s) : QRegion(s);
    }
    void SetPainterClip() const
    {
        if (!painter) return;
        // Coordinates handed to the painter are already device pixels, so any world transform is
        // cleared before the clip is set.
        painter->setWorldTransform(QTransform());
        if (st.clip && systemClip) painter->setClipRegion(st.clip->intersected(*systemClip));
        else if (st.clip) painter->setClipRegion(*st.clip);
        else if (systemClip) painter->setClipRect(*systemClip);
        else painter->setClipping(false);
    }

    // ---------------------------------------------------------------- colours
    QRgb Color(TColor c) const
    {
        QRgb p = ToPixel(c);
        // Used for pen-free fills and text. Pen colours in ApplyPen go through ToPixel directly
        // and are handed to ApplyRop2 together with the mono flag.
        return mono ? ToMonoPixel(p) : p;
    }
    // What a brush paints, with the DC's colours and brush origin. Hollow: nullopt.
    std::optional<TPaintSource> BrushSource(const TBrush& brush) const
    {
        // A pattern is 64 cells, row-major over 8 x 8. skip marks cells that leave the destination
        // as it is.
        TPaintSource s;
        switch (brush.GetStyle()) {
        case BS_SOLID: s.solid = Color(brush.GetColor()); return s;
        case BS_HATCHED: {
            // An out-of-range hatch index picks the nearest of the six patterns.
            const int h = std::clamp(brush.GetHatch(), 0, 5);
            s.pattern = true;
            for (int i = 0; i < 64; ++i) {
                // Cell i reads row i/8 of the table and tests the bit for column i%8, counting
                // from the most significant bit.
                const bool line = kHatch[h][i / 8] & (0x80 >> (i % 8));
                s.pat[i] = line ? Color(brush.GetColor()) : Color(st.bk);
                // Transparent mode skips the non-line cells, so the hatch lines alone are painted.
                s.skip[i] = !line && st.bkMode == TRANSPARENT;
            }
            break;
        }
        case BS_PATTERN: {
            const TBitmap& bm = brush.GetPattern();
            s.pattern = true;
            for (int i = 0; i < 64; ++i) {
                // A pattern bitmap narrower than 8 repeats and a wider one is cut to its top-left
                // 8 x 8. A zero extent reads pixel 0.
                const int x = bm.Width() ? (i % 8) % bm.Width() : 0;
                const int y = bm.Height() ? (i / 8) % bm.Height() : 0;
                const TColor c = bm.GetPixel(x, y);
                // A monochrome pattern takes its colours from the DC: white pixels get the
                // background colour and black ones the text colour.
                if (bm.IsMonochrome()) s.pat[i] = c == TColor::White ? Color(st.bk) : Color(st.text);
                else s.pat[i] = Color(c);
            }
            break;
        }
        // Null, hollow and unknown styles paint nothing.
        default: return std::nullopt;
        }
        // The brush origin goes with the pattern so that Blit can shift cell lookup by it.
        s.orgX = st.brushOrg.x;
        s.orgY = st.brushOrg.y;
        return s;
    }
    // Used for the painter path only. Skipped cells become fully transparent pixels of the tile.
    // The origin is not part of the QBrush: FillRect and PatBlt set it on the painter themselves.
    QBrush QtBrush(const TBrush& brush) const
    {
        auto src = BrushSource(brush);
        if (!src) return Qt::NoBrush;
        if (!src->pattern) return QBrush(QColor::fromRgb(src->solid));
        QImage tile(8, 8, QImage::Format_ARGB32);
        for (int i = 0; i < 64; ++i) tile.setPixel(i % 8, i / 8, src->skip[i] ? 0u : src->pat[i]);
        return QBrush(tile);
    }

    // ---------------------------------------------------------------- pens
    int PenWidth() const  // device pixels, at least 1
    {
        // Pen width is scaled on the x axis only, and a zero width still gives one pixel. For
        // example, width 10 in MM_LOMETRIC at 96 DPI gives MulDiv(10,96,254)=4.
        return std::max(1, DevLenX(st.pen.GetWidth()));
    }
    bool PenIsThin() const { return PenWidth() <= 1; }
    QPen QtPen() const
    {
        if (st.pen.IsNull()) return Qt::NoPen;
        QPen p(QColor::fromRgb(ToPixel(st.pen.GetColor())));
        const int w = PenWidth();
        // Width 0 asks Qt for a cosmetic one-pixel pen. Dash styles are applied only to such thin
        // pens, matching PenCoverage, so wider pens stay solid.
        p.setWidth(w <= 1 ? 0 : w);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        if (w <= 1) {
            switch (st.pen.GetStyle()) {
            case PS_DASH: p.setStyle(Qt::DashLine); break;
            case PS_DOT: p.setStyle(Qt::DotLine); break;
            case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
            case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
            default: break;
            }
        }
        return p;
    }

    // Pen pixels of an open or closed run of device points (one-pixel pens rasterised here,
    // wider ones stroked by QPainter with round ends).
    void PenCoverage(TCoverage& cov, const std::vector<TPoint>& pts, bool closed) const
    {
        // A null pen or no points adds nothing to the coverage.
        if (st.pen.IsNull() || pts.empty()) return;
        if (PenIsThin()) {
            const std::vector<int> dashes = DashesOf(st.pen.GetStyle());
            // A single phase is carried through every segment, including the closing one, so the
            // dash pattern continues around corners instead of restarting.
            int phase = 0;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                RasterLine(cov, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, dashes, phase);
            if (closed && pts.size() > 1)
                RasterLine(cov, pts.back().x, pts.back().y, pts.front().x, pts.front().y, dashes, phase);
            return;
        }
        const int w = PenWidth();
        // Wide pens are stroked in white through TCoverage::Render, with round caps and joins like
        // QtPen.
        cov.Render([&](QPainter& p) {
            QPen pen(Qt::white);
            pen.setWidth(w);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            QPolygonF poly;
            // Half-pixel offsets put the stroke through pixel centres, so a wide pen spreads
            // evenly on both sides of the points.
            for (const TPoint& pt : pts) poly << QPointF(pt.x + 0.5, pt.y + 0.5);
            if (closed) p.drawPolygon(poly);
            else p.drawPolyline(poly);
        });
    }
    // The box a shape with the current pen can reach, limited to what can be seen.
    QRect Reach(const QRect& shape) const
    {
        // A full pen width of margin on every side covers round caps and centred wide outlines.
        // Cutting to the clip's bounding box keeps coverage masks no larger than the visible area.
        const int m = PenWidth();
        return shape.adjusted(-m, -m, m, m) & Clip().boundingRect();
    }
    // Pen pixels in the pen colour, dash gaps in the background colour when opaque.
    void ApplyPen(const TCoverage& cov) const
    {
        if (!image || st.pen.IsNull()) return;
        const QRegion clip = Clip();
        // Coverage value 1 is painted in the pen colour with the current ROP2.
        ApplyRop2(*image, mono, clip, cov, 1, TPaintSource::Solid(ToPixel(st.pen.GetColor())), st.rop2);
        // Coverage value 2 is painted in the background colour only in opaque mode; in transparent
        // mode those pixels stay as they were.
        if (st.bkMode == OPAQUE) ApplyRop2(*image, mono, clip, cov, 2, TPaintSource::Solid(ToPixel(st.bk)), st.rop2);
    }
    // A pen without gaps over an area made of rectangles.
    void ApplyPen(const QRegion& area) const
    {
        if (!image || st.pen.IsNull() || area.isEmpty()) return;
        const QRegion clip = Clip();
        const TPaintSource src = TPaintSource::Solid(ToPixel(st.pen.GetColor()));
        // Each rectangle of the region is applied separately, and each is clipped against the same
        // clip region.
        for (const QRect& r : area) ApplyRop2(*image, mono, clip, r, src, st.rop2);
    }
    void ApplyBrush(const TCoverage& cov, const TBrush& brush, int rop2) const
    {
        if (!image) return;
        // A brush with no paint source, such as a null or hollow brush, leaves the pixels
        // untouched.
        if (auto src = BrushSource(brush)) ApplyRop2(*image, mono, Clip(), cov, 1, *src, rop2);
    }
    void ApplyBrush(const QRect& area, const TBrush& brush, int rop2) const
    {
        if (!image) return;
        if (auto src = BrushSource(brush)) ApplyRop2(*image, mono, Clip(), area, *src, rop2);
    }

    // A filled and outlined shape: the fill is what `fill` renders, the outline what `outline`
    // gives; where both meet the outline wins, so no pixel is touched twice.
    void Shape(const QRect& box, const std::function<void(TCoverage&)>& fill,
               const std::function<void(TCoverage&)>& outline) const
    {
        // If nothing of the shape's reach is visible, neither fill nor outline is computed.
        const QRect reach = Reach(box);
        if (reach.isEmpty()) return;
        TCoverage pen(reach);
        // The outline is computed first so that the fill can have it removed. With a null pen the
        // coverage stays empty and the fill keeps every pixel.
        if (!st.pen.IsNull()) outline(pen);
        if (!st.brush.IsNull()) {
            TCoverage in(reach);
            fill(in);
            // Removing the outline from the fill means a non-copy ROP2 such as R2_NOT meets each
            // pixel once, not twice.
            in.Subtract(pen);
            ApplyBrush(in, st.brush, st.rop2);
        }
        ApplyPen(pen);
    }

    // ---------------------------------------------------------------- block transfers
    // Every pixel of dst (device) gets rop(pattern, source, destination); the source pixel of
    // a destination pixel comes from `source` (nullptr: none needed, the source is 0).
    void Blit(const QRect& dst, const TStretchSampler* source, std::uint32_t rop) const
    {
        // Bits 16 to 23 of a ternary raster-op code are its 8-bit truth table, indexed by pattern,
        // source and destination bits.
        const std::uint8_t table = static_cast<std::uint8_t>(rop >> 16);
        // The pattern is the most significant index bit, so equal upper and lower nibbles mean the
        // result does not depend on it. For example, SRCCOPY's 0xCC and DSTINVERT's 0x55 need no
        // brush, while PATCOPY's 0xF0 does.
        const bool needP = ((table >> 4) & 0x0F) != (table & 0x0F);
        std::optional<TPaintSource> pat;
        if (needP) {
            pat = BrushSource(st.brush);
            if (!pat) pat = TPaintSource::Solid(0xFF000000u);  // a hollow brush acts as black
        }
        auto monoOf = [&](QRgb p) { return mono ? ToMonoPixel(p) : p; };
        // The pattern's pixel of each cell (or of all, when it is not a pattern), as the
        // surface keeps it; a skipped cell takes the destination pixel instead.
        const bool cells = pat && pat->pattern;
        QRgb cellP[64] = {};
        // When no pattern is needed, a zero pattern stands in; the table ignores it anyway.
        const QRgb solidP = monoOf(pat && !cells ? pat->solid : 0u);
        if (cells)
            for (int i = 0; i < 64; ++i) cellP[i] = monoOf(pat->pat[i]);
        // The double modulo keeps cells in 0..7 for pixels left of or above the brush origin. For
        // example, y=3 with orgY=5 gives ((-2%8)+8)%8=6, so the row starts at cell 48.
        auto cellRow = [&](int y) { return cells ? (((y - pat->orgY) % 8 + 8) % 8) * 8 : 0; };
        auto cellCol = [&](int x) { return cells ? ((x - pat->orgX) % 8 + 8) % 8 : 0; };
        const QRegion clip = Clip();

        // Without a source each cell's result depends only on the destination, so one mask per
        // cell is built once and reused for every pixel.
        if (!source) {
            // The source is 0: the pattern alone changes from pixel to pixel.
            TRopMasks masks[64];
            if (cells)
                for (int i = 0; i < 64; ++i) masks[i] = TRopMasks::Of3(cellP[i], 0, table);
            else
                masks[0] = TRopMasks::Of3(solidP, 0, table);
            for (const QRect& cr : clip) {
                const QRect a = cr & dst;
                // Only the part of each clip rectangle inside dst is touched, so dst may reach off
                // the surface.
                for (int y = a.top(); y <= a.bottom(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                    if (!cells) {
                        const TRopMasks m = masks[0];
                        for (int x = a.left(); x <= a.right(); ++x) line[x] = m(line[x]);
                        continue;
                    }
                    const int row = cellRow(y);
                    int col = cellCol(a.left());
                    // The column advances with &7 so it wraps at the end of each 8-cell row
                    // without a modulo.
                    for (int x = a.left(); x <= a.right(); ++x, col = (col + 1) & 7) {
                        // A skipped cell uses the destination pixel as the pattern, computed pixel
                        // by pixel. The alpha is forced opaque.
                        if (pat->skip[row + col]) {
                            const QRgb p = monoOf(line[x]);
                            line[x] = (Rop3(p, 0, line[x], table) & 0x00FFFFFFu) | 0xFF000000u;
                        } else {
                            line[x] = masks[row + col](line[x]);
                        }
                    }
                }
            }
            return;
        }

        const TRop3Bits bits(table);
        for (const QRect& cr : clip) {
            const QRect a = cr & dst;
            for (int y = a.top(); y <= a.bottom(); ++y) {
                const QRgb* from = source->Row(y);
                // Destination rows that map outside the source are left unchanged; columns do the
                // same below.
                if (!from) continue;
                auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                const int row = cellRow(y);
                int col = cellCol(a.left());
                for (int x = a.left(); x <= a.right(); ++x, col = (col + 1) & 7) {
                    const int c = source->Col(x);
                    if (c < 0) continue;
                    const QRgb s = source->Convert(from[c]);
                    // The table 0xCC takes the source alone, so the pixel is just written with
                    // opaque alpha.
                    if (table == 0xCC) {  // a plain copy
                        line[x] = (s & 0x00FFFFFFu) | 0xFF000000u;
                        continue;
                    }
                    QRgb p = solidP;
                    if (cells) p = pat->skip[row + col] ? monoOf(line[x]) : cellP[row + col];
                    // For any other table, the three pixels go through the precomputed bit table
                    // of the raster operation.
                    line[x] = bits(p, s, line[x]);
                }
            }
        }
    }

    // ---------------------------------------------------------------- fonts
    std::shared_ptr<const TRealizedFont> Font() const
    {
        // The font height is scaled by the y extent ratio. Its sign is kept, since negative and
        // positive lfHeight are realised differently. For example, -12 in MM_LOMETRIC at 96 DPI
        // gives MulDiv(-12,96,254)=-5.
        const TLogFont& lf = st.font.GetObject();
        const long long h = MulDiv(lf.lfHeight, std::llabs(st.vExt.cy), std::llabs(st.wExt.cy));
        const long long w = MulDiv(lf.lfWidth, std::llabs(st.vExt.cx), std::llabs(st.wExt.cx));
        // The clamp keeps extreme mappings from asking RealizeFont for absurd sizes.
        int dh = static_cast<int>(std::clamp(h, -100000LL, 100000LL));
        if (lf.lfHeight != 0 && dh == 0) dh = lf.lfHeight < 0 ? -1 : 1;  // never the default size by rounding
        return RealizeFont(lf, dh, static_cast<int>(std::clamp(w, -100000LL, 100000LL)), device);
    }

    // Draws a run at a device position (top left of its cell) with device advances; the cell
    // background is filled first when the mode is opaque. clipRect (device) narrows the clip.
    void DrawRun(int left, int top, const std::u32string& text, const std::vector<int>& adv,
                 const TRealizedFont& font, const QRect* clipRect, bool opaque) const
    {
        // The cell height comes from the font metrics, and the cell width is the sum of the
        // advances.
        const TTextMetric& tm = font.Metrics();
        int width = 0;
        // Advances can be negative under a mirrored mapping, so the cell below uses min and abs to
        // stay a proper rectangle.
        for (int a : adv) width += a;
        QRegion clip = Clip();
        if (clipRect) clip &= *clipRect;
        // The recorded rectangle is the visible part of the run's cell, stored with exclusive
        // right and bottom edges.
        if (Recorded().on && image) {
            const QRect run = (clip & QRect(QPoint(std::min(left, left + width), top), QSize(std::abs(width), tm.tmHeight)))
                                  .boundingRect();
            if (!run.isEmpty())
                Recorded().byImage[ImageKey(*image)].push_back(
                    {QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString(),
                     TRect(run.left(), run.top(), run.right() + 1, run.bottom() + 1)});
        }
        // The background is filled with a plain copy whatever ROP2 is selected, and a zero-width
        // run fills nothing.
        if (opaque && width > 0) {
            const QRect cell = QRect(QPoint(std::min(left, left + width), top), QSize(std::abs(width), tm.tmHeight));
            if (image) {
                ApplyRop2(*image, mono, clip, cell, TPaintSource::Solid(ToPixel(st.bk)), R2_COPYPEN);
            } else if (painter) {
                // save and restore keep the temporary clip from leaking into later painter
                // drawing.
                painter->save();
                painter->setClipRegion(clip);
                painter->fillRect(cell, QColor::fromRgb(ToPixel(st.bk)));
                painter->restore();
            }
        }
        // On an image, a local QPainter is begun on it for the glyphs. If begin fails, the opaque
        // background has already been painted but no glyphs are drawn.
        QPainter local;
        QPainter* p = painter;
        if (image) {
            if (!local.begin(image)) return;
            p = &local;
        }
        if (!p) return;
        p->save();
        p->setWorldTransform(QTransform());
        p->setClipRegion(clip);
        // Antialiasing is turned off so that glyph pixels take only the text colour, keeping
        // images pixel-exact.
        p->setRenderHint(QPainter::TextAntialiasing, false);
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setFont(font.Font());
        p->setPen(QColor::fromRgb(Color(st.text)));
        int x = left;
        const int baseline = top + tm.tmAscent;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            // Each character is drawn at its own position, so given advances decide placement
            // exactly. Spaces and tabs only advance the pen position.
            if (c != U' ' && c != U'\t') p->drawText(QPoint(x, baseline), QString::fromUcs4(&c, 1));
            // A character without an advance adds nothing, and the next one overlaps it.
            x += i < adv.size() ? adv[i] : 0;
        }
        if (font.Font().underline() || font.Font().strikeOut()) {
            // Drawn over the whole run, spaces included, as the font's own lines would be.
            const int thick = std::max(1, tm.tmHeight / 14);
            // The bar spans from the run's start to the final pen position, in whichever direction
            // the advances went.
            auto bar = [&](int y) { p->fillRect(QRect(std::min(left, x), y, std::abs(x - left), thick), p->pen().color()); };
            // The underline sits half the descent below the baseline, at least one pixel; a
            // descent of 4 puts it 2 pixels down.
            if (font.Font().underline()) bar(baseline + std::max(1, tm.tmDescent / 2));
            // The strike-out line is a third of the ascent above the baseline.
            if (font.Font().strikeOut()) bar(baseline - tm.tmAscent / 3);
        }
        p->restore();
    }
};

// ==================================================================== construction

TDC::TDC() : impl_(std::make_unique<Impl>()) { LoadShippedFonts(); }

// The caller's QImage is converted in place when needed, because the pixel code reads scanlines as
// 32-bit QRgb. The DC keeps a pointer to that object, so it must outlive the DC.
TDC::TDC(QImage& image) : TDC()
{
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    impl_->image = &image;
}

// If begin fails, no painter is kept, so the drawing calls find neither image nor painter and draw
// nothing.
TDC::TDC(QPaintDevice* device) : TDC()
{
    impl_->device = device;
    if (device) {
        impl_->ownPainter = std::make_unique<QPainter>();
        if (impl_->ownPainter->begin(device)) impl_->painter = impl_->ownPainter.get();
        else impl_->ownPainter.reset();
    }
}

// A measuring DC has a device for DPI, size and font realisation but no painter, so it can measure
// text without drawing.
TDC::TDC(QPaintDevice* device, TMeasuring) : TDC() { impl_->device = device; }

// The painter is borrowed: it is not ended here, and its device supplies the DPI and size.
TDC::TDC(QPainter* painter) : TDC()
{
    impl_->painter = painter;
    impl_->device = painter ? painter->device() : nullptr;
}

// Switching recording either on or off discards everything recorded so far.
void RecordTextRuns(bool on)
{
    Recorded().on = on;
    Recorded().byImage.clear();
}

// Returns a copy, or an empty vector when nothing was recorded for the image's data.
std::vector<TTextRun> RecordedTextRuns(const QImage& image)
{
    const auto it = Recorded().byImage.find(ImageKey(image));
    return it == Recorded().byImage.end() ? std::vector<TTextRun>() : it->second;
}

TDC::~TDC()
{
    // Only a painter this DC began is ended; a borrowed one stays active.
    if (impl_->ownPainter) impl_->ownPainter->end();
}

// Unlike the image constructor, this does not convert the format; the pixels must already be
// 32-bit.
void TDC::SetImage(QImage* image, bool monochrome)
{
    impl_->image = image;
    impl_->mono = monochrome;
}

// ==================================================================== objects and attributes

TPen TDC::SelectObject(const TPen& pen) { return std::exchange(impl_->st.pen, pen); }
TBrush TDC::SelectObject(const TBrush& brush) { return std::exchange(impl_->st.brush, brush); }
TFont TDC::SelectObject(const TFont& font) { return std::exchange(impl_->st.font, font); }

void TDC::SelectStockObject(int id)
{
    // Ids in the brush range select brushes and ids in the pen range select pens. Every other id
    // is treated as a font.
    if (id >= WHITE_BRUSH && id <= NULL_BRUSH) SelectObject(GetStockBrush(id));
    else if (id >= WHITE_PEN && id <= NULL_PEN) SelectObject(GetStockPen(id));
    else SelectObject(GetStockFont(id));
}

void TDC::RestorePen() { impl_->st.pen = impl_->origPen; }
void TDC::RestoreBrush() { impl_->st.brush = impl_->origBrush; }
void TDC::RestoreFont() { impl_->st.font = impl_->origFont; }
// Puts back the pen, brush and font this DC started with, leaving colours, modes and mapping as
// they are.
void TDC::RestoreObjects()
{
    RestorePen();
    RestoreBrush();
    RestoreFont();
}
const TPen& TDC::GetPen() const { return impl_->st.pen; }
const TBrush& TDC::GetBrush() const { return impl_->st.brush; }
const TFont& TDC::GetFont() const { return impl_->st.font; }

TColor TDC::SetTextColor(TColor c) { return std::exchange(impl_->st.text, c); }
TColor TDC::GetTextColor() const { return impl_->st.text; }
TColor TDC::SetBkColor(TColor c) { return std::exchange(impl_->st.bk, c); }
TColor TDC::GetBkColor() const { return impl_->st.bk; }
int TDC::SetBkMode(int mode)
{
    // An unknown mode returns 0 and leaves the state unchanged; SetROP2 and SetPolyFillMode do the
    // same.
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return std::exchange(impl_->st.bkMode, mode);
}
int TDC::GetBkMode() const { return impl_->st.bkMode; }
int TDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(impl_->st.rop2, mode);
}
int TDC::GetROP2() const { return impl_->st.rop2; }
// Alignment flags are stored as given; ExtTextOut reads only the horizontal, vertical and
// update-position bits.
unsigned TDC::SetTextAlign(unsigned align) { return std::exchange(impl_->st.align, align); }
unsigned TDC::GetTextAlign() const { return impl_->st.align; }
int TDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(impl_->st.fillMode, mode);
}
int TDC::GetPolyFillMode() const { return impl_->st.fillMode; }
TPoint TDC::SetBrushOrg(TPoint org) { return std::exchange(impl_->st.brushOrg, org); }
TPoint TDC::GetBrushOrg() const { return impl_->st.brushOrg; }

// ==================================================================== mapping

int TDC::SetMapMode(int mode)
{
    // For example, MM_TWIPS at 96 DPI sets wExt to 1440 x 1440 and vExt to 96 x -96, so 1440
    // logical units are one inch, or 96 pixels, and y grows upwards.
    State& s = impl_->st;
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = s.mapMode;
    s.mapMode = mode;
    int perInch = 0;
    switch (mode) {
    // Returning to MM_TEXT restores 1:1 extents. Origins are kept in every mode.
    case MM_TEXT: s.wExt = {1, 1}; s.vExt = {1, 1}; break;
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    // Isotropic keeps the current extents and only evens them out.
    case MM_ISOTROPIC: impl_->FixIsotropic(); break;
    default: break;  // anisotropic keeps the extents it finds
    }
    if (perInch) {
        // Fixed units, y growing upwards.
        s.wExt = {perInch, perInch};
        s.vExt = {impl_->DpiX(), -impl_->DpiY()};
    }
    // Returns the previous mode, or 0 when the mode is out of range.
    return old;
}
int TDC::GetMapMode() const { return impl_->st.mapMode; }

bool TDC::SetViewportOrg(const TPoint& org, TPoint* old)
{
    // Origins are accepted in every mode, and the old one is reported first when asked for.
    if (old) *old = impl_->st.vOrg;
    impl_->st.vOrg = org;
    return true;
}
bool TDC::SetWindowOrg(const TPoint& org, TPoint* old)
{
    if (old) *old = impl_->st.wOrg;
    impl_->st.wOrg = org;
    return true;
}
bool TDC::SetViewportExt(const TSize& ext, TSize* old)
{
    State& s = impl_->st;
    if (old) *old = s.vExt;
    // In fixed modes the old extent is still reported, and the call succeeds without changing
    // anything.
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return true;  // fixed modes keep theirs
    // A zero extent would make the mapping divide by zero, so it is refused.
    if (ext.cx == 0 || ext.cy == 0) return false;
    s.vExt = ext;
    impl_->FixIsotropic();
    return true;
}
bool TDC::SetWindowExt(const TSize& ext, TSize* old)
{
    State& s = impl_->st;
    if (old) *old = s.wExt;
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return true;
    if (ext.cx == 0 || ext.cy == 0) return false;
    s.wExt = ext;
    impl_->FixIsotropic();
    return true;
}
// The origin is set even when the extent is refused, and only the extent's outcome is returned.
bool TDC::SetDeviceViewport(const TPoint& org, const TSize& ext)
{
    TDC::SetViewportOrg(org);
    return TDC::SetViewportExt(ext);
}
bool TDC::OffsetViewportOrg(const TPoint& delta, TPoint* old)
{
    return SetViewportOrg(impl_->st.vOrg + delta, old);
}
bool TDC::OffsetWindowOrg(const TPoint& delta, TPoint* old) { return SetWindowOrg(impl_->st.wOrg + delta, old); }
TPoint TDC::GetViewportOrg() const { return impl_->st.vOrg; }
TSize TDC::GetViewportExt() const { return impl_->st.vExt; }
TPoint TDC::GetWindowOrg() const { return impl_->st.wOrg; }
TSize TDC::GetWindowExt() const { return impl_->st.wExt; }

// A count of zero succeeds without touching the points.
bool TDC::DPtoLP(TPoint* points, int count) const
{
    if (!points || count < 0) return false;
    for (int i = 0; i < count; ++i) points[i] = {impl_->LogX(points[i].x), impl_->LogY(points[i].y)};
    return true;
}
bool TDC::LPtoDP(TPoint* points, int count) const
{
    if (!points || count < 0) return false;
    for (int i = 0; i < count; ++i) points[i] = impl_->Dev(points[i]);
    return true;
}
// The result is not normalised, so under a y-up mapping its top can lie below its bottom.
bool TDC::DPtoLP(TRect& r) const
{
    TPoint p[2] = {r.TopLeft(), r.BottomRight()};
    DPtoLP(p, 2);
    r = TRect(p[0], p[1]);
    return true;
}
bool TDC::LPtoDP(TRect& r) const
{
    TPoint p[2] = {r.TopLeft(), r.BottomRight()};
    LPtoDP(p, 2);
    r = TRect(p[0], p[1]);
    return true;
}

// ==================================================================== lines and shapes

bool TDC::MoveTo(int x, int y, TPoint* old)
{
    // Only the current position moves; nothing is drawn.
    if (old) *old = impl_->st.cp;
    impl_->st.cp = {x, y};
    return true;
}
TPoint TDC::GetCurrentPosition() const { return impl_->st.cp; }

// The current position moves to the end point before drawing, whether or not anything is drawn.
bool TDC::LineTo(int x, int y)
{
    const TPoint from = impl_->st.cp;
    impl_->st.cp = {x, y};
    const TPoint pts[2] = {from, {x, y}};
    return Polyline(pts, 2);
}

bool TDC::Polyline(const TPoint* points, int count)
{
    // Fewer than two points draw nothing. The call still succeeds when points is non-null and
    // count is not negative.
    if (!points || count < 2) return count >= 0 && points;
    Impl& d = *impl_;
    std::vector<TPoint> dev(points, points + count);
    for (TPoint& p : dev) p = d.Dev(p);
    if (d.st.pen.IsNull()) return true;
    if (d.image) {
        QRect box;
        // The box of the pixels touched by the points, which Reach widens by the pen width.
        for (const TPoint& p : dev) box |= QRect(p.x, p.y, 1, 1);
        const QRect reach = d.Reach(box);
        if (reach.isEmpty()) return true;
        TCoverage cov(reach);
        d.PenCoverage(cov, dev, false);
        d.ApplyPen(cov);
    } else if (d.painter) {
        // The painter path hands the whole polyline to QPainter with the Qt pen built from the
        // current pen.
        d.SetPainterClip();
        QPolygon poly;
        for (const TPoint& p : dev) poly << QPoint(p.x, p.y);
        d.painter->setPen(d.QtPen());
        d.painter->drawPolyline(poly);
    }
    return true;
}

bool TDC::Polygon(const TPoint* points, int count)
{
    // Unlike Polyline, a null pointer or fewer than two points is a failure.
    if (!points || count < 2) return false;
    Impl& d = *impl_;
    std::vector<TPoint> dev(points, points + count);
    for (TPoint& p : dev) p = d.Dev(p);
    QPolygonF poly;
    QRect box;
    for (const TPoint& p : dev) {
        poly << QPointF(p.x, p.y);
        box |= QRect(p.x, p.y, 1, 1);
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    // ALTERNATE maps to the odd-even rule and WINDING to the winding rule, for both the image and
    // painter paths.
    path.setFillRule(d.st.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (d.image) {
        // On an image, the path is filled into the fill coverage and the outline is traced through
        // the same points, closed.
        d.Shape(
            box, [&](TCoverage& c) { c.Render([&](QPainter& p) { p.fillPath(path, Qt::white); }); },
            [&](TCoverage& c) { d.PenCoverage(c, dev, true); });
    } else if (d.painter) {
        d.SetPainterClip();
        d.painter->fillPath(path, d.QtBrush(d.st.brush));
        d.painter->strokePath(path, d.QtPen());
    }
    return true;
}

bool TDC::Rectangle(int l, int t, int r, int b)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(l, t, r, b);
    if (box.isEmpty()) return true;
    // x1 and y1 lie one past the last pixel of the box.
    const int x0 = box.left(), y0 = box.top(), x1 = box.left() + box.width(), y1 = box.top() + box.height();
    if (d.image) {
        const bool nullPen = d.st.pen.IsNull();
        const int w = d.PenWidth();
        const bool inside = d.st.pen.GetStyle() == PS_INSIDEFRAME;
        // Without a pen the interior alone is one pixel smaller to the right and below:
        // code written for the original platform counts on it.
        const QRect interior = nullPen ? QRect(QPoint(x0, y0), QPoint(x1 - 2, y1 - 2)) : QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
        // Thin dashed pens go through coverage, because their gaps need the background colour
        // pixel by pixel.
        if (!nullPen && w <= 1 && !DashesOf(d.st.pen.GetStyle()).empty()) {
            // A dashed outline: its gaps take the background colour, pixel by pixel.
            d.Shape(
                box, [&](TCoverage& c) { c.FillRect(interior); },
                [&](TCoverage& c) { d.PenCoverage(c, {{x0, y0}, {x1 - 1, y0}, {x1 - 1, y1 - 1}, {x0, y1 - 1}}, true); });
            return true;
        }
        // A solid outline is a frame of rectangles: the one-pixel pen runs along the border
        // pixels of the box, a wide pen is centred on the edge (inside it for PS_INSIDEFRAME),
        // corners square. The interior is what the outline leaves.
        QRegion pen;
        if (!nullPen) {
            // For example, with w=3 and a box from x 10 to 19, outer runs from 9 to 20 and the
            // hole from 12 to 17. The pen columns 9-11 and 18-20 centre on the border pixels 10
            // and 19.
            const QRect outer = w <= 1 || inside ? QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1))
                                                 : QRect(QPoint(x0 - w / 2, y0 - w / 2), QPoint(x1 - 1 + (w - 1) / 2, y1 - 1 + (w - 1) / 2));
            // When the pen is wide enough to fill the box, the hole is invalid and the whole outer
            // rectangle is pen.
            const QRect hole = outer.adjusted(w, w, -w, -w);
            // A one-pixel outline of a single pixel has no length: nothing of it is drawn.
            if (w > 1 || outer.width() > 1 || outer.height() > 1) pen = hole.isValid() ? QRegion(outer).subtracted(hole) : QRegion(outer);
        }
        if (!d.st.brush.IsNull())
            for (const QRect& part : QRegion(interior).subtracted(pen)) d.ApplyBrush(part, d.st.brush, d.st.rop2);
        d.ApplyPen(pen);
    } else if (d.painter) {
        d.SetPainterClip();
        // The rectangle runs through border pixel centres, like the outline on an image.
        const QRectF rf(x0 + 0.5, y0 + 0.5, box.width() - 1, box.height() - 1);
        d.painter->setPen(d.QtPen());
        d.painter->setBrush(d.QtBrush(d.st.brush));
        d.painter->drawRect(rf);
    }
    return true;
}

// A negative corner width selects the ellipse path in RoundRect.
bool TDC::Ellipse(int l, int t, int r, int b) { return RoundRect(l, t, r, b, -1, -1); }

bool TDC::RoundRect(int l, int t, int r, int b, int cw, int ch)
{
    // cw < 0 asks for a whole ellipse.
    Impl& d = *impl_;
    const QRect box = d.DevRect(l, t, r, b);
    if (box.isEmpty()) return true;
    const bool ellipse = cw < 0;
    // The corner radii are half the device corner extents; for an ellipse they are unused.
    const double rx = ellipse ? 0 : d.DevLenX(cw) / 2.0, ry = ellipse ? 0 : d.DevLenY(ch) / 2.0;
    auto path = [&](QRectF rf) {
        QPainterPath pp;
        if (ellipse) pp.addEllipse(rf);
        else pp.addRoundedRect(rf, std::min(rx, rf.width() / 2), std::min(ry, rf.height() / 2));
        return pp;
    };
    // The outline runs through the centres of the border pixels of the box.
    const QRectF centre(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
    if (d.image) {
        const bool nullPen = d.st.pen.IsNull();
        const int w = d.PenWidth();
        d.Shape(
            box,
            [&](TCoverage& c) {
                // Without a pen the fill starts at the box corner rather than at pixel centres,
                // still one pixel short of the width and height.
                const QRectF area = nullPen ? QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1) : centre;
                c.Render([&](QPainter& p) { p.fillPath(path(area), Qt::white); });
            },
            [&](TCoverage& c) {
                c.Render([&](QPainter& p) {
                    QPen pen(Qt::white);
                    // Width 0 means a cosmetic one-pixel stroke in Qt.
                    pen.setWidth(w <= 1 ? 0 : w);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(path(centre));
                });
            });
    } else if (d.painter) {
        d.SetPainterClip();
        d.painter->setPen(d.QtPen());
        d.painter->setBrush(d.QtBrush(d.st.brush));
        d.painter->drawPath(path(centre));
    }
    return true;
}

// The given brush is used, not the selected one. No pen is drawn, and the fill is a plain copy
// whatever ROP2 is selected.
bool TDC::FillRect(const TRect& r, const TBrush& brush)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    if (box.isEmpty()) return true;
    if (d.image) {
        d.ApplyBrush(box, brush, R2_COPYPEN);
    } else if (d.painter) {
        d.SetPainterClip();
        d.painter->setBrushOrigin(d.st.brushOrg.x, d.st.brushOrg.y);
        d.painter->fillRect(box, d.QtBrush(brush));
    }
    return true;
}

bool TDC::FrameRect(const TRect& r, const TBrush& brush)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    if (box.isEmpty()) return true;
    // The top, bottom, left and right one-pixel strips of the box, which overlap at the corners.
    const QRect strips[4] = {QRect(box.left(), box.top(), box.width(), 1),
                             QRect(box.left(), box.bottom(), box.width(), 1),
                             QRect(box.left(), box.top(), 1, box.height()),
                             QRect(box.right(), box.top(), 1, box.height())};
    if (d.image) {
        // The same pixels as the strips, none twice.
        const QRect parts[4] = {strips[0], box.height() > 1 ? strips[1] : QRect(),
                                QRect(box.left(), box.top() + 1, 1, box.height() - 2),
                                box.width() > 1 ? QRect(box.right(), box.top() + 1, 1, box.height() - 2) : QRect()};
        for (const QRect& part : parts)
            if (part.isValid()) d.ApplyBrush(part, brush, R2_COPYPEN);
    } else if (d.painter) {
        d.SetPainterClip();
        for (const QRect& s : strips) d.painter->fillRect(s, d.QtBrush(brush));
    }
    return true;
}

bool TDC::InvertRect(const TRect& r)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    // Only an image can be inverted. Without one the call fails, and an empty box succeeds without
    // drawing.
    if (!d.image || box.isEmpty()) return d.image != nullptr;
    // DSTINVERT needs neither source nor pattern.
    d.Blit(box, nullptr, DSTINVERT);
    return true;
}

bool TDC::DrawFocusRect(const TRect& r)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    if (!d.image || box.isEmpty()) return d.image != nullptr;
    // Every other pixel of the border, inverted; the pixels are picked by position so that
    // a second call hits exactly the same ones.
    TCoverage cov(box & d.Clip().boundingRect());
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y : {box.top(), box.bottom()})
            if (((x + y) & 1) == 0) cov.Set(x, y);
    for (int y = box.top() + 1; y < box.bottom(); ++y)
        for (int x : {box.left(), box.right()})
            if (((x + y) & 1) == 0) cov.Set(x, y);
    // R2_NOT inverts the covered pixels and ignores the black colour passed in.
    ApplyRop2(*d.image, d.mono, d.Clip(), cov, 1, TPaintSource::Solid(0xFF000000u), R2_NOT);
    return true;
}

TColor TDC::SetPixel(int x, int y, TColor c)
{
    Impl& d = *impl_;
    const TPoint p = d.Dev({x, y});
    // A point outside the clip returns CLR_INVALID. Since the clip lies within the surface, this
    // also keeps the write below inside the image.
    if (!d.Clip().contains(QPoint(p.x, p.y))) return CLR_INVALID;
    const QRgb v = d.Color(c);
    if (d.image) {
        // The pixel is written directly, without ROP2.
        reinterpret_cast<QRgb*>(d.image->scanLine(p.y))[p.x] = v;
    } else if (d.painter) {
        d.SetPainterClip();
        d.painter->fillRect(QRect(p.x, p.y, 1, 1), QColor::fromRgb(v));
    }
    // Returns the colour actually stored, which is the mono-reduced one on a monochrome surface.
    return FromPixel(v);
}

TColor TDC::GetPixel(int x, int y) const
{
    const Impl& d = *impl_;
    const TPoint p = d.Dev({x, y});
    // Pixels can be read back only from images; a painter target gives CLR_INVALID.
    if (!d.image || !d.Clip().contains(QPoint(p.x, p.y))) return CLR_INVALID;
    return FromPixel(reinterpret_cast<const QRgb*>(d.image->constScanLine(p.y))[p.x]);
}

// ==================================================================== block transfers

bool TDC::PatBlt(int x, int y, int w, int h, std::uint32_t rop)
{
    Impl& d = *impl_;
    // A negative width or height is normalised, so it extends the rectangle the other way.
    const QRect box = d.DevRect(x, y, x + w, y + h);
    if (box.isEmpty()) return true;
    if (d.image) {
        d.Blit(box, nullptr, rop);
    } else if (d.painter) {
        d.SetPainterClip();
        const std::uint8_t t = static_cast<std::uint8_t>(rop >> 16);
        // On a painter, only pattern copy (0xF0), blackness (0x00) and whiteness (0xFF) draw
        // anything. Other codes leave the page as it is but still report success.
        if (t == 0xF0) {
            d.painter->setBrushOrigin(d.st.brushOrg.x, d.st.brushOrg.y);
            d.painter->fillRect(box, d.QtBrush(d.st.brush));
        } else if (t == 0x00 || t == 0xFF) {
            d.painter->fillRect(box, t ? Qt::white : Qt::black);
        }
    }
    return true;
}

bool TDC::BitBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, std::uint32_t rop)
{
    // The source rectangle is the same logical size in the source's own mapping.
    return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {

// The noted runs of the copied part of the source, where the copy puts them in the destination.
// A plain copy paints over what the destination showed there: the runs it covers are gone (a
// cell composed in one canvas after another, each started with its background).
void CarryRuns(const QImage& from, const QRect& part, const QImage& to, const QRect& landed, int dx0, int dy0, int dw,
               int dh, int sx0, int sy0, int sW, int sH, bool replaces)
{
    // Nothing landed means nothing changes in the record, not even removal of covered runs.
    if (landed.isEmpty()) return;
    const auto it = Recorded().byImage.find(ImageKey(from));
    // Source and destination may be one image.
    const std::vector<TTextRun> runs = it == Recorded().byImage.end() ? std::vector<TTextRun>() : it->second;
    if (replaces) {
        // Only runs lying wholly inside the landed area are dropped; partly covered runs stay.
        if (const auto there = Recorded().byImage.find(ImageKey(to)); there != Recorded().byImage.end())
            std::erase_if(there->second, [&](const TTextRun& r) { return landed.contains(ToQRect(r.rect)); });
    }
    if (runs.empty()) return;
    // The mapping is linear with truncating division. For example, doubling with dx0=0, sx0=0,
    // dw=200 and sW=100 sends source x 30 to 60.
    auto mapX = [&](long long x) { return static_cast<int>(dx0 + (x - sx0) * dw / sW); };
    auto mapY = [&](long long y) { return static_cast<int>(dy0 + (y - sy0) * dh / sH); };
    std::vector<TTextRun>& out = Recorded().byImage[ImageKey(to)];
    for (const TTextRun& r : runs) {
        const QRect in = ToQRect(r.rect) & part;
        if (in.isEmpty()) continue;
        // The mapped rectangle is normalised for mirrored copies and then cut to what actually
        // landed.
        const QRect at = ToQRect(TRect(mapX(in.left()), mapY(in.top()), mapX(in.right() + 1), mapY(in.bottom() + 1)).Normalized()) & landed;
        if (!at.isEmpty()) out.push_back({r.text, TRect(at.left(), at.top(), at.right() + 1, at.bottom() + 1)});
    }
}

}  // namespace

bool TDC::StretchBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, int sw, int sh, std::uint32_t rop)
{
    Impl& d = *impl_;
    const Impl& s = *src.impl_;
    // Only an image-backed source can be read, so any other source fails.
    if (!s.image) return false;
    // Device rectangles, kept with their direction: a negative extent mirrors.
    const int dx0 = d.DevX(x), dy0 = d.DevY(y), dx1 = d.DevX(static_cast<long long>(x) + w), dy1 = d.DevY(static_cast<long long>(y) + h);
    const int sx0 = s.DevX(sx), sy0 = s.DevY(sy), sx1 = s.DevX(static_cast<long long>(sx) + sw), sy1 = s.DevY(static_cast<long long>(sy) + sh);
    const int dw = dx1 - dx0, dh = dy1 - dy0, sW = sx1 - sx0, sH = sy1 - sy0;
    // A zero extent on either side copies nothing, and the call still succeeds.
    if (dw == 0 || dh == 0 || sW == 0 || sH == 0) return true;
    const QRect dst = ToQRect(TRect(dx0, dy0, dx1, dy1).Normalized());

    const QImage& simg = *s.image;
    // The source rectangle is cut to the source image. Destination pixels that map outside it stay
    // unchanged, because the sampler reports them as -1 or nullptr.
    const QRect sRect = ToQRect(TRect(sx0, sy0, sx1, sy1).Normalized()) & simg.rect();
    if (sRect.isEmpty()) return true;
    // Source and destination may hold the same pixels: then the source part is copied first.
    const bool shared = d.image && d.image->constBits() == simg.constBits();
    const QImage copy = shared ? simg.copy(sRect) : QImage();
    const QImage& from = shared ? copy : simg;
    const QPoint fromOrigin = shared ? QPoint(0, 0) : sRect.topLeft();
    const bool srcMono = s.mono;

    // Only the part of the destination that can be drawn on is ever sampled.
    const QRect span = d.image ? dst & d.Clip().boundingRect() : dst;
    TStretchSampler sampler(from, fromOrigin, sRect, dx0, dy0, dw, dh, sx0, sy0, sW, sH, span);
    using Crossing = TStretchSampler::Crossing;
    // Colours are converted only between a monochrome and a colour surface, using the
    // destination's text and background colours and the source's background colour.
    sampler.SetCrossing(srcMono && !d.mono ? Crossing::MonoToColour : !srcMono && d.mono ? Crossing::ColourToMono : Crossing::None,
                        ToPixel(d.st.text), ToPixel(d.st.bk), ToPixel(s.st.bk) & 0x00FFFFFFu);
    if (d.image) {
        d.Blit(dst, &sampler, rop);
        if (Recorded().on)
            CarryRuns(simg, sRect, *d.image, dst & d.Clip().boundingRect(), dx0, dy0, dw, dh, sx0, sy0, sW, sH, rop == SRCCOPY);
    } else if (d.painter) {
        // Printers take plain copies.
        QImage piece(dst.size(), QImage::Format_ARGB32);
        piece.fill(0);
        for (int py = 0; py < dst.height(); ++py) {
            const QRgb* row = sampler.Row(dst.top() + py);
            if (!row) continue;
            for (int px = 0; px < dst.width(); ++px) {
                const int c = sampler.Col(dst.left() + px);
                if (c >= 0) piece.setPixel(px, py, sampler.Convert(row[c]) | 0xFF000000u);
            }
        }
        d.SetPainterClip();
        d.painter->drawImage(dst.topLeft(), piece);
    }
    return true;
}

bool TDC::DrawBitmap(int x, int y, const TBitmap& bitmap, std::uint32_t rop)
{
    // The width and height are the bitmap's pixel counts in this DC's logical units, and BitBlt
    // reuses them for the source rectangle.
    if (bitmap.IsNull()) return false;
    // The memory DC is monochrome exactly when the bitmap is, so crossing conversion follows the
    // bitmap.
    TMemoryDC mem(bitmap);
    return BitBlt(x, y, impl_->LogLenX(bitmap.Width()), impl_->LogLenY(bitmap.Height()), mem, 0, 0, rop);
}

// ==================================================================== text

TSize TDC::GetTextExtent(std::string_view text) const
{
    // The font's device width is turned back into logical units. Tabs are measured as ordinary
    // characters, with no expansion.
    const auto font = impl_->Font();
    const int w = font->TextWidth(DecodeText(text));
    return {impl_->LogLenX(w), impl_->LogLenY(font->Metrics().tmHeight)};
}

bool TDC::GetTextMetrics(TTextMetric& tm) const
{
    const Impl& d = *impl_;
    tm = d.Font()->Metrics();
    // The metrics come from the device-sized font, so each length is converted back to logical
    // units.
    tm.tmHeight = d.LogLenY(tm.tmHeight);
    tm.tmAscent = d.LogLenY(tm.tmAscent);
    tm.tmDescent = d.LogLenY(tm.tmDescent);
    tm.tmInternalLeading = d.LogLenY(tm.tmInternalLeading);
    tm.tmExternalLeading = d.LogLenY(tm.tmExternalLeading);
    tm.tmAveCharWidth = d.LogLenX(tm.tmAveCharWidth);
    tm.tmMaxCharWidth = d.LogLenX(tm.tmMaxCharWidth);
    return true;
}

TTextMetric TDC::GetTextMetrics() const
{
    TTextMetric tm;
    GetTextMetrics(tm);
    return tm;
}

std::string TDC::GetTextFace() const { return impl_->st.font.GetObject().lfFaceName; }

bool TDC::GetCharWidth(unsigned first, unsigned last, int* widths) const
{
    // widths must hold last-first+1 entries, and code points above the Unicode range are refused.
    if (!widths || last < first || last > 0x10FFFF) return false;
    const auto font = impl_->Font();
    for (unsigned c = first; c <= last; ++c) widths[c - first] = impl_->LogLenX(font->CharWidth(c));
    return true;
}

bool TDC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text, nullptr); }

bool TDC::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text, const int* dx)
{
    Impl& d = *impl_;
    State& s = d.st;
    // With update-position alignment, the x and y arguments are ignored in favour of the current
    // position.
    const bool useCp = (s.align & TA_UPDATECP) != 0;
    if (useCp) {
        x = s.cp.x;
        y = s.cp.y;
    }
    std::optional<QRect> devRect;
    if (rect) devRect = d.DevRect(rect->left, rect->top, rect->right, rect->bottom);
    // The opaque rectangle is filled whatever the background mode, and it is filled even when the
    // text is empty.
    if (devRect && (options & ETO_OPAQUE)) {
        if (d.image) {
            ApplyRop2(*d.image, d.mono, d.Clip(), *devRect, TPaintSource::Solid(ToPixel(s.bk)), R2_COPYPEN);
        } else if (d.painter) {
            d.SetPainterClip();
            d.painter->fillRect(*devRect, QColor::fromRgb(ToPixel(s.bk)));
        }
    }
    const std::u32string chars = DecodeText(text);
    const auto font = d.Font();
    // Advances in device pixels; given ones are logical and converted as running sums so that
    // rounding does not pile up along the run.
    std::vector<int> adv(chars.size());
    long long logicalWidth = 0;
    if (dx) {
        long long sum = 0;
        int prev = d.DevX(x);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            // dx must supply at least one entry per decoded character.
            sum += dx[i];
            const int next = d.DevX(x + sum);
            adv[i] = next - prev;
            prev = next;
        }
        logicalWidth = sum;
    } else {
        // Font advances are already in device pixels.
        for (std::size_t i = 0; i < chars.size(); ++i) adv[i] = font->CharWidth(chars[i]);
    }
    int devWidth = 0;
    for (int a : adv) devWidth += a;
    if (!dx) logicalWidth = d.LogLenX(devWidth);

    const TTextMetric& tm = font->Metrics();
    int left = d.DevX(x), top = d.DevY(y);
    // Masking with TA_CENTER, which includes the TA_RIGHT bit, picks left, right or centre.
    switch (s.align & TA_CENTER) {
    case TA_RIGHT: left -= devWidth; break;
    case TA_CENTER: left -= devWidth / 2; break;
    default: break;
    }
    // Masking with TA_BASELINE, which includes the TA_BOTTOM bit, picks top, bottom or baseline.
    switch (s.align & TA_BASELINE) {
    case TA_BOTTOM: top -= tm.tmHeight; break;
    case TA_BASELINE: top -= tm.tmAscent; break;
    default: break;
    }
    const QRect* clipRect = devRect && (options & ETO_CLIPPED) ? &*devRect : nullptr;
    // DrawRun receives the top left of the cell, and opaque mode fills the background behind the
    // glyphs.
    if (!chars.empty()) d.DrawRun(left, top, chars, adv, *font, clipRect, s.bkMode == OPAQUE);
    if (useCp) {
        switch (s.align & TA_CENTER) {
        // Right-aligned text moves the current position back by its width, and centred text leaves
        // it where it was.
        case TA_RIGHT: s.cp.x = static_cast<int>(x - logicalWidth); break;
        case TA_CENTER: break;
        default: s.cp.x = static_cast<int>(x + logicalWidth); break;
        }
    }
    return true;
}

bool TDC::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                     const std::vector<int>& dx)
{
    const std::u32string chars = DecodeText(text);
    // When dx is short, the missing advances are filled in from the font's own widths, in logical
    // units.
    if (dx.size() >= chars.size()) return ExtTextOut(x, y, options, rect, text, dx.data());
    std::vector<int> all(dx);
    const auto font = impl_->Font();
    for (std::size_t i = dx.size(); i < chars.size(); ++i) all.push_back(impl_->LogLenX(font->CharWidth(chars[i])));
    return ExtTextOut(x, y, options, rect, text, all.data());
}

int TDC::DrawText(std::string_view text, TRect& rect, unsigned format)
{
    Impl& d = *impl_;
    const std::u32string all = DecodeText(text);
    const auto font = d.Font();
    const TTextMetric tm = GetTextMetrics();
    // Lines are stepped by the logical cell height, adding the external leading only when asked.
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool prefix = (format & DT_NOPREFIX) == 0;
    // Tab stops are eight average character widths apart, never less than 8 units.
    const int tabWidth = 8 * std::max(1, tm.tmAveCharWidth);

    struct Line {
        std::u32string text;
        long long mnemonic = -1;  // index of the character to underline
    };
    // Width of a line in logical units, with tabs at every eighth average character width.
    auto widthOf = [&](const std::u32string& s) {
        long long w = 0;
        for (char32_t c : s) {
            // Tabs jump to the next stop. For example, with tabWidth 56, a width of 30 becomes 56
            // and a width of 56 becomes 112.
            if (c == U'\t' && (format & DT_EXPANDTABS)) w = (w / tabWidth + 1) * tabWidth;
            else w += d.LogLenX(font->CharWidth(c));
        }
        return static_cast<int>(w);
    };

    // Paragraphs, with prefix characters resolved.
    std::vector<Line> paras(1);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const char32_t c = all[i];
        // CR LF counts as one break, while a lone CR or LF also starts a new paragraph.
        if (!single && (c == U'\n' || c == U'\r')) {
            if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
            paras.emplace_back();
            continue;
        }
        // Single-line mode drops line breaks instead of showing them.
        if (single && (c == U'\n' || c == U'\r')) continue;
        // "&&" gives a literal ampersand, and "&" before another character marks that character
        // for underlining; if several are marked, the last wins. A trailing "&" is dropped.
        if (prefix && c == U'&') {
            if (i + 1 < all.size() && all[i + 1] == U'&') {
                paras.back().text.push_back(U'&');
                ++i;
            } else if (i + 1 < all.size()) {
                paras.back().mnemonic = static_cast<long long>(paras.back().text.size());
            }
            continue;
        }
        paras.back().text.push_back(c);
    }
    // boxWidth is in logical units, like widthOf.
    const int boxWidth = rect.right - rect.left;

    // Word wrap: break at blanks; a word wider than the box stands alone on its line.
    std::vector<Line> lines;
    for (Line& p : paras) {
        // Paragraphs that fit, or that may not wrap, are kept whole.
        if (!(format & DT_WORDBREAK) || single || widthOf(p.text) <= boxWidth) {
            lines.push_back(std::move(p));
            continue;
        }
        std::size_t start = 0;
        const std::u32string& s = p.text;
        while (start < s.size()) {
            std::size_t end = start, lastFit = std::u32string::npos;
            while (end < s.size()) {
                std::size_t wordEnd = end;
                while (wordEnd < s.size() && s[wordEnd] != U' ') ++wordEnd;
                // The line grows word by word. It breaks before the word that would make it too
                // wide, unless no word has fit yet, in which case that word stays alone.
                if (widthOf(s.substr(start, wordEnd - start)) > boxWidth && lastFit != std::u32string::npos) break;
                lastFit = wordEnd;
                end = wordEnd;
                if (end < s.size()) ++end;  // the blank after the word
                // A line that is already too wide, such as a lone overwide word, ends here.
                if (widthOf(s.substr(start, lastFit - start)) > boxWidth) break;
            }
            Line l;
            l.text = s.substr(start, lastFit - start);
            // The mnemonic stays only on the line holding its character, re-indexed from that
            // line's start.
            if (p.mnemonic >= static_cast<long long>(start) && p.mnemonic < static_cast<long long>(lastFit))
                l.mnemonic = p.mnemonic - static_cast<long long>(start);
            lines.push_back(std::move(l));
            start = lastFit;
            while (start < s.size() && s[start] == U' ') ++start;
        }
    }
    // Empty text gives no lines at all, and so a height of 0.
    if (all.empty()) lines.clear();

    if (format & DT_END_ELLIPSIS) {
        for (Line& l : lines) {
            if (widthOf(l.text) <= boxWidth) continue;
            const std::u32string dots = U"...";
            while (!l.text.empty() && widthOf(l.text + dots) > boxWidth) l.text.pop_back();
            l.text += dots;
            // A mnemonic that now falls on or after the dots is dropped.
            if (l.mnemonic >= static_cast<long long>(l.text.size()) - 3) l.mnemonic = -1;
        }
    }

    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, widthOf(l.text));

    // With DT_CALCRECT nothing is drawn. The rectangle is resized from its left and top edges to
    // the widest line and the total height.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + maxWidth;
        rect.bottom = rect.top + textHeight;
        return textHeight;
    }

    int y = rect.top;
    // Vertical placement applies only to single-line text; multi-line text always starts at the
    // top.
    if (single && (format & DT_VCENTER)) y = (rect.top + rect.bottom - textHeight) / 2;
    else if (single && (format & DT_BOTTOM)) y = rect.bottom - textHeight;

    // Saving the state lets the clip and alignment changes below be undone by the RestoreDC at the
    // end.
    SaveDC();
    const unsigned oldAlign = SetTextAlign(TA_LEFT | TA_TOP);
    if (!(format & DT_NOCLIP)) IntersectClipRect(rect.Normalized());
    for (const Line& l : lines) {
        const int w = widthOf(l.text);
        int x = rect.left;
        // Horizontal alignment is worked out per line from that line's own width.
        if (format & DT_CENTER) x = (rect.left + rect.right - w) / 2;
        else if (format & DT_RIGHT) x = rect.right - w;
        // Tabs become gaps up to the next stop; everything else goes out as one run.
        std::string run;
        std::vector<int> advances;
        long long pos = 0;
        for (std::size_t i = 0; i < l.text.size(); ++i) {
            const char32_t c = l.text[i];
            long long next;
            if (c == U'\t' && (format & DT_EXPANDTABS)) next = (pos / tabWidth + 1) * tabWidth;
            else next = pos + d.LogLenX(font->CharWidth(c));
            // Tabs go out as spaces carrying the gap to the next stop, and DrawRun skips drawing
            // spaces, so only the gap remains.
            const char32_t out = c == U'\t' ? U' ' : c;
            const QByteArray utf8 = QString::fromUcs4(&out, 1).toUtf8();
            run.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            advances.push_back(static_cast<int>(next - pos));
            pos = next;
        }
        // The advances are logical, so ExtTextOut converts them as running sums.
        if (!run.empty()) ExtTextOut(x, y, 0, nullptr, run, advances.data());
        if (l.mnemonic >= 0 && l.mnemonic < static_cast<long long>(advances.size())) {
            long long ux = x;
            for (long long i = 0; i < l.mnemonic; ++i) ux += advances[static_cast<std::size_t>(i)];
            // The mnemonic underline is drawn with a one-pixel pen in the text colour and a plain
            // copy, one pixel below the baseline. The caller's pen and ROP2 are put back
            // afterwards.
            const TPen old = SelectObject(TPen(d.st.text, 0));
            const int oldRop = SetROP2(R2_COPYPEN);
            const int uy = y + tm.tmAscent + 1;
            MoveTo(static_cast<int>(ux), uy);
            LineTo(static_cast<int>(ux + advances[static_cast<std::size_t>(l.mnemonic)]), uy);
            SetROP2(oldRop);
            SelectObject(old);
        }
        y += lineHeight;
    }
    SetTextAlign(oldAlign);
    RestoreDC();
    // For centred or bottom single-line text, the return value also counts the offset from the
    // rectangle's top.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect.top;
    return textHeight;
}

// ==================================================================== clipping

int TDC::SelectClipRgn(const TRegion* region)
{
    Impl& d = *impl_;
    // A null region removes the clip region, leaving the surface and system clip as the only
    // limits.
    if (!region) {
        d.st.clip.reset();
        return SIMPLEREGION;
    }
    // The region is taken as device coordinates, without mapping.
    d.st.clip = region->GetImpl().region;
    const QRegion eff = d.Clip();
    // The result describes the effective clip after the surface and system clip, not the region as
    // given.
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int TDC::IntersectClipRect(const TRect& r)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    // The first call with no clip starts from the rectangle alone.
    d.st.clip = d.st.clip ? d.st.clip->intersected(box) : QRegion(box);
    const QRegion eff = d.Clip();
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int TDC::ExcludeClipRect(const TRect& r)
{
    Impl& d = *impl_;
    const QRect box = d.DevRect(r.left, r.top, r.right, r.bottom);
    // With no clip yet, the exclusion starts from the whole surface.
    d.st.clip = (d.st.clip ? *d.st.clip : QRegion(d.Surface())).subtracted(box);
    const QRegion eff = d.Clip();
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int TDC::OffsetClipRgn(int dx, int dy)
{
    Impl& d = *impl_;
    // The offset is mapped as a logical length with direction, so a y-up mapping moves the region
    // the other way in device space.
    if (d.st.clip) d.st.clip->translate(d.DevX(dx) - d.DevX(0), d.DevY(dy) - d.DevY(0));
    const QRegion eff = d.Clip();
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int TDC::GetClipBox(TRect& r) const
{
    const Impl& d = *impl_;
    const QRegion eff = d.Clip();
    if (eff.isEmpty()) {
        r = TRect();
        return NULLREGION;
    }
    // The box is converted to logical units and normalised, so it stays well-formed under y-up
    // mappings.
    r = FromQRect(eff.boundingRect());
    DPtoLP(r);
    r = r.Normalized();
    return eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The system clip lives outside State, so SaveDC and RestoreDC leave it alone; it holds until set
// again.
void TDC::SetSystemClip(const TRect& deviceRect) { impl_->systemClip = ToQRect(deviceRect.Normalized()); }

bool TDC::GetClipRgn(TRegion& region) const
{
    // Fails when no clip region is selected. The region returned is in device coordinates.
    if (!impl_->st.clip) return false;
    region = TRegion();
    for (const QRect& r : *impl_->st.clip) region |= TRegion(FromQRect(r));
    return true;
}

bool TDC::PtVisible(int x, int y) const
{
    const TPoint p = impl_->Dev({x, y});
    return impl_->Clip().contains(QPoint(p.x, p.y));
}

bool TDC::RectVisible(const TRect& r) const
{
    return impl_->Clip().intersects(impl_->DevRect(r.left, r.top, r.right, r.bottom));
}

// ==================================================================== state

int TDC::SaveDC()
{
    // Returns the new depth, which counts from 1 and can be passed to RestoreDC.
    impl_->saved.push_back(impl_->st);
    return static_cast<int>(impl_->saved.size());
}

bool TDC::RestoreDC(int saved)
{
    auto& stack = impl_->saved;
    if (stack.empty()) return false;
    std::size_t level;
    // A negative level counts back from the top. For example, with three saved states -1 restores
    // level 3, while 2 restores the second state and discards the levels above it.
    if (saved < 0) {
        if (static_cast<std::size_t>(-static_cast<long long>(saved)) > stack.size()) return false;
        level = stack.size() + 1 - static_cast<std::size_t>(-static_cast<long long>(saved));
    } else {
        if (saved == 0 || static_cast<std::size_t>(saved) > stack.size()) return false;
        level = static_cast<std::size_t>(saved);
    }
    impl_->st = stack[level - 1];
    // The restored level is removed along with every level above it.
    stack.resize(level - 1);
    return true;
}

int TDC::GetDeviceCaps(int index) const
{
    const Impl& d = *impl_;
    const QRect s = d.Surface();
    auto* paged = dynamic_cast<QPagedPaintDevice*>(d.device);
    switch (index) {
    // Images count as displays; everything else, including a measuring DC, counts as a printer.
    case TECHNOLOGY: return d.image ? DT_RASDISPLAY : DT_RASPRINTER;
    case HORZRES: return s.width();
    case VERTRES: return s.height();
    case LOGPIXELSX: return d.DpiX();
    case LOGPIXELSY: return d.DpiY();
    // For example, 960 pixels at 96 DPI gives 254 millimetres.
    case HORZSIZE: return static_cast<int>(std::lround(s.width() * 25.4 / d.DpiX()));
    case VERTSIZE: return static_cast<int>(std::lround(s.height() * 25.4 / d.DpiY()));
    // A colour surface reports 24 bits per pixel and a monochrome one reports 1.
    case BITSPIXEL: return d.mono ? 1 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: {
        // Without a paged device, the surface size stands for the physical page, with no offset.
        if (!paged) return index == PHYSICALWIDTH ? s.width() : index == PHYSICALHEIGHT ? s.height() : 0;
        const QPageLayout layout = paged->pageLayout();
        // The x DPI serves both axes for the page layout.
        const int res = d.DpiX();
        const QRect full = layout.fullRectPixels(res);
        const QRect paint = layout.paintRectPixels(res);
        if (index == PHYSICALWIDTH) return full.width();
        if (index == PHYSICALHEIGHT) return full.height();
        if (index == PHYSICALOFFSETX) return paint.left();
        return paint.top();
    }
    default: return 0;
    }
}

QImage* TDC::Image() const { return impl_->image; }
QPainter* TDC::Painter() const { return impl_->painter; }
TSize TDC::DeviceSize() const
{
    const QRect s = impl_->Surface();
    return {s.width(), s.height()};
}
bool TDC::SavePng(const std::string& path) const { return impl_->image && SaveImagePng(*impl_->image, path); }

// ==================================================================== memory DC

TMemoryDC::TMemoryDC() : TDC()
{
    // A memory DC starts with GDI's 1 x 1 monochrome bitmap.
    original_ = TBitmap(1, 1, true);
    bitmap_ = original_;
    // The DC's image is the selected bitmap's image, and the mono flag follows the bitmap.
    SetImage(bitmap_.Image(), true);
}

// The reference DC is ignored: every memory DC starts with the same 1 x 1 monochrome bitmap.
TMemoryDC::TMemoryDC(const TDC&) : TMemoryDC() {}

TMemoryDC::TMemoryDC(const TBitmap& bitmap) : TMemoryDC() { SelectObject(bitmap); }

TMemoryDC::~TMemoryDC() = default;

TBitmap TMemoryDC::SelectObject(const TBitmap& bitmap)
{
    // A null bitmap is refused: the current bitmap stays and an empty one is returned.
    if (bitmap.IsNull()) return {};
    TBitmap old = std::exchange(bitmap_, bitmap);
    // Selecting a bitmap repoints the pixel target, so later drawing goes into this bitmap.
    SetImage(bitmap_.Image(), bitmap_.IsMonochrome());
    return old;
}

void TMemoryDC::RestoreBitmap() { SelectObject(original_); }

const TBitmap& TMemoryDC::GetBitmap() const { return bitmap_; }

TBitmap CreateCompatibleBitmap(const TDC& dc, int width, int height)
{
    // A memory DC holding a monochrome bitmap, such as a fresh one, gets a monochrome bitmap;
    // every other DC gets a colour one.
    if (auto* mem = dynamic_cast<const TMemoryDC*>(&dc); mem && mem->GetBitmap().IsMonochrome())
        return TBitmap(width, height, true);
    return TBitmap(width, height, false);
}

}  // namespace vyn
