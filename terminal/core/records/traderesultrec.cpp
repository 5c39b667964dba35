/*
 * Converts an order result between its fixed little-endian wire form and the record, and supplies
 * the fallback for a dialog whose result never arrives. Both directions use the same offsets, so a
 * layout change must be made there once.
 */
#include "terminal/core/records/traderesultrec.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int PriceOffset = 12;
constexpr int StatusOffset = 20;
constexpr int ErrorCodeOffset = 22;

} // namespace

bool TTradeResultRec::Decode(const char *Data, qsizetype Len, TTradeResultRec &Rec)
{
    if (!Data || Len != Size)
        return false;
    // The id ends at its terminator, or at the end of its 12 bytes when the server filled them.
    const char *end = static_cast<const char *>(memchr(Data, 0, BillIdSize));
    // Copies the bytes, so Rec does not depend on Data afterwards. "AB12" followed by a zero byte
    // gives a 4-byte id.
    Rec.BillId = QByteArray(Data, end ? end - Data : BillIdSize);
    Rec.Price = qFromLittleEndian<double>(Data + PriceOffset);
    Rec.Status = qFromLittleEndian<qint16>(Data + StatusOffset);
    Rec.ErrorCode = qFromLittleEndian<quint16>(Data + ErrorCodeOffset);
    return true;
}

QByteArray TTradeResultRec::Encode() const
{
    // The zero fill terminates a short id and pads it to the price at offset 12.
    QByteArray out(Size, '\0');
    memcpy(out.data(), BillId.constData(), size_t(std::min<qsizetype>(BillId.size(), BillIdSize)));
    qToLittleEndian<double>(Price, out.data() + PriceOffset);
    qToLittleEndian<qint16>(Status, out.data() + StatusOffset);
    qToLittleEndian<quint16>(ErrorCode, out.data() + ErrorCodeOffset);
    return out;
}

TTradeResultReceiver::~TTradeResultReceiver() = default;

void TTradeResultReceiver::HandleResultUnknown()
{
    TTradeResultRec unknown;
    unknown.ErrorCode = 10004; // TClientTrading::ErrResultUnknown
    HandleTradeResult(unknown);
}
