#pragma once

#include "platform/db/Connection.h"

#include <memory>

struct sqlite3;

namespace platform::db {

// ReadOnly: an existing file that is only read (SQLITE_OPEN_READONLY): its journal mode is left
// as it is, and every write fails.
enum class EmbeddedOpen { Existing, CreateIfMissing, ReadOnly };

// The embedded backend: one SQLite file (":memory:" for a private in-memory database).
// Statements are translated from T-SQL, write transactions begin IMMEDIATE, the file runs in
// WAL mode with a busy time-out so that several terminals on one machine can share it (a file
// opened ReadOnly keeps its own mode).
std::unique_ptr<Connection> open_embedded(const QString& path, EmbeddedOpen mode, int connection_timeout_seconds = 15);

// What the operator reads when a write gave up waiting for another terminal's write lock
// after `seconds`, in place of the engine's own English text.
QString busy_description(int seconds);

// SQLite's text for a failed open or read on `db` (for `rc` alone where there is no handle), with
// the system's reason where a system call failed: "disk I/O error (File too large)". A folder
// where the file's -wal and -shm cannot be made is named as such (read_only_folder_text).
QString failure_text(sqlite3* db, int rc);

// The error number of the last system call that failed on the connection's files, 0 for none.
int system_errno(sqlite3* db);

// Why an embedded file whose folder takes no new file cannot be used: "A pasta <folder> não
// permite gravação, e o banco de dados embutido precisa criar nela os seus arquivos de apoio
// (-wal e -shm)".
QString read_only_folder_text(const QString& folder);

// The raw handle of an embedded connection (nullptr for another backend), for the schema
// loader and benchmarks.
sqlite3* sqlite_handle(Connection& connection);

} // namespace platform::db
