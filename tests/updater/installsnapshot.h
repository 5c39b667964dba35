#pragma once

// Every file of an installation with its bytes, to compare it before and after an update.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vlmtest {

// Relative path -> content of every file under Folder, except the names in Ignore (files the
// run is expected to write, such as its log).
inline QMap<QString, QByteArray> InstallSnapshot(const QString &folder, const QStringList &ignore = {})
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (ignore.contains(relative))
            continue;
        QFile f(path);
        files[relative] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

} // namespace vlmtest
