/*
 * Turns a report formula into a tree of Node and evaluates it against an EvalContext. The Lexer
 * hands out one token at a time, and the Parser descends through precedence levels: or, and, not,
 * one comparison, &, + and -, * and /, unary minus, then a primary. Every node built is checked
 * for tree depth, and each parenthesis, negation or leading_number call is counted by a Level
 * guard, both against MAX_FORMULA_DEPTH. evaluate walks the tree recursively and reads fields,
 * formulas, parameters, sums and page values only through the context's callbacks. is_true and
 * compare_values decide conditions and comparisons, with null sorting first.
 */
#include "platform/report_engine/Expression.h"

#include "platform/Error.h"
#include "platform/Format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform::report_engine {

namespace {

const QString SOURCE = QStringLiteral("report_engine.formula");

// position is a 0-based index into the formula text; the message adds one, so a fault at the first
// character reads as position 1.
[[noreturn]] void fail(const QString& what, int position)
{
    throw platform::Error(-1, SOURCE, QStringLiteral("%1 na posição %2 da fórmula.").arg(what).arg(position + 1));
}

// position is the index of the token's first character after any blanks. text holds a Text's
// value, the name of a Formula, Parameter or Sum, "table.field" for a Field, a lowered Word, or an
// Op.
struct Token
{
    enum class Kind { End, Number, Text, Field, Formula, Parameter, Sum, Op, Word, Open, Close };
    Kind kind = Kind::End;
    QString text;
    double number = 0;
    int position = 0;
};

// An ASCII letter or underscore, then letters, digits or underscores: "a_1" passes, "1a" and "a-b"
// do not.
bool is_identifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Reads the tokens one at a time, as the parser asks for them, so that a formula refused early
// (too deep) costs no more than the part read.
class Lexer
{
public:
    explicit Lexer(const QString& text)
        : m_text(text)
        , m_size(int(text.size()))
    {
    }

