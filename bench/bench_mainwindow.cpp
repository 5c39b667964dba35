// libs: vlm_windows vlm_testsupport
// The main window's tick path, on the offscreen platform, with the real data module and lists:
// 200 symbols, 100 open positions on 20 of them, every area of the window present.
//
//   BM_HandleTick/part  CPU time of one tick in the window's handler (the manual time; it
//                       includes the cost of reading the thread's clock, which the empty parts
//                       show), whole and by
//                       part: 0 the whole handler, 1 the board, 2 the tiles, 3 the charts, 4 the
//                       grids (positions, pending orders, account figures with the account's
//                       recalculation), 5 the status line. Ticks go round all 200 symbols, so
//                       one in ten moves positions.
//   BM_HandleTickShown  the whole handler as the user sees it: the window shown, and the events
//                       the tick leaves (the repaints of the board, the tiles' and the grids'
//                       cells, the status line) processed inside the timed part, one tick after
//                       another as fast as they come (the grids gather their repaints then).
//   BM_TickPath         one tick through the tick store: products, positions, pending orders,
//                       summaries, then the window.
//   BM_TickStream/with  200 symbols at 5,000 ticks per second through the tick store for
//                       VLM_BENCH_SECONDS (default 10) with the event loop running, without
//                       (0) and with (1) the shown window. Counters: cpu_us_per_tick (process CPU
//                       per tick), probe_late_p50_ms / p99 / max (lateness of a 10 ms timer).
//   BM_TickToScreen/gap A price message sent by a peer on its own thread through the real socket
//                       to the shown window, timed until the board's row has been painted with
//                       the new price (the paint of the board's viewport that covers the row and
//                       shows the price has returned), one symbol a message, cycling over the
//                       visible rows; gap ms between messages (50: lone ticks after a quiet
//                       spell; 5: a stream, whose ticks the board gathers). Counters: p50_ms,
//                       p99_ms, max_ms over the samples.
#include "bench/benchaccount.h"
#include "bench/benchmain.h"
#include "bench/pacedfeed.h"
#include "bench/peerthread.h"
#include "bench/pricewalk.h"
#include "bench/quietsession.h"
#include "public/softdistribution.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/main/frmexplorer.h"
#include "tests/support/testpeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace vlmbench;

namespace {

constexpr int Symbols = 200;
constexpr int SymbolsWithPositions = 20;
constexpr int Positions = 100;
constexpr int TicksPerSecond = 5000;

// A logged-in account over a program folder of its own, and the main window on it (started:
// its observer is in the tick store).
class Terminal
{
public:
    Terminal()
    {
        dm = MakeBenchAccount(m_dir, Symbols, Positions,
                              [](int i) { return (i % SymbolsWithPositions) * (Symbols / SymbolsWithPositions); });
        for (int i = 0; i < Symbols; ++i) {
            const TProductItem *p = dm->Products().Items(i);
            dm->TickContainer().AddSymbol(p->Symbol, p->DSymbol, p->dUnit, 15);
        }
        dm->TickContainer().SetActive(true); // no host: the store dispatches, the feed stays down

        TExplorerEnv env = TExplorerEnv::Standard(*dm);
        env.Session = std::make_unique<QuietSession>(*dm);
        window = std::make_unique<TfrmExplorer>(std::move(env));
        window->resize(1280, 800);
        window->Timer_IdleTimer();
        QCoreApplication::processEvents();
    }

