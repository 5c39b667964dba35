// Marks of a price pane: the candles (also of "drawkline" records) with the running high and
// low, the dot chart, the last-close line, the ex-rights icons and the peak and trough labels.
#include "outputfixture.h"

#include "terminal/charts/canvas/peakstroughs.h"

#include <gtest/gtest.h>

using namespace OutputFixture;

namespace {

// Cyan, since red sits in the lowest byte of these colours (0x0000FF is red). The tests tell the
// high and low marks from the candles by this pen colour alone, so a candle colour used here must
// differ from it.
constexpr CanvasColor MarkColour = 0xFFFF00;

// One value per bar in each vector. The tests fill this with positional braces, so the order High,
// Low, Open, Close is part of its use: {{50}, {10}, {20}, {40}} is a bar that opens at 20 and
// closes at 40.
struct Bars
{
    std::vector<double> High, Low, Open, Close;
};

// The four names are the ones the "drawkline=high,low,open,close" records refer to, so a record
// finds its prices only if this has run on the same TGS first.
void AddPrices(TGS &gs, const Bars &bars)
{
    Input(gs, "high", bars.High);
    Input(gs, "low", bars.Low);
    Input(gs, "open", bars.Open);
    Input(gs, "close", bars.Close);
}

// At holds the two corner points in the order they were passed to the canvas, not sorted. A
// rectangle may therefore have Y1 greater than Y2.
struct ExpectedOp
{
    CanvasOpKind Kind;
    Segment At;
    CanvasColor Pen;
};

// The primitives of the candles themselves: everything but the high and low marks.
std::vector<CanvasOp> CandleOps(const RecordingCanvas &canvas)
{
    std::vector<CanvasOp> out;
    for (const CanvasOp &op : canvas.Ops()) {
        // Both tests are needed: the marks consist of lines in the mark colour and of texts, and a
        // text is dropped whatever pen was set when it was written. The order of drawing is kept
        // for the caller's comparison by index.
        if (op.Pen.Color != MarkColour && op.Kind != CanvasOpKind::Text)
            out.push_back(op);
    }
    return out;
}

} // namespace

