#include "terminal/core/session/clienttrading.h"

#include "public/log.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttradingshared.h"
#include "terminal/core/session/outstandingorders.h"

#include <QList>
#include <QMetaObject>
#include <QMutexLocker>

using namespace vlm_session;

// What the server sends unasked, and the re-login after every reconnect.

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
