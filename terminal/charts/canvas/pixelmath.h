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

// TruncToInt(v, lo, hi) worked out in double, inline: the drawing calls it for every bar and
// every blended pixel. Same results: NaN gives 0, values at or beyond a bound give the bound,
// the rest are truncated toward zero (the cast does that for values strictly between bounds of
// the int range).
inline int TruncBetween(double v, int lo, int hi)
{
    if (!(v > lo))
        return std::isnan(v) ? 0 : lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

inline int PixelTrunc(double v)
{
    return TruncBetween(v, -PixelLimit, PixelLimit);
}

// A double as a single, the way IEEE arithmetic rounds it, with the values beyond the range of
// a single going to the infinity of their sign (a plain conversion of those is undefined).
inline float ToSingle(double v)
{
    constexpr double largest = 3.4028234663852886e38;  // FLT_MAX
    if (v > largest)
        return std::numeric_limits<float>::infinity();
    if (v < -largest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}
