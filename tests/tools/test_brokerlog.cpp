#include "tests/support/tempdir.h"
#include "tools/demo-broker/brokerlog.h"
#include "tools/demo-broker/brokeroptions.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// A broker that runs for days logs every request: its log and the one older part it keeps stay
// near the cap, and the newest lines are always in the current file.
TEST(BrokerLogTest, TheLogIsMovedAsideAtItsCapAndKeepsTheNewestLines)
{
    vlmtest::ScratchDir dir;
    BrokerOptions options;
    QString error;
    const QString file = dir.file("broker.log");
    ASSERT_TRUE(ParseBrokerOptions({"--log", file}, options, error)) << error.toStdString();
    EXPECT_EQ(options.LogFile, file);

    BrokerLog log;
    log.FileName = options.LogFile;
    log.MaxBytes = 64 * 1024;
    const QByteArray line(100, 'x');
    for (int i = 0; i < 5000; ++i)
        log.Write(line + QByteArray::number(i));

    const qint64 current = QFileInfo(file).size(), older = QFileInfo(file + ".1").size();
    EXPECT_GT(older, 0) << "the full log was moved aside";
    // Checked every few hundred lines: a file may pass the cap by that many lines at most.
    const qint64 slack = 300 * (line.size() + 40);
    EXPECT_LE(current, log.MaxBytes + slack);
    EXPECT_LE(older, log.MaxBytes + slack);
    EXPECT_TRUE(vlmtest::ReadFile(file).contains(line + "4999\r\n"));
}
