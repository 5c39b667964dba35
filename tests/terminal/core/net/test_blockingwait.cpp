// The one blocking wait: pumps events, drains, returns on arrival or after its time-out.
#include "terminal/core/net/blockingwait.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

TEST(BlockingWait, DoneBeforeTheFirstPassReturnsAtOnce)
{
    QObject context; // the pending timer dies with it
    bool ran = false;
    QTimer::singleShot(0, &context, [&] { ran = true; });
    BlockingWait wait(1000);
    EXPECT_TRUE(wait.run([] { return true; }));
    EXPECT_FALSE(ran); // nothing was pumped
}

TEST(BlockingWait, TimesOutWithFalse)
{
    BlockingWait wait(60);
    EXPECT_FALSE(wait.run([] { return false; }));
    EXPECT_GE(wait.elapsedMs(), 60);
}

// The wait ends when the awaited event has been handled, not at the end of a pass: with a pass
// of two seconds, an event after 20 ms still ends the wait long before the pass would.
TEST(BlockingWait, WakesWhenTheAwaitedEventArrives)
{
    bool arrived = false;
    QTimer::singleShot(20, [&] { arrived = true; });
    BlockingWait wait(10000, 2000);
    EXPECT_TRUE(wait.run([&] { return arrived; }));
    EXPECT_LT(wait.elapsedMs(), 1000);
}

TEST(BlockingWait, DrainsAfterEveryPassWhileTheContextLives)
{
    auto context = std::make_unique<QObject>();
    int drains = 0;
    int orphanDrains = 0;
    {
        auto gone = std::make_unique<QObject>();
        BlockingWait wait(5000, 5);
        wait.addDrain(context.get(), [&] { ++drains; });
        wait.addDrain(gone.get(), [&] { ++orphanDrains; });
        gone.reset();
        EXPECT_TRUE(wait.run([&] { return drains >= 3; }));
    }
    EXPECT_EQ(orphanDrains, 0);
}

// A handler that runs inside a wait may start its own wait; both finish.
TEST(BlockingWait, NestedWaits)
{
    bool outerDone = false;
    bool innerDone = false;
    bool innerResult = false;
    QTimer::singleShot(5, [&] {
        QTimer::singleShot(20, [&] { innerDone = true; });
        innerResult = BlockingWait(5000).run([&] { return innerDone; });
        QTimer::singleShot(5, [&] { outerDone = true; });
    });
    EXPECT_TRUE(BlockingWait(5000).run([&] { return outerDone; }));
    EXPECT_TRUE(innerResult);
}
