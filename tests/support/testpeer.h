#pragma once

// A scriptable peer for network tests: a TCP server on 127.0.0.1 that speaks the message framing
// of the terminal's connections (body, optionally zlib-packed as int32 little-endian size + zlib
// stream, then the end mark "SendOK"), answers trade requests from a script, pushes messages,
// and drops connections on demand. It runs on the thread that creates it; the code under test
// pumps events while it waits, so a single-threaded test sees the peer answer.
//
// Typical use:
//     vlmtest::TestPeer peer;
//     ASSERT_TRUE(peer.listen());
//     peer.setPacked(true);
//     peer.answer(5301, vlmtest::TradeAnswer::reply(5301, payload));   // fixed answer per code
//     peer.setTradeHandler([](const vlmtest::TradePacket &rq) { ... return TradeAnswer...; });
//     peer.sendPrice(401, ticks);                                         // push to every connection
//     peer.dropConnections();
//     vlmtest::TestPeer::waitUntil([&] { return peer.trades().size() == 2; });
//
// Raw mode: with setMessageHandler() every received message goes to that handler instead of the
// trade script (for peers that are not trade servers, such as the chart history server).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vlmtest {

// One received message, unpacked. Connection is the index of the accepted connection (0 first).
struct PeerMessage
{
    int connection = 0;
    QByteArray body;
};

// One received trade packet: [int32 id][int16 code][payload].
struct TradePacket
{
    int connection = 0;
    qint32 id = 0;
    quint16 code = 0;
    QByteArray payload;
};

// What the peer does with a trade request.
struct TradeAnswer
{
    enum Kind { Reply, Silent, Drop };
    Kind kind = Reply;
    quint16 code = 0;         // the reply's code
    QByteArray payload;       // the reply's payload
    int delayMs = 0;          // answer this much later (the event loop must run meanwhile)
    std::optional<qint32> id; // id to answer with; default the request's (0 makes it a push)

    static TradeAnswer reply(quint16 code, QByteArray payload = {}, int delayMs = 0);
    static TradeAnswer silent();
    static TradeAnswer drop(); // close the connection instead of answering
};

class TestPeer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestPeer)

public:
    static constexpr quint16 PingCode = 0xFFFF;
    static const QByteArray EndMark;

    explicit TestPeer(QObject *parent = nullptr);
    ~TestPeer() override;

    // Listens on 127.0.0.1 (or another loopback address) on a free port unless one is given.
    bool listen(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    void stopListening();
    QString host() const;
    quint16 port() const;

    // Pack outgoing and unpack incoming bodies (off at creation).
    void setPacked(bool packed) { m_packed = packed; }
    bool packed() const { return m_packed; }
    // Keep the framed (packed) form of every trade answer sent, and send the kept bytes when the
    // same answer (id, code and payload) is due again: a benchmark runs once untimed to prepare
    // its replies, so that the peer's packing stays out of what it measures.
    void setKeepFrames(bool keep) { m_keepFrames = keep; }

    // --- script ---
    // Raw mode: every message goes here, and the trade script is not used.
    void setMessageHandler(std::function<void(const PeerMessage &)> handler);
    // Called for every trade request that has no fixed answer; its answer is carried out.
    void setTradeHandler(std::function<TradeAnswer(const TradePacket &)> handler);
    // A fixed answer for every request with this code (takes precedence over the handler).
    void answer(quint16 code, TradeAnswer answer);
    // Pings (code 0xFFFF) are answered with code 0xFFFF and an empty payload unless switched off
    // here or given a fixed answer.
    void setAnswerPings(bool on) { m_answerPings = on; }

    // --- pushing ---
    // -1 sends to every open connection.
    void sendMessage(const QByteArray &body, int connection = -1);
    void sendTrade(qint32 id, quint16 code, const QByteArray &payload, int connection = -1);
    void sendPrice(quint16 command, const QByteArray &payload, int connection = -1);
    // Bytes as they are, no framing: for pieces of a message or hand-made frames.
    void sendRaw(const QByteArray &bytes, int connection = -1);
    // Closes every open connection (the peer keeps listening).
    void dropConnections();
    void dropConnection(int connection);

    // --- observation ---
    int connectionCount() const; // open now
    int acceptedCount() const { return int(m_sockets.size()); }
    const QList<PeerMessage> &messages() const { return m_messages; }
    const QList<TradePacket> &trades() const { return m_trades; }
    int keepAlives() const { return m_keepAlives; }
    // Packed bodies that did not unpack.
    int badMessages() const { return m_badMessages; }
    void clearReceived();

    // --- helpers ---
    // Pumps events until Pred() holds or the time runs out; returns Pred().
    static bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);
    // Pumps events for the given time.
    static void pump(int ms);
    // Delivers every event posted so far (a posted call after them has run); events posted to an
    // object deleted meanwhile are gone with it.
    static bool settle();
    // Waits until Count trade pings (keep-alives of a quiet trade line) have arrived beyond the
    // Since pings already received: a wait of so many of the client's own keep-alive periods.
    bool waitPings(int since, int count, int timeoutMs = 10000) const;
    int pings() const;
    // Returns once everything the client behind Socket has written so far has reached this peer:
    // a keep-alive written after it on that socket has come through, and the line keeps the
    // order. Without a connection nothing is in flight, and posted events are delivered instead.
    bool flushFrom(QTcpSocket *socket);
    // Packed form: int32 little-endian size, then the zlib stream; an empty body stays empty.
    static QByteArray pack(const QByteArray &body);
    static std::optional<QByteArray> unpack(const QByteArray &packed);
    static QByteArray frame(const QByteArray &body, bool packed);
    static QByteArray tradePacket(qint32 id, quint16 code, const QByteArray &payload);
    // Price-feed message: uint16 command, two bytes and one byte not interpreted, payload.
    static QByteArray priceMessage(quint16 command, const QByteArray &payload);

private:
    void onNewConnection();
    void onReadyRead(int connection);
    void handleBody(int connection, QByteArray body);
    void handleTrade(const TradePacket &rq);
    void carryOut(const TradePacket &rq, const TradeAnswer &a);
    QList<QTcpSocket *> targets(int connection) const;

    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<QByteArray> m_buffers;
    bool m_packed = false;
    bool m_keepFrames = false;
    QHash<QByteArray, QByteArray> m_keptFrames; // trade packet -> its frame
    bool m_answerPings = true;
    std::function<void(const PeerMessage &)> m_messageHandler;
    std::function<TradeAnswer(const TradePacket &)> m_tradeHandler;
    std::map<quint16, TradeAnswer> m_answers;
    QList<PeerMessage> m_messages;
    QList<TradePacket> m_trades;
    int m_keepAlives = 0;
    int m_badMessages = 0;
};

} // namespace vlmtest
