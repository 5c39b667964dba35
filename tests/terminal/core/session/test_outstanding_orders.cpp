// One order at a time, across dialogs: the session keeps the order it sent until it knows what
// became of it, hands the result only to the dialog that sent it while that dialog waits, tells
// the main window of results nobody waits for, and refuses every further order meanwhile.
// Against the scriptable peer on 127.0.0.1.
#include "terminal/core/session/outstandingorders.h"
#include "tests/terminal/core/clienttradingfixture.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vlmtest;

namespace {

QByteArray awaitedText()
{
    return gbk("前一笔订单的结果尚未收到,请稍候再下单.");
}

// A logged-in session whose server answers the login, the re-login and the reload's queries,
// and records every late result the session announces.
class OutstandingOrders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.session.IPClient()->SetKeepAliveInterval(50);
        rig.peer.setTradeHandler([this](const TradePacket &rq) { return Serve(rq); });
        QObject::connect(&rig.session, &TClientTrading::LateOrderResult,
                         [this](const TTradeResultRec &r) { late.append(r); });
        ASSERT_TRUE(rig.connect());
        int code = 0;
        ASSERT_TRUE(rig.session.LoginCustomer(rig.customer, code));
        ASSERT_TRUE(rig.session.LoggedIn());
    }

    TradeAnswer Serve(const TradePacket &rq)
    {
        switch (rq.code) {
        case TClientTrading::rqLoginCustomer:
        case TClientTrading::rqReLoginCustomer: return TradeAnswer::reply(TClientTrading::rpLoggedIn);
        case TClientTrading::rqQueryCustomer: {
            TCustomerItem c;
            c.CustId = "C1001";
            return TradeAnswer::reply(TClientTrading::psCustomer, c.Encode());
        }
        case TClientTrading::rqQueryBills:
            ++reloads;
            return TradeAnswer::reply(TClientTrading::rqQueryBills, QByteArray());
        default: return TradeAnswer::silent();
        }
    }

    bool newOrder(ResultDialog &dialog, QByteArray *err = nullptr)
    {
        rig.session.SetTradeDlg(&dialog);
        QByteArray e;
        const bool ok = rig.session.NewOrder(bill("", 1), e);
        if (err)
            *err = e;
        return ok;
    }

    TradingRig rig;
    QList<TTradeResultRec> late;
    int reloads = 0;
};

// Sequence (a) of the fault: dialog A sends, a second dialog registers before A's result
// arrives. The result is A's, and only A shows it; a close waits for its pushed result as a new
// order does.
TEST_F(OutstandingOrders, AResultGoesToTheDialogThatSentItWhoeverRegisteredSince)
{
    struct Case
    {
        const char *name;
        bool close;
        quint16 resultCode;
    };
    for (const Case &c : {Case{"new order", false, TClientTrading::psNewOrderResult},
                          Case{"close", true, TClientTrading::psCloseOrderResult}}) {
        SCOPED_TRACE(c.name);
        ResultDialog a, b;
        rig.session.SetTradeDlg(&a);
        QByteArray err;
        ASSERT_TRUE(c.close ? rig.session.CloseOrder(bill("B1", 0), err) : rig.session.NewOrder(bill("", 1), err));
        rig.session.SetTradeDlg(&b); // another order dialog opens
        ASSERT_TRUE(rig.push(c.resultCode, orderResult("10000007", 1.1, 5001, 0)));
        ASSERT_EQ(a.results.size(), 1);
        EXPECT_EQ(a.results[0].BillId, "10000007");
        EXPECT_TRUE(b.results.isEmpty());
        EXPECT_TRUE(late.isEmpty());
        EXPECT_FALSE(rig.session.OrderAwaited());
    }
}

