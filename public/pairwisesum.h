#pragma once

#include <cstddef>
#include <vector>

// A sum of many terms that follows a change of one term in a few additions: the terms are the
// leaves of a balanced tree whose nodes hold the sums of their children, and a change re-adds
// only the nodes above its leaf. The total depends on the current terms alone, never on the
// order in which they were changed, so a sum kept up to date term by term is the very number
// that a sum built afresh from the same terms gives: no error creeps in over a day of ticks.
class TPairwiseSum final
{
public:
    // Count terms, all 0.
    void Reset(int count);
    // The terms given, in their order (the whole tree added up once).
    void Assign(const std::vector<double> &terms);
    int Count() const { return m_count; }
    // Sets term i (0 <= i < Count()) and re-adds the nodes above it.
    void Set(int i, double value);
    double Term(int i) const { return m_nodes[m_leaves + size_t(i)]; }
    double Total() const { return m_nodes.size() > 1 ? m_nodes[1] : 0.0; }

private:
    int m_count = 0;
    std::size_t m_leaves = 0;    // first leaf in m_nodes (a power of two)
    std::vector<double> m_nodes; // node k holds m_nodes[2k] + m_nodes[2k + 1]; leaves at the end
};
