// The demo broker's news feed over HTTP on its loopback port.
#include "tests/support/testpeer.h"
#include "tests/tools/brokerfixture.h"
#include "tools/demo-broker/newsserver.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QXmlStreamReader>

namespace {

using brokertest::BrokerTest;

// Fetches the broker's news pages over real HTTP on loopback and checks the status, the feed items
// and the limit on request size. get() waits for one reply and items() turns its body into title
// and date pairs, which the tests compare with the broker's pinned clock. The last test speaks
// over a bare socket instead, because it must send a request that never ends its first line.
class NewsFeed : public BrokerTest
{
protected:
    // Status and body of a GET of Path.
    std::pair<int, QByteArray> get(const QString &path)
    {
        QNetworkAccessManager network;
        // A proxy set for the application must not stand between the test and 127.0.0.1.
        network.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(broker->NewsPort()).arg(path))));
        // A timeout is noted but does not leave the function: without a response the status
        // attribute is missing and becomes 0, so the caller's status check fails too.
        EXPECT_TRUE(vlmtest::TestPeer::waitUntil([&] { return reply->isFinished(); }, 5000));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        delete reply;
        return {status, body};
    }

    // (title, pubDate) of every item.
    static QList<std::pair<QString, QString>> items(const QByteArray &xml)
    {
        QList<std::pair<QString, QString>> out;
        QXmlStreamReader r(xml);
        // A date is paired with the title read last, so a title without a date, such as a
        // channel's, is overwritten by the next one.
        QString title;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("title"))
                title = r.readElementText();
            else if (r.isStartElement() && r.name() == QLatin1String("pubDate"))
                out.append({title, r.readElementText()});
        }
        // atEnd() is also true after a parse error, so only this line tells a broken body from a
        // short feed.
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
        return out;
    }
};

TEST_F(NewsFeed, ServesAChineseAndAnEnglishFeedDatedOnTheBrokersClock)
{
    ASSERT_NE(broker->NewsPort(), 0);
    const auto [status, body] = get("/CHS/news/content/xml/rss.xml");
    EXPECT_EQ(status, 200);
    const auto chinese = items(body);
    ASSERT_EQ(chinese.size(), 6);
    EXPECT_EQ(chinese[0].first, QStringLiteral("DJ 美元指数小幅走高"));
    // The pinned clock (2026-03-11 10:14:30, zone 0), newest first, 47 minutes apart.
    EXPECT_EQ(chinese[0].second, "March 11, 2026 10:14:30");
    EXPECT_EQ(chinese[1].second, "March 11, 2026 09:27:30");

    const auto english = items(get("/EN/news/content/xml/rss.xml").second);
    ASSERT_EQ(english.size(), 6);
    EXPECT_EQ(english[0].first, "DJ Dollar index edges higher");
}

TEST_F(NewsFeed, AnythingElseIsNotFound)
{
    for (const char *path : {"/", "/CHS/news/content/xml/rss.xml/..", "/chs/news/content/xml/rss.xml", "/EN/x"})
        EXPECT_EQ(get(path).first, 404) << path;
    // Refused paths count as requests too: four GETs, four counted.
    EXPECT_EQ(broker->News().Requests(), 4);
}

TEST_F(NewsFeed, AnEndlessRequestIsCutOff)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, broker->NewsPort());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // No line end is sent, so only the size can end this: 5 + MaxRequest + 10 bytes.
    socket.write("GET /" + QByteArray(NewsServer::MaxRequest + 10, 'a'));
    QByteArray answer;
    ASSERT_TRUE(vlmtest::TestPeer::waitUntil(
        [&] {
            // Reading comes before the state check, so the pass that sees the socket closed has
            // already taken the last bytes.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.left(40).toStdString();
}

} // namespace
