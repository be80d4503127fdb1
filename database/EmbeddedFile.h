#pragma once

#include <QString>

namespace database {

// The file an "embedded:<file>" data source names in a connection text; empty for another
// backend.
QString embedded_path(const QString& connection_text);

// How long the start-up check waits for another program's lock on the file.
constexpr int kDefaultLockWaitMs = 5000;

// Whether `path` is a database of this program, of a version this build knows (1 to
// schema_version(); an older one is brought up to date by the terminal once it opens it), for
// the terminal and for every tool that opens a file a user names. Raises an error whose
// description tells the cause: the file is missing, empty, not a database, a database of another
// program (no version row of ours), of a newer schema, or locked by another program past
// `lock_wait_ms`. The file is only read: a file that fails is left byte for byte, and nothing is
// made beside it, unless its header says WAL and SQLite's -wal or -shm was already there (a
// reader then keeps using, and leaves, both).
void check_database_is_ours(const QString& path, int lock_wait_ms = kDefaultLockWaitMs);

// The terminal's start-up check: the one above, and, before the file is read, that the terminal
// may write it and make its -wal and -shm beside it (the file's and its folder's permission
// bits).
void check_embedded_file(const QString& path, int lock_wait_ms = kDefaultLockWaitMs);

} // namespace database
