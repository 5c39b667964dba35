#pragma once

#include "terminal/charts/control/chartlayout.h"
#include "terminal/charts/control/weistyle.h"

// What the hit test of the chart control needs to know about its layout.
struct HitGeometry
{
    int Width = 0;
    int Height = 0;
    bool ShowBoard = false;
    int BoardWidth = 0;
    int BoardSplit = 0;
    bool ShowLeft = false; // the control's left strip (55 pixels) is kept out of some areas
    bool ShowFs = false;
    int IntradayTop = 0;   // height of the intraday price area
    int IntradayRight = 0; // right axis strip of the intraday engine
    int PaneCount = 1;
    PaneHeightArray PaneHeights{};
    PaneHeightArray PaneRight{}; // right axis strip of each pane's engine
};

// The engine a hit makes the active one.
enum class HitEngine { None, Pane, Intraday, IntradayVolume };

struct HitResult
{
    TWeiStyle Area = TWeiStyle::wsNone;
    HitEngine Engine = HitEngine::None;
    int Pane = -1;            // with HitEngine::Pane
    bool ClearsCross = false; // the point lies on the board, which hides the cross-hair
};

// The area under (x, y). Areas include their left and top edges and leave out their right and
// bottom ones; later tests overwrite earlier hits in a fixed order (the board first, then the
// intraday areas or the tab strip, the panes and the borders between them).
HitResult HitTestAreas(const HitGeometry &g, int x, int y);

// The border above pane i (1 ... count - 1) that holds (x, y) while a border is dragged, with the
// whole width of the control up to the pane's right strip; 0 when there is none.
int PaneBorderAt(const HitGeometry &g, int x, int y);
