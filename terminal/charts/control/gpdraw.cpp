// DrawChart: the composition of the whole chart control into its buffer.

#include "terminal/charts/control/gp.h"

#include "public/gbktext.h"
#include "public/tools.h"
#include "terminal/charts/canvas/gradient.h"
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/control/priceformat.h"
#include "terminal/charts/control/toolpreview.h"
#include "terminal/charts/formula/gs.h"

#include <QDate>
#include <QMetaMethod>
#include <QTime>

namespace {

constexpr CanvasColor Silver = MakeBgr(192, 192, 192);
constexpr CanvasColor PriceUp = MakeBgr(255, 60, 60);
constexpr CanvasColor PriceDown = MakeBgr(0, 230, 0);
constexpr CanvasColor BoxPen = MakeBgr(178, 188, 192);
constexpr CanvasColor BoxFill = MakeBgr(128, 128, 128);
constexpr CanvasColor BoxHover = MakeBgr(254, 199, 120);
// Canvas colours hold blue in the high byte and red in the low one, so 0x00FFFF is full green and
// red, which is yellow, and 0x0000FF below is pure red.
constexpr CanvasColor TitleYellow = 0x00FFFF;
constexpr CanvasColor TitleCyan = 0xFFFF00;
constexpr CanvasColor White = 0xFFFFFF;
constexpr CanvasColor TabTitleRed = 0x0000FF;
constexpr CanvasColor TabTitleFocused = 0x800080;
constexpr int BoardTitleSize = 12;

// Lightens a colour by 60 per channel. The sum wraps instead of saturating: black becomes (60, 60,
// 60), but a channel of 200 gives 260 % 256 = 4 and so turns dark.
CanvasColor Plus60(CanvasColor c)
{
    return MakeBgr((BgrRed(c) + 60) % 256, (BgrGreen(c) + 60) % 256, (BgrBlue(c) + 60) % 256);
}

// A series the engine does not have reads as 0, so callers need no null check of their own. The
// index k is passed on unchecked.
double ValueAt(const Tbian *series, int k)
{
    return series ? series->Value(k) : 0.0;
}

// The date and time of a bar from its yyyymmdd and hhmm values; invalid when either is no
// real date or time of day.
QDateTime BarDateTime(int date, int time)
{
    // 20240315 splits into 2024, 3 and 15, and a time of 930 into 9 and 30. A time such as 1260
    // gives minute 60, which QTime rejects.
    const QDate d(date / 10000, date % 10000 / 100, date % 100);
    const QTime t(time / 100, time % 100);
    if (!d.isValid() || !t.isValid() || time < 0)
        return QDateTime();
    return QDateTime(d, t);
}

} // namespace

// The returned image owns no pixels: it points into m_buffer and keeps the stride of the full
// buffer, so each of its rows steps over the columns outside the view. Nothing is clipped here, so
// the caller must pass a rectangle inside the buffer, and the view must not be used after m_buffer
// is replaced. The factor 4 is the bytes per pixel of Format_RGB32.
QImage TGP::BufferView(int x, int y, int w, int h)
{
    const qsizetype stride = m_buffer.bytesPerLine();
    return QImage(m_buffer.bits() + y * stride + x * 4, w, h, stride, QImage::Format_RGB32);
}

