// The chart frame, the live line and the chart manager, offscreen, with replies handed to the
// containers directly (no server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimeZone>

#include "public/gbktext.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/control/priceformat.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/formula/gs.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"
#include "terminal/charts/frame/zklivechart.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclient.h"
#include "terminal/core/net/tickcontainer.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/charts/data/historybytes.h"

namespace {

using namespace historybytes;

// 10:00 of a day a month back, as bar times count it (no zone shift).
quint32 At(int h, int m, int s = 0)
{
    // The day moves with the calendar, so a test that needs the date gets its expected value by
    // running At() through TimeParts instead of writing it out. Times of day stay fixed and can be
    // written as numbers.
    const QDate day = QDate::currentDate().addDays(-30);
    return static_cast<quint32>(QDateTime(day, QTime(h, m, s), Qt::UTC).toSecsSinceEpoch());
}

// The ask is the bid plus a fixed 0.0002. The checks in this suite look at the bid, so a test
// picks just that and the time.
TTickRec Tick(const char *symbol, quint32 time, double bid)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Time = static_cast<qint32>(time);
    t.Bid = bid;
    t.Ask = bid + 0.0002;
    return t;
}

// Calls the container's handler for an arrived reply directly. The tests check the chart on the
// next line, with no event loop run in between.
void Deliver(TChartDataContainer *c, const QByteArray &reply)
{
    c->ReplyArrived(reply.constData(), static_cast<int>(reply.size()));
}

// Copies a named series of the main engine, oldest bar first. A name the engine doesn't know gives
// an empty vector, the same as a series without bars, so an emptiness check can't tell the two
// apart.
std::vector<double> Series(TGP *chart, const char *name)
{
    std::vector<double> out;
    if (Tbian *s = chart->MainEngine().GetSeries(name)) {
        for (int i = 0; i < s->Count(); ++i)
            out.push_back(s->Value(i));
    }
    return out;
}

