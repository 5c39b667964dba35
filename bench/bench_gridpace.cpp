// libs: vlm_windows
// The trade grids at scale against plain Qt on the same feed, in real time, painting included
// (offscreen platform, the grids shown):
//
//   BM_PositionsAtScale/0|1  5,000 open positions on 500 symbols (10 each), 2,000 ticks a second
//                            for VLM_BENCH_SECONDS (default 3). Arg 0: a plain QTableView over a
//                            plain QAbstractTableModel (figures in a vector, texts made by data(),
//                            dataChanged per changed row); arg 1: TZKOrderGridS. The bill list is
//                            updated by the same code for both (each tick moves the close price
//                            and profit of its symbol's ten positions).
//   BM_BoardAtScale/0|1      2,000 symbols, 20,000 ticks a second; arg 0 plain Qt, arg 1
//                            TZKRateGrid.
//   BM_TickToPaint/0|1       one visible row ticking every 5 ms for 10 s: the time from each tick
//                            to the start of the first paint of the viewport after it (a row
//                            paints in well under a millisecond). Arg 0 plain Qt, arg 1 the board.
//
// Counters: cpu_us_per_tick (CPU time of the GUI thread over the run, per tick: the feed, the
// model, the signals and every paint), paints; for BM_TickToPaint p50_ms, p99_ms, max_ms and
// min_gap_ms (the shortest time between two paints; the board's is a frame, 16.67 ms). The
// goal of the first two is grid/plain <= 1.5 (compare cpu_us_per_tick of /1 with /0).
#include "bench/benchmain.h"
#include "bench/benchproducts.h"
#include "bench/pricewalk.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/zkordergrids.h"
#include "terminal/windows/grids/zkrategrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace vlmbench;

namespace {

double runSeconds(double fallback)
{
    bool ok = false;
    const double s = qEnvironmentVariable("VLM_BENCH_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : fallback;
}

QByteArray tickSymbol(const TTickRec &t)
{
    return QByteArray(t.Symbol, qsizetype(strnlen(t.Symbol, sizeof t.Symbol)));
}

// Counts the paints of a viewport and notes when each began.
class PaintClock final : public QObject
{
public:
    explicit PaintClock(const QElapsedTimer &clock) : m_clock(clock) {}
    std::vector<qint64> starts;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            starts.push_back(m_clock.nsecsElapsed());
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

// Runs Feed(n) for the ticks due at Rate a second for Seconds, from a 1 ms timer, with the event
// loop (and so the paints) running; returns the ticks fed.
template <class Feed> qint64 runFeed(double Rate, double Seconds, Feed &&feed)
{
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 ns = clock.nsecsElapsed();
        if (ns >= qint64(Seconds * 1e9)) {
            loop.quit();
            return;
        }
        const qint64 due = qint64(double(ns) * Rate / 1e9);
        for (; sent < due; ++sent)
            feed(sent);
    });
    timer.start(1);
    loop.exec();
    QApplication::processEvents();
    return sent;
}

// ---- positions ----

constexpr int PosSymbols = 500;
constexpr int PerSymbol = 10;

struct Positions
{
    TProducts products;
    TCustBills bills{0};
    QHash<QByteArray, std::vector<int>> bySymbol;
    PriceWalk walk{PosSymbols};

