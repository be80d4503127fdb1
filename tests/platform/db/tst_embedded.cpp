// The embedded backend: what the program reads back, transactions shared between terminals,
// time-outs, procedures and the write barrier.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"
#include "tests/support/ComoNinguem.h"
#include "tests/support/LimiteDeGravacao.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace platform::db;

class TestEmbedded : public QObject
{
    Q_OBJECT

private:
    // Each call gives a fresh in-memory database with an empty Item table, so no test sees
    // another's rows. The columns carry SQL Server type names, and the reads below are checked
    // against these declared types.
    std::unique_ptr<Connection> memory()
    {
        auto c = open_embedded(QStringLiteral(":memory:"), EmbeddedOpen::CreateIfMissing);
        c->execute(database::with_collations(QStringLiteral("CREATE TABLE Item (\n"
                                                            "  item_pkey UNIQUEIDENTIFIER PRIMARY KEY,\n"
                                                            "  item_code VARCHAR(40),\n"
                                                            "  item_qty DECIMAL(18,4),\n"
                                                            "  item_count INT,\n"
                                                            "  item_flag BIT,\n"
                                                            "  item_date DATETIME,\n"
                                                            "  item_pic VARBINARY(MAX)\n"
                                                            ")")));
        return c;
    }

    // Builds the text that Connection::open takes. The "embedded:" prefix on Data Source points
    // the open at the file at path, and to_string gives the text in the form ConnectionText::parse
    // reads.
    static QString embedded_text(const QString& path)
    {
        ConnectionText text;
        text.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
        text.set(QStringLiteral("Data Source"), QStringLiteral("embedded:") + path);
        text.set(QStringLiteral("Initial Catalog"), QStringLiteral("DEMO"));
        return text.to_string();
    }

private slots:
    // Runs after every test function. Resetting Clock undoes any Clock::set_fixed, so a fixed time
    // does not carry over into the next test.
    void cleanup() { Clock::reset(); }

