#pragma once

// A test suite against one demo broker: the broker starts once for the suite, a test is skipped
// with the reason when it could not start, and each test gets a program folder whose
// installation settings point at the broker's loopback ports.
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "tests/support/projectpeer.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/brokerprocess.h"

#include <gtest/gtest.h>

#include <memory>

namespace vlmtest {

// The installation settings of a program talking to the broker.
inline TSoftDistribution BrokerDistribution(const BrokerProcess &broker)
{
    TSoftDistribution d;
    d.SoftName = "Velmora Demo";
    d.TradeHost = d.TradeHostB = "127.0.0.1";
    d.TradePort = broker.trade;
    d.TickPort = broker.price;
    d.DataHost = d.DataHost2 = "127.0.0.1";
    d.DataPort = broker.history;
    d.TradeHostName = "Demo";
    return d;
}

// A market buy of one lot of Product at its current prices, as the new-order dialog sends it;
// UnitSize is the amount of one lot.
inline TCustBillItem MarketBuy(const TProductItem &Product, const TCustomerItem &Customer, int UnitSize)
{
    TCustBillItem order;
    order.Symbol = Product.Symbol;
    order.CustId = Customer.CustId;
    order.itype = 1;
    order.stype = "MO";
    order.dUnit = Product.dUnit;
    order.UnitSize = UnitSize;
    order.Leverage = Customer.Leverage;
    order.Qty = 1;
    order.Amount = order.Qty * order.UnitSize;
    order.OpenPrice = Product.Ask;
    order.ClosePrice = Product.Bid;
    order.State = 1;
    return order;
}

// HistoryDays: the broker's minute history at its start (less starts faster).
template <int HistoryDays = 5> class DemoBrokerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_broker = std::make_unique<BrokerProcess>();
        if (!s_broker->start(s_error, HistoryDays))
            s_broker.reset();
    }
    static void TearDownTestSuite() { s_broker.reset(); }

    // The broker did not start: skipped on a developer's machine, failed in CI.
    bool PeerMissing() const { return IsSkipped() || HasFatalFailure(); }

    // Derived suites call this first and return when PeerMissing().
    void SetUp() override
    {
        if (!s_broker)
            VLM_PROJECT_PEER_MISSING(s_error.toStdString());
        folder.distribution = BrokerDistribution(*s_broker);
    }

    static inline std::unique_ptr<BrokerProcess> s_broker;
    static inline QString s_error;
    ProgramFolder folder;
};

} // namespace vlmtest
