#pragma once
// Pixel work of the image DCs: shapes as coverage masks, colour sources for pens and brushes,
// and the binary and ternary raster operations applied bit by bit to Format_RGB32 pixels.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <vector>

namespace vyn {

// Which pixels of a box a shape covers: 0 none, 1 the pen or brush, 2 a gap of a dashed pen.
class TCoverage {
public:
    explicit TCoverage(const QRect& box);
    const QRect& Box() const { return box_; }
    bool IsEmpty() const { return box_.isEmpty(); }
    void Set(int x, int y, std::uint8_t v = 1)
    {
        if (box_.contains(x, y)) {
            std::uint8_t& b = bits_[Index(x, y)];
            if (v == 1 || b == 0) b = v;  // a pen pixel wins over a gap
            if (v) Mark(y, x, x);
        }
    }
    std::uint8_t Get(int x, int y) const { return box_.contains(x, y) ? bits_[Index(x, y)] : 0; }
    // The values of row y (inside the box), from the box's left edge on.
    const std::uint8_t* Row(int y) const { return bits_.data() + Index(box_.left(), y); }
    // Columns of row y (inside the box) outside first..last hold nothing: a thin shape across
    // a large box is applied without walking all of it.
    int First(int y) const { return first_[static_cast<std::size_t>(y - box_.top())]; }
    int Last(int y) const { return last_[static_cast<std::size_t>(y - box_.top())]; }
    void FillRect(const QRect& r, std::uint8_t v = 1);
    // Removes from this mask every pixel that other covers.
    void Subtract(const TCoverage& other);
    // Paints with QPainter (no antialiasing, white on nothing) into the box; what it marks is covered.
    void Render(const std::function<void(QPainter&)>& paint);

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - box_.top()) * box_.width() + (x - box_.left());
    }
    void Mark(int y, int x0, int x1)
    {
        int& f = first_[static_cast<std::size_t>(y - box_.top())];
        int& l = last_[static_cast<std::size_t>(y - box_.top())];
        if (x0 < f) f = x0;
        if (x1 > l) l = x1;
    }
    QRect box_;
    std::vector<std::uint8_t> bits_;
    std::vector<int> first_, last_;  // per row; first > last when nothing was marked
};

// The colour a pen or brush puts on each device pixel.
struct TPaintSource {
    bool pattern = false;
    QRgb solid = 0xFF000000u;
    QRgb pat[64] = {};
    bool skip[64] = {};  // gaps of a hatch in transparent mode: left alone
    int orgX = 0, orgY = 0;

    static TPaintSource Solid(QRgb c)
    {
        TPaintSource s;
        s.solid = c;
        return s;
    }
    // Colour at (x, y); false when the pixel is not painted.
    bool At(int x, int y, QRgb& c) const
    {
        if (!pattern) {
            c = solid;
            return true;
        }
        const int i = (((y - orgY) % 8 + 8) % 8) * 8 + (((x - orgX) % 8 + 8) % 8);
        c = pat[i];
        return !skip[i];
    }
};

// Applies a binary raster operation (R2_*) to the covered pixels of value `value` within clip.
void ApplyRop2(QImage& image, bool mono, const QRegion& clip, const TCoverage& cov, std::uint8_t value,
               const TPaintSource& src, int rop2);
// The same over every pixel of area: a solid shape made of rectangles needs no mask.
void ApplyRop2(QImage& image, bool mono, const QRegion& clip, const QRect& area, const TPaintSource& src, int rop2);

// The ternary raster operation of a block transfer on one pixel (24 significant bits).
std::uint32_t Rop3(std::uint32_t p, std::uint32_t s, std::uint32_t d, std::uint8_t table);
std::uint32_t Rop2(std::uint32_t p, std::uint32_t d, int rop2);

// A raster operation is bit by bit: each bit of the result depends only on the same bit of the
// pattern, the source and the destination. With pattern and source fixed it is a choice, per
// destination bit, between two words; this holds that choice for a whole run of pixels and
// gives the stored pixel (opaque, 24 significant bits).
struct TRopMasks {
    std::uint32_t ones = 0;   // result bits where the destination bit is 1
    std::uint32_t zeros = 0;  // result bits where the destination bit is 0

    static TRopMasks Of2(std::uint32_t p, int rop2)
    {
        return {Rop2(p, 0xFFFFFFFFu, rop2) & 0x00FFFFFFu, Rop2(p, 0, rop2) & 0x00FFFFFFu};
    }
    static TRopMasks Of3(std::uint32_t p, std::uint32_t s, std::uint8_t table)
    {
        return {Rop3(p, s, 0xFFFFFFFFu, table) & 0x00FFFFFFu, Rop3(p, s, 0, table) & 0x00FFFFFFu};
    }
    std::uint32_t operator()(std::uint32_t d) const { return (d & ones) | (~d & zeros) | 0xFF000000u; }
};

// Rop3 without branches, for loops over pixels whose pattern and source change: the truth
// table spread into one all-zeros or all-ones word per entry.
class TRop3Bits {
public:
    explicit TRop3Bits(std::uint8_t table)
    {
        for (int i = 0; i < 8; ++i) m_[i] = (table >> i) & 1 ? 0xFFFFFFFFu : 0u;
    }
    // The stored pixel: opaque, 24 significant bits.
    std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const
    {
        const std::uint32_t p0s0 = (d & m_[1]) | (~d & m_[0]), p0s1 = (d & m_[3]) | (~d & m_[2]);
        const std::uint32_t p1s0 = (d & m_[5]) | (~d & m_[4]), p1s1 = (d & m_[7]) | (~d & m_[6]);
        const std::uint32_t p0 = (s & p0s1) | (~s & p0s0), p1 = (s & p1s1) | (~s & p1s0);
        return (((p & p1) | (~p & p0)) & 0x00FFFFFFu) | 0xFF000000u;
    }

private:
    std::uint32_t m_[8];
};

// Pixels of a one-pixel line from (x0, y0) towards (x1, y1), leaving out (x1, y1). dashes
// (device pixels, on/off alternating, may be empty for solid) continue from phase, which is
// advanced; pen pixels get 1, gap pixels 2.
void RasterLine(TCoverage& cov, int x0, int y0, int x1, int y1, const std::vector<int>& dashes, int& phase);

}  // namespace vyn
