/*
 * Paints a preview page with screen fonts that follow the printer context's font, and draws every
 * text run of two or more characters with advances spread to that run's printer width. Selecting
 * or restoring a font acts on the printer context first, then SetUpScreenFont builds a screen font
 * from the printer's metrics, and text extents are measured on the printer context. Between
 * BeginScaling and EndScaling, the printout's map mode, viewport origin and viewport extent are
 * rewritten into anisotropic scaling from printer pixels to page window pixels. EndScaling goes
 * back to text mode with zero origins.
 */
#include "printing/TTextPaintDC.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Utf8Text.h"
#include "platform/gui/Fonts.h"
#include "printing/Utf8Text.h"

namespace vyn {

TTextPaintDC::TTextPaintDC(QImage& image, TDC* printerDC) : TDC(image), printerDC_(printerDC) { SetUpScreenFont(); }

TTextPaintDC::~TTextPaintDC()
{
    // Set before the stock font goes back in, so that any RestoreFont reaching this context from
    // here on leaves the printer context and the screen font alone.
    destroying_ = true;
    TDC::SelectObject(GetStockFont(SYSTEM_FONT));
}

void TTextPaintDC::SetUpScreenFont()
{
    // Without a printer context, the screen font stays as the base context selected it.
    if (!printerDC_) return;
    const TTextMetric tm = printerDC_->GetTextMetrics();
    TLogFont lf;
    // The character height without the internal leading: the screen font then has the
    // printer font's em size, whatever leading the screen's version of the face carries.
    lf.lfHeight = tm.tmHeight < 0 ? tm.tmHeight : -(tm.tmHeight - tm.tmInternalLeading);
    lf.lfWidth = 0;
    lf.lfWeight = tm.tmWeight;
    lf.lfItalic = tm.tmItalic;
    lf.lfUnderline = tm.tmUnderlined;
    lf.lfStrikeOut = 0;
    lf.lfCharSet = tm.tmCharSet;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = printerDC_->GetFont().GetObject().lfPitchAndFamily;
    lf.lfFaceName = FittingText(printerDC_->GetTextFace(), kFaceNameField);
    TDC::SelectObject(TFont(lf));
}

TFont TTextPaintDC::SelectObject(const TFont& font)
{
    if (!printerDC_) return TDC::SelectObject(font);
    // The font goes into the printer context, where the printout measures, and the screen font is
    // rebuilt from it; the caller gets the printer context's previous font back.
    TFont old = printerDC_->SelectObject(font);
    SetUpScreenFont();
    return old;
}

void TTextPaintDC::RestoreFont()
{
    if (destroying_) return;
    if (!printerDC_) {
        TDC::RestoreFont();
        return;
    }
    printerDC_->RestoreFont();
    SetUpScreenFont();
}

// While scaling, whatever mode the printout asks for becomes anisotropic, so the page-to-window
// mapping stays in force.
int TTextPaintDC::SetMapMode(int mode) { return TDC::SetMapMode(scaling_ ? MM_ANISOTROPIC : mode); }

bool TTextPaintDC::SetViewportOrg(const TPoint& org, TPoint* old)
{
    if (!scaling_) return TDC::SetViewportOrg(org, old);
    // The product is taken in long long before dividing. With viewportExt 800 and windowExt 4800,
    // an origin x of 600 becomes 100.
    const TPoint p(static_cast<int>(static_cast<long long>(org.x) * viewportExt_.cx / windowExt_.cx),
                   static_cast<int>(static_cast<long long>(org.y) * viewportExt_.cy / windowExt_.cy));
    return TDC::SetViewportOrg(p, old);
}

bool TTextPaintDC::SetViewportExt(const TSize& ext, TSize* old)
{
    if (!scaling_) return TDC::SetViewportExt(ext, old);
    TSize s(static_cast<int>(static_cast<long long>(ext.cx) * viewportExt_.cx / windowExt_.cx),
            static_cast<int>(static_cast<long long>(ext.cy) * viewportExt_.cy / windowExt_.cy));
    // A small extent can round down to 0, which would be no valid extent, so it is raised to 1.
    if (s.cx == 0) s.cx = 1;
    if (s.cy == 0) s.cy = 1;
    return TDC::SetViewportExt(s, old);
}

void TTextPaintDC::BeginScaling(TSize viewportExt, TSize windowExt)
{
    // Both extents are at least 1, so the divisions in SetViewportOrg and SetViewportExt never
    // divide by zero.
    viewportExt_ = TSize(std::max(1, viewportExt.cx), std::max(1, viewportExt.cy));
    windowExt_ = TSize(std::max(1, windowExt.cx), std::max(1, windowExt.cy));
    TDC::SetMapMode(MM_ANISOTROPIC);
    TDC::SetWindowExt(windowExt_);
    TDC::SetViewportExt(viewportExt_);
    scaling_ = true;
}

void TTextPaintDC::EndScaling()
{
    scaling_ = false;
    TDC::SetMapMode(MM_TEXT);
    TDC::SetViewportOrg(TPoint(0, 0));
    TDC::SetWindowOrg(TPoint(0, 0));
}

std::vector<int> TTextPaintDC::SpreadAdvances(std::vector<int> w, int printerWidth)
{
    const int count = static_cast<int>(w.size());
    long long sum = 0;
    for (int v : w) sum += v;
    const long long d = printerWidth - sum;
    const long long a = std::llabs(d);
    // When d is 0, a is 0 and B never grows, so no width changes whatever s is.
    const int s = d >= 1 ? 1 : -1;
    const long long m = std::max<long long>(count, a);
    long long A = 0, B = 0;
    int k = 0;
    // Two running accumulators walk the run and the difference at the same pace (as a line is
    // drawn between them), so the extra units fall evenly and every one of them is placed.
    for (long long i = 0; i <= m && k < count; ++i) {
        A += count;
        B += a;
        if (B > m) {
            w[static_cast<std::size_t>(k)] += s;
            B -= m;
        }
        if (A > m) {
            ++k;
            A -= m;
        }
    }
    return w;
}

TSize TTextPaintDC::GetTextExtent(std::string_view text) const
{
    return printerDC_ ? printerDC_->GetTextExtent(text) : TDC::GetTextExtent(text);
}

TTextPaintDC::SpreadRun TTextPaintDC::Spread(std::u32string chars) const
{
    // The run is cut before encoding, so the text drawn and its advance table have the same number
    // of characters.
    if (chars.size() > static_cast<std::size_t>(kMaxRun)) chars.resize(kMaxRun);
    SpreadRun run{EncodeUtf8(chars), std::vector<int>(chars.size())};
    // The target width is the whole run measured on the printer; the character widths come from
    // this context's screen font.
    const int printerWidth = printerDC_->GetTextExtent(run.text).cx;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        int cw = 0;
        GetCharWidth(static_cast<unsigned>(chars[i]), static_cast<unsigned>(chars[i]), &cw);
        run.advances[i] = cw;
    }
    run.advances = SpreadAdvances(std::move(run.advances), printerWidth);
    return run;
}

bool TTextPaintDC::TextOut(int x, int y, std::string_view text)
{
    std::u32string chars = DecodeText(text);
    // A run of fewer than two characters has no gap to spread over, so it is drawn unchanged, as
    // is every run when there is no printer context.
    if (!printerDC_ || chars.size() < 2) return TDC::TextOut(x, y, text);
    const SpreadRun run = Spread(std::move(chars));
    return ExtTextOut(x, y, 0, nullptr, run.text, run.advances);
}

bool TTextPaintDC::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text, const int* dx)
{
    // Advances given by the caller are used as they are.
    if (dx || !printerDC_) return TDC::ExtTextOut(x, y, options, rect, text, dx);
    std::u32string chars = DecodeText(text);
    if (chars.size() < 2) return TDC::ExtTextOut(x, y, options, rect, text, dx);
    const SpreadRun run = Spread(std::move(chars));
    // The spread advances go to the overload that takes a vector, so this override is not entered
    // again.
    return ExtTextOut(x, y, options, rect, run.text, run.advances);
}

}  // namespace vyn
