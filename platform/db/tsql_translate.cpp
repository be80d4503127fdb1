#include "platform/db/tsql_translate.h"

#include "platform/Error.h"
#include "platform/db/text_collation.h"
#include "platform/db/values.h"

#include <QVarLengthArray>
#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace platform::db {

namespace {

enum class Kind : quint8 {
    Space,
    Comment,
    String, // '...'
    NString, // N'...'
    Quoted, // "..."
    Bracketed, // [...]
    Number,
    Word, // keywords, names, @variables, #temp names
    Punct,
};

struct Token
{
    Kind kind;
    qsizetype pos = 0;
    qsizetype len = 0;
    qsizetype match = -1; // partner of a parenthesis
};

// Part of a rewritten statement: a text, or tokens [from, to) of the original as written out.
struct Piece
{
    QString text;
    qsizetype from = -1;
    qsizetype to = -1;
};

// How one token is written out. Prefix and suffix survive a removal, so that a LIMIT
// attached to a dropped table hint is still written.
struct Edit
{
    QString prefix;
    QString text;
    QString suffix;
    // Written after the suffix: what closes a whole SELECT (its LIMIT) must follow whatever the
    // typing wraps around the SELECT's last operand, whichever of them is added first.
    QString tail;
    bool replaced = false;
    bool hidden = false; // part of a DECLARE or SET that the batch no longer holds
    qsizetype value_from = -1; // a @variable: its value is written from tokens [from, to)
    qsizetype value_to = -1;
    QString value_head; // around the value: the cast to the variable's type
    QString value_close;
    std::vector<Piece> pieces; // when not empty, written in place of the token
};

// A declared @variable: its type, and the tokens of the value last SET, if any.
struct Variable
{
    QString head;
    QString close;
    qsizetype from = -1;
    qsizetype to = -1;
};

bool is_space(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool is_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool is_ascii_letter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_word_start(char16_t c)
{
    return is_ascii_letter(c) || c == u'_' || c == u'@' || c == u'#' || (c >= 0x80 && QChar(c).isLetter());
}

bool is_word_char(char16_t c)
{
    return is_word_start(c) || is_digit(c) || c == u'$' || (c >= 0x80 && QChar(c).isLetterOrNumber());
}

[[noreturn]] void unsupported(const QString& construct);

// End (one past) of a quoted run starting at `open`, where a doubled closing character
// stands for itself; -1 when the run is never closed.
qsizetype end_of_quoted(QStringView s, qsizetype open, char16_t close)
{
    const qsizetype n = s.size();
    qsizetype j = open + 1;
    while (j < n) {
        if (s[j] == close) {
            if (j + 1 < n && s[j + 1] == close)
                j += 2;
            else
                return j + 1;
        } else {
            ++j;
        }
    }
    return -1;
}

// A run left open would swallow the rest of the text (and, for a "[", turn it into one
// name); the statement is refused before any part of its batch runs.
qsizetype closed(qsizetype end, const QString& opener)
{
    if (end < 0)
        unsupported(opener + u" sem fechamento"_s);
    return end;
}

std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    out.reserve(static_cast<size_t>(s.size() / 3 + 4));
    QVarLengthArray<qsizetype, 16> open_parens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i].unicode();
        const char16_t next = i + 1 < n ? s[i + 1].unicode() : u'\0';
        const qsizetype start = i;
        Kind kind = Kind::Punct;
        if (is_space(c)) {
            while (i < n && is_space(s[i].unicode()))
                ++i;
            kind = Kind::Space;
        } else if (c == u'-' && next == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = Kind::Comment;
        } else if (c == u'/' && next == u'*') {
            // The server nests block comments.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                unsupported(u"comentário /* sem fechamento"_s);
            kind = Kind::Comment;
        } else if (c == u'\'') {
            i = closed(end_of_quoted(s, i, u'\''), u"'"_s);
            kind = Kind::String;
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            i = closed(end_of_quoted(s, i + 1, u'\''), u"'"_s);
            kind = Kind::NString;
        } else if (c == u'"') {
            i = closed(end_of_quoted(s, i, u'"'), u"\""_s);
            kind = Kind::Quoted;
        } else if (c == u'[') {
            i = closed(end_of_quoted(s, i, u']'), u"["_s);
            kind = Kind::Bracketed;
        } else if (is_digit(c) || (c == u'.' && is_digit(next))) {
            const bool hex = c == u'0' && (next == u'x' || next == u'X');
            ++i;
            while (i < n) {
                const char16_t d = s[i].unicode();
                if (is_digit(d) || is_ascii_letter(d) || d == u'.' || d == u'_') {
                    ++i;
                } else if (!hex && (d == u'+' || d == u'-') && (s[i - 1] == u'e' || s[i - 1] == u'E') && i + 1 < n
                           && is_digit(s[i + 1].unicode())) {
                    ++i;
                } else {
                    break;
                }
            }
            kind = Kind::Number;
        } else if (is_word_start(c)) {
            ++i;
            while (i < n && is_word_char(s[i].unicode()))
                ++i;
            kind = Kind::Word;
        } else {
            ++i;
            if ((c == u'<' && (next == u'>' || next == u'=')) || (c == u'>' && next == u'=')
                || (c == u'!' && (next == u'=' || next == u'<' || next == u'>')))
                ++i;
        }
        Token token { kind, start, i - start, -1 };
        const auto index = static_cast<qsizetype>(out.size());
        if (kind == Kind::Punct && token.len == 1) {
            if (c == u'(') {
                if (open_parens.size() >= kMaxNesting)
                    unsupported(u"mais de %1 níveis de parênteses"_s.arg(kMaxNesting));
                open_parens.append(index);
            } else if (c == u')' && !open_parens.isEmpty()) {
                const qsizetype open = open_parens.back();
                open_parens.removeLast();
                out[static_cast<size_t>(open)].match = index;
                token.match = open;
            }
        }
        out.push_back(token);
    }
    return out;
}

