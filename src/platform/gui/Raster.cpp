/*
 * Applies pens and brushes to Format_RGB32 images in two steps. A shape is first marked in a
 * TCoverage mask: by RasterLine, by FillRect, or by QPainter through Render, with Subtract taking
 * out what another mask covers. ApplyRop2 then walks each clip rectangle row by row, visiting only
 * the span between the mask's First and Last columns and changing the pixels whose mask value
 * matches. TPenOps turns the paint source into TRopMasks once per call, so each pixel costs two
 * mask operations rather than a full Rop2. Patterns repeat every 8 pixels from the source's
 * origin.
 */
#include "platform/gui/Raster.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/gui/GdiImpl.h"

namespace vyn {

namespace {

// What a pen or brush does to a destination pixel, for each cell of its pattern.
struct TPenOps {
    bool pattern = false;
    TRopMasks solid;
    TRopMasks cell[64];
    bool skip[64] = {};
    int orgX = 0, orgY = 0;

    // Each of the 64 pattern cells gets its own masks; in mono mode every colour goes through
    // ToMonoPixel before the masks are made.
    TPenOps(const TPaintSource& src, bool mono, int rop2) : pattern(src.pattern), orgX(src.orgX), orgY(src.orgY)
    {
        auto ops = [&](QRgb p) { return TRopMasks::Of2(mono ? ToMonoPixel(p) : p, rop2); };
        if (!pattern) {
            solid = ops(src.solid);
            return;
        }
        for (int i = 0; i < 64; ++i) {
            cell[i] = ops(src.pat[i]);
            skip[i] = src.skip[i];
        }
    }
};

QRgb* Line(QImage& image, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }

// Applies ops to the pixels x0..x1 of row y where covered(x) holds.
template <class Covered>
void RopRow(QRgb* line, int y, int x0, int x1, const TPenOps& ops, Covered covered)
{
    if (!ops.pattern) {
        const TRopMasks m = ops.solid;
        for (int x = x0; x <= x1; ++x)
            if (covered(x)) line[x] = m(line[x]);
        return;
    }
    // The double modulo keeps the cell in 0..7 above or left of the origin: y - orgY = -3 gives
    // (-3 % 8 + 8) % 8 = 5, so the row offset is 40.
    const int row = (((y - ops.orgY) % 8 + 8) % 8) * 8;
    int col = ((x0 - ops.orgX) % 8 + 8) % 8;
    // col wraps with & 7 as x advances, which avoids a modulo per pixel.
    for (int x = x0; x <= x1; ++x, col = (col + 1) & 7)
        if (covered(x) && !ops.skip[row + col]) line[x] = ops.cell[row + col](line[x]);
}

}  // namespace

// An invalid box becomes empty, so the vectors get size zero. first_ starts at the int maximum and
// last_ at the minimum, so an unmarked row has first > last and ApplyRop2 skips it.
TCoverage::TCoverage(const QRect& box) : box_(box.isValid() ? box : QRect())
{
    bits_.assign(static_cast<std::size_t>(box_.width()) * std::max(0, box_.height()), 0);
    first_.assign(static_cast<std::size_t>(std::max(0, box_.height())), std::numeric_limits<int>::max());
    last_.assign(static_cast<std::size_t>(std::max(0, box_.height())), std::numeric_limits<int>::min());
}

void TCoverage::FillRect(const QRect& r, std::uint8_t v)
{
    // Only the part inside the box is filled. A zero value clears bits but leaves the row's span
    // as it was, so the span is a bound, not an exact extent.
    const QRect a = r & box_;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        std::fill_n(bits_.begin() + Index(a.left(), y), a.width(), v);
        if (v) Mark(y, a.left(), a.right());
    }
}

void TCoverage::Subtract(const TCoverage& other)
{
    // Only the overlap of the two boxes is walked. Spans are not narrowed: clearing bits keeps
    // them valid bounds.
    const QRect a = box_ & other.box_;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const std::uint8_t* in = other.bits_.data() + other.Index(a.left(), y);
        std::uint8_t* out = bits_.data() + Index(a.left(), y);
        for (int i = 0; i < a.width(); ++i)
            if (in[i]) out[i] = 0;
    }
}

void TCoverage::Render(const std::function<void(QPainter&)>& paint)
{
    if (box_.isEmpty()) return;
    QImage mask(box_.size(), QImage::Format_Alpha8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The translation lets paint draw in device coordinates.
        p.translate(-box_.left(), -box_.top());
        paint(p);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        std::uint8_t* out = bits_.data() + static_cast<std::size_t>(y) * box_.width();
        int first = -1, last = -1;
        for (int x = 0; x < mask.width(); ++x)
            if (line[x] >= 128) {
                out[x] = 1;
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) Mark(box_.top() + y, box_.left() + first, box_.left() + last);
    }
}

