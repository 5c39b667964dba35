/*
 * Checks the arithmetic that shares a chart's height among its panes, picks the visible bars and
 * formats prices. The first tests call the plain functions with hand-worked figures. The later
 * ones drive the control and expect the same pane heights, so a difference between the two groups
 * points at the control's calls, not at the sums. Pane heights carry over from one call to the
 * next, which makes the order of steps inside a test part of its expected values.
 */
#include "terminal/charts/control/chartlayout.h"
#include "terminal/charts/control/priceformat.h"

#include "chartfixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Heights(const PaneHeightArray &h, int count)
{
    return std::vector<int>(h.begin(), h.begin() + count);
}

TEST(PaneSplit, DefaultAndRescaleByTheTabStrip)
{
    PaneHeightArray h{};
    DefaultPaneSplit(h, 1, 406);
    EXPECT_EQ(Heights(h, 1), (std::vector<int>{406}));
    // Three panes make four shares of 406 / 4 = 101. The first pane takes two, the second one, and
    // the last takes the rest: 406 - 202 - 101 = 103.
    DefaultPaneSplit(h, 3, 406);
    EXPECT_EQ(Heights(h, 3), (std::vector<int>{202, 101, 103}));

    // Tab strip on (406 -> 388) and off again: the shortfall goes to the last pane.
    RescalePanes(h, 3, 406, 388, true);
    EXPECT_EQ(Heights(h, 3), (std::vector<int>{193, 96, 99}));
    // Scaling truncates, so the way back does not restore the start: 193 * 406 / 388 gives 201 and
    // 96 * 406 / 388 gives 100, which leaves 105 for the last pane.
    RescalePanes(h, 3, 388, 406, true);
    EXPECT_EQ(Heights(h, 3), (std::vector<int>{201, 100, 105}));
}

TEST(PaneSplit, ShortfallOfAShareOrMoreGivesTheDefaultSplit)
{
    PaneHeightArray h{};
    h[0] = 10;
    h[1] = 10;
    h[2] = 10; // not the 300 they are said to share
    // Scaled by 400 / 300 each 10 becomes 13, leaving 361 pixels over. That is more than a share
    // of 400 / 4 = 100, so the old proportions are dropped.
    RescalePanes(h, 3, 300, 400, false);
    EXPECT_EQ(Heights(h, 3), (std::vector<int>{200, 100, 100}));
}

TEST(PaneSplit, NoHeightToScaleFromGivesTheDefaultSplit)
{
    PaneHeightArray h{};
    for (int from : {0, -18}) {
        // Refilled for each start height, so the result of the first round cannot pass for that of
        // the second.
        h.fill(7);
        RescalePanes(h, 3, from, 406, false);
        EXPECT_EQ(Heights(h, 3), (std::vector<int>{202, 101, 103})) << from;
    }
    DefaultPaneSplit(h, 3, 0);
    EXPECT_EQ(Heights(h, 3), (std::vector<int>{0, 0, 0}));
}

struct RangeCase
{
    const char *Name;
    VisibleRange In;
    int PlotWidth;
    int Bars;
    int Visible;
    int LeftBar;
    int Spacing;
};

TEST(VisibleRange, Table)
{
    // Axis strips: none at the left, 55 pixels at the right.
    const RangeCase cases[] = {
        {"743 at 7, few bars", {0, 7, 743, 7, 0}, 743, 50, 91, 0, 7},
        {"newest bars after a load", {1001, 5, 743, 5, 0}, 743, 1000, 127, 873, 5},
        {"too few bars halve the spacing", {93, 40, 200, 40, 93}, 200, 100, 7, 89, 20},
        {"resize 743 -> 643", {100, 7, 743, 7, 100}, 643, 1000, 76, 122, 7},
        {"zoom in 5 -> 10", {200, 10, 743, 5, 200}, 743, 1000, 63, 274, 10},
        {"zoom near the end is pulled back", {200, 10, 743, 5, 200}, 743, 300, 63, 237, 10},
        {"a first bar before the data", {-5, 5, 743, 5, -5}, 743, 1000, 127, 0, 5},
    };
    for (const RangeCase &c : cases) {
        VisibleRange r = c.In;
        const int visible = FitVisibleRange(r, c.PlotWidth, 0, 55, c.Bars);
        EXPECT_EQ(visible, c.Visible) << c.Name;
        EXPECT_EQ(r.LeftBar, c.LeftBar) << c.Name;
        EXPECT_EQ(r.BarSpacing, c.Spacing) << c.Name;
        // The anchor fields now describe the fitted view, so a later resize or zoom is measured
        // from it.
        EXPECT_EQ(r.AnchorWidth, c.PlotWidth) << c.Name;
        EXPECT_EQ(r.AnchorSpacing, c.Spacing) << c.Name;
    }
}

