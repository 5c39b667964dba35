// The output records of a formula run on a pane: how a record is taken apart, the style keywords,
// and what each record kind draws, with the legend entry after it, on both pane layouts.
#include "outputfixture.h"
#include "panefixture.h"

#include "terminal/charts/canvas/charticons.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/outputprimitives.h"
#include "terminal/charts/canvas/outputrecord.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/canvas/peakstroughs.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

// Records, candles, peaks and icons on the record pane.
namespace recordpane {

using namespace PaneFixture;

namespace {

// The result points into the op list of the canvas passed in and owns nothing, so it is usable
// only while that canvas lives and keeps its list unchanged.
std::vector<const CanvasOp *> Fills(const RecordingCanvas &c)
{
    return Find(c, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::FillRect; });
}

// Parse cuts a record in two steps: the kind ends at "=", and the arguments end at "::", after
// which the rest is the style. Without an "=", as in "nonsense", the whole text becomes the kind
// and there are no arguments.
TEST(OutputRecord, SplitsKindArgumentsAndStyle)
{
    struct Case
    {
        const char *record;
        const char *kind;
        std::vector<std::string> args;
        // The style comes back uncut, its trailing comma included; splitting it into items is left
        // to ApplyLineStyle.
        const char *style;
    };
    const Case cases[] = {
        {"syline=ma5::colorwhite,", "syline", {"ma5"}, "colorwhite,"},
        {"stickline=l_0_0,o,c,8,0", "stickline", {"l_0_0", "o", "c", "8", "0"}, ""},
        {"drawtext=l_0_0,l,'a;b, c'", "drawtext", {"l_0_0", "l", "'a;b, c'"}, ""}, // a literal keeps its comma
        {"syline=12.5::", "syline", {"12.5"}, ""},
        {"syline=", "syline", {}, ""},
        {"nonsense", "nonsense", {}, ""},
    };
    for (const Case &c : cases) {
        const OutputRecord r = OutputRecord::Parse(c.record);
        EXPECT_EQ(r.Kind, c.kind) << c.record;
        EXPECT_EQ(r.Args, c.args) << c.record;
        EXPECT_EQ(r.Style, c.style) << c.record;
        // Arg counts from 1, so size + 1 is the first position past the end. It has to give an
        // empty string there, which lets a drawing routine ask for an argument the record lacks.
        EXPECT_EQ(r.Arg(int(c.args.size()) + 1), "") << c.record;
    }
}

// Colours are $BBGGRR, so "colorred" gives 0x0000FF. ApplyLineStyle first puts the pen back to
// white, solid and one pixel wide and clears the brush, then works through the items from left to
// right, a later one overriding an earlier one of the same sort.
TEST(ApplyLineStyle, KeywordsSetPenAndFont)
{
    struct Case
    {
        const char *style;
        PenStyle pen;
        int width;
        CanvasColor colour;
    };
    const Case cases[] = {
        {"", PenStyle::Solid, 1, 0xFFFFFF},
        {"colorred", PenStyle::Solid, 1, 0x0000FF},
        {"color00ff00", PenStyle::Solid, 1, 0x00FF00},
        {"linethick3", PenStyle::Solid, 3, 0xFFFFFF},
        {"linethick0", PenStyle::Solid, 1, 0xFFFFFF},  // 0 keeps the width
        {"linethick12", PenStyle::Solid, 1, 0xFFFFFF}, // only the first digit counts
        {"linedash", PenStyle::Dash, 1, 0xFFFFFF},
        {"linedot", PenStyle::Dot, 1, 0xFFFFFF},
        {"linedashdot", PenStyle::DashDot, 1, 0xFFFFFF},
        {"linedashdotdot", PenStyle::DashDotDot, 1, 0xFFFFFF},
        {"colorred,colorstick", PenStyle::Solid, 1, 0xFFFFFF},  // every "color..." item is a colour
        {"colorred,,linethick3", PenStyle::Solid, 1, 0x0000FF}, // an empty item ends the list
        {"colorred linethick2", PenStyle::Solid, 2, 0x0000FF},  // blanks cut like commas
        {"linethick2,colorblue,", PenStyle::Solid, 2, 0xFF0000},
    };
    for (const Case &c : cases) {
        TGS gs;
        RecordingCanvas canvas(10, 10);
        // Pen, brush and font start with values that no row of the table expects as a default. A
        // property that ApplyLineStyle failed to reset would therefore show up, even with the
        // empty style.
        canvas.SetPen(0x123456, 5, PenStyle::Dot);
        canvas.SetBrush(0x654321);
        canvas.Font.Color = 0x111111;
        OutputPrimitives::ApplyLineStyle(gs, canvas, c.style);
        EXPECT_EQ(canvas.Pen.Style, c.pen) << c.style;
        EXPECT_EQ(canvas.Pen.Width, c.width) << c.style;
        EXPECT_EQ(canvas.Pen.Color, c.colour) << c.style;
        EXPECT_EQ(canvas.Brush.Style, BrushStyle::Clear) << c.style;
        // Only a colour item touches the font; the other items leave 0x111111 in place. Searching
        // the whole text for "color" is good enough for this table because no row has its only
        // colour item behind an empty item, where it would not be reached.
        const bool coloured = std::string(c.style).find("color") != std::string::npos;
        EXPECT_EQ(canvas.Font.Color, coloured ? c.colour : 0x111111u) << c.style;
    }
}

TEST(Records, BtxBoxesOverFiveBarWindows)
{
    // Bar 4 closes a window E, D, C, B, A = 90, 40, 30, 20, 50: A is the largest and B the
    // smallest, which calls for the magenta box from C to A and the pale box from B to C.
    RecordPane pane(5);
    // The values run from bar 0 to bar 4, so the letters count backwards from the newest bar: A is
    // bar 4 and E is bar 0. E is 90, above A's 50, and the two boxes are still expected.
    pane.Series("s", {90, 40, 30, 20, 50});
    pane.gs.AddOutput("btx=s");
    const RecordingCanvas &c = pane.Draw();
    const auto fills = Fills(c);
    // Bars 0 to 3 have fewer than five values up to and including themselves, so both boxes belong
    // to bar 4, at x 40 to 48. The order matters too: the magenta box is recorded before the pale
    // one.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->Brush.Color, 0xEE00EEu);
    EXPECT_EQ(fills[1]->Brush.Color, 0xFCFCFCu);
    // The lower row is the box's top: Y(30) = 174 and Y(50) = 134; then Y(20) = 194 and Y(30).
    EXPECT_EQ(std::vector<int>({fills[0]->X1, fills[0]->Y1, fills[0]->X2, fills[0]->Y2}),
              std::vector<int>({40, 174, 48, 134}));
    EXPECT_EQ(std::vector<int>({fills[1]->X1, fills[1]->Y1, fills[1]->X2, fills[1]->Y2}),
              std::vector<int>({40, 194, 48, 174}));
}

// A box shows the move from the previous bar to this one, red for a rise and green for a fall.
// Where a move reverses beyond the start of the move before it, a second box in the other colour
// is added, but only from bar First + 3 on.
TEST(Records, TwrTurnBoxesWaitForThreeVisibleBars)
{
    RecordPane pane(5);
    pane.Series("s", {20, 40, 30, 50, 40});
    pane.gs.AddOutput("twr=s");
    // Turns each filled box back into a bar number. With 10 pixels per bar and the first visible
    // bar at x 0, a box at X1 = 20 with first = 1 is bar 20 / 10 + 1 = 3.
    const auto coloursAndBars = [&](int first) {
        std::vector<std::pair<CanvasColor, int>> out;
        for (const CanvasOp *op : Fills(pane.Draw(first)))
            out.push_back({op->Brush.Color, op->X1 / 10 + first});
        return out;
    };
    constexpr CanvasColor R = 0x0000FF;
    constexpr CanvasColor G = 0x00FF00;
    // Bar 3 goes from 30 to 50, past the 40 from which the last fall began, and gets red and
    // green; bar 4 falls back to 40 and also gets two. The first visible bar has no box.
    EXPECT_EQ(coloursAndBars(0),
              (std::vector<std::pair<CanvasColor, int>>{{R, 1}, {G, 2}, {R, 3}, {G, 3}, {G, 4}, {R, 4}}));
    // Scrolled on by one, bar 3 is only First + 2 and loses its green turn box, while bar 4 is
    // First + 3 and keeps both. The same data therefore draws differently depending on the first
    // visible bar.
    EXPECT_EQ(coloursAndBars(1), (std::vector<std::pair<CanvasColor, int>>{{G, 2}, {R, 3}, {G, 4}, {R, 4}}));
}

TEST(Records, TwrBoxOfEqualValuesIsOneRowHigh)
{
    RecordPane pane(3);
    pane.Series("s", {30, 30, 30});
    pane.gs.AddOutput("twr=s");
    const auto fills = Fills(pane.Draw());
    // Three bars give two boxes, since the first visible bar has no box of its own.
    ASSERT_EQ(fills.size(), 2u);
    // Both ends of the box fall on row Y(30), which would leave it without height. The top is
    // moved up one row so that a level bar stays visible.
    EXPECT_EQ(fills[0]->Y1, RecordPane::Y(30) - 1);
    EXPECT_EQ(fills[0]->Y2, RecordPane::Y(30));
}

// The polyline joins the prices of the bars whose condition is not 0. Its first point is looked
// for to the left of the view, so that the part entering from the left is drawn with the right
// slope.
TEST(Records, PloylineStartsAtTheLastTrueBarBeforeTheView)
{
    struct Case
    {
        const char *name;
        std::vector<double> cond;
        // In the first case bar 1 is the last true bar before bar 3, so the line starts at x 10 (1
        // - 3) + 5 = -15 with price 30. It then goes to bar 4 at x 15 with price 60 and to bar 6
        // at x 35 with price 80.
        std::vector<std::vector<int>> lines; // x1, y1, x2, y2 with First 3
    };
    // Prices 20, 30, ..., 80 at bars 0 .. 6; xc(b) = 10 (b - 3) + 5.
    const Case cases[] = {
        {"from bar 1, left of the plot",
         {0, 1, 0, 0, 1, 0, 1},
         {{-15, RecordPane::Y(30), 15, RecordPane::Y(60)}, {15, RecordPane::Y(60), 35, RecordPane::Y(80)}}},
        {"nothing before the view", {0, 0, 0, 0, 1, 0, 1}, {{15, RecordPane::Y(60), 35, RecordPane::Y(80)}}},
        {"never true", {0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        RecordPane pane(7);
        pane.Series("c", c.cond);
        pane.Series("p", {20, 30, 40, 50, 60, 70, 80});
        pane.gs.AddOutput("ployline=c,p");
        const RecordingCanvas &canvas = pane.Draw(3);
        std::vector<std::vector<int>> lines;
        // The pane draws lines of its own as well. Taking only white lines that are neither level
        // nor upright leaves the polyline, which works because the prices rise from bar to bar and
        // no expected segment is level.
        for (const CanvasOp *op : Find(canvas, [](const CanvasOp &op) {
                 return op.Kind == CanvasOpKind::Line && op.Pen.Color == 0xFFFFFF && op.X1 != op.X2 && op.Y1 != op.Y2;
             }))
            lines.push_back({op->X1, op->Y1, op->X2, op->Y2});
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(Records, IconsAndTextsOnlyWhereTheConditionIsExactlyOne)
{
    RecordPane pane(6);
    // One value for each way of not being 1: above it, a fraction, zero and negative. Only bars 0
    // and 3 hold exactly 1, so 2 and -1 do not count as true here, although a polyline record
    // accepts them.
    pane.Series("c", {1, 2, 0.5, 1, 0, -1});
    pane.Series("p", {20, 30, 40, 50, 60, 70});
    pane.gs.AddOutput("drawicon=c,p,1");
    pane.gs.AddOutput("drawtext=c,p,'up'");
    const RecordingCanvas &canvas = pane.Draw();
    std::vector<std::pair<int, int>> icons;
    for (const CanvasOp *op : Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Draw; }))
        icons.push_back({op->X1, op->Y1});
    std::vector<std::pair<int, int>> texts;
    for (const CanvasOp *op : Texts(canvas)) {
        if (op->Text == QStringLiteral("'up'"))
            texts.push_back({op->X1, op->Y1});
    }
    // Icon and text share one anchor, the left edge of the bar and the row of its price: bar 3
    // with price 50 gives x 30 and Y(50).
    const std::vector<std::pair<int, int>> expected = {{0, RecordPane::Y(20)}, {30, RecordPane::Y(50)}};
    EXPECT_EQ(icons, expected);
    EXPECT_EQ(texts, expected);
}

// The condition holds on all three bars, so a number that did name an icon would be drawn three
// times. The numbers tried are one below and one past the range 1 to 21, a letter, a fraction and
// an empty argument.
TEST(Records, IconNumbersWithoutAnIconDrawNothing)
{
    for (const char *number : {"0", "22", "x", "1.5", ""}) {
        RecordPane pane(3);
        pane.Series("c", {1, 1, 1});
        pane.gs.AddOutput(std::string("drawicon=c,scale,") + number);
        const RecordingCanvas &canvas = pane.Draw();
        EXPECT_TRUE(Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Draw; }).empty()) << number;
    }
}

// Each legend entry starts where the one before it ended, plus a gap of 3 pixels. The value shown
// belongs to the bar under the cross-hair, or to the last visible bar when there is none.
TEST(Records, LegendEntriesFollowEachOther)
{
    RecordPane pane(40);
    std::vector<double> a(40);
    for (int b = 0; b < 40; ++b)
        a[size_t(b)] = 20 + b;
    pane.Series("a", a);
    pane.gs.AddOutput("syline=a::colorred");
    pane.gs.SetTitle("T");
    const auto legends = [&](bool showCursor, int cursorX) {
        pane.gs.Display().ShowCursor = showCursor;
        std::vector<std::pair<QString, int>> out;
        for (const CanvasOp *op : Texts(pane.Draw(0, 10, cursorX, -1))) {
            // Legend entries sit on row 2 and have the form "NAME:value". The colon leaves out the
            // title, and the row leaves out labels elsewhere on the pane.
            if (op->Y1 == 2 && op->Text.contains(QLatin1Char(':')))
                out.push_back({op->Text, op->X1});
        }
        return out;
    };
    // After the title (one character, 6 pixels): "SCALE:50.00" is 11 characters wide.
    const auto last = legends(false, 55);
    ASSERT_EQ(last.size(), 2u);
    // The fixture pane brings a "scale" entry of its own, so the entry of the record added here
    // comes second, at 8 + 66 + 3 = 77.
    EXPECT_EQ(last[0], std::make_pair(QStringLiteral("SCALE:50.00"), 2 + 6));
    EXPECT_EQ(last[1], std::make_pair(QStringLiteral("A:53.00"), 2 + 6 + 66 + 3)); // bar 33, the last one
    // The same position, x 55, was passed in the first call with ShowCursor off and had no effect.
    // Now it selects bar 55 / 10 = 5, whose value is 20 + 5 = 25.
    const auto atCursor = legends(true, 55);
    EXPECT_EQ(atCursor[1].first, QStringLiteral("A:25.00")); // bar 5 under the cross-hair
    // A cross-hair position of -1 means off the plot. Even with ShowCursor on, the legend then
    // falls back to the last visible bar instead of working out a bar from a negative position.
    const auto offPlot = legends(true, -1);
    EXPECT_EQ(offPlot[1].first, QStringLiteral("A:53.00"));
}

// An argument that is a number gives a level line across the plot without a legend entry. A record
// that names a series the run does not hold is passed over completely, with its drawing and its
// legend.
TEST(Records, ConstantLineWithoutLegendAndMissingSeriesSkipped)
{
    RecordPane pane(10);
    pane.gs.AddOutput("syline=60::colorred");
    pane.gs.AddOutput("syline=nosuch::colorgreen");
    pane.gs.AddOutput("stickline=nosuch,scale,colorred,colorgreen");
    const RecordingCanvas &canvas = pane.Draw();
    EXPECT_TRUE(HasLine(canvas, 0, RecordPane::Y(60), 345, RecordPane::Y(60)));
    int legends = 0;
    for (const CanvasOp *op : Texts(canvas))
        legends += op->Y1 == 2 && op->Text.contains(QLatin1Char(':')) ? 1 : 0;
    EXPECT_EQ(legends, 1); // "SCALE:..." only
    // Both records that name the missing series also ask for green. The search covers ops of every
    // kind, so a green text or fill would fail as well as a green line.
    EXPECT_TRUE(Find(canvas, [](const CanvasOp &op) { return op.Pen.Color == 0x00FF00; }).empty());
}

TEST(Records, SticksAndPartLinesTakeTheirColours)
{
    RecordPane pane(4);
    pane.Series("a", {60, 40, 50, 50});
    pane.Series("b", {50, 50, 50, 50});
    pane.gs.AddOutput("stickline=a,b,colorred,colorgreen");
    pane.gs.AddOutput("partline=a,colorblue,colorcyan");
    const RecordingCanvas &canvas = pane.Draw();
    // Sticks at xm(b) = 10 b + 4: red where A > B, else green.
    EXPECT_TRUE(HasLine(canvas, 4, RecordPane::Y(60), 4, RecordPane::Y(50)));
    // Sticks stand in the middle of the body, at x 4, 14, 24 and 34. The remainder of 4 together
    // with the limit of 40 keeps other upright lines of the pane out of the count.
    const auto sticks = Find(canvas, [](const CanvasOp &op) {
        return op.Kind == CanvasOpKind::Line && op.X1 == op.X2 && op.X1 < 40 && op.X1 % 10 == 4;
    });
    ASSERT_EQ(sticks.size(), 4u);
    EXPECT_EQ(sticks[0]->Pen.Color, 0x0000FFu);
    EXPECT_EQ(sticks[1]->Pen.Color, 0x00FF00u);
    EXPECT_EQ(sticks[2]->Pen.Color, 0x00FF00u);
    // Part line segments end at bars 1, 2, 3: down, up, level (not up).
    const auto parts = Find(canvas, [](const CanvasOp &op) {
        return op.Kind == CanvasOpKind::Line && op.X1 % 10 == 5 && op.X2 == op.X1 + 10;
    });
    ASSERT_GE(parts.size(), 3u);
    // Other line records on the pane can produce segments of the same shape. The part line record
    // was added last and records draw in order, so its three segments are the last three matches;
    // the check above keeps the unsigned subtraction from wrapping.
    const size_t k = parts.size() - 3;
    EXPECT_EQ(parts[k]->Pen.Color, 0xFFFF00u);
    EXPECT_EQ(parts[k + 1]->Pen.Color, 0xFF0000u);
    EXPECT_EQ(parts[k + 2]->Pen.Color, 0xFFFF00u);
}

// Candles: bars of four series, drawn by a "drawkline" record.
void AddCandles(RecordPane &pane, const std::string &suffix, const std::vector<double> &o, const std::vector<double> &c,
                const std::vector<double> &h, const std::vector<double> &l)
{
    // The function takes open, close, high, low, but the record names high, low, open, close. All
    // four are vectors of double, so the compiler does not notice a swapped pair. The suffix keeps
    // the series of several candle sets apart on one pane.
    pane.Series("h" + suffix, h);
    pane.Series("l" + suffix, l);
    pane.Series("o" + suffix, o);
    pane.Series("c" + suffix, c);
    pane.gs.AddOutput("drawkline=h" + suffix + ",l" + suffix + ",o" + suffix + ",c" + suffix);
}

// Bar 0 rises from 30 to 50, bar 1 falls from 60 to 40, and bar 2 opens and closes at 40. These
// are the three cases that the candle drawing tells apart.
TEST(Candles, BodiesWicksAndEqualOpenClose)
{
    RecordPane pane(3);
    AddCandles(pane, "", {30, 60, 40}, {50, 40, 40}, {55, 65, 45}, {25, 35, 35});
    const RecordingCanvas &canvas = pane.Draw();
    const auto bodies =
        Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Rectangle && op.X1 < 100; });
    ASSERT_EQ(bodies.size(), 3u);
    // Up bar: red pen, hollow (the pane's background); down bars: green pen and brush.
    EXPECT_EQ(bodies[0]->Pen.Color, 0x0000FFu);
    // A rising bar is not left unfilled: its brush is the pane's background colour, so whatever
    // lies beneath the body is painted over.
    EXPECT_EQ(bodies[0]->Brush.Color, 0x000000u);
    EXPECT_EQ(std::vector<int>({bodies[0]->X1, bodies[0]->Y1, bodies[0]->X2, bodies[0]->Y2}),
              std::vector<int>({0, RecordPane::Y(30), 8, RecordPane::Y(50)}));
    EXPECT_EQ(bodies[1]->Pen.Color, 0x00C900u);
    EXPECT_EQ(bodies[1]->Brush.Color, 0x00C900u);
    // Equal open and close: one row.
    EXPECT_EQ(bodies[2]->Y1, RecordPane::Y(40));
    // A rectangle with both edges on one row would have no height, so the lower edge moves down by
    // one row.
    EXPECT_EQ(bodies[2]->Y2, RecordPane::Y(40) + 1);
    EXPECT_TRUE(HasLine(canvas, 4, RecordPane::Y(55), 4, RecordPane::Y(25))); // wick at xm(0)

    // With ShowBar3d on, bodies are stretched gradient strips. A strip needs some height, which is
    // why bar 2, with open equal to close, turns into a plain line over the width of its body, x
    // 20 to 28.
    pane.gs.Display().ShowBar3d = true;
    const RecordingCanvas &bar3d = pane.Draw();
    const auto strips = Find(bar3d, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::StretchDraw; });
    EXPECT_EQ(strips.size(), 2u); // up and down bars; the level bar is a line
    EXPECT_TRUE(HasLine(bar3d, 20, RecordPane::Y(40), 28, RecordPane::Y(40)));
}

