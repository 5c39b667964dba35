// Every grid's model as Qt's item views see it, under loads and long tick streams checked
// against a plain twin; figures that are not numbers; the account grid under pushes; the
// column-width policy on its own.
#include "public/numeric.h"
#include "public/tools.h"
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
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/zkrssnewsgrid.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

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
    TZKRSSNewsGrid news;
    TNewsItems items;
    for (int i = 0; i < 5; ++i)
        items.append({QStringLiteral("Title %1").arg(i),
                      i == 2 ? QStringLiteral("soon") : QStringLiteral("March %1, 2012 14:30:00").arg(i + 1),
                      {}});
    {
        ModelCheck b(board.model()), p(positions.model()), q(pend.model()), h(hist.model()), a(account.model()),
            n(news.model());
        board.SetProducts(&products);
        positions.SetProducts(&products);
        positions.SetBills(&bills);
        pend.SetProducts(&products);
        pend.SetBills(&pending);
        hist.SetProducts(&products);
        hist.SetHistorys(&history);
        account.SetCustomer(&customer);
        news.Publish(items);
        news.Publish(items.mid(1));
        for (int i = 0; i < 40; ++i) {
            const TTickRec t = tickOf(kSymbols[i % 4], 1 + i * 0.5, i % 5 ? 1.1 + i * 0.5 : 0, qint8(i % 3 - 1));
            bool changed = false;
            bills.ApplyTick(t, changed);
            board.UpdateTick(t);
            positions.UpdateTick(t);
            pend.UpdateTick(t);
            customer.Equity = i % 9 ? 1000.0 * i : kNaN;
            customer.usedMrg = i % 4 ? 10.0 * i : 0;
            if (i % 5 == 0) {
                customer.FirstName = "N" + QByteArray::number(i);
                account.LoadCustomer();
            } else {
                account.RefreshValues();
            }
        }
        board.OnFlickerTimer();
        positions.Reload();
        board.LoadProducts();
        pend.Reload();
        positions.ClearData();
        hist.ClearData();
        news.Publish({});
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

namespace {

// What the pending-order grid must show for an order, written from the table of its columns
// (lots, prices by the product's decimals, a blank zero stop or limit, the time to the second)
// without the grid's own number texts.
void expectPendingRow(const TZKColGrid &grid, const TCustBillItem &b, int r)
{
    using M = TZKPendOrderGridModel;
    const int d =
        kDigits[std::find_if(std::begin(kSymbols), std::end(kSymbols), [&](const char *s) { return b.Symbol == s; })
                - std::begin(kSymbols)];
    const double lots = (qint64(b.Amount) - b.CloseAmount) / 100000.0;
    SCOPED_TRACE(r);
    EXPECT_EQ(text(grid, M::colBillId, r), QString::fromLatin1(b.BillId));
    EXPECT_EQ(text(grid, M::colName, r), "P" + QString::fromLatin1(b.Symbol));
    EXPECT_EQ(text(grid, M::colLots, r), FormatPrice(lots < 0.1 ? 2 : 1, lots));
    EXPECT_EQ(text(grid, M::colOpenPrice, r), FormatPrice(d, false, b.OpenPrice));
    EXPECT_EQ(text(grid, M::colStop, r), FormatPrice(d, true, b.Stop));
    EXPECT_EQ(text(grid, M::colLimit, r), FormatPrice(d, true, b.Limit));
    EXPECT_EQ(text(grid, M::colTime, r), FormatDateTimeSec(QStringLiteral("yyyy.mm.dd hh:nn"), u'.', b.dtOpen));
    for (int col : {M::colClosePrice, M::colMargin, M::colProfit, M::colComm, M::colPrms})
        EXPECT_EQ(text(grid, col, r), QString()) << col;
    EXPECT_EQ(raw(grid, M::colOpenPrice, r), QVariant(b.OpenPrice));
    EXPECT_EQ(raw(grid, M::colStop, r), QVariant(b.Stop));
    EXPECT_EQ(raw(grid, M::colTime, r), QVariant(b.dtOpen));
    EXPECT_EQ(raw(grid, M::colLots, r), QVariant(lots));
}

// The rows of a model sorted by column Col's raw value, as row numbers of the model.
std::vector<int> sortedByRaw(QAbstractItemModel *model, int col, Qt::SortOrder order)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model);
    proxy.setSortRole(TZKColGridModel::RawValueRole);
    proxy.sort(col, order);
    std::vector<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows.push_back(proxy.mapToSource(proxy.index(r, col)).row());
    return rows;
}

