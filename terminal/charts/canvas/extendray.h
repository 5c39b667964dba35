#pragma once

#include "terminal/charts/formula/panedisplay.h"

// The end of the ray from (x1, y1) through (x2, y2) where it leaves rect: through the top edge
// when it rises, the bottom edge otherwise, moved onto the left or right edge when it would
// leave sideways first. False (nothing to draw) for a vertical or horizontal ray. The slope is
// worked out in single precision, as the drawing objects and the tool preview expect.
bool ExtendRay(int x1, int y1, int x2, int y2, const PaneRect &rect, int &x, int &y);
