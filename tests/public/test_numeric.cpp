#include "public/numeric.h"
#include "tests/support/xorshift.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The rounding rule itself: the product worked out in extended precision, rounded by the
// library in the current mode, divided back in double; a result of 0 is a plain zero.
double ExtendedRule(double x, int n)
{
    long double scale = 1.0L;
    for (int i = 0; i < n; ++i)
        scale *= 10.0L;
    const long double r = std::nearbyintl(static_cast<long double>(x) * scale);
    if (r == 0.0L)
        return 0.0;
    return static_cast<double>(r) / static_cast<double>(scale);
}

struct RoundCase
{
    double x;
    int n;
    double expected;
};

// Expected values follow from the rule round(x * 10^n) / 10^n on the binary value of x, ties to
// even; the comments give the exact binary value where it decides.
const RoundCase kRoundCases[] = {
    {2.675, 2, 2.67}, // 2.67499999999999982236...: below the half
    {1.005, 2, 1.0},  // 1.00499999999999989341...
    {1.15, 1, 1.1},   // 1.14999999999999991118...
    {1.35, 1, 1.4},   // 1.35000000000000008881...
    {8.345, 2, 8.35}, // 8.34500000000000063948...
    {0.125, 2, 0.12}, // exact half: to the even 12
    {0.375, 2, 0.38}, // exact half: to the even 38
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

// Against the rule written out plainly (the extended product, ties to even, the whole number
// divided by the power of ten in double), on prices of every size and sign, exact halves in
// binary (k / 2^m), decimal halves (which are not exact in binary and fall just either side),
// and neighbours one unit in the last place away, at every price precision.
TEST(RoundTo, AgreesWithTheRuleOnPricesNearHalves)
{
    std::vector<double> values;
    vlmtest::XorShift next(0x9E3779B97F4A7C15ull);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::ldexp(1.0, int(next() % 40) - 12);
        const double x = magnitude * (1.0 + double(next() % 1000000) / 1000000.0);
        const int n = int(next() % 11);
        const double decimalHalf = (std::floor(x * std::pow(10.0, n)) + 0.5) / std::pow(10.0, n);
        const double binaryHalf = std::ldexp(double(next() % 4096) + 0.5, -int(next() % 12));
        for (double v : {x, decimalHalf, binaryHalf}) {
            for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)}) {
                values.push_back(w);
                values.push_back(-w);
            }
        }
    }
    size_t wrong = 0;
    for (double v : values) {
        for (int n = 0; n <= 10; ++n) {
            if (std::fabs(v) * std::pow(10.0, n) >= 9e15)
                continue; // beyond whole numbers that a double holds exactly
            const double got = RoundTo(v, n);
            const double want = ExtendedRule(v, n);
            if (!(got == want && std::signbit(got) == std::signbit(want)) && wrong++ < 5)
                ADD_FAILURE() << std::hexfloat << v << " to " << n << ": " << got << " instead of " << want;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Mid prices of two prices on the same grid lie on a half of the grid, so their product with
// the power of ten is a half in double, give or take what the binary value lies off it: the
// common case of the tick path. Beside them, products that are a half in double while the
// exact product lies a little off it, by less and by more than the extended format resolves.
TEST(RoundTo, MidPricesAndHalvesAgreeWithTheExtendedRule)
{
    vlmtest::XorShift next(0x2545F4914F6CDD1Dull);
    size_t wrong = 0, halves = 0;
    auto check = [&](double v, int n) {
        const double got = RoundTo(v, n);
        const double want = ExtendedRule(v, n);
        if (!(got == want && std::signbit(got) == std::signbit(want)) && wrong++ < 5)
            ADD_FAILURE() << std::hexfloat << v << " to " << n << ": " << got << " instead of " << want;
    };
    for (int i = 0; i < 100000; ++i) {
        const int n = int(next() % 11);
        const double scale = std::pow(10.0, n);
        const double level = std::ldexp(1.0, int(next() % 30) - 8) * (1.0 + double(next() % 1000) / 1000.0);
        const double bid = RoundTo(level, n);
        const double ask = RoundTo(bid + double(next() % 9 + 1) / scale, n);
        const double mid = (ask + bid) / 2;
        if (std::fabs(mid) * scale >= 9e15)
            continue;
        const double p = mid * scale;
        halves += p - std::floor(p) == 0.5;
        for (double v : {mid, -mid})
            check(v, n);
    }
    // x * 10^n == k + 0.5 in double for x on either side of the exact half.
    for (int i = 0; i < 20000; ++i) {
        const int n = int(next() % 8);
        const double scale = std::pow(10.0, n);
        const double half = double(next() % (1ull << (20 + n % 4))) + 0.5;
        double x = half / scale;
        for (int step = 0; step < 4; ++step) {
            check(x, n);
            check(-x, n);
            x = std::nextafter(x, (next() & 1) ? 0.0 : 1e300);
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(halves, 10000u); // the case under test did come up
}

// Products a few units of the last place off a half or a whole number, on both sides, below
// 2^40: the short way decides them from the product in double. In every rounding mode it must
// round as the extended path does.
TEST(RoundTo, ProductsCloseToAHalfRoundAsTheExtendedPathInEveryMode)
{
    vlmtest::XorShift next(0x9E3779B97F4A7C15ull);
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        size_t wrong = 0;
        for (int i = 0; i < 100000; ++i) {
            const int n = int(next() % 11);
            const double scale = std::pow(10.0, n);
            const double whole = double(next() % (1ull << (next() % 40)));
            double p = next() % 3 == 0 ? whole : whole + 0.5;
            const int steps = int(next() % 64) - 32;
            for (int k = 0; k < std::abs(steps); ++k)
                p = std::nextafter(p, steps > 0 ? 1e300 : 0.0);
            const double x = (next() & 1) ? p / scale : -p / scale;
            ASSERT_EQ(std::fesetround(mode), 0);
            volatile double v = x; // rounded in the mode under test, not folded at compile time
            const double got = RoundTo(v, n);
            const double want = vlm_numeric::RoundToExtended(v, n);
            std::fesetround(FE_TONEAREST);
            if (!(got == want && std::signbit(got) == std::signbit(want)) && wrong++ < 5)
                ADD_FAILURE() << "mode " << mode << ": " << std::hexfloat << x << " to " << n << ": " << got
                              << " instead of " << want;
        }
        EXPECT_EQ(wrong, 0u) << "mode " << mode;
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
    const struct
    {
        double v;
        int expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {-0.0, 0},
        {std::nan(""), 0},
        {1e20, imax},
        {-1e20, imin},
        {inf, imax},
        {-inf, imin},
        {2147483647.9, imax},
        {2147483646.9, 2147483646},
        {-2147483648.9, imin},
        {-2147483647.5, -2147483647},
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

// The conversion in double against the rule written out in extended precision: truncate, then
// clamp; NaN gives 0. Halves, values next to each bound, the int range's own ends, infinities.
TEST(TruncToInt, InDoubleMatchesTheTruncateThenClampRule)
{
    const auto rule = [](double v, int lo, int hi) {
        if (std::isnan(v))
            return 0;
        const long double t = std::truncl(v);
        return t <= lo ? lo : t >= hi ? hi : static_cast<int>(t);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0,           -0.0,       0.5,        -0.5,         0.999999,     -0.999999,
                             1.0,           254.5,      254.9999,   255.0,        255.5,        256.0,
                             -1.0,          -1.5,       1e300,      -1e300,       nan,          -nan,
                             inf,           -inf,       4.9e-324,   2147483647.5, 2147483646.5, -2147483648.5,
                             -2147483647.5, 67108864.0, 67108864.5, 67108863.5,   -67108864.0,  -67108864.5,
                             -67108863.5,   12345.678,  2.5,        -4.5,         -5.5,         10.5};
    const std::pair<int, int> ranges[] = {{0, 255}, {-67108864, 67108864}, {INT_MIN, INT_MAX}, {-5, 5}, {3, 10}};
    for (const auto &[lo, hi] : ranges)
        for (const double v : values)
            EXPECT_EQ(TruncToInt(v, lo, hi), rule(v, lo, hi)) << v << " in " << lo << ".." << hi;
    for (const double v : values)
        EXPECT_EQ(TruncToInt(v), rule(v, INT_MIN, INT_MAX)) << v;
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
    const struct
    {
        long double v;
        int64_t expected;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4999L, 2},
        {2.5001L, 3},
        {10000.4L, 10000},
        {1e30L, std::numeric_limits<int64_t>::max()},
        {-1e30L, std::numeric_limits<int64_t>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundToInt64(c.v), c.expected) << static_cast<double>(c.v);
    EXPECT_EQ(RoundToInt64(std::nanl("")), 0);
}

// The whole-number step of the rounding, against the library's own ties-to-even rounding, on
// halves, their neighbours one unit in the last place away, and scattered values of every
// magnitude from below one half to beyond 2^63; and the same results under every rounding mode,
// since a library may leave another one set.
TEST(RoundToInt64, AgreesWithTheLibraryRoundingInEveryMode)
{
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       0.49999999999999999997L,
                                       0.5L,
                                       1.0L,
                                       4611686018427387904.5L,
                                       9223372036854775807.0L,
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::numeric_limits<long double>::min()};
    for (int k = -2000; k <= 2000; ++k) {
        const long double half = k + 0.5L;
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e30L));
        values.push_back(std::nextafter(half, -1e30L));
        values.push_back(static_cast<long double>(k));
    }
    vlmtest::XorShift next(88172645463325252ull);
    for (int i = 0; i < 20000; ++i) {
        const quint64 seed = next();
        const int exponent = int(seed % 130) - 66; // 2^-66 .. 2^63
        const long double mantissa = 1.0L + static_cast<long double>(seed >> 11) / 9007199254740992.0L;
        const long double v = std::ldexp(mantissa, exponent);
        values.push_back((seed & 1) ? -v : v);
        // Exact halves at large magnitudes, where the last bits decide.
        values.push_back(std::ldexp(static_cast<long double>((seed >> 1) | 1), -1) * ((seed & 2) ? -1 : 1));
    }
    auto reference = [](long double v) -> int64_t {
        const long double r = std::nearbyintl(v);
        if (r >= 9223372036854775807.0L)
            return std::numeric_limits<int64_t>::max();
        if (r <= -9223372036854775808.0L)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(r);
    };
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    std::vector<int64_t> expected;
    for (long double v : values)
        expected.push_back(reference(v));
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        size_t wrong = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            if (RoundToInt64(values[i]) != expected[i] && wrong++ < 5)
                ADD_FAILURE() << "mode " << mode << " value " << static_cast<double>(values[i]);
        }
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(wrong, 0u) << "mode " << mode;
    }
}

} // namespace

