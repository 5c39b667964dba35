/*
 * Packs a tick field by field at fixed offsets, little-endian on any host, and converts its symbol
 * between the 8-byte field and a byte array.
 */
#include "public/tickrec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

void putDouble(char *p, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, p);
}

} // namespace

QByteArray TTickRec::SymbolText() const
{
    return QByteArray(Symbol, qstrnlen(Symbol, sizeof Symbol));
}

void TTickRec::SetSymbol(const QByteArray &symbol)
{
    // Zero first: a shorter symbol then ends in NULs, while one of 8 bytes fills the field without
    // a terminator.
    std::memset(Symbol, 0, sizeof Symbol);
    std::memcpy(Symbol, symbol.constData(), size_t(std::min<qsizetype>(symbol.size(), sizeof Symbol)));
}

void TTickRec::ToBytes(char *out) const
{
    std::memcpy(out, Symbol, 8);
    putDouble(out + 8, Bid);
    putDouble(out + 16, Ask);
    putDouble(out + 24, High);
    putDouble(out + 32, Low);
    qToLittleEndian(Time, out + 40);
    out[44] = char(Direction);
}

QByteArray TTickRec::ToBytes() const
{
    QByteArray b(Size, Qt::Uninitialized);
    ToBytes(b.data());
    return b;
}
