/*
 * Packs a chart history request into a fixed 148-byte little-endian record, puts a 4-byte command
 * in front for sending, and reads the same layout back from a reply header.
 */
#include "terminal/charts/data/historyrequest.h"

#include <QtEndian>

#include <cstring>

namespace {

void putInt32(QByteArray &buf, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, buf.data() + offset);
}

qint32 getInt32(const char *data, int offset)
{
    return qFromLittleEndian<qint32>(data + offset);
}

} // namespace

bool THistoryRequestRec::SymbolFits() const
{
    return FeedSymbol.size() <= MaxSymbolLength && !FeedSymbol.contains('\0');
}

QByteArray THistoryRequestRec::Encode() const
{
    QByteArray rec(Size, '\0');
    // The buffer starts all zero and at most 11 symbol bytes go into offsets 68 to 78, so byte 79
    // stays zero as the terminator.
    const QByteArray symbol = FeedSymbol.left(MaxSymbolLength);
    std::memcpy(rec.data() + SymbolOffset, symbol.constData(), static_cast<size_t>(symbol.size()));
    putInt32(rec, PeriodOffset, Period);
    putInt32(rec, DigitsOffset, Digits);
    putInt32(rec, TimeZoneOffset, TimeZone);
    return rec;
}

QByteArray THistoryRequestRec::RequestMessage() const
{
    QByteArray message(4, '\0');
    putInt32(message, 0, Command);
    // Bytes 96 to 103 of the record are reserved and always go out as zero; Encode() leaves every
    // reserved byte zero.
    return message + Encode();
}

std::optional<THistoryRequestRec> THistoryRequestRec::Decode(const char *data, qsizetype len)
{
    // Bytes after the first 148 are ignored.
    if (data == nullptr || len < Size)
        return std::nullopt;
    THistoryRequestRec rec;
    const char *symbol = data + SymbolOffset;
    const void *zero = std::memchr(symbol, 0, SymbolField);
    // Without a zero byte the symbol takes all 12 bytes, and SymbolFits() is then false for the
    // decoded record.
    rec.FeedSymbol = QByteArray(symbol, zero ? static_cast<const char *>(zero) - symbol : SymbolField);
    rec.Period = getInt32(data, PeriodOffset);
    rec.Digits = getInt32(data, DigitsOffset);
    rec.TimeZone = getInt32(data, TimeZoneOffset);
    return rec;
}
