// Break opportunities in long unbroken runs of outside text.
#include <gtest/gtest.h>

#include "public/textbreaks.h"

#include <QStringList>

namespace {

const QChar Zw(ZeroWidthSpace);

// The longest stretch between break opportunities (spaces, zero-width spaces, ideographs).
qsizetype LongestRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == Zw || c.script() == QChar::Script_Han)
            run = 0;
        else
            longest = std::max(longest, ++run);
    }
    return longest;
}

QString Without(QString text)
{
    return text.remove(Zw);
}

} // namespace

TEST(TextBreaks, RunsLongerThanTheBoundGetABreakAndNothingElseChanges)
{
    const QString pair = QString::fromUtf8("😀"); // two UTF-16 units
    struct Case
    {
        const char *name;
        QString text;
        qsizetype bound;
        QString expected;
        qsizetype blockBound = MaxRunInOneBlock;
    };
    const Case cases[] = {
        {"empty", {}, 4, {}},
        {"short words stay", QStringLiteral("ab cd\tef\ngh"), 2, QStringLiteral("ab cd\tef\ngh")},
        {"exactly the bound stays", QStringLiteral("abcd"), 4, QStringLiteral("abcd")},
        {"one over gets one", QStringLiteral("abcde"), 4, QStringLiteral("abcd") + Zw + u'e'},
        {"every bound", QStringLiteral("abcdefghij"), 3,
         QStringLiteral("abc") + Zw + QStringLiteral("def") + Zw + QStringLiteral("ghi") + Zw + u'j'},
        {"a space starts a new run", QStringLiteral("abc defg"), 3, QStringLiteral("abc def") + Zw + u'g'},
        {"a zero-width space already there counts", QStringLiteral("ab") + Zw + QStringLiteral("cdef"), 3,
         QStringLiteral("ab") + Zw + QStringLiteral("cde") + Zw + u'f'},
        {"a surrogate pair is never split", QStringLiteral("ab") + pair + pair, 3,
         QStringLiteral("ab") + pair + Zw + pair},
        {"a bound below one is one", QStringLiteral("abc"), 0, QStringLiteral("a") + Zw + u'b' + Zw + u'c'},
        // Past the paragraph bound a run without a space goes on in a new line.
        {"a run past the paragraph bound goes on in a new line", QStringLiteral("abcdefghij"), 2,
         QStringLiteral("ab") + Zw + QStringLiteral("cd\nef") + Zw + QStringLiteral("gh\nij"), 4},
        {"exactly the paragraph bound stays one line", QStringLiteral("abcd"), 2,
         QStringLiteral("ab") + Zw + QStringLiteral("cd"), 4},
        {"text with spaces is never cut into lines", QStringLiteral("abc abc abc"), 2,
         QStringLiteral("ab") + Zw + QStringLiteral("c ab") + Zw + QStringLiteral("c ab") + Zw + u'c', 4},
        {"a zero-width space does not end the paragraph's run", QStringLiteral("ab") + Zw + QStringLiteral("cde"), 2,
         QStringLiteral("ab") + Zw + QStringLiteral("c\nde"), 4},
        {"a new line never splits a surrogate pair", QStringLiteral("ab") + pair + u'c', 3,
         QStringLiteral("ab") + pair + QStringLiteral("\nc"), 3},
        {"a paragraph bound under the bound is the bound", QStringLiteral("abcde"), 2, QStringLiteral("ab\ncd\ne"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BreakLongRuns(c.text, c.bound, c.blockBound), c.expected);
    }
}

TEST(TextBreaks, ALongRunIsBrokenEveryBoundAndKeepsItsText)
{
    const QString run(256 * 1024, u'x');
    const QString broken = BreakLongRuns(run);
    EXPECT_EQ(LongestRun(broken), MaxUnbrokenRun);
    const QStringList lines = broken.split(u'\n');
    EXPECT_EQ(lines.size(), (run.size() - 1) / MaxRunInOneBlock + 1);
    for (const QString &line : lines)
        EXPECT_EQ(Without(line).size(), MaxRunInOneBlock);
    EXPECT_EQ(Without(QString(broken).remove(u'\n')), run);

    // Mixed text: words, one long run, Chinese, and the run counter carried across.
    const QString mixed = QStringLiteral("word ") + QString(450, u'y') + QStringLiteral(" 黄金") + QString(300, u'金');
    const QString out = BreakLongRuns(mixed);
    EXPECT_LE(LongestRun(out), MaxUnbrokenRun);
    EXPECT_EQ(Without(out), mixed);

    // A line may end after any Chinese or Japanese character: a long paragraph of them is left as
    // it is, and a Latin run after one counts from there.
    const QString chinese = QStringLiteral("黄金价格今日小幅上涨，かなカナ").repeated(2000);
    EXPECT_EQ(BreakLongRuns(chinese), chinese);
    EXPECT_EQ(BreakLongRuns(QStringLiteral("金abcd金abcd"), 4), QStringLiteral("金abcd金abcd"));
    EXPECT_EQ(BreakLongRuns(QStringLiteral("金abcde"), 4), QStringLiteral("金abcd") + Zw + u'e');

    // A long text of words: never cut into lines, however long.
    const QString words = QStringLiteral("Dollar index edges higher, bonds steady. ").repeated(10000);
    EXPECT_EQ(BreakLongRuns(words), words);

    // What a copy gives back.
    EXPECT_EQ(WithoutBreakOpportunities(QStringLiteral("ab") + Zw + QStringLiteral("cd")), QStringLiteral("abcd"));
}
