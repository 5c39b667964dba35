// The positions and pending-order grids: cells from the records, events from double clicks and
// row changes, the first position selected after a reload, and ticks that touch three cells.
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkpendordergrids.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using gridtest::Gbk;
using gridtest::ModelCheck;

namespace {

// The digit count sets the decimals of the prices, so 1.1 shows as 1.10000 with 5 digits. The
// DAmount of 100000 is what an amount is divided by to get lots: 5000 shows as 0.05.
void addProduct(TProducts &products, const char *symbol, const char *name, int digit)
{
    TProductItem *p = products.Add();
    p->Symbol = symbol;
    p->sName = Gbk(name);
    p->Digit = digit;
    p->DAmount = 100000;
    p->State = 1;
}

// The tests fill this by position in brace lists, so reordering or inserting a field silently
// shifts the values of every bill. Amounts are in units, not lots.
struct BillData
{
    const char *billId;
    const char *symbol;
    int itype;
    const char *stype;
    int amount;
    int closeAmount;
    double openPrice, closePrice, stop, limit, usedMrg, mtmpl;
};

// Commission, premium and opening time are the same for all bills, so a test that needs other
// values must change the record afterwards.
TCustBillItem *addBill(TCustBills &bills, const BillData &d)
{
    TCustBillItem *b = bills.Add();
    b->BillId = d.billId;
    b->Symbol = d.symbol;
    b->itype = d.itype;
    b->stype = d.stype;
    b->Amount = d.amount;
    b->CloseAmount = d.closeAmount;
    b->OpenPrice = d.openPrice;
    b->ClosePrice = d.closePrice;
    b->Stop = d.stop;
    b->Limit = d.limit;
    b->usedMrg = d.usedMrg;
    b->MTMpl = d.mtmpl;
    b->Comm = -3.5;
    b->Prms = 1234.567;
    // The fraction is 9.5 / 24, half past nine.
    b->dtOpen = 46008.395833333336; // 2025.12.17 09:30
    return b;
}

QString cell(const TZKColGrid &grid, int col, int row)
{
    QString text;
    grid.GetDataCell(col, row, text);
    return text;
}

// Flattens the grid row by row, so the cell at row r and column c sits at r * column count + c.
// The tick test relies on this order to compare two snapshots.
QStringList allCells(const TZKColGrid &grid)
{
    QStringList cells;
    for (int r = 0; r < grid.DataRowCount(); ++r)
        for (int c = 0; c < grid.DataColCount(); ++c)
            cells << cell(grid, c, r);
    return cells;
}

// Two products, positions on both, one on a symbol that is not in the product list.
class PositionsGrid : public ::testing::Test
{
protected:
    // Leaves the bills out of the grid on purpose: SetBills itself raises a selection event, and a
    // test may have to attach its spies first.
    void SetUp() override
    {
        addProduct(products, "EURUSD", "欧元美元", 5);
        addProduct(products, "USDJPY", "美元日元", 3);
        // Open part 200000 - 50000, hence 1.5 lots. B1 and B3 share a symbol, so one tick must
        // reach two rows that are not adjacent.
        addBill(bills, {"B1", "EURUSD", 1, "MO", 200000, 50000, 1.1, 1.10234, 0, 1.2, 1000, 12.5});
        // The lower-case symbol must match the product USDJPY, and the 5000 units fall below a
        // tenth of a lot.
        addBill(bills, {"B2", "usdjpy", 0, "ES", 5000, 0, 150.5, 150.25, 151, 0, 20, -0.5});
        addBill(bills, {"B3", "EURUSD", 0, "MO", 200000, 0, 0, 0, 1.3, 0, 2000, 0});
        addBill(bills, {"B4", "GONE", 1, "MO", 100000, 0, 1, 1, 0, 0, 1, 1});
        grid.ApplyStandardLook();
        grid.SetSYSResources(&resources);
        grid.SetProducts(&products);
        grid.ApplyTitles();
    }

