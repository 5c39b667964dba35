/*
 * Finds which area of the chart control lies under a point, using only the geometry passed in, so
 * the same input always gives the same answer. The board is tested first; the intraday view then
 * returns early, and otherwise the tab strip, panes and borders follow. A second function finds
 * the pane border again while it is being dragged.
 */
#include "terminal/charts/control/hittest.h"

#include <cstddef>

namespace {

bool In(int l, int t, int r, int b, int x, int y)
{
    return x >= l && x < r && y >= t && y < b;
}

} // namespace

HitResult HitTestAreas(const HitGeometry &g, int x, int y)
{
    HitResult hit;
    const int w = g.Width;
    const int h = g.Height;
    const int bw = g.BoardWidth;
    // With a width of 1000 and a board of 200 the plot ends before 798, and the grip between them
    // covers columns 799 and 800. The grip is tested last, so it wins over the board in column
    // 800.
    const int plotRight = g.ShowBoard ? w - bw - 2 : w;
    const int d = g.ShowLeft ? AxisStripWidth : 0;
    auto set = [&hit](TWeiStyle area) { hit.Area = area; };

    if (g.ShowBoard) {
        if (In(w - bw, 0, w, h, x, y)) {
            set(TWeiStyle::wsInfo);
            hit.ClearsCross = true;
        }
        if (In(w - bw, g.BoardSplit, w, h - TabStripHeight, x, y)) {
            set(TWeiStyle::wsFenJia);
            hit.ClearsCross = true;
        }
        if (In(w - bw, h - TabStripHeight, w, h, x, y))
            set(TWeiStyle::wsBTab);
        if (In(w - bw - 1, 0, w - bw + 1, h, x, y))
            set(TWeiStyle::wsBSize);
    }

    if (g.ShowFs) {
        const int right = plotRight - g.IntradayRight;
        if (In(d, 0, right, g.IntradayTop, x, y)) {
            set(TWeiStyle::wsFS);
            hit.Engine = HitEngine::Intraday;
        }
        if (In(d, g.IntradayTop, right, h, x, y)) {
            set(TWeiStyle::wsVol);
            hit.Engine = HitEngine::IntradayVolume;
        }
        // Only the area changes here; the engine stays that of the price or volume area under the
        // pointer.
        if (In(0, g.IntradayTop - 1, plotRight, g.IntradayTop + 1, x, y))
            set(TWeiStyle::wsFSize);
        return hit;
    }

    const bool inTabStrip = In(d, h - TabStripHeight, plotRight, h, x, y);
    if (g.PaneCount <= 1) {
        // A single pane stands for the whole control, the board included.
        set(TWeiStyle::wsGS1);
        hit.Engine = HitEngine::Pane;
        hit.Pane = 0;
        if (inTabStrip)
            set(TWeiStyle::wsTab);
        return hit;
    }

    if (inTabStrip)
        set(TWeiStyle::wsTab);
    if (hit.Area == TWeiStyle::wsNone) {
        int top = 0;
        for (int i = 0; i < g.PaneCount && i < MaxPanes; ++i) {
            const int paneHeight = g.PaneHeights[std::size_t(i)];
            // The first and last rows of a pane are left to the border test: with heights of 200,
            // pane 0 holds rows 1 to 198, and rows 199 and 200 are the border.
            if (In(0, top + 1, plotRight - g.PaneRight[std::size_t(i)], top + paneHeight - 1, x, y)) {
                set(PaneArea(i));
                hit.Engine = HitEngine::Pane;
                hit.Pane = i;
                break;
            }
            top += paneHeight;
        }
    }
    if (hit.Area == TWeiStyle::wsNone) {
        int top = g.PaneHeights[0];
        for (int i = 1; i < g.PaneCount && i < MaxPanes; ++i) {
            if (In(d, top - 1, plotRight - g.PaneRight[std::size_t(i)], top + 1, x, y)) {
                set(TWeiStyle::wsKSize);
                break;
            }
            top += g.PaneHeights[std::size_t(i)];
        }
    }
    return hit;
}

int PaneBorderAt(const HitGeometry &g, int x, int y)
{
    int top = g.PaneHeights[0];
    for (int i = 1; i < g.PaneCount && i < MaxPanes; ++i) {
        if (In(0, top - 1, g.Width - g.PaneRight[std::size_t(i)], top + 1, x, y))
            return i;
        top += g.PaneHeights[std::size_t(i)];
    }
    return 0;
}
