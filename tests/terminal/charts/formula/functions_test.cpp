// The built-in functions over the ten-bar fixture. Expected series come from the rules of
// each function: simple ones written by hand, the others from an independent script of the
// same rules.

#include "formulafixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace formulatest;

namespace {

// Checks the formula engine's built-in functions by compiling small programs and comparing the
// series, constants, parameters and error texts they leave behind. The parameterized tests take
// one program per case, run it on a fresh engine and compare either the series x or the statement
// where the run stopped. The other tests load their own bars or several statements to pin down
// search limits, colours, parameters, in-place results and the start bar. Compile already runs the
// program, so many tests read results straight after it, and data must be loaded before that call.
// A later Run repeats the program over the results already there.
struct FunctionCase
{
    const char *Source;
    // One value per bar, oldest first, so the fixture needs ten. For X:=SMA(C,3,1) the series
    // starts from zero: bar 0 is 10.5/3 = 3.5 and bar 1 is (11 + 2*3.5)/3 = 6.
    std::vector<double> Expected;
};

// The expected values fix each function's own window rule, so a period can't be carried from one
// to another. HHV(H,2) looks at the current bar and two before it: bar 3 still shows the 12 of bar
// 1. HHVBARS gives the bar number of that high, not a distance. STD(C,5) spans four closes, and
// the bars before the first full window repeat its value. SUMBARS(V,1000) wants a sum above 1000:
// at bar 6, 350+400+250 is exactly 1000, so one more bar is taken and the answer is 3.
class Functions : public ::testing::TestWithParam<FunctionCase>
{};

// Each case gets a new engine, so no series or constant of an earlier formula can satisfy a later
// one.
TEST_P(Functions, ComputeTheirSeries)
{
    TenBarEngine e;
    // The error text is streamed only on failure; stopping here keeps the later checks from
    // reporting on a program that was never accepted.
    ASSERT_TRUE(e.gs.Compile(GetParam().Source)) << e.gs.ErrorText();
    // Run returns the number of the statement it stopped at, which equals the size of Code when it
    // got through them all. The size is read from the engine because an argument such as C>O
    // becomes a statement of its own, so one formula can count as two.
    EXPECT_EQ(e.gs.Run(), static_cast<int>(e.gs.Code().size())) << e.gs.ErrorText();
    // Series are stored under lower-case names, hence "x" for the X in the source. If the series
    // is missing, Values returns an empty vector and the comparison fails on its size. The
    // tolerance covers expected values written with ten decimals.
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), GetParam().Expected, 1e-8)) << GetParam().Source;
}

