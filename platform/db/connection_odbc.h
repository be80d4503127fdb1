#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"

#include <memory>

namespace platform::db {

// The production backend: Qt's ODBC driver over unixODBC. A text with "Driver=" passes its
// attributes to that driver; otherwise it names a SQL Server (Data Source, Initial Catalog,
// User ID, Password) reached through the FreeTDS driver.
std::unique_ptr<Connection> open_odbc(const ConnectionText& text, int connection_timeout_seconds);

// The ODBC connection attributes built from a connection text, each value quoted.
QString odbc_connection_string(const ConnectionText& text);

// What a new connection to the server runs before anything else: 'yyyy-MM-dd' literals read
// as year-month-day whatever the login's language (a Portuguese login reads them as
// year-day-month), and counts of affected rows reported. Empty for a database that is no
// SQL Server (the SQLite ODBC driver of the tests has neither setting).
QStringList odbc_session_statements(bool sql_server);

} // namespace platform::db
