#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <initializer_list>
#include <type_traits>
#include <vector>

// Published fields of a record.
//
// A record publishes its fields once per class in a field table; the encoder, the ini loader,
// the field-name copy and the data-set export all walk that table. The table is built on first
// use and sorted once with CompareFieldNames, so every record of a class shares it.
//
// Declaring a record (header):
//
//     class TCustBillItem final : public TCollectionDBItem
//     {
//     public:
//         VLM_DECLARE_FIELDS
//         qint32 FId = 0;
//         QByteArray BillId;       // 8-bit string: GBK bytes as they came
//         double OpenPrice = 0;
//         double dtOpen = 0;       // date-time (days since 30 December 1899)
//     };
//
// and its field table (.cpp), names exactly as published, in any order:
//
//     VLM_DEFINE_FIELDS(TCustBillItem, TCollectionDBItem,
//         VLM_FIELD(FId),
//         VLM_FIELD(BillId),
//         VLM_FIELD(OpenPrice),
//         VLM_FIELD_AS(dtOpen, DateTime))
//
// The second argument is the direct base class; its published fields are inherited. VLM_FIELD
// takes the kind from the member's C++ type:
//
//     qint8 / quint8 / qint16 / quint16 / qint32 / quint32 / qint64 / quint64   integers
//     bool                      Boolean (an enumeration: 4 bytes)
//     any enum type             enumeration (4 bytes: the ordinal's low byte)
//     float / double / long double   single / double / extended (80-bit)
//     QByteArray                8-bit string        QString   wide string
//     char / char16_t           character kinds (written as nothing)
//
// VLM_DEFINE_FIELDS also compiles the class's own encoder and decoder from the table
// (recordcoder.h), so a record is written and read without a lookup per field.
//
// VLM_FIELD_AS names the kinds a C++ type cannot tell apart: DateTime, Comp and Currency on a
// double member, ShortString on a QByteArray member (published but not encoded), and Unencoded
// on a member of any type (a set, an object reference, ...: published, never encoded).
// VLM_DECLARE_FIELDS must stand in a public section.

class TPublishedObject;
class TRecordFields;
class TRecordLayout;

enum class TFieldKind : quint8 {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Enum,
    Bool,
    DateTime,
    Single,
    Double,
    Extended,
    Comp,
    Currency,
    String,
    WideString,
    ShortString,
    Char,
    WideChar,
    Unencoded,
};

// Order of published field names: bytes compared with bit 5 cleared (so letters ignore case,
// digits come before letters and "_" after them); a name that begins another comes first.
// Returns <0, 0 or >0.
int CompareFieldNames(QByteArrayView a, QByteArrayView b);

// One published field: its name, kind and where the member lives in a record.
struct TRecordField
{
    using AddressFn = void *(*)(TPublishedObject &);

    const char *Name = nullptr;
    TFieldKind Kind = TFieldKind::Unencoded;
    quint8 Size = 0;             // bytes of the member (the ordinal width of an enumeration)
    AddressFn Address = nullptr; // nullptr for Unencoded

    bool IsInteger() const; // the integer kinds, 64-bit included
    bool IsOrdinal() const; // integers, enumerations, Boolean
    bool IsFloat() const;   // single, double, extended, date-time, comp, currency
    bool IsString() const;  // 8-bit, short and wide strings

    // Generic access, used by the field copy, the ini loader and the data-set export.
    qint64 Ordinal(const TPublishedObject &obj) const;
    void SetOrdinal(TPublishedObject &obj, qint64 value) const;
    long double Float(const TPublishedObject &obj) const;
    void SetFloat(TPublishedObject &obj, long double value) const;
    QByteArray Text(const TPublishedObject &obj) const; // wide strings as GBK
    void SetText(TPublishedObject &obj, const QByteArray &value) const;

    template <class T> T &Ref(TPublishedObject &obj) const { return *static_cast<T *>(Address(obj)); }
    template <class T> const T &Ref(const TPublishedObject &obj) const
    {
        return *static_cast<const T *>(Address(const_cast<TPublishedObject &>(obj)));
    }
};

