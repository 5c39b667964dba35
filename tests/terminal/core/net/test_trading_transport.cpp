// The trade transport against the scriptable peer on 127.0.0.1.
#include "terminal/core/net/ipclienttrading.h"
#include "tests/support/testpeer.h"
#include "tests/support/testproxy.h"
#include "tests/terminal/core/netlogcapture.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <poll.h>

using vlmtest::TestPeer;
using vlmtest::TradeAnswer;
using vlmtest::TradePacket;

namespace {

// Blocks in the kernel, handling no event, until the socket shows one of Events (at most 10 s).
bool kernelShows(QTcpSocket *socket, short events)
{
    pollfd p{int(socket->socketDescriptor()), events, 0};
    return ::poll(&p, 1, 10000) == 1 && (p.revents & events) != 0;
}

struct Push
{
    quint16 code;
    QByteArray payload;
};

class TradingTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.listen());
        peer.setPacked(true);
        client.Compress = true;
        client.RemoteHost = QStringLiteral("127.0.0.1");
        client.RemotePort = peer.port();
        client.ConnectTimeoutMs = 1000;
        client.Timeout = 2000;
        client.OnCommand = [this](TIPClientTrading *, quint16 code, const char *d, int n) {
            pushes.append({code, QByteArray(d, n)});
        };
    }

    bool request(quint16 code, const QByteArray &payload, quint16 &replyCode, QByteArray &reply)
    {
        return client.SendAndWait(code, payload, replyCode, reply);
    }

    TestPeer peer;
    TIPClientTrading client;
    QList<Push> pushes;
};

quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

} // namespace

TEST_F(TradingTransportTest, SendConnectsAndSendsIdZero)
{
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(client.Send(5301, "abc", 3));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.trades().size() == 1; }));
    const TradePacket &p = peer.trades()[0];
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.code, 5301);
    EXPECT_EQ(p.payload, "abc");
    EXPECT_EQ(peer.badMessages(), 0);
}

TEST(TradingTransport, SendAndRequestFailWhenTheServerIsDown)
{
    TIPClientTrading client;
    client.RemoteHost = QStringLiteral("127.0.0.1");
    client.RemotePort = closedPort();
    quint16 code = 77;
    QByteArray reply = "stale";
    EXPECT_FALSE(client.Send(1, "x", 1));
    EXPECT_FALSE(client.SendAndWait(1, QByteArray("x"), code, reply));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(reply.isEmpty());
}

TEST_F(TradingTransportTest, SendAndWaitReturnsTheReplyOfItsRequest)
{
    peer.setTradeHandler([](const TradePacket &rq) { return TradeAnswer::reply(rq.code + 1, "re:" + rq.payload); });
    quint16 code = 0;
    QByteArray reply;
    ASSERT_TRUE(request(5101, "login", code, reply));
    EXPECT_EQ(code, 5102);
    EXPECT_EQ(reply, "re:login");
    ASSERT_EQ(peer.trades().size(), 1);
    EXPECT_NE(peer.trades()[0].id, 0);
    EXPECT_TRUE(pushes.isEmpty());
    // The first request takes slot 1, and every slot is free again afterwards.
    EXPECT_EQ(client.SlotCursor(), 1);
    for (int i = 0; i < TIPClientTrading::PoolSize; ++i)
        EXPECT_FALSE(client.Slot(i).Busy) << i;
}

// Ids on the wire are unique per request, also once the cursor has gone round the pool.
TEST_F(TradingTransportTest, RequestIdsAreNeverReused)
{
    peer.setTradeHandler([](const TradePacket &rq) { return TradeAnswer::reply(rq.code); });
    quint16 code = 0;
    QByteArray reply;
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(request(9, QByteArray::number(i), code, reply)) << i;
    QSet<qint32> ids;
    for (const TradePacket &p : peer.trades()) {
        EXPECT_NE(p.id, 0);
        ids.insert(p.id);
    }
    EXPECT_EQ(ids.size(), 250);
}

TEST_F(TradingTransportTest, PushWithIdZeroNeverTouchesAWaitingRequest)
{
    peer.setTradeHandler([this](const TradePacket &rq) {
        // Push first (same code as the reply will have), then the reply a little later.
        peer.sendTrade(0, 6001, "push");
        return TradeAnswer::reply(6001, "reply:" + rq.payload, 30);
    });
    quint16 code = 0;
    QByteArray reply;
    ASSERT_TRUE(request(6000, "q", code, reply));
    EXPECT_EQ(code, 6001);
    EXPECT_EQ(reply, "reply:q");
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].code, 6001);
    EXPECT_EQ(pushes[0].payload, "push");
}

