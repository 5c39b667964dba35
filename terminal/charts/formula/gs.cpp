/*
 * Holds the data and the compiled program of one engine, and hands compiling to FormulaCompiler
 * and running to FormulaEvaluator. Compile splits the text into lines, prepares the statements,
 * and only then replaces the old program and runs it. Lookups go from the input series over the
 * computed ones to the saved unadjusted prices. The input sits in a DataStore that a child engine
 * shares with its parent; its Generation rises when bars are added, cleared or re-adjusted.
 */
#include "terminal/charts/formula/gs.h"

#include "terminal/charts/formula/builtins.h"
#include "terminal/charts/formula/colornames.h"
#include "terminal/charts/formula/compiler.h"
#include "terminal/charts/formula/derivedseries.h"
#include "terminal/charts/formula/evaluator.h"
#include "terminal/charts/formula/formulatext.h"
#include "terminal/charts/formula/priceadjuster.h"

#include "public/log.h"

#include <QString>

#include <algorithm>

using FormulaText::AsciiLower;

namespace {

const char *const CapacityMessage = "数据长度大于 15000 溢出!";
constexpr int MaxAddCount = 19998;

// CR, LF and CR LF each end one line. Blank lines are kept, but a final line break adds no extra
// line: "A\r\n\nB\n" gives "A", "" and "B".
std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string AliasOf(const std::string &name)
{
    if (name == "h")
        return "high";
    if (name == "l")
        return "low";
    if (name == "o")
        return "open";
    if (name == "c")
        return "close";
    if (name == "v")
        return "vol";
    return name;
}

bool IsPriceName(const std::string &name)
{
    return name == "high" || name == "low" || name == "close" || name == "open";
}

} // namespace

// A child holds the same DataStore pointer, so bars added through either engine show in both, and
// the store outlives the parent if need be. m_data is still null while the evaluator is
// constructed, because it is set only in the body.
TGS::TGS(TGS *parent) : m_evaluator(std::make_unique<FormulaEvaluator>(*this))
{
    if (parent) {
        m_data = parent->m_data;
        m_sharedData = true;
    } else {
        m_data = std::make_shared<DataStore>();
    }
    RegisterBuiltins(m_funcs);
}

// Defined here because the unique_ptr member needs the complete FormulaEvaluator type, which the
// header only declares.
TGS::~TGS() = default;

void TGS::SetMessageSink(MessageSink sink)
{
    m_sink = sink;
    m_funcs.SetMessageSink(std::move(sink));
}

void TGS::ShowError(const std::string &text)
{
    // Without a window to show it, the text is not lost: it goes to the log.
    if (m_sink)
        m_sink(text);
    else
        Log(QString::fromStdString(text));
}

int TGS::BarCount() const
{
    return m_data->Series.IsEmpty() ? 0 : m_data->Series.At(0)->Count();
}

Tbian *TGS::FindInput(const std::string &lowerName) const
{
    return m_data->Series.Find(lowerName);
}

Tbian *TGS::FindSeries(const std::string &name) const
{
    return FindLower(AsciiLower(name));
}

Tbian *TGS::FindLower(const std::string &key) const
{
    if (Tbian *series = m_data->Series.Find(key))
        return series;
    if (Tbian *series = m_calc.Find(key))
        return series;
    return m_data->Unadjusted.Find(key);
}

// An exact match comes before the alias, so a computed series named "c" hides the close series for
// that name.
Tbian *TGS::GetSeries(const std::string &name)
{
    const std::string key = AsciiLower(name);
    if (Tbian *series = FindLower(key))
        return series;
    const std::string full = AliasOf(key);
    if (full != key) {
        if (Tbian *series = FindLower(full))
            return series;
    }
    if (m_closeStandsIn && (full == "high" || full == "low" || full == "open")) {
        if (Tbian *close = FindLower("close"))
            return close;
    }
    const char *sourceName = DerivedSeries::SourceOf(key);
    if (!sourceName)
        return nullptr;
    Tbian *source = GetSeries(sourceName);
    if (!source)
        return nullptr;
    const int count = source->Count();
    // The derived series is stored under its own name, so later calls find it in FindLower and
    // skip this work as long as it stays in m_calc.
    Tbian *derived = m_calc.Add(key, count);
    double *out = derived->Span(count);
    for (int b = 0; b < count; ++b)
        out[b] = DerivedSeries::Compute(key, source->Value(b));
    return derived;
}

Tbian *TGS::NewSeries(const std::string &name, int count)
{
    const std::string key = AsciiLower(name);
    if (Tbian *series = GetSeries(key)) {
        series->SetCount(count);
        return series;
    }
    return m_calc.Add(key, count);
}

