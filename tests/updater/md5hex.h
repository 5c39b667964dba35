#pragma once

// The checksum a distribution list carries for a file: the MD5 of its bytes in lower-case hex.

#include <QByteArray>
#include <QCryptographicHash>

namespace vlmtest {

inline QByteArray Md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

} // namespace vlmtest
