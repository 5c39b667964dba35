#pragma once

#include "public/publishedobject.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

// The record coder compiled for one class from its field table (VLM_DEFINE_FIELDS): the fields'
// encode and decode steps in name order as straight-line code, with no lookup or dispatch per
// field. It writes and reads exactly what the table-driven layout (recordlayout.h) does; the
// layout uses it when the class has one. A class whose base publishes fields of its own, or
// whose table names a field twice, has none and goes through the layout's steps instead.

namespace vlm_codec {

// Comp and currency travel as 64-bit integers: the nearest one, halves to even (the default
// rounding mode); values beyond the range saturate, NaN gives the "no value" bit pattern of a
// comp. Shared by the coders and the serializer.
qint64 CompUnits(long double Value);

// The kinds that need more than a copy, shared with the table-driven layout.
void PutExtended(long double Value, char *Out);
long double GetExtended(const char *In);
void PutComp(double Value, char *Out);
double GetComp(const char *In);
void PutCurrency(double Value, char *Out);
double GetCurrency(const char *In);

// Puts N bytes into a string, reusing its buffer when it owns one that is large enough (a record
// decoded again and again allocates nothing).
inline void AssignBytes(QByteArray &Text, const char *Data, qsizetype N)
{
    if (Text.isDetached() && Text.capacity() >= N) {
        Text.resize(N);
        std::memcpy(Text.data(), Data, size_t(N));
    } else {
        Text = QByteArray(Data, N);
    }
}

// The same for N UTF-16 units (little-endian, as the wire holds them).
inline void AssignUnits(QString &Text, const char *Data, qsizetype N)
{
    if (Text.isDetached() && Text.capacity() >= N)
        Text.resize(N);
    else
        Text = QString(N, Qt::Uninitialized);
    std::memcpy(Text.data(), Data, size_t(N) * 2);
}

// A decoded 8-bit string waiting for its storage.
struct TPendingText
{
    QByteArray *Target;
    const char *Data;
    qsizetype Size;
};

// Gives the Count pending strings their values. The strings of one record that held nothing
// before (a new record) share one block, each with its own terminating zero, instead of one
// allocation each; a string copies itself out of the block when it is changed while another
// still uses it, as any shared string does.
void SettleTexts(const TPendingText *Texts, int Count, qsizetype Bytes);

// Decoding position over the caller's bytes.
struct TReader
{
    const char *Data;
    qsizetype Size;
    qsizetype Pos;
    TRecordReadResult Result;
    TPendingText *Pending = nullptr; // room for every 8-bit string of the record
    int PendingCount = 0;
    qsizetype PendingBytes = 0;

    bool Fail(TRecordReadStatus Status, qint32 Length = 0)
    {
        Result = {Status, Length};
        return false;
    }

    // A string's length field and its checks: against the whole data first, then against what
    // remains. False (with the result set) when the string cannot be read.
    bool Length(qint64 Unit, qint32 &N)
    {
        if (Size - Pos < 4)
            return Fail(TRecordReadStatus::ReadError);
        std::memcpy(&N, Data + Pos, 4);
        Pos += 4;
        if (qint64(N) * Unit > Size)
            return Fail(TRecordReadStatus::LengthError, N);
        if (N > 0 && qint64(N) * Unit > Size - Pos)
            return Fail(TRecordReadStatus::ReadError);
        return true;
    }
};

} // namespace vlm_codec

namespace vlm_fields {

constexpr int CompareNames(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (!*a || !*b)
            return *a ? 1 : (*b ? -1 : 0);
        const int ca = static_cast<unsigned char>(*a) & 0xDF;
        const int cb = static_cast<unsigned char>(*b) & 0xDF;
        if (ca != cb)
            return ca - cb;
    }
}

template <class Tuple, std::size_t... I> constexpr auto NamesOf(const Tuple &t, std::index_sequence<I...>)
{
    return std::array<const char *, sizeof...(I)>{std::get<I>(t).Name...};
}

