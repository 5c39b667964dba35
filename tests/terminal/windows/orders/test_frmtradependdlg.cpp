// The pending-order dialog and its trade dialog base, against a trading session on loopback.
#include "public/gbktext.h"
#include "public/log.h"
#include "public/tickrec.h"
#include "terminal/windows/orders/frmtradependdlg.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"
#include "tests/support/fifowatch.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/orders/orderfixture.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

using namespace vlmtest;

namespace {

// The fixture puts two products beside the base's gold: OIL, whose numbers give the bounds the
// tests expect, and IDLE, which is not active. A test adds an order, scripts the peer's answer if
// it needs one, and only then opens the dialog and clicks, because a submit or cancel click
// returns only once its request has ended.
class PendingOrderDialog : public OrderDialogTest
{
protected:
    void SetUp() override
    {
        OrderDialogTest::SetUp();
        // A copy of gold with State 0 differs only in its names and its state, so what the dialog
        // refuses for IDLE comes from the state alone.
        TProductItem idle = gold();
        idle.Symbol = "IDLE";
        idle.sName = "Idle";
        idle.State = 0;
        addProduct(idle);
        TProductItem oil = gold();
        oil.Symbol = "OIL";
        // Product names are held as GBK bytes, so the text is converted here and the tests compare
        // the combo with the Unicode text.
        oil.sName = ToGbk(QStringLiteral("原油"));
        oil.Digit = 2;
        oil.dUnit = 0.01;
        oil.Bid = 101.00;
        oil.Ask = 101.05;
        // Distances count in units of dUnit: 30 × 0.01 = 0.30 for the stop and 20 × 0.01 = 0.20
        // for the limit.
        oil.StopPips = 30;
        oil.LimitPips = 20;
        addProduct(oil);
    }

    // A buy limit order of 3 quantity units at 100.00.
    TCustBillItem &addOrder(const QByteArray &id, int side = 1, const QByteArray &stype = "EL",
                            const QByteArray &symbol = "OIL")
    {
        // The returned reference is to the item in the list itself, so a test can set Stop or
        // Limit on it. Do that before open(), as Prepare() looks the order up by its id. Amount is
        // kept equal to Qty × UnitSize, 3 × 10 = 30.
        TCustBillItem *b = rig.pendBills.Add();
        b->BillId = id;
        b->State = 2;
        b->Symbol = symbol;
        b->itype = side;
        b->stype = stype;
        b->CustId = "C1001";
        b->Qty = 3;
        b->UnitSize = 10;
        b->Amount = 30;
        b->OpenPrice = 100.00;
        return *b;
    }

    TDialogPtr<TfrmTradePendDlg> open(const QByteArray &id)
    {
        // The dialog is shown with show() and not run modally, so control comes back to the test.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmTradePendDlg>(env);
        EXPECT_TRUE(dlg->Prepare(id));
        dlg->show();
        return dlg;
    }

