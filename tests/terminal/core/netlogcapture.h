#pragma once

// Collects the log lines written while it lives (network tests check the lines the connections log).
#include "public/log.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace vlmtest {

class NetLogCapture final
{
public:
    NetLogCapture() : m_redirect(m_dir.filePath(QStringLiteral("test.log"))) {}

    // The messages, without their time stamps.
    QStringList lines() const
    {
        QFile f(m_dir.filePath(QStringLiteral("test.log")));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (QByteArray line : f.readAll().split('\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const qsizetype semi = line.indexOf(';');
            out.append(QString::fromUtf8(semi >= 0 ? line.mid(semi + 1) : line));
        }
        return out;
    }
    int count(const QString &needle) const
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.contains(needle) ? 1 : 0;
        return n;
    }

private:
    QTemporaryDir m_dir;
    LogFileRedirect m_redirect;
};

} // namespace vlmtest
