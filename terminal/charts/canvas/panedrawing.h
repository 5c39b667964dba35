#pragma once

#include "terminal/charts/canvas/canvascolor.h"
#include "terminal/charts/canvas/pixelmath.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <string>

class ChartCanvas;
class TGS;
class Tbian;

// The value a series holds at bar b, or the no-value marker (-10000000.0) when there is no
// series or b lies outside its values. Every read of a series by the pane drawing goes through
// this, so a short series never shows values it does not have.
double SeriesAt(const Tbian *series, int b);

// Layout of one pane drawing, all in pixels of the picture (origin top left).
struct PaneGeometry
{
    int W = 0;          // picture width
    int H = 0;          // picture height
    int L = 0;          // left margin (left axis)
    int R = 0;          // right margin (right axis)
    int T = 0;          // top margin (title line)
    int B = 0;          // bottom margin (date axis)
    int LineH = 0;      // text height of "H" in the caller's font + 2
    int First = 0;      // first bar drawn
    int End = 0;        // one past the last bar drawn
    double Spacing = 0; // pixels per bar
    double Body = 0;    // width of a bar body
    double Min = 0;     // value range
    double Max = 0;
    double K = 0;    // pixels per value unit
    int Scale = 1;   // divisor of the axis values
    std::string Fmt; // number format of values
    // The product's decimals when the pane's values are prices (the price pane, a pane that
    // draws the bars, or one whose series all lie within the prices, such as BOLL or MA in a pane
    // of their own); -1 otherwise or when the product is not known.
    int PriceDecimals = -1;
    double AxisStep = 0;  // value between two axis labels (a round step); 0: no labels
    int AxisDecimals = 0; // decimals of the axis labels
    CanvasColor Bg = 0;   // pane background (the brush on entry)
    CanvasColor Bg60 = 0; // background with 60 added to each part, modulo 256
    CanvasColor Inv = 0;  // complement of the background
    int CrossPos = -1;    // x of the cross-hair's vertical line
    int CursorY = -1;     // row of its horizontal line (-1 none, -2 keyboard mode)

    int PlotRight() const { return W - R; }
    // Left edge of bar b.
    int X(int b) const { return PixelTrunc((double(b) - First) * Spacing) + L; }
    // Centre of bar b for lines.
    int Xc(int b) const { return X(b) + PixelTrunc(Spacing / 2); }
    // Centre of bar b for sticks.
    int Xm(int b) const { return X(b) + PixelTrunc(Body / 2); }
    // Row of value v.
    int Y(double v) const { return H - (PixelTrunc((v - Min) * K) + B); }
    // The value text: Fmt applied to v, with its sign (none for a value that rounds to zero).
    QString FormatValue(double v) const;
    // A series' figure (legend): from its own magnitude, never with fewer than the product's
    // decimals on the price scale.
    QString FigureValue(double v) const;
    // A price mark (candle high and low, peak, trough, last close): the product's decimals where
    // they are known, else Fallback decimals; -1 as Fallback: general format, up to 15 digits.
    QString PriceMark(double v, int fallback) const;
};

// What the parts of one pane drawing share: the engine, the canvas, the layout, the two
// working pictures (icons and gradient strips) and the running legend position.
struct PaneDrawing
{
    TGS &Gs;
    ChartCanvas &Canvas;
    PaneGeometry G;
    std::array<QImage, 2> WorkPictures;
    int LegendX = 0;        // where the next legend entry goes, after L + 2 (starts at the title width)
    bool BarsDrawn = false; // the price bars belong to this pane (DrawK 1, or unset in a price pane)
};

// The parts of a pane drawing that turn the engine's output records, the price marks and the
// drawing objects into pixels. The pane painter calls them in its fixed order, after it has
// laid out the pane and drawn its frame and axis.
class PaneOutputDrawer
{
public:
    virtual ~PaneOutputDrawer();
    // Candles or the dot chart and the last-close line of a price pane, before the records.
    virtual void DrawPriceMarks(PaneDrawing &pane) = 0;
    // Every output record in list order, each followed by its legend entry.
    virtual void DrawRecords(PaneDrawing &pane) = 0;
    // Peak and trough labels (called only when they are wanted).
    virtual void DrawPeaksTroughs(PaneDrawing &pane) = 0;
    // The pane's drawing objects (called only when there are any to show).
    virtual void DrawObjects(PaneDrawing &pane) = 0;
};