// The row numbers 0..Count-1 stably sorted by Key, as the oracle of a sort by raw value.
template <class Key> std::vector<int> sortedBy(int Count, Key key, bool descending = false)
{
    std::vector<int> rows(static_cast<size_t>(Count));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    return rows;
}

} // namespace

// Pushes and ticks mixed at random through a shown pending-order grid: after every push the rows
// are the list's orders in list order, each cell as the twin formats it; a tick changes nothing
// at all (no signal, no reset), so the order the user picked stays the current row.
TEST(GridTwins, PendingOrdersFollowPushesAndTicksLeaveThemAlone)
{
    TProducts products;
    addProducts(products);
    TCustBills pending(1);
    addBills(pending, 30);
    TZKPendOrderGridS grid;
    grid.SetProducts(&products);
    grid.SetBills(&pending);
    grid.resize(900, 200);
    grid.show();
    ModelCheck check(grid.model());

    std::mt19937 random(613);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_real_distribution<double> price(-2, 2000);
    int next = 1000;
    for (int step = 0; step < 400; ++step) {
        if (step % 20 == 0) {
            // A push: an order goes, one comes, one is modified; the grid is reloaded.
            if (pending.Count() > 5)
                pending.DeleteByBillId(pending.Items(int(random() % unsigned(pending.Count())))->BillId);
            TCustBillItem *b = pending.Add();
            b->BillId = "N" + QByteArray::number(next++);
            b->Symbol = kSymbols[pick(random)];
            b->itype = pick(random) % 2;
            b->stype = "EL";
            b->Amount = 1000 * (1 + pick(random));
            b->OpenPrice = price(random);
            b->dtOpen = 46000 + price(random);
            TCustBillItem *m = pending.Items(int(random() % unsigned(pending.Count())));
            m->Stop = step % 40 ? price(random) : 0;
            m->Limit = price(random);
            grid.Reload();
            ASSERT_EQ(grid.DataRowCount(), pending.Count());
            for (int r = 0; r < pending.Count(); ++r)
                expectPendingRow(grid, *pending.Items(r), r);
            grid.setCurrentIndex(grid.model()->index(step % pending.Count(), 1));
            continue;
        }
        const int current = grid.currentIndex().row();
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        grid.UpdateTick(tickOf(kSymbols[pick(random)], price(random), price(random), 1));
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_TRUE(reset.isEmpty());
        EXPECT_EQ(grid.currentIndex().row(), current);
        if (step % 50 == 0)
            QCoreApplication::processEvents();
    }
    for (int r = 0; r < pending.Count(); ++r)
        expectPendingRow(grid, *pending.Items(r), r);
}

