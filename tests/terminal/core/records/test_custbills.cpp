// Positions and pending orders: the recalculation of floating results, the tick hook, the
// merge of pushed lists and the data-set export.
#include "tests/terminal/core/brokerfixtures.h"

#include "public/memtable.h"
#include "terminal/core/records/recordkeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace brokertest;

namespace {

// Products with fresh prices: EURUSD 1.2050 / 1.2052 (rate 1), USDJPY 110.00 / 110.03
// (rate 1 / 110.03 to 4 decimals).
class BillsFixture : public ::testing::Test
{
protected:
    // Both lists keep a pointer to the one product list, so a price set there is what a later
    // recalculation in either list reads. SetUp prices the products but leaves the lists empty;
    // each test adds its own records.
    void SetUp() override
    {
        AddProduct(products, "EURUSD", 1, 4, 0.0001);
        AddProduct(products, "USDJPY", 2, 2, 0.01);
        PriceTick(products, "EURUSD", 1.2050, 1.2052);
        PriceTick(products, "USDJPY", 110.00, 110.03);
        open.Products = &products;
        pending.Products = &products;
    }

    // Ticks through the product list first, then the list, as the tick store does.
    bool TickBoth(TCustBills &bills, const QByteArray &symbol, double bid, double ask)
    {
        const TTickRec t = Tick(symbol, bid, ask);
        bool changed = true;
        // The order matters: the list takes its quotes from the product records, so ticking it
        // first would recalculate with the previous prices. The flag starts as true, so a false
        // result shows that it was really written during the tick.
        products.ApplyTick(t, changed);
        bills.ApplyTick(t, changed);
        return changed;
    }

