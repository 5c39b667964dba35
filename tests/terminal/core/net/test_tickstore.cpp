// The tick store: decoding of price messages, the per-symbol store, the observer chain, and the
// feed over a real socket against the scriptable peer.
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "terminal/core/net/ipclient.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/products.h"
#include "tests/support/testpeer.h"
#include "tests/support/xorshift.h"
#include "tests/terminal/core/netlogcapture.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

using vlmtest::TestPeer;

namespace {

// A 45-byte tick written field by field from the wire layout.
QByteArray tickBytes(const QByteArray &symbol, double bid, double ask = 0, qint32 time = 12345, qint8 dir = 1)
{
    QByteArray b(45, '\0');
    std::memcpy(b.data(), symbol.constData(), size_t(std::min<qsizetype>(symbol.size(), 8)));
    const double prices[4] = {bid, ask, bid + 1, bid - 1};
    for (int i = 0; i < 4; ++i) {
        quint64 bits;
        std::memcpy(&bits, &prices[i], 8);
        qToLittleEndian<quint64>(bits, b.data() + 8 + 8 * i);
    }
    qToLittleEndian<qint32>(time, b.data() + 40);
    b[44] = char(dir);
    return b;
}

// An observer that records what reaches it and can run an action on each tick.
class Recorder final : public TCollectionEx
{
public:
    explicit Recorder(QList<QByteArray> *order = nullptr, QByteArray name = {})
        : TCollectionEx(ItemClass<TCollectionItemEx>())
        , m_order(order)
        , m_name(std::move(name))
    {
    }
    void ApplyTick(const TTickRec &Tick, bool &) override
    {
        ticks.append(Tick);
        if (m_order)
            m_order->append(m_name);
        if (action)
            action(Tick);
    }
    QList<TTickRec> ticks;
    std::function<void(const TTickRec &)> action;

private:
    QList<QByteArray> *m_order;
    QByteArray m_name;
};

class Thrower final : public TCollectionEx
{
public:
    Thrower() : TCollectionEx(ItemClass<TCollectionItemEx>()) {}
    void ApplyTick(const TTickRec &, bool &) override { throw std::runtime_error("observer failed"); }
};

// True while the thread (a task of this process) sleeps in the kernel, as one blocked on a lock
// does.
bool asleep(pid_t task)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // the name in parentheses may hold anything
    return end >= 0 && end + 2 < line.size() && (line[end + 2] == 'S' || line[end + 2] == 'D');
}

class TickStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.AddSymbol("EURUSD", "EURUSD.d", 0.0001, 3);
        store.AddSymbol("XAUUSD", "GOLD", 0.01, 50);
        store.SetActive(true); // no host: the connect fails at once, the store is active anyway
    }
    void feed(const QByteArray &payload, quint16 command = TTickContainer::PriceCommand)
    {
        store.OnIPClientRecvDataX(nullptr, QString(), 0, command, payload.constData(), int(payload.size()));
    }
    int stored(const QByteArray &symbol)
    {
        TSymbolTicks *s = nullptr;
        return store.FindSymbol(symbol, s) ? s->Count() : -1;
    }

    TTickContainer store;
};

} // namespace

