/*
 * Checks the price board beside the chart, the event that reports the bar under the cross-hair,
 * and the widths of the indicator tabs. The controls live in a shown window and draw into a
 * buffer, so the board tests count pixels of a known colour in the areas the control reports. The
 * event tests listen with a QSignalSpy instead. Data written directly into the control, such as a
 * tick's direction, needs a DrawChart before the buffer is read.
 */
#include "chartfixture.h"

#include "terminal/charts/canvas/canvascolor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts exact matches only, so a pixel blended with the background by text smoothing adds
// nothing. The colour arrives in BGR order and is converted once to the image's form. The bounds
// are inclusive because QRect::bottom() and right() name the last row and column inside.
int CountPixels(const QImage &image, const QRect &area, CanvasColor bgr)
{
    const QRgb wanted = BgrToArgb(bgr);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == wanted ? 1 : 0;
    }
    return n;
}

constexpr CanvasColor Up = MakeBgr(255, 60, 60);
constexpr CanvasColor Down = MakeBgr(0, 230, 0);
constexpr CanvasColor Silver = MakeBgr(192, 192, 192);

// Adds a price board with a fixed font, tick and number format to the chart. The tick's direction
// is 1, which a test has to change itself if it wants the other colour.
class Board : public ChartFixture
{
protected:
    Board()
    {
        gp->SetBoardFont(CanvasFont{QStringLiteral("Tahoma"), 11, 0});
        TTickRec tick;
        tick.Bid = 1.2345;
        tick.Ask = 1.2350;
        tick.High = 1.3;
        tick.Low = 1.1;
        tick.Time = 3600 * 9 + 62;
        tick.Direction = 1;
        gp->SetLastTick(tick);
        gp->SetFormatStr(QStringLiteral("%.4f"));
        gp->SetShowBoard(true);
    }
};

TEST_F(Board, PriceBoxesReachTheRightEdgeOneBelowTheOther)
{
    const int plot = 743 - 200;
    EXPECT_EQ(gp->BoardArea(), QRect(plot, 0, 200, 406));
    const QRect sell = gp->SellArea();
    const QRect buy = gp->BuyArea();
    EXPECT_GT(sell.left(), plot);
    // The control is 743 pixels wide, so its last column is 742.
    EXPECT_EQ(sell.right(), 742);
    EXPECT_EQ(buy.left(), sell.left());
    EXPECT_EQ(buy.right(), 742);
    EXPECT_EQ(buy.height(), sell.height());
    // The second box starts one row plus 10 pixels below the first. With a row of 14 the box is 18
    // high and the distance 24, which leaves 6 pixels between the boxes.
    EXPECT_EQ(buy.top() - sell.top(), sell.height() - 4 + 10); // box height is the row height + 4
    EXPECT_EQ(gp->BoardSplit(), 2);
}

TEST_F(Board, PriceColourFollowsTheTickDirection)
{
    const QRect sellBox = gp->SellArea().adjusted(0, 0, -3, 0);
    EXPECT_GT(CountPixels(gp->Buffer(), sellBox, Up), 0);
    EXPECT_EQ(CountPixels(gp->Buffer(), sellBox, Down), 0);
    // An unchanged price (0) shares the colour of a fall; only direction 1 uses Up.
    for (qint8 direction : {qint8(0), qint8(-1)}) {
        gp->LastTick().Direction = direction;
        gp->DrawChart();
        EXPECT_EQ(CountPixels(gp->Buffer(), sellBox, Up), 0) << int(direction);
        EXPECT_GT(CountPixels(gp->Buffer(), sellBox, Down), 0) << int(direction);
    }
}

TEST_F(Board, BarRowsFollowTheCursorBarButNotInIntradayMode)
{
    // The part of the board below the buy box, down to the last row, 405. Silver pixels there
    // stand for the text of the rows.
    const QRect lower(743 - 200, gp->BuyArea().bottom() + 1, 200, 406 - gp->BuyArea().bottom() - 1);
    const int withoutBars = CountPixels(gp->Buffer(), lower, Silver);
    LoadBars(40);
    gp->SetCross(5, -2);
    gp->DrawChart();
    const int withBars = CountPixels(gp->Buffer(), lower, Silver);
    EXPECT_GT(withBars, withoutBars);
    // No DrawChart follows: the setter itself has to redraw the buffer. The count must fall back
    // to the one taken before bars were loaded.
    gp->SetShowFs(true);
    EXPECT_EQ(CountPixels(gp->Buffer(), lower, Silver), withoutBars);
}