// Composes in a fixed order: the cross-hair and visible range are settled first, then come the
// panes, the tab strip over their lower edge, the board, the bar signal and last the tool preview
// on top. An early return leaves the previous picture in the buffer and asks for no repaint.
void TGP::DrawChart()
{
    if (!parentWidget() || !isVisible() || m_paintLocked)
        return;
    const int w = width();
    const int h = height();
    const int plotWidth = m_showBoard ? w - m_boradWidth : w;
    // (-1, -1) means no cross-hair. A m_crossY of -2 is a separate mode that both range checks in
    // this method leave alone and that DrawPanes hands on to the painters unchanged.
    if (m_crossX > plotWidth && m_crossY != -2)
        SetCross(-1, -1);
    if (plotWidth < 10)
        return;
    // A new QImage starts with undefined pixels, so nothing may rely on its content before the
    // parts below have painted it.
    if (m_buffer.size() != size())
        m_buffer = QImage(w, h, QImage::Format_RGB32);
    if (m_intradayHeights[0] == 0)
        LayoutDefault(h);

    TGS &main = MainEngine();
    // The titles are handed to the engines on every draw because the setters of the name, label
    // and period only store their value; a changed name shows up with the next DrawChart. The
    // stored texts are GBK and are converted on the way.
    main.SetTitle(m_mainProgramErrors.empty() ? Utf8(m_stkName) : Utf8(m_stkName) + "  " + m_mainProgramErrors);
    main.SetAltTitle(Utf8(m_stkLabel));
    main.SetSubTitle(Utf8(m_week));
    m_intradayEngine->SetTitle(Utf8(m_stkName));
    m_intradayEngine->SetAltTitle(Utf8(m_stkLabel));

    const int left = main.Display().ShowLeft ? AxisStripWidth : 0;
    const int right = main.Display().ShowRight ? AxisStripWidth : 0;
    if (m_crossY != -2 && (m_crossX < left || m_crossX > plotWidth - right))
        SetCross(-1, -1);
    // The range has to be fitted before DrawPanes, which passes LeftBar and BarSpacing to every
    // painter, so that all panes show the same bars.
    FitVisibleRange(m_range, plotWidth, left, right, main.BarCount());
    main.Display().Focused = hasFocus();

    DrawPanes(plotWidth);
    // The height check keeps the strip's top row, height() - TabStripHeight, from going negative,
    // which would make BufferView point before the start of the buffer.
    if (m_showTab && h >= TabStripHeight)
        DrawTabStrip(plotWidth);
    m_range.AnchorLeftBar = m_range.LeftBar;
    if (m_showBoard)
        DrawBoard(plotWidth);
    // Directly connected listeners run here, in the middle of DrawChart, before the preview is
    // drawn and the repaint is requested.
    FireBarEvent();
    if (m_drawing && m_activeEngine && m_pointCount > 0)
        DrawPreview();
    // An update() issued while painting would schedule another paint, which would draw and
    // schedule again without end. m_updateArea limits only what goes to the screen; the buffer has
    // been composed in full either way.
    if (!m_inPaintEvent) {
        if (m_updateArea.isEmpty())
            update();
        else
            update(m_updateArea);
    }
}

void TGP::DrawPanes(int plotWidth)
{
    int y = 0;
    for (int i = 0; i < m_techWindows; ++i) {
        TGS &gs = PaneEngine(i);
        const int paneHeight = m_paneHeights[size_t(i)];
        // The plot origin is kept in control coordinates, although the painter draws on a canvas
        // whose row 0 is the top of the pane. It is set even for a pane that lies below the
        // visible area.
        gs.Layout().PlotRect.Left = 0;
        gs.Layout().PlotRect.Top = y;
        // A pane reaching past the bottom is cut: with a height of 150 at y = 300 in a control 400
        // high, 100 rows remain. From y = 400 on the result is zero or less and the pane is
        // skipped.
        const int shown = std::min(paneHeight, height() - y);
        if (shown > 0) {
            QImage scratch = BufferView(0, y, plotWidth, shown);
            ImageCanvas c(scratch);
            c.Font = m_font;
            c.SetPen(m_color);
            c.SetBrush(m_color);
            if (m_fillStyle == wNone)
                c.FillRect(0, 0, plotWidth, shown);
            else
                FillGradient(c, m_fillColor, m_color, m_fillStyle);
            // Converts the cross-hair row to pane rows. With m_crossY = 250, a pane starting at
            // 200 gets 50 and one starting at 300 gets -1, while a pane starting at 0 gets 250
            // even if it is shorter than that.
            int cursorY = -1;
            if (m_crossY == -2)
                cursorY = -2;
            else if (m_crossY > y)
                cursorY = m_crossY - y;
            m_painters[size_t(i)]->DrawPane(c, m_range.LeftBar, m_range.BarSpacing, m_crossX, cursorY);
        }
        if (!m_drawing && gs.Layout().HotXXLine != 0)
            setCursor(Qt::PointingHandCursor);
        y += paneHeight;
    }
}

void TGP::DrawTabStrip(int plotWidth)
{
    QImage scratch = BufferView(0, height() - TabStripHeight, plotWidth, TabStripHeight);
    ImageCanvas c(scratch);
    c.SetPen(m_lineColor);
    c.SetBrush(Plus60(m_color));
    c.Font = m_font;
    c.Font.Color = White;
    c.Rectangle(0, 0, plotWidth, TabStripHeight);
    c.SetBrush(m_color);
    c.ClearBrush();
    const int textY = (TabStripHeight - c.TextHeight(QStringLiteral("88"))) / 2;
    // Widths of the previous draw are cleared first, so names the loop does not reach before it
    // breaks report a width of 0.
    std::fill(m_tabWidths.begin(), m_tabWidths.end(), 0);
    m_tabWidths.resize(size_t(m_tabNames.size()), 0);
    int x = 0;
    for (qsizetype i = 0; i < m_tabNames.size(); ++i) {
        // The first cell names the strip; the others are indicator names.
        const QString name = i == 0 ? m_texts.IndicatorTab : FromGbk(m_tabNames[i]);
        const int textWidth = c.TextWidth(name);
        int &cell = m_tabWidths[size_t(i)];
        // The text starts 4 pixels into the cell and has 5 after it, so a text 30 wide makes a
        // cell of 39.
        cell = textWidth + 9;
        if (x + textWidth + 9 > width())
            break;
        c.Font.Color = White;
        if (i == 0) {
            // With the left axis shown, the first cell takes the width of the axis strip, so the
            // indicator names start at the plot's left edge. Otherwise it is 5 wider than a normal
            // cell: 44 for a text of 30.
            cell = m_showLeft ? AxisStripWidth : cell + 5;
            c.SetBrush(hasFocus() ? TabTitleFocused : TabTitleRed);
            c.Rectangle(0, 0, cell + 1, TabStripHeight);
            c.ClearBrush();
        }
        c.TextOut(x + 4, textY, name);
        c.Line(x + cell, 0, x + cell, TabStripHeight);
        x += cell;
    }
}

