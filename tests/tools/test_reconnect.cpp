// A whole session against the demo broker program on loopback whose trade connections are cut
// again and again (the broker's SIGUSR1): after every cut the terminal core reconnects, logs in
// again exactly once, catches up with what it missed while it was away, and trades on.
#include "tests/tools/tradeclient.h"

#include "public/numeric.h"
#include "public/softdistribution.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

using brokertest::TradeClient;
using vlmtest::TestPeer;

// Takes the terminal core through twenty cut connections to a broker process and compares both
// sides in each round. BrokerProgram runs the process, cuts its trade connections by a signal and
// counts texts in its log; BrokerView asks the broker what the account really holds; ResultWindow
// collects the answers to orders. The order within a round matters: cut, wait for the new login,
// compare positions, place one order, then compare positions and account figures.
class ResultWindow final : public QObject, public TTradeResultReceiver
{
public:
    void HandleTradeResult(const TTradeResultRec &Result) override { Results.push_back(Result); }
    std::vector<TTradeResultRec> Results;
};

// The broker program with its standard output collected (it logs every request there).
class BrokerProgram final
{
public:
    BrokerProgram()
    {
        // Ports of 0 avoid clashes with other programs, a tick interval of 60000 ms keeps the
        // prices almost still, and --exit-after ends the process even if the destructor never
        // runs.
        m_process.start(QStringLiteral(VLM_BINARY_DIR "/bin/vlm-demo-broker"),
                        {"--trade-port", "0", "--price-port", "0", "--history-port", "0", "--exit-after", "600",
                         "--tick-ms", "60000", "--history-days", "1", "--seed", "5", "--server-tz", "0"});
    }
    ~BrokerProgram()
    {
        // Killed, because its own end may be 600 seconds away; the wait lets it finish before
        // m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    Q_DISABLE_COPY_MOVE(BrokerProgram)

    bool Started()
    {
        const QRegularExpression ports("listening on 127\\.0\\.0\\.1: trade (\\d+), price (\\d+), history (\\d+)");
        // The ports are filled in when the line appears; until this has returned true they are 0
        // and of no use.
        return m_process.waitForStarted(5000) && TestPeer::waitUntil([&] {
                   const QRegularExpressionMatch m = ports.match(QString::fromUtf8(Output()));
                   if (m.hasMatch()) {
                       TradePort = quint16(m.captured(1).toUInt());
                       PricePort = quint16(m.captured(2).toUInt());
                       HistoryPort = quint16(m.captured(3).toUInt());
                   }
                   return m.hasMatch();
               });
    }
    // Adds what is new to what came before and returns the whole log since the start.
    const QByteArray &Output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    // Covers the whole log, so the number never falls; to find a new event, note it beforehand and
    // look for a rise.
    int Count(const QByteArray &Text) { return int(Output().count(Text)); }
    // Only sends the signal. The cut shows later, so the caller has to wait for it.
    void DropTradeConnections() { ::kill(pid_t(m_process.processId()), SIGUSR1); }

    quint16 TradePort = 0;
    quint16 PricePort = 0;
    quint16 HistoryPort = 0;

private:
    QProcess m_process;
    QByteArray m_output;
};

// What the broker itself holds for the account, asked over a connection of its own.
struct BrokerView
{
    // Returns false if the login, an answer's code or its decoding fails, so Open and Customer are
    // to be used only after true.
    bool Read(quint16 Port)
    {
        TradeClient checker(Port);
        if (checker.Login("demo", "demo") != 103)
            return false;
        quint16 code = 0;
        QByteArray reply;
        TCustBill_Query query;
        query.CustId = "demo";
        query.CustiType = -1;
        query.subCust = 1;
        query.BillState = 1;
        // The answer must carry the request's own code before its bytes are read as a list of
        // bills.
        if (!checker.Ask(6021, query.Encode(), code, reply) || code != 6021
            || !Open.ReadFromBuf(reply.constData(), reply.size(), true, false))
            return false;
        return checker.Ask(301, "demo", code, reply) && code == 301 && Customer.Decode(reply);
    }

