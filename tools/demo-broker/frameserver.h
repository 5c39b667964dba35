#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class BrokerLog;
class FrameConnection;
class QTcpServer;

// A listening port of the demo broker: accepts terminal connections on a loopback address only
// and hands each complete message to the derived server. The connections belong to the server;
// a closed connection is forgotten and deleted later.
class FrameServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameServer)

public:
    // Name is used in the log lines ("trade", "price", "history"); Packed is the framing's
    // packing of this port (the terminal packs on all three).
    FrameServer(QString Name, bool Packed, const BrokerLog &Log, QObject *Parent = nullptr);
    ~FrameServer() override;

    // Listens on Address:Port (0 = any free port). Refuses every address outside the loopback
    // range; Error says why it failed.
    bool Listen(const QHostAddress &Address, quint16 Port, QString &Error);
    void Close();
    quint16 Port() const;
    const QString &Name() const { return m_name; }

    // Open connections, oldest first.
    QList<FrameConnection *> Connections() const;
    int ConnectionCount() const { return int(Connections().size()); }
    // Sends one body to every open connection.
    void Broadcast(const QByteArray &Body);
    // Closes every connection (the port keeps listening).
    void DropConnections();

    // Longest message accepted from a connection (given to each new connection).
    qsizetype MaxMessageSize;

protected:
    const BrokerLog &Logger() const { return m_log; }
    virtual void ConnectionOpened(FrameConnection *Connection);
    virtual void MessageReceived(FrameConnection *Connection, const QByteArray &Body) = 0;
    virtual void ConnectionClosed(FrameConnection *Connection);

private:
    void AcceptPending();
    void Forget(FrameConnection *Connection);

    QString m_name;
    const BrokerLog &m_log;
    bool m_packed = false;
    QTcpServer *m_server = nullptr;
    QList<QPointer<FrameConnection>> m_connections;
    int m_nextId = 1;
};