// A reply after the time-out becomes a push with its own code, also while a newer request waits
// in the very same slot: it is never taken for that request's reply.
TEST_F(TradingTransportTest, LateReplyIsAPushAndNeverAnswersANewerRequestInTheSameSlot)
{
    client.Timeout = 80;
    peer.answer(100, TradeAnswer::reply(101, "late", 300));
    peer.answer(200, TradeAnswer::reply(201));
    quint16 code = 55;
    QByteArray reply = "x";
    EXPECT_FALSE(request(100, "a", code, reply));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(reply.isEmpty());
    const int lateSlot = client.SlotCursor();

    // Walk the cursor round the pool so that the next request lands in the same slot (answered
    // at once, but with room for a loaded machine: only the first request had to time out).
    client.Timeout = 2000;
    for (int i = 0; i < TIPClientTrading::PoolSize - 1; ++i)
        ASSERT_TRUE(request(200, {}, code, reply));
    peer.answer(100, TradeAnswer::reply(102, "mine", 500));
    ASSERT_TRUE(request(100, "b", code, reply));
    EXPECT_EQ(client.SlotCursor(), lateSlot);
    EXPECT_EQ(code, 102);
    EXPECT_EQ(reply, "mine");
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].code, 101);
    EXPECT_EQ(pushes[0].payload, "late");
}

// A request started inside another request's wait takes another slot; each call gets its own
// reply whichever reply comes first.
TEST_F(TradingTransportTest, NestedRequestsEachGetTheirOwnReply)
{
    struct Case
    {
        const char *name;
        int outerDelay;
        int innerDelay;
    };
    for (const Case &c : {Case{"inner answered first", 150, 10}, Case{"outer answered first", 10, 150}}) {
        SCOPED_TRACE(c.name);
        peer.answer(1, TradeAnswer::reply(11, "outer", c.outerDelay));
        peer.answer(2, TradeAnswer::reply(22, "inner", c.innerDelay));
        bool innerOk = false;
        quint16 innerCode = 0;
        QByteArray innerReply;
        QTimer::singleShot(1, &client, [&] { innerOk = request(2, {}, innerCode, innerReply); });
        quint16 code = 0;
        QByteArray reply;
        ASSERT_TRUE(request(1, {}, code, reply));
        EXPECT_EQ(code, 11);
        EXPECT_EQ(reply, "outer");
        EXPECT_TRUE(innerOk);
        EXPECT_EQ(innerCode, 22);
        EXPECT_EQ(innerReply, "inner");
        EXPECT_TRUE(pushes.isEmpty());
    }
}

// The session requests from inside a push handler, i.e. while the socket's own data handler is
// on the stack; the reply still arrives (the wait drains the socket).
TEST_F(TradingTransportTest, RequestFromInsideAPushHandler)
{
    peer.answer(7, TradeAnswer::reply(8, "answer"));
    bool ok = false;
    quint16 code = 0;
    QByteArray reply;
    client.OnCommand = [&](TIPClientTrading *, quint16 push, const char *, int) {
        if (push == 500)
            ok = request(7, {}, code, reply);
    };
    ASSERT_TRUE(client.Send(1, nullptr, 0));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    peer.sendTrade(0, 500, {});
    ASSERT_TRUE(TestPeer::waitUntil([&] { return ok; }));
    EXPECT_EQ(code, 8);
    EXPECT_EQ(reply, "answer");
}

TEST_F(TradingTransportTest, ReplyPointerStaysValidUntilTheSlotTakesAnotherReply)
{
    peer.setTradeHandler([](const TradePacket &rq) { return TradeAnswer::reply(rq.code, rq.payload); });
    quint16 code = 0;
    const char *data = nullptr;
    int len = 0;
    ASSERT_TRUE(client.SendAndWait(3, "first", 5, code, data, len));
    const char *first = data;
    ASSERT_TRUE(client.SendAndWait(3, "second", 6, code, data, len)); // another slot
    EXPECT_EQ(QByteArray(first, 5), "first");
    EXPECT_EQ(QByteArray(data, len), "second");
}