// The extremes are carried from one candle record to the next within a draw. The first record
// finds 100 and 30; the second has a lower high of 90, so 100 stays, and a lower low, so 20
// replaces 30.
TEST(Candles, TwoRecordsShareOneRunningHighAndLow)
{
    RecordPane pane(3);
    AddCandles(pane, "1", {40, 40, 40}, {50, 50, 50}, {100, 60, 60}, {30, 30, 30});
    AddCandles(pane, "2", {40, 40, 40}, {50, 50, 50}, {80, 90, 60}, {35, 20, 35});
    const RecordingCanvas &canvas = pane.Draw();
    std::vector<QString> marks;
    for (const CanvasOp *op : Texts(canvas)) {
        // The high and low marks are the texts in cyan, $BBGGRR 0xFFFF00; the colour separates
        // them from the axis and legend texts.
        if (op->Font.Color == 0xFFFF00)
            marks.push_back(op->Text);
    }
    EXPECT_EQ(marks, (std::vector<QString>{"100", "30", "100", "20"}));
    // The high mark of the second record still points at bar 0's wick end.
    EXPECT_TRUE(HasLine(canvas, 4 + 15, RecordPane::Y(100) + 20, 4 + 60, RecordPane::Y(100) + 20));
}

// Paints into a real image instead of recording calls, because only the resulting pixels show
// whether the body of a rising candle ends up in the background colour.
TEST(Candles, HollowUpCandleKeepsTheBackground)
{
    TGS gs;
    const double date[] = {20240101, 20240102};
    const double open[] = {20, 20};
    const double close[] = {80, 80};
    const double high[] = {90, 90};
    const double low[] = {10, 10};
    gs.AddValues("date", date, 2);
    gs.AddValues("open", open, 2);
    gs.AddValues("high", high, 2);
    gs.AddValues("low", low, 2);
    gs.AddValues("close", close, 2);
    // No output record is added in this test. With MainPane set the painter draws candles by
    // itself from the series named open, high, low and close.
    gs.Display().MainPane = true;
    gs.SetDisplay(false, false, false, false);
    QImage image(60, 120, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 40));
    ImageCanvas canvas(image);
    // The same colour as the image fill in the other byte order: qRgb(0, 0, 40) has blue 40 =
    // 0x28, which is 0x280000 as $BBGGRR. The painter takes the background for hollow bodies from
    // this brush, so it has to be set before DrawPane.
    canvas.SetBrush(0x280000); // the pane background, $BBGGRR
    PanePainter painter(gs);
    painter.DrawPane(canvas, 0, 20, -1, -1);
    // Bar 0: body columns 0 .. 17 between the open and close rows; the outline is red.
    const int yMid = 60;
    EXPECT_EQ(canvas.Pixel(0, yMid), 0x0000FFu);
    // Columns 5 and 12 lie on either side of the body's middle, where the wick runs, so both
    // halves of the body are checked for the background colour.
    EXPECT_EQ(canvas.Pixel(5, yMid), 0x280000u);
    EXPECT_EQ(canvas.Pixel(12, yMid), 0x280000u);
}