// A history load against a twin that formats every record itself; sorted by the raw-value role
// the rows come in the order of the figures, not of their texts: times by date and time, losses
// below profits, "9" below "10".
TEST(GridTwins, HistoryLoadsAsTheTwinAndSortsByItsFigures)
{
    TProducts products;
    addProducts(products);
    TCustHistorys history;
    std::mt19937 random(6113);
    std::uniform_real_distribution<double> money(-25000, 25000);
    std::uniform_real_distribution<double> day(45000, 46500);
    for (int i = 0; i < 300; ++i) {
        TCustHistoryItem *h = history.Add();
        h->OPENBILLID = "H" + QByteArray::number(i);
        h->SYMBOL = kSymbols[i % 4];
        h->ITYPE = i % 2;
        h->AMOUNT = 1000 * (1 + int(random() % 500));
        h->OPENPRICE = std::fabs(money(random)) / 10;
        h->CLOSEPRICE = i % 9 ? std::fabs(money(random)) / 10 : 0;
        h->Stop = i % 3 ? 0 : 1.5;
        h->MTMPL = i % 17 ? money(random) / std::pow(10.0, i % 4) : 0; // negatives, zeros, 1 to 5 digits
        h->Comm = i % 5 ? 0 : -1.25 * i;
        h->OPENDT = day(random);
        h->CLOSEDT = h->OPENDT + (i % 7) / 24.0;
    }
    TZKHistOrderGrid grid;
    grid.SetProducts(&products);
    grid.SetHistorys(&history);
    using H = TZKHistOrderGrid;
    const QString format = QStringLiteral("yyyy.mm.dd hh:nn");
    ASSERT_EQ(grid.DataRowCount(), history.Count());
    for (int r = 0; r < history.Count(); ++r) {
        const TCustHistoryItem *h = history.Items(r);
        const int d = kDigits[r % 4];
        const double lots = h->AMOUNT / 100000.0;
        SCOPED_TRACE(r);
        EXPECT_EQ(text(grid, H::colBillId, r), QString::fromLatin1(h->OPENBILLID));
        EXPECT_EQ(text(grid, H::colType, r), h->ITYPE == 0 ? QStringLiteral("卖出") : QStringLiteral("买入"));
        EXPECT_EQ(text(grid, H::colLots, r), FormatAmount(lots < 0.1 ? 2 : 1, lots));
        EXPECT_EQ(text(grid, H::colOpenTime, r), FormatDateTimeMin(format, u'.', h->OPENDT));
        EXPECT_EQ(text(grid, H::colCloseTime, r), FormatDateTimeMin(format, u'.', h->CLOSEDT));
        EXPECT_EQ(text(grid, H::colOpenPrice, r), FormatAmount(d, h->OPENPRICE));
        EXPECT_EQ(text(grid, H::colStop, r), FormatAmount(d, true, h->Stop));
        EXPECT_EQ(text(grid, H::colClosePrice, r), FormatAmount(d, true, h->CLOSEPRICE));
        EXPECT_EQ(text(grid, H::colProfit, r), FormatAmount(2, h->MTMPL));
        EXPECT_EQ(text(grid, H::colComm, r), FormatAmount(2, true, h->Comm));
        EXPECT_EQ(raw(grid, H::colProfit, r), QVariant(h->MTMPL));
        EXPECT_EQ(raw(grid, H::colCloseTime, r), QVariant(h->CLOSEDT));
    }
    const int n = history.Count();
    EXPECT_EQ(sortedByRaw(grid.model(), H::colCloseTime, Qt::AscendingOrder),
              sortedBy(n, [&](int r) { return history.Items(r)->CLOSEDT; }));
    EXPECT_EQ(sortedByRaw(grid.model(), H::colProfit, Qt::AscendingOrder),
              sortedBy(n, [&](int r) { return history.Items(r)->MTMPL; }));
    EXPECT_EQ(sortedByRaw(grid.model(), H::colProfit, Qt::DescendingOrder),
              sortedBy(
                  n, [&](int r) { return history.Items(r)->MTMPL; }, true));
    // Text cells sort by their text.
    EXPECT_EQ(raw(grid, H::colBillId, 7), QVariant(QStringLiteral("H7")));
}

