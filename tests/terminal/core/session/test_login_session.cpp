// The data module's login and loading with the session and the ping behind stand-ins: what is
// asked in which order, what the records hold afterwards, the progress and the failures.
#include "public/md5.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/sessionlink.h"
#include "tests/terminal/core/test_appdm_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

using vlmtest::ProgramFolder;

namespace {

// Every call is written to a shared event list, so that calls and progress events can be
// checked in one sequence.
class FakeLink final : public TSessionLink
{
public:
    // Both references belong to the fixture: the data module is read for its configuration and
    // tick store, and the event list is shared with the probe and the progress handlers.
    FakeLink(TAppDM &dm, QStringList &events) : m_dm(dm), m_events(events) {}

    // How often a query fails before it answers, and its text then.
    std::map<QString, int> failures;
    std::map<QString, QByteArray> failureTexts;
    // Login answers by host connected to (0 accepts).
    std::map<QByteArray, int> loginCodes;
    // Decides the State of both server parameters, 1 or 0; their value is "1" either way.
    bool paramsInForce = true;

    void SetActive(bool active) override
    {
        // A call that changes nothing leaves no event, so the list holds real transitions only.
        if (active == m_connected)
            return;
        if (active) {
            // The configuration is read at the moment of connecting, so the event shows whether
            // the data module had set hosts and ports before it switched the session on.
            const TClientConfig &c = m_dm.Config();
            m_events << QStringLiteral("connect %1:%2/%3 %4:%5")
                            .arg(QString::fromLatin1(c.VLM_Host))
                            .arg(c.Trade_Port)
                            .arg(c.Tick_Port)
                            .arg(QString::fromLatin1(c.TickCenter_Host))
                            .arg(c.TickCenter_Port);
        } else {
            m_events << "disconnect";
        }
        m_connected = active;
    }
    bool Connected() const override { return m_connected; }
    // Records the customer as handed over, so the event shows the password field in the form the
    // server would get. The answer depends on the host in the configuration; a host without an
    // entry accepts. Only an accepted login sets bOnline.
    bool LoginCustomer(TCustomerItem &c, int &errCode) override
    {
        m_events << QStringLiteral("login %1 %2 %3")
                        .arg(QString::fromLatin1(c.CustId), QString::fromLatin1(c.password))
                        .arg(c.itype);
        const auto it = loginCodes.find(m_dm.Config().VLM_Host);
        if (it != loginCodes.end() && it->second != 0) {
            errCode = it->second;
            return false;
        }
        c.bOnline = 1;
        return true;
    }
    // Makes the text from the code alone and ignores the second argument, so a test can tell from
    // "text20005" which code was looked up.
    QByteArray GetErrorText(int code, const QByteArray &) override { return "text" + QByteArray::number(code); }
    bool RequestRefresh(const QByteArray &custId) override
    {
        m_events << "refresh " + QString::fromLatin1(custId);
        return true;
    }

