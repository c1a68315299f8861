/*
 * Compiles the expressions and bracketed texts of report templates and evaluates them. A recursive
 * descent parser with one token of lookahead turns the source into a tree of immutable nodes and
 * records in the target expression which fields, aggregates and page totals it uses. Evaluation
 * walks that tree and asks a TReportEvalContext for variables, fields, page numbers and finished
 * aggregates. The aggregates themselves are gathered row by row in a TAggregateAccumulator, which
 * shares the arithmetic and comparison rules of the expressions. Failures are raised as
 * EReportError, with the expression's source added on the way out.
 */
#include "Platform/Report/ReportExpression.h"

#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportFunctions.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace ReportExpressionDetail {

// The order matters: Node::Evaluate recognises comparisons by the range from Equal to
// GreaterEqual, so a new operator must not be placed between those two unless it is a comparison.
enum class Op {
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDiv,
    Mod,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    And,
    Or,
};

// One step of a compiled expression; kind decides which of the other members are in use. Negate
// and Not have one entry in args, Binary two, IIf three (condition, then, else) and Call as many
// as were written. Nodes are shared as const once the parser has linked them, so evaluating
// changes nothing in the tree.
struct Node
{
    enum class Kind {
        Literal,
        Variable,
        Field,
        Negate,
        Not,
        Binary,
        Call,
        IIf,
        Aggregate,
        Page,
        TotalPages,
        Line
    };
    Kind kind = Kind::Literal;
    TReportValue literal;
    QString name; // variable, function
    std::shared_ptr<const TReportFieldRef> field;
    Op op = Op::Add;
    std::vector<std::shared_ptr<const Node>> args;
    TReportFunctionBody function;
    // Not owned. The aggregate is kept alive by the FAggregates list of the expression that holds
    // this tree, so the tree must not be used without it.
    const TReportAggregate *aggregate = nullptr;

    TReportValue Evaluate(const TReportEvalContext &context) const;
};

} // namespace ReportExpressionDetail

using ReportExpressionDetail::Node;
using ReportExpressionDetail::Op;
using Kind = TReportValue::Kind;

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EReportError(message);
}

QString quoted(const QString &s)
{
    return u"„"_s + s + u"“"_s;
}

// --- values -------------------------------------------------------------------------------

bool condition(const TReportValue &v)
{
    // Null counts as false, so "not null" is true and a condition on an empty field simply does
    // not hold. Numbers and texts are refused instead of being read as truth values.
    if (v.IsNull())
        return false;
    if (v.GetKind() != Kind::Boolean)
        fail(u"Die Bedingung liefert keinen Wahrheitswert, sondern %1."_s.arg(
            TReportValue::KindName(v.GetKind())));
    return v.AsBoolean();
}

[[noreturn]] void tooLarge()
{
    fail(u"Das Ergebnis ist zu groß."_s);
}

// Signed overflow is undefined in C++, so it cannot be tested after a plain addition. The builtin
// reports it while calculating; checkedSub and checkedMul work the same way.
qint64 checkedAdd(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_add_overflow(x, y, &r))
        tooLarge();
    return r;
}

qint64 checkedSub(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(x, y, &r))
        tooLarge();
    return r;
}

qint64 checkedMul(qint64 x, qint64 y)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(x, y, &r))
        tooLarge();
    return r;
}

Currency currencyFromDouble(double d)
{
    // Currency keeps four decimals in a 64-bit raw value, which ends near 9.22e14. The test has to
    // come before the conversion, because a double outside that range has no raw value to become.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e14)
        tooLarge();
    return Currency::FromDouble(d);
}

TReportValue floatResult(double d)
{
    // Keeps infinities and NaN out of report values: 1e308 * 10 ends here as an error and does not
    // travel on into sums and comparisons.
    if (!std::isfinite(d))
        fail(u"Das Ergebnis ist keine endliche Zahl."_s);
    return TReportValue::FromFloat(d);
}

TReportValue dateResult(double d)
{
    if (!IsCalendarValue(d))
        fail(u"Das Datum liegt außerhalb des Kalenders."_s);
    return TReportValue::FromDateTime(d);
}

// The comparison as a double serves all numeric kinds and also catches negative zero.
void checkDivisor(const TReportValue &b)
{
    if (b.AsFloat() == 0)
        fail(u"Division durch Null."_s);
}

