// The order on the screen is the order sent, and every result reaches the dialog of its own
// order or none: the order dialogs driven as a hurried user drives them (radios, the type combo,
// typed prices without Enter, 取消操作 → 是, a second dialog), against the scriptable peer with
// late and refused results. Assertions are on what the peer received and the page shown.
#include "public/tickrec.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/orders/frmorderselldlgex.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/pricefield.h"
#include "tests/support/xorshift.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/orders/orderfixture.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace vlmtest;

namespace {

const QString AwaitedText = QStringLiteral("前一笔订单的结果尚未收到,请稍候再下单.");

class OrderSequences : public OrderDialogTest
{
protected:
    void SetUp() override
    {
        OrderDialogTest::SetUp();
        QObject::connect(&rig.session, &TClientTrading::LateOrderResult,
                         [this](const TTradeResultRec &r) { late.append(r); });
        TCustBillItem *b = rig.bills.Add();
        b->BillId = "P100";
        b->State = 1;
        b->Symbol = "XAUUSD";
        b->itype = 1;
        b->CustId = "C1001";
        b->stype = "MO";
        b->Qty = 10;
        b->UnitSize = 10;
        b->Amount = 100;
        b->OpenPrice = 4880;
    }

    TDialogPtr<TfrmOrderNewDlgEx> open(int page)
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
        dlg->Prepare(page, "XAUUSD");
        dlg->show();
        return dlg;
    }

    TDialogPtr<TfrmOrderSellDlgEx> openClose()
    {
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
        EXPECT_TRUE(dlg->PrepareClose("P100"));
        dlg->show();
        return dlg;
    }

    static void typeInto(TPriceField *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    static void chooseType(TfrmOrderNewDlgEx *dlg, int index)
    {
        QComboBox *c = dlg->cmbPendType;
        c->setFocus();
        // The keyboard moves the combo as a user does; from the first item Down reaches the second.
        QTest::keyClick(c, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), index);
    }

    // The user leaves the waiting page: 取消操作, then 是.
    static void abandon(QDialog *dlg, QPushButton *cancel)
    {
        ModalDriver driver;
        driver.setBoxAnswer(QMessageBox::Yes);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(driver.boxes.size(), 1);
        EXPECT_FALSE(dlg->isVisible());
    }

    int sentCount() { return rig.received(TClientTrading::rqNewOrder).size(); }

    QList<TTradeResultRec> late;
};

// No side chosen: no entry price is proposed, and 提交 sends nothing but asks for the side.
TEST_F(OrderSequences, WithoutASideNothingIsProposedOrSent)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    EXPECT_FALSE(dlg->rbSell->isChecked());
    EXPECT_FALSE(dlg->rbBuy->isChecked());
    EXPECT_EQ(dlg->edtStopLimit->value(), 0);
    chooseType(dlg.get(), 1);
    EXPECT_EQ(dlg->edtStopLimit->value(), 0) << "a type without a side proposes nothing";

    typeInto(dlg->edtStopLimit, QStringLiteral("4900.00"));
    ModalDriver driver;
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("请先选择卖出或买入,订单未发送"));
    EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PagePending);
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());

    // The side chosen now proposes its price; 提交 sends that side.
    QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->edtStopLimit->value(), 4890.20);
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, 1);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].itype, 1);
    EXPECT_EQ(orders[0].stype, "EL");
}

// Every side × type × entry above or below the market: the order goes only when the kind the
// price makes is the type on the screen, and then with that kind; otherwise the text names the
// entry price and the chosen type.
TEST_F(OrderSequences, TheTypeOnScreenIsTheTypeSent)
{
    struct Case
    {
        bool sell;
        int type; // 0 止盈 (limit), 1 止损 (stop)
        const char *entry;
        const char *sends; // nullptr: refused
        const char *typeKey;
    };
    // Bid 4892.78, ask 4893.20, least distance 3.00.
    const Case cases[] = {
        {true, 0, "4900.00", "EL", "SellEL"}, {true, 0, "4885.00", nullptr, "SellEL"},
        {true, 1, "4885.00", "ES", "SellES"}, {true, 1, "4900.00", nullptr, "SellES"},
        {false, 0, "4885.00", "EL", "BuyEL"}, {false, 0, "4900.00", nullptr, "BuyEL"},
        {false, 1, "4900.00", "ES", "BuyES"}, {false, 1, "4885.00", nullptr, "BuyES"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typeKey) + " at " + c.entry);
        const int before = sentCount();
        auto dlg = open(TfrmOrderNewDlgEx::PagePending);
        QTest::mouseClick(c.sell ? dlg->rbSell : dlg->rbBuy, Qt::LeftButton);
        chooseType(dlg.get(), c.type);
        typeInto(dlg->edtStopLimit, QString::fromLatin1(c.entry));
        ModalDriver driver;
        QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
        if (!c.sends) {
            ASSERT_EQ(driver.boxes.size(), 1);
            EXPECT_EQ(driver.boxes[0].text,
                      QStringLiteral("委托价 %1 与所选类型 \"%2\" 不符,订单未发送")
                          .arg(QString::fromLatin1(c.entry), dlg->GetResText(c.typeKey, QString())));
            EXPECT_EQ(dlg->edtStopLimit->TextColor(), clRed);
            EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PagePending);
            EXPECT_EQ(sentCount(), before);
            continue;
        }
        const QList<TCustBillItem> orders = sent(TClientTrading::rqNewOrder, before + 1);
        ASSERT_EQ(orders.size(), before + 1);
        EXPECT_EQ(orders.last().stype, c.sends);
        EXPECT_EQ(orders.last().itype, c.sell ? 0 : 1);
        // The result names the kind that was sent, and says placed.
        ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "E1", QString::fromLatin1(c.entry).toDouble(), 5001));
        EXPECT_EQ(
            dlg->Label26->text(),
            QStringLiteral("委托订单 #E1 \n%1 1.00 黄金 \n已挂单于价位: %2")
                .arg(dlg->GetResText(c.typeKey, QString()), QString::number(QString::fromLatin1(c.entry).toDouble())));
    }
}

