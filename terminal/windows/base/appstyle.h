#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

// The terminal's one look: the Fusion style with a palette of the fixed system colours, one
// application style sheet (buttons, edits, lists, progress bars) in place of the skins of the
// windows' design, and the design fonts with fallbacks for machines that do not have them.

// The fonts tried for a design font, in order: the family itself, its other names, its
// substitutes of close metrics, then the Chinese fonts of the machine (WenQuanYi Micro Hei, Noto Sans CJK), so Chinese text always
// renders.
QStringList FontFamiliesFor(const QString &family);
// The installed fonts of close metrics that stand in for a design family the machine lacks
// (Tahoma, 宋体, ...), from the program's one table; empty for a family not in it.
QStringList FontSubstitutesFor(const QString &family);
// Makes every font of the table (a chart's "Tahoma" as much as a grid's) resolve to its
// substitutes, then the Chinese fonts: called once at start-up.
void InstallFontSubstitutes();
// A design font: Family with fallbacks, PixelHeight pixels high.
QFont DesignFont(const QString &family, int pixelHeight, bool bold = false);

// The application style sheet.
QString AppStyleSheet();
// Style, palette, font and style sheet for the whole application.
void ApplyAppStyle(QApplication &app);