TEST(StockChart, PeriodTablesAndTimeParts)
{
    // Periods are in minutes. For the longer ones the expected index is taken from
    // ChartPeriod::PositionOf, which ties PeriodIndex to that table. H2 has a position and a label
    // but no style of its own (wsNone). The periods 7 and 0 are not in the list and fall back to
    // the index and style of M30 with an empty label.
    const struct
    {
        int Period;
        int Index;
        TWeekStyle Style;
        const char *Label;
    } cases[] = {
        {1, 0, wsMin1, "M1"},
        {5, 1, wsMin5, "M5"},
        {15, 3, wsMin15, "M15"},
        {30, 4, wsMin30, "M30"},
        {60, 5, wsH1, "H1"},
        {240, ChartPeriod::PositionOf(240), wsH4, "H4"},
        {1440, ChartPeriod::PositionOf(1440), wsDay, "D1"},
        {10080, ChartPeriod::PositionOf(10080), wsWeek, "W1"},
        {43200, ChartPeriod::PositionOf(43200), wsMonth, "MN"},
        {120, ChartPeriod::PositionOf(120), wsNone, "H2"},
        {10, 2, wsMin10, "M10"},
        {7, 4, wsMin30, ""},
        {0, 4, wsMin30, ""},
    };
    TfrmStockChart frame;
    for (const auto &c : cases) {
        EXPECT_EQ(TfrmStockChart::PeriodIndex(c.Period), c.Index) << c.Period;
        EXPECT_EQ(TfrmStockChart::PeriodStyle(c.Period), c.Style) << c.Period;
        // The caption is the shown symbol, a comma and the label, so an unlisted period such as 7
        // gives "EURUSD," with nothing after the comma.
        frame.ShowSymbol = "EURUSD";
        frame.Period = c.Period;
        EXPECT_EQ(frame.PeriodCaption(), QByteArray("EURUSD,") + c.Label) << c.Period;
    }
    // Date and time are packed as decimal digits: 2012 * 10000 + 3 * 100 + 4 = 20120304, and 9 *
    // 100 + 5 = 905. A leading zero of the hour is lost, so midnight would be 0.
    const quint32 t = static_cast<quint32>(QDateTime(QDate(2012, 3, 4), QTime(9, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(TfrmStockChart::TimeParts(t), std::make_pair(20120304, 905));
}

// Starts each test with a EURUSD chart on M15 that has asked for its history but has had no reply.
// A test that needs a ready chart must deliver a reply with the same symbol and period first.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.resize(600, 400);
        frame.LoadChart("EUR/USD", "EURUSD", "EURUSD", 4, 15);
        // Records the trades the frame passes on. The sender must be the frame itself, although
        // the request may have come from the chart inside it.
        QObject::connect(&frame, &TfrmStockChart::OnSymbolTrade,
                         [this](QObject *sender, const QByteArray &symbol, bool sell) {
                             EXPECT_EQ(sender, &frame);
                             trades.push_back({symbol, sell});
                         });
    }

    TfrmStockChart frame;
    // Trades in order of arrival, as symbol and flag. btnBuyClick() arrives here with false; a
    // chart event keeps the flag it was emitted with.
    std::vector<std::pair<QByteArray, bool>> trades;
};

TEST_F(FrameTest, HistoryFillsTheSixSeriesAndOpensTrading)
{
    // Two ways lead to a trade: the chart's own signal, emitted here by hand, and the frame's buy
    // button. Both must be held back until a history has arrived.
    emit frame.Chart->OnTradeEvent(frame.Chart, "EURUSD", true);
    EXPECT_TRUE(trades.empty()) << "no trading before the history";
    frame.btnBuyClick();
    EXPECT_TRUE(trades.empty());

    // The arguments of bar() are time, open, low, high, close and volume. Low comes before high,
    // as the series checks below show.
    Deliver(frame.Container(),
            replyHeader("EURUSD", 15) + bar(At(10, 0), 1.1, 1.09, 1.11, 1.105, 5)
                + bar(At(10, 15), 1.105, 1.1, 1.12, 1.115, 7));
    ASSERT_TRUE(frame.DataReady);
    const auto [day, hhmm] = TfrmStockChart::TimeParts(At(10, 15));
    EXPECT_EQ(Series(frame.Chart, "date"), (std::vector<double>{double(day), double(day)}));
    EXPECT_EQ(Series(frame.Chart, "time"), (std::vector<double>{1000, double(hhmm)}));
    EXPECT_EQ(Series(frame.Chart, "open"), (std::vector<double>{1.1, 1.105}));
    EXPECT_EQ(Series(frame.Chart, "high"), (std::vector<double>{1.11, 1.12}));
    EXPECT_EQ(Series(frame.Chart, "low"), (std::vector<double>{1.09, 1.1}));
    EXPECT_EQ(Series(frame.Chart, "close"), (std::vector<double>{1.105, 1.115}));
    // The 4 decimals given to LoadChart come back as the precision in the chart's number format.
    EXPECT_EQ(frame.Chart->FormatStr(), QStringLiteral("%7.4f"));
    EXPECT_EQ(frame.Chart->ZhouQi(), wsMin15);
    EXPECT_EQ(frame.Chart->StkName(), "EUR/USD");
    EXPECT_EQ(frame.Chart->StkLabel(), "EURUSD");

    // The same two calls as before the history now get through, in the order they were made.
    emit frame.Chart->OnTradeEvent(frame.Chart, "EURUSD", true);
    frame.btnBuyClick();
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0], std::make_pair(QByteArray("EURUSD"), true));
    EXPECT_EQ(trades[1], std::make_pair(QByteArray("EURUSD"), false));

    // A tick inside the last bar updates it; one after it appends a bar.
    frame.UpdateTick(Tick("EURUSD", At(10, 20), 1.125));
    // The M15 bar of 10:15 runs up to 10:30, so a tick at 10:20 belongs to it. Its bid of 1.125
    // becomes the close and, being above the old high of 1.12, the high as well.
    EXPECT_EQ(Series(frame.Chart, "close").back(), 1.125);
    EXPECT_EQ(Series(frame.Chart, "high").back(), 1.125);
    EXPECT_EQ(Series(frame.Chart, "close").size(), 2u);
    // 10:31 lies past the end of the 10:15 bar. The new bar is stamped with the start of its
    // period, 1030 and not 1031, and opens at the bid of the tick that made it.
    frame.UpdateTick(Tick("EURUSD", At(10, 31), 1.119));
    EXPECT_EQ(Series(frame.Chart, "close"), (std::vector<double>{1.105, 1.125, 1.119}));
    EXPECT_EQ(Series(frame.Chart, "open").back(), 1.119);
    EXPECT_EQ(Series(frame.Chart, "time").back(), 1030);
    EXPECT_EQ(frame.Chart->LastTick().Bid, 1.119);
}

