/*
 * Sends the session's requests to the trade server and turns the replies into records, lists,
 * login state and error texts. A reply from Ask is tested in a fixed order: Gone, then Answered,
 * then Code, and only then is Data read. Single records mostly go through QueryRecord, which hands
 * the bytes to the same Recv method as a push of that record; bill, fund and history lists go
 * through QueryList. Requests sent with Tell have no reply read here. The login methods also keep
 * the state that OnIPClientConnected relies on after a reconnect.
 */
#include "terminal/core/session/clienttrading.h"

#include "public/log.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/passwordrecord.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttradingshared.h"

#include <QMutexLocker>

#include <algorithm>

using namespace vlm_session;

// The requests of the trade protocol and the reading of their replies.

bool TClientTrading::ChangePassword(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &ErrMsg)
{
    QByteArray payload;
    if (!TPasswordRecord::Build(CustId, Kind, NewKey, payload)) {
        Log(QStringLiteral("TClientTrading.ChangePassword: customer id or key does not fit the password record"));
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return false;
    }
    const TReply reply = Ask(rqChangePassword, payload);
    // Gone is tested before anything else, and the method leaves without touching a member or
    // ErrMsg.
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = UnansweredText(reply);
        return false;
    }
    if (reply.Code == rpOk) {
        // The server checks the next re-login against the new key.
        if (Customer && Kind == 0 && CustId == Customer->CustId)
            Customer->password = NewKey;
        return true;
    }
    // The server's code selects the text and the password text is the fallback. A reply of two
    // bytes, for instance, counts as ErrUndecodable but still falls back to the password text.
    ErrMsg = GetErrorText(ServerErrorCode(reply.Data), DefaultText(TDefaultText::Password));
    return false;
}

// The record queries: the reply of the record's own code is decoded as its push would be, into
// the caller's record. A reply of another code is reported as undecodable where the caller shows
// it, and fails silently where a missing record is nothing to tell the user (company, system
// parameters).
bool TClientTrading::QueryRecord(quint16 Code, const QByteArray &Payload, quint16 ReplyCode, bool OtherCodeIsAnError,
                                 const std::function<bool(const char *, int)> &Recv, QByteArray &ErrMsg)
{
    const TReply reply = Ask(Code, Payload);
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = NoReplyText();
        return false;
    }
    // This silent exit leaves ErrMsg as the caller passed it. It covers only a wrong code: a
    // company reply that carries psCompany but does not decode goes on to the ErrUndecodable text
    // below.
    if (reply.Code != ReplyCode && !OtherCodeIsAnError)
        return false;
    if (reply.Code == ReplyCode && Recv(reply.Data.constData(), int(reply.Data.size())))
        return true;
    ErrMsg = GetErrorText(ErrUndecodable, DefaultTextOfCode(ErrUndecodable));
    return false;
}

// RecvCustomer does more than decode: it keeps the record's online flag, keeps its password if the
// reply has none, recalculates, and fires OnCustomerChanged before this method returns. The event
// fires even when ACustomer is not the session's own Customer.
bool TClientTrading::QueryCustomer(const QByteArray &CustId, TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    return QueryRecord(
        rqQueryCustomer, CustId, psCustomer, true,
        [&](const char *Data, int Len) { return RecvCustomer(Data, Len, &ACustomer); }, ErrMsg);
}

bool TClientTrading::RegisterAccount(TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    QByteArray payload;
    if (!EncodeRecord(ACustomer, payload))
        return false;
    const TReply reply = Ask(rqRegisterAccount, payload);
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
        return false;
    }
    if (reply.Code != rpOk) {
        ErrMsg = GetErrorText(ServerErrorCode(reply.Data), DefaultText(TDefaultText::Register));
        return false;
    }
    // The server's copy carries the new account id; it replaces the caller's record only whole.
    TCustomerItem copy;
    qsizetype used = 0;
    if (!copy.ReadObjectFromBuf(reply.Data.constData(), reply.Data.size(), used)) {
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return false;
    }
    // Reached only after the whole reply decoded. Unlike the Recv methods, this path fires no
    // event, so the caller has to announce the new account itself.
    ACustomer.Assign(copy);
    return true;
}

