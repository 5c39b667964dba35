#pragma once

#include <string>

// The date and time series that the engine derives on demand from the "date" (YYYYMMDD) and
// "time" (HHMM) input series: datetoday, year, month, day, week, hour, minute, fromopen.
namespace DerivedSeries {

// The input series a derived name is computed from ("date" or "time"); nullptr when name
// (lower case) is no derived series.
const char *SourceOf(const std::string &name);

// The value of the derived series name for one source value. The source value is truncated
// to an integer first; a date that is no calendar date gives 0 for datetoday and week.
double Compute(const std::string &name, double sourceValue);

// Days from 1990-12-19 to the date YYYYMMDD; false for a value that is no calendar date.
bool DaysSinceBase(int yyyymmdd, int &days);
// Day of the week of YYYYMMDD, 1 = Sunday ... 7 = Saturday; false for no calendar date.
bool DayOfWeek(int yyyymmdd, int &weekday);

} // namespace DerivedSeries
