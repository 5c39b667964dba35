#pragma once

#include "terminal/charts/formula/charttypes.h"

#include <cstdint>

// Display switches of one pane engine, set by the chart control from its properties and read
// by the pane drawing.
struct PaneDisplay
{
    bool ShowTop = false;
    bool ShowBottom = false;
    bool ShowLeft = false;
    bool ShowRight = false;
    TKStyple KStyle = ksBar;
    bool ShowBar3d = false;
    uint32_t LineColor = 0x000080; // $BBGGRR
    bool Focused = false;
    bool MainPane = false;
    bool ShowHighLow = false;
    bool FsAll = false;
    bool FsFull = false;
    bool Intraday = false;
    bool ShowCursor = false;
    bool HighDetail = false;
    bool ShowXXLines = true;
    // Decimals of the product's prices, -1 when not known: the value texts of a price pane
    // show at least these.
    int ValueDigits = -1;
};

// Rectangle in chart pixels; Right and Bottom lie outside it.
struct PaneRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// What the last pane drawing used, written back by the drawing and read by the chart control
// for hit testing and navigation.
struct PaneLayout
{
    PaneRect PlotRect;
    float ValueMin = 0;
    float ValueMax = 0;
    float DrawnSpacing = 0;
    int32_t DrawnFirstBar = 0;
    int32_t CursorBar = 0;
    float CursorValue = static_cast<float>(NoPrevClose);
    int32_t HotXXLine = 0;
};
