#pragma once

#include "public/precisetimer.h"

#include <functional>

// Runs a piece of showing work (a layout, a repaint, a reload of a view) at most once per frame
// however often its data changes: the first request after a quiet spell runs at once, a stream
// of requests runs once per frame, and the last request of a burst always runs, one frame after
// the run before it. Data is applied at once by the caller; only the showing waits.
//
// The waiting request is run by a timer set to the end of its frame to the nanosecond
// (TPreciseTimer): a change waits at most one frame plus the time the event loop takes to wake,
// where a timer of whole milliseconds would add up to a millisecond more and pace the runs at
// 17 ms instead of 16.67.
//
// The clock can be replaced (tests run the rules on a clock of their own and call RunDue where
// the timer would have fired; the timer is then set as far ahead on the monotonic clock as the
// frame is ahead on the given one). Everything happens on the thread that owns the object.
class TFramePacer final
{
public:
    static constexpr qint64 FrameNs = 16'666'667; // one frame at 60 Hz
    using Clock = std::function<qint64()>;        // monotonic nanoseconds (TPreciseTimer::Now by default)

    explicit TFramePacer(std::function<void()> Action, Clock Now = {}, qint64 Frame = TFramePacer::FrameNs);
    TFramePacer(const TFramePacer &) = delete;
    TFramePacer &operator=(const TFramePacer &) = delete;

    // The data changed: run now when a frame has passed since the last run, else once when it has.
    void Request();
    // A request waits for its frame.
    bool Pending() const { return m_pending; }
    // Runs a waiting request whose frame has come (what the timer does); a request whose frame
    // has not come yet waits on.
    void RunDue();
    // Runs a waiting request now, whatever its frame (a caller that must show it at once).
    void Flush();
    // Drops a waiting request (the view goes, or other work showed the change).
    void Cancel();
    // The work of the latest run reaches the screen now (the paint it asked for begins): the
    // next frame counts from here. A run that only queues its paint would otherwise count its
    // frame from before that paint, and the next, made at once, could follow it closer than a
    // frame.
    void Shown();
    // How often the action has run.
    quint64 Runs() const { return m_runs; }
    // True inside the action when it runs a request that waited for its frame (the timer's run):
    // a view may then paint at once instead of queueing the paint behind other events, since the
    // change has already waited.
    bool RunningGathered() const { return m_gathered; }
    // Nanoseconds until a waiting request's frame comes (0 when it has or none waits).
    qint64 WaitNs() const;
    // Nanoseconds until the pacer's timer fires, as the kernel holds it (-1 when it is not set):
    // WaitNs is when the frame comes, this is when the waiting request will actually be run.
    qint64 TimerRemainingNs() const { return m_timer.RemainingNs(); }

private:
    qint64 now() const;
    void run(qint64 Now);
    void arm(qint64 Now);

    std::function<void()> m_action;
    Clock m_clock;
    qint64 m_frameNs;
    TPreciseTimer m_timer;
    qint64 m_lastRun = 0;
    bool m_ran = false;
    bool m_pending = false;
    bool m_running = false;
    quint64 m_runs = 0;
    bool m_gathered = false;
};
