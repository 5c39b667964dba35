/*
 * Paints one chart pane in a fixed order driven by DrawPane: layout, cross-hair position, title
 * and axis strip, then the value range and, only if one is found, the axis, output records, date
 * axis, cross-hair and drawing objects. The steps pass results on through the PaneGeometry inside
 * PaneDrawing, so later steps rely on fields filled by earlier ones. What the caller reads back,
 * such as the plot rectangle, the value range and the bar under the cursor, goes into the engine's
 * PaneLayout. Messages about missing series are queued while painting and shown afterwards.
 */
#include "terminal/charts/canvas/panepainter.h"

#include "terminal/charts/canvas/axisformat.h"
#include "terminal/charts/canvas/chartcanvas.h"
#include "terminal/charts/canvas/panevaluerange.h"
#include "terminal/charts/canvas/striplabel.h"
#include "terminal/charts/formula/formulatext.h"
#include "terminal/charts/formula/gs.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr CanvasColor Red = 0x0000FF;
constexpr CanvasColor White = 0xFFFFFF;
constexpr CanvasColor Black = 0x000000;
constexpr CanvasColor BoxBlue = 0xFF0000;
constexpr CanvasColor DarkGreen = 0x008000;
constexpr CanvasColor FocusPurple = 0x800040;
constexpr int IntradayBars = 240;

// A part wraps round instead of stopping at 255: white gives (255 + 60) % 256 = 59 in each part,
// so the strip stands out from a light background too.
CanvasColor Plus60(CanvasColor c)
{
    return MakeBgr((BgrRed(c) + 60) % 256, (BgrGreen(c) + 60) % 256, (BgrBlue(c) + 60) % 256);
}

QString Utf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

PanePainter::PanePainter(TGS &gs) : m_gs(gs), m_outputs(&m_chartOutputs) {}

// The drawer may be null: DrawPane then leaves out price marks, records, labels and objects and
// paints the rest.
PanePainter::PanePainter(TGS &gs, PaneOutputDrawer *outputs) : m_gs(gs), m_outputs(outputs) {}

PanePainter::~PanePainter() = default;

// Picks divisor and format from the length n of the value written without decimals (a minus sign
// counts). With digits = 7, 1234 has n = 4 and gives "%4.2f", the three spare places being cut to
// two; 123456789 has n = 9 and gives scale 100 with "%7.0f". Values longer than 12 characters stay
// undivided.
void PanePainter::ChooseAxisFormat(int digits, int &scale, std::string &fmt, double value)
{
    scale = 1;
    const int n = int(QString::asprintf("%.0f", value).size());
    if (n > 12) {
        fmt = "%8.2f";
        return;
    }
    int width = n;
    int decimals = digits - n;
    if (n > digits) {
        for (int i = 0; i < n - digits; ++i)
            scale *= 10;
        width = digits;
        decimals = 0;
    } else if (n == digits || n == digits - 1) {
        width = digits;
        decimals = 0;
    }
    if (decimals > 2)
        decimals = 2;
    fmt = QString::asprintf("%%%d.%df", width, decimals).toStdString();
}

// Tells how many 8-bar marks go to one label. A label of 50 pixels at 3 pixels per bar needs 56 /
// 24 = 2.33, so every third mark keeps its label.
int PanePainter::DateLabelStride(int labelWidth, double spacing)
{
    constexpr int gap = 6; // pixels between two labels
    const double room = 8 * spacing;
    if (!std::isfinite(room) || room <= 0)
        return 1;
    const double stride = std::ceil((labelWidth + gap) / room);
    // Limited before the conversion, since a tiny spacing can give a quotient that does not fit an
    // int.
    return stride < 1 ? 1 : stride > 100000 ? 100000 : int(stride);
}

// One step per 35 pixels, so 350 pixels give 10. A plot lower than 35 pixels goes by the text
// height instead: 30 pixels with a line of 14 give 30 / 20 + 1 = 2. The result is at least 1.
int PanePainter::AxisLabelSteps(int plotHeight, int lineHeight)
{
    const int n = plotHeight / 35;
    if (n > 0)
        return n;
    return std::max(1, std::min(8, plotHeight / (lineHeight + 6) + 1));
}

