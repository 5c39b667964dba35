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

// Text without its minus sign when the value it shows rounds to zero ("-0.00" is "0.00").
QString WithoutNegativeZero(QString text);
