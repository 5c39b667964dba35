#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Protection of the passwords that the terminal remembers for the current user. A password is
// encrypted with AES-256-GCM under a random key of this user; the key lives in a file that only
// its owner can read (mode 0600) in the user's configuration folder and is created on first use.
// The protected form is text, so it can stand as an ini value:
//
//     "VLMPW1:" + base64(nonce 12 bytes | cipher text | tag 16 bytes)
//
// The name of the value it belongs to ("userpassword", "FirewallPassword") is bound into the tag,
// so a protected value cannot be moved to another key. A value without the prefix is not
// protected (a file written before protection existed).
class SecretBox final
{
public:
    enum class OpenResult {
        Opened, // a protected value, decrypted into the password
        Plain,  // not in the protected form: the value is the password as it stands
        Failed, // protected form that does not decrypt (other key, changed bytes): no password
    };

    // KeyFile: the file of the per-user key; defaultKeyFile() in the program, a scratch file in
    // tests.
    explicit SecretBox(QString keyFile);
    ~SecretBox();
    Q_DISABLE_COPY_MOVE(SecretBox)

    // "<user configuration folder>/velmora/password.key".
    static QString defaultKeyFile();

    // True when Stored carries the protected form's prefix.
    static bool isProtected(const QByteArray &stored);

    // Protects Plain for the value named Context. The empty password gives the empty text. False
    // (and Out empty) when the key cannot be read or created; Error then tells why, without any
    // part of the password.
    bool protect(const QByteArray &plain, const QByteArray &context, QByteArray &out, QString &error);

    // Turns a stored value back into the password. On Failed, Plain is empty and Error tells why.
    OpenResult open(const QByteArray &stored, const QByteArray &context, QByteArray &plain, QString &error);

    const QString &keyFile() const { return m_keyFile; }

private:
    bool loadKey(bool create, QString &error);

    QString m_keyFile;
    QByteArray m_key; // empty until loaded
};
