// The binary record encoding: golden bytes written from the format's rules, field order,
// bounds of the decoder and the buffer operations.
#include "public/collectionex.h"
#include "public/exception.h"
#include "public/float80.h"
#include "public/serializer.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <cstring>

namespace {

// fromHex skips characters that are not hex digits, so a golden value may contain spaces to set
// its parts apart.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// The type is one byte wide in memory but four in the encoding, as Colour shows in the golden
// bytes.
enum class TColour : quint8 { Red, Green, Blue };

// Every kind of the encoding, declared in an order that is not the field order.
class TAllKinds final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Text;
    qint32 I32 = 0;
    qint8 I8 = 0;
    quint16 U16 = 0;
    qint64 I64 = 0;
    bool Flag = false;
    TColour Colour = TColour::Red;
    double When = 0;
    float Single = 0;
    double Dbl = 0;
    long double Ext = 0;
    double Cmp = 0;
    double Money = 0;
    QString Wide;
    QByteArray Short;
    char Ch = 0;
    char16_t WCh = 0;
    int Tags = 0;
    quint32 U32 = 0;
    quint8 U8 = 0;
    qint16 I16 = 0;
};

// Dbl, When, Cmp and Money are all double in C++. VLM_FIELD_AS selects the kind: Comp is stored as
// a whole number and Currency as a count of ten-thousandths, while When keeps the plain eight
// bytes of the double. Short and Tags are given kinds that leave them out of the encoding.
VLM_DEFINE_FIELDS(TAllKinds, TCollectionItemEx, VLM_FIELD(Text), VLM_FIELD(I32), VLM_FIELD(I8), VLM_FIELD(U16),
                  VLM_FIELD(I64), VLM_FIELD(Flag), VLM_FIELD(Colour), VLM_FIELD_AS(When, DateTime), VLM_FIELD(Single),
                  VLM_FIELD(Dbl), VLM_FIELD(Ext), VLM_FIELD_AS(Cmp, Comp), VLM_FIELD_AS(Money, Currency),
                  VLM_FIELD(Wide), VLM_FIELD_AS(Short, ShortString), VLM_FIELD(Ch), VLM_FIELD(WCh),
                  VLM_FIELD_AS(Tags, Unencoded), VLM_FIELD(U32), VLM_FIELD(U8), VLM_FIELD(I16))

// One field of one kind, so that a golden value can be checked alone.
class TOneString final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray S;
};
VLM_DEFINE_FIELDS(TOneString, TCollectionItemEx, VLM_FIELD(S))

class TOneBool final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    bool B = false;
};
VLM_DEFINE_FIELDS(TOneBool, TCollectionItemEx, VLM_FIELD(B))

class TOneDouble final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    double D = 0;
};
VLM_DEFINE_FIELDS(TOneDouble, TCollectionItemEx, VLM_FIELD(D))

class TOneCurrency final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    double C = 0;
};
VLM_DEFINE_FIELDS(TOneCurrency, TCollectionItemEx, VLM_FIELD_AS(C, Currency))

class TOneWide final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QString W;
};
VLM_DEFINE_FIELDS(TOneWide, TCollectionItemEx, VLM_FIELD(W))

class TNoFields final : public TCollectionItemEx
{};

// The same two fields declared in the two possible orders.
class TPairAB final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Alpha;
    qint32 beta = 0;
};
VLM_DEFINE_FIELDS(TPairAB, TCollectionItemEx, VLM_FIELD(Alpha), VLM_FIELD(beta))

class TPairBA final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    qint32 beta = 0;
    QByteArray Alpha;
};
VLM_DEFINE_FIELDS(TPairBA, TCollectionItemEx, VLM_FIELD(beta), VLM_FIELD(Alpha))

} // namespace

