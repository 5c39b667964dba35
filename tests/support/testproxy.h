#pragma once

// A small proxy on 127.0.0.1 for connection tests: HTTP CONNECT tunnel, SOCKS4 (and 4a) or
// SOCKS5 (optionally with user name and password). It relays to 127.0.0.1 only: a request for
// any other host is refused.
//
//     vlmtest::TestProxy proxy(vlmtest::TestProxy::Socks5);
//     proxy.requireLogin("user", "secret");
//     ASSERT_TRUE(proxy.listen());
//     client.FirewallType = 3; client.FirewallHost = "127.0.0.1"; client.FirewallPort = proxy.port();

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace vlmtest {

class TestProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestProxy)

public:
    enum Kind { Http, Socks4, Socks5 };

    explicit TestProxy(Kind kind, QObject *parent = nullptr);
    ~TestProxy() override;

    bool listen();
    quint16 port() const;
    // SOCKS5: insist on the user name / password method with these values.
    void requireLogin(const QByteArray &user, const QByteArray &password);
    // Answer every request with a refusal.
    void setRefuse(bool refuse) { m_refuse = refuse; }

    // What the clients asked for, in order.
    struct Request
    {
        QByteArray host;
        quint16 port = 0;
        QByteArray user;     // SOCKS4 user id, SOCKS5 user name
        QByteArray password; // SOCKS5
    };
    const QList<Request> &requests() const { return m_requests; }

private:
    struct Link;
    void onNewConnection();
    void onClientData(Link *link);
    bool parse(Link *link);
    bool parseHttp(Link *link);
    bool parseSocks4(Link *link);
    bool parseSocks5(Link *link);
    void openUpstream(Link *link, const QByteArray &host, quint16 port);
    void refuse(Link *link);
    void grant(Link *link);

    Kind m_kind;
    QTcpServer *m_server = nullptr;
    QByteArray m_user;
    QByteArray m_password;
    bool m_refuse = false;
    QList<Request> m_requests;
    QList<Link *> m_links;
};

} // namespace vlmtest