// Draws a single bar per case and compares the remaining primitives one by one, so the order
// counts too: the wick comes first, then the body or the two ticks.
TEST(Candles, BodiesWicksAndTicks)
{
    struct Case
    {
        const char *Name;
        double Open, Close;
        TKStyple Style;
        // With this set the body is expected as a stretched picture instead of a rectangle, except
        // when open equals close, where a plain line takes its place.
        bool Bar3d;
        std::vector<ExpectedOp> Expected;
        CanvasColor Brush; // of the body rectangle, when there is one
    };
    // one bar: high 50 (row 60), low 10 (row 100); X 10, xm 14, body 8
    const Segment wick = {14, 60, 14, 100};
    // Rows follow from 130 - (trunc(v) + 20): 20 lies on row 90, 30 on row 80 and 40 on row 70.
    // The first corner of a body is the open and the second the close, so the rising candle runs
    // from 90 up to 70 and the falling one from 70 down to 90. An equal open and close would give
    // a rectangle without height, hence the expected 80 to 81.
    const std::vector<Case> cases = {
        {"rising candle is hollow",
         20,
         40,
         ksBar,
         false,
         {{CanvasOpKind::Line, wick, 0x0000FF}, {CanvasOpKind::Rectangle, {10, 90, 18, 70}, 0x0000FF}},
         Background},
        {"falling candle is filled",
         40,
         20,
         ksBar,
         false,
         {{CanvasOpKind::Line, wick, 0x00C900}, {CanvasOpKind::Rectangle, {10, 70, 18, 90}, 0x00C900}},
         0x00C900},
        {"equal open and close: one pixel high",
         30,
         30,
         ksBar,
         false,
         {{CanvasOpKind::Line, wick, 0x00C900}, {CanvasOpKind::Rectangle, {10, 80, 18, 81}, 0x00C900}},
         0x00C900},
        {"rising bar: close on the left, open on the right",
         20,
         40,
         ksAmericia,
         false,
         {{CanvasOpKind::Line, wick, 0xFF0000},
          {CanvasOpKind::Line, {10, 70, 14, 70}, 0xFF0000},
          {CanvasOpKind::Line, {14, 90, 18, 90}, 0xFF0000}},
         0},
        {"falling bar",
         40,
         20,
         ksAmericia,
         false,
         {{CanvasOpKind::Line, wick, 0x804000},
          {CanvasOpKind::Line, {10, 90, 14, 90}, 0x804000},
          {CanvasOpKind::Line, {14, 70, 18, 70}, 0x804000}},
         0},
        {"rising gradient body",
         20,
         40,
         ksBar,
         true,
         {{CanvasOpKind::Line, wick, 0x0000FF}, {CanvasOpKind::StretchDraw, {10, 90, 18, 70}, 0x0000FF}},
         0},
        {"falling gradient body",
         40,
         20,
         ksBar,
         true,
         {{CanvasOpKind::Line, wick, 0x00C900}, {CanvasOpKind::StretchDraw, {10, 70, 18, 90}, 0x00C900}},
         0},
        {"equal open and close with gradients: a line",
         30,
         30,
         ksBar,
         true,
         {{CanvasOpKind::Line, wick, 0x00C900}, {CanvasOpKind::Line, {10, 80, 18, 80}, 0x00C900}},
         0},
    };
    for (const Case &c : cases) {
        // A fresh pane for each case keeps the style, the prices and the recorded primitives of
        // one case out of the next.
        Pane p(0, 1);
        p.gs.Display().KStyle = c.Style;
        p.gs.Display().ShowBar3d = c.Bar3d;
        AddPrices(p.gs, {{50}, {10}, {c.Open}, {c.Close}});
        p.gs.AddOutput("drawkline=high,low,open,close");
        p.DrawRecords();
        const std::vector<CanvasOp> ops = CandleOps(p.canvas);
        // This has to stop the test on a mismatch, because the loop below indexes Expected by the
        // position in ops.
        ASSERT_EQ(ops.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < ops.size(); ++i) {
            const ExpectedOp &e = c.Expected[i];
            EXPECT_EQ(ops[i].Kind, e.Kind) << c.Name << " " << i;
            EXPECT_EQ((Segment{ops[i].X1, ops[i].Y1, ops[i].X2, ops[i].Y2}), e.At) << c.Name << " " << i;
            // A stretched picture gets its colours from the image, so the pen is not compared
            // there. The pen value given in the table for gradient bodies is not checked.
            if (e.Kind != CanvasOpKind::StretchDraw) {
                EXPECT_EQ(ops[i].Pen.Color, e.Pen) << c.Name << " " << i;
            }
            if (e.Kind == CanvasOpKind::Rectangle) {
                EXPECT_EQ(ops[i].Brush.Style, BrushStyle::Solid) << c.Name;
                EXPECT_EQ(ops[i].Brush.Color, c.Brush) << c.Name;
            }
        }
    }
}