// Numbers are little-endian. A string is a four-byte length and then its bytes, with no
// terminator; a bool takes four bytes. The length of a wide string counts UTF-16 units, so two
// characters give 2 although four bytes follow.
TEST(Serializer, GoldenBytesOfSingleFields)
{
    TOneString empty;
    EXPECT_EQ(empty.Encode(), hex("00000000"));
    TOneString abc;
    abc.S = "abc";
    EXPECT_EQ(abc.Encode(), hex("03000000616263"));
    TOneBool yes;
    yes.B = true;
    EXPECT_EQ(yes.Encode(), hex("01000000"));
    TOneDouble one;
    one.D = 1.0;
    EXPECT_EQ(one.Encode(), hex("000000000000f03f"));
    TOneCurrency money;
    money.C = 1.5;
    // Currency is the value times 10000 as a 64-bit integer: 1.5 gives 15000, which is 0x3a98.
    EXPECT_EQ(money.Encode(), hex("983a000000000000")); // 15000
    TOneWide wide;
    wide.W = QStringLiteral("a\u4e2d");
    EXPECT_EQ(wide.Encode(), hex("020000006100 2d4e"));
    TOneWide noWide;
    EXPECT_EQ(noWide.Encode(), hex("00000000"));
    TNoFields none;
    EXPECT_TRUE(none.Encode().isEmpty());
}

TEST(Serializer, GoldenBytesOfAllKindsInNameOrder)
{
    TAllKinds r;
    r.Colour = TColour::Blue;
    r.Cmp = 2.5; // halves to even: 2
    r.Dbl = -2.0;
    r.Ext = 1.0L;
    r.Flag = true;
    r.I16 = -2;
    r.I32 = 0x01020304;
    r.I64 = -1;
    r.I8 = -1;
    // Being negative, the value also shows that rounding goes to the even neighbour and not simply
    // downwards, which would give -313.
    r.Money = -0.03125; // exactly -312.5 units: halves to even gives -312
    r.Single = 1.0f;
    r.Text = "xy";
    r.U16 = 0xBEEF;
    r.U32 = 0xDEADBEEF;
    r.U8 = 0x7F;
    r.When = 2.0;
    r.Wide = QStringLiteral("A");
    // This text and the three values after it have no bytes in the expected data, so a kind that
    // began to be written would shift everything behind it.
    r.Short = "never";
    r.Ch = 'c';
    r.WCh = u'w';
    r.Tags = 7;
    // Name order: Ch Cmp Colour Dbl Ext Flag I16 I32 I64 I8 Money Short Single Tags Text U16 U32 U8
    // WCh When Wide (digits before letters: "I16" < "I32" < "I64" < "I8").
    const QByteArray expected = hex("0200000000000000"     // Cmp
                                    "02000000"             // Colour
                                    "00000000000000c0"     // Dbl
                                    "0000000000000080ff3f" // Ext 1.0
                                    "01000000"             // Flag
                                    "feff"                 // I16
                                    "04030201"             // I32
                                    "ffffffffffffffff"     // I64
                                    "ff"                   // I8
                                    "c8feffffffffffff"     // Money
                                    "0000803f"             // Single
                                    "020000007879"         // Text
                                    "efbe"                 // U16
                                    "efbeadde"             // U32
                                    "7f"                   // U8
                                    "0000000000000040"     // When
                                    "010000004100");       // Wide
    EXPECT_EQ(QString::fromLatin1(r.Encode().toHex()), QString::fromLatin1(expected.toHex()));

    TAllKinds back;
    // These start with values other than the defaults, so that a decoder that cleared fields it
    // does not read would be noticed.
    back.Short = "kept";
    back.Ch = 'k';
    back.Tags = 9;
    qsizetype used = 0;
    ASSERT_TRUE(back.Decode(expected, &used));
    // The record is 88 bytes long, and decoding must use all of them.
    EXPECT_EQ(used, expected.size());
    EXPECT_EQ(back.Colour, TColour::Blue);
    EXPECT_EQ(back.Cmp, 2.0);
    EXPECT_EQ(back.Dbl, -2.0);
    EXPECT_EQ(back.Ext, 1.0L);
    EXPECT_TRUE(back.Flag);
    EXPECT_EQ(back.I16, -2);
    EXPECT_EQ(back.I32, 0x01020304);
    EXPECT_EQ(back.I64, -1);
    EXPECT_EQ(back.I8, -1);
    // Encoding loses what lies beyond four decimals: -0.03125 was stored as -312 units and comes
    // back as -0.0312.
    EXPECT_EQ(back.Money, -0.0312);
    EXPECT_EQ(back.Single, 1.0f);
    EXPECT_EQ(back.Text, "xy");
    EXPECT_EQ(back.U16, 0xBEEF);
    EXPECT_EQ(back.U32, 0xDEADBEEFu);
    EXPECT_EQ(back.U8, 0x7F);
    EXPECT_EQ(back.When, 2.0);
    EXPECT_EQ(back.Wide, QStringLiteral("A"));
    // Kinds that are not written are not read either.
    EXPECT_EQ(back.Short, "kept");
    EXPECT_EQ(back.Ch, 'k');
    EXPECT_EQ(back.Tags, 9);
}

