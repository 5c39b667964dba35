// The new-order dialog, driven through its widgets against a trading session on loopback.
#include "public/tickrec.h"
#include "terminal/core/records/company.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/orders/orderfixture.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vlmtest;

namespace {

// Fixture for the new-order tests. A test first adjusts the rig (product, customer, texts,
// time-outs), then opens the dialog, drives its widgets, and reads what reached the peer with
// sent() or plays the server with pushResult(). Unless a test changes them, gold stands at bid
// 4892.78 and ask 4893.20, so a sell opens at 4892.78 and would close at 4893.20. Side 0 is a sell
// and side 1 a buy, both in BuildOrder() and in the record's itype.
class NewOrderDialog : public OrderDialogTest
{
protected:
    // Prepare() runs before show(), so page, symbol and quantities are in place when the window
    // appears. Changes to the rig that should affect the opening state therefore have to come
    // before this call.
    TDialogPtr<TfrmOrderNewDlgEx> open(int page, const QByteArray &symbol = "XAUUSD")
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
        dlg->Prepare(page, symbol);
        dlg->show();
        return dlg;
    }

    // The combo keeps the unit count as item data, so the entry is found by number and not by its
    // text, which depends on the lot scale. findData() gives -1 for a count that is not offered.
    // The assertion then leaves this helper only; the calling test runs on with the old choice.
    static void chooseUnits(TQuantityCombo *combo, int units)
    {
        const int i = combo->findData(units);
        ASSERT_GE(i, 0) << units;
        combo->setCurrentIndex(i);
    }

    // Red text is how the dialog marks a field whose value it refused. The tests read it after a
    // submit, both to see the refusal and to see the mark gone once a corrected order went out.
    static bool isRed(const TPriceField *f) { return f->TextColor() == clRed; }
};

// A click on the tab at Index, as the user makes it.
void clickTab(QTabWidget *tabs, int index)
{
    // tabRect() is given in the tab bar's coordinates, so the click has to go to the bar and not
    // to the tab widget.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// The field's text replaced by typing, without Enter and without leaving the field.
void typeInto(TPriceField *field, const QString &text)
{
    // The text is selected and deleted before typing, so an empty argument leaves the field empty.
    // No Enter and no focus change follows, which means the dialog must read the typed text itself
    // when the order is submitted.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Follows a market buy from the quantity to the record that reaches the server. With a lot scale
// of 1, one unit is the whole contract of 1000, so 2 units make an amount of 2000. The symbol is
// asked for in lower case and still finds CL, and the order carries the product's own spelling.
TEST_F(NewOrderDialog, AMarketBuyCarriesTheChosenUnitsAtTheAsk)
{
    rig.customer.UnitSize = 100000; // lot scale 1
    TProductItem oil = gold();
    oil.Symbol = "CL";
    oil.DAmount = 1000;
    oil.Bid = 70.10;
    oil.Ask = 70.15;
    oil.MRate = 70;
    addProduct(oil);
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket, "cl");
    EXPECT_EQ(dlg->Label5->text(), QStringLiteral("C1001"));
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsMO);
    EXPECT_EQ(dlg->Label18->text() + dlg->Label19->text(), QStringLiteral("70.15"));

    chooseUnits(dlg->cmbQty, 2);
    EXPECT_EQ(dlg->edtAmount->text(), QStringLiteral("2000"));
    // The worth of the order at bid and at ask, shown in ten thousands: 2000 x 70.10 = 140200
    // gives 14.02, and 2000 x 70.15 = 140300 gives 14.03.
    EXPECT_EQ(dlg->sEdit1->text(), QStringLiteral("14.02 / 14.03 CNY"));
    clickAt(dlg->Label19); // the price label submits as its panel does

    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    const TCustBillItem &o = orders[0];
    EXPECT_EQ(o.Symbol, "CL");
    EXPECT_EQ(o.CustId, "C1001");
    EXPECT_EQ(o.itype, 1);
    EXPECT_EQ(o.stype, "MO");
    EXPECT_EQ(o.Qty, 2);
    EXPECT_EQ(o.UnitSize, 1000);
    EXPECT_EQ(o.Amount, 2000);
    // A buy opens at the ask and would close at the bid, so the record carries both sides of the
    // quote.
    EXPECT_DOUBLE_EQ(o.OpenPrice, 70.15);
    EXPECT_DOUBLE_EQ(o.ClosePrice, 70.10);
    EXPECT_EQ(o.Stop, 0);
    EXPECT_EQ(o.Limit, 0);
    EXPECT_EQ(o.Leverage, 100);
    // Margin is amount / leverage x MRate: 2000 / 100 x 70 = 1400.
    EXPECT_DOUBLE_EQ(o.usedMrg, 2000.0 / 100 * 70);
    EXPECT_EQ(o.State, 1);
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
}

