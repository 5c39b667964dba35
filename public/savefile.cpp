#include "public/savefile.h"

#include <QSaveFile>

bool SaveFileContents(const QString &fileName, const QByteArray &data, QString *error)
{
    QSaveFile file(fileName);
    // Unbuffered, so that a write the system cuts short (a full disk, a size limit) is written
    // on from where it stopped: the next write then fails with the system's own reason, where
    // a buffered flush would report a short write as an unknown error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != data.size() || !file.flush() || file.size() != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
