/*
 * Looks up the FTP password through a fresh ini reader per call, with an empty default.
 */
#include "updater/logic/updatesettings.h"

#include "public/inifile.h"

namespace UpdateSettings {

QByteArray ReadFtpPassword(const QString &programFolder)
{
    const TIniFile ini(programFolder + QLatin1Char('/') + FileName);
    return ini.ReadString(Section, PasswordKey, QByteArray());
}

} // namespace UpdateSettings
