// The statistics family NAME(X,N) over a window of M = whole(N) - 1 bars.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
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

    double sum = 0;
    for (int b = std::max(from, m); b < count; ++b) {
        if (b == std::max(from, m)) {
            sum = 0;
            for (int k = b - m + 1; k <= b; ++k)
                sum += x[k];
        } else {
            sum += x[b] - x[b - m];
        }
        const double mean = sum / m;
        double d = 0;
        double e = 0;
        for (int k = b - m + 1; k <= b; ++k) {
            d += (x[k] - mean) * (x[k] - mean);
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