// Draws in board coordinates, with t as the running row that the lambdas read by reference, so
// each block must advance t before the next is drawn. The board, sell and buy areas are stored in
// control coordinates instead.
void TGP::DrawBoard(int plotWidth)
{
    const int bw = m_boradWidth;
    const int h = height();
    m_boardArea = QRect(width() - bw, 0, bw, h);
    QImage scratch = BufferView(plotWidth, 0, bw, h);
    ImageCanvas c(scratch);
    c.Font = m_boardFont;
    c.SetPen(m_lineColor);
    c.SetBrush(m_color);
    if (m_fillStyle == wNone)
        c.FillRect(0, 0, bw, h);
    else
        FillGradient(c, m_fillColor, m_color, m_fillStyle);
    c.ClearBrush();

    // title
    const QString title = FromGbk(m_stkName);
    c.Font.Color = m_ziXuan ? TitleCyan : TitleYellow;
    c.Font.Size = BoardTitleSize;
    c.TextOut((bw - c.TextWidth(title)) / 2, 6, title);
    // The row after the title is measured at the title size: a text height of 16 gives 28, that is
    // 6 pixels above and 6 below. The font size must be set back before a, the height of the
    // ordinary rows, is measured.
    int t = c.TextHeight(QStringLiteral("88")) + 12;
    c.Font.Size = m_boardFont.Size;
    const int a = c.TextHeight(QStringLiteral("88")) + 2;
    auto doubleLine = [&] {
        c.SetPen(m_lineColor);
        c.Line(0, t, bw, t);
        c.Line(0, t + 2, bw, t + 2);
    };
    doubleLine();
    t += 12;

    // The pointer is moved into board coordinates to match the boxes. Its initial (-1, -1) ends up
    // left of the board, so no box is highlighted.
    const QPoint pointer = m_pointer - QPoint(plotWidth, 0);
    auto priceBox = [&](const QString &label, double price) {
        c.Font.Color = Silver;
        c.ClearBrush();
        c.TextOut(1, t + 1, label);
        // A QRect built from two points includes both corners, hence the -1 terms. With t = 50 and
        // a = 18 the box covers rows 48 to 69, which is a + 4 = 22 rows.
        const QRect box(QPoint(c.TextWidth(label) + 3, t - 2), QPoint(bw - 3 - 1, t + a + 2 - 1));
        c.SetPen(BoxPen);
        c.SetBrush(BoxFill);
        c.RoundRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1, 5, 5);
        if (box.contains(pointer)) {
            c.SetPen(BoxHover);
            c.RoundRect(box.left() + 1, box.top() + 1, box.right(), box.bottom(), 5, 5);
        }
        const QString text = FormatPrice(m_formatStr, price);
        const int inner = box.width() - 4;
        c.Font.Color = m_lastTick.Direction == 1 ? PriceUp : PriceDown;
        c.ClearBrush();
        c.TextOut(box.left() + 2 + (inner - c.TextWidth(text)) / 2, box.top() + 2, text);
        return box;
    };
    // The sell box shows the bid, the price a seller receives, and the buy box below shows the
    // ask.
    const QRect sell = priceBox(m_texts.BoardSell, m_lastTick.Bid);
    t += a + 10;
    const QRect buy = priceBox(m_texts.BoardBuy, m_lastTick.Ask);
    t += a + 10;
    // The stored areas run on to the last column of the control, past the right border of the
    // drawn boxes.
    m_sellArea = QRect(QPoint(plotWidth + sell.left(), sell.top()), QPoint(width() - 1, sell.bottom()));
    m_buyArea = QRect(QPoint(plotWidth + buy.left(), buy.top()), QPoint(width() - 1, buy.bottom()));

    auto row = [&](const QString &label, const QString &value, bool hasValue) {
        c.Font.Color = Silver;
        c.TextOut(1, t + 1, label);
        if (hasValue)
            c.TextOut(c.TextWidth(label) + 5, t + 1, value);
    };
    row(m_texts.BoardHigh, FormatPrice(m_formatStr, m_lastTick.High), true);
    t += a + 10;
    row(m_texts.BoardLow, FormatPrice(m_formatStr, m_lastTick.Low), true);
    t += a + 10;
    row(m_texts.BoardTime, UnixToTimeStr(m_lastTick.Time), true);
    t += a + 10;
    doubleLine();
    t += 4;
    DrawBoardBarRows(c, t, a);
    m_boardSplit = 2;
}