// Only silence is retried: the same payload is sent up to LoginAttempts times, and if none is
// answered ErrCode ends as ErrNoReply. An answer settles it at once, so a refusal returns the
// server's code without another attempt.
bool TClientTrading::LoginCustomer(TCustomerItem &ACustomer, int &ErrCode)
{
    QByteArray payload;
    if (!EncodeRecord(ACustomer, payload))
        return false;
    for (int attempt = 0; attempt < LoginAttempts; ++attempt) {
        const TReply reply = Ask(rqLoginCustomer, payload);
        if (reply.Gone)
            return false;
        if (!reply.Answered) {
            ErrCode = ErrNoReply;
            continue;
        }
        if (reply.Code == rpLoggedIn) {
            // OnIPClientConnected logs in again only when LoginKind is 1 and the session's
            // Customer has bOnline 1, so both are set before the line state is announced.
            ACustomer.bOnline = 1;
            LoginKind = 1;
            m_loginLink = m_ipClient->LinkGeneration();
            SetLineState(TLineState::Connected);
            return true;
        }
        ErrCode = ServerErrorCode(reply.Data);
        return false;
    }
    return false;
}

// Reduces the reply to success or failure for callers that need no more. The line state is not
// changed here or in ReLogin; OnIPClientConnected does that itself.
bool TClientTrading::ReLoginCustomer(TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    const TReply reply = ReLogin(ACustomer, ErrMsg);
    return !reply.Gone && reply.Answered && reply.Code == rpLoggedIn;
}

// Makes one attempt and returns the reply itself, because OnIPClientConnected treats a dropped
// line, a timeout and a refusal differently. If the record cannot be encoded, an empty reply comes
// back with ErrMsg untouched, and that caller then fills in the ErrEncode text.
TClientTrading::TReply TClientTrading::ReLogin(TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    QByteArray payload;
    if (!EncodeRecord(ACustomer, payload))
        return {};
    TReply reply = Ask(rqReLoginCustomer, payload);
    if (reply.Gone)
        return reply;
    if (!reply.Answered) {
        ErrMsg = NoReplyText();
        return reply;
    }
    if (reply.Code == rpLoggedIn) {
        // Recorded before returning, since the login belongs to the present link and
        // OnIPClientConnected asks LoggedIn() straight afterwards.
        m_loginLink = m_ipClient->LinkGeneration();
        return reply;
    }
    ErrMsg = GetErrorText(ServerErrorCode(reply.Data), DefaultText(TDefaultText::Login));
    return reply;
}

// Whatever the server pushes in response comes in through OnIPClientCommand. After a reconnect
// ReloadAccount is run as well, so the account does not depend on those pushes.
bool TClientTrading::RequestRefresh(const QByteArray &CustId)
{
    return Tell(rqRequestRefresh, CustId);
}

bool TClientTrading::QueryCompany(const QByteArray &CompId, TCompanyItem &ACompany, QByteArray &ErrMsg)
{
    return QueryRecord(
        rqQueryCompany, CompId, psCompany, false,
        [&](const char *Data, int Len) { return RecvCompany(Data, Len, &ACompany); }, ErrMsg);
}

// RecvProducts also registers the symbols with the tick store and filters the list by the
// session's CompParams and Customer. Until both exist, the list stays unfiltered.
bool TClientTrading::QueryProducts(TProducts &AProducts, QByteArray &ErrMsg)
{
    return QueryRecord(
        rqQueryProducts, QByteArray(), psProducts, true,
        [&](const char *Data, int Len) { return RecvProducts(Data, Len, &AProducts); }, ErrMsg);
}

bool TClientTrading::QuerySysParams(TSYSParams &ASysParams, QByteArray &ErrMsg)
{
    return QueryRecord(
        rqQuerySysParams, QByteArray(), psSysParams, false,
        [&](const char *Data, int Len) { return RecvSysParams(Data, Len, &ASysParams); }, ErrMsg);
}

