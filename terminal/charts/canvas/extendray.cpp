/*
 * Crosses the line with the top or bottom edge first, then works y out again from a side edge when
 * that x falls outside.
 */
#include "terminal/charts/canvas/extendray.h"

#include "terminal/charts/canvas/pixelmath.h"

bool ExtendRay(int x1, int y1, int x2, int y2, const PaneRect &rect, int &x, int &y)
{
    // Avoids division by zero in both quotients below.
    if (x1 == x2 || y1 == y2)
        return false;
    const float m = float(double(y2) - y1) / float(double(x2) - x1);
    const float c = float(y1) - float(x1) * m;
    y = y2 < y1 ? rect.Top : rect.Bottom;
    x = PixelTrunc((float(y) - c) / m);
    if (x < rect.Left) {
        x = rect.Left;
        y = PixelTrunc(c + m * float(x));
    } else if (x > rect.Right) {
        x = rect.Right;
        y = PixelTrunc(c + m * float(x));
    }
    return true;
}
