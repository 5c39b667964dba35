/*
 * Folds each bid into the bar of its minute and into a bounded list of recent ticks.
 */
#include "tools/demo-broker/pricetape.h"

#include <algorithm>

void PriceBar::Merge(const PriceBar &Later)
{
    High = std::max(High, Later.High);
    Low = std::min(Low, Later.Low);
    Close = Later.Close;
    Volume += Later.Volume;
}

void PriceTape::Record(qint64 TimeUtc, double Bid)
{
    // Rounds down to the minute, also for negative times: 125 becomes 120 and -5 becomes -60.
    const qint64 minute = TimeUtc - ((TimeUtc % 60) + 60) % 60;
    auto it = m_minutes.find(minute);
    if (it == m_minutes.end()) {
        m_minutes.emplace(minute, PriceBar{minute, Bid, Bid, Bid, Bid, 1});
    } else {
        PriceBar &bar = it->second;
        bar.High = std::max(bar.High, Bid);
        bar.Low = std::min(bar.Low, Bid);
        bar.Close = Bid;
        bar.Volume += 1;
    }
    m_recent.push_back({TimeUtc, Bid});
    // Drops the oldest ticks first.
    while (qsizetype(m_recent.size()) > m_maxRecent)
        m_recent.pop_front();
}
