/*
 * Converts colours between $BBGGRR and red-first forms, resolving system colours before splitting
 * the channels; 0x0000FF becomes the opaque red 0xFFFF0000.
 */
#include "terminal/charts/canvas/canvascolor.h"

uint32_t BgrToArgb(CanvasColor c)
{
    const CanvasColor v = ColorToBgr(c);
    return 0xFF000000u | (uint32_t(BgrRed(v)) << 16) | (uint32_t(BgrGreen(v)) << 8) | uint32_t(BgrBlue(v));
}

CanvasColor ArgbToBgr(uint32_t argb)
{
    return MakeBgr(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
}

QColor BgrToQColor(CanvasColor c)
{
    const CanvasColor v = ColorToBgr(c);
    return QColor(BgrRed(v), BgrGreen(v), BgrBlue(v));
}