TEST_F(TickStoreTest, MessageLengthDecidesHowManyTicks)
{
    struct Case
    {
        const char *name;
        QByteArray payload;
        quint16 command;
        int ticks;
        int logLines;
    };
    const QByteArray one = tickBytes("EURUSD", 1.1);
    const QList<Case> cases = {
        {"45 bytes: one tick", one, 401, 1, 0},      {"90 bytes: two ticks", one + tickBytes("EURUSD", 1.2), 401, 2, 0},
        {"44 bytes: none", one.left(44), 401, 0, 1}, {"46 bytes: none", one + "x", 401, 0, 1},
        {"empty payload: ignored", {}, 401, 0, 0},   {"another command: ignored", one, 402, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSymbolTicks *s = nullptr;
        ASSERT_TRUE(store.FindSymbol("EURUSD", s));
        s->Clear();
        vlmtest::NetLogCapture log;
        feed(c.payload, c.command);
        EXPECT_EQ(s->Count(), c.ticks);
        EXPECT_EQ(log.count(QStringLiteral("TTickContainer.OnIPClientRecvDataX  Failed")), c.logLines);
        EXPECT_EQ(log.lines().size(), c.logLines);
    }
}

TEST_F(TickStoreTest, TickIsDecodedAndStampedWithTheLocalClock)
{
    Recorder rec;
    store.AddObserver(&rec);
    const QDateTime before = QDateTime::currentDateTime();
    feed(tickBytes("XAUUSD", 2300.5, 2301.25, 99, -1));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(rec.ticks.size(), 1);
    const TTickRec &t = rec.ticks[0];
    EXPECT_EQ(t.SymbolText(), "XAUUSD");
    EXPECT_EQ(t.Bid, 2300.5);
    EXPECT_EQ(t.Ask, 2301.25);
    EXPECT_EQ(t.High, 2301.5);
    EXPECT_EQ(t.Low, 2299.5);
    EXPECT_EQ(t.Direction, -1);
    // The local wall clock as Unix seconds, taken as if it were UTC; the server's 99 is gone.
    auto local = [](const QDateTime &d) { return d.toSecsSinceEpoch() + d.offsetFromUtc(); };
    EXPECT_GE(t.Time, local(before) - 1);
    EXPECT_LE(t.Time, local(after) + 1);
    TTickRec last;
    ASSERT_TRUE(store.GetLastTick("XAUUSD", last));
    EXPECT_EQ(last.Time, t.Time);
}

TEST_F(TickStoreTest, WhichTicksAreStored)
{
    struct Case
    {
        const char *name;
        QByteArray symbolOnWire;
        double bid;
        const char *storedUnder; // nullptr: stored nowhere
    };
    store.AddSymbol("ABCDEFGH", "", 0, 0);
    store.AddSymbol("LONGSYMBOL9", "", 0, 0);
    const QList<Case> cases = {
        {"exact symbol", "EURUSD", 1.1, "EURUSD"},
        {"other letter case", "eurUsd", 1.1, "EURUSD"},
        {"bid 0 is dropped", "EURUSD", 0.0, nullptr},
        {"NaN bid is dropped", "EURUSD", std::numeric_limits<double>::quiet_NaN(), nullptr},
        {"infinite bid is dropped", "EURUSD", std::numeric_limits<double>::infinity(), nullptr},
        {"unknown symbol", "GBPUSD", 1.3, nullptr},
        {"prefix of a symbol", "EURUS", 1.1, nullptr},
        {"eight characters, no NUL", "abcdefgh", 5, "ABCDEFGH"},
        {"symbol longer than a tick holds", "LONGSYMB", 5, nullptr},
    };
    Recorder rec;
    store.AddObserver(&rec);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < store.Count(); ++i)
            store.Items(i)->Clear();
        rec.ticks.clear();
        feed(tickBytes(c.symbolOnWire, c.bid));
        for (int i = 0; i < store.Count(); ++i) {
            const bool here = c.storedUnder && store.Items(i)->Symbol == c.storedUnder;
            EXPECT_EQ(store.Items(i)->Count(), here ? 1 : 0) << store.Items(i)->Symbol.constData();
        }
        EXPECT_EQ(rec.ticks.size(), c.storedUnder ? 1 : 0);
    }
}

// A long message mixing symbols with ticks that are dropped (bid 0, refused by the filter,
// unknown): every tick stored lands with its own symbol, wherever the dropped ones fall.
TEST_F(TickStoreTest, LongMessagesStoreEachTickWithItsOwnSymbol)
{
    store.AddSymbol("GBPUSD", "", 0.0001, 0);
    store.OnSymbolFilter = [](const QByteArray &symbol) { return symbol != "USDJPY"; };
    Recorder rec;
    store.AddObserver(&rec);
    const QList<QByteArray> symbols = {"EURUSD", "XAUUSD", "GBPUSD", "USDJPY", "NZDUSD", "EURUSD", "GBPUSD"};
    QByteArray message;
    QList<QByteArray> expected;
    for (int i = 0; i < 60; ++i) {
        const QByteArray &symbol = symbols[(i * 5 + i / 7) % symbols.size()];
        const double bid = i % 4 == 1 ? 0.0 : 1 + i; // every fourth tick carries no bid
        message += tickBytes(symbol, bid);
        if (bid != 0 && symbol != "USDJPY" && symbol != "NZDUSD")
            expected.append(symbol + ' ' + QByteArray::number(bid));
    }
    feed(message);
    QList<QByteArray> seen;
    for (const TTickRec &t : rec.ticks)
        seen.append(t.SymbolText() + ' ' + QByteArray::number(t.Bid));
    EXPECT_EQ(seen, expected);
    int stored = 0;
    for (int i = 0; i < store.Count(); ++i) {
        const TSymbolTicks *s = store.Items(i);
        for (int k = 0; k < s->Count(); ++k)
            EXPECT_EQ(s->Ticks(k).SymbolText(), s->Symbol) << k;
        stored += s->Count();
    }
    EXPECT_EQ(stored, expected.size());
}

