/*
 * Keeps a margins record and a font record for each print kind in global tables, and copies one
 * kind into gCurPageMargins and gCurPageFont, the values the page geometry and the print font are
 * built from; StoreKindMargins copies the current margins back. LoadPrintSettings and
 * SavePrintSettings read and write the tables in kProfileOrder. In the profile, margins are four
 * integers in 0.01 inch, and a font is 56 hex digits of a 28-byte little-endian record followed by
 * its face name. The rest turns these values into device units, rounded with MulDiv, and formats
 * the date texts of a printout.
 */
#include "printing/PageSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/Dc.h"

namespace vyn {

namespace {

// Left, top, right, bottom in 0.01 inch: 0.2 in at the sides, 0.5 in at the top and 0.7 in at the
// bottom.
constexpr PageMargins kPlateMargins{20, 50, 20, 70};
// Five 4-byte integers and eight single bytes: 5*4 + 8 = 28.
constexpr int kFontBytes = 28;
constexpr int kFontDigits = 2 * kFontBytes;
// With the 56 digits and the terminator, this leaves 31 bytes of a read value for the face name.
constexpr int kProfileValueSize = 88;

const char* const kKindKeys[kPrintKindCount] = {"Plate", "List", "Graph", "Lines", "Report"};
// The order in which the kinds are read and written.
constexpr int kProfileOrder[kPrintKindCount] = {pkResults, pkPlate, pkGraph, pkMethod, pkReport};

// A month outside 1..12 is shown as the first entry.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Writes the low byte first whatever the host order; a negative value goes as its two's
// complement, so -12 becomes f4 ff ff ff.
void PutLE(std::uint8_t* p, int v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Reassembles the PutLE bytes; the cast back to int restores negative values.
int GetLE(const std::uint8_t* p)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<int>(u);
}

// Offsets 0..19 hold the five integers and 20..27 the single bytes; BytesToFont reads the same
// layout.
void FontToBytes(const TLogFont& lf, std::uint8_t* b)
{
    PutLE(b + 0, lf.lfHeight);
    PutLE(b + 4, lf.lfWidth);
    PutLE(b + 8, lf.lfEscapement);
    PutLE(b + 12, lf.lfOrientation);
    PutLE(b + 16, lf.lfWeight);
    b[20] = lf.lfItalic;
    b[21] = lf.lfUnderline;
    b[22] = lf.lfStrikeOut;
    b[23] = lf.lfCharSet;
    b[24] = lf.lfOutPrecision;
    b[25] = lf.lfClipPrecision;
    b[26] = lf.lfQuality;
    b[27] = lf.lfPitchAndFamily;
}

void BytesToFont(const std::uint8_t* b, TLogFont& lf)
{
    lf.lfHeight = GetLE(b + 0);
    lf.lfWidth = GetLE(b + 4);
    lf.lfEscapement = GetLE(b + 8);
    lf.lfOrientation = GetLE(b + 12);
    lf.lfWeight = GetLE(b + 16);
    lf.lfItalic = b[20];
    lf.lfUnderline = b[21];
    lf.lfStrikeOut = b[22];
    lf.lfCharSet = b[23];
    lf.lfOutPrecision = b[24];
    lf.lfClipPrecision = b[25];
    lf.lfQuality = b[26];
    lf.lfPitchAndFamily = b[27];
}

// Returns -1 for a character that is not a hex digit, and the callers test for that.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One "%d" field as scanf reads it: blanks, an optional sign, digits.
bool ScanInt(const char*& p, int& out)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // A sign with no digit after it fails, and p has already moved past the sign.
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Capping at 2^40 keeps v*10 inside long long however many digits follow; the clamp below
        // then gives INT32_MAX, as for "99999999999".
        v = std::min<long long>(v * 10 + (*p++ - '0'), 1LL << 40);
    }
    v = neg ? -v : v;
    out = static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    return true;
}