    // The field's text replaced by typing, without Enter and without leaving the field.
    static void typeInto(TPriceField *field, const QString &text)
    {
        // The old text is deleted first, so an empty text leaves the field empty instead of
        // leaving its former value.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    void answer(quint16 code, qint16 status, int delayMs = 0)
    {
        // The transport reply is rpOk whatever the status is; success or refusal of the order lies
        // in the status. The tests use 5001 for an accepted order and 5002 for a failed one.
        // delayMs holds the reply back, to leave time for acting on a waiting dialog.
        rig.peer.answer(code, TradeAnswer::reply(TClientTrading::rpOk, orderResult("", 0, status, 7), delayMs));
    }
};

TEST_F(PendingOrderDialog, AnOrderThatIsGoneIsLoggedAndOpensNoWindow)
{
    ScratchDir dir;
    const QString logFile = dir.file("vlmterm.log");
    {
        // The inner block ends the redirect before the log file is opened and read below.
        LogFileRedirect log(logFile);
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmTradePendDlg>(env);
        EXPECT_FALSE(dlg->Prepare("E404"));
        EXPECT_FALSE(dlg->isVisible());
        QByteArray id;
        QString text;
        // The -1 values are markers: a failed Open() must leave the caller's quantity as it was.
        int qty = -1;
        double price = -1;
        EXPECT_FALSE(TfrmTradePendDlg::Open(nullptr, "E404", id, text, qty, price));
        EXPECT_EQ(qty, -1);
    }
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Application Error: not Found Bill"));
}

TEST_F(PendingOrderDialog, ABuyLimitShowsItsBoundsFromTheEntryPrice)
{
    addOrder("E1");
    auto dlg = open("E1");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pending Order # E1"));
    // Only active products are offered.
    EXPECT_EQ(dlg->SymbolList(), (QByteArrayList{"XAUUSD", "OIL"}));
    EXPECT_EQ(dlg->cmbPro->currentText(), QStringLiteral("原油"));
    EXPECT_FALSE(dlg->cmbPro->isEnabled());
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral(" 101.00 / 101.05"));
    EXPECT_EQ(dlg->cmbBS2->currentIndex(), 2);
    EXPECT_EQ(dlg->edtOpenPrice->text(), QStringLiteral("100.00"));
    // The bounds start from the entry price and not from the quote: 100.00 − 0.30 = 99.70 and
    // 100.00 + 0.20 = 100.20. Measured from the bid of 101.00, the stop bound would be 100.70.
    EXPECT_DOUBLE_EQ(dlg->StopBound(), 99.70);
    EXPECT_DOUBLE_EQ(dlg->LimitBound(), 100.20);
    EXPECT_EQ(dlg->edtStopHint->text(), QStringLiteral("<= 99.70"));
    EXPECT_EQ(dlg->edtLimitHint->text(), QStringLiteral(">= 100.20"));
    EXPECT_EQ(dlg->cmbQty->Units(), 3);
    EXPECT_EQ(dlg->edtAmount->text(), QStringLiteral("30"));
    // The limit field still holds "none" below its bound.
    EXPECT_EQ(dlg->edtLimit2->value(), 0);
}

// A product's name is the server's text: its tool tip in the product list shows it as it stands
// and fetches nothing it names.
TEST_F(PendingOrderDialog, AProductNameHoldingMarkupIsATextInItsToolTip)
{
    ScratchDir scratch;
    // A pipe stands where the markup's picture would be, so an attempt to load the picture shows
    // up as an opening of the pipe.
    FifoWatch pipe(scratch.file(QStringLiteral("picture.png")));
    ASSERT_TRUE(pipe.made());
    const QString name = QStringLiteral("<img src=\"%1\">原油").arg(pipe.path());
    TProductItem odd = gold();
    odd.Symbol = "ODD";
    odd.sName = ToGbk(name);
    addProduct(odd);
    // The order is for OIL; the odd product only has to be in the combo's list, which holds the
    // active products.
    addOrder("P9");
    auto dlg = open("P9");
    const int row = dlg->cmbPro->findText(name);
    ASSERT_GE(row, 0);
    const QString tip = dlg->cmbPro->itemData(row, Qt::ToolTipRole).toString();
    // Qt lays out a tool tip as rich text when it looks like markup, so the tip is really shown
    // and the events processed before the pipe is checked.
    QToolTip::showText(dlg->cmbPro->mapToGlobal(QPoint(2, 2)), tip, dlg->cmbPro);
    QCoreApplication::processEvents();
    EXPECT_EQ(pipe.opened(), 0);
    QTextDocument shown;
    // Read as HTML, the tip must give back the name character for character, which holds only if
    // the markup in it was escaped.
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), name);
    QToolTip::hideText();
}

TEST_F(PendingOrderDialog, TheTypeComboNamesSideAndKind)
{
    struct Case
    {
        int side;
        const char *stype;
        int index;
        const char *key;
    };
    // The index is twice the side, plus one for "ES": side 1 with "ES" gives 2 + 1 = 3.
    const Case cases[] = {{0, "EL", 0, "SellEL"}, {0, "ES", 1, "SellES"}, {1, "EL", 2, "BuyEL"}, {1, "ES", 3, "BuyES"}};
    for (const Case &c : cases) {
        // The id E1 is used again in each round, so the former order has to go first.
        rig.pendBills.Clear();
        addOrder("E1", c.side, c.stype);
        auto dlg = open("E1");
        EXPECT_EQ(dlg->cmbBS2->currentIndex(), c.index) << c.stype;
        EXPECT_EQ(dlg->cmbBS2->currentText(), dlg->GetResText(c.key, QString())) << c.stype;
    }
}

