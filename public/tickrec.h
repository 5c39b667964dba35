#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cmath>
#include <cstring>

// One tick of the price feed: 45 bytes, packed, little-endian, on the wire and in the tick
// store. The in-memory struct is not packed; FromBytes/ToBytes give the exact 45-byte layout:
//
//     0  char[8]  Symbol (text ends at the first NUL or after 8 characters)
//     8  double   Bid      16 double Ask      24 double High     32 double Low
//     40 int32    Time (Unix seconds)         44 int8   Direction (-1, 0, 1)
namespace vlm_tick {
// A little-endian double at p.
inline double DoubleAt(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace vlm_tick

struct TTickRec
{
    static constexpr int Size = 45;

    char Symbol[8] = {};
    double Bid = 0;
    double Ask = 0;
    double High = 0;
    double Low = 0;
    qint32 Time = 0;
    qint8 Direction = 0;

    // The symbol's text (up to the first NUL byte).
    QByteArray SymbolText() const;
    // Sets the symbol (cut to 8 bytes, NUL-padded).
    void SetSymbol(const QByteArray &symbol);
    // True when bid, ask, high and low are all finite numbers. A tick that fails this carries
    // no usable price and is refused by every consumer, as history replies drop such bars.
    bool PricesFinite() const
    {
        return std::isfinite(Bid) && std::isfinite(Ask) && std::isfinite(High) && std::isfinite(Low);
    }

    // Reads 45 bytes. Inline, as PricesFinite: the tick store reads every tick of the feed.
    static TTickRec FromBytes(const char *data)
    {
        TTickRec t;
        std::memcpy(t.Symbol, data, 8);
        t.Bid = vlm_tick::DoubleAt(data + 8);
        t.Ask = vlm_tick::DoubleAt(data + 16);
        t.High = vlm_tick::DoubleAt(data + 24);
        t.Low = vlm_tick::DoubleAt(data + 32);
        t.Time = qFromLittleEndian<qint32>(data + 40);
        t.Direction = qint8(data[44]);
        return t;
    }
    void ToBytes(char *out) const;
    QByteArray ToBytes() const;
};
