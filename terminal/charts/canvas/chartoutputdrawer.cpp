/*
 * Paints what a formula run left behind, visiting bars between g.First and g.End - 1. For a pane,
 * the price marks step comes before the records step: it resets the candle drawer and decides
 * whether a bars record goes in front of the program's own. Records start from the same pen style,
 * pen width and clear brush, while the pen colour carries over and also colours the legend entry
 * written after a record. The pane's work pictures are scratch space that icon and gradient
 * records overwrite, so a record fills them before drawing from them.
 */
#include "terminal/charts/canvas/chartoutputdrawer.h"

#include "terminal/charts/canvas/axisformat.h"
#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/charticons.h"
#include "terminal/charts/canvas/drawingobjects.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/outputprimitives.h"
#include "terminal/charts/canvas/outputrecord.h"
#include "terminal/charts/canvas/peakstroughs.h"
#include "terminal/charts/canvas/striplabel.h"
#include "terminal/charts/formula/formulatext.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <vector>

namespace {

// Colours hold blue in the high byte and red in the low one, so 0x0000FF is red and 0xFFFF00 is
// cyan.
constexpr CanvasColor White = 0xFFFFFF;
constexpr CanvasColor Cyan = 0xFFFF00;
constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor Blue = 0xFF0000;

// Accepts one to four ASCII digits. DrawIcon builds a resource name from the text, so an empty
// argument, a sign or a path character is turned away before that.
bool AllDigits(const std::string &s)
{
    return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Has to run before DrawRecords on the same pane, since m_insertBars is settled here and read
// there.
void ChartOutputDrawer::DrawPriceMarks(PaneDrawing &pane)
{
    m_candles.Reset();
    m_insertBars = false;
    TGS &gs = pane.Gs;
    const PaneDisplay &d = gs.Display();
    // DrawK 1 asks for bars on any pane; -1 gives them only to a main pane that is not intraday.
    // Other values give none.
    const bool barsWanted = gs.DrawK() == 1 || (gs.DrawK() == -1 && d.MainPane && !d.Intraday);
    if (barsWanted) {
        if (gs.FindSeries("high") && gs.FindSeries("low") && gs.FindSeries("open") && gs.FindSeries("close")) {
            const std::vector<std::string> &outputs = gs.Outputs();
            // A program whose first record is already the bars record would otherwise have its
            // candles drawn twice. Only the first record is compared, and its text has to match
            // exactly.
            m_insertBars = outputs.empty() || outputs.front() != PriceBarsRecord;
        } else if (gs.FindSeries("close") && pane.G.Body > 1) {
            DrawDotChart(pane);
        }
    }
    if (d.MainPane && gs.FindSeries("close"))
        DrawLastClose(pane);
}

// Puts a dot at the close of each visible bar, red after a rise and cyan otherwise. An unchanged
// close is cyan, and so is bar 0, which has no earlier bar to compare with.
void ChartOutputDrawer::DrawDotChart(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const Tbian *close = pane.Gs.FindSeries("close");
    // Half the body, so a dot is about as high as it is wide: a body of 8 gives r = 4 and an 8 by
    // 8 ellipse.
    const int r = PixelTrunc(g.Body / 2);
    for (int b = g.First; b < g.End; ++b) {
        const double c = SeriesAt(close, b);
        const CanvasColor colour = b >= 1 && c > SeriesAt(close, b - 1) ? Red : Cyan;
        canvas.SetPen(colour);
        canvas.SetBrush(colour);
        const int y = g.Y(c);
        const int x = g.X(b);
        canvas.Ellipse(x, y - r, x + PixelTrunc(g.Body), y + r);
    }
}

// Marks the close of the last visible bar, so the line and its label change as the chart is
// scrolled.
void ChartOutputDrawer::DrawLastClose(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = pane.Gs.Display();
    const double v = SeriesAt(pane.Gs.FindSeries("close"), g.End - 1);
    // Written as a negated range test so that a NaN close, which fails both comparisons, is left
    // out together with values off the scale.
    if (!(g.Min <= v && v <= g.Max))
        return;
    const int y0 = g.Y(v);
    // The product's decimals where they are known (1.0680, not 1.068 nor 1.06800).
    const QString text = g.Scale == 1 && g.PriceDecimals >= 0 ? g.PriceMark(v, -1) : g.FormatValue(v / g.Scale);
    // Only the label is moved to stay inside the pane; the line keeps y0. The box runs from y - 7
    // to y + LineH - 4. With H = 200, LineH = 12 and y = 195, the second test sees 203 > 200, y
    // becomes 192 and the box ends at 200.
    int y = y0;
    if (y - 7 < g.T)
        y = g.T + 7;
    if (y - 6 + g.LineH + 2 > g.H)
        y = g.H + 4 - g.LineH;
    canvas.SetPen(Blue);
    canvas.Line(g.L, y0, g.PlotRight(), y0);
    canvas.SetPen(CanvasColor(clBtnFace));
    canvas.Font.Color = 0x000000;
    canvas.ClearBrush();
    if (d.ShowLeft) {
        canvas.Rectangle(1, y - 7, g.L - 1, y + g.LineH - 4);
        DrawLeftStripLabel(canvas, g, text, y - 4);
    }
    if (d.ShowRight) {
        canvas.SetBrush(CanvasColor(clBtnFace));
        DrawRightStripLabel(canvas, g, g.PlotRight() + 6, text, y - 4);
    }
}

// Treats the inserted bars record, if there is one, and the program's records as one sequence.
// Later records paint over earlier ones, so inserted bars end up beneath the program's lines.
void ChartOutputDrawer::DrawRecords(PaneDrawing &pane)
{
    std::vector<std::string> inserted;
    if (m_insertBars)
        inserted.push_back(PriceBarsRecord);
    const std::vector<std::string> &outputs = pane.Gs.Outputs();
    const size_t total = inserted.size() + outputs.size();
    for (size_t i = 0; i < total; ++i) {
        const std::string &text = i < inserted.size() ? inserted[i] : outputs[i - inserted.size()];
        const OutputRecord r = OutputRecord::Parse(text);
        ChartCanvas &canvas = pane.Canvas;
        m_up = White;
        m_down = White;
        // Keeps a dotted or wide pen of one record from leaking into the next. Pen colour and font
        // are not reset here.
        canvas.Pen.Style = PenStyle::Solid;
        canvas.Pen.Width = 1;
        canvas.ClearBrush();
        bool legend = true;
        // Stays true for an unknown kind, which draws nothing but still gets a legend entry when
        // its first argument names a series.
        bool drawn = true;
        if (r.Kind == "syline")
            drawn = DrawSyline(pane, r, legend);
        else if (r.Kind == "ployline")
            drawn = DrawPloyline(pane, r);
        else if (r.Kind == "stickline")
            drawn = DrawStickline(pane, r);
        else if (r.Kind == "drawkline") {
            drawn = DrawKline(pane, r);
            // The legend shows the first argument only, which for candles would be the high alone.
            legend = false;
        } else if (r.Kind == "drawicon")
            drawn = DrawIcon(pane, r);
        else if (r.Kind == "drawtext")
            drawn = DrawText(pane, r);
        else if (r.Kind == "partline")
            drawn = DrawPartline(pane, r);
        else if (r.Kind == "volstick")
            drawn = DrawVolstick(pane, r);
        else if (r.Kind == "colorstick")
            drawn = DrawColorstick(pane, r);
        else if (r.Kind == "twr")
            drawn = DrawTwr(pane, r);
        else if (r.Kind == "btx")
            drawn = DrawBtx(pane, r);
        if (drawn && legend)
            DrawLegend(pane, r);
    }
}

// Writes the upper-cased name and one value of the record's first argument. A name that is not a
// series ends here without text.
void ChartOutputDrawer::DrawLegend(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    TGS &gs = pane.Gs;
    if (!gs.Display().ShowTop)
        return;
    const Tbian *s = gs.GetSeries(r.Arg(1));
    if (!s)
        return;
    // Finds the bar under the cursor: with L = 50, Spacing = 8, First = 100 and CrossPos = 75, 25
    // / 8 truncates to 3, which gives bar 103. A hidden cursor, a CrossPos of -1 or a bar outside
    // 0 .. End - 1 falls back to the last visible bar.
    int64_t idx = int64_t(PixelTrunc((double(g.CrossPos) - g.L) / g.Spacing)) + g.First;
    if (!gs.Display().ShowCursor || idx < 0 || idx >= g.End || g.CrossPos == -1)
        idx = int64_t(g.End) - 1;
    const std::string name = FormulaText::AsciiUpper(r.Arg(1));
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size())) + QLatin1Char(':')
        + g.FigureValue(SeriesAt(s, int(idx)));
    ChartCanvas &canvas = pane.Canvas;
    canvas.ClearBrush();
    // The colour the record left in the pen, which is why the entry is written before the next
    // record runs.
    canvas.Font.Color = canvas.Pen.Color;
    canvas.TextOut(g.L + 2 + pane.LegendX, 2, text);
    // The next entry starts three pixels after this one, so entries line up in record order.
    pane.LegendX += canvas.TextWidth(text) + 3;
}

