/*
 * Builds chart bars on request by joining two minute sources: the generated past before its end
 * time and the symbol's live tape from there on. Intraday periods fold the minutes straight into
 * buckets, while daily and longer periods first make one bar per server day and then fold those.
 * Minutes are selected in UTC and the zone shift is added only to choose a bucket, so each zone
 * gets its own day boundaries. Histories and finished day bars are created on first use and kept,
 * so a first request costs more than a repeat.
 */
#include "tools/demo-broker/historybook.h"

#include "terminal/charts/data/chartperiod.h"
#include "tools/demo-broker/marketsimulator.h"

#include <algorithm>

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Rounds down for negative a too, where plain division rounds towards zero: second -1 gives (-1 -
// 86400 + 1) / 86400 = -1, the day before the epoch, not day 0. b must be positive.
qint64 FloorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : (a - b + 1) / b;
}

// Collects time-ordered bars into buckets and keeps the newest Max of them.
class BucketCollector final
{
public:
    explicit BucketCollector(int Max) : m_max(std::max(0, Max)) {}

    void Add(qint64 Bucket, const PriceBar &Bar)
    {
        // Only the last bar is compared, so bars must arrive in time order; a bucket that came
        // back later would start a second bar with the same time.
        if (!m_bars.empty() && m_bars.back().Time == Bucket) {
            m_bars.back().Merge(Bar);
            return;
        }
        PriceBar b = Bar;
        b.Time = Bucket;
        m_bars.push_back(b);
    }
    std::vector<PriceBar> Take()
    {
        // Trims from the front, where the oldest bars are. The vector is then moved out, so a
        // collector is good for one Take.
        if (qsizetype(m_bars.size()) > m_max)
            m_bars.erase(m_bars.begin(), m_bars.end() - m_max);
        return std::move(m_bars);
    }

private:
    int m_max;
    std::vector<PriceBar> m_bars;
};

} // namespace

HistoryBook::HistoryBook(const MarketSimulator &Market, int HistoryDays, quint64 Seed)
    : m_market(Market)
    , m_days(HistoryDays)
    , m_seed(Seed)
{
}

HistoryBook::~HistoryBook() = default;

bool HistoryBook::IsKnownPeriod(int Period)
{
    // A period is known when looking up its position and reading that position's minutes gives the
    // same number back.
    return Period > 0 && ChartPeriod::MinutesAt(ChartPeriod::PositionOf(Period)) == Period;
}

SyntheticHistory &HistoryBook::Past(int Symbol)
{
    // Symbols may be added to the market after this book is built, so the table grows here. The
    // slots hold pointers, so growing it leaves existing histories where they are.
    if (m_past.size() < size_t(m_market.Count()))
        m_past.resize(size_t(m_market.Count()));
    auto &slot = m_past[size_t(Symbol)];
    if (!slot)
        slot = std::make_unique<SyntheticHistory>(m_market.Walk(Symbol), m_market.StartUtc(), m_days, m_seed);
    return *slot;
}

template <class Fn> void HistoryBook::ForEachMinute(int Symbol, qint64 From, qint64 To, Fn &&fn)
{
    SyntheticHistory &past = Past(Symbol);
    // The past's end time is the seam: minutes before it come from the generated history, the rest
    // from the tape, so none is counted twice.
    const qint64 pastEnd = std::min(To, past.EndTime());
    if (From < pastEnd) {
        // The end is exclusive, hence pastEnd - 1: an end of exactly 172800 makes day 1 the last
        // one, not day 2. Starting no earlier than FirstTime spares a walk through days before the
        // history.
        for (qint64 day = FloorDiv(std::max(From, past.FirstTime()), SecondsPerDay);
             day <= FloorDiv(pastEnd - 1, SecondsPerDay); ++day) {
            for (const PriceBar &bar : past.DayMinutes(day)) {
                if (bar.Time >= From && bar.Time < pastEnd)
                    fn(bar);
            }
        }
    }
    m_market.Tape(Symbol).ForEachMinute(std::max(From, past.EndTime()), To, fn);
}

std::vector<PriceBar> HistoryBook::Bars(int Symbol, int Period, int TimeZoneHours, int MaxBars, qint64 NowUtc)
{
    if (Symbol < 0 || Symbol >= m_market.Count() || !IsKnownPeriod(Period) || MaxBars <= 0)
        return {};
    const qint64 shift = qint64(TimeZoneHours) * 3600;
    if (Period < 1440)
        return IntradayBars(Symbol, Period, shift, MaxBars, NowUtc);
    return DailyBars(Symbol, Period, shift, MaxBars, NowUtc);
}

