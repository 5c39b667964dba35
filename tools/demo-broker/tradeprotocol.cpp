#include "tools/demo-broker/tradeprotocol.h"

#include <QtEndian>

#include <cstring>

QByteArray TradeResult::Encode() const
{
    QByteArray out(Size, '\0');
    std::memcpy(out.data(), BillId.constData(), size_t(qMin<qsizetype>(BillId.size(), 11)));
    quint64 bits;
    std::memcpy(&bits, &Price, sizeof bits);
    qToLittleEndian<quint64>(bits, out.data() + 12);
    qToLittleEndian<qint16>(Status, out.data() + 20);
    qToLittleEndian<quint16>(ErrorCode, out.data() + 22);
    return out;
}

TradeResult TradeResult::Done(const QByteArray &BillId, double Price)
{
    TradeResult r;
    r.BillId = BillId;
    r.Price = Price;
    r.Status = TradeStatusDone;
    return r;
}

TradeResult TradeResult::Failed(quint16 ErrorCode, const QByteArray &BillId)
{
    TradeResult r;
    r.BillId = BillId;
    r.ErrorCode = ErrorCode;
    return r;
}

bool PasswordRecord::Decode(const QByteArray &Payload, PasswordRecord &Out)
{
    if (Payload.size() != Size)
        return false;
    const char *p = Payload.constData();
    const void *idEnd = std::memchr(p, 0, 20);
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