// A language file words a filled and a placed order apart: a pending order reads placed.
TEST_F(OrderSequences, APendingOrderReadsPlacedNotFilled)
{
    addText("OrderDone", QStringLiteral("%s #%s %s %s %s filled at %s"));
    addText("OrderPlaced", QStringLiteral("%s #%s %s %s %s placed at %s"));
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(sent(TClientTrading::rqNewOrder, 1).size(), 1);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "E9", 4890.2, 5001));
    EXPECT_TRUE(dlg->Label26->text().endsWith(QStringLiteral("placed at 4890.2")))
        << dlg->Label26->text().toStdString();

    auto market = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(market->sPanel4);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "M9", 4893.2, 5001));
    EXPECT_TRUE(market->Label26->text().endsWith(QStringLiteral("filled at 4893.2")))
        << market->Label26->text().toStdString();
}

// The check runs against the price at the moment of the click: a buy limit typed below the ask
// turns into a stop when the market falls past it before the click, and is not sent.
TEST_F(OrderSequences, AMarketThatCrossesBeforeTheClickIsCaught)
{
    auto dlg = open(TfrmOrderNewDlgEx::PagePending);
    QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
    chooseType(dlg.get(), 0);
    typeInto(dlg->edtStopLimit, QStringLiteral("4880.00"));
    TProductItem &p = product("XAUUSD");
    p.Bid = 4870.00;
    p.Ask = 4870.40;
    ModalDriver driver;
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_TRUE(driver.boxes[0].text.startsWith(QStringLiteral("委托价 4880.00")))
        << driver.boxes[0].text.toStdString();
    EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());
}

// A stop or limit distance as large as the price or larger gives a price at or below 0: refused
// by the field's name in both entry pages, nothing sent.
TEST_F(OrderSequences, ADistanceThatReachesThePriceIsRefusedByName)
{
    struct Case
    {
        bool pending;
        bool stop;
        const char *distance;
    };
    // A buy's stop lies below its price (market: the bid 4892.78; pending: the entry 4885.00),
    // as does a sell's limit (market: the ask 4893.20).
    const Case cases[] = {
        {false, true, "5000.00"}, {false, true, "4892.78"}, {false, false, "4893.20"},
        {true, true, "5000.00"},  {true, true, "4885.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pending ? "pending " : "market ") + (c.stop ? "stop " : "limit ") + c.distance);
        auto dlg = open(c.pending ? TfrmOrderNewDlgEx::PagePending : TfrmOrderNewDlgEx::PageMarket);
        QCheckBox *box = c.pending ? dlg->chbStop2 : (c.stop ? dlg->chbStop : dlg->chbLimit);
        TPriceField *field = c.pending ? dlg->edtStop2 : (c.stop ? dlg->edtStop : dlg->edtLimit);
        if (c.pending) {
            QTest::mouseClick(dlg->rbBuy, Qt::LeftButton);
            typeInto(dlg->edtStopLimit, QStringLiteral("4885.00"));
        }
        box->setChecked(true);
        typeInto(field, QString::fromLatin1(c.distance));
        ModalDriver driver;
        if (c.pending)
            QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
        else
            clickAt(c.stop ? dlg->sPanel4 : dlg->sPanel3);
        ASSERT_EQ(driver.boxes.size(), 1);
        EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"%1\" 的价格不大于0,订单未发送").arg(box->text()));
        EXPECT_EQ(field->TextColor(), clRed);
        EXPECT_TRUE(sent(TClientTrading::rqNewOrder).isEmpty());
    }
}