// While an order is outstanding nothing else goes out: new order, close, modify and cancel are
// refused at once with a text that says why, and the refusal is reported as "not sent".
TEST_F(OutstandingOrders, WhileOneIsOutstandingEveryOrderIsRefusedAtOnce)
{
    ResultDialog a;
    ASSERT_TRUE(newOrder(a));
    ASSERT_TRUE(rig.session.OrderAwaited());

    QByteArray err;
    EXPECT_FALSE(rig.session.NewOrder(bill("", 1), err));
    EXPECT_EQ(err, awaitedText());
    err.clear();
    EXPECT_FALSE(rig.session.CloseOrder(bill("", 0), err));
    EXPECT_EQ(err, awaitedText());
    for (const bool modify : {true, false}) {
        err.clear();
        TOrderOutcome outcome = TOrderOutcome::Answered;
        const bool ok = modify ? rig.session.ModifyOrder(bill("P1", 2), err, &outcome)
                               : rig.session.DeletePendingOrder(bill("P1", 2), err, &outcome);
        EXPECT_FALSE(ok);
        EXPECT_EQ(outcome, TOrderOutcome::NotSent);
        EXPECT_EQ(err, awaitedText());
    }
    TestPeer::pump(50);
    EXPECT_EQ(rig.received(TClientTrading::rqNewOrder).size(), 1);
    EXPECT_TRUE(rig.received(TClientTrading::rqCloseOrder).isEmpty());
    EXPECT_TRUE(rig.received(TClientTrading::rqModifyOrder).isEmpty());
    EXPECT_TRUE(rig.received(TClientTrading::rqDeletePendingOrder).isEmpty());

    // Its result ends the wait: the next order goes out.
    ASSERT_TRUE(rig.push(TClientTrading::psNewOrderResult, orderResult("T1", 1.1, 5001, 0)));
    EXPECT_TRUE(rig.session.NewOrder(bill("", 1), err));
}

// Sequences (a), (b) and (c) of the fault: the dialog that sent stopped waiting (abandoned,
// timed out as unknown, or closed) and a new dialog is open. The late result goes to no dialog:
// the main window hears of it, the account is asked for again, and the next order may go.
TEST_F(OutstandingOrders, AResultNobodyWaitsForGoesToTheMainWindowAndReloads)
{
    struct Case
    {
        const char *name;
        QByteArray result;
        bool done;
    };
    const QList<Case> cases = {
        {"filled after the dialog was left", orderResult("10000007", 1.1, 5001, 0), true},
        {"refused after the dialog was left", orderResult("", 0, 5002, 30008), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        late.clear();
        auto a = std::make_unique<ResultDialog>();
        ResultDialog b;
        ASSERT_TRUE(newOrder(*a));
        const int refreshes = rig.received(TClientTrading::rqRequestRefresh).size();
        rig.session.ReleaseOrder(a.get()); // 取消操作 → 是, or the wait ended as unknown
        a.reset();                         // and the dialog closed
        rig.session.SetTradeDlg(&b);
        QByteArray err;
        EXPECT_FALSE(rig.session.NewOrder(bill("", 0), err)) << "still outstanding";

        ASSERT_TRUE(rig.push(TClientTrading::psNewOrderResult, c.result));
        EXPECT_TRUE(b.results.isEmpty());
        ASSERT_EQ(late.size(), 1);
        EXPECT_EQ(late[0].Done(), c.done);
        EXPECT_TRUE(TestPeer::waitUntil(
            [&] { return rig.received(TClientTrading::rqRequestRefresh).size() == refreshes + 1; }));
        EXPECT_FALSE(rig.session.OrderAwaited());
        ASSERT_TRUE(newOrder(b));
        ASSERT_TRUE(rig.push(TClientTrading::psNewOrderResult, orderResult("B2", 1.2, 5001, 0)));
        ASSERT_EQ(b.results.size(), 1);
        EXPECT_EQ(b.results[0].BillId, "B2");
    }
}

// A result that answers no order the session knows of (a stray push) shows in no dialog.
TEST_F(OutstandingOrders, AResultWithNoOrderOutstandingReachesNoDialog)
{
    ResultDialog a;
    rig.session.SetTradeDlg(&a);
    ASSERT_TRUE(rig.push(TClientTrading::psCloseOrderResult, orderResult("X1", 1, 5001, 0)));
    EXPECT_TRUE(a.results.isEmpty());
    EXPECT_EQ(late.size(), 1);
}

// The connection drops while an order waits: the dialog is told the outcome is unknown, and the
// mark stays until the reload after the re-login has shown the truth; a result that arrived on
// the old line can no longer be mistaken for the next order's.
TEST_F(OutstandingOrders, ADropKeepsTheMarkUntilTheReloadAfterTheReLogin)
{
    ResultDialog a;
    ASSERT_TRUE(newOrder(a));
    const int before = reloads;
    rig.peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !a.results.isEmpty(); }));
    EXPECT_EQ(a.results[0].ErrorCode, TClientTrading::ErrResultUnknown);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LoggedIn() && reloads >= before + 2; }, 10000));
    EXPECT_TRUE(TestPeer::waitUntil([&] { return !rig.session.OrderAwaited(); }));
    ResultDialog b;
    EXPECT_TRUE(newOrder(b));
}

