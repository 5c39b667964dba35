// A timer set to a nanosecond deadline of the monotonic clock: held exactly, never early, once
// per start, and a moved or stopped timer does not fire at its old deadline.
#include "public/precisetimer.h"

#include "public/log.h"
#include "tests/support/tempdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr qint64 Ms = 1'000'000;

// Runs the event loop until Done holds or a generous second has gone (a failure, not a measure).
template <class Done> bool runUntil(Done &&done)
{
    const QDeadlineTimer limit(1000);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

struct Recorder
{
    std::vector<qint64> fired; // the clock when each fire ran
    TPreciseTimer timer{[this] { fired.push_back(TPreciseTimer::Now()); }};
};

// The kernel holds the deadline itself, not a whole number of milliseconds after the start: what
// is left lies between the deadline less the time around the question and the deadline.
TEST(PreciseTimer, HoldsItsDeadlineToTheNanosecond)
{
    Recorder r;
    ASSERT_TRUE(r.timer.IsPrecise());
    EXPECT_FALSE(r.timer.IsActive());
    EXPECT_EQ(r.timer.RemainingNs(), -1);
    for (const qint64 ahead : {qint64(1'234'567), qint64(16'666'667), qint64(250'000'001), qint64(3) * 1000 * Ms + 7}) {
        const qint64 before = TPreciseTimer::Now();
        const qint64 deadline = before + ahead;
        r.timer.StartAt(deadline);
        const qint64 left = r.timer.RemainingNs();
        const qint64 after = TPreciseTimer::Now();
        EXPECT_TRUE(r.timer.IsActive());
        EXPECT_LE(left, deadline - before) << ahead;
        EXPECT_GE(left, deadline - after) << ahead;
    }
    r.timer.Stop();
    EXPECT_FALSE(r.timer.IsActive());
    EXPECT_EQ(r.timer.RemainingNs(), -1);
}

TEST(PreciseTimer, FiresOnceAndNeverBeforeItsDeadline)
{
    Recorder r, later;
    const qint64 deadline = TPreciseTimer::Now() + 2 * Ms;
    r.timer.StartAt(deadline);
    // A second timer after it: once that has fired, the first has had every chance to fire twice.
    later.timer.StartAt(deadline + 5 * Ms);
    ASSERT_TRUE(runUntil([&] { return !later.fired.empty(); }));
    ASSERT_EQ(r.fired.size(), 1u);
    EXPECT_GE(r.fired[0], deadline);
    EXPECT_FALSE(r.timer.IsActive());
    EXPECT_EQ(r.timer.RemainingNs(), -1);
}

// A deadline that has passed (or the clock's zero, which the kernel would take as "stop") fires
// on the next pass of the event loop.
TEST(PreciseTimer, APassedDeadlineFiresAtOnce)
{
    for (const qint64 deadline : {TPreciseTimer::Now() - 1000 * Ms, qint64(0), qint64(-5)}) {
        Recorder r;
        r.timer.StartAt(deadline);
        EXPECT_TRUE(r.timer.IsActive());
        EXPECT_EQ(r.timer.RemainingNs(), 0) << deadline;
        ASSERT_TRUE(runUntil([&] { return !r.fired.empty(); })) << deadline;
        EXPECT_EQ(r.fired.size(), 1u);
    }
}

// The event loop may have seen the timer expire and still be on its way to it when the timer is
// stopped or moved: the old expiry is forgotten then.
TEST(PreciseTimer, AStoppedOrMovedTimerForgetsItsOldDeadline)
{
    Recorder stopped, moved, sentinel;
    const qint64 now = TPreciseTimer::Now();
    stopped.timer.StartAt(now - Ms); // expired already
    stopped.timer.Stop();
    moved.timer.StartAt(now - Ms); // expired already, then moved
    moved.timer.StartAt(now + 20 * Ms);
    sentinel.timer.StartAt(now + 5 * Ms);
    ASSERT_TRUE(runUntil([&] { return !sentinel.fired.empty(); }));
    EXPECT_TRUE(stopped.fired.empty());
    EXPECT_TRUE(moved.fired.empty());
    EXPECT_TRUE(moved.timer.IsActive());
    ASSERT_TRUE(runUntil([&] { return !moved.fired.empty(); }));
    EXPECT_EQ(moved.fired.size(), 1u);
    EXPECT_GE(moved.fired[0], now + 20 * Ms);
    EXPECT_TRUE(stopped.fired.empty());
}

// Two timers seen expired in the same pass of the event loop, the first to fire moving the other
// away: the other's expiry, already seen, is dropped.
TEST(PreciseTimer, AnExpirySeenBeforeTheTimerMovedIsDropped)
{
    std::vector<int> fired;
    std::unique_ptr<TPreciseTimer> timers[2];
    for (int i = 0; i < 2; ++i)
        timers[i] = std::make_unique<TPreciseTimer>([&, i] {
            fired.push_back(i);
            timers[1 - i]->StartAt(TPreciseTimer::Now() + 1000 * Ms);
        });
    const qint64 passed = TPreciseTimer::Now() - Ms;
    timers[0]->StartAt(passed);
    timers[1]->StartAt(passed);
    ASSERT_TRUE(runUntil([&] { return !fired.empty(); }));
    Recorder sentinel;
    sentinel.timer.StartAt(TPreciseTimer::Now() + 5 * Ms);
    ASSERT_TRUE(runUntil([&] { return !sentinel.fired.empty(); }));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_TRUE(timers[1 - fired[0]]->IsActive());
    EXPECT_FALSE(timers[fired[0]]->IsActive());
}

// The fire may start the timer again (the pacer does when a request waits on).
TEST(PreciseTimer, TheFireMayStartItAgain)
{
    std::vector<qint64> deadlines, fired;
    TPreciseTimer *self = nullptr;
    TPreciseTimer timer([&] {
        fired.push_back(TPreciseTimer::Now());
        if (deadlines.size() < 3) {
            deadlines.push_back(TPreciseTimer::Now() + Ms);
            self->StartAt(deadlines.back());
        }
    });
    self = &timer;
    deadlines.push_back(TPreciseTimer::Now() + Ms);
    timer.StartAt(deadlines.back());
    ASSERT_TRUE(runUntil([&] { return fired.size() == 3; }));
    for (size_t i = 0; i < fired.size(); ++i)
        EXPECT_GE(fired[i], deadlines[i]) << i;
    EXPECT_FALSE(timer.IsActive());
}

// Without a file descriptor for the kernel's timer it falls back to whole milliseconds: later,
// but still never early and never lost.
TEST(PreciseTimer, WithoutAKernelTimerWholeMillisecondsStandIn)
{
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowest = ::dup(0); // the descriptor the next one would get
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int probe = ::dup(0);
    if (probe >= 0) { // a tool that emulates the limit (valgrind) does not hold the kernel to it
        ::close(probe);
        ::setrlimit(RLIMIT_NOFILE, &old);
        GTEST_SKIP() << "the descriptor limit is not enforced in this process";
    }
    auto r = std::make_unique<Recorder>();
    ::setrlimit(RLIMIT_NOFILE, &old);

    // With no descriptor left the log could not be written: the reason is written at the first
    // start, once.
    vlmtest::ScratchDir scratch;
    const QString logFile = scratch.file(QStringLiteral("timer.log"));
    LogFileRedirect log(logFile);
    ASSERT_FALSE(r->timer.IsPrecise());
    const qint64 deadline = TPreciseTimer::Now() + 3 * Ms + 300'000;
    r->timer.StartAt(deadline);
    QFile written(logFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("no kernel timer"), 1);
    EXPECT_TRUE(r->timer.IsActive());
    EXPECT_LE(r->timer.RemainingNs(), 3 * Ms + 300'000);
    ASSERT_TRUE(runUntil([&] { return !r->fired.empty(); }));
    EXPECT_GE(r->fired[0], deadline);
    EXPECT_FALSE(r->timer.IsActive());

    r->timer.StartAt(TPreciseTimer::Now() + Ms);
    r->timer.Stop();
    Recorder sentinel;
    sentinel.timer.StartAt(TPreciseTimer::Now() + 5 * Ms);
    ASSERT_TRUE(runUntil([&] { return !sentinel.fired.empty(); }));
    EXPECT_EQ(r->fired.size(), 1u);
    written.seek(0);
    EXPECT_EQ(written.readAll().count("no kernel timer"), 1);
}

} // namespace
