// libs: vlm_windows
// The customer report with 10,000 closed trades in the preview: from built data sets to the
// first page on screen (laying out, the pages in view, one paint). The stock print preview over
// the same pages, which draws every page before it shows one, runs beside it as the baseline.
#include "bench/benchmain.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/reports/frmreportpreview.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <benchmark/benchmark.h>

namespace {

// Canned answers for the report: each query succeeds at once, with one freshly added summary row,
// no funds and 10,000 closed trades, so no network time enters the figures.
class Queries final : public TReportQueries
{
public:
    bool QueryFundSummaries(const TCustFund_Query &, TCustFundSumms &Summs) override
    {
        Summs.Add();
        return true;
    }
    bool QueryFunds(const TCustFund_Query &, TCustFunds &) override { return true; }
    bool QueryHistory(const TCustBill_Query &, TCustHistorys &Historys) override
    {
        for (int i = 0; i < 10000; ++i) {
            TCustHistoryItem *h = Historys.Add();
            h->OPENBILLID = "T" + QByteArray::number(i);
            h->SYMBOL = "EURUSD";
            h->AMOUNT = 100000;
            // Closing values run from 45000 to 45099.99 in steps of 0.01, inside the 45000 to
            // 45200 range that Account asks for.
            h->CLOSEDT = 45000 + i / 100.0;
            // Cycles through -2, -1, 0, 1, 2, so the rows carry both signs and the 10,000 of them
            // sum to zero.
            h->MTMPL = i % 5 - 2;
        }
        return true;
    }
};

// Member order matters: reports takes pointers to the members above it and report is built from
// reports. Members are destroyed in reverse order, so the data outlives both.
struct Account
{
    TCompanyItem company;
    TCustomerItem customer;
    TProducts products;
    TCustBills bills{0}, pend{1};
    Queries queries;
    TAccountReports reports{{&company, &customer, &products, &bills, &pend, &queries},
                            QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates")};
    std::unique_ptr<TAccountReport> report = reports.BuildSingle(45000, 45200);
};

void BM_FirstPreviewPage(benchmark::State &state)
{
    Account account;
    for (auto _ : state) {
        TfrmReportPreview preview(account.report->Prepare(), QStringLiteral("report"));
        preview.resize(900, 760);
        // The widget is never shown; grab() lays it out and paints it into a pixmap, which is the
        // one paint being measured.
        const QImage first = preview.grab().toImage();
        benchmark::DoNotOptimize(first.constBits());
        state.counters["pages"] = preview.PageCount();
    }
}
BENCHMARK(BM_FirstPreviewPage)->Unit(benchmark::kMillisecond);

// The part of the above that lays the pages out, without a window.
void BM_LayOutPages(benchmark::State &state)
{
    Account account;
    for (auto _ : state) {
        const TReportDocument doc = account.report->Prepare();
        benchmark::DoNotOptimize(doc.Pages.data());
        state.counters["pages"] = doc.PageCount();
    }
}
BENCHMARK(BM_LayOutPages)->Unit(benchmark::kMillisecond);

void BM_FirstPreviewPage_StockPreview(benchmark::State &state)
{
    Account account;
    for (auto _ : state) {
        // Laid out inside the loop, as in BM_FirstPreviewPage, so both timings start from the same
        // point.
        const TReportDocument doc = account.report->Prepare();
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setPageLayout(
            QPageLayout(QPageSize(doc.PageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        // With zero margins and full-page mode the painter's origin is the corner of the paper,
        // which matches the full page rectangle used as the target below.
        printer.setFullPage(true);
        QPrintPreviewWidget preview(&printer);
        // Draws the whole document whenever the widget asks for its pages. doc is captured by
        // reference and is declared before preview, so it outlives the connection.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, [&doc](QPrinter *p) {
            QPainter painter(p);
            const QRectF target = p->pageLayout().fullRectPixels(p->resolution());
            for (int i = 0; i < doc.PageCount(); ++i) {
                // The painter starts on the first page already, so a document of 3 pages needs 2
                // calls of newPage().
                if (i > 0)
                    p->newPage();
                doc.DrawPage(painter, i, target);
            }
        });
        preview.resize(890, 720);
        // Emits paintRequested, so the handler above has to be connected before this call.
        preview.updatePreview();
        const QImage first = preview.grab().toImage();
        benchmark::DoNotOptimize(first.constBits());
        state.counters["pages"] = preview.pageCount();
    }
}
BENCHMARK(BM_FirstPreviewPage_StockPreview)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
