#include "terminal/core/net/tickcontainer.h"

#include "public/log.h"
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "terminal/core/net/ipclient.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <exception>

// ---------------------------------------------------------------------------------------------
// TSymbolTicks

VLM_DEFINE_FIELDS(TSymbolTicks, TCollectionItemEx, VLM_FIELD(Symbol), VLM_FIELD(DSymbol), VLM_FIELD(Pips),
                  VLM_FIELD(dUnit), VLM_FIELD(Digit))

int TSymbolTicks::Count() const
{
    QMutexLocker lock(&m_lock);
    return m_count;
}

void TSymbolTicks::AddTick(const TTickRec &Tick)
{
    QMutexLocker lock(&m_lock);
    if (MaxTicks <= 0) {
        Linearize();
        m_ticks.push_back(Tick);
        ++m_count;
        m_nextSlot.store(nullptr, std::memory_order_relaxed);
        return;
    }
    if (m_ticks.size() != size_t(MaxTicks)) {
        // First tick, or MaxTicks changed: lay the ring out anew with the newest ticks.
        Linearize();
        if (m_count > MaxTicks) {
            m_ticks.erase(m_ticks.begin(), m_ticks.begin() + (m_count - MaxTicks));
            m_count = MaxTicks;
        }
        m_ticks.resize(size_t(MaxTicks));
    }
    // Wrapped by comparison: a division per tick would cost more than the rest of the store.
    if (m_count < MaxTicks) {
        int slot = m_head + m_count;
        if (slot >= MaxTicks)
            slot -= MaxTicks;
        m_ticks[size_t(slot)] = Tick;
        ++m_count;
    } else {
        // Full: the newest tick takes the place of the oldest.
        m_ticks[size_t(m_head)] = Tick;
        if (++m_head == MaxTicks)
            m_head = 0;
    }
    int next = m_head + m_count;
    if (next >= MaxTicks)
        next -= MaxTicks;
    m_nextSlot.store(reinterpret_cast<const char *>(&m_ticks[size_t(next)]), std::memory_order_relaxed);
}

// Puts the ring in order (oldest at index 0) and drops unused places.
void TSymbolTicks::Linearize()
{
    if (m_head != 0)
        std::rotate(m_ticks.begin(), m_ticks.begin() + m_head, m_ticks.end());
    m_head = 0;
    m_ticks.resize(size_t(m_count));
}

void TSymbolTicks::Clear()
{
    QMutexLocker lock(&m_lock);
    m_nextSlot.store(nullptr, std::memory_order_relaxed);
    m_ticks.clear();
    m_head = 0;
    m_count = 0;
}

void TSymbolTicks::Delete(int Index)
{
    QMutexLocker lock(&m_lock);
    if (Index < 0 || Index >= m_count)
        return;
    Linearize();
    m_ticks.erase(m_ticks.begin() + Index);
    m_nextSlot.store(nullptr, std::memory_order_relaxed);
    --m_count;
}

TTickRec TSymbolTicks::Ticks(int Index) const
{
    QMutexLocker lock(&m_lock);
    if (Index < 0 || Index >= m_count)
        return TTickRec();
    return m_ticks[(size_t(m_head) + size_t(Index)) % m_ticks.size()];
}

bool TSymbolTicks::GetLastTick(TTickRec &Tick) const
{
    QMutexLocker lock(&m_lock);
    if (m_count == 0)
        return false;
    Tick = m_ticks[(size_t(m_head) + size_t(m_count) - 1) % m_ticks.size()];
    return true;
}

// ---------------------------------------------------------------------------------------------
// TTickContainer

