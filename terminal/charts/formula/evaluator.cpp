#include "terminal/charts/formula/evaluator.h"

#include "terminal/charts/formula/builtins.h"
#include "terminal/charts/formula/formulatext.h"
#include "terminal/charts/formula/gs.h"

#include "public/log.h"
#include "public/numeric.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

using FormulaText::AsciiLower;

namespace {

// Colours given in turn to outputs whose style names none; the turn restarts on every run.
constexpr std::array<std::string_view, 6> DefaultPalette = {"colorwhite", "coloryellow", "colormagenta",
                                                            "colorgreen", "colorgray",   "colorblue"};

// Market index figures in the order of the index array.
constexpr std::array<std::string_view, 8> IndexNames = {"indexa", "indexadv", "indexdec", "indexc",
                                                        "indexh", "indexl",   "indexo",   "indexv"};

float Figure(const TArrayOfSingle &figures, size_t i)
{
    return i < figures.size() ? figures[i] : 0.0f;
}

// Reads one side of an operator: a series bar by bar or the same number on every bar.
struct Operand
{
    const double *Values = nullptr;
    double Number = 0;
};

enum class Op { Add, Sub, Mul, Div, Gt, Ge, Lt, Le, Eq, And, Or, Unknown };

Op OpOf(const std::string &op)
{
    if (op == "+")
        return Op::Add;
    if (op == "-")
        return Op::Sub;
    if (op == "*")
        return Op::Mul;
    if (op == "/")
        return Op::Div;
    if (op == ">")
        return Op::Gt;
    if (op == ">=")
        return Op::Ge;
    if (op == "<")
        return Op::Lt;
    if (op == "<=")
        return Op::Le;
    if (op == "=")
        return Op::Eq;
    if (op == "&" || op == "&&")
        return Op::And;
    if (op == "|")
        return Op::Or;
    return Op::Unknown;
}

// Truncation toward zero to 64 bits. Nearly every value fits and takes the plain conversion;
// NaN and values beyond the range go through the saturating helper.
inline int64_t Whole64(double v)
{
    constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
    return std::fabs(v) <= limit ? static_cast<int64_t>(v) : TruncToInt64(v);
}

// Two bars at a time in one SSE register: the arithmetic and the tests are the same IEEE
// operations bar by bar, so every bar gets the value the one-bar form gives it.
using Pair = double __attribute__((vector_size(16)));
using PairMask = long long __attribute__((vector_size(16)));

inline Pair LoadPair(const double *p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double *p, Pair v)
{
    std::memcpy(p, &v, sizeof v);
}

// 1.0 where the mask is set, else 0.0.
inline Pair Truth(PairMask m)
{
    const Pair one = {1.0, 1.0};
    return reinterpret_cast<Pair>(m & reinterpret_cast<PairMask>(one));
}

inline double Truth(bool m)
{
    return m ? 1.0 : 0.0;
}

// The quotient, 0 where the divisor is 0.
inline Pair Divide(Pair x, Pair y)
{
    return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(x / y) & ~(y == Pair{0.0, 0.0}));
}

inline double Divide(double x, double y)
{
    return y == 0.0 ? 0.0 : x / y;
}

// One side, read as a pair of bars or as one bar.
struct Side
{
    const double *Values;
    double Number;
    Pair Numbers;

    explicit Side(const Operand &operand)
        : Values(operand.Values)
        , Number(operand.Number)
        , Numbers{operand.Number, operand.Number}
    {
    }
    Pair PairAt(int b) const { return Values ? LoadPair(Values + b) : Numbers; }
    double At(int b) const { return Values ? Values[b] : Number; }
};

// f takes either two doubles or two pairs. A side may be the result itself (C:=C*2); it is then
// the very same run of values, and every step reads its bars before it writes them, so the
// result is that of a loop over one bar at a time.
template <typename F> void ApplyOp(double *out, int n, const Operand &a, const Operand &c, F f)
{
    const Side x(a);
    const Side y(c);
    int b = 0;
    for (; b + 4 <= n; b += 4) {
        const Pair lo = f(x.PairAt(b), y.PairAt(b));
        const Pair hi = f(x.PairAt(b + 2), y.PairAt(b + 2));
        StorePair(out + b, lo);
        StorePair(out + b + 2, hi);
    }
    for (; b < n; ++b)
        out[b] = f(x.At(b), y.At(b));
}

// Integer operators stay one bar at a time: there is no pair form of the conversion.
template <typename F> void ApplyScalarOp(double *out, int n, const Operand &a, const Operand &c, F f)
{
    const Side x(a);
    const Side y(c);
    for (int b = 0; b < n; ++b)
        out[b] = f(x.At(b), y.At(b));
}

