// The message client over real sockets on 127.0.0.1 against the scriptable peer.
#include "terminal/core/net/blockingwait.h"
#include "terminal/core/net/ipclient.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/core/netlogcapture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using vlmtest::TestPeer;

namespace {

// Test timings: the program's seconds become milliseconds.
constexpr int ConnectMs = 1000;

struct Received
{
    QList<QByteArray> messages;
    int connected = 0;
    int disconnected = 0;
};

// A client wired to record what it sees.
void wire(TIPClientBase &c, Received &r)
{
    c.OnRecvData = [&r](TIPClientBase *, const QString &, int, const char *d, int n) {
        r.messages.append(QByteArray(d, n));
    };
    c.OnConnected = [&r](TIPClientBase *, const QString &, int) { ++r.connected; };
    c.OnDisconnected = [&r](TIPClientBase *, const QString &, int) { ++r.disconnected; };
}

void aim(TIPClientBase &c, const TestPeer &peer)
{
    c.RemoteHost = QStringLiteral("127.0.0.1");
    c.RemotePort = peer.port();
    c.ConnectTimeoutMs = ConnectMs;
}

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

class IPClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.listen());
        aim(client, peer);
        wire(client, rx);
    }
    void connectClient()
    {
        client.SetActive(true);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
        QObject::connect(client.Client(), &QTcpSocket::readyRead, &peer, [this] { ++reads; });
    }
    // Sends bytes and waits until the client has read them (its own handler of the socket's
    // readyRead runs before this one), so that the next bytes come in a read of their own.
    void sendAndRead(const QByteArray &bytes)
    {
        const int before = reads;
        peer.sendRaw(bytes);
        ASSERT_TRUE(TestPeer::waitUntil([&] { return reads > before && client.Client()->bytesAvailable() == 0; }));
    }

    TestPeer peer;
    int reads = 0;
    TIPClientBase client;
    Received rx;
};

} // namespace

// The stream is cut at every end mark, however the bytes are split into pieces.
TEST_F(IPClientTest, SplitsTheStreamAtTheEndMark)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> pieces;
        QList<QByteArray> expected;
    };
    const QList<Case> cases = {
        {"whole message", {"helloSendOK"}, {"hello"}},
        {"split in the body", {"hel", "loSendOK"}, {"hello"}},
        {"split inside the end mark", {"helloSen", "dOK"}, {"hello"}},
        {"end mark byte by byte", {"ab", "S", "e", "n", "d", "O", "K"}, {"ab"}},
        {"several in one piece", {"oneSendOKtwoSendOKthreeSendOK"}, {"one", "two", "three"}},
        {"message and the start of the next", {"oneSendOKtw", "oSendOK"}, {"one", "two"}},
        {"body holding the end mark is cut there", {"abcSendOKdefSendOK"}, {"abc", "def"}},
        {"empty body", {"SendOK"}, {""}},
        {"near-mark bytes are body", {"SendOSendOK"}, {"SendO"}},
        {"binary body with NUL bytes", {QByteArray("\0\1\2", 3) + "SendOK"}, {QByteArray("\0\1\2", 3)}},
    };
    connectClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rx.messages.clear();
        for (const QByteArray &piece : c.pieces)
            sendAndRead(piece);
        EXPECT_EQ(rx.messages, c.expected);
    }
}

TEST_F(IPClientTest, SendDataFramesUnpackedAndPackedBodies)
{
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        peer.setPacked(packed);
        peer.clearReceived();
        client.Compress = packed;
        client.SetActive(false);
        connectClient();
        const QByteArray big(5000, 'x');
        EXPECT_TRUE(SendData(&client, "abc", 3));
        EXPECT_TRUE(SendData(&client, big.constData(), int(big.size())));
        ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.messages().size() == 2; }));
        EXPECT_EQ(peer.messages()[0].body, "abc");
        EXPECT_EQ(peer.messages()[1].body, big);
        EXPECT_EQ(peer.badMessages(), 0);
        peer.dropConnections();
        TestPeer::waitUntil([&] { return !client.Connected(); });
    }
}

