// The output records of a formula run on a pane: how a record is taken apart, the style
// keywords, and what each record kind draws, with the legend entry after it.
#include "outputfixture.h"

#include "terminal/charts/canvas/outputprimitives.h"
#include "terminal/charts/canvas/outputrecord.h"

#include <gtest/gtest.h>

using namespace OutputFixture;

namespace {

// Colours have blue in the high byte and red in the low one, so Red is 0x0000FF, Blue is 0xFF0000,
// and Yellow, red with green, is 0x00FFFF.
constexpr CanvasColor White = 0xFFFFFF;
constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor Blue = 0xFF0000;
constexpr CanvasColor Green = 0x00FF00;
constexpr CanvasColor Yellow = 0x00FFFF;

// Args holds the expected arguments in order without the kind. Args[0] is compared with Arg(1),
// because the record counts its arguments from 1.
struct SplitCase {
    std::string Record;
    std::string Kind;
    std::vector<std::string> Args;
    std::string Style;
};

class RecordSplit : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(RecordSplit, KindArgumentsAndStyle)
{
    const SplitCase &c = GetParam();
    const OutputRecord r = OutputRecord::Parse(c.Record);
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Style, c.Style);
    // The loop covers the listed arguments, and the two checks after it cover the positions on
    // either side. Arg gives an empty string outside the range, so an absent argument cannot be
    // told from an empty one by its text.
    for (size_t k = 0; k < c.Args.size(); ++k) {
        EXPECT_EQ(r.Arg(int(k) + 1), c.Args[k]) << "argument " << k + 1;
    }
    EXPECT_EQ(r.Arg(int(c.Args.size()) + 1), "");
    EXPECT_EQ(r.Arg(0), "");
}

// The kind ends at "=", arguments are cut at commas, and "::" starts the style, which is kept raw
// with its trailing comma. An empty argument keeps its place: in "ployline=c,,p" the p is argument
// 3. Quotes stay part of the argument, and a "::" between them does not start a style.
INSTANTIATE_TEST_SUITE_P(Cases, RecordSplit, ::testing::Values(
    SplitCase{"syline=ma5::colorred,linethick2", "syline", {"ma5"}, "colorred,linethick2"},
    SplitCase{"syline=50::colorwhite,", "syline", {"50"}, "colorwhite,"},
    SplitCase{"syline=a::", "syline", {"a"}, ""},
    SplitCase{"stickline=l_0_0,o,c,8,0", "stickline", {"l_0_0", "o", "c", "8", "0"}, ""},
    // quotes protect the separators inside a text
    SplitCase{"drawtext=l_0_0,h,'a:b=c,d)'", "drawtext", {"l_0_0", "h", "'a:b=c,d)'"}, ""},
    SplitCase{"drawtext=c,l,'x::y'", "drawtext", {"c", "l", "'x::y'"}, ""},
    SplitCase{"ployline=c,,p", "ployline", {"c", "", "p"}, ""},
    SplitCase{"btx", "btx", {}, ""},
    SplitCase{"", "", {}, ""}));

namespace {

// The pen, width and dash expected after the style has been applied to a canvas that was set up
// differently before.
struct StyleCase {
    std::string Style;
    CanvasColor Pen;
    int Width;
    PenStyle Dash;
    CanvasColor Font;  // the font colour; 0x123456 is the one set before
};

class LineStyle : public ::testing::TestWithParam<StyleCase> {};

} // namespace

TEST_P(LineStyle, ResetsThenAppliesEachItem)
{
    const StyleCase &c = GetParam();
    TGS gs;
    RecordingCanvas canvas(10, 10);
    // Pen, brush and font start with values that no default gives, so a setting left over from the
    // previous record shows up. The pen and brush must be reset, but the font colour must survive
    // unless the style names a colour.
    canvas.SetPen(0x654321, 5, PenStyle::DashDot);
    canvas.SetBrush(0x111111);
    canvas.Font.Color = 0x123456;
    OutputPrimitives::ApplyLineStyle(gs, canvas, c.Style);
    EXPECT_EQ(canvas.Pen.Color, c.Pen);
    EXPECT_EQ(canvas.Pen.Width, c.Width);
    EXPECT_EQ(canvas.Pen.Style, c.Dash);
    EXPECT_EQ(canvas.Font.Color, c.Font);
    // Holds for each style in the table, including the empty one: applying a line style leaves a
    // clear brush behind.
    EXPECT_EQ(canvas.Brush.Style, BrushStyle::Clear);
}