// Only the plain path sets the pen colour; with HighDetail the colour is handed over as an
// argument instead.
void ChartOutputDrawer::Segment(PaneDrawing &pane, int x1, int y1, int x2, int y2, CanvasColor colour)
{
    if (pane.Gs.Display().HighDetail) {
        OutputPrimitives::DrawSmoothLine(pane.Canvas, x1, y1, x2, y2, colour);
        return;
    }
    pane.Canvas.Pen.Color = colour;
    pane.Canvas.Line(x1, y1, x2, y2);
}

// Tries the argument as a series first, then as a single value, which becomes a level line across
// the plot without a legend entry.
bool ChartOutputDrawer::DrawSyline(PaneDrawing &pane, const OutputRecord &r, bool &legend)
{
    const PaneGeometry &g = pane.G;
    TGS &gs = pane.Gs;
    ChartCanvas &canvas = pane.Canvas;
    OutputPrimitives::ApplyLineStyle(gs, canvas, r.Style);
    if (const Tbian *s = gs.GetSeries(r.Arg(1))) {
        std::vector<QPoint> points;
        // The lower bound keeps a reversed bar range from turning into a huge size_t.
        points.reserve(size_t(std::max(0, g.End - g.First)));
        for (int b = g.First; b < g.End; ++b)
            points.emplace_back(g.Xc(b), g.Y(SeriesAt(s, b)));
        if (gs.Display().HighDetail) {
            for (size_t i = 1; i < points.size(); ++i)
                OutputPrimitives::DrawSmoothLine(canvas, points[i - 1].x(), points[i - 1].y(), points[i].x(),
                                                 points[i].y(), canvas.Pen.Color);
        } else {
            canvas.Polyline(points);
        }
        return true;
    }
    double v = 0;
    if (gs.GetValue(r.Arg(1), v)) {
        const int y = g.Y(v);
        canvas.Line(g.L, y, g.PlotRight(), y);
        legend = false;
        return true;
    }
    return false;
}

