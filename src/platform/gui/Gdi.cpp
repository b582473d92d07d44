/*
 * Implements bitmaps as 32-bit Qt images behind impl_, brushes that are solid, hatched or
 * patterned, fonts built from log-font records, regions wrapping QRegion, and the stock pens,
 * brushes and fonts. A bitmap with no impl_ is the null bitmap; its accessors answer zero, false
 * or a fixed colour. Its factories start from the sized constructor and then write scanlines
 * directly, which works because every image is kept in Format_RGB32. Brushes hold their own clone
 * of a pattern bitmap. PNG saving encodes to memory before any file is written.
 */
#include "platform/gui/Gdi.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/core/AtomicFile.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GdiImpl.h"

namespace vyn {

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, bool monochrome)
{
    // A non-positive size leaves impl_ empty, so Width and Height report 0 and IsNull holds.
    if (width <= 0 || height <= 0) return;
    auto impl = std::make_shared<Impl>();
    impl->image = QImage(width, height, QImage::Format_RGB32);
    if (impl->image.isNull()) return;  // too large to allocate: stays a null bitmap
    // New bitmaps start opaque black; the monochrome flag changes nothing here and only matters to
    // later SetPixel calls.
    impl->image.fill(0xFF000000u);
    impl->monochrome = monochrome;
    impl_ = std::move(impl);
}

TBitmap TBitmap::FromMonoBits(int width, int height, const std::vector<std::uint8_t>& bits, int bytesPerRow)
{
    TBitmap bm(width, height, true);
    if (bm.IsNull()) return bm;
    // The default stride pads each row to whole 16-bit words: width 20 gives ((20 + 15) / 16) * 2
    // = 4 bytes per row.
    if (bytesPerRow <= 0) bytesPerRow = ((width + 15) / 16) * 2;
    QImage& img = bm.impl_->image;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * bytesPerRow + x / 8;
            // Pixel x of row y is bit 7 - x % 8 of byte y * bytesPerRow + x / 8, most significant
            // bit first: x = 10 reads byte 1 with mask 0x20. Bytes past the end of bits read as 0,
            // so a short vector yields black pixels.
            const bool one = at < bits.size() && (bits[at] & (0x80 >> (x % 8)));
            line[x] = one ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return bm;
}

TBitmap TBitmap::FromPixels(int width, int height, const std::vector<TColor>& pixels)
{
    TBitmap bm(width, height, false);
    if (bm.IsNull()) return bm;
    QImage& img = bm.impl_->image;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            // Pixels are read row-major with no padding; any beyond the vector's end stay opaque
            // black.
            line[x] = at < pixels.size() ? ToPixel(pixels[at]) : 0xFF000000u;
        }
    }
    return bm;
}

TBitmap TBitmap::FromFile(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    QImage img = reader.read();
    // An unreadable file or unsupported format gives the null bitmap rather than an empty image.
    if (img.isNull()) return {};
    TBitmap bm;
    auto impl = std::make_shared<Impl>();
    // Converted so the QRgb scanline casts in GetPixel and SetPixel hold for loaded images too.
    impl->image = img.convertToFormat(QImage::Format_RGB32);
    impl->monochrome = false;
    bm.impl_ = std::move(impl);
    return bm;
}

int TBitmap::Width() const { return impl_ ? impl_->image.width() : 0; }
int TBitmap::Height() const { return impl_ ? impl_->image.height() : 0; }
bool TBitmap::IsMonochrome() const { return impl_ && impl_->monochrome; }

TColor TBitmap::GetPixel(int x, int y) const
{
    // Out-of-range coordinates and the null bitmap read as one fixed colour instead of failing.
    if (!impl_ || x < 0 || y < 0 || x >= impl_->image.width() || y >= impl_->image.height())
        return TColor(0xFFFFFFFFu);
    return FromPixel(reinterpret_cast<const QRgb*>(impl_->image.constScanLine(y))[x]);
}