// The high mark is two lines, 15 right and 20 down from the bar's centre and then 45 to the right;
// the low mark is one line of 60. For the high of 55.5 at xm 24 that gives 24,55 to 39,75 to
// 84,75. Each text starts 2 pixels right of the start of its horizontal line and 15 above it, here
// at 41,60.
TEST(Candles, MarksOfTheHighestHighAndLowestLow)
{
    struct Case
    {
        const char *Name;
        std::vector<double> High, Low;
        std::vector<Segment> Lines;
        std::vector<Label> Texts;
    };
    const std::vector<Case> cases = {
        // bar 1 holds both: xm 24; 55.5 on row 55, 8.25 on row 102; a later equal high does
        // not move the mark
        {"extremes on one bar",
         {50, 55.5, 55.5},
         {10, 8.25, 9},
         {{24, 55, 39, 75}, {39, 75, 84, 75}, {24, 102, 84, 102}},
         {{41, 60, "55.5"}, {26, 87, "8.25"}}},
        // a running value of exactly 0 is taken as unset: the low of 0 at bar 0 gives way to
        // the 9 of bar 1, and 8.25 at bar 2 (xm 34) wins
        {"zero counts as no value yet",
         {50, 55, 52},
         {0, 9, 8.25},
         {{24, 55, 39, 75}, {39, 75, 84, 75}, {34, 102, 94, 102}},
         {{41, 60, "55"}, {36, 87, "8.25"}}},
    };
    for (const Case &c : cases) {
        Pane p(0, 3);
        // Open and close stay between the lows and highs of both cases, so they cannot affect
        // which bar gets a mark.
        AddPrices(p.gs, {c.High, c.Low, {20, 20, 20}, {30, 30, 30}});
        p.gs.AddOutput("drawkline=high,low,open,close");
        p.DrawRecords();
        std::vector<Segment> marks;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Line)) {
            // The wicks are lines as well; only the colour separates them from the marks.
            if (op.Pen.Color == MarkColour)
                marks.push_back({op.X1, op.Y1, op.X2, op.Y2});
        }
        EXPECT_EQ(marks, c.Lines) << c.Name;
        // The label shows the value in its shortest form, "55.5" and "55", without padding to a
        // fixed number of decimals.
        EXPECT_EQ(Texts(p.canvas), c.Texts) << c.Name;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Text)) {
            EXPECT_EQ(op.Font.Color, MarkColour);
            EXPECT_EQ(op.Brush, (CanvasBrush{0x000000, BrushStyle::Solid}));
        }
    }
}

// The running high and low belong to the drawing and not to a record, so a later record starts
// from what the earlier ones found. The second record peaks at 45 by itself, yet its label repeats
// 60.
TEST(Candles, TwoRecordsShareOneRunningHighAndLow)
{
    Pane p(0, 3);
    // The low of 10 is the same on three bars, and the first one keeps the mark: the label "10" is
    // at x 16, which is xm 14 of bar 0 plus 2.
    Series(p.gs, "h1", {50, 60, 52});
    Series(p.gs, "l1", {10, 10, 10});
    Series(p.gs, "h2", {40, 45, 42});
    Series(p.gs, "l2", {20, 5, 20});
    Series(p.gs, "o", {20, 20, 20});
    Series(p.gs, "c", {30, 30, 30});
    p.gs.AddOutput("drawkline=h1,l1,o,c");
    p.gs.AddOutput("drawkline=h2,l2,o,c");
    p.DrawRecords();
    // the second record's marks keep the first record's high (60 at bar 1) and take its own
    // lower low (5 at bar 1)
    EXPECT_EQ(Texts(p.canvas), (std::vector<Label>{{41, 55, "60"}, {16, 85, "10"}, {41, 55, "60"}, {26, 90, "5"}}));

    // a new drawing starts afresh
    p.canvas.ClearOps();
    p.DrawRecords();
    EXPECT_EQ(Texts(p.canvas).front(), (Label{41, 55, "60"}));
}

