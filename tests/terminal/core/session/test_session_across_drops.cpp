// The trading session across dropped connections, over 127.0.0.1 against the scriptable peer:
// nothing is written before the re-login is answered, a drop ends every wait, the account is
// reloaded after every re-login, a silent server is noticed, and the line state follows it all.
#include "tests/support/xorshift.h"
#include "tests/terminal/core/clienttradingfixture.h"
#include "tests/terminal/core/netlogcapture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace vlmtest;
using TLineState = TClientTrading::TLineState;

namespace {

constexpr int KeepAliveMs = 50;

QByteArray noReplyText()
{
    return gbk("网络连接无效或操作超时网络连接无效或操作超时");
}

QByteArray resultUnknownText()
{
    return gbk("网络连接已断开,结果未知,请核对账户.");
}

TCustBillItem position(const QByteArray &id, double margin, double floating)
{
    TCustBillItem b = bill(id, 1);
    b.usedMrg = margin;
    b.MTMpl = floating;
    return b;
}

// The account as the server holds it. Its customer record carries the server's own figures:
// equity = balance + floating results, used margin = the positions' margins.
struct ServerAccount
{
    double balance = 10000;
    QList<TCustBillItem> open;
    QList<TCustBillItem> pending;

    double equity() const
    {
        double e = balance;
        for (const TCustBillItem &b : open)
            e += b.MTMpl;
        return e;
    }
    double usedMargin() const
    {
        double m = 0;
        for (const TCustBillItem &b : open)
            m += b.usedMrg;
        return m;
    }
    QByteArray customerRecord() const
    {
        TCustomerItem c;
        c.CustId = "C1001";
        c.CompId = "CO1";
        c.Balance = balance;
        c.Equity = equity();
        c.usedMrg = usedMargin();
        return c.Encode();
    }
    QByteArray list(int state) const
    {
        TCustBills l(state == 1 ? 0 : 1);
        for (const TCustBillItem &b : state == 1 ? open : pending)
            l.Add()->Assign(b);
        return TSerializer::EncodeCollection(l);
    }
    QByteArrayList ids(int state) const
    {
        QByteArrayList out;
        for (const TCustBillItem &b : state == 1 ? open : pending)
            out.append(b.BillId);
        return out;
    }
};

int billStateOf(const QByteArray &payload)
{
    TCustBill_Query q;
    qsizetype used = 0;
    return q.ReadObjectFromBuf(payload.constData(), payload.size(), used) ? q.BillState : -1;
}

// A logged-in session whose server answers the login, the re-login, the queries of the reload
// and a ping; it answers 323 with the customer record alone (no lists). A test may take any
// request first through Hook.
class SessionAcrossDrops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.session.IPClient()->SetKeepAliveInterval(KeepAliveMs);
        rig.session.SetMainWindow(&mainWindow);
        QObject::connect(&rig.session, &TClientTrading::LineStateChanged, [this](TLineState s) { states.append(s); });
        rig.peer.setTradeHandler([this](const TradePacket &rq) { return Serve(rq); });
        ASSERT_TRUE(rig.connect());
        int code = 0;
        ASSERT_TRUE(rig.session.LoginCustomer(rig.customer, code));
        ASSERT_TRUE(rig.session.LoggedIn());
        EXPECT_EQ(states, QList<TLineState>{TLineState::Connected});
        states.clear();
    }

    TradeAnswer Serve(const TradePacket &rq)
    {
        if (Hook) {
            if (std::optional<TradeAnswer> a = Hook(rq))
                return *a;
        }
        switch (rq.code) {
        case TClientTrading::rqLoginCustomer:
        case TClientTrading::rqReLoginCustomer: return TradeAnswer::reply(TClientTrading::rpLoggedIn);
        case TClientTrading::rqRequestRefresh:
            rig.peer.sendTrade(0, TClientTrading::psCustomer, server.customerRecord(), rq.connection);
            return TradeAnswer::silent();
        case TClientTrading::rqQueryCustomer:
            return TradeAnswer::reply(TClientTrading::psCustomer, server.customerRecord());
        case TClientTrading::rqQueryBills:
            return TradeAnswer::reply(TClientTrading::rqQueryBills, server.list(billStateOf(rq.payload)));
        default: return TradeAnswer::silent();
        }
    }

    // Waits until the connection is gone (as the session saw it).
    bool WaitDown()
    {
        return TestPeer::waitUntil([&] { return !rig.session.Connected(); });
    }

    // Drops the connection and waits until the session is logged in again and reloaded.
    bool DropAndReturn()
    {
        const int accepted = rig.peer.acceptedCount();
        rig.peer.dropConnections();
        return TestPeer::waitUntil(
            [&] { return rig.peer.acceptedCount() > accepted && rig.session.LineState() == TLineState::Connected; });
    }

    // Trade packets of the peer, pings left out.
    QList<TradePacket> Requests(int from = 0) const
    {
        QList<TradePacket> out;
        const QList<TradePacket> &all = rig.peer.trades();
        for (int i = from; i < all.size(); ++i)
            if (all[i].code != TestPeer::PingCode)
                out.append(all[i]);
        return out;
    }

    QObject mainWindow;
    TradingRig rig;
    ServerAccount server;
    QList<TLineState> states;
    std::function<std::optional<TradeAnswer>(const TradePacket &)> Hook;
};

