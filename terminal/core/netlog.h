#pragma once

// The connections' log lines go through this one function.
#include <QDebug>
#include <QString>

inline void netLog(const QString &line)
{
    qWarning().noquote() << line;
}
