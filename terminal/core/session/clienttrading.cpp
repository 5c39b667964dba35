#include "terminal/core/session/clienttrading.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/passwordrecord.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/outstandingorders.h"

#include <QList>
#include <QMetaObject>
#include <QMutexLocker>
#include <QtEndian>

namespace {

// The built-in texts of the session's messages, used when the text table has none.
enum class TDefaultText { Undecodable, NoReply, Encode, Order, Login, Register, Password, ResultUnknown, Awaited };

QByteArray DefaultText(TDefaultText Which)
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> t;
        for (const char *utf8 : {
                 "未知的错误.",
                 "网络连接无效或操作超时网络连接无效或操作超时",
                 "对象序列化错误",
                 "交易发生未知错误.",
                 "帐号或密码错误，登录失败.",
                 "新建账户未知错误.",
                 "修改密码失败",
                 "网络连接已断开,结果未知,请核对账户.",
                 "前一笔订单的结果尚未收到,请稍候再下单.",
             })
            t.append(ToGbk(QString::fromUtf8(utf8)));
        return t;
    }();
    return texts[int(Which)];
}

QByteArray DefaultTextOfCode(int Code)
{
    switch (Code) {
    case TClientTrading::ErrUndecodable: return DefaultText(TDefaultText::Undecodable);
    case TClientTrading::ErrNoReply: return DefaultText(TDefaultText::NoReply);
    case TClientTrading::ErrEncode: return DefaultText(TDefaultText::Encode);
    case TClientTrading::ErrResultUnknown: return DefaultText(TDefaultText::ResultUnknown);
    case TClientTrading::ErrOrderAwaited: return DefaultText(TDefaultText::Awaited);
    default: return DefaultText(TDefaultText::Order);
    }
}

// The server's error code at the start of an error reply. A reply too short to hold one is not
// readable: it is reported as such instead of reading past its end.
int ServerErrorCode(const QByteArray &Reply)
{
    if (Reply.size() < int(sizeof(qint32)))
        return TClientTrading::ErrUndecodable;
    return qFromLittleEndian<qint32>(Reply.constData());
}

// Moves the records of Source into Target (emptied first) under Target's lock.
void TakeRecords(TCollectionEx &Target, TCollectionEx &Source)
{
    QMutexLocker locker(&Target.Mutex());
    Target.Clear();
    while (Source.Count() > 0)
        Target.Append(Source.Extract(0));
}

} // namespace

TClientTrading::TClientTrading(QObject *Owner)
    : QObject(Owner)
    , m_ipClient(std::make_unique<TIPClientTrading>())
    , m_outstanding(std::make_unique<TOutstandingOrders>())
{
    connect(m_outstanding.get(), &TOutstandingOrders::Expired, this, &TClientTrading::OrderExpired);
    m_ipClient->Compress = true;
    m_ipClient->AutoReconnect = true;
    m_ipClient->OnCommand = [this](TIPClientTrading *Sender, quint16 Code, const char *Data, int Len) {
        OnIPClientCommand(Sender, Code, Data, Len);
    };
    m_ipClient->OnConnected = [this](TIPClientBase *Sender, const QString &Host, int Port) {
        OnIPClientConnected(Sender, Host, Port);
    };
    m_ipClient->OnDisconnected = [this](TIPClientBase *Sender, const QString &Host, int Port) {
        OnIPClientDisconnected(Sender, Host, Port);
    };
    m_ipClient->OnReconnecting = [this](TIPClientBase *, const QString &, int) { OnIPClientReconnecting(); };
    // A server that stays connected and silent is noticed within two keep-alive periods (a quiet
    // line is pinged after the first).
    m_ipClient->SilencePeriods = DefaultSilencePeriods;
}

TClientTrading::~TClientTrading()
{
    // Closing the connection must not call back into a session that is going.
    m_ipClient->OnCommand = nullptr;
    m_ipClient->OnConnected = nullptr;
    m_ipClient->OnDisconnected = nullptr;
    m_ipClient->OnReconnecting = nullptr;
    m_ipClient.reset();
}

// ---- connection ----

bool TClientTrading::Connected() const
{
    return m_ipClient->Connected();
}

bool TClientTrading::MayWriteRequests() const
{
    return LoginKind != 1 || LoggedIn();
}

