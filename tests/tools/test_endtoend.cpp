// End to end over loopback: the terminal core (data module, trading session, tick store, chart
// data) against the demo broker, as the terminal uses them — the login, the nine loading steps,
// a market order with its result and pushed position, its close, a pending order that
// triggers, and a chart history request.
#include "tests/tools/brokerfixture.h"
#include "tests/tools/tradeclient.h"

#include "public/numeric.h"
#include "public/softdistribution.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/support/testpeer.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"

#include <QFile>

#include <cmath>

namespace {

using brokertest::BrokerTest;
using vlmtest::TestPeer;

// Sets the DEBUG switch for the life of the object.
class DebugSwitch final
{
public:
    DebugSwitch() : m_old(DebugRun) { DebugRun = true; }
    ~DebugSwitch() { DebugRun = m_old; }
    Q_DISABLE_COPY_MOVE(DebugSwitch)

private:
    bool m_old;
};

// The order window's part: it waits for the result of the order it sent.
class ResultWindow final : public QObject, public TTradeResultReceiver
{
public:
    void HandleTradeResult(const TTradeResultRec &Result) override { Results.push_back(Result); }
    std::vector<TTradeResultRec> Results;
};

class EndToEndTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        // A distribution for loopback: both lines of server 1 and of the history server are
        // 127.0.0.1, so the login takes line A without a line test.
        TSoftDistribution d;
        d.SoftName = "Velmora";
        d.TradeHost = "127.0.0.1";
        d.TradeHostB = "127.0.0.1";
        d.TradePort = broker->TradePort();
        d.TickPort = broker->PricePort();
        d.DataHost = "127.0.0.1";
        d.DataHost2 = "127.0.0.1";
        d.DataPort = broker->HistoryPort();
        d.SaveToFile(scratch.file("Distribution.dst"));
    }

    void TearDown() override
    {
        if (dm)
            dm->Trading().SetTradeDlg(nullptr);
        dm.reset();
        BrokerTest::TearDown();
    }

    void CreateModule()
    {
        QString error;
        dm = TAppDM::Create({scratch.path(), scratch.file("user.key")}, error);
        ASSERT_TRUE(dm) << error.toStdString();
        dm->Trading().SetTradeDlg(&window);
    }

    // Login and loading as the login window runs them.
    void LogIn()
    {
        CreateModule();
        int line = 0;
        int server = 0;
        QByteArray error;
        ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, error)) << error.constData();
        ASSERT_TRUE(dm->LoadSessionData(error)) << error.constData();
        // The main window's start: tick observers, then the price feed.
        dm->RegisterTickObservers();
        dm->SetTickConnection(true);
        ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Products().FindItem("EURUSD")->Bid != 0; }));
    }

    // A market or pending order built as the new-order window builds it.
    TCustBillItem Order(const QByteArray &Symbol, int Side, double Lots, const char *Type = "MO", double Entry = 0)
    {
        const TProductItem *p = dm->Products().FindItem(Symbol);
        const TCustomerItem &c = dm->Customer();
        TCustBillItem o;
        o.Symbol = p->Symbol;
        o.CustId = c.CustId;
        o.itype = Side;
        o.stype = Type;
        o.dUnit = p->dUnit;
        o.UnitSize = qint32(c.GetLotScale() * p->DAmount);
        o.Leverage = c.Leverage;
        o.Qty = qint32(Lots / c.GetLotScale());
        o.Amount = o.Qty * o.UnitSize;
        if (o.stype == "MO") {
            o.OpenPrice = GetQuote(*p, Side == 0);
            o.ClosePrice = GetQuote(*p, Side == 1);
        } else {
            o.OpenPrice = Entry;
            o.Price = GetQuote(*p, Side == 0);
        }
        o.usedMrg = o.Amount / double(o.Leverage) * p->MRate;
        return o;
    }

    // Sends a new order and waits for its pushed result.
    TTradeResultRec Send(const TCustBillItem &Order)
    {
        window.Results.clear();
        QByteArray error;
        EXPECT_TRUE(dm->Trading().NewOrder(Order, error)) << error.constData();
        EXPECT_TRUE(TestPeer::waitUntil([&] { return !window.Results.empty(); }));
        return window.Results.empty() ? TTradeResultRec{} : window.Results.front();
    }

    TCustBillItem *OpenPosition(const QByteArray &BillId)
    {
        TCustBillItem *b = nullptr;
        return dm->Bills().Find(BillId, b) ? b : nullptr;
    }

    ResultWindow window;
    std::unique_ptr<TAppDM> dm;
};