// Items are applied from left to right and a later one replaces an earlier one of the same sort,
// so "linethick9,linethick4" ends at width 4. A colour item sets the pen and the font together.
// The digits in "color0000ff" are read in canvas order, blue first, and therefore give red.
INSTANTIATE_TEST_SUITE_P(Cases, LineStyle, ::testing::Values(
    StyleCase{"", White, 1, PenStyle::Solid, 0x123456},
    StyleCase{"colorred", Red, 1, PenStyle::Solid, Red},
    StyleCase{"color0000ff", Red, 1, PenStyle::Solid, Red},
    StyleCase{"linethick3", White, 3, PenStyle::Solid, 0x123456},
    StyleCase{"linethick0", White, 1, PenStyle::Solid, 0x123456},   // 0 leaves the width
    StyleCase{"linethick12", White, 1, PenStyle::Solid, 0x123456},  // only the first digit counts
    StyleCase{"linethick", White, 1, PenStyle::Solid, 0x123456},
    StyleCase{"linethick9,linethick4", White, 4, PenStyle::Solid, 0x123456},
    StyleCase{"linedash", White, 1, PenStyle::Dash, 0x123456},
    StyleCase{"linedot", White, 1, PenStyle::Dot, 0x123456},
    StyleCase{"linedashdot", White, 1, PenStyle::DashDot, 0x123456},
    StyleCase{"linedashdotdot", White, 1, PenStyle::DashDotDot, 0x123456},
    StyleCase{"linedashdotdot,linedot", White, 1, PenStyle::Dot, 0x123456},
    // every item that starts with "color" is a colour: "colorstick" resolves to white
    StyleCase{"colorred,colorstick", White, 1, PenStyle::Solid, White},
    StyleCase{"colorred,", Red, 1, PenStyle::Solid, Red},
    // an empty item ends the list
    StyleCase{",colorred", White, 1, PenStyle::Solid, 0x123456},
    StyleCase{"linethick2,,colorred", White, 2, PenStyle::Solid, 0x123456},
    // blanks cut items as commas do
    StyleCase{"colorblue linethick2", Blue, 2, PenStyle::Solid, Blue},
    // other items are ignored
    StyleCase{"stick,colorgreen,dotline", Green, 1, PenStyle::Solid, Green}));

TEST(OutputRecords, SylineJoinsTheVisibleBarsOrDrawsAConstantLevel)
{
    // Bars 1 .. 3 are visible. Their centres are at x = 15, 25, 35 and a value v lies on row 110 -
    // v, so 20, 30, 40 give rows 90, 80, 70.
    Pane p(1, 4);
    Series(p.gs, "a", {10, 20, 30, 40});
    p.gs.AddOutput("syline=a::colorred");
    p.gs.AddOutput("syline=50::colorwhite");
    p.gs.AddOutput("syline=nosuch::colorblue");
    p.DrawRecords();
    // Three points make two segments, bar 0 is not joined in, and the constant 50 becomes one line
    // on row 60 across the plot from 10 to 180. The record with the unknown name adds nothing.
    EXPECT_EQ(Lines(p.canvas), (std::vector<Segment>{{15, 90, 25, 80}, {25, 80, 35, 70}, {10, 60, 180, 60}}));
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Pen.Color, Red);
    EXPECT_EQ(lines[2].Pen.Color, White);
}

