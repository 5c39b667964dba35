#include "terminal/charts/canvas/outputprimitives.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/pixelmath.h"
#include "terminal/charts/canvas/vectorstate.h"
#include "terminal/charts/formula/gs.h"

#include <emmintrin.h>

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
        : m_canvas(canvas)
        , m_width(canvas.Width())
        , m_height(canvas.Height())
    {
        int r = 0, g = 0, b = 0;
        OutputPrimitives::SplitRGB(colour, r, g, b);
        m_blueGreen = _mm_set_pd(g, b);
        m_redNone = _mm_set_pd(0, r);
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

    // The pixel p (0xAARRGGBB) mixed with the colour: each part becomes
    // TruncToInt(part * pixelWeight + colour part * colourWeight + 0.5, 0, 255), NaN giving 0, and
    // the pixel is opaque. The three parts are worked out side by side in pairs of doubles, with
    // the same operations in the same order as one at a time, and without branches: which side of
    // the bounds a blend lands on is as good as random.
    QRgb Mixed(QRgb p, double colourWeight, double pixelWeight) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i parts = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
        const __m128d blueGreen = _mm_cvtepi32_pd(parts);                           // b, g
        const __m128d redAlpha = _mm_cvtepi32_pd(_mm_unpackhi_epi64(parts, parts)); // r, a
        const __m128d pw = _mm_set1_pd(pixelWeight);
        const __m128d cw = _mm_set1_pd(colourWeight);
        const __m128d half = _mm_set1_pd(0.5);
        const auto mix = [&](__m128d pixel, __m128d colour) {
            const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(pixel, pw), _mm_mul_pd(colour, cw)), half);
            // max(min(v, 255), 0) with the operands in the order that sends NaN to 0.
            return _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(_mm_set1_pd(255.0), v), _mm_setzero_pd()));
        };
        const __m128i mixed = _mm_unpacklo_epi64(mix(blueGreen, m_blueGreen), mix(redAlpha, m_redNone));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(mixed, zero), zero);
        return (QRgb(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu) | 0xFF000000u;
    }

    void BlendOn(uint32_t *row, int x, int y, double colourWeight, double pixelWeight)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        if (row) {
            // Straight on the scan line: one read and one write per pixel.
            row[x] = Mixed(row[x], colourWeight, pixelWeight);
            return;
        }
        int pr, pg, pb;
        OutputPrimitives::SplitRGB(m_canvas.Pixel(x, y), pr, pg, pb);
        const QRgb mixed = Mixed(qRgb(pr, pg, pb), colourWeight, pixelWeight);
        m_canvas.SetPixel(x, y, MakeBgr(qRed(mixed), qGreen(mixed), qBlue(mixed)));
    }

    ChartCanvas &m_canvas;
    int m_width;
    int m_height;
    // The colour's parts, as the doubles they are mixed in: blue and green, red and none.
    __m128d m_blueGreen;
    __m128d m_redNone;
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
    const double slope = (b2 - b1) / (a2 - a1); // a1 != a2: the longer axis has length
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
    BeginVectorWork();
    SmoothPlotter plotter(canvas, colour);
    for (int64_t a = int64_t(std::ceil(lo)); a <= int64_t(std::floor(hi)); ++a)
        plotter.PointAcross(double(a), b1 + (double(a) - a1) * slope, xMajor);
}
