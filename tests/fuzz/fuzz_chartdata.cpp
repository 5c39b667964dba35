// libs: vlm_chartdata
// Chart data from outside: "Chart.ind" documents, indicator text forms and history replies.
#include "tests/fuzz/fuzzsupport.h"
#include <cstddef>
#include <cstdint>

#include "terminal/charts/data/historyreply.h"
#include "terminal/charts/data/historyrequest.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/data/indicatorxml.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        TIndicator ind;
        ind.FromText("MACD");
        // A request header followed by 44 bytes, the room of one bar: a four-byte time and five
        // doubles.
        return std::vector<QByteArray>{THistoryRequestRec{"EURUSD", 60, 4, 0}.Encode() + QByteArray(44, '\1'),
                                       ind.ToText()};
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    TIndicators list;
    TIndicatorXml::Read(bytes, list);
    // Writes whatever the first read left in the list and reads it back, which exercises the
    // writer on odd contents. The results are not compared.
    TIndicatorXml::Read(TIndicatorXml::Write(list), list);

    TIndicator ind;
    ind.FromText(bytes);
    ind.FromText(ind.ToText());

    // Bars are read only when the input starts with a header that decodes; they are then held to
    // the reply's cap.
    if (const auto header = THistoryRequestRec::Decode(bytes.constData(), bytes.size())) {
        const THistoryReply reply = THistoryReply::ReadBars(bytes.constData(), bytes.size(), 0);
        // Ends the process, so that the fuzzer keeps the input as a crash.
        if (reply.Bars.size() > THistoryReply::MaxBars)
            __builtin_trap();
    }
    return 0;
}