// The packed form on the wire is int32 LE unpacked size, a zlib stream, then the end mark;
// built here by hand, byte by byte.
TEST_F(IPClientTest, UnpacksAHandBuiltPackedFrame)
{
    client.Compress = true;
    connectClient();
    // zlib stream of "AAAA" stored uncompressed: header 78 01, a final stored block of 4 bytes,
    // then the Adler-32 of "AAAA" (b = 66 + 131 + 196 + 261 = 0x28E, a = 1 + 4 * 65 = 0x105).
    const QByteArray frame = QByteArray::fromHex("04000000"
                                                 "7801"
                                                 "01"
                                                 "0400"
                                                 "fbff"
                                                 "41414141"
                                                 "028e0105")
        + "SendOK";
    peer.sendRaw(frame);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rx.messages.size() == 1; }));
    EXPECT_EQ(rx.messages[0], "AAAA");
}

// Bad packed bodies are dropped one by one; the message after each is received intact.
TEST_F(IPClientTest, DropsBadPackedMessagesAndGoesOn)
{
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    QByteArray huge(4, '\0');
    qToLittleEndian<qint32>(qint32(client.MaxMessageSize + 1), huge.data());
    QByteArray negative(4, '\0');
    qToLittleEndian<qint32>(-5, negative.data());
    QByteArray liar = TestPeer::pack("twelve bytes");
    qToLittleEndian<qint32>(100, liar.data()); // announces more than it inflates to
    const QList<Case> cases = {
        {"shorter than the size field", "ab"}, {"size above the cap", huge + "xxxx"},
        {"negative size", negative + "xxxx"},  {"not a zlib stream", QByteArray::fromHex("05000000") + "hello"},
        {"size field that lies", liar},
    };
    client.Compress = true;
    connectClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vlmtest::NetLogCapture log;
        rx.messages.clear();
        peer.sendRaw(c.body + "SendOK");
        peer.sendRaw(TestPeer::frame("next", true));
        // The bad body came first: once "next" is in, the bad one has been handled.
        ASSERT_TRUE(TestPeer::waitUntil([&] { return !rx.messages.isEmpty(); }));
        EXPECT_EQ(rx.messages, QList<QByteArray>{"next"});
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(client.Connected());
    }
}

// A message that grows past the cap without an end mark closes the connection; what comes
// after the reconnect starts from an empty buffer.
TEST_F(IPClientTest, OversizedMessageWithoutEndMarkClosesTheConnection)
{
    client.MaxMessageSize = 4096;
    connectClient();
    vlmtest::NetLogCapture log;
    sendAndRead(QByteArray(3000, 'a'));
    peer.sendRaw(QByteArray(3000, 'b'));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !client.Connected(); }));
    EXPECT_TRUE(rx.messages.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("without an end mark")), 1);

    client.SetActive(true);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    peer.sendRaw("freshSendOK");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rx.messages.size() == 1; }));
    EXPECT_EQ(rx.messages[0], "fresh");
}

TEST_F(IPClientTest, OnConnectedIsRaisedOncePerConnect)
{
    connectClient();
    EXPECT_EQ(rx.connected, 1);
    // Switching on a connected client does nothing.
    client.SetActive(true);
    EXPECT_EQ(rx.connected, 1);
    EXPECT_EQ(peer.acceptedCount(), 1);

    client.SetActive(false);
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.WasConnected());
    EXPECT_EQ(rx.disconnected, 1);
    client.SetActive(true);
    EXPECT_EQ(rx.connected, 2);
    EXPECT_EQ(peer.acceptedCount(), 2);
}

TEST_F(IPClientTest, KeepAliveSendsCarriageReturnAndEndMarkUnpacked)
{
    client.Compress = true;
    peer.setPacked(true);
    client.AutoReconnect = true;
    client.SetKeepAliveInterval(30);
    connectClient();
    EXPECT_TRUE(client.KeepAliveRunning());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.keepAlives() >= 3; }));
    EXPECT_EQ(peer.badMessages(), 0);
    EXPECT_TRUE(peer.messages().isEmpty());
}

TEST_F(IPClientTest, KeepAliveReconnectsAfterThePeerDrops)
{
    client.AutoReconnect = true;
    client.SetKeepAliveInterval(100);
    connectClient();
    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rx.disconnected == 1; }));
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(client.WasConnected());

    // Switching off a dropped connection changes nothing: the keep-alive still brings it back.
    client.SetActive(false);
    EXPECT_TRUE(client.WasConnected());

    // Within about one keep-alive interval (generous bound against a loaded machine).
    ASSERT_TRUE(TestPeer::waitUntil([&] { return client.Connected(); }, 1500));
    EXPECT_EQ(rx.connected, 2);
    EXPECT_EQ(peer.acceptedCount(), 2);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    peer.sendRaw("backSendOK");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rx.messages.size() == 1; }));
    EXPECT_EQ(rx.messages[0], "back");

    // Switching off a live connection stops the keep-alive.
    client.SetActive(false);
    EXPECT_FALSE(client.KeepAliveRunning()); // nothing left to bring it back
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(peer.acceptedCount(), 2);
}

