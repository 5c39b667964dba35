#pragma once

#include <QByteArray>
#include <QString>

// A password is hashed from its GBK bytes, and a character without a GBK code would become "?"
// ("😀😀" would get the key of "??"). The login window and the password change refuse such a
// password with this shared text of the text table.
inline const QByteArray PasswordCharsetKey = QByteArrayLiteral("PasswordCharset");
inline QString DefaultPasswordCharsetText()
{
    return QStringLiteral("密码中有无法使用的字符, 请只用字母、数字、汉字和常用符号.");
}
