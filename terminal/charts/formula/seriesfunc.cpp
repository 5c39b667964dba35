// The period family: NAME(X, N) over a series X with a period N.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/blocksums.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

namespace {

enum class Member {
    Ma,
    Ema,
    Wma,
    Forecast,
    Xma,
    Dma,
    Slope,
    Sum,
    Count,
    Ref,
    Hhv,
    Llv,
    HhvBars,
    LlvBars,
    SumBars,
    Filter,
    BackSet
};

const std::unordered_map<std::string, Member> Members = {
    {"ma", Member::Ma},           {"ema", Member::Ema},           {"expma", Member::Ema},
    {"wma", Member::Wma},         {"forecast", Member::Forecast}, {"xma", Member::Xma},
    {"dma", Member::Dma},         {"slope", Member::Slope},       {"sum", Member::Sum},
    {"count", Member::Count},     {"ref", Member::Ref},           {"hhv", Member::Hhv},
    {"llv", Member::Llv},         {"hhvbars", Member::HhvBars},   {"llvbars", Member::LlvBars},
    {"sumbars", Member::SumBars}, {"filter", Member::Filter},     {"backset", Member::BackSet},
};

// The scans of HHV and LLV start from these values and take only larger (smaller) ones.
constexpr double HighSentinel = -1000000.0;
constexpr double LowSentinel = 1000000.0;

// Periods beyond the capacity behave like the capacity; clamping keeps index sums in range.
int ClampPeriod(int period)
{
    return std::clamp(period, -(Tbian::Capacity + 1), Tbian::Capacity + 1);
}

// The block of the window sums for windows of `period` bars over n bars.
int BlockOf(int period, int n)
{
    return std::clamp(period, 1, std::max(n, 1));
}

// Plain sums over the windows [max(0, b-N+1), b] of N >= 1 bars.
BlockSums TrailingSums(const ArgBars &x, int n, int period)
{
    BlockSums sums;
    sums.Build(n, BlockOf(period, n), [&x](int i, int) { return x[i]; });
    return sums;
}

// Mean of the bars so far while fewer than N exist, then of the last N. A period below 1
// averages all bars so far.
void MovingAverage(const ArgBars &x, double *r, int n, int period)
{
    if (period < 1) {
        double sum = 0;
        for (int b = 0; b < n; ++b) {
            sum += x[b];
            r[b] = sum / (b + 1);
        }
        return;
    }
    const BlockSums sums = TrailingSums(x, n, period);
    for (int b = 0; b < n; ++b) {
        const int from = std::max(0, b - period + 1);
        r[b] = sums.Range(from, b) / (b - from + 1);
    }
}

// The steps of EMA, shared by the whole run and the newest bar alone so that both do the very
// same arithmetic. Below bar N: (2X + (b-1)R) / (b+1).
inline double EmaWarmStep(double x, int b, double prev)
{
    return (2 * x + (b - 1) * prev) / (b + 1);
}

// From bar N on, one bar: R = a*X + (1-a)*R.
inline double EmaStep(double a, double c, double x, double prev)
{
    return a * x + c * prev;
}

// Four bars from bar b on, after prev at bar b-1: the averages of the new bars alone (s0..s3)
// do not wait for the previous value, which joins each of them through one product with a
// power of (1-a). The chain from block to block is then one multiply and one add for four bars
// instead of four. Returns the value at bar b+3.
inline double EmaBlock(const double *x, double *r, int b, double a, double c, double prev)
{
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double c4 = c2 * c2;
    const double s0 = a * x[b];
    const double s1 = a * x[b + 1] + c * s0;
    const double s2 = a * x[b + 2] + c * s1;
    const double s3 = a * x[b + 3] + c * s2;
    r[b] = s0 + c * prev;
    r[b + 1] = s1 + c2 * prev;
    r[b + 2] = s2 + c3 * prev;
    prev = s3 + c4 * prev;
    r[b + 3] = prev;
    return prev;
}

// Periods below 1 keep the divided form, whose factor would make the average grow rather than
// settle; N = -1 has no divisor and gives 0, like a division by zero.
inline double EmaShortStep(int period, double x, double prev)
{
    return period == -1 ? 0 : (2 * x + (period - 1.0) * prev) / (period + 1.0);
}

// The first bar of EMA's blocks of four: the bars before it are the warm-up (at least bar 0).
inline int EmaBlocksStart(int period)
{
    return std::max(1, period);
}

// R[0] = X[0]; the warm-up below bar N, then from bar N on the average moves by the factor
// a = 2 / (N+1): the same value as (2X + (N-1)R) / (N+1) within a few units in the last place,
// without a division per bar.
void ExponentialAverage(const ArgBars &bars, double *r, int n, int period)
{
    if (n <= 0)
        return;
    const double *x = bars.Values();
    r[0] = x[0];
    if (period < 1) {
        for (int b = 1; b < n; ++b)
            r[b] = EmaShortStep(period, x[b], r[b - 1]);
        return;
    }
    double prev = r[0];
    int b = 1;
    for (; b < n && b < EmaBlocksStart(period); ++b) {
        prev = EmaWarmStep(x[b], b, prev);
        r[b] = prev;
    }
    const double a = 2.0 / (period + 1.0);
    const double c = 1 - a;
    for (; b + 3 < n; b += 4)
        prev = EmaBlock(x, r, b, a, c, prev);
    for (; b < n; ++b) {
        prev = EmaStep(a, c, x[b], prev);
        r[b] = prev;
    }
}

// The newest bar b >= 1 of ExponentialAverage, from the bars before it: the warm-up step, the
// single step, or the block of four that ends at b, whichever the whole run took there.
void ExponentialAverageLast(const double *x, double *r, int n, int period)
{
    const int b = n - 1;
    if (period < 1) {
        r[b] = EmaShortStep(period, x[b], r[b - 1]);
        return;
    }
    const int start = EmaBlocksStart(period);
    if (b < start) {
        r[b] = EmaWarmStep(x[b], b, r[b - 1]);
        return;
    }
    const double a = 2.0 / (period + 1.0);
    const double c = 1 - a;
    const int blocked = n - start;
    if (blocked >= 4 && blocked % 4 == 0)
        EmaBlock(x, r, n - 4, a, c, r[n - 5]);
    else
        r[b] = EmaStep(a, c, x[b], r[b - 1]);
}

// Weights 1, 2, ... b+1 on the oldest bars first while fewer than N bars exist; then N on the
// current bar down to 1 on the oldest of the last N. With a the anchor bar of the window, the
// weight of bar i is (i - a) + (a - b + N), so the weighted sum is the sum of (i - a) * X[i]
// plus (a - b + N) times the plain sum, both taken over the window only.
void WeightedAverage(const ArgBars &x, double *r, int n, int period)
{
    period = std::max(period, 1);
    const int block = BlockOf(period, n);
    BlockSums plain;
    plain.Build(n, block, [&x](int i, int) { return x[i]; });
    BlockSums offsets;
    offsets.Build(n, block, [&x](int i, int anchor) { return (i - anchor) * x[i]; });
    for (int b = 0; b < n; ++b) {
        if (b < period) {
            // Window [0, b], anchored at bar 0: weights i + 1.
            r[b] = (offsets.Range(0, b) + plain.Range(0, b)) / ((b + 1.0) * (b + 2.0) / 2.0);
            continue;
        }
        const int from = b - period + 1;
        const double shift = static_cast<double>(plain.AnchorOf(b)) - b + period;
        r[b] = (offsets.Range(from, b) + shift * plain.Range(from, b)) / (period * (period + 1.0) / 2.0);
    }
}

// Centred mean over [b-d, b+d] cut to the bars, d = N - (N div 2 + 1).
void CentredAverage(const ArgBars &x, double *r, int n, int period)
{
    const int64_t whole = period;
    const int64_t reach = whole - (whole / 2 + 1);
    const int half = static_cast<int>(std::clamp<int64_t>(reach, 0, std::max(n, 1)));
    BlockSums sums;
    sums.Build(n, BlockOf(2 * half + 1, n), [&x](int i, int) { return x[i]; });
    for (int b = 0; b < n; ++b) {
        const int lo = std::max(0, b - half);
        const int hi = std::min(n - 1, b + half);
        r[b] = sums.Range(lo, hi) / (hi - lo + 1);
    }
}

void DynamicAverage(const ArgBars &x, double *r, int n, double factor)
{
    if (n > 0)
        r[0] = x[0];
    for (int b = 1; b < n; ++b)
        r[b] = factor * x[b] + (1 - factor) * r[b - 1];
}

// f * S / Q: while b < N, f = (b+2) div 2 and S, Q run over j = 0..b; then f = (N+1) div 2 and
// S (the N bars before the current one) and Q run over j = 1..N. A zero Q gives 0.
void Slope(const ArgBars &x, double *r, int n, int period)
{
    auto squares = [](int64_t from, int64_t to, int64_t f) {
        // sum of (f - j)^2 for j = from..to
        auto sumSq = [](int64_t m) { return m * (m + 1) * (2 * m + 1) / 6; };
        auto sumJ = [](int64_t m) { return m * (m + 1) / 2; };
        const int64_t count = to - from + 1;
        const int64_t sq = sumSq(to) - (from > 0 ? sumSq(from - 1) : 0);
        const int64_t lin = sumJ(to) - (from > 0 ? sumJ(from - 1) : 0);
        return static_cast<double>(sq - 2 * f * lin + count * f * f);
    };
    if (period < 1) {
        for (int b = 0; b < n; ++b)
            r[b] = 0;
        return;
    }
    const BlockSums sums = TrailingSums(x, n, period);
    const int64_t fullF = (period + 1) / 2;
    const double fullQ = squares(1, period, fullF);
    for (int b = 0; b < n; ++b) {
        if (b < period) {
            const int64_t f = (b + 2) / 2;
            const double q = squares(0, b, f);
            r[b] = q == 0 ? 0 : static_cast<double>(f) * sums.Range(0, b) / q;
        } else {
            r[b] = fullQ == 0 ? 0 : static_cast<double>(fullF) * sums.Range(b - period, b - 1) / fullQ;
        }
    }
}

// The sum of all bars so far for N = 0, of the last N bars for N > 0; a negative N names an
// empty window, whose sum is 0.
void Sum(const ArgBars &x, double *r, int n, int period)
{
    if (period < 0) {
        for (int b = 0; b < n; ++b)
            r[b] = 0;
        return;
    }
    if (period == 0) {
        double sum = 0;
        for (int b = 0; b < n; ++b)
            r[b] = sum += x[b];
        return;
    }
    const BlockSums sums = TrailingSums(x, n, period);
    for (int b = 0; b < n; ++b)
        r[b] = sums.Range(std::max(0, b - period + 1), b);
}

// Bars with X > 0 among all bars so far (N = 0) or the last N bars; a negative N names an
// empty window, which counts 0.
void Count(const ArgBars &x, double *r, int n, int period)
{
    int count = 0;
    for (int b = 0; b < n; ++b) {
        if (period < 0) {
            r[b] = 0;
            continue;
        }
        count += x[b] > 0 ? 1 : 0;
        if (period > 0 && b >= period)
            count -= x[b - period] > 0 ? 1 : 0;
        r[b] = count;
    }
}

void Ref(const ArgBars &x, double *r, int n, int period)
{
    // A negative period would read bars after the last; it is taken as 0.
    period = std::max(period, 0);
    for (int b = 0; b < n; ++b)
        r[b] = b >= period ? x[b - period] : x[0];
}

// Extreme of X over the window [first(b), b], kept in a monotonic queue whose front is the
// extreme and, among equal values, the oldest bar. better(a, c) is true when a replaces c; a
// window whose extreme does not pass the sentinel gives the sentinel (and bar number 0), and a
// NaN never becomes the extreme.
template <typename Better, typename First>
void WindowExtreme(const ArgBars &x, int n, Better better, double sentinel, First first, double *values, double *bars)
{
    std::deque<int> queue;
    for (int b = 0; b < n; ++b) {
        const double v = x[b];
        if (!std::isnan(v)) {
            while (!queue.empty() && better(v, x[queue.back()]))
                queue.pop_back();
            queue.push_back(b);
        }
        const int from = first(b);
        while (!queue.empty() && queue.front() < from)
            queue.pop_front();
        const bool found = !queue.empty() && better(x[queue.front()], sentinel);
        if (values)
            values[b] = found ? x[queue.front()] : sentinel;
        if (bars)
            bars[b] = found ? queue.front() : 0;
    }
}

// The bars counted back from b until the sum of X[k..b] passes the threshold a: the largest k
// with P[k] < P[b+1] - a, P being the sums of the bars before k. Only the strict suffix minima
// of P can be that k, and they rise with their index, so they are kept on a stack and searched
// by halving: O(n log n) instead of a scan back from every bar.
//
// A bar that is not a finite number ends every scan that reaches it: NaN never lets the sum pass,
// +infinity passes any finite threshold there, -infinity never lets it pass again. The sums restart
// after such a bar, so it does not spoil the bars that follow it.
void SumBars(const ArgBars &x, double *r, int n, double threshold)
{
    std::vector<double> prefix; // P over the current run of finite bars, relative to its start
    std::vector<int> minima;    // indices into prefix, strictly rising values
    int runStart = 0;           // first bar of the current run
    int barrier = -1;           // the non-finite bar before the run, -1 when none
    prefix.reserve(static_cast<size_t>(std::max(n, 0)) + 1);
    prefix.push_back(0.0);
    for (int b = 0; b < n; ++b) {
        const double v = x[b];
        if (!std::isfinite(v)) {
            r[b] = v > 0 && threshold < v ? 0 : b;
            runStart = b + 1;
            barrier = b;
            prefix.assign(1, 0.0);
            minima.clear();
            continue;
        }
        // Offer P[b - runStart] (the sum before bar b) as a start of the scan.
        const int local = b - runStart;
        const double before = prefix[static_cast<size_t>(local)];
        while (!minima.empty() && prefix[static_cast<size_t>(minima.back())] >= before)
            minima.pop_back();
        minima.push_back(local);
        const double total = before + v;
        prefix.push_back(total);

        const double wanted = total - threshold; // P[k] must be below this
        auto it = std::lower_bound(minima.begin(), minima.end(), wanted,
                                   [&prefix](int k, double w) { return prefix[static_cast<size_t>(k)] < w; });
        if (it != minima.begin()) {
            r[b] = local - *(it - 1);
        } else if (barrier >= 0 && x[barrier] > 0 && threshold < x[barrier]) {
            r[b] = b - barrier; // the scan reaches +infinity
        } else {
            r[b] = b;
        }
    }
}

void Filter(const ArgBars &x, double *r, int n, int period)
{
    period = std::max(period, 0);
    for (int b = 0; b < n; ++b) {
        if (x[b] > 0) {
            r[b] = 1;
            for (int k = b + 1; k <= b + period && k < n; ++k)
                r[k] = 0;
            b += period;
        }
    }
}

void BackSet(const ArgBars &x, double *r, int n, int from, int period)
{
    int written = 0; // bars below this index are 1 already
    for (int b = std::max(from, 0); b < n; ++b) {
        if (x[b] != 1.0)
            continue;
        const int64_t start = std::max<int64_t>({0, static_cast<int64_t>(b) - period, written});
        for (int64_t k = start; k <= b; ++k)
            r[k] = 1;
        written = std::max(written, b + 1);
    }
}

// The newest value of the extreme over [first, b], as WindowExtreme finds it: the oldest of the
// best values, NaN skipped, the sentinel when nothing passes it.
template <typename Better> double WindowExtremeLast(const double *x, int first, int b, Better better, double sentinel)
{
    bool any = false;
    double best = sentinel;
    for (int i = first; i <= b; ++i) {
        const double v = x[i];
        if (!std::isnan(v) && (!any || better(v, best))) {
            best = v;
            any = true;
        }
    }
    return any && better(best, sentinel) ? best : sentinel;
}

// The plain sum over [lo, b] that TrailingSums gives for windows of `period` bars.
double TrailingSumLast(const double *x, int n, int period, int lo, int b)
{
    return BlockSums::RangeOnce(n, BlockOf(period, n), lo, b, [x](int i, int) { return x[i]; });
}

// The period of a call whose newest value can be brought up to date alone, or nothing: the
// period must be a number (a period read from a series is not fixed by the statement).
bool FixedPeriod(TGS &gs, const std::string &text, double &number)
{
    return !gs.GetSeries(text) && gs.GetValue(text, number);
}

} // namespace

