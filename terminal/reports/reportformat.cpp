/*
 * Turns numbers, sides, prices and dates into the texts that statements print. ReportMoney and
 * ReportPrice settle sign and decimals and leave rounding and grouping to ReportNumber; the date
 * functions pass a fixed pattern to FormatDateTimeText. Values that are not finite give an empty
 * text.
 */
#include "terminal/reports/reportformat.h"

#include "public/numeric.h"
#include "public/tools.h"

#include <cmath>

QString ReportNumber(double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return {};
    Decimals = qBound(0, Decimals, 8);
    const QString digits = QString::number(RoundTo(Value, Decimals), 'f', Decimals);
    const bool negative = digits.startsWith(u'-');
    const qsizetype dot = digits.indexOf(u'.');
    const QString whole = digits.mid(negative ? 1 : 0, (dot < 0 ? digits.size() : dot) - (negative ? 1 : 0));
    QString out;
    out.reserve(digits.size() + whole.size() / 3 + 1);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one with 6 left
        // and one with 3 left.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += u',';
        out += whole[i];
    }
    if (dot >= 0)
        out += digits.mid(dot);
    // "-0.00" is no negative number.
    const bool zero = RoundTo(Value, Decimals) == 0;
    return (negative && !zero) ? u'-' + out : out;
}

QString ReportMoney(double Value)
{
    if (!std::isfinite(Value))
        return {};
    // The sign is tested after rounding, so -0.004 prints as "0.00".
    const double rounded = RoundTo(Value, 2);
    const QString text = ReportNumber(std::fabs(rounded), 2);
    return rounded < 0 ? u'(' + text + u')' : text;
}

QString ReportSide(int Side)
{
    return Side == 0 ? QStringLiteral("卖") : QStringLiteral("买");
}

QString ReportPrice(double Price, double PointSize)
{
    // Point sizes come from the server as doubles; compare them with a tolerance, not bit for bit.
    auto is = [PointSize](double unit) { return std::fabs(PointSize - unit) < unit * 1e-6; };
    int decimals = 4;
    if (is(0.01))
        decimals = 2;
    else if (is(0.1))
        decimals = 1;
    return ReportNumber(Price, decimals);
}

QString ReportDate(double DateTime)
{
    if (DateTime == 0 || !std::isfinite(DateTime))
        return {};
    return FormatDateTimeText(QStringLiteral("mm/dd/yyyy"), u'/', DateTime);
}

QString ReportDateTime(double DateTime)
{
    if (DateTime == 0 || !std::isfinite(DateTime))
        return {};
    return FormatDateTimeText(QStringLiteral("mm/dd/yyyy hh:nn"), u'/', DateTime);
}

// Unlike the date functions this one accepts 0, which is midnight.
QString ReportTime(double DateTime)
{
    if (!std::isfinite(DateTime))
        return {};
    return FormatDateTimeText(QStringLiteral("h:nn am/pm"), u'/', DateTime);
}