double PanePainter::AxisLabelStep(double min, double max, int plotHeight, int lineHeight)
{
    // Counts the multiples of step within the range. From 9.8 to 10.4 a step of 0.5 finds only
    // 10.0, while 0.2 finds four. The 1e-9 keeps a multiple lying exactly on a limit from being
    // lost to rounding.
    const auto labels = [min, max](double step) {
        return step > 0 ? std::floor(max / step + 1e-9) - std::ceil(min / step - 1e-9) + 1 : 0.0;
    };
    double step = RoundAxisStep(max - min, AxisLabelSteps(plotHeight, lineHeight));
    // A short pane whose step leaves one label or none goes down the round steps (5, 2, 1, 0.5
    // ...) until two labels show, as long as they stay a line and a gap apart: a single figure
    // gives no scale to read.
    const double pixelsPerUnit = plotHeight / (max - min);
    for (int finerSteps = 0; step > 0 && labels(step) < 2 && finerSteps < 3; ++finerSteps) {
        const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        // The leading digit decides the factor: 5 goes to 2 by 0.4, while 2 goes to 1 and 1 to 0.5
        // by halving.
        const double finer = step / power > 3 ? step * 0.4 : step * 0.5;
        // Written as a negated comparison so that a NaN ends the loop as well.
        if (!(finer * pixelsPerUnit >= lineHeight + 6))
            break;
        step = finer;
    }
    return step;
}

void PanePainter::DrawPane(ChartCanvas &canvas, int firstBar, double spacing, int cursorX, int cursorY)
{
    // A series missing in a record is reported once per program; new code starts with a clean
    // list, or its messages would be held back by the record numbers of the old one.
    if (m_reportedProgram != m_gs.Code()) {
        m_reportedProgram = m_gs.Code();
        m_reportedRecords.clear();
    }
    PaneDrawing pane{m_gs, canvas, {}, {}, 0, false};
    const bool canDraw = Layout(pane, spacing, firstBar); // step 1
    PlaceCrossHair(pane, cursorX, cursorY);               // step 2

    PaneLayout &out = m_gs.Layout(); // step 3
    // Written before the conditions below, so that a pane which is not drawn any further still
    // leaves defined cursor and spacing values behind.
    out.DrawnSpacing = ToSingle(pane.G.Spacing);
    out.DrawnFirstBar = pane.G.First;
    out.CursorBar = 0;
    out.CursorValue = float(NoPrevClose);
    pane.WorkPictures = {QImage(), QImage()};

    DrawTitle(pane);     // step 4
    DrawAxisStrip(pane); // step 5

    // Step 6: a picture too small for the margins, no bars, or nothing to measure.
    if (canDraw && pane.G.T + pane.G.B + 5 <= pane.G.H && m_gs.BarCount() > 0 && ApplyValueRange(pane)) {
        const PaneDisplay &d = m_gs.Display();
        if (!d.Intraday)
            DrawFrameAndAxis(pane); // step 9
        pane.BarsDrawn = m_gs.DrawK() == 1 || (m_gs.DrawK() == -1 && d.MainPane);
        if (m_outputs) {
            m_outputs->DrawPriceMarks(pane); // step 10
            m_outputs->DrawRecords(pane);    // step 11
            if (!d.Intraday && d.ShowHighLow && pane.BarsDrawn)
                m_outputs->DrawPeaksTroughs(pane); // step 12
        }
        WriteCursorBar(pane);                           // step 13
        DrawDateAxis(pane);                             // step 14
        DrawCrossHair(pane);                            // step 15
        if (d.ShowXXLines && !m_gs.XXLines().empty()) { // step 16
            // Cleared before DrawObjects, so that no index from an earlier paint is left over.
            out.HotXXLine = 0;
            if (m_outputs)
                m_outputs->DrawObjects(pane);
        }
    }
    pane.WorkPictures = {QImage(), QImage()}; // step 17
    // Runs for a pane without a value range too, since ApplyValueRange may have queued messages
    // before it gave up.
    PostReports();
}

