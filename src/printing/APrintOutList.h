#pragma once
// APrintOutList: the rows of a list, a fixed number per page (fewer on the page where the plate
// information block ends, none on a page it fills), with an optional separator row. The owner
// draws the rows.
#include <vector>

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
    // The owner draws list row `row` inside rowRect, RowLines(row) lines high.
    virtual void PrintRow(TDC& /*dc*/, const TRect& /*rowRect*/, int /*row*/) {}
    // How many lines row `row` takes on paper (measured on DC after SetColumns).
    virtual int RowLines(int /*row*/) const { return 1; }

    // Where a row's room (its width less the parts before the identification) splits between
    // the identification part and the result part: the result part the width that is preferred
    // while both fields are whole in their parts, else as near to it as leaves both whole; when
    // the room cannot hold both, the shorter field is whole and the longer takes what is left.
    // The identification part falls below identLeast only for a result that fits beside its
    // own identification (an empty one among them). The columns of a list split at the
    // preferred width for the widest identification and result of the list; each row then
    // splits again from the columns for its own two fields, so that a row moves its separator
    // only where a field of its own would be cut. All widths in device units.
    static int ResultPart(int room, int resultPreferred, int resultNeeded, int identNeeded, int identLeast);

    // The row at position i of a page: a list row, kSeparatorRow, or -1 past the last row.
    int RowAt(int page, int i) const;
    bool HasSeparator() const { return separatorAt > 0 && separatorAt < rowCount; }

    int rowsFirst = 0;  // lines on the information block's last page
    int rowsLater = 1;  // lines on every later page
    int rowCount = 0;     // set by the owner in PrepareHeader
    int separatorAt = 0;  // 0 or rowCount: none

private:
    // The row at an overall position (the separator counted among the rows).
    int ItemRow(int index) const;
    // The overall position of the first row of each page from the information block's last on.
    std::vector<int> pageStarts_{0};
};

}  // namespace vyn
