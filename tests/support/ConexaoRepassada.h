#pragma once

#include "core/mod_Coletor.h"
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

    // Hands the wrapped connection back, for a watch over part of a run only; this object then
    // passes nothing on and is only to be dropped.
    std::unique_ptr<platform::db::Connection> devolver() { return std::move(m_inner); }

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
    // For each statement, whether a database transaction was open when it ran, and whether the
    // shared flags (mod_Coletor::giTransacao_Nivel, gbTransacao_Aberta) showed the levels then
    // held on the connection.
    QList<bool> em_transacao;
    QList<bool> niveis_em_dia;
    // Reports itself as a SQL Server, for tests of what the program sends only there.
    bool como_servidor = false;
    platform::db::Connection& interna() { return inner(); }

    platform::db::Backend backend() const override
    {
        return como_servidor ? platform::db::Backend::Odbc : ConexaoRepassada::backend();
    }

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        comandos << sql;
        em_transacao << inner().in_transaction();
        const int niveis = nested().depth();
        niveis_em_dia << (mod_Coletor::giTransacao_Nivel == niveis && mod_Coletor::gbTransacao_Aberta == (niveis > 0));
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

// Puts a recording connection in front of the program's shared connection, for the rest of the
// test, and returns it.
inline ConexaoGravadora& gravar_conexao_compartilhada(bool como_servidor = false)
{
    auto gravadora = std::make_unique<ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
    gravadora->como_servidor = como_servidor;
    ConexaoGravadora& retorno = *gravadora;
    mod_Coletor::gobjConexao = std::move(gravadora);
    return retorno;
}

// The statements recorded that contain a text, each after "[T] " when it ran inside a transaction
// and "[ ] " when not, with "níveis divergentes" in the brackets when the shared flags did not
// show the connection's levels.
inline QStringList comandos_com(const ConexaoGravadora& gravadora, const QString& trecho)
{
    QStringList achados;
    for (qsizetype i = 0; i < gravadora.comandos.size(); ++i) {
        if (!gravadora.comandos[i].contains(trecho))
            continue;
        achados << QStringLiteral("[") + (gravadora.em_transacao.value(i) ? u'T' : u' ')
                + (gravadora.niveis_em_dia.value(i) ? QStringLiteral("] ") : QStringLiteral(" níveis divergentes] "))
                + gravadora.comandos[i];
    }
    return achados;
}

} // namespace testsupport
