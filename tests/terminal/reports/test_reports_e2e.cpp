// Both account reports against the demo broker on loopback: login, loading, the report
// requests over the wire, the shipped template and the CSV export read back.
#include "public/gbktext.h"
#include "public/tools.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportexport.h"
#include "terminal/reports/reportperiod.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/brokeroptions.h"
#include "tools/demo-broker/demobroker.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString csvOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll().mid(3));
}

} // namespace

TEST(AccountReportsEndToEnd, BothReportsFromTheDemoBrokersData)
{
    BrokerOptions options;
    options.TradePort = options.PricePort = options.HistoryPort = 0;
    options.HistoryDays = 5;
    options.Quiet = true;
    DemoBroker broker(options);
    QString error;
    ASSERT_TRUE(broker.Start(error)) << error.toStdString();
    broker.SetMarketRunning(false);

    vlmtest::DebugRunGuard debug(false);
    vlmtest::ProgramFolder folder;
    TSoftDistribution &d = folder.distribution;
    d.TradeHost = d.TradeHostB = "127.0.0.1";
    d.TradePort = broker.TradePort();
    d.TickPort = broker.PricePort();
    d.DataHost = d.DataHost2 = "127.0.0.1";
    d.DataPort = broker.HistoryPort();
    std::unique_ptr<TAppDM> dm = folder.create();
    ASSERT_TRUE(dm);
    int line = 0, server = 0;
    QByteArray message;
    ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, message)) << message.constData();
    ASSERT_TRUE(dm->LoadSessionData(message)) << message.constData();
    ASSERT_GT(dm->Products().Count(), 0);
    const TProductItem product = *dm->Products().Items(0);

    // A closed trade in the broker's books.
    BrokerAccount *account = broker.Book().Find("demo");
    ASSERT_NE(account, nullptr);
    TCustHistoryItem *h = account->History.Add();
    h->OPENBILLID = "E2E-1";
    h->CLOSEBILLID = "E2E-2";
    h->CUSTID = account->Customer.CustId;
    h->SYMBOL = product.Symbol;
    h->AMOUNT = product.DAmount * 2;
    h->ITYPE = 0;
    h->MTMPL = -42.5;
    h->CLOSEDT = NowDateTime() - 0.1;

    ASSERT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                            folder.file("vlm_RptCustSingle_cs.dat")));
    TClientTradingReportQueries queries(dm->Trading());
    TAccountReports reports(TReportSources::Of(*dm, queries), folder.path());
    QStringList exported;
    dm->SetReportHandler([&](const QByteArray &Name, double Start, double End) {
        std::unique_ptr<TAccountReport> r =
            Name == CustSingleReport ? reports.BuildSingle(Start, End) : reports.BuildTrade(Start, End);
        const QString file = folder.file(QString::fromLatin1(Name) + QStringLiteral(".csv"));
        QString exportError;
        EXPECT_TRUE(ExportReport(r->Prepare(), TReportExportFormat::Csv, file, exportError))
            << exportError.toStdString();
        exported << file;
    });
    const double today = std::floor(NowDateTime());
    dm->ReportSingle(today - 30, today + 2);
    dm->ReportTrade(today - 30, today + 2);
    ASSERT_EQ(exported.size(), 2);

    const QString single = csvOf(exported[0]);
    EXPECT_TRUE(single.contains(QStringLiteral("帐号:,") + QString::fromLatin1(dm->Customer().CustId)))
        << single.left(400).toStdString();
    QString name;
    {
        QByteArray n;
        dm->Products().GetProductName(product.Symbol, n);
        name = FromGbk(n);
    }
    EXPECT_TRUE(single.contains(QStringLiteral("E2E-1,%1,卖,2.00,").arg(name))) << single.toStdString();
    EXPECT_TRUE(single.contains(QStringLiteral("(42.50)")));

    // The activity report lists the opening deposit of the practice account.
    const QString trade = csvOf(exported[1]);
    EXPECT_TRUE(trade.contains(QStringLiteral("\r\nDP,"))) << trade.toStdString();
    EXPECT_FALSE(trade.contains(QStringLiteral("E2E-1")));
}