// Checks when the pane adds candles by itself and that they lie beneath the program's own output.
// Without a DRAWK statement they appear in a price pane that is not intraday; a DRAWK statement
// overrides that choice in either direction.
TEST(PriceMarks, CandlesOfThePricePaneComeFirst)
{
    struct Case
    {
        const char *Name;
        bool MainPane;
        bool Intraday;
        const char *DrawK; // statement setting DRAWK, or none
        // Here the expected count stays at 2 for two bars. A count of 4 would mean that the pane
        // had added its own candles on top of those of the program.
        bool AlreadyFirst; // the program's first record is the candle record itself
        size_t Bodies;     // candle bodies drawn (two bars)
    };
    const std::vector<Case> cases = {
        {"price pane", true, false, nullptr, false, 2},
        {"price pane whose program starts with the candles", true, false, nullptr, true, 2},
        {"intraday price area", true, true, nullptr, false, 0},
        {"indicator pane", false, false, nullptr, false, 0},
        {"indicator pane with DRAWK on", false, false, "DRAWK:=TRUE", false, 2},
        {"price pane with DRAWK off", true, false, "DRAWK:=FALSE", false, 0},
        {"intraday with DRAWK on", true, true, "DRAWK:=TRUE", false, 2},
    };
    for (const Case &c : cases) {
        Pane p(0, 2);
        p.gs.Display().MainPane = c.MainPane;
        p.gs.Display().Intraday = c.Intraday;
        AddPrices(p.gs, {{50, 60}, {10, 20}, {20, 45}, {40, 25}});
        if (c.DrawK) {
            // The DRAWK statement is followed by a second statement, so the compiled program holds
            // more than the switch.
            ASSERT_TRUE(p.gs.Compile(std::string(c.DrawK) + "\nX:=C")) << c.Name;
        }
        Series(p.gs, "a", {30, 35});
        if (c.AlreadyFirst)
            p.gs.AddOutput("drawkline=high,low,open,close");
        p.gs.AddOutput("syline=a::colorred");
        p.DrawRecords();
        size_t bodies = 0;
        // SIZE_MAX stands for "not found". It also makes std::min below take the first index it
        // meets.
        size_t firstBody = SIZE_MAX;
        size_t ownLine = SIZE_MAX;
        const std::vector<CanvasOp> &ops = p.canvas.Ops();
        for (size_t i = 0; i < ops.size(); ++i) {
            // Rectangles with the button-face pen are not candle bodies and must not be counted.
            if (ops[i].Kind == CanvasOpKind::Rectangle && ops[i].Pen.Color != CanvasColor(clBtnFace)) {
                ++bodies;
                firstBody = std::min(firstBody, i);
            }
            // A rising candle's wick is red too, so the row decides. The line of "a" starts at 30,
            // row 80, while the wick of the rising bar 0 starts at its high of 50, row 60.
            if (ops[i].Kind == CanvasOpKind::Line && ops[i].Pen.Color == 0x0000FF && ownLine == SIZE_MAX
                && ops[i].Y1 == 80)
                ownLine = i;
        }
        EXPECT_EQ(bodies, c.Bodies) << c.Name;
        // The program's own line must be there in every case, also where no candles are expected;
        // otherwise the comparison of the order below would mean nothing.
        ASSERT_NE(ownLine, SIZE_MAX) << c.Name;
        if (c.Bodies) {
            EXPECT_LT(firstBody, ownLine) << c.Name;
        }
    }
}

// With only a close in the data the price pane falls back to one dot per bar. No record is added,
// so the dots come from the pane itself.
TEST(PriceMarks, DotChartWithoutOpenHighAndLow)
{
    Pane p(0, 3);
    p.gs.Display().MainPane = true;
    Input(p.gs, "close", {10, 20, 15});
    p.DrawRecords();
    const std::vector<CanvasOp> dots = Ops(p.canvas, CanvasOpKind::Ellipse);
    ASSERT_EQ(dots.size(), 3u);
    // r = trunc(Body / 2) = 4 around Y(close); cyan first, red when the close rose
    const std::vector<std::pair<Segment, CanvasColor>> expected = {
        {{10, 96, 18, 104}, 0xFFFF00}, {{20, 86, 28, 94}, 0x0000FF}, {{30, 91, 38, 99}, 0xFFFF00}};
    // Bar 1 as an example: its close of 20 is on row 90, so the circle spans 86 to 94, and X 20 to
    // 28 is the body's width. It is red because 20 is above 10; bar 2 falls back to 15 and is cyan
    // again.
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ((Segment{dots[i].X1, dots[i].Y1, dots[i].X2, dots[i].Y2}), expected[i].first) << i;
        EXPECT_EQ(dots[i].Pen.Color, expected[i].second) << i;
        EXPECT_EQ(dots[i].Brush, (CanvasBrush{expected[i].second, BrushStyle::Solid})) << i;
    }

    Pane narrow(0, 3);
    narrow.gs.Display().MainPane = true;
    // The radius would be trunc(1 / 2) = 0.
    narrow.drawing.G.Body = 1; // no room for dots
    Input(narrow.gs, "close", {10, 20, 15});
    narrow.DrawRecords();
    EXPECT_TRUE(Ops(narrow.canvas, CanvasOpKind::Ellipse).empty());
}

