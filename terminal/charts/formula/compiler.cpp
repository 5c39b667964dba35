/*
 * Breaks formula lines into a flat program of small statements, with intermediate results held
 * under generated names. Prepare cleans each source line, splits it at semicolons and hands the
 * statements to CompileLine, which lifts calls and bracket groups out from the inside; CompileExpr
 * then cuts the remaining operator chain into steps by precedence. They all append to one code
 * vector whose size numbers the temporaries, so a temporary has to be appended before the
 * statement that reads it. DefinitionIndex follows that vector to reuse an earlier result while
 * its inputs are unchanged. Errors travel back to Prepare as false, with the text in m_errorText.
 */
#include "terminal/charts/formula/compiler.h"

#include "terminal/charts/formula/formulatext.h"

#include <array>
#include <set>
#include <string_view>

using namespace FormulaText;

namespace {

// Limits handed to LeadingFields when a source line is split into statements and a call into
// arguments.
constexpr int MaxStatementsPerLine = 100;
constexpr int MaxCallArguments = 101;
// Stands for a temporary's name until its statement has found its place in the program.
constexpr char Placeholder = '\x01';

// Operator precedence, highest first; "*"/"/" and "+"/"-" are reduced as pairs before it.
constexpr std::array<std::string_view, 12> OperatorOrder = {"*",  "/",  "+", "-", "^", "<",
                                                            "<=", ">=", ">", "=", "|", "&"};

// Lines are counted from 0 inside the compiler and in temporary names, but from 1 in messages.
std::string LineText(int line)
{
    return std::to_string(line + 1);
}

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Replaces every occurrence of pattern (lower case, compared without regard to case) outside
// quotes by replacement, left to right without overlaps.
std::string ReplaceOutside(const std::string &text, std::string_view pattern, std::string_view replacement)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && i + pattern.size() <= text.size()
                   && AsciiLower(std::string_view(text).substr(i, pattern.size())) == pattern) {
            out.append(replacement);
            // Jumping past the whole match keeps its last characters from starting another match.
            i += pattern.size();
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// Splits the right side of an expression into operands and operators. Every operator ends the
// current operand; "<=" and ">=" are one operator; a "-" right after an operator starts the
// next operand (a sign). A leading operator leaves an empty first operand; an empty last
// operand is dropped, so a trailing operator leaves the count even.
std::vector<std::string> Tokenize(const std::string &text)
{
    std::vector<std::string> tokens(1);
    bool quoted = false;
    bool afterOperator = false;
    char previous = '\0';
    for (char c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c == '\'' || !IsOperatorChar(c)) {
            tokens.back().push_back(c);
            afterOperator = false;
        } else if (c == '=' && afterOperator && (previous == '<' || previous == '>')) {
            // The operator just read sits before the empty operand that was opened for it, hence
            // size - 2. afterOperator stays true, so in A<=-1 the minus still counts as a sign and
            // the tokens are A, <= and -1.
            tokens[tokens.size() - 2].push_back(c);
        } else if (c == '-' && afterOperator) {
            tokens.back().push_back(c);
            afterOperator = false;
        } else {
            tokens.emplace_back(1, c);
            tokens.emplace_back();
            afterOperator = true;
        }
        previous = c;
    }
    if (tokens.size() > 1 && tokens.back().empty())
        tokens.pop_back();
    return tokens;
}

std::string Join(const std::vector<std::string> &parts, std::string_view separator = {})
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

// Upper-case name with the one-letter data aliases spelt out, so that C and CLOSE compare equal.
std::string CanonicalName(std::string_view name)
{
    const std::string upper = AsciiUpper(name);
    if (upper == "H")
        return "HIGH";
    if (upper == "L")
        return "LOW";
    if (upper == "O")
        return "OPEN";
    if (upper == "C")
        return "CLOSE";
    if (upper == "V")
        return "VOL";
    return upper;
}