    ~Terminal()
    {
        window.reset();
        dm.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TAppDM> dm;
    std::unique_ptr<TfrmExplorer> window;
};

std::vector<TTickRec> roundOfTicks()
{
    PriceWalk walk(Symbols);
    std::vector<TTickRec> ticks;
    for (int i = 0; i < 4000; ++i)
        ticks.push_back(walk.Next(i % Symbols));
    return ticks;
}

void BM_HandleTick(benchmark::State &state)
{
    Terminal t;
    TfrmExplorer &w = *t.window;
    const std::vector<TTickRec> ticks = roundOfTicks();
    TAppDM &dm = *t.dm;
    size_t n = 0;
    const int part = int(state.range(0));
    for (auto _ : state) {
        const TTickRec &tick = ticks[n++ % ticks.size()];
        // The lists take the tick first, as the store does before it calls the window; only the
        // window's part is timed (the thread's CPU clock around it).
        bool changed = false;
        dm.Products().ApplyTick(tick, changed);
        dm.Bills().ApplyTick(tick, changed);
        dm.PendBills().ApplyTick(tick, changed);
        const bool moved = dm.Bills().Changed || dm.PendBills().Changed;
        if (part == 5 && moved)
            dm.Customer().RecalcOnTick(tick, false);
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        switch (part) {
        case 0: w.HandleTick(tick); break;
        case 1: w.RateGrid->UpdateTick(tick); break;
        case 2: w.RatePanel->UpdateTick(tick); break;
        case 3: w.ChartMng->UpdateTick(tick); break;
        case 4:
            if (moved) {
                dm.Customer().RecalcOnTick(tick, false);
                w.OrderGrid->UpdateTick(tick);
                w.PendOrderGrid->UpdateTick(tick);
                w.AccountGrid->RefreshValues();
            }
            break;
        case 5:
            if (moved)
                w.UpdateStatusTextSoon();
            break;
        }
        state.SetIterationTime(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0);
        // Deferred refreshes run as the event loop would run them.
        if ((n & 255) == 0)
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleTick)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HandleTickShown(benchmark::State &state)
{
    Terminal t;
    TfrmExplorer &w = *t.window;
    w.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const std::vector<TTickRec> ticks = roundOfTicks();
    TAppDM &dm = *t.dm;
    size_t n = 0;
    for (auto _ : state) {
        const TTickRec &tick = ticks[n++ % ticks.size()];
        bool changed = false;
        dm.Products().ApplyTick(tick, changed);
        dm.Bills().ApplyTick(tick, changed);
        dm.PendBills().ApplyTick(tick, changed);
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        w.HandleTick(tick);
        QCoreApplication::processEvents();
        state.SetIterationTime(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleTickShown)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TickPath(benchmark::State &state)
{
    Terminal t;
    const std::vector<TTickRec> ticks = roundOfTicks();
    size_t n = 0;
    for (auto _ : state)
        t.dm->TickContainer().DispatchTick45(ticks[n++ % ticks.size()]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickPath)->Unit(benchmark::kMicrosecond);

void BM_TickStream(benchmark::State &state)
{
    const bool withWindow = state.range(0) != 0;
    const double seconds =
        qEnvironmentVariableIsSet("VLM_BENCH_SECONDS") ? qEnvironmentVariable("VLM_BENCH_SECONDS").toDouble() : 10.0;
    for (auto _ : state) {
        Terminal t;
        TTickContainer &store = t.dm->TickContainer();
        if (withWindow) {
            t.window->show();
        } else {
            t.window.reset();
            t.dm->RegisterTickObservers();
        }
        QCoreApplication::processEvents();

        QEventLoop loop;
        PacedFeed feed(store, Symbols, TicksPerSecond, seconds, loop);
        LatenessProbe probe;

        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        probe.Start();
        feed.Start();
        loop.exec();
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        state.counters["cpu_us_per_tick"] = feed.Sent() > 0 ? cpu * 1e6 / double(feed.Sent()) : 0;
        state.counters["probe_late_p50_ms"] = percentile(probe.Lateness(), 0.5);
        state.counters["probe_late_p99_ms"] = percentile(probe.Lateness(), 0.99);
        state.counters["probe_late_max_ms"] = percentile(probe.Lateness(), 1.0);
        state.counters["ticks"] = double(feed.Sent());
    }
}
BENCHMARK(BM_TickStream)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// What BM_TickToScreen waits for: a paint of the watched widget that has returned.
class PaintClockApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    QObject *Watched = nullptr;
    std::function<void(const QRegion &)> AfterPaint;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != Watched || event->type() != QEvent::Paint || !AfterPaint)
            return QApplication::notify(receiver, event);
        const QRegion region = static_cast<QPaintEvent *>(event)->region();
        const bool done = QApplication::notify(receiver, event);
        AfterPaint(region);
        return done;
    }
};

void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(ms - clock.elapsed()) + 1);
}

void BM_TickToScreen(benchmark::State &state)
{
    const int gapMs = int(state.range(0));
    constexpr int Samples = 300;
    auto *app = dynamic_cast<PaintClockApplication *>(QCoreApplication::instance());
    if (!app) {
        state.SkipWithError("no paint clock");
        return;
    }
    // The price server: its own thread, as a real one is another process.
    quint16 port = 0;
    PeerThread feed([&] {
        auto peer = std::make_shared<vlmtest::TestPeer>();
        if (peer->listen())
            port = peer->port();
        peer->setPacked(true);
        return peer;
    });
    if (port == 0) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    vlmtest::TestPeer *peer = feed.Get<vlmtest::TestPeer>();
    const auto send = [peer](const TTickRec &tick) {
        QMetaObject::invokeMethod(
            peer, [peer, bytes = tick.ToBytes()] { peer->sendPrice(TTickContainer::PriceCommand, bytes); },
            Qt::QueuedConnection);
    };

    for (auto _ : state) {
        Terminal t;
        TAppDM &dm = *t.dm;
        dm.TickContainer().SetActive(false);
        dm.Config().VLM_Host = "127.0.0.1";
        dm.Config().Tick_Port = port;
        dm.SetTickConnection(true);
        t.window->show();
        pumpFor(200);
        TZKRateGrid *board = t.window->RateGrid;
        const QRect viewRect = board->viewport()->rect();
        std::vector<int> rows; // rows wholly on screen
        std::vector<QRect> rowRects;
        for (int row = 0; row < board->DataRowCount(); ++row) {
            const QAbstractItemModel *m = board->model();
            const QRect r =
                board->visualRect(m->index(row, 0)).united(board->visualRect(m->index(row, m->columnCount() - 1)));
            if (!r.isEmpty() && viewRect.contains(r)) {
                rows.push_back(row);
                rowRects.push_back(r);
            }
        }
        if (rows.empty()) {
            state.SkipWithError("no row of the board is on screen");
            return;
        }

        using Clock = std::chrono::steady_clock;
        int watchedRow = -1;
        QRect watchedRect;
        QString oldText;
        bool painted = false;
        Clock::time_point paintedAt;
        app->Watched = board->viewport();
        app->AfterPaint = [&](const QRegion &region) {
            if (painted || watchedRow < 0 || !region.intersects(watchedRect))
                return;
            QString text;
            board->GetDataCell(TZKRateGridModel::colBid, watchedRow, text);
            if (text != oldText) {
                painted = true;
                paintedAt = Clock::now();
            }
        };
        std::vector<double> millis;
        // The first message also waits for the connection.
        for (int sample = -1; sample < Samples; ++sample) {
            const size_t k = size_t(sample < 0 ? 0 : sample) % rows.size();
            watchedRow = rows[k];
            watchedRect = rowRects[k];
            board->GetDataCell(TZKRateGridModel::colBid, watchedRow, oldText);
            const QByteArray symbol = board->Rows()[size_t(watchedRow)].Symbol;
            TTickRec tick;
            tick.SetSymbol(symbol);
            tick.Bid = 1.0 + 0.00001 * (sample + 2); // a price the row has not shown
            tick.Ask = tick.Bid + 0.00015;
            tick.High = tick.Bid + 0.01;
            tick.Low = tick.Bid - 0.01;
            tick.Direction = 1;
            painted = false;
            const Clock::time_point sentAt = Clock::now();
            send(tick);
            QElapsedTimer limit;
            limit.start();
            while (!painted && limit.elapsed() < (sample < 0 ? 5000 : 1000))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            if (!painted) {
                app->AfterPaint = nullptr;
                state.SkipWithError("a tick did not reach the screen");
                return;
            }
            if (sample >= 0)
                millis.push_back(std::chrono::duration<double, std::milli>(paintedAt - sentAt).count());
            pumpFor(gapMs);
        }
        app->AfterPaint = nullptr;
        app->Watched = nullptr;
        state.counters["p50_ms"] = percentile(millis, 0.5);
        state.counters["p99_ms"] = percentile(millis, 0.99);
        state.counters["max_ms"] = percentile(millis, 1.0);
        state.counters["samples"] = double(millis.size());
    }
}
BENCHMARK(BM_TickToScreen)->Arg(50)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(PaintClockApplication)
