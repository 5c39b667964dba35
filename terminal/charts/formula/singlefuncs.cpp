// The built-in functions that have a handler of their own, outside the four families.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/blocksums.h"
#include "terminal/charts/formula/formulatext.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// A series argument (A + "未定义!" when missing).
bool SeriesArg(TGS &gs, const std::string &arg, Tbian *&series)
{
    series = gs.GetSeries(arg);
    // When the lookup gives nullptr, Undefined sets the outcome, so a caller that stops on false
    // never reaches a null series.
    return series || FuncArg::Undefined(gs, arg);
}

// A number argument (A + "未定义!" when missing).
bool NumberArg(TGS &gs, const std::string &arg, double &value)
{
    return gs.GetValue(arg, value) || FuncArg::Undefined(gs, arg);
}

// A whole number written as digits with an optional sign, within the 32-bit range.
bool ParseInt32(const std::string &text, int32_t &value)
{
    const char *first = text.data();
    const char *last = first + text.size();
    // std::from_chars reads a leading minus but not a leading plus, so the plus is stepped over by
    // hand.
    if (first != last && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // All of the text must be used up: 12a stops before last and is refused, as is 3000000000,
    // which sets ec because it is out of range. A lone plus leaves nothing to read and fails too.
    return !text.empty() && ec == std::errc() && ptr == last;
}

// Single precision of a bar value; values beyond the float range stay at its ends.
float ToSingle(double v)
{
    // The clamp has to come before the cast, because casting a double beyond the float range is
    // undefined. 1e300 becomes the largest float, about 3.4e38, and NaN becomes 0, so one bad bar
    // cannot turn a whole window sum into NaN.
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (std::isnan(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, -maxSingle, maxSingle));
}

// Counts consecutive bars with X exactly 1 and marks the bars from `first` on where the run
// has exactly `length` bars; the bars before `first` get 0.
void MarkRunOfOnes(const ArgBars &x, double *r, int n, int64_t first, int64_t length)
{
    int64_t run = 0;
    for (int b = 0; b < n; ++b) {
        // The run restarts at 0 on a bar that is not exactly 1, which includes 2 and NaN.
        run = x[b] == 1.0 ? run + 1 : 0;
        // The test is for equality, so one unbroken run marks one bar at most. With length 3 and
        // ones on bars 4 to 8 the run reads 1, 2, 3, 4, 5 and bar 6 is marked, provided first is 6
        // or lower.
        r[b] = b < first ? 0.0 : (run == length ? 1.0 : 0.0);
    }
}

// DOWNNDAY and UPNDAY: a run counter over bars 1..n-1 grows while the bar moves the counted
// way and resets otherwise; R is 1 once the run reaches N. Bar 0 is not written.
bool Trend(TGS &gs, const std::string &target, const FuncArgs &args, bool rising)
{
    // Both arguments are resolved before NewSeries is called, so a missing one ends the call with
    // no result series made.
    Tbian *input = nullptr;
    double number = 0;
    if (!SeriesArg(gs, args[0], input) || !NumberArg(gs, args[1], number))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    const int64_t length = FuncArg::Whole(number);
    int64_t run = 0;
    for (int b = 1; b < n; ++b) {
        // An equal bar resets the run in both directions. The falling test is a negated >=, so a
        // NaN on either side counts as falling, while the rising test fails on it.
        const bool counted = rising ? x[b] > x[b - 1] : !(x[b] >= x[b - 1]);
        run = counted ? run + 1 : 0;
        // With N = 2 and X = 5, 4, 3, 3 the falling run is 1, 2, 0 on bars 1 to 3, so bar 2 alone
        // gets 1. An N of 0 or less is met on all bars from bar 1 on.
        r[b] = run >= length ? 1.0 : 0.0;
    }
    return true;
}

// FINANCE and DYNAINFO: the figure N (1..64) of the given array as a constant.
bool Figure(TGS &gs, const std::string &target, const FuncArgs &args, const TArrayOfSingle &figures)
{
    double number = 0;
    // An argument without a value or an empty array ends the call here without setting an error
    // text.
    if (!gs.GetValue(args[0], number) || figures.empty())
        return false;
    const int index = FuncArg::Whole(number);
    if (index < 1 || index > 64)
        return false;
    // N is used as the array index itself, so element 0 is not reachable. An N within 1..64 but
    // past the end of a shorter array gives 0: with 10 elements, N = 12 reads nothing.
    const double value = static_cast<size_t>(index) < figures.size() ? figures[static_cast<size_t>(index)] : 0.0;
    // SetConst takes its value as text, so the figure is formatted first.
    gs.SetConst(target, FormulaText::FormatFixed(value, 3));
    return true;
}

std::string Hex2(int value)
{
    char buffer[8];
    // The clamp keeps the result at two digits, which the colour text relies on: 300 gives FF, 10
    // gives 0A and -5 gives 00.
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(std::clamp(value, 0, 255)));
    return buffer;
}

} // namespace