// The names an expression reads (operands that are no numbers), quoted literals left out.
std::set<std::string> NamesIn(const std::string &expr)
{
    std::set<std::string> names;
    std::string current;
    bool quoted = false;
    auto flush = [&]() {
        double ignored = 0;
        // Function names are collected too, since "(" also ends a name: MA(C,5) gives MA and
        // CLOSE, while 5 is dropped as a number. A surplus name can only make
        // DefinitionIndex::Find refuse a reuse, never allow a wrong one.
        if (!current.empty() && !ParseNumber(current, ignored))
            names.insert(CanonicalName(current));
        current.clear();
    };
    for (char c : expr) {
        if (c == '\'') {
            quoted = !quoted;
            flush();
            continue;
        }
        if (quoted)
            continue;
        if (IsOperatorChar(c) || c == '(' || c == ')' || c == ',')
            flush();
        else
            current.push_back(c);
    }
    flush();
    return names;
}

// The name a statement of the program assigns, empty for a bare statement.
std::string TargetOf(const std::string &statement)
{
    const AssignMark mark = AssignMark::In(statement);
    return mark.Found() ? statement.substr(0, mark.Pos) : std::string();
}

// A target that can stand in for its expression: a plain name.
bool IsPlainName(const std::string &target)
{
    if (target.empty())
        return false;
    for (char c : target) {
        if (IsOperatorChar(c) || c == '(' || c == ')' || c == ',' || c == '\'' || c == ':')
            return false;
    }
    return true;
}

// An argument of a call that must be lifted into a temporary: one with operators. A plain
// number keeps its sign where it stands, so IF(C>O,-1,1) needs no temporary for -1.
bool NeedsTemporary(const std::string &argument)
{
    double ignored = 0;
    return CountOperators(argument) > 0 && !ParseNumber(argument, ignored);
}

} // namespace

// True for the single ":" alone; ":=" and "=" are no outputs. The statement has to be the one the
// mark was taken from, because Pos indexes into it.
bool AssignMark::IsOutput(const std::string &statement) const
{
    return Found() && Length == 1 && statement[Pos] == ':';
}

// Looks for ":=" first, as a search for ":" would also hit it and report the wrong length. "="
// comes last and is skipped when it belongs to "<=" or ">=": A>=B has no mark, while X=A>=B has
// one at position 1.
AssignMark AssignMark::In(const std::string &statement)
{
    AssignMark mark;
    if (size_t at = FindOutside(statement, ":="); at != npos) {
        mark.Pos = at;
        mark.Length = 2;
    } else if (at = FindOutside(statement, ":"); at != npos) {
        mark.Pos = at;
        mark.Length = 1;
    } else {
        for (at = FindOutside(statement, "="); at != npos; at = FindOutside(statement, "=", at + 1)) {
            if (at == 0 || (statement[at - 1] != '<' && statement[at - 1] != '>')) {
                mark.Pos = at;
                mark.Length = 1;
                break;
            }
        }
    }
    return mark;
}

FormulaCompiler::FormulaCompiler(const TFunclist &funcs, std::string &errorText, const MessageSink &show,
                                 const TCompileTexts &texts)
    : m_funcs(funcs)
    , m_errorText(errorText)
    , m_show(show)
    , m_texts(texts)
{
}

// Returns false in every case, so that callers can store the text and leave in one statement. Only
// errors passed with shown set also go to the message sink; bracket and operator errors are just
// stored.
bool FormulaCompiler::Fail(const std::string &text, bool shown)
{
    m_errorText = text;
    if (shown && m_show)
        m_show(text);
    return false;
}

