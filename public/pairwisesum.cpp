/*
 * Sizes a flat array as a tree, then writes leaves and re-adds their parents up to the root.
 */
#include "public/pairwisesum.h"

#include <QtGlobal>

#include <algorithm>

void TPairwiseSum::Reset(int count)
{
    m_count = count > 0 ? count : 0;
    m_leaves = 1;
    // Five terms get 8 leaves; the spare three stay 0 and add nothing.
    while (m_leaves < size_t(m_count))
        m_leaves *= 2;
    m_nodes.assign(2 * m_leaves, 0.0);
}

void TPairwiseSum::Set(int i, double value)
{
    size_t k = m_leaves + size_t(i);
    m_nodes[k] = value;
    for (k /= 2; k >= 1; k /= 2)
        m_nodes[k] = m_nodes[2 * k] + m_nodes[2 * k + 1];
}

void TPairwiseSum::Assign(const std::vector<double> &terms)
{
    Reset(int(terms.size()));
    std::copy(terms.begin(), terms.end(), m_nodes.begin() + qsizetype(m_leaves));
    // Runs downwards so both children are final before their parent adds them.
    for (size_t k = m_leaves; k-- > 1;)
        m_nodes[k] = m_nodes[2 * k] + m_nodes[2 * k + 1];
}
