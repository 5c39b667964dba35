#pragma once

#include "terminal/charts/canvas/canvascolor.h"

#include <string>

class ChartCanvas;
class TGS;

// Drawing operations the output records are made of: the style keywords of a record, the bar
// box with its optional gradient, and the anti-aliased line.
class OutputPrimitives final
{
public:
    // Pen solid, $FFFFFF, width 1, brush clear; then each item of style (cut at commas and
    // blanks; an empty item ends the list): "linedash", "linedot", "linedashdot",
    // "linedashdotdot" set the pen style (the longer keyword wins), "color..." the pen and font
    // colour, "linethick" with a digit 1 to 9 right after it the pen width.
    static void ApplyLineStyle(TGS &gs, ChartCanvas &canvas, const std::string &style);

    // A box (l, t, r, b) in colour: filled with the current brush, or with bar3d (and at least
    // two pixels wide) a gradient from colour to black, left to right, with a line in colour
    // along row b (the pen keeps that colour). A box of no height grows two rows upwards.
    static void DrawBarBox(ChartCanvas &canvas, int l, int t, int r, int b, CanvasColor colour, bool bar3d);

    // An anti-aliased line: every step along the longer axis plots the ideal point with
    // PlotSmoothPoint. Only the steps inside the picture are walked, so end points far off the
    // picture cost nothing. A vertical line is a plain pen line in colour.
    static void DrawSmoothLine(ChartCanvas &canvas, int x1, int y1, int x2, int y2, CanvasColor colour);
    // Spreads a point with real coordinates over the up to four pixels around it.
    static void PlotSmoothPoint(ChartCanvas &canvas, double x, double y, CanvasColor colour);
    // Each part := trunc(pixel part x pixelWeight + colour part x colourWeight + 0.5), at most
    // 255. Pixels outside the picture are left alone.
    static void BlendPixel(ChartCanvas &canvas, int x, int y, CanvasColor colour, double colourWeight,
                           double pixelWeight);
    static void SplitRGB(CanvasColor colour, int &r, int &g, int &b);
};
