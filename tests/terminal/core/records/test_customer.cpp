// Account figures: equity, margins and their percentages, floating results, risk rate.
#include "tests/terminal/core/brokerfixtures.h"

#include "public/log.h"
#include "terminal/core/records/customer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace brokertest;

namespace {

class AccountFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        customer.CustId = "C001";
        customer.Balance = 10000;
        customer.Bills = &bills;
        customer.PendBills = &pending;
    }

    TCustBillItem *Position(double mtmpl, double comm, double prms, double used)
    {
        TCustBillItem *b = AddBill(bills, "B" + QByteArray::number(bills.Count()), "EURUSD", 1, 100000, 1.2);
        b->MTMpl = mtmpl;
        b->Comm = comm;
        b->Prms = prms;
        b->usedMrg = used;
        return b;
    }

    TCustBills bills{0};
    TCustBills pending{1};
    TCustomerItem customer;
};

// The customer's lists linked to two products, fed ticks as the tick store hands them over.
class CustomerOnTicks : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        AddProduct(products, "EURUSD", 1, 4, 0.0001);
        AddProduct(products, "USDJPY", 2, 2, 0.01);
        bills.Products = &products;
        pending.Products = &products;
    }

    void Feed(const QByteArray &symbol, double bid, double ask)
    {
        const TTickRec t = Tick(symbol, bid, ask);
        bool changed = false;
        products.ApplyTick(t, changed);
        bills.ApplyTick(t, changed);
        pending.ApplyTick(t, changed);
        customer.RecalcOnTick(t, false);
    }

    TProducts products;
};

TEST_F(AccountFixture, FiguresOfOnePosition)
{
    Position(-250.5, -10, 0, 1000);
    customer.Recalc(false);
    EXPECT_TRUE(customer.Changed);
    EXPECT_EQ(customer.MTMpl, -250.5);
    EXPECT_EQ(customer.Comm, -10.0);
    EXPECT_EQ(customer.Netpl, -260.5);
    EXPECT_EQ(customer.Equity, 9739.5);
    EXPECT_EQ(customer.usedMrg, 1000.0);
    EXPECT_EQ(customer.usblMrg, 8739.5);
    EXPECT_EQ(customer.usedMrgScale, 10.27);
    EXPECT_EQ(customer.usblMrgScale, 89.73);
    EXPECT_EQ(customer.GetRiskRate(), 973.95);
    EXPECT_EQ(customer.OpenTrades, 1);
}

TEST_F(AccountFixture, PendingOrdersCountWhenAskedOrWhenTheServerSaysSo)
{
    Position(-250.5, -10, 0, 1000);
    AddBill(pending, "P1", "EURUSD", 1, 50000, 1.1)->usedMrg = 500;

    struct Case
    {
        bool Flag, Include;
        double Used;
        qint32 Trades;
    };
    const Case cases[] = {
        {false, false, 1000, 1},
        {true, false, 1500, 2},
        {false, true, 1500, 2},
        {true, true, 1500, 2},
    };
    for (const Case &c : cases) {
        customer.PendBillUseMrg = c.Flag;
        customer.Recalc(c.Include);
        EXPECT_EQ(customer.usedMrg, c.Used) << c.Flag << c.Include;
        EXPECT_EQ(customer.OpenTrades, c.Trades) << c.Flag << c.Include;
        EXPECT_EQ(customer.Equity, 9739.5); // pending orders never change equity
    }
}

TEST_F(AccountFixture, NoPositions)
{
    customer.MC = 125.25;
    customer.Recalc(false);
    EXPECT_EQ(customer.Equity, 10000 - 125.25);
    EXPECT_EQ(customer.usedMrg, 0.0);
    EXPECT_EQ(customer.usedMrgScale, 0.0);
    EXPECT_EQ(customer.usblMrgScale, 100.0);
    EXPECT_EQ(customer.GetRiskRate(), 0.0);
    EXPECT_EQ(customer.OpenTrades, 0);
}