// Fills the sizes, colours and bar range in pane.G. It returns false if no bars can be placed, and
// the title and axis strip can still be drawn from what is set by then.
bool PanePainter::Layout(PaneDrawing &pane, double spacing, int firstBar)
{
    PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    g.W = canvas.Width();
    g.H = canvas.Height();
    // Has to be read before DrawTitle clears the brush, and the text height below before
    // DrawFrameAndAxis changes the font.
    g.Bg = ColorToBgr(canvas.Brush.Color);
    g.Bg60 = Plus60(g.Bg);
    g.Inv = ~g.Bg & 0xFFFFFFu;
    g.LineH = canvas.TextHeight(QStringLiteral("H")) + 2;
    g.T = d.ShowTop ? g.LineH : g.LineH / 2;
    g.B = d.ShowBottom ? 18 : g.LineH / 2;
    g.L = d.ShowLeft ? 55 : 0;
    g.R = d.ShowRight ? 55 : 0;

    // On entry Left and Top hold the pane's origin, on return the corner of the plot area. The
    // origin therefore has to be set anew before each paint, or the margins would add up.
    PaneRect &plot = m_gs.Layout().PlotRect;
    const int originX = plot.Left;
    const int originY = plot.Top;
    plot = {originX + g.L, originY + g.T, originX + g.W - g.R + 1, originY + g.H - g.B + 1};

    const int bars = m_gs.BarCount();
    const int room = g.W - g.L - g.R;
    g.Spacing = spacing;
    // An intraday pane ignores the caller's spacing. With 480 pixels of room it gets 480 / 240 = 2
    // pixels per bar, or with FsFull and 120 bars 480 / 120 = 4, so that the bars present fill the
    // width.
    if (d.Intraday) {
        if (!d.FsFull)
            g.Spacing = double(room) / IntradayBars;
        else if (bars > 0)
            g.Spacing = double(room) / bars;
    }
    // An intraday pane with no room between its axes, or a spacing that is no width at all,
    // has no bars to place: it gets its title and axis strip only.
    const bool placeable = std::isfinite(g.Spacing) && g.Spacing > 0 && !(d.Intraday && room <= 0);
    // Only whole bars count: 495 pixels at 10 per bar show 49.
    int64_t visible = placeable ? PixelTrunc(double(room) / g.Spacing) : 0;
    g.First = firstBar;
    if (d.Intraday) {
        visible = IntradayBars;
        g.First = 0;
    }
    if (g.First < 0)
        g.First = 0;
    // Added in 64 bits, as the sum may pass the int range. A first bar beyond the data leaves End
    // no greater than First, and the loops over the bars then do nothing.
    g.End = int(std::min<int64_t>(int64_t(g.First) + visible, bars));
    // Leaves a gap between neighbouring bodies where there is room for one: spacing 10 gives 8,
    // spacing 5 gives 4, and at 2 or less the bodies touch.
    if (g.Spacing > 8)
        g.Body = g.Spacing - 2;
    else if (g.Spacing > 2)
        g.Body = g.Spacing - 1;
    else
        g.Body = g.Spacing;
    return placeable;
}

// A cursorY of -2 means that cursorX is a bar number and not a pixel column. With L = 55, First =
// 100 and spacing 10, bar 103 stands at 30 + 55 + 5 - 1 = 89. Otherwise cursorX is taken as the
// column unchanged.
void PanePainter::PlaceCrossHair(PaneDrawing &pane, int cursorX, int cursorY)
{
    PaneGeometry &g = pane.G;
    const bool intraday = m_gs.Display().Intraday;
    m_keyboard = cursorY == -2;
    g.CursorY = cursorY;
    g.CrossPos = cursorX;
    if (m_keyboard) {
        if (!intraday) {
            if (cursorX > g.End - 1)
                cursorX = g.End - 1;
            // Checked after the upper limit, so that with no bars in view the first bar wins and
            // not End - 1.
            if (cursorX < g.First)
                cursorX = g.First;
        }
        g.CrossPos = PixelTrunc((double(cursorX) - g.First) * g.Spacing) + g.L;
        if (!intraday) {
            g.CrossPos += PixelTrunc(g.Spacing / 2);
            if (g.Spacing > 8)
                g.CrossPos -= 1;
        }
    }
    // In keyboard mode this is the limited bar number, which WriteCursorBar passes on without
    // going back through pixels.
    m_cursorX = cursorX;
}