TEST_F(EndToEndTest, LoginAndTheNineLoadingSteps)
{
    CreateModule();
    int line = 0; // automatic
    int server = 0;
    QByteArray error;
    // A wrong password is refused with the text table's text of the server's code.
    ASSERT_FALSE(dm->Login("demo", "wrong", 0, line, server, error));
    EXPECT_FALSE(error.isEmpty());
    line = 0;
    ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, error)) << error.constData();
    EXPECT_EQ(line, 1);
    EXPECT_EQ(server, 1);
    EXPECT_EQ(dm->Trading().LoginKind, 1);
    EXPECT_EQ(dm->Customer().bOnline, 1);
    EXPECT_EQ(dm->Config().TickCenter_Port, broker->HistoryPort());

    QList<int> progress;
    bool done = false;
    ASSERT_TRUE(dm->LoadSessionData(
        error, [&](QObject *, int v) { progress << -v; }, [&](QObject *) { done = true; },
        [&](QObject *, int v) { progress << v; }))
        << error.constData();
    EXPECT_EQ(progress, QList<int>({-9, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(done);
    EXPECT_EQ(dm->SysParams().GetServerTimeZone(), 0);
    EXPECT_TRUE(dm->BatchCloseAll);
    EXPECT_EQ(dm->RootCompany().CompId, QByteArray("root"));
    EXPECT_EQ(dm->Company().CompId, QByteArray("demo"));
    EXPECT_EQ(dm->Customer().CustId, QByteArray("demo"));
    EXPECT_DOUBLE_EQ(dm->Customer().Balance, 100000);
    EXPECT_EQ(dm->Customer().bOnline, 1);
    EXPECT_EQ(dm->Products().Count(), 12);
    EXPECT_EQ(dm->Bills().Count(), 0);
    EXPECT_EQ(dm->PendBills().Count(), 0);
    TSymbolTicks *known = nullptr;
    EXPECT_TRUE(dm->TickContainer().FindSymbol("EURJPY", known));

    // Prices flow into the products (and through them the cross rates).
    dm->RegisterTickObservers();
    dm->SetTickConnection(true);
    broker->SetPrice("USDJPY", 150.00);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Products().FindItem("USDJPY")->Bid == 150.00; }));
    EXPECT_DOUBLE_EQ(dm->Products().FindItem("USDJPY")->Rate, RoundTo(1 / 150.03, 4));
}