// Brings a line to the form the later steps rely on: no blanks and only upper-case letters outside
// quotes, AND and OR as "&" and "|". The words are replaced while the blanks are still there,
// because the blanks tell them from letters inside a name: "A>B and C>D" becomes "A>B&C>D". An
// empty result means there is nothing to compile.
std::string FormulaCompiler::PrepareLine(const std::string &line)
{
    std::string text = TrimControl(line);
    if (text.empty() || text[0] == '*' || text[0] == '#')
        return {};
    text = ReplaceOutside(text, ")and ", ")&");
    text = ReplaceOutside(text, ")and( ", ")&(");
    text = ReplaceOutside(text, " and ", "&");
    text = ReplaceOutside(text, ")or ", ")|");
    text = ReplaceOutside(text, ")or(", ")|(");
    text = ReplaceOutside(text, " or ", "|");

    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (char c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && c == ' ')
            continue;
        if (!quoted && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

// The definitions live across all lines, so a later line can reuse a result of an earlier one;
// they are cleared together with code because they hold positions in it. Blank and comment lines
// still count, which keeps line numbers in step with the source. After a failure, code keeps the
// statements compiled so far.
bool FormulaCompiler::Prepare(const std::vector<std::string> &source, std::vector<std::string> &code)
{
    code.clear();
    m_definitions.Clear();
    m_errorText.clear();
    for (size_t line = 0; line < source.size(); ++line) {
        const std::string prepared = PrepareLine(source[line]);
        if (prepared.empty())
            continue;
        for (const std::string &statement : LeadingFields(prepared, ";", MaxStatementsPerLine)) {
            if (!CompileLine(statement, code, static_cast<int>(line)))
                return false;
        }
    }
    return true;
}

std::string FormulaCompiler::NewTemporary(const char *kind, const std::string &body, int line,
                                          std::vector<std::string> &code)
{
    if (!CompileExpr(std::string(1, Placeholder) + ":=" + body, {}, line, code))
        return {};
    const std::string name = kind + std::to_string(line) + "_" + std::to_string(code.size() - 1);
    code.back().replace(0, 1, name);
    return name;
}

// Works from the innermost bracket outwards until no bracket needs lifting, then leaves the
// operators to CompileExpr. As the first statement of a program, X:=MA(C,5)+1 gives @_0_0:=MA(C,5)
// and then X:=@_0_0+1. In the same place IF(A=B,1,0) gives L_0_0:=A=B and then IF(L_0_0,1,0).
bool FormulaCompiler::CompileLine(const std::string &statement, std::vector<std::string> &code, int line)
{
    AssignMark mark = AssignMark::In(statement);
    if (mark.Found() && mark.Length == 1 && statement[mark.Pos] == '=') {
        // "=" assigns only when a call follows it: IF(A=B,1,0) is a bare statement.
        const size_t firstOpen = FindOutside(statement, "(");
        if (firstOpen == npos || firstOpen < mark.Pos)
            mark = AssignMark();
    }
    const std::string prefix = mark.Found() ? statement.substr(0, mark.Pos + mark.Length) : std::string();
    std::string expr = statement.substr(prefix.size());

    // The settings statements carry free text that is read as it stands.
    if (mark.Length == 2) {
        const std::string target = statement.substr(0, mark.Pos);
        if (target == "TECHNAME" || target == "TECHTITLE" || target == "DRAWK") {
            code.push_back(statement);
            return true;
        }
    }

    const std::string lineText = LineText(line);
    const std::string bracketMessage = m_texts.LineBefore + lineText + m_texts.LineAfter + m_texts.Brackets;
    if (CountOutside(statement, '(') != CountOutside(statement, ')'))
        return Fail(bracketMessage, false);

    std::string style;
    {
        // Whatever follows the first comma behind the last bracket is style, since commas inside
        // calls come earlier: X:MA(C,5),COLORRED keeps ",COLORRED" aside. The comma stays with the
        // style, so that it can be appended unchanged to the final statement and not to the
        // temporaries.
        const size_t lastClose = FindLastOutside(expr, ')');
        const size_t comma = FindOutside(expr, ",", lastClose == npos ? 0 : lastClose + 1);
        if (comma != npos) {
            style = expr.substr(comma);
            expr.erase(comma);
        }
    }

    // The first ")" and the last "(" before it enclose text without further brackets. Each round
    // that does not leave the loop swaps one such pair for a name without brackets, so the loop
    // ends.
    for (size_t close = FindOutside(expr, ")"); close != npos; close = FindOutside(expr, ")")) {
        size_t open = npos;
        {
            bool quoted = false;
            for (size_t i = 0; i < close; ++i) {
                if (expr[i] == '\'')
                    quoted = !quoted;
                else if (!quoted && expr[i] == '(')
                    open = i;
            }
        }
        if (open == npos) // ")" before its "(": the counts match but the order does not
            return Fail(bracketMessage, false);
        // Reading back over A to Z is enough because PrepareLine has already raised the letters.
        // An empty name means a plain group such as (A+B).
        size_t nameStart = open;
        while (nameStart > 0 && IsUpperLetter(expr[nameStart - 1]))
            --nameStart;
        const std::string name = expr.substr(nameStart, open - nameStart);
        const std::string inner = expr.substr(open + 1, close - open - 1);
        const bool atStart = nameStart == 0;
        const bool closeIsLast = close + 1 == expr.size();
        const bool innerHasOperators = CountOperators(inner) > 0;

        // Such a call stays whole as the statement's expression; its name is not looked up here.
        if (!innerHasOperators && atStart && closeIsLast)
            break; // one plain call with simple arguments
        if (!name.empty() && !m_funcs.Find(name))
            return Fail(m_texts.FunctionLineBefore + lineText + m_texts.FunctionLineAfter + name + m_texts.NotSupported,
                        true);

        std::string call = name.empty() ? inner : name + "(" + inner + ")";
        if (innerHasOperators && !name.empty()) {
            std::vector<std::string> arguments = LeadingFields(inner, ",", MaxCallArguments);
            for (std::string &argument : arguments) {
                if (!NeedsTemporary(argument))
                    continue;
                // An argument that an earlier statement has already computed is read from that
                // statement's target instead of being computed again. The index is brought up to
                // date in each lookup, so equal arguments of one call share a temporary too.
                std::string replacement = m_definitions.Find(argument, code);
                if (replacement.empty()) {
                    replacement = NewTemporary(atStart && prefix.empty() ? "L_" : "@_", argument, line, code);
                    if (replacement.empty())
                        return false;
                }
                argument = replacement;
            }
            call = name + "(" + Join(arguments, ",") + ")";
        }
        // The call or group is the whole expression, so it stays with the statement's own target
        // instead of going through a temporary. A group loses its brackets here.
        if (atStart && closeIsLast) {
            expr = call;
            break;
        }
        std::string replacement = m_definitions.Find(call, code);
        if (replacement.empty()) {
            const bool commaFollows = close + 1 < expr.size() && expr[close + 1] == ',';
            // Only a statement without an assignment mark gets L_ names, and only for a piece at
            // its start or directly before a comma; other pieces get @_.
            const bool local = prefix.empty() && (atStart || commaFollows);
            replacement = NewTemporary(local ? "L_" : "@_", call, line, code);
            if (replacement.empty())
                return false;
        }
        expr = expr.substr(0, nameStart) + replacement + expr.substr(close + 1);
    }
    return CompileExpr(prefix + expr, style, line, code);
}

// Cuts a chain of operators into statements with one operator each. X:=A+B*C as the first
// statement gives @_0_0:=B*C and then X:=A+@_0_0. Brackets must have been lifted out before, as
// the tokens are split without regard to them. Nothing is looked up for reuse here, and the style
// goes to the last statement alone.
bool FormulaCompiler::CompileExpr(const std::string &statement, const std::string &style, int line,
                                  std::vector<std::string> &code)
{
    const AssignMark mark = AssignMark::In(statement);
    const std::string prefix = mark.Found() ? statement.substr(0, mark.Pos + mark.Length) : std::string();
    const std::string right = statement.substr(prefix.size());
    if (CountOperators(right) < 2) {
        code.push_back(statement + style);
        return true;
    }

    const std::string operatorMessage = m_texts.LineBefore + LineText(line) + m_texts.LineAfter + m_texts.Operators;
    std::vector<std::string> tokens = Tokenize(right);
    // Operands and operators alternate, starting and ending with an operand, so a complete chain
    // has an odd count. A+B+ leaves four tokens and fails.
    if (tokens.size() % 2 == 0)
        return Fail(operatorMessage, false);

    // Operators sit at the odd positions. After a reduction k stays where it is, because the next
    // operator has moved there; that makes equal operators group from the left, A-B-C as (A-B)-C.
    // The last three tokens are left alone, as they become the right side of the statement itself.
    auto reduce = [&](auto matches) {
        size_t k = 1;
        while (tokens.size() > 3 && k + 1 < tokens.size()) {
            if (!matches(tokens[k])) {
                k += 2;
                continue;
            }
            const std::string temporary = "@_" + std::to_string(line) + "_" + std::to_string(code.size());
            code.push_back(temporary + ":=" + tokens[k - 1] + tokens[k] + tokens[k + 1]);
            tokens[k - 1] = temporary;
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k),
                         tokens.begin() + static_cast<std::ptrdiff_t>(k) + 2);
        }
    };
    // The pairs share a level and are taken from left to right. Going through OperatorOrder alone
    // would reduce "+" before "-" and turn A-B+C into A-(B+C).
    reduce([](const std::string &op) { return op == "*" || op == "/"; });
    reduce([](const std::string &op) { return op == "-" || op == "+"; });
    for (std::string_view level : OperatorOrder)
        reduce([level](const std::string &op) { return op == level; });

    if (tokens.size() % 2 == 0)
        return Fail(operatorMessage, false);
    code.push_back(prefix + Join(tokens) + style);
    return true;
}

