#include "terminal/charts/canvas/canvascolor.h"

CanvasColor ColorToBgr(CanvasColor c)
{
    if ((c & 0xFF000000u) != ChartSystemColor)
        return c & 0x00FFFFFFu;
    // The system colours the chart draws with, at the values of the standard light scheme.
    switch (c & 0xFFu) {
    case 5:
        return 0xFFFFFF;  // window
    case 10:
        return 0xB4B4B4;  // active border
    case 15:
        return 0xF0F0F0;  // button face
    default:
        return 0x000000;
    }
}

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
