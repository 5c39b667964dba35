/*
 * Turns times into bar slots by integer arithmetic on seconds since 1970, and by QDate for months,
 * whose lengths differ. SamePeriod and BarStart both choose their rule through groupingOf and
 * share the same day, hour, minute and week helpers. They have to keep agreeing: a bar opened at
 * BarStart must accept the later ticks of its slot in SamePeriod.
 */
#include "terminal/charts/data/chartperiod.h"

#include <QDate>

#include <array>
#include <limits>

namespace ChartPeriod {

namespace {

struct Entry
{
    int minutes;
    const char *label;
};

constexpr std::array<Entry, Count> kTable{{{1, "M1"},
                                           {5, "M5"},
                                           {10, "M10"},
                                           {15, "M15"},
                                           {30, "M30"},
                                           {60, "H1"},
                                           {120, "H2"},
                                           {240, "H4"},
                                           {1440, "D1"},
                                           {10080, "W1"},
                                           {43200, "MN"}}};

constexpr qint64 kSecsPerDay = 86400;
constexpr qint64 kSecsPerHour = 3600;
// Weeks are counted from Sunday 4 March 2012, day 15403 after 1 January 1970.
constexpr qint64 kFirstSunday = 15403;
constexpr qint64 kJulianDayOf1970 = 2440588;

enum class Grouping { Minutes, Hours, Day, Week, Month, None };

// A period added to kTable needs a case here too; without one SamePeriod is false for every tick
// and BarStart returns the tick time unchanged.
Grouping groupingOf(int period)
{
    switch (period) {
    case 1:
    case 5:
    case 10:
    case 15:
    case 30: return Grouping::Minutes;
    case 60:
    case 120:
    case 240: return Grouping::Hours;
    case 1440: return Grouping::Day;
    case 10080: return Grouping::Week;
    case 43200: return Grouping::Month;
    default: return Grouping::None;
    }
}

qint64 dayOf(qint64 t)
{
    return t / kSecsPerDay;
}
qint64 hourOf(qint64 t)
{
    return (t % kSecsPerDay) / kSecsPerHour;
}
qint64 minuteOf(qint64 t)
{
    return (t % kSecsPerHour) / 60;
}

// Floor division, so that weeks before the first counted Sunday still begin on a Sunday.
qint64 weekOf(qint64 t)
{
    // Integer division rounds toward zero, which would put the day before the first Sunday in week
    // 0. Adding 6 first gives -((1 + 6) / 7) = -1; day -7 is still in week -1 and day -8 in week
    // -2.
    const qint64 days = dayOf(t) - kFirstSunday;
    return days >= 0 ? days / 7 : -((-days + 6) / 7);
}

QDate dateOf(qint64 t)
{
    return QDate::fromJulianDay(kJulianDayOf1970 + dayOf(t));
}

// A week can begin before 1970: the first day of 1970 belongs to a week starting on day -4.
// Without the bound the cast would wrap that to a huge unsigned time.
quint32 clampTime(qint64 t)
{
    return static_cast<quint32>(qBound<qint64>(0, t, std::numeric_limits<quint32>::max()));
}

} // namespace

int MinutesAt(int position)
{
    return position >= 0 && position < Count ? kTable[position].minutes : 0;
}

int PositionOf(int minutes)
{
    for (int i = 0; i < Count; ++i) {
        if (kTable[i].minutes == minutes)
            return i;
    }
    return DefaultPosition;
}

QString Label(int minutes)
{
    for (const Entry &e : kTable) {
        if (e.minutes == minutes)
            return QString::fromLatin1(e.label);
    }
    return QString();
}

bool SamePeriod(int period, quint32 barTime, quint32 tickTime)
{
    const qint64 bar = barTime;
    const qint64 tick = tickTime;
    switch (groupingOf(period)) {
    case Grouping::Minutes:
        return bar / kSecsPerHour == tick / kSecsPerHour && minuteOf(bar) / period == minuteOf(tick) / period;
    case Grouping::Hours: return dayOf(bar) == dayOf(tick) && hourOf(bar) * 60 / period == hourOf(tick) * 60 / period;
    // The upper bound is the next midnight, not 24 hours after the bar, so a bar stamped 06:00
    // takes ticks for 18 hours.
    case Grouping::Day: return tick >= bar && tick < (dayOf(bar) + 1) * kSecsPerDay;
    case Grouping::Week: return weekOf(bar) == weekOf(tick);
    case Grouping::Month: {
        const QDate a = dateOf(bar);
        const QDate b = dateOf(tick);
        return a.year() == b.year() && a.month() == b.month();
    }
    case Grouping::None: break;
    }
    return false;
}

quint32 BarStart(int period, quint32 tickTime)
{
    const qint64 tick = tickTime;
    switch (groupingOf(period)) {
    case Grouping::Minutes:
        return clampTime(tick / kSecsPerHour * kSecsPerHour + minuteOf(tick) / period * period * 60);
    case Grouping::Hours:
        // The division drops the remainder before multiplying back. For 240 minutes at 13:00 or
        // later in that hour, 780 / 240 is 3, 3 * 240 is 720, and the bar starts at 12:00.
        return clampTime(dayOf(tick) * kSecsPerDay + hourOf(tick) * 60 / period * period / 60 * kSecsPerHour);
    case Grouping::Day: return clampTime(dayOf(tick) * kSecsPerDay);
    case Grouping::Week: return clampTime((kFirstSunday + weekOf(tick) * 7) * kSecsPerDay);
    case Grouping::Month: {
        const QDate d = dateOf(tick);
        return clampTime((QDate(d.year(), d.month(), 1).toJulianDay() - kJulianDayOf1970) * kSecsPerDay);
    }
    case Grouping::None: break;
    }
    return tickTime;
}

} // namespace ChartPeriod
