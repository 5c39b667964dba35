#include "public/gfx/tcolor.h"

#include <array>

namespace {

// The fixed values of the system colours by index, as $BBGGRR; -1 for an index without one.
// They are the standard light scheme of the desktop the windows were designed on.
constexpr std::array<TColor, 31> kSystemColors = {
    RGBToColor(0xC8, 0xC8, 0xC8), // 0 scroll bar
    RGBToColor(0x00, 0x00, 0x00), // 1 background
    RGBToColor(0x99, 0xB4, 0xD1), // 2 active caption
    RGBToColor(0xBF, 0xCD, 0xDB), // 3 inactive caption
    RGBToColor(0xF0, 0xF0, 0xF0), // 4 menu
    RGBToColor(0xFF, 0xFF, 0xFF), // 5 window
    RGBToColor(0x64, 0x64, 0x64), // 6 window frame
    RGBToColor(0x00, 0x00, 0x00), // 7 menu text
    RGBToColor(0x00, 0x00, 0x00), // 8 window text
    RGBToColor(0x00, 0x00, 0x00), // 9 caption text
    RGBToColor(0xB4, 0xB4, 0xB4), // 10 active border
    RGBToColor(0xF4, 0xF7, 0xFC), // 11 inactive border
    RGBToColor(0xAB, 0xAB, 0xAB), // 12 application workspace
    RGBToColor(0x33, 0x99, 0xFF), // 13 highlight
    RGBToColor(0xFF, 0xFF, 0xFF), // 14 highlight text
    RGBToColor(0xF0, 0xF0, 0xF0), // 15 button face
    RGBToColor(0xA0, 0xA0, 0xA0), // 16 button shadow
    RGBToColor(0x6D, 0x6D, 0x6D), // 17 grey text
    RGBToColor(0x00, 0x00, 0x00), // 18 button text
    RGBToColor(0x43, 0x4E, 0x54), // 19 inactive caption text
    RGBToColor(0xFF, 0xFF, 0xFF), // 20 button highlight
    RGBToColor(0x69, 0x69, 0x69), // 21 3D dark shadow
    RGBToColor(0xE3, 0xE3, 0xE3), // 22 3D light
    RGBToColor(0x00, 0x00, 0x00), // 23 info text
    RGBToColor(0xFF, 0xFF, 0xE1), // 24 info background
    -1,                           // 25 not a colour
    RGBToColor(0x00, 0x66, 0xCC), // 26 hot light
    RGBToColor(0xB9, 0xD1, 0xEA), // 27 gradient active caption
    RGBToColor(0xD7, 0xE4, 0xF2), // 28 gradient inactive caption
    RGBToColor(0x33, 0x99, 0xFF), // 29 menu highlight
    RGBToColor(0xF0, 0xF0, 0xF0), // 30 menu bar
};

} // namespace

TColor ColorToRGB(TColor c)
{
    if (c == clNone || c == clDefault)
        return c;
    if (IsSystemColor(c)) {
        const quint32 index = quint32(c) & 0xFFu;
        if (index < kSystemColors.size() && kSystemColors[index] >= 0)
            return kSystemColors[index];
        return clBlack;
    }
    return TColor(quint32(c) & 0x00FFFFFFu);
}

QColor ToQColor(TColor c)
{
    if (c == clNone)
        return QColor(0, 0, 0, 0);
    if (c == clDefault)
        return QColor(0, 0, 0);
    const quint32 v = quint32(ColorToRGB(c));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor FromQColor(const QColor &c)
{
    if (!c.isValid() || c.alpha() == 0)
        return clNone;
    const QColor rgb = c.toRgb();
    return RGBToColor(rgb.red(), rgb.green(), rgb.blue());
}
