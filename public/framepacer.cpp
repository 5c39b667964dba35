#include "public/framepacer.h"

#include <algorithm>

TFramePacer::TFramePacer(std::function<void()> Action, Clock Now, qint64 Frame)
    : m_action(std::move(Action))
    , m_clock(std::move(Now))
    , m_frameNs(Frame > 0 ? Frame : 1)
    , m_timer([this] { RunDue(); })
{
}

qint64 TFramePacer::now() const
{
    return m_clock ? m_clock() : TPreciseTimer::Now();
}

void TFramePacer::Request()
{
    if (m_pending)
        return; // the waiting run will show this change too
    const qint64 t = now();
    // A request made by the action itself (or while it pumps events) waits for the next frame,
    // so the action never runs inside itself.
    if (!m_running && (!m_ran || t - m_lastRun >= m_frameNs)) {
        run(t);
        return;
    }
    m_pending = true;
    arm(t);
}

void TFramePacer::RunDue()
{
    if (!m_pending)
        return;
    const qint64 t = now();
    if (m_running || (m_ran && t - m_lastRun < m_frameNs)) {
        arm(t);
        return;
    }
    m_pending = false;
    m_gathered = true;
    struct Reset
    {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{m_gathered};
    run(t);
}

void TFramePacer::Flush()
{
    if (!m_pending || m_running)
        return;
    m_pending = false;
    m_timer.Stop();
    run(now());
}

void TFramePacer::Cancel()
{
    m_pending = false;
    m_timer.Stop();
}

void TFramePacer::Shown()
{
    if (!m_ran)
        return;
    const qint64 t = now();
    if (t <= m_lastRun)
        return;
    m_lastRun = t;
    if (m_pending)
        arm(t);
}

qint64 TFramePacer::WaitNs() const
{
    if (!m_pending || !m_ran)
        return 0;
    const qint64 wait = m_lastRun + m_frameNs - now();
    return wait > 0 ? wait : 0;
}

void TFramePacer::run(qint64 Now)
{
    m_lastRun = Now;
    m_ran = true;
    ++m_runs;
    m_running = true;
    struct Reset
    {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{m_running};
    m_action();
}

void TFramePacer::arm(qint64 Now)
{
    const qint64 due = m_ran ? m_lastRun + m_frameNs : Now;
    // On the monotonic clock the end of the frame is the deadline itself; a clock of the
    // caller's is mapped onto it by the wait that is left.
    m_timer.StartAt(m_clock ? TPreciseTimer::Now() + std::max<qint64>(due - Now, 0) : due);
}
