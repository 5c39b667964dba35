#pragma once

#include "public/collectionex.h"
#include "public/connectionsettings.h"
#include "public/symbolindex.h"
#include "public/symbolkey.h"
#include "public/tickrec.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TIPClientBase;
class TIPClientX;
class TTickContainer;
class TTickUpdateObserver;

using TTickEvent =
    std::function<void(TTickContainer *Sender, const TTickRec &Tick, bool Unchanged, const QByteArray &DSymbol)>;
using TSymbolFilterEvent = std::function<bool(const QByteArray &Symbol)>;
using TTickNotifyEvent = std::function<void(TTickUpdateObserver *Sender, const TTickRec &Tick)>;

// One symbol's latest ticks, oldest first. At most MaxTicks are kept (0 or less keeps all); the
// ticks live in a ring, so storing a tick allocates nothing once the ring is full.
class TSymbolTicks final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Symbol;  // the product symbol, matched without regard to case
    QByteArray DSymbol; // the product's feed symbol, handed to the store's tick event
    qint32 Pips = 0;
    double dUnit = 0; // the point size
    qint32 Digit = 0; // decimals derived from dUnit

    int MaxTicks = 0;

    TSymbolTicks() = default;
    Q_DISABLE_COPY_MOVE(TSymbolTicks)

    void AddTick(const TTickRec &Tick);
    void Clear();
    void Delete(int Index); // ignored when out of range
    int Count() const;
    // The tick at Index, 0 being the oldest; a zero tick when out of range.
    TTickRec Ticks(int Index) const;
    // Copies the newest tick; False (Tick untouched) when there is none.
    bool GetLastTick(TTickRec &Tick) const;

    // Guards the ticks; never held while other code runs, so it need not be re-entrant.
    QMutex &TickLock() const { return m_lock; }

    // Asks the processor to fetch the place the next tick goes to, and the lock, ahead of
    // AddTick. Only a hint; needs no lock.
    void PrefetchNextTick() const
    {
        __builtin_prefetch(&m_lock, 1);
        if (const char *slot = m_nextSlot.load(std::memory_order_relaxed)) {
            __builtin_prefetch(slot, 1);
            __builtin_prefetch(slot + sizeof(TTickRec) - 1, 1);
        }
    }

private:
    void Linearize();

    mutable QMutex m_lock;
    std::vector<TTickRec> m_ticks; // a ring of m_count ticks starting at m_head
    int m_head = 0;
    int m_count = 0;
    std::atomic<const char *> m_nextSlot{nullptr}; // where AddTick writes next; null: unknown
};

// The price feed and the tick store: receives price messages (command 401: n x 45-byte ticks)
// over its own TIPClientX, keeps the last ticks of every known symbol and hands each tick to
// the registered observers (record lists overriding ApplyTick) in registration order.
//
// Locks: the store's list lock, the observer lock and each observer's own lock (last
// registered first) are taken in that order, once for all the ticks of a price message; the
// symbol's lock is taken and released per tick, before the observers see it. All but the
// symbol's are re-entrant; everything runs on the GUI thread. Each list finds the tick's symbol
// through its own TListSymbolIndex; nothing found for one tick is kept for the next.
class TTickContainer final : public TCollectionOf<TSymbolTicks, TCollectionEx>, public TConnectionFields
{
public:
    static constexpr quint16 PriceCommand = 401;
    static constexpr int DefaultMaxTicks = 30;
    // Keep-alive periods without a message after which the feed is closed and reconnected.
    static constexpr int SilencePeriods = 2;

    TTickContainer();
    ~TTickContainer() override;

    // Its connection settings (TConnectionFields) are copied into the feed connection by
    // SetActive(true).

    int MaxTicks = DefaultMaxTicks; // handed to each new symbol
    TTickEvent OnTick;
    TSymbolFilterEvent OnSymbolFilter;

    bool Active() const { return m_active; }
    // False: no tick reaches a symbol or an observer any more, and the feed is closed.
    // True: connects the feed unless it is connected already; a failed connect is silent.
    void SetActive(bool Active);
    TIPClientX *IPClient() const { return m_ipClient.get(); }

    TSymbolTicks *AddSymbol(const QByteArray &Symbol, const QByteArray &DSymbol, double dUnit, int Pips);
    bool FindSymbol(const QByteArray &Symbol, TSymbolTicks *&SymbolTicks);
    // True when the symbol is known; the newest tick (if any) is copied into Tick.
    bool GetLastTick(const QByteArray &Symbol, TTickRec &Tick);