TEST_F(PendingOrderDialog, StopAndLimitAreCheckedAgainstTheBoundsBeforeAnythingIsSent)
{
    // The limit of 100.50 already meets its bound of 100.20, so only the stop can hold the order
    // back.
    addOrder("E1").Limit = 100.50;
    answer(TClientTrading::rqModifyOrder, 5001);
    auto dlg = open("E1");
    EXPECT_DOUBLE_EQ(dlg->edtLimit2->value(), 100.50);
    // 99.80 is above the stop bound of 99.70. The scripted answer stays unused by this click, as
    // nothing is sent.
    dlg->edtStop2->setValue(99.80);
    dlg->btnSubmit6->click();
    EXPECT_EQ(dlg->edtStop2->TextColor(), clRed);
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());

    // A stop exactly on the bound is allowed.
    dlg->edtStop2->setValue(99.70);
    dlg->btnSubmit6->click();
    const QList<TCustBillItem> orders = sent(TClientTrading::rqModifyOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].BillId, "E1");
    EXPECT_DOUBLE_EQ(orders[0].Stop, 99.70);
    EXPECT_DOUBLE_EQ(orders[0].Limit, 100.50);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->ResultText(), QStringLiteral("修改委托订单"));
    EXPECT_EQ(dlg->ResultQty(), 3);
    EXPECT_DOUBLE_EQ(dlg->ResultPrice(), 100.00);
}

TEST_F(PendingOrderDialog, NoStopPassesAndAFailedModifyLeavesTheListAlone)
{
    addOrder("E1").Stop = 99.50;
    answer(TClientTrading::rqModifyOrder, 5002);
    auto dlg = open("E1");
    // Zero stands for no stop, so the field must not turn red and the order goes out.
    dlg->edtStop2->setValue(0);
    // The driver has to exist before the click, since the message box opens inside it and would
    // otherwise wait for a user.
    ModalDriver driver;
    dlg->btnSubmit6->click();
    ASSERT_EQ(sent(TClientTrading::rqModifyOrder, 1).size(), 1);
    EXPECT_NE(dlg->edtStop2->TextColor(), clRed);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].title, QStringLiteral("信息"));
    EXPECT_TRUE(dlg->isVisible());
    // The local order keeps its old stop of 99.50, because the server did not take the change.
    EXPECT_DOUBLE_EQ(rig.pendBills.Items(0)->Stop, 99.50);
    EXPECT_TRUE(dlg->btnSubmit6->isEnabled());
}

TEST_F(PendingOrderDialog, ASpinFromNothingJumpsToTheBound)
{
    addOrder("E1");
    auto dlg = open("E1");
    // From 0 a step goes straight to the bound, not to 0.01, which no order could use as a stop
    // here.
    dlg->edtStop2->stepBy(1);
    EXPECT_DOUBLE_EQ(dlg->edtStop2->value(), 99.70);
    dlg->edtLimit2->setValue(0.01); // one step
    // The direction does not matter below the bound: a step down from 0.01 also lands on 100.20,
    // not on 0.
    dlg->edtLimit2->stepBy(-1);
    EXPECT_DOUBLE_EQ(dlg->edtLimit2->value(), 100.20);
    dlg->edtLimit2->setValue(100.50);
    // Past the bound a step is an ordinary one of 0.01.
    dlg->edtLimit2->stepBy(1);
    EXPECT_DOUBLE_EQ(dlg->edtLimit2->value(), 100.51);
}

