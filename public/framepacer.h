#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Paces work that shows data (a recalculation, a repaint) to at most one run per frame while
// the data itself may change at any rate. Request() says that something changed; the work runs
// at once when the pace allows it (so the first change after a quiet spell shows without
// delay), otherwise once, later, when the next frame is due, covering every change gathered
// until then. The last change is always followed by a run.
//
// The pace: each run takes one of at most Burst allowances, which come back at one per
// Interval ms. A stream of changes is therefore shown about 1000 / Interval times a second,
// and the event loop keeps the time in between for everything else.
//
// No signals of its own: the work is a function, so the class needs no meta-object.
class TFramePacer final : public QObject
{
    Q_DISABLE_COPY_MOVE(TFramePacer)

public:
    static constexpr int DefaultInterval = 20; // ms: about fifty frames a second
    static constexpr int DefaultBurst = 2;

    explicit TFramePacer(std::function<void()> work, QObject *parent = nullptr, int interval = DefaultInterval,
                         int burst = DefaultBurst);

    // Something changed: runs the work now when the pace allows, or once when it next does.
    void Request();
    // Runs the gathered work now, whatever the pace (a caller that must show it at once).
    void Flush();
    // Forgets a gathered change (the work was done by other means).
    void Cancel();
    bool Pending() const { return m_pending; }
    // How often the work has run.
    quint64 Runs() const { return m_runs; }
    int Interval() const { return m_interval; }

private:
    void Refill();
    bool Take();
    void TimerDue();
    void Run();

    std::function<void()> m_work;
    QTimer m_timer;
    QElapsedTimer m_clock; // since the allowances were last counted
    double m_allowed;
    int m_interval;
    int m_burst;
    bool m_pending = false;
    bool m_running = false;
    quint64 m_runs = 0;
};
