#pragma once

#include "terminal/charts/formula/funclist.h"

#include <string>

class TGS;
class Tbian;

// Registers the 113 built-in names of the formula language in their fixed order: 33 data and
// setting names without a handler, then the 80 functions.
void RegisterBuiltins(TFunclist &funcs);

// The handlers of the built-in functions. A family handler serves several names and branches
// on the function name it is called with.
namespace Builtins {

// IF(X,A,B): A where X is not 0, else B.
bool IfFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// Drawing functions: record name + "=" + the arguments in TGS::Outputs; nothing is computed.
bool DrawFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// RANGE: accepted, computes nothing.
bool RangeFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);
// WINNER, COST, PEAK, TROUGH: not available; the run stops with a text.
bool UnsupportedFunc(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);

} // namespace Builtins
