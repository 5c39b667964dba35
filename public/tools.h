#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// Free helper functions that both programs share: program paths, text splitting, the quantity
// lists of the order dialogs, time conversion and formatting, and a few small odds and ends.
// None of them keeps state.

// Paths -----------------------------------------------------------------------------------
//
// The separator of this platform is '/'. Names that come from files written elsewhere may use
// '\'; NormalizeDelims turns those into '/'. Paths are QString, so "the last character" is a
// whole character and a GBK byte 0x5C inside a double-byte character can never be mistaken for
// a separator.

QString GetAppFileName();                         // full path of the running program
QString GetAppFolder();                           // its folder, no trailing separator
QString StripTrailingBackslash(const QString &s); // s without one trailing separator
QString NormalizeDelims(const QString &s);        // '\' -> '/', then "//" -> "/" (one pass)
QString JoinPath(const QStringList &parts);       // parts joined, separators single
void CutAtNull(QByteArray &s);                    // s cut before its first NUL byte
void CutAtNull(QString &s);

// Text splitting --------------------------------------------------------------------------
//
// The Fetch functions trim their result and the rest they leave in S of leading and trailing
// blanks and control characters (everything up to U+0020); SplitString and LeftCopy do not trim.
// Each comes for GBK bytes and for text.

// Text before the first C; S keeps the text after it. Without C: all of S, and S is emptied.
QByteArray FetchToChar(QByteArray &s, char c);
QString FetchToChar(QString &s, QChar c);
// As FetchToChar with a delimiter; when the text before it is empty, the text after it is
// returned and S is emptied.
QByteArray FetchToStr(QByteArray &s, const QByteArray &delim);
QString FetchToStr(QString &s, const QString &delim);
// S loses everything up to and including the first startDelim; returns the text before the
// first endDelim (empty without one) and leaves the text after it in S (all of S without one).
QByteArray FetchBetween(QByteArray &s, const QByteArray &startDelim, const QByteArray &endDelim);
QString FetchBetween(QString &s, const QString &startDelim, const QString &endDelim);
// Clears list and adds the pieces of text between the separators; empty pieces only with
// keepEmpty; an empty rest after the last separator is never added. An empty separator adds
// the whole text (when not empty).
void SplitString(const QByteArray &text, const QByteArray &sep, QByteArrayList &list, bool keepEmpty);
void SplitString(const QString &text, const QString &sep, QStringList &list, bool keepEmpty);
QByteArray LeftCopy(const QByteArray &s, qsizetype n);
QString LeftCopy(const QString &s, qsizetype n);

inline QString IfThenStr(bool condition, const QString &trueText, const QString &falseText = {})
{
    return condition ? trueText : falseText;
}
inline QByteArray IfThenStr(bool condition, const QByteArray &trueText, const QByteArray &falseText = {})
{
    return condition ? trueText : falseText;
}

// Quantity lists of the order dialogs ------------------------------------------------------
//
// Quantities are whole quantity units; the dialogs show them as lots (units x lot scale).

// The built-in list the order dialogs offer when the customer's company gives none; ascending,
// so that a limit cuts it at the right place.
std::span<const int> DefaultQuantityList();

// Clears strings and adds each value as decimal text; with limit != 0 stops at the first value
// greater than limit.
void IntArrayToStrings(std::span<const int> values, QStringList &strings, int limit);
// IntArrayToStrings, then each entry becomes value x factor formatted by the scale rule:
// below 0.1 two decimals, above 9 none, otherwise one; 0 gives the empty text.
void ScaledIntArrayToStrings(std::span<const int> values, QStringList &strings, double factor, int limit);
// SplitString into a scratch list; with limit 0 strings gets every piece; otherwise the pieces
// up to the first whose integer value exceeds limit, and then limit itself at index 0 unless it
// is there already. False (and strings empty) when a piece that has to be compared is not a
// whole number.
bool SplitNumbersToStrings(const QString &text, const QString &sep, QStringList &strings, int limit, bool keepEmpty);
// SplitNumbersToStrings, then each entry scaled and formatted like ScaledIntArrayToStrings.
// False (and strings empty) when a piece is not a number.
bool ScaledSplitToStrings(const QString &text, const QString &sep, QStringList &strings, double factor, int limit,
                          bool keepEmpty);
// Index of the first entry equal to value (tolerance max(1e-16, 1e-16 x the smaller magnitude));
// when none matches 0, or -1 for an empty list. Entries that are no number never match.
int IndexOfFloat(const QStringList &strings, double value);
// The scale rule on its own.
QString FormatScaledQuantity(double v);

// Time ------------------------------------------------------------------------------------
//
// Date-times are day-based doubles: days since 30 December 1899, the time of day as the
// fraction. Unix times count seconds since 1 January 1970 with no zone applied.

inline constexpr double kUnixEpochDays = 25569.0; // 1 January 1970

// A date's midnight as a date-time, and the date a date-time falls on (invalid for a value no
// date can have).
double DateToDateTime(const QDate &date);
QDate DateTimeToDate(double value);

double UnixToDateTime(int64_t unix);
int64_t DateTimeToUnix(double value); // nearest second
double NowDateTime();                 // local wall clock

int64_t NowToUnix();                 // local wall clock as Unix seconds
QString UnixToTimeStr(int64_t unix); // "hh:nn:ss"
int GetLocalUTCOffset();             // standard offset in whole hours
double ConvertTimeZone(int fromZone, int toZone, double value);

// A date-time in a format of the usual letters: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn
// s ss z zzz am/pm a/p ampm, '/' for the date separator, ':' for the time separator; "m" right
// after an hour means minutes; text in single or double quotes is copied as it stands, every
// other character too.
QString FormatDateTimeText(const QString &fmt, QChar dateSep, double value);
// 0 gives the empty text, a value below 1 gives "hh:nn:ss", anything else the format.
QString FormatDateTimeSec(const QString &fmt, QChar dateSep, double value);
// The same with "hh:nn" for a value below 1.
QString FormatDateTimeMin(const QString &fmt, QChar dateSep, double value);
QString FormatUnixTime(int64_t unix, const QString &fmt, QChar dateSep);

// Odds and ends ---------------------------------------------------------------------------

// The address OpenURL opens: unchanged when it contains "http" anywhere (case-sensitive),
// otherwise with "http://" in front; empty stays empty.
QString CompleteURL(const QString &address);

// Deletes every item from the last to the first, then clears the list. Only for lists of raw
// pointers handed over by code that allocates them; our own lists own their items.
template <typename T> void FreeListItems(QList<T *> &list)
{
    for (qsizetype i = list.size(); i-- > 0;)
        delete list[i];
    list.clear();
}

// The Boolean value of one key of an ini file read for this call only (a number, not 0 for
// true; a missing file, key or non-number gives the default).
bool ReadIniBool(const QString &fileName, QByteArrayView section, QByteArrayView key, bool defaultValue);

// The version of this installation's programs: the build's version constant, for a file that
// exists ("%d.%d.%d.%d"); the empty text and zeros for a file that does not.
QString GetFileVersionStr(const QString &fileName, int &major, int &minor, int &release, int &build);
