// The chart data container: taking over history replies and building live bars from ticks.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <limits>

#include "public/log.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/charts/data/historybytes.h"

namespace {

using namespace historybytes;

// A day a month back on the local clock, as bar times count it (no zone shift): recent enough
// for every bar of it to pass the five-year cut.
quint32 dayStart()
{
    const QDate day = QDate::currentDate().addDays(-30);
    return static_cast<quint32>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

quint32 hms(int h, int m, int s)
{
    return dayStart() + static_cast<quint32>(h * 3600 + m * 60 + s);
}

TTickRec tick(const char *symbol, quint32 time, double bid, double ask)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Time = static_cast<qint32>(time);
    t.Bid = bid;
    t.Ask = ask;
    return t;
}

THistoryRequestRec request(const QByteArray &symbol, qint32 period)
{
    THistoryRequestRec rq;
    rq.FeedSymbol = symbol;
    rq.Period = period;
    rq.Digits = 5;
    rq.TimeZone = 8;
    return rq;
}

struct Events
{
    int arrived = 0;
    struct Change
    {
        TChartData bar;
        bool isNew;
    };
    std::vector<Change> changes;

    explicit Events(TChartDataContainer &c)
    {
        QObject::connect(&c, &TChartDataContainer::OnDataArrived, [this, &c](TChartDataContainer *sender) {
            EXPECT_EQ(sender, &c);
            ++arrived;
        });
        QObject::connect(&c, &TChartDataContainer::OnBarChanged,
                         [this, &c](TChartDataContainer *sender, const TTickRec &, const TChartData &bar, bool isNew) {
                             EXPECT_EQ(sender, &c);
                             changes.push_back({bar, isNew});
                         });
    }
};

void deliver(TChartDataContainer &c, const QByteArray &reply)
{
    c.ReplyArrived(reply.constData(), static_cast<int>(reply.size()));
}

// A container that took over one 15-minute bar of EURUSD at 10:00 (open 1.1000, low 1.0990,
// high 1.1010, close 1.1005).
class FilledContainer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.SetRequest(request("EURUSD", 15));
        c.Symbol = "EURUSD";
        deliver(c, replyHeader("EURUSD", 15) + bar(hms(10, 0, 0), 1.1000, 1.0990, 1.1010, 1.1005, 50));
        ASSERT_EQ(c.Count(), 1);
        ASSERT_EQ(events.arrived, 1);
    }

    TChartDataContainer c;
    Events events{c};
};

TEST(ChartDataContainer, ReplyOfJustTheHeaderEmptiesTheList)
{
    TChartDataContainer c;
    Events events(c);
    c.SetRequest(request("EURUSD", 30));
    deliver(c,
            replyHeader("EURUSD", 30) + bar(hms(9, 0, 0), 1.1, 1.0, 1.2, 1.15, 1)
                + bar(hms(9, 30, 0), 1.1, 1.0, 1.2, 1.15, 1));
    EXPECT_EQ(c.Count(), 2);

    deliver(c, replyHeader("eurusd", 30));
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.LastBar(), nullptr);
    EXPECT_EQ(events.arrived, 2);
}

TEST(ChartDataContainer, RepliesThatDoNotMatchAreIgnored)
{
    TChartDataContainer c;
    Events events(c);
    c.SetRequest(request("EURUSD", 30));
    const QByteArray good = replyHeader("EURUSD", 30) + bar(hms(9, 0, 0), 1.1, 1.0, 1.2, 1.15, 1);
    deliver(c, good);
    ASSERT_EQ(events.arrived, 1);

    const QByteArray other = bar(hms(9, 0, 0), 2.1, 2.0, 2.2, 2.15, 1) + bar(hms(9, 30, 0), 2.1, 2.0, 2.2, 2.15, 1);
    for (const auto &[what, reply] :
         {std::pair{"other symbol", replyHeader("GBPUSD", 30) + other},
          std::pair{"other period", replyHeader("EURUSD", 60) + other},
          std::pair{"longer symbol", replyHeader("EURUSDX", 30) + other},
          std::pair{"short of the header", good.left(147)}, std::pair{"empty", QByteArray()}}) {
        SCOPED_TRACE(what);
        deliver(c, reply);
        EXPECT_EQ(events.arrived, 1);
        ASSERT_EQ(c.Count(), 1);
        EXPECT_EQ(c.Items(0)->Open, 1.1);
    }
}

