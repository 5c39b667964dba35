#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The 148-byte history request record; all integers little-endian:
//
//   offset  width  field
//   0       68     reserved, zero
//   68      12     feed symbol, 8-bit text, zero-terminated (at most 11 characters)
//   80      4      int32 period in minutes (0 = the live line)
//   84      4      int32 price digits of the symbol
//   88      4      int32 server time zone in hours
//   92      56     reserved, zero
//
// A reply starts with a header in the same layout; the client reads its symbol and period.
struct THistoryRequestRec
{
    static constexpr int Size = 148;
    static constexpr int SymbolOffset = 68;
    static constexpr int SymbolField = 12;
    static constexpr int MaxSymbolLength = SymbolField - 1;
    static constexpr int PeriodOffset = 80;
    static constexpr int DigitsOffset = 84;
    static constexpr int TimeZoneOffset = 88;

    // The request message: int32 command 100, then the record.
    static constexpr qint32 Command = 100;
    static constexpr int MessageSize = 4 + Size;

    QByteArray FeedSymbol;
    qint32 Period = 0;
    qint32 Digits = 0;
    qint32 TimeZone = 0;

    // The feed symbol fits the field with its terminating zero and holds no zero byte itself.
    bool SymbolFits() const;
    // The record; a symbol that does not fit is cut to MaxSymbolLength bytes.
    QByteArray Encode() const;
    // The message to send: the command and the record.
    QByteArray RequestMessage() const;
    // Reads a record or reply header: the symbol ends at the first zero byte of its 12 bytes.
    // Nothing when fewer than Size bytes are given.
    static std::optional<THistoryRequestRec> Decode(const char *data, qsizetype len);

    bool operator==(const THistoryRequestRec &) const = default;
};
