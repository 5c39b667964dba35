#include "public/md5.h"

#include "tests/support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Digests of RFC 1321's test suite (and of the upper-cased texts the key hashes).
TEST(GetFileMD5, DigestsOfKnownContents)
{
    const struct
    {
        QByteArray content;
        const char *md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    vlmtest::ScratchDir dir;
    for (const auto &c : cases) {
        const QString name = dir.file(QStringLiteral("f.bin"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_EQ(GetFileMD5(name), QByteArray(c.md5)) << c.content.constData();
    }
}

TEST(GetFileMD5, MissingFileGivesEmptyText)
{
    vlmtest::ScratchDir dir;
    EXPECT_TRUE(GetFileMD5(dir.file(QStringLiteral("nothing.here"))).isEmpty());
    EXPECT_TRUE(GetFileMD5(dir.path()).isEmpty()); // a folder is not a file
}

TEST(GetShortMD5, TrimsUpperCasesAndKeepsSixteenDigits)
{
    const struct
    {
        QByteArray text;
        const char *key;
    } cases[] = {
        {"", "d41d8cd98f00b204"},
        {"abc", "902fbdd2b1df0c4f"}, // MD5("ABC")
        {"  abc ", "902fbdd2b1df0c4f"},
        {"\t\r\nABC\x01", "902fbdd2b1df0c4f"},  // control characters are trimmed too
        {"message digest", "faf9f226ab49f7c4"}, // MD5("MESSAGE DIGEST"): inner blank stays
        {"password1", "e890f806dfd18905"},
        // A GBK character whose second byte is 'a' (0x81 0x61) is not upper-cased.
        {"\x81\x61", "cd8950f7e19b755a"},
        {"\xd6\xd0\xce\xc4"
         "ab",
         "a76f92a021cb5f2b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetShortMD5(c.text), QByteArray(c.key)) << c.text.toHex().constData();
}

TEST(HashPassword, PaddedLowerCaseEqualsTrimmedUpperCase)
{
    EXPECT_EQ(HashPassword(QByteArray("  abc ")), HashPassword(QByteArray("ABC")));
    const QByteArray key = HashPassword(QByteArray("  abc "));
    EXPECT_EQ(key, QByteArray("902fbdd2b1df0c4f"));
    EXPECT_EQ(key.size(), 16);
    for (char c : key)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
}

TEST(HashPassword, TypedTextIsHashedAsGbk)
{
    // U+4E2D U+6587 are D6D0 CEC4 in GBK.
    EXPECT_EQ(HashPassword(QString::fromUtf8("中文ab ")), QByteArray("a76f92a021cb5f2b"));
    EXPECT_EQ(HashPassword(QStringLiteral(" abc")), QByteArray("902fbdd2b1df0c4f"));
}

} // namespace
