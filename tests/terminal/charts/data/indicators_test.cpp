// Indicator definitions: the text form handed to the formula editor and engine.
#include <gtest/gtest.h>

#include "public/gbktext.h"
#include "terminal/charts/data/indicators.h"

namespace {

// Record strings are GBK; the test source is UTF-8.
QByteArray gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// Expected fields stand in the order of the INPUT arguments: low, high, default, current value.
// They are compared as text, so no number conversion is involved.
struct ParaLineCase
{
    const char *line;
    const char *name, *low, *high, *def, *value;
};

class ParaLineTest : public ::testing::TestWithParam<ParaLineCase>
{};

// The line carries no title, so FromText has to fill STitle with the same name as SName.
TEST_P(ParaLineTest, ReadsTheFourValuesInTheirOrder)
{
    const ParaLineCase &c = GetParam();
    TIndPara para;
    para.FromText(c.line);
    EXPECT_EQ(para.SName, c.name);
    EXPECT_EQ(para.STitle, c.name);
    EXPECT_EQ(para.VRangeS, c.low);
    EXPECT_EQ(para.VRangeE, c.high);
    EXPECT_EQ(para.VDefault, c.def);
    EXPECT_EQ(para.Value, c.value);
}

// Default and current value differ in the full lines (12 and 26, 26 and 30), so swapping them
// would fail. With INPUT(1,50) the two arguments fill low and high and the rest stay empty.
// Without the closing bracket the name is still read but none of the four values is.
INSTANTIATE_TEST_SUITE_P(Lines, ParaLineTest,
                         ::testing::Values(ParaLineCase{"N:=INPUT(1,100,12,26);", "N", "1", "100", "12", "26"},
                                           ParaLineCase{"  LONG := INPUT( 2 , 200 ,26, 30 ) ;  ", "LONG", "2", "200",
                                                        "26", "30"},
                                           ParaLineCase{"M:=INPUT(1,50);", "M", "1", "50", "", ""},
                                           ParaLineCase{"P:=INPUT();", "P", "", "", "", ""},
                                           ParaLineCase{"Q:=INPUT(0.5,1.5,0.8,0.9", "Q", "", "", "", ""}));

TEST(IndParaText, WritesTheLineItReads)
{
    const QByteArray line = "N:=INPUT(1,100,12,26);";
    TIndPara para;
    para.FromText(line);
    EXPECT_EQ(para.ToText(), line);

    // Built without FromText and without a title: the line is made from the name and the four
    // values alone.
    TIndPara byHand;
    byHand.SName = "SHORT";
    byHand.VRangeS = "2";
    byHand.VRangeE = "200";
    byHand.VDefault = "12";
    byHand.Value = "9";
    EXPECT_EQ(byHand.ToText(), "SHORT:=INPUT(2,200,12,9);");
}

// Shared fixture. Program and remark both end in CR LF because reading ends each of their lines
// that way, and there are no series, which reading clears. Both are needed for the round-trip test
// to get an equal definition back.
TIndicator macd()
{
    TIndicator ind;
    ind.GroupName = gbk("趋势指标");
    ind.SName = "MACD";
    ind.STitle = gbk("平滑异同移动平均线");
    ind.MainWin = false;
    for (const auto &[name, low, high, def, value] :
         {std::tuple{"SHORT", "2", "200", "12", "12"}, std::tuple{"LONG", "2", "200", "26", "30"}}) {
        TIndPara &p = ind.Parameters.Add();
        // FromText gives a parameter its name as title too, so the fixture does the same to
        // compare equal after reading.
        p.SName = p.STitle = name;
        p.VRangeS = low;
        p.VRangeE = high;
        p.VDefault = def;
        p.Value = value;
    }
    ind.SProgram = "DIFF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:=EMA(DIFF,9);\r\n";
    ind.Remark = gbk("*指数平滑异同平均线\r\n");
    return ind;
}

TEST(IndicatorText, FullFormFollowsTheLineOrder)
{
    // Only the Chinese pieces go through gbk(); the rest is ASCII, which has the same bytes in
    // both encodings. MainWin is false in the fixture, hence TECHWIN 1.
    const QByteArray expected = "TECHNAME:=MACD;\r\n"
                                "TECHTITLE:="
        + gbk("平滑异同移动平均线")
        + ";\r\n"
          "TECHGROUP:="
        + gbk("趋势指标")
        + ";\r\n"
          "TECHWIN:=1;\r\n"
          "SHORT:=INPUT(2,200,12,12);\r\n"
          "LONG:=INPUT(2,200,26,30);\r\n"
          "DIFF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\n"
          "DEA:=EMA(DIFF,9);\r\n"
        + gbk("*指数平滑异同平均线\r\n");
    EXPECT_EQ(macd().ToText(), expected);
}

TEST(IndicatorText, FormulaFormLeavesOutGroupPaneAndRemarks)
{
    const QByteArray expected = "TECHNAME:=MACD;\r\n"
                                "TECHTITLE:="
        + gbk("平滑异同移动平均线")
        + ";\r\n"
          "SHORT:=INPUT(2,200,12,12);\r\n"
          "LONG:=INPUT(2,200,26,30);\r\n"
          "DIFF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\n"
          "DEA:=EMA(DIFF,9);\r\n";
    EXPECT_EQ(macd().ToFormulaText(), expected);
}

TEST(IndicatorText, MainPaneIsWrittenAsZero)
{
    TIndicator ind;
    ind.SName = "MA";
    ind.MainWin = true;
    // The leading and trailing line breaks in the searched text make sure that TECHWIN stands on a
    // line of its own.
    EXPECT_TRUE(ind.ToText().contains("\r\nTECHWIN:=0;\r\n"));
}

TEST(IndicatorText, FullFormReadsBackToTheSameDefinition)
{
    const TIndicator original = macd();
    TIndicator copy;
    copy.FromText(original.ToText());
    EXPECT_EQ(copy, original);
}

// A program or remark whose last line has no line break must not run into the next part of the
// text form: the remark would otherwise be read back as program text.
TEST(IndicatorText, ProgramWithoutFinalLineBreakKeepsTheRemarkApart)
{
    TIndicator ind = macd();
    ind.SProgram = "A:=1;";
    ind.Remark = "*first";
    TIndicator copy;
    copy.FromText(ind.ToText());
    // Reading closes each kept line with CR LF, so the copy gains a final break that the source
    // strings did not have.
    EXPECT_EQ(copy.SProgram, "A:=1;\r\n");
    EXPECT_EQ(copy.Remark, "*first\r\n");
}

TEST(IndicatorText, ReadingSortsLinesByTheirMarks)
{
    // Every field starts with an old value, to tell what reading keeps from what it replaces.
    // Group and title have no line in the text and stay; program, remark, parameters and series
    // are rebuilt from nothing.
    TIndicator ind;
    ind.GroupName = "kept";
    ind.SName = "old";
    ind.STitle = "kept title";
    ind.MainWin = false;
    ind.SProgram = "OLD:=1;";
    ind.Remark = "*old";
    ind.Parameters.Add().SName = "OLDP";
    ind.Serieses.Add().SName = "OLDS";

    // CR LF, LF and a lone CR all end a line here, and the blank line is dropped. Spaces around a
    // line are trimmed, so the RSV line is stored without its indent.
    ind.FromText("  TECHNAME:= KDJ ;\r\n"
                 "\r\n"
                 "TECHWIN:=abc;\n"
                 "N:=INPUT(1,100,9,9);\r"
                 "   RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;   \r\n"
                 + gbk("* 随机指标\r\n")
                 + "K:SMA(RSV,3,1); {INPUT here makes it a parameter}\r\n"
                   "D:SMA(K,3,1);");

    EXPECT_EQ(ind.SName, "KDJ");
    EXPECT_EQ(ind.GroupName, "kept");
    EXPECT_EQ(ind.STitle, "kept title");
    EXPECT_TRUE(ind.MainWin) << "a TECHWIN value that is not a number reads as 0: the main pane";
    EXPECT_EQ(ind.SProgram, "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\nD:SMA(K,3,1);\r\n");
    EXPECT_EQ(ind.Remark, gbk("* 随机指标\r\n"));
    ASSERT_EQ(ind.Parameters.Count(), 2);
    EXPECT_EQ(ind.Parameters.Items(0)->SName, "N");
    EXPECT_EQ(ind.Parameters.Items(0)->VDefault, "9");
    // INPUT anywhere in a line, even inside a braces comment, makes it a parameter. This line has
    // no ":=", and its whole text ends up as the name.
    EXPECT_EQ(ind.Parameters.Items(1)->SName, "K:SMA(RSV,3,1); {INPUT here makes it a parameter}");
    EXPECT_EQ(ind.Serieses.Count(), 0);
}

TEST(IndicatorText, PaneLineTable)
{
    for (const auto &[line, mainWin] :
         {std::pair{"TECHWIN:=0;", true}, std::pair{"TECHWIN:=1;", false}, std::pair{"TECHWIN:=2;", false},
          std::pair{"TECHWIN:=;", true}, std::pair{"TECHWIN:= -1 ;", false}}) {
        TIndicator ind;
        // Start from the opposite value, so that a line which was ignored could not pass. Any
        // non-zero number, such as 2 or -1, means a separate pane.
        ind.MainWin = !mainWin;
        ind.FromText(line);
        EXPECT_EQ(ind.MainWin, mainWin) << line;
    }
}

TEST(Indicators, FindsNamesWithoutRegardToCase)
{
    TIndicators list;
    list.Add().SName = "BOLL";
    list.Add().SName = "MACD";
    list.Add().SName = gbk("均线");
    EXPECT_EQ(list.IndexOf("macd"), 1);
    EXPECT_EQ(list.IndexOf("Boll"), 0);
    EXPECT_EQ(list.IndexOf(gbk("均线")), 2);
    EXPECT_EQ(list.IndexOf("KDJ"), -1);
    EXPECT_EQ(list.FindByName("kdj"), nullptr);
    // The same pointer is expected, not just an equal record: a lookup hands out the stored
    // element.
    EXPECT_EQ(list.FindByName("mAcD"), list.Items(1));
    EXPECT_EQ(list.Items(3), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);
}

// Only ASCII letters fold: two different Chinese names whose bytes differ by the Latin-1 case
// bit must stay different.
TEST(Indicators, ChineseNamesAreNotCaseFolded)
{
    // 0xC0 and 0xE0 differ by 0x20, just as 'A' (0x41) and 'a' (0x61) do, so Latin-1 folding would
    // take the two names for one.
    TIndicators list;
    list.Add().SName = QByteArray("\xC0\xB6");
    EXPECT_EQ(list.IndexOf(QByteArray("\xE0\xB6")), -1);
    EXPECT_EQ(list.IndexOf(QByteArray("\xC0\xB6")), 0);
}

// The name argument is a fallback: it stands when the text has no TECHNAME line and is overridden
// when there is one, as NEW2 becomes RSI.
TEST(Indicators, AddFromTextTakesTheNameFromTheText)
{
    TIndicators list;
    TIndicator &plain = list.AddFromText("NEW", "A:=CLOSE;");
    EXPECT_EQ(plain.SName, "NEW");
    EXPECT_EQ(plain.SProgram, "A:=CLOSE;\r\n");
    TIndicator &named = list.AddFromText("NEW2", "TECHNAME:=RSI;\r\nA:=CLOSE;");
    EXPECT_EQ(named.SName, "RSI");
    EXPECT_EQ(list.Count(), 2);
}

TEST(Indicators, CopyIsDeep)
{
    TIndicator original = macd();
    original.Serieses.Add().SName = "DIFF";
    TIndicator copy = original;
    EXPECT_EQ(copy, original);
    // Changing elements through the copy must not show in the original; a copy that shared its
    // elements would change both.
    copy.Parameters.Items(0)->Value = "99";
    copy.Serieses.Items(0)->SName = "X";
    EXPECT_EQ(original.Parameters.Items(0)->Value, "12");
    EXPECT_EQ(original.Serieses.Items(0)->SName, "DIFF");

    TIndSerie replacement;
    replacement.SName = "DEA";
    original.Serieses.SetItem(0, replacement);
    // Index 5 is past the end: the call is ignored and does not extend the list, so the count
    // stays 1.
    original.Serieses.SetItem(5, replacement);
    EXPECT_EQ(original.Serieses.GetItem(0)->SName, "DEA");
    EXPECT_EQ(original.Serieses.Count(), 1);
    EXPECT_EQ(original.Parameters.FindByName("long"), original.Parameters.Items(1));
}

} // namespace
