// The terminal core against the demo broker while its trade connections are cut (the switch
// --drop-trade-every and the signal SIGUSR1 do the same cut): a password change gives the next
// re-login its key, and twenty cuts at the moments that used to lose orders lose none.
#include "tests/tools/brokerfixture.h"

#include "public/md5.h"
#include "public/softdistribution.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/support/testpeer.h"
#include "tests/support/xorshift.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using brokertest::BrokerTest;
using vlmtest::TestPeer;
using TLineState = TClientTrading::TLineState;

class ResultWindow final : public QObject, public TTradeResultReceiver
{
public:
    void HandleTradeResult(const TTradeResultRec &Result) override { Results.push_back(Result); }
    std::vector<TTradeResultRec> Results;
};

QByteArrayList SortedIds(const TCustBills &Bills)
{
    QByteArrayList ids;
    for (int i = 0; i < Bills.Count(); ++i)
        ids << Bills.Items(i)->BillId;
    std::sort(ids.begin(), ids.end());
    return ids;
}

class SessionDropsBroker : public BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        TSoftDistribution d;
        d.SoftName = "Velmora";
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = broker->TradePort();
        d.TickPort = broker->PricePort();
        d.DataHost = d.DataHost2 = "127.0.0.1";
        d.DataPort = broker->HistoryPort();
        d.SaveToFile(scratch.file("Distribution.dst"));
        QString error;
        dm = TAppDM::Create({scratch.path(), scratch.file("user.key")}, error);
        ASSERT_TRUE(dm) << error.toStdString();
        dm->Trading().SetTradeDlg(&window);
        QObject::connect(&dm->Trading(), &TClientTrading::ReLoginFailed,
                         [this](const QByteArray &) { ++reloginFailures; });
        QObject::connect(&dm->Trading(), &TClientTrading::LineStateChanged,
                         [this](TLineState s) { downs += s == TLineState::Disconnected ? 1 : 0; });
        int line = 0;
        int server = 0;
        ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, error_)) << error_.constData();
        ASSERT_TRUE(dm->LoadSessionData(error_)) << error_.constData();
        // The main window's start: tick observers, then the price feed (orders go at its prices).
        dm->RegisterTickObservers();
        dm->SetTickConnection(true);
        ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Products().FindItem("EURUSD")->Bid != 0; }));
        dm->Trading().IPClient()->SetKeepAliveInterval(100);
    }

    void TearDown() override
    {
        if (dm)
            dm->Trading().SetTradeDlg(nullptr);
        dm.reset();
    }

    BrokerAccount &Account() { return *broker->Book().Find("demo"); }

    bool Back()
    {
        return TestPeer::waitUntil([&] { return dm->Trading().LineState() == TLineState::Connected; }, 10000);
    }

    TCustBillItem Order(int Side)
    {
        const TProductItem *p = dm->Products().FindItem("EURUSD");
        const TCustomerItem &c = dm->Customer();
        TCustBillItem o;
        o.Symbol = p->Symbol;
        o.CustId = c.CustId;
        o.itype = Side;
        o.stype = "MO";
        o.dUnit = p->dUnit;
        o.UnitSize = qint32(c.GetLotScale() * p->DAmount);
        o.Leverage = c.Leverage;
        o.Qty = qint32(1 / c.GetLotScale());
        o.Amount = o.Qty * o.UnitSize;
        o.OpenPrice = GetQuote(*p, Side == 0);
        o.ClosePrice = GetQuote(*p, Side == 1);
        return o;
    }

    int LogCount(const char *Text) const
    {
        QFile f(scratch.file("broker.log"));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count(Text)) : -1;
    }

    std::unique_ptr<TAppDM> dm;
    ResultWindow window;
    QByteArray error_;
    int reloginFailures = 0;
    int downs = 0; // drops the session has seen
};

} // namespace

// A reconnect right after a password change logs in again with the new key; so does the next.
TEST_F(SessionDropsBroker, PasswordChangeIsTheKeyOfTheNextReLogin)
{
    const QByteArray newKey = HashPassword(QByteArray("another1"));
    QByteArray error;
    ASSERT_TRUE(dm->Trading().ChangePassword("demo", 0, newKey, error)) << error.constData();
    EXPECT_EQ(Account().PasswordKey, newKey);
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE(drop);
        const int before = downs;
        broker->DropTradeConnections();
        ASSERT_TRUE(TestPeer::waitUntil([&] { return downs > before; }));
        ASSERT_TRUE(Back());
        EXPECT_TRUE(dm->Trading().LoggedIn());
        EXPECT_EQ(reloginFailures, 0);
        EXPECT_EQ(dm->Customer().password, newKey);
    }
    // Trading goes on with the new key.
    window.Results.clear();
    ASSERT_TRUE(dm->Trading().NewOrder(Order(1), error)) << error.constData();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !window.Results.empty(); }));
    EXPECT_TRUE(window.Results.front().Done());
    EXPECT_EQ(LogCount("before a login"), 0);
}

