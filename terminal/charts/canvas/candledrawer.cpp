/*
 * Paints the visible bars of a price pane, then marks the extremes and the ex-rights dates on top.
 * Draw passes each bar to Track, which keeps the highest high and lowest low with their pixel
 * positions for DrawMarks. These extremes outlive a Draw call, so without Reset a new drawing
 * would start with the old ones. The pane's WorkPictures are shared scratch space: the gradient
 * strips must be used up before DrawExRights puts its icon into the first.
 */
#include "terminal/charts/canvas/candledrawer.h"

#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/charticons.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/panedrawing.h"
#include "terminal/charts/formula/gs.h"

namespace {

// The values are $BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
constexpr CanvasColor UpBar = 0x0000FF;
constexpr CanvasColor UpBarAmerican = 0xFF0000;
constexpr CanvasColor DownBar = 0x00C900;
constexpr CanvasColor DownBarAmerican = 0x804000;
constexpr CanvasColor MarkColour = 0xFFFF00;
constexpr int MaxExRights = 41;

} // namespace

void CandleDrawer::Reset()
{
    m_high = 0;
    m_low = 0;
    m_highPoint = {};
    m_lowPoint = {};
}

// Zero stands for "nothing tracked yet". The comparisons are strict, so among equal extremes the
// first bar seen keeps the mark.
void CandleDrawer::Track(double high, double low, int xm, int yHigh, int yLow)
{
    if (m_high == 0 || high > m_high) {
        m_high = high;
        m_highPoint = QPoint(xm, yHigh);
    }
    if (m_low == 0 || low < m_low) {
        m_low = low;
        m_lowPoint = QPoint(xm, yLow);
    }
}

void CandleDrawer::Draw(PaneDrawing &pane, const Tbian &high, const Tbian &low, const Tbian &open, const Tbian &close)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = pane.Gs.Display();
    const bool american = d.KStyle == ksAmericia;
    const int body = PixelTrunc(g.Body);
    const bool gradient = g.Body >= 2 && d.ShowBar3d;
    QImage &upPicture = pane.WorkPictures[0];
    QImage &downPicture = pane.WorkPictures[1];
    if (gradient) {
        // The strips are built once per call and stretched to the height of each candle body.
        upPicture = QImage(GradientStripWidth(body), 2, QImage::Format_RGB32);
        downPicture = QImage(GradientStripWidth(body), 2, QImage::Format_RGB32);
        FillGradient(&upPicture, 0x0000FF, 0x000000, wLeft);
        FillGradient(&downPicture, 0xFFFF00, 0x000000, wLeft);
    }
    for (int b = g.First; b < g.End; ++b) {
        const double h = SeriesAt(&high, b);
        const double l = SeriesAt(&low, b);
        const double o = SeriesAt(&open, b);
        const double c = SeriesAt(&close, b);
        const int x = g.X(b);
        const int xm = g.Xm(b);
        // A bar that closes where it opened counts as down.
        const bool up = c > o;
        if (up) {
            canvas.SetPen(american ? UpBarAmerican : UpBar);
            canvas.SetBrush(g.Bg);
        } else {
            canvas.SetPen(american ? DownBarAmerican : DownBar);
            canvas.SetBrush(DownBar);
        }
        const int yHigh = g.Y(h);
        const int yLow = g.Y(l);
        // The high-low line is drawn before the body, so that the body is painted over it.
        canvas.Line(xm, yHigh, xm, yLow);
        Track(h, l, xm, yHigh, yLow);
        const int yO = g.Y(o);
        int yC = g.Y(c);
        if (american) {
            canvas.Line(x, yC, xm, yC);
            canvas.Line(xm, yO, x + body, yO);
        } else if (!gradient) {
            // Open and close on the same pixel row would leave a body without height, so one edge
            // moves down by a pixel.
            if (yO == yC)
                yC = yO + 1;
            canvas.Rectangle(x, yO, x + body, yC);
        } else if (up) {
            canvas.StretchDraw(x, yO, x + body, yC, upPicture);
        } else if (yO != yC) {
            canvas.StretchDraw(x, yO, x + body, yC, downPicture);
        } else {
            // A down candle whose open and close share a pixel row has no height to stretch the
            // strip over, so a line stands in for it.
            canvas.Line(x, yO, x + body, yO);
        }
    }
    DrawMarks(pane);
    DrawExRights(pane);
}

void CandleDrawer::DrawMarks(PaneDrawing &pane)
{
    ChartCanvas &canvas = pane.Canvas;
    const PaneGeometry &g = pane.G;
    canvas.SetPen(MarkColour);
    canvas.SetBrush(0x000000);
    canvas.Font.Color = MarkColour;
    const int hx = m_highPoint.x();
    const int hy = m_highPoint.y();
    // The leader runs 15 pixels right and 20 down from the high, then 45 further right; the price
    // text starts above that last stretch.
    canvas.MoveTo(hx, hy);
    canvas.LineTo(hx + 15, hy + 20);
    canvas.LineTo(hx + 60, hy + 20);
    canvas.TextOut(hx + 17, hy + 5, g.PriceMark(m_high, -1));
    const int lx = m_lowPoint.x();
    const int ly = m_lowPoint.y();
    canvas.Line(lx, ly, lx + 60, ly);
    canvas.TextOut(lx + 2, ly - 15, g.PriceMark(m_low, -1));
}

void CandleDrawer::DrawExRights(PaneDrawing &pane)
{
    TGS &gs = pane.Gs;
    const std::vector<ExRightItem> &items = gs.ExRights();
    const Tbian *date = gs.GetSeries("date");
    if (items.empty() || !date)
        return;
    const PaneGeometry &g = pane.G;
    pane.Canvas.SetPen(0x0000FF);
    pane.WorkPictures[0] = ChartIcons::Load(QStringLiteral("IC21"));
    const size_t count = std::min<size_t>(items.size(), MaxExRights);
    // An item with Flag 0 ends the list early, even when more items follow.
    for (size_t i = 0; i < count && items[i].Flag != 0; ++i) {
        const int idx = date->IndexOf(items[i].Date);
        // Dates outside the visible bars get no icon. With X at 100 and a body of 10 the icon
        // starts at 100 + 5 - 8 = 97.
        if (idx >= g.First && idx < g.End)
            pane.Canvas.Draw(g.X(idx) + PixelTrunc(g.Body / 2) - 8, g.H - 16, pane.WorkPictures[0]);
    }
}