// Applies one arithmetic operator; the order of the tests decides the kind of the result. Text
// joining comes first, then null, then the refusal of Booleans and of texts under other operators,
// then div and mod, dates, integer pairs, money, and finally plain floating point. Each later
// branch relies on the earlier ones having taken their cases away.
TReportValue arithmetic(Op op, const TReportValue &a, const TReportValue &b)
{
    const Kind ka = a.GetKind();
    const Kind kb = b.GetKind();
    // One text operand is enough to turn + into joining: 'Nr. ' + 5 joins the two texts. Because
    // this stands before the null test, a null operand does not make the joined result null.
    if (op == Op::Add && (ka == Kind::Text || kb == Kind::Text))
        return TReportValue::FromText(a.AsText() + b.AsText());
    if (ka == Kind::Null || kb == Kind::Null)
        return {};
    if (ka == Kind::Boolean || kb == Kind::Boolean || ka == Kind::Text || kb == Kind::Text)
        fail(u"Mit %1 und %2 lässt sich nicht rechnen."_s.arg(
            TReportValue::KindName(ka), TReportValue::KindName(kb)));

    if (op == Op::IntDiv || op == Op::Mod) {
        if (ka != Kind::Integer || kb != Kind::Integer)
            fail(u"„div“ und „mod“ verlangen ganze Zahlen."_s);
        const qint64 x = a.AsInteger();
        const qint64 y = b.AsInteger();
        if (y == 0)
            fail(u"Division durch Null."_s);
        // The quotient would be one above the largest qint64. The division is undefined in C++ for
        // this pair, and so is the remainder, which is why mod is stopped as well.
        if (x == std::numeric_limits<qint64>::min() && y == -1)
            tooLarge();
        // Both operators truncate toward zero, and the remainder takes the sign of the left
        // operand: -7 div 2 is -3 and -7 mod 2 is -1.
        return TReportValue::FromInteger(op == Op::IntDiv ? x / y : x % y);
    }

    // Day numbers: date ± days gives a date, date − date gives days.
    if (ka == Kind::DateTime || kb == Kind::DateTime) {
        const double x = a.AsFloat();
        const double y = b.AsFloat();
        if (op == Op::Add) {
            if (ka == Kind::DateTime && kb == Kind::DateTime)
                fail(u"Zwei Datumswerte lassen sich nicht addieren."_s);
            return dateResult(x + y);
        }
        // Only date minus number stays a date. Date minus date is a plain number of days (45010 -
        // 45000 = 10), and so is number minus date.
        if (op == Op::Subtract)
            return ka == Kind::DateTime && kb != Kind::DateTime ? dateResult(x - y) : floatResult(x - y);
        if (op == Op::Divide)
            checkDivisor(b);
        return floatResult(op == Op::Multiply ? x * y : x / y);
    }

    // Integers stay exact and raise an error on overflow, except for "/", which gives a Float even
    // when it divides evenly: 7 / 2 is 3.5 and 6 / 2 is the Float 3. The default branch can only
    // be Divide, since div and mod were handled above.
    if (ka == Kind::Integer && kb == Kind::Integer) {
        const qint64 x = a.AsInteger();
        const qint64 y = b.AsInteger();
        switch (op) {
        case Op::Add:
            return TReportValue::FromInteger(checkedAdd(x, y));
        case Op::Subtract:
            return TReportValue::FromInteger(checkedSub(x, y));
        case Op::Multiply:
            return TReportValue::FromInteger(checkedMul(x, y));
        default:
            checkDivisor(b);
            return floatResult(static_cast<double>(x) / static_cast<double>(y));
        }
    }

    if (ka == Kind::Currency || kb == Kind::Currency) {
        switch (op) {
        // The other operand is brought to Currency first and the raw units are added as integers,
        // so binary fractions do not creep in: 0.10 + 0.20 adds raw 1000 and 2000 to 3000, which
        // is 0.30.
        case Op::Add:
        case Op::Subtract: {
            const qint64 x = a.AsCurrency().Raw();
            const qint64 y = b.AsCurrency().Raw();
            return TReportValue::FromCurrency(
                Currency::FromRaw(op == Op::Add ? checkedAdd(x, y) : checkedSub(x, y)));
        }
        case Op::Multiply:
            // Money times a whole number stays exact in raw units: 19.99 * 3 is 199900 * 3 =
            // 599700, which is 59.97. Money times a Float, or money times money, goes through
            // double further down.
            if (ka == Kind::Currency && kb == Kind::Integer)
                return TReportValue::FromCurrency(
                    Currency::FromRaw(checkedMul(a.AsCurrency().Raw(), b.AsInteger())));
            // Swapping the operands leads straight into the branch above, so this recursion goes
            // one level deep and no further.
            if (ka == Kind::Integer && kb == Kind::Currency)
                return arithmetic(op, b, a);
            return TReportValue::FromCurrency(currencyFromDouble(a.AsFloat() * b.AsFloat()));
        default:
            checkDivisor(b);
            // Money divided by a plain number is money again. Money by money is a ratio and a
            // number by money is no amount, so both leave through the Float result at the end.
            if (ka == Kind::Currency && kb != Kind::Currency) {
                // money by a number as the program divides it (a repeat fee by its divisor):
                // exact, to four decimals, halves to even
                const double divisor = b.AsFloat();
                if (std::fabs(divisor) < 1e-6)
                    return TReportValue::FromCurrency(currencyFromDouble(a.AsFloat() / divisor));
                const Currency quotient = DivideHalfToEven(a.AsCurrency(), divisor);
                return TReportValue::FromCurrency(divisor < 0 ? -quotient : quotient);
            }
            return floatResult(a.AsFloat() / b.AsFloat());
        }
    }

    // What is left has at least one Float and otherwise only Float or Integer operands.
    const double x = a.AsFloat();
    const double y = b.AsFloat();
    switch (op) {
    case Op::Add:
        return floatResult(x + y);
    case Op::Subtract:
        return floatResult(x - y);
    case Op::Multiply:
        return floatResult(x * y);
    default:
        checkDivisor(b);
        return floatResult(x / y);
    }
}

