#pragma once

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/formula/panedisplay.h"

#include <QPoint>

// What the preview of a drawing tool needs: the tool, its two points in chart pixels and the
// plot rectangle and value range of the pane it is placed in (from that pane's last drawing).
struct ToolPreview
{
    int Kind = 0;
    CanvasColor Color = 0xC0C0C0;
    int PenWidth = 1;
    CanvasFont Font; // the chart's font; drawn in the tool colour
    QPoint P0;
    QPoint P1;
    PaneRect Plot;
    double ValueMax = 0; // value at the plot's top row
    double ValueMin = 0; // value at its bottom row
    int BarSpacing = 5;
};

// Draws the outline a tool shows while it is being placed (trend line, arc, golden section,
// percentage lines, Fibonacci time zones, speed resistance lines, Gann angles); other kinds
// show nothing.
void DrawToolPreview(ChartCanvas &canvas, const ToolPreview &tool);
