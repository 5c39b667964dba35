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
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = Reason(file, errno);
        return false;
    }
    errno = 0;
    if (file.write(data) != data.size() || !file.flush() || file.size() != data.size()) {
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
