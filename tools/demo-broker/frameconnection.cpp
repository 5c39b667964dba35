/*
 * Cuts the bytes of one socket into messages and frames the answers. ReadInput moves data from the
 * socket into the splitter, SplitMessages takes complete messages out while the turn's budget
 * lasts, and HandleBody unpacks them where needed and passes them to OnMessage. SendMessage goes
 * the other way: pack, add the end mark, write. Close, Abort and a disconnect by the peer all end
 * in NotifyClosed, which calls OnClosed once. The owner must not delete the connection inside
 * either callback, since the code goes on using it after they return.
 */
#include "tools/demo-broker/frameconnection.h"

#include "public/log.h"
#include "public/streampack.h"
#include "terminal/core/net/messagesplitter.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

const QByteArray EndMark = QByteArrayLiteral("SendOK");
const QByteArray KeepAliveBody = QByteArrayLiteral("\r");

} // namespace

FrameConnection::FrameConnection(QTcpSocket *Socket, int Id, bool Packed, QObject *Parent)
    : QObject(Parent)
    , m_socket(Socket)
    , m_id(Id)
    , m_packed(Packed)
    , m_splitter(EndMark, DefaultMaxMessageSize)
{
    Socket->setParent(this);
    Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the peer sends waits in the kernel (and slows the peer) rather than in our memory
    // while we work through what we have.
    Socket->setReadBufferSize(ReadBufferSize);
    connect(Socket, &QTcpSocket::readyRead, this, &FrameConnection::ReadInput);
    connect(Socket, &QTcpSocket::disconnected, this, &FrameConnection::NotifyClosed);
}

FrameConnection::~FrameConnection()
{
    if (m_socket) {
        // Cut the signals before the abort, or its disconnected signal would call NotifyClosed on
        // an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QString FrameConnection::PeerText() const
{
    if (!m_socket)
        return QStringLiteral("#%1").arg(m_id);
    return QStringLiteral("#%1 %2:%3").arg(m_id).arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}

bool FrameConnection::IsOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// True means the socket has taken the bytes, not that the peer has them. The cap on waiting output
// counts the new message too: 8388600 bytes waiting and 9 new ones make 8388609, one past 8388608,
// and the connection is aborted.
bool FrameConnection::SendMessage(const QByteArray &Body)
{
    if (!IsOpen())
        return false;
    QByteArray wire = Body;
    if (m_packed && !wire.isEmpty() && PackStream(wire) < 0)
        return false;
    wire += EndMark;
    // A peer that sends requests and reads no answers would make us hold its answers without
    // end: past the cap the connection is closed.
    if (m_socket->bytesToWrite() + wire.size() > m_maxPendingOutput) {
        LogFmt("%s: %d bytes wait to be sent and the peer does not read them, connection closed", PeerText(),
               qint64(m_socket->bytesToWrite()));
        Abort();
        return false;
    }
    return m_socket->write(wire) == wire.size();
}

void FrameConnection::Abort()
{
    if (m_socket)
        m_socket->abort();
    NotifyClosed();
}

void FrameConnection::Close()
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
    NotifyClosed();
}

void FrameConnection::NotifyClosed()
{
    if (m_closedNotified)
        return;
    // Set before the callback, because OnClosed may itself call Close and come back here.
    m_closedNotified = true;
    if (OnClosed)
        OnClosed(this);
}

// At most MessagesPerTurn messages are handled per call; the rest waits for a queued call, so
// that one connection that floods the port cannot keep the others waiting.
void FrameConnection::ReadInput()
{
    // If readyRead arrives again while a handler is still at work, the inner call returns, so
    // message handling never nests.
    if (!m_socket || m_reading)
        return;
    m_reading = true;
    int budget = MessagesPerTurn;
    for (;;) {
        // Split before reading, so messages left over from the last turn are handled before more
        // bytes are taken in.
        const SplitResult r = SplitMessages(budget);
        if (r == SplitResult::Closed)
            break;
        if (r == SplitResult::Budget) {
            // One queued call is enough. With 150 messages in the buffer the turns handle 64, 64
            // and 22.
            if (!m_readQueued) {
                m_readQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_readQueued = false;
                        ReadInput();
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        if (!m_socket || m_socket->bytesAvailable() <= 0 || !IsOpen())
            break;
        m_splitter.Append(m_socket->readAll());
    }
    m_reading = false;
}

// Hands the complete messages of the buffer on while Budget lasts.
FrameConnection::SplitResult FrameConnection::SplitMessages(int &Budget)
{
    QByteArray body;
    for (;;) {
        if (Budget <= 0)
            return SplitResult::Budget;
        switch (m_splitter.Next(body)) {
        case MessageSplitter::Result::NeedMore: m_splitter.Compact(); return SplitResult::NeedMore;
        case MessageSplitter::Result::Overflow:
            LogFmt("%s: message without end mark past %d bytes, connection closed", PeerText(), qint64(m_maxMessage));
            Close();
            return SplitResult::Closed;
        case MessageSplitter::Result::Message:
            --Budget;
            HandleBody(std::move(body));
            // The handler may have closed the connection; the messages still in the buffer are
            // then not handled.
            if (!IsOpen())
                return SplitResult::Closed;
            break;
        }
    }
}

void FrameConnection::SetMaxMessageSize(qsizetype Max)
{
    // The splitter limits the message as it arrives, m_maxMessage the unpacked body, so both must
    // change together.
    m_maxMessage = Max;
    m_splitter.SetMaxMessage(Max);
}

void FrameConnection::HandleBody(QByteArray Body)
{
    // Checked before unpacking: a single byte cannot hold the four-byte size, so it would fail
    // there and close the connection.
    if (Body == KeepAliveBody)
        return;
    if (Body.isEmpty())
        return;
    if (m_packed) {
        QString why;
        if (!UnpackMessageBody(Body, m_maxMessage, &why)) {
            LogFmt("%s: a message did not unpack (%s), connection closed", PeerText(), why);
            Close();
            return;
        }
    }
    if (OnMessage)
        OnMessage(this, Body);
}
