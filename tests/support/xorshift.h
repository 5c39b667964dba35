#pragma once

#include <QtGlobal>

namespace vlmtest {

// A small generator of test inputs (xorshift64): the same seed gives the same cases every run.
class XorShift
{
public:
    explicit XorShift(quint64 Seed) : m_state(Seed) {}
    quint64 operator()()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }

private:
    quint64 m_state;
};

} // namespace vlmtest
