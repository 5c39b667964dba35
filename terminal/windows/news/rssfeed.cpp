/*
 * Pulls the items out of an RSS document in one forward pass of a stream reader. ParseRssFeed
 * descends from the root through its channels and hands the reader to ReadItem at an item's start
 * tag. The items gather in a local list that reaches the caller only once the whole document has
 * been read without an error.
 */
#include "terminal/windows/news/rssfeed.h"

#include <QXmlStreamReader>

namespace {

// Entered at the item's start tag and left at its end tag, where the caller's loop goes on. A
// missing element leaves its field empty; of a repeated one the last wins.
TNewsItem ReadItem(QXmlStreamReader &xml)
{
    TNewsItem item;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("title"))
            item.Title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("pubDate"))
            item.PubDate = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("description"))
            item.Description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return item;
}

} // namespace

bool ParseRssFeed(const QByteArray &Xml, TNewsItems &Items, QString &Error)
{
    QXmlStreamReader xml(Xml);
    TNewsItems items;
    if (!xml.readNextStartElement()) {
        Error = xml.hasError() ? xml.errorString() : QStringLiteral("empty document");
        return false;
    }
    if (xml.name() != QLatin1String("rss")) {
        Error = QStringLiteral("not an RSS document (root \"%1\")").arg(xml.name());
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("channel")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("item"))
                items.append(ReadItem(xml));
            else
                xml.skipCurrentElement();
        }
    }
    // Read to the end, so that damage after the last item fails the whole document too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // The loops above end alike at an end tag and at an error, so damage inside ReadItem is
    // noticed here.
    if (xml.hasError()) {
        Error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    Items = std::move(items);
    return true;
}
