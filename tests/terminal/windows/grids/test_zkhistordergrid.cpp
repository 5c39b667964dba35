// The history grid: closed trades with their rise/fall arrow before the id.
#include "terminal/windows/grids/zkhistordergrid.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <gtest/gtest.h>

using gridtest::Gbk;
using gridtest::ModelCheck;

namespace {

// The string starts empty, so a cell that the grid leaves unfilled, or a row beyond its end,
// compares equal to "".
QString cell(const TZKColGrid &grid, int col, int row)
{
    QString text;
    grid.GetDataCell(col, row, text);
    return text;
}

// Fills in a trade that differs between calls just in id, symbol and profit. With a product whose
// DAmount is 100, the amount of 1500000 shows as 15,000.0.
TCustHistoryItem *addTrade(TCustHistorys &list, const char *id, const char *symbol, double profit)
{
    TCustHistoryItem *h = list.Add();
    h->OPENBILLID = id;
    h->SYMBOL = symbol;
    h->ITYPE = 0;
    h->AMOUNT = 1500000;
    h->OPENDT = 46008.5;   // 2025.12.17 12:00
    // Dates count in days, the fraction being the time of day: .75 of 24 hours is 18:00.
    h->CLOSEDT = 46009.75; // 2025.12.18 18:00
    h->OPENPRICE = 1234.5;
    h->CLOSEPRICE = 0;
    h->Stop = 0;
    h->Limit = 1300;
    h->MTMPL = profit;
    h->Comm = 0;
    h->Prms = -2;
    return h;
}

} // namespace

TEST(HistoryGrid, RowsAndArrows)
{
    TProducts products;
    TProductItem *p = products.Add();
    p->Symbol = "XAUUSD";
    p->sName = Gbk("黄金");
    p->Digit = 2;
    p->DAmount = 100;
    TCustHistorys list;
    addTrade(list, "H1", "XAUUSD", -0.01);
    // The lower-case symbol must still find the product XAUUSD: this row is expected to carry an
    // arrow, which a row without a product does not get.
    addTrade(list, "H2", "xauusd", 0);
    addTrade(list, "H3", "GONE", 5);

    TSYSResources resources;
    TZKHistOrderGrid grid;
    // Attached before the list is set, so filling, reloading and emptying the grid are all
    // checked. Being declared after the grid, it is destroyed first and reports while the model
    // still exists.
    ModelCheck check(grid.model());
    grid.SetSYSResources(&resources);
    grid.ApplyStandardLook();
    grid.SetProducts(&products);
    grid.SetHistorys(&list);
    grid.ApplyTitles();

    ASSERT_EQ(grid.DataRowCount(), 3);
    using H = TZKHistOrderGrid;
    // Zero stop, close price and commission print as nothing, while a loss of one cent still
    // prints as -0.01.
    const QStringList first = {"H1",       "黄金", "卖出",     "15,000.0",         "2025.12.17 12:00",
                               "1,234.50", "",     "1,300.00", "2025.12.18 18:00", "",
                               "-0.01",    "",     "-2.00"};
    for (int c = 0; c < H::ColumnCount; ++c)
        EXPECT_EQ(cell(grid, c, 0), first[c]) << "column " << c;

    // A loss shows the down arrow before the id, no profit the up arrow.
    ASSERT_EQ(grid.ArrowUp().size(), QSize(18, 19));
    ASSERT_EQ(grid.ArrowDown().size(), QSize(18, 19));
    const TGridCell *loss = grid.GridModel()->Cell(H::colBillId, 0);
    const TGridCell *even = grid.GridModel()->Cell(H::colBillId, 1);
    // Equal cache keys mean that the cell shares the grid's own arrow pixmap; an arrow that merely
    // looks the same would not pass.
    EXPECT_EQ(loss->Picture.cacheKey(), grid.ArrowDown().cacheKey());
    EXPECT_EQ(even->Picture.cacheKey(), grid.ArrowUp().cacheKey());
    EXPECT_EQ(loss->PicturePos, TCellPicturePos::BeforeText);
    EXPECT_FALSE(grid.model()->index(1, H::colBillId).data(Qt::DecorationRole).isNull());

    // Without its product the row stays blank, arrow included.
    for (int c = 0; c < H::ColumnCount; ++c)
        EXPECT_EQ(cell(grid, c, 2), "") << "column " << c;
    EXPECT_TRUE(grid.GridModel()->Cell(H::colBillId, 2)->Picture.isNull());

    EXPECT_EQ(grid.model()->headerData(4, Qt::Horizontal).toString(), "开仓时间");
    EXPECT_EQ(grid.ColumnsWidth(5), 833);

    // A new query result replaces the rows.
    list.Clear();
    // Reads the same list object again, now empty. The cell read below then lies past the last row
    // and must give "".
    grid.Reload();
    EXPECT_EQ(grid.DataRowCount(), 0);
    EXPECT_EQ(cell(grid, 0, 0), "");
}
