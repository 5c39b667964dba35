// The news grid against a small HTTP server of the test on 127.0.0.1: what a fetch publishes,
// what a failed one keeps, aborts and shutdown during a stalled answer, and the article window.
#include "terminal/core/config/sysresources.h"
#include "terminal/windows/base/offlinetextbrowser.h"
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/zkrssnewsgrid.h"
#include "tests/support/projectpeer.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"
#include "tests/terminal/windows/news/feedserver.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using vlmtest::FeedServer;
using vlmtest::TestPeer;

namespace {

using Answer = FeedServer::Answer;

// The texts are held unescaped; rss() does the escaping when it builds the feed.
struct Item
{
    QString title, date, description;
};

// Titles are escaped, but dates and descriptions go in raw. A description must therefore not
// contain "]]>", which would end its CDATA section early.
QByteArray rss(const QList<Item> &items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>t</title>\n";
    for (const Item &i : items)
        xml += "<item><title>" + i.title.toHtmlEscaped().toUtf8() + "</title><pubDate>" + i.date.toUtf8()
            + "</pubDate><description><![CDATA[" + i.description.toUtf8() + "]]></description></item>\n";
    return xml + "</channel></rss>\n";
}

// Days wrap after 28 and minutes after 60, so any count gives valid dates. Item 30 has i = 29: day
// 29 % 28 + 1 = 2 and minute 29, hence "March 2, 2012 10:29:00".
QList<Item> numbered(int n, const QString &prefix = QStringLiteral("News"))
{
    QList<Item> items;
    for (int i = 0; i < n; ++i)
        items.append({QStringLiteral("%1 %2").arg(prefix).arg(i + 1),
                      QStringLiteral("March %1, 2012 10:%2:00").arg(i % 28 + 1).arg(i % 60, 2, 10, QLatin1Char('0')),
                      QStringLiteral("<p>body %1</p>").arg(i + 1)});
    return items;
}

class NewsGrid : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running against a server that does not listen.
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Fetches every few milliseconds: the first at once, then after Period cycles of StepMs.
    std::unique_ptr<TZKRSSNewsGrid> make(int timeoutMs = 5000, qint64 maxBody = 4 * 1024 * 1024, int period = 1)
    {
        TMarketGetThread::TSettings s;
        s.StepMs = 10;
        s.Period = period;
        s.TimeoutMs = timeoutMs;
        s.MaxBody = maxBody;
        auto grid = std::make_unique<TZKRSSNewsGrid>(nullptr, s);
        // The resources must be set before ApplyTitles, which takes the column titles from them. A
        // test that wants its own titles adds them to res before calling make().
        grid->SetSYSResources(&res);
        grid->ApplyTitles();
        grid->ApplyStandardLook();
        grid->SetFeedURL(NewsFeedURL(server.base(), 1));
        // Both signals are connected before any test switches the grid on, so the first result
        // cannot be missed. The grid is also the context object, so the connections end with it.
        QObject::connect(grid.get(), &TZKRSSNewsGrid::NewsPublished, grid.get(), [this](int n) { published << n; });
        QObject::connect(grid.get(), &TZKRSSNewsGrid::NewsFailed, grid.get(), [this, g = grid.get()](const QString &r) {
            failures << r;
            // The rows are counted at the moment of the failure, because a later good fetch would
            // hide that a failed one had cleared them.
            rowsAtFailure << g->DataRowCount();
        });
        return grid;
    }

    // Reads a column through GetDataCell, with a fresh string for each row so that no text carries
    // over from the row before.
    static QStringList column(const TZKRSSNewsGrid &g, int col)
    {
        QStringList texts;
        for (int r = 0; r < g.DataRowCount(); ++r) {
            QString t;
            g.GetDataCell(col, r, t);
            texts << t;
        }
        return texts;
    }

    // The grid keeps a pointer to res, and its connections write to the lists below. Each test
    // holds its grid in a local variable, which is destroyed before these members.
    TSYSResources res;
    FeedServer server;
    QList<int> published;
    QStringList failures;
    QList<int> rowsAtFailure;
};

