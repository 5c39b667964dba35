// The headless login check that the run command uses until the terminal's windows exist.
#include "tests/tools/brokerfixture.h"

#include "tools/demo-broker/logincheck.h"

namespace {

using brokertest::BrokerTest;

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
    EXPECT_TRUE(c.Report().filter(QStringLiteral("FAILED")).isEmpty());
}

TEST_F(LoginCheckTest, StopsAtTheFirstStepThatFails)
{
    LoginCheck wrong = Check();
    wrong.Password = "wrong";
    EXPECT_FALSE(wrong.Run());
    ASSERT_EQ(wrong.Report().size(), 2);
    EXPECT_TRUE(wrong.Report().last().contains(QLatin1String("20005")));

    LoginCheck nobody = Check();
    nobody.TradePort = broker->PricePort(); // the price port does not answer the line test
    nobody.TimeoutMs = 500;
    EXPECT_FALSE(nobody.Run());
    EXPECT_EQ(nobody.Report().size(), 1);
}

} // namespace