// Builds a fresh index and so scans the whole program on each call; CompileLine asks m_definitions
// instead, which takes in only the new statements.
std::string FormulaCompiler::FindDefinition(const std::string &expr, const std::vector<std::string> &code)
{
    DefinitionIndex index;
    return index.Find(expr, code);
}

void DefinitionIndex::Clear()
{
    m_code = nullptr;
    m_taken = 0;
    m_lastTaken.clear();
    m_targets.clear();
    m_byExpr.clear();
    m_lastAssigned.clear();
}

// Takes in the statements added since the last call; m_targets runs parallel to code, one entry
// for each statement, empty or not. The rewrite test compares only the last statement taken, so a
// change further up goes unnoticed unless Clear is called.
void DefinitionIndex::Update(const std::vector<std::string> &code)
{
    // Statements are only ever appended; another program, or one that was cut back or
    // rewritten, is taken in afresh.
    if (m_code != &code || code.size() < m_taken || (m_taken > 0 && code[m_taken - 1] != m_lastTaken)) {
        Clear();
        m_code = &code;
    }
    for (; m_taken < code.size(); ++m_taken) {
        const std::string &statement = code[m_taken];
        std::string target = CanonicalName(TargetOf(statement));
        // Every kind of assignment counts here, since each one can make an earlier result stale,
        // but only ":=" statements with a plain target are offered for reuse below. Their key is
        // the full text after the mark, including a style.
        if (!target.empty())
            m_lastAssigned[target] = m_taken;
        m_targets.push_back(std::move(target));
        const size_t mark = FindOutside(statement, ":=");
        if (mark != npos && IsPlainName(statement.substr(0, mark)))
            m_byExpr[statement.substr(mark + 2)].push_back(m_taken);
    }
    if (m_taken > 0)
        m_lastTaken = code[m_taken - 1];
}

