/*
 * Compiles report expressions and bracketed cell texts into trees and evaluates them against the
 * values a print run supplies. Text goes through Parser, which builds nodes and checks syntax,
 * function names and argument counts, and the finished tree is held read-only by TReportExpr.
 * Evaluation walks that tree: EvaluateNode asks the context for fields and variables, arithmetic()
 * combines operands and call() runs the functions. TReportText splits a cell text into literals
 * and expressions, compiles the latter and joins the results. Mistakes in syntax stop compilation,
 * while missing data only gives an empty value.
 */
#include "terminal/reports/reportexpr.h"

#include "public/numeric.h"
#include "terminal/core/records/funds.h"
#include "terminal/reports/reportformat.h"

#include <cmath>

// One node of a compiled expression. Op decides which of the other members mean something, and a
// node owns its operands in args: one for Neg, two for the binary operators, the table's count for
// Call.
struct TReportExprNode
{
    enum Op { Constant, Field, Variable, Call, Neg, Add, Sub, Mul, Div };
    Op op = Constant;
    TReportValue value;        // Constant
    QByteArray dataSet, field; // Field
    QString name;              // Variable, Call (lower case for calls)
    std::vector<std::unique_ptr<TReportExprNode>> args;
};

namespace {

// Expressions are short; these bounds keep a hostile template from recursing deeply.
constexpr int MaxDepth = 32;
// This also bounds evaluation. A chain like 1+1+1 is parsed in a loop, but its tree is left-deep
// and EvaluateNode descends one level per operator, so 1024 characters allow about 511 levels.
constexpr int MaxSource = 1024;
// A sum inside a sum adds up the same rows again: a few levels serve any statement.
constexpr int MaxSumNesting = 3;

// The name is in lower case because calls are looked up by their lower-cased name.
struct FunctionInfo
{
    const char *name;
    int args;
};

// The parser enforces these counts, which is why call() indexes args without checking. A function
// added here needs its own branch in call(), or it yields an empty value.
constexpr FunctionInfo Functions[] = {
    {"money", 1}, {"side", 1},     {"price", 2}, {"fixed", 2}, {"date", 1},       {"datetime", 1},
    {"time", 1},  {"fundname", 1}, {"abs", 1},   {"sum", 1},   {"runningsum", 1},
};

// Recursive descent with one method per precedence level: sum, product, unary, primary. For 2+3*4
// parseSum reads 2, and the "+" makes parseProduct take 3*4 whole, giving Add(2, Mul(3, 4)). A
// null node means that fail() has already recorded the reason, so callers just pass the null
// upwards.
class Parser
{
public:
    explicit Parser(const QString &src) : s(src) {}

    std::unique_ptr<TReportExprNode> parseAll(QString &error)
    {
        auto node = parseSum(0);
        skipSpace();
        // parseSum stops at the first character it cannot use, so "1 2" would pass as 1 without
        // this test for leftover text.
        if (node && pos != s.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(s.mid(pos, 10)));
        if (!err.isEmpty()) {
            error = err;
            return nullptr;
        }
        return node;
    }

private:
    using Node = std::unique_ptr<TReportExprNode>;

