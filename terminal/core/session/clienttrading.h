#pragma once

#include "terminal/core/records/traderesultrec.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>

class TClientConfig;
class TCollectionEx;
class TCollectionItemEx;
class TCompanyItem;
class TCompParams;
class TCustBill_Query;
class TCustBillItem;
class TCustBills;
class TCustBillSumms;
class TCustFund_Query;
class TCustFunds;
class TCustFundSumms;
class TCustHistorys;
class TCustomerItem;
class TIPClientBase;
class TIPClientTrading;
class TMails;
class TProducts;
class TSYSParams;
class TSYSResources;
class TTickContainer;
class TClientTrading;
class TOutstandingOrders;

// Events of the session; Sender is the session.
using TTradingNotifyEvent = std::function<void(TClientTrading *Sender)>;
using TRawDataEvent = std::function<void(const char *Data, int Len)>;

// The trading session: one object, owned by the data module, that talks to the trade server over
// one TIPClientTrading and keeps the broker records and lists up to date.
//
// Requests. One operation per request of the trade protocol. Each returns a success flag; those
// that can fail visibly put an error text into ErrMsg (GBK, from the text table by code, with a
// built-in default) and leave it alone otherwise:
//
//     QByteArray err;
//     if (!session.QueryProducts(products, err)) showError(err);
//
// Waiting requests keep the event loop running (TIPClientTrading::SendAndWait): pushes, ticks,
// timers and user input are handled during the wait, and another request may run inside it.
//
// Pushes. Everything the server sends that is not the reply to a waiting request reaches
// OnIPClientCommand, which decodes it into the linked records and lists and raises the events
// below (OnCustomerChanged, OnBillsChanged, ...). Order results go to the dialog that sent the
// order (the one registered with SetTradeDlg when it sent; see "One order at a time"). The two window messages of the session (the server orders the terminal to quit;
// the trade connection dropped) are queued notifications (the signals ServerExit and
// TradeDisconnect), raised only while a main window is registered with SetMainWindow.
//
// Re-login. After the first successful LoginCustomer every (re)connect of the trade connection
// logs the customer in again with the stored record (request 307), asks for the account again
// (request 323) and reloads the customer record, the open positions and the pending orders with
// waiting queries (what changed while the connection was down reaches us whatever the server
// pushes after 323). A failed re-login is logged and raised as ReLoginFailed; one that got no
// reply closes the connection, so that the keep-alive reconnects and tries again. A customer
// record without a password key keeps ours; a successful password change of the customer makes
// the new key the one of the next re-login.
//
// Nothing before the login. Once the customer is logged in, a request made while the current
// connection's login is not answered (the line is down, reconnecting, or its re-login is still
// waiting or was refused) is refused at once as unanswered (10002): it is never written ahead
// of the re-login, and never held to go out later at a price the user no longer sees.
//
// A drop ends every wait. When the trade connection goes down, each request waiting for its
// reply ends at once; one whose effect on the server is unknown (cancel or modify of an order,
// password change) reports ErrResultUnknown. A new or closing order whose result was still
// awaited is reported to the dialog waiting for it as unknown (HandleResultUnknown) and stays
// outstanding; the positions are reloaded after the re-login, so the user sees whether the order
// went through, and that reload ends the mark.
//
// One order at a time. The order result names no order, so the session keeps the order it sent
// and has not seen the outcome of (TOutstandingOrders), whichever dialog sent it and whether or
// not that dialog still waits. While one is outstanding a new order, close, modify or cancel is
// refused at once (ErrOrderAwaited). A result goes to the dialog that sent the order while it
// still waits; otherwise the lists are asked for again and LateOrderResult tells what came of
// it. The mark ends with that result (or the late reply of a modify or cancel), with the reload
// after a re-login, or, when nothing ever comes, with a reload of the lists some time later.
//
// Line state. LineState() tells whether the trade line is up and logged in (Connected), down
// (Disconnected) or being brought back (Reconnecting); LineStateChanged announces every change.
//
// Every product list the session takes loses the products the customer's company may not
// trade; every position or pending-order push recalculates the account figures and raises
// OnCustomerChanged.
//
// Everything runs on the GUI thread. The linked objects belong to the data module; the session
// only reads, replaces and merges them.
class TClientTrading final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClientTrading)