TEST_F(EndToEndTest, MarketOrderResultPushedPositionAndClose)
{
    LogIn();
    int billsChanged = 0;
    int customerChanged = 0;
    dm->Trading().OnBillsChanged = [&](TClientTrading *) { ++billsChanged; };
    dm->Trading().OnCustomerChanged = [&](TClientTrading *) { ++customerChanged; };

    const TTradeResultRec opened = Send(Order("EURUSD", 1, 1.0));
    ASSERT_TRUE(opened.Done()) << opened.ErrorCode;
    EXPECT_DOUBLE_EQ(opened.Price, 1.0852);
    // The position was pushed before the result, so it is in the list when the window shows it.
    TCustBillItem *position = OpenPosition(opened.BillId);
    ASSERT_NE(position, nullptr);
    EXPECT_GE(billsChanged, 1);
    EXPECT_GE(customerChanged, 1);
    EXPECT_DOUBLE_EQ(position->OpenPrice, 1.0852);
    EXPECT_EQ(position->Amount, 100000);
    ASSERT_EQ(dm->BillSumms().Count(), 1);
    EXPECT_EQ(dm->BillSumms().Items(0)->Qty, 1);
    // The margin the product states: amount x opening price x FMrgRate (100) / 100 / 100.
    EXPECT_DOUBLE_EQ(dm->Customer().usedMrg, 1085.20);

    // Every tick recomputes the floating result on the terminal's side.
    broker->SetPrice("EURUSD", 1.0900);
    ASSERT_TRUE(TestPeer::waitUntil([&] {
        TCustBillItem *p = OpenPosition(opened.BillId);
        return p && p->ClosePrice == 1.0900;
    }));
    position = OpenPosition(opened.BillId);
    EXPECT_NEAR(position->MTMpl, 480, 1e-6);
    EXPECT_EQ(position->pips, 48);
    dm->Customer().RecalcOnTick(TTickRec{}, false);
    EXPECT_NEAR(dm->Customer().Equity, 100480, 1e-6);

    // The close window's order: the opposite side, "CT", the position's id.
    TCustBillItem close(*position);
    close.FId = 0;
    close.BillId.clear();
    close.stype = "CT";
    close.itype = 0;
    close.Qty = 1;
    close.CloseQty = 0;
    close.Amount = close.Qty * close.UnitSize;
    close.CloseAmount = 0;
    close.RefBillId = opened.BillId;
    window.Results.clear();
    QByteArray error;
    ASSERT_TRUE(dm->Trading().CloseOrder(close, error)) << error.constData();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !window.Results.empty(); }));
    EXPECT_TRUE(window.Results.front().Done());
    EXPECT_DOUBLE_EQ(window.Results.front().Price, 1.0900);
    EXPECT_EQ(OpenPosition(opened.BillId), nullptr);
    EXPECT_EQ(dm->BillSumms().Count(), 0);
    ASSERT_EQ(dm->Historys().Count(), 1);
    EXPECT_EQ(dm->Historys().Items(0)->OPENBILLID, opened.BillId);
    EXPECT_DOUBLE_EQ(dm->Historys().Items(0)->MTMPL, 480);
    EXPECT_DOUBLE_EQ(dm->Customer().Balance, 100480);
    EXPECT_DOUBLE_EQ(dm->Customer().usedMrg, 0);

    // A refused order reaches the window with its code.
    const TTradeResultRec refused = Send(Order("EURUSD", 1, 1000.0));
    EXPECT_FALSE(refused.Done());
    EXPECT_EQ(refused.ErrorCode, 30030);
}

// The account figures equal the broker's own at every step: right after the loading with open
// positions and no tick yet, and as soon as a position is pushed (before the customer record
// that follows it).
TEST_F(EndToEndTest, AccountFiguresMatchTheBrokersWithoutATick)
{
    // Two positions opened from another connection of the account; then the price moves, so
    // that they carry a floating result.
    brokertest::TradeClient other(broker->TradePort());
    ASSERT_EQ(other.Login("demo", "demo"), 103);
    for (int side : {1, 0}) {
        TCustBillItem o;
        o.Symbol = "EURUSD";
        o.CustId = "demo";
        o.itype = side;
        o.stype = "MO";
        o.Qty = 2;
        ASSERT_TRUE(other.Send(5301, o.Encode()));
        const auto result = other.WaitPush(5302);
        ASSERT_TRUE(result);
        ASSERT_EQ(brokertest::OrderResult::Read(result->Payload).Status, 5001);
    }
    broker->SetPrice("EURUSD", 1.0910);
    BrokerAccount *account = broker->Book().Find("demo");
    ASSERT_NE(account, nullptr);
    auto expectBrokersFigures = [&](const TCustomerItem &c) {
        const TCustomerItem b = account->PublicRecord(false);
        EXPECT_NEAR(c.Equity, b.Equity, 1e-6);
        EXPECT_NEAR(c.usedMrg, b.usedMrg, 1e-6);
        EXPECT_NEAR(c.usblMrg, b.usblMrg, 1e-6);
        EXPECT_NEAR(c.MTMpl, b.MTMpl, 1e-6);
        EXPECT_EQ(c.OpenTrades, b.OpenTrades);
        EXPECT_NEAR(c.GetRiskRate(), b.GetRiskRate(), 1e-9);
    };

    CreateModule();
    int line = 0;
    int server = 0;
    QByteArray error;
    ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, error)) << error.constData();
    ASSERT_TRUE(dm->LoadSessionData(error)) << error.constData();
    ASSERT_EQ(dm->Bills().Count(), 2);
    ASSERT_GT(dm->Customer().usedMrg, 0);
    ASSERT_NE(dm->Customer().MTMpl, 0);
    expectBrokersFigures(dm->Customer());

    // A third position, pushed: the figures are right when the positions grid hears of it.
    TCustomerItem seen;
    dm->Trading().OnBillsChanged = [&](TClientTrading *) { seen.Assign(dm->Customer()); };
    ASSERT_TRUE(Send(Order("EURUSD", 1, 1.0)).Done());
    ASSERT_EQ(dm->Bills().Count(), 3);
    EXPECT_EQ(seen.OpenTrades, 3);
    expectBrokersFigures(seen);
}

