/*
 * Fills the in-memory tables of the account reports and the links that hand them to the report
 * engine. Company, customer, positions and pending orders are copied from the objects in
 * TReportSources, while fund summaries, fund details and closed orders are requested through
 * TReportQueries. Each builder first opens its table empty, so the columns exist even without
 * data. A requested list is linked only once its query has succeeded and its rows are ready; a
 * failed query leaves a text in the link instead.
 */
#include "terminal/reports/reportdatasets.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/memtable.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/config/textformat.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"

#include <QMutexLocker>

namespace {

// Closing first lets a table that is already open be defined anew; the fields are set before it is
// opened again.
void openEmpty(TMemTable &Table, void (*define)(TFieldDefs &))
{
    Table.Close();
    define(Table.FieldDefs());
    Table.Open();
}

// For every row: "TradeNum" := lots of the amount, then the symbol := its display name.
void setLotsAndNames(TMemTable &Table, const TProducts *Products, const char *Symbol, const char *Amount,
                     const char *ClosedAmount)
{
    TField *symbol = Table.FindField(Symbol);
    TField *amount = Table.FindField(Amount);
    TField *closed = ClosedAmount ? Table.FindField(ClosedAmount) : nullptr;
    TField *lots = Table.FindField("TradeNum");
    // ClosedAmount is optional, but without one of these three fields the table is left as it is.
    if (!symbol || !amount || !lots)
        return;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        Table.Edit();
        // The code is read before the symbol is overwritten, because both product lookups need it.
        // For the same reason this must run only once per table: a second run would look up
        // display names as codes.
        const QByteArray code = symbol->AsString();
        // With a closed field only the open remainder counts: an amount of 300000 with 100000
        // closed gives 200000 units to convert into lots.
        const qint64 units = amount->AsLargeInt() - (closed ? closed->AsLargeInt() : 0);
        QByteArray name = code;
        if (Products) {
            lots->SetAsFloat(Products->GetLots(code, units));
            Products->GetProductName(code, name);
        } else {
            // Without products there is nothing to convert with: the lots are 0 and the symbol
            // keeps its code.
            lots->SetAsFloat(0);
        }
        symbol->SetAsString(name);
        Table.Post();
    }
    // Leaves the table on its first row, not at the end where the loop stopped.
    Table.First();
}

} // namespace

bool TClientTradingReportQueries::QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs)
{
    return m_trading.QueryFundSummaries(Query, Summs);
}

bool TClientTradingReportQueries::QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds)
{
    return m_trading.QueryFunds(Query, Funds);
}

bool TClientTradingReportQueries::QueryHistory(const TCustBill_Query &Query, TCustHistorys &Historys)
{
    return m_trading.QueryHistory(Query, Historys);
}

QByteArray TClientTradingReportQueries::FailureReason() const
{
    // The queries return only true or false, so the reason given is the text of code 10002,
    // whichever of them failed.
    return m_trading.GetErrorText(10002, ToGbk(QStringLiteral("网络连接无效或操作超时")));
}

TReportSources TReportSources::Of(TAppDM &DM, TReportQueries &Queries)
{
    // These are pointers to the data module's own objects, not copies, so the builder sees their
    // current values, and both DM and Queries must outlive the sources.
    TReportSources s;
    s.RootCompany = &DM.RootCompany();
    s.Customer = &DM.Customer();
    s.Products = &DM.Products();
    s.Bills = &DM.Bills();
    s.PendBills = &DM.PendBills();
    s.Queries = &Queries;
    s.Resources = &DM.Resources();
    return s;
}

// The name of a list the server gives, in the chosen language, under its data set's name. Looked
// up before the list is asked for, so that the text table holds it whether or not it fails.
QByteArray TReportBuilder::ListCaption(const TReportLink &Link, const char *BuiltIn) const
{
    const QByteArray caption = ToGbk(QString::fromUtf8(BuiltIn));
    // Link.UserName is part of the key, so it must be set before this call: "DBFundList" is looked
    // up as "ReportListDBFundList".
    return m_src.Resources ? m_src.Resources->GetResource("TAppDM", "ReportList" + Link.UserName, caption) : caption;
}

void TReportBuilder::failed(TReportLink &Link, const QByteArray &Caption) const
{
    const QByteArray fallback = ToGbk(QStringLiteral("未能取得%s：%s"));
    const QByteArray reason = m_src.Queries ? m_src.Queries->FailureReason() : QByteArray();
    // The order matters: the caption fills the first %s and the reason the second.
    const TextArgs args{Caption, reason};
    const QByteArray text = m_src.Resources
        ? m_src.Resources->FormatResource("TAppDM", "ReportListFailed", fallback, args)
        : TextFormat::format(fallback, fallback, args);
    // A null data set with a Failure text means the list was asked for and not obtained. When the
    // customer or the query object is missing, the builders return false without calling this, so
    // no text is set.
    Link.DataSet = nullptr;
    Link.Failure = FromGbk(text);
    Log(QStringLiteral("Report list %1 not fetched: %2").arg(QString::fromLatin1(Link.UserName), FromGbk(reason)));
}

void TReportBuilder::BuildCompanyDataSet(TMemTable &Table, TReportLink &Link)
{
    openEmpty(Table, &TCompanys::DefineFields);
    Link.UserName = "DBCompany";
    Link.DataSet = &Table;
    // Without a company the table stays linked and open, with its columns and no row.
    if (!m_src.RootCompany)
        return;
    Table.Append();
    m_src.RootCompany->WriteToDataSet(&Table);
    Table.Post();
}

void TReportBuilder::BuildCustomerDataSet(TMemTable &Table, TReportLink &Link)
{
    openEmpty(Table, &TCustomers::DefineFields);
    Link.UserName = "DBCustomer";
    Link.DataSet = &Table;
    if (!m_src.Customer)
        return;
    Table.Append();
    m_src.Customer->WriteToDataSet(&Table);
    Table.Post();
}