namespace {

// A practice login at a demo broker of its own on loopback, with the market held still until a
// test starts it.
class StatementsAtTheDemoBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BrokerOptions options;
        options.TradePort = options.PricePort = options.HistoryPort = 0;
        options.HistoryDays = 1;
        options.TickMs = 20;
        options.Quiet = true;
        broker = std::make_unique<DemoBroker>(options);
        QString error;
        ASSERT_TRUE(broker->Start(error)) << error.toStdString();
        broker->SetMarketRunning(false);
        TSoftDistribution &d = folder.distribution;
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = broker->TradePort();
        d.TickPort = broker->PricePort();
        d.DataHost = d.DataHost2 = "127.0.0.1";
        d.DataPort = broker->HistoryPort();
        dm = folder.create();
        ASSERT_TRUE(dm);
        if (messageCap) {
            // A small cap and wait stand in for the 16 MiB and 25 s of the real session; both
            // take effect when the session connects.
            dm->Trading().IPClient()->MaxMessageSize = messageCap;
            dm->Trading().Timeout = 1500;
        }
        int line = 0, server = 0;
        QByteArray message;
        ASSERT_TRUE(dm->Login("demo", "demo", 0, line, server, message)) << message.constData();
        ASSERT_TRUE(dm->LoadSessionData(message)) << message.constData();
        account = broker->Book().Find("demo");
        ASSERT_NE(account, nullptr);
        queries = std::make_unique<TClientTradingReportQueries>(dm->Trading());
    }

    // The broker's stamp of a moment of a day (UTC, as its clock counts).
    static double stamp(const QDate &day, int h, int m, int s)
    {
        return BrokerClock::ToDateTime(QDateTime(day, QTime(h, m, s), Qt::UTC).toSecsSinceEpoch());
    }

    // A trade closed at the broker at When with its profit booked as the cash movement "PL".
    void closedAt(const QByteArray &ticket, double when, double pl)
    {
        TCustHistoryItem *h = account->History.Add();
        h->OPENBILLID = ticket;
        h->CLOSEBILLID = ticket + "-C";
        h->CUSTID = account->Customer.CustId;
        h->SYMBOL = dm->Products().Items(0)->Symbol;
        h->AMOUNT = dm->Products().Items(0)->DAmount;
        h->MTMPL = pl;
        h->OPENDT = when - 0.01;
        h->CLOSEDT = when;
        TCustFundItem *f = account->Funds.Add();
        f->BILLID = ticket;
        f->STYPE = "PL";
        f->AMOUNT = pl;
        f->DTLOG = when;
    }

    struct Statement
    {
        bool fetched = false;
        std::vector<QByteArray> tickets;
        double start = 0, end = 0, pl = 0;
    };

    // The daily statement of Day as the range dialog sends it: its closed trades and balances.
    Statement statementOf(const QDate &day)
    {
        TReportSources sources = TReportSources::Of(*dm, *queries);
        TReportBuilder b(sources);
        TMemTable summary, history;
        TReportLink ls, lh;
        Statement out;
        out.fetched = b.BuildFundSummaryDataSet(summary, ls, ReportPeriodStart(day), ReportPeriodEnd(day))
            && b.BuildHistoryDataSet(history, lh, ReportPeriodStart(day), ReportPeriodEnd(day));
        if (!out.fetched || summary.RecordCount() != 1)
            return out;
        summary.First();
        out.start = summary.FindField("Balance_Start")->AsFloat();
        out.end = summary.FindField("Balance_End")->AsFloat();
        out.pl = summary.FindField("Amount_PL")->AsFloat();
        for (history.First(); !history.Eof(); history.Next())
            out.tickets.push_back(history.FindField("OPENBILLID")->AsString());
        return out;
    }

    qsizetype messageCap = 0; // 0: the session's own
    vlmtest::DebugRunGuard debug{false};
    vlmtest::ProgramFolder folder;
    std::unique_ptr<DemoBroker> broker;
    std::unique_ptr<TAppDM> dm;
    BrokerAccount *account = nullptr;
    std::unique_ptr<TClientTradingReportQueries> queries;
};

class StatementsOverTheMessageCap : public StatementsAtTheDemoBroker
{
protected:
    void SetUp() override
    {
        messageCap = 256 * 1024;
        StatementsAtTheDemoBroker::SetUp();
    }
};

} // namespace

