// Painting of the plate view: the teal frame with the column numbers and row letters, and
// every well as a cell composed off screen from a prepared background and its layer texts.
#include <algorithm>
#include <string>
#include <vector>

#include "document/QDoc.h"
#include "platform/gui/Dc.h"
#include "plate/QPlate.h"
#include "plate/Utilities.h"
#include "printing/PageSettings.h"
#include "printing/QMethodSummaryPrintout.h"
#include "views/QPView.h"
#include "views/FieldText.h"
#include "views/ViewBitmaps.h"

namespace vyn {

namespace {

// Draws the plate view on screen and prints its cells line by line. Paint splits the client area
// into a 3 x 3 grid of panes, coded as band * 256 + column by PaneRect, and repaints the frame
// panes that meet the update rectangle. It then composes each visible well on a cell-sized memory
// canvas and blits it to the cell's place. Each well starts from one of four backgrounds and gets
// its enabled layer texts on top. BuildCellBitmaps sizes those backgrounds and the move marks from
// the current cell size, so a size change needs a rebuild. Printing uses PrepareHeader for the
// page header and PrintCell, which draws one layer line of one well.
constexpr TColor kTeal{0, 128, 128};
constexpr TColor kGrey{128, 128, 128};
constexpr TColor kMagenta{255, 0, 255};

constexpr unsigned kTextFlags = DT_SINGLELINE | DT_NOPREFIX;

void Line(TDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// An 8 x 8 checkerboard: 0 bits in the DC's text colour, 1 bits in its background colour.
TBrush Checkerboard()
{
    std::vector<std::uint8_t> bits;
    for (int r = 0; r < 8; ++r) {
        bits.push_back(r % 2 ? 0xAA : 0x55);
        bits.push_back(0);
    }
    return TBrush(TBitmap::FromMonoBits(8, 8, bits));
}

// Fills the whole w x h area from (0, 0), so it is only meant for a bitmap of exactly that size.
void FillChecker(TDC& dc, int w, int h, TColor zero, TColor one)
{
    dc.SetTextColor(zero);
    dc.SetBkColor(one);
    dc.FillRect(TRect(0, 0, w, h), Checkerboard());
}

// Copies the bitmap centred into the rectangle, cut to its size (the top-left part).
void DrawCentred(TDC& dc, const TBitmap& bmp, const TRect& r)
{
    if (bmp.IsNull() || r.IsEmpty()) return;
    // Example: a 16 x 16 bitmap into a 10 x 20 rectangle copies its top-left 10 x 16 pixels,
    // placed 0 pixels in and 2 pixels down.
    const int w = std::min(bmp.Width(), r.Width()), h = std::min(bmp.Height(), r.Height());
    TMemoryDC src(bmp);
    dc.BitBlt(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, w, h, src, 0, 0, SRCCOPY);
}

}  // namespace

// --- geometry -------------------------------------------------------------------------------

int QPView::GridRight() const { return HeaderWidth + (Cols - FirstCol) * CellWidth; }
// Both edges count only the rows or columns from FirstRow or FirstCol to the end, so they move in
// as the view scrolls and can lie past the client area.
int QPView::GridBottom() const { return HeaderHeight + (Rows - FirstRow) * CellHeight; }

// Example: with HeaderWidth 30, CellWidth 40 and FirstCol 2, column 5 starts at x = 3 * 40 + 30 =
// 150. Columns before FirstCol give positions over the header or to its left.
TPoint QPView::CellOrigin(int col, int row) const
{
    return {(col - FirstCol) * CellWidth + HeaderWidth, (row - FirstRow) * CellHeight + HeaderHeight};
}

TRect QPView::CellRect(int col, int row) const
{
    const TPoint o = CellOrigin(col, row);
    return TRect(o.x, o.y, o.x + CellWidth, o.y + CellHeight);
}

// Example: client right edge 200, HeaderWidth 30 and CellWidth 40 give a span of 170. That is 4
// whole cells, or 5 counting the cut one. With FirstCol 2 the last column is 5 or 6, capped at
// Cols - 1. A zero cell width is treated as 1 in the divisions.
int QPView::LastColShown(bool fully) const
{
    const int span = std::max(0, ClientRect.right - HeaderWidth);
    int count = fully ? span / std::max(1, CellWidth) : (span + CellWidth - 1) / std::max(1, CellWidth);
    count = std::min(count, Cols);
    return std::min(FirstCol + count - 1, Cols - 1);
}

// Same count as LastColShown, down the rows: whole cells only when fully is set, a cut last cell
// too otherwise.
int QPView::LastRowShown(bool fully) const
{
    const int span = std::max(0, ClientRect.bottom - HeaderHeight);
    int count = fully ? span / std::max(1, CellHeight) : (span + CellHeight - 1) / std::max(1, CellHeight);
    count = std::min(count, Rows);
    return std::min(FirstRow + count - 1, Rows - 1);
}

// Example: code 258 is band 1, column 2, the strip from GridRight to the client's right edge
// between the header and GridBottom. A code outside 0..2 in either part, or a pane of no size
// because the grid reaches the edge, gives an empty rectangle.
TRect QPView::PaneRect(int code) const
{
    const int xs[4] = {0, HeaderWidth, GridRight(), ClientRect.right};
    const int ys[4] = {0, HeaderHeight, GridBottom(), ClientRect.bottom};
    const int band = code / 256, col = code % 256;
    if (band < 0 || band > 2 || col < 0 || col > 2) return {};
    const TRect r(xs[col], ys[band], xs[col + 1], ys[band + 1]);
    if (r.Width() <= 0 || r.Height() <= 0) return {};
    return r & ClientRect;
}

// The text box stops 3 pixels short of the header's bottom, so the numbers centre in the area
// above the edge lines PaintPane draws there.
TRect QPView::ColumnHeaderRect(int col) const
{
    const int left = HeaderWidth + (col - FirstCol) * CellWidth;
    return TRect(left, 0, left + CellWidth, HeaderHeight - 3);
}

// Mirror of ColumnHeaderRect: the letter box stops 3 pixels short of the header's right edge.
TRect QPView::RowHeaderRect(int row) const
{
    const int top = HeaderHeight + (row - FirstRow) * CellHeight;
    return TRect(0, top, HeaderWidth - 3, top + CellHeight);
}

// --- Paint ----------------------------------------------------------------------------------

void QPView::Paint(TDC& dc, bool, TRect& rect)
{
    // Keeps the paint DC available to other members only while this call runs; it is cleared again
    // at the end.
    paintDC_ = &dc;
    HideCursor();
    const TColor oldBk = dc.SetBkColor(kTeal);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const TPen face(FaceColor), highlight(HighlightColor), shadow(ShadowColor);
    // Code 257, the grid itself, is left out: its area is covered cell by cell below.
    for (int code : {0, 1, 2, 256, 258, 512, 513, 514}) {
        const TRect pane = PaneRect(code);
        if (pane.IsEmpty()) continue;
        // A pane is repainted only if it overlaps the update rectangle on both axes; edges that
        // merely touch do not count.
        if (rect.left < pane.right && pane.left < rect.right && rect.top < pane.bottom && pane.top < rect.bottom)
            PaintPane(dc, code, face, highlight, shadow);
    }
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBk);

