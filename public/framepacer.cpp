#include "public/framepacer.h"

#include <chrono>

#include <utility>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TFramePacer::TFramePacer(std::function<void()> Paint, QObject *parent)
    : QObject(parent)
    , m_paintFn(std::move(Paint))
    , m_clock(steadyNs)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire several milliseconds late, which would hold a change past its frame.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TFramePacer::Poll);
}

TFramePacer::~TFramePacer() = default;

void TFramePacer::SetClock(TClock Clock)
{
    m_clock = Clock ? std::move(Clock) : TClock(steadyNs);
}

void TFramePacer::Changed()
{
    if (m_pending)
        return; // joins the paint already waiting for its frame
    const qint64 now = m_clock();
    if (!m_painted || now - m_lastPaint >= FrameNs) {
        paint(now);
        return;
    }
    m_pending = true;
    arm(now);
}

void TFramePacer::Poll()
{
    if (!m_pending)
        return;
    const qint64 now = m_clock();
    if (now - m_lastPaint < FrameNs) {
        arm(now); // woke early: wait for the rest of the frame
        return;
    }
    m_gathered = true;
    paint(now);
    m_gathered = false;
}

qint64 TFramePacer::DueIn() const
{
    if (!m_pending)
        return 0;
    const qint64 left = m_lastPaint + FrameNs - m_clock();
    return left > 0 ? left : 0;
}

void TFramePacer::paint(qint64 now)
{
    m_pending = false;
    m_timer.stop();
    m_painted = true;
    m_lastPaint = now;
    ++m_paints;
    if (m_paintFn)
        m_paintFn();
}

void TFramePacer::arm(qint64 now)
{
    const qint64 left = m_lastPaint + FrameNs - now;
    // Whole milliseconds, rounded up: the paint is never made before its frame.
    m_timer.start(int((left + 999'999) / 1'000'000));
}
