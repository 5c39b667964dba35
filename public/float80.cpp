/*
 * Converts between long double and the ten-byte x87 extended format by arithmetic, so the byte
 * layout does not depend on the host's own. The low eight bytes hold the mantissa with its
 * explicit integer bit, the last two the biased exponent and the sign, lowest byte first. Encode
 * settles NaN, infinity and zero before it splits the value with frexp.
 */
#include "public/float80.h"

#include <cmath>
#include <limits>

namespace Float80 {

namespace {

constexpr int Bias = 16383;

void put(uchar out[Size], quint64 mantissa, unsigned exponentAndSign)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uchar(mantissa >> (8 * i));
    out[8] = uchar(exponentAndSign);
    out[9] = uchar(exponentAndSign >> 8);
}

} // namespace

void Encode(long double value, uchar out[Size])
{
    const unsigned sign = std::signbit(value) ? 0x8000u : 0u;
    if (std::isnan(value)) {
        put(out, 0xC000000000000000ull, sign | 0x7FFFu);
        return;
    }
    if (std::isinf(value)) {
        put(out, 0x8000000000000000ull, sign | 0x7FFFu);
        return;
    }
    if (value == 0) {
        put(out, 0, sign);
        return;
    }
    int e = 0;
    const long double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
    // For 1.0, frexp gives m = 0.5 and e = 1, so biased is 16383 and the mantissa is 2^63.
    int biased = e - 1 + Bias;
    if (biased >= 0x7FFF) {
        put(out, 0x8000000000000000ull, sign | 0x7FFFu);
        return;
    }
    quint64 mantissa;
    if (biased <= 0) {
        // Subnormal: value = mantissa * 2^(1 - Bias - 63).
        mantissa = quint64(std::ldexp(m, e + Bias - 1 + 63));
        biased = 0;
    } else {
        mantissa = quint64(std::ldexp(m, 64));
    }
    put(out, mantissa, sign | unsigned(biased));
}

long double Decode(const uchar in[Size])
{
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | in[i];
    const unsigned se = unsigned(in[8]) | (unsigned(in[9]) << 8);
    const bool negative = se & 0x8000u;
    const int exponent = int(se & 0x7FFFu);
    long double v;
    if (exponent == 0x7FFF) {
        // The shift drops the integer bit, so the 63 fraction bits alone decide between infinity
        // and NaN.
        v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                 : std::numeric_limits<long double>::quiet_NaN();
    } else if (exponent == 0) {
        v = std::ldexp((long double)mantissa, 1 - Bias - 63);
    } else {
        v = std::ldexp((long double)mantissa, exponent - Bias - 63);
    }
    return negative ? -v : v;
}

} // namespace Float80