TEST_F(FrameTest, TheProductsDecimalsReachThePricePanes)
{
    Deliver(frame.Container(), replyHeader("EURUSD", 15) + bar(At(10, 0), 1.1, 1.09, 1.11, 1.105, 5));
    ASSERT_TRUE(frame.DataReady);
    // The decimals must reach the engine of each pane, not just the main one, or the panes would
    // write their values with different precision.
    for (TGS *gs : frame.Chart->AllEngines())
        EXPECT_EQ(gs->Display().ValueDigits, 4);

    struct Case
    {
        const char *format;
        int decimals;
    };
    // The precision is read from a format with exactly one "f" conversion; text around it does no
    // harm. The result is -1 when the precision is missing ("%7f"), the conversion is of another
    // kind ("%7.2e", "%d"), there is a second one, or the format is empty. A precision of 0 is a
    // valid answer and differs from -1.
    const Case cases[] = {{"%7.5f", 5}, {"%7.0f", 0}, {"%.2f", 2},     {"x%7.3fy", 3}, {"%7.2e", -1},
                          {"%7f", -1},  {"%d", -1},   {"%7.2f%s", -1}, {"", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(PriceFormatDecimals(QString::fromLatin1(c.format)), c.decimals) << c.format;
}

TEST_F(FrameTest, EmptyHistoryThenATickMakesTheFirstBar)
{
    frame.UpdateTick(Tick("EURUSD", At(10, 7), 1.2));
    EXPECT_TRUE(Series(frame.Chart, "close").empty()) << "a tick before any reply changes nothing";

    // A reply with a header and no bars is a valid, empty history: it makes the chart ready, and
    // from then on ticks are taken.
    Deliver(frame.Container(), replyHeader("EURUSD", 15));
    ASSERT_TRUE(frame.DataReady);
    EXPECT_TRUE(Series(frame.Chart, "close").empty());
    frame.UpdateTick(Tick("EURUSD", At(10, 7), 1.2));
    // The bar built from a tick at 10:07 starts at 10:00, the start of its M15 period.
    EXPECT_EQ(Series(frame.Chart, "close"), std::vector<double>{1.2});
    EXPECT_EQ(Series(frame.Chart, "time"), std::vector<double>{1000});
    // The bar has to be in the container as well as in the chart's series, since the container
    // holds the bars that later ticks are matched against.
    ASSERT_EQ(frame.Container()->Count(), 1);
    EXPECT_EQ(frame.Container()->LastBar()->Time, ChartPeriod::BarStart(15, At(10, 7)));
}

TEST_F(FrameTest, PeriodChangeReloadsOnlyForAnotherPeriod)
{
    Deliver(frame.Container(), replyHeader("EURUSD", 15));
    ASSERT_TRUE(frame.DataReady);
    // Asking for the period already shown must leave the loaded history alone; a reload would set
    // DataReady back to false.
    frame.SetPeriod(15);
    EXPECT_TRUE(frame.DataReady);
    // Another period takes effect on the request at once, while the chart is not ready again until
    // a reply for that period comes in.
    frame.SetPeriod(60);
    EXPECT_FALSE(frame.DataReady);
    EXPECT_EQ(frame.Container()->Request().Period, 60);
    EXPECT_EQ(frame.Request.TimeZone, 8);
}

// The bars of a reply at a period: `count` bars from 10:00 back, one period apart, closes
// rising by 0.001 from 1.1.
QByteArray Bars(int period, int count)
{
    QByteArray reply = replyHeader("EURUSD", period);
    for (int i = 0; i < count; ++i) {
        // Counts back from the last bar: i = count - 1 gives 10:00 itself. With Bars(30, 100) the
        // first bar lies 99 * 30 = 2970 minutes earlier, at 08:30 two days before. The bars come
        // out oldest first, like a real history.
        const quint32 t = At(10, 0) - 60u * static_cast<quint32>(period * (count - 1 - i));
        // Open and close are equal, with low and high 0.002 to either side, so the values of a bar
        // can be worked out from its index alone.
        const double c = 1.1 + 0.001 * i;
        reply += bar(t, c, c - 0.002, c + 0.002, c, 10 + i);
    }
    return reply;
}

// Sends a mouse event straight to the widget, so its handlers have run when this returns. As Qt
// reports it, `button` is the one that caused the event and `held` the state after it: a release
// names the left button but no longer lists it as held, and a move names none.
void SendMouse(QWidget *w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sums over all engines because each keeps its own drawn objects; an object left behind in a lower
// pane would be missed by looking at the main engine.
size_t DrawnObjects(const TGP *chart)
{
    size_t n = 0;
    for (const TGS *gs : chart->AllEngines())
        n += gs->XXLines().size();
    return n;
}

// A trend line drawn on M30 holds M30 bar numbers: after the switch to H1 it is gone, not moved
// onto the H1 bars of the same numbers. A late M30 reply does not touch the H1 chart.
TEST_F(FrameTest, DrawnObjectsGoWithEveryNewHistory)
{
    // Replaces the M15 load of the fixture, so the replies below must carry period 30 to be
    // accepted.
    frame.LoadChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    frame.show();
    Deliver(frame.Container(), Bars(30, 100));
    ASSERT_EQ(Series(frame.Chart, "close").size(), 100u);
    // Puts the chart into drawing mode; the press, move and release that follow then make a single
    // object in the main engine.
    frame.StartDrawing(2);
    SendMouse(frame.Chart, QEvent::MouseButtonPress, {100, 100});
    SendMouse(frame.Chart, QEvent::MouseMove, {200, 150});
    SendMouse(frame.Chart, QEvent::MouseButtonRelease, {200, 150});
    ASSERT_EQ(frame.Chart->MainEngine().XXLines().size(), 1u) << "the line is drawn";

    frame.SetPeriod(60);
    // The period in the reply's header, 30, no longer matches the request for 60. The line is
    // still counted afterwards because objects are removed when a matching history arrives, not
    // when the period is changed.
    Deliver(frame.Container(), Bars(30, 100));
    EXPECT_EQ(DrawnObjects(frame.Chart), 1u) << "a reply for the period left is dropped whole";
    EXPECT_FALSE(frame.DataReady);
    Deliver(frame.Container(), Bars(60, 80));
    ASSERT_TRUE(frame.DataReady);
    // The bar counts differ on purpose: 80 bars can only be the H1 reply, while 100 would mean the
    // M30 one was still shown.
    EXPECT_EQ(Series(frame.Chart, "close").size(), 80u);
    EXPECT_EQ(DrawnObjects(frame.Chart), 0u);
}

// The newest tick of the price store reaches the last bar as soon as the history is shown, and
// later ticks move it: a higher bid raises the high, a lower one lowers the low.
TEST_F(FrameTest, PriceStoreTickReachesTheLiveBarFromTheHistoryOn)
{
    TTickContainer store;
    TSymbolTicks *ticks = store.AddSymbol("EURUSD", "EURUSD", 0.0001, 4);
    ASSERT_NE(ticks, nullptr);
    // The tick goes into the store before the history is delivered, and UpdateTick is not called
    // until after the first checks. A close of 1.13 can therefore come only from the frame looking
    // into the store itself.
    ticks->AddTick(Tick("EURUSD", At(10, 20), 1.13));
    frame.TickContainer = &store;

    Deliver(frame.Container(),
            replyHeader("EURUSD", 15) + bar(At(10, 0), 1.1, 1.09, 1.11, 1.105, 5)
                + bar(At(10, 15), 1.105, 1.1, 1.12, 1.115, 7));
    // The tick at 10:20 falls into the bar of 10:15: its bid of 1.13 replaces the close of 1.115
    // and lifts the high from 1.12, while the low of 1.1 stays.
    EXPECT_EQ(Series(frame.Chart, "close"), (std::vector<double>{1.105, 1.13}));
    EXPECT_EQ(Series(frame.Chart, "high").back(), 1.13);
    EXPECT_EQ(Series(frame.Chart, "low").back(), 1.1);

    frame.UpdateTick(Tick("EURUSD", At(10, 25), 1.095));
    EXPECT_EQ(Series(frame.Chart, "low").back(), 1.095) << "the low follows a lower tick";
    EXPECT_EQ(Series(frame.Chart, "high").back(), 1.13);
    EXPECT_EQ(Series(frame.Chart, "close").back(), 1.095);
    // Ticks change prices but not volume, so the last bar keeps the 7 from the history after two
    // of them.
    EXPECT_EQ(Series(frame.Chart, "vol"), (std::vector<double>{5, 7})) << "the history's volume is there for VOL";
}

// While the history is awaited the chart says so, and says so again when it failed for good.
TEST_F(FrameTest, ChartSaysWhileItWaitsAndWhenTheHistoryFailed)
{
    // isVisible() is true only when the parents are shown too, so without this the checks on the
    // note would fail whatever the frame did.
    frame.show();
    QLabel *note = frame.HistoryNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("正在读取历史数据..."));
    Deliver(frame.Container(), replyHeader("EURUSD", 15));
    EXPECT_FALSE(note->isVisible());

    // No server at all and no pause left for a retry.
    frame.Container()->RetryDelaysMs.clear();
    // Host, port and timeout must be set before SetPeriod(), which starts the request that uses
    // them.
    frame.Container()->TickCenter_Host = QStringLiteral("127.0.0.1");
    frame.Container()->TickCenter_Port = 1;
    frame.Container()->Client()->ConnectTimeoutMs = 200;
    frame.SetPeriod(60);
    EXPECT_TRUE(note->isVisible());
    // The failure is reported from the event loop, so the loop has to run here. The wait ends as
    // soon as the state changes; ten seconds is just the upper limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame.Container()->HistoryState() == TChartDataContainer::THistoryState::Failed; }, 10000));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("历史数据读取失败"));
}

// A history reply cut in half by a server that then drops the line: the chart says it waits,
// asks again on its own and shows the bars of the whole reply.
TEST(StockChartNet, ReplyCutInHalfIsAskedAgainAndFillsTheChart)
{
    vlmtest::TestPeer peer;
    peer.setPacked(true);
    int requests = 0;
    peer.setMessageHandler([&](const vlmtest::PeerMessage &m) {
        // The same complete reply is built for both requests. What differs is how much of it is
        // sent.
        const QByteArray reply = Bars(30, 120);
        if (++requests == 1) {
            // Frames the reply by hand, with the same packing as setPacked(true), because
            // sendRaw() takes bytes as they are. The half sent is thus a true beginning of what
            // the second request receives in full.
            const QByteArray framed = vlmtest::TestPeer::frame(reply, true);
            peer.sendRaw(framed.left(framed.size() / 2), m.connection);
            peer.dropConnection(m.connection);
            return;
        }
        peer.sendMessage(reply, m.connection);
    });
    // The peer must be listening before its port is read below.
    ASSERT_TRUE(peer.listen());

    TfrmStockChart frame;
    frame.resize(600, 400);
    frame.show();
    frame.Container()->TickCenter_Host = QStringLiteral("127.0.0.1");
    frame.Container()->TickCenter_Port = peer.port();
    // One delay in the list allows one repeat, 100 ms after the failure. Together with the first
    // try that makes the two requests counted at the end.
    frame.Container()->RetryDelaysMs = {100};
    frame.LoadChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    EXPECT_TRUE(frame.HistoryNote()->isVisible());
    EXPECT_EQ(frame.HistoryNote()->text(), QStringLiteral("正在读取历史数据..."));
    ASSERT_TRUE(vlmtest::TestPeer::waitUntil([&] { return frame.DataReady; }, 5000));
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(Series(frame.Chart, "close").size(), 120u);
    EXPECT_FALSE(frame.HistoryNote()->isVisible());
}

// ---- live line ----

TEST(LiveChart, StoresATickOnlyWhenTimeOrPriceDiffer)
{
    TZKLiveChart line;
    line.Symbol = "EURUSD";
    line.ApplyTick(Tick("EURUSD", 100, 1.23456));
    line.ApplyTick(Tick("EURUSD", 100, 1.23457)); // fifth decimal only
    line.ApplyTick(Tick("eurusd", 100, 1.2347));
    line.ApplyTick(Tick("EURUSD", 101, 1.2347));
    line.ApplyTick(Tick("GBPUSD", 102, 1.5));
    // The first tick is kept. The second has the same time and the same price to four decimals
    // (1.2346), so it is dropped. The third differs in price, and its lower-case symbol still
    // matches. The fourth has an old price but a new time. The fifth belongs to another symbol and
    // must not touch the highest bid either.
    ASSERT_EQ(line.Ticks().size(), 3u);
    EXPECT_EQ(line.Ticks()[1].Bid, 1.2347);
    EXPECT_EQ(line.Ticks()[2].Time, 101);
    EXPECT_EQ(line.LowBid(), 1.23456);
    EXPECT_EQ(line.HighBid(), 1.2347);
}

TEST(LiveChart, DrawsTheNewestHundredOnAScaleOfAll)
{
    TZKLiveChart line;
    line.Symbol = "EURUSD";
    line.ShowSymbol = "EURUSD";
    line.Digits = 4;
    line.resize(800, 200);
    // 250 points; the lowest and highest bids lie among the oldest.
    for (int i = 0; i < 250; ++i)
        line.ApplyTick(Tick("EURUSD", 1000 + i, i == 3 ? 1.0 : i == 7 ? 2.0 : 1.5 + (i % 10) * 0.001));
    line.DrawLine();
    const TZKLiveChart::Layout &layout = line.LastLayout();
    ASSERT_EQ(layout.Pixels.size(), 100u);
    // 250 points less the 100 drawn leaves 150 as the first one. The extremes at 3 and 7 are thus
    // off the picture yet still set the scale: bids from 1.0 to 2.0, widened by 0.25 at each end.
    EXPECT_EQ(layout.FirstPoint, 150);
    EXPECT_DOUBLE_EQ(layout.ScaleLow, 1.0 - 0.25);
    EXPECT_DOUBLE_EQ(layout.ScaleHigh, 2.0 + 0.25);
    EXPECT_EQ(layout.Pixels[0].x(), 5);
    // A = 800 - 40 - 35 = 725: at most 100 points, G = 7.
    EXPECT_EQ(layout.Pixels[1].x(), 12);

    // With equal bids the range is zero, so a height can't be worked out as a share of it. The
    // points go to y = 100, the height of the widget.
    TZKLiveChart flat;
    flat.Symbol = "EURUSD";
    flat.resize(300, 100);
    for (int i = 0; i < 5; ++i)
        flat.ApplyTick(Tick("EURUSD", 1000 + i, 1.5));
    flat.DrawLine();
    ASSERT_EQ(flat.LastLayout().Pixels.size(), 5u);
    for (const QPoint &p : flat.LastLayout().Pixels)
        EXPECT_EQ(p.y(), 100) << "equal bids lie on the bottom line";
}

TEST(LiveChart, ThePriceStripIsAsWideAsItsWidestLabel)
{
    // The widths are measured in Tahoma at 8 points, so the comparison below holds only while the
    // chart writes its labels in that font.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    const QFontMetrics fm(font);
    struct Case
    {
        int digits;
        double low, high;
        const char *widest;
    };
    // `widest` is one of the two bids written with the decimals of its case. In the last case it
    // is the low one, where the minus sign takes up room as well.
    const Case cases[] = {
        {5, 1.08312, 1.08456, "1.08456"},
        {2, 2011.35, 2027.97, "2027.97"},
        {5, 12345.12345, 12399.12345, "12399.12345"},
        {2, -12345678.91, -12345600, "-12345678.91"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.widest);
        TZKLiveChart line;
        line.Symbol = "EURUSD";
        line.Digits = c.digits;
        line.resize(400, 200);
        line.ApplyTick(Tick("EURUSD", 1, c.low));
        line.ApplyTick(Tick("EURUSD", 2, c.high));
        line.DrawLine();
        // StripLeft is the x position where the price strip begins, so the rest of the width
        // belongs to the strip.
        const int strip = line.width() - line.LastLayout().StripLeft;
        // The design width is the least; a label starts 3 pixels into the strip.
        EXPECT_GE(strip, line.RightWidth);
        EXPECT_GE(strip, 3 + fm.horizontalAdvance(QString::fromLatin1(c.widest)));
    }
}

TEST(LiveChart, NarrowPlotDrawsNoLine)
{
    // By the sum in the test above, width - 40 - 35, a width of 79 leaves 4 pixels for the plot
    // and 80 leaves 5, the least at which a point is drawn. For the small widths the result is
    // negative and must not be used as a number of points.
    for (int width : {1, 40, 60, 79}) {
        TZKLiveChart line;
        line.Symbol = "EURUSD";
        line.resize(width, 50);
        line.ApplyTick(Tick("EURUSD", 1, 1.5));
        line.ApplyTick(Tick("EURUSD", 2, 1.6));
        line.DrawLine();
        EXPECT_TRUE(line.LastLayout().Pixels.empty()) << width;
        // The buffer still takes the width of the widget when there is no line to draw.
        EXPECT_EQ(line.Buffer().width(), width);
    }
    TZKLiveChart wide;
    wide.Symbol = "EURUSD";
    wide.resize(80, 50);
    wide.ApplyTick(Tick("EURUSD", 1, 1.5));
    wide.DrawLine();
    EXPECT_EQ(wide.LastLayout().Pixels.size(), 1u);
}

TEST(LiveChart, HistoryReplacesThePoints)
{
    TZKLiveChart line;
    line.LoadLive("EUR/USD", "EURUSD", "EURUSD", 4);
    // Period 0 stands for the live line in a request.
    EXPECT_EQ(line.Container()->Request().Period, 0);
    // This early tick has the highest bid of the test. If it survived the history, there would be
    // three points and HighBid() would be 1.3.
    line.ApplyTick(Tick("EURUSD", At(9, 0), 1.3));
    Deliver(line.Container(),
            replyHeader("EURUSD", 0) + bar(At(10, 0), 1.1, 1.0, 1.2, 1.15, 0)
                + bar(At(10, 0, 5), 1.12, 1.0, 1.2, 1.15, 0));
    ASSERT_EQ(line.Ticks().size(), 2u);
    // A point takes its bid from the bar's open. The close of 1.15 and the high of 1.2 are not
    // used, which is why the highest bid is 1.12.
    EXPECT_EQ(line.Ticks()[0].Bid, 1.1);
    EXPECT_EQ(line.Ticks()[1].Bid, 1.12);
    EXPECT_EQ(line.HighBid(), 1.12);
}

// ---- manager ----

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names written here come back as the indicators shown on a new chart, so the file has
        // to be complete and closed before the manager is created on this directory.
        QFile ind(dir.file("chartind.dat"));
        ASSERT_TRUE(ind.open(QIODevice::WriteOnly));
        ind.write("MACD\r\nKDJ\r\n");
        ind.close();
        mng = std::make_unique<TZKChartXMng>(nullptr, dir.path());
        mng->resize(800, 500);
        mng->AddEmptyTab();
        QObject::connect(mng.get(), &TZKChartXMng::OnChartActiveEvent,
                         [this](const QByteArray &symbol, const QByteArray &, int period) {
                             active.push_back({symbol, period});
                         });
    }

    // Declared before the manager so that it is destroyed after it; the manager's directory exists
    // as long as the manager does.
    vlmtest::ScratchDir dir;
    std::unique_ptr<TZKChartXMng> mng;
    // Activations in order of arrival, as symbol and period; the second argument of the signal is
    // dropped.
    std::vector<std::pair<QByteArray, int>> active;
};

