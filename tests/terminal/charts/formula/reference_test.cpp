// The windowed and recursive functions on a long, dirty series against plain references written
// from each function's rule: every window summed afresh, no running state. The series is a
// deterministic 2,000-bar random walk with ties, zero moves, one NaN close and one close of 1e7.

#include "formulafixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace formulatest;

namespace {

using Series = std::vector<double>;

constexpr int Bars = 2000;
constexpr int NanBar = 700;
// The spike comes 400 bars before the NaN, so a recursion has bars 300 to 699 in which to show how
// it digests the large value. From bar 700 on, RefEma, RefSma and RefDma hold NaN to the end of
// the series.
constexpr int SpikeBar = 300;
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

struct Walk
{
    Series Open, High, Low, Close, Vol;
};

// Steps of whole cents, about one in five of them zero; every third bar opens at the previous
// close, so closes, opens and highs tie often.
Walk MakeWalk()
{
    Walk w;
    uint64_t state = 12345;
    auto next = [&state](int range) {
        // The multiplication wraps modulo 2^64, which is well defined for unsigned types. The
        // shift by 33 keeps the top 31 bits, because the low bits of such a generator repeat after
        // short periods, and the result fits an int.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(range));
    };
    double price = 100;
    for (int b = 0; b < Bars; ++b) {
        // On every third bar next(5) is not called, so the number of draws per bar varies. Adding,
        // removing or reordering a draw changes all the values that follow.
        const double open = b % 3 == 0 ? price : price + (next(5) - 2) * 0.01;
        const double close = open + (next(7) - 3) * 0.01;
        w.Open.push_back(open);
        w.Close.push_back(close);
        w.High.push_back(std::max(open, close) + next(3) * 0.01);
        w.Low.push_back(std::min(open, close) - next(3) * 0.01);
        w.Vol.push_back(next(4) == 0 ? 0 : next(1000));
        // The walk continues from the unspoiled close. The spike and the NaN are written after the
        // loop for the same reason: the opens and closes of later bars do not inherit them.
        price = close;
    }
    w.Close[SpikeBar] = 1e7;
    // The high rises with the close to keep High at or above Close on the spike bar. On the NaN
    // bar only the close is spoiled, so open, high and low remain numbers.
    w.High[SpikeBar] = 1e7;
    w.Close[NanBar] = Nan;
    return w;
}

const Walk &TheWalk()
{
    static const Walk walk = MakeWalk();
    return walk;
}

void Load(TGS &gs)
{
    const Walk &w = TheWalk();
    gs.AddValues("open", w.Open.data(), Bars);
    gs.AddValues("high", w.High.data(), Bars);
    gs.AddValues("low", w.Low.data(), Bars);
    gs.AddValues("close", w.Close.data(), Bars);
    gs.AddValues("vol", w.Vol.data(), Bars);
}

// The result takes its length from a, so c must have at least as many values. A NaN on either side
// gives NaN, hence C-O is NaN at bar 700.
Series Minus(const Series &a, const Series &c)
{
    Series out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] - c[i];
    return out;
}

// A comparison with NaN is false, so C>O is 0 at bar 700 and the series holds nothing but 0 and 1.
// RefEvery relies on that.
Series Greater(const Series &a, const Series &c)
{
    Series out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] > c[i] ? 1 : 0;
    return out;
}

// The named inputs of the table.
Series Input(const std::string &name)
{
    const Walk &w = TheWalk();
    if (name == "C")
        return w.Close;
    if (name == "V")
        return w.Vol;
    if (name == "C-O")
        return Minus(w.Close, w.Open);
    // Any name not matched above ends here, so a new input for the table needs its own branch
    // before this line.
    return Greater(w.Close, w.Open); // "C>O"
}

// ---- References, each straight from its rule ----

double WindowSum(const Series &x, int64_t lo, int64_t hi)
{
    double sum = 0;
    // The lower bound is clamped to the first bar, the upper one is not: callers keep hi below the
    // length. With hi below lo the loop does not run and the sum is 0.
    for (int64_t k = std::max<int64_t>(lo, 0); k <= hi; ++k)
        sum += x[static_cast<size_t>(k)];
    return sum;
}