    Positions()
    {
        for (int i = 0; i < PosSymbols; ++i)
            AddProduct(products, i);
        for (int k = 0; k < PerSymbol; ++k)
            for (int i = 0; i < PosSymbols; ++i) {
                TCustBillItem *b = bills.Add();
                b->BillId = "B" + QByteArray::number(k * PosSymbols + i);
                b->Symbol = symbolName(i);
                b->itype = k % 2;
                b->stype = "MO";
                b->Amount = 100000;
                b->OpenPrice = 1.0;
                b->ClosePrice = 1.0;
                b->usedMrg = 1000;
                bySymbol[b->Symbol].push_back(bills.Count() - 1);
            }
    }
    // The list's part of a tick, the same for both sides.
    TTickRec Step(qint64 n)
    {
        const TTickRec t = walk.Next(int(n % PosSymbols));
        for (const int r : bySymbol.value(tickSymbol(t))) {
            TCustBillItem *b = bills.Items(r);
            b->ClosePrice = b->itype == 0 ? t.Ask : t.Bid;
            b->MTMpl = (b->ClosePrice - b->OpenPrice) * 100000 * (b->itype == 0 ? -1 : 1);
        }
        return t;
    }
};

class PlainPositions final : public QAbstractTableModel
{
public:
    explicit PlainPositions(Positions &p) : m_p(p) {}
    int rowCount(const QModelIndex & = {}) const override { return m_p.bills.Count(); }
    int columnCount(const QModelIndex & = {}) const override { return 13; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const TCustBillItem *b = m_p.bills.Items(index.row());
        switch (index.column()) {
        case 0: return QString::fromLatin1(b->BillId);
        case 1: return QString::fromLatin1(b->Symbol);
        case 4: return QString::number(b->OpenPrice, 'f', 5);
        case 5: return QString::number(b->ClosePrice, 'f', 5);
        case 8: return QString::number(b->usedMrg, 'f', 2);
        case 9: return QString::number(b->MTMpl, 'f', 2);
        default: return {};
        }
    }
    void Apply(const TTickRec &t)
    {
        for (const int r : m_p.bySymbol.value(tickSymbol(t)))
            emit dataChanged(index(r, 5), index(r, 9));
    }

private:
    Positions &m_p;
};

void BM_PositionsAtScale(benchmark::State &state)
{
    const bool grid = state.range(0) != 0;
    const double seconds = runSeconds(3);
    constexpr double Rate = 2000;
    for (auto _ : state) {
        Positions p;
        std::unique_ptr<QTableView> plainView;
        std::unique_ptr<PlainPositions> plain;
        std::unique_ptr<TZKOrderGridS> orders;
        QTableView *view = nullptr;
        if (grid) {
            orders = std::make_unique<TZKOrderGridS>();
            orders->ApplyStandardLook();
            orders->SetProducts(&p.products);
            orders->SetBills(&p.bills);
            view = orders.get();
        } else {
            plain = std::make_unique<PlainPositions>(p);
            plainView = std::make_unique<QTableView>();
            plainView->setModel(plain.get());
            view = plainView.get();
        }
        view->resize(1000, 400);
        view->show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        PaintClock paints(clock);
        view->viewport()->installEventFilter(&paints);
        const double cpu0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const qint64 ticks = runFeed(Rate, seconds, [&](qint64 n) {
            const TTickRec t = p.Step(n);
            if (grid)
                orders->UpdateTick(t);
            else
                plain->Apply(t);
        });
        const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        state.counters["cpu_us_per_tick"] = cpu * 1e6 / double(std::max<qint64>(1, ticks));
        state.counters["cpu_share_pct"] = cpu * 100 / seconds;
        state.counters["paints"] = double(paints.starts.size());
        view->viewport()->removeEventFilter(&paints);
    }
}
BENCHMARK(BM_PositionsAtScale)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- quote board ----

class PlainBoard final : public QAbstractTableModel
{
public:
    explicit PlainBoard(const TProducts &products)
    {
        for (int i = 0; i < products.Count(); ++i) {
            m_index.insert(products.Items(i)->Symbol, i);
            m_rows.push_back({products.Items(i)->sName, 0, 0, 0});
        }
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Row &r = m_rows[size_t(index.row())];
        switch (index.column()) {
        case 1: return QString::fromLatin1(r.name);
        case 2: return QString::number(r.bid, 'f', 5);
        case 3: return r.ask == 0 ? QString() : QString::number(r.ask, 'f', 5);
        default: return {};
        }
    }
    void Apply(const TTickRec &t)
    {
        const auto it = m_index.constFind(tickSymbol(t));
        if (it == m_index.constEnd())
            return;
        Row &r = m_rows[size_t(*it)];
        r.bid = t.Bid;
        r.ask = t.Ask;
        r.direction = t.Direction;
        emit dataChanged(index(*it, 0), index(*it, 4));
    }

private:
    struct Row
    {
        QByteArray name;
        double bid, ask;
        int direction;
    };
    std::vector<Row> m_rows;
    QHash<QByteArray, int> m_index;
};

void fillBoardProducts(TProducts &products, int count)
{
    for (int i = 0; i < count; ++i)
        AddProduct(products, i);
}

struct BoardSide
{
    std::unique_ptr<PlainBoard> plain;
    std::unique_ptr<QTableView> plainView;
    std::unique_ptr<TZKRateGrid> board;
    QTableView *view = nullptr;

