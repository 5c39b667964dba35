// The installation's FTP password setting.
#include "updater/logic/updatesettings.h"

#include "tests/support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each row is written out as vlmupd.ini and read back: section and key match in any case, bare
// blanks around a value go, quoted ones stay, and another section or key gives an empty password.
TEST(UpdateSettings, ReadsThePasswordBesideTheProgram)
{
    struct Case
    {
        const char *file;
        QByteArray password;
    };
    const Case cases[] = {
        {nullptr, ""}, // no settings file
        {"[Update]\r\nFtpPassword=Abc123def45\r\n", "Abc123def45"},
        {"[update]\nftppassword = spaced out \n", "spaced out"},
        {"[Update]\nFtpPassword=\" keeps blanks \"\n", " keeps blanks "},
        {"[Other]\nFtpPassword=wrong section\n", ""},
        {"[Update]\nPassword=wrong key\n", ""},
    };
    for (const Case &c : cases) {
        // A new folder for each row keeps one row's file from being read by the next.
        vlmtest::ScratchDir dir;
        if (c.file) {
            // The QFile closes at the end of this block, so its buffered bytes are on disk before
            // ReadFtpPassword opens the file.
            QFile f(dir.file(QStringLiteral("vlmupd.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        EXPECT_EQ(UpdateSettings::ReadFtpPassword(dir.path()), c.password) << (c.file ? c.file : "(none)");
    }
}

} // namespace
