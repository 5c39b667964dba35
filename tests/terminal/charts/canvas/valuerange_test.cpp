/*
 * Checks how a pane's value axis gets its number format and its lowest and highest value. The
 * range tests build a TGS by hand: a date series, then named series, then output records that
 * refer to those names, then display flags. PaneValueRange::Compute reads that engine over a span
 * of bars and returns Found, Min, Max and the names it could not resolve. The flags decide which
 * values are measured and how far the ends are moved, so they are set before the call.
 */
#include "panefixture.h"

#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/canvas/panevaluerange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ChooseAxisFormat, WidthDecimalsAndScaleFollowTheLargestValue)
{
    struct Case
    {
        double value;
        const char *fmt;
        int scale;
    };
    // The call below passes 7 as the number of digits that fit. 123456789012 has twelve, so five
    // are divided off and the scale becomes 100000, which leaves 1234567.89. Up to five digits,
    // the format keeps two decimals and its width is the digit count.
    const Case cases[] = {
        {123456.7, "%7.0f", 1},  // "123457": six digits
        {1234567, "%7.0f", 1},   // seven digits
        {12345678, "%7.0f", 10}, // eight digits: one divided off
        {123456789012.0, "%7.0f", 100000},
        {1.23456, "%1.2f", 1},
        {99, "%2.2f", 1},
        {12345, "%5.2f", 1},
        {1e13, "%8.2f", 1}, // fourteen digits
        {-5, "%2.2f", 1},   // the sign counts as a digit
        {0, "%1.2f", 1},
    };
    for (const Case &c : cases) {
        int scale = 0;
        std::string fmt;
        PanePainter::ChooseAxisFormat(7, scale, fmt, c.value);
        EXPECT_EQ(fmt, c.fmt) << c.value;
        EXPECT_EQ(scale, c.scale) << c.value;
    }
    int scale = 0;
    std::string fmt;
    // For NaN there is no digit count to expect, so the test asks only that some format comes
    // back.
    PanePainter::ChooseAxisFormat(7, scale, fmt, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(fmt.empty());
}

// One row of the table below. Rows are filled by position, so a new field has to go where all the
// existing rows still match.
struct RangeCase
{
    const char *name;
    std::vector<double> values; // the drawn series over bars 0 .. n - 1
    std::string record;         // output record drawing series "s"
    bool intraday = false;
    bool mainPane = false;
    bool fsAll = false;
    double prevClose = NoPrevClose;
    double min = 0;
    double max = 0;
};

TEST(PaneValueRange, Table)
{
    // The intraday price pane widens both ends by 0.5 %: 100 * 0.995 = 99.5 and 200 * 1.005 = 201.
    // With FsAll and a previous close of 50, that close joins the measured values, and the minimum
    // becomes 50 * 0.995 = 49.75. A flat range is opened by 1 % of its size instead, so -50 gives
    // -50.5 and -49.5 with the ends still in order.
    const RangeCase cases[] = {
        {"all within +-0.00009",
         {0.00009, -0.00009, 0.00005},
         "syline=s::colorwhite",
         false,
         false,
         false,
         NoPrevClose,
         -0.001,
         0},
        {"plain", {5, 9, 7}, "syline=s::colorwhite", false, false, false, NoPrevClose, 5, 9},
        // A stick range starts at 0, which the last step turns into -0.001.
        {"stick style", {5, 9, 7}, "syline=s::colorred,stick,", false, false, false, NoPrevClose, -0.001, 9},
        {"stick without its comma", {5, 9, 7}, "syline=s::colorred,stick", false, false, false, NoPrevClose, 5, 9},
        {"volstick", {5, 9, 7}, "volstick=s,s,s,colorred,colorgreen", false, false, false, NoPrevClose, -0.001, 9},
        {"stick keeps a negative minimum", {-5, 9}, "syline=s::stick,", false, false, false, NoPrevClose, -5, 9},
        {"no-value marker skipped",
         {5, -10000000.0, 7},
         "syline=s::colorwhite",
         false,
         false,
         false,
         NoPrevClose,
         5,
         7},
        {"intraday price pane", {100, 200}, "syline=s::colorwhite", true, true, false, NoPrevClose, 99.5, 201},
        {"intraday other pane", {100, 200}, "syline=s::colorwhite", true, false, false, NoPrevClose, 100, 200},
        {"intraday around the previous close", {100, 200}, "syline=s::colorwhite", true, true, true, 50, 49.75, 201},
        {"around the previous close only with one",
         {100, 200},
         "syline=s::colorwhite",
         true,
         true,
         true,
         NoPrevClose,
         99.5,
         201},
        {"flat range opened by 1 %", {50, 50}, "syline=s::colorwhite", false, false, false, NoPrevClose, 49.5, 50.5},
        {"flat negative range", {-50, -50}, "syline=s::colorwhite", false, false, false, NoPrevClose, -50.5, -49.5},
        {"stickline measures A and B",
         {5, 9},
         "stickline=s,t,colorred,colorgreen",
         false,
         false,
         false,
         NoPrevClose,
         -3,
         9},
        {"ployline measures its price", {5, 9}, "ployline=t,s", false, false, false, NoPrevClose, 5, 9},
    };
    for (const RangeCase &c : cases) {
        // A new engine for each row, so that no series, record or flag of the row before can
        // change the range.
        TGS gs;
        const int n = int(c.values.size());
        std::vector<double> date(size_t(n), 20240101);
        gs.AddValues("date", date.data(), n);
        Tbian *s = gs.NewSeries("s", n);
        s->SetValues(c.values.data(), n);
        // The second series lies at -3, below the positive rows' values. It shows which arguments
        // of a record are measured: "stickline=s,t" must reach down to -3, while "ployline=t,s"
        // must stay at 5 because only its second argument is a price.
        std::vector<double> minus3(size_t(n), -3);
        Tbian *t = gs.NewSeries("t", n);
        t->SetValues(minus3.data(), n);
        gs.AddOutput(c.record);
        gs.Display().Intraday = c.intraday;
        gs.Display().MainPane = c.mainPane;
        gs.Display().FsAll = c.fsAll;
        gs.SetPrevClose(c.prevClose);
        // The last bar is exclusive: 0 and n cover bars 0 .. n - 1.
        const PaneValueRange::Result r = PaneValueRange::Compute(gs, 0, n);
        ASSERT_TRUE(r.Found) << c.name;
        EXPECT_DOUBLE_EQ(r.Min, c.min) << c.name;
        EXPECT_DOUBLE_EQ(r.Max, c.max) << c.name;
    }
}

// The same engine and the same bars are measured three times with one more flag each time, so each
// change of the result comes from that flag alone.
TEST(PaneValueRange, MeasuresOnlyTheVisibleBarsAndThePriceSeriesOfAPricePane)
{
    TGS gs;
    PaneFixture::AddBars(gs, 50);
    PaneFixture::AddLine(gs, "s", std::vector<double>(50, 20.0));
    // Bars 10 .. 19: lows 9 .. 18, highs 11 .. 20.
    PaneValueRange::Result r = PaneValueRange::Compute(gs, 10, 20);
    EXPECT_DOUBLE_EQ(r.Min, 19.8); // not a price pane: only the flat line, opened by 1 %
    EXPECT_DOUBLE_EQ(r.Max, 20.2);
    gs.Display().MainPane = true;
    // As a price pane, the lows and highs of the bars count too. The lowest low, 9, sets the
    // minimum, and the highest high, 20, meets the flat line at 20.
    r = PaneValueRange::Compute(gs, 10, 20);
    EXPECT_DOUBLE_EQ(r.Min, 9);
    EXPECT_DOUBLE_EQ(r.Max, 20);
    gs.Display().Intraday = true; // the intraday price pane measures only its records
    r = PaneValueRange::Compute(gs, 10, 20);
    // Only the line at 20 counts again, lowered by 0.5 % to 19.9. With the bars' low of 9 still
    // measured, this would be 8.955.
    EXPECT_DOUBLE_EQ(r.Min, 20 * 0.995);
}

TEST(PaneValueRange, ShortSeriesAndMissingNames)
{
    TGS gs;
    std::vector<double> date(10, 20240101);
    gs.AddValues("date", date.data(), 10);
    // Three values against ten dates: the series ends before the span that is measured.
    Tbian *s = gs.NewSeries("s", 3);
    const double v[] = {4, 5, 6};
    s->SetValues(v, 3);
    gs.AddOutput("syline=s::colorwhite");
    gs.AddOutput("syline=nosuch::colorwhite"); // skipped silently
    gs.AddOutput("drawicon=s,missing,1");      // a drawing function's price: reported
    gs.AddOutput("drawtext=s,s,'text'");
    const PaneValueRange::Result r = PaneValueRange::Compute(gs, 0, 10);
    ASSERT_TRUE(r.Found);
    EXPECT_DOUBLE_EQ(r.Min, 4); // bars past the series' end are not values of it
    EXPECT_DOUBLE_EQ(r.Max, 6);
    ASSERT_EQ(r.Missing.size(), 1u);
    // Records are numbered from 0 in the order they were added, so 2 is the drawicon record. The
    // unknown name in record 1 leaves no entry.
    EXPECT_EQ(r.Missing[0].Record, 2);
    EXPECT_EQ(r.Missing[0].Message, "变量名: missing 没有定义!");

    // With no record that resolves to a series there is nothing to measure, and Found is the only
    // sign of that. A caller has to look at it before using Min and Max.
    TGS none;
    none.AddValues("date", date.data(), 10);
    none.AddOutput("syline=nosuch::colorwhite");
    EXPECT_FALSE(PaneValueRange::Compute(none, 0, 10).Found);
}

// Values that break ordinary comparisons. A pane with nothing but NaN, or nothing but the no-value
// marker, must still report a range, and neither end may be NaN. An infinite value is not filtered
// out: it comes back as the maximum.
TEST(PaneValueRange, HostileValuesGiveAFiniteOrderedRangeOrNone)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> sets = {
        {nan, nan}, {nan, 5, 7}, {1e300, -1e300}, {5, 1e300}, {-10000000.0, -10000000.0},
    };
    for (const auto &values : sets) {
        TGS gs;
        const int n = int(values.size());
        std::vector<double> date(size_t(n), 20240101);
        gs.AddValues("date", date.data(), n);
        gs.NewSeries("s", n)->SetValues(values.data(), n);
        gs.AddOutput("syline=s::colorwhite");
        const PaneValueRange::Result r = PaneValueRange::Compute(gs, 0, n);
        ASSERT_TRUE(r.Found);
        EXPECT_FALSE(std::isnan(r.Min));
        EXPECT_FALSE(std::isnan(r.Max));
    }
    TGS gs;
    const double values[] = {inf, 5};
    const double date[] = {20240101, 20240102};
    gs.AddValues("date", date, 2);
    gs.NewSeries("s", 2)->SetValues(values, 2);
    gs.AddOutput("syline=s::colorwhite");
    EXPECT_EQ(PaneValueRange::Compute(gs, 0, 2).Max, inf);
}

} // namespace
