/*
 * Checks TSYSResources, a table of texts found by class id and resource id, from its built-in GBK
 * entries to its use on forms, grids and error codes. A lookup can change the table: a missing key
 * is added with the caller's default, so tests watch Count() and search with indexOf() where
 * nothing may be added. File tests set FileName before they save or load. The formatting and error
 * tests check which text wins: the stored one, the built-in one or the caller's.
 */
#include "terminal/core/config/sysresources.h"

#include "public/log.h"
#include "tests/support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// GBK bytes written out from the table of built-in texts.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
const QByteArray Bid = hex("C2F4BCDB");                               // 卖价
const QByteArray Live = hex("D5E6CAB5D5CBBBA7");                      // 真实账户
const QByteArray Practice = hex("C4A3C4E2D5CBBBA7");                  // 模拟账户
// The tail 20 25 73 20 3F is " %s ?" in ASCII. The formatting test below expects the bytes 25 73
// to be replaced by its argument.
const QByteArray ConfirmExit = hex("C4E3C8B7B6A8CDCBB3F6202573203F"); // 你确定退出 %s ?
// The same 22 bytes stand here twice because the built-in text itself repeats the phrase; do not
// shorten it to one.
const QByteArray NoConnection = hex("CDF8C2E7C1ACBDD3CEDED0A7BBF2B2D9D7F7B3ACCAB1"
                                    "CDF8C2E7C1ACBDD3CEDED0A7BBF2B2D9D7F7B3ACCAB1");
const QByteArray PriceChanged = hex("BCDBB8F1D2D1B7A2C9FAB8C4B1E42CB2D9D7F7CAA7B0DC2E");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, just like an empty file. The callers
    // expect content, so both cases fail their checks.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One encoded entry: three length-prefixed 8-bit strings.
QByteArray record(const QByteArray &cls, const QByteArray &id, const QByteArray &text)
{
    // Writes each length byte by byte, lowest first, so the result does not depend on the byte
    // order of the machine. An empty class id gives 00 00 00 00, and "Bid" gives 03 00 00 00 42 69
    // 64.
    QByteArray out;
    for (const QByteArray &s : {cls, id, text}) {
        const quint32 n = quint32(s.size());
        out += char(n & 0xFF);
        out += char((n >> 8) & 0xFF);
        out += char((n >> 16) & 0xFF);
        out += char((n >> 24) & 0xFF);
        out += s;
    }
    return out;
}

// Walks the table instead of calling GetResource(), which would add the missing key and spoil the
// count. The comparison is exact, so "bid" does not find "Bid"; -1 means that there is no such
// entry.
int indexOf(const TSYSResources &res, const QByteArray &cls, const QByteArray &id)
{
    for (int i = 0; i < res.Count(); ++i) {
        if (res.Items(i)->ClassId == cls && res.Items(i)->ResID == id)
            return i;
    }
    return -1;
}

TEST(SYSResources, StartsWithTheBuiltInTextsInTheirOrder)
{
    TSYSResources res;
    // 29 shared texts and 45 result codes (60002 to 60009 counted one by one).
    ASSERT_EQ(res.Count(), 29 + 45);
    EXPECT_EQ(res.Items(0)->ResID, "PRACTICE");
    EXPECT_EQ(res.Items(0)->Resource, Practice);
    // The 29 shared texts take the indexes 0 to 28, so the result codes begin at 29.
    EXPECT_EQ(res.Items(28)->ResID, "RegistCustSuccess");
    EXPECT_EQ(res.Items(29)->ResID, "10001");
    EXPECT_EQ(res.Items(res.Count() - 1)->ResID, "60009");
    EXPECT_EQ(res.Items(res.Count() - 1)->Resource, "60009");
    // 30015 follows 40001, not 30014.
    EXPECT_EQ(indexOf(res, "", "30015"), indexOf(res, "", "40001") + 1);
    EXPECT_EQ(indexOf(res, "", "30030"), indexOf(res, "", "30014") + 1);
    for (int i = 0; i < res.Count(); ++i)
        EXPECT_TRUE(res.Items(i)->ClassId.isEmpty());

    struct Case
    {
        QByteArray id;
        QByteArray text;
    };
    const Case cases[] = {
        {"Bid", Bid},
        {"LIVE", Live},
        {"ResSigoffSysConfirmMessage", ConfirmExit},
        {"10002", NoConnection},
        {"30015", PriceChanged},
        {"30051", "Account Register failed, please check AccountId."},
        {"40000", "Stop Trading"},
        {"60005", "60005"},
    };
    // None of the expected texts is "x", so a missing entry shows up here as the default and again
    // in the count below.
    for (const Case &c : cases)
        EXPECT_EQ(res.GetResource("", c.id, "x"), c.text) << c.id.constData();
    EXPECT_EQ(res.Count(), 29 + 45) << "lookups of built-in keys add nothing";
}

