#include "database/Schema.h"

#include "database/Procedures.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

// Resources of a static library are registered by hand, once, before the first read.
static void init_database_resources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(database);
        return true;
    }();
    Q_UNUSED(done);
}

namespace database {

namespace {

const QString kSource = QStringLiteral("database.Schema");

QStringList migration_files()
{
    init_database_resources();
    QStringList files
        = QDir(QStringLiteral(":/database/schema")).entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name);
    return files;
}

int version_of(const QString& file)
{
    return file.section(u'_', 0, 0).toInt();
}

QString read_resource(const QString& path)
{
    init_database_resources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(-1, kSource, QStringLiteral("Recurso ausente: %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

QString strip_comments(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype dash = line.indexOf(QStringLiteral("--"));
        // Only comments outside literals: the schema and the demo data keep "--" out of them.
        lines << (dash >= 0 ? line.left(dash) : line);
    }
    return lines.join(u'\n');
}

// Statements end with ";" at the end of a line.
QStringList split_statements(const QString& text)
{
    QStringList statements;
    QString current;
    for (const QString& line : strip_comments(text).split(u'\n')) {
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void exec_raw(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw platform::Error(-1, kSource, QStringLiteral("%1 em: %2").arg(text, sql.left(200)));
    }
}

// A read that decides whether the file is ours failed: the file is called no database only when
// SQLite says so (not a database, malformed), and any other failure (an I/O error, a file-size
// limit) says why, so that it is never taken for an empty database.
[[noreturn]] void refuse_read(sqlite3* db, sqlite3_stmt* stmt, int rc)
{
    const QString text = platform::db::failure_text(db, rc);
    sqlite3_finalize(stmt);
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const int base = rc & 0xff;
    if (base == SQLITE_NOTADB || base == SQLITE_CORRUPT)
        throw platform::Error(-1, kSource,
                              QStringLiteral("O arquivo %1 não é um banco de dados válido: %2").arg(file, text));
    if (base == SQLITE_BUSY || base == SQLITE_LOCKED)
        throw platform::Error(
            rc, kSource, QStringLiteral("O banco de dados %1 está bloqueado por outro programa: %2").arg(file, text));
    throw platform::Error(rc, kSource,
                          QStringLiteral("Não foi possível ler o banco de dados embutido %1: %2").arg(file, text));
}

// The first column of the first row of `sql`, 0 for NULL; `missing_table` also where a table it
// reads does not exist.
int number_of(sqlite3* db, const char* sql, int missing_table = -1)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_ERROR && missing_table >= 0
        && QString::fromUtf8(sqlite3_errmsg(db)).startsWith(QStringLiteral("no such table"))) {
        sqlite3_finalize(stmt);
        return missing_table;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        refuse_read(db, stmt, rc);
    const int number = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return number;
}

sqlite3* embedded_handle(platform::db::Connection& connection)
{
    sqlite3* db = platform::db::sqlite_handle(connection);
    if (!db)
        throw platform::Error(-1, kSource,
                              QStringLiteral("O esquema embutido só se aplica ao banco de dados embutido."));
    return db;
}

} // namespace

QString with_collations(const QString& ddl)
{
    static const QRegularExpression column(
        QStringLiteral(
            R"(^(\s*\w+\s+)(N?VARCHAR|N?CHAR|N?TEXT|UNIQUEIDENTIFIER|SMALLDATETIME|DATETIME|DATE)\b(\s*\([^)]*\))?(.*?)(,?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // SQLite's type names take numbers only: VARCHAR(MAX) and VARBINARY(MAX) lose the size.
    static const QRegularExpression max_size(QStringLiteral(R"(\(\s*MAX\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    bool in_table = false;
    for (QString line : ddl.split(u'\n')) {
        line.replace(max_size, QString());
        if (line.contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive)) {
            in_table = true;
            out << line;
            continue;
        }
        if (in_table && line.trimmed().startsWith(u')'))
            in_table = false;
        const auto m = in_table ? column.match(line) : QRegularExpressionMatch();
        if (!m.hasMatch() || line.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive)) {
            out << line;
            continue;
        }
        const QString type = m.captured(2).toUpper();
        const char* collation = platform::db::kTextCollation;
        if (type == QStringLiteral("UNIQUEIDENTIFIER"))
            collation = platform::db::kGuidCollation;
        else if (type.contains(QStringLiteral("DATE")))
            collation = platform::db::kDateTimeCollation;
        out << m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) + QStringLiteral(" COLLATE ")
                + QString::fromLatin1(collation) + m.captured(5);
    }
    return out.join(u'\n');
}

int schema_version()
{
    const QStringList files = migration_files();
    return files.isEmpty() ? 0 : version_of(files.last());
}

QString newer_schema_text(const QString& file, qint64 version)
{
    return QStringLiteral("O banco de dados %1 está na versão %2 do esquema, mais nova que a deste programa (%3). O "
                          "arquivo não foi alterado.")
        .arg(file, QString::number(version), QString::number(schema_version()));
}

int stored_version(platform::db::Connection& connection)
{
    // No version table: nothing of ours yet.
    return number_of(embedded_handle(connection), "SELECT MAX(schv_version) FROM KYX_Schema_Version", 0);
}

void upgrade(platform::db::Connection& connection, NewDatabase fresh)
{
    sqlite3* db = embedded_handle(connection);
    // Read without the write lock, so that a terminal starts while another one holds a write
    // transaction; the lock is taken only when a migration must run. A file another program
    // keeps busy past the wait is read again under the lock below, as it always was: only a
    // read that fails for another reason stops here.
    try {
        if (stored_version(connection) == schema_version())
            return;
    } catch (const platform::Error& e) {
        const int base = e.number() & 0xff;
        if (base != SQLITE_BUSY && base != SQLITE_LOCKED)
            throw;
    }
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    for (const QString& migration : migration_files()) {
        const int version = version_of(migration);
        // Through the connection: a wait for another terminal shows the hourglass, and a final
        // failure is told in the operator's words.
        connection.begin();
        try {
            // Read under the write lock: another program may have migrated meanwhile.
            const int from = stored_version(connection);
            if (from == 0 && (fresh == NewDatabase::Refuse || number_of(db, "SELECT count(*) FROM sqlite_schema") > 0))
                throw platform::Error(-1, kSource,
                                      QStringLiteral("O arquivo %1 não é um banco de dados deste programa (não tem o "
                                                     "registro de versão do esquema). O arquivo não foi alterado.")
                                          .arg(file));
            if (from > schema_version())
                throw platform::Error(-1, kSource, newer_schema_text(file, from));
            if (version > from) {
                const QString ddl = with_collations(read_resource(QStringLiteral(":/database/schema/") + migration));
                for (const QString& statement : split_statements(ddl))
                    exec_raw(db, statement);
                exec_raw(db, QStringLiteral("DELETE FROM KYX_Schema_Version"));
                exec_raw(db, QStringLiteral("INSERT INTO KYX_Schema_Version (schv_version) VALUES (%1)").arg(version));
            }
            connection.commit();
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

void install_procedures(platform::db::Connection& connection)
{
    register_procedures(connection.procedures());
}

void prepare_embedded(platform::db::Connection& connection, NewDatabase fresh)
{
    if (!connection.is_embedded())
        return;
    upgrade(connection, fresh);
    install_procedures(connection);
}

std::unique_ptr<platform::db::Connection> create_database(const QString& path)
{
    auto connection = platform::db::open_embedded(path, platform::db::EmbeddedOpen::CreateIfMissing);
    prepare_embedded(*connection, NewDatabase::Create);
    return connection;
}

void load_demo_data(platform::db::Connection& connection)
{
    sqlite3* db = embedded_handle(connection);
    connection.begin();
    try {
        for (const QString& statement : split_statements(read_resource(QStringLiteral(":/database/demo/demo.sql"))))
            exec_raw(db, statement);
        connection.commit();
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace database
