#pragma once

#include "terminal/windows/news/rssfeed.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// When the news is fetched: the first cycle fetches, then the cycle after Period (900) more, then
// every 901st cycle (a cycle is one step of about a second, so about every 15 minutes).
class TNewsSchedule final
{
public:
    static constexpr int DefaultPeriod = 900;

    explicit TNewsSchedule(int Period = DefaultPeriod) : m_period(Period) {}

    // One cycle; True when it fetches.
    bool Step()
    {
        ++m_counter;
        if (m_firstFetch) {
            m_firstFetch = false;
            return true;
        }
        if (m_counter > m_period) {
            m_counter = 0;
            return true;
        }
        return false;
    }

private:
    int m_period;
    int m_counter = 0;
    bool m_firstFetch = true;
};

// How the news is fetched.
struct TNewsFetchSettings
{
    int StepMs = 1000; // one cycle
    int Period = TNewsSchedule::DefaultPeriod;
    int TimeoutMs = 15000;            // the whole download
    qint64 MaxBody = 4 * 1024 * 1024; // bytes
};

// The news feed's worker: lives on a thread of its own with its own network access, fetches the
// feed on the schedule above and hands each good result to the GUI thread as a value (the
// queued signal Fetched). It never waits for the GUI thread, so the GUI thread may wait for it.
//
// A download is an HTTP GET (http or https only, no proxy) that must finish within the time-out
// and answer 2xx; its body may not exceed MaxBody. Anything else fails the fetch (FetchFailed)
// and the next one follows on schedule. Never two downloads at once: the cycles stand still
// while one runs.
//
// The owner (TZKRSSNewsGrid) moves the worker to its thread and drives it with queued calls:
//
//     worker->moveToThread(&thread);
//     thread.start();
//     QMetaObject::invokeMethod(worker, &TMarketGetThread::Start, Qt::QueuedConnection);
//     ...  Abort (the running download), Stop (abort, end the cycles, end the thread's loop)
class TMarketGetThread final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMarketGetThread)

public:
    using TSettings = TNewsFetchSettings;

    explicit TMarketGetThread(const TSettings &Settings = TSettings(), QObject *parent = nullptr);
    ~TMarketGetThread() override;

    // The feed's address; any thread. Copied by the worker when a download starts; empty: the
    // fetch cycles pass without a download.
    void SetFeedURL(const QString &URL);
    QString FeedURL() const;

    // Cycles and downloads so far; any thread.
    int Cycles() const { return m_cycles.load(); }
    int Downloads() const { return m_downloads.load(); }

    // On the worker's thread (queued calls):
    void Start(); // the first cycle now
    void Abort(); // the running download, if any, fails now
    void Stop();  // Abort, no further cycles, and the thread's event loop ends

signals:
    void Fetched(const TNewsItems &Items);
    void FetchFailed(const QString &Reason);

private:
    void Cycle();
    void Download(const QString &URL);
    void OnReadyRead();
    void OnFinished();
    void Next();

    TSettings m_settings;
    TNewsSchedule m_schedule;
    QTimer *m_timer;
    QTimer *m_deadline;
    QNetworkAccessManager *m_network = nullptr; // made on the worker's thread
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    bool m_stopped = false;
    bool m_started = false;

    mutable QMutex m_urlLock;
    QString m_url;
    std::atomic<int> m_cycles{0};
    std::atomic<int> m_downloads{0};
};
