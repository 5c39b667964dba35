// libs: vlm_core vlm_testsupport
// The replies to the session's own requests, over loopback: a peer answers each request with
// the input's reply code and payload. Login, re-login, registration and password change, the
// company settings, customer, company, products and server parameters, funds, bill and history
// queries, and the cancel and modify order results. Whatever the reply, the request ends with a
// result; what it decoded re-encodes to the same bytes as it encodes again.
//
// Input: byte 0 picks the request, byte 1 the reply code, the rest is the reply payload.
#include "public/serializer.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/records/traderesultrec.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using vlmtest::TestPeer;
using vlmtest::TradeAnswer;

// The reply codes a server gives, so that most inputs reach the decoders.
constexpr quint16 ReplyCodes[] = {101,  102,  103,  106,  301,  2001, 2012, 2041,
                                  2501, 6001, 6003, 6021, 6022, 6030, 6031, 0xFFFF};
// Must match the switch in LLVMFuzzerTestOneInput: 0 to 15 have their own case and 16 falls to
// default. Changing it also changes which request an existing input picks, since byte 0 is taken
// modulo this number.
constexpr int Requests = 17;

// A session and the loopback peer that answers it, in one process. The order of members matters:
// config is built from scratch's path, and session holds pointers to config and resources, so it
// is declared after them.
struct Rig
{
    vlmtest::ScratchDir scratch;
    TestPeer peer;
    TClientConfig config{scratch.path()};
    TSYSResources resources;
    TClientTrading session;
    quint16 replyCode = 0;
    QByteArray replyPayload;

    Rig()
    {
        peer.listen();
        peer.setPacked(true);
        // The handler ignores what was asked and reads replyCode and replyPayload when a request
        // arrives, so one handler serves all inputs as long as both fields are set before the
        // request is sent.
        peer.setTradeHandler(
            [this](const vlmtest::TradePacket &) { return TradeAnswer::reply(replyCode, replyPayload); });
        config.VLM_Host = "127.0.0.1";
        // The port is asked for only after listen(), once the peer has one to give.
        config.Trade_Port = peer.port();
        session.Config = &config;
        session.Resources = &resources;
        session.Timeout = 2000;
        // Activation comes last, when the address, the settings and the resources are in place.
        session.SetActive(true);
    }
};

// Decoded, encoded, decoded again and encoded again: the two encodings agree.
template <class List> void SameWhenEncodedAgain(const List &Decoded)
{
    // The comparison starts from this first encoding and not from the reply's bytes, so a payload
    // that decodes but is written differently by the encoder is no failure.
    const QByteArray first = TSerializer::EncodeCollection(Decoded);
    List again;
    vlmfuzz::Check(again.ReadFromBuf(first.constData(), first.size(), true, false), "re-encoded list does not decode");
    vlmfuzz::Check(TSerializer::EncodeCollection(again) == first, "list encodes differently the second time");
}

// The same round trip for a single record, which encodes and decodes itself instead of going
// through TSerializer.
template <class Record> void RecordSameWhenEncodedAgain(const Record &Decoded)
{
    const QByteArray first = Decoded.Encode();
    Record again;
    vlmfuzz::Check(again.Decode(first), "re-encoded record does not decode");
    vlmfuzz::Check(again.Encode() == first, "record encodes differently the second time");
}

// Builds an input in the layout the fuzzer reads. CodeIndex is a position in ReplyCodes, not the
// code itself: Seed(3, 4, ...) asks for request 3 answered with code 301.
QByteArray Seed(quint8 Request, quint8 CodeIndex, const QByteArray &Payload)
{
    return QByteArray(1, char(Request)) + char(CodeIndex) + Payload;
}

