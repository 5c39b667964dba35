/*
 * Works out how many decimals a chart value needs and turns the value into text. For axis labels
 * the decimals follow from a step, such as the round one RoundAxisStep gives; for single figures
 * they follow from the size of the value. FigureText runs through FigureDecimals and FixedText to
 * WithoutNegativeZero, so the sign is judged after rounding. No state is kept.
 */
#include "terminal/charts/canvas/axisformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int MaxDecimals = 10;
constexpr int MaxFigureDecimals = 15;

} // namespace

// A step of 0.05 gives 1.30, rounded up to 2 decimals. The 1e-9 keeps a step such as 0.01 at 2
// when the logarithm comes out a hair too large.
int LabelDecimals(double step, int minDecimals)
{
    minDecimals = std::clamp(minDecimals, 0, MaxDecimals);
    if (!std::isfinite(step) || step <= 0)
        return minDecimals;
    // Two values at least one unit of the last decimal apart never round to the same text.
    const int needed = int(std::ceil(-std::log10(step) - 1e-9));
    return std::clamp(needed, minDecimals, MaxDecimals);
}

namespace {

bool parseFixed(const std::string &fmt, int &width, int &precision)
{
    char conversion = 0;
    int consumed = 0;
    // sscanf does not count %n, so 3 means that width, precision and conversion were all read.
    // Comparing consumed with the length rejects trailing text.
    return std::sscanf(fmt.c_str(), "%%%d.%d%c%n", &width, &precision, &conversion, &consumed) == 3 && conversion == 'f'
        && consumed == int(fmt.size()) && precision >= 0;
}

} // namespace

int FormatDecimals(const std::string &fmt)
{
    int width = 0;
    int precision = 0;
    return parseFixed(fmt, width, precision) ? precision : -1;
}

std::string RaiseDecimals(const std::string &fmt, int decimals)
{
    int width = 0;
    int precision = 0;
    if (!parseFixed(fmt, width, precision) || precision >= decimals)
        return fmt;
    char out[32];
    std::snprintf(out, sizeof out, "%%%d.%df", width, std::min(decimals, MaxDecimals));
    return out;
}

QString WithoutNegativeZero(QString text)
{
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus < 0)
        return text;
    // A digit from 1 to 9 means the shown value is not zero, so its minus sign stays.
    for (const QChar ch : text)
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'))
            return text;
    text.remove(minus, 1);
    return text;
}

int FigureDecimals(double value, double range, int minDecimals)
{
    minDecimals = std::clamp(minDecimals, 0, MaxFigureDecimals);
    double magnitude = std::fabs(value);
    const double negligible = std::fabs(range) * 1e-4;
    if (!(magnitude >= negligible))
        magnitude = negligible;
    if (!std::isfinite(magnitude) || magnitude <= 0)
        return minDecimals;
    const int exponent = int(std::floor(std::log10(magnitude)));
    // For 12.5 the exponent is 1, which gives 4 - 1 - 1 = 2 decimals: 12.50.
    return std::clamp(FigureDigits - 1 - exponent, minDecimals, MaxFigureDecimals);
}

QString FixedText(double value, int decimals)
{
    return WithoutNegativeZero(QString::asprintf("%.*f", std::clamp(decimals, 0, MaxFigureDecimals), value));
}

QString FigureText(double value, double range, int minDecimals)
{
    return FixedText(value, FigureDecimals(value, range, minDecimals));
}

double RoundAxisStep(double span, int divisions)
{
    if (divisions <= 0)
        return 0;
    const double raw = std::fabs(span) / divisions;
    if (!std::isfinite(raw) || raw <= 0)
        return 0;
    // A span of 7 in 4 parts gives raw 1.75, power 1 and the step 2; a raw 7.5 passes 5 and ends
    // at 10.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        // The tolerance keeps 0.3 / 3 from stepping up to 0.2 by a rounding error.
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    }
    return 10 * power;
}

int StepDecimals(double step)
{
    if (!std::isfinite(step) || step <= 0)
        return 0;
    const int exponent = int(std::floor(std::log10(step) + 1e-9));
    return std::clamp(-exponent, 0, MaxFigureDecimals);
}
