#include "terminal/charts/formula/builtins.h"

#include "terminal/charts/formula/gs.h"

#include <array>
#include <utility>

using namespace Builtins;

namespace {

struct Registration {
    const char *Name;
    TFuncHandler Handler;
};

// The order is part of the table's contract: it is the order of TFunclist::Names.
const Registration Table[] = {
    {"drawk", nullptr}, {"techname", nullptr}, {"techtitle", nullptr},
    {"IndexA", nullptr}, {"IndexADV", nullptr}, {"IndexDEC", nullptr}, {"IndexC", nullptr},
    {"IndexH", nullptr}, {"IndexL", nullptr}, {"IndexO", nullptr}, {"IndexV", nullptr},
    {"capital", nullptr}, {"totalcapital", nullptr}, {"advance", nullptr}, {"decline", nullptr},
    {"h", nullptr}, {"l", nullptr}, {"o", nullptr}, {"c", nullptr}, {"v", nullptr},
    {"high", nullptr}, {"low", nullptr}, {"open", nullptr}, {"close", nullptr}, {"vol", nullptr},
    {"amount", nullptr}, {"year", nullptr}, {"month", nullptr}, {"day", nullptr}, {"week", nullptr},
    {"hour", nullptr}, {"minute", nullptr}, {"fromopen", nullptr},

    {"barslastcount", nullptr}, {"rgb", nullptr}, {"exist", nullptr}, {"downnday", nullptr},
    {"upnday", nullptr}, {"nday", nullptr}, {"every", nullptr}, {"const", nullptr},
    {"refdate", nullptr}, {"finance", nullptr}, {"dynainfo", nullptr},
    {"ema", nullptr}, {"wma", nullptr}, {"xma", nullptr}, {"expma", nullptr},
    {"hhv", nullptr}, {"llv", nullptr}, {"ma", nullptr}, {"sma", nullptr}, {"dma", nullptr},
    {"ref", nullptr}, {"if", IfFunc},
    {"var", nullptr}, {"varp", nullptr}, {"std", nullptr}, {"stdp", nullptr},
    {"devsq", nullptr}, {"avedev", nullptr},
    {"max", nullptr}, {"min", nullptr}, {"sum", nullptr}, {"pow", nullptr}, {"mod", nullptr},
    {"cross", nullptr},
    {"sin", nullptr}, {"abs", nullptr}, {"cos", nullptr}, {"sqrt", nullptr}, {"log", nullptr},
    {"tan", nullptr}, {"exp", nullptr}, {"reverse", nullptr}, {"acos", nullptr}, {"sgn", nullptr},
    {"ln", nullptr}, {"not", nullptr}, {"atan", nullptr}, {"asin", nullptr},
    {"ployline", DrawFunc}, {"stickline", DrawFunc}, {"drawkline", DrawFunc}, {"drawicon", DrawFunc},
    {"drawtext", DrawFunc}, {"partline", DrawFunc}, {"colorstick", DrawFunc}, {"volstick", DrawFunc},
    {"twr", DrawFunc}, {"btx", DrawFunc},
    {"backset", nullptr}, {"barscount", nullptr}, {"barslast", nullptr}, {"barssince", nullptr},
    {"count", nullptr}, {"hhvbars", nullptr}, {"llvbars", nullptr}, {"filter", nullptr},
    {"sumbars", nullptr}, {"range", RangeFunc}, {"ceiling", nullptr}, {"floor", nullptr},
    {"intpart", nullptr}, {"between", nullptr}, {"last", nullptr}, {"input", nullptr},
    {"forecast", nullptr}, {"slope", nullptr},
    {"winner", UnsupportedFunc}, {"cost", UnsupportedFunc}, {"peak", UnsupportedFunc},
    {"trough", UnsupportedFunc},
};

static_assert(std::size(Table) == 113, "the formula language has 113 built-in names");

} // namespace

void RegisterBuiltins(TFunclist &funcs)
{
    for (const Registration &r : Table)
        funcs.Add(r.Name, std::string(), r.Handler);
}

namespace Builtins {

bool DrawFunc(TGS &gs, const std::string &, const std::string &funcName, const FuncArgs &args)
{
    std::string record = funcName + "=" + args[0];
    for (size_t k = 1; k < args.size() && !args[k].empty(); ++k)
        record += "," + args[k];
    gs.AddOutput(std::move(record));
    return true;
}

bool RangeFunc(TGS &, const std::string &, const std::string &, const FuncArgs &)
{
    return true;
}

bool UnsupportedFunc(TGS &gs, const std::string &, const std::string &funcName, const FuncArgs &)
{
    gs.SetErrorText("尚不支持: " + funcName + "函数 !");
    return false;
}

} // namespace Builtins