    // Keeps only the first failure. pos counts from 0 and the message from 1, so a fault at the
    // third character reads "at 3".
    void fail(const QString &what)
    {
        if (err.isEmpty())
            err = QStringLiteral("%1 at %2 in \"%3\"").arg(what).arg(pos + 1).arg(s);
    }
    void skipSpace()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    bool take(QChar c)
    {
        skipSpace();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // The right operand may be null after a failed parse; the caller tests args[1] before it uses
    // the node.
    static Node binary(TReportExprNode::Op op, Node a, Node b)
    {
        auto n = std::make_unique<TReportExprNode>();
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // The loop makes operators of equal rank group from the left: 10-4-3 becomes Sub(Sub(10, 4),
    // 3), which is 3. Recursing on the right side instead would give 9.
    Node parseSum(int depth)
    {
        Node left = parseProduct(depth);
        while (left) {
            if (take(u'+'))
                left = binary(TReportExprNode::Add, std::move(left), parseProduct(depth));
            else if (take(u'-'))
                left = binary(TReportExprNode::Sub, std::move(left), parseProduct(depth));
            else
                break;
            if (!left->args[1])
                return nullptr;
        }
        return left;
    }
    Node parseProduct(int depth)
    {
        Node left = parseUnary(depth);
        while (left) {
            if (take(u'*'))
                left = binary(TReportExprNode::Mul, std::move(left), parseUnary(depth));
            else if (take(u'/'))
                left = binary(TReportExprNode::Div, std::move(left), parseUnary(depth));
            else
                break;
            if (!left->args[1])
                return nullptr;
        }
        return left;
    }
    // The minus applies before "*" and "/", so -2*3 is Mul(Neg(2), 3), and 2*-3 needs no
    // parentheses. Each sign, parenthesis or call argument list adds one to depth: 32 nested
    // parentheses compile and the 33rd is refused.
    Node parseUnary(int depth)
    {
        if (depth > MaxDepth) {
            fail(QStringLiteral("expression nested too deeply"));
            return nullptr;
        }
        if (take(u'-')) {
            Node inner = parseUnary(depth + 1);
            if (!inner)
                return nullptr;
            auto n = std::make_unique<TReportExprNode>();
            n->op = TReportExprNode::Neg;
            n->args.push_back(std::move(inner));
            return n;
        }
        return parsePrimary(depth);
    }
    // Reads up to the closing quote and leaves pos behind it: 'it''s' yields it's. Text constants
    // and quoted field names share it.
    bool quoted(QChar quote, QString &out)
    {
        // pos is on the opening quote; a doubled quote stands for itself.
        ++pos;
        while (pos < s.size()) {
            if (s[pos] == quote) {
                if (pos + 1 < s.size() && s[pos + 1] == quote) {
                    out += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                return true;
            }
            out += s[pos++];
        }
        fail(QStringLiteral("unclosed quote"));
        return false;
    }
    static bool identChar(QChar c, bool first) { return c == u'_' || c.isLetter() || (!first && c.isDigit()); }
    Node parsePrimary(int depth)
    {
        skipSpace();
        if (pos >= s.size()) {
            fail(QStringLiteral("value expected"));
            return nullptr;
        }
        const QChar c = s[pos];
        if (c == u'(') {
            ++pos;
            Node inner = parseSum(depth + 1);
            if (inner && !take(u')')) {
                fail(QStringLiteral("\")\" expected"));
                return nullptr;
            }
            return inner;
        }
        if (c == u'\'') {
            QString text;
            if (!quoted(u'\'', text))
                return nullptr;
            auto n = std::make_unique<TReportExprNode>();
            n->value = TReportValue::text(text);
            return n;
        }
        if (c.isDigit() || c == u'.') {
            const qsizetype start = pos;
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == u'.'))
                ++pos;
            bool ok = false;
            const double v = s.mid(start, pos - start).toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("bad number"));
                return nullptr;
            }
            auto n = std::make_unique<TReportExprNode>();
            // Constants do not carry the Integer mark, so an integer field plus 1 becomes an
            // ordinary number.
            n->value = TReportValue::number(v);
            return n;
        }
        if (!identChar(c, true)) {
            fail(QStringLiteral("unexpected \"%1\"").arg(c));
            return nullptr;
        }
        const qsizetype start = pos;
        while (pos < s.size() && identChar(s[pos], false))
            ++pos;
        const QString name = s.mid(start, pos - start);
        // A dot after a name makes it a data set. Names with spaces or punctuation need the quoted
        // form; take() and skipSpace() allow blanks around the dot.
        if (take(u'.')) {
            skipSpace();
            QString field;
            if (pos < s.size() && s[pos] == u'"') {
                if (!quoted(u'"', field))
                    return nullptr;
            } else {
                const qsizetype f = pos;
                while (pos < s.size() && identChar(s[pos], false))
                    ++pos;
                field = s.mid(f, pos - f);
            }
            if (field.isEmpty()) {
                fail(QStringLiteral("field name expected"));
                return nullptr;
            }
            auto n = std::make_unique<TReportExprNode>();
            n->op = TReportExprNode::Field;
            n->dataSet = name.toUtf8();
            n->field = field.toUtf8();
            return n;
        }
        if (take(u'(')) {
            auto n = std::make_unique<TReportExprNode>();
            n->op = TReportExprNode::Call;
            n->name = name.toLower();
            const FunctionInfo *fn = nullptr;
            for (const FunctionInfo &f : Functions) {
                if (n->name == QLatin1String(f.name))
                    fn = &f;
            }
            if (!fn) {
                fail(QStringLiteral("unknown function \"%1\"").arg(name));
                return nullptr;
            }
            const bool isSum = n->name == QLatin1String("sum") || n->name == QLatin1String("runningsum");
            // Counts only the sums that enclose this position. Sum(Sum(Sum(x))) reaches 3 and
            // compiles, and a fourth level fails.
            if (isSum && ++sumNesting > MaxSumNesting) {
                fail(QStringLiteral("Sum() nested more than %1 deep").arg(MaxSumNesting));
                return nullptr;
            }
            if (!take(u')')) {
                do {
                    Node arg = parseSum(depth + 1);
                    if (!arg)
                        return nullptr;
                    n->args.push_back(std::move(arg));
                } while (take(u','));
                if (!take(u')')) {
                    fail(QStringLiteral("\")\" expected"));
                    return nullptr;
                }
            }
            // Closing the level here lets sums stand side by side, as in Sum(a)+Sum(b), without
            // adding up. The error returns above may skip it because they abandon the whole parse.
            if (isSum)
                --sumNesting;
            if (int(n->args.size()) != fn->args) {
                fail(QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(fn->args));
                return nullptr;
            }
            return n;
        }
        // A bare name is taken as a variable without checking that it exists, and it keeps its
        // case, unlike a function name.
        auto n = std::make_unique<TReportExprNode>();
        n->op = TReportExprNode::Variable;
        n->name = name;
        return n;
    }

