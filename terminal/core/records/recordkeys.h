#pragma once

// The broker lists compare their keys with the shared symbol comparison.
#include "public/symbolkey.h"

#include <QByteArray>
#include <QHash>

#include <vector>

// A list's records grouped by the tick key of their Symbol, in list order, for the lists that
// ticks update. Extra is what a list keeps beside each group. The index is rebuilt when the
// list's Generation moves (records added, removed, moved, merged or decoded, or Changed() called
// after a key field was written in place) and when a record of the group now holds a Symbol of
// another key; one assigned in place with the same text keeps its group.
struct TNoTickGroupExtra
{
};

template <typename Item, typename Extra = TNoTickGroupExtra>
class TTickIndex
{
public:
    struct Group : Extra
    {
        std::vector<Item *> Items;
        std::vector<TKeyTextMark> Symbols;  // each record's Symbol as indexed
    };

    // The group of Key for the list as it stands now; nullptr when no record has that key.
    template <typename List>
    Group *Find(List &Records, quint64 Key)
    {
        if (!m_built || m_generation != Records.Generation())
            Rebuild(Records);
        for (int pass = 0; pass < 2; ++pass) {
            const auto found = m_groupOf.constFind(Key);
            if (found == m_groupOf.cend())
                return nullptr;
            Group &group = m_groups[size_t(found.value())];
            if (StillHolds(group, Key))
                return &group;
            Rebuild(Records);
        }
        return nullptr;
    }

private:
    static bool StillHolds(Group &group, quint64 Key)
    {
        for (size_t i = 0; i < group.Items.size(); ++i) {
            const QByteArray &symbol = group.Items[i]->Symbol;
            if (group.Symbols[i].Marks(symbol))
                continue;
            quint64 key = 0;
            if (!TickKeyOfSymbol(symbol, key) || key != Key)
                return false;
            group.Symbols[i] = TKeyTextMark::Of(symbol);
        }
        return true;
    }

    template <typename List>
    void Rebuild(List &Records)
    {
        m_groups.clear();
        m_groupOf.clear();
        for (int i = 0; i < Records.Count(); ++i) {
            Item *item = Records.Items(i);
            quint64 key = 0;
            if (!TickKeyOfSymbol(item->Symbol, key))
                continue;
            const auto found = m_groupOf.constFind(key);
            const int at = found == m_groupOf.cend() ? int(m_groups.size()) : found.value();
            if (at == int(m_groups.size())) {
                m_groupOf.insert(key, at);
                m_groups.emplace_back();
            }
            m_groups[size_t(at)].Items.push_back(item);
            m_groups[size_t(at)].Symbols.push_back(TKeyTextMark::Of(item->Symbol));
        }
        m_generation = Records.Generation();
        m_built = true;
    }

    std::vector<Group> m_groups;
    QHash<quint64, int> m_groupOf;
    quint64 m_generation = 0;
    bool m_built = false;
};
