// The order dialogs against the local demo broker program on 127.0.0.1, logged in as its
// practice account "demo": orders go out, results and position pushes come back.
#include "public/numeric.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/login/appdmloginactions.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/orders/frmorderselldlgex.h"
#include "terminal/windows/orders/frmtradependdlg.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/orderrules.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"
#include "tests/support/testpeer.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/demobrokersuite.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

using namespace vlmtest;

namespace {

// Gives each test a logged-in session with live prices and an env for its dialogs. The tests
// compare against counts or ids taken beforehand, so they do not need an account without positions
// or orders.
class OrdersAgainstTheDemoBroker : public DemoBrokerSuite<2>
{
protected:
    void SetUp() override
    {
        DemoBrokerSuite::SetUp();
        // Leaves dm null, which is why TearDown checks it before use.
        if (PeerMissing())
            return;
        dm = folder.create();
        ASSERT_TRUE(dm);
        int line = 0, server = 0;
        QByteArray msg;
        // The order of the steps matters: log in, load the session data, register the observers,
        // then open the tick connection, so that the observers are in place when the first ticks
        // arrive.
        ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, msg)) << msg.toStdString();
        ASSERT_TRUE(dm->LoadSessionData(msg)) << msg.toStdString();
        dm->RegisterTickObservers();
        dm->SetTickConnection(true);
        // Current prices before anything is ordered.
        ASSERT_TRUE(TestPeer::waitUntil(
            [&] {
                // Looked up anew on each try, as the product may not be there yet. Both prices
                // must be above zero, because the dialogs base their prices and checks on them.
                TProductItem *p = dm->Products().FindItem("EURUSD");
                return p && p->Bid > 0 && p->Ask > 0;
            },
            10000));
        // Taken from the finished session. The dialogs are locals of the tests and are gone before
        // dm is destroyed.
        env = DlgEnvOf(*dm);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when dm can still be null.
        if (dm)
            dm->SetTickConnection(false);
    }

    // Waits for the dialog to leave its waiting page.
    static bool settled(TfrmOrderNewDlgEx *dlg)
    {
        // Any page other than the waiting page ends the wait, a refusal included, so callers still
        // have to check for PageOK.
        return TestPeer::waitUntil([&] { return dlg->CurrentPage() != TfrmOrderNewDlgEx::PageWaiting; }, 10000);
    }

    // Places an order through the new-order dialog; the id of the record it added to List.
    QByteArray place(int page, TCustBills &list)
    {
        // The ids already in the list, kept as copies, so that the new record can be told from the
        // old ones whatever position it is inserted at.
        QSet<QByteArray> before;
        for (int i = 0; i < list.Count(); ++i)
            before.insert(list.Items(i)->BillId);
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
        dlg->Prepare(page, "EURUSD");
        dlg->show();
        // The market page buys with one click on its panel. The pending page needs a side and a
        // price first, and a sell entry 0.0100 above the price shown makes a sell limit.
        if (page == TfrmOrderNewDlgEx::PageMarket) {
            clickAt(dlg->sPanel4);
        } else {
            dlg->rbSell->click();
            dlg->edtStopLimit->setValue(dlg->edtStopLimit->value() + 0.0100);
            dlg->AdvGlowButton4->click();
        }
        if (!settled(dlg.get()) || dlg->CurrentPage() != TfrmOrderNewDlgEx::PageOK) {
            // The fatal assertions of GoogleTest need a function that returns void. The failure is
            // therefore recorded here, and the empty id lets the caller stop with its own ASSERT.
            ADD_FAILURE() << dlg->Label27->text().toStdString();
            return {};
        }
        QByteArray id;
        // The OK page can appear before the record is in the list, so the list is polled. If the
        // time runs out, id stays empty and the caller's check fails.
        TestPeer::waitUntil(
            [&] {
                for (int i = 0; i < list.Count(); ++i)
                    if (!before.contains(list.Items(i)->BillId))
                        id = list.Items(i)->BillId;
                return !id.isEmpty();
            },
            5000);
        return id;
    }

    DebugRunGuard debug{false};
    std::unique_ptr<TAppDM> dm;
    TDlgEnv env;
};

