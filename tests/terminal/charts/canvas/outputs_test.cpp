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

using namespace PaneFixture;

namespace {

std::vector<const CanvasOp *> Fills(const RecordingCanvas &c)
{
    return Find(c, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::FillRect; });
}

TEST(OutputRecord, SplitsKindArgumentsAndStyle)
{
    struct Case {
        const char *record;
        const char *kind;
        std::vector<std::string> args;
        const char *style;
    };
    const Case cases[] = {
        {"syline=ma5::colorwhite,", "syline", {"ma5"}, "colorwhite,"},
        {"stickline=l_0_0,o,c,8,0", "stickline", {"l_0_0", "o", "c", "8", "0"}, ""},
        {"drawtext=l_0_0,l,'a;b, c'", "drawtext", {"l_0_0", "l", "'a;b, c'"}, ""},  // a literal keeps its comma
        {"syline=12.5::", "syline", {"12.5"}, ""},
        {"syline=", "syline", {}, ""},
        {"nonsense", "nonsense", {}, ""},
    };
    for (const Case &c : cases) {
        const OutputRecord r = OutputRecord::Parse(c.record);
        EXPECT_EQ(r.Kind, c.kind) << c.record;
        EXPECT_EQ(r.Args, c.args) << c.record;
        EXPECT_EQ(r.Style, c.style) << c.record;
        EXPECT_EQ(r.Arg(int(c.args.size()) + 1), "") << c.record;
    }
}

TEST(ApplyLineStyle, KeywordsSetPenAndFont)
{
    struct Case {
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
        {"linethick0", PenStyle::Solid, 1, 0xFFFFFF},   // 0 keeps the width
        {"linethick12", PenStyle::Solid, 1, 0xFFFFFF},  // only the first digit counts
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
        canvas.SetPen(0x123456, 5, PenStyle::Dot);
        canvas.SetBrush(0x654321);
        canvas.Font.Color = 0x111111;
        OutputPrimitives::ApplyLineStyle(gs, canvas, c.style);
        EXPECT_EQ(canvas.Pen.Style, c.pen) << c.style;
        EXPECT_EQ(canvas.Pen.Width, c.width) << c.style;
        EXPECT_EQ(canvas.Pen.Color, c.colour) << c.style;
        EXPECT_EQ(canvas.Brush.Style, BrushStyle::Clear) << c.style;
        const bool coloured = std::string(c.style).find("color") != std::string::npos;
        EXPECT_EQ(canvas.Font.Color, coloured ? c.colour : 0x111111u) << c.style;
    }
}

TEST(Records, BtxBoxesOverFiveBarWindows)
{
    // Bar 4 closes a window E, D, C, B, A = 90, 40, 30, 20, 50: A is the largest and B the
    // smallest, which calls for the magenta box from C to A and the pale box from B to C.
    RecordPane pane(5);
    pane.Series("s", {90, 40, 30, 20, 50});
    pane.gs.AddOutput("btx=s");
    const RecordingCanvas &c = pane.Draw();
    const auto fills = Fills(c);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->Brush.Color, 0xEE00EEu);
    EXPECT_EQ(fills[1]->Brush.Color, 0xFCFCFCu);
    // The lower row is the box's top: Y(30) = 174 and Y(50) = 134; then Y(20) = 194 and Y(30).
    EXPECT_EQ(std::vector<int>({fills[0]->X1, fills[0]->Y1, fills[0]->X2, fills[0]->Y2}),
              std::vector<int>({40, 174, 48, 134}));
    EXPECT_EQ(std::vector<int>({fills[1]->X1, fills[1]->Y1, fills[1]->X2, fills[1]->Y2}),
              std::vector<int>({40, 194, 48, 174}));
}

TEST(Records, TwrTurnBoxesWaitForThreeVisibleBars)
{
    RecordPane pane(5);
    pane.Series("s", {20, 40, 30, 50, 40});
    pane.gs.AddOutput("twr=s");
    const auto coloursAndBars = [&](int first) {
        std::vector<std::pair<CanvasColor, int>> out;
        for (const CanvasOp *op : Fills(pane.Draw(first)))
            out.push_back({op->Brush.Color, op->X1 / 10 + first});
        return out;
    };
    constexpr CanvasColor R = 0x0000FF;
    constexpr CanvasColor G = 0x00FF00;
    EXPECT_EQ(coloursAndBars(0), (std::vector<std::pair<CanvasColor, int>>{
                                     {R, 1}, {G, 2}, {R, 3}, {G, 3}, {G, 4}, {R, 4}}));
    EXPECT_EQ(coloursAndBars(1), (std::vector<std::pair<CanvasColor, int>>{{G, 2}, {R, 3}, {G, 4}, {R, 4}}));
}