// Writes only the last two decimal digits; the callers clamp to 0..99 first.
void Two(char* p, int v)
{
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// "hh:mm  Mon dd" and, with the year, ",yyyy" after it.
void FormatDate(const LocalTime& t, bool withYear, char* out)
{
    const char* month = (t.month >= 1 && t.month <= 12) ? kMonths[t.month - 1] : kMonths[0];
    std::string s;
    char hh[3] = {}, mm[3] = {}, dd[3] = {};
    Two(hh, std::clamp(t.hour, 0, 99));
    Two(mm, std::clamp(t.minute, 0, 99));
    Two(dd, std::clamp(t.day, 0, 99));
    s = std::string(hh) + ":" + mm + "  " + month + " " + dd;
    if (withYear) {
        std::string y = std::to_string(t.year);
        // A year shorter than four digits is padded with blanks, so 987 becomes ", 987".
        s += "," + std::string(y.size() < 4 ? 4 - y.size() : 0, ' ') + y;
    }
    // At most 21 characters and the terminator fit the 22-byte buffers of the callers; the year
    // form is 18 characters with a four-digit year.
    std::snprintf(out, 22, "%s", s.c_str());
}

}  // namespace

PageMargins gPageMargins[kPrintKindCount] = {kPlateMargins, {}, {}, {}, {}};
TLogFont gPageFonts[kPrintKindCount] = {NoPageFont(), NoPageFont(), NoPageFont(), NoPageFont(), NoPageFont()};
PageMargins gCurPageMargins;
TLogFont gCurPageFont = NoPageFont();
// Profile values outside 0..2 are not taken; ShowsValue decides by this mode.
int gGlobalMode = 1;
// The defaults match the divisors of PrintXUnits and PrintYUnits, so both scale by one until
// MeasurePrintChar runs.
int gPrintCharWidth = 4;
int gPrintCharHeight = 8;

// Sets only weight, character set and pitch; the other fields keep what TLogFont starts with.
TLogFont NoPageFont()
{
    TLogFont lf;
    lf.lfWeight = 0;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = 0;
    return lf;
}

const char* PrintKindKey(int kind) { return kind >= 0 && kind < kPrintKindCount ? kKindKeys[kind] : ""; }

// Puts back the same values the static initialisers give.
void ResetPrintSettings()
{
    for (int k = 0; k < kPrintKindCount; ++k) {
        gPageMargins[k] = k == pkPlate ? kPlateMargins : PageMargins{};
        gPageFonts[k] = NoPageFont();
    }
    gCurPageMargins = PageMargins{};
    gCurPageFont = NoPageFont();
    gGlobalMode = 1;
    gPrintCharWidth = 4;
    gPrintCharHeight = 8;
}

std::string FormatMarginsText(const PageMargins& m)
{
    return std::to_string(m.left) + " " + std::to_string(m.top) + " " + std::to_string(m.right) + " " +
           std::to_string(m.bottom);
}

bool ParseMarginsText(const char* text, PageMargins& m)
{
    // Shorter than "1 2 3 4" cannot hold four fields. Text after the fourth field is ignored, and
    // m is written only when all four fields are read.
    if (std::strlen(text) <= 6) return false;
    int v[4];
    const char* p = text;
    for (int& x : v)
        if (!ScanInt(p, x)) return false;
    m = {v[0], v[1], v[2], v[3]};
    return true;
}

std::string FormatFontText(const TLogFont& lf)
{
    std::uint8_t b[kFontBytes];
    FontToBytes(lf, b);
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t x : b) {
        s += kHex[x >> 4];
        s += kHex[x & 15];
    }
    // The record keeps the face name as a stored font does.
    return s + FittingText(lf.lfFaceName, kFaceNameField);
}

// Fewer than 56 characters leaves lf unchanged. Otherwise the bytes start from lf's own, so an
// unreadable pair keeps the old field, and every character after the digits becomes the face name.
bool ParseFontText(const char* text, TLogFont& lf)
{
    if (std::strlen(text) < static_cast<std::size_t>(kFontDigits)) return false;
    std::uint8_t b[kFontBytes];
    FontToBytes(lf, b);
    for (int i = 0; i < kFontBytes; ++i) {
        // A pair that is not hexadecimal leaves its byte as it was; a single digit counts, as
        // scanf's "%02x" takes it.
        const int h = HexValue(text[2 * i]), l = HexValue(text[2 * i + 1]);
        if (h >= 0 && l >= 0) b[i] = static_cast<std::uint8_t>(h * 16 + l);
        else if (h >= 0) b[i] = static_cast<std::uint8_t>(h);
    }
    BytesToFont(b, lf);
    lf.lfFaceName = FittingText(text + kFontDigits, kFaceNameField);
    return true;
}

