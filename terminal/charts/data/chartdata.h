#pragma once

#include <QtGlobal>

// One bar of a chart.
struct TChartData
{
    double Bid = 0;   // last bid that touched the bar (0 for a bar from the history)
    double Ask = 0;   // last ask that touched the bar (0 for a bar from the history)
    quint32 Time = 0; // bar time, Unix seconds as the server counts them
    double Open = 0;
    double Low = 0;
    double High = 0;
    double Close = 0;
    double Volume = 0; // traded volume from the history (0 for a bar made from ticks)

    bool operator==(const TChartData &) const = default;
};
