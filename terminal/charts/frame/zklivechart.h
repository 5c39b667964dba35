#pragma once

#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include "public/tickrec.h"
#include "terminal/charts/control/charttexts.h"
#include "terminal/charts/data/historyrequest.h"

#include <memory>
#include <vector>

class TChartDataContainer;

// The live line of a chart tab: the latest prices of one symbol as a white line on black, with
// a price scale at the right and the title "实时线" over it. The points come from the history of
// period 0 and from every tick whose time or price differs from the last one stored; the line
// shows the newest 100 at most, on a scale that covers all points stored.
class TZKLiveChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKLiveChart)

public:
    // One stored point: its time and bid (the rest of a tick is not drawn).
    struct Point
    {
        qint32 Time = 0;
        double Bid = 0;
    };
    // What the last drawing placed: the first point drawn, the scale and the pixel of each point.
    struct Layout
    {
        int FirstPoint = 0;
        double ScaleLow = 0;
        double ScaleHigh = 0;
        int StripLeft = 0; // x where the price strip at the right begins
        std::vector<QPoint> Pixels;
        QString Title;
    };
    static constexpr int MaxDrawnPoints = 100;

    explicit TZKLiveChart(QWidget *parent = nullptr);
    ~TZKLiveChart() override;

    int TopHeigh = 12;
    int RightWidth = 40;
    int Digits = 2;
    int ServerTimeZone = 8;
    qint32 LastTime = 0;
    double LastBid = 0;
    QByteArray ShowSymbol;
    QByteArray Symbol;
    QByteArray DSymbol;
    THistoryRequestRec Request;

    TChartDataContainer *Container() const { return m_container.get(); }
    const std::vector<Point> &Ticks() const { return m_points; }
    // Lowest and highest bid of all stored points (0 and 0 without points).
    double LowBid() const { return m_low; }
    double HighBid() const { return m_high; }

    // Asks the history server for the line of a symbol (period 0).
    void LoadLive(const QByteArray &showSymbol, const QByteArray &symbol, const QByteArray &dSymbol, int digits);
    // Stores a tick of the symbol when its time or its price (to four decimals) differs from
    // the last stored one, and redraws.
    void ApplyTick(const TTickRec &tick);
    // The texts of the title (the built-in Chinese ones until they are set).
    void SetTexts(const TChartTexts &texts);
    // The history of the line replaced the points.
    void DataArrived();

    // Draws the line into Buffer (the picture the control shows) at the control's size.
    void DrawLine();
    const QImage &Buffer() const { return m_buffer; }
    const Layout &LastLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TChartTexts m_texts;

    void Store(qint32 time, double bid);
    // Width of the price strip: RightWidth, or what the widest label needs.
    int StripWidth(const QFontMetrics &metrics, const QStringList &labels, const QString &newest) const;

    std::vector<Point> m_points;
    double m_low = 0;
    double m_high = 0;
    QImage m_buffer;
    Layout m_layout;
    std::unique_ptr<TChartDataContainer> m_container;
};