TEST(Records, TwrBoxOfEqualValuesIsOneRowHigh)
{
    RecordPane pane(3);
    pane.Series("s", {30, 30, 30});
    pane.gs.AddOutput("twr=s");
    const auto fills = Fills(pane.Draw());
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->Y1, RecordPane::Y(30) - 1);
    EXPECT_EQ(fills[0]->Y2, RecordPane::Y(30));
}

TEST(Records, PloylineStartsAtTheLastTrueBarBeforeTheView)
{
    struct Case {
        const char *name;
        std::vector<double> cond;
        std::vector<std::vector<int>> lines;  // x1, y1, x2, y2 with First 3
    };
    // Prices 20, 30, ..., 80 at bars 0 .. 6; xc(b) = 10 (b - 3) + 5.
    const Case cases[] = {
        {"from bar 1, left of the plot", {0, 1, 0, 0, 1, 0, 1},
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
    const std::vector<std::pair<int, int>> expected = {{0, RecordPane::Y(20)}, {30, RecordPane::Y(50)}};
    EXPECT_EQ(icons, expected);
    EXPECT_EQ(texts, expected);
}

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
            if (op->Y1 == 2 && op->Text.contains(QLatin1Char(':')))
                out.push_back({op->Text, op->X1});
        }
        return out;
    };
    // After the title (one character, 6 pixels): "SCALE:50.00" is 11 characters wide.
    const auto last = legends(false, 55);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0], std::make_pair(QStringLiteral("SCALE:50.00"), 2 + 6));
    EXPECT_EQ(last[1], std::make_pair(QStringLiteral("A:53.00"), 2 + 6 + 66 + 3));  // bar 33, the last one
    const auto atCursor = legends(true, 55);
    EXPECT_EQ(atCursor[1].first, QStringLiteral("A:25.00"));  // bar 5 under the cross-hair
    const auto offPlot = legends(true, -1);
    EXPECT_EQ(offPlot[1].first, QStringLiteral("A:53.00"));
}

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
    EXPECT_EQ(legends, 1);  // "SCALE:..." only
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
    const size_t k = parts.size() - 3;
    EXPECT_EQ(parts[k]->Pen.Color, 0xFFFF00u);
    EXPECT_EQ(parts[k + 1]->Pen.Color, 0xFF0000u);
    EXPECT_EQ(parts[k + 2]->Pen.Color, 0xFFFF00u);
}

// Candles: bars of four series, drawn by a "drawkline" record.
void AddCandles(RecordPane &pane, const std::string &suffix, const std::vector<double> &o,
                const std::vector<double> &c, const std::vector<double> &h, const std::vector<double> &l)
{
    pane.Series("h" + suffix, h);
    pane.Series("l" + suffix, l);
    pane.Series("o" + suffix, o);
    pane.Series("c" + suffix, c);
    pane.gs.AddOutput("drawkline=h" + suffix + ",l" + suffix + ",o" + suffix + ",c" + suffix);
}

TEST(Candles, BodiesWicksAndEqualOpenClose)
{
    RecordPane pane(3);
    AddCandles(pane, "", {30, 60, 40}, {50, 40, 40}, {55, 65, 45}, {25, 35, 35});
    const RecordingCanvas &canvas = pane.Draw();
    const auto bodies = Find(canvas, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::Rectangle && op.X1 < 100; });
    ASSERT_EQ(bodies.size(), 3u);
    // Up bar: red pen, hollow (the pane's background); down bars: green pen and brush.
    EXPECT_EQ(bodies[0]->Pen.Color, 0x0000FFu);
    EXPECT_EQ(bodies[0]->Brush.Color, 0x000000u);
    EXPECT_EQ(std::vector<int>({bodies[0]->X1, bodies[0]->Y1, bodies[0]->X2, bodies[0]->Y2}),
              std::vector<int>({0, RecordPane::Y(30), 8, RecordPane::Y(50)}));
    EXPECT_EQ(bodies[1]->Pen.Color, 0x00C900u);
    EXPECT_EQ(bodies[1]->Brush.Color, 0x00C900u);
    // Equal open and close: one row.
    EXPECT_EQ(bodies[2]->Y1, RecordPane::Y(40));
    EXPECT_EQ(bodies[2]->Y2, RecordPane::Y(40) + 1);
    EXPECT_TRUE(HasLine(canvas, 4, RecordPane::Y(55), 4, RecordPane::Y(25)));  // wick at xm(0)

    pane.gs.Display().ShowBar3d = true;
    const RecordingCanvas &bar3d = pane.Draw();
    const auto strips = Find(bar3d, [](const CanvasOp &op) { return op.Kind == CanvasOpKind::StretchDraw; });
    EXPECT_EQ(strips.size(), 2u);  // up and down bars; the level bar is a line
    EXPECT_TRUE(HasLine(bar3d, 20, RecordPane::Y(40), 28, RecordPane::Y(40)));
}

