/*
 * Builds and takes apart the byte layouts of the trade protocol, with packet integers
 * little-endian whatever the host's byte order.
 */
#include "tools/demo-broker/tradeprotocol.h"

#include <QtEndian>

#include <cstring>

TTradeResultRec ResultDone(const QByteArray &BillId, double Price)
{
    TTradeResultRec r;
    r.BillId = BillId;
    r.Price = Price;
    r.Status = TTradeResultRec::StatusDone;
    return r;
}

TTradeResultRec ResultFailed(quint16 ErrorCode, const QByteArray &BillId)
{
    TTradeResultRec r;
    r.BillId = BillId;
    r.Status = TradeStatusFailed;
    r.ErrorCode = ErrorCode;
    return r;
}

bool PasswordRecord::Decode(const QByteArray &Payload, PasswordRecord &Out)
{
    if (Payload.size() != Size)
        return false;
    const char *p = Payload.constData();
    const void *idEnd = std::memchr(p, 0, 20);
    // Offset 20 holds the kind byte, so the key starts at 21. Each text has at most 19 characters
    // before its terminator, and the length check above keeps both scans inside the payload.
    const void *keyEnd = std::memchr(p + 21, 0, 20);
    if (!idEnd || !keyEnd)
        return false;
    Out.CustId = QByteArray(p, static_cast<const char *>(idEnd) - p);
    Out.Kind = quint8(p[20]);
    Out.NewKey = QByteArray(p + 21, static_cast<const char *>(keyEnd) - (p + 21));
    return true;
}

QByteArray TradePacket(qint32 Id, quint16 Code, const QByteArray &Payload)
{
    // Id 1 with code 20 gives 01 00 00 00 14 00, then the payload.
    QByteArray out(6, '\0');
    qToLittleEndian<qint32>(Id, out.data());
    qToLittleEndian<quint16>(Code, out.data() + 4);
    return out + Payload;
}

QByteArray ErrorPayload(qint32 ErrorCode)
{
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(ErrorCode, out.data());
    return out;
}