// Joins the bars where the first series is non-zero, at the heights of the second. Unmarked bars
// are passed over, so one segment can span many bars.
bool ChartOutputDrawer::DrawPloyline(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *c = pane.Gs.GetSeries(r.Arg(1));
    const Tbian *p = pane.Gs.GetSeries(r.Arg(2));
    if (!c || !p)
        return false;
    // Segment does not set the pen colour with HighDetail, so it is set here for the legend entry
    // as well.
    pane.Canvas.Pen.Color = White;
    bool have = false;
    QPoint at;
    // Looks back for the nearest marked bar so that the line comes in from the left: with First =
    // 100 and marks at 95 and 103, the first segment runs from 95 to 103. An empty series starts
    // at -1 and skips the loop.
    for (int b = std::min(g.First, c->Count() - 1); b >= 0; --b) {
        if (SeriesAt(c, b) != 0) {
            at = QPoint(g.Xc(b), g.Y(SeriesAt(p, b)));
            have = true;
            break;
        }
    }
    for (int b = g.First; b < g.End; ++b) {
        if (SeriesAt(c, b) == 0)
            continue;
        const QPoint next(g.Xc(b), g.Y(SeriesAt(p, b)));
        if (have)
            Segment(pane, at.x(), at.y(), next.x(), next.y(), White);
        at = next;
        have = true;
    }
    return true;
}

bool ChartOutputDrawer::DrawStickline(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    TGS &gs = pane.Gs;
    const Tbian *a = gs.GetSeries(r.Arg(1));
    const Tbian *b2 = gs.GetSeries(r.Arg(2));
    if (!a || !b2)
        return false;
    const CanvasColor c1 = gs.ColorOf(r.Arg(3));
    const CanvasColor c2 = gs.ColorOf(r.Arg(4));
    for (int b = g.First; b < g.End; ++b) {
        const double va = SeriesAt(a, b);
        const double vb = SeriesAt(b2, b);
        // The first colour needs va strictly above vb; equal values take the second.
        pane.Canvas.Pen.Color = va > vb ? c1 : c2;
        const int x = g.Xm(b);
        pane.Canvas.Line(x, g.Y(va), x, g.Y(vb));
    }
    return true;
}

