// Every figure of the trade and account grids is shown whole: columns are as wide as their
// texts in the fonts they are painted with, the trade grids take the window's width, a text
// that grows on a tick widens its column, and a column the user drags too narrow shows a mark
// instead of a part of a number.
#include "terminal/windows/grids/zkaccountinfogrid.h"
#include "terminal/windows/grids/zkhistordergrid.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkpendordergrids.h"

#include "public/tickrec.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using gridtest::Gbk;

namespace {

// The figures a trader acts on that the grids used to cut.
constexpr double kBigLoss = -12345678.91;
constexpr double kGoldPrice = 2027.97;
constexpr double kEuroPrice = 1.08456;
constexpr const char *kLongTicket = "10000123456789012345"; // 20 characters
constexpr qint64 kTenThousandLots = 1000000;                // with 100 units a lot

// Digit and DAmount decide the texts the tests expect: gold has 2 digits, so 2027.97, and 100
// units a lot, so an amount of 1000000 reads as 10000.0 lots; EURUSD has 5 digits, so 1.08456.
void addProducts(TProducts &products)
{
    const struct
    {
        const char *symbol, *name;
        int digit, lot;
    } list[] = {{"EURUSD", "欧元美元", 5, 100000}, {"XAUUSD", "黄金", 2, 100}, {"USDJPY", "美元日元", 3, 100000}};
    for (const auto &l : list) {
        TProductItem *p = products.Add();
        p->Symbol = l.symbol;
        p->sName = Gbk(l.name);
        p->Digit = l.digit;
        p->DAmount = l.lot;
        p->State = 1;
    }
}

// Adds one order and fills the remaining figures itself: stop and limit lie 10% below and above
// the opening price, and the commission is the big loss in every row, so that column is wide
// whatever the caller passes.
TCustBillItem *addBill(TCustBills &bills, const char *id, const char *symbol, int itype, const char *stype,
                       qint64 amount, double open, double close, double margin, double profit)
{
    TCustBillItem *b = bills.Add();
    b->BillId = id;
    b->Symbol = symbol;
    b->itype = itype;
    b->stype = stype;
    b->Amount = double(amount);
    b->OpenPrice = open;
    b->ClosePrice = close;
    b->Stop = open * 0.9;
    b->Limit = open * 1.1;
    b->usedMrg = margin;
    b->MTMpl = profit;
    b->Comm = kBigLoss;
    b->Prms = -120;
    b->dtOpen = 46008.395833333336;
    return b;
}

// Three positions that carry every figure of the table.
void addPositions(TCustBills &bills)
{
    // The tests address these by row: row 0 has the 20-character ticket and the five-digit price,
    // row 1 the ten thousand lots and the big loss.
    addBill(bills, kLongTicket, "EURUSD", 1, "MO", 100000, kEuroPrice, 1.08461, 1085.30, -120);
    addBill(bills, "B2", "XAUUSD", 0, "MO", kTenThousandLots, kGoldPrice, 2031.05, kBigLoss, kBigLoss);
    addBill(bills, "B3", "USDJPY", 1, "MO", 5000, 150.5, 150.25, 20, 12345678.91);
}

// What the grid paints in cell (DataCol, DataRow): the room its text has on screen, in the
// font the colour hook chooses, through the same fitting as the painter.
QString shownText(TZKColGrid &grid, int DataCol, int DataRow)
{
    // Cell() takes data coordinates. A missing cell gives an empty string, which fails the
    // comparison in expectAllWhole unless the grid's own text is empty too.
    const TGridCell *cell = grid.GridModel()->Cell(DataCol, DataRow);
    if (!cell)
        return {};
    int room = grid.ShownColumnWidth(DataCol) - 5;
    // A picture before the text takes its width and a gap of 2 from the room. Its size is taken in
    // device-independent pixels, the unit font metrics use, so a high-resolution picture is not
    // counted too wide.
    if (!cell->Picture.isNull() && cell->PicturePos == TCellPicturePos::BeforeText)
        room -= cell->Picture.deviceIndependentSize().toSize().width() + 2;
    // CellColors() counts the fixed columns and rows as well, so the data coordinates are shifted
    // before the call. The font matters because a bold text, for example, needs more room than a
    // plain one.
    const QFont font = grid.CellColors(DataCol + TZKColGrid::FixedCols, DataRow + TZKColGrid::FixedRows, {}).Font;
    return TZKColGrid::FittedText(cell->Text, QFontMetrics(font), room);
}

// Every cell and title of the grid is shown whole.
void expectAllWhole(TZKColGrid &grid)
{
    // Compares what fits with the grid's own text, so marks or an ellipsis in a cell fail here. It
    // cannot tell whether that text is right; tests that care check the exact strings separately.
    for (int c = 0; c < grid.DataColCount(); ++c) {
        const QString title = grid.model()->headerData(c, Qt::Horizontal).toString();
        const QFont headerFont = grid.GridModel()->Column(c).HeaderFont;
        EXPECT_LE(QFontMetrics(headerFont).horizontalAdvance(title), grid.ShownColumnWidth(c) - 5)
            << "title of column " << c;
        for (int r = 0; r < grid.DataRowCount(); ++r) {
            QString text;
            grid.GetDataCell(c, r, text);
            EXPECT_EQ(shownText(grid, c, r), text) << "column " << c << ", row " << r;
        }
    }
}

int sectionsWidth(const TZKColGrid &grid)
{
    int sum = 0;
    for (int c = 0; c < grid.DataColCount(); ++c)
        sum += grid.ShownColumnWidth(c);
    return sum;
}

// Holds the records the grids point to. Each test makes its grid as a local, so the grid is gone
// before these members are destroyed; records a test makes itself are declared before the grid for
// the same reason.
class TradeGridFigures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addProducts(products);
        addPositions(bills);
    }

    // Brings a grid to the state it has in a window: look, resources, products, titles, size, then
    // shown. The caller hands over its bills or history afterwards, so the columns are measured
    // with the fonts, titles and width already in place.
    template <class Grid> void prepare(Grid &grid, int width)
    {
        grid.ApplyStandardLook();
        grid.SetSYSResources(&resources);
        grid.SetProducts(&products);
        grid.ApplyTitles();
        grid.resize(width, 300);
        grid.show();
    }

    TProducts products;
    TCustBills bills{0};
    TSYSResources resources;
};