public:
    // Request codes.
    static constexpr quint16 rqChangePassword = 20;
    static constexpr quint16 rqQueryCustomer = 301;
    static constexpr quint16 rqRegisterAccount = 303;
    static constexpr quint16 rqLoginCustomer = 306;
    static constexpr quint16 rqReLoginCustomer = 307;
    static constexpr quint16 rqRequestRefresh = 323;
    static constexpr quint16 rqQueryCompany = 2001;
    static constexpr quint16 rqQueryProducts = 2012;
    static constexpr quint16 rqQuerySysParams = 2041;
    static constexpr quint16 rqQueryCompParams = 2501;
    static constexpr quint16 rqDeletePendingOrder = 5203;
    static constexpr quint16 rqModifyOrder = 5205;
    static constexpr quint16 rqNewOrder = 5301;
    static constexpr quint16 rqCloseOrder = 5304;
    static constexpr quint16 rqCloseAll = 5307;
    static constexpr quint16 rqQueryFundSummaries = 6001;
    static constexpr quint16 rqQueryFunds = 6003;
    static constexpr quint16 rqQueryBills = 6021;
    static constexpr quint16 rqQueryHistory = 6022;
    static constexpr quint16 rqSubscribe = 6501;

    // Reply codes that are not the request's own code.
    static constexpr quint16 rpOk = 101;
    static constexpr quint16 rpLoggedIn = 103;
    static constexpr quint16 rpList = 106;

    // Push codes.
    static constexpr quint16 psServerExit = 108;
    static constexpr quint16 psCustomer = 301;
    static constexpr quint16 psCompany = 2001;
    static constexpr quint16 psProducts = 2012;
    static constexpr quint16 psSysParams = 2041;
    static constexpr quint16 psBills = 5105;
    static constexpr quint16 psPendBills = 5106;
    static constexpr quint16 psHistorysAppend = 5108;
    static constexpr quint16 psNewOrderResult = 5302;
    static constexpr quint16 psNewOrderResult2 = 5303;
    static constexpr quint16 psCloseOrderResult = 5305;
    static constexpr quint16 psCloseOrderResult2 = 5306;
    static constexpr quint16 psHistorys = 6022;
    static constexpr quint16 psBillsReplace = 6030;
    static constexpr quint16 psPendBillsReplace = 6031;
    static constexpr quint16 psMails = 6514;
    static constexpr quint16 psRawData = 6600;

    // The session's own error codes (texts from the text table).
    static constexpr int ErrUndecodable = 10001;
    static constexpr int ErrNoReply = 10002;
    static constexpr int ErrEncode = 10003;
    static constexpr int ErrOrderReply = 30000;
    // The connection dropped while the request (or order) waited for its answer: it went out,
    // and the server may have carried it out.
    static constexpr int ErrResultUnknown = 10004;
    // An order, close, modify or cancel refused at once: the outcome of an earlier one is still
    // awaited (see "One order at a time").
    static constexpr int ErrOrderAwaited = 10005;

    // The trade line as the user sees it.
    enum class TLineState { Disconnected, Reconnecting, Connected };

    // The window messages, as the main window knows them.
    static constexpr int WM_SERVEREXIT = 1125; // WM_USER + 101
    static constexpr int WM_TRADEDISCONNECT = 102;

    // An encoded record must fit this many bytes.
    static constexpr int RequestBufferSize = 8187;
    static constexpr int LoginAttempts = 3;
    static constexpr int DefaultTimeoutMs = 5000;
    // Keep-alive periods of silence after which the trade connection is closed as dropped.
    static constexpr int DefaultSilencePeriods = 2;

    explicit TClientTrading(QObject *Owner = nullptr);
    ~TClientTrading() override;

    // ---- connection ----

    TIPClientTrading *IPClient() const { return m_ipClient.get(); }
    bool Connected() const;
    // Nothing when Active equals Connected(). On: closes the connection, copies Timeout and the
    // host, port and proxy settings of Config into it and connects (with its wait). Off: closes.
    void SetActive(bool Active);
    // The customer's login (LoginCustomer or the re-login) was answered with success on the
    // connection that is up now.
    bool LoggedIn() const;
    // Whether a request would be written now (see "Nothing before the login").
    bool MayWriteRequests() const;
    TLineState LineState() const { return m_lineState; }

    // ---- requests ----

    bool ChangePassword(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &ErrMsg);
    bool QueryCustomer(const QByteArray &CustId, TCustomerItem &ACustomer, QByteArray &ErrMsg);
    bool RegisterAccount(TCustomerItem &ACustomer, QByteArray &ErrMsg);
    // ErrCode: 10002 when no attempt was answered, else the server's code (10001 when the reply
    // is too short to hold one); untouched when the record does not encode.
    bool LoginCustomer(TCustomerItem &ACustomer, int &ErrCode);
    bool ReLoginCustomer(TCustomerItem &ACustomer, QByteArray &ErrMsg);
    bool RequestRefresh(const QByteArray &CustId);
    bool QueryCompany(const QByteArray &CompId, TCompanyItem &ACompany, QByteArray &ErrMsg);
    bool QueryProducts(TProducts &AProducts, QByteArray &ErrMsg);
    bool QuerySysParams(TSYSParams &ASysParams, QByteArray &ErrMsg);
    bool QueryCompParams(const QByteArray &CompId, TCompParams &ACompParams, QByteArray &ErrMsg);
    // Outcome, when given, says what came of the request as a code: Answered (True), Refused by
    // the server, NotSent, or Unknown (it went out and no reply came; see "One order at a time").
    bool DeletePendingOrder(const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome = nullptr);
    bool ModifyOrder(const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome = nullptr);
    bool NewOrder(const TCustBillItem &Item, QByteArray &ErrMsg);
    bool CloseOrder(const TCustBillItem &Item, QByteArray &ErrMsg);
    bool CloseAll(const QByteArray &CustId);
    bool QueryFundSummaries(const TCustFund_Query &Query, TCustFundSumms &Summs);
    bool QueryFunds(const TCustFund_Query &Query, TCustFunds &Funds);
    bool QueryBills(const TCustBill_Query &Query, TCustBills &ABills);
    // BillState: 1 open positions, 2 pending orders. ErrMsg is left alone.
    bool QueryBillsByState(const QByteArray &CustId, int BillState, QByteArray &ErrMsg, TCustBills &ABills);
    bool QueryHistory(const TCustBill_Query &Query, TCustHistorys &AHistorys);
    // Historys is replaced only when the reply decodes; otherwise it stays as it was.
    bool QueryHistoryByDate(const QByteArray &CustId, int BillState, double dtStart, double dtEnd,
                            TCustHistorys &AHistorys);
    bool Subscribe();

    // The text table's text for Code; Default when the session has no text table (or the
    // table's text is empty).
    QByteArray GetErrorText(int Code, const QByteArray &Default);
    // The text of one of the session's own codes (ErrNoReply, ErrResultUnknown, ...), with its
    // built-in default: what a failed request reports, so a caller can tell which it was.
    QByteArray SessionErrorText(int Code);

    // ---- pushes ----

    void OnIPClientCommand(TIPClientTrading *Sender, quint16 Code, const char *Data, int Len);
    void OnIPClientConnected(TIPClientBase *Sender, const QString &Host, int Port);
    void OnIPClientDisconnected(TIPClientBase *Sender, const QString &Host, int Port);

    // The decoding handlers, shared by pushes (Target = the session's own record or list) and
    // replies (Target = the caller's). A null Target decodes nothing.
    bool RecvCustomer(const char *Data, int Len, TCustomerItem *Target);
    bool RecvCompany(const char *Data, int Len, TCompanyItem *Target);
    bool RecvProducts(const char *Data, int Len, TProducts *Target);
    bool RecvSysParams(const char *Data, int Len, TSYSParams *Target);
    bool RecvBills(const char *Data, int Len, bool Replace, TCustBills *Target);
    bool RecvPendBills(const char *Data, int Len, bool Replace, TCustBills *Target);
    bool RecvHistorys(const char *Data, int Len, bool Replace, TCustHistorys *Target);
    bool RecvMails(const char *Data, int Len);
    bool RecvTradeResult(const char *Data, int Len);
    void RecvServerExit();
    void RecvRawData(const char *Data, int Len);

    // ---- order dialog and main window ----

    // The order dialog that waits for an order result (a QObject that is also a receiver);
    // nullptr clears it. The dialog is held by a guarded pointer: once its object is gone the
    // session treats it as cleared.
    template <class Dialog>
    requires std::derived_from<Dialog, QObject> && std::derived_from<Dialog, TTradeResultReceiver>
    void SetTradeDlg(Dialog *Dlg) { SetTradeDlgObject(Dlg, Dlg); }
    void SetTradeDlg(std::nullptr_t) { SetTradeDlgObject(nullptr, nullptr); }
    // The registered dialog, nullptr when none or when it is gone.
    TTradeResultReceiver *TradeDlg() const;
    // Owner (the dialog that sent the outstanding order) no longer waits for its result: it was
    // abandoned, closed or ended as unknown. The order stays outstanding.
    void ReleaseOrder(const QObject *Owner);
    // An order was sent and what became of it is not known yet: new orders are refused.
    bool OrderAwaited() const;
    // How long an outstanding order may go without an outcome before the lists are reloaded.
    void SetOrderExpiryMs(int Ms);

    // The application's main window; the window messages are raised only while it lives.
    void SetMainWindow(QObject *MainWindow) { m_mainWindow = MainWindow; }
    bool HasMainWindow() const { return !m_mainWindow.isNull(); }

    // ---- settings, links and events ----

    int Timeout = DefaultTimeoutMs; // copied into the connection at every connect
    quint8 LoginKind = 0;           // 0 not logged in, 1 customer session

    TClientConfig *Config = nullptr;
    TCompParams *CompParams = nullptr;
    TProducts *Products = nullptr;
    TCompanyItem *Company = nullptr;
    TCustomerItem *Customer = nullptr;
    TSYSParams *SysParams = nullptr;
    TSYSResources *Resources = nullptr;
    TTickContainer *TickContainer = nullptr;
    TCustBills *Bills = nullptr;
    TCustBills *PendBills = nullptr;
    TCustBillSumms *BillSumms = nullptr;
    TCustHistorys *Historys = nullptr;
    TMails *Mails = nullptr;

    TTradingNotifyEvent OnCompanyChanged;
    TTradingNotifyEvent OnCustomerChanged;
    TTradingNotifyEvent OnProductsChanged;
    TTradingNotifyEvent OnBillsChanged;
    TTradingNotifyEvent OnPendingChanged;
    TTradingNotifyEvent OnHistoryChanged;
    TTradingNotifyEvent OnMailArrived;
    TRawDataEvent OnRawData;

