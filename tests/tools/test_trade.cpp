// The trade port over loopback with the core's trade transport: logins, the queries of the
// session loading, orders with their results and pushes, triggers, queries and reports.
#include "tests/tools/brokerfixture.h"
#include "tests/tools/tradeclient.h"

#include "public/numeric.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using brokertest::BrokerTest;
using brokertest::OrderResult;
using brokertest::TradeClient;

// Every error check on a 102 reply goes through here: the code is the first four bytes, low byte
// first. A shorter reply gives -1, which no test expects, so a missing code shows up as a mismatch
// rather than a read past the end.
qint32 ErrorOf(const QByteArray &Reply)
{
    return Reply.size() >= 4 ? qFromLittleEndian<qint32>(Reply.constData()) : -1;
}

// Starts each test with a connected client that has not logged in, because some tests check what
// happens before a login. The helpers speak for the account "demo" on that one connection; a test
// that needs another account or a second connection makes its own TradeClient.
class TradeTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first: the client below needs the port of a broker that is
        // already up. If the connection check then fails, the fatal failure in SetUp keeps the
        // test body from running.
        BrokerTest::SetUp();
        client = std::make_unique<TradeClient>(broker->TradePort());
        ASSERT_TRUE(client->Client.Connected());
    }

    // The fatal check returns from this helper only, so after a refused login the test body still
    // goes on and its later expectations fail as well. The first failure reported is the one to
    // look at.
    void LoginDemo() { ASSERT_EQ(client->Login("demo", "demo"), 103); }

    // Side is 1 for a buy and 0 for a sell, and Qty counts lots. The price, stop and limit stay as
    // the record's constructor leaves them, so a test of an entry order ("ES" or "EL") must set
    // OpenPrice itself. The account is always "demo" and has to be overwritten for a login under
    // another id.
    TCustBillItem Order(const char *Symbol, int Side, int Qty, const char *Type = "MO")
    {
        TCustBillItem o;
        o.CustId = "demo";
        o.Symbol = Symbol;
        o.itype = Side;
        o.Qty = Qty;
        o.stype = Type;
        return o;
    }

    // Sends a new order and returns its pushed result.
    OrderResult Place(const TCustBillItem &Order)
    {
        // The checks here are the non-fatal kind because a fatal one can't be used in a function
        // that returns a value. When no result arrives in time, the failure comes from the caller
        // comparing a default OrderResult.
        EXPECT_TRUE(client->Send(5301, Order.Encode()));
        auto result = client->WaitAnyPush({5302, 5303});
        if (!result)
            return OrderResult{};
        // Carried out orders come as 5302, refused ones as 5303.
        const OrderResult r = OrderResult::Read(result->Payload);
        EXPECT_EQ(result->Code, r.Status == 5001 ? 5302 : 5303);
        return r;
    }

    // A close is an order of its own, of type "CT" on the opposite side, that names its position
    // in RefBillId. A buy (1) is therefore closed by a sell (0). It works on a copy, so the
    // caller's position stays as it was and can be sent again to test a second close.
    OrderResult Close(const TCustBillItem &Position, int Qty)
    {
        TCustBillItem c(Position);
        // The copy still carries the position's own identity. Both ids are cleared so that the
        // request names the position through RefBillId alone.
        c.FId = 0;
        c.BillId.clear();
        c.stype = "CT";
        c.itype = Position.itype == 0 ? 1 : 0;
        c.Qty = Qty;
        c.RefBillId = Position.BillId;
        EXPECT_TRUE(client->Send(5304, c.Encode()));
        auto result = client->WaitAnyPush({5305, 5306});
        if (!result)
            return OrderResult{};
        const OrderResult r = OrderResult::Read(result->Payload);
        EXPECT_EQ(result->Code, r.Status == 5001 ? 5305 : 5306);
        return r;
    }

    // Asks for the account's current figures, where a pushed 301 gives those of an earlier moment.
    // The id is fixed, so it fits only while the client is logged in as "demo".
    TCustomerItem QueryCustomer()
    {
        quint16 code = 0;
        QByteArray reply;
        TCustomerItem c;
        EXPECT_TRUE(client->Ask(301, "demo", code, reply));
        EXPECT_EQ(code, 301);
        EXPECT_TRUE(c.Decode(reply));
        return c;
    }

    // Held by pointer so that a test that starts another broker can replace the client with one
    // connected to the new port.
    std::unique_ptr<TradeClient> client;
};

// The cases run in order over one connection, so it also shows that a refused login does not end
// the connection and that a further login is accepted after a successful one.
TEST_F(TradeTest, LoginIsCheckedAgainstThePasswordKey)
{
    const struct
    {
        QByteArray id, password;
        int type;
        quint16 reply;
        qint32 error;
    } cases[] = {
        {"demo", "demo", 0, 103, 0},      {"DEMO", " Demo ", 0, 103, 0}, // ids ignore case; the key trims and upper-cases the password
        {"demo", "wrong", 0, 102, 20005}, {"nobody", "demo", 0, 102, 20003}, {"", "demo", 0, 102, 20002},
        {"demo", "demo", 1, 102, 20003}, // a live login finds no practice account
    };
    for (const auto &c : cases) {
        qint32 error = 0;
        EXPECT_EQ(client->Login(c.id, c.password, &error, c.type), c.reply)
            << c.id.constData() << "/" << c.password.constData();
        // The error code is compared for refusals only. An unknown id (20003), an empty id (20002)
        // and a wrong password (20005) each have their own code, and an account of the other type
        // counts as unknown.
        if (c.reply != 103) {
            EXPECT_EQ(error, c.error) << c.id.constData() << "/" << c.password.constData();
        }
    }
}