    // At the end of the text this returns an End token positioned at the text's length, so
    // "Fórmula incompleta" points just past the last character.
    Token next()
    {
        const QString& text = m_text;
        const int n = m_size;
        int& i = m_pos;
        while (i < n && text[i].isSpace())
            ++i;
        Token t;
        t.position = i;
        if (i >= n)
            return t;
        const QChar c = text[i];
        if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            while (j < n && (text[j].isDigit() || text[j] == u'.'))
                ++j;
            bool ok = false;
            t.number = text.mid(i, j - i).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("Número inválido"), i);
            t.kind = Token::Kind::Number;
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(QStringLiteral("Texto sem aspas de fechamento"), i);
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            t.kind = Token::Kind::Text;
            t.text = value;
            i = j + 1;
        } else if (c == u'{') {
            const int close = int(text.indexOf(u'}', i));
            if (close < 0)
                fail(QStringLiteral("Chave sem fechamento"), i);
            const QString inner = text.mid(i + 1, close - i - 1).trimmed();
            const QChar sigil = inner.isEmpty() ? QChar() : inner[0];
            if (sigil == u'@' || sigil == u'?' || sigil == u'#') {
                t.kind = sigil == u'@' ? Token::Kind::Formula
                    : sigil == u'?'    ? Token::Kind::Parameter
                                       : Token::Kind::Sum;
                t.text = inner.mid(1).trimmed();
                if (!is_identifier(t.text))
                    fail(QStringLiteral("Nome inválido"), i);
            } else {
                const QStringList parts = inner.split(u'.');
                if (parts.size() != 2 || !is_identifier(parts[0].trimmed()) || !is_identifier(parts[1].trimmed()))
                    fail(QStringLiteral("Campo inválido"), i);
                t.kind = Token::Kind::Field;
                t.text = parts[0].trimmed() + u'.' + parts[1].trimmed();
            }
            i = close + 1;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
                ++j;
            t.kind = Token::Kind::Word;
            t.text = text.mid(i, j - i).toLower();
            if (t.text != u"and" && t.text != u"or" && t.text != u"not" && t.text != u"true" && t.text != u"false"
                && t.text != u"page_number" && t.text != u"page_count" && t.text != u"leading_number")
                fail(QStringLiteral("Construção desconhecida \"%1\"").arg(text.mid(i, j - i)), i);
            i = j;
        } else if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Token::Kind::Open : Token::Kind::Close;
            ++i;
        } else {
            // Two-character operators are tried before their one-character prefixes, so "<=" is
            // never read as "<" followed by "=".
            static const QStringList ops { QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                           QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                           QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                           QStringLiteral("/"),  QStringLiteral("&") };
            bool found = false;
            for (const QString& op : ops) {
                if (QStringView(text).mid(i).startsWith(op)) {
                    t.kind = Token::Kind::Op;
                    t.text = op;
                    i += int(op.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                fail(QStringLiteral("Caractere inesperado \"%1\"").arg(c), i);
        }
        return t;
    }

private:
    // Only a reference is held, so the text must outlive the lexer.
    const QString& m_text;
    const int m_size;
    int m_pos = 0;
};

// Formulas are evaluated, visited and released by recursion over their tree, and parsed by
// recursion over their parentheses and negations: both are held to MAX_FORMULA_DEPTH levels,
// so a hostile formula is refused instead of exhausting the stack. A chain of operators of one
// kind ("1 + 1 + ...") builds one level per operator and counts the same way.
class Parser
{
public:
    // The first token is read here; from then on m_current is always the next unread token.
    explicit Parser(const QString& text)
        : m_lexer(text)
        , m_current(m_lexer.next())
    {
    }

    // Whatever is left after a whole expression, as in "1 2" or a stray ")", is refused at its
    // position.
    NodePtr parse()
    {
        NodePtr node = parse_or();
        if (peek().kind != Token::Kind::End)
            fail(QStringLiteral("Construção inesperada"), peek().position);
        return node;
    }

private:
    const Token& peek() const { return m_current; }
    // Reading the following token here means a lexing error in it surfaces on this take.
    Token take()
    {
        Token t = std::move(m_current);
        m_current = m_lexer.next();
        return t;
    }
    bool is_word(const char* w) const { return peek().kind == Token::Kind::Word && peek().text == QLatin1String(w); }
    bool is_op(const char* o) const { return peek().kind == Token::Kind::Op && peek().text == QLatin1String(o); }

    [[noreturn]] static void too_deep(int position)
    {
        fail(QStringLiteral("Fórmula com mais de %1 níveis de parênteses, negações ou operações encadeadas")
                 .arg(MAX_FORMULA_DEPTH),
             position);
    }

    // One more level of parsing (a parenthesis or a negation) for as long as the guard lives.
    struct Level
    {
        // The count rises before the check, so the level past MAX_FORMULA_DEPTH throws; the
        // destructor lowers it again when the recursion returns.
        Level(Parser& parser, int position)
            : m_parser(parser)
        {
            if (++m_parser.m_nesting > MAX_FORMULA_DEPTH)
                too_deep(position);
        }
        ~Level() { --m_parser.m_nesting; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        Parser& m_parser;
    };

    // Depth is the operand's plus one: "--1" gives the literal depth 1, the inner Negate 2 and the
    // outer 3.
    static NodePtr unary(Node::Kind kind, NodePtr operand, int position)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->depth = operand->depth + 1;
        if (node->depth > MAX_FORMULA_DEPTH)
            too_deep(position);
        node->left = std::move(operand);
        return node;
    }

    // Chains are built left-leaning, so each operator adds one level: "1+1+1" ends at depth 3, and
    // a chain of 200 operators reaches 201 and is refused.
    static NodePtr binary(const Token& op, NodePtr l, NodePtr r)
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Binary;
        node->op = op.text;
        node->depth = std::max(l->depth, r->depth) + 1;
        if (node->depth > MAX_FORMULA_DEPTH)
            too_deep(op.position);
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // "or" binds loosest; each function below handles the next tighter level.
    NodePtr parse_or()
    {
        NodePtr left = parse_and();
        while (is_word("or")) {
            const Token op = take();
            left = binary(op, left, parse_and());
        }
        return left;
    }
    NodePtr parse_and()
    {
        NodePtr left = parse_not();
        while (is_word("and")) {
            const Token op = take();
            left = binary(op, left, parse_not());
        }
        return left;
    }
    // Right-recursive so "not not x" nests. It binds looser than comparisons: "not a = b" means
    // not (a = b).
    NodePtr parse_not()
    {
        if (is_word("not")) {
            const int position = take().position;
            const Level level(*this, position);
            return unary(Node::Kind::Not, parse_not(), position);
        }
        return parse_comparison();
    }
    // At most one comparison is read, with no chaining: in "1 < 2 < 3" the second "<" is left over
    // and then refused.
    NodePtr parse_comparison()
    {
        NodePtr left = parse_concat();
        for (const char* op : { "=", "<>", "<", "<=", ">", ">=" }) {
            if (is_op(op)) {
                const Token t = take();
                return binary(t, left, parse_concat());
            }
        }
        return left;
    }
    // "&" binds looser than arithmetic, so "1 + 2 & 'x'" adds first and gives "3x".
    NodePtr parse_concat()
    {
        NodePtr left = parse_additive();
        while (is_op("&")) {
            const Token op = take();
            left = binary(op, left, parse_additive());
        }
        return left;
    }
    NodePtr parse_additive()
    {
        NodePtr left = parse_multiplicative();
        while (is_op("+") || is_op("-")) {
            const Token op = take();
            left = binary(op, left, parse_multiplicative());
        }
        return left;
    }
    NodePtr parse_multiplicative()
    {
        NodePtr left = parse_unary();
        while (is_op("*") || is_op("/")) {
            const Token op = take();
            left = binary(op, left, parse_unary());
        }
        return left;
    }
    // Unary minus binds tighter than * and /: "-2*3" negates 2 and then multiplies.
    NodePtr parse_unary()
    {
        if (is_op("-")) {
            const int position = take().position;
            const Level level(*this, position);
            return unary(Node::Kind::Negate, parse_unary(), position);
        }
        return parse_primary();
    }
    // The token is always consumed; the node starts as a Literal with a null value.
    NodePtr parse_primary()
    {
        const Token t = take();
        auto node = std::make_shared<Node>();
        switch (t.kind) {
        case Token::Kind::Number:
            node->value = t.number;
            return node;
        case Token::Kind::Text:
            node->value = t.text;
            return node;
        case Token::Kind::Field:
            node->kind = Node::Kind::Field;
            node->table = t.text.section(u'.', 0, 0);
            node->name = t.text.section(u'.', 1, 1);
            return node;
        case Token::Kind::Formula:
            node->kind = Node::Kind::Formula;
            node->name = t.text;
            return node;
        case Token::Kind::Parameter:
            node->kind = Node::Kind::Parameter;
            node->name = t.text;
            return node;
        case Token::Kind::Sum:
            node->kind = Node::Kind::Sum;
            node->name = t.text;
            return node;
        case Token::Kind::Word:
            if (t.text == u"true" || t.text == u"false") {
                node->value = t.text == u"true";
                return node;
            }
            if (t.text == u"page_number" || t.text == u"page_count") {
                node->kind = Node::Kind::Page;
                node->name = t.text;
                return node;
            }
            // The argument is a full expression in its own parentheses and counts as one nesting
            // level; the node carries the position of the word.
            if (t.text == u"leading_number") {
                if (peek().kind != Token::Kind::Open)
                    fail(QStringLiteral("\"leading_number\" pede um valor entre parênteses"), peek().position);
                const int position = take().position;
                const Level level(*this, position);
                NodePtr argument = parse_or();
                if (peek().kind != Token::Kind::Close)
                    fail(QStringLiteral("Parêntese sem fechamento"), peek().position);
                take();
                return unary(Node::Kind::LeadingNumber, std::move(argument), t.position);
            }
            break;
        // Parentheses add no node: "((1))" has tree depth 1 but reaches nesting 2 while parsed.
        case Token::Kind::Open: {
            const Level level(*this, t.position);
            NodePtr inner = parse_or();
            if (peek().kind != Token::Kind::Close)
                fail(QStringLiteral("Parêntese sem fechamento"), peek().position);
            take();
            return inner;
        }
        default:
            break;
        }
        // End here means a value was required where the text stopped, as in "1 +".
        if (t.kind == Token::Kind::End)
            fail(QStringLiteral("Fórmula incompleta"), t.position);
        fail(QStringLiteral("Construção inesperada"), t.position);
    }

    Lexer m_lexer;
    Token m_current;
    int m_nesting = 0;
};

bool is_date(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

bool is_null_value(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// A text as the database compares it: trailing blanks gone, a GUID without its braces.
QString comparable_text(const QVariant& v)
{
    // Only trailing spaces are removed, not tabs or leading blanks; a GUID keeps its letters'
    // case, which the case-insensitive compare then ignores.
    QString s = v.toString();
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    static const QRegularExpression guid(
        QStringLiteral("^\\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\}?$"));
    const auto m = guid.match(s);
    if (m.hasMatch())
        return m.captured(1);
    return s;
}

// A text that holds a date (as the embedded database keeps them), for comparisons with dates.
std::optional<QDateTime> as_date_time(const QVariant& v)
{
    // The patterns are tried in order and the first valid result wins; a text matching none gives
    // nullopt, and the comparison then moves on to numbers or texts.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    for (const char* pattern :
         { "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd" }) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(pattern));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

// A null on either side gives null. "+" joins the texts when neither side is a number; otherwise
// both sides must convert to double or the operation throws. Only "/" reaches the zero check,
// since the other operators have already returned.
QVariant arithmetic(const QString& op, const QVariant& l, const QVariant& r)
{
    if (is_null_value(l) || is_null_value(r))
        return {};
    if (op == u"+" && !platform::is_number(l) && !platform::is_number(r))
        return l.toString() + r.toString();
    bool okl = false, okr = false;
    const double a = l.toDouble(&okl), b = r.toDouble(&okr);
    if (!okl || !okr)
        throw platform::Error(-1, SOURCE, QStringLiteral("Operação \"%1\" sobre um valor que não é número.").arg(op));
    if (op == u"+")
        return a + b;
    if (op == u"-")
        return a - b;
    if (op == u"*")
        return a * b;
    if (b == 0)
        throw platform::Error(-1, SOURCE, QStringLiteral("Divisão por zero na fórmula."));
    return a / b;
}

// A whole number below 1e15 prints without decimals (3.0 gives "3"); others print with up to 15
// significant digits (2.5 gives "2.5"). Null gives an empty text.
QString concat_text(const QVariant& v)
{
    if (is_null_value(v))
        return {};
    if (platform::is_number(v)) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

} // namespace

// A blank text gives a default Node, a Literal with an invalid value, which evaluates to null.
NodePtr parse_expression(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::make_shared<Node>();
    return Parser(text).parse();
}

// Only bools and numbers count: any text, even "true", is false, and so is null.
bool is_true(const QVariant& value)
{
    if (is_null_value(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (platform::is_number(value))
        return value.toDouble() != 0;
    return false;
}

// Dates compare as dates only when both sides convert, and by the day alone when either is a
// QDate. Numbers and bools compare numerically only when both convert; everything else compares as
// text ignoring case, so "abc" equals "ABC ".
int compare_values(const QVariant& a, const QVariant& b)
{
    const bool na = is_null_value(a), nb = is_null_value(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (is_date(a) || is_date(b)) {
        const auto da = as_date_time(a), db = as_date_time(b);
        if (da && db) {
            if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate) {
                const QDate x = da->date(), y = db->date();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            return *da < *db ? -1 : (*da > *db ? 1 : 0);
        }
    }
    if (platform::is_number(a) || platform::is_number(b) || a.typeId() == QMetaType::Bool
        || b.typeId() == QMetaType::Bool) {
        bool oka = false, okb = false;
        const double x = a.toDouble(&oka), y = b.toDouble(&okb);
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(comparable_text(a), comparable_text(b), Qt::CaseInsensitive) < 0
        ? -1
        : (QString::compare(comparable_text(a), comparable_text(b), Qt::CaseInsensitive) > 0 ? 1 : 0);
}

// "  12,50 kg" gives 12.5: blanks skipped, digits, then one decimal part after a comma or point. A
// date gives null, and a number that is not finite gives null.
QVariant leading_number(const QVariant& value)
{
    if (is_null_value(value) || is_date(value))
        return {};
    if (platform::is_number(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? QVariant(d) : QVariant();
    }
    const QString text = value.toString();
    const auto digit = [&](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (!digit(i))
        return {};
    QString number;
    while (digit(i))
        number += text[i++];
    // The separator counts only when a digit follows it: "7, x" gives 7.
    if (i + 1 < text.size() && (text[i] == u',' || text[i] == u'.') && digit(i + 1)) {
        number += u'.';
        ++i;
        while (digit(i))
            number += text[i++];
    }
    bool ok = false;
    const double d = number.toDouble(&ok);
    // The text holds only digits and one point, so a failed or infinite conversion comes from
    // overflow and reads as the largest double.
    return ok && std::isfinite(d) ? d : std::numeric_limits<double>::max();
}

// The recursion is bounded by the depth checked while parsing. Every field, formula, parameter and
// sum is read through the context, so its callbacks decide what a missing name does.
QVariant evaluate(const Node& node, const EvalContext& context)
{
    switch (node.kind) {
    case Node::Kind::Literal:
        return node.value;
    case Node::Kind::Field:
        return context.field(node.table, node.name);
    case Node::Kind::Formula:
        return context.formula(node.name);
    case Node::Kind::Parameter:
        return context.parameter(node.name);
    case Node::Kind::Sum:
        return context.sum(node.name);
    case Node::Kind::Page:
        // Without a page callback, as in the selections and sorts, page_number and page_count are
        // null.
        return context.page ? context.page(node.name) : QVariant();
    case Node::Kind::Not:
        return !is_true(evaluate(*node.left, context));
    case Node::Kind::Negate: {
        const QVariant v = evaluate(*node.left, context);
        return is_null_value(v) ? QVariant() : QVariant(-v.toDouble());
    }
    case Node::Kind::LeadingNumber:
        return leading_number(evaluate(*node.left, context));
    case Node::Kind::Binary:
        break;
    }
    const QString& op = node.op;
    // "and" and "or" stop early: when the left side decides, the right side is never evaluated and
    // its callbacks are not called.
    if (op == u"and")
        return is_true(evaluate(*node.left, context)) && is_true(evaluate(*node.right, context));
    if (op == u"or")
        return is_true(evaluate(*node.left, context)) || is_true(evaluate(*node.right, context));
    // Every other operator evaluates both sides, left first.
    const QVariant l = evaluate(*node.left, context);
    const QVariant r = evaluate(*node.right, context);
    if (op == u"&")
        return concat_text(l) + concat_text(r);
    if (op == u"+" || op == u"-" || op == u"*" || op == u"/")
        return arithmetic(op, l, r);
    // A null on either side makes all six comparisons false, "<>" included: null <> 1 is false.
    if (is_null_value(l) || is_null_value(r))
        return false;
    const int c = compare_values(l, r);
    if (op == u"=")
        return c == 0;
    if (op == u"<>")
        return c != 0;
    if (op == u"<")
        return c < 0;
    if (op == u"<=")
        return c <= 0;
    if (op == u">")
        return c > 0;
    return c >= 0;
}

// Each Field node is visited, in pre-order, left before right, duplicates included; fields
// anywhere in the tree count, not only those inside comparisons.
void visit_fields(const Node& node, const std::function<void(const QString&, const QString&)>& visit)
{
    if (node.kind == Node::Kind::Field)
        visit(node.table, node.name);
    if (node.left)
        visit_fields(*node.left, visit);
    if (node.right)
        visit_fields(*node.right, visit);
}

} // namespace platform::report_engine