// Renamed in place, a record takes the ticks of its new name at once, whether or not a tick of the
// old name comes first, in the store and in the product list alike; a tick of the old name is
// stored nowhere and reaches no product.
TEST(TickStore, RenamedSymbolTakesItsTicksWhicheverNameComesFirst)
{
    for (const bool newFirst : {true, false}) {
        SCOPED_TRACE(newFirst ? "new name first" : "old name first");
        TTickContainer store;
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        store.AddSymbol("XAUUSD", "GOLD", 0.01, 50);
        store.SetActive(true);
        TProducts products;
        for (const QByteArray symbol : {"EURUSD", "XAUUSD"}) {
            TProductItem *p = products.Add();
            p->Symbol = symbol;
            p->itype = 1;
            p->Digit = 2;
        }
        store.AddObserver(&products);
        const auto feed = [&store](const QByteArray &payload) {
            store.OnIPClientRecvDataX(nullptr, QString(), 0, TTickContainer::PriceCommand, payload.constData(),
                                      int(payload.size()));
        };
        feed(tickBytes("XAUUSD", 2000) + tickBytes("EURUSD", 1)); // both indexes built
        store.Items(1)->Symbol = "XAGUSD";                        // the store's record, not announced
        products.Items(1)->Symbol = "XAGUSD";                     // and the product's
        const QByteArray renamed = tickBytes("XAGUSD", 23), old = tickBytes("XAUUSD", 2001);
        feed(newFirst ? renamed + old : old + renamed);
        ASSERT_EQ(store.Items(1)->Count(), 2);
        EXPECT_EQ(store.Items(1)->Ticks(1).Bid, 23.0);
        TSymbolTicks *gone = nullptr;
        EXPECT_FALSE(store.FindSymbol("XAUUSD", gone));
        EXPECT_EQ(products.Items(1)->Bid, 23.0);
    }
}

// The symbols of a message's later ticks are looked up ahead, while earlier ticks are still
// being handed on; a handler may meanwhile add a symbol or rename one in place. A later tick then
// goes where its symbol stands now: the added symbol takes it, the renamed record does not.
TEST_F(TickStoreTest, LaterTicksOfAMessageFollowChangesMadeByHandlers)
{
    Recorder handler;
    std::function<void()> change;
    handler.action = [&](const TTickRec &Tick) {
        if (Tick.SymbolText() == "EURUSD" && change)
            std::exchange(change, nullptr)();
    };
    store.AddObserver(&handler);
    change = [&] { store.Items(1)->Symbol = "XAGUSD"; }; // XAUUSD renamed in place, not announced
    feed(tickBytes("EURUSD", 1) + tickBytes("XAUUSD", 2000));
    EXPECT_EQ(store.Items(1)->Count(), 0); // the old name's tick did not reach the renamed record
    change = [&] { store.AddSymbol("GBPUSD", "GBPUSD", 0.0001, 3); };
    feed(tickBytes("EURUSD", 1) + tickBytes("GBPUSD", 1.3));
    EXPECT_EQ(stored("GBPUSD"), 1);
    EXPECT_EQ(handler.ticks.size(), 3);
}

