#pragma once

#include <algorithm>
#include <vector>

// Sums over windows of consecutive bars in which every window's sum is made of the values
// inside it only, so neither rounding nor a NaN carries from one window into the next (as it
// does with a running sum that adds the new bar and subtracts the old one).
//
// The bars are cut into blocks of `block` bars. For every bar the structure keeps the sum from
// its block's first bar up to it (head) and from it to its block's last bar (tail). A window of
// at most `block` bars is then either the head of one block or the tail of one block plus the
// head of the next: two sums, each running over bars of the window only, in O(1) per window
// and O(n) to build.
//
// A term may depend on an anchor bar: heads are summed with the anchor at their block's first
// bar, tails with the anchor at the next block's first bar. A window ending in block k thus
// sees every term anchored at block k's first bar, which always lies inside the window
// (AnchorOf). Shifting values by the anchor bar's value keeps sums of squares accurate.
class BlockSums final
{
public:
    // term(i, anchor) is the value summed for bar i. The anchor of the last block's tails lies
    // beyond the bars; those tails are used only by plain windows that end at the last bar.
    template <typename Term> void Build(int n, int block, Term term)
    {
        m_n = std::max(n, 0);
        m_block = std::max(block, 1);
        m_head.assign(static_cast<size_t>(m_n), 0.0);
        m_tail.assign(static_cast<size_t>(m_n), 0.0);
        for (int start = 0; start < m_n; start += m_block) {
            const int end = std::min(m_n, start + m_block);
            double sum = 0;
            for (int i = start; i < end; ++i)
                m_head[static_cast<size_t>(i)] = sum += term(i, start);
            sum = 0;
            for (int i = end - 1; i >= start; --i)
                m_tail[static_cast<size_t>(i)] = sum += term(i, start + m_block);
        }
    }

    // The first bar of the block of bar hi: the anchor of every term of a window ending at hi.
    int AnchorOf(int hi) const { return hi - hi % m_block; }

    // Sum over bars lo..hi (0 <= lo <= hi < n, at most `block` bars). A window that starts
    // inside the block of its last bar must end at that block's last bar or at the last bar.
    double Range(int lo, int hi) const
    {
        const int start = AnchorOf(hi);
        if (lo == start)
            return m_head[static_cast<size_t>(hi)];
        if (lo < start)
            return m_tail[static_cast<size_t>(lo)] + m_head[static_cast<size_t>(hi)];
        return m_tail[static_cast<size_t>(lo)];
    }

    // The value Range(lo, hi) has after Build(n, block, term), made from the bars of the two
    // blocks the window touches only, term by term in the same order: the same value bit for
    // bit, in O(block) instead of O(n).
    template <typename Term> static double RangeOnce(int n, int block, int lo, int hi, Term term)
    {
        block = std::max(block, 1);
        const int start = hi - hi % block;
        const auto head = [&] {
            double sum = 0;
            for (int i = start; i <= hi; ++i)
                sum += term(i, start);
            return sum;
        };
        const auto tail = [&] {
            const int first = lo - lo % block;
            const int end = std::min(n, first + block);
            double sum = 0;
            for (int i = end - 1; i >= lo; --i)
                sum += term(i, first + block);
            return sum;
        };
        if (lo == start)
            return head();
        if (lo < start)
            return tail() + head();
        return tail();
    }

private:
    int m_n = 0;
    int m_block = 1;
    std::vector<double> m_head;
    std::vector<double> m_tail;
};
