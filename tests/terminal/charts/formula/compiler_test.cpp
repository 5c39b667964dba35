// The compiler: source text to the statements of the program, and its messages.

#include "formulafixture.h"

#include "terminal/charts/formula/compiler.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Compiled
{
    bool Ok = false;
    std::vector<std::string> Code;
    std::string ErrorText;
    std::vector<std::string> Shown;
};

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Compiled CompileSource(const std::string &text)
{
    Compiled result;
    TGS gs;
    gs.SetMessageSink([&](const std::string &t) { result.Shown.push_back(t); });
    result.Ok = gs.Prepare(Lines(text), result.Code);
    result.ErrorText = gs.ErrorText();
    return result;
}

struct CodeCase
{
    const char *Source;
    std::vector<std::string> Code;
};

class CompilesTo : public ::testing::TestWithParam<CodeCase>
{};

TEST_P(CompilesTo, ExactStatements)
{
    const Compiled c = CompileSource(GetParam().Source);
    EXPECT_TRUE(c.Ok) << c.ErrorText;
    EXPECT_EQ(c.Code, GetParam().Code) << GetParam().Source;
    EXPECT_TRUE(c.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Golden, CompilesTo,
    ::testing::Values(
        // A single call with its style stays one statement.
        CodeCase{"MA5:MA(CLOSE,5),COLORRED", {"MA5:MA(CLOSE,5),COLORRED"}},
        // Case and spaces do not matter outside quotes.
        CodeCase{"  ma5 : ma( close , 5 ) , colorred ;", {"MA5:MA(CLOSE,5),COLORRED"}},
        // A group is lifted; the same group later reuses the temporary.
        CodeCase{"X:=(C-O)*2;Y:=(C-O)/3", {"@_0_0:=C-O", "X:=@_0_0*2", "Y:=@_0_0/3"}},
        // Only an exact right side is reused.
        CodeCase{"A:=C+10;B:=(C+1)*2", {"A:=C+10", "@_0_1:=C+1", "B:=@_0_1*2"}},
        // Precedence: * before +/-, then each level of the order table on its own.
        CodeCase{"X:=A+B*C-D", {"@_0_0:=B*C", "@_0_1:=A+@_0_0", "X:=@_0_1-D"}},
        CodeCase{"X:=A>B&C>D|E>F", {"@_0_0:=A>B", "@_0_1:=C>D", "@_0_2:=E>F", "@_0_3:=@_0_1|@_0_2", "X:=@_0_0&@_0_3"}},
        CodeCase{"X:=A<B<=C", {"@_0_0:=A<B", "X:=@_0_0<=C"}}, CodeCase{"X:=A=B<C", {"@_0_0:=B<C", "X:=A=@_0_0"}},
        CodeCase{"X:=A-B+C", {"@_0_0:=A-B", "X:=@_0_0+C"}},
        // A minus right after an operator is a sign; a leading minus is one operator.
        CodeCase{"X:=A*-5", {"X:=A*-5"}}, CodeCase{"X:=-C", {"X:=-C"}}, CodeCase{"X:=C+", {"X:=C+"}},
        // Quoted text hides ";" and "," and keeps spaces and case; the condition goes to an L_.
        CodeCase{"DRAWTEXT(C>O,L,'A;B, c')", {"L_0_0:=C>O", "DRAWTEXT(L_0_0,L,'A;B, c')"}},
        CodeCase{"drawtext(c>o,l,'a:=b)(,x'),colorred", {"L_0_0:=C>O", "DRAWTEXT(L_0_0,L,'a:=b)(,x'),COLORRED"}},
        // "=" assigns only when a call follows it.
        CodeCase{"IF(A=B,1,0)", {"L_0_0:=A=B", "IF(L_0_0,1,0)"}}, CodeCase{"X=MA(C,5)", {"X=MA(C,5)"}},
        CodeCase{"N=5", {"N=5"}},
        // A plain call with simple arguments is not looked up.
        CodeCase{"X:=ABC(1)", {"X:=ABC(1)"}},
        // Comment and blank lines count in the line numbers of temporaries.
        CodeCase{"* note\n# note\n\nX:=C+O+H", {"@_3_0:=C+O", "X:=@_3_0+H"}},
        // An empty statement ends the line.
        CodeCase{"A:=1;;B:=2", {"A:=1"}},
        // " and " / " or " become operators, but not inside quotes.
        CodeCase{"X:=(C>O) and (H>L)", {"@_0_0:=C>O", "@_0_1:=H>L", "X:=@_0_0&@_0_1"}},
        CodeCase{"X:=(C>O)or(H>L)", {"@_0_0:=C>O", "@_0_1:=H>L", "X:=@_0_0|@_0_1"}},
        CodeCase{"DRAWTEXT(C>O AND H>L,L,'x and y')",
                 {"@_0_0:=C>O", "@_0_1:=H>L", "L_0_2:=@_0_0&@_0_1", "DRAWTEXT(L_0_2,L,'x and y')"}},
        // A drawing call without target: its lifted condition is an L_ temporary; with a target @_.
        CodeCase{"STICKLINE(C>O,O,C,8,0),COLORRED", {"L_0_0:=C>O", "STICKLINE(L_0_0,O,C,8,0),COLORRED"}},
        CodeCase{"X:=STICKLINE(C>O,O,C,8,0)", {"@_0_0:=C>O", "X:=STICKLINE(@_0_0,O,C,8,0)"}},
        // A temporary is named after its own position, also when its argument needed
        // temporaries of its own first: no two temporaries share a name.
        CodeCase{"X:=DRAWTEXT(C+O*2>H,L,'A')",
                 {"@_0_0:=O*2", "@_0_1:=C+@_0_0", "@_0_2:=@_0_1>H", "X:=DRAWTEXT(@_0_2,L,'A')"}},
        CodeCase{"X:=(C+O*2)*3", {"@_0_0:=O*2", "@_0_1:=C+@_0_0", "X:=@_0_1*3"}},
        // A negative number as an argument keeps its sign in place.
        CodeCase{"DRAWTEXT(C>O,-1,'A')", {"L_0_0:=C>O", "DRAWTEXT(L_0_0,-1,'A')"}},
        // The settings statements are kept as written.
        CodeCase{"TECHTITLE:=MACD(12,26,9)-X-Y", {"TECHTITLE:=MACD(12,26,9)-X-Y"}},
        // An earlier result is reused only while neither its target nor its operands changed.
        CodeCase{"X:=C>O;DRAWTEXT(C>O,L,'A')", {"X:=C>O", "DRAWTEXT(X,L,'A')"}},
        CodeCase{"X:=C>O;X:=C<O;DRAWTEXT(C>O,L,'A')", {"X:=C>O", "X:=C<O", "L_0_2:=C>O", "DRAWTEXT(L_0_2,L,'A')"}},
        CodeCase{"T:=C;X:=T>O;T:=O;DRAWTEXT(T>O,L,'A')",
                 {"T:=C", "X:=T>O", "T:=O", "L_0_3:=T>O", "DRAWTEXT(L_0_3,L,'A')"}},
        CodeCase{"X:=C>O;CLOSE:=O;DRAWTEXT(C>O,L,'A')", {"X:=C>O", "CLOSE:=O", "L_0_2:=C>O", "DRAWTEXT(L_0_2,L,'A')"}},
        CodeCase{"X:=C;X:=X+1;DRAWTEXT(X+1,L,'A')", {"X:=C", "X:=X+1", "L_0_2:=X+1", "DRAWTEXT(L_0_2,L,'A')"}}));

TEST(Compiler, KeepsTheFirstHundredStatementsOfALine)
{
    std::string line;
    for (int i = 0; i <= 100; ++i)
        line += "A" + std::to_string(i) + ":=1;";
    const Compiled c = CompileSource(line);
    ASSERT_TRUE(c.Ok);
    ASSERT_EQ(c.Code.size(), 100u);
    EXPECT_EQ(c.Code.front(), "A0:=1");
    EXPECT_EQ(c.Code.back(), "A99:=1");
}

struct ErrorCase
{
    const char *Source;
    const char *Error;
    bool Shown;
};

class FailsWith : public ::testing::TestWithParam<ErrorCase>
{};

TEST_P(FailsWith, ExactMessage)
{
    const Compiled c = CompileSource(GetParam().Source);
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.ErrorText, GetParam().Error);
    if (GetParam().Shown)
        EXPECT_EQ(c.Shown, std::vector<std::string>{GetParam().Error});
    else
        EXPECT_TRUE(c.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Golden, FailsWith,
    ::testing::Values(ErrorCase{"X:=(C+O", "第 1 行:括号不配匹", false},
                      ErrorCase{"A:=1\n\nX:=C+O+", "第 3 行:运算符不配匹!", false},
                      ErrorCase{"X:=C+O+", "第 1 行:运算符不配匹!", false},
                      ErrorCase{"X:=ABC(C)+1", "第1行 函数:ABC 尚不支持!", true},
                      ErrorCase{"X:=HIGH(C)+1", "第1行 函数:HIGH 尚不支持!", true},
                      ErrorCase{"(A)and(B)", "第1行 函数:AND 尚不支持!", true},
                      ErrorCase{"X:=DRAWTEXT(FOO(C),L,'A')", "第1行 函数:FOO 尚不支持!", true},
                      // Matching counts in the wrong order, and an unclosed quote that hides a ")".
                      ErrorCase{"X:=)C(", "第 1 行:括号不配匹", false},
                      ErrorCase{"X:=())(", "第 1 行:括号不配匹", false},
                      ErrorCase{"DRAWTEXT(C>O,L,'abc)", "第 1 行:括号不配匹", false},
                      // A failing lifted argument fails the statement.
                      ErrorCase{"X:=DRAWTEXT(C+O+,L,'A')", "第 1 行:运算符不配匹!", false}));

TEST(Compiler, CompileOfAnEmptyTextIsRefusedAndShown)
{
    formulatest::TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("X:=C+1"));
    EXPECT_FALSE(e.gs.Compile(""));
    EXPECT_EQ(e.gs.ErrorText(), "程序长度不能为空!");
    EXPECT_EQ(e.Shown, std::vector<std::string>{"程序长度不能为空!"});
    EXPECT_EQ(e.gs.Code(), std::vector<std::string>{"X:=C+1"});
}