// Nulls are settled here because CompareReportValues does not accept them. Null equals null and
// differs from everything else, while the ordering operators give false as soon as one side is
// null. So null >= null is false although null = null is true.
TReportValue comparison(Op op, const TReportValue &a, const TReportValue &b)
{
    if (a.IsNull() || b.IsNull()) {
        const bool bothNull = a.IsNull() && b.IsNull();
        if (op == Op::Equal)
            return TReportValue::FromBoolean(bothNull);
        if (op == Op::NotEqual)
            return TReportValue::FromBoolean(!bothNull);
        return TReportValue::FromBoolean(false);
    }
    const int c = CompareReportValues(a, b);
    switch (op) {
    case Op::Equal:
        return TReportValue::FromBoolean(c == 0);
    case Op::NotEqual:
        return TReportValue::FromBoolean(c != 0);
    case Op::Less:
        return TReportValue::FromBoolean(c < 0);
    case Op::LessEqual:
        return TReportValue::FromBoolean(c <= 0);
    case Op::Greater:
        return TReportValue::FromBoolean(c > 0);
    default:
        return TReportValue::FromBoolean(c >= 0);
    }
}

} // namespace

// Orders two values as -1, 0 or 1. Kinds may be mixed among numbers only; text against a number,
// for instance, raises EReportError. Null has no place in this order, so callers sort it out
// beforehand, as comparison and TAggregateAccumulator::Add do.
int CompareReportValues(const TReportValue &a, const TReportValue &b)
{
    const Kind ka = a.GetKind();
    const Kind kb = b.GetKind();
    if (a.IsNumeric() && b.IsNumeric()) {
        // Compared as integers because a double cannot tell neighbours apart beyond 2^53, such as
        // 9007199254740992 and 9007199254740993.
        if (ka == Kind::Integer && kb == Kind::Integer)
            return a.AsInteger() < b.AsInteger() ? -1 : a.AsInteger() > b.AsInteger() ? 1 : 0;
        if ((ka == Kind::Currency || ka == Kind::Integer) && (kb == Kind::Currency || kb == Kind::Integer)) {
            // Exact in 128 bits: an integer beyond the currency range still compares.
            const auto raw = [](const TReportValue &v) {
                // Integers are scaled up to raw currency units: 5 against 5.01 compares 50000 with
                // 50100.
                return v.GetKind() == Kind::Integer ? __int128(v.AsInteger()) * Currency::Scale
                                                    : __int128(v.AsCurrency().Raw());
            };
            const __int128 x = raw(a);
            const __int128 y = raw(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.AsFloat();
        const double y = b.AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ka == Kind::Text && kb == Kind::Text) {
        // Compares UTF-16 code units, not by the rules of a language: "Z" comes before "a", and
        // "Ä" after both. The result of compare may be any positive or negative number and is
        // reduced to its sign below.
        const int c = QString::compare(a.AsText(), b.AsText(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ka == Kind::Boolean && kb == Kind::Boolean)
        return int(a.AsBoolean()) - int(b.AsBoolean());
    fail(u"%1 und %2 lassen sich nicht vergleichen."_s.arg(
        TReportValue::KindName(ka), TReportValue::KindName(kb)));
}

// Evaluates the arguments recursively and combines them by kind. Inside this method Kind means
// Node::Kind, which hides the file's alias, so value kinds have to be written out as
// TReportValue::Kind.
TReportValue Node::Evaluate(const TReportEvalContext &context) const
{
    switch (kind) {
    case Kind::Literal:
        return literal;
    case Kind::Variable:
        return context.Variable(name);
    case Kind::Field:
        return context.Field(*field);
    case Kind::Negate: {
        const TReportValue v = args[0]->Evaluate(context);
        if (v.IsNull())
            return v;
        // Subtracting from 0 with the check catches the smallest qint64, whose negation does not
        // fit.
        if (v.GetKind() == TReportValue::Kind::Integer)
            return TReportValue::FromInteger(checkedSub(0, v.AsInteger()));
        if (v.GetKind() == TReportValue::Kind::Currency)
            return TReportValue::FromCurrency(-v.AsCurrency());
        if (v.GetKind() == TReportValue::Kind::Float)
            return TReportValue::FromFloat(-v.AsFloat());
        fail(u"%1 lässt sich nicht negieren."_s.arg(TReportValue::KindName(v.GetKind())));
    }
    case Kind::Not:
        return TReportValue::FromBoolean(!condition(args[0]->Evaluate(context)));
    case Kind::Binary: {
        // The right side is evaluated only if the left one has not already decided. In "n <> 0 and
        // 10 / n > 1" a zero n makes the left side false and the division is not carried out. The
        // same holds for "or" when its left side is true.
        if (op == Op::And)
            return TReportValue::FromBoolean(
                condition(args[0]->Evaluate(context)) && condition(args[1]->Evaluate(context)));
        if (op == Op::Or)
            return TReportValue::FromBoolean(
                condition(args[0]->Evaluate(context)) || condition(args[1]->Evaluate(context)));
        const TReportValue a = args[0]->Evaluate(context);
        const TReportValue b = args[1]->Evaluate(context);
        if (op >= Op::Equal && op <= Op::GreaterEqual)
            return comparison(op, a, b);
        return arithmetic(op, a, b);
    }
    case Kind::Call: {
        QList<TReportValue> values;
        values.reserve(static_cast<qsizetype>(args.size()));
        // Unlike IIF, a function gets all its arguments evaluated, from left to right, before it
        // runs. Their number was checked against MinArgs and MaxArgs at compile time.
        for (const auto &arg : args)
            values.append(arg->Evaluate(context));
        return function(values);
    }
    case Kind::IIf:
        // Only the chosen branch is evaluated, so IIF(n = 0, 0, 10 / n) gives 0 for n = 0 without
        // dividing.
        return condition(args[0]->Evaluate(context)) ? args[1]->Evaluate(context)
                                                     : args[2]->Evaluate(context);
    case Kind::Aggregate:
        // The node does not add up anything itself. It names the aggregate, and the context has to
        // supply the value gathered for it.
        return context.Aggregate(*aggregate);
    case Kind::Page:
        return TReportValue::FromInteger(context.Page());
    case Kind::TotalPages:
        return TReportValue::FromInteger(context.TotalPages());
    case Kind::Line:
        return TReportValue::FromInteger(context.Line());
    }
    return {};
}

// --- parser -------------------------------------------------------------------------------

class TReportExpressionParser
{
public:
    explicit TReportExpressionParser(TReportExpression &target)
        : FTarget(target)
        , FText(target.FSource)
    {
    }

    // Loads the first token, parses from the loosest operator down and insists that nothing is
    // left over. For "1 2" the tree for 1 is complete, but the remaining 2 raises an error.
    void Parse()
    {
        next();
        if (FToken.type == T::End)
            return; // an empty expression evaluates to null
        FTarget.FRoot = parseOr();
        if (FToken.type != T::End)
            error(u"Nach dem Ausdruck steht noch %1."_s.arg(describe()));
    }

private:
    enum class T { End, Number, String, Name, QuotedName, Symbol };
    struct Token
    {
        T type = T::End;
        QString text;
        TReportValue value;
        qsizetype pos = 0;
    };

    TReportExpression &FTarget;
    // A reference into the target, so FSource must be set before the parser is constructed and
    // stay unchanged while it runs.
    const QString &FText;
    qsizetype FPos = 0;
    Token FToken;
    int FDepth = 0;
    int FNodes = 0;
    // True while the arguments of SUM, COUNT, AVG, MIN or MAX are being read.
    bool FInAggregate = false;

    // Reports the position of the current token, counted from 1. Checks made after a call has been
    // read first set FToken.pos back to the function name, because the current token is by then
    // the one behind the call.
    [[noreturn]] void error(const QString &message) const
    {
        throw EReportError(u"Der Ausdruck %1 ist fehlerhaft (Zeichen %2): %3"_s.arg(quoted(FText))
                               .arg(FToken.pos + 1)
                               .arg(message));
    }

    QString describe() const
    {
        switch (FToken.type) {
        case T::End:
            return u"das Ende"_s;
        case T::String:
            return u"der Text '%1'"_s.arg(FToken.text);
        default:
            return quoted(FToken.text);
        }
    }

    // Matches bare names only. A name in double quotes has the type QuotedName, so "and" or "mod"
    // in quotes can still be used as a name.
    bool isKeyword(const char16_t *word) const
    {
        return FToken.type == T::Name && FToken.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char16_t *symbol) const
    {
        return FToken.type == T::Symbol && FToken.text == QStringView(symbol);
    }

    void expectSymbol(const char16_t *symbol)
    {
        if (!isSymbol(symbol))
            error(u"Erwartet wird %1, gefunden %2."_s.arg(quoted(QString::fromUtf16(symbol)), describe()));
        next();
    }

    // Replaces FToken with the next token and moves FPos behind it. At the end of the text the
    // fresh token simply keeps its default type End, so further calls do no harm.
    void next()
    {
        while (FPos < FText.size() && FText.at(FPos).isSpace())
            ++FPos;
        FToken = Token();
        FToken.pos = FPos;
        if (FPos >= FText.size())
            return;
        const QChar c = FText.at(FPos);
        // isDigit also accepts digits of other scripts, which the number conversion is not meant
        // to see; the comparison with 128 limits it to 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            readNumber();
        } else if (c == u'\'' || c == u'"') {
            readQuoted(c);
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = FPos;
            while (FPos < FText.size() && (FText.at(FPos).isLetterOrNumber() || FText.at(FPos) == u'_'))
                ++FPos;
            FToken.type = T::Name;
            FToken.text = FText.mid(start, FPos - start);
        } else {
            static const char16_t *const twoChar[] = { u"<>", u"<=", u">=" };
            FToken.type = T::Symbol;
            // The two-character symbols are tried first. Otherwise "<=" would be read as "<"
            // followed by "=".
            for (const char16_t *s : twoChar) {
                if (QStringView(FText).mid(FPos, 2) == QStringView(s)) {
                    FToken.text = QString::fromUtf16(s);
                    FPos += 2;
                    return;
                }
            }
            if (!QStringView(u"+-*/=<>(),.").contains(c)) {
                FToken.text = QString(c);
                error(u"Das Zeichen %1 ist hier nicht erlaubt."_s.arg(quoted(FToken.text)));
            }
            FToken.text = QString(c);
            ++FPos;
        }
    }

    void readNumber()
    {
        const qsizetype start = FPos;
        bool isFloat = false;
        auto digits = [&] {
            while (FPos < FText.size() && FText.at(FPos).isDigit() && FText.at(FPos).unicode() < 128)
                ++FPos;
        };
        digits();
        // The point belongs to the number only if a digit follows; otherwise it is left for the
        // next token.
        if (FPos + 1 < FText.size() && FText.at(FPos) == u'.' && FText.at(FPos + 1).isDigit()) {
            isFloat = true;
            ++FPos;
            digits();
        }
        if (FPos < FText.size() && (FText.at(FPos) == u'e' || FText.at(FPos) == u'E')) {
            // Looks ahead with p and moves FPos only when a digit really follows the e and its
            // optional sign. "2e5" becomes the Float 200000, while in "2e" the e stays unread and
            // is refused at the end of this method.
            qsizetype p = FPos + 1;
            if (p < FText.size() && (FText.at(p) == u'+' || FText.at(p) == u'-'))
                ++p;
            if (p < FText.size() && FText.at(p).isDigit()) {
                isFloat = true;
                FPos = p;
                digits();
            }
        }
        FToken.type = T::Number;
        FToken.text = FText.mid(start, FPos - start);
        bool ok = false;
        // The way a number is written fixes its kind: 3 is an Integer and 3.0 a Float, which later
        // decides whether a calculation is done exactly.
        if (isFloat) {
            const double d = FToken.text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                error(u"Die Zahl %1 ist zu groß."_s.arg(FToken.text));
            FToken.value = TReportValue::FromFloat(d);
        } else {
            const qint64 v = FToken.text.toLongLong(&ok);
            if (!ok)
                error(u"Die Zahl %1 ist zu groß."_s.arg(FToken.text));
            FToken.value = TReportValue::FromInteger(v);
        }
        // Without this test "7mod 2" would quietly fall apart into 7, mod and 2. The space before
        // the word is required.
        if (FPos < FText.size() && (FText.at(FPos).isLetter() || FText.at(FPos) == u'_'))
            error(u"Nach der Zahl %1 darf kein Buchstabe folgen."_s.arg(FToken.text));
    }

    // Reads up to the closing quote. A doubled quote stands for one of them, so 'it''s' yields
    // it's. Single quotes make a text value, double quotes a name that may contain spaces or
    // signs.
    void readQuoted(QChar quote)
    {
        QString value;
        ++FPos;
        for (;;) {
            if (FPos >= FText.size())
                error(quote == u'\'' ? u"Dem Text fehlt das schließende Hochkomma."_s
                                     : u"Dem Namen fehlt das schließende Anführungszeichen."_s);
            const QChar c = FText.at(FPos++);
            if (c == quote) {
                if (FPos < FText.size() && FText.at(FPos) == quote) {
                    value += quote;
                    ++FPos;
                    continue;
                }
                break;
            }
            value += c;
        }
        FToken.type = quote == u'\'' ? T::String : T::QuotedName;
        FToken.text = value;
        FToken.value = TReportValue::FromText(value);
    }

    // Every node is made here: the count bounds evaluation depth for hostile templates
    // ("1+1+1+..." builds a chain as deep as it is long).
    std::shared_ptr<Node> makeNode()
    {
        if (++FNodes > 2000)
            error(u"Der Ausdruck ist zu lang."_s);
        return std::make_shared<Node>();
    }

    std::shared_ptr<Node> binary(Op op, std::shared_ptr<const Node> left, std::shared_ptr<const Node> right)
    {
        auto n = makeNode();
        n->kind = Node::Kind::Binary;
        n->op = op;
        n->args = { std::move(left), std::move(right) };
        return n;
    }

    // The first of the precedence levels, from loose to tight: or, and, not, comparison, + and -,
    // then * / div mod, then the sign. As comparisons bind tighter than "and", "a = 1 and b = 2"
    // needs no parentheses. The loops at the binary levels group from the left, so 10 - 4 - 3 is
    // (10 - 4) - 3 = 3.
    std::shared_ptr<const Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword(u"or")) {
            next();
            left = binary(Op::Or, left, parseAnd());
        }
        return left;
    }

    std::shared_ptr<const Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword(u"and")) {
            next();
            left = binary(Op::And, left, parseNot());
        }
        return left;
    }

    std::shared_ptr<const Node> parseNot()
    {
        // "not" takes in a whole comparison: "not a = b" means not (a = b).
        if (isKeyword(u"not")) {
            next();
            auto n = makeNode();
            n->kind = Node::Kind::Not;
            n->args = { nested([this] { return parseNot(); }) };
            return n;
        }
        return parseCompare();
    }

    std::shared_ptr<const Node> parseCompare()
    {
        auto left = parseSum();
        static const struct
        {
            const char16_t *symbol;
            Op op;
        } ops[] = {
            { u"=", Op::Equal },
            { u"<>", Op::NotEqual },
            { u"<", Op::Less },
            { u"<=", Op::LessEqual },
            { u">", Op::Greater },
            { u">=", Op::GreaterEqual },
        };
        // At most one comparison per level: in "1 < 2 < 3" the second "<" is left over and
        // reported by Parse. isSymbol compares whole tokens, so "<" does not match "<=" whatever
        // the order of this table.
        for (const auto &o : ops) {
            if (isSymbol(o.symbol)) {
                next();
                return binary(o.op, left, parseSum());
            }
        }
        return left;
    }

    std::shared_ptr<const Node> parseSum()
    {
        auto left = parseProduct();
        for (;;) {
            if (isSymbol(u"+")) {
                next();
                left = binary(Op::Add, left, parseProduct());
            } else if (isSymbol(u"-")) {
                next();
                left = binary(Op::Subtract, left, parseProduct());
            } else {
                return left;
            }
        }
    }

    std::shared_ptr<const Node> parseProduct()
    {
        auto left = parseUnary();
        for (;;) {
            Op op;
            if (isSymbol(u"*"))
                op = Op::Multiply;
            else if (isSymbol(u"/"))
                op = Op::Divide;
            else if (isKeyword(u"div"))
                op = Op::IntDiv;
            else if (isKeyword(u"mod"))
                op = Op::Mod;
            else
                return left;
            next();
            left = binary(op, left, parseUnary());
        }
    }

    // Runs a parsing step one level deeper. Signs, "not", parentheses and call arguments recurse
    // through here, so a new recursive rule must do the same to be counted. An error skips the
    // decrement, which does not matter because it ends the whole parse.
    template <typename F> std::shared_ptr<const Node> nested(F parse)
    {
        // Bounds the recursion for hostile templates ("((((...").
        if (++FDepth > 200)
            error(u"Der Ausdruck ist zu tief verschachtelt."_s);
        auto n = parse();
        --FDepth;
        return n;
    }

    std::shared_ptr<const Node> parseUnary()
    {
        if (isSymbol(u"-")) {
            next();
            auto n = makeNode();
            n->kind = Node::Kind::Negate;
            n->args = { nested([this] { return parseUnary(); }) };
            return n;
        }
        // A leading plus leaves no node behind, so its operand is not checked for being a number.
        if (isSymbol(u"+")) {
            next();
            return nested([this] { return parseUnary(); });
        }
        return parsePrimary();
    }

    // Takes the value as a copy, because next() overwrites the token it came from. The kind is not
    // set, since a new node is a Literal by default.
    std::shared_ptr<const Node> literal(TReportValue value)
    {
        auto n = makeNode();
        n->literal = std::move(value);
        next();
        return n;
    }

    std::shared_ptr<const Node> parsePrimary()
    {
        switch (FToken.type) {
        case T::End:
            error(u"Der Ausdruck endet zu früh."_s);
        case T::Number:
        case T::String:
            return literal(FToken.value);
        case T::Symbol:
            if (isSymbol(u"(")) {
                next();
                auto inner = nested([this] { return parseOr(); });
                expectSymbol(u")");
                return inner;
            }
            error(u"Unerwartet: %1."_s.arg(describe()));
        case T::Name:
            if (isKeyword(u"true"))
                return literal(TReportValue::FromBoolean(true));
            if (isKeyword(u"false"))
                return literal(TReportValue::FromBoolean(false));
            if (isKeyword(u"null"))
                return literal(TReportValue());
            // Without this a misplaced operator word, as in "1 + and", would be taken for a
            // variable of that name.
            for (const char16_t *reserved : { u"and", u"or", u"not", u"div", u"mod" })
                if (isKeyword(reserved))
                    error(u"Unerwartet: %1."_s.arg(describe()));
            [[fallthrough]];
        case T::QuotedName:
            break;
        }
        const Token nameToken = FToken;
        next();
        // Only a bare name can start a call. A quoted name before "(" becomes a variable, and the
        // parenthesis is then reported as unexpected.
        if (nameToken.type == T::Name && isSymbol(u"("))
            return parseCall(nameToken);
        if (isSymbol(u".")) {
            next();
            if (FToken.type != T::Name && FToken.type != T::QuotedName)
                error(u"Nach dem Punkt fehlt der Feldname."_s);
            auto n = makeNode();
            n->kind = Node::Kind::Field;
            // The number identifies this one reference, not the field: a field used twice gets two
            // ids. The counter is atomic because expressions may be compiled in several threads at
            // once.
            static std::atomic<int> nextId { 1 };
            auto ref = std::make_shared<TReportFieldRef>(TReportFieldRef { nameToken.text, FToken.text,
                nameToken.text.toLower(), FToken.text.toLower(), nextId.fetch_add(1) });
            n->field = ref;
            // The node and the expression share the same reference, so the fields an expression
            // reads can be listed without walking the tree. Fields inside aggregate arguments are
            // listed too.
            FTarget.FFields.append(std::move(ref));
            next();
            return n;
        }
        auto n = makeNode();
        n->kind = Node::Kind::Variable;
        n->name = nameToken.text;
        return n;
    }

    std::vector<std::shared_ptr<const Node>> parseArguments()
    {
        std::vector<std::shared_ptr<const Node>> args;
        next(); // "("
        if (isSymbol(u")")) {
            next();
            return args;
        }
        for (;;) {
            // After a comma another argument must follow: in "F(1,)" parseOr meets the closing
            // parenthesis and raises an error.
            args.push_back(nested([this] { return parseOr(); }));
            if (isSymbol(u")")) {
                next();
                return args;
            }
            expectSymbol(u",");
        }
    }

    // Turns a name with its arguments into a node. Aggregates, IIF, PAGE, TOTALPAGES and LINE are
    // recognised before the function table is asked, so a registered function with one of these
    // names would not be reached.
    std::shared_ptr<const Node> parseCall(const Token &nameToken)
    {
        const QString upper = nameToken.text.toUpper();
        const qsizetype callPos = nameToken.pos;
        const bool isAggregate
            = upper == u"SUM" || upper == u"COUNT" || upper == u"AVG" || upper == u"MIN" || upper == u"MAX";
        if (isAggregate && FInAggregate)
            error(u"Summen lassen sich nicht ineinander verschachteln."_s);
        // An ordinary call inside an aggregate must leave the flag set, so that SUM(IIF(a, SUM(b),
        // 0)) is refused as well. Only the aggregate itself clears it, after its arguments, which
        // keeps SUM(a) + SUM(b) allowed.
        FInAggregate = FInAggregate || isAggregate;
        auto args = parseArguments();
        if (isAggregate)
            FInAggregate = false;
        const auto argCount = static_cast<int>(args.size());
        auto n = makeNode();
        n->name = nameToken.text;
        auto requireArgs = [&](int min, int max) {
            if (argCount < min || argCount > max) {
                FToken.pos = callPos;
                error(min == max ? u"%1 erwartet %2 Argument(e), nicht %3."_s.arg(nameToken.text)
                                       .arg(min)
                                       .arg(argCount)
                                 : u"%1 erwartet %2 bis %3 Argumente, nicht %4."_s.arg(nameToken.text)
                                       .arg(min)
                                       .arg(max)
                                       .arg(argCount));
            }
        };
        static const struct
        {
            const char16_t *name;
            TReportAggregate::Function function;
        } aggregates[] = {
            { u"SUM", TReportAggregate::Function::Sum },
            { u"COUNT", TReportAggregate::Function::Count },
            { u"AVG", TReportAggregate::Function::Avg },
            { u"MIN", TReportAggregate::Function::Min },
            { u"MAX", TReportAggregate::Function::Max },
        };
        for (const auto &a : aggregates) {
            if (upper != QStringView(a.name))
                continue;
            const bool isCount = a.function == TReportAggregate::Function::Count;
            // COUNT counts rows and takes just the optional band; the others take the value first
            // and the band second, as in SUM(x, 'Band').
            requireArgs(isCount ? 0 : 1, isCount ? 1 : 2);
            auto aggregate = std::make_shared<TReportAggregate>();
            aggregate->FFunction = a.function;
            const size_t bandIndex = isCount ? 0 : 1;
            if (args.size() > bandIndex) {
                const Node &band = *args[bandIndex];
                // The band is stored while compiling, when there is no context to calculate a name
                // with, so it must be a literal text.
                if (band.kind != Node::Kind::Literal || band.literal.GetKind() != TReportValue::Kind::Text) {
                    FToken.pos = callPos;
                    error(
                        u"Der Datenbereich von %1 muss als Text in Hochkommas stehen."_s.arg(nameToken.text));
                }
                aggregate->FBand = band.literal.AsText();
            }
            if (!isCount)
                aggregate->FArgument = args[0];
            n->kind = Node::Kind::Aggregate;
            // The list filled on the next line owns the aggregate; the node only points to it. The
            // argument hangs on the aggregate and not in args, because it is evaluated per row and
            // not when the node is.
            n->aggregate = aggregate.get();
            FTarget.FAggregates.append(aggregate);
            return n;
        }
        if (upper == u"IIF") {
            requireArgs(3, 3);
            n->kind = Node::Kind::IIf;
        } else if (upper == u"PAGE" || upper == u"TOTALPAGES" || upper == u"LINE") {
            requireArgs(0, 0);
            n->kind = upper == u"PAGE" ? Node::Kind::Page
                : upper == u"LINE"     ? Node::Kind::Line
                                       : Node::Kind::TotalPages;
            // Noted while compiling, so a caller can tell that the page total is needed before
            // anything has been evaluated.
            if (n->kind == Node::Kind::TotalPages)
                FTarget.FUsesTotalPages = true;
        } else {
            const TReportFunction *f = TReportFunctions::Instance().Find(nameToken.text);
            if (!f) {
                FToken.pos = callPos;
                error(u"Die Funktion %1 gibt es nicht."_s.arg(quoted(nameToken.text)));
            }
            requireArgs(f->MinArgs, f->MaxArgs);
            n->kind = Node::Kind::Call;
            n->function = f->Body;
        }
        n->args = std::move(args);
        return n;
    }
};

