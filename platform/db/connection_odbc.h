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

} // namespace platform::db