using M = TZKOrderGridModel;

} // namespace

// Tries each text at exactly its own width, where it must stay unchanged, and then at widths too
// small for it. Parentheses, a percent sign, thousands separators and a date with time still count
// as a figure; words do not.
TEST(GridFittedText, ANumberThatCannotFitBecomesMarksAndTextIsCutAtItsEnd)
{
    const QFontMetrics fm(TZKColGrid::GridFont(QStringLiteral("Tahoma"), 8));
    struct Case
    {
        const char *text;
        bool figure;
    };
    const Case cases[] = {{"-12,345,678.91", true},
                          {"2027.97", true},
                          {"1.08456", true},
                          {"10,000.0", true},
                          {"10000123456789012345", true},
                          {"(2,345,678.91)", true},
                          {"123.46%", true},
                          {"2025.12.17 09:30", true},
                          {"买入止损", false},
                          {"Limit order", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const int whole = fm.horizontalAdvance(text);
        EXPECT_EQ(TZKColGrid::FittedText(text, fm, whole), text);
        // One pixel too few is the closest miss; 3 and 0 leave no room even for a few characters,
        // yet a figure must still show at least one mark there.
        for (const int width : {whole - 1, whole / 2, 3, 0}) {
            const QString shown = TZKColGrid::FittedText(text, fm, width);
            EXPECT_NE(shown, text);
            if (c.figure) {
                // Marks only: no run of its digits that could pass for a figure.
                EXPECT_FALSE(shown.isEmpty());
                // Compares with a string of '#' of the same length, so a single digit, sign or
                // separator left among the marks fails.
                EXPECT_EQ(shown, QString(shown.size(), QLatin1Char('#'))) << width;
            } else {
                // The ellipsis is only demanded where it fits itself; in less room it is enough
                // that the text is not shown as if whole.
                if (width > fm.horizontalAdvance(QChar(0x2026))) {
                    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << width;
                }
            }
        }
    }
}

// Checks the exact strings first, because expectAllWhole only compares the grid with itself, and
// then the widths in a wide and a narrower window.
TEST_F(TradeGridFigures, PositionsShowEveryFigureWholeAndFillTheWindow)
{
    for (const int width : {1600, 1024}) {
        SCOPED_TRACE(width);
        TZKOrderGridS grid;
        prepare(grid, width);
        grid.SetBills(&bills);
        ASSERT_EQ(grid.DataRowCount(), 3);
        QString text;
        grid.GetDataCell(M::colBillId, 0, text);
        EXPECT_EQ(text, kLongTicket);
        // Profits have thousands separators, while the prices and lots below have none.
        grid.GetDataCell(M::colProfit, 1, text);
        EXPECT_EQ(text, "-12,345,678.91");
        grid.GetDataCell(M::colOpenPrice, 1, text);
        EXPECT_EQ(text, "2027.97");
        grid.GetDataCell(M::colOpenPrice, 0, text);
        EXPECT_EQ(text, "1.08456");
        grid.GetDataCell(M::colLots, 1, text);
        EXPECT_EQ(text, "10000.0");
        expectAllWhole(grid);
        // The design widths stay the minimum, and the columns take the whole window when
        // they need less: nothing is left blank at the right.
        for (int c = 0; c < M::ColumnCount; ++c)
            EXPECT_GE(grid.ShownColumnWidth(c), grid.ColumnWidth(c)) << c;
        EXPECT_GE(sectionsWidth(grid), grid.viewport()->width());
        // At 1600 the columns must fill the viewport to the pixel. At 1024 they may need more than
        // the window has, so only the lower bound above applies.
        if (width == 1600) {
            EXPECT_EQ(sectionsWidth(grid), grid.viewport()->width());
        }
    }
}

// Follows one profit column through a short figure, a long one and a short one again. A tick may
// widen the column but not narrow it, so it does not jump while prices move; only Reload()
// measures it down.
TEST_F(TradeGridFigures, AFigureThatGrowsOnATickWidensItsColumnAndAShorterOneDoesNotMeasure)
{
    TCustBills small(0);
    addBill(small, "B1", "EURUSD", 1, "MO", 100000, kEuroPrice, 1.08461, 10, 1);
    TZKOrderGridS grid;
    prepare(grid, 600);
    grid.SetBills(&small);
    const int before = grid.ShownColumnWidth(M::colProfit);

    // The record starts zeroed, so the six copied letters are followed by zero bytes although
    // memcpy brings no terminator.
    TTickRec tick{};
    std::memcpy(tick.Symbol, "EURUSD", 6);
    // The bill is changed in place, behind the grid's back; the tick for its symbol is what makes
    // the grid take up the new figures.
    small.Items(0)->MTMpl = kBigLoss;
    small.Items(0)->usedMrg = 1085.30;
    grid.UpdateTick(tick);
    EXPECT_GT(grid.ShownColumnWidth(M::colProfit), before);
    expectAllWhole(grid);

    // Back to a short figure: the column keeps its width until the next reload.
    const int wide = grid.ShownColumnWidth(M::colProfit);
    small.Items(0)->MTMpl = 2;
    grid.UpdateTick(tick);
    EXPECT_EQ(grid.ShownColumnWidth(M::colProfit), wide);
    // Measures from the current texts again, and the 2 needs less room than the big loss did.
    grid.Reload();
    EXPECT_LT(grid.ShownColumnWidth(M::colProfit), wide);
}

// A width set through the header must survive a reload, although the reload would otherwise fit
// the column to its text. The marks are then checked twice: by the fitting function and by the
// painted pixels.
TEST_F(TradeGridFigures, AColumnTheUserNarrowsKeepsItsWidthAndShowsMarks)
{
    TZKOrderGridS grid;
    prepare(grid, 1600);
    grid.SetBills(&bills);
    // 30 pixels cannot hold the 14 characters of "-12,345,678.91".
    grid.horizontalHeader()->resizeSection(M::colProfit, 30);
    grid.Reload();
    EXPECT_EQ(grid.ShownColumnWidth(M::colProfit), 30);
    const QString shown = shownText(grid, M::colProfit, 1);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QString(shown.size(), QLatin1Char('#')));

    // What the painter puts on screen is marks only: the cell looks the same as one that
    // holds another figure of the same length (a cut figure would show other digits).
    const QRect rect = grid.visualRect(grid.model()->index(1, M::colProfit));
    // Handles pending layout and paint events first, so that the picture shows the settled grid.
    QCoreApplication::processEvents();
    const QImage painted = grid.viewport()->grab(rect).toImage();
    // Also 14 characters and also negative, so neither the number of characters nor the sign gives
    // the two pictures a reason to differ.
    grid.SetDataCell(M::colProfit, 1, QStringLiteral("-98,765,432.10"));
    // Had the new text widened the column, the pictures would differ for another reason than the
    // digits, so the test stops here.
    ASSERT_EQ(grid.ShownColumnWidth(M::colProfit), 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.viewport()->grab(rect).toImage(), painted);
}