Series RefMa(const Series &x, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        // The divisor is the number of bars really present. With n = 5, bar 2 averages bars 0 to 2
        // and divides by 3, while bar 10 averages bars 6 to 10 and divides by 5.
        const int lo = n >= 1 ? std::max(0, b - n + 1) : 0; // below 1: all bars so far
        r[b] = WindowSum(x, lo, b) / (b - lo + 1);
    }
    return r;
}

// N = 0 sums from the first bar, so its result stays NaN from bar 700 on. A positive N loses the
// NaN again after N bars, since each window is summed anew.
Series RefSum(const Series &x, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b)
        r[b] = n < 0 ? 0 : WindowSum(x, n == 0 ? 0 : b - n + 1, b); // a negative N: empty window
    return r;
}

Series RefEma(const Series &x, int n)
{
    Series r(x.size());
    r[0] = x[0];
    // Until bar n the bar number stands in for the period, so the weights grow with the history.
    // Bar 1 gives (2*x[1] + 0*r[0]) / 2 = x[1], which drops the seed, and bar 2 gives (2*x[2] +
    // r[1]) / 3. N = 0 reduces to 2X - R; N = -1 would divide by zero and is not in the table for
    // EMA.
    for (int b = 1; b < Bars; ++b)
        r[b] = b < n ? (2 * x[b] + (b - 1) * r[b - 1]) / (b + 1) : (2 * x[b] + (n - 1.0) * r[b - 1]) / (n + 1.0);
    return r;
}

// The newest bar weighs most. With n = 3, bar 1 has two values and gives (1*x[0] + 2*x[1]) / 3;
// from bar 3 on the weights are 3, 2, 1 and the divisor is 6. Bar n - 1 takes the first branch,
// where both forms agree.
Series RefWma(const Series &x, int n)
{
    n = std::max(n, 1);
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        double sum = 0;
        if (b < n) {
            for (int k = 0; k <= b; ++k)
                sum += (k + 1.0) * x[k];
            r[b] = sum / ((b + 1.0) * (b + 2.0) / 2);
        } else {
            for (int k = 0; k < n; ++k)
                sum += static_cast<double>(n - k) * x[b - k];
            r[b] = sum / (n * (n + 1.0) / 2);
        }
    }
    return r;
}

// This is the end point of the least squares line through the window. For 1, 2, 3 with n = 3 the
// weighted mean is 14/6 and the plain mean 2, so 7 - 4 = 3, the last value. Periods below 1 are
// raised to 1 for RefMa, because RefWma does the same while RefMa alone would average all bars so
// far.
Series RefForecast(const Series &x, int n)
{
    const Series w = RefWma(x, n);
    const Series m = RefMa(x, std::max(n, 1));
    Series r(x.size());
    for (int b = 0; b < Bars; ++b)
        r[b] = 3 * w[b] - 2 * m[b];
    return r;
}

Series RefXma(const Series &x, int64_t n)
{
    // The reach d on either side comes from integer division: N = 5 gives 5 - 3 = 2 and a window
    // of five bars, N = 4 gives 4 - 3 = 1 and three bars. Small and negative periods end at d = 0,
    // the value itself. The window looks ahead as well as back and is cut at both ends of the
    // series, with the divisor following the cut.
    const int64_t d = std::max<int64_t>(n - (n / 2 + 1), 0);
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        const int64_t lo = std::max<int64_t>(0, b - d);
        const int64_t hi = std::min<int64_t>(Bars - 1, b + d);
        r[b] = WindowSum(x, lo, hi) / static_cast<double>(hi - lo + 1);
    }
    return r;
}

// The first bar is divided by n and not taken over whole. With n = 6 and m = 1 a first value of
// 102 starts the average at 17, and the next bar is (x[1] + 5*17) / 6.
Series RefSma(const Series &x, int n, int m)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b)
        r[b] = b == 0 ? x[0] / n : (m * x[b] + (n - m) * r[b - 1]) / n;
    return r;
}

