/*
 * Draws panes of hand-made bars into a recording canvas and compares the recorded lines,
 * rectangles and texts, pixel by pixel, with positions worked out by hand. A test fills a TGS with
 * series and display flags, lets a PanePainter draw it, then reads both the canvas operations and
 * the layout that the painter wrote back into the TGS. Many tests pass a null output drawing, so
 * that the title, axes, labels and cross-hair are seen without the chart's own records. The
 * message tests also run the Qt event loop, because messages are posted during the paint and
 * arrive later.
 */
#include "panefixture.h"

#include "terminal/charts/canvas/panepainter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace PaneFixture;

namespace {

// Many literals below follow from this size. With margins of 14, 18 and 55 the plot of a price
// pane is 400 - 55 = 345 columns by 300 - 14 - 18 = 268 rows. Another width or height changes the
// visible bar counts and the expected rows, including those written as plain numbers.
constexpr int W = 400;
constexpr int H = 300;
// Recording metrics: text 12 high, so LineH = 14; a price pane has T 14, B 18, R 55.
constexpr int LineH = 14;

struct Drawn
{
    RecordingCanvas Canvas{W, H};
};

// Draws with a painter that lives just for this call, so a message it posts is gone before the
// event loop could deliver it; the message tests keep their own painter for that reason.
// Operations already on the canvas are not cleared here, which is why the table tests make a new
// canvas for each case.
void Draw(TGS &gs, RecordingCanvas &canvas, int first, double spacing, int cursorX, int cursorY)
{
    canvas.Brush = {0x000000, BrushStyle::Solid}; // black pane: the inverse colour is white
    PanePainter painter(gs, nullptr);             // the pane's own parts only
    painter.DrawPane(canvas, first, spacing, cursorX, cursorY);
}

// Compares the whole text, not a part of it: "-50" is not found in a label "-50.5".
bool HasText(const RecordingCanvas &canvas, const QString &text)
{
    return !Find(canvas, [&](const CanvasOp &op) { return op.Kind == CanvasOpKind::Text && op.Text == text; }).empty();
}

// The layout is input and output at once. The painter reads the pane's origin from PlotRect, and
// leaves the plot rectangle, value range, first bar, spacing and cursor position there.
TEST(DrawPane, WritesBackTheLayoutItUsed)
{
    TGS gs;
    AddBars(gs, 100);
    MainPane(gs);
    gs.Display().ShowCursor = true;
    gs.Layout().PlotRect = {0, 50, 0, 0}; // the pane's origin in the chart
    RecordingCanvas canvas(W, H);
    Draw(gs, canvas, 10, 5.0, 103, 100);

    // Right and Bottom lie one past the margin edge: 400 - 55 + 1 = 346, and 50 + 300 - 18 + 1 =
    // 333 with the origin of 50 added.
    const PaneLayout &out = gs.Layout();
    EXPECT_EQ(out.PlotRect.Left, 0);
    EXPECT_EQ(out.PlotRect.Top, 50 + LineH);
    EXPECT_EQ(out.PlotRect.Right, W - 55 + 1);
    EXPECT_EQ(out.PlotRect.Bottom, 50 + H - 18 + 1);
    EXPECT_FLOAT_EQ(out.DrawnSpacing, 5);
    EXPECT_EQ(out.DrawnFirstBar, 10);
    // 69 visible bars (345 / 5) from bar 10: lows from 9, highs up to 79.
    EXPECT_FLOAT_EQ(out.ValueMin, 9);
    EXPECT_FLOAT_EQ(out.ValueMax, 79);
    EXPECT_EQ(out.CursorBar, 10 + 103 / 5);
    // 268 rows for 70 values: row 100 is 86 rows below the top margin.
    EXPECT_FLOAT_EQ(out.CursorValue, float(79 - 86 * 70.0 / 268));
    // Bar 30 of the fixture: 30 / 28 = 1 gives month 2, 30 mod 28 = 2 gives day 3, and 930 + 30
    // mod 30 gives 09:30.
    EXPECT_TRUE(HasText(canvas, QStringLiteral("20240203 09:30"))); // the bar under the cursor

    struct Case
    {
        int first, cursorX, cursorY, bar;
        float value;
    };
    // The second case points at bar 40 + 340 / 5 = 108, which is clamped to 99, the last of the
    // 100 bars. In the third, row 300 - 18 = 282 is the first row of the date axis: the bar 10 +
    // 103 / 5 = 30 is still found, but no value belongs to the row.
    const Case cases[] = {
        {10, -1, -1, 10, float(NoPrevClose)},      // no cursor: the first bar
        {40, 340, -1, 99, float(NoPrevClose)},     // beyond the bars: the last one
        {10, 103, H - 18, 30, float(NoPrevClose)}, // on the date axis: no value line
    };
    for (const Case &c : cases) {
        // The previous draw replaced the origin with the plot rectangle, whose top is 64. Without
        // this reset the next draw would take that as the pane's origin.
        gs.Layout().PlotRect = {0, 50, 0, 0};
        RecordingCanvas again(W, H);
        Draw(gs, again, c.first, 5.0, c.cursorX, c.cursorY);
        EXPECT_EQ(gs.Layout().CursorBar, c.bar) << c.first << " " << c.cursorX;
        EXPECT_FLOAT_EQ(gs.Layout().CursorValue, c.value) << c.first << " " << c.cursorX;
    }
}

// Three ways to have nothing to plot: 14 + 18 + 4 rows leave 4 for the plot, zero bars leave no
// values, and a width of 100 is less than two axes of 55. The painter must then stop after the
// title and the strip.
TEST(DrawPane, PanesWithoutRoomOrBarsGetTitleAndAxisStripOnly)
{
    struct Case
    {
        const char *name;
        int w, h, bars;
        bool intraday;
    };
    const Case cases[] = {
        {"too low for the margins", W, 14 + 18 + 4, 100, false},
        {"no bars", W, H, 0, false},
        {"intraday without room between the axes", 100, H, 100, true},
    };
    for (const Case &c : cases) {
        TGS gs;
        AddBars(gs, c.bars);
        if (c.bars == 0)
            gs.AddOutput("syline=close::colorwhite");
        MainPane(gs);
        gs.Display().Intraday = c.intraday;
        gs.Display().ShowLeft = c.intraday;
        gs.Display().ShowCursor = true;
        gs.SetTitle("T");
        // A marker value. It must survive the draw, which shows that the painter computed no value
        // range for a pane it could not plot.
        gs.Layout().ValueMax = 12345;
        RecordingCanvas canvas(c.w, c.h);
        Draw(gs, canvas, 0, 5.0, 30, 20);
        EXPECT_FLOAT_EQ(gs.Layout().ValueMax, 12345) << c.name;
        EXPECT_EQ(gs.Layout().CursorBar, 0) << c.name;
        EXPECT_FLOAT_EQ(gs.Layout().CursorValue, float(NoPrevClose)) << c.name;
        // The order counts as well as the number: title text first, strip rectangle second. Frame,
        // ticks, labels or a cross-hair would raise the count, although the cursor is switched on
        // and lies inside the pane.
        ASSERT_EQ(canvas.Ops().size(), 2u) << c.name;
        EXPECT_EQ(canvas.Ops()[0].Kind, CanvasOpKind::Text) << c.name;
        EXPECT_EQ(canvas.Ops()[1].Kind, CanvasOpKind::Rectangle) << c.name;
    }
}

// In keyboard mode the cursor is given as a bar index instead of a pixel. The vertical line goes
// to that bar's centre and the horizontal one to the row of its close. Example for bar 30 at
// spacing 10: x = 20 * 10 + 5 - 1 = 204, y = 282 - int(160.8) = 122.
TEST(DrawPane, KeyboardCrossHairSitsOnTheBarCentreAndItsClose)
{
    struct Case
    {
        double spacing;
        int cursorBar, drawnBar, x, y;
    };
    // Spacing 10: 34 bars from 10, values 9 .. 44, K = 268 / 35; centre minus one pixel.
    // Spacing 6: 57 bars from 10, values 9 .. 67, K = 268 / 58; centre without the pixel.
    const Case cases[] = {
        {10, 30, 30, 20 * 10 + 5 - 1, 282 - int(21 * 268 / 35.0)},
        {6, 30, 30, 20 * 6 + 3, 282 - int(21 * 268 / 58.0)},
        {10, 1000, 43, 33 * 10 + 5 - 1, 282 - int(34 * 268 / 35.0)}, // clamped to the last bar
        {10, 2, 10, 0 * 10 + 5 - 1, 282 - int(1 * 268 / 35.0)},      // clamped to the first bar
    };
    for (const Case &c : cases) {
        TGS gs;
        AddBars(gs, 100);
        MainPane(gs);
        RecordingCanvas canvas(W, H);
        // A cursorY of -2 selects keyboard mode, and the argument before it is then a bar number.
        // This differs from -1, which means no row under the cursor.
        Draw(gs, canvas, 10, c.spacing, c.cursorBar, -2);
        EXPECT_EQ(gs.Layout().CursorBar, c.drawnBar);
        EXPECT_TRUE(HasLine(canvas, c.x, LineH, c.x, H)) << c.spacing << " " << c.cursorBar;
        EXPECT_TRUE(HasLine(canvas, 0, c.y, W - 55, c.y)) << c.spacing << " " << c.cursorBar;
        // The value at the line is the bar's close.
        EXPECT_NEAR(gs.Layout().CursorValue, c.drawnBar, 0.2);
    }
}

// Minutes count trading time, so the midday break takes no room: minute 120 is 11:30 and minute
// 121 is already 13:01. Minute 240 still has its label, 15:00, while 241 has none.
TEST(DrawPane, IntradayTimeLabelsFollowTheTradingHours)
{
    struct Case
    {
        int minute;
        const char *label; // nullptr: none
    };
    const Case cases[] = {{0, "09:30"}, {120, "11:30"}, {121, "13:01"}, {240, "15:00"}, {241, nullptr}};
    for (const Case &c : cases) {
        TGS gs;
        std::vector<double> vol(240, 5.0);
        gs.AddValues("vol", vol.data(), 240);
        gs.AddOutput("syline=vol::colorwhite");
        gs.Display().Intraday = true;
        // The flags are title line, bottom row, left axis and right axis, in this order. Both axes
        // are on, so the plot starts at column 55.
        gs.SetDisplay(false, true, true, true);
        gs.Display().ShowCursor = true;
        RecordingCanvas canvas(55 + 480 + 55, 200); // two pixels per minute
        // The added 1 hits the second pixel of the minute. The spacing of 5 plays no part in the
        // intraday view: the expected minutes fit 480 pixels shared by 240 minutes, two for each.
        Draw(gs, canvas, 0, 5.0, 55 + 2 * c.minute + 1, -1);
        std::vector<QString> labels;
        for (const CanvasOp *op : Texts(canvas)) {
            // Five characters with a colon in the middle pick out the time label among the axis
            // values. The size check below also requires that no other text of the pane has this
            // form.
            if (op->Text.size() == 5 && op->Text[2] == QLatin1Char(':'))
                labels.push_back(op->Text);
        }
        if (c.label) {
            ASSERT_EQ(labels.size(), 1u) << c.minute;
            EXPECT_EQ(labels[0], QString::fromLatin1(c.label));
        } else {
            EXPECT_TRUE(labels.empty()) << c.minute;
        }
        // There are 240 values, so minutes 240 and 241 both end on bar 239, even though one has a
        // time label and the other does not.
        EXPECT_EQ(gs.Layout().CursorBar, std::min(c.minute, 239));
    }
}

// The box beside the cursor row shows how far the cursor value lies from the previous close. The
// text has no sign, the colour tells the direction: (105.025 - 100) / 100 gives 5.025% in
// 0x0000FF, (110 - 105.025) / 110 gives 4.523% in 0x008000.
TEST(DrawPane, PercentBoxOfTheIntradayPricePane)
{
    struct Case
    {
        double prevClose;
        bool box;
        const char *text; // nullptr: the box without a text
        CanvasColor color;
    };
    // Values 100 and 110 give the range 99.5 .. 110.55 over 100 rows; row 64 is 105.025.
    const Case cases[] = {
        {100, true, "5.025%", 0x0000FF}, // inside the range
        {110, true, "4.523%", 0x008000}, // inside, cursor below it
        {90, true, "16.69%", 0x0000FF},  // outside, but less than 30 % away
        {50, true, nullptr, 0},          // outside and 110 % away
        {200, true, nullptr, 0},         // outside and 47 % away
        {0.0005, false, nullptr, 0},     // no previous close to speak of
    };
    for (const Case &c : cases) {
        TGS gs;
        std::vector<double> close;
        for (int b = 0; b < 240; ++b)
            close.push_back(b % 2 ? 110 : 100);
        gs.AddValues("close", close.data(), 240);
        gs.AddOutput("syline=close::colorwhite");
        gs.Display().Intraday = true;
        gs.Display().MainPane = true;
        gs.SetDisplay(true, false, true, true);
        gs.Display().ShowCursor = true;
        gs.SetPrevClose(c.prevClose);
        RecordingCanvas canvas(590, 14 + 100 + 7);
        Draw(gs, canvas, 0, 5.0, 100, 64);
        // Fill colour and left edge together identify the box; the left edge is the first column
        // after the axis line, 536.
        const auto boxes = Find(canvas, [](const CanvasOp &op) {
            return op.Kind == CanvasOpKind::Rectangle && op.Brush.Color == 0xFF0000 && op.X1 == 590 - 55 + 1;
        });
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.prevClose;
        if (c.box) {
            EXPECT_EQ(boxes[0]->Y1, 64 - 7);
            EXPECT_EQ(boxes[0]->X2, 590);
            EXPECT_EQ(boxes[0]->Y2, 64 + LineH - 4);
        }
        const auto percents = Find(canvas, [](const CanvasOp &op) {
            return op.Kind == CanvasOpKind::Text && op.Text.endsWith(QLatin1Char('%'));
        });
        if (c.text) {
            ASSERT_EQ(percents.size(), 1u) << c.prevClose;
            EXPECT_EQ(percents[0]->Text, QString::fromLatin1(c.text));
            EXPECT_EQ(percents[0]->Font.Color, c.color);
            EXPECT_EQ(percents[0]->X1, 590 - 55 + 3);
        } else {
            EXPECT_TRUE(percents.empty()) << c.prevClose;
        }
    }
}

TEST(DrawPane, NegativeLabelsKeepTheirSign)
{
    TGS gs;
    std::vector<double> date(60, 20240101);
    gs.AddValues("date", date.data(), 60);
    std::vector<double> s;
    for (int b = 0; b < 60; ++b)
        s.push_back(-50 + b * 0.5);
    AddLine(gs, "s", s);
    gs.SetDisplay(true, false, true, true);
    gs.Display().ShowCursor = true;
    RecordingCanvas canvas(W, H);
    Draw(gs, canvas, 0, 5.0, 100, 150);
    EXPECT_LT(gs.Layout().CursorValue, 0);
    // Every value label of this pane is negative (the largest value is -20.5), the cross-hair's
    // too: each carries its sign, a sign-less label would read as another figure.
    int numbers = 0;
    for (const CanvasOp *op : Texts(canvas)) {
        // Texts that do not parse as a number, such as a title, are skipped. The count after the
        // loop keeps the test from passing when no label was examined.
        bool number = false;
        op->Text.toDouble(&number);
        if (!number)
            continue;
        EXPECT_TRUE(op->Text.trimmed().startsWith(QLatin1Char('-'))) << op->Text.toStdString();
        ++numbers;
    }
    EXPECT_GT(numbers, 4);
    EXPECT_TRUE(HasText(canvas, QStringLiteral("-50"))); // the smallest value, on both axes
}

// With both axes on, the strip goes to the left one and the right gets none. The bottom row
// shortens the strip in the intraday volume pane, to 300 - 18 = 282, but not in the intraday price
// pane.
TEST(DrawPane, OneAxisStripEvenWithBothAxes)
{
    struct Case
    {
        bool left, right, intraday, mainPane, bottom;
        int l, t, r, b;
    };
    const Case cases[] = {
        {true, true, false, false, false, 0, 0, 56, H},
        {false, true, false, false, false, W - 55, 0, W, H},
        {true, false, false, false, false, 0, 0, 56, H},
        {true, true, true, false, true, 0, 0, 56, H - 18}, // intraday volume pane: above the time row
        {true, true, true, true, true, 0, 0, 56, H},
    };
    for (const Case &c : cases) {
        TGS gs;
        AddBars(gs, 100);
        gs.AddOutput("syline=close::colorwhite");
        gs.Display().Intraday = c.intraday;
        gs.Display().MainPane = c.mainPane;
        gs.SetDisplay(true, c.bottom, c.left, c.right);
        RecordingCanvas canvas(W, H);
        Draw(gs, canvas, 0, 5.0, -1, -1);
        const auto strips = Find(canvas, [](const CanvasOp &op) {
            return op.Kind == CanvasOpKind::Rectangle && op.Brush.Color == 0x3C3C3C;
        });
        ASSERT_EQ(strips.size(), 1u);
        EXPECT_EQ(strips[0]->X1, c.l);
        EXPECT_EQ(strips[0]->Y1, c.t);
        EXPECT_EQ(strips[0]->X2, c.r);
        EXPECT_EQ(strips[0]->Y2, c.b);
        EXPECT_EQ(strips[0]->Pen.Color, 0x000080u);
    }
}

// The title falls back to the second title when empty. A period follows in brackets, with the
// price adjustment after a dot inside them; the intraday view drops both.
TEST(DrawPane, TitleLine)
{
    struct Case
    {
        const char *name;
        bool showTop, focused, intraday;
        std::string title, altTitle, subTitle;
        TQuanStyle adjust;
        const char *expected; // nullptr: no title written
    };
    const Case cases[] = {
        {"title", true, false, false, "Stock", "000001", "", qsNone, "Stock"},
        {"symbol when no title", true, false, false, "", "000001", "", qsNone, "000001"},
        {"period", true, false, false, "Stock", "", "日线", qsNone, "Stock(日线)"},
        {"backward", true, false, false, "Stock", "", "日线", qsBack, "Stock(日线.后复权)"},
        {"forward", true, false, false, "Stock", "", "日线", qsBefore, "Stock(日线.前复权)"},
        {"no period in the intraday view", true, false, true, "Stock", "", "日线", qsBack, "Stock"},
        {"focused", true, true, false, "Stock", "", "", qsNone, "Stock"},
        {"hidden", false, false, false, "Stock", "", "", qsNone, nullptr},
    };
    for (const Case &c : cases) {
        TGS gs;
        AddBars(gs, 100);
        gs.AddOutput("syline=close::colorwhite");
        gs.SetDisplay(c.showTop, false, false, true);
        gs.Display().Focused = c.focused;
        gs.Display().Intraday = c.intraday;
        gs.SetTitle(c.title);
        gs.SetAltTitle(c.altTitle);
        gs.SetSubTitle(c.subTitle);
        gs.SetAdjustMode(c.adjust);
        RecordingCanvas canvas(W, H);
        Draw(gs, canvas, 0, 5.0, -1, -1);
        // Row 2 is the title row. No legend can appear there, since Draw leaves the output drawing
        // out.
        const auto titles =
            Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Text && op.Y1 == 2; });
        // A hidden title still leaves half a line, 7 rows, above the plot.
        EXPECT_EQ(gs.Layout().PlotRect.Top, c.showTop ? LineH : LineH / 2) << c.name;
        if (!c.expected) {
            EXPECT_TRUE(titles.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(titles.size(), 1u) << c.name;
        EXPECT_EQ(titles[0]->Text, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(titles[0]->X1, 2);
        EXPECT_EQ(titles[0]->Font.Color, 0xFFFFFFu); // inverse of the black pane
        EXPECT_EQ(titles[0]->Brush.Style, c.focused ? BrushStyle::Solid : BrushStyle::Clear) << c.name;
        if (c.focused) {
            EXPECT_EQ(titles[0]->Brush.Color, 0x800040u);
        }
    }
}

// Ticks are told apart by length, 8 pixels for major and 4 for minor, and labels by their left
// edge six pixels into the axis.
TEST(DrawPane, FrameTicksAndAxisLabels)
{
    TGS gs;
    AddBars(gs, 100);
    MainPane(gs);
    RecordingCanvas canvas(W, H);
    Draw(gs, canvas, 10, 5.0, -1, -1);
    const int right = W - 55;
    EXPECT_TRUE(HasLine(canvas, 0, 0, right, 0));
    EXPECT_TRUE(HasLine(canvas, 0, 0, 0, H));
    EXPECT_TRUE(HasLine(canvas, right - 1, 0, right - 1, H));

    // Values 9 .. 79 over 268 rows, room for 7 labels: a round step of 10, labels 10 .. 70 at
    // the rows of their values, each with a major tick and four minor ones every 2 between.
    const double k = 268.0 / 70;
    // Rows are counted up from the pane's bottom and truncated before the date row of 18 is added.
    // For 70: 61 * 268 / 70 = 233.5, cut to 233, so the row is 300 - 251 = 49. Truncating at
    // another point can move ticks by a pixel.
    auto row = [k](double v) { return 300 - (int(std::trunc((v - 9) * k)) + 18); };
    std::vector<int> major;
    for (const CanvasOp *op : Find(canvas, [&](const CanvasOp &op) {
             return op.Kind == CanvasOpKind::Line && op.X1 == right && op.X2 == right + 8;
         }))
        major.push_back(op->Y1);
    std::sort(major.begin(), major.end());
    EXPECT_EQ(major, (std::vector<int>{49, 87, 126, 164, 202, 240, 279}));
    EXPECT_EQ(major.front(), row(70));
    std::vector<int> minor;
    for (const CanvasOp *op : Find(canvas, [&](const CanvasOp &op) {
             return op.Kind == CanvasOpKind::Line && op.X1 == right && op.X2 == right + 4;
         }))
        minor.push_back(op->Y1);
    std::sort(minor.begin(), minor.end());
    // Above 70: 72 .. 78.
    EXPECT_EQ(std::vector<int>(minor.begin(), minor.begin() + 4), (std::vector<int>{18, 26, 34, 41}));
    // Six gaps between 10 and 70 with four ticks each make 24, and 72 to 78 add four more, 28 in
    // all.
    EXPECT_EQ(minor.size(), 4u * 7); // none below 10: 8 is out of the range
    EXPECT_EQ(minor.back(), row(12));

    std::map<int, QString> labels;
    for (const CanvasOp *op : Texts(canvas)) {
        if (op->X1 == right + 6)
            labels[op->Y1] = op->Text;
    }
    // Labels are centred on their ticks: with text 12 high each starts 6 rows above, so the tick
    // at 49 has its label at 43.
    const std::map<int, QString> expected = {{43, "70"},  {81, "60"},  {120, "50"}, {158, "40"},
                                             {196, "30"}, {234, "20"}, {273, "10"}};
    EXPECT_EQ(labels, expected);
    for (const CanvasOp *op : Texts(canvas)) {
        if (op->X1 == right + 6) {
            EXPECT_EQ(op->Font.Color, CanvasColor(clBtnFace));
            EXPECT_EQ(op->Font.Name, QStringLiteral("Tahoma"));
        }
    }
}

// Values too wide for the axis are divided until the labels fit seven characters, and the divisor
// is shown in a box at the foot of the axis. 12345678 / 10 = 1234567.8 gives the top label
// 1200000. 123456789012 needs 100000, written as ten times 万 (10000), and ends at the same label.
// 1234567 already fits and gets no box.
TEST(DrawPane, LargeValuesAreDividedAndTheDivisorShown)
{
    struct Case
    {
        double base;
        const char *divisor;
        const char *top;
    };
    const Case cases[] = {
        // Half the value to the value: labels a round step of 1000000 apart (before the divisor).
        {12345678, "×10", "1200000"},
        {123456789012.0, "×10万", "1200000"},
        {1234567, nullptr, "1200000"},
    };
    for (const Case &c : cases) {
        TGS gs;
        std::vector<double> date(20, 20240101);
        gs.AddValues("date", date.data(), 20);
        std::vector<double> s(20, c.base);
        // One bar at half the value gives the pane a real range; the other bars are all equal.
        s[0] = c.base * 0.5;
        AddLine(gs, "s", s);
        gs.SetDisplay(true, false, false, true);
        RecordingCanvas canvas(W, H);
        Draw(gs, canvas, 0, 5.0, -1, -1);
        const auto divisors = Find(canvas, [](const CanvasOp &op) {
            return op.Kind == CanvasOpKind::Text && op.Text.startsWith(QString::fromUtf8("×"));
        });
        ASSERT_EQ(divisors.size(), c.divisor ? 1u : 0u) << c.base;
        if (c.divisor) {
            EXPECT_EQ(divisors[0]->Text, QString::fromUtf8(c.divisor));
            EXPECT_EQ(divisors[0]->X1, W - 55 + 1);
            EXPECT_EQ(divisors[0]->Font.Color, 0x0000FFu);
            const auto box = Find(canvas, [](const CanvasOp &op) {
                return op.Kind == CanvasOpKind::Rectangle && op.Pen.Color == 0x0000FF;
            });
            ASSERT_EQ(box.size(), 1u);
            EXPECT_EQ(box[0]->Y1, H - LineH - 2);
            EXPECT_EQ(box[0]->Brush.Style, BrushStyle::Clear);
        }
        for (const CanvasOp *op : Texts(canvas))
            EXPECT_LE(op->Text.size(), 7) << op->Text.toStdString();
        EXPECT_TRUE(HasText(canvas, QString::fromLatin1(c.top))) << c.base;
    }
}

// Labels belong to bar numbers divisible by 8, not to screen positions. Scrolling by one bar must
// therefore move a label by exactly one spacing, 5 pixels, rather than put it on another date.
TEST(DrawPane, DateLabelsStayOnTheirBarsWhileScrolling)
{
    const auto labelsAt = [](int first) {
        TGS gs;
        AddBars(gs, 100);
        MainPane(gs);
        gs.SetPeriod(wsDay);
        RecordingCanvas canvas(W, H);
        // Ten characters of 3 pixels take 30, less than the 40 pixels of 8 bars. Wider characters
        // could need a larger step, and the eight labels expected below would no longer hold.
        canvas.CharWidth = 3; // labels narrower than 8 bars: every 8th bar carries one
        Draw(gs, canvas, first, 5.0, -1, -1);
        std::map<QString, int> out;
        for (const CanvasOp *op : Texts(canvas)) {
            // Row 288, six below the top of the date row, separates the date labels from the other
            // texts. Keying by text works because the 100 fixture bars have distinct dates.
            if (op->Y1 == H - 18 + 6)
                out[op->Text] = op->X1;
        }
        return out;
    };
    const std::map<QString, int> at10 = labelsAt(10);
    const std::map<QString, int> at11 = labelsAt(11);
    // Bars 16, 24, ..., 72 carry labels; the day of the month of bar b is 1 + b mod 28.
    ASSERT_EQ(at10.size(), 8u);
    EXPECT_EQ(at10.at(QStringLiteral("2024.01.17")), (16 - 10) * 5 + 2 - 2);
    EXPECT_EQ(at10.count(QStringLiteral("2024.03.17")), 1u); // bar 72
    for (const auto &[text, x] : at10) {
        if (at11.count(text)) {
            EXPECT_EQ(at11.at(text), x - 5) << text.toStdString();
        }
    }
    EXPECT_EQ(at11.size(), 8u);
}

// Daily and weekly periods show the full date, monthly drops the day, and minute and hour periods
// show day/month with the time. Without a time series the time reads 00:00 instead of the label
// being left out.
TEST(DrawPane, DateLabelFormatsByPeriod)
{
    struct Case
    {
        TWeekStyle period;
        bool withTime;
        const char *label; // of bar 16: 2024-01-17 at 09:46
    };
    const Case cases[] = {
        {wsDay, true, "2024.01.17"},  {wsWeek, true, "2024.01.17"}, {wsMonth, true, "2024.01"},
        {wsMin5, true, "17/1 09:46"}, {wsH1, true, "17/1 09:46"},   {wsMin5, false, "17/1 00:00"},
    };
    for (const Case &c : cases) {
        TGS gs;
        std::vector<double> date, time, close;
        for (int b = 0; b < 40; ++b) {
            date.push_back(20240101 + b);
            time.push_back(930 + b);
            close.push_back(b);
        }
        gs.AddValues("date", date.data(), 40);
        if (c.withTime)
            gs.AddValues("time", time.data(), 40);
        gs.AddValues("close", close.data(), 40);
        MainPane(gs);
        gs.SetPeriod(c.period);
        RecordingCanvas canvas(W, H);
        Draw(gs, canvas, 0, 5.0, -1, -1);
        EXPECT_TRUE(HasText(canvas, QString::fromLatin1(c.label))) << c.label;
    }
}

// The missing name is noticed by the pane drawing itself, as the output drawing is null here. The
// message goes through the event queue, so each check of the sink needs processEvents first.
TEST(DrawPane, MissingSeriesMessageIsPostedOncePerProgramAndRecord)
{
    TGS gs;
    AddBars(gs, 50);
    gs.AddOutput("syline=close::colorwhite");
    gs.AddOutput("drawicon=close,nosuch,1");
    std::vector<std::string> shown;
    gs.SetMessageSink([&](const std::string &text) { shown.push_back(text); });
    // One painter serves all three draws and stays alive while the events run. The Draw helper
    // would destroy its painter before the message could arrive.
    PanePainter painter(gs, nullptr);
    RecordingCanvas canvas(W, H);
    painter.DrawPane(canvas, 0, 5.0, -1, -1);
    EXPECT_TRUE(shown.empty()); // never from inside the paint
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "变量名: nosuch 没有定义!");

    painter.DrawPane(canvas, 0, 5.0, -1, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1u); // the repaint after the message says nothing more

    // Changing the program text makes the same record report again, so the count goes from 1 to 2.
    gs.Code().push_back("X:C;"); // another program
    painter.DrawPane(canvas, 0, 5.0, -1, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 2u);
}

// A message still in the queue must be dropped when its painter is destroyed. The inner block ends
// the painter's life before the events run; with the painter alive, the sink would have counted
// one call.
TEST(DrawPane, PostedMessagesDieWithThePainter)
{
    TGS gs;
    AddBars(gs, 50);
    gs.AddOutput("drawtext=close,nosuch,'x'");
    int shown = 0;
    gs.SetMessageSink([&](const std::string &) { ++shown; });
    {
        PanePainter painter(gs, nullptr);
        RecordingCanvas canvas(W, H);
        painter.DrawPane(canvas, 0, 5.0, -1, -1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
}

} // namespace

namespace {

// Title and legend share the top row, so both must vanish with it. The expected order is the
// drawing order: the title first, then the legend with the series name in capitals and two
// decimals.
TEST(DrawPane, NoTitleOrLegendWithoutTheTopLine)
{
    for (bool showTop : {true, false}) {
        TGS gs;
        AddBars(gs, 40);
        AddLine(gs, "ma", std::vector<double>(40, 20.0));
        gs.SetTitle("Stock");
        gs.SetDisplay(showTop, false, false, true);
        RecordingCanvas canvas(W, H);
        canvas.Brush = {0x000000, BrushStyle::Solid};
        // Leaving out the second argument brings in the chart's output drawing, unlike the Draw
        // helper, so the canvas brush has to be set by hand above.
        PanePainter painter(gs); // with the chart's output drawing: the record gets its legend
        painter.DrawPane(canvas, 0, 5.0, -1, -1);
        std::vector<QString> top;
        for (const CanvasOp *op : Texts(canvas)) {
            if (op->Y1 == 2)
                top.push_back(op->Text);
        }
        if (showTop)
            EXPECT_EQ(top, (std::vector<QString>{QStringLiteral("Stock"), QStringLiteral("MA:20.00")}));
        else
            EXPECT_TRUE(top.empty());
    }
}

} // namespace
