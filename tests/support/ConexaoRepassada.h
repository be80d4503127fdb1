#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <memory>

namespace testsupport {

// A connection that hands everything to another one: tests and benchmarks derive from it to
// watch or disturb the statements a component runs, overriding only what they look at.
class ConexaoRepassada : public platform::db::Connection
{
public:
    explicit ConexaoRepassada(std::unique_ptr<platform::db::Connection> inner)
        : Connection(inner->connection_timeout())
        , m_inner(std::move(inner))
    {
        set_command_timeout(m_inner->command_timeout());
    }

    platform::db::Backend backend() const override { return m_inner->backend(); }
    bool in_transaction() const override { return m_inner->in_transaction(); }

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        m_inner->set_command_timeout(timeout_seconds);
        return m_inner->execute(sql, rows_affected, params);
    }
    platform::db::Recordset do_call_procedure(const QString& name, QList<platform::db::Parameter>& parameters,
                                              int timeout_seconds) override
    {
        return m_inner->call_procedure(name, parameters, timeout_seconds);
    }
    bool do_has_table(const QString& name) override { return m_inner->has_table(name); }
    void do_begin() override { m_inner->begin(); }
    void do_commit() override { m_inner->commit(); }
    void do_rollback() override { m_inner->rollback(); }

    platform::db::Connection& inner() { return *m_inner; }

private:
    std::unique_ptr<platform::db::Connection> m_inner;
};

// Every statement text a component runs through it, in order, for tests that look at what was
// run (or that nothing was) and at its query plans.
class ConexaoGravadora final : public ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;

    QStringList comandos;
    // Reports itself as the server (the ODBC path), for tests that read the statements the
    // server would be sent.
    bool servidor = false;
    platform::db::Connection& interna() { return inner(); }

    platform::db::Backend backend() const override
    {
        return servidor ? platform::db::Backend::Odbc : ConexaoRepassada::backend();
    }

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        comandos << sql;
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

} // namespace testsupport