// The own list lock of every observer registered when a price message comes in, held until its
// last tick has been handed over: each observer gets its ticks through ApplyHeldTick and takes no
// lock of its own per tick. They are taken last registered first: a list registers after the lists it reads
// and takes its own lock before theirs (positions before products, summaries before positions),
// so the order is the one every list keeps. An observer removed meanwhile has its lock released
// at once, since it may be destroyed right after. Lives inside the observer lock.
class TTickContainer::TObserverListLocks
{
public:
    explicit TObserverListLocks(TTickContainer &Store) : m_store(Store), m_outer(Store.m_heldListLocks)
    {
        m_store.BeginDispatch(); // the indexes below stay those of m_observers
        m_locks.resize(qsizetype(m_store.m_observers.size()), nullptr);
        for (qsizetype i = m_locks.size(); i-- > 0;) {
            if (TCollectionEx *observer = m_store.m_observers[size_t(i)]) {
                m_locks[i] = &observer->Mutex();
                m_locks[i]->lock();
            }
        }
        m_store.m_heldListLocks = this;
    }
    ~TObserverListLocks()
    {
        for (QRecursiveMutex *lock : m_locks) {
            if (lock)
                lock->unlock();
        }
        m_store.m_heldListLocks = m_outer;
        m_store.EndDispatch();
    }
    Q_DISABLE_COPY_MOVE(TObserverListLocks)

    // True when this message holds the lock of the observer at Index (one registered since the
    // message began, or removed meanwhile, is not held).
    bool Holds(size_t Index) const { return Index < size_t(m_locks.size()) && m_locks[qsizetype(Index)]; }

    // The observer at Index leaves: every message being dispatched lets go of its lock.
    void Release(size_t Index)
    {
        for (TObserverListLocks *held = this; held; held = held->m_outer) {
            if (held->Holds(Index)) {
                held->m_locks[qsizetype(Index)]->unlock();
                held->m_locks[qsizetype(Index)] = nullptr;
            }
        }
    }

private:
    TTickContainer &m_store;
    TObserverListLocks *m_outer;
    // By observer index; null: not held. Kept in place for the lists a terminal registers: a
    // message then allocates nothing.
    QVarLengthArray<QRecursiveMutex *, 16> m_locks;
};

TTickContainer::TTickContainer() : m_ipClient(std::make_unique<TIPClientX>())
{
    m_ipClient->Compress = true;
    m_ipClient->AutoReconnect = true;
    // Frozen prices are noticed: a feed that sends nothing for two keep-alive periods is closed
    // and reconnected like a dropped one.
    m_ipClient->SilencePeriods = SilencePeriods;
    m_ipClient->OnRecvDataX = [this](TIPClientBase *Sender, const QString &Host, int Port, quint16 Command,
                                     const char *Data,
                                     int Len) { OnIPClientRecvDataX(Sender, Host, Port, Command, Data, Len); };
}

TTickContainer::~TTickContainer()
{
    SetActive(false);
    QMutexLocker lock(&Mutex());
    m_ipClient.reset();
    QMutexLocker observers(&m_observerLock);
    m_observers.clear();
}

void TTickContainer::SetActive(bool Active)
{
    if (!Active) {
        m_active = false;
        if (m_ipClient)
            m_ipClient->SetActive(false);
        return;
    }
    m_active = true;
    if (!m_ipClient || m_ipClient->Connected())
        return;
    m_ipClient->SetConnection(Connection());
    m_ipClient->SetActive(true); // a failed connect is silent: the caller looks at the feed's state
}

bool TTickContainer::FindSymbol(const QByteArray &Symbol, TSymbolTicks *&SymbolTicks)
{
    QMutexLocker lock(&Mutex());
    SymbolTicks = Items(m_symbols.FirstOf(*this, Symbol));
    return SymbolTicks != nullptr;
}

TSymbolTicks *TTickContainer::AddSymbol(const QByteArray &Symbol, const QByteArray &DSymbol, double dUnit, int Pips)
{
    QMutexLocker lock(&Mutex());
    if (TSymbolTicks *found = Items(m_symbols.FirstOf(*this, Symbol)))
        return found;
    TSymbolTicks *s = Add();
    s->Symbol = Symbol;
    s->DSymbol = DSymbol;
    s->dUnit = dUnit;
    s->Pips = Pips;
    s->Digit = dUnit != 0 ? GetDigitsOfUnit(dUnit) : 0;
    s->MaxTicks = MaxTicks;
    m_symbols.Appended(*this);
    return s;
}

