// The statement's number, side and date texts and the small expression language of the designs.
#include "terminal/reports/reportexpr.h"
#include "terminal/reports/reportformat.h"

#include <map>

#include <gtest/gtest.h>

// Pins the exact strings the formatting functions return, then the results of cell texts with
// bracketed expressions. The formatting tests call each function directly on fixed inputs. The
// expression tests go through eval, which compiles a text and evaluates it against a MapContext,
// where in-memory maps play the part of the report's data sets and variables. The syntax error
// test stops after compiling, so it needs no context.
TEST(ReportFormat, MoneyIsTheAbsoluteValueInParenthesesWhenNegative)
{
    // The parentheses follow the rounded amount, not the raw sign: -0.004 rounds to zero and
    // prints "0.00", while -0.0051 rounds to "(0.01)".
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {-1234.5, "(1,234.50)"}, {0, "0.00"},           {1234567.891, "1,234,567.89"}, {-0.004, "0.00"},
        {-0.0051, "(0.01)"},     {999.996, "1,000.00"}, {-1e9, "(1,000,000,000.00)"},  {12.3, "12.30"},
        {100, "100.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportMoney(c.value), QString::fromUtf8(c.text)) << c.value;
    // Not-a-number gives an empty text, unlike 0, which prints "0.00".
    EXPECT_EQ(ReportMoney(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(ReportFormat, PriceDecimalsFollowThePointSize)
{
    // A unit of 0.1 gives one decimal and 0.01 two; 0.001 and 0 both give four, the same as
    // 0.0001.
    const struct
    {
        double unit;
        const char *text;
    } cases[] = {
        {0.0001, "1,234.5679"},
        {0.01, "1,234.57"},
        {0.1, "1,234.6"},
        {0.001, "1,234.5679"},
        {0, "1,234.5679"},
        // Point sizes that arrived with a rounding error in the last bit.
        {0.1 + 1e-17, "1,234.6"},
        {0.01 * (1 - 1e-15), "1,234.57"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportPrice(1234.56789, c.unit), QString::fromUtf8(c.text)) << c.unit;
}

TEST(ReportFormat, SidesAndDates)
{
    EXPECT_EQ(ReportSide(0), QStringLiteral("卖"));
    EXPECT_EQ(ReportSide(1), QStringLiteral("买"));
    EXPECT_EQ(ReportSide(-1), QStringLiteral("买"));
    // Dates are day counts with the time as the fraction: 0.75 of a day is 18:00.
    EXPECT_EQ(ReportDate(45366.75), QStringLiteral("03/15/2024"));
    EXPECT_EQ(ReportDateTime(45366.75), QStringLiteral("03/15/2024 18:00"));
    // 14 * 60 + 5 is 845 of the day's 1440 minutes, so 14:05, printed on the 12-hour clock without
    // a leading zero.
    EXPECT_EQ(ReportTime(45366.0 + (14 * 60 + 5) / 1440.0), QStringLiteral("2:05 pm"));
    EXPECT_EQ(ReportDate(0), QString());
}

namespace {

class MapContext final : public TReportEvalContext
{
public:
    std::map<QByteArray, TReportValue> fields; // "DataSet.Field" in lower case
    std::map<QString, TReportValue> variables;
    double sum = 0;

    bool Field(const QByteArray &DataSet, const QByteArray &FieldName, TReportValue &Value) const override
    {
        // The lookup key is lowered, so DB."Amount" finds "db.amount"; an entry stored with
        // capitals would never match.
        const auto it = fields.find((DataSet + '.' + FieldName).toLower());
        if (it == fields.end())
            return false;
        Value = it->second;
        return true;
    }
    bool Variable(const QString &Name, TReportValue &Value) const override
    {
        const auto it = variables.find(Name.toLower());
        if (it == variables.end())
            return false;
        Value = it->second;
        return true;
    }
    // The argument is ignored, so a test checks only that the context's sum reaches the enclosing
    // function: 42.126 through Money becomes "42.13".
    double Sum(const TReportExprNode &) const override { return sum; }
};

// A compile error fails the test but does not stop it; the text is still evaluated, and the
// remaining cases run.
QString eval(const QString &text, const TReportEvalContext &ctx)
{
    QString error;
    const TReportText t = TReportText::Compile(text, error);
    EXPECT_TRUE(error.isEmpty()) << text.toStdString() << ": " << error.toStdString();
    return t.Evaluate(ctx);
}

} // namespace

TEST(ReportExpr, CellTextsEvaluateFieldsVariablesAndFunctions)
{
    MapContext ctx;
    ctx.fields["db.amount"] = TReportValue::number(-1234.5);
    ctx.fields["db.qty"] = TReportValue::number(7, true);
    ctx.fields["db.closeqty"] = TReportValue::number(2, true);
    ctx.fields["db.name"] = TReportValue::text(QStringLiteral("张三"));
    ctx.fields["db.itype"] = TReportValue::number(0, true);
    ctx.fields["db.open"] = TReportValue::date(45366.5);
    ctx.variables["startdt"] = TReportValue::date(45352);
    ctx.sum = 42.126;

    // With Qty 7 and CloseQty 2, the difference is 5, Qty * 2 + 1 is 15 and half the difference is
    // "2.5". Dividing by zero yields an empty text.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"客户: [DB.\"Name\"]", "客户: 张三"},
        {"[Money(DB.\"Amount\")]", "(1,234.50)"},
        {"[DB.\"Qty\" - DB.\"CloseQty\"]", "5"},
        {"[DB.Qty * 2 + 1]", "15"},
        {"[Fixed((DB.Qty - DB.CloseQty) / 2, 1)]", "2.5"},
        {"[Side(DB.\"itype\")]", "卖"},
        {"[Date(startdt)] - [DateTime(DB.\"Open\")]", "03/01/2024 - 03/15/2024 12:00"},
        {"[startdt]", "03/01/2024"},
        {"[Money(Sum(DB.\"Amount\"))]", "42.13"},
        {"[FundName('DV')]/[FundName('zz')]", "红利/zz"},
        {"['a' + 'b' + 1]", "ab1"},
        {"[Money(-DB.Amount)]", "1,234.50"},
        {"[Abs(DB.Amount)]", "1234.5"},
        {"[DB.Qty / 0]", ""},
        // Unknown fields and variables are empty, as a design made for another report would be.
        {"[Nope.\"X\"]|[nosuchvar]|[Side(Nope.X)]", "||"},
        // A bracket that never closes is plain text.
        {"[1 + 1] [not closed", "2 [not closed"},
        {"[DB.\"Name\"]]", "张三]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.text), ctx), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ReportExpr, SyntaxErrorsAreReportedNotEvaluated)
{
    // Wrong argument counts and unknown functions must already fail at compile time, whereas
    // unknown fields and variables compile and evaluate to empty.
    const char *bad[] = {
        "[1 +]", "[Money()]", "[Money(1, 2)]", "[Unknown(1)]", "[(1 + 2]", "[DB.]", "[1 2]", "[#]", "[Price(1)]",
    };
    for (const char *text : bad) {
        // Declared inside the loop so that a message left by one text cannot pass the next.
        QString error;
        TReportText::Compile(QString::fromUtf8(text), error);
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    QString unclosed;
    // TReportExpr takes the expression without brackets, so the open quote is a syntax error here,
    // not plain text.
    EXPECT_FALSE(TReportExpr::Compile(QStringLiteral("'open"), unclosed).IsValid());
    EXPECT_FALSE(unclosed.isEmpty());
    // Deep nesting is refused rather than recursed into.
    QString deep = QString(200, u'(') + u'1' + QString(200, u')');
    QString error;
    // The 200 parentheses on each side balance, so only the depth can make this fail.
    EXPECT_FALSE(TReportExpr::Compile(deep, error).IsValid());
    EXPECT_FALSE(error.isEmpty());
}