namespace {

// Number texts are checked in a locale with "," for thousands and "." for decimals (and once
// in one with the other way round); the default locale is restored afterwards.
class NumberTexts : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

struct FormatCase
{
    int digits;
    bool blankZero;
    const char *prefix;
    double value;
    const char *text;
};

TEST_F(NumberTexts, FormatAmount)
{
    const FormatCase cases[] = {
        {2, false, "", 1234567.891, "1,234,567.89"},
        {0, false, "", 1234567.891, "1,234,568"},
        {2, true, "", 0.0, ""},
        {2, false, "", 0.0, "0.00"},
        {2, false, "", 2.675, "2.67"}, // 2.67499999999999982...
        {2, false, "", 0.125, "0.12"}, // exact half, to even
        {2, false, "", 0.375, "0.38"},
        {2, false, "", 1.005, "1.00"}, // 1.00499999999999989...
        {2, false, "", 0.015, "0.01"},
        {4, false, "", -1234.5, "-1,234.5000"},
        {2, false, "", -0.001, "0.00"},           // never "-0.00"
        {9, false, "", 1.123456789, "1.1234568"}, // at most 7 decimals
        {-2, false, "", 12.5, "12"},              // no decimals below 0; 12.5 to even
        {2, false, "$", 1.5, "$1.50"},
        {2, true, "$", 0.0, ""},
        {2, false, "", 1e12, "1,000,000,000,000.00"},
        {0, false, "", 999.5, "1,000"},
        // Not numbers: a dash, never "nan" or "inf".
        {2, false, "", std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {2, true, "$", std::numeric_limits<double>::infinity(), "$\u2014"},
        {0, false, "", -std::numeric_limits<double>::infinity(), "\u2014"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatAmount(c.digits, c.blankZero, QString::fromUtf8(c.prefix), c.value), QString::fromUtf8(c.text))
            << c.value << " digits " << c.digits;
}

TEST_F(NumberTexts, FormatPrice)
{
    const FormatCase cases[] = {
        {4, false, "", 1.5, "1.5000"},
        {0, false, "", 1.5, "2"},
        {0, false, "", 2.5, "2"},
        {5, false, "", 1234.56789, "1234.56789"}, // no thousands separators
        {2, false, "", 1234567.891, "1234567.89"},
        {2, true, "", 0.0, ""},
        {3, false, "", 0.0, "0.000"},
        {2, false, "", 2.675, "2.67"},
        {7, false, "", 0.1 + 0.2, "0.3000000"},
        {2, false, "", -7.125, "-7.12"},
        {5, false, "", std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {5, false, "", -std::numeric_limits<double>::infinity(), "\u2014"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatPrice(c.digits, c.blankZero, QString::fromUtf8(c.prefix), c.value), QString::fromUtf8(c.text))
            << c.value << " digits " << c.digits;
}

TEST_F(NumberTexts, SeparatorsFollowTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatAmount(2, 1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormatPrice(2, 1234567.891), QStringLiteral("1234567,89"));
    double v = 0;
    ASSERT_TRUE(FormattedTextToDouble(QStringLiteral("1.234,5"), v));
    EXPECT_EQ(v, 1234.5);
}

// The kept formatter must write exactly what FormatPrice and FormatAmount write, in every
// locale: ties and near-ties at each digit count, signs, values that round to zero, sizes on
// both sides of where it hands over to QLocale, NaN and infinities; locales with other
// separators, a space-like group mark, no grouping of four-digit numbers, groups of two and
// digits of their own.
TEST_F(NumberTexts, KeptFormatterWritesWhatTheFormattersWrite)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  2.675,
                                  1.005,
                                  0.015,
                                  -7.125,
                                  1931.125,
                                  -0.001,
                                  0.0049999,
                                  999.5,
                                  999999.5,
                                  1234.0,
                                  12345.0,
                                  123456789.0,
                                  1e12,
                                  9.99999999e14,
                                  1e15,
                                  1.2345678901234e15,
                                  1e17,
                                  -3.5e18,
                                  1e300,
                                  4.9e-324,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // Exact ties of every decimal count and their binary neighbours.
    for (int d = 0; d <= 7; ++d) {
        for (const double whole : {0.0, 1.0, 17.0, 123456.0}) {
            const double tie = whole + 0.5 / std::pow(10.0, d);
            values.insert(values.end(), {tie, -tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
        }
    }
    // Prices and amounts of every size, from a fixed seed.
    quint64 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double mantissa = double(seed >> 11) / double(1ULL << 53);
        const double value = mantissa * std::pow(10.0, int(seed % 19) - 4);
        values.push_back(i % 3 == 0 ? -value : value);
    }
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Spanish, QLocale::Spain),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale::c(),
    };
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        const TNumberFormat format;
        QString reused;
        int mismatches = 0;
        for (const double v : values) {
            for (int digits = -1; digits <= 8; ++digits) {
                for (const bool blank : {false, true}) {
                    const QString price = FormatPrice(digits, blank, v);
                    const QString amount = FormatAmount(digits, blank, v);
                    format.Price(reused, digits, blank, v);
                    const bool same = reused == price && format.Amount(digits, blank, v) == amount
                        && format.Price(digits, blank, v) == price;
                    if (!same && ++mismatches <= 5)
                        ADD_FAILURE() << locale.name().toStdString() << " " << v << " digits " << digits << ": "
                                      << reused.toStdString() << " / " << price.toStdString() << ", "
                                      << format.Amount(digits, blank, v).toStdString() << " / " << amount.toStdString();
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << locale.name().toStdString();
    }
}

TEST_F(NumberTexts, TextsReadBack)
{
    const struct
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1,234.5", true, 1234.5}, {"12", true, 12.0},  {" 0.7 ", true, 0.7}, {"-1,000", true, -1000.0}, {"", false, 0},
        {"abc", false, 0},         {"1.2.3", false, 0},
    };
    for (const auto &c : cases) {
        double v = -99;
        EXPECT_EQ(FormattedTextToDouble(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Prices, DigitsOfUnit)
{
    const struct
    {
        double point;
        int digits;
    } cases[] = {
        {1, 0},    {5, 0},     {100, 0},    {0.5, 1},     {0.1, 1},    {0.05, 2},
        {0.01, 2}, {0.001, 3}, {0.0001, 4}, {0.00001, 4}, {0.0005, 4}, {0.0, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetDigitsOfUnit(c.point), c.digits) << c.point;
}

TEST(Prices, SameAndCompare)
{
    const struct
    {
        double a, b;
        bool same;
        int cmp;
    } cases[] = {
        {1.00004, 1.0, false, 0}, // both round to 10000 ticks, differ in the 5th decimal
        {1.0, 1.0, true, 0},
        {1.2345, 1.2346, false, -1},
        {1.2346, 1.2345, false, 1},
        {1.23456, 1.23464, false, 0},    // 12345.6 and 12346.4 both round to 12346
        {1.1234567, 1.1234561, true, 0}, // equal in six decimals
        {-1.5, -1.5000001, true, 0},     // truncation toward zero
        {1.0000019, 1.0000011, true, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SamePrice(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(ComparePrice(c.a, c.b), c.cmp) << c.a << " " << c.b;
    }
}

} // namespace