TEST(OutputRecords, BarsPastTheEndOfASeriesHaveNoValue)
{
    // the no-value marker -10000000 sits far below the plot (row 110 + 10000000), not on the
    // zero row 110 that a read of 0 would give
    Pane p(0, 4);
    // Two values for four visible bars: bars 2 and 3 have no entry, so the line drops from bar 1
    // to the marker's row and runs on there.
    Series(p.gs, "a", {10, 20});
    p.gs.AddOutput("syline=a::colorred");
    p.DrawRecords();
    EXPECT_EQ(Lines(p.canvas),
              (std::vector<Segment>{{15, 100, 25, 90}, {25, 90, 35, 10000110}, {35, 10000110, 45, 10000110}}));
}

TEST(OutputRecords, BarBoxesWithGradients)
{
    // a twr box with gradients on: the strip stretched over the box and a line in the box's
    // colour along its bottom row; a box under two pixels wide is filled instead
    for (double body : {8.0, 1.0}) {
        // The first visible bar has no box, so the one expected belongs to bar 1. It spans 4 to 6,
        // rows 106 and 104, and starts at x = 20.
        Pane p(0, 2);
        p.drawing.G.Body = body;
        p.gs.Display().ShowBar3d = true;
        Series(p.gs, "s", {4, 6});
        p.gs.AddOutput("twr=s");
        p.DrawRecords();
        // The right edge follows the body width: 28 for a body of 8 and 21 for a body of 1, where
        // the box is too narrow for a gradient.
        const int right = 20 + int(body);
        if (body >= 2) {
            const std::vector<CanvasOp> strips = Ops(p.canvas, CanvasOpKind::StretchDraw);
            ASSERT_EQ(strips.size(), 1u);
            EXPECT_EQ((Segment{strips[0].X1, strips[0].Y1, strips[0].X2, strips[0].Y2}), (Segment{20, 104, right, 106}));
            // The strip is a single row high. Stretching it to the box repeats that row downwards,
            // so the shading runs from left to right.
            EXPECT_EQ(strips[0].ImageSize.height(), 1);
            const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ((Segment{lines[0].X1, lines[0].Y1, lines[0].X2, lines[0].Y2}), (Segment{20, 106, right - 1, 106}));
            EXPECT_EQ(lines[0].Pen.Color, Red);
            EXPECT_TRUE(Fills(p.canvas).empty());
        } else {
            EXPECT_EQ(Fills(p.canvas), (std::vector<Box>{{20, 104, right, 106, Red}}));
            EXPECT_TRUE(Ops(p.canvas, CanvasOpKind::StretchDraw).empty());
        }
    }
}

TEST(OutputRecords, LegendEntriesFollowTheTitleThreePixelsApart)
{
    struct Case {
        const char *Name;
        bool ShowCursor;
        int CrossPos;
        std::vector<Label> Expected;
    };
    // "%5.2f" of the value; 6 pixels per character; the title is 30 pixels wide
    const std::vector<Case> cases = {
        {"last bar without a cursor", false, 25, {{42, 2, "A: 4.00"}, {87, 2, "B:40.00"}}},
        {"bar under the cursor", true, 25, {{42, 2, "A: 2.00"}, {87, 2, "B:20.00"}}},
        {"no cross-hair", true, -1, {{42, 2, "A: 4.00"}, {87, 2, "B:40.00"}}},
        {"cursor past the bars", true, 170, {{42, 2, "A: 4.00"}, {87, 2, "B:40.00"}}},
    };
    for (const Case &c : cases) {
        Pane p(0, 4);
        p.gs.Display().ShowTop = true;
        p.gs.Display().ShowCursor = c.ShowCursor;
        // Position 25 falls in bar 1, which covers x = 20 .. 29, so the legend shows the second
        // values. Position 170 would be bar 16 of a pane with four, and the last bar is used
        // instead, as with -1.
        p.drawing.G.CrossPos = c.CrossPos;
        p.drawing.LegendX = 30;
        Series(p.gs, "a", {1, 2, 3, 4});
        Series(p.gs, "b", {10, 20, 30, 40});
        p.gs.AddOutput("syline=a::colorred");
        p.gs.AddOutput("syline=b::colorgreen");
        p.DrawRecords();
        EXPECT_EQ(Texts(p.canvas), c.Expected) << c.Name;
        const std::vector<CanvasOp> texts = Ops(p.canvas, CanvasOpKind::Text);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].Font.Color, Red) << c.Name;
        EXPECT_EQ(texts[1].Font.Color, Green) << c.Name;
        // LegendX is moved on by the width of each entry and 3 pixels, so the next record, or
        // whatever is drawn after them, continues from there.
        EXPECT_EQ(p.drawing.LegendX, 30 + 42 + 3 + 42 + 3) << c.Name;
    }
}

