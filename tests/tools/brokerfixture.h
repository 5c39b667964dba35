#pragma once

// An in-process demo broker for the end-to-end tests: every port on a free loopback port, the
// market still (tests move prices by hand), the clock pinned, the log in a scratch folder.

#include <gtest/gtest.h>

#include "public/log.h"
#include "tests/support/tempdir.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/demobroker.h"

#include <QDateTime>

#include <memory>

namespace brokertest {

// A fixed moment: Wednesday 2026-03-11 10:14:30 UTC.
inline qint64 PinnedUtc()
{
    return QDateTime(QDate(2026, 3, 11), QTime(10, 14, 30), Qt::UTC).toSecsSinceEpoch();
}

inline BrokerOptions QuietOptions()
{
    BrokerOptions o;
    o.TradePort = 0;
    o.PricePort = 0;
    o.HistoryPort = 0;
    o.Quiet = true;
    o.ServerTimeZone = 0;
    o.Seed = 7;
    return o;
}

class BrokerTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBroker(QuietOptions()); }

    void StartBroker(const BrokerOptions &Options)
    {
        broker.reset();
        log = std::make_unique<LogFileRedirect>(scratch.file("broker.log"));
        broker = std::make_unique<DemoBroker>(Options);
        broker->Clock().Pin(PinnedUtc());
        QString error;
        ASSERT_TRUE(broker->Start(error)) << error.toStdString();
        broker->SetMarketRunning(false);
    }

    vlmtest::ScratchDir scratch;
    std::unique_ptr<LogFileRedirect> log;
    std::unique_ptr<DemoBroker> broker;
};

} // namespace brokertest
