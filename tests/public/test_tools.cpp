/*
 * Checks the shared helpers for paths, text cutting, quantity lists, date-times, versions and ini
 * flags against fixed expected results. The usual shape is a local table and a loop that streams
 * the input, so a failure names its row. Text helpers that exist for bytes and for QString are run
 * on both from the same row. Number texts, month names and local time depend on the process-wide
 * default locale and TZ variable, so the tests that need them set these first and put them back
 * afterwards. Files are made in scratch folders that go away with the test.
 */
#include "public/tools.h"
#include "public/version.h"

#include "tests/support/tempdir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <vector>

namespace {

// Paths -----------------------------------------------------------------------------------

TEST(Paths, NormalizeStripAndJoin)
{
    // Delimiters are folded in pairs, in one pass: in "a///b" the first two become one slash and
    // the third stays, giving "a//b"; four give two.
    const struct
    {
        const char *in, *out;
    } normalize[] = {
        {"a//b", "a/b"},      {"a\\b", "a/b"},    {"a\\\\b", "a/b"}, {"a///b", "a//b"},
        {"a\\\\\\b", "a//b"}, {"a////b", "a//b"}, {"", ""},          {"/x/y/", "/x/y/"},
    };
    for (const auto &c : normalize)
        EXPECT_EQ(NormalizeDelims(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // One slash is taken off, not all of them: "a//" keeps its first, and the root "/" becomes
    // empty.
    const struct
    {
        const char *in, *out;
    } strip[] = {
        {"/opt/", "/opt"}, {"/", ""}, {"", ""}, {"a//", "a/"}, {"/opt", "/opt"}, {"/数据/", "/数据"},
    };
    for (const auto &c : strip)
        EXPECT_EQ(StripTrailingBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Joining leaves one slash at each seam whatever the parts bring along. "/prog///" with "x"
    // must give "/prog/x", which a single pairwise pass could not do, since it turns three slashes
    // into two.
    const struct
    {
        QStringList parts;
        const char *out;
    } join[] = {
        {{"/prog", "data/", "a.txt"}, "/prog/data/a.txt"},
        {{"/prog/", "/data/", "a.txt"}, "/prog/data/a.txt"},
        {{"/prog", "sub\\dir\\", "b.dll"}, "/prog/sub/dir/b.dll"},
        {{"/prog///", "x"}, "/prog/x"},
        {{"/prog"}, "/prog"},
        {{}, ""},
    };
    for (const auto &c : join)
        EXPECT_EQ(JoinPath(c.parts), QString::fromUtf8(c.out)) << c.out;
}

TEST(Paths, ProgramFileAndFolder)
{
    EXPECT_EQ(GetAppFileName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath());
    // Callers have to put a delimiter between this folder and a name, as JoinPath does.
    EXPECT_FALSE(GetAppFolder().endsWith(QLatin1Char('/')));
}

TEST(Paths, CutAtNull)
{
    // The length is given because the constructor would otherwise stop at the null itself and
    // leave nothing to cut.
    QByteArray b("ab\0cd", 5);
    CutAtNull(b);
    EXPECT_EQ(b, QByteArray("ab"));
    QByteArray whole("abc");
    CutAtNull(whole);
    EXPECT_EQ(whole, QByteArray("abc"));
    QString s = QStringLiteral("xy") + QChar(0) + QStringLiteral("z");
    CutAtNull(s);
    EXPECT_EQ(s, QStringLiteral("xy"));
}

// Text splitting --------------------------------------------------------------------------

struct FetchCase
{
    const char *s;
    const char *result;
    const char *rest;
};

// The piece before the first delimiter is returned and the rest stays in the argument, both
// trimmed: " 1 , 2 " gives "1" and leaves "2". Without a delimiter the whole text is the result
// and the rest is empty. A leading delimiter gives an empty piece.
TEST(Fetch, ToChar)
{
    const FetchCase cases[] = {
        {"1,2,3", "1", "2,3"}, {" 1 , 2 ", "1", "2"}, {" x ", "x", ""},
        {",a", "", "a"},       {"", "", ""},          {"a,\t", "a", ""},
    };
    for (const auto &c : cases) {
        // The call changes its argument, so each row works on a fresh copy, and again on a QString
        // below.
        QByteArray s(c.s);
        EXPECT_EQ(FetchToChar(s, ','), QByteArray(c.result)) << c.s;
        EXPECT_EQ(s, QByteArray(c.rest)) << c.s;
        QString t = QString::fromUtf8(c.s);
        EXPECT_EQ(FetchToChar(t, QLatin1Char(',')), QString::fromUtf8(c.result)) << c.s;
        EXPECT_EQ(t, QString::fromUtf8(c.rest)) << c.s;
    }
}

// Unlike FetchToChar, a delimiter at the front is skipped: ":=x" gives "x", not an empty piece.
// Only the first delimiter after that cuts, so " a := b := c " leaves "b := c".
TEST(Fetch, ToStr)
{
    const FetchCase cases[] = {
        {"abc", "abc", ""},  {":=x", "x", ""}, {"a := b", "a", "b"}, {" a := b := c ", "a", "b := c"},
        {" := y ", "y", ""}, {"", "", ""},     {"a:=", "a", ""},
    };
    for (const auto &c : cases) {
        QByteArray s(c.s);
        EXPECT_EQ(FetchToStr(s, QByteArray(":=")), QByteArray(c.result)) << c.s;
        EXPECT_EQ(s, QByteArray(c.rest)) << c.s;
        QString t = QString::fromUtf8(c.s);
        EXPECT_EQ(FetchToStr(t, QStringLiteral(":=")), QString::fromUtf8(c.result)) << c.s;
        EXPECT_EQ(t, QString::fromUtf8(c.rest)) << c.s;
    }
    QByteArray s(" abc ");
    EXPECT_EQ(FetchToStr(s, QByteArray()), QByteArray("abc")); // an empty delimiter is never found
    EXPECT_TRUE(s.isEmpty());
}

// Text before the start delimiter is dropped and the rest begins after the end delimiter:
// "pre[a]b[c]" gives "a" and leaves "b[c]". Result and rest are both trimmed.
TEST(Fetch, Between)
{
    const FetchCase cases[] = {
        {"<a> text </a> rest", "text", "rest"},
        {"x]y", "x", "y"},   // no start delimiter: nothing is cut in front
        {"[abc", "", "abc"}, // no end delimiter: empty result, S keeps the rest
        {" abc ", "", "abc"},
        {"pre[a]b[c]", "a", "b[c]"},
        {"[]", "", ""},
    };
    for (const auto &c : cases) {
        // A row's delimiters follow from its first character: '<' selects the tags of several
        // characters, anything else the square brackets.
        const QByteArray start = QByteArray(c.s).startsWith('<') ? QByteArray("<a>") : QByteArray("[");
        const QByteArray end = start == "<a>" ? QByteArray("</a>") : QByteArray("]");
        QByteArray s(c.s);
        EXPECT_EQ(FetchBetween(s, start, end), QByteArray(c.result)) << c.s;
        EXPECT_EQ(s, QByteArray(c.rest)) << c.s;
        QString t = QString::fromUtf8(c.s);
        EXPECT_EQ(FetchBetween(t, QString::fromLatin1(start), QString::fromLatin1(end)), QString::fromUtf8(c.result))
            << c.s;
        EXPECT_EQ(t, QString::fromUtf8(c.rest)) << c.s;
    }
}

// An empty piece at the very end is dropped even with keepEmpty: "a,,b," gives "a", "", "b" and no
// fourth piece. Empty text gives no piece at all, and an empty separator leaves the text whole.
TEST(SplitString, Pieces)
{
    const struct
    {
        const char *text, *sep;
        bool keepEmpty;
        QStringList pieces;
    } cases[] = {
        {"a,,b,", ",", false, {"a", "b"}},
        {"a,,b,", ",", true, {"a", "", "b"}},
        {",a", ",", true, {"", "a"}},
        {",a", ",", false, {"a"}},
        {"", ",", true, {}},
        {"abc", "", false, {"abc"}},
        {"", "", true, {}},
        {"a::b::c", "::", false, {"a", "b", "c"}},
        {" a , b ", ",", false, {" a ", " b "}}, // no trimming
        {"a;b", ",", false, {"a;b"}},
    };
    for (const auto &c : cases) {
        // The old entry must be gone afterwards: the list is replaced, not added to.
        QStringList list{QStringLiteral("old entry")};
        SplitString(QString::fromUtf8(c.text), QString::fromUtf8(c.sep), list, c.keepEmpty);
        EXPECT_EQ(list, c.pieces) << c.text << " / " << c.sep << " / " << c.keepEmpty;

        QByteArrayList bytes{"old"};
        SplitString(QByteArray(c.text), QByteArray(c.sep), bytes, c.keepEmpty);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(bytes.size(), c.pieces.size()) << c.text;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(QString::fromLatin1(bytes[i]), c.pieces[i]);
    }
}

TEST(SplitString, GbkBytesPassUnchanged)
{
    QByteArrayList list;
    // These bytes are not valid UTF-8, so a split that decoded the text on the way would change
    // them.
    SplitString(QByteArray("\xd6\xd0,\xce\xc4"), QByteArray(","), list, false);
    EXPECT_EQ(list, (QByteArrayList{"\xd6\xd0", "\xce\xc4"}));
}

// A count of zero or less gives nothing and one past the end gives everything. Bytes are counted
// in a QByteArray and UTF-16 units in a QString, so three units of the last text are two Chinese
// characters and the "a".
TEST(LeftCopy, Lengths)
{
    EXPECT_EQ(LeftCopy(QByteArray("abcdef"), 3), QByteArray("abc"));
    EXPECT_EQ(LeftCopy(QByteArray("abcdef"), 0), QByteArray());
    EXPECT_EQ(LeftCopy(QByteArray("abcdef"), -1), QByteArray());
    EXPECT_EQ(LeftCopy(QByteArray("abc"), 10), QByteArray("abc"));
    EXPECT_EQ(LeftCopy(QStringLiteral("数据abc"), 3), QStringLiteral("数据a"));
}

// Quantity lists --------------------------------------------------------------------------

TEST(QuantityLists, DefaultListIsAscendingWithTwentyOneEntries)
{
    const auto list = DefaultQuantityList();
    // Later tests rely on this size, for example where 1000 is expected at index 20, the last one.
    ASSERT_EQ(list.size(), 21u);
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1], list[i]);
    // With the ascending order checked above, this makes every entry positive.
    EXPECT_GT(list.front(), 0);
}

// A limit of 20 leaves out 50, a limit of 10 keeps the entry equal to it, and 0 means no limit.
// The stale entry shows that the output is replaced.
TEST(QuantityLists, IntArrayStopsAboveTheLimit)
{
    const int values[] = {1, 5, 10, 50};
    QStringList out{QStringLiteral("stale")};
    IntArrayToStrings(values, out, 20);
    EXPECT_EQ(out, (QStringList{"1", "5", "10"}));
    IntArrayToStrings(values, out, 0);
    EXPECT_EQ(out, (QStringList{"1", "5", "10", "50"}));
    IntArrayToStrings(values, out, 10);
    EXPECT_EQ(out, (QStringList{"1", "5", "10"}));
}

// Numbers above the limit are dropped, and the limit itself goes to the front unless the list
// already has it. With "1,5,10,50" and 20, the 50 goes and "20" is put first; with 10 nothing is
// added. If every number is too large, the limit alone remains.
TEST(QuantityLists, SplitNumbersPutsTheLimitFirst)
{
    const struct
    {
        const char *text;
        int limit;
        QStringList expected;
    } cases[] = {
        {"1,5,10,50", 20, {"20", "1", "5", "10"}},
        {"1,5,10,50", 10, {"1", "5", "10"}},
        {"1,5,10,50", 0, {"1", "5", "10", "50"}},
        {"1,5,10,50", 100, {"100", "1", "5", "10", "50"}},
        {"30,40", 20, {"20"}},
        {"x,y", 0, {"x", "y"}}, // without a limit nothing is converted
    };
    for (const auto &c : cases) {
        QStringList out;
        EXPECT_TRUE(SplitNumbersToStrings(QString::fromUtf8(c.text), QStringLiteral(","), out, c.limit, false));
        EXPECT_EQ(out, c.expected) << c.text << " limit " << c.limit;
    }
}

TEST(QuantityLists, PiecesThatAreNoNumberFail)
{
    QStringList out;
    // The limit is not 0 here, since without one the pieces are not converted and "x" would pass.
    // The valid "1" before the bad piece must not be left in the output.
    EXPECT_FALSE(SplitNumbersToStrings(QStringLiteral("1,x,5"), QStringLiteral(","), out, 20, false));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(SplitNumbersToStrings(QStringLiteral("1,,5"), QStringLiteral(","), out, 20, true));
    EXPECT_FALSE(SplitNumbersToStrings(QStringLiteral("1,2.5"), QStringLiteral(","), out, 20, false));
    // Scaling needs the number itself, so this fails even with a limit of 0.
    EXPECT_FALSE(ScaledSplitToStrings(QStringLiteral("1;abc"), QStringLiteral(";"), out, 0.1, 0, false));
    EXPECT_TRUE(out.isEmpty());
}

TEST(QuantityLists, ScaledEntriesFollowTheScaleRule)
{
    // The decimal point and the thousands separator in the expected texts come from the default
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList out;
    ScaledIntArrayToStrings(DefaultQuantityList(), out, 0.1, 0);
    EXPECT_EQ(out, (QStringList{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "2.0",
                                "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10",  "50",  "100"}));

    // The number of decimals depends on the size: two below 0.1, which takes in negative values
    // (-0.5 gives "-0.50"), one from 0.1 up to 9.0, and none for the larger values, so 9.04 gives
    // "9" and 9.5 gives "10". Zero gives an empty text.
    const struct
    {
        double v;
        const char *text;
    } rule[] = {
        {0.01, "0.01"}, {0.05, "0.05"}, {0.099, "0.10"}, {0.1, "0.1"}, {9.0, "9.0"},
        {9.04, "9"},    {9.5, "10"},    {1000, "1,000"}, {0.0, ""},    {-0.5, "-0.50"},
    };
    for (const auto &c : rule)
        EXPECT_EQ(FormatScaledQuantity(c.v), QString::fromUtf8(c.text)) << c.v;

    // The limit counts unscaled units: 50 is above 20 and is dropped, and 20 x 0.1 goes to the
    // front as "2.0".
    ASSERT_TRUE(ScaledSplitToStrings(QStringLiteral("1;5;10;50"), QStringLiteral(";"), out, 0.1, 20, false));
    EXPECT_EQ(out, (QStringList{"2.0", "0.1", "0.5", "1.0"}));
    QLocale::setDefault(QLocale::system());
}

TEST(QuantityLists, IndexOfFloatFindsProductsOfTheLotScale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList items;
    ScaledIntArrayToStrings(DefaultQuantityList(), items, 0.1, 0);
    // 7 x 0.1 is 0.7000000000000001, 3 x 0.1 is 0.30000000000000004.
    EXPECT_EQ(IndexOfFloat(items, 7 * 0.1), 6);
    EXPECT_EQ(IndexOfFloat(items, 3 * 0.1), 2);
    EXPECT_EQ(IndexOfFloat(items, 10 * 0.1), 9);
    EXPECT_EQ(IndexOfFloat(items, 0.75), 0); // not in the list: first entry
    // An empty list has no first entry to fall back on, hence -1.
    EXPECT_EQ(IndexOfFloat({}, 1.0), -1);

    // A position of 5 units with 2 closed: nothing above 3 units, 3 x lot scale preselected.
    ScaledIntArrayToStrings(DefaultQuantityList(), items, 0.1, 3);
    EXPECT_EQ(items, (QStringList{"0.1", "0.2", "0.3"}));
    EXPECT_EQ(IndexOfFloat(items, 3 * 0.1), 2);

    // Entries with thousands separators are read back as numbers.
    ScaledIntArrayToStrings(DefaultQuantityList(), items, 1.0, 0);
    EXPECT_EQ(IndexOfFloat(items, 1000.0), 20);
    // Entries that do not read as a number are passed over.
    EXPECT_EQ(IndexOfFloat(QStringList{"", "x", "2.0"}, 2.0), 2);
    QLocale::setDefault(QLocale::system());
}

// Time ------------------------------------------------------------------------------------

// 2024-01-05 is day 45296 after 1899-12-30; 10:30:15 is 37815 seconds into the day.
constexpr double kFriday = 45296.0 + 37815.0 / 86400.0;

TEST(DateTimeFormat, Masks)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // An am/pm or a/p mark turns the hours to the twelve-hour clock, also for hours written before
    // it: 15:05 gives "03:05 pm", and a quarter past midnight gives "12:15 AM". The mark keeps the
    // case of the mask. Quoted text is copied without its quotes.
    const struct
    {
        const char *fmt;
        // Replaces '/' in the mask and nothing else.
        char sep;
        // Days since 1899-12-30, with the time as the fraction. Before day 0 the fraction still
        // counts forward from midnight: -1.25 is day -1 at 06:00, not six hours before it. A value
        // a few microseconds short of midnight is rounded into the next day, date included.
        double value;
        const char *text;
    } cases[] = {
        {"yyyy.mm.dd hh:nn", '-', kFriday, "2024.01.05 10:30"}, // '.' is a plain character
        {"yyyy-mm-dd hh:nn:ss", '-', kFriday, "2024-01-05 10:30:15"},
        {"yyyy/mm/dd", '.', kFriday, "2024.01.05"}, // '/' is the date separator
        {"yyyy/m/d h:n:s", '-', kFriday, "2024-1-5 10:30:15"},
        {"yy/mm/dd", '/', kFriday, "24/01/05"},
        {"hh:mm", '-', kFriday, "10:30"}, // m after an hour: minutes
        {"mm", '-', kFriday, "01"},
        {"dd mmm yyyy, dddd", '-', kFriday, "05 Jan 2024, Friday"},
        {"'at' hh \"o'clock\"", '-', kFriday, "at 10 o'clock"},
        {"hh:nn am/pm", '-', 45296.0 + 15.0 / 24 + 5.0 / 1440, "03:05 pm"},
        {"h:nn AM/PM", '-', 45296.0 + 0.25 / 24, "12:15 AM"},
        {"h a/p", '-', 45296.0 + 13.0 / 24, "1 p"},
        {"hh:nn:ss.zzz", '-', 45296.0 + 1.5 / 86400, "00:00:01.500"},
        {"yyyy-mm-dd hh:nn:ss", '-', -1.25, "1899-12-29 06:00:00"},
        {"yyyy-mm-dd hh:nn:ss", '-', 45296.0 + 0.9999999999, "2024-01-06 00:00:00"},
        {"yyyy-mm-dd", '-', 2.0, "1900-01-01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTimeText(QString::fromUtf8(c.fmt), QLatin1Char(c.sep), c.value), QString::fromUtf8(c.text))
            << c.fmt;
    QLocale::setDefault(QLocale::system());
}

// Zero stands for no time and gives an empty text, as NaN does. A value below one day has no date,
// so the mask is ignored and only the time is shown, with or without seconds. From a full date on,
// the mask decides, even in the variant with seconds.
TEST(DateTimeFormat, ZeroAndTimeOnlyValues)
{
    const QString fmt = QStringLiteral("yyyy.mm.dd hh:nn");
    EXPECT_EQ(FormatDateTimeSec(fmt, QLatin1Char('.'), 0.0), QString());
    EXPECT_EQ(FormatDateTimeMin(fmt, QLatin1Char('.'), 0.0), QString());
    EXPECT_EQ(FormatDateTimeSec(fmt, QLatin1Char('.'), 0.5), QStringLiteral("12:00:00"));
    EXPECT_EQ(FormatDateTimeMin(fmt, QLatin1Char('.'), 0.5), QStringLiteral("12:00"));
    EXPECT_EQ(FormatDateTimeSec(fmt, QLatin1Char('.'), kFriday), QStringLiteral("2024.01.05 10:30"));
    EXPECT_EQ(FormatDateTimeSec(fmt, QLatin1Char('.'), std::nan("")), QString());
}

TEST(UnixTime, ConversionsAndTexts)
{
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    // 1704450615 is 19727 days of 86400 seconds plus 37815 seconds, and 25569 + 19727 is day
    // 45296.
    EXPECT_DOUBLE_EQ(UnixToDateTime(1704450615), kFriday);
    EXPECT_EQ(DateTimeToUnix(kFriday), 1704450615);
    EXPECT_EQ(DateTimeToUnix(25569.0), 0);
    EXPECT_EQ(UnixToTimeStr(1704450615), QStringLiteral("10:30:15"));
    EXPECT_EQ(UnixToTimeStr(0), QStringLiteral("00:00:00"));
    // Times before the epoch wrap into the previous day; a plain C++ remainder would be -1 here.
    EXPECT_EQ(UnixToTimeStr(-1), QStringLiteral("23:59:59"));
    EXPECT_EQ(FormatUnixTime(1704450615, QStringLiteral("yyyy/mm/dd hh:nn"), QLatin1Char('.')),
              QStringLiteral("2024.01.05 10:30"));
    // The source offset comes first, then the target: from -5 to 8 adds 13 hours.
    EXPECT_DOUBLE_EQ(ConvertTimeZone(-5, 8, kFriday), kFriday + 13.0 / 24);
    EXPECT_DOUBLE_EQ(ConvertTimeZone(8, 8, kFriday), kFriday);
}

// Dates and date-times meet where the Unix epoch is day kUnixEpochDays; a date-time falls on the
// date of its whole part, also before day 0, and a value no date can have gives no date.
TEST(UnixTime, DatesAndDateTimesShareTheEpoch)
{
    EXPECT_EQ(DateToDateTime(QDate(1970, 1, 1)), kUnixEpochDays);
    EXPECT_EQ(DateToDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DateTimeToDate(kFriday), QDate(2024, 1, 5));
    // The time of day never rounds the date up.
    EXPECT_EQ(DateTimeToDate(DateToDateTime(QDate(2024, 2, 29)) + 0.999), QDate(2024, 2, 29));
    // Rounds down to day -1; cutting towards zero would give 1899-12-30.
    EXPECT_EQ(DateTimeToDate(-0.25), QDate(1899, 12, 29));
    // Converting NaN or 1e300 to an integer is undefined in C++, so such values have to be caught
    // before that.
    EXPECT_FALSE(DateTimeToDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(DateTimeToDate(1e300).isValid());
}

// Switches the time zone of the whole process for one scope. The old value is read before the new
// one is set, and the destructor brings it back even when an assertion leaves the test early.
class TimeZoneScope final
{
public:
    explicit TimeZoneScope(const char *tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // Makes the C library read TZ again; changing the variable alone may leave the old zone in
        // use.
        tzset();
    }
    ~TimeZoneScope()
    {
        // An unset variable has to be removed again, not set to empty, which glibc takes as UTC.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Part hours are cut towards zero: +5:30 and +5:45 both give 5, and -3:30 gives -3, not -4. New
// York must give -5 in summer too.
TEST(LocalTime, OffsetIsStandardTimeInWholeHours)
{
    const struct
    {
        const char *tz;
        int hours;
    } cases[] = {
        {"Asia/Shanghai", 8}, {"America/New_York", -5}, {"Asia/Kolkata", 5}, {"America/St_Johns", -3},
        {"UTC", 0},           {"Asia/Kathmandu", 5},
    };
    for (const auto &c : cases) {
        TimeZoneScope zone(c.tz);
        EXPECT_EQ(GetLocalUTCOffset(), c.hours) << c.tz;
    }
}

TEST(LocalTime, NowToUnixIsTheLocalWallClock)
{
    // This zone has no daylight saving time, so the 8 hours added below hold on any day.
    TimeZoneScope zone("Asia/Shanghai");
    // Reading the clock before and after the call keeps a second that ticks over in between from
    // failing the test.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int64_t now = NowToUnix();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(now, before + 8 * 3600);
    EXPECT_LE(now, after + 8 * 3600);
    // Two seconds, as a fraction of a day, for the time between the two calls.
    EXPECT_NEAR(NowDateTime(), UnixToDateTime(now), 2.0 / 86400);
}

// Odds and ends ---------------------------------------------------------------------------

TEST(CompleteURL, SchemeIsAddedOnlyWithoutHttp)
{
    // An empty address stays empty and does not become a bare scheme.
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {"www.example.com", "http://www.example.com"},
        {"https://example.com/a", "https://example.com/a"},
        {"example.com/http/x", "example.com/http/x"},        // "http" anywhere counts
        {"HTTP://EXAMPLE.COM", "http://HTTP://EXAMPLE.COM"}, // the test is case-sensitive
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompleteURL(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(IfThenStr, PicksByCondition)
{
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    // Without a third argument the false branch gives an empty value.
    EXPECT_EQ(IfThenStr(false, QByteArray("a")), QByteArray());
}

TEST(FreeListItems, DeletesFromLastToFirst)
{
    // Each destructor notes its id, which makes the order of deletion visible. The vector is
    // declared before the items so that it is still there when they go.
    struct Item
    {
        int id;
        std::vector<int> *order;
        ~Item() { order->push_back(id); }
    };
    std::vector<int> order;
    QList<Item *> list{new Item{1, &order}, new Item{2, &order}, new Item{3, &order}};
    FreeListItems(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(GetFileVersionStr, BuildVersionForExistingFiles)
{
    // Starting at -1 shows any part the call leaves unset.
    int major = -1, minor = -1, release = -1, build = -1;
    const QString text = GetFileVersionStr(GetAppFileName(), major, minor, release, build);
    EXPECT_EQ(text, QStringLiteral(VLM_VERSION_STRING));
    EXPECT_EQ(text, QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));

    vlmtest::ScratchDir dir;
    EXPECT_EQ(GetFileVersionStr(dir.file(QStringLiteral("missing")), major, minor, release, build), QString());
    // A failed call must clear the numbers left by the successful one above.
    EXPECT_EQ(major + minor + release + build, 0);
    // A folder exists but does not count as a file with a version.
    EXPECT_EQ(GetFileVersionStr(dir.path(), major, minor, release, build), QString());
}

} // namespace

namespace {

TEST(ReadIniBool, ReadsOneKeyOfAFile)
{
    vlmtest::ScratchDir dir;
    const QString name = dir.file(QStringLiteral("CntConfig.ini"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Has CRLF line ends, spaces around one '=', a value that is no number, and the same key in
    // two sections with different values.
    f.write("[Client]\r\nDebug=1\r\nOff = 0\r\nText=yes\r\n[Other]\r\nDebug=0\r\n");
    f.close();
    // Section and key match without regard to case. A missing section or key, or a value such as
    // "yes", gives the default; such rows for "Text" and "Missing" run with both defaults to show
    // that it is passed through.
    const struct
    {
        const char *section, *key;
        bool def, expected;
    } cases[] = {
        {"Client", "Debug", false, true}, {"client", "DEBUG", false, true},  {"Other", "Debug", true, false},
        {"Client", "Off", true, false},   {"Client", "Missing", true, true}, {"Client", "Missing", false, false},
        {"Client", "Text", true, true},   {"Client", "Text", false, false},  {"Nowhere", "Debug", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadIniBool(name, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(ReadIniBool(dir.file(QStringLiteral("missing.ini")), "Client", "Debug", true));
    EXPECT_FALSE(ReadIniBool(dir.file(QStringLiteral("missing.ini")), "Client", "Debug", false));
}

} // namespace
