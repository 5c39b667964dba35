// "Chart.ind": the XML object storage of the indicator definitions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <csignal>
#include <sys/resource.h>

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/data/indicatorxml.h"
#include "tests/support/tempdir.h"

namespace {

QByteArray gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// VLM_TEST_DATA must expand to a string literal, since it is joined with the neighbouring literal
// at compile time.
QString dataFile(const char *name)
{
    return QStringLiteral(VLM_TEST_DATA "/chartdata/") + QString::fromLatin1(name);
}

// Reads names as Latin-1, which is enough for the ASCII names compared through it. A GBK name
// would come out as unrelated characters.
QStringList names(const TIndicators &list)
{
    QStringList out;
    for (const auto &ind : list)
        out << QString::fromLatin1(ind->SName);
    return out;
}

// A list that uses every field, Chinese texts, several lines, XML special characters and empty
// parameter and series lists.
TIndicators richList()
{
    TIndicators list;
    TIndicator &macd = list.Add();
    macd.GroupName = gbk("趋势指标");
    macd.SName = "MACD";
    macd.STitle = gbk("平滑异同移动平均线");
    macd.MainWin = false;
    // The formula holds <, > and && so that the writer has to escape them, and CR LF breaks so
    // that the change to LF and back is covered.
    macd.SProgram =
        gbk("DIFF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:=EMA(DIFF,M);\r\n{注释} A:=IF(C<O && H>L,1,0);\r\n");
    macd.Remark = gbk("*指数平滑异同平均线\r\n*用法：金叉买入\r\n");
    for (const char *name : {"SHORT", "LONG", "M"}) {
        TIndPara &p = macd.Parameters.Add();
        p.SName = p.STitle = name;
        p.VRangeS = "2";
        p.VRangeE = "200";
        p.Value = "12";
        p.VDefault = "12";
        p.Remark = gbk("周期");
    }
    TIndSerie &s = macd.Serieses.Add();
    s.SName = "DIFF";
    s.STitle = gbk("差离值");
    s.SProgram = "EMA(C,12)-EMA(C,26)";
    s.Remark = "*";

    TIndicator &ma = list.Add();
    ma.SName = gbk("均线");
    ma.MainWin = true;
    // No final line break here, unlike the first program: XML storage must return the text as it
    // was, without adding one.
    ma.SProgram = "MA1:MA(CLOSE,5);";

    // Only the name is set, which shows what is written for fields left at their defaults.
    list.Add().SName = "EMPTY";
    return list;
}

TEST(IndicatorXml, SaveAndLoadGiveTheSameDefinitionsInOrder)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("Chart.ind");
    const TIndicators original = richList();
    ASSERT_TRUE(original.SaveToXml(path));

    TIndicators loaded;
    ASSERT_TRUE(loaded.LoadFromXml(path));
    // Loading remembers the path; later loads and saves without an argument use it.
    EXPECT_EQ(loaded.XmlFileName, path);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded, original);
    EXPECT_EQ(loaded.Items(0)->SProgram, original.Items(0)->SProgram) << "CR LF comes back";
}

TEST(IndicatorXml, FileIsRealUtf8InTheDocumentLayout)
{
    const QByteArray file = TIndicatorXml::Write(richList());

    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StyleSheets>"))
        << file.left(80).constData();
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(file);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(text.contains(QString::fromUtf8("<STitle>平滑异同移动平均线</STitle>")));
    EXPECT_FALSE(file.contains('\r')) << "line breaks inside texts are stored as LF";
    EXPECT_TRUE(text.contains(QString::fromUtf8("{注释} A:=IF(C&lt;O &amp;&amp; H&gt;L,1,0);")));

    // Property order inside a definition, and no element for an empty string.
    const qsizetype group = file.indexOf("<GroupName>");
    // These searches find the first match in the file. MACD is the first definition and its
    // parameters and series come after its own fields, so the matches are its own elements and not
    // nested ones.
    const qsizetype name = file.indexOf("<SName>MACD</SName>");
    const qsizetype title = file.indexOf("<STitle>");
    const qsizetype mainWin = file.indexOf("<MainWin>False</MainWin>");
    const qsizetype program = file.indexOf("<SProgram>");
    const qsizetype remark = file.indexOf("<Remark>");
    const qsizetype params = file.indexOf("<Parameters>(TIndParas)");
    const qsizetype series = file.indexOf("<Serieses>(TIndSeries)");
    // indexOf gives -1 for a missing element. As the chain starts at 0 or above and must rise
    // strictly, it also proves that each element is present.
    EXPECT_TRUE(group >= 0 && group < name && name < title && title < mainWin && mainWin < program && program < remark
                && remark < params && params < series);

    const qsizetype empty = file.indexOf("<SName>EMPTY</SName>");
    // The slice runs from the name to the closing tag of the same definition. MainWin and both
    // lists are written even at their defaults, the lists with just their type marker as text.
    const QByteArray emptyDef = file.mid(empty, file.indexOf("</TIndicator>", empty) - empty);
    EXPECT_TRUE(emptyDef.contains("<MainWin>False</MainWin>"));
    EXPECT_TRUE(emptyDef.contains("<Parameters>(TIndParas)</Parameters>"));
    EXPECT_TRUE(emptyDef.contains("<Serieses>(TIndSeries)</Serieses>"));
    for (const char *absent : {"<GroupName>", "<STitle>", "<SProgram>", "<Remark>"})
        EXPECT_FALSE(emptyDef.contains(absent)) << absent;
    // Comes from the second definition, the only one in the list with MainWin set.
    EXPECT_TRUE(file.contains("<MainWin>True</MainWin>"));
}

