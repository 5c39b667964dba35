#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A list that owns its items, like a record list: items keep their address while they are in
// the list (windows hold pointers to definitions), deleting or clearing frees them, and copying
// the list copies every item.
template <typename T> class OwnedList
{
public:
    OwnedList() = default;
    OwnedList(const OwnedList &other) { *this = other; }
    OwnedList &operator=(const OwnedList &other)
    {
        if (this == &other)
            return *this;
        std::vector<std::unique_ptr<T>> copy;
        copy.reserve(other.m_items.size());
        for (const auto &item : other.m_items)
            copy.push_back(std::make_unique<T>(*item));
        m_items = std::move(copy);
        return *this;
    }
    OwnedList(OwnedList &&) noexcept = default;
    OwnedList &operator=(OwnedList &&) noexcept = default;
    ~OwnedList() = default;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    // The item at an index, nullptr outside 0..Count-1.
    T *Items(int index) { return valid(index) ? m_items[index].get() : nullptr; }
    const T *Items(int index) const { return valid(index) ? m_items[index].get() : nullptr; }

    T &Add() { return *m_items.emplace_back(std::make_unique<T>()); }
    T &Add(const T &value) { return *m_items.emplace_back(std::make_unique<T>(value)); }
    T &Add(T &&value) { return *m_items.emplace_back(std::make_unique<T>(std::move(value))); }
    void Delete(int index)
    {
        if (valid(index))
            m_items.erase(m_items.begin() + index);
    }
    void Clear() { m_items.clear(); }

    // Lists are equal when they hold equal items in the same order.
    bool operator==(const OwnedList &other) const
    {
        if (m_items.size() != other.m_items.size())
            return false;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!(*m_items[i] == *other.m_items[i]))
                return false;
        }
        return true;
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    bool valid(int index) const { return index >= 0 && index < Count(); }

    std::vector<std::unique_ptr<T>> m_items;
};
