// Summaries of the open positions per symbol and side.
#include "tests/terminal/core/brokerfixtures.h"

#include "terminal/core/records/custbillsumms.h"

#include <gtest/gtest.h>

using namespace brokertest;

namespace {

class SummsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddProduct(products, "EURUSD", 1, 4, 0.0001);
        AddProduct(products, "USDJPY", 2, 2, 0.01);
        PriceTick(products, "EURUSD", 1.2050, 1.2052);
        PriceTick(products, "USDJPY", 110.00, 110.03);
        bills.Products = &products;
        summs.Bills = &bills;
    }

    // The tick store's order: products, positions, summaries.
    bool TickAll(const QByteArray &symbol, double bid, double ask)
    {
        const TTickRec t = Tick(symbol, bid, ask);
        bool changed = false;
        products.ApplyTick(t, changed);
        bills.ApplyTick(t, changed);
        summs.ApplyTick(t, changed);
        return changed;
    }

    TProducts products;
    TCustBills bills{0};
    TCustBillSumms summs;
};

TEST_F(SummsFixture, OneRowPerSymbolAndSide)
{
    TCustBillItem *a = AddBill(bills, "B1", "EURUSD", 1, 20000, 1.2000); // 2 units
    a->CustId = "C001";
    TCustBillItem *b = AddBill(bills, "B2", "eurusd", 1, 30000, 1.2010); // 3 units, same row
    b->CustId = "C002";
    AddBill(bills, "B3", "EURUSD", 0, 10000, 1.2100); // the sell side
    AddBill(bills, "B4", "USDJPY", 1, 10000, 109.0, 0.01);
    for (int i = 0; i < bills.Count(); ++i)
        bills.Recalc(*bills.Items(i));
    summs.Refresh();

    ASSERT_EQ(summs.Count(), 3);
    TCustBillSummItem *buy = nullptr;
    ASSERT_TRUE(summs.Find("EURUSD", 1, buy));
    EXPECT_EQ(buy->Symbol, "EURUSD");
    EXPECT_EQ(buy->CustId, "C001"); // of the position that created the row
    EXPECT_EQ(buy->Qty, 5);
    EXPECT_EQ(buy->Amount, 50000);
    EXPECT_DOUBLE_EQ(buy->OpenPriceSum, 1.2000 + 1.2010);
    EXPECT_NEAR(buy->MTMpl, 20000 * 0.0050 + 30000 * 0.0040, 1e-8);
    EXPECT_EQ(buy->ClosePrice, 1.2050);

    TCustBillSummItem *sell = nullptr;
    ASSERT_TRUE(summs.Find("eurusd", 0, sell));
    EXPECT_EQ(sell->Qty, 1);
    EXPECT_EQ(sell->ClosePrice, 1.2052);
    EXPECT_NEAR(sell->MTMpl, 10000 * (1.2100 - 1.2052), 1e-8);

    TCustBillSummItem *row = nullptr;
    EXPECT_FALSE(summs.Find("USDJPY", 0, row));
    EXPECT_EQ(row, nullptr);
}

TEST_F(SummsFixture, TickRecomputesTheRowsOfItsSymbol)
{
    AddBill(bills, "B1", "EURUSD", 1, 20000, 1.2000);
    AddBill(bills, "B2", "EURUSD", 0, 10000, 1.2100);
    AddBill(bills, "B3", "USDJPY", 1, 10000, 109.0, 0.01);
    summs.Refresh();

    EXPECT_TRUE(TickAll("EURUSD", 1.2080, 1.2083));
    TCustBillSummItem *buy = nullptr;
    TCustBillSummItem *sell = nullptr;
    TCustBillSummItem *jpy = nullptr;
    ASSERT_TRUE(summs.Find("EURUSD", 1, buy));
    ASSERT_TRUE(summs.Find("EURUSD", 0, sell));
    ASSERT_TRUE(summs.Find("USDJPY", 1, jpy));
    EXPECT_EQ(buy->ClosePrice, 1.2080);
    EXPECT_NEAR(buy->MTMpl, 20000 * 0.0080, 1e-8);
    EXPECT_EQ(sell->ClosePrice, 1.2083);
    EXPECT_EQ(jpy->ClosePrice, 0.0); // positions not yet recalculated: nothing to take

    AddProduct(products, "GBPUSD", 1, 4, 0.0001);
    EXPECT_FALSE(TickAll("GBPUSD", 1.3, 1.3002));
}