TEST(SYSResources, LookupIgnoresCaseButNotGbkTrailBytes)
{
    TSYSResources res;
    EXPECT_EQ(res.GetResource("", "bid", "default"), Bid);
    EXPECT_EQ(res.GetResource("", "BID", "default"), Bid);

    res.AddResource("TfrmMain", "Label1", "one", false);
    EXPECT_EQ(res.GetResource("TFRMMAIN", "label1", "default"), "one");

    // 癆 (B0 41) and 癮 (B0 61) differ only in a trail byte that looks like A / a.
    res.AddResource("", hex("B041"), "first", false);
    // Folding case byte by byte would turn 61 into 41 and answer "first". Getting the default back
    // shows that the two bytes are compared as one character. This call also adds its own entry,
    // and the next one must still find the older text.
    EXPECT_EQ(res.GetResource("", hex("B061"), "second"), "second");
    EXPECT_EQ(res.GetResource("", hex("B041"), "x"), "first");
    // Full-width Ａ and ａ are the same letter in another case.
    res.AddResource("", hex("A3C1"), "wide", false);
    EXPECT_EQ(res.GetResource("", hex("A3E1"), "x"), "wide");
}

TEST(SYSResources, MissingKeyIsAddedWithTheDefault)
{
    TSYSResources res;
    const int before = res.Count();
    EXPECT_EQ(res.GetResource("TfrmLogin", "btnOK", "OK"), "OK");
    ASSERT_EQ(res.Count(), before + 1);
    // A new entry goes to the end of the table, so the old count is its index.
    const TResItem *added = res.Items(before);
    EXPECT_EQ(added->ClassId, "TfrmLogin");
    EXPECT_EQ(added->ResID, "btnOK");
    EXPECT_EQ(added->Resource, "OK");
    // The second call answers from the entry, not from its own default.
    EXPECT_EQ(res.GetResource("TfrmLogin", "btnOK", "Other"), "OK");
    EXPECT_EQ(res.Count(), before + 1);

    // The number is looked up as decimal text, which is why the new entry is then found under
    // "99999".
    EXPECT_EQ(res.GetResourceByCode("", 99999, "code default"), "code default");
    EXPECT_GE(indexOf(res, "", "99999"), 0);
}

TEST(SYSResources, AddResourceOverwritesOnlyWhenAsked)
{
    TSYSResources res;
    // "bid" counts as the existing "Bid". With false as the last argument the stored text stays;
    // with true, further down, it is replaced in place and the count does not change.
    res.AddResource("", "bid", "Bid price", false);
    EXPECT_EQ(res.GetResource("", "Bid", ""), Bid);
    const int count = res.Count();
    res.AddResource("", "bid", "Bid price", true);
    EXPECT_EQ(res.GetResource("", "Bid", ""), "Bid price");
    EXPECT_EQ(res.Count(), count);
    res.AddResourceByCode("", 30008, "Not enough margin", true);
    EXPECT_EQ(res.GetResourceByCode("", 30008, ""), "Not enough margin");
}

