// What the trading session does with what the server sends unasked, over 127.0.0.1: the push
// table, order results, late replies, the window messages and the re-login after a reconnect.
#include "tests/terminal/core/clienttradingfixture.h"
#include "tests/terminal/core/netlogcapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace vlmtest;

namespace {

// Too short to decode as any of the lists it is sent for; alone it is a broken message, behind a
// good record it is a broken tail.
const QByteArray Garbage = QByteArrayLiteral("xyz");

// The record as the server would push it. The online flag is 0 and the password is not set, two
// fields in which the terminal must keep its own values.
TCustomerItem customerRecord(double balance, double mc)
{
    TCustomerItem c;
    c.CustId = "C1001";
    c.CompId = "CO1";
    c.Address = "New Street 1";
    c.Balance = balance;
    c.MC = mc;
    c.bOnline = 0; // the server does not know the terminal's view
    return c;
}

TCompanyItem companyRecord(const QByteArray &name)
{
    TCompanyItem c;
    c.CompId = "CO1";
    c.Address = "Harbour Road 9";
    c.CName = name;
    c.Online = 0;
    return c;
}

// The display symbol gets a "D" in front, so that a mix-up of Symbol and DSymbol in the tick store
// shows up: "XAUUSD" has to arrive with "DXAUUSD".
TProductItem product(const QByteArray &symbol)
{
    TProductItem p;
    p.Symbol = symbol;
    p.DSymbol = "D" + symbol;
    p.dUnit = 0.01;
    p.Pips = 2;
    p.State = 1;
    return p;
}

TCustHistoryItem closed(const QByteArray &id)
{
    TCustHistoryItem h;
    h.OPENBILLID = id;
    return h;
}

// Gives the ids in list order, so a comparison also checks that appended entries go to the end.
template <class List> QByteArrayList historyIds(const List &list)
{
    QByteArrayList ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.append(list.Items(i)->OPENBILLID);
    return ids;
}

// The list creates and owns its item; the given record is only copied into it, so a temporary may
// be passed.
void addBill(TCustBills &list, const TCustBillItem &b)
{
    list.Add()->Assign(b);
}

TCustBillItem withQty(TCustBillItem b, qint32 qty)
{
    b.Qty = qty;
    return b;
}

// ---------------------------------------------------------------------------------------------

struct PushCase
{
    const char *name;
    // Runs after the connection is up and the dialog is registered, but before the push, and sets
    // the state that the push has to change or leave alone.
    std::function<void(TradingRig &)> prep;
    quint16 code;
    // A function and not the bytes, so the payload is encoded only when its row runs.
    std::function<QByteArray()> payload;
    std::function<void(TradingRig &)> check;
    // The complete list of notifications in their order. Empty means that none may be raised,
    // which is how the rows with broken payloads show that the windows are not disturbed.
    QStringList events;
};

void nothing(TradingRig &) {}

// An order sent by the registered dialog: the result pushed next is its result.
void orderSent(TradingRig &r)
{
    // Sending the order is what ties the registered dialog to the next result, so the dialog has
    // to be registered before this runs. A failed ASSERT leaves only this helper; the row's check
    // then reports the missing result.
    QByteArray err;
    ASSERT_TRUE(r.session.NewOrder(bill("", 1), err));
}

QList<PushCase> pushCases()
{
    // Four codes carry an order result in the same layout and lead to the same dialog call, so
    // their rows differ only in name and code.
    auto resultRow = [](const char *name, quint16 code) {
        return PushCase{name,
                        orderSent,
                        code,
                        [] { return orderResult("B100", 1.3456, 5001, 0); },
                        [](TradingRig &r) {
                            ASSERT_EQ(r.dialog.results.size(), 1);
                            const TTradeResultRec &res = r.dialog.results[0];
                            EXPECT_EQ(res.BillId, "B100");
                            EXPECT_EQ(res.Price, 1.3456);
                            EXPECT_EQ(res.Status, 5001);
                            EXPECT_EQ(res.ErrorCode, 0);
                        },
                        {}};
    };
    // Each value differs from the one in customerRecord, so every field checked later shows
    // whether it was kept or taken from the push.
    const auto prepCustomer = [](TradingRig &r) {
        r.customer.bOnline = 1;
        r.customer.Balance = 5;
        r.customer.Address = "Old Lane 2";
    };
    const auto prepCompany = [](TradingRig &r) {
        r.company.CompId = "CO1";
        r.company.Online = 1;
        r.company.CName = "OLD";
        r.company.Address = "Old Quay";
    };
    // Two symbols give two summary rows. A push that removes B3 must therefore also make the
    // USDJPY summary disappear.
    const auto prepBills = [](TradingRig &r) {
        addBill(r.bills, bill("B1", 1));
        addBill(r.bills, bill("B3", 1, "USDJPY", 0));
    };
    // The two pending pushes fail differently: after a merge (5106) that does not decode P1 is
    // still there, while a broken replacement (6031) leaves the list empty, although its first
    // record, P2, was whole.
    const auto prepPending = [](TradingRig &r) { addBill(r.pendBills, bill("P1", 2)); };
    const auto prepHistory = [](TradingRig &r) { r.historys.Add()->OPENBILLID = "H0"; };
    // The ids are captured by value, because the returned function runs long after this call has
    // ended and its argument is gone.
    const auto expectBills = [](QByteArrayList ids) {
        return [ids](TradingRig &r) { EXPECT_EQ(billIds(r.bills), ids); };
    };
    const auto expectPending = [](QByteArrayList ids) {
        return [ids](TradingRig &r) { EXPECT_EQ(billIds(r.pendBills), ids); };
    };
    const auto expectHistory = [](QByteArrayList ids) {
        return [ids](TradingRig &r) { EXPECT_EQ(historyIds(r.historys), ids); };
    };

    return {
        // Customer and company: the online flag is the terminal's; a record that does not decode
        // changes nothing.
        {"customer",
         prepCustomer,
         301,
         [] { return customerRecord(1000, 100).Encode(); },
         [](TradingRig &r) {
             // The record carries 0 and the terminal had 1. Taking over the server's value would
             // mark the customer offline and so switch off the re-login after a dropped
             // connection.
             EXPECT_EQ(r.customer.bOnline, 1);
             EXPECT_EQ(r.customer.Balance, 1000);
             EXPECT_EQ(r.customer.Address, "New Street 1");
             EXPECT_EQ(r.customer.Equity, 900);                  // recalculated: balance less MC, no positions
             EXPECT_EQ(r.customer.password, "0123456789abcdef"); // sent blank: ours is kept
         },
         {"Customer"}},
        {"customer with a new password key",
         prepCustomer,
         301,
         [] {
             // A password that is not blank replaces the stored one, while a blank one leaves it
             // as it is.
             TCustomerItem c = customerRecord(1000, 100);
             c.password = "fedcba9876543210";
             return c.Encode();
         },
         [](TradingRig &r) { EXPECT_EQ(r.customer.password, "fedcba9876543210"); },
         {"Customer"}},
        // Figures that are not numbers decode as they came; what is made from them is no
        // figure either, and is shown as none (the status line's test).
        {"customer whose balance is not a number",
         prepCustomer,
         301,
         [] { return customerRecord(std::numeric_limits<double>::quiet_NaN(), 100).Encode(); },
         [](TradingRig &r) {
             // NaN is not equal to itself, so isnan is the only usable check. The new address
             // below shows that the record was accepted as a whole in spite of the bad figure.
             EXPECT_TRUE(std::isnan(r.customer.Balance));
             EXPECT_TRUE(std::isnan(r.customer.Equity));
             EXPECT_EQ(r.customer.Address, "New Street 1");
         },
         {"Customer"}},
        {"customer that does not decode",
         prepCustomer,
         301,
         [] {
             // The first half of the record holds fields that could be read. None of them may
             // reach the customer: the push counts as a whole or not at all.
             const QByteArray full = customerRecord(1000, 100).Encode();
             return full.left(full.size() / 2);
         },
         [](TradingRig &r) {
             EXPECT_EQ(r.customer.Address, "Old Lane 2");
             EXPECT_EQ(r.customer.Balance, 5);
         },
         {}},
        {"company",
         prepCompany,
         2001,
         [] { return companyRecord("ACME").Encode(); },
         [](TradingRig &r) {
             // As with the customer, the flag stays at the terminal's 1 while the other fields
             // come from the push.
             EXPECT_EQ(r.company.Online, 1);
             EXPECT_EQ(r.company.CName, "ACME");
         },
         {"Company"}},
        {"company that does not decode",
         prepCompany,
         2001,
         [] {
             const QByteArray full = companyRecord("ACME").Encode();
             return full.left(full.size() / 2);
         },
         [](TradingRig &r) { EXPECT_EQ(r.company.Address, "Old Quay"); },
         {}},

        // Products: replaced, and their symbols made known to the tick store.
        {"products",
         [](TradingRig &r) { r.products.Add()->Symbol = "OLD"; },
         2012,
         [] {
             return encodeList<TProducts>({product("EURUSD"), product("XAUUSD")});
         },
         [](TradingRig &r) {
             // Two and not three: the list is replaced, so "OLD" is gone. Each product's symbol
             // must also be known to the tick store, or its prices would find no entry.
             ASSERT_EQ(r.products.Count(), 2);
             EXPECT_EQ(r.products.Items(1)->Symbol, "XAUUSD");
             TSymbolTicks *sym = nullptr;
             ASSERT_TRUE(r.ticks.FindSymbol("XAUUSD", sym));
             EXPECT_EQ(sym->DSymbol, "DXAUUSD");
             EXPECT_EQ(sym->Pips, 2);
         },
         {"Products"}},
        {"products the company may not trade",
         [](TradingRig &r) {
             // The company id is in lower case here while the records use "CO1"; the entry has to
             // match all the same. EURUSD is allowed, XAUUSD is not.
             for (const char *symbol : {"EURUSD", "XAUUSD"}) {
                 TCompParamItem *p = r.compParams.Add();
                 p->CompId = "co1";
                 p->Symbol = symbol;
                 p->CanTrade = QByteArray(symbol) == "EURUSD" ? 1 : 0;
             }
         },
         2012,
         [] {
             return encodeList<TProducts>({product("EURUSD"), product("XAUUSD"), product("GBPUSD")});
         },
         [](TradingRig &r) {
             QByteArrayList symbols;
             for (int i = 0; i < r.products.Count(); ++i)
                 symbols << r.products.Items(i)->Symbol;
             // GBPUSD has no entry of its own and stays. Only an entry that forbids trading takes
             // a product out of the list.
             EXPECT_EQ(symbols, (QByteArrayList{"EURUSD", "GBPUSD"}));
             TSymbolTicks *sym = nullptr;
             EXPECT_TRUE(r.ticks.FindSymbol("XAUUSD", sym)); // still priced
         },
         {"Products"}},
        {"products that do not decode",
         nothing,
         2012,
         [] { return Garbage; },
         [](TradingRig &r) { EXPECT_EQ(r.ticks.Count(), 0); },
         {}},
        {"server parameters",
         [](TradingRig &r) { r.sysParams.Add()->ParamId = "OLD"; },
         2041,
         [] {
             // This row expects no event: the parameters are replaced silently, and readers look
             // them up when they need them.
             TSYSParamItem p;
             p.ParamId = "ServerTimeZone";
             p.ParamValue = "8";
             p.State = 1;
             return encodeList<TSYSParams>({p});
         },
         [](TradingRig &r) {
             ASSERT_EQ(r.sysParams.Count(), 1);
             EXPECT_EQ(r.sysParams.Items(0)->ParamId, "ServerTimeZone");
         },
         {}},

        // Positions: merged (5105) or replaced (6030), summaries rebuilt.
        {"positions merged",
         prepBills,
         5105,
         [] {
             // One push with all three outcomes: B1 is known and gets updated, B2 is new and gets
             // added, B3 comes with state 3 and is taken out.
             return encodeList<TCustBills>({withQty(bill("B1", 1), 5), bill("B2", 1), bill("B3", 3)});
         },
         [](TradingRig &r) {
             EXPECT_EQ(billIds(r.bills), (QByteArrayList{"B1", "B2"}));
             EXPECT_EQ(r.bills.Items(0)->Qty, 5);
             ASSERT_EQ(r.summs.Count(), 1); // EURUSD buy only: the USDJPY position left
             // The new quantity 5 of B1 plus 1 of B2. A summary not rebuilt after the merge would
             // still count the old B1 and no B2.
             EXPECT_EQ(r.summs.Items(0)->Qty, 6);
         },
         {"Bills", "Customer"}},
        {"position push moves the account figures at once",
         [](TradingRig &r) {
             r.customer.Balance = 10000;
             // Brings the figures into line with the new balance before the push, so the later
             // change of the equity comes from the position alone.
             r.customer.Recalc(false);
         },
         5105,
         [] {
             TCustBillItem b = bill("B5", 1);
             b.usedMrg = 500;
             b.MTMpl = 25; // no product to recalculate it from: the server's figure stands
             return encodeList<TCustBills>({b});
         },
         [](TradingRig &r) {
             EXPECT_EQ(r.customer.usedMrg, 500);
             // Balance 10000 plus the floating result of 25. The risk rate is the equity over the
             // used margin in percent: 10025 / 500 * 100 = 2005.
             EXPECT_EQ(r.customer.Equity, 10025);
             EXPECT_EQ(r.customer.GetRiskRate(), 2005);
         },
         {"Bills", "Customer"}},
        {"positions that do not decode",
         prepBills,
         5105,
         [] { return encodeList<TCustBills>({bill("B2", 1)}) + Garbage; },
         [](TradingRig &r) {
             // A merge is all or nothing, so even the well-formed B2 in front of the broken tail
             // is dropped. The replacing push 6030 with the same damage behaves differently: the
             // old list is gone and B7, read before the damage, stays.
             EXPECT_EQ(billIds(r.bills), (QByteArrayList{"B1", "B3"}));
         },
         {}},
        {"positions replaced",
         prepBills,
         6030,
         [] {
             return encodeList<TCustBills>({bill("B7", 1), bill("B8", 1, "USDJPY", 0)});
         },
         [](TradingRig &r) {
             EXPECT_EQ(billIds(r.bills), (QByteArrayList{"B7", "B8"}));
             // One summary for each symbol of the new list; nothing of the former positions may be
             // counted in.
             EXPECT_EQ(r.summs.Count(), 2);
         },
         {"Bills", "Customer"}},
        {"positions replaced by a list that does not decode whole",
         prepBills,
         6030,
         [] { return encodeList<TCustBills>({bill("B7", 1)}) + Garbage; },
         [](TradingRig &r) { EXPECT_EQ(billIds(r.bills), QByteArrayList{"B7"}); },
         {"Bills", "Customer"}},

        // Pending orders: merged (5106), or cleared first (6031).
        {"pending orders merged",
         prepPending,
         5106,
         [] { return encodeList<TCustBills>({bill("P2", 2)}); },
         expectPending({"P1", "P2"}),
         {"Pending", "Customer"}},
        {"pending merge of nothing",
         prepPending,
         5106,
         [] { return QByteArray(); },
         expectPending({"P1"}),
         {"Pending", "Customer"}},
        {"pending merge that does not decode", prepPending, 5106, [] { return Garbage; }, expectPending({"P1"}), {}},
        {"pending orders replaced",
         prepPending,
         6031,
         [] { return encodeList<TCustBills>({bill("P2", 2)}); },
         expectPending({"P2"}),
         {"Pending", "Customer"}},
        {"pending orders replaced by nothing",
         prepPending,
         6031,
         [] { return QByteArray(); },
         expectPending({}),
         {"Pending", "Customer"}},
        {"pending replacement that does not decode",
         prepPending,
         6031,
         [] { return encodeList<TCustBills>({bill("P2", 2)}) + Garbage; },
         expectPending({}),
         {"Pending", "Customer"}},

        // History: appended (5108) or replaced (6022); the grid hears of it even when the list
        // did not decode.
        {"history appended",
         prepHistory,
         5108,
         [] {
             // The new entries go behind H0. Code 6022 brings the same kind of list but clears the
             // old one first, so there H0 disappears.
             return encodeList<TCustHistorys>({closed("H1"), closed("H2")});
         },
         expectHistory({"H0", "H1", "H2"}),
         {"History"}},
        {"history replaced",
         prepHistory,
         6022,
         [] { return encodeList<TCustHistorys>({closed("H1")}); },
         expectHistory({"H1"}),
         {"History"}},
        {"history that does not decode", prepHistory, 5108, [] { return Garbage; }, expectHistory({"H0"}), {"History"}},

        {"mails",
         nothing,
         6514,
         [] {
             TMailItem m;
             m.subject = "Holiday hours";
             return encodeList<TMails>({m});
         },
         [](TradingRig &r) {
             ASSERT_EQ(r.mails.Count(), 1);
             EXPECT_EQ(r.mails.Items(0)->subject, "Holiday hours");
         },
         {"Mail"}},
        {"raw data",
         nothing,
         6600,
         [] { return QByteArray("\x00\x01raw", 5); },
         [](TradingRig &r) { EXPECT_EQ(r.raw, QList<QByteArray>{QByteArray("\x00\x01raw", 5)}); },
         {"Raw"}},

        // Order results.
        resultRow("new order result", 5302),
        resultRow("new order result (second code)", 5303),
        resultRow("close order result", 5305),
        resultRow("close order result (second code)", 5306),
        {"order result of 23 bytes",
         nothing,
         5302,
         [] { return orderResult("B100", 1, 5001, 0).left(23); },
         [](TradingRig &r) { EXPECT_TRUE(r.dialog.results.isEmpty()); },
         {}},
        {"order result of 25 bytes",
         nothing,
         5305,
         [] { return orderResult("B100", 1, 5001, 0) + '\0'; },
         [](TradingRig &r) { EXPECT_TRUE(r.dialog.results.isEmpty()); },
         {}},
        {"order result whose id fills all 12 bytes",
         orderSent,
         5302,
         [] { return orderResult("ABCDEFGHIJKL", 2.5, 5002, 30008); },
         [](TradingRig &r) {
             // An id of 12 characters leaves no room for a closing zero byte. It has to be read by
             // its length; reading up to a zero would run on into the price behind it.
             ASSERT_EQ(r.dialog.results.size(), 1);
             EXPECT_EQ(r.dialog.results[0].BillId, "ABCDEFGHIJKL");
             EXPECT_EQ(r.dialog.results[0].Status, 5002);
             EXPECT_EQ(r.dialog.results[0].ErrorCode, 30008);
         },
         {}},
        {"order result with a high error code",
         orderSent,
         5306,
         [] { return orderResult("B1", 0, 5002, 60009); },
         [](TradingRig &r) {
             ASSERT_EQ(r.dialog.results.size(), 1);
             // The code lies above 32767: read as a signed 16-bit number it would come out as
             // 60009 - 65536 = -5527.
             EXPECT_EQ(r.dialog.results[0].ErrorCode, 60009);
         },
         {}},

        // 5304 is a request, never a push; unknown codes are ignored.
        {"unknown code",
         prepBills,
         4444,
         [] { return encodeList<TCustBills>({bill("B9", 1)}); },
         expectBills({"B1", "B3"}),
         {}},
        {"close request code",
         prepBills,
         5304,
         [] { return orderResult("B1", 1, 5001, 0); },
         [](TradingRig &r) { EXPECT_TRUE(r.dialog.results.isEmpty()); },
         {}},
    };
}

TEST(ClientTradingPushes, PushTable)
{
    for (const PushCase &c : pushCases()) {
        SCOPED_TRACE(c.name);
        // A new session, connection and set of lists for each row, so no row can lean on what an
        // earlier one left behind.
        TradingRig rig;
        ASSERT_TRUE(rig.connect());
        // Has to come before prep: orderSent sends an order, and the session remembers the dialog
        // that is registered at that moment.
        rig.session.SetTradeDlg(&rig.dialog);
        c.prep(rig);
        ASSERT_TRUE(rig.push(c.code, c.payload()));
        c.check(rig);
        // The whole list is compared, so an extra event, a missing one or a wrong order fails the
        // row.
        EXPECT_EQ(rig.events, c.events);
    }
}

// The server's order to quit becomes a notification only while there is a main window (during
// the login window there is none), and it arrives later, from the event loop.
TEST(ClientTradingPushes, ServerExitNeedsAMainWindow)
{
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    // The same exit order with no main window set: it must be dropped and not kept for a window
    // that comes later.
    ASSERT_TRUE(rig.push(108, QByteArray("ignored")));
    EXPECT_TRUE(rig.events.isEmpty());

    QObject mainWindow;
    rig.session.SetMainWindow(&mainWindow);
    EXPECT_TRUE(rig.session.HasMainWindow());
    rig.session.RecvServerExit();
    // The call may come from inside the handling of a network message, so the window must not hear
    // of it before control is back in the event loop, which settle() runs.
    EXPECT_TRUE(rig.events.isEmpty()) << "posted, not sent";
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_EQ(rig.events, QStringList{"WM_SERVEREXIT"});

    // A message posted to a window that is gone before it is delivered is lost with it.
    rig.events.clear();
    {
        // The window dies at the end of the block with its message still queued. Qt discards
        // events posted to a destroyed object, and the session must notice by itself that its
        // window is gone.
        QObject shortLived;
        rig.session.SetMainWindow(&shortLived);
        rig.session.RecvServerExit();
    }
    EXPECT_FALSE(rig.session.HasMainWindow());
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_TRUE(rig.events.isEmpty());
}

TEST(ClientTradingPushes, OrderResultsReachOnlyALivingDialogThatSentTheOrder)
{
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    QByteArray err;
    // No order sent: no dialog gets a result, registered or not.
    ASSERT_TRUE(rig.push(5302, orderResult("B1", 1, 5001, 0)));
    // Being registered is not enough; until NewOrder is called the dialog is not waiting for
    // anything, and a stray result must not reach it.
    rig.session.SetTradeDlg(&rig.dialog);
    ASSERT_TRUE(rig.push(5302, orderResult("B1", 1, 5001, 0)));
    EXPECT_TRUE(rig.dialog.results.isEmpty());

    // A dialog that sent and closed without clearing itself is never called.
    auto dlg = std::make_unique<ResultDialog>();
    rig.session.SetTradeDlg(dlg.get());
    EXPECT_EQ(rig.session.TradeDlg(), dlg.get());
    ASSERT_TRUE(rig.session.NewOrder(bill("", 1), err));
    // Destroyed without SetTradeDlg(nullptr). The session must follow the object's lifetime, since
    // a plain pointer would be left dangling and the push below would call through it.
    dlg.reset();
    EXPECT_EQ(rig.session.TradeDlg(), nullptr);
    ASSERT_TRUE(rig.push(5302, orderResult("B1", 1, 5001, 0)));

    // The dialog that sent gets its result, also when it is no longer the registered one.
    rig.session.SetTradeDlg(&rig.dialog);
    ASSERT_TRUE(rig.session.NewOrder(bill("", 1), err));
    // The order has already been tied to its sender, so taking the dialog out of the registration
    // does not cut it off from the result.
    rig.session.SetTradeDlg(nullptr);
    ASSERT_TRUE(rig.push(5303, orderResult("B2", 1, 5001, 0)));
    ASSERT_TRUE(rig.push(5305, orderResult("B3", 1, 5001, 0)));
    // One order earns one result: B2 uses up the link to the dialog, and B3, which follows without
    // a new order, is not passed on.
    ASSERT_EQ(rig.dialog.results.size(), 1);
    EXPECT_EQ(rig.dialog.results[0].BillId, "B2");
}

// A reply after its request gave up arrives as a push with the reply's code: a company reply is
// applied like the company push, an order reply (101) is ignored.
TEST(ClientTradingPushes, LateRepliesArriveAsPushes)
{
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    rig.session.SetTradeDlg(&rig.dialog);
    // Shorter than the 600 ms by which both answers are held back, so both requests give up first
    // and their replies come in with nobody waiting.
    rig.session.IPClient()->Timeout = 100;
    rig.peer.answer(2001, TradeAnswer::reply(2001, companyRecord("LATE").Encode(), 600));
    rig.peer.answer(5205, TradeAnswer::reply(101, orderResult("B7", 1, 5001, 0), 600));

    QByteArray err;
    EXPECT_FALSE(rig.session.QueryCompany("CO1", rig.company, err));
    EXPECT_FALSE(rig.session.ModifyOrder(bill("B7", 1), err));
    // The request must not have touched the record when it gave up. The name seen below can then
    // only come from the late reply.
    EXPECT_TRUE(rig.company.CName.isEmpty());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.company.CName == "LATE"; }));
    ASSERT_TRUE(rig.push(6600, QByteArray("after"))); // the late order reply is in by now
    // One event from the late company reply and one from the raw push; the late order reply raises
    // none and brings the dialog no result.
    EXPECT_EQ(rig.events, (QStringList{"Company", "Raw"}));
    EXPECT_TRUE(rig.dialog.results.isEmpty());
}

