/*
 * Lays the 12 by 8 plate out on printed pages and draws it. Paginate measures cells and head bands
 * and decides whether the plate is cut across its columns, its rows or both. It also counts the
 * pages, those of the information block ahead of the grid included. PrintPage draws each page:
 * StartPage sets the page's first block from the split fields, PrintBlock draws it, and NextBlock
 * moves on to further strips on the same page. Paginate must run before any PrintPage, since
 * StartPage and NextBlock read only what it sets.
 */
#include "printing/APrintOutPlate.h"

#include <algorithm>
#include <string>

#include "platform/gui/Dc.h"
#include "printing/PageSettings.h"

namespace vyn {

namespace {

// Rounded-up quotient; a zero or negative divisor gives 0 rather than a division fault. CeilDiv(7,
// 10) is 1 and CeilDiv(12, 5) is 3.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

void APrintOutPlate::LoadMargins() { LoadKindMargins(pkPlate); }
void APrintOutPlate::StoreMargins() { StoreKindMargins(pkPlate); }
void APrintOutPlate::LoadFont() { LoadKindFont(pkPlate); }

// The page argument is a grid page, not a printout page; only grid page 1 loses the height of the
// information block's remainder standing above the grid.
TSize APrintOutPlate::PageArea(int page) const
{
    return {pageRect.Width(), BodyRoom() - (page == 1 ? infoAboveGrid : 0)};
}

// With the grid beginning on printout page 3, page 3 maps to 1 and pages 1 and 2 map to 0 and
// below.
int APrintOutPlate::GridPage(int page) const { return page - (firstGridPage - 1); }

TSize APrintOutPlate::GridSize(int cols, int rows) const
{
    return {cols * cellWidth + rowHeadWidth, rows * cellHeight + colHeadHeight};
}

void APrintOutPlate::Paginate()
{
    colHeadHeight = PrintYUnits(10);
    rowHeadWidth = PrintXUnits(10);
    padTop = PrintYUnits(1);
    padRight = PrintXUnits(1);
    padLeft = PrintXUnits(1);
    padBottom = 0;
    // charsPerCell counts quarter characters, as the view's cell scale does; a cell narrower
    // than two and a half digits would hold no readable number.
    charsPerCell = std::max(charsPerCell, 10);
    linesPerCell = std::max(linesPerCell, 1);
    // Both cell sizes stay at least 1, so the divisions by them below never divide by zero.
    cellHeight = std::max(1, linesPerCell * lineHeight + padTop + padBottom);
    cellWidth = std::max(1, std::max(PrintXUnits(charsPerCell), LeastCellTextWidth()) + padLeft + padRight);

    // The plate begins below the information block on the block's last page, or on the next
    // page when not even one row fits there: a row drawn into the footer is a row lost.
    firstGridPage = infoPages;
    infoAboveGrid = infoLastHeight;
    // The start moves only when a whole page would hold a row; when neither page does, the grid
    // stays put rather than moving on for ever.
    if ((PageArea(1).cy - colHeadHeight) / cellHeight < 1 && (PageArea(2).cy - colHeadHeight) / cellHeight >= 1) {
        ++firstGridPage;
        infoAboveGrid = 0;
    }
    const TSize A = PageArea(1), B = PageArea(2), P = GridSize(kPlateCols, kPlateRows);
    // Bit 1: the plate with its row heads is wider than the page; bit 2: it is taller than the
    // first grid page's room.
    splitMode = (A.cx < P.cx ? 1 : 0) | (A.cy < P.cy ? 2 : 0);
    // At least one column and one row per page, so paper too small for a cell still gets through
    // the plate in a finite count.
    colsPerPage = std::clamp((A.cx - rowHeadWidth) / cellWidth, 1, kPlateCols);
    rowsFirst = std::clamp((A.cy - colHeadHeight) / cellHeight, 1, kPlateRows);
    rowsLater = std::clamp((B.cy - colHeadHeight) / cellHeight, 1, kPlateRows);
    stripsFirst = stripsLater = stripsAcross = 1;

    const int c = colsPerPage;
    switch (splitMode) {
    case 0: pageCount = 1; break;
    case 1:
        // Whole-height strips of c columns stack down the page. With c 5, stripsFirst 1 and
        // stripsLater 2, 7 columns remain after page 1, and CeilDiv(7, 10) is 1: 2 pages.
        stripsFirst = std::max(1, A.cy / P.cy);
        stripsLater = std::max(1, B.cy / P.cy);
        pageCount = c * stripsFirst >= kPlateCols ? 1 : 1 + CeilDiv(kPlateCols - c * stripsFirst, c * stripsLater);
        break;
    case 2: {
        // Strips of rows stand side by side. With rowsFirst 3, rowsLater 5 and one strip, 5 rows
        // remain and one more page takes them.
        stripsAcross = std::max(1, A.cx / P.cx);
        const int s = stripsAcross;
        pageCount = rowsFirst * s >= kPlateRows ? 1 : 1 + CeilDiv(kPlateRows - s * rowsFirst, s * rowsLater);
        break;
    }
    default:
        // One block per page, column blocks times row bands. With c 5 (3 blocks), rowsFirst 3 and
        // rowsLater 5, there are 2 bands: 6 pages.
        pageCount = CeilDiv(kPlateCols, c) * (1 + CeilDiv(kPlateRows - rowsFirst, rowsLater));
        break;
    }
    pageCount += firstGridPage - 1;
}

bool APrintOutPlate::StartPage(int page)
{
    const int n = GridPage(page);
    if (n < 1) return false;
    strip = 0;
    gridX = pageRect.left + rowHeadWidth;
    gridY = pageRect.top + headerHeight + (n == 1 ? infoAboveGrid : 0) + colHeadHeight;
    const int c = colsPerPage;
    firstCol = firstRow = 0;
    blockCols = kPlateCols;
    blockRows = kPlateRows;
    switch (splitMode) {
    case 0: break;
    case 1:
        // Page 1 takes c*stripsFirst columns and each later page c*stripsLater, as Paginate
        // counted. With c 5, stripsFirst 1 and stripsLater 2, page 2 starts at column 5.
        firstCol = n == 1 ? 0 : c * stripsFirst + (n - 2) * c * stripsLater;
        blockCols = c;
        break;
    case 2:
        firstRow = n == 1 ? 0 : stripsAcross * rowsFirst + (n - 2) * stripsAcross * rowsLater;
        blockRows = n == 1 ? rowsFirst : rowsLater;
        break;
    default: {
        // Pages run band by band, each band over all k column blocks. With k 3 and c 5, grid page
        // 5 gives (5-1)/3 = 1, the second band from rowsFirst, and (5-1)%3 = 1, so firstCol is 5.
        const int k = CeilDiv(kPlateCols, c);
        if (n <= k) {
            firstCol = (n - 1) * c;
            blockRows = rowsFirst;
        } else {
            firstRow = rowsFirst + ((n - 1) / k - 1) * rowsLater;
            firstCol = ((n - 1) % k) * c;
            blockRows = rowsLater;
        }
        blockCols = c;
        break;
    }
    }
    // Trims the last block to what is left of the plate; a start past its end returns false.
    blockCols = std::min(blockCols, kPlateCols - firstCol);
    blockRows = std::min(blockRows, kPlateRows - firstRow);
    return blockCols > 0 && blockRows > 0;
}

bool APrintOutPlate::NextBlock(int page)
{
    const int n = GridPage(page);
    if (splitMode == 1) {
        if (++strip >= (n == 1 ? stripsFirst : stripsLater)) return false;
        // Moves down one full plate height, head band included, so the next strip's column numbers
        // have room.
        gridY += GridSize(kPlateCols, kPlateRows).cy;
        firstCol += blockCols;
        blockCols = std::min(colsPerPage, kPlateCols - firstCol);
        return blockCols > 0;
    }
    if (splitMode == 2) {
        if (++strip >= stripsAcross) return false;
        gridX += GridSize(kPlateCols, kPlateRows).cx;
        firstRow += blockRows;
        blockRows = std::min(n == 1 ? rowsFirst : rowsLater, kPlateRows - firstRow);
        return blockRows > 0;
    }
    return false;
}

void APrintOutPlate::PrintPage(int page, TRect&, unsigned)
{
    if (!outDC || !DC) return;
    SelectPrintFont();
    PrintHeader(pageRect, *outDC, *DC, dateText.c_str(), pageCount, page);
    PrintInfoBlockPart(page);
    if (StartPage(page)) {
        do PrintBlock();
        while (NextBlock(page));
    }
    PrintFooter(pageRect, *outDC, *DC, pageCount, page);
    DeselectPrintFont();
    outDC = DC;
}

void APrintOutPlate::PrintBlock()
{
    TDC& out = *outDC;
    // PrintCell gets plate coordinates; lines are inset by the pads and stacked lineHeight apart.
    for (int row = firstRow; row < firstRow + blockRows; ++row) {
        for (int col = firstCol; col < firstCol + blockCols; ++col) {
            const int left = gridX + (col - firstCol) * cellWidth;
            const int top = gridY + (row - firstRow) * cellHeight;
            TRect lineRect(left + padLeft, top + padTop, left + cellWidth - padRight, top + padTop + lineHeight);
            for (int line = 0; line < linesPerCell; ++line) {
                PrintCell(out, lineRect, col, row, line);
                lineRect.Offset(0, lineHeight);
            }
        }
    }

    const int right = gridX + blockCols * cellWidth;
    const int bottom = gridY + blockRows * cellHeight;
    const unsigned oldAlign = out.SetTextAlign(TA_LEFT | TA_TOP);
    const int oldMode = out.SetBkMode(TRANSPARENT);
    const TPen oldPen = out.SelectObject(TPen(TColor::Black, 0, PS_DOT));
    // Runs to blockCols inclusive for the closing line and leaves before drawing a label for a
    // column that is not there; labels count from 1, centred above each column.
    for (int i = 0; i <= blockCols; ++i) {
        const int x = gridX + i * cellWidth;
        out.MoveTo(x, gridY);
        out.LineTo(x, bottom);
        if (i == blockCols) break;
        const std::string label = std::to_string(firstCol + i + 1);
        const TSize size = DC->GetTextExtent(label);
        out.TextOut(x + (cellWidth - size.cx) / 2, gridY - size.cy - PrintYUnits(1), label);
    }
    for (int j = 0; j <= blockRows; ++j) {
        const int y = gridY + j * cellHeight;
        out.MoveTo(gridX, y);
        out.LineTo(right, y);
        if (j == blockRows) break;
        const std::string label(1, static_cast<char>('A' + firstRow + j));
        const TSize size = DC->GetTextExtent(label);
        out.TextOut(gridX - PrintXUnits(2) - size.cx, y + (cellHeight - size.cy) / 2, label);
    }

    // The plate's own edges are solid where the block reaches them, so that a cut plate shows
    // which side goes on on another page.
    out.SelectObject(ThinPen(*DC, 1));
    if (firstCol == 0) {
        out.MoveTo(gridX, gridY);
        out.LineTo(gridX, bottom);
    }
    if (firstRow == 0) {
        out.MoveTo(gridX, gridY);
        out.LineTo(right, gridY);
    }
    if (firstCol + blockCols == kPlateCols) {
        out.MoveTo(right, gridY);
        out.LineTo(right, bottom);
    }
    if (firstRow + blockRows == kPlateRows) {
        out.MoveTo(gridX, bottom);
        out.LineTo(right, bottom);
    }
    out.SelectObject(oldPen);
    out.SetBkMode(oldMode);
    out.SetTextAlign(oldAlign);
}

}  // namespace vyn
