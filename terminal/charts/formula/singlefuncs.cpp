// The built-in functions that have a handler of their own (outside the four families).

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/gs.h"

#include <algorithm>

namespace Builtins {

bool IfFunc(TGS &gs, const std::string &target, const std::string &, const FuncArgs &args)
{
    Tbian *condition = gs.GetSeries(args[0]);
    FuncArg::Operand whenTrue;
    FuncArg::Operand whenFalse;
    if (!condition || !FuncArg::Resolve(gs, args[1], whenTrue) || !FuncArg::Resolve(gs, args[2], whenFalse))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, n);
    const ArgBars x(condition, result, n);
    const ArgBars a = FuncArg::BarsOf(whenTrue, result, n);
    const ArgBars c = FuncArg::BarsOf(whenFalse, result, n);
    double *r = result->Span(n);
    for (int b = std::max(0, gs.StartBar()); b < n; ++b)
        r[b] = x[b] != 0.0 ? a[b] : c[b];
    return true;
}

} // namespace Builtins
