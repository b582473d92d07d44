// Lines and shapes on a retained image: which pixels a GDI-style call touches.
#include <gtest/gtest.h>

#include "DcTestUtil.h"

namespace vyn {
namespace {

using test::At;
using test::BoxOf;
using test::Marked;
using test::WhiteImage;
using Pixels = std::set<std::pair<int, int>>;

// The pixels a line from (x0, y0) to (x1, y1) should light, its end point left out: step i moves
// each coordinate +i, −i or 0 by the sign of its difference. For (9, 5) to (2, 5), n = 7 gives x =
// 9 down to 3; a zero-length line gives no pixel.
Pixels StraightRun(int x0, int y0, int x1, int y1)
{
    Pixels p;
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i < n; ++i)
        p.insert({x0 + (x1 > x0) * i - (x1 < x0) * i, y0 + (y1 > y0) * i - (y1 < y0) * i});
    return p;
}

TEST(DcLines, LineLeavesOutItsEndPoint)
{
    struct Row {
        const char* name;
        TPoint a, b;
        Pixels expected;
    };
    const Row rows[] = {
        {"rightwards", {2, 5}, {9, 5}, StraightRun(2, 5, 9, 5)},
        {"leftwards", {9, 5}, {2, 5}, StraightRun(9, 5, 2, 5)},
        {"downwards", {4, 1}, {4, 7}, StraightRun(4, 1, 4, 7)},
        {"upwards", {4, 7}, {4, 1}, StraightRun(4, 7, 4, 1)},
        {"diagonal", {1, 1}, {6, 6}, StraightRun(1, 1, 6, 6)},
        {"anti-diagonal", {8, 1}, {3, 6}, StraightRun(8, 1, 3, 6)},
        {"zero length", {5, 5}, {5, 5}, {}},
    };
    for (const Row& r : rows) {
        QImage img = WhiteImage(12, 12);
        TDC dc(img);
        dc.MoveTo(r.a);
        dc.LineTo(r.b);
        EXPECT_EQ(Marked(img), r.expected) << r.name;
        // The current position ends on the left-out end point, so a following LineTo starts from
        // it.
        EXPECT_EQ(dc.GetCurrentPosition(), r.b) << r.name;
    }
}

// Across 10 columns and up 3 rows the line lights one pixel per column, x 0 to 9, starting at (0,
// 0) and never reaching (10, 3).
TEST(DcLines, ShallowLineStepsOncePerColumnAndStopsShortOfTheEnd)
{
    QImage img = WhiteImage(14, 6);
    TDC dc(img);
    dc.MoveTo(0, 0);
    dc.LineTo(10, 3);
    const Pixels px = Marked(img);
    EXPECT_EQ(px.size(), 10u);
    EXPECT_TRUE(px.count({0, 0}));
    EXPECT_FALSE(px.count({10, 3}));
    std::set<int> columns;
    for (auto [x, y] : px) columns.insert(x);
    EXPECT_EQ(columns.size(), 10u) << "one pixel per column";
}

TEST(DcLines, PolylineDrawsEveryVertexOnceAndLeavesOutTheLastPoint)
{
    QImage img = WhiteImage(12, 12);
    TDC dc(img);
    dc.SetROP2(R2_NOT);  // a pixel drawn twice would come back white
    // Each segment stops short of its end, and the next one starts there, so each corner is lit
    // once, by the segment leaving it. The final (1, 1) is lit by the first segment, so the four
    // sides are top x 1–7, right y 1–7, bottom x 2–8 and left y 2–8.
    const std::vector<TPoint> pts = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}};
    dc.Polyline(pts);
    Pixels expected;
    for (int i = 1; i < 8; ++i) expected.insert({i, 1}), expected.insert({8, i}), expected.insert({i + 1, 8}),
        expected.insert({1, i + 1});
    EXPECT_EQ(Marked(img), expected);
}

TEST(DcLines, DashedPenLeavesGapsOrFillsThemWithTheBackgroundColour)
{
    // Over x 0 to 11 the dots cover 0–2 and 6–8. The gaps 3–5 and 9–11 stay white when transparent
    // and take the red background colour when opaque.
    for (int mode : {TRANSPARENT, OPAQUE}) {
        QImage img = WhiteImage(14, 3);
        TDC dc(img);
        dc.SelectObject(TPen(TColor::Black, 1, PS_DOT));
        dc.SetBkMode(mode);
        dc.SetBkColor(TColor(255, 0, 0));
        dc.MoveTo(0, 1);
        dc.LineTo(12, 1);
        for (int x = 0; x < 12; ++x) {
            const bool on = (x / 3) % 2 == 0;  // dots of three, gaps of three
            const TColor want = on ? TColor::Black : mode == OPAQUE ? TColor(255, 0, 0) : TColor::White;
            EXPECT_EQ(At(img, x, 1), want) << "mode " << mode << " x " << x;
        }
        EXPECT_EQ(At(img, 12, 1), TColor::White) << "end point";
    }
}

