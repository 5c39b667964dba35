// The grids' fast number texts against the formatter they stand in for, on many dirty values
// and in locales with other separators or grouping.
#include "terminal/windows/grids/gridnumbers.h"

#include "public/numeric.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<double> dirtyValues()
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
                                  -1.005,
                                  0.004999,
                                  -0.004,
                                  999.995,
                                  1234567.891,
                                  -1234567.891,
                                  1e15,
                                  -1e15,
                                  9.007199254740993e15,
                                  1e300,
                                  -1e-300,
                                  5e-324,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-8, 14);
    for (int i = 0; i < 4000; ++i) {
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        if (i % 4 == 0) // ties of the last shown decimal
            v = std::round(v * 1000.0) / 1000.0 + 0.0005;
        values.push_back(v);
    }
    return values;
}

// countsExact: the locale groups by threes, so the length found without the text is exact (other
// locales go through the formatter, and their length is only an estimate).
void expectSameTexts(bool countsExact)
{
    TNumberTexts texts;
    texts.Sync();
    for (const double v : dirtyValues())
        for (const int digits : {-1, 0, 1, 2, 3, 5, 7, 9})
            for (const bool blank : {false, true}) {
                // A grid shows a dash where the formatter would print "nan" or "inf".
                const bool figure = std::isfinite(v);
                ASSERT_EQ(texts.Amount(digits, blank, v).toStdString(),
                          (figure ? FormatAmount(digits, blank, v) : NotANumberText()).toStdString())
                    << v << " digits " << digits;
                ASSERT_EQ(texts.Price(digits, blank, v).toStdString(),
                          (figure ? FormatPrice(digits, blank, v) : NotANumberText()).toStdString())
                    << v << " digits " << digits;
                // The length found without the text is the text's.
                if (countsExact && figure && std::fabs(v) < 1e15) {
                    ASSERT_EQ(texts.Chars(digits, blank, true, v), FormatAmount(digits, blank, v).size())
                        << v << " digits " << digits;
                }
            }
}

} // namespace

TEST(GridNumbers, SameTextsAsTheFormatterInEveryLocale)
{
    const QLocale saved;
    const QLocale locales[] = {QLocale::c(),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::Hindi, QLocale::India),
                               QLocale(QLocale::Arabic, QLocale::Egypt)};
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        expectSameTexts(locale.language() != QLocale::Hindi && locale.language() != QLocale::Arabic);
    }
    QLocale::setDefault(saved);

    // A change of the default locale between two batches is followed.
    TNumberTexts texts;
    texts.Sync();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    texts.Sync();
    EXPECT_EQ(texts.Amount(2, false, 1234567.891), FormatAmount(2, 1234567.891));
    QLocale::setDefault(saved);
}
