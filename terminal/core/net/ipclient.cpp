#include "terminal/core/net/ipclient.h"

#include "public/log.h"
#include "public/streampack.h"
#include "terminal/core/net/blockingwait.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <exception>

namespace {

// Reply of a SOCKS4 proxy: version 0, status, port, address.
constexpr int Socks4ReplySize = 8;
constexpr quint8 Socks4Granted = 0x5A;

} // namespace

TIPClientBase::TIPClientBase(QObject *Owner)
    : QObject(Owner)
    , m_client(new QTcpSocket(this))
    , m_keepAliveTimer(new QTimer(this))
    , RecvBuffer(EOL, DefaultMaxMessageSize)
{
    m_keepAliveTimer->setInterval(DefaultKeepAliveMs);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &TIPClientBase::OnKeepAliveTimer);
    connect(m_client, &QTcpSocket::connected, this, &TIPClientBase::OnClientConnected);
    connect(m_client, &QTcpSocket::readyRead, this, &TIPClientBase::OnClientDataIn);
    connect(m_client, &QTcpSocket::disconnected, this, &TIPClientBase::OnClientDisconnected);
    connect(m_client, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { OnClientError(int(e), m_client->errorString()); });
}

TIPClientBase::~TIPClientBase()
{
    m_keepAliveTimer->stop();
    // No notification may reach a half-destroyed client. The socket is detached and freed from
    // the event loop: this client may be destroyed from inside one of the socket's own signals
    // (a handler of a received message), and the socket's read code still runs below us then.
    m_client->disconnect(this);
    m_client->setParent(nullptr);
    m_client->abort();
    if (m_socketCallDepth > 0)
        m_client->deleteLater();
    else
        delete m_client;
}

// Marks a call that came from one of the socket's signals while it runs; the client may be
// gone when it ends.
TIPClientBase::SocketCall::SocketCall(TIPClientBase *Client) : m_client(Client)
{
    ++Client->m_socketCallDepth;
}

TIPClientBase::SocketCall::~SocketCall()
{
    if (m_client)
        --m_client->m_socketCallDepth;
}

bool TIPClientBase::Connected() const
{
    return m_client->state() == QAbstractSocket::ConnectedState && !m_socks4Pending;
}

void TIPClientBase::SetKeepAliveInterval(int Ms)
{
    m_keepAliveTimer->setInterval(Ms);
}

bool TIPClientBase::KeepAliveRunning() const
{
    return m_keepAliveTimer->isActive();
}

// Connect or close.
// - Nothing happens when Active already matches Connected(): switching off a connection that has
//   dropped leaves WasConnected and the keep-alive alone, so the keep-alive brings it back.
// - Switching on starts a fresh connect and waits for it, pumping events, at most
//   ConnectTimeoutMs. A connect that did not complete by then is abandoned, so it cannot come up
//   later behind the caller's back. OnConnected is raised once, here, for a successful connect.
// - A SetActive(true) entered from a handler while a connect of this client is already waiting
//   joins that connect instead of restarting it.
void TIPClientBase::SetActive(bool Active)
{
    if (Active == Connected())
        return;
    QPointer<TIPClientBase> self(this);
    if (!Active) {
        CloseSocket();
        m_keepAliveTimer->stop();
        m_wasConnected = false;
        return;
    }

    if (m_abandoned)
        return;
    auto attemptOver = [this, self] {
        return !self || m_abandoned || m_connectEvent || Connected() || m_socketError
            || m_client->state() == QAbstractSocket::UnconnectedState;
    };
    if (m_connecting) {
        BlockingWait(ConnectTimeoutMs, WaitPassMs).run(attemptOver);
        return;
    }

    m_connectEvent = false;
    m_socketError = false;
    RecvBuffer.Clear();
    RecvBuffer.SetEndMark(EOL);
    RecvBuffer.SetMaxMessage(MaxMessageSize);
    CloseSocket();
    m_clientHost = RemoteHost;
    m_clientPort = RemotePort;
    ApplyProxy();
    m_connecting = true;
    if (FirewallType == fwSocks4)
        m_client->connectToHost(FirewallHost, quint16(FirewallPort));
    else
        m_client->connectToHost(m_clientHost, quint16(m_clientPort));

    // Behind a SOCKS4 proxy the connect event is signalled only once the proxy has granted
    // the connection, so the same condition waits for the grant.
    BlockingWait(ConnectTimeoutMs, WaitPassMs).run(attemptOver);
    if (!self)
        return;
    m_connecting = false;

    if (m_abandoned || !Connected()) {
        CloseSocket();
        return;
    }
    m_wasConnected = true;
    ++m_linkGeneration;
    m_heardSinceTick = false;
    m_quietTicks = 0;
    if (OnConnected)
        OnConnected(this, m_clientHost, m_clientPort);
    if (self && AutoReconnect)
        m_keepAliveTimer->start();
}

void TIPClientBase::Abandon()
{
    m_abandoned = true;
    // A connect that waits now sees the flag and closes the socket itself when its wait ends.
    if (!m_connecting)
        SetActive(false);
}

