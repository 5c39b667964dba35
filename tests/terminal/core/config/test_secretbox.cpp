/*
 * Checks SecretBox with real key files in a scratch directory: protecting a password, opening it
 * again, and refusing values or key files that do not match. Two boxes built on the same path
 * stand for two runs of the program, with the key file as the link between them. The first
 * protect() of a non-empty password creates that file, so it has to come before a test can open,
 * alter or copy a stored value. Results and error texts come back through reference arguments.
 */
#include "terminal/core/config/secretbox.h"

#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Password("s3cr\xC3\xDC\xC2\xEB!"); // ASCII and GBK "密码"
const QByteArray UserKey("userpassword");

// Keeps the nine permission bits alone, so the result compares directly with 0600 or 0700. If
// stat() fails, the expectation reports it and the zeroed struct gives 0, which matches neither
// mode.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}

class SecretBoxTest : public ::testing::Test
{
protected:
    // The nested path lets a test check the mode of the directory that holds the key as well as
    // that of the file.
    QString keyFile() const { return dir.file(QStringLiteral("conf/velmora/password.key")); }

    // EXPECT is needed here: a fatal gtest assertion cannot be used in a function that returns a
    // value. After a failure the caller still receives whatever out holds.
    QByteArray protectedPassword(SecretBox &box)
    {
        QByteArray out;
        QString error;
        EXPECT_TRUE(box.protect(Password, UserKey, out, error)) << error.toStdString();
        return out;
    }

    // gtest builds a new fixture object for each test, so each has its own ScratchDir. The first
    // test relies on this when it asserts that no key file exists yet.
    vlmtest::ScratchDir dir;
};

TEST_F(SecretBoxTest, RoundTripCreatesAPrivateKeyFileOnFirstUse)
{
    SecretBox box(keyFile());
    ASSERT_FALSE(QFileInfo::exists(keyFile()));
    const QByteArray stored = protectedPassword(box);

    EXPECT_TRUE(SecretBox::isProtected(stored));
    EXPECT_FALSE(stored.contains("s3cr"));
    EXPECT_EQ(QFileInfo(keyFile()).size(), 32);
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(keyFile()).absolutePath()), 0700u);

    // A later run (a new object) reads the same key from the file.
    SecretBox later(keyFile());
    QByteArray plain;
    QString error;
    EXPECT_EQ(later.open(stored, UserKey, plain, error), SecretBox::OpenResult::Opened);
    EXPECT_EQ(plain, Password);
}

TEST_F(SecretBoxTest, EachProtectionUsesAFreshNonce)
{
    SecretBox box(keyFile());
    const QByteArray a = protectedPassword(box);
    const QByteArray b = protectedPassword(box);
    // Password, context and box are the same for both calls, so equal results would mean that the
    // nonce was repeated.
    EXPECT_NE(a, b);
    QByteArray plain;
    QString error;
    EXPECT_EQ(box.open(b, UserKey, plain, error), SecretBox::OpenResult::Opened);
    EXPECT_EQ(plain, Password);
}

TEST_F(SecretBoxTest, EmptyAndPlainValues)
{
    SecretBox box(keyFile());
    // Starts non-empty, so the check below proves that protect() cleared it.
    QByteArray out("x");
    QString error;
    EXPECT_TRUE(box.protect({}, UserKey, out, error));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(keyFile())) << "no key is needed for an empty password";

    QByteArray plain;
    EXPECT_EQ(box.open("oldplain", UserKey, plain, error), SecretBox::OpenResult::Plain);
    EXPECT_EQ(plain, "oldplain");
    // plain still holds "oldplain" from the call before, so the empty result has to come from
    // open() itself.
    EXPECT_EQ(box.open({}, UserKey, plain, error), SecretBox::OpenResult::Plain);
    EXPECT_TRUE(plain.isEmpty());
}

TEST_F(SecretBoxTest, ChangedOrForeignValuesDoNotOpen)
{
    SecretBox box(keyFile());
    const QByteArray stored = protectedPassword(box);
    // Index just past the first colon: the prefix, colon included, lies before it and the base64
    // text after it.
    const qsizetype body = stored.indexOf(':') + 1;

    QByteArray flipped = QByteArray::fromBase64(stored.mid(body));
    // The bit is flipped in the decoded bytes, not in the base64 text. The value stays well
    // formed, so the refusal has to come from the check of its content.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray tampered = stored.left(body) + flipped.toBase64();

    // The 20 bytes are encoded again, so this value is valid base64 too and fails on its length.
    QByteArray shortened = stored.left(body) + QByteArray::fromBase64(stored.mid(body)).left(20).toBase64();

    struct Case
    {
        const char *name;
        QByteArray value;
        // Passed to open() where UserKey was used to protect. The last case keeps the stored value
        // intact and changes just this, so the refusal shows that a value is bound to its context.
        QByteArray context;
    };
    const Case cases[] = {
        {"one bit changed", tampered, UserKey},
        {"cut below nonce and tag", shortened, UserKey},
        {"not base64", stored.left(body) + "@@@###", UserKey},
        {"prefix alone", stored.left(body), UserKey},
        {"moved to another key", stored, "FirewallPassword"},
    };
    for (const Case &c : cases) {
        QByteArray plain("leftover");
        QString error;
        EXPECT_EQ(box.open(c.value, c.context, plain, error), SecretBox::OpenResult::Failed) << c.name;
        EXPECT_TRUE(plain.isEmpty()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_FALSE(error.contains(QLatin1String("s3cr"))) << c.name;
    }

    // Another user's key (another key file) cannot open it either.
    SecretBox other(dir.file(QStringLiteral("other.key")));
    QByteArray dummy;
    QString error;
    // Creates the second key file. Without it open() would fail for want of a key, and the check
    // below would say nothing about a wrong one.
    ASSERT_TRUE(other.protect("x", UserKey, dummy, error));
    QByteArray plain;
    EXPECT_EQ(other.open(stored, UserKey, plain, error), SecretBox::OpenResult::Failed);
}

TEST_F(SecretBoxTest, OpeningWithoutAKeyFileFailsAndCreatesNone)
{
    QString stored;
    {
        SecretBox box(keyFile());
        stored = QString::fromLatin1(protectedPassword(box));
    }
    ASSERT_TRUE(QFile::remove(keyFile()));
    SecretBox box(keyFile());
    QByteArray plain;
    QString error;
    EXPECT_EQ(box.open(stored.toLatin1(), UserKey, plain, error), SecretBox::OpenResult::Failed);
    // A new key could not open the old value, so open() must leave the path empty and not make a
    // file as protect() does.
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretBoxTest, KeyFileChecks)
{
    // Too open: narrowed to 0600 and used.
    {
        SecretBox first(keyFile());
        protectedPassword(first);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0644), 0);
    SecretBox box(keyFile());
    protectedPassword(box);
    EXPECT_EQ(modeOf(keyFile()), 0600u);

    // Damaged (wrong size) and symbolic link: refused, nothing protected, no clear text out.
    const QString damaged = dir.file(QStringLiteral("damaged.key"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    const QString link = dir.file(QStringLiteral("link.key"));
    // The link leads to the good key file, already narrowed to 0600, so a refusal can be due only
    // to its being a link.
    ASSERT_EQ(::symlink(QFile::encodeName(keyFile()).constData(), QFile::encodeName(link).constData()), 0);
    for (const QString &path : {damaged, link}) {
        SecretBox bad(path);
        QByteArray out("x");
        QString error;
        EXPECT_FALSE(bad.protect(Password, UserKey, out, error)) << path.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
