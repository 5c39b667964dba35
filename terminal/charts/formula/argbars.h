#pragma once

#include <string>
#include <vector>

class TGS;
class Tbian;

// The bars of one function argument: a series read bar by bar, or one number on every bar.
//
// A series argument that is also the function's result (X:=MA(X,5)) is read from a copy
// taken before the function writes, so every bar sees the input as it was.
class ArgBars final
{
public:
    ArgBars() = default;
    // The first n bars of series (positions never written read 0); result is the series the
    // function writes, which must exist already.
    ArgBars(Tbian *series, const Tbian *result, int n);
    explicit ArgBars(double number) : m_number(number) {}
    ArgBars(ArgBars &&) noexcept = default; // the copy's buffer moves along with it
    ArgBars &operator=(ArgBars &&) noexcept = default;
    ArgBars(const ArgBars &) = delete;
    ArgBars &operator=(const ArgBars &) = delete;

    double operator[](int b) const { return m_values ? m_values[b] : m_number; }
    // The bars of a series argument as one run, for loops that read nothing else; nullptr for
    // a number.
    const double *Values() const { return m_values; }

private:
    std::vector<double> m_copy;
    const double *m_values = nullptr;
    double m_number = 0;
};

// Argument rules shared by the built-in functions.
namespace FuncArg {

// A series-or-number argument: the series when the engine finds one, else the number.
struct Operand
{
    Tbian *Series = nullptr;
    double Number = 0;
};
// False when text is neither a series nor a number.
bool Resolve(TGS &gs, const std::string &text, Operand &operand);
// The bars of a resolved operand.
ArgBars BarsOf(const Operand &operand, const Tbian *result, int n);

// The usual failure: ErrorText := argument + "未定义!"; returns false.
bool Undefined(TGS &gs, const std::string &argument);
// A period or count made whole: truncated toward zero, NaN gives 0, clamped to int.
int Whole(double value);

} // namespace FuncArg