    TProducts products;
    TCustBills bills{0};
    TSYSResources resources;
    // Declared last and so destroyed first, while the products, bills and resources it was given
    // pointers to still exist.
    TZKOrderGridS grid;
};

using M = TZKOrderGridModel;

} // namespace

TEST_F(PositionsGrid, RowsShowTheRecordsAsFormatted)
{
    ModelCheck check(grid.model());
    grid.SetBills(&bills);
    ASSERT_EQ(grid.DataRowCount(), 4);
    // The stop of 0 prints as nothing, and margin and premium get a thousands separator and two
    // decimals: 1234.567 becomes 1,234.57.
    const QStringList first = {"B1",      "欧元美元", "买入",  "1.5",   "1.10000",  "1.10234",         "",
                               "1.20000", "1,000.00", "12.50", "-3.50", "1,234.57", "2025.12.17 09:30"};
    for (int c = 0; c < M::ColumnCount; ++c)
        EXPECT_EQ(cell(grid, c, 0), first[c]) << "column " << c;
    // Zero prices: an open price of 0 prints as zeros, a close price of 0 as nothing.
    EXPECT_EQ(cell(grid, M::colOpenPrice, 2), "0.00000");
    EXPECT_EQ(cell(grid, M::colClosePrice, 2), "");
    EXPECT_EQ(cell(grid, M::colType, 1), "卖出");
    EXPECT_EQ(cell(grid, M::colName, 1), "美元日元"); // symbol found without regard to case
    // The product of B4 is missing: its row stays blank.
    for (int c = 0; c < M::ColumnCount; ++c)
        EXPECT_EQ(cell(grid, c, 3), "") << "column " << c;
    EXPECT_EQ(grid.model()->headerData(5, Qt::Horizontal).toString(), "平仓价");
    EXPECT_EQ(grid.ColumnsWidth(0), 790);
}

TEST_F(PositionsGrid, LotsHaveTwoDecimalsBelowATenthAndOneAbove)
{
    struct Case
    {
        int amount, closeAmount;
        const char *lots;
    };
    // The open part decides the decimals, not the full amount: 100000 - 95000 leaves 5000, which
    // is 0.05 with two decimals. Exactly a tenth, 10000, already takes one decimal.
    const Case cases[] = {{5000, 0, "0.05"},      {150000, 0, "1.5"},      {200000, 0, "2.0"},
                          {250000, 50000, "2.0"}, {100000, 95000, "0.05"}, {10000, 0, "0.1"}};
    TCustBills list(0);
    for (const Case &c : cases)
        addBill(list, {"X", "EURUSD", 1, "MO", c.amount, c.closeAmount, 1, 1, 0, 0, 0, 0});
    grid.SetBills(&list);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(cell(grid, M::colLots, i), cases[i].lots) << cases[i].amount << " - " << cases[i].closeAmount;
}

TEST_F(PositionsGrid, DoubleClicksAskForStopLimitOrClose)
{
    // Both signals are watched for every case, so a click that raises the wrong one, or both,
    // fails as well.
    grid.SetBills(&bills);
    QSignalSpy stopLimit(&grid, &TZKOrderGridS::OnBillStopLimit);
    QSignalSpy close(&grid, &TZKOrderGridS::OnBillCloseTradeEvent);
    enum Expect { Nothing, Stop, Limit, Close };
    struct Case
    {
        int aRow, aCol;
        Expect expect;
    };
    // Rows here count the title row, so grid row 2 is data row 1 and row 0 is the titles. Row 5
    // would be data row 4, one past the last of the four positions. Column 0 raises nothing even
    // on a valid row.
    std::vector<Case> cases = {
        {2, 6, Stop}, {2, 7, Limit}, {2, 0, Nothing}, {0, 6, Nothing}, {5, 9, Nothing} /* beyond the list */};
    for (int c = 1; c < M::ColumnCount; ++c)
        if (c != 6 && c != 7)
            cases.push_back({2, c, Close});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "grid row " << c.aRow << ", column " << c.aCol);
        stopLimit.clear();
        close.clear();
        grid.DblClickCell(&grid, c.aRow, c.aCol);
        EXPECT_EQ(stopLimit.size(), (c.expect == Stop || c.expect == Limit) ? 1 : 0);
        EXPECT_EQ(close.size(), c.expect == Close ? 1 : 0);
        if (!stopLimit.isEmpty()) {
            EXPECT_EQ(stopLimit[0][1].toByteArray(), "B2"); // grid row 2 is data row 1
            // Stop and limit share one signal; its third argument alone tells them apart.
            EXPECT_EQ(stopLimit[0][2].value<TTradePendType>(), c.expect == Stop ? tpStop : tpLimit);
        }
        if (!close.isEmpty()) {
            EXPECT_EQ(close[0][1].toByteArray(), "B2");
        }
    }

    // The same through the mouse on the profit cell of the first row.
    grid.resize(900, 300);
    // The grid needs a size and must be shown, so that visualRect yields a real cell for the mouse
    // to hit.
    grid.show();
    close.clear();
    gridtest::DoubleClick(grid, grid.visualRect(grid.model()->index(0, M::colProfit)).center());
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(close[0][1].toByteArray(), "B1");
}

