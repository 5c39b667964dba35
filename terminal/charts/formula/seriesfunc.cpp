// The period family: NAME(X, N) over a series X with a period N.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace {

enum class Member {
    Ma, Ema, Wma, Forecast, Xma, Dma, Slope, Sum, Count, Ref, Hhv, Llv, HhvBars, LlvBars, SumBars, Filter, BackSet
};

const std::unordered_map<std::string, Member> Members = {
    {"ma", Member::Ma},           {"ema", Member::Ema},         {"expma", Member::Ema},
    {"wma", Member::Wma},         {"forecast", Member::Forecast}, {"xma", Member::Xma},
    {"dma", Member::Dma},         {"slope", Member::Slope},     {"sum", Member::Sum},
    {"count", Member::Count},     {"ref", Member::Ref},         {"hhv", Member::Hhv},
    {"llv", Member::Llv},         {"hhvbars", Member::HhvBars}, {"llvbars", Member::LlvBars},
    {"sumbars", Member::SumBars}, {"filter", Member::Filter},   {"backset", Member::BackSet},
};

// The scans of HHV and LLV start from these values and take only larger (smaller) ones.
constexpr double HighSentinel = -1000000.0;
constexpr double LowSentinel = 1000000.0;

// Periods beyond the capacity behave like the capacity; clamping keeps index sums in range.
int ClampPeriod(int period)
{
    return std::clamp(period, -(Tbian::Capacity + 1), Tbian::Capacity + 1);
}

// Mean of the bars so far while fewer than N exist, then of the last N (running sum). A period
// below 1 keeps averaging all bars so far.
void MovingAverage(const ArgBars &x, double *r, int n, int period)
{
    double sum = 0;
    for (int b = 0; b < n; ++b) {
        sum += x[b];
        if (period >= 1 && b >= period)
            sum -= x[b - period];
        const int bars = period >= 1 ? std::min(b + 1, period) : b + 1;
        r[b] = sum / bars;
    }
}

void ExponentialAverage(const ArgBars &x, double *r, int n, int period)
{
    period = std::max(period, 1);
    if (n > 0)
        r[0] = x[0];
    for (int b = 1; b < n; ++b) {
        if (b < period)
            r[b] = (2 * x[b] + (b - 1) * r[b - 1]) / (b + 1);
        else
            r[b] = (2 * x[b] + (period - 1.0) * r[b - 1]) / (period + 1.0);
    }
}

// Weights 1, 2, ... b+1 on the oldest bars first while fewer than N bars exist; then N on the
// current bar down to 1 on the oldest of the last N. The full windows are kept as running
// sums: moving one bar on removes the plain sum of the old window and adds N times the new bar.
void WeightedAverage(const ArgBars &x, double *r, int n, int period)
{
    period = std::max(period, 1);
    double weighted = 0;
    for (int b = 0; b < n && b < period; ++b) {
        weighted += (b + 1.0) * x[b];
        r[b] = weighted / ((b + 1.0) * (b + 2.0) / 2.0);
    }
    if (n <= period)
        return;
    const double divisor = period * (period + 1.0) / 2.0;
    weighted = 0;
    double plain = 0;
    for (int k = 0; k < period; ++k) {
        weighted += static_cast<double>(period - k) * x[period - k];
        plain += x[period - k];
    }
    r[period] = weighted / divisor;
    for (int b = period + 1; b < n; ++b) {
        weighted += period * x[b] - plain;
        plain += x[b] - x[b - period];
        r[b] = weighted / divisor;
    }
}

// Centred mean over [b-d, b+d] cut to the bars, d = N - (N div 2 + 1).
void CentredAverage(const ArgBars &x, double *r, int n, int period)
{
    const int half = std::max(period - (period / 2 + 1), 0);
    std::vector<double> prefix(static_cast<size_t>(n) + 1, 0.0);
    for (int b = 0; b < n; ++b)
        prefix[static_cast<size_t>(b) + 1] = prefix[static_cast<size_t>(b)] + x[b];
    for (int b = 0; b < n; ++b) {
        const int lo = std::max(0, b - half);
        const int hi = std::min(n - 1, b + half);
        r[b] = (prefix[static_cast<size_t>(hi) + 1] - prefix[static_cast<size_t>(lo)]) / (hi - lo + 1);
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
    double prefixSum = 0;
    double window = 0;
    for (int b = 0; b < n; ++b) {
        if (b < period) {
            prefixSum += x[b];
            const int64_t f = (b + 2) / 2;
            const double q = squares(0, b, f);
            r[b] = q == 0 ? 0 : static_cast<double>(f) * prefixSum / q;
            continue;
        }
        if (period < 1) {
            r[b] = 0;
            continue;
        }
        if (b == period) {
            window = 0;
            for (int j = 1; j <= period; ++j)
                window += x[b - j];
        } else {
            window += x[b - 1] - x[b - 1 - period];
        }
        const int64_t f = (period + 1) / 2;
        const double q = squares(1, period, f);
        r[b] = q == 0 ? 0 : static_cast<double>(f) * window / q;
    }
}

void Sum(const ArgBars &x, double *r, int n, int period)
{
    double sum = 0;
    for (int b = 0; b < n; ++b) {
        sum += x[b];
        if (period > 0 && b >= period)
            sum -= x[b - period];
        r[b] = sum;
    }
}

void Count(const ArgBars &x, double *r, int n, int period)
{
    int count = 0;
    for (int b = 0; b < n; ++b) {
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
template<typename Better, typename First>
void WindowExtreme(const ArgBars &x, int n, Better better, double sentinel, First first, double *values,
                   double *bars)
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

// The bars counted back from b until the sum passes the threshold.
void SumBars(const ArgBars &x, double *r, int n, double threshold)
{
    for (int b = 0; b < n; ++b) {
        double sum = 0;
        r[b] = b;
        for (int k = b; k >= 0; --k) {
            sum += x[k];
            if (sum > threshold) {
                r[b] = b - k;
                break;
            }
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
    int written = 0;  // bars below this index are 1 already
    for (int b = std::max(from, 0); b < n; ++b) {
        if (x[b] != 1.0)
            continue;
        const int64_t start = std::max<int64_t>({0, static_cast<int64_t>(b) - period, written});
        for (int64_t k = start; k <= b; ++k)
            r[k] = 1;
        written = std::max(written, b + 1);
    }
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
    case Member::Xma: CentredAverage(x, r, n, period); break;
    case Member::Dma: DynamicAverage(x, r, n, number); break;
    case Member::Slope: Slope(x, r, n, period); break;
    case Member::Sum: Sum(x, r, n, period); break;
    case Member::Count: Count(x, r, n, period); break;
    case Member::Ref: Ref(x, r, n, period); break;
    case Member::Hhv:
    case Member::Llv: {
        // N+1 bars: [b-N, b], all bars so far while b <= N; HHV(X,0) is X.
        const int p = std::max(period, 0);
        auto first = [p](int b) { return std::max(0, b - p); };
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
