// libs: vlm_windows vlm_demobroker vlm_testsupport
// The customer report as a user waits for it, for 10,000 closed trades at the demo broker on
// loopback: from the report request that the menu entry makes (after the range dialog) to the
// preview's first page on screen. It includes both requests over the wire (summary and
// history), decoding, the data sets, the layout and the first paint, through the program's own
// path (the data module's report handler and the report runner). The broker runs in a thread of
// its own, so the figures are the terminal's: wall time per report, and "cpu_ms", the CPU time of
// the terminal's thread (one core). "cold_ms" is the first report of the session (fonts, glyph
// caches and the template read for the first time); the timed runs after it are warm.
#include "bench/benchmain.h"
#include "public/tools.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/reports/accountreportrunner.h"
#include "terminal/windows/reports/frmreportpreview.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokeroptions.h"
#include "tools/demo-broker/demobroker.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QThread>

#include <chrono>
#include <cmath>
#include <future>

namespace {

constexpr int Trades = 10000;

// The demo broker in a thread of its own, with Trades closed trades in the account "demo".
class BrokerThread final : public QThread
{
public:
    quint16 tradePort = 0, pricePort = 0, historyPort = 0;
    DemoBroker *broker = nullptr; // lives in this thread
    std::promise<bool> started;

protected:
    void run() override
    {
        BrokerOptions options;
        options.TradePort = options.PricePort = options.HistoryPort = 0;
        options.HistoryDays = 1;
        options.Quiet = true;
        DemoBroker b(options);
        QString error;
        const bool ok = b.Start(error);
        if (ok) {
            b.SetMarketRunning(false);
            tradePort = b.TradePort();
            pricePort = b.PricePort();
            historyPort = b.HistoryPort();
            broker = &b;
        }
        started.set_value(ok);
        if (ok)
            exec();
        broker = nullptr;
    }
};

// The closed trades of the last 30 days, booked in the broker's thread.
void bookTrades(DemoBroker &Broker, const QByteArray &Symbol, int Lot, double Today)
{
    BrokerAccount *account = Broker.Book().Find("demo");
    if (!account)
        return;
    for (int i = 0; i < Trades; ++i) {
        TCustHistoryItem *h = account->History.Add();
        h->OPENBILLID = "T" + QByteArray::number(100000 + i);
        h->CLOSEBILLID = "C" + QByteArray::number(100000 + i);
        h->CUSTID = account->Customer.CustId;
        h->SYMBOL = Symbol;
        h->AMOUNT = Lot;
        h->ITYPE = i % 2;
        h->OPENPRICE = 1.0845 + (i % 100) * 0.0001;
        h->CLOSEPRICE = 1.0850 + (i % 70) * 0.0001;
        h->DUNIT = 0.0001;
        h->MTMPL = (i % 13) - 6.5;
        h->Comm = -1.5;
        h->OPENDT = Today - 30 + i * (29.0 / Trades);
        h->CLOSEDT = h->OPENDT + 0.01;
    }
}

void BM_CustomerReportFromTheMenu(benchmark::State &state)
{
    BrokerThread thread;
    std::future<bool> started = thread.started.get_future();
    thread.start();
    if (!started.get()) {
        state.SkipWithError("the demo broker did not start");
        thread.wait();
        return;
    }
    {
        vlmtest::DebugRunGuard debug(false);
        vlmtest::ProgramFolder folder;
        TSoftDistribution &d = folder.distribution;
        d.TradeHost = d.TradeHostB = "127.0.0.1";
        d.TradePort = thread.tradePort;
        d.TickPort = thread.pricePort;
        d.DataHost = d.DataHost2 = "127.0.0.1";
        d.DataPort = thread.historyPort;
        QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                    folder.file("vlm_RptCustSingle_cs.dat"));
        std::unique_ptr<TAppDM> dm = folder.create();
        int line = 0, server = 0;
        QByteArray message;
        if (!dm || !dm->Login("demo", "demo", 0, line, server, message) || !dm->LoadSessionData(message)) {
            state.SkipWithError("no practice login at the demo broker");
        } else {
            const double today = std::floor(NowDateTime());
            const TProductItem product = *dm->Products().Items(0);
            QMetaObject::invokeMethod(
                thread.broker, [&] { bookTrades(*thread.broker, product.Symbol, product.DAmount, today); },
                Qt::BlockingQueuedConnection);

            int pages = 0;
            double cpu = 0;
            // What the menu entry starts once the range is chosen: the data module's report
            // request, which the report runner answers with its preview; here the preview is
            // shown and its first page drawn instead of waiting modally for the user.
            dm->SetReportHandler([&](const QByteArray &Name, double Start, double End) {
                const auto preview = TAccountReportRunner::MakePreview(*dm, Name, Start, End, nullptr);
                preview->resize(900, 760);
                preview->show();
                const QImage first = preview->grab().toImage();
                benchmark::DoNotOptimize(first.constBits());
                pages = preview->PageCount();
            });
            auto report = [&] {
                const double c0 = vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                dm->ReportSingle(today - 30, today + 1);
                cpu = (vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3;
            };
            const auto t0 = std::chrono::steady_clock::now();
            report();
            const double cold =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double coldCpu = cpu;
            double warmCpu = 0;
            int runs = 0;
            for (auto _ : state) {
                report();
                warmCpu += cpu;
                ++runs;
            }
            state.counters["cold_ms"] = cold;
            state.counters["cold_cpu_ms"] = coldCpu;
            state.counters["cpu_ms"] = runs ? warmCpu / runs : 0;
            state.counters["pages"] = pages;
            if (pages < 100)
                state.SkipWithError("the statement did not list the trades");
        }
    }
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_CustomerReportFromTheMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
