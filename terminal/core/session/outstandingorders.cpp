/*
 * Remembers the one order whose outcome is still awaited, and a timer that reports when it stays
 * away too long. Add starts the wait; Take, Settle or Withdraw ends it and stops the timer.
 */
#include "terminal/core/session/outstandingorders.h"

#include "public/log.h"
#include "terminal/core/records/custbills.h"

TOutstandingOrders::TOutstandingOrders(QObject *Parent) : QObject(Parent)
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, [this] {
        if (!m_entry)
            return;
        LogFmt("TClientTrading: no outcome of the %s order sent %d ms ago; the lists are asked for", m_entry->Symbol,
               m_expiryMs);
        // Asked again later should the reload not come through.
        m_expiry.start(m_expiryMs);
        emit Expired();
    });
}

TOutstandingOrders::~TOutstandingOrders() = default;

void TOutstandingOrders::Add(TKind Kind, const TCustBillItem &Order, QObject *Owner, TTradeResultReceiver *Receiver)
{
    TEntry e;
    e.Kind = Kind;
    e.Symbol = Order.Symbol;
    e.Side = Order.itype;
    e.SType = Order.stype;
    e.RefBillId = Kind == TKind::CloseOrder ? Order.RefBillId : Order.BillId;
    e.Owner = Owner;
    // A receiver without an owner is not kept, because Release finds the entry only by its owner.
    e.Receiver = Owner ? Receiver : nullptr;
    m_entry = e;
    m_expiry.start(m_expiryMs);
}

// Only the receiver is forgotten; the order itself stays awaited and its timer runs on.
void TOutstandingOrders::Release(const QObject *Owner)
{
    if (m_entry && Owner && m_entry->Owner == Owner) {
        m_entry->Owner = nullptr;
        m_entry->Receiver = nullptr;
    }
}

std::optional<TOutstandingOrders::TEntry> TOutstandingOrders::Take(bool PushedResult)
{
    // A result of the other kind leaves the entry and its timer as they are.
    if (!m_entry || m_entry->WaitsForPush() != PushedResult)
        return std::nullopt;
    std::optional<TEntry> taken;
    taken.swap(m_entry);
    m_expiry.stop();
    return taken;
}

void TOutstandingOrders::Settle()
{
    if (m_entry)
        LogFmt("TClientTrading: the lists now show what became of the %s order; it is no longer awaited",
               m_entry->Symbol);
    m_entry.reset();
    m_expiry.stop();
}

void TOutstandingOrders::Withdraw()
{
    m_entry.reset();
    m_expiry.stop();
}

void TOutstandingOrders::SetExpiryMs(int Ms)
{
    // At least 1 ms, so 0 becomes 1; a running wait starts over with the full new time.
    m_expiryMs = qMax(1, Ms);
    if (m_expiry.isActive())
        m_expiry.start(m_expiryMs);
}
