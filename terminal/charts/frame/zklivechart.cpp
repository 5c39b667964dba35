/*
 * Collects the bids of one symbol and draws the newest of them as a line with a price scale.
 * LoadLive requests the history, whose reply replaces the stored points in DataArrived; ApplyTick
 * then adds live ticks. Both go through Store, which keeps the lowest and highest bid in step with
 * the points. Each change asks for a repaint, and paintEvent has DrawLine render the whole picture
 * into m_buffer before copying it to the screen.
 */
#include "terminal/charts/frame/zklivechart.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "public/numeric.h"
#include "terminal/charts/data/chartdatacontainer.h"

namespace {

// Rounds first and then formats with the same number of decimals. The clamp keeps a digit count
// outside 0 to 10 from reaching the formatter.
QString PriceText(double value, int digits)
{
    return QString::number(RoundTo(value, digits), 'f', std::clamp(digits, 0, 10));
}

} // namespace

TZKLiveChart::TZKLiveChart(QWidget *parent) : QWidget(parent), m_container(std::make_unique<TChartDataContainer>())
{
    // DrawLine fills the whole area, so Qt need not erase the background first, which avoids
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_container.get(), &TChartDataContainer::OnDataArrived, this,
            [this](TChartDataContainer *) { DataArrived(); });
}

TZKLiveChart::~TZKLiveChart()
{
    // The container goes while the points and the range that its reply handler writes still exist.
    m_container.reset();
}

void TZKLiveChart::LoadLive(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol,
                            int digits)
{
    ShowSymbol = showSymbol;
    Symbol = symbol;
    DSymbol = dSymbol;
    Digits = digits;
    Request.FeedSymbol = dSymbol;
    Request.Period = 0;
    Request.Digits = digits;
    Request.TimeZone = ServerTimeZone;
    // The request has to be complete before SendRequest. The time zone is copied into it, so a
    // later change of ServerTimeZone counts from the next LoadLive.
    m_container->SetRequest(Request);
    m_container->Symbol = symbol;
    m_container->SendRequest();
}

void TZKLiveChart::Store(qint32 time, double bid)
{
    // The first point sets both ends of the range. Starting from the initial 0 would stretch the
    // scale down to zero for a price such as 1.1.
    if (m_points.empty()) {
        m_low = m_high = bid;
    } else {
        m_low = std::min(m_low, bid);
        m_high = std::max(m_high, bid);
    }
    m_points.push_back({time, bid});
}

void TZKLiveChart::ApplyTick(const TTickRec &tick)
{
    // A price that is not finite would spoil the range and with it the position of each point.
    if (tick.SymbolText().compare(Symbol, Qt::CaseInsensitive) != 0 || !tick.PricesFinite())
        return;
    // Skipped when time and bid both repeat. A new price within the same second is stored, and so
    // is the same price at a later second.
    if (tick.Time == LastTime && ComparePrice(tick.Bid, LastBid) == 0)
        return;
    Store(tick.Time, tick.Bid);
    LastTime = tick.Time;
    LastBid = tick.Bid;
    update();
}

void TZKLiveChart::DataArrived()
{
    // Ticks stored while the reply was under way are replaced too. The range is reset here because
    // an empty reply never reaches Store. Each bar gives one point, its opening price.
    m_points.clear();
    m_low = m_high = 0;
    for (const TChartData &bar : m_container->Bars())
        Store(static_cast<qint32>(bar.Time), bar.Open);
    update();
}