TEST(ChartDataContainer, LateReplyForThePreviousSymbolIsDropped)
{
    TChartDataContainer c;
    Events events(c);
    c.SetRequest(request("EURUSD", 30));
    c.SetRequest(request("XAUUSD", 30)); // the owner moved on before the first reply came
    deliver(c, replyHeader("EURUSD", 30) + bar(hms(9, 0, 0), 1.1, 1.0, 1.2, 1.15, 1));
    EXPECT_EQ(events.arrived, 0);
    EXPECT_EQ(c.Count(), 0);
    deliver(c, replyHeader("XAUUSD", 30) + bar(hms(9, 0, 0), 2300, 2290, 2310, 2305, 1));
    EXPECT_EQ(events.arrived, 1);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.LastBar()->Close, 2305);
}

TEST(ChartDataContainer, OversizedReplyIsReadToTheLimitAndLoggedOnce)
{
    vlmtest::ScratchDir dir;
    const QString logFile = dir.file("test.log");
    TChartDataContainer c;
    c.SetRequest(request("EURUSD", 1));
    QByteArray reply = replyHeader("EURUSD", 1);
    for (int i = 0; i < 1600; ++i)
        reply += bar(dayStart() + 60 * static_cast<quint32>(i), 1.1, 1.0, 1.2, 1.15, i);
    {
        LogFileRedirect redirect(logFile);
        deliver(c, reply);
    }
    EXPECT_EQ(c.Count(), 1489);
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("\r\n"), 1) << text.constData();
    EXPECT_TRUE(text.contains("111")) << "names the 111 bars left out: " << text.constData();
}

TEST(ChartDataContainer, TicksBeforeTheFirstReplyChangeNothing)
{
    TChartDataContainer c;
    Events events(c);
    c.SetRequest(request("EURUSD", 15));
    c.Symbol = "EURUSD";
    c.ApplyTick(tick("EURUSD", hms(10, 0, 0), 1.1, 1.1002));
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(events.changes.empty());
}

TEST(ChartDataContainer, AfterAReplyWithoutBarsTheFirstTickOpensABar)
{
    TChartDataContainer c;
    c.SetRequest(request("EURUSD", 15));
    c.Symbol = "EURUSD";
    Events events(c);
    c.ApplyTick(tick("EURUSD", hms(10, 7, 0), 1.1, 1.1002));
    EXPECT_EQ(c.Count(), 0) << "no bar from ticks before the history";
    deliver(c, replyHeader("EURUSD", 15));
    ASSERT_EQ(events.arrived, 1);
    EXPECT_EQ(c.Count(), 0);
    c.ApplyTick(tick("EURUSD", hms(10, 7, 0), 1.1, 1.1002));
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.LastBar()->Time, hms(10, 0, 0));
    EXPECT_EQ(c.LastBar()->Open, 1.1);
    ASSERT_EQ(events.changes.size(), 1u);
    EXPECT_TRUE(events.changes[0].isNew);
}

TEST_F(FilledContainer, TickInsideTheBarUpdatesIt)
{
    c.ApplyTick(tick("eurusd", hms(10, 14, 59), 1.1015, 1.1017));
    ASSERT_EQ(c.Count(), 1);
    const TChartData &b = *c.LastBar();
    EXPECT_EQ(b.Time, hms(10, 0, 0));
    EXPECT_EQ(b.Open, 1.1000);
    EXPECT_EQ(b.High, 1.1015);
    EXPECT_EQ(b.Low, 1.0990);
    EXPECT_EQ(b.Close, 1.1015);
    EXPECT_EQ(b.Bid, 1.1015);
    EXPECT_EQ(b.Ask, 1.1017);
    EXPECT_EQ(b.Volume, 50);
    ASSERT_EQ(events.changes.size(), 1u);
    EXPECT_FALSE(events.changes[0].isNew);
    EXPECT_EQ(events.changes[0].bar, b);
}