bool ChartOutputDrawer::DrawKline(PaneDrawing &pane, const OutputRecord &r)
{
    TGS &gs = pane.Gs;
    // The arguments come in the order high, low, open, close, the same as in PriceBarsRecord; the
    // two have to stay in step.
    const Tbian *h = gs.GetSeries(r.Arg(1));
    const Tbian *l = gs.GetSeries(r.Arg(2));
    const Tbian *o = gs.GetSeries(r.Arg(3));
    const Tbian *c = gs.GetSeries(r.Arg(4));
    if (!h || !l || !o || !c)
        return false;
    m_candles.Draw(pane, *h, *l, *o, *c);
    return true;
}

bool ChartOutputDrawer::DrawIcon(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *c = pane.Gs.GetSeries(r.Arg(1));
    const Tbian *p = pane.Gs.GetSeries(r.Arg(2));
    if (!c || !p)
        return false;
    // This slot also holds the up gradient of volstick and colorstick records, which build theirs
    // anew before using it.
    QImage &icon = pane.WorkPictures[0];
    icon =
        AllDigits(r.Arg(3)) ? ChartIcons::Load(QStringLiteral("IC") + QString::fromLatin1(r.Arg(3).c_str())) : QImage();
    // An unusable number or a missing icon still counts as drawn, so the legend entry remains.
    if (icon.isNull())
        return true;
    for (int b = g.First; b < g.End; ++b) {
        // The mark has to be exactly 1 here, while DrawPloyline takes any non-zero value.
        if (SeriesAt(c, b) == 1)
            pane.Canvas.Draw(g.X(b), g.Y(SeriesAt(p, b)), icon);
    }
    return true;
}

// Follows the marking rule of DrawIcon: the text goes to each visible bar whose first series is
// exactly 1, at the height of the second.
bool ChartOutputDrawer::DrawText(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *c = pane.Gs.GetSeries(r.Arg(1));
    const Tbian *p = pane.Gs.GetSeries(r.Arg(2));
    if (!c || !p)
        return false;
    // The font colour is what the earlier steps left: drawing functions carry no style.
    OutputPrimitives::ApplyLineStyle(pane.Gs, pane.Canvas, r.Style);
    const std::string &arg = r.Arg(3);
    const QString text = QString::fromUtf8(arg.data(), qsizetype(arg.size()));
    for (int b = g.First; b < g.End; ++b) {
        if (SeriesAt(c, b) == 1)
            pane.Canvas.TextOut(g.X(b), g.Y(SeriesAt(p, b)), text);
    }
    return true;
}

bool ChartOutputDrawer::DrawPartline(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *s = pane.Gs.GetSeries(r.Arg(1));
    if (!s)
        return false;
    m_up = pane.Gs.ColorOf(r.Arg(2));
    m_down = pane.Gs.ColorOf(r.Arg(3));
    // Starts one bar in because each segment reaches back to the bar before: First = 100 makes 101
    // the first end point. An unchanged value takes m_down.
    for (int b = g.First + 1; b < g.End; ++b) {
        const double v = SeriesAt(s, b);
        const double prev = SeriesAt(s, b - 1);
        Segment(pane, g.Xc(b - 1), g.Y(prev), g.Xc(b), g.Y(v), v > prev ? m_up : m_down);
    }
    return true;
}

// Makes strips two pixels high that StretchDraw pulls to the height of each bar, so one pair
// serves a whole record. Slot 0 runs between the up colour and black, slot 1 between the down
// colour and black.
void ChartOutputDrawer::MakeGradientPictures(PaneDrawing &pane, CanvasColor up, CanvasColor down)
{
    const int width = GradientStripWidth(PixelTrunc(pane.G.Body));
    for (int i = 0; i < 2; ++i) {
        pane.WorkPictures[size_t(i)] = QImage(width, 2, QImage::Format_RGB32);
        FillGradient(&pane.WorkPictures[size_t(i)], i == 0 ? up : down, 0x000000, wLeft);
    }
}

