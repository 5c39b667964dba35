// libs: vlm_windows
// The quote board under a price stream, on the offscreen platform.
//
//   BM_UpdateTick/0    one tick into a board of 200 rows (model update and change signal; the
//                      board is not shown, so nothing is painted), side by side with a bare Qt
//                      table model behind a table view doing the same (find the row, store the
//                      figures, signal the changed cells), in alternating batches on the same
//                      ticks. Counters: board_ns and bare_ns per tick (thread CPU time) and
//                      ratio = board_ns / bare_ns.
//   BM_UpdateTick/1    the same with what the user sees: both shown with 30 visible rows, the
//                      ticks on the visible rows, and each tick's row painted before the next
//                      tick (the model's work, the change signal and the row's paint).
//   BM_PaintBoard      one full repaint of a board showing 30 rows.
//   BM_TickStream      200 symbols at 5,000 ticks per second for 10 seconds through the real tick
//                      path (tick store -> product list -> window observer -> board), with the
//                      event loop running: a 1 ms feed timer dispatches the ticks that are due,
//                      the board repaints as Qt schedules it. Arg 0 runs the path without a
//                      board, arg 1 with a board that is not shown (rows and change signals
//                      only), arg 2 with a shown board of 30 visible rows. Counters:
//                        cpu_us_per_tick    process CPU time of the whole run per tick
//                        grid_us_per_tick   CPU time inside TZKRateGrid::UpdateTick per tick
//                                           (one tick in 16 is timed)
//                        paints             repaints of the board's cells
//                        probe_late_*_ms    lateness of a 10 ms timer (p50, p99, max)
//                        queued_max_ms      longest wait of a queued call posted every 10 ms
//                      The board's share of CPU per tick is cpu_us_per_tick(arg 2) minus
//                      cpu_us_per_tick(arg 0); arg 1 splits it into rows and painting.
//
// VLM_BENCH_SECONDS shortens or lengthens the stream (default 10).
#include "bench/benchmain.h"
#include "bench/benchproducts.h"
#include "bench/pacedfeed.h"
#include "bench/pricewalk.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/zkrategrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace vlmbench;

namespace {

constexpr int Symbols = 200;
constexpr int TicksPerSecond = 5000;

void fillProducts(TProducts &products)
{
    for (int i = 0; i < Symbols; ++i)
        AddProduct(products, i)->itype = 1;
}

// The plain Qt way of a quote table: the figures in a row vector, the symbols in a hash, the
// texts made when the view asks for them.
class BareQuoteModel final : public QAbstractTableModel
{
public:
    explicit BareQuoteModel(const TProducts &products)
    {
        for (int i = 0; i < products.Count(); ++i) {
            const TProductItem *p = products.Items(i);
            m_index.insert(p->Symbol, int(m_rows.size()));
            m_rows.push_back({p->sName, p->PriceDigits(), 0, 0, 0, 0});
        }
    }

    int rowCount(const QModelIndex & = QModelIndex()) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Row &r = m_rows[size_t(index.row())];
        switch (index.column()) {
        case 1: return QString::fromLatin1(r.name);
        case 2: return QString::number(r.bid, 'f', r.digits);
        case 3: return r.ask == 0 ? QString() : QString::number(r.ask, 'f', r.digits);
        default: return {};
        }
    }

    void Apply(const TTickRec &tick)
    {
        const auto it = m_index.constFind(
            QByteArray::fromRawData(tick.Symbol, qsizetype(strnlen(tick.Symbol, sizeof tick.Symbol))));
        if (it == m_index.constEnd())
            return;
        Row &r = m_rows[size_t(*it)];
        r.bid = tick.Bid;
        r.ask = tick.Ask;
        r.direction = tick.Direction;
        r.flicker = 1200;
        emit dataChanged(index(*it, 0), index(*it, 4));
    }

private:
    struct Row
    {
        QByteArray name;
        int digits;
        double bid, ask;
        int direction, flicker;
    };
    std::vector<Row> m_rows;
    QHash<QByteArray, int> m_index;
};

void BM_UpdateTick(benchmark::State &state)
{
    const bool painted = state.range(0) != 0;
    constexpr int VisibleRows = 30;
    TProducts products;
    fillProducts(products);
    TZKRateGrid board;
    board.ApplyStandardLook();
    board.SetProducts(&products);
    board.ApplyTitles();
    BareQuoteModel bare(products);
    QTableView bareView;
    bareView.setModel(&bare);
    if (painted) {
        // The same size of window, rows and columns, so that both paint the same area.
        for (QTableView *view : {static_cast<QTableView *>(&board), &bareView}) {
            view->resize(300, VisibleRows * 30 + 18);
            view->show();
        }
        bareView.verticalHeader()->setDefaultSectionSize(board.rowHeight(0));
        bareView.verticalHeader()->hide();
        for (int c = 0; c < bare.columnCount(); ++c)
            bareView.setColumnWidth(c, board.columnWidth(c));
        QCoreApplication::processEvents();
    }
    PriceWalk walk(Symbols);
    std::vector<TTickRec> ticks;
    std::vector<int> tickRows; // the row of each tick: the products' order
    for (int i = 0; i < 4096; ++i) {
        tickRows.push_back(painted ? (i * 7) % VisibleRows : (i * 7) % Symbols);
        ticks.push_back(walk.Next(tickRows.back()));
    }
    // The rectangle of each tick's row in either view (the rows are in product order in both).
    const auto rowRect = [](const QTableView &view, int row) {
        const QAbstractItemModel *m = view.model();
        return view.visualRect(m->index(row, 0)).united(view.visualRect(m->index(row, m->columnCount() - 1)));
    };
    std::vector<QRect> boardRows, bareRows;
    for (int row = 0; row < VisibleRows; ++row) {
        boardRows.push_back(rowRect(board, row));
        bareRows.push_back(rowRect(bareView, row));
    }
    constexpr int Batch = 512;
    size_t n = 0;
    double boardSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < Batch; ++i) {
            const size_t k = (n + size_t(i)) & 4095;
            board.UpdateTick(ticks[k]);
            if (painted)
                board.viewport()->repaint(boardRows[size_t(tickRows[k])]);
        }
        const double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < Batch; ++i) {
            const size_t k = (n + size_t(i)) & 4095;
            bare.Apply(ticks[k]);
            if (painted)
                bareView.viewport()->repaint(bareRows[size_t(tickRows[k])]);
        }
        const double t2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        boardSeconds += t1 - t0;
        bareSeconds += t2 - t1;
        n += Batch;
        if (painted) {
            state.PauseTiming();
            QCoreApplication::processEvents(); // the updates the change signals asked for
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * Batch);
    const double ticksRun = double(state.iterations()) * Batch;
    state.counters["board_ns"] = boardSeconds * 1e9 / ticksRun;
    state.counters["bare_ns"] = bareSeconds * 1e9 / ticksRun;
    state.counters["ratio"] = bareSeconds > 0 ? boardSeconds / bareSeconds : 0;
}
BENCHMARK(BM_UpdateTick)->Arg(0)->Arg(1);

