/*
 * Draws a drawing tool's unfinished shape straight onto a chart canvas. DrawToolPreview sets pen,
 * brush and font, then builds a short-lived PreviewPainter and calls the one method for the tool's
 * Kind. The methods work in pixel rows and columns; only the ratio levels go through values, using
 * the scale that the constructor derives from the plot. Lines and text take whatever pen and font
 * the canvas holds, so Solid or Dotted has to run before the strokes it is meant for.
 */
#include "terminal/charts/control/toolpreview.h"

#include "terminal/charts/canvas/extendray.h"
#include "terminal/charts/canvas/pixelmath.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

class PreviewPainter
{
public:
    PreviewPainter(ChartCanvas &canvas, const ToolPreview &tool) : m_canvas(canvas), m_tool(tool)
    {
        const PaneRect &r = tool.Plot;
        // Rows grow downwards while values grow upwards, so this is the value lost per row below
        // Top. With values 100 to 110 over rows 0 to 200 it is 0.05, and row 40 stands for 108.
        m_perPixel = r.Bottom != r.Top ? (tool.ValueMax - tool.ValueMin) / (r.Bottom - r.Top) : 0.0;
    }

    void Solid() { m_canvas.SetPen(m_tool.Color, m_tool.PenWidth, PenStyle::Solid); }
    void Dotted() { m_canvas.SetPen(m_tool.Color, m_tool.PenWidth, PenStyle::Dot); }

    double ValueAt(int y) const { return m_tool.ValueMax - double(y - m_tool.Plot.Top) * m_perPixel; }
    // Inverse of ValueAt. It divides by m_perPixel, so a caller must first rule out 0, as Ratios
    // does.
    int RowOf(double value) const { return PixelTrunc((m_tool.ValueMax - value) / m_perPixel) + m_tool.Plot.Top; }

    void Level(int y, const QString &label)
    {
        m_canvas.Line(m_tool.Plot.Left, y, m_tool.Plot.Right, y);
        // The height of a fixed "H" sets the offset, so the label sits just above its line
        // whatever its text.
        m_canvas.TextOut(m_tool.Plot.Left + 2, y - m_canvas.TextHeight(QStringLiteral("H")) - 1, label);
    }

    void Ray(QPoint from, QPoint through)
    {
        int x = 0;
        int y = 0;
        if (ExtendRay(from.x(), from.y(), through.x(), through.y(), m_tool.Plot, x, y))
            m_canvas.Line(from.x(), from.y(), x, y);
    }

    void TrendLine();
    void Arc();
    void Ratios(const double *ratios, int count);
    void TimeZones();
    void SpeedLines();
    void GannAngles();

private:
    // Both members are references, so the painter must not outlive the canvas or the tool.
    ChartCanvas &m_canvas;
    const ToolPreview &m_tool;
    double m_perPixel = 0;
};

void PreviewPainter::TrendLine()
{
    const QPoint p0 = m_tool.P0;
    const QPoint p1 = m_tool.P1;
    if (p0.x() == p1.x())
        return;
    const double k = double(p1.y() - p0.y()) / (p1.x() - p0.x());
    if (k == 0)
        return;
    const double c = p0.y() - k * p0.x();
    const PaneRect &r = m_tool.Plot;
    // Finds where the line meets a row; a column outside the plot is moved to the nearer side and
    // the row recomputed, so the point stays on the line. With k = 1, c = 20 and a plot from 0,0
    // to 100,50, the top gives column -20, hence (0, 20), and the bottom gives (30, 50).
    auto crossing = [&](int row) {
        int col = PixelTrunc((row - c) / k);
        if (col < r.Left || col > r.Right) {
            col = col < r.Left ? r.Left : r.Right;
            row = PixelTrunc(col * k + c);
        }
        return QPoint(col, row);
    };
    const QPoint a = crossing(r.Top);
    const QPoint b = crossing(r.Bottom);
    Solid();
    m_canvas.Line(a.x(), a.y(), b.x(), b.y());
}

void PreviewPainter::Arc()
{
    const QPoint p0 = m_tool.P0;
    const QPoint p1 = m_tool.P1;
    const int dx = std::abs(p1.x() - p0.x());
    const int dy = std::abs(p1.y() - p0.y());
    const bool below = p1.y() > p0.y();
    const bool left = p1.x() < p0.x();
    const int x = p0.x();
    const int y = p0.y();
    Solid();
    m_canvas.Line(x, y, p1.x(), p1.y());
    // In each case P0 is the middle of one side of the ellipse's box, the arc ends at the middle
    // of the opposite side, and P1 is the middle of a side between them. P0 (100, 100) and P1 (80,
    // 130) give the box 80,100 to 120,160 and the end (100, 160).
    if (below && left)
        m_canvas.Arc(x - dx, y, x + dx, y + 2 * dy, x, y, x, y + 2 * dy);
    else if (below)
        m_canvas.Arc(x, y - dy, x + 2 * dx, y + dy, x, y, x + 2 * dx, y);
    else if (left)
        m_canvas.Arc(x - 2 * dx, y - dy, x, y + dy, x, y, x - 2 * dx, y);
    else
        m_canvas.Arc(x - dx, y - 2 * dy, x + dx, y, x, y, x, y - 2 * dy);
}

