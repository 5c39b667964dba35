#pragma once

// The steady quote stream of the window benchmarks: the price walk's ticks handed to the tick
// store at a fixed rate from a 1 ms timer in the event loop, so that the windows paint between
// the ticks as they would behind a live feed; symbols in a scattered order.
#include "bench/pricewalk.h"
#include "terminal/core/net/tickcontainer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vlmbench {

class PacedFeed final
{
public:
    // Quits Loop once Seconds of wall time have passed.
    PacedFeed(TTickContainer &Store, int Symbols, double TicksPerSecond, double Seconds, QEventLoop &Loop)
        : m_walk(Symbols)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &Store, &Loop, Symbols, TicksPerSecond, Seconds] {
            const double elapsed = double(m_clock.nsecsElapsed()) * 1e-9;
            const qint64 due = std::min<qint64>(qint64(elapsed * TicksPerSecond), qint64(Seconds * TicksPerSecond));
            for (; m_sent < due; ++m_sent) {
                Store.DispatchTick45(m_walk.Next(m_next));
                m_next = (m_next + 37) % Symbols;
            }
            if (elapsed >= Seconds)
                Loop.quit();
        });
    }

    void Start()
    {
        m_clock.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    qint64 Sent() const { return m_sent; }

private:
    PriceWalk m_walk;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_sent = 0;
    int m_next = 0;
};

// The value at fraction P (0 to 1) of the sorted values; 0 for none.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The event loop's responsiveness while a feed runs: how late a 10 ms timer comes each time, and
// the longest wait of a call queued from it.
class LatenessProbe final
{
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(IntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_lateness.push_back(std::max(0.0, double(now - m_last) * 1e-6 - IntervalMs));
            m_last = now;
            QElapsedTimer posted;
            posted.start();
            QMetaObject::invokeMethod(
                &m_timer,
                [this, posted] { m_queuedMaxMs = std::max(m_queuedMaxMs, double(posted.nsecsElapsed()) * 1e-6); },
                Qt::QueuedConnection);
        });
    }

    void Start()
    {
        m_clock.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    const std::vector<double> &Lateness() const { return m_lateness; }
    double QueuedMaxMs() const { return m_queuedMaxMs; }

private:
    static constexpr int IntervalMs = 10;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    std::vector<double> m_lateness;
    double m_queuedMaxMs = 0;
};

} // namespace vlmbench
