/*
 * Stores a bar series in a vector that grows only as far as it is written or spanned, while reads
 * beyond it give 0.0. Count is kept apart from the stored length, so either may be the larger.
 */
#include "terminal/charts/formula/bian.h"

#include <algorithm>

namespace {

int ClampCount(int n)
{
    return std::clamp(n, 0, Tbian::Capacity);
}

} // namespace

Tbian::Tbian(std::string name, int count) : m_name(std::move(name)), m_count(ClampCount(count)) {}

void Tbian::SetCount(int count)
{
    m_count = ClampCount(count);
}

double Tbian::Value(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_store.size()))
        return 0.0;
    return m_store[static_cast<size_t>(i)];
}

void Tbian::SetValue(int i, double v)
{
    if (i < 0 || i >= Capacity)
        return;
    if (i >= static_cast<int>(m_store.size()))
        m_store.resize(static_cast<size_t>(i) + 1, 0.0);
    m_store[static_cast<size_t>(i)] = v;
}

double *Tbian::Span(int n)
{
    n = ClampCount(n);
    if (n > static_cast<int>(m_store.size()))
        m_store.resize(static_cast<size_t>(n), 0.0);
    // The pointer holds only until the store grows again, since resize may move the values.
    return m_store.data();
}

void Tbian::Assign(const Tbian &source)
{
    if (&source == this)
        return;
    m_name = source.m_name;
    AssignValues(source);
}

void Tbian::AssignValues(const Tbian &source)
{
    if (&source == this)
        return;
    const int n = source.m_count;
    double *dst = Span(n);
    // Reads through Value because source may store fewer values than its Count; the rest must
    // overwrite old values here with 0.0.
    for (int i = 0; i < n; ++i)
        dst[i] = source.Value(i);
    m_count = n;
}

void Tbian::SetValues(const double *values, int n)
{
    n = ClampCount(n);
    double *dst = Span(n);
    std::copy(values, values + n, dst);
    m_count = n;
}

int Tbian::IndexOf(double x) const
{
    // Halving over [low, high]; both ends move past the middle, so the search always ends.
    int low = 0;
    int high = m_count - 1;
    while (low <= high) {
        // For 10, 20, 30, 40 and x = 30, middle is 1, low becomes 2, and the next middle, 2,
        // matches.
        const int middle = low + (high - low) / 2;
        const double v = Value(middle);
        if (v == x)
            return middle;
        if (x < v)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}