// --- TReportAggregate, TAggregateAccumulator -----------------------------------------------

TReportValue TReportAggregate::EvaluateArgument(const TReportEvalContext &context) const
{
    return FArgument ? FArgument->Evaluate(context) : TReportValue();
}

void TAggregateAccumulator::Reset()
{
    *this = TAggregateAccumulator();
}

// Takes in one row. FRows counts all rows, FValues just those whose value entered the total: for
// 2, null and 4 COUNT gives 3, SUM 6 and AVG 6 / 2 = 3. The function must be the same from one
// Reset to the next, since FTotal serves all of them.
void TAggregateAccumulator::Add(TReportAggregate::Function function, const TReportValue &value)
{
    ++FRows;
    if (function == TReportAggregate::Function::Count || value.IsNull())
        return;
    switch (function) {
    case TReportAggregate::Function::Sum:
    case TReportAggregate::Function::Avg:
        // Needed because arithmetic would join texts under Add instead of refusing them.
        if (!value.IsNumeric())
            fail(u"Summen lassen sich nur über Zahlen bilden, nicht über %1."_s.arg(
                TReportValue::KindName(value.GetKind())));
        // The first value becomes the total and sets its kind, so money stays Currency and whole
        // numbers stay Integer. Dates are turned into plain numbers, since arithmetic refuses to
        // add two dates.
        FTotal = FValues == 0
            ? (value.GetKind() == Kind::DateTime ? TReportValue::FromFloat(value.AsFloat()) : value)
            : arithmetic(Op::Add, FTotal,
                value.GetKind() == Kind::DateTime ? TReportValue::FromFloat(value.AsFloat()) : value);
        break;
    case TReportAggregate::Function::Min:
        // The first value is taken without a comparison, since FTotal holds nothing comparable
        // yet. Among equal values the earlier one stays.
        if (FValues == 0 || CompareReportValues(value, FTotal) < 0)
            FTotal = value;
        break;
    case TReportAggregate::Function::Max:
        if (FValues == 0 || CompareReportValues(value, FTotal) > 0)
            FTotal = value;
        break;
    case TReportAggregate::Function::Count:
        break;
    }
    ++FValues;
}