// No result ever comes while the line stays up: after the expiry the lists are reloaded and the
// mark ends, so nobody is locked out for good. A reload that fails keeps the mark and is tried
// again at the next expiry.
TEST_F(OutstandingOrders, WhenNoResultEverComesTheMarkEndsWithAReloadAfterTheExpiry)
{
    rig.session.SetOrderExpiryMs(200);
    bool listsFail = true;
    rig.peer.setTradeHandler([&](const TradePacket &rq) {
        if (rq.code == TClientTrading::rqQueryBills && listsFail) {
            listsFail = false;
            return TradeAnswer::reply(999, QByteArray()); // not a list: the reload fails
        }
        return Serve(rq);
    });
    ResultDialog a;
    ASSERT_TRUE(newOrder(a));
    const int before = reloads;
    TestPeer::pump(300);
    EXPECT_TRUE(rig.session.OrderAwaited()) << "the first reload failed";
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !rig.session.OrderAwaited(); }, 3000));
    EXPECT_GE(reloads, before + 2);
    EXPECT_TRUE(a.results.isEmpty());
}

// A modify whose reply did not come may have been carried out: it is outstanding like an order
// until its late reply comes, which is announced and reloads the account.
TEST_F(OutstandingOrders, AModifyWithoutReplyIsOutstandingUntilItsLateReply)
{
    rig.session.IPClient()->Timeout = 100;
    rig.peer.answer(TClientTrading::rqModifyOrder,
                    TradeAnswer::reply(TClientTrading::rpOk, orderResult("P1", 1, 5001, 0), 400));
    QByteArray err;
    TOrderOutcome outcome = TOrderOutcome::Answered;
    EXPECT_FALSE(rig.session.ModifyOrder(bill("P1", 2), err, &outcome));
    EXPECT_EQ(outcome, TOrderOutcome::Unknown);
    EXPECT_TRUE(rig.session.OrderAwaited());
    ResultDialog a;
    EXPECT_FALSE(newOrder(a, &err));
    EXPECT_EQ(err, awaitedText());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !late.isEmpty(); }));
    EXPECT_EQ(late[0].BillId, "P1");
    EXPECT_FALSE(rig.session.OrderAwaited());
    EXPECT_TRUE(a.results.isEmpty());
}

// Outcomes are codes: a server refusal whose error code equals the session's own "unknown"
// code is still a refusal, and an answered success is Answered.
TEST_F(OutstandingOrders, RequestOutcomesAreCodes)
{
    rig.peer.answer(TClientTrading::rqDeletePendingOrder,
                    TradeAnswer::reply(TClientTrading::rpOk,
                                       orderResult("P1", 0, 5002, quint16(TClientTrading::ErrResultUnknown))));
    rig.peer.answer(TClientTrading::rqModifyOrder,
                    TradeAnswer::reply(TClientTrading::rpOk, orderResult("P1", 1, 5001, 0)));
    QByteArray err;
    TOrderOutcome outcome = TOrderOutcome::Unknown;
    EXPECT_FALSE(rig.session.DeletePendingOrder(bill("P1", 2), err, &outcome));
    EXPECT_EQ(outcome, TOrderOutcome::Refused);
    EXPECT_FALSE(rig.session.OrderAwaited());
    EXPECT_TRUE(rig.session.ModifyOrder(bill("P1", 2), err, &outcome));
    EXPECT_EQ(outcome, TOrderOutcome::Answered);
}

} // namespace