// A waiting request keeps the event loop running: a push that comes before the reply is handled
// during the wait, and its event handler may itself start (and finish) another request.
TEST(ClientTradingPushes, PushesAndNestedRequestsRunInsideAWait)
{
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    // The query for products is answered 100 ms late, with a position push sent ahead of it. That
    // puts the push inside the client's wait. Any other request gets the server parameters.
    rig.peer.setTradeHandler([&rig](const TradePacket &rq) {
        if (rq.code == 2012) {
            // Id 0 marks the packet as a push that belongs to no request.
            rig.peer.sendTrade(0, 5105, encodeList<TCustBills>({bill("B1", 1)}));
            return TradeAnswer::reply(2012, encodeList<TProducts>({product("EURUSD")}), 100);
        }
        TSYSParamItem p;
        p.ParamId = "BatchCloseAll";
        p.State = 1;
        return TradeAnswer::reply(2041, encodeList<TSYSParams>({p}));
    });
    bool nestedOk = false;
    // This takes the place of the rig's own handler, so it has to record the event itself.
    rig.session.OnBillsChanged = [&](TClientTrading *) {
        rig.events.append("Bills");
        QByteArray err;
        // A second request starts while the first is still waiting. Each must get its own reply:
        // handing the parameters to the outer query, or ending its wait early, would break both.
        nestedOk = rig.session.QuerySysParams(rig.sysParams, err);
    };
    QByteArray err;
    ASSERT_TRUE(rig.session.QueryProducts(rig.products, err));
    EXPECT_TRUE(nestedOk);
    EXPECT_EQ(rig.sysParams.Count(), 1);
    EXPECT_EQ(billIds(rig.bills), QByteArrayList{"B1"});
    EXPECT_EQ(rig.products.Count(), 1);
    // The order tells the story: the position push is handled completely, nested query included,
    // before the product query gets its reply.
    EXPECT_EQ(rig.events, (QStringList{"Bills", "Customer", "Products"}));
}