TEST(Compiler, FailedOrEmptyCompileKeepsThePreviousProgram)
{
    formulatest::TenBarEngine e;
    ASSERT_TRUE(e.gs.Compile("X:=C+1\r\nY:X*2"));
    EXPECT_EQ(e.gs.SourceLines(), (std::vector<std::string>{"X:=C+1", "Y:X*2"}));

    EXPECT_FALSE(e.gs.Compile("X:=C+O+"));
    EXPECT_TRUE(e.gs.Compile("* only a comment\n\n# and another"));
    EXPECT_EQ(e.gs.Code(), (std::vector<std::string>{"X:=C+1", "Y:X*2"}));
    EXPECT_EQ(e.gs.SourceLines(), (std::vector<std::string>{"X:=C+1", "Y:X*2"}));
    EXPECT_TRUE(formulatest::SeriesNear(
        formulatest::Values(e.gs, "y"),
        formulatest::Each(formulatest::Close, formulatest::Close, [](double c, double) { return (c + 1) * 2; })));

    std::string text;
    e.gs.GetSourceText(text);
    EXPECT_EQ(text, "X:=C+1\r\nY:X*2\r\n");
}

TEST(Compiler, MalformedInputEndsWithoutFault)
{
    // Every loop over the text must end: unbalanced and misordered parentheses, unclosed
    // quotes, lone operators and marks.
    const char *inputs[] = {"((((",       "))))",    ")(",     "'",          "'''", "X:=(",  "X:=)",
                            ":=",         ":",       "=",      "(",          "()",  "X:=()", "X:=(())",
                            "A(B(C(D)))", "X:=A+(B", "X:=--",  "X:=<=>=",    ",,,", ";;;",   "X:='(",
                            "X:=C,'",     "X:=((C)", "@@@@_s", "X:=\x01+C*D"};
    for (const char *input : inputs) {
        const Compiled c = CompileSource(input);
        // Either it compiles, or the user is told why: a refusal never comes without its text.
        EXPECT_TRUE(c.Ok || !c.ErrorText.empty()) << input;
    }
}