// Returns the target of the earliest statement that computed the same text and still holds, or an
// empty string. After A:=MA(C,5), a second MA(C,5) is answered with A. With C:=O in between, CLOSE
// has been assigned after that statement and the call is computed anew.
std::string DefinitionIndex::Find(const std::string &expr, const std::vector<std::string> &code)
{
    Update(code);
    const auto candidates = m_byExpr.find(expr);
    if (candidates == m_byExpr.end())
        return {};
    const std::set<std::string> reads = NamesIn(expr);
    auto assignedAfter = [this](const std::string &name, size_t j) {
        const auto last = m_lastAssigned.find(name);
        return last != m_lastAssigned.end() && last->second > j;
    };
    for (size_t j : candidates->second) {
        // The earlier result still holds only when neither its target nor anything it reads
        // has been assigned since (or by the statement itself, as in X:=X+1).
        const std::string &target = m_targets[j];
        if (reads.count(target) || assignedAfter(target, j))
            continue;
        bool stillValid = true;
        for (const std::string &name : reads) {
            if (assignedAfter(name, j)) {
                stillValid = false;
                break;
            }
        }
        if (stillValid) {
            const std::string &statement = code[j];
            // The name is cut from the statement as written, because m_targets holds the canonical
            // spelling, CLOSE for C.
            return statement.substr(0, FindOutside(statement, ":="));
        }
    }
    return {};
}