void PanePainter::DrawTitle(PaneDrawing &pane)
{
    PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    std::string title = m_gs.Title().empty() ? m_gs.AltTitle() : m_gs.Title();
    if (!d.Intraday && !m_gs.SubTitle().empty()) {
        // The adjustment mark goes inside the brackets: 后复权 stands for backward-adjusted prices,
        // 前复权 for forward-adjusted ones. "ABC" with subtitle "D" and qsBefore becomes
        // "ABC(D.前复权)".
        title += "(" + m_gs.SubTitle();
        if (m_gs.AdjustMode() == qsBack)
            title += ".后复权";
        else if (m_gs.AdjustMode() == qsBefore)
            title += ".前复权";
        title += ")";
    }
    if (!m_gs.TechName().empty())
        title += " " + FormulaText::AsciiUpper(m_gs.TechName()) + " ";
    const QString text = Utf8(title);
    // Measured even if the title line is hidden, because the legend entries are placed from this
    // width on.
    pane.LegendX = canvas.TextWidth(text);
    canvas.ClearBrush();
    canvas.Pen.Style = PenStyle::Solid;
    if (d.ShowTop) {
        canvas.Font.Color = g.Inv;
        if (d.Focused)
            canvas.SetBrush(FocusPurple);
        canvas.TextOut(g.L + 2, 2, text);
        // Takes the focus colour away again, so that later text and boxes are not filled with it.
        canvas.ClearBrush();
    }
}

void PanePainter::DrawAxisStrip(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    if (!d.ShowLeft && !d.ShowRight)
        return;
    canvas.Pen.Color = d.LineColor;
    canvas.SetBrush(g.Bg60);
    // In an intraday pane below the main one the strip ends above the bottom margin; elsewhere it
    // runs the full height.
    const int cut = d.Intraday && !d.MainPane && d.ShowBottom ? g.B : 0;
    if (d.ShowLeft)
        canvas.Rectangle(0, 0, g.L + 1, g.H - cut);
    else
        canvas.Rectangle(g.W - g.R, 0, g.W, g.H - cut);
    canvas.Brush.Color = g.Bg;
}

// Sets range, scale and number formats. It reports and writes to the engine's layout, so DrawPane
// calls it last in its condition, once the cheaper tests have passed.
bool PanePainter::ApplyValueRange(PaneDrawing &pane)
{
    PaneGeometry &g = pane.G;
    PaneValueRange::Result range = PaneValueRange::Compute(m_gs, g.First, g.End);
    // Reported before the test of Found, so that a pane left empty by missing series still says
    // why.
    for (const PaneValueRange::MissingSeries &m : range.Missing)
        Report(m.Record, m.Message);
    if (!range.Found)
        return false;
    g.Min = range.Min;
    g.Max = range.Max;
    m_gs.Layout().ValueMax = ToSingle(g.Max);
    m_gs.Layout().ValueMin = ToSingle(g.Min);
    ChooseAxisFormat(7, g.Scale, g.Fmt, g.Max);
    // Needs Max above Min. With H = 300, T = 16, B = 18 and a range of 10 to 20, K is 266 / 10 =
    // 26.6, so Y puts 10 on row 282 (H - B) and 20 on row 16 (T).
    g.K = double(g.H - g.T - g.B) / (g.Max - g.Min); // step 8
    const PaneDisplay &d = m_gs.Display();
    // OnPriceScale compares with g.Min and g.Max, so those have to be set first.
    g.PriceDecimals = d.ValueDigits >= 0 && OnPriceScale(g) ? d.ValueDigits : -1;
    // Labels at round values, as many as fit with the room between them the label count asks
    // for; a price pane shows its product's decimals (unless the labels are divided by a scale).
    // The width-based format would give a narrow range too few decimals.
    const int plotH = g.H - g.T - g.B;
    g.AxisStep = AxisLabelStep(g.Min, g.Max, plotH, g.LineH);
    const int productDecimals = g.Scale == 1 ? std::max(0, g.PriceDecimals) : 0;
    g.AxisDecimals = std::max(StepDecimals(g.AxisStep / g.Scale), productDecimals);
    // Comes last because it needs AxisDecimals, so that values written with Fmt are not coarser
    // than the axis labels.
    g.Fmt = RaiseDecimals(g.Fmt, g.AxisDecimals);
    return true;
}

