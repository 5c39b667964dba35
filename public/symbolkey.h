#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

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
// number: the price feed's symbols fit, and a number compares without touching text. Worked on
// all 8 bytes at once: the lowest byte flagged by the zero test is the first NUL (later flags
// may be false), and a byte is a lower-case letter when its low 7 bits lie in 'a'..'z' and its
// top bit is clear.
inline quint64 TickSymbolKey(const char *symbol8)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    quint64 x = 0;
    std::memcpy(&x, symbol8, sizeof x);
    x = qFromLittleEndian(x);
    const quint64 zeros = (x - ones) & ~x & highs;
    if (zeros != 0)
        x &= ((zeros & (~zeros + 1)) >> 7) - 1;
    const quint64 atLeastA = (x | highs) - ones * quint64('a');
    const quint64 pastZ = (x | highs) - ones * quint64('z' + 1);
    const quint64 lower = atLeastA & ~pastZ & ~x & highs;
    return x ^ (lower >> 2);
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

// The key under which ticks find a symbol: TickSymbolKey of a tick carrying it. False for a
// symbol that no tick can carry (longer than 8 bytes or holding a NUL byte); an empty symbol is
// carried by a tick whose symbol field starts with a NUL, key 0.
inline bool TickKeyOfSymbol(QByteArrayView Symbol, quint64 &Key)
{
    if (Symbol.isEmpty()) {
        Key = 0;
        return true;
    }
    Key = SymbolKey(Symbol.data(), Symbol.size());
    return Key != 0;
}

// What a text field of a record held when an index took it in. The mark shares the field's
// bytes, so they can neither be freed and their place reused nor be changed in place (a write
// to shared bytes copies them first): the same place and length mean the same text.
struct TKeyTextMark
{
    QByteArray Text;

    static TKeyTextMark Of(const QByteArray &Field) { return {Field}; }
    bool Marks(const QByteArray &Field) const
    {
        return Field.constData() == Text.constData() && Field.size() == Text.size();
    }
};
