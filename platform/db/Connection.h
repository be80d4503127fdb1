#pragma once

#include "platform/db/Parameter.h"
#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace platform::db {

enum class Backend { Embedded, Odbc };

// One open database connection. The backend is chosen from the connection text by open():
// see ConnectionText.h for the attributes. Every failure raises platform::Error carrying the
// driver's number and description.
class Connection
{
public:
    virtual ~Connection();

    static std::unique_ptr<Connection> open(const QString& connection_text,
                                            int connection_timeout_seconds = 15);

    virtual Backend backend() const = 0;
    bool is_embedded() const { return backend() == Backend::Embedded; }

    // Runs one statement (T-SQL; the embedded backend translates it). "?" placeholders take
    // the values of params in order. Statements without rows give a closed recordset.
    Recordset execute(const QString& sql, qint64* rows_affected = nullptr,
                      const QVariantList& params = {});

    // Calls a stored procedure; output parameters are written back into parameters.
    Recordset call_procedure(const QString& name, QList<Parameter>& parameters,
                             int timeout_seconds);

    void begin();
    void commit();
    void rollback();
    virtual bool in_transaction() const = 0;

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

protected:
    explicit Connection(int connection_timeout_seconds);

    virtual Recordset do_execute(const QString& sql, qint64* rows_affected,
                                 const QVariantList& params, int timeout_seconds) = 0;
    virtual Recordset do_call_procedure(const QString& name, QList<Parameter>& parameters,
                                        int timeout_seconds) = 0;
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
};

} // namespace platform::db
