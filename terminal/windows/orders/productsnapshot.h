#pragma once

#include "terminal/core/records/products.h"

#include <QByteArray>

// A copy of one product as the order dialogs read it (decimals, point size, contract size,
// least distances, prices, rates, margin settings). A product push replaces the whole list, so
// a dialog never keeps a pointer into it: it refreshes this copy by symbol when it needs current
// prices and keeps the last copy when the symbol is gone.
class TProductSnapshot final
{
public:
    // Copies the product of Symbol; False (and the snapshot left as it was) when the list does
    // not hold it.
    bool Refresh(const TProducts *Products, const QByteArray &Symbol);
    // Starts over without a product.
    void Clear() { m_valid = false; }

    bool Valid() const { return m_valid; }
    const TProductItem &Item() const { return m_item; }
    const TProductItem *operator->() const { return &m_item; }

    // Decimals of the price and the unit of the last decimal (10^-D).
    int D() const { return m_item.PriceDigits(); }
    double Unit() const;

private:
    TProductItem m_item;
    bool m_valid = false;
};
