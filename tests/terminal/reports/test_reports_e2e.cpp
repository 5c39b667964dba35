// Both account reports against the demo broker on loopback: login, loading, the report
// requests over the wire, the shipped template and the CSV export read back.
#include "public/gbktext.h"
#include "public/tools.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportexport.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokeroptions.h"
#include "tools/demo-broker/demobroker.h"

#include <QFile>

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
        EXPECT_TRUE(ExportReport(r->Prepare(), TReportExportFormat::Csv, file, exportError)) << exportError.toStdString();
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
