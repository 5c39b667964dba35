#pragma once

#include "public/gfx/tcolor.h"

#include <QColor>

#include <cstdint>

// Colour values of the chart drawing: the $BBGGRR values of the shared colour helper (blue in
// the high byte, red in the low byte), as the formula language and the chart properties write
// them, held unsigned. System colours (clBtnFace, clWindow, ...) keep their fixed values, so a
// chart picture is the same on every machine.
using CanvasColor = uint32_t;

// The plain $BBGGRR value of a colour (system colours resolved to their fixed values).
inline CanvasColor ColorToBgr(CanvasColor c)
{
    return CanvasColor(ColorToRGB(TColor(c))) & 0x00FFFFFFu;
}
// $BBGGRR to 0xAARRGGBB as a QImage of format RGB32 stores it (alpha 255).
uint32_t BgrToArgb(CanvasColor c);
// 0xAARRGGBB (alpha ignored) back to $BBGGRR.
CanvasColor ArgbToBgr(uint32_t argb);
QColor BgrToQColor(CanvasColor c);

inline constexpr int BgrRed(CanvasColor c)
{
    return int(c & 0xFF);
}
inline constexpr int BgrGreen(CanvasColor c)
{
    return int((c >> 8) & 0xFF);
}
inline constexpr int BgrBlue(CanvasColor c)
{
    return int((c >> 16) & 0xFF);
}
inline constexpr CanvasColor MakeBgr(int r, int g, int b)
{
    return CanvasColor(RGBToColor(r, g, b));
}