    // Declared before the two lists that point to it, so it is destroyed after them.
    TProducts products;
    TCustBills open{0};
    TCustBills pending{1};
};

struct RecalcCase
{
    const char *Name;
    QByteArray Symbol;
    // 1 is a buy and 0 a sell. The value 2 is mixed: it closes at the ask like a sell, but its
    // result has the sign of a buy, so 1.2052 - 1.2000 gives +52 points.
    qint32 Side;
    // The result and the point value cover the part still open: 100000 - 40000 = 60000, which
    // gives 60000 * 0.0050 = 300 and 60000 * 0.0001 = 6.
    qint32 Amount, CloseAmount;
    // Unit is the size of one point. Zero must not be divided by: points and point value become 0,
    // while the floating result, which doesn't need it, is still 500.
    double OpenPrice, Unit;
    double ClosePrice;
    // Signed price difference divided by Unit; the amount plays no part, so the partly closed buy
    // still shows 50.
    qint32 Pips;
    // Both are converted with the product's rate. For the USDJPY case that is 100000 * 0.50 *
    // 0.0091 = 455 and 100000 * 0.01 * 0.0091 = 9.1.
    double MTMpl, PointValue;
};

TEST_F(BillsFixture, RecalcGivesClosePricePointsAndFloatingResult)
{
    // The rounded rate has to be used here: the unrounded one would give about 454.42 instead of
    // 455, far outside the tolerance below.
    const double jpyRate = 0.0091; // 1 / 110.03 = 0.0090884 to 4 decimals
    const RecalcCase cases[] = {
        {"buy closes at the bid", "EURUSD", 1, 100000, 0, 1.2000, 0.0001, 1.2050, 50, 500.0, 10.0},
        {"sell closes at the ask", "EURUSD", 0, 100000, 0, 1.2000, 0.0001, 1.2052, -52, -520.0, 10.0},
        {"sell in profit", "EURUSD", 0, 50000, 0, 1.2100, 0.0001, 1.2052, 48, 240.0, 5.0},
        {"partly closed buy", "EURUSD", 1, 100000, 40000, 1.2000, 0.0001, 1.2050, 50, 300.0, 6.0},
        {"quote currency converted", "USDJPY", 1, 100000, 0, 109.50, 0.01, 110.00, 50, 100000 * jpyRate * 0.5,
         100000 * 0.01 * jpyRate},
        {"no point size: no points", "EURUSD", 1, 100000, 0, 1.2000, 0.0, 1.2050, 0, 500.0, 0.0},
        {"side 2 counts as a buy", "EURUSD", 2, 100000, 0, 1.2000, 0.0001, 1.2052, 52, 520.0, 10.0},
    };
    for (const RecalcCase &c : cases) {
        TCustBillItem *b = AddBill(open, "B1", c.Symbol, c.Side, c.Amount, c.OpenPrice, c.Unit);
        b->CloseAmount = c.CloseAmount;
        // Cleared so that the check below proves that Recalc itself raises the flag.
        open.Changed = false;
        open.Recalc(*b);
        EXPECT_EQ(b->ClosePrice, c.ClosePrice) << c.Name;
        EXPECT_EQ(b->pips, c.Pips) << c.Name;
        EXPECT_NEAR(b->MTMpl, c.MTMpl, 1e-8) << c.Name;
        EXPECT_NEAR(b->PointValue, c.PointValue, 1e-12) << c.Name;
        EXPECT_TRUE(open.Changed) << c.Name;
        // Leaves one record per case, as they share the id B1. The pointer b must not be used
        // after this.
        open.Clear();
    }
}

TEST_F(BillsFixture, PointsRoundHalfToEven)
{
    // Exact binary halves: a buy at the bid 10.000 with a point of 0.25.
    AddProduct(products, "TIE", 1, 3, 0.25);
    PriceTick(products, "TIE", 10.0, 10.5);
    struct Case
    {
        double Open;
        qint32 Pips;
    };
    // Against the bid of 10.0 the quotients are 2.5, 3.5, -2.5, -3.5 and 4. Rounding halves away
    // from zero would give 3 and -3 for the first and third, and cutting off the fraction would
    // give 3 and -3 for the second and fourth.
    const Case cases[] = {{9.375, 2}, {9.125, 4}, {10.625, -2}, {10.875, -4}, {9.0, 4}};
    for (const Case &c : cases) {
        TCustBillItem *b = AddBill(open, "B", "TIE", 1, 4, c.Open, 0.25);
        open.Recalc(*b);
        EXPECT_EQ(b->pips, c.Pips) << c.Open;
        open.Clear();
    }
}

TEST_F(BillsFixture, RecalcLeavesRecordsWithoutProductAlone)
{
    // GBPUSD is not in the product list. The 9 is a marker that a recalculation would overwrite.
    TCustBillItem *b = AddBill(open, "B1", "GBPUSD", 1, 100000, 1.3);
    b->ClosePrice = 9;
    open.Recalc(*b);
    EXPECT_EQ(b->ClosePrice, 9.0);
    EXPECT_FALSE(open.Changed);

    // Its Products pointer is never set, so Recalc has to return without looking up a product.
    TCustBills unlinked(0);
    TCustBillItem *u = AddBill(unlinked, "B2", "EURUSD", 1, 100000, 1.2);
    unlinked.Recalc(*u);
    EXPECT_EQ(u->ClosePrice, 0.0);
    EXPECT_FALSE(unlinked.Changed);
}

TEST_F(BillsFixture, TickRecalculatesThePositionsOfItsSymbol)
{
    // The symbol is in lower case on purpose: the tick for EURUSD must still find this record.
    TCustBillItem *eur = AddBill(open, "B1", "eurusd", 1, 100000, 1.2000);
    TCustBillItem *jpy = AddBill(open, "B2", "USDJPY", 0, 100000, 111.00, 0.01);

    EXPECT_TRUE(TickBoth(open, "EURUSD", 1.2070, 1.2072));
    EXPECT_TRUE(open.Changed);
    EXPECT_EQ(eur->ClosePrice, 1.2070);
    EXPECT_EQ(eur->pips, 70);
    EXPECT_NEAR(eur->MTMpl, 700.0, 1e-8);
    EXPECT_EQ(jpy->ClosePrice, 0.0); // not this tick's symbol

    // A tick of a symbol without positions recalculates nothing and leaves the list's flag to
    // the customer, who has not taken the change in yet.
    EXPECT_FALSE(TickBoth(open, "USDJPY_X", 1, 1));
    // Two flags are at work: the returned one tells whether this tick changed something, while the
    // list's Changed stays raised until its reader clears it.
    EXPECT_TRUE(open.Changed);
    open.Changed = false;
    // Now the product is known but no position holds it, and the outcome must be the same as for
    // the unknown symbol.
    AddProduct(products, "GBPUSD", 1, 4, 0.0001);
    EXPECT_FALSE(TickBoth(open, "GBPUSD", 1.3, 1.3002));
    EXPECT_FALSE(open.Changed);

    // Without products nothing is recalculated.
    TCustBills unlinked(0);
    AddBill(unlinked, "B3", "EURUSD", 1, 100000, 1.2);
    unlinked.Changed = true;
    // Starts as true so that the check proves ApplyTick writes false even when it has no products
    // to work with.
    bool changed = true;
    unlinked.ApplyTick(Tick("EURUSD", 1.3, 1.3), changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(unlinked.Items(0)->ClosePrice, 0.0);
}

// Ticks find their records through an index by symbol: whatever happened to the list since the
// previous tick, a tick reaches exactly the records that now hold its symbol (in any letter case),
// with the prices of the product list as it now stands.
TEST_F(BillsFixture, TickReachesTheRecordsTheListHoldsNow)
{
    struct Step
    {
        const char *Name;
        std::function<void()> Change;
    };
    // Restores the same three records before each step, so a step can rely on indexes 0 to 2 and
    // does not see the changes of the step before.
    auto fresh = [this] {
        open.Clear();
        AddBill(open, "B1", "EURUSD", 1, 100000, 1.2000);
        AddBill(open, "B2", "USDJPY", 1, 100000, 109.00, 0.01);
        AddBill(open, "B3", "eurusd", 0, 100000, 1.2100);
    };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"record appended", [this] { AddBill(open, "B4", "EurUsd", 1, 50000, 1.1900); }},
        {"record inserted in front",
         [this] {
             // After the insertion the former first record is at index 1, so the new one becomes a
             // copy of B1 and then gets an id of its own.
             TCustBillItem *b = open.Insert(0);
             b->Assign(*open.Items(1));
             b->BillId = "B0";
         }},
        {"record deleted", [this] { open.Delete(0); }},
        {"records moved", [this] { open.Move(0, 2); }},
        {"list cleared and filled again",
         [this] {
             open.Clear();
             AddBill(open, "B9", "USDJPY", 0, 100000, 111.00, 0.01);
             AddBill(open, "B8", "EURUSD", 1, 100000, 1.2000);
         }},
        {"record merged onto another symbol",
         [this] {
             // The id B1 exists already, so the merge overwrites that record: the count stays the
             // same while its symbol goes from EURUSD to USDJPY.
             TCustBills pushed(0);
             AddBill(pushed, "B1", "USDJPY", 1, 100000, 109.00, 0.01);
             open.Merge(pushed);
         }},
        {"list decoded",
         [this] {
             TCustBills source(0);
             AddBill(source, "D1", "EURUSD", 0, 100000, 1.2100);
             AddBill(source, "D2", "USDJPY", 0, 100000, 111.00, 0.01);
             QByteArray bytes(4096, 0);
             qsizetype len = 0;
             ASSERT_TRUE(source.WriteToBuf(bytes.data(), bytes.size(), len));
             ASSERT_TRUE(open.ReadFromBuf(bytes.constData(), len, true, false));
         }},
        {"record's symbol assigned in place", [this] { open.Items(0)->Symbol = "GBPUSD"; }},
        {"later record's symbol assigned in place", [this] { open.Items(2)->Symbol = "GBPUSD"; }},
        {"product list replaced",
         [this] {
             // The products come back in the opposite order, so a product position or pointer
             // remembered from the earlier ticks would now be wrong. EURUSD gets its price from
             // the tick that follows the step.
             products.Clear();
             AddProduct(products, "USDJPY", 2, 2, 0.01);
             AddProduct(products, "EURUSD", 1, 4, 0.0001);
             PriceTick(products, "USDJPY", 120.00, 120.03);
         }},
    };
    double bid = 1.2000;
    for (const Step &step : steps) {
        fresh();
        // A first round of ticks builds whatever the list keeps for them.
        TickBoth(open, "EURUSD", 1.2050, 1.2052);
        // Both symbols are ticked, so that whatever is kept per symbol exists for each before the
        // list changes.
        TickBoth(open, "USDJPY", 110.00, 110.03);
        step.Change();
        // No quote is -1, so a record that still shows it after the tick was not recalculated.
        for (int i = 0; i < open.Count(); ++i)
            open.Items(i)->ClosePrice = -1;

        bid += 0.0010;
        TickBoth(open, "EURUSD", bid, bid + 0.0002);
        // Looked up anew in each step, because the last one replaces the product records.
        const TProductItem *eur = products.FindItem("EURUSD");
        const TProductItem *jpy = products.FindItem("USDJPY");
        ASSERT_TRUE(eur && jpy) << step.Name;
        for (int i = 0; i < open.Count(); ++i) {
            const TCustBillItem *b = open.Items(i);
            const bool eurusd = SameKeyText(b->Symbol, "EURUSD");
            // Checks both directions: records of the symbol must have the new quote, and the
            // others must still have the marker.
            EXPECT_EQ(b->ClosePrice, eurusd ? GetQuote(*eur, b->IsBuy()) : -1.0)
                << step.Name << " " << b->BillId.constData();
            if (eurusd) {
                // EURUSD has rate 1 and these records have no closed part, so the price difference
                // times the full amount is the expected result.
                const double delta = b->IsBuy() ? b->ClosePrice - b->OpenPrice : b->OpenPrice - b->ClosePrice;
                EXPECT_NEAR(b->MTMpl, delta * b->Amount, 1e-6) << step.Name;
            }
        }
        TickBoth(open, "USDJPY", 110.10, 110.13);
        for (int i = 0; i < open.Count(); ++i) {
            const TCustBillItem *b = open.Items(i);
            if (SameKeyText(b->Symbol, "USDJPY")) {
                EXPECT_EQ(b->ClosePrice, GetQuote(*jpy, b->IsBuy())) << step.Name << " " << b->BillId.constData();
                // 1000 is the amount of 100000 times the point size of 0.01, which the USDJPY
                // records in these steps share.
                EXPECT_NEAR(b->PointValue, 1000 * jpy->Rate, 1e-9) << step.Name;
            }
        }
    }
}