// Takes the narrower width and the shorter height of the two papers: left 400 and right 427 add up
// to 827 and are refused.
bool MarginsLeavePage(const PageMargins& m)
{
    // A4 across (8.27 in) and Letter down (11 in), in 0.01 inch.
    constexpr long long kPageAcross = 827, kPageDown = 1100;
    if (m.left < 0 || m.top < 0 || m.right < 0 || m.bottom < 0) return false;
    return static_cast<long long>(m.left) + m.right < kPageAcross && static_cast<long long>(m.top) + m.bottom < kPageDown;
}

// Each read defaults to the current value, so a missing key keeps it. Margins that do not parse
// are dropped silently. Parsed margins that leave no page, and a GlobalMode out of range, come
// back as "[Section] key=value" texts for the caller to report.
std::vector<std::string> LoadPrintSettings(const char* iniPath)
{
    std::vector<std::string> notKept;
    char buf[kProfileValueSize];
    for (int k : kProfileOrder) {
        const std::string m = FormatMarginsText(gPageMargins[k]);
        GetPrivateProfileString("Pages", kKindKeys[k], m.c_str(), buf, sizeof buf, iniPath);
        PageMargins read = gPageMargins[k];
        if (ParseMarginsText(buf, read)) {
            if (MarginsLeavePage(read)) gPageMargins[k] = read;
            else notKept.push_back(std::string("[Pages] ") + kKindKeys[k] + "=" + buf);
        }
        const std::string f = FormatFontText(gPageFonts[k]);
        GetPrivateProfileString("Fonts", kKindKeys[k], f.c_str(), buf, sizeof buf, iniPath);
        ParseFontText(buf, gPageFonts[k]);
    }
    GetPrivateProfileString("Pages", "GlobalMode", "", buf, sizeof buf, iniPath);
    if (buf[0]) {
        int mode = -1;
        const char* p = buf;
        // The mode as the profile's integer reading takes it: leading digits, the rest ignored.
        if (ScanInt(p, mode) && mode >= 0 && mode <= 2) gGlobalMode = mode;
        else notKept.push_back(std::string("[Pages] GlobalMode=") + buf);
    }
    return notKept;
}

// A null path gives false once the entries are built.
bool SavePrintSettings(const char* iniPath)
{
    // In one rewrite of the settings file.
    std::vector<ProfileFile::Entry> entries;
    for (int k : kProfileOrder) {
        entries.push_back({"Pages", kKindKeys[k], FormatMarginsText(gPageMargins[k])});
        entries.push_back({"Fonts", kKindKeys[k], FormatFontText(gPageFonts[k])});
    }
    entries.push_back({"Pages", "GlobalMode", std::to_string(gGlobalMode)});
    return iniPath && ProfileFile(iniPath).WriteEntries(entries);
}

// A kind outside the table leaves the current values as they are.
void LoadKindMargins(int kind)
{
    if (kind >= 0 && kind < kPrintKindCount) gCurPageMargins = gPageMargins[kind];
}

void LoadKindFont(int kind)
{
    if (kind >= 0 && kind < kPrintKindCount) gCurPageFont = gPageFonts[kind];
}

void StoreKindMargins(int kind)
{
    if (kind >= 0 && kind < kPrintKindCount) gPageMargins[kind] = gCurPageMargins;
}

// The stored height is in 1/720 inch: 100 at 600 dpi gives -MulDiv(100, 600, 720) = -83. The -1
// floor keeps a tiny font from reaching 0, the height this function takes as no font.
bool CreatePrintFont(int dpiY, TFont& font)
{
    if (gCurPageFont.lfHeight == 0) return false;
    TLogFont lf = gCurPageFont;
    lf.lfHeight = -MulDiv(gCurPageFont.lfHeight, dpiY, 720);
    if (lf.lfHeight == 0) lf.lfHeight = -1;
    font = TFont(lf);
    return true;
}