void TGS::MirrorToUnadjusted(const std::string &lowerName, const Tbian &series)
{
    // Bars that arrive after the prices were adjusted come unadjusted; the saved copy takes
    // them as they are, so that restoring the copy never loses a bar.
    if (!IsPriceName(lowerName))
        return;
    // The copies exist only once SetAdjustMode has saved them; before that there is nothing to
    // keep in step.
    if (Tbian *copy = m_data->Unadjusted.Find("q_" + lowerName)) {
        const int from = copy->Count();
        // Starting at the last bar the copy already holds picks up a replaced newest value: with 5
        // bars on both sides only bar 4 is rewritten. An empty copy makes the start -1, hence the
        // test for b >= 0.
        for (int b = std::min(from, series.Count()) - 1; b < series.Count(); ++b) {
            if (b >= 0)
                copy->SetValue(b, series.Value(b));
        }
        copy->SetCount(series.Count());
    }
}

Tbian *TGS::AddValues(const std::string &name, const double *values, int n)
{
    const std::string key = AsciiLower(name);
    Tbian *series = FindInput(key);
    const int existing = series ? series->Count() : 0;
    // Testing n first keeps a huge n out of the sum. A block is refused whole: with a capacity of
    // 20000, adding 6000 values to 15000 stores none. The result is null when the series did not
    // exist yet.
    if (n > MaxAddCount || existing + n > Tbian::Capacity) {
        m_errorText = CapacityMessage;
        return series;
    }
    if (n < 0 || (n > 0 && !values))
        return series;
    // Created only after the checks, so a refused call leaves no empty series behind.
    if (!series)
        series = m_data->Series.Add(key, 0);
    double *out = series->Span(existing + n);
    std::copy(values, values + n, out + existing);
    ++m_data->Generation;
    series->SetCount(existing + n);
    MirrorToUnadjusted(key, *series);
    return series;
}

Tbian *TGS::AppendValue(const std::string &name, bool append, double value)
{
    const std::string key = AsciiLower(name);
    Tbian *series = FindInput(key);
    if (!series)
        series = m_data->Series.Add(key, 0);
    // Tested before the choice between append and replace, so a series of 19999 values refuses
    // both. The message goes to m_errorText only and is not shown.
    if (series->Count() > MaxAddCount) {
        m_errorText = CapacityMessage;
        return series;
    }
    if (append || series->Count() == 0) {
        // A new bar: every result may change its length, so the next run covers all bars.
        ++m_data->Generation;
        series->SetValue(series->Count(), value);
        series->SetCount(series->Count() + 1);
    } else {
        // Generation stays as it is: only the newest bar changes, which is the case RunLastBar is
        // meant for.
        series->SetValue(series->Count() - 1, value);
    }
    MirrorToUnadjusted(key, *series);
    return series;
}

// Input data, m_params, m_errorText and m_startBar are left alone; Compile resets the start bar
// itself.
void TGS::ClearProgram()
{
    m_outputs.clear();
    m_calc.Clear();
    m_consts.clear();
    m_sourceLines.clear();
    m_code.clear();
    m_drawK = -1;
    m_techName.clear();
    m_techTitle.clear();
    m_title.clear();
    m_altTitle.clear();
    m_subTitle.clear();
    m_evaluator->Reset();
}

// Keeps m_code, m_sourceLines and m_consts, so the same program can run over new data. With shared
// data the input series stay, since the other engines read them too.
void TGS::ClearData()
{
    ++m_data->Generation;
    if (!m_sharedData) {
        m_data->Series.Clear();
        m_data->Unadjusted.Clear();
    }
    m_calc.Clear();
    m_outputs.clear();
    m_drawK = -1;
    m_techName.clear();
    m_techTitle.clear();
    m_title.clear();
    m_altTitle.clear();
    m_subTitle.clear();
}

bool TGS::Compile(const std::string &text)
{
    if (text.empty()) {
        m_errorText = m_compileTexts.EmptyProgram;
        ShowError(m_errorText);
        return false;
    }
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<std::string> code;
    const bool ok = Prepare(lines, code);
    // Prepare fills a local list, so a failure cannot damage the running program. Text that yields
    // no statements also leaves the old program in place, yet returns true. The outcome of Run is
    // not part of the result.
    if (ok && !code.empty()) {
        ClearProgram();
        m_sourceLines = lines;
        m_code = std::move(code);
        m_startBar = 0;
        Run();
    }
    return ok;
}

bool TGS::Prepare(const std::vector<std::string> &source, std::vector<std::string> &code)
{
    return FormulaCompiler(m_funcs, m_errorText, m_sink, m_compileTexts).Prepare(source, code);
}

bool TGS::CompileLine(const std::string &statement, std::vector<std::string> &code, int line)
{
    return FormulaCompiler(m_funcs, m_errorText, m_sink, m_compileTexts).CompileLine(statement, code, line);
}

bool TGS::CompileExpr(const std::string &statement, const std::string &style, int line, std::vector<std::string> &code)
{
    return FormulaCompiler(m_funcs, m_errorText, m_sink, m_compileTexts).CompileExpr(statement, style, line, code);
}

