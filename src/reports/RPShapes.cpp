/*
 * Rectangle, line, picture and page-break objects of a report. Constructors take the shape's
 * stored defaults. Layout fills the pixel geometry px_ that HandleHit, BodyHit and Intersects
 * test, and line Layout also precomputes a line equation for those tests. Write and Read carry
 * each shape's data after the common record, with Write(nullptr) returning the size alone.
 * Pictures also convert to and from a file made of a 22-byte header followed by metafile data.
 */
#include "reports/RPShapes.h"

#include <algorithm>
#include <cstring>

#include "platform/core/AtomicFile.h"
#include "reports/ByteIO.h"
#include "reports/IRepView.h"
#include "reports/RPDefaultAttrs.h"
#include "reports/RPRun.h"
#include "reports/RPSection.h"
#include "reports/RecordIO.h"

namespace vyn {

namespace {

// The rectangle is half-open: the right and bottom edges lie outside.
bool InRect(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The box is one pixel wider and taller than the geometry, so the half-open tests still include
// the last row and column.
TRect Box(const RPPixelGeometry& g) { return TRect(g.x, g.y, g.x + g.width + 1, g.y + g.height + 1); }

// True when there is no overlap. Rectangles that only touch at an edge count as missing.
bool Misses(const TRect& box, const TRect& r)
{
    return r.right <= box.left || r.left >= box.right || r.bottom <= box.top || r.top >= box.bottom;
}

}  // namespace

// --- rectangle ---

RPObjectRectangle::RPObjectRectangle()
{
    const RPRectangleDefaAttr& d = RectangleDefaults();
    width_ = d.width;
    height_ = d.height;
    StoreStyles(d.borderStyle, d.borderWidth, d.borderLnStyle, d.backStyle);
    rgbBorder_ = d.rgbBorder;
    rgbBack_ = d.rgbBack;
}

std::unique_ptr<RPObjInst> RPObjectRectangle::CreateInstance(RPSecInst& owner)
{
    return std::make_unique<RPObjInstShape>(owner, *this);
}

int RPObjectRectangle::HandleHit(TPoint p, bool) const
{
    if (!selected_) return tcNone;
    const int code = HandleCode(p);
    // Inside a selected rectangle, a hit means move only when backStyle_ is 1; with any other back
    // style the inside is no hit.
    if (code == tcInside) return backStyle_ == 1 ? tcMove : tcNone;
    return code;
}

int RPObjectRectangle::BodyHit(TPoint p) const
{
    if (selected_ || !InRect(px_.bodyHit, p)) return tcNone;
    // An unselected rectangle counts as hit anywhere in bodyHit when backStyle_ is 1, otherwise
    // only on its handle frame.
    return (backStyle_ == 1 || OnHandleFrame(p)) ? tcBody : tcNone;
}

bool RPObjectRectangle::Intersects(const TRect& r) const
{
    const TRect box = Box(px_);
    if (Misses(box, r)) return false;
    if (backStyle_ == 1) return true;
    // For other back styles, a selection rectangle lying wholly within the interior between the
    // border edges does not pick the rectangle; any part reaching outside the interior does.
    const TRect interior(px_.colL1, px_.rowT1, px_.colR0, px_.rowB0);
    return !(r.left >= interior.left && r.right <= interior.right && r.top >= interior.top && r.bottom <= interior.bottom);
}

// --- line ---

RPObjectLine::RPObjectLine()
{
    const RPLineDefaAttr& d = LineDefaults();
    width_ = d.width;
    height_ = d.height;
    borderWidth_ = d.borderWidth;
    borderLnStyle_ = d.borderLnStyle;
    slant_ = d.slant;
    rgbBorder_ = d.rgbBorder;
}

std::unique_ptr<RPObjInst> RPObjectLine::CreateInstance(RPSecInst& owner)
{
    return std::make_unique<RPObjInstShape>(owner, *this);
}

bool RPObjectLine::HasAttr(int code) const
{
    return (code >= 0 && code <= 3) || (code >= 5 && code <= 7) || code == acSource || code == acCondition ||
           code == acLineSlant;
}

void RPObjectLine::SetLineSlant(int v)
{
    v = Bool01(v);
    if (v == slant_) return;
    slant_ = v;
    Relayout();
    MarkModified();
}

int RPObjectLine::Write(std::uint8_t* out) const
{
    // Write(nullptr) gives the size: the common part plus one 4-byte slant word. When writing, the
    // first word is set to that full size, which is what ReadStream takes as the record size.
    const int common = WriteCommon(nullptr);
    if (!out) return common + 4;
    WriteCommon(out);
    PutU32(out + common, static_cast<std::uint32_t>(slant_));
    PutU32(out, static_cast<std::uint32_t>(common + 4));
    return common + 4;
}

int RPObjectLine::Read(RecordReader& r)
{
    if (RPObject::Read(r) < 0) return -1;
    slant_ = static_cast<int>(r.U32());
    return r.Ok() ? static_cast<int>(r.Pos()) : -1;
}

int RPObjectLine::Assign(const RPObject& other)
{
    // other is cast without a check, so the caller must pass a line.
    if (RPObject::Assign(other) != 0) return 1;
    slant_ = static_cast<const RPObjectLine&>(other).slant_;
    return 0;
}

void RPObjectLine::Layout()
{
    RPObject::Layout();
    IRepView* view = View();
    if (!view) return;
    // Only style 0 with a nonzero border widens the outer box. The width times 20 is converted to
    // pixels, at least 2. The box grows by half the pen on each side, plus one pixel right and
    // bottom; a pen of 3 gives 2 pixels.
    if (borderLnStyle_ == 0 && borderWidth_ != 0) {
        penWidth_ = std::max(2, view->RepUnitsToPixelsX(borderWidth_ * 20));
        const int g = (penWidth_ + 1) / 2;
        px_.outer = TRect(px_.outer.left - g, px_.outer.top - g, px_.outer.right + g + 1, px_.outer.bottom + g + 1);
    } else {
        penWidth_ = 0;
    }
    // A horizontal or vertical line gets no equation. NearLine then accepts every point, and hit
    // tests rely on the box alone.
    hasTerms_ = px_.width != 0 && px_.height != 0;
    if (!hasTerms_) return;
    const long long w = px_.width, h = px_.height;
    // The line is a·x + b·y + c = 0 with b = w and a = -h or h by slant. Squared distance is (a·x
    // + b·y + c)² / (a² + b²).
    a_ = slant_ == 1 ? h : -h;
    b_ = w;
    // Through (x, y) and (x + w, y + h) for slant 0, (x, y + h) and (x + w, y) for slant 1.
    const long long x0 = px_.x, y0 = slant_ == 1 ? px_.y + h : px_.y;
    c_ = -(a_ * x0 + b_ * y0);
    norm_ = a_ * a_ + b_ * b_;
    shift_ = 0;
    // Each step divides norm_ by 4 and adds one to shift_. NearLine shifts the value right by
    // shift_, which divides its square by the same 4^shift_. For w 200 and h 100, norm 50000
    // becomes 12500 with shift 1.
    while (norm_ >= 32768) {
        norm_ /= 4;
        ++shift_;
    }
    if (norm_ == 0) norm_ = 1;
    // The tolerance is half the two handle sizes, rounded up and squared to match the squared
    // distance.
    const long long t = (gRepMetrics.handleOut + gRepMetrics.handleIn + 1) / 2;
    tol2_ = t * t;
}

bool RPObjectLine::NearLine(TPoint p) const
{
    if (!hasTerms_) return true;
    const long long d = (a_ * p.x + b_ * p.y + c_) >> shift_;
    return d * d / norm_ <= tol2_;
}

int RPObjectLine::HandleHit(TPoint p, bool flag) const
{
    const int code = RPObject::HandleHit(p, flag);
    // A move hit from the base is kept only near the line itself, not anywhere in its box.
    if (code == tcMove && hasTerms_ && !NearLine(p)) return tcNone;
    return code;
}

int RPObjectLine::BodyHit(TPoint p) const
{
    if (selected_ || !InRect(Box(px_), p)) return tcNone;
    return (px_.width == 0 || px_.height == 0 || NearLine(p)) ? tcBody : tcNone;
}

bool RPObjectLine::Intersects(const TRect& r) const
{
    if (Misses(Box(px_), r)) return false;
    if (px_.width == 0 || px_.height == 0) return true;
    auto side = [this](int x, int y) { return a_ * x + b_ * y + c_; };
    // The line's function is taken at the rectangle's four corners. It crosses the rectangle when
    // corners lie on both sides; a corner exactly on the line counts as both.
    const long long s[4] = {side(r.left, r.top), side(r.right, r.top), side(r.left, r.bottom), side(r.right, r.bottom)};
    bool pos = false, neg = false;
    for (long long v : s) {
        if (v >= 0) pos = true;
        if (v <= 0) neg = true;
    }
    return pos && neg;
}

// --- picture ---

RPObjectPicture::RPObjectPicture()
{
    const RPPictureDefaAttr& d = PictureDefaults();
    width_ = d.width;
    height_ = d.height;
    StoreStyles(d.borderStyle, d.borderWidth, d.borderLnStyle, d.backStyle);
    rgbBorder_ = d.rgbBorder;
    rgbBack_ = d.rgbBack;
    sizeMode_ = d.sizeMode;
}

std::unique_ptr<RPObjInst> RPObjectPicture::CreateInstance(RPSecInst& owner)
{
    return std::make_unique<RPObjInstShape>(owner, *this);
}

bool RPObjectPicture::HasAttr(int code) const { return RPObject::HasAttr(code) || code == acSizeMode; }

void RPObjectPicture::SetSizeMode(int v)
{
    if (v < 0 || v > 2 || v == sizeMode_) return;
    sizeMode_ = v;
    Relayout();
    MarkModified();
}

void RPObjectPicture::SetPicture(std::vector<std::uint8_t> bits, int mapMode, int xExt, int yExt)
{
    bits_ = std::move(bits);
    mapMode_ = mapMode;
    xExt_ = xExt;
    yExt_ = yExt;
}

int RPObjectPicture::Write(std::uint8_t* out) const
{
    const int common = WriteCommon(nullptr);
    // The size is the common part, a 36-byte picture block and the bits, rounded up to a multiple
    // of 4. Common 40 and 5 bytes of bits give 81, which rounds to 84.
    const int size = (common + static_cast<int>(bits_.size()) + 39) & ~3;
    if (!out) return size;
    WriteCommon(out);
    std::uint8_t* p = out + common;
    // Zeroing the whole tail clears the unused fields of the 36-byte block and the padding after
    // the bits.
    std::memset(p, 0, static_cast<std::size_t>(size - common));
    PutU16(p, 36);
    PutU32(p + 4, static_cast<std::uint32_t>(bits_.size()));
    PutU16(p + 8, static_cast<std::uint32_t>(sizeMode_));
    PutU16(p + 10, static_cast<std::uint32_t>(mapMode_));
    PutI32(p + 12, xExt_);
    PutI32(p + 16, yExt_);
    if (!bits_.empty()) std::memcpy(p + 36, bits_.data(), bits_.size());
    PutU32(out, static_cast<std::uint32_t>(size));
    return size;
}

int RPObjectPicture::Read(RecordReader& r)
{
    if (RPObject::Read(r) < 0) return -1;
    const std::size_t start = r.Pos();
    // These two reads pass over the block-size word and the word after it. The bits are then found
    // by seeking to 36 from the block's start, whatever the block says.
    r.U16();
    r.U16();
    const std::uint32_t size = r.U32();
    sizeMode_ = static_cast<int>(r.U16());
    mapMode_ = static_cast<int>(r.U16());
    xExt_ = r.I32();
    yExt_ = r.I32();
    r.Seek(start + 36);
    // Take returns null when fewer than size bytes remain, and the record is then refused.
    const std::uint8_t* bits = r.Take(size);
    if (!bits) return -1;
    bits_.assign(bits, bits + size);
    // The record's own size, padding included.
    return static_cast<int>(r.Size());
}

int RPObjectPicture::Assign(const RPObject& other)
{
    if (RPObject::Assign(other) != 0) return 1;
    const auto& o = static_cast<const RPObjectPicture&>(other);
    sizeMode_ = o.sizeMode_;
    // SetPicture takes its vector by value, so the other object's bits are copied, not shared.
    SetPicture(o.bits_, o.mapMode_, o.xExt_, o.yExt_);
    return 0;
}

int RPObjectPicture::LoadFromFileBytes(const std::vector<std::uint8_t>& file)
{
    // The file needs a 22-byte header and at least 18 bytes of metafile header after it.
    if (file.size() < 22 + 18) return 1;
    const std::uint8_t* h = file.data();
    std::uint32_t sum = 0;
    // The check word at 20 must equal the XOR of the first ten 16-bit words; FileBytes writes the
    // same sum.
    for (int i = 0; i < 10; ++i) sum ^= GetU16(h + 2 * i);
    if (sum != GetU16(h + 20)) return 1;
    const auto s16 = [h](int off) { return static_cast<int>(static_cast<std::int16_t>(GetU16(h + off))); };
    const int left = s16(6), top = s16(8), right = s16(10), bottom = s16(12);
    const int upi = static_cast<int>(GetU16(h + 14));
    if (upi == 0) return 1;
    // The metafile header's size field (offset 6 of it) counts 16-bit words.
    const std::uint64_t words = GetU32(h + 22 + 6);
    const std::uint64_t bytes = words * 2;
    // The byte count must fit in what follows the 22-byte header. The 64-bit arithmetic keeps
    // words * 2 from wrapping.
    if (bytes < 18 || bytes > file.size() - 22) return 1;
    // Extents are in hundredths of a millimetre. A box 1440 wide at 1440 units per inch gives
    // 2540, and a width of 2540 * 1440 / 2540 = 1440.
    const int xExt = static_cast<int>(static_cast<long long>(right - left) * 2540 / upi);
    const int yExt = static_cast<int>(static_cast<long long>(bottom - top) * 2540 / upi);
    if (xExt < 1 || yExt < 1) return 1;
    const int w = static_cast<int>(static_cast<long long>(xExt) * 1440 / 2540);
    const int ht = static_cast<int>(static_cast<long long>(yExt) * 1440 / 2540);
    if (w < 1 || ht < 1) return 1;
    SetPicture(std::vector<std::uint8_t>(file.begin() + 22, file.begin() + 22 + static_cast<std::ptrdiff_t>(bytes)), 8, xExt, yExt);
    width_ = w;
    height_ = ht;
    return 0;
}

std::vector<std::uint8_t> RPObjectPicture::FileBytes() const
{
    // With no bits or no extent there is nothing to write, and an empty vector is returned.
    if (bits_.empty() || xExt_ < 1 || yExt_ < 1) return {};
    // The natural size is kept in hundredths of a millimetre: 2540 units to the inch gives it
    // back exactly; a picture too large for the header's 16-bit box takes coarser units.
    int upi = 2540;
    while (static_cast<long long>(std::max(xExt_, yExt_)) * upi / 2540 > 32767) upi /= 2;
    std::vector<std::uint8_t> out(22, 0);
    PutU32(out.data(), 0x9AC6CDD7u);
    // Left and top at 6 and 8 stay zero, so the box runs from 0 to the scaled extents.
    // LoadFromFileBytes reads them back as right minus left.
    PutU16(out.data() + 10, static_cast<std::uint32_t>(static_cast<long long>(xExt_) * upi / 2540));
    PutU16(out.data() + 12, static_cast<std::uint32_t>(static_cast<long long>(yExt_) * upi / 2540));
    PutU16(out.data() + 14, static_cast<std::uint32_t>(upi));
    std::uint32_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= GetU16(out.data() + 2 * i);
    PutU16(out.data() + 20, sum);
    out.insert(out.end(), bits_.begin(), bits_.end());
    return out;
}

std::unique_ptr<RPObject> RPObjectPicture::FromMetafileFile(const std::string& path)
{
    std::string content;
    // Both an unreadable file and a failed load give null, and the new picture is dropped.
    if (!ReadWholeFile(path, content)) return nullptr;
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    auto picture = std::make_unique<RPObjectPicture>();
    if (picture->LoadFromFileBytes(bytes) != 0) return nullptr;
    return picture;
}

// --- page break ---

RPObjectPgBreak::RPObjectPgBreak()
{
    // A page break always sits at left 0 with width 720 and height 0. SetPos takes only the
    // vertical position, and SetSize changes nothing.
    left_ = 0;
    top_ = 360;
    width_ = 720;
    height_ = 0;
}

// A page break makes no instance for a run.
std::unique_ptr<RPObjInst> RPObjectPgBreak::CreateInstance(RPSecInst&) { return nullptr; }

void RPObjectPgBreak::SetPos(TPoint p)
{
    left_ = 0;
    top_ = p.y;
}

void RPObjectPgBreak::SetSize(TSize)
{
    width_ = 720;
    height_ = 0;
}

void RPObjectPgBreak::Layout()
{
    RPObject::Layout();
    if (!View()) return;
    // The outer box spans from x 0 to the right edge and from one pixel above y to two below it.
    px_.outer = TRect(0, px_.y - 1, px_.x + px_.width + 1, px_.y + 2);
}

// Any handle hit on a page break is reported as the anchor code.
int RPObjectPgBreak::HandleHit(TPoint p, bool flag) const { return RPObject::HandleHit(p, flag) != tcNone ? tcAnchor : tcNone; }

}  // namespace vyn