// Every request the windows can make, with the code it would write.
struct Attempt
{
    const char *name;
    quint16 code;
    bool hasText; // reports through ErrMsg
    std::function<bool(TClientTrading &, QByteArray &)> run;
};

std::vector<Attempt> everyRequest()
{
    return {
        {"NewOrder", TClientTrading::rqNewOrder, true,
         [](TClientTrading &s, QByteArray &e) { return s.NewOrder(bill("N1", 1), e); }},
        {"CloseOrder", TClientTrading::rqCloseOrder, true,
         [](TClientTrading &s, QByteArray &e) { return s.CloseOrder(bill("B1", 1), e); }},
        {"ModifyOrder", TClientTrading::rqModifyOrder, true,
         [](TClientTrading &s, QByteArray &e) { return s.ModifyOrder(bill("B1", 1), e); }},
        {"DeletePendingOrder", TClientTrading::rqDeletePendingOrder, true,
         [](TClientTrading &s, QByteArray &e) { return s.DeletePendingOrder(bill("P1", 2), e); }},
        {"ChangePassword", TClientTrading::rqChangePassword, true,
         [](TClientTrading &s, QByteArray &e) { return s.ChangePassword("C1001", 0, "fedcba9876543210", e); }},
        {"CloseAll", TClientTrading::rqCloseAll, false,
         [](TClientTrading &s, QByteArray &) { return s.CloseAll("C1001"); }},
        {"QueryHistoryByDate", TClientTrading::rqQueryHistory, false,
         [](TClientTrading &s, QByteArray &) {
             TCustHistorys h;
             return s.QueryHistoryByDate("C1001", 1, 46000, 46001, h);
         }},
        {"Subscribe", TClientTrading::rqSubscribe, false,
         [](TClientTrading &s, QByteArray &) { return s.Subscribe(); }},
    };
}

} // namespace

// An order clicked while the line is down, or while the re-login waits for its answer, is
// refused at once with the no-connection text; nothing but the re-login goes out on the new
// connection before its answer, and no request connects by itself. Once the re-login is
// answered, orders go out again.
TEST_F(SessionAcrossDrops, NothingIsWrittenBeforeTheReLoginIsAnswered)
{
    struct Outcome
    {
        QByteArray name;
        bool ok;
        QByteArray text;
    };
    QList<Outcome> outcomes;
    auto tryEverything = [&](const char *moment) {
        for (const Attempt &a : everyRequest()) {
            QByteArray err;
            const bool ok = a.run(rig.session, err);
            outcomes.append({QByteArray(moment) + ' ' + a.name, ok, a.hasText ? err : noReplyText()});
        }
    };

    // The re-login is answered late, by hand; the orders come while it waits.
    int requestsBeforeAnswer = -1;
    Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
        if (rq.code != TClientTrading::rqReLoginCustomer)
            return std::nullopt;
        QTimer::singleShot(30, &rig.peer, [&] { tryEverything("re-login waiting"); });
        QTimer::singleShot(300, &rig.peer, [&, rq] {
            requestsBeforeAnswer = int(Requests().size());
            rig.peer.sendTrade(rq.id, TClientTrading::rpLoggedIn, {}, rq.connection);
        });
        return TradeAnswer::silent();
    };

    const int before = int(Requests().size());
    // A keep-alive slow enough that the line is still down when the drop has been seen.
    rig.session.IPClient()->SetKeepAliveInterval(400);
    rig.peer.dropConnections();
    ASSERT_TRUE(WaitDown());
    const int accepted = rig.peer.acceptedCount();
    tryEverything("line down");
    EXPECT_EQ(rig.peer.acceptedCount(), accepted); // no request connected by itself
    EXPECT_FALSE(rig.session.Connected());

    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Connected; }));
    const int attempts = int(everyRequest().size());
    ASSERT_EQ(outcomes.size(), 2 * attempts);
    for (const Outcome &o : outcomes) {
        SCOPED_TRACE(o.name.constData());
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.text, noReplyText());
    }
    // Between the drop and the answer of the re-login: the re-login alone.
    const QList<TradePacket> window = Requests().mid(before, requestsBeforeAnswer - before);
    ASSERT_EQ(window.size(), 1);
    EXPECT_EQ(window[0].code, TClientTrading::rqReLoginCustomer);
    EXPECT_EQ(window[0].connection, 1);
    for (const Attempt &a : everyRequest()) {
        if (a.code == TClientTrading::rqQueryHistory)
            continue;
        EXPECT_TRUE(rig.received(a.code).isEmpty()) << a.name;
    }

    // Logged in again: an order goes out.
    QByteArray err;
    EXPECT_TRUE(rig.session.NewOrder(bill("N2", 1), err));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.received(TClientTrading::rqNewOrder).size() == 1; }));
    EXPECT_EQ(rig.received(TClientTrading::rqNewOrder)[0].connection, 1);
}

