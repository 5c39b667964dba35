// The newest bar alone: after a change of the newest bar only, an engine brings only the
// newest values up to date, and every value must be bit for bit what a whole run gives.

#include "terminal/charts/formula/gs.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char *, 7> InputNames = {"date", "time", "open", "high", "low", "close", "vol"};

// Prices with the values that need care: signed zeros and repeats, and with nonFinite also
// NaN and infinities (which, once in, stay in every recursive result: hence streams without).
double RandomPrice(std::mt19937 &rng, double previous, bool nonFinite)
{
    std::uniform_int_distribution<int> pick(nonFinite ? 0 : 3, 39);
    switch (pick(rng)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return 0.0;
    case 4: return -0.0;
    case 5:
    case 6:
    case 7: return previous;
    default: return std::uniform_real_distribution<double>(-5.0, 120.0)(rng);
    }
}

struct Bar
{
    std::array<double, InputNames.size()> Values{};
};

Bar RandomBar(std::mt19937 &rng, int index, const Bar &previous, bool nonFinite)
{
    Bar bar;
    bar.Values[0] = 20240101 + index;
    bar.Values[1] = 930;
    for (size_t k = 2; k < InputNames.size(); ++k)
        bar.Values[k] = RandomPrice(rng, previous.Values[k], nonFinite);
    return bar;
}

void Append(TGS &gs, const Bar &bar, bool append)
{
    for (size_t k = 0; k < InputNames.size(); ++k)
        gs.AppendValue(InputNames[k], append, bar.Values[k]);
}

// Every computed series, output and constant of the two engines, compared bit for bit.
::testing::AssertionResult SameResults(const TGS &mine, const TGS &whole)
{
    const SeriesList &a = mine.CalcSeries();
    const SeriesList &b = whole.CalcSeries();
    if (a.Size() != b.Size())
        return ::testing::AssertionFailure() << a.Size() << " computed series, whole run " << b.Size();
    for (int s = 0; s < a.Size(); ++s) {
        const Tbian *x = a.At(s);
        const Tbian *y = whole.FindSeries(x->Name());
        if (!y || x->Count() != y->Count())
            return ::testing::AssertionFailure() << x->Name() << ": not the whole run's series";
        for (int i = 0; i < x->Count(); ++i) {
            // Every bit counts (a zero's sign too), except a NaN's sign and payload: the
            // compiler may order the operands of an addition either way, which only they show.
            const bool bothNaN = std::isnan(x->Value(i)) && std::isnan(y->Value(i));
            if (!bothNaN && std::bit_cast<uint64_t>(x->Value(i)) != std::bit_cast<uint64_t>(y->Value(i)))
                return ::testing::AssertionFailure() << x->Name() << " bar " << i << " of " << x->Count() << ": "
                                                     << x->Value(i) << ", whole run " << y->Value(i);
        }
    }
    if (mine.Outputs() != whole.Outputs() || mine.Consts() != whole.Consts())
        return ::testing::AssertionFailure() << "outputs or constants differ";
    return ::testing::AssertionSuccess();
}

struct LastBarCase
{
    const char *Program;
    bool Allowed;
};

// Follows a random stream of changes to the newest bar and of new bars with two engines: one
// takes the newest-bar path wherever it is offered, the other always runs whole.
void FollowStream(const LastBarCase &c, unsigned seed, bool nonFinite)
{
    std::mt19937 rng(seed);
    TGS mine;
    TGS whole;
    std::vector<Bar> bars(1);
    const int start = std::uniform_int_distribution<int>(1, 70)(rng);
    for (int i = 0; i < start; ++i) {
        bars.push_back(RandomBar(rng, i, bars.back(), nonFinite));
        Append(mine, bars.back(), true);
        Append(whole, bars.back(), true);
    }
    ASSERT_TRUE(mine.Compile(c.Program)) << mine.ErrorText();
    ASSERT_TRUE(whole.Compile(c.Program));
    ASSERT_EQ(mine.Run(), static_cast<int>(mine.Code().size())) << c.Program;
    whole.Run();
    ASSERT_TRUE(SameResults(mine, whole));

    int lastBarRuns = 0;
    for (int step = 0; step < 300; ++step) {
        const bool newBar = std::uniform_int_distribution<int>(0, 9)(rng) < 3;
        const int changes = newBar ? 1 : std::uniform_int_distribution<int>(1, 3)(rng);
        for (int k = 0; k < changes; ++k) {
            const Bar bar = RandomBar(rng, static_cast<int>(bars.size()), bars.back(), nonFinite);
            Append(mine, bar, newBar);
            Append(whole, bar, newBar);
        }
        const int n = mine.BarCount();
        const bool took = mine.RunLastBar();
        if (newBar) {
            ASSERT_FALSE(took) << c.Program << ": a new bar needs the whole run";
        } else {
            ASSERT_EQ(took, c.Allowed && n >= 2) << c.Program << " step " << step;
        }
        if (!took)
            mine.Run();
        else
            ++lastBarRuns;
        whole.Run();
        ASSERT_TRUE(SameResults(mine, whole)) << c.Program << " step " << step << (took ? " (newest bar)" : "");
    }
    if (c.Allowed) {
        EXPECT_GT(lastBarRuns, 100) << c.Program;
    }
}

