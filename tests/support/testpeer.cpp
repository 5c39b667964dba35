/*
 * Runs a scripted TCP server on the caller's event loop. Bytes from each accepted socket collect
 * in a buffer of their own, are cut at the end mark, unpacked if packing is on, recorded, and
 * given either to the message handler or to the trade script, whose answer goes back on the same
 * socket at once or after a delay. One index picks both a connection's socket and its buffer.
 * Nothing is received unless events run, which the wait helpers see to while they poll a
 * condition.
 */
#include "tests/support/testpeer.h"

#include "public/streampack.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

namespace vlmtest {

const QByteArray TestPeer::EndMark = QByteArrayLiteral("SendOK");

TradeAnswer TradeAnswer::reply(quint16 code, QByteArray payload, int delayMs)
{
    TradeAnswer a;
    a.code = code;
    a.payload = std::move(payload);
    a.delayMs = delayMs;
    return a;
}

TradeAnswer TradeAnswer::silent()
{
    TradeAnswer a;
    a.kind = Silent;
    return a;
}

TradeAnswer TradeAnswer::drop()
{
    TradeAnswer a;
    a.kind = Drop;
    return a;
}

TestPeer::TestPeer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestPeer::onNewConnection);
}

// The sockets are children of this object, so QObject's destructor would delete them after
// m_buffers and the other members are gone. Disconnecting first keeps the signals raised by
// abort() from reaching a half-destroyed peer.
TestPeer::~TestPeer()
{
    for (const auto &s : std::as_const(m_sockets)) {
        if (s) {
            s->disconnect(this);
            s->abort();
        }
    }
}

bool TestPeer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

void TestPeer::stopListening()
{
    m_server->close();
}

QString TestPeer::host() const
{
    return m_server->serverAddress().toString();
}

quint16 TestPeer::port() const
{
    return m_server->serverPort();
}

void TestPeer::setMessageHandler(std::function<void(const PeerMessage &)> handler)
{
    m_messageHandler = std::move(handler);
}

void TestPeer::setTradeHandler(std::function<TradeAnswer(const TradePacket &)> handler)
{
    m_tradeHandler = std::move(handler);
}

void TestPeer::answer(quint16 code, TradeAnswer answer)
{
    m_answers[code] = std::move(answer);
}

