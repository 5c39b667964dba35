// The ini reader and writer, and filling published fields from an ini section.
#include "public/exception.h"
#include "public/inifile.h"
#include "public/iniserializer.h"
#include "public/publishedobject.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The bytes are written as given, without text mode, so line ends and GBK bytes reach the reader
// unchanged. The file is closed when f goes out of scope, before the caller opens the returned
// path.
QString writeFile(const vlmtest::ScratchDir &dir, const char *name, const QByteArray &text)
{
    const QString path = dir.file(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// An ini with no file behind it: the name is empty and the text is set directly. The braces in
// QString{} matter, since with round brackets the line would declare a function.
TIniFile fromText(const QByteArray &text)
{
    TIniFile ini(QString{});
    ini.SetText(text);
    return ini;
}

} // namespace

TEST(IniFile, ReadsNamesWithoutCaseAndTrimsValues)
{
    // GBK bytes in names and values: "用户" = d3 c3 bb a7, a trail byte 0x5d (']') inside a name.
    const QByteArray text = "; comment=not a key\r\n"
                            "[userConfig]\r\n"
                            "  lastuser =  Zhang San  \r\n"
                            "Quoted=\"  padded  \"\r\n"
                            "Single='x'\r\n"
                            "Lone=\"\r\n"
                            "lastuser=second wins not\r\n"
                            "\xd3\xc3\xbb\xa7=\xd5\xc5\xc8\xfd\n"
                            "Empty=\n"
                            "[ \xb0\x5d ]\n"
                            "k=v\n";
    const TIniFile ini = fromText(text);
    // lastuser stands twice in the section: reading gives the first entry, while ReadSection below
    // lists both.
    EXPECT_EQ(ini.ReadString("USERCONFIG", "LastUser", "d"), "Zhang San");
    // A pair of quotes is taken off and the blanks inside it stay. The lone quote further down has
    // no partner and is kept as the value.
    EXPECT_EQ(ini.ReadString("userConfig", "Quoted", "d"), "  padded  ");
    EXPECT_EQ(ini.ReadString("userConfig", "Single", "d"), "x");
    EXPECT_EQ(ini.ReadString("userConfig", "Lone", "d"), "\"");
    EXPECT_EQ(ini.ReadString("userConfig", "\xd3\xc3\xbb\xa7", "d"), "\xd5\xc5\xc8\xfd");
    // A key with an empty value is present, so it gives the empty text. The default is for a
    // missing key or section.
    EXPECT_EQ(ini.ReadString("userConfig", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("userConfig", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("nosection", "lastuser", "d"), "d");
    // The header is "[ \xb0\x5d ]". The 0x5d inside the name must not end it, and the blanks
    // around the name are dropped.
    EXPECT_EQ(ini.ReadString("\xb0\x5d", "K", "d"), "v");
    EXPECT_FALSE(ini.ValueExists("userConfig", "comment"));
    EXPECT_EQ(ini.ReadSections(), (QByteArrayList{"userConfig", "\xb0\x5d"}));
    EXPECT_EQ(ini.ReadSection("userconfig"),
              (QByteArrayList{"lastuser", "Quoted", "Single", "Lone", "lastuser", "\xd3\xc3\xbb\xa7", "Empty"}));
}

TEST(IniFile, IntegerForms)
{
    struct Case
    {
        const char *value;
        int expected;
    };
    // 99 is the default handed to ReadInteger, so it marks a text that was turned down. The whole
    // text must be a number: "12abc" gives 99, not 12.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1}, // a hexadecimal bit pattern
        {"2147483647", 2147483647},
        {"2147483648", 99}, // does not fit: the default
        {"-2147483648", -2147483647 - 1},
        {"12abc", 99},
        {"1.5", 99},
        {"", 99},
        {"$", 99},
        {"0x", 99},
        {"abc", 99},
        {"$1G", 99},
    };
    for (const Case &c : cases) {
        const TIniFile ini = fromText(QByteArray("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("s", "k", 99), c.expected) << c.value;
    }
    const TIniFile wide = fromText("[s]\na=9223372036854775807\nb=-9223372036854775808\nc=9223372036854775808\n"
                                   "d=$7FFFFFFFFFFFFFFF\ne=$10000000000000000\nf=$8000000000000000\n"
                                   "g=-$8000000000000000\nh=$FFFFFFFFFFFFFFFF\ni=$80000000000000000\n");
    // Both decimal limits are read exactly, and one more than the largest gives the default 3.
    EXPECT_EQ(wide.ReadInt64("s", "a", 0), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(wide.ReadInt64("s", "b", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(wide.ReadInt64("s", "c", 3), 3);
    EXPECT_EQ(wide.ReadInt64("s", "d", 0), Q_INT64_C(9223372036854775807));
    // 1 and sixteen zeros in hexadecimal is 2^64, one more than 64 bits can hold.
    EXPECT_EQ(wide.ReadInt64("s", "e", 3), 3);
    EXPECT_EQ(wide.ReadInt64("s", "f", 0), std::numeric_limits<qint64>::min());
    // The pattern is already the smallest value, and negating that in 64 bits gives the same value
    // again.
    EXPECT_EQ(wide.ReadInt64("s", "g", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(wide.ReadInt64("s", "h", 0), -1);
    EXPECT_EQ(wide.ReadInt64("s", "i", 3), 3); // a seventeenth digit after the top bit
}

TEST(IniFile, BooleansAndFloats)
{
    const TIniFile ini = fromText("[Client]\nDebug=1\nOff=0\nTwo=2\nWord=true\nF=1.25\nBad=1,5\nNeg=-3e2\n");
    EXPECT_TRUE(ini.ReadBool("client", "debug", false));
    EXPECT_FALSE(ini.ReadBool("Client", "Off", true));
    EXPECT_TRUE(ini.ReadBool("Client", "Two", false));
    EXPECT_TRUE(ini.ReadBool("Client", "Word", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("Client", "Word", false));
    EXPECT_FALSE(ini.ReadBool("Client", "missing", false));
    EXPECT_EQ(ini.ReadFloat("Client", "F", 0), 1.25);
    EXPECT_EQ(ini.ReadFloat("Client", "Bad", 7), 7); // "." is the only decimal separator
    // The exponent form is read too: -3e2 is -3 times 100.
    EXPECT_EQ(ini.ReadFloat("Client", "Neg", 0), -300);
}

TEST(IniFile, WritingKeepsOrderCommentsAndUntouchedLines)
{
    vlmtest::ScratchDir dir;
    const QString path = writeFile(
        dir, "user.cfg", "; kept\n[userConfig]\nlastuser = old   \nLastNet=1\n\n[NetSetting]\nFirewallPort=1080\n");
    TIniFile ini(path);
    ini.WriteString("USERCONFIG", "LASTUSER", "\xd5\xc5"); // existing key, other case: keeps its name
    ini.WriteInteger("userConfig", "LastServer", 2);       // new key after the last key
    ini.WriteBool("NetSetting", "savepassword", true);
    ini.WriteFloat("Other", "Rate", 0.5); // new section at the end
    ASSERT_TRUE(ini.UpdateFile());
    // The file had bare line feeds and comes back with CR LF. The changed line loses the blanks
    // around its = sign, and LastServer goes in before the blank line that ends the section, not
    // after it.
    EXPECT_EQ(vlmtest::ReadFile(path),
              QByteArray("; kept\r\n[userConfig]\r\nlastuser=\xd5\xc5\r\nLastNet=1\r\nLastServer=2\r\n\r\n"
                         "[NetSetting]\r\nFirewallPort=1080\r\nsavepassword=1\r\n[Other]\r\nRate=0.5\r\n"));

    TIniFile again(path);
    EXPECT_EQ(again.ReadString("userConfig", "lastuser", ""), "\xd5\xc5");
    // The same object shows these changes at once, with no UpdateFile in between, and finds the
    // names without regard to case.
    again.EraseSection("USERCONFIG");
    again.DeleteKey("netsetting", "FIREWALLPORT");
    EXPECT_FALSE(again.SectionExists("userConfig"));
    EXPECT_EQ(again.ReadSection("NetSetting"), QByteArrayList{"savepassword"});
    EXPECT_EQ(again.ReadSectionValues("Other"), QByteArrayList{"Rate=0.5"});
    EXPECT_EQ(again.ReadSections(), (QByteArrayList{"NetSetting", "Other"}));
}

// A key written twice in a damaged or hand-edited file (here a password key, in both copies of
// its section) ends up once, with the new value: an old value left beside it would stay in clear.
TEST(IniFile, WritingAKeyDropsItsOtherEntries)
{
    TIniFile ini = fromText("[userConfig]\nuserpassword=clear\nLastNet=1\nUSERPASSWORD=clear2\n"
                            "[NetSetting]\nuserpassword=other\n[userconfig]\nuserpassword=clear3\nk=v\n");
    ini.WriteString("userConfig", "userpassword", "protected");
    EXPECT_EQ(ini.ReadString("userConfig", "userpassword", ""), "protected");
    const QByteArray text = ini.ToText();
    // This count minds the case and would miss a USERPASSWORD= left behind. The next check catches
    // that one by its value, clear2.
    EXPECT_EQ(text.count("userpassword="), 2) << text.constData(); // ours and NetSetting's own
    EXPECT_FALSE(text.contains("clear")) << text.constData();
    EXPECT_TRUE(text.contains("[NetSetting]\r\nuserpassword=other")) << text.constData();
    // The second [userconfig] loses only its password entry; its other key stays.
    EXPECT_TRUE(text.contains("k=v")) << text.constData();
}

TEST(IniFile, MissingFileIsEmptyAndAnUnwritableOneFails)
{
    vlmtest::ScratchDir dir;
    // Opening a missing file is no error: there are no sections, and each read gives its default.
    TIniFile none(dir.file("none.ini"));
    EXPECT_TRUE(none.ReadSections().isEmpty());
    EXPECT_EQ(none.ReadInteger("a", "b", 4), 4);
    TIniFile bad(dir.file("no/such/folder/x.ini"));
    bad.WriteString("a", "b", "c");
    // The folder does not exist, so nothing can be written. The failure comes back as false, not
    // as an exception.
    EXPECT_FALSE(bad.UpdateFile());
}

namespace {

enum class TMode : quint8 { Off, On };

// The fields start at values that an empty section would not leave in them (-1, "before", true,
// On), so a field the loader skips is noticed.
class TSvrConfig final : public TPublishedObject
{
public:
    VLM_DECLARE_FIELDS
    QByteArray VLM_Host = "before";
    qint32 Trade_Port = -1;
    qint64 Big = -1;
    quint8 Small = 9;
    bool Proxy = true;
    TMode Mode = TMode::On;
    double Rate = -1;
    double Stamp = -1;
    QString Title = QStringLiteral("before");
    QByteArray Short = "before";
    char Letter = 'z';
};
// Stamp and Short name their kind, because their C++ types alone would not tell them from Rate and
// VLM_Host.
VLM_DEFINE_FIELDS(TSvrConfig, TPublishedObject, VLM_FIELD(VLM_Host), VLM_FIELD(Trade_Port), VLM_FIELD(Big),
                  VLM_FIELD(Small), VLM_FIELD(Proxy), VLM_FIELD(Mode), VLM_FIELD(Rate), VLM_FIELD_AS(Stamp, DateTime),
                  VLM_FIELD(Title), VLM_FIELD_AS(Short, ShortString), VLM_FIELD(Letter))

class TNothingPublished final : public TPublishedObject
{
public:
    VLM_DECLARE_FIELDS
};
// A table without entries, which is not the same as having no table: the error test below expects
// false for this class and an exception for a plain TPublishedObject.
VLM_DEFINE_FIELDS(TNothingPublished, TPublishedObject)

} // namespace

TEST(IniSerializer, FillsEveryFieldAndMissingKeysGiveDefaults)
{
    vlmtest::ScratchDir dir;
    const QString path = writeFile(dir, "CntConfig.ini",
                                   "[SvrConfig]\nvlm_host=10.0.0.1\nTRADE_PORT=$12B7\nBig=12345678901\nSmall=300\n"
                                   "Proxy=0\nMode=1\nRate=2.5\nStamp=45000.5\nTitle=\xd6\xd0\nShort=abc\nLetter=q\n"
                                   "[Other]\nTrade_Port=1\n");
    TSvrConfig c;
    // The section and the keys are matched without case: "svrconfig" finds [SvrConfig], and
    // vlm_host fills VLM_Host.
    ASSERT_TRUE(TIniSerializer().LoadFromIni(path, &c, "svrconfig"));
    EXPECT_EQ(c.VLM_Host, "10.0.0.1");
    // $12B7 is 4096 + 512 + 176 + 7 = 4791. The Trade_Port=1 under [Other] plays no part.
    EXPECT_EQ(c.Trade_Port, 4791);
    EXPECT_EQ(c.Big, Q_INT64_C(12345678901));
    // 300 is 256 + 44, so the byte holds 44; the value is neither refused nor held at 255.
    EXPECT_EQ(c.Small, 300 & 0xFF); // stored at the field's width
    EXPECT_FALSE(c.Proxy);
    EXPECT_EQ(c.Mode, TMode::On);
    EXPECT_EQ(c.Rate, 2.5);
    EXPECT_EQ(c.Stamp, 45000.5);
    // The two bytes d6 d0 are the GBK form of this character, so a QString field is decoded on the
    // way in.
    EXPECT_EQ(c.Title, QStringLiteral("中"));
    EXPECT_EQ(c.Short, "abc"); // short strings are read as text
    EXPECT_EQ(c.Letter, 'z');  // characters are left alone

    TSvrConfig d;
    // The file has no [Empty] section, and the load still returns true. Values set in the object
    // beforehand are overwritten with zero or empty ones, so they cannot serve as defaults.
    ASSERT_TRUE(TIniSerializer().LoadFromIni(path, &d, "Empty"));
    EXPECT_EQ(d.VLM_Host, "");
    EXPECT_EQ(d.Trade_Port, 0);
    EXPECT_EQ(d.Big, 0);
    EXPECT_EQ(d.Small, 0);
    EXPECT_FALSE(d.Proxy);
    EXPECT_EQ(d.Mode, TMode::Off);
    EXPECT_EQ(d.Rate, 0);
    EXPECT_EQ(d.Title, QString());

    TSvrConfig e; // a missing file reads as an empty one
    // True does not tell that the file was found, only that the load went through.
    ASSERT_TRUE(TIniSerializer().LoadFromIni(dir.file("none.ini"), &e, "SvrConfig"));
    EXPECT_EQ(e.VLM_Host, "");
}

TEST(IniSerializer, ErrorTextsInTheirOrder)
{
    TSvrConfig c;
    struct Case
    {
        QString file;
        TPublishedObject *obj;
        QByteArray section;
        const char *message;
    };
    // Rows with several bad arguments fix the order of the checks: the file name first, then the
    // section, then the object. The first row breaks all three and must name the file.
    const Case cases[] = {
        {QString(), nullptr, QByteArray(), "FileName is null"},
        {QString(), &c, "S", "FileName is null"},
        {QStringLiteral("x.ini"), nullptr, QByteArray(), "Section is null"},
        {QStringLiteral("x.ini"), &c, QByteArray(), "Section is null"},
        {QStringLiteral("x.ini"), nullptr, "S", "obj is null"},
    };
    for (const Case &k : cases) {
        try {
            TIniSerializer().LoadFromIni(k.file, k.obj, k.section);
            // Reached only when nothing was thrown; without it a quiet return would pass the test.
            ADD_FAILURE() << "no error for " << k.message;
        } catch (const Exception &e) {
            EXPECT_STREQ(e.what(), k.message);
        }
    }
    TPublishedObject noTable;
    // The arguments are all valid here; what is refused is an object whose class declares no field
    // table.
    EXPECT_THROW(TIniSerializer().LoadFromIni(QStringLiteral("x.ini"), &noTable, "S"), Exception);
    TNothingPublished nothing;
    // With a table but no fields there is nothing to fill, which gives false instead of an
    // exception.
    EXPECT_FALSE(TIniSerializer().LoadFromIni(QStringLiteral("x.ini"), &nothing, "S"));
}
