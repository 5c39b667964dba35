/*
 * Listens on one loopback port and keeps the list of its connections. AcceptPending wraps each new
 * socket in a FrameConnection whose callbacks lead back here: messages go to MessageReceived, and
 * a close goes to Forget, which reports it, takes the connection off the list and has it deleted
 * later. Because a close changes the list at once, loops that may close connections run over a
 * copy.
 */
#include "tools/demo-broker/frameserver.h"

#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/frameconnection.h"

#include <QTcpServer>
#include <QTcpSocket>

FrameServer::FrameServer(QString Name, bool Packed, const BrokerLog &Log, QObject *Parent)
    : QObject(Parent)
    , MaxMessageSize(FrameConnection::DefaultMaxMessageSize)
    , m_name(std::move(Name))
    , m_log(Log)
    , m_packed(Packed)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FrameServer::AcceptPending);
}

FrameServer::~FrameServer()
{
    // The connections are children; they must not call back into a half-destroyed server.
    for (const auto &c : std::as_const(m_connections)) {
        if (c) {
            c->OnClosed = nullptr;
            c->OnMessage = nullptr;
        }
    }
}

bool FrameServer::Listen(const QHostAddress &Address, quint16 Port, QString &Error)
{
    if (!Address.isLoopback()) {
        Error = QStringLiteral("%1 port: %2 is not a loopback address").arg(m_name, Address.toString());
        return false;
    }
    if (!m_server->listen(Address, Port)) {
        Error = QStringLiteral("%1 port: cannot listen on %2:%3 (%4)")
                    .arg(m_name, Address.toString())
                    .arg(Port)
                    .arg(m_server->errorString());
        return false;
    }
    return true;
}

void FrameServer::Close()
{
    // The listener closes first, so no new connection comes in while the old ones are dropped.
    m_server->close();
    DropConnections();
}

quint16 FrameServer::Port() const
{
    return m_server->serverPort();
}

// The pointers are for use at once: a connection that closes is soon deleted from the event loop.
QList<FrameConnection *> FrameServer::Connections() const
{
    QList<FrameConnection *> out;
    for (const auto &c : m_connections) {
        if (c && c->IsOpen())
            out.append(c);
    }
    return out;
}

void FrameServer::Broadcast(const QByteArray &Body)
{
    // Connections returns its own list, so SendMessage may abort a peer that does not read, and
    // Forget remove it, during the loop.
    for (FrameConnection *c : Connections())
        c->SendMessage(Body);
}

void FrameServer::DropConnections()
{
    const auto all = m_connections;
    for (const auto &c : all) {
        if (c)
            c->Close();
    }
}

void FrameServer::ConnectionOpened(FrameConnection *Connection)
{
    m_log.Fmt("%s %s connected", m_name, Connection->PeerText());
}

void FrameServer::ConnectionClosed(FrameConnection *Connection)
{
    m_log.Fmt("%s %s closed", m_name, Connection->PeerText());
}

void FrameServer::AcceptPending()
{
    // One signal can stand for several waiting sockets, so take them until none is left.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *c = new FrameConnection(socket, m_nextId++, m_packed, this);
        // The limit is copied here, so a later change of MaxMessageSize reaches only connections
        // accepted after it.
        c->SetMaxMessageSize(MaxMessageSize);
        m_connections.append(QPointer<FrameConnection>(c));
        c->OnMessage = [this](FrameConnection *sender, const QByteArray &body) { MessageReceived(sender, body); };
        c->OnClosed = [this](FrameConnection *sender) { Forget(sender); };
        ConnectionOpened(c);
    }
}

void FrameServer::Forget(FrameConnection *Connection)
{
    ConnectionClosed(Connection);
    m_connections.removeAll(QPointer<FrameConnection>(Connection));
    // Its handlers may still be on the stack: delete it from the event loop.
    Connection->deleteLater();
}