// Runs the same check on the two other trade grids, with the long ticket, the ten thousand lots
// and large amounts in their rows.
TEST_F(TradeGridFigures, PendingOrdersAndHistoryShowEveryFigureWhole)
{
    TCustBills pending(0);
    addBill(pending, kLongTicket, "XAUUSD", 1, "ES", kTenThousandLots, kGoldPrice, 0, 0, 0);
    addBill(pending, "P2", "EURUSD", 0, "EL", 100000, kEuroPrice, 0, 0, 0);
    TZKPendOrderGridS pend;
    prepare(pend, 1024);
    pend.SetBills(&pending);
    expectAllWhole(pend);
    EXPECT_GE(sectionsWidth(pend), pend.viewport()->width());

    TCustHistorys history;
    const struct
    {
        const char *id, *symbol;
        qint64 amount;
        double open, profit;
    } trades[] = {{kLongTicket, "XAUUSD", kTenThousandLots, kGoldPrice, kBigLoss},
                  {"H2", "EURUSD", 100000, kEuroPrice, 12345678.91}};
    for (const auto &t : trades) {
        TCustHistoryItem *h = history.Add();
        h->OPENBILLID = t.id;
        h->SYMBOL = t.symbol;
        h->AMOUNT = double(t.amount);
        h->OPENPRICE = t.open;
        h->CLOSEPRICE = t.open;
        h->MTMPL = t.profit;
        h->Comm = kBigLoss;
        h->OPENDT = 46008.5;
        h->CLOSEDT = 46009.75;
    }
    TZKHistOrderGrid hist;
    prepare(hist, 1024);
    hist.SetHistorys(&history);
    QString lots;
    hist.GetDataCell(TZKHistOrderGrid::colLots, 0, lots);
    // 1000000 units at 100 a lot. This grid writes lots with a thousands separator, whereas the
    // positions grid shows the same amount as 10000.0.
    EXPECT_EQ(lots, "10,000.0");
    expectAllWhole(hist);
    EXPECT_GE(sectionsWidth(hist), hist.viewport()->width());
}

