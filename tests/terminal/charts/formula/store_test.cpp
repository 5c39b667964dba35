// The series store: series blocks, lookups with aliases and derived series, data input with
// its capacity rule, shared data, the function table and the price adjustment.

#include "formulafixture.h"

#include "terminal/charts/formula/bian.h"
#include "terminal/charts/formula/funclist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace formulatest;

namespace {

// The refusal tests below compare this text exactly with ErrorText(), so rewording it in the store
// breaks them. The count they reach before it appears is 19999 values.
const char *const CapacityMessage = "数据长度大于 15000 溢出!";

std::vector<double> Filled(int n, double v)
{
    return std::vector<double>(static_cast<size_t>(n), v);
}

TEST(Tbian, BehavesLikeAZeroFilledFixedBlock)
{
    Tbian s("x", 3);
    EXPECT_EQ(s.Value(0), 0.0);
    // The count is 3 here, yet index 19999 reads as 0.0: access is bounded by the fixed block, not
    // by the count.
    EXPECT_EQ(s.Value(19999), 0.0);
    s.SetValue(5, 7.5);
    EXPECT_EQ(s.Value(5), 7.5);
    EXPECT_EQ(s.Value(4), 0.0);
    // Writes and reads outside the block are ignored rather than faulting.
    s.SetValue(20000, 1.0);
    s.SetValue(-1, 1.0);
    EXPECT_EQ(s.Value(20000), 0.0);
    EXPECT_EQ(s.Value(-1), 0.0);
    // Lowering the count keeps the stored values.
    s.SetCount(10);
    s.SetCount(2);
    EXPECT_EQ(s.Value(5), 7.5);
    // A count above the block size is cut down to Capacity instead of making the block grow.
    s.SetCount(30000);
    EXPECT_EQ(s.Count(), Tbian::Capacity);
}

TEST(Tbian, AssignAndSetValues)
{
    const double v[] = {1, 2, 3};
    Tbian a("a", 0);
    a.SetValues(v, 3);
    Tbian b("b", 0);
    b.SetValue(7, 9);
    // Takes over the name, the count and the values below that count. Index 7 lies past the new
    // count of 3, so the 9 written before survives.
    b.Assign(a);
    EXPECT_EQ(b.Name(), "a");
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Value(2), 3);
    EXPECT_EQ(b.Value(7), 9); // beyond the count the block keeps what it held
}

