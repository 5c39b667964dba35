#pragma once

#include "terminal/charts/formula/bian.h"
#include "terminal/charts/formula/charttypes.h"
#include "terminal/charts/formula/compiletexts.h"
#include "terminal/charts/formula/datastore.h"
#include "terminal/charts/formula/funclist.h"
#include "terminal/charts/formula/panedisplay.h"
#include "terminal/charts/formula/serieslist.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FormulaEvaluator;

// The formula engine of one chart pane: the input series handed in by the chart control, the
// compiled indicator program, the series and constants it computes, the output records that
// the pane drawing reads, and the pane's display settings and drawing objects.
//
// All text is UTF-8. Names of series and constants are compared without regard to the case
// of ASCII letters. An engine created with a parent shares the parent's input data.
class TGS final
{
public:
    static constexpr int ParamCount = 51;

    explicit TGS(TGS *parent = nullptr);
    ~TGS();
    TGS(const TGS &) = delete;
    TGS &operator=(const TGS &) = delete;

    // --- messages -------------------------------------------------------------------------
    // Where the texts go that the engine shows to the user; without a sink they are dropped.
    void SetMessageSink(MessageSink sink);
    void ShowError(const std::string &text);
    // The pieces of the compiler's messages (the built-in Chinese ones until they are set).
    void SetCompileTexts(const TCompileTexts &texts) { m_compileTexts = texts; }
    const std::string &ErrorText() const { return m_errorText; }
    void SetErrorText(std::string text) { m_errorText = std::move(text); }

    // --- function table -------------------------------------------------------------------
    TFunclist &Funcs() { return m_funcs; }
    const TFunclist &Funcs() const { return m_funcs; }

    // --- series store ---------------------------------------------------------------------
    // Count of the first input series; 0 without input.
    int BarCount() const;
    // Exact lookup: input series, then computed series, then the unadjusted price copies.
    Tbian *FindSeries(const std::string &name) const;
    // Lookup with the one-letter aliases (h, l, o, c, v), the close series standing in for a
    // missing high, low or open, and the derived date and time series made on first use.
    Tbian *GetSeries(const std::string &name);
    // Whether close stands in for a missing high, low or open (on at creation). A check of a
    // formula over test data that holds only closes turns it off, so that a formula reading
    // the other prices fails there.
    void SetCloseStandsIn(bool on) { m_closeStandsIn = on; }
    // The series a statement writes: an existing one (input, computed, alias or derived) gets
    // the new count and keeps its values; otherwise a new zero-filled computed series.
    Tbian *NewSeries(const std::string &name, int count);
    // Appends n values to an input series, creating it. Refused with the capacity message
    // when n exceeds 19998 or the series would pass 20000 values.
    Tbian *AddValues(const std::string &name, const double *values, int n);
    // Appends one value (append, or an empty series) or replaces the last one. Refused with
    // the capacity message once the series holds 19999 values.
    Tbian *AppendValue(const std::string &name, bool append, double value);
    const SeriesList &DataSeries() const { return m_data->Series; }
    const SeriesList &CalcSeries() const { return m_calc; }
    bool SharedData() const { return m_sharedData; }

    // Drops the program and everything computed from it.
    void ClearProgram();
    // Drops the input data (unless shared) and the computed series; the program stays.
    void ClearData();

    // --- compilation ----------------------------------------------------------------------
    // Compiles a program and, when it yields statements, makes it the engine's program and
    // runs it once. A failure leaves the previous program in place.
    bool Compile(const std::string &text);
    bool Prepare(const std::vector<std::string> &source, std::vector<std::string> &code);
    bool CompileLine(const std::string &statement, std::vector<std::string> &code, int line);
    bool CompileExpr(const std::string &statement, const std::string &style, int line, std::vector<std::string> &code);
    std::string FindDefinition(const std::string &expr, const std::vector<std::string> &code) const;
    static int CountOperators(const std::string &text);
    static std::string GetField(const std::string &text, const std::string &delimiter, int k);
    // Colour value ($BBGGRR) of a colour text or of the name of a constant holding one.
    uint32_t ColorOf(const std::string &text) const;

    const std::vector<std::string> &Code() const { return m_code; }
    // The program can be edited in place; changed statements are parsed again on the next run.
    std::vector<std::string> &Code() { return m_code; }
    const std::vector<std::string> &SourceLines() const { return m_sourceLines; }
    // The source lines as one text, each line ended by CR LF.
    void GetSourceText(std::string &text) const;

    // --- evaluation -----------------------------------------------------------------------
    // Evaluates the program over all bars: -1 when there is nothing to evaluate, the number
    // of statements when all ran, else the index of the statement where the run stopped.
    int Run();
    // Brings the results up to date when only the newest bar's input values changed since the
    // last complete run (same bars, same program), recomputing only their newest values: the
    // same values a whole run gives, bit for bit. False, with nothing to rely on, when the
    // program or the change needs a whole run; the caller then calls Run.
    bool RunLastBar();
    // Numeric value of an operand: market figure, series (its first value), constant or number.
    bool GetValue(const std::string &text, double &value);
    // One operator statement over all bars.
    bool BinaryOp(const std::string &target, const std::string &left, const std::string &right, const std::string &op);

