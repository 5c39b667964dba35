// Names from the update list against the program folder.
#include "updater/logic/updatepaths.h"

#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct LocalCase
{
    const char *desPath;
    const char *fileName;
    const char *expected; // relative to the program folder; nullptr: refused
};

// Byte strings with embedded controls need an explicit length.
QByteArray Bytes(const char *text)
{
    return QByteArray(text);
}

TEST(UpdatePaths, LocalNameTable)
{
    const LocalCase cases[] = {
        // Accepted, both separators, doubled and trailing separators collapsed.
        {"", "vlmterm", "vlmterm"},
        {"skin\\", "a.png", "skin/a.png"},
        {"skin/blue", "a.png", "skin/blue/a.png"},
        {"skin\\\\blue//", "a.png", "skin/blue/a.png"},
        {"", "lang\\en.lng", "lang/en.lng"},
        {".\\skin", "a.png", "skin/a.png"},
        {"a..b", "c...d", "a..b/c...d"},
        // GBK: "更新"; a separator right after a lead byte (a reader taking the pair for one
        // character would see a different name) is refused, however it continues.
        {"\xB8\xFC\xD0\xC2", "a.txt", "\xE6\x9B\xB4\xE6\x96\xB0/a.txt"},
        {"", "\x81\x5C.txt", nullptr},
        {"", "a\x81\\", nullptr},
        {"a\x81/", "b.txt", nullptr},
        {"a\x81//b", "c.txt", nullptr},
        {"\xB8\xFC\x81", "\\b.txt", nullptr},
        // Empty, "." and ".." as a whole.
        {"", "", nullptr},
        {"", ".", nullptr},
        {"", "..", nullptr},
        {".", "a.txt", nullptr},
        {"..", "a.txt", nullptr},
        {"sub", "dir\\", nullptr},
        // ".." parts anywhere.
        {"..\\x", "a.txt", nullptr},
        {"a/../..", "b", nullptr},
        {"a\\..", "b", nullptr},
        {"", "..\\a.txt", nullptr},
        {"", "a/../b.txt", nullptr},
        // Absolute paths, drives and network shares.
        {"\\windows", "a.dll", nullptr},
        {"/etc", "passwd", nullptr},
        {"", "/etc/passwd", nullptr},
        {"", "\\a.txt", nullptr},
        {"C:\\x", "a", nullptr},
        {"", "C:a", nullptr},
        {"", "D:\\a", nullptr},
        {"sub", "a.txt:stream", nullptr},
        {"\\\\server\\share", "a", nullptr},
        {"//server/share", "a", nullptr},
        // Control characters.
        {"", "a\nb", nullptr},
        {"", "a\x01", nullptr},
        {"sub\tx", "a", nullptr},
        {"", "a\x7F", nullptr},
        // Not GBK: a lead byte followed by a byte that cannot end a character.
        {"", "\x81/x", nullptr},
        {"", "a\xFF", nullptr},
    };
    vlmtest::ScratchDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    for (const LocalCase &c : cases) {
        QString local, why;
        const bool ok = UpdatePaths::LocalName(dir.path(), Bytes(c.desPath), Bytes(c.fileName), local, why);
        const std::string label = std::string("DesPath \"") + c.desPath + "\" FileName \"" + c.fileName + "\"";
        if (c.expected) {
            EXPECT_TRUE(ok) << label << ": " << why.toStdString();
            EXPECT_EQ(local, folder + QLatin1Char('/') + QString::fromUtf8(c.expected)) << label;
        } else {
            EXPECT_FALSE(ok) << label << " gave " << local.toStdString();
            EXPECT_FALSE(why.isEmpty()) << label;
        }
    }
}

TEST(UpdatePaths, LinksOutOfTheFolderAreRefused)
{
    vlmtest::ScratchDir outside;
    vlmtest::ScratchDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("real/sub"));
    QFile(outside.file("secret")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("out")));
    ASSERT_TRUE(QFile::link(outside.file("secret"), dir.file("secret.txt")));
    ASSERT_TRUE(QFile::link(dir.file("real"), dir.file("inside")));
    ASSERT_TRUE(QFile::link(dir.file("nowhere"), dir.file("dangling")));

    struct Case
    {
        const char *desPath;
        const char *fileName;
        bool ok;
    };
    const Case cases[] = {
        {"out", "a.txt", false},          // a folder link that leaves
        {"out\\new\\deeper", "a", false}, // below it, not yet existing
        {"", "secret.txt", false},        // a file link that leaves
        {"", "dangling", false},          // a broken link: where it leads is unknown
        {"inside\\sub", "a.txt", true},   // a link that stays inside
        {"real\\new", "a.txt", true},     // a folder that does not exist yet
    };
    for (const Case &c : cases) {
        QString local, why;
        EXPECT_EQ(UpdatePaths::LocalName(dir.path(), c.desPath, c.fileName, local, why), c.ok)
            << c.desPath << " " << c.fileName << ": " << why.toStdString();
    }
}

TEST(UpdatePaths, RemoteNameTable)
{
    struct Case
    {
        QByteArray sourcePath;
        QByteArray fileName;
        const char *expected;
    };
    const Case cases[] = {
        {"\\update\\client", "vlmterm", "update/client/vlmterm"},
        {"update/client/", "a.txt", "update/client/a.txt"},
        {"", "a.txt", "a.txt"},
        {"up\\\\x", "sub\\a.txt", "up/x/sub/a.txt"},
        {"up", "\xB8\xFC.txt", "up/\xB8\xFC.txt"},
        {"up", "\x81\x5C.txt", nullptr},
        {"up", "a\x81/", nullptr},
        {"up\x81", "/a.txt", nullptr},
        {"up\x81//x", "a.txt", nullptr},
        {"", "", nullptr},
        {"\\", "", nullptr},
        {"up", "a.txt\r\nDELE b", nullptr},
        {"up\n", "a.txt", nullptr},
    };
    for (const Case &c : cases) {
        QByteArray remote;
        QString why;
        const bool ok = UpdatePaths::RemoteName(c.sourcePath, c.fileName, remote, why);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.sourcePath.constData() << " " << c.fileName.constData() << ": " << why.toStdString();
            EXPECT_EQ(remote, QByteArray(c.expected));
        } else {
            EXPECT_FALSE(ok) << c.sourcePath.constData() << " gave " << remote.constData();
        }
    }
}

} // namespace