// ---------------------------------------------------------------------------------------------
// Dropped connection and re-login.

class Reconnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A short period keeps the tests quick, as the keep-alive is also what brings a dropped
        // connection back. It is set before connecting so that it holds from the start.
        rig.session.IPClient()->SetKeepAliveInterval(100);
        rig.session.SetMainWindow(&mainWindow);
        ASSERT_TRUE(rig.connect());
    }

    bool login()
    {
        // The reply 103 without a payload is the accepting answer, here to the first login (306)
        // and later to the re-login (307).
        rig.peer.answer(306, TradeAnswer::reply(103));
        int code = 0;
        return rig.session.LoginCustomer(rig.customer, code);
    }

    // Drops the connection and waits until the keep-alive has brought it back.
    bool dropAndReturn()
    {
        // The count is taken before the drop. Reading it afterwards could already include the new
        // connection, and the wait would then run out.
        const int accepted = rig.peer.acceptedCount();
        rig.peer.dropConnections();
        // Both ends have to agree: the peer has accepted exactly one more connection and the
        // session regards itself as connected.
        return TestPeer::waitUntil([&] { return rig.peer.acceptedCount() == accepted + 1 && rig.session.Connected(); },
                                   5000);
    }

    // Declared before the rig, so it is destroyed after it and the session never outlives the
    // window it points to.
    QObject mainWindow;
    TradingRig rig;
};

