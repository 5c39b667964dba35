/*
 * Turns each incoming trade packet into a request, ties it to the account its connection is logged
 * in to, and routes it by its code to a handler. The handlers leave the work to the account book
 * or the order desk and send the outcome back as a reply with the request's id or as a push with
 * id 0. The map from connection to account id is the state they share: a login fills it, a closed
 * connection leaves it, and both request handling and the delivery of pushes read it. Pushes go
 * out through one path that finds the open connections of an account, so several terminals on one
 * account see the same changes.
 */
#include "tools/demo-broker/tradeserver.h"

#include "terminal/core/records/recordkeys.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/frameconnection.h"
#include "tools/demo-broker/tradeprotocol.h"

#include <QtEndian>

namespace {

// Serves the log lines only. A code that is not listed gives a text too, so callers can print the
// result without a check.
const char *RequestName(quint16 Code)
{
    switch (Code) {
    case TradeCode::ChangePassword: return "ChangePassword";
    case TradeCode::QueryCustomer: return "QueryCustomer";
    case TradeCode::RegisterAccount: return "RegisterAccount";
    case TradeCode::LoginCustomer: return "LoginCustomer";
    case TradeCode::ReLoginCustomer: return "ReLoginCustomer";
    case TradeCode::RequestRefresh: return "RequestRefresh";
    case TradeCode::QueryCompany: return "QueryCompany";
    case TradeCode::QueryProducts: return "QueryProducts";
    case TradeCode::QuerySysParams: return "QuerySysParams";
    case TradeCode::QueryCompParams: return "QueryCompParams";
    case TradeCode::DeletePendingOrder: return "DeletePendingOrder";
    case TradeCode::ModifyOrder: return "ModifyOrder";
    case TradeCode::NewOrder: return "NewOrder";
    case TradeCode::CloseOrder: return "CloseOrder";
    case TradeCode::CloseAll: return "CloseAll";
    case TradeCode::QueryFundSummaries: return "QueryFundSummaries";
    case TradeCode::QueryFunds: return "QueryFunds";
    case TradeCode::QueryBills: return "QueryBills";
    case TradeCode::QueryHistory: return "QueryHistory";
    case TradeCode::Subscribe: return "Subscribe";
    case TradeCode::Ping: return "Ping";
    default: return "unknown";
    }
}

// Requests that get no reply: their failures are a pushed order result or nothing.
bool IsFireAndForget(quint16 Code)
{
    return Code == TradeCode::NewOrder || Code == TradeCode::CloseOrder || Code == TradeCode::CloseAll
        || Code == TradeCode::RequestRefresh || Code == TradeCode::Subscribe;
}

} // namespace

TradeServer::TradeServer(AccountBook &Book, OrderDesk &Desk, const BrokerLog &Log, QObject *Parent)
    : FrameServer(QStringLiteral("trade"), true, Log, Parent)
    , m_book(Book)
    , m_desk(Desk)
{
}

void TradeServer::MessageReceived(FrameConnection *Connection, const QByteArray &Body)
{
    // The six bytes are the int32 id and the int16 code. A body of exactly six is valid and gives
    // an empty payload; with a shorter one there may be no whole id to answer to, so it is only
    // logged.
    if (Body.size() < 6) {
        Logger().Fmt("trade %s: dropped a packet of %d bytes (shorter than its header)", Connection->PeerText(),
                     Body.size());
        return;
    }
    Request rq;
    rq.Connection = Connection;
    rq.Id = qFromLittleEndian<qint32>(Body.constData());
    rq.Code = qFromLittleEndian<quint16>(Body.constData() + 4);
    rq.Payload = Body.mid(6);
    // The map holds the account's id, not a pointer, so the account is looked up again for every
    // message. Without a login Account stays null, and Handle relies on that to refuse the
    // request.
    if (const auto it = m_loggedIn.constFind(Connection); it != m_loggedIn.constEnd())
        rq.Account = m_book.Find(*it);
    // Logged before the request is handled, so the first login on a connection still shows "-" as
    // its account.
    Logger().Fmt("trade %s %s: %d %s, %d bytes", Connection->PeerText(),
                 rq.Account ? rq.Account->Id() : QByteArray("-"), rq.Code, RequestName(rq.Code), rq.Payload.size());
    Handle(rq);
}

