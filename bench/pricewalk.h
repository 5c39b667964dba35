/*
 * Turns a fixed seed into repeatable ticks; the symbols share one generator, so each one's prices
 * depend on the order of the Next calls.
 */
#pragma once

// The quote stream of the window benchmarks: symbols "SYM000" …, a deterministic price walk per
// symbol.
#include "public/tickrec.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace vlmbench {

inline QByteArray symbolName(int i)
{
    return "SYM" + QByteArray::number(i).rightJustified(3, '0');
}

class PriceWalk
{
public:
    explicit PriceWalk(int Symbols) : m_prices(size_t(Symbols), 1.0) {}
    TTickRec Next(int symbol)
    {
        m_seed = m_seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The remainder is 0 to 4, so the price moves by -2 to 2 steps of 0.00001, and Direction
        // follows the step even where the 0.5 floor held the price.
        const int step = int((m_seed >> 33) % 5) - 2;
        double &price = m_prices[size_t(symbol)];
        price = std::max(0.5, price + step * 0.00001);
        TTickRec t;
        t.SetSymbol(symbolName(symbol));
        t.Bid = price;
        t.Ask = price + 0.00015;
        t.High = price + 0.01;
        t.Low = price - 0.01;
        t.Direction = qint8(step > 0 ? 1 : step < 0 ? -1 : 0);
        return t;
    }

private:
    std::vector<double> m_prices;
    quint64 m_seed = 42;
};

} // namespace vlmbench