bool PanePainter::OnPriceScale(const PaneGeometry &g) const
{
    const PaneDisplay &d = m_gs.Display();
    if (d.MainPane || m_gs.DrawK() == 1)
        return true;
    // A pane of its own for a series made from the prices (a moving average, the middle band)
    // keeps within the prices of the bars so far; a momentum or an oscillator does not.
    const Tbian *high = m_gs.FindSeries("high");
    const Tbian *low = m_gs.FindSeries("low");
    if (!high || !low)
        high = low = m_gs.FindSeries("close");
    if (!high)
        return false;
    // Starting from reversed infinities makes the final test fail if no bar has a price.
    double lowest = HUGE_VAL;
    double highest = -HUGE_VAL;
    for (int b = 0; b < g.End; ++b) {
        const double h = SeriesAt(high, b);
        const double l = SeriesAt(low, b);
        // The no-value marker is a large negative number; taken as a low it would let almost any
        // range pass.
        if (h != NoPrevClose)
            highest = std::max(highest, h);
        if (l != NoPrevClose)
            lowest = std::min(lowest, l);
    }
    return lowest <= g.Min && g.Max <= highest;
}

void PanePainter::DrawFrameAndAxis(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    const int right = g.PlotRight();

    canvas.Pen.Color = d.LineColor;
    canvas.Line(0, 0, right, 0);
    canvas.Line(g.L, 0, g.L, g.H);
    canvas.Line(right - 1, 0, right - 1, g.H);

    canvas.Font.Name = QStringLiteral("Tahoma");
    canvas.Font.Size = 8;
    canvas.Font.Color = Red;
    canvas.ClearBrush();

    // Labels and major ticks at the multiples of the round step within the range (so that 0,
    // where the range spans it, stands on the zero line), four minor ticks between them.
    // Their rows lie at least a label-count's share of the plot apart: they never overlap.
    const double step = g.AxisStep;
    const int plotH = g.H - g.T - g.B;
    // Works in multiples of the step: a range of 9.83 to 10.42 with step 0.2 gives 50 to 52, hence
    // the labels 10.0, 10.2 and 10.4.
    const double lowest = std::ceil(g.Min / step - 1e-9);
    const double highest = std::floor(g.Max / step + 1e-9);
    // Multiples beyond 2^50 no longer count one by one (a range far from zero and far
    // narrower than its values): such an axis gets no labels rather than a loop without end.
    constexpr double Countable = 1e15;
    const bool labelled = step > 0 && std::fabs(lowest) < Countable && std::fabs(highest) < Countable
        && lowest <= highest && highest - lowest <= plotH;
    const int count = labelled ? int(highest - lowest) + 1 : 0;
    // Starts one step below the first label to reach the minor ticks beneath it: in the example
    // above, (50 - 1 + 0.2) x 0.2 = 9.84 still lies in the range. Ticks outside it are dropped by
    // the test of v.
    for (int i = -1; i < count; ++i) {
        for (int j = 1; j <= 4; ++j) {
            const double v = (lowest + i + j / 5.0) * step;
            if (g.Min <= v && v <= g.Max) {
                const int minor = g.Y(v);
                canvas.Line(right, minor, right + 4, minor);
            }
        }
    }
    canvas.Font.Color = CanvasColor(clBtnFace);
    for (int i = 0; i < count; ++i) {
        const double k = lowest + i;
        // Multiplied afresh for each label, so that rounding errors do not build up along the
        // axis.
        const double value = k * step;
        const int row = g.Y(value);
        canvas.Line(right, row, right + 8, row);
        const QString text = k == 0 ? QStringLiteral("0") : FixedText(value / g.Scale, g.AxisDecimals);
        // Lifts the text so that it is centred on its tick, but not beyond the top edge of the
        // picture.
        const int y = std::max(0, row - 6);
        if (d.ShowLeft)
            DrawLeftStripLabel(canvas, g, text, y);
        if (d.ShowRight)
            DrawRightStripLabel(canvas, g, right + 6, text, y);
    }

    // Shows what the labels have to be multiplied by. 万 is ten thousand, so a scale of 100 reads
    // "×100" and one of 100000 reads "×10万".
    if (g.Scale > 1) {
        const QString text =
            g.Scale < 10000 ? QString::asprintf("×%d", g.Scale) : QString::asprintf("×%d万", g.Scale / 10000);
        canvas.Pen.Color = Red;
        canvas.Font.Color = Red;
        canvas.Rectangle(1, g.H - g.LineH - 2, g.L, g.H - 1);
        if (d.ShowLeft)
            DrawStripLabel(canvas, 0, g.L, LabelAlign::Centre, text, g.H - g.LineH);
        if (d.ShowRight)
            DrawRightStripLabel(canvas, g, right + 1, text, g.H - g.LineH);
    }
    canvas.Pen.Style = PenStyle::Solid;
    canvas.ClearBrush();
}

