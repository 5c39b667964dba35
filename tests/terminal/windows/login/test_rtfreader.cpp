#include "terminal/windows/login/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// GBK bytes of the texts used below (from the GBK code table): 入 C8EB, 市 CAD0, 协 D0AD,
// 议 D2E9, 宋 CBCE, 体 CCE5.
const QString kAgreement = QStringLiteral("入市协议");

struct PlainCase
{
    const char *name;
    QByteArray rtf;
    QString text;
};

// googletest finds this function by the argument's type, so it must stay in the same namespace as
// the struct. It prints the row's name in place of a dump of its bytes.
void PrintTo(const PlainCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfPlainText : public ::testing::TestWithParam<PlainCase>
{};

TEST_P(RtfPlainText, ReadsTheVisibleText)
{
    const PlainCase &c = GetParam();
    const TRtfText t = TRtfReader::Parse(c.rtf);
    EXPECT_EQ(t.PlainText(), c.text) << c.name;
    // Sound input must also be reported as complete, so a reader that gets the text right but
    // flags damage fails here.
    EXPECT_TRUE(t.Complete) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfPlainText,
    ::testing::Values(
        PlainCase{"hex bytes as GBK, tables skipped",
                  "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                  "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 \\'c8\\'eb\\'ca\\'d0\\'d0\\'ad\\'d2\\'e9\\par}",
                  kAgreement},
        PlainCase{"raw GBK bytes", QByteArray("{\\rtf1 ") + QByteArray::fromHex("c8ebcad0") + "}",
                  QStringLiteral("入市")},
        PlainCase{"unicode with one fallback character", "{\\rtf1\\uc1\\u20837?\\u24066?}", QStringLiteral("入市")},
        PlainCase{"negative unicode counts from 65536", "{\\rtf1\\u-28671?}", QStringLiteral("送")},
        PlainCase{"two fallback bytes", "{\\rtf1\\uc2\\u20837\\'c8\\'eb!}", QStringLiteral("入!")},
        PlainCase{"no fallback", "{\\rtf1\\uc0\\u20837 x}", QStringLiteral("入x")},
        PlainCase{"fallback count is scoped to the group", "{\\rtf1{\\uc0 \\u20837}\\u24066?}", QStringLiteral("入市")},
        PlainCase{"paragraphs and empty paragraphs", "{\\rtf1 one\\par\\par two\\par}", QStringLiteral("one\n\ntwo")},
        PlainCase{"last paragraph without \\par", "{\\rtf1 one\\par two}", QStringLiteral("one\ntwo")},
        PlainCase{"escapes", "{\\rtf1 a\\\\b\\{c\\}d\\~e}", QStringLiteral("a\\b{c}d\u00A0e")},
        PlainCase{"tab and line", "{\\rtf1 a\\tab b\\line c}", QStringLiteral("a\tb\u2028c")},
        PlainCase{"line ends of the file are not text", "{\\rtf1 ab\r\ncd\n}", QStringLiteral("abcd")},
        PlainCase{"the blank after a control word is eaten, a second one stays", "{\\rtf1\\b  x}",
                  QStringLiteral(" x")},
        PlainCase{"starred and known destinations skipped",
                  "{\\rtf1{\\*\\generator Riched20 10.0;}{\\info{\\title T}{\\author A}}"
                  "{\\*\\unknown{\\nested text}}{\\stylesheet{\\s0 Normal;}}visible}",
                  QStringLiteral("visible")},
        PlainCase{"field: instruction skipped, result shown",
                  "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", QStringLiteral("link")},
        PlainCase{"pictures skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", QStringLiteral("ab")},
        PlainCase{"typographic symbols", "{\\rtf1\\lquote a\\rquote\\emdash\\bullet}",
                  QStringLiteral("\u2018a\u2019\u2014\u2022")},
        PlainCase{"a stray closing brace", "{\\rtf1 a}}b}", QStringLiteral("ab")},
        PlainCase{"a backslash before a non-hex pair", "{\\rtf1 \\'zz}", QStringLiteral("zz")}));

