// The run command's pieces that the terminal depends on: the program ends at once without its
// switches (even without a display), saying why in one line, and the demo "Distribution.dst" that the run command writes
// is one the terminal reads.
#include "public/softdistribution.h"
#include "tests/support/projectpeer.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(RunCommand, TheTerminalWithoutItsSwitchEndsAtOnceWithoutADisplay)
{
    const QString program = QStringLiteral(VLM_BINARY_DIR "/bin/vlmterm");
    if (!QFileInfo::exists(program))
        VLM_PROJECT_PEER_MISSING("vlmterm is not built");
    for (const QStringList &args : {QStringList{}, QStringList{"DEBUG"}, QStringList{"--VLMUM"}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(10000)) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        // One line that tells a user who started it by hand what it needs.
        const QString said = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("-VLMUM") && said.contains("-DEBUG")) << said.toStdString();
    }
}

TEST(RunCommand, TheDemoDistributionItWritesIsReadByTheTerminal)
{
    QFile script(QStringLiteral(VLM_SOURCE_DIR "/scripts/run.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    const QRegularExpression block(QStringLiteral("<<'PY'\\n(.*?)\\nPY\\n"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(text);
    ASSERT_TRUE(m.hasMatch());

    vlmtest::ScratchDir dir;
    const QString file = dir.file("Distribution.dst");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {"-", file, "5001", "5002", "5003"});
    ASSERT_TRUE(python.waitForStarted(5000));
    python.write(m.captured(1).toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    TSoftDistribution d;
    QString error;
    ASSERT_TRUE(d.LoadFromFile(file, error)) << error.toStdString();
    EXPECT_EQ(d.SoftName, QByteArray("Velmora Demo"));
    EXPECT_EQ(d.TradeHost, QByteArray("127.0.0.1"));
    EXPECT_EQ(d.TradeHostB, QByteArray("127.0.0.1"));
    EXPECT_EQ(d.TradePort, 5001);
    EXPECT_EQ(d.TickPort, 5002);
    EXPECT_EQ(d.DataPort, 5003);
    EXPECT_EQ(d.TradeHostName, QByteArray("Demo (127.0.0.1)"));
    EXPECT_EQ(d.UserRegType, 0);
    EXPECT_TRUE(d.TradeHost2.isEmpty());
    EXPECT_TRUE(d.ImgSoftTitle.IsEmpty());
    // Nothing after the two pictures: the whole file was the record.
    EXPECT_EQ(d.SaveToBytes(), [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
}

} // namespace
