/*
 * Turns a left press and release inside a frame into one clicked signal, and builds the title
 * labels whose gradient is painted through a style sheet.
 */
#include "terminal/windows/orders/orderpanels.h"

#include <QMouseEvent>

TClickPanel::TClickPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
}

void TClickPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TClickPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The press only arms the click; the left button must also come up inside the frame, so
    // dragging off before letting go cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Emitted last, so a slot that opens a dialog finds the press already cleared.
    if (click)
        emit clicked();
}

QLabel *MakeTitlePanel(QWidget *parent, const char *name, const QString &text)
{
    auto *panel = new QLabel(text, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setTextFormat(Qt::PlainText);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(22);
    return panel;
}

void SetPanelGradient(QLabel *panel, const QColor &From, const QColor &To)
{
    if (!panel)
        return;
    // QColor::name() gives #rrggbb, so an alpha value is dropped.
    panel->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; "
                                        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 %1, stop:1 %2); }")
                             .arg(From.name(), To.name()));
}
