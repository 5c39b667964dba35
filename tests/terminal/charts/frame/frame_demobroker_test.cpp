// The chart manager against the demo broker on loopback: history of two symbols from the
// history port, periods switched, and live bars and the live line fed by the price port.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <set>

#include "public/log.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/formula/gs.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"
#include "terminal/charts/frame/zklivechart.h"
#include "terminal/core/net/tickcontainer.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"
#include "tools/demo-broker/demobroker.h"

namespace {

using vlmtest::TestPeer;

double LastClose(TfrmStockChart *frame)
{
    Tbian *close = frame->Chart->MainEngine().GetSeries("close");
    return close && close->Count() > 0 ? close->Value(close->Count() - 1) : 0;
}

int ShownBars(TfrmStockChart *frame)
{
    Tbian *close = frame->Chart->MainEngine().GetSeries("close");
    return close ? close->Count() : 0;
}

// Every bar starts on its period's boundary.
bool BarsOnBoundaries(const TChartDataContainer *c, int period)
{
    for (const TChartData &bar : c->Bars()) {
        if (bar.Time != ChartPeriod::BarStart(period, bar.Time))
            return false;
    }
    return true;
}

class ChartsOnDemoBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The terminal stamps ticks with the local clock; the history is asked for in that zone.
        zone = QDateTime::currentDateTime().offsetFromUtc() / 3600;

        BrokerOptions options;
        options.TradePort = options.PricePort = options.HistoryPort = 0;
        options.Quiet = true;
        options.HistoryDays = 3;
        options.ServerTimeZone = zone;
        log = std::make_unique<LogFileRedirect>(scratch.file("broker.log"));
        broker = std::make_unique<DemoBroker>(options);
        QString error;
        ASSERT_TRUE(broker->Start(error)) << error.toStdString();
        broker->SetMarketRunning(false);

        for (const ProductDef &p : broker->Catalogue().Products)
            store.AddSymbol(p.Symbol, p.DSymbol, p.dUnit, p.Pips);
        store.RemoteHost = QStringLiteral("127.0.0.1");
        store.RemotePort = broker->PricePort();

        mng = std::make_unique<TZKChartXMng>(nullptr, scratch.path());
        mng->resize(900, 600);
        mng->TickCenter_Host = QStringLiteral("127.0.0.1");
        mng->TickCenter_Port = broker->HistoryPort();
        mng->ServerTimeZone = zone;
        mng->TickContainer = &store;
        store.OnTick = [this](TTickContainer *, const TTickRec &tick, bool, const QByteArray &) {
            mng->UpdateTick(tick);
        };
        mng->AddEmptyTab();
    }

    void TearDown() override
    {
        store.OnTick = nullptr;
        store.SetActive(false);
    }

    // Waits for the reply of the tab's bar chart; false when none came.
    bool HistoryShown(int tab)
    {
        TfrmStockChart *frame = mng->Tab(tab)->StockChart;
        return TestPeer::waitUntil([frame] { return frame->DataReady && frame->Container()->Count() > 0; }, 10000);
    }

    int zone = 0;
    vlmtest::ScratchDir scratch;
    std::unique_ptr<LogFileRedirect> log;
    std::unique_ptr<DemoBroker> broker;
    TTickContainer store;
    std::unique_ptr<TZKChartXMng> mng;
};

