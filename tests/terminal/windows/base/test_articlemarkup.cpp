// The reduction of outside markup to the article subset: what is kept, what becomes text, and
// the caps on size and nesting, checked on the reduced text and on the document Qt builds from it.
#include "public/textbreaks.h"
#include "terminal/windows/base/articlemarkup.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// One input with the exact reduced text and the number of dropped resources it must give. The text
// is compared for full equality, so the lower case of tags, the closing tags added and the
// escaping all count, not only what is visible.
struct MarkupCase
{
    const char *name;
    QString html;
    QString reduced;
    int dropped;
};

TEST(ArticleMarkup, KeepsTheArticleTagsAndTurnsTheRestIntoText)
{
    // The last value counts outside resources taken out, not tags removed. A picture plus a style
    // sheet link gives 2, and a style attribute plus a style element also gives 2, while a script,
    // a title, a comment or a link address leaves it at 0.
    const MarkupCase cases[] = {
        {"plain text", "Dow up 1%", "Dow up 1%", 0},
        {"kept tags lose their attributes", "<P class=x onclick=\"y()\">a<BR/>b</P><b>c</b><i>d</i><u>e</u>",
         "<p>a<br>b</p><b>c</b><i>d</i><u>e</u>", 0},
        {"strong, em and lists", "<strong>s</strong><em>e</em><ul><li>1<li>2</ul><ol><li>3</li></ol>",
         "<strong>s</strong><em>e</em><ul><li>1</li><li>2</li></ul><ol><li>3</li></ol>", 0},
        {"a simple table", "<table width=100%><tr><td>a<td>b<tr><th>c</table>",
         "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>a</td><td>b</td></tr><tr><th>c</th>"
         "</tr></table>",
         0},
        {"pictures and style sheets go", "<img src=\"/tmp/x\">a<link rel=stylesheet href=\"file:///x.css\">b", "ab", 2},
        {"style addresses go", "<p style=\"background:url(/etc/passwd)\">a</p><style>p{background:url(x)}</style>",
         "<p>a</p>", 2},
        {"links keep their text only", "<a href=\"javascript:alert(1)\">read</a> on", "read on", 0},
        {"scripts, titles and comments go", "<script>document.write('x')</script><title>t</title><!-- c -->ok", "ok",
         0},
        {"unknown tags keep their text", "<div><span><font color=red>x</font></span></div><h1>h</h1>", "xh", 0},
        {"cells outside a row, rows outside a table", "<td>a</td><tr>b</tr><li>c", "ab<li>c</li>", 0},
        {"a lone < and a stray >", "1 < 2 > 0 <3 and <", "1 &lt; 2 &gt; 0 &lt;3 and &lt;", 0},
        {"a tag without end is text", "a <b c", "a &lt;b c", 0},
        {"entities stay, a bare & is escaped", "&lt;img src=x&gt; &amp; &#x41; &#66; AT&T",
         "&lt;img src=x&gt; &amp; &#x41; &#66; AT&amp;T", 0},
        {"stray end tags are ignored", "</p>a</b></table>", "a", 0},
        {"open tags are closed at the end", "<ul><li><b>x", "<ul><li><b>x</b></li></ul>", 0},
        {"declarations go", "<!DOCTYPE html><?xml version=\"1.0\"?><html><body>x</body></html>", "x", 0},
        {"a comment without end hides the rest", "a<!-- b <img src=/x>", "a", 0},
        {"control characters become blanks", QString("a") + QChar(1) + "b", "a b", 0},
    };
    for (const MarkupCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TArticleMarkup m = ReduceArticleMarkup(c.html);
        EXPECT_EQ(m.Html, c.reduced);
        EXPECT_EQ(m.DroppedResources, c.dropped);
        // Cut stands for text lost to the size cap. Removing tags, scripts or pictures must not
        // set it, however much of the input goes.
        EXPECT_FALSE(m.Cut);
    }
}

