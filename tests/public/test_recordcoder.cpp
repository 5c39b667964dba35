// A record class's compiled coder against the table-driven steps of the same field table: the
// same bytes, the same decoded values and the same failures at the same places, on many records
// full of awkward values and on every cut and many corruptions of their bytes.
#include "public/collectionex.h"
#include "public/recordlayout.h"
#include "public/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// High needs more than one byte (0x1FF is 511), so a coder that kept only the low byte of a tone
// would write different bytes for it.
enum class TTone : quint16 { Low, Mid, High = 0x1FF };

// Every kind of field, declared out of name order.
class TMixed final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray zText;
    qint32 Count = 0;
    qint8 i8 = 0;
    quint16 u16 = 0;
    qint64 Big = 0;
    bool On = false;
    TTone Tone = TTone::Low;
    double When = 0;
    float Ratio = 0;
    double Price = 0;
    long double Ext = 0;
    double Whole = 0;
    double Money = 0;
    QString Wide;
    QByteArray Short;
    char Letter = 0;
    int Hidden = 0;
    QByteArray aText;
    quint32 u32 = 0;
    double Price2 = 0;
};
// The kind comes from the table and not from the C++ type alone: When, Whole, Money and Price are
// all double, yet only Price takes the default kind.
VLM_DEFINE_FIELDS(TMixed, TCollectionItemEx, VLM_FIELD(zText), VLM_FIELD(Count), VLM_FIELD(i8), VLM_FIELD(u16),
                  VLM_FIELD(Big), VLM_FIELD(On), VLM_FIELD(Tone), VLM_FIELD_AS(When, DateTime), VLM_FIELD(Ratio),
                  VLM_FIELD(Price), VLM_FIELD(Ext), VLM_FIELD_AS(Whole, Comp), VLM_FIELD_AS(Money, Currency),
                  VLM_FIELD(Wide), VLM_FIELD_AS(Short, ShortString), VLM_FIELD(Letter), VLM_FIELD_AS(Hidden, Unencoded),
                  VLM_FIELD(aText), VLM_FIELD(u32), VLM_FIELD(Price2))

template <class T> T pick(std::mt19937 &rng, std::initializer_list<T> values)
{
    // The distribution includes both ends, hence size() - 1: four values give an index from 0 to
    // 3. The list must not be empty, as the subtraction would wrap round.
    return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
}

QByteArray someBytes(std::mt19937 &rng)
{
    switch (rng() % 5) {
    case 0: return {};
    case 1: return QByteArray("\xD6\xD0\xCE\xC4"); // GBK text
    // The explicit length keeps the zero byte and the b after it; without it the text would end at
    // the zero.
    case 2: return QByteArray("a\0b", 3);
    // Lengths run from 0 to 399, so some do not fit in one byte.
    case 3: return QByteArray(int(rng() % 400), char(rng()));
    default: return QByteArray::number(quint64(rng()));
    }
}

TMixed randomRecord(std::mt19937 &rng)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    TMixed r;
    r.zText = someBytes(rng);
    r.aText = someBytes(rng);
    r.Count = pick<qint32>(rng, {0, -1, std::numeric_limits<qint32>::min(), qint32(rng())});
    r.i8 = qint8(rng());
    r.u16 = quint16(rng());
    // The generator gives 32 bits, and the shift by 20 makes values of up to 52 bits, so the upper
    // half of the field is used too.
    r.Big = pick<qint64>(rng, {0, -1, std::numeric_limits<qint64>::max(), qint64(rng()) << 20});
    r.On = rng() % 2;
    r.Tone = pick(rng, {TTone::Low, TTone::Mid, TTone::High});
    r.When = pick(rng, {0.0, 45000.75, -1.5, nan});
    r.Ratio = pick(rng, {0.0f, -0.0f, 1.5f, float(inf)});
    r.Price = pick(rng, {1.08765, -0.0, 1e-300, inf, nan});
    r.Price2 = double(rng()) / 7.0;
    r.Ext = pick(rng, {0.0L, 1.0L / 3.0L, -2.5L, (long double)inf});
    // 2.5 and -2.5 lie halfway between whole numbers, where ways of rounding differ (2 or 3), and
    // 1e30 is beyond any 64-bit integer.
    r.Whole = pick(rng, {2.5, -2.5, 1e30, nan, 7.0});
    // 0.03125 and -0.09375 are exact in binary and lie halfway between two values of four
    // decimals, such as 0.0312 and 0.0313.
    r.Money = pick(rng, {0.03125, -0.09375, 123.4567, 1e300});
    r.Wide = pick(rng, {QString(), QStringLiteral("a\u4e2d"), QString(int(rng() % 50), QChar(0x6587))});
    // These last three are the same in every record; state() appends them to the encoded bytes, so
    // a coder that alone altered one would be noticed.
    r.Short = "never written";
    r.Letter = 'L';
    r.Hidden = 42;
    return r;
}

// What a decode left in a record, unencoded fields included.
QByteArray state(const TRecordLayout &steps, const TMixed &r)
{
    // Records are compared by their bytes because a NaN never equals itself and -0.0 equals 0.0.
    // The buffer starts uninitialized, so Write must fill all of EncodedSize.
    QByteArray bytes(steps.EncodedSize(r), Qt::Uninitialized);
    steps.Write(r, bytes.data());
    return bytes + '|' + r.Short + '|' + r.Letter + '|' + QByteArray::number(r.Hidden);
}

