// Evaluation: operators, outputs and their palette, constants, settings, generated targets
// and the result of Run, on the ten-bar fixture.

#include "formulafixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace formulatest;

namespace {

// Each source assigns to X, and Expected has one value for each of the ten bars.
struct OperatorCase
{
    const char *Source;
    std::vector<double> Expected;
};

std::vector<double> Repeat(double v)
{
    return std::vector<double>(10, v);
}

class Operators : public ::testing::TestWithParam<OperatorCase>
{};

TEST_P(Operators, ComputeEveryBar)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile(GetParam().Source)) << e.gs.ErrorText();
    // Compile has already evaluated the program, so this is a second pass. Cases such as
    // X:=VOL;X:=X+1 still give VOL + 1 after it, because their first statement sets X anew.
    EXPECT_EQ(e.gs.Run(), static_cast<int>(e.gs.Code().size()));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), GetParam().Expected)) << GetParam().Source;
    // Division by zero is a result of 0 and not an error, so those cases must not show a message
    // either.
    EXPECT_TRUE(e.Shown.empty());
}

// & and | work on bits: 3&6 is 011 and 110, which leaves 010 = 2, while 2&1 has no common bit and
// gives 0. In C>O*1.05 the product is formed before the comparison. Each takes two series, so
// cases that need one pass it twice and ignore the second argument.
INSTANTIATE_TEST_SUITE_P(
    TenBars, Operators,
    ::testing::Values(OperatorCase{"X:=C+O", Each(Close, Open, [](double c, double o) { return c + o; })},
                      OperatorCase{"X:=C-O", Each(Close, Open, [](double c, double o) { return c - o; })},
                      OperatorCase{"X:=H*L", Each(High, Low, [](double h, double l) { return h * l; })},
                      OperatorCase{"X:=H/L", Each(High, Low, [](double h, double l) { return h / l; })},
                      OperatorCase{"X:=C/0", Repeat(0)}, OperatorCase{"X:=C/(C-C)", Repeat(0)},
                      OperatorCase{"X:=C>O", Rising}, OperatorCase{"X:=C>=O", {1, 1, 0, 0, 1, 1, 1, 1, 0, 1}},
                      OperatorCase{"X:=C<O", {0, 0, 1, 1, 0, 0, 0, 0, 1, 0}},
                      OperatorCase{"X:=C<=O", {0, 0, 1, 1, 0, 0, 0, 1, 1, 0}},
                      OperatorCase{"X:=C=O", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}}, OperatorCase{"X:=2&1", Repeat(0)},
                      OperatorCase{"X:=1|2", Repeat(3)}, OperatorCase{"X:=3&6", Repeat(2)},
                      OperatorCase{"X:=(C>O)|(C<O)", {1, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
                      OperatorCase{"X:=C>O AND C>10.6", {0, 1, 0, 0, 0, 1, 1, 0, 0, 1}},
                      OperatorCase{"X:=C<O OR V>300", {0, 0, 1, 1, 0, 1, 1, 0, 1, 0}},
                      OperatorCase{"X:=V*-2", Each(Vol, Vol, [](double v, double) { return -2 * v; })},
                      OperatorCase{"X:=VOL;X:=X+1", Each(Vol, Vol, [](double v, double) { return v + 1; })},
                      OperatorCase{"X:=C>O*1.05", {0, 0, 0, 0, 0, 1, 1, 0, 0, 1}},
                      // A series name where a number is expected is its first value; a number on both sides
                      // fills every bar.
                      OperatorCase{"X:=2+3", Repeat(5)}, OperatorCase{"X:=0-5", Repeat(-5)},
                      OperatorCase{"N:=5;X:=C*N", Each(Close, Close, [](double c, double) { return 5 * c; })},
                      OperatorCase{"N=5;X:=C*N", Each(Close, Close, [](double c, double) { return 5 * c; })},
                      // A constant copied from another constant is a number.
                      OperatorCase{"N:=5;M:=N;X:=C*M", Each(Close, Close, [](double c, double) { return 5 * c; })},
                      // The last assignment wins, for constants and for a constant after a series.
                      OperatorCase{"N:=5;N:=7;X:=C*N", Each(Close, Close, [](double c, double) { return 7 * c; })},
                      OperatorCase{"N:=C;N:=2;X:=C*N", Each(Close, Close, [](double c, double) { return 2 * c; })},
                      // A plain name copies the series.
                      OperatorCase{"X:=LOW", std::vector<double>(Low.begin(), Low.end())},
                      // Derived series take part like any other.
                      OperatorCase{"X:=HOUR*100+MINUTE", std::vector<double>(Time.begin(), Time.end())}));

// The operators over a long series with every awkward value: each bar must be exactly what the
// operator gives for that bar alone (same bits; any NaN for a NaN), whether a side is a series
// or a number, and also on the last bars of a count that is not a multiple of four.
TEST(Run, OperatorsGiveEachBarItsOwnExactValue)
{
    // 1003 is 4 * 250 + 3, which leaves three bars over after the last group of four.
    constexpr int Bars = 1003;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double awkward[] = {0.0, -0.0, 1.0, -1.0, 0.1, 3.0, 1e300, -1e-300, 5e-324, inf, -inf, nan, 2.5, 2.5};
    std::vector<double> a(Bars), c(Bars);
    for (int b = 0; b < Bars; ++b) {
        a[b] = awkward[b % 14] * (b % 3 == 0 ? 1 : 1.5);
        // The added b / 14 shifts the pairing by one place on each pass through the list. For a
        // fixed place in a, fourteen passes therefore meet all fourteen places in c, so 196 bars
        // cover every pair, such as infinity with infinity or 0 with NaN.
        c[b] = awkward[(b * 5 + b / 14) % 14];
    }
    TGS gs;
    gs.AddValues("close", a.data(), Bars);
    gs.AddValues("open", c.data(), Bars);
    ASSERT_EQ(gs.BarCount(), Bars);

    // The expected results in plain arithmetic. The test y == 0 also catches -0.0, so dividing by
    // either zero gives 0, and comparisons with NaN give 0 because they are false.
    const struct
    {
        const char *Op;
        double (*Apply)(double, double);
    } ops[] = {
        {"+", [](double x, double y) { return x + y; }},
        {"-", [](double x, double y) { return x - y; }},
        {"*", [](double x, double y) { return x * y; }},
        {"/", [](double x, double y) { return y == 0 ? 0.0 : x / y; }},
        {">", [](double x, double y) { return x > y ? 1.0 : 0.0; }},
        {">=", [](double x, double y) { return x >= y ? 1.0 : 0.0; }},
        {"<", [](double x, double y) { return x < y ? 1.0 : 0.0; }},
        {"<=", [](double x, double y) { return x <= y ? 1.0 : 0.0; }},
        {"=", [](double x, double y) { return x == y ? 1.0 : 0.0; }},
    };
    const struct
    {
        // The first letter decides where the operand comes from: C reads a, O reads c, anything
        // else uses Number. The digits in the text must therefore match Number.
        const char *Left, *Right;
        double Number; // the number side, when there is one
    } sides[] = {{"C", "O", 0}, {"C", "0", 0}, {"C", "2.5", 2.5}, {"0", "O", 0}, {"7", "O", 7}};
    for (const auto &op : ops) {
        for (const auto &side : sides) {
            const std::string source = std::string("X:=") + side.Left + op.Op + side.Right;
            ASSERT_TRUE(gs.Compile(source)) << source;
            const Tbian *x = gs.FindSeries("x");
            ASSERT_NE(x, nullptr);
            for (int b = 0; b < Bars; ++b) {
                const double left = side.Left[0] == 'C' ? a[b] : side.Number;
                const double right = side.Right[0] == 'O' ? c[b] : side.Number;
                const double expected = op.Apply(left, right);
                const double actual = x->Value(b);
                // Comparing bytes tells -0.0 from 0.0, which == would treat as equal. NaN is
                // handled apart because its bits may differ from one computation to the next.
                const bool same =
                    std::isnan(expected) ? std::isnan(actual) : std::memcmp(&expected, &actual, sizeof actual) == 0;
                ASSERT_TRUE(same) << source << " bar " << b << ": " << left << " " << op.Op << " " << right << " gives "
                                  << actual << ", expected " << expected;
            }
        }
    }
}

TEST(Run, PrecedenceOverMixedOperators)
{
    TenBarEngine e;
    // Division and multiplication have the same rank and run from left to right: a volume of 200
    // adds 200 / 100 * 2 = 4, not 200 / 200 = 1.
    ASSERT_TRUE(e.gs.Compile("X:=H-L+V/100*2"));
    std::vector<double> expected;
    for (size_t i = 0; i < 10; ++i)
        expected.push_back(High[i] - Low[i] + Vol[i] / 100 * 2);
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), expected));
}