bool TTickContainer::GetLastTick(const QByteArray &Symbol, TTickRec &Tick)
{
    TSymbolTicks *s = nullptr;
    if (!FindSymbol(Symbol, s))
        return false;
    s->GetLastTick(Tick);
    return true;
}

void TTickContainer::AddObserver(TCollectionEx *List)
{
    if (!List)
        return;
    QMutexLocker lock(&m_observerLock);
    if (std::find(m_observers.begin(), m_observers.end(), List) == m_observers.end())
        m_observers.push_back(List);
}

void TTickContainer::RemoveObserver(TCollectionEx *List)
{
    if (!List)
        return;
    QMutexLocker lock(&m_observerLock);
    auto it = std::find(m_observers.begin(), m_observers.end(), List);
    if (it == m_observers.end())
        return;
    if (m_dispatchDepth > 0) {
        // A dispatch is walking the list: leave an empty entry, it is skipped.
        if (m_heldListLocks)
            m_heldListLocks->Release(size_t(it - m_observers.begin()));
        *it = nullptr;
        m_hasEmptyEntries = true;
    } else {
        m_observers.erase(it);
    }
}

int TTickContainer::ObserverCount()
{
    QMutexLocker lock(&m_observerLock);
    return int(std::count_if(m_observers.begin(), m_observers.end(), [](TCollectionEx *o) { return o != nullptr; }));
}

void TTickContainer::OnIPClientRecvDataX(TIPClientBase *, const QString &, int, quint16 Command, const char *Data,
                                         int Len)
{
    if (Command != PriceCommand || Len <= 0)
        return;
    if (Len % TTickRec::Size != 0) {
        Log("TTickContainer.OnIPClientRecvDataX  Failed");
        return;
    }
    // The ticks of one message arrive at one moment: one reading of the clock serves them all.
    // The list lock, the observer lock and the observers' own locks are taken once for the whole
    // message, not per tick. OnTick is raised outside the observer lock, so with a handler
    // assigned those stay per tick.
    const qint32 now = LocalClockSeconds();
    QMutexLocker listLock(&Mutex());
    if (OnTick) {
        for (int offset = 0; offset < Len; offset += TTickRec::Size)
            DispatchTick45At(TTickRec::FromBytes(Data + offset), now);
        return;
    }
    QMutexLocker observerLock(&m_observerLock);
    TObserverListLocks observerListLocks(*this);
    const int count = Len / TTickRec::Size;
    std::array<TFoundAhead, PrefetchAhead> ahead{};
    for (int k = 0; k < count && k < PrefetchAhead; ++k)
        ahead[size_t(k)] = PrefetchStoreOf(Data + qsizetype(k) * TTickRec::Size);
    for (int k = 0; k < count; ++k) {
        TFoundAhead &slot = ahead[size_t(k % PrefetchAhead)];
        const TFoundAhead found = slot;
        if (k + PrefetchAhead < count)
            slot = PrefetchStoreOf(Data + qsizetype(k + PrefetchAhead) * TTickRec::Size);
        TTickRec tick = TTickRec::FromBytes(Data + qsizetype(k) * TTickRec::Size);
        if (!Accepts(tick))
            continue;
        const int position = PositionFound(found, tick);
        if (StoreTick(tick, now, Items(position)))
            NotifyObservers(tick, false, position);
    }
}

TTickContainer::TFoundAhead TTickContainer::PrefetchStoreOf(const char *TickBytes)
{
    // A tick's symbol is its first field.
    const int position = m_symbols.FirstOfKey(*this, TickSymbolKey(TickBytes));
    if (const TSymbolTicks *s = Items(position))
        s->PrefetchNextTick();
    return {position, Generation()};
}

int TTickContainer::PositionFound(const TFoundAhead &Found, const TTickRec &Tick)
{
    // A "none" found ahead is asked again: a handler may have renamed a record since.
    if (Found.Generation == Generation() && Found.Position >= 0 && m_symbols.Carries(*this, Found.Position))
        return Found.Position;
    return m_symbols.FirstOfTick(*this, Tick);
}

