// libs: vlm_core
// Pushed packets from the trade server: whatever the payload of whatever code, the trading
// session must neither crash nor read past it, and its lists must stay usable.
#include "public/serializer.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

class Dialog final : public QObject, public TTradeResultReceiver
{
public:
    // Reads the result's BillId, so that the delivered record is used and not just passed along.
    void HandleTradeResult(const TTradeResultRec &Result) override { seen += quint64(Result.BillId.size()); }
    quint64 seen = 0;
};

// A trading session wired to a full set of lists and records. The session is declared after the
// objects it points to, so it is destroyed before them.
struct Targets
{
    TSYSResources resources;
    TCustomerItem customer;
    TCompanyItem company;
    TProducts products;
    TSYSParams sysParams;
    TTickContainer ticks;
    TCustBills bills{0};
    TCustBills pendBills{1};
    TCustBillSumms summs;
    TCustHistorys historys;
    TMails mails;
    Dialog dialog;
    TClientTrading session;
    quint64 seen = 0;

    Targets()
    {
        // These links are plain addresses of members, so the object has to stay where it was
        // built; the test keeps it in a static.
        customer.Bills = &bills;
        customer.PendBills = &pendBills;
        bills.Products = &products;
        pendBills.Products = &products;
        summs.Bills = &bills;
        summs.Products = &products;
        session.Resources = &resources;
        session.Customer = &customer;
        session.Company = &company;
        session.Products = &products;
        session.SysParams = &sysParams;
        session.TickContainer = &ticks;
        session.Bills = &bills;
        session.PendBills = &pendBills;
        session.BillSumms = &summs;
        session.Historys = &historys;
        session.Mails = &mails;
        session.SetTradeDlg(&dialog);
        // Touches every byte of the stated length, so that a sanitizer reports a length reaching
        // past the payload. Adding to seen gives the reads a result.
        session.OnRawData = [this](const char *d, int n) {
            for (int i = 0; i < n; ++i)
                seen += quint8(d[i]);
        };
    }

    // Appending pushes would grow the lists without end over a long run.
    void trim()
    {
        // A list is emptied completely once it passes 500: at 500 entries it stays, at 501 it is
        // cleared. This runs between packets, when the session is not working on the lists.
        for (TCollectionEx *list : std::array<TCollectionEx *, 4>{&historys, &mails, &bills, &pendBills}) {
            if (list->Count() > 500)
                list->Clear();
        }
    }
};

// The codes the session knows, and one it does not.
constexpr std::array<quint16, 19> Codes = {108,  301,  2001, 2012, 2041, 5105, 5106, 5108, 5302, 5303,
                                           5305, 5306, 6022, 6030, 6031, 6514, 6600, 5304, 4444};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        TCustBills bills(0);
        TCustBillItem *b = bills.Add();
        b->BillId = "B1";
        b->Symbol = "EURUSD";
        b->State = 1;
        b->Amount = 100000;
        TCustomerItem c;
        c.CustId = "demo";
        c.Balance = 1000;
        TTradeResultRec r;
        r.BillId = "B1";
        r.Status = 5001;
        TProducts products;
        products.Add()->Symbol = "EURUSD";
        // The first byte is an index into Codes: 5 stands for 5105, 13 for 6030, 1 for 301, 8 for
        // 5302 and 3 for 2012. Reordering that table changes what these seeds and saved inputs
        // exercise.
        return std::vector<QByteArray>{QByteArray(1, char(5)) + TSerializer::EncodeCollection(bills),
                                       QByteArray(1, char(13)) + TSerializer::EncodeCollection(bills),
                                       QByteArray(1, char(1)) + c.Encode(), QByteArray(1, char(8)) + r.Encode(),
                                       QByteArray(1, char(3)) + TSerializer::EncodeCollection(products)};
    });
    // Exists before the first input and so before the static Targets, whose members include Qt
    // objects; statics go in reverse order, so it also outlasts them.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Shared by all inputs: a packet meets the lists as earlier packets left them, so a failure
    // can depend on the sequence.
    static Targets targets;
    // Without a first byte there is no code to choose. A single byte is enough and gives an empty
    // payload.
    if (size == 0)
        return 0;
    // The remainder keeps any byte inside the table: 24 % 19 is 5, which selects 5105.
    const quint16 code = Codes[data[0] % Codes.size()];
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Calls the session's handler directly, with its own client as the sender, so the packet
    // framing plays no part here.
    targets.session.OnIPClientCommand(targets.session.IPClient(), code, payload.constData(), int(payload.size()));
    targets.trim();
    return 0;
}
