// A whole update from a real FTP server on 127.0.0.1, ending with the start of the program.
#include "updater/logic/curlftpclient.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updateprocess.h"

#include "public/log.h"
#include "public/programfiles.h"
#include "tests/support/tempdir.h"
#include "tests/updater/ftpserverfixture.h"
#include "tests/updater/md5hex.h"
#include "tests/updater/standin.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using vlmtest::Md5Hex;

namespace {

// Runs one complete update with the real parts joined: a list encoded by TUpdateItem, files served
// over loopback FTP, the libcurl client and TUpdateProcess writing into a scratch program folder.
// The list and the files are on disk before the run asks for them, and the program is restarted
// after RunUpdate() has succeeded. QuietView keeps just the latest status text, which is enough to
// check the closing message.
class QuietView final : public TUpdateView
{
public:
    void ShowStatus(const QString &text) override { Last = text; }
    void SetStatusTimer(bool) override {}
    QString Last;
};

TEST(UpdateEndToEnd, UpdatesFromALoopbackServerAndStartsTheTerminal)
{
    vlmtest::ScratchDir server, program, logDir;
    LogFileRedirect log(logDir.file("vlmupd.log"));

    QByteArray big(3 << 20, '\0');
    // The cast keeps the low byte: i = 1 gives 7919 >> 5 = 247, i = 2 gives 494, stored as 238.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 5);
    const QByteArray same = "unchanged settings";
    vlmtest::WriteFile(server.file("pub/client/data/big.bin"), big);
    vlmtest::WriteFile(server.file("pub/client/readme.txt"), "new readme");
    // This content does not match the checksum in the list, so fetching it would not go unnoticed.
    vlmtest::WriteFile(server.file("pub/client/same.ini"), "the server's copy is never fetched");

    TUpdateItems list;
    const auto add = [&list](QByteArray source, QByteArray des, QByteArray name, QByteArray sum) {
        TUpdateItem *item = list.Add();
        item->SourcePath = source;
        item->DesPath = des;
        item->FileName = name;
        item->CheckSum = sum;
    };
    // The entries mix separators, a leading backslash and an upper-case checksum on purpose. The
    // folder data does not exist yet in the program folder, so the update has to create it.
    add("\\pub\\client\\data", "data\\", "big.bin", Md5Hex(big).toUpper());
    add("pub/client", "", "readme.txt", Md5Hex("new readme"));
    add("pub\\client", "", "same.ini", Md5Hex(same));
    // The list is just the records one after another, without a count or header.
    QByteArray listBytes;
    for (int i = 0; i < list.Count(); ++i)
        listBytes += list.Items(i)->Encode();
    vlmtest::WriteFile(server.file("lists/client.lst"), listBytes);

    // With the terminal as the sole program present, the client list is chosen and the terminal is
    // the program to start.
    ASSERT_TRUE(vlmtest::WriteStandInProgram(program.file(ProgramFiles::Terminal)));
    vlmtest::WriteFile(program.file("readme.txt"), "old readme");
    vlmtest::WriteFile(program.file("same.ini"), same);

    vlmtest::LoopbackFtpServer ftpServer;
    // A ':' or '@' would split the login wrongly if it were pasted into an address.
    const QString password = QStringLiteral("Upd4te:pw@x");
    ASSERT_TRUE(ftpServer.Start(server.path(), QStringLiteral("jfiniau"), password)) << ftpServer.Error().toStdString();

    TUpdateSource source;
    source.Host = "127.0.0.1";
    source.Port = ftpServer.Port();
    // The backslash has to become a slash for the server to find lists/client.lst; the other two
    // lists are not served at all.
    source.ClientUpdateFile = "lists\\client.lst";
    source.AdminUpdateFile = "lists/admin.lst";
    source.ManageUpdateFile = "lists/manage.lst";
    source.Password = password.toUtf8();
    TCurlFtpClient ftp;
    QuietView view;
    TUpdateItems items;
    TUpdateProcess process(program.path(), source, items, ftp, view);

    ASSERT_TRUE(process.RunUpdate()) << vlmtest::ReadFile(logDir.file("vlmupd.log"), "<missing>").constData();
    EXPECT_EQ(view.Last, UpdateTexts::Done);
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(vlmtest::ReadFile(program.file("data/big.bin"), "<missing>"), big);
    EXPECT_EQ(vlmtest::ReadFile(program.file("readme.txt"), "<missing>"), "new readme");
    EXPECT_EQ(vlmtest::ReadFile(program.file("same.ini"), "<missing>"), same);

    QString why;
    ASSERT_TRUE(process.RestartProgram(&TUpdateProcess::StartDetached, why)) << why.toStdString();
    // The program runs detached, so its record of path, argument and working folder has to be
    // waited for.
    const QStringList started = vlmtest::WaitForStandIn(program.path());
    EXPECT_EQ(started, (QStringList{program.file(ProgramFiles::Terminal), QStringLiteral("-VLMUM"), program.path()}));
}

} // namespace