// The same document in real UTF-8 and in GBK bytes under a UTF-8 declaration (older files)
// must read to the same definitions.
TEST(IndicatorXml, ReadsCurrentAndLegacyEncodings)
{
    // One set of expectations serves both files. Strings in memory are GBK in either case, so the
    // encoding of the file must leave no trace after loading.
    for (const char *name : {"current-utf8.ind", "legacy-gbk.ind"}) {
        SCOPED_TRACE(name);
        TIndicators list;
        ASSERT_TRUE(list.LoadFromXml(dataFile(name)));
        ASSERT_EQ(list.Count(), 2);

        const TIndicator &macd = *list.Items(0);
        EXPECT_EQ(macd.GroupName, gbk("趋势指标"));
        EXPECT_EQ(macd.SName, "MACD");
        EXPECT_EQ(macd.STitle, gbk("平滑异同移动平均线"));
        EXPECT_FALSE(macd.MainWin);
        // The last program line has no break in the result: loading from XML does not complete it,
        // whereas FromText would.
        EXPECT_EQ(macd.SProgram,
                  "DIFF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:=EMA(DIFF,M);\r\nMACD:=2*(DIFF-DEA),COLORSTICK;");
        EXPECT_EQ(macd.Remark, gbk("*指数平滑异同平均线\r\n*用法：DIFF上穿DEA为买入信号"));
        ASSERT_EQ(macd.Parameters.Count(), 2) << "the parameter without a name is dropped";
        const TIndPara &longPara = *macd.Parameters.Items(1);
        EXPECT_EQ(longPara.SName, "LONG");
        EXPECT_EQ(longPara.VRangeS, "2");
        EXPECT_EQ(longPara.VRangeE, "200");
        // Value 30 and default 26 differ, so a mix-up of the two elements would show.
        EXPECT_EQ(longPara.Value, "30");
        EXPECT_EQ(longPara.VDefault, "26");
        EXPECT_TRUE(longPara.Remark.isEmpty());
        ASSERT_EQ(macd.Serieses.Count(), 1);
        EXPECT_EQ(macd.Serieses.Items(0)->STitle, gbk("差离值"));

        const TIndicator &ma = *list.Items(1);
        EXPECT_EQ(ma.SName, "MA");
        EXPECT_TRUE(ma.MainWin);
        EXPECT_TRUE(ma.Remark.isEmpty());
        EXPECT_TRUE(ma.GroupName.isEmpty());
        ASSERT_EQ(ma.Parameters.Count(), 1);
        EXPECT_EQ(ma.Parameters.Items(0)->Value, "5");
        // An empty title still gets its TECHTITLE line, and the formula form ends exactly where
        // the program ends, without an added break.
        EXPECT_EQ(ma.ToFormulaText(),
                  "TECHNAME:=MA;\r\nTECHTITLE:=;\r\nN1:=INPUT(1,250,5,5);\r\nMA1:MA(CLOSE,N1),COLORWHITE;");
    }
}