bool ChartOutputDrawer::DrawVolstick(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    TGS &gs = pane.Gs;
    ChartCanvas &canvas = pane.Canvas;
    const Tbian *v = gs.GetSeries(r.Arg(1));
    const Tbian *o = gs.GetSeries(r.Arg(2));
    const Tbian *c = gs.GetSeries(r.Arg(3));
    if (!v || !o || !c)
        return false;
    m_up = gs.ColorOf(r.Arg(4));
    m_down = gs.ColorOf(r.Arg(5));
    const int base = g.H - g.B;
    const int body = PixelTrunc(g.Body);
    // Shading needs a body of at least two pixels; narrower bars take the plain path.
    const bool gradient = gs.Display().ShowBar3d && g.Body >= 2;
    if (g.Body >= 2)
        MakeGradientPictures(pane, m_up, m_down);
    const bool volumeLine = gs.Display().Intraday && !gs.Display().MainPane;
    for (int b = g.First; b < g.End; ++b) {
        const int y = g.Y(SeriesAt(v, b));
        const int x = g.X(b);
        // An open equal to the close counts as down.
        const bool up = SeriesAt(c, b) > SeriesAt(o, b);
        // Below one pixel per bar, neighbours share a column, so a single stick stands in for the
        // box.
        if (g.Spacing < 1) {
            canvas.SetPen(up ? m_up : m_down);
            canvas.Line(x, y, x, base);
            continue;
        }
        // Plain up bars look hollow, as their inside takes the background colour; down bars are
        // filled.
        if (up) {
            canvas.SetPen(m_up);
            canvas.SetBrush(g.Bg);
        } else {
            canvas.SetPen(m_down);
            canvas.SetBrush(m_down);
        }
        if (!gradient) {
            if (volumeLine)
                canvas.Line(g.Xm(b), y - 1, g.Xm(b), base - 1);
            else
                canvas.Rectangle(x, y, x + body, base);
        } else if (up) {
            canvas.StretchDraw(x, y, x + body, base, pane.WorkPictures[0]);
        } else if (y != base) {
            canvas.StretchDraw(x, y, x + body, base, pane.WorkPictures[1]);
        } else {
            // A bar of no height leaves nothing to stretch, so a one-pixel line keeps it visible.
            canvas.Line(x, y, x + body, y);
        }
    }
    return true;
}

bool ChartOutputDrawer::DrawColorstick(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    TGS &gs = pane.Gs;
    ChartCanvas &canvas = pane.Canvas;
    const Tbian *s = gs.GetSeries(r.Arg(1));
    if (!s)
        return false;
    m_up = gs.ColorOf(r.Arg(2));
    m_down = gs.ColorOf(r.Arg(3));
    const bool gradient = gs.Display().ShowBar3d && g.Body >= 2;
    if (gradient)
        MakeGradientPictures(pane, m_up, m_down);
    // The row of value 0, from which sticks reach up or down to their values; it is marked across
    // the plot before the sticks go over it.
    const int y0 = g.Y(0);
    const int body = PixelTrunc(g.Body);
    canvas.Pen.Color = White;
    canvas.Line(g.L, y0, g.PlotRight(), y0);
    for (int b = g.First; b < g.End; ++b) {
        const double v = SeriesAt(s, b);
        const int y = g.Y(v);
        const int x = g.X(b);
        if (!gradient) {
            // Zero falls on the down side here, as it does in the shaded branches.
            canvas.Pen.Color = v > 0 ? m_up : m_down;
            canvas.Line(g.Xm(b), y, g.Xm(b), y0);
        } else if (v > 0) {
            canvas.StretchDraw(x, y, x + body, y0, pane.WorkPictures[0]);
        } else if (y != y0) {
            canvas.StretchDraw(x, y, x + body, y0, pane.WorkPictures[1]);
        } else {
            canvas.Pen.Color = m_down;
            canvas.Line(x, y, x + body, y);
        }
    }
    return true;
}

// Draws one bar's box between the values p and q. Without lowerTop, the row of p is passed as the
// top whichever value is higher.
void ChartOutputDrawer::Box(PaneDrawing &pane, int b, double p, double q, CanvasColor colour, bool lowerTop)
{
    const PaneGeometry &g = pane.G;
    const int yp = g.Y(p);
    const int yq = g.Y(q);
    int top = yp;
    int bottom = yq;
    // Rows grow downwards, so the larger row is the lower one: rows 40 and 60 are passed as top 60
    // and bottom 40.
    if (lowerTop) {
        top = std::max(yp, yq);
        bottom = std::min(yp, yq);
    }
    // Equal rows would give a box of no height; row 80 twice becomes 79 to 80.
    if (yp == yq)
        top = yp - 1;
    const int x = g.X(b);
    pane.Canvas.SetBrush(colour);
    OutputPrimitives::DrawBarBox(pane.Canvas, x, top, x + PixelTrunc(g.Body), bottom, colour,
                                 pane.Gs.Display().ShowBar3d);
}

