/*
 * Encrypts and decrypts remembered passwords through OpenSSL's EVP interface, under a 32-byte key
 * kept in a per-user file. protect and open both get the key from loadKey, which keeps it in m_key
 * for the life of the object; only protect lets a missing file be created. A new key is written by
 * createKeyFile and then read back by readKeyFile like an existing one, so the checks on the file
 * apply to both. Buffers that held key bytes or unverified text are wiped on the failure paths
 * before they are released.
 */
#include "terminal/core/config/secretbox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The sizes fix the stored layout. An 8-byte password gives 12 + 8 + 16 = 36 bytes, which is 48
// base64 characters, or 55 with the prefix. Another KeySize would make readKeyFile refuse the
// existing key files.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QByteArray Prefix = QByteArrayLiteral("VLMPW1:");

// Lets unique_ptr release the context on every return path of protect and open.
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Closes a descriptor when it goes out of scope.
class Fd final
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    Q_DISABLE_COPY_MOVE(Fd)
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno, so it must be called right after the failed call, before anything else can change
// errno.
QString sysError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Reads exactly KeySize bytes from an existing key file of this user. Too open permissions are
// narrowed to 0600; a file of another owner or of the wrong size is refused.
bool readKeyFile(const QByteArray &path, QByteArray &key, QString &error)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The checks
    // below work on the descriptor, not the path, so the file inspected is the file read.
    Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        error = sysError("cannot open the password key file");
        return false;
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0) {
        error = sysError("cannot inspect the password key file");
        return false;
    }
    // Comes before fchmod, so that the permissions of a file of another owner are left alone.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error = QStringLiteral("the password key file is not a file of this user");
        return false;
    }
    // 077 selects the bits of group and others: 0644 leaves 044 and is narrowed, while 0400 leaves
    // 0 and stays as it is.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
        error = sysError("cannot restrict the password key file");
        return false;
    }
    // A longer file is refused too, instead of its first 32 bytes being taken as the key.
    if (st.st_size != KeySize) {
        error = QStringLiteral("the password key file is damaged");
        return false;
    }
    QByteArray buf(KeySize, '\0');
    qsizetype got = 0;
    // read may deliver fewer bytes than asked for, so the loop continues at got. A result of 0
    // means that the file ended early and counts as damage.
    while (got < KeySize) {
        const ssize_t r = ::read(fd.get(), buf.data() + got, size_t(KeySize - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            OPENSSL_cleanse(buf.data(), size_t(buf.size()));
            error = QStringLiteral("the password key file is damaged");
            return false;
        }
        got += r;
    }
    key = std::move(buf); // moved, not shared: nothing else holds the bytes
    return true;
}

enum class Created { Yes, AlreadyThere, Failed };

// Writes a new random key to a private temporary file and links it to Path, so that another
// instance never sees a half-written key. AlreadyThere when another instance made it meanwhile.
Created createKeyFile(const QString &path, QString &error)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // Only a folder made here is narrowed to 0700; one that exists keeps its permissions.
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir)) {
            error = QStringLiteral("cannot create the folder of the password key file");
            return Created::Failed;
        }
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    // The temporary file lies in the target's folder because link cannot cross file systems.
    // mkostemp replaces the X characters in place, so tmpl afterwards holds the real name for link
    // and unlink.
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.password.key.XXXXXX"));
    Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC)); // mkstemp creates with mode 0600
    if (fd.get() < 0) {
        error = sysError("cannot create the password key file");
        return Created::Failed;
    }
    unsigned char key[KeySize];
    // From here on a failure clears ok instead of returning, so that the wipe of the key and the
    // unlink are always reached.
    bool ok = RAND_bytes(key, KeySize) == 1;
    if (!ok)
        error = QStringLiteral("no random numbers for the password key");
    qsizetype put = 0;
    while (ok && put < KeySize) {
        const ssize_t w = ::write(fd.get(), key + put, size_t(KeySize - put));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            error = sysError("cannot write the password key file");
            ok = false;
        } else {
            put += w;
        }
    }
    OPENSSL_cleanse(key, sizeof key);
    // The data is flushed before the final name exists, so that a crash does not leave that name
    // on an incomplete key.
    if (ok && ::fsync(fd.get()) != 0) {
        error = sysError("cannot write the password key file");
        ok = false;
    }
    // link fails with EEXIST instead of replacing the file, so the first key made stays in force.
    // Its errno is saved because unlink may change it.
    int linkErrno = 0;
    if (ok && ::link(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        linkErrno = errno;
        if (linkErrno != EEXIST)
            error = sysError("cannot create the password key file");
        ok = false;
    }
    ::unlink(tmpl.constData());
    if (ok)
        return Created::Yes;
    // After a failure before link, linkErrno is still 0 and the result is Failed.
    return linkErrno == EEXIST ? Created::AlreadyThere : Created::Failed;
}

} // namespace

