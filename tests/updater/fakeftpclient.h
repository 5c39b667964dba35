#pragma once

// An FTP client without a server for the update tests: files in memory, failures on demand,
// a record of what was asked, and a gate that holds a download until the test lets it go.

#include "updater/logic/ftpclient.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vlmtest {

class FakeFtpClient final : public TFtpClient
{
public:
    // Set up before the run.
    QMap<QByteArray, QByteArray> Files;    // remote name -> content
    QSet<QByteArray> FailSize;             // SIZE fails (no reply)
    QSet<QByteArray> FailGet;              // the download breaks off after half the bytes
    QMap<QByteArray, qint64> SizeOverride; // the server announces another size
    QSet<QByteArray> SizeRefused;          // SIZE answered "550" although the file is there
    QSet<QByteArray> SizeUnknown;          // SIZE answered without a size
    bool LoginWorks = true;

    // Seen during the run.
    TLogin Login;
    QStringList Calls; // "CONNECT", "SIZE name", "GET name"

    void SetLogin(const TLogin &login) override { Login = login; }

    bool Connect(QString &error) override
    {
        Record(QStringLiteral("CONNECT"));
        if (Aborted() || !LoginWorks) {
            error = QStringLiteral("530 login incorrect");
            return false;
        }
        return true;
    }

    bool Size(const QByteArray &remote, qint64 &size, QString &error) override
    {
        Record(QStringLiteral("SIZE ") + QString::fromLatin1(remote));
        if (Aborted() || FailSize.contains(remote)) {
            error = Aborted() ? QStringLiteral("aborted") : QStringLiteral("no reply");
            return false;
        }
        if (SizeRefused.contains(remote) || (!Files.contains(remote) && !SizeOverride.contains(remote))) {
            size = NoSuchFile;
            error = QStringLiteral("the server answered \"550 %1: not allowed\"").arg(QString::fromLatin1(remote));
        } else if (SizeUnknown.contains(remote)) {
            size = SizeNotStated;
            error = QStringLiteral("the server answered \"502 SIZE not implemented\"");
        } else {
            size = SizeOverride.contains(remote) ? SizeOverride.value(remote) : Files.value(remote).size();
        }
        return true;
    }

    bool Get(const QByteArray &remote, qint64 maxBytes, const TSink &sink, QString &error) override
    {
        Record(QStringLiteral("GET ") + QString::fromLatin1(remote));
        if (!Files.contains(remote) || Aborted()) {
            error = Aborted() ? QStringLiteral("aborted") : QStringLiteral("550 no such file");
            return false;
        }
        const QByteArray data = Files.value(remote);
        const qsizetype half = data.size() / 2;
        if (!sink(data.constData(), half)) {
            error = QStringLiteral("not stored");
            return false;
        }
        if (Hold.contains(remote)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released || m_aborted.load(); });
        }
        if (Aborted() || FailGet.contains(remote)) {
            error = Aborted() ? QStringLiteral("aborted") : QStringLiteral("connection reset");
            return false;
        }
        if (data.size() > maxBytes) {
            error = QStringLiteral("too large");
            return false;
        }
        if (!sink(data.constData() + half, data.size() - half)) {
            error = QStringLiteral("not stored");
            return false;
        }
        return true;
    }

    void Abort() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aborted.store(true);
        m_changed.notify_all();
    }

    bool Aborted() const override { return m_aborted.load(); }

    // The gate: downloads of these names stop after their first half until Release() or Abort().
    QSet<QByteArray> Hold;
    bool WaitUntilHeld(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    QStringList CallsSoFar() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Calls;
    }

private:
    void Record(const QString &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Calls << call;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_aborted{false};
    bool m_held = false;
    bool m_released = false;
};

} // namespace vlmtest