std::vector<PriceBar> HistoryBook::IntradayBars(int Symbol, int Period, qint64 Shift, int MaxBars, qint64 NowUtc)
{
    // Intraday periods divide the day, so the buckets are contiguous and each Period minutes long.
    const qint64 lastBucket = ChartPeriod::BarStart(Period, quint32(NowUtc + Shift));
    // The current bucket counts as one of the MaxBars. With hourly bars, MaxBars 3, a shift of 2
    // hours and a last bucket of 10:00 server time, reading starts at 06:00 UTC, which is the
    // 08:00 bucket.
    const qint64 from = lastBucket - Shift - qint64(MaxBars - 1) * Period * 60;
    BucketCollector out(MaxBars);
    ForEachMinute(Symbol, from, NowUtc + 1,
                  [&](const PriceBar &bar) { out.Add(ChartPeriod::BarStart(Period, quint32(bar.Time + Shift)), bar); });
    return out.Take();
}

bool HistoryBook::DayBar(int Symbol, qint64 Shift, qint64 ServerDay, PriceBar &Out)
{
    const qint64 from = ServerDay * SecondsPerDay - Shift;
    const qint64 to = from + SecondsPerDay;
    // A day that ends by the seam can no longer change. Later days may still gain ticks, so they
    // are rebuilt on every call and never stored.
    const bool wholePast = to <= Past(Symbol).EndTime();
    // Bounded: a day bar per (symbol, zone) that was asked for; past the cap it starts afresh.
    if (m_dayCache.size() >= MaxCachedSeries && !m_dayCache.contains({Symbol, Shift}))
        m_dayCache.clear();
    auto &cache = m_dayCache[{Symbol, Shift}];
    if (wholePast) {
        auto it = cache.find(ServerDay);
        if (it != cache.end()) {
            // A stored empty value marks a day known to have no data, which saves generating it
            // again.
            if (!it->second)
                return false;
            Out = *it->second;
            return true;
        }
    }
    bool any = false;
    PriceBar day;
    ForEachMinute(Symbol, from, to, [&](const PriceBar &bar) {
        if (!any) {
            day = bar;
            any = true;
        } else {
            day.Merge(bar);
        }
    });
    // Replaces the UTC time of the first minute by the day's midnight on the server clock.
    day.Time = ServerDay * SecondsPerDay;
    if (wholePast)
        cache[ServerDay] = any ? std::optional<PriceBar>(day) : std::nullopt;
    if (any)
        Out = day;
    return any;
}

std::vector<PriceBar> HistoryBook::DailyBars(int Symbol, int Period, qint64 Shift, int MaxBars, qint64 NowUtc)
{
    const qint64 today = FloorDiv(NowUtc + Shift, SecondsPerDay);
    const qint64 firstDay = FloorDiv(Past(Symbol).FirstTime() + Shift, SecondsPerDay);
    const qint64 daysPerBar = Period == 1440 ? 1 : (Period == 10080 ? 7 : 31);
    // Reaches one bar further back than asked, counting 31 days to a month, because the start may
    // cut into a week or month. For two weekly bars it goes back 21 days, and the collector drops
    // the surplus at the front.
    const qint64 start = std::max(firstDay, today - (qint64(MaxBars) + 1) * daysPerBar);
    BucketCollector out(MaxBars);
    for (qint64 d = start; d <= today; ++d) {
        PriceBar bar;
        if (DayBar(Symbol, Shift, d, bar))
            out.Add(ChartPeriod::BarStart(Period, quint32(d * SecondsPerDay)), bar);
    }
    return out.Take();
}

std::vector<PriceBar> HistoryBook::LiveLine(int Symbol, int TimeZoneHours, int MaxBars) const
{
    std::vector<PriceBar> out;
    if (Symbol < 0 || Symbol >= m_market.Count() || MaxBars <= 0)
        return out;
    const auto &ticks = m_market.Tape(Symbol).RecentTicks();
    // Capping n at the tick count keeps the unsigned start index from wrapping below zero. With
    // 500 ticks and MaxBars 100 the loop runs from 400 to 499.
    const size_t n = std::min(ticks.size(), size_t(MaxBars));
    const qint64 shift = qint64(TimeZoneHours) * 3600;
    for (size_t i = ticks.size() - n; i < ticks.size(); ++i) {
        const auto &t = ticks[i];
        out.push_back(PriceBar{t.Time + shift, t.Bid, t.Bid, t.Bid, t.Bid, 0});
    }
    return out;
}
