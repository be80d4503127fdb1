#pragma once

#include "platform/db/Parameter.h"
#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace platform::db {

enum class Backend { Embedded, Odbc };

// Told when a statement begins to wait for another terminal's write lock (true) and when that
// wait is over (false), so that the screens can show the hourglass meanwhile; the layer itself
// has no screens. One observer for the program (empty: nobody is told). Only the embedded
// backend can tell: the server's driver waits without a word.
using LockWaitObserver = std::function<void(bool waiting)>;
void set_lock_wait_observer(LockWaitObserver observer);
const LockWaitObserver& lock_wait_observer();

class Connection;

// The levels of one nested business operation on a connection. Only the outermost begin and
// commit reach the database; a roll-back at any level undoes the whole operation.
//
// After a roll-back below the outermost level the callers above still hold their levels and
// may go on writing; those writes would land outside any transaction, half an operation. So
// until the outermost level ends, writes are refused (the connection's write barrier), levels
// begun meanwhile open nothing, and the outermost commit raises.
class NestedTransaction
{
public:
    explicit NestedTransaction(Connection& connection)
        : m_connection(connection)
    {
    }
    NestedTransaction(const NestedTransaction&) = delete;
    NestedTransaction& operator=(const NestedTransaction&) = delete;

    void begin();
    // source names the caller in the error raised when the operation was undone.
    void commit(const QString& source = QStringLiteral("platform.db.NestedTransaction"));
    void rollback();
    // Ends whatever is open: rolls the database transaction back, forgets every level and
    // lifts the barrier. For the screens' error handler, which cannot know what a failure left
    // behind; a failing roll-back is swallowed (the handler is already reporting an error).
    void end_all() noexcept;

    // Levels of the database transaction (0 after any roll-back).
    int depth() const { return m_depth; }
    // True from an inner roll-back until its outermost level ends.
    bool undone() const { return m_held > 0; }

private:
    void set_held(int levels);

    Connection& m_connection;
    int m_depth = 0;
    int m_held = 0; // levels the callers still hold after an inner roll-back
};

// One level of the connection's nested transaction for the scope of a block: commit() ends it,
// leaving the block otherwise (an exception, an early return) rolls it back.
class TransactionGuard
{
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();

private:
    NestedTransaction& m_nested;
    bool m_open = true;
};

// One open database connection. The backend is chosen from the connection text by open():
// see ConnectionText.h for the attributes. Every failure raises platform::Error carrying the
// driver's number and description.
class Connection
{
public:
    virtual ~Connection();

    static std::unique_ptr<Connection> open(const QString& connection_text, int connection_timeout_seconds = 15);

    virtual Backend backend() const = 0;
    bool is_embedded() const { return backend() == Backend::Embedded; }

    // Runs one statement (T-SQL; the embedded backend translates it). "?" placeholders take
    // the values of params in order. Statements without rows give a closed recordset. A text
    // holding a NUL character is refused before anything runs (a bound value may hold any).
    Recordset execute(const QString& sql, qint64* rows_affected = nullptr, const QVariantList& params = {});

    // Whether the database has a table of that name (the server's user tables; the name
    // compared as the database compares names). Asking runs no statement that could fail, so
    // an open transaction is unharmed. The answer is kept for the life of the connection: the
    // program asks only about tables that an installation has or lacks, never about tables it
    // creates or drops itself.
    bool has_table(const QString& name);

    // Calls a stored procedure; output parameters are written back into parameters.
    Recordset call_procedure(const QString& name, QList<Parameter>& parameters, int timeout_seconds);

    // The database transaction itself, one level. Business code nests through nested().
    void begin();
    void commit();
    void rollback();
    virtual bool in_transaction() const = 0;

    NestedTransaction& nested() { return m_nested; }

    // Seconds a statement may run (0: no limit).
    int command_timeout() const { return m_command_timeout; }
    void set_command_timeout(int seconds) { m_command_timeout = seconds; }
    int connection_timeout() const { return m_connection_timeout; }

    // While a reason is set, statements that change data and procedure calls raise an error
    // with that reason instead of running; reads go on. Used when an inner level of a nested
    // operation has rolled the transaction back and its callers have not finished yet.
    void set_write_barrier(const QString& reason) { m_write_barrier = reason; }
    void clear_write_barrier() { m_write_barrier.clear(); }
    const QString& write_barrier() const { return m_write_barrier; }

    // Stored procedures of the embedded backend (empty and unused on ODBC).
    ProcedureRegistry& procedures() { return m_procedures; }

    // A second connection to the same database with the same log-on, for a write that must
    // stay outside the shared transaction. The text with the password is kept here, inside
    // the layer and only while this connection lives, so the program holds it nowhere else.
    // Raises when this connection was not opened from a connection text.
    std::unique_ptr<Connection> open_again(int connection_timeout_seconds = 15) const;

protected:
    explicit Connection(int connection_timeout_seconds);

    virtual Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                 int timeout_seconds)
        = 0;
    virtual Recordset do_call_procedure(const QString& name, QList<Parameter>& parameters, int timeout_seconds) = 0;
    virtual bool do_has_table(const QString& name) = 0;
    virtual void do_begin() = 0;
    virtual void do_commit() = 0;
    virtual void do_rollback() = 0;

    // Raises the barrier's error when one is set and the statement changes data.
    void check_write_barrier(bool changes_data) const;

private:
    int m_connection_timeout;
    int m_command_timeout = 30;
    QString m_write_barrier;
    ProcedureRegistry m_procedures;
    NestedTransaction m_nested { *this };
    QString m_connection_text;
    QHash<QString, bool> m_tables; // has_table's answers, by the name in lower case
};

} // namespace platform::db