// The stop of a market order is typed as a distance but sent as a price. For a sell the distance
// is added to the ask, where the position would close, and not to the bid at which it opens.
// Measured from the bid, the proposed 5.00 would give 4897.78, short of the least allowed 4898.20,
// and the dialog would refuse its own proposal.
TEST_F(NewOrderDialog, AMarketStopIsMeasuredFromTheClosingPriceSoTheProposalPasses)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    // Proposed distances: 500 points of 0.01.
    EXPECT_DOUBLE_EQ(dlg->edtStop->value(), 5.00);
    EXPECT_EQ(dlg->edtStopHint->text(), QStringLiteral("距离当前价格 5.00"));
    dlg->chbStop->setChecked(true);

    // One point short of the least distance: 4893.20 + 4.99 lies below 4898.20.
    typeInto(dlg->edtStop, QStringLiteral("4.99"));
    clickAt(dlg->sPanel3);
    // Order() still shows what was built although the check refused it: 4893.20 + 4.99 = 4898.19.
    EXPECT_DOUBLE_EQ(dlg->Order().Stop, 4898.19);
    EXPECT_TRUE(isRed(dlg->edtStop));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());

    // The same order with the least distance.
    typeInto(dlg->edtStop, QStringLiteral("5.00"));
    clickAt(dlg->sPanel3);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    // The mark of the earlier refusal has to be gone once the corrected order passes.
    EXPECT_FALSE(isRed(dlg->edtStop));
    EXPECT_EQ(orders[0].itype, 0);
    EXPECT_DOUBLE_EQ(orders[0].OpenPrice, 4892.78);
    EXPECT_DOUBLE_EQ(orders[0].Stop, 4898.20);
    // The default choice of 10 units is one whole lot here: at a lot scale of 0.1 one unit is 10
    // of the contract's 100, and 10 x 10 = 100.
    EXPECT_EQ(orders[0].Qty, 10);
    EXPECT_EQ(orders[0].UnitSize, 10);
    EXPECT_EQ(orders[0].Amount, 100);
}

// Runs the four combinations of side and stop or limit with the untouched proposal. A distance
// taken from the opening price would be off by the spread of 0.42 and fail its own check in two of
// the directions.
TEST_F(NewOrderDialog, TheProposedStopAndLimitPassTheirCheckWhateverTheSpread)
{
    // Spread 0.42 on gold; 500 points either way. The distances are measured from the price at
    // which the position would close: the ask for a sell, the bid for a buy.
    struct Case
    {
        bool sell;
        bool stop;
        double expected;
    };
    // Sell: 4893.20 + 5.00 for the stop and 4893.20 - 5.00 for the limit. Buy: 4892.78 - 5.00 for
    // the stop and 4892.78 + 5.00 for the limit.
    const Case cases[] = {
        {true, true, 4898.20}, {true, false, 4888.20}, {false, true, 4887.78}, {false, false, 4897.78}};
    int expectedSent = 0;
    for (const Case &c : cases) {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        (c.stop ? dlg->chbStop : dlg->chbLimit)->click();
        clickAt(c.sell ? dlg->sPanel3 : dlg->sPanel4);
        // The peer keeps the orders of earlier rounds, so the expected count grows by one per
        // round and the newest order is the last in the list.
        const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, ++expectedSent);
        ASSERT_EQ(orders.size(), expectedSent) << c.sell << c.stop;
        EXPECT_DOUBLE_EQ(c.stop ? orders.last().Stop : orders.last().Limit, c.expected) << c.sell << c.stop;
        // The box that was left unticked must go out as 0, not as the distance its field proposes.
        EXPECT_EQ(c.stop ? orders.last().Limit : orders.last().Stop, 0);
    }
}

TEST_F(NewOrderDialog, UncheckingTheStopAfterARefusalSendsTheOrderWithoutOne)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    dlg->chbStop->setChecked(true);
    dlg->edtStop->setValue(4.99); // one point short of the least distance
    clickAt(dlg->sPanel3);
    // Without this refusal the rest would prove nothing, hence the assertion.
    ASSERT_TRUE(isRed(dlg->edtStop));
    dlg->chbStop->setChecked(false);
    EXPECT_FALSE(dlg->edtStop->isEnabled());
    clickAt(dlg->sPanel3);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].Stop, 0);
}

// The kind of a pending order comes from comparing the entry with the market, not from the type
// combo. A sell is EL above the bid and ES at or below it; a buy is EL at or below the ask and ES
// above it. BuildOrder() is called directly, so entries too close to the market can be tried
// without the distance check stopping them.
TEST_F(NewOrderDialog, PendingKindFollowsTheEntryPrice)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    struct Case
    {
        int side;
        double entry;
        const char *stype;
    };
    // The pairs sit on the edges. A sell entry equal to the bid 4892.78 is ES, whereas a buy entry
    // equal to the ask 4893.20 is EL, and one point more, 4893.21, turns it into ES.
    const Case cases[] = {{0, 4890.00, "ES"}, {0, 4895.00, "EL"}, {0, 4892.78, "ES"},
                          {1, 4892.78, "EL"}, {1, 4893.20, "EL"}, {1, 4893.21, "ES"}};
    for (const Case &c : cases) {
        dlg->edtStopLimit->setValue(c.entry);
        dlg->BuildOrder(c.side);
        EXPECT_EQ(dlg->Order().stype, c.stype) << c.side << " " << c.entry;
        // Price holds the market price of the order's side at the time of building; the entry
        // itself does not go there.
        EXPECT_DOUBLE_EQ(dlg->Order().Price, c.side == 0 ? 4892.78 : 4893.20);
        EXPECT_EQ(dlg->Order().State, 2);
    }
}