// In contrast to RefSma the first value seeds the average unchanged.
Series RefDma(const Series &x, double a)
{
    Series r(x.size());
    r[0] = x[0];
    for (int b = 1; b < Bars; ++b)
        r[b] = a * x[b] + (1 - a) * r[b - 1];
    return r;
}

// HHV (high) or LLV over [b-N, b]; a negative N is an empty window.
Series RefExtreme(const Series &x, int n, bool high)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        // The start values limit the result. At bar 300 with n = 0 the lowest close stays at
        // 1000000, since 1e7 is not below it. A NaN fails both comparisons and is passed over, so
        // a window of bar 700 alone returns the start value.
        double v = high ? -1000000.0 : 1000000.0;
        if (n >= 0) {
            // The window holds n + 1 bars: with n = 5, bar 10 looks at bars 5 to 10.
            for (int k = std::max(0, b - n); k <= b; ++k) {
                if (high ? x[k] > v : x[k] < v)
                    v = x[k];
            }
        }
        r[b] = v;
    }
    return r;
}

Series RefCount(const Series &x, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        int count = 0;
        if (n >= 0) {
            // N = 0 counts from the first bar and a negative N counts nothing. A NaN is not above
            // 0 and adds nothing.
            for (int k = n == 0 ? 0 : std::max(0, b - n + 1); k <= b; ++k)
                count += x[k] > 0 ? 1 : 0;
        }
        r[b] = count;
    }
    return r;
}

Series RefExist(const Series &x, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        double sum = 0;
        for (int k = std::max(0, b - n + 1); k <= b; ++k)
            sum += std::isnan(x[k]) ? 0.0 : static_cast<double>(static_cast<float>(x[k]));
        r[b] = sum > 0 ? 1 : 0;
    }
    return r;
}

Series RefEvery(const Series &x, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        int run = 0;
        for (int k = b; k >= 0 && x[k] == 1; --k)
            ++run;
        // The run must be exactly n long, not at least n. If ones begin at bar 10 and go on to bar
        // 13, n = 2 gives 1 at bar 11 and 0 at bars 12 and 13. With n = 0 the bars whose value is
        // not 1 give 1; a negative n matches no run.
        r[b] = b >= n && run == n ? 1 : 0;
    }
    return r;
}

Series RefNday(const Series &x, const Series &y, int n)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        int holds = 0;
        // Near the start fewer than n bars exist, so the count cannot reach n: bar 1 with n = 3
        // holds at most twice and gives 0. The NaN close fails its comparison and breaks the
        // condition for the windows that contain it.
        for (int k = std::max(0, b - n + 1); k <= b; ++k)
            holds += x[k] > y[k] ? 1 : 0;
        r[b] = n >= 0 && holds == n ? 1 : 0; // N = 0: the empty window holds
    }
    return r;
}

enum class Stat { Std, Var, AveDev };

// Each window has n - 1 bars, so STD(C,6) looks at five. The window of bar m covers bars 1 to m,
// which means bar 0 belongs to no window. AveDev returns the sum of the absolute deviations
// without dividing: 1, 2, 3 gives 2.
Series RefStat(const Series &x, int n, Stat stat)
{
    const int m = n - 1; // window length
    Series r(x.size(), 0.0);
    if (m < 1)
        return r;
    for (int b = m; b < Bars; ++b) {
        double sum = 0;
        for (int k = b - m + 1; k <= b; ++k)
            sum += x[k];
        const double mean = sum / m;
        double d = 0;
        double e = 0;
        for (int k = b - m + 1; k <= b; ++k) {
            d += (x[k] - mean) * (x[k] - mean);
            e += std::fabs(x[k] - mean);
        }
        // Squares are divided by m - 1, so a window of one bar would divide by zero and is set to
        // 0 instead. That holds even where the one value is NaN.
        const double var = m == 1 ? 0 : d / (m - 1);
        r[b] = stat == Stat::Std ? std::sqrt(var) : stat == Stat::Var ? var : e;
    }
    // Bars before the first full window repeat its value. When m is not below Bars, as with N =
    // 2500 or 5000, no window was computed and r[m] would lie outside the series, so the zeros
    // stay.
    for (int b = 0; b < m && m < Bars; ++b)
        r[b] = r[m];
    return r;
}

