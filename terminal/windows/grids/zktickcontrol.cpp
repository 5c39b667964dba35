/*
 * Draws one quote tile and turns mouse releases on its areas into the panel's signals.
 * InitFromProduct copies the symbol, the labels and the starting prices, and UpdateTick replaces
 * the last tick; both just ask for a repaint, and paintEvent draws from these copies. The cursor
 * and the click share one hit test, so both see the same areas. The panel supplies label texts,
 * pictures and the signals, and is held by a guarded pointer that is tested before use.
 */
#include "terminal/windows/grids/zktickcontrol.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/tools.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/zkcolgrid.h"
#include "terminal/windows/grids/zkratepanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

TZKTickControl::TZKTickControl(TZKRatePanel *Owner, QWidget *Parent) : QWidget(Parent), m_panel(Owner)
{
    setFixedSize(TileWidth, TileHeight);
    setFont(TZKColGrid::GridFont(QStringLiteral("Times New Roman"), 8));
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // tile itself; its first fill does that even when there is no product.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the hand cursor follows the mouse without a button held
}

TZKTickControl::~TZKTickControl() = default;

void TZKTickControl::InitFromProduct(const TProductItem &Product)
{
    m_hasProduct = true;
    m_symbol = Product.Symbol;
    m_caption = FromGbk(Product.sName);
    const auto label = [this](const char *key, const char *text) {
        // The text table works in GBK bytes, so the built-in label is encoded for the lookup and
        // whichever text comes back is decoded again.
        const QByteArray fallback = ToGbk(QString::fromUtf8(text));
        return FromGbk(m_panel ? m_panel->GetClassResText(key, fallback) : fallback);
    };
    m_bidLabel = label("Bid", "卖");
    m_askLabel = label("Ask", "买");
    m_lowLabel = label("Low", "最低");
    m_highLabel = label("High", "最高");
    m_digit = Product.PriceDigits();
    // Starts from a fresh record, so that the time and direction of an earlier product do not stay
    // on the tile.
    m_lastTick = TTickRec();
    m_lastTick.Bid = Product.Bid;
    m_lastTick.Ask = Product.Ask;
    m_lastTick.High = Product.Bid;
    m_lastTick.Low = Product.Bid;
    m_canTrade = Product.State == 1;
    // Colour and sizes go back to their defaults here, so an owner that wants others has to set
    // them after this call.
    TextColor = 0xFFFFFF;
    FontSize = 8;
    SmallFontSize = 7;
    update();
}

void TZKTickControl::UpdateTick(const TTickRec &Tick)
{
    // The whole record is replaced and its symbol is not compared; the panel has already picked
    // the tile by symbol key.
    m_lastTick = Tick;
    update();
}

QString TZKTickControl::TimeText() const
{
    return UnixToTimeStr(m_lastTick.Time);
}

QString TZKTickControl::LowText() const
{
    return m_lowLabel + QStringLiteral(":  ") + FormatPrice(m_digit, m_lastTick.Low);
}

QString TZKTickControl::HighText() const
{
    return m_highLabel + QStringLiteral(":  ") + FormatPrice(m_digit, m_lastTick.High);
}

QFont TZKTickControl::tileFont(int pointSize, bool bold) const
{
    return TZKColGrid::GridFont(QStringLiteral("Microsoft Sans Serif"), pointSize, bold);
}

void TZKTickControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // Face and frame: the frame is the one-pixel outline of (1, 1)-(w-1, h-1).
    painter.fillRect(rect(), ToQColor(BackColor));
    painter.fillRect(EdgeRect(1, 1, w - 1, h - 1), ToQColor(FrameColor));
    // Starts one pixel further in than the fill before it, which leaves the frame colour as a
    // one-pixel ring.
    painter.fillRect(EdgeRect(2, 2, w - 2, h - 2), ToQColor(BackColor));
    if (!m_hasProduct)
        return;

    if (m_panel) {
        const QPixmap &picture = ShowsRise() ? m_panel->UpImage() : m_panel->DownImage();
        // Without a picture the plain background filled above stays.
        if (!picture.isNull())
            painter.drawPixmap(EdgeRect(2, 2, w - 2, h - 2), picture);
    }

    const QColor text = ToQColor(TextColor);
    // Title band: name on the left half, time on the right.
    const int m = (w - 2) / 2;
    // At a width of 198, m is 98: the name is centred between x = 1 and 98, the time between 98
    // and 197.
    painter.setFont(tileFont(FontSize, false));
    // This pen also draws the time, so the whole title band changes colour when the product cannot
    // trade.
    painter.setPen(ToQColor(m_canTrade ? TextColor : NoTradeTitleColor));
    painter.drawText(EdgeRect(1, 7, m, 20), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    painter.drawText(EdgeRect(m, 7, w - 1, 20), Qt::AlignCenter | Qt::TextSingleLine, TimeText());

    // Sell and buy labels.
    painter.setPen(text);
    painter.setFont(tileFont(FontSize + 2, true));
    painter.drawText(EdgeRect(11, 25, w / 2, 50), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_bidLabel);
    painter.drawText(EdgeRect(w / 2 + 16, 25, w, 50), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_askLabel);

    // The day's low and high.
    painter.setFont(tileFont(FontSize, false));
    painter.drawText(EdgeRect(w / 2, 70, w - 1, 110), Qt::AlignCenter | Qt::TextSingleLine, HighText());
    painter.drawText(EdgeRect(1, 70, w / 2, 110), Qt::AlignCenter | Qt::TextSingleLine, LowText());

    // These boxes start at y = 38 while the label boxes reach down to 50; text is drawn without a
    // background, so the overlap erases nothing.
    drawPrice(painter, EdgeRect(1, 38, w / 2, 75), m_lastTick.Bid);
    drawPrice(painter, EdgeRect(w / 2, 38, w - 1, 75), m_lastTick.Ask);

    drawArrow(painter, EdgeRect(w / 2 - 20, 35, w / 2, 40));
    drawArrow(painter, EdgeRect(w - 20, 35, w - 1, 40));
}

