#pragma once

#include <QtGlobal>

// The 80-bit extended float as it is stored in files and on the wire: 64-bit mantissa with
// an explicit integer bit, 15-bit exponent (bias 16383) and the sign, little-endian, 10 bytes.
// The conversion is done by arithmetic, so it gives the same bytes whatever `long double`
// is on the machine that builds it.
namespace Float80 {

constexpr int Size = 10;

void Encode(long double value, uchar out[Size]);
long double Decode(const uchar in[Size]);

} // namespace Float80
