// The arithmetic and the checks of the order dialogs, case tables written from the rules.
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/orders/orderrules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The small part takes the last two digits of the price written with d decimals. With d = 1 the
// point falls between those digits and goes along, so 4892.7 splits into "489" and "2.7". With d =
// 2 the point stays at the end of the large part.
TEST(OrderRules, SplitPriceKeepsTheLastDigitsApartByDecimals)
{
    struct Case
    {
        int d;
        double value;
        const char *large;
        const char *small;
    };
    // Short prices mark the edges: 0.5 is padded to 0.50 and leaves "0." in front, while 7 without
    // decimals has a single digit, so the large part is empty.
    const Case cases[] = {
        {2, 4892.78, "4892.", "78"}, {1, 4892.7, "489", "2.7"}, {0, 4893, "48", "93"},
        {5, 1.23456, "1.234", "56"}, {2, 0.5, "0.", "50"},      {0, 7, "", "7"},
    };
    for (const Case &c : cases) {
        const TPriceParts parts = SplitPrice(c.d, c.value);
        EXPECT_EQ(parts.Large, QString::fromLatin1(c.large)) << c.d << " " << c.value;
        EXPECT_EQ(parts.Small, QString::fromLatin1(c.small)) << c.d << " " << c.value;
    }
}

// A plain cast to int would cut 2.9999999999999996 down to 2 and lose a whole unit. WholePart has
// to lift such a value to 3 and still cut 2.999 to 2, so its tolerance must stay below 0.001.
TEST(OrderRules, WholePartForgivesBinaryNoiseButNotRealFractions)
{
    struct Case
    {
        double x;
        int expected;
    };
    // The last rows fix the odd inputs. -0.5 gives 0, so the cut goes towards zero and not down to
    // -1. NaN gives 0, and 1e300 stops at the largest int, because converting a double outside the
    // range of int is undefined in C++.
    const Case cases[] = {
        {0.3 / 0.1, 3},   // 2.9999999999999996
        {0.6 / 0.1, 6},   // 5.999999999999999
        {0.7 / 0.1, 7},   // 6.999999999999999
        {1.2 / 0.1, 12},  // 11.999999999999998
        {0.25 / 0.1, 2},  // a real fraction: 2.5
        {0.29 * 100, 29}, // 28.999999999999996
        {0.1 * 1000, 100},
        {2.999, 2},
        {-0.5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, std::numeric_limits<int>::max()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WholePart(c.x), c.expected) << c.x;
}

// Keeps the list order, so that one comparison checks both which quantities are offered and where
// they stand: {3, 1, 2} differs from {1, 2, 3}.
QList<int> unitsOf(const QList<TQuantityEntry> &entries)
{
    QList<int> units;
    for (const TQuantityEntry &e : entries)
        units.append(e.Units);
    return units;
}

QStringList textsOf(const QList<TQuantityEntry> &entries)
{
    QStringList texts;
    for (const TQuantityEntry &e : entries)
        texts.append(e.Text);
    return texts;
}

TEST(OrderRules, QuantityListsFromTheCompanyOrTheBuiltInList)
{
    // Built-in list at a lot scale of 0.1: 0.1 ... 100 lots.
    const QList<TQuantityEntry> builtIn = BuildQuantityList({}, 0.1, 0);
    // A wrong size ends the test here, since first() and last() need a list that is not empty.
    ASSERT_EQ(builtIn.size(), 21);
    EXPECT_EQ(builtIn.first().Units, 1);
    // The text is the units times the lot scale: 1 x 0.1 here, and 1000 x 0.1 = 100 for the last
    // entry.
    EXPECT_EQ(builtIn.first().Text, QStringLiteral("0.1"));
    EXPECT_EQ(builtIn.last().Units, 1000);
    EXPECT_EQ(builtIn.last().Text, QStringLiteral("100"));

    // The units stay exact where the text is rounded: 15 units at 0.01 show as "0.1".
    const QList<TQuantityEntry> fine = BuildQuantityList("5;15;200", 0.01, 0);
    // Units and texts are compared apart because the text can lose digits: 15 x 0.01 = 0.15 is
    // shown as "0.1", and a quantity read back from that text would be 10 units.
    EXPECT_EQ(unitsOf(fine), (QList<int>{5, 15, 200}));
    EXPECT_EQ(textsOf(fine), (QStringList{"0.05", "0.1", "2.0"}));

    // Pieces that are no quantity are skipped and reported; the rest is offered.
    QStringList bad;
    // The text is split at semicolons, and a refused piece is reported as it was written, hence "
    // x " with its spaces. A quantity has to be a whole number above zero, which rules out 2.5 and
    // 0.
    EXPECT_EQ(unitsOf(BuildQuantityList("1; x ;5;2.5;0;10", 0.1, 0, &bad)), (QList<int>{1, 5, 10}));
    EXPECT_EQ(bad, (QStringList{" x ", "2.5", "0"}));
    // Nothing usable: the built-in list.
    EXPECT_EQ(BuildQuantityList("abc", 0.1, 0).size(), 21);
}

// The third argument is the limit in units, not in lots. A limit of 0 means that there is none,
// which is how the calls in the test above get their full lists.
TEST(OrderRules, QuantityListsAreLimitedToTheOpenQuantity)
{
    // Entries above the limit are dropped and the limit goes first when missing.
    EXPECT_EQ(unitsOf(BuildQuantityList("1;2;5;10", 0.1, 3)), (QList<int>{3, 1, 2}));
    // 5 is in the list already, so it keeps its place and is not put in front a second time.
    EXPECT_EQ(unitsOf(BuildQuantityList("1;2;5;10", 0.1, 5)), (QList<int>{1, 2, 5}));
    // The built-in list too offers the whole open quantity.
    EXPECT_EQ(unitsOf(BuildQuantityList({}, 0.1, 15)), (QList<int>{15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(unitsOf(BuildQuantityList({}, 0.1, 3)), (QList<int>{1, 2, 3}));
    // Nothing to offer without a lot scale or with a negative open quantity.
    EXPECT_TRUE(BuildQuantityList({}, 0, 0).isEmpty());
    // A negative scale or limit gives an empty list even when the text holds good quantities. This
    // differs from an unusable text, which falls back to the built-in list.
    EXPECT_TRUE(BuildQuantityList("1;2", -0.1, 0).isEmpty());
    EXPECT_TRUE(BuildQuantityList({}, 0.1, -2).isEmpty());
}

// FMrgCal chooses the method: 0 works from the prices, 1 from the fixed amount per lot in
// FMarginInit. FMrgRate is applied in both.
TEST(OrderRules, MarginEstimateByTradedValueOrPerLot)
{
    TProductItem p;
    p.FMrgCal = 0;
    p.Bid = 10.00;
    p.Ask = 10.50;
    p.FMrgRate = 20;
    p.DAmount = 100;
    // The first figure is the sell side, worked out from Bid, and the second the buy side, from
    // Ask. They differ in the ratio of the prices: 21.00 to 20.00 is 10.50 to 10.00.
    EXPECT_EQ(MarginText(MarginEstimate(p, 1000)), QStringLiteral("20.00 / 21.00 CNY"));

    // Bid and Ask keep their different values here, so equal results on both sides show that the
    // prices play no part in the margin per lot.
    p.FMrgCal = 1;
    p.FMarginInit = 500;
    p.FMrgRate = 50;
    const TMarginPair perLot = MarginEstimate(p, 300); // 3 lots x 500 x 50 %
    EXPECT_DOUBLE_EQ(perLot.Sell, 750);
    EXPECT_DOUBLE_EQ(perLot.Buy, 750);
    // DAmount is the divisor that turns an amount into lots (300 / 100 = 3). With 0 the estimate
    // has to come out as zero and not as infinity or NaN.
    p.DAmount = 0;
    EXPECT_EQ(MarginText(MarginEstimate(p, 300)), QStringLiteral("0.00 / 0.00 CNY"));
}

// Points of 0.1 on a price of 2 decimals: the market checks measure in dUnit, the checks
// against a pending order's entry price in 10^-D, and a mix-up shows.
TProductItem pointsOfTenCents()
{
    TProductItem p;
    p.Symbol = "JPX";
    p.Digit = 2;
    p.dUnit = 0.1;
    // Bid and Ask lie 0.50 apart, so a check that measures from the wrong side misses its bound
    // too: a sell stop taken from Bid would be bound at 100.50 and not at 101.00.
    p.Bid = 100.00;
    p.Ask = 100.50;
    p.StopPips = 5;  // 0.50 in dUnit, 0.05 in 10^-D
    p.LimitPips = 3; // 0.30 / 0.03
    p.HangPips = 4;  // 0.40
    return p;
}

// Side 0 sells and 1 buys. A stop, limit or entry price of 0 stands for "not set".
TCustBillItem order(int side, const char *stype, double open, double stop, double limit)
{
    TCustBillItem o;
    o.itype = side;
    o.stype = stype;
    o.OpenPrice = open;
    o.Stop = stop;
    o.Limit = limit;
    return o;
}

// The rows come in groups one cent below, on and above a bound, which shows both its direction and
// that the bound itself is accepted. The text in what names the row when it fails.
struct BoundCase
{
    const char *what;
    int side;
    double stop;
    double limit;
    TOrderField expected;
};

TEST(OrderRules, MarketStopAndLimitAgainstTheMarket)
{
    // Sell: stop >= ask + 0.50 = 101.00, limit <= ask - 0.30 = 100.20.
    // Buy: stop <= bid - 0.50 = 99.50, limit >= bid + 0.30 = 100.30.
    const BoundCase cases[] = {
        {"sell stop below bound", 0, 100.99, 0, TOrderField::Stop},
        {"sell stop on bound", 0, 101.00, 0, TOrderField::None},
        {"sell stop above bound", 0, 101.01, 0, TOrderField::None},
        {"sell limit below bound", 0, 0, 100.19, TOrderField::None},
        {"sell limit on bound", 0, 0, 100.20, TOrderField::None},
        {"sell limit above bound", 0, 0, 100.21, TOrderField::Limit},
        {"buy stop below bound", 1, 99.49, 0, TOrderField::None},
        {"buy stop on bound", 1, 99.50, 0, TOrderField::None},
        {"buy stop above bound", 1, 99.51, 0, TOrderField::Stop},
        {"buy limit below bound", 1, 0, 100.29, TOrderField::Limit},
        {"buy limit on bound", 1, 0, 100.30, TOrderField::None},
        {"buy limit above bound", 1, 0, 100.31, TOrderField::None},
        {"stop refused before limit", 1, 99.51, 100.29, TOrderField::Stop},
        {"none set", 0, 0, 0, TOrderField::None},
    };
    const TProductItem p = pointsOfTenCents();
    // One field is returned even when both values break their bounds. The stop is judged first, so
    // the row with 99.51 and 100.29 reports Stop and not Limit.
    for (const BoundCase &c : cases)
        EXPECT_EQ(CheckMarketOrder(p, order(c.side, "MO", 0, c.stop, c.limit)), c.expected) << c.what;
}

// The entry price is judged first, and a missing one is refused at once. A sell entry is measured
// from Bid and a buy entry from Ask, the other way round from the stops of a market order: the
// sell limit needs 100.00 + 0.40 and the buy stop 100.50 + 0.40.
TEST(OrderRules, PendingEntryAgainstTheMarketAndStopsAgainstTheEntry)
{
    struct Case
    {
        const char *what;
        int side;
        const char *stype;
        double entry;
        double stop;
        double limit;
        TOrderField expected;
    };
    // Entry bounds (0.40 from the market): sell stop <= 99.60, sell limit >= 100.40,
    // buy stop >= 100.90, buy limit <= 100.10. Stops from the entry in 10^-D: 0.05 and 0.03.
    const Case cases[] = {
        {"no entry price", 1, "EL", 0, 0, 0, TOrderField::StopLimit},
        {"sell stop entry above bound", 0, "ES", 99.61, 0, 0, TOrderField::StopLimit},
        {"sell stop entry on bound", 0, "ES", 99.60, 0, 0, TOrderField::None},
        {"sell stop entry below bound", 0, "ES", 99.59, 0, 0, TOrderField::None},
        {"sell limit entry below bound", 0, "EL", 100.39, 0, 0, TOrderField::StopLimit},
        {"sell limit entry on bound", 0, "EL", 100.40, 0, 0, TOrderField::None},
        {"buy stop entry below bound", 1, "ES", 100.89, 0, 0, TOrderField::StopLimit},
        {"buy stop entry on bound", 1, "ES", 100.90, 0, 0, TOrderField::None},
        {"buy limit entry above bound", 1, "EL", 100.11, 0, 0, TOrderField::StopLimit},
        {"buy limit entry on bound", 1, "EL", 100.10, 0, 0, TOrderField::None},
        // Buy limit at 100.00: stop <= 99.95, limit >= 100.03.
        {"buy stop above bound", 1, "EL", 100.00, 99.96, 0, TOrderField::Stop2},
        {"buy stop on bound", 1, "EL", 100.00, 99.95, 0, TOrderField::None},
        {"buy stop below bound", 1, "EL", 100.00, 99.94, 0, TOrderField::None},
        {"buy limit below bound", 1, "EL", 100.00, 0, 100.02, TOrderField::Limit2},
        {"buy limit on bound", 1, "EL", 100.00, 0, 100.03, TOrderField::None},
        // Sell limit at 100.50: stop >= 100.55, limit <= 100.47.
        {"sell stop below bound", 0, "EL", 100.50, 100.54, 0, TOrderField::Stop2},
        {"sell stop on bound", 0, "EL", 100.50, 100.55, 0, TOrderField::None},
        {"sell limit above bound", 0, "EL", 100.50, 0, 100.48, TOrderField::Limit2},
        {"sell limit on bound", 0, "EL", 100.50, 0, 100.47, TOrderField::None},
        {"sell limit below bound", 0, "EL", 100.50, 0, 100.46, TOrderField::None},
    };
    // The rows that test stops use entries that pass their own bound (100.00 for the buy limit,
    // 100.50 for the sell limit). Otherwise StopLimit would come back before the stops are looked
    // at.
    const TProductItem p = pointsOfTenCents();
    for (const Case &c : cases)
        EXPECT_EQ(CheckPendingOrder(p, order(c.side, c.stype, c.entry, c.stop, c.limit)), c.expected) << c.what;
}

TEST(OrderRules, ABoundThatBinaryArithmeticMissesStillPassesWhenMetExactly)
{
    // 0.8800 - 15 x 0.0001 is 0.8785000000000001 before rounding.
    TProductItem p;
    p.Digit = 4;
    p.dUnit = 0.0001;
    p.Bid = 0.9000;
    p.Ask = 0.9002;
    p.StopPips = 15;
    p.HangPips = 10;
    // The entry passes first: a buy limit may be at most 0.9002 - 0.0010 = 0.8992.
    EXPECT_EQ(CheckPendingOrder(p, order(1, "EL", 0.8800, 0.8785, 0)), TOrderField::None);
    // One point closer to the entry is refused, so the rounding must not widen the bound by a
    // whole point.
    EXPECT_EQ(CheckPendingOrder(p, order(1, "EL", 0.8800, 0.8786, 0)), TOrderField::Stop2);
    EXPECT_DOUBLE_EQ(PendingBounds(p, false, 0.8800).StopBound, 0.8785);
}

// The second argument is true for a sell position. The last two are the stop and limit the
// position already has, and a value equal to its old one is not measured against the market again.
TEST(OrderRules, APositionChangeChecksOnlyNewNonZeroValues)
{
    const TProductItem p = pointsOfTenCents();
    // Buy position: stop <= 99.50, limit >= 100.30.
    EXPECT_EQ(CheckPositionChange(p, false, 99.51, 0, 0, 0), TOrderField::Stop);
    EXPECT_EQ(CheckPositionChange(p, false, 99.50, 100.30, 0, 0), TOrderField::None);
    // The stop is on its bound and passes, so the limit is reached and named.
    EXPECT_EQ(CheckPositionChange(p, false, 99.50, 100.29, 0, 0), TOrderField::Limit);
    // A stop the market has come close to since it was set stays acceptable unchanged.
    EXPECT_EQ(CheckPositionChange(p, false, 99.90, 100.30, 99.90, 0), TOrderField::None);
    EXPECT_EQ(CheckPositionChange(p, false, 99.50, 100.10, 0, 100.10), TOrderField::None);
    // Sell position: stop >= 101.00, limit <= 100.20.
    EXPECT_EQ(CheckPositionChange(p, true, 100.99, 0, 0, 0), TOrderField::Stop);
    EXPECT_EQ(CheckPositionChange(p, true, 101.00, 100.21, 0, 0), TOrderField::Limit);
    // Zeros in place of 101.5 and 99 take both values off the position, which is allowed wherever
    // the market stands.
    EXPECT_EQ(CheckPositionChange(p, true, 0, 0, 101.5, 99), TOrderField::None);
}

// PendingBounds works out the bounds from the entry price, and CheckPendingStops compares against
// them without seeing the product. Both take the side as a flag, and it has to be the same in the
// two calls.
TEST(OrderRules, PendingBoundsAndTheirChecks)
{
    TProductItem p;
    p.Digit = 2;
    p.dUnit = 0.01;
    p.StopPips = 30;
    p.LimitPips = 20;
    const TPendingBounds buy = PendingBounds(p, false, 100.00);
    // 100.00 - 30 x 0.01 for the stop. The limit below lies on the other side of the entry, at
    // 100.00 + 20 x 0.01.
    EXPECT_DOUBLE_EQ(buy.StopBound, 99.70);
    EXPECT_DOUBLE_EQ(buy.LimitBound, 100.20);
    EXPECT_EQ(CheckPendingStops(buy, false, 99.80, 0), TOrderField::Stop2);
    EXPECT_EQ(CheckPendingStops(buy, false, 0, 0), TOrderField::None);
    EXPECT_EQ(CheckPendingStops(buy, false, 99.70, 100.20), TOrderField::None);
    EXPECT_EQ(CheckPendingStops(buy, false, 99.70, 100.19), TOrderField::Limit2);

    const TPendingBounds sell = PendingBounds(p, true, 100.00);
    EXPECT_DOUBLE_EQ(sell.StopBound, 100.30);
    EXPECT_DOUBLE_EQ(sell.LimitBound, 99.80);
    // For a sell the directions turn round: the stop has to be at or above 100.30 and the limit at
    // or below 99.80.
    EXPECT_EQ(CheckPendingStops(sell, true, 100.29, 0), TOrderField::Stop2);
    EXPECT_EQ(CheckPendingStops(sell, true, 100.30, 99.81), TOrderField::Limit2);
    EXPECT_EQ(CheckPendingStops(sell, true, 100.30, 99.80), TOrderField::None);
}

// The first argument is true for a sell. An entry equal to the market price is treated like one
// below it, which makes a sell "ES" and a buy "EL".
TEST(OrderRules, PendingKindByEntryPrice)
{
    EXPECT_EQ(PendingKind(true, 4890.00, 4892.78), "ES");
    EXPECT_EQ(PendingKind(true, 4895.00, 4892.78), "EL");
    EXPECT_EQ(PendingKind(true, 4892.78, 4892.78), "ES");
    EXPECT_EQ(PendingKind(false, 4892.78, 4892.78), "EL");
    EXPECT_EQ(PendingKind(false, 4895.00, 4892.78), "ES");
}

} // namespace