TEST_F(ManagerTest, EmptyTabIsFilledAndTheSameChartOnlyActivated)
{
    ASSERT_EQ(mng->count(), 1);
    EXPECT_FALSE(mng->CloseButtonShown(0));
    mng->OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    ASSERT_EQ(mng->count(), 1) << "the empty start tab is filled";
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EUR/USD,M30"));
    EXPECT_EQ(mng->ActiveChart()->Chart->ShownIndicators(), (QList<QByteArray>{"MACD", "KDJ"}));
    EXPECT_FALSE(mng->CloseButtonShown(0));

    mng->OpenChart("GBP/USD", "GBPUSD", "GBPUSD", 4, 30);
    ASSERT_EQ(mng->count(), 2);
    // Close buttons appear once there are two tabs, on the first one too, which had none while it
    // was alone.
    EXPECT_TRUE(mng->CloseButtonShown(0));
    EXPECT_TRUE(mng->CloseButtonShown(1));
    EXPECT_EQ(mng->currentIndex(), 1);

    // Switched to H1, the first tab is still found with 30, and not reloaded.
    mng->setCurrentIndex(0);
    mng->SetPeriod(60);
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EUR/USD,H1"));
    TfrmStockChart *first = mng->ActiveChart();
    // Makes the H1 chart ready, so that DataReady can serve as the sign further down: a reload
    // would clear it.
    Deliver(first->Container(), replyHeader("EURUSD", 60));
    ASSERT_TRUE(first->DataReady);
    mng->setCurrentIndex(1);
    mng->OpenChart("EUR/USD", "eurusd", "EURUSD", 4, 30);
    EXPECT_EQ(mng->count(), 2);
    EXPECT_EQ(mng->currentIndex(), 0);
    EXPECT_TRUE(first->DataReady) << "not reloaded";
    EXPECT_EQ(first->Period, 60);
    // The activation reports the period the chart shows, 60, and not the 30 that OpenChart was
    // called with.
    EXPECT_EQ(active.back(), std::make_pair(QByteArray("EURUSD"), 60));

    // The live line and back.
    mng->SetPeriod(0);
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EUR/USD实时线"));
    EXPECT_TRUE(mng->Tab(0)->LiveLineShown());
    mng->SetPeriod(60);
    EXPECT_FALSE(mng->Tab(0)->LiveLineShown());
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EUR/USD,H1"));
}

