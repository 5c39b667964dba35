#pragma once

#include <QtGlobal>

// A symbol as a number, for the per-tick lookups of the grids and tiles: up to 8 bytes (all
// that a tick carries), ASCII letters upper-cased, the first byte lowest. Two symbols that are
// equal without regard to case get the same key. 0 for a symbol that no tick can carry
// (empty, longer than 8 bytes, or with a NUL byte).
inline quint64 SymbolKey(const char *Symbol, qsizetype Length)
{
    if (Length <= 0 || Length > 8)
        return 0;
    quint64 key = 0;
    for (qsizetype i = 0; i < Length; ++i) {
        uchar c = uchar(Symbol[i]);
        if (c == 0)
            return 0;
        if (c >= 'a' && c <= 'z')
            c = uchar(c - 'a' + 'A');
        key |= quint64(c) << (8 * i);
    }
    return key;
}
