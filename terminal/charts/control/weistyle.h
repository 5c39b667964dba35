#pragma once

#include <cstdint>

// Areas of the chart control under the pointer, found by its hit test.
enum class TWeiStyle : uint8_t {
    wsNone,
    wsFS,
    wsVol,
    wsKx,
    wsGS1,
    wsGS2,
    wsGS3,
    wsGS4,
    wsGS5,
    wsGS6,
    wsGS7,
    wsGS8,
    wsGS9,
    wsGS10,
    wsFSize,
    wsKSize,
    wsInfo,
    wsFenJia,
    wsBTab,
    wsBSize,
    wsTab
};

// The area of pane i (0 ... 9).
inline TWeiStyle PaneArea(int i)
{
    return TWeiStyle(int(TWeiStyle::wsGS1) + i);
}
// The pane of a pane area, -1 for any other area.
inline int PaneOfArea(TWeiStyle s)
{
    const int i = int(s) - int(TWeiStyle::wsGS1);
    return i >= 0 && i < 10 ? i : -1;
}