TEST_F(OrdersAgainstTheDemoBroker, AMarketBuyEndsOnTheOKPageAndOpensAPosition)
{
    // The broker may hold positions already, so the test expects one more and not a fixed count.
    const int before = dm->Bills().Count();
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
    dlg->Prepare(TfrmOrderNewDlgEx::PageMarket, "EURUSD");
    dlg->show();
    clickAt(dlg->sPanel4);
    // Directly after the click the dialog must be waiting: the answer is handled later, while
    // settled() polls. Another page here means that the order was refused before the wait began,
    // and Label27 is printed as the reason.
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting) << dlg->Label27->text().toStdString();
    ASSERT_TRUE(settled(dlg.get()));
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageOK) << dlg->Label27->text().toStdString();
    // Only the beginning is compared, because the number after # differs from order to order.
    EXPECT_TRUE(dlg->Label26->text().startsWith(QStringLiteral("市价订单 #"))) << dlg->Label26->text().toStdString();
    EXPECT_TRUE(TestPeer::waitUntil([&] { return dm->Bills().Count() == before + 1; }, 5000));
    // Leaving through the button on the OK page must give Accepted, so that the caller of the
    // dialog can tell a placed order from a cancelled one.
    dlg->AdvGlowButton2->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(OrdersAgainstTheDemoBroker, APendingSellLimitIsPlaced)
{
    const int before = dm->PendBills().Count();
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
    dlg->Prepare(TfrmOrderNewDlgEx::PagePending, "EURUSD");
    dlg->show();
    // The side is chosen before the price is read and raised, so the new price builds on what the
    // field shows for a sell.
    dlg->rbSell->click();
    // Well above the market, so that the walk of the price cannot bring it too close.
    dlg->edtStopLimit->setValue(dlg->edtStopLimit->value() + 0.0100);
    dlg->AdvGlowButton4->click();
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting) << dlg->Label27->text().toStdString();
    ASSERT_TRUE(settled(dlg.get()));
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageOK) << dlg->Label27->text().toStdString();
    EXPECT_TRUE(dlg->Label26->text().startsWith(QStringLiteral("委托订单 #"))) << dlg->Label26->text().toStdString();
    // Shows that the dialog took the order for a sell limit: the entry lies above the market, the
    // case in which PendingKind gives "EL".
    EXPECT_TRUE(dlg->Label26->text().contains(dlg->GetResText("SellEL", QString())))
        << dlg->Label26->text().toStdString();
    EXPECT_TRUE(TestPeer::waitUntil([&] { return dm->PendBills().Count() == before + 1; }, 5000));
}

TEST_F(OrdersAgainstTheDemoBroker, APositionGetsAStopAndIsClosed)
{
    // The test opens its own position, so it depends on no other test and closes only what it
    // opened.
    const QByteArray id = place(TfrmOrderNewDlgEx::PageMarket, dm->Bills());
    ASSERT_FALSE(id.isEmpty());

    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
        ASSERT_TRUE(dlg->PrepareModify(id));
        dlg->show();
        // The box is checked before the field is read, as the new stop is worked out from the
        // value shown from then on.
        dlg->chbStop->setChecked(true);
        // Well below the least distance, so that the walk of the price cannot make it too close.
        const double stop = dlg->edtStop->value() - 0.0050;
        dlg->edtStop->setValue(stop);
        // Has to exist before the click: a modal box runs its own event loop inside click() and
        // would hold up the test. An empty list of boxes afterwards means that no message was
        // shown.
        ModalDriver driver;
        dlg->AdvGlowButton4->click();
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.value(0).text.toStdString();
        // There is no waiting page to sit through here: the dialog must be accepted by the time
        // click() returns.
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(TestPeer::waitUntil(
            [&] {
                // The record is looked up again on each try and not kept, since a push from the
                // broker may replace it.
                TCustBillItem *b = nullptr;
                // Compared with a small tolerance because the stop is the result of a subtraction
                // in binary and need not come back with the same last bits.
                return dm->Bills().Find(id, b) && b && std::fabs(b->Stop - stop) < 1e-9;
            },
            5000));
    }

    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
    ASSERT_TRUE(dlg->PrepareClose(id));
    dlg->show();
    clickAt(dlg->sPanel3);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting) << dlg->Label26->text().toStdString();
    // The same wait as in settled(), which takes only the new-order dialog.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->CurrentPage() != TfrmOrderSellDlgEx::PageWaiting; }, 10000));
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageOK) << dlg->Label26->text().toStdString();
    EXPECT_TRUE(dlg->Label11->text().contains(QStringLiteral("平仓"))) << dlg->Label11->text().toStdString();
    // The OK page shows the broker's answer; the id leaving the list shows that the position
    // itself is gone on this side too.
    EXPECT_TRUE(TestPeer::waitUntil(
        [&] {
            TCustBillItem *b = nullptr;
            return !dm->Bills().Find(id, b);
        },
        5000));
}

