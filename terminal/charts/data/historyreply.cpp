/*
 * Decodes the bars of a history reply and supplies the two checks around it: Matches compares its
 * header with the request, and OldestTime gives the age limit passed to ReadBars. ReadBars filters
 * first, then sorts, then trims, so unusable bars never take the place of good ones.
 */
#include "terminal/charts/data/historyreply.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "terminal/charts/data/asciitext.h"

namespace {

double getDouble(const char *p)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
}

bool usablePrice(double price)
{
    return price != 0 && std::isfinite(price);
}

} // namespace

THistoryReply THistoryReply::ReadBars(const char *data, qsizetype len, quint32 oldestTime)
{
    THistoryReply reply;
    if (data == nullptr || len <= HeaderSize)
        return reply;

    // A reply may come in any order: every whole bar is read and sorted before the newest ones
    // are kept, so a long reply never trades today's bars for the oldest.
    const qsizetype count = (len - HeaderSize) / BarSize;
    // The division leaves out a cut-off last bar: 100 bytes after the header give 2 bars, and the
    // remaining 12 bytes are not read.
    reply.Bars.reserve(static_cast<size_t>(count));

    const char *p = data + HeaderSize;
    for (qsizetype i = 0; i < count; ++i, p += BarSize) {
        TChartData bar;
        bar.Time = qFromLittleEndian<quint32>(p);
        bar.Open = getDouble(p + 4);
        bar.Low = getDouble(p + 12);
        bar.High = getDouble(p + 20);
        bar.Close = getDouble(p + 28);
        bar.Volume = getDouble(p + 36);
        // Volume is not tested, so a bar with zero volume stays.
        if (bar.Time < oldestTime || !usablePrice(bar.Open) || !usablePrice(bar.Close) || !usablePrice(bar.Low)
            || !usablePrice(bar.High)) {
            ++reply.Dropped;
            continue;
        }
        reply.Bars.push_back(bar);
    }
    std::stable_sort(reply.Bars.begin(), reply.Bars.end(),
                     [](const TChartData &a, const TChartData &b) { return a.Time < b.Time; });
    if (reply.Bars.size() > static_cast<size_t>(MaxBars)) {
        // The oldest bars stand first after the sort, so the surplus is cut from the front: 1,500
        // usable bars lose the first 11.
        const auto surplus = static_cast<std::ptrdiff_t>(reply.Bars.size()) - MaxBars;
        reply.Ignored = static_cast<int>(surplus);
        reply.Bars.erase(reply.Bars.begin(), reply.Bars.begin() + surplus);
    }
    return reply;
}

quint32 THistoryReply::OldestTime(const QDateTime &localNow)
{
    const QDateTime local = localNow.toLocalTime();
    // Labels the local clock reading as UTC instead of converting it: 14:30 local stays 14:30.
    const QDateTime asUnix(local.date().addYears(-5), local.time(), Qt::UTC);
    const qint64 secs = asUnix.toSecsSinceEpoch();
    return static_cast<quint32>(qBound<qint64>(0, secs, std::numeric_limits<quint32>::max()));
}

bool THistoryReply::Matches(const THistoryRequestRec &header, const THistoryRequestRec &request)
{
    return header.Period == request.Period && SameAsciiText(header.FeedSymbol, request.FeedSymbol);
}
