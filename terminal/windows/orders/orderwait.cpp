#include "terminal/windows/orders/orderwait.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/base/waitcursor.h"
#include "terminal/windows/orders/orderpageflow.h"
#include "terminal/windows/orders/ordertexts.h"

#include <QLabel>
#include <QWidget>

namespace {

// How often a waiting dialog looks whether its trade connection is still up.
constexpr int ConnectionCheckMs = 250;

} // namespace

TOrderWait::TOrderWait(TfrmBaseDlgEx &Dialog, TOrderPageFlow *Pages, QLabel *FailedText)
    : m_dialog(Dialog)
    , m_pages(Pages)
    , m_failedText(FailedText)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { ResultUnknown("no result within the time-out"); });
    m_connectionCheck.setInterval(ConnectionCheckMs);
    connect(&m_connectionCheck, &QTimer::timeout, this, &TOrderWait::CheckConnection);
    if (TClientTrading *session = m_dialog.Session())
        connect(session, &TClientTrading::TradeDisconnect, this, [this] {
            if (m_awaiting)
                ResultUnknown("the trade connection dropped");
        });
}

void TOrderWait::SetSendControls(const QList<QWidget *> &Controls)
{
    m_sendControls.clear();
    for (QWidget *w : Controls)
        m_sendControls.append(w);
}

void TOrderWait::SetKeptOff(QWidget *Control, bool Off)
{
    m_keptOff.removeAll(Control);
    if (Off)
        m_keptOff.append(Control);
    if (Control)
        Control->setEnabled(!Off && !Busy());
}

void TOrderWait::SetSending(bool On)
{
    m_sending = On;
    for (const QPointer<QWidget> &w : std::as_const(m_sendControls))
        if (w)
            w->setEnabled(!Busy() && !m_keptOff.contains(w));
}

TOrderWait::TOutcome TOrderWait::SendOrder(const TSend &Send)
{
    if (Busy())
        return TOutcome::Failed;
    TClientTrading *session = m_dialog.Session();
    QByteArray err;
    QPointer<TOrderWait> self(this);
    SetSending(true);
    // The result goes to the session's waiting dialog: that is the one that sends.
    if (session)
        session->SetTradeDlg(&m_dialog);
    // Waiting before the send: a result that arrives while the send still runs events is ours.
    m_awaiting = true;
    const bool sent = session && Send(*session, err);
    if (!self)
        return TOutcome::Gone;
    m_sending = false;
    if (!m_awaiting) {
        // The result (or the loss of the connection) came during the send and was shown.
        SetSending(false);
        return TOutcome::Done;
    }
    if (sent) {
        if (session && session->Timeout > 0)
            m_deadline.start(session->Timeout);
        m_connectionCheck.start();
        if (m_pages)
            m_pages->Show(TOrderPageFlow::Waiting);
        return TOutcome::Done;
    }
    m_awaiting = false;
    SetSending(false);
    if (err.isEmpty())
        err = ToGbk(OrderTexts::NoConnection(m_dialog));
    ShowFailedPage(FromGbk(err), false);
    return TOutcome::Failed;
}

TOrderWait::TOutcome TOrderWait::RunRequest(const TRequest &Request, QString &ErrorText)
{
    if (Busy())
        return TOutcome::Failed;
    TClientTrading *session = m_dialog.Session();
    QByteArray err;
    bool ok = false;
    TOrderOutcome outcome = TOrderOutcome::NotSent;
    QPointer<TOrderWait> self(this);
    SetSending(true);
    {
        const TWaitCursor hourglass;
        ok = session && Request(*session, err, &outcome);
    }
    if (!self)
        return TOutcome::Gone;
    SetSending(false);
    if (ok)
        return TOutcome::Done;
    if (outcome == TOrderOutcome::Unknown) {
        LogFmt("%s: a request got no reply; its outcome is unknown, the lists are asked for again",
               m_dialog.objectName());
        if (session && session->MayWriteRequests() && session->Customer)
            session->RequestRefresh(session->Customer->CustId);
        ErrorText = ResultUnknownText();
        return TOutcome::Failed;
    }
    ErrorText = err.isEmpty() ? OrderTexts::NoConnection(m_dialog) : FromGbk(err);
    return TOutcome::Failed;
}

bool TOrderWait::TakeResult(const TTradeResultRec &Result)
{
    if (!m_awaiting) {
        LogFmt("%s: order result %s (status %d) arrived while no order was waiting; dropped", m_dialog.objectName(),
               Result.BillId, int(Result.Status));
        return false;
    }
    EndWait();
    return true;
}

void TOrderWait::TakeResultUnknown()
{
    ResultUnknown("the connection dropped while the order waited");
}

void TOrderWait::EndWait()
{
    m_awaiting = false;
    m_deadline.stop();
    m_connectionCheck.stop();
    SetSending(false);
}

void TOrderWait::ShowRefused(const TTradeResultRec &Result)
{
    ShowFailedPage(OrderTexts::ErrorText(m_dialog, Result.ErrorCode), false);
}

// The failed page says whether the order failed or nobody knows what became of it: its title is
// the failed page's own or "result unknown".
void TOrderWait::ShowFailedPage(const QString &Text, bool Unknown)
{
    if (m_failedText)
        m_failedText->setText(Text);
    if (!m_pages)
        return;
    if (m_failedTitle.isNull())
        m_failedTitle = m_pages->Title(TOrderPageFlow::Failed);
    m_pages->SetTitle(TOrderPageFlow::Failed,
                      Unknown ? m_dialog.GetResText("OrderUnknownTitle", OrderTexts::UnknownTitle()) : m_failedTitle);
    m_pages->Show(TOrderPageFlow::Failed);
}

QString TOrderWait::ResultUnknownText() const
{
    return m_dialog.GetResText("OrderResultUnknown", OrderTexts::ResultUnknown());
}

void TOrderWait::ResultUnknown(const char *Why)
{
    if (!m_awaiting)
        return;
    EndWait();
    LogFmt("%s: the result of the order sent is unknown: %s", m_dialog.objectName(), QByteArray(Why));
    TClientTrading *session = m_dialog.Session();
    // The order stays outstanding in the session; its result, should it come, is not ours to show.
    if (session)
        session->ReleaseOrder(&m_dialog);
    ShowFailedPage(ResultUnknownText(), true);
    // Whether the order was filled shows in the lists. A connection that is down asks for them
    // itself after its re-login.
    if (session && session->MayWriteRequests() && session->Customer)
        session->RequestRefresh(session->Customer->CustId);
}

void TOrderWait::CheckConnection()
{
    TClientTrading *session = m_dialog.Session();
    if (m_awaiting && (!session || !session->Connected()))
        ResultUnknown("the trade connection is down");
}

void TOrderWait::AskCancel()
{
    QPointer<TfrmBaseDlgEx> dialog(&m_dialog);
    const bool yes = AskYesNo(m_dialog.Resources(), &m_dialog, OrderTexts::CancelWhileWaiting(m_dialog));
    if (!dialog || !yes)
        return;
    // Abandoned: the order stays outstanding in the session, and its result goes to the status
    // line, never to the next dialog.
    if (TClientTrading *session = m_dialog.Session())
        session->ReleaseOrder(&m_dialog);
    EndWait();
    dialog->done(QDialog::Rejected);
}
