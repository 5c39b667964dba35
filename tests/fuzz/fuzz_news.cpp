// libs: vlm_windows
// The news feed comes from an open web address: the feed reader, the publication dates and the
// title rule must take any bytes without crashing, and a feed that reads keeps its items.
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/rssfeed.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    TNewsItems items{TNewsItem{QStringLiteral("kept"), {}, {}}};
    QString error;
    if (ParseRssFeed(bytes, items, error)) {
        for (const TNewsItem &item : items) {
            (void)NewsTimeText(item.PubDate);
            (void)StripAgencyPrefix(item.Title);
        }
    } else if (items.size() != 1 || items[0].Title != QLatin1String("kept")) {
        __builtin_trap(); // a failed read changed the items
    }

    const QString text = QString::fromUtf8(bytes);
    int64_t unix = 0;
    if (ParseNewsDate(text, unix) && NewsTimeText(text).isEmpty())
        __builtin_trap(); // a date that reads has a time cell
    (void)StripAgencyPrefix(text);
    (void)NewsFeedURL(text, 1);
    return 0;
}
