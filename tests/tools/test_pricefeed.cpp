// The price port against the terminal's tick store over loopback.
#include "tests/tools/brokerfixture.h"

#include "terminal/core/net/tickcontainer.h"
#include "tests/support/testpeer.h"
#include "tools/demo-broker/marketsimulator.h"

#include <QTcpSocket>
#include <QtEndian>

#include <cmath>

namespace {

using brokertest::BrokerTest;
using vlmtest::TestPeer;

// Connects the terminal's own tick store to the broker's price port and checks that the store ends
// up with the prices the broker's market has. ConnectStore() has to come before prices are read
// through store; ticks then arrive in their own time, so the tests poll until the expected price
// shows. The last test uses a bare socket instead, to look at the bytes themselves.
class PriceFeedTest : public BrokerTest
{
protected:
    // A tick store that knows every product of the broker, connected to the price port.
    void ConnectStore()
    {
        // The symbols are registered before the connection opens, so they are known when the first
        // prices arrive.
        for (const ProductDef &p : broker->Catalogue().Products)
            store.AddSymbol(p.Symbol, p.DSymbol, p.dUnit, p.Pips);
        store.RemoteHost = QStringLiteral("127.0.0.1");
        store.RemotePort = broker->PricePort();
        store.SetActive(true);
        ASSERT_TRUE(store.Active());
    }

    bool HasTick(const QByteArray &symbol, TTickRec &tick)
    {
        // Cleared first, so a price from an earlier call cannot pass for this symbol's; a Bid of 0
        // counts as no price yet.
        tick = TTickRec{};
        return store.GetLastTick(symbol, tick) && tick.Bid != 0;
    }

    TTickContainer store;
};

TEST_F(PriceFeedTest, NewConnectionGetsEveryCurrentPriceAtOnce)
{
    ConnectStore();
    TTickRec tick;
    ASSERT_TRUE(TestPeer::waitUntil([&] {
        // One symbol without a price sends the wait round again, so it ends only when the whole
        // catalogue has arrived.
        for (const ProductDef &p : broker->Catalogue().Products) {
            if (!HasTick(p.Symbol, tick))
                return false;
        }
        return true;
    }));
    // The starting prices, and an ask that is the bid plus the spread.
    for (const ProductDef &p : broker->Catalogue().Products) {
        ASSERT_TRUE(HasTick(p.Symbol, tick));
        EXPECT_DOUBLE_EQ(tick.Bid, p.StartPrice) << p.Symbol.constData();
        // A hundredth of a point takes up the rounding of the subtraction, but not a spread that
        // is wrong by a point.
        EXPECT_NEAR(tick.Ask - tick.Bid, p.Pips * p.dUnit, p.dUnit / 100) << p.Symbol.constData();
    }
}

TEST_F(PriceFeedTest, PriceChangeIsPushedWithDirectionHighAndLow)
{
    ConnectStore();
    TTickRec tick;
    ASSERT_TRUE(TestPeer::waitUntil([&] { return HasTick("USDJPY", tick); }));

    ASSERT_TRUE(broker->SetPrice("USDJPY", 150.123)); // rounded to the 2 decimals of the product
    // The store already holds the starting price 148.50, so the wait must look for a different bid
    // and not just for a tick.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return HasTick("USDJPY", tick) && tick.Bid != 148.50; }));
    EXPECT_DOUBLE_EQ(tick.Bid, 150.12);
    EXPECT_DOUBLE_EQ(tick.Ask, 150.15);
    EXPECT_EQ(tick.Direction, 1);
    // High and low span the prices since the start, not just the last change: 148.50 stays the low
    // until 147.0 goes under it, and 150.12 then stays the high.
    EXPECT_DOUBLE_EQ(tick.High, 150.12);
    EXPECT_DOUBLE_EQ(tick.Low, 148.50);

    // The broker finds the symbol in lower case too, while the store still files the tick under
    // USDJPY.
    ASSERT_TRUE(broker->SetPrice("usdjpy", 147.0));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return HasTick("USDJPY", tick) && tick.Bid == 147.0; }));
    EXPECT_EQ(tick.Direction, -1);
    EXPECT_DOUBLE_EQ(tick.High, 150.12);
    EXPECT_DOUBLE_EQ(tick.Low, 147.0);

    EXPECT_FALSE(broker->SetPrice("NOSUCH", 1.0));
}

