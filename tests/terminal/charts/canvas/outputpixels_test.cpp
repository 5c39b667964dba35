// Pixels of the output drawing on a real picture: the anti-aliased line and its point spread,
// transparent icon pixels, hollow candles.
#include "outputfixture.h"

#include "terminal/charts/canvas/charticons.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/outputprimitives.h"

#include <gtest/gtest.h>

#include <cmath>

#include <climits>
#include <set>
#include <tuple>

using namespace OutputFixture;

namespace {

// Makes a picture of a single colour. Canvas colours hold red in the lowest byte, while QColor
// takes red first, so the three parts are taken out one by one instead of passing the number on.
QImage Filled(int w, int h, CanvasColor bgr)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(BgrRed(bgr), BgrGreen(bgr), BgrBlue(bgr)));
    return image;
}

// The way back from Filled: the pixel comes out in the canvas's byte order, so it compares
// directly with the constants in the tests. Pure red reads as 0x0000FF. The alpha byte is dropped.
CanvasColor At(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return MakeBgr(qRed(p), qGreen(p), qBlue(p));
}

// Collects the (x, y) of the pixels that differ from the background. A pixel painted in exactly
// the background colour does not show up here, so a test has to draw in another colour to see
// where it drew.
std::set<std::pair<int, int>> Changed(const QImage &image, CanvasColor background)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != background)
                out.insert({x, y});
    return out;
}

// A pane of outputfixture.h's layout drawn on a picture instead of the recording canvas.
struct ImagePane
{
    ImagePane(int w, int h, int first, int end)
        : image(Filled(w, h, Background))
        , canvas(image)
        , drawing{gs, canvas, Geometry(first, end), {}, 0, false}
    {
        canvas.Brush = {Background, BrushStyle::Solid};
        // Geometry() is given just the bar range, so the size of the real picture is put in
        // afterwards.
        drawing.G.W = w;
        drawing.G.H = h;
    }
    void DrawRecords()
    {
        drawer.DrawPriceMarks(drawing);
        drawer.DrawRecords(drawing);
    }

    // Members are built in the order of their declaration, whatever the initialiser list says. The
    // canvas takes the image and the drawing takes gs and the canvas, so these lines must keep
    // their order.
    TGS gs;
    QImage image;
    ImageCanvas canvas;
    PaneDrawing drawing;
    ChartOutputDrawer drawer;
};

} // namespace

TEST(SmoothPixels, SplitRGBAndBlendPixel)
{
    int r = 0, g = 0, b = 0;
    // The lowest byte is red: 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
    OutputPrimitives::SplitRGB(0x123456, r, g, b);
    EXPECT_EQ(std::tie(r, g, b), std::make_tuple(0x56, 0x34, 0x12));

    struct Case
    {
        CanvasColor Pixel, Colour;
        double ColourWeight, PixelWeight;
        CanvasColor Expected;
    };
    // Each part is colour * ColourWeight + pixel * PixelWeight + .5, cut to a whole number and
    // held in 0 .. 255. In the row with weight -1 red is 100 * .5 - 255 + .5 = -204.5, which
    // becomes 0, while green and blue keep half of the old pixel.
    const Case cases[] = {
        // trunc(100 * .5 + 255 * .5 + .5) = 178, trunc(150 * .5 + .5) = 75, trunc(200 * .5 + .5) = 100
        {MakeBgr(100, 150, 200), 0x0000FF, 0.5, 0.5, MakeBgr(178, 75, 100)},
        {MakeBgr(100, 150, 200), 0x102030, 1.0, 0.0, 0x102030},
        {0xC8C8C8, 0xFFFFFF, 1.5, 0.5, 0xFFFFFF},                           // weights above one saturate at 255
        {0x000000, 0xFFFFFF, 0.25, 0.75, 0x404040},                         // 63.75 + .5 -> 64
        {MakeBgr(100, 150, 200), 0x0000FF, -1.0, 0.5, MakeBgr(0, 75, 100)}, // below 0 stays at 0
        {MakeBgr(100, 150, 200), 0xFFFFFF, std::nan(""), 0.5, 0x000000},    // NaN gives 0
    };
    for (const Case &c : cases) {
        QImage image = Filled(3, 3, c.Pixel);
        ImageCanvas canvas(image);
        OutputPrimitives::BlendPixel(canvas, 1, 1, c.Colour, c.ColourWeight, c.PixelWeight);
        EXPECT_EQ(At(image, 1, 1), c.Expected);
        EXPECT_EQ(At(image, 0, 0), c.Pixel);
        // The first four points lie one step beyond each edge of the 3 x 3 picture. The last one
        // uses the extreme ints, which a bounds check must handle without adding to or subtracting
        // from them.
        for (auto [x, y] : {std::pair{-1, 1}, {3, 1}, {1, -1}, {1, 3}, {INT_MIN, INT_MAX}})
            OutputPrimitives::BlendPixel(canvas, x, y, 0xFFFFFF, 1, 0); // outside: ignored
        // Counting over the whole picture catches an outside point that wrapped round to another
        // row, which the two pixel checks above could miss.
        EXPECT_EQ(Changed(image, c.Pixel).size(), c.Expected == c.Pixel ? 0u : 1u);
    }
}