// Outcome of decoding one record: a string length greater than all the data is a LengthError
// (Length holds it); any field that runs past the end of the data is a ReadError.
enum class TRecordReadStatus { Ok, ReadError, LengthError };
struct TRecordReadResult
{
    TRecordReadStatus Status = TRecordReadStatus::Ok;
    qint32 Length = 0;
};

// A record class's own encoder and decoder, compiled from its field table (recordcoder.h); all
// three are null when the class has none.
struct TRecordCoder
{
    qsizetype (*Size)(const TPublishedObject &Obj) = nullptr;
    char *(*Write)(const TPublishedObject &Obj, char *Out) = nullptr;
    TRecordReadResult (*Read)(TPublishedObject &Obj, const char *Data, qsizetype Size, qsizetype &Pos) = nullptr;
};

// The sorted field table of one record class (inherited fields included).
class TRecordFields final
{
public:
    TRecordFields() = default;
    // Coder: the class's compiled coder, kept when the base publishes no fields.
    TRecordFields(std::initializer_list<TRecordField> own, const TRecordFields *base, TRecordCoder coder = {});
    ~TRecordFields();
    TRecordFields(const TRecordFields &) = delete;
    TRecordFields &operator=(const TRecordFields &) = delete;

    int Count() const { return int(m_fields.size()); }
    bool IsEmpty() const { return m_fields.empty(); }
    const TRecordField &operator[](int i) const { return m_fields[size_t(i)]; }
    std::vector<TRecordField>::const_iterator begin() const { return m_fields.begin(); }
    std::vector<TRecordField>::const_iterator end() const { return m_fields.end(); }

    // The field of that name under the name comparison (letters without regard to case).
    const TRecordField *Find(QByteArrayView name) const;
    const TRecordCoder &Coder() const { return m_coder; }

private:
    friend class TRecordLayout;
    std::vector<TRecordField> m_fields;
    TRecordCoder m_coder;
    // The encoder's compiled form of this table (recordlayout.h), built on first use.
    mutable std::atomic<const TRecordLayout *> m_layout{nullptr};
};

// Root of everything that publishes fields: records, the configuration, query records.
// A class without a field table (Fields() == nullptr) is one without published fields.
class TPublishedObject
{
public:
    TPublishedObject() = default;
    TPublishedObject(const TPublishedObject &) = default;
    TPublishedObject &operator=(const TPublishedObject &) = default;
    virtual ~TPublishedObject();

    static const TRecordFields &StaticFields();
    virtual const TRecordFields *Fields() const { return nullptr; }
};

namespace vlm_fields {

template <class> inline constexpr bool AlwaysFalse = false;

template <class T> constexpr TFieldKind DeduceKind()
{
    if constexpr (std::is_same_v<T, bool>)
        return TFieldKind::Bool;
    else if constexpr (std::is_same_v<T, char>)
        return TFieldKind::Char;
    else if constexpr (std::is_same_v<T, char16_t>)
        return TFieldKind::WideChar;
    else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) <= 4, "enumerations are at most 32 bits wide");
        return TFieldKind::Enum;
    } else if constexpr (std::is_integral_v<T>) {
        constexpr bool s = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 1)
            return s ? TFieldKind::Int8 : TFieldKind::UInt8;
        else if constexpr (sizeof(T) == 2)
            return s ? TFieldKind::Int16 : TFieldKind::UInt16;
        else if constexpr (sizeof(T) == 4)
            return s ? TFieldKind::Int32 : TFieldKind::UInt32;
        else
            return s ? TFieldKind::Int64 : TFieldKind::UInt64;
    } else if constexpr (std::is_same_v<T, float>)
        return TFieldKind::Single;
    else if constexpr (std::is_same_v<T, double>)
        return TFieldKind::Double;
    else if constexpr (std::is_same_v<T, long double>)
        return TFieldKind::Extended;
    else if constexpr (std::is_same_v<T, QByteArray>)
        return TFieldKind::String;
    else if constexpr (std::is_same_v<T, QString>)
        return TFieldKind::WideString;
    else
        static_assert(AlwaysFalse<T>, "no field kind for this type: use VLM_FIELD_AS(Name, Unencoded)");
}

// The class that declares the member M points to.
template <class P> struct MemberOwner;
template <class T, class B> struct MemberOwner<T B::*>
{
    using type = B;
};