    BoardSide(bool grid, TProducts &products, int height)
    {
        if (grid) {
            board = std::make_unique<TZKRateGrid>();
            board->ApplyStandardLook();
            board->SetProducts(&products);
            view = board.get();
        } else {
            plain = std::make_unique<PlainBoard>(products);
            plainView = std::make_unique<QTableView>();
            plainView->setModel(plain.get());
            view = plainView.get();
        }
        view->resize(300, height);
        view->show();
        QApplication::processEvents();
    }
    void Tick(const TTickRec &t)
    {
        if (board)
            board->UpdateTick(t);
        else
            plain->Apply(t);
    }
};

void BM_BoardAtScale(benchmark::State &state)
{
    const bool grid = state.range(0) != 0;
    const double seconds = runSeconds(3);
    constexpr int Symbols = 2000;
    constexpr double Rate = 20000;
    for (auto _ : state) {
        TProducts products;
        fillBoardProducts(products, Symbols);
        BoardSide side(grid, products, 600);
        PriceWalk walk(Symbols);
        QElapsedTimer clock;
        clock.start();
        PaintClock paints(clock);
        side.view->viewport()->installEventFilter(&paints);
        const double cpu0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const qint64 ticks = runFeed(Rate, seconds, [&](qint64 n) { side.Tick(walk.Next(int(n % Symbols))); });
        const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        state.counters["cpu_us_per_tick"] = cpu * 1e6 / double(std::max<qint64>(1, ticks));
        state.counters["cpu_share_pct"] = cpu * 100 / seconds;
        state.counters["paints"] = double(paints.starts.size());
        side.view->viewport()->removeEventFilter(&paints);
    }
}
BENCHMARK(BM_BoardAtScale)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- tick to screen ----

void BM_TickToPaint(benchmark::State &state)
{
    const bool grid = state.range(0) != 0;
    const double seconds = runSeconds(10);
    for (auto _ : state) {
        TProducts products;
        fillBoardProducts(products, 20);
        BoardSide side(grid, products, 400);
        PriceWalk walk(20);
        QElapsedTimer clock;
        clock.start();
        PaintClock paints(clock);
        side.view->viewport()->installEventFilter(&paints);
        std::vector<qint64> tickTimes;
        runFeed(200, seconds, [&](qint64) {
            tickTimes.push_back(clock.nsecsElapsed());
            side.Tick(walk.Next(3));
        });
        // Every tick waits for the first paint that starts after it.
        std::vector<double> latencies;
        for (const qint64 t : tickTimes) {
            const auto p = std::lower_bound(paints.starts.begin(), paints.starts.end(), t);
            if (p != paints.starts.end())
                latencies.push_back(double(*p - t) * 1e-6);
        }
        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double q) {
            return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(q * latencies.size()))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
        state.counters["ticks"] = double(tickTimes.size());
        state.counters["unpainted"] = double(tickTimes.size() - latencies.size());
        state.counters["paints"] = double(paints.starts.size());
        // The closest two paints came: the pacing allows no two in one frame (the first paint
        // after a quiet spell is queued behind the events before it, so it may start that much
        // later than its run).
        double gap = 0;
        for (size_t i = 1; i < paints.starts.size(); ++i) {
            const double g = double(paints.starts[i] - paints.starts[i - 1]) * 1e-6;
            gap = i == 1 ? g : std::min(gap, g);
        }
        state.counters["min_gap_ms"] = gap;
        side.view->viewport()->removeEventFilter(&paints);
    }
}
BENCHMARK(BM_TickToPaint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

VLM_BENCHMARK_MAIN(QApplication)