TEST_F(BillsFixture, PendingOrderShowsItsOpeningPriceAfterATick)
{
    TCustBills pushed(1);
    AddBill(pushed, "P1", "EURUSD", 1, 100000, 1.1900); // buy stop entry
    AddBill(pushed, "P2", "EURUSD", 0, 100000, 1.2200); // sell limit entry
    pending.Merge(pushed);
    ASSERT_EQ(pending.Count(), 2);
    // After the merge the recalculation shows the closing side: the bid for a buy.
    EXPECT_EQ(pending.Items(0)->ClosePrice, 1.2050);
    EXPECT_EQ(pending.Items(1)->ClosePrice, 1.2052);
    EXPECT_TRUE(pending.Changed);

    // A tick shows the side at which the order would open: the ask for a buy.
    EXPECT_FALSE(TickBoth(pending, "EURUSD", 1.2060, 1.2063));
    // The prices moved although the tick returned false: for pending orders, showing a new price
    // does not count as a change.
    EXPECT_EQ(pending.Items(0)->ClosePrice, 1.2063);
    EXPECT_EQ(pending.Items(1)->ClosePrice, 1.2060);
    EXPECT_TRUE(pending.Changed); // the merge's flag waits for the customer
}

TEST_F(BillsFixture, MergeAddsOverwritesAndRemoves)
{
    AddBill(open, "B1", "EURUSD", 1, 100000, 1.2000);
    AddBill(open, "B2", "EURUSD", 0, 100000, 1.2100);
    AddBill(open, "B3", "USDJPY", 1, 100000, 109.0, 0.01);

    // The push travels as bytes and is decoded into a temporary list, as the session does.
    TCustBills source(0);
    TCustBillItem *b1 = AddBill(source, "b1", "EURUSD", 1, 200000, 1.1950); // id case differs
    b1->Stop = 1.1900;
    // A state other than the list's own, here 3 instead of 1, makes Merge remove the record with
    // that id.
    AddBill(source, "B2", "EURUSD", 0, 100000, 1.2100)->State = 3; // closed: leaves
    AddBill(source, "B9", "EURUSD", 0, 100000, 1.2100)->State = 3; // not here: nothing
    AddBill(source, "B4", "EURUSD", 0, 30000, 1.2082);             // new
    AddBill(source, "B4", "EURUSD", 0, 40000, 1.2092);             // same id again
    QByteArray buf(4096, '\0');
    qsizetype len = 0;
    ASSERT_TRUE(source.WriteToBuf(buf.data(), buf.size(), len));
    TCustBills decoded(0);
    ASSERT_TRUE(decoded.ReadFromBuf(buf.constData(), len, true, false));

    open.Changed = false;
    open.Merge(decoded);

    // Three records, less B2, plus one B4: the second B4 finds the one just added and overwrites
    // it.
    ASSERT_EQ(open.Count(), 3);
    EXPECT_TRUE(open.Changed);
    TCustBillItem *bill = nullptr;
    ASSERT_TRUE(open.Find("B1", bill));
    // An overwritten record keeps its place in the list.
    EXPECT_EQ(bill, open.Items(0));
    EXPECT_EQ(bill->Amount, 200000);
    EXPECT_EQ(bill->Stop, 1.1900);
    EXPECT_EQ(bill->OpenPrice, 1.1950);
    EXPECT_NEAR(bill->MTMpl, 200000 * (1.2050 - 1.1950), 1e-8); // recalculated
    EXPECT_NEAR(bill->PointValue, 20.0, 1e-12);
    EXPECT_FALSE(open.Find("B2", bill));
    EXPECT_EQ(open.Items(1)->BillId, "B3");
    ASSERT_TRUE(open.Find("B4", bill));
    EXPECT_EQ(bill->Amount, 40000); // the second record overwrote the first
    EXPECT_EQ(bill->OpenPrice, 1.2092);
    EXPECT_EQ(bill->pips, 40);
    EXPECT_NEAR(bill->MTMpl, 40000 * (1.2092 - 1.2052), 1e-8);
}

