#include "printing/APrintOutList.h"

#include <algorithm>
#include <cstddef>

#include "platform/gui/Dc.h"

namespace vyn {

void APrintOutList::Paginate()
{
    if (DC) lineHeight += DC->GetTextMetrics().tmHeight / 2;  // rows stand 1.5 characters apart
    const int L = std::max(1, lineHeight);
    // The rows begin below the information block, on the last page it takes.
    rowsFirst = std::max(0, (BodyRoom() - infoLastHeight) / L);
    rowsLater = std::max(1, BodyRoom() / L);
    SetColumns(pageRect.left, pageRect.right);
    // A row of more than one line (two fields that do not fit beside each other) stays whole
    // on its page; a page takes at least one row, so that a row taller than a page still ends.
    pageStarts_.assign(1, 0);
    const int items = rowCount + (HasSeparator() ? 1 : 0);
    int used = 0, room = rowsFirst;
    for (int index = 0; index < items;) {
        const int row = ItemRow(index);
        const int lines = row == kSeparatorRow ? 1 : std::max(1, RowLines(row));
        if (used + lines <= room || (used == 0 && pageStarts_.size() > 1)) {
            used += lines;
            ++index;
            continue;
        }
        pageStarts_.push_back(index);
        used = 0;
        room = rowsLater;
    }
    pageCount = infoPages - 1 + static_cast<int>(pageStarts_.size());
}

int APrintOutList::ResultPart(int room, int resultPreferred, int resultNeeded, int identNeeded, int identLeast)
{
    int result;
    if (resultNeeded + identNeeded <= room) result = std::clamp(resultPreferred, resultNeeded, room - identNeeded);
    else if (resultNeeded <= identNeeded) result = resultNeeded;
    else result = room - identNeeded;
    // The identification's least part never cuts a result that fits beside its identification.
    const int most = resultNeeded + identNeeded <= room ? std::max(resultNeeded, room - identLeast) : room - identLeast;
    return std::max(0, std::min(result, most));
}

int APrintOutList::ItemRow(int index) const
{
    if (!HasSeparator() || index < separatorAt) return index;
    return index == separatorAt ? kSeparatorRow : index - 1;
}

int APrintOutList::RowAt(int page, int i) const
{
    const long long k = static_cast<long long>(page) - infoPages;
    if (k < 0 || i < 0 || k >= static_cast<long long>(pageStarts_.size())) return -1;
    const std::size_t at = static_cast<std::size_t>(k);
    const int end = at + 1 < pageStarts_.size() ? pageStarts_[at + 1] : rowCount + (HasSeparator() ? 1 : 0);
    const long long index = static_cast<long long>(pageStarts_[at]) + i;
    return index < end ? ItemRow(static_cast<int>(index)) : -1;
}

void APrintOutList::PrintPage(int page, TRect&, unsigned)
{
    if (!outDC || !DC) return;
    SelectPrintFont();
    PrintHeader(pageRect, *outDC, *DC, dateText.c_str(), pageCount, page);
    PrintInfoBlockPart(page);
    int y = pageRect.top + headerHeight + InfoHeightOn(page);
    for (int i = 0;; ++i) {
        const int row = RowAt(page, i);
        if (row < 0) break;
        if (row == kSeparatorRow) {
            PrintSeparator(pageRect, *outDC, *DC, y);
            y += lineHeight;
            continue;
        }
        const int h = std::max(1, RowLines(row)) * lineHeight;
        PrintRow(*outDC, TRect(pageRect.left, y, pageRect.right, y + h), row);
        y += h;
    }
    PrintFooter(pageRect, *outDC, *DC, pageCount, page);
    DeselectPrintFont();
    outDC = DC;
}

}  // namespace vyn
