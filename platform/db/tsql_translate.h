#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace platform::db {

// Rewrites one T-SQL statement (or a batch of them) into SQLite's dialect, so that the
// business code can keep the text the server runs. String literals, quoted and bracketed
// names and comments are never changed inside; [names] become "names"; a block comment that
// holds another (the server nests them, SQLite does not) is written as a blank.
//
// Token rewrites cover ISNULL(, TOP n, table hints, DATEDIFF/DATEADD/DATEPART units, CAST/
// CONVERT targets, LEFT(/RIGHT(/LEN(/SUBSTRING(, DECLARE/SET batches, #temp tables, sequences,
// UPDATE ... FROM and DELETE ... FROM with joins, division by zero and scalar sub-queries
// that raise. A typed pass over the declared column types then writes what depends on types:
// "+" as concatenation or addition, datetime +/- days, text compared with numbers or GUIDs,
// ISNULL typed by its first argument, AVG of integers, decimal arithmetic and sums at the
// server's scale, collated text expressions, DISTINCT, UNION, GROUP BY and ORDER BY.
//
// Fail closed: a function, statement form or word of SQLite's own dialect that the layer does
// not know raises platform::Error (number -1, source "platform.db.translate") naming it, as
// does anything the embedded database cannot run the server's way.
// A statement that needs nothing comes back as the same (shared) string.
//
// With the database's column types the translator also rewrites what depends on them, e.g.
// a constant-prefix LIKE on a server-text column becomes an index range plus the LIKE test.
struct ColumnType
{
    QString declared; // upper case, as written in CREATE TABLE ("VARCHAR(20)")
    bool server_text = false; // compares with the server's text rules (TSQL_TEXT)
};

// Columns by lower-case name over all tables. A name declared with different types in two
// tables is kept with an empty declared type, so nothing is inferred from it.
using SchemaTypes = QHash<QString, ColumnType>;

// What the server gives as a column of the statement's first result, where the translation
// resolved it: a text expression stays text however its value looks, a datetime expression
// is a date. The reader needs it where SQLite knows no declared type (expressions).
enum class ResultType : quint8 { Unknown, Text, DateTime };
using ResultTypes = QList<ResultType>;

// `result`, when given, receives one entry per column of the first SELECT that returns rows,
// or stays empty where the columns are not known (SELECT *, a form not recognised).
QString translate_tsql(const QString& sql, const SchemaTypes* schema = nullptr, ResultTypes* result = nullptr);

// Deepest nesting of parentheses a statement may have; deeper text is refused before it runs.
inline constexpr int kMaxNesting = 100;

} // namespace platform::db