TEST(Tbian, IndexOfHalvesAndAlwaysEnds)
{
    const double v[] = {1, 3, 5, 7, 9, 11, 13};
    Tbian s("d", 0);
    s.SetValues(v, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.IndexOf(v[i]), i);
    // The missing values lie below, between and above the stored ones. NaN compares false with
    // everything, so the search must still narrow its range when no comparison holds.
    for (double missing : {0.0, 2.0, 8.0, 14.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(s.IndexOf(missing), -1) << missing;
    EXPECT_EQ(Tbian("e", 0).IndexOf(1.0), -1);

    // Unsorted and repeated values must not hang the search either.
    const double messy[] = {5, 5, 1, 9, 5, 0};
    // Halving needs ascending values, so the index found here is unspecified and thrown away; the
    // test passes as long as each call returns.
    s.SetValues(messy, 6);
    for (double x : {5.0, 1.0, 9.0, 0.0, 4.0})
        (void)s.IndexOf(x);
}

TEST(SeriesStore, BarCountFollowsTheFirstInputSeries)
{
    TGS gs;
    EXPECT_EQ(gs.BarCount(), 0);
    // NewSeries makes a computed series, which does not count as bars however long it is.
    gs.NewSeries("x", 50);
    EXPECT_EQ(gs.BarCount(), 0);
    const std::vector<double> hundred = Filled(100, 1.0);
    gs.AddValues("Close", hundred.data(), 100);
    // A later input series of 90 values leaves the bar count at the 100 of the first one.
    gs.AddValues("vol", hundred.data(), 90);
    EXPECT_EQ(gs.BarCount(), 100);
    EXPECT_EQ(gs.FindSeries("CLOSE"), gs.FindSeries("close"));
}

TEST(SeriesStore, AliasesAndCloseStandingInForMissingPrices)
{
    TGS gs;
    const double v[] = {1, 2};
    Tbian *close = gs.AddValues("close", v, 2);
    EXPECT_EQ(gs.GetSeries("C"), close);
    EXPECT_EQ(gs.GetSeries("HIGH"), close);
    EXPECT_EQ(gs.GetSeries("h"), close);
    EXPECT_EQ(gs.GetSeries("open"), close);
    EXPECT_EQ(gs.GetSeries("vol"), nullptr);
    EXPECT_EQ(gs.GetSeries("v"), nullptr);
    Tbian *high = gs.AddValues("high", v, 2);
    EXPECT_EQ(gs.GetSeries("H"), high);
    EXPECT_EQ(gs.FindSeries("h"), nullptr); // the exact lookup knows no aliases
}

TEST(SeriesStore, DerivedDateAndTimeSeries)
{
    TGS gs;
    const double dates[] = {20240107, 20240102, 20240113, 19901219, 20000229, 20230231};
    const double times[] = {1000, 930, 1459, 0, 2359, 1130};
    gs.AddValues("date", dates, 6);
    gs.AddValues("time", times, 6);
    // Weekdays count from Sunday as 1 to Saturday as 7: 20240107 is a Sunday, 20240113 a Saturday.
    // 20230231 is no calendar date and gives 0.
    EXPECT_TRUE(SeriesNear(Values(gs, "week"), {1, 3, 7, 4, 3, 0}));
    // Days since 19901219, which is itself 0; 20000229 is 3359 days later. The impossible date
    // also gives 0, so 0 alone does not tell the two apart.
    EXPECT_TRUE(SeriesNear(Values(gs, "datetoday"), {12072, 12067, 12078, 0, 3359, 0}));
    // Year, month and day are cut from the digits without a calendar check, so 20230231 still
    // yields 2023, 2 and 31.
    EXPECT_TRUE(SeriesNear(Values(gs, "year"), {2024, 2024, 2024, 1990, 2000, 2023}));
    EXPECT_TRUE(SeriesNear(Values(gs, "month"), {1, 1, 1, 12, 2, 2}));
    EXPECT_TRUE(SeriesNear(Values(gs, "day"), {7, 2, 13, 19, 29, 31}));
    EXPECT_TRUE(SeriesNear(Values(gs, "hour"), {10, 9, 14, 0, 23, 11}));
    EXPECT_TRUE(SeriesNear(Values(gs, "minute"), {0, 30, 59, 0, 59, 30}));
    // Minutes from 9:30, that is hour * 60 + minute - 570: 1459 gives 899 - 570 = 329, and
    // midnight gives -570. Times before the open go negative and are not clamped.
    EXPECT_TRUE(SeriesNear(Values(gs, "fromopen"), {30, 0, 329, -570, 869, 120}));

    // Made once: bars added later do not reach a derived series made before.
    const double more[] = {20240108};
    gs.AddValues("date", more, 1);
    EXPECT_EQ(gs.GetSeries("year")->Count(), 6);
    EXPECT_EQ(gs.GetSeries("YEAR"), gs.FindSeries("year"));
    // ... until the computed series are dropped.
    gs.ClearProgram();
    EXPECT_EQ(gs.GetSeries("year")->Count(), 7);
}

TEST(SeriesStore, DerivedSeriesNeedTheirSource)
{
    TGS gs;
    const double v[] = {1};
    gs.AddValues("close", v, 1);
    EXPECT_EQ(gs.GetSeries("year"), nullptr);
    EXPECT_EQ(gs.GetSeries("hour"), nullptr);
    EXPECT_EQ(gs.GetSeries("nonsense"), nullptr);
}

TEST(SeriesStore, DerivedSeriesSurviveNonsenseDates)
{
    TGS gs;
    // None of these is a usable date, and converting NaN or 1e300 to an integer type is undefined
    // in C++, so range has to be checked before conversion. Only the length is asserted: one value
    // for each bar, whatever it is.
    const double dates[] = {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, -20240107, 99999999, 0};
    gs.AddValues("date", dates, 6);
    for (const char *name : {"week", "datetoday", "year", "month", "day"})
        EXPECT_EQ(Values(gs, name).size(), 6u) << name;
}

TEST(SeriesStore, NewSeriesReusesAnyFoundSeriesAndKeepsItsValues)
{
    TGS gs;
    const double v[] = {1, 2, 3};
    Tbian *close = gs.AddValues("close", v, 3);
    // The name is resolved through the aliases first, so "C" returns the input series itself and
    // changes its count. The third value stays in the block behind the shorter count.
    EXPECT_EQ(gs.NewSeries("C", 2), close);
    EXPECT_EQ(close->Count(), 2);
    EXPECT_EQ(close->Value(2), 3);

    Tbian *x = gs.NewSeries("X", 3);
    EXPECT_EQ(gs.FindSeries("x"), x);
    // Only "X" was created; the request for "C" added nothing to the computed series.
    EXPECT_EQ(gs.CalcSeries().Size(), 1);
    x->SetValue(1, 5);
    // A reused series is not zeroed. Code that fills it must write every bar it relies on, or
    // values of an earlier use show through.
    EXPECT_EQ(gs.NewSeries("x", 3)->Value(1), 5);
}

TEST(SeriesStore, AppendValueCapacity)
{
    TGS gs;
    // The flag chooses between a new bar (true) and overwriting the last one (false). Overwriting
    // an empty series has no last value, so it appends.
    EXPECT_EQ(gs.AppendValue("close", false, 4.0)->Count(), 1); // an empty series takes the value
    EXPECT_EQ(gs.AppendValue("close", false, 5.0)->Count(), 1); // then the last one is replaced
    EXPECT_EQ(gs.FindSeries("close")->Value(0), 5.0);

    // 1 + 19997 = 19998 bars, leaving room for exactly one more. The append after that is refused,
    // sets the error text and leaves the last value at 2.0.
    const std::vector<double> many = Filled(19997, 1.0);
    gs.AddValues("close", many.data(), 19997);
    ASSERT_EQ(gs.BarCount(), 19998);
    gs.AppendValue("close", true, 2.0);
    EXPECT_EQ(gs.BarCount(), 19999);
    EXPECT_EQ(gs.ErrorText(), "");
    gs.AppendValue("close", true, 3.0);
    EXPECT_EQ(gs.BarCount(), 19999);
    EXPECT_EQ(gs.ErrorText(), CapacityMessage);
    EXPECT_EQ(gs.FindSeries("close")->Value(19998), 2.0);
}

TEST(SeriesStore, AddValuesCapacity)
{
    TGS gs;
    const std::vector<double> many = Filled(20000, 1.0);
    const double one[] = {1.0};
    gs.AddValues("close", one, 1);
    // 1 + 19999 = 20000 is over the limit, so the whole block is refused; no part of it is stored
    // and the existing series comes back unchanged.
    EXPECT_EQ(gs.AddValues("close", many.data(), 19999)->Count(), 1);
    EXPECT_EQ(gs.ErrorText(), CapacityMessage);

    // Cleared by hand, so that the empty text after the next call shows that a successful input
    // reports nothing.
    gs.SetErrorText("");
    // 1 + 19998 = 19999 just fits.
    EXPECT_EQ(gs.AddValues("close", many.data(), 19998)->Count(), 19999);
    EXPECT_EQ(gs.ErrorText(), "");
    EXPECT_EQ(gs.AddValues("close", many.data(), 2)->Count(), 19999);
    EXPECT_EQ(gs.ErrorText(), CapacityMessage);

    gs.SetErrorText("");
    // A first load of 19999 values is refused, although an existing series may grow to that total.
    // The result is null here, and no empty series is left under the name.
    EXPECT_EQ(gs.AddValues("fresh", many.data(), 19999), nullptr);
    EXPECT_EQ(gs.ErrorText(), CapacityMessage);
    EXPECT_EQ(gs.FindSeries("fresh"), nullptr);
}

TEST(SeriesStore, DataInputGoesToInputSeriesOnly)
{
    // A computed series that happens to carry the name does not swallow the input.
    TGS gs;
    const double d[] = {20240107};
    gs.AddValues("date", d, 1);
    ASSERT_NE(gs.GetSeries("week"), nullptr);
    const double w[] = {42};
    // The lookup above has already made a computed "week" from the date. The input gets a series
    // of its own, and GetSeries then prefers it to the computed one.
    Tbian *week = gs.AddValues("week", w, 1);
    EXPECT_EQ(gs.DataSeries().Find("week"), week);
    EXPECT_EQ(gs.GetSeries("week")->Value(0), 42);
}

TEST(SeriesStore, ClearProgramAndClearData)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("TECHNAME:=T;X:=C+1;Y:X,COLORRED"));
    e.gs.SetTitle("title");
    EXPECT_FALSE(e.gs.Outputs().empty());

    // Drops the bars and everything a run produced, but not the compiled program, so loading bars
    // again is enough to run it.
    e.gs.ClearData();
    EXPECT_EQ(e.gs.BarCount(), 0);
    EXPECT_EQ(e.gs.CalcSeries().Size(), 0);
    EXPECT_TRUE(e.gs.Outputs().empty());
    EXPECT_EQ(e.gs.TechName(), "");
    EXPECT_EQ(e.gs.Title(), "");
    EXPECT_EQ(e.gs.Code().size(), 3u); // the program stays

    LoadTenBars(e.gs);
    // The result matches the three compiled statements, including those that only assign.
    EXPECT_EQ(e.gs.Run(), 3);
    e.gs.ClearProgram();
    EXPECT_TRUE(e.gs.Code().empty());
    EXPECT_TRUE(e.gs.SourceLines().empty());
    EXPECT_TRUE(e.gs.Consts().empty());
    EXPECT_EQ(e.gs.DrawK(), -1);
    EXPECT_EQ(e.gs.BarCount(), 10);
    // Without a program Run reports -1, even though the ten bars are still loaded.
    EXPECT_EQ(e.gs.Run(), -1);
}