TEST(Serializer, CurrencyAndCompRoundToNearestEven)
{
    struct Case
    {
        double value;
        qint64 currencyUnits;
        qint64 comp;
    };
    // Halves go to the even neighbour: as Comp, 1.5 goes up to 2 and 2.5 goes down to 2. In
    // Currency units 312.5 goes down to 312 while 937.5 goes up to 938.
    const Case cases[] = {
        {1.5, 15000, 2},          {2.5, 25000, 2}, {-2.5, -25000, -2}, {0.03125, 312, 0}, // exactly 312.5 units -> 312
        {0.09375, 938, 0},                                                                // exactly 937.5 units -> 938
        {0.00015, 1, 0}, // the double just below 1.5 units
        {123.4567, 1234567, 123},
    };
    for (const Case &c : cases) {
        TAllKinds r;
        r.Money = c.value;
        r.Cmp = c.value;
        const QByteArray bytes = r.Encode();
        qint64 cmp = 0, money = 0;
        std::memcpy(&cmp, bytes.constData(), 8); // Cmp is the first field
        // The sum is the size of the fields before Money in name order: Cmp, Colour, Dbl, Ext,
        // Flag, I16, I32, I64 and I8, 49 bytes together. A new encoded field in TAllKinds whose
        // name sorts before Money changes this offset.
        std::memcpy(&money, bytes.constData() + 8 + 4 + 8 + 10 + 4 + 2 + 4 + 8 + 1, 8);
        EXPECT_EQ(money, c.currencyUnits) << c.value;
        EXPECT_EQ(cmp, c.comp) << c.value;
    }
    TOneCurrency back;
    ASSERT_TRUE(back.Decode(hex("983a000000000000")));
    EXPECT_EQ(back.C, 1.5);
}

TEST(Serializer, ExtendedIsWrittenAsEightyBits)
{
    struct Case
    {
        long double value;
        const char *bytes;
    };
    // The bytes are eight of mantissa, lowest first, and then two of sign and exponent. The
    // leading 1 of the mantissa is stored, hence the 80 in 1.0, whose exponent word is 3fff. For
    // 3.0, which is 1.5 times 2, the mantissa starts with c0 and the exponent word is 4000; for
    // -2.0 the sign bit turns 4000 into c000.
    const Case cases[] = {
        {0.0L, "00000000000000000000"}, {1.0L, "0000000000000080ff3f"}, {-2.0L, "000000000000008000c0"},
        {0.5L, "0000000000000080fe3f"}, {3.0L, "00000000000000c00040"},
    };
    for (const Case &c : cases) {
        class TOneExt final : public TCollectionItemEx
        {
        public:
            // The field table is supplied by overriding Fields directly. It is static because the
            // caller receives a pointer to it, which must stay valid after the call returns.
            const TRecordFields *Fields() const override
            {
                static const TRecordFields f({vlm_fields::Make<TOneExt, &TOneExt::E>("E")}, nullptr);
                return &f;
            }
            long double E = 0;
        } r;
        r.E = c.value;
        EXPECT_EQ(r.Encode().toHex(), QByteArray(c.bytes)) << double(c.value);
        // The value is overwritten first; otherwise a Decode that did nothing would pass the
        // comparison below.
        r.E = 99;
        ASSERT_TRUE(r.Decode(hex(c.bytes)));
        EXPECT_EQ(r.E, c.value);
    }
}

