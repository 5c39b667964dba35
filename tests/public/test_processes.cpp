#include "public/processes.h"

#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A folder with copies of system programs under the names of our programs, and processes
// started from it, killed at the end of the test whatever happened.
class ProgramFolder final
{
public:
    ProgramFolder() { QDir().mkpath(m_dir.path()); }
    ~ProgramFolder()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    QString path() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString file(const QString &name) const { return path() + QLatin1Char('/') + name; }

    bool install(const QString &systemProgram, const QString &name) const
    {
        const QString target = file(name);
        QFile::remove(target);
        return QFile::copy(systemProgram, target)
            && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcess &start(const QString &name, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(file(name), args);
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
        return *m_processes.back();
    }

private:
    vlmtest::ScratchDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

const QString kSleep = QStringLiteral("/usr/bin/sleep");
const QString kShell = QStringLiteral("/usr/bin/bash");

TEST(Processes, FileNameOfARunningProcess)
{
    ProgramFolder a;
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    QProcess &p = a.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    ASSERT_EQ(p.state(), QProcess::Running);
    EXPECT_EQ(GetProcessFileName(p.processId(), true), a.file(QStringLiteral("vlmupd")));
    EXPECT_EQ(GetProcessFileName(p.processId(), false), QStringLiteral("vlmupd"));
    EXPECT_EQ(GetProcessFileName(0, true), QString());
    EXPECT_EQ(GetProcessFileName(-5, false), QString());
    EXPECT_EQ(GetProcessFileName(0x7ffffff0, true), QString()); // no such process
}

TEST(Processes, OnlyTheProgramOfTheGivenFolderIsFoundAndStopped)
{
    ProgramFolder a;
    ProgramFolder b;
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    ASSERT_TRUE(b.install(kSleep, QStringLiteral("vlmupd")));
    QProcess &pa = a.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    QProcess &pb = b.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    ASSERT_EQ(pa.state(), QProcess::Running);
    ASSERT_EQ(pb.state(), QProcess::Running);

    EXPECT_EQ(FindProcessByName(QStringLiteral("vlmupd"), a.path()), pa.processId());
    EXPECT_EQ(FindProcessByName(QStringLiteral("vlmupd"), b.path()), pb.processId());
    EXPECT_EQ(FindProcessByName(a.file(QStringLiteral("vlmupd"))), pa.processId());
    EXPECT_EQ(FindProcessByName(QStringLiteral("VLMUPD"), a.path()), 0); // file names are exact here
    EXPECT_EQ(FindProcessByName(QStringLiteral("sleep"), a.path()), 0);  // a bare system name is not ours
    EXPECT_EQ(FindProcessByName(QStringLiteral("vlmupd")), 0);           // nothing in the program folder
    EXPECT_EQ(FindProcessByName(QString(), a.path()), 0);

    KillProcessByName(QStringLiteral("vlmupd"), a.path());
    EXPECT_TRUE(pa.waitForFinished(3000));
    EXPECT_EQ(pb.state(), QProcess::Running);
    EXPECT_EQ(FindProcessByName(QStringLiteral("vlmupd"), a.path()), 0);
}

TEST(Processes, AReplacedExecutableIsStillRecognised)
{
    ProgramFolder a;
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    QProcess &p = a.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    ASSERT_EQ(p.state(), QProcess::Running);
    // The update puts a new file in place while the old program still runs.
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    EXPECT_EQ(FindProcessByName(QStringLiteral("vlmupd"), a.path()), p.processId());
    EXPECT_EQ(GetProcessFileName(p.processId(), true), a.file(QStringLiteral("vlmupd")));
}

TEST(Processes, AProgramThatIgnoresTheRequestIsKilled)
{
    ProgramFolder a;
    ASSERT_TRUE(a.install(kShell, QStringLiteral("stubborn")));
    QProcess &p = a.start(QStringLiteral("stubborn"),
                          {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; read -t 30 x")});
    ASSERT_TRUE(p.waitForReadyRead(5000));
    StopProcess(p.processId(), 200);
    EXPECT_TRUE(p.waitForFinished(3000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

TEST(Processes, AnExpectedPathProtectsOtherPrograms)
{
    ProgramFolder a;
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    QProcess &p = a.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    ASSERT_EQ(p.state(), QProcess::Running);
    StopProcess(p.processId(), 100, a.file(QStringLiteral("vlmterm")));
    EXPECT_FALSE(p.waitForFinished(300));
    StopProcess(p.processId(), 1000, a.file(QStringLiteral("vlmupd")));
    EXPECT_TRUE(p.waitForFinished(3000));
}

TEST(Processes, StoppingNothingIsHarmless)
{
    // A program of ours runs beside the calls: neither an id that names no process nor a name
    // that matches none may reach it. (Ids 0 and below are refused in the code; a test must not
    // risk signalling a whole group.)
    ProgramFolder a;
    ASSERT_TRUE(a.install(kSleep, QStringLiteral("vlmupd")));
    QProcess &p = a.start(QStringLiteral("vlmupd"), {QStringLiteral("30")});
    ASSERT_EQ(p.state(), QProcess::Running);
    StopProcess(0x7ffffff0, 10);
    KillProcessByName(QStringLiteral("no-such-program"), QStringLiteral("/nonexistent"));
    KillProcessByName(QStringLiteral("vlmupd"), QStringLiteral("/nonexistent"));
    EXPECT_FALSE(p.waitForFinished(300));
    EXPECT_EQ(p.state(), QProcess::Running);
}

} // namespace