TEST(SeriesStore, ChildEnginesShareTheParentsData)
{
    TGS parent;
    LoadTenBars(parent);
    parent.SetFinanceInfo(TArrayOfSingle(101, 0.0f));
    {
        // The child uses the parent's input series, not copies. The inner scope destroys it first,
        // and the bar count checked afterwards shows that this leaves the parent's data alone.
        TGS child(&parent);
        EXPECT_TRUE(child.SharedData());
        EXPECT_EQ(child.BarCount(), 10);
        EXPECT_EQ(child.GetSeries("close"), parent.GetSeries("close"));
        EXPECT_EQ(child.FinanceInfo().size(), 101u);
        ASSERT_TRUE(child.Compile("X:C*2"));
        EXPECT_EQ(parent.FindSeries("x"), nullptr); // computed series stay with each engine

        // Data fed to the parent later is seen by the child.
        parent.AppendValue("date", true, 20240116);
        EXPECT_EQ(child.BarCount(), 11);

        // Clearing through a child must not empty the series it shares, or every engine on the
        // same parent would lose its bars.
        child.ClearData();
        EXPECT_EQ(parent.BarCount(), 11);
        EXPECT_EQ(child.BarCount(), 11);
    }
    EXPECT_EQ(parent.BarCount(), 11);
}