TEST(RtfFormatting, GroupsKeepTheirFormattingToThemselves)
{
    const TRtfText t = TRtfReader::Parse("{\\rtf1 a{\\b b{\\i c}d}e\\ul f\\ulnone g\\b h\\b0 i\\i\\ul j\\plain k}");
    ASSERT_EQ(t.Paragraphs.size(), 1);
    // The flags are bold, italic, underline in that order. "e" is plain again because the closing
    // brace restores the state from before the group, and "k" is plain because \plain clears
    // italic and underline at once.
    const QList<TRtfRun> expected = {
        {"a", false, false, false}, {"b", true, false, false}, {"c", true, true, false},   {"d", true, false, false},
        {"e", false, false, false}, {"f", false, false, true}, {"g", false, false, false}, {"h", true, false, false},
        {"i", false, false, false}, {"j", false, true, true},  {"k", false, false, false},
    };
    EXPECT_EQ(t.Paragraphs[0].Runs, expected);
}

TEST(RtfFormatting, ARunSpanningAGroupOfTheSameFormatStaysOneRun)
{
    const TRtfText t = TRtfReader::Parse("{\\rtf1\\b a{b}c\\par}");
    ASSERT_EQ(t.Paragraphs.size(), 1);
    // The group changes nothing, so "a", "b" and "c" must join; a reader that starts a new run at
    // each brace would give three.
    ASSERT_EQ(t.Paragraphs[0].Runs.size(), 1);
    EXPECT_EQ(t.Paragraphs[0].Runs[0], (TRtfRun{"abc", true, false, false}));
}

struct DamagedCase
{
    const char *name;
    QByteArray rtf;
    QString text;
};

void PrintTo(const DamagedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfDamaged : public ::testing::TestWithParam<DamagedCase>
{};

TEST_P(RtfDamaged, GivesWhatCouldBeRead)
{
    const DamagedCase &c = GetParam();
    const TRtfText t = TRtfReader::Parse(c.rtf);
    EXPECT_EQ(t.PlainText(), c.text) << c.name;
    // Whatever was read is kept, but the result must say that the input was cut off.
    EXPECT_FALSE(t.Complete) << c.name;
}

// A lone first byte such as \'ca cannot form a character and is dropped without a replacement
// sign. In the first row the text after \par still forms its own paragraph.
INSTANTIATE_TEST_SUITE_P(
    Table, RtfDamaged,
    ::testing::Values(DamagedCase{"cut inside a group", "{\\rtf1 abc\\par{\\b de", QStringLiteral("abc\nde")},
                      DamagedCase{"cut inside a hex byte", "{\\rtf1 ab\\'c", QStringLiteral("ab")},
                      DamagedCase{"cut after a backslash", "{\\rtf1 ab\\", QStringLiteral("ab")},
                      DamagedCase{"half a GBK character is dropped", "{\\rtf1 \\'c8\\'eb\\'ca", QStringLiteral("入")}));

TEST(RtfDamagedNesting, TooDeepAGroupIsSkippedWithoutHarm)
{
    QByteArray rtf = "{\\rtf1 start";
    // Fifty levels beyond the limit, closed by as many braces. The reader has to count the skipped
    // levels as well, or " end" would be taken for part of the deep group and lost.
    rtf += QByteArray(TRtfReader::MaxDepth + 50, '{') + "deep" + QByteArray(TRtfReader::MaxDepth + 50, '}');
    rtf += " end}";
    const TRtfText t = TRtfReader::Parse(rtf);
    EXPECT_EQ(t.PlainText(), QStringLiteral("start end"));
    EXPECT_FALSE(t.Complete);

    // Without any closing brace: still no crash, the text before is kept.
    const TRtfText open = TRtfReader::Parse("{\\rtf1 x" + QByteArray(100000, '{'));
    EXPECT_EQ(open.PlainText(), QStringLiteral("x"));
}

TEST(RtfNotRtf, PlainTextIsShownAsGbk)
{
    // Without an RTF header the bytes are read as GBK lines. The line end after the last line adds
    // no empty paragraph.
    const TRtfText t = TRtfReader::Parse(QByteArray::fromHex("c8ebcad0") + "\r\nline two\r\n");
    EXPECT_EQ(t.PlainText(), QStringLiteral("入市\nline two"));
    // Empty input gives no paragraph at all, not one empty paragraph.
    EXPECT_TRUE(TRtfReader::Parse(QByteArray()).Paragraphs.isEmpty());
}

TEST(RtfDocument, BoldRunsBecomeBoldFragments)
{
    QTextDocument doc;
    TRtfReader::ToDocument(TRtfReader::Parse("{\\rtf1 plain {\\b strong}\\par second}"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("plain strong\nsecond"));
    ASSERT_EQ(doc.blockCount(), 2);
    // Needed besides the check in the loop: if "strong" had lost its format and merged into "plain
    // strong", that single fragment would pass, being neither bold nor equal to "strong".
    bool sawBold = false;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const bool bold = f.charFormat().fontWeight() >= QFont::Bold;
        EXPECT_EQ(bold, f.text() == QStringLiteral("strong")) << f.text().toStdString();
        sawBold |= bold;
    }
    EXPECT_TRUE(sawBold);
}

// Many format changes ("\b a\b0 a" over and over): the whole text goes in as one edit, so the
// document (and a view showing it) takes it in once; an insertion outside a block is a change
// of its own, laid out each time. The time is measured in bench_rtf.
TEST(RtfDocument, TheWholeTextIsOneEdit)
{
    QByteArray rtf = "{\\rtf1";
    for (int i = 0; i < 500; ++i)
        rtf += "\\b a\\b0 a";
    rtf += "\\par end}";
    QTextDocument doc;
    // Gives the document something to replace. It is set before the counter is connected, so this
    // change is not counted.
    doc.setPlainText(QStringLiteral("old"));
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChanged, [&] { ++changes; });
    TRtfReader::ToDocument(TRtfReader::Parse(rtf), doc);
    EXPECT_LE(changes, 2); // the clearing and the new text
    EXPECT_EQ(doc.blockCount(), 2);
    // 500 rounds of two letters each; the blank after \b and \b0 ends the control word and is not
    // text.
    EXPECT_EQ(doc.firstBlock().text().size(), 1000);
}

