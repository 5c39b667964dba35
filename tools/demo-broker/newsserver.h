#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class BrokerClock;
class QTcpServer;

// The news feed of the demo broker: a small HTTP server on the loopback address that answers
// GET /CHS/news/content/xml/rss.xml (Chinese) and GET /EN/news/content/xml/rss.xml (English)
// with a short RSS feed whose items are dated a little before the broker's clock. Anything else
// gets 404. One request per connection.
class NewsServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewsServer)

public:
    static constexpr int MaxRequest = 8192;

    NewsServer(const BrokerClock &Clock, QObject *Parent = nullptr);

    bool Listen(const QHostAddress &Address, quint16 Port, QString &Error);
    void Close();
    quint16 Port() const;
    int Requests() const { return m_requests; }

    // The feed for the language of Path; empty when Path is no feed.
    QByteArray Feed(const QByteArray &Path) const;

private:
    void OnNewConnection();

    const BrokerClock &m_clock;
    QTcpServer *m_server;
    int m_requests = 0;
};