Series RefSlope(const Series &x, int n)
{
    Series r(x.size(), 0.0);
    if (n < 1)
        return r;
    for (int b = 0; b < Bars; ++b) {
        double s = 0;
        double q = 0;
        int f = 0;
        // Before bar n the window includes the current bar; from bar n on it is the n bars before
        // it. With n = 5, bar 2 has f = 2 and q = 4 + 1 + 0 = 5, and bar 9 sums bars 4 to 8 with f
        // = 3 and q = 4 + 1 + 0 + 1 + 4 = 10, giving 3*s/10. The division in f is an integer one.
        if (b < n) {
            f = (b + 2) / 2;
            for (int j = 0; j <= b; ++j) {
                s += x[j];
                q += static_cast<double>(f - j) * (f - j);
            }
        } else {
            f = (n + 1) / 2;
            for (int j = 1; j <= n; ++j) {
                s += x[b - j];
                q += static_cast<double>(f - j) * (f - j);
            }
        }
        // With n = 1 the later bars have f = 1 and the single term (1 - 1) squared, so q is 0 and
        // the result is fixed at 0.
        r[b] = q == 0 ? 0 : f * s / q;
    }
    return r;
}

Series RefSumBars(const Series &x, double a)
{
    Series r(x.size());
    for (int b = 0; b < Bars; ++b) {
        // This is the answer when the sum never exceeds a, which includes a sum that met the NaN
        // first. Otherwise the walk back stops at the first excess: for volumes 0, 0, 600, 300 and
        // a = 500, bar 3 adds 300, then 600, and gives 1.
        r[b] = b;
        double sum = 0;
        for (int k = b; k >= 0; --k) {
            sum += x[k];
            if (sum > a) {
                r[b] = b - k;
                break;
            }
        }
    }
    return r;
}

Series RefBarsLast(const Series &x)
{
    Series r(x.size(), 0.0);
    for (int b = 0; b < Bars; ++b) {
        // The search starts one bar back, so a condition true at the current bar does not count
        // and a hit is at least 1. A result of 0 means that no earlier bar qualified.
        for (int k = b - 1; k >= 0; --k) {
            if (x[k] > 0) {
                r[b] = b - k;
                break;
            }
        }
    }
    return r;
}

// ---- Comparison ----

// Error relative to the larger of 1 and the reference; NaN only matches NaN, an infinity only
// itself.
double RelativeError(double actual, double expected)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual) ? 0 : HUGE_VAL;
    // Equal infinities have to leave here, because their difference would be NaN.
    if (actual == expected)
        return 0;
    // A value of 1e7 that is off by 0.001 has an error of 1e-10 and passes, while for references
    // below 1 the error is the plain difference, so results near zero are not judged by a
    // vanishing scale.
    return std::fabs(actual - expected) / std::max(1.0, std::fabs(expected));
}

// The largest error over every compared series, and each series that strays beyond the
// tolerance with its worst bar.
struct Worst
{
    static constexpr double Tolerance = 1e-9;
    double Error = 0;
    std::string Where;
    std::vector<std::string> Strays;
};

void Compare(const std::string &name, const Series &actual, const Series &expected, Worst &worst)
{
    // A failed assertion returns from this function only. The calling test goes on with its next
    // comparison.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    double largest = 0;
    std::string where;
    for (size_t b = 0; b < actual.size(); ++b) {
        const double error = RelativeError(actual[b], expected[b]);
        if (error > largest) {
            std::ostringstream text;
            text << name << " bar " << b << ": " << actual[b] << " against " << expected[b];
            largest = error;
            where = text.str();
        }
    }
    // The largest error is kept even when it is within the tolerance, so that WithinTolerance can
    // print how much room is left.
    if (largest > worst.Error) {
        worst.Error = largest;
        worst.Where = where;
    }
    if (largest > Worst::Tolerance)
        worst.Strays.push_back(where);
}

::testing::AssertionResult WithinTolerance(const Worst &worst)
{
    std::cout << "largest relative error " << worst.Error << (worst.Where.empty() ? "" : " at " + worst.Where) << "\n";
    if (worst.Strays.empty())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string &stray : worst.Strays)
        failure << "\n  " << stray;
    return failure;
}

