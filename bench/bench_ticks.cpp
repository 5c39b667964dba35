// libs: vlm_core
// The tick path: price messages as the feed connection hands them over (5-byte header, command
// 401, n x 45-byte ticks) through the tick store into the real product list, which rounds the
// prices and derives the conversion rates. Beside it, in the same run, a plain C++ loop doing
// the same work with the same results: decode, stamp, hash lookup, a 30-tick ring per symbol,
// rounding ties to even in extended precision, the rates by quotation type.
//
//   BM_TickPath/<symbols>/<ticks per message>: ticks/s of the project's path, of the plain loop,
//       and x_plain = the project's time per tick / the plain loop's.
//   BM_TickPathGrowth/<ticks per message>: 200 and 2,000 symbols side by side; growth = time per
//       tick with 2,000 symbols / time per tick with 200.
#include "bench/benchmain.h"
#include "public/symbolkey.h"
#include "terminal/core/net/ipclient.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/products.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Each side is timed by the CPU time of this thread.
double ThreadSeconds()
{
    return vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// With 10 ticks per message a batch is 5,120 ticks for each side.
constexpr int MessagesPerBatch = 512;

// ---- the product catalogue: currency pairs (majors, their inverses, crosses), then
// exchange-listed codes, in the order a broker's list would have them.

struct ProductDef
{
    QByteArray symbol;
    // As Catalogue assigns it: 1 for a currency quoted in dollars (EURUSD), 2 for the dollar
    // quoted in a currency (USDJPY), 3 for a cross without the dollar, 4 for an exchange-listed
    // code. PlainPath::Feed picks its rate formulas by this value.
    int itype = 1;
    int digit = 5;
    double unit = 0.00001;
    // Set for crosses only: ref is the quote currency against the dollar, currRef the base
    // currency. EURGBP has GBPUSD and EURUSD.
    QByteArray ref, currRef;
    double mid = 1.0;
};

// Returns exactly count products for a positive count. The symbols must stay unique, because
// PlainPath looks them up by key and keeps only the first entry for a key.
std::vector<ProductDef> Catalogue(int count)
{
    static const char *const currencies[] = {"EUR", "GBP", "AUD", "NZD", "CAD", "CHF", "JPY", "HKD", "CNH",
                                             "SGD", "SEK", "NOK", "DKK", "MXN", "ZAR", "TRY", "PLN", "HUF",
                                             "CZK", "XAU", "XAG", "INR", "KRW", "THB", "IDR", "MYR", "PHP",
                                             "TWD", "BRL", "RUB", "ILS", "AED", "SAR", "KWD"};
    const double usdValue[] = {1.09,  1.27,   0.66,  0.61,  0.74,    1.13,  0.0067,   0.128, 0.137,
                               0.74,  0.095,  0.093, 0.146, 0.058,   0.054, 0.031,    0.25,  0.0028,
                               0.044, 2030.0, 23.1,  0.012, 0.00075, 0.028, 0.000064, 0.21,  0.018,
                               0.031, 0.2,    0.011, 0.27,  0.27,    0.27,  3.25};
    static_assert(std::size(currencies) == std::size(usdValue));
    const int n = int(std::size(currencies));
    std::vector<ProductDef> out;
    auto digitsOf = [](double price) { return price >= 100 ? 2 : (price >= 10 ? 3 : 5); };
    // Callers pass 0 for digit and unit; both are derived here from the price level. USDJPY at 1 /
    // 0.0067 = 149.25 gets 2 digits and a unit of 0.01, EURUSD at 1.09 gets 5 digits and 0.00001.
    // Type 4 has 2 digits at any price.
    auto add = [&](ProductDef d) {
        d.digit = d.itype == 4 ? 2 : digitsOf(d.mid);
        d.unit = std::pow(10.0, -d.digit);
        out.push_back(d);
    };
    // The dollar pairs, then crosses and exchange-listed codes in equal shares, so that lists of
    // every size carry the same mix of work.
    for (int i = 0; i < n && int(out.size()) < count; ++i) {
        const QByteArray c = currencies[i];
        if (usdValue[i] >= 0.5)
            add({c + "USD", 1, 0, 0, {}, {}, usdValue[i]});
        else
            add({"USD" + c, 2, 0, 0, {}, {}, 1.0 / usdValue[i]});
    }
    static const char *const exchanges[] = {"SH", "SZ", "HK", "TW"};
    int cross = 0;
    // Even k adds a cross, odd k a listed code. A list of 2,000 has 34 dollar pairs and 983 of
    // each kind, within the 34 * 33 = 1,122 possible crosses; once those are used up, every k adds
    // a code.
    for (int k = 0; int(out.size()) < count; ++k) {
        const int i = cross / (n - 1);
        // Numbers the ordered pairs while skipping a currency against itself: within row i,
        // columns from i on shift by one. Cross 0 is EURGBP (i 0, j 1), cross 33 is GBPEUR (i 1, j
        // 0), cross 34 is GBPAUD (i 1, j 2).
        const int j = cross % (n - 1) < i ? cross % (n - 1) : cross % (n - 1) + 1;
        if (k % 2 == 0 && i < n) {
            ++cross;
            const QByteArray base = currencies[i];
            const QByteArray quote = currencies[j];
            add({base + quote, 3, 0, 0, quote + "USD", base + "USD", usdValue[i] / usdValue[j]});
        } else {
            // The remainder applies to k * 7 before 600000 is added, so k = 1 gives 600007. Codes
            // do not repeat while k * 7 stays below 399999, far beyond the list sizes used here.
            const QByteArray code = QByteArray::number(600000 + k * 7 % 399999).rightJustified(6, '0');
            add({exchanges[k % 4] + code, 4, 0, 0, {}, {}, 5.0 + (k * 37 % 900) / 10.0});
        }
    }
    return out;
}

// Adds the products in the order of defs, which SameResults relies on when it compares the two
// sides by position.
void AddProducts(TProducts &products, const std::vector<ProductDef> &defs)
{
    for (const ProductDef &d : defs) {
        TProductItem *p = products.Add();
        p->Symbol = d.symbol;
        p->DSymbol = d.symbol;
        p->sName = d.symbol;
        p->itype = d.itype;
        p->Digit = d.digit;
        p->dUnit = d.unit;
        p->DAmount = 100000;
        p->Pips = 3;
        p->State = 1;
        p->RefSymbol = d.ref;
        p->CurrRefSymbol = d.currRef;
    }
}

// Feed messages as the feed connection delivers them: header (command, 3 more bytes), then the
// ticks; symbols drawn in a scattered order, prices moving around each symbol's level.
std::vector<QByteArray> Messages(const std::vector<ProductDef> &defs, int perMessage, int count)
{
    std::vector<QByteArray> out;
    // A fixed seed gives the same messages in every run, so results can be compared between runs.
    quint32 seed = 12345;
    auto next = [&seed] {
        // The generator wraps modulo 2^32, where the lowest bits repeat after short periods;
        // dropping 8 bits keeps them out of the remainders taken below.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int m = 0; m < count; ++m) {
        QByteArray msg(5, '\0');
        qToLittleEndian<quint16>(TTickContainer::PriceCommand, msg.data());
        for (int k = 0; k < perMessage; ++k) {
            const ProductDef &d = defs[next() % defs.size()];
            TTickRec t;
            t.SetSymbol(d.symbol);
            // Moves the price by at most 0.1 % either way. The cast to int comes before the
            // subtraction, as an unsigned value below 1000 would wrap to a huge number.
            t.Bid = d.mid * (1.0 + (int(next() % 2001) - 1000) * 1e-6);
            t.Ask = t.Bid + d.unit * 3;
            t.High = t.Ask * 1.01;
            t.Low = t.Bid * 0.99;
            t.Time = 1700000000;
            t.Direction = qint8(int(next() % 3) - 1);
            msg += t.ToBytes();
        }
        out.push_back(msg);
    }
    return out;
}

// ---- the project's path

struct ProjectPath
{
    TTickContainer store;
    TProducts products;

    explicit ProjectPath(const std::vector<ProductDef> &defs)
    {
        AddProducts(products, defs);
        for (const ProductDef &d : defs)
            store.AddSymbol(d.symbol, d.symbol, d.unit, 3);
        store.AddObserver(&products);
        store.SetActive(true); // no host: the store takes ticks, the feed stays down
    }

    void Feed(const QByteArray &message)
    {
        // Hands the message straight to the client's receive routine, so the path is measured
        // without a socket.
        store.IPClient()->DoClientRevData(message.constData(), int(message.size()));
    }
};

// ---- the plain loop

long double PlainRound(long double v)
{
    // Follows the current rounding mode, by default ties to even: 12.5 becomes 12 and 37.5 becomes
    // 38.
    return rintl(v);
}

// Rounds to n decimals; n must be 0 to 10, the size of the table. For n = 2, 0.125 gives 0.12 and
// 0.375 gives 0.38.
double PlainRoundTo(double x, int n)
{
    static const long double scale[] = {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L};
    const long double r = PlainRound(static_cast<long double>(x) * scale[n]);
    // A small negative such as -0.001 at 2 digits rounds to minus zero; this returns plain zero
    // instead.
    if (r == 0.0L)
        return 0.0;
    return static_cast<double>(r) / static_cast<double>(scale[n]);
}

struct PlainPath
{
    struct Product
    {
        // ref and currRef are positions in products, -1 where the symbol is not in the list.
        int itype = 1, digit = 5, ref = -1, currRef = -1;
        double bid = 0, ask = 0, rate = 0, mrate = 0;
    };
    struct Ring
    {
        std::array<TTickRec, TTickContainer::DefaultMaxTicks> ticks;
        // head is the oldest tick and count the number held; the next free slot is head + count,
        // wrapped.
        int head = 0, count = 0;
    };
    std::unordered_map<quint64, int> index;
    std::vector<Product> products;
    std::vector<Ring> rings;

    explicit PlainPath(const std::vector<ProductDef> &defs) : products(defs.size()), rings(defs.size())
    {
        for (size_t i = 0; i < defs.size(); ++i)
            index.emplace(SymbolKey(defs[i].symbol.constData(), defs[i].symbol.size()), int(i));
        auto find = [this](const QByteArray &s) {
            auto it = index.find(SymbolKey(s.constData(), s.size()));
            return it == index.end() ? -1 : it->second;
        };
        // A second pass, because a reference can name any symbol and is found only once the index
        // is complete.
        for (size_t i = 0; i < defs.size(); ++i) {
            products[i].itype = defs[i].itype;
            products[i].digit = defs[i].digit;
            products[i].ref = find(defs[i].ref);
            products[i].currRef = find(defs[i].currRef);
        }
    }

    // Dollar value of one unit of the currency behind product i, from its last rounded prices: the
    // bid for type 1, the inverse of the ask for type 2. It is 0 for an unknown product, for other
    // types and before a type 1 product's first tick.
    double UsdPrice(int i) const
    {
        if (i < 0)
            return 0;
        const Product &p = products[size_t(i)];
        return p.itype == 1 ? p.bid : (p.itype == 2 ? 1.0 / (p.ask != 0 ? p.ask : 1.0) : 0.0);
    }

    // The body must be a whole number of ticks, as Messages builds it, since each step decodes a
    // full record.
    void Feed(const QByteArray &message, qint32 now)
    {
        const char *data = message.constData() + 5;
        const int len = int(message.size()) - 5;
        for (int off = 0; off < len; off += TTickRec::Size) {
            TTickRec t = TTickRec::FromBytes(data + off);
            if (t.Bid == 0 || !t.PricesFinite())
                continue;
            t.Time = now;
            const auto it = index.find(TickSymbolKey(t.Symbol));
            if (it == index.end())
                continue;
            const size_t i = size_t(it->second);
            Ring &r = rings[i];
            // In a full ring this slot is head itself, so the oldest tick is overwritten and head
            // moves on. With 30 slots, tick 31 lands in slot 0 and head becomes 1.
            r.ticks[size_t((r.head + r.count) % int(r.ticks.size()))] = t;
            if (r.count < int(r.ticks.size()))
                ++r.count;
            else
                r.head = (r.head + 1) % int(r.ticks.size());
            Product &p = products[i];
            // Bid and ask are rounded first; the rates below are computed from the rounded values.
            p.bid = PlainRoundTo(t.Bid, p.digit);
            p.ask = PlainRoundTo(t.Ask, p.digit);
            switch (p.itype) {
            case 1:
                p.rate = 1.0;
                p.mrate = PlainRoundTo((p.ask + p.bid) / 2, p.digit);
                break;
            case 2:
                // An ask of 149.28 gives 0.0067. A zero ask counts as 1 to avoid dividing by zero.
                p.rate = PlainRoundTo(1.0 / (p.ask != 0 ? p.ask : 1.0), 4);
                p.mrate = 1.0;
                break;
            case 3: {
                // Uses the reference's prices as they stand now; a later tick of the reference
                // does not refresh this cross. The result therefore depends on tick order, and
                // both sides must be fed the same sequence.
                p.rate = PlainRoundTo(UsdPrice(p.ref), 4);
                double mid = 0;
                if (p.currRef >= 0 && products[size_t(p.currRef)].itype == 1) {
                    const Product &c = products[size_t(p.currRef)];
                    mid = PlainRoundTo((c.ask + c.bid) / 2, 4);
                }
                // Rounded a second time, to the cross's own digits: a mid of 1.0857 becomes 1.09
                // for a cross with 2 digits.
                p.mrate = PlainRoundTo(mid, p.digit);
                break;
            }
            case 4:
                p.rate = 1.0;
                p.mrate = PlainRoundTo((p.ask + p.bid) / 2, p.digit);
                break;
            default: break;
            }
        }
    }
};

// Compares the doubles exactly, without a tolerance, so both sides have to round at the same
// steps. Only the latest prices and rates are checked, not the stored tick history.
bool SameResults(const ProjectPath &project, const PlainPath &plain)
{
    for (int i = 0; i < project.products.Count(); ++i) {
        const TProductItem *p = project.products.Items(i);
        const PlainPath::Product &q = plain.products[size_t(i)];
        if (p->Bid != q.bid || p->Ask != q.ask || p->Rate != q.rate || p->MRate != q.mrate)
            return false;
    }
    return true;
}

// One side-by-side measurement: a batch through the project's path, the same batch through the
// plain loop, alternating.
struct SideBySide
{
    // defs and messages come first because the members below are initialised from them.
    std::vector<ProductDef> defs;
    std::vector<QByteArray> messages;
    ProjectPath project;
    PlainPath plain;
    double projectSeconds = 0, plainSeconds = 0;
    qint64 ticks = 0;

    SideBySide(int symbols, int perMessage)
        : defs(Catalogue(symbols))
        , messages(Messages(defs, perMessage, MessagesPerBatch))
        , project(defs)
        , plain(defs)
    {
    }

    // Both sides get the same messages in the same order, and the times add up over all batches.
    void Batch()
    {
        const double t0 = ThreadSeconds();
        for (const QByteArray &m : messages)
            project.Feed(m);
        const double t1 = ThreadSeconds();
        // The clock is read once per message, so the plain loop pays for its time stamps too.
        for (const QByteArray &m : messages)
            plain.Feed(m, qint32(QDateTime::currentMSecsSinceEpoch() / 1000));
        const double t2 = ThreadSeconds();
        projectSeconds += t1 - t0;
        plainSeconds += t2 - t1;
        // Counted after the last time reading, and once per batch, as both sides handle the same
        // ticks.
        for (const QByteArray &m : messages)
            ticks += (m.size() - 5) / TTickRec::Size;
    }
};

void BM_TickPath(benchmark::State &state)
{
    SideBySide run(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const double before = run.projectSeconds;
        run.Batch();
        // Only the project's share is reported as the iteration time; the plain loop runs in the
        // same iteration but shows up in the counters alone.
        state.SetIterationTime(run.projectSeconds - before);
    }
    // Checked once after all batches, outside the measured time. Without equal results the ratio
    // would compare different work.
    if (!SameResults(run.project, run.plain))
        state.SkipWithError("the product list and the plain loop disagree");
    state.SetItemsProcessed(run.ticks);
    state.counters["ticks/s"] = double(run.ticks) / run.projectSeconds;
    state.counters["plain_ticks/s"] = double(run.ticks) / run.plainSeconds;
    state.counters["x_plain"] = run.projectSeconds / run.plainSeconds;
}
BENCHMARK(BM_TickPath)
    ->ArgNames({"symbols", "per_msg"})
    ->Args({200, 1})
    ->Args({200, 10})
    ->Args({2000, 1})
    ->Args({2000, 10})
    ->UseManualTime();

void BM_TickPathGrowth(benchmark::State &state)
{
    const int perMessage = int(state.range(0));
    SideBySide small(200, perMessage);
    SideBySide large(2000, perMessage);
    for (auto _ : state) {
        const double before = small.projectSeconds + large.projectSeconds;
        // Both sizes run in every iteration, so a change in machine speed during the run touches
        // both.
        small.Batch();
        large.Batch();
        state.SetIterationTime(small.projectSeconds + large.projectSeconds - before);
    }
    const double perTickSmall = small.projectSeconds / double(small.ticks);
    const double perTickLarge = large.projectSeconds / double(large.ticks);
    state.counters["ns/tick_200"] = perTickSmall * 1e9;
    state.counters["ns/tick_2000"] = perTickLarge * 1e9;
    // 1.0 means that the list size does not matter; 200 ns growing to 300 ns gives 1.5.
    state.counters["growth"] = perTickLarge / perTickSmall;
    // The same ratio for the plain loop, to show how much growth a bare hash lookup has on this
    // machine.
    state.counters["plain_growth"] =
        (large.plainSeconds / double(large.ticks)) / (small.plainSeconds / double(small.ticks));
}
BENCHMARK(BM_TickPathGrowth)->ArgName("per_msg")->Arg(1)->Arg(10)->UseManualTime();

// The two halves of the path alone: the store without observers, the product list's tick hook.
void BM_StoreAlone(benchmark::State &state)
{
    const std::vector<ProductDef> defs = Catalogue(int(state.range(0)));
    const std::vector<QByteArray> messages = Messages(defs, 10, MessagesPerBatch);
    ProjectPath project(defs);
    // The constructor registered the product list; without it the ticks end in the store.
    project.store.RemoveObserver(&project.products);
    qint64 ticks = 0;
    for (auto _ : state) {
        for (const QByteArray &m : messages)
            project.Feed(m);
        // The 10 must match the ticks per message asked of Messages above.
        ticks += MessagesPerBatch * 10;
    }
    state.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreAlone)->Arg(200)->Arg(2000);

void BM_ProductsAlone(benchmark::State &state)
{
    const std::vector<ProductDef> defs = Catalogue(int(state.range(0)));
    const std::vector<QByteArray> messages = Messages(defs, 10, MessagesPerBatch);
    TProducts products;
    AddProducts(products, defs);
    std::vector<TTickRec> ticks;
    for (const QByteArray &m : messages) {
        // Decoded ahead of the loop, starting after the 5-byte header, so only ApplyTick is timed.
        for (qsizetype off = 5; off < m.size(); off += TTickRec::Size)
            ticks.push_back(TTickRec::FromBytes(m.constData() + off));
    }
    qint64 count = 0;
    for (auto _ : state) {
        for (const TTickRec &t : ticks) {
            bool changed = false;
            products.ApplyTick(t, changed);
        }
        count += qint64(ticks.size());
    }
    state.counters["ticks/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProductsAlone)->Arg(200)->Arg(2000);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
