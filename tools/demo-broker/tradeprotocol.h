#pragma once

#include "terminal/core/records/traderesultrec.h"

#include <QByteArray>
#include <QtGlobal>

// The trade protocol as the broker speaks it. A trade packet is [int32 request id][int16 code]
// [payload]; a reply echoes the request's id, a push has id 0.
namespace TradeCode {
// Requests.
inline constexpr quint16 ChangePassword = 20;
inline constexpr quint16 QueryCustomer = 301;
inline constexpr quint16 RegisterAccount = 303;
inline constexpr quint16 LoginCustomer = 306;
inline constexpr quint16 ReLoginCustomer = 307;
inline constexpr quint16 RequestRefresh = 323;
inline constexpr quint16 QueryCompany = 2001;
inline constexpr quint16 QueryProducts = 2012;
inline constexpr quint16 QuerySysParams = 2041;
inline constexpr quint16 QueryCompParams = 2501;
inline constexpr quint16 DeletePendingOrder = 5203;
inline constexpr quint16 ModifyOrder = 5205;
inline constexpr quint16 NewOrder = 5301;
inline constexpr quint16 CloseOrder = 5304;
inline constexpr quint16 CloseAll = 5307;
inline constexpr quint16 QueryFundSummaries = 6001;
inline constexpr quint16 QueryFunds = 6003;
inline constexpr quint16 QueryBills = 6021;
inline constexpr quint16 QueryHistory = 6022;
inline constexpr quint16 Subscribe = 6501;
inline constexpr quint16 Ping = 0xFFFF;

// Replies (besides the echo of a query's own code).
inline constexpr quint16 Done = 101;
inline constexpr quint16 Failed = 102; // payload: the int32 error code
inline constexpr quint16 LoggedIn = 103;

// Pushes.
inline constexpr quint16 ServerExit = 108;
inline constexpr quint16 Customer = 301;
inline constexpr quint16 Company = 2001;
inline constexpr quint16 Products = 2012;
inline constexpr quint16 SysParams = 2041;
inline constexpr quint16 BillsChanged = 5105;
inline constexpr quint16 PendingChanged = 5106;
inline constexpr quint16 HistoryAdded = 5108;
inline constexpr quint16 OrderDone = 5302;     // result of a new order that was carried out
inline constexpr quint16 OrderRejected = 5303; // result of a new order that was refused
inline constexpr quint16 CloseDone = 5305;
inline constexpr quint16 CloseRejected = 5306;
inline constexpr quint16 AllBills = 6030;
inline constexpr quint16 AllPending = 6031;
inline constexpr quint16 Mails = 6514;
} // namespace TradeCode

// Result codes the broker answers with (the terminal's text table has a text for each).
namespace TradeError {
inline constexpr quint16 EmptyAccount = 20002;
inline constexpr quint16 NoSuchAccount = 20003;
inline constexpr quint16 AccountDisabled = 20004;
inline constexpr quint16 WrongPassword = 20005;
inline constexpr quint16 PasswordNotChanged = 20006;
inline constexpr quint16 RegisterFailed = 20100;
inline constexpr quint16 NameMissing = 20101;
inline constexpr quint16 TradingStopped = 30001;
inline constexpr quint16 UnknownTradeType = 30002;
inline constexpr quint16 NoSuchProduct = 30005;
inline constexpr quint16 BadAccount = 30006;
inline constexpr quint16 BadQuantity = 30007;
inline constexpr quint16 NoMargin = 30008;
inline constexpr quint16 BadOrder = 30009;
inline constexpr quint16 AlreadyClosed = 30010;
inline constexpr quint16 NotPending = 30011;
inline constexpr quint16 Refused = 30013;
inline constexpr quint16 OverLimit = 30030;
inline constexpr quint16 SystemError = 40001;
inline constexpr quint16 Denied = 50001;
} // namespace TradeError

// Order results (the core's 24-byte record): carried out, or refused with a result code.
inline constexpr qint16 TradeStatusFailed = 5002;
TTradeResultRec ResultDone(const QByteArray &BillId, double Price);
TTradeResultRec ResultFailed(quint16 ErrorCode, const QByteArray &BillId = {});

// The fixed 41-byte password record of request 20: customer id (20 bytes, zero-terminated),
// kind (1 byte), new password key (20 bytes, zero-terminated).
struct PasswordRecord
{
    static constexpr int Size = 41;

    QByteArray CustId;
    quint8 Kind = 0;
    QByteArray NewKey;

    // Nothing read (False) from a payload of another length or without the terminators.
    static bool Decode(const QByteArray &Payload, PasswordRecord &Out);
};

// A trade packet and its parts.
QByteArray TradePacket(qint32 Id, quint16 Code, const QByteArray &Payload);
QByteArray ErrorPayload(qint32 ErrorCode);
// Records back to back, as the list replies and pushes carry them.
template <class TList> QByteArray EncodeRecords(const TList &List)
{
    QByteArray out;
    for (int i = 0; i < List.Count(); ++i)
        out += List.Items(i)->Encode();
    return out;
}