// The reply is recognised by the request's own code, not by a push code as in the QueryRecord
// queries.
bool TClientTrading::QueryCompParams(const QByteArray &CompId, TCompParams &ACompParams, QByteArray &ErrMsg)
{
    Q_UNUSED(ErrMsg) // every failure of this query is silent
    const TReply reply = Ask(rqQueryCompParams, CompId);
    if (reply.Gone || !reply.Answered || reply.Code != rqQueryCompParams)
        return false;
    return ACompParams.ReadFromBuf(reply.Data.constData(), reply.Data.size(), true, false);
}
// The result is only what Tell returns; it does not say whether positions were closed.
bool TClientTrading::CloseAll(const QByteArray &CustId)
{
    return Tell(rqCloseAll, CustId);
}

// The four list queries differ in their code, the reply codes they take and whether the reply
// replaces the list or is added to it; the list is emptied first in any case, so a failed query
// leaves no stale rows.
bool TClientTrading::QueryList(quint16 Code, const TCollectionItemEx &Query, std::initializer_list<quint16> Accepted,
                               bool ClearFirst, TCollectionEx &List)
{
    {
        // The lock covers only the clearing and is released before Ask, so users of the list are
        // not blocked while the reply is awaited.
        QMutexLocker locker(&List.Mutex());
        List.Clear();
    }
    QByteArray payload;
    if (!EncodeRecord(Query, payload))
        return false;
    const TReply reply = Ask(Code, payload);
    if (reply.Gone || !reply.Answered || std::find(Accepted.begin(), Accepted.end(), reply.Code) == Accepted.end())
        return false;
    // A reply that breaks off can leave the rows decoded so far in List even though false is
    // returned. Callers that must keep their old rows therefore query into a local list and move
    // it over on success, as ReloadAccount and QueryHistoryByDate do.
    return List.ReadFromBuf(reply.Data.constData(), reply.Data.size(), ClearFirst, false);
}

bool TClientTrading::QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs)
{
    return QueryList(rqQueryFundSummaries, Query, {rqQueryFundSummaries, rpList}, false, Summs);
}

bool TClientTrading::QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds)
{
    return QueryList(rqQueryFunds, Query, {rqQueryFunds, rpList}, true, Funds);
}

// The two replace codes are also pushes, but a reply carrying one is decoded into ABills, not into
// the session's own lists.
bool TClientTrading::QueryBills(const TCustBill_Query &Query, TCustBills &ABills)
{
    return QueryList(rqQueryBills, Query, {rqQueryBills, rpList, psBillsReplace, psPendBillsReplace}, false, ABills);
}

// ReloadAccount passes BillState 1 for the open positions and 2 for the pending orders.
bool TClientTrading::QueryBillsByState(const QByteArray &CustId, int BillState, QByteArray &ErrMsg, TCustBills &ABills)
{
    Q_UNUSED(ErrMsg) // the list query reports nothing
    TCustBill_Query query;
    query.CustId = CustId;
    query.CustiType = -1;
    query.subCust = 1;
    query.BillState = BillState;
    return QueryBills(query, ABills);
}

bool TClientTrading::QueryHistory(const TCustBill_Query &Query, TCustHistorys &AHistorys)
{
    return QueryList(rqQueryHistory, Query, {rqQueryHistory}, true, AHistorys);
}

// On false AHistorys is untouched; a reply that decodes to no records counts as success and
// empties it. The two dates go out as given, without a check of their order.
bool TClientTrading::QueryHistoryByDate(const QByteArray &CustId, int BillState, double dtStart, double dtEnd,
                                        TCustHistorys &AHistorys)
{
    TCustBill_Query query;
    query.CustId = CustId;
    query.CustiType = -1;
    query.subCust = 1;
    query.BillState = BillState;
    query.dtStart = dtStart;
    query.dtEnd = dtEnd;
    // The grid keeps showing the previous period unless the new one arrived whole.
    TCustHistorys received;
    if (!QueryList(rqQueryHistory, query, {rqQueryHistory}, false, received))
        return false;
    TakeRecords(AHistorys, received);
    return true;
}

bool TClientTrading::Subscribe()
{
    return Tell(rqSubscribe, QByteArray());
}
