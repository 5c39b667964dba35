/*
 * Checks how a distribution file is read and written: a record of 51 fields, followed by two
 * pictures that each carry a length in front. The expected bytes are assembled from kFields by
 * Int32, Str and GoldenRecord, without using the encoder under test. StringValue and IntValue
 * supply the field values both for building those bytes and for checking a loaded object, so the
 * two sides cannot drift apart. Tests then either feed the bytes to TSoftDistribution or compare
 * them with what it produces, through memory or through a file in a scratch directory.
 */
#include "public/softdistribution.h"

#include "public/exception.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The fields in the order the file holds them, and whether each is a string (else int32).
struct FieldSpec
{
    const char *name;
    // Chooses the encoding, a length and bytes or a bare 4-byte number, and with it whether the
    // tests use Text and SetText or Ordinal and SetOrdinal. A wrong flag shifts every byte after
    // that field.
    bool isString;
};

// The order is the file layout itself, kept by hand and independent of the sorting in the class.
// Positions also feed IntValue, so moving an entry changes the expected numbers of the integers
// behind it.
const FieldSpec kFields[] = {
    {"AdminUpdateFile", true},
    {"ClientUpdateFile", true},
    {"CompanyName", true},
    {"CompHomepage", true},
    {"CompShortName", true},
    {"CustPayType", false},
    {"CustPayUrl", true},
    {"DataHost", true},
    {"DataHost2", true},
    {"DataPort", false},
    {"DataPort2", false},
    {"ImgCompTitleClassName", true},
    {"ImgSoftTitleClassName", true},
    {"ManageUpdateFile", true},
    {"SoftHelpUrl", true},
    {"SoftName", true},
    {"SoftStatement", true},
    {"TickHPort", false},
    {"TickHPort2", false},
    {"TickHPort3", false},
    {"TickHPort4", false},
    {"TickHPort5", false},
    {"TickPort", false},
    {"TickPort2", false},
    {"TickPort3", false},
    {"TickPort4", false},
    {"TickPort5", false},
    {"TradeHost", true},
    {"TradeHost2", true},
    {"TradeHost2B", true},
    {"TradeHost3", true},
    {"TradeHost3B", true},
    {"TradeHost4", true},
    {"TradeHost4B", true},
    {"TradeHost5", true},
    {"TradeHost5B", true},
    {"TradeHostB", true},
    {"TradeHostName", true},
    {"TradeHostName2", true},
    {"TradeHostName3", true},
    {"TradeHostName4", true},
    {"TradeHostName5", true},
    {"TradePort", false},
    {"TradePort2", false},
    {"TradePort3", false},
    {"TradePort4", false},
    {"TradePort5", false},
    {"UpdateHost", true},
    {"UpdatePort", false},
    {"UserRegType", false},
    {"UserRegUrl", true},
};

// Writes the low byte first whatever the byte order of the machine: 7005 is 0x1B5D and gives 5D 1B
// 00 00. The explicit size of 4 keeps the zero bytes, at which a plain C string would end.
QByteArray Int32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// Serves record strings and pictures alike, as both use the same form. "abc" becomes 03 00 00 00
// 61 62 63, and an empty value is four zero bytes, not nothing.
QByteArray Str(const QByteArray &s)
{
    return Int32(static_cast<qint32>(s.size())) + s;
}

// A value per field that tells the fields apart; the two class names can be chosen.
QByteArray StringValue(const char *name, const QByteArray &softClass, const QByteArray &compClass)
{
    const QByteArray n(name);
    if (n == "ImgSoftTitleClassName")
        return softClass;
    // The two class names decide how the pictures behind the record are treated, so they come from
    // the caller instead of getting a "v:" text, which would name an unknown format.
    if (n == "ImgCompTitleClassName")
        return compClass;
    if (n == "SoftName")
        return "\xce\xc4\xbb\xaa\xbd\xbb\xd2\xd7"; // GBK text stays as bytes
    return "v:" + n;
}

