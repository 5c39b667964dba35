#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Symbols, bill ids, customer and company ids and parameter names are compared the way the
// server's lists expect: ASCII letters without regard to case, every other byte (GBK text)
// exactly, so two different Chinese names can never compare equal. Every list that looks a
// symbol up goes through these, so a symbol found once is found the same way everywhere.

constexpr char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

inline bool SameKeyText(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

// The form a symbol is indexed under: ASCII letters upper-cased, other bytes as they are.
inline QByteArray SymbolIndexKey(QByteArrayView symbol)
{
    QByteArray out(symbol.data(), symbol.size());
    for (char &c : out)
        c = UpperAscii(c);
    return out;
}

// The 8 symbol bytes of a tick up to the first NUL, folded as above, zero-padded, as one
// number: the price feed's symbols fit, and a number compares without touching text.
inline quint64 TickSymbolKey(const char *symbol8)
{
    quint64 key = 0;
    for (int i = 0; i < 8 && symbol8[i] != 0; ++i)
        key |= quint64(quint8(UpperAscii(symbol8[i]))) << (8 * i);
    return key;
}

// A symbol of a list as a number for the per-tick lookups of the windows: up to 8 bytes (all a
// tick carries), folded as above, the first byte lowest, so it equals TickSymbolKey of a tick
// of that symbol. 0 for a symbol that no tick can carry (empty, longer than 8 bytes, or holding
// a NUL byte).
inline quint64 SymbolKey(const char *symbol, qsizetype length)
{
    if (length <= 0 || length > 8)
        return 0;
    quint64 key = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (symbol[i] == 0)
            return 0;
        key |= quint64(quint8(UpperAscii(symbol[i]))) << (8 * i);
    }
    return key;
}