// A bar is a peak when no high within 10 bars on either side is larger, and a trough when no low
// there is smaller. The peak test comes first, so a bar that meets both is marked as a peak.
TEST(PeaksTroughs, WindowTiesAndFlatBars)
{
    struct Case
    {
        const char *name;
        std::vector<double> high, low;
        bool labelled;
        std::vector<int> peaks, troughs; // bars
    };
    std::vector<double> h30(30, 10), l30(30, 5);
    // The two raised highs are placed so that every flat bar has one of them in reach: bars 0 to
    // 15 see bar 5 and bars 15 to 29 see bar 25. The flat highs of 10 are therefore not peaks,
    // although they tie with each other.
    h30[5] = 20;
    h30[25] = 15;
    // Bars 0 to 20 have this low within 10 bars, so among them only bar 10 is a trough. From bar
    // 21 on it is out of reach and the equal lows of 5 all count.
    l30[10] = 1;
    const Case cases[] = {
        // Bar 25's high is the largest within 10 bars of it; the lows of bars 21 .. 29 are the
        // smallest of their windows (ties count) unless the bar is a peak.
        {"window", h30, l30, true, {5, 25}, {10, 21, 22, 23, 24, 26, 27, 28, 29}},
        {"ties are all peaks", {3, 7, 7, 2}, {1, 1, 1, 1}, true, {1, 2}, {0, 3}},
        {"largest high not above smallest low", {5, 5, 5}, {5, 5, 5}, false, {0, 1, 2}, {}},
    };
    for (const Case &c : cases) {
        TGS gs;
        const int n = int(c.high.size());
        gs.AddValues("high", c.high.data(), n);
        gs.AddValues("low", c.low.data(), n);
        const PeaksTroughs::Result r = PeaksTroughs::FindPeaksTroughs(gs, 0, n);
        EXPECT_EQ(r.Labelled, c.labelled) << c.name;
        std::vector<int> peaks, troughs;
        // Marks run from the newest bar to the oldest, the reverse of the series. Counting i down
        // makes the bar numbers go up, so the lists can be compared with the table as written.
        for (int i = n - 1; i >= 0; --i) { // index i is bar n - 1 - i
            const int bar = n - 1 - i;
            if (r.Marks[size_t(i)] == PeaksTroughs::Peak)
                peaks.push_back(bar);
            if (r.Marks[size_t(i)] == PeaksTroughs::Trough)
                troughs.push_back(bar);
        }
        EXPECT_EQ(peaks, c.peaks) << c.name;
        EXPECT_EQ(troughs, c.troughs) << c.name;
    }
    TGS closeOnly;
    const double close[] = {1, 2, 3};
    const double high[] = {9, 9, 9};
    closeOnly.AddValues("close", close, 3);
    closeOnly.AddValues("high", high, 3); // no low: high and low both come from close
    const PeaksTroughs::Result r = PeaksTroughs::FindPeaksTroughs(closeOnly, 0, 3);
    // The first mark is bar 2 with close 3, the last is bar 0 with close 1. Had the high series
    // been used, three equal values of 9 would have made all bars peaks.
    EXPECT_EQ(r.Marks, (std::vector<PeaksTroughs::Mark>{PeaksTroughs::Peak, PeaksTroughs::None, PeaksTroughs::Trough}));
    TGS none;
    // Without usable series there are no marks at all, not a list filled with None. A caller has
    // to check for an empty list before it indexes by bar.
    EXPECT_TRUE(PeaksTroughs::FindPeaksTroughs(none, 0, 3).Marks.empty());
}