// 99 requests wait, nested; inside the innermost wait one more request in the last free slot
// succeeds and leaves only the cursor's own slot free, which is never a candidate.
TEST_F(TradingTransportTest, PoolExhaustion)
{
    peer.answer(1, TradeAnswer::silent());
    peer.answer(2, TradeAnswer::reply(2));
    client.Timeout = 400;
    vlmtest::NetLogCapture log;
    ASSERT_TRUE(client.Send(0, nullptr, 0));

    int outstanding = 0;
    bool lastFreeOk = false;
    bool overflowOk = true;
    int cursorAtOverflow = -1;
    std::function<void()> level = [&] {
        ++outstanding;
        if (outstanding < TIPClientTrading::PoolSize - 1)
            QTimer::singleShot(0, &client, level);
        else
            QTimer::singleShot(0, &client, [&] {
                quint16 c;
                QByteArray r;
                lastFreeOk = request(2, {}, c, r);
                cursorAtOverflow = client.SlotCursor();
                overflowOk = request(1, {}, c, r);
            });
        quint16 c;
        QByteArray r;
        request(1, {}, c, r);
    };
    level();
    EXPECT_EQ(outstanding, TIPClientTrading::PoolSize - 1);
    EXPECT_TRUE(lastFreeOk);
    EXPECT_EQ(cursorAtOverflow, 0);
    EXPECT_FALSE(overflowOk);
    EXPECT_EQ(log.count(QStringLiteral("!!! Error TIPClientTrading Message pool to small")), 1);
    for (int i = 0; i < TIPClientTrading::PoolSize; ++i)
        EXPECT_FALSE(client.Slot(i).Busy) << i;
}

TEST_F(TradingTransportTest, TimeoutGivesFalseWithEmptyReply)
{
    client.Timeout = 60;
    peer.answer(4, TradeAnswer::silent());
    quint16 code = 9;
    const char *data = "x";
    int len = 9;
    EXPECT_FALSE(client.SendAndWait(4, nullptr, 0, code, data, len));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(len, 0);
}

TEST_F(TradingTransportTest, ShortPacketsAreDroppedWithoutAnEvent)
{
    ASSERT_TRUE(client.Send(0, nullptr, 0));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    vlmtest::NetLogCapture log;
    peer.sendMessage("\1\0\0\0\0");
    peer.sendTrade(0, 42, "ok");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return pushes.size() == 1; }));
    EXPECT_EQ(pushes[0].code, 42);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(TradingTransportTest, PingSucceedsAndRestoresTheServer)
{
    client.RemoteHost = QStringLiteral("trade.invalid");
    client.RemotePort = 1;
    qint64 elapsed = -1;
    ASSERT_TRUE(client.Ping(QStringLiteral("127.0.0.1"), peer.port(), elapsed));
    EXPECT_GE(elapsed, 0);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.RemoteHost, QStringLiteral("trade.invalid"));
    EXPECT_EQ(client.RemotePort, 1);
    ASSERT_EQ(peer.trades().size(), 1);
    EXPECT_EQ(peer.trades()[0].code, 0xFFFF);
    EXPECT_EQ(peer.trades()[0].payload, QByteArray(1024, '\0'));
}

TEST_F(TradingTransportTest, PingFailures)
{
    qint64 elapsed = -1;
    EXPECT_FALSE(client.Ping(QString(), peer.port(), elapsed));
    EXPECT_FALSE(client.Ping(QStringLiteral("127.0.0.1"), 0, elapsed));
    EXPECT_EQ(elapsed, -1);

    // A server that answers the ping with another code.
    peer.answer(0xFFFF, TradeAnswer::reply(0x1234));
    EXPECT_FALSE(client.Ping(QStringLiteral("127.0.0.1"), peer.port(), elapsed));
    EXPECT_GE(elapsed, 0);
    EXPECT_FALSE(client.Connected());

    // Nobody listening: false, elapsed untouched, host and port left at the pinged ones.
    const quint16 dead = closedPort();
    elapsed = -1;
    EXPECT_FALSE(client.Ping(QStringLiteral("127.0.0.1"), dead, elapsed));
    EXPECT_EQ(elapsed, -1);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.RemotePort, dead);
}

