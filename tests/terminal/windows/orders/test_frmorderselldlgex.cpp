// The close and modify dialog of an open position, against a trading session on loopback.
#include "public/tickrec.h"
#include "terminal/windows/orders/frmorderselldlgex.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/orders/orderfixture.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vlmtest;

namespace {

// Fixture for closing and modifying a position. It adds EURUSD beside gold and puts positions
// straight into the session's list, where PrepareClose() and PrepareModify() look them up by id. A
// close sends an order and learns its result from a later push, as in the new-order dialog; a
// modify sends a request and waits for the answer to that same request.
class CloseModifyDialog : public OrderDialogTest
{
protected:
    void SetUp() override
    {
        OrderDialogTest::SetUp();
        // Starts from gold and overrides what the tests depend on. 20 points of 0.0001 make a
        // least distance of 0.0020 for stop and limit.
        TProductItem eur = gold();
        eur.Symbol = "EURUSD";
        eur.sName = ToGbk(QStringLiteral("欧元美元"));
        eur.Digit = 4;
        eur.dUnit = 0.0001;
        eur.DAmount = 100000;
        eur.Bid = 1.1000;
        eur.Ask = 1.1002;
        eur.StopPips = 20;
        eur.LimitPips = 20;
        addProduct(eur);
    }

    // An open position of Qty quantity units (10000 each at a lot scale of 0.1).
    TCustBillItem &addPosition(const QByteArray &id, int side, int qty, int closedQty = 0)
    {
        // The item stays in the rig's list and a reference to it is returned, so a test can still
        // change the stop or the floating result of the same position the dialog looks at.
        TCustBillItem *b = rig.bills.Add();
        b->BillId = id;
        b->State = 1;
        b->Symbol = "EURUSD";
        b->itype = side;
        b->CustId = "C1001";
        b->stype = "MO";
        b->Qty = qty;
        b->CloseQty = closedQty;
        b->UnitSize = 10000;
        // Amounts follow from the units: 5 units are 50000, and 2 of them closed are 20000.
        b->Amount = qty * 10000;
        b->CloseAmount = closedQty * 10000;
        b->OpenPrice = 1.0950;
        b->MTMpl = 25.5;
        return *b;
    }

    TDialogPtr<TfrmOrderSellDlgEx> openClose(const QByteArray &id)
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
        // EXPECT and not ASSERT, because an assertion that returns cannot be used in a function
        // with a return value. A failed preparation is reported, and the window is shown all the
        // same.
        EXPECT_TRUE(dlg->PrepareClose(id));
        dlg->show();
        return dlg;
    }

    TDialogPtr<TfrmOrderSellDlgEx> openModify(const QByteArray &id)
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
        EXPECT_TRUE(dlg->PrepareModify(id));
        dlg->show();
        return dlg;
    }

    // Prepares the peer's answer to the next modify requests, so it has to be called before the
    // button is clicked. With a delay a test can act while the dialog is still waiting.
    void answerModify(qint16 status, quint16 error = 0, int delayMs = 0)
    {
        rig.peer.answer(TClientTrading::rqModifyOrder,
                        TradeAnswer::reply(TClientTrading::rpOk, orderResult("", 0, status, error), delayMs));
    }
};

// Takes the page instead of an index, so the tests do not depend on the order of the tabs.
void clickTab(QTabWidget *tabs, QWidget *page)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
}

// The field's text replaced by typing, without Enter and without leaving the field.
void typeInto(TPriceField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// P1 is in the list, so it is the unknown id P2 that makes both preparations fail, not an empty
// list. A failed preparation must not leave the dialog registered for trade results.
TEST_F(CloseModifyDialog, APositionThatIsNotOpenOpensNoWindow)
{
    addPosition("P1", 1, 5);
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
    EXPECT_FALSE(dlg->PrepareClose("P2"));
    EXPECT_FALSE(dlg->PrepareModify("P2"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(rig.session.TradeDlg(), nullptr);
    // The entry points of the main window return at once.
    EXPECT_FALSE(TfrmOrderSellDlgEx::OpenClose(nullptr, "P2"));
    EXPECT_FALSE(TfrmOrderSellDlgEx::OpenModify(nullptr, "P2"));
}

// The modify gets its answer directly and leaves the session's receiver alone; opening it must not
// take results away from another dialog. The close needs pushed results and registers when it
// opens.
TEST_F(CloseModifyDialog, OpeningShowsThePositionAndOnlyTheCloseRegistersForResults)
{
    addPosition("P1", 1, 5);
    {
        auto dlg = openModify("P1");
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Order # P1"));
        EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsUpdate);
        EXPECT_EQ(rig.session.TradeDlg(), nullptr);
    }
    auto dlg = openClose("P1");
    EXPECT_EQ(rig.session.TradeDlg(), static_cast<TTradeResultReceiver *>(dlg.get()));
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsCT);
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("欧元美元"));
    EXPECT_EQ(dlg->sEdit2->text(), QStringLiteral("P1"));
    EXPECT_EQ(dlg->sEdit1->text(), QStringLiteral("25.50"));
    EXPECT_EQ(dlg->sEdit5->text(), QStringLiteral("1.0950"));
    EXPECT_EQ(dlg->cmbBS->currentText(), QStringLiteral("买入"));
    // A buy closes at the bid.
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral("1.1000"));
    // With four decimals the split also falls before the last two digits: 1.1000 becomes 1.10 and
    // 00.
    EXPECT_EQ(dlg->Label10->text() + QLatin1Char('|') + dlg->Label15->text(), QStringLiteral("1.10|00"));
    EXPECT_TRUE(dlg->AdvPanel2->styleSheet().contains(QColor(74, 185, 2).name()));
}

