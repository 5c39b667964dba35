#pragma once

#include "terminal/charts/canvas/canvascolor.h"
#include "terminal/charts/formula/charttypes.h"

class ChartCanvas;
class QImage;

// Fills the whole picture (0, 0, width, height) with a colour gradient from colour1 to colour2
// of the given kind; each of red, green and blue goes linearly from one colour to the other and
// is rounded to the nearest integer (halves to even). Pane and board backgrounds and gradient
// bar bodies are painted this way. A picture of zero width or height is left alone. The
// canvas keeps its pen and brush.
void FillGradient(ChartCanvas &canvas, CanvasColor colour1, CanvasColor colour2, BackStyle kind);
// The same on a picture; nothing happens without one.
void FillGradient(QImage *picture, CanvasColor colour1, CanvasColor colour2, BackStyle kind);

// Width of a gradient strip that is stretched over a box `width` pixels wide: the box's width,
// but never more than a picture can usefully hold (a wider box shows the same gradient).
int GradientStripWidth(int width);