// Local wall-clock time as Unix seconds (as if it were UTC), to the nearest second, halves to
// even.
qint32 TTickContainer::LocalClockSeconds()
{
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 utcSecond = utcMs / 1000;
    if (utcSecond != m_clockUtcSecond) {
        m_clockUtcSecond = utcSecond;
        m_clockOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
    }
    const qint64 localMs = utcMs + m_clockOffsetMs;
    qint64 seconds = localMs / 1000;
    qint64 rest = localMs % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    if (rest > 500 || (rest == 500 && (seconds & 1)))
        ++seconds;
    return qint32(seconds);
}

void TTickContainer::DispatchTick45(TTickRec Tick)
{
    DispatchTick45At(Tick, LocalClockSeconds());
}

void TTickContainer::DispatchTick45At(TTickRec Tick, qint32 Now)
{
    if (!Accepts(Tick))
        return;
    QMutexLocker lock(&Mutex());
    if (const TSymbolTicks *s = StoreTick(Tick, Now, Lookup(Tick)))
        DoUpdateTick(Tick, false, s->DSymbol);
}

bool TTickContainer::Accepts(const TTickRec &Tick) const
{
    if (Tick.Bid == 0 || !Tick.PricesFinite())
        return false;
    return !OnSymbolFilter || OnSymbolFilter(Tick.SymbolText());
}

TSymbolTicks *TTickContainer::StoreTick(TTickRec &Tick, qint32 Now, TSymbolTicks *s)
{
    Tick.Time = Now;
    if (!m_active || !s)
        return nullptr;
    // The index found the symbol the tick names, so the tick is stored, and a stored tick is never
    // reported unchanged. Symbols are never removed: the record's DSymbol outlives the dispatch.
    s->AddTick(Tick);
    return s;
}

void TTickContainer::DoUpdateTick(const TTickRec &Tick, bool Unchanged, const QByteArray &DSymbol)
{
    {
        QMutexLocker lock(&m_observerLock);
        NotifyObservers(Tick, Unchanged);
    }
    if (m_active && OnTick)
        OnTick(this, Tick, Unchanged, DSymbol);
}

void TTickContainer::EndDispatch()
{
    if (--m_dispatchDepth == 0 && m_hasEmptyEntries) {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), nullptr), m_observers.end());
        m_hasEmptyEntries = false;
    }
}

void TTickContainer::NotifyObservers(const TTickRec &Tick, bool Unchanged, int StorePosition)
{
    BeginDispatch();
    auto done = qScopeGuard([this] { EndDispatch(); });
    // The number of observers is taken once: one registered during this tick waits for the
    // next. Entries are never erased while a dispatch runs, so the index stays valid.
    const size_t count = m_observers.size();
    for (size_t i = 0; i < count; ++i) {
        if (!m_active)
            continue;
        TCollectionEx *observer = m_observers[i];
        if (!observer)
            continue;
        if (Unchanged && !observer->ReceiveAllTicks)
            continue;
        try {
            bool changed = false;
            // A message holds the lock of every observer registered when it came in.
            if (m_heldListLocks && m_heldListLocks->Holds(i))
                observer->ApplyHeldTick(Tick, StorePosition, changed);
            else
                observer->ApplyTick(Tick, changed);
        } catch (...) {
            LogFmt("!!! Except TTickContainer.DoUpdateTick  %s", observer->ClassName());
        }
    }
}

bool TTickContainer::WriteToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len)
{
    QMutexLocker lock(&Mutex());
    Len = 0;
    for (int i = 0; i < Count(); ++i) {
        TTickRec tick;
        if (!Items(i)->GetLastTick(tick))
            continue;
        if (Len + TTickRec::Size > MaxLen)
            return false;
        tick.ToBytes(Buf + Len);
        Len += TTickRec::Size;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TTickUpdateObserver

TTickUpdateObserver::TTickUpdateObserver() : TCollectionEx(ItemClass<TCollectionItemEx>()) {}

void TTickUpdateObserver::ApplyTick(const TTickRec &Tick, bool &Changed)
{
    const TTickRec copy = Tick;
    TCollectionEx::ApplyTick(copy, Changed);
    if (!OnTick)
        return;
    QMutexLocker lock(&Mutex());
    OnTick(this, copy);
}