bool TClientTrading::LoggedIn() const
{
    return m_ipClient->Connected() && m_loginLink == m_ipClient->LinkGeneration();
}

void TClientTrading::SetActive(bool Active)
{
    if (Active == Connected())
        return;
    if (!Active) {
        m_ipClient->SetActive(false);
        return;
    }
    m_ipClient->SetActive(false);
    m_ipClient->Timeout = Timeout;
    if (Config) {
        m_ipClient->SetConnection(Config->Connection(Config->VLM_Host, Config->Trade_Port));
    }
    m_ipClient->SetActive(true);
}

// ---- request helpers ----

QByteArray TClientTrading::GetErrorText(int Code, const QByteArray &Default)
{
    if (!Resources)
        return Default;
    const QByteArray text = Resources->GetResourceByCode(QByteArray(), Code, Default);
    return text.isEmpty() ? Default : text;
}

QByteArray TClientTrading::SessionErrorText(int Code)
{
    return GetErrorText(Code, DefaultTextOfCode(Code));
}

TClientTrading::TReply TClientTrading::Ask(quint16 Code, const QByteArray &Payload)
{
    TReply reply;
    if (!MayWrite(Code))
        return reply;
    QPointer<TClientTrading> self(this);
    // The copying form: the reply survives whatever runs before it is decoded.
    const TRequestEnd end = m_ipClient->Request(Code, Payload, reply.Code, reply.Data);
    reply.Gone = self.isNull();
    reply.Answered = end == TRequestEnd::Answered;
    reply.Dropped = end == TRequestEnd::Dropped;
    reply.TimedOut = end == TRequestEnd::TimedOut;
    return reply;
}

bool TClientTrading::Tell(quint16 Code, const QByteArray &Payload)
{
    if (!MayWrite(Code))
        return false;
    return m_ipClient->Send(Code, Payload.constData(), int(Payload.size()));
}

// Before the first login everything may go out (the login window's connect, registration and
// login). Afterwards a connection carries nothing but the login until its login is answered: a
// request written ahead of the re-login is refused by the server, and one held back would go out
// later at a price the user no longer sees; so it is refused here, at once, without waiting.
bool TClientTrading::MayWrite(quint16 Code) const
{
    if (Code == rqLoginCustomer || Code == rqReLoginCustomer || MayWriteRequests())
        return true;
    LogFmt("TClientTrading: request %d refused: the customer is not logged in on this connection", int(Code));
    return false;
}

QByteArray TClientTrading::NoReplyText()
{
    return GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
}

// The text of a request that got no reply: one that went out on a connection that then dropped
// may have been carried out, and says so.
QByteArray TClientTrading::UnansweredText(const TReply &Reply)
{
    if (Reply.Dropped)
        return GetErrorText(ErrResultUnknown, DefaultTextOfCode(ErrResultUnknown));
    return NoReplyText();
}

bool TClientTrading::EncodeRecord(const TCollectionItemEx &Record, QByteArray &Payload) const
{
    QByteArray buf(RequestBufferSize, '\0');
    qsizetype len = 0;
    if (!Record.WriteObjectToBuf(buf.data(), buf.size(), len))
        return false;
    buf.truncate(len);
    Payload = buf;
    return true;
}

void TClientTrading::Fire(const TTradingNotifyEvent &Event)
{
    // A copy: a handler may reassign the event while it runs.
    const TTradingNotifyEvent handler = Event;
    if (handler)
        handler(this);
}

// ---- requests ----

bool TClientTrading::ChangePassword(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &ErrMsg)
{
    QByteArray payload;
    if (!TPasswordRecord::Build(CustId, Kind, NewKey, payload)) {
        Log(QStringLiteral("TClientTrading.ChangePassword: customer id or key does not fit the password record"));
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return false;
    }
    const TReply reply = Ask(rqChangePassword, payload);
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
    ErrMsg = GetErrorText(ServerErrorCode(reply.Data), DefaultText(TDefaultText::Password));
    return false;
}

