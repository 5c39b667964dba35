#include "panefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace PaneFixture;

namespace {

// Objects on the record pane: bar b's object column is 10 b + 4 (spacing 10, body 8, First 0),
// the row of value v is 214 - 2 (v - 10); the plot (the clip) is 0 .. 346 by 14 .. 214.
constexpr CanvasColor Yellow = 0x00FFFF;

XXLine Object(int kind, int bar0, float value0, int bar1, float value1)
{
    XXLine o;
    o.Kind = kind;
    o.Color = Yellow;
    o.BarIndex = {bar0, bar1, 0};
    o.Value = {value0, value1, 0};
    o.Text = "note";
    return o;
}

// What the objects drew: the primitives recorded while the plot clip was set.
std::vector<const CanvasOp *> ObjectOps(RecordPane &pane, const XXLine &object, int first = 0, double spacing = 10)
{
    pane.gs.XXLines() = {object};
    pane.gs.Layout().PlotRect = {0, 0, 0, 0};
    const RecordingCanvas &canvas = pane.Draw(first, spacing);
    return Find(canvas, [](const CanvasOp &op) { return !op.Clip.isNull(); });
}

using Lines = std::vector<std::vector<int>>;

Lines LinesOf(const std::vector<const CanvasOp *> &ops, PenStyle style)
{
    Lines out;
    for (const CanvasOp *op : ops) {
        if (op->Kind == CanvasOpKind::Line && op->Pen.Style == style)
            out.push_back({op->X1, op->Y1, op->X2, op->Y2});
    }
    return out;
}

std::vector<std::pair<QString, QPoint>> TextsOf(const std::vector<const CanvasOp *> &ops)
{
    std::vector<std::pair<QString, QPoint>> out;
    for (const CanvasOp *op : ops) {
        if (op->Kind == CanvasOpKind::Text)
            out.push_back({op->Text, QPoint(op->X1, op->Y1)});
    }
    return out;
}

TEST(DrawingObjects, TrendLines)
{
    struct Case {
        const char *name;
        XXLine object;
        int first;
        Lines lines;
    };
    // (24, 114) to (64, 134): slope 0.5, so row 14 lies left of the plot and row 214 at x 224.
    const Case cases[] = {
        {"across the plot", Object(2, 2, 60, 6, 50), 0, {{0, 102, 224, 214}}},
        {"scrolled by one bar", Object(2, 2, 60, 6, 50), 1, {{0, 107, 214, 214}}},
        {"level", Object(2, 2, 60, 6, 60), 0, {}},
        {"on one bar", Object(2, 2, 60, 2, 80), 0, {}},
    };
    for (const Case &c : cases) {
        RecordPane pane(40);
        const auto ops = ObjectOps(pane, c.object, c.first);
        EXPECT_EQ(LinesOf(ops, PenStyle::Solid), c.lines) << c.name;
        for (const CanvasOp *op : ops)
            EXPECT_EQ(op->Pen.Color, Yellow);
    }
}

TEST(DrawingObjects, ArcQuadrantsEndAtTheSecondPoint)
{
    struct Case {
        const char *name;
        int bar1;
        float value1;
        std::vector<int> arc;  // box l, t, r, b, start x, y, end x, y
    };
    // P0 at bar 3, value 60: (34, 114).
    const Case cases[] = {
        {"below left", 1, 40, {14, 114, 54, 194, 34, 114, 34, 194}},
        {"below right", 5, 40, {34, 154, 74, 74, 34, 114, 74, 114}},
        {"above left", 1, 80, {-6, 74, 34, 154, 34, 114, -6, 114}},
        {"above right", 5, 80, {54, 114, 14, 34, 34, 114, 34, 34}},
    };
    for (const Case &c : cases) {
        RecordPane pane(40);
        const auto ops = ObjectOps(pane, Object(7, 3, 60, c.bar1, c.value1));
        ASSERT_EQ(ops.size(), 1u) << c.name;
        const CanvasOp &op = *ops[0];
        ASSERT_EQ(op.Kind, CanvasOpKind::Arc);
        EXPECT_EQ((std::vector<int>{op.X1, op.Y1, op.X2, op.Y2, op.Extra[0].x(), op.Extra[0].y(), op.Extra[1].x(),
                                    op.Extra[1].y()}),
                  c.arc)
            << c.name;
        // The second point lies on the ellipse of the box.
        const double cx = (op.X1 + op.X2) / 2.0;
        const double cy = (op.Y1 + op.Y2) / 2.0;
        const double a = std::abs(op.X2 - op.X1) / 2.0;
        const double b = std::abs(op.Y2 - op.Y1) / 2.0;
        const double x1 = 10 * c.bar1 + 4;
        const double y1 = 214 - 2 * (c.value1 - 10);
        EXPECT_NEAR(std::pow((x1 - cx) / a, 2) + std::pow((y1 - cy) / b, 2), 1.0, 1e-9) << c.name;
    }
}

TEST(DrawingObjects, GoldenSectionAndPercentageLevels)
{
    struct Case {
        const char *name;
        XXLine object;
        Lines solid;
        Lines dotted;
        std::vector<std::pair<QString, QPoint>> labels;
    };
    // Base 20 at row 194, top 100 at row 34; a label sits 13 rows above its line.
    const Case cases[] = {
        {"golden section", Object(10, 2, 20, 6, 100), {{0, 194, 346, 194}, {0, 34, 346, 34}},
         {{0, 156, 346, 156}, {0, 132, 346, 132}, {0, 114, 346, 114}, {0, 95, 346, 95}, {0, 64, 346, 64}},
         {{"  Base 20.000", {2, 181}},
          {"100.0% 100.000", {2, 21}},
          {" 23.6% 38.880", {2, 143}},
          {" 38.2% 50.560", {2, 119}},
          {" 50.0% 60.000", {2, 101}},
          {" 61.8% 69.440", {2, 82}},
          {" 80.9% 84.720", {2, 51}}}},
        {"percentages", Object(11, 2, 20, 6, 100), {{0, 194, 346, 194}, {0, 34, 346, 34}},
         {{0, 154, 346, 154}, {0, 140, 346, 140}, {0, 114, 346, 114}},
         {{"  Base 20.000", {2, 181}},
          {"100.0% 100.000", {2, 21}},
          {" 25.0% 40.000", {2, 141}},
          {" 33.3% 46.640", {2, 127}},
          {" 50.0% 60.000", {2, 101}}}},
        // A top far above the plot: base and 100 % are drawn all the same; of the ratios only
        // 23.6 % and 38.2 % fall inside (50 % lands on row 14, the top margin itself).
        {"top off the plot", Object(10, 2, 20, 6, 200), {{0, 194, 346, 194}, {0, -166, 346, -166}},
         {{0, 109, 346, 109}, {0, 56, 346, 56}},
         {{"  Base 20.000", {2, 181}},
          {"100.0% 200.000", {2, -179}},
          {" 23.6% 62.480", {2, 96}},
          {" 38.2% 88.760", {2, 43}}}},
    };
    for (const Case &c : cases) {
        RecordPane pane(40);
        const auto ops = ObjectOps(pane, c.object);
        EXPECT_EQ(LinesOf(ops, PenStyle::Solid), c.solid) << c.name;
        EXPECT_EQ(LinesOf(ops, PenStyle::Dot), c.dotted) << c.name;
        EXPECT_EQ(TextsOf(ops), c.labels) << c.name;
    }
}

TEST(DrawingObjects, FibonacciZonesStartTwiceOnTheAnchorBar)
{
    RecordPane pane(40);
    const auto ops = ObjectOps(pane, Object(17, 0, 50, 3, 50));
    Lines expectedLines;
    std::vector<std::pair<QString, QPoint>> expectedLabels;
    const int xs[] = {34, 34, 44, 54, 74, 104, 154, 234};
    const char *fs[] = {"1", "1", "2", "3", "5", "8", "13", "21"};
    for (int i = 0; i < 8; ++i) {
        expectedLines.push_back({xs[i], 14, xs[i], 214});
        expectedLabels.push_back({QString::fromLatin1(fs[i]), QPoint(xs[i] + 2, 14)});
    }
    EXPECT_EQ(LinesOf(ops, PenStyle::Solid), expectedLines);
    EXPECT_EQ(TextsOf(ops), expectedLabels);

    // Less than a pixel per bar still walks at least a pixel per zone and ends.
    const auto dense = ObjectOps(pane, Object(17, 0, 50, 3, 50), 0, 0.25);
    EXPECT_FALSE(dense.empty());
    EXPECT_LT(dense.size(), 100u);
}

TEST(DrawingObjects, SpeedLinesAndGannAnglesFromLeftToRight)
{
    struct Case {
        const char *name;
        XXLine object;
        int first;
        Lines solid;
        Lines dotted;
        std::vector<std::pair<QString, QPoint>> labels;
    };
    // P0 (24, 194), P1 (64, 74): rays end on the top row unless they leave through the right.
    const Case cases[] = {
        {"speed lines", Object(19, 2, 20, 6, 80), 0, {{24, 194, 84, 14}}, {{24, 194, 204, 14}, {24, 194, 114, 14}},
         {{"3:1", {64, 154}}, {"3:2", {64, 114}}}},
        {"speed lines scrolled", Object(19, 2, 20, 6, 80), 1, {{14, 194, 74, 14}},
         {{14, 194, 194, 14}, {14, 194, 104, 14}}, {{"3:1", {54, 154}}, {"3:2", {54, 114}}}},
        {"speed lines from right to left", Object(19, 6, 20, 2, 80), 0, {}, {}, {}},
        {"speed lines on one bar", Object(19, 2, 20, 2, 80), 0, {}, {}, {}},
        {"gann angles", Object(20, 2, 20, 6, 80), 0,
         {{24, 194, 24, 14}, {24, 194, 346, 194}, {24, 194, 84, 14}},
         {{24, 194, 144, 14},
          {24, 194, 204, 14},
          {24, 194, 264, 14},
          {24, 194, 346, 73},
          {24, 194, 54, 14},
          {24, 194, 43, 14},
          {24, 194, 39, 14},
          {24, 194, 31, 14}},
         {{"2:1", {64, 134}},
          {"3:1", {64, 154}},
          {"4:1", {64, 164}},
          {"8:1", {64, 179}},
          {"2:1", {44, 74}},
          {"3:1", {37, 74}},
          {"4:1", {34, 74}},
          {"8:1", {29, 74}}}},
        {"gann angles from right to left", Object(20, 6, 20, 2, 80), 0, {}, {}, {}},
    };
    for (const Case &c : cases) {
        RecordPane pane(40);
        const auto ops = ObjectOps(pane, c.object, c.first);
        EXPECT_EQ(LinesOf(ops, PenStyle::Solid), c.solid) << c.name;
        EXPECT_EQ(LinesOf(ops, PenStyle::Dot), c.dotted) << c.name;
        EXPECT_EQ(TextsOf(ops), c.labels) << c.name;
    }
}

TEST(DrawingObjects, TextsMoveWithScrollingAndClearHotObject)
{
    RecordPane pane(40);
    pane.gs.Layout().HotXXLine = 5;
    for (int first : {0, 1, 2}) {
        const auto ops = ObjectOps(pane, Object(24, 2, 20, 0, 0), first);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0]->Text, QStringLiteral("note"));
        EXPECT_EQ(QPoint(ops[0]->X1, ops[0]->Y1), QPoint(24 - 10 * first, 194));
        EXPECT_EQ(ops[0]->Font.Color, Yellow);
        EXPECT_EQ(ops[0]->Clip, QRect(0, 14, 346, 200));
    }
    EXPECT_EQ(pane.gs.Layout().HotXXLine, 0);
    pane.gs.Display().ShowXXLines = false;
    pane.gs.Layout().PlotRect = {0, 0, 0, 0};
    const RecordingCanvas &hidden = pane.Draw();
    EXPECT_TRUE(Find(hidden, [](const CanvasOp &op) { return !op.Clip.isNull(); }).empty());
}

} // namespace
