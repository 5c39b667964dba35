#pragma once

#include <QString>

#include <string>

// The decimals of a pane's value texts (axis labels, cross-hair, legend). The width-based
// format of the axis gives a small range too few decimals (1.08456 and 1.08412 both read
// "1.08"); these raise them so that a figure is never shown as another figure.

// Decimals that two labels Step apart need to read differently, and at least MinDecimals (a
// price pane's product decimals); at most 10. A step that is no number or not above zero
// asks for MinDecimals only.
int LabelDecimals(double step, int minDecimals);

// Fmt (one "%W.Pf" conversion) with its precision raised to at least Decimals; any other
// format is returned as it is.
std::string RaiseDecimals(const std::string &fmt, int decimals);

// The precision of Fmt's one "%W.Pf" conversion; -1 for any other format.
int FormatDecimals(const std::string &fmt);

// Figures of a series (legend, cross-hair, marks) are read as values, not as axis positions: each
// is shown from its own magnitude with at least FigureDigits significant digits, so that a MACD
// of 0.00281 on a four-decimal chart reads 0.002810 and not 0.00.
inline constexpr int FigureDigits = 4;

// Decimals for value with at least FigureDigits significant digits and at least MinDecimals
// (a price-scale series keeps its product's decimals, trailing zeros included). A value smaller
// than 1e-4 of Range (the pane's value span) is as good as zero there and gets only the decimals
// a value of that size would: the text stays short, yet no figure of that size reads 0. At most
// 15; a value or range that is no number asks for MinDecimals only.
int FigureDecimals(double value, double range, int minDecimals);

// value with FigureDecimals decimals and its sign (none for a value that rounds to zero).
QString FigureText(double value, double range, int minDecimals);

// value with exactly Decimals decimals (0 .. 15) and its sign, none for a value that rounds to
// zero.
QString FixedText(double value, int decimals);

// The value axis is labelled at round values: the smallest step of 1, 2 or 5 x 10^n that cuts
// Span into at most Divisions parts. 0 for a span or count that gives no step.
double RoundAxisStep(double span, int divisions);

// Decimals of a step of RoundAxisStep (0.05 has 2, 20 has 0); at most 15.
int StepDecimals(double step);

// Text without its minus sign when the value it shows rounds to zero ("-0.00" is "0.00").
QString WithoutNegativeZero(QString text);
