#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform::report_engine {

// A parsed formula of a report: field references {Table.field}, formulas {@name}, parameters
// {?name}, running sums {#name}, the page's number and the number of pages (page_number,
// page_count), numbers, quoted texts ('' or "" doubles the quote), arithmetic, "&" (joins
// texts), comparisons (= <> < <= > >=), and/or/not, parentheses and leading_number(x).
// Nothing else: an unknown construct is refused with its position, and nothing is ever run.
struct Node
{
    enum class Kind { Literal, Field, Formula, Parameter, Sum, Page, Not, Negate, Binary, LeadingNumber };
    Kind kind = Kind::Literal;
    QVariant value; // Literal
    QString table; // Field
    QString name; // Field (the field), Formula, Parameter, Sum, Page (page_number or page_count)
    QString op; // Binary: + - * / & = <> < <= > >= and or
    std::shared_ptr<const Node> left, right;
    int depth = 1; // levels of the tree from this node down, itself included
};
using NodePtr = std::shared_ptr<const Node>;

// How deep a formula may nest: parentheses, "not"s and minus signs, and apart from them its
// operators, each operator of a chain ("1 + 1 + ...") one level. Deeper formulas are refused,
// naming the position reached.
inline constexpr int MAX_FORMULA_DEPTH = 200;

// Raises platform::Error naming the 1-based position of the fault. An empty text gives null.
NodePtr parse_expression(const QString& text);

// What an expression reads while it is evaluated.
struct EvalContext
{
    std::function<QVariant(const QString& table, const QString& field)> field;
    std::function<QVariant(const QString& name)> formula;
    std::function<QVariant(const QString& name)> parameter;
    std::function<QVariant(const QString& name)> sum;
    // page_number or page_count; null where no page is being laid out (the selections, sorts).
    std::function<QVariant(const QString& name)> page;
};

// The number a text starts with, after any blanks: its digits, and a decimal part after a comma
// or a point ("3,5-5/10" gives 3.5, "1-100/1200" gives 1); null for a text that does not start
// with a digit (or null). One too large for a double reads as the largest double. A number is its
// own leading number.
QVariant leading_number(const QVariant& value);

// Null is an invalid QVariant; comparisons with null are false.
QVariant evaluate(const Node& node, const EvalContext& context);
bool is_true(const QVariant& value);

// The database's comparison of two values: texts without regard to case and trailing blanks,
// GUID texts without regard to braces, numbers as numbers, dates as dates (a date against a
// date and time compares the day only). Null sorts first.
int compare_values(const QVariant& a, const QVariant& b);

// The comparisons and conjunctions found in a formula, for callers that must know its fields.
void visit_fields(const Node& node, const std::function<void(const QString& table, const QString& field)>& visit);

} // namespace platform::report_engine