// Turns the cross-hair column back into a bar number: column 89 with L = 55, spacing 10 and First
// = 100 gives 3 + 100 = 103. The result is kept within the data; DrawPane has made sure that there
// is at least one bar.
void PanePainter::WriteCursorBar(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    PaneLayout &out = m_gs.Layout();
    out.DrawnFirstBar = g.First;
    out.DrawnSpacing = ToSingle(g.Spacing);
    const int bars = m_gs.BarCount();
    const int offset = PixelTrunc((double(g.CrossPos) - g.L) / g.Spacing);
    if (m_keyboard) {
        out.CursorBar = m_cursorX;
    } else if (m_gs.Display().Intraday) {
        out.CursorBar = std::max(0, std::min(offset, bars - 1));
    } else {
        int64_t bar = int64_t(offset) + g.First;
        if (bar < 0)
            bar = g.First;
        if (bar >= bars)
            bar = bars - 1;
        out.CursorBar = int(bar);
    }
    pane.Canvas.SetPen(pane.Canvas.Pen.Color);
    pane.Canvas.ClearBrush();
}

void PanePainter::DrawDateAxis(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    if (d.Intraday || !d.ShowBottom)
        return;
    const Tbian *date = m_gs.GetSeries("date");
    if (!date)
        return;
    const Tbian *time = m_gs.GetSeries("time");
    canvas.Pen.Color = d.LineColor;
    canvas.Font.Color = d.LineColor;
    canvas.Font.Size = 7;
    const int base = g.H - g.B;
    canvas.Line(g.L, base, g.PlotRight(), base);
    const TWeekStyle period = m_gs.Period();
    // Labels stand every 8 bars counted from the series' first bar; where 8 bars are narrower
    // than a label, every second, third, ... of these keeps one, so that no label runs into
    // the next and they stay on the same bars while scrolling.
    const QString widest = period == wsDay || period == wsWeek ? QStringLiteral("8888.88.88")
        : period == wsMonth                                    ? QStringLiteral("8888.88")
                                                               : QStringLiteral("88/88 88:88");
    // A multiple of 8, so a label falls on a long tick: a stride of 3 labels bars 0, 24, 48 and so
    // on.
    const int labelEvery = 8 * DateLabelStride(canvas.TextWidth(widest), g.Spacing);
    for (int b = g.First; b < g.End; ++b) {
        // Bars are tested by their own number and not by their distance from First, which is why
        // the ticks move along with the bars.
        if (b % 4 != 0)
            continue;
        const int x = g.X(b) + PixelTrunc(g.Spacing / 2);
        if (b % 8 != 0) {
            canvas.Line(x, base, x, base + 3);
            continue;
        }
        canvas.Line(x, base, x, base + 5);
        if (b % labelEvery != 0)
            continue;
        const double dv = SeriesAt(date, b);
        // A bar without a date keeps the tick drawn above and only goes without its label.
        if (dv == NoPrevClose)
            continue;
        const int dd = TruncToInt(dv);
        // Without a time series the labels of the intraday periods show 00:00.
        const double tv = SeriesAt(time, b);
        const int t = tv == NoPrevClose ? 0 : TruncToInt(tv);
        QString label;
        if (period == wsDay || period == wsWeek)
            label = QString::asprintf("%d.%.2d.%.2d", dd / 10000, dd / 100 % 100, dd % 100);
        else if (period == wsMonth)
            label = QString::asprintf("%d.%.2d", dd / 10000, dd / 100 % 100);
        else
            label = QString::asprintf("%d/%d %.2d:%.2d", dd % 100, dd / 100 % 100, t / 100, t % 100);
        canvas.TextOut(x - 2, base + 6, label);
    }
}

