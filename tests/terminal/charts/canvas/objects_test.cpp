// The user's drawing objects on the two pane layouts: the record pane of panefixture.h and the
// output pane of outputfixture.h.
#include "outputfixture.h"
#include "panefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Objects drawn on the record pane.
namespace recordpane {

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
    struct Case
    {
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
    struct Case
    {
        const char *name;
        int bar1;
        float value1;
        std::vector<int> arc; // box l, t, r, b, start x, y, end x, y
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

TEST(DrawingObjects, GoldenSectionAndPercentageLevelsOnTheRecordPane)
{
    struct Case
    {
        const char *name;
        XXLine object;
        Lines solid;
        Lines dotted;
        std::vector<std::pair<QString, QPoint>> labels;
    };
    // Base 20 at row 194, top 100 at row 34; a label sits 13 rows above its line.
    const Case cases[] = {
        {"golden section",
         Object(10, 2, 20, 6, 100),
         {{0, 194, 346, 194}, {0, 34, 346, 34}},
         {{0, 156, 346, 156}, {0, 132, 346, 132}, {0, 114, 346, 114}, {0, 95, 346, 95}, {0, 64, 346, 64}},
         {{"  Base 20.000", {2, 181}},
          {"100.0% 100.000", {2, 21}},
          {" 23.6% 38.880", {2, 143}},
          {" 38.2% 50.560", {2, 119}},
          {" 50.0% 60.000", {2, 101}},
          {" 61.8% 69.440", {2, 82}},
          {" 80.9% 84.720", {2, 51}}}},
        {"percentages",
         Object(11, 2, 20, 6, 100),
         {{0, 194, 346, 194}, {0, 34, 346, 34}},
         {{0, 154, 346, 154}, {0, 140, 346, 140}, {0, 114, 346, 114}},
         {{"  Base 20.000", {2, 181}},
          {"100.0% 100.000", {2, 21}},
          {" 25.0% 40.000", {2, 141}},
          {" 33.3% 46.640", {2, 127}},
          {" 50.0% 60.000", {2, 101}}}},
        // A top far above the plot: base and 100 % are drawn all the same; of the ratios only
        // 23.6 % and 38.2 % fall inside (50 % lands on row 14, the top margin itself).
        {"top off the plot",
         Object(10, 2, 20, 6, 200),
         {{0, 194, 346, 194}, {0, -166, 346, -166}},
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
    struct Case
    {
        const char *name;
        XXLine object;
        int first;
        Lines solid;
        Lines dotted;
        std::vector<std::pair<QString, QPoint>> labels;
    };
    // P0 (24, 194), P1 (64, 74): rays end on the top row unless they leave through the right.
    const Case cases[] = {
        {"speed lines",
         Object(19, 2, 20, 6, 80),
         0,
         {{24, 194, 84, 14}},
         {{24, 194, 204, 14}, {24, 194, 114, 14}},
         {{"3:1", {64, 154}}, {"3:2", {64, 114}}}},
        {"speed lines scrolled",
         Object(19, 2, 20, 6, 80),
         1,
         {{14, 194, 74, 14}},
         {{14, 194, 194, 14}, {14, 194, 104, 14}},
         {{"3:1", {54, 154}}, {"3:2", {54, 114}}}},
        {"speed lines from right to left", Object(19, 6, 20, 2, 80), 0, {}, {}, {}},
        {"speed lines on one bar", Object(19, 2, 20, 2, 80), 0, {}, {}, {}},
        {"gann angles",
         Object(20, 2, 20, 6, 80),
         0,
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

} // namespace recordpane

// Objects drawn on the output pane.
namespace outputpane {

// The user's drawing objects, one table per kind, with the pane of outputfixture.h: First 0,
// Spacing 10, Body 8, value range 0 .. 100 between rows 10 and 110.
//   point of bar b and value v: x = trunc(b * 10 + 4) + 10, y = Y(v) = 110 - trunc(v)
//   value at row y: 100 - (y - 10); row of value v: trunc(100 - v) + 10
//   clip (10, 10, 181, 110)

using namespace OutputFixture;

namespace {

XXLine Object(int kind, int bar0, float value0, int bar1, float value1)
{
    XXLine o;
    o.Kind = kind;
    o.Color = 0x00FF00;
    o.BarIndex = {bar0, bar1, 0};
    o.Value = {value0, value1, 0};
    return o;
}

struct Drawn
{
    std::vector<Segment> Lines;
    std::vector<Label> Texts;
    std::vector<CanvasOp> Ops;
};

Drawn DrawObjects(const std::vector<XXLine> &objects, int first = 0)
{
    Pane p(first, 17);
    p.gs.XXLines() = objects;
    p.drawer.DrawObjects(p.drawing);
    return {Lines(p.canvas), Texts(p.canvas), p.canvas.Ops()};
}

// Dotted lines of a drawing, in order.
std::vector<Segment> Dotted(const Drawn &d)
{
    std::vector<Segment> out;
    for (const CanvasOp &op : d.Ops) {
        if (op.Kind == CanvasOpKind::Line && op.Pen.Style == PenStyle::Dot)
            out.push_back({op.X1, op.Y1, op.X2, op.Y2});
    }
    return out;
}

} // namespace

TEST(DrawingObjects, PenFontAndClipOfAnObject)
{
    XXLine o = Object(2, 2, 20, 6, 60);
    o.Style = 2; // dotted
    o.PenWidth = 2;
    o.Color = 0x123456;
    const Drawn d = DrawObjects({o});
    ASSERT_EQ(d.Ops.size(), 1u);
    EXPECT_EQ(d.Ops[0].Pen, (CanvasPen{0x123456, 2, PenStyle::Dot}));
    EXPECT_EQ(d.Ops[0].Brush.Style, BrushStyle::Clear);
    EXPECT_EQ(d.Ops[0].Font.Color, 0x123456u);
    EXPECT_EQ(d.Ops[0].Clip, QRect(10, 10, 171, 100));
}

TEST(DrawingObjects, TrendLinesRunFromTopToBottomOfThePlot)
{
    struct Case
    {
        const char *Name;
        int Bar0;
        float Value0;
        int Bar1;
        float Value1;
        std::vector<Segment> Expected;
    };
    const std::vector<Case> cases = {
        // (34, 90) and (74, 50): slope -1, c = 124
        {"across the plot", 2, 20, 6, 60, {{114, 10, 14, 110}}},
        // (14, 60) and (24, 10): slope -5, c = 130; row 110 would be x = 4, left of the plot
        {"held at the left edge", 0, 50, 1, 100, {{24, 10, 10, 80}}},
        // (154, 50) and (174, 70): slope 1, c = -104; row 110 would be x = 214
        {"held at the right edge", 14, 60, 16, 40, {{114, 10, 181, 77}}},
        {"one price level", 2, 50, 6, 50.5f, {}},
        {"one bar", 3, 20, 3, 60, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DrawObjects({Object(2, c.Bar0, c.Value0, c.Bar1, c.Value1)}).Lines, c.Expected) << c.Name;
}

TEST(DrawingObjects, ArcsInTheFourQuadrantsPassThroughTheSecondPoint)
{
    struct Case
    {
        const char *Name;
        int Bar1;
        float Value1;
        QRect Box; // l, t, r, b as given to the arc (not normalised)
        QPoint Start, End;
    };
    // P0 = bar 4, value 50: (54, 60); P1 two bars and 20 rows away
    const std::vector<Case> cases = {
        {"below and left", 2, 30, QRect(QPoint(34, 60), QPoint(74, 100)), {54, 60}, {54, 100}},
        {"below and right", 6, 30, QRect(QPoint(54, 80), QPoint(94, 40)), {54, 60}, {94, 60}},
        {"above and left", 2, 70, QRect(QPoint(14, 40), QPoint(54, 80)), {54, 60}, {14, 60}},
        {"above and right", 6, 70, QRect(QPoint(74, 60), QPoint(34, 20)), {54, 60}, {54, 20}},
    };
    for (const Case &c : cases) {
        const Drawn d = DrawObjects({Object(7, 4, 50, c.Bar1, c.Value1)});
        ASSERT_EQ(d.Ops.size(), 1u) << c.Name;
        const CanvasOp &arc = d.Ops[0];
        ASSERT_EQ(arc.Kind, CanvasOpKind::Arc) << c.Name;
        EXPECT_EQ(QRect(QPoint(arc.X1, arc.Y1), QPoint(arc.X2, arc.Y2)), c.Box) << c.Name;
        ASSERT_EQ(arc.Extra.size(), 2u);
        EXPECT_EQ(arc.Extra[0], c.Start) << c.Name;
        EXPECT_EQ(arc.Extra[1], c.End) << c.Name;

        // P1 lies on the ellipse of the box and inside the counter-clockwise sweep (as seen on
        // the screen, rows growing downwards) from the start to the end point
        const QPoint p1((c.Bar1 * 10 + 4) + 10, 110 - int(c.Value1));
        const double cx = (arc.X1 + arc.X2) / 2.0;
        const double cy = (arc.Y1 + arc.Y2) / 2.0;
        const double rx = std::abs(arc.X2 - arc.X1) / 2.0;
        const double ry = std::abs(arc.Y2 - arc.Y1) / 2.0;
        EXPECT_NEAR(std::pow((p1.x() - cx) / rx, 2) + std::pow((p1.y() - cy) / ry, 2), 1.0, 1e-9) << c.Name;
        auto angle = [&](QPoint q) {
            const double a = std::atan2(-(q.y() - cy), q.x() - cx) * 180.0 / M_PI;
            return a < 0 ? a + 360.0 : a;
        };
        auto sweep = [](double from, double to) { return std::fmod(to - from + 720.0, 360.0); };
        EXPECT_LT(sweep(angle(c.Start), angle(p1)), sweep(angle(c.Start), angle(c.End))) << c.Name;
    }
}

TEST(DrawingObjects, GoldenSectionAndPercentageLevels)
{
    struct Case
    {
        const char *Name;
        int Kind;
        float Value0, Value1;
        std::vector<int> SolidRows;
        std::vector<int> DottedRows;
        std::vector<Label> Texts;
    };
    // Base and 100% are the values at the points' rows (20.7 sits on row 90, which reads 20);
    // a ratio level v sits on row trunc(100 - v) + 10, drawn only strictly inside the plot;
    // labels at (12, row - 13)
    const std::vector<Case> cases = {
        {"golden section",
         10,
         20.7f,
         60,
         {90, 50},
         {80, 74, 70, 65, 57, 34, 25},
         {{12, 77, "  Base 20.000"},
          {12, 37, "100.0% 60.000"},
          {12, 67, " 23.6% 29.440"},
          {12, 61, " 38.2% 35.280"},
          {12, 57, " 50.0% 40.000"},
          {12, 52, " 61.8% 44.720"},
          {12, 44, " 80.9% 52.360"},
          {12, 21, "138.2% 75.280"},
          {12, 12, "161.8% 84.720"}}},
        // 100% far above the plot: its line and label stay, the ratio levels above the plot go
        {"golden section reaching out of the plot",
         10,
         20,
         150,
         {90, -40},
         {59, 40, 25},
         {{12, 77, "  Base 20.000"},
          {12, -53, "100.0% 150.000"},
          {12, 46, " 23.6% 50.680"},
          {12, 27, " 38.2% 69.660"},
          {12, 12, " 50.0% 85.000"}}},
        {"percentage lines",
         11,
         20,
         60,
         {90, 50},
         {80, 76, 70},
         {{12, 77, "  Base 20.000"},
          {12, 37, "100.0% 60.000"},
          {12, 67, " 25.0% 30.000"},
          {12, 63, " 33.3% 33.320"},
          {12, 57, " 50.0% 40.000"}}},
    };
    for (const Case &c : cases) {
        const Drawn d = DrawObjects({Object(c.Kind, 2, c.Value0, 6, c.Value1)});
        std::vector<int> solid, dotted;
        for (const CanvasOp &op : d.Ops) {
            if (op.Kind != CanvasOpKind::Line)
                continue;
            EXPECT_EQ(op.X1, 10) << c.Name;
            EXPECT_EQ(op.X2, 181) << c.Name;
            EXPECT_EQ(op.Y1, op.Y2) << c.Name;
            (op.Pen.Style == PenStyle::Dot ? dotted : solid).push_back(op.Y1);
        }
        EXPECT_EQ(solid, c.SolidRows) << c.Name;
        EXPECT_EQ(dotted, c.DottedRows) << c.Name;
        EXPECT_EQ(d.Texts, c.Texts) << c.Name;
    }
}

TEST(DrawingObjects, FibonacciZonesFromTheBarOfTheSecondPoint)
{
    struct Case
    {
        const char *Name;
        int Bar1;
        double Spacing;
        int First;
        std::vector<int> Columns;
        std::vector<QString> Numbers;
    };
    const std::vector<Case> cases = {
        // anchor on bar 3's centre less one: x 44; then 0, 1, 2, 4, 7, 12 bars on
        {"two lines labelled 1 on the anchor bar",
         3,
         10,
         0,
         {44, 44, 54, 64, 84, 114, 164},
         {"1", "1", "2", "3", "5", "8", "13"}},
        {"scrolled one bar", 3, 10, 1, {34, 34, 44, 54, 74, 104, 154}, {"1", "1", "2", "3", "5", "8", "13"}},
        // under a pixel per bar the zones step one pixel: the loop ends at the right edge
        {"spacing below one pixel",
         3,
         0.3,
         0,
         {10, 10, 11, 12, 14, 17, 22, 30, 43, 64, 98, 153},
         {"1", "1", "2", "3", "5", "8", "13", "21", "34", "55", "89", "144"}},
    };
    for (const Case &c : cases) {
        Pane p(c.First, 17);
        p.drawing.G.Spacing = c.Spacing;
        p.drawing.G.Body = c.Spacing > 8 ? c.Spacing - 2 : c.Spacing;
        p.gs.Layout().DrawnSpacing = float(c.Spacing);
        p.gs.XXLines() = {Object(17, 0, 50, c.Bar1, 50)};
        p.drawer.DrawObjects(p.drawing);
        std::vector<int> columns;
        for (const Segment &s : Lines(p.canvas)) {
            EXPECT_EQ(s.X1, s.X2) << c.Name;
            EXPECT_EQ(s.Y1, 10) << c.Name;
            EXPECT_EQ(s.Y2, 110) << c.Name;
            columns.push_back(s.X1);
        }
        EXPECT_EQ(columns, c.Columns) << c.Name;
        std::vector<QString> numbers;
        for (const Label &l : Texts(p.canvas)) {
            EXPECT_EQ(l.Y, 10) << c.Name;
            EXPECT_EQ(l.X, columns[numbers.size()] + 2) << c.Name;
            numbers.push_back(l.Text);
        }
        EXPECT_EQ(numbers, c.Numbers) << c.Name;
    }
}

TEST(DrawingObjects, SpeedResistanceLines)
{
    // P0 (34, 90), P1 (74, 30): thirds of -60 rows
    const Drawn d = DrawObjects({Object(19, 2, 20, 6, 80)});
    EXPECT_EQ(d.Texts, (std::vector<Label>{{74, 70, "3:1"}, {74, 50, "3:2"}}));
    // rays end where they leave the clip: slope -0.5 leaves through the right edge
    EXPECT_EQ(Dotted(d), (std::vector<Segment>{{34, 90, 181, 16}, {34, 90, 114, 10}}));
    EXPECT_EQ(d.Lines, (std::vector<Segment>{{34, 90, 181, 16}, {34, 90, 114, 10}, {34, 90, 87, 10}}));
    EXPECT_EQ(d.Ops.back().Pen.Style, PenStyle::Solid);
}

TEST(DrawingObjects, GannAngles)
{
    const Drawn d = DrawObjects({Object(20, 2, 20, 6, 80)});
    // in the object's pen: up from P0 (P1 is higher), right along P0's row, the ray through P1
    const std::vector<Segment> solid = {{34, 90, 34, 10}, {34, 90, 181, 90}, {34, 90, 87, 10}};
    // dotted: through (74, 90 + (-60) div n) for n = 2, 3, 4, 8, then (34 + 40 div n, 30)
    const std::vector<Segment> dotted = {{34, 90, 140, 10}, {34, 90, 181, 16}, {34, 90, 181, 34}, {34, 90, 181, 64},
                                         {34, 90, 60, 10},  {34, 90, 51, 10},  {34, 90, 47, 10},  {34, 90, 40, 10}};
    std::vector<Segment> expected = solid;
    expected.insert(expected.end(), dotted.begin(), dotted.end());
    EXPECT_EQ(d.Lines, expected);
    EXPECT_EQ(Dotted(d), dotted);
    EXPECT_EQ(d.Texts,
              (std::vector<Label>{{74, 60, "2:1"},
                                  {74, 70, "3:1"},
                                  {74, 75, "4:1"},
                                  {74, 83, "8:1"},
                                  {54, 30, "2:1"},
                                  {47, 30, "3:1"},
                                  {44, 30, "4:1"},
                                  {39, 30, "8:1"}}));

    // P1 below P0: the vertical line goes down to the bottom of the clip
    const Drawn down = DrawObjects({Object(20, 2, 80, 6, 20)});
    ASSERT_FALSE(down.Lines.empty());
    EXPECT_EQ(down.Lines[0], (Segment{34, 30, 34, 110}));
}

TEST(DrawingObjects, SpeedLinesAndGannAnglesAreNotDrawnRightToLeft)
{
    for (int kind : {19, 20}) {
        for (int bar1 : {2, 1}) {
            EXPECT_TRUE(DrawObjects({Object(kind, 2, 20, bar1, 80)}).Ops.empty()) << kind << " " << bar1;
        }
    }
}

TEST(DrawingObjects, TextAtTheFirstPointInTheCanvasFont)
{
    XXLine o = Object(24, 3, 40, 0, 0);
    o.Text = "note";
    o.FontSize = 20;
    Pane p(0, 17);
    p.canvas.Font.Size = 7;
    p.gs.XXLines() = {o};
    p.drawer.DrawObjects(p.drawing);
    ASSERT_EQ(Texts(p.canvas), (std::vector<Label>{{44, 70, "note"}}));
    EXPECT_EQ(p.canvas.Ops()[0].Font.Size, 7); // the object's own size is not applied
    EXPECT_EQ(p.canvas.Ops()[0].Font.Color, 0x00FF00u);
}

TEST(DrawingObjects, ScrollingOneBarMovesEveryObjectByTheSpacing)
{
    XXLine text = Object(24, 3, 40, 0, 0);
    text.Text = "t";
    const std::vector<XXLine> objects = {text, Object(7, 4, 50, 2, 30), Object(2, 5, 40, 7, 60), Object(17, 0, 0, 3, 0),
                                         Object(19, 6, 30, 10, 90)};
    const Drawn at0 = DrawObjects(objects, 0);
    const Drawn at1 = DrawObjects(objects, 1);
    ASSERT_EQ(at0.Ops.size(), at1.Ops.size());
    size_t compared = 0;
    for (size_t i = 0; i < at0.Ops.size(); ++i) {
        const CanvasOp &a = at0.Ops[i];
        const CanvasOp &b = at1.Ops[i];
        ASSERT_EQ(a.Kind, b.Kind) << i;
        // ray ends held by the clip's edge do not move sideways
        if (a.X2 == 181 || b.X2 == 181)
            continue;
        EXPECT_EQ(b.X1, a.X1 - 10) << i;
        EXPECT_EQ(b.Y1, a.Y1) << i;
        if (a.Kind != CanvasOpKind::Text) {
            EXPECT_EQ(b.X2, a.X2 - 10) << i;
            EXPECT_EQ(b.Y2, a.Y2) << i;
        }
        for (size_t k = 0; k < a.Extra.size(); ++k)
            EXPECT_EQ(b.Extra[k], a.Extra[k] - QPoint(10, 0)) << i;
        ++compared;
    }
    EXPECT_GE(compared, at0.Ops.size() - 2);
}

} // namespace outputpane