    void values_read_back_with_the_servers_types()
    {
        auto c = memory();
        // The key is written in lower case; the check below reads it back upper-cased, with its
        // braces kept.
        c->execute(QStringLiteral("INSERT INTO Item VALUES ('{0a1b2c3d-0000-4000-8000-00000000abcd}', 'A1', 2.5, 7, 1, "
                                  "'2026-03-10 08:15:00', NULL)"));
        Recordset rs = c->execute(QStringLiteral("SELECT * FROM Item"));
        QCOMPARE(rs.record_count(), 1);
        // The field is named in upper case though declared in lower: lookups by name ignore case.
        QCOMPARE(rs.fields(QStringLiteral("ITEM_PKEY")).toString(),
                 QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}"));
        // DECIMAL reads back as double and BIT as bool, by the declared types.
        QCOMPARE(rs.fields(QStringLiteral("item_qty")).metaType(), QMetaType::fromType<double>());
        QCOMPARE(rs.fields(QStringLiteral("item_count")).toInt(), 7);
        QCOMPARE(rs.fields(QStringLiteral("item_flag")).metaType(), QMetaType::fromType<bool>());
        QCOMPARE(rs.fields(QStringLiteral("item_date")).toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(8, 15)));
        const QVariant pic = rs.fields(QStringLiteral("item_pic"));
        // A NULL in the VARBINARY column stays null but keeps the column's QByteArray type, so a
        // caller can still tell what the column holds.
        QVERIFY(is_null(pic));
        QCOMPARE(pic.metaType(), QMetaType::fromType<QByteArray>());
        // Index 1 is item_code, declared VARCHAR, so its type is QString even without reading a
        // row.
        QCOMPARE(rs.field_type(1), QMetaType::fromType<QString>());
        QVERIFY_THROWS_EXCEPTION(platform::Error, rs.fields(QStringLiteral("missing")));
        // After moving past the only row, eof holds and reading any field throws rather than
        // giving the last row's value.
        rs.move_next();
        QVERIFY(rs.eof());
        QVERIFY_THROWS_EXCEPTION(platform::Error, rs.fields(0));
    }

    void expression_columns_keep_their_values()
    {
        // With the clock fixed, GETDATE() answers this exact time, so GETDATE is read through
        // Clock and not from the system.
        Clock::set_fixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5)));
        auto c = memory();
        Recordset rs
            = c->execute(QStringLiteral("SELECT GETDATE() AS Agora, NEWID() AS Chave, NULL AS Nada, '' AS Vazio"));
        QCOMPARE(rs.fields(QStringLiteral("Agora")).toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5)));
        QVERIFY(rs.fields(QStringLiteral("Chave")).toString().startsWith(u'{'));
        QVERIFY(is_null(rs.fields(QStringLiteral("Nada"))));
        // The empty text is not null; only the NULL column is.
        QVERIFY(!is_null(rs.fields(QStringLiteral("Vazio"))));
        QCOMPARE(rs.fields(QStringLiteral("Vazio")).toString(), QString());
    }

    void statements_without_rows_give_a_closed_recordset_and_their_count()
    {
        auto c = memory();
        // Starts at -1 so that a call which never writes the count fails the comparison.
        qint64 affected = -1;
        Recordset rs
            = c->execute(QStringLiteral("INSERT INTO Item (item_pkey, item_code) VALUES (NEWID(), 'X')"), &affected);
        // A statement that yields no rows gives a recordset that is not open; the count comes back
        // through the pointer.
        QVERIFY(!rs.is_open());
        QCOMPARE(affected, 1);
        c->execute(QStringLiteral("UPDATE Item SET item_count = 1 WHERE item_code = 'nothing'"), &affected);
        // An UPDATE that matches nothing reports 0.
        QCOMPARE(affected, 0);
    }

    void bound_values_reach_sql_as_values()
    {
        auto c = memory();
        // The text ends a quote and adds a DELETE. Bound through ? it is stored as plain data: the
        // SELECT below finds exactly one row holding it, so the DELETE never ran.
        const QString hostile = QStringLiteral("x'); DELETE FROM Item; --");
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey, item_code, item_date) VALUES (NEWID(), ?, ?)"), nullptr,
                   { hostile, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) });
        Recordset rs = c->execute(QStringLiteral("SELECT item_code, item_date FROM Item WHERE item_code = ?"), nullptr,
                                  { hostile });
        QCOMPARE(rs.record_count(), 1);
        QCOMPARE(rs.fields(1).toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        // A ? with no value to bind throws rather than running with nothing in its place.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 c->execute(QStringLiteral("SELECT 1 FROM Item WHERE item_code = ?"), nullptr, {}));
    }

    // Texts and bytes bound reach every statement of a batch whole, however many there are,
    // and nothing of them stays with a kept statement.
    void many_texts_and_bytes_bound_reach_each_statement()
    {
        auto c = memory();
        QVariantList values;
        QString insert;
        // Row i gets item_count i, a code made of its text repeated i + 1 times and cut to 40
        // characters, and i * 100 bytes of the letter 'a' + i. For example, i = 3 gives 300 bytes
        // of 'd'. The twelve INSERTs make one batch with 36 placeholders.
        for (int i = 0; i < 12; ++i) {
            values << QStringLiteral("código %1 ").arg(i).repeated(i + 1);
            insert += QStringLiteral(
                          "INSERT INTO Item (item_pkey, item_code, item_count, item_pic) VALUES (?, ?, %1, ?); ")
                          .arg(i);
        }
        QVariantList params;
        for (int i = 0; i < 12; ++i)
            params << new_guid() << values[i].toString().left(40) << QByteArray(i * 100, char('a' + i));
        c->execute(insert, nullptr, params);
        // The second run takes the kept statement and must answer the same, with nothing left over
        // from the first run's values.
        for (int run = 0; run < 2; ++run) {
            const Recordset rs = c->execute(
                QStringLiteral("SELECT item_code, item_pic FROM Item WHERE item_count IN (?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?) AND item_code <> ? ORDER BY item_count"),
                nullptr, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, QStringLiteral("nenhum") });
            // The IN list leaves out counts 9 and 10, so 10 of the 12 rows match; item_code <>
            // 'nenhum' holds for all of them.
            QCOMPARE(rs.record_count(), 10);
            QCOMPARE(rs.rows()[9][0].toString(), values[11].toString().left(40));
            // Row 9 is item_count 11: 11 * 100 = 1100 bytes of 'a' + 11, which is 'l'.
            QCOMPARE(rs.rows()[9][1].toByteArray(), QByteArray(1100, 'l'));
            QCOMPARE(rs.rows()[3][1].toByteArray(), QByteArray(300, 'd'));
            // Count 0 stored 0 * 100 bytes, which read back as an empty byte array.
            QCOMPARE(rs.rows()[0][1].toByteArray(), QByteArray(""));
        }
    }

    void failed_statement_raises_the_drivers_description()
    {
        auto c = memory();
        try {
            c->execute(QStringLiteral("SELECT nope FROM Item"));
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The description carries the driver's own text naming the missing column, and the
            // source names the embedded backend.
            QVERIFY(e.description().contains(QStringLiteral("nope")));
            QCOMPARE(e.source(), QStringLiteral("Banco de dados embutido"));
        }
    }

    // A table an installation may lack is asked about without a statement that could fail, in
    // the caller's transaction, and the answer holds for the life of the connection.
    void has_table_asks_the_schema_once()
    {
        auto c = memory();
        // The question is asked inside an open transaction and must not disturb it: the insert
        // made before it is still there after the commit.
        c->begin();
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey, item_code) VALUES (NEWID(), 'T1')"));
        QVERIFY(c->has_table(QStringLiteral("Item")));
        QVERIFY(c->has_table(QStringLiteral("ITEM")));
        QVERIFY(!c->has_table(QStringLiteral("Nowhere")));
        // A column's name is not taken for a table.
        QVERIFY(!c->has_table(QStringLiteral("item_code")));
        c->commit();
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM Item")).fields(0).toInt(), 1);
        c->execute(QStringLiteral("CREATE TABLE Nowhere (n INT)"));
        // Nowhere now exists, yet the answer stays false, because the first answer is kept for the
        // life of the connection.
        QVERIFY(!c->has_table(QStringLiteral("nowhere")));
    }

    // Writers that draw a key redraw on a duplicate and on nothing else.
    void duplicate_keys_are_told_apart_from_other_errors()
    {
        auto c = memory();
        // The same fixed key is inserted twice, so the second insert collides on the primary key.
        const QString chave = QStringLiteral("{A0000000-0000-4000-8000-000000000001}");
        const QString insere = QStringLiteral("INSERT INTO Item (item_pkey, item_code) VALUES (?, 'a')");
        c->execute(insere, nullptr, { chave });
        // Returns the error thrown. If nothing is thrown, it returns an Error numbered 0, so a
        // statement that wrongly succeeds still gives a value to check.
        const auto erro_de = [&](const QString& sql, const QVariantList& valores) {
            try {
                c->execute(sql, nullptr, valores);
            } catch (const platform::Error& e) {
                return e;
            }
            return platform::Error(0, {}, {});
        };
        QVERIFY(platform::is_duplicate_key(erro_de(insere, { chave })));
        QVERIFY(!platform::is_duplicate_key(erro_de(QStringLiteral("SELECT nope FROM Item"), {})));
        // Errors numbered 2627 and 2601 count as duplicates by their number alone. 547, whose text
        // names a foreign key, does not, so that writer would not redraw.
        QVERIFY(platform::is_duplicate_key(platform::Error(2627, {}, QStringLiteral("Violation"))));
        QVERIFY(platform::is_duplicate_key(platform::Error(2601, {}, QStringLiteral("Cannot insert"))));
        QVERIFY(!platform::is_duplicate_key(platform::Error(547, {}, QStringLiteral("FOREIGN KEY constraint"))));
    }

    void open_refuses_a_missing_file_and_a_malformed_text()
    {
        QTemporaryDir dir;
        // A missing file is refused, not created, by Connection::open. A Data Source with no '='
        // fails in parse, and 4096 bytes of 'x' are not a database.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Connection::open(embedded_text(dir.filePath(QStringLiteral("none.db")))));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Connection::open(QStringLiteral("Provider=SQLOLEDB.1;Data Source")));
        QFile junk(dir.filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(platform::Error, Connection::open(embedded_text(junk.fileName())));
    }

    // A file opened only to read keeps its journal mode (a rollback journal here; an open for
    // writing would switch it to WAL), reads, and takes no write: the file stays byte for byte,
    // with nothing made beside it.
    void a_read_only_open_leaves_the_file_as_it_was()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rollback.db"));
        {
            sqlite3* db = nullptr;
            // Made on the raw handle, so the file has SQLite's default rollback journal. The
            // handle is closed before rc is checked, so a failed exec still frees it before
            // QCOMPARE returns.
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const int rc
                = sqlite3_exec(db, "CREATE TABLE T (x INT); INSERT INTO T VALUES (7);", nullptr, nullptr, nullptr);
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
            QCOMPARE(rc, SQLITE_OK);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Header bytes 18 and 19 are SQLite's write and read format versions: 1 means a rollback
        // journal and 2 means WAL.
        QCOMPARE(before.mid(18, 2), QByteArray("\x01\x01"));
        {
            auto c = open_embedded(path, EmbeddedOpen::ReadOnly);
            QCOMPARE(c->execute(QStringLiteral("SELECT x FROM T")).fields(0).toInt(), 7);
            // The open was for reading only, so a write is refused.
            QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(QStringLiteral("INSERT INTO T VALUES (8)")));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte as before, with no -journal, -wal or -shm left in the folder.
        QVERIFY(file.readAll() == before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("rollback.db") });
        // Opening a missing file only to read throws and makes no file.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 open_embedded(dir.filePath(QStringLiteral("none.db")), EmbeddedOpen::ReadOnly));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.db"))));
    }

    void rollback_leaves_nothing_and_a_writer_holds_the_file()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.db"));
        // The database is made and its handle dropped at once, leaving only the file for the two
        // connections below.
        database::create_database(path).reset();
        auto first = Connection::open(embedded_text(path));
        auto second = Connection::open(embedded_text(path));
        first->execute(QStringLiteral("CREATE TABLE T (a INT)"));

        first->begin();
        QVERIFY(first->in_transaction());
        first->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        // The other terminal still reads the last committed state...
        QCOMPARE(second->execute(QStringLiteral("SELECT COUNT(*) FROM T")).fields(0).toInt(), 0);
        // ...and cannot begin writing while the first one holds the write lock.
        second->set_command_timeout(1);
        QVERIFY_THROWS_EXCEPTION(platform::Error, second->begin());
        first->rollback();
        QVERIFY(!first->in_transaction());
        // After the rollback, nothing of the first insert is seen by either terminal.
        QCOMPARE(second->execute(QStringLiteral("SELECT COUNT(*) FROM T")).fields(0).toInt(), 0);

        first->begin();
        first->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        first->commit();
        // The committed row is seen by the other terminal at once.
        QCOMPARE(second->execute(QStringLiteral("SELECT COUNT(*) FROM T")).fields(0).toInt(), 1);
    }

    void a_statement_past_its_time_out_is_stopped()
    {
        auto c = memory();
        // A thousand rows, made on the raw handle: the layer refuses SQLite's recursive form.
        QCOMPARE(sqlite3_exec(sqlite_handle(*c),
                              "CREATE TABLE N (i INTEGER); WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                              "FROM r WHERE i < 1000) INSERT INTO N SELECT i FROM r",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // A triple join of 1000 rows walks 1000 * 1000 * 1000 combinations, far more than one
        // time-out allows.
        c->set_command_timeout(1);
        try {
            c->execute(QStringLiteral("SELECT COUNT(*) FROM N a, N b, N c"));
            QFAIL("no time-out");
        } catch (const platform::Error& e) {
            // A time-out is raised with its own fixed description and not with the driver's text.
            QCOMPARE(e.description(), QStringLiteral("Tempo limite da consulta esgotado."));
        }
        // The connection stays usable.
        QCOMPARE(c->execute(QStringLiteral("SELECT 1")).fields(0).toInt(), 1);
    }

    void procedures_run_by_name_with_output_parameters()
    {
        auto c = memory();
        // Registered in upper case but called below in lower case, so procedure names match
        // without regard to case. It reads @a and @b by name, writes @total back into the list,
        // and returns the rows of a query bound with the sum.
        c->procedures().add(QStringLiteral("SP_TEST_SOMA"), [](Connection& conn, QList<Parameter>& params) {
            const int a = find_parameter(params, QStringLiteral("@a"))->value.toInt();
            const int b = find_parameter(params, QStringLiteral("@b"))->value.toInt();
            find_parameter(params, QStringLiteral("@total"))->value = a + b;
            return conn.execute(QStringLiteral("SELECT ? AS TOTAL, 'ok' AS MENSAGEM"), nullptr, { a + b });
        });
        Command cmd(*c);
        cmd.CommandText = QStringLiteral("sp_test_soma");
        cmd.StoredProcedure = true;
        // Inputs 2 and 3; @total is an output and is given no value.
        cmd.append_parameter(QStringLiteral("@a"), QMetaType::fromType<int>(), ParameterDirection::Input, 0, 2);
        cmd.append_parameter(QStringLiteral("@b"), QMetaType::fromType<int>(), ParameterDirection::Input, 0, 3);
        cmd.append_parameter(QStringLiteral("@total"), QMetaType::fromType<int>(), ParameterDirection::Output);
        Recordset rs = cmd.execute();
        // The sum, 5, comes back both as a column of the result, found in lower case, and as the
        // output parameter read after execute.
        QCOMPARE(rs.fields(QStringLiteral("total")).toInt(), 5);
        QCOMPARE(cmd.parameter_value(QStringLiteral("@total")).toInt(), 5);

        Command unknown(*c);
        unknown.CommandText = QStringLiteral("SP_NAO_EXISTE");
        unknown.StoredProcedure = true;
        try {
            unknown.execute();
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // An unregistered procedure raises error number 2812, with its name in the
            // description.
            QCOMPARE(e.number(), 2812);
            QVERIFY(e.description().contains(QStringLiteral("SP_NAO_EXISTE")));
        }
    }

    void second_connection_logs_on_from_what_the_first_keeps()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.db"));
        // The file and its table are made, then the handle is dropped at once.
        open_embedded(path, EmbeddedOpen::CreateIfMissing)->execute(QStringLiteral("CREATE TABLE T (x INT)"));
        // A connection made by open_embedded cannot open again; one made by Connection::open can.
        QVERIFY_THROWS_EXCEPTION(platform::Error, open_embedded(path, EmbeddedOpen::Existing)->open_again());
        auto first = Connection::open(embedded_text(path));
        auto second = first->open_again();
        second->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        // The second connection's insert, made outside any transaction, is seen by the first at
        // once, since both use the same file.
        QCOMPARE(first->execute(QStringLiteral("SELECT COUNT(*) FROM T")).fields(0).toInt(), 1);
        // A connection made by open_again cannot itself open again.
        QVERIFY_THROWS_EXCEPTION(platform::Error, second->open_again());
    }

    void fields_by_name_ignore_case_and_take_the_first_of_a_name()
    {
        auto c = memory();
        // Twice: the second result is the kept statement's.
        for (int run = 0; run < 2; ++run) {
            const Recordset rs = c->execute(QStringLiteral("SELECT 1 AS Qtde, 2 AS QTDE, 3 AS Ação"));
            // Two columns share a name that differs only in case, and every spelling finds the
            // first, whose value is 1.
            QCOMPARE(rs.fields(QStringLiteral("qtde")).toInt(), 1);
            QCOMPARE(rs.fields(QStringLiteral("QTDE")).toInt(), 1);
            QCOMPARE(rs.fields(QStringLiteral("Qtde")).toInt(), 1);
            // Case is also ignored for accented letters, but accents are not dropped: "acao" finds
            // nothing. field_index answers -1 where fields throws.
            QCOMPARE(rs.fields(QStringLiteral("AÇÃO")).toInt(), 3);
            QCOMPARE(rs.field_index(QStringLiteral("Ação")), 2);
            QCOMPARE(rs.field_index(QStringLiteral("acao")), -1);
            QVERIFY_THROWS_EXCEPTION(platform::Error, rs.fields(QStringLiteral("nada")));
        }
    }

    // A wide result finds its fields through hashes, a narrow one by comparing the names: the
    // same answers either way.
    void fields_by_name_in_a_wide_result()
    {
        auto c = memory();
        QStringList colunas;
        // Columns c0 to c39, then Qtde at index 40 and QTDE at index 41: 42 in all, enough to make
        // the result wide.
        for (int i = 0; i < 40; ++i)
            colunas << QStringLiteral("%1 AS c%1").arg(i);
        colunas << QStringLiteral("40 AS Qtde") << QStringLiteral("41 AS QTDE");
        const Recordset rs = c->execute(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")));
        QCOMPARE(rs.fields(QStringLiteral("c0")).toInt(), 0);
        QCOMPARE(rs.fields(QStringLiteral("C39")).toInt(), 39);
        QCOMPARE(rs.fields(QStringLiteral("QTDE")).toInt(), 40);
        QCOMPARE(rs.field_index(QStringLiteral("qtde")), 40);
        // c40 does not exist, because column 40 is named Qtde.
        QCOMPARE(rs.field_index(QStringLiteral("c40")), -1);
    }

    // A kept statement's expression column takes the type of each result's own values, never
    // that of an earlier run.
    void expression_columns_are_typed_by_each_result_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("types");
        // Each row lists values run one after another on one connection, with the type expected
        // from each run. A NULL after a number reads as QString, not int, so no type is kept from
        // an earlier run.
        QTest::newRow("number, none, text")
            << QVariantList { 7, QVariant(), QStringLiteral("a") }
            << QStringList { QStringLiteral("int"), QStringLiteral("QString"), QStringLiteral("QString") };
        QTest::newRow("text, then number") << QVariantList { QStringLiteral("a"), 7 }
                                           << QStringList { QStringLiteral("QString"), QStringLiteral("int") };
        QTest::newRow("fraction, then whole")
            << QVariantList { 1.5, 2 } << QStringList { QStringLiteral("double"), QStringLiteral("int") };
        // A text with a time reads as QDateTime, while a bare date stays QString.
        QTest::newRow("date text, then a day")
            << QVariantList { QStringLiteral("2026-03-10 08:00:00"), QStringLiteral("2026-03-10") }
            << QStringList { QStringLiteral("QDateTime"), QStringLiteral("QString") };
    }

    void expression_columns_are_typed_by_each_result()
    {
        QFETCH(QVariantList, values);
        QFETCH(QStringList, types);
        auto c = memory();
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Item is empty, so only the second SELECT gives a row. Valor is typed from the bound
            // value, and item_count keeps the int of its declared column though its value comes
            // from the literal 1.
            const Recordset rs = c->execute(QStringLiteral("SELECT ? AS Valor, item_count FROM Item UNION ALL "
                                                           "SELECT ?, 1"),
                                            nullptr, { values[i], values[i] });
            QCOMPARE(QString::fromLatin1(rs.field_type(0).name()), types[i]);
            QCOMPARE(QString::fromLatin1(rs.fields(QStringLiteral("valor")).metaType().name()), types[i]);
            QCOMPARE(rs.field_type(1), QMetaType::fromType<int>());
        }
    }

    // The same column, retyped: a kept statement reads the new type, whichever connection
    // changed the table.
    void kept_statements_read_a_retyped_column()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto a = open_embedded(path, EmbeddedOpen::CreateIfMissing);
        auto b = open_embedded(path, EmbeddedOpen::Existing);
        a->execute(QStringLiteral("CREATE TABLE T (x INT)"));
        a->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        const QString all = QStringLiteral("SELECT * FROM T");
        // First run: the declared INT gives int.
        QCOMPARE(a->execute(all).field_type(0), QMetaType::fromType<int>());

        a->execute(QStringLiteral("DROP TABLE T"));
        a->execute(QStringLiteral("CREATE TABLE T (x VARCHAR(20))"));
        a->execute(QStringLiteral("INSERT INTO T VALUES ('2026-03-10 08:00:00')"));
        // Retyped to VARCHAR through the same connection: text that looks like a date stays text.
        QCOMPARE(a->execute(all).fields(0), QVariant(QStringLiteral("2026-03-10 08:00:00")));

        b->execute(QStringLiteral("DROP TABLE T"));
        b->execute(QStringLiteral("CREATE TABLE T (x DATETIME)"));
        b->execute(QStringLiteral("INSERT INTO T VALUES ('2026-03-10 08:00:00')"));
        const Recordset rs = a->execute(all);
        // Retyped to DATETIME through the other connection: a's kept statement now reads
        // QDateTime.
        QCOMPARE(rs.field_type(0), QMetaType::fromType<QDateTime>());
        QCOMPARE(rs.fields(0), QVariant(QDateTime(QDate(2026, 3, 10), QTime(8, 0))));
    }

    // The engine would stop reading at the NUL, run what comes before it and never move on.
    void text_with_a_nul_is_refused_before_anything_runs()
    {
        auto c = memory();
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey, item_count) VALUES (NEWID(), 1), (NEWID(), 2)"));
        const QString text
            = QStringLiteral("UPDATE Item SET item_qty = 9") + QChar(0) + QStringLiteral(" WHERE item_count = 2");
        // The text is refused whether or not a transaction is open.
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(text));
        c->begin();
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(text));
        c->rollback();
        // No row got item_qty 9, so the part before the NUL never ran.
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM Item WHERE item_qty = 9")).fields(0).toInt(), 0);
        // A value may hold any character, NUL included, and reads back whole.
        const QString value = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        // A bound value keeps its NUL and reads back whole.
        c->execute(QStringLiteral("UPDATE Item SET item_code = ? WHERE item_count = 2"), nullptr, { value });
        QCOMPARE(c->execute(QStringLiteral("SELECT item_code FROM Item WHERE item_count = 2")).fields(0).toString(),
                 value);
    }

    void several_statements_run_whole_or_not_at_all()
    {
        auto c = memory();
        // The second statement names a missing table, and no transaction is left open after the
        // failure.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (NEWID()); "
                                                           "INSERT INTO Nada VALUES (1)")));
        QVERIFY(!c->in_transaction());
        // Too few values for the second statement: the first is undone as well.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (?); "
                                                           "UPDATE Item SET item_code = ?"),
                                            nullptr, { new_guid() }));
        // A count of 0 shows that neither failed batch left a row.
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM Item")).fields(0).toInt(), 0);
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (NEWID()); UPDATE Item SET item_code = 'X'"));
        QCOMPARE(c->execute(QStringLiteral("SELECT item_code FROM Item")).fields(0).toString(), QStringLiteral("X"));
        // Rows affected by a batch are its last data-changing statement's, as the server says.
        qint64 affected = -1;
        // The update matches only the row coded 'X' by the batch above, since the two new rows
        // have no code. The SELECT changes no data, so affected is the update's 1.
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (NEWID()); "
                                  "INSERT INTO Item (item_pkey) VALUES (NEWID()); "
                                  "UPDATE Item SET item_code = 'Y' WHERE item_code = 'X'; SELECT 1"),
                   &affected);
        QCOMPARE(affected, qint64(1));
    }

    // A kept statement is reset and forgets its values after every run, failed runs included:
    // it holds no read snapshot and no copy of a value until its next use.
    void kept_statements_are_reset_after_use()
    {
        auto c = memory();
        // "segredo" is bound so that it would show in a statement's expanded SQL if a value stayed
        // bound.
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey, item_code) VALUES (NEWID(), ?)"), nullptr,
                   { QStringLiteral("segredo") });
        const QString lookup = QStringLiteral("SELECT item_count FROM Item WHERE item_code = ?");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(c->execute(lookup, nullptr, { QStringLiteral("segredo") }).record_count(), 1);
        // json() refuses a text that is not JSON, so this run fails after binding, and a failed
        // run must be reset too.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 c->execute(QStringLiteral("SELECT json(item_code) FROM Item WHERE item_code = ?"),
                                            nullptr, { QStringLiteral("segredo") }));
        sqlite3* db = sqlite_handle(*c);
        int kept = 0;
        // sqlite3_next_stmt walks every statement prepared on the handle. None may be busy, and no
        // bound text may show in its expanded SQL.
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
            ++kept;
            QVERIFY(!sqlite3_stmt_busy(s));
            char* expanded = sqlite3_expanded_sql(s);
            QVERIFY2(!QByteArray(expanded).contains("segredo"), expanded);
            sqlite3_free(expanded);
        }
        // At least one statement is kept, so the checks above looked at something.
        QVERIFY(kept > 0);
        // Bounded, however many different texts run.
        for (int i = 0; i < 500; ++i)
            c->execute(QStringLiteral("SELECT %1 FROM Item").arg(i));
        kept = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            ++kept;
        // 500 different texts leave at most 100 kept statements.
        QVERIFY2(kept <= 100, qPrintable(QString::number(kept)));
    }

    // A kept statement never answers with the columns of a table that has changed since,
    // whether this connection or another terminal changed it.
    void kept_statements_follow_schema_changes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto a = open_embedded(path, EmbeddedOpen::CreateIfMissing);
        auto b = open_embedded(path, EmbeddedOpen::Existing);
        a->execute(QStringLiteral("CREATE TABLE T (x INT)"));
        a->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        const QString all = QStringLiteral("SELECT * FROM T");
        QCOMPARE(a->execute(all).field_names(), QStringList { QStringLiteral("x") });

        a->execute(QStringLiteral("DROP TABLE T"));
        a->execute(QStringLiteral("CREATE TABLE T (x INT, y VARCHAR(10))"));
        // A change through the same connection shows in the very next run.
        QCOMPARE(a->execute(all).field_names(), (QStringList { QStringLiteral("x"), QStringLiteral("y") }));

        b->execute(QStringLiteral("DROP TABLE T"));
        b->execute(QStringLiteral("CREATE TABLE T (z DATETIME)"));
        b->execute(QStringLiteral("INSERT INTO T VALUES ('2026-03-10 08:00:00')"));
        const Recordset rs = a->execute(all);
        // After the other connection replaces the table, the kept statement gives the new column
        // and its DATETIME type.
        QCOMPARE(rs.field_names(), QStringList { QStringLiteral("z") });
        QCOMPARE(rs.fields(0).metaType(), QMetaType::fromType<QDateTime>());

        b->execute(QStringLiteral("DROP TABLE T"));
        // Once the table is gone, the kept statement fails instead of answering with old columns.
        QVERIFY_THROWS_EXCEPTION(platform::Error, a->execute(all));
    }

    // "+" adds or joins by the columns' declared types: a text translated for one schema is
    // translated again once the table changes, through this connection at once, through
    // another one from the run after SQLite noticed the change.
    void translations_follow_schema_changes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto a = open_embedded(path, EmbeddedOpen::CreateIfMissing);
        auto b = open_embedded(path, EmbeddedOpen::Existing);
        const QString plus = QStringLiteral("SELECT k + '1' FROM U");
        a->execute(QStringLiteral("CREATE TABLE U (k INT)"));
        a->execute(QStringLiteral("INSERT INTO U VALUES (1)"));
        // With k as INT, "+" adds: 1 + '1' gives 2.
        QCOMPARE(a->execute(plus).fields(0).toString(), QStringLiteral("2"));

        a->execute(QStringLiteral("DROP TABLE U"));
        a->execute(QStringLiteral("CREATE TABLE U (k VARCHAR(5))"));
        a->execute(QStringLiteral("INSERT INTO U VALUES ('1')"));
        // With k as VARCHAR, "+" joins: '1' + '1' gives 11.
        QCOMPARE(a->execute(plus).fields(0).toString(), QStringLiteral("11"));

        b->execute(QStringLiteral("DROP TABLE U"));
        b->execute(QStringLiteral("CREATE TABLE U (k INT)"));
        b->execute(QStringLiteral("INSERT INTO U VALUES (1)"));
        // This run lets SQLite notice the other connection's change; only the run after it is
        // checked.
        a->execute(plus);
        QCOMPARE(a->execute(plus).fields(0).toString(), QStringLiteral("2"));
    }

    void write_barrier_stops_writes_and_lets_reads_through()
    {
        auto c = memory();
        // SP_X does nothing, so what refuses the call below is the barrier and not the procedure.
        c->procedures().add(QStringLiteral("SP_X"), [](Connection&, QList<Parameter>&) { return Recordset(); });
        c->set_write_barrier(QStringLiteral("desfeita"));
        // Reads pass the barrier.
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM Item")).fields(0).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (NEWID())")));
        QList<Parameter> none;
        // The call is refused though SP_X itself would write nothing.
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->call_procedure(QStringLiteral("SP_X"), none, 30));
        c->clear_write_barrier();
        c->execute(QStringLiteral("INSERT INTO Item (item_pkey) VALUES (NEWID())"));
        // A count of 1 shows that the refused insert left no row.
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM Item")).fields(0).toInt(), 1);
    }
    // A file is called no database only when SQLite says so (not a database, malformed); a file
    // that cannot be read for another reason (a file-size limit on the -shm it makes, a folder it
    // may not write in, a folder that is missing) is named with SQLite's text and the system's.
    void an_open_that_fails_names_its_cause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("invalid"); // whether the file is called no valid database
        // %1 takes the path. The first item of each row must begin the text, and the rest must
        // appear anywhere in it.
        const QString cannot = QStringLiteral("Não foi possível abrir o banco de dados embutido %1: ");
        const QString invalid = QStringLiteral("O arquivo %1 não é um banco de dados válido: ");
        QTest::newRow("text") << "text" << QStringList { invalid, QStringLiteral("file is not a database") } << true;
        QTest::newRow("malformed") << "malformed"
                                   << QStringList { invalid, QStringLiteral("database disk image is malformed") }
                                   << true;
        QTest::newRow("size limit below the -shm")
            << "size limit" << QStringList { cannot, QStringLiteral("disk I/O error (File too large)") } << false;
        // SQLite's own text blames the file; it is the folder that takes no -wal or -shm.
        QTest::newRow("read-only folder")
            << "read-only folder"
            << QStringList { cannot + QStringLiteral("a pasta "),
                             QStringLiteral(" não permite gravação, e o banco de dados embutido precisa criar nela os "
                                            "seus arquivos de apoio (-wal e -shm) (Permission denied)") }
            << false;
        QTest::newRow("folder the user may not enter")
            << "closed folder" << QStringList { cannot, QStringLiteral("(Permission denied)") } << false;
        QTest::newRow("missing folder") << "missing folder"
                                        << QStringList { cannot, QStringLiteral("(No such file or directory)") }
                                        << false;
    }

    void an_open_that_fails_names_its_cause()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, said);
        QFETCH(bool, invalid);
        // Root writes in a read-only folder and enters a closed one.
        if (kind == QLatin1String("read-only folder") || kind == QLatin1String("closed folder"))
            COMO_NINGUEM_SE_ROOT("an_open_that_fails_names_its_cause");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("dados"));
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + QStringLiteral("/banco.db");
        // Existing mode, so a missing file would fail the open instead of being made.
        auto mode = EmbeddedOpen::Existing;
        if (kind == QLatin1String("text")) {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("missing folder")) {
            path = dir.filePath(QStringLiteral("nao-existe/banco.db"));
            // CreateIfMissing here, so the failure comes from the missing folder and not from the
            // missing file.
            mode = EmbeddedOpen::CreateIfMissing;
        } else {
            // The other kinds start from a real database with no -shm yet, so the open has to make
            // one.
            database::create_database(path).reset();
            QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        }
        if (kind == QLatin1String("malformed")) {
            // The schema page's b-tree header: no page type SQLite knows.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(100));
            // Exactly one byte is written at offset 100, and the rest of the file is left as it
            // was.
            QVERIFY(file.write(QByteArray(1, '\x7f')) == 1);
        }
        const bool read_only = kind == QLatin1String("read-only folder");
        const bool closed = kind == QLatin1String("closed folder");
        // A closed folder gets read and write but no execute, so it cannot be entered. A read-only
        // folder gets read and execute but no write.
        if (read_only || closed)
            QVERIFY(QFile::setPermissions(folder,
                                          closed ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 : QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Restores full owner permissions on every exit, failed checks included, so the temporary
        // folder can be removed.
        const auto writable = qScopeGuard([&] {
            if (read_only || closed)
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        QString text;
        {
            // Below the 32 KB the -shm takes; the database file itself is only read.
            std::optional<testsupport::LimiteDeGravacao> limit;
            if (kind == QLatin1String("size limit")) {
                // The limit lives in the optional and ends with this block, so it holds only for
                // the open.
                limit.emplace(16 * 1024);
                QVERIFY(limit->valido());
            }
            try {
                // If the open succeeds, the connection is dropped at once and text stays empty,
                // which the next check catches.
                open_embedded(path, mode).reset();
            } catch (const platform::Error& e) {
                text = e.description();
            }
        }
        QVERIFY2(!text.isEmpty(), "the file opened");
        QVERIFY2(text.startsWith(said.first().arg(path)), qPrintable(text));
        for (const QString& part : said.mid(1))
            QVERIFY2(text.contains(part), qPrintable(text));
        // "válido" appears in the text exactly when the row expects the file to be called no valid
        // database.
        QCOMPARE(text.contains(QStringLiteral("válido")), invalid);
    }
};

QTEST_GUILESS_MAIN(TestEmbedded)
#include "tst_embedded.moc"
