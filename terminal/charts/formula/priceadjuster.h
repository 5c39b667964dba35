#pragma once

#include "terminal/charts/formula/bian.h"
#include "terminal/charts/formula/charttypes.h"

#include <array>
#include <vector>

// The arithmetic of the price adjustment for dividends, bonus shares and rights issues,
// carried out in single precision as the data source computes it.
namespace PriceAdjuster {

// Adjusts the price series (high, low, close, open; a series listed twice is adjusted once)
// for the events of exRights whose date is found in dates:
//  - qsBefore: events 40 down to 0 with Flag 1, every bar before the event's bar becomes
//    (value + shift) / scale;
//  - qsBack: events 0 up to 40, stopping at the first with Flag 0, every bar from the event's
//    bar to barCount - 1 becomes value * scale - shift;
// with shift = (RightsPrice * Rights - Cash) / 10 and scale = 1 + Bonus / 10 + Rights / 10.
// Events whose date is not found, or found at bar 0, are skipped. True when at least one
// event was applied.
bool Apply(TQuanStyle mode, const std::vector<ExRightItem> &exRights, const Tbian &dates,
           const std::array<Tbian *, 4> &prices, int barCount);

} // namespace PriceAdjuster
