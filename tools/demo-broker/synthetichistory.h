#pragma once

#include "tools/demo-broker/demorandom.h"
#include "tools/demo-broker/marketsimulator.h"
#include "tools/demo-broker/pricetape.h"

#include <vector>

// The made-up past of one symbol, ending exactly where its live walk starts: a geometric random
// walk of the price at the start of every UTC day, generated backwards from the start price,
// and within each day one-minute bars that follow a Brownian bridge from the day's opening to
// its closing price. Every day is generated from its own seed, so any day can be made alone
// and always comes out the same.
class SyntheticHistory final
{
public:
    // Covers the Days whole UTC days before the day of StartUtc, and that day up to the start
    // of the minute of StartUtc, where the live tape takes over.
    SyntheticHistory(const SymbolWalk &Walk, qint64 StartUtc, int Days, quint64 Seed);

    qint64 FirstTime() const { return m_firstDay * 86400; }
    qint64 EndTime() const { return m_endTime; }

    // The minute bars of one UTC day (day number = Unix seconds / 86400), oldest first; empty
    // outside the covered days. The last day asked for is kept.
    const std::vector<PriceBar> &DayMinutes(qint64 Day);

private:
    void MakeDay(qint64 Day, std::vector<PriceBar> &Out) const;
    double Round(double Price) const;

    SymbolWalk m_walk;
    quint64 m_seed;
    qint64 m_endTime; // start of the minute of the start time
    qint64 m_lastDay; // day of m_endTime
    qint64 m_firstDay;
    double m_minuteSigma;
    double m_scale = 1;            // 10^Digits
    std::vector<double> m_dayOpen; // index k: opening price of day m_lastDay - k
    double m_endPrice;

    qint64 m_cachedDay = -1;
    std::vector<PriceBar> m_cached;
};
