#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Symbols, bill ids, customer and company ids and parameter names are compared the way the
// server's lists expect: ASCII letters without regard to case, every other byte (GBK text)
// exactly, so two different Chinese names can never compare equal.
inline bool SameKeyText(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