// Run must report as many statements as the program has, otherwise some statement stopped it. Both
// checks are expectations, so the caller receives a series in any case, and Compare then checks
// its length.
Series Evaluate(TGS &gs, const std::string &source, const std::string &result = "x")
{
    EXPECT_TRUE(gs.Compile(source)) << source << ": " << gs.ErrorText();
    EXPECT_EQ(gs.Run(), static_cast<int>(gs.Code().size())) << source << ": " << gs.ErrorText();
    return Values(gs, result);
}

struct Case
{
    std::string Function; // called as Function(Input,N)
    std::string Input;
    std::vector<int> Periods;
    std::function<Series(const Series &, int)> Reference;
};

TEST(FunctionReference, WindowedAndRecursiveFunctionsFollowTheirRules)
{
    // Besides ordinary periods the list has 0, two negative ones and 2500, which is longer than
    // the series, so that no window is ever full.
    const std::vector<int> all = {0, 1, 2, 5, 26, -1, -3, 2500};
    const std::vector<int> positive = {1, 2, 5, 26, 2500};
    // Functions whose reference is not defined or not meant for some periods have their own lists.
    // For XMA, 3999 and 4001 give a reach of 1999 and 2000, just enough and one more than enough
    // to see the whole series from bar 0. For SUMBARS the number is the threshold, not a period.
    const std::vector<Case> cases = {
        {"MA", "C", all, RefMa},
        {"MA", "C-O", {1, 3, 20}, RefMa},
        {"SUM", "C", all, RefSum},
        {"SUM", "V", {0, 1, 10}, RefSum},
        {"EMA", "C", {0, 1, 2, 12, 26, 2500}, RefEma},
        {"EXPMA", "C-O", {0, 3, 9}, RefEma},
        {"WMA", "C", all, RefWma},
        {"WMA", "C-O", {1, 4, 30}, RefWma},
        {"FORECAST", "C", all, RefForecast},
        {"FORECAST", "C-O", {1, 6}, RefForecast},
        {"XMA", "C", {0, 1, 4, 5, 30, 3999, 4001, -3}, [](const Series &x, int n) { return RefXma(x, n); }},
        {"SLOPE", "C", all, RefSlope},
        {"HHV", "C", all, [](const Series &x, int n) { return RefExtreme(x, n, true); }},
        {"LLV", "C", all, [](const Series &x, int n) { return RefExtreme(x, n, false); }},
        {"COUNT", "C>O", all, RefCount},
        {"EXIST", "C-O", positive, RefExist},
        {"EXIST", "C>O", positive, RefExist},
        {"EVERY", "C>O", {0, 1, 2, 3, -1}, RefEvery},
        {"STD", "C", all, [](const Series &x, int n) { return RefStat(x, n, Stat::Std); }},
        {"STD", "C-O", {3, 10, 5000}, [](const Series &x, int n) { return RefStat(x, n, Stat::Std); }},
        {"VAR", "C", {0, 2, 3, 6, 100}, [](const Series &x, int n) { return RefStat(x, n, Stat::Var); }},
        {"AVEDEV", "C", {0, 2, 3, 6, 100}, [](const Series &x, int n) { return RefStat(x, n, Stat::AveDev); }},
        {"SUMBARS", "V", {0, 1, 500, 5000, 100000000}, [](const Series &x, int n) { return RefSumBars(x, n); }},
    };

    // One engine serves the whole table, which works because the programs here assign to X alone
    // and leave the loaded series as they are.
    TGS gs;
    Load(gs);
    Worst worst;
    for (const Case &c : cases) {
        const Series x = Input(c.Input);
        for (int n : c.Periods) {
            const std::string argument = std::to_string(n);
            const std::string name = c.Function + "(" + c.Input + "," + argument + ")";
            const std::string source = "X:=" + name;
            Compare(name, Evaluate(gs, source), c.Reference(x, n), worst);
        }
    }

    // Thresholds between the cents of the prices: a sum that lands exactly on the threshold
    // would depend on the order of the additions.
    const struct
    {
        const char *Input;
        // Kept as text, so that the formula and std::stod read the same digits.
        const char *Threshold;
    } sumBars[] = {{"C-O", "0.005"}, {"C-O", "0.015"}, {"C-O", "-0.005"}, {"C", "1000.005"}, {"C", "100000000"}};
    for (const auto &c : sumBars) {
        const std::string name = std::string("SUMBARS(") + c.Input + "," + c.Threshold + ")";
        Compare(name, Evaluate(gs, "X:=" + name), RefSumBars(Input(c.Input), std::stod(c.Threshold)), worst);
    }

    const Series rising = Input("C>O");
    Compare("BARSLAST(C>O)", Evaluate(gs, "X:=BARSLAST(C>O)"), RefBarsLast(rising), worst);
    // BARSLAST takes any positive value as true, so C-O must give the same bars as C>O.
    Compare("BARSLAST(C-O)", Evaluate(gs, "X:=BARSLAST(C-O)"), RefBarsLast(Input("C-O")), worst);
    for (int n : {0, 1, 3, -2})
        Compare("NDAY(C,O," + std::to_string(n) + ")", Evaluate(gs, "X:=NDAY(C,O," + std::to_string(n) + ")"),
                RefNday(TheWalk().Close, TheWalk().Open, n), worst);
    Compare("SMA(C,6,1)", Evaluate(gs, "X:=SMA(C,6,1)"), RefSma(TheWalk().Close, 6, 1), worst);
    Compare("DMA(C,0.3)", Evaluate(gs, "X:=DMA(C,0.3)"), RefDma(TheWalk().Close, 0.3), worst);

    EXPECT_TRUE(WithinTolerance(worst));
}

