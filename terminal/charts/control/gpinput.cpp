// Pointer, wheel and keys of the chart control, and the drawing tools.

#include "terminal/charts/control/gp.h"

#include "public/gbktext.h"
#include "terminal/charts/canvas/pixelmath.h"
#include "terminal/charts/control/chartdialogs.h"
#include "terminal/charts/control/hittest.h"
#include "terminal/charts/formula/gs.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The intraday plot is divided into this many equal bar slots when a drawing is stored, and the
// arrow keys keep the cursor below this index.
constexpr int IntradayBars = 240;
constexpr int SmallestPane = 20;
constexpr int SmallestIntradayArea = 100;
constexpr int SmallestBoard = 150;

} // namespace

int TGP::PixelRow(float y)
{
    return PixelTrunc(y);
}

// The snapshot is built afresh for each hit test, so it follows the latest border drags.
// PaneEngine(i) must work for every index below MaxPanes, beyond the panes in use as well.
HitGeometry TGP::Geometry() const
{
    HitGeometry g;
    g.Width = width();
    g.Height = height();
    g.ShowBoard = m_showBoard;
    g.BoardWidth = m_boradWidth;
    g.BoardSplit = m_boardSplit;
    g.ShowLeft = m_showLeft;
    g.ShowFs = m_showFs;
    g.IntradayTop = m_intradayHeights[0];
    g.IntradayRight = m_intradayEngine->Display().ShowRight ? AxisStripWidth : 0;
    g.PaneCount = m_techWindows;
    g.PaneHeights = m_paneHeights;
    for (int i = 0; i < MaxPanes; ++i)
        g.PaneRight[size_t(i)] = PaneEngine(i).Display().ShowRight ? AxisStripWidth : 0;
    return g;
}

