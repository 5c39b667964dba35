// libs: vlm_core
// The tick path: price messages decoded and dispatched through the store to four observers.
#include "bench/benchmain.h"
#include "terminal/core/net/tickcontainer.h"

#include <QCoreApplication>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int Symbols = 200;

QByteArray symbolName(int i)
{
    return "SYM" + QByteArray::number(i).rightJustified(3, '0');
}

QByteArray tickBytes(const QByteArray &symbol, double bid)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = bid + 0.0002;
    t.High = bid + 0.01;
    t.Low = bid - 0.01;
    t.Direction = 1;
    return t.ToBytes();
}

// An observer doing what a price list does with a tick: find its row, keep the prices.
class PriceObserver final : public TCollectionEx
{
public:
    PriceObserver() : TCollectionEx(ItemClass<TCollectionItemEx>()) {}
    void ApplyTick(const TTickRec &Tick, bool &Changed) override
    {
        QMutexLocker lock(&Mutex());
        last = Tick.Bid;
        ++count;
        Changed = true;
    }
    double last = 0;
    qint64 count = 0;
};

struct Fixture
{
    TTickContainer store;
    PriceObserver products, positions, pendings;
    TTickUpdateObserver window;
    qint64 windowTicks = 0;

    Fixture()
    {
        for (int i = 0; i < Symbols; ++i)
            store.AddSymbol(symbolName(i), symbolName(i), 0.0001, 3);
        store.AddObserver(&products);
        store.AddObserver(&positions);
        store.AddObserver(&pendings);
        window.OnTick = [this](TTickUpdateObserver *, const TTickRec &) { ++windowTicks; };
        store.AddObserver(&window);
        store.SetActive(true); // no host: the store is active, the feed stays down
    }
};

// Messages of TicksPerMessage ticks, the symbols taken in turn.
void BM_TickPath(benchmark::State &state)
{
    const int perMessage = int(state.range(0));
    Fixture f;
    QList<QByteArray> messages;
    for (int m = 0; m < Symbols; ++m) {
        QByteArray payload;
        for (int k = 0; k < perMessage; ++k)
            payload += tickBytes(symbolName((m * perMessage + k) % Symbols), 1.1 + 0.0001 * k);
        messages.append(payload);
    }
    qint64 ticks = 0;
    int next = 0;
    for (auto _ : state) {
        const QByteArray &p = messages[next];
        next = next + 1 == messages.size() ? 0 : next + 1;
        f.store.OnIPClientRecvDataX(nullptr, QString(), 0, TTickContainer::PriceCommand, p.constData(),
                                    int(p.size()));
        ticks += perMessage;
    }
    if (f.windowTicks != ticks)
        state.SkipWithError("ticks lost on the way");
    state.SetItemsProcessed(ticks);
    state.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TickPath)->Arg(1)->Arg(10)->Arg(100);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
