/*
 * Scans, cuts and converts formula text. The searching and counting functions walk from the first
 * character and flip a flag at each single quote, so quoted text never matches. Field cutting
 * rests on FindOutside through ForEachField, which GetField and LeadingFields steer by what their
 * callbacks return. Number conversion uses charconv and so does not depend on the locale.
 */
#include "terminal/charts/formula/formulatext.h"

#include <charconv>

namespace FormulaText {

// Judges one character at a time, so "<=" gives two hits; CountOperators joins them into one.
bool IsOperatorChar(char c)
{
    switch (c) {
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|': return true;
    default: return false;
    }
}

std::string AsciiUpper(std::string_view text)
{
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters lie outside a-z and pass
    // through untouched.
    std::string out(text);
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string TrimControl(std::string_view text)
{
    // Without the unsigned cast, UTF-8 bytes above 127 would be negative where char is signed and
    // would be trimmed as control characters.
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isControl(text[begin]))
        ++begin;
    while (end > begin && isControl(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

size_t FindOutside(std::string_view text, std::string_view what, size_t from)
{
    // An empty pattern would match at the first unquoted position, so it counts as not found.
    if (what.empty())
        return npos;
    bool quoted = false;
    // The scan starts at 0 even when from is larger, because only the quotes before from tell
    // whether from lies inside quoted text.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || i < from)
            continue;
        if (text.compare(i, what.size(), what) == 0)
            return i;
    }
    return npos;
}

size_t FindLastOutside(std::string_view text, char c)
{
    // Scans forward and keeps the latest hit, since the quote state is known only from the front.
    size_t found = npos;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (!quoted && text[i] == c)
            found = i;
    }
    return found;
}

int CountOutside(std::string_view text, char c)
{
    int n = 0;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '\'')
            quoted = !quoted;
        else if (!quoted && ch == c)
            ++n;
    }
    return n;
}

namespace {

// Calls sink(field) for each field of text cut at delimiter outside quotes, until sink
// returns false.
template <typename Sink> void ForEachField(std::string_view text, std::string_view delimiter, Sink sink)
{
    // The rest after the last delimiter is always a field, even when empty: "a,b," gives "a", "b"
    // and "". An empty delimiter makes the whole text one field.
    size_t start = 0;
    while (true) {
        const size_t at = delimiter.empty() ? npos : FindOutside(text, delimiter, start);
        if (at == npos) {
            sink(text.substr(start));
            return;
        }
        if (!sink(text.substr(start, at - start)))
            return;
        start = at + delimiter.size();
    }
}

} // namespace

// k counts from 1, and quotes stay in the result: field 2 of "a,'b,c',d" cut at "," is "'b,c'". A
// field that does not exist gives an empty string, just like an empty field.
std::string GetField(std::string_view text, std::string_view delimiter, int k)
{
    std::string result;
    int index = 0;
    ForEachField(text, delimiter, [&](std::string_view field) {
        if (++index == k) {
            result.assign(field);
            return false;
        }
        return true;
    });
    return result;
}

std::vector<std::string> LeadingFields(std::string_view text, std::string_view delimiter, int maxFields)
{
    std::vector<std::string> fields;
    ForEachField(text, delimiter, [&](std::string_view field) {
        // The first empty field ends the list, so "a,b,,c" gives only "a" and "b".
        if (field.empty() || static_cast<int>(fields.size()) >= maxFields)
            return false;
        fields.emplace_back(field);
        return true;
    });
    return fields;
}

int CountOperators(std::string_view text)
{
    int n = 0;
    bool quoted = false;
    char previous = '\0';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            quoted = !quoted;
            previous = c;
            continue;
        }
        if (quoted)
            continue;
        if (IsOperatorChar(c)) {
            // The '=' of "<=" or ">=" was already counted with the character before it.
            const bool secondOfPair = c == '=' && i > 0 && (previous == '<' || previous == '>');
            // A minus right after '(' or ',' is a sign: "MAX(-1,-2)" counts 0. At the very start
            // of the text it still counts, so "-5" gives 1.
            const bool sign = c == '-' && i > 0 && (previous == '(' || previous == ',');
            if (!secondOfPair && !sign)
                ++n;
        }
        previous = c;
    }
    return n;
}

bool ParseNumber(std::string_view text, double &value)
{
    value = 0.0;
    if (text.empty())
        return false;
    for (char c : text) {
        // Keeps out "inf" and "nan", which from_chars would accept.
        if (c != '-' && c != '.' && (c < '0' || c > '9'))
            return false;
    }
    double v = 0.0;
    const char *first = text.data();
    const char *last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    // Text left over means no number: "1-2" stops at the second '-' and fails, with value still 0.
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

std::string FormatNumber(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that identifies the same double, so
    // 0.1 becomes "0.1".
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

std::string FormatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so fixed notation needs far more room
    // than FormatNumber; a result that does not fit gives "0".
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

} // namespace FormulaText
