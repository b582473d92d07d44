#include "printing/APrintOutList.h"

#include <algorithm>

#include "platform/gui/Dc.h"

namespace vyn {

void APrintOutList::Paginate()
{
    if (DC) lineHeight += DC->GetTextMetrics().tmHeight / 2;  // rows stand 1.5 characters apart
    const int L = std::max(1, lineHeight);
    // The rows begin below the information block, on the last page it takes.
    rowsFirst = std::max(0, (BodyRoom() - infoLastHeight) / L);
    rowsLater = std::max(1, BodyRoom() / L);
    int remaining = rowCount + (HasSeparator() ? 1 : 0) - rowsFirst;
    pageCount = infoPages;
    while (remaining > 0) {
        ++pageCount;
        remaining -= rowsLater;
    }
    SetColumns(pageRect.left, pageRect.right);
}

int APrintOutList::ResultPart(int room, int resultPreferred, int resultNeeded, int identNeeded, int identLeast)
{
    int result;
    if (resultNeeded + identNeeded <= room) result = std::clamp(resultPreferred, resultNeeded, room - identNeeded);
    else if (resultNeeded <= identNeeded) result = resultNeeded;
    else result = room - identNeeded;
    return std::max(0, std::min(result, room - identLeast));
}

int APrintOutList::RowAt(int page, int i) const
{
    if (page < infoPages || i < 0) return -1;
    const long long index =
        page == infoPages ? i : i + rowsFirst + static_cast<long long>(page - infoPages - 1) * rowsLater;
    const int sep = HasSeparator() ? 1 : 0;
    if (index >= rowCount + sep) return -1;
    if (!sep || index < separatorAt) return static_cast<int>(index);
    return index == separatorAt ? kSeparatorRow : static_cast<int>(index - 1);
}

void APrintOutList::PrintPage(int page, TRect&, unsigned)
{
    if (!outDC || !DC) return;
    SelectPrintFont();
    PrintHeader(pageRect, *outDC, *DC, dateText.c_str(), pageCount, page);
    PrintInfoBlockPart(page);
    int y = pageRect.top + headerHeight + InfoHeightOn(page);
    const int rows = page < infoPages ? 0 : page == infoPages ? rowsFirst : rowsLater;
    for (int i = 0; i < rows; ++i) {
        const int row = RowAt(page, i);
        if (row < 0) break;
        if (row == kSeparatorRow) PrintSeparator(pageRect, *outDC, *DC, y);
        else PrintRow(*outDC, TRect(pageRect.left, y, pageRect.right, y + lineHeight), row);
        y += lineHeight;
    }
    PrintFooter(pageRect, *outDC, *DC, pageCount, page);
    DeselectPrintFont();
    outDC = DC;
}

}  // namespace vyn
