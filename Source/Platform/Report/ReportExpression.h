#pragma once
// The expression language of report templates: a small, side-effect-free evaluator
// over TReportValue. Expressions are compiled once when a template is loaded and
// evaluated against a context that supplies variables, dataset fields, running
// aggregates and page numbers. Nothing in an expression can run code, write
// anything or reach a file; functions are pure and come from TReportFunctions.
//
// Grammar (keywords and function names are case-insensitive):
//   expr    := or
//   or      := and { "or" and }
//   and     := not { "and" not }
//   not     := "not" not | compare
//   compare := sum [ ("=" | "<>" | "<" | "<=" | ">" | ">=") sum ]
//   sum     := product { ("+" | "-") product }
//   product := unary { ("*" | "/" | "div" | "mod") unary }
//   unary   := ("-" | "+") unary | primary
//   primary := number | 'text' | true | false | null | "(" expr ")"
//            | name "(" [ expr { "," expr } ] ")"     function call
//            | name "." name                           dataset field
//            | name                                    variable
//   name    := letter { letter | digit | "_" } | "any text"   (double quotes, "" inside)
// Texts are in single quotes with '' for a quote. Numbers use the point: 12, 7.5, 1e3.
#include "Platform/Report/ReportValue.h"

#include <QList>
#include <QString>
#include <memory>

class TReportAggregate;

/// A dataset field that an expression reads, bound when the expression is compiled: the
/// names as spelled (for messages), their lower-case keys, and a number of its own by
/// which a context finds its value without comparing names.
struct TReportFieldRef
{
    QString Dataset;
    QString Field;
    QString DatasetKey;
    QString FieldKey;
    /// Unique among the references of a process, counting up in the order of compiling.
    int Id = 0;
};

/// What an expression reads while it is evaluated.
class TReportEvalContext
{
public:
    virtual ~TReportEvalContext() = default;
    /// Raises EReportError for an unknown variable.
    virtual TReportValue Variable(const QString &name) const = 0;
    /// Raises EReportError for an unknown dataset or field.
    virtual TReportValue Field(const QString &dataset, const QString &field) const = 0;
    /// A bound reference; by its names unless the context keeps its own binding.
    virtual TReportValue Field(const TReportFieldRef &ref) const { return Field(ref.Dataset, ref.Field); }
    /// The running result of an aggregate of this expression.
    virtual TReportValue Aggregate(const TReportAggregate &aggregate) const = 0;
    virtual int Page() const = 0;
    virtual int TotalPages() const = 0;
    /// Row number (from 1) of the innermost data band being printed; 0 outside rows.
    virtual int Line() const = 0;
};

namespace ReportExpressionDetail {
struct Node;
}

/// SUM, COUNT, AVG, MIN or MAX over the rows of a data band.
class TReportAggregate
{
public:
    enum class Function { Sum, Count, Avg, Min, Max };

    Function GetFunction() const { return FFunction; }
    /// Name of the data band given as the last argument; empty for the band the
    /// expression belongs to.
    const QString &Band() const { return FBand; }
    /// The value to accumulate for the current row; null for COUNT.
    TReportValue EvaluateArgument(const TReportEvalContext &context) const;

private:
    friend struct ReportExpressionDetail::Node;
    friend class TReportExpressionParser;
    Function FFunction = Function::Sum;
    QString FBand;
    std::shared_ptr<const ReportExpressionDetail::Node> FArgument;
};

/// Collects the rows of one aggregate between two resets.
class TAggregateAccumulator
{
public:
    void Reset();
    /// Adds one row: value is the aggregate's argument for it (ignored by COUNT).
    void Add(TReportAggregate::Function function, const TReportValue &value);
    /// SUM of no rows is 0, COUNT counts rows, AVG/MIN/MAX of no values are null;
    /// nulls are skipped. Raises EReportError for sums over texts or Booleans.
    TReportValue Result(TReportAggregate::Function function) const;

private:
    qint64 FRows = 0;
    qint64 FValues = 0;
    TReportValue FTotal; // sum, or the extreme value for MIN/MAX
};

/// One compiled expression.
class TReportExpression
{
public:
    TReportExpression() = default;
    /// Raises EReportError with the position of the fault.
    static TReportExpression Compile(const QString &source);

    bool IsEmpty() const { return !FRoot; }
    const QString &Source() const { return FSource; }

    /// Null for an empty expression. Raises EReportError naming the expression.
    TReportValue Evaluate(const TReportEvalContext &context) const;
    /// For conditions: a Boolean; null counts as false; anything else raises EReportError.
    /// An empty expression is true.
    bool EvaluateCondition(const TReportEvalContext &context) const;

    const QList<std::shared_ptr<const TReportAggregate>> &Aggregates() const { return FAggregates; }
    /// Every dataset field reference of the expression, in the order of the source.
    const QList<std::shared_ptr<const TReportFieldRef>> &Fields() const { return FFields; }
    bool UsesTotalPages() const { return FUsesTotalPages; }

private:
    friend class TReportExpressionParser;
    QString FSource;
    std::shared_ptr<const ReportExpressionDetail::Node> FRoot;
    QList<std::shared_ptr<const TReportAggregate>> FAggregates;
    QList<std::shared_ptr<const TReportFieldRef>> FFields;
    bool FUsesTotalPages = false;
};

/// A text with embedded expressions: "Seite [PAGE()] von [TOTALPAGES()]".
/// "[[" stands for "[", "]]" for "]" outside an expression.
class TReportText
{
public:
    TReportText() = default;
    /// Raises EReportError for a faulty expression or a missing "]".
    static TReportText Compile(const QString &source);

    const QString &Source() const { return FSource; }
    bool HasExpressions() const { return !FExpressions.isEmpty(); }
    /// The text with every expression replaced by its value's display text, in the form
    /// valueForm gives it when set (the escaped form of a text with markup).
    QString Evaluate(
        const TReportEvalContext &context, QString (*valueForm)(const QString &) = nullptr) const;
    /// The compiled expressions, in order.
    const QList<TReportExpression> &Expressions() const { return FExpressions; }

private:
    QString FSource;
    QStringList FLiterals; // one more than expressions
    QList<TReportExpression> FExpressions;
};

/// Compares two values as the "<" ... "=" operators do: -1, 0, 1.
/// Raises EReportError for values that cannot be compared. Nulls are not compared here.
int CompareReportValues(const TReportValue &a, const TReportValue &b);