    TCustBills Open{0};
    TCustomerItem Customer;
};

// Sorted, since the two sides may hold the same bills in a different order. Only ids are compared,
// not amounts or prices.
QByteArrayList SortedIds(const TCustBills &Bills)
{
    QByteArrayList ids;
    for (int i = 0; i < Bills.Count(); ++i)
        ids << Bills.Items(i)->BillId;
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ReconnectSession, TwentyDropsNoOrderLost)
{
    constexpr int Drops = 20;
    BrokerProgram broker;
    ASSERT_TRUE(broker.Started()) << broker.Output().constData();

    vlmtest::ScratchDir folder;
    TSoftDistribution d;
    d.SoftName = "Velmora";
    d.TradeHost = d.TradeHostB = "127.0.0.1";
    d.TradePort = broker.TradePort;
    d.TickPort = broker.PricePort;
    d.DataHost = d.DataHost2 = "127.0.0.1";
    d.DataPort = broker.HistoryPort;
    // The core is given just the folder, so its hosts and ports come from this file, which must
    // exist before Create().
    d.SaveToFile(folder.file("Distribution.dst"));
    QString createError;
    std::unique_ptr<TAppDM> dm = TAppDM::Create({folder.path(), folder.file("user.key")}, createError);
    ASSERT_TRUE(dm) << createError.toStdString();
    ResultWindow window;
    TClientTrading &session = dm->Trading();
    session.SetTradeDlg(&window);

    int line = 0;
    int server = 0;
    QByteArray error;
    ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, error)) << error.constData();
    ASSERT_TRUE(dm->LoadSessionData(error)) << error.constData();
    dm->RegisterTickObservers();
    dm->SetTickConnection(true);
    // Each order takes its price from the EURUSD quote, so no round may start before the first
    // tick.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dm->Products().FindItem("EURUSD")->Bid != 0; }));

    int placed = 0;
    int lost = 0;
    int survived = 0;
    for (int round = 1; round <= Drops; ++round) {
        SCOPED_TRACE(round);
        // Noted before the cut, because the log still holds the earlier rounds: with one new login
        // per round it is 2 at the start of round 3.
        const int relogins = broker.Count("307 ReLoginCustomer");
        session.IPClient()->SetKeepAliveInterval(60000); // no reconnect before the drop is seen
        broker.DropTradeConnections();
        ASSERT_TRUE(TestPeer::waitUntil([&] { return !session.Connected(); }));
        // The next reconnect comes one keep-alive period from now: time for the broker to change
        // the account behind the terminal's back (every fourth round it closes everything).
        session.IPClient()->SetKeepAliveInterval(400);
        if (round % 4 == 0) {
            TradeClient other(broker.TradePort);
            ASSERT_EQ(other.Login("demo", "demo"), 103);
            // Happens in rounds 4, 8, 12, 16 and 20. Waiting for the 301 push makes sure that the
            // broker has acted before the round goes on.
            ASSERT_TRUE(other.Send(5307, "demo"));
            ASSERT_TRUE(other.WaitPush(301));
        }
        // Both waits are needed: the log shows that the new login reached the broker, Connected()
        // that the terminal's side is up.
        ASSERT_TRUE(TestPeer::waitUntil([&] { return broker.Count("307 ReLoginCustomer") > relogins; }));
        ASSERT_TRUE(TestPeer::waitUntil([&] { return session.Connected(); }));

        // What the terminal has after its catch-up is what the broker has.
        BrokerView before;
        // Read once, since no order is under way and the broker's list stands still; only the
        // terminal has to catch up with it.
        ASSERT_TRUE(before.Read(broker.TradePort));
        ASSERT_TRUE(TestPeer::waitUntil([&] { return SortedIds(dm->Bills()) == SortedIds(before.Open); }))
            << SortedIds(dm->Bills()).join(' ').constData() << " / " << SortedIds(before.Open).join(' ').constData();
        // The wait above accepts any rise; this line catches a second login for the same drop,
        // which would give relogins + 2.
        EXPECT_EQ(broker.Count("307 ReLoginCustomer"), relogins + 1);
        // The catch-up must leave the hash of the password in the customer record, neither emptied
        // nor replaced.
        EXPECT_EQ(dm->Customer().password, HashPassword(QByteArray("demo")));

        // A market order right after the reconnect.
        const TProductItem *p = dm->Products().FindItem("EURUSD");
        const TCustomerItem &c = dm->Customer();
        TCustBillItem o;
        o.Symbol = p->Symbol;
        o.CustId = c.CustId;
        // Odd rounds send 1 and even rounds 0, so both sides are traded; OpenPrice below picks its
        // quote by the same value.
        o.itype = round % 2;
        o.stype = "MO";
        o.dUnit = p->dUnit;
        o.UnitSize = qint32(c.GetLotScale() * p->DAmount);
        o.Leverage = c.Leverage;
        // One lot in the account's own scale: with a scale of 0.1 and a DAmount of 100000,
        // UnitSize is 10000, Qty is 10 and Amount is 100000 again.
        o.Qty = qint32(1 / c.GetLotScale());
        o.Amount = o.Qty * o.UnitSize;
        o.OpenPrice = GetQuote(*p, o.itype == 0);
        // Emptied before sending, so the first result found below belongs to this order.
        window.Results.clear();
        ++placed;
        // True here does not settle the order; the broker's answer comes later through window.
        ASSERT_TRUE(session.NewOrder(o, error)) << error.constData();
        const bool answered = TestPeer::waitUntil([&] { return !window.Results.empty(); });
        // No answer and a refusal both count as lost. ADD_FAILURE() does not end the test, so the
        // remaining rounds still run and the totals are printed.
        if (!answered || !window.Results.front().Done()) {
            ++lost;
            ADD_FAILURE() << "order " << placed << (answered ? " refused" : " without a result");
            continue;
        }
        // Looked up without waiting: once the result has been handed out, the new position must
        // already be in the list.
        TCustBillItem *position = nullptr;
        EXPECT_TRUE(dm->Bills().Find(QByteArray(window.Results.front().BillId), position));

        // The lists and the account figures match the broker's.
        BrokerView after;
        ASSERT_TRUE(after.Read(broker.TradePort));
        EXPECT_EQ(SortedIds(dm->Bills()), SortedIds(after.Open));
        EXPECT_NEAR(dm->Customer().Balance, after.Customer.Balance, 1e-6);
        // Equity moves with the price, so the two sides agree only while they use the same quote;
        // the long tick interval given to the broker helps here.
        EXPECT_NEAR(dm->Customer().Equity, after.Customer.Equity, 1e-6);
        EXPECT_NEAR(dm->Customer().usedMrg, after.Customer.usedMrg, 1e-6);
        // A round that lost its order has left by continue, so survived and lost together give the
        // rounds run.
        ++survived;
    }
    std::printf("reconnect session: %d drops survived, %d orders placed, %d orders lost\n", survived, placed, lost);
    EXPECT_EQ(survived, Drops);
    EXPECT_EQ(lost, 0);
    // window is destroyed before dm, being declared after it, so the session must let go of the
    // pointer first.
    session.SetTradeDlg(nullptr);
}

} // namespace
