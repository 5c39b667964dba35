// A burst of ticks for the charted symbol from a price feed on 127.0.0.1: the chart takes every
// tick, the event loop keeps serving while it does, and the chart ends on the last tick.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtEndian>

#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/core/net/tickcontainer.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/charts/data/historybytes.h"

#include <cstring>

namespace {

using namespace historybytes;
using vlmtest::TestPeer;

constexpr int Bars = 1489;

// One tick as the price feed carries it (45 bytes, little-endian).
QByteArray TickBytes(const QByteArray &symbol, double bid)
{
    QByteArray b(45, '\0');
    std::memcpy(b.data(), symbol.constData(), size_t(std::min<qsizetype>(symbol.size(), 8)));
    const double prices[4] = {bid, bid + 0.0002, bid + 0.01, bid - 0.01};
    for (int i = 0; i < 4; ++i) {
        quint64 bits;
        std::memcpy(&bits, &prices[i], 8);
        qToLittleEndian<quint64>(bits, b.data() + 8 + 8 * i);
    }
    qToLittleEndian<qint32>(1, b.data() + 40);
    b[44] = 1;
    return b;
}

double Last(const Tbian *series)
{
    return series && series->Count() > 0 ? series->Value(series->Count() - 1) : -1;
}

TEST(ChartBurst, TheLoopKeepsServingAndTheChartEndsOnTheLastTick)
{
    // Five indicators: two over the price pane, three in panes of their own.
    TIndicators defs;
    defs.AddFromText("MA", "TECHWIN:=0;\r\nMA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);\r\n");
    defs.AddFromText("EMA", "TECHWIN:=0;\r\nE12:EMA(CLOSE,12);\r\n");
    defs.AddFromText("MACD", "TECHWIN:=1;\r\nDIF:EMA(CLOSE,12)-EMA(CLOSE,26);\r\nDEA:EMA(DIF,9);\r\n");
    defs.AddFromText("KDJ",
                     "TECHWIN:=1;\r\nRSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\r\n"
                     "K:SMA(RSV,3,1);\r\nD:SMA(K,3,1);\r\n");
    defs.AddFromText("ZPRICE", "TECHWIN:=1;\r\nZP:CLOSE;\r\n");

    TfrmStockChart frame;
    frame.resize(1200, 800);
    frame.show();
    frame.SetIndicators(&defs);
    for (const char *name : {"MA", "EMA", "MACD", "KDJ", "ZPRICE"})
        frame.AddIndicator(name, false);
    frame.LoadChart("EURUSD", "EURUSD", "EURUSD", 4, 1);
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    QByteArray reply = replyHeader("EURUSD", 1);
    for (int i = 0; i < Bars; ++i) {
        const double p = 1.1 + 0.001 * (i % 13);
        reply += bar(now - quint32((Bars - i) * 60), p, p - 0.002, p + 0.002, p + 0.0005, 10);
    }
    frame.Container()->ReplyArrived(reply.constData(), int(reply.size()));
    ASSERT_TRUE(frame.DataReady);
    frame.RebuildPanes();
    ASSERT_EQ(frame.Chart->TechWindows(), 4);
    const Tbian *lastClose = frame.Chart->PaneEngine(3).FindSeries("zp");
    ASSERT_NE(lastClose, nullptr);

    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    peer.setPacked(true);
    TTickContainer store;
    store.RemoteHost = QStringLiteral("127.0.0.1");
    store.RemotePort = peer.port();
    store.AddSymbol("EURUSD", "EURUSD", 0.0001, 4);
    int taken = 0;
    store.OnTick = [&](TTickContainer *, const TTickRec &tick, bool, const QByteArray &) {
        frame.UpdateTick(tick);
        ++taken;
    };
    store.SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));

    // 10,000 one-tick messages at 20,000 a second: 100 every 5 ms, the last bid a price of its
    // own. A timer is posted again as soon as the previous one fired; the longest any of them
    // waited is how long the window could not answer a click.
    constexpr int Ticks = 10000;
    constexpr int Slice = 100;
    const double lastBid = 1.2345;
    int sent = 0;
    QTimer sender;
    sender.setInterval(5);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        for (int k = 0; k < Slice && sent < Ticks; ++k, ++sent)
            peer.sendPrice(401, TickBytes("EURUSD", sent == Ticks - 1 ? lastBid : 1.1 + 0.0001 * (sent % 50)));
        if (sent == Ticks)
            sender.stop();
    });
    qint64 worstWait = 0;
    int probes = 0;
    QElapsedTimer posted;
    std::function<void()> probe = [&] {
        worstWait = std::max(worstWait, posted.elapsed());
        ++probes;
        if (taken < Ticks) {
            posted.start();
            QTimer::singleShot(0, probe);
        }
    };
    sender.start();
    posted.start();
    QTimer::singleShot(0, probe);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return taken == Ticks; }, 30000)) << taken << " ticks taken";
    EXPECT_LT(worstWait, 100) << "ms the event loop could not serve a timer during the burst";
    EXPECT_GT(probes, 20);

    // The chart is evaluated per frame, not per tick, and its last evaluation is the last tick's.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !frame.Chart->LivePacer().Pending(); }, 2000));
    EXPECT_LT(frame.Chart->LivePacer().Runs(), quint64(Ticks / 10));
    EXPECT_EQ(frame.Chart->LastTick().Bid, lastBid);
    EXPECT_EQ(Last(frame.Chart->MainEngine().FindSeries("close")), lastBid);
    EXPECT_EQ(Last(frame.Chart->PaneEngine(3).FindSeries("zp")), lastBid);
    store.OnTick = nullptr;
    store.SetActive(false);
}

} // namespace
