#include "public/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RoundCase
{
    double x;
    int n;
    double expected;
};

// Expected values follow from the rule round(x * 10^n) / 10^n on the binary value of x, ties to
// even; the comments give the exact binary value where it decides.
const RoundCase kRoundCases[] = {
    {2.675, 2, 2.67},     // 2.67499999999999982236...: below the half
    {1.005, 2, 1.0},      // 1.00499999999999989341...
    {1.15, 1, 1.1},       // 1.14999999999999991118...
    {1.35, 1, 1.4},       // 1.35000000000000008881...
    {8.345, 2, 8.35},     // 8.34500000000000063948...
    {0.125, 2, 0.12},     // exact half: to the even 12
    {0.375, 2, 0.38},     // exact half: to the even 38
    {-0.125, 2, -0.12},
    {2.5, 0, 2.0},
    {3.5, 0, 4.0},
    {-2.5, 0, -2.0},
    {0.5, 0, 0.0},
    // x * 100 in plain double is exactly 1.5 (or 2.5), but the true product is just below (or
    // above) it; only the extended product sees that.
    {0.015, 2, 0.01},
    {0.025, 2, 0.03},
    {0.0025, 3, 0.003},
    {1.23456, 4, 1.2346},
    {0.1 + 0.2, 1, 0.3},
    {1.0, 7, 1.0},
    {1250.0, -2, 1200.0},
    {1350.0, -2, 1400.0},
    {1234.5, -1, 1230.0},
    {1e300, 2, 1e300},
    {123456789012.345678, 7, 123456789012.345678}, // already coarser than 7 decimals
};

TEST(RoundTo, TableOfCases)
{
    for (const RoundCase &c : kRoundCases)
        EXPECT_EQ(RoundTo(c.x, c.n), c.expected) << c.x << " to " << c.n << " decimals";
}

TEST(RoundTo, ResultIsTheDoubleNearestToTheDecimal)
{
    // 10.35 with 2 decimals must be exactly the literal 10.35, not 1035 * 0.01.
    for (int k = 0; k < 20000; ++k) {
        const double x = k / 100.0;
        ASSERT_EQ(RoundTo(x, 2), x) << k;
    }
}

TEST(RoundTo, SpecialValuesAndZero)
{
    EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), 2)));
    EXPECT_EQ(RoundTo(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    // A small negative value rounds to a plain zero, never to -0 (which prints as "-0.00").
    EXPECT_FALSE(std::signbit(RoundTo(-0.001, 2)));
    EXPECT_FALSE(std::signbit(RoundTo(-1.0, -5)));
    EXPECT_EQ(RoundTo(5e-300, 5000), 5e-300);
    EXPECT_EQ(RoundTo(1e300, -5000), 0.0);
}

TEST(TruncToInt, SaturatesAndTruncatesTowardZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const int imax = std::numeric_limits<int>::max();
    const int imin = std::numeric_limits<int>::min();
    const struct { double v; int expected; } cases[] = {
        {1.9, 1},           {-1.9, -1},         {0.0, 0},           {-0.0, 0},
        {std::nan(""), 0},  {1e20, imax},       {-1e20, imin},      {inf, imax},
        {-inf, imin},       {2147483647.9, imax}, {2147483646.9, 2147483646},
        {-2147483648.9, imin}, {-2147483647.5, -2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TruncToInt(c.v), c.expected) << c.v;
}

TEST(TruncToInt, ClampsToAGivenRange)
{
    EXPECT_EQ(TruncToInt(150.7, 0, 100), 100);
    EXPECT_EQ(TruncToInt(-3.5, 0, 100), 0);
    EXPECT_EQ(TruncToInt(42.99, 0, 100), 42);
    EXPECT_EQ(TruncToInt(std::nan(""), 5, 100), 0);
}

TEST(TruncToInt64, SaturatesAtTheEndsOfTheRange)
{
    EXPECT_EQ(TruncToInt64(9.3e18), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TruncToInt64(-9.3e18), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(TruncToInt64(-1234567.89), -1234567);
    EXPECT_EQ(TruncToInt64(4503599627370497.0), 4503599627370497LL);
    EXPECT_EQ(TruncToInt64(std::nan("")), 0);
}

TEST(RoundToInt64, HalvesGoToEven)
{
    const struct { long double v; int64_t expected; } cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4},
        {2.4999L, 2}, {2.5001L, 3}, {10000.4L, 10000}, {1e30L, std::numeric_limits<int64_t>::max()},
        {-1e30L, std::numeric_limits<int64_t>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundToInt64(c.v), c.expected) << static_cast<double>(c.v);
    EXPECT_EQ(RoundToInt64(std::nanl("")), 0);
}

} // namespace
