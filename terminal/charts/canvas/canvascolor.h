#pragma once

#include <QColor>

#include <cstdint>

// Colour values of the chart drawing: 32-bit, laid out $BBGGRR (blue in the high byte, red in
// the low byte), as the formula language and the chart properties write them. A value with the
// high byte $FF names a system colour by its index in the low byte; the chart uses only a few
// of those, and they have fixed values so a chart picture is the same on every machine.
using CanvasColor = uint32_t;

inline constexpr CanvasColor ChartSystemColor = 0xFF000000u;
inline constexpr CanvasColor ChartBtnFace = ChartSystemColor | 15;
inline constexpr CanvasColor ChartWindow = ChartSystemColor | 5;
inline constexpr CanvasColor ChartActiveBorder = ChartSystemColor | 10;
inline constexpr CanvasColor ChartBlue = 0xFF0000;
inline constexpr CanvasColor ChartBlack = 0x000000;

// The plain $BBGGRR value of a colour (system colours resolved to their fixed values).
CanvasColor ColorToBgr(CanvasColor c);
// $BBGGRR to 0xAARRGGBB as a QImage of format RGB32 stores it (alpha 255).
uint32_t BgrToArgb(CanvasColor c);
// 0xAARRGGBB (alpha ignored) back to $BBGGRR.
CanvasColor ArgbToBgr(uint32_t argb);
QColor BgrToQColor(CanvasColor c);

inline constexpr int BgrRed(CanvasColor c) { return int(c & 0xFF); }
inline constexpr int BgrGreen(CanvasColor c) { return int((c >> 8) & 0xFF); }
inline constexpr int BgrBlue(CanvasColor c) { return int((c >> 16) & 0xFF); }
inline constexpr CanvasColor MakeBgr(int r, int g, int b)
{
    return (CanvasColor(b & 0xFF) << 16) | (CanvasColor(g & 0xFF) << 8) | CanvasColor(r & 0xFF);
}