// One full repaint of a shown board of 30 visible rows with prices in every row (arg 1: all
// price cells inverted, arg 0: aged).
void BM_PaintBoard(benchmark::State &state)
{
    TProducts products;
    fillProducts(products);
    TZKRateGrid board;
    board.ApplyStandardLook();
    board.SetProducts(&products);
    board.ApplyTitles();
    board.resize(300, 30 * 30 + 18);
    board.show();
    QCoreApplication::processEvents();
    PriceWalk walk(Symbols);
    for (int i = 0; i < Symbols; ++i)
        board.UpdateTick(walk.Next(i));
    if (state.range(0) == 0) {
        board.OnFlickerTimer();
        board.OnFlickerTimer();
    }
    QCoreApplication::processEvents();
    for (auto _ : state)
        board.viewport()->repaint();
    state.counters["cells"] = 30 * TZKRateGridModel::ColumnCount;
}
BENCHMARK(BM_PaintBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Counts the paint events of the board's cells.
class PaintCounter final : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_TickStream(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const double seconds =
        qEnvironmentVariableIsSet("VLM_BENCH_SECONDS") ? qEnvironmentVariable("VLM_BENCH_SECONDS").toDouble() : 10.0;
    for (auto _ : state) {
        TTickContainer store;
        TProducts products;
        fillProducts(products);
        for (int i = 0; i < Symbols; ++i)
            store.AddSymbol(symbolName(i), symbolName(i), 0.00001, 15);
        store.AddObserver(&products);
        TTickUpdateObserver observer;
        store.AddObserver(&observer);
        store.SetActive(true); // no host: the store dispatches, the feed stays down

        std::unique_ptr<TZKRateGrid> board;
        PaintCounter counter;
        double gridCpu = 0;
        qint64 delivered = 0;
        if (mode > 0) {
            board = std::make_unique<TZKRateGrid>();
            board->ApplyStandardLook();
            board->SetProducts(&products);
            board->ApplyTitles();
            board->resize(300, 30 * 30 + 18); // 30 rows on screen
            board->viewport()->installEventFilter(&counter);
            if (mode == 2)
                board->show();
        }
        qint64 timed = 0;
        observer.OnTick = [&](TTickUpdateObserver *, const TTickRec &tick) {
            ++delivered;
            if (!board)
                return;
            // Reading the thread's CPU clock is a system call of its own: time one tick in 16.
            if ((delivered & 15) != 0) {
                board->UpdateTick(tick);
                return;
            }
            const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            board->UpdateTick(tick);
            gridCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
            ++timed;
        };
        QCoreApplication::processEvents();

        // What one reading of the thread clock adds to a timed section.
        double clockCost = 0;
        {
            const int n = 2000;
            const double c0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(cpuSeconds(CLOCK_THREAD_CPUTIME_ID));
            clockCost = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) / n;
        }

        QEventLoop loop;
        PacedFeed feed(store, Symbols, TicksPerSecond, seconds, loop);

        // Responsiveness: a 10 ms timer's lateness, and the wait of a queued call.
        LatenessProbe probe;

        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        probe.Start();
        feed.Start();
        loop.exec();
        feed.Stop();
        probe.Stop();
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        QCoreApplication::processEvents();

        state.counters["ticks"] = double(delivered);
        state.counters["cpu_us_per_tick"] = delivered ? cpu * 1e6 / double(delivered) : 0;
        state.counters["grid_us_per_tick"] = timed ? gridCpu * 1e6 / double(timed) - clockCost * 1e6 : 0;
        state.counters["cpu_share"] = cpu / seconds;
        state.counters["paints"] = counter.paints;
        state.counters["probe_late_p50_ms"] = percentile(probe.Lateness(), 0.5);
        state.counters["probe_late_p99_ms"] = percentile(probe.Lateness(), 0.99);
        state.counters["probe_late_max_ms"] = percentile(probe.Lateness(), 1.0);
        state.counters["queued_max_ms"] = probe.QueuedMaxMs();
        store.RemoveObserver(&observer);
        store.RemoveObserver(&products);
    }
}
BENCHMARK(BM_TickStream)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
