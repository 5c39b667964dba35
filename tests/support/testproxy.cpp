/*
 * Accepts clients as a proxy of one kind, reads their handshake and then copies bytes both ways.
 * Each client has a Link whose buffer collects input until the parser for the kind finds a whole
 * step; openUpstream() records the target and connects, and the upstream signals lead to grant()
 * or refuse(). After grant() the link relays, and closing either side closes the other. Links stay
 * in m_links until the proxy is destroyed, which keeps the pointers captured by the signal
 * handlers valid.
 */
#include "tests/support/testproxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace vlmtest {

// One client connection and its way upstream.
struct TestProxy::Link
{
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    // Client bytes not yet consumed: an incomplete handshake step, or early tunnel data waiting
    // for the upstream connection.
    QByteArray buffer;
    int stage = 0; // SOCKS5: 0 greeting, 1 login, 2 request; others: 0 request
    bool relaying = false;
    Request request;
};

TestProxy::TestProxy(Kind kind, QObject *parent) : QObject(parent), m_kind(kind), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestProxy::onNewConnection);
}

// Handlers are cut off before the Links go, because the sockets are children deleted later by
// QObject and may still emit signals then.
TestProxy::~TestProxy()
{
    for (Link *l : std::as_const(m_links)) {
        if (l->client)
            l->client->disconnect(this);
        if (l->upstream)
            l->upstream->disconnect(this);
        delete l;
    }
}

bool TestProxy::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestProxy::port() const
{
    return m_server->serverPort();
}

// Takes effect at the SOCKS5 greeting; an empty user means no login is asked for.
void TestProxy::requireLogin(const QByteArray &user, const QByteArray &password)
{
    m_user = user;
    m_password = password;
}

void TestProxy::onNewConnection()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        s->setParent(this);
        auto *link = new Link;
        link->client = s;
        m_links.append(link);
        connect(s, &QTcpSocket::readyRead, this, [this, link] { onClientData(link); });
        connect(s, &QTcpSocket::disconnected, this, [link] {
            if (link->upstream)
                link->upstream->disconnectFromHost();
        });
    }
}

void TestProxy::onClientData(Link *link)
{
    if (!link->client)
        return;
    link->buffer.append(link->client->readAll());
    if (link->relaying) {
        if (link->upstream)
            link->upstream->write(link->buffer);
        link->buffer.clear();
        return;
    }
    // parse() returns true when a SOCKS5 step is done and the next may already be buffered. Once
    // upstream is set, parsing stops and further bytes wait in the buffer for grant().
    while (!link->upstream && parse(link)) {}
}

bool TestProxy::parse(Link *link)
{
    switch (m_kind) {
    case Http: return parseHttp(link);
    case Socks4: return parseSocks4(link);
    case Socks5: return parseSocks5(link);
    }
    return false;
}

bool TestProxy::parseHttp(Link *link)
{
    const qsizetype end = link->buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = link->buffer.left(end);
    link->buffer.remove(0, end + 4);
    const QList<QByteArray> words = head.split('\n').value(0).trimmed().split(' ');
    if (words.size() < 2 || words[0] != "CONNECT") {
        refuse(link);
        return false;
    }
    const qsizetype colon = words[1].lastIndexOf(':');
    openUpstream(link, words[1].left(colon), quint16(words[1].mid(colon + 1).toUInt()));
    return false;
}

bool TestProxy::parseSocks4(Link *link)
{
    const QByteArray &b = link->buffer;
    // Eight fixed bytes and the zero that ends the user id make 9 at least. Nothing is removed
    // until the request is whole, so a short read is parsed again from the start.
    if (b.size() < 9)
        return false;
    const qsizetype userEnd = b.indexOf('\0', 8);
    if (userEnd < 0)
        return false;
    // High byte first: 1F 90 is port 8080. The quint8 casts stop bytes above 7F from being
    // sign-extended.
    const quint16 port = quint16((quint8(b[2]) << 8) | quint8(b[3]));
    const quint32 ip =
        (quint32(quint8(b[4])) << 24) | (quint32(quint8(b[5])) << 16) | (quint32(quint8(b[6])) << 8) | quint8(b[7]);
    QByteArray host;
    qsizetype used = userEnd + 1;
    if (ip > 0 && ip < 256) { // SOCKS4a: the host name follows
        const qsizetype hostEnd = b.indexOf('\0', used);
        if (hostEnd < 0)
            return false;
        host = b.mid(used, hostEnd - used);
        used = hostEnd + 1;
    } else {
        host = QHostAddress(ip).toString().toLatin1();
    }
    link->request.user = b.mid(8, userEnd - 8);
    if (b[0] != 4 || b[1] != 1) {
        refuse(link);
        return false;
    }
    link->buffer.remove(0, used);
    openUpstream(link, host, port);
    return false;
}

