/*
 * Helpers for paths, text splitting, quantity lists and date-times, which keep no state between
 * calls. The splitters are templates shared by the QByteArray and QString versions; the Fetch
 * family consumes its input from the left, so repeated calls walk through a text. Quantity lists
 * are split, cut at a limit and only then scaled. A date-time is a double counting days, with the
 * time of day as its fraction; for formatting it is decoded once into calendar fields, from which
 * a recursive formatter fills the pattern.
 */
#include "public/tools.h"
#include "public/version.h"

#include "public/inifile.h"
#include "public/numeric.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <array>
#include <cmath>

// Paths -----------------------------------------------------------------------------------

namespace {

constexpr QChar kSep = QLatin1Char('/');

} // namespace

QString GetAppFileName()
{
    // The link of the running process names its executable even before (or without) an
    // application object, and after the file has been replaced.
    QString path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Linux adds this marker to the link's target once the running file has been unlinked; left
    // on, the path would name no file.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

QString GetAppFolder()
{
    // An executable directly under the root gives an empty string, because "/" loses its only
    // character. JoinPath still builds "/x" from that and "x".
    return StripTrailingBackslash(QFileInfo(GetAppFileName()).path());
}

QString StripTrailingBackslash(const QString &s)
{
    // Cuts one slash at most, so "a//" becomes "a/". A backslash at the end stays.
    if (s.endsWith(kSep))
        return s.left(s.size() - 1);
    return s;
}

QString NormalizeDelims(const QString &s)
{
    QString slashes = s;
    // Backslashes are turned first, so that a mixed pair such as "\/" is folded below like "//".
    slashes.replace(QLatin1Char('\\'), kSep);
    // One left-to-right pass: "//" becomes "/", so "///" becomes "//" (JoinPath runs it twice).
    QString out;
    out.reserve(slashes.size());
    for (qsizetype i = 0; i < slashes.size(); ++i) {
        out.append(slashes[i]);
        if (slashes[i] == kSep && i + 1 < slashes.size() && slashes[i + 1] == kSep)
            ++i;
    }
    return out;
}

// Puts a slash after each part and leaves the folding to NormalizeDelims. "a/" and "/b" give
// "a///b/", the first pass makes it "a//b/", the second "a/b/", and the last cut "a/b". Two passes
// bring up to four slashes in a row down to one.
QString JoinPath(const QStringList &parts)
{
    QString joined;
    for (const QString &part : parts) {
        joined += part;
        joined += kSep;
    }
    return StripTrailingBackslash(NormalizeDelims(NormalizeDelims(joined)));
}

void CutAtNull(QByteArray &s)
{
    const qsizetype i = s.indexOf('\0');
    if (i >= 0)
        s.truncate(i);
}

void CutAtNull(QString &s)
{
    const qsizetype i = s.indexOf(QChar(0));
    if (i >= 0)
        s.truncate(i);
}

// Text splitting --------------------------------------------------------------------------

namespace {

bool IsBlank(char c)
{
    // Where char is signed, a byte from 0x80 up is negative and would count as blank without the
    // cast, so trimming would eat GBK text.
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

template <typename S> S Trim(const S &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Returns the trimmed text before the first delimiter and leaves the trimmed rest in s: "a ; b;c"
// gives "a" and leaves "b;c". Without a delimiter the whole text is returned and s becomes empty.
// An empty result does not mean the end, since ";b" gives an empty piece with "b" still to come;
// loops should test s.
template <typename S, typename D> S FetchTo(S &s, const D &delim, qsizetype delimLen)
{
    // An empty delimiter counts as not found; indexOf would report it at position 0, and s would
    // never get shorter.
    const qsizetype p = delimLen > 0 ? s.indexOf(delim) : -1;
    if (p < 0) {
        const S all = Trim(s);
        s.clear();
        return all;
    }
    const S before = Trim(s.left(p));
    s = Trim(s.mid(p + delimLen));
    return before;
}

// Differs from FetchTo when the front piece is empty: the whole rest is then returned and s
// emptied, so ";b;c" gives "b;c" in one call.
template <typename S> S FetchToStrT(S &s, const S &delim)
{
    S result = FetchTo(s, delim, delim.size());
    if (result.isEmpty()) {
        result = s;
        s.clear();
    }
    return result;
}

// Drops what precedes the start delimiter, returns the text up to the end delimiter and leaves
// what follows: "x<a>y" gives "a" and leaves "y". If the start is missing, the search for the end
// begins at the front of s. If the end is missing, the result is empty, but the start has already
// been cut: "x<ay" leaves "ay".
template <typename S> S FetchBetweenT(S &s, const S &startDelim, const S &endDelim)
{
    if (!startDelim.isEmpty()) {
        const qsizetype p = s.indexOf(startDelim);
        if (p >= 0)
            s = s.mid(p + startDelim.size());
    }
    const qsizetype e = endDelim.isEmpty() ? -1 : s.indexOf(endDelim);
    if (e < 0) {
        s = Trim(s);
        return {};
    }
    const S result = Trim(s.left(e));
    s = Trim(s.mid(e + endDelim.size()));
    return result;
}

// Pieces are not trimmed. "a,,b," gives "a" and "b", or "a", "" and "b" with keepEmpty; a
// separator at the very end adds no empty piece in either case.
template <typename S, typename L> void SplitStringT(const S &text, const S &sep, L &list, bool keepEmpty)
{
    list.clear();
    // An empty separator would be found at every position without moving the search on, so the
    // text is taken as one piece.
    if (sep.isEmpty()) {
        if (!text.isEmpty())
            list.append(text);
        return;
    }
    qsizetype from = 0;
    for (qsizetype p = text.indexOf(sep, from); p >= 0; p = text.indexOf(sep, from)) {
        if (p > from || keepEmpty)
            list.append(text.mid(from, p - from));
        from = p + sep.size();
    }
    if (from < text.size())
        list.append(text.mid(from));
}

template <typename S> S LeftCopyT(const S &s, qsizetype n)
{
    // QString::left returns the whole string for a negative count; the test makes such a count
    // give nothing.
    return n <= 0 ? S() : s.left(n);
}

} // namespace

QByteArray FetchToChar(QByteArray &s, char c)
{
    return FetchTo(s, c, 1);
}
QString FetchToChar(QString &s, QChar c)
{
    return FetchTo(s, c, 1);
}
QByteArray FetchToStr(QByteArray &s, const QByteArray &delim)
{
    return FetchToStrT(s, delim);
}
QString FetchToStr(QString &s, const QString &delim)
{
    return FetchToStrT(s, delim);
}

QByteArray FetchBetween(QByteArray &s, const QByteArray &startDelim, const QByteArray &endDelim)
{
    return FetchBetweenT(s, startDelim, endDelim);
}

QString FetchBetween(QString &s, const QString &startDelim, const QString &endDelim)
{
    return FetchBetweenT(s, startDelim, endDelim);
}

void SplitString(const QByteArray &text, const QByteArray &sep, QByteArrayList &list, bool keepEmpty)
{
    SplitStringT(text, sep, list, keepEmpty);
}

void SplitString(const QString &text, const QString &sep, QStringList &list, bool keepEmpty)
{
    SplitStringT(text, sep, list, keepEmpty);
}

QByteArray LeftCopy(const QByteArray &s, qsizetype n)
{
    return LeftCopyT(s, n);
}
QString LeftCopy(const QString &s, qsizetype n)
{
    return LeftCopyT(s, n);
}

// Quantity lists --------------------------------------------------------------------------

namespace {

// In quantity units. With the usual lot scale of 0.1 the dialogs show 0.1 to 0.9, 1 to 10,
// 50 and 100 lots.
constexpr std::array<int, 21> kDefaultQuantities = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  20,
                                                    30, 40, 50, 60, 70, 80, 90, 100, 500, 1000};

// The whole text must be a number, apart from blanks around it: "5x" and an empty text fail.
bool StrictInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok, 10);
    return ok;
}

bool StrictDouble(const QString &text, double &value)
{
    bool ok = false;
    // The C locale keeps the decimal point a '.' whatever the user's language. "inf" and "nan" can
    // convert, hence the finite test below.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// All or nothing: one unreadable entry empties the list, so that scaled and unscaled entries never
// stand side by side.
bool ScaleEntries(QStringList &strings, double factor)
{
    for (QString &entry : strings) {
        double v = 0;
        if (!StrictDouble(entry, v)) {
            strings.clear();
            return false;
        }
        entry = FormatScaledQuantity(v * factor);
    }
    return true;
}

} // namespace

std::span<const int> DefaultQuantityList()
{
    // The span views a constant with static lifetime, so callers may keep it.
    return kDefaultQuantities;
}

// The first argument passed on falls as the value grows: 0.05 takes 2, both 0.1 and 9 take 1, and
// 10 takes 0. Negative values go with the smallest.
QString FormatScaledQuantity(double v)
{
    if (v < 0.1)
        return FormatAmount(2, true, v);
    if (v > 9)
        return FormatAmount(0, true, v);
    return FormatAmount(1, true, v);
}

void IntArrayToStrings(std::span<const int> values, QStringList &strings, int limit)
{
    strings.clear();
    for (int v : values) {
        // A limit of 0 means no limit. The loop stops at the first larger value, so the values
        // must ascend: the default quantities with limit 55 end at 50.
        if (limit != 0 && v > limit)
            break;
        strings.append(QString::number(v));
    }
}

void ScaledIntArrayToStrings(std::span<const int> values, QStringList &strings, double factor, int limit)
{
    strings.clear();
    for (int v : values) {
        // The limit is compared before scaling: with factor 0.1 and limit 50 the last default
        // entry is 50, shown as 5.
        if (limit != 0 && v > limit)
            break;
        strings.append(FormatScaledQuantity(static_cast<double>(v) * factor));
    }
}

// With a limit, pieces must be whole numbers in ascending order, and the limit itself is always
// offered: "1;5;20" with limit 10 gives "10", "1", "5". A bad or empty piece empties the list and
// returns false.
bool SplitNumbersToStrings(const QString &text, const QString &sep, QStringList &strings, int limit, bool keepEmpty)
{
    QStringList pieces;
    SplitString(text, sep, pieces, keepEmpty);
    strings.clear();
    // Without a limit the pieces are handed over as they are, not checked to be numbers.
    if (limit == 0) {
        strings = pieces;
        return true;
    }
    for (const QString &piece : pieces) {
        int v = 0;
        if (!StrictInt(piece, v)) {
            strings.clear();
            return false;
        }
        // Pieces after the first one above the limit are not parsed, so a bad one there does not
        // fail the call.
        if (v > limit)
            break;
        strings.append(piece);
    }
    const QString limitText = QString::number(limit);
    // Compared as text: "05" does not count as the limit "5", which is then added in front.
    if (!strings.contains(limitText))
        strings.insert(0, limitText);
    return true;
}

bool ScaledSplitToStrings(const QString &text, const QString &sep, QStringList &strings, double factor, int limit,
                          bool keepEmpty)
{
    // The limit applies to the unscaled numbers, and scaling comes second. "1;5;20" with limit 10
    // and factor 0.1 becomes 10, 1, 5 and then 1, 0.1, 0.5. With limit 0 the number check happens
    // in ScaleEntries, which also accepts decimals.
    return SplitNumbersToStrings(text, sep, strings, limit, keepEmpty) && ScaleEntries(strings, factor);
}

// Gives -1 only for an empty list. Without a match it falls back to 0, so a caller cannot tell a
// missing value from a match on the first entry.
int IndexOfFloat(const QStringList &strings, double value)
{
    if (strings.isEmpty())
        return -1;
    for (qsizetype i = 0; i < strings.size(); ++i) {
        double v = 0;
        if (!FormattedTextToDouble(strings[i], v))
            continue;
        // The entries carry one or two decimals, while the value is a product such as
        // 7 x 0.1 = 0.7000000000000001; a relative tolerance of 1e-9 finds it and still tells
        // every pair of entries apart.
        const double tolerance = std::max(1e-12, 1e-9 * std::min(std::fabs(v), std::fabs(value)));
        // For 0.7 the tolerance is 7e-10, far above the rounding error of about 1e-16. The floor
        // of 1e-12 matters near zero, where the relative part vanishes.
        if (std::fabs(v - value) <= tolerance)
            return static_cast<int>(i);
    }
    return 0;
}

// Time ------------------------------------------------------------------------------------

namespace {

constexpr int64_t kSecsPerDay = 86400;
constexpr int64_t kMSecsPerDay = 86400000;

// Day 0 of a date-time; everything else counts from it or from kUnixEpochDays.
QDate DateTimeEpoch()
{
    // Day 2 is 1 January 1900 and day 25569 is 1 January 1970.
    return QDate(1899, 12, 30);
}

// A date-time split into calendar fields on a 24-hour clock. Nested patterns read the same copy,
// so all parts of one output share one rounding.
struct DecodedDateTime
{
    QDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// The date is the whole part (counted from 30 December 1899, negative before it); the time of
// day is the fraction taken as a positive amount, rounded to the millisecond.
bool DecodeDateTime(double value, DecodedDateTime &out)
{
    if (!std::isfinite(value))
        return false;
    const double whole = std::trunc(value);
    int64_t days = TruncToInt64(whole);
    // For -1.25 the whole part is -1, 29 December 1899, and the fraction 0.25 gives 21600000 ms,
    // which is 06:00 on that day.
    int64_t ms = RoundToInt64(std::fabs(static_cast<long double>(value) - whole) * kMSecsPerDay);
    // Rounding can reach a full day: 0.999999999 gives 86400000 ms, which would print as hour 24.
    // It becomes 00:00 of the next day instead.
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        ++days;
    }
    out.date = DateTimeEpoch().addDays(days);
    if (!out.date.isValid())
        return false;
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.msec = static_cast<int>(ms % 1000);
    return true;
}

QString Pad(int v, int width)
{
    // The width is a minimum; a longer number is written whole.
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

qsizetype RunLength(const QString &fmt, qsizetype i)
{
    // Case is ignored, so "Yy" is one run of two.
    const QChar c = fmt[i].toLower();
    qsizetype n = 1;
    while (i + n < fmt.size() && fmt[i + n].toLower() == c)
        ++n;
    return n;
}

bool StartsWithAt(const QString &fmt, qsizetype i, QLatin1StringView what)
{
    // mid stops at the end of the pattern, so a marker cut short there simply fails to match.
    return fmt.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

bool HasAmPm(const QString &fmt)
{
    // The whole pattern is searched in advance, because the hour usually stands before its marker:
    // in "hh:nn am/pm" the clock must be known at "hh".
    return fmt.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive)
        || fmt.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive)
        || fmt.contains(QLatin1StringView("ampm"), Qt::CaseInsensitive);
}

// Declared early because ShortDate and FormatDecoded call each other. The recursion ends, as the
// fixed patterns they pass contain neither "c", "t" nor a run of five "d".
QString FormatDecoded(const QString &fmt, QChar dateSep, const DecodedDateTime &dt);

QString ShortDate(QChar dateSep, const DecodedDateTime &dt)
{
    return FormatDecoded(QStringLiteral("yyyy/mm/dd"), dateSep, dt);
}

// Each turn of the loop consumes one quoted part, separator, am/pm marker, other character or run
// of equal letters. With dateSep '-', "yyyy/mm/dd hh:mm" gives "2024-01-02 03:04" for 2 January
// 2024, 03:04.
QString FormatDecoded(const QString &fmt, QChar dateSep, const DecodedDateTime &dt)
{
    const QLocale locale;
    const bool twelveHours = HasAmPm(fmt);
    QString out;
    QChar lastLetter;
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // pattern.
            const qsizetype close = fmt.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? fmt.size() : close;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += dateSep;
            ++i;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            const bool pm = dt.hour >= 12;
            if (StartsWithAt(fmt, i, QLatin1StringView("am/pm"))) {
                // The half is copied from the pattern itself, so its case is kept: "AM/PM" gives
                // "PM" and "am/pm" gives "pm".
                const QString t = fmt.mid(i + (pm ? 3 : 0), 2);
                out += t;
                i += 5;
            } else if (StartsWithAt(fmt, i, QLatin1StringView("a/p"))) {
                out += fmt[i + (pm ? 2 : 0)];
                i += 3;
            } else if (StartsWithAt(fmt, i, QLatin1StringView("ampm"))) {
                out += pm ? locale.pmText() : locale.amText();
                i += 4;
            } else {
                out += c;
                ++i;
            }
            lastLetter = QLatin1Char('a');
            continue;
        }
        // Punctuation and non-ASCII letters, such as Chinese date words, are copied and leave
        // lastLetter alone, so the "mm" in "hh:mm" still follows an "h".
        if (!c.isLetter() || c.unicode() > 0x7F) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype n = RunLength(fmt, i);
        QChar token = lc;
        // An "m" run means minutes right after an hour run and the month elsewhere: in "hh:mm mm"
        // the first is the minute, the second the month.
        if (token == QLatin1Char('m') && lastLetter == QLatin1Char('h'))
            token = QLatin1Char('n');
        switch (token.unicode()) {
        case 'y': out += n <= 2 ? Pad(dt.date.year() % 100, 2) : Pad(dt.date.year(), 4); break;
        case 'm':
            if (n == 1)
                out += QString::number(dt.date.month());
            else if (n == 2)
                out += Pad(dt.date.month(), 2);
            else
                out += locale.monthName(dt.date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        // One or two letters give the day number, three or four the short or long weekday name,
        // and five or more the whole date.
        case 'd':
            if (n == 1)
                out += QString::number(dt.date.day());
            else if (n == 2)
                out += Pad(dt.date.day(), 2);
            else if (n <= 4)
                out += locale.dayName(dt.date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += ShortDate(dateSep, dt);
            break;
        case 'h': {
            int h = dt.hour;
            if (twelveHours) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : Pad(h, 2);
            break;
        }
        case 'n': out += n == 1 ? QString::number(dt.minute) : Pad(dt.minute, 2); break;
        case 's': out += n == 1 ? QString::number(dt.second) : Pad(dt.second, 2); break;
        case 'z': out += n == 1 ? QString::number(dt.msec) : Pad(dt.msec, 3); break;
        case 't':
            // The nested pattern has no am/pm marker, so this time is on the 24-hour clock even if
            // the outer pattern has one.
            out += FormatDecoded(n == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), dateSep, dt);
            break;
        case 'c':
            out += ShortDate(dateSep, dt);
            // At exactly midnight the date stands alone.
            if (dt.hour || dt.minute || dt.second || dt.msec)
                out += QLatin1Char(' ') + FormatDecoded(QStringLiteral("hh:nn:ss"), dateSep, dt);
            break;
        default: out += fmt.mid(i, n); break;
        }
        // Stores the letter as written, not the token: minutes written as "m" leave 'm' here, so a
        // further "m" run is a month.
        lastLetter = lc;
        i += n;
    }
    return out;
}

} // namespace

