/*
 * Produces the hex MD5 strings for passwords and files. Both HashPassword forms end in
 * GetShortMD5, which normalises the bytes before hashing, while GetFileMD5 hashes a file's content
 * unchanged. The normalising step reads its input as GBK, which is why a QString is encoded first.
 */
#include "public/md5.h"

#include "public/gbktext.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

bool IsGbkLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

QByteArray TrimmedUpperAscii(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    // Only the ends are trimmed, inner blanks stay: " ab c1\r\n" becomes "ab c1" here and "AB C1"
    // after the loop.
    QByteArray s = text.mid(begin, end - begin);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (IsGbkLeadByte(c)) {
            ++i; // the trail byte may look like a letter; it is part of the character
            continue;
        }
        if (c >= 'a' && c <= 'z')
            s[i] = static_cast<char>(c - ('a' - 'A'));
    }
    return s;
}

} // namespace

QByteArray GetShortMD5(const QByteArray &text)
{
    const QByteArray digest = QCryptographicHash::hash(TrimmedUpperAscii(text), QCryptographicHash::Md5);
    return digest.toHex().left(16);
}

QByteArray HashPassword(const QByteArray &password)
{
    return GetShortMD5(password).left(16);
}

QByteArray HashPassword(const QString &password)
{
    return HashPassword(ToGbk(password));
}

QByteArray GetFileMD5(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the file to its end; on failure the partial digest is dropped.
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}