// Sets m_weiStyle and m_activeEngine together; the press, drag, release and menu code read both
// later. Over the board or a border the engine can be null, so users of it check first.
void TGP::HitTest(int x, int y)
{
    const HitResult hit = HitTestAreas(Geometry(), x, y);
    m_weiStyle = hit.Area;
    switch (hit.Engine) {
    case HitEngine::None: m_activeEngine = nullptr; break;
    case HitEngine::Pane: m_activeEngine = &PaneEngine(hit.Pane); break;
    case HitEngine::Intraday: m_activeEngine = m_intradayEngine.get(); break;
    case HitEngine::IntradayVolume: m_activeEngine = m_intradayVolumeEngine.get(); break;
    }
    if (hit.ClearsCross)
        SetCross(-1, -1);
    switch (m_weiStyle) {
    case TWeiStyle::wsFSize:
    case TWeiStyle::wsKSize: setCursor(Qt::SplitVCursor); break;
    case TWeiStyle::wsBSize: setCursor(Qt::SplitHCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

// m_updateArea limits the drawing for this one DrawChart call and is emptied again afterwards. An
// empty area stands for the whole control, which is also what callers get when m_boardArea is
// empty.
void TGP::RedrawArea(const QRect &area)
{
    m_updateArea = area.isEmpty() ? rect() : area;
    DrawChart();
    m_updateArea = QRect();
}

// --- pointer ----------------------------------------------------------------------------------

void TGP::mousePressEvent(QMouseEvent *e)
{
    // mouseMoveEvent ignores the pointer while the control lacks focus, so the press has to take
    // it before a drag can work.
    if (!hasFocus() && isVisible() && parentWidget() && parentWidget()->isVisible())
        setFocus(Qt::MouseFocusReason);
    const int x = e->position().toPoint().x();
    const int y = e->position().toPoint().y();
    // The press position is the anchor for DragTo. A negative m_downX means that no drag is
    // running.
    m_downX = x;
    m_downY = y;
    HitTest(x, y);

    // An armed tool takes its first point here; further presses in the price pane change nothing.
    // A press in any other area goes on to the normal handling below.
    if (m_drawing && m_weiStyle == TWeiStyle::wsGS1) {
        // Objects are placed in the price pane only.
        if (m_activeEngine && m_pointCount == 0) {
            m_pointX[0] = x;
            m_pointY[0] = float(y);
            m_pointCount = 1;
        }
        return;
    }
    if (m_weiStyle == TWeiStyle::wsBTab)
        return; // the board shows a single mode; its strip has no cells to choose
    // The cells lie side by side from x = 0. With widths 40, 0 and 50, x = 45 passes the first
    // cell, skips the empty one and falls into the third, which covers 40 to 89.
    if (m_weiStyle == TWeiStyle::wsTab) {
        int left = 0;
        for (size_t i = 0; i < m_tabWidths.size() && i < size_t(m_tabNames.size()); ++i) {
            const int cell = m_tabWidths[i];
            if (cell > 0 && x >= left && x < left + cell) {
                if (!CanAddIndicator())
                    QToolTip::showText(e->globalPosition().toPoint(), m_texts.PanesFull, this);
                AddIndicator(m_tabNames[qsizetype(i)], true);
                break;
            }
            left += cell;
        }
        return;
    }
    if (m_weiStyle == TWeiStyle::wsFS || m_weiStyle == TWeiStyle::wsVol) {
        DrawChart();
    } else if (const int pane = PaneOfArea(m_weiStyle); pane >= 0) {
        m_selectedPane = pane;
        DrawChart();
    }
    if (m_showBoard) {
        if (m_sellArea.contains(x, y))
            emit OnTradeEvent(this, m_stkLabel, true);
        else if (m_buyArea.contains(x, y))
            emit OnTradeEvent(this, m_stkLabel, false);
        return;
    }
    QWidget::mousePressEvent(e);
}

// Needs a non-null m_activeEngine. Right and bottom are exclusive: with Left 10 and Right 110, x =
// 200 becomes 109. An empty plot returns the point unchanged, because std::clamp requires a lower
// bound no greater than the upper one.
QPoint TGP::ClampToPlot(int x, int y) const
{
    // The pointer cannot be held inside the plot while an object is placed, so its points are.
    const PaneRect &r = m_activeEngine->Layout().PlotRect;
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return QPoint(x, y);
    return QPoint(std::clamp(x, r.Left, r.Right - 1), std::clamp(y, r.Top, r.Bottom - 1));
}

// The move is handled in stages: an armed tool with a first point comes first, then plain
// hovering, then dragging. The cross-hair position is updated for all three.
void TGP::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    m_pointer = pos;
    if (!hasFocus())
        return;
    SetCross(pos.x(), pos.y());

    if (m_drawing && m_pointCount > 0) {
        if (m_activeEngine) {
            const QPoint p = ClampToPlot(pos.x(), pos.y());
            // With one point placed, each move overwrites slot 1, so the object follows the
            // pointer until the release. The limit of 2 keeps the index inside the three slots
            // that StoreDrawing reads.
            const size_t i = size_t(std::min(m_pointCount, 2));
            m_pointX[i] = p.x();
            m_pointY[i] = float(p.y());
            DrawChart();
        }
        return;
    }
    if (m_downX < 0) {
        if (m_sellArea.contains(pos) || m_buyArea.contains(pos)) {
            RedrawArea(m_boardArea);
            return;
        }
        // The hit test runs only while no button is held, so a drag keeps the area it began in
        // even when the pointer leaves it.
        if (m_downX == -1 && m_downY == -1)
            HitTest(pos.x(), pos.y());
        // A visible cross-hair runs through the plot and needs the whole chart redrawn; otherwise
        // the board area is enough.
        if (ShowCursor())
            DrawChart();
        else
            RedrawArea(m_boardArea);
        QWidget::mouseMoveEvent(e);
        return;
    }
    DragTo(pos.x(), pos.y());
}

// What the drag does depends on the area found at the press. The border cases accept a move only
// while both sides keep their smallest size.
void TGP::DragTo(int x, int y)
{
    const int w = width();
    const int h = height();
    switch (m_weiStyle) {
    case TWeiStyle::wsBSize: {
        // In a control 1000 pixels wide the board can be 151 to 799 pixels wide; a move beyond
        // that keeps the last width.
        const int board = w - x;
        if (board > SmallestBoard && board < w * 4 / 5)
            m_boradWidth = board;
        break;
    }
    case TWeiStyle::wsFSize: {
        // The height changes by the movement since the last accepted position. From 300 with
        // m_downY 300, y = 310 gives 310. A refused move leaves m_downY alone, so the border waits
        // until the pointer comes back to it.
        const int top = y + m_intradayHeights[0] - m_downY;
        if (top <= SmallestIntradayArea || top >= h * 4 / 5)
            return;
        m_intradayHeights[0] = top;
        m_intradayHeights[1] = h - top;
        m_downY = y;
        break;
    }
    case TWeiStyle::wsKSize: {
        // The border is looked up again on each move at the last accepted row. This works because
        // m_downY advances by the same d as the border, and neither changes when a move is
        // refused.
        const int i = PaneBorderAt(Geometry(), m_downX, m_downY);
        if (i == 0)
            return;
        const int d = y - m_downY;
        // What one pane gains the other loses, so the total height stays the same: 200 and 100
        // with d = 15 become 215 and 85.
        int &upper = m_paneHeights[size_t(i - 1)];
        int &lower = m_paneHeights[size_t(i)];
        if (upper + d <= SmallestPane || lower - d <= SmallestPane)
            return;
        upper += d;
        lower -= d;
        m_downY = y;
        break;
    }
    default:
        // One pixel of drag moves the view by one bar.
        m_range.LeftBar = std::max(0, m_range.LeftBar + m_downX - x);
        // The anchor follows the pointer even when the view is already stopped at bar 0, so
        // dragging back the other way moves the view at once.
        m_downX = x;
        break;
    }
    DrawChart();
}

// Ends any drag, and with an armed tool also places the last point and finishes the object. A
// press and release in the price pane fill slots 0 and 1.
void TGP::mouseReleaseEvent(QMouseEvent *e)
{
    m_downX = -1;
    m_downY = -1;
    if (!m_drawing) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    SetCross(pos.x(), pos.y());
    if (!m_activeEngine)
        return; // the tool stays armed until a release over a pane
    // Without a first point the release itself becomes slot 0 and is taken as it is, not clamped.
    const QPoint p = m_pointCount > 0 ? ClampToPlot(pos.x(), pos.y()) : pos;
    const size_t i = size_t(std::min(m_pointCount, 2));
    m_pointX[i] = p.x();
    m_pointY[i] = float(p.y());
    ++m_pointCount;
    DrawChart();
    EndDrawing();
}

// Arms the tool; the mouse events then collect the points. Colour 0 selects m_lineColor. Old
// points are cleared so that none of them leaks into the new object.
void TGP::StartDrawing(int kind, CanvasColor color)
{
    m_drawing = true;
    m_toolKind = kind;
    m_toolColor = color == 0 ? m_lineColor : color;
    m_toolWidth = 1;
    m_pointCount = 0;
    m_pointX.fill(0);
    m_pointY.fill(0);
}

// The tool is disarmed before anything else, so a cancelled dialog or a bad size leaves no
// half-finished drawing, and mouse moves no longer count as placing points.
void TGP::EndDrawing()
{
    m_drawing = false;
    // Kind 24 is the text entry of the tool menu, the one kind that asks for more input before it
    // is stored.
    if (m_toolKind == 24) {
        AddTextInput input;
        input.Color = m_toolColor;
        input.Text = m_toolText;
        input.Size = QString::number(m_toolFontSize);
        // A cancelled text dialog adds no text object.
        if (!m_dialogs || !m_dialogs->AddText(this, input))
            return;
        // The size must be a whole number: " 12 " passes after trimming, "12.5" does not. The
        // tool's fields are assigned only after this check, so a refused size leaves the previous
        // colour, text and size in place.
        bool isNumber = false;
        const int size = input.Size.trimmed().toInt(&isNumber);
        if (!isNumber) {
            const QString text = m_texts.NotAnIntegerText(input.Size);
            if (m_dialogs)
                m_dialogs->ShowError(this, text);
            return;
        }
        m_toolColor = input.Color;
        m_toolText = input.Text;
        m_toolFontSize = size;
    }
    StoreDrawing();
}

// Turns the pixel points into bar indexes and values, so the object is stored in chart terms and
// not at a screen position. Needs a non-null m_activeEngine, which mouseReleaseEvent checks.
void TGP::StoreDrawing()
{
    const PaneLayout &layout = m_activeEngine->Layout();
    const PaneRect &r = layout.PlotRect;
    // Bars and prices are worked out by dividing by the plot's width and height.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    XXLine line;
    line.Kind = m_toolKind;
    line.Color = m_toolColor;
    line.PointsNeeded = m_toolPointsNeeded;
    line.Style = 0;
    line.PenWidth = m_toolWidth;
    line.FontSize = m_toolFontSize;
    line.Text = FromGbk(m_toolText).toStdString();
    m_pointX[2] = 0;
    m_pointY[2] = 0;
    // Values fall from ValueMax at the top row. With 20 to 10 over 200 rows, a pixel is worth
    // 0.05, and row 50 below the top gives 17.5.
    const double valuePerPixel = (double(layout.ValueMax) - layout.ValueMin) / (r.Bottom - r.Top);
    for (size_t k = 0; k < 3; ++k) {
        const int x = m_pointX[k];
        // Intraday bars are spread over the full width: 480 pixels give 2 per bar, so offset 100
        // is bar 50. In the other view the scroll position counts too: offset 96 at spacing 8 with
        // LeftBar 30 is bar 42.
        if (m_showFs)
            line.BarIndex[k] = PixelTrunc((x - r.Left) / (double(r.Right - r.Left) / IntradayBars));
        else
            line.BarIndex[k] = PixelTrunc(double(x - r.Left) / m_range.BarSpacing) + m_range.LeftBar;
        line.Value[k] = ToSingle(layout.ValueMax - (double(m_pointY[k]) - r.Top) * valuePerPixel);
    }
    m_activeEngine->XXLines().push_back(std::move(line));
}

void TGP::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_showHint && (m_weiStyle == TWeiStyle::wsGS1 || m_weiStyle == TWeiStyle::wsFS))
        SetShowCursor(!ShowCursor());
    QWidget::mouseDoubleClickEvent(e);
    emit ONGPDBClick(this, m_weiStyle);
}