// The trade connection through each kind of proxy, to the peer on 127.0.0.1.
TEST(TradingTransportProxy, RequestsGoThroughEachProxyKind)
{
    struct Case
    {
        const char *name;
        vlmtest::TestProxy::Kind kind;
        int firewallType;
        QString target;
        QByteArray user;
        QByteArray password;
    };
    const QList<Case> cases = {
        {"HTTP tunnel", vlmtest::TestProxy::Http, fwHttp, "127.0.0.1", {}, {}},
        {"SOCKS4 with an address", vlmtest::TestProxy::Socks4, fwSocks4, "127.0.0.1", "trader", {}},
        {"SOCKS4a with a host name", vlmtest::TestProxy::Socks4, fwSocks4, "localhost", {}, {}},
        {"SOCKS5", vlmtest::TestProxy::Socks5, fwSocks5, "127.0.0.1", {}, {}},
        {"SOCKS5 with login", vlmtest::TestProxy::Socks5, fwSocks5, "127.0.0.1", "trader", "s3cret"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer peer;
        ASSERT_TRUE(peer.listen());
        peer.setPacked(true);
        peer.answer(10, TradeAnswer::reply(11, "through"));
        vlmtest::TestProxy proxy(c.kind);
        if (c.kind == vlmtest::TestProxy::Socks5 && !c.user.isEmpty())
            proxy.requireLogin(c.user, c.password);
        ASSERT_TRUE(proxy.listen());

        TIPClientTrading client;
        client.Compress = true;
        client.RemoteHost = c.target;
        client.RemotePort = peer.port();
        client.FirewallType = c.firewallType;
        client.FirewallHost = QStringLiteral("127.0.0.1");
        client.FirewallPort = proxy.port();
        client.FirewallUser = QString::fromLatin1(c.user);
        client.FirewallPassword = QString::fromLatin1(c.password);
        int connected = 0;
        client.OnConnected = [&](TIPClientBase *, const QString &, int) { ++connected; };
        client.SetActive(true);
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(connected, 1);
        quint16 code = 0;
        QByteArray reply;
        ASSERT_TRUE(client.SendAndWait(10, QByteArray("q"), code, reply));
        EXPECT_EQ(code, 11);
        EXPECT_EQ(reply, "through");
        ASSERT_EQ(proxy.requests().size(), 1);
        EXPECT_EQ(proxy.requests()[0].host, c.target.toLatin1());
        EXPECT_EQ(proxy.requests()[0].port, peer.port());
        EXPECT_EQ(proxy.requests()[0].user, c.user);
        EXPECT_EQ(proxy.requests()[0].password, c.password);
    }
}

TEST(TradingTransportProxy, RefusingProxyLeavesTheConnectionDown)
{
    for (auto kind : {vlmtest::TestProxy::Http, vlmtest::TestProxy::Socks4, vlmtest::TestProxy::Socks5}) {
        SCOPED_TRACE(int(kind));
        vlmtest::TestProxy proxy(kind);
        proxy.setRefuse(true);
        ASSERT_TRUE(proxy.listen());
        TIPClientTrading client;
        client.RemoteHost = QStringLiteral("127.0.0.1");
        client.RemotePort = 4791;
        client.FirewallType = kind == vlmtest::TestProxy::Http ? fwHttp
            : kind == vlmtest::TestProxy::Socks4               ? fwSocks4
                                                               : fwSocks5;
        client.FirewallHost = QStringLiteral("127.0.0.1");
        client.FirewallPort = proxy.port();
        client.ConnectTimeoutMs = 2000;
        int connected = 0;
        client.OnConnected = [&](TIPClientBase *, const QString &, int) { ++connected; };
        vlmtest::NetLogCapture log;
        client.SetActive(true);
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(connected, 0);
        EXPECT_TRUE(client.SocketError());
        EXPECT_GE(log.count(QStringLiteral("!!Error: ")), 1);
    }
}

// A handler that runs inside the wait frees the transport (its window closed): the request
// returns False and nothing touches the freed object.
TEST(TradingTransport, TransportFreedDuringItsOwnWait)
{
    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    peer.answer(1, TradeAnswer::silent());
    auto client = std::make_unique<TIPClientTrading>();
    client->RemoteHost = QStringLiteral("127.0.0.1");
    client->RemotePort = peer.port();
    QObject context;
    QTimer::singleShot(20, &context, [&] { client.reset(); });
    quint16 code = 0;
    QByteArray reply;
    TIPClientTrading *raw = client.get();
    EXPECT_FALSE(raw->SendAndWait(1, QByteArray("x"), code, reply));
    EXPECT_EQ(client, nullptr);
}

// A request sent on a connection that goes down ends at once as Dropped (it went out, and may
// have been carried out); a connection that stays up and silent lets it wait for its time-out.
TEST_F(TradingTransportTest, ADropEndsTheWaitAtOnce)
{
    client.Timeout = 10000; // far beyond the test: the drop, not the time-out, must end the wait
    peer.setTradeHandler([&](const TradePacket &) {
        QTimer::singleShot(10, &peer, [&] { peer.dropConnections(); });
        return TradeAnswer::silent();
    });
    quint16 code = 9;
    QByteArray reply = "x";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.Request(7, "payload", code, reply), TRequestEnd::Dropped);
    EXPECT_LT(clock.elapsed(), client.Timeout / 2); // ended by the drop, long before the time-out
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(reply.isEmpty());
    ASSERT_EQ(peer.trades().size(), 1); // it did go out

    client.Timeout = 60;
    peer.setTradeHandler([](const TradePacket &) { return TradeAnswer::silent(); });
    EXPECT_EQ(client.Request(7, "payload", code, reply), TRequestEnd::TimedOut);
    peer.answer(8, TradeAnswer::reply(8, "back"));
    EXPECT_EQ(client.Request(8, "payload", code, reply), TRequestEnd::Answered);
    EXPECT_EQ(reply, "back");

    peer.stopListening();
    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !client.Connected(); }));
    EXPECT_EQ(client.Request(8, "payload", code, reply), TRequestEnd::NotConnected);
}

