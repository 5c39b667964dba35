#pragma once

#include <array>

// The pixel arithmetic of the chart control, kept apart from the widget so that it can be
// checked on its own. Every division truncates toward zero.

inline constexpr int MaxPanes = 10;
inline constexpr int TabStripHeight = 18;
inline constexpr int AxisStripWidth = 55;
inline constexpr int RightBarMargin = 50;
inline constexpr int FewestVisibleBars = 4;

using PaneHeightArray = std::array<int, MaxPanes>;

// The default split of `height` pixels among `count` panes: the price pane two shares, every
// other pane one share of height div (count + 1); the last pane takes what is left over.
// A height of 0 or less gives panes of 0.
void DefaultPaneSplit(PaneHeightArray &heights, int count, int height);

// Scales the pane heights from the height they shared (`oldHeight`) to `newHeight`: each
// becomes trunc(h * newHeight / oldHeight) when `multiplyFirst`, else trunc(h * factor) with the
// factor worked out first (the two differ in the last bit, and each caller has its own). A
// shortfall smaller than one default share goes to the last pane; a larger one, or an old
// height of 0 or less, gives the default split.
void RescalePanes(PaneHeightArray &heights, int count, int oldHeight, int newHeight, bool multiplyFirst);

// The visible range of the price pane, worked out at every paint.
struct VisibleRange
{
    int LeftBar = 0;       // first visible bar (in and out)
    int BarSpacing = 5;    // pixels per bar (in and out: halved when too few bars fit)
    int AnchorWidth = 0;   // plot width at the last paint
    int AnchorSpacing = 5; // spacing at the last paint
    int AnchorLeftBar = 0; // first bar at the last paint
};

// Fits the range to a plot `plotWidth` wide with axis strips `left` and `right` over `bars`
// bars; returns the number of visible bars. A resize or a zoom since the last paint moves the
// first bar so that the view stays near its right edge; the first bar ends within the data.
int FitVisibleRange(VisibleRange &range, int plotWidth, int left, int right, int bars);