TEST_F(OrdersAgainstTheDemoBroker, APendingOrderIsCancelled)
{
    // A pending order is kept in PendBills, not in Bills, so this is the list to search for the
    // new id.
    const QByteArray id = place(TfrmOrderNewDlgEx::PagePending, dm->PendBills());
    ASSERT_FALSE(id.isEmpty());
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmTradePendDlg>(env);
    ASSERT_TRUE(dlg->Prepare(id));
    dlg->show();
    // The bounds for stop and limit must be known once the dialog is prepared from the id alone.
    EXPECT_TRUE(dlg->HasBounds());
    ModalDriver driver;
    dlg->btnSubmit2->click();
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.value(0).text.toStdString();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->ResultText(), QStringLiteral("取消委托订单"));
    EXPECT_TRUE(TestPeer::waitUntil(
        [&] {
            TCustBillItem *b = nullptr;
            // Looked up by id and not by count, so other pending orders do not disturb the check.
            return !dm->PendBills().Find(id, b);
        },
        5000));
}

} // namespace

namespace {

// Every product the broker offers: the margin the new-order window estimates before the click
// is the margin the broker charges the position (for a product margined by value, at the price
// the position opened at: the market may move between the estimate and the fill).
TEST_F(OrdersAgainstTheDemoBroker, TheEstimatedMarginIsTheMarginCharged)
{
    // The symbols are copied first, because the orders below let events run and the product list
    // may be updated meanwhile. Only products with State 1 are taken.
    QList<QByteArray> symbols;
    for (int i = 0; i < dm->Products().Count(); ++i)
        if (dm->Products().Items(i)->State == 1)
            symbols.append(dm->Products().Items(i)->Symbol);
    // Without a least number the loop could run over an empty list and the test would pass without
    // checking anything.
    ASSERT_GE(symbols.size(), 10);
    for (const QByteArray &symbol : symbols) {
        // Adds the symbol to every failure message of this round, as the assertions below are the
        // same for each product.
        SCOPED_TRACE(symbol.toStdString());
        // Taken anew for each symbol: the positions of the earlier rounds stay open and must not
        // be mistaken for the new one.
        QSet<QByteArray> before;
        for (int i = 0; i < dm->Bills().Count(); ++i)
            before.insert(dm->Bills().Items(i)->BillId);
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
        dlg->Prepare(TfrmOrderNewDlgEx::PageMarket, symbol);
        dlg->show();
        dlg->cmbQty->setCurrentIndex(0); // the smallest quantity on offer
        // Estimate and amount are read before the click, while the order page still shows what is
        // about to be sent.
        const QString estimate = dlg->sEdit1->text();
        const qint64 amount = dlg->edtAmount->text().toLongLong();
        clickAt(dlg->sPanel4); // buy
        ASSERT_TRUE(settled(dlg.get()));
        ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageOK) << dlg->Label27->text().toStdString();
        TCustBillItem position;
        ASSERT_TRUE(TestPeer::waitUntil(
            [&] {
                for (int i = 0; i < dm->Bills().Count(); ++i)
                    if (!before.contains(dm->Bills().Items(i)->BillId)) {
                        // A copy, because the record in the list may change with later pushes
                        // while the checks below still need its price and margin.
                        position.Assign(*dm->Bills().Items(i));
                        return true;
                    }
                return false;
            },
            5000));
        // Also a copy: Ask is overwritten below, which must not reach the live product that the
        // dialogs use.
        TProductItem atFill;
        atFill.Assign(*dm->Products().FindItem(symbol));
        // The field reads like "20.00 / 21.00 CNY". The part after " / " up to the next blank is
        // the buy figure, here 21.00, which fits the buy order placed.
        if (atFill.FMrgCal != 0) {
            // A fixed margin per lot: the figure shown is the figure charged.
            EXPECT_EQ(estimate.section(QStringLiteral(" / "), 1).section(QLatin1Char(' '), 0, 0),
                      FormatAmount(2, position.usedMrg))
                << estimate.toStdString();
        }
        // The buy side of the estimate works from Ask, so the opening price is put there to repeat
        // the estimate at the price of the fill. For a margin per lot this changes nothing.
        atFill.Ask = position.OpenPrice;
        // 0.005 is half of the last digit of an amount with two decimals, which leaves room for
        // rounding but not for a difference of one cent.
        EXPECT_NEAR(position.usedMrg, MarginEstimate(atFill, amount).Buy, 0.005) << estimate.toStdString();
    }
}

} // namespace
