/*
 * Turns published records into little-endian wire bytes and back by running a flat list of steps
 * built from the class's field table. Of finds or builds the layout, whose constructor makes one
 * step for each encodable field that has an address and adds up the fixed bytes. EncodedSize,
 * Write and Read hand over to the class's coder where it supplies that function and otherwise walk
 * the steps. Write does no bounds check, so its buffer must first be sized with EncodedSize. The
 * vlm_codec functions convert the number formats that differ from memory, and SettleTexts gives a
 * batch of decoded strings their storage.
 */
#include "public/recordlayout.h"

#include "public/float80.h"

#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

// The fixed-width fields are copied as they lie in memory: the wire is little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the record encoding copies little-endian members as they are");
// Wide strings are copied as one run of 2 * n bytes, which holds only while a QChar is exactly one
// 16-bit unit.
static_assert(sizeof(QChar) == 2);

namespace {

using TOp = TRecordLayout::TOp;

// Bytes a step takes on the wire (strings: their length field).
int wireBytes(TOp op, int width)
{
    switch (op) {
    case TOp::Copy1: return 1;
    case TOp::Copy2: return 2;
    case TOp::Copy4: return 4;
    case TOp::Copy8: return 8;
    case TOp::Bool:
    case TOp::Enum: return 4;
    case TOp::Extended: return Float80::Size;
    case TOp::Comp:
    case TOp::Currency: return 8;
    case TOp::String:
    case TOp::WideString: return 4;
    }
    // Each TOp has its own case above, so only a value outside the enumeration gets here. A new
    // TOp needs a case, or it would take its member's width as its wire size.
    return width;
}

// Maps a field's kind to its wire operation. On false op is left unset, so the caller may read it
// only after true.
bool opOf(const TRecordField &f, TOp &op)
{
    switch (f.Kind) {
    case TFieldKind::Int8:
    case TFieldKind::UInt8: op = TOp::Copy1; return true;
    case TFieldKind::Int16:
    case TFieldKind::UInt16: op = TOp::Copy2; return true;
    case TFieldKind::Int32:
    case TFieldKind::UInt32:
    case TFieldKind::Single: op = TOp::Copy4; return true;
    case TFieldKind::Int64:
    case TFieldKind::UInt64:
    case TFieldKind::DateTime:
    case TFieldKind::Double: op = TOp::Copy8; return true;
    case TFieldKind::Bool: op = TOp::Bool; return true;
    case TFieldKind::Enum: op = TOp::Enum; return true;
    case TFieldKind::Extended: op = TOp::Extended; return true;
    case TFieldKind::Comp: op = TOp::Comp; return true;
    case TFieldKind::Currency: op = TOp::Currency; return true;
    case TFieldKind::String: op = TOp::String; return true;
    case TFieldKind::WideString: op = TOp::WideString; return true;
    // These kinds have no wire form: the constructor leaves the field out, and it takes no bytes.
    case TFieldKind::ShortString:
    case TFieldKind::Char:
    case TFieldKind::WideChar:
    case TFieldKind::Unencoded: return false;
    }
    return false;
}

// Goes through memcpy because p may stand at any address in a wire buffer, where a cast pointer
// could be misaligned. T must be trivially copyable.
template <class T> T loadAt(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void storeAt(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

namespace vlm_codec {

// Rounds to a whole number in the current rounding mode and saturates at the qint64 limits. In the
// default mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
qint64 CompUnits(long double v)
{
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v))
        return std::numeric_limits<qint64>::min();
    const long double r = std::nearbyint(v);
    if (r >= 9223372036854775807.0L)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0L)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

void PutExtended(long double Value, char *Out)
{
    Float80::Encode(Value, reinterpret_cast<uchar *>(Out));
}

long double GetExtended(const char *In)
{
    return Float80::Decode(reinterpret_cast<const uchar *>(In));
}

void PutComp(double Value, char *Out)
{
    qToLittleEndian(CompUnits(Value), Out);
}

double GetComp(const char *In)
{
    // A double holds 53 significant bits, so integers beyond 2^53 may come back rounded.
    return double((long double)qFromLittleEndian<qint64>(In));
}

void PutCurrency(double Value, char *Out)
{
    // The L suffix makes the product a long double, so scaling adds no rounding to double before
    // CompUnits rounds to an integer. 1.25 is stored as 12500.
    qToLittleEndian(CompUnits(Value * 10000.0L), Out);
}

double GetCurrency(const char *In)
{
    return double((long double)qFromLittleEndian<qint64>(In) / 10000.0L);
}

namespace {

// Blocks that the strings of records decoded one after another are cut from. The current
// block keeps a reference of its own while strings are still cut from it, so no string sees
// itself alone in it (and grows in place) before the block is let go; a block goes when its
// last string does.
class TTextBlocks final
{
public:
    // SettleTexts sends at most a quarter of this to Take, so a block is given up with fewer than
    // 512 bytes unused.
    static constexpr qsizetype BlockBytes = 2048;

    TTextBlocks() = default;
    ~TTextBlocks() { Release(); }
    TTextBlocks(const TTextBlocks &) = delete;
    TTextBlocks &operator=(const TTextBlocks &) = delete;

    // N bytes of the current block (a new one when they do not fit); Header := its block.
    char *Take(qsizetype N, QArrayData *&Header)
    {
        // N must not exceed BlockBytes, since a fresh block is not checked again. Header is lent
        // without a reference: the caller must add its own before anything can release the block.
        if (N > m_left) {
            Release();
            auto [header, data] = QTypedArrayData<char>::allocate(BlockBytes);
            Q_CHECK_PTR(data);
            m_header = header;
            m_next = data;
            m_left = BlockBytes;
        }
        char *at = m_next;
        m_next += N;
        m_left -= N;
        Header = m_header;
        return at;
    }

private:
    void Release()
    {
        // deref returns false when the last reference goes. If strings still use the block it
        // stays, and the last of them frees it.
        if (m_header && !m_header->deref())
            QTypedArrayData<char>::deallocate(m_header);
        m_header = nullptr;
        m_next = nullptr;
        m_left = 0;
    }

    QArrayData *m_header = nullptr;
    char *m_next = nullptr;
    qsizetype m_left = 0;
};

} // namespace

void SettleTexts(const TPendingText *Texts, int Count, qsizetype Bytes)
{
    const qsizetype need = Bytes + Count; // each with its terminating zero
    // A lone string gains nothing from sharing, and above 512 bytes a batch would use up blocks
    // too fast, so these get an allocation per string.
    if (Count == 1 || need > TTextBlocks::BlockBytes / 4) {
        for (int i = 0; i < Count; ++i)
            *Texts[i].Target = QByteArray(Texts[i].Data, Texts[i].Size);
        return;
    }
    // One set of blocks per thread, so cutting needs no lock. The strings may still move to other
    // threads, as their reference count is atomic.
    thread_local TTextBlocks blocks;
    QArrayData *header = nullptr;
    char *at = blocks.Take(need, header);
    // The references are added before the strings exist because the QByteArrayData built below
    // takes one over without counting it. Relaxed order is enough, as the block's own reference
    // already keeps it alive.
    header->ref_.fetchAndAddRelaxed(Count); // one reference for each string
    for (int i = 0; i < Count; ++i) {
        // Strings of 10, 20 and 30 bytes need 63 bytes and start at offsets 0, 11 and 32 of the
        // piece, each followed by its zero.
        const TPendingText &t = Texts[i];
        std::memcpy(at, t.Data, size_t(t.Size));
        at[t.Size] = '\0';
        *t.Target = QByteArray(QByteArrayData(static_cast<QTypedArrayData<char> *>(header), at, t.Size));
        at += t.Size + 1;
    }
}

} // namespace vlm_codec

TRecordLayout::TRecordLayout(const TRecordFields &Fields, const TPublishedObject &Sample, bool Compiled)
    : m_coder(Compiled ? Fields.Coder() : TRecordCoder{})
{
    auto *base = reinterpret_cast<const char *>(&Sample);
    // The steps are built even when a coder will run, because IsEmpty looks at them alone. Their
    // order is that of the table and so fixes the order on the wire.
    for (const TRecordField &f : Fields) {
        TOp op;
        if (!f.Address || !opOf(f, op))
            continue;
        const auto *member = static_cast<const char *>(f.Address(const_cast<TPublishedObject &>(Sample)));
        TStep step;
        // Sample serves only to measure this distance, which then holds for every record using the
        // table. It is stored unsigned, so the member must lie at or after the TPublishedObject
        // part.
        step.Offset = quint32(member - base);
        step.Op = op;
        step.Width = f.Size;
        step.Bytes = quint8(wireBytes(op, f.Size));
        // For strings this adds just the 4-byte length field; EncodedSize adds the contents for
        // each record.
        m_fixedBytes += step.Bytes;
        if (op == TOp::String)
            m_strings.push_back(step.Offset);
        else if (op == TOp::WideString)
            m_wideStrings.push_back(step.Offset);
        m_steps.push_back(step);
    }
}

const TRecordLayout &TRecordLayout::Of(const TPublishedObject &Obj)
{
    const TRecordFields *fields = Obj.Fields();
    if (!fields) {
        static const TRecordLayout none(TPublishedObject::StaticFields(), Obj);
        return none;
    }
    // The usual path takes no lock. Acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the finished steps.
    if (const TRecordLayout *layout = fields->m_layout.load(std::memory_order_acquire))
        return *layout;
    static std::mutex building;
    const std::lock_guard<std::mutex> guard(building);
    // Looked up again under the lock, since another thread may have built the layout between the
    // first load and the lock.
    const TRecordLayout *layout = fields->m_layout.load(std::memory_order_acquire);
    if (!layout) {
        layout = new TRecordLayout(*fields, Obj); // owned by the field table
        fields->m_layout.store(layout, std::memory_order_release);
    }
    return *layout;
}

qsizetype TRecordLayout::EncodedSize(const TPublishedObject &Obj) const
{
    if (m_coder.Size)
        return m_coder.Size(Obj);
    auto *base = reinterpret_cast<const char *>(&Obj);
    // A quint16, an Extended and a String holding "abc" give 2 + 10 + 4 fixed bytes plus 3, so 19.
    // Obj must not change between this call and Write.
    qsizetype n = m_fixedBytes;
    for (quint32 offset : m_strings)
        n += reinterpret_cast<const QByteArray *>(base + offset)->size();
    for (quint32 offset : m_wideStrings)
        n += 2 * reinterpret_cast<const QString *>(base + offset)->size();
    return n;
}

char *TRecordLayout::Write(const TPublishedObject &Obj, char *Out) const
{
    if (m_coder.Write)
        return m_coder.Write(Obj, Out);
    auto *base = reinterpret_cast<const char *>(&Obj);
    for (const TStep &s : m_steps) {
        const char *p = base + s.Offset;
        switch (s.Op) {
        case TOp::Copy1: *Out = *p; break;
        case TOp::Copy2: std::memcpy(Out, p, 2); break;
        case TOp::Copy4: std::memcpy(Out, p, 4); break;
        case TOp::Copy8: std::memcpy(Out, p, 8); break;
        case TOp::Bool: storeAt<quint32>(Out, loadAt<bool>(p) ? 1 : 0); break;
        // An ordinal of 300 (0x012C) goes out as 2C 00 00 00; the higher bytes are dropped.
        case TOp::Enum: storeAt<quint32>(Out, quint8(*p)); break; // the low byte comes first
        case TOp::Extended: vlm_codec::PutExtended(loadAt<long double>(p), Out); break;
        case TOp::Comp: vlm_codec::PutComp(loadAt<double>(p), Out); break;
        case TOp::Currency: vlm_codec::PutCurrency(loadAt<double>(p), Out); break;
        case TOp::String: {
            const QByteArray &text = *reinterpret_cast<const QByteArray *>(p);
            const qint32 n = qint32(text.size());
            storeAt<qint32>(Out, n);
            if (n > 0)
                std::memcpy(Out + 4, text.constData(), size_t(n));
            // Moves over the contents only. The length field is added with s.Bytes after the
            // switch, as for the other operations.
            Out += n;
            break;
        }
        case TOp::WideString: {
            const QString &text = *reinterpret_cast<const QString *>(p);
            const qint32 n = qint32(text.size());
            storeAt<qint32>(Out, n);
            if (n > 0)
                std::memcpy(Out + 4, text.constData(), size_t(n) * 2);
            Out += 2 * qsizetype(n);
            break;
        }
        }
        Out += s.Bytes;
    }
    return Out;
}

TRecordLayout::TReadResult TRecordLayout::Read(TPublishedObject &Obj, const char *Data, qsizetype Size,
                                               qsizetype &Pos) const
{
    if (m_coder.Read)
        return m_coder.Read(Obj, Data, Size, Pos);
    auto *base = reinterpret_cast<char *>(&Obj);
    qsizetype pos = Pos;
    TReadResult result;
    for (const TStep &s : m_steps) {
        // Comparing what is left avoids an overflowing sum, and a Pos already beyond Size fails
        // here too.
        if (Size - pos < s.Bytes) {
            result.Status = TReadStatus::ReadError;
            break;
        }
        char *p = base + s.Offset;
        const char *in = Data + pos;
        pos += s.Bytes;
        switch (s.Op) {
        case TOp::Copy1: *p = *in; break;
        case TOp::Copy2: std::memcpy(p, in, 2); break;
        case TOp::Copy4: std::memcpy(p, in, 4); break;
        case TOp::Copy8: std::memcpy(p, in, 8); break;
        // The first of the four bytes alone decides, and any nonzero value is stored as a proper
        // true.
        case TOp::Bool: storeAt<bool>(p, *in != 0); break;
        case TOp::Enum:
            // The low byte, zero-extended to the member's width.
            std::memset(p, 0, s.Width);
            *p = *in;
            break;
        case TOp::Extended: storeAt(p, vlm_codec::GetExtended(in)); break;
        case TOp::Comp: storeAt(p, vlm_codec::GetComp(in)); break;
        case TOp::Currency: storeAt(p, vlm_codec::GetCurrency(in)); break;
        case TOp::String:
        case TOp::WideString: {
            const qint32 n = loadAt<qint32>(in);
            const qint64 unit = s.Op == TOp::String ? 1 : 2;
            // Checked against the whole data first, then against what remains, before anything
            // is allocated or copied.
            if (qint64(n) * unit > Size) {
                result = {TReadStatus::LengthError, n};
                break;
            }
            if (n > 0 && qint64(n) * unit > Size - pos) {
                result.Status = TReadStatus::ReadError;
                break;
            }
            if (s.Op == TOp::String) {
                QByteArray &text = *reinterpret_cast<QByteArray *>(p);
                if (n <= 0)
                    text.clear();
                else
                    vlm_codec::AssignBytes(text, Data + pos, n);
            } else {
                QString &text = *reinterpret_cast<QString *>(p);
                if (n <= 0)
                    text.clear();
                else
                    vlm_codec::AssignUnits(text, Data + pos, n);
            }
            if (n > 0)
                pos += qsizetype(n) * unit;
            break;
        }
        }
        // The breaks in the string case leave only the switch, so the loop has to be ended here.
        if (result.Status != TReadStatus::Ok)
            break;
    }
    Pos = pos;
    return result;
}
