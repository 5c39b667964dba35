// The pure parts of the news: publication dates, the agency prefix of titles, the feed's
// address and settings, the fetch schedule and the feed reader.
#include "public/gbktext.h"
#include "terminal/windows/news/marketgetthread.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/rssfeed.h"
#include "tests/support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each date part falls back by itself, while an unreadable time empties the whole cell. A year
// that is no integer becomes 2011, but "March 5, 5" holds a readable number and is not replaced,
// so it comes out empty. Seconds are read but dropped from the cell, not rounded: 23:59:59 shows
// as 23:59.
TEST(NewsDate, ReadsTheFeedsFormatAndFallsBackPartByPart)
{
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"March 5, 2012 14:30:00", "2012.03.05 14:30"},
        {"  march 5, 2012 9:05:00 ", "2012.03.05 09:05"},
        {"DECEMBER 31, 1999 23:59:59", "1999.12.31 23:59"},
        {"March 5, 2012 2:30 PM", "2012.03.05 14:30"},
        {"March 5, 2012 12:10 am", "2012.03.05 00:10"},
        {"Foo 5, 2012 14:30:00", "2012.01.05 14:30"},   // unknown month: January
        {"March 2012 14:30:00", "2012.03.01 14:30"},    // no comma: day 1
        {"March x, 2012 14:30:00", "2012.03.01 14:30"}, // day no number: 1
        {"March 5, abc 14:30:00", "2011.03.05 14:30"},  // bad year: 2011
        // Times that cannot be read, and dates that do not exist: an empty cell.
        {"Mon, 05 Mar 2012 14:30:00 GMT", ""},
        {"March 5, 2012", ""},
        {"March 5, 2012 25:00:00", ""},
        {"March 5, 2012 14:60", ""},
        {"February 30, 2012 10:00:00", ""},
        {"March 5, 5 10:00:00", ""},
        {"March 5, 99999999999 10:00:00", "2011.03.05 10:00"}, // no integer: 2011
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NewsTimeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(NewsDate, IsReadWithoutAnyZoneShift)
{
    // Starts at -1 so that the 1 checked below can only come from the parser.
    int64_t unix = -1;
    ASSERT_TRUE(ParseNewsDate("January 1, 1970 00:00:01", unix));
    EXPECT_EQ(unix, 1);
    ASSERT_TRUE(ParseNewsDate("March 5, 2012 14:30:00", unix));
    // 15404 days from 1970 to March 5, 2012 make 1330905600 seconds, and 14:30 adds 52200. Reading
    // the text as local time would move this value on any machine outside UTC.
    EXPECT_EQ(unix, 1330957800);
    // A value no earlier call produced, to show that a failed parse leaves the caller's variable
    // untouched.
    unix = 77;
    EXPECT_FALSE(ParseNewsDate("March 5, 2012 noon", unix));
    EXPECT_EQ(unix, 77);
}

