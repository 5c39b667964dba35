// Product list: prices and conversion rates on every tick, the lookups, lots, quotes and the
// bounds of stop, limit and entry prices; the company symbol settings.
#include "tests/terminal/core/brokerfixtures.h"

#include "public/log.h"
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "terminal/core/records/compparams.h"
#include "tests/support/xorshift.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace brokertest;

namespace {

// Collects the log lines written while it lives.
class LogCapture final
{
public:
    LogCapture() : m_redirect(m_dir.filePath("capture.log")) {}
    QList<QByteArray> Lines() const
    {
        QFile f(m_dir.filePath("capture.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines;
        for (const QByteArray &l : f.readAll().split('\n')) {
            if (!l.trimmed().isEmpty())
                lines.append(l.trimmed());
        }
        return lines;
    }

private:
    QTemporaryDir m_dir;
    LogFileRedirect m_redirect;
};

struct RoundCase
{
    qint32 Digit;
    double TickBid;
    double Bid;
};

TEST(Products, TickPricesAreRoundedToTheProductDecimalsTiesToEven)
{
    const RoundCase cases[] = {
        {0, 2.5, 2.0},          {0, 3.5, 4.0},
        {0, -2.5, -2.0},        {2, 1.2345, 1.23},
        {4, 1.20504, 1.2050},   {4, 0.88015, 0.8801}, // the double lies just below the half: 0.8802 in plain double
        {5, 0.088015, 0.08801}, {12, 1.123456789012, 1.123456789}, // clamped to 10 decimals
        {-3, 2.5, 2.0},                                            // clamped to 0 decimals
    };
    for (const RoundCase &c : cases) {
        TProducts products;
        AddProduct(products, "SYM", 1, c.Digit, 0.0001);
        PriceTick(products, "SYM", c.TickBid, c.TickBid);
        EXPECT_EQ(products.Items(0)->Bid, c.Bid) << "digit " << c.Digit << " bid " << c.TickBid;
        EXPECT_EQ(products.Items(0)->Ask, c.Bid);
    }
}

TEST(Products, TickWithoutAFinitePriceChangesNothing)
{
    TProducts products;
    AddProduct(products, "EURUSD", 2, 4, 0.0001);
    PriceTick(products, "EURUSD", 1.2050, 1.2052);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PriceTick(products, "EURUSD", nan, 1.2052);
    PriceTick(products, "EURUSD", 1.2050, std::numeric_limits<double>::infinity());
    EXPECT_EQ(products.Items(0)->Bid, 1.2050);
    EXPECT_EQ(products.Items(0)->Ask, 1.2052);
    EXPECT_TRUE(std::isfinite(products.Items(0)->Rate));
}

struct RateCase
{
    const char *Name;
    qint32 itype;
    qint32 Digit;
    double TickBid, TickAsk;
    double Rate, MRate;
};

TEST(Products, RatesFollowTheQuotationType)
{
    // Mid prices chosen where extended and plain double rounding disagree.
    const RateCase cases[] = {
        {"type 1, mid 88.025", 1, 2, 88.00, 88.05, 1.0, 88.03},
        {"type 1, mid 88.035", 1, 2, 88.01, 88.06, 1.0, 88.03},
        {"type 4, mid 0.88015", 4, 4, 0.8800, 0.8803, 1.0, 0.8801},
        {"type 4, mid 8.8025", 4, 3, 8.800, 8.805, 1.0, 8.803},
        {"type 2, ask 6.8", 2, 4, 6.7990, 6.8000, 0.1471, 1.0},
        {"type 2, ask 0 divides by 1", 2, 4, 6.7990, 0.0, 1.0, 1.0},
        {"type 5 leaves both", 5, 4, 1.1, 1.2, 7.0, 8.0},
        {"type 0 leaves both", 0, 4, 1.1, 1.2, 7.0, 8.0},
    };
    for (const RateCase &c : cases) {
        TProducts products;
        TProductItem *p = AddProduct(products, "SYM", c.itype, c.Digit, 0.0001);
        p->Rate = 7.0;
        p->MRate = 8.0;
        PriceTick(products, "SYM", c.TickBid, c.TickAsk);
        EXPECT_EQ(p->Rate, c.Rate) << c.Name;
        EXPECT_EQ(p->MRate, c.MRate) << c.Name;
    }
}

TEST(Products, CrossRatesComeFromTheReferenceSymbols)
{
    TProducts products;
    TProductItem *usdjpy = AddProduct(products, "USDJPY", 2, 2, 0.01);
    TProductItem *eurusd = AddProduct(products, "EURUSD", 1, 5, 0.00001);
    TProductItem *cross = AddProduct(products, "EURJPY", 3, 2, 0.01);
    cross->RefSymbol = "usdjpy"; // looked up without regard to case
    cross->CurrRefSymbol = "EURUSD";
    PriceTick(products, "USDJPY", 109.98, 110.00);
    PriceTick(products, "EURUSD", 1.08450, 1.08455);
    EXPECT_EQ(usdjpy->Rate, 0.0091);
    EXPECT_EQ(eurusd->MRate, 1.08452); // the double of mid 1.084525 lies below the half

    PriceTick(products, "EURJPY", 119.30, 119.34);
    EXPECT_EQ(cross->Bid, 119.30);
    EXPECT_EQ(cross->Rate, 0.0091); // 1 / 110.00 to 4 decimals
    // The reference mid is rounded to 4 decimals (1.0845), then to the cross symbol's own 2.
    EXPECT_EQ(cross->MRate, 1.08);
}

TEST(Products, CrossRateMidIsRoundedTwice)
{
    TProducts products;
    AddProduct(products, "EURUSD", 1, 5, 0.00001);
    TProductItem *cross = AddProduct(products, "EURJPY", 3, 2, 0.01);
    cross->RefSymbol = "EURUSD";
    cross->CurrRefSymbol = "EURUSD";
    PriceTick(products, "EURUSD", 1.08450, 1.08455);
    PriceTick(products, "EURJPY", 119.30, 119.34);
    EXPECT_EQ(cross->Rate, 1.0845); // type-1 reference: its bid to 4 decimals
    EXPECT_EQ(cross->MRate, 1.08);
}

TEST(Products, CrossRateFollowsItsReferencesOnlyOnItsOwnTicks)
{
    TProducts products;
    AddProduct(products, "USDJPY", 2, 2, 0.01);
    TProductItem *cross = AddProduct(products, "EURJPY", 3, 2, 0.01);
    cross->RefSymbol = "USDJPY";
    PriceTick(products, "USDJPY", 99.98, 100.00);
    PriceTick(products, "EURJPY", 119.30, 119.34);
    EXPECT_EQ(cross->Rate, 0.01);
    PriceTick(products, "USDJPY", 124.98, 125.00);
    EXPECT_EQ(cross->Rate, 0.01);
    PriceTick(products, "EURJPY", 119.31, 119.35);
    EXPECT_EQ(cross->Rate, 0.008);
}

TEST(Products, BadReferenceGivesZeroAndIsLoggedOncePerSymbol)
{
    LogCapture log;
    TProducts products;
    AddProduct(products, "XAUUSD", 4, 2, 0.01);
    AddProduct(products, "USDJPY", 2, 2, 0.01);
    TProductItem *cross = AddProduct(products, "XAUJPY", 3, 2, 0.01);
    cross->RefSymbol = "XAUUSD";     // type 4: no conversion price
    cross->CurrRefSymbol = "USDJPY"; // type 2: no cross mid price
    cross->Rate = 5;
    cross->MRate = 5;
    for (int i = 0; i < 3; ++i)
        PriceTick(products, "XAUJPY", 200000.0 + i, 200001.0 + i);
    EXPECT_EQ(cross->Rate, 0.0);
    EXPECT_EQ(cross->MRate, 0.0);
    const QList<QByteArray> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(";Error, GetSymbolUSDPrice symbol:XAUUSD itype:4")) << lines[0].constData();
    EXPECT_TRUE(lines[1].endsWith(";Error, GetCrossSymbolMUSDPrice symbol:USDJPY itype:2")) << lines[1].constData();
}

TEST(Products, ConversionPricesOfSymbols)
{
    TProducts products;
    TProductItem *a = AddProduct(products, "AUDUSD", 1, 4, 0.0001);
    TProductItem *j = AddProduct(products, "USDJPY", 2, 2, 0.01);
    a->Bid = 0.7012;
    a->Ask = 0.7015;
    j->Ask = 0;
    EXPECT_EQ(products.GetSymbolUSDPrice("audusd"), 0.7012);
    EXPECT_EQ(products.GetSymbolUSDPrice("USDJPY"), 1.0); // ask 0: 1 / 1
    j->Ask = 8.0;
    EXPECT_EQ(products.GetSymbolUSDPrice("USDJPY"), 0.125);
    EXPECT_EQ(products.GetSymbolUSDPrice("NONE"), 0.0);
    EXPECT_EQ(products.GetCrossSymbolMUSDPrice("AUDUSD"), 0.7014); // mid 0.70135, ties to even
    EXPECT_EQ(products.GetCrossSymbolMUSDPrice("NONE"), 0.0);
}

TEST(Products, TickReachesOnlyTheFirstProductOfItsSymbol)
{
    TProducts products;
    EXPECT_TRUE(products.ReceiveAllTicks);
    TProductItem *first = AddProduct(products, "EURUSD", 1, 4, 0.0001);
    TProductItem *second = AddProduct(products, "EURUSD", 1, 4, 0.0001);
    TProductItem *full = AddProduct(products, "ABCDEFGH", 1, 2, 0.01); // all 8 symbol bytes used

    PriceTick(products, "eurusd", 1.1001, 1.1003);
    EXPECT_EQ(first->Bid, 1.1001);
    EXPECT_EQ(second->Bid, 0.0);

    PriceTick(products, "ABCDEFGH", 1.5, 1.6);
    EXPECT_EQ(full->Bid, 1.5);

    PriceTick(products, "GBPUSD", 1.3, 1.31); // unknown: nothing changes
    EXPECT_EQ(first->Bid, 1.1001);
    EXPECT_EQ(full->Bid, 1.5);
}

// The product list finds symbols through an index; after every kind of change to the list it
// must answer as a plain scan of the list in order would: records added, inserted, deleted,
// moved, assigned to, or renamed in place and announced with Changed().
TEST(Products, LookupsFollowEveryChangeOfTheList)
{
    const QByteArray pool[] = {"EURUSD", "eurusd", "GBPUSD", "XAUUSD", "xauUSD", "A_LONG_SYMBOL_NAME", "USDJPY", ""};
    TProducts products;
    auto plainFirst = [&products](const QByteArray &symbol) {
        for (int i = 0; i < products.Count(); ++i) {
            if (SameKeyText(products.Items(i)->Symbol, symbol))
                return i;
        }
        return -1;
    };
    vlmtest::XorShift next(0x853C49E6748FEA9Bull);
    for (int step = 0; step < 3000; ++step) {
        const QByteArray &symbol = pool[next() % std::size(pool)];
        const int n = products.Count();
        switch (next() % 6) {
        case 0: AddProduct(products, symbol, 1, 4, 0.0001); break;
        case 1:
            products.Insert(int(next() % quint64(n + 1)))->Symbol = symbol;
            products.Changed();
            break;
        case 2:
            if (n > 0)
                products.Delete(int(next() % quint64(n)));
            break;
        case 3:
            if (n > 1)
                products.Move(int(next() % quint64(n)), int(next() % quint64(n)));
            break;
        case 4:
            if (n > 0) {
                TProductItem copy;
                copy.Symbol = symbol;
                products.Items(int(next() % quint64(n)))->Assign(copy);
            }
            break;
        default:
            if (n > 0) {
                products.Items(int(next() % quint64(n)))->Symbol = symbol;
                products.Changed();
            }
            break;
        }
        for (const QByteArray &probe : pool) {
            const int expected = plainFirst(probe);
            ASSERT_EQ(products.IndexOfSymbol(probe), expected) << "step " << step << " " << probe.constData();
            ASSERT_EQ(products.FindItem(probe), products.Items(expected));
        }
        // A tick reaches the first product of its symbol and no other.
        const int target = plainFirst(pool[0]);
        PriceTick(products, "EURUSD", 1.0 + step * 0.0001, 1.0 + step * 0.0001);
        if (target >= 0) {
            const TProductItem *p = products.Items(target);
            ASSERT_EQ(p->Bid, RoundTo(1.0 + step * 0.0001, p->PriceDigits())) << step;
        }
    }
}

// Cross rates take the reference products' prices through positions resolved once; a reference
// written since, or a reference product removed, is seen at the next tick.
// A record renamed in place without an announcement is no longer found under its old name.
TEST(Products, RecordRenamedInPlaceLeavesItsOldName)
{
    TProducts products;
    AddProduct(products, "EURUSD", 1, 4, 0.0001);
    TProductItem *p = AddProduct(products, "GBPUSD", 1, 4, 0.0001);
    ASSERT_EQ(products.FindItem("GBPUSD"), p);
    p->Symbol = "AUDUSD";
    EXPECT_EQ(products.FindItem("GBPUSD"), nullptr);
    EXPECT_EQ(products.FindItem("audusd"), p);
    PriceTick(products, "AUDUSD", 0.66, 0.6602);
    EXPECT_EQ(p->Bid, 0.66);
}

// EURUSD, GBPUSD and the cross EURGBP that refers to both, each with one tick: the cross's
// Rate comes from GBPUSD (1.25) and its MRate from EURUSD (1.1001).
TProductItem *AddCrossBook(TProducts &products)
{
    AddProduct(products, "EURUSD", 1, 4, 0.0001);
    AddProduct(products, "GBPUSD", 1, 4, 0.0001);
    TProductItem *cross = AddProduct(products, "EURGBP", 3, 4, 0.0001);
    cross->RefSymbol = "GBPUSD";
    cross->CurrRefSymbol = "EURUSD";
    PriceTick(products, "EURUSD", 1.1000, 1.1002);
    PriceTick(products, "GBPUSD", 1.2500, 1.2502);
    PriceTick(products, "EURGBP", 0.8800, 0.8802);
    return cross;
}

TEST(Products, CrossRateFollowsChangedReferences)
{
    TProducts products;
    TProductItem *cross = AddCrossBook(products);
    EXPECT_EQ(cross->Rate, 1.25);
    EXPECT_EQ(cross->MRate, 1.1001);

    cross->RefSymbol = "eurusd"; // written in place
    PriceTick(products, "EURGBP", 0.8800, 0.8802);
    EXPECT_EQ(cross->Rate, 1.1);

    products.Delete(0); // EURUSD gone: both references to it give 0
    cross = products.Items(1);
    PriceTick(products, "EURGBP", 0.8800, 0.8802);
    EXPECT_EQ(cross->Rate, 0.0);
    EXPECT_EQ(cross->MRate, 0.0);
}

// A cross symbol keeps where its references were found: a reference product moved in the list,
// or renamed in place without an announcement, is looked up again at the cross's next tick.
TEST(Products, CrossRateFollowsReferencesMovedOrRenamed)
{
    TProducts products;
    TProductItem *cross = AddCrossBook(products);
    ASSERT_EQ(cross->Rate, 1.25);
    ASSERT_EQ(cross->MRate, 1.1001);

    products.Move(0, 1); // GBPUSD, EURUSD, EURGBP: the cross keeps its place
    ASSERT_EQ(products.Items(2), cross);
    PriceTick(products, "EURGBP", 0.8800, 0.8802);
    EXPECT_EQ(cross->Rate, 1.25);
    EXPECT_EQ(cross->MRate, 1.1001);

    products.Items(0)->Symbol = "AUDUSD"; // GBPUSD renamed in place, not announced
    PriceTick(products, "EURGBP", 0.8800, 0.8802);
    EXPECT_EQ(cross->Rate, 0.0);
    EXPECT_EQ(cross->MRate, 1.1001);
}

TEST(Products, LookupsNamesAndLots)
{
    TProducts products;
    TProductItem *p = AddProduct(products, "EURUSD", 1, 4, 0.0001);
    p->sName = "\xC5\xB7\xD4\xAA"; // GBK display name
    TProductItem *item = reinterpret_cast<TProductItem *>(1);
    EXPECT_FALSE(products.Find("USDJPY", item));
    EXPECT_EQ(item, nullptr);
    EXPECT_TRUE(products.Find("EurUsd", item));
    EXPECT_EQ(item, p);
    EXPECT_EQ(products.FindItem("XX"), nullptr);

    QByteArray name;
    products.GetProductName("EURUSD", name);
    EXPECT_EQ(name, "\xC5\xB7\xD4\xAA");
    products.GetProductName("USDJPY", name);
    EXPECT_EQ(name, "USDJPY");

    EXPECT_EQ(products.GetLots("EURUSD", 150000), 1.5);
    EXPECT_EQ(products.GetLots("USDJPY", 150000), 0.0);
    p->DAmount = 0;
    EXPECT_EQ(AmountToLots(*p, 150000), 0.0);
    p->DAmount = 100;
    EXPECT_EQ(AmountToLots(*p, 5), 0.05);
}

TEST(Products, QuoteOfASide)
{
    TProductItem p;
    p.Bid = 1.2;
    p.Ask = 1.3;
    EXPECT_EQ(GetQuote(p, true), 1.2);
    EXPECT_EQ(GetQuote(p, false), 1.3);
}

struct BoundCase
{
    bool IsSell;
    bool IsStop;
    double Bound;
    bool MustBeAbove;
};

// Checks the bound, that a price equal to it passes, and one point either side.
void ExpectBound(const BoundCase &c, double bound, bool above, double point)
{
    const char *side = c.IsSell ? "sell" : "buy";
    const char *kind = c.IsStop ? "stop" : "limit";
    EXPECT_EQ(bound, c.Bound) << side << " " << kind;
    EXPECT_EQ(above, c.MustBeAbove) << side << " " << kind;
    EXPECT_TRUE(PriceSatisfiesBound(c.Bound, bound, above)) << side << " " << kind;
    const double inside = c.MustBeAbove ? c.Bound + point : c.Bound - point;
    const double outside = c.MustBeAbove ? c.Bound - point : c.Bound + point;
    EXPECT_TRUE(PriceSatisfiesBound(inside, bound, above)) << side << " " << kind;
    EXPECT_FALSE(PriceSatisfiesBound(outside, bound, above)) << side << " " << kind;
}

TEST(Products, EntryPriceBoundsOfEverySide)
{
    TProductItem p;
    p.Digit = 4;
    p.dUnit = 0.0001;
    p.Bid = 0.8864;
    p.Ask = 0.8866;
    p.HangPips = 30;
    const BoundCase cases[] = {
        {true, true, 0.8834, false},   // sell stop: bid - 30 points, at or below
        {true, false, 0.8894, true},   // sell limit: bid + 30 points, at or above
        {false, true, 0.8896, true},   // buy stop: ask + 30 points (0.8896000000000001 unrounded)
        {false, false, 0.8836, false}, // buy limit: ask - 30 points
    };
    for (const BoundCase &c : cases) {
        bool above = !c.MustBeAbove;
        const double bound = GetEntryPriceBound(p, c.IsSell, c.IsStop, above);
        ExpectBound(c, bound, above, 0.0001);
    }
}

TEST(Products, StopAndLimitBoundsOfEverySide)
{
    TProductItem p;
    p.Digit = 4;
    p.dUnit = 0.0001;
    p.Bid = 0.8864;
    p.Ask = 0.8866;
    p.StopPips = 30;
    p.LimitPips = 20;
    const BoundCase cases[] = {
        {true, true, 0.8896, true},   // sell stop: ask + 30 points, at or above
        {true, false, 0.8846, false}, // sell limit: ask - 20 points, at or below
        {false, true, 0.8834, false}, // buy stop: bid - 30 points, at or below
        {false, false, 0.8884, true}, // buy limit: bid + 20 points, at or above
    };
    for (const BoundCase &c : cases) {
        bool above = !c.MustBeAbove;
        const double bound = GetStopLimitBound(p, c.IsSell, c.IsStop, above);
        ExpectBound(c, bound, above, 0.0001);
    }
}

TEST(Products, EntryBoundOfABuyLimitAtOneHundred)
{
    TProductItem p;
    p.Digit = 2;
    p.dUnit = 0.01;
    p.Ask = 100.00;
    p.HangPips = 30;
    bool above = true;
    const double bound = GetEntryPriceBound(p, false, false, above);
    EXPECT_EQ(bound, 99.70);
    EXPECT_FALSE(above);
    EXPECT_TRUE(PriceSatisfiesBound(99.70, bound, above));
    EXPECT_FALSE(PriceSatisfiesBound(99.71, bound, above));
}

TEST(Products, ServerValuesWithoutAPointSizeGiveTheMarketAsBound)
{
    for (double unit :
         {0.0, -0.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TProductItem p;
        p.Digit = 2;
        p.dUnit = unit;
        p.Bid = 99.98;
        p.Ask = 100.00;
        p.HangPips = 30;
        p.StopPips = 30;
        bool above = false;
        EXPECT_EQ(GetEntryPriceBound(p, false, true, above), 100.00) << unit;
        EXPECT_EQ(GetStopLimitBound(p, false, true, above), 99.98) << unit;
        EXPECT_EQ(p.PointSize(), 0.0);
    }
}

TEST(CompParams, SymbolsOfACompanyWithoutEntriesAreAllowed)
{
    TCompParams params;
    auto add = [&params](const QByteArray &comp, const QByteArray &symbol, qint32 canTrade) {
        TCompParamItem *e = params.Add();
        e->CompId = comp;
        e->Symbol = symbol;
        e->CanTrade = canTrade;
    };
    add("C1", "EURUSD", 2);
    add("C1", "USDJPY", 1);
    add("C1", "GBPUSD", 0);
    add("c1", "gbpusd", 1); // a later entry does not count
    add("C2", "XAUUSD", 0);

    struct Case
    {
        const char *Comp, *Symbol;
        bool Allowed;
    };
    const Case cases[] = {
        {"C9", "EURUSD", true},                           // no entries for the company
        {"C1", "EURUSD", false},                          // CanTrade 2
        {"C1", "USDJPY", true},  {"c1", "gbpusd", false}, // first match decides, case ignored
        {"C1", "XAUUSD", true},                           // the entry is another company's
        {"C2", "XAUUSD", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(params.IsSymbolAllowed(c.Comp, c.Symbol), c.Allowed) << c.Comp << " " << c.Symbol;

    TCompParamItem *item = nullptr;
    EXPECT_TRUE(params.Find("C1", "USDJPY", item));
    EXPECT_EQ(item, params.Items(1));
    EXPECT_FALSE(params.Find("C2", "USDJPY", item));
    EXPECT_EQ(item, nullptr);
}

} // namespace