TEST_F(IPClientTest, WithoutAutoReconnectADroppedConnectionStaysDown)
{
    client.SetKeepAliveInterval(30);
    connectClient();
    EXPECT_FALSE(client.KeepAliveRunning());
    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !client.Connected(); }));
    EXPECT_FALSE(client.KeepAliveRunning()); // nothing left to bring it back
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(peer.acceptedCount(), 1);
}

TEST(IPClient, RefusedConnectLeavesTheClientDownAndSilent)
{
    TIPClientBase client;
    Received rx;
    wire(client, rx);
    client.RemoteHost = QStringLiteral("127.0.0.1");
    client.RemotePort = closedPort();
    client.AutoReconnect = true;
    vlmtest::NetLogCapture log;
    client.SetActive(true);
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.WasConnected());
    EXPECT_FALSE(client.KeepAliveRunning());
    EXPECT_TRUE(client.SocketError());
    EXPECT_EQ(rx.connected, 0);
    EXPECT_EQ(log.count(QStringLiteral("!!Error: ")), 1);
}

// A connect that never completes (a proxy that accepts and stays silent) ends after the
// connect time-out; the attempt is abandoned and raises nothing later.
TEST(IPClient, ConnectThatNeverCompletesEndsAfterTheTimeout)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TIPClientBase client;
    Received rx;
    wire(client, rx);
    client.RemoteHost = QStringLiteral("127.0.0.1");
    client.RemotePort = 4791;
    client.FirewallType = fwSocks4;
    client.FirewallHost = QStringLiteral("127.0.0.1");
    client.FirewallPort = silent.serverPort();
    client.ConnectTimeoutMs = 150;
    // The event loop keeps running during the wait.
    QObject context;
    bool timerRan = false;
    QTimer::singleShot(20, &context, [&] { timerRan = true; });
    BlockingWait clock(0);
    client.SetActive(true);
    EXPECT_GE(clock.elapsedMs(), 140);
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(rx.connected, 0);
    ASSERT_TRUE(TestPeer::settle()); // an abandoned connect raises nothing later
    EXPECT_EQ(rx.connected, 0);
    EXPECT_EQ(client.Client()->state(), QAbstractSocket::UnconnectedState);
}

TEST(IPClient, SendDataOnAClosedSocketFailsAndLogs)
{
    TIPClientBase client;
    vlmtest::NetLogCapture log;
    EXPECT_FALSE(SendData(&client, "abc", 3));
    EXPECT_EQ(log.count(QStringLiteral("Send Data failed")), 1);
}

// A handler that waits for the next message of its own connection: Qt does not re-deliver the
// socket's data while its handler runs, so the wait has to drain the socket itself.
TEST_F(IPClientTest, WaitInsideTheReceiveHandlerDrainsItsOwnSocket)
{
    connectClient();
    bool sawSecond = false;
    QList<QByteArray> order;
    client.OnRecvData = [&](TIPClientBase *, const QString &, int, const char *d, int n) {
        const QByteArray m(d, n);
        order.append(m);
        if (m == "first") {
            peer.sendRaw("secondSendOK");
            BlockingWait wait(2000);
            wait.addDrain(&client, [&] { client.DrainInput(); });
            sawSecond = wait.run([&] { return order.contains("second"); });
        }
    };
    peer.sendRaw("firstSendOK");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return order.size() == 2; }));
    EXPECT_TRUE(sawSecond);
    EXPECT_EQ(order, (QList<QByteArray>{"first", "second"}));
}

// A handler that runs a nested event loop of its own (a message box, another connection's
// wait) does not drain this socket; the socket buffers what arrives meanwhile without a further
// readyRead. The trade server sends nothing after an order result, so those bytes must be read
// as soon as the handler returns.
TEST_F(IPClientTest, BytesThatArriveDuringANestedLoopAreReadWhenTheHandlerReturns)
{
    connectClient();
    QList<QByteArray> order;
    bool waitOver = false;
    client.OnRecvData = [&](TIPClientBase *, const QString &, int, const char *d, int n) {
        order.append(QByteArray(d, n));
        if (order.size() == 1) {
            // Sent once, 100 ms later, with nothing after it.
            QTimer::singleShot(100, [&] { peer.sendRaw("secondSendOK"); });
            QEventLoop nested;
            QTimer::singleShot(400, &nested, &QEventLoop::quit);
            nested.exec();
            waitOver = true;
        }
    };
    peer.sendRaw("firstSendOK");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return waitOver; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<QByteArray>{"first", "second"}));
}

