#pragma once

#include "public/tickrec.h"
#include "tools/demo-broker/frameserver.h"

#include <vector>

class BrokerClock;
class BrokerLog;
class MarketSimulator;

// The price port. Pushes price messages (command 401, the 5-byte header of the price feed,
// then the 45-byte ticks back to back) to every connection: the current prices of all symbols
// right after a connect, then every move of the market. The terminal sends nothing here but
// its keep-alive; anything else is logged and ignored.
class PriceFeedServer final : public FrameServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceFeedServer)

public:
    static constexpr quint16 PriceCommand = 401;

    PriceFeedServer(const MarketSimulator &Market, const BrokerClock &Clock, const BrokerLog &Log,
                    QObject *Parent = nullptr);

    // Sends the ticks in one message to every connection; nothing for no ticks.
    void Publish(const std::vector<TTickRec> &Ticks);

    // One price message body.
    static QByteArray PriceMessage(const std::vector<TTickRec> &Ticks);

protected:
    void ConnectionOpened(FrameConnection *Connection) override;
    void MessageReceived(FrameConnection *Connection, const QByteArray &Body) override;

private:
    const MarketSimulator &m_market;
    const BrokerClock &m_clock;
};