// A point at a fractional position is spread over the neighbouring pixels by its distance to them.
// At x 1.5 columns 1 and 2 get half each; y is whole, so row 2 gets nothing.
TEST(SmoothLine, PointsBlendIntoTheirNeighbours)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    ImageCanvas canvas(image);
    OutputPrimitives::PlotSmoothPoint(canvas, 1.5, 1, 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x808080u); // trunc(255 x 0.5 + 0.5) = 128
    EXPECT_EQ(canvas.Pixel(2, 1), 0x808080u);
    EXPECT_EQ(canvas.Pixel(1, 2), 0u);
    OutputPrimitives::PlotSmoothPoint(canvas, 3, 4, 0x0000FF);
    EXPECT_EQ(canvas.Pixel(3, 4), 0x0000FFu);
    // Both colours have a red part of 255, so the weighted sum is 255 x 3 = 765. Cut to its low
    // byte that would be 0xFD, a slightly wrong colour, which is why the sum has to be limited
    // before it is stored.
    OutputPrimitives::BlendPixel(canvas, 3, 4, 0xFFFFFF, 2.0, 1.0); // parts stop at 255
    EXPECT_EQ(canvas.Pixel(3, 4), 0xFFFFFFu);
    OutputPrimitives::BlendPixel(canvas, -1, 7, 0xFFFFFF, 1, 0); // outside: ignored
}