double DateToDateTime(const QDate &date)
{
    // daysTo returns 0 for an invalid date, which therefore becomes day 0.
    return static_cast<double>(DateTimeEpoch().daysTo(date));
}

QDate DateTimeToDate(double value)
{
    // Three million days is about 8200 years either way; the bound keeps the cast below in range.
    // Beyond it the result is an invalid date.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return {};
    return DateTimeEpoch().addDays(static_cast<qint64>(std::floor(value)));
}

double UnixToDateTime(int64_t unix)
{
    return static_cast<double>(unix) / kSecsPerDay + kUnixEpochDays;
}

int64_t DateTimeToUnix(double value)
{
    // Most seconds have no exact binary fraction of a day, so the product can fall just short of a
    // whole number; truncating would lose a second.
    return RoundToInt64((static_cast<long double>(value) - kUnixEpochDays) * kSecsPerDay);
}

double NowDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Local wall-clock time: 18:00 adds 0.75 to the day number.
    return DateToDateTime(now.date()) + now.time().msecsSinceStartOfDay() / static_cast<double>(kMSecsPerDay);
}

int64_t NowToUnix()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset, daylight saving included, is added so that functions applying no zone, such as
    // UnixToTimeStr, show the local clock: 12:00 UTC in a UTC+8 zone reads 20:00. The result is
    // not a true Unix time.
    return now.toSecsSinceEpoch() + now.offsetFromUtc();
}