TEST_F(NewsGrid, ThirtyItemsFillThirtyRowsInFeedOrder)
{
    server.queue(Answer::ok(rss(numbered(30))));
    auto grid = make();
    // Attached before the first fetch, so that it watches the rows being filled. In Warning mode
    // it logs a broken model rule instead of stopping the program.
    QAbstractItemModelTester tester(grid->GridModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(grid->DataColCount(), 2);
    EXPECT_EQ(grid->ColumnWidth(0) + grid->ColumnWidth(1), 500);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("时间"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题"));

    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !published.isEmpty(); }, 10000));
    EXPECT_EQ(server.paths.first(), "/CHS/news/content/xml/rss.xml");
    ASSERT_EQ(grid->DataRowCount(), 30);
    const QStringList titles = column(*grid, 1);
    EXPECT_EQ(titles.first(), "News 1");
    EXPECT_EQ(titles.last(), "News 30");
    EXPECT_EQ(column(*grid, 0).first(), "2012.03.01 10:00");
    // Row 29 is the second item after the days wrapped: day 2, minute 29.
    EXPECT_EQ(column(*grid, 0)[29], "2012.03.02 10:29");
    const TGridCell *cell = grid->GridModel()->Cell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->Picture.isNull());
    EXPECT_EQ(cell->PicturePos, TCellPicturePos::BeforeText);
}

TEST_F(NewsGrid, TitlesFromTheTextTable)
{
    // Only the title of column 1 is in the table, so column 0 must fall back to its built-in text.
    res.AddResource("TZKRSSNewsGrid", "TZKRSSNewsGrid_GridTitle(1)", "Headline", true);
    auto grid = make();
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Headline");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("时间"));
}

TEST_F(NewsGrid, ChineseTitlesAndCdataDescriptionsArriveExactly)
{
    const QList<Item> items = {
        {QStringLiteral("DJ 美元指数 & 欧元"), "March 5, 2012 14:30:00",
         QStringLiteral("<p>正文 &amp; <b>粗体</b>]]</p>")},
        {QStringLiteral("黄金价格"), "Mon, 05 Mar 2012 14:30:00 GMT", QStringLiteral("<p>第二条</p>")},
    };
    QByteArray body = rss(items);
    // The first "]]>" closes the section after the literal "]]", and a new section opens at once.
    // The reader must join both sections into one description.
    body.replace("]]</p>", "]]]]><![CDATA[</p>"); // a "]]" inside CDATA, split as a feed must
    server.queue(Answer::ok(body));
    auto grid = make();
    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !published.isEmpty(); }, 10000));
    EXPECT_EQ(column(*grid, 1), (QStringList{QStringLiteral(" 美元指数 & 欧元"), QStringLiteral("黄金价格")}));
    // A time that cannot be read leaves the cell empty; its title stays.
    EXPECT_EQ(column(*grid, 0), (QStringList{"2012.03.05 14:30", ""}));
    ASSERT_EQ(grid->Items().size(), 2);
    EXPECT_EQ(grid->Items()[0].Description, QStringLiteral("<p>正文 &amp; <b>粗体</b>]]</p>"));
    // The stored item keeps the agency prefix; only the text of the cell loses it.
    EXPECT_EQ(grid->Items()[0].Title, QStringLiteral("DJ 美元指数 & 欧元"));
}