// A drop ends every request that waits for its reply at once (its time-out is far away). A
// request that may have been carried out says that its result is unknown; a query reports the
// no-connection text.
TEST_F(SessionAcrossDrops, ADropEndsEveryWait)
{
    rig.session.IPClient()->Timeout = 20000;
    struct Case
    {
        Attempt attempt;
        QByteArray text;
    };
    std::vector<Case> cases;
    for (const Attempt &a : everyRequest()) {
        if (a.code == TClientTrading::rqModifyOrder || a.code == TClientTrading::rqDeletePendingOrder
            || a.code == TClientTrading::rqChangePassword)
            cases.push_back({a, resultUnknownText()});
    }
    cases.push_back({{"QueryCustomer", TClientTrading::rqQueryCustomer, true,
                      [](TClientTrading &s, QByteArray &e) {
                          TCustomerItem c;
                          return s.QueryCustomer("C1001", c, e);
                      }},
                     noReplyText()});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.attempt.name);
        bool dropped = false;
        Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
            if (rq.code != c.attempt.code || dropped)
                return std::nullopt;
            dropped = true;
            QTimer::singleShot(20, &rig.peer, [&] { rig.peer.dropConnections(); });
            return TradeAnswer::silent();
        };
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(c.attempt.run(rig.session, err));
        EXPECT_LT(clock.elapsed(), 10000); // ended by the drop, long before the time-out
        EXPECT_TRUE(dropped);
        EXPECT_EQ(err, c.text);
        ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Connected; }));
    }
    // A password change that went through makes the new key the one of the next re-login; one
    // whose result is unknown leaves the key alone.
    EXPECT_EQ(rig.customer.password, "0123456789abcdef");
}

// A new or closing order whose result is still awaited when the line drops is handed to the
// waiting dialog as a result with status 0 and the code of an unknown result, once; an order
// whose result came before the drop gets nothing more.
TEST_F(SessionAcrossDrops, AnOrderAwaitingItsResultLearnsThatItIsUnknown)
{
    TTradeResultRec done;
    done.BillId = "N1";
    done.Price = 1.2345;
    done.Status = TTradeResultRec::StatusDone;
    for (const bool resultFirst : {false, true}) {
        SCOPED_TRACE(resultFirst ? "result before the drop" : "drop before the result");
        rig.dialog.results.clear();
        rig.session.SetTradeDlg(&rig.dialog);
        Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
            if (rq.code != TClientTrading::rqNewOrder)
                return std::nullopt;
            if (resultFirst)
                rig.peer.sendTrade(0, TClientTrading::psNewOrderResult, done.Encode(), rq.connection);
            QTimer::singleShot(20, &rig.peer, [&] { rig.peer.dropConnections(); });
            return TradeAnswer::silent();
        };
        QByteArray err;
        ASSERT_TRUE(rig.session.NewOrder(bill("N1", 1), err));
        ASSERT_TRUE(WaitDown());
        ASSERT_EQ(rig.dialog.results.size(), 1);
        const TTradeResultRec &r = rig.dialog.results[0];
        if (resultFirst) {
            EXPECT_TRUE(r.Done());
            EXPECT_EQ(r.BillId, "N1");
        } else {
            EXPECT_FALSE(r.Done());
            EXPECT_EQ(r.ErrorCode, TClientTrading::ErrResultUnknown);
        }
        Hook = nullptr;
        ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Connected; }));
        ASSERT_TRUE(DropAndReturn());
        EXPECT_EQ(rig.dialog.results.size(), 1);
    }
    rig.session.SetTradeDlg(nullptr);
}