TEST_F(ChartsOnDemoBroker, TwoSymbolsPeriodsAndLiveBars)
{
    mng->OpenChart("EURUSD", "EURUSD", "EURUSD", 4, 30);
    mng->OpenChart("USDJPY", "USDJPY", "USDJPY", 2, 60);
    ASSERT_EQ(mng->count(), 2);
    ASSERT_TRUE(HistoryShown(0));
    ASSERT_TRUE(HistoryShown(1));
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EURUSD,M30"));
    EXPECT_EQ(mng->tabText(1), QStringLiteral("USDJPY,H1"));

    // The history is what the chart shows, each symbol in its own tab.
    for (int i = 0; i < 2; ++i) {
        TfrmStockChart *frame = mng->Tab(i)->StockChart;
        const TChartDataContainer *c = frame->Container();
        EXPECT_EQ(ShownBars(frame), c->Count()) << i;
        EXPECT_DOUBLE_EQ(LastClose(frame), c->LastBar()->Close) << i;
        EXPECT_TRUE(BarsOnBoundaries(c, frame->Period)) << i;
    }
    EXPECT_GT(mng->Tab(1)->StockChart->Container()->LastBar()->Close, 50) << "the yen price, not the euro's";
    EXPECT_LT(mng->Tab(0)->StockChart->Container()->LastBar()->Close, 5);

    // The first tab switched to M5: a new request, bars of five minutes, more of them.
    mng->setCurrentIndex(0);
    TfrmStockChart *eur = mng->ActiveChart();
    const int barsM30 = eur->Container()->Count();
    mng->SetPeriod(5);
    EXPECT_EQ(mng->tabText(0), QStringLiteral("EURUSD,M5"));
    ASSERT_TRUE(HistoryShown(0));
    EXPECT_EQ(eur->Container()->Request().Period, 5);
    EXPECT_EQ(eur->Chart->ZhouQi(), wsMin5);
    EXPECT_TRUE(BarsOnBoundaries(eur->Container(), 5));
    EXPECT_GT(eur->Container()->Count(), barsM30);
    EXPECT_EQ(ShownBars(eur), eur->Container()->Count());

    // Prices from the price port move the last bar of both tabs and the live lines.
    store.SetActive(true);
    ASSERT_TRUE(store.Active());
    TfrmStockChart *jpy = mng->Tab(1)->StockChart;
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !mng->Tab(0)->LiveChart->Ticks().empty(); }, 10000));
    const int eurBars = eur->Container()->Count();
    ASSERT_TRUE(broker->SetPrice("EURUSD", 1.2345));
    ASSERT_TRUE(broker->SetPrice("USDJPY", 151.25));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return LastClose(eur) == 1.2345 && LastClose(jpy) == 151.25; }, 10000))
        << LastClose(eur) << " " << LastClose(jpy);
    // The tick lands in the current bar or opens the next one, never more.
    EXPECT_LE(eur->Container()->Count(), eurBars + 1);
    EXPECT_GE(eur->Container()->LastBar()->High, 1.2345);
    EXPECT_EQ(eur->Chart->LastTick().Bid, 1.2345);
    EXPECT_EQ(mng->Tab(0)->LiveChart->Ticks().back().Bid, 1.2345);
    EXPECT_EQ(mng->Tab(1)->LiveChart->Ticks().back().Bid, 151.25);

    // The live line of the second tab: its own history (period 0), then the next price on it.
    mng->setCurrentIndex(1);
    mng->SetPeriod(0);
    EXPECT_EQ(mng->tabText(1), QStringLiteral("USDJPY实时线"));
    EXPECT_TRUE(mng->Tab(1)->LiveLineShown());
    TZKLiveChart *live = mng->Tab(1)->LiveChart;
    ASSERT_TRUE(broker->SetPrice("USDJPY", 151.5));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return live->Ticks().back().Bid == 151.5; }, 10000));
    EXPECT_EQ(LastClose(jpy), 151.5) << "the hidden bar chart still follows";
    live->DrawLine();
    EXPECT_FALSE(live->LastLayout().Pixels.empty());

    // Back to the bars in H4; the other tab stays on M5.
    mng->SetPeriod(240);
    EXPECT_FALSE(mng->Tab(1)->LiveLineShown());
    EXPECT_EQ(mng->tabText(1), QStringLiteral("USDJPY,H4"));
    ASSERT_TRUE(HistoryShown(1));
    EXPECT_TRUE(BarsOnBoundaries(jpy->Container(), 240));
    EXPECT_EQ(jpy->Chart->ZhouQi(), wsH4);
    EXPECT_EQ(eur->Period, 5);
    ASSERT_TRUE(broker->SetPrice("USDJPY", 150.75));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return LastClose(jpy) == 150.75; }, 10000));
}

// Tabs closed while their history is still coming: one at once (its connects under way), one
// whose requests are out to a history server that holds its replies. The sanitizer build runs
// this too.
TEST_F(ChartsOnDemoBroker, TabsClosedWhileTheirHistoryIsComing)
{
    QTcpServer holding;
    ASSERT_TRUE(holding.listen(QHostAddress::LocalHost, 0));
    std::set<QTcpSocket *> asked; // connections whose request came
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&holding, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = holding.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, [&asked, s] {
                s->readAll();
                asked.insert(s);
            });
            held.emplace_back(s);
        }
    });

    mng->OpenChart("EURUSD", "EURUSD", "EURUSD", 4, 30);
    mng->OpenChart("USDJPY", "USDJPY", "USDJPY", 2, 30);
    mng->TickCenter_Port = holding.serverPort();
    mng->OpenChart("GBPUSD", "GBPUSD", "GBPUSD", 4, 30);
    ASSERT_EQ(mng->count(), 3);
    EXPECT_TRUE(mng->Tab(1)->StockChart->Container()->Connecting());
    mng->CloseTab(1);
    // Both its connections (bar chart and live line) have sent their requests.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return asked.size() == 2; }, 10000));
    EXPECT_FALSE(mng->Tab(1)->StockChart->DataReady);
    mng->CloseTab(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(mng->count(), 1);

    // The replies of the closed tabs land nowhere; the remaining tab goes on.
    ASSERT_TRUE(HistoryShown(0));
    TestPeer::waitUntil([] { return false; }, 300);
    store.SetActive(true);
    ASSERT_TRUE(broker->SetPrice("EURUSD", 1.1111));
    TfrmStockChart *eur = mng->Tab(0)->StockChart;
    ASSERT_TRUE(TestPeer::waitUntil([&] { return LastClose(eur) == 1.1111; }, 10000));
    for (const auto &s : held)
        EXPECT_TRUE(TestPeer::waitUntil([&] { return s->state() != QAbstractSocket::ConnectedState; }, 5000))
            << "a closed tab's connection ends with it";
}

} // namespace
