#pragma once

#include "terminal/charts/formula/bian.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// An ordered list of series, looked up by lower-case name. The list owns its series; a
// series keeps its address for as long as it stays in the list.
class SeriesList final
{
public:
    // The series of that name (already lower-case), nullptr when there is none.
    Tbian *Find(const std::string &lowerName) const;
    // Adds a new series named lowerName; an existing series of that name is returned instead.
    Tbian *Add(const std::string &lowerName, int count);
    void Clear();

    int Size() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    Tbian *At(int i) const { return m_items[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<Tbian>> m_items;
    std::unordered_map<std::string, Tbian *> m_index;
};
