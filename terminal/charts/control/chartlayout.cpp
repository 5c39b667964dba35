/*
 * Divides a height among chart panes and fits the bars of a plot to its width, working only on
 * values the caller owns. DefaultPaneSplit makes a fresh layout; RescalePanes carries an existing
 * one to a new height and falls back on DefaultPaneSplit when too much is left over.
 * FitVisibleRange turns width and spacing into a bar count and compares them with the Anchor
 * fields to see what changed since the last call.
 */
#include "terminal/charts/control/chartlayout.h"

#include "terminal/charts/canvas/pixelmath.h"

#include <algorithm>

void DefaultPaneSplit(PaneHeightArray &heights, int count, int height)
{
    count = std::clamp(count, 1, MaxPanes);
    heights.fill(0);
    if (height <= 0)
        return;
    // 103 pixels for 3 panes give a share of 25: heights 50, 25 and 25, and the last pane grows to
    // 28.
    const int share = height / (count + 1);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        heights[i] = i == 0 ? 2 * share : share;
        sum += heights[i];
    }
    if (sum < height)
        heights[count - 1] += height - sum;
}

void RescalePanes(PaneHeightArray &heights, int count, int oldHeight, int newHeight, bool multiplyFirst)
{
    count = std::clamp(count, 1, MaxPanes);
    // A control laid out at no height has nothing to scale from: dividing by it would give
    // infinite or undefined heights, so it starts over with the default split.
    if (oldHeight <= 0) {
        DefaultPaneSplit(heights, count, newHeight);
        return;
    }
    const double factor = double(newHeight) / oldHeight;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        heights[i] =
            multiplyFirst ? PixelTrunc(double(heights[i]) * newHeight / oldHeight) : PixelTrunc(factor * heights[i]);
        sum += heights[i];
    }
    if (sum < newHeight) {
        const int share = newHeight / (count + 1);
        if (newHeight - sum < share)
            heights[count - 1] += newHeight - sum;
        else
            DefaultPaneSplit(heights, count, newHeight);
    }
}

int FitVisibleRange(VisibleRange &range, int plotWidth, int left, int right, int bars)
{
    if (range.BarSpacing < 1)
        range.BarSpacing = 1;
    if (range.AnchorSpacing < 1)
        range.AnchorSpacing = range.BarSpacing;
    const int room = plotWidth - left - right;
    int visible = PixelTrunc(double(room - RightBarMargin) / range.BarSpacing);
    // Too few bars: halve the spacing once and count again over the whole room, without the right
    // margin.
    if (visible < FewestVisibleBars) {
        range.BarSpacing = std::max(range.BarSpacing / 2, 1);
        visible = PixelTrunc(double(room) / range.BarSpacing);
    }
    if (range.AnchorWidth != plotWidth) {
        range.LeftBar =
            range.AnchorLeftBar + PixelTrunc(double(range.AnchorWidth - left - right) / range.AnchorSpacing) - visible;
        range.AnchorWidth = plotWidth;
    }
    // A changed spacing replaces the resize result above. With room 490 and spacing going from 5
    // to 10, 98 bars become 44 visible, so the first bar moves 54 to the right of the anchor.
    if (range.AnchorSpacing != range.BarSpacing) {
        range.LeftBar = range.AnchorLeftBar + PixelTrunc(double(room) / range.AnchorSpacing) - visible;
        range.AnchorSpacing = range.BarSpacing;
    }
    // A first bar past the end is pulled back: 201 with 88 visible of 200 bars becomes 112. The
    // 64-bit sum cannot overflow.
    if (int64_t(range.LeftBar) + visible > bars)
        range.LeftBar = std::max(0, bars - visible);
    if (range.LeftBar < 0)
        range.LeftBar = 0;
    return visible;
}
