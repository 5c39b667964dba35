// Every grid's model as Qt's item views see it, under loads and long tick streams checked
// against a plain twin; figures that are not numbers; the account grid under pushes; the
// column-width policy on its own.
#include "public/numeric.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridcolumnwidths.h"
#include "terminal/windows/grids/zkaccountinfogrid.h"
#include "terminal/windows/grids/zkhistordergrid.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkpendordergrids.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using gridtest::ModelCheck;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QString text(const TZKColGrid &grid, int col, int row)
{
    return grid.model()->index(row, col).data(Qt::DisplayRole).toString();
}

QVariant raw(const TZKColGrid &grid, int col, int row)
{
    return grid.model()->index(row, col).data(TZKColGridModel::RawValueRole);
}

const char *const kSymbols[] = {"EURUSD", "USDJPY", "XAUUSD", "GBPUSD"};
constexpr int kDigits[] = {5, 3, 2, 5};

void addProducts(TProducts &products)
{
    for (int i = 0; i < 4; ++i) {
        TProductItem *p = products.Add();
        p->Symbol = kSymbols[i];
        p->sName = QByteArray("P") + kSymbols[i];
        p->Digit = kDigits[i];
        p->DAmount = 100000;
        p->State = 1;
    }
}

void addBills(TCustBills &bills, int count)
{
    for (int i = 0; i < count; ++i) {
        TCustBillItem *b = bills.Add();
        b->BillId = "B" + QByteArray::number(i);
        b->Symbol = kSymbols[i % 4];
        b->itype = i % 2;
        b->stype = i % 3 == 0 ? "ES" : "EL";
        b->Amount = 100000 * (1 + i % 3);
        b->OpenPrice = 1.1 + i;
        b->ClosePrice = 1.2 + i;
        b->Stop = i % 2 ? 0 : 1.0;
        b->Limit = 0;
        b->usedMrg = 1000 + i;
        b->MTMpl = -5.5 * i;
        b->dtOpen = 46008.5;
    }
}

TTickRec tickOf(const char *symbol, double bid, double ask, qint8 direction)
{
    TTickRec t{};
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = ask;
    t.Direction = direction;
    return t;
}

} // namespace

// The item-model rules Qt's views rely on hold for every grid's model through a load, ticks, a
// reload and a clear.
TEST(GridModels, EveryGridModelKeepsTheItemModelRules)
{
    TProducts products;
    addProducts(products);
    TCustBills bills(0);
    addBills(bills, 12);
    TCustBills pending(1);
    addBills(pending, 5);
    TCustHistorys history;
    for (int i = 0; i < 6; ++i) {
        TCustHistoryItem *h = history.Add();
        h->OPENBILLID = "H" + QByteArray::number(i);
        h->SYMBOL = kSymbols[i % 4];
        h->MTMPL = i % 2 ? -1 : 1;
        h->OPENPRICE = 1.5;
        h->CLOSEPRICE = kNaN; // a figure that is not a number is no text of its own
    }
    TCustomerItem customer;
    customer.CustId = "8001";
    customer.Balance = kInf;

    TZKRateGrid board;
    TZKOrderGridS positions;
    TZKPendOrderGridS pend;
    TZKHistOrderGrid hist;
    TZKAccountInfoGrid account;
    {
        ModelCheck b(board.model()), p(positions.model()), q(pend.model()), h(hist.model()), a(account.model());
        board.SetProducts(&products);
        positions.SetProducts(&products);
        positions.SetBills(&bills);
        pend.SetProducts(&products);
        pend.SetBills(&pending);
        hist.SetProducts(&products);
        hist.SetHistorys(&history);
        account.SetCustomer(&customer);
        for (int i = 0; i < 40; ++i) {
            const TTickRec t = tickOf(kSymbols[i % 4], 1 + i * 0.5, i % 5 ? 1.1 + i * 0.5 : 0, qint8(i % 3 - 1));
            bool changed = false;
            bills.ApplyTick(t, changed);
            board.UpdateTick(t);
            positions.UpdateTick(t);
            account.RefreshValues();
        }
        board.OnFlickerTimer();
        positions.Reload();
        board.LoadProducts();
        positions.ClearData();
        hist.ClearData();
        // The raw role of a figure cell is its number, of a text cell its text.
        EXPECT_EQ(raw(board, TZKRateGridModel::colName, 0).toString(), "PEURUSD");
        EXPECT_EQ(raw(hist, TZKHistOrderGrid::colBillId, 0).toString(), QString());
    }
}