    void AddObserver(TCollectionEx *List);
    void RemoveObserver(TCollectionEx *List);
    void LockObservers() { m_observerLock.lock(); }
    void UnlockObservers() { m_observerLock.unlock(); }
    int ObserverCount();

    // A received feed message (the TIPClientX event).
    void OnIPClientRecvDataX(TIPClientBase *Sender, const QString &Host, int Port, quint16 Command, const char *Data,
                             int Len);
    // One tick from the wire: filtered, stamped with the local clock, stored and dispatched.
    void DispatchTick45(TTickRec Tick);
    // Hands one tick to the observers, then raises OnTick.
    virtual void DoUpdateTick(const TTickRec &Tick, bool Unchanged, const QByteArray &DSymbol);

    // The newest tick of every symbol that has one, 45 bytes each; False when the next one
    // would not fit into MaxLen bytes.
    bool WriteToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len) override;

private:
    // Symbols are added by AddSymbol only and never removed: the symbol indexes hold pointers to
    // the records, so the list's own mutating operations are not open to callers.
    using TCollectionOf<TSymbolTicks, TCollectionEx>::Add;
    using TCollectionOf<TSymbolTicks, TCollectionEx>::Insert;
    using TCollectionEx::Append;
    using TCollectionEx::Clear;
    using TCollectionEx::Delete;
    using TCollectionEx::Extract;
    using TCollectionEx::InsertItem;
    using TCollectionEx::LoadFromFile;
    using TCollectionEx::LoadFromStream;
    using TCollectionEx::Move;
    using TCollectionEx::ReadFromBuf;

    void DispatchTick45At(TTickRec Tick, qint32 Now);
    // A tick with a bid, finite prices and a symbol the filter lets through.
    bool Accepts(const TTickRec &Tick) const;
    // Under the list lock: the tick stamped with Now and stored with Symbol (its symbol's record,
    // as Lookup finds it); Symbol, or null when the store is inactive or the symbol unknown.
    TSymbolTicks *StoreTick(TTickRec &Tick, qint32 Now, TSymbolTicks *Symbol);
    // Under the observer lock: the tick handed to each observer in turn.
    // StorePosition: where the tick's symbol stands in the store, -1 when not known.
    void NotifyObservers(const TTickRec &Tick, bool Unchanged, int StorePosition = -1);
    // A dispatch walks the observers: entries are not erased until the outermost one ends.
    void BeginDispatch() { ++m_dispatchDepth; }
    void EndDispatch();
    TSymbolTicks *Lookup(const TTickRec &Tick) { return Items(m_symbols.FirstOfTick(*this, Tick)); }
    // Storing the ticks of a message, the symbol of the tick this many places further down is
    // looked up and the place its tick goes to fetched meanwhile, so that storing it does not
    // wait on memory. What was found serves when that tick is stored if the list has not changed
    // since (a handler of an earlier tick may add a symbol) and the record found still carries
    // the symbol (one may be renamed in place); else the tick is looked up again.
    static constexpr int PrefetchAhead = 4;
    struct TFoundAhead
    {
        int Position = -1;
        quint64 Generation = 0; // of the list when found
    };
    TFoundAhead PrefetchStoreOf(const char *TickBytes);
    int PositionFound(const TFoundAhead &Found, const TTickRec &Tick);
    qint32 LocalClockSeconds();

    std::unique_ptr<TIPClientX> m_ipClient;
    bool m_active = false;

    // The symbols by name, so that a tick never scans the list.
    TListSymbolIndex<TTickContainer> m_symbols;

    // Observers; an observer removed while ticks are dispatched leaves an empty entry that is
    // skipped and compacted once the outermost dispatch is over.
    QRecursiveMutex m_observerLock;
    std::vector<TCollectionEx *> m_observers;
    int m_dispatchDepth = 0;
    bool m_hasEmptyEntries = false;

    // The observers' own list locks, held for all the ticks of one price message; the innermost
    // message being dispatched (a handler may run a nested event loop that dispatches another).
    class TObserverListLocks;
    TObserverListLocks *m_heldListLocks = nullptr;

    // The local clock, refreshed from the UTC offset once per second.
    qint64 m_clockUtcSecond = -1;
    qint64 m_clockOffsetMs = 0;
};

// A record list without records whose tick hook raises OnTick (under its own lock). Each window
// that shows prices owns one and removes it from the store before it goes.
class TTickUpdateObserver final : public TCollectionEx
{
public:
    TTickUpdateObserver();
    TTickNotifyEvent OnTick;
    void ApplyTick(const TTickRec &Tick, bool &Changed) override;
};