// The modify page of an open position: a checked box whose price is 0 would send "none" under a
// box that says otherwise; refused by name, nothing sent.
TEST_F(OrderSequences, ACheckedStopOfZeroIsRefusedOnTheModifyPage)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
    ASSERT_TRUE(dlg->PrepareModify("P100"));
    dlg->show();
    if (!dlg->chbStop->isChecked())
        QTest::mouseClick(dlg->chbStop, Qt::LeftButton);
    typeInto(dlg->edtStop, QStringLiteral("0"));
    ModalDriver driver;
    QTest::mouseClick(dlg->AdvGlowButton4, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_EQ(driver.boxes[0].text, QStringLiteral("\"%1\" 的价格不大于0,订单未发送").arg(dlg->chbStop->text()));
    EXPECT_TRUE(sent(TClientTrading::rqModifyOrder).isEmpty());
}

// (a) Abandoned, then a new order: refused at once while the first is outstanding; the first's
// late result shows in no dialog but reaches the main window; then the second goes and shows
// its own ticket.
TEST_F(OrderSequences, AbandonThenNewNeverShowsTheFirstOrdersResult)
{
    auto a = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(a->sPanel4); // buy
    ASSERT_EQ(a->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
    abandon(a.get(), a->AdvGlowButton1);
    a.reset();

    auto b = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(b->sPanel3); // sell
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_EQ(b->Label27->text(), AwaitedText);
    EXPECT_EQ(sentCount(), 1);

    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "10000007", 4893.2, 5001));
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_FALSE(b->Label26->text().contains(QStringLiteral("10000007")));
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].BillId, "10000007");

    QTest::mouseClick(b->AdvGlowButton3, Qt::LeftButton);
    clickAt(b->sPanel3);
    ASSERT_EQ(sent(TClientTrading::rqNewOrder, 2).size(), 2);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "10000008", 4892.78, 5001));
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageOK);
    EXPECT_EQ(b->Label26->text(), QStringLiteral("市价订单 #10000008 \n卖出 1.00 黄金 \n于价位: 4892.78 成功"));
}

// (b) Timed out as unknown, then a new order: the unknown page has its own title; the late
// result of the first is never shown as the second's.
TEST_F(OrderSequences, TimeoutThenNewNeverShowsTheFirstOrdersResult)
{
    rig.session.Timeout = 200;
    auto a = open(TfrmOrderNewDlgEx::PageMarket);
    const QString failedTitle = a->PageControl1->tabText(a->PageControl1->indexOf(a->tbsFailed));
    clickAt(a->sPanel4);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return a->CurrentPage() == TfrmOrderNewDlgEx::PageFailed; }, 3000));
    EXPECT_EQ(a->PageControl1->tabText(a->PageControl1->indexOf(a->tbsFailed)), QStringLiteral("结果未知"));
    EXPECT_NE(failedTitle, QStringLiteral("结果未知"));
    QTest::keyClick(a.get(), Qt::Key_Escape);
    a.reset();

    auto b = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(b->sPanel3);
    EXPECT_EQ(b->Label27->text(), AwaitedText);
    // A refusal has the failed page's own title again.
    EXPECT_EQ(b->PageControl1->tabText(b->PageControl1->indexOf(b->tbsFailed)), failedTitle);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "10000007", 4893.2, 5001));
    EXPECT_NE(b->CurrentPage(), TfrmOrderNewDlgEx::PageOK);
    QTest::mouseClick(b->AdvGlowButton3, Qt::LeftButton);
    clickAt(b->sPanel3);
    ASSERT_EQ(sent(TClientTrading::rqNewOrder, 2).size(), 2);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 40000));
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_EQ(late.size(), 1);
}

// (c) A refusal that arrives after its dialog was left is not the next order's: the next dialog
// is told to wait, then sends and shows its own fill.
TEST_F(OrderSequences, ALateRefusalIsNotTheNextOrders)
{
    auto a = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(a->sPanel4);
    abandon(a.get(), a->AdvGlowButton1);
    auto b = open(TfrmOrderNewDlgEx::PageMarket);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 30008));
    ASSERT_EQ(late.size(), 1);
    EXPECT_FALSE(late[0].Done());
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageMarket);
    clickAt(b->sPanel3);
    ASSERT_EQ(sent(TClientTrading::rqNewOrder, 2).size(), 2);
    ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "B2", 4892.78, 5001));
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageOK);
}