// After every re-login the positions, the pending orders and the customer record are those of
// the server, and so are the account figures, although the server answers 323 with the customer
// record alone.
TEST_F(SessionAcrossDrops, TheAccountIsTheServersAfterEveryReLogin)
{
    // What the loading gave before the drops.
    {
        QMutexLocker lock(&rig.bills.Mutex());
        rig.bills.Add()->Assign(position("A", 50, 5));
        rig.bills.Add()->Assign(position("B", 60, 6));
    }
    rig.pendBills.Add()->Assign(bill("P1", 2));

    struct Round
    {
        double balance;
        QList<TCustBillItem> open;
        QList<TCustBillItem> pending;
    };
    const QList<Round> rounds = {
        {8000, {position("B", 100, -20), position("C", 200, 35.5), position("D", 300, -4)}, {bill("P2", 2)}},
        {9500, {position("E", 400, 12)}, {}},
    };
    for (const Round &r : rounds) {
        server.balance = r.balance;
        server.open = r.open;
        server.pending = r.pending;
        rig.events.clear();
        ASSERT_TRUE(DropAndReturn());
        EXPECT_EQ(billIds(rig.bills), server.ids(1));
        EXPECT_EQ(billIds(rig.pendBills), server.ids(2));
        EXPECT_DOUBLE_EQ(rig.customer.Balance, server.balance);
        EXPECT_DOUBLE_EQ(rig.customer.Equity, server.equity());
        EXPECT_DOUBLE_EQ(rig.customer.usedMrg, server.usedMargin());
        EXPECT_EQ(rig.customer.bOnline, 1);
        EXPECT_EQ(rig.customer.password, "0123456789abcdef");
        EXPECT_TRUE(rig.events.contains("Bills"));
        EXPECT_TRUE(rig.events.contains("Pending"));
        EXPECT_TRUE(rig.events.contains("Customer"));
    }
    EXPECT_EQ(rig.received(TClientTrading::rqRequestRefresh).size(), rounds.size());
}

// A reload whose list query gets no answer keeps the lists the session had: a half-answered
// reload never empties the positions.
TEST_F(SessionAcrossDrops, AnUnansweredReloadKeepsTheLists)
{
    rig.session.IPClient()->Timeout = 200;
    rig.bills.Add()->Assign(position("A", 50, 5));
    server.open = {position("B", 60, 6)};
    Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
        if (rq.code == TClientTrading::rqQueryBills && billStateOf(rq.payload) == 2)
            return TradeAnswer::silent();
        return std::nullopt;
    };
    ASSERT_TRUE(DropAndReturn());
    EXPECT_EQ(billIds(rig.bills), QByteArrayList{"A"});
}

// A server that stays connected but sends nothing (not even a ping answer) is noticed within
// the bound: the connection is closed with a log line, reconnected and logged in again.
TEST_F(SessionAcrossDrops, ASilentServerIsNoticedAndTheSessionComesBack)
{
    NetLogCapture log;
    rig.peer.setAnswerPings(false);
    const int accepted = rig.peer.acceptedCount();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.peer.acceptedCount() > accepted; }));
    rig.peer.setAnswerPings(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Connected; }));
    EXPECT_TRUE(rig.session.LoggedIn());
    EXPECT_EQ(rig.received(TClientTrading::rqReLoginCustomer).size(), 1);
    EXPECT_TRUE(rig.events.contains("WM_TRADEDISCONNECT"));
    EXPECT_GE(log.count(QStringLiteral("nothing received from 127.0.0.1:%1").arg(rig.peer.port())), 1);
    // A quiet server that answers pings keeps the line.
    const int now = rig.peer.acceptedCount();
    ASSERT_TRUE(rig.peer.waitPings(rig.peer.pings(), 10)); // ten keep-alive periods at least
    EXPECT_EQ(rig.peer.acceptedCount(), now);
}

