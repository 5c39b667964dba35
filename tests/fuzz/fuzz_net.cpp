// libs: vlm_core
// Bytes from the wire: the end-mark splitter, unpacking, the trade packet handling and the price
// messages of the tick store must never crash or read past what they were given.
#include "public/streampack.h"
#include "public/tickrec.h"
#include "terminal/core/net/ipclient.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/messagesplitter.h"
#include "terminal/core/net/tickcontainer.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

// Receivers shared by every input of the run, so what one input leaves in them is still there for
// the next. The callbacks capture this and the store is given the observer's address, so the
// object must stay where it was built.
struct Targets
{
    TIPClientTrading trading;
    TTickContainer store;
    TTickUpdateObserver observer;
    quint64 seen = 0;

    Targets()
    {
        trading.OnCommand = [this](TIPClientTrading *, quint16 code, const char *d, int n) {
            // Touching each of the n bytes lets a memory checker notice a length that reaches past
            // the buffer; the sum gives the reads a use.
            for (int i = 0; i < n; ++i)
                seen += quint8(d[i]);
            seen += code;
        };
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        store.AddSymbol("xauusd", "GOLD", 0.01, 50);
        observer.OnTick = [this](TTickUpdateObserver *, const TTickRec &t) { seen += quint64(t.Time); };
        store.AddObserver(&observer);
        store.SetActive(true);
    }
};

// Each body goes to both receivers whatever its kind, so each also meets messages meant for the
// other.
void handle(Targets &t, const QByteArray &body)
{
    t.trading.DoClientRevData(body.constData(), int(body.size()));
    t.store.IPClient()->DoClientRevData(body.constData(), int(body.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        QByteArray packet(6, '\0');
        packet[4] = char(0x95); // 5301 little-endian
        packet[5] = char(0x14);
        packet += "payload";
        // Packing changes its argument in place, so a copy is packed and the plain packet stays
        // available for the second seed.
        QByteArray packed = packet;
        PackStream(packed);
        TTickRec t;
        t.SetSymbol("EURUSD");
        t.Bid = 1.25;
        t.Ask = 1.2502;
        QByteArray price(5, '\0');
        price[0] = char(0x91); // 401
        price[1] = char(0x01);
        price += t.ToBytes();
        // First byte 7 delivers the stream in pieces of 8 bytes, first byte 0 in pieces of 1.
        return std::vector<QByteArray>{QByteArray(1, '\7') + packed + "SendOK" + "\rSendOK",
                                       QByteArray(1, '\0') + packet + "SendOK" + price + "SendOK"};
    });
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Targets targets;
    // Without this, data[0] would be read from an empty input and size - 1 would wrap around.
    if (size == 0)
        return 0;
    // The first byte chooses the piece size the stream arrives in.
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MessageSplitter splitter("SendOK", 4096);
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        // Pieces are cut without regard to end marks, so a mark may arrive split over two appends.
        splitter.Append(stream.mid(at, piece));
        QByteArray body;
        while (splitter.Next(body) == MessageSplitter::Result::Message) {
            handle(targets, body);
            QString why;
            // The body is handled first as it arrived, then again in its unpacked form, which
            // replaces it in place.
            if (UnpackMessageBody(body, 1 << 20, &why))
                handle(targets, body);
        }
        splitter.Compact();
    }
    return 0;
}