TEST_F(Reconnect, LogsInAgainOnceWithTheStoredRecord)
{
    ASSERT_TRUE(login());
    rig.peer.answer(307, TradeAnswer::reply(103));
    // Encoded after the login, because the login changes the record, and before the drop, so it is
    // compared with exactly what the session had stored.
    const QByteArray expected = rig.customer.Encode(); // online now, with the password key
    ASSERT_TRUE(dropAndReturn());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.received(307).size() == 1; }));
    ASSERT_TRUE(rig.peer.waitPings(rig.peer.pings(), 3)); // several keep-alive periods: no second re-login
    const QList<TradePacket> relogins = rig.received(307);
    ASSERT_EQ(relogins.size(), 1);
    // Connections are counted from 0, so 1 is the one made after the drop. An id other than 0
    // shows that the re-login went out as a request that expects a reply.
    EXPECT_EQ(relogins[0].connection, 1);
    EXPECT_NE(relogins[0].id, 0);
    EXPECT_EQ(relogins[0].payload, expected);
    // Then the account is asked for again: what was pushed while the line was down is lost.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.received(323).size() == 1; }));
    // The query carries the customer's id alone, not the record.
    EXPECT_EQ(rig.received(323)[0].payload, "C1001");
    EXPECT_EQ(rig.session.LoginKind, 1);
    // A successful re-login raises no event of its own; the window hears only of the drop.
    EXPECT_EQ(rig.events, QStringList{"WM_TRADEDISCONNECT"});
}

