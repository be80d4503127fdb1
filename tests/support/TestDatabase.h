#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace testsupport {

// SQLite's plan of a T-SQL statement as the embedded connection would run it, one line per
// step ("ERRO: ..." when it does not prepare), for tests that check which index a query reads.
QStringList query_plan(platform::db::Connection& connection, const QString& tsql);

// The instant the server clock shows at the start of every test.
QDateTime default_now();

// A fresh in-memory embedded database with the current schema, installed as the program's
// shared connection for the life of the object. The shared state starts as after start-up and
// the server clock is pinned at default_now().
class SharedDatabase
{
public:
    SharedDatabase();
    ~SharedDatabase();
    SharedDatabase(const SharedDatabase&) = delete;
    SharedDatabase& operator=(const SharedDatabase&) = delete;

    platform::db::Connection& connection();
    // Runs fixture statements (T-SQL as the program writes it).
    void exec(const QString& sql);
    // The single value of a query, for assertions.
    QVariant scalar(const QString& sql);
    // The single value of a query in SQLite's own dialect (||, IFNULL, GROUP_CONCAT), run on
    // the file's handle past the layer, which refuses that dialect: for assertions that fold a
    // row into one text. NULL reads as an empty text.
    QString raw_text(const QString& sql);
    // Every row of the table folded into one text ("count:row/row", values quoted), read past
    // the layer: for tests that check a failed operation left the table as it was.
    QString table_text(const QString& table);
    // Wraps the shared connection so that its Nth statement from now on fails.
    void fail_statement(int nth);

private:
    sqlite3* m_raw = nullptr;
};

// A connection that passes everything to another one and fails its Nth statement (counted
// from 1), as a lost connection or a constraint would fail it.
std::unique_ptr<platform::db::Connection> failing_connection(std::unique_ptr<platform::db::Connection> inner,
                                                             int fail_at);

} // namespace testsupport
