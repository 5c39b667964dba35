#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Colour texts of the formula language. Values are 24-bit $BBGGRR (blue in the high byte):
// COLORBLUE is $FF0000 and COLORRED $0000FF.
namespace ColorNames {

inline constexpr uint32_t White = 0xFFFFFF;

// The value of one of the sixteen colour names (upper case), nothing for any other text.
std::optional<uint32_t> Named(std::string_view upperName);

// Resolves a colour text: a colour name, "COLOR" + six hexadecimal digits read as $BBGGRR, or
// (for a text without "COLOR") the name of a constant whose value is such a text. The lookup
// gives the value text of a constant, or nothing. Anything else is white.
uint32_t Resolve(std::string_view text, const std::function<std::optional<std::string>(const std::string &)> &lookup);

} // namespace ColorNames
