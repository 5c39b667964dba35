// The statistics family NAME(X,N) over a window of M = whole(N) - 1 bars.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/blocksums.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

enum class Stat { AveDev, DevSq, Std, StdP, Var, VarP };

const std::unordered_map<std::string, Stat> Members = {
    {"avedev", Stat::AveDev}, {"devsq", Stat::DevSq}, {"std", Stat::Std},
    {"stdp", Stat::StdP},     {"var", Stat::Var},     {"varp", Stat::VarP},
};

// A divisor of 0 (a window of one bar for STD and VAR) gives 0.
double Ratio(double value, double divisor)
{
    return divisor == 0 ? 0.0 : value / divisor;
}

double StatValue(Stat member, double d, double e, int m)
{
    switch (member) {
    case Stat::Std: return std::sqrt(Ratio(d, m - 1));
    case Stat::StdP: return std::sqrt(Ratio(d, m));
    case Stat::Var: return Ratio(d, m - 1);
    case Stat::VarP: return Ratio(d, m);
    case Stat::DevSq: return d;
    case Stat::AveDev: return e;
    }
    return 0;
}

} // namespace

namespace Builtins {

bool StatFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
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

    const int count = input->Count();
    Tbian *result = gs.NewSeries(target, count);
    const ArgBars x(input, result, count);
    double *r = result->Span(count);
    const int from = std::max(0, gs.StartBar());
    // The window holds M = whole(N) - 1 bars: [b-M+1, b].
    const int m = std::clamp(FuncArg::Whole(number), -Tbian::Capacity, Tbian::Capacity) - 1;
    if (m < 1) {
        // No window to measure: a defined 0 instead of a division by nothing.
        for (int b = from; b < count; ++b)
            r[b] = 0;
        return true;
    }

    // Sums of (X - A) and (X - A)^2 over each window, A being the window's anchor bar: shifted
    // by a value of the window itself, the squares lose no precision to a large mean, and every
    // window's figures come from its own bars only.
    const int first = std::max(from, m);
    if (first >= count)
        return true;
    auto anchorValue = [&x, count](int anchor) { return anchor < count ? x[anchor] : 0.0; };
    const int block = std::min(m, count);
    BlockSums shifted;
    shifted.Build(count, block, [&](int i, int anchor) { return x[i] - anchorValue(anchor); });
    BlockSums squares;
    squares.Build(count, block, [&](int i, int anchor) {
        const double d = x[i] - anchorValue(anchor);
        return d * d;
    });
    const bool absolute = member->second == Stat::AveDev;
    for (int b = first; b < count; ++b) {
        const int lo = b - m + 1;
        const double anchor = anchorValue(shifted.AnchorOf(b));
        const double s = shifted.Range(lo, b);
        double d = squares.Range(lo, b) - s * s / m;
        if (d < 0)
            d = 0; // rounding below zero; a NaN of the window stays NaN
        double e = 0;
        if (absolute) {
            // The absolute deviations need the mean first; they are summed over the window.
            const double mean = anchor + s / m;
            for (int k = lo; k <= b; ++k)
                e += std::fabs(x[k] - mean);
        }
        r[b] = StatValue(member->second, d, e, m);
        if (b == m) {
            // The first bars, which hold no full window, take the value of bar M.
            for (int k = 0; k < m; ++k)
                r[k] = r[m];
        }
    }
    return true;
}

} // namespace Builtins