// Of 5 units 2 are closed already, so 3 remain. No larger quantity is offered, and the whole
// remainder is the first choice: 3 x 10000 = 30000, or 0.3 lots.
TEST_F(CloseModifyDialog, QuantitiesStopAtTheOpenPartOfThePosition)
{
    addPosition("P1", 0, 5, 2);
    auto dlg = openClose("P1");
    ASSERT_GT(dlg->cmbQty->count(), 0);
    for (int i = 0; i < dlg->cmbQty->count(); ++i)
        EXPECT_LE(dlg->cmbQty->itemData(i).toInt(), 3) << i;
    EXPECT_EQ(dlg->cmbQty->Units(), 3);
    EXPECT_EQ(dlg->cmbQty->currentText(), QStringLiteral("0.3"));
    EXPECT_EQ(dlg->edtAmount->text(), QStringLiteral("30000"));
    EXPECT_TRUE(dlg->AdvPanel2->styleSheet().contains(QColor(255, 11, 0).name()));
}

// The close order is a copy of the position turned round. It takes the other side and the kind CT,
// points to the position through RefBillId, and has its own id, FId and closed quantities emptied,
// so it does not look like the position itself.
TEST_F(CloseModifyDialog, TheCloseOrderOfABuyRefersToThePositionFromTheOtherSide)
{
    addPosition("P1", 1, 5);
    auto dlg = openClose("P1");
    dlg->cmbQty->setCurrentIndex(dlg->cmbQty->findData(2));
    EXPECT_EQ(dlg->edtAmount->text(), QStringLiteral("20000"));
    clickAt(dlg->Label15);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqCloseOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    const TCustBillItem &o = orders[0];
    EXPECT_EQ(o.itype, 0);
    EXPECT_EQ(o.stype, "CT");
    EXPECT_TRUE(o.BillId.isEmpty());
    EXPECT_EQ(o.FId, 0);
    EXPECT_EQ(o.RefBillId, "P1");
    EXPECT_EQ(o.Qty, 2);
    EXPECT_EQ(o.Amount, 20000);
    EXPECT_EQ(o.CloseQty, 0);
    EXPECT_EQ(o.CloseAmount, 0);
    EXPECT_EQ(o.Symbol, "EURUSD");
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting);
}

// The proposal is the bound itself, measured from the price at which the position would close. A
// buy closes at the bid: stop 1.1000 - 0.0020 = 1.0980, limit 1.1020. A sell closes at the ask:
// stop 1.1002 + 0.0020 = 1.1022, limit 1.0982.
TEST_F(CloseModifyDialog, CheckingAnEmptyBoxProposesTheNearestAllowedPrice)
{
    struct Case
    {
        int side;
        bool stop;
        double proposed;
    };
    // Bid 1.1000, ask 1.1002, 20 points either way.
    const Case cases[] = {{1, true, 1.0980}, {1, false, 1.1020}, {0, true, 1.1022}, {0, false, 1.0982}};
    for (const Case &c : cases) {
        // The same id is used in each round, so the old position has to go first or the lookup
        // could find it.
        rig.bills.Clear();
        addPosition("P1", c.side, 5);
        auto dlg = openModify("P1");
        (c.stop ? dlg->chbStop : dlg->chbLimit)->setChecked(true);
        EXPECT_DOUBLE_EQ((c.stop ? dlg->edtStop : dlg->edtLimit)->value(), c.proposed) << c.side << c.stop;
        EXPECT_TRUE((c.stop ? dlg->edtStop : dlg->edtLimit)->isEnabled());
    }
}

