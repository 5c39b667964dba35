#pragma once

#include <QtGlobal>

#include <deque>
#include <map>

// One bar of the broker's own price record: times are UTC Unix seconds (the servers shift them
// to the server clock when they send them), prices are bids.
struct PriceBar
{
    qint64 Time = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    double Volume = 0;

    // Widens this bar by a later bar of the same bucket.
    void Merge(const PriceBar &Later);
    bool operator==(const PriceBar &) const = default;
};

// The ticks one symbol has had since the broker started: one-minute bars of the bid (the
// source of every chart bar from the start on) and the most recent ticks (the live line).
class PriceTape final
{
public:
    struct TickPoint
    {
        qint64 Time = 0;
        double Bid = 0;
    };

    explicit PriceTape(qsizetype MaxRecentTicks = 1489) : m_maxRecent(MaxRecentTicks) {}

    void Record(qint64 TimeUtc, double Bid);

    // Minute bars whose start lies in [FromUtc, ToUtc), oldest first.
    template <class Fn> void ForEachMinute(qint64 FromUtc, qint64 ToUtc, Fn &&fn) const
    {
        for (auto it = m_minutes.lower_bound(FromUtc); it != m_minutes.end() && it->first < ToUtc; ++it)
            fn(it->second);
    }
    const std::map<qint64, PriceBar> &Minutes() const { return m_minutes; }
    const std::deque<TickPoint> &RecentTicks() const { return m_recent; }
    bool IsEmpty() const { return m_minutes.empty(); }

private:
    std::map<qint64, PriceBar> m_minutes;
    std::deque<TickPoint> m_recent;
    qsizetype m_maxRecent;
};