TEST(IndicatorXml, LegacyFileIsRewrittenAsUtf8)
{
    vlmtest::ScratchDir dir;
    TIndicators list;
    ASSERT_TRUE(list.LoadFromXml(dataFile("legacy-gbk.ind")));
    const QString path = dir.file("Chart.ind");
    // The path has to be given: loading remembered the name of the test data file, and a save
    // without an argument would overwrite that.
    ASSERT_TRUE(list.SaveToXml(path));
    EXPECT_TRUE(vlmtest::ReadFile(path).contains(QString::fromUtf8("<GroupName>趋势指标</GroupName>").toUtf8()));
}

// The two flags are independent. A document cut short gives ok false with found true, since the
// definitions before the damage are used; a sound document without the list gives ok true with
// found false.
struct DamagedCase
{
    const char *what;
    QByteArray document;
    bool ok;              // well-formed
    bool found;           // the list is replaced
    QStringList expected; // names afterwards
};

// Leaves both elements open, so each case can append definitions and then close them properly, or
// not.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StyleSheets><ChartIndicators>";
const QByteArray kFirst = "<TIndicator><SName>FIRST</SName><SProgram>A:=1;</SProgram>"
                          "<Parameters>(TIndParas)</Parameters></TIndicator>";
const QByteArray kSecond = "<TIndicator><SName>SECOND</SName><SProgram>B:=2;</SProgram></TIndicator>";

std::vector<DamagedCase> damagedCases()
{
    // Definitions completed before the damage are kept and the broken one is dropped. Nothing
    // behind an error is read, so a bad first definition gives an empty list even though SECOND
    // follows. The binary case passes a length because a plain C string would end at its zero
    // byte. The list counts only directly under the root, and only the first one is used.
    return {
        {"cut inside the second definition",
         kHead + kFirst + "<TIndicator><SName>SECOND</SName><SProg",
         false,
         true,
         {"FIRST"}},
        {"cut after a whole definition", kHead + kFirst + kSecond, false, true, {"FIRST", "SECOND"}},
        {"mismatched tag in the first definition",
         kHead + "<TIndicator><SName>BAD</Name></TIndicator>" + kSecond + "</ChartIndicators></StyleSheets>",
         false,
         true,
         {}},
        {"undefined entity", kHead + kFirst + "<TIndicator><SName>&nope;</SName></TIndicator>", false, true, {"FIRST"}},
        {"not XML at all", QByteArray("MZ\x90\x00 binary junk", 17), false, false, {"OLD"}},
        {"empty file", "", false, false, {"OLD"}},
        {"root without the list", "<StyleSheets><Other/></StyleSheets>", true, false, {"OLD"}},
        {"list one level too deep",
         "<StyleSheets><X><ChartIndicators>" + kFirst + "</ChartIndicators></X></StyleSheets>",
         true,
         false,
         {"OLD"}},
        {"second list is ignored",
         kHead + kFirst + "</ChartIndicators><ChartIndicators>" + kSecond + "</ChartIndicators></StyleSheets>",
         true,
         true,
         {"FIRST"}},
    };
}

TEST(IndicatorXml, DocumentsAreReadAsFarAsTheyGo)
{
    for (const DamagedCase &c : damagedCases()) {
        SCOPED_TRACE(c.what);
        TIndicators list;
        // This entry tells the outcomes apart: it survives when no list was found and is gone once
        // the list is replaced, even by an empty one.
        list.Add().SName = "OLD";
        const TIndicatorXml::LoadResult result = TIndicatorXml::Read(c.document, list);
        EXPECT_EQ(result.ok, c.ok);
        // The error text is filled exactly when the document is not well-formed; a missing list
        // alone is no error.
        EXPECT_EQ(result.error.isEmpty(), c.ok);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(names(list), c.expected);
    }
}

TEST(IndicatorXml, DamagedFileIsLeftAloneByLoading)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("Chart.ind");
    const QByteArray damaged = kHead + kFirst + "<TIndicator><SName>SECOND";
    vlmtest::WriteFile(path, damaged);
    const QString logFile = dir.file("test.log");

    TIndicators list;
    {
        // Only the load runs inside this block, so the log file holds what loading wrote and can
        // be read afterwards.
        LogFileRedirect redirect(logFile);
        // False although the list was changed: a caller must not take a failed load to mean that
        // the old definitions are still there.
        EXPECT_FALSE(list.LoadFromXml(path));
    }
    EXPECT_EQ(names(list), QStringList{"FIRST"});
    EXPECT_EQ(vlmtest::ReadFile(path), damaged);
    const QByteArray log = vlmtest::ReadFile(logFile);
    // One line break means one log line, so the damage is reported once and not per definition.
    EXPECT_EQ(log.count("\r\n"), 1) << log.constData();
    EXPECT_TRUE(log.contains("Chart.ind")) << log.constData();
}

