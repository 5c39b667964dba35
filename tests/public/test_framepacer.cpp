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
