#include "public/numeric.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

// The rounding rule is defined on the x87 extended format; a platform whose long double is
// plain double would round some values differently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit mantissa)");

namespace {

// 10^n exactly for 0 <= n <= 27 in extended precision (5^27 < 2^64).
constexpr int ExactPowers = 28;

constexpr std::array<long double, ExactPowers> PowersOfTen()
{
    std::array<long double, ExactPowers> p{};
    long double v = 1.0L;
    for (int i = 0; i < ExactPowers; ++i) {
        p[size_t(i)] = v;
        v *= 10.0L;
    }
    return p;
}

constexpr std::array<long double, ExactPowers> PowerTable = PowersOfTen();

long double PowerOfTen(int n)
{
    return PowerTable[size_t(n)];
}

// The nearest whole number, ties to the even one, whatever rounding mode a library elsewhere
// may have set. Worked out on the bits of the extended format (64-bit significand with its
// integer bit, 15-bit biased exponent, sign), so it neither reads nor changes the floating-point
// environment: nearbyintl saves and restores it on every call, which dominated the tick path.
long double RoundHalfEven(long double v)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, sizeof v);
    uint64_t significand = 0;
    uint16_t signExponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signExponent, bytes + 8, sizeof signExponent);
    const bool negative = (signExponent & 0x8000) != 0;
    const int exponent = int(signExponent & 0x7fff) - 16383; // |v| = significand * 2^(exponent - 63)
    if (exponent >= 63)
        return v; // whole already (or infinite, or NaN)
    if (exponent < -1)
        return negative ? -0.0L : 0.0L; // below one half
    const int shift = 63 - exponent;    // 1 .. 64 fraction bits
    uint64_t whole = shift == 64 ? 0 : significand >> shift;
    const uint64_t fraction = shift == 64 ? significand : significand << (64 - shift);
    constexpr uint64_t half = uint64_t(1) << 63;
    if (fraction > half || (fraction == half && (whole & 1) != 0))
        ++whole;
    const long double r = static_cast<long double>(whole); // exact: at most 2^63
    return negative ? -r : r;
}

template <typename I> I SaturatingTrunc(long double v, I lo, I hi)
{
    if (std::isnan(v))
        return 0;
    const long double t = std::truncl(v);
    if (t <= static_cast<long double>(lo))
        return lo;
    if (t >= static_cast<long double>(hi))
        return hi;
    return static_cast<I>(t);
}

// The rounding mode of double arithmetic, read straight from the SSE control register where
// doubles are computed there (the library call costs more than the rest of the check).
bool RoundsToNearest()
{
#if defined(__SSE2_MATH__)
    return (_mm_getcsr() & _MM_ROUND_MASK) == _MM_ROUND_NEAREST;
#else
    return std::fegetround() == FE_TONEAREST;
#endif
}

// The error of the product x * scale in double: exact, through a fused multiply-add. The
// processor's own instruction where it has one (the library's fma is a call).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("fma"))) double ProductErrorFma(double x, double scale, double p)
{
    return __builtin_fma(x, scale, -p);
}
#endif

double ProductError(double x, double scale, double p)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasFma = __builtin_cpu_supports("fma");
    if (hasFma)
        return ProductErrorFma(x, scale, p);
#endif
    return std::fma(x, scale, -p);
}

} // namespace

// The product in double is a whole number and a half exactly (W >= 1, below 2^40). That is
// where mid prices of two prices on the same grid land. The exact product is p + lo (lo from a
// fused multiply-add, exact in every rounding mode). Rounded to the 64-bit significand of the
// extended format, it stays on the half unless |lo| exceeds half a unit of that significand;
// the half itself goes to the even whole number. The same result as the extended path below,
// without a trip through the x87 unit.
double vlm_numeric::RoundHalfProduct(double x, int n, double scale, double p, double whole)
{
    // The reasoning below holds where products round to nearest, as they do unless a caller
    // has changed the mode: elsewhere the extended path decides.
    if (!RoundsToNearest())
        return RoundToExtended(x, n);
    const double a = std::fabs(p);
    const double lo = ProductError(x, scale, p);
    const double beyond = std::copysign(1.0, p) * lo; // how far the exact |product| lies past the half
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    // Half a unit in the last place of a 64-bit significand at a's exponent: 2^(exponent - 64).
    const uint64_t halfUnitBits = ((bits >> 52) - 64) << 52;
    double halfUnit = 0;
    std::memcpy(&halfUnit, &halfUnitBits, sizeof halfUnit);
    // Up past the half, or on it (within half a unit) from an odd whole number. Without branches:
    // which side the binary value lies on is as good as random.
    const bool odd = (static_cast<int64_t>(whole) & 1) != 0;
    const bool up = (beyond > halfUnit) | ((beyond >= -halfUnit) & odd);
    return std::copysign(whole + static_cast<double>(up), p) / scale;
}

