/*
 * Checks the shapes drawn while a drawing tool is being dragged. Preview runs DrawToolPreview on a
 * recording canvas with a fixed plot and sorts the recorded operations into lines, texts and arcs.
 * The tests compare these with coordinates worked out by hand. Within each of the three lists the
 * drawing order is kept, and the tests index into it, so reordering the drawing code changes their
 * results.
 */
#include "terminal/charts/control/toolpreview.h"

#include "terminal/charts/canvas/recordingcanvas.h"

#include <gtest/gtest.h>

namespace {

struct Seg
{
    int X1, Y1, X2, Y2;
    PenStyle Style;
    bool operator==(const Seg &) const = default;
};

// Lets GoogleTest print readable coordinates when two segments differ.
std::ostream &operator<<(std::ostream &os, const Seg &s)
{
    return os << "(" << s.X1 << "," << s.Y1 << ")-(" << s.X2 << "," << s.Y2 << ") style " << int(s.Style);
}

struct Drawn
{
    std::vector<Seg> Lines;
    std::vector<QString> Texts;
    std::vector<CanvasOp> Arcs;
};

// Plot (0, 0, 500, 300), values 100 at the bottom to 130 at the top: 0.1 a pixel.
Drawn Preview(int kind, QPoint p0, QPoint p1, int spacing = 10)
{
    RecordingCanvas canvas(600, 400);
    ToolPreview tool;
    tool.Kind = kind;
    tool.Color = 0xC0C0C0;
    tool.P0 = p0;
    tool.P1 = p1;
    tool.Plot = {0, 0, 500, 300};
    tool.ValueMax = 130;
    tool.ValueMin = 100;
    tool.BarSpacing = spacing;
    DrawToolPreview(canvas, tool);
    Drawn d;
    for (const CanvasOp &op : canvas.Ops()) {
        // Checked for each recorded operation, so every test that goes through Preview also
        // verifies that the tool's colour is used.
        EXPECT_EQ(op.Pen.Color, 0xC0C0C0u);
        if (op.Kind == CanvasOpKind::Line)
            d.Lines.push_back({op.X1, op.Y1, op.X2, op.Y2, op.Pen.Style});
        else if (op.Kind == CanvasOpKind::Text)
            d.Texts.push_back(op.Text);
        else if (op.Kind == CanvasOpKind::Arc)
            d.Arcs.push_back(op);
    }
    return d;
}

TEST(ToolPreview, TrendLineCrossesThePlotAndStopsAtItsSides)
{
    // The line rises one row per column, so it meets the top row at x = 300 and the bottom row at
    // x = 0. For the flat line below, the slope is 10 / 300: row 96 at x = 0 and row 113 at x =
    // 500, both truncated.
    EXPECT_EQ(Preview(2, {100, 200}, {200, 100}).Lines, (std::vector<Seg>{{300, 0, 0, 300, PenStyle::Solid}}));
    // Nearly flat: both crossings lie beyond the sides and move onto them.
    EXPECT_EQ(Preview(2, {100, 100}, {400, 110}).Lines, (std::vector<Seg>{{0, 96, 500, 113, PenStyle::Solid}}));
    // Exactly vertical and exactly horizontal drags give no line.
    EXPECT_TRUE(Preview(2, {100, 100}, {100, 150}).Lines.empty());
    EXPECT_TRUE(Preview(2, {100, 100}, {150, 100}).Lines.empty());
}

TEST(ToolPreview, ArcStartsAtTheFirstPointWithTheSecondAsItsExtreme)
{
    const Drawn d = Preview(7, {100, 100}, {80, 130}); // below and left
    EXPECT_EQ(d.Lines, (std::vector<Seg>{{100, 100, 80, 130, PenStyle::Solid}}));
    ASSERT_EQ(d.Arcs.size(), 1u);
    const CanvasOp &a = d.Arcs[0];
    // The first point is the top centre of the ellipse and the second its leftmost point. Half the
    // width is 20 and half the height 30, so the box spans 80 to 120 and 100 to 160.
    EXPECT_EQ(QRect(QPoint(a.X1, a.Y1), QPoint(a.X2, a.Y2)), QRect(QPoint(80, 100), QPoint(120, 160)));
    EXPECT_EQ(a.Extra, (std::vector<QPoint>{{100, 100}, {100, 160}}));

    const CanvasOp up = Preview(7, {100, 100}, {130, 80}).Arcs.at(0); // above and right
    EXPECT_EQ(QRect(QPoint(up.X1, up.Y1), QPoint(up.X2, up.Y2)), QRect(QPoint(70, 60), QPoint(130, 100)));
    EXPECT_EQ(up.Extra, (std::vector<QPoint>{{100, 100}, {100, 60}}));
}

TEST(ToolPreview, GoldenSectionLevelsInsideThePlot)
{
    // Base 110 at row 200, top 120 at row 100: the ratios 2.0 and above fall on or over the top row.
    const Drawn d = Preview(10, {50, 200}, {300, 100});
    // Two solid lines for the dragged levels and seven dotted ratios. For 23.6% the value is 110 +
    // 0.236 * 10 = 112.36, and (130 - 112.36) / 0.1 truncates to row 176.
    ASSERT_EQ(d.Lines.size(), 9u);
    EXPECT_EQ(d.Lines[0], (Seg{0, 200, 500, 200, PenStyle::Solid}));
    EXPECT_EQ(d.Lines[1], (Seg{0, 100, 500, 100, PenStyle::Solid}));
    EXPECT_EQ(d.Lines[2], (Seg{0, 176, 500, 176, PenStyle::Dot})); // 23.6%: 112.36
    EXPECT_EQ(d.Lines[8], (Seg{0, 38, 500, 38, PenStyle::Dot}));   // 161.8%: 126.18
    ASSERT_EQ(d.Texts.size(), 9u);
    EXPECT_EQ(d.Texts[0], "  Base 110.000");
    EXPECT_EQ(d.Texts[1], "100.0% 120.000");
    EXPECT_EQ(d.Texts[2], " 23.6% 112.360");

    EXPECT_EQ(Preview(11, {50, 200}, {300, 100}).Lines.size(), 5u); // 25%, 33.3%, 50%
}

TEST(ToolPreview, FibonacciTimeZonesFromTheBarUnderTheSecondPoint)
{
    const Drawn d = Preview(17, {0, 0}, {57, 10});
    std::vector<int> xs;
    for (const Seg &s : d.Lines)
        xs.push_back(s.X1);
    // x = 57 lies in the bar column from 50 to 59, whose line is at 54. Zone n stands n - 1 bars
    // further right, so the two 1s coincide and 34 gives 54 + 33 * 10 = 384. The next zone, 55,
    // would be at 594, outside the plot.
    EXPECT_EQ(xs, (std::vector<int>{54, 54, 64, 74, 94, 124, 174, 254, 384}));
    EXPECT_EQ(d.Texts.back(), "34");
}

TEST(ToolPreview, SpeedLinesAndGannAnglesOnlyRightwards)
{
    // A drag to the left and one straight up both lack a rightward distance, and nothing is drawn.
    EXPECT_TRUE(Preview(19, {200, 200}, {100, 100}).Lines.empty());
    EXPECT_TRUE(Preview(20, {200, 200}, {200, 100}).Lines.empty());

    const Drawn speed = Preview(19, {100, 200}, {200, 100});
    ASSERT_EQ(speed.Lines.size(), 3u);
    EXPECT_EQ(speed.Lines[0].Style, PenStyle::Dot);
    EXPECT_EQ(speed.Lines[1].Style, PenStyle::Dot);
    EXPECT_EQ(speed.Lines[2].Style, PenStyle::Solid);
    // From (100, 200) through (200, 100) the line climbs one row per column and reaches row 0 at x
    // = 300.
    EXPECT_EQ(speed.Lines[2].X2, 300); // through P1 to the top row
    EXPECT_EQ(speed.Lines[2].Y2, 0);

    const Drawn gann = Preview(20, {100, 200}, {200, 100});
    ASSERT_EQ(gann.Lines.size(), 11u);
    EXPECT_EQ(gann.Lines[0], (Seg{100, 200, 100, 0, PenStyle::Solid}));
    EXPECT_EQ(gann.Lines[1], (Seg{100, 200, 500, 200, PenStyle::Solid}));
    for (size_t i = 3; i < gann.Lines.size(); ++i)
        EXPECT_EQ(gann.Lines[i].Style, PenStyle::Dot) << i;
}

TEST(ToolPreview, TextAndUnknownKindsShowNothing)
{
    for (int kind : {0, 24, 99}) {
        const Drawn d = Preview(kind, {100, 200}, {200, 100});
        EXPECT_TRUE(d.Lines.empty() && d.Texts.empty() && d.Arcs.empty()) << kind;
    }
}

} // namespace
