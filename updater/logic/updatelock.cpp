#include "updater/logic/updatelock.h"

TUpdateLock::TUpdateLock(const QString &programFolder) : m_lock(programFolder + QLatin1Char('/') + FileName)
{
    // A long download must not make the lock look abandoned; only a dead holder frees it.
    m_lock.setStaleLockTime(0);
}

TUpdateLock::TResult TUpdateLock::Acquire(QString &why)
{
    if (m_lock.tryLock(0))
        return TResult::Acquired;
    switch (m_lock.error()) {
    case QLockFile::LockFailedError: return TResult::HeldByAnother;
    case QLockFile::PermissionError: why = QStringLiteral("Permission denied"); break;
    case QLockFile::UnknownError:
    case QLockFile::NoError: why = QStringLiteral("Unknown error"); break;
    }
    return TResult::Unavailable;
}