TEST_F(AccountFixture, ZeroEquityGivesNoPercentage)
{
    customer.Balance = 500;
    Position(-500, 0, 0, 300);
    customer.Recalc(false);
    EXPECT_EQ(customer.Equity, 0.0);
    EXPECT_EQ(customer.usedMrgScale, 0.0);
    EXPECT_EQ(customer.usblMrgScale, 100.0);
    EXPECT_EQ(customer.usblMrg, -300.0);
    EXPECT_EQ(customer.GetRiskRate(), 0.0);
}

TEST_F(AccountFixture, OnlyTheCustomersOwnOpenPartsCount)
{
    TCustBillItem *own = Position(100, -5, 2.5, 400);
    own->CloseAmount = 30000;
    own->Qty = 10;
    own->CloseQty = 3;
    Position(50, 0, 0, 100)->CustId = "c001";  // the same account in other letter case
    Position(999, 0, 0, 999)->CustId = "C002"; // another customer's
    customer.MinMC = 50;
    customer.Mnmt = 7;
    customer.Recalc(false);
    EXPECT_EQ(customer.OpenTrades, 2);
    EXPECT_EQ(customer.MTMpl, 150.0);
    EXPECT_EQ(customer.Comm, -5.0);
    EXPECT_EQ(customer.Prms, 2.5);
    EXPECT_EQ(customer.Netpl, 147.5);
    EXPECT_EQ(customer.usedMrg, 500.0);
    EXPECT_EQ(customer.Amount, 70000 + 100000);
    EXPECT_EQ(customer.Qty, 7 + 10);
    EXPECT_EQ(customer.MinMC, 0.0);
    EXPECT_EQ(customer.Mnmt, 0.0);
}

struct RiskCase
{
    double Equity, UsedMrg, Risk;
};

TEST(Customer, RiskRateRoundsEquityThenThePercentage)
{
    const RiskCase cases[] = {
        {9739.5, 1000, 973.95},   {1234.5678, 1000, 123.46}, // equity 1234.57 first
        {100.125, 100, 100.12},                              // equity to 2 decimals ties to even: 100.12
        {-500, 1000, -50.0},      {5000, 0, 0.0},
        {3333.333, 3000, 111.11},
    };
    for (const RiskCase &c : cases) {
        TCustomerItem customer;
        customer.Equity = c.Equity;
        customer.usedMrg = c.UsedMrg;
        EXPECT_EQ(customer.GetRiskRate(), c.Risk) << c.Equity << " / " << c.UsedMrg;
    }
}

TEST(Customer, LotScale)
{
    TCustomerItem customer;
    customer.UnitSize = 10000;
    customer.DefaultQty = 10;
    EXPECT_EQ(customer.GetLotScale(), 0.1);
    EXPECT_EQ(customer.DefaultQty * customer.GetLotScale(), 1.0);
    customer.UnitSize = 100000;
    EXPECT_EQ(customer.GetLotScale(), 1.0);
}

TEST(Customer, WithoutLinkedListsNothingIsRecomputed)
{
    TCustomerItem customer;
    customer.Balance = 100;
    customer.Equity = 42;
    customer.Changed = true;
    customer.Recalc(true);
    EXPECT_FALSE(customer.Changed);
    EXPECT_EQ(customer.Equity, 42.0);
}