    // Like the other queries, it calls fails() first: the attempt is recorded even when it fails,
    // and a failed attempt leaves the caller's record untouched.
    bool QuerySysParams(TSYSParams &p, QByteArray &err) override
    {
        if (fails("sysparams", err))
            return false;
        p.Clear();
        param(p, "PendBillUseMrg", "1", paramsInForce);
        param(p, "BatchCloseAll", "1", paramsInForce);
        return true;
    }
    bool QueryCompany(const QByteArray &compId, TCompanyItem &company, QByteArray &err) override
    {
        // The id is part of the event name, so the queries for "root" and "C1" are told apart and
        // can be made to fail separately.
        if (fails("company " + QString::fromLatin1(compId), err))
            return false;
        company.CompId = compId;
        company.CName = "name of " + compId;
        return true;
    }
    bool QueryCustomer(const QByteArray &custId, TCustomerItem &c, QByteArray &err) override
    {
        if (fails("customer " + QString::fromLatin1(custId), err))
            return false;
        // Only these two fields are filled in; the rest of the customer stays as it was. The
        // company id matters for the load, because the later company and settings queries ask for
        // it.
        c.CompId = "C1";
        c.Balance = 5000;
        return true;
    }
    bool QueryProducts(TProducts &products, QByteArray &err) override
    {
        if (fails("products", err))
            return false;
        products.Clear();
        for (const char *s : {"EURUSD", "XAUUSD", "GBPUSD", "USDJPY"}) {
            TProductItem *p = products.Add();
            p->Symbol = s;
            p->DSymbol = s;
            p->dUnit = 0.0001;
            p->Digit = 4;
            // as the session does with every product reply
            m_dm.TickContainer().AddSymbol(p->Symbol, p->DSymbol, p->dUnit, p->Pips);
        }
        return true;
    }
    // Leaves two of the four products tradable: XAUUSD and USDJPY are barred for C1, GBPUSD is
    // expressly allowed, and EURUSD has a setting for C2 only.
    bool QueryCompParams(const QByteArray &compId, TCompParams &params, QByteArray &err) override
    {
        if (fails("compparams " + QString::fromLatin1(compId), err))
            return false;
        params.Clear();
        compParam(params, "C1", "XAUUSD", 0);
        compParam(params, "C1", "GBPUSD", 1);
        compParam(params, "c1", "usdjpy", 0); // matched without regard to case
        compParam(params, "C2", "EURUSD", 0); // another company's setting
        return true;
    }
    bool QueryBillsByState(const QByteArray &custId, int state, QByteArray &err, TCustBills &bills) override
    {
        if (fails(QStringLiteral("bills %1 %2").arg(QString::fromLatin1(custId)).arg(state), err))
            return false;
        bills.Clear();
        // State 1 gives two positions, any other state one bill. The ids come from the state: 10
        // and 11 for state 1, 20 for state 2.
        const int n = state == 1 ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            TCustBillItem *b = bills.Add();
            b->BillId = QByteArray::number(state * 10 + i);
            b->Symbol = "EURUSD";
            b->itype = 1;
            b->State = state;
            b->Qty = 1;
            b->Amount = 100000;
            b->CustId = custId;
            // Round figures per bill, so that the account totals checked after the load can be
            // added up by hand.
            b->MTMpl = 100;
            b->usedMrg = 1000;
        }
        return true;
    }

private:
    // Records the attempt, then uses up one of the failures set for that name. A name nobody set
    // gets a zero entry from operator[] and so succeeds at once.
    bool fails(const QString &name, QByteArray &err)
    {
        m_events << name;
        // Must be a reference: the countdown has to last from one attempt to the next. With 2 set,
        // the first two calls fail and the third answers.
        int &left = failures[name];
        if (left == 0)
            return false;
        --left;
        err = failureTexts[name];
        return true;
    }
    static void param(TSYSParams &p, const QByteArray &id, const QByteArray &value, bool inForce)
    {
        TSYSParamItem *item = p.Add();
        item->ParamId = id;
        item->ParamValue = value;
        item->State = inForce ? 1 : 0;
    }
    static void compParam(TCompParams &params, const QByteArray &compId, const QByteArray &symbol, int canTrade)
    {
        TCompParamItem *item = params.Add();
        item->CompId = compId;
        item->Symbol = symbol;
        item->CanTrade = canTrade;
    }

    TAppDM &m_dm;
    QStringList &m_events;
    bool m_connected = false;
};

class FakeProbe final : public TLineProbe
{
public:
    // Keeps a reference to the map, not a copy, so answers that a test fills in after SetUp still
    // count.
    FakeProbe(const std::map<QString, qint64> &answers, QStringList &events) : m_answers(answers), m_events(events) {}
    bool Ping(const QString &host, int port, qint64 &elapsed) override
    {
        // Written before the lookup, so a ping that gets no answer shows up in the list too.
        m_events << QStringLiteral("ping %1:%2").arg(host).arg(port);
        const auto it = m_answers.find(host);
        // A host missing from the map stands for a line that does not answer.
        if (it == m_answers.end())
            return false;
        elapsed = it->second;
        return true;
    }

private:
    const std::map<QString, qint64> &m_answers;
    QStringList &m_events;
};

class AppDMSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = folder.create();
        ASSERT_TRUE(dm);
        auto fake = std::make_unique<FakeLink>(*dm, events);
        // The plain pointer is taken before the move hands the link to the data module; tests use
        // it to set failures and login codes.
        link = fake.get();
        dm->SetSessionLink(std::move(fake));
        // A factory instead of a single probe: each call makes a new one over the same answers and
        // event list.
        dm->SetLineProbes([this] { return std::make_unique<FakeProbe>(answers, events); });
    }

    // The handlers go in as start, done, step, which is not the order in which they fire. As "?"
    // marks a wrong sender, the expected lists also prove that the data module itself is passed.
    bool load(QByteArray &error)
    {
        return dm->LoadSessionData(
            error,
            [this](QObject *s, int v) { events << QStringLiteral("start %1%2").arg(v).arg(s == dm.get() ? "" : "?"); },
            [this](QObject *s) { events << QStringLiteral("done%1").arg(s == dm.get() ? "" : "?"); },
            [this](QObject *s, int v) { events << QStringLiteral("step %1%2").arg(v).arg(s == dm.get() ? "" : "?"); });
    }

    QStringList productSymbols() const
    {
        QStringList out;
        for (int i = 0; i < dm->Products().Count(); ++i)
            out << QString::fromLatin1(dm->Products().Items(i)->Symbol);
        return out;
    }

    // Declared before dm and therefore destroyed after it, so the program folder outlives the data
    // module created from it.
    ProgramFolder folder;
    std::unique_ptr<TAppDM> dm;
    FakeLink *link = nullptr;
    QStringList events;
    std::map<QString, qint64> answers;
};

} // namespace