TEST_F(BillsFixture, MergeKeepsOnlyTheStateOfTheList)
{
    TCustBills source(1);
    AddBill(source, "P1", "EURUSD", 1, 10000, 1.19)->State = 2;
    AddBill(source, "P2", "EURUSD", 1, 10000, 1.19)->State = 1; // became a position
    // This order is already in the list; its pushed copy with state 1 does not match state 2, so
    // the merge takes it out.
    AddBill(pending, "P2", "EURUSD", 1, 10000, 1.19);
    pending.Merge(source);
    ASSERT_EQ(pending.Count(), 1);
    EXPECT_EQ(pending.Items(0)->BillId, "P1");

    // A record of an unknown symbol is added but not recalculated.
    TCustBills other(0);
    AddBill(other, "X1", "NOSUCH", 1, 10000, 1.0)->ClosePrice = 7;
    open.Changed = false;
    open.Merge(other);
    ASSERT_EQ(open.Count(), 1);
    EXPECT_EQ(open.Items(0)->ClosePrice, 7.0);
    // The flag comes from the recalculation, so a record that is added without one leaves it down.
    EXPECT_FALSE(open.Changed);
}

TEST_F(BillsFixture, LookupsAndDeleteByBillId)
{
    AddBill(open, "A", "EURUSD", 1, 1, 1);
    AddBill(open, "B", "EURUSD", 1, 2, 1);
    // Ids are compared without regard to case, so this is a second record with the id B. The
    // amounts 1 to 4 tell the records apart.
    AddBill(open, "b", "EURUSD", 1, 3, 1);
    AddBill(open, "C", "EURUSD", 1, 4, 1);

    int index = -7;
    EXPECT_FALSE(open.IndexOf(QByteArray("Z"), index));
    EXPECT_EQ(index, -7); // written only when found
    EXPECT_TRUE(open.IndexOf(QByteArray("B"), index));
    // IndexOf finds the first of equal ids, whereas DeleteByBillId below removes the last, so
    // amount 3 goes and amount 2 stays.
    EXPECT_EQ(index, 1);
    TCustBillItem *bill = nullptr;
    EXPECT_FALSE(open.Find("Z", bill));
    EXPECT_EQ(bill, nullptr);

    open.DeleteByBillId("B"); // the last one of that id goes
    ASSERT_EQ(open.Count(), 3);
    EXPECT_EQ(open.Items(1)->Amount, 2);
    EXPECT_EQ(open.Items(2)->Amount, 4);
    open.DeleteByBillId("nothing");
    EXPECT_EQ(open.Count(), 3);
}

