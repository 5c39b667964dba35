// libs: vlm_public
// Encoding and decoding speed of a 40-field record (the four kinds broker records use: 32-bit
// integers, doubles, date-times and 8-bit strings) and of a list of 10,000 such records.
//
// Each benchmark runs the project's coder and a plain hand-written coder of the same record
// (same bytes, checked before timing) alternately in the same run, and reports both per record
// and their ratio:
//     project_ns / plain_ns   time per record        ratio   project / plain
//     Mrec_per_s              records per second of the project's path (lists)
#include "bench/benchmain.h"
#include "public/collectionex.h"
#include "public/serializer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// The record under test: 12 integers, 10 plain doubles, 6 date-times and 12 strings. A field added
// here and to the field list below must also go into PlainCoder's Size, Encode and Decode at its
// place in name order, or SameBytes stops the benchmarks.
class TBench40 final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 FId = 0, Qty = 0, CloseQty = 0, UnitSize = 0, Amount = 0, CloseAmount = 0, pips = 0, Leverage = 0,
           StopMPips = 0, State = 0, itype = 0, Grade = 0;
    double dUnit = 0, OpenPrice = 0, Stop = 0, Limit = 0, ClosePrice = 0, Comm = 0, Prms = 0, MTMpl = 0, usedMrg = 0,
           Price = 0;
    // Date-times are held as doubles, like the prices, so their C++ type alone cannot tell them
    // apart. That is why the field list names the DateTime kind for these six.
    double dtOpen = 0, ReOpenDt = 0, validDt = 0, dtClose = 0, dtLog = 0, dtStart = 0;
    QByteArray BillId, CustId, Symbol, stype, AlertAlias, AlertEmail, RefBillId, CompId, Remark, Currency, Email,
        Mobile;
};

VLM_DEFINE_FIELDS(TBench40, TCollectionDBItem, VLM_FIELD(FId), VLM_FIELD(Qty), VLM_FIELD(CloseQty), VLM_FIELD(UnitSize),
                  VLM_FIELD(Amount), VLM_FIELD(CloseAmount), VLM_FIELD(pips), VLM_FIELD(Leverage), VLM_FIELD(StopMPips),
                  VLM_FIELD(State), VLM_FIELD(itype), VLM_FIELD(Grade), VLM_FIELD(dUnit), VLM_FIELD(OpenPrice),
                  VLM_FIELD(Stop), VLM_FIELD(Limit), VLM_FIELD(ClosePrice), VLM_FIELD(Comm), VLM_FIELD(Prms),
                  VLM_FIELD(MTMpl), VLM_FIELD(usedMrg), VLM_FIELD(Price), VLM_FIELD_AS(dtOpen, DateTime),
                  VLM_FIELD_AS(ReOpenDt, DateTime), VLM_FIELD_AS(validDt, DateTime), VLM_FIELD_AS(dtClose, DateTime),
                  VLM_FIELD_AS(dtLog, DateTime), VLM_FIELD_AS(dtStart, DateTime), VLM_FIELD(BillId), VLM_FIELD(CustId),
                  VLM_FIELD(Symbol), VLM_FIELD(stype), VLM_FIELD(AlertAlias), VLM_FIELD(AlertEmail),
                  VLM_FIELD(RefBillId), VLM_FIELD(CompId), VLM_FIELD(Remark), VLM_FIELD(Currency), VLM_FIELD(Email),
                  VLM_FIELD(Mobile))

class TBench40List final : public TCollectionOf<TBench40>
{};