    // Output records of the last run, in statement order.
    const std::vector<std::string> &Outputs() const { return m_outputs; }
    void AddOutput(std::string record) { m_outputs.push_back(std::move(record)); }
    // Constants of the current run as entries name + "=" + value.
    const std::vector<std::string> &Consts() const { return m_consts; }
    // Sets a constant; a name assigned again keeps only its latest value. A computed series of
    // the same name from an earlier assignment takes the number too, so the latest
    // assignment is what every later reader sees.
    void SetConst(const std::string &name, const std::string &value);
    std::optional<std::string> ConstValue(const std::string &name) const;

    std::array<Param, ParamCount> &Params() { return m_params; }
    const std::array<Param, ParamCount> &Params() const { return m_params; }

    // --- settings and figures -------------------------------------------------------------
    const std::string &Title() const { return m_title; }
    void SetTitle(std::string text) { m_title = std::move(text); }
    const std::string &AltTitle() const { return m_altTitle; }
    void SetAltTitle(std::string text) { m_altTitle = std::move(text); }
    const std::string &SubTitle() const { return m_subTitle; }
    void SetSubTitle(std::string text) { m_subTitle = std::move(text); }
    const std::string &TechName() const { return m_techName; }
    const std::string &TechTitle() const { return m_techTitle; }
    // -1 unset, 1 after DRAWK:=TRUE, 0 after another DRAWK value.
    int32_t DrawK() const { return m_drawK; }
    int32_t StartBar() const { return m_startBar; }
    void SetStartBar(int32_t bar) { m_startBar = bar; }
    TWeekStyle Period() const { return m_period; }
    void SetPeriod(TWeekStyle period) { m_period = period; }
    double PrevClose() const { return m_prevClose; }
    void SetPrevClose(double value) { m_prevClose = value; }
    TQuanStyle AdjustMode() const { return m_adjustMode; }
    // Applies a price adjustment to the unadjusted prices and reruns the program.
    bool SetAdjustMode(TQuanStyle mode);

    // Figures of the symbol, shared with the parent; an empty array stands for "absent".
    const TArrayOfSingle &DynaInfo() const { return m_data->DynaInfo; }
    void SetDynaInfo(TArrayOfSingle values) { m_data->DynaInfo = std::move(values); }
    const TArrayOfSingle &FinanceInfo() const { return m_data->FinanceInfo; }
    void SetFinanceInfo(TArrayOfSingle values) { m_data->FinanceInfo = std::move(values); }
    const TArrayOfSingle &IndexInfo() const { return m_data->IndexInfo; }
    void SetIndexInfo(TArrayOfSingle values) { m_data->IndexInfo = std::move(values); }
    const std::vector<ExRightItem> &ExRights() const { return m_data->ExRights; }
    void SetExRights(std::vector<ExRightItem> items) { m_data->ExRights = std::move(items); }

    // --- pane display and drawing objects ----------------------------------------------
    PaneDisplay &Display() { return m_display; }
    const PaneDisplay &Display() const { return m_display; }
    // Sets ShowTop, ShowBottom, ShowLeft and ShowRight in this order.
    void SetDisplay(bool top, bool bottom, bool left, bool right);
    PaneLayout &Layout() { return m_layout; }
    const PaneLayout &Layout() const { return m_layout; }
    std::vector<XXLine> &XXLines() { return m_xxLines; }
    const std::vector<XXLine> &XXLines() const { return m_xxLines; }
    void ClearXXLines() { m_xxLines.clear(); }

private:
    friend class FormulaEvaluator;

    Tbian *FindInput(const std::string &lowerName) const;
    // FindSeries for a name that is lower case already.
    Tbian *FindLower(const std::string &key) const;
    void MirrorToUnadjusted(const std::string &lowerName, const Tbian &series);

    TFunclist m_funcs;
    std::shared_ptr<DataStore> m_data;
    bool m_sharedData = false;
    bool m_closeStandsIn = true;
    SeriesList m_calc;
    std::vector<std::string> m_outputs;
    std::vector<std::string> m_consts;
    std::vector<std::string> m_sourceLines;
    std::vector<std::string> m_code;
    std::string m_title;
    std::string m_altTitle;
    std::string m_subTitle;
    std::string m_techName;
    std::string m_techTitle;
    TQuanStyle m_adjustMode = qsNone;
    double m_prevClose = NoPrevClose;
    TWeekStyle m_period = wsNone;
    std::array<Param, ParamCount> m_params{};
    std::string m_errorText;
    int32_t m_startBar = 0;
    int32_t m_drawK = -1;
    PaneDisplay m_display;
    PaneLayout m_layout;
    std::vector<XXLine> m_xxLines;
    MessageSink m_sink;
    TCompileTexts m_compileTexts;
    std::unique_ptr<FormulaEvaluator> m_evaluator;
};
