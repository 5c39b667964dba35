/*
 * Recolours captions through their palette and moves the focus to a rejected field; a null widget
 * is skipped.
 */
#include "terminal/windows/base/fieldmark.h"

#include <QPalette>
#include <QWidget>

void SetCaptionColor(QWidget *caption, TColor color)
{
    if (!caption)
        return;
    QPalette palette = caption->palette();
    const QColor c = ToQColor(color);
    // Labels draw with WindowText and buttons with ButtonText, so both are set; CaptionColor reads
    // back WindowText alone.
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::ButtonText, c);
    palette.setColor(QPalette::Text, c);
    caption->setPalette(palette);
}

TColor CaptionColor(const QWidget *caption)
{
    return caption ? FromQColor(caption->palette().color(QPalette::WindowText)) : clNone;
}

void MarkBadField(QWidget *caption, QWidget *field)
{
    SetCaptionColor(caption, clRed);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}