// Callers name only the list type; the item type follows from the braces. Each item is copied into
// one that the list itself adds.
template <class List, class Item> QByteArray ListOf(std::initializer_list<Item> Items)
{
    List list;
    for (const Item &i : Items)
        list.Add()->Assign(i);
    return TSerializer::EncodeCollection(list);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        TCustomerItem c;
        c.CustId = "demo";
        c.password = "0123456789abcdef";
        c.Balance = 1000;
        TCompanyItem co;
        co.CompId = "demo";
        co.QtyList = "1;2;5";
        TCompParamItem cp;
        cp.CompId = "demo";
        cp.Symbol = "EURUSD";
        cp.CanTrade = 1;
        TCustBillItem b;
        b.BillId = "B1";
        b.Symbol = "EURUSD";
        b.State = 1;
        TCustHistoryItem h;
        h.OPENBILLID = "B1";
        TCustFundItem f;
        f.CUSTID = "demo";
        TTradeResultRec r;
        r.BillId = "B1";
        r.Price = 1.25;
        r.Status = 5001;
        QByteArray error(4, '\0');
        // Low byte first: 0x25 + 0x4E * 256 = 37 + 19968 = 20005; the upper two bytes stay zero.
        error[0] = char(0x25); // 20005
        error[1] = char(0x4E);
        return std::vector<QByteArray>{
            Seed(0, 2, {}),
            Seed(0, 1, error),
            Seed(3, 4, c.Encode()),
            Seed(4, 5, co.Encode()),
            Seed(5, 8, ListOf<TCompParams>({cp})),
            Seed(9, 11, ListOf<TCustBills>({b})),
            Seed(10, 12, ListOf<TCustHistorys>({h})),
            Seed(8, 10, ListOf<TCustFunds>({f})),
            Seed(12, 0, r.Encode()),
        };
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The two selecting bytes are required; an input of exactly 2 bytes is a reply with an empty
    // payload.
    if (size < 2 || size > 65536)
        return 0;
    // Created at the first accepted input, by which time LLVMFuzzerInitialize has made the
    // application object. It is never deleted, so the session is not torn down at exit, and its
    // state carries over between inputs.
    static Rig *rig = new Rig; // lives for the run
    // An earlier reply may have cost the session its connection. The outcome of reconnecting is
    // not checked, so a request may also run while disconnected.
    if (!rig->session.Connected())
        rig->session.SetActive(true);
    // Wraps around the 16 entries: byte 20 gives index 4, code 301. Both reply fields must be set
    // before the switch sends anything.
    rig->replyCode = ReplyCodes[data[1] % std::size(ReplyCodes)];
    rig->replyPayload = vlmfuzz::Bytes(data + 2, size - 2);
    TClientTrading &s = rig->session;
    // Fresh for each input, so a text found in it after a refused order comes from that very
    // request.
    QByteArray err;
    // Byte 33 gives 33 % 17 = 16, the default branch; byte 17 is a login again.
    switch (data[0] % Requests) {
    case 0: {
        TCustomerItem c;
        c.CustId = "demo";
        int code = 0;
        // Neither the result nor the customer is examined; what counts is that the call returns
        // for any reply.
        s.LoginCustomer(c, code);
        break;
    }
    case 1: {
        TCustomerItem c;
        s.ReLoginCustomer(c, err);
        break;
    }
    case 2: {
        TCustomerItem c;
        // The record is compared only after success; when the request fails, nothing is expected
        // of c.
        if (s.RegisterAccount(c, err))
            RecordSameWhenEncodedAgain(c);
        break;
    }
    case 3: {
        TCustomerItem c;
        if (s.QueryCustomer("demo", c, err))
            RecordSameWhenEncodedAgain(c);
        break;
    }
    case 4: {
        TCompanyItem c;
        if (s.QueryCompany("demo", c, err))
            RecordSameWhenEncodedAgain(c);
        break;
    }
    case 5: {
        TCompParams p;
        if (s.QueryCompParams("demo", p, err))
            SameWhenEncodedAgain(p);
        break;
    }
    case 6: {
        TProducts p;
        if (s.QueryProducts(p, err))
            SameWhenEncodedAgain(p);
        break;
    }
    case 7: {
        TSYSParams p;
        if (s.QuerySysParams(p, err))
            SameWhenEncodedAgain(p);
        break;
    }
    case 8: {
        TCustFunds funds;
        TCustFund_Query q;
        if (s.QueryFunds(q, funds))
            SameWhenEncodedAgain(funds);
        break;
    }
    case 9: {
        TCustBills bills;
        if (s.QueryBillsByState("demo", 1, err, bills))
            SameWhenEncodedAgain(bills);
        break;
    }
    case 10: {
        TCustHistorys h;
        TCustBill_Query q;
        if (s.QueryHistory(q, h))
            SameWhenEncodedAgain(h);
        break;
    }
    case 11: {
        TCustHistorys h;
        // A marker item put in beforehand: a failed query must leave exactly this one item, while
        // a successful one may replace it.
        h.Add()->OPENBILLID = "kept";
        if (!s.QueryHistoryByDate("demo", 3, 46000, 46001, h))
            vlmfuzz::Check(h.Count() == 1 && h.Items(0)->OPENBILLID == "kept", "history changed by a failed query");
        break;
    }
    case 12: {
        TCustBillItem b;
        b.BillId = "B1";
        const bool done = s.ModifyOrder(b, err);
        // Either outcome is accepted, but a refusal has to come with a text.
        vlmfuzz::Check(done || !err.isEmpty(), "a refused order without a text");
        break;
    }
    case 13: {
        // Unlike the modify case, the bill is left without an id, so the request is made for a
        // blank order.
        TCustBillItem b;
        const bool done = s.DeletePendingOrder(b, err);
        vlmfuzz::Check(done || !err.isEmpty(), "a refused order without a text");
        break;
    }
    case 14: {
        TCustFundSumms summs;
        TCustFund_Query q;
        if (s.QueryFundSummaries(q, summs))
            SameWhenEncodedAgain(summs);
        break;
    }
    case 15: s.ChangePassword("demo", 0, "0123456789abcdef", err); break;
    // Sends nothing: the payload goes straight to the order result decoder, so the reply code
    // plays no part here.
    default: {
        TTradeResultRec r;
        if (TTradeResultRec::Decode(rig->replyPayload.constData(), rig->replyPayload.size(), r)) {
            const QByteArray first = r.Encode();
            TTradeResultRec again;
            // The second decode must succeed before again is encoded and compared, which the order
            // of the && operands ensures.
            vlmfuzz::Check(TTradeResultRec::Decode(first.constData(), first.size(), again) && again.Encode() == first,
                           "order result encodes differently the second time");
        }
        break;
    }
    }
    return 0;
}
