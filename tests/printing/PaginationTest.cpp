// Pagination of the line and list printouts: page ends, keep-together marks, rows per page.
#include <gtest/gtest.h>

#include "PrintTestUtil.h"
#include "printing/APrintOutList.h"

namespace vyn::test {
namespace {

// Writes `count` numbered lines, marking the block [markFrom, markTo) to be kept together.
void Lines(TestLines& p, int count, int markFrom = -1, int markTo = -1)
{
    // The mark is set before line markFrom is written and cleared before line markTo, so lines
    // markFrom to markTo - 1 form the block; the default -1 never equals i, so no mark is made.
    for (int i = 0; i < count; ++i) {
        if (i == markFrom) p.MarkLine();
        if (i == markTo) p.ClearMark();
        p.PrintF("line " + std::to_string(i) + "\r\n");
    }
}

class LinesPagination : public ::testing::Test {
protected:
    void SetUp() override { ResetPrintSettings(); }
    // Lays out the body and answers the lines per page.
    int Layout(std::function<void(TestLines&)> body)
    {
        out.body = std::move(body);
        // The body is stored before SetPrintParams because the layout it runs writes that body,
        // and linesPerPage is only read after it.
        out.SetPrintParams(&page.dc, page.dc.DeviceSize());
        return out.linesPerPage;
    }
    FixedPage page;
    TestLines out;
};

TEST_F(LinesPagination, PagesFollowOneAnotherWithoutGapsOrOverlap)
{
    int n = 0;
    // This first layout, with n still 0, only measures the page; n is captured by reference, so
    // the same body writes 2 * lpp + 3 lines when it is laid out again.
    const int lpp = Layout([&n](TestLines& p) { Lines(p, n); });
    ASSERT_GT(lpp, 10);
    n = 2 * lpp + 3;
    out.SetPrintParams(&page.dc, page.dc.DeviceSize());
    ASSERT_EQ(out.pageCount, 3);
    EXPECT_EQ(out.pages[0], (PGDESC{0, lpp}));
    EXPECT_EQ(out.pages[1], (PGDESC{lpp, 2 * lpp}));
    EXPECT_EQ(out.pages[2], (PGDESC{2 * lpp, 3 * lpp}));
    // Pages are numbered from 1, so of 0, 3 and 4 only page 3 exists.
    EXPECT_FALSE(out.HasPage(0));
    EXPECT_TRUE(out.HasPage(3));
    EXPECT_FALSE(out.HasPage(4));
}

TEST_F(LinesPagination, KeepTogetherMarks)
{
    // One line is enough to learn how many lines a page holds.
    int lpp = Layout([](TestLines& p) { Lines(p, 1); });
    struct Case {
        const char* name;
        int count, markFrom, markTo;
        PGDESC first, second;
    };
    const Case cases[] = {
        {"a block across the page end moves to the next page", lpp + 5, lpp - 2, lpp + 2, {0, lpp - 2}, {lpp - 2, 2 * lpp - 2}},
        {"a block ending before the page end moves nothing", lpp + 5, lpp - 6, lpp - 2, {0, lpp}, {lpp, 2 * lpp}},
        {"a mark at the page's first line breaks at the current line", 2 * lpp + 1, 0, 2 * lpp, {0, lpp}, {lpp, 2 * lpp}},
    };
    for (const Case& c : cases) {
        out.body = [&c](TestLines& p) { Lines(p, c.count, c.markFrom, c.markTo); };
        out.SetPrintParams(&page.dc, page.dc.DeviceSize());
        // The check stops the case before pages[1] is read from a layout with fewer pages.
        ASSERT_GE(out.pages.size(), 2u) << c.name;
        EXPECT_EQ(out.pages[0], c.first) << c.name;
        EXPECT_EQ(out.pages[1], c.second) << c.name;
    }
}

TEST_F(LinesPagination, AnEmptyBodyHasNoPagesAndALastLineWithTextCounts)
{
    // An empty function as the body writes nothing, so nothing is paginated.
    Layout({});
    EXPECT_EQ(out.pageCount, 0);
    EXPECT_TRUE(out.pages.empty());
    // A last line without a line end still makes a page.
    Layout([](TestLines& p) { p.PrintF("only"); });
    EXPECT_EQ(out.pageCount, 1);
}

TEST_F(LinesPagination, OneLinePerPageWhenTheFurnitureLeavesNoRoom)
{
    // The margins leave a tenth of the page, less than a big font's header and footer.
    out.margins = {100, 530, 100, 530};
    page.dc.SelectObject(TFont("Courier New", -40, 0, 0, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN));
    Layout([](TestLines& p) { Lines(p, 3); });
    // However little room is left, a page still holds one line, so three lines give three pages.
    EXPECT_EQ(out.linesPerPage, 1);
    EXPECT_EQ(out.pageCount, 3);
}

TEST_F(LinesPagination, EachPageDrawsExactlyItsOwnLines)
{
    const int lpp = Layout([](TestLines& p) { Lines(p, 1); });
    // This is the first keep-together case, so page 2 runs from line lpp - 2 to the last line, lpp
    // + 4: seven lines.
    out.body = [lpp](TestLines& p) { Lines(p, lpp + 5, lpp - 2, lpp + 2); };
    out.SetPrintParams(&page.dc, page.dc.DeviceSize());
    out.BeginPrinting();
    TRect r;
    // Only the text page 2 draws is kept for counting.
    page.dc.texts.clear();
    out.PrintPage(2, r, 0);
    // Rows are read between the body's top and the footer's top, so the header and footer do not
    // count as rows.
    const auto rows = TextRows(page.dc.texts, out.pageRect.left, out.textTop, out.pageRect.bottom - out.footerHeight,
                               page.charWidth);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front(), "line " + std::to_string(lpp - 2));
    EXPECT_EQ(rows.back(), "line " + std::to_string(lpp + 4));
    out.EndPrinting();
}

// A list whose rows are their numbers; the test counts what each page drew.
class TestList : public APrintOutList {
public:
    // Fixed margins and no page font make the row counts depend only on the fixed page.
    void LoadMargins() override { gCurPageMargins = {100, 100, 100, 100}; }
    void StoreMargins() override {}
    void LoadFont() override { gCurPageFont = NoPageFont(); }
    void PrepareHeader() override
    {
        // The layout gets the row count and the separator from the fields the test set before
        // SetPrintParams.
        rowCount = rows;
        separatorAt = separator;
    }
    void PrintRow(TDC&, const TRect& r, int row) override
    {
        printed.push_back(row);
        heights.push_back(r.Height());
    }
    // Row number tall takes three lines; tall = -1 matches no row.
    int RowLines(int row) const override { return row == tall ? 3 : lines; }
    int rows = 0, separator = 0, lines = 1, tall = -1;
    std::vector<int> printed, heights;
};

TEST(ListPagination, RowsPerPageAndTheSeparator)
{
    ResetPrintSettings();
    FixedPage page;
    TestList list;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    const int first = list.rowsFirst, later = list.rowsLater;
    ASSERT_GT(first, 3);
    ASSERT_GT(later, first) << "page 1 carries the information block";

    list.rows = first;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_EQ(list.pageCount, 1) << "all rows fit on page 1";
    list.rows = first + 1;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_EQ(list.pageCount, 2) << "one row more than fits";

    list.rows = 5;
    list.separator = 2;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) order.push_back(list.RowAt(1, i));
    // The separator takes a slot of its own before row 2, so five rows fill six slots and the
    // seventh holds no row (-1).
    EXPECT_EQ(order, (std::vector<int>{0, 1, APrintOutList::kSeparatorRow, 2, 3, 4, -1}));
    EXPECT_EQ(list.RowAt(2, 0), -1);