TEST_F(NewsGrid, FailedFetchesKeepTheRowsAndTheNextGoodOneReplacesThem)
{
    QByteArray big = rss(numbered(200));
    // One good feed, then eight answers that must each fail in their own way, then a good one. The
    // rows of the first must survive all eight.
    server.queue(Answer::ok(rss(numbered(3))));
    server.queue(Answer::status_(404));
    server.queue(Answer::ok("<rss><channel><item><title>cut"));        // malformed
    server.queue(Answer::ok("<html><body>maintenance</body></html>")); // not a feed
    server.queue(Answer::stall());                                     // past the time-out
    server.queue(Answer::drip(rss(numbered(3)), 150));                 // too slow as a whole
    server.queue(Answer::ok(big));                                     // over the cap
    server.queue(Answer::closeEarly(rss(numbered(3)).left(100)));
    server.queue(Answer::status_(500));
    server.queue(Answer::ok(rss(numbered(2, "Fresh"))));
    // The same feed as the last queued one, so that fetches after the queue has run out add
    // neither failures nor other rows before the checks.
    server.setDefault(Answer::ok(rss(numbered(2, "Fresh"))));
    // A time-out of 1500 ms for the whole download and a cap of 8000 bytes on the body.
    auto grid = make(1500, 8000);
    // Makes sure that the big feed really exceeds the cap; otherwise it would count as a good one.
    ASSERT_GT(big.size(), 8000);
    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return published.size() >= 2; }, 30000)) << failures.join("\n").toStdString();
    EXPECT_EQ(published.first(), 3);
    EXPECT_EQ(failures.size(), 8) << failures.join("\n").toStdString();
    for (int rows : rowsAtFailure)
        EXPECT_EQ(rows, 3);
    EXPECT_EQ(column(*grid, 1), (QStringList{"Fresh 1", "Fresh 2"}));
}

TEST_F(NewsGrid, AnEmptyChannelLeavesNoRows)
{
    server.queue(Answer::ok(rss(numbered(4))));
    // A feed without items is a success and publishes 0, so the four rows go, unlike after a
    // failure.
    server.setDefault(Answer::ok(rss({})));
    auto grid = make();
    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return published.size() >= 2; }, 10000));
    EXPECT_EQ(published[0], 4);
    EXPECT_EQ(published[1], 0);
    EXPECT_EQ(grid->DataRowCount(), 0);
    EXPECT_TRUE(grid->Items().isEmpty());
    grid->ShowDetail(0); // no item: nothing opens
    EXPECT_EQ(grid->DetailForm(), nullptr);
}

TEST_F(NewsGrid, WithoutAnAddressNothingIsFetched)
{
    auto grid = make();
    // Replaces the address that make() has set, before the worker starts.
    grid->SetFeedURL(QString());
    grid->SetActive(true);
    // Cycles are counted without an address too. With a period of 1, several fetches would have
    // been due within five cycles.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return grid->RefreshThread()->Cycles() >= 5; }, 10000));
    EXPECT_EQ(grid->RefreshThread()->Downloads(), 0);
    EXPECT_TRUE(server.paths.isEmpty());
    // An address set later is used by the next fetch.
    server.setDefault(Answer::ok(rss(numbered(1))));
    grid->SetFeedURL(NewsFeedURL(server.base(), 0));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !published.isEmpty(); }, 10000));
    EXPECT_EQ(server.paths.first(), "/EN/news/content/xml/rss.xml");
}

TEST_F(NewsGrid, TheScheduleWaitsPeriodCyclesAfterTheFirstFetch)
{
    server.setDefault(Answer::ok(rss(numbered(1))));
    // With a period of 50 and steps of 10 ms, the second fetch comes about half a second after the
    // first.
    auto grid = make(5000, 1 << 20, 50);
    grid->SetActive(true);
    grid->SetActive(true); // a second start changes nothing
    ASSERT_TRUE(TestPeer::waitUntil([&] { return published.size() == 1; }, 10000));
    TMarketGetThread *worker = grid->RefreshThread();
    // Cycle 30 is well before cycle 51, so the schedule must not have let a second download
    // through yet. A second worker from the repeated SetActive would show in the request count
    // below.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return worker->Cycles() >= 30; }, 10000));
    EXPECT_EQ(worker->Downloads(), 1);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return published.size() == 2; }, 10000));
    // The second fetch comes in cycle 51 (the first one plus 50).
    EXPECT_GE(worker->Cycles(), 51);
    EXPECT_EQ(server.paths.size(), 2);
}

