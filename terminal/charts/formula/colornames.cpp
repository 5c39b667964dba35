/*
 * Turns colour texts into 24-bit values, trying the name table before the hexadecimal form.
 * Resolve raises the text to upper case, lets the lookup supply a constant's value where the text
 * holds no COLOR, and falls back to white when neither form fits.
 */
#include "terminal/charts/formula/colornames.h"

#include "terminal/charts/formula/formulatext.h"

#include <array>
#include <utility>

namespace ColorNames {

namespace {

// The LIGHT names carry the darker values: COLORLIGHTRED equals COLORBROWN.
constexpr std::array<std::pair<std::string_view, uint32_t>, 16> Table = {{
    {"COLORBLACK", 0x000000},
    {"COLORBLUE", 0xFF0000},
    {"COLORGREEN", 0x00FF00},
    {"COLORCYAN", 0xFFFF00},
    {"COLORRED", 0x0000FF},
    {"COLORMAGENTA", 0xFF00FF},
    {"COLORBROWN", 0x000080},
    {"COLORLIGHTGRAY", 0xC0C0C0},
    {"COLORGRAY", 0x808080},
    {"COLORLIGHTBLUE", 0x800000},
    {"COLORLIGHTGREEN", 0x008000},
    {"COLORLIGHTCYAN", 0x808000},
    {"COLORLIGHTRED", 0x000080},
    {"COLORLIGHTMAGENTA", 0x800080},
    {"COLORYELLOW", 0x00FFFF},
    {"COLORWHITE", 0xFFFFFF},
}};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<uint32_t> Named(std::string_view upperName)
{
    for (const auto &[name, value] : Table) {
        if (name == upperName)
            return value;
    }
    return std::nullopt;
}

uint32_t Resolve(std::string_view text, const std::function<std::optional<std::string>(const std::string &)> &lookup)
{
    std::string upper = FormulaText::AsciiUpper(text);
    if (upper.find("COLOR") == std::string::npos) {
        // The lookup is asked once only, so a constant whose value is the name of another constant
        // ends as white. A missing lookup function counts as finding nothing.
        std::optional<std::string> value = lookup ? lookup(upper) : std::nullopt;
        if (!value)
            return White;
        upper = FormulaText::AsciiUpper(*value);
    }
    // Names go first because COLORYELLOW also has eleven characters and would fail below as
    // hexadecimal digits.
    if (const auto named = Named(upper))
        return *named;
    if (upper.size() == 11 && upper.compare(0, 5, "COLOR") == 0) {
        uint32_t value = 0;
        for (size_t i = 5; i < 11; ++i) {
            const int digit = HexDigit(upper[i]);
            if (digit < 0)
                return White;
            // Six digits fill exactly 24 bits: COLOR0000FF gives 0x0000FF, the same value as
            // COLORRED.
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    }
    return White;
}

} // namespace ColorNames
