#include "terminal/windows/grids/gridnumbers.h"

#include "public/numeric.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int kMaxDigits = 7; // as the formatter cuts them
constexpr long double kPowers[kMaxDigits + 1] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
constexpr qint64 kIntPowers[kMaxDigits + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

} // namespace

bool TNumberTexts::Sync()
{
    const QLocale locale;
    if (m_ready && locale == m_locale)
        return false;
    const bool changed = m_ready;
    refresh(locale);
    return changed;
}

int TNumberTexts::Chars(int Digits, bool BlankZero, bool Grouped, double Value)
{
    if (BlankZero && Value == 0.0)
        return 0;
    if (!std::isfinite(Value))
        return 1;
    if (!m_ready)
        refresh(QLocale());
    Digits = std::clamp(Digits, 0, kMaxDigits);
    const long double units = std::rint(static_cast<long double>(Value) * kPowers[Digits]);
    long double whole = std::floor(std::fabs(units) / kPowers[Digits]);
    int wholeDigits = 1;
    for (; whole >= 10.0L && wholeDigits < 400; whole /= 10.0L)
        ++wholeDigits;
    int n = wholeDigits + (Digits > 0 ? int(m_point.size()) + Digits : 0);
    if (Grouped)
        n += (wholeDigits - 1) / 3 * int(m_group.size());
    if (units < 0)
        n += int(m_minus.size());
    return n;
}

QString TNumberTexts::text(int digits, bool blankZero, double value, bool grouped)
{
    if (blankZero && value == 0.0)
        return {};
    if (!std::isfinite(value))
        return NotANumberText();
    if (!m_ready)
        refresh(QLocale());
    if (m_usable) {
        QString fast = build(digits, value, grouped);
        if (!fast.isNull())
            return fast;
    }
    return grouped ? FormatAmount(digits, false, value) : FormatPrice(digits, false, value);
}

QString TNumberTexts::build(int digits, double value, bool grouped) const
{
    digits = std::clamp(digits, 0, kMaxDigits);
    if (!std::isfinite(value))
        return {};
    // The formatter rounds to a whole number of units of the last decimal (ties to even, in
    // extended precision) and prints the double nearest to that many units with exactly Digits
    // decimals. Those are the digits of the whole number while the double's spacing stays far
    // below half a unit: up to 2^50 units (beyond 2^52 the printed last digit can differ).
    const long double units = std::rint(static_cast<long double>(value) * kPowers[digits]);
    if (!(std::fabs(units) < 1125899906842624.0L))
        return {};
    const qint64 m = static_cast<qint64>(units);
    quint64 whole = quint64(m < 0 ? -m : m);
    quint64 fraction = whole % quint64(kIntPowers[digits]);
    whole /= quint64(kIntPowers[digits]);

    // Written from the right into one buffer, so that the text is allocated once.
    constexpr int Size = 80;
    QChar buffer[Size];
    int pos = Size;
    for (int i = 0; i < digits; ++i) {
        buffer[--pos] = QLatin1Char(char('0' + fraction % 10));
        fraction /= 10;
    }
    if (digits > 0)
        for (qsizetype i = m_point.size() - 1; i >= 0; --i)
            buffer[--pos] = m_point[i];
    int written = 0;
    do {
        if (grouped && written > 0 && written % 3 == 0)
            for (qsizetype i = m_group.size() - 1; i >= 0; --i)
                buffer[--pos] = m_group[i];
        buffer[--pos] = QLatin1Char(char('0' + whole % 10));
        whole /= 10;
        ++written;
    } while (whole != 0);
    if (m < 0)
        for (qsizetype i = m_minus.size() - 1; i >= 0; --i)
            buffer[--pos] = m_minus[i];
    return QString(buffer + pos, Size - pos);
}

void TNumberTexts::refresh(const QLocale &locale)
{
    m_locale = locale;
    m_ready = true;
    m_point = locale.decimalPoint();
    m_group = locale.groupSeparator();
    m_minus = locale.negativeSign();
    // Separators longer than a few characters do not fit the buffer of build().
    if (m_point.size() > 4 || m_group.size() > 4 || m_minus.size() > 4) {
        m_usable = false;
        return;
    }
    // A locale that groups otherwise than by threes, or writes numbers in other digits, is
    // found here: the fast texts are used only when they match the formatter's.
    m_usable = true;
    for (const double v : {1234567.891, -1234567.25, -0.5, 0.0, 987654321.125, 5.0})
        for (int d : {0, 1, 2, 5})
            if (build(d, v, true) != FormatAmount(d, false, v) || build(d, v, false) != FormatPrice(d, false, v)) {
                m_usable = false;
                return;
            }
}
