// The report data sets built from the account's records and the three report queries.
#include "public/memtable.h"
#include "terminal/reports/accountreports.h"
#include "tests/terminal/reports/reportfixture.h"

#include <gtest/gtest.h>

using vlmtest::Mar15;
using vlmtest::ReportAccount;

namespace {

// Reads one field from every row in table order, starting from the first row wherever the cursor
// stood. The cursor is left at the end.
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
    // Asserted before the dereference below, because reading an empty optional is undefined.
    ASSERT_TRUE(a.queries.lastSummaryQuery);
    const TCustFund_Query &s = *a.queries.lastSummaryQuery;
    EXPECT_EQ(s.CustId, "u100");
    // The customer's own company, c7, and not the root company, "root", which the sources also
    // carry.
    EXPECT_EQ(s.CompId, "c7");
    EXPECT_EQ(s.SubCust, 1);
    EXPECT_EQ(s.CustiType, 1);
    EXPECT_EQ(s.stype, "");
    EXPECT_EQ(s.dtStart, Mar15 - 14);
    EXPECT_EQ(s.dtEnd, Mar15);

    // The same table and link are reused for each build. The type filter given here must reach the
    // query, where the summary above sent an empty one.
    ASSERT_TRUE(b.BuildFundListDataSet(t, link, Mar15 - 14, Mar15, "DV"));
    EXPECT_EQ(a.queries.lastFundQuery->stype, "DV");
    EXPECT_EQ(a.queries.lastFundQuery->CompId, "c7");

    ASSERT_TRUE(b.BuildHistoryDataSet(t, link, Mar15 - 14, Mar15));
    const TCustBill_Query &h = *a.queries.lastHistoryQuery;
    EXPECT_EQ(h.CustId, "u100");
    EXPECT_EQ(h.CompId, "c7");
    // Unlike the summary query, the history query carries -1 for both CustiType and BillState.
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
    // Added as F3, F1, F2 but dated one, three and two days before Mar15, so neither insertion
    // order nor reversed insertion order passes for date order. Only F3 has a symbol; the other
    // two must show an empty one.
    a.fund("F3", "DP", Mar15 - 1, 500)->SYMBOL = "EURUSD";
    a.fund("F1", "WH", Mar15 - 3, -200);
    a.fund("F2", "DV", Mar15 - 2, 1.5);
    a.closed("H2", "USDJPY", Mar15 - 1, 250000, 10);
    a.closed("H1", "EURUSD", Mar15 - 2, 150000, -5);
    a.closed("H3", "OILX", Mar15 - 0.5, 3000, 1);
    a.bill(a.bills, "B2", "EURUSD", Mar15 - 1, 300000, 100000); // partly closed: 2 lots remain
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
    // H1 is 150000 / 100000 = 1.5 lots and H2 is 250000 / 100000 = 2.5. OILX has no product
    // record, hence no lot size to divide by, and gives 0.
    EXPECT_EQ(column(history, "TradeNum"), (std::vector<QByteArray>{"1.5", "2.5", "0"}));

    EXPECT_EQ(lb.UserName, "DBCustBills");
    EXPECT_EQ(column(bills, "BillId"), (std::vector<QByteArray>{"B1", "B2", "B3"}));
    EXPECT_EQ(column(bills, "Symbol"), (std::vector<QByteArray>{"Gold", "EUR/USD", "OILX"}));
    // B1 is 250 / 100 = 2.5 lots of gold. B2 counts only what is still open: (300000 - 100000) /
    // 100000 = 2.
    EXPECT_EQ(column(bills, "TradeNum"), (std::vector<QByteArray>{"2.5", "2", "0"}));

    EXPECT_EQ(lp.UserName, "DBCustPendBills");
    EXPECT_EQ(column(pend, "BillId"), (std::vector<QByteArray>{"P1", "P2"}));
    EXPECT_EQ(column(pend, "TradeNum"), (std::vector<QByteArray>{"0.5", "1"}));