// The line runs across the plot at the row of the last close, and the label sits in the strip of
// whichever axis is shown. The line keeps its true row near the edges while the label is held
// inside the pane, which is why the table has two rows.
TEST(PriceMarks, LastCloseLineAndLabel)
{
    struct Case
    {
        const char *Name;
        double Close;
        int B; // bottom margin
        bool Left;
        int LineRow;  // -1: nothing drawn
        int LabelRow; // y of the label
    };
    // "%5.2f" of the close; Y(v) = 130 - (trunc(v) + B); LineH 14
    const std::vector<Case> cases = {
        {"right axis", 50, 20, false, 60, 60},
        {"left axis", 50, 20, true, 60, 60},
        {"near the top the label moves down to T + 7", 99, 20, false, 11, 17},
        {"near the bottom it moves up to H + 4 - LineH", 1, 2, false, 127, 120},
        {"above the range: nothing", 101, 20, false, -1, 0},
    };
    for (const Case &c : cases) {
        Pane p(0, 3);
        // The margins must be set before DrawRecords, since the rows and the strip positions are
        // worked out from them.
        p.drawing.G.B = c.B;
        p.gs.Display().MainPane = true;
        p.gs.Display().ShowLeft = c.Left;
        p.gs.Display().ShowRight = !c.Left;
        p.drawing.G.L = c.Left ? 55 : 10;
        // Strips as wide as the chart's (55 pixels) on either side; the plot still ends at 180.
        p.drawing.G.R = 55;
        // W minus R is the right end of the plot, 180, which is also where the expected line ends.
        p.drawing.G.W = 180 + 55;
        Input(p.gs, "close", {10, 20, c.Close});
        p.drawing.G.Body = 1; // no dot chart in the way
        p.DrawRecords();
        const std::vector<CanvasOp> lines = Ops(p.canvas, CanvasOpKind::Line);
        const std::vector<CanvasOp> texts = Ops(p.canvas, CanvasOpKind::Text);
        // Neither a line nor a text may be left when the close is out of range, so the label
        // checks further down do not apply.
        if (c.LineRow < 0) {
            EXPECT_TRUE(lines.empty()) << c.Name;
            EXPECT_TRUE(texts.empty()) << c.Name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.Name;
        const int l = p.drawing.G.L;
        EXPECT_EQ((Segment{lines[0].X1, lines[0].Y1, lines[0].X2, lines[0].Y2}),
                  (Segment{l, c.LineRow, 180, c.LineRow}))
            << c.Name;
        EXPECT_EQ(lines[0].Pen.Color, 0xFF0000u) << c.Name;
        ASSERT_EQ(texts.size(), 1u) << c.Name;
        const QString text = QString::asprintf("%5.2f", c.Close);
        EXPECT_EQ(texts[0].Text, text) << c.Name;
        EXPECT_EQ(texts[0].Font.Color, 0x000000u) << c.Name;
        // On the left the text is aligned to the right, ending 2 pixels before the plot: "50.00"
        // has five characters of 6 pixels, so it starts at 55 - 30 - 2 = 23. An unfilled box
        // frames it. On the right it starts 6 pixels past the plot and has a filled background
        // instead of a box.
        if (c.Left) {
            const std::vector<CanvasOp> boxes = Ops(p.canvas, CanvasOpKind::Rectangle);
            ASSERT_EQ(boxes.size(), 1u) << c.Name;
            EXPECT_EQ((Segment{boxes[0].X1, boxes[0].Y1, boxes[0].X2, boxes[0].Y2}),
                      (Segment{1, c.LabelRow - 7, l - 1, c.LabelRow + 14 - 4}))
                << c.Name;
            EXPECT_EQ(boxes[0].Brush.Style, BrushStyle::Clear) << c.Name;
            EXPECT_EQ(QPoint(texts[0].X1, texts[0].Y1), QPoint(l - 6 * int(text.size()) - 2, c.LabelRow - 4)) << c.Name;
        } else {
            EXPECT_EQ(QPoint(texts[0].X1, texts[0].Y1), QPoint(186, c.LabelRow - 4)) << c.Name;
            EXPECT_EQ(texts[0].Brush, (CanvasBrush{CanvasColor(clBtnFace), BrushStyle::Solid})) << c.Name;
        }
    }
}

// An icon is placed by looking up the entry's date among the bars, so an entry whose date has no
// bar, or whose bar is out of view, draws nothing.
TEST(PriceMarks, ExRightsIconsUnderTheirBars)
{
    auto dateOf = [](int b) { return 20240101 + b; };
    struct Case
    {
        const char *Name;
        std::vector<std::pair<uint8_t, int>> Items; // flag, bar (-1: a date without a bar)
        std::vector<int> Drawn;                     // bars with an icon
    };
    // Forty valid entries that match no bar. They fill the list without drawing, so that the entry
    // placed after them tests how far the list is read.
    std::vector<std::pair<uint8_t, int>> forty(40, {1, -1});
    // The first list is taken by value, so each call extends its own copy and "forty" stays at 40
    // entries for the next case.
    auto with = [](std::vector<std::pair<uint8_t, int>> items, std::vector<std::pair<uint8_t, int>> more) {
        items.insert(items.end(), more.begin(), more.end());
        return items;
    };
    const std::vector<Case> cases = {
        {"visible bars only", {{1, 1}, {1, 3}, {1, 5}, {1, 9}}, {3, 5}},
        {"a flag of 0 ends the list", {{1, 3}, {0, 5}, {1, 6}}, {3}},
        {"the 41st entry is read", with(forty, {{1, 4}}), {4}},
        {"the 42nd is not", with(forty, {{1, -1}, {1, 4}}), {}},
    };
    for (const Case &c : cases) {
        // The second number is one past the last visible bar: bars 2 to 7 are shown, which is why
        // the entries for bars 1 and 9 give no icon.
        Pane p(2, 8);
        std::vector<double> dates;
        for (int b = 0; b < 10; ++b)
            dates.push_back(dateOf(b));
        Input(p.gs, "date", dates);
        AddPrices(p.gs,
                  {std::vector<double>(10, 50), std::vector<double>(10, 10), std::vector<double>(10, 20),
                   std::vector<double>(10, 30)});
        std::vector<ExRightItem> items;
        for (auto [flag, bar] : c.Items) {
            ExRightItem item;
            item.Flag = flag;
            // The date for -1 lies before the date of bar 0 and so cannot match a bar.
            item.Date = bar < 0 ? 19990101 : dateOf(bar);
            items.push_back(item);
        }
        p.gs.SetExRights(items);
        p.gs.AddOutput("drawkline=high,low,open,close");
        p.DrawRecords();
        std::vector<QPoint> at;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Draw)) {
            at.push_back(QPoint(op.X1, op.Y1));
            EXPECT_EQ(op.ImageSize, QSize(16, 16));
        }
        std::vector<QPoint> expected;
        // For bar 3 this gives x = 10 + 10 + 4 - 8 = 16 and y = 114: the 16-pixel icon is centred
        // on the bar and its lower edge rests on H.
        for (int bar : c.Drawn)
            expected.push_back(QPoint((bar - 2) * 10 + 10 + 4 - 8, 130 - 16)); // X + trunc(Body / 2) - 8, H - 16
        EXPECT_EQ(at, expected) << c.Name;
    }
}