TEST_F(TickStoreTest, KeepsTheNewestThirtyTicks)
{
    for (int i = 1; i <= 31; ++i)
        feed(tickBytes("EURUSD", i));
    TSymbolTicks *s = nullptr;
    ASSERT_TRUE(store.FindSymbol("eurusd", s));
    EXPECT_EQ(s->MaxTicks, 30);
    ASSERT_EQ(s->Count(), 30);
    EXPECT_EQ(s->Ticks(0).Bid, 2); // the first tick is gone
    EXPECT_EQ(s->Ticks(29).Bid, 31);
    TTickRec last;
    ASSERT_TRUE(s->GetLastTick(last));
    EXPECT_EQ(last.Bid, 31);

    // Further ticks keep the order in the ring; deleting in the middle keeps the rest in order.
    for (int i = 32; i <= 75; ++i)
        feed(tickBytes("EURUSD", i));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(s->Ticks(i).Bid, 46 + i) << i;
    s->Delete(0);
    s->Delete(99); // ignored
    ASSERT_EQ(s->Count(), 29);
    EXPECT_EQ(s->Ticks(0).Bid, 47);
    feed(tickBytes("EURUSD", 76));
    ASSERT_EQ(s->Count(), 30);
    EXPECT_EQ(s->Ticks(0).Bid, 47);
    EXPECT_EQ(s->Ticks(29).Bid, 76);
}

TEST(TickStore, MaxTicksZeroKeepsEverything)
{
    TSymbolTicks s;
    s.Symbol = "X";
    for (int i = 1; i <= 100; ++i) {
        TTickRec t;
        t.Bid = i;
        s.AddTick(t);
    }
    EXPECT_EQ(s.Count(), 100);
    EXPECT_EQ(s.Ticks(0).Bid, 1);
    EXPECT_EQ(s.Ticks(99).Bid, 100);
}

// The symbol indexes point at the records: the list's own operations that would free or move
// one (a delete and an add leave the count as it was) are closed to callers.
template <class T>
concept ListOpen = requires(T &t)
{
    t.Delete(0);
}
|| requires(T &t)
{
    t.Add();
}
|| requires(T &t)
{
    t.Clear();
}
|| requires(T &t)
{
    t.Move(0, 1);
}
|| requires(T &t)
{
    t.Extract(0);
}
|| requires(T &t)
{
    t.ReadFromBuf(nullptr, 0, true, false);
};
static_assert(!ListOpen<TTickContainer>);
static_assert(ListOpen<TProducts>); // the check itself sees the operations where they are open

TEST_F(TickStoreTest, AddSymbolAndLastTick)
{
    TSymbolTicks *eur = nullptr;
    ASSERT_TRUE(store.FindSymbol("EURUSD", eur));
    // A known symbol comes back unchanged, whatever the letter case and values.
    EXPECT_EQ(store.AddSymbol("eurusd", "other", 1, 9), eur);
    EXPECT_EQ(eur->DSymbol, "EURUSD.d");
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(eur->Digit, 4);

    struct DigitCase
    {
        double unit;
        int digits;
    };
    int n = 0;
    for (const DigitCase &c : {DigitCase{1, 0}, DigitCase{0.1, 1}, DigitCase{0.01, 2}, DigitCase{0.001, 3},
                               DigitCase{0.0001, 4}, DigitCase{0.00001, 4}, DigitCase{0, 0}}) {
        TSymbolTicks *s = store.AddSymbol("S" + QByteArray::number(n++), "", c.unit, 0);
        EXPECT_EQ(s->Digit, c.digits) << c.unit;
        EXPECT_EQ(s->MaxTicks, 30);
    }

    // Known without ticks: True and the caller's record untouched. Unknown: False.
    TTickRec t;
    t.Bid = 42;
    EXPECT_TRUE(store.GetLastTick("EURUSD", t));
    EXPECT_EQ(t.Bid, 42);
    EXPECT_FALSE(store.GetLastTick("NOPE", t));
}

TEST_F(TickStoreTest, ObserversInOrderRegistrationOnce)
{
    QList<QByteArray> order;
    Recorder a(&order, "a"), b(&order, "b"), c(&order, "c");
    store.AddObserver(&a);
    store.AddObserver(&b);
    store.AddObserver(&a); // already registered
    store.AddObserver(&c);
    Recorder stranger;
    store.RemoveObserver(&stranger); // not registered: nothing changes
    EXPECT_EQ(store.ObserverCount(), 3);
    QList<QByteArray> events;
    store.OnTick = [&](TTickContainer *sender, const TTickRec &, bool unchanged, const QByteArray &dsym) {
        EXPECT_EQ(sender, &store);
        EXPECT_FALSE(unchanged);
        events.append(dsym);
        order.append("event");
    };
    feed(tickBytes("EURUSD", 1) + tickBytes("XAUUSD", 2));
    EXPECT_EQ(order, (QList<QByteArray>{"a", "b", "c", "event", "a", "b", "c", "event"}));
    EXPECT_EQ(events, (QList<QByteArray>{"EURUSD.d", "GOLD"}));

    store.RemoveObserver(&b);
    order.clear();
    feed(tickBytes("EURUSD", 1));
    EXPECT_EQ(order, (QList<QByteArray>{"a", "c", "event"}));
}

