#pragma once

#include "terminal/charts/canvas/canvascolor.h"

#include <QPoint>

class Tbian;
struct PaneDrawing;

// Candles and bars of "drawkline" records and of the price pane, with the running high and low
// that the marks of the highest high and lowest low use. The running values are kept across
// the records of one pane drawing (Reset starts a new drawing).
class CandleDrawer final
{
public:
    void Reset();
    // The candles of bars First .. End - 1 from the four series, then the high and low marks
    // and the ex-rights icons.
    void Draw(PaneDrawing &pane, const Tbian &high, const Tbian &low, const Tbian &open, const Tbian &close);

private:
    // The icons under the bars whose dates carry an ex-rights event.
    static void DrawExRights(PaneDrawing &pane);
    void Track(double high, double low, int xm, int yHigh, int yLow);
    void DrawMarks(PaneDrawing &pane);

    double m_high = 0;
    double m_low = 0;
    QPoint m_highPoint;
    QPoint m_lowPoint;
};
