#include "terminal/charts/canvas/extendray.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/recordingcanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor Black = 0x000000;

// The red parts of a w x h picture filled red to black, row by row.
std::vector<int> RedParts(int w, int h, BackStyle kind)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    FillGradient(&image, Red, Black, kind);
    std::vector<int> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(qRed(image.pixel(x, y)));
    return out;
}

TEST(FillGradient, EveryKindPutsItsColoursWhereItSays)
{
    struct Case
    {
        const char *name;
        int w, h;
        BackStyle kind;
        std::vector<int> red;
    };
    // Each part is p1 - d * (p1 - p2) / length, rounded to the nearest integer, halves to even.
    const Case cases[] = {
        {"none", 2, 1, wNone, {255, 255}},
        {"left", 4, 1, wLeft, {255, 191, 128, 64}},
        {"right: distance 1 .. width from the right edge", 4, 1, wRight, {0, 64, 128, 191}},
        {"top", 1, 4, wTop, {255, 191, 128, 64}},
        {"bottom", 1, 4, wBottom, {0, 64, 128, 191}},
        // t = D (i + j) / 4 on a 2 x 2 picture: 255, 191.25, 127.5
        {"left top", 2, 2, wLeftTop, {255, 191, 191, 128}},
        {"left bottom", 2, 2, wLeftBottom, {191, 128, 255, 191}},
        {"right top", 2, 2, wRightTop, {191, 255, 128, 191}},
        {"right bottom", 2, 2, wRightBottom, {128, 191, 191, 255}},
        // Columns and rows close in from the edges: the outer ring at distance 2 of 2, the
        // inner square at distance 1.
        {"centre", 4, 4, wCenter, {0, 0, 0, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RedParts(c.w, c.h, c.kind), c.red) << c.name;
}

TEST(FillGradient, EmptyPicturesAreLeftAlone)
{
    FillGradient(static_cast<QImage *>(nullptr), Red, Black, wCenter);
    for (BackStyle kind : {wLeft, wLeftTop, wCenter, wNone}) {
        RecordingCanvas zeroWide(0, 10);
        FillGradient(zeroWide, Red, Black, kind);
        EXPECT_TRUE(zeroWide.Ops().empty());
        RecordingCanvas zeroHigh(10, 0);
        FillGradient(zeroHigh, Red, Black, kind);
        EXPECT_TRUE(zeroHigh.Ops().empty());
        QImage none;
        FillGradient(&none, Red, Black, kind);
    }
}

TEST(FillGradient, KeepsTheCanvasPenAndBrush)
{
    RecordingCanvas canvas(5, 5);
    canvas.SetPen(0x123456, 2, PenStyle::Dash);
    canvas.ClearBrush();
    FillGradient(canvas, Red, Black, wTop);
    EXPECT_EQ(canvas.Pen, (CanvasPen{0x123456, 2, PenStyle::Dash}));
    EXPECT_EQ(canvas.Brush.Style, BrushStyle::Clear);
    // One horizontal line per row across the whole width.
    ASSERT_EQ(canvas.Ops().size(), 5u);
    EXPECT_EQ(canvas.Ops()[0].X2, 5);
}

TEST(ExtendRay, EndsWhereTheRayLeavesTheRectangle)
{
    const PaneRect rect{0, 0, 100, 50};
    struct Case
    {
        int x1, y1, x2, y2;
        bool drawn;
        int x, y;
    };
    const Case cases[] = {
        {0, 0, 10, 10, true, 50, 50},    // falling: bottom edge
        {50, 25, 40, 20, true, 0, 0},    // rising to the left: top edge
        {50, 25, 60, 20, true, 100, 0},  // rising to the right corner
        {50, 25, 90, 24, true, 100, 23}, // leaves through the right edge first
        {50, 25, 10, 26, true, 0, 26},   // leaves through the left edge first
        {50, 25, 50, 10, false, 0, 0},   // vertical
        {50, 25, 10, 25, false, 0, 0},   // horizontal
    };
    for (const Case &c : cases) {
        int x = 0;
        int y = 0;
        ASSERT_EQ(ExtendRay(c.x1, c.y1, c.x2, c.y2, rect, x, y), c.drawn)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (c.drawn) {
            EXPECT_EQ(x, c.x) << c.x2 << "," << c.y2;
            EXPECT_EQ(y, c.y) << c.x2 << "," << c.y2;
        }
    }
}

} // namespace
