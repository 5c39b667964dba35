/*
 * Keeps a function table in which one slot number ties together a lower-case name, its info text
 * and its handler. Add fills the next free slot and Find reaches it through m_index, so both
 * lower-case the name first.
 */
#include "terminal/charts/formula/funclist.h"

#include "terminal/charts/formula/formulatext.h"

TFunclist::TFunclist()
{
    m_names.reserve(MaxNames);
    m_infos.reserve(MaxNames);
}

void TFunclist::Add(const std::string &name, const std::string &info, TFuncHandler handler)
{
    const std::string lower = FormulaText::AsciiLower(name);
    if (m_index.count(lower)) {
        if (m_sink)
            m_sink("函数表已存在:" + name);
        return;
    }
    // A full table drops the name without a message. MaxNames stays below SlotCount, so slot is a
    // valid index into m_handlers.
    if (static_cast<int>(m_names.size()) >= MaxNames)
        return;
    const int slot = static_cast<int>(m_names.size());
    m_names.push_back(lower);
    m_infos.push_back(info);
    m_handlers[static_cast<size_t>(slot)] = handler;
    m_index.emplace(lower, slot);
}

TFuncHandler TFunclist::Find(const std::string &name) const
{
    if (name.empty())
        return nullptr;
    const auto it = m_index.find(FormulaText::AsciiLower(name));
    return it == m_index.end() ? nullptr : m_handlers[static_cast<size_t>(it->second)];
}

TFuncHandler TFunclist::Handler(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    return m_handlers[static_cast<size_t>(slot)];
}