    // The session's own lists are left as they were.
    EXPECT_EQ(a.bills.Items(0)->Symbol, "EURUSD");
    // Still the first record added and still the product code: sorting and the change to display
    // names happened in the data sets only.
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
    // The GBK bytes of the name pass through unchanged; the data set does no conversion.
    EXPECT_EQ(customer.FindField("FirstName")->AsString(), QByteArray("\xd5\xc5\xc8\xfd"));
    // The field exists in the data set but holds null, although the fixture gave both records a
    // password value.
    EXPECT_TRUE(company.FindField("Password")->IsNull());
    EXPECT_TRUE(customer.FindField("password")->IsNull());
    // Nor can a later edit put one there.
    ASSERT_TRUE(customer.Edit());
    EXPECT_FALSE(customer.FindField("password")->SetAsString("x"));
}

TEST(ReportDataSets, AFailedRequestLeavesItsDataSetEmptyAndUnlinked)
{
    ReportAccount a;
    // Funds and history hold a record each, so their empty tables below come from the failed
    // requests and not from a lack of data.
    a.fund("F1", "DP", Mar15, 1);
    a.closed("H1", "EURUSD", Mar15, 1000, 1);
    a.queries.summariesOk = a.queries.fundsOk = a.queries.historyOk = false;
    TReportBuilder b(a.sources());
    TMemTable s, f, h;
    TReportLink ls, lf, lh;
    EXPECT_FALSE(b.BuildFundSummaryDataSet(s, ls, 0, Mar15));
    EXPECT_FALSE(b.BuildFundListDataSet(f, lf, 0, Mar15));
    EXPECT_FALSE(b.BuildHistoryDataSet(h, lh, 0, Mar15));
    // A failed request still names its link and opens its table. The null DataSet is what sets it
    // apart from a request that succeeded with no rows.
    for (const auto &[table, link, name] : {std::tuple{&s, &ls, "DBFundSummary"}, std::tuple{&f, &lf, "DBFundList"},
                                            std::tuple{&h, &lh, "DBHistoryList"}}) {
        EXPECT_EQ(link->UserName, name);
        EXPECT_EQ(link->DataSet, nullptr) << name;
        EXPECT_TRUE(table->Active()) << name;
        EXPECT_EQ(table->RecordCount(), 0) << name;
    }
}

namespace {

// Returns null both when no link has the name and when the link has no table, so callers that
// dereference the result rely on the data set having been supplied.
const TMemTable *linked(const TAccountReport &r, const char *name)
{
    for (const TReportLink &l : r.Engine.DataSets()) {
        if (l.UserName == name)
            return l.DataSet;
    }
    return nullptr;
}

double total(const TMemTable *t, const char *field)
{
    double sum = 0;
    // Walking the rows moves the table's cursor, which a const table does not allow; the field
    // values are not changed. The pointer must not be null.
    auto *table = const_cast<TMemTable *>(t);
    for (table->First(); !table->Eof(); table->Next())
        sum += table->FindField(field)->AsFloat();
    return sum;
}

// Flattens the document to its cell texts in page, row and cell order, so a test can look for a
// text wherever the layout placed it.
QStringList printed(const TReportDocument &doc)
{
    QStringList out;
    for (const TReportPage &page : doc.Pages)
        for (const TReportRow &row : page.Rows)
            for (const TReportCell &cell : row.Cells)
                out << cell.Text;
    return out;
}

} // namespace

// Ticks arrive while the requests wait and move the customer's floating profit together with
// the positions': the statement shows both as they were at one moment, after the requests.
TEST(ReportDataSets, TheCustomerRowAndThePositionsAreTakenAtTheSameMoment)
{
    ReportAccount a;
    // The positions start at 10 - 4 = 6, the same as the customer's figure. Each tick adds 5 to
    // both sides, so the two totals agree at any one moment and differ only if they were read at
    // different ones.
    a.bill(a.bills, "B1", "EURUSD", Mar15 - 1, 100000)->MTMpl = 10;
    a.bill(a.bills, "B2", "XAUUSD", Mar15 - 1, 100)->MTMpl = -4;
    a.customer.MTMpl = 6;
    a.queries.whileWaiting = [&a] {
        a.bills.Items(0)->MTMpl += 5;
        a.customer.MTMpl += 5;
    };
    TAccountReports reports(a.sources(), QStringLiteral("/nonexistent-report-folder"));
    const std::unique_ptr<TAccountReport> single = reports.BuildSingle(Mar15 - 14, Mar15);
    // Two requests, two ticks: 6 + 2 x 5 on both.
    EXPECT_DOUBLE_EQ(total(linked(*single, "DBCustomer"), "MTMpl"), 16);
    // Positions read before the requests would total 6, and between them 11.
    EXPECT_DOUBLE_EQ(total(linked(*single, "DBCustBills"), "MTMpl"), 16);

    const std::unique_ptr<TAccountReport> activity = reports.BuildTrade(Mar15 - 14, Mar15);
    // The hook goes on running during this report's requests, so the row has to match the live
    // figure after them, not the 16 left by the first report.
    EXPECT_DOUBLE_EQ(total(linked(*activity, "DBCustomer"), "MTMpl"), a.customer.MTMpl);
}

