#pragma once

#include <QString>

#include <cstdint>

class ChartCanvas;
struct PaneGeometry;

// Every text of a pane's value-axis strips (axis values, the scale mark, the last close, the
// cross-hair's value) is written through here so that none is cut at the strip's or the
// picture's edge. The strips keep their fixed width, so that the bars of every pane line up;
// a label wider than its room is written in a smaller font, down to StripLabelMinPoints, and
// one that still does not fit shows a row of '#' instead of a part of a number.
inline constexpr int StripLabelMinPoints = 6;

enum class LabelAlign : uint8_t { Start, End, Centre };

// Writes text at row y (the top of a line in the canvas font) within columns left .. right - 1,
// aligned as asked. A smaller font keeps the text centred on the same line. The canvas font is
// left as it was.
void DrawStripLabel(ChartCanvas &canvas, int left, int right, LabelAlign align, const QString &text, int y);

// A label of the left strip, right-aligned 2 pixels short of the plot.
void DrawLeftStripLabel(ChartCanvas &canvas, const PaneGeometry &g, const QString &text, int y);
// A label of the right strip, from column x to the picture's edge.
void DrawRightStripLabel(ChartCanvas &canvas, const PaneGeometry &g, int x, const QString &text, int y);