// Period and statistics families and SMA.
INSTANTIATE_TEST_SUITE_P(
    Script, Functions,
    ::testing::Values(
        FunctionCase{"X:=MA(C,3)",
                     {10.5, 10.75, 10.7666666667, 10.6666666667, 10.4666666667, 10.5333333333, 11, 11.4, 11.2666666667,
                      11.2333333333}},
        FunctionCase{"X:=MA(C,1)", {10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.6, 10.6, 11.5}},
        FunctionCase{"X:=EMA(C,3)",
                     {10.5, 11, 10.8666666667, 10.5333333333, 10.4666666667, 10.7333333333, 11.1666666667,
                      11.3833333333, 10.9916666667, 11.2458333333}},
        FunctionCase{"X:=EXPMA(C,4)",
                     {10.5, 11, 10.8666666667, 10.5333333333, 10.48, 10.688, 11.0528, 11.27168, 11.003008, 11.2018048}},
        FunctionCase{
            "X:=WMA(C,3)",
            {10.5, 10.8333333333, 10.8166666667, 10.5333333333, 10.4, 10.6666666667, 11.2, 11.5, 11.1, 11.2166666667}},
        FunctionCase{"X:=FORECAST(C,3)",
                     {10.5, 11, 10.9166666667, 10.2666666667, 10.2666666667, 10.9333333333, 11.6, 11.7, 10.7666666667,
                      11.1833333333}},
        FunctionCase{"X:=XMA(C,5)",
                     {10.7666666667, 10.625, 10.58, 10.68, 10.8, 10.96, 11.04, 11.26, 11.325, 11.2333333333}},
        FunctionCase{"X:=XMA(C,4)",
                     {10.75, 10.7666666667, 10.6666666667, 10.4666666667, 10.5333333333, 11, 11.4, 11.2666666667,
                      11.2333333333, 11.05}},
        FunctionCase{
            "X:=DMA(C,0.5)",
            {10.5, 10.75, 10.775, 10.4875, 10.44375, 10.721875, 11.1609375, 11.38046875, 10.990234375, 11.2451171875}},
        FunctionCase{"X:=SLOPE(C,3)", {10.5, 21.5, 12.92, 32.3, 32, 31.4, 31.6, 33, 34.2, 33.8}},
        FunctionCase{"X:=SLOPE(C,4)",
                     {10.5, 21.5, 12.92, 14.1666666667, 14.1666666667, 14.1333333333, 14.1333333333, 14.4,
                      14.8666666667, 14.9333333333}},
        FunctionCase{"X:=SUM(V,3)", {100, 300, 450, 650, 700, 950, 1000, 950, 730, 600}},
        FunctionCase{"X:=SUM(V,0)", {100, 300, 450, 750, 1000, 1400, 1750, 1950, 2130, 2350}},
        FunctionCase{"X:=COUNT(C>O,3)", {1, 2, 2, 1, 1, 2, 3, 2, 1, 1}},
        FunctionCase{"X:=COUNT(C>O,0)", {1, 2, 2, 2, 3, 4, 5, 5, 5, 6}},
        FunctionCase{"X:=REF(C,1)", {10.5, 10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.6, 10.6}},
        FunctionCase{"X:=REF(C,3)", {10.5, 10.5, 10.5, 10.5, 11, 10.8, 10.2, 10.4, 11, 11.6}},
        FunctionCase{"X:=HHV(H,2)", {11, 12, 12, 12, 11.5, 11.2, 11.8, 11.8, 11.8, 11.7}},
        FunctionCase{"X:=HHV(H,0)", {11, 12, 11.5, 11, 10.6, 11.2, 11.8, 11.7, 11.3, 11.5}},
        FunctionCase{"X:=LLV(L,3)", {9, 9, 9, 9, 9.8, 9.8, 9.8, 9.8, 10.3, 10.5}},
        FunctionCase{"X:=HHVBARS(H,2)", {0, 1, 1, 1, 2, 5, 6, 6, 6, 7}},
        FunctionCase{"X:=HHVBARS(H,0)", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        FunctionCase{"X:=LLVBARS(L,3)", {0, 0, 0, 0, 4, 4, 4, 4, 5, 8}},
        FunctionCase{"X:=LLVBARS(L,0)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FunctionCase{"X:=SUMBARS(V,1000)", {0, 1, 2, 3, 4, 3, 3, 3, 3, 4}},
        FunctionCase{"X:=FILTER(C>O,2)", {1, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        FunctionCase{"X:=FILTER(C>O,0)", {1, 1, 0, 0, 1, 1, 1, 0, 0, 1}},
        FunctionCase{"X:=BACKSET(C=O,2)", {0, 0, 0, 0, 0, 1, 1, 1, 0, 0}},
        FunctionCase{"X:=BACKSET(C>O,1)", {1, 1, 0, 1, 1, 1, 1, 0, 1, 1}},
        FunctionCase{"X:=STD(C,5)",
                     {0.3651483717, 0.3651483717, 0.3651483717, 0.3651483717, 0.3651483717, 0.3651483717, 0.632455532,
                      0.5744562647, 0.4898979486, 0.4856267428}},
        FunctionCase{"X:=STDP(C,5)",
                     {0.316227766, 0.316227766, 0.316227766, 0.316227766, 0.316227766, 0.316227766, 0.5477225575,
                      0.4974937186, 0.4242640687, 0.420565096}},
        FunctionCase{"X:=VAR(C,4)",
                     {0.1733333333, 0.1733333333, 0.1733333333, 0.1733333333, 0.0933333333, 0.1733333333, 0.36, 0.12,
                      0.3333333333, 0.3033333333}},
        FunctionCase{"X:=VARP(C,4)",
                     {0.1155555556, 0.1155555556, 0.1155555556, 0.1155555556, 0.0622222222, 0.1155555556, 0.24, 0.08,
                      0.2222222222, 0.2022222222}},
        FunctionCase{"X:=DEVSQ(C,5)", {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 1.2, 0.99, 0.72, 0.7075}},
        FunctionCase{"X:=AVEDEV(C,5)", {1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 2, 1.8, 1.6, 1.45}},
        FunctionCase{"X:=SMA(C,3,1)",
                     {3.5, 6, 7.6, 8.4666666667, 9.1111111111, 9.7407407407, 10.3604938272, 10.7736625514,
                      10.7157750343, 10.9771833562}}));

// Builds an expected series by applying f to each bar. A plain function pointer is enough because
// the lambdas passed in capture nothing; one with a capture would not convert.
std::vector<double> Map(const std::array<double, 10> &a, double (*f)(double))
{
    std::vector<double> out;
    for (double v : a)
        out.push_back(f(v));
    return out;
}

// Needed for the arc functions, whose argument is turned from degrees into radians before the call
// while the result is left as it is: ATAN(45) is expected to be atan(Pi/4), about 0.666.
constexpr double Pi = 3.14159265358979323846;

// One-argument and pair families, and the single functions, by hand.
INSTANTIATE_TEST_SUITE_P(
    Hand, Functions,
    ::testing::Values(FunctionCase{"X:=ABS(C-11)", {0.5, 0, 0.2, 0.8, 0.6, 0, 0.6, 0.6, 0.4, 0.5}},
                      FunctionCase{"X:=REVERSE(O)", Map(Open, [](double v) { return -v; })},
                      FunctionCase{"X:=SQRT(V)", Map(Vol, [](double v) { return std::sqrt(v); })},
                      FunctionCase{"X:=EXP(C/10)", Map(Close, [](double v) { return std::exp(v / 10); })},
                      FunctionCase{"X:=LOG(V)", Map(Vol, [](double v) { return std::log10(v); })},
                      FunctionCase{"X:=LN(V)", Map(Vol, [](double v) { return std::log10(v); })},
                      FunctionCase{"X:=SIN(90)", std::vector<double>(10, 1.0)},
                      FunctionCase{"X:=COS(60)", std::vector<double>(10, 0.5)},
                      FunctionCase{"X:=TAN(45)", std::vector<double>(10, 1.0)},
                      FunctionCase{"X:=ATAN(45)", std::vector<double>(10, std::atan(Pi / 4))},
                      FunctionCase{"X:=ASIN(30)", std::vector<double>(10, std::asin(Pi / 6))},
                      FunctionCase{"X:=ACOS(30)", std::vector<double>(10, std::acos(Pi / 6))},
                      FunctionCase{"X:=LOG(100)+LN(100)", std::vector<double>(10, 4.0)},
                      FunctionCase{"X:=NOT(C>O)", {0, 0, 1, 1, 0, 0, 0, 1, 1, 0}},
                      FunctionCase{"X:=SGN(C-O)", {1, 1, -1, -1, 1, 1, 1, 0, -1, 1}},
                      FunctionCase{"X:=FLOOR(C-11)", {-1, 0, -1, -1, -1, 0, 0, 0, -1, 0}},
                      FunctionCase{"X:=CEILING(C-11)", {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
                      FunctionCase{"X:=INTPART(C-11)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      FunctionCase{"X:=INTPART(C*-1)", {-10, -11, -10, -10, -10, -11, -11, -11, -10, -11}},
                      FunctionCase{"X:=BARSCOUNT(C)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      // The distance to the previous rising bar, not counting the bar itself.
                      FunctionCase{"X:=BARSLAST(C>O)", {0, 1, 1, 2, 3, 1, 1, 1, 2, 3}},
                      FunctionCase{"X:=BARSLAST(C=O)", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
                      // The bar number of the first rising bar before the current one.
                      FunctionCase{"X:=BARSSINCE(C<O)", {0, 0, 0, 2, 2, 2, 2, 2, 2, 2}},
                      FunctionCase{"X:=MAX(C,O)", {10.5, 11, 11, 10.8, 10.4, 11, 11.6, 11.6, 11.2, 11.5}},
                      FunctionCase{"X:=MIN(H,11.2)", {11, 11.2, 11.2, 11, 10.6, 11.2, 11.2, 11.2, 11.2, 11.2}},
                      FunctionCase{"X:=POW(2,10)", std::vector<double>(10, 1024)},
                      FunctionCase{"X:=POW(C,2)", Map(Close, [](double v) { return v * v; })},
                      FunctionCase{"X:=MOD(V,7)", {2, 4, 3, 6, 5, 1, 0, 4, 5, 3}},
                      FunctionCase{"X:=MOD(-7,3)", std::vector<double>(10, -1)},
                      FunctionCase{"X:=MOD(7.9,2)", std::vector<double>(10, 1)},
                      FunctionCase{"X:=MOD(7,0)", std::vector<double>(10, 0)},
                      // CROSS needs the left side strictly below on the bar before.
                      FunctionCase{"X:=CROSS(C,10.7)", {0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
                      FunctionCase{"X:=CROSS(C,11)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
                      FunctionCase{"X:=IF(C>O,H,L)", {11, 12, 10.2, 10, 10.6, 11.2, 11.8, 11, 10.5, 11.5}},
                      FunctionCase{"X:=IF(C>O,1,-1)", {1, 1, -1, -1, 1, 1, 1, -1, -1, 1}},
                      FunctionCase{"X:=BETWEEN(C,L,H)", {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
                      FunctionCase{"X:=BETWEEN(11,C,O)", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
                      FunctionCase{"X:=BARSLASTCOUNT(C>O)", {1, 2, 0, 0, 1, 2, 3, 0, 0, 1}},
                      FunctionCase{"X:=EXIST(C=O,3)", {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
                      FunctionCase{"X:=EXIST(C<O,1)", {0, 0, 1, 1, 0, 0, 0, 0, 1, 0}},
                      FunctionCase{"X:=DOWNNDAY(C,2)", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
                      FunctionCase{"X:=UPNDAY(C,2)", {0, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
                      FunctionCase{"X:=NDAY(C,O,2)", {0, 1, 0, 0, 0, 1, 1, 0, 0, 0}},
                      FunctionCase{"X:=NDAY(H,L,10)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
                      // EVERY marks the bar where the run has exactly N bars, from bar N on.
                      FunctionCase{"X:=EVERY(C>O,2)", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
                      FunctionCase{"X:=EVERY(C>O,1)", {0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                      FunctionCase{"X:=LAST(C>O,3,1)", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}}));

// The examples given with the function descriptions, on their own small fixtures.
TEST(FunctionExamples, OnFourCloses)
{
    TGS gs;
    const double close[] = {1, 2, 3, 4};
    gs.AddValues("close", close, 4);
    // No Run follows: the compile has already computed all three series.
    ASSERT_TRUE(gs.Compile("A:=MA(C,3);B:=EMA(C,3);D:=REF(C,1)"));
    // Until three closes exist the mean covers those there are, so bar 1 is (1+2)/2 = 1.5.
    EXPECT_TRUE(SeriesNear(Values(gs, "a"), {1, 1.5, 2, 3}));
    // The smoothing period grows with the bar number up to N: the newest close weighs 2/(2+1) at
    // bar 2, giving 3*2/3 + 2/3 = 8/3, and 2/(3+1) at bar 3, giving (4 + 8/3)/2 = 10/3.
    EXPECT_TRUE(SeriesNear(Values(gs, "b"), {1, 2, 8.0 / 3, 10.0 / 3}));
    // A bar with nothing far enough behind it takes the value of bar 0, so the first two results
    // are both 1.
    EXPECT_TRUE(SeriesNear(Values(gs, "d"), {1, 1, 2, 3}));
}

TEST(FunctionExamples, FilterAndSumBars)
{
    TGS gs;
    const double open[] = {1, 1, 1, 1, 1, 1};
    const double close[] = {2, 2, 2, 2, 2, 0};
    const double vol[] = {300, 400, 500, 0, 0, 0};
    gs.AddValues("open", open, 6);
    gs.AddValues("close", close, 6);
    gs.AddValues("vol", vol, 6);
    ASSERT_TRUE(gs.Compile("F:=FILTER(C>O,2);S:=SUMBARS(V,1000);E:=EVERY(C>O,3);H:=HHVBARS(V,0)"));
    // The condition holds on bars 0 to 4. Bar 0 passes and silences the next two, bar 3 passes
    // again and silences bar 4, and bar 5 does not meet the condition.
    EXPECT_TRUE(SeriesNear(Values(gs, "f"), {1, 0, 0, 1, 0, 0}));
    // Counting back from bar 2, 500+400 = 900 is not enough and adding 300 gives 1200, reached two
    // bars back.
    EXPECT_EQ(Values(gs, "s")[2], 2);
    // The third bar of the run is bar 2 (< N, so 0); from bar 3 on the run is past 3 bars.
    EXPECT_TRUE(SeriesNear(Values(gs, "e"), {0, 0, 0, 0, 0, 0}));
    // With N = 0 the search covers all bars so far; the zero volumes after bar 2 never beat its
    // 500, so its number stays.
    EXPECT_TRUE(SeriesNear(Values(gs, "h"), {0, 1, 2, 2, 2, 2}));
}

// A falling bar 0 moves the run to bars 1 to 4, so its third bar is bar 3 and no longer lies
// before bar N. Bar 4 is the fourth of the run and gives 0 again.
TEST(FunctionExamples, EveryOnTheThirdBarOfARun)
{
    TGS gs;
    const double open[] = {2, 1, 1, 1, 1, 2};
    const double close[] = {1, 2, 2, 2, 2, 1};
    gs.AddValues("open", open, 6);
    gs.AddValues("close", close, 6);
    ASSERT_TRUE(gs.Compile("E:=EVERY(C>O,3)"));
    EXPECT_TRUE(SeriesNear(Values(gs, "e"), {0, 0, 0, 1, 0, 0}));
}

// The searches for extremes start from fixed limits, 1000000 for lows and -1000000 for highs, and
// a value beyond the limit does not replace it. The closes here are chosen to lie outside both.
TEST(FunctionExamples, HhvAndLlvSentinels)
{
    TGS gs;
    const double close[] = {2000000, 3000000, -2000000};
    gs.AddValues("close", close, 3);
    ASSERT_TRUE(gs.Compile("A:=LLV(C,1);B:=HHV(C,0);D:=LLVBARS(C,1);E:=HHVBARS(C*-1,1)"));
    // Neither 2000000 nor 3000000 is below the starting limit, so bars 0 and 1 return the limit
    // itself; -2000000 is below it and is found.
    EXPECT_TRUE(SeriesNear(Values(gs, "a"), {1000000, 1000000, -2000000}));
    EXPECT_TRUE(SeriesNear(Values(gs, "b"), {2000000, 3000000, -1000000}));
    // When no value beats the limit the reported bar number stays 0, even at bar 1, whose window
    // holds only bars 0 and 1 with closes above the limit.
    EXPECT_TRUE(SeriesNear(Values(gs, "d"), {0, 0, 2}));
    // Negating the closes gives the mirror image for highs: -2000000 and -3000000 stay under the
    // limit, and only bar 2 is found.
    EXPECT_TRUE(SeriesNear(Values(gs, "e"), {0, 0, 2}));
}

TEST(Functions, ConstantsFromFunctions)
{
    TenBarEngine e;
    // The values are single precision, so 123.4f is not exactly 123.4; the constants below are
    // compared as texts of three decimals, where the difference disappears.
    TArrayOfSingle finance(101, 0.0f);
    finance[7] = 123.4f;
    e.gs.SetFinanceInfo(finance);
    TArrayOfSingle dyna(101, 0.0f);
    dyna[64] = 2.5f;
    e.gs.SetDynaInfo(dyna);
    // REFDATE takes dates as year minus 1900 followed by month and day: 1240105 is 20240105, which
    // is bar 3 with its close of 10.2. 1991231 stands for 20991231, a date none of the bars has.
    ASSERT_TRUE(e.gs.Compile("N:=RGB(255,0,0);K:=CONST(C);R:=REFDATE(C,1240105);F:=FINANCE(7);D:=DYNAINFO(64);"
                             "Z:=REFDATE(C,1991231);G:=RGB(300,-5,16.9)"));
    // All seven statements count as done, including the REFDATE that finds no bar: a date without
    // a bar does not stop the run.
    EXPECT_EQ(e.gs.Run(), 7) << e.gs.ErrorText();
    // The colour text holds blue, green, red in that order, so pure red ends in FF.
    EXPECT_EQ(e.gs.ConstValue("n"), "COLOR0000FF");
    EXPECT_EQ(e.gs.ColorOf("n"), 0x0000FFu);
    EXPECT_EQ(e.gs.ConstValue("k"), "11.500");
    EXPECT_EQ(e.gs.ConstValue("r"), "10.200");
    EXPECT_EQ(e.gs.ConstValue("f"), "123.400");
    EXPECT_EQ(e.gs.ConstValue("d"), "2.500");
    // The missing date leaves no constant at all, rather than a zero or an empty text.
    EXPECT_EQ(e.gs.ConstValue("z"), std::nullopt);
    // Components are limited to 0..255 and lose their fraction: 300 becomes FF, -5 becomes 00 and
    // 16.9 becomes 16, which is hex 10.
    EXPECT_EQ(e.gs.ConstValue("g"), "COLOR1000FF");
    ASSERT_TRUE(e.gs.Compile("N:=CONST(C*3.33333)"));
    // CONST also takes an expression and uses its newest value: 11.5 * 3.33333 = 38.333295, cut to
    // three decimals in the text.
    EXPECT_EQ(e.gs.ConstValue("n"), "38.333");
}

TEST(Functions, ConstOfTheLastBarRoundsToThreeDecimals)
{
    TGS gs;
    const double close[] = {1, 10.12345};
    gs.AddValues("close", close, 2);
    ASSERT_TRUE(gs.Compile("K:=CONST(C)"));
    EXPECT_EQ(gs.ConstValue("k"), "10.123");
}

TEST(Functions, InputDeclaresParameters)
{
    TenBarEngine e;
    // The arguments of INPUT are lower limit, upper limit, default and current value. The name
    // being assigned becomes both the parameter's name and a constant holding the current value.
    ASSERT_TRUE(e.gs.Compile("N:=INPUT(1,100,20,12);M:=INPUT(-5,5,0,3);X:=C*N"));
    EXPECT_EQ(e.gs.ConstValue("n"), "12");
    const Param &p = e.gs.Params()[0];
    EXPECT_EQ(p.Name, "n");
    EXPECT_EQ(p.RangeFrom, 1);
    EXPECT_EQ(p.RangeTo, 100);
    EXPECT_EQ(p.Default, 20);
    EXPECT_EQ(p.Value, 12);
    EXPECT_EQ(e.gs.Params()[1].Name, "m");
    EXPECT_EQ(e.gs.Params()[1].RangeFrom, -5);
    // Params has a slot here although only two were declared; a slot not in use has an empty name.
    EXPECT_EQ(e.gs.Params()[2].Name, "");
    // X must use the current value 12, not the default 20. Each wants two arrays, so Close is
    // passed twice and the second one ignored.
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), Each(Close, Close, [](double c, double) { return 12 * c; })));
    // Every run declares the parameters again instead of adding more.
    e.gs.Run();
    EXPECT_EQ(e.gs.Params()[2].Name, "");
}

TEST(Functions, InputFillsOnlyFreeSlots)
{
    TenBarEngine e;
    std::string source;
    // One declaration more than there are slots: p0 to p50 take 51, and p51 finds none left.
    for (int i = 0; i < 52; ++i)
        source += "P" + std::to_string(i) + ":=INPUT(0,9,1,2);";
    ASSERT_TRUE(e.gs.Compile(source));
    EXPECT_EQ(e.gs.Run(), 52);
    EXPECT_EQ(e.gs.Params().back().Name, "p50");
    // Without a slot the statement still succeeds and sets its constant, so formulas that use the
    // name go on working.
    EXPECT_EQ(e.gs.ConstValue("p51"), "2");
}

struct FailureCase
{
    const char *Source;
    // Counted from 0 over the engine's statements, not over those in the source. In
    // A:=1;X:=EXIST(C>O,0) the comparison is a statement between the two, so X is number 2.
    int StopsAt;
    // An empty text is an expectation too: some functions stop the run without giving a reason.
    const char *ErrorText;
};

class FunctionFailures : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(FunctionFailures, StopTheRunWithTheirText)
{
    TenBarEngine e;
    // Compile succeeds although the program can't run to its end; its result tells about the
    // translation, not about the run it also makes.
    ASSERT_TRUE(e.gs.Compile(GetParam().Source));
    // Clears what the run inside Compile left, so that the text checked below can only come from
    // the Run that follows.
    e.gs.SetErrorText("");
    EXPECT_EQ(e.gs.Run(), GetParam().StopsAt) << GetParam().Source;
    EXPECT_EQ(e.gs.ErrorText(), GetParam().ErrorText) << GetParam().Source;
    // These failures are reported through ErrorText alone; nothing may reach the message sink.
    EXPECT_TRUE(e.Shown.empty());
}

// Undefined names appear in lower case, and the wording differs by function, as SMA shows. IF
// needs a series as its condition, so the constant 1 stops it. INPUT accepts whole numbers only,
// and 99999999999, too large for a 32-bit integer, is refused like an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Texts, FunctionFailures,
    ::testing::Values(
        FailureCase{"X:=MA(C,FOO)", 0, "foo未定义!"}, FailureCase{"X:=MA(FOO,FOO)", 0, "foo未定义!"},
        FailureCase{"X:=EMA(FOO,5)", 0, "foo未定义!"}, FailureCase{"X:=STD(FOO,5)", 0, "foo未定义!"},
        FailureCase{"X:=STD(C,BAR)", 0, "bar未定义!"}, FailureCase{"X:=SMA(C,FOO,1)", 0, "foo没有定义!"},
        FailureCase{"X:=SMA(C,3,BAR)", 0, "bar没有定义!"}, FailureCase{"X:=SMA(FOO,3,1)", 0, ""},
        FailureCase{"A:=1;X:=EXIST(C>O,0)", 2, "EXIST(X,N) N不能小于1!"},
        FailureCase{"X:=EXIST(FOO,3)", 0, "foo未定义!"}, FailureCase{"X:=EVERY(C>O,FOO)", 1, "foo未定义!"},
        FailureCase{"X:=LAST(C,1,FOO)", 0, "foo未定义!"}, FailureCase{"X:=NDAY(C,FOO,2)", 0, "foo未定义!"},
        FailureCase{"X:=UPNDAY(FOO,2)", 0, "foo未定义!"}, FailureCase{"X:=BARSLASTCOUNT(FOO)", 0, "foo未定义!"},
        FailureCase{"X:=CONST(FOO)", 0, "foo未定义!"}, FailureCase{"X:=RGB(1,FOO,2)", 0, "foo未定义!"},
        FailureCase{"X:=REFDATE(FOO,1240105)", 0, "foo未定义!"}, FailureCase{"X:=IF(1,C,O)", 0, ""},
        FailureCase{"X:=IF(C,FOO,O)", 0, ""}, FailureCase{"X:=ABS(FOO)", 0, ""}, FailureCase{"X:=MAX(C,FOO)", 0, ""},
        FailureCase{"X:=BETWEEN(C,FOO,O)", 0, ""}, FailureCase{"X:=FINANCE(7)", 0, ""},
        FailureCase{"X:=INPUT(1,100,20,1.5)", 0, "1.5未定义!"}, FailureCase{"X:=INPUT(1,100,x,2)", 0, "x未定义!"},
        FailureCase{"X:=INPUT(1,100,20,99999999999)", 0, "99999999999未定义!"},
        FailureCase{"X:=WINNER(C)", 0, "尚不支持: winner函数 !"}, FailureCase{"COST(C)", 0, "尚不支持: cost函数 !"},
        FailureCase{"X:=PEAK(C,1,1)", 0, "尚不支持: peak函数 !"},
        FailureCase{"X:=TROUGH(C,1,1)", 0, "尚不支持: trough函数 !"}));

TEST(Functions, FinanceIndexOutsideItsRangeFails)
{
    TenBarEngine e;
    // The array has 101 elements, so index 65 exists in it; the failure comes from the range
    // FINANCE itself accepts. No dynamic data is set for DYNAINFO.
    e.gs.SetFinanceInfo(TArrayOfSingle(101, 1.0f));
    for (const char *source : {"X:=FINANCE(0)", "X:=FINANCE(65)", "X:=DYNAINFO(1)"}) {
        ASSERT_TRUE(e.gs.Compile(source));
        EXPECT_EQ(e.gs.Run(), 0) << source;
    }
}

// REFDATE finds its bar through the date series, so closes alone are not enough, and the text
// names the missing data.
TEST(Functions, RefDateNeedsTheDateSeries)
{
    TGS gs;
    const double close[] = {1, 2};
    gs.AddValues("close", close, 2);
    ASSERT_TRUE(gs.Compile("X:=REFDATE(C,1240105)"));
    EXPECT_EQ(gs.Run(), 0);
    EXPECT_EQ(gs.ErrorText(), "没有Date原始数据,不能使用:REFDATE!");
}

TEST(Functions, RangeLeavesItsTargetUndefined)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("X:=RANGE(C,1,2);Y:=X+1"));
    // The RANGE statement itself is passed; the run stops at statement 1, where Y reads an x that
    // was never created.
    EXPECT_EQ(e.gs.Run(), 1);
    EXPECT_EQ(e.gs.FindSeries("x"), nullptr);
    // Exactly one text reaches the sink over the compile and the run together.
    EXPECT_EQ(e.Shown.size(), 1u);
}

// When target and input are the same series, results written early must not feed later bars. At
// bar 2 the mean is (10.5+11+10.8)/3; reading the already replaced bar 1 would put 10.75 in place
// of 11. A REF done that way would spread 10.5 over the whole series.
TEST(Functions, AResultThatIsAlsoTheInputReadsTheInputAsItWas)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("X:=C;X:=MA(X,3);Y:=C;Y:=REF(Y,1);Z:=C;Z:=HHVBARS(Z,2)"));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"),
                           {10.5, 10.75, 32.3 / 3, 10.0 + 2.0 / 3, 31.4 / 3, 31.6 / 3, 11, 11.4, 33.8 / 3, 33.7 / 3}));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "y"), {10.5, 10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.6, 10.6}));
    // Bars 6 and 7 both close at 11.6 and bar 7 reports 6: on a tie the older bar is kept while it
    // is inside the window.
    EXPECT_TRUE(SeriesNear(Values(e.gs, "z"), {0, 1, 1, 1, 2, 5, 6, 6, 6, 7}));
}

TEST(Functions, OutOfDomainArgumentsGiveDefinedValues)
{
    // Periods below 1, huge and NaN periods, roots and logarithms outside their domain: every
    // one must give finite values without faulting.
    TenBarEngine e;
    // 99999999999 does not fit a 32-bit integer, so periods must be limited before they are
    // converted. MOD drops fractions, which turns 0.5 into a divisor of 0, and its huge negative
    // operand with -1 aims at the one integer division whose quotient overflows. POW(10,400) and
    // EXP(1000) exceed the range of a double.
    const char *sources[] = {
        "X:=MA(C,0)",
        "X:=MA(C,-3)",
        "X:=EMA(C,0)",
        "X:=WMA(C,-1)",
        "X:=XMA(C,0)",
        "X:=FORECAST(C,0)",
        "X:=SLOPE(C,1)",
        "X:=SLOPE(C,0)",
        "X:=SLOPE(C,-2)",
        "X:=REF(C,-2)",
        "X:=HHV(C,-1)",
        "X:=LLVBARS(C,-4)",
        "X:=SUM(C,-1)",
        "X:=COUNT(C>O,-1)",
        "X:=FILTER(C,-1)",
        "X:=BACKSET(C>O,-5)",
        "X:=STD(C,2)",
        "X:=STD(C,1)",
        "X:=VAR(C,0)",
        "X:=AVEDEV(C,-9)",
        "X:=SMA(C,0,1)",
        "X:=SQRT(0-C)",
        "X:=LOG(0)",
        "X:=LN(0-C)",
        "X:=ASIN(1000)",
        "X:=ACOS(-1000)",
        "X:=POW(0-2,0.5)",
        "X:=POW(10,400)",
        "X:=EXP(1000)",
        "X:=MOD(C,0.5)",
        "X:=CEILING(1E10)",
        "X:=FLOOR(C*99999999999)",
        "X:=MA(C,99999999999)",
        "X:=HHV(C,99999999999)",
        "X:=BACKSET(C>O,99999999999)",
        "X:=MOD(0-99999999999999999999,0-1)",
        "X:=BARSLAST(5)",
        "X:=BARSSINCE(0)",
        "X:=EVERY(C>O,-1)",
        "X:=LAST(C>O,99999999999,1)",
        "X:=NDAY(C,O,0)",
        "X:=DOWNNDAY(C,0)",
        "X:=SUMBARS(C,-1)",
        "X:=DMA(C,99999)",
        "X:=XMA(C,99999999999)",
    };
    for (const char *source : sources) {
        ASSERT_TRUE(e.gs.Compile(source)) << source;
        e.gs.Run();
        // isfinite turns down infinities as well as NaN, so an overflow can't pass as a large
        // number.
        for (double v : Values(e.gs, "x"))
            EXPECT_TRUE(std::isfinite(v)) << source;
    }
}

TEST(Functions, StartBarLimitsTheFunctionsThatHonourIt)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("A:=IF(C>O,1,2);B:=ABS(C);D:=MA(C,1)"));
    e.gs.SetStartBar(5);
    ASSERT_TRUE(e.gs.Compile("A:=IF(C>O,1,2);B:=ABS(C);D:=MA(C,1)")); // a compile resets it to 0
    EXPECT_EQ(e.gs.StartBar(), 0);
    // Must come after the compile, which would set it back to 0.
    e.gs.SetStartBar(8);
    // Doubles c in place between the runs so that a recomputed bar can be told from a kept one.
    // Bar 8 closed at 10.6 under its open of 11.2; doubled to 21.2 it is above, and A changes
    // there from 2 to 1.
    e.gs.BinaryOp("c", "c", "2", "*");
    // Four statements for three formulas: C>O is computed on its own before the IF.
    EXPECT_EQ(e.gs.Run(), 4);
    // IF and ABS keep bars 0..7 from the earlier run; MA recomputes all bars.
    EXPECT_TRUE(SeriesNear(Values(e.gs, "a"), {1, 1, 2, 2, 1, 1, 1, 2, 1, 1}));
    // Bar 7 is the last one before the start bar and still has the undoubled close; bar 8 is the
    // first to show the new one.
    EXPECT_EQ(Values(e.gs, "b")[7], Close[7]);
    EXPECT_EQ(Values(e.gs, "b")[8], 2 * Close[8]);
    // MA with period 1 copies its input, so a doubled value at bar 0 shows that it ignored the
    // start bar.
    EXPECT_EQ(Values(e.gs, "d")[0], 2 * Close[0]);
}

} // namespace