TEST(SYSResources, SortIsCaseSensitiveByByteClassIdFirst)
{
    TSYSResources res;
    // Without this the built-in entries would be sorted in among the six added below.
    res.Clear();
    // Added directly: AddResource would take "b" and "B" for the same key.
    const QByteArray keys[][2] = {{"b", "x"}, {"", "b"}, {"B", "y"}, {"", "B"}, {"B", "a"}, {"", hex("C2F4")}};
    for (const auto &k : keys) {
        TResItem *item = res.Add();
        item->ClassId = k[0];
        item->ResID = k[1];
    }
    res.SortItems();
    // The class id decides first, so B/y comes before b/x. Bytes compare as unsigned: 42 (B), 62
    // (b), C2. As signed values C2 would be negative and come first.
    const char *expected[][2] = {{"", "B"}, {"", "b"}, {"", "\xC2\xF4"}, {"B", "a"}, {"B", "y"}, {"b", "x"}};
    ASSERT_EQ(res.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(res.Items(i)->ClassId, expected[i][0]) << i;
        EXPECT_EQ(res.Items(i)->ResID, expected[i][1]) << i;
    }
}

TEST(SYSResources, LanguageFileRecordBytes)
{
    vlmtest::ScratchDir dir;
    TSYSResources res;
    res.Clear();
    res.AddResource("", "Bid", Bid, false);
    res.FileName = dir.file("Simplified.lng");
    res.SaveToFile();
    // The single entry is the whole file, with no header or count: length 0 for the class id,
    // length 3 and "Bid", length 4 and the text. Lengths count bytes, so two GBK characters make
    // 4.
    EXPECT_EQ(fileBytes(res.FileName),
              hex("00000000"
                  "03000000426964"
                  "04000000C2F4BCDB"));
}

TEST(SYSResources, LoadFromFileReplacesAddsMissingBuiltInsAndSorts)
{
    vlmtest::ScratchDir dir;
    const QString file = dir.file("English.lng");
    vlmtest::WriteFile(
        file, record("TfrmMain", "Caption", "Main") + record("", "Bid", "Bid") + record("", "PRACTICE", "Practice"));
    TSYSResources res;
    res.GetResource("TfrmGone", "Label", "dropped by the load");
    res.FileName = file;
    res.LoadFromFile();

    EXPECT_EQ(res.GetResource("", "Bid", ""), "Bid");
    EXPECT_EQ(res.GetResource("", "PRACTICE", ""), "Practice");
    EXPECT_EQ(res.GetResource("", "LIVE", ""), Live) << "missing built-in text added";
    EXPECT_EQ(res.GetResource("TfrmMain", "Caption", ""), "Main");
    EXPECT_EQ(indexOf(res, "TfrmGone", "Label"), -1) << "the load starts from an empty table";
    // Bid and PRACTICE from the file take the place of the built-in ones, so just the TfrmMain
    // entry comes on top: 74 + 1 = 75. The lookups above found their keys and added nothing.
    EXPECT_EQ(res.Count(), 29 + 45 + 1);
    for (int i = 1; i < res.Count(); ++i) {
        const TResItem *a = res.Items(i - 1);
        const TResItem *b = res.Items(i);
        EXPECT_TRUE(a->ClassId < b->ClassId || (a->ClassId == b->ClassId && a->ResID <= b->ResID)) << i;
    }

    // Saved and loaded again: the same table.
    res.FileName = dir.file("Copy.lng");
    res.SaveToFile();
    TSYSResources again;
    again.FileName = res.FileName;
    again.LoadFromFile();
    ASSERT_EQ(again.Count(), res.Count());
    // The first table was sorted by its own load and saved in that order, so the two can be
    // compared index by index.
    for (int i = 0; i < res.Count(); ++i)
        EXPECT_EQ(again.Items(i)->Encode(), res.Items(i)->Encode()) << i;
}

TEST(SYSResources, MissingOrDamagedFileFallsBackToBuiltIns)
{
    vlmtest::ScratchDir dir;
    TSYSResources res;
    res.FileName = dir.file("Traditional.lng");
    // Nothing has been written under this name yet, so this load finds no file.
    res.LoadFromFile();
    EXPECT_EQ(res.Count(), 29 + 45);
    EXPECT_EQ(res.GetResource("", "Bid", ""), Bid);

    // Two good entries, then one whose text length runs past the end of the file.
    QByteArray damaged = record("F", "A", "a") + record("F", "B", "b") + record("F", "C", "c");
    // The third record now announces one byte of text with none behind it. Reading has to stop
    // there: A and B stay, and C is dropped whole, not added with an empty text.
    damaged.chop(1);
    vlmtest::WriteFile(res.FileName, damaged);
    res.LoadFromFile();
    EXPECT_EQ(res.GetResource("F", "A", ""), "a");
    EXPECT_EQ(res.GetResource("F", "B", ""), "b");
    EXPECT_EQ(indexOf(res, "F", "C"), -1);
    EXPECT_EQ(res.GetResource("", "LIVE", ""), Live);
}