// A change of type replaces the entry price only when it lies on the wrong side of the bound for
// the new side and type. With H = 3.00 the bounds are 4895.78 for a sell limit, 4889.78 for a sell
// stop, 4890.20 for a buy limit and 4896.20 for a buy stop. A price already beyond its bound is
// the user's and stays.
TEST_F(NewOrderDialog, SideAndEntryTypeProposeAnEntryPriceOnlyWhenTheCurrentOneIsWrong)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    // H = 300 x 0.01 = 3.00; opening value bid + H.
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4895.78);
    EXPECT_EQ(dlg->edtStopLimitHint->text(), QStringLiteral("距离当前价格 3.00"));
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral(" 4892.78 / 4893.20"));

    struct Case
    {
        const char *what;
        bool sell;
        int type; // 0 limit, 1 stop
        double before;
        double after;
    };
    // Each kind has one entry that is moved and one that is kept. The last case starts at 0, which
    // is below the buy stop's bound and so becomes 4893.20 + 3.00 = 4896.20.
    const Case cases[] = {
        {"sell limit kept above", true, 0, 4900.00, 4900.00}, {"sell limit too low", true, 0, 4895.00, 4895.78},
        {"sell stop too high", true, 1, 4890.00, 4889.78},    {"sell stop kept below", true, 1, 4880.00, 4880.00},
        {"buy limit too high", false, 0, 4891.00, 4890.20},   {"buy limit kept below", false, 0, 4880.00, 4880.00},
        {"buy stop too low", false, 1, 4895.00, 4896.20},     {"buy stop kept above", false, 1, 4900.00, 4900.00},
        {"buy stop from nothing", false, 1, 0, 4896.20},
    };
    for (const Case &c : cases) {
        (c.sell ? dlg->rbSell : dlg->rbBuy)->click();
        // A click on a side puts the type back to limit, even if that side was already chosen: the
        // fourth case clicks sell again after the third has left the type on stop.
        EXPECT_EQ(dlg->cmbPendType->currentIndex(), 0) << c.what;
        // Set after the click on the side, because that click may itself move the entry price.
        dlg->edtStopLimit->setValue(c.before);
        if (c.type == 0) {
            // Only a change of type runs the proposal: come from the other type.
            const QSignalBlocker block(dlg->cmbPendType);
            // The click left the type on limit, and choosing the same entry again would signal no
            // change. The combo is therefore moved to stop with its signals blocked; the blocker
            // ends with this block, so the next change is heard.
            dlg->cmbPendType->setCurrentIndex(1);
        }
        dlg->cmbPendType->setCurrentIndex(c.type);
        EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), c.after) << c.what;
    }
}

// The bound for a buy limit is ask - H = 4893.20 - 3.00 = 4890.20, and the bound itself is
// allowed. One point closer, 4890.21, is refused: the field turns red and nothing leaves the
// dialog.
TEST_F(NewOrderDialog, APendingBuyLimitMustKeepItsDistanceFromTheAsk)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    dlg->rbBuy->click();
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4890.20); // ask - H
    dlg->edtStopLimit->setValue(4890.21);
    dlg->AdvGlowButton4->click();
    EXPECT_TRUE(isRed(dlg->edtStopLimit));
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());

    dlg->edtStopLimit->setValue(4890.20);
    // On the pending page the stop distance counts from the entry price, not from the market.
    dlg->chbStop2->setChecked(true);
    dlg->AdvGlowButton4->click();
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_FALSE(isRed(dlg->edtStopLimit));
    EXPECT_EQ(orders[0].stype, "EL");
    EXPECT_EQ(orders[0].itype, 1);
    EXPECT_DOUBLE_EQ(orders[0].OpenPrice, 4890.20);
    EXPECT_DOUBLE_EQ(orders[0].Price, 4893.20);
    EXPECT_DOUBLE_EQ(orders[0].Stop, 4885.20); // 5.00 below the entry
    EXPECT_EQ(orders[0].State, 2);
}

// The dialog takes a result only between sending an order and the first answer to it. Status 5001
// is a filled order and leads to the OK page; 5002 is a refusal whose code selects the text on the
// failed page. Both result messages, psNewOrderResult and psNewOrderResult2, are handled alike.
TEST_F(NewOrderDialog, ResultsShowTheirTextAndOnlyWhileWaiting)
{
    addText("40000", QStringLiteral("保证金不足"));
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);

    // Nothing sent yet: a result is somebody else's and is dropped.
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B1", 4893.2, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);

    // Refused with a code above 32767: the text of key "40000".
    clickAt(dlg->sPanel4);
    // The click has to reach the waiting page first, otherwise the result pushed next would be
    // dropped like the one above.
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 40000));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("保证金不足"));
    // A second result for the same order changes nothing.
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult2, "B2", 4893.2, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);

    // Back to the market page; an unknown code shows the general text.
    dlg->AdvGlowButton3->click();
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 123));
    // Code 123 has no entry in the text table, so the built-in general text is shown.
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("交易发生未知错误."));

    dlg->AdvGlowButton3->click();
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult2, "B20261217", 4893.2, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageOK);
    // The lots are units times lot scale, 10 x 0.1 = 1.00, while the price is the one from the
    // result and appears without padding to two decimals.
    EXPECT_EQ(dlg->Label26->text(), QStringLiteral("市价订单 #B20261217 \n买入 1.00 黄金 \n于价位: 4893.2 成功"));
    dlg->AdvGlowButton2->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// A language file words the result pages: an unknown code shows the file's general trading