TReportValue TAggregateAccumulator::Result(TReportAggregate::Function function) const
{
    switch (function) {
    case TReportAggregate::Function::Count:
        return TReportValue::FromInteger(FRows);
    case TReportAggregate::Function::Sum:
        // Without any values the sum is 0, whereas the average below is null, as there is nothing
        // to divide by.
        return FValues == 0 ? TReportValue::FromInteger(0) : FTotal;
    case TReportAggregate::Function::Avg:
        if (FValues == 0)
            return {};
        // Follows the division rules of arithmetic: an average of money is Currency again, an
        // average of integers a Float.
        return arithmetic(Op::Divide, FTotal, TReportValue::FromInteger(FValues));
    default:
        return FTotal;
    }
}

// --- TReportExpression, TReportText --------------------------------------------------------

TReportExpression TReportExpression::Compile(const QString &source)
{
    TReportExpression e;
    // Must come before the parser is constructed, which reads the source through a reference to
    // this member.
    e.FSource = source;
    TReportExpressionParser(e).Parse();
    return e;
}

TReportValue TReportExpression::Evaluate(const TReportEvalContext &context) const
{
    if (!FRoot)
        return {};
    try {
        return FRoot->Evaluate(context);
    } catch (const EReportError &e) {
        throw EReportError(
            u"Der Ausdruck %1 lässt sich nicht berechnen: %2"_s.arg(quoted(FSource), e.Message()),
            e.Context());
    }
}