// Ties the value to the position, so two exchanged integers are noticed: CustPayType at index 5
// holds 7005, DataPort at index 9 holds 7009.
qint32 IntValue(int index)
{
    return 7000 + index;
}

// The record written by hand from the layout: each field in the order above.
QByteArray GoldenRecord(const QByteArray &softClass = {}, const QByteArray &compClass = {})
{
    // Holds the record alone. A complete file also needs the two picture lengths, which callers
    // append themselves, even when both are zero.
    QByteArray out;
    for (int i = 0; i < int(std::size(kFields)); ++i)
        out += kFields[i].isString ? Str(StringValue(kFields[i].name, softClass, compClass)) : Int32(IntValue(i));
    return out;
}

// Looks fields up by name, so it tests the loaded values and not their order. A failed ASSERT
// leaves this helper but not the test that called it.
void ExpectGoldenFields(const TSoftDistribution &d)
{
    const TRecordFields &fields = *d.Fields();
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        const TRecordField *f = fields.Find(kFields[i].name);
        ASSERT_NE(f, nullptr) << kFields[i].name;
        if (kFields[i].isString) {
            // The class names differ from test to test, so they are left out here and checked
            // through the pictures where they matter.
            if (QByteArray(kFields[i].name).startsWith("Img"))
                continue;
            EXPECT_EQ(f->Text(d), StringValue(kFields[i].name, {}, {})) << kFields[i].name;
        } else {
            EXPECT_EQ(f->Ordinal(d), IntValue(i)) << kFields[i].name;
        }
    }
}

// Replaces Distribution.dst in the scratch directory, truncating it so that no tail of a longer
// earlier file remains. The result is the argument handed back, not data read from the disk.
QByteArray WriteAndRead(const vlmtest::ScratchDir &dir, const QByteArray &bytes)
{
    QFile f(dir.file(QStringLiteral("Distribution.dst")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    return bytes;
}

TEST(SoftDistribution, FiftyOneFieldsInFileOrder)
{
    const TSoftDistribution d;
    const TRecordFields &fields = *d.Fields();
    // Has to hold before the loop, which indexes the table and kFields up to position 50.
    ASSERT_EQ(fields.Count(), 51);
    for (int i = 0; i < 51; ++i)
        EXPECT_STREQ(fields[i].Name, kFields[i].name) << "position " << i + 1;
    EXPECT_STREQ(fields[29].Name, "TradeHost2B");
    EXPECT_STREQ(fields[36].Name, "TradeHostB");
}

TEST(SoftDistribution, EncodesEveryFieldAtItsPlace)
{
    TSoftDistribution d;
    const TRecordFields &fields = *d.Fields();
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        // Values are set by name while Encode writes by position, so a field that sorts to the
        // wrong place puts its distinct value at the wrong offset.
        const TRecordField *f = fields.Find(kFields[i].name);
        ASSERT_NE(f, nullptr);
        if (kFields[i].isString)
            f->SetText(d, StringValue(kFields[i].name, "TGIFImage", "TJPEGImage"));
        else
            f->SetOrdinal(d, IntValue(i));
    }
    EXPECT_EQ(d.Encode(), GoldenRecord("TGIFImage", "TJPEGImage"));
}

TEST(SoftDistribution, FileWithoutPicturesLoads)
{
    vlmtest::ScratchDir dir;
    // A file without pictures still carries both lengths as zeros; leaving them out is an error,
    // as the table of bad files shows.
    WriteAndRead(dir, GoldenRecord() + Int32(0) + Int32(0));
    TSoftDistribution d;
    d.LoadFromFile(dir.file(QStringLiteral("Distribution.dst")));
    ExpectGoldenFields(d);
    EXPECT_TRUE(d.ImgSoftTitle.IsEmpty());
    EXPECT_TRUE(d.ImgCompTitle.IsEmpty());
}

TEST(SoftDistribution, WrittenFileIsReadBackByteForByte)
{
    vlmtest::ScratchDir dir;
    const QByteArray gif("GIF89a-first-picture-bytes");
    // The explicit size is needed because of the NUL inside the literal; without it the array
    // would end after the 12 bytes before it, and the test would miss pictures cut at a zero byte.
    const QByteArray jpeg("\xff\xd8\xff\xe0-second-\x00-picture\xff\xd9", 24);
    const QByteArray file = GoldenRecord("TGIFImage", "TJPEGImage") + Str(gif) + Str(jpeg);
    WriteAndRead(dir, file);

    TSoftDistribution d;
    d.LoadFromFile(dir.file(QStringLiteral("Distribution.dst")));
    ExpectGoldenFields(d);
    EXPECT_EQ(d.ImgSoftTitle.Format, TDistPicture::TFormat::Gif);
    EXPECT_EQ(d.ImgSoftTitle.Data, gif);
    EXPECT_EQ(d.ImgCompTitle.Format, TDistPicture::TFormat::Jpeg);
    EXPECT_EQ(d.ImgCompTitle.Data, jpeg);

    const QString copy = dir.file(QStringLiteral("copy.dst"));
    // Saves under another name, so that the comparison reads what was written now and not the
    // source file.
    d.SaveToFile(copy);
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file);
    EXPECT_EQ(d.SaveToBytes(), file);
}

