// libs: vlm_public
// Encoding and decoding speed of a 40-field record (the four kinds broker records use: 32-bit
// integers, doubles, date-times and 8-bit strings) and of a list of 10,000 such records.
#include "bench/benchmain.h"
#include "public/collectionex.h"
#include "public/serializer.h"

#include <benchmark/benchmark.h>

namespace {

class TBench40 final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 FId = 0, Qty = 0, CloseQty = 0, UnitSize = 0, Amount = 0, CloseAmount = 0, pips = 0, Leverage = 0,
           StopMPips = 0, State = 0, itype = 0, Grade = 0;
    double dUnit = 0, OpenPrice = 0, Stop = 0, Limit = 0, ClosePrice = 0, Comm = 0, Prms = 0, MTMpl = 0, usedMrg = 0,
           Price = 0;
    double dtOpen = 0, ReOpenDt = 0, validDt = 0, dtClose = 0, dtLog = 0, dtStart = 0;
    QByteArray BillId, CustId, Symbol, stype, AlertAlias, AlertEmail, RefBillId, CompId, Remark, Currency, Email,
        Mobile;
};

VLM_DEFINE_FIELDS(TBench40, TCollectionDBItem,
    VLM_FIELD(FId), VLM_FIELD(Qty), VLM_FIELD(CloseQty), VLM_FIELD(UnitSize), VLM_FIELD(Amount), VLM_FIELD(CloseAmount),
    VLM_FIELD(pips), VLM_FIELD(Leverage), VLM_FIELD(StopMPips), VLM_FIELD(State), VLM_FIELD(itype), VLM_FIELD(Grade),
    VLM_FIELD(dUnit), VLM_FIELD(OpenPrice), VLM_FIELD(Stop), VLM_FIELD(Limit), VLM_FIELD(ClosePrice), VLM_FIELD(Comm),
    VLM_FIELD(Prms), VLM_FIELD(MTMpl), VLM_FIELD(usedMrg), VLM_FIELD(Price),
    VLM_FIELD_AS(dtOpen, DateTime), VLM_FIELD_AS(ReOpenDt, DateTime), VLM_FIELD_AS(validDt, DateTime),
    VLM_FIELD_AS(dtClose, DateTime), VLM_FIELD_AS(dtLog, DateTime), VLM_FIELD_AS(dtStart, DateTime),
    VLM_FIELD(BillId), VLM_FIELD(CustId), VLM_FIELD(Symbol), VLM_FIELD(stype), VLM_FIELD(AlertAlias),
    VLM_FIELD(AlertEmail), VLM_FIELD(RefBillId), VLM_FIELD(CompId), VLM_FIELD(Remark), VLM_FIELD(Currency),
    VLM_FIELD(Email), VLM_FIELD(Mobile))

class TBench40List final : public TCollectionOf<TBench40>
{
};

void fill(TBench40 &r, int i)
{
    r.FId = i;
    r.Qty = 10 + i % 7;
    r.Amount = 100000;
    r.Leverage = 100;
    r.OpenPrice = 1.08765 + i * 1e-5;
    r.ClosePrice = 1.08812;
    r.MTMpl = -12.5;
    r.dtOpen = 45000.0 + i / 1440.0;
    r.BillId = "B" + QByteArray::number(100000000 + i);
    r.CustId = "C10023";
    r.Symbol = "EURUSD";
    r.stype = "MO";
    r.CompId = "CMP01";
    r.Remark = "\xb2\xe2\xca\xd4";  // GBK text
    r.Currency = "USD";
    r.Email = "trader@example.com";
}

constexpr int ListSize = 10000;

void BM_EncodeRecord(benchmark::State &state)
{
    TBench40 r;
    fill(r, 1);
    char buf[4096];
    qsizetype len = 0;
    for (auto _ : state) {
        r.WriteObjectToBuf(buf, sizeof buf, len);
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_record"] = double(len);
}
BENCHMARK(BM_EncodeRecord);

void BM_DecodeRecord(benchmark::State &state)
{
    TBench40 r;
    fill(r, 1);
    const QByteArray bytes = r.Encode();
    TBench40 out;
    qsizetype used = 0;
    for (auto _ : state) {
        out.ReadObjectFromBuf(bytes.constData(), bytes.size(), used);
        benchmark::DoNotOptimize(used);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeRecord);

void BM_EncodeList(benchmark::State &state)
{
    TBench40List list;
    for (int i = 0; i < ListSize; ++i)
        fill(*list.Add(), i);
    QByteArray buf(qsizetype(ListSize) * 512, Qt::Uninitialized);
    qsizetype len = 0;
    for (auto _ : state) {
        list.WriteToBuf(buf.data(), buf.size(), len);
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(state.iterations() * ListSize);
}
BENCHMARK(BM_EncodeList)->Unit(benchmark::kMillisecond);

void BM_DecodeList(benchmark::State &state)
{
    TBench40List source;
    for (int i = 0; i < ListSize; ++i)
        fill(*source.Add(), i);
    const QByteArray bytes = TSerializer::EncodeCollection(source);
    TBench40List list;
    for (auto _ : state) {
        list.ReadFromBuf(bytes.constData(), bytes.size(), true, false);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * ListSize);
}
BENCHMARK(BM_DecodeList)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