// error (code 30000), a filled order the file's own result text; a result text whose
// placeholders do not fit gives way to the built-in one.
TEST_F(NewOrderDialog, ResultPagesAreWordedByTheTextTable)
{
    addText("30000", QStringLiteral("Unknown trading error."));
    addText("MarketBill", QStringLiteral("Market order"));
    addText("Buy", QStringLiteral("Buy"));
    // The six placeholders are filled in this order: kind of order, bill number, side, lots,
    // product name, price.
    addText("OrderDone", QStringLiteral("%s #%s: %s %s %s filled at %s"));
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 123));
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("Unknown trading error."));

    dlg->AdvGlowButton3->click();
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B7", 4893.2, 5001));
    EXPECT_EQ(dlg->Label26->text(), QStringLiteral("Market order #B7: Buy 1.00 黄金 filled at 4893.2"));

    // Two placeholders, one of them not for text, cannot take the six values. Only the layout
    // falls back to the built-in one; the words for the kind and the side still come from the
    // table, which gives the mixed text expected below.
    addText("OrderDone", QStringLiteral("%s #%d"));
    // The first dialog is still open, but the newer one is now the session's receiver, so the next
    // result goes to it.
    auto second = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(second->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B8", 4893.2, 5001));
    EXPECT_EQ(second->Label26->text(), QStringLiteral("Market order #B8 \nBuy 1.00 黄金 \n于价位: 4893.2 成功"));
}

// The result text of a pending order names side and entry type together, here a sell stop. The
// entry is the proposal bid - H = 4892.78 - 3.00 = 4889.78.
TEST_F(NewOrderDialog, APendingResultNamesTheKindOfEntry)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    dlg->rbSell->click();
    dlg->cmbPendType->setCurrentIndex(1); // stop: bid - H
    dlg->AdvGlowButton4->click();
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "P7", 4889.78, 5001));
    EXPECT_EQ(dlg->Label26->text(), QStringLiteral("委托订单 #P7 \n卖出止损 1.00 黄金 \n于价位: 4889.78 成功"));
}

// If the order cannot be sent, there is no result to wait for: the dialog goes straight to the
// failed page, is not awaiting anything, and its button leads back to the page the order came
// from.
TEST_F(NewOrderDialog, ASendFailureShowsTheSessionsTextAndLeadsBack)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    // The server is gone: the session cannot connect again to send.
    rig.peer.stopListening();
    rig.session.SetActive(false);
    // Keeps the failing attempt to connect short, since the click below returns only after it.
    rig.session.IPClient()->ConnectTimeoutMs = 300;
    dlg->rbBuy->click();
    dlg->AdvGlowButton4->click();
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_FALSE(dlg->AwaitingResult());
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("网络连接无效或操作超时网络连接无效或操作超时"));
    // The entry tabs are hidden on a result page, so the only way back is its button. Going back
    // shows both entry tabs again and hides the failed one.
    EXPECT_FALSE(dlg->PageControl1->isTabVisible(dlg->PageControl1->indexOf(dlg->tbsPend)));
    dlg->AdvGlowButton3->click();
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PagePending);
    EXPECT_TRUE(dlg->PageControl1->isTabVisible(dlg->PageControl1->indexOf(dlg->tbsMO)));
    EXPECT_FALSE(dlg->PageControl1->isTabVisible(dlg->PageControl1->indexOf(dlg->tbsFailed)));
}

// Once an order is out, Escape and close() are ignored, because closing would not take the order
// back. The button on the waiting page asks first, and only Yes closes the dialog, with Rejected
// as its result.
TEST_F(NewOrderDialog, WhileWaitingOnlyTheAnsweredQuestionCloses)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel3);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);

    pressKey(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->close());
    EXPECT_TRUE(dlg->isVisible());

    ModalDriver driver;
    // The answer is set before the click because the question is shown and answered inside
    // click(); the box is already recorded when it returns.
    driver.setBoxAnswer(QMessageBox::No);
    dlg->AdvGlowButton1->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text,
              QStringLiteral("无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口,并不会影响订单的执行"));
    EXPECT_TRUE(dlg->isVisible());

    driver.setBoxAnswer(QMessageBox::Yes);
    dlg->AdvGlowButton1->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// The session holds one result receiver, and the dialog opened last takes the place. A dialog that
