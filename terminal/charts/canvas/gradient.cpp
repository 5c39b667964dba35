/*
 * Paints linear gradients line by line or, for the corner kinds, pixel by pixel. FillGradient
 * picks the geometry, and a Gradient holding both end colours turns each distance into a colour.
 * Lines take that colour through the canvas pen, so the caller's pen and brush are saved first and
 * put back last.
 */
#include "terminal/charts/canvas/gradient.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/imagecanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// One colour part at distance t along a gradient of length len: p1 - t * (p1 - p2) / len.
int PartAt(int p1, int p2, double t, double len)
{
    // FillCenter can ask for a slightly negative t: with w = 3, half is 1.5 and i = 2 gives t =
    // -0.5, which carries a part going from 255 to 0 up to 340; the clamp brings it back to 255.
    const double v = std::nearbyint(double(p1) - t * double(p1 - p2) / len);
    return std::isnan(v) ? p1 : int(std::clamp(v, 0.0, 255.0));
}

class Gradient final
{
public:
    Gradient(CanvasColor c1, CanvasColor c2) : m_c1(ColorToBgr(c1)), m_c2(ColorToBgr(c2)) {}

    CanvasColor At(double t, double len) const
    {
        return MakeBgr(PartAt(BgrRed(m_c1), BgrRed(m_c2), t, len), PartAt(BgrGreen(m_c1), BgrGreen(m_c2), t, len),
                       PartAt(BgrBlue(m_c1), BgrBlue(m_c2), t, len));
    }

private:
    CanvasColor m_c1;
    CanvasColor m_c2;
};

void FillCorner(ChartCanvas &canvas, const Gradient &g, int w, int h, bool mirrorColumns, bool mirrorRows)
{
    const double d = std::sqrt(double(w) * w + double(h) * h);
    for (int j = 0; j < h; ++j) {
        const int y = mirrorRows ? h - 1 - j : j;
        for (int i = 0; i < w; ++i) {
            // Averages the relative positions i / w and j / h and scales them by the diagonal: in
            // a 100 by 100 picture, i = j = 50 gives half of d, the middle colour.
            const double t = 0.5 * d * (double(i) + double(j) * w / h) / w;
            canvas.SetPixel(mirrorColumns ? w - 1 - i : i, y, g.At(t, d));
        }
    }
}

// Runs from colour2 at the edges to colour1 in the middle. Columns fill the left and right
// triangles, rows the top and bottom ones; inset shortens each line to end at the diagonals.
void FillCenter(ChartCanvas &canvas, const Gradient &g, int w, int h)
{
    double half = w / 2.0;
    const int columns = int(std::nearbyint(half));
    for (int i = 0; i <= columns; ++i) {
        canvas.Pen.Color = g.At(half - i, half);
        const int inset = int(std::nearbyint(double(i) * h / w));
        canvas.Line(i, inset, i, h - inset);
        canvas.Line(w - i - 1, inset, w - i - 1, h - inset);
    }
    half = h / 2.0;
    const int rows = int(std::nearbyint(half));
    for (int j = 0; j <= rows; ++j) {
        canvas.Pen.Color = g.At(half - j, half);
        const int inset = int(std::nearbyint(double(j) * w / h));
        canvas.Line(inset, j, w - inset, j);
        canvas.Line(inset, h - j - 1, w - inset, h - j - 1);
    }
}

} // namespace

void FillGradient(ChartCanvas &canvas, CanvasColor colour1, CanvasColor colour2, BackStyle kind)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    if (w <= 0 || h <= 0)
        return;
    const CanvasPen keptPen = canvas.Pen;
    const CanvasBrush keptBrush = canvas.Brush;
    canvas.Pen = {colour1, 1, PenStyle::Solid};
    const Gradient g(colour1, colour2);
    switch (kind) {
    case wLeft:
        for (int x = 0; x < w; ++x) {
            canvas.Pen.Color = g.At(x, w);
            canvas.Line(x, 0, x, h);
        }
        break;
    case wRight:
        // Counting from 1 makes the last column exactly colour2 and starts one step past colour1:
        // a part going from 0 to 200 over 4 columns gives 50, 100, 150, 200, where wLeft gives 0,
        // 50, 100, 150.
        for (int a = 1; a <= w; ++a) {
            canvas.Pen.Color = g.At(a, w);
            canvas.Line(w - a, 0, w - a, h);
        }
        break;
    case wTop:
        for (int y = 0; y < h; ++y) {
            canvas.Pen.Color = g.At(y, h);
            canvas.Line(0, y, w, y);
        }
        break;
    case wBottom:
        for (int a = 1; a <= h; ++a) {
            canvas.Pen.Color = g.At(a, h);
            canvas.Line(0, h - a, w, h - a);
        }
        break;
    case wLeftTop: FillCorner(canvas, g, w, h, false, false); break;
    case wLeftBottom: FillCorner(canvas, g, w, h, false, true); break;
    case wRightTop: FillCorner(canvas, g, w, h, true, false); break;
    case wRightBottom: FillCorner(canvas, g, w, h, true, true); break;
    case wCenter: FillCenter(canvas, g, w, h); break;
    case wNone:
    default:
        canvas.Brush = {colour1, BrushStyle::Solid};
        canvas.FillRect(0, 0, w, h);
        break;
    }
    canvas.Pen = keptPen;
    canvas.Brush = keptBrush;
}

void FillGradient(QImage *picture, CanvasColor colour1, CanvasColor colour2, BackStyle kind)
{
    if (!picture || picture->isNull())
        return;
    // The canvas converts other formats in place, so the caller's picture may come back as RGB32.
    ImageCanvas canvas(*picture);
    FillGradient(canvas, colour1, colour2, kind);
}

int GradientStripWidth(int width)
{
    return std::clamp(width, 1, 8192);
}
