/*
 * Turns a statement's first and last day into date-time bounds, adding 86399999/86400000 to the
 * last.
 */
#include "terminal/reports/reportperiod.h"

#include "public/tools.h"

double ReportPeriodStart(const QDate &FirstDay)
{
    return DateToDateTime(FirstDay);
}

double ReportPeriodEnd(const QDate &LastDay)
{
    constexpr double MSecsPerDay = 86400000.0;
    return DateToDateTime(LastDay) + (MSecsPerDay - 1) / MSecsPerDay;
}