// goes away may clear the entry only if it is still its own; otherwise closing the older window
// would cut the newer one off from its results.
TEST_F(NewOrderDialog, OnlyTheDialogStillRegisteredIsClearedFromTheSession)
{
    auto first = open(TfrmOrderNewDlgEx::PageMarket);
    auto second = open(TfrmOrderNewDlgEx::PageMarket);
    EXPECT_EQ(rig.session.TradeDlg(), static_cast<TTradeResultReceiver *>(second.get()));
    first.reset();
    EXPECT_EQ(rig.session.TradeDlg(), static_cast<TTradeResultReceiver *>(second.get()));
    second.reset();
    EXPECT_EQ(rig.session.TradeDlg(), nullptr);
}

// Four ways to have nothing to order: pieces of the quantity list that are no numbers, a contract
// size of 0, a lot scale of 0, and an unknown symbol. In the last three a click on the buy panel
// must send nothing; the final check covers those clicks together.
TEST_F(NewOrderDialog, NothingIsOfferedOrSentWithoutALotScaleOrAContractSize)
{
    rig.company.QtyList = "5;x;20";
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        ASSERT_EQ(dlg->cmbQty->count(), 2); // the piece that is no number is skipped
        // At a lot scale of 0.1 the piece 5 reads as 0.5 lots, while Units() still returns 5.
        EXPECT_EQ(dlg->cmbQty->itemText(0), QStringLiteral("0.5"));
        EXPECT_EQ(dlg->cmbQty->Units(), 5);
    }
    product("XAUUSD").DAmount = 0;
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        EXPECT_EQ(dlg->cmbQty->count(), 0);
        clickAt(dlg->sPanel4);
        EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);
    }
    // The contract size is put back so that the missing lot scale alone empties the list.
    product("XAUUSD").DAmount = 100;
    rig.customer.UnitSize = 0;
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        EXPECT_EQ(dlg->cmbQty2->count(), 0);
        clickAt(dlg->sPanel4);
    }
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket, "NOSUCH");
        EXPECT_TRUE(dlg->Label10->text().isEmpty());
        clickAt(dlg->sPanel4);
    }
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());
}

// The margin is a division by the leverage. For a leverage of 0 it is left at 0 instead of being
// divided, and the rest of the order is built as usual.
TEST_F(NewOrderDialog, AnAccountWithoutLeverageIsChargedNoMargin)
{
    rig.customer.Leverage = 0;
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    dlg->BuildOrder(1);
    EXPECT_EQ(dlg->Order().usedMrg, 0);
    EXPECT_EQ(dlg->Order().Amount, 100);
}

// A tick is taken only if its symbol is the dialog's, compared without regard to case: EURUSD
// changes nothing, xauusd refreshes the quote, the high and the low.
TEST_F(NewOrderDialog, TicksOfItsOwnSymbolRefreshThePrices)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    TTickRec t;
    t.SetSymbol("EURUSD");
    t.Bid = 1.1;
    t.Ask = 1.2;
    dlg->HandleTick(nullptr, t);
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral(" 4892.78 / 4893.20"));

    t.SetSymbol("xauusd");
    t.Bid = 4900.5;
    t.Ask = 4901;
    t.High = 4950;
    t.Low = 4800.25;
    dlg->HandleTick(nullptr, t);
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral(" 4900.50 / 4901.00"));
    // The price is split over two labels, the last two digits in the second one. 4900.5 is first
    // brought to the product's two decimals, hence 50 and not 5.
    EXPECT_EQ(dlg->Label10->text() + QLatin1Char('|') + dlg->Label15->text(), QStringLiteral("4900.|50"));
    EXPECT_EQ(dlg->Label18->text() + QLatin1Char('|') + dlg->Label19->text(), QStringLiteral("4901.|00"));
    EXPECT_EQ(dlg->Label17->text(), QStringLiteral("4950.00"));
    EXPECT_EQ(dlg->Label21->text(), QStringLiteral("4800.25"));
    // The entry price stays as it was.
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4895.78);
}

// The page given at opening is only the starting point: the tab the user has clicked decides
// between a market and a pending order. A sell at 4896.00 lies above bid + H = 4895.78, so it
// passes the check and goes out as EL.
TEST_F(NewOrderDialog, TheTabOnScreenDecidesTheKindOfOrder)
{
    // Opened on one page, the user clicks the other tab: the order is the one of that page.
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        clickTab(dlg->PageControl1, dlg->PageControl1->indexOf(dlg->tbsPend));
        ASSERT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsPend);
        dlg->rbSell->click();
        typeInto(dlg->edtStopLimit, QStringLiteral("4896.00"));
        QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
        const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
        ASSERT_EQ(orders.size(), 1);
        EXPECT_EQ(orders[0].stype, "EL");
        EXPECT_EQ(orders[0].State, 2);
        EXPECT_EQ(orders[0].itype, 0);
        EXPECT_DOUBLE_EQ(orders[0].OpenPrice, 4896.00);
    }
    // Clears the first half's order, so the second half can again expect exactly one.
    rig.peer.clearReceived();
    {
        auto dlg = open(TfrmOrderNewDlgEx::PagePending);
        clickTab(dlg->PageControl1, dlg->PageControl1->indexOf(dlg->tbsMO));
        clickAt(dlg->sPanel4);
        const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
        ASSERT_EQ(orders.size(), 1);
        EXPECT_EQ(orders[0].stype, "MO");
        EXPECT_EQ(orders[0].State, 1);
        EXPECT_DOUBLE_EQ(orders[0].OpenPrice, 4893.20);
        // A refusal leads back to the page of the order that was refused.
        ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 7));
        QTest::mouseClick(dlg->AdvGlowButton3, Qt::LeftButton);
        EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsMO);
    }
}

