/*
 * Gives the built-in functions a uniform view of an argument, series or number, and keeps a series
 * that is also the result readable while it is overwritten.
 */
#include "terminal/charts/formula/argbars.h"

#include "terminal/charts/formula/gs.h"

#include "public/numeric.h"

#include <algorithm>

ArgBars::ArgBars(Tbian *series, const Tbian *result, int n)
{
    const double *values = series->Span(n);
    if (series == result) {
        m_copy.assign(values, values + std::max(n, 0));
        // Holds at least one element so that data() is not null even for n = 0; operator[] takes a
        // null m_values to mean a plain number.
        m_copy.resize(static_cast<size_t>(std::max(n, 1)));
        m_values = m_copy.data();
    } else {
        m_values = values;
    }
}

namespace FuncArg {

bool Resolve(TGS &gs, const std::string &text, Operand &operand)
{
    operand = Operand();
    if (Tbian *series = gs.GetSeries(text)) {
        operand.Series = series;
        return true;
    }
    return gs.GetValue(text, operand.Number);
}

ArgBars BarsOf(const Operand &operand, const Tbian *result, int n)
{
    if (operand.Series)
        return ArgBars(operand.Series, result, n);
    return ArgBars(operand.Number);
}

bool Undefined(TGS &gs, const std::string &argument)
{
    gs.SetErrorText(argument + "未定义!");
    return false;
}

int Whole(double value)
{
    return TruncToInt(value);
}

} // namespace FuncArg
