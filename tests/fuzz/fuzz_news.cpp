// libs: vlm_public vlm_demobroker Qt6::Widgets
// sources: terminal/windows/base/articlemarkup.cpp terminal/windows/base/offlinetextbrowser.cpp terminal/windows/news/newsformat.cpp terminal/windows/news/rssfeed.cpp tests/support/fifowatch.cpp
// The news feed comes from an open web address: the feed reader, the publication dates and the
// title rule must take any bytes without crashing, and a feed that reads keeps its items. Every
// article is reduced and laid out in the closed document as the article window does it: nothing
// it names may be opened (the text "@PIPE@" in an input stands for a watched named pipe, which
// the seeds name in pictures, style sheets and backgrounds), no element nests deeper than the
// cap, and a title stays one capped line without direction controls.
#include "terminal/windows/base/articlemarkup.h"
#include "terminal/windows/base/offlinetextbrowser.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/rssfeed.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/fifowatch.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/newsserver.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_scratch;
std::unique_ptr<vlmtest::FifoWatch> g_pipe;

int Deepest(const QString &Html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
    int depth = 0, deepest = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) == QLatin1String("br"))
            continue;
        depth += m.captured(1).isEmpty() ? 1 : -1;
        deepest = qMax(deepest, depth);
    }
    return deepest;
}

// The article as the article window (and, with fonts, the about box) shows it.
void ShowArticle(const QString &Html, bool KeepFont)
{
    const TArticleMarkup m = ReduceArticleMarkup(Html, KeepFont);
    vlmfuzz::Check(Deepest(m.Html) <= MaxArticleNesting, "an element nests deeper than the cap");
    TOfflineDocument doc;
    doc.setHtml(m.Html);
    (void)doc.documentLayout()->documentSize();
}

void CheckTitle(const QString &Title)
{
    const QString line = NewsTitleLine(StripAgencyPrefix(Title));
    vlmfuzz::Check(line.size() <= MaxNewsTitleChars, "a title longer than the cap");
    for (const QChar c : line)
        vlmfuzz::Check(!(c.unicode() >= 0x202A && c.unicode() <= 0x202E) && c != u'\n',
                       "a title keeps a direction control or a line break");
}

} // namespace

// The font configuration that the never-destroyed application keeps.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process and never destroyed: torn down among the exit handlers it
    // crashes in Qt's context clean-up. What it holds (the font configuration) is reported below
    // as reachable, not as a leak.
    static QGuiApplication *const app = new QGuiApplication(*argc, *argv);
    (void)app;
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        const BrokerClock clock;
        const NewsServer feeds(clock);
        const QByteArray pictures =
            "<p>a<img src=\"@PIPE@\"><img src=\"file://@PIPE@\"><img src=\"qrc:@PIPE@\"></p>"
            "<link rel=\"stylesheet\" href=\"@PIPE@\"><table background=\"@PIPE@\"><tr><td "
            "style=\"background:url(@PIPE@)\">b</td></tr></table><style>@import url(@PIPE@);</style>";
        const QByteArray nested =
            QByteArray("<table><tr><td>").repeated(30) + "x" + QByteArray("</td></tr></table>").repeated(30);
        auto item = [](const QByteArray &Title, const QByteArray &Body) {
            return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss "
                   "version=\"2.0\"><channel><title>t</title><item><title>"
                + Title + "</title><pubDate>March 5, 2012 14:30:00</pubDate><description><![CDATA[" + Body
                + "]]></description></item></channel></rss>";
        };
        return std::vector<QByteArray>{
            feeds.Feed("/CHS/news/content/xml/rss.xml"),
            feeds.Feed("/EN/news/content/xml/rss.xml"),
            item("DJ \xe2\x80\xae title", pictures),
            item("nested", nested),
            item("<b>fonts</b>", "<font color=red size=3 face=\"x\" style=\"url(@PIPE@)\">f</font><ul><li>1<li>2</ul>"),
        };
    });
    g_scratch = std::make_unique<QTemporaryDir>();
    g_pipe = std::make_unique<vlmtest::FifoWatch>(g_scratch->filePath(QStringLiteral("pipe")));
    vlmfuzz::Check(g_pipe->made(), "the watched pipe cannot be made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = vlmfuzz::Bytes(data, size);
    const QByteArray feed = QByteArray(bytes).replace("@PIPE@", g_pipe->path().toUtf8());

    TNewsItems items{TNewsItem{QStringLiteral("kept"), {}, {}}};
    QString error;
    if (ParseRssFeed(feed, items, error)) {
        for (const TNewsItem &item : items) {
            (void)NewsTimeText(item.PubDate);
            CheckTitle(item.Title);
            ShowArticle(item.Description, false);
        }
    } else if (items.size() != 1 || items[0].Title != QLatin1String("kept")) {
        vlmfuzz::Fail("a failed read changed the items");
    }

    const QString text = QString::fromUtf8(feed);
    int64_t unix = 0;
    if (ParseNewsDate(text, unix) && NewsTimeText(text).isEmpty())
        vlmfuzz::Fail("a date that reads has no time cell");
    CheckTitle(text);
    ShowArticle(text, true);
    (void)NewsFeedURL(text, 1);
    vlmfuzz::Check(g_pipe->opened() == 0, "an article opened a file it names");
    return 0;
}