// Measures "0"; a zero extent becomes 1, so a scale never collapses.
void MeasurePrintChar(const TDC& dc)
{
    const TSize s = dc.GetTextExtent("0");
    gPrintCharWidth = std::max(1, s.cx);
    gPrintCharHeight = std::max(1, s.cy);
}

// Quarter character widths and eighth character heights: 8 quarters with a 50-pixel character give
// 100.
int PrintXUnits(int q) { return static_cast<int>(static_cast<long long>(q) * gPrintCharWidth / 4); }
int PrintYUnits(int e) { return static_cast<int>(static_cast<long long>(e) * gPrintCharHeight / 8); }

const char* DateTimeText()
{
    // Each of the three functions has its own static buffer, which the next call to the same
    // function overwrites.
    static char buf[22];
    LocalTime t;
    LocalTimeFromMs(NowMs(), t);
    FormatDate(t, true, buf);
    return buf;
}

const char* TimeText()
{
    static char buf[22];
    LocalTime t;
    LocalTimeFromMs(NowMs(), t);
    FormatDate(t, false, buf);
    return buf;
}

const char* FileTimeText(std::int64_t ms)
{
    static char buf[22];
    LocalTime t;
    LocalTimeFromMs(ms, t);
    FormatDate(t, true, buf);
    return buf;
}

TPen ThinPen(const TDC& dc, int points)
{
    // Points to device pixels at 72 per inch: 1 point at 600 dpi gives 8.
    return TPen(TColor::Black, MulDiv(points, dc.GetDeviceCaps(LOGPIXELSX), 72), PS_SOLID);
}

TRect PageMarginRect(const TDC& dc)
{
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const int hres = dc.GetDeviceCaps(HORZRES), vres = dc.GetDeviceCaps(VERTRES);
    const PageMargins& m = gCurPageMargins;
    auto scale = [](int dpi, int v) { return static_cast<int>(static_cast<long long>(dpi) * v / 100); };
    // 0.01 inch to pixels: a left margin of 20 at 600 dpi lies at x = 120.
    TRect r(scale(dpiX, m.left), scale(dpiY, m.top), hres - scale(dpiX, m.right), vres - scale(dpiY, m.bottom));
    r.left = std::clamp(r.left, 0, std::max(0, hres));
    r.right = std::clamp(r.right, 0, std::max(0, hres));
    r.top = std::clamp(r.top, 0, std::max(0, vres));
    r.bottom = std::clamp(r.bottom, 0, std::max(0, vres));
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    // The area keeps at least a tenth of the page each way and moves inward when that would pass
    // the edge.
    if (r.Width() < hres / 10) {
        r.right = r.left + hres / 10;
        if (r.right > hres) {
            r.left = hres - hres / 10;
            r.right = hres;
        }
    }
    if (r.Height() < vres / 10) {
        r.bottom = r.top + vres / 10;
        if (r.bottom > vres) {
            r.top = vres - vres / 10;
            r.bottom = vres;
        }
    }
    return r;
}

void StoreMarginRect(const TDC& dc, const TRect& r)
{
    const int dpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    const int hres = dc.GetDeviceCaps(HORZRES), vres = dc.GetDeviceCaps(VERTRES);
    // The inverse of PageMarginRect, rounding half up: left 120 at 600 dpi gives (12000 + 300) /
    // 600 = 20.
    gCurPageMargins.left = (r.left * 100 + dpiX / 2) / dpiX;
    gCurPageMargins.right = ((hres - r.right) * 100 + dpiX / 2) / dpiX;
    gCurPageMargins.top = (r.top * 100 + dpiY / 2) / dpiY;
    gCurPageMargins.bottom = ((vres - r.bottom) * 100 + dpiY / 2) / dpiY;
}

// Rounds half away from zero: MulDiv(5, 1, 2) = 3 and MulDiv(-5, 1, 2) = -3. A zero divisor gives
// -1, and the result is clamped to the int range.
int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c));
    return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

}  // namespace vyn
