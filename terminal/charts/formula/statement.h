#pragma once

#include "terminal/charts/formula/funclist.h"

#include <string>

// One compiled statement taken apart for evaluation. The engine parses a statement of its
// program once and reuses the parts on every run for as long as the statement's text stays
// the same, so a run does no text work per bar and little per statement.
struct ParsedStatement
{
    enum class Kind : uint8_t {
        Skip,    // empty, or a comment that begins with "#", "*" or "{"
        Setting, // TECHNAME, TECHTITLE or DRAWK
        Call,    // a function call
        Binary,  // two operands around one operator
        Operand, // a single name or number
        Other,   // parentheses that form no call: nothing to do
    };

    std::string Source; // the text of the program entry this was parsed from
    Kind Type = Kind::Skip;
    bool Output = false;    // NAME:expr
    std::string Target;     // lower case; empty for a bare statement
    std::string Expression; // without the style
    std::string Style;      // without its comma
    // Kind::Call
    std::string FuncName;
    FuncArgs Args;
    // Kind::Binary
    std::string Operator;
    std::string Left;
    std::string Right;

    // Trims and lower-cases text as a whole and takes it apart.
    static ParsedStatement Parse(const std::string &text);
};