TEST(SoftDistribution, ClassNamesChooseTheFormat)
{
    const struct
    {
        const char *name;
        TDistPicture::TFormat format;
    } cases[] = {
        {"TGIFImage", TDistPicture::TFormat::Gif},   {"tjpegimage", TDistPicture::TFormat::Jpeg},
        {"TJPEGIMAGE", TDistPicture::TFormat::Jpeg}, {"TBitmap", TDistPicture::TFormat::Bitmap},
        {"TPngImage", TDistPicture::TFormat::Png},   {"", TDistPicture::TFormat::None},
        {"TMetafile", TDistPicture::TFormat::None},  {"TJPEGImage ", TDistPicture::TFormat::None},
    };
    // A class name is matched as a whole but without regard to case: "tjpegimage" is known, while
    // "TJPEGImage " with its trailing space gives None.
    for (const auto &c : cases)
        EXPECT_EQ(TDistPicture::FormatOfClassName(c.name), c.format) << c.name;

    TSoftDistribution d;
    // The data is no real JPEG, yet the format comes out as Jpeg: it follows from the class name,
    // not from the picture's bytes.
    d.LoadFromBytes(GoldenRecord("tjpegimage", "") + Str("jpeg bytes") + Int32(0));
    EXPECT_EQ(d.ImgSoftTitle.Format, TDistPicture::TFormat::Jpeg);
    EXPECT_EQ(d.ImgSoftTitle.Data, QByteArray("jpeg bytes"));
}

TEST(SoftDistribution, PictureOfUnknownFormatIsSkipped)
{
    const QByteArray skipped(500, 'x');
    const QByteArray second("BM-second");
    TSoftDistribution d;
    // The reader must step over the 500 unknown bytes by their length. Otherwise it would take the
    // second length from the middle of them and never reach "BM-second".
    d.LoadFromBytes(GoldenRecord("TIcon", "TBitmap") + Str(skipped) + Str(second));
    EXPECT_TRUE(d.ImgSoftTitle.IsEmpty());
    EXPECT_EQ(d.ImgSoftTitle.Format, TDistPicture::TFormat::None);
    EXPECT_EQ(d.ImgCompTitle.Data, second);
    // The skipped picture is not written again.
    EXPECT_EQ(d.SaveToBytes(), GoldenRecord("TIcon", "TBitmap") + Int32(0) + Str(second));
}