// The line state: connected after the login, disconnected at the drop, reconnecting while the
// keep-alive brings it back and the re-login waits, connected once logged in again. A refused
// re-login leaves it disconnected (and is not tried again with the same key); one that gets no
// answer closes the connection, and the next re-login is tried on a new one.
TEST_F(SessionAcrossDrops, TheLineStateFollowsDropsAndReLogins)
{
    EXPECT_EQ(rig.session.LineState(), TLineState::Connected);
    ASSERT_TRUE(DropAndReturn());
    EXPECT_EQ(states, (QList<TLineState>{TLineState::Disconnected, TLineState::Reconnecting, TLineState::Connected}));

    // Refused.
    states.clear();
    Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
        if (rq.code == TClientTrading::rqReLoginCustomer)
            return TradeAnswer::reply(102, le32(20005));
        return std::nullopt;
    };
    rig.peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.events.contains("ReLoginFailed"); }));
    ASSERT_TRUE(rig.peer.waitPings(rig.peer.pings(), 4)); // no further re-login in four periods
    EXPECT_EQ(states,
              (QList<TLineState>{TLineState::Disconnected, TLineState::Reconnecting, TLineState::Disconnected}));
    EXPECT_EQ(rig.received(TClientTrading::rqReLoginCustomer).size(), 2);
    EXPECT_TRUE(rig.session.Connected());
    EXPECT_FALSE(rig.session.LoggedIn());

    // Not answered: the connection is closed and the re-login tried again on the next one.
    states.clear();
    rig.session.IPClient()->Timeout = 150;
    int relogins = 0;
    Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
        if (rq.code == TClientTrading::rqReLoginCustomer && ++relogins == 1)
            return TradeAnswer::silent();
        return std::nullopt;
    };
    const int accepted = rig.peer.acceptedCount();
    ASSERT_TRUE(DropAndReturn());
    EXPECT_EQ(relogins, 2);
    EXPECT_EQ(rig.peer.acceptedCount(), accepted + 2);
    // (Disconnected since the refusal.)
    EXPECT_EQ(states,
              (QList<TLineState>{TLineState::Reconnecting, TLineState::Disconnected, TLineState::Reconnecting,
                                 TLineState::Connected}));
    EXPECT_TRUE(rig.session.LoggedIn());
}

