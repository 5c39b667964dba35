// libs: vlm_public
// Bytes from the wire and from the distribution file: unpacking a packed message body and
// loading a distribution record must refuse bad data cleanly, never crash or over-read.
#include "public/exception.h"
#include "public/softdistribution.h"
#include "public/streampack.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        QByteArray packed = "a message body, packed";
        PackStream(packed);
        TSoftDistribution d;
        d.SoftName = "Velmora";
        d.TradeHost = "127.0.0.1";
        return std::vector<QByteArray>{packed, d.SaveToBytes()};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    QByteArray packed = bytes;
    QString error;
    if (UnpackStream(packed, &error)) {
        // What unpacks packs and unpacks to the same bytes again.
        QByteArray again = packed;
        if (!again.isEmpty() && PackStream(again) > 0) {
            if (!UnpackStream(again) || again != packed)
                __builtin_trap();
        }
    }

    TSoftDistribution d;
    try {
        d.LoadFromBytes(bytes);
        TSoftDistribution back;
        back.LoadFromBytes(d.SaveToBytes());
        if (back.SaveToBytes() != d.SaveToBytes())
            __builtin_trap();
    } catch (const Exception &) {
    }
    return 0;
}
