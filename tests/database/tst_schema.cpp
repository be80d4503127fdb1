// The embedded schema: migrations, the server's comparison rules on every text column, the demo
// plant, and the start-up check that tells a file of this program from one it must not use.
#include "database/EmbeddedFile.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"
#include "tests/support/ComoNinguem.h"
#include "tests/support/LimiteDeGravacao.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace platform::db;

namespace {

// Overwrites the page-type byte of `table`'s first page with one SQLite knows no type for (the
// schema's own page keeps the file's header ahead of it).
void break_first_page(const QString& path, const char* table)
{
    // The schema table's root is page 1, whose first 100 bytes are the file header, so its
    // page-type byte sits at offset 100 and not at the page's start.
    if (qstrcmp(table, "sqlite_schema") == 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(100));
        QCOMPARE(file.write(QByteArray(1, '\x7f')), 1);
        return;
    }
    // The file is opened read-only only to find the table's root page and the page size; the guard
    // closes the handle when the function returns, on a failed check too.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto closed = qScopeGuard([&] { sqlite3_close(db); });
    sqlite3_stmt* stmt = nullptr;
    // The page size comes in the same row as the root page, so one statement gives both numbers.
    const QByteArray sql = "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = '"
        + QByteArray(table) + "'";
    QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(stmt, 0);
    const qint64 size = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    QFile file(path);
    // Pages are numbered from 1, so page p starts at (p - 1) * size: a root page 3 with 4096-byte
    // pages puts the byte at offset 8192.
    QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((page - 1) * size));
    // Only one byte changes; the rest of the page and of the file are left as they were.
    QCOMPARE(file.write(QByteArray(1, '\x7f')), 1);
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate makes the new bytes the whole content even when a longer file was there.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A failed check here returns from this helper only; the calling test goes on, already marked
    // failed.
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file of `kind` at `path`: ours (as the program makes it, its log folded in), ours with a
// broken page, another program's database, or a text.
void make_file(const QString& path, const QString& kind)
{
    // The text kind is 4096 bytes of 'x', which SQLite refuses as not a database.
    if (kind == QLatin1String("text")) {
        write_file(path, QByteArray(4096, 'x'));
        return;
    }
    if (kind == QLatin1String("foreign")) {
        // The foreign kind is an ordinary SQLite database with a table of its own and no
        // KYX_Schema_Version, which the version read gives as 0.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, "CREATE TABLE clientes (id INTEGER); INSERT INTO clientes VALUES (1);", nullptr,
                                    nullptr, nullptr);
        // The handle is closed before rc is checked, so a failed check does not leave it open.
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
        return;
    }
    // The creating connection is released at once so the file is closed; the next line makes sure
    // no -wal is left, so a page broken in the main file is what any later reader sees.
    database::create_database(path).reset();
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    if (kind == QLatin1String("broken schema page"))
        break_first_page(path, "sqlite_schema");
    else if (kind == QLatin1String("broken version page"))
        break_first_page(path, "KYX_Schema_Version");
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ours_dir;
    // Filled in the data function of the_shared_check_knows_the_versions, which runs before its
    // test rows, so every row copies the same file.
    QString m_ours; // a database of this build, made once and copied
    std::unique_ptr<platform::db::Connection> m_fresh; // made once, for the rows that only read its schema

    // Made on the first call and returned unchanged after, so the rows that use it share one
    // database and must only read it.
    platform::db::Connection& fresh_schema()
    {
        if (!m_fresh)
            m_fresh = database::create_database(QStringLiteral(":memory:"));
        return *m_fresh;
    }