TEST(PriceFormat, OnlyOneNumberConversionIsUsed)
{
    const struct
    {
        const char *Format;
        const char *Expected;
    } cases[] = {
        {"%7.2f", "   1.50"},   {"%.4f", "1.5000"}, {"%-8.3f|", "1.500   |"},
        {"%.1f%%", "1.5%"},     {"%s", "   1.50"}, // a text conversion would read memory that is not there
        {"%n", "   1.50"},      {"%d", "   1.50"},  {"%f %f", "   1.50"},
        {"%123.2f", "   1.50"}, {"", "   1.50"},
    };
    // A refused format falls back to two decimals in a width of seven; an escaped percent sign or
    // plain text around the one conversion is accepted.
    for (const auto &c : cases)
        EXPECT_EQ(FormatPrice(QString::fromUtf8(c.Format), 1.5), QString::fromUtf8(c.Expected)) << c.Format;
}

// --- the same arithmetic through the control --------------------------------------------------

using ControlLayout = ChartFixture;

TEST_F(ControlLayout, PanesFollowTheCountTheTabStripAndTheSize)
{
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{202, 101, 103}));
    gp->SetShowTab(true);
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{193, 96, 99}));
    gp->SetShowTab(false);
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{201, 100, 105}));

    gp->SetTechWindows(1);
    EXPECT_EQ(gp->PaneHeight(0), 406);
    EXPECT_EQ(gp->IntradayHeight(0), 406);
    gp->SetTechWindows(3);
    const PaneHeightArray before = gp->PaneHeights();
    // Too many, the present count and none: each must leave both the count and the heights
    // untouched.
    for (int refused : {11, 3, 0}) {
        gp->SetTechWindows(refused);
        EXPECT_EQ(gp->TechWindows(), 3) << refused;
        EXPECT_EQ(gp->PaneHeights(), before) << refused;
    }

    gp->resize(743, 812);
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{404, 202, 206}));
    EXPECT_EQ(gp->LayoutHeight(), 812);
    // The intraday view divides by the pane count instead: 812 / 3 = 270, and the first pane takes
    // two of these.
    EXPECT_EQ(gp->IntradayHeight(0), 270 * 2);
}

TEST_F(ControlLayout, TheLastPaneDrawsTheDateAxis)
{
    EXPECT_TRUE(gp->PaneEngine(2).Display().ShowBottom);
    gp->SetTechWindows(5);
    EXPECT_FALSE(gp->PaneEngine(2).Display().ShowBottom);
    EXPECT_TRUE(gp->PaneEngine(4).Display().ShowBottom);
    gp->SetShowBottom(false);
    EXPECT_FALSE(gp->PaneEngine(4).Display().ShowBottom);
    EXPECT_FALSE(gp->IntradayVolumeEngine().Display().ShowBottom);
}

TEST(ControlLayoutAtNoHeight, ARescaleStartsOverInsteadOfDividingByZero)
{
    QWidget host;
    host.resize(800, 600);
    auto *gp = new TGP(&host);
    gp->SetShowTab(true);
    gp->setGeometry(0, 0, 743, 18); // the tab strip takes all: the panes share nothing
    host.show();
    EXPECT_EQ(gp->LayoutHeight(), 0);
    gp->resize(743, 406);
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{194, 97, 97}));
    EXPECT_EQ(gp->LayoutHeight(), 388);
    gp->resize(743, 18);
    // The strip's 18 pixels become the whole height to share. With 0 to scale from, the default
    // split applies: 18 / 4 = 4 gives 8, 4 and 6.
    gp->SetShowTab(false);
    EXPECT_EQ(Heights(gp->PaneHeights(), 3), (std::vector<int>{8, 4, 6}));
}

} // namespace
