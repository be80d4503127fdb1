#pragma once

#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"
#include "tests/support/ConexaoRepassada.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <utility>
#include <vector>

// A piece of work through the program's rules beside the very statements it ran, recorded once
// and replayed on the raw SQLite handle (translated and prepared once, bound, stepped, reset):
// the floor the database layer is measured against.
namespace bench {

using Comandos = QList<std::pair<QString, QVariantList>>;

// The shared connection, passing every statement on and, while asked, noting it with its
// values. With procedimentos_por_dentro, a stored procedure called while recording runs its
// embedded body on this connection, so that the statements it runs are noted as well (the
// replay has no procedure to call).
class Gravador : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;

    bool gravando = false;
    bool procedimentos_por_dentro = false;
    Comandos comandos;

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        if (gravando)
            comandos.append({ sql, params });
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
    platform::db::Recordset do_call_procedure(const QString& name, QList<platform::db::Parameter>& parameters,
                                              int timeout_seconds) override
    {
        if (gravando && procedimentos_por_dentro) {
            if (const platform::db::Procedure* corpo = inner().procedures().find(name))
                return (*corpo)(*this, parameters);
        }
        return ConexaoRepassada::do_call_procedure(name, parameters, timeout_seconds);
    }
};

// A statement as the layer translates it, with the declared column types (a sum over a DECIMAL
// column is the exact decimal sum): the raw side runs the very same text. One database per
// program.
inline QString traduzido(sqlite3* db, const QString& sql)
{
    static const platform::db::SchemaTypes tipos = platform::db::read_schema_types(db);
    return platform::db::translate_tsql(sql, &tipos);
}

inline void vincular(sqlite3_stmt* stmt, int indice, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, indice);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        sqlite3_bind_int64(stmt, indice, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, indice, v.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QByteArray t = platform::db::datetime_to_text(v.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, indice, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(stmt, indice, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// Recorded statements, translated and prepared once on the raw handle (a text run many times
// is one prepared statement, as the layer keeps it). A text of several statements becomes each
// of them, its values handed out in order, as the layer binds them.
class Replay
{
public:
    Replay(sqlite3* db, const Comandos& comandos)
    {
        std::map<QString, std::vector<sqlite3_stmt*>> preparados;
        for (const auto& [sql, valores] : comandos) {
            auto [it, novo] = preparados.try_emplace(sql);
            if (novo)
                it->second = preparar(db, sql);
            qsizetype usados = 0;
            for (sqlite3_stmt* stmt : it->second) {
                const int n = sqlite3_bind_parameter_count(stmt);
                m_comandos.push_back({ stmt, valores.mid(usados, n) });
                usados += n;
            }
        }
    }
    ~Replay()
    {
        for (sqlite3_stmt* stmt : m_preparados)
            sqlite3_finalize(stmt);
    }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    bool pronto(benchmark::State& state) const
    {
        if (m_erro.isEmpty())
            return true;
        state.SkipWithError(m_erro.constData());
        return false;
    }

    void executar()
    {
        for (auto& [stmt, valores] : m_comandos) {
            for (int i = 0; i < valores.size(); ++i)
                vincular(stmt, i + 1, valores[i]);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }

private:
    std::vector<sqlite3_stmt*> preparar(sqlite3* db, const QString& sql)
    {
        std::vector<sqlite3_stmt*> partes;
        const QByteArray texto = traduzido(db, sql).toUtf8();
        const char* resto = texto.constData();
        const char* fim = resto + texto.size();
        while (resto < fim) {
            sqlite3_stmt* stmt = nullptr;
            const char* seguinte = nullptr;
            if (sqlite3_prepare_v3(db, resto, int(fim - resto), SQLITE_PREPARE_PERSISTENT, &stmt, &seguinte)
                != SQLITE_OK) {
                m_erro = sqlite3_errmsg(db);
                break;
            }
            if (stmt) {
                partes.push_back(stmt);
                m_preparados.push_back(stmt);
            }
            if (seguinte <= resto)
                break;
            resto = seguinte;
        }
        return partes;
    }

    std::vector<sqlite3_stmt*> m_preparados;
    std::vector<std::pair<sqlite3_stmt*, QVariantList>> m_comandos;
    QByteArray m_erro;
};

// The recorded statements replayed once per iteration, each time in a transaction rolled back
// after it, so that every iteration finds the database as the first one did.
inline void repetir_desfazendo(benchmark::State& state, sqlite3* db, const Comandos& comandos)
{
    Replay replay(db, comandos);
    if (!replay.pronto(state))
        return;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        replay.executar();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Prints each recorded statement with its query plan on stderr, after "[rotulo]"; a plan line
// that scans a table without an index is flagged "FULL SCAN". Returns how many such lines.
inline int imprimir_planos(sqlite3* db, const char* rotulo, const Comandos& comandos)
{
    int varreduras = 0;
    for (const auto& comando : comandos) {
        const QString& sql = comando.first;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray texto = (QStringLiteral("EXPLAIN QUERY PLAN ") + traduzido(db, sql)).toUtf8();
        if (sqlite3_prepare_v2(db, texto.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        QStringList plano;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString linha = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
            // A scan of a sub-query's own rows ("SCAN (subquery-2)") reads no table.
            const bool total = linha.startsWith(QStringLiteral("SCAN ")) && !linha.contains(QStringLiteral("INDEX"))
                && !linha.contains(QStringLiteral("CONSTANT ROW")) && !linha.startsWith(QStringLiteral("SCAN ("));
            varreduras += total ? 1 : 0;
            plano << (total ? QStringLiteral("FULL SCAN: ") + linha : linha);
        }
        sqlite3_finalize(stmt);
        std::fprintf(stderr, "[%s] %s\n    %s\n", rotulo, qPrintable(sql.simplified()),
                     qPrintable(plano.isEmpty() ? QStringLiteral("(no table)") : plano.join(QStringLiteral("; "))));
    }
    return varreduras;
}

} // namespace bench