TEST(DcShapes, RectangleOutlineAndInteriorStopBeforeRightAndBottom)
{
    QImage img = WhiteImage(12, 10);
    TDC dc(img);
    const TColor grey(128, 128, 128);
    dc.SelectObject(TBrush(grey));
    // For the box (2, 2, 7, 6) the black outline runs on columns 2 and 6 and rows 2 and 5, the
    // grey fill is inside it, and column 7 and row 6 stay white.
    dc.Rectangle(2, 2, 7, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inBox = x >= 2 && x < 7 && y >= 2 && y < 6;
            const bool border = inBox && (x == 2 || x == 6 || y == 2 || y == 5);
            const TColor want = border ? TColor::Black : inBox ? grey : TColor::White;
            ASSERT_EQ(At(img, x, y), want) << "pixel " << x << "," << y;
        }
}

TEST(DcShapes, FillsAndFramesCoverExactlyTheirRectangle)
{
    struct Row {
        const char* name;
        void (*draw)(TDC&);
        Pixels expected;
    };
    auto area = [](int l, int t, int r, int b) {
        Pixels p;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) p.insert({x, y});
        return p;
    };
    // The frame is the full 5 × 4 area less its interior, x 3–5 by y 3–4.
    Pixels frame = area(2, 2, 7, 6);
    for (auto it = frame.begin(); it != frame.end();)
        it = (it->first > 2 && it->first < 6 && it->second > 2 && it->second < 5) ? frame.erase(it) : std::next(it);
    // PatBlt takes a width and height, 5 × 4, instead of corners. Reversed corners are put in
    // order first. A zero-width rectangle draws nothing, even with the default pen, and the
    // default TBrush paints nothing.
    const Row rows[] = {
        {"FillRect", [](TDC& dc) { dc.FillRect(TRect(2, 2, 7, 6), TBrush(TColor::Black)); }, area(2, 2, 7, 6)},
        {"PatBlt", [](TDC& dc) { dc.SelectObject(TBrush(TColor::Black)); dc.PatBlt(2, 2, 5, 4); }, area(2, 2, 7, 6)},
        {"FrameRect", [](TDC& dc) { dc.FrameRect(TRect(2, 2, 7, 6), TBrush(TColor::Black)); }, frame},
        {"InvertRect", [](TDC& dc) { dc.InvertRect(TRect(2, 2, 7, 6)); }, area(2, 2, 7, 6)},
        // Without a pen the interior alone is drawn, one pixel smaller to the right and below.
        {"Rectangle without pen",
         [](TDC& dc) {
             dc.SelectStockObject(NULL_PEN);
             dc.SelectObject(TBrush(TColor::Black));
             dc.Rectangle(2, 2, 7, 6);
         },
         area(2, 2, 6, 5)},
        {"Polygon without pen",
         [](TDC& dc) {
             dc.SelectStockObject(NULL_PEN);
             dc.SelectObject(TBrush(TColor::Black));
             dc.Polygon(std::vector<TPoint>{{2, 2}, {7, 2}, {7, 6}, {2, 6}});
         },
         area(2, 2, 7, 6)},
        {"reversed corners", [](TDC& dc) { dc.FillRect(TRect(7, 6, 2, 2), TBrush(TColor::Black)); }, area(2, 2, 7, 6)},
        {"empty rectangle", [](TDC& dc) { dc.Rectangle(4, 4, 4, 9); }, {}},
        {"hollow brush", [](TDC& dc) { dc.FillRect(TRect(2, 2, 7, 6), TBrush()); }, {}},
    };
    for (const Row& r : rows) {
        QImage img = WhiteImage(12, 10);
        TDC dc(img);
        r.draw(dc);
        EXPECT_EQ(Marked(img), r.expected) << r.name;
    }
}