// A client freed by its own receive handler: the socket's read code is still running below the
// handler, so the socket must outlive the call (it goes with the next event-loop turn). More
// bytes on the wire afterwards reach nobody and harm nothing. Valgrind runs this test in CI.
TEST(IPClient, ClientFreedInsideItsReceiveHandler)
{
    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    auto client = std::make_unique<TIPClientBase>();
    aim(*client, peer);
    QPointer<QTcpSocket> socket = client->Client();
    bool socketLivedOn = false;
    int calls = 0;
    client->OnRecvData = [&](TIPClientBase *, const QString &, int, const char *, int) {
        ++calls;
        client.reset();
        socketLivedOn = !socket.isNull();
    };
    client->SetActive(true);
    ASSERT_TRUE(client->Connected());
    peer.sendRaw("firstSendOKsecondSendOKthird");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !client; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(socketLivedOn);
    peer.sendRaw("SendOKfourthSendOK");
    EXPECT_TRUE(TestPeer::waitUntil([&] { return socket.isNull(); }));
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_EQ(calls, 1);
}

TEST_F(IPClientTest, HandlerExceptionIsContainedAndTheNextMessageArrives)
{
    connectClient();
    vlmtest::NetLogCapture log;
    client.OnRecvData = [&](TIPClientBase *, const QString &, int, const char *d, int n) {
        const QByteArray m(d, n);
        if (m == "bad")
            throw std::runtime_error("boom");
        rx.messages.append(m);
    };
    peer.sendRaw("badSendOKgoodSendOK");
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rx.messages.size() == 1; }));
    EXPECT_EQ(rx.messages[0], "good");
    EXPECT_EQ(log.count(QStringLiteral("boom")), 1);
}

TEST(IPClientX, CutsTheFiveByteHeader)
{
    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    TIPClientX client;
    aim(client, peer);
    struct Got
    {
        quint16 command;
        QByteArray payload;
    };
    QList<Got> got;
    client.OnRecvDataX = [&](TIPClientBase *, const QString &host, int port, quint16 cmd, const char *d, int n) {
        EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(port, peer.port());
        got.append({cmd, QByteArray(d, n)});
    };
    client.SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    peer.sendRaw("abcdSendOK");                                    // 4 bytes: dropped
    peer.sendRaw(QByteArray::fromHex("9101ffff07") + "SendOK");    // header only
    peer.sendRaw(QByteArray::fromHex("0203000000") + "xyzSendOK"); // command 0x0302
    peer.sendMessage(TestPeer::priceMessage(401, "payload"));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return got.size() == 3; }));
    ASSERT_TRUE(TestPeer::settle());
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].command, 401);
    EXPECT_EQ(got[0].payload, "");
    EXPECT_EQ(got[1].command, 0x0302);
    EXPECT_EQ(got[1].payload, "xyz");
    EXPECT_EQ(got[2].command, 401);
    EXPECT_EQ(got[2].payload, "payload");
}

TEST(IPClientX, HandlerExceptionIsLoggedWithItsMessage)
{
    TestPeer peer;
    ASSERT_TRUE(peer.listen());
    TIPClientX client;
    aim(client, peer);
    int calls = 0;
    client.OnRecvDataX = [&](TIPClientBase *, const QString &, int, quint16, const char *, int) {
        if (++calls == 1)
            throw std::runtime_error("bad tick");
    };
    vlmtest::NetLogCapture log;
    client.SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));
    peer.sendMessage(TestPeer::priceMessage(401, "a"));
    peer.sendMessage(TestPeer::priceMessage(401, "b"));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(log.count(QStringLiteral("TIPClientX.DoClientRevData Failed bad tick")), 1);
}

