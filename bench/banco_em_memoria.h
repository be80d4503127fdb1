#pragma once

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

// The business components' benchmarks run on an in-memory database of the current schema as the
// program's shared connection, the server clock pinned, with its raw handle beside it for the
// same work written straight for SQLite.
namespace bench {

inline sqlite3* g_raw = nullptr;

// Fills or changes the database past the layer; a failure ends the run, since every figure after
// it would measure something else.
inline void exec_raw(const char* sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(g_raw, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", erro);
        sqlite3_free(erro);
        std::exit(1);
    }
}

// For sqlite3_trace_v2 with SQLITE_TRACE_STMT and a qint64 as context: counts the statements
// SQLite starts on the handle, past the layer (BEGIN and COMMIT among them).
inline int contar_comando(unsigned, void* contador, void*, void*)
{
    ++*static_cast<qint64*>(contador);
    return 0;
}

inline void abrir_banco_em_memoria()
{
    mod_Coletor::Inicializar_Globais();
    platform::db::Clock::set_fixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    mod_Coletor::gobjConexao = database::create_database(QStringLiteral(":memory:"));
    mod_Coletor::gobjConexao->set_command_timeout(0);
    g_raw = platform::db::sqlite_handle(*mod_Coletor::gobjConexao);
}

// Prints SQLite's query plan of a statement already in its dialect, under the name given, so a
// run shows which index each measured statement reads.
inline void imprimir_plano(const QString& nome, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::printf("\nplano de %s:\n", nome.toUtf8().constData());
    if (sqlite3_prepare_v2(g_raw, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::printf("  %s\n", sqlite3_errmsg(g_raw));
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

} // namespace bench
