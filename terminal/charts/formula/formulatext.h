#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers of the formula language. Formula text is UTF-8; only the ASCII letters change
// case, so Chinese names and titles pass through untouched. Text between single quotes is a
// literal: every search here skips it, and an unclosed quote runs to the end of the text.
namespace FormulaText {

inline constexpr size_t npos = std::string::npos;

// The ten operator characters: & * + - / < = > ^ |
bool IsOperatorChar(char c);

std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
// Removes the characters with codes 0 to 32 at both ends.
std::string TrimControl(std::string_view text);

// Position of the first occurrence of what at or after from that starts outside quotes;
// npos when there is none.
size_t FindOutside(std::string_view text, std::string_view what, size_t from = 0);
// Position of the last occurrence of the character c outside quotes; npos when there is none.
size_t FindLastOutside(std::string_view text, char c);
// Number of occurrences of c outside quotes.
int CountOutside(std::string_view text, char c);

// The k-th field (1-based) of text cut at every delimiter outside quotes; the text after the
// last delimiter is the last field; a k beyond the last field gives an empty text.
std::string GetField(std::string_view text, std::string_view delimiter, int k);
// Fields 1, 2, ... of text cut at delimiter, stopping before the first empty field and after
// maxFields fields.
std::vector<std::string> LeadingFields(std::string_view text, std::string_view delimiter, int maxFields);

// Operator characters outside quotes; "<=" and ">=" count once, a "-" directly after "(" or
// "," is a sign and does not count.
int CountOperators(std::string_view text);

// A number of the formula language: only "-", "." and digits, converted with "." as the
// decimal point whatever the locale. False (and 0) for anything else, "" and "-" included.
bool ParseNumber(std::string_view text, double &value);
// Shortest text that reads back as the same double, "." as the decimal point.
std::string FormatNumber(double value);
// value with the given number of decimals ("%.3f"), "." as the decimal point.
std::string FormatFixed(double value, int decimals);

} // namespace FormulaText