TEST_F(PositionsGrid, ARowBeyondAShrunkListRaisesNothing)
{
    grid.SetBills(&bills);
    QSignalSpy selected(&grid, &TZKOrderGridS::OnBillSelected);
    QSignalSpy close(&grid, &TZKOrderGridS::OnBillCloseTradeEvent);
    // A push removed two positions; the row change arrives before the reload.
    bills.Delete(3);
    // Deleting from the back keeps index 2 pointing at B3. The list now holds two bills while the
    // grid still has four rows.
    bills.Delete(2);
    // These two handlers take data rows, without the title row, so 2 and 3 are the rows whose
    // bills are gone. Both must compare the row with the list's present count before reading a
    // bill.
    grid.DataRowSelected(2);
    grid.DataCellDblClick(3, 9);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(close.isEmpty());
    // Row 1 still has its bill, which shows that the silence above came from the range check and
    // not from a dead signal.
    grid.DataRowSelected(1);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][1].toByteArray(), "B2");
    EXPECT_EQ(selected[0][2].toByteArray(), "ES");
}

TEST_F(PositionsGrid, EveryReloadSelectsAndReportsTheFirstPosition)
{
    ModelCheck check(grid.model());
    grid.resize(900, 300);
    grid.show();
    // Attached before SetBills, because handing over the list already reports the first position.
    QSignalSpy selected(&grid, &TZKOrderGridS::OnBillSelected);
    grid.SetBills(&bills);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<QObject *>(), &grid);
    EXPECT_EQ(selected[0][1].toByteArray(), "B1");
    EXPECT_EQ(selected[0][2].toByteArray(), "MO");

    // The user moves to the third position; a reload brings the highlight back to the first,
    // the one that is reported.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[1][1].toByteArray(), "B3");
    selected.clear();
    bills.Move(0, 1); // B2 first now
    grid.Reload();
    // Exactly one report is allowed, although the reload also moves the current row from 2 back to
    // 0, which by itself would raise a row change.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][1].toByteArray(), "B2");
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // The highlight is checked apart from the current index, since Qt keeps the two separately and
    // a view can have one without the other.
    const QModelIndexList rows = grid.selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 0);

    // An empty list reports nothing.
    selected.clear();
    TCustBills empty(0);
    grid.SetBills(&empty);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(grid.DataRowCount(), 0);
}