TEST(Run, ReturnValues)
{
    TGS empty;
    EXPECT_EQ(empty.Run(), -1); // no program
    // Compile succeeds without data, so its result alone does not say that anything was computed.
    ASSERT_TRUE(empty.Compile("X:=C+1"));
    EXPECT_EQ(empty.Run(), -1); // no data

    TenBarEngine e;
    // A statement that begins with "*" is skipped but counts.
    ASSERT_TRUE(e.gs.Compile("A:=C+1;B:=A*2;* a comment"));
    EXPECT_EQ(e.gs.Code().size(), 3u);
    EXPECT_EQ(e.gs.Run(), 3);
    ASSERT_TRUE(e.gs.Compile("A:=C+1;B:=A*Q;D:=A*2"));
    // Run gives the number of statements finished before the one that failed. A:=C+1 is done,
    // B:=A*Q fails on the undefined Q, and the count is 1.
    EXPECT_EQ(e.gs.Run(), 1);
    ASSERT_TRUE(e.gs.Compile("X:=ABC(1);Y:=C"));
    EXPECT_EQ(e.gs.Run(), 0);          // a name without handler stops the run silently
    EXPECT_TRUE(e.Shown.size() == 1u); // only the operator failure was shown
}

TEST(Run, OutputRecordsAndThePalette)
{
    TenBarEngine e;
    // Six colours take turns: white, yellow, magenta, green, gray, blue. B names its own colour
    // and does not use up a turn, so C1 gets the second one and H1 is back at white. A line width
    // does not count as a colour: H1 still receives one, placed before its own attribute.
    ASSERT_TRUE(e.gs.Compile("A:C;B:O,COLORRED;C1:H;D:L;E:C;F:O;G:H;H1:L,LINETHICK2"));
    EXPECT_EQ(e.gs.Outputs(),
              (std::vector<std::string>{"syline=a::colorwhite,", "syline=b::colorred", "syline=c1::coloryellow,",
                                        "syline=d::colormagenta,", "syline=e::colorgreen,", "syline=f::colorgray,",
                                        "syline=g::colorblue,", "syline=h1::colorwhite,linethick2"}));
    // The turn starts again on every run.
    e.gs.Run();
    EXPECT_EQ(e.gs.Outputs().front(), "syline=a::colorwhite,");
    // The records of the earlier pass are replaced, not added to.
    EXPECT_EQ(e.gs.Outputs().size(), 8u);
    EXPECT_TRUE(SeriesNear(Values(e.gs, "c1"), std::vector<double>(High.begin(), High.end())));
}

