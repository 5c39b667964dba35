/*
 * Checks which area of the chart control a pixel belongs to, using plain geometry and no widget.
 * Each table row gives a layout, a pixel and the expected answer; Geometry turns the layout part
 * into a HitGeometry, HitTestAreas answers for the pixel, and the loop compares area, engine, pane
 * and the cross-hair flag. A second test asks PaneBorderAt directly, because its rule for the left
 * strip differs from the hit test's. No state passes from one row to the next.
 */
#include "terminal/charts/control/hittest.h"

#include <gtest/gtest.h>

namespace {

using W = TWeiStyle;

struct HitCase
{
    const char *Name;
    bool Board;
    int Panes;
    bool Fs;
    bool Left;
    int X;
    int Y;
    W Area;
    HitEngine Engine;
    // Compared only when Engine is Pane; the other rows hold -1 as a filler.
    int Pane;
    // Expected ClearsCross. In the table it is true just for pixels from x 543 = 743 - 200 on
    // while the board is shown, even where a single pane covers the board.
    bool Clears;
};

// 743 x 406; panes 202, 101, 103 (or one of 406); every engine with its right axis strip;
// board 200 wide, its lower section from row 2; intraday price area 270 high.
HitGeometry Geometry(const HitCase &c)
{
    HitGeometry g;
    g.Width = 743;
    g.Height = 406;
    g.ShowBoard = c.Board;
    g.BoardWidth = 200;
    g.BoardSplit = 2;
    g.ShowLeft = c.Left;
    g.ShowFs = c.Fs;
    g.IntradayTop = 270;
    g.IntradayRight = 55;
    g.PaneCount = c.Panes;
    // The heights have to add up to Height: 202 + 101 + 103 = 406. This puts the borders at y 202
    // and 202 + 101 = 303.
    g.PaneHeights = c.Panes == 1 ? PaneHeightArray{406} : PaneHeightArray{202, 101, 103};
    g.PaneRight.fill(55);
    return g;
}

TEST(HitTest, Table)
{
    const HitEngine none = HitEngine::None;
    const HitEngine pane = HitEngine::Pane;
    // Many rows test the two sides of an edge. The right axis strip starts at 743 - 55 = 688, so x
    // 687 still hits a pane; beside the board it starts at 543 - 55 = 488, so 485 hits and 500
    // does not. A pane border takes a row on each side, 201 and 202.
    const HitCase cases[] = {
        {"price pane", false, 3, false, true, 100, 100, W::wsGS1, pane, 0, false},
        {"second pane", false, 3, false, true, 100, 250, W::wsGS2, pane, 1, false},
        {"third pane, left strip", false, 3, false, true, 10, 395, W::wsGS3, pane, 2, false},
        {"top row of a pane is its border", false, 3, false, true, 100, 202, W::wsKSize, none, -1, false},
        {"last row above a border", false, 3, false, true, 100, 201, W::wsKSize, none, -1, false},
        {"border left of the strip", false, 3, false, true, 10, 202, W::wsNone, none, -1, false},
        {"right axis strip", false, 3, false, true, 700, 100, W::wsNone, none, -1, false},
        {"last column before the strip", false, 3, false, true, 687, 100, W::wsGS1, pane, 0, false},
        {"bottom strip", false, 3, false, true, 100, 395, W::wsTab, none, -1, false},
        {"bottom strip without left strip", false, 3, false, false, 10, 388, W::wsTab, none, -1, false},
        {"above the bottom strip", false, 3, false, true, 100, 387, W::wsGS3, pane, 2, false},
        {"board", true, 3, false, true, 600, 1, W::wsInfo, none, -1, true},
        {"board lower section", true, 3, false, true, 600, 100, W::wsFenJia, none, -1, true},
        {"board bottom strip", true, 3, false, true, 600, 395, W::wsBTab, none, -1, true},
        {"board border", true, 3, false, true, 543, 100, W::wsBSize, none, -1, true},
        {"board border, plot side", true, 3, false, true, 542, 100, W::wsBSize, none, -1, false},
        {"right strip before the board", true, 3, false, true, 500, 100, W::wsNone, none, -1, false},
        {"pane beside the board", true, 3, false, true, 485, 100, W::wsGS1, pane, 0, false},
        {"one pane: the whole control", false, 1, false, true, 700, 100, W::wsGS1, pane, 0, false},
        {"one pane: over the board", true, 1, false, true, 600, 100, W::wsGS1, pane, 0, true},
        {"one pane: board border", true, 1, false, true, 543, 100, W::wsGS1, pane, 0, true},
        {"one pane: bottom strip", false, 1, false, true, 100, 395, W::wsTab, pane, 0, false},
        {"intraday price", false, 3, true, true, 100, 100, W::wsFS, HitEngine::Intraday, -1, false},
        {"intraday volume", false, 3, true, true, 100, 300, W::wsVol, HitEngine::IntradayVolume, -1, false},
        {"intraday bottom: no tab strip", false, 3, true, true, 100, 395, W::wsVol, HitEngine::IntradayVolume, -1,
         false},
        {"intraday split", false, 3, true, true, 100, 270, W::wsFSize, HitEngine::IntradayVolume, -1, false},
        {"intraday split left of the areas", false, 3, true, true, 10, 269, W::wsFSize, none, -1, false},
        {"intraday left strip", false, 3, true, true, 10, 100, W::wsNone, none, -1, false},
    };
    for (const HitCase &c : cases) {
        const HitResult hit = HitTestAreas(Geometry(c), c.X, c.Y);
        // A mismatch does not stop the loop, so the row's name is needed to tell which case
        // failed.
        EXPECT_EQ(hit.Area, c.Area) << c.Name;
        EXPECT_EQ(hit.Engine, c.Engine) << c.Name;
        if (c.Engine == HitEngine::Pane) {
            EXPECT_EQ(hit.Pane, c.Pane) << c.Name;
        }
        EXPECT_EQ(hit.ClearsCross, c.Clears) << c.Name;
    }
}

TEST(HitTest, BorderUnderADragSpansTheWholeWidth)
{
    // Geometry reads only the board, pane count, intraday and left strip fields; the rest are
    // fillers.
    HitCase c{"", false, 3, false, true, 0, 0, W::wsNone, HitEngine::None, -1, false};
    const HitGeometry g = Geometry(c);
    EXPECT_EQ(PaneBorderAt(g, 10, 202), 1); // left of the strip that the hit test leaves out
    // The result is the index of the pane below the border, here at 202 + 101 = 303. Zero can mean
    // "no border" because pane 0 has none above it.
    EXPECT_EQ(PaneBorderAt(g, 100, 303), 2);
    EXPECT_EQ(PaneBorderAt(g, 100, 250), 0);
    // The right axis strip, from x 688, is still left out.
    EXPECT_EQ(PaneBorderAt(g, 700, 202), 0);
}

} // namespace
