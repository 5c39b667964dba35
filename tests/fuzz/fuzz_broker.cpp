// libs: vlm_demobroker
// The demo broker's input from outside: trade requests of any bytes (after a login, so that the
// account's requests are reached), chart-history requests, and the "--data" file. Nothing may
// crash it, and what it refuses it refuses with a reason.
//
// Input: byte 0 picks the part; for trade requests the rest is request bodies separated by
// "SendOK" (the framing's end mark).
#include "public/md5.h"
#include "terminal/charts/data/historyrequest.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/queries.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tools/demo-broker/brokercatalogue.h"
#include "tools/demo-broker/demobroker.h"
#include "tools/demo-broker/frameconnection.h"
#include "tools/demo-broker/historyserver.h"
#include "tools/demo-broker/tradeserver.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

// Builds one request body: a little-endian 32-bit 7, the 16-bit code, then the payload. Code 306
// gives the six leading bytes 07 00 00 00 32 01.
QByteArray Packet(quint16 Code, const QByteArray &Payload)
{
    QByteArray p(6, '\0');
    qToLittleEndian<qint32>(7, p.data());
    qToLittleEndian<quint16>(Code, p.data() + 4);
    return p + Payload;
}

QByteArray LoginPacket()
{
    TCustomerItem c;
    c.CustId = "demo";
    c.password = HashPassword(QByteArray("demo"));
    return Packet(306, c.Encode());
}

// Created on the first call and never deleted, so an input meets whatever state earlier inputs
// left in the broker. A failure may therefore need more than its last input to show again.
DemoBroker &Broker()
{
    static DemoBroker *broker = [] {
        BrokerOptions o;
        o.TradePort = o.PricePort = o.HistoryPort = 0;
        o.HistoryDays = 2;
        o.Quiet = true;
        o.ServerTimeZone = 0;
        auto *b = new DemoBroker(o);
        QString error;
        if (!b->Start(error))
            vlmfuzz::Fail("the broker does not start");
        b->SetMarketRunning(false);
        return b;
    }();
    return *broker;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, because the application object must outlive this function: the sockets made for
    // later inputs rely on it.
    static QCoreApplication app(*argc, *argv);
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        TCustBillItem order;
        order.Symbol = "EURUSD";
        order.CustId = "demo";
        order.itype = 1;
        order.stype = "MO";
        order.Qty = 1;
        TCustBillItem pending = order;
        pending.stype = "ES";
        pending.OpenPrice = 1.2;
        TCustBill_Query q;
        q.CustId = "demo";
        q.CustiType = -1;
        q.BillState = 1;
        const QByteArray sep = "SendOK";
        // The leading byte selects the branch in the test by its remainder modulo 3. The trade
        // seeds begin with a login because each input starts on a new connection.
        return std::vector<QByteArray>{
            QByteArray(1, '\0') + LoginPacket() + sep + Packet(5301, order.Encode()) + sep + Packet(5307, "demo"),
            QByteArray(1, '\0') + LoginPacket() + sep + Packet(5301, pending.Encode()) + sep + Packet(6021, q.Encode())
                + sep + Packet(2012, {}) + sep + Packet(301, "demo") + sep + Packet(323, "demo"),
            QByteArray(1, '\1') + THistoryRequestRec{"EURUSD", 60, 4, 8}.RequestMessage(),
            QByteArray(1, '\1') + THistoryRequestRec{"XAUUSD", 1440, 2, -5}.RequestMessage(),
            QByteArray(1, '\2')
                + "[Product.ABC]\nDigit=3\nDAmount=1000\nStartPrice=12.5\n"
                  "[Account.x]\npassword=x\nBalance=5000\nLeverage=50\nUnitSize=10000\n"
                  "[Params]\nServerTimeZone=3\n",
        };
    });
    // Started here so that a broker that cannot start ends the run before the first input.
    Broker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const QByteArray rest = vlmfuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        FrameConnection connection(new QTcpSocket, 1, true);
        qsizetype from = 0;
        // The comparison is <= so that an empty rest still delivers one empty request. With
        // "ABSendOK" the first pass sends "AB" and moves to 8, which equals the size, so a second
        // pass sends an empty body; then 14 ends the loop.
        while (from <= rest.size()) {
            qsizetype end = rest.indexOf("SendOK", from);
            if (end < 0)
                end = rest.size();
            Broker().Trade().Receive(&connection, rest.mid(from, end - from));
            // Six is the length of "SendOK". After a body without an end mark this also steps past
            // the end and stops the loop.
            from = end + 6;
        }
        break;
    }
    case 1: {
        // An empty reply is accepted as it is; one with content must be at least as long as the
        // request header.
        const QByteArray reply = Broker().History().Reply(rest);
        if (!reply.isEmpty())
            vlmfuzz::Check(reply.size() >= THistoryRequestRec::Size, "a history reply without its header");
        break;
    }
    default: {
        // One directory serves the whole run; truncating the file on opening keeps a short input
        // from being followed by the tail of a longer one.
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data.ini"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(rest);
        // Closed before LoadFile opens it by name, so that the buffered bytes are in the file.
        f.close();
        BrokerCatalogue catalogue = BrokerCatalogue::BuiltIn("demo", 0);
        QString error;
        // Check runs only after a successful load. Whichever of the two refuses must leave its
        // reason in error.
        const bool loaded = catalogue.LoadFile(file, error) && catalogue.Check(error);
        vlmfuzz::Check(loaded || !error.isEmpty(), "a data file refused without a reason");
        break;
    }
    }
    return 0;
}