// Scrolling and extreme values can put line ends far outside the picture. The line has to be
// limited to the visible part first, as a walk over all its points would take more than a hundred
// million steps.
TEST(SmoothLine, FarEndPointsDrawOnlyThePicture)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    ImageCanvas canvas(image);
    OutputPrimitives::DrawSmoothLine(canvas, 0, 10, 19, 10, 0xFFFFFF);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(canvas.Pixel(x, 10), 0xFFFFFFu) << x;
    OutputPrimitives::DrawSmoothLine(canvas, 5, 5, 6, 1 << 26, 0xFFFFFF);
    OutputPrimitives::DrawSmoothLine(canvas, -(1 << 26), -(1 << 26), 1 << 26, 1 << 26, 0xFFFFFF);
    // The distance between these ends is 2^32 - 1, which does not fit in an int, so the difference
    // must not be formed in that type.
    OutputPrimitives::DrawSmoothLine(canvas, INT_MIN, 3, INT_MAX, 3, 0xFFFFFF);
    // The pixel is chosen so that only the diagonal can have set it: the earlier lines stay on row
    // 10 or in columns 5 and 6. Likewise (12, 3) lies off the diagonal and belongs to the last
    // line.
    EXPECT_EQ(canvas.Pixel(7, 7), 0xFFFFFFu); // on the diagonal
    EXPECT_EQ(canvas.Pixel(12, 3), 0xFFFFFFu);
}

TEST(Icons, TwentyOneIconsWithTheirTransparentColour)
{
    for (int n = 1; n <= 21; ++n) {
        // Icons are looked up by name, "IC1" to "IC21". A name outside that set yields a null
        // image, which is what makes a drawicon record with such a number draw nothing.
        const QImage icon = ChartIcons::Load(QStringLiteral("IC%1").arg(n));
        ASSERT_FALSE(icon.isNull()) << n;
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(icon.pixel(0, 15)), 0) << n; // the bottom-left colour is transparent
    }
    EXPECT_TRUE(ChartIcons::Load(QStringLiteral("IC22")).isNull());

    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 90));
    ImageCanvas canvas(image);
    canvas.Draw(0, 0, ChartIcons::Load(QStringLiteral("IC1")));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x5A0000u);     // white in the icon: the pane shows through
    // Red is the low byte of a $BBGGRR colour, so the mask leaves just the red part of the pixel.
    EXPECT_EQ(canvas.Pixel(7, 10) & 0xFFu, 230u); // the red arrow's shaft
}

} // namespace

} // namespace recordpane

// Each record kind on the output pane.
namespace outputpane {

// The output records of a formula run on a pane: how a record is taken apart, the style
// keywords, and what each record kind draws, with the legend entry after it.

using namespace OutputFixture;

namespace {

// These are $BBGGRR values, so red is in the low byte and blue in the high one.
constexpr CanvasColor White = 0xFFFFFF;
constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor Blue = 0xFF0000;
constexpr CanvasColor Green = 0x00FF00;
constexpr CanvasColor Yellow = 0x00FFFF;

struct SplitCase
{
    std::string Record;
    std::string Kind;
    // Expected arguments in order; element k is compared with Arg(k + 1), since Arg counts from 1.
    std::vector<std::string> Args;
    std::string Style;
};

class RecordSplit : public ::testing::TestWithParam<SplitCase>
{};

} // namespace

TEST_P(RecordSplit, KindArgumentsAndStyle)
{
    const SplitCase &c = GetParam();
    const OutputRecord r = OutputRecord::Parse(c.Record);
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Style, c.Style);
    for (size_t k = 0; k < c.Args.size(); ++k) {
        EXPECT_EQ(r.Arg(int(k) + 1), c.Args[k]) << "argument " << k + 1;
    }
    EXPECT_EQ(r.Arg(int(c.Args.size()) + 1), "");
    // Position 0 is below the first argument and gives an empty string as well; it does not return
    // the kind.
    EXPECT_EQ(r.Arg(0), "");
}

// An empty argument keeps its place: in "ployline=c,,p" the series p stays argument 3. Commas,
// colons, "=" and "::" between quotes belong to the text, and the quotes themselves stay in the
// argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSplit,
    ::testing::Values(SplitCase{"syline=ma5::colorred,linethick2", "syline", {"ma5"}, "colorred,linethick2"},
                      SplitCase{"syline=50::colorwhite,", "syline", {"50"}, "colorwhite,"},
                      SplitCase{"syline=a::", "syline", {"a"}, ""},
                      SplitCase{"stickline=l_0_0,o,c,8,0", "stickline", {"l_0_0", "o", "c", "8", "0"}, ""},
                      // quotes protect the separators inside a text
                      SplitCase{"drawtext=l_0_0,h,'a:b=c,d)'", "drawtext", {"l_0_0", "h", "'a:b=c,d)'"}, ""},
                      SplitCase{"drawtext=c,l,'x::y'", "drawtext", {"c", "l", "'x::y'"}, ""},
                      SplitCase{"ployline=c,,p", "ployline", {"c", "", "p"}, ""}, SplitCase{"btx", "btx", {}, ""},
                      SplitCase{"", "", {}, ""}));

namespace {

struct StyleCase
{
    std::string Style;
    CanvasColor Pen;
    // Stays 1 unless a "linethick" item is followed by a digit from 1 to 9; the last such item in
    // the list wins.
    int Width;
    PenStyle Dash;
    CanvasColor Font; // the font colour; 0x123456 is the one set before
};

class LineStyle : public ::testing::TestWithParam<StyleCase>
{};

} // namespace

TEST_P(LineStyle, ResetsThenAppliesEachItem)
{
    const StyleCase &c = GetParam();
    TGS gs;
    RecordingCanvas canvas(10, 10);
    // Each value differs from the default that the style starts from, so a case passes only if the
    // reset really takes place.
    canvas.SetPen(0x654321, 5, PenStyle::DashDot);
    canvas.SetBrush(0x111111);
    canvas.Font.Color = 0x123456;
    OutputPrimitives::ApplyLineStyle(gs, canvas, c.Style);
    EXPECT_EQ(canvas.Pen.Color, c.Pen);
    EXPECT_EQ(canvas.Pen.Width, c.Width);
    EXPECT_EQ(canvas.Pen.Style, c.Dash);
    EXPECT_EQ(canvas.Font.Color, c.Font);
    EXPECT_EQ(canvas.Brush.Style, BrushStyle::Clear);
}