// Compares the grid's column widths for 3000 rows with a plain measurement of every cell. Any
// shortcut the grid takes in measuring must still find the widest text.
TEST_F(TradeGridFigures, ColumnsOfALongHistoryMeasureAsEveryTextMeasuredOneByOne)
{
    // Profits of every length and sign, ids with and without the arrow's room, in no order.
    TCustHistorys history;
    std::uint32_t seed = 20261218;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition, so the fixed seed gives the same
        // sequence on each run and a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 3000; ++i) {
        TCustHistoryItem *h = history.Add();
        h->OPENBILLID = QByteArray::number(next() % 100000000u) + (i % 7 ? "" : "A");
        h->SYMBOL = i % 3 == 0 ? "XAUUSD" : i % 3 == 1 ? "EURUSD" : "USDJPY";
        h->AMOUNT = double(next() % 5000000u);
        h->OPENPRICE = (next() % 300000u) / 100.0;
        // Every eleventh row has no closing price, so that column mixes prices with the text for
        // zero.
        h->CLOSEPRICE = i % 11 ? h->OPENPRICE + 1.11 : 0;
        h->MTMPL = (double(next() % 2000000001u) - 1e9) / std::pow(10.0, next() % 9);
        // Every fifth row has a commission, growing with the row number: row 2995 has -3294.5, so
        // the longest ones come late in the list.
        h->Comm = i % 5 ? 0 : -1.1 * i;
        h->OPENDT = 46008.5 + i / 97.0;
        h->CLOSEDT = 46009.75 + i / 89.0;
    }
    TZKHistOrderGrid grid;
    prepare(grid, 1024);
    grid.SetHistorys(&history);
    for (int c = 0; c < grid.DataColCount(); ++c) {
        // One font serves the whole column, read from the first row below the header.
        const QFontMetrics fm(grid.CellColors(c, 1, {}).Font);
        int plain = 0;
        for (int r = 0; r < grid.DataRowCount(); ++r) {
            const TGridCell *cell = grid.GridModel()->Cell(c, r);
            // Counts the picture with its gap of 2, as shownText does, so a shorter text with a
            // picture can be the widest cell.
            const int picture = cell->Picture.isNull() ? 0 : cell->Picture.deviceIndependentSize().toSize().width() + 2;
            plain = std::max(plain, fm.horizontalAdvance(cell->Text) + picture);
        }
        const QFontMetrics header(grid.GridModel()->Column(c).HeaderFont);
        const int title = header.horizontalAdvance(grid.GridModel()->Column(c).Header);
        // The lower bound keeps the widest cell from being cut.
        EXPECT_GE(grid.TextWidth(c), plain + TZKColGrid::CellTextMargin) << "column " << c;
        // The upper bound keeps a generous estimate from passing: the column may exceed its widest
        // text only to make room for the title. If the widest cell needs 80 and the title with its
        // 12 needs 60, both bounds together allow only 80.
        EXPECT_LE(grid.TextWidth(c), std::max(plain + TZKColGrid::CellTextMargin, title + 12)) << "column " << c;
    }
}