void TradeServer::ConnectionClosed(FrameConnection *Connection)
{
    FrameServer::ConnectionClosed(Connection);
    // The entry has to go before ConnectionsOf is asked below, or the closing connection could
    // still count as one of the account's. With two terminals on one account, closing the first
    // leaves the account online; closing the second clears bOnline and stamps the logout time.
    const QByteArray id = m_loggedIn.take(Connection);
    BrokerAccount *account = id.isEmpty() ? nullptr : m_book.Find(id);
    if (account && ConnectionsOf(*account).isEmpty()) {
        account->Customer.bOnline = 0;
        account->Customer.dtLogout = m_book.Now();
    }
}

void TradeServer::Reply(const Request &Rq, quint16 Code, const QByteArray &Payload)
{
    Rq.Connection->SendMessage(TradePacket(Rq.Id, Code, Payload));
}

// For requests whose sender expects a reply under its own id. The packet code is the same for
// every failure; the reason is in the payload.
void TradeServer::Fail(const Request &Rq, quint16 ErrorCode)
{
    Logger().Fmt("trade %s: %d %s refused with %d", Rq.Connection->PeerText(), Rq.Code, RequestName(Rq.Code),
                 ErrorCode);
    Reply(Rq, TradeCode::Failed, ErrorPayload(ErrorCode));
}

void TradeServer::Push(FrameConnection *Connection, quint16 Code, const QByteArray &Payload)
{
    Connection->SendMessage(TradePacket(0, Code, Payload));
}

// Walks the server's open connections and looks each one up in the login map, so a connection that
// has not logged in is passed over. The result is empty when the account has no terminal
// connected.
QList<FrameConnection *> TradeServer::ConnectionsOf(const BrokerAccount &Account) const
{
    QList<FrameConnection *> out;
    for (FrameConnection *c : Connections()) {
        const auto it = m_loggedIn.constFind(c);
        if (it != m_loggedIn.constEnd() && SameKeyText(*it, Account.Id()))
            out << c;
    }
    return out;
}

void TradeServer::Deliver(const std::vector<AccountPush> &Pushes)
{
    for (const AccountPush &p : Pushes) {
        if (!p.Account)
            continue;
        // ConnectionsOf returns a new list, so this loop does not run over the server's own
        // connection list while it sends.
        for (FrameConnection *c : ConnectionsOf(*p.Account))
            Push(c, p.Code, p.Payload);
    }
}

// Sends nothing itself, because the right answer differs by request: Login and ListQuery fail with
// SystemError, Register with RegisterFailed, and OrderRequest turns the failure into a BadOrder
// result.
bool TradeServer::DecodeRecord(const Request &Rq, TCollectionItemEx &Record)
{
    qsizetype used = 0;
    if (Record.ReadObjectFromBuf(Rq.Payload.constData(), Rq.Payload.size(), used))
        return true;
    Logger().Fmt("trade %s: %d %s: the record does not decode", Rq.Connection->PeerText(), Rq.Code,
                 RequestName(Rq.Code));
    return false;
}

