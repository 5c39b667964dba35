#include "terminal/reports/reportperiod.h"

namespace {

const QDate DateTimeEpoch(1899, 12, 30);

} // namespace

double ReportPeriodStart(const QDate &FirstDay)
{
    return double(DateTimeEpoch.daysTo(FirstDay));
}

double ReportPeriodEnd(const QDate &LastDay)
{
    constexpr double MSecsPerDay = 86400000.0;
    return double(DateTimeEpoch.daysTo(LastDay)) + (MSecsPerDay - 1) / MSecsPerDay;
}
