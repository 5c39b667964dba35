/*
 * Builds the sorted field table of a record class and reads or writes one field of a record
 * through it. A table starts from the base class's entries, takes in the class's own, and is then
 * ordered so that a name is found by binary search. Each entry holds a kind and a function giving
 * the member's address; the accessors switch on the kind to treat those bytes as an integer, a
 * float or text. They change only the record passed in, while the table is shared by its class.
 */
#include "public/publishedobject.h"

#include "public/gbktext.h"
#include "public/recordlayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int CompareFieldNames(QByteArrayView a, QByteArrayView b)
{
    // Clearing bit 5 turns 'a' (0x61) into 0x41, the same as 'A', and '2' (0x32) into 0x12, so
    // "Id2" sorts before "IDA". CompareNames in recordcoder.h must keep the same order, or a
    // compiled coder would place fields differently from this table.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = quint8(a[i]) & 0xDF;
        const int cb = quint8(b[i]) & 0xDF;
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

TRecordFields::TRecordFields(std::initializer_list<TRecordField> own, const TRecordFields *base, TRecordCoder coder)
{
    // The compiled coder knows the class's own fields only.
    if (!base || base->IsEmpty())
        m_coder = coder;
    if (base)
        m_fields = base->m_fields;
    // A name repeated within the class's own list also lands here, and the later entry wins.
    for (const TRecordField &f : own) {
        // A class that publishes a name its base already publishes replaces the base's field.
        auto same = std::find_if(m_fields.begin(), m_fields.end(),
                                 [&f](const TRecordField &g) { return CompareFieldNames(f.Name, g.Name) == 0; });
        if (same != m_fields.end())
            *same = f;
        else
            m_fields.push_back(f);
    }
    // Find depends on this order; names are unique by now, so the result is fully determined.
    std::sort(m_fields.begin(), m_fields.end(),
              [](const TRecordField &x, const TRecordField &y) { return CompareFieldNames(x.Name, y.Name) < 0; });
}

TRecordFields::~TRecordFields()
{
    // The table owns its layout, which is still null when nothing built one. The header only
    // forward-declares TRecordLayout, so the delete belongs here, where recordlayout.h is
    // included.
    delete m_layout.load();
}

const TRecordField *TRecordFields::Find(QByteArrayView name) const
{
    // Gives the first name not less than the one sought, which may be a different name or the end,
    // hence the check that follows.
    auto it = std::lower_bound(m_fields.begin(), m_fields.end(), name, [](const TRecordField &f, QByteArrayView n) {
        return CompareFieldNames(f.Name, n) < 0;
    });
    if (it != m_fields.end() && CompareFieldNames(it->Name, name) == 0)
        return &*it;
    return nullptr;
}

TPublishedObject::~TPublishedObject() = default;

const TRecordFields &TPublishedObject::StaticFields()
{
    // An empty table ends the chain of bases: a class directly below the root inherits nothing and
    // so keeps its compiled coder.
    static const TRecordFields none;
    return none;
}

bool TRecordField::IsInteger() const
{
    // These range tests rest on the declaration order of TFieldKind; a kind inserted in the wrong
    // place changes their answers.
    return Kind <= TFieldKind::UInt64;
}

bool TRecordField::IsOrdinal() const
{
    return Kind <= TFieldKind::Bool;
}

bool TRecordField::IsFloat() const
{
    return Kind >= TFieldKind::DateTime && Kind <= TFieldKind::Currency;
}

bool TRecordField::IsString() const
{
    return Kind == TFieldKind::String || Kind == TFieldKind::WideString || Kind == TFieldKind::ShortString;
}

namespace {

template <class T> T load(const void *p)
{
    // Copying the bytes lets an enumeration be read as a plain integer without breaking the
    // aliasing rules.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void store(void *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// A float that does not fit a 64-bit integer saturates; NaN gives 0.
qint64 toInt64(long double v)
{
    // NaN fails both range checks below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0L)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0L)
        return std::numeric_limits<qint64>::min();
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return qint64(v);
}

} // namespace

qint64 TRecordField::Ordinal(const TPublishedObject &obj) const
{
    if (!Address)
        return 0;
    const void *p = Address(const_cast<TPublishedObject &>(obj));
    switch (Kind) {
    case TFieldKind::Int8: return load<qint8>(p);
    case TFieldKind::UInt8: return load<quint8>(p);
    case TFieldKind::Int16: return load<qint16>(p);
    case TFieldKind::UInt16: return load<quint16>(p);
    case TFieldKind::Int32: return load<qint32>(p);
    case TFieldKind::UInt32: return load<quint32>(p);
    case TFieldKind::Int64: return load<qint64>(p);
    // Values above the signed range wrap, so the largest quint64 comes back as -1.
    case TFieldKind::UInt64: return qint64(load<quint64>(p));
    case TFieldKind::Bool: return load<bool>(p) ? 1 : 0;
    case TFieldKind::Char: return load<quint8>(p);
    case TFieldKind::WideChar: return load<char16_t>(p);
    case TFieldKind::Enum:
        // Read unsigned at the member's own width: a one-byte enumeration holding 0xFF gives 255.
        switch (Size) {
        case 1: return load<quint8>(p);
        case 2: return load<quint16>(p);
        default: return load<quint32>(p);
        }
    default: return 0;
    }
}

void TRecordField::SetOrdinal(TPublishedObject &obj, qint64 value) const
{
    if (!Address)
        return;
    void *p = Address(obj);
    switch (Kind) {
    case TFieldKind::Int8:
    case TFieldKind::UInt8:
    // Only the low bits are kept: 300 is stored as 44, and 200 in an Int8 field reads back as -56.
    case TFieldKind::Char: store(p, quint8(value)); break;
    case TFieldKind::Int16:
    case TFieldKind::UInt16:
    case TFieldKind::WideChar: store(p, quint16(value)); break;
    case TFieldKind::Int32:
    case TFieldKind::UInt32: store(p, quint32(value)); break;
    case TFieldKind::Int64:
    case TFieldKind::UInt64: store(p, quint64(value)); break;
    case TFieldKind::Bool: store(p, value != 0); break;
    case TFieldKind::Enum:
        switch (Size) {
        case 1: store(p, quint8(value)); break;
        case 2: store(p, quint16(value)); break;
        default: store(p, quint32(value)); break;
        }
        break;
    case TFieldKind::DateTime:
    case TFieldKind::Single:
    case TFieldKind::Double:
    case TFieldKind::Extended:
    case TFieldKind::Comp:
    // SetFloat handles all these kinds itself and calls back only for ordinal ones, so the two
    // cannot recurse endlessly.
    case TFieldKind::Currency: SetFloat(obj, (long double)value); break;
    case TFieldKind::String:
    case TFieldKind::ShortString:
    case TFieldKind::WideString: SetText(obj, QByteArray::number(value)); break;
    case TFieldKind::Unencoded: break;
    }
}

long double TRecordField::Float(const TPublishedObject &obj) const
{
    if (!Address)
        return 0;
    const void *p = Address(const_cast<TPublishedObject &>(obj));
    switch (Kind) {
    case TFieldKind::Single: return load<float>(p);
    case TFieldKind::Extended: return load<long double>(p);
    case TFieldKind::DateTime:
    case TFieldKind::Double:
    case TFieldKind::Comp:
    // Comp and currency are plain doubles in memory; they become scaled or whole 64-bit units only
    // when encoded.
    case TFieldKind::Currency: return load<double>(p);
    default: return (long double)Ordinal(obj);
    }
}

void TRecordField::SetFloat(TPublishedObject &obj, long double value) const
{
    if (!Address)
        return;
    void *p = Address(obj);
    switch (Kind) {
    case TFieldKind::Single: store(p, float(value)); break;
    case TFieldKind::Extended: store(p, value); break;
    case TFieldKind::DateTime:
    case TFieldKind::Double:
    case TFieldKind::Currency: store(p, double(value)); break;
    // Rounds to a whole number, halves to even in the default mode: 2.5 becomes 2.
    case TFieldKind::Comp: store(p, double(std::nearbyint(value))); break;
    default:
        // Saturation is to 64 bits only; SetOrdinal then narrows, so 300.7 in a UInt8 field ends
        // as 44. Text and character fields stay unchanged.
        if (IsOrdinal())
            SetOrdinal(obj, toInt64(value));
        break;
    }
}

QByteArray TRecordField::Text(const TPublishedObject &obj) const
{
    if (!Address)
        return {};
    switch (Kind) {
    case TFieldKind::String:
    // Ref casts without a check, so the kind must match the member's real type; the field macros
    // assert this at compile time.
    case TFieldKind::ShortString: return Ref<QByteArray>(obj);
    case TFieldKind::WideString: return ToGbk(Ref<QString>(obj));
    default: return {};
    }
}

void TRecordField::SetText(TPublishedObject &obj, const QByteArray &value) const
{
    if (!Address)
        return;
    switch (Kind) {
    case TFieldKind::String:
    case TFieldKind::ShortString: Ref<QByteArray>(obj) = value; break;
    case TFieldKind::WideString: Ref<QString>(obj) = FromGbk(value); break;
    // Text is not parsed into numbers: a field of another kind keeps its value.
    default: break;
    }
}