// Before a login a ping is answered with its own code, while the parameter, product, customer and
// position queries get 102 with error 50001. Registration before a login has its own test further
// down.
TEST_F(TradeTest, OnlyPingLoginAndRegistrationBeforeALogin)
{
    quint16 code = 0;
    QByteArray reply;
    ASSERT_TRUE(client->Ask(0xFFFF, QByteArray(1024, '\0'), code, reply));
    EXPECT_EQ(code, 0xFFFF);
    for (quint16 request : {quint16(2041), quint16(2012), quint16(301), quint16(6021)}) {
        ASSERT_TRUE(client->Ask(request, "demo", code, reply)) << request;
        EXPECT_EQ(code, 102) << request;
        EXPECT_EQ(ErrorOf(reply), 50001) << request;
    }
    // A new order before the login is refused by its pushed result.
    EXPECT_EQ(Place(Order("EURUSD", 1, 1)).ErrorCode, 30006);
    // The line test of the core's transport.
    qint64 elapsed = -1;
    // A separate transport object, since the line test takes a host and port itself and needs no
    // login. The time starts at -1, so the check for zero or more also proves that Ping has
    // written it.
    TIPClientTrading line;
    line.Compress = true;
    line.Timeout = 1000;
    EXPECT_TRUE(line.Ping(QStringLiteral("127.0.0.1"), broker->TradePort(), elapsed));
    EXPECT_GE(elapsed, 0);
}

// Asks the queries in the session of a fresh account and decodes each reply with the terminal's
// own record classes. A change in the broker's encoding or in a start value shows here first.
TEST_F(TradeTest, SessionLoadingQueriesAnswerWithDecodableRecords)
{
    LoginDemo();
    quint16 code = 0;
    QByteArray reply;

    ASSERT_TRUE(client->Ask(2041, {}, code, reply));
    ASSERT_EQ(code, 2041);
    TSYSParams params;
    ASSERT_TRUE(params.ReadFromBuf(reply.constData(), reply.size(), true, false));
    // Each default passed here differs from the value expected, for example -99 against 0 and true
    // against false. A parameter missing from the reply would return its default and fail the
    // check instead of passing by luck.
    EXPECT_EQ(params.GetIntParam("ServerTimeZone", -99), 0);
    EXPECT_TRUE(params.GetBoolParam("BatchCloseAll", false));
    EXPECT_FALSE(params.GetBoolParam("DisablePendBill", true));
    EXPECT_EQ(params.GetIntParam("Account_ForceSell", 0), 30);

    for (const QByteArray &company : {QByteArray("root"), QByteArray("demo")}) {
        ASSERT_TRUE(client->Ask(2001, company, code, reply));
        ASSERT_EQ(code, 2001);
        TCompanyItem c;
        ASSERT_TRUE(c.Decode(reply));
        EXPECT_EQ(c.CompId, company);
    }
    // A company other than the two known ones is refused with 102; a reply with the request's own
    // code would mean that data was sent. The customer query below keeps the same rule for a
    // foreign account.
    ASSERT_TRUE(client->Ask(2001, "someone-else", code, reply));
    EXPECT_EQ(code, 102);

    const TCustomerItem me = QueryCustomer();
    EXPECT_EQ(me.CustId, QByteArray("demo"));
    // The account's own connection gets the key back: the terminal logs in again with it after
    // a reconnect.
    EXPECT_EQ(me.password, HashPassword(QByteArray("demo")));
    EXPECT_EQ(me.CompId, QByteArray("demo"));
    EXPECT_DOUBLE_EQ(me.Balance, 100000);
    EXPECT_DOUBLE_EQ(me.Equity, 100000);
    EXPECT_EQ(me.Leverage, 100);
    EXPECT_EQ(me.UnitSize, 100000);
    EXPECT_EQ(me.bCanTrade, 1);
    ASSERT_TRUE(client->Ask(301, "someone-else", code, reply));
    EXPECT_EQ(code, 102);

    ASSERT_TRUE(client->Ask(2012, {}, code, reply));
    ASSERT_EQ(code, 2012);
    TProducts products;
    ASSERT_TRUE(products.ReadFromBuf(reply.constData(), reply.size(), true, false));
    ASSERT_EQ(products.Count(), 12);
    // Prices and rates by the quotation types, from the start prices.
    const TProductItem *eurusd = products.FindItem("EURUSD");
    const TProductItem *usdjpy = products.FindItem("USDJPY");
    const TProductItem *eurjpy = products.FindItem("EURJPY");
    const TProductItem *gold = products.FindItem("XAUUSD");
    ASSERT_TRUE(eurusd && usdjpy && eurjpy && gold);
    // The ask stands 2 points above the bid, and MRate is the middle of the two, (1.0850 + 1.0852)
    // / 2 = 1.0851. Rate turns a profit into dollars, so it is 1 for a pair quoted in dollars and
    // the inverse of USDJPY for one quoted in yen.
    EXPECT_DOUBLE_EQ(eurusd->Bid, 1.0850);
    EXPECT_DOUBLE_EQ(eurusd->Ask, 1.0852);
    EXPECT_DOUBLE_EQ(eurusd->Rate, 1.0);
    EXPECT_DOUBLE_EQ(eurusd->MRate, 1.0851);
    EXPECT_DOUBLE_EQ(usdjpy->Ask, 148.53);
    EXPECT_DOUBLE_EQ(usdjpy->Rate, 0.0067); // 1 / 148.53 to 4 decimals
    EXPECT_DOUBLE_EQ(usdjpy->MRate, 1.0);
    EXPECT_EQ(eurjpy->RefSymbol, QByteArray("USDJPY"));
    EXPECT_DOUBLE_EQ(eurjpy->Rate, 0.0067);
    EXPECT_DOUBLE_EQ(eurjpy->MRate, 1.09); // mid of EURUSD to the cross's 2 decimals
    EXPECT_EQ(gold->DAmount, 100);
    EXPECT_DOUBLE_EQ(gold->Rate, 1.0);
    // These rules hold for the whole product list: a symbol has at most 8 characters, the number
    // of decimals agrees with the price unit, and both minimum distances are above zero.
    for (int i = 0; i < products.Count(); ++i) {
        const TProductItem *p = products.Items(i);
        EXPECT_LE(p->Symbol.size(), 8);
        EXPECT_EQ(p->State, 1);
        EXPECT_EQ(p->Digit, GetDigitsOfUnit(p->dUnit)) << p->Symbol.constData();
        EXPECT_GT(p->StopPips, 0);
        EXPECT_GT(p->HangPips, 0);
    }

    ASSERT_TRUE(client->Ask(2501, "demo", code, reply));
    ASSERT_EQ(code, 2501);
    TCompParams comp;
    ASSERT_TRUE(comp.ReadFromBuf(reply.constData(), reply.size(), true, false));
    EXPECT_EQ(comp.Count(), 12);
    EXPECT_TRUE(comp.IsSymbolAllowed("demo", "XAUUSD"));

    // State 1 asks for open positions and state 2 for pending orders. An account that has none
    // gets the request's own code with an empty payload, which is a valid answer and not an error.
    for (int state : {1, 2}) {
        TCustBill_Query q;
        q.CustId = "demo";
        q.CustiType = -1;
        q.subCust = 1;
        q.BillState = state;
        ASSERT_TRUE(client->Ask(6021, q.Encode(), code, reply));
        EXPECT_EQ(code, 6021);
        EXPECT_TRUE(reply.isEmpty());
    }
}