TEST_F(ManagerTest, AtMostFiveTabsAndNeverTheLastClosed)
{
    // S1 fills the empty tab from the fixture, S2 to S5 add four more, and S6 finds all five
    // places taken and is not opened.
    const char *symbols[] = {"S1", "S2", "S3", "S4", "S5", "S6"};
    for (const char *s : symbols)
        mng->OpenChart(s, s, s, 2, 30);
    ASSERT_EQ(mng->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(mng->Tab(i)->Symbol, "S6");

    // Closes index 0 each time because the remaining tabs move down by one; S5 is left at the end.
    for (int i = 0; i < 4; ++i)
        mng->CloseTab(0);
    ASSERT_EQ(mng->count(), 1);
    EXPECT_FALSE(mng->CloseButtonShown(0));
    EXPECT_FALSE(mng->TabCanClose(0));
    mng->CloseTab(0);
    EXPECT_EQ(mng->count(), 1);
    // Carries out deletions that were put off with deleteLater() while the manager is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ManagerTest, TicksReachEveryTab)
{
    mng->OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    mng->OpenChart("GBP/USD", "GBPUSD", "GBPUSD", 4, 30);
    for (int i = 0; i < 2; ++i)
        Deliver(mng->Tab(i)->StockChart->Container(), replyHeader(i == 0 ? "EURUSD" : "GBPUSD", 30));
    // Both ticks go to both tabs, and each tab picks out its own symbol.
    mng->UpdateTick(Tick("EURUSD", At(10, 1), 1.1));
    mng->UpdateTick(Tick("GBPUSD", At(10, 1), 1.3));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mng->Tab(i)->StockChart->Container()->Count(), 1) << i;
        EXPECT_EQ(mng->Tab(i)->LiveChart->Ticks().size(), 1u) << i;
    }
    // The bar count can't show a mix-up, since both ticks fall into the same M30 bar. The live
    // line can: it must hold one point, with the bid of its own symbol.
    EXPECT_EQ(mng->Tab(1)->LiveChart->Ticks()[0].Bid, 1.3);
}