// The common part of both fund lists: prepares the table and the link, fills in the query and runs
// it through Ask, which puts the records into the caller's own list. True means only that the
// records have arrived; the caller still has to save them to the table and set Link.DataSet.
bool TReportBuilder::fetchFunds(TMemTable &Table, TReportLink &Link, void (*Define)(TFieldDefs &), const char *Name,
                                const char *Caption, double StartDate, double EndDate, const QByteArray &Kind,
                                const std::function<bool(const TCustFund_Query &)> &Ask)
{
    openEmpty(Table, Define);
    Link.UserName = Name;
    const QByteArray caption = ListCaption(Link, Caption);
    Link.DataSet = nullptr;
    if (!m_src.Customer || !m_src.Queries)
        return false;
    TCustFund_Query query;
    query.CustId = m_src.Customer->CustId;
    query.CompId = m_src.Customer->CompId;
    query.SubCust = 1;
    query.CustiType = m_src.Customer->itype;
    query.stype = Kind;
    query.dtStart = StartDate;
    query.dtEnd = EndDate;
    if (!Ask(query)) {
        failed(Link, caption);
        return false;
    }
    return true;
}

bool TReportBuilder::BuildFundSummaryDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate)
{
    TCustFundSumms summs;
    // The lambda captures summs by reference, which works because fetchFunds calls it before
    // returning and does not keep it.
    if (!fetchFunds(Table, Link, &TCustFundSumms::DefineFields, "DBFundSummary", "账户汇总", StartDate, EndDate, {},
                    [&](const TCustFund_Query &Query) { return m_src.Queries->QueryFundSummaries(Query, summs); }))
        return false;
    summs.SaveToDataSet(&Table);
    Table.First();
    Link.DataSet = &Table;
    return true;
}

bool TReportBuilder::BuildFundListDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate,
                                          const QByteArray &Kind)
{
    TCustFunds funds;
    if (!fetchFunds(Table, Link, &TCustFunds::DefineFields, "DBFundList", "资金明细", StartDate, EndDate, Kind,
                    [&](const TCustFund_Query &Query) { return m_src.Queries->QueryFunds(Query, funds); }))
        return false;
    // The names are put in while the records are still in the local list, so the saved table needs
    // no second pass.
    for (int i = 0; i < funds.Count(); ++i) {
        TCustFundItem *f = funds.Items(i);
        if (m_src.Products) {
            QByteArray name;
            m_src.Products->GetProductName(f->SYMBOL, name);
            f->SYMBOL = name;
        }
    }
    funds.SaveToDataSet(&Table);
    Table.SortOn("DTLOG");
    Link.DataSet = &Table;
    return true;
}

bool TReportBuilder::BuildHistoryDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate)
{
    openEmpty(Table, &TCustHistorys::DefineFields);
    Link.UserName = "DBHistoryList";
    const QByteArray caption = ListCaption(Link, "已平仓单");
    Link.DataSet = nullptr;
    if (!m_src.Customer || !m_src.Queries)
        return false;
    TCustBill_Query query;
    query.CustId = m_src.Customer->CustId;
    query.CompId = m_src.Customer->CompId;
    query.CustiType = -1;
    query.subCust = 1;
    query.BillState = -1;
    query.dtStart = StartDate;
    query.dtEnd = EndDate;
    TCustHistorys historys;
    if (!m_src.Queries->QueryHistory(query, historys)) {
        failed(Link, caption);
        return false;
    }
    historys.SaveToDataSet(&Table);
    // No closed field is passed, so the lots of a closed order come from its whole amount.
    setLotsAndNames(Table, m_src.Products, "Symbol", "Amount", nullptr);
    Table.SortOn("CLOSEDT");
    Link.DataSet = &Table;
    return true;
}

// Remaining selects what the lots count: the amount less CloseAmount for positions, the whole
// amount for pending orders.
void TReportBuilder::fillBills(const TCustBills &Source, TMemTable &Table, TReportLink &Link, const char *Name,
                               bool Remaining)
{
    openEmpty(Table, &TCustBills::DefineFields);
    Link.UserName = Name;
    Link.DataSet = &Table;
    // The bills are copied under the source's lock, and the table is filled from the copy after
    // the lock is released. This keeps the lock short, and saving, sorting and naming work on a
    // list that no longer changes.
    TCustBills copy(Source.Kind());
    {
        QMutexLocker locker(&Source.Mutex());
        for (int i = 0; i < Source.Count(); ++i)
            copy.Add()->Assign(*Source.Items(i));
    }
    copy.SaveToDataSet(&Table);
    Table.SortOn("dtOpen");
    setLotsAndNames(Table, m_src.Products, "Symbol", "Amount", Remaining ? "CloseAmount" : nullptr);
}

void TReportBuilder::BuildBillsDataSet(TMemTable &Table, TReportLink &Link)
{
    if (m_src.Bills) {
        fillBills(*m_src.Bills, Table, Link, "DBCustBills", true);
        return;
    }
    // Without a list the report still gets an open table with the bill columns, so it shows as
    // empty rather than as failed.
    openEmpty(Table, &TCustBills::DefineFields);
    Link = {"DBCustBills", &Table};
}

void TReportBuilder::BuildPendBillsDataSet(TMemTable &Table, TReportLink &Link)
{
    if (m_src.PendBills) {
        fillBills(*m_src.PendBills, Table, Link, "DBCustPendBills", false);
        return;
    }
    // Handled like missing positions: an empty table that is still linked.
    openEmpty(Table, &TCustBills::DefineFields);
    Link = {"DBCustPendBills", &Table};
}