void TBitmap::SetPixel(int x, int y, TColor c)
{
    if (!impl_ || x < 0 || y < 0 || x >= impl_->image.width() || y >= impl_->image.height()) return;
    QRgb p = ToPixel(c);
    // Writes to a monochrome bitmap pass through ToMonoPixel, so the bitmap keeps what its flag
    // says.
    if (impl_->monochrome) p = ToMonoPixel(p);
    reinterpret_cast<QRgb*>(impl_->image.scanLine(y))[x] = p;
}

TBitmap TBitmap::Clone() const
{
    TBitmap bm;
    if (!impl_) return bm;
    auto impl = std::make_shared<Impl>(*impl_);
    // QImage shares its pixels implicitly; detach gives the clone its own buffer, so writes to
    // either bitmap no longer reach the other.
    impl->image.detach();
    bm.impl_ = std::move(impl);
    return bm;
}

bool TBitmap::SavePng(const std::string& path) const
{
    // A null bitmap returns false without touching the file.
    return impl_ && SaveImagePng(impl_->image, path);
}

QImage* TBitmap::Image() const { return impl_ ? &impl_->image : nullptr; }

bool SaveImagePng(const QImage& image, const std::string& path)
{
    if (image.isNull()) return false;
    // Encoded whole first; the file is replaced only when every byte of it is written.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // An encoding failure returns before the target path is touched, so an existing file stays as
    // it was.
    if (!image.save(&bytes, "PNG")) return false;
    return WriteFileAtomic(path, std::string_view(bytes.data().constData(), static_cast<std::size_t>(bytes.data().size())));
}

// ---------------------------------------------------------------- TBrush

TBrush::TBrush() = default;

TBrush::TBrush(TColor color) : style_(BS_SOLID), color_(color) {}

TBrush::TBrush(TColor color, int hatchStyle) : style_(BS_HATCHED), color_(color), hatch_(hatchStyle) {}

TBrush::TBrush(const TBitmap& pattern)
{
    if (pattern.IsNull()) return;  // no pattern: stays hollow
    style_ = BS_PATTERN;
    // The pattern is cloned so later SetPixel calls on the caller's bitmap leave this brush
    // unchanged.
    pattern_ = std::make_shared<TBitmap>(pattern.Clone());
}

const TBitmap& TBrush::GetPattern() const
{
    // A function-local static lets brushes without a pattern still return a reference that
    // outlives the call.
    static const TBitmap none;
    return pattern_ ? *pattern_ : none;
}

bool TBrush::operator==(const TBrush& o) const
{
    // Patterns compare by pointer: copies of one brush are equal, but two brushes built from the
    // same bitmap hold separate clones and compare unequal.
    return style_ == o.style_ && color_ == o.color_ && hatch_ == o.hatch_ && pattern_ == o.pattern_;
}

// ---------------------------------------------------------------- TFont

TFont::TFont() : lf_(GetDialogFont().GetObject()) {}

TFont::TFont(const TLogFont& lf) : lf_(lf)
{
    // The face name is cut to what kFaceNameField can hold, and every other constructor passes
    // through here.
    lf_.lfFaceName = FittingText(lf_.lfFaceName, kFaceNameField);
}

TFont::TFont(const std::string& face, int height, int width, int escapement, int orientation, int weight,
             std::uint8_t pitchAndFamily, std::uint8_t italic, std::uint8_t underline, std::uint8_t strikeout,
             std::uint8_t charSet)
{
    TLogFont lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeout;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The record is handed to the log-font constructor through assignment so the face name gets
    // the same fitting.
    lf.lfFaceName = face;
    *this = TFont(lf);
}

// ---------------------------------------------------------------- TRegion

