#pragma once

#include <cstdint>
#include <limits>

// Rounding and the double-to-integer conversions that every layer shares.
//
// Prices, rates and percentages are rounded to n decimals as round(x * 10^n) / 10^n with
// ties going to the even neighbour, worked out in 80-bit extended precision. Every
// conversion of a double to an integer (pixels, periods, colours, price ticks) goes through
// the saturating helpers below, never through a bare static_cast: a cast of NaN or of a value
// outside the target range is undefined behaviour in C++.

// x rounded to n decimals (n < 0 rounds to tens, hundreds, ...). Ties go to the even
// neighbour of the binary value x holds: 0.125 -> 0.12, but 2.675 -> 2.67 because the double
// nearest to 2.675 lies just below it. NaN and infinities come back unchanged.
double RoundTo(double x, int n);

// Truncation toward zero, NaN gives 0, values beyond the range are clamped to it.
int TruncToInt(double v);
int TruncToInt(double v, int lo, int hi);
int64_t TruncToInt64(double v);

// Nearest integer, halves to even (the rounding of the price comparison and of currency
// values); NaN gives 0, values beyond the range are clamped.
int64_t RoundToInt64(long double v);