bool TReportExpression::EvaluateCondition(const TReportEvalContext &context) const
{
    // A missing condition holds, unlike one that evaluates to null, which counts as false.
    if (!FRoot)
        return true;
    // Kept outside the try block: errors from Evaluate already name the expression and would
    // otherwise be wrapped twice.
    const TReportValue v = Evaluate(context);
    try {
        return condition(v);
    } catch (const EReportError &e) {
        throw EReportError(
            u"Der Ausdruck %1 lässt sich nicht berechnen: %2"_s.arg(quoted(FSource), e.Message()));
    }
}

// Splits a text into literal pieces and the expressions in square brackets. FLiterals ends up one
// longer than FExpressions: "Seite [PAGE()] von [TOTALPAGES()]" gives "Seite ", " von " and an
// empty piece around two expressions. "[[" and "]]" stand for single brackets.
TReportText TReportText::Compile(const QString &source)
{
    TReportText t;
    t.FSource = source;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source.at(i);
        if (c == u']') {
            literal += c;
            // A single "]" outside an expression is accepted as plain text, just like the doubled
            // one.
            i += (i + 1 < n && source.at(i + 1) == u']') ? 2 : 1;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < n && source.at(i + 1) == u'[') {
            literal += c;
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        // A null character means that the scan is outside quotes. Brackets within quotes do not
        // end the expression, so [IIF(a, ']', '-')] is read as a whole; doubled quotes are skipped
        // in pairs, as readQuoted understands them.
        QChar quote;
        while (j < n) {
            const QChar ch = source.at(j);
            if (!quote.isNull()) {
                if (ch == quote) {
                    if (j + 1 < n && source.at(j + 1) == quote) {
                        j += 2;
                        continue;
                    }
                    quote = QChar();
                }
            } else if (ch == u'\'' || ch == u'"') {
                quote = ch;
            } else if (ch == u']') {
                break;
            }
            ++j;
        }
        if (j >= n)
            throw EReportError(
                u"Im Text %1 fehlt zu „[“ an Stelle %2 die schließende „]“."_s.arg(quoted(source))
                    .arg(i + 1));
        // Added even when empty, as between two adjacent expressions, because Evaluate pairs the
        // pieces by index.
        t.FLiterals.append(literal);
        literal.clear();
        t.FExpressions.append(TReportExpression::Compile(source.mid(i + 1, j - i - 1)));
        i = j + 1;
    }
    t.FLiterals.append(literal);
    return t;
}

QString TReportText::Evaluate(const TReportEvalContext &context, QString (*valueForm)(const QString &)) const
{
    // A text that was never compiled has no pieces at all; a compiled one has at least one, even
    // for an empty source.
    if (FLiterals.isEmpty())
        return {};
    QString out = FLiterals.at(0);
    for (qsizetype i = 0; i < FExpressions.size(); ++i) {
        const QString value = FExpressions.at(i).Evaluate(context).DisplayText();
        // valueForm changes the calculated values only; the literal pieces go into the result as
        // they were written.
        out += (valueForm ? valueForm(value) : value) + FLiterals.at(i + 1);
    }
    return out;
}
