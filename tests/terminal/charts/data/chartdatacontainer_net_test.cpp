// The chart data container against a history server on 127.0.0.1 (the scriptable test peer).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/core/net/ipclient.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/charts/data/historybytes.h"

namespace {

using namespace historybytes;
using vlmtest::PeerMessage;
using vlmtest::TestPeer;

quint32 recentHour()
{
    const QDate day = QDate::currentDate().addDays(-2);
    return static_cast<quint32>(QDateTime(day, QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
}

THistoryRequestRec request(const QByteArray &symbol, qint32 period)
{
    THistoryRequestRec rq;
    rq.FeedSymbol = symbol;
    rq.Period = period;
    rq.Digits = 2;
    rq.TimeZone = -5;
    return rq;
}

// A history server: answers each request with `bars` hourly bars for the symbol and period it
// was asked for (closes 100, 101, ...), or stays silent while `answer` is off.
class HistoryServer
{
public:
    HistoryServer()
    {
        peer.setPacked(true);
        peer.setMessageHandler([this](const PeerMessage &m) { onRequest(m); });
    }

    bool listen(quint16 port = 0) { return peer.listen(QHostAddress(QHostAddress::LocalHost), port); }

    void answerFor(const QByteArray &body, int connection)
    {
        const QByteArray symbol = body.mid(4 + 68, 12).split('\0').first();
        const qint32 period = qFromLittleEndian<qint32>(body.constData() + 4 + 80);
        QByteArray reply = replyHeader(symbol, period);
        for (int i = 0; i < bars; ++i)
            reply += bar(recentHour() + 3600 * static_cast<quint32>(i), 100 + i, 99 + i, 102 + i, 100 + i, 10);
        peer.sendMessage(reply, connection);
    }

    TestPeer peer;
    QList<QByteArray> requests;
    QList<int> requestConnections;
    int bars = 3;
    bool answer = true;

private:
    void onRequest(const PeerMessage &m)
    {
        requests << m.body;
        requestConnections << m.connection;
        if (answer)
            answerFor(m.body, m.connection);
    }
};

void pointAt(TChartDataContainer &c, const HistoryServer &server)
{
    c.TickCenter_Host = QStringLiteral("127.0.0.1");
    c.TickCenter_Port = server.peer.port();
    c.Client()->ConnectTimeoutMs = 2000;
}

int arrivals(TChartDataContainer &c)
{
    return c.property("arrivals").toInt();
}

void countArrivals(TChartDataContainer &c)
{
    QObject::connect(&c, &TChartDataContainer::OnDataArrived, &c, [](TChartDataContainer *s) {
        s->setProperty("arrivals", s->property("arrivals").toInt() + 1);
    });
}

TEST(ChartDataContainerNet, RequestGoesOutAfterAnAsynchronousConnectAndTheReplyFillsTheBars)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("XAUUSD", 60));
    c.Symbol = "XAUUSD";

    c.SendRequest();
    EXPECT_TRUE(c.Connecting()) << "SendRequest returns before the connection is made";
    EXPECT_EQ(server.peer.acceptedCount(), 0);

    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], request("XAUUSD", 60).RequestMessage());
    EXPECT_EQ(server.requests[0].size(), 152);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Items(0)->Time, recentHour());
    EXPECT_EQ(c.LastBar()->Close, 102);
    EXPECT_FALSE(c.Connecting());

    // Live ticks now extend the history.
    TTickRec t;
    t.SetSymbol("XAUUSD");
    t.Time = static_cast<qint32>(recentHour() + 3 * 3600 + 60);
    t.Bid = 104.5;
    t.Ask = 104.7;
    c.ApplyTick(t);
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.LastBar()->Time, recentHour() + 3 * 3600);
}

TEST(ChartDataContainerNet, ConnectionIsReusedForTheNextRequest)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("XAUUSD", 60));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));

    c.SetRequest(request("XAUUSD", 1440));
    server.bars = 5;
    c.SendRequest();
    EXPECT_FALSE(c.Connecting()) << "sent at once on the open connection";
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 2; }));
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(server.peer.acceptedCount(), 1);
    EXPECT_EQ(server.requestConnections, (QList<int>{0, 0}));
}

TEST(ChartDataContainerNet, OnlyTheReplyToTheCurrentRequestIsTaken)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    server.answer = false;
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.requests.size() == 1; }));
    c.SetRequest(request("GBPUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.requests.size() == 2; }));

    server.bars = 2;
    server.answerFor(server.requests[0], 0); // late: the owner has moved on to GBPUSD
    server.bars = 4;
    server.answerFor(server.requests[1], 0);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) >= 1; }));
    TestPeer::pump(50);
    EXPECT_EQ(arrivals(c), 1);
    EXPECT_EQ(c.Count(), 4);
}

TEST(ChartDataContainerNet, RequestsMadeWhileConnectingSendTheLatestOnce)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    c.SetRequest(request("EURUSD", 240));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    TestPeer::pump(50);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(server.requests[0].constData() + 4 + 80), 240);
}

TEST(ChartDataContainerNet, NoServerDropsTheRequestAndTheNextSendTriesAgain)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost)));
        port = probe.serverPort();
    }
    TChartDataContainer c;
    countArrivals(c);
    c.TickCenter_Host = QStringLiteral("127.0.0.1");
    c.TickCenter_Port = port;
    c.Client()->ConnectTimeoutMs = 300;
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !c.Connecting(); }, 5000));
    EXPECT_FALSE(c.Client()->Connected());

    HistoryServer server;
    ASSERT_TRUE(server.listen(port));
    TestPeer::pump(50);
    EXPECT_TRUE(server.requests.isEmpty()) << "a dropped request is not sent later by itself";
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST(ChartDataContainerNet, DroppedConnectionIsMadeAgainForTheNextRequest)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));

    server.peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !c.Client()->Connected(); }));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 2; }));
    EXPECT_EQ(server.peer.acceptedCount(), 2);
}

TEST(ChartDataContainerNet, FullReplyTravelsPacked)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    server.bars = 1489;
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("EURUSD", 1));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    EXPECT_EQ(c.Count(), 1489);
}

// A reply is at most 148 + 65,535 bytes; one that unpacks to more than the container's cap is
// refused whole, and the connection still serves the next reply.
TEST(ChartDataContainerNet, HugeReplyIsRefused)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    server.bars = static_cast<int>(TChartDataContainer::MaxReplySize / 44) + 10;
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.SetRequest(request("EURUSD", 1));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.requests.size() == 1; }));
    TestPeer::pump(200);
    EXPECT_EQ(arrivals(c), 0);

    server.bars = 2;
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    EXPECT_EQ(c.Count(), 2);
}

// The owner may go away while the connect waits (a chart tab closed meanwhile): nothing may be
// touched afterwards, and the request is cancelled with the connection.
TEST(ChartDataContainerNet, DestroyedWhileConnecting)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    QPointer<TChartDataContainer> c = new TChartDataContainer;
    pointAt(*c, server);
    c->SetRequest(request("EURUSD", 30));
    c->SendRequest();
    // Queued behind the connect, so it runs inside the connect's wait.
    bool deleted = false;
    QTimer::singleShot(0, [&] {
        delete c.data();
        deleted = true;
    });
    ASSERT_TRUE(TestPeer::waitUntil([&] { return deleted; }));
    EXPECT_TRUE(c.isNull());
    TestPeer::pump(100);
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
