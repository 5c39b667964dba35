#pragma once

#include "tools/demo-broker/pricetape.h"
#include "tools/demo-broker/synthetichistory.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MarketSimulator;

// Chart bars of every period for the chart server, from one source: the generated past of
// each symbol up to the broker's start and the minute bars recorded from its ticks since.
// Bars are grouped on the server clock (UTC + the time zone of the request) exactly as the
// terminal groups live ticks, so a chart's history and its live bars join without a seam.
class HistoryBook final
{
public:
    HistoryBook(const MarketSimulator &Market, int HistoryDays, quint64 Seed);
    ~HistoryBook();
    Q_DISABLE_COPY_MOVE(HistoryBook)

    // The newest MaxBars bars of a period (minutes 1, 5, 10, 15, 30, 60, 120, 240, 1440,
    // 10080 or 43200), oldest first, times on the server clock. Any other period gives none.
    std::vector<PriceBar> Bars(int Symbol, int Period, int TimeZoneHours, int MaxBars, qint64 NowUtc);
    // The live line (period 0): the most recent ticks, each as a bar whose four prices are
    // the tick's bid.
    std::vector<PriceBar> LiveLine(int Symbol, int TimeZoneHours, int MaxBars) const;

    static bool IsKnownPeriod(int Period);

    // Day-bar series (one per symbol and time zone) kept at most; past it the cache is emptied.
    static constexpr size_t MaxCachedSeries = 64;
    size_t CachedSeries() const { return m_dayCache.size(); }

private:
    std::vector<PriceBar> IntradayBars(int Symbol, int Period, qint64 Shift, int MaxBars, qint64 NowUtc);
    std::vector<PriceBar> DailyBars(int Symbol, int Period, qint64 Shift, int MaxBars, qint64 NowUtc);
    // The bar of one server-clock day; days that lie wholly in the generated past are kept.
    bool DayBar(int Symbol, qint64 Shift, qint64 ServerDay, PriceBar &Out);
    // Adds the minutes of [From, To) of a symbol in time order.
    template <class Fn> void ForEachMinute(int Symbol, qint64 From, qint64 To, Fn &&fn);
    SyntheticHistory &Past(int Symbol);

    const MarketSimulator &m_market;
    int m_days;
    quint64 m_seed;
    std::vector<std::unique_ptr<SyntheticHistory>> m_past;
    // (symbol, shift) -> server day -> its bar (none: a day without data)
    std::map<std::pair<int, qint64>, std::map<qint64, std::optional<PriceBar>>> m_dayCache;
};
