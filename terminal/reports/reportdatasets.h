#pragma once

#include "terminal/reports/reportengine.h"

#include <QByteArray>

#include <functional>

class TAppDM;
class TClientTrading;
class TCompanyItem;
class TCustBill_Query;
class TCustBills;
class TCustFund_Query;
class TCustFunds;
class TCustFundSumms;
class TCustHistorys;
class TCustomerItem;
class TFieldDefs;
class TMemTable;
class TProducts;
class TSYSResources;

// The three server queries of the reports, with the session's signatures.
class TReportQueries
{
public:
    virtual ~TReportQueries() = default;
    virtual bool QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs) = 0;
    virtual bool QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds) = 0;
    virtual bool QueryHistory(const TCustBill_Query &Query, TCustHistorys &Historys) = 0;
    // Why the last query that returned False failed, as GBK text for the reader of the report.
    virtual QByteArray FailureReason() const { return {}; }
};

// The queries through the trading session (requests 6001, 6003 and 6022).
class TClientTradingReportQueries final : public TReportQueries
{
public:
    explicit TClientTradingReportQueries(TClientTrading &Trading) : m_trading(Trading) {}
    bool QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs) override;
    bool QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds) override;
    bool QueryHistory(const TCustBill_Query &Query, TCustHistorys &Historys) override;
    // The session's text for a request that got no usable reply (no connection, no answer in
    // time, or a reply it could not take, such as one over the message size cap).
    QByteArray FailureReason() const override;

private:
    TClientTrading &m_trading;
};

// What the data sets are built from; the data module's objects in the terminal.
struct TReportSources
{
    TCompanyItem *RootCompany = nullptr;
    TCustomerItem *Customer = nullptr;
    TProducts *Products = nullptr;
    TCustBills *Bills = nullptr;     // open positions
    TCustBills *PendBills = nullptr; // pending orders
    TReportQueries *Queries = nullptr;
    TSYSResources *Resources = nullptr; // the text of a list that could not be fetched

    static TReportSources Of(TAppDM &DM, TReportQueries &Queries);
};

// The report data sets. Each builder defines the table's fields, opens it, fills it and names
// the link; the request builders return False, leaving the table empty and the link without a
// table, when their request fails, and put into the link's Failure which list could not be
// fetched and why, for the report to print. The records' password keys never reach a data set: those
// fields are read-only.
class TReportBuilder final
{
public:
    explicit TReportBuilder(const TReportSources &Sources) : m_src(Sources) {}

    void BuildCompanyDataSet(TMemTable &Table, TReportLink &Link);
    void BuildCustomerDataSet(TMemTable &Table, TReportLink &Link);
    bool BuildFundSummaryDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate);
    // Kind: a fund type code, empty for all kinds.
    bool BuildFundListDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate,
                              const QByteArray &Kind = {});
    bool BuildHistoryDataSet(TMemTable &Table, TReportLink &Link, double StartDate, double EndDate);
    // Copies of the open positions and of the pending orders, so that pushes and ticks during
    // the requests do not change the rows being built.
    void BuildBillsDataSet(TMemTable &Table, TReportLink &Link);
    void BuildPendBillsDataSet(TMemTable &Table, TReportLink &Link);

private:
    QByteArray ListCaption(const TReportLink &Link, const char *BuiltIn) const;
    void failed(TReportLink &Link, const QByteArray &Caption) const;
    // Opens Table empty with the fields of Define, names Link, and asks the server through Ask
    // for the customer's cash movements of kind Kind (all when empty) in the period. False
    // (Link without a table, the failure said) when it cannot be asked or the request fails.
    bool fetchFunds(TMemTable &Table, TReportLink &Link, void (*Define)(TFieldDefs &), const char *Name,
                    const char *Caption, double StartDate, double EndDate, const QByteArray &Kind,
                    const std::function<bool(const TCustFund_Query &)> &Ask);
    void fillBills(const TCustBills &Source, TMemTable &Table, TReportLink &Link, const char *Name, bool Remaining);

    TReportSources m_src;
};
