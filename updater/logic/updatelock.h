#pragma once

#include <QLockFile>
#include <QString>

// One updater at a time in a program folder: two would log in, fetch the same files over each
// other and start two terminals. The lock is a file beside the program, held for the whole run
// and given up when the updater ends (or found stale when it died).
class TUpdateLock final
{
public:
    enum class TResult {
        Acquired,
        HeldByAnother, // another updater is running in this folder
        Unavailable,   // the lock file cannot be written (a read-only folder): the run goes on without it
    };

    static inline const QString FileName = QStringLiteral("vlmupd.lock");

    explicit TUpdateLock(const QString &programFolder);
    TUpdateLock(const TUpdateLock &) = delete;
    TUpdateLock &operator=(const TUpdateLock &) = delete;

    // Takes the lock without waiting; Why holds the reason when it is Unavailable.
    TResult Acquire(QString &why);

private:
    QLockFile m_lock;
};