// A long random stream of ticks through the positions grid, checked cell by cell against a twin
// that formats every figure of the bill list itself: rows stay in list order, every figure and
// text is the bill's, the current row and the model stay (no reset).
TEST(GridTwins, PositionsFollowATickStreamExactlyAndKeepTheirRowsAndSelection)
{
    TProducts products;
    addProducts(products);
    TCustBills bills(0);
    addBills(bills, 40);
    TZKOrderGridS grid;
    grid.SetProducts(&products);
    grid.SetBills(&bills);
    grid.resize(900, 200);
    grid.show(); // some rows painted, most not: both kinds must be right
    grid.setCurrentIndex(grid.model()->index(17, 0));
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    ModelCheck check(grid.model());

    std::mt19937 random(61);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_real_distribution<double> move(-0.01, 0.01);
    for (int i = 0; i < 5000; ++i) {
        const int s = pick(random);
        // What the bill list does on a tick, done here by hand so the twin knows the figures.
        for (int r = 0; r < bills.Count(); ++r) {
            TCustBillItem *b = bills.Items(r);
            if (b->Symbol != kSymbols[s])
                continue;
            b->ClosePrice = std::max(0.0, b->ClosePrice + move(random));
            b->MTMpl += move(random) * 1e5;
            if (i % 50 == 0)
                b->usedMrg += 1;
        }
        grid.UpdateTick(tickOf(kSymbols[s], 1, 1, 1));
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    using M = TZKOrderGridModel;
    ASSERT_EQ(grid.DataRowCount(), bills.Count());
    for (int r = 0; r < bills.Count(); ++r) {
        const TCustBillItem *b = bills.Items(r);
        const int d = kDigits[r % 4];
        SCOPED_TRACE(r);
        EXPECT_EQ(text(grid, M::colBillId, r), QString::fromLatin1(b->BillId));
        EXPECT_EQ(text(grid, M::colClosePrice, r), FormatPrice(d, true, b->ClosePrice));
        EXPECT_EQ(text(grid, M::colMargin, r), FormatAmount(2, false, b->usedMrg));
        EXPECT_EQ(text(grid, M::colProfit, r), FormatAmount(2, false, b->MTMpl));
        EXPECT_EQ(text(grid, M::colOpenPrice, r), FormatPrice(d, false, b->OpenPrice));
        EXPECT_EQ(raw(grid, M::colProfit, r).toDouble(), b->MTMpl);
        EXPECT_EQ(raw(grid, M::colClosePrice, r).toDouble(), b->ClosePrice);
    }
    EXPECT_EQ(grid.currentIndex().row(), 17);
    EXPECT_TRUE(reset.isEmpty());
}

// The same for the quote board against the last tick of every symbol.
TEST(GridTwins, TheBoardFollowsATickStreamExactly)
{
    TProducts products;
    addProducts(products);
    TZKRateGrid board;
    board.SetProducts(&products);
    board.resize(300, 90);
    board.show();
    board.setCurrentIndex(board.model()->index(2, 1));
    QSignalSpy reset(board.model(), &QAbstractItemModel::modelReset);
    ModelCheck check(board.model());

    struct Last
    {
        double bid = 0, ask = 0;
        qint16 direction = 0;
    } last[4];
    std::mt19937 random(58);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_real_distribution<double> price(0, 2000);
    for (int i = 0; i < 20000; ++i) {
        const int s = pick(random);
        const double bid = price(random);
        const double ask = i % 7 ? bid + 0.3 : 0;
        const qint8 dir = qint8(i % 3 - 1);
        last[s] = {bid, ask, dir};
        board.UpdateTick(tickOf(kSymbols[s], bid, ask, dir));
        if (i % 2000 == 0)
            QCoreApplication::processEvents();
    }
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(board.Rows()[size_t(r)].Symbol, kSymbols[r]);
        EXPECT_EQ(text(board, TZKRateGridModel::colBid, r), FormatPrice(kDigits[r], false, last[r].bid));
        EXPECT_EQ(text(board, TZKRateGridModel::colAsk, r), FormatPrice(kDigits[r], true, last[r].ask));
        EXPECT_EQ(raw(board, TZKRateGridModel::colBid, r).toDouble(), last[r].bid);
        EXPECT_EQ(board.GetRowDirection(r), last[r].direction);
    }
    EXPECT_EQ(board.currentIndex().row(), 2);
    EXPECT_EQ(board.SelectedSymbol(), "XAUUSD");
    EXPECT_TRUE(reset.isEmpty());
}