TEST_F(CustomerOnTicks, TickRecomputesOnlyWhenAPositionWasRecalculated)
{
    AddBill(bills, "B1", "EURUSD", 1, 100000, 1.2000);

    Feed("EURUSD", 1.2050, 1.2052);
    EXPECT_TRUE(customer.Changed);
    EXPECT_NEAR(customer.Equity, 10500.0, 1e-8);

    Feed("USDJPY", 110.0, 110.03); // no position in it
    EXPECT_FALSE(customer.Changed);
    EXPECT_NEAR(customer.Equity, 10500.0, 1e-8);

    Feed("EURUSD", 1.1950, 1.1952);
    EXPECT_TRUE(customer.Changed);
    EXPECT_NEAR(customer.Equity, 9500.0, 1e-8);
    EXPECT_NEAR(customer.MTMpl, -500.0, 1e-8);

    // A merged position followed by a tick of a symbol it is not in: the next recalculation on
    // a tick still takes the merge in (the other symbol's tick does not hide it), and once only.
    TCustBills pushed(0);
    AddBill(pushed, "B2", "EURUSD", 0, 100000, 1.2052);
    bills.Merge(pushed);
    Feed("USDJPY", 110.0, 110.03);
    EXPECT_TRUE(customer.Changed);
    EXPECT_EQ(customer.OpenTrades, 2);
    EXPECT_NEAR(customer.MTMpl, -500.0 + 1000.0, 1e-8);
    Feed("USDJPY", 110.01, 110.04);
    EXPECT_FALSE(customer.Changed);
}

// On ticks the figures are brought up to date without adding everything up again; whatever
// happened to the lists or the customer in between, they equal those of a full recalculation.
TEST_F(CustomerOnTicks, FiguresOnTicksEqualAFullRecalculation)
{
    customer.MC = 12.5;
    for (int i = 0; i < 12; ++i) {
        TCustBillItem *b = AddBill(bills, "B" + QByteArray::number(i), i % 3 ? "EURUSD" : "USDJPY", i % 2,
                                   10000 * (i + 1), i % 3 ? 1.2 + i * 0.0003 : 109.5, i % 3 ? 0.0001 : 0.01);
        b->CustId = i % 4 == 3 ? "C002" : (i % 2 ? "c001" : "C001");
        b->Prms = -0.13 * i;
        b->Comm = -1.7;
        b->usedMrg = 100.3 * i;
    }
    AddBill(pending, "P1", "EURUSD", 1, 10000, 1.1)->usedMrg = 50.5;

    auto merge = [&](const QByteArray &billId, double prms, qint32 state) {
        TCustBills pushed(0);
        TCustBillItem *b = AddBill(pushed, billId, "EURUSD", 1, 40000, 1.1990);
        b->Prms = prms;
        b->usedMrg = 77.7;
        b->State = state;
        bills.Merge(pushed);
    };
    struct Step
    {
        const char *Name;
        std::function<void()> Change;
    };
    const Step steps[] = {
        {"ticks only", [] {}},
        {"position merged over", [&] { merge("B4", -3.3, 1); }},
        {"position added", [&] { merge("B20", -1.1, 1); }},
        {"position removed", [&] { merge("B5", 0, 3); }},
        {"pending orders counted from now on", [&] { customer.PendBillUseMrg = true; }},
        {"pending order added", [&] { AddBill(pending, "P2", "USDJPY", 0, 10000, 111.0, 0.01)->usedMrg = 20.25; }},
        {"another customer", [&] { customer.CustId = "C002"; }},
        {"same customer again, in other letters", [&] { customer.CustId = "c001"; }},
        {"balance changed", [&] { customer.Balance = 12345.67; }},
        {"positions replaced",
         [&] {
             bills.Clear();
             AddBill(bills, "N1", "EURUSD", 0, 30000, 1.2101)->Prms = -0.5;
             AddBill(bills, "N2", "USDJPY", 1, 20000, 109.1, 0.01)->usedMrg = 33;
         }},
    };
    double bid = 1.2040;
    for (const Step &step : steps) {
        step.Change();
        for (const QByteArray symbol : {"EURUSD", "USDJPY", "EURUSD"}) {
            bid += 0.0007;
            if (symbol == "EURUSD")
                Feed(symbol, bid, bid + 0.0002);
            else
                Feed(symbol, 110 + bid, 110.03 + bid);
        }
        TCustomerItem full;
        full.CustId = customer.CustId;
        full.Balance = customer.Balance;
        full.MC = customer.MC;
        full.PendBillUseMrg = customer.PendBillUseMrg;
        full.Bills = &bills;
        full.PendBills = &pending;
        full.Recalc(false);
        EXPECT_EQ(customer.Equity, full.Equity) << step.Name;
        EXPECT_EQ(customer.MTMpl, full.MTMpl) << step.Name;
        EXPECT_EQ(customer.Netpl, full.Netpl) << step.Name;
        EXPECT_EQ(customer.Prms, full.Prms) << step.Name;
        EXPECT_EQ(customer.Comm, full.Comm) << step.Name;
        EXPECT_EQ(customer.usedMrg, full.usedMrg) << step.Name;
        EXPECT_EQ(customer.usedMrgScale, full.usedMrgScale) << step.Name;
        EXPECT_EQ(customer.usblMrg, full.usblMrg) << step.Name;
        EXPECT_EQ(customer.Qty, full.Qty) << step.Name;
        EXPECT_EQ(customer.Amount, full.Amount) << step.Name;
        EXPECT_EQ(customer.OpenTrades, full.OpenTrades) << step.Name;
    }
}