// A colour item sets pen and font together, while width and dash items leave the font at 0x123456.
// The position of an empty item decides what still counts: ",colorred" changes nothing, whereas
// "colorred," has already set its colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStyle,
    ::testing::Values(StyleCase{"", White, 1, PenStyle::Solid, 0x123456},
                      StyleCase{"colorred", Red, 1, PenStyle::Solid, Red},
                      StyleCase{"color0000ff", Red, 1, PenStyle::Solid, Red},
                      StyleCase{"linethick3", White, 3, PenStyle::Solid, 0x123456},
                      StyleCase{"linethick0", White, 1, PenStyle::Solid, 0x123456},  // 0 leaves the width
                      StyleCase{"linethick12", White, 1, PenStyle::Solid, 0x123456}, // only the first digit counts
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

// Pane(1, 4) shows bars 1 to 3, the second number being one past the last. Bar b has its centre at
// x 10 (b - First) + 15 and value v lies on row 110 - v, so bar 1 with value 20 becomes (15, 90).
TEST(OutputRecords, SylineJoinsTheVisibleBarsOrDrawsAConstantLevel)
{
    Pane p(1, 4);
    Series(p.gs, "a", {10, 20, 30, 40});
    p.gs.AddOutput("syline=a::colorred");
    p.gs.AddOutput("syline=50::colorwhite");
    p.gs.AddOutput("syline=nosuch::colorblue");
    p.DrawRecords();
    // Three points give two segments. The level 50 is one line on row 60 over the whole plot, x 10
    // to 180, and the missing series adds nothing between or after them.
    EXPECT_EQ(Lines(p.canvas), (std::vector<Segment>{{15, 90, 25, 80}, {25, 80, 35, 70}, {10, 60, 180, 60}}));
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Pen.Color, Red);
    EXPECT_EQ(lines[2].Pen.Color, White);
}

// The pane shows four bars but the series has two values. The line is not broken off at the end of
// the data; it drops from bar 1 to the row of the marker and runs on there.
TEST(OutputRecords, BarsPastTheEndOfASeriesHaveNoValue)
{
    // the no-value marker -10000000 sits far below the plot (row 110 + 10000000), not on the
    // zero row 110 that a read of 0 would give
    Pane p(0, 4);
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
        Pane p(0, 2);
        // Sets the body width directly, without changing the bar spacing, so the box of bar 1
        // starts at x 20 in both rounds and ends at 28 or 21.
        p.drawing.G.Body = body;
        p.gs.Display().ShowBar3d = true;
        Series(p.gs, "s", {4, 6});
        p.gs.AddOutput("twr=s");
        p.DrawRecords();
        const int right = 20 + int(body);
        if (body >= 2) {
            const std::vector<CanvasOp> strips = Ops(p.canvas, CanvasOpKind::StretchDraw);
            ASSERT_EQ(strips.size(), 1u);
            EXPECT_EQ((Segment{strips[0].X1, strips[0].Y1, strips[0].X2, strips[0].Y2}),
                      (Segment{20, 104, right, 106}));
            // The gradient strip is one row high and gets its height from stretching, so its
            // colour changes only across the width of the box.
            EXPECT_EQ(strips[0].ImageSize.height(), 1);
            const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ((Segment{lines[0].X1, lines[0].Y1, lines[0].X2, lines[0].Y2}),
                      (Segment{20, 106, right - 1, 106}));
            EXPECT_EQ(lines[0].Pen.Color, Red);
            EXPECT_TRUE(Fills(p.canvas).empty());
        } else {
            EXPECT_EQ(Fills(p.canvas), (std::vector<Box>{{20, 104, right, 106, Red}}));
            EXPECT_TRUE(Ops(p.canvas, CanvasOpKind::StretchDraw).empty());
        }
    }
}

// An entry is placed at the plot's left edge 10, plus 2, plus LegendX. With 30 the first one is at
// 42; its 7 characters take 42 pixels and the gap is 3, so the second one is at 10 + 2 + 75 = 87.
TEST(OutputRecords, LegendEntriesFollowTheTitleThreePixelsApart)
{
    struct Case
    {
        const char *Name;
        bool ShowCursor;
        int CrossPos;
        std::vector<Label> Expected;
    };
    // Four significant digits of the value; 6 pixels per character; the title is 30 pixels wide
    const std::vector<Case> cases = {
        {"last bar without a cursor", false, 25, {{42, 2, "A:4.000"}, {87, 2, "B:40.00"}}},
        {"bar under the cursor", true, 25, {{42, 2, "A:2.000"}, {87, 2, "B:20.00"}}},
        {"no cross-hair", true, -1, {{42, 2, "A:4.000"}, {87, 2, "B:40.00"}}},
        {"cursor past the bars", true, 170, {{42, 2, "A:4.000"}, {87, 2, "B:40.00"}}},
    };
    for (const Case &c : cases) {
        Pane p(0, 4);
        p.gs.Display().ShowTop = true;
        p.gs.Display().ShowCursor = c.ShowCursor;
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
        // LegendX is running state: the caller sets it to the width of the title, and each record
        // with a legend moves it on. Drawing the records again without setting it would push the
        // entries to the right.
        EXPECT_EQ(p.drawing.LegendX, 30 + 42 + 3 + 42 + 3) << c.Name;
    }
}

// A legend entry shows argument 1 of the record, in upper case, with its value at the last bar.
// Whether the record draws anything is not what decides it, as the record of an unknown kind
// shows.
TEST(OutputRecords, WhichRecordsGetALegend)
{
    Pane p(0, 2);
    p.gs.Display().ShowTop = true;
    Series(p.gs, "ma5", {1, 2});
    Input(p.gs, "high", {5, 6});
    Input(p.gs, "low", {1, 2});
    Input(p.gs, "open", {2, 3});
    Input(p.gs, "close", {3, 4});
    p.gs.AddOutput("syline=ma5::colorred");                // named output: "MA5:"
    p.gs.AddOutput("syline=7::colorred");                  // constant level: none
    p.gs.AddOutput("drawkline=high,low,open,close");       // candles: none
    p.gs.AddOutput("ployline=nosuch,ma5");                 // skipped with its legend
    p.gs.AddOutput("somekind=ma5");                        // unknown kind: draws nothing, legend kept
    p.gs.AddOutput("stickline=ma5,ma5,colorred,colorred"); // argument 1 is a series
    p.DrawRecords();
    std::vector<QString> legends;
    // Candles may write price marks on the pane too, so only the texts on the title row, row 2,
    // are counted.
    for (const Label &l : Texts(p.canvas)) {
        if (l.Y == 2)
            legends.push_back(l.Text);
    }
    EXPECT_EQ(legends, (std::vector<QString>{"MA5:2.000", "MA5:2.000", "MA5:2.000"}));

    Pane hidden(0, 2);
    Series(hidden.gs, "ma5", {1, 2});
    hidden.gs.AddOutput("syline=ma5::colorred");
    hidden.DrawRecords();
    EXPECT_TRUE(Texts(hidden.canvas).empty()); // no title line, no legend
}

