#pragma once

#include <QString>
#include <QtGlobal>

// Chart periods in minutes, and how live ticks are grouped into bars of a period. Times are
// 32-bit Unix seconds read as calendar dates and times without any zone shift.
namespace ChartPeriod {

// Positions in the period table; the chart control uses the position as its period index.
constexpr int Count = 11;
constexpr int DefaultPosition = 4; // M30, for a period that is not in the table

// Minutes at a position of the table (1 ... 43200); 0 outside the table.
int MinutesAt(int position);
// Position of a period in the table; DefaultPosition when it is not there.
int PositionOf(int minutes);
// "M1" ... "MN"; empty for a period that is not in the table.
QString Label(int minutes);

// True when a tick at tickTime belongs to the bar that starts at barTime.
//   1, 5, 10, 15, 30: same date and hour and the same minute slot.
//   60, 120, 240:     same date and the same hour slot (4-hour bars start at 0, 4, 8, ... h).
//   1440:             tickTime within the bar's calendar day, not before the bar.
//   10080:            the same week; weeks begin on Sunday.
//   43200:            same year and month.
//   anything else:    never (every tick opens a bar of its own, as the live line wants).
bool SamePeriod(int period, quint32 barTime, quint32 tickTime);

// Start time of the bar that a tick at tickTime opens; the tick time itself for a period that
// has no grouping.
quint32 BarStart(int period, quint32 tickTime);

} // namespace ChartPeriod
