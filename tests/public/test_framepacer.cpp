// Showing work paced to the frame: first change after a quiet spell at once, at most one run per
// frame in a stream, the last change always shown.
#include "public/framepacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

constexpr qint64 Frame = TFramePacer::FrameNs;

class PacerOnAClock : public ::testing::Test
{
protected:
    qint64 clock = 1'000'000'000;
    int runs = 0;
    std::vector<qint64> runTimes;
    TFramePacer pacer{[this] {
                          ++runs;
                          runTimes.push_back(clock);
                      },
                      [this] { return clock; }};
};

TEST_F(PacerOnAClock, FirstRequestAfterAQuietSpellRunsAtOnce)
{
    pacer.Request();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.Pending());

    clock += Frame; // a whole frame later: quiet again
    pacer.Request();
    EXPECT_EQ(runs, 2);
}

TEST_F(PacerOnAClock, AStreamRunsOncePerFrameAndTheLastRequestIsShown)
{
    // A request every millisecond for 200 ms; the timer fires (RunDue) every millisecond too,
    // as a late or early timer would.
    for (int ms = 0; ms < 200; ++ms) {
        pacer.Request();
        pacer.RunDue();
        clock += 1'000'000;
    }
    // Then quiet: the waiting request runs once its frame has come, and nothing after it.
    for (int ms = 0; ms < 40; ++ms) {
        pacer.RunDue();
        clock += 1'000'000;
    }
    EXPECT_FALSE(pacer.Pending());
    ASSERT_GE(runTimes.size(), 2u);
    for (size_t i = 1; i < runTimes.size(); ++i)
        EXPECT_GE(runTimes[i] - runTimes[i - 1], Frame) << i; // never two runs in one frame
    // As often as the frames allow: 200 ms of requests make about 12 runs, not 1 and not 200.
    EXPECT_GE(runs, 11);
    EXPECT_LE(runs, 13);
    // The last request (at 199 ms) was shown after it was made, within a frame and a timer step.
    EXPECT_GE(runTimes.back(), 1'000'000'000 + 199'000'000);
    EXPECT_LE(runTimes.back(), 1'000'000'000 + 199'000'000 + Frame + 1'000'000);
}

TEST_F(PacerOnAClock, ARequestWaitsForItsFrameAndRunsOnce)
{
    pacer.Request();
    clock += Frame / 4;
    pacer.Request();
    pacer.Request();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.Pending());
    EXPECT_EQ(pacer.WaitNs(), Frame - Frame / 4);

    pacer.RunDue(); // early: waits on
    EXPECT_EQ(runs, 1);
    clock += Frame;
    pacer.RunDue();
    pacer.RunDue();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.Pending());

    pacer.Request(); // a frame has not passed since that run
    pacer.Cancel();
    clock += 2 * Frame;
    pacer.RunDue();
    EXPECT_EQ(runs, 2);
}

// A run that only queues its paint is shown later; the frame then counts from the paint, so the
// next one cannot come closer than a frame to it.
TEST_F(PacerOnAClock, TheFrameCountsFromWhenTheRunWasShown)
{
    pacer.Shown(); // nothing has run: nothing to count from
    pacer.Request();
    ASSERT_EQ(runs, 1);

    clock += Frame / 2; // the paint the run asked for begins
    pacer.Shown();
    pacer.Request();
    EXPECT_TRUE(pacer.Pending());
    EXPECT_EQ(pacer.WaitNs(), Frame);
    clock += Frame - 1;
    pacer.RunDue(); // a frame after the run, but not yet after its paint
    EXPECT_EQ(runs, 1);
    clock += 1;
    pacer.RunDue();
    EXPECT_EQ(runs, 2);

    clock -= Frame / 2; // a stamp from before the run does not move the frame back
    pacer.Shown();
    clock += Frame / 2;
    pacer.Request();
    EXPECT_EQ(pacer.WaitNs(), Frame);
}

// The action may cause a new request (a layout that changes what it shows); that one waits for
// the next frame rather than running inside the action.
TEST(FramePacer, ARequestFromTheActionWaitsForTheNextFrame)
{
    qint64 clock = 0;
    int depth = 0, deepest = 0, runs = 0;
    TFramePacer *self = nullptr;
    TFramePacer pacer(
        [&] {
            ++runs;
            deepest = std::max(deepest, ++depth);
            clock += 2 * Frame; // a long action: its frame has passed when it asks again
            if (runs < 3)
                self->Request();
            --depth;
        },
        [&] { return clock; });
    self = &pacer;
    pacer.Request();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(pacer.Pending());
    pacer.RunDue();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(deepest, 1);
}

