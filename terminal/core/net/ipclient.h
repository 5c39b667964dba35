#pragma once

#include "public/connectionsettings.h"
#include "terminal/core/net/messagesplitter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;
class TIPClientBase;

// Events of the message client; Host and Port are the server the client was connected to.
using TIPClientEvent = std::function<void(TIPClientBase *Sender, const QString &Host, int Port)>;
using TRecvDataEvent =
    std::function<void(TIPClientBase *Sender, const QString &Host, int Port, const char *Data, int Len)>;
using TRecvDataXEvent = std::function<void(TIPClientBase *Sender, const QString &Host, int Port, quint16 Command,
                                           const char *Data, int Len)>;

// Proxy kinds of FirewallType.
enum TFirewallType : int { fwNone = 0, fwHttp = 1, fwSocks4 = 2, fwSocks5 = 3 };

// One TCP connection that exchanges whole messages: every message on the wire is its body
// (zlib-packed when Compress is on) followed by the end mark "SendOK". There is no length field
// and no escaping: a message ends at the first end mark.
//
// Everything runs on the GUI thread. SetActive(true) blocks in a BlockingWait while the event
// loop keeps running, so every handler may be entered during a connect.
class TIPClientBase : public QObject, public TConnectionFields
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TIPClientBase)

public:
    static constexpr int DefaultConnectTimeoutMs = 5000;
    static constexpr int DefaultKeepAliveMs = 5000;
    // A message (packed or unpacked) larger than this is refused.
    static constexpr qsizetype DefaultMaxMessageSize = 16 * 1024 * 1024;
    static constexpr char KeepAliveBody = '\r';

    explicit TIPClientBase(QObject *Owner = nullptr);
    ~TIPClientBase() override;

    // The socket is up (and, behind a SOCKS4 proxy, the proxy has granted the connection).
    bool Connected() const;
    // Connect (with a wait of at most ConnectTimeoutMs) or close; see the .cpp for the rules.
    void SetActive(bool Active);
    // Host, port and proxy (TConnectionFields, set in one go by SetConnection) are used at the next
    // connect.

    // Gives up what runs now: a waiting connect or request returns at once, unanswered, and the
    // connection is closed. Until Resume() the client connects no more, so retries behind the
    // abandoned step fail at once instead of waiting again.
    void Abandon();
    void Resume() { m_abandoned = false; }
    // Closes a live connection the way a drop by the server would: OnDisconnected is raised,
    // and the keep-alive reconnects it.
    void Drop();
    bool Abandoned() const { return m_abandoned; }

    // Reads and handles whatever the socket holds; used by waits started inside our own handler.
    void DrainInput();
    // Sends one framed body; false when the socket is not up or refused the bytes.
    bool WriteMessage(const char *Data, int Len);

    bool WasConnected() const { return m_wasConnected; }
    bool SocketError() const { return m_socketError; }
    // Moves whenever a connection comes up or goes down: a request or a login that noted it
    // belongs to the connection that was up then, and to no later one.
    quint64 LinkGeneration() const { return m_linkGeneration; }
    void SetKeepAliveInterval(int Ms);
    bool KeepAliveRunning() const;
    QTcpSocket *Client() const { return m_client; }

    // Connection settings (with those of TConnectionFields), copied into the socket at every connect.
    bool Compress = false;
    bool AutoReconnect = false;
    QByteArray EOL = QByteArrayLiteral("SendOK");
    int ConnectTimeoutMs = DefaultConnectTimeoutMs;
    int WaitPassMs = 10;
    // A live connection that receives nothing during this many keep-alive periods in a row is
    // closed as dropped (logged with the reason), and the keep-alive reconnects it; 0 never
    // closes one for its silence.
    int SilencePeriods = 0;
    qsizetype MaxMessageSize = DefaultMaxMessageSize;

    // One handler each, unassigned at creation. A handler that captures a window should guard it
    // (QPointer): the client may outlive it.
    TIPClientEvent OnConnected;
    TIPClientEvent OnDisconnected;
    // The keep-alive is about to reconnect a dropped connection.
    TIPClientEvent OnReconnecting;
    TRecvDataEvent OnRecvData;

    // Called with each complete (unpacked) message. The base raises OnRecvData. Public so that
    // a message can be handed in without a socket (tests, fuzzing).
    virtual void DoClientRevData(const char *Data, int Len);

protected:
    // Called at a keep-alive tick of a live connection that has received nothing since the
    // previous tick, after the keep-alive message: a connection whose server answers some
    // message can ask for that answer here. The base asks for nothing.
    virtual void ProbeQuietLink() {}

    // Host and port of the current connection, as copied at the connect.
    const QString &ClientHost() const { return m_clientHost; }
    int ClientPort() const { return m_clientPort; }

private:
    class SocketCall final
    {
    public:
        explicit SocketCall(TIPClientBase *Client);
        ~SocketCall();
        Q_DISABLE_COPY_MOVE(SocketCall)

    private:
        QPointer<TIPClientBase> m_client;
    };

    void OnClientConnected();
    void OnClientDataIn();
    void OnClientDisconnected();
    void OnClientError(int Code, const QString &Description);
    void OnKeepAliveTimer();

    void ApplyProxy();
    void StartSocks4();
    bool FinishSocks4();
    void CloseSocket();
    // One keep-alive tick of a live connection: silence check, keep-alive message, probe.
    void KeepLinkAlive();
    void HandleMessage(QByteArray Body);

    QTcpSocket *m_client = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    MessageSplitter RecvBuffer;
    int m_dataInDepth = 0;
    int m_socketCallDepth = 0;   // calls from the socket's signals now running
    bool m_connectEvent = false; // the connection completed (auto-reset at every connect)
    bool m_socketError = false;
    bool m_wasConnected = false;
    bool m_connecting = false;
    bool m_abandoned = false;
    bool m_linkUp = false;
    bool m_socks4Pending = false;
    bool m_heardSinceTick = false; // bytes arrived since the previous keep-alive tick
    int m_quietTicks = 0;          // keep-alive ticks in a row without bytes
    quint64 m_linkGeneration = 0;
    QString m_clientHost;
    int m_clientPort = 0;
};

// Sends one message over Client: packs it when the client's Compress is on and appends the end
// mark. A failure (socket not up) is logged as "Send Data failed"; nothing connects here.
bool SendData(TIPClientBase *Client, const char *Data, int Len);

// The price-feed client: each message starts with a 5-byte header whose first two bytes are the
// command (uint16, little-endian); OnRecvDataX gets the command and the payload after the header.
class TIPClientX final : public TIPClientBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TIPClientX)

public:
    explicit TIPClientX(QObject *Owner = nullptr);

    TRecvDataXEvent OnRecvDataX;

    void DoClientRevData(const char *Data, int Len) override;
};