signals:
    // WM_SERVEREXIT: the server ordered the terminal to quit (the main window ends the program).
    void ServerExit();
    // WM_TRADEDISCONNECT: the trade connection dropped (the keep-alive reconnects by itself).
    void TradeDisconnect();
    // The re-login after a reconnect failed; ErrMsg is the error text (GBK).
    void ReLoginFailed(const QByteArray &ErrMsg);
    // LineState() changed.
    void LineStateChanged(TClientTrading::TLineState State);
    // The result (or late reply) of an order whose dialog no longer waits; the lists are asked
    // for again. For the status line: what came of the earlier order.
    void LateOrderResult(const TTradeResultRec &Result);

private:
    struct TReply
    {
        bool Answered = false;
        bool Gone = false;     // the session was destroyed during the wait
        bool Dropped = false;  // sent, but the connection went down before the reply
        bool TimedOut = false; // sent on a connection that stayed up, no reply in time
        quint16 Code = 0;
        QByteArray Data;
    };

    void SetTradeDlgObject(QObject *Object, TTradeResultReceiver *Receiver);
    void FilterProducts(TProducts &List) const;
    // The customer's figures recomputed, ListEvent, then OnCustomerChanged.
    void ListChanged(const TTradingNotifyEvent &ListEvent);
    TReply Ask(quint16 Code, const QByteArray &Payload);
    bool Tell(quint16 Code, const QByteArray &Payload);
    // Whether a request with this code may be written now (see "Nothing before the login").
    bool MayWrite(quint16 Code) const;
    QByteArray NoReplyText();
    QByteArray UnansweredText(const TReply &Reply);
    TReply ReLogin(TCustomerItem &ACustomer, QByteArray &ErrMsg);
    bool ReloadAccount();
    void OnIPClientReconnecting();
    void SetLineState(TLineState State);
    void EndOrderWait();
    bool EncodeRecord(const TCollectionItemEx &Record, QByteArray &Payload) const;
    // The record queries: Code sent with Payload, a reply of ReplyCode handed to Recv.
    bool QueryRecord(quint16 Code, const QByteArray &Payload, quint16 ReplyCode, bool OtherCodeIsAnError,
                     const std::function<bool(const char *, int)> &Recv, QByteArray &ErrMsg);
    // The list queries: List emptied, Query sent with Code, and a reply with one of Accepted read
    // into List (ClearFirst as the list's own reading takes it).
    bool QueryList(quint16 Code, const TCollectionItemEx &Query, std::initializer_list<quint16> Accepted,
                   bool ClearFirst, TCollectionEx &List);
    bool OrderRequest(quint16 Code, const TCustBillItem &Item, QByteArray &ErrMsg, TOrderOutcome *Outcome);
    bool SendOrder(quint16 Code, const TCustBillItem &Item, QByteArray &ErrMsg);
    // The payload of an order request; false (ErrMsg set) while another order is outstanding or
    // when Item does not encode.
    bool BuildOrder(const TCustBillItem &Item, QByteArray &Payload, QByteArray &ErrMsg);
    void RecvLateReply(const char *Data, int Len);
    void LateResult(const TTradeResultRec &Result);
    void OrderExpired();
    void PostWindowMessage(int Msg);
    void Fire(const TTradingNotifyEvent &Event);

    std::unique_ptr<TIPClientTrading> m_ipClient;
    QPointer<QObject> m_tradeDlgObject;
    TTradeResultReceiver *m_tradeDlg = nullptr;
    std::unique_ptr<TOutstandingOrders> m_outstanding;
    quint64 m_loginLink = 0; // the connection on which the login was last answered
    TLineState m_lineState = TLineState::Disconnected;
    QPointer<QObject> m_mainWindow;
};