// On the real clock the waiting request is run by the pacer's own timer, within a frame and a
// timer step, with nobody calling RunDue.
TEST(FramePacer, TheTimerRunsAWaitingRequest)
{
    int runs = 0;
    TFramePacer pacer([&] { ++runs; });
    pacer.Request();
    pacer.Request();
    ASSERT_EQ(runs, 1);
    const QDeadlineTimer deadline(1000);
    while (runs < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.Pending());
}

// The timer is set to the end of the frame itself, not to a whole number of milliseconds after
// the request: on the monotonic clock what it has left lies between the frame's wait taken
// before and after the question.
TEST(FramePacer, ItsTimerIsSetToTheEndOfTheFrame)
{
    TFramePacer pacer([] {});
    pacer.Request();
    pacer.Request();
    ASSERT_TRUE(pacer.Pending());
    const qint64 waitBefore = pacer.WaitNs();
    const qint64 timer = pacer.TimerRemainingNs();
    const qint64 waitAfter = pacer.WaitNs();
    EXPECT_GT(waitAfter, 0);
    EXPECT_LE(timer, waitBefore);
    EXPECT_GE(timer, waitAfter);

    // The run's paint begins a millisecond later (queued behind other work): the timer moves
    // with the frame.
    const qint64 paint = TPreciseTimer::Now() + 1'000'000;
    while (TPreciseTimer::Now() < paint) {}
    pacer.Shown();
    const qint64 movedBefore = pacer.WaitNs();
    const qint64 moved = pacer.TimerRemainingNs();
    const qint64 movedAfter = pacer.WaitNs();
    EXPECT_LE(moved, movedBefore);
    EXPECT_GE(moved, movedAfter);

    pacer.Cancel();
    EXPECT_EQ(pacer.TimerRemainingNs(), -1);
}

// On a clock of the caller's the timer is set as far ahead as the frame is ahead on that clock.
TEST_F(PacerOnAClock, ItsTimerWaitsWhatTheFrameHasLeftOnTheGivenClock)
{
    pacer.Request();
    clock += Frame / 4;
    const qint64 before = TPreciseTimer::Now();
    pacer.Request();
    const qint64 timer = pacer.TimerRemainingNs();
    const qint64 after = TPreciseTimer::Now();
    EXPECT_LE(timer, Frame - Frame / 4);
    EXPECT_GE(timer, Frame - Frame / 4 - (after - before));
}

// A stream on the real clock, the pacer's timer running the waiting requests: no two runs in one
// frame, and the last request runs after it was made, with nobody calling RunDue.
TEST(FramePacer, OnTheRealClockAStreamRunsOncePerFrameAndItsLastRequestRuns)
{
    qint64 lastRead = 0;
    std::vector<qint64> runs;
    TFramePacer pacer([&] { runs.push_back(lastRead); },
                      [&] { return lastRead = TPreciseTimer::Now(); }); // the real clock, noted
    // A request every 3 ms, 30 of them, from the event loop as ticks come.
    constexpr int Requests = 30;
    int requests = 0;
    qint64 lastRequest = 0;
    TPreciseTimer *self = nullptr;
    TPreciseTimer ticker([&] {
        lastRequest = TPreciseTimer::Now();
        pacer.Request();
        if (++requests < Requests)
            self->StartAt(TPreciseTimer::Now() + 3'000'000);
    });
    self = &ticker;
    ticker.StartAt(0);
    const QDeadlineTimer limit(2000);
    while ((requests < Requests || pacer.Pending()) && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ASSERT_EQ(requests, Requests);
    ASSERT_FALSE(pacer.Pending());
    ASSERT_GE(runs.size(), 3u);
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_GE(runs[i] - runs[i - 1], Frame) << i;
    EXPECT_GE(runs.back(), lastRequest);
}

} // namespace

TEST_F(PacerOnAClock, FlushRunsAWaitingRequestNowAndNothingWhenNoneWaits)
{
    pacer.Request(); // at once
    pacer.Request(); // waits for its frame
    ASSERT_TRUE(pacer.Pending());
    pacer.Flush();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.Pending());
    pacer.Flush();
    EXPECT_EQ(runs, 2) << "nothing waiting, nothing run";
    EXPECT_EQ(pacer.Runs(), 2u);
}

TEST(FramePacer, OnlyTheRunOfAWaitingRequestIsGathered)
{
    qint64 clock = 1'000'000'000;
    std::vector<bool> gathered;
    TFramePacer *self = nullptr;
    TFramePacer pacer([&] { gathered.push_back(self->RunningGathered()); }, [&] { return clock; });
    self = &pacer;
    pacer.Request(); // after a quiet spell: at once
    pacer.Request(); // waits for its frame
    clock += TFramePacer::FrameNs;
    pacer.RunDue();
    EXPECT_EQ(gathered, (std::vector<bool>{false, true}));
    EXPECT_FALSE(pacer.RunningGathered());
}