template <class Tuple, std::size_t... I> constexpr auto KindsOf(std::index_sequence<I...>)
{
    return std::array<TFieldKind, sizeof...(I)>{std::tuple_element_t<I, Tuple>::Kind...};
}

// The encoding steps of one field kind.
template <class D> struct Step
{
    using T = typename D::Type;
    static constexpr TFieldKind K = D::Kind;
    static constexpr bool Copied =
        K <= TFieldKind::UInt64 || K == TFieldKind::DateTime || K == TFieldKind::Single || K == TFieldKind::Double;
    static constexpr bool Encoded = K != TFieldKind::ShortString && K != TFieldKind::Char && K != TFieldKind::WideChar
        && K != TFieldKind::Unencoded;
    // Bytes on the wire without a string's contents.
    static constexpr qsizetype Fixed = !Encoded              ? 0
        : Copied                                             ? qsizetype(sizeof(T))
        : K == TFieldKind::Extended                          ? 10
        : K == TFieldKind::Comp || K == TFieldKind::Currency ? 8
                                                             : 4;

    template <class C> static qsizetype Variable(const C &c)
    {
        if constexpr (K == TFieldKind::String)
            return (c.*D::Member).size();
        else if constexpr (K == TFieldKind::WideString)
            return 2 * (c.*D::Member).size();
        else
            return 0;
    }

    template <class C> static char *Put(const C &c, char *out)
    {
        if constexpr (!Encoded) {
            return out;
        } else {
            const T &v = c.*D::Member;
            if constexpr (Copied) {
                std::memcpy(out, &v, sizeof v);
            } else if constexpr (K == TFieldKind::Bool) {
                const quint32 b = v ? 1 : 0;
                std::memcpy(out, &b, 4);
            } else if constexpr (K == TFieldKind::Enum) {
                quint32 b = 0;
                std::memcpy(&b, &v, 1); // the low byte comes first
                std::memcpy(out, &b, 4);
            } else if constexpr (K == TFieldKind::Extended) {
                vlm_codec::PutExtended(v, out);
            } else if constexpr (K == TFieldKind::Comp) {
                vlm_codec::PutComp(v, out);
            } else if constexpr (K == TFieldKind::Currency) {
                vlm_codec::PutCurrency(v, out);
            } else {
                const qint32 n = qint32(v.size());
                std::memcpy(out, &n, 4);
                if (n > 0)
                    std::memcpy(out + 4, v.constData(), size_t(n) * sizeof(*v.constData()));
                return out + 4 + qsizetype(n) * qsizetype(sizeof(*v.constData()));
            }
            return out + Fixed;
        }
    }

    template <class C> static bool Get(C &c, vlm_codec::TReader &in)
    {
        if constexpr (!Encoded) {
            return true;
        } else if constexpr (K == TFieldKind::String || K == TFieldKind::WideString) {
            constexpr qint64 unit = K == TFieldKind::String ? 1 : 2;
            qint32 n = 0;
            if (!in.Length(unit, n))
                return false;
            T &v = c.*D::Member;
            if (n <= 0) {
                v.clear();
                return true;
            }
            if constexpr (K == TFieldKind::String) {
                if (v.isNull() && in.Pending) {
                    in.Pending[in.PendingCount++] = {&v, in.Data + in.Pos, n};
                    in.PendingBytes += n;
                } else {
                    vlm_codec::AssignBytes(v, in.Data + in.Pos, n);
                }
            } else
                vlm_codec::AssignUnits(v, in.Data + in.Pos, n);
            in.Pos += qsizetype(n) * unit;
            return true;
        } else {
            if (in.Size - in.Pos < Fixed)
                return in.Fail(TRecordReadStatus::ReadError);
            const char *p = in.Data + in.Pos;
            in.Pos += Fixed;
            T &v = c.*D::Member;
            if constexpr (Copied) {
                std::memcpy(&v, p, sizeof v);
            } else if constexpr (K == TFieldKind::Bool) {
                v = *p != 0;
            } else if constexpr (K == TFieldKind::Enum) {
                std::memset(&v, 0, sizeof v); // the low byte, zero-extended
                std::memcpy(&v, p, 1);
            } else if constexpr (K == TFieldKind::Extended) {
                v = vlm_codec::GetExtended(p);
            } else if constexpr (K == TFieldKind::Comp) {
                v = vlm_codec::GetComp(p);
            } else {
                v = vlm_codec::GetCurrency(p);
            }
            return true;
        }
    }
};