TEST(OutputRecords, WhichRecordsGetALegend)
{
    Pane p(0, 2);
    p.gs.Display().ShowTop = true;
    Series(p.gs, "ma5", {1, 2});
    Input(p.gs, "high", {5, 6});
    Input(p.gs, "low", {1, 2});
    Input(p.gs, "open", {2, 3});
    Input(p.gs, "close", {3, 4});
    p.gs.AddOutput("syline=ma5::colorred");            // named output: "MA5:"
    p.gs.AddOutput("syline=7::colorred");              // constant level: none
    p.gs.AddOutput("drawkline=high,low,open,close");   // candles: none
    p.gs.AddOutput("ployline=nosuch,ma5");             // skipped with its legend
    p.gs.AddOutput("somekind=ma5");                    // unknown kind: draws nothing, legend kept
    p.gs.AddOutput("stickline=ma5,ma5,colorred,colorred");  // argument 1 is a series
    p.DrawRecords();
    std::vector<QString> legends;
    // Legends are written on row 2. Filtering by the row keeps other texts that a record may write
    // in the plot out of the count.
    for (const Label &l : Texts(p.canvas)) {
        if (l.Y == 2)
            legends.push_back(l.Text);
    }
    // The three entries come from the syline, the unknown kind and the stickline, in the order of
    // the records. Each shows 2.00, the value of ma5 in the last bar.
    EXPECT_EQ(legends, (std::vector<QString>{"MA5: 2.00", "MA5: 2.00", "MA5: 2.00"}));

    Pane hidden(0, 2);
    Series(hidden.gs, "ma5", {1, 2});
    hidden.gs.AddOutput("syline=ma5::colorred");
    hidden.DrawRecords();
    EXPECT_TRUE(Texts(hidden.canvas).empty());  // no title line, no legend
}

