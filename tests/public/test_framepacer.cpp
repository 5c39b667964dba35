#include "public/framepacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

constexpr qint64 Ms = 1'000'000;
constexpr qint64 Frame = TFramePacer::FrameNs;

// A pacer on a clock the test moves by hand; Poll() stands for the pacer's timer.
struct PacedView : ::testing::Test
{
    qint64 now = 1000 * Ms;
    std::vector<qint64> paints; // clock at each paint
    TFramePacer pacer{[this] { paints.push_back(now); }};

    PacedView()
    {
        pacer.SetClock([this] { return now; });
    }
    void at(qint64 t)
    {
        now = t;
        pacer.Poll();
    }
};

TEST_F(PacedView, TheFirstChangeAfterAQuietSpellIsPaintedAtOnce)
{
    const qint64 start = now;
    pacer.Changed();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0], start);
    EXPECT_FALSE(pacer.Pending());

    // Quiet for exactly a frame: again at once.
    now = start + Frame;
    pacer.Changed();
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1], start + Frame);

    // Quiet for much longer: at once too.
    now = start + 50 * Frame;
    pacer.Changed();
    EXPECT_EQ(paints.size(), 3u);
}

TEST_F(PacedView, ChangesWithinAFrameJoinOnePaintAtTheFramesEnd)
{
    const qint64 start = now;
    pacer.Changed(); // painted at once
    now = start + 2 * Ms;
    pacer.Changed();
    now = start + 9 * Ms;
    pacer.Changed();
    EXPECT_EQ(paints.size(), 1u);
    EXPECT_TRUE(pacer.Pending());
    EXPECT_EQ(pacer.DueIn(), Frame - 9 * Ms);

    at(start + Frame - 1); // a timer that wakes a little early paints nothing yet
    EXPECT_EQ(paints.size(), 1u);
    at(start + Frame);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1], start + Frame);
    EXPECT_FALSE(pacer.Pending());

    // Nothing more changed: the timer paints nothing.
    at(start + 3 * Frame);
    EXPECT_EQ(paints.size(), 2u);
}

// A stream of changes 5 ms apart for a second: one paint a frame at most, every change painted
// within a frame of its arrival, the last one included.
TEST_F(PacedView, AStreamIsPaintedOncePerFrameAndEveryChangeWithinAFrame)
{
    const qint64 start = now;
    std::vector<qint64> changes;
    qint64 next = start;
    const qint64 end = start + 1000 * Ms;
    // Walk the clock in 0.1 ms steps, firing the timer whenever its paint is due.
    for (qint64 t = start; t <= end + 2 * Frame; t += Ms / 10) {
        now = t;
        if (pacer.Pending() && pacer.DueIn() == 0)
            pacer.Poll();
        if (t >= next && t <= end) {
            changes.push_back(t);
            pacer.Changed();
            next += 5 * Ms;
        }
    }
    ASSERT_GE(paints.size(), 2u);
    for (size_t i = 1; i < paints.size(); ++i)
        EXPECT_GE(paints[i] - paints[i - 1], Frame) << "paint " << i;
    // About one paint a frame while the stream lasts, not one per change.
    EXPECT_LE(paints.size(), size_t(1000 * Ms / Frame) + 2);
    EXPECT_GE(paints.size(), size_t(1000 * Ms / Frame) - 2);
    for (const qint64 c : changes) {
        const auto painted = std::lower_bound(paints.begin(), paints.end(), c);
        ASSERT_NE(painted, paints.end()) << "change at " << (c - start) / Ms << " ms never painted";
        EXPECT_LE(*painted - c, Frame) << "change at " << (c - start) / Ms << " ms";
    }
    EXPECT_FALSE(pacer.Pending());
}

// On the real clock the pacer's own timer makes the gathered paint: the last change of a burst
// reaches the screen without any further change.
TEST(FramePacerTimer, TheGatheredPaintIsMadeByTheTimer)
{
    int paints = 0;
    TFramePacer pacer([&paints] { ++paints; });
    pacer.Changed();
    pacer.Changed();
    pacer.Changed();
    EXPECT_EQ(paints, 1);
    QElapsedTimer waited;
    waited.start();
    while (paints < 2 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(paints, 2);
    EXPECT_FALSE(pacer.Pending());
    EXPECT_EQ(pacer.Paints(), 2u);
}

} // namespace
