#include "terminal/core/session/clienttrading.h"

#include "public/log.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/session/clienttradingshared.h"
#include "terminal/core/session/outstandingorders.h"

#include <QMetaObject>

// The session is spread over four files: this one (the connection, the writing of requests,
// the order dialog and the main window), clienttradingrequests.cpp (the requests and their
// replies), clienttradingpushes.cpp (the pushes and the re-login) and clienttradingorders.cpp
// (orders and the wait for their outcome).

using namespace vlm_session;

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

// ---- order dialog and main window ----

void TClientTrading::SetTradeDlgObject(QObject *Object, TTradeResultReceiver *Receiver)
{
    m_tradeDlgObject = Object;
    m_tradeDlg = Object ? Receiver : nullptr;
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