bool TClientTrading::QueryCustomer(const QByteArray &CustId, TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    const TReply reply = Ask(rqQueryCustomer, CustId);
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
        return false;
    }
    if (reply.Code == psCustomer && RecvCustomer(reply.Data.constData(), int(reply.Data.size()), &ACustomer))
        return true;
    ErrMsg = GetErrorText(ErrUndecodable, DefaultTextOfCode(ErrUndecodable));
    return false;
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
    ACustomer.Assign(copy);
    return true;
}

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

bool TClientTrading::ReLoginCustomer(TCustomerItem &ACustomer, QByteArray &ErrMsg)
{
    const TReply reply = ReLogin(ACustomer, ErrMsg);
    return !reply.Gone && reply.Answered && reply.Code == rpLoggedIn;
}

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
        m_loginLink = m_ipClient->LinkGeneration();
        return reply;
    }
    ErrMsg = GetErrorText(ServerErrorCode(reply.Data), DefaultText(TDefaultText::Login));
    return reply;
}

bool TClientTrading::RequestRefresh(const QByteArray &CustId)
{
    return Tell(rqRequestRefresh, CustId);
}

bool TClientTrading::QueryCompany(const QByteArray &CompId, TCompanyItem &ACompany, QByteArray &ErrMsg)
{
    const TReply reply = Ask(rqQueryCompany, CompId);
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
        return false;
    }
    if (reply.Code != psCompany)
        return false;
    if (RecvCompany(reply.Data.constData(), int(reply.Data.size()), &ACompany))
        return true;
    ErrMsg = GetErrorText(ErrUndecodable, DefaultTextOfCode(ErrUndecodable));
    return false;
}

bool TClientTrading::QueryProducts(TProducts &AProducts, QByteArray &ErrMsg)
{
    const TReply reply = Ask(rqQueryProducts, QByteArray());
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
        return false;
    }
    if (reply.Code == psProducts && RecvProducts(reply.Data.constData(), int(reply.Data.size()), &AProducts))
        return true;
    ErrMsg = GetErrorText(ErrUndecodable, DefaultTextOfCode(ErrUndecodable));
    return false;
}

bool TClientTrading::QuerySysParams(TSYSParams &ASysParams, QByteArray &ErrMsg)
{
    const TReply reply = Ask(rqQuerySysParams, QByteArray());
    if (reply.Gone)
        return false;
    if (!reply.Answered) {
        ErrMsg = GetErrorText(ErrNoReply, DefaultTextOfCode(ErrNoReply));
        return false;
    }
    if (reply.Code != psSysParams)
        return false;
    if (RecvSysParams(reply.Data.constData(), int(reply.Data.size()), &ASysParams))
        return true;
    ErrMsg = GetErrorText(ErrUndecodable, DefaultTextOfCode(ErrUndecodable));
    return false;
}

bool TClientTrading::QueryCompParams(const QByteArray &CompId, TCompParams &ACompParams, QByteArray &ErrMsg)
{
    Q_UNUSED(ErrMsg) // every failure of this query is silent
    const TReply reply = Ask(rqQueryCompParams, CompId);
    if (reply.Gone || !reply.Answered || reply.Code != rqQueryCompParams)
        return false;
    return ACompParams.ReadFromBuf(reply.Data.constData(), reply.Data.size(), true, false);
}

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
    if (RefuseWhileAwaited(ErrMsg))
        return done(false);
    QByteArray payload;
    if (!EncodeRecord(Item, payload)) {
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return done(false);
    }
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
            m_outstanding->Add(Code == rqModifyOrder ? TOutstandingOrders::TKind::Modify
                                                     : TOutstandingOrders::TKind::CancelPending,
                               Item, nullptr, nullptr);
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

bool TClientTrading::RefuseWhileAwaited(QByteArray &ErrMsg)
{
    if (!m_outstanding->Any())
        return false;
    LogFmt("TClientTrading: an order refused: the outcome of the earlier %s order is still awaited",
           m_outstanding->Current()->Symbol);
    ErrMsg = GetErrorText(ErrOrderAwaited, DefaultTextOfCode(ErrOrderAwaited));
    return true;
}