// The operator over n bars; false for an unknown operator. The whole run and the newest bar
// alone both come here, so a bar gets the same value either way.
bool ApplyOperator(Op kind, double *out, int n, const Operand &a, const Operand &c)
{
    switch (kind) {
    case Op::Add: ApplyOp(out, n, a, c, [](auto x, auto y) { return x + y; }); break;
    case Op::Sub: ApplyOp(out, n, a, c, [](auto x, auto y) { return x - y; }); break;
    case Op::Mul: ApplyOp(out, n, a, c, [](auto x, auto y) { return x * y; }); break;
    case Op::Div: ApplyOp(out, n, a, c, [](auto x, auto y) { return Divide(x, y); }); break;
    case Op::Gt: ApplyOp(out, n, a, c, [](auto x, auto y) { return Truth(x > y); }); break;
    case Op::Ge: ApplyOp(out, n, a, c, [](auto x, auto y) { return Truth(x >= y); }); break;
    case Op::Lt: ApplyOp(out, n, a, c, [](auto x, auto y) { return Truth(x < y); }); break;
    case Op::Le: ApplyOp(out, n, a, c, [](auto x, auto y) { return Truth(x <= y); }); break;
    case Op::Eq: ApplyOp(out, n, a, c, [](auto x, auto y) { return Truth(x == y); }); break;
    case Op::And:
        ApplyScalarOp(out, n, a, c, [](double x, double y) { return static_cast<double>(Whole64(x) & Whole64(y)); });
        break;
    case Op::Or:
        ApplyScalarOp(out, n, a, c, [](double x, double y) { return static_cast<double>(Whole64(x) | Whole64(y)); });
        break;
    case Op::Unknown: return false;
    }
    return true;
}

} // namespace

FormulaEvaluator::FormulaEvaluator(TGS &gs) : m_gs(gs) {}

void FormulaEvaluator::Reset()
{
    m_parsed.clear();
    m_lastBarPlan = LastBarPlan::Undecided;
    m_complete = false;
    m_runErrorShown = false;
    m_logged.clear();
}

void FormulaEvaluator::LogFailure(const std::string &text)
{
    if (std::find(m_logged.begin(), m_logged.end(), text) != m_logged.end())
        return;
    m_logged.push_back(text);
    Log(QString::fromStdString("Formula run stopped: " + text));
}

std::string FormulaEvaluator::GenerateTarget(size_t index)
{
    const std::string name = "@TT_" + std::to_string(index);
    m_gs.m_code[index] = name + ":=" + m_gs.m_code[index];
    m_parsed[index] = ParsedStatement::Parse(m_gs.m_code[index]);
    return AsciiLower(name);
}

std::string FormulaEvaluator::WithPaletteColour(const std::string &style, size_t &palette) const
{
    if (style.find("color") != std::string::npos)
        return style;
    std::string result = std::string(DefaultPalette[palette]) + "," + style;
    palette = (palette + 1) % DefaultPalette.size();
    return result;
}

void FormulaEvaluator::ReportStatementError(size_t index)
{
    // Runs follow every price update; the box appears once per program, later runs only
    // leave the text for the caller.
    const std::string text =
        m_gs.m_title + ":" + "\r\n" + "第" + std::to_string(index + 1) + "行发现错误:" + m_gs.m_code[index];
    m_gs.m_errorText = text;
    LogFailure(text);
    if (!m_runErrorShown) {
        m_runErrorShown = true;
        m_gs.ShowError(text);
    }
}