TEST(ArticleMarkup, FontSettingsOnlyWhenAskedAndOnlyPlainValues)
{
    // The first font tag has values that may stay. In the second each one is bad in its own way:
    // the colour runs on after a semicolon, the size is 99 and the face holds a <. Each value is
    // refused by itself, so the tag stays but ends up bare, and style and class go from the first
    // tag too.
    const QString html = QStringLiteral("<font color=\"#FF0000\" size=3 face='宋体, Arial' "
                                        "style=\"x:url(/y)\" class=z>a</font><font color=\"red;x:url(/y)\" "
                                        "size=99 face=\"a<b\">b</font>");
    // Without the second argument font tags are treated like unknown tags: only their text is
    // left.
    EXPECT_EQ(ReduceArticleMarkup(html).Html, "ab");
    EXPECT_EQ(ReduceArticleMarkup(html, true).Html,
              QStringLiteral("<font color=\"#FF0000\" size=\"3\" face=\"宋体, Arial\">a</font><font>b</font>"));
}

// Walks the frame tree and adds 1 only where a child frame is a table; other frames pass the depth
// on unchanged. One table in the root frame gives 1, and a table inside a cell of it gives 2.
int DeepestTable(QTextFrame *frame, int depth = 0)
{
    int deepest = depth;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, DeepestTable(child, depth + (qobject_cast<QTextTable *>(child) ? 1 : 0)));
    return deepest;
}

// Tracks the open elements of reduced markup and returns the highest number open at once. For
// <ul><li><b>x</b></li></ul> the depth runs 1, 2, 3, 2, 1, 0 and the result is 3.
int DeepestElement(const QString &html)
{
    // Matches lower case names only, so it suits the reduced text and not raw input.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
    int depth = 0, deepest = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A line break has no end tag. Counted as an opening tag, it would leave the depth above 0
        // at the end.
        if (m.captured(2) == QLatin1String("br"))
            continue;
        depth += m.captured(1).isEmpty() ? 1 : -1;
        deepest = qMax(deepest, depth);
    }
    // This has to be an EXPECT: a fatal ASSERT returns without a value and does not compile in a
    // function that returns int.
    EXPECT_EQ(depth, 0) << "every element is closed";
    return deepest;
}