TEST_F(AppDMSessionTest, LoginPreparesTheCustomerAndPointsTheConfigurationAtTheServer)
{
    answers = {{"a2.example", 30}, {"b2.example", 10}};
    int line = 0;
    int server = 0;
    QByteArray error;
    ASSERT_TRUE(dm->Login("u100", " Secret ", 1, line, server, error)) << error.constData();
    EXPECT_EQ(line, 2);
    EXPECT_EQ(server, 2);
    // Blanks around the password and its letter case make no difference: " Secret " here and
    // "Secret" in the second login both lead to the key of "SECRET".
    const QString key = QString::fromLatin1(HashPassword(QByteArray("SECRET")));
    // Both lines are pinged before anything connects. The choice of line B also decides the
    // history host, while account type 1 leads to server 2.
    EXPECT_EQ(events,
              QStringList({"ping a2.example:7002", "ping b2.example:7002",
                           "connect b2.example:7002/7102 history-b.example:7200", "login u100 " + key + " 1"}));
    EXPECT_EQ(dm->Customer().CustId, "u100");
    EXPECT_EQ(dm->Customer().itype, 1);
    EXPECT_EQ(dm->Customer().bOnline, 1);
    EXPECT_EQ(dm->Customer().password.size(), 16); // the key, never the password
    EXPECT_EQ(dm->Config().VLM_Host, "b2.example");
    EXPECT_EQ(dm->Config().TickCenter_Host, "history-b.example");
    EXPECT_EQ(dm->LastTradeLine(), 2);

    // A second login of the run: the line of the first test, no ping; the session is switched
    // off before the configuration changes.
    events.clear();
    // Reset so that the 2 expected below can only come from the login itself, which remembers the
    // line.
    line = 0;
    ASSERT_TRUE(dm->Login("u100", "Secret", 0, line, server, error));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(server, 1);
    // Type 0 leads to server 1, so host and ports change, while the history host stays that of
    // line B.
    EXPECT_EQ(
        events,
        QStringList({"disconnect", "connect b1.example:7001/7101 history-b.example:7200", "login u100 " + key + " 0"}));
}

TEST_F(AppDMSessionTest, RefusedLoginReportsTheServersText)
{
    // Only line A answers, so the login goes to a2.example, the host the refusal is set for.
    answers = {{"a2.example", 1}};
    link->loginCodes = {{"a2.example", 20005}};
    int line = 0;
    int server = 0;
    QByteArray error;
    EXPECT_FALSE(dm->Login("u100", "x", 1, line, server, error));
    EXPECT_EQ(error, "text20005");
    EXPECT_EQ(dm->Customer().bOnline, 0);
}

TEST_F(AppDMSessionTest, RefreshAccountAsksForTheLoggedInCustomerOnly)
{
    // Set by hand because no login runs here; bOnline alone decides whether the request goes out.
    dm->Customer().CustId = "u7";
    dm->RefreshAccount(); // not logged in yet: the server would refuse it
    EXPECT_TRUE(events.isEmpty());
    dm->Customer().bOnline = 1;
    dm->RefreshAccount();
    EXPECT_EQ(events, QStringList({"refresh u7"}));
}