namespace Builtins {

bool SeriesFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    const auto member = Members.find(funcName);
    if (member == Members.end())
        return false;
    double number = 0;
    if (!gs.GetValue(args[1], number))
        return FuncArg::Undefined(gs, args[1]);
    Tbian *input = gs.GetSeries(args[0]);
    if (!input)
        return FuncArg::Undefined(gs, args[0]);

    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars x(input, result, n);
    double *r = result->Span(n);
    const int period = ClampPeriod(FuncArg::Whole(number));

    switch (member->second) {
    case Member::Ma: MovingAverage(x, r, n, period); break;
    case Member::Ema: ExponentialAverage(x, r, n, period); break;
    case Member::Wma: WeightedAverage(x, r, n, period); break;
    case Member::Forecast: {
        std::vector<double> weighted(static_cast<size_t>(n));
        std::vector<double> mean(static_cast<size_t>(n));
        const int p = std::max(period, 1);
        WeightedAverage(x, weighted.data(), n, p);
        MovingAverage(x, mean.data(), n, p);
        for (int b = 0; b < n; ++b)
            r[b] = 3 * weighted[static_cast<size_t>(b)] - 2 * mean[static_cast<size_t>(b)];
        break;
    }
    case Member::Xma: CentredAverage(x, r, n, FuncArg::Whole(number)); break;
    case Member::Dma: DynamicAverage(x, r, n, number); break;
    case Member::Slope: Slope(x, r, n, period); break;
    case Member::Sum: Sum(x, r, n, period); break;
    case Member::Count: Count(x, r, n, period); break;
    case Member::Ref: Ref(x, r, n, period); break;
    case Member::Hhv:
    case Member::Llv: {
        // N+1 bars: [b-N, b], all bars so far while b <= N; HHV(X,0) is X. A negative N names
        // an empty window, which leaves the scan at its starting value.
        if (period < 0) {
            const double sentinel = member->second == Member::Hhv ? HighSentinel : LowSentinel;
            for (int b = 0; b < n; ++b)
                r[b] = sentinel;
            break;
        }
        auto first = [period](int b) { return std::max(0, b - period); };
        if (member->second == Member::Hhv)
            WindowExtreme(x, n, std::greater<double>(), HighSentinel, first, r, nullptr);
        else
            WindowExtreme(x, n, std::less<double>(), LowSentinel, first, r, nullptr);
        break;
    }
    case Member::HhvBars:
    case Member::LlvBars: {
        // [b-N, b] when N > 0 and b > N, else all bars so far.
        auto first = [period](int b) { return period > 0 && b > period ? b - period : 0; };
        if (member->second == Member::HhvBars)
            WindowExtreme(x, n, std::greater<double>(), HighSentinel, first, nullptr, r);
        else
            WindowExtreme(x, n, std::less<double>(), LowSentinel, first, nullptr, r);
        break;
    }
    case Member::SumBars: SumBars(x, r, n, number); break;
    case Member::Filter: Filter(x, r, n, period); break;
    case Member::BackSet: BackSet(x, r, n, gs.StartBar(), period); break;
    }
    return true;
}

} // namespace Builtins

