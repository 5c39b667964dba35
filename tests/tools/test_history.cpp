// The chart-history port: the terminal's chart data container against the broker over
// loopback, and the bars themselves (how periods, ticks and time zones relate).
#include "tests/tools/brokerfixture.h"
#include "tools/demo-broker/historybook.h"

#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/data/historyreply.h"
#include "terminal/core/net/ipclient.h"
#include "tests/support/testpeer.h"
#include "tools/demo-broker/historyserver.h"
#include "tools/demo-broker/marketsimulator.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using brokertest::BrokerTest;
using brokertest::PinnedUtc;
using vlmtest::TestPeer;

struct Bar
{
    quint32 Time;
    double Open, Low, High, Close, Volume;
};

double ReadDouble(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class HistoryTest : public BrokerTest
{
protected:
    // Asks the history server directly (no socket) and reads the reply by the reply layout.
    std::vector<Bar> Ask(const QByteArray &symbol, int period, int timeZone = 0)
    {
        THistoryRequestRec rq;
        rq.FeedSymbol = symbol;
        rq.Period = period;
        rq.Digits = 4;
        rq.TimeZone = timeZone;
        const QByteArray reply = broker->History().Reply(rq.RequestMessage());
        EXPECT_GE(reply.size(), 148);
        EXPECT_EQ(THistoryRequestRec::Decode(reply.constData(), reply.size())->FeedSymbol, symbol);
        EXPECT_EQ((reply.size() - 148) % 44, 0);
        std::vector<Bar> bars;
        for (qsizetype at = 148; at + 44 <= reply.size(); at += 44) {
            const char *p = reply.constData() + at;
            bars.push_back({qFromLittleEndian<quint32>(p), ReadDouble(p + 4), ReadDouble(p + 12), ReadDouble(p + 20),
                            ReadDouble(p + 28), ReadDouble(p + 36)});
        }
        return bars;
    }

    // Groups finer bars into a coarser period the way the terminal groups ticks into bars.
    static std::vector<Bar> Regroup(const std::vector<Bar> &fine, int period)
    {
        std::vector<Bar> out;
        for (const Bar &b : fine) {
            if (!out.empty() && ChartPeriod::SamePeriod(period, out.back().Time, b.Time)) {
                Bar &o = out.back();
                o.High = std::max(o.High, b.High);
                o.Low = std::min(o.Low, b.Low);
                o.Close = b.Close;
                o.Volume += b.Volume;
            } else {
                Bar n = b;
                n.Time = ChartPeriod::BarStart(period, b.Time);
                out.push_back(n);
            }
        }
        return out;
    }
};

TEST_F(HistoryTest, EveryPeriodGivesOrderedWellFormedBarsEndingNow)
{
    const double bid = broker->Market().Bid(broker->Market().IndexOf("EURUSD"));
    for (int position = 0; position < ChartPeriod::Count; ++position) {
        const int period = ChartPeriod::MinutesAt(position);
        SCOPED_TRACE(period);
        const std::vector<Bar> bars = Ask("EURUSD", period);
        ASSERT_FALSE(bars.empty());
        EXPECT_LE(bars.size(), size_t(THistoryReply::MaxBars));
        for (size_t i = 0; i < bars.size(); ++i) {
            const Bar &b = bars[i];
            EXPECT_EQ(ChartPeriod::BarStart(period, b.Time), b.Time) << "bar " << i << " is not on a bar start";
            EXPECT_LE(b.Low, std::min(b.Open, b.Close));
            EXPECT_GE(b.High, std::max(b.Open, b.Close));
            EXPECT_GT(b.Low, 0);
            if (i > 0) {
                EXPECT_LT(bars[i - 1].Time, b.Time);
                // One continuous price path: each bar opens where the one before closed.
                EXPECT_DOUBLE_EQ(bars[i - 1].Close, b.Open) << "bar " << i;
            }
        }
        // The last bar holds the current price; nothing lies in the future.
        EXPECT_DOUBLE_EQ(bars.back().Close, bid);
        EXPECT_EQ(bars.back().Time, ChartPeriod::BarStart(period, quint32(PinnedUtc())));
    }
    // Intraday and daily periods fill a whole reply; weeks and months reach back about five years.
    EXPECT_EQ(Ask("EURUSD", 1).size(), size_t(THistoryReply::MaxBars));
    EXPECT_EQ(Ask("EURUSD", 1440).size(), size_t(THistoryReply::MaxBars));
    EXPECT_NEAR(double(Ask("EURUSD", 43200).size()), 1800 / 30.44, 2);
}

TEST_F(HistoryTest, CoarserPeriodsAreTheFinerBarsGroupedTogether)
{
    const struct
    {
        int fine, coarse;
    } pairs[] = {{1, 5}, {5, 15}, {15, 60}, {60, 240}, {30, 120}, {240, 1440}, {1440, 10080}, {1440, 43200}};
    for (const auto &pr : pairs) {
        SCOPED_TRACE(testing::Message() << pr.fine << " -> " << pr.coarse);
        const std::vector<Bar> fine = Ask("GBPUSD", pr.fine);
        const std::vector<Bar> coarse = Ask("GBPUSD", pr.coarse);
        std::vector<Bar> grouped = Regroup(fine, pr.coarse);
        // The first grouped bar may be cut by the start of the finer reply: compare the rest.
        ASSERT_GE(grouped.size(), 3u);
        grouped.erase(grouped.begin());
        auto it =
            std::find_if(coarse.begin(), coarse.end(), [&](const Bar &b) { return b.Time == grouped.front().Time; });
        ASSERT_NE(it, coarse.end());
        for (const Bar &g : grouped) {
            ASSERT_NE(it, coarse.end());
            EXPECT_EQ(it->Time, g.Time);
            EXPECT_DOUBLE_EQ(it->Open, g.Open);
            EXPECT_DOUBLE_EQ(it->High, g.High);
            EXPECT_DOUBLE_EQ(it->Low, g.Low);
            EXPECT_DOUBLE_EQ(it->Close, g.Close);
            EXPECT_DOUBLE_EQ(it->Volume, g.Volume);
            ++it;
        }
    }
}

TEST_F(HistoryTest, TicksSinceTheStartBecomeTheNewestBars)
{
    // 10:14:30 is the pinned start; three ticks this minute, then two in the next minute.
    broker->SetPrice("EURUSD", 1.0870);
    broker->SetPrice("EURUSD", 1.0840);
    broker->SetPrice("EURUSD", 1.0855);
    broker->Clock().Advance(60);
    broker->SetPrice("EURUSD", 1.0860);
    broker->SetPrice("EURUSD", 1.0858);

    const std::vector<Bar> m1 = Ask("EURUSD", 1);
    ASSERT_GE(m1.size(), 3u);
    const Bar &start = m1[m1.size() - 2];
    EXPECT_EQ(start.Time, quint32(PinnedUtc() - 30));
    EXPECT_DOUBLE_EQ(start.Open, 1.0850); // the start price, where the generated past ends
    EXPECT_DOUBLE_EQ(start.High, 1.0870);
    EXPECT_DOUBLE_EQ(start.Low, 1.0840);
    EXPECT_DOUBLE_EQ(start.Close, 1.0855);
    const Bar &next = m1.back();
    EXPECT_EQ(next.Time, quint32(PinnedUtc() + 30));
    EXPECT_DOUBLE_EQ(next.Open, 1.0860);
    EXPECT_DOUBLE_EQ(next.Close, 1.0858);
    EXPECT_DOUBLE_EQ(m1[m1.size() - 3].Close, 1.0850);

    // The 15-minute bar of 10:00 takes the generated minutes up to 10:14 and the ticks of
    // 10:14; the ticks of 10:15 open the next one.
    const std::vector<Bar> m15 = Ask("EURUSD", 15);
    ASSERT_GE(m15.size(), 2u);
    const Bar &ten = m15[m15.size() - 2];
    EXPECT_EQ(ten.Time, quint32(PinnedUtc() - 14 * 60 - 30));
    EXPECT_GE(ten.High, 1.0870);
    EXPECT_LE(ten.Low, 1.0840);
    EXPECT_DOUBLE_EQ(ten.Close, 1.0855);
    EXPECT_EQ(m15.back().Time, quint32(PinnedUtc() + 30));
    EXPECT_DOUBLE_EQ(m15.back().Open, 1.0860);
    EXPECT_DOUBLE_EQ(m15.back().High, 1.0860);
    EXPECT_DOUBLE_EQ(m15.back().Low, 1.0858);
    EXPECT_DOUBLE_EQ(m15.back().Close, 1.0858);

    // The live line is the ticks themselves.
    const std::vector<Bar> live = Ask("EURUSD", 0);
    ASSERT_EQ(live.size(), 6u); // the start price and five ticks
    EXPECT_DOUBLE_EQ(live[1].Open, 1.0870);
    EXPECT_DOUBLE_EQ(live.back().Close, 1.0858);
    EXPECT_EQ(live.back().Time, quint32(PinnedUtc() + 60));
}

TEST_F(HistoryTest, TimeZoneOfTheRequestShiftsTheServerClock)
{
    const quint32 shifted = quint32(PinnedUtc() + 8 * 3600);
    const std::vector<Bar> d1 = Ask("XAUUSD", 1440, 8);
    ASSERT_FALSE(d1.empty());
    EXPECT_EQ(d1.back().Time, ChartPeriod::BarStart(1440, shifted));
    const std::vector<Bar> h1 = Ask("XAUUSD", 60, 8);
    EXPECT_EQ(h1.back().Time, ChartPeriod::BarStart(60, shifted));
    // The same market: the newest close is the current price in every zone.
    EXPECT_DOUBLE_EQ(h1.back().Close, Ask("XAUUSD", 60, -5).back().Close);
    // Days of another zone group other hours, so the daily bars differ.
    EXPECT_NE(Ask("XAUUSD", 1440, -5)[100].High, d1[100].High);
}

TEST_F(HistoryTest, UnknownSymbolOrPeriodGetsAnEmptyReplyAndJunkGetsNone)
{
    EXPECT_TRUE(Ask("NOSUCH", 60).empty());
    EXPECT_TRUE(Ask("EURUSD", 7).empty());
    EXPECT_TRUE(Ask("EURUSD", -60).empty());
    EXPECT_TRUE(broker->History().Reply(QByteArray(151, '\0')).isEmpty());
    QByteArray wrongCommand = THistoryRequestRec{"EURUSD", 60, 4, 0}.RequestMessage();
    qToLittleEndian<qint32>(101, wrongCommand.data());
    EXPECT_TRUE(broker->History().Reply(wrongCommand).isEmpty());
}

// Only the zones of real clocks are served (each zone costs a history of its own), and the day
// bars kept for them stay bounded however many symbols and zones are asked for.
TEST_F(HistoryTest, TimeZonesOutsideTheClocksAreRefusedAndTheCacheStaysBounded)
{
    struct Case
    {
        int zone;
        bool served;
    };
    const Case cases[] = {{-12, true},
                          {14, true},
                          {0, true},
                          {-13, false},
                          {15, false},
                          {std::numeric_limits<qint32>::min(), false},
                          {std::numeric_limits<qint32>::max(), false}};
    for (const Case &c : cases) {
        const QByteArray reply =
            broker->History().Reply(THistoryRequestRec{"EURUSD", 1440, 4, c.zone}.RequestMessage());
        EXPECT_EQ(!reply.isEmpty(), c.served) << c.zone;
    }
    HistoryBook book(broker->Market(), 30, 7);
    for (int zone = -12; zone <= 14; ++zone) {
        for (int symbol = 0; symbol < broker->Market().Count(); ++symbol) {
            book.Bars(symbol, 1440, zone, 10, PinnedUtc());
            EXPECT_LE(book.CachedSeries(), HistoryBook::MaxCachedSeries);
        }
    }
}

TEST_F(HistoryTest, SameSettingsGiveTheSameHistoryAndAnotherSeedAnother)
{
    const std::vector<Bar> first = Ask("USOIL", 240);
    StartBroker(brokertest::QuietOptions());
    const std::vector<Bar> again = Ask("USOIL", 240);
    ASSERT_EQ(first.size(), again.size());
    EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(Bar)), 0);

    BrokerOptions other = brokertest::QuietOptions();
    other.Seed = 8;
    StartBroker(other);
    const std::vector<Bar> reseeded = Ask("USOIL", 240);
    ASSERT_EQ(first.size(), reseeded.size());
    EXPECT_NE(first.front().Open, reseeded.front().Open);
    EXPECT_DOUBLE_EQ(first.back().Close, reseeded.back().Close); // both end at the start price
}