// Sets only part of the fields, so a record carries both filled and empty values: AlertAlias,
// AlertEmail, RefBillId and Mobile stay empty and exercise the zero-length case. The string
// lengths do not depend on i within the list's range, so records 0 to 9999 encode to the same
// size.
void fill(TBench40 &r, int i)
{
    r.FId = i;
    r.Qty = 10 + i % 7;
    r.Amount = 100000;
    r.Leverage = 100;
    r.OpenPrice = 1.08765 + i * 1e-5;
    r.ClosePrice = 1.08812;
    r.MTMpl = -12.5;
    // One day is 1.0, so i / 1440.0 moves the time on by i minutes.
    r.dtOpen = 45000.0 + i / 1440.0;
    // Adding i to a nine-digit base keeps the text at ten characters, from B100000000 to
    // B100009999.
    r.BillId = "B" + QByteArray::number(100000000 + i);
    r.CustId = "C10023";
    r.Symbol = "EURUSD";
    r.stype = "MO";
    r.CompId = "CMP01";
    r.Remark = "\xb2\xe2\xca\xd4"; // GBK text
    r.Currency = "USD";
    r.Email = "trader@example.com";
}

constexpr int ListSize = 10000;

// ---- the plain coder: TBench40 written and read by hand, field by field in name order

class PlainCoder
{
public:
    // Exact encoded length: 12 integers of 4 bytes, 16 doubles of 8 (date-times included), 12
    // string lengths of 4, then the string bytes. The fixed part is 48 + 128 + 48 = 224. A record
    // from fill adds 54 bytes of text, which makes 278.
    static qsizetype Size(const TBench40 &r)
    {
        return 12 * 4 + 16 * 8 + 12 * 4 + r.AlertAlias.size() + r.AlertEmail.size() + r.BillId.size() + r.CompId.size()
            + r.Currency.size() + r.CustId.size() + r.Email.size() + r.Mobile.size() + r.RefBillId.size()
            + r.Remark.size() + r.stype.size() + r.Symbol.size();
    }

    // Compares the whole size with maxLen once, before the first byte is written, so the put calls
    // need no checks of their own. This holds only while Size agrees with the list of puts. When
    // the record does not fit, it returns false and leaves buf and len untouched.
    static bool Encode(const TBench40 &r, char *buf, qsizetype maxLen, qsizetype &len)
    {
        const qsizetype n = Size(r);
        if (n > maxLen)
            return false;
        char *o = buf;
        // The order is by field name without regard to letter case: dtStart comes before dUnit,
        // and pips stands between OpenPrice and Price. It is part of the format, and Decode must
        // follow the same sequence because nothing in the bytes names a field.
        o = put(o, r.AlertAlias);
        o = put(o, r.AlertEmail);
        o = put(o, r.Amount);
        o = put(o, r.BillId);
        o = put(o, r.CloseAmount);
        o = put(o, r.ClosePrice);
        o = put(o, r.CloseQty);
        o = put(o, r.Comm);
        o = put(o, r.CompId);
        o = put(o, r.Currency);
        o = put(o, r.CustId);
        o = put(o, r.dtClose);
        o = put(o, r.dtLog);
        o = put(o, r.dtOpen);
        o = put(o, r.dtStart);
        o = put(o, r.dUnit);
        o = put(o, r.Email);
        o = put(o, r.FId);
        o = put(o, r.Grade);
        o = put(o, r.itype);
        o = put(o, r.Leverage);
        o = put(o, r.Limit);
        o = put(o, r.Mobile);
        o = put(o, r.MTMpl);
        o = put(o, r.OpenPrice);
        o = put(o, r.pips);
        o = put(o, r.Price);
        o = put(o, r.Prms);
        o = put(o, r.Qty);
        o = put(o, r.RefBillId);
        o = put(o, r.Remark);
        o = put(o, r.ReOpenDt);
        o = put(o, r.State);
        o = put(o, r.Stop);
        o = put(o, r.StopMPips);
        o = put(o, r.stype);
        o = put(o, r.Symbol);
        o = put(o, r.UnitSize);
        o = put(o, r.usedMrg);
        o = put(o, r.validDt);
        len = o - buf;
        return true;
    }

