// Hostile or broken input on the trade port: every request with payloads that do not decode
// gets a refusal (or nothing, for the requests without a reply), and the broker goes on serving
// the same connection.
#include "tests/tools/brokerfixture.h"
#include "tests/tools/tradeclient.h"

#include "terminal/core/records/queries.h"
#include "tools/demo-broker/demorandom.h"

namespace {

using brokertest::BrokerTest;
using brokertest::OrderResult;
using brokertest::TradeClient;

class BadInputTest : public BrokerTest
{};

TEST_F(BadInputTest, UndecodablePayloadsAreRefusedAndTheConnectionServesOn)
{
    TradeClient client(broker->TradePort());
    ASSERT_EQ(client.Login("demo", "demo"), 103);
    TCustBillItem order;
    order.CustId = "demo";
    order.Symbol = "EURUSD";
    order.itype = 1;
    order.Qty = 1;
    order.stype = "MO";
    const QByteArray valid = order.Encode();
    DemoRandom random(99);
    QByteArray noise(300, '\0');
    for (char &c : noise)
        c = char(random.NextInt(256));
    // A string length field that claims far more bytes than follow.
    QByteArray hugeLength = valid.left(8);
    hugeLength[0] = char(0xFF);
    hugeLength[1] = char(0xFF);
    hugeLength[2] = char(0xFF);
    hugeLength[3] = char(0x7F);
    const QByteArray payloads[] = {QByteArray(), QByteArray(3, '\x01'), valid.left(valid.size() / 2), noise,
                                   hugeLength};

    const quint16 waiting[] = {20, 301, 303, 306, 2001, 2501, 5203, 5205, 6001, 6003, 6021, 6022, 9999};
    for (quint16 code : waiting) {
        for (const QByteArray &p : payloads) {
            quint16 reply = 0;
            QByteArray data;
            ASSERT_TRUE(client.Ask(code, p, reply, data)) << code << " " << p.size();
            // A refusal, an order result that did not go through, or a list/record reply that
            // the payload's ids do not match (empty or the caller's own data).
            if (code == 5203 || code == 5205) {
                EXPECT_EQ(reply, 101) << code;
                EXPECT_NE(OrderResult::Read(data).Status, 5001) << code;
            } else if (reply != 102) {
                EXPECT_EQ(reply, code) << code << " answered with " << reply;
            }
        }
    }
    // Orders without a reply: a refused result each.
    for (const QByteArray &p : payloads) {
        client.Pushes.clear();
        ASSERT_TRUE(client.Send(5301, p));
        auto r = client.WaitAnyPush({5302, 5303});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Code, 5303);
        ASSERT_TRUE(client.Send(5304, p));
        r = client.WaitAnyPush({5305, 5306});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Code, 5306);
    }
    // Packets too short for a header are dropped; the connection still works, still logged in.
    client.Client.WriteMessage("\x01\x02\x03", 3);
    quint16 reply = 0;
    QByteArray data;
    ASSERT_TRUE(client.Ask(301, "demo", reply, data));
    EXPECT_EQ(reply, 301);
    client.Pushes.clear();
    ASSERT_TRUE(client.Send(5301, valid));
    auto result = client.WaitAnyPush({5302, 5303});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Code, 5302);
}

} // namespace
