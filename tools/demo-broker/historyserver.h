#pragma once

#include "tools/demo-broker/frameserver.h"

class BrokerClock;
class BrokerLog;
class HistoryBook;
class MarketSimulator;

// The chart-history port. Each request is the int32 command 100 followed by the 148-byte
// history request record (feed symbol, period, digits, server time zone); the reply echoes the
// record as its header and carries up to MaxBars bars of 44 bytes (uint32 time, then open, low,
// high, close and volume as doubles). An unknown symbol or period gets a header without bars;
// a message that is not a request, or a request whose time zone lies outside -12 to +14 hours,
// is logged and dropped.
class HistoryServer final : public FrameServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryServer)

public:
    static constexpr int RequestCommand = 100;
    static constexpr int MinTimeZone = -12;
    static constexpr int MaxTimeZone = 14;

    HistoryServer(MarketSimulator &Market, HistoryBook &Book, const BrokerClock &Clock, const BrokerLog &Log,
                  QObject *Parent = nullptr);

    // Bars per reply; at most the 1,489 that fit into a reply.
    int MaxBars;

    // The reply to one request message (without framing); empty for a message that is not a
    // request or asks for a time zone outside MinTimeZone ... MaxTimeZone.
    QByteArray Reply(const QByteArray &Request);

protected:
    void MessageReceived(FrameConnection *Connection, const QByteArray &Body) override;

private:
    MarketSimulator &m_market;
    HistoryBook &m_book;
    const BrokerClock &m_clock;
};