// NaN and infinities show as a dash in every grid, never "nan" or "inf"; a figure of hundreds of
// digits cannot widen its column past the bound (it shows as marks then).
TEST(GridFigures, NonNumbersShowADashAndAnAbsurdFigureCannotWidenWithoutBound)
{
    TProducts products;
    addProducts(products);
    TCustBills bills(0);
    addBills(bills, 2);
    bills.Items(0)->OpenPrice = 1e308;
    bills.Items(1)->Stop = kNaN;
    TZKOrderGridS grid;
    grid.SetProducts(&products);
    grid.SetBills(&bills);
    using M = TZKOrderGridModel;
    EXPECT_EQ(text(grid, M::colStop, 1), QStringLiteral("\u2014"));
    EXPECT_GT(text(grid, M::colOpenPrice, 0).size(), 300);
    EXPECT_LE(grid.ShownColumnWidth(M::colOpenPrice), TGridColumnWidths::MaxFitWidth);

    bills.Items(0)->MTMpl = kInf;
    bills.Items(0)->ClosePrice = -kInf;
    bills.Items(0)->usedMrg = kNaN;
    grid.UpdateTick(tickOf("EURUSD", 1, 1, 1));
    for (int col : {M::colProfit, M::colClosePrice, M::colMargin})
        EXPECT_EQ(text(grid, col, 0), QStringLiteral("\u2014")) << col;

    TProducts board;
    addProducts(board);
    TZKRateGrid rates;
    rates.SetProducts(&board);
    rates.UpdateTick(tickOf("EURUSD", kNaN, 1e300, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(rates, TZKRateGridModel::colBid, 0), QStringLiteral("\u2014"));
    // The price columns are widened for the longest price they take, and no further.
    const QFontMetrics fm(rates.RateModel()->Column(TZKRateGridModel::colAsk).Font);
    EXPECT_LE(rates.ColumnWidth(TZKRateGridModel::colAsk),
              fm.horizontalAdvance(QString(TZKRateGrid::MaxPriceChars, QLatin1Char('8'))) + 7);

    TCustomerItem customer;
    customer.Balance = kNaN;
    customer.Equity = kInf;
    customer.usedMrg = 1;
    TZKAccountInfoGrid account;
    account.SetCustomer(&customer);
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance), QStringLiteral("\u2014"));
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowEquity), QStringLiteral("\u2014"));
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowRiskRate), QStringLiteral("\u2014"));
}