// Windowed results after the spike and the NaN are exactly those of a series that never had
// them, once the bad value has left the window.
TEST(FunctionReference, ABadValueCountsOnlyWhileInsideTheWindow)
{
    TGS gs;
    Load(gs);
    const Series ma = Evaluate(gs, "X:=MA(C,5)");
    const Series wma = Evaluate(gs, "X:=WMA(C-O,1)");
    const Series exist = Evaluate(gs, "X:=EXIST(C-O,1)");
    const Series std5 = Evaluate(gs, "X:=STD(C,6)");
    const Series diff = Input("C-O");
    // Five bars after the NaN both windows, MA over 5 and STD over 6 - 1 = 5, begin at bar 701.
    for (int b = NanBar + 5; b < Bars; ++b) {
        ASSERT_TRUE(std::isfinite(ma[b])) << b;
        ASSERT_TRUE(std::isfinite(std5[b])) << b;
    }
    // With period 1 the result depends on the bar's own value alone, so it can be compared
    // exactly. A running sum that had absorbed 1e7 would leave a rounding remainder here.
    for (int b = SpikeBar + 1; b < Bars; ++b) {
        // The difference is NaN on this bar and would not compare equal to itself.
        if (b == NanBar)
            continue;
        ASSERT_EQ(wma[b], diff[b]) << "bar " << b;
        ASSERT_EQ(exist[b], diff[b] > 0 ? 1 : 0) << "bar " << b;
    }
}

// A centred mean reaches as far as its period says, also beyond the capacity of a series.
TEST(FunctionReference, CentredMeanOfAPeriodAboveTheCapacity)
{
    TGS gs;
    Series ramp(20000);
    for (int b = 0; b < 20000; ++b)
        ramp[b] = b;
    gs.AddValues("close", ramp.data(), 10000);
    // The second call under the same name appends to the series, which gives the 20,000 bars
    // checked next.
    gs.AddValues("close", ramp.data() + 10000, 10000);
    ASSERT_EQ(gs.BarCount(), 20000);
    const struct
    {
        // The mean of a ramp from lo to hi is (lo + hi) / 2. For 30001 the reach is 30001 - 15001
        // = 15000, so bar 0 averages 0 to 15000 and gets 7500. The last period does not fit 32
        // bits.
        const char *Source;
        double AtBar0, AtBar19999;
    } cases[] = {
        {"X:=XMA(C,30001)", 7500, (4999 + 19999) / 2.0},   // d = 15000
        {"X:=XMA(C,20003)", 5000.5, (9998 + 19999) / 2.0}, // d = 10001
        {"X:=XMA(C,99999999999)", 9999.5, 9999.5},         // every bar
    };
    for (const auto &c : cases) {
        const Series x = Evaluate(gs, c.Source);
        ASSERT_EQ(x.size(), 20000u) << c.Source;
        EXPECT_DOUBLE_EQ(x[0], c.AtBar0) << c.Source;
        EXPECT_DOUBLE_EQ(x[19999], c.AtBar19999) << c.Source;
    }
}