// (d) The close dialog likewise: an abandoned close keeps new orders out until its result,
// which shows in no dialog.
TEST_F(OrderSequences, AnAbandonedCloseKeepsTheNextOrderOutUntilItsResult)
{
    auto c = openClose();
    clickAt(c->sPanel3);
    ASSERT_EQ(c->CurrentPage(), TfrmOrderSellDlgEx::PageWaiting);
    ASSERT_EQ(sent(TClientTrading::rqCloseOrder, 1).size(), 1);
    abandon(c.get(), c->AdvGlowButton3);
    c.reset();

    auto b = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(b->sPanel4);
    EXPECT_EQ(b->Label27->text(), AwaitedText);
    EXPECT_EQ(sentCount(), 0);
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "P100", 4892.78, 5001));
    EXPECT_EQ(b->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
    EXPECT_EQ(late.size(), 1);

    // A second close dialog for the same position, after the result: its own result only.
    auto c2 = openClose();
    clickAt(c2->sPanel3);
    ASSERT_EQ(sent(TClientTrading::rqCloseOrder, 2).size(), 2);
    ASSERT_TRUE(pushResult(TClientTrading::psCloseOrderResult, "C2", 4892.70, 5001));
    EXPECT_EQ(c2->CurrentPage(), TfrmOrderSellDlgEx::PageOK);
    EXPECT_TRUE(c2->Label11->text().contains(QStringLiteral("#C2")));
}

// The waiting page's cancel box asks a question.
TEST_F(OrderSequences, TheCancelBoxAsksAQuestion)
{
    auto a = open(TfrmOrderNewDlgEx::PageMarket);
    clickAt(a->sPanel4);
    ModalDriver driver;
    driver.setBoxAnswer(QMessageBox::No);
    QTest::mouseClick(a->AdvGlowButton1, Qt::LeftButton);
    ASSERT_EQ(driver.boxes.size(), 1);
    EXPECT_TRUE(driver.boxes[0].text.endsWith(QStringLiteral("是否关闭这个窗口?")))
        << driver.boxes[0].text.toStdString();
    EXPECT_EQ(a->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
}

// A short soak: random sequences of open / abandon / time-out / refuse / fill / close against a
// peer that answers late. After each step every dialog still open shows its own order's ticket
// (the peer's tickets are unique per order) or says it does not know, and nothing is sent
// while an earlier order is outstanding.
TEST_F(OrderSequences, RandomSequencesNeverShowAnotherOrdersResult)
{
    rig.session.Timeout = 150;
    XorShift rng(57);
    int nextTicket = 1;
    struct Shown
    {
        TDialogPtr<TfrmOrderNewDlgEx> dlg;
        QByteArray ticket; // the ticket of the order it sent, empty when none
    };
    QList<QByteArray> pendingResults; // tickets of orders sent whose results are still to come
    int unknownPages = 0, okPages = 0, refusedAtOnce = 0;
    for (int sequence = 0; sequence < 50; ++sequence) {
        SCOPED_TRACE(sequence);
        auto dlg = open(TfrmOrderNewDlgEx::PageMarket);
        clickAt(int(rng() % 2) ? dlg->sPanel3 : dlg->sPanel4);
        if (dlg->CurrentPage() == TfrmOrderNewDlgEx::PageFailed) {
            // Refused at once: an earlier order is outstanding.
            EXPECT_EQ(dlg->Label27->text(), AwaitedText);
            ++refusedAtOnce;
            // Its result comes now, late: this dialog must not show it.
            if (!pendingResults.isEmpty()) {
                ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, pendingResults.takeFirst(), 1, 5001));
                EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
            }
            continue;
        }
        const QByteArray ticket = "T" + QByteArray::number(nextTicket++);
        switch (int(rng() % 4)) {
        case 0: // filled while waiting
            ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, ticket, 4893.2, 5001));
            EXPECT_TRUE(
                dlg->Label26->text().contains(QStringLiteral("#") + QString::fromLatin1(ticket) + QStringLiteral(" ")));
            ++okPages;
            break;
        case 1: // refused while waiting
            ASSERT_TRUE(pushResult(TClientTrading::psNewOrderResult, "", 0, 5002, 40000));
            EXPECT_EQ(dlg->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
            break;
        case 2: // abandoned; its result comes later
            abandon(dlg.get(), dlg->AdvGlowButton1);
            pendingResults.append(ticket);
            break;
        default: // timed out as unknown; its result comes later
            ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->CurrentPage() == TfrmOrderNewDlgEx::PageFailed; }, 3000));
            EXPECT_EQ(dlg->Label27->text(), QStringLiteral("订单结果未知,请查看持仓"));
            ++unknownPages;
            pendingResults.append(ticket);
            break;
        }
        EXPECT_LE(pendingResults.size(), 1) << "a second order went out while one was outstanding";
    }
    EXPECT_GT(refusedAtOnce, 0);
    EXPECT_GT(okPages, 0);
    EXPECT_GT(unknownPages, 0);
}

} // namespace
