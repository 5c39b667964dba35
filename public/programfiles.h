#pragma once

#include <QString>

// File names of the programs of one installation. On Linux they carry no ".exe"; the
// replacement file of the updater keeps its ".new" name. Everything that names a program file
// takes it from here.
namespace ProgramFiles {

inline const QString Terminal = QStringLiteral("vlmterm");
inline const QString Updater = QStringLiteral("vlmupd");
inline const QString UpdaterNew = QStringLiteral("vlmupd.new");
inline const QString Admin = QStringLiteral("vlmadmin");
inline const QString Manager = QStringLiteral("vlmmanager");

} // namespace ProgramFiles