TEST(Run, BareOperandsAreDrawnWithoutComputing)
{
    TenBarEngine e;
    // A bare name or number becomes a record without a new series. NOSUCHNAME leaves no record and
    // does not stop the run, since MA5 after it is still computed.
    ASSERT_TRUE(e.gs.Compile("C,COLORRED;50;NOSUCHNAME;MA5:MA(C,5),COLORRED"));
    EXPECT_EQ(e.gs.Outputs(),
              (std::vector<std::string>{"syline=c::colorred", "syline=50::colorwhite,", "syline=ma5::colorred"}));
    EXPECT_EQ(e.gs.CalcSeries().Size(), 1); // only the output MA5
}

TEST(Run, GeneratedTargetsAndDrawingRecords)
{
    TenBarEngine e;
    // The condition inside the call is moved to a statement of its own, and both calls share it,
    // so two source lines become three statements and not four. The number in a generated target
    // is the position of its statement, counted from 0. The comma and the := inside the quotes
    // must not split the text.
    ASSERT_TRUE(e.gs.Compile("STICKLINE(C>O,O,C,8,0),COLORRED\nDRAWTEXT(C>O,L,'UP, a:=b')"));
    ASSERT_EQ(e.gs.Code().size(), 3u);
    EXPECT_EQ(e.gs.Code()[0], "L_0_0:=C>O");
    EXPECT_EQ(e.gs.Code()[1], "@TT_1:=STICKLINE(L_0_0,O,C,8,0),COLORRED");
    EXPECT_EQ(e.gs.Code()[2], "@TT_2:=DRAWTEXT(L_0_0,L,'UP, a:=b')");
    // Records are in lower case, quoted text included, while the statements keep their case. The
    // colour of STICKLINE does not appear in its record.
    EXPECT_EQ(e.gs.Outputs(), (std::vector<std::string>{"stickline=l_0_0,o,c,8,0", "drawtext=l_0_0,l,'up, a:=b'"}));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "l_0_0"), Rising));
    // Later runs find the rewritten statements and give the same records.
    EXPECT_EQ(e.gs.Run(), 3);
    EXPECT_EQ(e.gs.Outputs().size(), 2u);
    EXPECT_EQ(e.gs.Code()[1], "@TT_1:=STICKLINE(L_0_0,O,C,8,0),COLORRED");
}

