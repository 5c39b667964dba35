/*
 * Keeps series in the order they were added in a vector that owns them, with an index of plain
 * pointers beside it for lookup by name.
 */
#include "terminal/charts/formula/serieslist.h"

Tbian *SeriesList::Find(const std::string &lowerName) const
{
    const auto it = m_index.find(lowerName);
    return it == m_index.end() ? nullptr : it->second;
}

Tbian *SeriesList::Add(const std::string &lowerName, int count)
{
    if (Tbian *existing = Find(lowerName))
        return existing;
    m_items.push_back(std::make_unique<Tbian>(lowerName, count));
    Tbian *series = m_items.back().get();
    m_index.emplace(lowerName, series);
    return series;
}

void SeriesList::Clear()
{
    // The index goes first, so no entry is left pointing at a destroyed series.
    m_index.clear();
    m_items.clear();
}