TEST_F(PendingOrderDialog, TicksChangeOnlyTheCaption)
{
    addOrder("E1");
    auto dlg = open("E1");
    dlg->edtStop2->setValue(99.5);
    // The quote is changed in the product and the tick carries just the symbol, so the caption
    // must take its prices from the product.
    product("OIL").Bid = 102.25;
    product("OIL").Ask = 102.30;
    TTickRec t;
    t.SetSymbol("OIL");
    dlg->HandleTick(nullptr, t);
    EXPECT_EQ(dlg->lblTickCaption->text(), QStringLiteral(" 102.25 / 102.30"));
    EXPECT_DOUBLE_EQ(dlg->edtStop2->value(), 99.5);
    EXPECT_DOUBLE_EQ(dlg->StopBound(), 99.70);
}

TEST_F(PendingOrderDialog, AnOrderOfAnInactiveProductCanOnlyBeCancelled)
{
    addOrder("E1", 1, "EL", "IDLE").Stop = 99.0;
    answer(TClientTrading::rqDeletePendingOrder, 5001);
    auto dlg = open("E1");
    EXPECT_FALSE(dlg->HasBounds());
    EXPECT_FALSE(dlg->btnSubmit6->isEnabled());
    EXPECT_TRUE(dlg->btnSubmit2->isEnabled());
    EXPECT_TRUE(dlg->edtStopHint->text().isEmpty());
    // Without an active product the price is shown without fixed decimals, "100" where an OIL
    // order shows "100.00".
    EXPECT_EQ(dlg->edtOpenPrice->text(), QStringLiteral("100"));
    dlg->ModifyOrder(); // even when asked directly, nothing unchecked goes out
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());

    dlg->btnSubmit2->click();
    const QList<TCustBillItem> orders = sent(TClientTrading::rqDeletePendingOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].BillId, "E1");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->ResultText(), QStringLiteral("取消委托订单"));
}

TEST_F(PendingOrderDialog, ASecondClickWhileTheCancelWaitsSendsNothing)
{
    addOrder("E1");
    answer(TClientTrading::rqDeletePendingOrder, 5001, 300);
    auto dlg = open("E1");
    // The timer may fire after the dialog is gone if the click returns early; the guarded pointer
    // then turns null and the lambda does nothing.
    QPointer<TfrmTradePendDlg> guard(dlg.get());
    bool disabledMeanwhile = false;
    QTimer::singleShot(100, [&] {
        if (!guard)
            return;
        disabledMeanwhile = !guard->btnSubmit2->isEnabled() && !guard->btnSubmit6->isEnabled();
        clickAt(guard->btnSubmit2);
        // Direct calls pass by the disabled buttons, so the methods themselves must refuse while a
        // request is waiting.
        guard->DeleteOrder();
        guard->ModifyOrder();
    });
    dlg->btnSubmit2->click(); // returns with the answer, 300 ms on: the second click came before
    // What was written must reach the peer before the requests are counted, or a second cancel
    // still on its way would be missed.
    ASSERT_TRUE(rig.flush());
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(rig.received(TClientTrading::rqDeletePendingOrder).size(), 1);
    EXPECT_TRUE(rig.received(TClientTrading::rqModifyOrder).isEmpty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(PendingOrderDialog, TheTypedStopIsTheStopSent)
{
    addOrder("E1").Limit = 100.50;
    answer(TClientTrading::rqModifyOrder, 5001);
    auto dlg = open("E1");
    // The text is not yet confirmed with Enter when the button is clicked, so submitting has to
    // take it over from the field itself.
    typeInto(dlg->edtStop2, QStringLiteral("99.60"));
    QTest::mouseClick(dlg->btnSubmit6, Qt::LeftButton);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqModifyOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_DOUBLE_EQ(orders[0].Stop, 99.60);
    EXPECT_DOUBLE_EQ(orders[0].Limit, 100.50);
}

TEST_F(PendingOrderDialog, AnEmptiedOrHostileFieldIsRefusedByName)
{
    const struct
    {
        bool stop;
        QString text;
        QString message;
    } cases[] = {
        {false, QString(), QStringLiteral("\"止盈\" 的数值无效,订单未发送")},
        {true, QStringLiteral("1e300"), QStringLiteral("\"止损\" 的数值无效,订单未发送")},
        {true, QStringLiteral("999999999999999"), QStringLiteral("\"止损\" 的数值无效,订单未发送")},
    };
    // An accepting answer is ready, so an order that slipped out would succeed and close the
    // dialog, failing the checks below.
    answer(TClientTrading::rqModifyOrder, 5001);
    for (const auto &c : cases) {
        rig.pendBills.Clear();
        TCustBillItem &o = addOrder("E1");
        // Both prices start out valid, so the message can only be about the field typed into.
        o.Stop = 99.50;
        o.Limit = 100.50;
        auto dlg = open("E1");
        typeInto(c.stop ? dlg->edtStop2 : dlg->edtLimit2, c.text);
        ModalDriver driver;
        QTest::mouseClick(dlg->btnSubmit6, Qt::LeftButton);
        ASSERT_EQ(driver.boxes.size(), 1) << c.text.toStdString();
        EXPECT_EQ(driver.boxes[0].text, c.message);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ((c.stop ? dlg->edtStop2 : dlg->edtLimit2)->TextColor(), clRed);
    }
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());
}

TEST_F(PendingOrderDialog, EscapeAndCloseWaitForTheRequest)
{
    addOrder("E1");
    answer(TClientTrading::rqModifyOrder, 5001, 300);
    auto dlg = open("E1");
    QPointer<TfrmTradePendDlg> guard(dlg.get());
    bool stayed = false;
    // This runs inside the click below, 100 ms into the 300 ms the answer takes.
    QTimer::singleShot(100, [&] {
        if (!guard)
            return;
        pressKey(guard, Qt::Key_Escape);
        guard->close();
        // Neither Escape nor close() may end the dialog while it is busy; had one done so, the
        // result would not be the Accepted checked below.
        stayed = guard->isVisible() && guard->Busy();
    });
    QTest::mouseClick(dlg->btnSubmit6, Qt::LeftButton);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->ResultText(), QStringLiteral("修改委托订单"));
}

