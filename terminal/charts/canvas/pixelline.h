#pragma once

#include <QRect>

#include <cstdint>
#include <cstdlib>

// The pixels of a one-pixel line from (x1, y1) towards (x2, y2), its last pixel left out,
// restricted to clip (which must lie inside the picture). Steps run along the longer axis; the
// other coordinate is the nearest row or column of the ideal line. Only the steps that can
// fall inside clip are visited, so a line with an end point millions of pixels away costs no
// more than one across the picture. plot(x, y, step) gets the step number counted from
// (x1, y1), which dash patterns use.
template <class Plot> void ForEachLinePixel(int x1, int y1, int x2, int y2, const QRect &clip, Plot &&plot)
{
    if (clip.isEmpty())
        return;
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (n == 0)
        return;
    const int64_t a = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t major0 = xMajor ? x1 : y1;
    const int64_t minor0 = xMajor ? y1 : x1;
    const int64_t majorLo = xMajor ? clip.left() : clip.top();
    const int64_t majorHi = xMajor ? clip.right() : clip.bottom();
    const int64_t minorLo = xMajor ? clip.top() : clip.left();
    const int64_t minorHi = xMajor ? clip.bottom() : clip.right();

    // Steps whose major coordinate lies inside the clip.
    int64_t iLo = sMajor > 0 ? majorLo - major0 : major0 - majorHi;
    int64_t iHi = sMajor > 0 ? majorHi - major0 : major0 - majorLo;
    if (iLo < 0)
        iLo = 0;
    if (iHi > n - 1)
        iHi = n - 1;
    // Steps whose minor coordinate can lie inside the clip (a step or two of margin; every
    // pixel is checked again below).
    if (a > 0) {
        const int64_t mLo = sMinor > 0 ? minorLo - minor0 : minor0 - minorHi;
        const int64_t mHi = sMinor > 0 ? minorHi - minor0 : minor0 - minorLo;
        const double perMinor = double(n) / double(a);
        const double lo = (double(mLo) - 1.0) * perMinor - 2.0;
        const double hi = (double(mHi) + 1.0) * perMinor + 2.0;
        if (lo > double(iLo))
            iLo = lo > double(n) ? n : int64_t(lo);
        if (hi < double(iHi))
            iHi = hi < 0.0 ? -1 : int64_t(hi);
    } else if (minor0 < minorLo || minor0 > minorHi) {
        return;
    }
    if (iLo > iHi)
        return;
    // Nearest minor offset of step i: floor((2 i a + n) / (2 n)), exact; worked out once in 128
    // bits for the first step and carried forward with its remainder (a <= n: at most one more
    // per step).
    const int64_t twoN = 2 * n;
    const __int128 start = __int128(2) * iLo * a + n;
    int64_t m = int64_t(start / twoN);
    int64_t rem = int64_t(start - __int128(m) * twoN);
    for (int64_t i = iLo; i <= iHi; ++i) {
        const int64_t major = major0 + sMajor * i;
        const int64_t minor = minor0 + sMinor * m;
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (x >= clip.left() && x <= clip.right() && y >= clip.top() && y <= clip.bottom())
            plot(int(x), int(y), i);
        rem += 2 * a;
        if (rem >= twoN) {
            rem -= twoN;
            ++m;
        }
    }
}