TEST_F(TickStoreTest, UnchangedTicksReachOnlyListsThatWantAllTicks)
{
    Recorder all, some;
    all.ReceiveAllTicks = true;
    store.AddObserver(&all);
    store.AddObserver(&some);
    TTickRec t;
    t.SetSymbol("EURUSD");
    t.Bid = 1;
    store.DoUpdateTick(t, true, "EURUSD.d");
    EXPECT_EQ(all.ticks.size(), 1);
    EXPECT_EQ(some.ticks.size(), 0);
    store.DoUpdateTick(t, false, "EURUSD.d");
    EXPECT_EQ(all.ticks.size(), 2);
    EXPECT_EQ(some.ticks.size(), 1);
}

TEST_F(TickStoreTest, ThrowingObserverIsLoggedAndTheNextIsCalled)
{
    Thrower bad;
    Recorder after;
    store.AddObserver(&bad);
    store.AddObserver(&after);
    vlmtest::NetLogCapture log;
    feed(tickBytes("EURUSD", 1) + tickBytes("EURUSD", 2));
    EXPECT_EQ(after.ticks.size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("!!! Except TTickContainer.DoUpdateTick  ")), 2);
    EXPECT_TRUE(log.lines().value(0).endsWith(QStringLiteral("Thrower"))) << log.lines().value(0).toStdString();
}

// A window closed inside another observer's handler: its observer is removed (and freed) while
// the store walks the list. It is never called again and nothing reads past the list.
TEST_F(TickStoreTest, ObserverRemovedDuringDispatch)
{
    QList<QByteArray> order;
    Recorder first(&order, "first");
    auto victim = std::make_unique<Recorder>(&order, "victim");
    Recorder last(&order, "last");
    store.AddObserver(&first);
    store.AddObserver(victim.get());
    store.AddObserver(&last);
    first.action = [&](const TTickRec &) {
        if (victim) {
            store.RemoveObserver(victim.get());
            victim.reset();
        }
    };
    feed(tickBytes("EURUSD", 1) + tickBytes("EURUSD", 2));
    EXPECT_EQ(order, (QList<QByteArray>{"first", "last", "first", "last"}));
    EXPECT_EQ(store.ObserverCount(), 2);
}