TEST(SmoothPixels, APointSpreadsOverItsNeighbours)
{
    struct Case
    {
        double X, Y;
        CanvasColor Colour;
        std::vector<std::tuple<int, int, int>> Reds; // x, y, red part; the rest stays black
    };
    // A coordinate between two pixels is shared by distance: x = 1.25 gives .75 to column 1 and
    // .25 to column 2. With both coordinates in between, the two shares of a pixel are added, so
    // it can get brighter than the colour: 100 * (.75 + .5) = 125. That row uses red 100 because
    // 255 * 1.25 would not fit in a byte.
    const std::vector<Case> cases = {
        {1.5, 1.0, 0x0000FF, {{1, 1, 128}, {2, 1, 128}}}, // half into (1, 1), half into (2, 1)
        {3.0, 2.5, 0x0000FF, {{3, 2, 128}, {3, 3, 128}}},
        {3.0, 3.0, 0x0000C8, {{3, 3, 200}}}, // an exact point takes the colour fully
        // (1, 2): colour .75 + .5; (1, 3): .75 + .5; (2, 2): .5 + .25; (2, 3): .25 + .5
        {1.25, 2.5, 0x000064, {{1, 2, 125}, {1, 3, 125}, {2, 2, 75}, {2, 3, 75}}},
        {-0.5, 0.0, 0x0000FF, {{0, 0, 128}}}, // half outside the picture
    };
    for (const Case &c : cases) {
        QImage image = Filled(6, 6, 0x000000);
        ImageCanvas canvas(image);
        OutputPrimitives::PlotSmoothPoint(canvas, c.X, c.Y, c.Colour);
        std::set<std::pair<int, int>> where;
        for (auto [x, y, red] : c.Reds) {
            EXPECT_EQ(At(image, x, y), CanvasColor(red)) << c.X << "," << c.Y << " at " << x << "," << y;
            where.insert({x, y});
        }
        // The listed pixels must be the complete set. A spread that reaches a further neighbour
        // fails here even though the listed values are right.
        EXPECT_EQ(Changed(image, 0x000000), where) << c.X << "," << c.Y;
    }
}

