#pragma once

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
QString translate_tsql(const QString& sql);

} // namespace platform::db
