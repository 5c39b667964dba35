#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One item of a news feed, as the feed gives it.
struct TNewsItem
{
    QString Title;
    QString PubDate;
    QString Description; // the article's HTML
};
using TNewsItems = QList<TNewsItem>;
Q_DECLARE_METATYPE(TNewsItem)

// Reads an RSS 2.0 document: title, pubDate and description of every item of rss/channel, in
// document order (text and CDATA alike). False with a reason for anything that is not
// well-formed XML or whose root is not "rss"; Items is then untouched.
bool ParseRssFeed(const QByteArray &Xml, TNewsItems &Items, QString &Error);