// The order is noted as outstanding before it is written: a result that arrives while the send
// still runs events is its result.
bool TClientTrading::SendOrder(quint16 Code, const TCustBillItem &Item, QByteArray &ErrMsg)
{
    if (RefuseWhileAwaited(ErrMsg))
        return false;
    QByteArray payload;
    if (!EncodeRecord(Item, payload)) {
        ErrMsg = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
        return false;
    }
    m_outstanding->Add(Code == rqNewOrder ? TOutstandingOrders::TKind::NewOrder : TOutstandingOrders::TKind::CloseOrder,
                       Item, m_tradeDlgObject.data(), TradeDlg());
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

bool TClientTrading::CloseAll(const QByteArray &CustId)
{
    return Tell(rqCloseAll, CustId);
}

bool TClientTrading::QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs)
{
    {
        QMutexLocker locker(&Summs.Mutex());
        Summs.Clear();
    }
    QByteArray payload;
    if (!EncodeRecord(Query, payload))
        return false;
    const TReply reply = Ask(rqQueryFundSummaries, payload);
    if (reply.Gone || !reply.Answered || (reply.Code != rqQueryFundSummaries && reply.Code != rpList))
        return false;
    return Summs.ReadFromBuf(reply.Data.constData(), reply.Data.size(), false, false);
}

bool TClientTrading::QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds)
{
    {
        QMutexLocker locker(&Funds.Mutex());
        Funds.Clear();
    }
    QByteArray payload;
    if (!EncodeRecord(Query, payload))
        return false;
    const TReply reply = Ask(rqQueryFunds, payload);
    if (reply.Gone || !reply.Answered || (reply.Code != rqQueryFunds && reply.Code != rpList))
        return false;
    return Funds.ReadFromBuf(reply.Data.constData(), reply.Data.size(), true, false);
}

bool TClientTrading::QueryBills(const TCustBill_Query &Query, TCustBills &ABills)
{
    {
        QMutexLocker locker(&ABills.Mutex());
        ABills.Clear();
    }
    QByteArray payload;
    if (!EncodeRecord(Query, payload))
        return false;
    const TReply reply = Ask(rqQueryBills, payload);
    if (reply.Gone || !reply.Answered)
        return false;
    switch (reply.Code) {
    case rqQueryBills:
    case rpList:
    case psBillsReplace:
    case psPendBillsReplace: return ABills.ReadFromBuf(reply.Data.constData(), reply.Data.size(), false, false);
    default: return false;
    }
}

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
    {
        QMutexLocker locker(&AHistorys.Mutex());
        AHistorys.Clear();
    }
    QByteArray payload;
    if (!EncodeRecord(Query, payload))
        return false;
    const TReply reply = Ask(rqQueryHistory, payload);
    if (reply.Gone || !reply.Answered || reply.Code != rqQueryHistory)
        return false;
    return AHistorys.ReadFromBuf(reply.Data.constData(), reply.Data.size(), true, false);
}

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
    QByteArray payload;
    if (!EncodeRecord(query, payload))
        return false;
    const TReply reply = Ask(rqQueryHistory, payload);
    if (reply.Gone || !reply.Answered || reply.Code != rqQueryHistory)
        return false;
    // The grid keeps showing the previous period unless the new one arrived whole.
    TCustHistorys received;
    if (!received.ReadFromBuf(reply.Data.constData(), reply.Data.size(), false, false))
        return false;
    TakeRecords(AHistorys, received);
    return true;
}

bool TClientTrading::Subscribe()
{
    return Tell(rqSubscribe, QByteArray());
}

// ---- pushes ----

void TClientTrading::OnIPClientCommand(TIPClientTrading *Sender, quint16 Code, const char *Data, int Len)
{
    Q_UNUSED(Sender)
    switch (Code) {
    case psServerExit: RecvServerExit(); break;
    case psCustomer: RecvCustomer(Data, Len, Customer); break;
    case psCompany: RecvCompany(Data, Len, Company); break;
    case psProducts: RecvProducts(Data, Len, Products); break;
    case psSysParams: RecvSysParams(Data, Len, SysParams); break;
    case psBills: RecvBills(Data, Len, false, Bills); break;
    case psPendBills: RecvPendBills(Data, Len, false, PendBills); break;
    case psHistorysAppend: RecvHistorys(Data, Len, false, Historys); break;
    case psNewOrderResult:
    case psNewOrderResult2:
    case psCloseOrderResult:
    case psCloseOrderResult2: RecvTradeResult(Data, Len); break;
    case psHistorys: RecvHistorys(Data, Len, true, Historys); break;
    case psBillsReplace: RecvBills(Data, Len, true, Bills); break;
    case psPendBillsReplace: RecvPendBills(Data, Len, true, PendBills); break;
    case psMails: RecvMails(Data, Len); break;
    case psRawData: RecvRawData(Data, Len); break;
    case rpOk: RecvLateReply(Data, Len); break;
    default: break;
    }
}