void PreviewPainter::Ratios(const double *ratios, int count)
{
    const int y0 = m_tool.P0.y();
    const int y1 = m_tool.P1.y();
    const double base = ValueAt(y0);
    const double top = ValueAt(y1);
    Solid();
    Level(y0, QString::asprintf("  Base %6.3f", base));
    Level(y1, QString::asprintf("100.0%% %6.3f", top));
    if (m_perPixel == 0)
        return; // a plot without height has no rows for the levels
    // Negative when P1 lies below P0, which makes the levels run downwards. From base 100 to top
    // 110, the ratio 1.618 gives 116.18.
    const double span = top - base;
    Dotted();
    for (int i = 0; i < count; ++i) {
        const double value = span * ratios[i] + base;
        const int y = RowOf(value);
        if (m_tool.Plot.Top < y && y < m_tool.Plot.Bottom)
            Level(y, QString::asprintf("%5.1f%% %6.3f", ratios[i] * 100, value));
    }
}

void PreviewPainter::TimeZones()
{
    const PaneRect &r = m_tool.Plot;
    const double spacing = m_tool.BarSpacing;
    if (spacing <= 0)
        return;
    const int step = PixelTrunc(spacing);
    // Moves P1 to the middle of its bar slot, less one pixel. With a spacing of 4 and P1 20 pixels
    // from the left edge, that is 5 * 4 + 2 - 1 = 21 pixels from the edge.
    const int x0 = PixelTrunc(PixelTrunc((m_tool.P1.x() - r.Left) / spacing) * spacing + spacing / 2) + r.Left - 1;
    Solid();
    int64_t a = 1;
    int64_t b = 1;
    for (;;) {
        // The offset is a - 1 because number 1 marks the starting bar itself: 2, 3, 5 and 8 stand
        // 1, 2, 4 and 7 steps to its right.
        const int64_t x = x0 + (a - 1) * step;
        if (x >= r.Right)
            break;
        m_canvas.Line(int(x), r.Top, int(x), r.Bottom);
        m_canvas.TextOut(int(x) + 2, r.Top, QString::number(a));
        const int64_t next = a + b;
        a = b;
        b = next;
    }
}

void PreviewPainter::SpeedLines()
{
    const QPoint p0 = m_tool.P0;
    const QPoint p1 = m_tool.P1;
    if (p0.x() >= p1.x())
        return;
    const int third = (p1.y() - p0.y()) / 3;
    Dotted();
    Ray(p0, QPoint(p1.x(), p0.y() + third));
    Ray(p0, QPoint(p1.x(), p0.y() + third * 2));
    Solid();
    Ray(p0, p1);
}

void PreviewPainter::GannAngles()
{
    const QPoint p0 = m_tool.P0;
    const QPoint p1 = m_tool.P1;
    if (p0.x() >= p1.x())
        return;
    const PaneRect &r = m_tool.Plot;
    Solid();
    m_canvas.Line(p0.x(), p0.y(), p0.x(), p1.y() < p0.y() ? r.Top : r.Bottom);
    m_canvas.Line(p0.x(), p0.y(), r.Right, p0.y());
    Ray(p0, p1);
    Dotted();
    for (int n : {2, 3, 4, 8}) {
        // Each n gives a flatter and a steeper ray around the main one. For a width of 80, a
        // height of 40 and n = 4 they pass 80 across, 10 down and 20 across, 40 down.
        Ray(p0, QPoint(p1.x(), p0.y() + (p1.y() - p0.y()) / n));
        Ray(p0, QPoint(p0.x() + (p1.x() - p0.x()) / n, p1.y()));
    }
}

constexpr std::array<double, 10> GoldenRatios = {0.236, 0.382, 0.5, 0.618, 0.809, 1.382, 1.618, 2.0, 2.382, 2.618};
constexpr std::array<double, 3> PercentRatios = {0.25, 0.333, 0.5};

} // namespace

void DrawToolPreview(ChartCanvas &canvas, const ToolPreview &tool)
{
    canvas.SetPen(tool.Color, tool.PenWidth, PenStyle::Solid);
    canvas.ClearBrush();
    canvas.Font = tool.Font;
    // Has to follow the font copy, which would otherwise bring back the font's own colour.
    canvas.Font.Color = tool.Color;
    PreviewPainter p(canvas, tool);
    switch (tool.Kind) {
    case 2: p.TrendLine(); break;
    case 7: p.Arc(); break;
    case 10: p.Ratios(GoldenRatios.data(), int(GoldenRatios.size())); break;
    case 11: p.Ratios(PercentRatios.data(), int(PercentRatios.size())); break;
    case 17: p.TimeZones(); break;
    case 19: p.SpeedLines(); break;
    case 20: p.GannAngles(); break;
    default: break;
    }
}