int FormulaEvaluator::Run()
{
    if (m_gs.m_code.empty() || m_gs.BarCount() == 0)
        return -1;
    // Adjust first: the adjustment runs the program itself, and this run then starts afresh
    // instead of adding its records to those of the inner run.
    if (m_gs.m_adjustMode != qsNone && !m_gs.m_display.Intraday && !m_gs.FindSeries("q_close"))
        m_gs.SetAdjustMode(m_gs.m_adjustMode);

    m_complete = false;
    m_gs.m_outputs.clear();
    m_gs.m_consts.clear();
    for (Param &p : m_gs.m_params)
        p.Name.clear();

    size_t palette = 0;
    const size_t count = m_gs.m_code.size();
    m_parsed.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (m_parsed[i].Source != m_gs.m_code[i]) {
            m_parsed[i] = ParsedStatement::Parse(m_gs.m_code[i]);
            m_lastBarPlan = LastBarPlan::Undecided;
        }
        const ParsedStatement *st = &m_parsed[i];

        switch (st->Type) {
        case ParsedStatement::Kind::Skip:
        case ParsedStatement::Kind::Other: continue;
        case ParsedStatement::Kind::Setting:
            if (st->Target == "techtitle")
                m_gs.m_techTitle = st->Expression;
            else if (st->Target == "drawk")
                m_gs.m_drawK = st->Expression == "true" ? 1 : 0;
            else
                m_gs.m_techName = st->Expression;
            continue;
        default: break;
        }

        if (st->Output)
            m_gs.m_outputs.push_back("syline=" + st->Target + "::" + WithPaletteColour(st->Style, palette));

        if (st->Type == ParsedStatement::Kind::Call) {
            std::string target = st->Target.empty() ? GenerateTarget(i) : st->Target;
            st = &m_parsed[i];
            const TFuncHandler handler = m_gs.m_funcs.Find(st->FuncName);
            if (!handler || !handler(m_gs, target, st->FuncName, st->Args)) {
                LogFailure(m_gs.m_code[i] + (m_gs.m_errorText.empty() ? "" : " " + m_gs.m_errorText));
                return static_cast<int>(i);
            }
        } else if (st->Type == ParsedStatement::Kind::Binary) {
            std::string target = st->Target.empty() ? GenerateTarget(i) : st->Target;
            st = &m_parsed[i];
            if (!BinaryOp(target, st->Left, st->Right, st->Operator)) {
                ReportStatementError(i);
                return static_cast<int>(i);
            }
        } else if (st->Target.empty()) {
            double value = 0;
            if (GetValue(st->Expression, value))
                m_gs.m_outputs.push_back("syline=" + st->Expression + "::" + WithPaletteColour(st->Style, palette));
        } else if (Tbian *source = m_gs.GetSeries(st->Expression)) {
            const int n = source->Count();
            m_gs.NewSeries(st->Target, n)->AssignValues(*source);
        } else {
            SetConstOf(*st);
        }
    }
    m_complete = true;
    m_runGeneration = m_gs.m_data->Generation;
    m_runStartBar = m_gs.m_startBar;
    return static_cast<int>(count);
}

void FormulaEvaluator::SetConstOf(const ParsedStatement &st)
{
    double value = 0;
    if (GetValue(st.Expression, value)) {
        // A number stays as written; a constant or market figure is stored resolved, so that a
        // constant copied from another one reads back as a number.
        double literal = 0;
        const bool isNumber = FormulaText::ParseNumber(st.Expression, literal);
        m_gs.SetConst(st.Target, isNumber ? st.Expression : FormulaText::FormatNumber(value));
    }
}

bool FormulaEvaluator::AllowsLastBar()
{
    // A series written twice (or an input series written) would leave older values that a
    // whole run does not see at the first writer: each series has one writer. Constants are
    // set again in program order on every pass, so a name may be set more than once.
    std::vector<std::string> written;
    const auto writtenOnce = [&](const std::string &target) {
        if (target.empty())
            return false;
        const Tbian *series = m_gs.GetSeries(target);
        if (!series)
            return true;
        if (series != m_gs.m_calc.Find(target) || std::find(written.begin(), written.end(), target) != written.end())
            return false;
        written.push_back(target);
        return true;
    };
    for (const ParsedStatement &st : m_parsed) {
        switch (st.Type) {
        case ParsedStatement::Kind::Skip:
        case ParsedStatement::Kind::Other:
        case ParsedStatement::Kind::Setting: continue;
        case ParsedStatement::Kind::Call: {
            const Builtins::TLastBarRule *rule = Builtins::LastBarRuleOf(m_gs.m_funcs.Find(st.FuncName));
            if (!rule || !rule->Allows(m_gs, st.FuncName, st.Args) || !writtenOnce(st.Target))
                return false;
            continue;
        }
        case ParsedStatement::Kind::Binary:
            if (!writtenOnce(st.Target))
                return false;
            continue;
        case ParsedStatement::Kind::Operand:
            if (!st.Target.empty() && !writtenOnce(st.Target))
                return false;
            continue;
        }
    }
    return true;
}