std::uint32_t Rop2(std::uint32_t p, std::uint32_t d, int rop2)
{
    // The mix mode minus one is a truth table indexed by (pen bit << 1) | destination bit.
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 0x0F;
    // Common codes are returned directly. R2_COPYPEN is 13, so t = 12 = binary 1100, which is true
    // only where the pen bit is 1.
    switch (t) {
    case 12: return p;       // R2_COPYPEN
    case 6: return p ^ d;    // R2_XORPEN
    case 5: return ~d;       // R2_NOT
    case 9: return ~(p ^ d); // R2_NOTXORPEN
    case 10: return d;       // R2_NOP
    default: break;
    }
    std::uint32_t r = 0;
    // Each set bit of t adds the bit positions that have its pen/destination combination.
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    return r;
}

std::uint32_t Rop3(std::uint32_t p, std::uint32_t s, std::uint32_t d, std::uint8_t t)
{
    switch (t) {
    // 0xCC has its bits set exactly at the indices whose source bit (i & 2) is 1, so it is the
    // source; 0xF0 is the pattern in the same way.
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
    }
    // The table is indexed by (pattern << 2) | (source << 1) | destination.
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(t & (1 << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

void ApplyRop2(QImage& image, bool mono, const QRegion& clip, const TCoverage& cov, std::uint8_t value,
               const TPaintSource& src, int rop2)
{
    const QRect limit = cov.Box() & image.rect();
    if (limit.isEmpty()) return;
    const TPenOps ops(src, mono, rop2);
    const int left = cov.Box().left();
    for (const QRect& cr : clip) {
        const QRect a = cr & limit;
        for (int y = a.top(); y <= a.bottom(); ++y) {
            // First and Last are absolute columns, while Row is indexed from the box's left edge,
            // hence x - left below.
            const int x0 = std::max(a.left(), cov.First(y)), x1 = std::min(a.right(), cov.Last(y));
            if (x0 > x1) continue;
            const std::uint8_t* row = cov.Row(y);
            RopRow(Line(image, y), y, x0, x1, ops, [&](int x) { return row[x - left] == value; });
        }
    }
}

void ApplyRop2(QImage& image, bool mono, const QRegion& clip, const QRect& area, const TPaintSource& src, int rop2)
{
    const QRect limit = area & image.rect();
    if (limit.isEmpty()) return;
    const TPenOps ops(src, mono, rop2);
    for (const QRect& cr : clip) {
        const QRect a = cr & limit;
        // Every pixel of the clipped area counts as covered.
        for (int y = a.top(); y <= a.bottom(); ++y) RopRow(Line(image, y), y, a.left(), a.right(), ops, [](int) { return true; });
    }
}

void RasterLine(TCoverage& cov, int x0, int y0, int x1, int y1, const std::vector<int>& dashes, int& phase)
{
    // The distances are taken in long long so that endpoints far apart cannot overflow. The n
    // steps leave out the end point.
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    const long long n = std::max(dx, dy);
    long long total = 0;
    for (int d : dashes) total += d;
    const QRect box = cov.Box();
    if (box.isEmpty() || n == 0) return;
    // Only the steps whose major coordinate falls in the box are walked, so a line far
    // longer than the surface costs no more than one across it.
    long long first = 0, last = n - 1;
    {
        const long long lo = dx >= dy ? box.left() : box.top();
        const long long hi = dx >= dy ? box.right() : box.bottom();
        const long long start = dx >= dy ? x0 : y0;
        const int step = dx >= dy ? sx : sy;
        // a..b are the step indices where the major coordinate lies in the box. For example, x0 =
        // -10, sx = 1 and box columns 0..99 give steps 10..109, which are then cut to n - 1.
        long long a = step > 0 ? lo - start : start - hi;
        long long b = step > 0 ? hi - start : start - lo;
        first = std::max(first, a);
        last = std::min(last, b);
        if (first > last) {
            // A line wholly outside the box still advances the phase by its n steps, so the next
            // segment's dashes continue where they should.
            if (total > 0) phase = static_cast<int>((phase + n % total) % total);
            return;
        }
    }
    // Leading steps that are skipped advance the phase as if they had been drawn.
    if (total > 0) phase = static_cast<int>((phase + first % total) % total);
    for (long long i = first; i <= last; ++i) {
        // The minor coordinate is rounded to the nearest pixel, halves away from the start.
        long long x, y;
        if (dx >= dy) {
            x = x0 + sx * i;
            // With dx = 4 and dy = 1, i = 1 gives (2 + 4) / 8 = 0, and i = 2 gives (4 + 4) / 8 =
            // 1, so the exact half rounds away from the start.
            y = y0 + sy * ((2 * i * dy + dx) / (2 * dx));
        } else {
            y = y0 + sy * i;
            x = x0 + sx * ((2 * i * dx + dy) / (2 * dy));
        }
        std::uint8_t v = 1;
        if (total > 0) {
            // Each dash entry passed flips the state: an even count of entries passed means pen,
            // an odd count means gap.
            long long at = phase % total;
            bool on = true;
            for (int d : dashes) {
                if (at < d) break;
                at -= d;
                on = !on;
            }
            v = on ? 1 : 2;
            phase = static_cast<int>((phase + 1) % total);
        }
        if (x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom())
            cov.Set(static_cast<int>(x), static_cast<int>(y), v);
    }
    // The steps after last that were not walked still advance the phase.
    if (total > 0) phase = static_cast<int>((phase + (n - 1 - last) % total) % total);
}

}  // namespace vyn