bool TestProxy::parseSocks5(Link *link)
{
    QByteArray &b = link->buffer;
    if (link->stage == 0) {
        // Version, count, then that many method bytes: 05 01 00 is complete with 3 bytes.
        if (b.size() < 2 || b.size() < 2 + quint8(b[1]))
            return false;
        const QByteArray methods = b.mid(2, quint8(b[1]));
        b.remove(0, 2 + quint8(b[1]));
        const bool wantLogin = !m_user.isEmpty();
        const char method = wantLogin ? 2 : 0;
        if (!methods.contains(method)) {
            link->client->write(QByteArray("\x05\xFF", 2));
            link->client->disconnectFromHost();
            return false;
        }
        link->client->write(QByteArray(1, 5) + QByteArray(1, method));
        link->stage = wantLogin ? 1 : 2;
        return true;
    }
    if (link->stage == 1) {
        if (b.size() < 2)
            return false;
        const int ulen = quint8(b[1]);
        // The second test reads the password length at 2 + ulen, so the first has to prove that
        // byte is there. For "user" and "secret" the length is at 6 and the whole step takes 3 + 4
        // + 6 = 13 bytes.
        if (b.size() < 3 + ulen || b.size() < 3 + ulen + quint8(b[2 + ulen]))
            return false;
        const int plen = quint8(b[2 + ulen]);
        link->request.user = b.mid(2, ulen);
        link->request.password = b.mid(3 + ulen, plen);
        b.remove(0, 3 + ulen + plen);
        const bool ok = link->request.user == m_user && link->request.password == m_password;
        link->client->write(QByteArray(1, 1) + QByteArray(1, ok ? 0 : 1));
        if (!ok) {
            link->client->disconnectFromHost();
            return false;
        }
        link->stage = 2;
        return true;
    }
    if (b.size() < 5)
        return false;
    QByteArray host;
    qsizetype at = 4;
    switch (b[3]) {
    case 1:
        if (b.size() < 10)
            return false;
        host = QHostAddress((quint32(quint8(b[4])) << 24) | (quint32(quint8(b[5])) << 16) | (quint32(quint8(b[6])) << 8)
                            | quint8(b[7]))
                   .toString()
                   .toLatin1();
        at = 8;
        break;
    case 3:
        // Five bytes up to the name length, the name and two port bytes: "localhost" needs 5 + 9 +
        // 2 = 16, with the port at 14.
        if (b.size() < 5 + quint8(b[4]) + 2)
            return false;
        host = b.mid(5, quint8(b[4]));
        at = 5 + quint8(b[4]);
        break;
    default: refuse(link); return false;
    }
    const quint16 port = quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
    b.remove(0, at + 2);
    openUpstream(link, host, port);
    return false;
}

void TestProxy::openUpstream(Link *link, const QByteArray &host, quint16 port)
{
    link->request.host = host;
    link->request.port = port;
    // Recorded before the checks, so requests() also lists targets that are refused here.
    m_requests.append(link->request);
    // Never anything but the loopback address.
    if (m_refuse || (host != "127.0.0.1" && host != "localhost")) {
        refuse(link);
        return;
    }
    auto *up = new QTcpSocket(this);
    link->upstream = up;
    connect(up, &QTcpSocket::connected, this, [this, link] { grant(link); });
    connect(up, &QTcpSocket::readyRead, this, [link] {
        if (link->client && link->upstream)
            link->client->write(link->upstream->readAll());
    });
    connect(up, &QTcpSocket::disconnected, this, [link] {
        if (link->client)
            link->client->disconnectFromHost();
    });
    // An upstream that closes is reported as an error too, so once relaying a refusal must not be
    // written into the tunnel.
    connect(up, &QTcpSocket::errorOccurred, this, [this, link] {
        if (!link->relaying)
            refuse(link);
    });
    up->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

void TestProxy::refuse(Link *link)
{
    if (!link->client)
        return;
    switch (m_kind) {
    case Http: link->client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); break;
    // The explicit lengths are needed because the replies contain zero bytes, at which a plain C
    // string would end.
    case Socks4: link->client->write(QByteArray("\x00\x5B\x00\x00\x00\x00\x00\x00", 8)); break;
    case Socks5: link->client->write(QByteArray("\x05\x02\x00\x01\x00\x00\x00\x00\x00\x00", 10)); break;
    }
    link->client->flush();
    // Closes after pending data is written, unlike abort(), so the client can read the refusal.
    link->client->disconnectFromHost();
}

void TestProxy::grant(Link *link)
{
    if (!link->client)
        return;
    switch (m_kind) {
    case Http: link->client->write("HTTP/1.1 200 Connection established\r\n\r\n"); break;
    case Socks4: link->client->write(QByteArray("\x00\x5A\x00\x00\x00\x00\x00\x00", 8)); break;
    case Socks5: link->client->write(QByteArray("\x05\x00\x00\x01\x7F\x00\x00\x01\x00\x00", 10)); break;
    }
    link->relaying = true;
    // A client may send tunnel data right behind its request; it was held until now and goes out
    // before anything read later.
    if (!link->buffer.isEmpty()) {
        link->upstream->write(link->buffer);
        link->buffer.clear();
    }
}

} // namespace vlmtest
