// The terminal's program entry under a file-size limit: the limit makes a write fail (EFBIG),
// it never ends the program. The built vlmterm is started as a user starts it and its own
// signal setting is read from the system while it runs.
#include "tests/support/tempdir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The set of signals the process ignores, from its status in /proc; 0 when it is gone.
quint64 IgnoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

TEST(ProgramEntry, TheTerminalIgnoresTheFileSizeSignalFromItsFirstLine)
{
    const QString program = QStringLiteral(VLM_BINARY_DIR "/bin/vlmterm");
    ASSERT_TRUE(QFileInfo::exists(program)) << "vlmterm is not built";
    vlmtest::ScratchDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    p.setProcessEnvironment(env);
    // No byte may be written to any file: the terminal's first save (its log, its settings)
    // meets the limit at once.
    p.setChildProcessModifier([] {
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(program, {QStringLiteral("-DEBUG")});
    ASSERT_TRUE(p.waitForStarted(10000));
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    QDeadlineTimer deadline(10000);
    quint64 ignored = 0;
    while (!deadline.hasExpired() && p.state() == QProcess::Running && !(ignored & bit)) {
        QThread::msleep(20);
        ignored = IgnoredSignals(p.processId());
    }
    const bool alive = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(ignored & bit) << "SigIgn " << std::hex << ignored;
    EXPECT_TRUE(alive || p.exitStatus() == QProcess::NormalExit) << "ended by a signal";
}

} // namespace