TEST(OutputRecords, EachRecordStartsSolidAndThinButKeepsThePenColour)
{
    Pane p(0, 2);
    p.gs.Display().ShowTop = true;
    Series(p.gs, "a", {10, 20});
    // The condition is 0 in both bars, so the icon record draws no icon but still writes its
    // legend from argument 1. That text shows which pen colour the record found.
    Series(p.gs, "c", {0, 0});
    p.gs.AddOutput("syline=a::colorred,linethick3,linedash");
    p.gs.AddOutput("drawicon=c,a,1");
    p.gs.AddOutput("stickline=a,c,colorblue,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> texts = Ops(p.canvas, CanvasOpKind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].Text, "C: 0.00");
    EXPECT_EQ(texts[1].Font.Color, Red);  // the icon record did not reset the pen colour
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_FALSE(lines.empty());
    // The first line recorded belongs to the syline and the last to the sticks. If the width or
    // dash were not reset in between, the sticks would come out thick and dashed.
    EXPECT_EQ(lines.front().Pen.Width, 3);  // the dashed thick line of the first record
    EXPECT_EQ(lines.front().Pen.Style, PenStyle::Dash);
    EXPECT_EQ(lines.back().Pen.Width, 1);   // the sticks
    EXPECT_EQ(lines.back().Pen.Style, PenStyle::Solid);
    EXPECT_EQ(lines.back().Pen.Color, Blue);
}

TEST(OutputRecords, PloylineStartRules)
{
    struct Case {
        const char *Name;
        std::vector<double> Condition;
        std::vector<Segment> Expected;
    };
    // bars 3 .. 6 visible; xc(b) = (b - 3) * 10 + 15, prices 10 * (b + 1): Y = 100 - 10 b
    const std::vector<Case> cases = {
        {"true bar before the first visible", {0, 1, 0, 0, 0, 1, 0, 1}, {{-5, 90, 35, 50}}},
        {"the first visible bar itself starts", {0, 0, 0, 1, 0, 1, 0, 0}, {{15, 70, 35, 50}}},
        {"none before: starts at the first visible true bar", {0, 0, 0, 0, 1, 0, 1, 0}, {{25, 60, 45, 40}}},
        {"any value other than 0 counts", {2, 0, 0, 0, -1, 0, 0.5, 0}, {{-15, 100, 25, 60}, {25, 60, 45, 40}}},
        {"none at all", {0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        Pane p(3, 7);
        Series(p.gs, "c", c.Condition);
        Series(p.gs, "p", {10, 20, 30, 40, 50, 60, 70, 80});
        // The pen is made red first so that the white expected below proves the record sets its
        // own colour instead of using the one it finds.
        p.canvas.SetPen(Red);
        p.gs.AddOutput("ployline=c,p");
        p.DrawRecords();
        EXPECT_EQ(Lines(p.canvas), c.Expected) << c.Name;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Line)) {
            EXPECT_EQ(op.Pen.Color, White) << c.Name;
        }
    }
}

TEST(OutputRecords, SticksTakeTheFirstColourOnlyWhenAIsAboveB)
{
    Pane p(0, 3);
    Series(p.gs, "a", {30, 10, 20});
    Series(p.gs, "b", {10, 30, 20});
    p.gs.AddOutput("stickline=a,b,colorred,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    // A stick stands at x + 4, the middle of a body of 8, and runs from the row of a to the row of
    // b. In bar 2 both are 20: the comparison is strict, so the second colour is used and the line
    // has no length.
    const std::vector<std::pair<Segment, CanvasColor>> expected = {
        {{14, 80, 14, 100}, Red}, {{24, 100, 24, 80}, Blue}, {{34, 90, 34, 90}, Blue}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((Segment{lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2}), expected[i].first) << i;
        EXPECT_EQ(lines[i].Pen.Color, expected[i].second) << i;
    }
}

TEST(OutputRecords, IconsAndTextsOnlyWhereTheConditionIsExactlyOne)
{
    // conditions 1, 2, 0.5, 1, 0: only bars 0 and 3
    Pane p(0, 5);
    // The test here is equality with 1, stricter than for ployline, where 2, -1 or 0.5 count as
    // true as well.
    Series(p.gs, "c", {1, 2, 0.5, 1, 0});
    Series(p.gs, "p", {10, 20, 30, 40, 50});
    p.gs.AddOutput("drawicon=c,p,1");
    p.gs.AddOutput("drawicon=c,p,22");  // no such icon: nothing
    // "01" draws nothing either, so the icon argument is not simply turned into a number. Both
    // icons expected below come from the first record.
    p.gs.AddOutput("drawicon=c,p,01");
    p.gs.AddOutput("drawtext=c,p,'hi'");
    p.DrawRecords();
    const std::vector<CanvasOp> icons = Ops(p.canvas, CanvasOpKind::Draw);
    ASSERT_EQ(icons.size(), 2u);
    // The top left corner of the icon lies at the left edge of the bar and the row of the price:
    // bar 0 with 10 gives (10, 100), bar 3 with 40 gives (40, 70).
    EXPECT_EQ(QPoint(icons[0].X1, icons[0].Y1), QPoint(10, 100));
    EXPECT_EQ(QPoint(icons[1].X1, icons[1].Y1), QPoint(40, 70));
    EXPECT_EQ(icons[0].ImageSize, QSize(16, 16));
    // the text as the record holds it
    EXPECT_EQ(Texts(p.canvas), (std::vector<Label>{{10, 100, "'hi'"}, {40, 70, "'hi'"}}));
}

TEST(OutputRecords, DrawtextWritesInTheFontColourTheEarlierStepsLeft)
{
    struct Case {
        const char *Name;
        std::vector<std::string> Records;
        bool ShowTop;
        CanvasColor Expected;
    };
    const std::vector<Case> cases = {
        {"nothing before: the caller's font colour", {"drawtext=c,a,'x'"}, false, 0x123456},
        {"an output line's colour style", {"syline=a::coloryellow", "drawtext=c,a,'x'"}, false, Yellow},
        // the legend takes the pen colour, which the next record does not reset
        {"after a legend", {"stickline=a,a,colorred,colorred", "drawtext=c,a,'x'"}, true, Red},
    };
    for (const Case &c : cases) {
        Pane p(0, 2);
        p.gs.Display().ShowTop = c.ShowTop;
        // A font colour that none of the styles gives, so the first case can show that drawtext
        // leaves the font as it was.
        p.canvas.Font.Color = 0x123456;
        Series(p.gs, "a", {10, 20});
        Series(p.gs, "c", {1, 0});
        for (const std::string &r : c.Records)
            p.gs.AddOutput(r);
        p.DrawRecords();
        std::vector<CanvasOp> texts;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Text)) {
            // With the title line on, legend entries are recorded as texts too. Keeping just the
            // quoted text of the record leaves the one under test, written in bar 0 where the
            // condition is 1.
            if (op.Text == "'x'")
                texts.push_back(op);
        }
        ASSERT_EQ(texts.size(), 1u) << c.Name;
        EXPECT_EQ(texts[0].Font.Color, c.Expected) << c.Name;
        EXPECT_EQ(QPoint(texts[0].X1, texts[0].Y1), QPoint(10, 100)) << c.Name;
    }
}

