#include "public/framepacer.h"

TFramePacer::TFramePacer(std::function<void()> Action, Clock Now, qint64 Frame)
    : m_action(std::move(Action))
    , m_clock(std::move(Now))
    , m_frameNs(Frame > 0 ? Frame : 1)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    // A coarse timer may fire several milliseconds late, more than a frame allows.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { RunDue(); });
}

qint64 TFramePacer::now() const
{
    return m_clock ? m_clock() : m_elapsed.nsecsElapsed();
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
    m_timer.stop();
    run(now());
}

void TFramePacer::Cancel()
{
    m_pending = false;
    m_timer.stop();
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
    const qint64 wait = m_ran ? m_lastRun + m_frameNs - Now : 0;
    // Whole milliseconds, rounded up: early would only mean waiting again.
    const int ms = wait > 0 ? int((wait + 999'999) / 1'000'000) : 0;
    m_timer.start(ms);
}