// Twenty drops at the moments that used to lose orders, with orders throughout: while an order
// waits for its result (the server filled it, or never saw it), while the re-login waits, and
// between orders. Every order is accounted for: filled, refused at once with a text, or reported
// unknown and visible (or not) in the positions reloaded afterwards; nothing is written before
// a re-login is answered; after each recovery the lists and figures are the server's.
TEST_F(SessionAcrossDrops, SoakTwentyDropsEveryOrderAccountedFor)
{
    constexpr int Drops = 20;
    enum Moment { FilledThenDropped, DroppedUnseen, DuringReLogin, Between, MomentCount };
    XorShift random(46);
    rig.session.SetTradeDlg(&rig.dialog);

    int nextBill = 1;
    int sent = 0, filled = 0, refused = 0, unknown = 0, unknownFilled = 0, beforeLogin = 0, waiting = 0;
    bool loggedIn = true;     // the server's view of the current connection
    bool slowReLogin = false; // the next re-login is answered late
    Moment moment = Between;
    auto dropAll = [&] {
        loggedIn = false;
        rig.peer.dropConnections();
    };
    // An order as the dialogs send it; its outcome is written down.
    std::function<void(int)> order = [&](int qty) {
        rig.dialog.results.clear();
        QByteArray err;
        TCustBillItem o = bill("", 1);
        o.Qty = qty;
        if (!rig.session.NewOrder(o, err)) {
            EXPECT_EQ(err, noReplyText());
            ++refused;
            return;
        }
        ++sent;
        if (!TestPeer::waitUntil([&] { return !rig.dialog.results.isEmpty(); })) {
            ++waiting;
            return;
        }
        const TTradeResultRec r = rig.dialog.results.first();
        if (r.Done())
            ++filled;
        else if (r.ErrorCode == TClientTrading::ErrResultUnknown)
            ++unknown;
    };
    Hook = [&](const TradePacket &rq) -> std::optional<TradeAnswer> {
        if (rq.code == TClientTrading::rqReLoginCustomer) {
            if (!slowReLogin) {
                loggedIn = true;
                return std::nullopt;
            }
            slowReLogin = false;
            QTimer::singleShot(10, &rig.peer, [&] { order(1); });
            QTimer::singleShot(60, &rig.peer, [&, rq] {
                loggedIn = true;
                rig.peer.sendTrade(rq.id, TClientTrading::rpLoggedIn, {}, rq.connection);
            });
            return TradeAnswer::silent();
        }
        if (rq.code == TestPeer::PingCode)
            return std::nullopt;
        if (!loggedIn)
            ++beforeLogin;
        if (rq.code != TClientTrading::rqNewOrder)
            return std::nullopt;
        TCustBillItem o;
        qsizetype used = 0;
        o.ReadObjectFromBuf(rq.payload.constData(), rq.payload.size(), used);
        const QByteArray id = "S" + QByteArray::number(nextBill++);
        if (moment != DroppedUnseen) {
            server.open.append(position(id, 10.0 * o.Qty, 1));
            server.balance -= 1; // the commission
        }
        if (moment == FilledThenDropped || moment == DroppedUnseen) {
            QTimer::singleShot(5, &rig.peer, dropAll);
            return TradeAnswer::silent();
        }
        TTradeResultRec r;
        r.BillId = id;
        r.Price = 1.25;
        r.Status = TTradeResultRec::StatusDone;
        rig.peer.sendTrade(0, TClientTrading::psBills, server.list(1), rq.connection);
        return TradeAnswer::reply(TClientTrading::psNewOrderResult, r.Encode());
    };

    for (int round = 1; round <= Drops; ++round) {
        SCOPED_TRACE(round);
        moment = Moment(random() % MomentCount);
        const int accepted = rig.peer.acceptedCount();
        const int openBefore = int(server.open.size());
        switch (moment) {
        case FilledThenDropped:
        case DroppedUnseen:
            order(1 + round % 3);
            unknownFilled += int(server.open.size()) - openBefore;
            break;
        case DuringReLogin:
            slowReLogin = true;
            dropAll();
            break;
        default:
            order(2);
            dropAll();
            break;
        }
        ASSERT_TRUE(TestPeer::waitUntil(
            [&] { return rig.peer.acceptedCount() > accepted && rig.session.LineState() == TLineState::Connected; }));
        moment = Between;
        // After the recovery: the server's lists and figures.
        EXPECT_EQ(billIds(rig.bills), server.ids(1));
        EXPECT_EQ(billIds(rig.pendBills), server.ids(2));
        EXPECT_DOUBLE_EQ(rig.customer.Balance, server.balance);
        EXPECT_DOUBLE_EQ(rig.customer.Equity, server.equity());
        EXPECT_DOUBLE_EQ(rig.customer.usedMrg, server.usedMargin());
        // And trading goes on.
        order(1);
    }
    std::printf("peer soak: %d drops, %d orders: %d sent (%d filled, %d unknown of which %d filled), %d refused "
                "at once, %d left waiting, %d requests before a re-login\n",
                Drops, sent + refused, sent, filled, unknown, unknownFilled, refused, waiting, beforeLogin);
    EXPECT_GE(sent + refused, Drops);
    EXPECT_EQ(sent, filled + unknown);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(beforeLogin, 0);
    EXPECT_EQ(int(server.open.size()), filled + unknownFilled);
    EXPECT_EQ(billIds(rig.bills), server.ids(1));
    rig.session.SetTradeDlg(nullptr);
}

// While the server cannot be reached the line shows that it is being brought back (each
// keep-alive tries again), and it is connected once the server listens again.
TEST_F(SessionAcrossDrops, WhileTheServerIsDownTheLineIsReconnecting)
{
    const quint16 port = rig.peer.port();
    rig.peer.stopListening();
    rig.peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Reconnecting; }));
    EXPECT_FALSE(rig.session.Connected());
    EXPECT_EQ(rig.peer.acceptedCount(), 1);
    ASSERT_TRUE(rig.peer.listen(QHostAddress(QHostAddress::LocalHost), port));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.session.LineState() == TLineState::Connected; }));
    EXPECT_EQ(states, (QList<TLineState>{TLineState::Disconnected, TLineState::Reconnecting, TLineState::Connected}));
}