// Works in two stages. The first switch serves the codes that need no account and returns; after
// the check below it, Rq.Account is not null, and the handlers of the second switch dereference it
// without testing it again. A new request that needs an account therefore belongs in the second
// switch.
void TradeServer::Handle(Request &Rq)
{
    switch (Rq.Code) {
    case TradeCode::Ping: Reply(Rq, TradeCode::Ping); return;
    case TradeCode::LoginCustomer:
    case TradeCode::ReLoginCustomer: Login(Rq); return;
    case TradeCode::RegisterAccount: Register(Rq); return;
    default: break;
    }
    if (!Rq.Account) {
        // New and close orders report their outcome as a pushed result, here as in OrderRequest,
        // so a refusal takes the same form. The other requests without a reply leave only the log
        // line.
        if (Rq.Code == TradeCode::NewOrder || Rq.Code == TradeCode::CloseOrder) {
            const quint16 code = Rq.Code == TradeCode::NewOrder ? TradeCode::OrderRejected : TradeCode::CloseRejected;
            Push(Rq.Connection, code, ResultFailed(TradeError::BadAccount).Encode());
        } else if (!IsFireAndForget(Rq.Code)) {
            Fail(Rq, TradeError::Denied);
        }
        Logger().Fmt("trade %s: %d %s before a login, refused", Rq.Connection->PeerText(), Rq.Code,
                     RequestName(Rq.Code));
        return;
    }
    switch (Rq.Code) {
    case TradeCode::ChangePassword: ChangePassword(Rq); break;
    case TradeCode::QueryCustomer: QueryCustomer(Rq); break;
    case TradeCode::QueryCompany: QueryCompany(Rq); break;
    case TradeCode::QueryProducts: Reply(Rq, TradeCode::Products, EncodeRecords(m_book.Products())); break;
    case TradeCode::QuerySysParams: Reply(Rq, TradeCode::SysParams, EncodeRecords(m_book.Params())); break;
    case TradeCode::QueryCompParams: QueryCompParams(Rq); break;
    case TradeCode::RequestRefresh: RequestRefresh(Rq); break;
    case TradeCode::NewOrder:
    case TradeCode::CloseOrder:
    case TradeCode::ModifyOrder:
    case TradeCode::DeletePendingOrder: OrderRequest(Rq); break;
    case TradeCode::CloseAll:
        // The payload must name the account of this login. On a mismatch nothing is closed and
        // nothing is sent; on a match the outcome shows only in the delivered pushes.
        if (SameKeyText(Rq.Payload, Rq.Account->Id()))
            Deliver(m_desk.CloseAll(*Rq.Account));
        break;
    case TradeCode::QueryFundSummaries:
    case TradeCode::QueryFunds:
    case TradeCode::QueryBills:
    case TradeCode::QueryHistory: ListQuery(Rq); break;
    // Answered with a push, not a reply, so the mails arrive with id 0.
    case TradeCode::Subscribe: Push(Rq.Connection, TradeCode::Mails, EncodeRecords(m_book.Mails())); break;
    default: Fail(Rq, TradeError::Denied); break;
    }
}

void TradeServer::Login(Request &Rq)
{
    TCustomerItem record;
    if (!DecodeRecord(Rq, record)) {
        Fail(Rq, TradeError::SystemError);
        return;
    }
    BrokerAccount *account = nullptr;
    // The book returns zero for success and has then set account; any other value is the error
    // code that goes to the terminal as it is.
    if (const quint16 error = m_book.Login(record, account)) {
        Fail(Rq, error);
        return;
    }
    // Inserting replaces an earlier entry, so a second login on the same connection switches it to
    // the new account. From here on ConnectionsOf finds this connection, and pushes for the
    // account reach it.
    m_loggedIn.insert(Rq.Connection, account->Id());
    Rq.Account = account;
    Logger().Fmt("trade %s: %s logged in", Rq.Connection->PeerText(), account->Id());
    Reply(Rq, TradeCode::LoggedIn, account->OwnRecord(m_book.PendingUsesMargin()).Encode());
}

// Creates the account but does not enter it in m_loggedIn: the connection has to send a login
// before it can use the new account. The reply carries the public form of the record, where a
// login gets the account's own form.
void TradeServer::Register(const Request &Rq)
{
    TCustomerItem record;
    if (!DecodeRecord(Rq, record)) {
        Fail(Rq, TradeError::RegisterFailed);
        return;
    }
    BrokerAccount *account = nullptr;
    if (const quint16 error = m_book.Register(record, account)) {
        Fail(Rq, error);
        return;
    }
    Logger().Fmt("trade %s: registered practice account %s", Rq.Connection->PeerText(), account->Id());
    Reply(Rq, TradeCode::Done, account->PublicRecord(m_book.PendingUsesMargin()).Encode());
}

void TradeServer::ChangePassword(const Request &Rq)
{
    PasswordRecord record;
    // A payload that does not decode never reaches the book and counts as an unchanged password.
    // Zero from the book means success and is answered with an empty Done.
    const quint16 error = PasswordRecord::Decode(Rq.Payload, record) ? m_book.ChangePassword(*Rq.Account, record)
                                                                     : TradeError::PasswordNotChanged;
    if (error)
        Fail(Rq, error);
    else
        Reply(Rq, TradeCode::Done);
}

void TradeServer::QueryCustomer(const Request &Rq)
{
    // A terminal can ask only for the account it is logged in to; any other id is answered as if
    // it did not exist.
    if (!SameKeyText(Rq.Payload, Rq.Account->Id())) {
        Fail(Rq, TradeError::NoSuchAccount);
        return;
    }
    Reply(Rq, TradeCode::Customer, Rq.Account->OwnRecord(m_book.PendingUsesMargin()).Encode());
}