void TIPClientBase::CloseSocket()
{
    m_socks4Pending = false;
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        return;
    // Whatever waits on this connection ends now, even when the socket reports the close later.
    ++m_linkGeneration;
    if (m_client->state() == QAbstractSocket::ConnectedState) {
        m_client->flush();
        m_client->disconnectFromHost();
    }
    if (m_client->state() != QAbstractSocket::UnconnectedState)
        m_client->abort();
}

void TIPClientBase::ApplyProxy()
{
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    switch (FirewallType) {
    case fwHttp:
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, FirewallHost, quint16(FirewallPort), FirewallUser,
                              FirewallPassword);
        break;
    case fwSocks5:
        proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, FirewallHost, quint16(FirewallPort), FirewallUser,
                              FirewallPassword);
        break;
    default:
        // SOCKS4 has no Qt proxy: we talk to the proxy directly and do its handshake ourselves.
        break;
    }
    m_client->setProxy(proxy);
    m_socks4Pending = FirewallType == fwSocks4;
}

// SOCKS4 request: version 4, command 1 (connect), port and IPv4 address in network order, the
// user id and a NUL. A host name that is not an IPv4 address goes the SOCKS4a way: address
// 0.0.0.1 and the name after the user id.
void TIPClientBase::StartSocks4()
{
    QByteArray rq;
    rq.append(char(4));
    rq.append(char(1));
    rq.append(char((m_clientPort >> 8) & 0xFF));
    rq.append(char(m_clientPort & 0xFF));
    QHostAddress addr;
    const bool literal = addr.setAddress(m_clientHost) && addr.protocol() == QAbstractSocket::IPv4Protocol;
    const quint32 ip = literal ? addr.toIPv4Address() : 1u;
    for (int shift = 24; shift >= 0; shift -= 8)
        rq.append(char((ip >> shift) & 0xFF));
    rq.append(FirewallUser.toUtf8());
    rq.append('\0');
    if (!literal) {
        rq.append(m_clientHost.toUtf8());
        rq.append('\0');
    }
    m_client->write(rq);
    m_client->flush();
}

// Takes the proxy's 8-byte answer off the stream; true once the proxy has granted the connection.
bool TIPClientBase::FinishSocks4()
{
    if (m_client->bytesAvailable() < Socks4ReplySize)
        return false;
    const QByteArray reply = m_client->read(Socks4ReplySize);
    if (quint8(reply[1]) != Socks4Granted) {
        m_socks4Pending = false;
        OnClientError(int(QAbstractSocket::ProxyConnectionRefusedError),
                      QStringLiteral("SOCKS4 proxy refused the connection (code %1)").arg(quint8(reply[1])));
        m_client->abort();
        return false;
    }
    m_socks4Pending = false;
    m_connectEvent = true;
    m_linkUp = true;
    return true;
}

void TIPClientBase::OnClientConnected()
{
    const SocketCall inCall(this);
    // Requests are small and wait for their reply: no Nagle delay.
    m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_socks4Pending) {
        StartSocks4();
        return;
    }
    // Only the connect event is signalled here; OnConnected is raised once by SetActive.
    m_connectEvent = true;
    m_linkUp = true;
}

void TIPClientBase::DrainInput()
{
    if (m_client->bytesAvailable() > 0)
        OnClientDataIn();
}

// Cuts the stream at the end mark. The splitter keeps its position itself, so a handler that
// re-enters (a wait drains the socket) goes on where the outer call stands; each message is a
// copy of its bytes.
void TIPClientBase::OnClientDataIn()
{
    const SocketCall inCall(this);
    if (m_socks4Pending) {
        if (!FinishSocks4())
            return;
    }
    QPointer<TIPClientBase> self(this);
    if (m_client->bytesAvailable() > 0)
        m_heardSinceTick = true;
    ++m_dataInDepth;
    // A handler may run a nested event loop (a message box, another connection's wait). Bytes
    // that arrive meanwhile are buffered by the socket without a further readyRead for us, and
    // the server may send nothing more: so read again until the socket holds nothing.
    while (m_client->bytesAvailable() > 0) {
        RecvBuffer.Append(m_client->readAll());
        QByteArray body;
        for (;;) {
            const MessageSplitter::Result r = RecvBuffer.Next(body);
            if (r == MessageSplitter::Result::NeedMore)
                break;
            if (r == MessageSplitter::Result::Overflow) {
                Log(QStringLiteral(
                        "TIPClientBase: message from %1:%2 passed %3 bytes without an end mark, connection closed")
                        .arg(m_clientHost)
                        .arg(m_clientPort)
                        .arg(MaxMessageSize));
                m_client->abort();
                break;
            }
            HandleMessage(std::move(body));
            if (!self)
                return;
        }
    }
    if (--m_dataInDepth == 0)
        RecvBuffer.Compact();
}