// A list that could not be fetched is named on the statement with the reason, instead of
// printing as an empty list; the lists that came print as usual.
TEST(ReportDataSets, AListThatCouldNotBeFetchedIsNamedOnTheStatement)
{
    struct Case
    {
        const char *name;
        // These three say whether each request succeeds; single chooses the report to build.
        bool summaries, funds, history;
        bool single;
        QStringList notices;
    };
    const Case cases[] = {
        {"closed trades", true, true, false, true, {QStringLiteral("未能取得已平仓单：no reply")}},
        {"summary", false, true, true, true, {QStringLiteral("未能取得账户汇总：no reply")}},
        {"cash movements", true, false, true, false, {QStringLiteral("未能取得资金明细：no reply")}},
        {"all of the activity report",
         false,
         false,
         true,
         false,
         {QStringLiteral("未能取得账户汇总：no reply"), QStringLiteral("未能取得资金明细：no reply")}},
        {"nothing failed", true, true, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportAccount a;
        a.bill(a.bills, "B1", "EURUSD", Mar15 - 1, 100000);
        a.queries.summariesOk = c.summaries;
        a.queries.fundsOk = c.funds;
        a.queries.historyOk = c.history;
        TAccountReports reports(a.sources(), QStringLiteral("/nonexistent-report-folder"));
        const std::unique_ptr<TAccountReport> r =
            c.single ? reports.BuildSingle(Mar15 - 14, Mar15) : reports.BuildTrade(Mar15 - 14, Mar15);
        // Notices are picked out of everything printed by their common opening words, so the check
        // does not depend on where they stand on the page. With nothing failed the list must be
        // empty.
        const QStringList texts = printed(r->Prepare());
        QStringList notices;
        for (const QString &t : texts) {
            if (t.startsWith(QStringLiteral("未能取得")))
                notices << t;
        }
        EXPECT_EQ(notices, c.notices);
        // Only the single report carries the open positions, so B1 is not looked for in the
        // activity report.
        if (c.single) {
            EXPECT_TRUE(texts.contains(QStringLiteral("B1"))) << "the open positions still print";
        }
    }
}

// Closed trades are listed in the order they were closed, whatever order they were opened in.
TEST(ReportDataSets, ClosedTradesAreInTheOrderOfTheirClose)
{
    ReportAccount a;
    // The three dates are chosen so that every likely mistake shows: insertion order gives FIRST,
    // LAST, SECOND and opening order gives FIRST, SECOND, LAST, while the closes at three, two and
    // one days before Mar15 give LAST, SECOND, FIRST.
    a.closed("OPENED-FIRST", "EURUSD", Mar15 - 1, 1000, 1)->OPENDT = Mar15 - 9;
    a.closed("OPENED-LAST", "EURUSD", Mar15 - 3, 1000, 1)->OPENDT = Mar15 - 4;
    a.closed("OPENED-SECOND", "EURUSD", Mar15 - 2, 1000, 1)->OPENDT = Mar15 - 8;
    TReportBuilder b(a.sources());
    TMemTable history;
    TReportLink link;
    ASSERT_TRUE(b.BuildHistoryDataSet(history, link, 0, Mar15));
    EXPECT_EQ(column(history, "OPENBILLID"), (std::vector<QByteArray>{"OPENED-LAST", "OPENED-SECOND", "OPENED-FIRST"}));
}