struct TextCase
{
    const char *Text;
    int Operators;
};

TEST(FormulaText, CountOperators)
{
    const TextCase cases[] = {
        {"", 0},         {"A", 0},    {"A+B", 1},  {"A<=B", 1},  {"A>=B", 1},    {"A==B", 2},    {"-A", 1},
        {"MA(C,-5)", 0}, {"(-5)", 0}, {"A*-5", 2}, {"'A+B'", 0}, {"A+'-'+B", 2}, {"A&B|C^D", 3},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(TGS::CountOperators(c.Text), c.Operators) << c.Text;
}

TEST(FormulaText, GetField)
{
    EXPECT_EQ(TGS::GetField("A,B,C", ",", 1), "A");
    EXPECT_EQ(TGS::GetField("A,B,C", ",", 3), "C");
    EXPECT_EQ(TGS::GetField("A,B,C", ",", 4), "");
    EXPECT_EQ(TGS::GetField("A,,C", ",", 2), "");
    EXPECT_EQ(TGS::GetField("ABC", ",", 1), "ABC");
    EXPECT_EQ(TGS::GetField("X,'A,B',Y", ",", 2), "'A,B'");
    EXPECT_EQ(TGS::GetField("X,'A,B','C,D'", ",", 3), "'C,D'");
    EXPECT_EQ(TGS::GetField("syline=ma5::colorred", "::", 2), "colorred");
    EXPECT_EQ(TGS::GetField("A<=B", "<=", 2), "B");
}

struct ColorCase
{
    const char *Text;
    uint32_t Value;
};

TEST(FormulaText, ColorOf)
{
    TGS gs;
    gs.SetConst("up", "COLOR00FF00");
    gs.SetConst("plain", "5");
    const ColorCase cases[] = {
        {"colorred", 0x0000FF},
        {"COLORRED", 0x0000FF},
        {"COLORBLUE", 0xFF0000},
        {"COLORBLACK", 0x000000},
        {"COLORLIGHTRED", 0x000080},
        {"COLORBROWN", 0x000080},
        {"COLORYELLOW", 0x00FFFF},
        {"COLORLIGHTGRAY", 0xC0C0C0},
        {"COLOR00FFFF", 0x00FFFF},
        {"COLOR0000FF", 0x0000FF},
        {"color123abc", 0x123ABC},
        {"COLOR12345", 0xFFFFFF},
        {"COLORXYZXYZ", 0xFFFFFF},
        {"COLORPINK", 0xFFFFFF},
        {"up", 0x00FF00},
        {"UP", 0x00FF00},
        {"plain", 0xFFFFFF},
        {"unknown", 0xFFFFFF},
        {"", 0xFFFFFF},
    };
    for (const ColorCase &c : cases)
        EXPECT_EQ(gs.ColorOf(c.Text), c.Value) << c.Text;
}

} // namespace