TEST_F(ManagerTest, TabClosedWhileItsHistoryConnects)
{
    // Set on the manager before the charts are opened, so that their containers connect to this
    // address.
    mng->TickCenter_Host = QStringLiteral("127.0.0.1");
    mng->TickCenter_Port = 1; // nothing listens: the connects fail from the event loop
    mng->OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    mng->OpenChart("GBP/USD", "GBPUSD", "GBPUSD", 4, 30);
    // The pointer is good until the tab is closed and is not used after that.
    TChartDataContainer *container = mng->Tab(1)->StockChart->Container();
    EXPECT_TRUE(container->Connecting());
    mng->CloseTab(1);
    // Gives the failing connects time to report after their tab is closed. processEvents() leaves
    // deferred deletions pending when no event loop is running, so they are carried out separately
    // afterwards.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mng->count(), 1);
}

// A chart tab in the shipped English file: what the window tour cannot read because it is drawn
// (the period in the title line, the live line's title) or shown only in a state the tour does
// not reach (the notes while the history is awaited and after it failed).
TEST(ChartsInEnglish, TitleLineNotesLiveLineAndItsTab)
{
    TSYSResources english;
    english.FileName = QStringLiteral(VLM_SOURCE_DIR "/lang/English.lng");
    english.LoadFromFile();
    // Stops here if the English file was not loaded; otherwise each text check below would fail
    // for the same reason.
    ASSERT_EQ(english.GetLanguage(), TSYSResources::LangEnglish);
    vlmtest::ScratchDir dir;
    TZKChartXMng mng(nullptr, dir.path());
    // Set before the first tab is added, since that tab's texts are checked in English straight
    // away. The table is declared before the manager and so outlives it.
    mng.Resources = &english;
    mng.resize(800, 500);
    mng.AddEmptyTab();
    mng.show();
    // OpenChart() fills this start tab instead of adding one, so the pointer remains the chart
    // under test to the end.
    TfrmStockChart *frame = mng.ActiveChart();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FromGbk(frame->Chart->Week()), QStringLiteral("Daily")) << "the placeholder before any history";

    mng.OpenChart("EUR/USD", "EURUSD", "EURUSD", 4, 30);
    EXPECT_EQ(frame->HistoryNote()->text(), QStringLiteral("Loading history..."));
    Deliver(frame->Container(), replyHeader("EURUSD", 30));
    EXPECT_EQ(FromGbk(frame->Chart->Week()), QStringLiteral("30 Minutes"));

    // No server at all and no pause left for a retry.
    frame->Container()->RetryDelaysMs.clear();
    frame->Container()->TickCenter_Host = QStringLiteral("127.0.0.1");
    frame->Container()->TickCenter_Port = 1;
    frame->Container()->Client()->ConnectTimeoutMs = 200;
    mng.SetPeriod(60);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->Container()->HistoryState() == TChartDataContainer::THistoryState::Failed; }, 10000));
    EXPECT_EQ(frame->HistoryNote()->text(), QStringLiteral("History could not be loaded"));

    mng.SetPeriod(0);
    EXPECT_EQ(mng.tabText(0), QStringLiteral("EUR/USD Live"));
    TZKLiveChart *line = mng.Tab(0)->LiveChart;
    // Draws at once instead of waiting for a paint event, so that LastLayout() holds the current
    // title. Without a tick the title ends after the name.
    line->DrawLine();
    EXPECT_EQ(line->LastLayout().Title, QStringLiteral("Live:  EUR/USD "));
    line->ApplyTick(Tick("EURUSD", At(10, 5, 9), 1.2345));
    line->DrawLine();
    // The tick adds its bid, with the product's 4 decimals, and its time of day, with no zone
    // shift.
    EXPECT_EQ(line->LastLayout().Title, QStringLiteral("Live:  EUR/USD  1.2345  10:05:09"));
}

// The compiler's messages, which the title line shows after an indicator that does not compile,
// are put together from pieces of the table: in English on every engine of the chart.
TEST(ChartsInEnglish, CompilerMessagesOfEveryEngine)
{
    TSYSResources english;
    english.FileName = QStringLiteral(VLM_SOURCE_DIR "/lang/English.lng");
    english.LoadFromFile();
    TGP chart;
    chart.SetTexts(TChartTexts(english));
    const struct
    {
        const char *Program;
        const char *Message;
    } cases[] = {
        {"", "The program is empty!"},
        {"X:=1;\r\nY:=MA(CLOSE,3;", "Line 2: brackets do not match"},
        {"X:=ABC(C)+1", "Line 1: function ABC is not supported!"},
        {"A:=1\n\nX:=C+O+", "Line 3: operators do not match!"},
    };
    // Each engine compiles the programs one after another, so a message left over from the program
    // before would be noticed.
    for (TGS *gs : chart.AllEngines()) {
        for (const auto &c : cases) {
            EXPECT_FALSE(gs->Compile(c.Program)) << c.Program;
            EXPECT_EQ(gs->ErrorText(), c.Message) << c.Program;
        }
    }
}

} // namespace
