// The requests of the trading session against the scriptable peer on 127.0.0.1: the bytes each
// one sends, and what it makes of a good reply, an error reply, no reply and a reply that does
// not decode.
#include "tests/terminal/core/clienttradingfixture.h"
#include "tests/terminal/core/netlogcapture.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>

using namespace vlmtest;

namespace {

// Put into an error text before a call, so that a test can tell "the call left the text alone"
// from "the call wrote something", even if what it wrote was empty.
const QByteArray Untouched = QByteArrayLiteral("<untouched>");

// Distinct texts for the codes the tests meet, so that each message can be traced to its code.
void markTexts(TSYSResources &res)
{
    // The texts set here replace the table's built-in ones for the same codes: 10002 has a
    // built-in text, yet the outcome tests expect "T10002". Code 4242 is kept out of the list on
    // purpose, because several outcome cases need a code without a text to reach the operation's
    // default.
    for (int code : {10001, 10002, 10003, 30000, 20005, 20006, 20104, 30008, 30009})
        res.AddResourceByCode(QByteArray(), code, "T" + QByteArray::number(code), true);
}

// The two dates differ and have fractions that a double holds exactly, so a swapped pair or a date
// cut to whole days shows up in the byte comparison.
TCustBill_Query billQuery()
{
    TCustBill_Query q;
    q.BillState = 1;
    q.CompId = "CO1";
    q.CustId = "C1001";
    q.CustiType = 0;
    q.dtEnd = 45100.75;
    q.dtStart = 45000.5;
    q.subCust = 0;
    q.Symbol = "EURUSD";
    return q;
}

// The company, customer and stype texts all differ, as do the two dates, so a wrong field order
// changes the expected bytes.
TCustFund_Query fundQuery()
{
    TCustFund_Query q;
    q.CompId = "CO1";
    q.CustId = "C1001";
    q.CustiType = 1;
    q.dtEnd = 45100;
    q.dtStart = 45000;
    q.ProState = 2;
    q.stype = "DP";
    q.SubCust = 1;
    return q;
}

// A record far larger than the request buffer of 8187 bytes.
TCustBillItem oversizedBill()
{
    // The alias alone takes 9000 bytes, so the record cannot fit however small its other fields
    // are.
    TCustBillItem b = bill("B1", 1);
    b.AlertAlias = QByteArray(9000, 'x');
    return b;
}

// Callers vary the id and balance to tell the server's copy from the record the rig started with:
// C1001 with balance 500 for a query, C2002 for a registration.
TCustomerItem customerRecord(const QByteArray &custId, double balance)
{
    TCustomerItem c;
    c.CustId = custId;
    c.CompId = "CO1";
    c.Balance = balance;
    return c;
}

// Builds one entry of a product list reply. The symbol is the part that matters, as the outcome
// test later looks up a tick by it.
TProductItem product(const QByteArray &symbol)
{
    TProductItem p;
    p.Symbol = symbol;
    p.DSymbol = "D" + symbol;
    p.dUnit = 0.0001;
    p.Pips = 3;
    p.State = 1;
    return p;
}

TSYSParamItem param(const QByteArray &id, const QByteArray &value)
{
    TSYSParamItem p;
    p.ParamId = id;
    p.ParamValue = value;
    p.State = 1;
    return p;
}

// The opening bill's id is what identifies a history record in these tests, so it is the field
// that differs between records.
TCustHistoryItem closed(const QByteArray &id)
{
    TCustHistoryItem h;
    h.OPENBILLID = id;
    h.SYMBOL = "EURUSD";
    return h;
}

// Gives a port on which nothing listens, so that a connection attempt fails. Listening on port 0
// lets the system choose a free one.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // The number has to be read before close(), because a server that is not listening reports
    // port 0.
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// ---------------------------------------------------------------------------------------------
// The bytes on the wire. The peer answers every waiting request with a code nobody accepts, so
// each call returns at once.

struct WireCase
{
    // Shown through SCOPED_TRACE when a check fails, since the cases share the same assertions.
    const char *name;
    // The result is dropped here: these cases look at what leaves the session, and
    // OutcomesOfReplies looks at what comes back.
    std::function<void(TradingRig &)> call;
    quint16 code;
    // True when the call waits for its reply. Such a request must carry a non-zero id, and the
    // others must carry id 0.
    bool waits;
    // A function rather than fixed bytes, because some payloads are the encoded form of the rig's
    // own customer, which exists once the rig has been built.
    std::function<QByteArray(TradingRig &)> payload; // taken before the call
};

// Built once, on first use. The lambdas capture nothing and get the rig as an argument, so the
// same table serves a fresh rig per case.
const QList<WireCase> &wireCases()
{
    static const QList<WireCase> cases = {
        {"ChangePassword",
         [](TradingRig &r) {
             QByteArray e;
             r.session.ChangePassword("C1001", 0, "0123456789abcdef", e);
         },
         20, true,
         [](TradingRig &) {
             // The record has 41 bytes: the id padded to 20 (5 + 15), one byte of kind, and the
             // key padded to 20 (16 + 4). The zero kind is built with an explicit length because a
             // "\0" literal read as a C string would be empty.
             return Bytes().raw("C1001").zeros(15).raw(QByteArray(1, '\0')).raw("0123456789abcdef").zeros(4).data();
         }},
        {"ChangePassword with kind 1 and a 19-character id",
         [](TradingRig &r) {
             QByteArray e;
             r.session.ChangePassword("ABCDEFGHIJKLMNOPQRS", 1, "k", e);
         },
         20, true,
         [](TradingRig &) {
             // The longest id that still fits: 19 characters and one terminator. The key "k" is
             // followed by 19 zeros, so the record is again 20 + 1 + 20 = 41 bytes.
             return Bytes().raw("ABCDEFGHIJKLMNOPQRS").zeros(1).raw("\x01").raw("k").zeros(19).data();
         }},
        {"QueryCustomer",
         [](TradingRig &r) {
             QByteArray e;
             r.session.QueryCustomer("C1001", r.customer, e);
         },
         301, true, [](TradingRig &) { return QByteArray("C1001"); }},
        {"RegisterAccount",
         [](TradingRig &r) {
             QByteArray e;
             r.session.RegisterAccount(r.customer, e);
         },
         303, true, [](TradingRig &r) { return r.customer.Encode(); }},
        {"LoginCustomer",
         [](TradingRig &r) {
             int c = 0;
             // Login tries again after silence, but an answer with an unexpected code ends it, so
             // one packet is expected here as for the other requests.
             r.session.LoginCustomer(r.customer, c);
         },
         306, true, [](TradingRig &r) { return r.customer.Encode(); }},
        {"ReLoginCustomer",
         [](TradingRig &r) {
             QByteArray e;
             r.session.ReLoginCustomer(r.customer, e);
         },
         307, true, [](TradingRig &r) { return r.customer.Encode(); }},
        {"RequestRefresh", [](TradingRig &r) { r.session.RequestRefresh("C1001"); }, 323, false,
         [](TradingRig &) { return QByteArray("C1001"); }},
        {"QueryCompany",
         [](TradingRig &r) {
             QByteArray e;
             r.session.QueryCompany("CO1", r.company, e);
         },
         2001, true, [](TradingRig &) { return QByteArray("CO1"); }},
        {"QueryProducts",
         [](TradingRig &r) {
             QByteArray e;
             r.session.QueryProducts(r.products, e);
         },
         2012, true, [](TradingRig &) { return QByteArray(); }},
        {"QuerySysParams",
         [](TradingRig &r) {
             QByteArray e;
             r.session.QuerySysParams(r.sysParams, e);
         },
         2041, true, [](TradingRig &) { return QByteArray(); }},
        {"QueryCompParams",
         [](TradingRig &r) {
             QByteArray e;
             r.session.QueryCompParams("CO1", r.compParams, e);
         },
         2501, true, [](TradingRig &) { return QByteArray("CO1"); }},
        {"DeletePendingOrder",
         [](TradingRig &r) {
             QByteArray e;
             r.session.DeletePendingOrder(bill("P7", 2), e);
         },
         5203, true, [](TradingRig &) { return bill("P7", 2).Encode(); }},
        {"ModifyOrder",
         [](TradingRig &r) {
             QByteArray e;
             r.session.ModifyOrder(bill("B7", 1), e);
         },
         5205, true, [](TradingRig &) { return bill("B7", 1).Encode(); }},
        {"NewOrder",
         [](TradingRig &r) {
             QByteArray e;
             // The order goes out with request id 0, so its reply cannot be matched by an id and
             // the call does not wait for one.
             r.session.NewOrder(bill("", 0), e);
         },
         5301, false, [](TradingRig &) { return bill("", 0).Encode(); }},
        {"CloseOrder",
         [](TradingRig &r) {
             QByteArray e;
             r.session.CloseOrder(bill("", 0, "GBPUSD", 0), e);
         },
         5304, false, [](TradingRig &) { return bill("", 0, "GBPUSD", 0).Encode(); }},
        {"CloseAll", [](TradingRig &r) { r.session.CloseAll("C1001"); }, 5307, false,
         [](TradingRig &) { return QByteArray("C1001"); }},
        // Query records: fields in name order (BillState, CompId, CustId, CustiType, dtEnd,
        // dtStart, subCust, Symbol; CompId, CustId, CustiType, dtEnd, dtStart, ProState, stype,
        // SubCust).
        {"QueryFundSummaries", [](TradingRig &r) { r.session.QueryFundSummaries(fundQuery(), r.fundSumms); }, 6001,
         true,
         [](TradingRig &) {
             // The end date comes before the start date, since dtEnd sorts before dtStart: 45100
             // and then 45000.
             return Bytes().str("CO1").str("C1001").i32(1).f64(45100).f64(45000).i32(2).str("DP").i32(1).data();
         }},
        {"QueryFunds", [](TradingRig &r) { r.session.QueryFunds(fundQuery(), r.funds); }, 6003, true,
         [](TradingRig &) {
             return Bytes().str("CO1").str("C1001").i32(1).f64(45100).f64(45000).i32(2).str("DP").i32(1).data();
         }},
        {"QueryBills", [](TradingRig &r) { r.session.QueryBills(billQuery(), r.bills); }, 6021, true,
         [](TradingRig &) {
             return Bytes()
                 .i32(1)
                 .str("CO1")
                 .str("C1001")
                 .i32(0)
                 .f64(45100.75)
                 .f64(45000.5)
                 .i32(0)
                 .str("EURUSD")
                 .data();
         }},
        {"QueryBillsByState",
         [](TradingRig &r) {
             QByteArray e;
             // The session builds the whole query from an id and a state. The expected bytes pin
             // what it fills in itself: empty company and symbol, -1 for CustiType, zero for both
             // dates and 1 for subCust.
             r.session.QueryBillsByState("C1001", 2, e, r.pendBills);
         },
         6021, true,
         [](TradingRig &) { return Bytes().i32(2).str("").str("C1001").i32(-1).f64(0).f64(0).i32(1).str("").data(); }},
        {"QueryHistory", [](TradingRig &r) { r.session.QueryHistory(billQuery(), r.historys); }, 6022, true,
         [](TradingRig &) {
             return Bytes()
                 .i32(1)
                 .str("CO1")
                 .str("C1001")
                 .i32(0)
                 .f64(45100.75)
                 .f64(45000.5)
                 .i32(0)
                 .str("EURUSD")
                 .data();
         }},
        {"QueryHistoryByDate",
         [](TradingRig &r) { r.session.QueryHistoryByDate("C1001", 3, 45000.5, 45031.25, r.historys); }, 6022, true,
         [](TradingRig &) {
             // The call takes the start date first, but the record carries the end date first, so
             // 45000.5 and 45031.25 change places on the wire. The remaining fields get the same
             // fixed values as in QueryBillsByState.
             return Bytes().i32(3).str("").str("C1001").i32(-1).f64(45031.25).f64(45000.5).i32(1).str("").data();
         }},
        {"Subscribe", [](TradingRig &r) { r.session.Subscribe(); }, 6501, false,
         [](TradingRig &) { return QByteArray(); }},
    };
    return cases;
}

// A new rig per case keeps one request's packets and record changes out of the next case, and lets
// the packet count be exactly one.
TEST(ClientTradingRequests, EachRequestSendsItsCodeAndPayload)
{
    for (const WireCase &c : wireCases()) {
        SCOPED_TRACE(c.name);
        TradingRig rig;
        ASSERT_TRUE(rig.connect());
        rig.peer.setTradeHandler([](const TradePacket &) { return TradeAnswer::reply(9999); });
        // Encoded before the call, so that the expectation comes from the records as they were
        // when the request was made and not from anything the call may change in them.
        const QByteArray expected = c.payload(rig);
        c.call(rig);
        // A call that does not wait for a reply can return before the peer has read its packet, so
        // the test has to wait for the packet to arrive.
        ASSERT_TRUE(TestPeer::waitUntil([&] { return !rig.peer.trades().isEmpty(); }));
        // Comes before the count, so that a surplus packet still under way is counted as well.
        ASSERT_TRUE(rig.flush());
        // An assertion and not an expectation, because the next line reads the first element.
        ASSERT_EQ(rig.peer.trades().size(), 1);
        const TradePacket &p = rig.peer.trades()[0];
        EXPECT_EQ(p.code, c.code);
        // Compared as hex, so that a failure prints readable bytes although the payload holds
        // zeros and binary numbers.
        EXPECT_EQ(p.payload.toHex(), expected.toHex());
        EXPECT_EQ(p.id != 0, c.waits) << "request id " << p.id;
        EXPECT_EQ(rig.peer.badMessages(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Outcomes. A silent peer makes the request time out.

struct OutcomeCase
{
    const char *name;
    // Used twice: to script the peer's answer for this code, and to count how many requests with
    // it arrived.
    quint16 request;
    TradeAnswer answer;
    // All requests are brought to this one signature by the small functions below, so that a
    // single loop can run them.
    std::function<bool(TradingRig &, QByteArray &)> call;
    bool ok;
    // Untouched here means that the call must not write a text at all, which is how the silent
    // failures are told from the reported ones.
    QByteArray err; // the ErrMsg expected afterwards
    // May be left empty, in which case the return value and the error text are the only outcome
    // checked besides the request count.
    std::function<void(TradingRig &)> check = {};
};

// Shortens the table entries. Without a payload the reply consists of its code alone.
TradeAnswer reply(quint16 code, const QByteArray &payload = {})
{
    return TradeAnswer::reply(code, payload);
}

// Sends a well-formed record, so a failure in its cases comes from the reply and not from the
// check on text lengths.
bool changePassword(TradingRig &r, QByteArray &e)
{
    return r.session.ChangePassword("C1001", 0, "0123456789abcdef", e);
}
bool queryCustomer(TradingRig &r, QByteArray &e)
{
    return r.session.QueryCustomer("C1001", r.customer, e);
}
bool registerAccount(TradingRig &r, QByteArray &e)
{
    return r.session.RegisterAccount(r.customer, e);
}
bool reLogin(TradingRig &r, QByteArray &e)
{
    return r.session.ReLoginCustomer(r.customer, e);
}
bool queryCompany(TradingRig &r, QByteArray &e)
{
    return r.session.QueryCompany("CO1", r.company, e);
}
bool queryProducts(TradingRig &r, QByteArray &e)
{
    return r.session.QueryProducts(r.products, e);
}
bool querySysParams(TradingRig &r, QByteArray &e)
{
    return r.session.QuerySysParams(r.sysParams, e);
}
bool queryCompParams(TradingRig &r, QByteArray &e)
{
    return r.session.QueryCompParams("CO1", r.compParams, e);
}
// Success depends on the order result inside the reply, whose last value is 0 when the order went
// through. With 30008 there, a reply 101 still gives false and "T30008"; and a complete result is
// read under code 102 too, giving "T30009".
bool modifyOrder(TradingRig &r, QByteArray &e)
{
    return r.session.ModifyOrder(bill("B7", 1), e);
}
bool deletePending(TradingRig &r, QByteArray &e)
{
    return r.session.DeletePendingOrder(bill("P7", 2), e);
}
// The list queries have no error text to hand back, so the parameter is unnamed and their cases
// expect Untouched whether they succeed or fail.
bool fundSummaries(TradingRig &r, QByteArray &)
{
    return r.session.QueryFundSummaries(fundQuery(), r.fundSumms);
}
bool funds(TradingRig &r, QByteArray &)
{
    return r.session.QueryFunds(fundQuery(), r.funds);
}
bool queryBills(TradingRig &r, QByteArray &)
{
    return r.session.QueryBills(billQuery(), r.bills);
}
bool queryHistory(TradingRig &r, QByteArray &)
{
    return r.session.QueryHistory(billQuery(), r.historys);
}
// Differs from queryHistory in what a failure leaves behind: the old records stay, where the query
// by record leaves an empty list.
bool historyByDate(TradingRig &r, QByteArray &)
{
    return r.session.QueryHistoryByDate("C1001", 3, 45000, 45031, r.historys);
}

// Three bytes that do not decode as any of the records or lists they are offered to. Appended to a
// valid history list, they also test a reply that goes wrong after two good records.
const QByteArray Garbage = QByteArrayLiteral("xyz");

// Two records, so that the count after a success differs both from the single prefilled record and
// from an emptied list.
QByteArray twoSumms()
{
    TCustFundSummItem a, b;
    a.CustId = "C1001";
    b.CustId = "C1002";
    return encodeList<TCustFundSumms>({a, b});
}
QByteArray twoFunds()
{
    TCustFundItem a, b;
    a.BILLID = "F1";
    b.BILLID = "F2";
    return encodeList<TCustFunds>({a, b});
}
// The same payload is offered under codes 6021, 106, 6030 and 6031, which a bill query accepts,
// and under 101, which it does not.
QByteArray twoBills()
{
    return encodeList<TCustBills>({bill("B1", 1), bill("B2", 1)});
}
QByteArray twoHistorys()
{
    return encodeList<TCustHistorys>({closed("H1"), closed("H2")});
}

// Lists that the list queries fill, prefilled with one old record.
void prefillLists(TradingRig &r)
{
    // One old record makes the counts tell outcomes apart: 0 means the list was cleared, 1 that it
    // was left alone, 2 that the reply replaced it, and 3 would mean the reply was added to the
    // old content.
    r.fundSumms.Add()->CustId = "OLD";
    r.funds.Add()->BILLID = "OLD";
    r.bills.Add()->BillId = "OLD";
    r.historys.Add()->OPENBILLID = "OLD";
}

// Makes a check for whichever list of the rig the member pointer names. The pointer and the count
// are captured by value, because the returned lambda outlives this call.
template <class List> auto countIs(List TradingRig::*list, int n)
{
    return [list, n](TradingRig &r) { EXPECT_EQ((r.*list).Count(), n); };
}

// The expected texts follow the kind of failure. "T10002" stands for no reply, "T10001" for a
// reply that could not be used, "T10003" for a registration copy that does not decode, and
// "T30000" for an order result of the wrong length. A code sent by the server gives its own text,
// or the operation's default if the table has none.
QList<OutcomeCase> outcomeCases()
{
    // Expected when a refusal carries code 4242, for which the table has no text. Each operation
    // has its own default, so the texts also show which one was used.
    const QByteArray loginDefault = gbk("帐号或密码错误，登录失败.");
    const QByteArray orderDefault = gbk("交易发生未知错误.");
    return {
        // 20: reply 101 is success, anything else carries the server's code.
        {"password changed", 20, reply(101), changePassword, true, Untouched},
        {"password refused", 20, reply(102, le32(20006)), changePassword, false, "T20006"},
        {"password refused with a code the table lacks", 20, reply(102, le32(4242)), changePassword, false,
         gbk("修改密码失败")},
        {"password error reply shorter than its code", 20, reply(102, "\x01\x02"), changePassword, false, "T10001"},
        {"password no reply", 20, TradeAnswer::silent(), changePassword, false, "T10002"},

        // 301
        {"customer", 301, reply(301, customerRecord("C1001", 500).Encode()), queryCustomer, true, Untouched,
         [](TradingRig &r) {
             EXPECT_EQ(r.customer.Balance, 500);
             // Compared with the whole event list, so a second notification, or one of another
             // kind, fails the case too.
             EXPECT_EQ(r.events, QStringList{"Customer"});
         }},
        {"customer answered with another code", 301, reply(101), queryCustomer, false, "T10001"},
        {"customer does not decode", 301, reply(301, Garbage), queryCustomer, false, "T10001",
         [](TradingRig &r) {
             // A reply that fails to decode must leave the caller's record as it was and announce
             // nothing.
             EXPECT_EQ(r.customer.CustId, "C1001");
             EXPECT_TRUE(r.events.isEmpty());
         }},
        {"customer no reply", 301, TradeAnswer::silent(), queryCustomer, false, "T10002"},

        // 303: the server's copy of the new account replaces the caller's record.
        {"registration", 303, reply(101, customerRecord("C2002", 0).Encode()), registerAccount, true, Untouched,
         [](TradingRig &r) {
             EXPECT_EQ(r.customer.CustId, "C2002");
             // The record takes the new id C2002 but must keep pointing at the rig's bill list.
             // Overwriting it whole with the decoded copy would lose that link.
             EXPECT_EQ(r.customer.Bills, &r.bills); // what lives only in memory stays
         }},
        {"registration copy does not decode", 303, reply(101, Garbage), registerAccount, false, "T10003",
         [](TradingRig &r) { EXPECT_EQ(r.customer.CustId, "C1001"); }},
        {"registration refused", 303, reply(102, le32(20104)), registerAccount, false, "T20104"},
        {"registration refused with a code the table lacks", 303, reply(102, le32(4242)), registerAccount, false,
         gbk("新建账户未知错误.")},
        {"registration no reply", 303, TradeAnswer::silent(), registerAccount, false, "T10002"},

        // 307
        {"re-login", 307, reply(103), reLogin, true, Untouched},
        {"re-login refused", 307, reply(102, le32(20005)), reLogin, false, "T20005"},
        {"re-login refused with a code the table lacks", 307, reply(102, le32(4242)), reLogin, false, loginDefault},
        {"re-login no reply", 307, TradeAnswer::silent(), reLogin, false, "T10002"},

        // 2001: another code is a silent failure.
        {"company", 2001,
         reply(2001,
               [] {
                   // The lambda is called on the spot, which lets a record be filled field by
                   // field inside the table.
                   TCompanyItem c;
                   c.CompId = "CO1";
                   c.CName = "ACME";
                   return c.Encode();
               }()),
         queryCompany, true, Untouched,
         [](TradingRig &r) {
             EXPECT_EQ(r.company.CName, "ACME");
             EXPECT_EQ(r.events, QStringList{"Company"});
         }},
        {"company answered with another code", 2001, reply(101), queryCompany, false, Untouched},
        {"company does not decode", 2001, reply(2001, Garbage), queryCompany, false, "T10001"},
        {"company no reply", 2001, TradeAnswer::silent(), queryCompany, false, "T10002"},

        // 2012
        {"products", 2012, reply(2012, encodeList<TProducts>({product("EURUSD"), product("USDJPY")})), queryProducts,
         true, Untouched,
         [](TradingRig &r) {
             EXPECT_EQ(r.products.Count(), 2);
             TTickRec tick;
             // A successful product query also has to leave a tick entry for its symbols. The
             // second product is looked up, so handling just the first would not pass.
             EXPECT_TRUE(r.ticks.GetLastTick("USDJPY", tick));
             EXPECT_EQ(r.events, QStringList{"Products"});
         }},
        {"products answered with another code", 2012, reply(101), queryProducts, false, "T10001"},
        {"products do not decode", 2012, reply(2012, Garbage), queryProducts, false, "T10001",
         [](TradingRig &r) { EXPECT_TRUE(r.events.isEmpty()); }},
        {"products no reply", 2012, TradeAnswer::silent(), queryProducts, false, "T10002"},

        // 2041: no event; another code is a silent failure.
        {"server parameters", 2041,
         reply(2041, encodeList<TSYSParams>({param("ServerTimeZone", "8"), param("BatchCloseAll", "1")})),
         querySysParams, true, Untouched,
         [](TradingRig &r) {
             EXPECT_EQ(r.sysParams.Count(), 2);
             // Unlike the customer, company and product queries, this one fills its list without
             // raising an event.
             EXPECT_TRUE(r.events.isEmpty());
         }},
        {"server parameters answered with another code", 2041, reply(101), querySysParams, false, Untouched},
        {"server parameters do not decode", 2041, reply(2041, Garbage), querySysParams, false, "T10001"},
        {"server parameters no reply", 2041, TradeAnswer::silent(), querySysParams, false, "T10002"},

        // 2501: every failure is silent.
        {"company symbol settings", 2501,
         reply(2501,
               [] {
                   TCompParamItem p;
                   p.CompId = "CO1";
                   p.Symbol = "EURUSD";
                   return encodeList<TCompParams>({p});
               }()),
         queryCompParams, true, Untouched, countIs(&TradingRig::compParams, 1)},
        {"company symbol settings answered with another code", 2501, reply(101), queryCompParams, false, Untouched},
        {"company symbol settings no reply", 2501, TradeAnswer::silent(), queryCompParams, false, Untouched},

        // 5205 and 5203: the order result decides.
        {"modify done", 5205, reply(101, orderResult("B7", 1.2345, 5001, 0)), modifyOrder, true, Untouched},
        {"modify refused in the result", 5205, reply(101, orderResult("B7", 0, 5002, 30008)), modifyOrder, false,
         "T30008"},
        {"modify result of 23 bytes", 5205, reply(101, orderResult("B7", 0, 5001, 0).left(23)), modifyOrder, false,
         "T30000"},
        {"modify result under another code", 5205, reply(102, orderResult("B7", 0, 5001, 30009)), modifyOrder, false,
         "T30009"},
        {"modify error reply of another length", 5205, reply(102, le32(30008)), modifyOrder, false, "T30000"},
        {"modify no reply", 5205, TradeAnswer::silent(), modifyOrder, false, "T10002"},
        {"cancel done", 5203, reply(101, orderResult("P7", 1.1, 5001, 0)), deletePending, true, Untouched},
        {"cancel refused with a code the table lacks", 5203, reply(101, orderResult("P7", 0, 0, 4242)), deletePending,
         false, orderDefault},

        // List queries: cleared before sending (QueryHistoryByDate: replaced only on success).
        {"fund summaries", 6001, reply(6001, twoSumms()), fundSummaries, true, Untouched,
         countIs(&TradingRig::fundSumms, 2)},
        {"fund summaries as a list reply", 6001, reply(106, twoSumms()), fundSummaries, true, Untouched,
         countIs(&TradingRig::fundSumms, 2)},
        {"fund summaries answered with another code", 6001, reply(101, twoSumms()), fundSummaries, false, Untouched,
         countIs(&TradingRig::fundSumms, 0)},
        {"fund summaries no reply", 6001, TradeAnswer::silent(), fundSummaries, false, Untouched,
         countIs(&TradingRig::fundSumms, 0)},
        {"funds", 6003, reply(6003, twoFunds()), funds, true, Untouched, countIs(&TradingRig::funds, 2)},
        {"funds as a list reply", 6003, reply(106, twoFunds()), funds, true, Untouched, countIs(&TradingRig::funds, 2)},
        {"funds do not decode", 6003, reply(6003, Garbage), funds, false, Untouched, countIs(&TradingRig::funds, 0)},
        {"funds no reply", 6003, TradeAnswer::silent(), funds, false, Untouched, countIs(&TradingRig::funds, 0)},
        {"bills", 6021, reply(6021, twoBills()), queryBills, true, Untouched, countIs(&TradingRig::bills, 2)},
        {"bills as a list reply", 6021, reply(106, twoBills()), queryBills, true, Untouched,
         countIs(&TradingRig::bills, 2)},
        {"bills as a position list", 6021, reply(6030, twoBills()), queryBills, true, Untouched,
         countIs(&TradingRig::bills, 2)},
        {"bills as a pending list", 6021, reply(6031, twoBills()), queryBills, true, Untouched,
         countIs(&TradingRig::bills, 2)},
        {"bills answered with another code", 6021, reply(101, twoBills()), queryBills, false, Untouched,
         countIs(&TradingRig::bills, 0)},
        {"history", 6022, reply(6022, twoHistorys()), queryHistory, true, Untouched, countIs(&TradingRig::historys, 2)},
        {"history under the list code", 6022, reply(106, twoHistorys()), queryHistory, false, Untouched,
         countIs(&TradingRig::historys, 0)},
        {"history no reply", 6022, TradeAnswer::silent(), queryHistory, false, Untouched,
         countIs(&TradingRig::historys, 0)},
        {"history by date", 6022, reply(6022, twoHistorys()), historyByDate, true, Untouched,
         [](TradingRig &r) {
             // Two and not three: on success the new list replaces the old record instead of being
             // added to it.
             EXPECT_EQ(r.historys.Count(), 2);
             EXPECT_EQ(r.historys.Items(0)->OPENBILLID, "H1");
         }},
        {"history by date does not decode", 6022, reply(6022, twoHistorys() + Garbage), historyByDate, false, Untouched,
         [](TradingRig &r) {
             // The reply held two valid records before the bad bytes. None of them may show up, so
             // the list has to be decoded apart and taken over once it is complete.
             ASSERT_EQ(r.historys.Count(), 1);
             EXPECT_EQ(r.historys.Items(0)->OPENBILLID, "OLD");
         }},
        {"history by date no reply", 6022, TradeAnswer::silent(), historyByDate, false, Untouched,
         [](TradingRig &r) {
             // Silence has the same effect as a bad reply here: the old list survives. The count
             // is asserted first because the next line reads item 0.
             ASSERT_EQ(r.historys.Count(), 1);
             EXPECT_EQ(r.historys.Items(0)->OPENBILLID, "OLD");
         }},
    };
}

TEST(ClientTradingRequests, OutcomesOfReplies)
{
    for (const OutcomeCase &c : outcomeCases()) {
        SCOPED_TRACE(c.name);
        TradingRig rig;
        // Has to come before the call, since the error text is looked up while the call runs.
        markTexts(rig.resources);
        prefillLists(rig);
        ASSERT_TRUE(rig.connect());
        // Set after connecting, because activating the session writes its own time-out into the
        // client. The short value is kept to the silent cases, so a real reply still has the full
        // time to arrive.
        if (c.answer.kind == TradeAnswer::Silent)
            rig.session.IPClient()->Timeout = 150;
        rig.peer.answer(c.request, c.answer);
        QByteArray err = Untouched;
        EXPECT_EQ(c.call(rig, err), c.ok);
        EXPECT_EQ(err, c.err) << err.toStdString();
        // Exactly one request, also when the peer stays silent: these operations do not repeat
        // themselves, whereas a login does.
        ASSERT_EQ(rig.received(c.request).size(), 1);
        // Calling an empty std::function would throw, and many cases leave the check out.
        if (c.check)
            c.check(rig);
    }
}

// ---------------------------------------------------------------------------------------------

struct LoginCase
{
    const char *name;
    TradeAnswer answer;
    bool ok;
    // The value expected after the call. -1 is what the test puts in, so for the accepted login it
    // means the code was not written.
    int errCode;
    // Silence is the one outcome that makes the login ask again, up to three requests in total. A
    // refusal, even one too short to hold its code, ends it at once.
    int attempts;
};

TEST(ClientTradingRequests, LoginAttempts)
{
    const QList<LoginCase> cases = {
        {"accepted", TradeAnswer::reply(103), true, -1, 1},
        {"refused: asked once", TradeAnswer::reply(102, le32(20005)), false, 20005, 1},
        {"refusal shorter than its code", TradeAnswer::reply(102, "\x05"), false, 10001, 1},
        {"never answered: three attempts", TradeAnswer::silent(), false, 10002, 3},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.name);
        TradingRig rig;
        ASSERT_TRUE(rig.connect());
        // Three unanswered attempts wait three times, about 450 ms with this value.
        rig.session.IPClient()->Timeout = 150;
        rig.peer.answer(306, c.answer);
        int errCode = -1;
        EXPECT_EQ(rig.session.LoginCustomer(rig.customer, errCode), c.ok);
        EXPECT_EQ(errCode, c.errCode);
        EXPECT_EQ(rig.received(306).size(), c.attempts);
        // A successful login has to mark both the session and the customer record, and a failed
        // one must leave both at 0.
        EXPECT_EQ(rig.session.LoginKind, c.ok ? 1 : 0);
        EXPECT_EQ(rig.customer.bOnline, c.ok ? 1 : 0);
    }
}

// A record that does not fit the request buffer is never sent.
TEST(ClientTradingRequests, RecordsThatDoNotEncodeAreNotSent)
{
    TradingRig rig;
    markTexts(rig.resources);
    ASSERT_TRUE(rig.connect());
    // One record serves the three order calls, since the failure lies in its encoding and not in
    // what the order asks for.
    const TCustBillItem big = oversizedBill();
    QByteArray err = Untouched;
    EXPECT_FALSE(rig.session.NewOrder(big, err));
    EXPECT_EQ(err, "T10003");
    // Reset before the next call, as otherwise the "T10003" of the previous one would satisfy the
    // check.
    err = Untouched;
    EXPECT_FALSE(rig.session.CloseOrder(big, err));
    EXPECT_EQ(err, "T10003");
    err = Untouched;
    EXPECT_FALSE(rig.session.ModifyOrder(big, err));
    EXPECT_EQ(err, "T10003");

    // Account records: no text, and the login leaves its code alone.
    rig.customer.Address = QByteArray(9000, 'a');
    // One marker covers both calls, because neither is supposed to write to it.
    err = Untouched;
    EXPECT_FALSE(rig.session.RegisterAccount(rig.customer, err));
    EXPECT_FALSE(rig.session.ReLoginCustomer(rig.customer, err));
    EXPECT_EQ(err, Untouched);
    // An arbitrary start value that is none of the error codes, so any write by the login would be
    // noticed.
    int code = 7;
    EXPECT_FALSE(rig.session.LoginCustomer(rig.customer, code));
    EXPECT_EQ(code, 7);

    // An empty packet list proves something once whatever was sent has had time to arrive, hence
    // the flush before the check.
    ASSERT_TRUE(rig.flush());
    EXPECT_TRUE(rig.peer.trades().isEmpty());
}

// A customer id or key that does not fit its 20-byte field (19 characters and the terminator)
// is refused: cut short it could name another account.
TEST(ClientTradingRequests, PasswordRecordRefusesTextsThatDoNotFit)
{
    // The id with the terminator inside is given an explicit length of 6, as it would otherwise
    // end after "C10". Its literal is split in two because "\001" would be read as one octal
    // escape instead of a zero followed by "01".
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"ABCDEFGHIJKLMNOPQRST", "0123456789abcdef"}, // 20 characters
        {QByteArray("C10\0"
                    "01",
                    6),
         "0123456789abcdef"},              // a terminator inside the id
        {"C1001", "0123456789abcdef0123"}, // key of 20 characters
    };
    TradingRig rig;
    markTexts(rig.resources);
    ASSERT_TRUE(rig.connect());
    for (const auto &[id, key] : cases) {
        // Traced as hex, so that the zero byte inside the second id stays visible.
        SCOPED_TRACE(id.toHex().toStdString());
        QByteArray err = Untouched;
        EXPECT_FALSE(rig.session.ChangePassword(id, 0, key, err));
        EXPECT_EQ(err, "T10003");
    }
    ASSERT_TRUE(rig.flush());
    EXPECT_TRUE(rig.peer.trades().isEmpty());
}

TEST(ClientTradingRequests, WithoutAServerEveryRequestFails)
{
    TradingRig rig;
    markTexts(rig.resources);
    // Set before SetActive, which reads the port from the configuration when it connects.
    rig.config.Trade_Port = closedPort();
    // Bounds the wait for a connection that cannot come about.
    rig.session.IPClient()->ConnectTimeoutMs = 300;
    rig.session.SetActive(true);
    // The checks below mean nothing if a connection exists, so the test stops here in that case.
    ASSERT_FALSE(rig.session.Connected());

    QByteArray err = Untouched;
    EXPECT_FALSE(rig.session.NewOrder(bill("", 0), err));
    // Orders do not wait for a reply, yet without a connection they report the same code as a
    // request that timed out.
    EXPECT_EQ(err, "T10002");
    err = Untouched;
    EXPECT_FALSE(rig.session.CloseOrder(bill("", 0), err));
    EXPECT_EQ(err, "T10002");
    err = Untouched;
    EXPECT_FALSE(rig.session.QueryProducts(rig.products, err));
    EXPECT_EQ(err, "T10002");
    // These three hand back no error text, so the return value is the caller's one sign that
    // nothing was sent.
    EXPECT_FALSE(rig.session.RequestRefresh("C1001"));
    EXPECT_FALSE(rig.session.CloseAll("C1001"));
    EXPECT_FALSE(rig.session.Subscribe());
}

// Without a text table the built-in texts stand; a table's text for the code wins.
TEST(ClientTradingRequests, ErrorTextsComeFromTheTextTableByCode)
{
    // A session without a table, to show that the caller's fallback is used even for a code the
    // built-in table knows.
    TClientTrading bare;
    EXPECT_EQ(bare.GetErrorText(10002, "fallback"), "fallback");

    TSYSResources res;
    bare.Resources = &res;
    // Built-in texts of the table.
    EXPECT_EQ(bare.GetErrorText(10002, "fallback"), gbk("网络连接无效或操作超时网络连接无效或操作超时"));
    EXPECT_EQ(bare.GetErrorText(20005, "fallback"), gbk("密码错误,登录失败"));
    // A code the table lacks gives the operation's default (and the table learns it).
    EXPECT_EQ(bare.GetErrorText(4242, "fallback"), "fallback");
    // An entry that exists but has an empty text counts as missing, so the user is not shown a
    // blank message. A new code is used because 4242 has already been looked up.
    res.AddResourceByCode(QByteArray(), 4343, "", true);
    EXPECT_EQ(bare.GetErrorText(4343, "fallback"), "fallback");
}

// SetActive takes host, port and time-out from the configuration only when it connects.
TEST(ClientTradingRequests, SetActiveOnAConnectedSessionKeepsTheConnection)
{
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    // Records the time-out taken over at the first connection, against which the later values are
    // compared.
    EXPECT_EQ(rig.session.IPClient()->Timeout, 3000);
    TestPeer other;
    // The second peer has to be listening before its port can be read for the configuration.
    ASSERT_TRUE(other.listen());
    rig.config.Trade_Port = other.port();
    rig.session.Timeout = 1234;
    // The session is already connected, so this call must ignore the new port and the time-out of
    // 1234. The next two checks still find the old peer and 3000.
    rig.session.SetActive(true);
    EXPECT_EQ(rig.session.IPClient()->RemotePort, rig.peer.port());
    EXPECT_EQ(rig.session.IPClient()->Timeout, 3000);

    rig.session.SetActive(false);
    EXPECT_FALSE(rig.session.Connected());
    // After a real disconnect the same call picks up both pending changes and reaches the second
    // peer.
    rig.session.SetActive(true);
    ASSERT_TRUE(rig.session.Connected());
    EXPECT_EQ(rig.session.IPClient()->RemotePort, other.port());
    EXPECT_EQ(rig.session.IPClient()->Timeout, 1234);
    // Both settings have to be on after a reconnect as well.
    EXPECT_TRUE(rig.session.IPClient()->Compress);
    EXPECT_TRUE(rig.session.IPClient()->AutoReconnect);
}

} // namespace