// Keyboard mode shows the cross-hair even with ShowCursor off. In the main pane the horizontal
// line then follows the bar's close; in other panes the row stays -2, fails the test against the
// plot area, and only the vertical line appears.
void PanePainter::DrawCrossHair(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    if (!d.ShowCursor && !m_keyboard)
        return;
    canvas.SetPen(g.Inv);
    int cursorY = g.CursorY;
    if (m_keyboard && d.MainPane) {
        const int64_t bar = int64_t(PixelTrunc((double(g.CrossPos) - g.L) / g.Spacing)) + g.First;
        const Tbian *close = m_gs.FindSeries("close");
        if (close && bar >= 0 && bar < close->Count())
            cursorY = g.H - g.B - PixelTrunc((close->Value(int(bar)) - g.Min) * g.K);
    }
    if (g.T < cursorY && cursorY < g.H - g.B)
        DrawCrossHairValue(pane, cursorY);
    if (g.CrossPos >= g.L) {
        // Set again because DrawCrossHairValue may have left another pen behind.
        canvas.SetPen(g.Inv);
        canvas.Line(g.CrossPos, g.T, g.CrossPos, g.H);
        DrawCrossHairTime(pane);
    }
}

void PanePainter::DrawCrossHairValue(PaneDrawing &pane, int cursorY)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    const int right = g.PlotRight();
    canvas.Line(g.L, cursorY, right, cursorY);
    // Y turned round: with Max = 20, T = 16 and K = 26.6, row 149 gives 20 - 133 / 26.6 = 15.
    const double v = g.Max - (cursorY - g.T) / g.K;
    int ly = cursorY;
    // Keeps the label box inside the picture while the line itself stays on its row. With H = 300
    // and LineH = 16, row 290 moves the label to 287, so the box ends at 299. The lower limit of 7
    // keeps its top at row 0 or below.
    if (ly - 6 + g.LineH + 2 > g.H)
        ly = g.H + 3 - g.LineH;
    if (ly < 7)
        ly = 7;
    if (d.ShowLeft || d.ShowRight) {
        m_gs.Layout().CursorValue = ToSingle(v);
        // The figure under the line from its own magnitude, but no finer than a pixel tells,
        // and with no more decimals than the strip has room for (never fewer than the axis').
        const double scaled = v / g.Scale;
        const int finest = std::max(g.AxisDecimals, LabelDecimals(1 / g.K / g.Scale, 0) + 1);
        int decimals = std::min(FigureDecimals(scaled, (g.Max - g.Min) / g.Scale, g.AxisDecimals), finest);
        // The strip label shrinks its font first; decimals go only where even its smallest
        // font would leave no room, so that the figure is not replaced by a row of '#'.
        const int room = std::min(d.ShowLeft ? g.L - 3 : INT_MAX, d.ShowRight ? g.W - right - 7 : INT_MAX);
        const int points = canvas.Font.Size;
        // Set only for measuring; the font size is put back after the loop.
        canvas.Font.Size = StripLabelMinPoints;
        while (decimals > g.AxisDecimals && canvas.TextWidth(FixedText(scaled, decimals)) > room)
            --decimals;
        canvas.Font.Size = points;
        const QString text = FixedText(scaled, decimals);
        canvas.SetBrush(CanvasColor(clBtnFace));
        canvas.SetPen(White);
        canvas.Font.Color = Black;
        if (d.ShowLeft) {
            canvas.Rectangle(1, ly - 7, g.L, ly + g.LineH - 4);
            DrawLeftStripLabel(canvas, g, text, ly - 4);
        }
        if (d.ShowRight) {
            canvas.Rectangle(right, ly - 4, g.W - 12, ly + g.LineH - 6);
            DrawRightStripLabel(canvas, g, right + 6, text, ly - 4);
        }
    }
    const double prev = m_gs.PrevClose();
    // In the intraday price pane the change from the previous close is drawn over the value on the
    // right. The test of prev also keeps the divisions below away from zero.
    if (d.ShowRight && d.Intraday && d.MainPane && std::fabs(prev) > 0.001) {
        canvas.SetBrush(BoxBlue);
        canvas.SetPen(Red);
        canvas.Rectangle(right + 1, ly - 7, g.W, ly + g.LineH - 4);
        const bool inRange = g.Min < prev && prev < g.Max;
        // With the previous close outside the range and a change of 30 % or more, the box stays
        // empty.
        if (inRange || std::fabs((v - prev) * 100 / prev) < 30) {
            canvas.Font.Color = v >= prev ? Red : DarkGreen;
            // The sign is dropped, as the colour shows the direction. From a previous close of 10,
            // 10.5 reads 5.000% and 12.5 reads 25.00%.
            const double change = std::fabs(v - prev) * 100 / prev;
            // A change of exactly 10 % takes the format of the range above it.
            const char *fmt = change > 100 ? "%.1f%%" : change >= 10 ? "%.2f%%" : "%.3f%%";
            DrawRightStripLabel(canvas, g, right + 3, QString::asprintf(fmt, change), ly - 4);
        }
    }
}

