#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The one blocking wait of the terminal. Connects, requests and the line test all block their
// caller until something arrives, while the user interface stays alive: every pass hands the
// event loop all waiting events, so timers, socket notifications, pushes and user input run
// inside the wait and any handler may re-enter (and start a wait of its own).
//
// Qt does not re-emit readyRead() for a socket whose readyRead() handler is still on the stack;
// the bytes do reach the socket's buffer, but nobody reads them. A wait started from inside such
// a handler therefore drains the sockets it waits on itself, through the drain callbacks given
// to it, after every pass.
//
// A pass blocks in the event loop only until the next event arrives (at most PassMs), so the
// wait returns as soon as the awaited reply or connection is there.
class BlockingWait final
{
public:
    static constexpr int DefaultPassMs = 10;

    explicit BlockingWait(int timeoutMs, int passMs = DefaultPassMs);

    // Called after every pass while Context lives; typically TIPClientBase::DrainInput.
    void addDrain(QObject *context, std::function<void()> drain);

    // Pumps events until Done() returns true or the time-out has passed. Done() is checked before
    // the first pass too. Returns the last value of Done().
    bool run(const std::function<bool()> &done);

    // Milliseconds since the object was created.
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Hands the event loop everything that waits right now, once, without blocking.
    static void pumpOnce();

private:
    struct Drain
    {
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    void drainAll();

    int m_timeoutMs;
    int m_passMs;
    QElapsedTimer m_clock;
    QList<Drain> m_drains;
};