// Re-login after the keep-alive reconnected a dropped connection (and after any other connect
// once the customer is logged in).
void TClientTrading::OnIPClientConnected(TIPClientBase *Sender, const QString &Host, int Port)
{
    Q_UNUSED(Sender)
    if (LoginKind != 1 || !Customer || Customer->bOnline != 1)
        return;
    SetLineState(TLineState::Reconnecting);
    QPointer<TClientTrading> self(this);
    QByteArray err;
    const TReply reply = ReLogin(*Customer, err);
    if (!self || reply.Gone)
        return;
    if (LoggedIn()) {
        // Pushes sent while the connection was down are lost: the account is asked for again,
        // and what the figures are made of is reloaded, whatever the server pushes for that.
        RequestRefresh(Customer->CustId);
        // The reload shows whether an order sent before the drop was carried out.
        if (self && ReloadAccount() && self)
            m_outstanding->Settle();
        if (self && LoggedIn())
            SetLineState(TLineState::Connected);
        return;
    }
    if (reply.Dropped) {
        // Not a failure of the login: the line went again, and the keep-alive brings it back.
        Log(QByteArray("TClientTrading re-login to ") + Host.toLatin1() + ':' + QByteArray::number(Port)
            + " cut short: the connection dropped");
        return;
    }
    if (err.isEmpty())
        err = GetErrorText(ErrEncode, DefaultTextOfCode(ErrEncode));
    Log(QByteArray("TClientTrading re-login to ") + Host.toLatin1() + ':' + QByteArray::number(Port)
        + " failed: " + err);
    QMetaObject::invokeMethod(
        this, [this, err] { emit ReLoginFailed(err); }, Qt::QueuedConnection);
    if (reply.TimedOut) {
        // The line is up, but the server does not answer the re-login: closed like a dropped
        // one, so that the keep-alive reconnects and the re-login is tried again. A refusal is
        // not tried again: the same key would be refused again.
        Log(QByteArray("TClientTrading: no answer to the re-login, connection closed"));
        m_ipClient->Drop();
    } else {
        SetLineState(TLineState::Disconnected);
    }
}

void TClientTrading::OnIPClientDisconnected(TIPClientBase *Sender, const QString &Host, int Port)
{
    Q_UNUSED(Sender)
    Q_UNUSED(Host)
    Q_UNUSED(Port)
    QPointer<TClientTrading> self(this);
    SetLineState(TLineState::Disconnected);
    if (self)
        EndOrderWait();
    if (self)
        PostWindowMessage(WM_TRADEDISCONNECT);
}

void TClientTrading::OnIPClientReconnecting()
{
    if (LoginKind == 1)
        SetLineState(TLineState::Reconnecting);
}