TEST(OutputRecords, EachRecordStartsSolidAndThinButKeepsThePenColour)
{
    Pane p(0, 2);
    p.gs.Display().ShowTop = true;
    Series(p.gs, "a", {10, 20});
    // The zeros serve twice: the condition is nowhere 1, so the icon record draws no icon and
    // leaves just its legend, and the sticks of the third record reach from a down to the zero
    // row.
    Series(p.gs, "c", {0, 0});
    p.gs.AddOutput("syline=a::colorred,linethick3,linedash");
    p.gs.AddOutput("drawicon=c,a,1");
    p.gs.AddOutput("stickline=a,c,colorblue,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> texts = Ops(p.canvas, CanvasOpKind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].Text, "C:0.00000"); // zero, as finely as a figure of 1e-4 of the range
    EXPECT_EQ(texts[1].Font.Color, Red);   // the icon record did not reset the pen colour
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().Pen.Width, 3); // the dashed thick line of the first record
    EXPECT_EQ(lines.front().Pen.Style, PenStyle::Dash);
    EXPECT_EQ(lines.back().Pen.Width, 1); // the sticks
    EXPECT_EQ(lines.back().Pen.Style, PenStyle::Solid);
    // Width and dash went back to their defaults on their own, but the blue had to come from the
    // record's own arguments, because the pen colour is carried over from one record to the next.
    EXPECT_EQ(lines.back().Pen.Color, Blue);
}

// Bars 3 to 6 are visible while the data runs to bar 7. The first case has a true condition on bar
// 7 as well, and no segment may lead to it.
TEST(OutputRecords, PloylineStartRules)
{
    struct Case
    {
        const char *Name;
        // Compared with 0, not with 1: in the fourth case 2, -1 and 0.5 all count. The line starts
        // at bar 0, x 10 (0 - 3) + 15 = -15 and row 100, and goes on to bars 4 and 6.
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
        // The polyline has no colour argument. The caller's pen is set to red to show that the
        // record switches to white itself and does not take over the pen it finds.
        p.canvas.SetPen(Red);
        p.gs.AddOutput("ployline=c,p");
        p.DrawRecords();
        EXPECT_EQ(Lines(p.canvas), c.Expected) << c.Name;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Line)) {
            EXPECT_EQ(op.Pen.Color, White) << c.Name;
        }
    }
}

// A stick runs from the row of a to the row of b at the middle of the body, x 10 b + 14. With 30
// and 10 that is row 80 to row 100; with equal values both ends meet on one row and the second
// colour is used.
TEST(OutputRecords, SticksTakeTheFirstColourOnlyWhenAIsAboveB)
{
    Pane p(0, 3);
    Series(p.gs, "a", {30, 10, 20});
    Series(p.gs, "b", {10, 30, 20});
    p.gs.AddOutput("stickline=a,b,colorred,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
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
    Series(p.gs, "c", {1, 2, 0.5, 1, 0});
    Series(p.gs, "p", {10, 20, 30, 40, 50});
    p.gs.AddOutput("drawicon=c,p,1");
    p.gs.AddOutput("drawicon=c,p,22"); // no such icon: nothing
    // The number is not reduced to its value: "01" names no icon, unlike "1". Of the three icon
    // records only the first one therefore draws, on bars 0 and 3.
    p.gs.AddOutput("drawicon=c,p,01");
    p.gs.AddOutput("drawtext=c,p,'hi'");
    p.DrawRecords();
    const std::vector<CanvasOp> icons = Ops(p.canvas, CanvasOpKind::Draw);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(QPoint(icons[0].X1, icons[0].Y1), QPoint(10, 100));
    EXPECT_EQ(QPoint(icons[1].X1, icons[1].Y1), QPoint(40, 70));
    EXPECT_EQ(icons[0].ImageSize, QSize(16, 16));
    // the text as the record holds it
    EXPECT_EQ(Texts(p.canvas), (std::vector<Label>{{10, 100, "'hi'"}, {40, 70, "'hi'"}}));
}

// The text record sets no font colour of its own, so its colour depends on the records before it
// and on whether legends are shown. Changing the order of the records can change the colour of a
// text.
TEST(OutputRecords, DrawtextWritesInTheFontColourTheEarlierStepsLeft)
{
    struct Case
    {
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
        p.canvas.Font.Color = 0x123456;
        Series(p.gs, "a", {10, 20});
        // The condition holds on bar 0 only, so one text is expected, at the left edge 10 and on
        // row 110 - 10 = 100.
        Series(p.gs, "c", {1, 0});
        for (const std::string &r : c.Records)
            p.gs.AddOutput(r);
        p.DrawRecords();
        std::vector<CanvasOp> texts;
        // With the title line shown, legend entries are texts too; comparing the quoted content
        // leaves the record's own text.
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Text)) {
            if (op.Text == "'x'")
                texts.push_back(op);
        }
        ASSERT_EQ(texts.size(), 1u) << c.Name;
        EXPECT_EQ(texts[0].Font.Color, c.Expected) << c.Name;
        EXPECT_EQ(QPoint(texts[0].X1, texts[0].Y1), QPoint(10, 100)) << c.Name;
    }
}

// Five bars give four segments, each coloured by comparing its end with its start. The first
// colour needs a real rise: from 15 to 15 the segment takes the second one, like a fall.
TEST(OutputRecords, PartlineColoursEachSegmentByItsEnd)
{
    Pane p(0, 5);
    Series(p.gs, "s", {10, 20, 15, 15, 30});
    p.gs.AddOutput("partline=s,colorred,colorblue");
    p.DrawRecords();
    const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
    const std::vector<std::pair<Segment, CanvasColor>> expected = {
        {{15, 100, 25, 90}, Red}, {{25, 90, 35, 95}, Blue}, {{35, 95, 45, 95}, Blue}, {{45, 95, 55, 80}, Red}};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((Segment{lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2}), expected[i].first) << i;
        EXPECT_EQ(lines[i].Pen.Color, expected[i].second) << i;
    }
}

// The colour follows open and close, not the volume, and a flat bar counts as not rising. The form
// depends on the display: boxes, lines one row higher for intraday, gradient strips, or plain
// lines when a bar is narrower than a pixel.
TEST(OutputRecords, VolumeSticks)
{
    struct Op
    {
        CanvasOpKind Kind;
        int X1, Y1, X2, Y2;
        CanvasColor Pen;
    };
    struct Case
    {
        const char *Name;
        bool Bar3d;
        bool Intraday;
        // At 0.5 pixels per bar the lefts 10, 10.5 and 11 are cut to whole pixels, so bars 0 and 1
        // share column 10 and the later stick is drawn over the earlier one.
        double Spacing;
        std::vector<Op> Expected;
    };
    // volumes 50, 30, 0 over the base row 110; bar 0 rises, bar 1 falls, bar 2 is flat
    const std::vector<Case> cases = {
        {"boxes",
         false,
         false,
         10,
         {{CanvasOpKind::Rectangle, 10, 60, 18, 110, Red},
          {CanvasOpKind::Rectangle, 20, 80, 28, 110, Blue},
          {CanvasOpKind::Rectangle, 30, 110, 38, 110, Blue}}},
        {"intraday volume pane",
         false,
         true,
         10,
         {{CanvasOpKind::Line, 14, 59, 14, 109, Red},
          {CanvasOpKind::Line, 24, 79, 24, 109, Blue},
          {CanvasOpKind::Line, 34, 109, 34, 109, Blue}}},
        {"gradients",
         true,
         false,
         10,
         {{CanvasOpKind::StretchDraw, 10, 60, 18, 110, Red},
          {CanvasOpKind::StretchDraw, 20, 80, 28, 110, Blue},
          {CanvasOpKind::Line, 30, 110, 38, 110, Blue}}},
        {"below a pixel per bar",
         false,
         false,
         0.5,
         {{CanvasOpKind::Line, 10, 60, 10, 110, Red},
          {CanvasOpKind::Line, 10, 80, 10, 110, Blue},
          {CanvasOpKind::Line, 11, 110, 11, 110, Blue}}},
    };
    for (const Case &c : cases) {
        Pane p(0, 3);
        p.drawing.G.Spacing = c.Spacing;
        // Keeps the body from being wider than the bar: with a spacing below 1 the body equals the
        // spacing, otherwise it is the usual 8.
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
            if (op.Kind == CanvasOpKind::Line || op.Kind == CanvasOpKind::Rectangle
                || op.Kind == CanvasOpKind::StretchDraw)
                ops.push_back(op);
        }
        ASSERT_EQ(ops.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op &e = c.Expected[i];
            EXPECT_EQ(ops[i].Kind, e.Kind) << c.Name << " " << i;
            EXPECT_EQ((Segment{ops[i].X1, ops[i].Y1, ops[i].X2, ops[i].Y2}), (Segment{e.X1, e.Y1, e.X2, e.Y2}))
                << c.Name << " " << i;
            // A strip gets its colours from the image that is stretched, so the pen in force at
            // that moment says nothing about it and is not compared.
            if (e.Kind != CanvasOpKind::StretchDraw) {
                EXPECT_EQ(ops[i].Pen.Color, e.Pen) << c.Name << " " << i;
            }
        }
        // The brush matters only in the box layout; lines have no inside, and strips bring their
        // own picture.
        if (!c.Bar3d && !c.Intraday && c.Spacing >= 1) {
            EXPECT_EQ(ops[0].Brush.Color, Background); // a rising bar is hollow
            EXPECT_EQ(ops[1].Brush.Color, Blue);
        }
    }
}

