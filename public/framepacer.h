#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Gathers changes into paints at the pace of the screen, for any view whose changes can come
// faster than it is worth painting them (a price stream):
//
//   - the first change after a quiet spell (a frame or more since the last paint) is painted at
//     once: a lone tick waits for nothing;
//   - while changes stream in, at most one paint is made per frame (FrameNs), at the frame's
//     start;
//   - every change is painted within one frame of its arrival: a change that comes after the
//     frame's paint is gathered into the next one, which the pacer's timer makes even when no
//     further change follows (the last change of a burst is always shown).
//
// The pacer does not paint: it calls the Paint function it was given, which asks the view to
// repaint what changed. It uses no widget, so views of every kind (grids, charts, status lines)
// can share it.
//
//     TFramePacer pacer([this] { viewport()->update(m_changed); m_changed = {}; });
//     ... on a change: m_changed += rect; pacer.Changed();
//
// The clock is replaceable (nanoseconds, monotonic) so that the rules can be checked with a
// clock a test moves by hand; such a test calls Poll() where the timer would fire.
class TFramePacer final : public QObject
{
    Q_DISABLE_COPY_MOVE(TFramePacer)

public:
    // One frame of a 60 Hz screen.
    static constexpr qint64 FrameNs = 16'666'667;

    using TClock = std::function<qint64()>;

    explicit TFramePacer(std::function<void()> Paint, QObject *parent = nullptr);
    ~TFramePacer() override;

    void SetClock(TClock Clock);

    // Something changed that wants painting: painted at once, or with the next frame's paint.
    void Changed();
    // What the timer runs: makes the gathered paint when its frame has come.
    void Poll();
    // A change waits for its frame's paint.
    bool Pending() const { return m_pending; }
    // Nanoseconds until the gathered paint is due (0 when due or nothing is waiting).
    qint64 DueIn() const;
    // Paints made so far.
    quint64 Paints() const { return m_paints; }
    // True inside Paint when the paint is the gathered one of a frame (made by the timer): the
    // view may paint at once then instead of queueing the paint behind other events, as the
    // change has already waited.
    bool PaintingGathered() const { return m_gathered; }

private:
    void paint(qint64 now);
    void arm(qint64 now);

    std::function<void()> m_paintFn;
    TClock m_clock;
    QTimer m_timer;
    bool m_pending = false;
    bool m_painted = false; // a paint has been made (m_lastPaint is valid)
    qint64 m_lastPaint = 0;
    quint64 m_paints = 0;
    bool m_gathered = false;
};
