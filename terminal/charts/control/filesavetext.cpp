/*
 * Builds the message for a failed save, putting the caller's text in place of a blank or "Unknown
 * error" reason.
 */
#include "terminal/charts/control/filesavetext.h"

#include <QDir>

QString FileSaveFailureText(const QString &fileName, const QString &reason, const QString &unknownReason)
{
    QString why = reason.trimmed();
    if (why.isEmpty() || why.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        why = unknownReason;
    // Both places are filled in one call, so a "%2" within the file name stays as it is.
    return QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), why);
}