double vlm_numeric::RoundToExtended(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    // Beyond these bounds every double is already whole in the wanted unit (or rounds to 0);
    // the bounds keep 10^n inside the extended range.
    if (n > 4000)
        return x;
    if (n < -4000)
        return 0.0;

    const int an = n < 0 ? -n : n;
    const long double scale = an <= 27 ? PowerOfTen(an) : std::pow(10.0L, an);
    const long double lx = x;
    const long double r = RoundHalfEven(n >= 0 ? lx * scale : lx / scale);
    // A value that rounds away to nothing is a plain zero: a negative zero would show as
    // "-0.00" in the grids.
    if (r == 0.0L)
        return 0.0;
    if (n >= 0) {
        // With a whole number of at most 53 bits and an exact power of ten, one IEEE division
        // in double gives the double nearest to the decimal result (no double rounding).
        if (an <= 22 && std::fabs(r) < 9007199254740992.0L)
            return static_cast<double>(r) / static_cast<double>(scale);
        return static_cast<double>(r / scale);
    }
    return static_cast<double>(r * scale);
}

int64_t TruncToInt64(long double v)
{
    return SaturatingTrunc<int64_t>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int64_t RoundToInt64(long double v)
{
    if (std::isnan(v))
        return 0;
    return SaturatingTrunc<int64_t>(RoundHalfEven(v), std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max());
}

bool SamePrice(double a, double b)
{
    return TruncToInt64(static_cast<long double>(a) * 1000000.0L)
        == TruncToInt64(static_cast<long double>(b) * 1000000.0L);
}

int ComparePrice(double a, double b)
{
    const int64_t ra = RoundToInt64(static_cast<long double>(a) * 10000.0L);
    const int64_t rb = RoundToInt64(static_cast<long double>(b) * 10000.0L);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

int GetDigitsOfUnit(double pointSize)
{
    // Point sizes such as 0.001 are not exact in binary; a hair of tolerance keeps 0.001 at 3
    // decimals whichever way its product happens to round.
    const long double x = static_cast<long double>(pointSize) * 10000.0L * (1.0L + 1e-12L);
    if (x >= 10000.0L)
        return 0;
    if (x >= 1000.0L)
        return 1;
    if (x >= 100.0L)
        return 2;
    if (x >= 10.0L)
        return 3;
    return 4;
}

namespace {

constexpr int kMaxFormatDigits = 7;

QString FormatNumber(int digits, bool blankZero, const QString &prefix, double value, bool grouped)
{
    if (blankZero && value == 0.0)
        return {};
    if (!std::isfinite(value))
        return prefix + NotANumberText();
    digits = std::clamp(digits, 0, kMaxFormatDigits);
    QLocale locale;
    locale.setNumberOptions(grouped ? locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                    : locale.numberOptions() | QLocale::OmitGroupSeparator);
    return prefix + locale.toString(RoundTo(value, digits), 'f', digits);
}

} // namespace

QString FormatAmount(int digits, bool blankZero, const QString &prefix, double value)
{
    return FormatNumber(digits, blankZero, prefix, value, true);
}

QString FormatPrice(int digits, bool blankZero, const QString &prefix, double value)
{
    return FormatNumber(digits, blankZero, prefix, value, false);
}

namespace {

// Whole numbers up to this many units of the last decimal are written digit by digit: far
// below 2^53, so the double that RoundTo gives prints back to this very number.
constexpr long double kPlainLimit = 1e15L;

} // namespace

TNumberFormat::TNumberFormat(const QLocale &locale) : m_locale(locale)
{
    const QString zero = m_locale.zeroDigit();
    const QString point = m_locale.decimalPoint();
    const QString group = m_locale.groupSeparator();
    const QString minus = m_locale.negativeSign();
    if (zero != QLatin1String("0") || point.size() != 1 || group.size() != 1 || minus.size() != 1)
        return;
    m_point = point.at(0).unicode();
    m_group = group.at(0).unicode();
    m_minus = minus.at(0).unicode();
    // Where the sign goes and how digits are grouped (some locales leave four-digit numbers
    // whole) is not told by QLocale: the short way is taken only when it writes these numbers
    // exactly as the locale does.
    m_plain = true;
    const struct
    {
        int digits;
        double value;
    } probes[] = {
        {0, 0.0},       {2, 0.5},       {1, -0.5},        {0, 7.0},       {0, 1234.0},         {2, -1234.5},
        {3, 12345.678}, {0, -123456.0}, {2, 1234567.891}, {7, 0.1234567}, {1, -98765432109.9}, {0, 100000000000000.0},
    };
    for (const auto &p : probes) {
        for (const bool grouped : {false, true}) {
            QString own;
            Write(own, p.digits, false, p.value, grouped);
            if (own != LocaleText(p.digits, p.value, grouped)) {
                m_plain = false;
                return;
            }
        }
    }
}

QString TNumberFormat::LocaleText(int digits, double value, bool grouped) const
{
    if (!std::isfinite(value))
        return NotANumberText();
    QLocale locale = m_locale;
    locale.setNumberOptions(grouped ? locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                    : locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(RoundTo(value, digits), 'f', digits);
}

QString TNumberFormat::Price(int digits, bool blankZero, double value) const
{
    QString text;
    Write(text, digits, blankZero, value, false);
    return text;
}

QString TNumberFormat::Amount(int digits, bool blankZero, double value) const
{
    QString text;
    Write(text, digits, blankZero, value, true);
    return text;
}

void TNumberFormat::Write(QString &Out, int digits, bool blankZero, double value, bool grouped) const
{
    if (blankZero && value == 0.0) {
        Out.clear();
        return;
    }
    digits = std::clamp(digits, 0, kMaxFormatDigits);
    // The units of the last decimal, rounded as RoundTo rounds them.
    const long double scaled = static_cast<long double>(value) * PowerOfTen(digits);
    if (!m_plain || !(std::fabs(scaled) < kPlainLimit)) {
        Out = LocaleText(digits, value, grouped);
        return;
    }
    // In the default rounding mode llrintl rounds ties to even as RoundTo does, straight to an
    // integer, without the cost of saving and restoring the floating-point environment that
    // nearbyintl pays.
    const int64_t whole =
        std::fegetround() == FE_TONEAREST ? std::llrintl(scaled) : static_cast<int64_t>(RoundHalfEven(scaled));
    const bool negative = whole < 0;
    uint64_t units = static_cast<uint64_t>(negative ? -whole : whole);

    // Written backwards from the last digit: at most 16 digits, 5 separators, point and sign.
    char16_t buffer[32];
    char16_t *end = buffer + sizeof buffer / sizeof buffer[0];
    char16_t *p = end;
    for (int i = 0; i < digits; ++i) {
        *--p = char16_t(u'0' + units % 10);
        units /= 10;
    }
    if (digits > 0)
        *--p = m_point;
    int written = 0;
    do {
        if (grouped && written > 0 && written % 3 == 0)
            *--p = m_group;
        *--p = char16_t(u'0' + units % 10);
        units /= 10;
        ++written;
    } while (units != 0);
    if (negative)
        *--p = m_minus;
    const qsizetype length = end - p;
    Out.resize(length);
    std::copy(p, end, reinterpret_cast<char16_t *>(Out.data()));
}

bool FormattedTextToDouble(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const QLocale locale;
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        QString plain = t;
        plain.remove(QLatin1Char(','));
        v = QLocale::c().toDouble(plain, &ok);
    }
    if (!ok)
        return false;
    value = v;
    return true;
}