void TZKLiveChart::DrawLine()
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    if (m_buffer.size() != QSize(w, h))
        m_buffer = QImage(w, h, QImage::Format_RGB32);
    // Starts from an empty layout, since the pixels are appended below and would pile up from one
    // drawing to the next.
    m_layout = Layout();
    QPainter p(&m_buffer);
    p.fillRect(0, 0, w, h, Qt::black);

    const QColor frame = ToQColor(0x000080);
    p.setBrush(Qt::NoBrush);
    p.setPen(frame);
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawRect(0, TopHeigh, w - 1, h - TopHeigh - 1);
    p.setPen(ToQColor(0xC0C0C0));
    p.drawLine(0, TopHeigh, w - 2, TopHeigh);

    // Scale over every stored bid, a quarter of the range added below and above.
    const double range = (m_high - m_low) / 10;
    // With bids from 1.0 to 1.1 the range step is 0.01, so the scale runs from 0.975 to 1.125 and
    // its labels are 0.015 apart.
    const double scaleLow = m_low - 2.5 * range;
    const double scaleHigh = m_high + 2.5 * range;
    const double unit = (scaleHigh - scaleLow) / 10;
    m_layout.ScaleLow = scaleLow;
    m_layout.ScaleHigh = scaleHigh;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    p.setFont(font);
    QStringList labels;
    for (int i = 1; i <= 9; ++i)
        labels << PriceText(scaleLow + i * unit, Digits);
    const QString newest = m_points.empty() ? QString() : PriceText(m_points.back().Bid, Digits);

    // Plot area and its grid of ten rows. The price strip is RightWidth wide, or wider when a
    // label needs it: no price loses a digit.
    const int left = 0;
    const int top = TopHeigh + 1;
    // The strip width depends on the label texts, so they are formatted before the plot area is
    // laid out.
    const int right = w - StripWidth(p.fontMetrics(), labels, newest);
    const int bottom = h;
    m_layout.StripLeft = right;
    p.setPen(frame);
    p.drawRect(left, top, right - left - 1, bottom - top - 1);
    const double step = (bottom - top) / 10.0;
    p.setPen(QPen(frame, 1, Qt::DotLine));
    for (int i = 1; i <= 9; ++i) {
        const int y = top + TruncToInt(i * step);
        p.drawLine(left, y, right + 3 - 1, y);
    }

    p.setPen(ToQColor(clRed));
    // Counted up from the bottom, so label i stands at the height of its price. drawText takes the
    // baseline, hence the added ascent.
    for (int i = 1; i <= 9; ++i)
        p.drawText(right + 3, bottom - TruncToInt(i * step) - 6 + p.fontMetrics().ascent(), labels[i - 1]);

    // At most 100 points, G pixels apart from x = 5. A plot without room for one step draws
    // no line.
    const int room = right - left - 5 - 30;
    // A room of 720 pixels allows 144 steps, cut to 100 points with a gap of 7. A room of 360
    // gives 72 points with a gap of 5. The test below also keeps the divisions from a count of
    // zero.
    int count = std::min(room / 5, MaxDrawnPoints);
    if (count >= 1 && !m_points.empty()) {
        const int gap = room / count;
        // The gap rounds down, so room / gap can pass 100 again; the line keeps to 100 points.
        count = std::min(room / gap, MaxDrawnPoints);
        const int total = static_cast<int>(m_points.size());
        const int first = std::max(0, total - count);
        // When all stored bids are equal the scale has no height, and a factor of 0 avoids
        // dividing by it.
        const double factor = scaleHigh - scaleLow > 0 ? (bottom - top) / (scaleHigh - scaleLow) : 0.0;
        m_layout.FirstPoint = first;
        QPolygon line;
        for (int i = first; i < total; ++i) {
            const QPoint pixel(5 + (i - first) * gap,
                               bottom - TruncToInt((m_points[static_cast<size_t>(i)].Bid - scaleLow) * factor));
            line << pixel;
            m_layout.Pixels.push_back(pixel);
        }
        p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        p.drawPolyline(line);
        const QRect box(right + 1, line.last().y() - 6, p.fontMetrics().horizontalAdvance(newest) + 2,
                        p.fontMetrics().height());
        p.fillRect(box, ToQColor(clBlue));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, newest);
    }

    // Title.
    p.setPen(ToQColor(clWindow));
    QString title;
    if (!m_points.empty() && m_points.back().Bid > 0) {
        // Formatted as UTC so that the time zone of the computer does not shift it.
        const QString time =
            QDateTime::fromSecsSinceEpoch(m_points.back().Time, Qt::UTC).toString(QStringLiteral("hh:mm:ss"));
        title = m_texts.LiveTitle(FromGbk(ShowSymbol), PriceText(m_points.back().Bid, Digits), time);
    } else {
        title = m_texts.LiveShortTitle(FromGbk(ShowSymbol));
    }
    p.drawText(2, p.fontMetrics().ascent(), title);
    m_layout.Title = title;
}

int TZKLiveChart::StripWidth(const QFontMetrics &metrics, const QStringList &labels, const QString &newest) const
{
    // Scale labels start 3 pixels into the strip, the newest price's box 1 pixel with 1 inside.
    int widest = metrics.horizontalAdvance(newest) + 3;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label) + 3);
    // A widest text of 50 pixels gives 53 and a strip of 56; one of 30 gives 36, and RightWidth,
    // 40 by default, wins.
    return std::max(RightWidth, widest + 3);
}

void TZKLiveChart::paintEvent(QPaintEvent *)
{
    DrawLine();
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}

void TZKLiveChart::mouseMoveEvent(QMouseEvent *event)
{
    if (hasFocus())
        QWidget::mouseMoveEvent(event);
    else
        event->ignore();
}

void TZKLiveChart::SetTexts(const TChartTexts &texts)
{
    m_texts = texts;
    update();
}