TEST_F(Reconnect, FailedReLoginIsLoggedAndRaised)
{
    NetLogCapture log;
    ASSERT_TRUE(login());
    // Gives the error number a text in the table. The failure must be reported with this text,
    // which shows that the number was looked up.
    rig.resources.AddResourceByCode(QByteArray(), 20005, "wrong password", true);
    // The reply 102 is the refusal, with the error number as four bytes in its payload.
    rig.peer.answer(307, TradeAnswer::reply(102, le32(20005)));
    ASSERT_TRUE(dropAndReturn());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return rig.events.contains("ReLoginFailed"); }));
    EXPECT_EQ(rig.reloginErrors, QList<QByteArray>{"wrong password"});
    // One line for one failure: the attempt is not repeated with each keep-alive period.
    EXPECT_EQ(log.count(QStringLiteral("wrong password")), 1);
    // The session stays connected and logged in as far as it knows.
    EXPECT_TRUE(rig.session.Connected());
    EXPECT_EQ(rig.session.LoginKind, 1);
    // Nothing that carries the password key reaches the log.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("0123456789abcdef"))) << line.toStdString();
}

TEST_F(Reconnect, NoReLoginBeforeTheLogin)
{
    // login() is left out on purpose. The connection comes back, but without a login there is no
    // record to send.
    ASSERT_TRUE(dropAndReturn());
    ASSERT_TRUE(rig.peer.waitPings(rig.peer.pings(), 3)); // several keep-alive periods
    EXPECT_TRUE(rig.received(307).isEmpty());
    EXPECT_EQ(rig.events, QStringList{"WM_TRADEDISCONNECT"});

    // Without a main window the drop is not announced.
    rig.events.clear();
    rig.session.SetMainWindow(nullptr);
    ASSERT_TRUE(dropAndReturn());
    ASSERT_TRUE(TestPeer::settle());
    EXPECT_TRUE(rig.events.isEmpty());
}