// With nothing changed, the button acts as a cancel: the dialog closes with Rejected and no
// request leaves. The bounds are not checked first, otherwise a stop the market has moved close to
// would keep the user from leaving this way.
TEST_F(CloseModifyDialog, UnchangedValuesCancelWithoutSending)
{
    TCustBillItem &p = addPosition("P1", 1, 5);
    p.Stop = 1.0990; // closer than allowed today, but the user did not touch it
    auto dlg = openModify("P1");
    dlg->AdvGlowButton4->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());
}

// A value is checked against the market only if it differs from the position's own. The old stop
// of 1.0990 breaks today's bound of 1.0980, yet a new limit can be sent beside it unchanged;
// moving the stop to 1.0981, just 19 points from the bid, is refused.
TEST_F(CloseModifyDialog, ModifyChecksOnlyChangedValuesAgainstTheMarket)
{
    answerModify(5001);
    struct Case
    {
        const char *what;
        double stop;
        double limit;
        bool sent;
        bool stopRed;
        bool limitRed;
    };
    // Buy position with stop 1.0990 and no limit; stop <= 1.0980, limit >= 1.1020.
    const Case cases[] = {
        {"stop past the bound", 1.0981, 0, false, true, false},
        {"stop on the bound", 1.0980, 0, true, false, false},
        {"stop beyond the bound", 1.0979, 0, true, false, false},
        {"limit short of the bound", 1.0990, 1.1019, false, false, true},
        {"limit on the bound, stop unchanged", 1.0990, 1.1020, true, false, false},
        {"limit beyond the bound", 1.0990, 1.1021, true, false, false},
        {"stop removed", 0, 0, true, false, false},
    };
    int expectedSent = 0;
    for (const Case &c : cases) {
        rig.bills.Clear();
        addPosition("P1", 1, 5).Stop = 1.0990;
        auto dlg = openModify("P1");
        // The boxes are set before the values, because ticking an empty one fills in a proposal
        // that would otherwise overwrite the case's own price. A value of 0 unticks the box, which
        // is how a stop is removed.
        dlg->chbStop->setChecked(c.stop != 0);
        dlg->edtStop->setValue(c.stop);
        dlg->chbLimit->setChecked(c.limit != 0);
        dlg->edtLimit->setValue(c.limit);
        dlg->AdvGlowButton4->click();
        EXPECT_EQ(dlg->edtStop->TextColor() == clRed, c.stopRed) << c.what;
        EXPECT_EQ(dlg->edtLimit->TextColor() == clRed, c.limitRed) << c.what;
        if (c.sent)
            ++expectedSent;
        // After a refusal the count must be unchanged; after a sent request it is one higher and
        // the newest is the last.
        const QList<TCustBillItem> orders = sent(TClientTrading::rqModifyOrder, expectedSent);
        ASSERT_EQ(orders.size(), expectedSent) << c.what;
        // The dialog closes exactly when the change was accepted and stays open for a correction
        // otherwise.
        EXPECT_EQ(dlg->isVisible(), !c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.what;
            EXPECT_EQ(orders.last().BillId, "P1");
            EXPECT_DOUBLE_EQ(orders.last().Stop, c.stop) << c.what;
            EXPECT_DOUBLE_EQ(orders.last().Limit, c.limit) << c.what;
        }
    }
}

// The server's refusal appears in a message box instead of a result page. The dialog stays open,
// and its button must be enabled again so that another attempt is possible.
TEST_F(CloseModifyDialog, ARefusedModifyIsReportedAndTheDialogStays)
{
    addPosition("P1", 1, 5);
    answerModify(5002, 123);
    auto dlg = openModify("P1");
    dlg->chbStop->setChecked(true);
    ModalDriver driver;
    dlg->AdvGlowButton4->click();
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].title, QStringLiteral("信息"));
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("交易发生未知错误."));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->AdvGlowButton4->isEnabled());
}