void TestPeer::onNewConnection()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        s->setParent(this);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const int index = int(m_sockets.size());
        // Entries are appended here and not removed later, so an index stays valid for the peer's
        // life. After a disconnect deleteLater() turns the QPointer null while its slot remains.
        m_sockets.append(QPointer<QTcpSocket>(s));
        m_buffers.append(QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

int TestPeer::connectionCount() const
{
    int n = 0;
    for (const auto &s : m_sockets) {
        if (s && s->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

void TestPeer::clearReceived()
{
    m_messages.clear();
    m_trades.clear();
    m_keepAlives = 0;
    m_badMessages = 0;
}

void TestPeer::onReadyRead(int connection)
{
    QTcpSocket *s = m_sockets.value(connection);
    if (!s)
        return;
    QByteArray &buf = m_buffers[connection];
    buf.append(s->readAll());
    // One read can hold several messages or part of one. With "abcSen" nothing is cut; when "dOK"
    // follows, the mark is at 3, the body is "abc" and 9 bytes leave the buffer.
    for (;;) {
        const qsizetype at = buf.indexOf(EndMark);
        if (at < 0)
            break;
        QByteArray body = buf.left(at);
        buf.remove(0, at + EndMark.size());
        handleBody(connection, std::move(body));
        if (!m_sockets.value(connection))
            return;
    }
}

void TestPeer::handleBody(int connection, QByteArray body)
{
    // Checked before unpacking because a keep-alive is sent as a plain "\r" even on a packed line.
    if (body == QByteArray("\r")) {
        ++m_keepAlives;
        return;
    }
    if (m_packed) {
        std::optional<QByteArray> plain = unpack(body);
        if (!plain) {
            ++m_badMessages;
            return;
        }
        body = *plain;
    }
    m_messages.append({connection, body});
    if (m_messageHandler) {
        m_messageHandler(m_messages.last());
        return;
    }
    if (body.size() < 6)
        return; // too short for a trade packet: kept in messages() only
    TradePacket rq;
    rq.connection = connection;
    // The bytes 07 00 00 00 B5 14 give id 7 and code 5301 (0x14B5) with an empty payload.
    rq.id = qFromLittleEndian<qint32>(body.constData());
    rq.code = qFromLittleEndian<quint16>(body.constData() + 4);
    rq.payload = body.mid(6);
    m_trades.append(rq);
    handleTrade(rq);
}

// The first match decides: fixed answer, then the built-in ping reply, then the handler. With none
// of them the request stays in trades() and gets no answer.
void TestPeer::handleTrade(const TradePacket &rq)
{
    auto fixed = m_answers.find(rq.code);
    if (fixed != m_answers.end()) {
        carryOut(rq, fixed->second);
        return;
    }
    if (rq.code == PingCode && m_answerPings) {
        carryOut(rq, TradeAnswer::reply(PingCode));
        return;
    }
    if (m_tradeHandler)
        carryOut(rq, m_tradeHandler(rq));
}

void TestPeer::carryOut(const TradePacket &rq, const TradeAnswer &a)
{
    QPointer<QTcpSocket> s = m_sockets.value(rq.connection);
    if (!s)
        return;
    if (a.kind == TradeAnswer::Silent)
        return;
    // Captures copies, since rq and a are references that may be gone when a delayed answer runs.
    // The QPointer is tested again then because the socket may have been deleted during the delay.
    auto act = [this, s, rq, a] {
        if (!s)
            return;
        if (a.kind == TradeAnswer::Drop) {
            s->abort();
            return;
        }
        const QByteArray packet = tradePacket(a.id.value_or(rq.id), a.code, a.payload);
        if (m_keepFrames) {
            auto kept = m_keptFrames.constFind(packet);
            if (kept == m_keptFrames.constEnd())
                kept = m_keptFrames.insert(packet, frame(packet, m_packed));
            s->write(*kept);
        } else {
            s->write(frame(packet, m_packed));
        }
        s->flush();
    };
    // With this as context the timer's call is dropped if the peer is destroyed first. A zero
    // delay answers inside the readyRead handling, before the next buffered message is cut.
    if (a.delayMs > 0)
        QTimer::singleShot(a.delayMs, this, act);
    else
        act();
}

QList<QTcpSocket *> TestPeer::targets(int connection) const
{
    QList<QTcpSocket *> out;
    for (int i = 0; i < m_sockets.size(); ++i) {
        QTcpSocket *s = m_sockets[i];
        if (s && s->state() == QAbstractSocket::ConnectedState && (connection < 0 || connection == i))
            out.append(s);
    }
    return out;
}

void TestPeer::sendMessage(const QByteArray &body, int connection)
{
    sendRaw(frame(body, m_packed), connection);
}

void TestPeer::sendTrade(qint32 id, quint16 code, const QByteArray &payload, int connection)
{
    sendMessage(tradePacket(id, code, payload), connection);
}

void TestPeer::sendPrice(quint16 command, const QByteArray &payload, int connection)
{
    sendMessage(priceMessage(command, payload), connection);
}

void TestPeer::sendRaw(const QByteArray &bytes, int connection)
{
    for (QTcpSocket *s : targets(connection)) {
        s->write(bytes);
        s->flush();
    }
}

void TestPeer::dropConnections()
{
    for (const auto &s : std::as_const(m_sockets)) {
        if (s)
            s->abort();
    }
}

void TestPeer::dropConnection(int connection)
{
    if (QTcpSocket *s = m_sockets.value(connection))
        s->abort();
}

bool TestPeer::waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // A short repeating timer bounds each sleep in the event loop; any event ends it earlier.
    QTimer tick;
    tick.start(5);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // processEvents() leaves deleteLater() requests made at this loop level pending, so they
        // are delivered here; otherwise closed sockets would live on through the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void TestPeer::pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

bool TestPeer::settle()
{
    bool reached = false;
    // Posted events of equal priority run in order, so this call comes after those already queued.
    // If the wait times out, destroying marker removes the call and with it the reference to
    // reached.
    QObject marker;
    QMetaObject::invokeMethod(
        &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
    return waitUntil([&reached] { return reached; });
}

bool TestPeer::flushFrom(QTcpSocket *socket)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return settle();
    const int before = m_keepAlives;
    socket->write("\rSendOK");
    return waitUntil([&] { return m_keepAlives > before; });
}

int TestPeer::pings() const
{
    int n = 0;
    for (const TradePacket &p : m_trades)
        n += p.code == PingCode;
    return n;
}

// With since 3 and count 2 this waits for a total of 5. The total comes from m_trades, so
// clearReceived() makes an earlier since stale, and in raw mode it does not grow.
bool TestPeer::waitPings(int since, int count, int timeoutMs) const
{
    return waitUntil([&] { return pings() >= since + count; }, timeoutMs);
}

QByteArray TestPeer::pack(const QByteArray &body)
{
    // The shared packer (a fresh deflate state per message is slow); unpacking below stays
    // independent of the code under test.
    QByteArray out = body;
    PackStream(out);
    return out;
}

std::optional<QByteArray> TestPeer::unpack(const QByteArray &packed)
{
    if (packed.size() < 4)
        return std::nullopt;
    const qint32 n = qFromLittleEndian<qint32>(packed.constData());
    // The size comes from the wire and sets the allocation, so it is limited to 64 MiB before the
    // buffer is made.
    if (n < 0 || n > 64 * 1024 * 1024)
        return std::nullopt;
    QByteArray out(n, Qt::Uninitialized);
    uLongf len = uLongf(n);
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &len,
                              reinterpret_cast<const Bytef *>(packed.constData() + 4), uLong(packed.size() - 4));
    // A stream longer than n fails in uncompress(), a shorter one leaves len below n; both are
    // rejected, so no uninitialised bytes get out.
    if (rc != Z_OK || len != uLongf(n))
        return std::nullopt;
    return out;
}

QByteArray TestPeer::frame(const QByteArray &body, bool packed)
{
    // The mark goes on after packing, since the receiver looks for it before it unpacks.
    return (packed ? pack(body) : body) + EndMark;
}

QByteArray TestPeer::tradePacket(qint32 id, quint16 code, const QByteArray &payload)
{
    QByteArray p(6, Qt::Uninitialized);
    qToLittleEndian<qint32>(id, p.data());
    qToLittleEndian<quint16>(code, p.data() + 4);
    return p + payload;
}

QByteArray TestPeer::priceMessage(quint16 command, const QByteArray &payload)
{
    // Command 401 gives 91 01 00 00 00 before the payload; the last three header bytes stay zero.
    QByteArray p(5, '\0');
    qToLittleEndian<quint16>(command, p.data());
    return p + payload;
}

} // namespace vlmtest
