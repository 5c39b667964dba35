#pragma once

#include "public/gfx/tcolor.h"

class QWidget;

// Form input checks stop at the first bad field: its caption turns red and the field takes the
// focus; nothing is sent. The caption's colour is its palette's text colour, so a check can
// reset it before the next attempt.
//
//     ResetCaptionColor(Label10, clWindow);
//     if (edtPwd->text().trimmed().isEmpty()) { MarkBadField(Label10, edtPwd); return; }

void SetCaptionColor(QWidget *caption, TColor color);
TColor CaptionColor(const QWidget *caption);
inline void ResetCaptionColor(QWidget *caption, TColor color)
{
    SetCaptionColor(caption, color);
}
// Colours Caption red and focuses Field.
void MarkBadField(QWidget *caption, QWidget *field);
