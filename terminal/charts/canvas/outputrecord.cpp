/*
 * Cuts a record at "::" and "=" first, so that commas are counted only within the argument list.
 */
#include "terminal/charts/canvas/outputrecord.h"

#include "terminal/charts/formula/formulatext.h"

OutputRecord OutputRecord::Parse(const std::string &record)
{
    OutputRecord r;
    const std::string command = FormulaText::GetField(record, "::", 1);
    r.Style = FormulaText::GetField(record, "::", 2);
    r.Kind = FormulaText::GetField(command, "=", 1);
    const std::string args = FormulaText::GetField(command, "=", 2);
    if (!args.empty()) {
        // A list without a comma is still one argument.
        const int count = FormulaText::CountOutside(args, ',') + 1;
        r.Args.reserve(size_t(count));
        for (int k = 1; k <= count; ++k)
            r.Args.push_back(FormulaText::GetField(args, ",", k));
    }
    return r;
}

const std::string &OutputRecord::Arg(int k) const
{
    // Static, so that the reference handed out for a missing argument stays valid after the call.
    static const std::string empty;
    return k >= 1 && k <= int(Args.size()) ? Args[size_t(k - 1)] : empty;
}
