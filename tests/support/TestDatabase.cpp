/*
 * Gives each test a fresh in-memory SQLite database with the current schema, installed as
 * mod_Coletor's shared connection, and the server clock pinned at default_now(). The schema is
 * built once per program, or loaded from a cache file named by a hash of the migrations, and each
 * test gets a page copy of it. SharedDatabase's constructor and destructor bracket that shared
 * state; its helpers read either through the connection layer or straight through the raw sqlite3
 * handle. FailingConnection counts statements and throws at a chosen one, and query_plan shows how
 * SQLite would run translated T-SQL.
 */
#include "tests/support/TestDatabase.h"

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace testsupport {

QStringList query_plan(platform::db::Connection& connection, const QString& tsql)
{
    sqlite3* db = platform::db::sqlite_handle(connection);
    // Translation is given the live schema's column types, so the plan is for the same SQL the
    // embedded connection would run.
    const platform::db::SchemaTypes tipos = platform::db::read_schema_types(db);
    const QByteArray texto
        = (QStringLiteral("EXPLAIN QUERY PLAN ") + platform::db::translate_tsql(tsql, &tipos)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    QStringList linhas;
    if (sqlite3_prepare_v2(db, texto.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return { QStringLiteral("ERRO: ") + QString::fromUtf8(sqlite3_errmsg(db)) };
    while (sqlite3_step(stmt) == SQLITE_ROW)
        linhas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return linhas;
}

namespace {

// Forwards every call to the inner connection, but only execute and call_procedure are counted
// toward the failure; has_table, begin, commit and rollback pass straight through.
class FailingConnection final : public platform::db::Connection
{
public:
    FailingConnection(std::unique_ptr<platform::db::Connection> inner, int fail_at)
        : Connection(inner->connection_timeout())
        , m_inner(std::move(inner))
        , m_fail_at(fail_at)
    {
        // The wrapper starts with the inner connection's timeouts, so wrapping does not change how
        // long statements may run.
        set_command_timeout(m_inner->command_timeout());
    }

    platform::db::Backend backend() const override { return m_inner->backend(); }
    bool in_transaction() const override { return m_inner->in_transaction(); }

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        count();
        // The inner connection is called through its public execute, which uses its own settings,
        // so the timeout and write barrier set on the wrapper are pushed down before every call.
        m_inner->set_command_timeout(timeout_seconds);
        m_inner->set_write_barrier(write_barrier());
        return m_inner->execute(sql, rows_affected, params);
    }

    platform::db::Recordset do_call_procedure(const QString& name, QList<platform::db::Parameter>& parameters,
                                              int timeout_seconds) override
    {
        count();
        m_inner->set_write_barrier(write_barrier());
        return m_inner->call_procedure(name, parameters, timeout_seconds);
    }

    bool do_has_table(const QString& name) override { return m_inner->has_table(name); }
    void do_begin() override { m_inner->begin(); }
    void do_commit() override { m_inner->commit(); }
    void do_rollback() override { m_inner->rollback(); }

private:
    void count()
    {
        // The count is pre-incremented before the inner call, so a failing statement never reaches
        // the database. With fail_at 3, statements 1 and 2 run and the third throws. Later
        // statements pass again because m_seen has gone past fail_at, and a fail_at of 0 or less
        // never throws.
        if (++m_seen == m_fail_at)
            throw platform::Error(-2147467259, QStringLiteral("tests.FailingConnection"),
                                  QStringLiteral("Falha simulada no comando %1.").arg(m_seen));
    }

    std::unique_ptr<platform::db::Connection> m_inner;
    int m_fail_at;
    int m_seen = 0;
};

} // namespace

QDateTime default_now()
{
    return QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0));
}

namespace {

bool copiar_paginas(sqlite3* destino, sqlite3* origem)
{
    sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origem, "main");
    // Step -1 copies every page at once. Finish runs whenever init succeeded, and the result is
    // true only if both the step and the finish succeeded.
    bool copiado = copia && sqlite3_backup_step(copia, -1) == SQLITE_DONE;
    if (copia)
        copiado = sqlite3_backup_finish(copia) == SQLITE_OK && copiado;
    return copiado;
}

// The schema a build makes is named by the statements it runs: a changed migration, or a change
// in how they are rewritten for SQLite, names another file.
QString arquivo_do_esquema()
{
#ifdef COLETOR_TEST_CACHE_DIR
    // Names are sorted so that directory order cannot change the hash. The first 16 hex digits of
    // the SHA-256 name the file, and a migration that does not open means no cache file is used.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator migracoes(QStringLiteral(":/database/schema"), QDir::Files);
    QStringList nomes;
    while (migracoes.hasNext())
        nomes << migracoes.next();
    nomes.sort();
    for (const QString& nome : nomes) {
        QFile arquivo(nome);
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        hash.addData(nome.toUtf8());
        hash.addData(database::with_collations(QString::fromUtf8(arquivo.readAll())).toUtf8());
    }
    return QDir(QStringLiteral(COLETOR_TEST_CACHE_DIR))
        .filePath(QStringLiteral("esquema-%1.db").arg(QString::fromLatin1(hash.result().toHex().left(16))));
#else
    return {};
#endif
}

// Building the schema is most of a small test's time (SQLite reads the whole schema again after
// each added column): it is built once per build, kept whole beside the tests, and each test
// program loads it once; each fresh database is a page copy of that. The file is only a
// shortcut: one that cannot be read or written leaves the schema built here, as before.
std::unique_ptr<platform::db::Connection> esquema_montado()
{
    auto modelo = platform::db::open_embedded(QStringLiteral(":memory:"), platform::db::EmbeddedOpen::CreateIfMissing);
    const QString arquivo = arquivo_do_esquema();
    if (arquivo.isEmpty())
        return database::create_database(QStringLiteral(":memory:"));
    sqlite3* guardado = nullptr;
    // The handle is closed even when the open fails, because sqlite3_open_v2 can hand back a
    // handle in that case too.
    const bool lido
        = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &guardado, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && copiar_paginas(platform::db::sqlite_handle(*modelo), guardado);
    sqlite3_close(guardado);
    // A cache that did not copy, or that holds an older schema version, falls through to a fresh
    // build.
    if (lido && database::stored_version(*modelo) == database::schema_version())
        return modelo;

    auto feito = database::create_database(QStringLiteral(":memory:"));
    // Written under a name of its own and renamed: programs started at once each write a whole
    // file, and a reader never meets half of one.
    QDir().mkpath(QFileInfo(arquivo).path());
    // The process id keeps partial files from programs started at the same time apart.
    const QString parcial = arquivo + QStringLiteral(".%1.parcial").arg(QCoreApplication::applicationPid());
    QFile::remove(parcial);
    QString literal = parcial;
    // Single quotes are doubled so that the path stays one SQL string literal.
    literal.replace(u'\'', QStringLiteral("''"));
    const QByteArray vacuum = ("VACUUM INTO '" + literal + u'\'').toUtf8();
    // If either the VACUUM or the rename fails, only the partial file is removed, and the schema
    // built here is still returned.
    if (sqlite3_exec(platform::db::sqlite_handle(*feito), vacuum.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(arquivo).constData()) != 0)
        QFile::remove(parcial);
    return feito;
}

std::unique_ptr<platform::db::Connection> copia_do_esquema()
{
    // This is built on the first call and kept for the rest of the program; every later test
    // copies from it.
    static const std::unique_ptr<platform::db::Connection> modelo = esquema_montado();
    auto conexao = platform::db::open_embedded(QStringLiteral(":memory:"), platform::db::EmbeddedOpen::CreateIfMissing);
    if (!copiar_paginas(platform::db::sqlite_handle(*conexao), platform::db::sqlite_handle(*modelo)))
        throw platform::Error(-1, QStringLiteral("SharedDatabase"), QStringLiteral("schema copy failed"));
    // This runs on each copy, because a page copy carries the file's contents but not settings
    // held by the connection.
    database::prepare_embedded(*conexao, database::NewDatabase::Refuse);
    return conexao;
}

} // namespace