    // Reads one record from the start of buf and reports in used how many bytes it took, so a
    // caller can step through records laid end to end. On failure used keeps its old value, while
    // r may already hold the fields read before the failing one.
    static bool Decode(TBench40 &r, const char *buf, qsizetype len, qsizetype &used)
    {
        Reader in{buf, len, 0};
        // The && chain runs left to right and stops at the first value that does not fit, so the
        // order of the calls is the order of the bytes.
        const bool ok = in.get(r.AlertAlias) && in.get(r.AlertEmail) && in.get(r.Amount) && in.get(r.BillId)
            && in.get(r.CloseAmount) && in.get(r.ClosePrice) && in.get(r.CloseQty) && in.get(r.Comm) && in.get(r.CompId)
            && in.get(r.Currency) && in.get(r.CustId) && in.get(r.dtClose) && in.get(r.dtLog) && in.get(r.dtOpen)
            && in.get(r.dtStart) && in.get(r.dUnit) && in.get(r.Email) && in.get(r.FId) && in.get(r.Grade)
            && in.get(r.itype) && in.get(r.Leverage) && in.get(r.Limit) && in.get(r.Mobile) && in.get(r.MTMpl)
            && in.get(r.OpenPrice) && in.get(r.pips) && in.get(r.Price) && in.get(r.Prms) && in.get(r.Qty)
            && in.get(r.RefBillId) && in.get(r.Remark) && in.get(r.ReOpenDt) && in.get(r.State) && in.get(r.Stop)
            && in.get(r.StopMPips) && in.get(r.stype) && in.get(r.Symbol) && in.get(r.UnitSize) && in.get(r.usedMrg)
            && in.get(r.validDt);
        if (ok)
            used = in.pos;
        return ok;
    }

private:
    // Writes the value's own bytes in the machine's order and returns the position after them. The
    // width comes from the field's type, 4 for qint32 and 8 for double, so changing a field's type
    // changes the format.
    template <class T> static char *put(char *o, T v)
    {
        std::memcpy(o, &v, sizeof v);
        return o + sizeof v;
    }
    // A string is a 4-byte length followed by its bytes, with no terminator; an empty one is just
    // the length 0. Being a non-template, this overload wins over the one above for QByteArray,
    // which must not be copied as raw object memory.
    static char *put(char *o, const QByteArray &s)
    {
        const qint32 n = qint32(s.size());
        std::memcpy(o, &n, 4);
        if (n > 0)
            std::memcpy(o + 4, s.constData(), size_t(n));
        return o + 4 + n;
    }

    // A cursor over the input. Each get compares what it needs with the bytes left before it
    // copies, so a truncated record ends in false rather than in a read past the end.
    struct Reader
    {
        const char *buf;
        qsizetype len;
        qsizetype pos;

        template <class T> bool get(T &v)
        {
            if (len - pos < qsizetype(sizeof v))
                return false;
            std::memcpy(&v, buf + pos, sizeof v);
            pos += sizeof v;
            return true;
        }
        bool get(QByteArray &s)
        {
            qint32 n = 0;
            // The length itself is read first, which moves pos on by 4. It is then held against
            // the bytes that remain: with 10 bytes left after it, a length of 11 is refused.
            if (!get(n) || n > len || (n > 0 && n > len - pos))
                return false;
            // Zero and negative lengths both give an empty string, and pos stays just behind the
            // length.
            if (n <= 0) {
                s.clear();
            } else if (s.isDetached() && s.capacity() >= n) { // reuse the record's own buffer
                // Writing in place needs a buffer that is not shared and is large enough. It saves
                // an allocation when the same record is decoded again and again, as in
                // BM_DecodeRecord.
                s.resize(n);
                std::memcpy(s.data(), buf + pos, size_t(n));
                pos += n;
            } else {
                s = QByteArray(buf + pos, n);
                pos += n;
            }
            return true;
        }
    };
};

