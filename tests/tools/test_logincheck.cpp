// The headless login check that the run command uses until the terminal's windows exist.
#include "tests/tools/brokerfixture.h"

#include "tools/demo-broker/logincheck.h"

namespace {

using brokertest::BrokerTest;

// Runs the login check against the broker that the fixture provides, once with settings that pass
// and twice with a setting spoiled, and reads the report lines to see how far each run came.
// Check() supplies the passing settings, so a failing test changes just what it needs.
class LoginCheckTest : public BrokerTest
{
protected:
    LoginCheck Check()
    {
        LoginCheck c;
        c.TradePort = broker->TradePort();
        c.PricePort = broker->PricePort();
        c.HistoryPort = broker->HistoryPort();
        c.TimeoutMs = 3000;
        return c;
    }
};

TEST_F(LoginCheckTest, PassesEveryStepAgainstTheBroker)
{
    LoginCheck c = Check();
    EXPECT_TRUE(c.Run()) << c.Report().join('\n').toStdString();
    EXPECT_EQ(c.Report().size(), 8);
    EXPECT_TRUE(c.Report()[4].startsWith(QLatin1String("ok     9 loading steps: balance 100000.00 USD, 12 products")))
        << c.Report()[4].toStdString();
    EXPECT_TRUE(c.Report().filter(QStringLiteral("FAILED")).isEmpty());
}

TEST_F(LoginCheckTest, StopsAtTheFirstStepThatFails)
{
    LoginCheck wrong = Check();
    wrong.Password = "wrong";
    EXPECT_FALSE(wrong.Run());
    ASSERT_EQ(wrong.Report().size(), 4);
    EXPECT_TRUE(wrong.Report().last().startsWith(QLatin1String("FAILED login of demo")));

    LoginCheck nobody = Check();
    nobody.TradePort = broker->PricePort(); // the price port does not answer the line test
    // With no answer coming, the run lasts until its wait runs out; 500 ms keep that short.
    nobody.TimeoutMs = 500;
    EXPECT_FALSE(nobody.Run());
    ASSERT_EQ(nobody.Report().size(), 3);
    EXPECT_TRUE(nobody.Report().last().startsWith(QLatin1String("FAILED line test")));
}

} // namespace
