/*
 * Answers chart-history requests, one reply per message. MessageReceived passes each body to
 * Reply, which checks it, asks the book for bars and encodes them behind the echoed record. An
 * empty result means refusal; an accepted request yields at least the record, even with no bars.
 * Only after a refusal does MessageReceived look at the body again, to choose the log line.
 */
#include "tools/demo-broker/historyserver.h"

#include "terminal/charts/data/chartperiod.h"
#include "terminal/charts/data/historyreply.h"
#include "terminal/charts/data/historyrequest.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/frameconnection.h"
#include "tools/demo-broker/historybook.h"
#include "tools/demo-broker/marketsimulator.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Goes through an integer copy because the fields start at offsets such as 4 and 12, where a
// double may not be aligned for a direct write.
void PutDouble(char *at, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, at);
}

QByteArray EncodeBars(const std::vector<PriceBar> &Bars)
{
    QByteArray out(qsizetype(Bars.size()) * THistoryReply::BarSize, '\0');
    char *p = out.data();
    for (const PriceBar &b : Bars) {
        // The layout is 4 bytes of time and five doubles, 4 + 5 * 8 = 44. Low comes before High
        // here, so the order must not be changed to the more usual one.
        qToLittleEndian<quint32>(quint32(b.Time), p);
        PutDouble(p + 4, b.Open);
        PutDouble(p + 12, b.Low);
        PutDouble(p + 20, b.High);
        PutDouble(p + 28, b.Close);
        PutDouble(p + 36, b.Volume);
        p += THistoryReply::BarSize;
    }
    return out;
}

} // namespace

HistoryServer::HistoryServer(MarketSimulator &Market, HistoryBook &Book, const BrokerClock &Clock, const BrokerLog &Log,
                             QObject *Parent)
    : FrameServer(QStringLiteral("history"), true, Log, Parent)
    , MaxBars(THistoryReply::MaxBars)
    , m_market(Market)
    , m_book(Book)
    , m_clock(Clock)
{
}

QByteArray HistoryServer::Reply(const QByteArray &Request)
{
    // The size is tested first, since the command and the record are read straight from the
    // buffer. Bytes beyond the message size are ignored.
    if (Request.size() < THistoryRequestRec::MessageSize
        || qFromLittleEndian<qint32>(Request.constData()) != RequestCommand)
        return {};
    const char *record = Request.constData() + 4;
    const auto rq = THistoryRequestRec::Decode(record, THistoryRequestRec::Size);
    if (!rq)
        return {};
    // The zones of real clocks, as the terminal sends them: each zone costs a history of its own.
    if (rq->TimeZone < MinTimeZone || rq->TimeZone > MaxTimeZone)
        return {};
    const int symbol = m_market.IndexOf(rq->FeedSymbol);
    // MaxBars is a public field, so it is held between 0 and what a reply can carry; 0 leaves just
    // the header.
    const int maxBars = std::clamp(MaxBars, 0, int(THistoryReply::MaxBars));
    std::vector<PriceBar> bars;
    if (symbol >= 0) {
        bars = rq->Period == 0 ? m_book.LiveLine(symbol, rq->TimeZone, maxBars)
                               : m_book.Bars(symbol, rq->Period, rq->TimeZone, maxBars, m_clock.NowUtc());
    }
    // The record is copied as received, so the requester gets back exactly the bytes it sent.
    return QByteArray(record, THistoryRequestRec::Size) + EncodeBars(bars);
}

void HistoryServer::MessageReceived(FrameConnection *Connection, const QByteArray &Body)
{
    const QByteArray reply = Reply(Body);
    if (reply.isEmpty()) {
        // Decoded again because Reply does not say why it refused. The size test keeps the decoder
        // from reading past a short body.
        const auto rq = Body.size() >= THistoryRequestRec::MessageSize
            ? THistoryRequestRec::Decode(Body.constData() + 4, THistoryRequestRec::Size)
            : std::nullopt;
        if (rq && (rq->TimeZone < MinTimeZone || rq->TimeZone > MaxTimeZone))
            Logger().Fmt("history %s: refused a request with time zone %d (zones run from %d to %d hours)",
                         Connection->PeerText(), rq->TimeZone, MinTimeZone, MaxTimeZone);
        else
            Logger().Fmt("history %s: dropped a message of %d bytes that is not a history request",
                         Connection->PeerText(), Body.size());
        return;
    }
    // Needs no check: a reply that is not empty means Reply has already decoded these same bytes.
    const auto rq = THistoryRequestRec::Decode(Body.constData() + 4, THistoryRequestRec::Size);
    // Recovers the bar count from the length: a reply of 1204 bytes is (1204 - 148) / 44 = 24
    // bars.
    const qsizetype bars = (reply.size() - THistoryRequestRec::Size) / THistoryReply::BarSize;
    const QString label = rq->Period == 0 ? QStringLiteral("live") : ChartPeriod::Label(rq->Period);
    Logger().Fmt("history %s: %s period %d (%s) tz %d -> %d bars", Connection->PeerText(), rq->FeedSymbol, rq->Period,
                 label, rq->TimeZone, bars);
    Connection->SendMessage(reply);
}
