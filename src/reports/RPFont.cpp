/*
 * Keeps one shared cache of font entries, counted by reference: each RPFont points at an entry
 * found by comparing log-font descriptions. An entry is made on first use, with a screen copy
 * whose height is scaled to gScreenPpiY, and it is erased when its last holder lets it go.
 * RPLogFont is stored and loaded as a fixed byte layout: five 32-bit numbers, eight flag bytes and
 * a 32-byte face. SameLogFont compares that same layout. MeasureScreenText uses the measurer set
 * by SetScreenTextMeasurer, or estimates from the screen height when none is set.
 */
#include "reports/RPFont.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "reports/ByteIO.h"
#include "platform/core/Utf8Text.h"

namespace vyn {

// Read only when a cache entry is created, so a later change leaves the screen heights of cached
// entries as they were.
int gScreenPpiY = 96;

namespace {

// A list keeps every entry at its address while others come and go.
std::list<RPFontHndAndLog>& Cache()
{
    static std::list<RPFontHndAndLog> cache;
    return cache;
}

// Returns the matching entry with one more reference, else appends a new one. The four bytes reset
// below lie outside what SameLogFont compares, so they never change which entry is found.
RPFontHndAndLog* Acquire(const RPLogFont& desc)
{
    for (auto& e : Cache()) {
        if (SameLogFont(&e.key, &desc) == 0) {
            ++e.refCount;
            return &e;
        }
    }
    RPFontHndAndLog e;
    e.key = desc;
    e.key.outPrecision = 0;
    e.key.clipPrecision = 0;
    e.key.quality = 1;  // draft
    e.key.pitchAndFamily = 0;
    e.screen = e.key;
    // Rounded like MulDiv, away from zero at the half.
    const long long num = static_cast<long long>(desc.height) * gScreenPpiY;
    // Worked: height 100 at 96 ppi gives num 9600, (9600+360)/720 = 13, stored as -13; num 360
    // gives exactly one half and rounds to 1.
    const long long h = num >= 0 ? (num + 360) / 720 : -((-num + 360) / 720);
    e.screen.height = static_cast<std::int32_t>(-h);
    e.refCount = 1;
    Cache().push_back(e);
    return &Cache().back();
}

// Null is ignored. The entry is erased only when its count reaches zero, after which the pointer
// must not be used.
void Release(RPFontHndAndLog* entry)
{
    if (!entry) return;
    if (--entry->refCount > 0) return;
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (&*it == entry) {
            cache.erase(it);
            return;
        }
    }
}

}  // namespace

void RPLogFont::Store(std::uint8_t* out) const
{
    PutI32(out + 0, height);
    PutI32(out + 4, width);
    PutI32(out + 8, escapement);
    PutI32(out + 12, orientation);
    PutI32(out + 16, weight);
    out[20] = italic;
    out[21] = underline;
    out[22] = strikeOut;
    out[23] = charSet;
    out[24] = outPrecision;
    out[25] = clipPrecision;
    out[26] = quality;
    out[27] = pitchAndFamily;
    std::memcpy(out + 28, faceName.data(), 32);
}

// Only height and width are bounded; the other numbers and bytes are taken as read.
RPLogFont RPLogFont::Load(const std::uint8_t* in)
{
    RPLogFont f;
    // Sizes are scaled to devices later; beyond these no font is drawn, and the scaling of a
    // hostile size must not overflow.
    f.height = std::clamp(GetI32(in + 0), -kMaxFontSize, kMaxFontSize);
    f.width = std::clamp(GetI32(in + 4), -kMaxFontSize, kMaxFontSize);
    f.escapement = GetI32(in + 8);
    f.orientation = GetI32(in + 12);
    f.weight = GetI32(in + 16);
    f.italic = in[20];
    f.underline = in[21];
    f.strikeOut = in[22];
    f.charSet = in[23];
    f.outPrecision = in[24];
    f.clipPrecision = in[25];
    f.quality = in[26];
    f.pitchAndFamily = in[27];
    std::memcpy(f.faceName.data(), in + 28, 32);
    return f;
}

// Stops at the first zero byte, or takes all 32 bytes when there is none.
std::string RPLogFont::Face() const
{
    std::size_t n = 0;
    while (n < faceName.size() && faceName[n] != 0) ++n;
    return std::string(faceName.data(), n);
}

void RPLogFont::SetFace(const std::string& face)
{
    // Cleared first so that no bytes of an earlier face remain after the kept text.
    faceName.fill(0);
    const std::string_view kept = Fitting(face, kFaceNameField);
    std::memcpy(faceName.data(), kept.data(), kept.size());
}

const RPLogFont& DefaultReportFont()
{
    static const RPLogFont font = [] {
        RPLogFont f;
        f.height = 100;
        f.SetFace("Arial");
        return f;
    }();
    return font;
}

// Returns 0 when alike and 1 otherwise, including when either is null. It compares the first 24
// stored bytes (the numbers, italic, underline, strikeOut, charSet) and the face up to its first
// zero.
int SameLogFont(const RPLogFont* a, const RPLogFont* b)
{
    if (!a || !b) return 1;
    std::uint8_t ba[RPLogFont::kSize], bb[RPLogFont::kSize];
    a->Store(ba);
    b->Store(bb);
    if (std::memcmp(ba, bb, 24) != 0) return 1;
    return std::strncmp(reinterpret_cast<const char*>(ba + 28), reinterpret_cast<const char*>(bb + 28), 32) == 0 ? 0 : 1;
}

RPFont::RPFont(const RPLogFont* desc) : entry_(Acquire(desc ? *desc : DefaultReportFont())) {}

RPFont::~RPFont() { Release(entry_); }

RPFont::RPFont(const RPFont& other) : entry_(other.entry_) { ++entry_->refCount; }

// The other entry gains its reference before ours is released; assigning a font that shares our
// entry changes nothing.
RPFont& RPFont::operator=(const RPFont& other)
{
    if (entry_ != other.entry_) {
        ++other.entry_->refCount;
        Release(entry_);
        entry_ = other.entry_;
    }
    return *this;
}

// Returns 0 when the description already matches, 1 when the font moved to another entry.
int RPFont::Set(const RPLogFont& desc)
{
    if (SameLogFont(&entry_->key, &desc) == 0) return 0;
    RPFontHndAndLog* next = Acquire(desc);
    Release(entry_);
    entry_ = next;
    return 1;
}

namespace {
RPTextMeasurer gMeasurer = nullptr;
}

void SetScreenTextMeasurer(RPTextMeasurer measurer) { gMeasurer = measurer; }

TSize MeasureScreenText(const RPFont& font, const std::string& text)
{
    const RPLogFont& f = font.Entry().screen;
    if (gMeasurer) return gMeasurer(f, text);
    // Fallback worked: screen height -13 gives h 13, so "abc" measures 3*13*11/20 = 21 by
    // 13*23/20+1 = 15; a zero height is taken as 13.
    const int h = f.height < 0 ? -f.height : (f.height == 0 ? 13 : f.height);
    return TSize(static_cast<int>(text.size()) * h * 11 / 20, h * 23 / 20 + 1);
}

int RPFont::CacheSize() { return static_cast<int>(Cache().size()); }

// Looks an entry up without taking a reference.
const RPFontHndAndLog* RPFont::Find(const RPLogFont& desc)
{
    for (auto& e : Cache())
        if (SameLogFont(&e.key, &desc) == 0) return &e;
    return nullptr;
}

}  // namespace vyn
