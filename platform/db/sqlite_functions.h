#pragma once

struct sqlite3;

namespace platform::db {

// Registers on an open SQLite handle what the translated statements and the embedded
// schema rely on to behave as on the server:
//   collations TSQL_TEXT, TSQL_GUID, TSQL_DATETIME (see values.h);
//   like() with the server's LIKE (case-blind, [a-z] classes);
//   GETDATE(), NEWID(), DATEDIFF(unit, a, b), FORMAT(n, pattern), ISNUMERIC(x),
//   ENCRYPTBYPASSPHRASE(p, x), DECRYPTBYPASSPHRASE(p, x);
//   TSQL_LEFT, TSQL_RIGHT, TSQL_LEN, TSQL_SUBSTRING, TSQL_VARCHAR, TSQL_CHAR, TSQL_GUID and
//   TSQL_DATETIME, the targets of translate_tsql().
// Raises platform::Error when SQLite refuses a registration.
void install_tsql_functions(sqlite3* db);

} // namespace platform::db
