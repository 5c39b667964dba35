#pragma once

#include "terminal/core/records/traderesultrec.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QWidget;
class TClientTrading;
class TfrmBaseDlgEx;
class TOrderPageFlow;

// How the order dialogs send a request and wait for what comes of it; one piece for the
// new-order, the close and modify, and the pending-order dialog.
//
// One request at a time: from the first click until the outcome the sending controls are off,
// a second call of an entry point does nothing (Busy) and the dialog refuses Escape and its
// close button (RefusesClose).
//
// Two kinds of request:
// - An order whose result the server pushes (new order, close at market): SendOrder makes the
//   dialog the session's waiting dialog, sends and shows the waiting page; the pushed result
//   ends the wait (TakeResult). The wait also ends when the trade connection drops (the
//   session's TradeDisconnect, or the connection found down while waiting) or when no result
//   came within the session's request time-out: the order was sent and nobody knows whether it
//   was filled, so the failed page says so (text "OrderResultUnknown") and the session is asked
//   for the account and both lists again.
// - A request whose reply the session waits for (modify, cancel a pending order): RunRequest.
//   A request that got no reply (outcome Unknown, a code from the session) is as unknown as an
//   unanswered order: the same text and the same reload.
class TOrderWait final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOrderWait)

public:
    enum class TOutcome {
        Done,   // sent and waiting (SendOrder), answered with success (RunRequest)
        Failed, // not sent or refused: the text is shown (SendOrder) or handed back (RunRequest)
        Gone,   // the dialog was destroyed meanwhile: touch nothing
    };
    using TSend = std::function<bool(TClientTrading &Session, QByteArray &ErrMsg)>;
    // A waiting request that reports what came of it as a code.
    using TRequest = std::function<bool(TClientTrading &Session, QByteArray &ErrMsg, TOrderOutcome *Outcome)>;

    // Pages and FailedText may be null (a dialog without waiting page).
    TOrderWait(TfrmBaseDlgEx &Dialog, TOrderPageFlow *Pages, QLabel *FailedText);

    // The controls that send: off from the first click until the outcome.
    void SetSendControls(const QList<QWidget *> &Controls);
    // Controls that stay off whatever the wait does (no product, no bounds).
    void SetKeptOff(QWidget *Control, bool Off);

    bool Busy() const { return m_sending || m_awaiting; }
    bool AwaitingResult() const { return m_awaiting; }
    bool RefusesClose() const { return Busy(); }

    TOutcome SendOrder(const TSend &Send);
    TOutcome RunRequest(const TRequest &Request, QString &ErrorText);
    // A pushed order result: False (logged and dropped) when no order of this dialog waits.
    bool TakeResult(const TTradeResultRec &Result);
    // The session says the order went out and its result will not come to this dialog.
    void TakeResultUnknown();
    // The failed page with the text of a refused order's code.
    void ShowRefused(const TTradeResultRec &Result);
    // The waiting page's question; Yes closes the dialog with the cancel result (the order goes
    // on at the server).
    void AskCancel();

    // The text an order or request of unknown outcome shows.
    QString ResultUnknownText() const;

private:
    void SetSending(bool On);
    void EndWait();
    void ResultUnknown(const char *Why);
    void CheckConnection();
    void ShowFailedPage(const QString &Text, bool Unknown);

    TfrmBaseDlgEx &m_dialog;
    TOrderPageFlow *m_pages;
    QPointer<QLabel> m_failedText;
    QList<QPointer<QWidget>> m_sendControls;
    QList<QPointer<QWidget>> m_keptOff;
    QString m_failedTitle;
    QTimer m_deadline;
    QTimer m_connectionCheck;
    bool m_sending = false;
    bool m_awaiting = false;
};