namespace Builtins {

namespace {

// Picks bar by bar between two operands by a condition series, for both IfFunc and IfFuncLastBar.
// The two differ in the first bar written, so a change to the choice itself belongs here.
bool ChooseFunc(TGS &gs, const std::string &target, const FuncArgs &args, bool NewestOnly)
{
    Tbian *condition = gs.GetSeries(args[0]);
    FuncArg::Operand whenTrue;
    FuncArg::Operand whenFalse;
    // All three arguments must resolve before the result series is made. A failure returns false
    // and sets no text at this level.
    if (!condition || !FuncArg::Resolve(gs, args[1], whenTrue) || !FuncArg::Resolve(gs, args[2], whenFalse))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, n);
    const ArgBars x(condition, result, n);
    const ArgBars a = FuncArg::BarsOf(whenTrue, result, n);
    const ArgBars c = FuncArg::BarsOf(whenFalse, result, n);
    double *r = result->Span(n);
    // The newest bar alone: the last one, never before the program's first.
    const int start = std::max(0, gs.StartBar());
    // With 100 bars and a StartBar of 20 the full run writes bars 20 to 99 and the short run bar
    // 99. If StartBar is already 100, neither writes anything. A NaN condition differs from 0 and
    // so takes the first operand.
    for (int b = NewestOnly ? std::max(n - 1, start) : start; b < n; ++b)
        r[b] = x[b] != 0.0 ? a[b] : c[b];
    return true;
}

} // namespace

bool IfFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return ChooseFunc(gs, target, args, false);
}

// Smooths X recursively: a bar mixes its own value, weighted M, with the previous result, weighted
// N - M, and divides by N. The bars must therefore be computed in rising order.
bool SmaFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = gs.GetSeries(args[0]);
    if (!input)
        return false;
    double nValue = 0;
    double mValue = 0;
    if (!gs.GetValue(args[1], nValue)) {
        gs.SetErrorText(args[1] + "没有定义!");
        return false;
    }
    if (!gs.GetValue(args[2], mValue)) {
        gs.SetErrorText(args[2] + "没有定义!");
        return false;
    }
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    // Whole yields integers, so the comparison with 0 in the loop is exact.
    const double period = FuncArg::Whole(nValue);
    const double weight = FuncArg::Whole(mValue);
    // With N = 4, M = 1 and X = 8, 12 bar 0 gives 8 / 4 = 2 and bar 1 gives (1 * 12 + 3 * 2) / 4 =
    // 4.5. When StartBar is above 0 the first step reads r[StartBar - 1], so that bar must already
    // hold its result.
    for (int b = std::max(0, gs.StartBar()); b < n; ++b) {
        if (period == 0)
            r[b] = 0; // no smoothing period: a defined 0 instead of a division by zero
        else if (b == 0)
            r[b] = x[0] / period;
        else
            r[b] = (weight * x[b] + (period - weight) * r[b - 1]) / period;
    }
    return true;
}

// Shares the choice with IfFunc but leaves the bars before the newest one unwritten, so their
// results must still be valid from an earlier run.
bool IfFuncLastBar(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return ChooseFunc(gs, target, args, true);
}

bool SmaFuncAllowsLastBar(TGS &gs, const std::string &, const FuncArgs &args)
{
    // Both figures must be numbers: read from a series they would not be fixed by the call.
    double value = 0;
    // A figure that names a series is refused even if GetValue could read a number from it.
    // Looking up the series first is what tells the two apart.
    return !gs.GetSeries(args[1]) && !gs.GetSeries(args[2]) && gs.GetValue(args[1], value)
        && gs.GetValue(args[2], value);
}

// Does the last step of the SmaFunc recursion alone, so r[n - 2] must already hold the result for
// the same N and M. The formula has to stay the same as in SmaFunc, or the newest bar would jump
// between a full and a short run.
bool SmaFuncLastBar(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = gs.GetSeries(args[0]);
    double nValue = 0;
    double mValue = 0;
    if (!input || !gs.GetValue(args[1], nValue) || !gs.GetValue(args[2], mValue))
        return false;
    const int n = gs.BarCount();
    // With fewer than two bars there is no previous result to continue from.
    if (n < 2)
        return false;
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    const double period = FuncArg::Whole(nValue);
    const double weight = FuncArg::Whole(mValue);
    const int b = n - 1;
    // StartBar past the last bar means there is nothing to write, which counts as success.
    if (b < std::max(0, gs.StartBar()))
        return true;
    // Continuing the example N = 4, M = 1 with a previous result of 4.5 and a new X of 10 gives
    // (10 + 3 * 4.5) / 4 = 5.875.
    r[b] = period == 0 ? 0 : (weight * x[b] + (period - weight) * r[b - 1]) / period;
    return true;
}