TEST(OutputRecords, PartlineColoursEachSegmentByItsEnd)
{
    Pane p(0, 5);
    Series(p.gs, "s", {10, 20, 15, 15, 30});
    p.gs.AddOutput("partline=s,colorred,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    // A segment compares the value at its end with the one at its start: 10 to 20 rises and takes
    // the first colour, 20 to 15 falls and takes the second. The level piece from 15 to 15 takes
    // the second as well.
    const std::vector<std::pair<Segment, CanvasColor>> expected = {
        {{15, 100, 25, 90}, Red}, {{25, 90, 35, 95}, Blue}, {{35, 95, 45, 95}, Blue}, {{45, 95, 55, 80}, Red}};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((Segment{lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2}), expected[i].first) << i;
        EXPECT_EQ(lines[i].Pen.Color, expected[i].second) << i;
    }
}

TEST(OutputRecords, VolumeSticks)
{
    struct Op {
        CanvasOpKind Kind;
        int X1, Y1, X2, Y2;
        CanvasColor Pen;
    };
    struct Case {
        const char *Name;
        bool Bar3d;
        bool Intraday;
        double Spacing;
        std::vector<Op> Expected;
    };
    // volumes 50, 30, 0 over the base row 110; bar 0 rises, bar 1 falls, bar 2 is flat
    const std::vector<Case> cases = {
        {"boxes", false, false, 10,
         {{CanvasOpKind::Rectangle, 10, 60, 18, 110, Red}, {CanvasOpKind::Rectangle, 20, 80, 28, 110, Blue},
          {CanvasOpKind::Rectangle, 30, 110, 38, 110, Blue}}},
        {"intraday volume pane", false, true, 10,
         {{CanvasOpKind::Line, 14, 59, 14, 109, Red}, {CanvasOpKind::Line, 24, 79, 24, 109, Blue},
          {CanvasOpKind::Line, 34, 109, 34, 109, Blue}}},
        {"gradients", true, false, 10,
         {{CanvasOpKind::StretchDraw, 10, 60, 18, 110, Red}, {CanvasOpKind::StretchDraw, 20, 80, 28, 110, Blue},
          {CanvasOpKind::Line, 30, 110, 38, 110, Blue}}},
        {"below a pixel per bar", false, false, 0.5,
         {{CanvasOpKind::Line, 10, 60, 10, 110, Red}, {CanvasOpKind::Line, 10, 80, 10, 110, Blue},
          {CanvasOpKind::Line, 11, 110, 11, 110, Blue}}},
    };
    for (const Case &c : cases) {
        Pane p(0, 3);
        p.drawing.G.Spacing = c.Spacing;
        // Below one pixel per bar the body shrinks with the spacing. Left at 8 it would overlap
        // many bars.
        p.drawing.G.Body = c.Spacing < 1 ? c.Spacing : 8;
        p.gs.Display().ShowBar3d = c.Bar3d;
        p.gs.Display().Intraday = c.Intraday;
        Series(p.gs, "v", {50, 30, 0});
        Series(p.gs, "o", {10, 20, 5});
        Series(p.gs, "c", {20, 10, 5});
        p.gs.AddOutput("volstick=v,o,c,colorred,colorblue");
        p.DrawRecords();
        std::vector<CanvasOp> ops;
        for (const CanvasOp &op : p.canvas.Ops()) {
            if (op.Kind == CanvasOpKind::Line || op.Kind == CanvasOpKind::Rectangle || op.Kind == CanvasOpKind::StretchDraw)
                ops.push_back(op);
        }
        ASSERT_EQ(ops.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op &e = c.Expected[i];
            EXPECT_EQ(ops[i].Kind, e.Kind) << c.Name << " " << i;
            EXPECT_EQ((Segment{ops[i].X1, ops[i].Y1, ops[i].X2, ops[i].Y2}), (Segment{e.X1, e.Y1, e.X2, e.Y2}))
                << c.Name << " " << i;
            // A stretched strip is an image and not a pen stroke, so the colour given in the table
            // for those entries is not compared.
            if (e.Kind != CanvasOpKind::StretchDraw) {
                EXPECT_EQ(ops[i].Pen.Color, e.Pen) << c.Name << " " << i;
            }
        }
        // These two checks apply to the boxes case alone, since the brush says nothing about a bar
        // drawn as a line or a strip.
        if (!c.Bar3d && !c.Intraday && c.Spacing >= 1) {
            EXPECT_EQ(ops[0].Brush.Color, Background);  // a rising bar is hollow
            EXPECT_EQ(ops[1].Brush.Color, Blue);
        }
    }
}

