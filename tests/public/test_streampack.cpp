/*
 * Exercises PackStream and UnpackStream, which both replace the contents of the byte array they
 * are given. The packed form is a 4-byte little-endian unpacked size followed by a zlib stream.
 * Packing reports a size ratio, or -1 for empty input; unpacking returns success or failure, with
 * an optional error text. Besides round trips, hand-made streams pin the format, and damaged ones
 * must be refused without changing the array or disturbing a later call.
 */
#include "public/streampack.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The decoder gets one string even where callers split the digits over several literals, one per
// part of the stream, since adjacent literals are joined.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

TEST(PackStream, LayoutIsSizeThenZlibStream)
{
    QByteArray s("abc");
    const double ratio = PackStream(s);
    ASSERT_GT(ratio, 0);
    // The ratio is packed size over original size, so it exceeds 1 for tiny input: size field,
    // zlib header and check sum alone take 10 bytes against 3.
    EXPECT_DOUBLE_EQ(ratio, s.size() / 3.0);
    EXPECT_EQ(s.left(4), Hex("03000000"));  // unpacked size, little-endian
    EXPECT_EQ(s.mid(4, 2), Hex("789c"));    // zlib header, default level
    EXPECT_EQ(s.right(4), Hex("024d0127")); // Adler-32 of "abc", big-endian
}

TEST(PackStream, EmptyStreamReturnsMinusOneAndWritesNothing)
{
    QByteArray s;
    EXPECT_EQ(PackStream(s), -1.0);
    EXPECT_TRUE(s.isEmpty());
}

TEST(PackStream, RoundTripAtEveryLevel)
{
    QByteArray random(100000, Qt::Uninitialized);
    // A fixed seed makes a failure repeatable. Random bytes cover data that hardly shrinks, next
    // to a long run that shrinks greatly.
    QRandomGenerator gen(7);
    for (char &c : random)
        c = static_cast<char>(gen.bounded(256));
    const QByteArray payloads[] = {QByteArray("x"), QByteArray(300000, 'q'), random, QByteArray("\0\0\x01\xff", 4)};
    for (PackLevel level : {PackLevel::None, PackLevel::Fastest, PackLevel::Default, PackLevel::Max}) {
        for (const QByteArray &p : payloads) {
            // Works on a copy, because packing and unpacking overwrite the array and the original
            // is needed for the comparison.
            QByteArray s = p;
            ASSERT_GT(PackStream(s, level), 0);
            QString error;
            ASSERT_TRUE(UnpackStream(s, &error)) << error.toStdString();
            EXPECT_EQ(s, p);
        }
    }
}

TEST(UnpackStream, ReadsHandMadeStoredStreams)
{
    // zlib header 78 01, one final stored block (LEN, ~LEN), then the Adler-32.
    QByteArray s = Hex("03000000"
                       "7801"
                       "01"
                       "0300"
                       "fcff"
                       "616263"
                       "024d0127");
    ASSERT_TRUE(UnpackStream(s));
    EXPECT_EQ(s, QByteArray("abc"));

    // PackStream writes nothing for empty input, yet a stream that unpacks to nothing is valid
    // here. Its check sum is 1, the value Adler-32 starts from.
    QByteArray empty = Hex("00000000"
                           "7801"
                           "01"
                           "0000"
                           "ffff"
                           "00000001");
    ASSERT_TRUE(UnpackStream(empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(UnpackStream, RefusesBadDataAndLeavesItAlone)
{
    const QByteArray body = Hex("7801"
                                "01"
                                "0300"
                                "fcff"
                                "616263"
                                "024d0127");
    // The sizes are little-endian: 01 00 00 04 is 0x04000001, one byte over 64 MiB, while 00 00 00
    // 03 is 0x03000000 and stays below that cap, so the cap alone would not refuse it. The header
    // 78 02 fails because zlib requires those two bytes, read as a big-endian number, to be a
    // multiple of 31: 0x7801 is, 0x7802 is not.
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"no size field", Hex("0300")},
        {"size field only", Hex("03000000")},
        {"announces more than it holds", Hex("04000000") + body},
        {"announces less than it holds", Hex("02000000") + body},
        {"announces zero but holds three", Hex("00000000") + body},
        {"size above the cap", Hex("01000004") + body},        // 64 MiB + 1
        {"huge size for a few bytes", Hex("00000003") + body}, // 48 MiB from 14 bytes
        {"all ones", Hex("ffffffff") + body},
        {"bad check sum",
         Hex("03000000"
             "7801"
             "01"
             "0300"
             "fcff"
             "616263"
             "024d0128")},
        {"bad header",
         Hex("03000000"
             "7802"
             "01"
             "0300"
             "fcff"
             "616263"
             "024d0127")},
        {"stream cut short",
         Hex("03000000"
             "7801"
             "01"
             "0300"
             "fcff"
             "6162")},
        {"no stream at all", Hex("05000000") + QByteArray("hello")},
    };
    for (const auto &c : cases) {
        QByteArray s = c.data;
        QString error;
        EXPECT_FALSE(UnpackStream(s, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(s, c.data) << c.what;
    }
}

TEST(UnpackStream, AFailureInTheMiddleOfAStreamLeavesNothingForTheNext)
{
    // Each of these stops the unpacker part way through a stream; the message after it must
    // unpack whole all the same, as must one after a success.
    const QByteArray body = Hex("7801"
                                "01"
                                "0300"
                                "fcff"
                                "616263"
                                "024d0127");
    const QByteArray bad[] = {
        Hex("02000000") + body, // more than announced
        Hex("03000000"
            "7801"
            "01"
            "0300"
            "fcff"
            "616263"
            "024d0128"), // bad check sum
        Hex("03000000"
            "7801"
            "01"
            "0300"
            "fcff"
            "6162"), // cut short
        Hex("03000000"
            "7802"
            "01"
            "0300"
            "fcff"
            "616263"
            "024d0127"),        // bad header
        Hex("03000000") + body, // a good one
    };
    QByteArray payload(5000, Qt::Uninitialized);
    // The pattern repeats after 251 bytes, so it compresses well, while a wrong offset within a
    // period still shows.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 % 251);
    QByteArray packed = payload;
    ASSERT_GT(PackStream(packed), 0);
    for (const QByteArray &b : bad) {
        QByteArray first = b;
        // The result is ignored because the last entry is a valid stream and succeeds; what counts
        // is the unpacking that follows.
        UnpackStream(first);
        QByteArray next = packed;
        QString error;
        ASSERT_TRUE(UnpackStream(next, &error)) << error.toStdString();
        EXPECT_EQ(next, payload);
    }
}

TEST(UnpackStream, AcceptsTheLargestAllowedSize)
{
    // The limit itself is allowed, one byte more is not. A single repeated letter also gives an
    // extreme ratio, so a check of announced size against packed size must not reject honest data.
    QByteArray big(kMaxUnpackedSize, 'z');
    const QByteArray copy = big;
    ASSERT_GT(PackStream(big), 0);
    ASSERT_TRUE(UnpackStream(big));
    EXPECT_EQ(big, copy);
}

} // namespace