// Lists the main engine's bar under the cursor and moves the caller's t down. Nothing is drawn and
// t stays put in the intraday view or when CursorBar is outside the series. A series that is not
// found leaves its label without a value.
void TGP::DrawBoardBarRows(ChartCanvas &c, int &t, int rowHeight)
{
    TGS &e = m_showFs ? *m_intradayEngine : MainEngine();
    const int k = e.Layout().CursorBar;
    if (m_showFs || k < 0 || k >= e.BarCount())
        return;
    t += 2;
    c.Font.Name = m_boardFont.Name;
    c.Font.Color = Silver;
    auto row = [&](const QString &text, const Tbian *series, auto format) {
        c.TextOut(1, t + 1, text);
        if (series)
            c.TextOut(c.TextWidth(text) + 5, t + 1, format(series->Value(k)));
    };
    auto price = [this](double v) { return FormatPrice(m_formatStr, v); };
    row(m_texts.BarOpen, e.FindSeries("open"), price);
    t += rowHeight + 4;
    row(m_texts.BarHigh, e.FindSeries("high"), price);
    t += rowHeight + 4;
    row(m_texts.BarLow, e.FindSeries("low"), price);
    t += rowHeight + 4;
    row(m_texts.BarClose, e.FindSeries("close"), price);
    t += rowHeight + 4;
    row(m_texts.BarDate, e.GetSeries("date"), [](double v) { return QString::asprintf("%08d", PixelTrunc(v)); });
    t += rowHeight + 4;
    row(m_texts.BarTime, e.GetSeries("time"), [](double v) {
        const int hhmm = PixelTrunc(v);
        // The precision pads to two digits, so 930 becomes "09:30:00"; the seconds are fixed text
        // because the value holds only hours and minutes.
        return QString::asprintf("%.02d:%.02d:00", hhmm / 100, hhmm % 100);
    });
    t += rowHeight + 6;
    c.SetPen(m_lineColor);
    c.Line(0, t, m_boradWidth, t);
    c.Line(0, t + 2, m_boradWidth, t + 2);
}

// Reports the bar under the cursor on each draw that gets this far, so listeners can receive the
// same bar repeatedly. A missing price series is reported as 0, but a missing date or time series
// suppresses the signal.
void TGP::FireBarEvent()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TGP::OnShowKLineEvent)))
        return;
    TGS &main = MainEngine();
    const int k = main.Layout().CursorBar;
    if (k < 0 || k >= main.BarCount())
        return;
    const Tbian *dates = main.GetSeries("date");
    const Tbian *times = main.GetSeries("time");
    if (!dates || !times)
        return;
    // A bar whose date or time is no real one has no date-time to report.
    const QDateTime dt = BarDateTime(PixelTrunc(dates->Value(k)), PixelTrunc(times->Value(k)));
    if (!dt.isValid())
        return;
    emit OnShowKLineEvent(this, ValueAt(main.FindSeries("open"), k), ValueAt(main.FindSeries("high"), k),
                          ValueAt(main.FindSeries("low"), k), ValueAt(main.FindSeries("close"), k), dt);
}

void TGP::DrawPreview()
{
    const PaneLayout &layout = m_activeEngine->Layout();
    ToolPreview tool;
    tool.Kind = m_toolKind;
    tool.Color = m_toolColor;
    tool.PenWidth = m_toolWidth;
    tool.Font = m_font;
    tool.P0 = QPoint(m_pointX[0], PixelTrunc(m_pointY[0]));
    tool.P1 = QPoint(m_pointX[1], PixelTrunc(m_pointY[1]));
    tool.Plot = layout.PlotRect;
    tool.ValueMax = layout.ValueMax;
    tool.ValueMin = layout.ValueMin;
    tool.BarSpacing = m_range.BarSpacing;
    // The canvas spans the whole buffer rather than a pane view, because the PlotRect that
    // DrawPanes filled in has its Top in control rows.
    ImageCanvas c(m_buffer);
    DrawToolPreview(c, tool);
}