TEST(FunctionTable, RegistersTheBuiltInNamesInOrder)
{
    TGS gs;
    const TFunclist &f = gs.Funcs();
    ASSERT_EQ(f.Names().size(), 113u);
    EXPECT_EQ(f.Names().front(), "drawk");
    EXPECT_EQ(f.Names()[3], "indexa");
    EXPECT_EQ(f.Names()[32], "fromopen");
    EXPECT_EQ(f.Names()[33], "barslastcount");
    EXPECT_EQ(f.Names().back(), "trough");
    // Slots 0 to 32, up to "fromopen", hold names without a handler. Inserting a name among them
    // shifts the slots checked above.
    for (int slot = 0; slot < 33; ++slot)
        EXPECT_EQ(f.Handler(slot), nullptr) << f.Names()[static_cast<size_t>(slot)];
    EXPECT_EQ(f.Find(""), nullptr);
    EXPECT_EQ(f.Find("close"), nullptr);
    EXPECT_EQ(f.Find("nosuch"), nullptr);
    EXPECT_NE(f.Find("STICKLINE"), nullptr);
    for (const std::string &info : f.Infos())
        EXPECT_EQ(info, "");
}

TEST(FunctionTable, DuplicatesAreShownAndTheTableIsCapped)
{
    TFunclist f;
    std::vector<std::string> shown;
    f.SetMessageSink([&](const std::string &t) { shown.push_back(t); });
    auto handler = [](TGS &, const std::string &, const std::string &, const FuncArgs &) { return true; };
    f.Add("ma", "", handler);
    // Names clash regardless of case. The null handler makes the outcome visible: had it replaced
    // the first one, Find would return null.
    f.Add("MA", "", nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"函数表已存在:MA"});
    EXPECT_NE(f.Find("ma"), nullptr); // the first registration stays

    // Together with "ma" this makes 501 names, more than MaxNames, so the last ones, "f499" among
    // them, are dropped.
    for (int i = 0; i < 500; ++i)
        f.Add("f" + std::to_string(i), "", handler);
    EXPECT_EQ(f.Names().size(), static_cast<size_t>(TFunclist::MaxNames));
    EXPECT_EQ(shown.size(), 1u); // the extra names are dropped silently
    EXPECT_EQ(f.Find("f499"), nullptr);
}