TEST_F(PriceFeedTest, MarketStepsMoveInWholePointsAndReachEveryConnection)
{
    ConnectStore();
    TTickContainer second;
    for (const ProductDef &p : broker->Catalogue().Products)
        second.AddSymbol(p.Symbol, p.DSymbol, p.dUnit, p.Pips);
    second.RemoteHost = QStringLiteral("127.0.0.1");
    second.RemotePort = broker->PricePort();
    second.SetActive(true);

    const MarketSimulator &market = broker->Market();
    // All 40 steps are made before the first look, and the stores are compared with the market's
    // last bids, so prices in between may be missed without harm.
    for (int step = 0; step < 40; ++step)
        broker->StepMarket();
    TTickRec a, b;
    ASSERT_TRUE(TestPeer::waitUntil([&] {
        for (int i = 0; i < market.Count(); ++i) {
            const QByteArray symbol = market.Walk(i).Symbol;
            if (!store.GetLastTick(symbol, a) || !second.GetLastTick(symbol, b) || a.Bid != market.Bid(i)
                || b.Bid != market.Bid(i))
                return false;
        }
        return true;
    }));
    int moved = 0;
    for (int i = 0; i < market.Count(); ++i) {
        const SymbolWalk &walk = market.Walk(i);
        // The move since the start, counted in points: from 1.0850 to 1.0853 with a point of
        // 0.0001 it is 3. A fraction would mean a price off the product's grid.
        const double points = (market.Bid(i) - walk.StartBid) / walk.Point;
        EXPECT_NEAR(points, std::round(points), 1e-6) << walk.Symbol.constData();
        moved += market.Bid(i) != walk.StartBid;
    }
    // A walk can come back to where it started, so more than half must have moved, not all.
    EXPECT_GT(moved, market.Count() / 2);
}

TEST_F(PriceFeedTest, PortOnlySendsAndDropsWhatTheTerminalSends)
{
    // A peer that sends a message on the price port is not answered and keeps its connection.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), broker->PricePort());
    ASSERT_TRUE(socket.waitForConnected(2000));
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    // Waits for prices sent at connect, which end in SendOK, so that bytes counted after clear()
    // belong to later traffic.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return received.endsWith("SendOK"); }));
    received.clear();
    socket.write(TestPeer::frame(QByteArray("hello"), true));
    socket.write("\rSendOK"); // keep-alive, unpacked
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    ASSERT_TRUE(TestPeer::settle()); // the broker has read both

    // The next tick is all that comes: an answer to the message would have come before it.
    broker->SetPrice("EURUSD", 1.2);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return received.endsWith("SendOK"); }));
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    // Each packet ends in one SendOK, so a count of 1 means the tick and nothing else.
    EXPECT_EQ(received.count("SendOK"), 1);
    // The last 6 bytes are the SendOK mark, which is not part of the packed body.
    const auto body = TestPeer::unpack(received.left(received.size() - 6));
    ASSERT_TRUE(body.has_value());
    // A 5-byte head, starting with the message code, and a single record: only the changed product
    // is sent, not the whole list.
    ASSERT_EQ(body->size(), 5 + TTickRec::Size);
    EXPECT_EQ(qFromLittleEndian<quint16>(body->constData()), 401);
    EXPECT_EQ(TTickRec::FromBytes(body->constData() + 5).SymbolText(), QByteArray("EURUSD"));
}

} // namespace
