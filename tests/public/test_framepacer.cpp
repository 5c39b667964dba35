// The frame pace of shown work: the first change after a quiet spell runs at once, a stream runs
// about once per frame, and the last change always runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "public/framepacer.h"
#include "tests/support/testpeer.h"

using vlmtest::TestPeer;

namespace {

struct Recorder
{
    int value = 0;  // the data, changed at any rate
    int shown = -1; // what the work last showed
    int runs = 0;
    TFramePacer pacer{[this] {
        shown = value;
        ++runs;
    }};
};

} // namespace

TEST(FramePacer, AChangeAfterAQuietSpellRunsAtOnceAndAStreamIsGathered)
{
    Recorder r;
    r.value = 1;
    r.pacer.Request();
    EXPECT_EQ(r.runs, 1) << "the first change waits for nothing";
    EXPECT_EQ(r.shown, 1);
    EXPECT_FALSE(r.pacer.Pending());

    // A stream: the second allowance of the burst goes at once, then changes are gathered.
    for (int i = 2; i <= 1000; ++i) {
        r.value = i;
        r.pacer.Request();
    }
    EXPECT_EQ(r.runs, 2);
    EXPECT_TRUE(r.pacer.Pending());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !r.pacer.Pending(); }, 2000));
    EXPECT_EQ(r.runs, 3) << "a thousand gathered changes cost one run";
    EXPECT_EQ(r.shown, 1000) << "the last change is the one shown";
    EXPECT_EQ(r.pacer.Runs(), 3u);
}

TEST(FramePacer, AStreamRunsAboutOncePerFrame)
{
    Recorder r;
    QElapsedTimer clock;
    clock.start();
    // Changes as fast as the loop goes for 300 ms, the event loop served in between.
    while (clock.elapsed() < 300) {
        for (int k = 0; k < 100; ++k) {
            ++r.value;
            r.pacer.Request();
        }
        QCoreApplication::processEvents();
    }
    const qint64 spent = clock.elapsed();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return !r.pacer.Pending(); }, 2000));
    EXPECT_EQ(r.shown, r.value);
    // 20 ms a frame plus the burst of two and the last change; timers come late, never early.
    EXPECT_LE(r.runs, int(spent / TFramePacer::DefaultInterval) + TFramePacer::DefaultBurst + 2);
    EXPECT_GE(r.runs, 5) << "the stream is shown while it lasts, not only at its end";
    EXPECT_GT(r.value, 10 * r.runs);
}

TEST(FramePacer, FlushRunsNowCancelForgetsAndAChangeDuringTheWorkGetsTheNextFrame)
{
    Recorder r;
    r.pacer.Request();
    r.pacer.Request();
    r.value = 7;
    r.pacer.Request(); // over the burst: gathered
    ASSERT_TRUE(r.pacer.Pending());
    r.pacer.Flush();
    EXPECT_EQ(r.shown, 7);
    EXPECT_FALSE(r.pacer.Pending());
    r.pacer.Flush();
    EXPECT_EQ(r.runs, 3) << "nothing gathered, nothing run";

    r.value = 8;
    r.pacer.Request();
    r.pacer.Cancel();
    EXPECT_FALSE(r.pacer.Pending());
    TestPeer::pump(60);
    EXPECT_EQ(r.shown, 7) << "a cancelled change is not run";

    // The work itself changes the data once more: that change is run in the next frame.
    int inner = 0;
    TFramePacer *self = nullptr;
    TFramePacer pacer([&] {
        if (++inner == 1)
            self->Request();
    });
    self = &pacer;
    pacer.Request();
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(pacer.Pending());
    ASSERT_TRUE(TestPeer::waitUntil([&] { return inner == 2; }, 2000));
    EXPECT_FALSE(pacer.Pending());
}
