/*
 * Sends prices one way, from the simulated market to the connected terminals. A new connection
 * first gets a snapshot of every symbol, later moves arrive through Publish, and both go through
 * PriceMessage, so they share one layout.
 */
#include "tools/demo-broker/pricefeedserver.h"

#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/frameconnection.h"
#include "tools/demo-broker/marketsimulator.h"

#include <QtEndian>

PriceFeedServer::PriceFeedServer(const MarketSimulator &Market, const BrokerClock &Clock, const BrokerLog &Log,
                                 QObject *Parent)
    : FrameServer(QStringLiteral("price"), true, Log, Parent)
    , m_market(Market)
    , m_clock(Clock)
{
}

QByteArray PriceFeedServer::PriceMessage(const std::vector<TTickRec> &Ticks)
{
    // The command fills the first two bytes in little-endian order and the other three stay zero;
    // two 45-byte ticks make a body of 95 bytes.
    QByteArray body(5, '\0');
    qToLittleEndian<quint16>(PriceCommand, body.data());
    body.reserve(5 + qsizetype(Ticks.size()) * TTickRec::Size);
    for (const TTickRec &t : Ticks)
        body += t.ToBytes();
    return body;
}

void PriceFeedServer::Publish(const std::vector<TTickRec> &Ticks)
{
    if (Ticks.empty())
        return;
    Broadcast(PriceMessage(Ticks));
}

void PriceFeedServer::ConnectionOpened(FrameConnection *Connection)
{
    FrameServer::ConnectionOpened(Connection);
    std::vector<TTickRec> snapshot;
    for (int i = 0; i < m_market.Count(); ++i)
        snapshot.push_back(m_market.Snapshot(i, m_clock.NowUtc()));
    // With no symbols nothing is sent, just as Publish skips an empty list.
    if (!snapshot.empty())
        Connection->SendMessage(PriceMessage(snapshot));
}

void PriceFeedServer::MessageReceived(FrameConnection *Connection, const QByteArray &Body)
{
    Logger().Fmt("price %s: ignored a message of %d bytes (the price port only sends)", Connection->PeerText(),
                 Body.size());
}
