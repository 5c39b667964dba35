#pragma once

#include "terminal/core/records/traderesultrec.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class TCustBillItem;

// The orders the session has sent and has not yet seen the outcome of, whichever dialog sent
// them and whether or not that dialog still waits.
//
// The order result names no order (its ticket is the one the server gave, not ours), so a result
// can only be matched to an order when at most one order is outstanding. The session therefore
// refuses a new order, close, modify or cancel while anything here is outstanding, and the first
// result (or late reply) that arrives belongs to the one order that is.
//
// An order stays outstanding when its dialog stops waiting (the user left the waiting page, the
// dialog closed, or no result came in time): only what the server says ends it:
// - its result or late reply (Take);
// - a reload of the lists after a re-login, which shows whether it was carried out (Settle);
// - when the line stays up and nothing ever comes: ExpiryMs after the send the owner of this
//   object is told (Expired) to reload the lists and Settle once they arrived, so a trader is
//   never locked out for good.
class TOutstandingOrders final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOutstandingOrders)

public:
    enum class TKind {
        NewOrder,      // result pushed (5302/5303)
        CloseOrder,    // result pushed (5305/5306)
        Modify,        // waiting request whose reply did not come (5205)
        CancelPending, // waiting request whose reply did not come (5203)
    };

    struct TEntry
    {
        TKind Kind = TKind::NewOrder;
        QByteArray Symbol;
        qint32 Side = 0; // 0 sell, 1 buy
        QByteArray SType;
        QByteArray RefBillId;                     // the position a close refers to, the order a modify or cancel names
        QPointer<QObject> Owner;                  // the dialog waiting for it, while it waits
        TTradeResultReceiver *Receiver = nullptr; // the same dialog as a receiver
        bool WaitsForPush() const { return Kind == TKind::NewOrder || Kind == TKind::CloseOrder; }
        // The waiting dialog, or nullptr when nobody waits any more.
        TTradeResultReceiver *Waiting() const { return Owner ? Receiver : nullptr; }
    };

    // Long enough for a slow server to answer, short enough that nobody waits for good.
    static constexpr int DefaultExpiryMs = 60000;

    explicit TOutstandingOrders(QObject *Parent = nullptr);
    ~TOutstandingOrders() override;

    bool Any() const { return m_entry.has_value(); }
    const std::optional<TEntry> &Current() const { return m_entry; }

    // Order went out (or, for a waiting request, its reply did not come); Owner and Receiver
    // (may be null) wait for its outcome. One at a time: the caller refuses while Any().
    void Add(TKind Kind, const TCustBillItem &Order, QObject *Owner, TTradeResultReceiver *Receiver);
    // Owner stops waiting; the order stays outstanding.
    void Release(const QObject *Owner);
    // The outstanding order whose result or late reply arrived, taken out; nothing when none
    // waits for this kind of answer (a pushed result, or a late reply of a waiting request).
    std::optional<TEntry> Take(bool PushedResult);
    // The lists have been reloaded: what became of the order shows there.
    void Settle();
    // A send that failed after Add: the order never went out.
    void Withdraw();

    void SetExpiryMs(int Ms);
    int ExpiryMs() const { return m_expiryMs; }

signals:
    // Nothing came for ExpiryMs: the lists should be reloaded and Settle called when they came.
    void Expired();

private:
    std::optional<TEntry> m_entry;
    QTimer m_expiry;
    int m_expiryMs = DefaultExpiryMs;
};
