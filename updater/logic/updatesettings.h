#pragma once

#include <QByteArray>
#include <QString>

// The installation's own settings of the updater, in "vlmupd.ini" beside the program:
//
//     [Update]
//     FtpPassword=...
//
// The FTP password is not part of the program; whoever installs it writes this file. The value
// is never logged or shown.
namespace UpdateSettings {

inline const QString FileName = QStringLiteral("vlmupd.ini");
inline constexpr char Section[] = "Update";
inline constexpr char PasswordKey[] = "FtpPassword";

// The FTP password of the installation in ProgramFolder; empty when the file or key is missing.
QByteArray ReadFtpPassword(const QString &programFolder);

} // namespace UpdateSettings
