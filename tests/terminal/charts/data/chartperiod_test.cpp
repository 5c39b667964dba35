// Chart periods: the period table and how ticks are grouped into bars.
#include <gtest/gtest.h>

#include <QDateTime>

#include "terminal/charts/data/chartperiod.h"

namespace {

// Bar and tick times are calendar times without a zone: "2024-06-08 10:15:00" is read as UTC.
quint32 at(const char *text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(t.isValid()) << text;
    return static_cast<quint32>(QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch());
}

TEST(ChartPeriodTable, PositionsMinutesAndLabels)
{
    const struct
    {
        int minutes;
        const char *label;
    } table[] = {{1, "M1"},   {5, "M5"},   {10, "M10"},  {15, "M15"},   {30, "M30"},  {60, "H1"},
                 {120, "H2"}, {240, "H4"}, {1440, "D1"}, {10080, "W1"}, {43200, "MN"}};
    for (int pos = 0; pos < ChartPeriod::Count; ++pos) {
        EXPECT_EQ(ChartPeriod::MinutesAt(pos), table[pos].minutes);
        EXPECT_EQ(ChartPeriod::PositionOf(table[pos].minutes), pos);
        EXPECT_EQ(ChartPeriod::Label(table[pos].minutes), QString::fromLatin1(table[pos].label));
    }
    for (int unknown : {0, 2, 59, 100000, -30}) {
        EXPECT_EQ(ChartPeriod::PositionOf(unknown), 4) << unknown;
        EXPECT_TRUE(ChartPeriod::Label(unknown).isEmpty()) << unknown;
    }
    EXPECT_EQ(ChartPeriod::MinutesAt(11), 0);
    EXPECT_EQ(ChartPeriod::MinutesAt(-1), 0);
}

struct TickCase
{
    int period;
    const char *bar;   // start of the current last bar
    const char *tick;  // time of the new tick
    bool same;         // the tick updates the bar
    const char *opens; // otherwise: the start of the bar the tick opens
};

class TickGroupingTest : public ::testing::TestWithParam<TickCase>
{};

TEST_P(TickGroupingTest, TickJoinsOrOpensABar)
{
    const TickCase &c = GetParam();
    EXPECT_EQ(ChartPeriod::SamePeriod(c.period, at(c.bar), at(c.tick)), c.same);
    if (c.same)
        EXPECT_EQ(ChartPeriod::BarStart(c.period, at(c.tick)), at(c.bar)) << "a tick of the bar maps to its start";
    else
        EXPECT_EQ(ChartPeriod::BarStart(c.period, at(c.tick)), at(c.opens));
}

INSTANTIATE_TEST_SUITE_P(
    Periods, TickGroupingTest,
    ::testing::Values(
        // minutes
        TickCase{1, "2024-06-07 10:00:00", "2024-06-07 10:00:59", true, ""},
        TickCase{1, "2024-06-07 10:00:00", "2024-06-07 10:01:00", false, "2024-06-07 10:01:00"},
        TickCase{5, "2024-06-07 10:00:00", "2024-06-07 10:04:59", true, ""},
        TickCase{5, "2024-06-07 10:00:00", "2024-06-07 10:07:31", false, "2024-06-07 10:05:00"},
        TickCase{10, "2024-06-07 10:00:00", "2024-06-07 10:09:59", true, ""},
        TickCase{10, "2024-06-07 10:00:00", "2024-06-07 10:10:00", false, "2024-06-07 10:10:00"},
        TickCase{15, "2024-06-07 10:00:00", "2024-06-07 10:14:59", true, ""},
        TickCase{15, "2024-06-07 10:00:00", "2024-06-07 10:15:00", false, "2024-06-07 10:15:00"},
        TickCase{30, "2024-06-07 10:30:00", "2024-06-07 10:59:59", true, ""},
        TickCase{30, "2024-06-07 10:30:00", "2024-06-07 11:00:00", false, "2024-06-07 11:00:00"},
        TickCase{30, "2024-06-07 10:00:00", "2024-06-08 10:10:00", false, "2024-06-08 10:00:00"},
        // hours
        TickCase{60, "2024-06-07 10:00:00", "2024-06-07 10:59:59", true, ""},
        TickCase{60, "2024-06-07 10:00:00", "2024-06-07 11:00:00", false, "2024-06-07 11:00:00"},
        TickCase{60, "2024-06-07 10:00:00", "2024-06-08 10:30:00", false, "2024-06-08 10:00:00"},
        TickCase{120, "2024-06-07 00:00:00", "2024-06-07 01:59:59", true, ""},
        TickCase{120, "2024-06-07 00:00:00", "2024-06-07 02:00:00", false, "2024-06-07 02:00:00"},
        TickCase{240, "2024-06-07 00:00:00", "2024-06-07 03:59:00", true, ""},
        TickCase{240, "2024-06-07 00:00:00", "2024-06-07 04:00:00", false, "2024-06-07 04:00:00"},
        TickCase{240, "2024-06-07 20:00:00", "2024-06-07 23:59:59", true, ""},
        TickCase{240, "2024-06-07 20:00:00", "2024-06-08 00:00:01", false, "2024-06-08 00:00:00"},
        TickCase{240, "2024-06-07 08:00:00", "2024-06-07 14:10:00", false, "2024-06-07 12:00:00"},
        // days: the tick must not be earlier than the bar
        TickCase{1440, "2024-03-05 00:00:00", "2024-03-05 23:59:59", true, ""},
        TickCase{1440, "2024-03-05 00:00:00", "2024-03-06 00:00:00", false, "2024-03-06 00:00:00"},
        TickCase{1440, "2024-03-05 00:00:00", "2024-03-04 23:00:00", false, "2024-03-04 00:00:00"},
        TickCase{1440, "2024-03-05 05:00:00", "2024-03-05 04:00:00", false, "2024-03-05 00:00:00"},
        // weeks begin on Sunday (9 June 2024 is a Sunday)
        TickCase{10080, "2024-06-02 00:00:00", "2024-06-08 23:59:59", true, ""},
        TickCase{10080, "2024-06-02 00:00:00", "2024-06-09 00:00:00", false, "2024-06-09 00:00:00"},
        TickCase{10080, "2024-06-02 00:00:00", "2024-06-12 15:00:00", false, "2024-06-09 00:00:00"},
        TickCase{10080, "2012-03-04 00:00:00", "2012-03-10 12:00:00", true, ""},
        TickCase{10080, "2012-02-26 00:00:00", "2012-03-03 23:59:59", true, ""},
        TickCase{10080, "2012-02-26 00:00:00", "2012-03-04 00:00:00", false, "2012-03-04 00:00:00"},
        // months
        TickCase{43200, "2024-02-01 00:00:00", "2024-02-29 23:59:59", true, ""},
        TickCase{43200, "2024-02-01 00:00:00", "2024-03-01 00:00:00", false, "2024-03-01 00:00:00"},
        TickCase{43200, "2023-12-01 00:00:00", "2024-12-15 08:00:00", false, "2024-12-01 00:00:00"},
        // no grouping: every tick is a bar of its own at its own time
        TickCase{0, "2024-06-07 10:00:00", "2024-06-07 10:00:00", false, "2024-06-07 10:00:00"},
        TickCase{0, "2024-06-07 10:00:00", "2024-06-07 10:00:01", false, "2024-06-07 10:00:01"},
        TickCase{7, "2024-06-07 10:00:00", "2024-06-07 10:00:03", false, "2024-06-07 10:00:03"}));

} // namespace