TEST(SYSResources, LanguageFromTheFileName)
{
    struct Case
    {
        const char *file;
        // 1 stands for Simplified and 0 for English. 2 is the answer for Traditional but also for
        // a name that matches neither, such as an empty one, so it does not prove that the name
        // was recognised.
        int language;
    };
    const Case cases[] = {
        {"/opt/vlm/Simplified.lng", 1},
        {"/opt/vlm/Traditional.lng", 2},
        {"/opt/vlm/English.lng", 0},
        {"/opt/English/Traditional.lng", 2}, // only the file-name part counts
        {"/opt/vlm/simplified.lng", 2},      // letter case counts
        {"", 2},
    };
    for (const Case &c : cases) {
        TSYSResources res;
        res.FileName = QString::fromUtf8(c.file);
        EXPECT_EQ(res.GetLanguage(), c.language) << c.file;
    }
}

TEST(SYSResources, ApplyToCaptionsTranslatesOnlyTranslatableCaptions)
{
    TSYSResources res;
    res.AddResource("TfrmOrder", "Caption", "Order", false);
    res.AddResource("TfrmOrder", "btnOK", "Confirm", false);
    res.AddResource("TfrmOrder", "lblEmpty", "", false);
    // Sep1, btnKeep and actBtn have entries on purpose: if their captions stay as they are, it is
    // because of the rules for skipping them and not for want of a translation.
    res.AddResource("TfrmOrder", "Sep1", "Separator", false);
    res.AddResource("TfrmOrder", "btnKeep", "Translated", false);
    res.AddResource("TfrmOrder", "actBtn", "Translated", false);

    TCaptionedForm form;
    form.Name = "TfrmOrder";
    form.Caption = hex("CFC2B5A5"); // 下单
    // In each row the number is the tag, the first flag marks a caption that comes from an action,
    // and the second says whether the component has a caption at all.
    form.Components = {
        {"btnOK", 0, false, true, hex("C8B7B6A8")}, // translated
        {"lblEmpty", 0, false, true, "Design"},     // empty translation: kept
        {"Sep1", 0, false, true, "-"},              // menu separator
        {"btnKeep", 99, false, true, "Keep"},       // tag 99
        {"actBtn", 0, true, true, "Action"},        // caption from its action
        {"", 0, false, true, "No name"},            // no name
        {"edtQty", 0, false, false, {}},            // no caption at all
        {"lblNew", 0, false, true, "New label"},    // unknown: added with design text
        {"lblBlank", 0, false, true, {}},           // empty caption
    };
    const int before = res.Count();
    res.ApplyToCaptions(form);

    EXPECT_EQ(form.Caption, "Order");
    const char *expected[] = {"Confirm", "Design", "-", "Keep", "Action", "No name", "", "New label", ""};
    for (int i = 0; i < form.Components.size(); ++i)
        EXPECT_EQ(form.Components[i].Caption, expected[i]) << form.Components[i].Name.constData();
    // lblNew alone adds an entry. The nameless component, the one without a caption and the one
    // with an empty caption leave no key behind.
    EXPECT_EQ(res.Count(), before + 1);
    EXPECT_EQ(res.GetResource("TfrmOrder", "lblNew", "x"), "New label");

    // Tag 99 on the form keeps its caption; an explicit class id replaces the form's name.
    TCaptionedForm keep;
    keep.Name = "TfrmOrder";
    keep.Tag = 99;
    keep.Caption = "Login";
    keep.Components = {{"btnOK", 0, false, true, "OK"}};
    // With the form's own name btnOK would become "Confirm". Under TfrmOther it is unknown, so it
    // keeps "OK" and is added as the last entry. Tag 99 on the form covers the form's caption
    // alone: no Caption key is added, but the components are still handled.
    res.ApplyToCaptions(keep, "TfrmOther");
    EXPECT_EQ(keep.Caption, "Login");
    EXPECT_EQ(keep.Components[0].Caption, "OK");
    EXPECT_EQ(indexOf(res, "TfrmOther", "btnOK"), res.Count() - 1);
    EXPECT_EQ(indexOf(res, "TfrmOther", "Caption"), -1);
}