// A news load against a twin: the time cell reads as the feed's date written out, its raw value
// is the time in seconds (so the items sort by time, whatever the feed's order), a date that
// cannot be read shows nothing; titles as the grid writes them.
TEST(GridTwins, NewsLoadsAsTheTwinAndSortsByTime)
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    std::mt19937 random(617);
    TNewsItems items;
    for (int i = 0; i < 60; ++i) {
        const QString date = i % 13 == 5 ? QStringLiteral("not a date")
                                         : QStringLiteral("%1 %2, %3 %4:%5:00")
                                               .arg(QLatin1String(months[random() % 12]))
                                               .arg(1 + random() % 28)
                                               .arg(2009 + random() % 20)
                                               .arg(random() % 24)
                                               .arg(random() % 60, 2, 10, QLatin1Char('0'));
        items.append({QStringLiteral("DJ item %1").arg(i), date, {}});
    }
    TZKRSSNewsGrid grid;
    grid.Publish(items);
    using N = TZKRSSNewsGrid;
    ASSERT_EQ(grid.DataRowCount(), items.size());
    std::vector<double> times;
    for (int r = 0; r < int(items.size()); ++r) {
        SCOPED_TRACE(r);
        int64_t unix = 0;
        const bool dated = ParseNewsDate(items[r].PubDate, unix);
        EXPECT_EQ(text(grid, N::colTime, r), NewsTimeText(items[r].PubDate));
        EXPECT_EQ(text(grid, N::colTitle, r), QStringLiteral(" item %1").arg(r));
        if (dated) {
            EXPECT_EQ(raw(grid, N::colTime, r), QVariant(double(unix)));
            EXPECT_FALSE(text(grid, N::colTime, r).isEmpty());
        } else {
            EXPECT_EQ(raw(grid, N::colTime, r), QVariant(QString()));
        }
        times.push_back(dated ? double(unix) : -1);
    }
    // Undated items (an empty text) sort apart from the dated ones; the dated ones by time.
    std::vector<int> byTime = sortedByRaw(grid.model(), N::colTime, Qt::AscendingOrder);
    std::erase_if(byTime, [&](int r) { return times[size_t(r)] < 0; });
    std::vector<int> expected = sortedBy(int(items.size()), [&](int r) { return times[size_t(r)]; });
    std::erase_if(expected, [&](int r) { return times[size_t(r)] < 0; });
    EXPECT_EQ(byTime, expected);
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

    // A time or a price that is not a number in the grids that are only loaded.
    TCustBills pending(1);
    addBills(pending, 2);
    // Row 1's texts are shorter than row 0's: they are made when read, not when stored.
    pending.Items(1)->dtOpen = kNaN;
    pending.Items(1)->Limit = -kInf;
    TZKPendOrderGridS pend;
    pend.SetProducts(&products);
    pend.SetBills(&pending);
    EXPECT_EQ(text(pend, TZKPendOrderGridModel::colTime, 1), QStringLiteral("\u2014"));
    EXPECT_EQ(text(pend, TZKPendOrderGridModel::colLimit, 1), QStringLiteral("\u2014"));
    TCustHistorys history;
    TCustHistoryItem *h = history.Add();
    h->SYMBOL = "EURUSD";
    h->CLOSEDT = kInf;
    h->MTMPL = kNaN;
    TZKHistOrderGrid hist;
    hist.SetProducts(&products);
    hist.SetHistorys(&history);
    EXPECT_EQ(text(hist, TZKHistOrderGrid::colCloseTime, 0), QStringLiteral("\u2014"));
    EXPECT_EQ(text(hist, TZKHistOrderGrid::colProfit, 0), QStringLiteral("\u2014"));

    TCustomerItem customer;
    customer.Balance = kNaN;
    customer.Equity = kInf;
    customer.usedMrg = 1;
    TZKAccountInfoGrid account;
    account.SetCustomer(&customer);
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance), QStringLiteral("\u2014"));
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowEquity), QStringLiteral("\u2014"));
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowRiskRate), QStringLiteral("\u2014"));
    // The raw value is the figure itself, not a number or not, never the dash.
    const QVariant balance = raw(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance);
    const QVariant equity = raw(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowEquity);
    const QVariant risk = raw(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowRiskRate);
    ASSERT_EQ(balance.typeId(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(balance.toDouble()));
    ASSERT_EQ(equity.typeId(), QMetaType::Double);
    EXPECT_EQ(equity.toDouble(), kInf);
    ASSERT_EQ(risk.typeId(), QMetaType::Double);
    EXPECT_FALSE(std::isfinite(risk.toDouble()));
    // A figure that becomes a number again reads as one; the risk rate takes its "%" back.
    customer.Balance = -12.5;
    customer.Equity = 50;
    account.RefreshValues();
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowBalance), "-12.50");
    EXPECT_EQ(text(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowRiskRate), "5,000.00%");
    EXPECT_EQ(raw(account, TZKAccountInfoGrid::colValue, TZKAccountInfoGrid::rowRiskRate).toDouble(), 5000.0);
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

