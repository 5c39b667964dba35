/*
 * Pins down, pixel by pixel, what ImageCanvas paints into small pictures held in memory. A typical
 * test makes a black picture, puts a canvas on it, sets pen, brush or clip, draws, and then
 * compares the pixels that are no longer black with a hand-worked set. Pen, brush and clip stay on
 * the canvas from call to call, so the order of the calls within a test matters. One test takes
 * its expected pixels from the general line walk, and one checks the number conversion without any
 * picture.
 */
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/pixelline.h"
#include "terminal/charts/canvas/pixelmath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

// Colours hold blue in the high byte and red in the low one. Bg has to match the black that
// Picture fills with, because Painted tells drawn pixels from it.
constexpr CanvasColor Bg = 0x000000;
constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor Blue = 0xFF0000;
constexpr CanvasColor White = 0xFFFFFF;

QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage made from a size has undefined contents, so without the fill Painted would report
    // random pixels.
    image.fill(Qt::black);
    return image;
}

// The pixels of the picture that are not the background.
std::set<std::pair<int, int>> Painted(ImageCanvas &canvas)
{
    // A set makes the comparison independent of drawing order. Anything drawn in black does not
    // show up in it.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) != Bg)
                out.insert({x, y});
    return out;
}

using Pixels = std::set<std::pair<int, int>>;