TEST_F(AppDMSessionTest, LoadsTheAccountInNineSteps)
{
    // Stands in for the login: the customer and bill queries take their id from here.
    dm->Customer().CustId = "u100";
    QByteArray error = "kept";
    ASSERT_TRUE(load(error));
    EXPECT_EQ(error, "kept");
    // The order carries dependencies: C1 is known only from the customer's reply in step 3, so the
    // company in step 4 and the settings in step 6 cannot be asked for sooner. Step 9 has no
    // query; it follows the summaries.
    EXPECT_EQ(events,
              QStringList({"start 9", "step 1", "sysparams", "step 2", "company root", "step 3", "customer u100",
                           "step 4", "company C1", "step 5", "products", "step 6", "compparams C1", "step 7",
                           "bills u100 1", "step 8", "bills u100 2", "step 9", "done"}));

    EXPECT_EQ(dm->PendBillUseMrg, 1);
    EXPECT_TRUE(dm->BatchCloseAll);
    EXPECT_TRUE(dm->Customer().PendBillUseMrg);
    EXPECT_EQ(dm->RootCompany().CompId, "root");
    EXPECT_EQ(dm->Company().CompId, "C1");
    EXPECT_EQ(dm->Bills().Count(), 2);
    EXPECT_EQ(dm->PendBills().Count(), 1);
    // Summaries rebuilt from the positions.
    ASSERT_EQ(dm->BillSumms().Count(), 1);
    // Both positions share symbol and type, so they merge into one summary with quantity 1 + 1.
    EXPECT_EQ(dm->BillSumms().Items(0)->Qty, 2);
    // The account figures take in the loaded positions and, as the server says, the pending
    // order's margin, without waiting for a tick.
    const TCustomerItem &c = dm->Customer();
    // Balance 5000 plus 100 for each of the two positions; the pending order's 100 is left out.
    EXPECT_EQ(c.Equity, 5200);
    // Three times 1000: the pending order's margin counts because PendBillUseMrg is on.
    EXPECT_EQ(c.usedMrg, 3000);
    EXPECT_EQ(c.OpenTrades, 3);
    // 5200 / 3000 as a percentage, to two decimals.
    EXPECT_EQ(c.GetRiskRate(), 173.33);

    // The products the company may not trade are gone; the tick store still knows them.
    EXPECT_EQ(productSymbols(), QStringList({"EURUSD", "GBPUSD"}));
    TSymbolTicks *ticks = nullptr;
    // The symbols were added to the store when the product reply came, and the later filter
    // removes them from the product list only.
    EXPECT_TRUE(dm->TickContainer().FindSymbol("XAUUSD", ticks));
    EXPECT_TRUE(dm->TickContainer().FindSymbol("USDJPY", ticks));
}

TEST_F(AppDMSessionTest, ServerParametersOffByDefault)
{
    // The server sends both parameters, but not in force: pending orders take no margin and
    // closing all positions is not offered, whatever an earlier login had read.
    dm->PendBillUseMrg = 1;
    // Starts from the opposite of what is expected, so the test fails if the load merely leaves
    // old values standing.
    dm->BatchCloseAll = true;
    dm->Customer().PendBillUseMrg = true;
    link->paramsInForce = false;
    QByteArray error;
    ASSERT_TRUE(load(error));
    EXPECT_EQ(dm->PendBillUseMrg, 0);
    EXPECT_FALSE(dm->BatchCloseAll);
    EXPECT_FALSE(dm->Customer().PendBillUseMrg);
}

TEST_F(AppDMSessionTest, LoadingRetriesAndFailures)
{
    struct Case
    {
        const char *name;
        QString query;
        int failures;
        QByteArray text;
        bool ok;
        QByteArray error;
        QString lastProgress;
        int products; // after the load: filtered only when the load completed
    };
    const Case cases[] = {
        {"customer answers at the third attempt", "customer u100", 2, "busy", true, "kept", "step 9", 2},
        {"parameters fail three times with a text", "sysparams", 3, "text10001", false, "text10001", "step 1", 0},
        {"company settings fail without a text: the no-reply text", "compparams C1", 3, "", false, "text10002",
         "step 6", 4},
        {"pending orders fail without a text", "bills u100 2", 3, "", false, "text10002", "step 8", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The cases share one data module. Products left by the case before would spoil the count
        // of 0 expected when the very first query fails.
        dm->Products().Clear();
        dm->Customer().CustId = "u100";
        link->failures.clear();
        link->failures[c.query] = c.failures;
        link->failureTexts[c.query] = c.text;
        QByteArray error = "kept";
        EXPECT_EQ(load(error), c.ok);
        EXPECT_EQ(error, c.error);
        // Two failures and three failures both give three calls; only the outcome of the third
        // differs.
        EXPECT_EQ(events.count(c.query), std::min(c.failures + 1, 3));
        EXPECT_EQ(events.contains("done"), c.ok);
        // The blank in the filter text keeps the progress entries and drops the queries, "start 9"
        // and "done".
        QStringList progress = events.filter("step ");
        EXPECT_EQ(progress.last(), c.lastProgress);
        // Shows when the filter runs: a failure at step 8 still leaves all four products, although
        // the company's settings had arrived at step 6. Only the completed load cuts them to two.
        EXPECT_EQ(dm->Products().Count(), c.products);
    }
}