SharedDatabase::SharedDatabase()
{
    // The state is reset and the globals are initialized before the connection is installed, which
    // matches the program's start-up order.
    mod_Coletor::Reiniciar_Estado();
    mod_Coletor::Inicializar_Globais();
    platform::db::Clock::set_fixed(default_now());
    mod_Coletor::gobjConexao = copia_do_esquema();
    mod_Coletor::gobjConexao->set_command_timeout(120);
    // After fail_statement, the wrapped connection still owns this handle, so raw reads keep
    // working on the same database.
    m_raw = platform::db::sqlite_handle(*mod_Coletor::gobjConexao);
}

SharedDatabase::~SharedDatabase()
{
    // The connection goes first, then the shared state, and the clock returns to real time last.
    mod_Coletor::gobjConexao.reset();
    mod_Coletor::Reiniciar_Estado();
    platform::db::Clock::reset();
}

platform::db::Connection& SharedDatabase::connection()
{
    return *mod_Coletor::gobjConexao;
}

void SharedDatabase::exec(const QString& sql)
{
    connection().execute(sql);
}

QVariant SharedDatabase::scalar(const QString& sql)
{
    platform::db::Recordset rs = connection().execute(sql);
    // A closed recordset or one with no rows gives a null QVariant.
    if (!rs.is_open() || rs.eof())
        return {};
    return rs.fields(0);
}

QString SharedDatabase::raw_text(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement is prepared, and only the first column of its first row is read.
    if (sqlite3_prepare_v2(m_raw, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_raw));
        sqlite3_finalize(stmt);
        throw platform::Error(-1, QStringLiteral("SharedDatabase.raw_text()"), message);
    }
    QString text;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return text;
}

QString SharedDatabase::table_text(const QString& table)
{
    QStringList columns;
    const QString names
        = raw_text(QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('%1')").arg(table));
    for (const QString& column : names.split(u'|'))
        columns << QStringLiteral("quote(\"%1\")").arg(column);
    return raw_text(QStringLiteral("SELECT count(*) || ':' || ifnull(group_concat(%1, '/'), '') FROM \"%2\"")
                        .arg(columns.join(QStringLiteral(" || ',' || ")), table));
}

void SharedDatabase::fail_statement(int nth)
{
    // Wraps whatever connection is installed now, and counting starts at the next statement. A
    // second call wraps the wrapper, and each wrapper counts from its own call.
    mod_Coletor::gobjConexao = failing_connection(std::move(mod_Coletor::gobjConexao), nth);
}

std::unique_ptr<platform::db::Connection> failing_connection(std::unique_ptr<platform::db::Connection> inner,
                                                             int fail_at)
{
    return std::make_unique<FailingConnection>(std::move(inner), fail_at);
}

} // namespace testsupport