TEST(SYSResources, FormattedTextsFallBackToTheProgramsOwnText)
{
    TSYSResources res;
    // The key has a built-in text, so the caller's English default is not used. In the expected
    // bytes 56 65 6C 6D 6F 72 61 is "Velmora" in place of %s.
    EXPECT_EQ(res.FormatResource("", "ResSigoffSysConfirmMessage", "Are you sure exit the %s ?", {"Velmora"}),
              hex("C4E3C8B7B6A8CDCBB3F62056656C6D6F7261203F"));

    // A translation with a placeholder the program does not pass: the built-in text is used,
    // and the log names the entry.
    res.AddResource("", "ResSigoffSysConfirmMessage", "Quit %s (%d)?", true);
    vlmtest::ScratchDir dir;
    {
        // Lives in a block of its own so that the redirect has ended before the log file is read
        // below.
        LogFileRedirect redirect(dir.file("test.log"));
        // The key begins with a small r here. The lookup still finds the entry, and the log has to
        // show the key as the caller spelled it.
        EXPECT_EQ(res.FormatResource("", "resSigoffSysConfirmMessage", "Are you sure exit the %s ?", {"Velmora"}),
                  hex("C4E3C8B7B6A8CDCBB3F62056656C6D6F7261203F"));
    }
    EXPECT_TRUE(fileBytes(dir.file("test.log")).contains("resSigoffSysConfirmMessage"));
    // A fitting translation is used.
    res.AddResource("", "ResSigoffSysConfirmMessage", "Quit %s?", true);
    EXPECT_EQ(res.FormatResource("", "ResSigoffSysConfirmMessage", "x", {"Velmora"}), "Quit Velmora?");

    // Keys without a built-in text fall back to the caller's default.
    res.AddResource("TfrmOrder", "Confirm", "%n%n%n", true);
    EXPECT_EQ(res.FormatResource("TfrmOrder", "Confirm", "Close %s lots?", {"2"}), "Close 2 lots?");
}

TEST(SYSResources, GridTitlesLiveInTheGridsSection)
{
    TSYSResources res;
    EXPECT_EQ(TSYSResources::GridTitleKey("TZKRateGrid", 2), "TZKRateGrid_GridTitle(2)");
    // The key is not in the table yet, so the call returns the given title and also stores it,
    // with the grid's name as class id.
    EXPECT_EQ(res.GridTitle("TZKRateGrid", 2, Bid), Bid);
    const int added = indexOf(res, "TZKRateGrid", "TZKRateGrid_GridTitle(2)");
    ASSERT_GE(added, 0);
    EXPECT_EQ(res.Items(added)->Resource, Bid);

    // The id has to match what GridTitleKey() builds for index 3; otherwise GridTitle() would miss
    // this entry and return "x".
    res.AddResource("TZKRateGrid", "TZKRateGrid_GridTitle(3)", "Ask", false);
    EXPECT_EQ(res.GridTitle("TZKRateGrid", 3, "x"), "Ask");
    EXPECT_EQ(res.GridTitle("TZKOrderGridS", 3, "y"), "y") << "another grid has its own section";
}

TEST(SYSResources, ErrorTextIsNeverEmpty)
{
    TSYSResources res;
    EXPECT_EQ(res.ErrorText(10002), NoConnection);
    EXPECT_EQ(res.ErrorText(20001, "login failed"), "login failed");
    // With no text found and no fallback given, the code itself in digits is the last resort.
    EXPECT_EQ(res.ErrorText(12345), "12345");
    // The entry now exists but its text is empty. Finding the key is therefore not enough: an
    // empty text must lead on to the caller's fallback.
    res.AddResourceByCode("", 30008, "", true);
    EXPECT_EQ(res.ErrorText(30008, "margin"), "margin");
}

} // namespace
