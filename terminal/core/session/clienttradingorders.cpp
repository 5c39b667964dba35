#include "terminal/core/session/clienttrading.h"

#include "public/log.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttradingshared.h"
#include "terminal/core/session/outstandingorders.h"

using namespace vlm_session;

namespace {

// What an order request leaves outstanding until its outcome is known.
TOutstandingOrders::TKind OrderKind(quint16 Code)
{
    switch (Code) {
    case TClientTrading::rqNewOrder: return TOutstandingOrders::TKind::NewOrder;
    case TClientTrading::rqCloseOrder: return TOutstandingOrders::TKind::CloseOrder;
    case TClientTrading::rqModifyOrder: return TOutstandingOrders::TKind::Modify;
    default: return TOutstandingOrders::TKind::CancelPending;
    }
}

} // namespace

// Orders, closes, modifies and cancels, and the wait for what came of them: one at a time (the
// result names no order), ended by the result, a late reply, a reload of the lists or a drop.

// The cancel and modify requests answer with an order result:
//   reply 101 with 24 bytes: done when Status is 5001, else the text of ErrorCode;
//   any other code with 24 bytes: the text of ErrorCode;
//   any reply of another length: the text of 30000.
bool TClientTrading::OrderRequest(quint16 Code, const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome)
{
    TOrderOutcome outcome = TOrderOutcome::NotSent;
    const auto done = [&](bool Ok) {
        if (Outcome)
            *Outcome = Ok ? TOrderOutcome::Answered : outcome;
        return Ok;
    };
    QByteArray payload;
    if (!BuildOrder(Item, payload, ErrMsg))
        return done(false);
    const bool written = MayWriteRequests();
    const TReply reply = Ask(Code, payload);
    if (reply.Gone)
        return done(false);
    if (!reply.Answered) {
        ErrMsg = UnansweredText(reply);
        if (written && (reply.Dropped || reply.TimedOut)) {
            // It went out and may have been carried out: nothing else goes out before its late
            // reply or the lists say what became of it.
            outcome = TOrderOutcome::Unknown;
            m_outstanding->Add(OrderKind(Code), Item, nullptr, nullptr);
        }
        return done(false);
    }
    outcome = TOrderOutcome::Refused;
    TTradeResultRec result;
    if (!TTradeResultRec::Decode(reply.Data.constData(), reply.Data.size(), result)) {
        ErrMsg = GetErrorText(ErrOrderReply, DefaultText(TDefaultText::Order));
        return done(false);
    }
    if (reply.Code == rpOk && result.Done())
        return done(true);
    ErrMsg = GetErrorText(result.ErrorCode, DefaultText(TDefaultText::Order));
    return done(false);
}

bool TClientTrading::DeletePendingOrder(const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome)
{
    return OrderRequest(rqDeletePendingOrder, Item, ErrMsg, Outcome);
}

bool TClientTrading::ModifyOrder(const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome)
{
    return OrderRequest(rqModifyOrder, Item, ErrMsg, Outcome);
}

// Every order request (new, close, modify, cancel) goes out as the encoded order record; none
// is built while the outcome of an earlier one is awaited (see "One order at a time").
bool TClientTrading::BuildOrder(const TCustBillItem &Item, QByteArray &Payload, QByteArray &ErrMsg)
{
    if (m_outstanding->Any()) {
        LogFmt("TClientTrading: an order refused: the outcome of the earlier %s order is still awaited",
               m_outstanding->Current()->Symbol);
        ErrMsg = GetErrorText(ErrOrderAwaited, DefaultTextOfCode(ErrOrderAwaited));
        return false;
    }
    if (!EncodeRecord(Item, Payload)) {
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return false;
    }
    return true;
}