// Complete indicator programs on the same series against the references composed by hand.
TEST(FunctionReference, MacdKdjAndRsiPrograms)
{
    const Walk &w = TheWalk();
    TGS gs;
    Load(gs);
    Worst worst;

    ASSERT_TRUE(gs.Compile("DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMA(DIFF,9);\nMACD:(DIFF-DEA)*2,COLORSTICK;"));
    ASSERT_EQ(gs.Run(), static_cast<int>(gs.Code().size()));
    // Both averages use the same growing weights at first, so the difference is 0 through bar 12
    // and can move from bar 13 on.
    const Series diff = Minus(RefEma(w.Close, 12), RefEma(w.Close, 26));
    const Series dea = RefEma(diff, 9);
    Series macd(Bars);
    for (int b = 0; b < Bars; ++b)
        macd[b] = (diff[b] - dea[b]) * 2;
    Compare("DIFF", Values(gs, "diff"), diff, worst);
    Compare("DEA", Values(gs, "dea"), dea, worst);
    Compare("MACD", Values(gs, "macd"), macd, worst);

    ASSERT_TRUE(gs.Compile("RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\nK:SMA(RSV,3,1);\n"
                           "D:SMA(K,3,1);\nJ:3*K-2*D;"));
    ASSERT_EQ(gs.Run(), static_cast<int>(gs.Code().size()));
    const Series low9 = RefExtreme(w.Low, 9, false);
    const Series high9 = RefExtreme(w.High, 9, true);
    Series rsv(Bars);
    for (int b = 0; b < Bars; ++b) {
        const double range = high9[b] - low9[b];
        // A flat window gives 0, matching the engine's rule that a division by zero yields 0. The
        // extremes span ten bars for the 9 in the formula.
        rsv[b] = (range == 0 ? 0 : (w.Close[b] - low9[b]) / range) * 100;
    }
    // Both smoothings start at a third of their input. A first RSV of 90 gives K = 30, D = 10 and
    // J = 90 - 20 = 70.
    const Series k = RefSma(rsv, 3, 1);
    const Series d = RefSma(k, 3, 1);
    Series j(Bars);
    for (int b = 0; b < Bars; ++b)
        j[b] = 3 * k[b] - 2 * d[b];
    Compare("K", Values(gs, "k"), k, worst);
    Compare("D", Values(gs, "d"), d, worst);
    Compare("J", Values(gs, "j"), j, worst);

    ASSERT_TRUE(gs.Compile("LC:=REF(CLOSE,1);\nRSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"));
    ASSERT_EQ(gs.Run(), static_cast<int>(gs.Code().size()));
    Series up(Bars);
    Series move(Bars);
    for (int b = 0; b < Bars; ++b) {
        // The first bar is compared with itself, so its change is 0.
        const double change = w.Close[b] - w.Close[b == 0 ? 0 : b - 1];
        // A NaN change counts as no rise here but stays NaN in move, so the ratio is NaN from bar
        // 700 on.
        up[b] = change > 0 ? change : 0;
        move[b] = std::fabs(change);
    }
    const Series upAverage = RefSma(up, 6, 1);
    const Series moveAverage = RefSma(move, 6, 1);
    Series rsi(Bars);
    // The move average is 0 at least on the first bar, where the quotient is taken as 0.
    for (int b = 0; b < Bars; ++b)
        rsi[b] = (moveAverage[b] == 0 ? 0 : upAverage[b] / moveAverage[b]) * 100;
    Compare("RSI1", Values(gs, "rsi1"), rsi, worst);

    EXPECT_TRUE(WithinTolerance(worst));
}