QString UnixToTimeStr(int64_t unix)
{
    // In C++ the remainder of a negative number is negative; adding a day and reducing again turns
    // -1 into 86399, shown as 23:59:59.
    const int64_t s = ((unix % kSecsPerDay) + kSecsPerDay) % kSecsPerDay;
    return Pad(static_cast<int>(s / 3600), 2) + QLatin1Char(':') + Pad(static_cast<int>(s / 60 % 60), 2)
        + QLatin1Char(':') + Pad(static_cast<int>(s % 60), 2);
}

int GetLocalUTCOffset()
{
    // The standard offset leaves daylight saving out, unlike the one NowToUnix adds.
    const int seconds = QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc());
    return seconds / 3600; // C++ division truncates toward zero: a half-hour zone is cut
}

double ConvertTimeZone(int fromZone, int toZone, double value)
{
    // Zones are whole hours from UTC: from 0 to 8 adds a third of a day. The divisor must be a
    // double, or the integer division would drop the shift.
    return value + (toZone - fromZone) / 24.0;
}

QString FormatDateTimeText(const QString &fmt, QChar dateSep, double value)
{
    DecodedDateTime dt;
    if (!DecodeDateTime(value, dt))
        return {};
    return FormatDecoded(fmt, dateSep, dt);
}