TEST_F(TradeTest, MarketOrderFillsAtTheQuoteAndCloseBooksTheProfit)
{
    LoginDemo();
    TCustBillItem buy = Order("EURUSD", 1, 1);
    buy.OpenPrice = 1.0; // whatever the window saw: the broker fills at its own current price
    const OrderResult opened = Place(buy);
    ASSERT_EQ(opened.Status, 5001);
    EXPECT_DOUBLE_EQ(opened.Price, 1.0852); // a buy opens at the ask

    // The last argument is the bill's state. In the 5105 pushes 1 is an open position and 3 a
    // closed one; in the 5106 pushes 2 is a waiting order, 3 a triggered one and 4 a cancelled
    // one.
    auto position = client->WaitBill(5105, opened.BillId, 1);
    ASSERT_TRUE(position);
    EXPECT_EQ(position->Amount, 100000);
    EXPECT_EQ(position->UnitSize, 100000);
    EXPECT_DOUBLE_EQ(position->OpenPrice, 1.0852);
    EXPECT_DOUBLE_EQ(position->ClosePrice, 1.0850);
    // What the product states: amount x opening price x FMrgRate (100) / 100 / 100.
    EXPECT_DOUBLE_EQ(position->usedMrg, 1085.20);
    EXPECT_EQ(position->pips, -2);
    auto customer = client->WaitPush(301);
    ASSERT_TRUE(customer);
    TCustomerItem c;
    ASSERT_TRUE(c.Decode(customer->Payload));
    EXPECT_DOUBLE_EQ(c.usedMrg, 1085.20);
    EXPECT_NEAR(c.Equity, 100000 - 20, 1e-6);

    broker->SetPrice("EURUSD", 1.0900);
    // Equity counts the floating profit while the balance does not yet. The risk rate is equity
    // over used margin in percent, here 100480 / 1085.20 x 100 = 9259.12.
    c = QueryCustomer();
    EXPECT_NEAR(c.MTMpl, 480, 1e-6);
    EXPECT_NEAR(c.Equity, 100480, 1e-6);
    EXPECT_DOUBLE_EQ(c.GetRiskRate(), RoundTo(100480.0 / 1085.20 * 100, 2));

    // The position record was pushed before the price moved and still shows the old closing price.
    // The result must be 1.0900, which proves that the broker takes its own current bid and not
    // the price in the request.
    const OrderResult closed = Close(*position, 1);
    ASSERT_EQ(closed.Status, 5001);
    EXPECT_DOUBLE_EQ(closed.Price, 1.0900); // a buy closes at the bid
    EXPECT_NE(closed.BillId, opened.BillId);
    EXPECT_TRUE(client->WaitBill(5105, opened.BillId, 3)); // leaves the open list
    auto history = client->WaitPush(5108);
    ASSERT_TRUE(history);
    TCustHistorys h;
    ASSERT_TRUE(h.ReadFromBuf(history->Payload.constData(), history->Payload.size(), true, false));
    ASSERT_EQ(h.Count(), 1);
    // The history record ties the two bills together: the position keeps the id it was opened with
    // and the closing order has an id of its own.
    EXPECT_EQ(h.Items(0)->OPENBILLID, opened.BillId);
    EXPECT_EQ(h.Items(0)->CLOSEBILLID, closed.BillId);
    EXPECT_DOUBLE_EQ(h.Items(0)->MTMPL, 480.0);
    EXPECT_EQ(h.Items(0)->PIPS, 48);
    c = QueryCustomer();
    EXPECT_DOUBLE_EQ(c.Balance, 100480);
    EXPECT_DOUBLE_EQ(c.usedMrg, 0);
    EXPECT_DOUBLE_EQ(c.Equity, 100480);

    // Closing it again finds nothing to close.
    EXPECT_EQ(Close(*position, 1).ErrorCode, 30010);
}