// The position of "DJ" is counted in GBK bytes, not in QString characters. In "中文DJ" it is the
// third character but the fifth byte, so the title stays whole; counting characters would strip
// it. When the prefix does go, everything before it goes too, and the space after it stays.
TEST(NewsTitle, AgencyPrefixGoesOnlyNearTheStart)
{
    const struct
    {
        const char16_t *title, *shown;
    } cases[] = {
        {u"DJ Dollar", u" Dollar"},
        {u"DJDollar", u"Dollar"},
        {u"abcDJ rest", u" rest"},        // first "DJ" at the fourth byte: five go
        {u"abcdDJ rest", u"abcdDJ rest"}, // at the fifth: whole
        {u"dj x", u"dj x"},               // case-sensitive
        {u"Dollar", u"Dollar"},
        {u"", u""},
        {u"x DJ y DJ z", u" y DJ z"},     // only the first occurrence counts
        {u"中DJ 美元", u" 美元"},         // one Chinese character is two bytes: "DJ" at byte 3
        {u"中文DJ 美元", u"中文DJ 美元"}, // two of them: "DJ" at byte 5
        {u"a中DJ", u""},                  // "DJ" at byte 4
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripAgencyPrefix(QString::fromUtf16(c.title)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.title).toStdString();
}

// Each line break, tab or separator turns into one space of its own, so "\r\n" leaves two.
// Direction controls vanish without leaving a space.
TEST(NewsTitle, OneLineWithoutDirectionControlsAndCapped)
{
    const QString longTitle = QString(20000, u'长');
    // The ellipsis counts towards the cap, so one character less of the title is kept.
    const QString cut = QString(MaxNewsTitleChars - 1, u'长') + QChar(0x2026);
    const struct
    {
        QString title, shown;
    } cases[] = {
        {QStringLiteral("Dollar rises"), QStringLiteral("Dollar rises")},
        {QStringLiteral("美元\u202E指数\u202C走高"), QStringLiteral("美元指数走高")}, // right-to-left override
        {QStringLiteral("\u202Aa\u202Bb\u202Dc\u2066d\u2067e\u2068f\u2069\u200E\u200F\u061Cg"),
         QStringLiteral("abcdefg")}, // embeddings, isolates, marks
        {QStringLiteral("line one\r\nline two\ttab\u2028x\u0085y"), QStringLiteral("line one  line two tab x y")},
        {QStringLiteral("<img src=\"/tmp/x\">"), QStringLiteral("<img src=\"/tmp/x\">")}, // text stays text
        {longTitle, cut},
        {QString(MaxNewsTitleChars, u'x'), QString(MaxNewsTitleChars, u'x')},
        {QString(MaxNewsTitleChars - 2, u'x') + QStringLiteral("😀😀"),
         QString(MaxNewsTitleChars - 2, u'x') + QChar(0x2026)},
        {QString(), QString()},
    };
    // In the emoji case each emoji takes two UTF-16 units, so the title is two units over the cap.
    // Cutting at MaxNewsTitleChars - 1 would split the first pair; the whole emoji is dropped
    // instead, and the result is one unit shorter than the cap.
    for (const auto &c : cases) {
        const QString shown = NewsTitleLine(c.title);
        EXPECT_EQ(shown, c.shown) << c.title.left(40).toStdString();
        EXPECT_LE(shown.size(), MaxNewsTitleChars);
    }
}

TEST(NewsAddress, PathByLanguageAndHostForms)
{
    // Only language 1 selects the CHS path; 0 and 2 both get EN.
    EXPECT_EQ(NewsFeedURL("news.example.com", 1), "http://news.example.com/CHS/news/content/xml/rss.xml");
    EXPECT_EQ(NewsFeedURL("news.example.com", 0), "http://news.example.com/EN/news/content/xml/rss.xml");
    EXPECT_EQ(NewsFeedURL("news.example.com", 2), "http://news.example.com/EN/news/content/xml/rss.xml");
    // Outer spaces and the closing slash go, while the given scheme and port stay. A host without
    // a scheme gets http.
    EXPECT_EQ(NewsFeedURL(" http://127.0.0.1:4794/ ", 1), "http://127.0.0.1:4794/CHS/news/content/xml/rss.xml");
    EXPECT_EQ(NewsFeedURL("https://n.example.com", 0), "https://n.example.com/EN/news/content/xml/rss.xml");
    // Only http and https with a host behind them make an address. Everything else gives an empty
    // one, which the grid takes as nothing to fetch.
    for (const char *host : {"", "   ", "ftp://n.example.com", "file:///etc", "http://"})
        EXPECT_TRUE(NewsFeedURL(host, 1).isEmpty()) << host;
}

TEST(NewsAddress, HostComesFromTheInstallationsSettings)
{
    vlmtest::ScratchDir dir;
    // No settings file exists yet in the new directory, and that reads as an empty host rather
    // than an error.
    EXPECT_TRUE(ReadNewsHost(dir.path()).isEmpty());
    QFile f(dir.file("vlmterm.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The wrong Host stands first and in another section, so a reader that ignores sections would
    // return it. The space after the address must be trimmed.
    f.write("[Other]\nHost=wrong\n[news]\nhost = http://127.0.0.1:4794 \n");
    // Closing flushes the buffered text to disk before ReadNewsHost opens the file itself.
    f.close();
    EXPECT_EQ(ReadNewsHost(dir.path()), "http://127.0.0.1:4794");
}

TEST(NewsSchedule, FirstCycleThenAfter900ThenEvery901)
{
    TNewsSchedule schedule;
    QList<int> fetching;
    // Step is called once per cycle, since the call itself moves the schedule on. The first gap is
    // 900 cycles (1 to 901), the later ones 901 (901 to 1802 to 2703).
    for (int cycle = 1; cycle <= 3000; ++cycle)
        if (schedule.Step())
            fetching.append(cycle);
    EXPECT_EQ(fetching, (QList<int>{1, 901, 1802, 2703}));
}

// Wraps items in the smallest complete feed. They are pasted in as they are, so a caller must
// escape its text, or can break the XML on purpose.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>t</title>" + items
        + "</channel></rss>";
}

TEST(RssFeed, ItemsInOrderWithTextAndCdata)
{
    // Three shapes of item: a description in CDATA, one with escaped markup next to an unknown
    // nested element, and an empty element that must still count as an item.
    const QByteArray xml = feed(
        QStringLiteral("<item><title>美元 &amp; 欧元</title><link>x</link><pubDate>March 5, 2012 14:30:00</pubDate>"
                       "<description><![CDATA[<p>正文 &amp; <b>粗体</b></p>]]></description></item>"
                       "<item><title>Second</title><description>&lt;p&gt;escaped&lt;/p&gt;</description><extra><a>1</"
                       "a></extra></item>"
                       "<item/>")
            .toUtf8());
    TNewsItems items;
    QString error;
    ASSERT_TRUE(ParseRssFeed(xml, items, error)) << error.toStdString();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].Title, QStringLiteral("美元 & 欧元"));
    EXPECT_EQ(items[0].PubDate, "March 5, 2012 14:30:00");
    // Inside CDATA "&amp;" is plain text and stays, whereas the title's "&amp;" above is decoded.
    // The description is HTML, so its own entities are left for the viewer.
    EXPECT_EQ(items[0].Description, QStringLiteral("<p>正文 &amp; <b>粗体</b></p>"));
    EXPECT_EQ(items[1].Title, "Second");
    EXPECT_EQ(items[1].Description, "<p>escaped</p>");
    EXPECT_TRUE(items[1].PubDate.isEmpty());
    EXPECT_TRUE(items[2].Title.isEmpty());
}

