#pragma once

// A stand-in for an installed program: a shell script that writes the path it was started as,
// its arguments and its working folder into "started.txt" beside itself.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

namespace vlmtest {

inline bool WriteStandInProgram(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/started.txt\"\n"
            "{ printf '%s\\n' \"$0\" \"$@\"; pwd; } > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The lines the stand-in in Folder wrote: program path, arguments, working folder. Waits up to
// TimeoutMs for them; empty when it was not started.
inline QStringList WaitForStandIn(const QString &folder, int timeoutMs = 10000)
{
    const QString record = folder + QStringLiteral("/started.txt");
    QDeadlineTimer deadline(timeoutMs);
    while (!QFileInfo::exists(record) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace vlmtest