// A label is centred over its peak or under its trough. When it would leave the plot there, it
// moves to the right of the bar, and a leader ties it to the price.
TEST(PeakTroughLabels, AboveThePeaksBelowTheTroughsPushedAsideAtTheEdges)
{
    struct Case
    {
        const char *Name;
        std::vector<double> High, Low;
        std::vector<Label> Texts;
        std::vector<Segment> Leaders;
    };
    // five bars: index i is bar 4 - i; text 6 pixels a character, 12 high
    const std::vector<Case> cases = {
        // peak bar 1 (60, row 50): x = trunc(1.5 * 10) + 10 - 15 = 10, kept at L + 2 = 12; y = 50 - 14
        // trough bar 2 (20, row 90): x = 25 + 10 - 15 = 20; y = 90 + 2
        {"in the open", {50, 60, 55, 52, 51}, {40, 45, 20, 42, 41}, {{12, 36, "60.00"}, {20, 92, "20.00"}}, {}},
        // 99 on row 11 would put the label above the top margin: it moves right of the bar
        // (12 + 15 + 5 + 2) with a leader from the bar's centre; 0.5 on row 110 likewise at the
        // bottom (y = 110 - 12 - 2)
        {"pushed",
         {50, 99, 55, 52, 51},
         {40, 45, 0.5, 42, 41},
         {{34, 10, "99.00"}, {42, 96, "0.50"}},
         {{25, 11, 34, 16}, {35, 110, 42, 102}}},
    };
    // A leader ends at the left edge of the label, halfway down its 12 pixels: the peak label at
    // 34,10 gives an end of 34,16, and the trough label at 42,96 gives 42,102.
    for (const Case &c : cases) {
        Pane p(0, 5);
        AddPrices(p.gs, {c.High, c.Low, std::vector<double>(5, 45), std::vector<double>(5, 45)});
        p.canvas.Font.Size = 8;
        // Called directly and not through DrawRecords, so the canvas holds just the labels and
        // their leaders. That lets the test compare the whole lists of texts and lines.
        p.drawer.DrawPeaksTroughs(p.drawing);
        EXPECT_EQ(Texts(p.canvas), c.Texts) << c.Name;
        EXPECT_EQ(Lines(p.canvas), c.Leaders) << c.Name;
        const std::vector<CanvasOp> texts = Ops(p.canvas, CanvasOpKind::Text);
        // The peak is written before the trough, so index 0 is the peak label in the checks below.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].Font.Color, 0x0080FFu) << c.Name;
        EXPECT_EQ(texts[1].Font.Color, 0x008000u) << c.Name;
        // The labels are written at size 12 although the canvas was set to 8. The old size must be
        // back afterwards, or later drawing would inherit the larger font.
        EXPECT_EQ(texts[0].Font.Size, 12) << c.Name;
        EXPECT_EQ(texts[0].Brush, (CanvasBrush{0xFFFFFF, BrushStyle::Solid})) << c.Name;
        for (const CanvasOp &op : Ops(p.canvas, CanvasOpKind::Line)) {
            EXPECT_EQ(op.Pen.Color, 0x00FFFFu) << c.Name;
        }
        EXPECT_EQ(p.canvas.Font.Size, 8) << c.Name; // restored
    }

    // A pane whose values show five decimals labels its peaks and troughs with them too.
    Pane fine(0, 5);
    fine.drawing.G.Fmt = "%1.5f";
    AddPrices(fine.gs,
              {{1.0845, 1.08456, 1.0845, 1.0844, 1.0843},
               {1.083, 1.0831, 1.08312, 1.0832, 1.0833},
               std::vector<double>(5, 1.084),
               std::vector<double>(5, 1.084)});
    fine.canvas.Font.Size = 8;
    fine.drawer.DrawPeaksTroughs(fine.drawing);
    std::vector<QString> fineTexts;
    for (const CanvasOp &op : Ops(fine.canvas, CanvasOpKind::Text))
        fineTexts.push_back(op.Text);
    ASSERT_EQ(fineTexts.size(), 2u);
    EXPECT_EQ(fineTexts[0], QStringLiteral("1.08456")); // the peak
    // A lowest low of 1.083 needs padding to five decimals, "1.08300", to reach seven characters.
    EXPECT_EQ(fineTexts[1].size(), 7) << fineTexts[1].toStdString();

    Pane flat(0, 3);
    AddPrices(flat.gs, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
    flat.drawer.DrawPeaksTroughs(flat.drawing);
    EXPECT_TRUE(flat.canvas.Ops().empty()); // the largest high does not exceed the smallest low
}

// Tests the search without any drawing. A peak is a bar whose high is not exceeded within the
// window around it, and a trough is the same for the low.
TEST(PeaksTroughsSearch, WindowTiesAndOrder)
{
    struct Case
    {
        const char *Name;
        std::vector<double> High, Low; // bars 0 .. n - 1, all drawn
        std::vector<int> Peaks;        // bars
        std::vector<int> Troughs;
    };
    // Builds n bars and then overwrites single ones, given as pairs of bar and value. On the
    // rising highs an ordinary bar has a higher neighbour to its right, so it cannot become a
    // peak; the falling lows work the same way for troughs. The last bar has no such neighbour, so
    // the data places a stronger extreme at or near the end.
    auto ramp = [](int n, std::vector<std::pair<int, double>> highs, std::vector<std::pair<int, double>> lows) {
        // highs rise and lows fall gently, so only the extremes put in stand out
        std::pair<std::vector<double>, std::vector<double>> r;
        for (int b = 0; b < n; ++b) {
            r.first.push_back(10 + 0.001 * b);
            r.second.push_back(9 - 0.001 * b);
        }
        for (auto [b, v] : highs)
            r.first[size_t(b)] = v;
        for (auto [b, v] : lows)
            r.second[size_t(b)] = v;
        return r;
    };
    const auto w10 = ramp(30, {{5, 12}, {20, 11}, {29, 10.6}}, {{4, 8}, {21, 8.5}, {12, 8.9}});
    // 400 div 20 gives a window of 20, whereas the 30 bars above use 10 and not 30 div 20 = 1. Bar
    // 115 with 12 is hidden by the 13 of bar 100, but bar 225 with 12 is 25 away from bar 200 and
    // counts. In the same way the low at 310 gives way to the one at 300.
    const auto w20 = ramp(400, {{100, 13}, {115, 12}, {200, 13}, {225, 12}, {399, 20}}, {{300, 1}, {310, 2}, {396, 0}});
    const std::vector<Case> cases = {
        {"five bars: one window", {1, 5, 3, 2, 4}, {0.5, 4, 2, 0.2, 3}, {1}, {3}},
        {"ties are all peaks; a peak is no trough", {5, 2, 5, 1}, {1, 0.5, 0.5, 0.9}, {2, 0}, {1}},
        // 30 bars, w = 10: 15 apart both are peaks, 9 apart the smaller is not
        {"window of ten", w10.first, w10.second, {20, 5}, {21, 4}},
        // 400 bars, w = 20: 15 apart the smaller is no peak, 25 apart both are
        {"window of n div 20", w20.first, w20.second, {399, 225, 200, 100}, {396, 300}},
    };
    for (const Case &c : cases) {
        TGS gs;
        Input(gs, "high", c.High);
        Input(gs, "low", c.Low);
        const int n = int(c.High.size());
        const PeaksTroughs::Result r = PeaksTroughs::FindPeaksTroughs(gs, 0, n);
        ASSERT_EQ(r.Marks.size(), size_t(n)) << c.Name;
        std::vector<int> peaks, troughs;
        for (int i = 0; i < n; ++i) {
            // Marks run from the newest bar to the oldest, so index i is bar n - 1 - i. That is
            // why the expected lists name the bars in descending order, such as 20 before 5.
            if (r.Marks[size_t(i)] == PeaksTroughs::Peak)
                peaks.push_back(n - 1 - i);
            else if (r.Marks[size_t(i)] == PeaksTroughs::Trough)
                troughs.push_back(n - 1 - i);
        }
        EXPECT_EQ(peaks, c.Peaks) << c.Name;
        EXPECT_EQ(troughs, c.Troughs) << c.Name;
        EXPECT_TRUE(r.Labelled) << c.Name;
    }
}
