// libs: vlm_reports
// The customer report with 10,000 closed trades: building its data sets, and laying all pages out.
#include "bench/benchmain.h"
#include "public/memtable.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/reports/accountreports.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Trades = 10000;

// Answers the report's requests from memory and at once, so the timings hold no network wait. The
// constructor of Account fills the history list, and each history request copies from it.
class Queries final : public TReportQueries
{
public:
    TCustHistorys history;

    bool QueryFundSummaries(const TCustFund_Query &, TCustFundSumms &Summs) override
    {
        // One summary with only its starting balance set; the query's customer and dates are not
        // looked at.
        Summs.Add()->Balance_Start = 100000;
        return true;
    }
    // Success with nothing added: the report sees a customer without fund movements.
    bool QueryFunds(const TCustFund_Query &, TCustFunds &) override { return true; }
    // Appends the whole list whatever range the query names, so the trades must be generated
    // inside the range that the benchmarks ask for.
    bool QueryHistory(const TCustBill_Query &, TCustHistorys &Historys) override
    {
        // The session decodes a reply into a fresh list; copying the records stands for that.
        for (int i = 0; i < history.Count(); ++i)
            Historys.Add()->Assign(*history.Items(i));
        return true;
    }
};

// The report's inputs. It must outlive the reports made from it, because sources() hands out
// pointers to its members.
struct Account
{
    TCompanyItem company;
    TCustomerItem customer;
    TProducts products;
    TCustBills bills{0};
    TCustBills pend{1};
    Queries queries;
    QString folder;

    Account()
    {
        const char *symbols[] = {"EURUSD", "USDJPY", "GBPUSD", "XAUUSD", "AUDUSD"};
        for (const char *s : symbols) {
            TProductItem *p = products.Add();
            p->Symbol = s;
            p->sName = QByteArray(s) + " name";
            p->DAmount = 100000;
            p->dUnit = 0.0001;
        }
        for (int i = 0; i < Trades; ++i) {
            TCustHistoryItem *h = queries.history.Add();
            h->OPENBILLID = "T" + QByteArray::number(i);
            h->SYMBOL = symbols[i % 5];
            // One, two or three times the product's DAmount, in turn.
            h->AMOUNT = 100000 * (1 + i % 3);
            // Close times out of order, as a server may send them.
            h->CLOSEDT = 45000 + double((i * 7919) % Trades) / 100;
            // 7919 and 10000 share no factor, so the close times are all different and fill
            // 45000.00 to 45099.99: trade 1 closes at 45079.19, trade 2 at 45058.38. All lie
            // within the 45000 to 45200 asked for below, though the earliest trades open before
            // it.
            h->OPENDT = h->CLOSEDT - 1;
            // Runs from -3.25 to 2.75 in steps of 1, so gains and losses mix and none is zero.
            h->MTMPL = (i % 7) - 3.25;
        }
        customer.CustId = "u1";
        // A folder holding the shipped template.
        folder = QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates");
    }

    TReportSources sources() { return {&company, &customer, &products, &bills, &pend, &queries}; }
};

// The account is filled before the loop; a pass covers the build, with its copy of the history,
// and the release of the previous pass's report.
void BM_BuildCustomerReportDataSets(benchmark::State &state)
{
    Account a;
    TAccountReports reports(a.sources(), a.folder);
    for (auto _ : state) {
        auto r = reports.BuildSingle(45000, 45200);
        benchmark::DoNotOptimize(r.get());
    }
}
BENCHMARK(BM_BuildCustomerReportDataSets)->Unit(benchmark::kMillisecond);

// The report is built once outside the loop, and every pass lays out that same object again.
void BM_LayOutCustomerReport(benchmark::State &state)
{
    Account a;
    TAccountReports reports(a.sources(), a.folder);
    auto r = reports.BuildSingle(45000, 45200);
    int pages = 0;
    for (auto _ : state) {
        TReportDocument doc = r->Prepare();
        pages = doc.PageCount();
        benchmark::DoNotOptimize(doc.Pages.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutCustomerReport)->Unit(benchmark::kMillisecond);

// Builds a new report for each layout, so no pass can reuse what an earlier Prepare left in the
// report.
void BM_BuildAndLayOutCustomerReport(benchmark::State &state)
{
    Account a;
    TAccountReports reports(a.sources(), a.folder);
    for (auto _ : state) {
        auto r = reports.BuildSingle(45000, 45200);
        TReportDocument doc = r->Prepare();
        benchmark::DoNotOptimize(doc.Pages.data());
    }
}
BENCHMARK(BM_BuildAndLayOutCustomerReport)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QGuiApplication)
