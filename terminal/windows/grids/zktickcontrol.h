#pragma once

#include "public/gfx/tcolor.h"
#include "public/tickrec.h"
#include "terminal/windows/grids/tilegeometry.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class TProductItem;
class TZKRatePanel;

// One quote tile (198 x 112): the name and the time of the last tick on top, the bid on the
// left half and the ask on the right half in large digits, the day's low and high below, and
// rise or fall arrows, over the panel's rising or falling picture.
//
// The tile copies what it shows from its product when it is initialised and keeps no pointer
// into the product list: a product push replaces the records while the tiles stay.
//
// A click on the left half sells, on the right half buys (only while the product can trade), on
// the box in the top right corner asks for a chart, on the title band selects the symbol; the
// panel raises the events with the tile as sender.
class TZKTickControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKTickControl)

public:
    explicit TZKTickControl(TZKRatePanel *Owner, QWidget *Parent = nullptr);
    ~TZKTickControl() override;

    // Takes the product's symbol, name, decimals, state and prices (low and high start at the
    // bid) and the labels of the panel's text table.
    void InitFromProduct(const TProductItem &Product);
    // The tick as the tile's last one (its high and low too); repaints this tile only.
    void UpdateTick(const TTickRec &Tick);

    const QByteArray &Symbol() const { return m_symbol; }
    const QString &CaptionText() const { return m_caption; }
    int Digit() const { return m_digit; }
    bool CanTrade() const { return m_canTrade; }
    const TTickRec &LastTick() const { return m_lastTick; }
    const QString &BidLabel() const { return m_bidLabel; }
    const QString &AskLabel() const { return m_askLabel; }
    const QString &LowLabel() const { return m_lowLabel; }
    const QString &HighLabel() const { return m_highLabel; }
    // What the title band shows as the time of the last tick ("hh:nn:ss", no zone applied).
    QString TimeText() const;
    // The low and high lines: "最低:  1.23450".
    QString LowText() const;
    QString HighText() const;
    // The last tick rose: the rising picture and up arrows; anything else the falling ones.
    bool ShowsRise() const { return m_lastTick.Direction == 1; }

    int FontSize = 8;
    int SmallFontSize = 7;
    TColor BackColor = 0x000000;
    TColor FrameColor = 0xFF00FF;
    TColor TextColor = 0xFFFFFF;

    // Title text colour of a product that cannot trade.
    static constexpr TColor NoTradeTitleColor = 0x008080;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont tileFont(int pointSize, bool bold) const;
    void drawPrice(QPainter &painter, const QRect &box, double price) const;
    void drawArrow(QPainter &painter, const QRect &box) const;

    QPointer<TZKRatePanel> m_panel;
    bool m_hasProduct = false;
    QByteArray m_symbol;
    QString m_caption;
    QString m_bidLabel;
    QString m_askLabel;
    QString m_lowLabel;
    QString m_highLabel;
    int m_digit = 0;
    bool m_canTrade = false;
    TTickRec m_lastTick;
};
