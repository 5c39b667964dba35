#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

// The terminal's one look: the Fusion style with a palette of the fixed system colours, one
// application style sheet (buttons, edits, lists, progress bars) in place of the skins of the
// windows' design, and the design fonts with fallbacks for machines that do not have them.

// The fonts tried for a design font, in order: the family itself, its other names, then the
// Chinese fonts of the machine (WenQuanYi Micro Hei, Noto Sans CJK), so Chinese text always
// renders.
QStringList FontFamiliesFor(const QString &family);
// A design font: Family with fallbacks, PixelHeight pixels high.
QFont DesignFont(const QString &family, int pixelHeight, bool bold = false);

// The application style sheet.
QString AppStyleSheet();
// Style, palette, font and style sheet for the whole application.
void ApplyAppStyle(QApplication &app);
