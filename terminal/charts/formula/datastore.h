#pragma once

#include "terminal/charts/formula/charttypes.h"
#include "terminal/charts/formula/serieslist.h"

#include <cstdint>

// The input data of an engine: what an engine created with a parent shares with that parent.
//
// Besides the input series it holds the unadjusted copies of the four price series that the
// price adjustment keeps ("q_high", "q_low", "q_close", "q_open"). They belong to the data, not
// to the computed series: they live until the data is cleared, so recompiling a program never
// adjusts prices that are adjusted already.
struct DataStore
{
    SeriesList Series;
    SeriesList Unadjusted;
    TArrayOfSingle DynaInfo;    // 101 live figures of the symbol; empty when absent
    TArrayOfSingle FinanceInfo; // 101 financial figures; empty when absent
    TArrayOfSingle IndexInfo;   // 8 market index figures; empty when absent
    std::vector<ExRightItem> ExRights;
    // Counts the changes to the input series other than a new value for the newest bar: a
    // new bar, a load, a clear. Results computed at one count stay valid for every bar but
    // the newest as long as the count stays the same.
    uint64_t Generation = 0;
};