// The cap on an unfinished message: the bytes up to the cap wait for their end mark; one more
// byte drops them, and the stream starts afresh. The cap counts every byte not yet cut off,
// a begun end mark included.
TEST(MessageSplitter, CapOnAnUnfinishedMessage)
{
    struct Case
    {
        const char *name;
        qsizetype cap;
        QList<QByteArray> pieces;
        QList<QByteArray> messages;
        bool overflow;
    };
    const QList<Case> cases = {
        {"exactly the cap, then the mark", 8, {"12345678", "SendOK"}, {"12345678"}, false},
        {"cap and a begun mark", 11, {"12345678Sen", "dOK"}, {"12345678"}, false},
        {"one byte past the cap", 8, {"123456789"}, {}, true},
        {"a begun mark past the cap", 8, {"12345678S"}, {}, true},
        {"whole messages do not add up",
         8,
         {"1234SendOK5678SendOK", "abcdefghSendOK"},
         {"1234", "5678", "abcdefgh"},
         false},
        {"after an overflow the next message is whole", 4, {"123456", "abSendOK"}, {"ab"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageSplitter s("SendOK", c.cap);
        QList<QByteArray> got;
        bool overflow = false;
        for (const QByteArray &p : c.pieces) {
            s.Append(p);
            QByteArray body;
            for (;;) {
                const auto r = s.Next(body);
                if (r == MessageSplitter::Result::NeedMore)
                    break;
                if (r == MessageSplitter::Result::Overflow) {
                    overflow = true;
                    EXPECT_EQ(s.Pending(), 0);
                    break;
                }
                got.append(body);
            }
            s.Compact();
        }
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(overflow, c.overflow);
    }
}

// The socket's "wrong state" error (the counterpart of "socket not connected") marks the socket
// error but writes no log line; other errors are logged as "!!Error: " + code + description.
TEST_F(IPClientTest, WrongStateErrorIsNotLogged)
{
    connectClient();
    EXPECT_FALSE(client.SocketError());
    vlmtest::NetLogCapture log;
    client.Client()->connectToHost(QStringLiteral("127.0.0.1"), peer.port()); // already connected
    EXPECT_TRUE(client.SocketError());
    EXPECT_TRUE(log.lines().isEmpty());

    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !client.Connected(); }));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        log.lines()[0].startsWith(QStringLiteral("!!Error: %1").arg(int(QAbstractSocket::RemoteHostClosedError))));
}

// Silence: a live connection that receives nothing during SilencePeriods keep-alive ticks in a
// row is closed like a dropped one (with a log line that says why) and brought back by the
// keep-alive; a connection that hears from its server, or has no bound, is kept.
TEST_F(IPClientTest, SilentConnectionIsClosedAndReconnected)
{
    struct Case
    {
        const char *name;
        int silencePeriods;
        bool peerTalks;
        bool closed;
    };
    const Case cases[] = {
        {"silent peer, bound of two ticks", 2, false, true},
        {"talking peer, bound of two ticks", 2, true, false},
        {"silent peer, no bound", 0, false, false},
    };
    constexpr int TickMs = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer talker;
        ASSERT_TRUE(talker.listen());
        TIPClientBase link;
        Received seen;
        aim(link, talker);
        wire(link, seen);
        link.AutoReconnect = true;
        link.SilencePeriods = c.silencePeriods;
        link.SetKeepAliveInterval(TickMs);
        vlmtest::NetLogCapture log;

        QTimer chatter;
        QObject::connect(&chatter, &QTimer::timeout, &talker, [&] { talker.sendRaw("hiSendOK"); });
        if (c.peerTalks)
            chatter.start(TickMs / 4);
        link.SetActive(true);
        ASSERT_TRUE(link.Connected());

        if (c.closed) {
            ASSERT_TRUE(TestPeer::waitUntil([&] { return talker.acceptedCount() == 2 && link.Connected(); }));
            EXPECT_GE(seen.disconnected, 1);
            const QString why = QStringLiteral("nothing received from 127.0.0.1:%1 for %2 ms, connection closed")
                                    .arg(talker.port())
                                    .arg(2 * TickMs);
            EXPECT_GE(log.count(why), 1) << log.lines().join('\n').toStdString();
        } else {
            // The keep-alive still goes out: six of its periods, three times the bound, pass.
            ASSERT_TRUE(TestPeer::waitUntil([&] { return talker.keepAlives() >= 6; }));
            EXPECT_EQ(talker.acceptedCount(), 1);
            EXPECT_EQ(seen.disconnected, 0);
            EXPECT_TRUE(link.Connected());
        }
        link.SetActive(false);
    }
}