TEST_F(BillsFixture, DataSetExportFillsSameNamedFieldsAndLimitUnderscore)
{
    TCustBillItem *b = AddBill(open, "B1", "EURUSD", 1, 100000, 1.2000);
    b->Limit = 1.2500;
    b->Stop = 1.1500;
    b->dtOpen = 45000.5;
    b->stype = "MO";
    // The export copies the stored values, so the closing price and points must be calculated
    // beforehand.
    open.Recalc(*b);

    TMemTable report;
    // The fields have to be defined before the table is opened.
    TCustBills::DefineFields(report.FieldDefs());
    report.Open();
    ASSERT_TRUE(open.SaveToDataSet(&report));
    ASSERT_EQ(report.RecordCount(), 1);
    report.First();
    EXPECT_EQ(report.FindField("BillId")->AsString(), "B1");
    EXPECT_EQ(report.FindField("Stop")->AsFloat(), 1.15);
    EXPECT_EQ(report.FindField("ClosePrice")->AsFloat(), 1.2050);
    EXPECT_EQ(report.FindField("pips")->AsInteger(), 50);
    EXPECT_EQ(report.FindField("dtOpen")->AsDateTime(), 45000.5);
    EXPECT_EQ(report.FindField("Limit"), nullptr);       // the definition has no limit field
    EXPECT_TRUE(report.FindField("TradeNum")->IsNull()); // the report builder fills it

    // A table with just two fields: the bill's Limit goes into LIMIT_, and values without a field
    // of their own are left out.
    TMemTable withLimit;
    withLimit.FieldDefs().Add("BillId", TFieldType::String, 20);
    withLimit.FieldDefs().Add("LIMIT_", TFieldType::Float);
    withLimit.Open();
    ASSERT_TRUE(open.SaveToDataSet(&withLimit));
    withLimit.First();
    EXPECT_EQ(withLimit.FindField("LIMIT_")->AsFloat(), 1.25);

    // Has its fields but is never opened, so the export must report failure, as it does for a null
    // table.
    TMemTable closed;
    TCustBills::DefineFields(closed.FieldDefs());
    EXPECT_FALSE(open.SaveToDataSet(&closed));
    EXPECT_FALSE(open.SaveToDataSet(nullptr));
}

TEST(CustBills, KindFixesTheRecordState)
{
    // The state is the kind plus one. Merge uses it to decide which pushed records belong in the
    // list.
    EXPECT_EQ(TCustBills(0).RecordState(), 1);
    EXPECT_EQ(TCustBills(1).RecordState(), 2);
    EXPECT_EQ(TCustBills(1).Kind(), 1);
}

} // namespace