// Trades at the first and the last second of a day are in that day's statement and in no
// other; the closing balance of one daily statement is the opening balance of the next.
TEST_F(StatementsAtTheDemoBroker, DailyStatementsMeetAtMidnight)
{
    const QDate day = QDate::currentDate().addDays(-20);
    closedAt("EDGE-0000", stamp(day, 0, 0, 0), 12);
    closedAt("EDGE-2359", stamp(day, 23, 59, 59), -30);
    closedAt("NEXT-0000", stamp(day.addDays(1), 0, 0, 0), 5);
    closedAt("PREV-2359", stamp(day.addDays(-1), 23, 59, 59), 7);

    const Statement before = statementOf(day.addDays(-1));
    const Statement edge = statementOf(day);
    const Statement after = statementOf(day.addDays(1));
    ASSERT_TRUE(before.fetched && edge.fetched && after.fetched);
    EXPECT_EQ(before.tickets, (std::vector<QByteArray>{"PREV-2359"}));
    EXPECT_EQ(edge.tickets, (std::vector<QByteArray>{"EDGE-0000", "EDGE-2359"}));
    EXPECT_EQ(after.tickets, (std::vector<QByteArray>{"NEXT-0000"}));
    EXPECT_DOUBLE_EQ(before.pl, 7);
    EXPECT_DOUBLE_EQ(edge.pl, -18);
    EXPECT_DOUBLE_EQ(after.pl, 5);
    EXPECT_DOUBLE_EQ(before.end, edge.start);
    EXPECT_DOUBLE_EQ(edge.end, after.start);
    EXPECT_DOUBLE_EQ(edge.end - edge.start, -18);

    // A range of the three days is the sum of the three daily statements.
    TReportBuilder b(TReportSources::Of(*dm, *queries));
    TMemTable summary;
    TReportLink link;
    ASSERT_TRUE(
        b.BuildFundSummaryDataSet(summary, link, ReportPeriodStart(day.addDays(-1)), ReportPeriodEnd(day.addDays(1))));
    summary.First();
    EXPECT_DOUBLE_EQ(summary.FindField("Amount_PL")->AsFloat(), 7 - 18 + 5);
}

// Statements taken while prices stream: on each, the customer's floating profit equals the sum
// over the open positions listed on the same page.
TEST_F(StatementsAtTheDemoBroker, AStatementTakenWhilePricesStreamAgreesWithItself)
{
    for (int i = 0; i < 3; ++i) {
        const TProductItem &p = *dm->Products().Items(i % dm->Products().Count());
        TCustBillItem order;
        order.Symbol = p.Symbol;
        order.CustId = dm->Customer().CustId;
        order.itype = i % 2;
        order.stype = "MO";
        order.dUnit = p.dUnit;
        order.UnitSize = dm->Customer().UnitSize;
        order.Leverage = dm->Customer().Leverage;
        order.Qty = 1;
        order.Amount = order.Qty * order.UnitSize;
        order.OpenPrice = order.itype ? p.Ask : p.Bid;
        order.ClosePrice = order.itype ? p.Bid : p.Ask;
        order.State = 1;
        QByteArray err;
        ASSERT_TRUE(dm->Trading().NewOrder(order, err)) << err.toStdString();
        // One order at a time: the next goes once this one's result is in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dm->Trading().OrderAwaited(); }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm->Bills().Count() == 3; }, 5000));
    broker->SetMarketRunning(true);
    TAccountReports reports(TReportSources::Of(*dm, *queries), folder.path());
    const double today = std::floor(NowDateTime());
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<TAccountReport> r = reports.BuildSingle(today - 1, today + 1);
        double customer = 0, positions = 0;
        for (const TReportLink &l : r->Engine.DataSets()) {
            if (!l.DataSet)
                continue;
            TField *f = l.DataSet->FindField("MTMpl");
            for (l.DataSet->First(); !l.DataSet->Eof(); l.DataSet->Next()) {
                if (l.UserName == "DBCustomer")
                    customer += f->AsFloat();
                else if (l.UserName == "DBCustBills")
                    positions += f->AsFloat();
            }
        }
        EXPECT_NEAR(customer, positions, 0.005);
    }
    broker->SetMarketRunning(false);
}

// A history larger than a reply may be is not printed as an empty list: the statement names the
// closed-trades list as not fetched, with the session's reason, and still shows the rest.
TEST_F(StatementsOverTheMessageCap, AHistoryOverTheCapIsNamedAsNotFetched)
{
    const QDate day = QDate::currentDate().addDays(-3);
    for (int i = 0; i < 5000; ++i)
        closedAt("BIG-" + QByteArray::number(i), stamp(day, 10, 0, 0) + i / 86400.0, 1);

    TAccountReports reports(TReportSources::Of(*dm, *queries), folder.path());
    std::unique_ptr<TAccountReport> r = reports.BuildSingle(ReportPeriodStart(day), ReportPeriodEnd(day));
    QStringList texts;
    for (const TReportPage &page : r->Prepare().Pages)
        for (const TReportRow &row : page.Rows)
            for (const TReportCell &cell : row.Cells)
                texts << cell.Text;
    const QString reason = FromGbk(dm->Trading().GetErrorText(10002, "-"));
    EXPECT_TRUE(texts.contains(QStringLiteral("未能取得已平仓单：") + reason)) << texts.join(u'|').toStdString();
    // The account figures still print: the summary came.
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("未能取得账户汇总")));
}
