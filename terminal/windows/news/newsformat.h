#pragma once

#include <QString>

#include <cstdint>

// The texts of the news grid: the item's time as the feed writes it, the title's agency prefix,
// and the address of the feed.

// Reads a publication date written "<English month> <day>, <year> <time>" ("March 5, 2012
// 14:30:00"). Month names in any letter case; an unknown month is January, a day that is not a
// number is 1, a year that is not a number is 2011. The time of day is h:mm or h:mm:ss (an
// am/pm mark may follow). False when the time cannot be read or the date does not exist; the
// result is then untouched. Unix seconds of the date and time as written, no zone applied.
bool ParseNewsDate(const QString &Text, int64_t &Unix);
// The time cell of a publication date: "yyyy.mm.dd hh:nn", or empty when it cannot be read.
QString NewsTimeText(const QString &PubDate);
// The same for a time read by ParseNewsDate.
QString NewsTimeText(int64_t Unix);

// The title as the grid shows it: when "DJ" occurs and its first occurrence starts within the
// first four bytes of the title's GBK text, everything up to and including it goes ("DJ Dollar"
// gives " Dollar"). Case-sensitive; nothing is trimmed.
QString StripAgencyPrefix(const QString &Title);

// A title from the feed as one line of text: line breaks, tabs and other control characters
// become blanks, the characters that set the writing direction (overrides, embeddings,
// isolates and marks) go, so no title reverses the text after it; a title longer than
// MaxNewsTitleChars is cut there and ends with "…".
inline constexpr qsizetype MaxNewsTitleChars = 160;
QString NewsTitleLine(const QString &Title);

// The feed's path for a language of the text table (1: simplified Chinese).
QString NewsFeedPath(int Language);
// The feed's address: the news host with the path of the language. The host may be written
// with or without "http://" or "https://" and with a port; an empty host or one with another
// scheme gives the empty address (nothing is fetched).
QString NewsFeedURL(const QString &NewsHost, int Language);

// The news host of this installation: key "Host" of section "News" in "vlmterm.ini" in
// ProgramFolder; empty when the file or the key is missing.
inline const QString NewsSettingsFile = QStringLiteral("vlmterm.ini");
QString ReadNewsHost(const QString &ProgramFolder);