// Runs Project and Plain alternately, Batch calls each per iteration, and reports the time of
// one record of each and their ratio.
template <class ProjectFn, class PlainFn>
void SideBySide(benchmark::State &state, int batch, int recordsPerCall, ProjectFn project, PlainFn plain)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration projectTime{}, plainTime{};
    for (auto _ : state) {
        // Three clock readings per iteration split it into the two halves. Alternating them this
        // closely lets slow drifts in machine speed fall on both coders alike, which steadies the
        // ratio. The benchmark's own time column covers both halves together, so the counters are
        // the figures to read.
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            project();
        const auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i)
            plain();
        const auto t2 = Clock::now();
        projectTime += t1 - t0;
        plainTime += t2 - t1;
    }
    // For example, 1,000 iterations of a batch of 256 single records make 256,000 records.
    // Starting from a double keeps the product out of integer arithmetic.
    const double records = double(state.iterations()) * batch * recordsPerCall;
    const double projectNs = std::chrono::duration<double, std::nano>(projectTime).count() / records;
    const double plainNs = std::chrono::duration<double, std::nano>(plainTime).count() / records;
    state.counters["project_ns"] = projectNs;
    state.counters["plain_ns"] = plainNs;
    state.counters["ratio"] = plainNs > 0 ? projectNs / plainNs : 0;
    // Nanoseconds per record turned into millions of records per second: 50 ns gives 1000 / 50 =
    // 20.
    state.counters["Mrec_per_s"] = projectNs > 0 ? 1e3 / projectNs : 0;
}

// The plain coder must produce the project's bytes, or its figures mean nothing.
bool SameBytes(benchmark::State &state, const TBench40 &r)
{
    char buf[4096];
    qsizetype len = 0;
    // Compares length and content with the project's encoding. After a failure here or below, the
    // caller must return without entering its timing loop.
    if (!PlainCoder::Encode(r, buf, sizeof buf, len) || QByteArray(buf, len) != r.Encode()) {
        state.SkipWithError("the plain coder does not write the project's bytes");
        return false;
    }
    TBench40 back;
    qsizetype used = 0;
    // The round trip is judged by encoding the decoded record again with the project's coder,
    // which compares the fields without a field-by-field test. used must equal len, so leftover
    // bytes count as a failure too.
    if (!PlainCoder::Decode(back, buf, len, used) || used != len || back.Encode() != r.Encode()) {
        state.SkipWithError("the plain coder does not read the project's bytes");
        return false;
    }
    return true;
}

// Coding one record is short next to reading the clock, so 256 calls share one pair of readings.
// The list benchmarks use a batch of 1, since a single call already handles 10,000 records.
constexpr int RecordBatch = 256;

void BM_EncodeRecord(benchmark::State &state)
{
    TBench40 r;
    fill(r, 1);
    if (!SameBytes(state, r))
        return;
    char buf[4096];
    qsizetype len = 0;
    SideBySide(
        state, RecordBatch, 1,
        [&] {
            r.WriteObjectToBuf(buf, sizeof buf, len);
            // Together with ClobberMemory this makes the compiler treat the buffer as read, so it
            // cannot drop the encoding as unused work.
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        },
        [&] {
            PlainCoder::Encode(r, buf, sizeof buf, len);
            benchmark::DoNotOptimize(buf);
            benchmark::ClobberMemory();
        });
    // Both coders store into len, and SameBytes has shown that they agree, so it does not matter
    // which wrote last. For this record it is 278.
    state.counters["bytes_per_record"] = double(len);
}
BENCHMARK(BM_EncodeRecord);

