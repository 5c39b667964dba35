#include "public/framepacer.h"

#include <algorithm>
#include <cmath>

TFramePacer::TFramePacer(std::function<void()> work, QObject *parent, int interval, int burst)
    : QObject(parent)
    , m_work(std::move(work))
    , m_allowed(std::max(burst, 1))
    , m_interval(std::max(interval, 1))
    , m_burst(std::max(burst, 1))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TFramePacer::TimerDue);
}

void TFramePacer::Refill()
{
    if (!m_clock.isValid()) {
        m_clock.start();
        return;
    }
    const double ms = double(m_clock.nsecsElapsed()) * 1e-6;
    m_clock.start();
    m_allowed = std::min(double(m_burst), m_allowed + ms / m_interval);
}

bool TFramePacer::Take()
{
    Refill();
    if (m_allowed < 1.0)
        return false;
    m_allowed -= 1.0;
    return true;
}

void TFramePacer::Request()
{
    m_pending = true;
    // A change made by the work itself, or one while a run is already due, joins that run.
    if (m_running || m_timer.isActive())
        return;
    if (Take()) {
        Run();
        return;
    }
    m_timer.start(std::max(1, int(std::ceil((1.0 - m_allowed) * m_interval))));
}

void TFramePacer::Flush()
{
    m_timer.stop();
    if (m_pending && !m_running) {
        Refill();
        m_allowed = std::max(0.0, m_allowed - 1.0);
        Run();
    }
}

void TFramePacer::Cancel()
{
    m_timer.stop();
    m_pending = false;
}

void TFramePacer::TimerDue()
{
    // The timer waited for the allowance this run takes.
    Refill();
    m_allowed = std::max(0.0, m_allowed - 1.0);
    Run();
}

void TFramePacer::Run()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_running = true;
    ++m_runs;
    // Reset before the work: a work that throws must not leave the pacer stuck.
    struct Done
    {
        bool &running;
        ~Done() { running = false; }
    } done{m_running};
    m_work();
    // A change that came while the work ran (the work waited on something) gets the next frame.
    if (m_pending && !m_timer.isActive())
        m_timer.start(m_interval);
}