TEST(Run, BareOperatorStatementsGetATarget)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("A:=1;C>O"));
    // The statement is at position 1, hence the 1 in the generated name.
    EXPECT_EQ(e.gs.Code()[1], "@TT_1:=C>O");
    EXPECT_TRUE(SeriesNear(Values(e.gs, "@tt_1"), Rising));
}

TEST(Run, BareEqualsAssignsTheRightSide)
{
    TenBarEngine e;
    // Without a target the sign is an assignment, and it overwrites the loaded close. With a
    // target, as in X:=C=O in the operator table, the same text is a comparison.
    ASSERT_TRUE(e.gs.Compile("C=O"));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "close"), std::vector<double>(Open.begin(), Open.end())));
}

TEST(Run, AssignmentToADataNameWritesTheDataSeries)
{
    TenBarEngine e;
    // The right side is read from the same series that is written, so the check follows Compile
    // directly, without another Run.
    ASSERT_TRUE(e.gs.Compile("C:=C*2"));
    EXPECT_TRUE(SeriesNear(Values(e.gs, "close"), Each(Close, Close, [](double c, double) { return 2 * c; })));
}

TEST(Run, Constants)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("N:=5;N=6;M:=N;P:=0.50"));
    // A second assignment changes the entry in its old place, so n stays first. M receives the
    // value N has at that point, 6. The text of a number is kept as written, 0.50, and becomes 0.5
    // only when read through GetValue.
    EXPECT_EQ(e.gs.Consts(), (std::vector<std::string>{"n=6", "m=6", "p=0.50"}));
    EXPECT_EQ(e.gs.ConstValue("N"), "6");
    EXPECT_EQ(e.gs.ConstValue("nope"), std::nullopt);
    double v = 0;
    EXPECT_TRUE(e.gs.GetValue("p", v));
    EXPECT_EQ(v, 0.5);
}

TEST(Run, UnknownNamesAndUnusableOperators)
{
    TenBarEngine e;
    // X:=FOO leaves X undefined; the run goes on; Y:=X+1 then fails with the statement text.
    ASSERT_TRUE(e.gs.Compile("A:C;X:=FOO;Z:=C^2;Y:=X+1;B:O"));
    // X:=FOO and Z:=C^2 produce no series but count as done, which makes three statements with
    // A:C. Y:=X+1 is the fourth, the number the message gives, as it counts from 1. B:O is not
    // reached and leaves no record.
    EXPECT_EQ(e.gs.Run(), 3);
    EXPECT_EQ(e.gs.FindSeries("x"), nullptr);
    EXPECT_EQ(e.gs.FindSeries("z"), nullptr);
    EXPECT_EQ(e.gs.Outputs(), std::vector<std::string>{"syline=a::colorwhite,"});
    EXPECT_EQ(e.gs.ErrorText(), ":\r\n第4行发现错误:Y:=X+1");
}

TEST(Run, StatementErrorsAreShownOncePerProgram)
{
    TenBarEngine e;
    // A negative number alone on the right side is an error, while 0-5 and V*-2 are accepted in
    // the operator table.
    ASSERT_TRUE(e.gs.Compile("A:=1;X:=-5"));
    const std::string message = ":\r\n第2行发现错误:X:=-5";
    EXPECT_EQ(e.Shown, std::vector<std::string>{message});

    e.gs.SetTitle("MACD");
    // The text is cleared so that the next check proves the run has written it again, this time
    // with the title in front. The list of shown messages must not grow.
    e.gs.SetErrorText("");
    EXPECT_EQ(e.gs.Run(), 1);
    EXPECT_EQ(e.gs.ErrorText(), "MACD:\r\n第2行发现错误:X:=-5");
    EXPECT_EQ(e.Shown.size(), 1u);

    // A new program shows its own first failure again.
    ASSERT_TRUE(e.gs.Compile("X:=A+-B"));
    EXPECT_EQ(e.Shown.size(), 2u);
    EXPECT_EQ(e.Shown.back(), ":\r\n第1行发现错误:X:=A+-B");
}

TEST(Run, FunctionFailureStopsTheRunAndKeepsEarlierRecords)
{
    TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("A:C;B:O;W:WINNER(C);D:H"));
    // Two statements finish, yet there are three records: the one for W is made before its
    // function fails. D has none. The failure is found in ErrorText alone and is not shown.
    EXPECT_EQ(e.gs.Run(), 2);
    EXPECT_EQ(e.gs.ErrorText(), "尚不支持: winner函数 !");
    EXPECT_EQ(e.gs.Outputs(),
              (std::vector<std::string>{"syline=a::colorwhite,", "syline=b::coloryellow,", "syline=w::colormagenta,"}));
    EXPECT_TRUE(e.Shown.empty());
}