TEST_F(PositionsGrid, ATickRewritesCloseMarginAndProfitOfItsSymbolOnly)
{
    grid.SetBills(&bills);
    grid.resize(900, 300);
    grid.show();
    ModelCheck check(grid.model());
    // Snapshot of the texts before the records change, to be compared cell by cell after the tick.
    const QStringList before = allCells(grid);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);

    // The list has taken the tick: every value moves, on both symbols.
    for (int i = 0; i < bills.Count(); ++i) {
        TCustBillItem *b = bills.Items(i);
        b->ClosePrice += 0.01;
        b->usedMrg += 1;
        b->MTMpl += 2;
        // Open price, stop and commission change in the records too, yet must keep their old text:
        // a tick that rewrote the whole row would be caught here.
        b->OpenPrice += 1;
        b->Stop += 1;
        b->Comm += 1;
    }
    TTickRec tick;
    // Lower case again, to be matched with EURUSD. The bid of 1.2 must not appear in a cell: the
    // close price comes from the record, 1.10234 + 0.01 = 1.11234.
    tick.SetSymbol("eurusd");
    tick.Bid = 1.2;
    tick.Direction = 1;
    grid.UpdateTick(tick);

    const QStringList after = allCells(grid);
    for (int r = 0; r < grid.DataRowCount(); ++r)
        for (int c = 0; c < M::ColumnCount; ++c) {
            const int i = r * M::ColumnCount + c;
            // Rows 0 and 2 are B1 and B3. The test works both ways: these six cells must differ
            // and all others must stay equal, including those of B2, whose record moved as well.
            const bool mayChange =
                (r == 0 || r == 2) && (c == M::colClosePrice || c == M::colMargin || c == M::colProfit);
            EXPECT_EQ(before[i] != after[i], mayChange) << "row " << r << ", column " << c;
        }
    EXPECT_EQ(cell(grid, M::colClosePrice, 0), "1.11234");
    EXPECT_EQ(cell(grid, M::colMargin, 2), "2,001.00");
    EXPECT_EQ(cell(grid, M::colProfit, 2), "2.00");
    // A reset would make the view drop its selection and current row, so a tick has to go through
    // dataChanged.
    EXPECT_TRUE(reset.isEmpty());
    ASSERT_FALSE(changed.isEmpty());
    for (const QList<QVariant> &signal : changed) {
        const QModelIndex tl = signal[0].toModelIndex();
        const QModelIndex br = signal[1].toModelIndex();
        EXPECT_EQ(tl.row(), br.row());
        EXPECT_TRUE(tl.row() == 0 || tl.row() == 2);
        // Margin and profit are neighbouring columns and may share one range. Stop and limit lie
        // between the close price and them, so the close price needs a signal of its own.
        EXPECT_TRUE((tl.column() == M::colClosePrice && br.column() == M::colClosePrice)
                    || (tl.column() == M::colMargin && br.column() == M::colProfit))
            << tl.column() << ".." << br.column();
    }

    // A tick of a symbol without positions, or one the grid has never seen, changes nothing.
    changed.clear();
    tick.SetSymbol("GBPUSD");
    grid.UpdateTick(tick);
    // B4 does have this symbol, but no product to format it with, so its blank row must stay
    // untouched.
    tick.SetSymbol("GONE");
    grid.UpdateTick(tick);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(allCells(grid), after);
}

TEST_F(PositionsGrid, ATickAfterAPushWithoutReloadSkipsRowsWhoseBillMoved)
{
    grid.SetBills(&bills);
    // A push put another position in front; the grid still shows the old order.
    addBill(bills, {"B0", "EURUSD", 1, "MO", 100000, 0, 1, 1.5, 0, 0, 0, 99});
    // The list now starts B0, B1 while grid row 0 still shows B1. B0 has the same symbol, so
    // matching the symbol is not enough: the row's bill id must also agree with the record at that
    // index.
    bills.Move(bills.Count() - 1, 0);
    TTickRec tick;
    tick.SetSymbol("EURUSD");
    grid.UpdateTick(tick);
    EXPECT_EQ(cell(grid, M::colBillId, 0), "B1");
    EXPECT_EQ(cell(grid, M::colProfit, 0), "12.50"); // not B0's 99.00
}

TEST(PendingGrid, LotsAreThePartNotYetClosed)
{
    TProducts products;
    addProduct(products, "EURUSD", "欧元美元", 5);
    TCustBills pending(1);
    addBill(pending, {"E1", "EURUSD", 1, "EL", 30000, 10000, 1.25, 1.2, 0, 0, 0, 0});
    TZKPendOrderGridS grid;
    grid.SetProducts(&products);
    grid.SetBills(&pending);
    ASSERT_EQ(grid.DataRowCount(), 1);
    EXPECT_EQ(cell(grid, TZKPendOrderGridS::colLots, 0), "0.2"); // 30000 - 10000 of 100000
}

