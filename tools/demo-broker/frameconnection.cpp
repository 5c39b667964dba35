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
    connect(Socket, &QTcpSocket::readyRead, this, &FrameConnection::ReadInput);
    connect(Socket, &QTcpSocket::disconnected, this, &FrameConnection::NotifyClosed);
}

FrameConnection::~FrameConnection()
{
    if (m_socket) {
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

bool FrameConnection::SendMessage(const QByteArray &Body)
{
    if (!IsOpen())
        return false;
    QByteArray wire = Body;
    if (m_packed && !wire.isEmpty() && PackStream(wire) < 0)
        return false;
    wire += EndMark;
    return m_socket->write(wire) == wire.size();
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
    m_closedNotified = true;
    if (OnClosed)
        OnClosed(this);
}

void FrameConnection::ReadInput()
{
    if (!m_socket || m_reading)
        return;
    m_reading = true;
    // Bytes that arrive while a message is handled are read by the next pass.
    while (m_socket && m_socket->bytesAvailable() > 0 && IsOpen()) {
        m_splitter.Append(m_socket->readAll());
        if (!SplitMessages())
            break;
    }
    m_reading = false;
}

// Hands every complete message of the buffer on; False when the connection was closed.
bool FrameConnection::SplitMessages()
{
    QByteArray body;
    for (;;) {
        switch (m_splitter.Next(body)) {
        case MessageSplitter::Result::NeedMore:
            m_splitter.Compact();
            return true;
        case MessageSplitter::Result::Overflow:
            LogFmt("%s: message without end mark past %d bytes, connection closed", PeerText(), qint64(m_maxMessage));
            Close();
            return false;
        case MessageSplitter::Result::Message:
            HandleBody(std::move(body));
            if (!IsOpen())
                return false;
            break;
        }
    }
}

void FrameConnection::SetMaxMessageSize(qsizetype Max)
{
    m_maxMessage = Max;
    m_splitter.SetMaxMessage(Max);
}

void FrameConnection::HandleBody(QByteArray Body)
{
    if (Body == KeepAliveBody) {
        ++m_keepAlives;
        return;
    }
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