// Defines an adjustable number from four whole numbers: range start, range end, default and
// current value. The target becomes a constant, and the same figures go into a free parameter
// slot.
bool InputFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    std::array<int32_t, 4> values{};
    for (size_t k = 0; k < values.size(); ++k) {
        // All four texts are checked before anything is stored, so a bad one leaves neither a
        // constant nor a half-filled slot.
        if (!ParseInt32(args[k], values[k]))
            return FuncArg::Undefined(gs, args[k]);
    }
    gs.SetConst(target, args[3]);
    // An empty Name marks a free slot, and the first one found is taken. When none is free the
    // constant still stands and the call succeeds.
    for (Param &slot : gs.Params()) {
        if (slot.Name.empty()) {
            slot.Name = target;
            slot.RangeFrom = values[0];
            slot.RangeTo = values[1];
            slot.Default = values[2];
            slot.Value = values[3];
            break;
        }
    }
    return true;
}

bool InputFuncLastBar(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    // Sets the constant again without touching the slots, because running InputFunc once more
    // would take a further free slot for the same target.
    gs.SetConst(target, args[3]);
    return true;
}

// Computes nothing per bar. It writes the call back as one text record for the output list, so
// drawx(a,b) becomes drawx=a,b.
bool DrawFunc(TGS &gs, const std::string &, const std::string &funcName, const FuncArgs &args)
{
    std::string record = funcName + "=" + args[0];
    // The first empty argument ends the list, so arguments after a gap are dropped. The size check
    // covers a list that is filled to its last slot.
    for (size_t k = 1; k < args.size() && !args[k].empty(); ++k)
        record += "," + args[k];
    gs.AddOutput(std::move(record));
    return true;
}

bool RunLengthFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = nullptr;
    if (!SeriesArg(gs, args[0], input))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    double run = 0;
    for (int b = 0; b < n; ++b) {
        // X = 1, 1, 0, 2 gives 1, 2, 0, 1. Counting starts at bar 0 whatever StartBar says,
        // because a run may have begun on any earlier bar.
        run = x[b] != 0.0 ? run + 1 : 0;
        r[b] = run;
    }
    return true;
}

bool ExistFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = nullptr;
    double number = 0;
    if (!SeriesArg(gs, args[0], input) || !NumberArg(gs, args[1], number))
        return false;
    const int period = FuncArg::Whole(number);
    // A window needs at least one bar, so a smaller N is reported as an error before the result
    // series is made.
    if (period < 1) {
        gs.SetErrorText("EXIST(X,N) N不能小于1!");
        return false;
    }
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    // Each bar counts in single precision; each window is summed from its own bars only, so a
    // bar that has left the window no longer changes the result.
    BlockSums sums;
    // The block size is held between 1 and the bar count, as no window is longer than the data: N
    // = 1000 on 50 bars uses 50, and an empty chart uses 1.
    sums.Build(n, std::min(period, std::max(n, 1)), [&x](int i, int) { return static_cast<double>(ToSingle(x[i])); });
    // The window is cut off at bar 0, so early bars look at fewer than N bars. With N = 3 and a
    // single 1 on bar 4, bars 4, 5 and 6 get 1.
    for (int b = 0; b < n; ++b)
        r[b] = sums.Range(std::max(0, b - period + 1), b) > 0 ? 1.0 : 0.0;
    return true;
}

bool EveryFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = nullptr;
    double number = 0;
    if (!SeriesArg(gs, args[0], input) || !NumberArg(gs, args[1], number))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    const int64_t period = FuncArg::Whole(number);
    // N serves as both the first bar that may be marked and the run length. With N = 3, bars 0 to
    // 2 get 0 whatever X holds.
    MarkRunOfOnes(x, result->Span(n), n, period, period);
    return true;
}

bool LastFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = nullptr;
    double aValue = 0;
    double bValue = 0;
    if (!SeriesArg(gs, args[0], input) || !NumberArg(gs, args[1], aValue) || !NumberArg(gs, args[2], bValue))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const int64_t a = FuncArg::Whole(aValue);
    const int64_t c = FuncArg::Whole(bValue);
    // A = 5 and B = 2 ask for a run of 3 and mark no bar before bar 5. Any other order of the two,
    // or a B of 0 or less, writes no bar and still succeeds.
    if (a > c && c > 0) {
        const ArgBars x(input, result, n);
        MarkRunOfOnes(x, result->Span(n), n, a, a - c);
    }
    return true;
}