std::string TGS::FindDefinition(const std::string &expr, const std::vector<std::string> &code) const
{
    return FormulaCompiler::FindDefinition(expr, code);
}

int TGS::CountOperators(const std::string &text)
{
    return FormulaText::CountOperators(text);
}

std::string TGS::GetField(const std::string &text, const std::string &delimiter, int k)
{
    return FormulaText::GetField(text, delimiter, k);
}

uint32_t TGS::ColorOf(const std::string &text) const
{
    return ColorNames::Resolve(text, [this](const std::string &name) { return ConstValue(name); });
}

void TGS::GetSourceText(std::string &text) const
{
    text.clear();
    for (const std::string &line : m_sourceLines) {
        text += line;
        text += "\r\n";
    }
}

int TGS::Run()
{
    return m_evaluator->Run();
}

bool TGS::RunLastBar()
{
    return m_evaluator->RunLastBar();
}

bool TGS::GetValue(const std::string &text, double &value)
{
    return m_evaluator->GetValue(text, value);
}

bool TGS::BinaryOp(const std::string &target, const std::string &left, const std::string &right, const std::string &op)
{
    return m_evaluator->BinaryOp(target, left, right, op);
}

void TGS::SetConst(const std::string &name, const std::string &value)
{
    const std::string key = AsciiLower(name);
    const std::string entry = key + "=" + value;
    // An entry assigned again is replaced where it stands, keeping its position: "N" set to 5 and
    // then "n" set to 10 leaves the single entry "n=10".
    auto it = std::find_if(m_consts.begin(), m_consts.end(),
                           [&](const std::string &e) { return AsciiLower(e.substr(0, e.find('='))) == key; });
    if (it != m_consts.end())
        *it = entry;
    else
        m_consts.push_back(entry);

    double number = 0;
    // Only computed series are searched, so a constant named like an input series does not
    // overwrite market data. A value that is not a number leaves the series unchanged.
    if (Tbian *series = m_calc.Find(key); series && FormulaText::ParseNumber(value, number)) {
        const int count = BarCount();
        double *out = series->Span(count);
        std::fill(out, out + count, number);
        series->SetCount(count);
    }
}

// Splits at the first "=", so a value may itself contain that character. An entry "n=" gives an
// empty text, while an unknown name gives nullopt.
std::optional<std::string> TGS::ConstValue(const std::string &name) const
{
    const std::string key = AsciiLower(name);
    for (const std::string &entry : m_consts) {
        const size_t eq = entry.find('=');
        if (eq != std::string::npos && AsciiLower(std::string_view(entry).substr(0, eq)) == key)
            return entry.substr(eq + 1);
    }
    return std::nullopt;
}

// Needs ex-right items, a date series and all four prices. The mode is stored before that test, so
// AdjustMode reports the requested mode even when the call returns false.
bool TGS::SetAdjustMode(TQuanStyle mode)
{
    std::array<Tbian *, 4> prices = {GetSeries("high"), GetSeries("low"), GetSeries("close"), GetSeries("open")};
    Tbian *dates = GetSeries("date");
    const bool ready = !m_data->ExRights.empty() && dates
        && std::all_of(prices.begin(), prices.end(), [](Tbian *s) { return s != nullptr; });
    m_adjustMode = mode;
    if (!ready)
        return false;

    ++m_data->Generation; // the prices change on every bar
    static const std::array<const char *, 4> copyNames = {"q_high", "q_low", "q_close", "q_open"};
    // The presence of q_high tells whether the copies were saved earlier. If so, the prices are
    // first put back, so that adjustments do not pile up: a close of 10 adjusted to 5 starts again
    // from 10 for the next mode.
    if (m_data->Unadjusted.Find("q_high")) {
        for (size_t i = 0; i < prices.size(); ++i) {
            if (const Tbian *copy = m_data->Unadjusted.Find(copyNames[i]))
                prices[i]->AssignValues(*copy);
        }
    } else {
        // On the first call the prices are still as they arrived, so they are saved before Apply
        // can change them.
        for (size_t i = 0; i < prices.size(); ++i)
            m_data->Unadjusted.Add(copyNames[i], 0)->AssignValues(*prices[i]);
    }

    bool applied = true;
    // For qsNone restoring the copies is the whole job; the program still runs again below,
    // because its results came from the earlier prices.
    if (mode != qsNone)
        applied = PriceAdjuster::Apply(mode, m_data->ExRights, *dates, prices, BarCount());
    if (!applied)
        return false;
    Run();
    return true;
}

void TGS::SetDisplay(bool top, bool bottom, bool left, bool right)
{
    m_display.ShowTop = top;
    m_display.ShowBottom = bottom;
    m_display.ShowLeft = left;
    m_display.ShowRight = right;
}