bool FormulaEvaluator::RunLastBar()
{
    // Anything but a new value for the newest bar since the last complete run (a new bar, a
    // load, another program or first bar, adjusted prices) needs a whole run.
    const int n = m_gs.BarCount();
    if (!m_complete || m_runGeneration != m_gs.m_data->Generation || m_runStartBar != m_gs.m_startBar || n < 2
        || m_gs.m_adjustMode != qsNone || m_parsed.size() != m_gs.m_code.size())
        return false;
    for (size_t i = 0; i < m_parsed.size(); ++i) {
        if (m_parsed[i].Source != m_gs.m_code[i])
            return false;
    }
    if (m_lastBarPlan == LastBarPlan::Undecided)
        m_lastBarPlan = AllowsLastBar() ? LastBarPlan::Allowed : LastBarPlan::Whole;
    if (m_lastBarPlan != LastBarPlan::Allowed)
        return false;

    for (const ParsedStatement &st : m_parsed) {
        bool ok = true;
        if (st.Type == ParsedStatement::Kind::Call) {
            const Builtins::TLastBarRule *rule = Builtins::LastBarRuleOf(m_gs.m_funcs.Find(st.FuncName));
            ok = rule && rule->Update(m_gs, st.Target, st.FuncName, st.Args);
        } else if (st.Type == ParsedStatement::Kind::Binary) {
            ok = LastBarOp(st.Target, st.Left, st.Right, st.Operator);
        } else if (st.Type == ParsedStatement::Kind::Operand && !st.Target.empty()) {
            // A series copied under another name, or a constant set as the whole run sets it.
            if (Tbian *source = m_gs.GetSeries(st.Expression)) {
                const int k = source->Count();
                Tbian *copy = m_gs.NewSeries(st.Target, k);
                if (k > 0)
                    copy->SetValue(k - 1, source->Value(k - 1));
            } else {
                SetConstOf(st);
            }
        }
        if (!ok) {
            // Some newest values are new, others not: only a whole run puts them right.
            m_complete = false;
            return false;
        }
    }
    return true;
}

bool FormulaEvaluator::GetValue(const std::string &text, double &value)
{
    value = 0;
    std::string name = AsciiLower(text);
    const TArrayOfSingle &finance = m_gs.m_data->FinanceInfo;
    if (!finance.empty()) {
        if (name == "capital") {
            value = Figure(finance, 7) / 100.0;
            return true;
        }
        if (name == "totalcapital") {
            value = Figure(finance, 1) / 100.0;
            return true;
        }
    }
    const TArrayOfSingle &index = m_gs.m_data->IndexInfo;
    if (!index.empty()) {
        if (name == "advance" || name == "decline") {
            if (m_gs.GetSeries(name))
                return false;
            value = Figure(index, name == "advance" ? 1 : 2);
            return true;
        }
        if (name.rfind("index", 0) == 0) {
            for (size_t i = 0; i < IndexNames.size(); ++i) {
                if (name == IndexNames[i] && Figure(index, i) != 0.0f) {
                    value = Figure(index, i);
                    return true;
                }
            }
        }
    }
    if (const Tbian *series = m_gs.GetSeries(name)) {
        value = series->Value(0);
        return true;
    }
    if (std::optional<std::string> constant = m_gs.ConstValue(name))
        name = *constant;
    return FormulaText::ParseNumber(name, value);
}

bool FormulaEvaluator::LastBarOp(const std::string &target, const std::string &left, const std::string &right,
                                 const std::string &op)
{
    double leftNumber = 0;
    double rightNumber = 0;
    Tbian *leftSeries = m_gs.GetSeries(left);
    Tbian *rightSeries = m_gs.GetSeries(right);
    if ((!leftSeries && !GetValue(left, leftNumber)) || (!rightSeries && !GetValue(right, rightNumber)))
        return false;
    const int n = m_gs.BarCount();
    const int b = n - 1;
    Tbian *result = m_gs.NewSeries(target, n);
    double *out = result->Span(n) + b;
    const Operand a{leftSeries ? leftSeries->Span(n) + b : nullptr, leftNumber};
    const Operand c{rightSeries ? rightSeries->Span(n) + b : nullptr, rightNumber};
    return ApplyOperator(OpOf(op), out, 1, a, c);
}

bool FormulaEvaluator::BinaryOp(const std::string &target, const std::string &left, const std::string &right,
                                const std::string &op)
{
    // A side that names a series is read as that series; only a side that names none needs
    // its numeric value.
    double leftNumber = 0;
    double rightNumber = 0;
    Tbian *leftSeries = m_gs.GetSeries(left);
    Tbian *rightSeries = m_gs.GetSeries(right);
    if ((!leftSeries && !GetValue(left, leftNumber)) || (!rightSeries && !GetValue(right, rightNumber)))
        return false;

    const Op kind = OpOf(op);
    if (kind == Op::Unknown)
        return false;

    const int n = m_gs.BarCount();
    Tbian *result = m_gs.NewSeries(target, n);
    // Size every store before taking pointers: a side may be the result itself (C:=C*2), and
    // a store that has its size already is not moved again.
    result->Span(n);
    if (leftSeries)
        leftSeries->Span(n);
    if (rightSeries)
        rightSeries->Span(n);
    double *out = result->Span(n);
    const Operand a{leftSeries ? leftSeries->Span(n) : nullptr, leftNumber};
    const Operand c{rightSeries ? rightSeries->Span(n) : nullptr, rightNumber};

    return ApplyOperator(kind, out, n, a, c);
}
