// The program itself: vlmupd copied into a scratch installation, run on the offscreen platform
// against a real FTP server on 127.0.0.1, ending with the start of a stand-in terminal.
#include "public/programfiles.h"
#include "public/softdistribution.h"
#include "tests/support/tempdir.h"
#include "tests/updater/ftpserverfixture.h"
#include "tests/updater/installsnapshot.h"
#include "tests/updater/md5hex.h"
#include "tests/updater/standin.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updatelock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <sys/resource.h>

using vlmtest::Md5Hex;

namespace {

const QString kPassword = QStringLiteral("Kx7:pw@Upd#");

// An installation of the updater and a stand-in terminal that talks to Port.
void Install(const vlmtest::ScratchDir &program, int port)
{
    const QString binary = QStringLiteral(VLM_BINARY_DIR "/bin/vlmupd");
    ASSERT_TRUE(QFile::copy(binary, program.file(ProgramFiles::Updater))) << binary.toStdString();
    TSoftDistribution dist;
    dist.SoftName = "Velmora";
    dist.UpdateHost = "127.0.0.1";
    dist.UpdatePort = port;
    dist.ClientUpdateFile = "lists\\client.lst";
    dist.SaveToFile(program.file("Distribution.dst"));
    vlmtest::WriteFile(program.file("vlmupd.ini"), "[Update]\nFtpPassword=" + kPassword.toUtf8() + "\n");
    ASSERT_TRUE(vlmtest::WriteStandInProgram(program.file(ProgramFiles::Terminal)));
    vlmtest::WriteFile(program.file("skin/main.png"), "old picture");
}

// FileSizeLimit: the updater runs under RLIMIT_FSIZE of that many bytes (none when negative).
int RunUpdater(const vlmtest::ScratchDir &program, long FileSizeLimit = -1)
{
    QProcess updater;
    if (FileSizeLimit >= 0) {
        updater.setChildProcessModifier([FileSizeLimit] {
            const rlimit limit{rlim_t(FileSizeLimit), rlim_t(FileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    updater.setProcessEnvironment(env);
    updater.setWorkingDirectory(QDir::tempPath()); // the updater must find its folder by itself
    updater.start(program.file(ProgramFiles::Updater), {});
    if (!updater.waitForFinished(120000)) {
        updater.kill();
        updater.waitForFinished();
        return -1;
    }
    return updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
}

TEST(VlmupdProgram, UpdatesFromALoopbackServerAndStartsTheTerminal)
{
    vlmtest::ScratchDir server, program;
    const QByteArray picture = "the new picture";
    TUpdateItem item;
    item.SourcePath = "\\client\\skin";
    item.DesPath = "skin\\";
    item.FileName = "main.png";
    item.CheckSum = Md5Hex(picture).toUpper();
    TUpdateItem added;
    added.SourcePath = "client";
    added.FileName = "notes.txt";
    added.CheckSum = Md5Hex("notes");
    vlmtest::WriteFile(server.file("lists/client.lst"), item.Encode() + added.Encode());
    vlmtest::WriteFile(server.file("client/skin/main.png"), picture);
    vlmtest::WriteFile(server.file("client/notes.txt"), "notes");

    vlmtest::LoopbackFtpServer ftp;
    ASSERT_TRUE(ftp.Start(server.path(), QStringLiteral("jfiniau"), kPassword)) << ftp.Error().toStdString();
    Install(program, ftp.Port());

    EXPECT_EQ(RunUpdater(program), 0);
    EXPECT_EQ(vlmtest::ReadFile(program.file("skin/main.png"), "<missing>"), picture);
    EXPECT_EQ(vlmtest::ReadFile(program.file("notes.txt"), "<missing>"), "notes");
    EXPECT_EQ(vlmtest::WaitForStandIn(program.path()),
              (QStringList{program.file(ProgramFiles::Terminal), QStringLiteral("-VLMUM"), program.path()}));
    // The log names what was put in place, and nothing failed.
    const QByteArray log = vlmtest::ReadFile(program.file("vlmupd.log"), "<missing>");
    EXPECT_TRUE(log.contains("replaced " + program.file("skin/main.png").toUtf8())) << log.constData();
    EXPECT_TRUE(log.contains("installed " + program.file("notes.txt").toUtf8())) << log.constData();
    EXPECT_EQ(log.count("\r\n"), 2) << log.constData();
}

// The server will not give the terminal's size: the installed terminal stays byte for byte,
// the log says why, and it is started as it is.
TEST(VlmupdProgram, ASizeRefusedForTheTerminalLeavesItAsItWas)
{
    vlmtest::ScratchDir server, program;
    TUpdateItem terminal;
    terminal.SourcePath = "client";
    terminal.FileName = ProgramFiles::Terminal.toLatin1();
    terminal.CheckSum = Md5Hex("#!/bin/sh\n# a new build\n");
    vlmtest::WriteFile(server.file("lists/client.lst"), terminal.Encode());
    vlmtest::WriteFile(server.file("client/" + ProgramFiles::Terminal), "#!/bin/sh\n# a new build\n");

    vlmtest::LoopbackFtpServer ftp;
    ASSERT_TRUE(ftp.Start(server.path(), QStringLiteral("jfiniau"), kPassword, 0,
                          {QStringLiteral("client/") + ProgramFiles::Terminal}))
        << ftp.Error().toStdString();
    Install(program, ftp.Port());
    const auto before = vlmtest::InstallSnapshot(program.path());

    EXPECT_EQ(RunUpdater(program), 0);
    EXPECT_EQ(vlmtest::WaitForStandIn(program.path()),
              (QStringList{program.file(ProgramFiles::Terminal), QStringLiteral("-VLMUM"), program.path()}));
    EXPECT_EQ(vlmtest::InstallSnapshot(program.path(), {"started.txt", "vlmupd.log"}), before);
    const QByteArray log = vlmtest::ReadFile(program.file("vlmupd.log"), "<missing>");
    EXPECT_TRUE(log.contains("550 SIZE not allowed")) << log.constData();
    EXPECT_TRUE(log.contains("the local file is kept")) << log.constData();
}

// Started while another update runs in the folder: it says so and starts nothing, not even a
// login.
TEST(VlmupdProgram, ASecondUpdaterStartsNothing)
{
    vlmtest::ScratchDir program;
    Install(program, 1); // nobody listens there; a login attempt would be logged
    QLockFile running(program.file(TUpdateLock::FileName));
    ASSERT_TRUE(running.tryLock(0));
    const auto before = vlmtest::InstallSnapshot(program.path());

    EXPECT_EQ(RunUpdater(program), 0);
    EXPECT_TRUE(vlmtest::WaitForStandIn(program.path(), 500).isEmpty());
    EXPECT_EQ(vlmtest::InstallSnapshot(program.path(), {"vlmupd.log"}), before);
    const QByteArray log = vlmtest::ReadFile(program.file("vlmupd.log"), "<missing>");
    EXPECT_TRUE(log.contains("another update is running")) << log.constData();
    EXPECT_FALSE(log.contains("login")) << log.constData();

    // Once the first one has ended, the next start runs.
    running.unlock();
    EXPECT_EQ(RunUpdater(program), 0);
    EXPECT_FALSE(vlmtest::WaitForStandIn(program.path()).isEmpty());
}

TEST(VlmupdProgram, DeadServerStillStartsTheTerminal)
{
    vlmtest::ScratchDir program;
    int closedPort = 0;
    {
        QTcpServer probe; // a port that nobody listens on once it is closed again
        ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        closedPort = probe.serverPort();
    }
    Install(program, closedPort);

    EXPECT_EQ(RunUpdater(program), 0);
    EXPECT_EQ(vlmtest::ReadFile(program.file("skin/main.png"), "<missing>"), "old picture");
    EXPECT_EQ(vlmtest::WaitForStandIn(program.path()),
              (QStringList{program.file(ProgramFiles::Terminal), QStringLiteral("-VLMUM"), program.path()}));
    const QByteArray log = vlmtest::ReadFile(program.file("vlmupd.log"), "<missing>");
    EXPECT_TRUE(log.contains("login")) << log.constData();
    EXPECT_FALSE(log.contains(kPassword.toUtf8()));
}

// A file over the file-size limit fails its entry with the system's reason; the old file stays.
TEST(VlmupdProgram, AWriteOverTheSizeLimitIsLoggedWithTheSystemsReason)
{
    vlmtest::ScratchDir server, program;
    const QByteArray big(256 * 1024, 'b');
    TUpdateItem item;
    item.SourcePath = "client";
    item.DesPath = "skin";
    item.FileName = "main.png";
    item.CheckSum = Md5Hex(big);
    vlmtest::WriteFile(server.file("lists/client.lst"), item.Encode());
    vlmtest::WriteFile(server.file("client/main.png"), big);
    vlmtest::LoopbackFtpServer ftp;
    ASSERT_TRUE(ftp.Start(server.path(), QStringLiteral("jfiniau"), kPassword)) << ftp.Error().toStdString();
    Install(program, ftp.Port());

    // Room for the log's lines, not for the picture.
    EXPECT_EQ(RunUpdater(program, 16 * 1024), 0);
    EXPECT_EQ(vlmtest::ReadFile(program.file("skin/main.png"), "<missing>"), "old picture");
    const QByteArray log = vlmtest::ReadFile(program.file("vlmupd.log"), "<missing>");
    EXPECT_TRUE(log.contains("File too large")) << log.constData();
}

// A log line over the file-size limit is a failed write (EFBIG), not the end of the updater:
// the program entry ignores SIGXFSZ, so the update ends as usual.
TEST(VlmupdProgram, AFileSizeLimitFailsTheWriteButNotTheUpdater)
{
    vlmtest::ScratchDir program;
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        closedPort = probe.serverPort();
    }
    Install(program, closedPort);

    // The dead server makes the updater write its log; no byte of it fits.
    EXPECT_EQ(RunUpdater(program, 0), 0);
    EXPECT_EQ(vlmtest::ReadFile(program.file("vlmupd.log"), ""), QByteArray());
    EXPECT_EQ(vlmtest::ReadFile(program.file("skin/main.png"), "<missing>"), "old picture");
}

} // namespace
