// Break opportunities in long unbroken runs of outside text.
#include <gtest/gtest.h>

#include "public/textbreaks.h"

namespace {

const QChar Zw(ZeroWidthSpace);

// The longest stretch between break opportunities (spaces or zero-width spaces).
qsizetype LongestRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == Zw)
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BreakLongRuns(c.text, c.bound), c.expected);
    }
}

TEST(TextBreaks, ALongRunIsBrokenEveryBoundAndKeepsItsText)
{
    const QString run(256 * 1024, u'x');
    const QString broken = BreakLongRuns(run);
    EXPECT_EQ(LongestRun(broken), MaxUnbrokenRun);
    EXPECT_EQ(Without(broken), run);
    EXPECT_EQ(broken.size() - run.size(), (run.size() - 1) / MaxUnbrokenRun);

    // Mixed text: words, one long run, Chinese (each character can break; extra breaks do no
    // harm there), and the run counter carried across.
    const QString mixed = QStringLiteral("word ") + QString(450, u'y') + QStringLiteral(" 黄金") + QString(300, u'金');
    const QString out = BreakLongRuns(mixed);
    EXPECT_LE(LongestRun(out), MaxUnbrokenRun);
    EXPECT_EQ(Without(out), mixed);
}
