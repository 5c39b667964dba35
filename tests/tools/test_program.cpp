// The broker program as a child process: its switches, the ports line, live prices, and the
// exit-after switch that keeps a test from leaving it running.
#include <gtest/gtest.h>

#include "terminal/core/net/tickcontainer.h"
#include "tests/support/testpeer.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

using vlmtest::TestPeer;

// Starts the real broker executable and judges it from outside, by its output, its prices and its
// exit code. The first test asks for ports of 0, learns the real ones from the line the program
// prints, connects a tick store and then waits for the program to end by itself. The second gives
// it a host and then a port that it cannot use.
QString BrokerProgram()
{
    return QStringLiteral(VLM_BINARY_DIR "/bin/vlm-demo-broker");
}

TEST(BrokerProgramTest, ServesPricesAndStopsByItselfAfterTheGivenTime)
{
    QProcess broker;
    broker.start(BrokerProgram(),
                 {"--trade-port", "0", "--price-port", "0", "--history-port", "0", "--exit-after", "3", "--tick-ms",
                  "50", "--quiet"});
    ASSERT_TRUE(broker.waitForStarted(5000));
    QByteArray out;
    QRegularExpressionMatch m;
    const QRegularExpression ports("listening on 127\\.0\\.0\\.1: trade (\\d+), price (\\d+), history (\\d+)");
    ASSERT_TRUE(TestPeer::waitUntil([&] {
        // Output comes in pieces of any length, so it is gathered and the pattern tried on the
        // whole; a line cut in two would otherwise be missed.
        out += broker.readAllStandardOutput();
        m = ports.match(QString::fromUtf8(out));
        return m.hasMatch();
    })) << out.constData();
    for (int i = 1; i <= 3; ++i)
        EXPECT_GT(m.captured(i).toInt(), 0);

    TTickContainer store;
    store.AddSymbol("EURUSD", "EURUSD", 0.0001, 2);
    store.RemoteHost = QStringLiteral("127.0.0.1");
    store.RemotePort = m.captured(2).toInt();
    store.SetActive(true);
    // The snapshot at connect, then moves of the running market.
    QList<double> bids;
    ASSERT_TRUE(TestPeer::waitUntil(
        [&] {
            TTickRec t;
            // Only a bid unlike the last one kept is added, so two entries prove that the price
            // moved; the snapshot alone gives one.
            if (store.GetLastTick("EURUSD", t) && t.Bid != 0 && (bids.isEmpty() || bids.last() != t.Bid))
                bids << t.Bid;
            return bids.size() >= 2;
        },
        2500));

    store.SetActive(false);
    // Longer than the 3 seconds of --exit-after, so a timeout here means the program did not stop
    // by itself.
    EXPECT_TRUE(broker.waitForFinished(6000));
    EXPECT_EQ(broker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(broker.exitCode(), 0);
}

TEST(BrokerProgramTest, BadSwitchesAndBusyPortsEndWithAnErrorCode)
{
    QProcess bad;
    bad.start(BrokerProgram(), {"--host", "10.1.2.3"});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("loopback"));

    TestPeer holder; // takes a port so the broker cannot have it
    ASSERT_TRUE(holder.listen());
    QProcess busy;
    busy.start(BrokerProgram(),
               {"--trade-port", "0", "--price-port", QString::number(holder.port()), "--history-port", "0",
                "--exit-after", "5", "--quiet"});
    ASSERT_TRUE(busy.waitForFinished(5000));
    // 1 stands for a port that cannot be taken, 2 above for a refused switch.
    EXPECT_EQ(busy.exitCode(), 1);
    EXPECT_TRUE(busy.readAllStandardError().contains("price port"));
}

} // namespace