// Rectangles one pixel wide or high: in an exclusive-or mode a pixel painted twice, or by both
// pen and brush, would show as untouched or in a mixed colour. A one-pixel pen around a single
// pixel has no length, so the brush alone paints it.
TEST(DcShapes, ThinRectanglesPaintEachPixelOnceWithPenOrBrush)
{
    // Under R2_XORPEN, blue xor white gives (255, 255, 0) and red xor white gives (0, 255, 255).
    // Any pixel painted twice, or by both pen and brush, would show neither colour.
    const TColor pen(0, 0, 255), brush(255, 0, 0);
    const TColor penOnWhite(255, 255, 0), brushOnWhite(0, 255, 255);  // xor with white
    struct Row {
        const char* name;
        TRect box;
        int penWidth;
        TColor want;  // every pixel of the box
    };
    const Row rows[] = {
        {"single pixel", TRect(3, 3, 4, 4), 1, brushOnWhite},
        {"one column", TRect(3, 2, 4, 8), 1, penOnWhite},
        {"one row", TRect(2, 3, 9, 4), 1, penOnWhite},
        {"two by two", TRect(3, 3, 5, 5), 1, penOnWhite},
        {"single pixel, inside frame", TRect(3, 3, 4, 4), 0, brushOnWhite},
    };
    for (const Row& r : rows) {
        QImage img = WhiteImage(12, 10);
        TDC dc(img);
        dc.SetROP2(R2_XORPEN);
        // A width of 0 chooses PS_INSIDEFRAME, the last row's case; the other rows use a solid pen
        // one pixel wide.
        dc.SelectObject(TPen(pen, r.penWidth, r.penWidth ? PS_SOLID : PS_INSIDEFRAME));
        dc.SelectObject(TBrush(brush));
        dc.Rectangle(r.box);
        Pixels box;
        for (int y = r.box.top; y < r.box.bottom; ++y)
            for (int x = r.box.left; x < r.box.right; ++x) {
                box.insert({x, y});
                EXPECT_EQ(At(img, x, y), r.want) << r.name << ", pixel " << x << "," << y;
            }
        // Nothing outside the box may be marked.
        EXPECT_EQ(Marked(img), box) << r.name;
    }
}

TEST(DcShapes, EllipseAndRoundRectStayInsideTheirBox)
{
    for (bool round : {false, true}) {
        QImage img = WhiteImage(30, 24);
        TDC dc(img);
        dc.SelectObject(TBrush(TColor(0, 0, 255)));
        if (round) dc.RoundRect(3, 4, 23, 18, 6, 6);
        else dc.Ellipse(3, 4, 23, 18);
        // The marked pixels must fill the box exactly, right and bottom left out: column 22 is its
        // last and row 11 lies midway down, where both edges carry the outline.
        EXPECT_EQ(BoxOf(Marked(img)), TRect(3, 4, 23, 18)) << (round ? "round rect" : "ellipse");
        EXPECT_EQ(At(img, 13, 11), TColor(0, 0, 255)) << "interior takes the brush";
        EXPECT_EQ(At(img, 3, 11), TColor::Black) << "outline on the left edge";
        EXPECT_EQ(At(img, 22, 11), TColor::Black) << "outline on the last column inside";
        EXPECT_EQ(At(img, 3, 4), TColor::White) << "corner left out";
    }
}

TEST(DcShapes, WidePenIsCentredOnTheEdge)
{
    QImage img = WhiteImage(16, 14);
    TDC dc(img);
    dc.SelectObject(TPen(TColor::Black, 3));
    dc.SelectObject(TBrush(TColor(0, 255, 0)));
    dc.Rectangle(2, 2, 12, 10);
    // A 3-pixel pen reaches one pixel beyond each edge, so (2, 2, 12, 10) marks (1, 1, 13, 11).
    // Its band runs over columns 1–3 on the left and 10–12 on the right, so (3, 3) and (10, 8) are
    // pen while (4, 4) and (9, 7) are brush.
    EXPECT_EQ(BoxOf(Marked(img)), TRect(1, 1, 13, 11));
    EXPECT_EQ(At(img, 3, 3), TColor::Black);
    EXPECT_EQ(At(img, 4, 4), TColor(0, 255, 0));
    EXPECT_EQ(At(img, 9, 7), TColor(0, 255, 0));
    EXPECT_EQ(At(img, 10, 8), TColor::Black);
}

TEST(DcShapes, SetPixelAndGetPixelAnswerOutsideTheSurface)
{
    QImage img = WhiteImage(4, 4);
    TDC dc(img);
    EXPECT_EQ(dc.SetPixel(1, 2, TColor(1, 2, 3)), TColor(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(1, 2), TColor(1, 2, 3));
    // Column 4 of a surface 4 wide, like −1 and row 4, lies off it, and these calls answer
    // CLR_INVALID.
    EXPECT_EQ(dc.SetPixel(4, 0, TColor::Black), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(0, 4), CLR_INVALID);
    // A line far longer than the surface draws only what falls on it.
    dc.MoveTo(-100000000, 1);
    dc.LineTo(100000000, 1);
    // Of a line two hundred million pixels long only the 4 pixels of row 1 are lit; with the pixel
    // set at (1, 2), that makes 5.
    EXPECT_EQ(Marked(img).size(), 5u);
}

}  // namespace
}  // namespace vyn