// Covers text that is still being edited when the order is submitted. If the dialog used the last
// committed value, the proposed 5.00 would go out instead of the typed 7.00.
TEST_F(NewOrderDialog, TheTypedStopIsTheStopSent)
{
    // Typed, neither Enter nor a change of focus: the field shows it, so it is what goes out.
    struct Case
    {
        int page;
        double expected;
    };
    // Buy: 7.00 below the bid on the market page, below the entry 4880.00 on the pending page.
    const Case cases[] = {{TfrmOrderNewDlgEx::PageMarket, 4885.78}, {TfrmOrderNewDlgEx::PagePending, 4873.00}};
    int expectedSent = 0;
    for (const Case &c : cases) {
        auto dlg = open(c.page);
        const bool market = c.page == TfrmOrderNewDlgEx::PageMarket;
        if (!market) {
            dlg->rbBuy->click();
            // Far enough below the bound of 4890.20 that the entry passes, so the test turns on
            // the stop alone.
            typeInto(dlg->edtStopLimit, QStringLiteral("4880.00"));
        }
        QTest::mouseClick(market ? dlg->chbStop : dlg->chbStop2, Qt::LeftButton);
        typeInto(market ? dlg->edtStop : dlg->edtStop2, QStringLiteral("7.00"));
        if (market)
            clickAt(dlg->sPanel4);
        else
            QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
        const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, ++expectedSent);
        ASSERT_EQ(orders.size(), expectedSent) << c.page;
        EXPECT_DOUBLE_EQ(orders.last().Stop, c.expected) << c.page;
    }
}

// Text that cannot be a price of this product stops the order with a message naming the field. The
// field keeps the text and turns red, so the user can see and correct it; it is not trimmed,
// rounded or read as 0.
TEST_F(NewOrderDialog, FieldTextThatIsNoPriceIsRefusedByName)
{
    const struct
    {
        const char *what;
        QString text;
    } cases[] = {
        {"exponent", QStringLiteral("1e300")},
        {"beyond any price", QStringLiteral("999999999999999")},
        {"emptied", QString()},
        {"two points", QStringLiteral("5.0.0")},
        {"negative", QStringLiteral("-5")},
        {"more decimals than the product", QStringLiteral("5.001")},
        {"letters", QStringLiteral("abc")},
    };
    for (const auto &c : cases) {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
        typeInto(dlg->edtStop, c.text);
        EXPECT_EQ(dlg->edtStop->text(), c.text) << c.what; // kept as typed, nothing dropped
        // A new driver per round starts with no recorded boxes, so exactly one is expected each
        // time.
        ModalDriver driver;
        clickAt(dlg->sPanel4);
        ASSERT_EQ(driver.boxes.size(), 1) << c.what;
        EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"止损\" 的数值无效,订单未发送")) << c.what;
        EXPECT_TRUE(isRed(dlg->edtStop)) << c.what;
        EXPECT_EQ(dlg->edtStop->text(), c.text) << c.what;
        EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket) << c.what;
    }
    // The entry price of the pending page likewise, by its own name.
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    dlg->rbBuy->click();
    typeInto(dlg->edtStopLimit, QString());
    ModalDriver driver;
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"委托价\" 的数值无效,订单未发送"));
    // Counts over the whole test: none of the refused texts, on either page, led to an order.
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());
}

// After the first submit, further clicks and even a direct call of Submit() do nothing until the
// result arrives. This keeps one click from becoming two orders.
TEST_F(NewOrderDialog, OneOrderPerClickUntilItsResult)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    clickAt(dlg->sPanel3); // hidden by now, but a second click must do nothing in any case
    dlg->Submit(0);
    EXPECT_FALSE(dlg->sPanel3->isEnabled());
    EXPECT_FALSE(dlg->sPanel4->isEnabled());
    EXPECT_FALSE(dlg->AdvGlowButton4->isEnabled());
    ASSERT_EQ(sent(TClientTrading::rqNewOrder, 1).size(), 1);
    TestPeer::pump(200); // time for a second order to arrive, if one had left
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder);
    ASSERT_EQ(orders.size(), 1);
    // The one order is the buy of the first click, not the sell tried after it. The result text
    // further down also still speaks of a buy, so the ignored calls did not overwrite the order
    // kept for it.
    EXPECT_EQ(orders[0].itype, 1);

    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B5", 4893.2, 5001));
    EXPECT_EQ(dlg->Label26->text(), QStringLiteral("市价订单 #B5 \n买入 1.00 黄金 \n于价位: 4893.2 成功"));
    EXPECT_TRUE(dlg->sPanel4->isEnabled());
}