// Called only with CrossPos at or right of L, so the bar offset is not negative.
void PanePainter::DrawCrossHairTime(PaneDrawing &pane)
{
    const PaneGeometry &g = pane.G;
    ChartCanvas &canvas = pane.Canvas;
    const PaneDisplay &d = m_gs.Display();
    const int offset = PixelTrunc((double(g.CrossPos) - g.L) / g.Spacing);
    if (d.Intraday) {
        const int half = canvas.TextWidth(QStringLiteral("88:88")) / 2 + 3;
        const int m = offset;
        if (g.B < g.LineH || m >= 241)
            return;
        canvas.SetBrush(BoxBlue);
        canvas.SetPen(Red);
        const int xc = std::max(g.CrossPos, g.L + half);
        canvas.Rectangle(xc - half, g.H - g.B, xc + half, g.H);
        // Slots count trading minutes and skip the midday break: 0 is 09:30, 120 is 11:30, 121 is
        // 13:01 and 240 is 15:00.
        const int minutes = m <= 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
        canvas.Font.Color = White;
        canvas.TextOut(std::max(g.CrossPos - half + 3, g.L + 1), g.H - g.B + 2,
                       QString::asprintf("%.02d:%.02d", minutes / 60, minutes % 60));
        return;
    }
    const int64_t bar = int64_t(offset) + g.First;
    if (bar >= m_gs.BarCount())
        return;
    const int idx = int(bar);
    QString text;
    if (const Tbian *date = m_gs.GetSeries("date")) {
        text = QString::asprintf("%08d", TruncToInt(SeriesAt(date, idx)));
        if (const Tbian *time = m_gs.GetSeries("time")) {
            const int t = TruncToInt(SeriesAt(time, idx));
            text += QString::asprintf(" %.02d:%.02d", t / 100, t % 100);
        }
    }
    if (text.isEmpty())
        return;
    const int half = canvas.TextWidth(text) / 2 + 3;
    const int right = g.PlotRight();
    int xl = g.CrossPos;
    if (g.CrossPos + half + 3 > right)
        xl = right - half - 2;
    // Checked after the right edge, so in a pane too narrow for the text the left edge wins.
    if (g.CrossPos - half < g.L)
        xl = g.L + half + 1;
    if (g.B < g.LineH || idx >= g.End)
        return;
    canvas.SetBrush(White);
    canvas.SetPen(White);
    canvas.Font.Color = Black;
    canvas.TextOut(xl - half + 3, g.H - g.B + 8, text);
}

void PanePainter::Report(int record, const std::string &message)
{
    // The insertion fails for a record number already in the set, which drops the repeats that
    // every repaint would bring.
    if (!m_reportedRecords.insert(record).second)
        return;
    m_pending.push_back(message);
}

void PanePainter::PostReports()
{
    if (m_pending.empty())
        return;
    std::vector<std::string> messages;
    // Empties the queue before anything is shown, so that a further paint does not post the same
    // messages again.
    messages.swap(m_pending);
    // Without an application object there is no event loop to run the timer, so the messages are
    // shown at once.
    if (!QCoreApplication::instance()) {
        for (const std::string &m : messages)
            m_gs.ShowError(m);
        return;
    }
    // A message box shown from inside a paint would repaint the chart and raise itself again.
    QTimer::singleShot(0, &m_postContext, [this, messages = std::move(messages)] {
        for (const std::string &m : messages)
            m_gs.ShowError(m);
    });
}