QString FormatDateTimeSec(const QString &fmt, QChar dateSep, double value)
{
    // Zero stands for "no time" and shows as nothing. A value below 1 has no date worth showing,
    // so the caller's pattern gives way to the time alone.
    if (value == 0)
        return {};
    return FormatDateTimeText(value < 1 ? QStringLiteral("hh:nn:ss") : fmt, dateSep, value);
}

QString FormatDateTimeMin(const QString &fmt, QChar dateSep, double value)
{
    if (value == 0)
        return {};
    // As in FormatDateTimeSec, but without seconds: 0.5 shows as "12:00".
    return FormatDateTimeText(value < 1 ? QStringLiteral("hh:nn") : fmt, dateSep, value);
}

QString FormatUnixTime(int64_t unix, const QString &fmt, QChar dateSep)
{
    return FormatDateTimeSec(fmt, dateSep, UnixToDateTime(unix));
}

// Odds and ends ---------------------------------------------------------------------------

QString CompleteURL(const QString &address)
{
    // An empty address stays empty instead of becoming a bare scheme; "https" passes the test too.
    if (address.isEmpty() || address.contains(QLatin1StringView("http")))
        return address;
    return QStringLiteral("http://") + address;
}

bool ReadIniBool(const QString &fileName, QByteArrayView section, QByteArrayView key, bool defaultValue)
{
    return TIniFile(fileName).ReadBool(section, key, defaultValue);
}

// The file only has to exist: the numbers come from VLM_VERSION_STRING of this build, whatever
// file is named. A missing file gives an empty string, and a version that is not four numbers from
// 0 to 65535 gives "-1".
QString GetFileVersionStr(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    major = minor = release = build = 0;
    if (!QFileInfo(fileName).isFile())
        return {};
    const QStringList parts = QStringLiteral(VLM_VERSION_STRING).split(QLatin1Char('.'));
    int v[4] = {0, 0, 0, 0};
    if (parts.size() != 4)
        return QStringLiteral("-1");
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > 0xFFFF)
            return QStringLiteral("-1");
    }
    // Assigned only after all four parts have passed, so a failure leaves the outputs at 0.
    major = v[0];
    minor = v[1];
    release = v[2];
    build = v[3];
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}
