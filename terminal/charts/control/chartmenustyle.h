#pragma once

#include <QProxyStyle>

// The look of the chart's popup entries: a button-face strip of 20 pixels at the left, white
// behind the text, a framed light-blue bar under the highlighted entry, and a red check mark in
// a raised square for a checked one. Measured entries are 20 pixels wider than usual.
class ChartMenuStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartMenuStyle)

public:
    ChartMenuStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};
