// libs: vlm_chartdata
// The history reply as the chart data container takes it: a reply of any bytes is matched
// against the request (symbol and period), its bars read and merged, and live ticks extend
// them. The bars taken from a reply are at most the reply's cap and carry finite, non-zero prices.
//
// Input: byte 0 picks the period and whether the request's own header leads the reply; bytes
// 1-2 the reply's length; then the reply; the rest are 45-byte ticks.
#include "public/tickrec.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/charts/data/historyreply.h"
#include "terminal/charts/data/historyrequest.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr qint32 Periods[] = {0, 1, 5, 15, 30, 60, 240, 1440, 10080, 43200};

QByteArray Bar(quint32 Time, double Price)
{
    QByteArray b(THistoryReply::BarSize, '\0');
    qToLittleEndian<quint32>(Time, b.data());
    for (int i = 0; i < 5; ++i) {
        const double v = i == 4 ? 100 : Price + i * 0.001;
        std::memcpy(b.data() + 4 + 8 * i, &v, 8);
    }
    return b;
}

QByteArray Seed(quint8 Selector, const QByteArray &Reply, const QList<TTickRec> &Ticks)
{
    QByteArray s(3, '\0');
    s[0] = char(Selector);
    qToLittleEndian<quint16>(quint16(Reply.size()), s.data() + 1);
    s += Reply;
    for (const TTickRec &t : Ticks)
        s += t.ToBytes();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
        TTickRec t;
        t.SetSymbol("EURUSD");
        t.Bid = 1.25;
        t.Ask = 1.2502;
        t.Time = qint32(now);
        TTickRec later = t;
        later.Time += 7200;
        QByteArray bars;
        for (int i = 0; i < 5; ++i)
            bars += Bar(now - quint32(3600 * (5 - i)), 1.2 + i * 0.01);
        return std::vector<QByteArray>{
            Seed(0x85, bars, {t, later}),                                         // 60 minutes, header added
            Seed(0x87, Bar(now - 86400, 1.1) + Bar(now, 0) + Bar(now, NAN), {t}), // days, bad bars
            Seed(0x05, THistoryRequestRec{"EURUSD", 60, 4, 0}.Encode() + bars, {}),
        };
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 200000)
        return 0;
    const qint32 period = Periods[(data[0] & 0x7F) % std::size(Periods)];
    const bool withHeader = data[0] & 0x80;
    const size_t replyLen = std::min<size_t>(qFromLittleEndian<quint16>(data + 1), size - 3);
    const THistoryRequestRec request{"EURUSD", period, 4, 0};
    QByteArray reply = vlmfuzz::Bytes(data + 3, replyLen);
    if (withHeader)
        reply.prepend(request.Encode());

    TChartDataContainer chart;
    chart.Symbol = "EURUSD";
    chart.SetRequest(request);
    chart.ReplyArrived(reply.constData(), int(reply.size()));
    vlmfuzz::Check(chart.Count() <= int(THistoryReply::MaxBars), "more bars than a reply holds");
    for (const TChartData &bar : chart.Bars())
        vlmfuzz::Check(std::isfinite(bar.Open) && std::isfinite(bar.Close) && bar.Open != 0 && bar.Close != 0,
                       "a bar without a price");
    // A second reply replaces the first; then ticks.
    chart.ReplyArrived(reply.constData(), int(reply.size() / 2));
    for (size_t at = 3 + replyLen; at + TTickRec::Size <= size; at += TTickRec::Size) {
        TTickRec t = TTickRec::FromBytes(reinterpret_cast<const char *>(data + at));
        chart.ApplyTick(t);
    }
    return 0;
}
