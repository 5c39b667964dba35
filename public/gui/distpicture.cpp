/*
 * Turns the stored bytes of a distribution picture into a QImage by reading them through an
 * in-memory buffer.
 */
#include "public/gui/distpicture.h"

#include <QBuffer>
#include <QImageReader>

QImage DecodeDistPicture(const TDistPicture &picture, QString *error)
{
    const QByteArray format = TDistPicture::ReaderFormat(picture.Format);
    // This exit leaves error untouched, so a caller can tell an absent picture from a rejected
    // one.
    if (picture.IsEmpty() || format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(picture.Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false); // the class name decides, as in the file
    QImage image = reader.read();
    if (image.isNull() && error)
        *error =
            QStringLiteral("The %1 picture cannot be read: %2").arg(QString::fromLatin1(format), reader.errorString());
    return image;
}