    // Held by reference, so the source string must outlive the parser; Compile keeps both within
    // one call.
    const QString &s;
    qsizetype pos = 0;
    QString err;
    int sumNesting = 0; // Sum() calls open around the current position
};

// Combines two evaluated operands. With "+" a single text operand turns the result into text, so
// 'No ' + 5 gives "No 5"; the other operators convert texts to numbers, so '2' * 3 gives 6. A Date
// operand comes out as a plain number and needs Date() to print as a date again.
TReportValue arithmetic(TReportExprNode::Op op, const TReportValue &a, const TReportValue &b)
{
    if (op == TReportExprNode::Add && (a.kind == TReportValue::Text || b.kind == TReportValue::Text))
        return TReportValue::text(a.toText() + b.toText());
    const double x = a.toNumber();
    const double y = b.toNumber();
    // The mark survives only when both sides have it. Division drops it even then, since 7/2 must
    // show 3.5.
    const bool integer = a.Integer && b.Integer;
    switch (op) {
    case TReportExprNode::Add: return TReportValue::number(x + y, integer);
    case TReportExprNode::Sub: return TReportValue::number(x - y, integer);
    case TReportExprNode::Mul: return TReportValue::number(x * y, integer);
    // A zero divisor gives an empty value, which prints as nothing and counts as 0 in further
    // arithmetic.
    case TReportExprNode::Div: return y == 0 ? TReportValue() : TReportValue::number(x / y);
    default: return {};
    }
}

// Runs a function whose name and argument count the parser has checked. The two sums come first
// because they hand over their argument unevaluated: the context has to work it out for each row,
// not once for the current one.
TReportValue call(const TReportExprNode &n, const TReportEvalContext &ctx)
{
    if (n.name == QLatin1String("sum")) {
        const double total = ctx.Sum(*n.args[0]);
        return TReportValue::number(total);
    }
    if (n.name == QLatin1String("runningsum"))
        return TReportValue::number(ctx.RunningSum(*n.args[0]));
    const TReportValue a = EvaluateNode(*n.args[0], ctx);
    const QString &f = n.name;
    // The formatting functions return text, so their results suit joining, not calculation:
    // Money(1234.5) is "1,234.50", which toNumber() cannot read because of the comma and counts as
    // 0.
    if (f == QLatin1String("money"))
        return TReportValue::text(ReportMoney(a.toNumber()));
    if (f == QLatin1String("side"))
        return a.kind == TReportValue::Null ? TReportValue() : TReportValue::text(ReportSide(TruncToInt(a.toNumber())));
    if (f == QLatin1String("price"))
        return TReportValue::text(ReportPrice(a.toNumber(), EvaluateNode(*n.args[1], ctx).toNumber()));
    if (f == QLatin1String("fixed"))
        return TReportValue::text(
            ReportNumber(a.toNumber(), TruncToInt(EvaluateNode(*n.args[1], ctx).toNumber(), 0, 8)));
    if (f == QLatin1String("date"))
        return TReportValue::text(ReportDate(a.toNumber()));
    if (f == QLatin1String("datetime"))
        return TReportValue::text(ReportDateTime(a.toNumber()));
    if (f == QLatin1String("time"))
        return TReportValue::text(ReportTime(a.toNumber()));
    if (f == QLatin1String("fundname")) {
        const QString code = a.toText();
        const QString name = FundTypeName(code.toLatin1());
        // A code without a known name is shown as it is, so the cell does not go blank.
        return TReportValue::text(name.isEmpty() ? code : name);
    }
    if (f == QLatin1String("abs"))
        return TReportValue::number(std::fabs(a.toNumber()), a.Integer);
    return {};
}

} // namespace

// Never fails: an empty value and a text that is no number both count as 0. Blanks around a number
// in a text are ignored.
double TReportValue::toNumber() const
{
    switch (kind) {
    case Number:
    case Date: return Num;
    case Text: return Str.trimmed().toDouble();
    case Null: return 0;
    }
    return 0;
}

