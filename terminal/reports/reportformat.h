#pragma once

#include <QString>

// The number, side and date texts of the account statements. Separators are fixed ("," for
// thousands, "." for decimals) so a statement reads the same on every machine.

// Value with thousands separators and exactly Decimals decimals (0..8), rounded half to even on
// the binary value: 1234567.891 with 2 -> "1,234,567.89".
QString ReportNumber(double Value, int Decimals);
// An amount of money: two decimals of its absolute value, in parentheses when negative:
// -1234.5 -> "(1,234.50)", 0 -> "0.00". A value that rounds to zero shows no parentheses.
QString ReportMoney(double Value);
// "卖" for side 0 (sell), "买" for any other.
QString ReportSide(int Side);
// A price by the product's point size: 4 decimals for 0.0001, 2 for 0.01, 1 for 0.1 and 4 for
// any other point size.
QString ReportPrice(double Price, double PointSize);
// A date-time as month/day/year ("03/15/2024"), empty for 0.
QString ReportDate(double DateTime);
// Month/day/year and hours:minutes, empty for 0.
QString ReportDateTime(double DateTime);
// Hour:minute with am/pm ("2:05 pm").
QString ReportTime(double DateTime);