TEST(OutputRecords, ColourSticksFromTheZeroRow)
{
    for (bool bar3d : {false, true}) {
        Pane p(0, 3);
        p.gs.Display().ShowBar3d = bar3d;
        // One value above zero, one below and one on it. Row 110 stands for 0, so 20 reaches up to
        // row 90 and -10 down to row 120.
        Series(p.gs, "s", {20, -10, 0});
        p.gs.AddOutput("colorstick=s,colorred,colorblue");
        p.DrawRecords();
        std::vector<CanvasOp> ops;
        for (const CanvasOp &op : p.canvas.Ops()) {
            if (op.Kind == CanvasOpKind::Line || op.Kind == CanvasOpKind::StretchDraw)
                ops.push_back(op);
        }
        // Four operations: the white zero line first, then one per bar. Drawn first, the zero line
        // lies beneath the sticks.
        ASSERT_EQ(ops.size(), 4u) << bar3d;
        EXPECT_EQ((Segment{ops[0].X1, ops[0].Y1, ops[0].X2, ops[0].Y2}), (Segment{10, 110, 180, 110}));
        EXPECT_EQ(ops[0].Pen.Color, White);
        if (!bar3d) {
            EXPECT_EQ((Segment{ops[1].X1, ops[1].Y1, ops[1].X2, ops[1].Y2}), (Segment{14, 90, 14, 110}));
            EXPECT_EQ(ops[1].Pen.Color, Red);
            EXPECT_EQ((Segment{ops[2].X1, ops[2].Y1, ops[2].X2, ops[2].Y2}), (Segment{24, 120, 24, 110}));
            EXPECT_EQ(ops[2].Pen.Color, Blue);
            EXPECT_EQ(ops[3].Pen.Color, Blue);  // zero is not above zero
        } else {
            EXPECT_EQ(ops[1].Kind, CanvasOpKind::StretchDraw);
            EXPECT_EQ((Segment{ops[1].X1, ops[1].Y1, ops[1].X2, ops[1].Y2}), (Segment{10, 90, 18, 110}));
            EXPECT_EQ(ops[2].Kind, CanvasOpKind::StretchDraw);
            // For a negative value the first row is the larger one, 120 against 110. The rectangle
            // is passed on upside down and not put in order.
            EXPECT_EQ((Segment{ops[2].X1, ops[2].Y1, ops[2].X2, ops[2].Y2}), (Segment{20, 120, 28, 110}));
            EXPECT_EQ(ops[3].Kind, CanvasOpKind::Line);  // on the zero row: a line across the body
            EXPECT_EQ((Segment{ops[3].X1, ops[3].Y1, ops[3].X2, ops[3].Y2}), (Segment{30, 110, 38, 110}));
            EXPECT_EQ(ops[3].Pen.Color, Blue);
        }
    }
}

