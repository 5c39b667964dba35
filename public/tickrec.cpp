#include "public/tickrec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

double getDouble(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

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

bool TTickRec::PricesFinite() const
{
    return std::isfinite(Bid) && std::isfinite(Ask) && std::isfinite(High) && std::isfinite(Low);
}

void TTickRec::SetSymbol(const QByteArray &symbol)
{
    std::memset(Symbol, 0, sizeof Symbol);
    std::memcpy(Symbol, symbol.constData(), size_t(std::min<qsizetype>(symbol.size(), sizeof Symbol)));
}

TTickRec TTickRec::FromBytes(const char *data)
{
    TTickRec t;
    std::memcpy(t.Symbol, data, 8);
    t.Bid = getDouble(data + 8);
    t.Ask = getDouble(data + 16);
    t.High = getDouble(data + 24);
    t.Low = getDouble(data + 32);
    t.Time = qFromLittleEndian<qint32>(data + 40);
    t.Direction = qint8(data[44]);
    return t;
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