void TGP::wheelEvent(QWheelEvent *e)
{
    // Only the low byte of the delta counts, read as a signed number: one notch each way.
    const auto delta = static_cast<int8_t>(e->angleDelta().y() & 0xFF);
    if (delta == -120)
        emit ONMouseWheelDown(this);
    else if (delta == 120)
        emit ONMouseWheelUp(this);
    e->accept();
}

// Only the remembered pointer is reset; the cross-hair and a running drag stay as they are.
void TGP::leaveEvent(QEvent *e)
{
    m_pointer = QPoint(-1, -1);
    QWidget::leaveEvent(e);
}

// Without focus further moves are ignored, so a drag is ended here and cannot resume from an old
// anchor. An armed drawing tool stays armed.
void TGP::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    SetCross(-1, -1);
    m_downX = -1;
    m_downY = -1;
    DrawChart();
}

void TGP::contextMenuEvent(QContextMenuEvent *e)
{
    if (!m_showMenu || !m_popup)
        return;
    MenuPopup();
    m_popup->popup(e->globalPos());
}

// --- keys -------------------------------------------------------------------------------------

void TGP::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const int plotWidth = width() - (m_showBoard ? m_boradWidth : 0);

    // Alt with 1 to 9 asks for that many panes and Alt with 0 for ten; keypad digits are left out.
    if ((mods & Qt::AltModifier) && !(mods & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        SetTechWindows(digit == 0 ? 10 : digit);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ShowCursor() && !m_showFs) {
        TGS &main = MainEngine();
        const int k = main.Layout().CursorBar;
        const Tbian *dates = main.GetSeries("date");
        const Tbian *close = main.GetSeries("Close");
        if (k > 0 && k < main.BarCount() && dates && close)
            emit OnGPDate(this, PixelTrunc(dates->Value(k)), ToSingle(close->Value(k)));
        return;
    }
    if (key == Qt::Key_F5) {
        SetShowFs(!m_showFs);
        return;
    }
    // Each press doubles the spacing while six bars still fit. In a plot of 600 pixels 64 goes to
    // 128, and there it stops, since 128 * 6 is 768.
    if (key == Qt::Key_Up && m_range.BarSpacing * 6 < plotWidth && !m_showFs) {
        m_range.BarSpacing *= 2;
        DrawChart();
        return;
    }
    if (key == Qt::Key_Down && m_range.BarSpacing >= 2 && !m_showFs) {
        // Integer halving is not always undone by the Up key: 3 becomes 1, and Up then gives 2.
        m_range.BarSpacing = std::max(1, m_range.BarSpacing / 2);
        DrawChart();
        return;
    }
    if (key == Qt::Key_Left && m_showHint && KeyArrowLeft())
        return;
    if (key == Qt::Key_Right && m_showHint && KeyArrowRight())
        return;
    QWidget::keyPressEvent(e);
}

