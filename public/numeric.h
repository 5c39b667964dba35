#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

// Rounding and the double-to-integer conversions that every layer shares.
//
// Prices, rates and percentages are rounded to n decimals as round(x * 10^n) / 10^n with
// ties going to the even neighbour, worked out in 80-bit extended precision. Every
// conversion of a double to an integer (pixels, periods, colours, price ticks) goes through
// the saturating helpers below, never through a bare static_cast: a cast of NaN or of a value
// outside the target range is undefined behaviour in C++.

namespace vlm_numeric {
// 10^n for 0 <= n <= 22, each exact in double.
inline constexpr double ExactDoublePowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The rule worked out in extended precision: every case the short way below leaves.
double RoundToExtended(double x, int n);
// The case of a product p = x * scale (scale = 10^n) that is a whole number (at least 1) and a
// half in double.
double RoundHalfProduct(double x, int n, double scale, double p, double whole);
} // namespace vlm_numeric

// x rounded to n decimals (n < 0 rounds to tens, hundreds, ...). Ties go to the even
// neighbour of the binary value x holds: 0.125 -> 0.12, but 2.675 -> 2.67 because the double
// nearest to 2.675 lies just below it. NaN and infinities come back unchanged.
//
// Prices and rates take the short way. Below 2^40 a whole number and a half are held exactly
// by a double, and rounding the exact product to a double, as to the extended format, never
// moves it past one: unless the product in double is a half exactly, it lies on the same side of
// the half as the exact product, and as the extended product, and rounds as that does. A product
// that is a half in double (the mid price of two prices on one grid) is settled with the exact
// product; zero and a half, larger products, infinities and NaN take the extended path.
// Truncation to an integer does not depend on the rounding mode. Inline: the tick path rounds
// four to six prices per tick.
inline double RoundTo(double x, int n)
{
    if (n >= 0 && n <= 22) {
        const double scale = vlm_numeric::ExactDoublePowers[n];
        const double p = x * scale;
        const double a = std::fabs(p);
        if (a < 1099511627776.0) {
            const double whole = static_cast<double>(static_cast<int64_t>(a));
            const double fraction = a - whole; // exact
            if (fraction != 0.5) {
                // Without branches on the fraction and the sign: both are as good as random.
                const double r = whole + static_cast<double>(fraction > 0.5);
                if (r == 0.0)
                    return 0.0;
                return std::copysign(r, p) / scale;
            }
            if (whole >= 1.0)
                return vlm_numeric::RoundHalfProduct(x, n, scale, p, whole);
        }
    }
    return vlm_numeric::RoundToExtended(x, n);
}

// Truncation toward zero, NaN gives 0, values beyond the range are clamped to it. Inline and in
// double: the chart drawing calls it for every bar and every blended pixel. Values strictly
// between the bounds lie inside the int range, where the cast truncates toward zero.
inline int TruncToInt(double v, int lo, int hi)
{
    if (!(v > lo))
        return std::isnan(v) ? 0 : lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

inline int TruncToInt(double v)
{
    return TruncToInt(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int64_t TruncToInt64(long double v);

// Nearest integer, halves to even (the rounding of the price comparison and of currency
// values); NaN gives 0, values beyond the range are clamped.
int64_t RoundToInt64(long double v);

// A 64-bit total kept within a 32-bit record field: beyond the range it stays at the bound, so
// a large book never wraps into a wrong sign.
constexpr int32_t Clamp32(int64_t v)
{
    return v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
        : v > std::numeric_limits<int32_t>::max()  ? std::numeric_limits<int32_t>::max()
                                                   : int32_t(v);
}

// Prices ---------------------------------------------------------------------------------

// True when A and B agree in their first six decimals: Trunc(A * 10^6) = Trunc(B * 10^6).
bool SamePrice(double a, double b);
// -1, 0 or 1 as Round(A * 10^4) is smaller than, equal to or larger than Round(B * 10^4).
int ComparePrice(double a, double b);
// Decimals that a point size calls for: 1 -> 0, 0.1 -> 1, 0.01 -> 2, 0.001 -> 3, else 4.
int GetDigitsOfUnit(double pointSize);

// Number texts ---------------------------------------------------------------------------
//
// Both formatters round with RoundTo (ties to even on the binary value), so the text shows the
// very number that the calculations use; the separators are those of the default QLocale.
// Digits is cut to 0..7. Value 0 with blankZero gives the empty text. A value that is not a
// number (NaN, an infinity) is no figure: it reads NotANumberText(), never "nan" or "inf".

// The dash every view shows for a value that is not a number: a missing figure, where "nan" or
// "inf" would read like a broken screen.
inline QString NotANumberText()
{
    return QStringLiteral("\u2014");
}

// Prefix + Value with thousands separators and exactly Digits decimals ("1,234,567.89").
QString FormatAmount(int digits, bool blankZero, const QString &prefix, double value);
inline QString FormatAmount(int digits, double value)
{
    return FormatAmount(digits, false, {}, value);
}
inline QString FormatAmount(int digits, bool blankZero, double value)
{
    return FormatAmount(digits, blankZero, {}, value);
}

// As FormatAmount, without thousands separators ("1234.5000").
QString FormatPrice(int digits, bool blankZero, const QString &prefix, double value);
inline QString FormatPrice(int digits, double value)
{
    return FormatPrice(digits, false, {}, value);
}
inline QString FormatPrice(int digits, bool blankZero, double value)
{
    return FormatPrice(digits, blankZero, {}, value);
}

// The texts of FormatPrice and FormatAmount under one locale, made without asking the locale for
// its symbols on every number. For callers that format many numbers in a row (a quote board on
// every tick): made once, kept, and made again when Locale() is no longer the default locale.
// Locales whose digits or separators are not single characters, or whose grouping is not plain
// groups of three, are handed to QLocale, so every locale gets the very same texts.
class TNumberFormat
{
public:
    explicit TNumberFormat(const QLocale &locale = QLocale());

    const QLocale &Locale() const { return m_locale; }

    // The text into Out, reusing Out's room: no allocation when Out is not shared and big enough.
    void Price(QString &Out, int digits, bool blankZero, double value) const
    {
        Write(Out, digits, blankZero, value, false);
    }
    void Amount(QString &Out, int digits, bool blankZero, double value) const
    {
        Write(Out, digits, blankZero, value, true);
    }
    QString Price(int digits, bool blankZero, double value) const;
    QString Amount(int digits, bool blankZero, double value) const;

private:
    void Write(QString &Out, int digits, bool blankZero, double value, bool grouped) const;
    // The locale's own text, for what the short way does not cover.
    QString LocaleText(int digits, double value, bool grouped) const;

    QLocale m_locale;
    bool m_plain = false; // single-character symbols, ASCII digits, groups of three
    char16_t m_point = u'.';
    char16_t m_group = u',';
    char16_t m_minus = u'-';
};

// Reads a number shown by the formatters back: the locale's separators or "." and ",".
// False for an empty text or one that is not a number.
bool FormattedTextToDouble(const QString &text, double &value);
