#include "terminal/charts/canvas/outputprimitives.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/pixelmath.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <cmath>

namespace {

bool StartsWith(const std::string &s, const char *prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

void OutputPrimitives::ApplyLineStyle(TGS &gs, ChartCanvas &canvas, const std::string &style)
{
    canvas.SetPen(0xFFFFFF);
    canvas.ClearBrush();
    size_t pos = 0;
    while (pos <= style.size()) {
        const size_t end = style.find_first_of(", ", pos);
        const std::string item = style.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (item.empty())
            break;
        if (StartsWith(item, "linedash"))
            canvas.Pen.Style = PenStyle::Dash;
        if (StartsWith(item, "linedot"))
            canvas.Pen.Style = PenStyle::Dot;
        if (StartsWith(item, "linedashdot"))
            canvas.Pen.Style = PenStyle::DashDot;
        if (StartsWith(item, "linedashdotdot"))
            canvas.Pen.Style = PenStyle::DashDotDot;
        if (StartsWith(item, "color")) {
            const CanvasColor c = gs.ColorOf(item);
            canvas.Pen.Color = c;
            canvas.Font.Color = c;
        }
        if (StartsWith(item, "linethick") && item.size() > 9 && item[9] >= '1' && item[9] <= '9')
            canvas.Pen.Width = item[9] - '0';
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
}

void OutputPrimitives::DrawBarBox(ChartCanvas &canvas, int l, int t, int r, int b, CanvasColor colour, bool bar3d)
{
    if (b == t)
        t -= 2;
    const int64_t width = std::abs(int64_t(r) - l);
    if (!bar3d || width < 2) {
        canvas.FillRect(l, t, r, b);
        return;
    }
    QImage strip(GradientStripWidth(int(std::min<int64_t>(width, PixelLimit))), 1, QImage::Format_RGB32);
    FillGradient(&strip, colour, 0x000000, wLeft);
    canvas.StretchDraw(l, t, r, b, strip);
    canvas.Pen.Color = colour;
    canvas.Line(l, b, r - 1, b);
}

void OutputPrimitives::SplitRGB(CanvasColor colour, int &r, int &g, int &b)
{
    const CanvasColor c = ColorToBgr(colour);
    r = BgrRed(c);
    g = BgrGreen(c);
    b = BgrBlue(c);
}

namespace {

// The blending of one colour into a canvas, with the colour's parts and the picture's size read
// once for a whole line instead of for every pixel, and each scan line fetched once per point.
class SmoothPlotter
{
public:
    SmoothPlotter(ChartCanvas &canvas, CanvasColor colour)
        : m_canvas(canvas), m_width(canvas.Width()), m_height(canvas.Height())
    {
        int r = 0, g = 0, b = 0;
        OutputPrimitives::SplitRGB(colour, r, g, b);
        m_r = r;
        m_g = g;
        m_b = b;
    }

    void Blend(int x, int y, double colourWeight, double pixelWeight)
    {
        BlendOn(Row(y), x, y, colourWeight, pixelWeight);
    }

    void Point(double x, double y)
    {
        const double fxd = std::floor(x);
        const double cxd = std::ceil(x);
        const double fyd = std::floor(y);
        const double cyd = std::ceil(y);
        const int fx = PixelTrunc(fxd);
        const int cx = PixelTrunc(cxd);
        const int fy = PixelTrunc(fyd);
        const int cy = PixelTrunc(cyd);
        uint32_t *const top = Row(fy);
        if (fx == cx && fy == cy) {
            BlendOn(top, fx, fy, 1.0, 0.0);
            return;
        }
        uint32_t *const bottom = fy != cy ? Row(cy) : top;
        const double dx1 = cxd - x;
        const double dx0 = x - fxd;
        const double dy1 = cyd - y;
        const double dy0 = y - fyd;
        BlendOn(top, fx, fy, dx1 + dy1, dx0 + dy0);
        if (fy != cy)
            BlendOn(bottom, fx, cy, dx1 + dy0, dy1 + dx0);
        if (fx != cx)
            BlendOn(top, cx, fy, dy1 + dx0, dx1 + dy0);
        if (fx != cx && fy != cy)
            BlendOn(bottom, cx, cy, dx0 + dy0, dx1 + dy1);
    }

    // A point of a line whose coordinate along its longer axis is a whole number (a): the point
    // spreads only across, over the two pixels around b. The same pixels and weights as Point,
    // whose parts along the axis are all zero there.
    void PointAcross(double a, double b, bool xMajor)
    {
        const int at = PixelTrunc(a);
        const double lowd = std::floor(b);
        const double highd = std::ceil(b);
        const int low = PixelTrunc(lowd);
        const int high = PixelTrunc(highd);
        const double toHigh = highd - b;
        const double toLow = b - lowd;
        if (xMajor) {
            uint32_t *const top = Row(low);
            if (low == high) {
                BlendOn(top, at, low, 1.0, 0.0);
                return;
            }
            BlendOn(top, at, low, toHigh, toLow);
            BlendOn(Row(high), at, high, toLow, toHigh);
            return;
        }
        uint32_t *const row = Row(at);
        if (low == high) {
            BlendOn(row, low, at, 1.0, 0.0);
            return;
        }
        BlendOn(row, low, at, toHigh, toLow);
        BlendOn(row, high, at, toLow, toHigh);
    }

private:
    // The scan line of row y; null outside the picture or where the canvas keeps none.
    uint32_t *Row(int y) { return y >= 0 && y < m_height ? m_canvas.ScanLine(y) : nullptr; }

    // A part mixed and cut to 0..255 as TruncToInt(v, 0, 255) does (NaN gives 0), without
    // branches: which side of the bounds a blend lands on is as good as random.
    static int Channel(double v) { return static_cast<int>(std::max(0.0, std::min(v, 255.0))); }

    void BlendOn(uint32_t *row, int x, int y, double colourWeight, double pixelWeight)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        const double r = m_r * colourWeight;
        const double g = m_g * colourWeight;
        const double b = m_b * colourWeight;
        const auto mix = [pixelWeight](int p, double c) { return Channel(p * pixelWeight + c + 0.5); };
        if (row) {
            // Straight on the scan line: one read and one write per pixel.
            QRgb *pixel = row + x;
            const QRgb p = *pixel;
            *pixel = qRgb(mix(qRed(p), r), mix(qGreen(p), g), mix(qBlue(p), b));
            return;
        }
        int pr, pg, pb;
        OutputPrimitives::SplitRGB(m_canvas.Pixel(x, y), pr, pg, pb);
        m_canvas.SetPixel(x, y, MakeBgr(mix(pr, r), mix(pg, g), mix(pb, b)));
    }

    ChartCanvas &m_canvas;
    int m_width;
    int m_height;
    // The colour's parts, as the doubles they are mixed in.
    double m_r = 0;
    double m_g = 0;
    double m_b = 0;
};

} // namespace

void OutputPrimitives::BlendPixel(ChartCanvas &canvas, int x, int y, CanvasColor colour, double colourWeight,
                                  double pixelWeight)
{
    SmoothPlotter(canvas, colour).Blend(x, y, colourWeight, pixelWeight);
}

void OutputPrimitives::PlotSmoothPoint(ChartCanvas &canvas, double x, double y, CanvasColor colour)
{
    SmoothPlotter(canvas, colour).Point(x, y);
}

void OutputPrimitives::DrawSmoothLine(ChartCanvas &canvas, int x1, int y1, int x2, int y2, CanvasColor colour)
{
    if (x1 == x2) {
        canvas.Pen.Color = colour;
        canvas.Line(x1, y1, x2, y2);
        return;
    }
    // Steps along the longer axis, limited to the rows or columns where the ideal point can touch
    // the picture: a no-value marker puts an end point millions of rows away.
    const bool xMajor = std::abs(double(y1) - y2) < std::abs(double(x1) - x2);
    const double a1 = xMajor ? x1 : y1;
    const double a2 = xMajor ? x2 : y2;
    const double b1 = xMajor ? y1 : x1;
    const double b2 = xMajor ? y2 : x2;
    const double slope = (b2 - b1) / (a2 - a1);  // a1 != a2: the longer axis has length
    const double majorExtent = xMajor ? canvas.Width() : canvas.Height();
    const double minorExtent = xMajor ? canvas.Height() : canvas.Width();
    double lo = std::max(std::min(a1, a2), -1.0);
    double hi = std::min(std::max(a1, a2), majorExtent);
    if (slope != 0.0) {
        // Where the other coordinate runs from -1 to the far edge.
        const double u = a1 + (-1.0 - b1) / slope;
        const double v = a1 + (minorExtent - b1) / slope;
        lo = std::max(lo, std::floor(std::min(u, v)) - 1.0);
        hi = std::min(hi, std::ceil(std::max(u, v)) + 1.0);
    } else if (b1 < -1.0 || b1 > minorExtent) {
        return;
    }
    if (!(lo <= hi))
        return;
    SmoothPlotter plotter(canvas, colour);
    for (int64_t a = int64_t(std::ceil(lo)); a <= int64_t(std::floor(hi)); ++a)
        plotter.PointAcross(double(a), b1 + (double(a) - a1) * slope, xMajor);
}