// A refusal must lift the block set by the first submit, or the dialog could not be used again
// after going back. The second order is a sell, which tells it apart from the refused buy.
TEST_F(NewOrderDialog, ARefusalOpensTheFieldsAgainForTheNextOrder)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 7));
    QTest::mouseClick(dlg->AdvGlowButton3, Qt::LeftButton);
    clickAt(dlg->sPanel3);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 2);
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[1].itype, 0);
}

// The amount is worked out in a wider type than the record's field and compared before it is
// stored. At a lot scale of 0.1 one unit is 10000000, so 30000 units exceed the 32-bit limit of
// 2147483647 and are refused, while a single unit fits and is sent.
TEST_F(NewOrderDialog, AnAmountBeyondTheRecordsFieldIsRefusedByTheQuantitysName)
{
    // 30000 units of 10000000 contracts: 300000000000, far past the 32-bit amount.
    rig.company.QtyList = "1;30000";
    product("XAUUSD").DAmount = 100000000;
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    chooseUnits(dlg->cmbQty, 30000);
    EXPECT_EQ(dlg->edtAmount->text(), QStringLiteral("300000000000"));
    // A leading minus would show that the worth had been computed from an overflowed amount.
    EXPECT_FALSE(dlg->sEdit1->text().startsWith(QLatin1Char('-')));
    ModalDriver driver;
    clickAt(dlg->sPanel4);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"数量(手)\" 的数值无效,订单未发送"));
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());

    chooseUnits(dlg->cmbQty, 1);
    clickAt(dlg->sPanel4);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].Amount, 10000000);
}

// The bound for a sell limit lies above the market and that for a buy limit below it, so after a
// change of side the old entry is on the wrong side and is replaced. 4890.20 is below 4895.78 and
// is raised; back on buy, 4895.78 is above 4890.20 and is lowered.
TEST_F(NewOrderDialog, ChoosingTheOtherSideMovesTheEntryPriceToItsSide)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4890.20); // ask - H
    QTest::mouseClick(dlg->rbSell, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4895.78); // raised to bid + H
    QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4890.20);
}

// Silence does not mean refusal: the order may have been filled. After the time-out the dialog
// therefore says that the result is unknown and asks the server to send the account's lists again,
// so the position, if there is one, becomes visible.
TEST_F(NewOrderDialog, AnOrderWhoseResultNeverComesEndsAsUnknownAndTheListsAreAskedFor)
{
    // A connected server that stays silent: the wait ends after the session's time-out.
    rig.session.Timeout = 300;
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
    EXPECT_TRUE(TestPeer::waitUntil([&] { return dlg->CurrentPage() == TfrmOrderNewDlgEx::PageFailed; }, 3000));
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("订单结果未知,请查看持仓"));
    EXPECT_FALSE(dlg->AwaitingResult());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !rig.received(TClientTrading::rqRequestRefresh).isEmpty(); }, 3000));
    EXPECT_EQ(rig.received(TClientTrading::rqRequestRefresh).first().payload, QByteArray("C1001"));
    // A late result is no longer this order's.
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B1", 4893.2, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
}

// The time-out of a minute is far longer than the 3 seconds waited below, so reaching the failed
// page in time can only come from the dropped connection. The wording is taken from the text table
// when it has one.
TEST_F(NewOrderDialog, ADroppedConnectionEndsTheWaitAtOnce)
{
    rig.session.Timeout = 60000;
    addText("OrderResultUnknown", QStringLiteral("结果未知"));
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel3);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
    rig.peer.dropConnections();
    EXPECT_TRUE(TestPeer::waitUntil([&] { return dlg->CurrentPage() == TfrmOrderNewDlgEx::PageFailed; }, 3000));
    EXPECT_EQ(dlg->Label27->text(), QStringLiteral("结果未知"));
    // The user can leave; Escape works again.
    pressKey(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
}