// This grid shows one customer record and needs no products. The record is declared before the
// grid, which reads it again on each refresh, so it must outlive the grid.
TEST(AccountGridFigures, EveryValueIsShownWhole)
{
    TCustomerItem customer;
    customer.CustId = kLongTicket;
    customer.FirstName = Gbk("张三丰");
    customer.Balance = kBigLoss;
    customer.Equity = 12345678.91;
    customer.MTMpl = kBigLoss;
    customer.usedMrg = 1085.30;
    TSYSResources resources;
    TZKAccountInfoGrid grid;
    grid.ApplyStandardLook();
    grid.SetSYSResources(&resources);
    grid.SetCustomer(&customer);
    grid.ApplyTitles();
    grid.resize(400, 300);
    grid.show();
    expectAllWhole(grid);

    // A page too low for the eight rows scrolls to the last one.
    grid.resize(400, 120);
    // Lets the resize take effect before the scroll bar is asked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    grid.resize(400, 300);

    // A refresh with a longer figure widens the value column.
    const int before = grid.ShownColumnWidth(TZKAccountInfoGrid::colValue);
    // Two digits longer than the big loss that is already among the values, so the column cannot
    // keep its width.
    customer.usblMrg = -1234567890.12;
    // Reads the changed record without a new SetCustomer call and has to measure the column again.
    grid.RefreshValues();
    EXPECT_GT(grid.ShownColumnWidth(TZKAccountInfoGrid::colValue), before);
    expectAllWhole(grid);
}
