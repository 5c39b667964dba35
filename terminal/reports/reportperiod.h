#pragma once

#include <QDate>

// The period of a statement from the first and last day the range dialog shows, as date-time
// values (days since 30 December 1899).
//
// Start: midnight of the first day. End: the last millisecond of the last day, so a trade
// stamped at any second of that day, 23:59:59 included (whatever rounding step the server's
// stamp carries), is inside, while the next day's midnight belongs to the next statement. The
// end still prints as the last day, since dates are shown to the millisecond at most.
double ReportPeriodStart(const QDate &FirstDay);
double ReportPeriodEnd(const QDate &LastDay);