    // The cell range starts as every visible column and row, even cut ones, and is narrowed to the
    // cells under the update rectangle. Example: HeaderWidth 30, CellWidth 40, FirstCol 2 and an
    // update rectangle from x 110 to 200 give columns (80 / 40) + 2 = 4 through (169 / 40) + 2 =
    // 6.
    int c0 = FirstCol, c1 = LastColShown(false), r0 = FirstRow, r1 = LastRowShown(false);
    if (rect.left >= HeaderWidth) c0 = std::max(c0, (rect.left - HeaderWidth) / CellWidth + FirstCol);
    // An update rectangle lying wholly in the row header sets c1 to -1, which empties the range so
    // no cell is drawn.
    if (rect.right - 1 < HeaderWidth) c1 = -1;
    else c1 = std::min(c1, (rect.right - 1 - HeaderWidth) / CellWidth + FirstCol);
    if (rect.top >= HeaderHeight) r0 = std::max(r0, (rect.top - HeaderHeight) / CellHeight + FirstRow);
    if (rect.bottom - 1 < HeaderHeight) r1 = -1;
    else r1 = std::min(r1, (rect.bottom - 1 - HeaderHeight) / CellHeight + FirstRow);
    if (c0 <= c1 && r0 <= r1) {
        // One canvas of cell size serves every cell in the loop, and PaintCell blits it after
        // composing each one.
        TMemoryDC canvas(dc);
        canvas.SelectObject(CreateCompatibleBitmap(dc, CellWidth, CellHeight));
        canvas.SelectObject(GetStockFont(ANSI_VAR_FONT));
        // Selected is read row-major with Cols per row, and only its lowest bit marks a selected
        // well.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                PaintCell(dc, canvas, c, r, (Selected[static_cast<std::size_t>(r * Cols + c)] & 1) != 0);
    }

