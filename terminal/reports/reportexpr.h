#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// A value of a report expression.
struct TReportValue
{
    enum Kind { Null, Number, Text, Date };
    Kind kind = Null;
    double Num = 0;       // Number and Date (days since 30 December 1899)
    bool Integer = false; // a Number from an integer field: shown without decimals
    QString Str;          // Text

    static TReportValue number(double v, bool integer = false) { return {Number, v, integer, {}}; }
    static TReportValue text(QString s) { return {Text, 0, false, std::move(s)}; }
    static TReportValue date(double v) { return {Date, v, false, {}}; }

    double toNumber() const;
    // The value as a cell shows it when no function formats it.
    QString toText() const;
};

struct TReportExprNode;

// What an expression reads while it is evaluated: fields of the current rows, variables and
// the sums of a list's rows.
class TReportEvalContext
{
public:
    virtual ~TReportEvalContext() = default;
    // False when the data set or the field is unknown, or the data set has no current row.
    virtual bool Field(const QByteArray &DataSet, const QByteArray &FieldName, TReportValue &Value) const = 0;
    virtual bool Variable(const QString &Name, TReportValue &Value) const = 0;
    // The sum of Node over the rows of the list being printed (0 outside a list).
    virtual double Sum(const TReportExprNode &Node) const = 0;
    // The sum of Node over the rows of the list up to and including the current one (0 outside
    // a list): a running balance.
    virtual double RunningSum(const TReportExprNode &) const { return 0; }
};

// A compiled expression of the report's small language (no statements, no script):
//
//     DBCustomer."FirstName"              a field of the current row of a data set
//     startdt, Page, TotalPages           variables
//     12.5, 'text'                        constants
//     + - * /, unary -, parentheses       arithmetic (+ joins texts)
//     Money(x) Side(x) Price(x, unit) Fixed(x, decimals) Date(x) DateTime(x) Time(x)
//     FundName(code) Abs(x) Sum(x) RunningSum(x)
//
// Compilation checks the syntax and the functions; an unknown field or variable yields an empty
// value when evaluated, as a design written for another data set would.
class TReportExpr
{
public:
    TReportExpr() = default;
    // An invalid expression, with Error set, when Source does not compile.
    static TReportExpr Compile(const QString &Source, QString &Error);

    bool IsValid() const { return m_root != nullptr; }
    TReportValue Evaluate(const TReportEvalContext &Context) const;

private:
    std::shared_ptr<const TReportExprNode> m_root;
};

TReportValue EvaluateNode(const TReportExprNode &Node, const TReportEvalContext &Context);

// A cell's text: literal text with expressions in square brackets, "帐号: [DBCustomer."CustId"]".
// A "[" without its closing "]" is literal text.
class TReportText
{
public:
    TReportText() = default;
    static TReportText Compile(const QString &Source, QString &Error);

    const QString &Source() const { return m_source; }
    QString Evaluate(const TReportEvalContext &Context) const;

private:
    struct Segment
    {
        QString Literal;
        TReportExpr Expr; // invalid for a literal segment
    };
    QString m_source;
    std::vector<Segment> m_segments;
};
