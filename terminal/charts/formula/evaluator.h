#pragma once

#include "terminal/charts/formula/statement.h"

#include <cstdint>
#include <string>
#include <vector>

class TGS;

// Runs the compiled program of an engine over whole series: one pass over all bars per
// statement, with the statements parsed once and kept while their text stays the same.
class FormulaEvaluator final
{
public:
    explicit FormulaEvaluator(TGS &gs);

    int Run();
    // The newest bar alone after a complete run over the same bars (see TGS::RunLastBar).
    bool RunLastBar();
    bool GetValue(const std::string &text, double &value);
    bool BinaryOp(const std::string &target, const std::string &left, const std::string &right, const std::string &op);
    // A new program: forget the parsed statements and show the next run error again.
    void Reset();

private:
    // The generated target of a bare statement, written back into the program.
    std::string GenerateTarget(size_t index);
    // Palette colour for a style that names none.
    std::string WithPaletteColour(const std::string &style, size_t &palette) const;
    void ReportStatementError(size_t index);
    // Writes a failure of the run to the log, once per program and distinct text: runs follow
    // every price update.
    void LogFailure(const std::string &text);
    // Whether every statement of the program can bring its newest value up to date alone:
    // decided once per program.
    bool AllowsLastBar();
    // NAME:=number, constant or market figure.
    void SetConstOf(const ParsedStatement &st);
    bool LastBarOp(const std::string &target, const std::string &left, const std::string &right, const std::string &op);

    TGS &m_gs;
    std::vector<ParsedStatement> m_parsed;
    bool m_runErrorShown = false;
    enum class LastBarPlan : uint8_t { Undecided, Allowed, Whole };
    LastBarPlan m_lastBarPlan = LastBarPlan::Undecided;
    // Set by a run that reached the end of the program: the input generation and the first
    // computed bar it ran with. Only then do the results' older values stand for a whole run.
    bool m_complete = false;
    uint64_t m_runGeneration = 0;
    int32_t m_runStartBar = 0;
    std::vector<std::string> m_logged;
};