// Price adjustment over four bars with one event on bar 2: cash 1, bonus 5 per ten shares,
// no rights: shift = (0 - 1) / 10 = -0.1, scale = 1 + 0.5 = 1.5.
class Adjustment : public ::testing::Test
{
protected:
    // All four price series get the same values, so one expected list serves each of them. The
    // second SetExRights call replaces the first list; were it added instead, the cash would be
    // counted twice.
    void SetUp() override
    {
        const double dates[] = {20240102, 20240103, 20240104, 20240105};
        const double prices[] = {10, 11, 12, 13};
        gs.AddValues("date", dates, 4);
        for (const char *name : {"open", "high", "low", "close"})
            gs.AddValues(name, prices, 4);
        ExRightItem e;
        e.Flag = 1;
        e.Date = 20240104;
        e.Cash = 1;
        gs.SetExRights({e});
        e.Bonus = 5;
        gs.SetExRights({e});
        ASSERT_TRUE(gs.Compile("X:C*1"));
    }

    // Computed in float, in this order, because the tests compare with tolerance 0 and a double
    // result would round differently. For 10: (10 - 0.1) / 1.5 = 6.6.
    static double Forward(double v) { return static_cast<float>((static_cast<float>(v) + -0.1f) / 1.5f); }
    // Subtracting the negative shift adds 0.1: 12 becomes 12 * 1.5 + 0.1 = 18.1.
    static double Backward(double v) { return static_cast<float>(static_cast<float>(v) * 1.5f - -0.1f); }

    TGS gs;
};

TEST_F(Adjustment, ForwardAdjustsTheBarsBeforeTheEventOnce)
{
    const std::vector<double> forward = {Forward(10), Forward(11), 12, 13};
    EXPECT_TRUE(gs.SetAdjustMode(qsBefore));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), forward, 0));
    EXPECT_TRUE(SeriesNear(Values(gs, "high"), forward, 0));
    EXPECT_TRUE(SeriesNear(Values(gs, "x"), forward, 0)); // the program ran on the new prices
    // Setting the same mode again starts from the unadjusted prices. Adjusting the adjusted ones
    // would turn 6.6 into about 4.33.
    EXPECT_TRUE(gs.SetAdjustMode(qsBefore));
    EXPECT_TRUE(SeriesNear(Values(gs, "open"), forward, 0));
    // Recompiling drops the computed series but not the unadjusted copies.
    ASSERT_TRUE(gs.Compile("Y:C+0"));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), forward, 0));
    EXPECT_TRUE(gs.SetAdjustMode(qsNone));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), {10, 11, 12, 13}, 0));
    EXPECT_EQ(gs.AdjustMode(), qsNone);
}

