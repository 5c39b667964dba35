// Value texts of a pane (axis labels, cross-hair, legend) show every figure as it is: a price
// pane with its product's decimals, any pane with enough decimals that neighbouring labels
// differ, negative values with their sign; date labels never run into each other.
#include "panefixture.h"

#include "terminal/charts/canvas/axisformat.h"
#include "terminal/charts/canvas/panepainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace PaneFixture;

namespace {

// The canvas is 400 by 300 pixels. The right axis takes 55 of the width, so it starts at x = 345
// and its labels at 351.
constexpr int W = 400;
constexpr int H = 300;
constexpr int Right = W - 55;

// A price pane of 60 bars whose closes run from low to high and back.
void AddPrices(TGS &gs, double low, double high)
{
    // Open, high, low and close are equal on each bar, so the bars span exactly low .. high and
    // the expected labels can be worked out from those two numbers.
    std::vector<double> date(60), time(60), open(60), hi(60), lo(60), close(60);
    for (int b = 0; b < 60; ++b) {
        // The day wraps after 28 bars, which keeps each date a real day of January.
        date[size_t(b)] = 20240101 + b % 28;
        time[size_t(b)] = 930;
        // The fraction climbs from 0 at bar 0 to 1 at bar 29, is 1 again at bar 30 and falls back
        // to 0 at bar 59. Both ends of the range are therefore reached exactly.
        const double f = b < 30 ? b / 29.0 : (59 - b) / 29.0;
        close[size_t(b)] = open[size_t(b)] = low + (high - low) * f;
        hi[size_t(b)] = close[size_t(b)];
        lo[size_t(b)] = close[size_t(b)];
    }
    gs.AddValues("date", date.data(), 60);
    gs.AddValues("time", time.data(), 60);
    gs.AddValues("open", open.data(), 60);
    gs.AddValues("high", hi.data(), 60);
    gs.AddValues("low", lo.data(), 60);
    gs.AddValues("close", close.data(), 60);
}

// What one drawing left behind: the recorded canvas and the texts of the right axis, sorted into
// axis labels and the cross-hair's label. CrossHairLabel stays empty when no cross-hair was drawn.
struct Drawn
{
    RecordingCanvas Canvas{W, H};
    std::vector<QString> AxisLabels; // right axis, top to bottom
    QString CrossHairLabel;
};

// Draws the pane once and sorts its texts into d. A negative cursorY turns the cross-hair off.
// Without withLegend the output drawer is removed, so neither legend nor records are drawn.
void Draw(TGS &gs, int cursorY, Drawn &d, bool withLegend = false)
{
    d.Canvas.Brush = {0x000000, BrushStyle::Solid};
    gs.Display().ShowCursor = cursorY >= 0;
    PanePainter painter(gs); // with the chart's own legend and records
    if (!withLegend)
        painter.SetOutputDrawer(nullptr);
    painter.DrawPane(d.Canvas, 0, 5.0, 100, cursorY);
    // Keyed by the vertical position, so the labels come out from top to bottom whatever order
    // they were painted in.
    std::map<int, QString> axis;
    for (const CanvasOp *op : Texts(d.Canvas)) {
        // Axis labels and the cross-hair's label start at the same x, 351, and only the font
        // colour tells them apart: clBtnFace is an axis label, another colour the cross-hair.
        // Changing either in the painter needs a change here.
        if (op->X1 != Right + 6)
            continue;
        if (op->Font.Color == CanvasColor(clBtnFace))
            axis[op->Y1] = op->Text;
        else
            d.CrossHairLabel = op->Text;
    }
    for (const auto &[y, text] : axis)
        d.AxisLabels.push_back(text);
}

int Decimals(const QString &text)
{
    // Counts what follows the first dot: "1.08450" has 7 characters with the dot at index 1, so 7
    // - 1 - 1 = 5. A text without a dot has none.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// At least three labels are asked for, since an axis with one label or none would pass the
// comparison without proving anything. The texts are trimmed because the formats pad to a width,
// and padding alone must not count as a difference.
void ExpectNeighboursDiffer(const std::vector<QString> &labels)
{
    ASSERT_GE(labels.size(), 3u);
    for (size_t i = 1; i < labels.size(); ++i)
        EXPECT_NE(labels[i - 1].trimmed(), labels[i].trimmed()) << "labels " << i - 1 << " and " << i;
}

} // namespace

TEST(ValueTexts, DecimalsRaisedForTheStepAndTheProduct)
{
    struct Case
    {
        double step;
        int product;
        int decimals;
    };
    // The count is the smallest one whose last decimal is no larger than the step: 0.00015 needs
    // 4, as 0.0001 fits into it and 0.001 does not. The product's decimals are a lower limit, and
    // 10 is the most a tiny step can ask for. A step that is zero, negative, NaN or infinite
    // leaves the product's count.
    const Case cases[] = {
        {10, 0, 0},      {1, 0, 0},       {0.5, 0, 1},          {0.1, 0, 1},      {0.0999, 0, 2},
        {0.00015, 0, 4}, {0.00001, 0, 5}, {10, 5, 5},           {0.00015, 2, 4},  {1e-30, 0, 10},
        {0, 3, 3},       {-1, 2, 2},      {std::nan(""), 5, 5}, {HUGE_VAL, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabelDecimals(c.step, c.product), c.decimals) << c.step << " " << c.product;

    // Only the precision of a plain fixed-point format is raised, and its width stays. A format
    // without a precision, or with a percent sign after the number, comes back unchanged.
    EXPECT_EQ(RaiseDecimals("%1.2f", 5), "%1.5f");
    EXPECT_EQ(RaiseDecimals("%7.0f", 2), "%7.2f");
    EXPECT_EQ(RaiseDecimals("%4.2f", 1), "%4.2f"); // never fewer
    EXPECT_EQ(RaiseDecimals("%d", 3), "%d");
    EXPECT_EQ(RaiseDecimals("%4.2f%%", 3), "%4.2f%%");

    // The sign goes only when all digits shown are zero, and leading blanks stay where they are. A
    // value such as -0.01 must keep its sign.
    EXPECT_EQ(WithoutNegativeZero(QStringLiteral("-0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(WithoutNegativeZero(QStringLiteral("  -0")), QStringLiteral("  0"));
    EXPECT_EQ(WithoutNegativeZero(QStringLiteral("-0.01")), QStringLiteral("-0.01"));
    EXPECT_EQ(WithoutNegativeZero(QStringLiteral("-12345678.91")), QStringLiteral("-12345678.91"));
}

TEST(ValueTexts, APricePaneShowsTheProductsDecimalsAndNeighboursDiffer)
{
    struct Case
    {
        const char *name;
        double low, high;
        int digits;
        const char *top;
    };
    // The last column is the highest label expected, a round value just under the highest price:
    // 1.08450 under 1.08456.
    const Case cases[] = {
        {"EURUSD", 1.08312, 1.08456, 5, "1.08450"},
        {"gold", 2011.35, 2027.97, 2, "2025.00"},
        {"USDJPY", 150.123, 150.456, 3, "150.450"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGS gs;
        AddPrices(gs, c.low, c.high);
        MainPane(gs);
        // Set before the drawing, which takes the smallest number of decimals from it.
        gs.Display().ValueDigits = c.digits;
        Drawn d;
        Draw(gs, 150, d);
        ExpectNeighboursDiffer(d.AxisLabels);
        EXPECT_EQ(d.AxisLabels.front().trimmed(), QString::fromLatin1(c.top));
        for (const QString &label : d.AxisLabels)
            EXPECT_GE(Decimals(label), c.digits) << label.toStdString();
        EXPECT_EQ(Decimals(d.CrossHairLabel), Decimals(d.AxisLabels.front())) << d.CrossHairLabel.toStdString();
    }
}

TEST(ValueTexts, AnIndicatorPaneOfSmallOrNegativeValuesKeepsDigitsAndSigns)
{
    struct Case
    {
        const char *name;
        double low, high;
    };
    // One range crosses zero, one lies far below it and one starts exactly at zero. The last one
    // also catches a "-0" at the bottom of the axis.
    const Case cases[] = {
        {"MACD of a currency pair", -0.00031, 0.00022},
        {"a large loss", -12345678.91, -12000000},
        {"lots", 0, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGS gs;
        std::vector<double> date(60, 20240101);
        gs.AddValues("date", date.data(), 60);
        std::vector<double> s;
        // A straight rise over the 60 bars, from low at bar 0 to high at bar 59.
        for (int b = 0; b < 60; ++b)
            s.push_back(c.low + (c.high - c.low) * b / 59.0);
        AddLine(gs, "s", s);
        gs.SetDisplay(true, false, false, true);
        // The cross-hair near the bottom: a value close to the lowest.
        Drawn d;
        Draw(gs, H - 20, d);
        ExpectNeighboursDiffer(d.AxisLabels);
        const bool negative = c.low < 0;
        EXPECT_EQ(d.AxisLabels.back().trimmed().startsWith(QLatin1Char('-')), negative)
            << d.AxisLabels.back().toStdString();
        EXPECT_EQ(d.CrossHairLabel.trimmed().startsWith(QLatin1Char('-')), negative) << d.CrossHairLabel.toStdString();
        // The cursor must be in the lowest tenth of the range, or the sign check above would prove
        // little. For the MACD row the limit is -0.00031 + 0.000053 = -0.000257.
        EXPECT_LT(gs.Layout().CursorValue, c.low + (c.high - c.low) / 10);
    }
}

TEST(ValueTexts, LegendValuesFollowTheSameDecimals)
{
    TGS gs;
    AddPrices(gs, 1.08312, 1.08456);
    MainPane(gs);
    gs.Display().ValueDigits = 5;
    std::vector<double> ma(60, 1.08401);
    AddLine(gs, "ma5", ma);
    Drawn price;
    // -1 draws without a cross-hair, and true keeps the output drawer, which writes the legend.
    Draw(gs, -1, price, true);
    EXPECT_FALSE(Find(price.Canvas, [](const CanvasOp &op) {
                     return op.Kind == CanvasOpKind::Text && op.Text == QStringLiteral("MA5:1.08401");
                 }).empty());

    TGS macd;
    std::vector<double> date(60, 20240101);
    macd.AddValues("date", date.data(), 60);
    std::vector<double> m;
    for (int b = 0; b < 60; ++b)
        m.push_back(-0.00031 + 0.00053 * b / 59.0);
    // The last bar gets a value of its own, so the legend text below can only come from that bar.
    // Its neighbour on the rising line, bar 21, is about -0.0001214 and would read differently.
    m.back() = -0.00012;
    AddLine(macd, "macd", m);
    macd.SetDisplay(true, false, false, true);
    Drawn indicator;
    Draw(macd, -1, indicator, true);
    EXPECT_FALSE(Find(indicator.Canvas, [](const CanvasOp &op) {
                     return op.Kind == CanvasOpKind::Text && op.Text == QStringLiteral("MACD:-0.0001200");
                 }).empty());
}

// Runs three periods against six bar widths, as the room between labels depends on the spacing and
// the length of a label on the period's date format.
TEST(ValueTexts, DateLabelsNeverRunIntoEachOtherAndStayOnTheirBars)
{
    for (const TWeekStyle period : {wsDay, wsMonth, wsMin5}) {
        for (const double spacing : {1.0, 2.0, 3.0, 5.0, 8.0, 12.0}) {
            SCOPED_TRACE(testing::Message() << "period " << int(period) << ", spacing " << spacing);
            TGS gs;
            AddBars(gs, 400);
            MainPane(gs);
            gs.SetPeriod(period);
            RecordingCanvas canvas(W, H);
            canvas.Brush = {0x000000, BrushStyle::Solid};
            // The first bar shown is 17, not a multiple of 8. Labels counted from the left edge
            // instead of from bar 0 would fail the check below.
            PanePainter(gs, nullptr).DrawPane(canvas, 17, spacing, -1, -1);
            std::vector<const CanvasOp *> labels;
            // The date axis is the bottom 18 pixels and its text starts 6 pixels into it, at y =
            // 288. Other texts are left out by this.
            for (const CanvasOp *op : Texts(canvas))
                if (op->Y1 == H - 18 + 6)
                    labels.push_back(op);
            std::sort(labels.begin(), labels.end(), [](auto *a, auto *b) { return a->X1 < b->X1; });
            ASSERT_FALSE(labels.empty());
            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_LT(labels[i - 1]->X2, labels[i]->X1) << labels[i - 1]->Text.toStdString();
            // Each label sits 2 pixels left of the centre of a bar that is a multiple of 8.
            for (const CanvasOp *op : labels) {
                // Turns a label's x back into its bar. With 5 pixels a bar, bar 24 is 7 bars from
                // the left edge: its centre is 35 + 2 = 37 and its label starts at 35. Back again,
                // (35 + 2 - 2) / 5 + 17 = 24.
                const int bar = int((op->X1 + 2 - PixelTrunc(spacing / 2)) / spacing) + 17;
                EXPECT_EQ(bar % 8, 0) << op->Text.toStdString();
            }
        }
    }
}
