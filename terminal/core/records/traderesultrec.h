#pragma once

#include <QByteArray>
#include <QtGlobal>

// The result of an order: the reply of the cancel and modify requests and the payload of the
// order-result pushes. 24 bytes on the wire, little-endian:
//
//     0  char[12]  BillId     the order's id, NUL-terminated (a full 12 bytes has no terminator)
//    12  float64   Price      the price at which the server executed or placed the order
//    20  int16     Status     StatusDone (5001) when the order went through
//    22  uint16    ErrorCode  a code of the text table when it failed
struct TTradeResultRec
{
    static constexpr int Size = 24;
    static constexpr int BillIdSize = 12;
    static constexpr qint16 StatusDone = 5001;

    QByteArray BillId; // at most BillIdSize bytes, without the terminator
    double Price = 0;
    qint16 Status = 0;
    quint16 ErrorCode = 0;

    bool Done() const { return Status == StatusDone; }

    // Reads exactly Size bytes; any other length is not an order result (False, Rec untouched).
    static bool Decode(const char *Data, qsizetype Len, TTradeResultRec &Rec);
    // The 24 wire bytes; a BillId longer than 12 bytes is cut at 12.
    QByteArray Encode() const;
};

// What came of an order, as the session tells a dialog: a code, never a text to compare.
enum class TOrderOutcome {
    Answered, // the server answered with success
    Refused,  // the server answered with an error code
    NotSent,  // never went out (no connection, refused before sending, does not encode)
    Unknown,  // went out, and no answer came: it may have been carried out
};

// The order dialog that waits for the result of the order it sent. The core knows dialogs only
// through this interface; the session holds the registered receiver by a guarded pointer to its
// QObject, so a dialog that is gone is never called.
class TTradeResultReceiver
{
public:
    virtual ~TTradeResultReceiver();

    // Called on the GUI thread, inside the handling of the pushed (or replied) result.
    virtual void HandleTradeResult(const TTradeResultRec &Result) = 0;
    // The order went out and its result will not reach this dialog (the connection dropped).
    // By default a result with status 0 and the session's code 10004.
    virtual void HandleResultUnknown();
};
