/*
 * Checks that TextFormat fills the placeholders of GBK byte strings when the arguments match them
 * in number, order and type, and refuses the text otherwise. One table of cases runs through both
 * tryFormat() and fits(), which have to agree. The later tests cover format(), which tries the
 * translation first, then the built-in text, and in the end returns the built-in text unfilled.
 */
#include "terminal/core/config/textformat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// "卖价" and "你确定退出 %s ?" in GBK, written out byte by byte.
const QByteArray BidGbk("\xC2\xF4\xBC\xDB");
// The space after \xF6 also ends the escape; a hex digit placed there would be read as part of it.
const QByteArray ConfirmExitGbk("\xC4\xE3\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6 %s ?");

struct FormatCase
{
    // Also serves as the gtest name of the case, so it must be unique in the list and made of
    // letters and digits.
    const char *name;
    QByteArray text;
    TextArgs args;
    bool fits;
    // Not used when fits is false; the output must then keep its old value.
    QByteArray expected;
};

class TextFormatCases : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(TextFormatCases, FillsOrRefuses)
{
    const FormatCase &c = GetParam();
    // No case expects this text as its result, so a refused format that had already written part
    // of its output would show up.
    QByteArray out("untouched");
    EXPECT_EQ(TextFormat::tryFormat(c.text, c.args, out), c.fits);
    EXPECT_EQ(TextFormat::fits(c.text, c.args), c.fits);
    EXPECT_EQ(out, c.fits ? c.expected : QByteArray("untouched"));
}

// "%d%%" with 50 gives "50%": the doubled percent takes no argument. Text and numbers are not
// converted into each other, so "12" does not fit %d, nor 12 %s. Width, index and hex forms are
// refused even when the argument count is right. The largest quint64 lies above the signed range
// and would print as -1 if it were treated as signed.
INSTANTIATE_TEST_SUITE_P(
    All, TextFormatCases,
    ::testing::Values(FormatCase{"NoPlaceholders", "plain", {}, true, "plain"},
                      FormatCase{"GbkTextKeepsItsBytes",
                                 ConfirmExitGbk,
                                 {"vlmterm"},
                                 true,
                                 QByteArray("\xC4\xE3\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6 vlmterm ?")},
                      FormatCase{"TwoTextsInOrder", "%s-%s", {"a", "b"}, true, "a-b"},
                      FormatCase{"NumberAndPercent", "%d%%", {50}, true, "50%"},
                      FormatCase{"UpperCaseLetters", "%S=%D", {"k", 7}, true, "k=7"},
                      FormatCase{"GbkArgument", "[%s]", {BidGbk}, true, "[" + BidGbk + "]"},
                      FormatCase{"EscapedPercentIsNoPlaceholder", "%%s", {}, true, "%s"},
                      FormatCase{"ArgumentHoldingPercentIsNotRescanned", "%s", {"%d%s"}, true, "%d%s"},
                      FormatCase{"NegativeNumber", "%d", {-5}, true, "-5"},
                      FormatCase{
                          "LargeUnsigned", "%d", {std::numeric_limits<quint64>::max()}, true, "18446744073709551615"},
                      FormatCase{"TooFewArguments", "%s %s", {"a"}, false, {}},
                      FormatCase{"ArgumentsLeftOver", "%s", {"a", "b"}, false, {}},
                      FormatCase{"NoArgumentsForPlaceholder", "%s", {}, false, {}},
                      FormatCase{"TextWhereNumberWanted", "%d", {"12"}, false, {}},
                      FormatCase{"NumberWhereTextWanted", "%s", {12}, false, {}},
                      FormatCase{"WritingConversion", "%n", {}, false, {}},
                      FormatCase{"HexConversion", "%x", {1}, false, {}}, FormatCase{"Width", "%5s", {"a"}, false, {}},
                      FormatCase{"IndexSpecifier", "%0:s", {"a"}, false, {}},
                      FormatCase{"LonePercentAtEnd", "50%", {}, false, {}}),
    [](const ::testing::TestParamInfo<FormatCase> &param) { return std::string(param.param.name); });

TEST(TextFormat, QStringArgumentIsEncodedToGbk)
{
    QByteArray out;
    // The QString holds two UTF-16 characters, which have to come out as the four GBK bytes C2 F4
    // BC DB.
    ASSERT_TRUE(TextFormat::tryFormat("%s", {QStringLiteral("卖价")}, out));
    EXPECT_EQ(out, BidGbk);
}

TEST(TextFormat, FallsBackToTheBuiltInTextWhenTheTranslationDoesNotFit)
{
    // A translator dropped a placeholder / used one the program does not pass.
    EXPECT_EQ(TextFormat::format("Exit?", ConfirmExitGbk, {"vlmterm"}),
              QByteArray("\xC4\xE3\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6 vlmterm ?"));
    // This translation wants two texts and gets one, so the built-in text takes the "x".
    EXPECT_EQ(TextFormat::format("Exit %s %s", "Quit %s?", {"x"}), "Quit x?");
    // A fitting translation wins over the built-in text.
    EXPECT_EQ(TextFormat::format("Exit %s?", ConfirmExitGbk, {"x"}), "Exit x?");
}

TEST(TextFormat, ReturnsTheFallbackUnfilledWhenNothingFits)
{
    // The number 7 does not fit %s, so the built-in text fails as well as the translation. The
    // caller then gets it with the placeholder still in it, not an empty string.
    EXPECT_EQ(TextFormat::format("%n%n", "Quit %s?", {7}), "Quit %s?");
}

} // namespace