TEST(Serializer, SameFieldsInAnotherDeclarationOrderEncodeAlike)
{
    TPairAB ab;
    ab.Alpha = "q";
    ab.beta = 5;
    TPairBA ba;
    ba.Alpha = "q";
    ba.beta = 5;
    // Alpha sorts before beta, so both classes write the string first and then the number, nine
    // bytes in all. Reordering the declarations of a record does not change its format, but
    // renaming a field can.
    EXPECT_EQ(ab.Encode(), ba.Encode());
    EXPECT_EQ(ab.Encode(), hex("010000007105000000"));
}

TEST(Serializer, StringLengthRules)
{
    // Negative length: empty string, only the four length bytes consumed.
    {
        TOneString r;
        r.S = "old";
        qsizetype used = 0;
        // The length is -1 and is not an error. The two bytes 7a7a are left for whatever is read
        // next, so used is 4 and not 6.
        ASSERT_TRUE(TSerializerObj().ReadObjectFromBuf(&r, hex("ffffffff7a7a").constData(), 6, used));
        EXPECT_EQ(r.S, QByteArray());
        EXPECT_EQ(used, 4);
    }
    // Length greater than the whole buffer: the length error.
    {
        TSerializer s;
        // The buffer has 7 bytes in all and the length claims 8, so the claim is refused before
        // any read is tried.
        s.SetStream(hex("08000000616263"));
        TOneString r;
        try {
            s.ReadObject(&r);
            FAIL() << "no error";
        } catch (const EReadError &) {
            FAIL() << "expected the length error";
        } catch (const Exception &e) {
            EXPECT_STREQ(e.what(), "Stream read error: Invalid string length \"8");
        }
    }
    // Length equal to the whole buffer passes that check and fails in the read itself.
    {
        TSerializer s;
        // The check compares the length with the whole buffer, 7 against 7, and not with the 3
        // bytes still left. The read that follows then finds too little data and raises EReadError
        // with the shorter message.
        s.SetStream(hex("07000000616263"));
        TOneString r;
        try {
            s.ReadObject(&r);
            FAIL() << "no error";
        } catch (const EReadError &e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
    // Wide string: 2 x length counted in 64 bits, no wrap-around to a small number.
    {
        TSerializer s;
        // The length is 0x7fffffff. Twice that is 4294967294, which in 32 signed bits would be -2
        // and could slip past a check for too large a size.
        s.SetStream(hex("ffffff7f41004200"));
        TOneWide r;
        EXPECT_THROW(s.ReadObject(&r), Exception);
        // Setting a new stream starts again at position 0, so the same serializer can be used
        // after an error. The position of 4 checked below depends on this.
        s.SetStream(hex("0000008041004200")); // negative: empty
        s.ReadObject(&r);
        EXPECT_TRUE(r.W.isEmpty());
        EXPECT_EQ(s.Position(), 4);
    }
}

TEST(Serializer, DecodingACutRecordFailsAndKeepsWhatWasAssigned)
{
    TPairAB r;
    r.beta = 77;
    qsizetype used = 123;
    // Alpha takes the first five bytes and is assigned before the decoder reaches beta. Decoding
    // is not undone on failure, so the object ends up with a new Alpha and the old beta; a caller
    // that needs all or nothing has to discard it.
    const QByteArray bytes = hex("0100000071050000"); // beta is cut after three bytes
    EXPECT_FALSE(TSerializerObj().ReadObjectFromBuf(&r, bytes.constData(), bytes.size(), used));
    EXPECT_EQ(used, 123); // not set on failure
    EXPECT_EQ(r.Alpha, "q");
    EXPECT_EQ(r.beta, 77);
}

TEST(Serializer, WriteObjectToBufHonoursTheLimitExactly)
{
    TOneString r;
    r.S = "abc"; // 7 bytes
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    qsizetype len = -1;
    // The size is checked before anything is copied: with one byte too few, the buffer and len
    // both stay as they were.
    EXPECT_FALSE(TSerializerObj().WriteObjectToBuf(&r, buf, 6, len));
    EXPECT_EQ(len, -1);
    EXPECT_EQ(QByteArray(buf, 16), QByteArray(16, 'Z'));
    EXPECT_TRUE(TSerializerObj().WriteObjectToBuf(&r, buf, 7, len));
    EXPECT_EQ(len, 7);
    EXPECT_EQ(QByteArray(buf, 7), hex("03000000616263"));
    // The byte just behind the record must be untouched, so no terminator is added.
    EXPECT_EQ(buf[7], 'Z');
}

TEST(Serializer, NullAndFieldlessObjectsWriteNothing)
{
    TSerializer s;
    s.WriteObject(nullptr);
    TNoFields none;
    s.WriteObject(&none);
    EXPECT_TRUE(s.Stream().isEmpty());
    qsizetype used = -1;
    // Success with 0 bytes used is correct for a single object. A loop over a buffer has to check
    // for it, because the position does not advance.
    EXPECT_TRUE(TSerializerObj().ReadObjectFromBuf(&none, "abc", 3, used));
    EXPECT_EQ(used, 0);
}

TEST(Serializer, StreamCutInsideTheThirdRecordLeavesTwo)
{
    TCollectionOf<TPairAB, TCollectionEx> list;
    list.Add(); // an item that was there before stays
    // Each full record is nine bytes: length 1, one letter and a four-byte number. The third stops
    // after two bytes of its number, so 25 bytes are present in place of 27.
    QByteArray bytes = hex("01000000610100000001000000620200000001000000630300");
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Starting from position 5 would decode the wrong bytes, so the correct records below prove
    // the rewind.
    stream.seek(5); // the load rewinds
    EXPECT_FALSE(list.LoadFromStream(&stream));
    // The count is the item from before plus two whole records; the third, begun but not finished,
    // is removed.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1)->Alpha, "a");
    EXPECT_EQ(list.Items(2)->Alpha, "b");
    EXPECT_EQ(list.Items(2)->beta, 2);
}

TEST(Float80, BytesOfSpecialValues)
{
    using L = std::numeric_limits<long double>;
    struct Case
    {
        long double value;
        const char *bytes;
    };
    // A null bytes pointer means that only the round trip is checked for that value.
    std::vector<Case> cases = {
        {-0.0L, "00000000000000000080"},
        {L::infinity(), "0000000000000080ff7f"},
        {-L::infinity(), "0000000000000080ffff"},
        {1e-300L, nullptr},
        {123456789.125L, nullptr},
    };
    // Where long double has another format, such as that of double, these limits are other numbers
    // and the listed bytes would not match them.
    if (L::digits == 64 && L::max_exponent == 16384) {
        // The machine's long double is the 80-bit format itself: its extremes round-trip too.
        cases.push_back({L::max(), "fffffffffffffffffe7f"});
        cases.push_back({L::denorm_min(), "01000000000000000000"});
        cases.push_back({L::min(), "00000000000000800100"});
    }
    for (const Case &c : cases) {
        uchar out[Float80::Size];
        Float80::Encode(c.value, out);
        const QByteArray got(reinterpret_cast<const char *>(out), Float80::Size);
        if (c.bytes) {
            EXPECT_EQ(got.toHex(), QByteArray(c.bytes)) << double(c.value);
        }
        const long double back = Float80::Decode(out);
        EXPECT_EQ(back, c.value) << double(c.value);
        // The comparison above cannot tell -0.0 from 0.0, as they are equal, so the sign is
        // checked on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    uchar nan[Float80::Size];
    Float80::Encode(L::quiet_NaN(), nan);
    // NaN is not equal even to itself, so it cannot go through the loop above and needs isnan.
    EXPECT_TRUE(std::isnan(Float80::Decode(nan)));
}