void BM_DecodeRecord(benchmark::State &state)
{
    TBench40 r;
    fill(r, 1);
    if (!SameBytes(state, r))
        return;
    const QByteArray bytes = r.Encode();
    // Both targets live through the whole run, so after the first pass the plain coder finds its
    // string buffers already allocated. The figures describe decoding into a used record, not into
    // a new one.
    TBench40 out, plainOut;
    qsizetype used = 0;
    SideBySide(
        state, RecordBatch, 1,
        [&] {
            out.ReadObjectFromBuf(bytes.constData(), bytes.size(), used);
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        },
        [&] {
            PlainCoder::Decode(plainOut, bytes.constData(), bytes.size(), used);
            benchmark::DoNotOptimize(plainOut);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_DecodeRecord);

void BM_EncodeList(benchmark::State &state)
{
    TBench40List list;
    for (int i = 0; i < ListSize; ++i)
        fill(*list.Add(), i);
    // One record stands for the list, as fill gives them all the same shape.
    if (!SameBytes(state, *list.Items(7)))
        return;
    // 512 bytes per record against the 278 needed leaves ample room: 5,120,000 bytes for
    // 2,780,000.
    QByteArray buf(qsizetype(ListSize) * 512, Qt::Uninitialized);
    qsizetype len = 0;
    SideBySide(
        state, 1, ListSize,
        [&] {
            list.WriteToBuf(buf.data(), buf.size(), len);
            benchmark::DoNotOptimize(len);
            benchmark::ClobberMemory();
        },
        [&] {
            // The same work by hand: the list's lock, every record in index order.
            list.Lock();
            qsizetype offset = 0;
            for (int i = 0; i < list.Count(); ++i) {
                qsizetype n = 0;
                // The remaining space shrinks as offset grows. A record that does not fit ends the
                // loop with break, not return, so the Unlock below is still reached.
                if (!PlainCoder::Encode(*list.Items(i), buf.data() + offset, buf.size() - offset, n))
                    break;
                offset += n;
            }
            list.Unlock();
            len = offset;
            benchmark::DoNotOptimize(len);
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_EncodeList)->Unit(benchmark::kMillisecond);

void BM_DecodeList(benchmark::State &state)
{
    TBench40List source;
    for (int i = 0; i < ListSize; ++i)
        fill(*source.Add(), i);
    if (!SameBytes(state, *source.Items(7)))
        return;
    const QByteArray bytes = TSerializer::EncodeCollection(source);
    TBench40List list;
    // The baseline keeps its records in a vector of its own: none of the list's code is on it.
    std::vector<TBench40> plainRecords;
    // clear() keeps a vector's capacity, so with this reserve the records are not moved during the
    // timed part. Their strings are destroyed by clear() and allocated afresh in each pass, unlike
    // in BM_DecodeRecord.
    plainRecords.reserve(ListSize);
    SideBySide(
        state, 1, ListSize,
        [&] {
            list.ReadFromBuf(bytes.constData(), bytes.size(), true, false);
            benchmark::DoNotOptimize(list.Count());
        },
        [&] {
            // The same work by hand: drop the old records, make one for each, decode it.
            plainRecords.clear();
            qsizetype offset = 0;
            // Records follow one another without separators, so used is the only guide to where
            // the next one starts. A successful decode takes at least the 224 fixed bytes, so the
            // loop must end.
            while (offset < bytes.size()) {
                qsizetype used = 0;
                TBench40 &record = plainRecords.emplace_back();
                if (!PlainCoder::Decode(record, bytes.constData() + offset, bytes.size() - offset, used)) {
                    // Removes the record that was only partly read, so the size counts whole
                    // records and the check after the timing can notice the shortfall.
                    plainRecords.pop_back();
                    break;
                }
                offset += used;
            }
            benchmark::DoNotOptimize(plainRecords.data());
            benchmark::ClobberMemory();
        });
    // Checked once, outside the timing, on what the last pass left behind. It catches a decode
    // that stopped early, and also a list that grew from pass to pass instead of being replaced.
    if (list.Count() != ListSize || int(plainRecords.size()) != ListSize)
        state.SkipWithError("a list did not decode whole");
}
BENCHMARK(BM_DecodeList)->Unit(benchmark::kMillisecond);

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