// The default look of a value. A Date without a fraction prints as a date only: 45366 gives
// "03/15/2024", while 45366.5 goes through ReportDateTime and shows the time as well.
QString TReportValue::toText() const
{
    switch (kind) {
    case Null: return {};
    case Text: return Str;
    case Date: return Num == std::floor(Num) ? ReportDate(Num) : ReportDateTime(Num);
    case Number:
        if (!std::isfinite(Num))
            return {};
        // Whole digits avoid the exponent form that the general format below uses for large
        // values, where 1e15 would print as "1e+15".
        if (Integer)
            return QString::number(qint64(std::llround(Num)));
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3.
        return QString::number(Num, 'g', 15);
    }
    return {};
}

// Evaluates one subtree. It is declared in the header so that a context can call it on the node
// passed to its Sum or RunningSum.
TReportValue EvaluateNode(const TReportExprNode &n, const TReportEvalContext &ctx)
{
    switch (n.op) {
    case TReportExprNode::Constant: return n.value;
    case TReportExprNode::Field: {
        TReportValue v;
        // When the lookup fails, whatever the context left in v is dropped in favour of an empty
        // value.
        return ctx.Field(n.dataSet, n.field, v) ? v : TReportValue();
    }
    case TReportExprNode::Variable: {
        TReportValue v;
        return ctx.Variable(n.name, v) ? v : TReportValue();
    }
    case TReportExprNode::Call: return call(n, ctx);
    case TReportExprNode::Neg: {
        const TReportValue v = EvaluateNode(*n.args[0], ctx);
        return TReportValue::number(-v.toNumber(), v.Integer);
    }
    case TReportExprNode::Add:
    case TReportExprNode::Sub:
    case TReportExprNode::Mul:
    case TReportExprNode::Div: return arithmetic(n.op, EvaluateNode(*n.args[0], ctx), EvaluateNode(*n.args[1], ctx));
    }
    return {};
}

// Error is written only on failure, so a caller that judges by Error must pass in an empty string;
// otherwise ask IsValid().
TReportExpr TReportExpr::Compile(const QString &Source, QString &Error)
{
    TReportExpr e;
    if (Source.size() > MaxSource) {
        Error = QStringLiteral("expression longer than %1 characters").arg(MaxSource);
        return e;
    }
    Parser p(Source);
    std::unique_ptr<TReportExprNode> root = p.parseAll(Error);
    // The node type is complete here, so the shared pointer stores a working deleter and users of
    // the header can copy and destroy expressions without knowing the type. Copies share one tree,
    // which is const.
    if (root)
        e.m_root = std::shared_ptr<const TReportExprNode>(root.release());
    return e;
}

TReportValue TReportExpr::Evaluate(const TReportEvalContext &Context) const
{
    return m_root ? EvaluateNode(*m_root, Context) : TReportValue();
}

// Cuts the text into segments in order: "No [id] of [n]" becomes the literal "No ", the expression
// id, the literal " of " and the expression n. One expression that does not compile rejects the
// whole text, "[]" included.
TReportText TReportText::Compile(const QString &Source, QString &Error)
{
    TReportText t;
    t.m_source = Source;
    QString literal;
    qsizetype i = 0;
    while (i < Source.size()) {
        if (Source[i] != u'[') {
            literal += Source[i++];
            continue;
        }
        // Find the closing bracket outside quotes.
        qsizetype j = i + 1;
        // A bracket inside quotes does not count, so ['a]b'] is one expression. A doubled quote
        // closes and reopens at once, which leaves the scan in the right state.
        QChar quote;
        int nested = 0;
        for (; j < Source.size(); ++j) {
            const QChar c = Source[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[') {
                // Inner pairs are skipped to find the matching end. The language has no brackets
                // of its own, so [a[b]] is then refused as a whole, not cut at the first "]".
                ++nested;
            } else if (c == u']') {
                if (nested == 0)
                    break;
                --nested;
            }
        }
        if (j >= Source.size()) {
            // Everything from this "[" on becomes literal, later brackets too: in "[it's] [x]" the
            // open quote runs to the end, so x is not evaluated.
            literal += Source.mid(i);
            break;
        }
        if (!literal.isEmpty())
            t.m_segments.push_back({std::exchange(literal, {}), {}});
        TReportExpr e = TReportExpr::Compile(Source.mid(i + 1, j - i - 1), Error);
        if (!e.IsValid())
            return {};
        t.m_segments.push_back({{}, std::move(e)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_segments.push_back({literal, {}});
    return t;
}

// An invalid expression marks a literal segment. An empty value adds nothing, so the text around
// it closes up.
QString TReportText::Evaluate(const TReportEvalContext &Context) const
{
    QString out;
    for (const Segment &s : m_segments)
        out += s.Expr.IsValid() ? s.Expr.Evaluate(Context).toText() : s.Literal;
    return out;
}