TEST(Candles, TwoRecordsShareOneRunningHighAndLow)
{
    RecordPane pane(3);
    AddCandles(pane, "1", {40, 40, 40}, {50, 50, 50}, {100, 60, 60}, {30, 30, 30});
    AddCandles(pane, "2", {40, 40, 40}, {50, 50, 50}, {80, 90, 60}, {35, 20, 35});
    const RecordingCanvas &canvas = pane.Draw();
    std::vector<QString> marks;
    for (const CanvasOp *op : Texts(canvas)) {
        if (op->Font.Color == 0xFFFF00)
            marks.push_back(op->Text);
    }
    EXPECT_EQ(marks, (std::vector<QString>{"100", "30", "100", "20"}));
    // The high mark of the second record still points at bar 0's wick end.
    EXPECT_TRUE(HasLine(canvas, 4 + 15, RecordPane::Y(100) + 20, 4 + 60, RecordPane::Y(100) + 20));
}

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
    gs.Display().MainPane = true;
    gs.SetDisplay(false, false, false, false);
    QImage image(60, 120, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 40));
    ImageCanvas canvas(image);
    canvas.SetBrush(0x280000);  // the pane background, $BBGGRR
    PanePainter painter(gs);
    painter.DrawPane(canvas, 0, 20, -1, -1);
    // Bar 0: body columns 0 .. 17 between the open and close rows; the outline is red.
    const int yMid = 60;
    EXPECT_EQ(canvas.Pixel(0, yMid), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(5, yMid), 0x280000u);
    EXPECT_EQ(canvas.Pixel(12, yMid), 0x280000u);
}

TEST(PeaksTroughs, WindowTiesAndFlatBars)
{
    struct Case {
        const char *name;
        std::vector<double> high, low;
        bool labelled;
        std::vector<int> peaks, troughs;  // bars
    };
    std::vector<double> h30(30, 10), l30(30, 5);
    h30[5] = 20;
    h30[25] = 15;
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
        for (int i = n - 1; i >= 0; --i) {  // index i is bar n - 1 - i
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
    closeOnly.AddValues("high", high, 3);  // no low: high and low both come from close
    const PeaksTroughs::Result r = PeaksTroughs::FindPeaksTroughs(closeOnly, 0, 3);
    EXPECT_EQ(r.Marks, (std::vector<PeaksTroughs::Mark>{PeaksTroughs::Peak, PeaksTroughs::None,
                                                         PeaksTroughs::Trough}));
    TGS none;
    EXPECT_TRUE(PeaksTroughs::FindPeaksTroughs(none, 0, 3).Marks.empty());
}

TEST(SmoothLine, PointsBlendIntoTheirNeighbours)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    ImageCanvas canvas(image);
    OutputPrimitives::PlotSmoothPoint(canvas, 1.5, 1, 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x808080u);  // trunc(255 x 0.5 + 0.5) = 128
    EXPECT_EQ(canvas.Pixel(2, 1), 0x808080u);
    EXPECT_EQ(canvas.Pixel(1, 2), 0u);
    OutputPrimitives::PlotSmoothPoint(canvas, 3, 4, 0x0000FF);
    EXPECT_EQ(canvas.Pixel(3, 4), 0x0000FFu);
    OutputPrimitives::BlendPixel(canvas, 3, 4, 0xFFFFFF, 2.0, 1.0);  // parts stop at 255
    EXPECT_EQ(canvas.Pixel(3, 4), 0xFFFFFFu);
    OutputPrimitives::BlendPixel(canvas, -1, 7, 0xFFFFFF, 1, 0);     // outside: ignored
}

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
    OutputPrimitives::DrawSmoothLine(canvas, INT_MIN, 3, INT_MAX, 3, 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(7, 7), 0xFFFFFFu);  // on the diagonal
    EXPECT_EQ(canvas.Pixel(12, 3), 0xFFFFFFu);
}

TEST(Icons, TwentyOneIconsWithTheirTransparentColour)
{
    for (int n = 1; n <= 21; ++n) {
        const QImage icon = ChartIcons::Load(QStringLiteral("IC%1").arg(n));
        ASSERT_FALSE(icon.isNull()) << n;
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(icon.pixel(0, 15)), 0) << n;  // the bottom-left colour is transparent
    }
    EXPECT_TRUE(ChartIcons::Load(QStringLiteral("IC22")).isNull());

    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 90));
    ImageCanvas canvas(image);
    canvas.Draw(0, 0, ChartIcons::Load(QStringLiteral("IC1")));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x5A0000u);   // white in the icon: the pane shows through
    EXPECT_EQ(canvas.Pixel(7, 10) & 0xFFu, 230u);  // the red arrow's shaft
}

} // namespace