// The program with letters and digits only: the name also serves as a test filter, where
// ":", "*" and "-" have a meaning of their own. The failure messages carry the program as is.
void PrintTo(const LastBarCase &c, std::ostream *os)
{
    for (const char *p = c.Program; *p; ++p)
        *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class LastBarStream : public ::testing::TestWithParam<LastBarCase>
{};

TEST_P(LastBarStream, EqualsAWholeRunBitForBit)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        FollowStream(GetParam(), seed, seed > 4);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, LastBarStream,
    ::testing::Values(
        // Windows of a fixed length.
        LastBarCase{"MA1:MA(CLOSE,5);MA2:MA(C,1);MA3:MA(C,4);MA4:MA(C,60);", true},
        LastBarCase{"M1:=INPUT(1,250,5,7);M2:=3;MA1:MA(CLOSE,M1);MA2:MA(MA(H,M2),M1);", true},
        // Two indicators in one pane: the same parameter names, each read before it is set again.
        LastBarCase{"M1:=INPUT(1,250,5,5);MA1:MA(CLOSE,M1);M1:=INPUT(2,250,12,12);EXP1:EMA(CLOSE,M1);M2:=M1;"
                    "EXP2:EMA(C,M2);M2:=3;A:SUM(C,M2);",
                    true},
        // Drawing records name series brought up to date by their own statements.
        LastBarCase{"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:=(DIF-DEA)*2;COLORSTICK(MACD,COLORRED,"
                    "COLORCYAN);STICKLINE(C>O,O,C,2,0);",
                    true},
        LastBarCase{"A:SUM(C,7);B:SUM(V,1);D:SUM(C,-1);E:SUM(C,100);", true},
        LastBarCase{"A:REF(C,0);B:REF(C,3);D:REF(C,-2);E:REF(MA(C,3),2);", true},
        LastBarCase{"A:HHV(H,5);B:LLV(L,0);D:HHV(C,-1);E:LLV(C,200);F:LLV(C,-4);G:HHV(H-L,9);", true},
        LastBarCase{"A:COUNT(C>O,5);B:COUNT(C,0);D:COUNT(C,-2);E:COUNT(H>REF(H,1),1);", true},
        // Results that follow their own previous value.
        LastBarCase{"A:EMA(C,1);B:EMA(C,2);D:EMA(C,5);E:EXPMA(C,0);F:EMA(C,-1);G:EMA(C,-3);I:EMA(C,26);", true},
        LastBarCase{"DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIFF,9);MACD:(DIFF-DEA)*2,COLORSTICK;", true},
        LastBarCase{"A:DMA(C,0.3);B:DMA(V,1.5);D:SMA(C,5,1);E:SMA(C,0,1);F:SUM(C,0);", true},
        LastBarCase{"N:=9;RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);"
                    "J:3*K-2*D;",
                    true},
        // Bar by bar.
        LastBarCase{"A:ABS(C-O);B:MAX(H,L);D:MIN(C,O);E:IF(C>O,H,L);F:CROSS(C,MA(C,5));G:SQRT(C)+LOG(V)+NOT(C);", true},
        LastBarCase{"A:C/O;B:C>=O&C<O;D:C=O|C<=O;E:MOD(V,3)+POW(C,2);F:INTPART(C)*SGN(O-C);G:=C;GG:G+1;", true},
        // A whole run each time: looking ahead, over all bars, unbounded counts, a period read
        // from a series, drawing, a name written twice.
        LastBarCase{"A:XMA(C,5);", false}, LastBarCase{"A:MA(C,0);", false}, LastBarCase{"A:WMA(C,5);", false},
        LastBarCase{"A:BARSLAST(C>O);", false}, LastBarCase{"A:FILTER(C>O,3);", false},
        LastBarCase{"A:MA(C,V);", false}, LastBarCase{"A:STD(C,5);", false}, LastBarCase{"A:HHVBARS(H,5);", false},
        LastBarCase{"X:=C*2;A:MA(X,3);X:=X+1;", false}, LastBarCase{"A:SLOPE(C,4);", false}));

TEST(LastBar, OnlyAfterACompleteRunOverTheSameBarsAndProgram)
{
    TGS gs;
    const std::array<double, 3> closes = {10, 11, 12};
    gs.AddValues("close", closes.data(), 3);
    ASSERT_TRUE(gs.Compile("A:MA(C,2);"));
    gs.AppendValue("close", false, 13);
    EXPECT_TRUE(gs.RunLastBar());
    EXPECT_EQ(gs.FindSeries("a")->Value(2), 12);

    // A load of bars, however few, may change any bar.
    gs.AddValues("close", closes.data(), 0);
    gs.AddValues("close", closes.data(), 1);
    EXPECT_FALSE(gs.RunLastBar());
    ASSERT_EQ(gs.Run(), 1);
    EXPECT_TRUE(gs.RunLastBar());

    // An edited program, another first bar, cleared data: whole runs.
    gs.Code()[0] = "A:MA(C,3)";
    EXPECT_FALSE(gs.RunLastBar());
    ASSERT_EQ(gs.Run(), 1);
    gs.SetStartBar(1);
    EXPECT_FALSE(gs.RunLastBar());
    ASSERT_EQ(gs.Run(), 1);
    EXPECT_TRUE(gs.RunLastBar());
    gs.ClearData();
    gs.AddValues("close", closes.data(), 3);
    EXPECT_FALSE(gs.RunLastBar());

    // An engine that shares its data keeps it when it clears; its results are gone all the same.
    TGS parent;
    parent.AddValues("close", closes.data(), 3);
    TGS pane(&parent);
    ASSERT_TRUE(pane.Compile("A:SUM(C,0);"));
    pane.ClearData();
    parent.AppendValue("close", false, 20);
    EXPECT_FALSE(pane.RunLastBar());

    // A run that stopped at a statement leaves nothing to build on.
    TGS broken;
    broken.AddValues("close", closes.data(), 3);
    ASSERT_TRUE(broken.Compile("A:MA(C,2);B:MA(FOO,2);"));
    EXPECT_FALSE(broken.RunLastBar());
}

} // namespace
