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
    // The next `cutReplies` replies stop half-way; with dropAfterCut the connection then closes,
    // otherwise it stays open and silent.
    int cutReplies = 0;
    bool dropAfterCut = true;
    // The next `refusals` requests are met by closing the connection without a word.
    int refusals = 0;

private:
    void onRequest(const PeerMessage &m)
    {
        requests << m.body;
        requestConnections << m.connection;
        if (refusals > 0) {
            --refusals;
            peer.dropConnection(m.connection);
            return;
        }
        if (cutReplies > 0) {
            --cutReplies;
            const QByteArray symbol = m.body.mid(4 + 68, 12).split('\0').first();
            QByteArray reply = replyHeader(symbol, qFromLittleEndian<qint32>(m.body.constData() + 4 + 80));
            for (int i = 0; i < 200; ++i)
                reply += bar(recentHour() + 3600 * static_cast<quint32>(i), 100 + i, 99 + i, 102 + i, 100 + i, 10);
            const QByteArray framed = TestPeer::frame(reply, true);
            peer.sendRaw(framed.left(framed.size() / 2), m.connection);
            if (dropAfterCut)
                peer.dropConnection(m.connection);
            return;
        }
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
    QObject::connect(&c, &TChartDataContainer::OnDataArrived, &c,
                     [](TChartDataContainer *s) { s->setProperty("arrivals", s->property("arrivals").toInt() + 1); });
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
    // Both replies came on one connection, the late one first: it has been read by now.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) >= 1; }));
    ASSERT_TRUE(TestPeer::settle());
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
    ASSERT_TRUE(server.peer.flushFrom(c.Client()->Client()));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(server.requests[0].constData() + 4 + 80), 240);
}

using State = TChartDataContainer::THistoryState;

// The history states a container reports, in order.
struct StateLog
{
    explicit StateLog(TChartDataContainer &c)
    {
        QObject::connect(&c, &TChartDataContainer::OnHistoryState, &c,
                         [this](TChartDataContainer *, State s) { states.push_back(s); });
    }
    std::vector<State> states;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost));
    return probe.serverPort();
}

TEST(ChartDataContainerNet, NoServerIsTriedAgainWithPausesThenFailsUntilTheNextSend)
{
    const quint16 port = freePort();
    TChartDataContainer c;
    countArrivals(c);
    StateLog log(c);
    c.TickCenter_Host = QStringLiteral("127.0.0.1");
    c.TickCenter_Port = port;
    c.Client()->ConnectTimeoutMs = 300;
    c.RetryDelaysMs = {20, 40};
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    EXPECT_EQ(c.HistoryState(), State::Waiting);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return c.HistoryState() == State::Failed; }, 10000));
    EXPECT_EQ(log.states, (std::vector<State>{State::Waiting, State::Failed}));

    HistoryServer server;
    ASSERT_TRUE(server.listen(port));
    TestPeer::pump(200);
    EXPECT_TRUE(server.requests.isEmpty()) << "a failed history waits for the owner's next request";
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(c.HistoryState(), State::Ready);
}

TEST(ChartDataContainerNet, AServerThatComesBackIsAskedByTheRetry)
{
    const quint16 port = freePort();
    TChartDataContainer c;
    countArrivals(c);
    c.TickCenter_Host = QStringLiteral("127.0.0.1");
    c.TickCenter_Port = port;
    c.Client()->ConnectTimeoutMs = 300;
    c.RetryDelaysMs = {300, 300, 300};
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !c.Connecting(); }, 5000));
    HistoryServer server;
    ASSERT_TRUE(server.listen(port));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }, 5000));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.HistoryState(), State::Ready);
}

// A reply cut half-way, with the connection closed after it or left open and silent, and a
// request refused by a closed connection: each is asked again on a fresh connection and the
// bars of the full reply arrive; the tries are bounded.
TEST(ChartDataContainerNet, LostRepliesAreAskedAgainOnAFreshConnection)
{
    // A closed connection is noticed at once: those cases get no reply wait to fall back on.
    const struct
    {
        const char *What;
        int Cut;
        bool Drop;
        int Refusals;
        int Requests;
        int ReplyWaitMs;
    } cases[] = {
        {"cut, connection closed", 1, true, 0, 2, 60000},
        {"cut, connection silent", 1, false, 0, 2, 400},
        {"refused twice", 0, true, 2, 3, 60000},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.What);
        HistoryServer server;
        ASSERT_TRUE(server.listen());
        server.cutReplies = k.Cut;
        server.dropAfterCut = k.Drop;
        server.refusals = k.Refusals;
        TChartDataContainer c;
        countArrivals(c);
        pointAt(c, server);
        c.ReplyWaitMs = k.ReplyWaitMs;
        c.RetryDelaysMs = {30, 60};
        c.SetRequest(request("EURUSD", 60));
        c.Symbol = "EURUSD";
        c.SendRequest();
        ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }, 5000));
        EXPECT_EQ(c.Count(), 3) << "the bars of the whole reply, nothing of the cut one";
        EXPECT_EQ(server.requests.size(), k.Requests);
        EXPECT_EQ(server.peer.acceptedCount(), k.Requests);
        ASSERT_TRUE(server.peer.flushFrom(c.Client()->Client()));
        EXPECT_EQ(server.requests.size(), k.Requests) << "nothing asked after the reply";
    }

    // More lost replies than pauses: one request and one per pause, then failed.
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    server.refusals = 10;
    TChartDataContainer c;
    pointAt(c, server);
    c.RetryDelaysMs = {30, 60};
    c.SetRequest(request("EURUSD", 60));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return c.HistoryState() == State::Failed; }, 5000));
    ASSERT_TRUE(server.peer.flushFrom(c.Client()->Client()));
    EXPECT_EQ(server.requests.size(), 3);

    // The owner's next request has its own tries again.
    server.refusals = 1;
    countArrivals(c);
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }, 5000));
    EXPECT_EQ(server.requests.size(), 5);
}

// A reply to the period the owner has left never fills the new period, also while the new
// request waits; the retry of a request is not due once the owner asked another.
TEST(ChartDataContainerNet, AnOldPeriodsReplyNeverFillsTheNewPeriod)
{
    HistoryServer server;
    ASSERT_TRUE(server.listen());
    server.answer = false;
    TChartDataContainer c;
    countArrivals(c);
    pointAt(c, server);
    c.ReplyWaitMs = 60000;
    c.SetRequest(request("EURUSD", 30));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.requests.size() == 1; }));
    c.SetRequest(request("EURUSD", 60));
    c.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.requests.size() == 2; }));

    server.answerFor(server.requests[0], 0);
    TestPeer::pump(150);
    EXPECT_EQ(arrivals(c), 0);
    EXPECT_EQ(c.HistoryState(), State::Waiting);
    server.bars = 5;
    server.answerFor(server.requests[1], 0);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrivals(c) == 1; }));
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.HistoryState(), State::Ready);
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
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
