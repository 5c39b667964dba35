#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Types shared by the whole chart package: the formula engine, the chart control and its
// drawing all use them.

enum TWeekStyle : uint8_t {
    wsMin1,
    wsMin5,
    wsMin10,
    wsMin15,
    wsMin30,
    wsH1,
    wsH4,
    wsDay,
    wsWeek,
    wsMonth,
    wsFenBi,
    wsNone
};

// Price adjustment: none, backward, forward.
enum TQuanStyle : uint8_t { qsNone, qsBack, qsBefore };

// Bar drawing style: candles or bars.
enum TKStyple : uint8_t { ksBar, ksAmericia };

// Gradient kinds of the pane and board backgrounds.
enum BackStyle : uint8_t {
    wNone,
    wLeft,
    wRight,
    wTop,
    wBottom,
    wLeftTop,
    wLeftBottom,
    wRightTop,
    wRightBottom,
    wCenter
};

using TArrayOfInteger = std::vector<int32_t>;
using TArrayOfSingle = std::vector<float>;

// Labels of the chart periods, indexed by TWeekStyle from wsMin1 to wsFenBi (wsNone has none).
inline constexpr std::array<const char *, 11> PeriodNames = {"1分钟", "5分钟", "10分钟", "15分钟", "30分钟", "1小时",
                                                             "4小时", "日线",  "周线",   "月线",   "分笔线"};

// One parameter slot filled by INPUT; a slot is free while its name is empty.
struct Param
{
    std::string Name;
    int32_t RangeFrom = 0;
    int32_t RangeTo = 0;
    int32_t Default = 0;
    int32_t Value = 0;
};

// One price-adjustment event, filled by the chart control. Cash, Bonus and Rights are per ten
// shares; Date is YYYYMMDD and is matched exactly against the date series.
struct ExRightItem
{
    uint8_t Flag = 0;
    int32_t Date = 0;
    float Cash = 0;
    float RightsPrice = 0;
    float Bonus = 0;
    float Rights = 0;
};

// One drawing-tool object of a pane (trend line, golden section, text, ...). The engine keeps
// and frees these; the chart control fills them and the pane drawing paints them.
struct XXLine
{
    int32_t Kind = 0;
    std::string Caption;
    uint32_t Color = 0; // $BBGGRR
    int32_t PointsNeeded = 0;
    uint8_t Style = 0;
    int32_t PenWidth = 1;
    int32_t FontSize = 0;
    std::string Text;
    std::array<int32_t, 3> BarIndex{};
    std::array<float, 3> Value{};
};

// The value that stands for "no previous close" and for an empty bar in the drawing.
inline constexpr double NoPrevClose = -10000000.0;
