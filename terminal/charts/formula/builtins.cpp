/*
 * Ties the names of the formula language to the functions that carry them out and registers them
 * with a function list. A second table, keyed by handler and not by name, says how a call can be
 * brought up to date for the last bar alone. Names that share a handler therefore share one rule,
 * and a handler without an entry gets none.
 */
#include "terminal/charts/formula/builtins.h"

#include <iterator>

using namespace Builtins;

namespace {

// One built-in name. A null Handler registers the name without a function behind it.
struct Registration
{
    const char *Name;
    TFuncHandler Handler;
};

// The order is part of the table's contract: it is the order of TFunclist::Names.
const Registration Table[] = {
    {"drawk", nullptr},
    {"techname", nullptr},
    {"techtitle", nullptr},
    {"IndexA", nullptr},
    {"IndexADV", nullptr},
    {"IndexDEC", nullptr},
    {"IndexC", nullptr},
    {"IndexH", nullptr},
    {"IndexL", nullptr},
    {"IndexO", nullptr},
    {"IndexV", nullptr},
    {"capital", nullptr},
    {"totalcapital", nullptr},
    {"advance", nullptr},
    {"decline", nullptr},
    {"h", nullptr},
    {"l", nullptr},
    {"o", nullptr},
    {"c", nullptr},
    {"v", nullptr},
    {"high", nullptr},
    {"low", nullptr},
    {"open", nullptr},
    {"close", nullptr},
    {"vol", nullptr},
    {"amount", nullptr},
    {"year", nullptr},
    {"month", nullptr},
    {"day", nullptr},
    {"week", nullptr},
    {"hour", nullptr},
    {"minute", nullptr},
    {"fromopen", nullptr},

    {"barslastcount", RunLengthFunc},
    {"rgb", RgbFunc},
    {"exist", ExistFunc},
    {"downnday", TrendFunc},
    {"upnday", UpTrendFunc},
    {"nday", NDayFunc},
    {"every", EveryFunc},
    {"const", ConstFunc},
    {"refdate", RefDateFunc},
    {"finance", FinanceFunc},
    {"dynainfo", InfoFunc},
    {"ema", SeriesFunc},
    {"wma", SeriesFunc},
    {"xma", SeriesFunc},
    {"expma", SeriesFunc},
    {"hhv", SeriesFunc},
    {"llv", SeriesFunc},
    {"ma", SeriesFunc},
    {"sma", SmaFunc},
    {"dma", SeriesFunc},
    {"ref", SeriesFunc},
    {"if", IfFunc},
    {"var", StatFunc},
    {"varp", StatFunc},
    {"std", StatFunc},
    {"stdp", StatFunc},
    {"devsq", StatFunc},
    {"avedev", StatFunc},
    {"max", PairFunc},
    {"min", PairFunc},
    {"sum", SeriesFunc},
    {"pow", PairFunc},
    {"mod", PairFunc},
    {"cross", PairFunc},
    {"sin", MathFunc},
    {"abs", MathFunc},
    {"cos", MathFunc},
    {"sqrt", MathFunc},
    {"log", MathFunc},
    {"tan", MathFunc},
    {"exp", MathFunc},
    {"reverse", MathFunc},
    {"acos", MathFunc},
    {"sgn", MathFunc},
    {"ln", MathFunc},
    {"not", MathFunc},
    {"atan", MathFunc},
    {"asin", MathFunc},
    {"ployline", DrawFunc},
    {"stickline", DrawFunc},
    {"drawkline", DrawFunc},
    {"drawicon", DrawFunc},
    {"drawtext", DrawFunc},
    {"partline", DrawFunc},
    {"colorstick", DrawFunc},
    {"volstick", DrawFunc},
    {"twr", DrawFunc},
    {"btx", DrawFunc},
    {"backset", SeriesFunc},
    {"barscount", MathFunc},
    {"barslast", MathFunc},
    {"barssince", MathFunc},
    {"count", SeriesFunc},
    {"hhvbars", SeriesFunc},
    {"llvbars", SeriesFunc},
    {"filter", SeriesFunc},
    {"sumbars", SeriesFunc},
    {"range", RangeFunc},
    {"ceiling", MathFunc},
    {"floor", MathFunc},
    {"intpart", MathFunc},
    {"between", BetweenFunc},
    {"last", LastFunc},
    {"input", InputFunc},
    {"forecast", SeriesFunc},
    {"slope", SeriesFunc},
    {"winner", UnsupportedFunc},
    {"cost", UnsupportedFunc},
    {"peak", UnsupportedFunc},
    {"trough", UnsupportedFunc},
};

// Stops the build when an entry is added or dropped without adjusting the number. It does not
// notice a changed order or a misspelt name.
static_assert(std::size(Table) == 113, "the formula language has 113 built-in names");

} // namespace

// Adds the entries from front to back, those with a null handler included, because leaving any out
// would shift the position of every later name.
void RegisterBuiltins(TFunclist &funcs)
{
    for (const Registration &r : Table)
        funcs.Add(r.Name, std::string(), r.Handler);
}

namespace {

// Serves handlers whose calls need no look at their arguments before the last-bar update is used.
// SeriesFunc, MathFunc and SmaFunc have checks of their own instead.
bool AlwaysAllowed(TGS &, const std::string &, const FuncArgs &)
{
    return true;
}

// The drawing functions add an output record naming the series to draw, the same text on
// every run: the record the whole run made stays, and the series it names are brought up to
// date by their own statements.
bool NothingChanges(TGS &, const std::string &, const std::string &, const FuncArgs &)
{
    return true;
}

// Pairs a handler with two functions: the first decides whether a given call may be updated on its
// last bar only, the second does that update.
struct HandlerRule
{
    TFuncHandler Handler;
    TLastBarRule Rule;
};

// Every other function (the drawing ones, those that look ahead or over all bars, counts
// that cannot be bounded) needs a whole run.
const HandlerRule LastBarRules[] = {
    {SeriesFunc, {SeriesFuncAllowsLastBar, SeriesFuncLastBar}},
    {MathFunc, {MathFuncAllowsLastBar, MathFuncLastBar}},
    {PairFunc, {AlwaysAllowed, PairFuncLastBar}},
    {IfFunc, {AlwaysAllowed, IfFuncLastBar}},
    {SmaFunc, {SmaFuncAllowsLastBar, SmaFuncLastBar}},
    {InputFunc, {AlwaysAllowed, InputFuncLastBar}},
    {DrawFunc, {AlwaysAllowed, NothingChanges}},
};

} // namespace

// Compares function pointers in a linear scan of a short table. "ma" and "ema" both lead to the
// entry of SeriesFunc, while RgbFunc has none and gives nullptr. A null handler finds nothing
// either. A rule that is found is not yet a permission, since its first function still has to
// accept the actual arguments. The pointer refers into a static table, so the caller must not free
// it and may keep it.
const TLastBarRule *Builtins::LastBarRuleOf(TFuncHandler handler)
{
    for (const HandlerRule &entry : LastBarRules) {
        if (entry.Handler == handler)
            return &entry.Rule;
    }
    return nullptr;
}