TRegion::TRegion() : impl_(std::make_unique<Impl>()) {}
TRegion::TRegion(const TRect& rect) : impl_(std::make_unique<Impl>())
{
    // Normalizing lets rectangles given with swapped corners count; an empty one leaves the region
    // empty.
    const TRect r = rect.Normalized();
    if (!r.IsEmpty()) impl_->region = QRegion(ToQRect(r));
}
TRegion::TRegion(const TRegion& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
TRegion& TRegion::operator=(const TRegion& o)
{
    if (this != &o) *impl_ = *o.impl_;
    return *this;
}
// The moved-from region receives a fresh empty Impl, so impl_ is never null and every method stays
// usable on it.
TRegion::TRegion(TRegion&& o) noexcept : impl_(std::make_unique<Impl>()) { impl_.swap(o.impl_); }
TRegion& TRegion::operator=(TRegion&& o) noexcept
{
    impl_.swap(o.impl_);
    return *this;
}
TRegion::~TRegion() = default;

bool TRegion::IsEmpty() const { return impl_->region.isEmpty(); }
bool TRegion::Contains(TPoint p) const { return impl_->region.contains(QPoint(p.x, p.y)); }
bool TRegion::Touches(const TRect& r) const
{
    const TRect n = r.Normalized();
    // An empty rectangle never counts as touching, even inside the region.
    return !n.IsEmpty() && impl_->region.intersects(ToQRect(n));
}
// An empty region gives a default TRect rather than QRegion's own bounding rectangle.
TRect TRegion::GetBox() const { return IsEmpty() ? TRect() : FromQRect(impl_->region.boundingRect()); }

std::vector<TRect> TRegion::GetRects() const
{
    std::vector<TRect> out;
    for (const QRect& r : impl_->region) out.push_back(FromQRect(r));
    return out;
}

int TRegion::Kind() const
{
    const int n = impl_->region.rectCount();
    // Zero rectangles map to NULLREGION, one to SIMPLEREGION, and two or more to COMPLEXREGION.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRegion& TRegion::Offset(int dx, int dy)
{
    impl_->region.translate(dx, dy);
    return *this;
}

int TRegion::Combine(const TRegion& other, int mode)
{
    QRegion& r = impl_->region;
    switch (mode) {
    case RGN_AND: r = r.intersected(other.impl_->region); break;
    case RGN_OR: r = r.united(other.impl_->region); break;
    case RGN_XOR: r = r.xored(other.impl_->region); break;
    case RGN_DIFF: r = r.subtracted(other.impl_->region); break;
    case RGN_COPY: r = other.impl_->region; break;
    // An unknown mode leaves the region unchanged and reports RGN_ERROR instead of a kind.
    default: return RGN_ERROR;
    }
    return Kind();
}

bool TRegion::operator==(const TRegion& o) const { return impl_->region == o.impl_->region; }

// ---------------------------------------------------------------- stock objects

TPen GetStockPen(int id)
{
    switch (id) {
    case WHITE_PEN: return TPen(TColor::White, 0);
    case NULL_PEN: return TPen(TColor::Black, 0, PS_NULL);
    // Any other id, including BLACK_PEN, falls back to a black pen of width 0.
    default: return TPen(TColor::Black, 0);
    }
}

TBrush GetStockBrush(int id)
{
    switch (id) {
    case WHITE_BRUSH: return TBrush(TColor::White);
    case LTGRAY_BRUSH: return TBrush(TColor(192, 192, 192));
    case GRAY_BRUSH: return TBrush(TColor(128, 128, 128));
    case DKGRAY_BRUSH: return TBrush(TColor(64, 64, 64));
    case BLACK_BRUSH: return TBrush(TColor::Black);
    // Unknown ids give a default-constructed brush.
    default: return TBrush();
    }
}

// The stock fonts keep the faces and sizes the system's layouts were made with; Fonts.cpp
// maps the faces onto the fonts we ship.
TFont GetStockFont(int id)
{
    switch (id) {
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
        return TFont("MS Sans Serif", -11, 0, 0, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return TFont("Courier", -13, 0, 0, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    default:
        // SYSTEM_FONT, DEVICE_DEFAULT_FONT and any unknown id all share the bold System face.
        return TFont("System", 16, 0, 0, 0, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    }
}

TFont GetDialogFont()
{
    // 8 points at 96 dpi
    static const TFont font(std::string("MS Sans Serif"), -11, 0, 0, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    // The font is built once, on the first call, through the explicit constructor rather than the
    // default one, since the default constructor reads its record from here. Each call returns a
    // copy.
    return font;
}

}  // namespace vyn