TEST_F(Adjustment, BackwardAdjustsFromTheEventToTheLastBar)
{
    EXPECT_TRUE(gs.SetAdjustMode(qsBack));
    // The event's own bar is adjusted here, whereas forward adjustment leaves it as it is.
    EXPECT_TRUE(SeriesNear(Values(gs, "low"), {10, 11, Backward(12), Backward(13)}, 0));
    // Switching directly between the modes also starts from the unadjusted prices, with no qsNone
    // needed in between.
    EXPECT_TRUE(gs.SetAdjustMode(qsBefore));
    EXPECT_TRUE(SeriesNear(Values(gs, "low"), {Forward(10), Forward(11), 12, 13}, 0));
}

TEST_F(Adjustment, RunAppliesTheModeOnceAndKeepsOneSetOfRecords)
{
    gs.SetAdjustMode(qsNone);
    ASSERT_TRUE(gs.Compile("A:C;B:O"));
    // Ask for forward prices through the mode the next run applies.
    gs.SetAdjustMode(qsBefore);
    gs.SetAdjustMode(qsNone);
    EXPECT_EQ(gs.Run(), 2);
    // Still one record for each of A and B after the mode changes and the run; results are
    // replaced, not added up.
    EXPECT_EQ(gs.Outputs().size(), 2u);
}

TEST_F(Adjustment, EventsThatDoNotApply)
{
    ExRightItem e;
    e.Flag = 1;
    e.Cash = 5;
    e.Date = 20991231; // not among the bars
    gs.SetExRights({e});
    EXPECT_FALSE(gs.SetAdjustMode(qsBefore));
    // No bar comes before bar 0, so an event there adjusts nothing, not even backward.
    e.Date = 20240102; // bar 0
    gs.SetExRights({e});
    EXPECT_FALSE(gs.SetAdjustMode(qsBack));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), {10, 11, 12, 13}, 0));
    // False means that no price was changed; the requested mode is stored all the same.
    EXPECT_EQ(gs.AdjustMode(), qsBack);

    gs.SetExRights({});
    EXPECT_FALSE(gs.SetAdjustMode(qsBefore));
    EXPECT_EQ(gs.AdjustMode(), qsBefore);
}

TEST(AdjustmentInput, LiveBarsAfterAdjustingAreKeptByTheUnadjustedCopy)
{
    TGS gs;
    const double dates[] = {20240102, 20240103, 20240104};
    const double prices[] = {10, 11, 12};
    gs.AddValues("date", dates, 3);
    for (const char *name : {"open", "high", "low", "close"})
        gs.AddValues(name, prices, 3);
    ExRightItem e;
    e.Flag = 1;
    e.Date = 20240103;
    e.Bonus = 10; // scale 2, shift 0
    gs.SetExRights({e});
    ASSERT_TRUE(gs.SetAdjustMode(qsBefore));
    // Adjusting has turned bar 0 into 5. The new bar and its correction from 14 to 15 must reach
    // the unadjusted copy too, or returning to qsNone would lose them.
    gs.AppendValue("date", true, 20240105);
    gs.AppendValue("close", true, 14);
    gs.AppendValue("close", false, 15);
    ASSERT_TRUE(gs.SetAdjustMode(qsNone));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), {10, 11, 12, 15}, 0));
}

TEST(AdjustmentInput, APriceSeriesStandingInForAnotherIsAdjustedOnce)
{
    TGS gs;
    const double dates[] = {20240102, 20240103};
    const double close[] = {10, 20};
    gs.AddValues("date", dates, 2);
    gs.AddValues("close", close, 2); // no open, high or low: close stands in for them
    ExRightItem e;
    e.Flag = 1;
    e.Date = 20240103;
    e.Bonus = 10;
    gs.SetExRights({e});
    // All four price names lead to the one close series. Adjusting once per name would halve 10
    // four times, to 0.625, instead of once to 5.
    ASSERT_TRUE(gs.SetAdjustMode(qsBefore));
    EXPECT_TRUE(SeriesNear(Values(gs, "close"), {5, 20}, 0));
}

} // namespace