// The server may remove the position from the list before the result of the close arrives. The
// dialog has to work from its own copy by then; reaching for the list item would find nothing.
TEST_F(CloseModifyDialog, AResultAfterThePositionLeftTheListIsToldFromTheCopy)
{
    addPosition("P1", 1, 5);
    auto dlg = openClose("P1");
    // Not waiting yet: dropped.
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "C0", 1.1, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageClose);

    dlg->cmbQty->setCurrentIndex(dlg->cmbQty->findData(2));
    clickAt(dlg->sPanel3);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting);
    // The server closes the position and pushes a list without it.
    ASSERT_TRUE(rig.push(TClientTrading::psBillsReplace, encodeList<TCustBills, TCustBillItem>({})));
    ASSERT_EQ(rig.bills.Count(), 0);
    TTickRec t;
    t.SetSymbol("EURUSD");
    dlg->HandleTick(nullptr, t);
    // The tick finds no position any more, so the last known floating result stays on display.
    EXPECT_EQ(dlg->sEdit1->text(), QStringLiteral("25.50"));

    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult2, "C9", 1.1, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageOK);
    // The text joins the position, 5 units = 0.50 lots opened at 1.095, with the part just closed,
    // 2 units = 0.20 lots at the result's price of 1.1.
    EXPECT_EQ(dlg->Label11->text(),
              QStringLiteral("市价订单 #C9 \n买入 0.50 欧元美元 于价位: 1.095 成功\n平仓 0.20 于价位 1.1"));
}

// While waiting, Escape is ignored. The refusal then shows the table's text for its code, and the
// button leads back to the close page for another attempt.
TEST_F(CloseModifyDialog, ARefusedCloseLeadsBackToTheClosePage)
{
    addText("30001", QStringLiteral("市场已关闭"));
    addPosition("P1", 0, 5);
    auto dlg = openClose("P1");
    clickAt(dlg->sPanel3);
    pressKey(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "", 0, 5002, 30001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageFailed);
    EXPECT_EQ(dlg->Label26->text(), QStringLiteral("市场已关闭"));
    dlg->AdvGlowButton2->click();
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageClose);
}

// A dialog opened for modifying is not registered for results, so the close has to register it
// when it sends; otherwise the waiting page would stay up although the answer came. Destroying the
// dialog clears the entry again.
TEST_F(CloseModifyDialog, AClosingStartedFromTheModifyPageStillGetsItsResult)
{
    addPosition("P1", 1, 5);
    auto dlg = openModify("P1");
    ASSERT_EQ(rig.session.TradeDlg(), nullptr);
    dlg->ShowPage(TfrmOrderSellDlgEx::PageClose); // the user turns to the other tab
    clickAt(dlg->sPanel3);
    ASSERT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting);
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "C1", 1.1, 5001));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageOK);
    dlg.reset();
    EXPECT_EQ(rig.session.TradeDlg(), nullptr);
}

TEST_F(CloseModifyDialog, TicksRefreshTheClosingPriceAndTheFloatingResult)
{
    TCustBillItem &p = addPosition("P1", 0, 5);
    auto dlg = openClose("P1");
    // The tick below carries no prices, so the new figures can only come from the product and the
    // position. The position is a sell, hence its closing price is the ask.
    product("EURUSD").Ask = 1.1013;
    p.MTMpl = -12.25;
    TTickRec t;
    t.SetSymbol("GBPUSD"); // any symbol's tick refreshes
    dlg->HandleTick(nullptr, t);
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral("1.1013"));
    EXPECT_EQ(dlg->sEdit1->text(), QStringLiteral("-12.25"));
}

// The closing side is worked out from the position when the order is built, also if the dialog was
// opened for modifying.
TEST_F(CloseModifyDialog, TheCloseTabClickedOnTheModifyDialogClosesFromTheOtherSide)
{
    struct Case
    {
        int side;
        int closingSide;
    };
    const Case cases[] = {{0, 1}, {1, 0}}; // a sell closes with a buy, a buy with a sell
    int expectedSent = 0;
    for (const Case &c : cases) {
        rig.bills.Clear();
        addPosition("P1", c.side, 5);
        auto dlg = openModify("P1");
        clickTab(dlg->PageControl1, dlg->tbsCT);
        clickAt(dlg->sPanel3);
        const QList<TCustBillItem> orders = sent(TClientTrading::rqCloseOrder, ++expectedSent);
        ASSERT_EQ(orders.size(), expectedSent) << c.side;
        EXPECT_EQ(orders.last().itype, c.closingSide) << c.side;
        EXPECT_EQ(orders.last().RefBillId, "P1");
        EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting);
        // One close per click.
        dlg->CloseAtMarket();
        // The direct second call while waiting adds nothing to the list.
        EXPECT_EQ(sent(TClientTrading::rqCloseOrder).size(), expectedSent);
        EXPECT_FALSE(dlg->sPanel3->isEnabled());
        ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "C1", 1.1, 5001));
    }
}