TEST_F(NewsGrid, SwitchingOffDuringAStallClosesTheConnection)
{
    server.queue(Answer::ok(rss(numbered(2))));
    server.setDefault(Answer::stall());
    // A time-out of a minute, far longer than the waits below, so a closed connection can only
    // come from switching off.
    auto grid = make(60000, 1 << 20, 1);
    grid->SetActive(true);
    // The second request has reached the server and gets no answer, so a download is in progress
    // when the grid is switched off.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.paths.size() == 2; }, 10000));
    grid->SetActive(false);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.clientCloses >= 1; }, 10000));
    // The aborted download is reported as one failure, and the rows of the first feed stay.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return failures.size() == 1; }, 10000));
    EXPECT_EQ(grid->DataRowCount(), 2);
    // The fetching goes on: the next download follows on schedule.
    EXPECT_TRUE(TestPeer::waitUntil([&] { return server.paths.size() >= 3; }, 10000));
}

TEST_F(NewsGrid, DestroyingTheGridDuringAStallAbortsAtOnce)
{
    server.setDefault(Answer::stall());
    auto grid = make(60000);
    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return server.paths.size() == 1; }, 10000));
    QElapsedTimer t;
    t.start();
    // The destructor has to abort the running download and end the worker before it returns.
    grid.reset();
    // Far below the minute of the time-out: the download was aborted, not waited for.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(TestPeer::waitUntil([&] { return server.clientCloses == 1; }, 10000));
    ASSERT_TRUE(TestPeer::settle()); // nothing posted for the grid that is gone arrives
    EXPECT_TRUE(published.isEmpty());
}

TEST_F(NewsGrid, DestroyingAGridThatNeverStartedIsQuiet)
{
    auto grid = make();
    // The grid was not switched on, so its destructor must cope without a fetch ever having begun.
    grid.reset();
    EXPECT_TRUE(server.paths.isEmpty());
}

TEST_F(NewsGrid, ArticlesOpenByDoubleClickAndKeepTheirTextUntilTheNextOne)
{
    server.queue(Answer::ok(rss({{QStringLiteral("第一条"), "March 5, 2012 14:30:00", QStringLiteral("<p>甲</p>")},
                                 {QStringLiteral("第二条"), "March 5, 2012 15:00:00", QStringLiteral("<p>乙</p>")}})));
    server.setDefault(
        Answer::ok(rss({{QStringLiteral("新的"), "March 6, 2012 09:00:00", QStringLiteral("<p>丙</p>")}})));
    // A million cycles of 10 ms are nearly three hours, so only the first fetch happens by itself.
    // The later change of the items comes from calling Publish directly.
    auto grid = make(5000, 1 << 20, 1000000);
    grid->resize(502, 300);
    grid->show();
    // The position for the double click comes from visualRect, which needs the window shown and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->SetActive(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return published.size() == 1; }, 10000));

    // A double click on the title of the second row.
    gridtest::DoubleClick(*grid, grid->visualRect(grid->model()->index(1, 1)).center());
    TFormNewsDetail *detail = grid->DetailForm();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->windowTitle(), QStringLiteral("市场新闻"));
    EXPECT_EQ(detail->size(), QSize(662, 488));
    // The label joins the time as the grid shows it and the title, with two spaces between them.
    EXPECT_EQ(detail->Label1->text(), QStringLiteral("2012.03.05 15:00  第二条"));
    EXPECT_EQ(detail->Viewer->toPlainText(), QStringLiteral("乙"));

    // A new publish leaves the shown article as it is.
    grid->Publish({TNewsItem{QStringLiteral("新的"), "March 6, 2012 09:00:00", QStringLiteral("<p>丙</p>")}});
    EXPECT_EQ(detail->Label1->text(), QStringLiteral("2012.03.05 15:00  第二条"));
    EXPECT_EQ(detail->Viewer->toPlainText(), QStringLiteral("乙"));

    // A double click in the article hides the window; the next item reuses it.
    QTest::mouseDClick(detail->Viewer->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(detail->isVisible());
    grid->ShowDetail(0);
    // The same window object is shown again, now filled from the list that Publish put in place.
    EXPECT_EQ(grid->DetailForm(), detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->Label1->text(), QStringLiteral("2012.03.06 09:00  新的"));
    EXPECT_EQ(detail->Viewer->toPlainText(), QStringLiteral("丙"));
}