// A customer push loads the account grid again: the header it already has, and values that keep
// their length, measure nothing; a value that outgrows its column widens it.
TEST(AccountPushes, ALoadMeasuresOnlyATextThatOutgrowsItsColumn)
{
    TCustomerItem customer;
    customer.CustId = "8001";
    customer.FirstName = "Li";
    customer.Balance = 100;
    TZKAccountInfoGrid account;
    account.SetCustomer(&customer);
    QSignalSpy headers(account.model(), &QAbstractItemModel::headerDataChanged);
    const int width = account.ShownColumnWidth(TZKAccountInfoGrid::colValue);
    for (int i = 0; i < 10; ++i) {
        customer.Balance = 100 + i;
        account.LoadCustomer();
    }
    EXPECT_TRUE(headers.isEmpty());
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance), "109.00");
    EXPECT_EQ(account.ShownColumnWidth(TZKAccountInfoGrid::colValue), width);

    customer.Balance = 123456789012345.0;
    account.LoadCustomer();
    EXPECT_GT(account.ShownColumnWidth(TZKAccountInfoGrid::colValue), width);
    const QFontMetrics fm(account.GridModel()->Column(TZKAccountInfoGrid::colValue).Font);
    EXPECT_LE(fm.horizontalAdvance(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance))
                  + TZKColGrid::CellTextMargin,
              account.ShownColumnWidth(TZKAccountInfoGrid::colValue));
}

// The width policy on its own: set widths, texts' needs bounded, the user's width, filling and
// stretching.
TEST(ColumnWidths, LayoutFollowsTheRules)
{
    struct Case
    {
        const char *what;
        bool fit, fill, stretch;
        std::vector<int> set, max, text;
        int userCol, userWidth; // -1: none
        int room;
        std::vector<int> expected;
    };
    const int B = TGridColumnWidths::MaxFitWidth;
    const Case cases[] = {
        {"set widths", false, false, false, {50, 60}, {0, 0}, {90, 10}, -1, 0, 0, {50, 60}},
        {"maximum caps", false, false, false, {50, 60}, {40, 0}, {0, 0}, -1, 0, 0, {40, 60}},
        {"texts widen", true, false, false, {50, 60}, {0, 0}, {90, 10}, -1, 0, 0, {90, 60}},
        {"bounded", true, false, false, {50, 60}, {0, 0}, {5000, 10}, -1, 0, 0, {B, 60}},
        {"user narrower than text", true, false, false, {50, 60}, {0, 0}, {90, 10}, 0, 30, 0, {30, 60}},
        {"fill last", true, true, false, {50, 60}, {0, 0}, {90, 10}, -1, 0, 300, {90, 210}},
        {"stretch shares", false, false, true, {50, 50, 20}, {0, 0, 20}, {0, 0, 0}, -1, 0, 220, {100, 100, 20}},
        {"no room, no fill", true, true, false, {50, 60}, {0, 0}, {0, 0}, -1, 0, 10, {50, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TGridColumnWidths w;
        w.Resize(int(c.set.size()), 64);
        w.SetFit(c.fit);
        w.SetFill(c.fill);
        w.SetStretch(c.stretch);
        for (int i = 0; i < int(c.set.size()); ++i) {
            w.Set(i, c.set[size_t(i)], c.max[size_t(i)]);
            w.SetTextWidth(i, c.text[size_t(i)]);
        }
        if (c.userCol >= 0) {
            EXPECT_TRUE(w.UserResized(c.userCol, c.userWidth));
        }
        EXPECT_EQ(w.Layout(c.room), c.expected);
    }
    TGridColumnWidths w;
    w.Resize(1, 64);
    w.Set(0, 20, 25);
    EXPECT_FALSE(w.UserResized(0, 30)); // past the maximum: refused
    EXPECT_FALSE(w.IsUserWidth(0));
    EXPECT_FALSE(w.GrowTextWidth(0, 0));
    EXPECT_TRUE(w.GrowTextWidth(0, 10));
    EXPECT_FALSE(w.GrowTextWidth(0, 9));
}