// The server closes the connection while the terminal is busy: the next message goes into the
// closed connection and the server answers it with a reset, so the request after it finds the
// connection gone inside its own write. That is a drop too, not a reason to wait for the time-out.
TEST_F(TradingTransportTest, ARequestWhoseWriteFindsTheConnectionResetEndsAtOnce)
{
    client.Timeout = 10000;
    ASSERT_TRUE(client.Send(1, "x", 1));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.trades().size() == 1; }));
    peer.dropConnections();
    // No event is handled from here to the request: the client still takes the line for up. The
    // waits are the kernel's, on the socket: for the server's close, then for its reset.
    ASSERT_TRUE(kernelShows(client.Client(), POLLRDHUP));
    ASSERT_TRUE(client.Connected());
    client.Send(2, "y", 1); // reaches the closed connection, which answers with a reset
    ASSERT_TRUE(kernelShows(client.Client(), POLLERR | POLLHUP));
    quint16 code = 9;
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.Request(7, "payload", code, reply), TRequestEnd::Dropped);
    EXPECT_LT(clock.elapsed(), client.Timeout / 2);
    EXPECT_FALSE(client.Connected());
}

// A quiet trade connection is pinged (request id 0) once a keep-alive tick has passed without a
// message: a server that answers pings is never taken for a silent one; one that does not is
// closed and reconnected after the bound.
TEST_F(TradingTransportTest, QuietConnectionIsPingedAndKeptWhileTheServerAnswers)
{
    constexpr int TickMs = 40;
    client.AutoReconnect = true;
    client.SilencePeriods = 2;
    client.SetKeepAliveInterval(TickMs);
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "server answers pings" : "server answers nothing");
        peer.setAnswerPings(answers);
        const int accepted = peer.acceptedCount();
        client.SetActive(true);
        ASSERT_TRUE(client.Connected());
        if (answers) {
            ASSERT_TRUE(peer.waitPings(0, 6)); // three times the bound of silence at least
            EXPECT_EQ(peer.acceptedCount(), accepted + 1);
            EXPECT_TRUE(client.Connected());
            ASSERT_FALSE(peer.trades().isEmpty());
            for (const TradePacket &p : peer.trades()) {
                EXPECT_EQ(p.code, TestPeer::PingCode);
                EXPECT_EQ(p.id, 0);
            }
            // The answers are pushes with the ping's code; nothing else reaches OnCommand.
            for (const Push &p : pushes)
                EXPECT_EQ(p.code, TestPeer::PingCode);
        } else {
            ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.acceptedCount() >= accepted + 2; }));
        }
        client.SetActive(false);
        peer.clearReceived();
    }
}
