/*
 * Draws the user's stored objects over a pane, clipped to its plot area. For each object a
 * short-lived painter turns the two stored anchors, given as bar index and value, into pixels
 * once, then picks the shape by the object's kind. Labelled levels go back from pixel rows to
 * values through a scale built on the value range in the engine's layout, so that range and the
 * plot rectangle have to be filled in before objects are drawn.
 */
#include "terminal/charts/canvas/drawingobjects.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/extendray.h"
#include "terminal/charts/canvas/panedrawing.h"
#include "terminal/charts/formula/gs.h"

#include <cstdlib>

namespace {

// The vertical scale of the objects: from the value range the pane wrote back, in single
// precision.
class ObjectScale final
{
public:
    // The plot height divides the value range: 150 to 100 over 200 rows gives 0.25 per row, so the
    // row 40 below the top stands for 140, and RowOf(140) leads back to it.
    ObjectScale(const PaneDrawing &pane)
        : m_max(pane.Gs.Layout().ValueMax)
        , m_top(pane.G.T)
        , m_vpp((pane.Gs.Layout().ValueMax - pane.Gs.Layout().ValueMin) / float(pane.G.H - pane.G.B - pane.G.T))
    {
    }
    float ValueAt(int y) const { return m_max - float(y - m_top) * m_vpp; }
    int RowOf(float v) const { return PixelTrunc((m_max - v) / m_vpp) + m_top; }

private:
    float m_max;
    int m_top;
    // Value covered by one pixel row.
    float m_vpp;
};

// Keeps references to the pane and the object, so it must not outlive either.
class ObjectPainter final
{
public:
    ObjectPainter(PaneDrawing &pane, const XXLine &object)
        : m_pane(pane)
        , m_g(pane.G)
        , m_canvas(pane.Canvas)
        , m_o(object)
        , m_scale(pane)
    {
        const PaneRect &plot = pane.Gs.Layout().PlotRect;
        m_clip = {plot.Left, m_g.T, plot.Right, m_g.H - m_g.B};
        for (int k = 0; k < 2; ++k) {
            // Anchors sit at the middle of a bar's body: with First = 100, Spacing = 8, Body = 6
            // and L = 50, bar 103 gives 24 + 3 + 50 = 77. Bars scrolled off to the left land left
            // of the plot.
            m_x[k] = PixelTrunc((double(object.BarIndex[size_t(k)]) - m_g.First) * m_g.Spacing + m_g.Body / 2) + m_g.L;
            m_y[k] = m_g.Y(object.Value[size_t(k)]);
        }
    }

    void Draw()
    {
        m_canvas.ClearBrush();
        // A stored style beyond the last PenStyle value becomes a solid line.
        m_canvas.SetPen(m_o.Color, m_o.PenWidth,
                        m_o.Style <= uint8_t(PenStyle::Clear) ? PenStyle(m_o.Style) : PenStyle::Solid);
        m_canvas.Font.Color = m_o.Color;
        switch (m_o.Kind) {
        case 24:
            m_canvas.TextOut(m_x[0], m_y[0], QString::fromUtf8(m_o.Text.data(), qsizetype(m_o.Text.size())));
            break;
        case 2: TrendLine(); break;
        case 7: HalfEllipse(); break;
        case 10: Levels({0.236, 0.382, 0.5, 0.618, 0.809, 1.382, 1.618, 2.0, 2.382, 2.618}); break;
        case 11: Levels({0.25, 0.333, 0.5}); break;
        case 17: FibonacciZones(); break;
        case 19: SpeedLines(); break;
        case 20: GannAngles(); break;
        default: break;
        }
    }

private:
    // Extends the line through both anchors to the top and bottom of the plot, then pulls ends
    // that overshoot the sides back along it. Anchors (100, 200) and (200, 150) give a = -0.5 and
    // c = 250; row 20 is met at x = 460, so with a right edge of 400 the end becomes (400, 50).
    void TrendLine()
    {
        if (m_x[1] == m_x[0])
            return;
        const float a = float(m_y[1] - m_y[0]) / float(m_x[1] - m_x[0]);
        if (a == 0)
            return; // a level trend line is not drawn
        const float c = float(m_y[0]) - float(m_x[0]) * a;
        const auto pointOn = [&](int row) {
            int x = PixelTrunc((float(row) - c) / a);
            int y = row;
            if (x < m_clip.Left) {
                x = m_clip.Left;
                y = PixelTrunc(float(x) * a + c);
            } else if (x > m_clip.Right) {
                x = m_clip.Right;
                y = PixelTrunc(float(x) * a + c);
            }
            return QPoint(x, y);
        };
        const QPoint from = pointOn(m_g.T);
        const QPoint to = pointOn(m_g.H - m_g.B);
        m_canvas.Line(from.x(), from.y(), to.x(), to.y());
    }