TEST_F(PendingOrderDialog, ARequestWithoutReplyIsOfUnknownOutcomeAndTheListsAreAskedFor)
{
    addOrder("E1");
    rig.session.IPClient()->Timeout = 300; // the peer never answers the cancel
    auto dlg = open("E1");
    ModalDriver driver;
    QTest::mouseClick(dlg->btnSubmit2, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("订单结果未知,请查看持仓"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->btnSubmit2->isEnabled());
    // The refresh is written without the dialog waiting for it, so the test polls for its arrival.
    EXPECT_TRUE(TestPeer::waitUntil([&] { return !rig.received(TClientTrading::rqRequestRefresh).isEmpty(); }, 3000));
}

// Once the customer has logged in, a request made while the line's re-login is not answered is
// refused before it is written: the user is told it was not sent, not that its outcome is unknown.
TEST_F(PendingOrderDialog, ARequestRefusedBeforeTheReLoginIsNotSentAndSaysSo)
{
    addOrder("E1");
    rig.session.LoginKind = 1; // logged in once; this connection's re-login is not answered
    auto dlg = open("E1");
    ModalDriver driver;
    QTest::mouseClick(dlg->btnSubmit2, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_NE(driver.boxes[0].text, QStringLiteral("订单结果未知,请查看持仓"));
    EXPECT_EQ(driver.boxes[0].text, FromGbk(rig.session.SessionErrorText(TClientTrading::ErrNoReply)));
    EXPECT_TRUE(sent(TClientTrading::rqDeletePendingOrder).isEmpty());
    // Nothing went out, so the lists cannot have changed and no refresh is asked for.
    EXPECT_TRUE(rig.received(TClientTrading::rqRequestRefresh).isEmpty());
}

// The order as a picture in the artefacts; its price and the limit are drawn.
TEST_F(PendingOrderDialog, Picture)
{
    addOrder("E1").Limit = 100.50;
    auto dlg = open("E1");
    const QImage picture = grab(dlg.get(), "pending-order");
    EXPECT_TRUE(dlg->isVisible());
    ExpectTextDrawn(picture, dlg.get(), dlg->edtOpenPrice, QStringLiteral("100.00"), 3);
    // The price field draws its text through an inner line edit, so that child is the one looked
    // at.
    ExpectTextDrawn(picture, dlg.get(), dlg->edtLimit2->findChild<QLineEdit *>(), QStringLiteral("100.50"));
}

} // namespace
