#pragma once

#include "terminal/charts/formula/compiletexts.h"
#include "terminal/charts/formula/funclist.h"

#include <string>
#include <unordered_map>
#include <vector>

// Compiles formula source into the engine's three-address program: every statement keeps
// at most one operator or one function call; nested calls and groups are lifted into
// temporaries "@_<line>_<position>" or "L_<line>_<position>".
//
// Messages land in errorText; the few that the user must see at once are also handed to show.
// The ":=" statements of a program by their right side, and the last statement that assigns each
// name: finds a reusable earlier result without scanning the program again, so compiling stays
// linear in the program's length. Statements are taken in as the program grows.
class DefinitionIndex final
{
public:
    // The target of the first ":=" statement of code that computes expr and still holds it;
    // empty when there is none.
    std::string Find(const std::string &expr, const std::vector<std::string> &code);
    void Clear();

private:
    void Update(const std::vector<std::string> &code);

    const std::vector<std::string> *m_code = nullptr;
    size_t m_taken = 0;
    std::string m_lastTaken;
    std::vector<std::string> m_targets;                            // canonical target per statement
    std::unordered_map<std::string, std::vector<size_t>> m_byExpr; // right side -> statements
    std::unordered_map<std::string, size_t> m_lastAssigned;        // canonical name -> statement
};

class FormulaCompiler final
{
public:
    FormulaCompiler(const TFunclist &funcs, std::string &errorText, const MessageSink &show,
                    const TCompileTexts &texts);

    // Prepares every source line and compiles its statements into code; stops at the first
    // failing statement.
    bool Prepare(const std::vector<std::string> &source, std::vector<std::string> &code);
    // Compiles one prepared statement of source line `line` (0-based).
    bool CompileLine(const std::string &statement, std::vector<std::string> &code, int line);
    // Compiles an assignment whose right side has no parentheses left, splitting it by
    // operator precedence.
    bool CompileExpr(const std::string &statement, const std::string &style, int line, std::vector<std::string> &code);

    // One source line made ready for cutting into statements: trimmed, " and "/" or "
    // rewritten, spaces outside quotes dropped, upper case outside quotes, a final ";"
    // dropped. Empty for blank and comment lines.
    static std::string PrepareLine(const std::string &line);
    // The target of an earlier ":=" statement of code that computes expr and still holds
    // it; empty when there is none.
    static std::string FindDefinition(const std::string &expr, const std::vector<std::string> &code);

private:
    bool Fail(const std::string &text, bool shown);
    // Compiles kind + ":=" + body into code and returns the temporary's name, formed from the
    // line and the position its statement took in code; empty on failure.
    std::string NewTemporary(const char *kind, const std::string &body, int line, std::vector<std::string> &code);

    const TFunclist &m_funcs;
    std::string &m_errorText;
    const MessageSink &m_show;
    const TCompileTexts &m_texts;
    DefinitionIndex m_definitions;
};

// Where the assignment mark of a statement lies: ":=" first, else ":", else the first "="
// that does not belong to "<=" or ">="; quoted text is skipped.
struct AssignMark
{
    size_t Pos = std::string::npos;
    size_t Length = 0;
    bool Found() const { return Pos != std::string::npos; }
    bool IsOutput(const std::string &statement) const;
    static AssignMark In(const std::string &statement);
};
