#pragma once

#include "public/symbolkey.h"
#include "public/tickrec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QtGlobal>

#include <vector>

// The positions of a list's records by symbol, matched as SameKeyText matches (ASCII letters
// without regard to case): for each symbol the first position that carries it, and from every
// position the next one with the same symbol, in list order. Symbols that a tick can carry (at
// most 8 bytes, no NUL) are looked up as one folded number in an open-addressed table; longer
// ones in a hash of their folded text.
//
// The index knows nothing of the list: its owner rebuilds it when the list changes and checks
// with Current() that the record at a position it returns still carries the symbol it was
// indexed under (a record may have been renamed in place since). The index keeps a mark of
// every symbol (TKeyTextMark), which tells a change without reading the text.
class TSymbolIndex
{
public:
    // Indexes the symbols of positions 0 .. count - 1; symbolAt(i) gives the symbol at i.
    template <class SymbolAt> void Rebuild(int count, SymbolAt symbolAt)
    {
        m_symbols.clear();
        m_symbols.reserve(size_t(count));
        size_t capacity = 16;
        while (capacity < size_t(count) * 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
        m_long.clear();
        m_next.assign(size_t(count), -1);
        m_lastOfShort.assign(capacity, -1);
        QHash<QByteArray, int> lastOfLong;
        for (int i = 0; i < count; ++i) {
            const QByteArray &symbol = symbolAt(i);
            m_symbols.push_back(TKeyTextMark::Of(symbol));
            quint64 key = 0;
            if (TickKeyOfSymbol(symbol, key)) {
                const size_t slot = Probe(key);
                if (m_slots[slot].first < 0) {
                    m_slots[slot] = {key, symbol.constData(), i, int(symbol.size())};
                } else {
                    m_next[size_t(m_lastOfShort[slot])] = i;
                }
                m_lastOfShort[slot] = i;
            } else {
                const QByteArray text = SymbolIndexKey(symbol);
                auto last = lastOfLong.find(text);
                if (last == lastOfLong.end()) {
                    m_long.insert(text, i);
                    lastOfLong.insert(text, i);
                } else {
                    m_next[size_t(*last)] = i;
                    *last = i;
                }
            }
        }
        m_lastOfShort.clear();
        m_lastOfShort.shrink_to_fit();
    }

    // Appends one position (the list's new last record) without rebuilding.
    void Append(const QByteArray &symbol)
    {
        const int i = int(m_next.size());
        m_next.push_back(-1);
        m_symbols.push_back(TKeyTextMark::Of(symbol));
        if (size_t(i + 1) * 2 > m_slots.size()) {
            // More than half full: rebuilt larger at the next lookup.
            m_needsRebuild = true;
            return;
        }
        quint64 key = 0;
        int first = -1;
        if (TickKeyOfSymbol(symbol, key)) {
            const size_t slot = Probe(key);
            if (m_slots[slot].first < 0) {
                m_slots[slot] = {key, symbol.constData(), i, int(symbol.size())};
                return;
            }
            first = m_slots[slot].first;
        } else {
            const QByteArray text = SymbolIndexKey(symbol);
            auto it = m_long.constFind(text);
            if (it == m_long.constEnd()) {
                m_long.insert(text, i);
                return;
            }
            first = *it;
        }
        while (m_next[size_t(first)] >= 0)
            first = m_next[size_t(first)];
        m_next[size_t(first)] = i;
    }

    // True when the record at Position still carries the symbol it was indexed under.
    bool Current(int position, const QByteArray &symbol) const { return m_symbols[size_t(position)].Marks(symbol); }

    bool NeedsRebuild() const { return m_needsRebuild; }
    void Invalidate() { m_needsRebuild = true; }
    void Rebuilt() { m_needsRebuild = false; }
    int Size() const { return int(m_next.size()); }

    // The first position of the symbol; -1 when none carries it.
    int First(QByteArrayView symbol) const
    {
        quint64 key = 0;
        if (TickKeyOfSymbol(symbol, key))
            return FirstOfKey(key);
        return m_long.value(SymbolIndexKey(symbol), -1);
    }
    // The first position of a folded number (TickSymbolKey of a tick, TickKeyOfSymbol of a symbol).
    int FirstOfKey(quint64 key) const
    {
        if (m_slots.empty())
            return -1;
        return m_slots[Probe(key)].first;
    }
    // FirstOfKey and Current in one step: Renamed tells whether the record at the position found
    // (symbolAt gives its symbol) no longer carries the symbol it was indexed under. The slot
    // keeps that symbol's bytes, so the check reads the record and nothing else.
    template <class SymbolAt> int FirstOfKeyChecked(quint64 key, SymbolAt symbolAt, bool &renamed) const
    {
        renamed = false;
        if (m_slots.empty())
            return -1;
        const Slot &slot = m_slots[Probe(key)];
        if (slot.first >= 0) {
            const QByteArray &symbol = symbolAt(slot.first);
            renamed = symbol.constData() != slot.data || symbol.size() != slot.size;
        }
        return slot.first;
    }
    // The next position with the same symbol after Position; -1 at the last.
    int Next(int position) const
    {
        return position >= 0 && size_t(position) < m_next.size() ? m_next[size_t(position)] : -1;
    }

private:
    struct Slot
    {
        quint64 key = 0;
        const char *data = nullptr; // the bytes of the first position's symbol when indexed
        int first = -1;             // -1: free
        int size = 0;
    };

    // The slot holding key, or the free slot where it would go.
    size_t Probe(quint64 key) const
    {
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
        while (m_slots[slot].first >= 0 && m_slots[slot].key != key)
            slot = (slot + 1) & m_mask;
        return slot;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<int> m_lastOfShort; // while rebuilding: the last position of each slot's symbol
    QHash<QByteArray, int> m_long;
    std::vector<int> m_next;
    std::vector<TKeyTextMark> m_symbols; // by position
    bool m_needsRebuild = true;
};

// Whether a list's index checks a "none" (see TListSymbolIndex).
enum class TSymbolMisses {
    Rechecked, // lists whose records may be renamed in place: the tick store, the products
    Trusted,   // lists asked for symbols they mostly do not hold, tick by tick: the positions
};

// The one place where a list finds its records by symbol, for a tick and by name alike: the tick
// store, the products, the positions, the pending orders and the summaries each own one. Every
// position it returns has been checked to carry the symbol it was found under. It follows the
// list: rebuilt when the list's Generation() has moved or its size has changed, and once more
// when a record was renamed in place without Changed(). A found position shows such a rename by
// itself. A "none" does not: the renamed record may now carry the symbol asked for. With
// TSymbolMisses::Rechecked a "none" is trusted only when no record has been renamed since the
// build (a check that reads every record, and so is kept for the lists where a "none" is rare:
// the tick store and the products hold every symbol the feed sends). The position lists miss
// on most ticks and their records keep their symbol for life, so they trust a "none". A record
// renamed in place onto a symbol that another record still carries is found once the list
// announces the change or a lookup of its old name has rebuilt the index; renames meant to be
// seen at once go through Changed(). Rebuilding keeps positions: they are the list's own.
template <class List> class TListSymbolIndex
{
public:
    explicit TListSymbolIndex(TSymbolMisses Misses = TSymbolMisses::Rechecked)
        : m_recheckMisses(Misses == TSymbolMisses::Rechecked)
    {
    }

    // The first position carrying the symbol of a tick with that key (TickSymbolKey); -1: none.
    int FirstOfKey(const List &Records, quint64 Key)
    {
        EnsureCurrent(Records);
        bool renamed = false;
        const int i = m_index.FirstOfKeyChecked(Key, SymbolAt(Records), renamed);
        if (i >= 0 ? !renamed : !MissStale(Records))
            return i;
        Rebuild(Records);
        return m_index.FirstOfKey(Key);
    }
    int FirstOfTick(const List &Records, const TTickRec &Tick)
    {
        return FirstOfKey(Records, TickSymbolKey(Tick.Symbol));
    }
    // The first position of a symbol by name (also one no tick can carry); -1: none.
    int FirstOf(const List &Records, QByteArrayView Symbol)
    {
        EnsureCurrent(Records);
        const int i = m_index.First(Symbol);
        if (i >= 0 ? Carries(Records, i) : !MissStale(Records))
            return i;
        Rebuild(Records);
        return m_index.First(Symbol);
    }
    // The next position of the same symbol after one that this index gave; -1 after the last.
    int Next(const List &Records, int Position)
    {
        const int i = m_index.Next(Position);
        if (i < 0 || Carries(Records, i))
            return i;
        Rebuild(Records);
        return m_index.Next(Position);
    }
    // Counts the rebuilds: a position kept from a lookup made before the count moved is stale.
    quint64 Rebuilds() const { return m_rebuilds; }
    // True when Position is -1 or the record there still carries the symbol it was found under.
    // A "none" kept from an earlier lookup is trusted until Rebuilds() moves.
    bool Carries(const List &Records, int Position) const
    {
        return Position < 0 || m_index.Current(Position, Records.Items(Position)->Symbol);
    }
    // The list's new last record joins without a rebuild, when nothing else changed since the
    // index last followed the list.
    void Appended(const List &Records)
    {
        if (m_index.NeedsRebuild() || m_generation + 1 != Records.Generation() || m_index.Size() + 1 != Records.Count())
            return;
        m_index.Append(Records.Items(Records.Count() - 1)->Symbol);
        m_generation = Records.Generation();
    }

private:
    static auto SymbolAt(const List &Records)
    {
        return [&Records](int i) -> const QByteArray & { return Records.Items(i)->Symbol; };
    }
    // True when a "none" may be wrong: misses are rechecked and some record no longer carries the
    // symbol it was indexed under.
    bool MissStale(const List &Records) const { return m_recheckMisses && AnyRenamed(Records); }
    bool AnyRenamed(const List &Records) const
    {
        const int count = m_index.Size();
        for (int i = 0; i < count; ++i)
            if (!m_index.Current(i, Records.Items(i)->Symbol))
                return true;
        return false;
    }
    void EnsureCurrent(const List &Records)
    {
        if (m_index.NeedsRebuild() || m_generation != Records.Generation() || m_index.Size() != Records.Count())
            Rebuild(Records);
    }
    void Rebuild(const List &Records)
    {
        m_index.Rebuild(Records.Count(), SymbolAt(Records));
        m_index.Rebuilt();
        m_generation = Records.Generation();
        ++m_rebuilds;
    }

    TSymbolIndex m_index;
    quint64 m_generation = 0;
    quint64 m_rebuilds = 0;
    bool m_recheckMisses;
};