    // The first anchor is one end of the arc and the second its midpoint. Arcs run
    // counter-clockwise, hence a separate box and ray order for each direction: (100, 50) and (80,
    // 90) give the left half of the ellipse in (80, 50, 120, 130), ending at (100, 130).
    void HalfEllipse()
    {
        const int x0 = m_x[0];
        const int y0 = m_y[0];
        const int dx = std::abs(m_x[1] - x0);
        const int dy = std::abs(m_y[1] - y0);
        const bool below = m_y[1] > y0;
        const bool left = x0 > m_x[1];
        if (below && left)
            m_canvas.Arc(x0 - dx, y0, x0 + dx, y0 + 2 * dy, x0, y0, x0, y0 + 2 * dy);
        else if (below)
            m_canvas.Arc(x0, y0 + dy, x0 + 2 * dx, y0 - dy, x0, y0, x0 + 2 * dx, y0);
        else if (left)
            m_canvas.Arc(x0 - 2 * dx, y0 - dy, x0, y0 + dy, x0, y0, x0 - 2 * dx, y0);
        else
            m_canvas.Arc(x0 + dx, y0, x0 - dx, y0 - 2 * dy, x0, y0, x0, y0 - 2 * dy);
    }

    void LevelLine(int y, const QString &label)
    {
        m_canvas.Line(m_clip.Left, y, m_clip.Right, y);
        m_canvas.TextOut(m_clip.Left + 2, y - m_canvas.TextHeight(QStringLiteral("H")) - 1, label);
    }

    // The first anchor is 0 % and the second 100 %, so ratios above 1 lie beyond the second: base
    // 100 and top 120 put 0.618 at 112.36 and 1.618 at 132.36. Ratio levels outside the plot are
    // skipped.
    void Levels(std::initializer_list<double> ratios)
    {
        const float base = m_scale.ValueAt(m_y[0]);
        const float top = m_scale.ValueAt(m_y[1]);
        LevelLine(m_y[0], QString::asprintf("  Base %6.3f", double(base)));
        LevelLine(m_y[1], QString::asprintf("100.0%% %6.3f", double(top)));
        m_canvas.Pen.Style = PenStyle::Dot;
        for (double r : ratios) {
            const float v = float(r) * (top - base) + base;
            const int y = m_scale.RowOf(v);
            if (m_g.T < y && y < m_g.H - m_g.B)
                LevelLine(y, QString::asprintf("%5.1f%% %6.3f", r * 100, double(v)));
        }
        m_canvas.Pen.Style = PenStyle::Solid;
    }

