// The report data sets built from the account's records and the three report queries.
#include "public/memtable.h"
#include "tests/terminal/reports/reportfixture.h"

#include <gtest/gtest.h>

using vlmtest::Mar15;
using vlmtest::ReportAccount;

namespace {

std::vector<QByteArray> column(TMemTable &t, const char *field)
{
    std::vector<QByteArray> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(t.FindField(field)->AsString());
    return out;
}

} // namespace

TEST(ReportDataSets, QueriesAskForTheCustomersPeriod)
{
    ReportAccount a;
    TReportBuilder b(a.sources());
    TMemTable t;
    TReportLink link;
    ASSERT_TRUE(b.BuildFundSummaryDataSet(t, link, Mar15 - 14, Mar15));
    ASSERT_TRUE(a.queries.lastSummaryQuery);
    const TCustFund_Query &s = *a.queries.lastSummaryQuery;
    EXPECT_EQ(s.CustId, "u100");
    EXPECT_EQ(s.CompId, "c7");
    EXPECT_EQ(s.SubCust, 1);
    EXPECT_EQ(s.CustiType, 1);
    EXPECT_EQ(s.stype, "");
    EXPECT_EQ(s.dtStart, Mar15 - 14);
    EXPECT_EQ(s.dtEnd, Mar15);

    ASSERT_TRUE(b.BuildFundListDataSet(t, link, Mar15 - 14, Mar15, "DV"));
    EXPECT_EQ(a.queries.lastFundQuery->stype, "DV");
    EXPECT_EQ(a.queries.lastFundQuery->CompId, "c7");

    ASSERT_TRUE(b.BuildHistoryDataSet(t, link, Mar15 - 14, Mar15));
    const TCustBill_Query &h = *a.queries.lastHistoryQuery;
    EXPECT_EQ(h.CustId, "u100");
    EXPECT_EQ(h.CompId, "c7");
    EXPECT_EQ(h.CustiType, -1);
    EXPECT_EQ(h.subCust, 1);
    EXPECT_EQ(h.BillState, -1);
    EXPECT_EQ(h.dtStart, Mar15 - 14);
    EXPECT_EQ(h.dtEnd, Mar15);
}

// Rows come in the order of their date whatever order the server or the lists had; lots and
// display names are filled in; a symbol the product list does not know keeps its code and
// gets 0 lots.
TEST(ReportDataSets, RowsAreOrderedAndCarryLotsAndDisplayNames)
{
    ReportAccount a;
    a.fund("F3", "DP", Mar15 - 1, 500)->SYMBOL = "EURUSD";
    a.fund("F1", "WH", Mar15 - 3, -200);
    a.fund("F2", "DV", Mar15 - 2, 1.5);
    a.closed("H2", "USDJPY", Mar15 - 1, 250000, 10);
    a.closed("H1", "EURUSD", Mar15 - 2, 150000, -5);
    a.closed("H3", "OILX", Mar15 - 0.5, 3000, 1);
    a.bill(a.bills, "B2", "EURUSD", Mar15 - 1, 300000, 100000);  // partly closed: 2 lots remain
    a.bill(a.bills, "B1", "XAUUSD", Mar15 - 2, 250);
    a.bill(a.bills, "B3", "OILX", Mar15, 5000);
    a.bill(a.pendBills, "P2", "USDJPY", Mar15, 100000);
    a.bill(a.pendBills, "P1", "EURUSD", Mar15 - 5, 50000);

    TReportBuilder b(a.sources());
    TMemTable funds, history, bills, pend;
    TReportLink lf, lh, lb, lp;
    ASSERT_TRUE(b.BuildFundListDataSet(funds, lf, 0, Mar15));
    ASSERT_TRUE(b.BuildHistoryDataSet(history, lh, 0, Mar15));
    b.BuildBillsDataSet(bills, lb);
    b.BuildPendBillsDataSet(pend, lp);

    EXPECT_EQ(lf.UserName, "DBFundList");
    EXPECT_EQ(lf.DataSet, &funds);
    EXPECT_EQ(column(funds, "BillId"), (std::vector<QByteArray>{"F1", "F2", "F3"}));
    EXPECT_EQ(column(funds, "Symbol"), (std::vector<QByteArray>{"", "", "EUR/USD"}));

    EXPECT_EQ(lh.UserName, "DBHistoryList");
    EXPECT_EQ(column(history, "OPENBILLID"), (std::vector<QByteArray>{"H1", "H2", "H3"}));
    EXPECT_EQ(column(history, "Symbol"), (std::vector<QByteArray>{"EUR/USD", "USD/JPY", "OILX"}));
    EXPECT_EQ(column(history, "TradeNum"), (std::vector<QByteArray>{"1.5", "2.5", "0"}));

    EXPECT_EQ(lb.UserName, "DBCustBills");
    EXPECT_EQ(column(bills, "BillId"), (std::vector<QByteArray>{"B1", "B2", "B3"}));
    EXPECT_EQ(column(bills, "Symbol"), (std::vector<QByteArray>{"Gold", "EUR/USD", "OILX"}));
    EXPECT_EQ(column(bills, "TradeNum"), (std::vector<QByteArray>{"2.5", "2", "0"}));

    EXPECT_EQ(lp.UserName, "DBCustPendBills");
    EXPECT_EQ(column(pend, "BillId"), (std::vector<QByteArray>{"P1", "P2"}));
    EXPECT_EQ(column(pend, "TradeNum"), (std::vector<QByteArray>{"0.5", "1"}));

    // The session's own lists are left as they were.
    EXPECT_EQ(a.bills.Items(0)->Symbol, "EURUSD");
    EXPECT_EQ(a.queries.history.Items(0)->SYMBOL, "USDJPY");
}