// A published member lives at one distance from the record's start in every record of the class
// (the encoder relies on it), which a member of a virtual base would not.
template <class C, auto M> constexpr bool FixedPlace()
{
    using B = typename MemberOwner<decltype(M)>::type;
    return requires(B * b)
    {
        static_cast<C *>(b);
    };
}

template <class C, auto M> void *Address(TPublishedObject &obj)
{
    return &(static_cast<C &>(obj).*M);
}

template <class C, auto M> constexpr TRecordField Make(const char *name)
{
    using T = std::remove_cvref_t<decltype(std::declval<C &>().*M)>;
    static_assert(FixedPlace<C, M>(), "a published member may not live in a virtual base");
    return TRecordField{name, DeduceKind<T>(), quint8(sizeof(T)), &Address<C, M>};
}

template <class C, auto M, TFieldKind K> constexpr TRecordField MakeAs(const char *name)
{
    using T = std::remove_cvref_t<decltype(std::declval<C &>().*M)>;
    if constexpr (K == TFieldKind::Unencoded) {
        return TRecordField{name, K, 0, nullptr};
    } else {
        static_assert(FixedPlace<C, M>(), "a published member may not live in a virtual base");
        if constexpr (K == TFieldKind::DateTime || K == TFieldKind::Comp || K == TFieldKind::Currency)
            static_assert(std::is_same_v<T, double>, "date-time, comp and currency fields are doubles");
        else if constexpr (K == TFieldKind::ShortString)
            static_assert(std::is_same_v<T, QByteArray>, "short strings are QByteArray");
        else
            static_assert(DeduceKind<T>() == K, "the member's type does not hold this field kind");
        return TRecordField{name, K, quint8(sizeof(T)), &Address<C, M>};
    }
}

// One entry of a field table as VLM_FIELD writes it: the name, with the member and its kind in
// the type, so that the class's coder can be compiled from the entries (recordcoder.h).
template <class C, auto M, TFieldKind K> struct Desc
{
    using Type = std::remove_cvref_t<decltype(std::declval<C &>().*M)>;
    static constexpr auto Member = M;
    static constexpr TFieldKind Kind = K;

    const char *Name;

    constexpr operator TRecordField() const
    {
        if constexpr (K == TFieldKind::Unencoded)
            return TRecordField{Name, K, 0, nullptr};
        else
            return TRecordField{Name, K, quint8(sizeof(Type)), &Address<C, M>};
    }
};

template <class C, auto M> constexpr auto Field(const char *name)
{
    using T = std::remove_cvref_t<decltype(std::declval<C &>().*M)>;
    static_assert(FixedPlace<C, M>(), "a published member may not live in a virtual base");
    return Desc<C, M, DeduceKind<T>()>{name};
}

template <class C, auto M, TFieldKind K> constexpr auto FieldAs(const char *name)
{
    (void)MakeAs<C, M, K>(name); // the checks of the kind against the member's type
    return Desc<C, M, K>{name};
}

} // namespace vlm_fields

#define VLM_DECLARE_FIELDS                                                                                             \
    static const TRecordFields &StaticFields();                                                                        \
    const TRecordFields *Fields() const override;

#define VLM_DEFINE_FIELDS(Class, Base, ...)                                                                            \
    const TRecordFields &Class::StaticFields()                                                                         \
    {                                                                                                                  \
        using Self [[maybe_unused]] = Class;                                                                           \
        static const TRecordFields fields({__VA_ARGS__}, &Base::StaticFields(),                                        \
                                          ::vlm_fields::Compile<Class>([] { return std::make_tuple(__VA_ARGS__); }));  \
        return fields;                                                                                                 \
    }                                                                                                                  \
    const TRecordFields *Class::Fields() const                                                                         \
    {                                                                                                                  \
        return &StaticFields();                                                                                        \
    }

#define VLM_FIELD(Name) ::vlm_fields::Field<Self, &Self::Name>(#Name)
#define VLM_FIELD_AS(Name, Kind) ::vlm_fields::FieldAs<Self, &Self::Name, TFieldKind::Kind>(#Name)

#include "public/recordcoder.h" // the templates VLM_DEFINE_FIELDS compiles the coder with