void TIPClientBase::HandleMessage(QByteArray Body)
{
    if (Compress) {
        // The keep-alive travels unpacked in both directions.
        if (Body.size() == 1 && Body[0] == KeepAliveBody)
            return;
        QString why;
        if (!UnpackMessageBody(Body, MaxMessageSize, &why)) {
            Log(QStringLiteral("TIPClientBase: dropped a message that does not unpack: ") + why);
            return;
        }
    }
    try {
        DoClientRevData(Body.constData(), int(Body.size()));
    } catch (const std::exception &e) {
        Log(QStringLiteral("TIPClientBase.DoClientRevData Failed ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Log(QStringLiteral("TIPClientBase.DoClientRevData Failed"));
    }
}

void TIPClientBase::DoClientRevData(const char *Data, int Len)
{
    // Called through a copy: the handler may free this client, and the handler with it.
    if (const TRecvDataEvent handler = OnRecvData) {
        const QString host = m_clientHost;
        handler(this, host, m_clientPort, Data, Len);
    }
}

void TIPClientBase::OnClientDisconnected()
{
    const SocketCall inCall(this);
    const bool wasUp = m_linkUp;
    m_linkUp = false;
    if (!wasUp)
        return;
    ++m_linkGeneration;
    // Called through a copy: the handler may free this client, and the handler with it.
    if (const TIPClientEvent handler = OnDisconnected) {
        const QString host = m_clientHost;
        handler(this, host, m_clientPort);
    }
}

void TIPClientBase::Drop()
{
    QPointer<TIPClientBase> self(this);
    m_client->abort();
    // The socket reports an abort of its own accord; when it did not, the drop is reported here.
    if (self && m_linkUp)
        OnClientDisconnected();
}

// Error codes are the socket's error kinds. The counterpart of "socket not connected" (an
// operation on a socket in the wrong state) is expected around reconnects and not logged.
void TIPClientBase::OnClientError(int Code, const QString &Description)
{
    const SocketCall inCall(this);
    m_socketError = true;
    if (Code != int(QAbstractSocket::OperationError))
        Log(QStringLiteral("!!Error: ") + QString::number(Code) + Description);
}

// Every interval while running: reconnect a dropped connection, or keep a live one alive. The
// timer is off while the handler runs, so a reconnect wait cannot stack further ticks.
void TIPClientBase::OnKeepAliveTimer()
{
    QPointer<TIPClientBase> self(this);
    m_keepAliveTimer->stop();
    if (AutoReconnect && m_wasConnected && !m_connecting) {
        if (!Connected()) {
            if (const TIPClientEvent handler = OnReconnecting)
                handler(this, RemoteHost, RemotePort);
            if (self)
                SetActive(true);
        } else {
            KeepLinkAlive();
        }
    }
    if (self)
        m_keepAliveTimer->start();
}

// A server that stays connected but sends nothing (a hung process, a half-open line) would
// otherwise leave the terminal waiting for ever with frozen figures: after SilencePeriods quiet
// ticks the connection is closed like a dropped one. Otherwise the keep-alive message goes out
// (carriage return + end mark, never packed), and a quiet connection is probed for an answer.
void TIPClientBase::KeepLinkAlive()
{
    m_quietTicks = m_heardSinceTick ? 0 : m_quietTicks + 1;
    m_heardSinceTick = false;
    if (SilencePeriods > 0 && m_quietTicks >= SilencePeriods) {
        Log(QStringLiteral("TIPClientBase: nothing received from %1:%2 for %3 ms, connection closed")
                .arg(m_clientHost)
                .arg(m_clientPort)
                .arg(qint64(m_quietTicks) * m_keepAliveTimer->interval()));
        m_quietTicks = 0;
        Drop();
        return;
    }
    QByteArray ka(1, KeepAliveBody);
    ka.append(EOL);
    m_client->write(ka);
    if (m_quietTicks > 0)
        ProbeQuietLink();
}

bool TIPClientBase::WriteMessage(const char *Data, int Len)
{
    if (!Connected())
        return false;
    QByteArray frame(Data, Len);
    if (Compress)
        PackStream(frame);
    frame.append(EOL);
    if (m_client->write(frame) != frame.size())
        return false;
    m_client->flush();
    return true;
}

bool SendData(TIPClientBase *Client, const char *Data, int Len)
{
    if (Client && Client->WriteMessage(Data, Len))
        return true;
    Log(QStringLiteral("Send Data failed"));
    return false;
}

TIPClientX::TIPClientX(QObject *Owner) : TIPClientBase(Owner) {}

void TIPClientX::DoClientRevData(const char *Data, int Len)
{
    constexpr int HeaderSize = 5;
    if (Len < HeaderSize)
        return;
    const quint16 command = qFromLittleEndian<quint16>(Data);
    if (!OnRecvDataX)
        return;
    try {
        OnRecvDataX(this, ClientHost(), ClientPort(), command, Data + HeaderSize, Len - HeaderSize);
    } catch (const std::exception &e) {
        Log(QStringLiteral("TIPClientX.DoClientRevData Failed ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Log(QStringLiteral("TIPClientX.DoClientRevData Failed "));
    }
}
