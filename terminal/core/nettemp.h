#pragma once
// TEMPORARY: stands in for the foundation's log and packing until they land on main.
#include <QByteArray>
#include <QDebug>
#include <QString>

inline void netLog(const QString &line) { qWarning().noquote() << line; }