TEST_F(EndToEndTest, PendingOrderTriggersAndModifyAndCancelAnswerAtOnce)
{
    LogIn();
    int pendingChanged = 0;
    dm->Trading().OnPendingChanged = [&](TClientTrading *) { ++pendingChanged; };

    // A buy stop 30 points above the ask, and a sell limit that will be cancelled.
    const TTradeResultRec placed = Send(Order("EURUSD", 1, 2.0, "ES", 1.0882));
    ASSERT_TRUE(placed.Done()) << placed.ErrorCode;
    EXPECT_DOUBLE_EQ(placed.Price, 1.0882);
    const TTradeResultRec other = Send(Order("EURUSD", 0, 1.0, "EL", 1.0900));
    ASSERT_TRUE(other.Done()) << other.ErrorCode;
    ASSERT_EQ(dm->PendBills().Count(), 2);
    EXPECT_GE(pendingChanged, 2);

    TCustBillItem *pending = nullptr;
    ASSERT_TRUE(dm->PendBills().Find(placed.BillId, pending));
    TCustBillItem change(*pending);
    change.Stop = 1.0860;
    QByteArray error;
    ASSERT_TRUE(dm->Trading().ModifyOrder(change, error)) << error.constData();
    ASSERT_TRUE(TestPeer::waitUntil([&] {
        TCustBillItem *p = nullptr;
        return dm->PendBills().Find(placed.BillId, p) && p->Stop == 1.0860;
    }));
    change.Stop = 1.0880; // within 10 points of the entry
    EXPECT_FALSE(dm->Trading().ModifyOrder(change, error));
    EXPECT_FALSE(error.isEmpty());

    TCustBillItem *sell = nullptr;
    ASSERT_TRUE(dm->PendBills().Find(other.BillId, sell));
    const TCustBillItem cancel(*sell);
    ASSERT_TRUE(dm->Trading().DeletePendingOrder(cancel, error)) << error.constData();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->PendBills().Count() == 1; }));
    EXPECT_FALSE(dm->Trading().DeletePendingOrder(cancel, error));

    // The market reaches the entry: the order leaves the pending list and opens a position
    // that carries its stop.
    broker->SetPrice("EURUSD", 1.0880);
    ASSERT_TRUE(TestPeer::waitUntil([&] { return OpenPosition(placed.BillId) != nullptr; }));
    EXPECT_EQ(dm->PendBills().Count(), 0);
    TCustBillItem *position = OpenPosition(placed.BillId);
    EXPECT_DOUBLE_EQ(position->OpenPrice, 1.0882);
    EXPECT_EQ(position->Qty, 2);
    EXPECT_DOUBLE_EQ(position->Stop, 1.0860);

    // Close-all from the main window empties the list; the day's history then holds the trade.
    ASSERT_TRUE(dm->Trading().CloseAll("demo"));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Bills().Count() == 0; }));
    const double today = std::floor(broker->Clock().ServerNowDateTime());
    TCustHistorys history;
    ASSERT_TRUE(dm->Trading().QueryHistoryByDate("demo", 0, today, today + 1, history));
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Items(0)->OPENBILLID, placed.BillId);
}