// A tick re-reads the floating results of its own symbol's positions and no others: a value of
// another symbol's position that no tick or merge has recomputed is not taken in.
TEST_F(CustomerOnTicks, TickReadsOnlyItsSymbolsPositions)
{
    AddBill(bills, "B1", "EURUSD", 1, 100000, 1.2000);
    TCustBillItem *yen = AddBill(bills, "B2", "USDJPY", 1, 100000, 110.00, 0.01);
    Feed("USDJPY", 110.00, 110.03);
    Feed("EURUSD", 1.2050, 1.2052);
    ASSERT_NEAR(customer.MTMpl, 500.0, 1e-8);

    const double yenBefore = yen->MTMpl;
    yen->MTMpl = 1e6; // written behind the lists' back: no tick of its symbol has moved it
    Feed("EURUSD", 1.2060, 1.2062);
    EXPECT_NEAR(customer.MTMpl, 600.0 + yenBefore, 1e-8);
    Feed("USDJPY", 110.11, 110.14); // its own tick recomputes it
    EXPECT_NE(yen->MTMpl, 1e6);
    EXPECT_NEAR(customer.MTMpl, 600.0 + yen->MTMpl, 1e-8);
}

// The plain rule: the customer's open positions (letters of CustId without regard to case)
// added up one by one in list order, values that are not numbers left out.
struct PlainSums
{
    double MTMpl = 0, Prms = 0, Comm = 0, Used = 0, Scale = 0;
    qint64 Trades = 0;
};

PlainSums PlainSumsOf(const TCustBills &bills, const TCustBills &pending, const QByteArray &custId, bool withPending)
{
    PlainSums s;
    auto add = [](double &sum, double &scale, double v) {
        if (std::isfinite(v)) {
            sum += v;
            scale += std::fabs(v);
        }
    };
    double ignored = 0;
    for (int i = 0; i < bills.Count(); ++i) {
        const TCustBillItem *b = bills.Items(i);
        if (b->CustId.toUpper() != custId.toUpper())
            continue;
        ++s.Trades;
        add(s.MTMpl, s.Scale, b->MTMpl);
        add(s.Prms, ignored, b->Prms);
        add(s.Comm, ignored, b->Comm);
        add(s.Used, ignored, b->usedMrg);
    }
    for (int i = 0; withPending && i < pending.Count(); ++i) {
        const TCustBillItem *b = pending.Items(i);
        if (b->CustId.toUpper() != custId.toUpper())
            continue;
        ++s.Trades;
        add(s.Used, ignored, b->usedMrg);
    }
    return s;
}