private slots:
    void collations_follow_the_declared_type()
    {
        // The declared types choose the collation: GUID, text and date columns get a COLLATE
        // clause, and the DECIMAL column gets none.
        const QString ddl = database::with_collations(QStringLiteral("CREATE TABLE T (\n"
                                                                     "  a_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,\n"
                                                                     "  a_name VARCHAR(50) NOT NULL,\n"
                                                                     "  a_memo VARCHAR(MAX),\n"
                                                                     "  a_date DATETIME,\n"
                                                                     "  a_qty DECIMAL(18,4)\n"
                                                                     ");"));
        QVERIFY(ddl.contains(QStringLiteral("a_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY COLLATE TSQL_GUID,")));
        QVERIFY(ddl.contains(QStringLiteral("a_name VARCHAR(50) NOT NULL COLLATE TSQL_TEXT,")));
        // VARCHAR(MAX) comes out as plain VARCHAR before its collation.
        QVERIFY(ddl.contains(QStringLiteral("a_memo VARCHAR COLLATE TSQL_TEXT,")));
        QVERIFY(ddl.contains(QStringLiteral("a_date DATETIME COLLATE TSQL_DATETIME,")));
        // The last column is checked with the newline after it, which shows nothing was added to a
        // column without a text, date or GUID type.
        QVERIFY(ddl.contains(QStringLiteral("a_qty DECIMAL(18,4)\n")));
    }

    void every_text_column_compares_as_the_server_does()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        QCOMPARE(database::stored_version(*c), database::schema_version());
        sqlite3* db = sqlite_handle(*c);
        Recordset tables = c->execute(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
        // More than ten tables guards against the walk passing on an empty schema.
        QVERIFY(tables.record_count() > 10);
        int checked = 0;
        for (; !tables.eof(); tables.move_next()) {
            const QByteArray table = tables.fields(0).toString().toUtf8();
            Recordset columns = c->execute(
                QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(QString::fromUtf8(table)));
            for (; !columns.eof(); columns.move_next()) {
                // The order of tests matters: a GUID type is matched first, then any type
                // containing DATE, such as SMALLDATETIME, before the CHAR and TEXT test.
                const QString type = columns.fields(1).toString().toUpper();
                const char* expected = nullptr;
                if (type.startsWith(QStringLiteral("UNIQUEIDENTIFIER")))
                    expected = kGuidCollation;
                else if (type.contains(QStringLiteral("DATE")))
                    expected = kDateTimeCollation;
                else if (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("TEXT")))
                    expected = kTextCollation;
                // Other types, such as INT or DECIMAL, are skipped.
                if (!expected)
                    continue;
                const QByteArray column = columns.fields(0).toString().toUtf8();
                const char* collation = nullptr;
                // sqlite3_table_column_metadata reports the collation declared for the column.
                QCOMPARE(sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), nullptr,
                                                       &collation, nullptr, nullptr, nullptr),
                         SQLITE_OK);
                // A mismatch names the table, the column and the collation found.
                QVERIFY2(qstrcmp(collation, expected) == 0, (table + '.' + column + ' ' + collation).constData());
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }

    void upgrade_is_idempotent_and_refuses_a_newer_database()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.db"));
        // Resetting the creating connection closes the file before it is opened again as an
        // existing database.
        database::create_database(path).reset();
        auto c = open_embedded(path, EmbeddedOpen::Existing);
        // A second upgrade on a database already at this build's version leaves it at that
        // version.
        database::upgrade(*c);
        QCOMPARE(database::stored_version(*c), database::schema_version());
        // Raising the stored version by one makes the file newer than this build, which upgrade
        // must refuse with an error.
        c->execute(QStringLiteral("UPDATE KYX_Schema_Version SET schv_version = schv_version + 1"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, database::upgrade(*c));
    }

    // Only a file without the version table is one with nothing of ours yet: a version that
    // cannot be read is not taken for an empty database, which would be refused as another
    // program's or receive the schema.
    void a_version_that_cannot_be_read_is_not_an_empty_database_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("version"); // -1: the read raises `said`
        QTest::addColumn<QString>("said");
        // A version of -1 marks the row whose read must fail, with said as the expected text and
        // %1 for the path.
        QTest::newRow("ours") << "ours" << database::schema_version() << QString();
        QTest::newRow("another program's database") << "foreign" << 0 << QString();
        QTest::newRow("broken version page")
            << "broken version page" << -1
            << QStringLiteral("O arquivo %1 não é um banco de dados válido: database disk image is malformed");
    }

    void a_version_that_cannot_be_read_is_not_an_empty_database()
    {
        QFETCH(QString, kind);
        QFETCH(int, version);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("banco.db"));
        make_file(path, kind);
        auto c = open_embedded(path, EmbeddedOpen::Existing);
        // Rows with a readable version stop once stored_version matches; only the broken version
        // page goes on.
        if (version >= 0) {
            QCOMPARE(database::stored_version(*c), version);
            return;
        }
        // Both modes must fail with the same message: neither Create, which would give the file
        // the schema, nor Refuse, which would call it another program's, may take the unreadable
        // version for an empty database.
        for (const auto fresh : { database::NewDatabase::Refuse, database::NewDatabase::Create }) {
            QString text;
            try {
                database::upgrade(*c, fresh);
            } catch (const platform::Error& e) {
                text = e.description();
            }
            QCOMPARE(text, said.arg(path));
        }
        // stored_version itself raises rather than giving 0 for the broken page.
        QVERIFY_THROWS_EXCEPTION(platform::Error, database::stored_version(*c));
    }

    // The start-up check calls a file missing only when it is not there and no database only
    // when SQLite says so; any other failure to look at or read it names the system's reason.
    void the_start_up_check_names_the_cause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // the start of the text, %1 for the file
        QTest::addColumn<QString>("reason"); // what follows it
        const QString cannot_open = QStringLiteral("Não foi possível abrir o banco de dados embutido %1: ");
        const QString invalid = QStringLiteral("O arquivo %1 não é um banco de dados válido ");
        QTest::newRow("missing file") << "missing"
                                      << QStringLiteral("O arquivo do banco de dados embutido não existe: %1")
                                      << QString();
        // The folder keeps read and write but loses execute, so its entries cannot be reached.
        QTest::newRow("folder the user may not enter")
            << "closed folder" << cannot_open << QStringLiteral("Permission denied");
        QTest::newRow("file the user may not read")
            << "unreadable" << cannot_open << QStringLiteral("unable to open database file (Permission denied)");
        QTest::newRow("size limit below the -shm")
            << "size limit" << QStringLiteral("Não foi possível ler o banco de dados embutido %1: ")
            << QStringLiteral("disk I/O error (File too large)");
        QTest::newRow("text") << "text" << invalid << QStringLiteral("(file is not a database)");
        QTest::newRow("broken schema page")
            << "broken schema page" << invalid << QStringLiteral("(database disk image is malformed)");
        QTest::newRow("broken version page")
            << "broken version page" << invalid << QStringLiteral("(database disk image is malformed)");
        QTest::newRow("another program's database")
            << "foreign" << QStringLiteral("O arquivo %1 não é um banco de dados deste programa") << QString();
    }

    void the_start_up_check_names_the_cause()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(QString, reason);
        // Only the two rows that rest on permission bits go through COMO_NINGUEM_SE_ROOT.
        const bool closed = kind == QLatin1String("closed folder");
        const bool unreadable = kind == QLatin1String("unreadable");
        if (closed || unreadable)
            COMO_NINGUEM_SE_ROOT("the_start_up_check_names_the_cause");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dados"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/banco.db");
        // The missing row makes no file at all.
        if (kind != QLatin1String("missing"))
            make_file(path, kind);
        // With its -wal there (as a program that only read it leaves it), the check reads the file
        // as it is shared and must make the -shm; a WAL file alone it reads without making any.
        if (kind == QLatin1String("size limit"))
            write_file(path + QStringLiteral("-wal"), {});
        // Write only: the check judges writing by the bits, and only the read is refused.
        if (unreadable)
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        if (closed)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The guard gives the folder execute back when the test ends, on a failed check too, so
        // the temporary directory can be removed.
        const auto open_again = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        // text stays empty if the check does not raise; no row expects an empty start, so a check
        // that passes fails every row.
        QString text;
        {
            // Below the 32 KB the -shm takes; the file itself is only read.
            std::optional<testsupport::LimiteDeGravacao> limit;
            // The limit object lives only in this block, around the check, and only for the
            // size-limit row.
            if (kind == QLatin1String("size limit")) {
                limit.emplace(16 * 1024);
                QVERIFY(limit->valido());
            }
            try {
                database::check_embedded_file(path);
            } catch (const platform::Error& e) {
                text = e.description();
            }
        }
        // The expected start is said with the path put in, followed by reason: for the text row it
        // reads "O arquivo <path> não é um banco de dados válido (file is not a database)"; more
        // may follow.
        QVERIFY2(text.startsWith(said.arg(path) + reason), qPrintable(text));
    }

    // The check the terminal shares with report-preview knows this build's versions: an older
    // file passes (the terminal brings it up to date once it opens it), a newer one, or a version
    // no migration writes, is refused. The permission bits are the terminal's part alone, and
    // judged before the file is read. Either way the file stays byte for byte, with nothing made
    // beside it (it is in WAL mode, as the program leaves it).
    void the_shared_check_knows_the_versions_data()
    {
        QTest::addColumn<QString>("stored"); // an expression of the version this build writes
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("shared"); // the start of what each says; empty: it passes
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("folder");
        // The file is made once here and kept in the shared temporary folder for every row to
        // copy.
        if (m_ours.isEmpty()) {
            m_ours = m_ours_dir.filePath(QStringLiteral("ours.db"));
            database::create_database(m_ours).reset();
        }
        // The path's place is kept as %1 and filled per row; with a schema version of 7 the text
        // reads "versão 8 do esquema, mais nova que a deste programa (7)".
        const QString newer = QStringLiteral("O banco de dados %1 está na versão %2 do esquema, mais nova que a deste "
                                             "programa (%3). O arquivo não foi alterado.")
                                  .arg(QStringLiteral("%1"), QString::number(database::schema_version() + 1),
                                       QString::number(database::schema_version()));
        const QString not_ours
            = QStringLiteral("O arquivo %1 não é um banco de dados deste programa (não tem o registro "
                             "de versão do esquema). O arquivo não foi alterado.");
        const QString no_write = QStringLiteral("O arquivo do banco de dados %1 não permite gravação.");
        const QString dados = QStringLiteral("dados");
        // Versions 1, the one before this build's and this build's own pass both checks.
        QTest::newRow("first version") << "1" << false << QString() << QString() << dados;
        QTest::newRow("the version before this build's")
            << "schv_version - 1" << false << QString() << QString() << dados;
        QTest::newRow("this build's") << "schv_version" << false << QString() << QString() << dados;
        QTest::newRow("newer") << "schv_version + 1" << false << newer << newer << dados;
        // Version 0 and a version stored as a word are both taken for a file of another program.
        QTest::newRow("version 0") << "0" << false << not_ours << not_ours << dados;
        QTest::newRow("version as a word") << "'nova'" << false << not_ours << not_ours << dados;
        // For a read-only file the terminal's check reports the missing write permission, even on
        // a newer file, while the shared check judges the version alone.
        QTest::newRow("read-only file, this build's") << "schv_version" << true << QString() << no_write << dados;
        QTest::newRow("read-only file, newer") << "schv_version + 1" << true << newer << no_write << dados;
        // Read through a URI and named in a message with numbered places: neither may take the
        // folder's name for its own marks.
        const QString marks = QStringLiteral("dados 100%2 ?#ção");
        QTest::newRow("this build's, a folder named with marks")
            << "schv_version" << false << QString() << QString() << marks;
        QTest::newRow("newer, a folder named with marks") << "schv_version + 1" << false << newer << newer << marks;
    }

    void the_shared_check_knows_the_versions()
    {
        QFETCH(QString, stored);
        QFETCH(bool, read_only);
        QFETCH(QString, shared);
        QFETCH(QString, terminal);
        QFETCH(QString, folder);
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir(folder));
        const QDir dir(top.filePath(folder));
        const QString path = dir.filePath(QStringLiteral("banco.db"));
        // The copy is given owner read and write so the version can be changed below.
        QVERIFY(QFile::copy(m_ours, path));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            // stored is an SQL expression, so "schv_version + 1" is computed from the version the
            // copy holds and "'nova'" stores a text.
            const QByteArray sql = "UPDATE KYX_Schema_Version SET schv_version = " + stored.toUtf8();
            const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            // The handle is closed before rc is checked, so a failed update leaves no open handle
            // and no files made by it.
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
            QCOMPARE(rc, SQLITE_OK);
        }
        // Write permission is taken away only after the update, which needed it.
        if (read_only)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        // Only banco.db is there before the checks; the same listing is compared after them.
        const QStringList beside = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(beside, QStringList { QStringLiteral("banco.db") });
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // Both checks take the path and a lock wait in milliseconds; the lambda gives their error
        // text, or an empty text when a check passes.
        const auto said = [&](void (*check)(const QString&, int)) {
            try {
                check(path, database::kDefaultLockWaitMs);
            } catch (const platform::Error& e) {
                return e.description();
            }
            return QString();
        };
        const QString by_shared = said(database::check_database_is_ours);
        const QString by_terminal = said(database::check_embedded_file);

        // An empty expectation requires the check to pass; otherwise its text must start with the
        // expected one with the path put in.
        QVERIFY2(shared.isEmpty() ? by_shared.isEmpty() : by_shared.startsWith(shared.arg(path)),
                 qPrintable(by_shared));
        QVERIFY2(terminal.isEmpty() ? by_terminal.isEmpty() : by_terminal.startsWith(terminal.arg(path)),
                 qPrintable(by_terminal));
        // Neither check may leave a -wal, a -shm or any other entry beside the file, nor change a
        // byte of it.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }

    void sheet_and_rqd_columns_exist_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        const QStringList sheet { "flcr_pkey",
                                  "flcr_pror_fkey",
                                  "flcr_prom_fkey",
                                  "flcr_prod_fkey",
                                  "flcr_oper_fkey",
                                  "flcr_ouqu_fkey",
                                  "flcr_oper_code",
                                  "flcr_tempo_padrao",
                                  "flcr_id",
                                  "flcr_prfl_fkey",
                                  "flcr_order",
                                  "flcr_sequencia",
                                  "flcr_divergente_flcr_fkey",
                                  "flcr_convergente_flcr_fkey",
                                  "flcr_grupo_etiqueta",
                                  "flcr_coletor_bloqueado",
                                  "flcr_coletor_bloqueado_memo",
                                  "flcr_custom_1" };
        const QStringList rqd { "rrqd_pkey",
                                "rrqd_regi_date",
                                "rrqd_abertura_empl_fkey",
                                "rrqd_prod_fkey",
                                "rrqd_origem_fiit_fkey",
                                "rrqd_origem_prom_fkey",
                                "rrqd_qtde",
                                "rrqd_lote_numero_fkey",
                                "rrqd_problema_detectado",
                                "rrqd_ncon_fkey",
                                "rrqd_docu_numb",
                                "rrqd_arfab_id",
                                "rrqd_registro_ocorrencia",
                                "rrqd_prmd_fkey" };
        const QStringList disposicao { "rqdd_pkey",           "rqdd_rrqd_fkey",
                                       "rqdd_pror_fkey",      "rqdd_sequencia_retrabalho",
                                       "rqdd_fiot_fkey",      "rqdd_almx_saida_fkey",
                                       "rqdd_moty_saida_fkey" };
        const QStringList route { "prfl_oper_code", "prfl_grupo" };
        const std::pair<QString, QStringList> tables[] = { { QStringLiteral("Process_Flow_Report"), sheet },
                                                           { QStringLiteral("RQD"), rqd },
                                                           { QStringLiteral("RQD_Disposicao"), disposicao },
                                                           { QStringLiteral("Process_Flow"), route } };
        // Each row is named table.column.
        for (const auto& [table, columns] : tables)
            for (const QString& column : columns)
                QTest::newRow(qPrintable(table + u'.' + column)) << table << column;
    }

    void sheet_and_rqd_columns_exist()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        platform::db::Connection& c = fresh_schema();
        // SQLITE_OK comes back only when the table has the column.
        QCOMPARE(sqlite3_table_column_metadata(sqlite_handle(c), nullptr, table.toUtf8().constData(),
                                               column.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                               nullptr),
                 SQLITE_OK);
    }

    void sheet_and_rqd_lookups_have_an_index_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("unique");
        QTest::newRow("scan code") << QStringLiteral("Process_Flow_Report") << QStringLiteral("flcr_id") << true;
        QTest::newRow("rqd number") << QStringLiteral("RQD") << QStringLiteral("rrqd_docu_numb") << true;
        QTest::newRow("rqd date") << QStringLiteral("RQD") << QStringLiteral("rrqd_regi_date") << false;
        QTest::newRow("disposition by rqd")
            << QStringLiteral("RQD_Disposicao") << QStringLiteral("rqdd_rrqd_fkey") << false;
        QTest::newRow("disposition by order")
            << QStringLiteral("RQD_Disposicao") << QStringLiteral("rqdd_pror_fkey") << false;
    }

    // An index that leads with the column: it serves both equality and range look-ups.
    void sheet_and_rqd_lookups_have_an_index()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, unique);
        platform::db::Connection& c = fresh_schema();
        sqlite3_stmt* stmt = nullptr;
        // Each of the table's indexes is joined with its first column; MAX of their unique flags
        // is NULL when no index leads with the column, and 1 when any unique one does.
        QCOMPARE(sqlite3_prepare_v2(sqlite_handle(c),
                                    "SELECT MAX(il.\"unique\") FROM pragma_index_list(?1) il "
                                    "JOIN pragma_index_info(il.name) ii WHERE ii.seqno = 0 AND ii.name = ?2",
                                    -1, &stmt, nullptr),
                 SQLITE_OK);
        const QByteArray t = table.toUtf8();
        const QByteArray col = column.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the buffers need not outlive the
        // binding.
        sqlite3_bind_text(stmt, 1, t.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, col.constData(), -1, SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // An aggregate always gives one row, so a missing index shows as NULL and not as no row.
        const bool indexed = sqlite3_column_type(stmt, 0) != SQLITE_NULL;
        // If a unique and a non-unique index both lead with the column, MAX gives 1, so a row
        // expecting a non-unique index fails.
        const bool is_unique = sqlite3_column_int(stmt, 0) == 1;
        sqlite3_finalize(stmt);
        QVERIFY(indexed);
        QCOMPARE(is_unique, unique);
    }

    void sheet_row_defaults_to_the_main_route_and_keeps_scan_codes_unique()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        const QString insert
            = QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_id, flcr_order) VALUES (NEWID(), ?, 1)");
        // The insert gives no flcr_sequencia, so the stored 0 is the column's default.
        c->execute(insert, nullptr, { QStringLiteral("X000000001") });
        QCOMPARE(c->execute(QStringLiteral("SELECT flcr_sequencia FROM Process_Flow_Report")).fields(0).toInt(), 0);
        // The same scan code a second time must raise.
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(insert, nullptr, { QStringLiteral("X000000001") }));
    }

    void rqd_numbers_are_unique()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        const QString insert = QStringLiteral(
            "INSERT INTO RQD (rrqd_pkey, rrqd_regi_date, rrqd_docu_numb) VALUES (NEWID(), GETDATE(), ?)");
        c->execute(insert, nullptr, { QStringLiteral("1312261") });
        c->execute(insert, nullptr, { QStringLiteral("1312262") });
        // A repeated number raises, and the count of 2 shows the failed insert added no row.
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(insert, nullptr, { QStringLiteral("1312261") }));
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM RQD")).fields(0).toInt(), 2);
    }

    void demo_plant_loads()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        // The demo data must fill the sheet, employees and settings, each with at least one row.
        database::load_demo_data(*c);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM Process_Flow_Report")).fields(0).toInt() > 0);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM Employee")).fields(0).toInt() > 0);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM KYX_Setting")).fields(0).toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