TEST(SmoothPixels, LinesPlotOnePointPerStepOfTheLongerAxis)
{
    struct Case
    {
        const char *Name;
        int X1, Y1, X2, Y2;
        std::vector<std::tuple<int, int, int>> Reds;
    };
    // The other coordinate is worked out anew at each step and its fraction shared between two
    // pixels. In the shallow case x = 1 gives y = .25: row 0 gets trunc(255 * .75 + .5) = 191 and
    // row 1 gets trunc(255 * .25 + .5) = 64. Where the line meets a pixel exactly, as along the
    // diagonal, one pixel takes the full 255.
    const std::vector<Case> cases = {
        // y = x / 4 at x = 0 .. 4, both ends included
        {"shallow",
         0,
         0,
         4,
         1,
         {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 0, 128}, {2, 1, 128}, {3, 0, 64}, {3, 1, 191}, {4, 1, 255}}},
        // x(y) = 1 + (y - 4) * 2 / -4 at y = 0 .. 4
        {"steep, drawn upwards",
         1,
         4,
         3,
         0,
         {{3, 0, 255}, {2, 1, 128}, {3, 1, 128}, {2, 2, 255}, {1, 3, 128}, {2, 3, 128}, {1, 4, 255}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0, 255}, {1, 1, 255}, {2, 2, 255}, {3, 3, 255}}},
    };
    for (const Case &c : cases) {
        QImage image = Filled(6, 6, 0x000000);
        ImageCanvas canvas(image);
        OutputPrimitives::DrawSmoothLine(canvas, c.X1, c.Y1, c.X2, c.Y2, 0x0000FF);
        std::set<std::pair<int, int>> where;
        for (auto [x, y, red] : c.Reds) {
            EXPECT_EQ(At(image, x, y), CanvasColor(red)) << c.Name << " at " << x << "," << y;
            where.insert({x, y});
        }
        EXPECT_EQ(Changed(image, 0x000000), where) << c.Name;
    }

    // a vertical line is a plain line in the colour, its last pixel left out
    QImage image = Filled(6, 6, 0x000000);
    ImageCanvas canvas(image);
    // From row 0 to row 4 this sets rows 0 .. 3. The sloped lines above do include their end
    // point, so the two paths differ at the far end.
    OutputPrimitives::DrawSmoothLine(canvas, 2, 0, 2, 4, 0x00FF00);
    EXPECT_EQ(Changed(image, 0x000000), (std::set<std::pair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(At(image, 2, 2), 0x00FF00u);
}

// Lines with ends near the limits of int. INT_MAX - INT_MIN does not fit in an int, so lengths
// need a wider type, and walking along the full length would take billions of steps for a picture
// 40 pixels wide.
TEST(SmoothPixels, FarEndPointsStayInsideThePicture)
{
    struct Case
    {
        int X1, Y1, X2, Y2;
        std::set<int> Columns; // the only columns that may change (empty: any)
        std::set<int> Rows;    // the only rows that may change (empty: any)
        bool Nothing;
    };
    // the no-value marker or a huge value turned into a row puts an end point far away
    const std::vector<Case> cases = {
        {-1000000000, 5, 1000000000, 5, {}, {5}, false},        {INT_MIN, 7, INT_MAX, 7, {}, {7}, false},
        {10, -2000000000, 11, 2000000000, {10, 11}, {}, false}, {3, 12, 4, INT_MAX, {3, 4}, {}, false},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}, {}, false},    {-50, -10, 100, -10, {}, {}, true},
        {0, 1000000000, 39, 1000000001, {}, {}, true},          {-100000, -100000, -1, 29, {}, {}, true},
    };
    for (const Case &c : cases) {
        QImage image = Filled(40, 30, 0x000000);
        ImageCanvas canvas(image);
        OutputPrimitives::DrawSmoothLine(canvas, c.X1, c.Y1, c.X2, c.Y2, 0xFFFFFF);
        const auto changed = Changed(image, 0x000000);
        // Checks both directions: a line that crosses the picture must leave some pixels, so
        // clipping the far ends may not drop it altogether.
        EXPECT_EQ(changed.empty(), c.Nothing) << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2;
        for (auto [x, y] : changed) {
            if (!c.Columns.empty()) {
                EXPECT_TRUE(c.Columns.count(x)) << x << "," << y;
            }
            if (!c.Rows.empty()) {
                EXPECT_TRUE(c.Rows.count(y)) << x << "," << y;
            }
        }
    }
}

TEST(OutputPixels, HighDetailLinesAreBlendedPlainLinesAreNot)
{
    for (bool highDetail : {false, true}) {
        ImagePane p(100, 130, 0, 4);
        p.gs.Display().HighDetail = highDetail;
        // The rises of 3, 20 and 1 over ten columns put points of the line between two rows, and
        // those points give the blended shades. A level line would show white alone in both modes.
        Series(p.gs, "a", {10, 13, 30, 31});
        p.gs.AddOutput("syline=a::colorwhite");
        p.DrawRecords();
        std::set<CanvasColor> colours;
        for (auto [x, y] : Changed(p.image, Background))
            colours.insert(At(p.image, x, y));
        ASSERT_FALSE(colours.empty());
        if (highDetail)
            EXPECT_GT(colours.size(), 2u) << "blended shades";
        else
            EXPECT_EQ(colours, std::set<CanvasColor>{0xFFFFFF});
    }
}