// Twenty cuts at random moments: while an order waits for its result, while the re-login and the
// reload run, with an order clicked while the line is down, and between orders. Every order is
// accounted for (filled, refused with a text, or reported unknown and then visible, or not, in
// the reloaded positions); the broker sees no request before a login; after every recovery the
// positions and the account figures are the broker's.
TEST_F(SessionDropsBroker, SoakTwentyDropsEveryOrderAccountedFor)
{
    constexpr int Drops = 20;
    enum Moment { WhileOrderWaits, DuringReLogin, OrderWhileDown, Between, MomentCount };
    vlmtest::XorShift random(4601);
    TClientTrading &session = dm->Trading();
    int attempts = 0, filled = 0, refusedByBroker = 0, refusedAtOnce = 0, unknown = 0, waiting = 0;

    auto order = [&](int side) {
        ++attempts;
        window.Results.clear();
        QByteArray error;
        if (!session.NewOrder(Order(side), error)) {
            EXPECT_FALSE(error.isEmpty());
            ++refusedAtOnce;
            return false;
        }
        return true;
    };
    auto outcome = [&] {
        if (!TestPeer::waitUntil([&] { return !window.Results.empty(); })) {
            ++waiting;
            return;
        }
        const TTradeResultRec &r = window.Results.front();
        if (r.Done())
            ++filled;
        else if (r.ErrorCode == TClientTrading::ErrResultUnknown)
            ++unknown;
        else {
            ++refusedByBroker;
            std::printf("order refused by the broker: %d\n", int(r.ErrorCode));
        }
    };
    // Cuts the line again a moment after the reconnect starts: during the connect, the re-login
    // or the reload. The cut may also come just after the line is back; the round then waits for
    // the line to come back from that cut too, so the next round finds a connection to cut.
    bool cutDuringReLogin = false;
    bool cutPending = false;
    bool cutLanded = false;
    int downsAtCut = 0;
    QObject::connect(&session, &TClientTrading::LineStateChanged, [&](TLineState s) {
        if (s != TLineState::Reconnecting || !cutDuringReLogin)
            return;
        cutDuringReLogin = false;
        cutPending = true;
        QTimer::singleShot(int(random() % 5), broker.get(), [&] {
            downsAtCut = downs;
            cutLanded = broker->DropTradeConnections() > 0;
            cutPending = false;
        });
    });

    int recovered = 0;
    for (int round = 1; round <= Drops; ++round) {
        SCOPED_TRACE(round);
        const Moment moment = Moment(random() % MomentCount);
        const int downsBefore = downs;
        switch (moment) {
        case WhileOrderWaits:
            if (order(round % 2)) {
                broker->DropTradeConnections();
                outcome();
            }
            break;
        case DuringReLogin:
            cutDuringReLogin = true;
            broker->DropTradeConnections();
            break;
        case OrderWhileDown:
            broker->DropTradeConnections();
            ASSERT_TRUE(TestPeer::waitUntil([&] { return !session.Connected(); }));
            if (order(round % 2))
                outcome();
            break;
        default:
            if (order(round % 2))
                outcome();
            broker->DropTradeConnections();
            break;
        }
        // The cut is seen, then the line comes back.
        ASSERT_TRUE(TestPeer::waitUntil([&] { return downs > downsBefore; }));
        if (moment == DuringReLogin) {
            ASSERT_TRUE(TestPeer::waitUntil([&] { return !cutDuringReLogin && !cutPending; }));
            if (cutLanded) {
                ASSERT_TRUE(TestPeer::waitUntil([&] { return downs > downsAtCut; }));
            }
        }
        ASSERT_TRUE(Back());
        cutDuringReLogin = false;
        // The reload has run: the positions and figures are the broker's.
        BrokerAccount &a = Account();
        const TCustomerItem figures = a.PublicRecord(broker->Book().PendingUsesMargin());
        EXPECT_EQ(SortedIds(dm->Bills()), SortedIds(a.Open));
        EXPECT_EQ(SortedIds(dm->PendBills()), SortedIds(a.Pending));
        EXPECT_NEAR(dm->Customer().Balance, figures.Balance, 1e-6);
        EXPECT_NEAR(dm->Customer().Equity, figures.Equity, 1e-6);
        EXPECT_NEAR(dm->Customer().usedMrg, figures.usedMrg, 1e-6);
        ++recovered;
        // Trading goes on after every recovery.
        if (order((round + 1) % 2))
            outcome();
    }
    const int beforeLogin = LogCount("before a login");
    std::printf("broker soak: %d drops recovered, %d orders: %d filled, %d refused by the broker, %d refused at "
                "once (line down), %d result unknown, %d left waiting; %d requests before a login; %d positions\n",
                recovered, attempts, filled, refusedByBroker, refusedAtOnce, unknown, waiting, beforeLogin,
                int(dm->Bills().Count()));
    EXPECT_EQ(recovered, Drops);
    EXPECT_GE(attempts, Drops);
    EXPECT_EQ(attempts, filled + refusedByBroker + refusedAtOnce + unknown);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(beforeLogin, 0);
    EXPECT_EQ(reloginFailures, 0);
}