TEST(RssFeed, AnEmptyChannelHasNoItems)
{
    // The list starts filled, to show that a good but empty feed clears it; a failed parse must
    // leave it alone.
    TNewsItems items{TNewsItem{"old", "", ""}};
    QString error;
    ASSERT_TRUE(ParseRssFeed(feed(""), items, error));
    EXPECT_TRUE(items.isEmpty());
}

TEST(RssFeed, AnythingNotWellFormedFailsAndLeavesTheItems)
{
    // The last entry is cut inside the opening channel tag: the XML declaration takes 38 bytes and
    // the rss tag 19, so byte 60 ends at "<ch".
    const QByteArray bad[] = {
        "",
        "not xml at all",
        feed("<item><title>a</title></item>").replace("</channel>", ""), // unclosed
        feed("<item><title>a</titel></item>"),
        feed("<item><title>a</title></item>") + "<trailing/>", // a second root
        "<html><body>404</body></html>",                       // not a feed
        feed("<item><title>&undefined;</title></item>"),
        feed("<item><title>a</title></item>").left(60), // cut short
    };
    for (const QByteArray &xml : bad) {
        // Filled anew for every input, so that one bad feed that does change the list cannot
        // affect the next check.
        TNewsItems items{TNewsItem{"kept", "", ""}};
        QString error;
        EXPECT_FALSE(ParseRssFeed(xml, items, error)) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].Title, "kept");
    }
}

TEST(RssFeed, EntityExpansionIsBounded)
{
    // Nested entities that would expand to gigabytes.
    QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity refers ten times to the one before it. "a" holds 10 characters, "b" stands for
    // 100, and "j", after nine such steps, for 10^10. The document is well formed, so only a limit
    // on expansion can make the parser refuse it.
    for (char c = 'b'; c <= 'j'; ++c)
        xml += "<!ENTITY " + QByteArray(1, c) + " \""
            + QByteArray(10, '&').replace("&", "&" + QByteArray(1, char(c - 1)) + ";") + "\">";
    xml += "]><rss><channel><item><title>&j;</title></item></channel></rss>";
    TNewsItems items;
    QString error;
    EXPECT_FALSE(ParseRssFeed(xml, items, error));
}

} // namespace
