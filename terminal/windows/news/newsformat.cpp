/*
 * Turns the raw texts of a news feed into display texts and builds the feed's address.
 * ParseNewsDate cuts a date from the left with SplitAt, one delimiter at a time, and NewsTimeText
 * prints the result. StripAgencyPrefix and NewsTitleLine shape a title. ReadNewsHost reads a host
 * from the settings, and NewsFeedURL turns a host into a full address or an empty string.
 */
#include "terminal/windows/news/newsformat.h"

#include "public/gbktext.h"
#include "public/inifile.h"
#include "public/tools.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The text before Delimiter and the rest, both trimmed; without Delimiter the part is empty and
// the rest is the whole text.
void SplitAt(const QString &Text, QChar Delimiter, QString &Part, QString &Rest)
{
    const qsizetype at = Text.indexOf(Delimiter);
    if (at < 0) {
        Part.clear();
        Rest = Text;
        return;
    }
    // Part is taken before Rest is written, because ParseNewsDate passes the same string as Text
    // and Rest.
    Part = Text.left(at).trimmed();
    Rest = Text.mid(at + 1).trimmed();
}

// Gives 1 to 12, ignoring case. Only full English names match; other text counts as January.
int MonthOf(const QString &Name)
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i)
        if (Name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 1;
}

int IntOr(const QString &Text, int Default)
{
    bool ok = false;
    const int v = Text.toInt(&ok);
    return ok ? v : Default;
}

// Seconds of the day for h:mm[:ss][.zzz] [am|pm]; -1 when the text is no time of day.
int SecondsOfDay(const QString &Text)
{
    static const QRegularExpression time(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d{1,3})?)?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = time.match(Text);
    if (!m.hasMatch())
        return -1;
    int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    const int s = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (m.hasCaptured(4)) {
        if (h < 1 || h > 12)
            return -1;
        const bool pm = m.captured(4).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0;
        // The remainder turns 12 into 0 first: 12 am becomes hour 0, 12 pm hour 12 and 3 pm hour
        // 15.
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || n > 59 || s > 59)
        return -1;
    return h * 3600 + n * 60 + s;
}

} // namespace

// "March 5, 2024 10:30 AM" splits into month 3, day 5, year 2024 and 37800 seconds. Missing or
// unreadable date parts fall back to January, 1 and 2011, so "10:30" alone reads as 1 January
// 2011. An unreadable time, or a day the month does not have, fails, and Unix is then left
// untouched.
bool ParseNewsDate(const QString &Text, int64_t &Unix)
{
    QString monthText, rest;
    SplitAt(Text.trimmed(), u' ', monthText, rest);
    const int month = MonthOf(monthText);
    QString dayText, yearText;
    SplitAt(rest, u',', dayText, rest);
    const int day = IntOr(dayText, 1);
    SplitAt(rest, u' ', yearText, rest);
    const int year = IntOr(yearText, 2011);

    const int seconds = SecondsOfDay(rest);
    // Dates before 1900 are no news dates (and have no day count the time formats accept).
    const QDate date(year, month, day);
    if (seconds < 0 || !date.isValid() || year < 1900 || year > 9999)
        return false;
    // Whole days since 1970 plus the seconds of the day, with no time zone applied: 00:01 on 2
    // January 1970 gives 86400 + 60 = 86460.
    Unix = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + seconds;
    return true;
}

QString NewsTimeText(const QString &PubDate)
{
    int64_t unix = 0;
    if (!ParseNewsDate(PubDate, unix))
        return {};
    return NewsTimeText(unix);
}

QString NewsTimeText(int64_t Unix)
{
    return FormatUnixTime(Unix, QStringLiteral("yyyy.mm.dd hh:nn"), u'.');
}

QString StripAgencyPrefix(const QString &Title)
{
    // Only the first "DJ" counts, and at most three bytes may stand before it. "*DJ Gold" becomes
    // " Gold", while a "DJ" after two Chinese characters, four bytes, leaves the title whole.
    const qsizetype at = Title.indexOf(QLatin1String("DJ"));
    if (at < 0)
        return Title;
    // Positions count in the GBK bytes of the title: a Chinese character takes two.
    if (ToGbk(Title.left(at)).size() > 3)
        return Title;
    return Title.mid(at + 2);
}

QString NewsTitleLine(const QString &Title)
{
    QString line;
    line.reserve(qMin(Title.size(), MaxNewsTitleChars + 1));
    for (const QChar c : Title) {
        const char16_t u = c.unicode();
        // Invisible marks that set the text direction are dropped, as they could reorder what the
        // reader sees.
        const bool direction =
            u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (direction)
            continue;
        const bool lineBreak = u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
        line += lineBreak ? QChar(u' ') : c;
        if (line.size() > MaxNewsTitleChars)
            break;
    }
    if (line.size() > MaxNewsTitleChars) {
        // Leaves room for the ellipsis, so the line keeps within the limit: were it 10, a longer
        // line would be cut to 9 and the ellipsis added. If the cut splits a surrogate pair, the
        // half left over goes too.
        line.truncate(MaxNewsTitleChars - 1);
        if (!line.isEmpty() && line.back().isHighSurrogate())
            line.chop(1);
        line += QChar(0x2026);
    }
    return line;
}

QString NewsFeedPath(int Language)
{
    return Language == 1 ? QStringLiteral("/CHS/news/content/xml/rss.xml")
                         : QStringLiteral("/EN/news/content/xml/rss.xml");
}

QString NewsFeedURL(const QString &NewsHost, int Language)
{
    QString host = NewsHost.trimmed();
    if (host.isEmpty())
        return {};
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    // The host is checked after the default scheme is added. A rejected one gives an empty
    // address, which TMarketGetThread passes over without a download.
    const QUrl check(host, QUrl::StrictMode);
    const QString scheme = check.scheme().toLower();
    if (!check.isValid() || check.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // The feed path begins with a slash, so the host's trailing ones go to avoid a double slash.
    while (host.endsWith(u'/'))
        host.chop(1);
    return QUrl(host + NewsFeedPath(Language), QUrl::StrictMode).toString();
}

QString ReadNewsHost(const QString &ProgramFolder)
{
    const TIniFile ini(QDir(ProgramFolder).filePath(NewsSettingsFile));
    // A missing entry gives an empty string, for which NewsFeedURL returns no address.
    return FromGbk(ini.ReadString("News", "Host", QByteArray())).trimmed();
}