// Sells three lots, closes one and checks what is left: the position keeps its id and its state,
// and the margin falls in proportion, 3000 x 2 / 3 = 2000.
TEST_F(TradeTest, PartialCloseKeepsTheRestWithItsShareOfTheMargin)
{
    LoginDemo();
    const OrderResult opened = Place(Order("USDJPY", 0, 3)); // a sell opens at the bid
    ASSERT_EQ(opened.Status, 5001);
    EXPECT_DOUBLE_EQ(opened.Price, 148.50);
    auto position = client->WaitBill(5105, opened.BillId, 1);
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->usedMrg, 3000.0); // 300000 / 100 x MRate 1

    broker->SetPrice("USDJPY", 148.00); // ask 148.03
    ASSERT_EQ(Close(*position, 1).Status, 5001);
    // The same id and state as in the wait for the opening. The closed quantity of 1 checked below
    // tells that this is the record after the partial close and not the first one.
    auto rest = client->WaitBill(5105, opened.BillId, 1);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->CloseQty, 1);
    EXPECT_EQ(rest->CloseAmount, 100000);
    EXPECT_DOUBLE_EQ(rest->usedMrg, 2000.0);
    auto history = client->WaitPush(5108);
    ASSERT_TRUE(history);
    // A 5108 payload with a single closing decodes directly as one item; the test above reads the
    // same kind of push as a list.
    TCustHistoryItem h;
    ASSERT_TRUE(h.Decode(history->Payload));
    EXPECT_EQ(h.QTY, 1);
    // 100000 x Rate (1 / 148.03 to 4 decimals) x (148.50 - 148.03)
    EXPECT_DOUBLE_EQ(h.MTMPL, RoundTo(100000 * 0.0068 * (148.50 - 148.03), 2));
    EXPECT_EQ(h.PIPS, 47);
    // Three lots were opened and two remain, so the limit for a close is the open rest and not the
    // original quantity.
    EXPECT_EQ(Close(*rest, 3).ErrorCode, 30007); // more than is left
}

// Each case starts from the same valid order, one lot of EURUSD bought at the market, and changes
// it in one respect. The error code therefore belongs to that change alone.
TEST_F(TradeTest, RefusedOrdersSayWhy)
{
    LoginDemo();
    const double bid = 1.0850;
    struct Case
    {
        const char *what;
        std::function<void(TCustBillItem &)> change;
        quint16 error;
    };
    // The quantity cases meet at the limit: 101 lots break the order limit, while 100 lots pass it
    // and fail on the margin. Stops and limits of a market order are measured from the bid and
    // need 10 points, so 5 points are refused.
    const Case cases[] = {
        {"unknown symbol", [](TCustBillItem &o) { o.Symbol = "NOSUCH"; }, 30005},
        {"no quantity", [](TCustBillItem &o) { o.Qty = 0; }, 30007},
        {"unknown type", [](TCustBillItem &o) { o.stype = "XX"; }, 30002},
        {"unknown side", [](TCustBillItem &o) { o.itype = 2; }, 30002},
        {"another account", [](TCustBillItem &o) { o.CustId = "other"; }, 30006},
        {"over the order limit", [](TCustBillItem &o) { o.Qty = 101; }, 30030},
        {"margin short", [](TCustBillItem &o) { o.Qty = 100; }, 30008}, // 100 lots need 108,510
        {"stop too near", [&](TCustBillItem &o) { o.Stop = bid - 5 * 0.0001; }, 30009},
        {"limit too near", [&](TCustBillItem &o) { o.Limit = bid + 5 * 0.0001; }, 30009},
        {"stop on the wrong side", [&](TCustBillItem &o) { o.Stop = bid + 0.0100; }, 30009},
        {"entry stop below the market",
         [&](TCustBillItem &o) {
             o.stype = "ES";
             o.OpenPrice = bid;
         },
         30009},
        {"entry limit too near",
         [&](TCustBillItem &o) {
             // A buy limit at 1.0842 is on the right side of the ask of 1.0852 but only 10 points
             // away, where the product asks for 20.
             o.stype = "EL";
             o.OpenPrice = 1.0852 - 0.0010;
         },
         30009},
    };
    for (const Case &c : cases) {
        TCustBillItem o = Order("EURUSD", 1, 1);
        c.change(o);
        const OrderResult r = Place(o);
        EXPECT_NE(r.Status, 5001) << c.what;
        EXPECT_EQ(r.ErrorCode, c.error) << c.what;
    }
    // Nothing was opened or placed, and the stops at exactly their bounds pass.
    EXPECT_TRUE(client->Pushes.empty()
                || std::none_of(client->Pushes.begin(), client->Pushes.end(),
                                [](const brokertest::Pushed &p) { return p.Code == 5105; }));
    TCustBillItem edge = Order("EURUSD", 1, 1);
    // Rounding to the 4 decimals of the price gives exactly 1.0840 and 1.0860 as a double. Without
    // it a tiny remainder of the subtraction could put the stop just inside its bound and the test
    // would depend on it.
    edge.Stop = RoundTo(bid - 10 * 0.0001, 4);
    edge.Limit = RoundTo(bid + 10 * 0.0001, 4);
    EXPECT_EQ(Place(edge).Status, 5001);
}

// Orders whose contract units do not fit the record's 32-bit amount are refused with a reason,
// not turned into a wrapped-around amount: a huge lot size times the account's unit, and a
// legal quantity times a large lot size.
TEST_F(TradeTest, OrdersThatDoNotFitTheAmountAreRefused)
{
    const QString data = scratch.file("big.ini");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The balances are huge so that a lack of margin can't be the reason for a refusal. Each
        // lot size fits 32 bits by itself and only the product is too large: 50 lots of BIG are 50
        // x 100000000 = 5000000000, above the limit of 2147483647.
        f.write("[Product.HUGE]\nDAmount=2000000000\nStartPrice=1\n"
                "[Product.BIG]\nDAmount=100000000\nStartPrice=1\n"
                "[Account.whale]\npassword=w\nBalance=1e15\nLeverage=100\nUnitSize=2000000000\n"
                "[Account.fish]\npassword=f\nBalance=1e15\nLeverage=100\nUnitSize=100000\n");
    }
    BrokerOptions options = brokertest::QuietOptions();
    options.DataFile = data;
    // The first broker goes before the log it writes to, and both go before the next broker is
    // started. The client made in SetUp belonged to that first broker, so each case below connects
    // a trader of its own.
    broker.reset();
    log.reset(); // one log redirection at a time
    StartBroker(options);
    struct Case
    {
        const char *account;
        const char *symbol;
        qint32 qty;
        quint16 error;
        const char *logged;
    };
    const Case cases[] = {
        {"whale", "HUGE", 1, 30007, "contract units per quantity unit do not fit"},
        {"fish", "BIG", 50, 30030, "contract units do not fit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account);
        TradeClient trader(broker->TradePort());
        // Comparing through QByteArray compares the text; two plain char pointers would be
        // compared by address.
        ASSERT_EQ(trader.Login(c.account, c.account == QByteArray("whale") ? "w" : "f"), 103);
        TCustBillItem o;
        o.Symbol = c.symbol;
        o.CustId = c.account;
        o.itype = 1;
        o.stype = "MO";
        o.Qty = c.qty;
        ASSERT_TRUE(trader.Send(5301, o.Encode()));
        const auto result = trader.WaitAnyPush({5302, 5303});
        ASSERT_TRUE(result);
        const OrderResult r = OrderResult::Read(result->Payload);
        EXPECT_NE(r.Status, 5001);
        EXPECT_EQ(r.ErrorCode, c.error);
        // The error codes alone are not enough: 30007 is also the answer to an empty quantity and
        // 30030 to an order over the limit. The text in the log shows that the size check was the
        // one that refused.
        QFile logFile(scratch.file("broker.log"));
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(logFile.readAll().contains(c.logged));
    }
}

