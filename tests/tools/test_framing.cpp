// The broker's end of the message framing, seen from a raw socket on the history port.
#include "tests/tools/brokerfixture.h"

#include "terminal/charts/data/historyrequest.h"
#include "tests/support/testpeer.h"
#include "tools/demo-broker/historyserver.h"

#include <QTcpSocket>

namespace {

using brokertest::BrokerTest;
using vlmtest::TestPeer;

class FramingTest : public BrokerTest
{
protected:
    void Connect()
    {
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), broker->HistoryPort());
        ASSERT_TRUE(socket.waitForConnected(2000));
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    int Replies() const { return int(received.count("SendOK")); }
    bool Closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    static QByteArray Request(const QByteArray &symbol)
    {
        return TestPeer::frame(THistoryRequestRec{symbol, 60, 4, 0}.RequestMessage(), true);
    }

    QTcpSocket socket;
    QByteArray received;
};

TEST_F(FramingTest, MessagesInPiecesAndSeveralInOneWriteAreEachAnswered)
{
    Connect();
    const QByteArray one = Request("EURUSD");
    // Cut inside the end mark as well as inside the body.
    socket.write(one.left(10));
    socket.flush();
    ASSERT_TRUE(TestPeer::settle()); // the broker reads what has come so far
    socket.write(one.mid(10, one.size() - 13));
    socket.flush();
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_EQ(Replies(), 0);
    socket.write(one.right(3) + Request("GBPUSD") + Request("USDJPY"));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return Replies() == 3; }));
    // Each reply is packed and names its own symbol.
    QList<QByteArray> symbols;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype end = received.indexOf("SendOK", from);
        const auto body = TestPeer::unpack(received.mid(from, end - from));
        ASSERT_TRUE(body.has_value());
        symbols << THistoryRequestRec::Decode(body->constData(), body->size())->FeedSymbol;
        from = end + 6;
    }
    EXPECT_EQ(symbols, QList<QByteArray>({"EURUSD", "GBPUSD", "USDJPY"}));
}

TEST_F(FramingTest, KeepAliveAndStrayMessagesLeaveTheConnectionUp)
{
    Connect();
    socket.write("\rSendOK");
    socket.write(TestPeer::frame("not a request", true));
    // A request behind them is answered, and alone: a reply to either would have come first.
    socket.write(Request("EURUSD"));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return Replies() >= 1; }));
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_EQ(Replies(), 1);
    EXPECT_FALSE(Closed());
}

TEST_F(FramingTest, BrokenOrEndlessInputClosesTheConnection)
{
    const QByteArray bad[] = {
        QByteArray("\x10\x00\x00\x00garbage-not-zlib") + "SendOK", // packed form that does not unpack
        QByteArray(2048, 'x'),                                     // past the limit without an end mark
    };
    broker->History().MaxMessageSize = 1024;
    for (const QByteArray &input : bad) {
        received.clear();
        Connect();
        socket.write(input);
        EXPECT_TRUE(TestPeer::waitUntil([&] { return Closed(); })) << input.left(20).toHex().constData();
        EXPECT_EQ(Replies(), 0);
        socket.abort();
        socket.disconnect();
    }
    // The port itself keeps serving.
    received.clear();
    Connect();
    socket.write(Request("EURUSD"));
    EXPECT_TRUE(TestPeer::waitUntil([&] { return Replies() == 1; }));
}

} // namespace
