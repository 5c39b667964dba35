#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>

// The price panels of the order dialogs: a frame that acts on a left click anywhere on it,
// its price labels included (they leave the mouse to their parent).
class TClickPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClickPanel)

public:
    explicit TClickPanel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// A title panel: centred bold white text on a vertical gradient From -> To.
QLabel *MakeTitlePanel(QWidget *parent, const char *name, const QString &text);
void SetPanelGradient(QLabel *panel, const QColor &From, const QColor &To);

// The two gradients of the price panels.
inline QColor SellGradientFrom()
{
    return QColor(255, 11, 0);
}
inline QColor SellGradientTo()
{
    return QColor(203, 33, 78);
}
inline QColor BuyGradientFrom()
{
    return QColor(74, 185, 2);
}
inline QColor BuyGradientTo()
{
    return QColor(61, 149, 3);
}