void TClientTrading::SetLineState(TLineState State)
{
    if (State == m_lineState)
        return;
    m_lineState = State;
    emit LineStateChanged(State);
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

// After a re-login: the customer record, the open positions and the pending orders may all have
// changed while the line was down. The lists are replaced only when both arrived whole, before
// the customer record, so that its figures are computed from them.
bool TClientTrading::ReloadAccount()
{
    if (!Customer)
        return false;
    const QByteArray custId = Customer->CustId;
    QPointer<TClientTrading> self(this);
    QByteArray err;
    TCustBills open(0);
    TCustBills pending(1);
    bool listsOk = QueryBillsByState(custId, 1, err, open);
    if (self && listsOk)
        listsOk = QueryBillsByState(custId, 2, err, pending);
    if (!self)
        return false;
    if (!listsOk) {
        Log(QStringLiteral("TClientTrading: the positions were not reloaded after the re-login"));
        return false;
    }
    if (Bills)
        TakeRecords(*Bills, open);
    if (PendBills)
        TakeRecords(*PendBills, pending);
    if (BillSumms)
        BillSumms->Refresh();
    // Fires OnCustomerChanged with the figures of the new lists.
    const bool customerOk = QueryCustomer(custId, *Customer, err);
    if (!self)
        return false;
    if (!customerOk)
        Log(QStringLiteral("TClientTrading: the customer record was not reloaded after the re-login"));
    Fire(OnBillsChanged);
    if (self)
        Fire(OnPendingChanged);
    if (self && !customerOk) {
        Customer->Recalc(false);
        Fire(OnCustomerChanged);
    }
    return customerOk;
}

// The customer and company records are decoded into a copy and taken over only when the whole
// record decoded, so a bad push never leaves the account half overwritten. The online flag is
// the terminal's own knowledge and survives the server's copy.
bool TClientTrading::RecvCustomer(const char *Data, int Len, TCustomerItem *Target)
{
    if (!Target)
        return true;
    TCustomerItem copy;
    qsizetype used = 0;
    if (!copy.ReadObjectFromBuf(Data, Len, used)) {
        LogFmt("TClientTrading.RecvCustomer: a customer record of %d bytes does not decode", Len);
        return false;
    }
    copy.bOnline = Target->bOnline;
    // A server that does not send the password key back must not wipe ours: the re-login after
    // a reconnect sends it.
    if (copy.password.isEmpty())
        copy.password = Target->password;
    Target->Assign(copy);
    Target->RecalcOnPush(false);
    Fire(OnCustomerChanged);
    return true;
}

bool TClientTrading::RecvCompany(const char *Data, int Len, TCompanyItem *Target)
{
    if (!Target)
        return true;
    TCompanyItem copy;
    qsizetype used = 0;
    if (!copy.ReadObjectFromBuf(Data, Len, used)) {
        LogFmt("TClientTrading.RecvCompany: a company record of %d bytes does not decode", Len);
        return false;
    }
    copy.Online = Target->Online;
    Target->Assign(copy);
    Fire(OnCompanyChanged);
    return true;
}

bool TClientTrading::RecvProducts(const char *Data, int Len, TProducts *Target)
{
    if (!Target)
        return true;
    if (!Target->ReadFromBuf(Data, Len, true, false)) {
        LogFmt("TClientTrading.RecvProducts: the product list of %d bytes does not decode", Len);
        return false;
    }
    if (TickContainer) {
        // The symbols are copied out first: a tick takes the tick store's lock before the product
        // list's, so the product list's lock is not held while the store is entered.
        struct TSymbolEntry
        {
            QByteArray Symbol, DSymbol;
            double dUnit;
            int Pips;
        };
        QList<TSymbolEntry> symbols;
        {
            QMutexLocker locker(&Target->Mutex());
            for (int i = 0; i < Target->Count(); ++i) {
                const TProductItem *p = Target->Items(i);
                symbols.append({p->Symbol, p->DSymbol, p->dUnit, p->Pips});
            }
        }
        for (const TSymbolEntry &s : symbols)
            TickContainer->AddSymbol(s.Symbol, s.DSymbol, s.dUnit, s.Pips);
    }
    FilterProducts(*Target);
    Fire(OnProductsChanged);
    return true;
}

// The products the customer's company may not trade leave every product list the session
// takes (the tick store keeps their symbols). Before the company settings are loaded nothing
// is removed; the loading filters again once they are.
void TClientTrading::FilterProducts(TProducts &List) const
{
    if (!CompParams || !Customer)
        return;
    const QByteArray compId = Customer->CompId;
    QMutexLocker locker(&List.Mutex());
    for (int i = List.Count() - 1; i >= 0; --i) {
        if (!CompParams->IsSymbolAllowed(compId, List.Items(i)->Symbol))
            List.Delete(i);
    }
}

// The account figures follow every change of the position lists at once, not only at the next
// tick of one of their symbols (with the markets closed there may be none all day). They are
// recomputed before the list's event, so that its handlers see them, and announced after it.
void TClientTrading::ListChanged(const TTradingNotifyEvent &ListEvent)
{
    if (Customer)
        Customer->Recalc(false);
    QPointer<TClientTrading> self(this);
    Fire(ListEvent);
    if (self && Customer)
        Fire(OnCustomerChanged);
}

bool TClientTrading::RecvSysParams(const char *Data, int Len, TSYSParams *Target)
{
    if (!Target)
        return true;
    const bool ok = Target->ReadFromBuf(Data, Len, true, false);
    if (!ok)
        LogFmt("TClientTrading.RecvSysParams: the parameter list of %d bytes does not decode", Len);
    return ok;
}

bool TClientTrading::RecvBills(const char *Data, int Len, bool Replace, TCustBills *Target)
{
    if (Replace) {
        // The server's list stands as far as it decoded; the grid is told in any case.
        if (Target && !Target->ReadFromBuf(Data, Len, true, false))
            LogFmt("TClientTrading.RecvBills: the position list of %d bytes does not decode whole", Len);
        if (BillSumms)
            BillSumms->Refresh();
        if (Target == Bills)
            ListChanged(OnBillsChanged);
        else
            Fire(OnBillsChanged);
        return true;
    }
    TCustBills received(Target ? Target->Kind() : 0);
    if (!received.ReadFromBuf(Data, Len, false, false)) {
        LogFmt("TClientTrading.RecvBills: the position list of %d bytes does not decode", Len);
        return true;
    }
    if (!Target)
        return true;
    Target->Merge(received);
    if (BillSumms)
        BillSumms->Refresh();
    if (Target == Bills)
        ListChanged(OnBillsChanged);
    else
        Fire(OnBillsChanged);
    return true;
}

bool TClientTrading::RecvPendBills(const char *Data, int Len, bool Replace, TCustBills *Target)
{
    if (Replace && Target) {
        QMutexLocker locker(&Target->Mutex());
        Target->Clear();
    }
    TCustBills received(Target ? Target->Kind() : 1);
    if (!received.ReadFromBuf(Data, Len, false, false)) {
        LogFmt("TClientTrading.RecvPendBills: the pending-order list of %d bytes does not decode", Len);
        // The orders that were cleared are gone: the grid must not keep showing them.
        if (Replace && Target == PendBills)
            ListChanged(OnPendingChanged);
        else if (Replace && Target)
            Fire(OnPendingChanged);
        return true;
    }
    if (!Target)
        return true;
    Target->Merge(received);
    if (Target == PendBills)
        ListChanged(OnPendingChanged);
    else
        Fire(OnPendingChanged);
    return true;
}

bool TClientTrading::RecvHistorys(const char *Data, int Len, bool Replace, TCustHistorys *Target)
{
    bool ok = true;
    if (Target) {
        ok = Target->ReadFromBuf(Data, Len, Replace, false);
        if (!ok)
            LogFmt("TClientTrading.RecvHistorys: the history list of %d bytes does not decode whole", Len);
    }
    Fire(OnHistoryChanged);
    return ok;
}

bool TClientTrading::RecvMails(const char *Data, int Len)
{
    if (!Mails)
        return true;
    if (!Mails->ReadFromBuf(Data, Len, false, false))
        LogFmt("TClientTrading.RecvMails: the mail list of %d bytes does not decode whole", Len);
    Fire(OnMailArrived);
    return true;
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

void TClientTrading::RecvServerExit()
{
    PostWindowMessage(WM_SERVEREXIT);
}

void TClientTrading::RecvRawData(const char *Data, int Len)
{
    const TRawDataEvent handler = OnRawData;
    if (handler)
        handler(Data, Len);
}

// ---- order dialog and main window ----

void TClientTrading::SetTradeDlgObject(QObject *Object, TTradeResultReceiver *Receiver)
{
    m_tradeDlgObject = Object;
    m_tradeDlg = Object ? Receiver : nullptr;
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

TTradeResultReceiver *TClientTrading::TradeDlg() const
{
    return m_tradeDlgObject ? m_tradeDlg : nullptr;
}

// A posted message: delivered from the event loop, later, and only to a main window that still
// exists then.
void TClientTrading::PostWindowMessage(int Msg)
{
    if (!m_mainWindow)
        return;
    QPointer<TClientTrading> self(this);
    QMetaObject::invokeMethod(
        m_mainWindow.data(),
        [self, Msg] {
            if (!self)
                return;
            if (Msg == WM_SERVEREXIT)
                emit self->ServerExit();
            else
                emit self->TradeDisconnect();
        },
        Qt::QueuedConnection);
}
