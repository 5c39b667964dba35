// The positions grid, the account grid and the quote tiles against the local demo broker
// program on 127.0.0.1, logged in as its practice account "demo": a market order appears in the
// positions grid and its profit follows the price; the tiles show the live prices.
#include "public/gbktext.h"
#include "public/numeric.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/grids/zkaccountinfogrid.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkratepanel.h"
#include "terminal/windows/grids/zktickcontrol.h"
#include "tests/support/projectpeer.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/demobrokersuite.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

// GetDataCell hands the text back through its last argument. Returning it from here lets the
// waiting lambdas below compare a cell in one expression.
QString cell(const TZKColGrid &grid, int col, int row)
{
    QString text;
    grid.GetDataCell(col, row, text);
    return text;
}

} // namespace

TEST(GridsAgainstTheDemoBroker, AMarketOrderAppearsAndItsProfitFollowsThePrice)
{
    BrokerProcess broker;
    QString error;
    if (!broker.start(error, 2))
        VLM_PROJECT_PEER_MISSING(error.toStdString());
    DebugRunGuard debug{false};
    ProgramFolder folder;
    // The distribution is built from the broker, so the broker has to be running before create()
    // makes the data module.
    folder.distribution = BrokerDistribution(broker);
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    int line = 0, server = 0;
    QByteArray msg;
    ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, msg)) << msg.toStdString();
    // Session data is loaded before a grid is wired, so the grids are given the customer, bills
    // and products of a session that is already logged in.
    ASSERT_TRUE(dm->LoadSessionData(msg)) << msg.toStdString();

    // Wired as the main window wires them.
    TZKOrderGridS orders;
    orders.ApplyStandardLook();
    orders.SetSYSResources(&dm->Resources());
    orders.SetProducts(&dm->Products());
    // Titles come from the text table, so SetSYSResources has to come before this call.
    orders.ApplyTitles();
    orders.SetBills(&dm->Bills());
    orders.SetCustomer(&dm->Customer());
    TZKAccountInfoGrid account;
    account.ApplyStandardLook();
    account.SetCustomer(&dm->Customer());
    account.SetSYSResources(&dm->Resources());
    account.ApplyTitles();
    TZKRatePanel tiles;
    tiles.SetSYSResources(&dm->Resources());
    tiles.SetProducts(&dm->Products());
    orders.show();
    account.show();
    tiles.show();
    // The order grid learns of a new bill through this callback. Without the Reload, the wait for
    // one more row below would run out.
    dm->Trading().OnBillsChanged = [&](TClientTrading *) { orders.Reload(); };
    TTickUpdateObserver observer;
    // The tile gets each tick, the two grids just those that arrive while a bill list is marked
    // Changed. RecalcOnTick comes first because both grids then show the figures it has worked
    // out.
    observer.OnTick = [&](TTickUpdateObserver *, const TTickRec &tick) {
        tiles.UpdateTick(tick);
        if (dm->Bills().Changed || dm->PendBills().Changed) {
            dm->Customer().RecalcOnTick(tick, false);
            orders.UpdateTick(tick);
            account.RefreshValues();
        }
    };
    dm->RegisterTickObservers();
    // The observer is in place before the connection is switched on, so the first ticks already
    // reach the tiles.
    dm->TickContainer().AddObserver(&observer);
    dm->SetTickConnection(true);

    // The order below is built from a copy of this product, so both prices must have arrived
    // before it is taken.
    ASSERT_TRUE(TestPeer::waitUntil(
        [&] {
            TProductItem *p = dm->Products().FindItem("EURUSD");
            return p && p->Bid > 0 && p->Ask > 0;
        },
        10000));
    // The tile of EURUSD shows live prices.
    TZKTickControl *tile = tiles.Tile(tiles.IndexOfSymbol("EURUSD"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(TestPeer::waitUntil([&] { return tile->LastTick().Time != 0; }, 10000));

    // A market buy of one unit, as the new-order dialog sends it.
    const TProductItem product = *dm->Products().FindItem("EURUSD");
    const TCustBillItem order = MarketBuy(product, dm->Customer(), int(dm->Customer().GetLotScale() * product.DAmount));
    const int before = dm->Bills().Count();
    // The account may already hold bills, so the new one is found by its id being absent here, not
    // by an assumed place in the list.
    QSet<QByteArray> known;
    for (int i = 0; i < before; ++i)
        known.insert(dm->Bills().Items(i)->BillId);
    // The spy exists before the order is sent, so a selection made by the reload that follows is
    // counted.
    QSignalSpy selected(&orders, &TZKOrderGridS::OnBillSelected);
    ASSERT_TRUE(dm->Trading().NewOrder(order, msg)) << msg.toStdString();
    // Success of NewOrder does not yet mean a row: that comes with the later bill change, hence
    // the wait.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return orders.DataRowCount() == before + 1; }, 10000));
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(orders.currentIndex().row(), 0);

    int row = -1;
    // The index found in the bill list is used below as the grid's data row, so this also relies
    // on both having the same order. If no id is new, row stays -1 and the check after the loop
    // stops the test before it is used as an index.
    for (int r = 0; r < dm->Bills().Count(); ++r)
        if (!known.contains(dm->Bills().Items(r)->BillId))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(orders, TZKOrderGridModel::colBillId, row), FromGbk(dm->Bills().Items(row)->BillId));
    EXPECT_EQ(cell(orders, TZKOrderGridModel::colType, row), "买入");

    // The profit cell follows the list's floating profit as the price moves.
    const QString firstProfit = cell(orders, TZKOrderGridModel::colProfit, row);
    // Texts are compared, so a price move too small to change the shown decimals does not count
    // and the wait goes on.
    EXPECT_TRUE(
        TestPeer::waitUntil([&] { return cell(orders, TZKOrderGridModel::colProfit, row) != firstProfit; }, 20000))
        << firstProfit.toStdString();
    // Cell and bill are read in the same poll, so a tick between two polls moves both sides and
    // cannot leave one of them stale in the comparison.
    EXPECT_TRUE(TestPeer::waitUntil(
        [&] {
            return cell(orders, TZKOrderGridModel::colProfit, row) == FormatAmount(2, dm->Bills().Items(row)->MTMpl);
        },
        5000));
    EXPECT_EQ(cell(account, TZKAccountInfoGrid::colTitle, 0), FromGbk(dm->Customer().CustId));

    // Ticks are stopped first, then the observer, a local of this test, is taken out of the
    // container.
    dm->SetTickConnection(false);
    dm->TickContainer().RemoveObserver(&observer);
}