namespace Builtins {

bool SeriesFuncAllowsLastBar(TGS &gs, const std::string &funcName, const FuncArgs &args)
{
    const auto member = Members.find(funcName);
    double number = 0;
    if (member == Members.end() || !FixedPeriod(gs, args[1], number))
        return false;
    switch (member->second) {
    // A period below 1 averages all bars so far with a running sum that no result keeps.
    case Member::Ma: return ClampPeriod(FuncArg::Whole(number)) >= 1;
    case Member::Ema:
    case Member::Dma:
    case Member::Sum:
    case Member::Count:
    case Member::Ref:
    case Member::Hhv:
    case Member::Llv: return true;
    // WMA and FORECAST weigh by the block anchor, SLOPE leaves out the current bar, XMA, FILTER
    // and BACKSET look ahead, the bar counts scan back without bound.
    default: return false;
    }
}

bool SeriesFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    const auto member = Members.find(funcName);
    double number = 0;
    Tbian *input = gs.GetSeries(args[0]);
    if (member == Members.end() || !input || !gs.GetValue(args[1], number))
        return false;
    const int n = gs.BarCount();
    if (n < 2)
        return false;
    Tbian *result = gs.NewSeries(target, input->Count());
    const ArgBars bars(input, result, n);
    const double *x = bars.Values();
    double *r = result->Span(n);
    const int period = ClampPeriod(FuncArg::Whole(number));
    const int b = n - 1;