// The zero line comes first, so the sticks are drawn over it. Each stick runs from the row of its
// value to row 110, which takes negative values downwards: -10 lies on row 120.
TEST(OutputRecords, ColourSticksFromTheZeroRow)
{
    for (bool bar3d : {false, true}) {
        Pane p(0, 3);
        p.gs.Display().ShowBar3d = bar3d;
        Series(p.gs, "s", {20, -10, 0});
        p.gs.AddOutput("colorstick=s,colorred,colorblue");
        p.DrawRecords();
        std::vector<CanvasOp> ops;
        for (const CanvasOp &op : p.canvas.Ops()) {
            if (op.Kind == CanvasOpKind::Line || op.Kind == CanvasOpKind::StretchDraw)
                ops.push_back(op);
        }
        // One op for the zero line and one per bar. The bar with value 0 is not left out in either
        // mode.
        ASSERT_EQ(ops.size(), 4u) << bar3d;
        EXPECT_EQ((Segment{ops[0].X1, ops[0].Y1, ops[0].X2, ops[0].Y2}), (Segment{10, 110, 180, 110}));
        EXPECT_EQ(ops[0].Pen.Color, White);
        if (!bar3d) {
            EXPECT_EQ((Segment{ops[1].X1, ops[1].Y1, ops[1].X2, ops[1].Y2}), (Segment{14, 90, 14, 110}));
            EXPECT_EQ(ops[1].Pen.Color, Red);
            EXPECT_EQ((Segment{ops[2].X1, ops[2].Y1, ops[2].X2, ops[2].Y2}), (Segment{24, 120, 24, 110}));
            EXPECT_EQ(ops[2].Pen.Color, Blue);
            EXPECT_EQ(ops[3].Pen.Color, Blue); // zero is not above zero
        } else {
            EXPECT_EQ(ops[1].Kind, CanvasOpKind::StretchDraw);
            EXPECT_EQ((Segment{ops[1].X1, ops[1].Y1, ops[1].X2, ops[1].Y2}), (Segment{10, 90, 18, 110}));
            EXPECT_EQ(ops[2].Kind, CanvasOpKind::StretchDraw);
            // For a negative value the first row, 120, is below the second, 110. The two are not
            // put in order, so code that receives such a box must cope with top and bottom
            // exchanged.
            EXPECT_EQ((Segment{ops[2].X1, ops[2].Y1, ops[2].X2, ops[2].Y2}), (Segment{20, 120, 28, 110}));
            EXPECT_EQ(ops[3].Kind, CanvasOpKind::Line); // on the zero row: a line across the body
            EXPECT_EQ((Segment{ops[3].X1, ops[3].Y1, ops[3].X2, ops[3].Y2}), (Segment{30, 110, 38, 110}));
            EXPECT_EQ(ops[3].Pen.Color, Blue);
        }
    }
}

// Bar 4, falling from 6 to 2 and so below the 4 where the rise began, is the one to compare. With
// First 2 it gets just the green box; with First 1 a red one from row 104 to 106 is added.
TEST(OutputRecords, TwrTurnBoxesWaitForTheThirdVisibleBar)
{
    struct Case
    {
        int First;
        // Left edges are 10 (b - First) + 10, and the first visible bar has no box, so both lists
        // start at x 20: with bar 3 for First 2 and with bar 2 for First 1.
        std::vector<Box> Expected;
    };
    // s = 5, 3, 4, 6, 2, 7, 7; rows Y(v) = 110 - v; red $0000FF, green $00FF00
    const std::vector<Case> cases = {
        {2,
         {{20, 104, 28, 106, Red},
          {30, 108, 38, 104, Green},
          {40, 103, 48, 108, Red},
          {40, 108, 48, 103, Green}, // bar 5: First + 3, a turn box
          {50, 102, 58, 103, Red}}}, // equal values: one row higher
        // scrolled one bar back, bar 4 is First + 3 and gets the turn box it had not before
        {1,
         {{20, 106, 28, 107, Red},
          {30, 104, 38, 106, Red},
          {40, 108, 48, 104, Green},
          {40, 104, 48, 106, Red},
          {50, 103, 58, 108, Red},
          {50, 108, 58, 103, Green},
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

// The window of a bar is itself (A) and the four bars before it (B to E). Bar 5 sees 3, 5, 4, 3, 2
// from A to E and gets three boxes at once: A to C, A to B and C to B.
TEST(OutputRecords, BtxBoxesOverFiveBarWindows)
{
    // s = 1, 2, 3, 4, 5, 3, 1; boxes with the lower row as Top
    const Box bar4 = {50, 106, 58, 105, 0x0221F7};                // rising: A is the top
    // The order decides what stays visible. The second box, rows 105 to 107, covers the first one
    // completely, and the third then covers the part between C and B, rows 105 to 106.
    const std::vector<Box> bar5 = {{60, 107, 68, 106, 0x009900},  // B top and A bottom
                                   {60, 107, 68, 105, 0x03F163},  // A low against B and C
                                   {60, 106, 68, 105, 0x00FFFF}}; // B top, A below C
    // Bar 6 has A = 1 and B = 3, so its box lies between rows 109 and 107, in the same colour as
    // the box from A to B on bar 5.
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
        // Bar 4 has scrolled out of view, so its box is gone, while bar 5 still gets all three
        // although four bars of its window are hidden.
        if (first == 5) {
            expected = bar5;
            expected.push_back(bar6);
            // Scrolling by five bars of 10 pixels moves left and right edges by 50: bar 5 goes
            // from x 60 to x 10. The rows stay the same.
            for (Box &b : expected)
                b.L -= 50, b.R -= 50;
        }
        EXPECT_EQ(Fills(p.canvas), expected) << "First " << first;
    }
}

} // namespace outputpane