// 10,000 random steps: ticks on three symbols (spikes and prices that are not numbers among
// them), positions merged in, over, out, replaced wholesale, edited by pushes with values that
// are not numbers, pending orders and pushes of the customer record. After every step the
// running figures equal, to the bit, those of a full recalculation from the same lists, and the
// floating result equals the plain sum in list order up to rounding.
TEST_F(CustomerOnTicks, RunningSumFollowsAFullSumOverRandomTicksAndListChanges)
{
    QTemporaryDir dir;
    LogFileRedirect log(dir.filePath("vlm.log"));
    AddProduct(products, "GBPUSD", 1, 4, 0.0001);
    const QByteArray symbols[] = {"EURUSD", "USDJPY", "GBPUSD"};
    const double base[] = {1.2, 110.0, 1.3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 rng(61);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    double price[] = {1.2, 110.0, 1.3};
    int nextId = 0;
    auto pushPosition = [&](const QByteArray &billId, qint32 state) {
        const int s = pick(3);
        TCustBills pushed(0);
        TCustBillItem *b = AddBill(pushed, billId, symbols[s], pick(2), 10000 * (1 + pick(20)),
                                   base[s] * uniform(0.98, 1.02), s == 1 ? 0.01 : 0.0001);
        b->CustId = pick(5) == 0 ? "C002" : (pick(2) ? "c001" : "C001");
        b->Prms = pick(50) == 0 ? nan : uniform(-5, 5);
        b->Comm = pick(50) == 0 ? -inf : uniform(-10, 0);
        b->usedMrg = uniform(0, 1000);
        b->State = state;
        bills.Merge(pushed);
    };
    for (int i = 0; i < 40; ++i)
        pushPosition("B" + QByteArray::number(nextId++), 1);

    int fullChecks = 0;
    // The running figures against a full recalculation from the same lists and the plain rule.
    auto check = [&](int Step) {
        TCustomerItem full;
        full.CustId = customer.CustId;
        full.Balance = customer.Balance;
        full.MC = customer.MC;
        full.PendBillUseMrg = customer.PendBillUseMrg;
        full.Bills = &bills;
        full.PendBills = &pending;
        full.Recalc(false);
        bills.Changed = pending.Changed = false; // as the customer left them
        ASSERT_EQ(std::isnan(customer.Equity), std::isnan(full.Equity)) << Step;
        if (!std::isnan(full.Equity)) {
            ASSERT_EQ(customer.Equity, full.Equity) << Step;
        }
        ASSERT_EQ(customer.MTMpl, full.MTMpl) << Step;
        ASSERT_EQ(customer.Prms, full.Prms) << Step;
        ASSERT_EQ(customer.Comm, full.Comm) << Step;
        ASSERT_EQ(customer.usedMrg, full.usedMrg) << Step;
        ASSERT_EQ(customer.OpenTrades, full.OpenTrades) << Step;
        ASSERT_EQ(customer.Amount, full.Amount) << Step;
        ASSERT_EQ(customer.Qty, full.Qty) << Step;

        const PlainSums plain = PlainSumsOf(bills, pending, customer.CustId, customer.PendBillUseMrg);
        ASSERT_TRUE(std::isfinite(customer.MTMpl)) << Step;
        ASSERT_NEAR(customer.MTMpl, plain.MTMpl, 1e-12 * (1 + plain.Scale)) << Step;
        ASSERT_NEAR(customer.Prms, plain.Prms, 1e-9) << Step;
        ASSERT_NEAR(customer.Comm, plain.Comm, 1e-9) << Step;
        ASSERT_NEAR(customer.usedMrg, plain.Used, 1e-9) << Step;
        ASSERT_EQ(customer.OpenTrades, plain.Trades) << Step;
    };
    for (int step = 0; step < 10000; ++step) {
        const int what = pick(100);
        if (what < 4) {
            pushPosition("B" + QByteArray::number(nextId++), 1);
        } else if (what < 7) {
            pushPosition("B" + QByteArray::number(pick(nextId)), 1); // over an existing one, or new
        } else if (what < 9) {
            pushPosition("B" + QByteArray::number(pick(nextId)), 3); // leaves the list
        } else if (what < 10) {
            AddBill(pending, "P" + QByteArray::number(step), "EURUSD", 1, 10000, 1.1)->usedMrg = uniform(0, 100);
            customer.Recalc(false); // as the main window does on a pending-order push
        } else if (what < 11) {
            customer.PendBillUseMrg = !customer.PendBillUseMrg;
            customer.Recalc(false);
        } else if (what < 13) {
            customer.Balance = pick(20) == 0 ? nan : uniform(5000, 20000); // a customer push
            customer.MC = pick(2) ? 0.0 : uniform(0, 50);
            customer.RecalcOnPush(false);
            check(step);
            if (HasFatalFailure())
                return;
        } else if (what < 15) {
            // A tick that reached the lists but not the customer; then a push of the record, or
            // only the next tick (of whichever symbol).
            const int s = pick(3);
            const TTickRec t = Tick(symbols[s], price[s] * 1.0003, price[s] * 1.0005);
            bool changed = false;
            products.ApplyTick(t, changed);
            bills.ApplyTick(t, changed);
            if (pick(2)) {
                customer.RecalcOnPush(false);
                check(step);
                if (HasFatalFailure())
                    return;
            }
        } else if (what == 15 && step % 7 == 0) {
            bills.Clear(); // the full list decoded anew
            for (int i = 0; i < 1 + pick(30); ++i)
                AddBill(bills, "B" + QByteArray::number(nextId++), symbols[pick(3)], pick(2), 20000, 1.2)->Prms =
                    uniform(-1, 1);
            customer.Recalc(false); // as the session does after the full list
        }
        const int s = pick(3);
        const int kind = pick(200);
        double bid = price[s] = price[s] * uniform(0.999, 1.001);
        if (kind == 0)
            bid = price[s] * 1e6; // a spike
        else if (kind == 1)
            bid = nan;
        Feed(symbols[s], bid, bid * 1.0002);

        check(step);
        if (HasFatalFailure())
            return;
        ++fullChecks;
    }
    EXPECT_EQ(fullChecks, 10000); // one tick a step
}

// A figure that is not a number enters no sum and is logged once; the other figures stay.
TEST_F(AccountFixture, FiguresThatAreNotNumbersAreLeftOutAndLoggedOnce)
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath("vlm.log");
    LogFileRedirect log(logFile);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TCustBillItem *bad = Position(nan, -inf, 2.5, inf);
    bad->BillId = "BAD1";
    Position(-250.5, -10, 0, 1000);
    customer.Recalc(false);
    customer.Recalc(false);
    EXPECT_EQ(customer.MTMpl, -250.5);
    EXPECT_EQ(customer.Comm, -10.0);
    EXPECT_EQ(customer.Prms, 2.5);
    EXPECT_EQ(customer.usedMrg, 1000.0);
    EXPECT_EQ(customer.OpenTrades, 2);
    EXPECT_EQ(customer.Equity, 10000 - 250.5 - 10 + 2.5);

    customer.Balance = nan;
    customer.Recalc(false);
    customer.Recalc(false);
    EXPECT_TRUE(std::isnan(customer.Equity)); // not a figure, and shown as none

    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text.count("MTMpl of position BAD1"), 1) << text.constData();
    EXPECT_EQ(text.count("Comm of position BAD1"), 1);
    EXPECT_EQ(text.count("usedMrg of position BAD1"), 1);
    EXPECT_EQ(text.count("the balance"), 1);
    EXPECT_EQ(text.count("not a number"), 4);
}

TEST(Customer, StandaloneOrInAList)
{
    TCustomers list;
    TCustomerItem *inList = list.Add();
    inList->CustId = "C1";
    TCustomerItem standalone;
    standalone.Assign(*inList);
    EXPECT_EQ(standalone.CustId, "C1");
    EXPECT_EQ(standalone.Collection(), nullptr);
}

} // namespace
