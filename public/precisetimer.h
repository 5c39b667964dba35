#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

// A single-shot timer that fires at an absolute time of the monotonic clock, to the nanosecond
// as far as the kernel keeps it. QTimer counts whole milliseconds: a wait of 16.67 ms becomes
// 17 ms and then wakes a little late, which is more than the frame pacing can give away. Here
// the kernel's own timer (a timerfd) is set to the deadline itself and watched by the event
// loop, so it never fires early and is late only by the time the loop takes to wake.
//
// When the kernel gives no timer (no file descriptors left) it falls back to a QTimer rounded
// up to whole milliseconds: late, but still never early and never lost.
//
// Fire runs on the thread that owns the object, from the event loop, once per StartAt. It may
// start the timer again; it must not delete it.
class TPreciseTimer final
{
public:
    explicit TPreciseTimer(std::function<void()> Fire);
    ~TPreciseTimer();
    TPreciseTimer(const TPreciseTimer &) = delete;
    TPreciseTimer &operator=(const TPreciseTimer &) = delete;

    // The monotonic clock the deadlines are given in, in nanoseconds.
    static qint64 Now();

    // Fires once when the monotonic clock reaches DeadlineNs (at the next pass of the event loop
    // when it has already passed). A timer already running is moved to the new deadline.
    void StartAt(qint64 DeadlineNs);
    void Stop();
    bool IsActive() const;
    // Nanoseconds until the timer fires, as the kernel holds it (0 when due, -1 when stopped).
    qint64 RemainingNs() const;
    // False when the kernel gave no timer and whole milliseconds stand in.
    bool IsPrecise() const { return m_fd.Fd >= 0; }

private:
    // Closes the kernel's timer when it goes, whatever way the object is left.
    struct OwnedFd
    {
        int Fd = -1;
        OwnedFd() = default;
        OwnedFd(const OwnedFd &) = delete;
        OwnedFd &operator=(const OwnedFd &) = delete;
        ~OwnedFd();
    };

    void onReadable();
    void onCoarseTimeout();

    std::function<void()> m_fire;
    OwnedFd m_fd; // before the notifier that watches it, so it is closed after the notifier goes
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_coarse; // without a kernel timer: made, and the reason logged, at the first start
    QByteArray m_coarseReason;
    qint64 m_deadline = 0;
    bool m_active = false;
};