bool BetweenFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    FuncArg::Operand first;
    FuncArg::Operand second;
    FuncArg::Operand third;
    if (!FuncArg::Resolve(gs, args[0], first) || !FuncArg::Resolve(gs, args[1], second)
        || !FuncArg::Resolve(gs, args[2], third))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, n);
    const ArgBars a = FuncArg::BarsOf(first, result, n);
    const ArgBars b2 = FuncArg::BarsOf(second, result, n);
    const ArgBars c = FuncArg::BarsOf(third, result, n);
    double *r = result->Span(n);
    // The first operand must lie strictly between the other two, which may come in either order: 5
    // with 8 and 3 or with 3 and 8 gives 1, while 5 with 5 and 3 gives 0. A NaN in any operand
    // gives 0.
    for (int b = 0; b < n; ++b)
        r[b] = (b2[b] > a[b] && a[b] > c[b]) || (b2[b] < a[b] && a[b] < c[b]) ? 1.0 : 0.0;
    return true;
}

bool InfoFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return Figure(gs, target, args, gs.DynaInfo());
}

bool FinanceFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return Figure(gs, target, args, gs.FinanceInfo());
}

bool UnsupportedFunc(TGS &gs, const std::string &, const std::string &funcName, const FuncArgs &)
{
    gs.SetErrorText("尚不支持: " + funcName + "函数 !");
    return false;
}

bool ConstFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *input = nullptr;
    if (!SeriesArg(gs, args[0], input))
        return false;
    // The value of the newest bar alone becomes the constant, passing through text on the way.
    gs.SetConst(target, FormulaText::FormatFixed(input->Value(gs.BarCount() - 1), 3));
    return true;
}

bool RefDateFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    // The bar is found through the date series, so that series is required whatever the arguments
    // are.
    Tbian *dates = gs.GetSeries("date");
    if (!dates) {
        gs.SetErrorText("没有Date原始数据,不能使用:REFDATE!");
        return false;
    }
    Tbian *input = nullptr;
    double number = 0;
    if (!SeriesArg(gs, args[0], input) || !NumberArg(gs, args[1], number))
        return false;
    // 1011208 denotes 2001-12-08.
    const double wanted = static_cast<double>(static_cast<int64_t>(FuncArg::Whole(number)) + 19000000);
    // The first bar with the wanted date wins, and its index is used for X as well, so both series
    // must count bars alike. Dates such as 20011208 are whole numbers that a double holds exactly,
    // which makes == reliable. If no bar matches, no constant is set here and the call still
    // succeeds.
    for (int b = 0; b < dates->Count(); ++b) {
        if (dates->Value(b) == wanted) {
            gs.SetConst(target, FormulaText::FormatFixed(input->Value(b), 3));
            break;
        }
    }
    return true;
}

bool TrendFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return Trend(gs, target, args, false);
}

bool UpTrendFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    return Trend(gs, target, args, true);
}

// Builds a colour constant from red, green and blue given in that order: 255, 128, 0 become
// COLOR0080FF.
bool RgbFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    std::array<double, 3> parts{};
    for (size_t k = 0; k < parts.size(); ++k) {
        if (!NumberArg(gs, args[k], parts[k]))
            return false;
    }
    // $BBGGRR: blue first. Each part saturates to 0..255.
    gs.SetConst(target,
                "COLOR" + Hex2(FuncArg::Whole(parts[2])) + Hex2(FuncArg::Whole(parts[1]))
                    + Hex2(FuncArg::Whole(parts[0])));
    return true;
}

bool NDayFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *first = nullptr;
    Tbian *second = nullptr;
    double number = 0;
    if (!SeriesArg(gs, args[0], first) || !SeriesArg(gs, args[1], second) || !NumberArg(gs, args[2], number))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, first->Count());
    const ArgBars x(first, result, n);
    const ArgBars y(second, result, n);
    double *r = result->Span(n);
    const int64_t period = FuncArg::Whole(number);
    // X > Y on all of the last N bars: a run of such bars at least N long.
    int64_t run = 0;
    for (int b = 0; b < n; ++b) {
        // A bar with X equal to Y, or with a NaN on either side, ends the run.
        run = x[b] > y[b] ? run + 1 : 0;
        // N = 0 names an empty window, in which every bar trivially holds; a negative N none.
        r[b] = period >= 0 && run >= period ? 1.0 : 0.0;
    }
    // Unlike MarkRunOfOnes, the loop keeps marking while the run goes on: with N = 2 and X above Y
    // on bars 3 to 5, both bar 4 and bar 5 get 1.
    return true;
}

bool RangeFunc(TGS &, const std::string &, const std::string &, const FuncArgs &)
{
    // Accepts the call and makes no series or constant for the target.
    return true;
}

} // namespace Builtins
