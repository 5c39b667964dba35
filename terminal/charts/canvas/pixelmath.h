#pragma once

#include "public/numeric.h"

#include <cmath>
#include <limits>

// Pixel arithmetic of the chart drawing. Every double that becomes a pixel position or a pixel
// count goes through PixelTrunc: truncation toward zero, NaN to 0, and a clamp to a range far
// outside any picture but small enough that sums of a few such values (an offset plus a margin
// plus a width) never overflow. Values from user formulas can be anything; the clamp keeps
// them harmless and the drawing primitives clip what lies outside the picture.
inline constexpr int PixelLimit = 1 << 26;

inline int PixelTrunc(double v)
{
    return TruncToInt(v, -PixelLimit, PixelLimit);
}

// A double as a single, the way IEEE arithmetic rounds it, with the values beyond the range of
// a single going to the infinity of their sign (a plain conversion of those is undefined).
inline float ToSingle(double v)
{
    constexpr double largest = 3.4028234663852886e38; // FLT_MAX
    if (v > largest)
        return std::numeric_limits<float>::infinity();
    if (v < -largest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}