    switch (member->second) {
    case Member::Ma: {
        if (period < 1)
            return false;
        const int from = std::max(0, b - period + 1);
        r[b] = TrailingSumLast(x, n, period, from, b) / (b - from + 1);
        return true;
    }
    case Member::Ema: ExponentialAverageLast(x, r, n, period); return true;
    case Member::Dma: r[b] = number * x[b] + (1 - number) * r[b - 1]; return true;
    case Member::Sum:
        if (period < 0)
            r[b] = 0;
        else if (period == 0)
            r[b] = r[b - 1] + x[b]; // the running sum is the result itself
        else
            r[b] = TrailingSumLast(x, n, period, std::max(0, b - period + 1), b);
        return true;
    case Member::Count: {
        if (period < 0) {
            r[b] = 0;
            return true;
        }
        int count = static_cast<int>(r[b - 1]); // the running count is the result itself
        count += x[b] > 0 ? 1 : 0;
        if (period > 0 && b >= period)
            count -= x[b - period] > 0 ? 1 : 0;
        r[b] = count;
        return true;
    }
    case Member::Ref: {
        const int back = std::max(period, 0);
        r[b] = b >= back ? x[b - back] : x[0];
        return true;
    }
    case Member::Hhv:
    case Member::Llv: {
        const bool high = member->second == Member::Hhv;
        const double sentinel = high ? HighSentinel : LowSentinel;
        if (period < 0)
            r[b] = sentinel;
        else if (high)
            r[b] = WindowExtremeLast(x, std::max(0, b - period), b, std::greater<double>(), sentinel);
        else
            r[b] = WindowExtremeLast(x, std::max(0, b - period), b, std::less<double>(), sentinel);
        return true;
    }
    default: return false;
    }
}

} // namespace Builtins
