#include "terminal/core/net/blockingwait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

BlockingWait::BlockingWait(int timeoutMs, int passMs)
    : m_timeoutMs(std::max(0, timeoutMs))
    , m_passMs(std::max(1, passMs))
{
    m_clock.start();
}

void BlockingWait::addDrain(QObject *context, std::function<void()> drain)
{
    m_drains.append({QPointer<QObject>(context), std::move(drain)});
}

void BlockingWait::pumpOnce()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BlockingWait::drainAll()
{
    // Copy: a drain may run handlers that start further waits or delete the context.
    const QList<Drain> drains = m_drains;
    for (const Drain &d : drains) {
        if (d.context)
            d.fn();
    }
}

bool BlockingWait::run(const std::function<bool()> &done)
{
    if (done())
        return true;

    // The pass timer bounds how long one pass may sleep in the event loop when nothing happens;
    // any socket or timer event ends the pass earlier.
    QTimer passTimer;
    passTimer.setTimerType(Qt::PreciseTimer);
    passTimer.start(m_passMs);

    // First pass without sleeping: take whatever is already there.
    pumpOnce();
    drainAll();
    for (;;) {
        if (done())
            return true;
        const qint64 left = m_timeoutMs - m_clock.elapsed();
        if (left <= 0)
            return false;
        if (left < m_passMs)
            passTimer.start(int(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        drainAll();
    }
}
