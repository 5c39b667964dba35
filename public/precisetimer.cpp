#include "public/precisetimer.h"

#include "public/log.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 NsPerSec = 1'000'000'000;

timespec toTimespec(qint64 Ns)
{
    timespec t{};
    t.tv_sec = time_t(Ns / NsPerSec);
    t.tv_nsec = long(Ns % NsPerSec);
    return t;
}

} // namespace

TPreciseTimer::OwnedFd::~OwnedFd()
{
    if (Fd >= 0)
        ::close(Fd);
}

TPreciseTimer::TPreciseTimer(std::function<void()> Fire) : m_fire(std::move(Fire))
{
    m_fd.Fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd.Fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(qintptr(m_fd.Fd), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { onReadable(); });
        return;
    }
    // The stand-in is made at the first start: with no descriptor left now, neither the log
    // nor much else can be had.
    m_coarseReason =
        QByteArray("TPreciseTimer: no kernel timer (") + std::strerror(errno) + "), whole milliseconds instead";
}

TPreciseTimer::~TPreciseTimer() = default;

qint64 TPreciseTimer::Now()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * NsPerSec + t.tv_nsec;
}

void TPreciseTimer::StartAt(qint64 DeadlineNs)
{
    // A zero time would disarm the kernel's timer instead of firing it at once.
    m_deadline = DeadlineNs > 0 ? DeadlineNs : 1;
    m_active = true;
    if (m_fd.Fd >= 0) {
        itimerspec spec{};
        spec.it_value = toTimespec(m_deadline);
        // Setting the timer also forgets an expiry not yet read, so a moved deadline fires once.
        if (::timerfd_settime(m_fd.Fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            return;
        Log(QByteArray("TPreciseTimer: the kernel's timer refused a deadline (") + std::strerror(errno) + ")");
        m_active = false;
        return;
    }
    if (!m_coarse) {
        Log(m_coarseReason);
        m_coarse = std::make_unique<QTimer>();
        m_coarse->setSingleShot(true);
        m_coarse->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_coarse.get(), &QTimer::timeout, m_coarse.get(), [this] { onCoarseTimeout(); });
    }
    const qint64 wait = m_deadline - Now();
    // Rounded up: early would only mean waiting again.
    m_coarse->start(wait > 0 ? int(std::min<qint64>((wait + 999'999) / 1'000'000, INT_MAX)) : 0);
}

void TPreciseTimer::Stop()
{
    m_active = false;
    if (m_fd.Fd >= 0) {
        const itimerspec off{};
        ::timerfd_settime(m_fd.Fd, 0, &off, nullptr);
    } else if (m_coarse) {
        m_coarse->stop();
    }
}

bool TPreciseTimer::IsActive() const
{
    return m_active;
}

qint64 TPreciseTimer::RemainingNs() const
{
    if (!m_active)
        return -1;
    if (m_fd.Fd >= 0) {
        itimerspec spec{};
        if (::timerfd_gettime(m_fd.Fd, &spec) != 0)
            return -1;
        return qint64(spec.it_value.tv_sec) * NsPerSec + spec.it_value.tv_nsec;
    }
    return std::max<qint64>(0, m_deadline - Now());
}

void TPreciseTimer::onReadable()
{
    quint64 expiries = 0;
    // Nothing to read: the timer was moved or stopped after the event loop saw it expire.
    if (::read(m_fd.Fd, &expiries, sizeof expiries) != qint64(sizeof expiries) || !m_active)
        return;
    m_active = false;
    m_fire(); // last: it may start the timer again
}

void TPreciseTimer::onCoarseTimeout()
{
    // Qt's precise timers never fire before their interval, and that was rounded up.
    if (!m_active)
        return;
    m_active = false;
    m_fire();
}
