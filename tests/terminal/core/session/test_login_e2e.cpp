// The login and the loading over real sockets: the data module with its real session and line
// test against scripted servers on 127.0.0.1 (line A) and 127.0.0.2 (line B); then pushes and
// ticks keep the account current.
#include "public/md5.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/core/test_login_server.h"

#include <gtest/gtest.h>

using vlmtest::LoginAccount;
using vlmtest::LoginReplies;
using vlmtest::LoginServer;
using vlmtest::ProgramFolder;
using vlmtest::TestPeer;
using vlmtest::TradeAnswer;

namespace {

QByteArray tick(const QByteArray &symbol, double bid, double ask)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = ask;
    t.High = ask;
    t.Low = bid;
    return t.ToBytes();
}

QByteArray host(const TestPeer &p)
{
    return p.host().toLatin1();
}

} // namespace

TEST(LoginEndToEnd, FasterLineLoginLoadingPushesAndTicks)
{
    TestPeer lineA;
    TestPeer lineB;
    ASSERT_TRUE(vlmtest::listenOnBothLines(lineA, lineB));
    TestPeer feed;
    ASSERT_TRUE(feed.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    feed.setPacked(true);

    LoginAccount account;
    account.products = 10;
    account.forbiddenEvery = 3; // P000, P003, P006, P009
    LoginServer serverA(lineA, account);
    LoginServer serverB(lineB, account);
    // Line A answers its ping late: line B is the faster one.
    lineA.answer(TIPClientTrading::PingCode, TradeAnswer::reply(TIPClientTrading::PingCode, {}, 200));

    ProgramFolder folder;
    folder.distribution.TradeHost = host(lineA);
    folder.distribution.TradeHostB = host(lineB);
    folder.distribution.TradePort = lineA.port();
    folder.distribution.TickPort = feed.port();
    folder.distribution.TradeHost2.clear();
    folder.distribution.TradeHost2B.clear();
    folder.distribution.DataHost = "127.0.0.1";
    folder.distribution.DataHost2 = "127.0.0.2";
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);

    int line = 0;
    int server = 0;
    QByteArray error;
    ASSERT_TRUE(dm->Login("u100", "secret", 0, line, server, error)) << error.constData();
    EXPECT_EQ(line, 2);
    EXPECT_EQ(server, 1);
    EXPECT_EQ(dm->LastTradeLine(), 2);
    EXPECT_TRUE(dm->Trading().Connected());
    EXPECT_EQ(dm->Trading().LoginKind, 1);
    EXPECT_EQ(dm->Customer().bOnline, 1);
    EXPECT_EQ(dm->Config().VLM_Host, "127.0.0.2");
    EXPECT_EQ(dm->Config().TickCenter_Host, "127.0.0.2");
    EXPECT_TRUE(serverA.logins.isEmpty()); // line A saw only its ping
    ASSERT_EQ(serverB.logins.size(), 1);
    EXPECT_EQ(serverB.logins[0].CustId, "u100");
    EXPECT_EQ(serverB.logins[0].password, HashPassword(QByteArray("secret")));
    EXPECT_EQ(serverB.logins[0].itype, 0);

    QList<int> progress;
    bool done = false;
    ASSERT_TRUE(dm->LoadSessionData(
        error, [&](QObject *, int v) { progress << -v; }, [&](QObject *) { done = true; },
        [&](QObject *, int v) { progress << v; }))
        << error.constData();
    EXPECT_EQ(progress, QList<int>({-9, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(done);
    EXPECT_EQ(serverB.requests, QStringList({"306", "2041", "2001", "301", "2001", "2012", "2501", "6021", "6021"}));

    EXPECT_EQ(dm->PendBillUseMrg, 1);
    EXPECT_TRUE(dm->BatchCloseAll);
    EXPECT_EQ(dm->RootCompany().CompId, "root");
    EXPECT_EQ(dm->Customer().CompId, "C1");
    EXPECT_EQ(dm->Customer().Balance, 10000);
    EXPECT_EQ(dm->Customer().bOnline, 1); // the customer reply keeps the online flag
    EXPECT_EQ(dm->Company().CompId, "C1");
    EXPECT_EQ(dm->Products().Count(), 6);
    for (int i = 0; i < dm->Products().Count(); ++i)
        EXPECT_NE(dm->Products().Items(i)->Symbol.right(1).toInt() % 3, 0)
            << dm->Products().Items(i)->Symbol.constData();
    TSymbolTicks *known = nullptr;
    EXPECT_TRUE(dm->TickContainer().FindSymbol("P003", known)); // filtered out, still priced
    EXPECT_EQ(dm->Bills().Count(), 2);
    EXPECT_EQ(dm->PendBills().Count(), 1);
    ASSERT_EQ(dm->BillSumms().Count(), 1);
    EXPECT_EQ(dm->BillSumms().Items(0)->Qty, 2);

    // A pushed position joins the list and the summaries.
    int billsChanged = 0;
    dm->Trading().OnBillsChanged = [&](TClientTrading *) { ++billsChanged; };
    const LoginReplies replies(account);
    lineB.sendTrade(0, TClientTrading::psBills, replies.bill("B9", 1).Encode());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return billsChanged == 1; }));
    EXPECT_EQ(dm->Bills().Count(), 3);
    EXPECT_EQ(dm->BillSumms().Items(0)->Qty, 3);

    // Ticks from the price feed of the chosen line update products, then positions.
    dm->RegisterTickObservers();
    dm->SetTickConnection(true);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return feed.connectionCount() == 1; }));
    feed.sendPrice(TTickContainer::PriceCommand, tick("P001", 1.2, 1.2002));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Bills().Items(2)->ClosePrice == 1.2; }));
    EXPECT_EQ(dm->Products().Items(0)->Bid, 1.2); // P001 comes first after the filter
    EXPECT_EQ(dm->Bills().Items(0)->pips, 1000);
    EXPECT_EQ(dm->BillSumms().Items(0)->ClosePrice, 1.2);
}