TEST(PendingGrid, TypeTextsCellsAndEvents)
{
    TProducts products;
    addProduct(products, "EURUSD", "欧元美元", 5);
    struct Case
    {
        int itype;
        const char *stype;
        const char *text;
    };
    // Direction and order code together choose the text. An unknown code gives an empty text, and
    // so does "es": codes are matched with regard to case, unlike symbols.
    const Case cases[] = {{1, "ES", "买入止损"}, {1, "EL", "买入止盈"}, {0, "ES", "卖出止损"},
                          {0, "EL", "卖出止盈"}, {0, "CT", ""},         {1, "es", ""}};
    TCustBills pending(1);
    for (const Case &c : cases)
        addBill(pending, {c.stype, "EURUSD", c.itype, c.stype, 20000, 0, 1.25, 1.2, 1.1, 0, 50, 7});

    // No text table: the grid's own texts.
    TZKPendOrderGridS grid;
    ModelCheck check(grid.model());
    grid.SetProducts(&products);
    grid.ApplyStandardLook();
    grid.ApplyTitles();
    QSignalSpy selected(&grid, &TZKPendOrderGridS::OnPendBillSelected);
    QSignalSpy view(&grid, &TZKPendOrderGridS::OnBillPendViewEvent);
    grid.SetBills(&pending);
    EXPECT_TRUE(selected.isEmpty()); // a reload selects nothing
    ASSERT_EQ(grid.DataRowCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(cell(grid, TZKPendOrderGridS::colType, i), QString::fromUtf8(cases[i].text))
            << cases[i].itype << " " << cases[i].stype;
    // Live values are not shown for orders.
    const QStringList row = {"ES", "欧元美元", "买入止损", "0.2", "1.25000", "", "1.10000", "", "", "", "", "", ""};
    // Close price, margin, profit, commission and premium are all set in the record but must stay
    // blank. The loop stops before the last column, the time, which is checked on its own below.
    for (int c = 0; c < TZKPendOrderGridS::ColumnCount - 1; ++c)
        EXPECT_EQ(cell(grid, c, 0), row[c]) << "column " << c;
    EXPECT_EQ(cell(grid, TZKPendOrderGridS::colTime, 0), "2025.12.17 09:30");
    EXPECT_EQ(grid.ColumnsWidth(2), 792);

    for (int c = 1; c < TZKPendOrderGridS::ColumnCount; ++c)
        grid.DblClickCell(&grid, 3, c);
    // One event for each column after the id; stop and limit have no special meaning here, unlike
    // in the positions grid.
    EXPECT_EQ(view.size(), TZKPendOrderGridS::ColumnCount - 1);
    EXPECT_EQ(view[0][1].toByteArray(), "ES"); // data row 2 is the third order ("ES" again)
    view.clear();
    // The three clicks that must stay silent: the id column, the title row, and a data row one
    // past the last order.
    grid.DblClickCell(&grid, 3, 0);
    grid.DblClickCell(&grid, 0, 4);
    grid.DataCellDblClick(int(std::size(cases)), 4);
    EXPECT_TRUE(view.isEmpty());

    // A text table's entry wins over the grid's own text.
    TSYSResources resources;
    // The key joins the direction and the order code, so this entry covers row 0, a buy with code
    // ES.
    resources.AddResource("", "BuyES", "Buy stop", true);
    grid.SetSYSResources(&resources);
    // The type text is read after a reload, so that the cells are built again with the new table
    // in place.
    grid.Reload();
    EXPECT_EQ(cell(grid, TZKPendOrderGridS::colType, 0), "Buy stop");

    grid.DataRowSelected(1);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][2].toByteArray(), "EL");
    // The grid still has six rows but the list five, so row 5 has no order behind it and the count
    // of reports must stay at one.
    pending.Delete(5);
    grid.DataRowSelected(5);
    EXPECT_EQ(selected.size(), 1);
}
