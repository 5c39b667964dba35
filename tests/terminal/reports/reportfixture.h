/*
 * Supplies the report tests with one account held in memory and a scripted source for the three
 * report queries. A test adds records through the helpers of ReportAccount, then passes sources()
 * to a builder, which reads the records through pointers and sends its queries to the fake. The
 * fake records each query and either copies its prepared list or reports failure. Records live
 * inside the account, so it must outlive whatever was built from its sources.
 */
#pragma once

// Account records for the report tests: a company and a customer whose password keys hold
// values, three products, positions and orders, and a stand-in for the three report queries
// that answers from fixed lists and remembers what it was asked.
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/reports/reportdatasets.h"

#include <functional>
#include <optional>

namespace vlmtest {

// 15 March 2024 as a date-time (days since 30 December 1899).
inline constexpr double Mar15 = 45366.0;

class FakeReportQueries final : public TReportQueries
{
public:
    bool summariesOk = true, fundsOk = true, historyOk = true;
    TCustFundSumms summaries;
    TCustFunds funds;
    TCustHistorys history;
    // Empty until the query is first made, so a test can tell "not asked" from "asked with default
    // values". Each later query replaces the one kept here.
    std::optional<TCustFund_Query> lastSummaryQuery, lastFundQuery;
    std::optional<TCustBill_Query> lastHistoryQuery;
    int calls = 0;
    QByteArray reason = "no reply";
    // Runs inside every query, as the events a request's wait pumps (ticks, pushes) would.
    std::function<void()> whileWaiting;

    // The hook runs before the answer is copied, so records it changes are answered in their
    // changed state. On failure Summs is left untouched. The other two queries keep the same
    // order.
    bool QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs) override
    {
        ++calls;
        if (whileWaiting)
            whileWaiting();
        lastSummaryQuery.emplace();
        lastSummaryQuery->Assign(Query);
        if (summariesOk)
            copy(summaries, Summs);
        return summariesOk;
    }
    bool QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds) override
    {
        ++calls;
        if (whileWaiting)
            whileWaiting();
        lastFundQuery.emplace();
        lastFundQuery->Assign(Query);
        if (fundsOk)
            copy(funds, Funds);
        return fundsOk;
    }
    bool QueryHistory(const TCustBill_Query &Query, TCustHistorys &Historys) override
    {
        ++calls;
        if (whileWaiting)
            whileWaiting();
        lastHistoryQuery.emplace();
        lastHistoryQuery->Assign(Query);
        if (historyOk)
            copy(history, Historys);
        return historyOk;
    }

    QByteArray FailureReason() const override { return reason; }

private:
    // Appends to the target without clearing it and keeps the source order, so a test that adds
    // records out of order sees whether the builder sorts them.
    template <class L> static void copy(const L &from, L &to)
    {
        for (int i = 0; i < from.Count(); ++i)
            to.Add()->Assign(*from.Items(i));
    }
};

// The records of one account.
struct ReportAccount
{
    TCompanyItem company;
    TCustomerItem customer;
    TProducts products;
    TCustBills bills{0};
    TCustBills pendBills{1};
    FakeReportQueries queries;

    ReportAccount()
    {
        company.CompId = "root";
        company.CName = "Harbour Securities";
        company.Address = "1 Quay Road";
        company.Password = "company-key-9f2c";
        customer.CustId = "u100";
        customer.CompId = "c7";
        customer.itype = 1;
        customer.FirstName = QByteArray("\xd5\xc5\xc8\xfd"); // 张三 in GBK
        customer.password = "customer-key-51ab";
        customer.Balance = 10000;
        customer.Equity = 9876.5;
        // The last argument is the amount of one lot: 150000 of EURUSD makes 1.5 lots, while 250
        // of XAUUSD makes 2.5.
        product("EURUSD", "EUR/USD", 0.0001, 100000);
        product("USDJPY", "USD/JPY", 0.01, 100000);
        product("XAUUSD", "Gold", 0.1, 100);
    }

    void product(const QByteArray &symbol, const QByteArray &name, double unit, int lot)
    {
        TProductItem *p = products.Add();
        p->Symbol = symbol;
        p->sName = name;
        p->dUnit = unit;
        p->DAmount = lot;
    }

    // Serves both lists, since the state comes from the list itself. The returned record belongs
    // to the list and lets a test set further fields.
    TCustBillItem *bill(TCustBills &list, const QByteArray &id, const QByteArray &symbol, double dtOpen, int amount,
                        int closeAmount = 0)
    {
        TCustBillItem *b = list.Add();
        b->BillId = id;
        b->Symbol = symbol;
        b->dtOpen = dtOpen;
        b->Amount = amount;
        // Integer division: 300000 gives 300, but an amount below 1000, such as 250, gives 0. The
        // lots a report shows therefore can't be checked against Qty.
        b->Qty = amount / 1000;
        b->CloseAmount = closeAmount;
        b->CloseQty = closeAmount / 1000;
        b->State = list.RecordState();
        return b;
    }

    TCustHistoryItem *closed(const QByteArray &id, const QByteArray &symbol, double closeDt, int amount, double pl)
    {
        TCustHistoryItem *h = queries.history.Add();
        h->OPENBILLID = id;
        h->SYMBOL = symbol;
        h->CLOSEDT = closeDt;
        // Opens one day before the close, so by default both dates sort alike; a test that must
        // tell them apart overwrites OPENDT.
        h->OPENDT = closeDt - 1;
        h->AMOUNT = amount;
        h->MTMPL = pl;
        h->ITYPE = 1;
        return h;
    }

    TCustFundItem *fund(const QByteArray &id, const QByteArray &stype, double dtLog, double amount)
    {
        TCustFundItem *f = queries.funds.Add();
        f->BILLID = id;
        f->STYPE = stype;
        f->DTLOG = dtLog;
        f->AMOUNT = amount;
        return f;
    }

    // Hands out addresses, not copies: a change made to the account after this call is seen by the
    // builder.
    TReportSources sources()
    {
        TReportSources s;
        s.RootCompany = &company;
        s.Customer = &customer;
        s.Products = &products;
        s.Bills = &bills;
        s.PendBills = &pendBills;
        s.Queries = &queries;
        return s;
    }
};

} // namespace vlmtest