// On a result page Enter stands for the page's button: back to the entry page after a refusal,
// closed with Accepted after a success. On the entry page it must not submit, or a second Enter
// pressed by habit would place an order.
TEST_F(NewOrderDialog, EnterPressesTheOKButtonOfAResultPage)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 7));
    pressKey(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);
    // Enter on the entry page sends nothing.
    pressKey(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(sent(TClientTrading::rqNewOrder).size(), 1);
    EXPECT_TRUE(dlg->isVisible());

    clickAt(dlg->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B2", 4893.2, 5001));
    pressKey(dlg.get(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// A label that guesses its format would treat this name as rich text and try to load the image it
// refers to. The image path is a FIFO, so such a load shows up as a reader waiting on it. Both
// places that show the name, the header and the OK page, are drawn to give a load the chance to
// happen.
TEST_F(NewOrderDialog, AProductNameWithMarkupIsShownAsItStandsAndLoadsNothing)
{
    ScratchDir dir;
    const QByteArray fifo = QFile::encodeName(dir.file("trap"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A reader stuck on the FIFO would hang the test: a watchdog opens its writing end (which
    // succeeds only while a reader waits), so the reader is freed and the fault recorded.
    std::atomic<bool> done{false}, opened{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !done; ++i) {
            // Opened for writing without blocking, a FIFO with no reader fails at once, so a
            // descriptor here proves that something is reading it. The loop runs up to 400 rounds
            // of 10 ms, about 4 seconds.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const QString name = QStringLiteral("<img src=\"%1\">").arg(QString::fromLocal8Bit(fifo));
    product("XAUUSD").sName = ToGbk(name);
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        dlg->grab();
        EXPECT_EQ(dlg->Label1->text(), name);
        EXPECT_EQ(dlg->Label1->textFormat(), Qt::PlainText);
        clickAt(dlg->sPanel4);
        ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B3", 4893.2, 5001));
        dlg->grab();
        EXPECT_TRUE(dlg->Label26->text().contains(name));
    }
    // Set before join(), which would otherwise wait until the watchdog has used up its rounds. The
    // flag for a seen reader is read after the join, when it can no longer change.
    done = true;
    watchdog.join();
    EXPECT_FALSE(opened);
}

// Each page as a picture in the artefacts, and each picture shows its prices and messages.
TEST_F(NewOrderDialog, PicturesOfEveryPage)
{
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    dlg->chbStop->setChecked(true);
    QImage picture = grab(dlg.get(), "new-market");
    ExpectTextDrawn(picture, dlg.get(), dlg->Label10, QStringLiteral("4892."));
    ExpectTextDrawn(picture, dlg.get(), dlg->Label15, QStringLiteral("78"));
    ExpectTextDrawn(picture, dlg.get(), dlg->Label18, QStringLiteral("4893."));
    ExpectTextDrawn(picture, dlg.get(), dlg->Label19, QStringLiteral("20"));
    // ShowPage() switches pages without an order being sent, so the result pages can be drawn
    // without a server answer.
    dlg->ShowPage(TfrmOrderNewDlgEx::PagePending);
    picture = grab(dlg.get(), "new-pending");
    ExpectTextDrawn(picture, dlg.get(), dlg->lblTickCaption, QStringLiteral(" 4892.78 / 4893.20"));
    // The price field is a composite widget; its text is drawn by the line edit inside it.
    ExpectTextDrawn(picture, dlg.get(), dlg->edtStopLimit->findChild<QLineEdit *>(), QStringLiteral("4895.78"));
    dlg->ShowPage(TfrmOrderNewDlgEx::PageWaiting);
    picture = grab(dlg.get(), "new-waiting");
    ExpectTextDrawn(picture, dlg.get(), dlg->findChild<QLabel *>(QStringLiteral("lblWaiting1")),
                    QStringLiteral("请等待,订单正在处理..."));
    dlg->ShowPage(TfrmOrderNewDlgEx::PageFailed, QStringLiteral("交易发生未知错误."));
    picture = grab(dlg.get(), "new-failed");
    ExpectTextDrawn(picture, dlg.get(), dlg->Label27, QStringLiteral("交易发生未知错误."));
    // No result was received here, so the text that one would have produced is filled in by hand.
    dlg->Label26->setText(QStringLiteral("市价订单 #B1 \n买入 0.10 黄金 \n于价位: 4893.2 成功"));
    dlg->ShowPage(TfrmOrderNewDlgEx::PageOK);
    picture = grab(dlg.get(), "new-ok");
    ExpectTextDrawn(picture, dlg.get(), dlg->Label26,
                    QStringLiteral("市价订单 #B1 \n买入 0.10 黄金 \n于价位: 4893.2 成功"));
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsOK);
}

} // namespace

// Names from the server cannot widen the dialog: a product named 20,000 times "黄金" and a long
// account id are cut at their labels' widths with the whole name as the tool tip, and the dialog
// opens as wide as it does for a short name.
TEST_F(NewOrderDialog, LongNamesAreCutAtTheLabelsAndTheDialogKeepsItsWidth)
{
    // Width of the dialog with the short name, taken first as the measure for the long one.
    int designWidth = 0;
    {
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        // Lets pending layout events run, so the width read next is the final one.
        QCoreApplication::processEvents();
        designWidth = dlg->width();
        EXPECT_EQ(dlg->Label1->text(), QStringLiteral("黄金"));
        EXPECT_TRUE(dlg->Label1->toolTip().isEmpty()) << "a name that fits needs no tool tip";
    }
    // 40000 characters. The name goes into the product in GBK, the encoding in which the record
    // holds it.
    const QString name = QStringLiteral("黄金").repeated(20000);
    product("XAUUSD").sName = ToGbk(name);
    rig.customer.CustId = QByteArray(5000, '8');
    auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->width(), designWidth);
    EXPECT_LE(dlg->width(), 1280);
    // U+2026 is the ellipsis that marks a cut text; the label keeps the beginning of the name and
    // the tool tip carries the whole.
    EXPECT_TRUE(dlg->Label1->text().endsWith(QChar(0x2026))) << dlg->Label1->text().left(20).toStdString();
    EXPECT_TRUE(dlg->Label1->text().startsWith(QStringLiteral("黄金黄金")));
    EXPECT_EQ(dlg->Label1->toolTip(), name);
    EXPECT_LE(dlg->Label1->width(), dlg->width());
    for (QLabel *account : {dlg->Label5, dlg->Label23}) {
        EXPECT_TRUE(account->text().endsWith(QChar(0x2026)));
        EXPECT_EQ(account->toolTip(), QString(5000, u'8'));
    }
}