TEST_F(EndToEndTest, ChartHistoryRequestAndLiveBar)
{
    LogIn();
    const TProductItem *gold = dm->Products().FindItem("XAUUSD");
    ASSERT_NE(gold, nullptr);
    // As the chart manager sets up a chart: history server from the configuration, the feed
    // symbol, the digits and the server's time zone.
    TChartDataContainer chart;
    chart.TickCenter_Host = QString::fromLatin1(dm->Config().TickCenter_Host);
    chart.TickCenter_Port = dm->Config().TickCenter_Port;
    int arrived = 0;
    QObject::connect(&chart, &TChartDataContainer::OnDataArrived, [&] { ++arrived; });
    THistoryRequestRec rq;
    rq.FeedSymbol = gold->DSymbol;
    rq.Period = 15;
    rq.Digits = gold->Digit;
    rq.TimeZone = dm->SysParams().GetServerTimeZone();
    chart.SetRequest(rq);
    chart.Symbol = gold->Symbol;
    chart.SendRequest();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return arrived == 1; }));
    ASSERT_GT(chart.Count(), 1000);
    EXPECT_DOUBLE_EQ(chart.LastBar()->Close, gold->Bid);
    for (int i = 1; i < chart.Count(); ++i)
        ASSERT_LT(chart.Items(i - 1)->Time, chart.Items(i)->Time);

    // The broker's next tick, through the terminal's tick store, moves the chart's last bar.
    broker->SetPrice("XAUUSD", 2040.00);
    TTickRec tick;
    ASSERT_TRUE(
        TestPeer::waitUntil([&] { return dm->TickContainer().GetLastTick("XAUUSD", tick) && tick.Bid == 2040.00; }));
    const int before = chart.Count();
    chart.ApplyTick(tick);
    EXPECT_GE(chart.Count(), before);
    EXPECT_DOUBLE_EQ(chart.LastBar()->Close, 2040.00);
}

TEST_F(EndToEndTest, DebugSwitchSettingsOfTheRunCommandAndRegistration)
{
    // What the run command writes: the DEBUG switch takes the servers from "CntConfig.ini".
    QFile ini(scratch.file("CntConfig.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[SvrConfig]\nVLM_Host=127.0.0.1\nTrade_Port=%1\nTick_Port=%2\n"
                             "TickCenter_Host=127.0.0.1\nTickCenter_Port=%3\n")
                  .arg(broker->TradePort())
                  .arg(broker->PricePort())
                  .arg(broker->HistoryPort())
                  .toLatin1());
    ini.close();
    // The distribution names other ports; the debug settings win.
    TSoftDistribution d;
    d.SoftName = "Velmora";
    d.TradeHost = "127.0.0.1";
    d.TradeHostB = "127.0.0.1";
    d.TradePort = 1;
    d.TickPort = 2;
    d.DataPort = 3;
    d.SaveToFile(scratch.file("Distribution.dst"));

    DebugSwitch debug;
    CreateModule();
    QByteArray error;
    ASSERT_TRUE(dm->ConnectForRegistration(error)) << error.constData();
    TCustomerItem form;
    form.FirstName = "Wang";
    form.itype = 0;
    form.bCanFund = 1;
    form.bCanTrade = 1;
    ASSERT_TRUE(dm->Trading().RegisterAccount(form, error)) << error.constData();
    const QByteArray id = form.CustId;
    ASSERT_FALSE(id.isEmpty());

    int line = 0;
    int server = 0;
    // The new id is also the first password.
    ASSERT_TRUE(dm->Login(id, id, 0, line, server, error)) << error.constData();
    EXPECT_EQ(line, 0);
    EXPECT_EQ(server, 1);
    EXPECT_EQ(dm->Config().Trade_Port, broker->TradePort());
    ASSERT_TRUE(dm->LoadSessionData(error)) << error.constData();
    EXPECT_EQ(dm->Customer().CustId, id);
    EXPECT_DOUBLE_EQ(dm->Customer().Balance, 100000);

    // The broadcast message once the main window subscribes.
    int mails = 0;
    dm->Trading().OnMailArrived = [&](TClientTrading *) { ++mails; };
    ASSERT_TRUE(dm->Trading().Subscribe());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return mails == 1; }));
    EXPECT_EQ(dm->Mails().Count(), 1);
}

} // namespace