TEST_F(Board, APointerOverAPriceBoxLightsItsFrame)
{
    // The window must be active and the chart focused before the pointer moves; the test stops
    // here if the window system does not activate it.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    gp->setFocus();
    const QRect sell = gp->SellArea().adjusted(0, 0, -3, 0);
    constexpr CanvasColor Hover = MakeBgr(254, 199, 120);
    EXPECT_EQ(CountPixels(gp->Buffer(), sell, Hover), 0);
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, gp->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the buffer can be read on the next
        // line without waiting.
        QApplication::sendEvent(gp, &e);
    };
    move(sell.center());
    EXPECT_GT(CountPixels(gp->Buffer(), sell, Hover), 0);
    EXPECT_EQ(CountPixels(gp->Buffer(), gp->BuyArea(), Hover), 0);
    // A point over the plot, left of the board at x = 543, must take the highlight away again.
    move(QPoint(100, 100));
    EXPECT_EQ(CountPixels(gp->Buffer(), sell, Hover), 0);
}

using BarEvent = ChartFixture;

TEST_F(BarEvent, FiresWithTheValuesOfTheBarUnderTheCrossHair)
{
    LoadBars(40);
    // Created after the load, so that events fired while loading are not counted.
    QSignalSpy spy(gp, &TGP::OnShowKLineEvent);
    gp->SetCross(5, -2);
    gp->DrawChart();
    ASSERT_EQ(spy.count(), 1);
    const QList<QVariant> args = spy.takeFirst();
    EXPECT_EQ(args[1].toDouble(), 105);
    EXPECT_EQ(args[2].toDouble(), 106);
    EXPECT_EQ(args[3].toDouble(), 104);
    EXPECT_EQ(args[4].toDouble(), 105);
    // Bar 5 has the date 20240106 and the time 935, which the event joins into one QDateTime.
    EXPECT_EQ(args[5].toDateTime(), QDateTime(QDate(2024, 1, 6), QTime(9, 35)));
}

TEST(BarEventData, NothingWithoutAValidDateAndTime)
{
    const struct
    {
        const char *Name;
        std::vector<std::pair<const char *, double>> Series;
    } cases[] = {
        {"no time", {{"date", 20240105}, {"close", 1}}},
        {"no date", {{"time", 930}, {"close", 1}}},
        {"month 13", {{"date", 20241305}, {"time", 930}, {"close", 1}}},
        {"25 o'clock", {{"date", 20240105}, {"time", 2530}, {"close", 1}}},
        {"minute 75", {{"date", 20240105}, {"time", 975}, {"close", 1}}},
        {"negative time", {{"date", 20240105}, {"time", -30}, {"close", 1}}},
    };
    // Each case gets its own window and chart, because series left from an earlier case would
    // supply the missing date or time. The chart belongs to the window and goes with it at the end
    // of the round.
    for (const auto &c : cases) {
        QWidget host;
        host.resize(800, 500);
        auto *gp = new TGP(&host);
        gp->setGeometry(0, 0, 743, 406);
        host.show();
        QSignalSpy spy(gp, &TGP::OnShowKLineEvent);
        for (const auto &[name, value] : c.Series) {
            for (int b = 0; b < 3; ++b)
                gp->UpdateSeries(name, true, value, false);
        }
        gp->SetCross(1, -2);
        gp->DrawChart();
        EXPECT_EQ(spy.count(), 0) << c.Name;
    }
}

using TabStrip = ChartFixture;

TEST_F(TabStrip, StopsAtTheFirstNameThatDoesNotFit)
{
    gp->SetShowTab(true);
    // A copy, since the resize below changes the widths and the old ones are needed for
    // comparison.
    const std::vector<int> wide = gp->TabWidths();
    EXPECT_EQ(wide[0], 55); // the title cell spans the left axis
    for (int w : wide)
        EXPECT_GT(w, 0);

    gp->resize(200, 406);
    const std::vector<int> &narrow = gp->TabWidths();
    int x = 0;
    size_t i = 0;
    for (; i < narrow.size(); ++i) {
        // A tab that ends exactly at 200 still fits. With widths of 55, 60, 60 and 60 the first
        // three end at 175, and the fourth would end at 235 and stops the loop.
        if (x + narrow[i] > 200)
            break;
        EXPECT_EQ(narrow[i], wide[i]) << i;
        x += narrow[i];
    }
    // Some tab must have been cut off, otherwise the checks that follow would test nothing.
    ASSERT_LT(i, narrow.size());
    EXPECT_GT(narrow[i], 0); // the one that reaches past the edge has its width
    // The step before the first comparison passes over the tab that was cut, as only those after
    // it have zero width.
    for (++i; i < narrow.size(); ++i)
        EXPECT_EQ(narrow[i], 0) << i;
}

} // namespace