TEST(OutputPixels, IconsLeaveTheirTransparentPixelsAlone)
{
    for (int n = 1; n <= 21; ++n) {
        ImagePane p(60, 130, 0, 1);
        // The condition is 1 in the single visible bar, so the icon is drawn there with its top
        // left corner at (10, 60).
        Series(p.gs, "c", {1});
        Series(p.gs, "p", {50}); // row 60; X(0) = 10
        p.gs.AddOutput("drawicon=c,p," + std::to_string(n));
        p.DrawRecords();
        const QImage icon = QImage(QStringLiteral(":/chart/icons/IC%1.png").arg(n));
        ASSERT_FALSE(icon.isNull()) << n;
        ASSERT_EQ(icon.size(), QSize(16, 16)) << n;
        // The bottom left pixel of the icon gives the colour that counts as transparent, white for
        // icons 1 .. 20 and black for 21. Forcing the alpha byte to FF lets the comparisons below
        // depend on colour alone.
        const QRgb key = icon.pixel(0, 15) | 0xFF000000u;
        EXPECT_EQ(key & 0xFFFFFF, n == 21 ? 0x000000u : 0xFFFFFFu) << n;
        int drawn = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb want = icon.pixel(x, y) | 0xFF000000u;
                const QRgb got = p.image.pixel(10 + x, 60 + y) | 0xFF000000u;
                if (want == key) {
                    EXPECT_EQ(At(p.image, 10 + x, 60 + y), Background) << n << " at " << x << "," << y;
                } else {
                    EXPECT_EQ(got, want) << n << " at " << x << "," << y;
                    ++drawn;
                }
            }
        }
        // An icon read as a single colour would match the key everywhere and pass the loop without
        // comparing a drawn pixel. This lower limit rules that out.
        EXPECT_GT(drawn, 20) << n;
        // nothing outside the icon's square changed
        for (auto [x, y] : Changed(p.image, Background))
            EXPECT_TRUE(x >= 10 && x < 26 && y >= 60 && y < 76) << n << " at " << x << "," << y;
    }
}

TEST(OutputPixels, HollowRisingCandleKeepsTheBackground)
{
    struct Case
    {
        const char *Name;
        double Open, Close;
        CanvasColor Outline, Inside;
    };
    // Open and close 20 and 60 give rows 90 and 50, the lower end left out. High 70 puts the top
    // of the wick at row 40.
    const std::vector<Case> cases = {
        {"rising", 20, 60, 0x0000FF, Background},
        {"falling", 60, 20, 0x00C900, 0x00C900},
    };
    for (const Case &c : cases) {
        ImagePane p(60, 130, 0, 1);
        Input(p.gs, "high", {70});
        Input(p.gs, "low", {10});
        Input(p.gs, "open", {c.Open});
        Input(p.gs, "close", {c.Close});
        p.gs.AddOutput("drawkline=high,low,open,close");
        p.DrawRecords();
        // body: columns 10 .. 17, rows 50 .. 89; wick in column 14 from row 40
        EXPECT_EQ(At(p.image, 10, 70), c.Outline) << c.Name;
        EXPECT_EQ(At(p.image, 17, 70), c.Outline) << c.Name;
        EXPECT_EQ(At(p.image, 13, 50), c.Outline) << c.Name;
        // The inside is sampled in columns 12 and 15, beside the wick's column 14, so these checks
        // do not depend on whether the wick is drawn through the body.
        EXPECT_EQ(At(p.image, 12, 70), c.Inside) << c.Name;
        EXPECT_EQ(At(p.image, 15, 60), c.Inside) << c.Name;
        EXPECT_EQ(At(p.image, 14, 45), c.Outline) << c.Name; // the wick above the body
    }
}
