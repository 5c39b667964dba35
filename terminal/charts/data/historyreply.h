#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <vector>

#include "terminal/charts/data/chartdata.h"
#include "terminal/charts/data/historyrequest.h"

// The bars of a history reply. The reply is a 148-byte header in the layout of the request
// record followed by 44-byte bars:
//
//   offset  field
//   0       uint32 bar time (Unix seconds)
//   4       double open
//   12      double low
//   20      double high
//   28      double close
//   36      double volume
//
// The bar area is at most 65,535 bytes, so a reply carries at most 1,489 bars.
class THistoryReply final
{
public:
    static constexpr int HeaderSize = THistoryRequestRec::Size;
    static constexpr int BarSize = 44;
    static constexpr int MaxBarArea = 65535;
    static constexpr int MaxBars = MaxBarArea / BarSize;
    static constexpr qsizetype MaxMessageSize = HeaderSize + MaxBarArea;

    // Bars kept, ascending by time (equal times in reply order).
    std::vector<TChartData> Bars;
    int Dropped = 0; // bars too old or with a zero (or non-finite) price
    int Ignored = 0; // the oldest usable bars past the 1,489 that a chart keeps

    // Reads the bar area of a reply (whose header was checked by the caller). Bars earlier than
    // oldestTime (compared unsigned) or with an open, low, high or close of exactly 0 are
    // dropped; of the others, sorted by time, the newest MaxBars are kept with Bid and Ask 0.
    static THistoryReply ReadBars(const char *data, qsizetype len, quint32 oldestTime);

    // The oldest bar time kept: the local date and time five years before localNow, taken as if
    // it were Unix time (no zone shift).
    static quint32 OldestTime(const QDateTime &localNow);

    // The header's symbol (case-insensitive) and period equal those of the request.
    static bool Matches(const THistoryRequestRec &header, const THistoryRequestRec &request);
};
