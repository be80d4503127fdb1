#pragma once

#include <QHash>
#include <QString>

namespace platform::db {

// Rewrites one T-SQL statement (or a batch of them) into SQLite's dialect, so that the
// business code can keep the text the server runs. String literals, quoted and bracketed
// names and comments are never changed inside; [names] become "names".
//
// The rewrites cover the constructs the code uses: ISNULL(, TOP n, table hints, DATEDIFF
// units, CAST/CONVERT targets, LEFT(/RIGHT(/LEN(/SUBSTRING(, "+" between strings, and
// UPDATE ... FROM of the target itself. Anything the embedded database cannot run the
// server's way raises platform::Error (number -1, source "platform.db.translate").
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

QString translate_tsql(const QString& sql, const SchemaTypes* schema = nullptr);

// Deepest nesting of parentheses a statement may have; deeper text is refused before it runs.
inline constexpr int kMaxNesting = 100;

} // namespace platform::db