    void FibonacciZones()
    {
        const double s = m_pane.Gs.Layout().DrawnSpacing;
        if (!(s > 0))
            return;
        // Snaps the second anchor to the middle of its bar slot: with Left = 50, s = 8 and x = 77,
        // slot 3 gives 24 + 4 + 50 - 1 = 77.
        const int anchor =
            PixelTrunc(double(PixelTrunc((double(m_x[1]) - m_clip.Left) / s)) * s + s / 2) + m_clip.Left - 1;
        // At least one pixel per bar: below that the zones would never reach the right edge.
        const int64_t step = std::max(1, PixelTrunc(s));
        int64_t a = 0;
        int64_t f = 1;
        int64_t x = anchor;
        while (x < m_clip.Right) {
            m_canvas.Line(int(x), m_clip.Top, int(x), m_clip.Bottom);
            m_canvas.TextOut(int(x) + 2, m_clip.Top, QString::number(f));
            const int64_t next = a + f;
            a = f;
            f = next;
            // Lines stand 0, 1, 2, 4 and 7 steps from the anchor, labelled 1, 2, 3, 5 and 8; the
            // sequence yields 1 twice, at the same place.
            x = (f - 1) * step + anchor;
        }
    }

    // Draws from the first anchor through (x, y) to the point ExtendRay finds, or nothing when it
    // reports failure.
    void Ray(int x, int y)
    {
        int ex = 0;
        int ey = 0;
        if (ExtendRay(m_x[0], m_y[0], x, y, m_clip, ex, ey))
            m_canvas.Line(m_x[0], m_y[0], ex, ey);
    }

    void SpeedLines()
    {
        if (m_x[1] <= m_x[0])
            return;
        m_canvas.Pen.Style = PenStyle::Dot;
        // Rows 200 and 110 give -30, so the dotted rays pass through rows 170 and 140 in the
        // second anchor's column, and the solid one through 110.
        const int third = (m_y[1] - m_y[0]) / 3;
        m_canvas.TextOut(m_x[1], m_y[0] + third, QStringLiteral("3:1"));
        Ray(m_x[1], m_y[0] + third);
        m_canvas.TextOut(m_x[1], m_y[0] + 2 * third, QStringLiteral("3:2"));
        Ray(m_x[1], m_y[0] + 2 * third);
        m_canvas.Pen.Style = PenStyle::Solid;
        Ray(m_x[1], m_y[1]);
    }

    void GannAngles()
    {
        const int x0 = m_x[0];
        const int y0 = m_y[0];
        if (m_x[1] <= x0)
            return;
        m_canvas.Line(x0, y0, x0, m_y[1] >= y0 ? m_clip.Bottom : m_clip.Top);
        m_canvas.Line(x0, y0, m_clip.Right, y0);
        Ray(m_x[1], m_y[1]);
        m_canvas.Pen.Style = PenStyle::Dot;
        // Divides the height here and the width in the next loop, giving flatter and steeper rays:
        // for (100, 200) to (180, 120), n = 2 aims at (180, 160) here and at (140, 120) there.
        for (int n : {2, 3, 4, 8}) {
            const int q = y0 + (m_y[1] - y0) / n;
            m_canvas.TextOut(m_x[1], q, QStringLiteral("%1:1").arg(n));
            Ray(m_x[1], q);
        }
        for (int n : {2, 3, 4, 8}) {
            const int p = x0 + (m_x[1] - x0) / n;
            m_canvas.TextOut(p, m_y[1], QStringLiteral("%1:1").arg(n));
            Ray(p, m_y[1]);
        }
    }

    PaneDrawing &m_pane;
    const PaneGeometry &m_g;
    ChartCanvas &m_canvas;
    const XXLine &m_o;
    ObjectScale m_scale;
    PaneRect m_clip;
    int m_x[2] = {0, 0};
    int m_y[2] = {0, 0};
};

} // namespace

// The clip lasts until it is cleared, so it has to be lifted after the last object or later
// drawing would stay confined to this plot.
void DrawingObjects::Draw(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    const PaneRect &plot = pane.Gs.Layout().PlotRect;
    pane.Canvas.SetClipRect(QRect(plot.Left, g.T, plot.Right - plot.Left, g.H - g.B - g.T));
    for (const XXLine &object : pane.Gs.XXLines())
        DrawOne(pane, object);
    pane.Canvas.ClearClip();
}

// Sets no clip of its own; Draw does that once for the whole list.
void DrawingObjects::DrawOne(PaneDrawing &pane, const XXLine &object)
{
    ObjectPainter(pane, object).Draw();
}
