/*
 * Breaks YYYYMMDD and HHMM numbers into parts and turns dates into day counts and weekdays.
 * Compute picks the calculation by name and hands the two calendar ones to DaysSinceBase and
 * DayOfWeek. Both check the date with SplitDate before counting days with DaysFromCivil.
 */
#include "terminal/charts/formula/derivedseries.h"

#include "public/numeric.h"

#include <cstdint>

namespace DerivedSeries {

namespace {

bool IsLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool SplitDate(int yyyymmdd, int64_t &y, int64_t &m, int64_t &d)
{
    y = yyyymmdd / 10000;
    m = (yyyymmdd % 10000) / 100;
    d = yyyymmdd % 100;
    // Zero and negative input ends here because y is below 1; the month is checked before it
    // indexes monthDays.
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int64_t last = monthDays[m - 1] + ((m == 2 && IsLeap(y)) ? 1 : 0);
    return d <= last;
}

// Days since 1970-01-01 of a proleptic Gregorian date (the well-known civil-day count).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Starting the year in March puts the leap day last, so month offsets need no leap case. For
    // 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
    // gives 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

bool DaysSinceBase(int yyyymmdd, int &days)
{
    int64_t y, m, d;
    if (!SplitDate(yyyymmdd, y, m, d))
        return false;
    days = static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(1990, 12, 19));
    return true;
}

bool DayOfWeek(int yyyymmdd, int &weekday)
{
    int64_t y, m, d;
    if (!SplitDate(yyyymmdd, y, m, d))
        return false;
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    const int64_t z = DaysFromCivil(y, m, d);
    // z % 7 can be negative before 1970; adding 7 keeps the final remainder within 0 to 6.
    weekday = static_cast<int>(((z % 7) + 7 + 4) % 7) + 1;
    return true;
}

const char *SourceOf(const std::string &name)
{
    if (name == "datetoday" || name == "year" || name == "month" || name == "day" || name == "week")
        return "date";
    if (name == "hour" || name == "minute" || name == "fromopen")
        return "time";
    return nullptr;
}

double Compute(const std::string &name, double sourceValue)
{
    const int v = TruncToInt(sourceValue);
    if (name == "datetoday") {
        int days = 0;
        return DaysSinceBase(v, days) ? days : 0;
    }
    // Year, month and day are cut out without a calendar check: 20230231 gives day 31 but week 0.
    if (name == "year")
        return v / 10000;
    if (name == "month")
        return (v % 10000) / 100;
    if (name == "day")
        return v % 100;
    if (name == "week") {
        int weekday = 0;
        return DayOfWeek(v, weekday) ? weekday : 0;
    }
    if (name == "hour")
        return v / 100;
    if (name == "minute")
        return v % 100;
    // 1030 gives 600 + 30 - 570 = 60; times before 930 come out negative.
    if (name == "fromopen")
        return static_cast<double>(v / 100) * 60 + v % 100 - 570;
    return 0;
}

} // namespace DerivedSeries