TEST(OutputRecords, TwrTurnBoxesWaitForTheThirdVisibleBar)
{
    struct Case {
        int First;
        std::vector<Box> Expected;
    };
    // s = 5, 3, 4, 6, 2, 7, 7; rows Y(v) = 110 - v; red $0000FF, green $00FF00
    const std::vector<Case> cases = {
        {2, {{20, 104, 28, 106, Red}, {30, 108, 38, 104, Green},
             {40, 103, 48, 108, Red}, {40, 108, 48, 103, Green},  // bar 5: First + 3, a turn box
             {50, 102, 58, 103, Red}}},                           // equal values: one row higher
        // scrolled one bar back, bar 4 is First + 3 and gets the turn box it had not before
        {1, {{20, 106, 28, 107, Red}, {30, 104, 38, 106, Red},
             {40, 108, 48, 104, Green}, {40, 104, 48, 106, Red},
             {50, 103, 58, 108, Red}, {50, 108, 58, 103, Green},
             {60, 102, 68, 103, Red}}},
    };
    for (const Case &c : cases) {
        Pane p(c.First, 7);
        Series(p.gs, "s", {5, 3, 4, 6, 2, 7, 7});
        p.gs.AddOutput("twr=s");
        p.DrawRecords();
        EXPECT_EQ(Fills(p.canvas), c.Expected) << "First " << c.First;
    }
}

TEST(OutputRecords, BtxBoxesOverFiveBarWindows)
{
    // s = 1, 2, 3, 4, 5, 3, 1; boxes with the lower row as Top
    const Box bar4 = {50, 106, 58, 105, 0x0221F7};                    // rising: A is the top
    const std::vector<Box> bar5 = {{60, 107, 68, 106, 0x009900},       // B top and A bottom
                                   {60, 107, 68, 105, 0x03F163},       // A low against B and C
                                   {60, 106, 68, 105, 0x00FFFF}};      // B top, A below C
    const Box bar6 = {70, 109, 78, 107, 0x03F163};
    std::vector<Box> all = {bar4};
    all.insert(all.end(), bar5.begin(), bar5.end());
    all.push_back(bar6);
    // from First 0 bars 0 .. 3 have no window of five; from First 5 the windows still reach
    // back before the first visible bar
    for (int first : {0, 5}) {
        Pane p(first, 7);
        Series(p.gs, "s", {1, 2, 3, 4, 5, 3, 1});
        p.gs.AddOutput("btx=s");
        p.DrawRecords();
        std::vector<Box> expected = all;
        // With bar 5 first, bar 4 is off the pane and its box goes. The others move five bars of
        // 10 pixels to the left, so bar 5 starts at 10 instead of 60. Rows and colours stay the
        // same, which shows that scrolling does not change the result.
        if (first == 5) {
            expected = bar5;
            expected.push_back(bar6);
            for (Box &b : expected)
                b.L -= 50, b.R -= 50;
        }
        EXPECT_EQ(Fills(p.canvas), expected) << "First " << first;
    }
}