void TZKTickControl::drawPrice(QPainter &painter, const QRect &box, double price) const
{
    const TTilePrice split = SplitTilePrice(m_digit, price);
    const int L = box.left();
    const int T = box.top();
    // QRect::right() is one less than left plus width, so the outer edges that EdgeRect takes are
    // worked out by hand.
    const int R = box.left() + box.width();
    const int B = box.top() + box.height();
    // The seam between the leading digits, which end here, and the large ones, which start here.
    // For the bid box from 1 to 99 it is 1 + 49 - 8 = 42.
    const int middle = L + (R - L) / 2 - 8;
    painter.setPen(ToQColor(TextColor));

    painter.setFont(tileFont(FontSize + 2, false));
    painter.drawText(EdgeRect(L, T, middle, B), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, split.Head);

    const QFont large = tileFont(FontSize + 14, true);
    const QRect largeBox = EdgeRect(middle, T - 3, R, B);
    painter.setFont(large);
    painter.drawText(largeBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, split.Large);
    if (split.Small.isEmpty())
        return;
    // The last digit small and raised: its box ends half the large part's width above the
    // large box's bottom.
    const int tw = QFontMetrics(large).horizontalAdvance(split.Large);
    painter.setFont(tileFont(SmallFontSize, true));
    painter.drawText(EdgeRect(middle + tw, T - 3, R, B - tw / 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     split.Small);
}

void TZKTickControl::drawArrow(QPainter &painter, const QRect &box) const
{
    const int L = box.left();
    const int T = box.top();
    const int R = box.left() + box.width();
    const int B = box.top() + box.height();
    // The box is just an anchor and the triangle may leave it: for the left box, 79 to 99 by 35 to
    // 40, X = 79 + 5 - 8 = 76 and Y = 35 + 2 - 6 = 31, so it spans 76 to 86 and 31 to 37.
    const int X = L + (R - L) / 4 - 8;
    const int Y = T + (B - T) / 2 - 6;
    const QPolygon triangle = ShowsRise() ? QPolygon({QPoint(X + 5, Y), QPoint(X, Y + 6), QPoint(X + 10, Y + 6)})
                                          : QPolygon({QPoint(X, Y), QPoint(X + 10, Y), QPoint(X + 5, Y + 6)});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ToQColor(TextColor));
    painter.setBrush(ToQColor(TextColor));
    painter.drawPolygon(triangle);
    painter.restore();
}

void TZKTickControl::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release of the same button comes to this tile.
    event->accept();
}

void TZKTickControl::mouseMoveEvent(QMouseEvent *event)
{
    const TTileArea area = TileAreaAt(event->position().toPoint(), size());
    // The halves show the hand only while the product can trade, because a click there does
    // nothing otherwise.
    const bool hand = area == TTileArea::Chart || (m_canTrade && (area == TTileArea::Sell || area == TTileArea::Buy));
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void TZKTickControl::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_hasProduct || !m_panel)
        return;
    // Copies and a guarded panel: a handler may open a dialog whose event loop reloads the
    // tiles, which deletes this one later.
    const QByteArray symbol = m_symbol;
    const QPointer<TZKRatePanel> panel = m_panel;
    switch (TileAreaAt(event->position().toPoint(), size())) {
    case TTileArea::Sell:
        if (m_canTrade)
            emit panel->OnSymbolTrade(this, symbol, ttSell);
        break;
    case TTileArea::Buy:
        if (m_canTrade)
            emit panel->OnSymbolTrade(this, symbol, ttBuy);
        break;
    case TTileArea::Chart:
        // The dollar index and the yuan rate have no chart.
        if (symbol == "USDCNY" || symbol == "USDX")
            break;
        // Selected before the signal goes out, so a handler that asks the panel for its selection
        // already gets this symbol. The buy and sell clicks leave the selection alone.
        panel->SetSelectedSymbol(symbol);
        emit panel->OnSymbolNewChart(this, symbol);
        break;
    case TTileArea::Title:
        panel->SetSelectedSymbol(symbol);
        emit panel->OnSymbolSelected(this, symbol);
        break;
    case TTileArea::None: break;
    }
}