// A live account unknown on server 2 (on line B's address) is logged in on server 3 (line A's
// address): the session is moved from one server to the other.
TEST(LoginEndToEnd, FailOverToTheNextServer)
{
    TestPeer server2;
    TestPeer server3;
    ASSERT_TRUE(server2.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(server3.listen());
    LoginAccount refused;
    refused.loginCode = 20003;
    LoginServer script2(server2, refused);
    LoginServer script3(server3, LoginAccount());

    ProgramFolder folder;
    TSoftDistribution &d = folder.distribution;
    d.TradeHost = d.TradeHostB = "127.0.0.1";
    d.TradePort = server3.port();
    d.TradeHost2 = d.TradeHost2B = host(server2);
    d.TradePort2 = server2.port();
    d.TickPort2 = 1;
    d.TradeHost3 = d.TradeHost3B = host(server3);
    d.TradePort3 = server3.port();
    d.TickPort3 = 3;
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);

    int line = 0;
    int server = 0;
    QByteArray error;
    ASSERT_TRUE(dm->Login("u100", "pw", 1, line, server, error)) << error.constData();
    EXPECT_EQ(server, 3);
    EXPECT_EQ(line, 1); // equal host names: line A without a test
    EXPECT_EQ(script2.logins.size(), 1);
    EXPECT_EQ(script3.logins.size(), 1);
    EXPECT_EQ(dm->Config().VLM_Host, "127.0.0.1");
    EXPECT_EQ(dm->Config().Trade_Port, server3.port());
    EXPECT_EQ(dm->Config().Tick_Port, 3);
    EXPECT_TRUE(TestPeer::waitUntil([&] { return server2.connectionCount() == 0; }));
    EXPECT_EQ(server3.connectionCount(), 1);
}

TEST(LoginEndToEnd, NoServerAnswers)
{
    // Both lines on ports where nothing listens: three passes, then the no-reply text.
    TestPeer probe;
    ASSERT_TRUE(probe.listen());
    const quint16 port = probe.port();
    probe.stopListening();

    ProgramFolder folder;
    TSoftDistribution &d = folder.distribution;
    d.TradeHost = "127.0.0.1";
    d.TradeHostB = "127.0.0.2";
    d.TradePort = port;
    d.TradeHost2.clear();
    d.TradeHost2B.clear();
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    int line = 0;
    int server = 0;
    QByteArray error;
    EXPECT_FALSE(dm->Login("u100", "pw", 0, line, server, error));
    EXPECT_EQ(error, dm->Resources().ErrorText(10002));
    EXPECT_FALSE(dm->Trading().Connected());
}