    const TPen oldPen = dc.SelectObject(TPen(kGrey));
    // The grey line along the right or bottom edge is drawn only when MaxFirstRow or MaxFirstCol
    // is non-zero.
    if (MaxFirstRow != 0) Line(dc, ClientRect.right - 1, ClientRect.top, ClientRect.right - 1, ClientRect.bottom);
    if (MaxFirstCol != 0) Line(dc, ClientRect.left, ClientRect.bottom - 1, ClientRect.right, ClientRect.bottom - 1);
    dc.SelectObject(oldPen);
    ShowCursor();
    paintDC_ = nullptr;
}

// The pane is looked up again from its code, so the geometry fields must not change between
// Paint's test and this call.
void QPView::PaintPane(TDC& dc, int code, const TPen& face, const TPen& highlight, const TPen& shadow)
{
    const TRect p = PaneRect(code);
    const int l = p.left, t = p.top, r = p.right, b = p.bottom;
    const TBrush teal(kTeal), grey(kGrey);
    const TPen black;
    // Selects the pen only while the drawing lambda runs, then puts the previous pen back, so each
    // case leaves the DC's pen as it found it.
    auto with = [&dc](const TPen& pen, auto draw) {
        const TPen old = dc.SelectObject(pen);
        draw();
        dc.SelectObject(old);
    };
    const TColor oldText = dc.GetTextColor();
    switch (code) {
    case 0: {
        dc.FillRect(p, teal);
        // The corner's diagonal marks use the shadow pen only when the view is scrolled on both
        // axes, and the highlight pen otherwise.
        with(FirstRow && FirstCol ? shadow : highlight, [&] {
            Line(dc, r - 4, b - 1, r, b - 5);
            Line(dc, r - 3, b - 1, r, b - 4);
        });
        // Glyph 0 shows when scrolled both ways, 1 when only the columns are scrolled, and 2 when
        // only the rows are. With no scrolling there is no glyph.
        const int glyph = FirstRow && FirstCol ? 0 : FirstCol ? 1 : FirstRow ? 2 : -1;
        if (glyph >= 0) DrawCentred(dc, Glyphs[glyph], p);
        break;
    }
    case 1:
        dc.FillRect(p, teal);
        with(black, [&] { Line(dc, l, b - 1, r - 1, b - 1); });
        dc.SetPixel(r - 1, b - 1, FaceColor);
        // The edge under the column numbers switches between a black and highlight band while the
        // top row is shown, and a face and shadow band once the rows are scrolled.
        if (FirstRow == 0) {
            with(black, [&] { Line(dc, l, b - 2, r, b - 2); });
            with(highlight, [&] {
                Line(dc, l, b - 3, r, b - 3);
                Line(dc, l, b - 4, r, b - 4);
            });
        } else {
            with(face, [&] { Line(dc, l, b - 2, r, b - 2); });
            with(shadow, [&] {
                Line(dc, l, b - 3, r, b - 3);
                Line(dc, l, b - 4, r, b - 4);
            });
        }
        dc.SetTextColor(TColor::White);
        for (int c = FirstCol; c <= LastColShown(false); ++c) {
            TRect tr = ColumnHeaderRect(c);
            // Column indexes are zero-based, so column 0 is labelled "1".
            dc.DrawText(std::to_string(c + 1), tr, DT_CENTER | DT_VCENTER | kTextFlags);
        }
        break;
    case 2:
        // Only the first HeaderWidth pixels of this pane are teal; wider panes show grey beyond.
        if (p.Width() > HeaderWidth) {
            dc.FillRect(TRect(l, t, l + HeaderWidth, b), teal);
            dc.FillRect(TRect(l + HeaderWidth, t, r, b), grey);
        } else {
            dc.FillRect(p, teal);
        }
        dc.SetPixel(l, b - 2, ShadowColor);
        dc.SetPixel(l, b - 1, ShadowColor);
        dc.SetPixel(l + 1, b - 1, ShadowColor);
        break;
    case 256:
        dc.FillRect(p, teal);
        with(black, [&] { Line(dc, r - 1, t, r - 1, b - 1); });
        dc.SetPixel(r - 1, b - 1, FaceColor);
        // Same edge rule as the column header, switched by FirstCol instead of FirstRow.
        if (FirstCol == 0) {
            with(black, [&] { Line(dc, r - 2, t, r - 2, b); });
            with(highlight, [&] {
                Line(dc, r - 3, t, r - 3, b);
                Line(dc, r - 4, t, r - 4, b);
            });
        } else {
            with(face, [&] { Line(dc, r - 2, t, r - 2, b); });
            with(shadow, [&] {
                Line(dc, r - 3, t, r - 3, b);
                Line(dc, r - 4, t, r - 4, b);
            });
        }
        dc.SetTextColor(TColor::White);
        for (int w = FirstRow; w <= LastRowShown(false); ++w) {
            TRect tr = RowHeaderRect(w);
            dc.DrawText(IndexToLetters(w), tr, DT_CENTER | DT_VCENTER | kTextFlags);
        }
        break;
    case 258:
        // The teal part is capped at HeaderWidth and at the pane's own width, so a narrow pane is
        // all teal.
        dc.FillRect(TRect(l, t, std::min(r, l + HeaderWidth), b), teal);
        if (p.Width() > HeaderWidth) dc.FillRect(TRect(l + HeaderWidth, t, r, b), grey);
        with(shadow, [&] {
            Line(dc, l, t, l, b);
            Line(dc, l + 1, t, l + 1, b);
        });
        break;
    case 512:
        // Below the grid, the first HeaderHeight pixels are teal and anything further down is
        // grey.
        dc.FillRect(TRect(l, t, r, std::min(b, t + HeaderHeight)), teal);
        if (p.Height() > HeaderHeight) dc.FillRect(TRect(l, t + HeaderHeight, r, b), grey);
        dc.SetPixel(r - 1, t, ShadowColor);
        dc.SetPixel(r - 1, t + 1, ShadowColor);
        dc.SetPixel(r - 2, t, ShadowColor);
        break;
    case 513:
        dc.FillRect(TRect(l, t, r, std::min(b, t + HeaderHeight)), teal);
        if (p.Height() > HeaderHeight) dc.FillRect(TRect(l, t + HeaderHeight, r, b), grey);
        with(shadow, [&] {
            Line(dc, l, t, r, t);
            Line(dc, l, t + 1, r, t + 1);
        });
        break;
    case 514:
        dc.FillRect(p, grey);
        // The bottom-right pane is grey with a teal block of at most HeaderWidth x HeaderHeight in
        // its top-left.
        dc.FillRect(TRect(l, t, std::min(r, l + HeaderWidth), std::min(b, t + HeaderHeight)), teal);
        dc.SetPixel(l, t, ShadowColor);
        break;
    default: break;
    }
    dc.SetTextColor(oldText);
}

void QPView::PaintCell(TDC& dc, TDC& canvas, int col, int row, bool selected)
{
    HideCursor();
    // The well index is row-major, as in Paint's Selected lookup.
    const int i = row * Cols + col;
    const QWellRecord& well = Plate->wells[static_cast<std::size_t>(i)];
    const QSample* sample = well.sample;
    // A position outside the sample's well list leaves entry null, so the layout layer draws
    // nothing for that well.
    const QSegm* entry = sample && well.position >= 0 && well.position < sample->WellCount()
                             ? &sample->wells[static_cast<std::size_t>(well.position)]
                             : nullptr;

    // Chooses one of four backgrounds: well with a sample or without, selected or not.
    canvas.DrawBitmap(0, 0, sample ? (selected ? UsedSelected : UsedPlain) : (selected ? EmptySelected : EmptyPlain));
    const int oldMode = canvas.SetBkMode(TRANSPARENT);
    const TColor oldText = canvas.GetTextColor();

    // The text line starts at the margins, one LineHeight tall, and moves down as the layers are
    // drawn.
    TRect rect(MarginX, MarginY, MarginX + CellTextWidth, MarginY + LineHeight);
    auto text = [&canvas](const std::string& s, TRect r, TColor colour, unsigned align) {
        canvas.SetTextColor(colour);
        canvas.DrawText(s, r, align | kTextFlags);
    };
    // The layers are drawn in this fixed order, and each one is skipped unless its bit is set in
    // Layers.
    for (unsigned layer : {plLayout, plIdent, plData, plMeasured, plResult}) {
        if ((Layers & layer) == 0) continue;
        if (layer == plLayout && entry && entry->desc) {
            const std::string& name = entry->desc->name;
            text(name, rect, entry->desc->colour, DT_LEFT);
            if (sample->kind == skStandard || sample->kind == skQuantitative) {
                // The group becomes one lowercase letter, clamped to a..z. Group 3 gives 'd', -1
                // gives 'a' and 30 gives 'z'.
                const std::string letter(1, static_cast<char>('a' + std::clamp(entry->group, 0, 25)));
                const int nameW = canvas.GetTextExtent(name).cx, letterW = canvas.GetTextExtent(letter).cx;
                // The letter follows the name when both fit on the line. Otherwise it is pinned to
                // the line's right end, over the name. It is drawn 3 pixels higher, like a
                // superscript.
                const int left = nameW + letterW < rect.Width() ? rect.left + nameW : rect.right - letterW;
                text(letter, TRect(left + 1, rect.top - 3, left + 1 + letterW, rect.bottom - 3), TColor::White, DT_LEFT);
            }
        } else if (layer == plIdent && sample && (sample->kind == skQualitative || sample->kind == skQuantitative)) {
            TRect r = rect;
            // Samples that are not fixed get their sequence number and a colon in white before the
            // black ident.
            if (!sample->IsFixed()) {
                const std::string prefix = std::to_string(sample->SeqNumber()) + ":";
                text(prefix, r, TColor::White, DT_LEFT);
                r.left += canvas.GetTextExtent(prefix).cx;
            }
            text(sample->ident, r, TColor::Black, DT_LEFT);
        } else if (layer == plData || layer == plMeasured) {
            // Too wide: the start of the number shows, and a mark says that more follows.
            canvas.SetTextColor(layer == plData ? TColor::Black : kMagenta);
            DrawFieldText(canvas, layer == plData ? Plate->FormatData(i) : Plate->FormatMeasured(i), rect,
                          DT_RIGHT | kTextFlags, OverflowMark);
        } else if (layer == plResult && sample && well.position == 0) {
            // A result too wide for its line as well: cut on the left it would read as another number.
            bool isText = false;
            const std::string s = Plate->WellResultText(*sample, isText);
            canvas.SetTextColor(TColor::Black);
            DrawFieldText(canvas, s, rect, (isText ? DT_LEFT : DT_RIGHT) | kTextFlags, OverflowMark);
        }
        // The line moves down for every enabled layer whose flag is at most plMeasured, even when
        // it drew nothing. This keeps each layer on the same line in every cell.
        if (layer <= plMeasured) rect.Offset(0, LineHeight);
    }

    // The swatch is drawn only when the sample has a colour set that differs from kNoSampleColour,
    // and only the colour's low 24 bits are used.
    if (sample && sample->colourSet && sample->colour != kNoSampleColour) {
        // Example: CellWidth 60 and WidthDigit 8 put the swatch from x 46 to 54. LineHeight 15
        // puts it from y 2 to 8.
        const int right = CellWidth - WidthDigit / 2 - 2, left = right - WidthDigit;
        const int top = 2, bottom = top + LineHeight / 3 + 1;
        canvas.FillRect(TRect(left, top, right, bottom), TBrush(TColor(sample->colour & 0xFFFFFFu)));
        // White on the top and left and grey on the right and bottom give the swatch a raised edge
        // one pixel outside its fill.
        const TPen oldPen = canvas.SelectObject(TPen(TColor::White));
        canvas.MoveTo(right, top - 1);
        canvas.LineTo(left - 1, top - 1);
        canvas.LineTo(left - 1, bottom);
        canvas.SelectObject(TPen(kGrey));
        canvas.MoveTo(right, top - 1);
        canvas.LineTo(right, bottom);
        canvas.LineTo(left - 1, bottom);
        canvas.SelectObject(oldPen);
    }

    const TRect cell = CellRect(col, row);
    dc.BitBlt(cell.left, cell.top, CellWidth, CellHeight, canvas, 0, 0, SRCCOPY);
    canvas.SetTextColor(oldText);
    canvas.SetBkMode(oldMode);
    ShowCursor();
}

// --- prepared bitmaps -----------------------------------------------------------------------

void QPView::BuildCellBitmaps()
{
    // Each size is at least 1, so a zero cell size still gives valid bitmaps.
    const int W = std::max(1, CellWidth), H = std::max(1, CellHeight);
    auto make = [&](TBitmap& bmp, auto draw) {
        bmp = TBitmap(W, H);
        TMemoryDC dc(bmp);
        draw(dc);
    };
    // Every background has black right and bottom edges, which separate it from the neighbouring
    // cells.
    auto blackEdges = [&](TDC& dc) {
        dc.SelectObject(TPen());
        Line(dc, W - 1, 0, W - 1, H - 1);
        Line(dc, 0, H - 1, W - 1, H - 1);
    };
    const TPen highlight(HighlightColor), shadow(ShadowColor);
    // A used well looks raised: highlight on the top and left, shadow just inside the black edges.
    make(UsedPlain, [&](TDC& dc) {
        dc.FillRect(TRect(0, 0, W, H), TBrush(FaceColor));
        blackEdges(dc);
        dc.SelectObject(highlight);
        Line(dc, 0, 0, 0, H - 2);
        Line(dc, 1, 0, W - 2, 0);
        dc.SelectObject(shadow);
        Line(dc, W - 2, 0, W - 2, H - 3);
        Line(dc, 1, H - 2, W - 1, H - 2);
    });
    // A selected used well swaps the two pens so it looks pressed, over a face and shadow
    // checkerboard.
    make(UsedSelected, [&](TDC& dc) {
        FillChecker(dc, W, H, FaceColor, ShadowColor);
        blackEdges(dc);
        dc.SelectObject(shadow);
        Line(dc, 0, 0, 0, H - 1);
        Line(dc, 1, 0, W - 1, 0);
        dc.SelectObject(highlight);
        Line(dc, W - 2, 0, W - 2, H - 3);
        Line(dc, 1, H - 2, W - 1, H - 2);
    });
    // Empty wells get only a checkerboard and the black edges. Selection changes just the
    // checker's darker colour, from face to shadow.
    make(EmptyPlain, [&](TDC& dc) {
        FillChecker(dc, W, H, FaceColor, HighlightColor);
        blackEdges(dc);
    });
    make(EmptySelected, [&](TDC& dc) {
        FillChecker(dc, W, H, ShadowColor, HighlightColor);
        blackEdges(dc);
    });
    OverflowMark = ViewBitmaps::OverflowMark(WidthM / 2, LineHeight);
    BuildMoveMarks();
}

void QPView::BuildMoveMarks()
{
    // Example: a 60 x 30 cell gives a 32 x 12 mark placed 14 pixels in and 9 pixels down, so it
    // sits centred in the cell.
    MarkWidth = CellWidth / 2 + 2;
    MarkHeight = CellHeight / 3 + 2;
    MarkOffsetX = (CellWidth - MarkWidth) / 2;
    MarkOffsetY = (CellHeight - MarkHeight) / 2;
    const TBrush stripes(ViewBitmaps::Load(13451));
    auto mark = [&](int inset) {
        TBitmap bmp(MarkWidth, MarkHeight);  // black: inverting leaves the cell as it is there
        TMemoryDC dc(bmp);
        dc.SelectObject(TPen(TColor(255, 0, 0)));
        dc.SelectObject(stripes);
        dc.Ellipse(inset, inset, MarkWidth - inset, MarkHeight - inset);
        return bmp;
    };
    MoveMarkFree = mark(0);
    // The mark for a taken cell is inset by 2 pixels on every side, unless the mark is under 6
    // pixels tall, where it is as large as the free one.
    MoveMarkTaken = mark(MarkHeight < 6 ? 0 : 2);
}

// --- printing -------------------------------------------------------------------------------

void QPView::PrepareHeader()
{
    QMethodSummaryPrintout::FillReportHeader(*Plate, Doc->GetDocPath(), header);
    dateText = DateTimeText();
    charsPerCell = CellScale;
    // A view with no layers still prints one line per cell.
    linesPerCell = std::max(1, LayerCount);
}

// Returns the n-th set bit, counting from 0, among the lowest 16 bits. Example: mask 0b10110 with
// n 1 gives 4. It returns 0 when fewer than n + 1 bits are set.
int NthSetBit(unsigned mask, int n)
{
    for (unsigned bit = 1; bit <= 0x8000u; bit <<= 1) {
        if ((mask & bit) == 0) continue;
        if (n-- == 0) return static_cast<int>(bit);
    }
    return 0;
}

namespace {

// The overflow mark on paper: a triangle pointing right at the right end of the line, as the
// screen draws it over a value too wide for its cell.
void PrintOverflowMark(TDC& dc, const TDC& printer, const TRect& line, int width)
{
    // The triangle is the line's height less two print units, but never under 2. It is centred in
    // the line and fills the given width at the line's right end.
    const int h = std::max(2, line.Height() - PrintYUnits(2));
    const int top = line.top + (line.Height() - h) / 2, left = line.right - width;
    const TPen old = dc.SelectObject(ThinPen(printer, 1));
    // The last point repeats the first, which closes the outline.
    const std::vector<TPoint> triangle = {{left, top}, {line.right - 1, top + h / 2}, {left, top + h - 1}, {left, top}};
    dc.Polyline(triangle);
    dc.SelectObject(old);
}

}  // namespace

// Returns the largest printer width of any non-empty data, measured or numeric result text whose
// width on screen fits in CellTextWidth. Text results are skipped. The result is 0 without a
// printer DC or when nothing qualifies.
int QPView::LeastCellTextWidth() const
{
    if (!DC) return 0;
    // A small memory DC with the screen font measures the on-screen widths, and DC measures the
    // same strings as they will print.
    TBitmap scratch(8, 8);
    TMemoryDC screen(scratch);
    screen.SelectObject(GetStockFont(ANSI_VAR_FONT));
    int least = 0;
    for (int i = 0; i < Rows * Cols; ++i) {
        std::vector<std::string> values;
        if (Layers & plData) values.push_back(Plate->FormatData(i));
        if (Layers & plMeasured) values.push_back(Plate->FormatMeasured(i));
        const QWellRecord& well = Plate->wells[static_cast<std::size_t>(i)];
        if ((Layers & plResult) && well.sample && well.position == 0) {
            bool isText = false;
            std::string s = Plate->WellResultText(*well.sample, isText);
            if (!isText) values.push_back(std::move(s));
        }
        for (const std::string& s : values)
            if (!s.empty() && screen.GetTextExtent(s).cx <= CellTextWidth) least = std::max(least, DC->GetTextExtent(s).cx);
    }
    return least;
}

void QPView::PrintCell(TDC& dc, const TRect& lineRect, int col, int row, int line)
{
    if (col < 0 || col >= Cols || row < 0 || row >= Rows) return;
    // Print line n shows the n-th enabled layer among the five low flag bits. A line past the
    // enabled layers gets 0.
    const unsigned layer = static_cast<unsigned>(NthSetBit(Layers & 0x1Fu, line));
    const int i = row * Cols + col;
    const QWellRecord& well = Plate->wells[static_cast<std::size_t>(i)];
    const QSample* sample = well.sample;
    const int x = lineRect.left, y = lineRect.top;
    // A text that does not fit shows its leading characters from the cell's left edge, as many
    // whole ones as leave room for the overflow mark, and the mark: a value never loses a digit
    // unseen, and never reads as another number.
    auto fitted = [&](const std::string& s, bool rightAligned) {
        // FitToField reserves room for a mark two print units wide. The mark is drawn only when
        // the text overflows the line.
        const int markW = PrintXUnits(2);
        const TFieldText f = FitToField(dc, s, lineRect.Width(), markW);
        if (!f.overflows) {
            dc.TextOut(rightAligned ? lineRect.right - dc.GetTextExtent(s).cx : x, y, s);
            return;
        }
        dc.TextOut(x, y, f.shown);
        // The pen thickness comes from the printer DC when there is one, and otherwise from the DC
        // being drawn on.
        PrintOverflowMark(dc, DC ? *DC : dc, lineRect, markW);
    };

    // SaveDC and RestoreDC undo the background mode and the clip below, so each call leaves the DC
    // unchanged.
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    // The clip reaches one print unit above the line, so the raised group letter is not cut off at
    // its top.
    dc.IntersectClipRect(TRect(lineRect.left, lineRect.top - PrintYUnits(1), lineRect.right, lineRect.bottom));
    if (layer == plLayout && sample && well.position >= 0 && well.position < sample->WellCount()) {
        const QSegm& e = sample->wells[static_cast<std::size_t>(well.position)];
        const std::string name = e.desc ? e.desc->name : std::string();
        dc.TextOut(x, y, name);
        if (sample->kind == skStandard || sample->kind == skQuantitative) {
            const std::string letter(1, static_cast<char>('a' + std::clamp(e.group, 0, 25)));
            dc.TextOut(x + dc.GetTextExtent(name).cx + PrintXUnits(1), y - PrintYUnits(1), letter);
        }
    } else if (layer == plIdent && sample && (sample->kind == skQualitative || sample->kind == skQuantitative)) {
        char letters[8] = {};
        // Fixed samples print their index as lowercase letters and a colon. Other samples print
        // their sequence number, as on screen.
        if (sample->IsFixed()) IndexToLettersLower(letters, sample->index);
        const std::string label = sample->IsFixed() ? std::string(letters) + ":" : std::to_string(sample->SeqNumber()) + ":";
        dc.TextOut(x, y, label);
        dc.TextOut(x + dc.GetTextExtent(label).cx + PrintXUnits(1), y, sample->ident);
    } else if (layer == plData || layer == plMeasured) {
        const std::string s = layer == plData ? Plate->FormatData(i) : Plate->FormatMeasured(i);
        if (!s.empty()) fitted(s, true);
    } else if (layer == plResult && sample && well.position == 0) {
        bool isText = false;
        const std::string s = Plate->WellResultText(*sample, isText);
        if (!s.empty()) fitted(s, !isText);
    }
    dc.RestoreDC(saved);
}

}  // namespace vyn