TEST_F(CloseModifyDialog, TheTypedLimitIsTheLimitSent)
{
    addPosition("P1", 1, 5);
    answerModify(5001);
    auto dlg = openModify("P1");
    QTest::mouseClick(dlg->chbLimit, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->edtLimit->value(), 1.1020);
    typeInto(dlg->edtLimit, QStringLiteral("1.1090"));
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqModifyOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_DOUBLE_EQ(orders[0].Limit, 1.1090);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// A price is proposed only into an empty field. Unticking keeps the text, so ticking again must
// bring back 1.0950 and not the proposal of 1.0980.
TEST_F(CloseModifyDialog, ReCheckingTheStopKeepsTheStopTheUserTyped)
{
    addPosition("P1", 1, 5);
    answerModify(5001);
    auto dlg = openModify("P1");
    QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
    typeInto(dlg->edtStop, QStringLiteral("1.0950"));
    QTest::keyClick(dlg->edtStop, Qt::Key_Tab); // committed by leaving the field
    QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
    QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
    EXPECT_EQ(dlg->edtStop->text(), QStringLiteral("1.0950"));
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqModifyOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_DOUBLE_EQ(orders[0].Stop, 1.0950);
}

// An emptied field with its box still ticked is a missing price, not a wish to remove the limit;
// that is done by unticking the box. An accepting answer is prepared, so a request sent by mistake
// would close the dialog and be noticed.
TEST_F(CloseModifyDialog, AnEmptiedLimitIsRefusedByNameAndNothingIsSent)
{
    addPosition("P1", 1, 5).Limit = 1.1050;
    answerModify(5001);
    auto dlg = openModify("P1");
    typeInto(dlg->edtLimit, QString());
    ModalDriver driver;
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"止盈\" 的数值无效,订单未发送"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->edtLimit->TextColor(), clRed);
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());
}

// The modify waits for its answer inside the click, while events are still processed. Whatever the
// user does in that time must neither close the dialog nor send a second request; the accepted
// answer then closes it as usual.
TEST_F(CloseModifyDialog, EscapeCloseAndASecondClickWaitForTheModify)
{
    addPosition("P1", 1, 5);
    answerModify(5001, 0, 300);
    auto dlg = openModify("P1");
    QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
    // Tells the timer's code whether the dialog still exists, since it runs from the event loop.
    QPointer<TfrmOrderSellDlgEx> guard(dlg.get());
    bool stayed = false;
    // Fires at 100 ms, inside the 300 ms before the peer answers. If it does not run during the
    // wait or the dialog is gone, the flag stays false and the test fails.
    QTimer::singleShot(100, [&] {
        if (!guard)
            return;
        pressKey(guard, Qt::Key_Escape);
        guard->close();
        QTest::mouseClick(guard->AdvGlowButton4, Qt::LeftButton);
        guard->Modify();
        stayed = guard->isVisible() && !guard->AdvGlowButton4->isEnabled();
    });
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sent(TClientTrading::rqModifyOrder).size(), 1);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// Enter presses the button of the page on screen: on the failed page it leads back to closing, on
// the OK page it ends the dialog with Accepted. The second close in between shows that the refusal
// left the dialog usable.
TEST_F(CloseModifyDialog, EnterOnTheFailedPageLeadsBackToTheClosePage)
{
    addPosition("P1", 1, 5);
    auto dlg = openClose("P1");
    clickAt(dlg->sPanel3);
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "", 0, 5002, 7));
    pressKey(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderSellDlgEx::PageClose);
    clickAt(dlg->sPanel3);
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "C2", 1.1, 5001));
    pressKey(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// Both pages as pictures in the artefacts; the closing price and the stop are drawn.
TEST_F(CloseModifyDialog, PicturesOfTheClosingAndModifyingPages)
{
    // The position gets a stop so that the modify page has a price to draw.
    addPosition("P1", 1, 5).Stop = 1.0950;
    auto dlg = openClose("P1");
    QImage picture = grab(dlg.get(), "close-market");
    ExpectTextDrawn(picture, dlg.get(), dlg->Label10, QStringLiteral("1.10"));
    ExpectTextDrawn(picture, dlg.get(), dlg->Label15, QStringLiteral("00"));
    // The dialog was opened for closing; switching the page is enough to show the position's stop,
    // with no second preparation.
    dlg->ShowPage(TfrmOrderSellDlgEx::PageModify);
    picture = grab(dlg.get(), "close-modify");
    ExpectTextDrawn(picture, dlg.get(), dlg->edtStop->findChild<QLineEdit *>(), QStringLiteral("1.0950"));
    EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg->tbsUpdate);
}

} // namespace