// A tick totals a row over the positions as they stand at that tick, also when positions came
// or went since the rows were built (the rows themselves follow with the next Refresh).
TEST_F(SummsFixture, TickTotalsThePositionsAsTheyNowStand)
{
    AddBill(bills, "B1", "EURUSD", 1, 20000, 1.2000);
    AddBill(bills, "B2", "USDJPY", 1, 10000, 109.0, 0.01);
    summs.Refresh();
    TickAll("EURUSD", 1.2080, 1.2083);

    AddBill(bills, "B3", "eurusd", 1, 30000, 1.2010); // same row, not refreshed
    AddBill(bills, "B4", "EURUSD", 0, 10000, 1.2100); // a side without a row yet
    TickAll("EURUSD", 1.2090, 1.2093);
    TCustBillSummItem *buy = nullptr;
    ASSERT_TRUE(summs.Find("EURUSD", 1, buy));
    EXPECT_EQ(buy->Qty, 5);
    EXPECT_EQ(buy->Amount, 50000);
    EXPECT_DOUBLE_EQ(buy->OpenPriceSum, 1.2000 + 1.2010);
    EXPECT_NEAR(buy->MTMpl, 20000 * 0.0090 + 30000 * 0.0080, 1e-8);

    bills.DeleteByBillId("B1");
    TickAll("EURUSD", 1.2100, 1.2103);
    EXPECT_EQ(buy->Qty, 3);
    EXPECT_NEAR(buy->MTMpl, 30000 * 0.0090, 1e-8);

    summs.Refresh();
    ASSERT_EQ(summs.Count(), 3);
    EXPECT_TRUE(TickAll("EURUSD", 1.2110, 1.2113));
    TCustBillSummItem *sell = nullptr;
    ASSERT_TRUE(summs.Find("EURUSD", 0, sell));
    EXPECT_EQ(sell->ClosePrice, 1.2113);
    EXPECT_NEAR(sell->MTMpl, 10000 * (1.2100 - 1.2113), 1e-8);

    // Positions gone altogether: the rows of the symbol total nothing.
    bills.Clear();
    EXPECT_TRUE(TickAll("EURUSD", 1.2120, 1.2123));
    EXPECT_EQ(sell->Qty, 0);
    EXPECT_EQ(sell->MTMpl, 0.0);
    EXPECT_EQ(sell->ClosePrice, 0.0);
}

// Refresh builds all rows in one pass; each row must hold exactly what its own recalculation
// over the positions gives, whatever the letter case, side and length of the symbols.
TEST_F(SummsFixture, RefreshGivesEachRowItsOwnTotals)
{
    const char *symbols[] = {"EURUSD", "eurusd", "USDJPY", "EurUsd", "LONGSYMBOL9", "usdjpy", "longsymbol9"};
    for (int i = 0; i < 40; ++i) {
        TCustBillItem *b = AddBill(bills, "B" + QByteArray::number(i), symbols[i % 7], (i / 7) % 2, 10000 * (1 + i % 5),
                                   1.2 + 0.00037 * i);
        b->MTMpl = 13.1 * (i % 9) - 40.3;
        b->ClosePrice = 1.21 + 0.0001 * i;
        b->CustId = "C" + QByteArray::number(i);
    }
    summs.Refresh();
    ASSERT_EQ(summs.Count(), 6); // three symbols, two sides
    for (int r = 0; r < summs.Count(); ++r) {
        const TCustBillSummItem built = *summs.Items(r);
        summs.RecalcSumm(built.Symbol, built.itype);
        const TCustBillSummItem *again = summs.Items(r);
        EXPECT_EQ(built.Qty, again->Qty) << r;
        EXPECT_EQ(built.Amount, again->Amount) << r;
        EXPECT_EQ(built.OpenPriceSum, again->OpenPriceSum) << r;
        EXPECT_EQ(built.MTMpl, again->MTMpl) << r;
        EXPECT_EQ(built.ClosePrice, again->ClosePrice) << r;
    }
    // Rows in the order of their first position, named and owned as that position.
    EXPECT_EQ(summs.Items(0)->Symbol, "EURUSD");
    EXPECT_EQ(summs.Items(0)->CustId, "C0");
    EXPECT_EQ(summs.Items(1)->Symbol, "USDJPY");
    EXPECT_EQ(summs.Items(2)->Symbol, "LONGSYMBOL9");
    EXPECT_EQ(summs.Items(3)->Symbol, "EURUSD");
    EXPECT_EQ(summs.Items(3)->itype, 1);
    EXPECT_EQ(summs.Items(3)->CustId, "C7");
}

TEST_F(SummsFixture, RefreshFollowsTheCurrentPositions)
{
    AddBill(bills, "B1", "EURUSD", 1, 20000, 1.2);
    summs.Refresh();
    ASSERT_EQ(summs.Count(), 1);
    bills.DeleteByBillId("B1");
    AddBill(bills, "B2", "USDJPY", 0, 10000, 110.0, 0.01);
    summs.Refresh();
    ASSERT_EQ(summs.Count(), 1);
    EXPECT_EQ(summs.Items(0)->Symbol, "USDJPY");
    EXPECT_EQ(summs.Items(0)->itype, 0);

    summs.RecalcSumm("NOSUCH", 1); // no row: nothing happens
    EXPECT_EQ(summs.Count(), 1);

    TCustBillSumms unlinked;
    unlinked.Refresh();
    EXPECT_EQ(unlinked.Count(), 0);
}

} // namespace