TEST(IndicatorXml, MissingFileOrListLeavesTheDefinitionsAlone)
{
    vlmtest::ScratchDir dir;
    TIndicators list;
    list.Add().SName = "OLD";
    // A missing file counts as success and keeps the present definitions, in contrast to a damaged
    // or oversized one.
    EXPECT_TRUE(list.LoadFromXml(dir.file("Chart.ind")));
    EXPECT_EQ(names(list), QStringList{"OLD"});

    const QString other = dir.file("other.ind");
    vlmtest::WriteFile(other, "<?xml version=\"1.0\"?><StyleSheets><Something/></StyleSheets>");
    EXPECT_TRUE(list.LoadFromXml(other));
    EXPECT_EQ(names(list), QStringList{"OLD"});
    // The name is remembered even when the file holds no list, which the load without an argument
    // below depends on.
    EXPECT_EQ(list.XmlFileName, other);

    // An empty list element empties the list.
    vlmtest::WriteFile(other, "<StyleSheets><ChartIndicators/></StyleSheets>");
    EXPECT_TRUE(list.LoadFromXml());
    EXPECT_EQ(list.Count(), 0);
}

TEST(IndicatorXml, OversizedFileIsRefused)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("Chart.ind");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the size without writing any content. One byte above the limit is enough to be refused,
    // and the definitions stay as they were.
    ASSERT_TRUE(file.resize(TIndicatorXml::MaxFileSize + 1));
    file.close();
    TIndicators list;
    list.Add().SName = "OLD";
    EXPECT_FALSE(list.LoadFromXml(path));
    EXPECT_EQ(names(list), QStringList{"OLD"});
}

TEST(IndicatorXml, SaveReplacesTheFileAndKeepsTheRememberedName)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("Chart.ind");
    vlmtest::WriteFile(
        path,
        "<StyleSheets><ChartIndicators><TIndicator><SName>GONE</SName></TIndicator></ChartIndicators></StyleSheets>");

    TIndicators list;
    ASSERT_TRUE(list.LoadFromXml(path));
    list.Items(0)->SName = "KEPT";
    const QString copy = dir.file("copy.ind");
    // The order matters: if saving the copy changed the remembered name, the next save would go to
    // copy.ind and Chart.ind would still hold GONE.
    ASSERT_TRUE(list.SaveToXml(copy));
    EXPECT_EQ(list.XmlFileName, path) << "the given name is not stored";
    ASSERT_TRUE(list.SaveToXml());

    TIndicators again;
    ASSERT_TRUE(again.LoadFromXml(path));
    EXPECT_EQ(names(again), QStringList{"KEPT"});
    // The two files are Chart.ind and copy.ind. Hidden ones are listed as well, so a leftover with
    // a leading dot would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
}

TEST(IndicatorXml, SaveFailureIsReportedAndHarmless)
{
    vlmtest::ScratchDir dir;
    TIndicators list = richList();
    // The folder is not created on the way; saving into it just fails.
    EXPECT_FALSE(list.SaveToXml(dir.file("missing-folder/Chart.ind")));
    EXPECT_FALSE(TIndicators().SaveToXml()) << "no file name known yet";
}

TEST(IndicatorXml, SaveCutShortKeepsTheOldFileWholeAndFails)
{
    vlmtest::ScratchDir dir;
    const QString path = dir.file("Chart.ind");
    TIndicators list = richList();
    ASSERT_TRUE(list.SaveToXml(path));
    const QByteArray before = vlmtest::ReadFile(path);

    // Two hundred more definitions no longer fit under a file-size limit just above the old size.
    for (int i = 0; i < 200; ++i) {
        TIndicator &ind = list.Add();
        ind.SName = "IND" + QByteArray::number(i);
        ind.SProgram = "X:MA(CLOSE," + QByteArray::number(i + 2) + ");";
    }
    struct rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that SaveToXml can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = rlim_t(before.size() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit applies to every file the process
    // writes. It must be lifted before anything else, such as test output, is written.
    const bool saved = list.SaveToXml(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(vlmtest::ReadFile(path), before);
    TIndicators again;
    ASSERT_TRUE(again.LoadFromXml(path));
    // The three definitions of richList(), not 203: the old file is still complete and readable.
    EXPECT_EQ(again.Count(), 3);
}

} // namespace