    list.separator = 5;  // equal to the row count: none
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_FALSE(list.HasSeparator());
    list.BeginPrinting();
    TRect r;
    list.PrintPage(1, r, 0);
    EXPECT_EQ(list.printed, (std::vector<int>{0, 1, 2, 3, 4}));

    // Page 1 takes first rows and page 2 takes later rows, so one row, numbered first + later, is
    // left for page 3.
    list.rows = first + later + 1;
    list.separator = 0;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_EQ(list.pageCount, 3);
    EXPECT_EQ(list.RowAt(3, 0), first + later);
    EXPECT_EQ(list.RowAt(3, 1), -1);

    // Rows of two lines (two fields that do not fit beside each other): a page holds half as
    // many, and a row never parts from its second line.
    list.lines = 2;
    // Rows of two lines halve a page, e.g. first = 20 holds 10 rows, so 11 rows need two pages and
    // row 10 opens page 2.
    list.rows = first / 2 + 1;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_EQ(list.pageCount, 2);
    EXPECT_EQ(list.RowAt(1, first / 2), -1);
    EXPECT_EQ(list.RowAt(2, 0), first / 2);
    list.printed.clear();
    list.heights.clear();
    list.BeginPrinting();
    list.PrintPage(2, r, 0);
    EXPECT_EQ(list.printed, (std::vector<int>{first / 2}));
    EXPECT_EQ(list.heights, (std::vector<int>{2 * list.lineHeight}));
    // One row of three lines where two are left: it goes to the next page whole.
    list.lines = 1;
    list.rows = first;
    // Rows 0 to first - 3 use first - 2 lines, leaving two, too few for the three-line row, which
    // moves whole to page 2.
    list.tall = first - 2;
    list.SetPrintParams(&page.dc, page.dc.DeviceSize());
    EXPECT_EQ(list.pageCount, 2);
    EXPECT_EQ(list.RowAt(1, first - 3), first - 3);
    EXPECT_EQ(list.RowAt(1, first - 2), -1);
    EXPECT_EQ(list.RowAt(2, 0), first - 2);
    EXPECT_EQ(list.RowAt(2, 1), first - 1);
}

}  // namespace
}  // namespace vyn::test
