/*
 * Checks the conversion between TColor values and QColor in both directions. A table of values
 * with their expected channels runs through ToQColor; separate tests turn colours back with
 * FromQColor and check which values IsSystemColor accepts. No state is shared, so the cases may
 * run in any order.
 */
#include "public/gfx/tcolor.h"

#include <gtest/gtest.h>

namespace {

struct ColorCase
{
    TColor value;
    int r, g, b, a;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing row by its value
// in hex; without it the row would be printed as raw bytes.
void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << "0x" << std::hex << quint32(c.value);
}

class ColorConversion : public ::testing::TestWithParam<ColorCase>
{};

// Values are $BBGGRR: the low byte is red.
TEST_P(ColorConversion, GivesTheColourOfTheValue)
{
    const ColorCase &c = GetParam();
    const QColor q = ToQColor(c.value);
    EXPECT_EQ(q.red(), c.r);
    EXPECT_EQ(q.green(), c.g);
    EXPECT_EQ(q.blue(), c.b);
    EXPECT_EQ(q.alpha(), c.a);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorConversion,
    ::testing::Values(ColorCase{0x0000FF, 255, 0, 0, 255}, ColorCase{0x00FF00, 0, 255, 0, 255},
                      ColorCase{0xFF0000, 0, 0, 255, 255}, ColorCase{0x123456, 0x56, 0x34, 0x12, 255},
                      ColorCase{clNavy, 0, 0, 128, 255}, ColorCase{clMaroon, 128, 0, 0, 255},
                      ColorCase{clTeal, 0, 128, 128, 255}, ColorCase{clOlive, 128, 128, 0, 255},
                      ColorCase{clSkyBlue, 0xA6, 0xCA, 0xF0, 255},
                      // a high byte that is no system colour is dropped
                      ColorCase{0x02123456, 0x56, 0x34, 0x12, 255},
                      // system colours have fixed values
                      ColorCase{clWindow, 255, 255, 255, 255}, ColorCase{clWindowText, 0, 0, 0, 255},
                      ColorCase{clBtnFace, 240, 240, 240, 255}, ColorCase{clInfoBk, 255, 255, 225, 255},
                      ColorCase{clHighlight, 0x33, 0x99, 0xFF, 255}, ColorCase{clGrayText, 0x6D, 0x6D, 0x6D, 255},
                      // an unknown system index and clDefault give black, clNone is transparent
                      ColorCase{TColor(0xFF000019u), 0, 0, 0, 255}, ColorCase{TColor(0xFF0000FFu), 0, 0, 0, 255},
                      ColorCase{clDefault, 0, 0, 0, 255}, ColorCase{clNone, 0, 0, 0, 0}));

TEST(ColorConversionBack, RoundTripsPlainColoursAndDropsAlpha)
{
    // Only values without a system index come back unchanged.
    for (TColor v : {TColor(0x000000), TColor(0x0000FF), TColor(0xFF0000), TColor(0x123456), TColor(0xFFFFFF)})
        EXPECT_EQ(FromQColor(ToQColor(v)), v);
    EXPECT_EQ(FromQColor(QColor(255, 0, 0)), clRed);
    // Half transparency is lost: alpha 128 still gives plain clBlue. Alpha 0 and an invalid QColor
    // both give clNone instead.
    EXPECT_EQ(FromQColor(QColor(0, 0, 255, 128)), clBlue);
    EXPECT_EQ(FromQColor(QColor(0, 0, 0, 0)), clNone);
    EXPECT_EQ(FromQColor(QColor()), clNone);
    // A system colour comes back as its fixed RGB value, so the system index does not survive the
    // round trip.
    EXPECT_EQ(FromQColor(ToQColor(clBtnFace)), ColorToRGB(clBtnFace));
}

TEST(ColorConversionBack, SystemColoursAreRecognisedByTheirHighByte)
{
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_TRUE(IsSystemColor(clMenuBar));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_FALSE(IsSystemColor(clNone));
    // Red goes into the lowest byte: 1, 2, 3 gives 0x030201.
    EXPECT_EQ(RGBToColor(1, 2, 3), TColor(0x030201));
}

} // namespace