TEST(Run, Settings)
{
    TenBarEngine e;
    // Setting values are stored in lower case and may contain commas and brackets. TRUE and FALSE
    // become 1 and 0.
    ASSERT_TRUE(e.gs.Compile("TECHNAME:=MyInd\nTECHTITLE:=KDJ(9,3,3)\nDRAWK:=TRUE\nX:=C"));
    EXPECT_EQ(e.gs.TechName(), "myind");
    EXPECT_EQ(e.gs.TechTitle(), "kdj(9,3,3)");
    EXPECT_EQ(e.gs.DrawK(), 1);
    ASSERT_TRUE(e.gs.Compile("DRAWK:=FALSE"));
    EXPECT_EQ(e.gs.DrawK(), 0);
    // Settings belong to the program: this one has no TECHNAME, so the earlier name is gone.
    EXPECT_EQ(e.gs.TechName(), "");
}

TEST(Run, ShorterSeriesReadZeroBeyondTheirValues)
{
    TenBarEngine e;
    const double five[] = {1, 2, 3, 4, 5};
    e.gs.AddValues("short", five, 5);
    ASSERT_TRUE(e.gs.Compile("X:=SHORT+1"));
    // From the sixth bar on the series has no values and reads as 0, so the sum is 0 + 1 = 1 up to
    // the engine's tenth bar.
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), {2, 3, 4, 5, 6, 1, 1, 1, 1, 1}));
}

TEST(Run, QuotedTextIsNeverSearchedForMarks)
{
    TenBarEngine e;
    // The quoted text contains a colon, an equals sign, a comma and a closing bracket, each of
    // which would mean something outside the quotes.
    ASSERT_TRUE(e.gs.Compile("DRAWTEXT(C>O,H,'A:B=C,D)'),COLORRED"));
    EXPECT_EQ(e.gs.Outputs(), std::vector<std::string>{"drawtext=l_0_0,h,'a:b=c,d)'"});
}

TEST(Run, MarketFigures)
{
    TenBarEngine e;
    // Both capital figures come back divided by 100: entry 7 with 1200 is read as CAPITAL = 12,
    // entry 1 with 2500 as TOTALCAPITAL = 25.
    TArrayOfSingle finance(101, 0.0f);
    finance[1] = 2500;
    finance[7] = 1200;
    e.gs.SetFinanceInfo(finance);
    // The first three entries are read back below as indexa, advance and decline.
    e.gs.SetIndexInfo({3000, 10, 20, 0, 0, 0, 0, 0});
    double v = 0;
    EXPECT_TRUE(e.gs.GetValue("CAPITAL", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(e.gs.GetValue("totalcapital", v));
    EXPECT_EQ(v, 25);
    EXPECT_TRUE(e.gs.GetValue("indexa", v));
    EXPECT_EQ(v, 3000);
    EXPECT_TRUE(e.gs.GetValue("advance", v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(e.gs.GetValue("decline", v));
    EXPECT_EQ(v, 20);
    EXPECT_FALSE(e.gs.GetValue("indexc", v)); // a zero figure falls through to the other lookups
    EXPECT_TRUE(e.gs.GetValue("c", v));
    // A series name gives the value of its first bar.
    EXPECT_EQ(v, Close[0]);
    ASSERT_TRUE(e.gs.Compile("K:=CAPITAL;X:=C*K"));
    // Assigning a market figure makes K a constant stored as text, which then multiplies every
    // bar.
    EXPECT_EQ(e.gs.ConstValue("k"), "12");
    EXPECT_TRUE(SeriesNear(Values(e.gs, "x"), Each(Close, Close, [](double c, double) { return 12 * c; })));
}

TEST(GetValue, Numbers)
{
    TGS gs;
    struct Case
    {
        const char *Text;
        bool Ok;
        double Value;
    };
    const Case cases[] = {{"5", true, 5},   {"-5", true, -5}, {"0.25", true, 0.25}, {".5", true, 0.5},
                          {"", false, 0},   {"-", false, 0},  {"1.2.3", false, 0},  {"1e5", false, 0},
                          {"+5", false, 0}, {"5-", false, 0}, {"abc", false, 0},    {"1,5", false, 0}};
    for (const Case &c : cases) {
        // The start value of 99 shows that a failed call writes 0 and does not leave the variable
        // alone.
        double v = 99;
        // A leading minus and a leading point are accepted; a plus sign, an exponent, a second
        // point or a trailing sign make the whole text fail. No data is loaded, so abc cannot
        // match a series.
        EXPECT_EQ(gs.GetValue(c.Text, v), c.Ok) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
}

} // namespace