// A long stream of customer pushes and ticks through a shown account grid, checked against a
// twin that formats the customer record itself: every text and raw value is the record's figure;
// a step that moves no figure signals nothing; a column is measured only in a step whose texts
// outgrow every text it held, and is then as wide as its widest text.
TEST(GridTwins, AccountFollowsCustomerPushesAsItsTwin)
{
    using G = TZKAccountInfoGrid;
    TCustomerItem customer;
    customer.CustId = "8001";
    customer.FirstName = "Li";
    G account;
    account.resize(260, 4 * 22); // some rows painted, the others not
    account.show();
    ModelCheck check(account.model());
    account.SetCustomer(&customer);
    QSignalSpy changed(account.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy grew(account.GridModel(), &TZKColGridModel::ColumnTextGrew);
    QSignalSpy reset(account.model(), &QAbstractItemModel::modelReset);

    const auto figuresOf = [](const TCustomerItem &c) {
        return std::vector<double>{0, c.Balance, c.Equity, c.MC, c.MTMpl, c.usedMrg, c.usblMrg, c.GetRiskRate()};
    };
    const auto twinText = [](int row, double v) {
        if (!std::isfinite(v))
            return QStringLiteral("\u2014");
        return FormatAmount(2, false, v) + (row == G::rowRiskRate ? QStringLiteral("%") : QString());
    };
    // Figures of every length and kind, the same one often (a push that moves nothing).
    const double kinds[] = {0, 1, -1, 0.5, 99.99, -1234.5, 1e6, 12345678.9, 1e12, kNaN, kInf, -kInf};
    std::mt19937 random(614);
    std::uniform_int_distribution<int> pickKind(0, int(std::size(kinds)) - 1);
    std::uniform_int_distribution<int> pickField(0, 6);
    std::uniform_real_distribution<double> move(-5000, 5000);
    qsizetype longest = 0;
    for (int row = 0; row < G::RowCount; ++row)
        longest = std::max(longest, text(account, G::colValue, row).size());
    QCoreApplication::processEvents();
    grew.clear();
    changed.clear();
    for (int i = 0; i < 1500; ++i) {
        const std::vector<double> before = figuresOf(customer);
        const int moves = i % 7 == 0 ? 0 : 1 + i % 3;
        for (int m = 0; m < moves; ++m) {
            const double v = i % 4 ? std::round(move(random) * 100) / 100 : kinds[pickKind(random)];
            double *fields[] = {&customer.Balance, &customer.Equity,  &customer.MC,    &customer.MTMpl,
                                &customer.usedMrg, &customer.usblMrg, &customer.Equity};
            *fields[pickField(random)] = v;
        }
        if (i % 3 == 0)
            account.LoadCustomer(); // a push
        else
            account.RefreshValues(); // a tick that moved the account
        const std::vector<double> now = figuresOf(customer);
        const bool moved = !std::equal(before.begin() + 1, before.end(), now.begin() + 1,
                                       [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); });
        EXPECT_EQ(!changed.isEmpty(), moved) << "step " << i;
        changed.clear();

        qsizetype widest = 0;
        for (int row = G::rowBalance; row < G::RowCount; ++row) {
            const QString shown = text(account, G::colValue, row);
            EXPECT_EQ(shown, twinText(row, now[size_t(row)])) << "step " << i << " row " << row;
            const QVariant value = raw(account, G::colValue, row);
            ASSERT_EQ(value.typeId(), QMetaType::Double) << "step " << i << " row " << row;
            if (std::isnan(now[size_t(row)]))
                EXPECT_TRUE(std::isnan(value.toDouble())) << "step " << i << " row " << row;
            else
                EXPECT_EQ(value.toDouble(), now[size_t(row)]) << "step " << i << " row " << row;
            widest = std::max(widest, shown.size());
        }
        QCoreApplication::processEvents(); // texts made while painting report their growth after it
        EXPECT_EQ(!grew.isEmpty(), widest > longest) << "step " << i;
        grew.clear();
        longest = std::max(longest, widest);
        if (i % 100 == 0) {
            const QFontMetrics fm(account.GridModel()->Column(G::colValue).Font);
            for (int row = G::rowBalance; row < G::RowCount; ++row)
                EXPECT_LE(fm.horizontalAdvance(text(account, G::colValue, row)) + TZKColGrid::CellTextMargin,
                          account.ShownColumnWidth(G::colValue))
                    << "step " << i << " row " << row;
        }
    }
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(text(account, G::colTitle, G::rowAccount), "8001");
    EXPECT_EQ(text(account, G::colValue, G::rowAccount), "Li");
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