TEST_F(NewsGrid, AnArticleLoadsNothingFromOutsideAndRunsNoScript)
{
    // The page tries a stylesheet, a script, a picture from the server, a local file and a link.
    // The addresses point to the test's own server, so any request would show up there.
    const QString html =
        QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"%1/style.css\"><script>document.write('ran')</script></head>"
            "<body><p>文章</p><img src=\"%1/picture.png\"><img src=\"file:///etc/hostname\">"
            "<a href=\"%1/link\">link</a></body></html>")
            .arg(server.base());
    // This grid is not switched on, so a request at the server could come only from the article.
    auto grid = make(5000, 1 << 20, 1000000);
    grid->Publish({TNewsItem{"t", "March 5, 2012 14:30:00", html}});
    grid->ShowDetail(0);
    TFormNewsDetail *detail = grid->DetailForm();
    ASSERT_NE(detail, nullptr);
    detail->grab(); // lays the article out, which asks for its resources
    // A click on the link goes nowhere.
    const QRect linkAt = detail->Viewer->cursorRect(detail->Viewer->document()->find("link"));
    QTest::mouseClick(detail->Viewer->viewport(), Qt::LeftButton, {}, linkAt.center());
    // Lets pending events run first, so that a request started by the layout or the click would be
    // recorded before the check.
    ASSERT_TRUE(TestPeer::settle());

    EXPECT_TRUE(server.paths.isEmpty()) << server.paths.join(' ').toStdString();
    // A lower bound, since the layout may ask for the same resource more than once.
    EXPECT_GE(detail->Viewer->RefusedResources(), 2);
    EXPECT_TRUE(detail->Viewer->toPlainText().contains(QStringLiteral("文章")));
    EXPECT_FALSE(detail->Viewer->toPlainText().contains("ran"));
    // Asks the document directly for the local picture, which proves that no data for it was
    // loaded or kept.
    EXPECT_FALSE(
        detail->Viewer->document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
}

// The run command's setting: the demo broker program's feed reaches the grid.
TEST_F(NewsGrid, ShowsTheDemoBrokersFeed)
{
    const QString program = QStringLiteral(VLM_BINARY_DIR "/bin/vlm-demo-broker");
    if (!QFileInfo::exists(program))
        VLM_PROJECT_PEER_MISSING("the demo broker is not built");
    QProcess broker;
    // With both channels merged, the line with the port is found whether the program writes it to
    // standard output or to standard error.
    broker.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose free ports, so runs side by side do not collide. The chosen
    // news port is then read from the program's output.
    broker.start(program,
                 {"--trade-port", "0", "--price-port", "0", "--history-port", "0", "--news-port", "0", "--exit-after",
                  "60", "--history-days", "1", "--quiet"});
    ASSERT_TRUE(broker.waitForStarted(5000));
    const QRegularExpression newsPort(QStringLiteral("news (\\d+)"));
    QByteArray output;
    QRegularExpressionMatch m;
    // The output is collected over all reads, because the line may arrive in pieces. The loop ends
    // at the first match, or when nothing more comes within ten seconds.
    while (!m.hasMatch() && broker.waitForReadyRead(10000))
        m = newsPort.match(QString::fromUtf8(output += broker.readAll()));
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();

    auto grid = make();
    grid->SetFeedURL(NewsFeedURL(QStringLiteral("127.0.0.1:") + m.captured(1), 1));
    grid->SetActive(true);
    // The result is kept and the broker stopped before it is checked, since a failing ASSERT_TRUE
    // leaves the test at once and would skip the orderly stop.
    const bool shown = TestPeer::waitUntil([&] { return !published.isEmpty(); }, 10000);
    broker.terminate();
    broker.waitForFinished(5000);
    ASSERT_TRUE(shown) << failures.join("\n").toStdString();
    EXPECT_EQ(grid->DataRowCount(), 6);
    EXPECT_EQ(column(*grid, 1).first(), QStringLiteral(" 美元指数小幅走高"));
    // An empty cell does not match the pattern, so each date of the demo feed must be readable.
    for (const QString &time : column(*grid, 0))
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}$")).match(time).hasMatch())
            << time.toStdString();
}

} // namespace