QString bracketed_to_quoted(QStringView name)
{
    // [a]]b"c] -> "a]b""c"
    QStringView inner = name.mid(1);
    if (inner.endsWith(u']'))
        inner.chop(1);
    QString out;
    out.reserve(inner.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u']' && i + 1 < inner.size() && inner[i + 1] == u']') {
            out += c;
            ++i;
        } else if (c == u'"') {
            out += u"\"\""_s;
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

// The name inside a Word, "quoted" or [bracketed] token, for comparing table names.
QString plain_name(Kind kind, QStringView text)
{
    if (kind == Kind::Bracketed)
        return text.mid(1, text.size() - 2).toString().replace(u"]]"_s, u"]"_s);
    if (kind == Kind::Quoted)
        return text.mid(1, text.size() - 2).toString().replace(u"\"\""_s, u"\""_s);
    return text.toString();
}

[[noreturn]] void unsupported(const QString& construct)
{
    throw platform::Error(-1, u"platform.db.translate"_s,
                          u"Construção T-SQL não suportada no banco embutido: "_s + construct);
}

// The type the server gives an expression, as far as the translation needs it. Number is a
// number of unknown kind (a product of unknowns); Unknown is anything not resolved.
enum class Type : quint8 { Unknown, Text, Int, Decimal, Float, Number, DateTime, Guid };

struct ExprType
{
    Type type = Type::Unknown;
    int scale = 0; // Decimal: digits after the point
    int length = -1; // Text: declared length, -1 when none or MAX
    bool money = false; // Decimal of scale 4 that the server writes as text with two decimals
    int precision = 0; // Decimal and Int: digits in all, 0 when not known

    bool numeric() const
    {
        return type == Type::Int || type == Type::Decimal || type == Type::Float || type == Type::Number;
    }
};

// A declared column or variable type ("VARCHAR(20)", "DECIMAL(18,4)", "MONEY") as an ExprType.
ExprType type_of_declared(QStringView declared)
{
    const qsizetype open = declared.indexOf(u'(');
    const QStringView name = (open < 0 ? declared : declared.left(open)).trimmed();
    QList<int> args;
    if (open >= 0) {
        const qsizetype close = declared.indexOf(u')', open);
        for (const QStringView a : declared.mid(open + 1, close < 0 ? -1 : close - open - 1).split(u','))
            args.append(a.trimmed().toInt());
    }
    const auto is = [&](QLatin1String n) { return name.compare(n, Qt::CaseInsensitive) == 0; };
    if (is("VARCHAR"_L1) || is("NVARCHAR"_L1) || is("CHAR"_L1) || is("NCHAR"_L1))
        return { Type::Text, 0, args.isEmpty() || args[0] <= 0 ? -1 : args[0] };
    if (is("TEXT"_L1) || is("NTEXT"_L1))
        return { Type::Text, 0, -1 };
    // Integers take part in decimal arithmetic with the precision of their range.
    if (is("INT"_L1) || is("INTEGER"_L1))
        return { Type::Int, 0, -1, false, 10 };
    if (is("BIGINT"_L1))
        return { Type::Int, 0, -1, false, 19 };
    if (is("SMALLINT"_L1))
        return { Type::Int, 0, -1, false, 5 };
    if (is("TINYINT"_L1))
        return { Type::Int, 0, -1, false, 3 };
    if (is("BIT"_L1))
        return { Type::Int, 0, -1, false, 1 };
    if (is("DECIMAL"_L1) || is("NUMERIC"_L1))
        return { Type::Decimal, args.size() > 1 ? args[1] : 0, -1, false, args.isEmpty() ? 18 : args[0] };
    if (is("MONEY"_L1))
        return { Type::Decimal, 4, -1, true, 19 };
    if (is("SMALLMONEY"_L1))
        return { Type::Decimal, 4, -1, true, 10 };
    if (is("FLOAT"_L1) || is("REAL"_L1))
        return { Type::Float };
    if (is("DATETIME"_L1) || is("SMALLDATETIME"_L1) || is("DATE"_L1))
        return { Type::DateTime };
    if (is("UNIQUEIDENTIFIER"_L1))
        return { Type::Guid };
    return {};
}

// What a CAST/CONVERT target becomes: CAST(x AS T) is written head(x<close>.
struct Target
{
    QString head;
    QString close;
    bool text = false;
    ExprType type;
};

// What a CAST or CONVERT gives, and the tokens [from, to) of the value it converts.
struct CastInfo
{
    ExprType type;
    qsizetype from;
    qsizetype to;
};

// One operand as the typed pass reads it: tokens [first, last] and its type.
struct Span
{
    qsizetype first;
    qsizetype last;
    ExprType type;
    bool column = false; // a bare column: it compares with its own collation
};

class Translator
{
public:
    Translator(const QString& sql, const SchemaTypes* schema, ResultTypes* result)
        : m_sql(sql)
        , m_schema(schema)
        , m_result(result)
        , m_tok(tokenize(sql))
        , m_n(static_cast<qsizetype>(m_tok.size()))
    {
    }

    QString run()
    {
        for (qsizetype i = 0; i < m_n; ++i) {
            const Token& t = m_tok[static_cast<size_t>(i)];
            switch (t.kind) {
            case Kind::NString:
                replace(i, text(i).mid(1).toString());
                break;
            case Kind::Bracketed:
                replace(i, bracketed_to_quoted(text(i)));
                break;
            case Kind::Punct:
                if (punct_is(i, u'|') && i + 1 < m_n && punct_is(i + 1, u'|')) {
                    unsupported(u"operador ||"_s);
                } else if (punct_is(i, u'/') || punct_is(i, u'%')) {
                    on_division(i);
                } else if (punct_is(i, u'(') && word_is(next_sig(i), "SELECT"_L1)) {
                    on_sub_query(i);
                } else if (punct_is(i, u'(') && is_hint_list(i)) {
                    // Old form without WITH: FROM T (NOLOCK)
                    const qsizetype p = prev_sig(i);
                    if (p >= 0 && !word_is(p, "WITH"_L1) && is_name(p))
                        remove(p + 1, t.match);
                }
                break;
            case Kind::Word:
                check_word(i);
                on_word(i);
                break;
            case Kind::Comment:
                // SQLite ends a block comment at its first "*/"; one the server nests goes.
                if (text(i).startsWith(u"/*") && text(i).mid(2).contains(u"/*"_s))
                    replace(i, u" "_s);
                break;
            default:
                break;
            }
        }
        scan(0, m_n);
        if (m_result)
            result_columns(*m_result);
        if (m_edits.empty())
            return m_sql;
        return write();
    }

private:
    const QString& m_sql;
    const SchemaTypes* m_schema;
    ResultTypes* m_result;
    QHash<qsizetype, Span> m_chains; // every chain the typed pass read, by its first token
    QHash<QString, Variable> m_variables;
    std::vector<Token> m_tok;
    qsizetype m_n;
    std::vector<Edit> m_edits;
    QHash<qsizetype, CastInfo> m_casts; // by the CAST/CONVERT token
    QHash<QString, ExprType> m_variable_types;

    const Token& tok(qsizetype i) const { return m_tok[static_cast<size_t>(i)]; }
    QStringView text(qsizetype i) const { return QStringView(m_sql).mid(tok(i).pos, tok(i).len); }
    bool valid(qsizetype i) const { return i >= 0 && i < m_n; }
    bool word_is(qsizetype i, QLatin1String keyword) const
    {
        return valid(i) && tok(i).kind == Kind::Word && tok(i).len == keyword.size()
            && text(i).compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool punct_is(qsizetype i, char16_t c) const
    {
        return valid(i) && tok(i).kind == Kind::Punct && tok(i).len == 1 && m_sql[tok(i).pos] == c;
    }
    bool is_name(qsizetype i) const
    {
        return valid(i) && (tok(i).kind == Kind::Word || tok(i).kind == Kind::Quoted || tok(i).kind == Kind::Bracketed);
    }
    bool is_integer(qsizetype i) const
    {
        if (!valid(i) || tok(i).kind != Kind::Number)
            return false;
        for (const QChar c : text(i))
            if (!is_digit(c.unicode()))
                return false;
        return true;
    }
    bool significant(qsizetype i) const { return tok(i).kind != Kind::Space && tok(i).kind != Kind::Comment; }
    // First significant token after i (m_n when none).
    qsizetype next_sig(qsizetype i) const
    {
        ++i;
        while (i < m_n && !significant(i))
            ++i;
        return i;
    }
    // Last significant token before i (-1 when none).
    qsizetype prev_sig(qsizetype i) const
    {
        --i;
        while (i >= 0 && !significant(i))
            --i;
        return i;
    }
    bool starts_statement(qsizetype i) const
    {
        return word_is(i, "SELECT"_L1) || word_is(i, "INSERT"_L1) || word_is(i, "UPDATE"_L1) || word_is(i, "DELETE"_L1);
    }
    bool is_compound(qsizetype i) const
    {
        return word_is(i, "UNION"_L1) || word_is(i, "EXCEPT"_L1) || word_is(i, "INTERSECT"_L1);
    }

    Edit& edit(qsizetype i)
    {
        if (m_edits.empty())
            m_edits.resize(m_tok.size());
        return m_edits[static_cast<size_t>(i)];
    }
    void replace(qsizetype i, const QString& with)
    {
        Edit& e = edit(i);
        e.text = with;
        e.replaced = true;
    }
    void remove(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i <= to; ++i)
            replace(i, QString());
    }

    QString write() const
    {
        QString out;
        out.reserve(m_sql.size() + 32);
        write_range(out, 0, m_n, true);
        return out;
    }

    void write_range(QString& out, qsizetype from, qsizetype to, bool skip_hidden) const
    {
        for (qsizetype i = from; i < to; ++i) {
            const Edit& e = m_edits[static_cast<size_t>(i)];
            if (skip_hidden && e.hidden)
                continue;
            out += e.prefix;
            if (e.value_from >= 0) {
                out += e.value_head + u'(';
                write_range(out, e.value_from, e.value_to, false);
                out += e.value_close;
            } else if (e.value_to == 0) {
                out += e.value_head + u"(NULL"_s + e.value_close; // declared, never set
            } else if (!e.pieces.empty()) {
                for (const Piece& piece : e.pieces) {
                    if (piece.from >= 0)
                        write_range(out, piece.from, piece.to, false);
                    else
                        out += piece.text;
                }
            } else if (e.replaced) {
                out += e.text;
            } else {
                out += text(i);
            }
            out += e.suffix;
            out += e.tail;
        }
    }

    // Statement keywords that end a SET @v = value or a DECLARE at the top level.
    bool ends_batch_statement(qsizetype i) const
    {
        return starts_statement(i) || word_is(i, "SET"_L1) || word_is(i, "DECLARE"_L1) || punct_is(i, u';')
            || word_is(i, "IF"_L1) || word_is(i, "WHILE"_L1) || word_is(i, "BEGIN"_L1) || word_is(i, "END"_L1)
            || word_is(i, "DROP"_L1) || word_is(i, "CREATE"_L1);
    }

    // The end (exclusive) of an expression starting at i: the next statement at its level.
    qsizetype expression_end(qsizetype i) const
    {
        qsizetype last = i;
        for (qsizetype j = i; j < m_n; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = last = tok(j).match;
                continue;
            }
            if (punct_is(j, u')') || punct_is(j, u',') || (j > i && ends_batch_statement(j)))
                break;
            // CASE ... END belongs to the expression.
            if (word_is(j, "CASE"_L1)) {
                int depth = 0;
                for (qsizetype k = j; k < m_n; k = next_sig(k)) {
                    if (word_is(k, "CASE"_L1))
                        ++depth;
                    else if (word_is(k, "END"_L1) && --depth == 0) {
                        j = k;
                        break;
                    }
                }
            }
            last = j;
        }
        return last + 1;
    }

    void hide(qsizetype from, qsizetype to)
    {
        for (qsizetype j = from; j < to; ++j)
            edit(j).hidden = true;
    }

    // The last token of the operand that starts at i and binds tighter than any operator:
    // a literal, a name, a call, a group or CASE ... END, after any unary sign.
    qsizetype primary_end(qsizetype i) const
    {
        while (punct_is(i, u'-') || punct_is(i, u'+') || punct_is(i, u'~'))
            i = next_sig(i);
        if (!valid(i))
            return -1;
        if (punct_is(i, u'('))
            return tok(i).match;
        if (word_is(i, "CASE"_L1)) {
            int depth = 0;
            for (qsizetype k = i; k < m_n; k = next_sig(k)) {
                if (word_is(k, "CASE"_L1))
                    ++depth;
                else if (word_is(k, "END"_L1) && --depth == 0)
                    return k;
            }
            return -1;
        }
        if (!is_name(i))
            return tok(i).kind == Kind::Punct && !punct_is(i, u'?') ? -1 : i;
        qsizetype last = i;
        while (punct_is(next_sig(last), u'.') && is_name(next_sig(next_sig(last))))
            last = next_sig(next_sig(last));
        if (punct_is(next_sig(last), u'('))
            return tok(next_sig(last)).match;
        return last;
    }

    // a / b and a % b: SQLite gives NULL for a zero divisor, the server raises.
    void on_division(qsizetype i)
    {
        const qsizetype first = next_sig(i);
        const qsizetype last = primary_end(first);
        if (last < 0)
            return;
        if (first == last && tok(first).kind == Kind::Number && text(first).toString().toDouble() != 0.0)
            return;
        edit(first).prefix += u"TSQL_DIVISOR("_s;
        edit(last).suffix.prepend(u')');
    }

    // Whether the select list starting at `first` (up to `close`) aggregates without GROUP
    // BY, and so gives exactly one row.
    bool is_one_row_aggregate(qsizetype first, qsizetype close) const
    {
        static const QLatin1String aggregates[] = { "COUNT"_L1, "MAX"_L1, "MIN"_L1, "SUM"_L1, "AVG"_L1 };
        bool aggregate = false;
        bool in_list = true;
        for (qsizetype j = first; j < close; j = next_sig(j)) {
            if (word_is(j, "FROM"_L1))
                in_list = false;
            if (word_is(j, "GROUP"_L1) || is_compound(j))
                return false;
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                if (!in_list || word_is(next_sig(j), "SELECT"_L1)) {
                    j = tok(j).match;
                    continue;
                }
            }
            if (in_list && punct_is(next_sig(j), u'('))
                for (const QLatin1String& name : aggregates)
                    aggregate = aggregate || word_is(j, name);
        }
        return aggregate;
    }

    // A sub-query used as a value: SQLite takes its first row, the server raises when there is
    // more than one. A sub-query after IN or EXISTS, or one in FROM, is a set and stays.
    void on_sub_query(qsizetype open)
    {
        const qsizetype close = tok(open).match;
        if (close < 0)
            return;
        qsizetype before = prev_sig(open);
        if (word_is(before, "IN"_L1) || word_is(before, "EXISTS"_L1) || word_is(before, "FROM"_L1)
            || word_is(before, "JOIN"_L1) || word_is(before, "APPLY"_L1) || word_is(before, "AS"_L1)
            || word_is(before, "ALL"_L1) || word_is(before, "ANY"_L1) || word_is(before, "SOME"_L1)
            || is_compound(before) || !valid(before) || punct_is(before, u';') || punct_is(before, u')'))
            return;
        if (punct_is(before, u'(') && (word_is(prev_sig(before), "IN"_L1) || word_is(prev_sig(before), "EXISTS"_L1)))
            return;
        // INSERT INTO T (a, b) (SELECT ...) and a statement after a closing name list.
        if (punct_is(before, u',')) {
            // FROM a, (SELECT ...) b: walk back over this level to the clause it belongs to.
            for (qsizetype j = prev_sig(before); j >= 0; j = prev_sig(j)) {
                if (punct_is(j, u')') && tok(j).match >= 0) {
                    j = tok(j).match;
                    continue;
                }
                if (punct_is(j, u'(') || word_is(j, "SELECT"_L1) || word_is(j, "SET"_L1) || word_is(j, "WHERE"_L1)
                    || word_is(j, "VALUES"_L1) || word_is(j, "BY"_L1))
                    break;
                if (word_is(j, "FROM"_L1) || word_is(j, "JOIN"_L1))
                    return;
            }
        }
        // TOP 1 and a lone aggregate give one row at most.
        const qsizetype select = next_sig(open);
        const qsizetype first = next_sig(select);
        if (word_is(first, "TOP"_L1) && text(next_sig(first)) == u"1"_s)
            return;
        if (is_one_row_aggregate(first, close))
            return;
        if (const auto value = single_column(select, close)) {
            edit(select).suffix += u" TSQL_ONLY("_s;
            edit(*value).prefix += u", COUNT(*) OVER ()) "_s;
            return;
        }
        edit(open).suffix += u"WITH kyx_scalar(v) AS ("_s;
        edit(close).prefix += u") SELECT TSQL_SINGLE(v) FROM kyx_scalar"_s;
    }

    // The token that ends the one value of a plain SELECT [select, close): its alias, AS or
    // the clause after it. The value is then checked where it stands, with a count of the
    // rows over the same FROM: the sub-query stays correlated to its outer query at the same
    // level, where SQLite accepts an outer aggregate such as MAX(o.k) in its WHERE, which it
    // refuses inside a CTE. DISTINCT, TOP, a compound, `*`, `name = value` and anything
    // else this cannot read keep the CTE form.
    std::optional<qsizetype> single_column(qsizetype select, qsizetype close) const
    {
        const qsizetype first = next_sig(select);
        if (word_is(first, "DISTINCT"_L1) || word_is(first, "ALL"_L1) || word_is(first, "TOP"_L1)
            || (is_name(first) && punct_is(next_sig(first), u'=')))
            return std::nullopt;
        qsizetype end = -1;
        for (qsizetype j = first; j < close; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = tok(j).match;
                continue;
            }
            if (is_compound(j) || punct_is(j, u';') || word_is(j, "INTO"_L1) || word_is(j, "FOR"_L1)
                || word_is(j, "OFFSET"_L1)
                || (end < 0
                    && (punct_is(j, u',') || (punct_is(j, u'*') && (j == first || punct_is(prev_sig(j), u'.'))))))
                return std::nullopt;
            if (end < 0
                && (word_is(j, "AS"_L1) || word_is(j, "FROM"_L1) || word_is(j, "WHERE"_L1) || word_is(j, "GROUP"_L1)
                    || word_is(j, "HAVING"_L1) || word_is(j, "ORDER"_L1)))
                end = j;
        }
        if (end < 0)
            end = close;
        if (end == first)
            return std::nullopt;
        if (word_is(end, "AS"_L1))
            return end;
        // value alias: a name right after what ends a value.
        const qsizetype last = prev_sig(end);
        const qsizetype before = prev_sig(last);
        if (last == first || !is_name(last) || is_clause_keyword(last) || word_is(last, "NULL"_L1))
            return end;
        if (word_is(before, "COLLATE"_L1))
            return std::nullopt;
        if (punct_is(before, u')') || word_is(before, "END"_L1)
            || (tok(before).kind != Kind::Punct && !is_clause_keyword(before)))
            return last;
        return end;
    }

    // DECLARE @a TYPE [= value] [, @b TYPE ...]: the variables live only in this batch, so
    // each use becomes its value, cast to the declared type.
    void on_declare(qsizetype i)
    {
        qsizetype j = next_sig(i);
        for (;;) {
            if (!valid(j) || tok(j).kind != Kind::Word || !text(j).startsWith(u'@') || text(j).startsWith(u"@@"))
                unsupported(u"DECLARE"_s);
            const QString name = text(j).toString().toLower();
            qsizetype type = next_sig(j);
            if (word_is(type, "AS"_L1))
                type = next_sig(type);
            if (word_is(type, "TABLE"_L1) || word_is(type, "CURSOR"_L1))
                unsupported(u"DECLARE ... "_s + text(type).toString().toUpper());
            qsizetype type_end = next_sig(type);
            if (punct_is(type_end, u'(') && tok(type_end).match >= 0)
                type_end = next_sig(tok(type_end).match);
            const auto target = parse_target(type, type_end);
            if (!target)
                unsupported(u"DECLARE "_s + text(j).toString() + u' ' + source_text(type, type_end));
            Variable v { target->head, target->close, -1, -1 };
            m_variable_types.insert(name, target->type);
            j = type_end;
            if (punct_is(j, u'=')) {
                v.from = next_sig(j);
                v.to = expression_end(v.from);
                j = next_sig(v.to - 1);
            }
            m_variables.insert(name, v);
            if (!punct_is(j, u','))
                break;
            j = next_sig(j);
        }
        hide(i, j);
    }

    // SET @v = value. Other SET options of a connection mean nothing to the embedded
    // database: NOCOUNT and DATEFORMAT are dropped, the rest refused.
    bool on_set(qsizetype i)
    {
        const qsizetype var = next_sig(i);
        if (word_is(var, "NOCOUNT"_L1) || word_is(var, "DATEFORMAT"_L1)) {
            const qsizetype value = next_sig(var);
            hide(i, value + 1);
            return true;
        }
        if (!valid(var) || tok(var).kind != Kind::Word || !text(var).startsWith(u'@'))
            return false;
        const auto it = m_variables.find(text(var).toString().toLower());
        if (it == m_variables.end())
            unsupported(u"variável não declarada "_s + text(var).toString());
        const qsizetype eq = next_sig(var);
        if (!punct_is(eq, u'='))
            unsupported(u"SET "_s + text(var).toString() + u" sem ="_s);
        it->from = next_sig(eq);
        it->to = expression_end(it->from);
        hide(i, it->to);
        return true;
    }

    // Whether the SET at i is the SET of an UPDATE statement.
    bool in_update(qsizetype i) const
    {
        for (qsizetype j = prev_sig(i); j >= 0; j = prev_sig(j)) {
            if (punct_is(j, u')') && tok(j).match >= 0) {
                j = tok(j).match;
                continue;
            }
            if (punct_is(j, u'(') || punct_is(j, u';'))
                return false;
            if (word_is(j, "UPDATE"_L1))
                return true;
            if (ends_batch_statement(j))
                return false;
        }
        return false;
    }

    void on_variable(qsizetype i)
    {
        const auto it = m_variables.constFind(text(i).toString().toLower());
        if (it == m_variables.constEnd())
            unsupported(u"variável não declarada "_s + text(i).toString());
        Edit& e = edit(i);
        e.value_head = it->head;
        e.value_close = it->close;
        if (it->from >= 0) {
            e.value_from = it->from;
            e.value_to = it->to;
        } else {
            e.value_to = 0;
        }
    }

    // Fail closed on statement forms: the first word of a statement must be one the layer
    // translates, and words of SQLite's own dialect are refused by name.
    void check_word(qsizetype i) const
    {
        static const QLatin1String sqlite_only[]
            = { "LIMIT"_L1,  "AUTOINCREMENT"_L1, "PRAGMA"_L1,    "GLOB"_L1,    "REGEXP"_L1, "ATTACH"_L1,
                "DETACH"_L1, "VACUUM"_L1,        "RETURNING"_L1, "REINDEX"_L1, "EXPLAIN"_L1 };
        for (const QLatin1String& w : sqlite_only)
            if (word_is(i, w))
                unsupported(text(i).toString().toUpper());
        if (word_is(i, "INSERT"_L1) && word_is(next_sig(i), "OR"_L1))
            unsupported(u"INSERT OR"_s);
        if (word_is(i, "REPLACE"_L1) && word_is(next_sig(i), "INTO"_L1))
            unsupported(u"REPLACE INTO"_s);
        if (word_is(i, "ON"_L1) && word_is(next_sig(i), "CONFLICT"_L1))
            unsupported(u"ON CONFLICT"_s);
        if (word_is(i, "WITH"_L1) && word_is(next_sig(i), "RECURSIVE"_L1))
            unsupported(u"WITH RECURSIVE"_s);
        const qsizetype before = prev_sig(i);
        if (valid(before) && !punct_is(before, u';'))
            return;
        static const QLatin1String statements[]
            = { "SELECT"_L1, "INSERT"_L1, "UPDATE"_L1, "DELETE"_L1,   "CREATE"_L1, "DROP"_L1,    "DECLARE"_L1, "SET"_L1,
                "WITH"_L1,   "BEGIN"_L1,  "COMMIT"_L1, "ROLLBACK"_L1, "EXEC"_L1,   "EXECUTE"_L1, "MERGE"_L1 };
        for (const QLatin1String& w : statements)
            if (word_is(i, w))
                return;
        unsupported(u"comando "_s + text(i).toString().toUpper());
    }

    void on_word(qsizetype i)
    {
        const QStringView w = text(i);
        const bool call = punct_is(next_sig(i), u'(');
        switch (w.front().toUpper().unicode()) {
        case u'@':
            if (word_is(i, "@@IDENTITY"_L1))
                unsupported(u"@@IDENTITY"_s);
            else if (!w.startsWith(u"@@"))
                on_variable(i);
            break;
        case u'#':
            // A #temp table lives in the connection's temporary schema.
            if (w.startsWith(u"##"))
                unsupported(u"tabela temporária global "_s + w.toString());
            else if (w.size() > 1)
                replace(i, u"temp.\""_s + w.toString().replace(u"\""_s, u"\"\""_s) + u'"');
            break;
        case u'C':
            if (word_is(i, "CAST"_L1))
                on_cast(i);
            else if (word_is(i, "CREATE"_L1) && word_is(next_sig(i), "SEQUENCE"_L1))
                on_create_sequence(i);
            else if (word_is(i, "CREATE"_L1) && word_is(next_sig(i), "TABLE"_L1))
                on_create_table(i);
            else if (word_is(i, "CONVERT"_L1))
                on_convert(i);
            break;
        case u'D':
            // dbo.Name: the server's default schema; the embedded database has one schema only.
            if (word_is(i, "DBO"_L1) && punct_is(next_sig(i), u'.') && !punct_is(prev_sig(i), u'.'))
                remove(i, next_sig(i));
            else if (word_is(i, "DATEDIFF"_L1))
                on_datediff(i);
            else if (call && (word_is(i, "DATEADD"_L1) || word_is(i, "DATEPART"_L1)))
                on_date_part(i);
            else if (word_is(i, "DECLARE"_L1))
                on_declare(i);
            else if (word_is(i, "DELETE"_L1))
                on_delete(i);
            break;
        case u'E':
            if (word_is(i, "EXEC"_L1) || word_is(i, "EXECUTE"_L1))
                unsupported(u"EXEC"_s);
            break;
        case u'I':
            if (call && word_is(i, "ISNULL"_L1))
                replace(i, u"IFNULL"_s);
            else if (word_is(i, "INTO"_L1) && !word_is(prev_sig(i), "INSERT"_L1))
                unsupported(u"SELECT ... INTO"_s);
            else if (word_is(i, "IDENTITY"_L1))
                unsupported(u"IDENTITY"_s);
            break;
        case u'L':
            // LEFT is a keyword in SQLite; the server's LEN ignores trailing blanks.
            if (call && word_is(i, "LEFT"_L1))
                replace(i, u"TSQL_LEFT"_s);
            else if (call && word_is(i, "LEN"_L1))
                replace(i, u"TSQL_LEN"_s);
            else if (word_is(i, "LIKE"_L1))
                on_like(i);
            break;
        case u'M':
            if (word_is(i, "MERGE"_L1))
                unsupported(u"MERGE"_s);
            break;
        case u'N':
            if (word_is(i, "NEXT"_L1) && word_is(next_sig(i), "VALUE"_L1))
                on_next_value(i);
            break;
        case u'O':
            if (word_is(i, "OUTPUT"_L1) && (word_is(next_sig(i), "INSERTED"_L1) || word_is(next_sig(i), "DELETED"_L1)))
                unsupported(u"OUTPUT"_s);
            break;
        case u'R':
            if (call && word_is(i, "RIGHT"_L1))
                replace(i, u"TSQL_RIGHT"_s);
            break;
        case u'S':
            if (word_is(i, "SET"_L1) && !in_update(i) && on_set(i))
                break;
            // SQLite's substr counts a negative start from the end; the server does not.
            if (call && word_is(i, "SUBSTRING"_L1))
                replace(i, u"TSQL_SUBSTRING"_s);
            else if (word_is(i, "SCOPE_IDENTITY"_L1))
                unsupported(u"SCOPE_IDENTITY()"_s);
            break;
        case u'T':
            if (word_is(i, "TOP"_L1))
                on_top(i);
            else if (call && word_is(i, "TRY_CAST"_L1))
                on_cast(i, true);
            break;
        case u'U':
            if (word_is(i, "UPDATE"_L1))
                on_update(i);
            break;
        case u'W':
            if (word_is(i, "WITH"_L1) && call && is_hint_list(next_sig(i)))
                remove(prev_sig(i) + 1, tok(next_sig(i)).match);
            break;
        default:
            break;
        }
    }

    // The text of tokens [from, to] as written out, without blanks: a qualified name.
    QString rendered(qsizetype from, qsizetype to) const
    {
        QString out;
        for (qsizetype j = from; j <= to; ++j) {
            if (!significant(j))
                continue;
            const bool replaced = !m_edits.empty() && m_edits[static_cast<size_t>(j)].replaced;
            out += replaced ? m_edits[static_cast<size_t>(j)].text : text(j).toString();
        }
        return out;
    }

    // The value of a '...' or N'...' literal.
    QString literal_value(qsizetype i) const
    {
        QStringView t = text(i);
        if (tok(i).kind == Kind::NString)
            t = t.mid(1);
        return t.mid(1, t.size() - 2).toString().replace(u"''"_s, u"'"_s);
    }

    static QString quote(const QString& value) { return u'\'' + QString(value).replace(u"'"_s, u"''"_s) + u'\''; }

    bool is_operator_before(qsizetype i) const
    {
        if (!valid(i) || tok(i).kind != Kind::Punct)
            return false;
        const QStringView t = text(i);
        return t == u"+" || t == u"-" || t == u"*" || t == u"/" || t == u"%" || t == u"&" || t == u"|" || t == u"^"
            || t == u"~" || t == u".";
    }

    // column LIKE 'AB%': the registered like() hides the prefix from the planner, so the
    // prefix is also given as a range of the column's own collation, which an index serves.
    void on_like(qsizetype like)
    {
        if (!m_schema)
            return;
        const auto is_literal
            = [this](qsizetype j) { return valid(j) && (tok(j).kind == Kind::String || tok(j).kind == Kind::NString); };
        // The pattern may be literals joined by "+", which the server concatenates: 'AB' + '%'.
        const qsizetype lit = next_sig(like);
        if (!is_literal(lit))
            return;
        QString pattern = literal_value(lit);
        qsizetype end_lit = lit;
        while (punct_is(next_sig(end_lit), u'+')) {
            const qsizetype more = next_sig(next_sig(end_lit));
            if (!is_literal(more))
                return;
            pattern += literal_value(more);
            end_lit = more;
        }
        const qsizetype after = next_sig(end_lit);
        if (word_is(after, "ESCAPE"_L1) || is_operator_before(after))
            return;
        const qsizetype last = prev_sig(like);
        if (!is_name(last) || (tok(last).kind == Kind::Word && is_clause_keyword(last)))
            return;
        qsizetype first = last;
        while (punct_is(prev_sig(first), u'.') && is_name(prev_sig(prev_sig(first))))
            first = prev_sig(prev_sig(first));
        if (is_operator_before(prev_sig(first)))
            return;
        const auto column = m_schema->constFind(plain_name(tok(last).kind, text(last)).toLower());
        if (column == m_schema->constEnd() || !column->server_text)
            return;
        qsizetype end = 0;
        while (end < pattern.size() && pattern[end] != u'%' && pattern[end] != u'_' && pattern[end] != u'[')
            ++end;
        const QString prefix = pattern.left(end);
        const auto bound = prefix_upper_bound(prefix);
        if (!bound)
            return;
        const QString name = rendered(first, last);
        edit(first).prefix
            += u'(' + name + u" >= "_s + quote(prefix) + u" AND "_s + name + u" < "_s + quote(*bound) + u" AND "_s;
        edit(end_lit).suffix += u')';
    }

    // ( NOLOCK ), ( UPDLOCK, HOLDLOCK ) ...: SQLite locks the whole file for a writer and
    // write transactions begin IMMEDIATE, so these hints have nothing left to ask for.
    bool is_hint_list(qsizetype open) const
    {
        if (!punct_is(open, u'(') || tok(open).match < 0)
            return false;
        const qsizetype close = tok(open).match;
        bool want_hint = true;
        for (qsizetype j = next_sig(open); j < close; j = next_sig(j)) {
            if (want_hint) {
                if (!(word_is(j, "NOLOCK"_L1) || word_is(j, "TABLOCKX"_L1) || word_is(j, "UPDLOCK"_L1)
                      || word_is(j, "HOLDLOCK"_L1) || word_is(j, "ROWLOCK"_L1)))
                    return false;
            } else if (!punct_is(j, u',')) {
                return false;
            }
            want_hint = !want_hint;
        }
        return !want_hint;
    }

    // TOP n moves to the end of its SELECT as LIMIT n. A SELECT that is one branch of a
    // UNION is wrapped, since SQLite only limits a compound as a whole.
    void on_top(qsizetype i)
    {
        qsizetype select = prev_sig(i);
        if (word_is(select, "DISTINCT"_L1) || word_is(select, "ALL"_L1))
            select = prev_sig(select);
        if (!word_is(select, "SELECT"_L1))
            unsupported(u"TOP fora de SELECT"_s);

        qsizetype count = next_sig(i);
        qsizetype count_end = count;
        if (punct_is(count, u'(') && tok(count).match >= 0) {
            count_end = tok(count).match;
            count = next_sig(count);
            if (next_sig(count) != count_end)
                unsupported(u"TOP (expressão)"_s);
        }
        if (!is_integer(count))
            unsupported(u"TOP (expressão)"_s);
        const qsizetype after = next_sig(count_end);
        if (word_is(after, "PERCENT"_L1))
            unsupported(u"TOP ... PERCENT"_s);
        if (word_is(after, "WITH"_L1) && word_is(next_sig(after), "TIES"_L1))
            unsupported(u"TOP ... WITH TIES"_s);

        qsizetype remove_to = count_end;
        if (remove_to + 1 < m_n && tok(remove_to + 1).kind == Kind::Space)
            ++remove_to;
        remove(i, remove_to);

        const qsizetype before_select = prev_sig(select);
        bool branch
            = is_compound(before_select) || (word_is(before_select, "ALL"_L1) && is_compound(prev_sig(before_select)));
        qsizetype last = count_end;
        for (qsizetype j = after; j < m_n; j = next_sig(j)) {
            if (punct_is(j, u'(')) {
                if (tok(j).match < 0)
                    break;
                j = last = tok(j).match;
                continue;
            }
            if (punct_is(j, u')') || punct_is(j, u';'))
                break;
            if (is_compound(j)) {
                branch = true;
                break;
            }
            // After the last branch of a compound, ORDER BY sorts the compound.
            if ((branch && word_is(j, "ORDER"_L1)) || starts_statement(j))
                break;
            last = j;
        }
        const QString limit = u" LIMIT "_s + text(count).toString();
        if (branch) {
            edit(select).prefix += u"SELECT * FROM ("_s;
            edit(last).tail.prepend(limit + u')');
        } else {
            edit(last).tail.prepend(limit);
        }
    }

    // DATEADD(unit, n, d) and DATEPART(unit, d): the unit becomes its canonical name.
    void on_date_part(qsizetype i)
    {
        const qsizetype open = next_sig(i);
        const qsizetype unit = next_sig(open);
        if (!valid(unit) || tok(unit).kind != Kind::Word)
            unsupported(text(i).toString().toUpper() + u"(...)"_s);
        static const struct
        {
            QLatin1String name;
            QLatin1String canonical;
        } units[] = {
            { "YEAR"_L1, "year"_L1 },
            { "YY"_L1, "year"_L1 },
            { "YYYY"_L1, "year"_L1 },
            { "QUARTER"_L1, "quarter"_L1 },
            { "QQ"_L1, "quarter"_L1 },
            { "Q"_L1, "quarter"_L1 },
            { "MONTH"_L1, "month"_L1 },
            { "MM"_L1, "month"_L1 },
            { "M"_L1, "month"_L1 },
            { "DAYOFYEAR"_L1, "dayofyear"_L1 },
            { "DY"_L1, "dayofyear"_L1 },
            { "Y"_L1, "dayofyear"_L1 },
            { "DAY"_L1, "day"_L1 },
            { "DD"_L1, "day"_L1 },
            { "D"_L1, "day"_L1 },
            { "WEEK"_L1, "week"_L1 },
            { "WK"_L1, "week"_L1 },
            { "WW"_L1, "week"_L1 },
            { "WEEKDAY"_L1, "weekday"_L1 },
            { "DW"_L1, "weekday"_L1 },
            { "HOUR"_L1, "hour"_L1 },
            { "HH"_L1, "hour"_L1 },
            { "MINUTE"_L1, "minute"_L1 },
            { "MI"_L1, "minute"_L1 },
            { "N"_L1, "minute"_L1 },
            { "SECOND"_L1, "second"_L1 },
            { "SS"_L1, "second"_L1 },
            { "S"_L1, "second"_L1 },
            { "MILLISECOND"_L1, "millisecond"_L1 },
            { "MS"_L1, "millisecond"_L1 },
        };
        for (const auto& u : units) {
            if (word_is(unit, u.name)) {
                replace(unit, u'\'' + QString(u.canonical) + u'\'');
                return;
            }
        }
        unsupported(text(i).toString().toUpper() + u"("_s + text(unit).toString() + u", ...)"_s);
    }

    void on_datediff(qsizetype i)
    {
        const qsizetype open = next_sig(i);
        if (!punct_is(open, u'('))
            return;
        const qsizetype unit = next_sig(open);
        if (!valid(unit) || tok(unit).kind != Kind::Word)
            return;
        static const struct
        {
            QLatin1String name;
            QLatin1String canonical;
        } units[] = {
            { "YEAR"_L1, "year"_L1 },      { "YY"_L1, "year"_L1 },  { "YYYY"_L1, "year"_L1 },
            { "MONTH"_L1, "month"_L1 },    { "MM"_L1, "month"_L1 }, { "M"_L1, "month"_L1 },
            { "DAY"_L1, "day"_L1 },        { "DD"_L1, "day"_L1 },   { "D"_L1, "day"_L1 },
            { "HOUR"_L1, "hour"_L1 },      { "HH"_L1, "hour"_L1 },  { "MINUTE"_L1, "minute"_L1 },
            { "MI"_L1, "minute"_L1 },      { "N"_L1, "minute"_L1 }, { "SECOND"_L1, "second"_L1 },
            { "SS"_L1, "second"_L1 },      { "S"_L1, "second"_L1 }, { "MILLISECOND"_L1, "millisecond"_L1 },
            { "MS"_L1, "millisecond"_L1 },
        };
        for (const auto& u : units) {
            if (word_is(unit, u.name)) {
                replace(unit, u'\'' + QString(u.canonical) + u'\'');
                return;
            }
        }
        unsupported(u"DATEDIFF("_s + text(unit).toString() + u", ...)"_s);
    }

    // The text of tokens [from, to) for a message.
    QString source_text(qsizetype from, qsizetype to) const
    {
        if (!valid(from) || to <= from)
            return QString();
        const qsizetype end = to < m_n ? tok(to).pos : m_sql.size();
        return m_sql.mid(tok(from).pos, end - tok(from).pos).trimmed();
    }

    // A data type spelled in tokens [first, end): a name and its optional (n), (MAX) or (p, s).
    std::optional<Target> parse_target(qsizetype first, qsizetype end) const
    {
        if (!valid(first) || first >= end || tok(first).kind != Kind::Word)
            return std::nullopt;
        QVarLengthArray<qsizetype, 2> args;
        qsizetype j = next_sig(first);
        if (j < end && punct_is(j, u'(')) {
            const qsizetype close = tok(j).match;
            if (close < 0 || close >= end)
                return std::nullopt;
            bool want_value = true;
            for (qsizetype k = next_sig(j); k < close; k = next_sig(k)) {
                if (want_value) {
                    if (!is_integer(k) && !word_is(k, "MAX"_L1))
                        return std::nullopt;
                    args.append(k);
                } else if (!punct_is(k, u',')) {
                    return std::nullopt;
                }
                want_value = !want_value;
            }
            if (want_value)
                return std::nullopt;
            j = next_sig(close);
        }
        if (j != end)
            return std::nullopt;

        const auto no_max = [&] {
            for (const qsizetype a : args)
                if (word_is(a, "MAX"_L1))
                    return false;
            return true;
        };
        // Without a length, the server's CAST to (var)char gives 30 characters.
        const auto length_close = [&]() -> QString {
            if (args.isEmpty())
                return u", 30)"_s;
            if (word_is(args[0], "MAX"_L1))
                return u")"_s;
            return u", "_s + text(args[0]).toString() + u')';
        };
        const auto text_type = [&]() -> ExprType {
            if (args.isEmpty())
                return { Type::Text, 0, 30 };
            return { Type::Text, 0, word_is(args[0], "MAX"_L1) ? -1 : text(args[0]).toInt() };
        };
        if (word_is(first, "VARCHAR"_L1) || word_is(first, "NVARCHAR"_L1)) {
            if (args.size() > 1)
                return std::nullopt;
            return Target { u"TSQL_VARCHAR"_s, length_close(), true, text_type() };
        }
        if (word_is(first, "CHAR"_L1)) {
            if (args.size() > 1 || !no_max())
                return std::nullopt;
            return Target { u"TSQL_CHAR"_s, length_close(), true, text_type() };
        }
        // Numbers from text follow the server's rules (see TSQL_INT and TSQL_NUMBER).
        static const struct
        {
            QLatin1String name;
            int bits;
        } integers[] = {
            { "INT"_L1, 32 }, { "INTEGER"_L1, 32 }, { "BIGINT"_L1, 64 }, { "SMALLINT"_L1, 16 }, { "TINYINT"_L1, 8 }
        };
        for (const auto& type : integers) {
            if (word_is(first, type.name)) {
                if (!args.isEmpty())
                    return std::nullopt;
                return Target { u"TSQL_INT"_s,
                                u", %1)"_s.arg(type.bits),
                                false,
                                { Type::Int, 0, -1, false, type_of_declared(text(first)).precision } };
            }
        }
        if (word_is(first, "FLOAT"_L1) || word_is(first, "REAL"_L1)) {
            if (args.size() > 1 || !no_max())
                return std::nullopt;
            return Target { u"TSQL_NUMBER"_s, u", -1)"_s, false, { Type::Float } };
        }
        if (word_is(first, "DECIMAL"_L1) || word_is(first, "NUMERIC"_L1)) {
            if (args.size() > 2 || !no_max())
                return std::nullopt;
            // DECIMAL alone is DECIMAL(18, 0).
            const QString scale = args.size() == 2 ? text(args[1]).toString() : u"0"_s;
            const int precision = args.isEmpty() ? 18 : text(args[0]).toInt();
            return Target {
                u"TSQL_NUMBER"_s, u", "_s + scale + u')', false, { Type::Decimal, scale.toInt(), -1, false, precision }
            };
        }
        if (word_is(first, "MONEY"_L1) && args.isEmpty())
            return Target { u"TSQL_NUMBER"_s, u", 4)"_s, false, { Type::Decimal, 4, -1, true, 19 } };
        if (word_is(first, "UNIQUEIDENTIFIER"_L1) && args.isEmpty())
            return Target { u"TSQL_GUID"_s, u")"_s, false, { Type::Guid } };
        if (word_is(first, "DATETIME"_L1) && args.isEmpty())
            return Target { u"TSQL_DATETIME"_s, u")"_s, false, { Type::DateTime } };
        return std::nullopt;
    }

    void apply_target(qsizetype head, qsizetype close, const Target& target, qsizetype from, qsizetype to)
    {
        replace(head, target.head);
        replace(close, target.close);
        m_casts.insert(head, CastInfo { target.type, from, to });
    }

    // Whether tokens [from, to) are an expression the server types as datetime: GETDATE(),
    // DATEADD(...), a cast to DATETIME or a column declared as a date.
    bool is_datetime_expression(qsizetype from, qsizetype to) const
    {
        const qsizetype first = from < m_n && !significant(from) ? next_sig(from) : from;
        if (!valid(first) || first >= to)
            return false;
        if (word_is(first, "GETDATE"_L1) || word_is(first, "DATEADD"_L1)) {
            const qsizetype open = next_sig(first);
            return punct_is(open, u'(') && tok(open).match >= 0 && next_sig(tok(open).match) >= to;
        }
        if ((word_is(first, "CAST"_L1) || word_is(first, "CONVERT"_L1)) && punct_is(next_sig(first), u'(')) {
            const qsizetype close = tok(next_sig(first)).match;
            if (close < 0 || next_sig(close) < to)
                return false;
            for (qsizetype j = next_sig(next_sig(first)); j < close; j = next_sig(j))
                if (word_is(j, "DATETIME"_L1) || word_is(j, "SMALLDATETIME"_L1) || word_is(j, "DATE"_L1))
                    return true;
            return false;
        }
        if (!m_schema || !is_name(first))
            return false;
        qsizetype last = first;
        while (punct_is(next_sig(last), u'.') && is_name(next_sig(next_sig(last))))
            last = next_sig(next_sig(last));
        if (next_sig(last) < to)
            return false;
        const auto column = m_schema->constFind(plain_name(tok(last).kind, text(last)).toLower());
        return column != m_schema->constEnd() && column->declared.contains(u"DATE"_s);
    }

    // CAST(x AS type) -> head(x<close>; TRY_CAST gives NULL where CAST fails.
    void on_cast(qsizetype i, bool try_only = false)
    {
        const qsizetype open = next_sig(i);
        if (!punct_is(open, u'(') || tok(open).match < 0)
            return;
        const qsizetype close = tok(open).match;
        qsizetype as = -1;
        for (qsizetype j = next_sig(open); j < close; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = tok(j).match;
            } else if (word_is(j, "AS"_L1)) {
                as = j;
                break;
            }
        }
        const QString name = try_only ? u"TRY_CAST"_s : u"CAST"_s;
        if (as < 0)
            unsupported(name + u" sem AS"_s);
        const qsizetype type = next_sig(as);
        auto target = parse_target(type, close);
        if (!target)
            unsupported(name + u"(... AS "_s + source_text(type, close) + u')');
        if (try_only) {
            if (target->head == u"TSQL_INT"_s || target->head == u"TSQL_NUMBER"_s)
                target->close.insert(target->close.size() - 1, u", 1"_s);
            else if (!target->text)
                unsupported(u"TRY_CAST(... AS "_s + source_text(type, close) + u')');
        }
        if (target->text && is_datetime_expression(open + 1, as)) {
            target->head += u"(TSQL_DATE_TEXT"_s;
            target->close.prepend(u')');
        }
        apply_target(i, close, *target, open + 1, as);
        remove(prev_sig(as) + 1, close - 1);
    }

    // CONVERT(type, x) -> as CAST(x AS type); a style argument asks for a formatting the
    // embedded database does not have.
    void on_convert(qsizetype i)
    {
        const qsizetype open = next_sig(i);
        if (!punct_is(open, u'(') || tok(open).match < 0)
            return;
        const qsizetype close = tok(open).match;
        qsizetype commas[2] = { -1, -1 };
        int found = 0;
        for (qsizetype j = next_sig(open); j < close && found < 2; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0)
                j = tok(j).match;
            else if (punct_is(j, u','))
                commas[found++] = j;
        }
        if (found == 0)
            unsupported(u"CONVERT sem expressão"_s);
        const qsizetype type = next_sig(open);
        auto target = parse_target(type, commas[0]);
        if (!target)
            unsupported(u"CONVERT("_s + source_text(type, commas[0]) + u", ...)"_s);
        if (found == 2) {
            // Styles of dates: to text, or text read as a date.
            static const int styles[] = { 0, 23, 100, 101, 102, 103, 104, 105, 108, 111, 112, 120, 121 };
            const qsizetype style = next_sig(commas[1]);
            const int number = is_integer(style) ? text(style).toInt() : -1;
            const bool known = next_sig(style) == close
                && std::find(std::begin(styles), std::end(styles), number) != std::end(styles);
            if (!known || !(target->text || target->head == u"TSQL_DATETIME"_s))
                unsupported(u"CONVERT com estilo "_s + source_text(style, close));
            if (target->text) {
                target->head += u"(TSQL_DATE_TEXT"_s;
                target->close.prepend(u", "_s + QString::number(number) + u')');
            } else {
                target->head = u"TSQL_DATETIME_STYLE"_s;
                target->close = u", "_s + QString::number(number) + u')';
            }
            remove(prev_sig(commas[1]) + 1, close - 1);
        } else if (target->text && is_datetime_expression(next_sig(commas[0]), close)) {
            target->head += u"(TSQL_DATE_TEXT"_s;
            target->close.prepend(u')');
        }
        apply_target(i, close, *target, next_sig(commas[0]), found == 2 ? commas[1] : close);
        remove(open + 1, next_sig(commas[0]) - 1);
    }

    // NEXT VALUE FOR name: sequences are rows of KYX_Sequence; drawing one is an UPDATE that
    // returns the new value, which only the form "SELECT NEXT VALUE FOR name [AS alias]"
    // can carry.
    void on_next_value(qsizetype i)
    {
        const qsizetype value = next_sig(i);
        const qsizetype for_word = next_sig(value);
        const auto name = table_name(next_sig(for_word));
        const qsizetype select = prev_sig(i);
        if (!word_is(for_word, "FOR"_L1) || !name || !word_is(select, "SELECT"_L1) || valid(prev_sig(select)))
            unsupported(u"NEXT VALUE FOR fora de \"SELECT NEXT VALUE FOR sequência\""_s);
        qsizetype end = next_sig(name->first);
        QString alias;
        if (word_is(end, "AS"_L1) && is_name(next_sig(end))) {
            alias = plain_name(tok(next_sig(end)).kind, text(next_sig(end)));
            end = next_sig(next_sig(end));
        } else if (is_name(end) && tok(end).kind != Kind::Word) {
            alias = plain_name(tok(end).kind, text(end));
            end = next_sig(end);
        }
        if (punct_is(end, u';'))
            end = next_sig(end);
        if (end < m_n)
            unsupported(u"NEXT VALUE FOR fora de \"SELECT NEXT VALUE FOR sequência\""_s);
        // A sequence never created is the server's "invalid object": without KYX_Sequence the
        // statement would fail on that table's name, and without its row it would give no row.
        const QString invalid = u"Invalid object name '%1'."_s.arg(name->second);
        if (m_schema && !m_schema->contains(u"seq_increment"_s))
            throw platform::Error(208, u"platform.db.translate"_s, invalid);
        // The check is a statement without columns, so that the UPDATE's row stays the first
        // result; the key it compares with is computed once, before the lookup.
        replace(select,
                u"DELETE FROM KYX_Sequence WHERE seq_name = TSQL_REQUIRE((SELECT COUNT(*) FROM KYX_Sequence WHERE "
                u"seq_name = "_s
                    + quote(name->second) + u"), "_s + quote(invalid)
                    + u"); UPDATE KYX_Sequence SET seq_value = seq_value + seq_increment WHERE seq_name = "_s
                    + quote(name->second) + u" RETURNING seq_value"_s
                    + (alias.isEmpty() ? QString() : u" AS \""_s + alias + u'"'));
        remove(select + 1, m_n - 1);
    }

    // CREATE SEQUENCE name [AS type] [START WITH n] [INCREMENT BY m]
    void on_create_sequence(qsizetype i)
    {
        const qsizetype seq = next_sig(i);
        const auto name = table_name(next_sig(seq));
        if (!name)
            unsupported(u"CREATE SEQUENCE"_s);
        qint64 start = 1;
        qint64 increment = 1;
        qsizetype j = next_sig(name->first);
        const auto number_at = [&](qsizetype k, qint64& out) {
            bool negative = false;
            if (punct_is(k, u'-')) {
                negative = true;
                k = next_sig(k);
            }
            if (!is_integer(k))
                unsupported(u"CREATE SEQUENCE"_s);
            out = text(k).toLongLong() * (negative ? -1 : 1);
            return next_sig(k);
        };
        while (j < m_n && !punct_is(j, u';')) {
            if (word_is(j, "AS"_L1) && (word_is(next_sig(j), "INT"_L1) || word_is(next_sig(j), "BIGINT"_L1)))
                j = next_sig(next_sig(j));
            else if (word_is(j, "START"_L1) && word_is(next_sig(j), "WITH"_L1))
                j = number_at(next_sig(next_sig(j)), start);
            else if (word_is(j, "INCREMENT"_L1) && word_is(next_sig(j), "BY"_L1))
                j = number_at(next_sig(next_sig(j)), increment);
            else
                unsupported(u"CREATE SEQUENCE ... "_s + text(j).toString());
        }
        replace(i,
                u"CREATE TABLE IF NOT EXISTS KYX_Sequence (seq_name VARCHAR(128) PRIMARY KEY COLLATE TSQL_TEXT, "
                u"seq_value BIGINT NOT NULL, seq_increment BIGINT NOT NULL); "
                u"INSERT INTO KYX_Sequence (seq_name, seq_value, seq_increment) VALUES ("_s
                    + quote(name->second) + u", "_s + QString::number(start - increment) + u", "_s
                    + QString::number(increment) + u')');
        remove(i + 1, j - 1);
    }

    // A possibly qualified table name starting at i: its last token, and the name itself.
    std::optional<std::pair<qsizetype, QString>> table_name(qsizetype i) const
    {
        if (!is_name(i))
            return std::nullopt;
        qsizetype last = i;
        while (punct_is(next_sig(last), u'.') && is_name(next_sig(next_sig(last))))
            last = next_sig(next_sig(last));
        return std::pair { last, plain_name(tok(last).kind, text(last)) };
    }

    // CREATE TABLE at run time (a #temp table too): its columns get the collations of the
    // schema's (see database::with_collations), and (MAX) sizes, which SQLite does not read,
    // are dropped.
    void on_create_table(qsizetype i)
    {
        const auto name = table_name(next_sig(next_sig(i)));
        if (!name)
            return;
        const qsizetype open = next_sig(name->first);
        if (!punct_is(open, u'(') || tok(open).match < 0)
            return;
        for (const auto& [from, to] : arguments(open)) {
            const qsizetype column = next_sig(from - 1);
            const qsizetype type = next_sig(column);
            if (!is_name(column) || !valid(type) || type >= to || tok(type).kind != Kind::Word)
                continue;
            static const QLatin1String constraints[]
                = { "CONSTRAINT"_L1, "PRIMARY"_L1, "UNIQUE"_L1, "FOREIGN"_L1, "CHECK"_L1, "INDEX"_L1 };
            bool constraint = false;
            for (const QLatin1String& c : constraints)
                constraint = constraint || word_is(column, c);
            if (constraint)
                continue;
            qsizetype type_end = type;
            const qsizetype size = next_sig(type);
            if (punct_is(size, u'(') && tok(size).match >= 0 && tok(size).match < to) {
                type_end = tok(size).match;
                if (word_is(next_sig(size), "MAX"_L1))
                    remove(size, type_end);
            }
            bool has_collation = false;
            for (qsizetype j = type_end; j < to; j = next_sig(j))
                has_collation = has_collation || word_is(j, "COLLATE"_L1);
            if (has_collation)
                continue;
            const ExprType declared = type_of_declared(text(type));
            const char* collation = declared.type == Type::Text ? kTextCollation
                : declared.type == Type::Guid                   ? kGuidCollation
                : declared.type == Type::DateTime               ? kDateTimeCollation
                                                                : nullptr;
            if (collation)
                edit(type_end).suffix += u" COLLATE "_s + QLatin1String(collation);
        }
    }

    // --- UPDATE ... FROM and DELETE ... FROM ------------------------------------------------

    // One table of a FROM list: tokens [first, last] name it (or hold a derived table).
    struct Source
    {
        qsizetype first;
        qsizetype last;
        QString name; // empty for a derived table
        QString alias;
    };

    bool is_join_word(qsizetype i) const
    {
        static const QLatin1String words[]
            = { "ON"_L1,   "INNER"_L1, "LEFT"_L1, "RIGHT"_L1,  "FULL"_L1,  "CROSS"_L1, "OUTER"_L1,
                "JOIN"_L1, "WHERE"_L1, "WITH"_L1, "OPTION"_L1, "GROUP"_L1, "ORDER"_L1 };
        for (const QLatin1String& w : words)
            if (word_is(i, w))
                return true;
        return false;
    }

    // The end (exclusive) of the statement that holds i: a ";" or the next statement at the
    // top level.
    qsizetype statement_end(qsizetype i) const
    {
        qsizetype j = next_sig(i);
        for (; j < m_n; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = tok(j).match;
                continue;
            }
            if (punct_is(j, u';') || punct_is(j, u')') || starts_statement(j) || ends_batch_statement(j))
                break;
        }
        return j;
    }

    // The FROM list starting after `from`, up to WHERE or `end`.
    std::vector<Source> from_list(qsizetype from, qsizetype end, qsizetype& where) const
    {
        std::vector<Source> sources;
        where = end;
        bool want = true;
        for (qsizetype j = next_sig(from); j < end; j = next_sig(j)) {
            if (word_is(j, "WHERE"_L1)) {
                where = j;
                break;
            }
            if (want) {
                Source src { j, j, QString(), QString() };
                if (punct_is(j, u'(') && tok(j).match >= 0) {
                    src.last = tok(j).match;
                } else if (const auto name = table_name(j)) {
                    src.last = name->first;
                    src.name = name->second;
                } else {
                    unsupported(u"lista FROM de UPDATE/DELETE"_s);
                }
                qsizetype k = next_sig(src.last);
                if (word_is(k, "WITH"_L1) && is_hint_list(next_sig(k)))
                    k = next_sig(tok(next_sig(k)).match);
                else if (is_hint_list(k))
                    k = next_sig(tok(k).match);
                if (word_is(k, "AS"_L1))
                    k = next_sig(k);
                if (k < end && is_name(k) && !is_join_word(k)) {
                    src.alias = plain_name(tok(k).kind, text(k));
                    k = next_sig(k);
                }
                sources.push_back(src);
                want = false;
                j = prev_sig(k);
                continue;
            }
            if (punct_is(j, u'(') && tok(j).match >= 0)
                j = tok(j).match;
            else if (word_is(j, "JOIN"_L1) || punct_is(j, u','))
                want = true;
            else if (word_is(j, "APPLY"_L1))
                unsupported(u"APPLY"_s);
        }
        return sources;
    }

    // The source of a FROM list that an UPDATE or DELETE names as its target: by alias, or by
    // the table's name. Named by the table, the server takes its one reference in the list,
    // aliased or not; where the list holds the table more than once, the one reference
    // without an alias. nullptr when it is not in the list.
    const Source* target_source(const std::vector<Source>& sources, const QString& target) const
    {
        for (const Source& src : sources)
            if (!src.alias.isEmpty() && src.alias.compare(target, Qt::CaseInsensitive) == 0)
                return &src;
        const Source* only = nullptr;
        const Source* plain = nullptr;
        int references = 0;
        int plain_references = 0;
        for (const Source& src : sources) {
            if (src.name.compare(target, Qt::CaseInsensitive) != 0)
                continue;
            ++references;
            only = &src;
            if (src.alias.isEmpty()) {
                ++plain_references;
                plain = &src;
            }
        }
        if (references == 1)
            return only;
        if (references > 1 && plain_references != 1)
            unsupported(u"alvo ambíguo "_s + target);
        return plain;
    }

    // UPDATE target SET ... FROM list [WHERE ...]. The list is read as the server reads it and
    // the target is the row of that list named by alias or table. SQLite's own UPDATE ... FROM
    // joins the target with the list, so:
    //   - a list that only repeats the target is dropped;
    //   - a list without the target keeps SQLite's form, which is the server's meaning there;
    //   - otherwise the list becomes a derived table giving the target's rowid with the new
    //     values, and the update joins it by rowid.
    void on_update(qsizetype i)
    {
        const auto target = table_name(next_sig(i));
        if (!target)
            return;
        qsizetype set = next_sig(target->first);
        if (word_is(set, "WITH"_L1) && is_hint_list(next_sig(set)))
            set = next_sig(tok(next_sig(set)).match);
        else if (is_hint_list(set))
            set = next_sig(tok(set).match);
        if (!word_is(set, "SET"_L1))
            return;
        const qsizetype end = statement_end(set);
        qsizetype from = -1;
        qsizetype set_end = end;
        for (qsizetype j = next_sig(set); j < end; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = tok(j).match;
                continue;
            }
            if (word_is(j, "WHERE"_L1)) {
                set_end = j;
                break;
            }
            if (word_is(j, "FROM"_L1)) {
                from = j;
                set_end = j;
                break;
            }
        }
        if (from < 0) {
            // The server takes SET T.col = ... also without a FROM list; SQLite takes no
            // qualifier on the column set.
            for (qsizetype j = next_sig(set); j < set_end;) {
                qsizetype column = j;
                while (is_name(column) && punct_is(next_sig(column), u'.') && is_name(next_sig(next_sig(column))))
                    column = next_sig(next_sig(column));
                if (column != j && punct_is(next_sig(column), u'='))
                    remove(j, column - 1);
                qsizetype k = next_sig(column);
                for (; k < set_end; k = next_sig(k)) {
                    if (punct_is(k, u'(') && tok(k).match >= 0)
                        k = tok(k).match;
                    else if (punct_is(k, u','))
                        break;
                }
                j = k < set_end ? next_sig(k) : set_end;
            }
            return;
        }

        // The assignments: column = value, split at the top level.
        struct Assignment
        {
            qsizetype column;
            qsizetype value_from;
            qsizetype value_to;
        };
        std::vector<Assignment> assignments;
        for (qsizetype j = next_sig(set); j < from;) {
            qsizetype column = j;
            while (punct_is(next_sig(column), u'.') && is_name(next_sig(next_sig(column))))
                column = next_sig(next_sig(column));
            const qsizetype eq = next_sig(column);
            if (!is_name(j) || text(j).startsWith(u'@') || !punct_is(eq, u'='))
                unsupported(u"UPDATE ... SET "_s + source_text(j, from));
            remove(j, column - 1); // SQLite takes no qualifier on the column set
            qsizetype k = next_sig(eq);
            const qsizetype value = k;
            for (; k < from; k = next_sig(k)) {
                if (punct_is(k, u'(') && tok(k).match >= 0)
                    k = tok(k).match;
                else if (punct_is(k, u','))
                    break;
            }
            assignments.push_back({ column, value, prev_sig(k) + 1 });
            j = k < from ? next_sig(k) : from;
        }

        qsizetype where = end;
        const std::vector<Source> sources = from_list(from, end, where);
        const Source* src = target_source(sources, target->second);
        if (!src)
            return; // SQLite's UPDATE ... FROM: the target joins the list
        if (src->name.isEmpty())
            unsupported(u"UPDATE de uma tabela derivada"_s);
        if (sources.size() == 1 && src->alias.isEmpty() && where_holds_no_join(from, where)) {
            remove(prev_sig(from) + 1, prev_sig(where));
            return;
        }
        Edit& e = edit(i);
        e.pieces.push_back({ u"UPDATE "_s });
        e.pieces.push_back({ QString(), src->first, src->last + 1 });
        e.pieces.push_back({ u" SET "_s });
        for (size_t a = 0; a < assignments.size(); ++a) {
            if (a > 0)
                e.pieces.push_back({ u", "_s });
            e.pieces.push_back({ QString(), assignments[a].column, assignments[a].column + 1 });
            e.pieces.push_back({ u" = kyx_q.kyx_v%1"_s.arg(a) });
        }
        e.pieces.push_back({ u" FROM (SELECT "_s });
        push_reference(e, *src);
        e.pieces.push_back({ u".rowid AS kyx_rowid"_s });
        for (size_t a = 0; a < assignments.size(); ++a) {
            e.pieces.push_back({ u", "_s });
            e.pieces.push_back({ QString(), assignments[a].value_from, assignments[a].value_to });
            e.pieces.push_back({ u" AS kyx_v%1"_s.arg(a) });
        }
        e.pieces.push_back({ u" FROM "_s });
        e.pieces.push_back({ QString(), next_sig(from), prev_sig(end) + 1 });
        e.pieces.push_back({ u") AS kyx_q WHERE "_s });
        e.pieces.push_back({ QString(), src->first, src->last + 1 });
        e.pieces.push_back({ u".rowid = kyx_q.kyx_rowid"_s });
        hide(i + 1, prev_sig(end) + 1);
    }

    // Whether [from, where) is a lone table with its hints only.
    bool where_holds_no_join(qsizetype from, qsizetype where) const
    {
        for (qsizetype j = next_sig(from); j < where; j = next_sig(j))
            if (word_is(j, "JOIN"_L1) || punct_is(j, u','))
                return false;
        return true;
    }

    void push_reference(Edit& e, const Source& src) const
    {
        if (!src.alias.isEmpty())
            e.pieces.push_back({ u'"' + QString(src.alias).replace(u"\""_s, u"\"\""_s) + u'"' });
        else
            e.pieces.push_back({ QString(), src.first, src.last + 1 });
    }

    // DELETE [FROM] target FROM list [WHERE ...]: the rows of the target that the list gives,
    // by rowid. DELETE target WHERE ... (no FROM at all) is the server's short form.
    void on_delete(qsizetype i)
    {
        qsizetype first_from = next_sig(i);
        qsizetype name_at = first_from;
        if (word_is(first_from, "FROM"_L1))
            name_at = next_sig(first_from);
        else
            first_from = -1;
        const auto target = table_name(name_at);
        if (!target || word_is(name_at, "TOP"_L1))
            return;
        const qsizetype end = statement_end(name_at);
        qsizetype from = -1;
        for (qsizetype j = next_sig(target->first); j < end; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0) {
                j = tok(j).match;
                continue;
            }
            if (word_is(j, "WHERE"_L1))
                break;
            if (word_is(j, "FROM"_L1)) {
                from = j;
                break;
            }
        }
        if (from < 0) {
            if (first_from < 0)
                edit(i).suffix += u" FROM"_s;
            return;
        }
        qsizetype where = end;
        const std::vector<Source> sources = from_list(from, end, where);
        const Source* src = target_source(sources, target->second);
        if (!src || src->name.isEmpty())
            unsupported(u"DELETE "_s + target->second + u" FROM uma lista sem essa tabela"_s);
        Edit& e = edit(i);
        e.pieces.push_back({ u"DELETE FROM "_s });
        e.pieces.push_back({ QString(), src->first, src->last + 1 });
        e.pieces.push_back({ u" WHERE rowid IN (SELECT "_s });
        push_reference(e, *src);
        e.pieces.push_back({ u".rowid FROM "_s });
        e.pieces.push_back({ QString(), next_sig(from), prev_sig(end) + 1 });
        e.pieces.push_back({ u")"_s });
        hide(i + 1, prev_sig(end) + 1);
    }

    // --- the typed pass ---------------------------------------------------------------------
    //
    // Each parenthesis level is read as chains of terms joined by "+" and "-", a term being
    // operands joined by "*", "/" and "%". With the types of the operands (literals, declared
    // columns and variables, calls) each step of a chain is written as the server computes it:
    // text + text concatenates ("||"), text +/- number converts the text to the number (and
    // raises where it is no number), datetime +/- number moves by days. A comparison of a text
    // with a number converts the text. ISNULL takes the type of its first argument, AVG of an
    // integer is an integer, and a decimal cast to text keeps its scale.

    static bool is_comparison(QStringView t)
    {
        return t == u"=" || t == u"<>" || t == u"!=" || t == u"<" || t == u">" || t == u"<=" || t == u">=" || t == u"!<"
            || t == u"!>";
    }

    // Keywords that a "(" may follow without making a call: SELECT (a + 'x') is a group.
    bool is_clause_keyword(qsizetype i) const
    {
        static const QLatin1String keywords[] = {
            "SELECT"_L1,    "DISTINCT"_L1, "ALL"_L1,    "FROM"_L1,  "WHERE"_L1,   "AND"_L1,    "OR"_L1,     "NOT"_L1,
            "IN"_L1,        "ON"_L1,       "AS"_L1,     "WHEN"_L1,  "THEN"_L1,    "ELSE"_L1,   "VALUES"_L1, "BY"_L1,
            "SET"_L1,       "HAVING"_L1,   "IS"_L1,     "LIKE"_L1,  "BETWEEN"_L1, "EXISTS"_L1, "UNION"_L1,  "EXCEPT"_L1,
            "INTERSECT"_L1, "JOIN"_L1,     "RETURN"_L1, "INTO"_L1,  "WITH"_L1,    "TOP"_L1,    "END"_L1,    "ESCAPE"_L1,
            "ORDER"_L1,     "GROUP"_L1,    "ASC"_L1,    "DESC"_L1,  "DECLARE"_L1, "UPDATE"_L1, "DELETE"_L1, "INSERT"_L1,
            "CREATE"_L1,    "DROP"_L1,     "TABLE"_L1,  "INNER"_L1, "OUTER"_L1,   "CROSS"_L1,  "FULL"_L1,
        };
        for (const QLatin1String& k : keywords)
            if (word_is(i, k))
                return true;
        // LEFT JOIN, but LEFT(a, 1)
        return (word_is(i, "LEFT"_L1) || word_is(i, "RIGHT"_L1)) && !punct_is(next_sig(i), u'(');
    }

    ExprType literal_number_type(qsizetype i) const
    {
        const QStringView t = text(i);
        if (t.contains(u'e') || t.contains(u'E'))
            return { Type::Float };
        // A constant's precision is its own digits: 1.50 is DECIMAL(3, 2), 0.05 DECIMAL(2, 2),
        // and 3 takes part in decimal arithmetic as DECIMAL(1, 0).
        const qsizetype dot = t.indexOf(u'.');
        const QStringView whole = t.left(dot < 0 ? t.size() : dot);
        qsizetype lead = 0;
        while (lead < whole.size() && whole[lead] == u'0')
            ++lead;
        const int scale = dot < 0 ? 0 : static_cast<int>(t.size() - dot - 1);
        const int precision = std::max(1, static_cast<int>(whole.size() - lead) + scale);
        if (dot < 0)
            return { Type::Int, 0, -1, false, precision };
        return { Type::Decimal, scale, -1, false, precision };
    }

    ExprType column_type(qsizetype last) const
    {
        if (!m_schema)
            return {};
        const auto column = m_schema->constFind(plain_name(tok(last).kind, text(last)).toLower());
        if (column == m_schema->constEnd())
            return {};
        return type_of_declared(column->declared);
    }

    void wrap(qsizetype first, qsizetype last, const QString& head, const QString& close)
    {
        Edit& f = edit(first);
        f.prefix.prepend(head);
        edit(last).suffix += close;
    }

    // The text-to-number conversion of the server, towards `to`.
    void convert_text(const Span& s, const ExprType& to)
    {
        if (to.type == Type::Int)
            wrap(s.first, s.last, u"TSQL_INT("_s, u", 32)"_s);
        else if (to.type == Type::Decimal)
            wrap(s.first, s.last, u"TSQL_NUMBER("_s, u", %1)"_s.arg(to.scale));
        else
            wrap(s.first, s.last, u"TSQL_NUMBER("_s, u", -1)"_s);
    }

    static ExprType arithmetic(const ExprType& a, const ExprType& b)
    {
        if (a.type == Type::Float || b.type == Type::Float)
            return { Type::Float };
        if (a.type == Type::Decimal || b.type == Type::Decimal) {
            // money with money or an integer stays money; with a decimal it is a decimal
            const bool money = (a.money || a.type == Type::Int) && (b.money || b.type == Type::Int);
            const int scale = std::max(a.type == Type::Decimal ? a.scale : 0, b.type == Type::Decimal ? b.scale : 0);
            const int whole = std::max(precision_of(a) - scale_of(a), precision_of(b) - scale_of(b));
            return { Type::Decimal, scale, -1, money, std::min(38, scale + whole + 1) };
        }
        if (a.type == Type::Int && b.type == Type::Int)
            return { Type::Int };
        return { Type::Number };
    }

    // An exact number as the decimal it takes part in arithmetic as: an integer of unknown
    // precision as an INT, a decimal of unknown precision as DECIMAL(18, s).
    static int scale_of(const ExprType& t) { return t.type == Type::Decimal ? t.scale : 0; }
    static int precision_of(const ExprType& t)
    {
        if (t.precision > 0)
            return t.precision;
        return t.type == Type::Decimal ? std::max(18, t.scale) : 10;
    }

    // The server's type of a quotient of exact numbers: DECIMAL(p1 - s1 + s2 + s, s) with
    // s = max(6, s1 + p2 + 1), brought within 38 digits by giving up scale; money by money or
    // an integer stays money.
    static ExprType quotient(const ExprType& a, const ExprType& b)
    {
        if ((a.money || a.type == Type::Int) && (b.money || b.type == Type::Int))
            return { Type::Decimal, 4, -1, true, 19 };
        const int p1 = precision_of(a);
        const int s1 = scale_of(a);
        const int p2 = precision_of(b);
        const int s2 = scale_of(b);
        int scale = std::max(6, s1 + p2 + 1);
        int precision = p1 - s1 + s2 + scale;
        if (precision > 38) {
            const int whole = precision - scale;
            if (whole < 32)
                scale = std::min(scale, 38 - whole);
            else if (scale > 6)
                scale = 6;
            precision = 38;
        }
        return { Type::Decimal, scale, -1, false, precision };
    }

    // The arguments of a call: tokens between open and its match, split at the top level.
    std::vector<std::pair<qsizetype, qsizetype>> arguments(qsizetype open) const
    {
        std::vector<std::pair<qsizetype, qsizetype>> out;
        const qsizetype close = tok(open).match;
        qsizetype start = open + 1;
        for (qsizetype j = next_sig(open); j < close; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0)
                j = tok(j).match;
            else if (punct_is(j, u',')) {
                out.emplace_back(start, j);
                start = j + 1;
            }
        }
        if (next_sig(open) < close)
            out.emplace_back(start, close);
        return out;
    }

    ExprType call_type(qsizetype name, qsizetype open)
    {
        const qsizetype close = tok(open).match;
        if (const auto cast = m_casts.constFind(name); cast != m_casts.constEnd()) {
            const ExprType value = scan(cast->from, cast->to);
            const qsizetype first = next_sig(cast->from - 1);
            const qsizetype last = prev_sig(cast->to);
            if (cast->type.type == Type::Text && value.type == Type::Decimal && first <= last)
                wrap(first, last, u"TSQL_DECIMAL_TEXT("_s, u", %1)"_s.arg(value.money ? 2 : value.scale));
            else if (cast->type.type == Type::Text && value.type == Type::Guid && first <= last)
                wrap(first, last, u"TSQL_GUID_TEXT("_s, u")"_s);
            // A CONVERT style after the value is scanned for its own calls.
            if (cast->to < close && punct_is(cast->to, u','))
                scan(cast->to + 1, close);
            return cast->type;
        }
        const auto args = arguments(open);
        std::vector<ExprType> types;
        std::vector<Span> spans;
        for (const auto& [from, to] : args) {
            types.push_back(scan(from, to));
            spans.push_back({ next_sig(from - 1), prev_sig(to), types.back() });
        }
        const auto is = [&](QLatin1String n) { return word_is(name, n); };
        const ExprType first = types.empty() ? ExprType {} : types.front();
        if (is("ISNULL"_L1) && types.size() == 2) {
            const Span& b = spans[1];
            if (first.type == Type::Text && first.length > 0 && types[1].type == Type::Text)
                wrap(b.first, b.last, u"TSQL_VARCHAR("_s, u", %1)"_s.arg(first.length));
            // A text whose value is missing (a text function of an aggregate over no row) is
            // replaced by the number or date written as text, as the server converts it.
            else if (first.type == Type::Text && types[1].type == Type::Decimal)
                wrap(b.first, b.last, u"TSQL_DECIMAL_TEXT("_s, u", %1)"_s.arg(types[1].money ? 2 : types[1].scale));
            else if (first.type == Type::Text && types[1].numeric())
                wrap(b.first, b.last, u"TSQL_VARCHAR("_s, u")"_s);
            else if (first.type == Type::Text && types[1].type == Type::DateTime)
                wrap(b.first, b.last, u"TSQL_VARCHAR(TSQL_DATE_TEXT("_s,
                     first.length > 0 ? u"), %1)"_s.arg(first.length) : u"))"_s);
            else if (first.numeric() && first.type != Type::Number && types[1].type == Type::Text)
                convert_text(b, first);
            else if (first.type == Type::DateTime && types[1].type == Type::Text)
                wrap(b.first, b.last, u"TSQL_DATETIME("_s, u")"_s);
            return first.type == Type::Unknown ? ExprType {} : first;
        }
        if (is("AVG"_L1)) {
            if (first.type == Type::Int) {
                edit(name).prefix.prepend(u"CAST("_s);
                edit(close).suffix += u" AS INTEGER)"_s;
            }
            return first;
        }
        if (is("SUM"_L1) && first.type == Type::Decimal && spans.size() == 1
            && !word_is(spans[0].first, "DISTINCT"_L1)) {
            replace(name, u"TSQL_SUM_DECIMAL"_s);
            edit(close).prefix += u", %1"_s.arg(first.scale);
            return first;
        }
        if (is("MAX"_L1) || is("MIN"_L1) || is("SUM"_L1) || is("ABS"_L1) || is("ROUND"_L1) || is("FLOOR"_L1)
            || is("CEILING"_L1) || is("COALESCE"_L1))
            return first;
        static const QLatin1String texts[] = { "UPPER"_L1, "LOWER"_L1,  "LTRIM"_L1,     "RTRIM"_L1,   "TRIM"_L1,
                                               "LEFT"_L1,  "RIGHT"_L1,  "SUBSTRING"_L1, "REPLACE"_L1, "REPLICATE"_L1,
                                               "SPACE"_L1, "FORMAT"_L1, "STUFF"_L1,     "REVERSE"_L1, "CONCAT"_L1 };
        for (const QLatin1String& n : texts)
            if (is(n))
                return { Type::Text };
        static const QLatin1String ints[]
            = { "LEN"_L1,      "DATALENGTH"_L1, "YEAR"_L1,      "MONTH"_L1,     "DAY"_L1,  "DATEPART"_L1,
                "DATEDIFF"_L1, "COUNT"_L1,      "CHARINDEX"_L1, "ISNUMERIC"_L1, "ASCII"_L1 };
        for (const QLatin1String& n : ints)
            if (is(n))
                return { Type::Int };
        if (is("GETDATE"_L1) || is("DATEADD"_L1))
            return { Type::DateTime };
        if (is("NEWID"_L1))
            return { Type::Guid };
        return {};
    }

    // Whether name(...) at [first, last] is a call, not a table with its columns or hints,
    // a type with its size or a constraint with its columns.
    bool is_call(qsizetype first, qsizetype last, qsizetype open) const
    {
        // A hint list, or the name and columns of a common table expression: n(i) AS (...).
        const qsizetype as = next_sig(tok(open).match);
        if (is_hint_list(open) || (word_is(as, "AS"_L1) && punct_is(next_sig(as), u'(')))
            return false;
        const qsizetype before = prev_sig(first);
        static const QLatin1String tables[] = { "INTO"_L1,   "TABLE"_L1, "JOIN"_L1,       "FROM"_L1, "UPDATE"_L1,
                                                "INSERT"_L1, "WITH"_L1,  "REFERENCES"_L1, "EXEC"_L1, "EXECUTE"_L1 };
        for (const QLatin1String& w : tables)
            if (word_is(before, w))
                return false;
        if (word_is(before, "ON"_L1) && word_is(prev_sig(prev_sig(before)), "INDEX"_L1))
            return false;
        static const QLatin1String not_calls[] = {
            "VARCHAR"_L1,   "NVARCHAR"_L1, "CHAR"_L1,    "NCHAR"_L1,   "DECIMAL"_L1, "NUMERIC"_L1,
            "VARBINARY"_L1, "BINARY"_L1,   "FLOAT"_L1,   "KEY"_L1,     "UNIQUE"_L1,  "CHECK"_L1,
            "DEFAULT"_L1,   "OVER"_L1,     "PRIMARY"_L1, "FOREIGN"_L1,
        };
        for (const QLatin1String& w : not_calls)
            if (word_is(last, w))
                // CHAR(65) is a call; a CHAR(1) after a column or variable name is its type.
                return word_is(last, "CHAR"_L1) && !(is_name(before) && !is_clause_keyword(before));
        return true;
    }

    // Fail closed: a function the layer neither translates nor knows to mean the same on both
    // databases is refused by name, so that SQLite never runs its own function of that name.
    void check_function(qsizetype name) const
    {
        static const QLatin1String known[] = {
            "ISNULL"_L1,
            "CAST"_L1,
            "TRY_CAST"_L1,
            "CONVERT"_L1,
            "LEFT"_L1,
            "RIGHT"_L1,
            "LEN"_L1,
            "SUBSTRING"_L1,
            "DATEDIFF"_L1,
            "DATEADD"_L1,
            "DATEPART"_L1,
            "YEAR"_L1,
            "MONTH"_L1,
            "DAY"_L1,
            "GETDATE"_L1,
            "NEWID"_L1,
            "FORMAT"_L1,
            "ISNUMERIC"_L1,
            "DATALENGTH"_L1,
            "UPPER"_L1,
            "LOWER"_L1,
            "ROUND"_L1,
            "COUNT"_L1,
            "SUM"_L1,
            "MAX"_L1,
            "MIN"_L1,
            "AVG"_L1,
            "ABS"_L1,
            "COALESCE"_L1,
            "NULLIF"_L1,
            "REPLACE"_L1,
            "LTRIM"_L1,
            "RTRIM"_L1,
            "IIF"_L1,
            "CHAR"_L1,
            "ROW_NUMBER"_L1,
            "ENCRYPTBYPASSPHRASE"_L1,
            "DECRYPTBYPASSPHRASE"_L1,
            "FC_KYX_GETPROD_CODIGO_RESUMIDO"_L1,
            // A function registered in sqlite_functions.cpp joins this list with its row in the
            // conformance table.
        };
        for (const QLatin1String& k : known)
            if (word_is(name, k))
                return;
        unsupported(u"função "_s + text(name).toString());
    }

    // One operand starting at i (before `to`): its span and type, having scanned what it holds.
    std::optional<Span> primary_at(qsizetype i, qsizetype to)
    {
        if (i >= to)
            return std::nullopt;
        if (punct_is(i, u'-') || punct_is(i, u'+')) {
            const auto inner = primary_at(next_sig(i), to);
            if (!inner)
                return std::nullopt;
            return Span { i, inner->last, inner->type };
        }
        const Token& t = tok(i);
        switch (t.kind) {
        case Kind::String:
        case Kind::NString:
            return Span { i, i, { Type::Text } };
        case Kind::Number:
            return Span { i, i, literal_number_type(i) };
        case Kind::Punct:
            if (punct_is(i, u'?'))
                return Span { i, i, {} };
            if (punct_is(i, u'(') && t.match >= 0 && t.match < to) {
                const bool query = word_is(next_sig(i), "SELECT"_L1);
                ExprType column;
                const ExprType inner = scan(i + 1, t.match, &column);
                return Span { i, t.match, query ? column : inner };
            }
            return std::nullopt;
        case Kind::Word: {
            if (is_clause_keyword(i))
                return std::nullopt;
            if (word_is(i, "NULL"_L1))
                return Span { i, i, {} };
            if (word_is(i, "CASE"_L1)) {
                int depth = 0;
                for (qsizetype k = i; k < to; k = next_sig(k)) {
                    if (word_is(k, "CASE"_L1)) {
                        ++depth;
                    } else if (word_is(k, "END"_L1) && --depth == 0) {
                        ExprType branch;
                        if (word_is(next_sig(i), "WHEN"_L1))
                            scan(i + 1, k, &branch);
                        else
                            simple_case(i, k, branch);
                        return Span { i, k, branch };
                    }
                }
                return std::nullopt;
            }
            if (text(i).startsWith(u'@')) {
                const auto v = m_variable_types.constFind(text(i).toString().toLower());
                return Span { i, i, v == m_variable_types.constEnd() ? ExprType {} : *v };
            }
            break;
        }
        case Kind::Quoted:
        case Kind::Bracketed:
            break;
        default:
            return std::nullopt;
        }
        qsizetype last = i;
        for (;;) {
            const qsizetype dot = next_sig(last);
            if (dot >= to || !punct_is(dot, u'.'))
                break;
            const qsizetype part = next_sig(dot);
            if (part >= to || !(is_name(part) || punct_is(part, u'*')))
                break;
            last = part;
        }
        const qsizetype open = next_sig(last);
        if (open < to && punct_is(open, u'(') && tok(open).match >= 0 && tok(open).match < to
            && is_call(i, last, open)) {
            check_function(last);
            return Span { i, tok(open).match, call_type(last, open) };
        }
        return Span { i, last, column_type(last), true };
    }

    // CASE x WHEN a THEN r ... [ELSE e] END, from the CASE at `head` to its END: each WHEN
    // value is compared with x as x = a is, so a text x compares under the server's text
    // rules, or as a number against numbers.
    void simple_case(qsizetype head, qsizetype end, ExprType& branch)
    {
        std::vector<qsizetype> marks; // this CASE's own WHEN, THEN and ELSE
        int depth = 0;
        for (qsizetype k = next_sig(head); k < end; k = next_sig(k)) {
            if (punct_is(k, u'(') && tok(k).match >= 0)
                k = tok(k).match;
            else if (word_is(k, "CASE"_L1))
                ++depth;
            else if (word_is(k, "END"_L1))
                --depth;
            else if (depth == 0 && (word_is(k, "WHEN"_L1) || word_is(k, "THEN"_L1) || word_is(k, "ELSE"_L1)))
                marks.push_back(k);
        }
        marks.push_back(end);
        const auto part = [&](qsizetype from, qsizetype to) {
            const qsizetype first = next_sig(from);
            const ExprType type = scan(first, to);
            return Span { first, prev_sig(to), type, is_bare_name(first, prev_sig(to)) };
        };
        const Span base = part(head, marks.front());
        const auto fixed_number = [](const ExprType& t) { return t.numeric() && t.type != Type::Number; };
        bool base_done = false;
        for (size_t m = 0; m + 1 < marks.size(); ++m) {
            if (!word_is(marks[m], "WHEN"_L1)) {
                scan(marks[m] + 1, marks[m + 1], &branch);
                continue;
            }
            const Span value = part(marks[m], marks[m + 1]);
            if (value.first > value.last)
                continue;
            if (base.type.type == Type::Text && fixed_number(value.type)) {
                if (!base_done)
                    convert_text(base, value.type);
                base_done = true;
            } else if (value.type.type == Type::Text && fixed_number(base.type)) {
                convert_text(value, base.type);
            } else if (value.type.type == Type::Text && base.type.type == Type::Guid) {
                wrap(value.first, value.last, u"TSQL_GUID("_s, u")"_s);
            } else if (base.type.type == Type::Text && value.type.type == Type::Text && !base.column && !base_done) {
                collate(base);
                base_done = true;
            }
        }
    }

    // Whether tokens [first, last] are a bare, possibly qualified, column name.
    bool is_bare_name(qsizetype first, qsizetype last) const
    {
        if (!is_name(first) || (tok(first).kind == Kind::Word && is_clause_keyword(first)))
            return false;
        qsizetype j = first;
        while (j < last && punct_is(next_sig(j), u'.') && is_name(next_sig(next_sig(j))))
            j = next_sig(next_sig(j));
        return j == last;
    }

    // A term: operands joined by "*", "/" and "%".
    std::optional<Span> term_at(qsizetype i, qsizetype to)
    {
        auto span = primary_at(i, to);
        if (!span)
            return std::nullopt;
        for (;;) {
            const qsizetype op = next_sig(span->last);
            if (op >= to || !(punct_is(op, u'*') || punct_is(op, u'/') || punct_is(op, u'%')))
                break;
            // "SELECT *" and "t.*" are no products.
            const auto next = primary_at(next_sig(op), to);
            if (!next)
                break;
            ExprType result = arithmetic(span->type, next->type);
            const auto exact = [](const ExprType& t) { return t.type == Type::Int || t.type == Type::Decimal; };
            // A product of decimals has the sum of their scales.
            if (punct_is(op, u'*') && result.type == Type::Decimal) {
                result.scale = std::min(18,
                                        (span->type.type == Type::Decimal ? span->type.scale : 0)
                                            + (next->type.type == Type::Decimal ? next->type.scale : 0));
                result.precision = std::min(38, precision_of(span->type) + precision_of(next->type) + 1);
                wrap(span->first, next->last, u"TSQL_NUMBER("_s, u", %1)"_s.arg(result.scale));
            } else if (punct_is(op, u'/') && result.type == Type::Decimal && exact(span->type) && exact(next->type)) {
                // The dividend as a real: a decimal column keeps a whole value as an integer,
                // which SQLite would divide as one.
                result = quotient(span->type, next->type);
                wrap(span->first, span->last, u"CAST("_s, u" AS REAL)"_s);
                wrap(span->first, next->last, u"TSQL_NUMBER("_s, u", %1)"_s.arg(result.scale));
            } else if (punct_is(op, u'%') && (span->type.type == Type::Float || next->type.type == Type::Float)) {
                // The server has no modulo of approximate numbers.
                throw platform::Error(-1, u"platform.db.translate"_s,
                                      u"Operand data type float is invalid for modulo operator."_s);
            } else if (punct_is(op, u'%') && result.type == Type::Decimal) {
                // SQLite's "%" cuts both sides to integers; the server keeps the decimals, at
                // the larger of the two scales.
                result.precision = std::min(38,
                                            std::min(precision_of(span->type) - scale_of(span->type),
                                                     precision_of(next->type) - scale_of(next->type))
                                                + result.scale);
                wrap(span->first, span->first, u"TSQL_MOD("_s, QString());
                replace(op, u","_s);
                edit(next->last).suffix += u", %1)"_s.arg(result.scale);
            } else if (!punct_is(op, u'*') && result.type == Type::Decimal) {
                result = { Type::Float }; // the server's quotient scale is not followed
            }
            span = Span { span->first, next->last, result };
        }
        return span;
    }

    // A chain of terms joined by "+" and "-", written as the server computes each step.
    std::optional<Span> chain_at(qsizetype i, qsizetype to)
    {
        auto acc = term_at(i, to);
        if (!acc)
            return std::nullopt;
        for (;;) {
            const qsizetype op = next_sig(acc->last);
            if (op >= to || !(punct_is(op, u'+') || punct_is(op, u'-')))
                break;
            const auto next = term_at(next_sig(op), to);
            if (!next)
                break;
            const bool plus = punct_is(op, u'+');
            const ExprType a = acc->type;
            const ExprType b = next->type;
            ExprType result;
            if (plus && a.type == Type::Text && (b.type == Type::Text || b.type == Type::Unknown)) {
                replace(op, u"||"_s);
                result = { Type::Text };
            } else if (plus && b.type == Type::Text && a.type == Type::Unknown) {
                replace(op, u"||"_s);
                result = { Type::Text };
            } else if (!plus && a.type == Type::DateTime && (b.type == Type::DateTime || b.type == Type::Text)) {
                // datetime - datetime is a datetime: the difference counted from day zero. A
                // text is read as the datetime it is converted to.
                wrap(acc->first, acc->last, u"TSQL_SUB_DATES("_s, QString());
                replace(op, u", "_s);
                edit(next->last).suffix += u")"_s;
                result = a;
            } else if (a.type == Type::DateTime && b.numeric()) {
                wrap(acc->first, acc->last, u"TSQL_ADD_DAYS("_s, QString());
                replace(op, plus ? u", "_s : u", -("_s);
                edit(next->last).suffix += plus ? u")"_s : u"))"_s;
                result = a;
            } else if (plus && b.type == Type::DateTime && a.numeric()) {
                wrap(acc->first, acc->last, u"TSQL_ADD_DAYS("_s, QString());
                edit(next->last).suffix += u")"_s;
                replace(op, u", "_s);
                // TSQL_ADD_DAYS(n, d) reads either order
                result = b;
            } else if (a.type == Type::Text && b.numeric() && b.type != Type::Number) {
                convert_text(*acc, b);
                result = b;
            } else if (b.type == Type::Text && a.numeric() && a.type != Type::Number) {
                convert_text(*next, a);
                result = a;
            } else if (a.numeric() && b.numeric()) {
                result = arithmetic(a, b);
                if (result.type == Type::Decimal)
                    wrap(acc->first, next->last, u"TSQL_NUMBER("_s, u", %1)"_s.arg(result.scale));
            }
            acc = Span { acc->first, next->last, result };
        }
        if (m_result)
            m_chains.insert(acc->first, *acc);
        return acc;
    }

    // A text compared with a number is converted to the number, with a GUID to a GUID.
    void compare(const Span& a, const Span& b)
    {
        const auto fixed_number = [](const ExprType& t) { return t.numeric() && t.type != Type::Number; };
        if (a.type.type == Type::Text && fixed_number(b.type))
            convert_text(a, b.type);
        else if (b.type.type == Type::Text && fixed_number(a.type))
            convert_text(b, a.type);
        else if (a.type.type == Type::Text && b.type.type == Type::Text && !a.column && !b.column)
            collate(a);
        else if (a.type.type == Type::Text && b.type.type == Type::Guid)
            wrap(a.first, a.last, u"TSQL_GUID("_s, u")"_s);
        else if (b.type.type == Type::Text && a.type.type == Type::Guid)
            wrap(b.first, b.last, u"TSQL_GUID("_s, u")"_s);
    }

    // A text expression that is no bare column has no collation in SQLite; the server's
    // default one is given to it.
    void collate(const Span& s)
    {
        edit(s.first).prefix.prepend(u'(');
        edit(s.last).suffix += u") COLLATE "_s + QLatin1String(kTextCollation);
    }

    // column = value in SET or VALUES: a text stored in a date column is read as a date
    // ('' is the server's day zero), a bound value too, since it may be a text; a text longer
    // than its column is refused.
    void assign(const ExprType& column, const Span& value)
    {
        const bool parameter = value.first == value.last && punct_is(value.first, u'?');
        if (column.type == Type::DateTime && (value.type.type == Type::Text || parameter))
            wrap(value.first, value.last, u"TSQL_DATETIME("_s, u")"_s);
        else if (column.type == Type::Decimal && (value.type.type == Type::Decimal || value.type.type == Type::Float))
            wrap(value.first, value.last, u"TSQL_NUMBER("_s, u", %1)"_s.arg(column.scale));
        else if (column.type == Type::Text && column.length > 0 && may_not_fit(value, column.length))
            wrap(value.first, value.last, u"TSQL_FIT("_s, u", %1)"_s.arg(column.length));
    }

    // Whether a value written into a text column of `length` characters needs the check: a
    // text, a bound value or an expression of unknown type; a literal only when it is longer.
    bool may_not_fit(const Span& value, int length) const
    {
        if (value.first == value.last
            && (tok(value.first).kind == Kind::String || tok(value.first).kind == Kind::NString))
            return literal_value(value.first).size() > length;
        if (value.first == value.last && word_is(value.first, "NULL"_L1))
            return false;
        return value.type.type == Type::Text || value.type.type == Type::Unknown;
    }

    // INSERT INTO T (columns) VALUES (...)[, (...)]: each value against its column's type.
    // Returns the token after the last row, or i when the statement has another form.
    qsizetype insert_values(qsizetype i, qsizetype to)
    {
        qsizetype j = next_sig(i);
        if (word_is(j, "INTO"_L1))
            j = next_sig(j);
        const auto name = table_name(j);
        if (!name)
            return i;
        const qsizetype open = next_sig(name->first);
        if (!punct_is(open, u'(') || tok(open).match < 0 || !word_is(next_sig(tok(open).match), "VALUES"_L1))
            return i;
        std::vector<ExprType> columns;
        for (const auto& [from, end] : arguments(open)) {
            const qsizetype c = prev_sig(end);
            columns.push_back(valid(c) && is_name(c) ? column_type(c) : ExprType {});
        }
        qsizetype row = next_sig(next_sig(tok(open).match));
        qsizetype last = next_sig(tok(open).match);
        while (row < to && punct_is(row, u'(') && tok(row).match >= 0) {
            size_t k = 0;
            for (const auto& [from, end] : arguments(row)) {
                const qsizetype first = next_sig(from - 1);
                const auto value = chain_at(first, end);
                if (value && next_sig(value->last) >= end) {
                    if (k < columns.size())
                        assign(columns[k], *value);
                } else {
                    scan(from, end);
                }
                ++k;
            }
            last = tok(row).match;
            if (!punct_is(next_sig(last), u','))
                break;
            row = next_sig(next_sig(last));
        }
        return next_sig(last);
    }

    // The types of the columns of the first SELECT that returns rows: the first one at the
    // top level that is no part of an INSERT and was not rewritten into another statement.
    void result_columns(ResultTypes& out) const
    {
        out.clear();
        bool inserting = false;
        qsizetype select = -1;
        for (qsizetype j = next_sig(-1); j < m_n && select < 0; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0)
                j = tok(j).match;
            else if (word_is(j, "INSERT"_L1))
                inserting = true;
            else if (punct_is(j, u';') || word_is(j, "VALUES"_L1) || word_is(j, "UPDATE"_L1) || word_is(j, "DELETE"_L1))
                inserting = false;
            else if (word_is(j, "SELECT"_L1) && !inserting)
                select = j;
        }
        if (select < 0
            || (!m_edits.empty()
                && (m_edits[static_cast<size_t>(select)].hidden || m_edits[static_cast<size_t>(select)].replaced)))
            return;
        qsizetype j = next_sig(select);
        if (word_is(j, "DISTINCT"_L1) || word_is(j, "ALL"_L1))
            j = next_sig(j);
        if (word_is(j, "TOP"_L1)) {
            j = next_sig(j);
            j = next_sig(punct_is(j, u'(') && tok(j).match >= 0 ? tok(j).match : j);
        }
        ResultTypes columns;
        for (qsizetype from = j; valid(from);) {
            qsizetype end = from;
            for (; end < m_n; end = next_sig(end)) {
                if (punct_is(end, u'(') && tok(end).match >= 0) {
                    end = tok(end).match;
                    continue;
                }
                if (word_is(end, "CASE"_L1)) {
                    const qsizetype case_end = primary_end(end);
                    if (case_end < 0)
                        return;
                    end = case_end;
                    continue;
                }
                if (punct_is(end, u',') || punct_is(end, u';') || punct_is(end, u')') || word_is(end, "FROM"_L1)
                    || word_is(end, "INTO"_L1) || word_is(end, "WHERE"_L1) || word_is(end, "ORDER"_L1)
                    || word_is(end, "GROUP"_L1) || word_is(end, "HAVING"_L1) || is_compound(end)
                    || (end > from && ends_batch_statement(end)))
                    break;
                if (punct_is(end, u'*') && (end == from || punct_is(prev_sig(end), u'.')))
                    return; // SELECT *, t.*: the columns are the tables'
            }
            const auto chain = m_chains.constFind(from);
            ResultType type = ResultType::Unknown;
            if (chain != m_chains.constEnd()) {
                qsizetype after = next_sig(chain->last);
                if (word_is(after, "AS"_L1))
                    after = next_sig(after);
                if (after < end && is_name(after))
                    after = next_sig(after);
                if (after >= end) {
                    if (chain->type.type == Type::Text)
                        type = ResultType::Text;
                    else if (chain->type.type == Type::DateTime)
                        type = ResultType::DateTime;
                }
            }
            columns.append(type);
            if (!punct_is(end, u','))
                break;
            from = next_sig(end);
        }
        out = columns;
    }

    // Tokens [from, to) of one level; the type when they are one expression.
    // `branch`, when given, receives the type of the first typed value of the level that
    // follows THEN, ELSE or a SELECT: the type of a CASE or of a sub-query's first column.
    ExprType scan(qsizetype from, qsizetype to, ExprType* branch = nullptr)
    {
        qsizetype first = from;
        while (first < to && !significant(first))
            ++first;
        ExprType whole;
        // Lists whose text items sort, group or are made distinct: ORDER BY and GROUP BY
        // always, the select list of a compound or a SELECT DISTINCT.
        bool compound = false;
        for (qsizetype j = first; j < to; j = next_sig(j)) {
            if (punct_is(j, u'(') && tok(j).match >= 0)
                j = tok(j).match;
            else if (is_compound(j) && !word_is(next_sig(j), "ALL"_L1))
                compound = true;
        }
        bool sorting_list = false;
        qsizetype i = first;
        while (i < to) {
            if (word_is(i, "SELECT"_L1)) {
                const qsizetype next = next_sig(i);
                sorting_list = compound || word_is(next, "DISTINCT"_L1);
            } else if (word_is(i, "BY"_L1) && (word_is(prev_sig(i), "ORDER"_L1) || word_is(prev_sig(i), "GROUP"_L1))) {
                sorting_list = true;
            } else if (word_is(i, "FROM"_L1) || word_is(i, "WHERE"_L1) || word_is(i, "HAVING"_L1)
                       || word_is(i, "INTO"_L1) || is_compound(i) || punct_is(i, u';') || starts_statement(i)) {
                sorting_list = word_is(i, "SELECT"_L1) && compound;
            }
            if (word_is(i, "INSERT"_L1)) {
                const qsizetype after = insert_values(i, to);
                if (after != i) {
                    i = after;
                    continue;
                }
            }
            const auto chain = chain_at(i, to);
            if (!chain) {
                i = next_sig(i);
                continue;
            }
            qsizetype after = next_sig(chain->last);
            if (after < to && tok(after).kind == Kind::Punct && is_comparison(text(after))) {
                const qsizetype before = prev_sig(chain->first);
                const bool assignment = word_is(before, "SET"_L1) || punct_is(before, u',')
                    || word_is(before, "SELECT"_L1) || valid(before) == false || word_is(before, "DECLARE"_L1);
                const auto right = chain_at(next_sig(after), to);
                if (right) {
                    if (assignment && text(after) == u"="_s)
                        assign(chain->type, *right);
                    else
                        compare(*chain, *right);
                    after = next_sig(right->last);
                }
                i = after;
                continue;
            }
            // x [NOT] IN (a, b) and x [NOT] BETWEEN a AND b compare as x = a does.
            qsizetype in = after;
            if (word_is(in, "NOT"_L1))
                in = next_sig(in);
            if (word_is(in, "IN"_L1) && punct_is(next_sig(in), u'(') && !word_is(next_sig(next_sig(in)), "SELECT"_L1)) {
                const qsizetype open = next_sig(in);
                bool converted = false;
                bool text_item = false;
                for (const auto& [item_from, item_to] : arguments(open)) {
                    const auto item = chain_at(next_sig(item_from - 1), item_to);
                    if (item && !converted && chain->type.type == Type::Text && item->type.numeric()
                        && item->type.type != Type::Number) {
                        convert_text(*chain, item->type);
                        converted = true;
                    } else if (item && item->type.type == Type::Text && chain->type.numeric()
                               && chain->type.type != Type::Number) {
                        convert_text(*item, chain->type);
                    } else if (item && item->type.type == Type::Text) {
                        text_item = true;
                    }
                }
                // SQLite compares a list with the collation of x alone, so a text x that is no
                // bare column takes the server's, as it does against one value.
                if (text_item && !converted && chain->type.type == Type::Text && !chain->column)
                    collate(*chain);
                i = next_sig(tok(open).match);
                continue;
            }
            if (word_is(in, "BETWEEN"_L1)) {
                const auto low = chain_at(next_sig(in), to);
                if (low && word_is(next_sig(low->last), "AND"_L1)) {
                    const auto high = chain_at(next_sig(next_sig(low->last)), to);
                    if (high) {
                        compare(*chain, *low);
                        if (!(chain->type.type == Type::Text && low->type.numeric() && low->type.type != Type::Number))
                            compare(*chain, *high);
                        else if (high->type.type == Type::Text)
                            convert_text(*high, low->type);
                        i = next_sig(high->last);
                        continue;
                    }
                }
            }
            if (sorting_list && chain->type.type == Type::Text && !chain->column) {
                const qsizetype before = prev_sig(chain->first);
                if (punct_is(before, u',') || word_is(before, "SELECT"_L1) || word_is(before, "DISTINCT"_L1)
                    || word_is(before, "BY"_L1))
                    collate(*chain);
            }
            if (branch && branch->type == Type::Unknown && chain->type.type != Type::Unknown) {
                const qsizetype before = prev_sig(chain->first);
                if (word_is(before, "THEN"_L1) || word_is(before, "ELSE"_L1) || word_is(before, "SELECT"_L1)
                    || word_is(before, "DISTINCT"_L1))
                    *branch = chain->type;
            }
            if (chain->first == first && after >= to)
                whole = chain->type;
            i = after;
        }
        return whole;
    }
};

} // namespace

QString translate_tsql(const QString& sql, const SchemaTypes* schema, ResultTypes* result)
{
    return Translator(sql, schema, result).run();
}

} // namespace platform::db