TEST(ImageCanvas, LinesLeaveOutTheirLastPixel)
{
    struct Case
    {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    // The end point is left out whichever way the line runs, so 1 to 5 covers 1..4 while 5 to 1
    // covers 5..2. On the way from (0,0) to (4,2) the ideal rows are 0, 0.5, 1 and 1.5, and the
    // two halves land on rows 1 and 2.
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}}, // the nearest row of the ideal line
        {3, 3, 3, 3, {}},                               // no length, no pixel
    };
    for (const Case &c : cases) {
        QImage image = Picture(8, 8);
        ImageCanvas canvas(image);
        canvas.SetPen(Red);
        canvas.Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Painted(canvas), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

// Level and upright lines take a short way of their own; they must cover exactly the pixels
// of the general line walk, in both directions, under clips that cut them anywhere.
TEST(ImageCanvas, LevelAndUprightLinesMatchTheLineWalk)
{
    // The whole picture, a block inside it (columns 3..7, rows 2..5), the last row and the last
    // column. All lie within the 12 x 10 picture, so the walk, which knows only the clip, can be
    // compared directly with what was painted.
    const QRect clips[] = {QRect(0, 0, 12, 10), QRect(3, 2, 5, 4), QRect(0, 9, 12, 1), QRect(11, 0, 1, 10)};
    // Ends before, on and past the picture's edges. Equal ends give a line without length, and
    // INT_MIN to INT_MAX spans more than an int can hold.
    const int ends[] = {INT_MIN, -3, 0, 1, 3, 5, 7, 9, 11, 12, INT_MAX};
    for (const QRect &clip : clips) {
        for (const int a : ends) {
            for (const int b : ends) {
                for (const int fixed : {-1, 0, 3, 9, 11, 12}) {
                    for (const bool level : {true, false}) {
                        // A level line runs from a to b along x with y fixed; an upright one swaps
                        // the roles.
                        const int x1 = level ? a : fixed, y1 = level ? fixed : a;
                        const int x2 = level ? b : fixed, y2 = level ? fixed : b;
                        QImage image = Picture(12, 10);
                        ImageCanvas canvas(image);
                        canvas.SetClipRect(clip);
                        canvas.SetPen(Red);
                        canvas.Line(x1, y1, x2, y2);
                        Pixels walked;
                        ForEachLinePixel(x1, y1, x2, y2, clip, [&](int x, int y, int64_t) { walked.insert({x, y}); });
                        ASSERT_EQ(Painted(canvas), walked)
                            << x1 << "," << y1 << " -> " << x2 << "," << y2 << " clip " << clip.x() << "," << clip.y()
                            << " " << clip.width() << "x" << clip.height();
                    }
                }
            }
        }
    }
}

// Pixel positions are the shared conversion clamped to the pixel range.
TEST(ImageCanvas, PixelTruncationIsTheSharedConversionClampedToThePixelRange)
{
    // The half steps around PixelLimit put values just inside and just outside the range on both
    // sides. For NaN only agreement between the two functions is asked, not a particular result.
    const double values[] = {0.5,
                             -0.5,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             double(PixelLimit) + 0.5,
                             double(PixelLimit) - 0.5,
                             -double(PixelLimit) - 0.5,
                             -double(PixelLimit) + 0.5,
                             12345.678};
    for (const double v : values)
        EXPECT_EQ(PixelTrunc(v), TruncToInt(v, -PixelLimit, PixelLimit)) << v;
    // Agreement alone would also hold if both functions were wrong in the same way, so the two
    // ends of the range are stated outright.
    EXPECT_EQ(PixelTrunc(1e300), PixelLimit);
    EXPECT_EQ(PixelTrunc(-1e300), -PixelLimit);
}

TEST(ImageCanvas, PolylineDrawsEachJointOnce)
{
    QImage image = Picture(8, 8);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    canvas.Polyline({{0, 0}, {3, 0}, {3, 3}});
    // Taken as two lines, the first gives columns 0..2 and the second starts on the joint (3,0)
    // and gives rows 0..2. The last point, (3,3), stays unpainted like the end of a single line.
    EXPECT_EQ(Painted(canvas), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
}

TEST(ImageCanvas, RectanglesExcludeTheirRightAndBottomEdges)
{
    QImage image = Picture(8, 8);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    canvas.SetBrush(Blue);
    canvas.Rectangle(5, 5, 1, 1); // reversed corners are put in order
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Corners 1 and 5 cover pixels 1..4: a pen ring one pixel wide, with the brush filling
            // the 2 x 2 square at 2..3.
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
            const bool edge = inside && (x == 1 || x == 4 || y == 1 || y == 4);
            const CanvasColor expected = !inside ? Bg : edge ? Red : Blue;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;
        }
    }

    QImage image2 = Picture(8, 8);
    ImageCanvas fill(image2);
    fill.SetBrush(White);
    fill.FillRect(2, 3, 4, 5);
    // No pen outline is added: columns 2..3 and rows 3..4 take the brush, four pixels in all,
    // which is the count expected again below.
    EXPECT_EQ(Painted(fill), (Pixels{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
    fill.ClearBrush();
    fill.FillRect(0, 0, 8, 8); // a clear brush fills nothing
    EXPECT_EQ(Painted(fill).size(), 4u);
}

TEST(ImageCanvas, OnePixelHighRectangleIsItsOutline)
{
    // A candle whose open equals its close is a rectangle one row high: the pen's row.
    QImage image = Picture(8, 4);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    canvas.SetBrush(Blue);
    canvas.Rectangle(1, 2, 6, 3);
    // With bottom 3 excluded only row 2 is left, so the top and bottom edges coincide and no room
    // remains for the brush.
    EXPECT_EQ(Painted(canvas), (Pixels{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    EXPECT_EQ(canvas.Pixel(3, 2), Red);
}

TEST(ImageCanvas, DashedLinesHonourTheBrushInTheirGaps)
{
    QImage image = Picture(16, 2);
    ImageCanvas canvas(image);
    canvas.SetPen(Red, 1, PenStyle::Dot);
    canvas.ClearBrush();
    canvas.Line(0, 0, 12, 0);
    canvas.SetBrush(Blue);
    canvas.Line(0, 1, 12, 1);
    for (int x = 0; x < 12; ++x) {
        // The dot pen is three pixels on, three off, counted from the line's start: 0..2 are red,
        // 3..5 a gap, 6..8 red, 9..11 a gap. For x = 4, 4 / 3 is 1, which is odd and so a gap.
        const bool on = (x / 3) % 2 == 0;
        EXPECT_EQ(canvas.Pixel(x, 0), on ? Red : Bg) << x;
        EXPECT_EQ(canvas.Pixel(x, 1), on ? Red : Blue) << x;
    }
}

TEST(ImageCanvas, FarAwayEndPointsAreClippedNotWalked)
{
    QImage image = Picture(10, 10);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    // These lines are over four billion pixels long, and the difference of their ends overflows an
    // int. The diagonal must still pass exactly through (i, i) after clipping.
    canvas.Line(INT_MIN, 5, INT_MAX, 5);
    canvas.Line(3, INT_MIN, 3, INT_MAX);
    canvas.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(canvas.Pixel(x, 5), Red);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(canvas.Pixel(3, y), Red);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(canvas.Pixel(i, i), Red);
    // Shapes far beyond the picture are dropped without harm.
    canvas.SetBrush(Blue);
    // These calls only have to return, so no expectation follows them. They come after the pixel
    // checks because a filled rectangle of this extent could cover the red lines.
    canvas.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas.Ellipse(-100000000, -100000000, 100000000, 100000000);
    canvas.Arc(INT_MIN, 0, INT_MAX, 10, 0, 0, 5, 5);
    canvas.TextOut(INT_MAX, INT_MAX, QStringLiteral("x"));
    canvas.TextOut(INT_MIN, INT_MIN, QStringLiteral("x"));
}

TEST(ImageCanvas, ClipLimitsLinesAndFills)
{
    QImage image = Picture(10, 10);
    ImageCanvas canvas(image);
    // QRect takes a position and a size, so this clip covers columns and rows 2..4, and of the
    // line along row 3 only three pixels remain.
    canvas.SetClipRect(QRect(2, 2, 3, 3));
    canvas.SetPen(Red);
    canvas.Line(0, 3, 10, 3);
    canvas.SetBrush(Blue);
    canvas.FillRect(0, 0, 10, 2); // wholly outside the clip
    canvas.SetPixel(0, 0, White);
    EXPECT_EQ(Painted(canvas), (Pixels{{2, 3}, {3, 3}, {4, 3}}));
    canvas.ClearClip();
    // The same call did nothing above, which shows that it was the clip that held it back.
    canvas.SetPixel(0, 0, White);
    EXPECT_EQ(canvas.Pixel(0, 0), White);
}

TEST(ImageCanvas, EllipseAndArcStayInTheirBox)
{
    QImage image = Picture(30, 30);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    canvas.SetBrush(Blue);
    canvas.Ellipse(5, 5, 15, 15);
    // The box ends at 15 exclusive, so 14 is the last column and row an outline pixel may touch.
    for (const auto &[x, y] : Painted(canvas)) {
        EXPECT_GE(x, 5);
        EXPECT_LE(x, 14);
        EXPECT_GE(y, 5);
        EXPECT_LE(y, 14);
    }
    EXPECT_EQ(canvas.Pixel(10, 10), Blue);
}

TEST(ImageCanvas, ArcRunsCounterClockwiseFromStartToEnd)
{
    // From the top of the circle counter-clockwise to its bottom: the left half only.
    QImage image = Picture(41, 41);
    ImageCanvas canvas(image);
    canvas.SetPen(Red);
    // The first four numbers are the box, then come the start point (20,0) and the end point
    // (20,40). Rows grow downwards, so counter-clockwise from the top leads over the left side.
    canvas.Arc(0, 0, 41, 41, 20, 0, 20, 40);
    const Pixels painted = Painted(canvas);
    ASSERT_FALSE(painted.empty());
    bool left = false;
    for (const auto &[x, y] : painted) {
        // The centre column is 20, and one pixel beyond it is tolerated. An arc run the other way
        // would reach the right rim and fail here.
        EXPECT_LE(x, 21) << x << "," << y;
        // Demands that the arc gets to the left rim; a few pixels near the top alone would pass
        // the limit above.
        left = left || x < 3;
    }
    EXPECT_TRUE(left);
}

TEST(ImageCanvas, TextIsTransparentUnderAClearBrush)
{
    QImage image = Picture(80, 30);
    ImageCanvas canvas(image);
    canvas.Font = {QStringLiteral("Tahoma"), 8, White};
    const QString text = QStringLiteral("88");
    // The cell is measured rather than written down, since glyph sizes depend on the fonts
    // installed where the test runs.
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    canvas.ClearBrush();
    canvas.TextOut(2, 2, text);
    const Pixels glyphs = Painted(canvas);
    EXPECT_FALSE(glyphs.empty());
    for (const auto &[x, y] : glyphs) {
        EXPECT_GE(x, 2);
        EXPECT_GE(y, 2);
        EXPECT_LT(y, 2 + h);
        EXPECT_NE(canvas.Pixel(x, y), Blue);
    }
    // Under a solid brush the whole text cell takes the brush colour behind the glyphs.
    canvas.SetBrush(Blue);
    canvas.TextOut(40, 2, text);
    EXPECT_EQ(canvas.Pixel(40, 2), Blue);
    // The given point is the cell's top left corner, so the cell covers columns 40 to 40 + w - 1,
    // and column 40 + w must keep the background.
    EXPECT_EQ(canvas.Pixel(40 + w - 1, 2 + h - 1), Blue);
    EXPECT_EQ(canvas.Pixel(40 + w, 2), Bg);
}

TEST(ImageCanvas, BitmapsAreTransparentOnTheirBottomLeftColour)
{
    QImage icon(2, 2, QImage::Format_RGB32);
    icon.setPixel(0, 0, qRgb(255, 0, 0));
    icon.setPixel(1, 0, qRgb(255, 255, 255));
    icon.setPixel(0, 1, qRgb(255, 255, 255)); // bottom left: the transparent colour
    icon.setPixel(1, 1, qRgb(0, 255, 0));
    // The colour counts, not the position: the white pixel at the top right becomes transparent
    // along with the one at the bottom left.
    const QImage masked = TransparentOnBottomLeft(icon);

    QImage image = Picture(4, 4);
    ImageCanvas canvas(image);
    // Drawn at (1,1), the icon's two white pixels fall on (2,1) and (1,2). Blue is put there
    // first, so that its survival proves nothing was painted over it.
    canvas.SetPixel(2, 1, Blue);
    canvas.SetPixel(1, 2, Blue);
    canvas.Draw(1, 1, masked);
    EXPECT_EQ(canvas.Pixel(1, 1), Red);
    EXPECT_EQ(canvas.Pixel(2, 1), Blue); // untouched
    EXPECT_EQ(canvas.Pixel(1, 2), Blue); // untouched
    EXPECT_EQ(canvas.Pixel(2, 2), 0x00FF00u);
}

TEST(ImageCanvas, StretchDrawScalesWithoutSmoothing)
{
    QImage strip(2, 1, QImage::Format_RGB32);
    strip.setPixel(0, 0, qRgb(255, 0, 0));
    strip.setPixel(1, 0, qRgb(0, 0, 255));
    QImage image = Picture(8, 4);
    ImageCanvas canvas(image);
    // A target of 4 x 3 turns each source pixel into a block 2 wide and 3 high. Smoothing would
    // mix red and blue in columns 1 and 2, where the blocks meet.
    canvas.StretchDraw(0, 0, 4, 3, strip);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(canvas.Pixel(0, y), Red);
        EXPECT_EQ(canvas.Pixel(1, y), Red);
        EXPECT_EQ(canvas.Pixel(2, y), Blue);
        EXPECT_EQ(canvas.Pixel(3, y), Blue);
        EXPECT_EQ(canvas.Pixel(4, y), Bg);
    }
    EXPECT_EQ(canvas.Pixel(0, 3), Bg);
}

TEST(ImageCanvas, PixelsOutsideThePictureAreHarmless)
{
    QImage image = Picture(3, 3);
    ImageCanvas canvas(image);
    canvas.SetPixel(-1, 0, White);
    canvas.SetPixel(3, 0, White);
    canvas.SetPixel(0, INT_MAX, White);
    EXPECT_TRUE(Painted(canvas).empty());
    // Reading outside the picture gives 0, the same value as a black pixel.
    EXPECT_EQ(canvas.Pixel(-1, -1), 0u);
    canvas.SetPixel(2, 2, 0x123456);
    EXPECT_EQ(canvas.Pixel(2, 2), 0x123456u);
    // The mask drops the top byte, which this image format sets to 0xFF.
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFFu, 0x563412u); // $BBGGRR stored as RGB
}

TEST(ImageCanvas, SystemColoursHaveFixedValues)
{
    EXPECT_EQ(ColorToBgr(CanvasColor(clBtnFace)), 0xF0F0F0u);
    EXPECT_EQ(ColorToBgr(CanvasColor(clWindow)), 0xFFFFFFu);
    EXPECT_EQ(ColorToBgr(CanvasColor(clActiveBorder)), 0xB4B4B4u);
    QImage image = Picture(2, 2);
    ImageCanvas canvas(image);
    // Drawing resolves a system colour too, so the pixel reads back as the plain grey and not as
    // the constant passed in.
    canvas.SetPixel(0, 0, CanvasColor(clBtnFace));
    EXPECT_EQ(canvas.Pixel(0, 0), 0xF0F0F0u);
}

} // namespace
