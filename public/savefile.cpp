#include "public/savefile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

// The file's own error text, or the system's reason where the file layer has none: a write cut
// short by a size limit or a full disk leaves "Unknown error" in the file but EFBIG or ENOSPC
// in errno.
QString Reason(const QSaveFile &file, int savedErrno)
{
    const QString text = file.errorString();
    const bool vague = text.isEmpty() || text == QLatin1String("Unknown error");
    if (vague && savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return text;
}

} // namespace

bool SaveFileContents(const QString &fileName, const QByteArray &data, QString *error)
{
    QSaveFile file(fileName);
    // Unbuffered, so that a write the system cuts short (a full disk, a size limit) is written
    // on from where it stopped: the next write then fails with the system's own reason, where
    // a buffered flush would report a short write as an unknown error.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = Reason(file, errno);
        return false;
    }
    errno = 0;
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != data.size() || !file.flush() || file.size() != data.size()) {
        const int savedErrno = errno;
        if (error)
            *error = Reason(file, savedErrno);
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        if (error)
            *error = Reason(file, errno);
        return false;
    }
    return true;
}
