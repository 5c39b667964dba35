#pragma once

#include <QByteArray>
#include <QString>

// MD5 (RFC 1321) helpers: the password key that is sent to the server instead of the password,
// and the digest of a file that the updater compares with its update list.

// The first 16 lowercase hex digits of the MD5 of Text after trimming (bytes up to and
// including the blank at both ends) and upper-casing (ASCII a-z only; both bytes of a GBK
// double-byte character stay as they are).
QByteArray GetShortMD5(const QByteArray &text);

// The password key: 16 lowercase hex digits, GetShortMD5 of the password's GBK bytes. Only this
// key is sent or compared; the password itself never leaves the program.
QByteArray HashPassword(const QByteArray &password);
// The same for a password typed into a widget: encoded to GBK first.
QByteArray HashPassword(const QString &password);

// The 32 lowercase hex digits of the MD5 of the file's bytes; empty when the file does not
// exist or cannot be read.
QByteArray GetFileMD5(const QString &fileName);