// A client that sends request after request and reads no answer is closed once its unread
// answers pass the cap; meanwhile another client's pings are answered.
TEST_F(TradeTest, AClientThatReadsNothingIsClosedAndOthersAreServed)
{
    QTcpSocket flooder;
    flooder.setReadBufferSize(1); // takes (almost) nothing off the wire
    flooder.connectToHost(QHostAddress::LocalHost, broker->TradePort());
    ASSERT_TRUE(flooder.waitForConnected(3000));
    // The login comes first because a product query before it would get only a short refusal. The
    // 2000 product queries after it make small requests with large answers, so the unread answers
    // pile up quickly.
    QByteArray burst = vlmtest::TestPeer::frame(
        vlmtest::TestPeer::tradePacket(1, 306, TradeClient::LoginRecord("demo", "demo").Encode()), true);
    const QByteArray products = vlmtest::TestPeer::frame(vlmtest::TestPeer::tradePacket(2, 2012, {}), true);
    for (int i = 0; i < 2000; ++i)
        burst += products;

    TradeClient pinger(broker->TradePort());
    qint64 slowest = 0;
    int pings = 0;
    QElapsedTimer clock;
    clock.start();
    // Ends when the broker has closed the flooder or after 20 seconds. The state check after the
    // loop tells the two apart.
    while (flooder.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
        // The write only queues the bytes. They go out, and a close by the broker is noticed,
        // while events are processed, which happens during the ping's wait below.
        flooder.write(burst);
        QElapsedTimer ping;
        ping.start();
        quint16 code = 0;
        QByteArray reply;
        ASSERT_TRUE(pinger.Ask(0xFFFF, QByteArray(1024, '\0'), code, reply));
        ASSERT_EQ(code, 0xFFFF);
        slowest = std::max(slowest, ping.elapsed());
        ++pings;
    }
    EXPECT_NE(flooder.state(), QAbstractSocket::ConnectedState);
    EXPECT_GT(pings, 0);
    // Liveness, not speed: every ping was answered while the flood went on (the time of the
    // slowest is reported).
    std::printf("flooding client closed after %d pings of another client, slowest %lld ms\n", pings, slowest);
    QFile logFile(scratch.file("broker.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // A socket can be closed for other reasons; the log text proves that the unread answers were
    // the cause.
    EXPECT_TRUE(logFile.readAll().contains("the peer does not read them, connection closed"));
}

// Takes two entry orders through waiting, triggering and, for the buy, closing by its stop. A
// triggered order keeps its bill id, so the same id leaves the pending list with state 3 and
// appears as a position with state 1.
TEST_F(TradeTest, PendingOrdersTriggerWhenTheMarketReachesThem)
{
    LoginDemo();
    // Buy stop 30 points above the ask (the product asks for 20), sell limit 30 above the bid.
    TCustBillItem buyStop = Order("EURUSD", 1, 2, "ES");
    // The order's price is 30 points above the ask of 1.0852, and its stop is 22 points below that
    // entry price. The stop is measured from the entry, not from the market, since 1.0860 lies
    // above the present bid.
    buyStop.OpenPrice = 1.0882;
    buyStop.Stop = 1.0860;
    TCustBillItem sellLimit = Order("EURUSD", 0, 1, "EL");
    sellLimit.OpenPrice = 1.0880;
    const OrderResult placed = Place(buyStop);
    ASSERT_EQ(placed.Status, 5001);
    EXPECT_DOUBLE_EQ(placed.Price, 1.0882);
    const OrderResult placed2 = Place(sellLimit);
    ASSERT_EQ(placed2.Status, 5001);
    auto pending = client->WaitBill(5106, placed.BillId, 2);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->stype, QByteArray("ES"));
    ASSERT_TRUE(client->WaitBill(5106, placed2.BillId, 2));

    broker->SetPrice("EURUSD", 1.0870); // ask 1.0872: neither reached
    // Clears what the placing left behind, so that a push after this point could only come from a
    // trigger. The pump gives it time to arrive, otherwise an empty list would prove nothing.
    client->Pushes.clear();
    vlmtest::TestPeer::pump(50);
    EXPECT_TRUE(client->Pushes.empty());

    broker->SetPrice("EURUSD", 1.0880); // bid 1.0880 reaches the sell limit, ask 1.0882 the buy stop
    auto doneBuy = client->WaitBill(5106, placed.BillId, 3);
    auto doneSell = client->WaitBill(5106, placed2.BillId, 3);
    ASSERT_TRUE(doneBuy && doneSell);
    auto buyPosition = client->WaitBill(5105, placed.BillId, 1);
    auto sellPosition = client->WaitBill(5105, placed2.BillId, 1);
    ASSERT_TRUE(buyPosition && sellPosition);
    EXPECT_DOUBLE_EQ(buyPosition->OpenPrice, 1.0882);
    EXPECT_EQ(buyPosition->Qty, 2);
    EXPECT_DOUBLE_EQ(buyPosition->Stop, 1.0860); // the order's stop goes with it
    EXPECT_DOUBLE_EQ(sellPosition->OpenPrice, 1.0880);

    // The carried stop then closes the position when the bid falls to it.
    broker->SetPrice("EURUSD", 1.0859);
    // The bid jumps from 1.0880 past the stop of 1.0860 to 1.0859, and the position closes at the
    // price reached and not at the stop: 200000 x (1.0859 - 1.0882) = -460.
    EXPECT_TRUE(client->WaitBill(5105, placed.BillId, 3));
    auto history = client->WaitPush(5108);
    ASSERT_TRUE(history);
    TCustHistoryItem h;
    ASSERT_TRUE(h.Decode(history->Payload));
    EXPECT_DOUBLE_EQ(h.CLOSEPRICE, 1.0859);
    EXPECT_DOUBLE_EQ(h.MTMPL, RoundTo(200000 * (1.0859 - 1.0882), 2));
}

// Changes and cancels are answered directly with 101 and an order result, unlike new orders and
// closes, whose results are pushed. The same request 5205 changes both open positions and pending
// orders.
TEST_F(TradeTest, ModifyAndCancelAnswerWithTheOrderResult)
{
    LoginDemo();
    const OrderResult opened = Place(Order("XAUUSD", 1, 1));
    ASSERT_EQ(opened.Status, 5001);
    auto position = client->WaitBill(5105, opened.BillId, 1);
    ASSERT_TRUE(position);

    quint16 code = 0;
    QByteArray reply;
    // The change is sent as the whole record with its bill id, so it starts from a copy of the
    // pushed position and alters only the stop and the limit.
    TCustBillItem change(*position);
    change.Stop = 2020.00; // bid 2030.50 minus at least 100 points of 0.01
    change.Limit = 2040.00;
    ASSERT_TRUE(client->Ask(5205, change.Encode(), code, reply));
    EXPECT_EQ(code, 101);
    OrderResult r = OrderResult::Read(reply);
    EXPECT_EQ(r.Status, 5001);
    EXPECT_EQ(r.BillId, opened.BillId);
    auto changed = client->WaitBill(5105, opened.BillId, 1);
    ASSERT_TRUE(changed);
    EXPECT_DOUBLE_EQ(changed->Stop, 2020.00);
    EXPECT_DOUBLE_EQ(changed->Limit, 2040.00);

    change.Stop = 2030.00; // within 100 points of the bid
    // 2030.00 is 50 points of 0.01 below the bid of 2030.50 and 100 are needed. The reply is again
    // an order result, this time with the reason for the refusal.
    ASSERT_TRUE(client->Ask(5205, change.Encode(), code, reply));
    r = OrderResult::Read(reply);
    EXPECT_NE(r.Status, 5001);
    EXPECT_EQ(r.ErrorCode, 30009);

    TCustBillItem entry = Order("XAUUSD", 0, 1, "ES");
    entry.OpenPrice = 2020.00;
    const OrderResult placed = Place(entry);
    ASSERT_EQ(placed.Status, 5001);
    auto pending = client->WaitBill(5106, placed.BillId, 2);
    ASSERT_TRUE(pending);
    TCustBillItem pendChange(*pending);
    // For a waiting order the distance counts from its entry price of 2020.00: 2020.50 is 50
    // points away and refused, 2021.00 is 100 points away and accepted.
    pendChange.Stop = 2020.50; // a sell's stop must be 100 points above its entry
    ASSERT_TRUE(client->Ask(5205, pendChange.Encode(), code, reply));
    EXPECT_EQ(OrderResult::Read(reply).ErrorCode, 30009);
    pendChange.Stop = 2021.00; // exactly at the bound
    ASSERT_TRUE(client->Ask(5205, pendChange.Encode(), code, reply));
    EXPECT_EQ(OrderResult::Read(reply).Status, 5001);

    // This record dates from before the stop was changed, and the cancel still succeeds. The
    // second cancel finds the order gone and gets 30011.
    ASSERT_TRUE(client->Ask(5203, pending->Encode(), code, reply));
    EXPECT_EQ(code, 101);
    EXPECT_EQ(OrderResult::Read(reply).Status, 5001);
    EXPECT_TRUE(client->WaitBill(5106, placed.BillId, 4));
    ASSERT_TRUE(client->Ask(5203, pending->Encode(), code, reply));
    EXPECT_EQ(OrderResult::Read(reply).ErrorCode, 30011);
}

// Closes two positions with one request and checks that the reports agree with it: 10 points on
// 100000 are 100 and 7 points on 200000 are 140, so the balance ends at 100240.
TEST_F(TradeTest, CloseAllAndReportsOfTheDay)
{
    LoginDemo();
    ASSERT_EQ(Place(Order("EURUSD", 1, 1)).Status, 5001);
    ASSERT_EQ(Place(Order("GBPUSD", 0, 2)).Status, 5001);
    broker->SetPrice("EURUSD", 1.0862); // buy: +10 points
    broker->SetPrice("GBPUSD", 1.2640); // sell at 1.2650, ask 1.2643: +7 points on 2 lots
    client->Pushes.clear();
    ASSERT_TRUE(client->Send(5307, "demo"));
    // One history push is awaited for each of the two positions. The queries below must not start
    // earlier, or they could still find an open position.
    ASSERT_TRUE(client->WaitPush(5108));
    ASSERT_TRUE(client->WaitPush(5108));
    quint16 code = 0;
    QByteArray reply;

    TCustBill_Query open;
    open.CustId = "demo";
    open.BillState = 1;
    ASSERT_TRUE(client->Ask(6021, open.Encode(), code, reply));
    EXPECT_TRUE(reply.isEmpty());

    // The broker's own clock is used because the reports go by its date. Date and time are one
    // number counted in days, so rounding down gives midnight and adding 1 the next midnight.
    const double today = broker->Clock().ServerNowDateTime();
    TCustBill_Query day;
    day.CustId = "demo";
    day.dtStart = std::floor(today);
    day.dtEnd = std::floor(today) + 1;
    ASSERT_TRUE(client->Ask(6022, day.Encode(), code, reply));
    ASSERT_EQ(code, 6022);
    TCustHistorys history;
    ASSERT_TRUE(history.ReadFromBuf(reply.constData(), reply.size(), true, false));
    ASSERT_EQ(history.Count(), 2);
    // Moves the range to the two days before today, ending at last midnight. Nothing was closed
    // then, and the answer is empty instead of an error.
    day.dtStart -= 2;
    day.dtEnd -= 1;
    ASSERT_TRUE(client->Ask(6022, day.Encode(), code, reply));
    EXPECT_TRUE(reply.isEmpty());

    TCustFund_Query funds;
    funds.CustId = "demo";
    funds.CompId = "demo";
    funds.SubCust = 1;
    ASSERT_TRUE(client->Ask(6003, funds.Encode(), code, reply));
    ASSERT_EQ(code, 6003);
    TCustFunds moves;
    ASSERT_TRUE(moves.ReadFromBuf(reply.constData(), reply.size(), true, false));
    // The account has three movements: the first deposit and the two closings. The last one
    // carries the balance after it.
    ASSERT_EQ(moves.Count(), 3);
    EXPECT_EQ(moves.Items(0)->STYPE, QByteArray("DP"));
    EXPECT_DOUBLE_EQ(moves.Items(0)->AMOUNT, 100000);
    EXPECT_DOUBLE_EQ(moves.Items(2)->LASTAMOUNT, 100000 + 100 + 140);
    funds.stype = "PL";
    ASSERT_TRUE(client->Ask(6003, funds.Encode(), code, reply));
    ASSERT_TRUE(moves.ReadFromBuf(reply.constData(), reply.size(), true, false));
    EXPECT_EQ(moves.Count(), 2);

    // The type filter from the query above has to be cleared, or the summary would be asked for
    // profits only.
    funds.stype.clear();
    funds.dtStart = std::floor(today);
    funds.dtEnd = std::floor(today) + 1;
    ASSERT_TRUE(client->Ask(6001, funds.Encode(), code, reply));
    ASSERT_EQ(code, 6001);
    TCustFundSumms summary;
    ASSERT_TRUE(summary.ReadFromBuf(reply.constData(), reply.size(), true, false));
    ASSERT_EQ(summary.Count(), 1);
    const TCustFundSummItem *s = summary.Items(0);
    // The deposit that opened the account falls on this same day, so the day starts at 0. The
    // summary counts 2 closings but 3 lots, one of EURUSD and two of GBPUSD.
    EXPECT_DOUBLE_EQ(s->Balance_Start, 0);
    EXPECT_DOUBLE_EQ(s->Amount_DP, 100000);
    EXPECT_DOUBLE_EQ(s->Amount_PL, 240);
    EXPECT_DOUBLE_EQ(s->Balance_End, 100240);
    EXPECT_DOUBLE_EQ(s->Balance, 100240);
    EXPECT_DOUBLE_EQ(s->HBillNum, 2);
    EXPECT_EQ(s->HBillQty, 3);
}

// Registers without a login, then logs in over another connection with the new id as both name and
// password. A name of blanks only is refused with 20101 after trimming, and type 1, a live
// account, can't be opened this way.
TEST_F(TradeTest, RegistrationOpensAPracticeAccountWhoseIdIsItsPassword)
{
    quint16 code = 0;
    QByteArray reply;
    TCustomerItem form;
    form.FirstName = "  Li Lei ";
    form.itype = 0;
    form.Mobile = "13800000000";
    ASSERT_TRUE(client->Ask(303, form.Encode(), code, reply));
    ASSERT_EQ(code, 101);
    TCustomerItem created;
    ASSERT_TRUE(created.Decode(reply));
    ASSERT_FALSE(created.CustId.isEmpty());
    EXPECT_EQ(created.FirstName, QByteArray("Li Lei"));
    EXPECT_EQ(created.Mobile, QByteArray("13800000000"));
    EXPECT_TRUE(created.password.isEmpty()); // the registering connection is not the account's
    EXPECT_DOUBLE_EQ(created.Balance, 100000);

    TradeClient other(broker->TradePort());
    EXPECT_EQ(other.Login(created.CustId, created.CustId), 103);

    form.FirstName = "   ";
    ASSERT_TRUE(client->Ask(303, form.Encode(), code, reply));
    EXPECT_EQ(code, 102);
    EXPECT_EQ(ErrorOf(reply), 20101);
    form.FirstName = "Han Meimei";
    form.itype = 1;
    ASSERT_TRUE(client->Ask(303, form.Encode(), code, reply));
    EXPECT_EQ(code, 102);
}

// Tries the refused changes first and the valid one last. A foreign id, a malformed key and a
// record one byte short all get 20006.
TEST_F(TradeTest, PasswordChangeTakesTheNewKeyOnly)
{
    LoginDemo();
    // Builds the request's fixed layout of 41 bytes: the id from byte 0 and the key from byte 21,
    // the rest zeros. The copies have no length check, so the id must fit into 21 bytes and the
    // key into 20.
    auto record = [](const QByteArray &id, const QByteArray &key) {
        QByteArray r(41, '\0');
        std::memcpy(r.data(), id.constData(), size_t(id.size()));
        std::memcpy(r.data() + 21, key.constData(), size_t(key.size()));
        return r;
    };
    quint16 code = 0;
    QByteArray reply;
    ASSERT_TRUE(client->Ask(20, record("other", HashPassword(QByteArray("x"))), code, reply));
    EXPECT_EQ(code, 102);
    EXPECT_EQ(ErrorOf(reply), 20006);
    ASSERT_TRUE(client->Ask(20, record("demo", "not-a-key"), code, reply));
    EXPECT_EQ(ErrorOf(reply), 20006);
    ASSERT_TRUE(client->Ask(20, record("demo", HashPassword(QByteArray("n3w"))).left(40), code, reply));
    EXPECT_EQ(ErrorOf(reply), 20006);
    ASSERT_TRUE(client->Ask(20, record("demo", HashPassword(QByteArray("n3w"))), code, reply));
    EXPECT_EQ(code, 101);

    TradeClient second(broker->TradePort());
    qint32 error = 0;
    EXPECT_EQ(second.Login("demo", "demo", &error), 102);
    EXPECT_EQ(error, 20005);
    // The change was made with the key of "n3w" and the login uses "N3W": the password is
    // upper-cased before it is hashed, so both give the same key.
    EXPECT_EQ(second.Login("demo", "N3W"), 103);
    // The customer record now carries the new key.
    ASSERT_TRUE(client->Ask(301, "demo", code, reply));
    TCustomerItem me;
    ASSERT_TRUE(me.Decode(reply));
    EXPECT_EQ(me.password, HashPassword(QByteArray("n3w")));
}

// Three connections take part: two of the demo account and one of a newly registered account. An
// order on the first must show on the second and leave the third without a push.
TEST_F(TradeTest, PushesReachEveryConnectionOfTheAccountAndNoOther)
{
    LoginDemo();
    TradeClient mine(broker->TradePort());
    ASSERT_EQ(mine.Login("demo", "demo"), 103);
    quint16 code = 0;
    QByteArray reply;
    TCustomerItem form;
    form.FirstName = "Other";
    ASSERT_TRUE(client->Ask(303, form.Encode(), code, reply));
    TCustomerItem otherAccount;
    ASSERT_TRUE(otherAccount.Decode(reply));
    TradeClient stranger(broker->TradePort());
    ASSERT_EQ(stranger.Login(otherAccount.CustId, otherAccount.CustId), 103);

    const OrderResult r = Place(Order("EURUSD", 1, 1));
    ASSERT_EQ(r.Status, 5001);
    EXPECT_TRUE(mine.WaitBill(5105, r.BillId, 1));
    const auto customer = mine.WaitPush(301);
    ASSERT_TRUE(customer);
    TCustomerItem pushed;
    ASSERT_TRUE(pushed.Decode(customer->Payload));
    EXPECT_EQ(pushed.password, HashPassword(QByteArray("demo"))); // its own connection
    // The wait is cut to 100 because this push is expected not to come; a full wait would only
    // slow the test down.
    EXPECT_FALSE(mine.WaitPush(5302, {}, 100));                   // the result goes to the connection that asked
    EXPECT_TRUE(stranger.Pushes.empty());

    // Refresh: customer and both whole lists, to the asking connection.
    ASSERT_TRUE(mine.Send(323, "demo"));
    EXPECT_TRUE(mine.WaitPush(301));
    auto all = mine.WaitPush(6030);
    ASSERT_TRUE(all);
    TCustBills bills;
    ASSERT_TRUE(bills.ReadFromBuf(all->Payload.constData(), all->Payload.size(), true, false));
    EXPECT_EQ(bills.Count(), 1);
    EXPECT_TRUE(mine.WaitPush(6031));

    // The broadcast message when the main window subscribes.
    ASSERT_TRUE(mine.Send(6501, {}));
    auto mail = mine.WaitPush(6514);
    ASSERT_TRUE(mail);
    TMails mails;
    ASSERT_TRUE(mails.ReadFromBuf(mail->Payload.constData(), mail->Payload.size(), true, false));
    ASSERT_EQ(mails.Count(), 1);
    EXPECT_FALSE(mails.Items(0)->subject.isEmpty());
}

// Uses an account with a balance of 2000 so that one lot can bring it below the forced close rate.
// One price keeps the rate above 30 %, the next takes it below.
TEST_F(TradeTest, AccountBelowTheForcedCloseRateLosesItsPositions)
{
    const QString file = scratch.file("tight.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Account.tight]\npassword=tight\nBalance=2000\n[Params]\nAccount_ForceSell=30\n");
    // Closing the file writes out what is still buffered, so the broker started next reads the
    // complete settings.
    f.close();
    BrokerOptions o = brokertest::QuietOptions();
    o.DataFile = file;
    StartBroker(o);
    // The client from SetUp is connected to the first broker's port and has to be replaced before
    // the login.
    client = std::make_unique<TradeClient>(broker->TradePort());
    ASSERT_EQ(client->Login("tight", "tight"), 103);

    TCustBillItem buy = Order("EURUSD", 1, 1);
    // Order() fills in "demo", and an order under another id than the one logged in is refused
    // with 30006.
    buy.CustId = "tight";
    const OrderResult r = Place(buy);
    ASSERT_EQ(r.Status, 5001); // margin 1085.20 against equity 1998
    // Equity must fall below 30 % of 1085.20 = 325.56: a loss of more than 1672.44.
    broker->SetPrice("EURUSD", 1.0690); // loss 1620: risk rate 35.4 %, kept
    vlmtest::TestPeer::pump(50);
    EXPECT_FALSE(client->WaitBill(5105, r.BillId, 3, 100).has_value());
    // Equity is now 2000 - 1820 = 180, which is 16.6 % of the margin of 1085.20. The loss booked
    // is the one at this bid: (1.0670 - 1.0852) x 100000 = -1820.
    broker->SetPrice("EURUSD", 1.0670); // loss 1820: closed
    EXPECT_TRUE(client->WaitBill(5105, r.BillId, 3));
    auto history = client->WaitPush(5108);
    ASSERT_TRUE(history);
    TCustHistoryItem h;
    ASSERT_TRUE(h.Decode(history->Payload));
    EXPECT_DOUBLE_EQ(h.MTMPL, -1820);
}

} // namespace
