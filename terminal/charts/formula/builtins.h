#pragma once

#include "terminal/charts/formula/funclist.h"

#include <string>

class TGS;

// Registers the 113 built-in names of the formula language in their fixed order: 33 data and
// setting names without a handler, then the 80 functions.
void RegisterBuiltins(TFunclist &funcs);

// The handlers of the built-in functions, all of the TFuncHandler form. A family handler
// serves several names and branches on the function name it is called with. A handler that
// cannot compute returns false (with a text in ErrorText where the function has one), which
// stops the run at its statement.
namespace Builtins {

// Period family NAME(X,N): MA, EMA, EXPMA, WMA, XMA, DMA, FORECAST, SLOPE, SUM, COUNT, REF,
// HHV, LLV, HHVBARS, LLVBARS, SUMBARS, FILTER, BACKSET.
bool SeriesFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// One-argument family NAME(X): NOT, SGN, SIN, ABS, ACOS, ASIN, ATAN, COS, EXP, LN, REVERSE,
// FLOOR, INTPART, LOG, SQRT, TAN, BARSCOUNT, BARSSINCE, BARSLAST, CEILING.
bool MathFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// Pair family NAME(A,B): CROSS, MAX, MIN, MOD, POW.
bool PairFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// Statistics family NAME(X,N): AVEDEV, DEVSQ, STD, STDP, VAR, VARP.
bool StatFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);

bool IfFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool SmaFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool InputFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// Drawing functions: record name + "=" + the arguments in TGS::Outputs; nothing is computed.
bool DrawFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// BARSLASTCOUNT.
bool RunLengthFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool ExistFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool EveryFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool LastFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool BetweenFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// DYNAINFO and its twin for FINANCE.
bool InfoFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool FinanceFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// WINNER, COST, PEAK, TROUGH: not available; the run stops with a text.
bool UnsupportedFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool ConstFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool RefDateFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// DOWNNDAY and its twin for UPNDAY.
bool TrendFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool UpTrendFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool RgbFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool NDayFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// RANGE: accepted, computes nothing.
bool RangeFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);

// --- the newest bar alone -------------------------------------------------------------------
// Functions whose result at bar b depends only on the inputs at bars b-N..b (N fixed by the
// statement) or on their own result at earlier bars can have their newest value brought up to
// date alone when only the newest bar's inputs changed: every older value stays what it is.
//
// Allows: whether this call is such a call (its period is a number, not a series, and takes a
// form that is computed bar by bar). Update: writes the newest value, exactly as the whole
// handler computes it there; it may rely on the result's older values being those of the
// whole handler.
using TLastBarCheck = bool (*)(TGS &gs, const std::string &funcName, const FuncArgs &args);
struct TLastBarRule
{
    TLastBarCheck Allows = nullptr;
    TFuncHandler Update = nullptr;
};
// The rule of a function's handler; nullptr when its newest value needs a whole run.
const TLastBarRule *LastBarRuleOf(TFuncHandler handler);

bool SeriesFuncAllowsLastBar(TGS &gs, const std::string &funcName, const FuncArgs &args);
bool SeriesFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool MathFuncAllowsLastBar(TGS &gs, const std::string &funcName, const FuncArgs &args);
bool MathFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool PairFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool IfFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
bool SmaFuncAllowsLastBar(TGS &gs, const std::string &funcName, const FuncArgs &args);
bool SmaFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// Sets INPUT's constant again, so that a name given by two INPUTs (two indicators in one pane)
// holds, statement by statement, what it holds in a whole run; the parameter slots stay.
bool InputFuncLastBar(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);

} // namespace Builtins