TEST(RecordCoder, CompiledCoderWritesWhatTheStepsWrite)
{
    ASSERT_NE(TMixed::StaticFields().Coder().Write, nullptr);
    const TMixed sample;
    const TRecordLayout &compiled = TRecordLayout::Of(sample);
    // The table-driven side: the same field table, but built here with false instead of being
    // taken from Of().
    const TRecordLayout steps(TMixed::StaticFields(), sample, false);
    std::mt19937 rng(23);
    for (int i = 0; i < 300; ++i) {
        const TMixed r = randomRecord(rng);
        const qsizetype n = steps.EncodedSize(r);
        ASSERT_EQ(compiled.EncodedSize(r), n);
        // Eight spare bytes follow each record. A write past n would change a Z: the check of the
        // right end finds it in a, and the comparison of the whole buffers finds it in b.
        QByteArray a(n + 8, 'Z'), b(n + 8, 'Z');
        EXPECT_EQ(compiled.Write(r, a.data()), a.data() + n);
        EXPECT_EQ(steps.Write(r, b.data()), b.data() + n);
        ASSERT_EQ(a.toHex(), b.toHex()) << "record " << i;
        EXPECT_EQ(a.right(8), QByteArray(8, 'Z'));
        EXPECT_EQ(r.Encode(), a.left(n));
    }
}

TEST(RecordCoder, CompiledCoderReadsWhatTheStepsReadAndFailsWhereTheyFail)
{
    const TMixed sample;
    const TRecordLayout &compiled = TRecordLayout::Of(sample);
    const TRecordLayout steps(TMixed::StaticFields(), sample, false);
    std::mt19937 rng(101);
    int failures = 0, lengthErrors = 0;
    for (int i = 0; i < 40; ++i) {
        const TMixed source = randomRecord(rng);
        const QByteArray bytes = source.Encode();
        // Every cut of the bytes, and the whole bytes with one to three bytes changed.
        std::vector<QByteArray> inputs;
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
            inputs.push_back(bytes.left(cut));
        // The inner loop draws its limit anew on each pass: the first change is certain, a second
        // follows in two cases of three, and a third then in one of three. Writing to bad detaches
        // it, so bytes stays whole for the next round.
        for (int k = 0; k < 60; ++k) {
            QByteArray bad = bytes;
            for (int j = 0; j <= int(rng() % 3); ++j)
                bad[qsizetype(rng() % quint32(bad.size()))] = char(pick<int>(rng, {0xFF, 0x7F, 0x80, 0, int(rng())}));
            inputs.push_back(bad);
        }
        for (const QByteArray &in : inputs) {
            // Both start from a record that holds values, strings included.
            TMixed a = randomRecord(rng);
            // The copy shares its string buffers with a, so a Read that wrote into a shared buffer
            // would spoil the other record as well.
            TMixed b = a;
            qsizetype pa = 0, pb = 0;
            const TRecordReadResult ra = compiled.Read(a, in.constData(), in.size(), pa);
            const TRecordReadResult rb = steps.Read(b, in.constData(), in.size(), pb);
            ASSERT_EQ(int(ra.Status), int(rb.Status)) << "record " << i << " input " << in.toHex().constData();
            ASSERT_EQ(ra.Length, rb.Length);
            ASSERT_EQ(pa, pb);
            // Compared after failures too: what was decoded before the failing field must also
            // agree.
            ASSERT_EQ(state(steps, a).toHex(), state(steps, b).toHex());
            failures += ra.Status != TRecordReadStatus::Ok;
            lengthErrors += ra.Status == TRecordReadStatus::LengthError;
        }
    }
    // The inputs did reach both kinds of failure.
    EXPECT_GT(failures, 1000);
    EXPECT_GT(lengthErrors, 20);
}

TEST(RecordCoder, DecodingOverHeldStringsLeavesTheirCopiesAlone)
{
    struct Case
    {
        QByteArray held;
        QByteArray next;
    };
    const Case cases[] = {
        {"a text longer than the next one", "short"},
        {"tiny", "a text longer than the one held"},
        {"gone", ""},
    };
    for (const Case &c : cases) {
        TMixed r;
        r.aText = c.held;
        r.Wide = QString::fromLatin1(c.held);
        // This copy shares its buffer with r.aText, so the decode must not write into that buffer
        // in place; the checks on copy and wideCopy below would show it.
        const QByteArray copy = r.aText;
        const QString wideCopy = r.Wide;
        TMixed source;
        source.aText = c.next;
        source.Wide = QString::fromLatin1(c.next);
        ASSERT_TRUE(r.Decode(source.Encode()));
        EXPECT_EQ(r.aText, c.next);
        EXPECT_EQ(r.Wide, QString::fromLatin1(c.next));
        EXPECT_EQ(copy, c.held);
        EXPECT_EQ(wideCopy, QString::fromLatin1(c.held));
        // Once more into the strings the record now owns alone.
        source.aText = "again";
        // In the second case five characters replace 31, so an end mark left at the old place
        // would make strlen count stale text.
        ASSERT_TRUE(r.Decode(source.Encode()));
        EXPECT_EQ(r.aText, "again");
        EXPECT_EQ(std::strlen(r.aText.constData()), 5u); // still ends where it should
    }
}

} // namespace
