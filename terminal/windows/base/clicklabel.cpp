/*
 * Turns a label into a click source: a left press sets m_pressed, and the matching release clears
 * it and emits clicked() if the label is enabled.
 */
#include "terminal/windows/base/clicklabel.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this label receive the release too.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()) && isEnabled())
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