SecretBox::SecretBox(QString keyFile) : m_keyFile(std::move(keyFile)) {}

// m_key is not shared with another array, so data() gives the bytes themselves and not a detached
// copy.
SecretBox::~SecretBox()
{
    if (!m_key.isEmpty())
        OPENSSL_cleanse(m_key.data(), size_t(m_key.size()));
}

QString SecretBox::defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmora/password.key");
}

bool SecretBox::isProtected(const QByteArray &stored)
{
    return stored.startsWith(Prefix);
}

// A loaded key is kept, so later changes of the file go unnoticed by this object. After a failure
// m_key stays empty and the next call tries again.
bool SecretBox::loadKey(bool create, QString &error)
{
    if (!m_key.isEmpty())
        return true;
    if (m_keyFile.isEmpty()) {
        error = QStringLiteral("no password key file");
        return false;
    }
    const QByteArray path = QFile::encodeName(m_keyFile);
    struct stat st = {};
    // lstat does not follow links: a dangling link counts as present and is then refused by
    // readKeyFile, so no key is created for it.
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT) {
            error = sysError("cannot inspect the password key file");
            return false;
        }
        if (!create) {
            error = QStringLiteral("the password key file does not exist");
            return false;
        }
        if (createKeyFile(m_keyFile, error) == Created::Failed)
            return false;
    }
    // Reached after Yes and AlreadyThere alike; reading the file gives every instance the key that
    // won.
    return readKeyFile(path, m_key, error);
}

bool SecretBox::protect(const QByteArray &plain, const QByteArray &context, QByteArray &out, QString &error)
{
    out.clear();
    // Returns before loadKey, so an empty password does not create a key file.
    if (plain.isEmpty())
        return true;
    if (!loadKey(true, error))
        return false;

    // GCM must not see the same nonce twice under one key, so each call draws a new one. The same
    // password therefore gives a different text each time.
    unsigned char nonce[NonceSize];
    if (RAND_bytes(nonce, NonceSize) != 1) {
        error = QStringLiteral("no random numbers for the password nonce");
        return false;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray sealed(NonceSize + plain.size() + TagSize, '\0');
    auto *buf = reinterpret_cast<unsigned char *>(sealed.data());
    std::memcpy(buf, nonce, NonceSize);
    int len = 0;
    int total = 0;
    // The chain stops at the first failure and its order matters: the nonce length is set before
    // the nonce, the context goes in as authenticated data (null output) before the password, and
    // the tag exists only after the final call. For 8 bytes total is 8, and the tag lands at
    // offset 20.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(m_key.constData()),
                              nonce)
            == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(context.constData()),
                             int(context.size()))
            == 1
        && EVP_EncryptUpdate(ctx.get(), buf + NonceSize, &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            == 1
        && (total = len, EVP_EncryptFinal_ex(ctx.get(), buf + NonceSize + total, &len) == 1)
        && (total += len, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, buf + NonceSize + total) == 1);
    if (!ok || total != plain.size()) {
        OPENSSL_cleanse(sealed.data(), size_t(sealed.size()));
        error = QStringLiteral("the password cannot be encrypted");
        return false;
    }
    out = Prefix + sealed.toBase64();
    return true;
}

SecretBox::OpenResult SecretBox::open(const QByteArray &stored, const QByteArray &context, QByteArray &plain,
                                      QString &error)
{
    plain.clear();
    if (!isProtected(stored)) {
        plain = stored;
        return OpenResult::Plain;
    }
    const QByteArray body = stored.mid(Prefix.size());
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // At least 28 bytes are needed for nonce and tag, which also keeps textLen from becoming
    // negative.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize) {
        error = QStringLiteral("the protected password is malformed");
        return OpenResult::Failed;
    }
    // A missing key file is an error here: a newly made key could not decrypt an existing value.
    if (!loadKey(false, error))
        return OpenResult::Failed;

    const QByteArray &sealed = decoded.decoded;
    const int textLen = int(sealed.size()) - NonceSize - TagSize;
    const auto *buf = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray out(textLen, '\0');
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    QByteArray tag = sealed.right(TagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // Context must equal the one given to protect. The tag is compared in the final call; until
    // then out holds unverified text, so plain is set only after it succeeds.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(m_key.constData()),
                              buf)
            == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(context.constData()),
                             int(context.size()))
            == 1
        && EVP_DecryptUpdate(ctx.get(), dst, &len, buf + NonceSize, textLen) == 1
        && (total = len, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1)
        && EVP_DecryptFinal_ex(ctx.get(), dst + total, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        error = QStringLiteral("the protected password does not decrypt with this user's key");
        return OpenResult::Failed;
    }
    plain = std::move(out);
    return OpenResult::Opened;
}