// Moves the cursor one bar back, scrolling the pane view when it passes the left edge. A hidden
// cursor starts from the last bar. The result is always true, so the key goes no further.
bool TGP::KeyArrowLeft()
{
    TGS &e = m_showFs ? *m_intradayEngine : MainEngine();
    const int bars = e.BarCount();
    int k = e.Layout().CursorBar;
    if (!ShowCursor())
        k = bars - 1;
    if (m_showFs) {
        if (k > IntradayBars)
            k = IntradayBars - 1;
        if (k > 0)
            --k;
        // The first press only brings the cursor up, on the last bar itself: with 200 bars that is
        // 199, not 198.
        if (!ShowCursor())
            k = bars - 1;
    } else {
        if (k > bars)
            k = bars - 1;
        if (k > 0)
            --k;
        // Left of the view, the view follows by one bar: LeftBar 50 with the cursor going to 49
        // becomes 49. With no bars k is -1 and LeftBar 0, and k is set to 0.
        if (k < m_range.LeftBar) {
            if (m_range.LeftBar > 0)
                --m_range.LeftBar;
            else
                k = 0;
        }
    }
    // The mouse passes pixels to SetCross, but here m_crossX takes a bar index, with -2 in
    // m_crossY in place of a pixel row.
    m_crossX = k;
    m_crossY = -2;
    m_activeEngine = &e;
    SetShowCursor(true);
    return true;
}

bool TGP::KeyArrowRight()
{
    TGS &e = m_showFs ? *m_intradayEngine : MainEngine();
    const int bars = e.BarCount();
    const double spacing = e.Layout().DrawnSpacing;
    int k = e.Layout().CursorBar;
    if (!ShowCursor())
        k = m_showFs ? 0 : m_range.LeftBar;
    if (m_showFs) {
        if (k < std::min(bars, IntradayBars) - 1) {
            ++k;
            m_crossX = k;
        }
    } else {
        if (k < bars - 1)
            ++k;
        // This is the right edge of bar k on screen. With LeftBar 30, k = 80, spacing 8 and no
        // left strip it is 408; a plot 400 wide then scrolls by one bar to keep the cursor in
        // sight.
        const int x = PixelTrunc((k - m_range.LeftBar) * spacing + spacing) + (m_showLeft ? AxisStripWidth : 0);
        if (x > width() - (m_showBoard ? m_boradWidth : 0) && k < bars)
            ++m_range.LeftBar;
        m_crossX = k;
    }
    m_crossY = -2;
    SetShowCursor(true);
    return true;
}