TEST_F(FilledContainer, TickAfterTheBarOpensANewOne)
{
    c.ApplyTick(tick("EURUSD", hms(10, 15, 0), 1.1008, 1.1010));
    ASSERT_EQ(c.Count(), 2);
    const TChartData expected{1.1008, 1.1010, hms(10, 15, 0), 1.1008, 1.1008, 1.1008, 1.1008, 0};
    EXPECT_EQ(*c.LastBar(), expected);
    ASSERT_EQ(events.changes.size(), 1u);
    EXPECT_TRUE(events.changes[0].isNew);
    EXPECT_EQ(events.changes[0].bar, expected);

    // A lower bid lowers the new bar's low; a higher one raises only its high.
    c.ApplyTick(tick("EURUSD", hms(10, 16, 0), 1.1001, 1.1003));
    c.ApplyTick(tick("EURUSD", hms(10, 17, 0), 1.1020, 1.1022));
    const TChartData &b = *c.LastBar();
    EXPECT_EQ(b.Open, 1.1008);
    EXPECT_EQ(b.Low, 1.1001);
    EXPECT_EQ(b.High, 1.1020);
    EXPECT_EQ(b.Close, 1.1020);
    EXPECT_EQ(c.Items(0)->Close, 1.1005) << "the history bar is left as it was";
}

TEST_F(FilledContainer, TicksOfOtherSymbolsAreIgnored)
{
    c.ApplyTick(tick("GBPUSD", hms(10, 15, 0), 1.27, 1.2702));
    c.ApplyTick(tick("EURUSD1", hms(10, 15, 0), 1.27, 1.2702));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_TRUE(events.changes.empty());
}

TEST_F(FilledContainer, TicksWithoutAUsablePriceChangeNoBar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TTickRec badAsk = tick("EURUSD", hms(10, 5, 0), 1.1003, nan);
    TTickRec badHigh = tick("EURUSD", hms(10, 20, 0), 1.1003, 1.1005);
    badHigh.High = inf;
    for (const TTickRec &t :
         {tick("EURUSD", hms(10, 5, 0), nan, 1.1005), tick("EURUSD", hms(10, 20, 0), nan, nan),
          tick("EURUSD", hms(10, 5, 0), -inf, 1.1005), tick("EURUSD", hms(10, 5, 0), 0, 1.1005), badAsk, badHigh})
        c.ApplyTick(t);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.LastBar()->Close, 1.1005);
    EXPECT_EQ(c.LastBar()->High, 1.1010);
    EXPECT_TRUE(events.changes.empty());
}

TEST_F(FilledContainer, EarlierTickStillGoesToTheEnd)
{
    c.ApplyTick(tick("EURUSD", hms(9, 40, 0), 1.0980, 1.0982));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.LastBar()->Time, hms(9, 30, 0));
}

TEST_F(FilledContainer, NewRequestKeepsTheBarsAndGroupsByItsPeriod)
{
    c.SetRequest(request("EURUSD", 60));
    EXPECT_EQ(c.Count(), 1);
    c.ApplyTick(tick("EURUSD", hms(10, 45, 0), 1.1003, 1.1005));
    EXPECT_EQ(c.Count(), 1) << "10:45 lies in the hour of the 10:00 bar";
    c.ApplyTick(tick("EURUSD", hms(11, 5, 0), 1.1003, 1.1005));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.LastBar()->Time, hms(11, 0, 0));
}

TEST_F(FilledContainer, LiveLinePeriodMakesABarOfEveryTick)
{
    c.SetRequest(request("EURUSD", 0));
    deliver(c, replyHeader("EURUSD", 0) + bar(hms(10, 0, 0), 1.1, 1.1, 1.1, 1.1, 0));
    c.ApplyTick(tick("EURUSD", hms(10, 0, 0), 1.1001, 1.1003));
    c.ApplyTick(tick("EURUSD", hms(10, 0, 0), 1.1002, 1.1004));
    c.ApplyTick(tick("EURUSD", hms(10, 0, 7), 1.1003, 1.1005));
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.Items(1)->Time, hms(10, 0, 0));
    EXPECT_EQ(c.Items(3)->Time, hms(10, 0, 7));
    EXPECT_EQ(c.Items(3)->Close, 1.1003);
}

TEST_F(FilledContainer, ItemsAndClear)
{
    EXPECT_NE(c.Items(0), nullptr);
    EXPECT_EQ(c.Items(1), nullptr);
    EXPECT_EQ(c.Items(-1), nullptr);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.LastBar(), nullptr);
    c.ApplyTick(tick("EURUSD", hms(10, 1, 0), 1.1, 1.1));
    EXPECT_EQ(c.Count(), 0);
}

} // namespace