// The order is noted as outstanding before it is written: a result that arrives while the send
// still runs events is its result.
bool TClientTrading::SendOrder(quint16 Code, const TCustBillItem &Item, QByteArray &ErrMsg)
{
    QByteArray payload;
    if (!BuildOrder(Item, payload, ErrMsg))
        return false;
    m_outstanding->Add(OrderKind(Code), Item, m_tradeDlgObject.data(), TradeDlg());
    QPointer<TClientTrading> self(this);
    const bool sent = Tell(Code, payload);
    if (!self)
        return false;
    if (!sent) {
        m_outstanding->Withdraw();
        ErrMsg = NoReplyText();
    }
    return sent;
}

bool TClientTrading::NewOrder(const TCustBillItem &Item, QByteArray &ErrMsg)
{
    return SendOrder(rqNewOrder, Item, ErrMsg);
}

bool TClientTrading::CloseOrder(const TCustBillItem &Item, QByteArray &ErrMsg)
{
    return SendOrder(rqCloseOrder, Item, ErrMsg);
}

// A new or closing order went out and its result has not come: with the connection gone it never
// will. The waiting dialog is told that the result is unknown (the order may have been carried
// out); the positions reloaded after the re-login show what became of it.
void TClientTrading::EndOrderWait()
{
    const std::optional<TOutstandingOrders::TEntry> &order = m_outstanding->Current();
    if (!order || !order->WaitsForPush())
        return;
    Log(QStringLiteral("TClientTrading: the trade connection dropped while an order waited for its result"));
    TTradeResultReceiver *dlg = order->Waiting();
    // The order stays outstanding until the reload after the re-login; its dialog stops waiting.
    m_outstanding->Release(order->Owner.data());
    if (dlg) {
        // Looked up once so that the text table holds the text of this code for the receivers
        // that show it.
        GetErrorText(ErrResultUnknown, DefaultTextOfCode(ErrResultUnknown));
        dlg->HandleResultUnknown();
    }
}

bool TClientTrading::RecvTradeResult(const char *Data, int Len)
{
    TTradeResultRec result;
    if (!TTradeResultRec::Decode(Data, Len, result)) {
        LogFmt("TClientTrading.RecvTradeResult: dropped an order result of %d bytes", Len);
        return false;
    }
    const std::optional<TOutstandingOrders::TEntry> order = m_outstanding->Take(true);
    if (order) {
        if (TTradeResultReceiver *dlg = order->Waiting()) {
            dlg->HandleTradeResult(result);
            return true;
        }
    }
    LateResult(result);
    return true;
}

// A late reply of a modify or cancel that got none in time: what became of it, told like a
// result that nobody waits for. Replies of that code for anything else are ignored.
void TClientTrading::RecvLateReply(const char *Data, int Len)
{
    TTradeResultRec result;
    if (!TTradeResultRec::Decode(Data, Len, result) || !m_outstanding->Take(false))
        return;
    LateResult(result);
}

// The result of an order whose dialog no longer waits: the lists show what it did, and the user
// is told (LateOrderResult) what came of it.
void TClientTrading::LateResult(const TTradeResultRec &Result)
{
    LogFmt("TClientTrading: order result %s (status %d, code %d) arrived with no dialog waiting for it", Result.BillId,
           int(Result.Status), int(Result.ErrorCode));
    QPointer<TClientTrading> self(this);
    if (Customer && MayWriteRequests())
        RequestRefresh(Customer->CustId);
    if (!self)
        return;
    if (!Result.Done())
        GetErrorText(Result.ErrorCode, DefaultText(TDefaultText::Order));
    emit LateOrderResult(Result);
}

void TClientTrading::ReleaseOrder(const QObject *Owner)
{
    m_outstanding->Release(Owner);
}

bool TClientTrading::OrderAwaited() const
{
    return m_outstanding->Any();
}

void TClientTrading::SetOrderExpiryMs(int Ms)
{
    m_outstanding->SetExpiryMs(Ms);
}

// Nothing came for the outstanding order while the line stayed up: the lists are reloaded, and
// once they are here they are the truth about it.
void TClientTrading::OrderExpired()
{
    if (!LoggedIn())
        return; // the re-login's reload settles it
    QPointer<TClientTrading> self(this);
    const bool reloaded = ReloadAccount();
    if (self && reloaded)
        m_outstanding->Settle();
}