TEST(ReportDataSets, PasswordKeysNeverReachADataSet)
{
    ReportAccount a;
    TReportBuilder b(a.sources());
    TMemTable company, customer;
    TReportLink lc, lu;
    b.BuildCompanyDataSet(company, lc);
    b.BuildCustomerDataSet(customer, lu);
    ASSERT_EQ(company.RecordCount(), 1);
    ASSERT_EQ(customer.RecordCount(), 1);
    company.First();
    customer.First();
    EXPECT_EQ(company.FindField("CName")->AsString(), "Harbour Securities");
    EXPECT_EQ(customer.FindField("FirstName")->AsString(), QByteArray("\xd5\xc5\xc8\xfd"));
    EXPECT_TRUE(company.FindField("Password")->IsNull());
    EXPECT_TRUE(customer.FindField("password")->IsNull());
    // Nor can a later edit put one there.
    ASSERT_TRUE(customer.Edit());
    EXPECT_FALSE(customer.FindField("password")->SetAsString("x"));
}

TEST(ReportDataSets, AFailedRequestLeavesItsDataSetEmptyAndUnlinked)
{
    ReportAccount a;
    a.fund("F1", "DP", Mar15, 1);
    a.closed("H1", "EURUSD", Mar15, 1000, 1);
    a.queries.summariesOk = a.queries.fundsOk = a.queries.historyOk = false;
    TReportBuilder b(a.sources());
    TMemTable s, f, h;
    TReportLink ls, lf, lh;
    EXPECT_FALSE(b.BuildFundSummaryDataSet(s, ls, 0, Mar15));
    EXPECT_FALSE(b.BuildFundListDataSet(f, lf, 0, Mar15));
    EXPECT_FALSE(b.BuildHistoryDataSet(h, lh, 0, Mar15));
    for (const auto &[table, link, name] : {std::tuple{&s, &ls, "DBFundSummary"}, std::tuple{&f, &lf, "DBFundList"},
                                            std::tuple{&h, &lh, "DBHistoryList"}}) {
        EXPECT_EQ(link->UserName, name);
        EXPECT_EQ(link->DataSet, nullptr) << name;
        EXPECT_TRUE(table->Active()) << name;
        EXPECT_EQ(table->RecordCount(), 0) << name;
    }
}