// The coder of class C whose field descriptions F{}() returns.
template <class C, class F> struct Coder
{
    using Fields = decltype(F{}());
    static constexpr std::size_t N = std::tuple_size_v<Fields>;
    static constexpr auto Names = NamesOf(F{}(), std::make_index_sequence<N>{});
    static constexpr auto Kinds = KindsOf<Fields>(std::make_index_sequence<N>{});

    // The fields in name order; Unique is false when two names are the same under the order.
    static constexpr std::array<std::size_t, N> Order = [] {
        std::array<std::size_t, N> order{};
        for (std::size_t i = 0; i < N; ++i)
            order[i] = i;
        for (std::size_t i = 1; i < N; ++i) {
            for (std::size_t j = i; j > 0 && CompareNames(Names[order[j]], Names[order[j - 1]]) < 0; --j)
                std::swap(order[j], order[j - 1]);
        }
        return order;
    }();
    static constexpr bool Unique = [] {
        for (std::size_t i = 1; i < N; ++i) {
            if (CompareNames(Names[Order[i]], Names[Order[i - 1]]) == 0)
                return false;
        }
        return true;
    }();

    template <std::size_t I> using At = Step<std::tuple_element_t<Order[I], Fields>>;

    template <std::size_t... I> static qsizetype SizeOf(const C &c, std::index_sequence<I...>)
    {
        return (qsizetype(0) + ... + (At<I>::Fixed + At<I>::Variable(c)));
    }
    template <std::size_t... I> static char *WriteAll(const C &c, char *out, std::index_sequence<I...>)
    {
        ((out = At<I>::Put(c, out)), ...);
        return out;
    }
    template <std::size_t... I> static void ReadAll(C &c, vlm_codec::TReader &in, std::index_sequence<I...>)
    {
        static_cast<void>((At<I>::Get(c, in) && ...)); // stops at the first field that fails
    }

    static qsizetype Size(const TPublishedObject &Obj)
    {
        return SizeOf(static_cast<const C &>(Obj), std::make_index_sequence<N>{});
    }
    static char *Write(const TPublishedObject &Obj, char *Out)
    {
        return WriteAll(static_cast<const C &>(Obj), Out, std::make_index_sequence<N>{});
    }
    static constexpr std::size_t Texts = [] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < N; ++i)
            n += Kinds[i] == TFieldKind::String;
        return n;
    }();

    static TRecordReadResult Read(TPublishedObject &Obj, const char *Data, qsizetype Size, qsizetype &Pos)
    {
        std::array<vlm_codec::TPendingText, Texts == 0 ? 1 : Texts> pending;
        vlm_codec::TReader in{Data, Size, Pos, {}, Texts > 0 ? pending.data() : nullptr};
        ReadAll(static_cast<C &>(Obj), in, std::make_index_sequence<N>{});
        // The strings read before a failure keep their values, as every other field does.
        if (in.PendingCount > 0)
            vlm_codec::SettleTexts(pending.data(), in.PendingCount, in.PendingBytes);
        Pos = in.Pos;
        return in.Result;
    }
};

template <class C, class F> TRecordCoder Compile(F)
{
    using K = Coder<C, F>;
    if constexpr (!K::Unique)
        return {};
    else
        return {&K::Size, &K::Write, &K::Read};
}

} // namespace vlm_fields