TEST(ArticleMarkup, NestingIsCappedAndTablesStayFlat)
{
    struct Case
    {
        const char *name;
        QString html;
    };
    // Puts the word "deep" inside the innermost element, so finding it later shows that the cap
    // drops tags but not their text. An empty close string gives input whose elements are never
    // closed.
    auto repeat = [](const char *open, const char *close, int n) {
        return QString::fromLatin1(open).repeated(n) + "deep" + QString::fromLatin1(close).repeated(n);
    };
    // Each table level opens three elements and each list level two, so 3,000 tables are 9,000
    // open elements and 2,000 lists are 4,000.
    const Case cases[] = {
        {"24 nested tables", repeat("<table><tr><td>", "</td></tr></table>", 24)},
        {"3,000 nested tables", repeat("<table><tr><td>", "</td></tr></table>", 3000)},
        {"3,000 nested tables never closed", repeat("<table><tr><td>", "", 3000)},
        {"2,000 nested lists", repeat("<ul><li>", "</li></ul>", 2000)},
        {"10,000 nested bold", repeat("<b>", "</b>", 10000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TArticleMarkup m = ReduceArticleMarkup(c.html);
        EXPECT_LE(DeepestElement(m.Html), MaxArticleNesting);
        QTextDocument doc;
        // Counting tags is not enough, because Qt builds its own tree from them. The table depth
        // is therefore measured on the finished document, where a table inside a table would give
        // 2.
        doc.setHtml(m.Html);
        EXPECT_LE(DeepestTable(doc.rootFrame()), 1);
        EXPECT_TRUE(doc.toPlainText().contains("deep"));
    }
}

// Plain text as the article markup writes it: BreakLongRuns, with a new paragraph as an empty
// division.
QString Broken(const QString &text)
{
    // Every line feed becomes a division, including one already in the input, so callers pass text
    // without line feeds of its own.
    return BreakLongRuns(text).replace(u'\n', QStringLiteral("<div></div>"));
}

// Runs without a break opportunity get one every MaxUnbrokenRun characters of what the reader
// sees: tags inside a run do not end it, an entity counts as one character and is never split,
// and a space does end it.
TEST(ArticleMarkup, LongRunsGetBreakOpportunitiesOutsideTagsAndEntities)
{
    const QString zw{QChar(ZeroWidthSpace)};
    // One short of the 200 characters a run may have. The next visible character fills the run and
    // the one after it needs a break first: in a199 + <b>bc</b>, b is number 200 and c number 201,
    // so the break falls between them, inside the bold element.
    const QString a199(199, u'a');
    struct Case
    {
        const char *name;
        QString in;
        QString out;
    };
    // A cell tag outside a table writes nothing, so 4,000 and 200 characters join into one run of
    // 4,200. In the table case the new paragraph closes cell, row and table; the later cell tags
    // then stand outside a table and b joins the run, as character 5,001. The replace there
    // changes every division, so the expected text relies on that run having just one. The words
    // make 10,000 characters and stay whole, because each space starts a new run.
    const Case cases[] = {
        {"a run of the bound stays", QString(200, u'a'), QString(200, u'a')},
        {"one more is broken", QString(201, u'a'), QString(200, u'a') + zw + u'a'},
        {"a tag does not end a run", a199 + QStringLiteral("<b>bc</b>"),
         a199 + QStringLiteral("<b>b") + zw + QStringLiteral("c</b>")},
        {"an entity is one character, never split", a199 + QStringLiteral("x&amp;&#38;"),
         a199 + u'x' + zw + QStringLiteral("&amp;&#38;")},
        {"an escaped > counts as one", a199 + QStringLiteral(">>"),
         a199 + QStringLiteral("&gt;") + zw + QStringLiteral("&gt;")},
        {"a space ends a run", a199 + QStringLiteral(" ") + a199, a199 + QStringLiteral(" ") + a199},
        // Past MaxRunInOneBlock a run without a space goes on in a new paragraph (an empty
        // division keeps the open elements); paragraphs and cells that are written end a run.
        {"a run past the paragraph bound goes on in a new paragraph", QString(5000, u'a'), Broken(QString(5000, u'a'))},
        {"a new paragraph ends the run",
         QStringLiteral("<p>") + QString(4000, u'a') + QStringLiteral("<p>") + QString(4000, u'a'),
         QStringLiteral("<p>") + Broken(QString(4000, u'a')) + QStringLiteral("</p><p>") + Broken(QString(4000, u'a'))
             + QStringLiteral("</p>")},
        {"a cell taken out does not end the run", QString(4000, u'a') + QStringLiteral("<td>") + QString(200, u'a'),
         Broken(QString(4200, u'a'))},
        {"a table holding such a run ends there",
         QStringLiteral("<table><tr><td>") + QString(5000, u'a') + QStringLiteral("</td><td>b</td></tr></table>"),
         QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>")
             + Broken(QString(5000, u'a') + u'b')
                   .replace(QStringLiteral("<div></div>"), QStringLiteral("</td></tr></table><div></div>"))},
        {"words are never cut into paragraphs", QStringLiteral("word ").repeated(2000),
         QStringLiteral("word ").repeated(2000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReduceArticleMarkup(c.in).Html, c.out);
    }
}

TEST(ArticleMarkup, LongTextIsCutWithoutSplittingACharacter)
{
    // The emoji takes two UTF-16 units. With MaxArticleChars - 1 letters before it, its first half
    // would still fit and its second would not, so the whole character goes and the result is one
    // unit shorter than the cap.
    const QString longText = QString(MaxArticleChars - 1, u'a') + QStringLiteral("😀tail");
    const TArticleMarkup m = ReduceArticleMarkup(longText);
    EXPECT_TRUE(m.Cut);
    // The unbroken run gets its breaks; nothing else.
    EXPECT_EQ(m.Html, Broken(QString(MaxArticleChars - 1, u'a')));
    // Text of exactly the cap is still whole; cutting starts with one unit more.
    const TArticleMarkup exact = ReduceArticleMarkup(QString(MaxArticleChars, u'b'));
    EXPECT_FALSE(exact.Cut);
    EXPECT_EQ(exact.Html, Broken(QString(MaxArticleChars, u'b')));
}

} // namespace
