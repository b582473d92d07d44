#pragma once
// APrintOutList: the rows of a list, a fixed number per page (fewer on the page where the plate
// information block ends, none on a page it fills), with an optional separator row. The owner
// draws the rows.
#include "printing/APrintOut.h"

namespace vyn {

class APrintOutList : public APrintOut {
public:
    // RowAt's answer for the separator row.
    static constexpr int kSeparatorRow = 32767;

    void Paginate() override;
    void PrintPage(int page, TRect& rect, unsigned flags) override;
    // The owner lays its columns out between two x positions (device units).
    virtual void SetColumns(int /*left*/, int /*right*/) {}
    // The owner draws list row `row` inside rowRect.
    virtual void PrintRow(TDC& /*dc*/, const TRect& /*rowRect*/, int /*row*/) {}

    // A row's width split between the owner's identification part and its result part: the
    // result part keeps the width the owner wants, but where an identification would be cut it
    // gives up what its widest result does not need, and the identification part never falls
    // below identLeast. All widths in device units; `fixed` is what the row's other parts take.
    struct RowSplit {
        int identWidth = 0;
        int resultWidth = 0;
    };
    static RowSplit SplitRow(int rowWidth, int fixed, int resultWanted, int resultNeeded, int identNeeded, int identLeast);

    // The row at position i of a page: a list row, kSeparatorRow, or -1 past the last row.
    int RowAt(int page, int i) const;
    bool HasSeparator() const { return separatorAt > 0 && separatorAt < rowCount; }

    int rowsFirst = 0;  // on the information block's last page
    int rowsLater = 1;
    int rowCount = 0;     // set by the owner in PrepareHeader
    int separatorAt = 0;  // 0 or rowCount: none
};

}  // namespace vyn
