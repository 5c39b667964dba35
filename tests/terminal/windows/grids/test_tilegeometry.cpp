// The quote tiles' pure rules: where tiles go, what part of a tile a point is on, and how a
// price is cut into normal, large and small digits.
#include "terminal/windows/grids/tilegeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Top left corner of a tile slot: a margin of 3, then steps of 199 by 113, one more than the 198
// by 112 tile used in the area test. Slot (1, 2) is at 1 * 199 + 3 = 202 and 2 * 113 + 3 = 229.
QPoint at(int column, int row)
{
    return QPoint(column * 199 + 3, row * 113 + 3);
}

} // namespace

TEST(TileLayout, PlacementRules)
{
    // Six tiles; the second and the fifth cannot trade.
    const std::vector<bool> tradable = {true, false, true, true, false, true};
    // Expected positions are listed by tile index, not in the order of the places. In one column
    // the tradable tiles 0, 2, 3 and 5 take rows 0 to 3, and tiles 1 and 4 follow in rows 4 and 5.
    struct Case
    {
        const char *name;
        int width;
        bool group;
        std::vector<QPoint> expected;
    };
    // With two columns, grouping gives column 0 to the tradable tiles and column 1 to the others;
    // the second tile ends at 202 + 198 = 400, exactly the width given. With three columns the
    // tiles run row by row although grouping is on.
    const Case cases[] = {
        {"one column: tradable first, each group in order",
         220,
         true,
         {at(0, 0), at(0, 4), at(0, 1), at(0, 2), at(0, 5), at(0, 3)}},
        {"one column without grouping is the same",
         220,
         false,
         {at(0, 0), at(0, 4), at(0, 1), at(0, 2), at(0, 5), at(0, 3)}},
        {"two columns grouped by tradability", 400, true, {at(0, 0), at(1, 0), at(0, 1), at(0, 2), at(1, 1), at(0, 3)}},
        {"two columns without grouping: row by row",
         400,
         false,
         {at(0, 0), at(1, 0), at(0, 1), at(1, 1), at(0, 2), at(1, 2)}},
        {"three per row", 600, true, {at(0, 0), at(1, 0), at(2, 0), at(0, 1), at(1, 1), at(2, 1)}},
        {"narrower than a tile: one per row from row 1",
         150,
         true,
         {at(0, 1), at(0, 2), at(0, 3), at(0, 4), at(0, 5), at(0, 6)}},
        {"no width at all", 0, true, {at(0, 1), at(0, 2), at(0, 3), at(0, 4), at(0, 5), at(0, 6)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QPoint> positions = TilePositions(c.width, tradable, c.group);
        ASSERT_EQ(positions.size(), c.expected.size());
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], c.expected[i]) << "tile " << i;
    }
    // Where no tile fits the width, row 0 stays free, so the first tile starts at 1 * 113 + 3 =
    // 116.
    EXPECT_EQ(TilePositions(150, tradable, true)[0].y(), 116);
    EXPECT_TRUE(TilePositions(600, {}, true).empty());
}

TEST(TileLayout, AreaOfAPoint)
{
    const QSize tile(198, 112);
    struct Case
    {
        QPoint pos;
        TTileArea area;
    };
    // The points sit on both sides of each edge. The outermost pixels, 0 and 197 across, belong to
    // no area. Title and chart end at y 19, Sell and Buy run from 20 to 69. Sell ends at x 98 and
    // Buy starts at 99, half of 198; column 177 separates title and chart.
    const Case cases[] = {
        {{50, 30}, TTileArea::Sell},  {{98, 30}, TTileArea::Sell},  {{1, 20}, TTileArea::Sell},
        {{99, 30}, TTileArea::Buy},   {{150, 30}, TTileArea::Buy},  {{196, 69}, TTileArea::Buy},
        {{176, 5}, TTileArea::Title}, {{1, 19}, TTileArea::Title},  {{177, 5}, TTileArea::None},
        {{178, 5}, TTileArea::Chart}, {{188, 5}, TTileArea::Chart}, {{196, 19}, TTileArea::Chart},
        {{197, 5}, TTileArea::None},  {{197, 30}, TTileArea::None}, {{50, 70}, TTileArea::None},
        {{0, 30}, TTileArea::None},   {{50, 0}, TTileArea::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TileAreaAt(c.pos, tile), c.area) << c.pos.x() << "," << c.pos.y();
}

TEST(TileLayout, PriceSplit)
{
    struct Case
    {
        int digit;
        double price;
        const char *head, *large, *small;
    };
    // Large takes two characters, and the decimal point counts as one: 1234.5 gives ".5". With two
    // or more decimals the last one goes to Small, so 0 with two decimals, "0.00", splits into
    // "0", ".0" and "0". With none or one, Small is empty. A text as short as "7" fills Large
    // alone and leaves Head empty.
    const Case cases[] = {
        {5, 1.23456, "1.23", "45", "6"}, {1, 1234.5, "1234", ".5", ""},   {0, 1235, "12", "35", ""},
        {2, 0, "0", ".0", "0"},          {3, 150.256, "150.", "25", "6"}, {0, 7, "", "7", ""},
    };
    for (const Case &c : cases) {
        const TTilePrice split = SplitTilePrice(c.digit, c.price);
        EXPECT_EQ(split.Head, QString::fromUtf8(c.head)) << c.price;
        EXPECT_EQ(split.Large, QString::fromUtf8(c.large)) << c.price;
        EXPECT_EQ(split.Small, QString::fromUtf8(c.small)) << c.price;
    }
}
