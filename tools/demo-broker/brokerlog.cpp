/*
 * Appends each line to the log file, moving a full file aside first, and copies the line to
 * standard output when Echo is on.
 */
#include "tools/demo-broker/brokerlog.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

void BrokerLog::Write(const QByteArray &Line) const
{
    const QString file = FileName.isEmpty() ? GetLogFileName() : FileName;
    RotateWhenFull(file);
    AppendLine(file, Line);
    if (Echo) {
        std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void BrokerLog::RotateWhenFull(const QString &File) const
{
    // The counter starts at CheckEvery, so the first write checks the size; after that every 256th
    // does.
    if (++m_sinceCheck < CheckEvery)
        return;
    m_sinceCheck = 0;
    if (QFileInfo(File).size() < MaxBytes)
        return;
    const QString older = File + QStringLiteral(".1");
    QFile::remove(older);
    if (!QFile::rename(File, older))
        QFile::remove(File); // a log that cannot be moved aside is not allowed to grow on
}
