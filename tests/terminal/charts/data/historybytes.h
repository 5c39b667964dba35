#pragma once

// Reply bytes for the history tests, written from the wire layout by hand (not with the code
// under test): a 148-byte header with the symbol at 68 and the period at 80, then 44-byte bars
// of uint32 time, double open, low, high, close, volume; everything little-endian.

#include <QByteArray>
#include <QtEndian>

#include <bit>
#include <cstring>

namespace historybytes {

inline void putU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void putDouble(QByteArray &b, int at, double v)
{
    const quint64 bits = std::bit_cast<quint64>(v);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

inline QByteArray replyHeader(const QByteArray &symbol, qint32 period)
{
    QByteArray h(148, '\0');
    std::memcpy(h.data() + 68, symbol.constData(), static_cast<size_t>(qMin<qsizetype>(symbol.size(), 12)));
    putU32(h, 80, static_cast<quint32>(period));
    return h;
}

inline QByteArray bar(quint32 time, double open, double low, double high, double close, double volume)
{
    QByteArray b(44, '\0');
    putU32(b, 0, time);
    putDouble(b, 4, open);
    putDouble(b, 12, low);
    putDouble(b, 20, high);
    putDouble(b, 28, close);
    putDouble(b, 36, volume);
    return b;
}

} // namespace historybytes
