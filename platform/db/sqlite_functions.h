#pragma once

#include "platform/db/tsql_translate.h"

struct sqlite3;

namespace platform::db {

// Registers on an open SQLite handle what the translated statements and the embedded
// schema rely on to behave as on the server:
//   collations TSQL_TEXT, TSQL_GUID, TSQL_DATETIME (see values.h);
//   like() with the server's LIKE (case-blind, [a-z] classes);
//   GETDATE(), NEWID(), DATEDIFF(unit, a, b), FORMAT(n, pattern), ISNUMERIC(x),
//   ENCRYPTBYPASSPHRASE(p, x), DECRYPTBYPASSPHRASE(p, x);
//   ROUND(x, d[, truncate]) with the server's negative digits and rounding;
//   TSQL_LEFT, TSQL_RIGHT, TSQL_LEN, TSQL_SUBSTRING, TSQL_VARCHAR, TSQL_CHAR, TSQL_GUID,
//   TSQL_DATETIME, TSQL_DIVISOR, TSQL_SINGLE (aggregate), TSQL_ADD_DAYS, TSQL_DECIMAL_TEXT,
//   TSQL_GUID_TEXT, TSQL_SUM_DECIMAL (aggregate), TSQL_REQUIRE, TSQL_ONLY, TSQL_SUB_DATES and TSQL_FIT, the targets of
//   translate_tsql().
// It also sets the handle up as the layer needs it: double-quoted texts are names only (a
// misspelt "[column]" is an error, never a text), and the Bloom-filter optimisation of
// SQLite 3.40 is off, since it drops join matches that differ only by trailing blanks.
// Raises platform::Error when SQLite refuses a registration.
void install_tsql_functions(sqlite3* db);

// The declared types of every column of the main and temporary schemas, for translate_tsql().
SchemaTypes read_schema_types(sqlite3* db);

} // namespace platform::db
