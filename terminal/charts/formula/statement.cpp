/*
 * Takes one formula statement apart so that evaluation can work from ready-made fields. Blank and
 * comment statements stop at once; otherwise the target is cut off at the assign mark, then the
 * style at its comma, and what remains is sorted into setting, call, binary or operand. The order
 * matters, because the later steps expect an expression already free of target and style.
 */
#include "terminal/charts/formula/statement.h"

#include "terminal/charts/formula/compiler.h"
#include "terminal/charts/formula/formulatext.h"

#include <array>
#include <string_view>

using namespace FormulaText;

namespace {

constexpr size_t MaxPartLength = 1000;
// A call fills at most 19 of the 20 argument slots: the slot after the last argument stays
// empty and ends the list. Further arguments are dropped.
constexpr int MaxArguments = 19;

// The operators of a statement without parentheses, tried in this order.
constexpr std::array<std::string_view, 11> EvalOperators = {">=", "<=", "+", "*", "/", "<", ">", "=", "|", "&", "-"};

} // namespace

ParsedStatement ParsedStatement::Parse(const std::string &text)
{
    ParsedStatement st;
    st.Source = text;
    const std::string s = AsciiLower(TrimControl(text));
    if (s.empty() || s[0] == '#' || s[0] == '*' || s[0] == '{')
        return st;

    const AssignMark mark = AssignMark::In(s);
    if (mark.Found()) {
        st.Target = s.substr(0, mark.Pos);
        st.Output = mark.IsOutput(s);
        st.Expression = s.substr(mark.Pos + mark.Length, MaxPartLength);
    } else {
        st.Expression = s.substr(0, MaxPartLength);
    }

    // Searching behind the last closing parenthesis keeps argument commas out of it: in
    // ma(c,5),colorred the style is colorred.
    const size_t lastClose = FindLastOutside(st.Expression, ')');
    const size_t comma = FindOutside(st.Expression, ",", lastClose == npos ? 0 : lastClose + 1);
    if (comma != npos) {
        st.Style = st.Expression.substr(comma + 1, MaxPartLength);
        st.Expression.erase(comma);
    }

    if (st.Target == "techtitle" || st.Target == "drawk" || st.Target == "techname") {
        st.Type = Kind::Setting;
        return st;
    }

    const size_t firstOpen = FindOutside(st.Expression, "(");
    const size_t firstClose = FindOutside(st.Expression, ")");
    if (firstOpen != npos && (firstClose == npos || firstOpen < firstClose)) {
        st.Type = Kind::Call;
        st.FuncName = st.Expression.substr(0, firstOpen);
        // A call without a closing parenthesis takes the rest of the expression as its arguments.
        const size_t innerEnd = firstClose == npos ? st.Expression.size() : firstClose;
        const std::string inner = st.Expression.substr(firstOpen + 1, innerEnd - firstOpen - 1);
        const std::vector<std::string> fields = LeadingFields(inner, ",", MaxArguments);
        for (size_t i = 0; i < fields.size(); ++i)
            st.Args[i] = fields[i];
        return st;
    }
    if (firstOpen != npos || firstClose != npos) {
        st.Type = Kind::Other;
        return st;
    }
    // The first operator in the list that occurs decides, not the leftmost in the text: a-b+c is
    // split at the plus. The two-character operators come first so that a>=b is not split at > or
    // =.
    for (std::string_view op : EvalOperators) {
        if (FindOutside(st.Expression, op) != npos) {
            st.Type = Kind::Binary;
            st.Operator = op;
            st.Left = GetField(st.Expression, op, 1);
            st.Right = GetField(st.Expression, op, 2);
            return st;
        }
    }
    st.Type = Kind::Operand;
    return st;
}