// A customer that is logged in but marked offline again is not logged in behind its back.
TEST_F(Reconnect, NoReLoginForACustomerMarkedOffline)
{
    ASSERT_TRUE(login());
    // A re-login needs both an earlier login and a customer still marked online; taking away the
    // second is enough to stop it.
    rig.customer.bOnline = 0;
    ASSERT_TRUE(dropAndReturn());
    ASSERT_TRUE(rig.peer.waitPings(rig.peer.pings(), 3)); // several keep-alive periods
    EXPECT_TRUE(rig.received(307).isEmpty());
}

// Pushes that fail to decode are logged (without their bytes).
TEST(ClientTradingPushes, BadPushesAreLogged)
{
    // Created before the rig, so the lines written while connecting are captured and searched too.
    NetLogCapture log;
    TradingRig rig;
    ASSERT_TRUE(rig.connect());
    rig.customer.password = "0123456789abcdef";
    TCustomerItem pushed = rig.customer;
    const QByteArray full = pushed.Encode();
    // Only three bytes are missing, so nearly the whole record with the key in it reaches the
    // decoder. Logging the payload would give the key away, which the loop at the end looks for.
    ASSERT_TRUE(rig.push(301, full.left(full.size() - 3)));
    ASSERT_TRUE(rig.push(5105, Garbage));
    ASSERT_TRUE(rig.push(6031, Garbage));
    ASSERT_TRUE(rig.push(5302, Garbage));
    // Each bad push leaves exactly one line with the name of its handler, so a maintainer can tell
    // which message was broken without seeing its content.
    EXPECT_EQ(log.count(QStringLiteral("RecvCustomer")), 1);
    EXPECT_EQ(log.count(QStringLiteral("RecvBills")), 1);
    EXPECT_EQ(log.count(QStringLiteral("RecvPendBills")), 1);
    EXPECT_EQ(log.count(QStringLiteral("RecvTradeResult")), 1);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("0123456789abcdef"))) << line.toStdString();
}

} // namespace