TEST(SoftDistribution, BadFilesGiveClearErrorsAndChangeNothing)
{
    const QByteArray record = GoldenRecord("TGIFImage", "TBitmap");
    const QByteArray whole = record + Str("gif-data") + Str("bmp-data");
    const qsizetype r = record.size();
    // The cuts are counted from the record's end r: the first length takes r to r + 4 and its 8
    // bytes end at r + 12, where the second length starts. Cutting at r + 4 + 3 therefore leaves 3
    // of the 8 announced bytes.
    const struct
    {
        const char *what;
        QByteArray data;
        const char *message;
    } cases[] = {
        {"empty file", QByteArray(), "cannot be decoded"},
        {"cut inside the record", whole.left(10), "cannot be decoded"},
        {"cut just before the end of the record", whole.left(r - 1), "cannot be decoded"},
        {"no first length", whole.left(r), "ends before the length of the first picture"},
        {"cut inside the first length", whole.left(r + 2), "ends before the length of the first picture"},
        {"cut inside the first picture", whole.left(r + 4 + 3), "first picture announces 8 bytes but only 3 remain"},
        {"no second length", whole.left(r + 12), "ends before the length of the second picture"},
        {"cut inside the second picture", whole.left(whole.size() - 1), "second picture announces 8 bytes but only 7"},
        {"negative length", record + Int32(-5), "invalid length -5"},
        {"huge length", record + Int32(0x7fffffff) + "abc", "announces 2147483647 bytes"},
        {"record beyond 8192 bytes", QByteArray(), "first 8192 bytes"},
    };
    for (const auto &c : cases) {
        QByteArray data = c.data;
        if (QByteArray(c.what) == "record beyond 8192 bytes") {
            TSoftDistribution big;
            // 9000 bytes of text and 51 times 4 bytes make 9204, past the 8192 in which the record
            // has to end.
            big.SoftStatement = QByteArray(9000, 's');
            data = big.Encode() + Int32(0) + Int32(0);
        }
        TSoftDistribution d;
        // A marker set before loading. It must survive even the cut in the second picture, where
        // the record and the first picture were already readable, so nothing may be assigned until
        // the whole file is accepted.
        d.SoftName = "kept";
        try {
            d.LoadFromBytes(data);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1StringView(c.message)))
                << c.what << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(d.SoftName, QByteArray("kept")) << c.what;
        EXPECT_TRUE(d.ImgSoftTitle.IsEmpty()) << c.what;
    }
}

TEST(SoftDistribution, FileErrorsNameTheFile)
{
    vlmtest::ScratchDir dir;
    const QString missing = dir.file(QStringLiteral("Distribution.dst"));
    TSoftDistribution d;
    EXPECT_THROW(d.LoadFromFile(missing), EFileError);
    QString error;
    // The overload with an error text reports by its return value what the other one throws.
    EXPECT_FALSE(d.LoadFromFile(missing, error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();

    // Thirty bytes end inside the second field: 21 go to the first, 4 to the next length, leaving
    // 5 of 18 text bytes. This time the file opens but its content fails, and the message must
    // still name it.
    WriteAndRead(dir, GoldenRecord().left(30));
    EXPECT_FALSE(d.LoadFromFile(missing, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Distribution.dst"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be decoded"))) << error.toStdString();

    WriteAndRead(dir, GoldenRecord() + Int32(0) + Int32(0));
    // The same object loads normally after the failures before it.
    EXPECT_TRUE(d.LoadFromFile(missing, error));
    ExpectGoldenFields(d);
}

TEST(SoftDistribution, ARecordTooLargeForTheFileIsNotWritten)
{
    TSoftDistribution d;
    d.SoftStatement = QByteArray(8192, 's');
    EXPECT_THROW(d.SaveToBytes(), Exception);
    vlmtest::ScratchDir dir;
    EXPECT_THROW(d.SaveToFile(dir.file(QStringLiteral("Distribution.dst"))), Exception);
    // The size has to be checked before the file is created, or a refused save would leave an
    // empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Distribution.dst"))));

    // 8192 bytes exactly still fit: 51 fields take 4 bytes each before the statement's text.
    d.SoftStatement = QByteArray(8192 - 51 * 4, 's');
    TSoftDistribution back;
    back.LoadFromBytes(d.SaveToBytes());
    EXPECT_EQ(back.SoftStatement, d.SoftStatement);
}

} // namespace