// Qt keeps neighbouring text of the same format in one fragment, so this number tells how many
// format changes a paragraph really holds.
int FragmentsOf(const QTextBlock &block)
{
    int n = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        ++n;
    return n;
}

// What is shown is capped: a paragraph keeps all its text but at most MaxRunsPerParagraph format
// changes; a text beyond MaxShownChars is cut and says so.
TEST(RtfDocument, ShownTextIsCapped)
{
    struct Case
    {
        const char *name;
        int runs;
        qsizetype runLength;
        bool cut;
    };
    // The second row goes over the run limit by 50 but has little text, so all of it must stay.
    // The third has three runs of MaxShownChars each, three times the character limit, and must be
    // cut.
    const Case cases[] = {
        {"within the caps", 100, 10, false},
        {"too many format changes in one paragraph", TRtfReader::MaxRunsPerParagraph + 50, 2, false},
        {"too many characters", 3, TRtfReader::MaxShownChars, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRtfText text;
        TRtfParagraph p;
        // Bold alternates from run to run, so neighbours cannot merge into one fragment and the
        // limit on runs is really put to the test.
        for (int i = 0; i < c.runs; ++i)
            p.Runs.append({QString(c.runLength, QLatin1Char('x')), i % 2 == 1, false, false});
        text.Paragraphs.append(p);
        QTextDocument doc;
        TRtfReader::ToDocument(text, doc);
        // A cut text ends in a paragraph of its own holding "[...]"; an uncut one must not have
        // it.
        EXPECT_EQ(doc.lastBlock().text() == QStringLiteral("[...]"), c.cut);
        // characterCount also counts paragraph separators, and the cut mark comes on top of the
        // text; the 16 leaves room for both.
        EXPECT_LE(doc.characterCount(), TRtfReader::MaxShownChars + 16);
        EXPECT_LE(FragmentsOf(doc.firstBlock()), TRtfReader::MaxRunsPerParagraph);
        if (!c.cut) {
            EXPECT_EQ(doc.firstBlock().text().size(), c.runs * c.runLength);
        }
    }
}

} // namespace