// The terminal's chart data container over loopback: request, reply, and live ticks.
TEST_F(HistoryTest, ChartDataContainerLoadsBarsAndExtendsThemWithTicks)
{
    TChartDataContainer chart;
    chart.TickCenter_Host = QStringLiteral("127.0.0.1");
    chart.TickCenter_Port = broker->HistoryPort();
    int arrived = 0;
    QObject::connect(&chart, &TChartDataContainer::OnDataArrived, [&] { ++arrived; });
    THistoryRequestRec rq;
    rq.FeedSymbol = "eurjpy"; // the server matches without regard to case
    rq.Period = 5;
    rq.Digits = 2;
    rq.TimeZone = 0;
    chart.SetRequest(rq);
    chart.Symbol = "EURJPY";
    chart.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrived == 1; }));
    // Bars older than five years before the local clock would be dropped by the container;
    // the broker's pinned clock is in 2026, so compare with what the server sent.
    const std::vector<Bar> sent = Ask("EURJPY", 5);
    ASSERT_GT(chart.Count(), 0);
    EXPECT_LE(size_t(chart.Count()), sent.size());
    EXPECT_EQ(chart.LastBar()->Time, sent.back().Time);
    EXPECT_DOUBLE_EQ(chart.LastBar()->Close, sent.back().Close);
}

} // namespace