// The average moves by a product per bar once past its period, no longer by the divided form
// (2X + (N-1)R) / (N+1). The two may part only by rounding: at most 1e-12 of the value over a
// full 20,000-bar series whose prices move by up to 5% a bar and jump forty-fold up and down.
// A difference series that crosses zero is held to 1e-12 of its largest move instead, since
// its averages pass through zero. Periods below 1 keep the divided form exactly.
TEST(FunctionReference, ExponentialAverageStaysWithinRoundingOfTheDividedForm)
{
    constexpr int Long = 20000;
    Series close(Long), open(Long);
    uint64_t state = 987654321;
    double price = 50;
    for (int b = 0; b < Long; ++b) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, which a double holds exactly, and the divisor is 2^53.
        const double u = static_cast<double>(state >> 11) / 9007199254740992.0; // [0, 1)
        // Prices stay forty-fold for 400 bars of each thousand, bars 500 to 899. A draw is made on
        // these bars too, so the jumps do not shift the random sequence.
        if (b % 1000 == 500)
            price *= 40;
        else if (b % 1000 == 900)
            price /= 40;
        else if (b % 17 != 0) // every 17th bar repeats the price
            price *= 1 + (u - 0.5) * 0.1;
        close[b] = price;
        // The same u drives price and open: above 0.5 the open lies below the close, under 0.5
        // above it. This makes C-O change sign often.
        open[b] = price * (1 + (0.5 - u) * 0.02);
    }
    TGS gs;
    gs.AddValues("open", open.data(), Long / 2);
    gs.AddValues("open", open.data() + Long / 2, Long / 2);
    gs.AddValues("close", close.data(), Long / 2);
    gs.AddValues("close", close.data() + Long / 2, Long / 2);
    ASSERT_EQ(gs.BarCount(), Long);

    // RefEma stops at Bars and has no case for a zero divisor, so this form follows the length of
    // x and gives 0 where n = -1 makes d zero.
    auto divided = [](const Series &x, int n) {
        Series r(x.size());
        r[0] = x[0];
        for (size_t b = 1; b < x.size(); ++b) {
            const double k = static_cast<int>(b) < n ? static_cast<double>(b) - 1 : n - 1.0;
            const double d = static_cast<int>(b) < n ? static_cast<double>(b) + 1 : n + 1.0;
            r[b] = d == 0 ? 0 : (2 * x[b] + k * r[b - 1]) / d;
        }
        return r;
    };
    const Series move = Minus(close, open);
    double largestMove = 0;
    for (double m : move)
        largestMove = std::max(largestMove, std::fabs(m));

    const struct
    {
        const char *Input;
        const Series &Values;
        bool CrossesZero;
    } inputs[] = {{"C", close, false}, {"C-O", move, true}};
    for (const auto &input : inputs) {
        // With 19999 the weights grow until the last bar, which alone uses the period itself.
        for (int n : {1, 2, 3, 5, 9, 12, 26, 100, 2500, 9999, 19999, 0, -1}) {
            const std::string source = "X:=EMA(" + std::string(input.Input) + "," + std::to_string(n) + ")";
            const Series actual = Evaluate(gs, source);
            const Series expected = divided(input.Values, n);
            ASSERT_EQ(actual.size(), expected.size()) << source;
            double worst = 0;
            int worstBar = 0;
            for (int b = 0; b < Long; ++b) {
                const double scale = input.CrossesZero ? largestMove : std::fabs(expected[b]);
                // Equal values are settled before the division, which would be 0/0 if both were 0.
                const double error = actual[b] == expected[b] ? 0 : std::fabs(actual[b] - expected[b]) / scale;
                if (!(error <= worst)) {
                    worst = error;
                    worstBar = b;
                }
            }
            if (n < 1)
                EXPECT_EQ(worst, 0) << source << " at bar " << worstBar;
            else
                EXPECT_LE(worst, 1e-12) << source << " at bar " << worstBar;
        }
    }
}

} // namespace
