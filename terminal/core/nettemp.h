#pragma once
// TEMPORARY: stands in for the foundation's log and packing until they land on main.
#include <QByteArray>
#include <QDebug>
#include <QString>
#include <zlib.h>

inline void netLog(const QString &line) { qWarning().noquote() << line; }

inline void netPack(QByteArray &body)
{
    if (body.isEmpty())
        return;
    uLongf cap = compressBound(uLong(body.size()));
    QByteArray out(4 + qsizetype(cap), Qt::Uninitialized);
    const quint32 n = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    compress2(reinterpret_cast<Bytef *>(out.data() + 4), &cap,
              reinterpret_cast<const Bytef *>(body.constData()), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    out.resize(4 + qsizetype(cap));
    body = out;
}

inline bool netUnpack(const QByteArray &packed, QByteArray &out)
{
    const quint32 n = quint8(packed[0]) | quint32(quint8(packed[1])) << 8 | quint32(quint8(packed[2])) << 16
        | quint32(quint8(packed[3])) << 24;
    out = QByteArray(qsizetype(n), Qt::Uninitialized);
    uLongf len = n;
    int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &len,
                        reinterpret_cast<const Bytef *>(packed.constData() + 4), uLong(packed.size() - 4));
    return rc == Z_OK && len == n;
}