// A price message holds every observer's own lock until its last tick; one removed meanwhile
// gets its lock back at once, since it may be destroyed right after (as above).
TEST_F(TickStoreTest, RemovedObserverIsUnlockedAtOnce)
{
    Recorder first, victim, last;
    store.AddObserver(&first);
    store.AddObserver(&victim);
    store.AddObserver(&last);
    auto freeElsewhere = [](QRecursiveMutex &lock) {
        bool got = false;
        std::thread t([&] {
            got = lock.tryLock();
            if (got)
                lock.unlock();
        });
        t.join();
        return got;
    };
    QList<bool> victimFree, lastFree;
    first.action = [&](const TTickRec &) {
        victimFree.append(freeElsewhere(victim.Mutex()));
        lastFree.append(freeElsewhere(last.Mutex()));
        store.RemoveObserver(&victim);
        victimFree.append(freeElsewhere(victim.Mutex()));
    };
    feed(tickBytes("EURUSD", 1) + tickBytes("EURUSD", 2));
    EXPECT_EQ(victimFree, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(lastFree, (QList<bool>{false, false}));
    EXPECT_EQ(victim.ticks.size(), 0);
    EXPECT_EQ(last.ticks.size(), 2);
    EXPECT_TRUE(freeElsewhere(first.Mutex()) && freeElsewhere(last.Mutex()));
}

TEST_F(TickStoreTest, ObserverRemovingItselfAndAddingAnother)
{
    QList<QByteArray> order;
    Recorder self(&order, "self"), newcomer(&order, "newcomer"), tail(&order, "tail");
    store.AddObserver(&self);
    store.AddObserver(&tail);
    self.action = [&](const TTickRec &) {
        store.RemoveObserver(&self);
        store.AddObserver(&newcomer); // waits for the next tick
    };
    feed(tickBytes("EURUSD", 1));
    EXPECT_EQ(order, (QList<QByteArray>{"self", "tail"}));
    order.clear();
    feed(tickBytes("EURUSD", 2));
    EXPECT_EQ(order, (QList<QByteArray>{"tail", "newcomer"}));
}

// A price message holds the lock of every observer registered when it came in and hands them
// the ticks through ApplyHeldTick, with the place of the tick's symbol in the store; one
// registered during the message gets the rest of its ticks through ApplyTick, which takes its
// own lock, and is held from the next message on.
TEST_F(TickStoreTest, ObserverRegisteredDuringAMessageTakesItsOwnLock)
{
    class Hooks final : public TCollectionEx
    {
    public:
        Hooks() : TCollectionEx(ItemClass<TCollectionItemEx>()) {}
        void ApplyTick(const TTickRec &, bool &) override { seen += "plain "; }
        void ApplyHeldTick(const TTickRec &, int StorePosition, bool &) override
        {
            seen += "held:" + QByteArray::number(StorePosition) + " ";
        }
        QByteArray seen;
    } early, late;
    Recorder registrar;
    registrar.action = [&](const TTickRec &) { store.AddObserver(&late); };
    store.AddObserver(&registrar);
    store.AddObserver(&early);
    feed(tickBytes("EURUSD", 1) + tickBytes("XAUUSD", 2));
    EXPECT_EQ(early.seen, "held:0 held:1 ");
    EXPECT_EQ(late.seen, "plain ");
    late.seen.clear();
    feed(tickBytes("XAUUSD", 3));
    EXPECT_EQ(late.seen, "held:1 ");
}

// Switching the feed off inside a handler stops delivery at once: to the observers after it and
// to the rest of the message being processed.
TEST_F(TickStoreTest, SwitchingOffStopsDeliveryAtOnce)
{
    QList<QByteArray> order;
    Recorder a(&order, "a"), b(&order, "b");
    store.AddObserver(&a);
    store.AddObserver(&b);
    int events = 0;
    store.OnTick = [&](TTickContainer *, const TTickRec &, bool, const QByteArray &) { ++events; };
    a.action = [&](const TTickRec &) { store.SetActive(false); };
    feed(tickBytes("EURUSD", 1) + tickBytes("EURUSD", 2) + tickBytes("XAUUSD", 3));
    EXPECT_EQ(order, QList<QByteArray>{"a"});
    EXPECT_EQ(events, 0);
    EXPECT_EQ(stored("EURUSD"), 1);
    EXPECT_EQ(stored("XAUUSD"), 0);
    EXPECT_FALSE(store.Active());
}

TEST_F(TickStoreTest, SymbolFilterCanDropTicks)
{
    QList<QByteArray> asked;
    store.OnSymbolFilter = [&](const QByteArray &symbol) {
        asked.append(symbol);
        return symbol != "XAUUSD";
    };
    feed(tickBytes("EURUSD", 1) + tickBytes("XAUUSD", 2) + tickBytes("EURUSD", 0));
    EXPECT_EQ(asked, (QList<QByteArray>{"EURUSD", "XAUUSD"})); // bid 0 goes before the filter
    EXPECT_EQ(stored("EURUSD"), 1);
    EXPECT_EQ(stored("XAUUSD"), 0);
}

// While an observer runs, the store's list lock and the observer lock are held and the
// symbol's lock is free again; a tick observer's handler runs under its own lock.
TEST_F(TickStoreTest, LocksHeldWhileObserversRun)
{
    TSymbolTicks *eur = nullptr;
    ASSERT_TRUE(store.FindSymbol("EURUSD", eur));
    struct Seen
    {
        bool list = false, symbol = false, observers = false, own = false;
    } seen;
    auto heldElsewhere = [](auto lockable) {
        bool got = false;
        std::thread t([&] {
            got = lockable->tryLock();
            if (got)
                lockable->unlock();
        });
        t.join();
        return !got;
    };
    TTickUpdateObserver obs;
    std::atomic<bool> registered{false};
    std::atomic<pid_t> registrarTask{0};
    std::thread registrar;
    obs.OnTick = [&](TTickUpdateObserver *sender, const TTickRec &tick) {
        EXPECT_EQ(sender, &obs);
        EXPECT_EQ(tick.SymbolText(), "EURUSD");
        seen.list = heldElsewhere(&store.Mutex());
        seen.symbol = heldElsewhere(&eur->TickLock());
        seen.own = heldElsewhere(&obs.Mutex());
        // The observer lock: another thread asking for it has to block until the dispatch ends.
        // It either takes the lock, which it must not while the dispatch runs, or falls asleep
        // in it; nothing else puts it to sleep between its start and the lock.
        registrar = std::thread([&] {
            registrarTask = ::gettid();
            store.LockObservers();
            registered = true;
            store.UnlockObservers();
        });
        while (!registered && !(registrarTask != 0 && asleep(registrarTask)))
            std::this_thread::yield();
        seen.observers = !registered;
        Recorder other;
        store.RemoveObserver(&other); // the same thread may take the observer lock again
    };
    store.AddObserver(&obs);
    feed(tickBytes("EURUSD", 1));
    registrar.join();
    EXPECT_TRUE(registered);
    EXPECT_TRUE(seen.list);
    EXPECT_FALSE(seen.symbol);
    EXPECT_TRUE(seen.observers);
    EXPECT_TRUE(seen.own);
}

TEST_F(TickStoreTest, WriteToBufWritesTheNewestTickOfEachSymbol)
{
    store.AddSymbol("NOTICKS", "", 0, 0);
    feed(tickBytes("EURUSD", 1) + tickBytes("EURUSD", 2) + tickBytes("XAUUSD", 3));
    QByteArray buf(200, 'z');
    qsizetype len = -1;
    ASSERT_TRUE(store.WriteToBuf(buf.data(), 90, len));
    ASSERT_EQ(len, 90);
    const TTickRec first = TTickRec::FromBytes(buf.constData());
    const TTickRec second = TTickRec::FromBytes(buf.constData() + 45);
    EXPECT_EQ(first.SymbolText(), "EURUSD");
    EXPECT_EQ(first.Bid, 2);
    EXPECT_EQ(second.SymbolText(), "XAUUSD");
    EXPECT_EQ(buf[90], 'z');
    EXPECT_FALSE(store.WriteToBuf(buf.data(), 89, len));
    EXPECT_EQ(len, 45);
}

// The product list keeps, for each symbol of a store, the product that the symbol's ticks go
// to. Through every change of the product list (renames in place announced or not) and of the
// stores' symbols, with two stores feeding the list, each tick the store hands on must reach the
// product that the list's own tick hook finds: a twin list, changed alike, gets the same ticks
// through ApplyTick.
TEST(TickStore, TicksReachTheProductOfTheirSymbolThroughChangesOfEitherList)
{
    const QByteArray pool[] = {"EURUSD", "eurusd", "GBPUSD", "XAUUSD", "USDJPY", "AUDUSD"};
    TProducts products, twin;
    Recorder handedOn; // registered first: sees what the store hands on
    TTickContainer stores[2];
    for (TTickContainer &store : stores) {
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        store.AddSymbol("GBPUSD", "GBPUSD", 0.0001, 3);
        store.SetActive(true);
        store.AddObserver(&handedOn);
        store.AddObserver(&products);
    }
    auto setUp = [](TProductItem *p, const QByteArray &symbol) {
        p->Symbol = symbol;
        p->itype = 1;
        p->Digit = 4;
    };
    vlmtest::XorShift next(0x9E3779B97F4A7C15ull);
    int reached = 0;
    for (int step = 0; step < 3000; ++step) {
        const QByteArray &symbol = pool[next() % std::size(pool)];
        const quint64 n = quint64(products.Count());
        const int at = int(next() % (n + 1)); // a position, or Count()
        const int to = int(next() % (n + 1));
        TTickContainer &store = stores[next() % 2];
        const quint64 change = next() % 8;
        for (TProducts *list : {&products, &twin}) {
            switch (change) {
            case 0: setUp(list->Add(), symbol); break;
            case 1: setUp(list->Insert(at), symbol); break;
            case 2:
                if (at < int(n))
                    list->Delete(at);
                break;
            case 3:
                if (at < int(n) && to < int(n))
                    list->Move(at, to);
                break;
            case 4:
                if (at < int(n)) {
                    list->Items(at)->Symbol = symbol;
                    list->Changed();
                }
                break;
            case 5:
                if (at < int(n))
                    list->Items(at)->Symbol = symbol; // unannounced
                break;
            default: break;
            }
        }
        if (change == 6)
            store.AddSymbol(symbol, symbol, 0.0001, 3);
        else if (change == 7)
            store.Items(int(next() % quint64(store.Count())))->Symbol = symbol; // renamed in place

        // One message of three ticks.
        handedOn.ticks.clear();
        QByteArray message;
        for (int k = 0; k < 3; ++k) {
            const double bid = 1.0 + (step * 3 + k) * 0.0001;
            message += tickBytes(pool[next() % std::size(pool)], bid, bid);
        }
        store.OnIPClientRecvDataX(nullptr, QString(), 0, TTickContainer::PriceCommand, message.constData(),
                                  int(message.size()));
        for (const TTickRec &tick : handedOn.ticks) {
            bool changed = false;
            twin.ApplyTick(tick, changed);
        }
        for (int i = 0; i < products.Count(); ++i) {
            ASSERT_EQ(products.Items(i)->Bid, twin.Items(i)->Bid) << "step " << step << ", product " << i;
            reached += products.Items(i)->Bid == RoundTo(1.0 + step * 3 * 0.0001, 4);
        }
    }
    EXPECT_GT(reached, 500); // many first ticks of a message reached a product
}

// A store fed by the scriptable peer over a socket on 127.0.0.1, with the bids its observer saw.
struct FeedRig
{
    TestPeer peer;
    TTickContainer store;
    TTickUpdateObserver obs;
    QList<double> bids;

    // Listens, connects the store with the given keep-alive period and watches EURUSD.
    bool Start(int KeepAliveMs)
    {
        if (!peer.listen())
            return false;
        peer.setPacked(true);
        store.RemoteHost = QStringLiteral("127.0.0.1");
        store.RemotePort = peer.port();
        store.IPClient()->SetKeepAliveInterval(KeepAliveMs);
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        obs.OnTick = [this](TTickUpdateObserver *, const TTickRec &t) { bids.append(t.Bid); };
        store.AddObserver(&obs);
        store.SetActive(true);
        return store.IPClient()->Connected();
    }
};

// The feed end to end: packed price messages over a socket on 127.0.0.1, reconnect after a drop.
TEST(TickFeed, ReceivesPackedPriceMessagesAndReconnects)
{
    FeedRig rig;
    ASSERT_TRUE(rig.Start(100));
    TestPeer &peer = rig.peer;
    TTickContainer &store = rig.store;
    QList<double> &bids = rig.bids;
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.connectionCount() == 1; }));

    peer.sendPrice(401, tickBytes("EURUSD", 1.5) + tickBytes("eurusd", 1.6));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return bids.size() == 2; }));
    EXPECT_EQ(bids, (QList<double>{1.5, 1.6}));

    peer.dropConnections();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.acceptedCount() == 2 && peer.connectionCount() == 1; }, 2000));
    peer.sendPrice(401, tickBytes("EURUSD", 1.7));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return bids.size() == 3; }));
    EXPECT_EQ(bids.last(), 1.7);

    store.SetActive(false);
    EXPECT_FALSE(store.IPClient()->Connected());
    EXPECT_FALSE(store.Active());
}

// Frozen prices are noticed: a feed that sends nothing for two keep-alive periods is closed and
// reconnected, and the prices of the new connection arrive.
TEST(TickFeed, SilentFeedIsClosedAndReconnected)
{
    FeedRig rig;
    ASSERT_TRUE(rig.Start(40));
    TestPeer &peer = rig.peer;
    TTickContainer &store = rig.store;
    QList<double> &bids = rig.bids;
    ASSERT_TRUE(TestPeer::waitUntil([&] { return peer.acceptedCount() >= 2 && peer.connectionCount() == 1; }));
    peer.sendPrice(401, tickBytes("EURUSD", 1.7));
    ASSERT_TRUE(TestPeer::waitUntil([&] { return bids.size() == 1; }));
    EXPECT_EQ(bids.last(), 1.7);
    store.SetActive(false);
}