// Each bar's box spans the previous value and its own, red for a rise or no change and green for a
// fall.
bool ChartOutputDrawer::DrawTwr(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *s = pane.Gs.GetSeries(r.Arg(1));
    if (!s)
        return false;
    for (int b = g.First + 1; b < g.End; ++b) {
        const double v0 = SeriesAt(s, b);
        const double v1 = SeriesAt(s, b - 1);
        Box(pane, b, v0, v1, v0 >= v1 ? 0x0000FF : 0x00FF00, false);
        // With First = 100, bars 101 and 102 keep the single box, and the look two bars back
        // begins at 103.
        if (b < g.First + 3)
            continue;
        // After a rise that turns into a fall, the part down to the higher of v0 and v2 is painted
        // again in red: 10, 14, 8 gives a green box from 14 to 8, then red over 14 to 10, leaving
        // green from 10 to 8.
        const double v2 = SeriesAt(s, b - 2);
        const double top = std::max(v0, v2);
        if (v1 >= v2 && v0 < v1)
            Box(pane, b, v1, top, 0x0000FF, false);
        else if (v1 < v2 && v0 >= v1)
            Box(pane, b, v1, top, 0x00FF00, false);
    }
    return true;
}

// The tests below are independent, so one bar can get several boxes and a later box paints over an
// earlier one; their order matters.
bool ChartOutputDrawer::DrawBtx(PaneDrawing &pane, const OutputRecord &r)
{
    const PaneGeometry &g = pane.G;
    const Tbian *s = pane.Gs.GetSeries(r.Arg(1));
    if (!s)
        return false;
    // Each bar reads four bars back, so bar 4 is the earliest that can be drawn.
    for (int b = std::max(g.First, 4); b < g.End; ++b) {
        const double a = SeriesAt(s, b);
        const double bv = SeriesAt(s, b - 1);
        const double c = SeriesAt(s, b - 2);
        const double d = SeriesAt(s, b - 3);
        const double e = SeriesAt(s, b - 4);
        // The extremes cover the last four values only; e serves just to compare with c in the
        // last two tests.
        const double mx = std::max(std::max(a, bv), std::max(c, d));
        const double mn = std::min(std::min(a, bv), std::min(c, d));
        // A steady rise such as 1, 2, 3, 4, 5 meets only this test and gets one red box from 4 to
        // 5.
        if ((a == mx && (bv >= c || bv >= d)) || (bv == mx && (c == mn || d == mn) && a >= c)
            || (c == mx && d == mn && a >= bv) || (d == mx && a >= bv && a >= c))
            Box(pane, b, bv, a, 0x0221F7, true);
        if (bv == mx && a == mn)
            Box(pane, b, c, a, 0x009900, true);
        // A sharp turn upwards gets two boxes: with d = 6, c = 5, bv = 3 and a = 9, this one
        // covers 5 to 9 in magenta, and the near-white one below covers 3 to 5.
        if (a == mx && bv == mn)
            Box(pane, b, c, a, 0xEE00EE, true);
        if ((a == mn && (bv < c || bv < d)) || (bv == mn && (c == mn || d == mn) && a < c)
            || (c == mn && d == mn && a < bv) || (d == mn && a < bv && a < c))
            Box(pane, b, bv, a, 0x03F163, true);
        if ((bv == mn && a >= c) || (((c == mn && bv <= d) || (c != mn && d == mn && bv <= c)) && c < e && a >= bv))
            Box(pane, b, bv, c, 0xFCFCFC, true);
        if ((bv == mx && a < c) || (((c == mx && bv > d) || (c != mx && d == mx && bv > c)) && c >= e && a < bv))
            Box(pane, b, bv, c, 0x00FFFF, true);
    }
    return true;
}

void ChartOutputDrawer::DrawPeaksTroughs(PaneDrawing &pane)
{
    PeaksTroughs::DrawLabels(pane);
}

void ChartOutputDrawer::DrawObjects(PaneDrawing &pane)
{
    DrawingObjects::Draw(pane);
}