void TradeServer::QueryCompany(const Request &Rq)
{
    // The root company and the account's own company; nobody else's.
    const TCompanyItem *company = m_book.Company(Rq.Payload);
    if (!company || (!SameKeyText(Rq.Payload, "root") && !SameKeyText(Rq.Payload, Rq.Account->Customer.CompId))) {
        Fail(Rq, TradeError::Denied);
        return;
    }
    // The company object belongs to the book, so the password is cleared in a copy. Clearing it in
    // place would lose the book's own value, and leaving it would send it to the terminal.
    TCompanyItem copy(*company);
    copy.Password.clear();
    Reply(Rq, TradeCode::Company, copy.Encode());
}

void TradeServer::QueryCompParams(const Request &Rq)
{
    TCompParams params;
    // The payload names the company whose parameters are wanted. If the list stays empty, the
    // reply is still sent, with an empty payload.
    m_book.CompParamsOf(Rq.Payload, params);
    Reply(Rq, Rq.Code, EncodeRecords(params));
}

// Sends the whole state of the account to the asking connection only, as three pushes: customer
// record, open positions, pending orders. An id other than the login's gets no answer, since this
// request has no failure reply.
void TradeServer::RequestRefresh(const Request &Rq)
{
    if (!SameKeyText(Rq.Payload, Rq.Account->Id()))
        return;
    BrokerAccount &a = *Rq.Account;
    Push(Rq.Connection, TradeCode::Customer, a.OwnRecord(m_book.PendingUsesMargin()).Encode());
    Push(Rq.Connection, TradeCode::AllBills, EncodeRecords(a.Open));
    Push(Rq.Connection, TradeCode::AllPending, EncodeRecords(a.Pending));
}

// Runs the four order requests through one path: decode, let the desk act, deliver the pushes to
// all terminals of the account, then tell the asking connection the result. An order that does not
// decode skips the desk and becomes a failed result, so it is answered in the same form as a
// refusal by the desk.
void TradeServer::OrderRequest(const Request &Rq)
{
    TCustBillItem order;
    const bool decoded = DecodeRecord(Rq, order);
    DeskOutcome out;
    if (!decoded) {
        out.Result = ResultFailed(TradeError::BadOrder);
    } else {
        switch (Rq.Code) {
        case TradeCode::NewOrder: out = m_desk.NewOrder(*Rq.Account, order); break;
        case TradeCode::CloseOrder: out = m_desk.CloseOrder(*Rq.Account, order); break;
        case TradeCode::ModifyOrder: out = m_desk.ModifyOrder(*Rq.Account, order); break;
        default: out = m_desk.DeletePendingOrder(*Rq.Account, order); break;
        }
    }
    // The lists first, so that a window showing the result finds the position in its grid.
    Deliver(out.Pushes);
    switch (Rq.Code) {
    case TradeCode::NewOrder:
        Push(Rq.Connection, out.Result.Done() ? TradeCode::OrderDone : TradeCode::OrderRejected, out.Result.Encode());
        break;
    case TradeCode::CloseOrder:
        Push(Rq.Connection, out.Result.Done() ? TradeCode::CloseDone : TradeCode::CloseRejected, out.Result.Encode());
        break;
    // Modifying and deleting are answered under the request's id. The packet code is Done even
    // when the desk refused; the status and error code in the record tell the outcome.
    default: Reply(Rq, TradeCode::Done, out.Result.Encode()); break;
    }
}

// The four list requests carry two kinds of query record: 6021 and 6022 decode as a bill query,
// 6001 and 6003 as a fund query. The test on the code must come before decoding, because it picks
// the record type. The reply repeats the request's code.
void TradeServer::ListQuery(const Request &Rq)
{
    BrokerAccount &a = *Rq.Account;
    if (Rq.Code == TradeCode::QueryBills || Rq.Code == TradeCode::QueryHistory) {
        TCustBill_Query query;
        if (!DecodeRecord(Rq, query)) {
            Fail(Rq, TradeError::SystemError);
            return;
        }
        Reply(Rq, Rq.Code, Rq.Code == TradeCode::QueryBills ? m_book.BillsOf(a, query) : m_book.HistoryOf(a, query));
        return;
    }
    TCustFund_Query query;
    if (!DecodeRecord(Rq, query)) {
        Fail(Rq, TradeError::SystemError);
        return;
    }
    Reply(Rq, Rq.Code, Rq.Code == TradeCode::QueryFunds ? m_book.FundsOf(a, query) : m_book.FundSummaryOf(a, query));
}
