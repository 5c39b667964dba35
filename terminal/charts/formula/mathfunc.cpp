// The one-argument family NAME(X) and the pair family NAME(A,B); X, A and B are series or
// numbers.

#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/argbars.h"
#include "terminal/charts/formula/gs.h"

#include "public/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

namespace {

enum class One {
    Not,
    Sgn,
    Sin,
    Abs,
    Acos,
    Asin,
    Atan,
    Cos,
    Exp,
    Ln,
    Reverse,
    Floor,
    IntPart,
    Log,
    Sqrt,
    Tan,
    BarsCount,
    BarsSince,
    BarsLast,
    Ceiling
};

const std::unordered_map<std::string, One> OneMembers = {
    {"not", One::Not},
    {"sgn", One::Sgn},
    {"sin", One::Sin},
    {"abs", One::Abs},
    {"acos", One::Acos},
    {"asin", One::Asin},
    {"atan", One::Atan},
    {"cos", One::Cos},
    {"exp", One::Exp},
    {"ln", One::Ln},
    {"reverse", One::Reverse},
    {"floor", One::Floor},
    {"intpart", One::IntPart},
    {"log", One::Log},
    {"sqrt", One::Sqrt},
    {"tan", One::Tan},
    {"barscount", One::BarsCount},
    {"barssince", One::BarsSince},
    {"barslast", One::BarsLast},
    {"ceiling", One::Ceiling},
};

enum class Pair { Cross, Max, Min, Mod, Pow };

const std::unordered_map<std::string, Pair> PairMembers = {
    {"cross", Pair::Cross}, {"max", Pair::Max}, {"min", Pair::Min}, {"mod", Pair::Mod}, {"pow", Pair::Pow},
};

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

// Results outside a function's domain (square root of a negative, logarithm of 0, overflow)
// are 0, so that no series carries NaN or an infinity into later statements and the drawing.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double OneValue(One member, double x)
{
    switch (member) {
    case One::Not: return x == 0.0 ? 1.0 : 0.0;
    case One::Sgn: return x > 0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
    case One::Sin: return Finite(std::sin(x * DegreesToRadians));
    case One::Cos: return Finite(std::cos(x * DegreesToRadians));
    case One::Tan: return Finite(std::tan(x * DegreesToRadians));
    case One::Asin: return Finite(std::asin(x * DegreesToRadians));
    case One::Acos: return Finite(std::acos(x * DegreesToRadians));
    case One::Atan: return Finite(std::atan(x * DegreesToRadians));
    case One::Abs: return std::fabs(x);
    case One::Exp: return Finite(std::exp(x));
    case One::Ln: // base 10, like LOG
    case One::Log: return Finite(std::log10(x));
    case One::Sqrt: return Finite(std::sqrt(x));
    case One::Reverse: return -x;
    case One::Floor: return TruncToInt(std::floor(x));
    case One::Ceiling: return TruncToInt(std::ceil(x));
    case One::IntPart: return static_cast<double>(TruncToInt64(x));
    default: return 0.0;
    }
}

// whole(a) mod whole(c) on 64-bit integers, the sign following a; a zero divisor gives 0.
double Modulo(double a, double c)
{
    const int64_t x = TruncToInt64(a);
    const int64_t y = TruncToInt64(c);
    if (y == 0 || y == -1)
        return 0.0;
    return static_cast<double>(x % y);
}

} // namespace

namespace Builtins {

namespace {

// The first bar a function computes: the program's first bar, or for the newest bar alone the
// last one (never before the first).
int FirstBar(TGS &gs, int n, bool NewestOnly)
{
    const int start = std::max(0, gs.StartBar());
    return NewestOnly ? std::max(n - 1, start) : start;
}

bool OneFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args, bool NewestOnly)
{
    const auto member = OneMembers.find(funcName);
    FuncArg::Operand operand;
    if (member == OneMembers.end() || !FuncArg::Resolve(gs, args[0], operand))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, n);
    const ArgBars x = FuncArg::BarsOf(operand, result, n);
    double *r = result->Span(n);
    const int from = FirstBar(gs, n, NewestOnly);

    switch (member->second) {
    case One::BarsCount:
        for (int b = from; b < n; ++b)
            r[b] = b + 1;
        break;
    case One::BarsLast: {
        // Distance to the nearest earlier bar with X > 0, the current bar not considered.
        int last = -1;
        for (int b = 0; b < n; ++b) {
            if (b >= from)
                r[b] = last >= 0 ? b - last : 0;
            if (x[b] > 0)
                last = b;
        }
        break;
    }
    case One::BarsSince: {
        // Bar number of the first bar with X > 0 before the current one.
        int first = -1;
        for (int b = 0; b < n; ++b) {
            if (b >= from)
                r[b] = first >= 0 ? first : 0;
            if (first < 0 && x[b] > 0)
                first = b;
        }
        break;
    }
    default:
        for (int b = from; b < n; ++b)
            r[b] = OneValue(member->second, x[b]);
        break;
    }
    return true;
}

bool TwoFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args, bool NewestOnly)
{
    const auto member = PairMembers.find(funcName);
    FuncArg::Operand left;
    FuncArg::Operand right;
    if (member == PairMembers.end() || !FuncArg::Resolve(gs, args[0], left) || !FuncArg::Resolve(gs, args[1], right))
        return false;
    const int n = gs.BarCount();
    Tbian *result = gs.NewSeries(target, n);
    const ArgBars a = FuncArg::BarsOf(left, result, n);
    const ArgBars c = FuncArg::BarsOf(right, result, n);
    double *r = result->Span(n);

    for (int b = FirstBar(gs, n, NewestOnly); b < n; ++b) {
        switch (member->second) {
        case Pair::Max: r[b] = a[b] > c[b] ? a[b] : c[b]; break;
        case Pair::Min: r[b] = a[b] > c[b] ? c[b] : a[b]; break;
        case Pair::Pow: r[b] = Finite(std::pow(a[b], c[b])); break;
        case Pair::Mod: r[b] = Modulo(a[b], c[b]); break;
        case Pair::Cross: r[b] = b > 0 && a[b - 1] < c[b - 1] && a[b] > c[b] ? 1.0 : 0.0; break;
        }
    }
    return true;
}

} // namespace

bool MathFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    return OneFunc(gs, target, funcName, args, false);
}

bool PairFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    return TwoFunc(gs, target, funcName, args, false);
}

bool MathFuncAllowsLastBar(TGS &, const std::string &funcName, const FuncArgs &)
{
    // The bar counts look back to a bar found anywhere before; the rest are bar by bar.
    const auto member = OneMembers.find(funcName);
    return member != OneMembers.end() && member->second != One::BarsCount && member->second != One::BarsLast
        && member->second != One::BarsSince;
}

bool MathFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    return OneFunc(gs, target, funcName, args, true);
}

bool PairFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args)
{
    return TwoFunc(gs, target, funcName, args, true);
}

} // namespace Builtins
