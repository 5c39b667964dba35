/*
 * Copies one product out of the shared list so that later reads need no lock.
 */
#include "terminal/windows/orders/productsnapshot.h"

#include <QMutexLocker>

#include <cmath>

bool TProductSnapshot::Refresh(const TProducts *Products, const QByteArray &Symbol)
{
    if (!Products || Symbol.isEmpty())
        return false;
    // Held until return: found points into the list while it is copied.
    QMutexLocker lock(&Products->Mutex());
    TProductItem *found = nullptr;
    if (!Products->Find(Symbol, found) || !found)
        return false;
    m_item = *found;
    m_valid = true;
    return true;
}

double TProductSnapshot::Unit() const
{
    return std::pow(10.0, -D());
}
