#pragma once

#include <QString>

namespace database {

// The file an "embedded:<file>" data source names in a connection text; empty for another
// backend.
QString embedded_path(const QString& connection_text);

// How long the start-up check waits for another program's lock on the file.
constexpr int kDefaultLockWaitMs = 5000;

// The checks made before the terminal opens an embedded file, each raising an error whose
// description tells the operator the cause: the file is missing, empty, not a database, a
// database of another program (no version row of ours), locked by another program, or not
// writable (the file, or its folder, where the write-ahead log lives). The file is only read:
// nothing is written to a file that fails a check.
void check_embedded_file(const QString& path, int lock_wait_ms = kDefaultLockWaitMs);

} // namespace database
