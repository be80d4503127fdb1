// The ODBC backend, exercised through the SQLite ODBC driver with portable statements. A live
// SQL Server is not part of the tests.
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_odbc.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::db;

// Each test opens its own database file inside this temporary directory, so one test never sees
// another's tables; the directory lives as long as the test object.
class TestOdbc : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // The driver and file path are set as separate values on a ConnectionText and handed to
    // Connection::open in its text form; the driver name SQLite3 is what the first test shows ends
    // up on Backend::Odbc.
    std::unique_ptr<Connection> open_file(const QString& name)
    {
        ConnectionText text;
        text.set(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
        text.set(QStringLiteral("Database"), dir.filePath(name));
        return Connection::open(text.to_string());
    }

private slots:
    void reads_by_name_with_nulls_and_parameters()
    {
        auto c = open_file(QStringLiteral("a.db"));
        QCOMPARE(c->backend(), Backend::Odbc);
        c->execute(QStringLiteral("CREATE TABLE T (code VARCHAR(10), qty DOUBLE, note VARCHAR(20))"));
        qint64 affected = 0;
        // All three values are bound as parameters: the apostrophe is never spliced into the SQL,
        // and the QVariant built from the QString metatype is a null string, which must come back
        // as a database NULL rather than an empty text.
        c->execute(QStringLiteral("INSERT INTO T (code, qty, note) VALUES (?, ?, ?)"), &affected,
                   { QStringLiteral("A'1"), 2.5, QVariant(QMetaType::fromType<QString>()) });
        QCOMPARE(affected, 1);
        Recordset rs = c->execute(QStringLiteral("SELECT code, qty, note FROM T WHERE code = ?"), nullptr,
                                  { QStringLiteral("A'1") });
        QCOMPARE(rs.record_count(), 1);
        // Field lookup by name ignores case: the column is created as code and read here as CODE.
        QCOMPARE(rs.fields(QStringLiteral("CODE")).toString(), QStringLiteral("A'1"));
        QCOMPARE(rs.fields(QStringLiteral("qty")).toDouble(), 2.5);
        QVERIFY(is_null(rs.fields(QStringLiteral("note"))));
    }

    void transactions_commit_and_roll_back()
    {
        auto c = open_file(QStringLiteral("b.db"));
        c->execute(QStringLiteral("CREATE TABLE T (n INTEGER)"));
        // The first transaction is rolled back and the second committed, so only the row holding 2
        // remains and the count is 1.
        c->begin();
        QVERIFY(c->in_transaction());
        c->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        c->rollback();
        QVERIFY(!c->in_transaction());
        c->begin();
        c->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        c->commit();
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) AS n FROM T")).fields(0).toInt(), 1);
    }

    void errors_carry_the_drivers_description()
    {
        auto c = open_file(QStringLiteral("c.db"));
        try {
            c->execute(QStringLiteral("SELECT * FROM nowhere"));
            QFAIL("no error");
        } catch (const platform::Error& e) {
            // The driver's own message is carried in the description and names the missing table.
            QVERIFY(e.description().contains(QStringLiteral("nowhere")));
        }
        // Once set_write_barrier has been called, a statement that changes the schema on the same
        // connection throws platform::Error.
        c->set_write_barrier(QStringLiteral("desfeita"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(QStringLiteral("CREATE TABLE X (a INTEGER)")));
    }

    void session_settings_only_on_the_server()
    {
        // The list depends only on the flag: true gives these two SET statements in this order,
        // false gives none.
        QCOMPARE(odbc_session_statements(true),
                 QStringList({ QStringLiteral("SET DATEFORMAT ymd"), QStringLiteral("SET NOCOUNT OFF") }));
        QVERIFY(odbc_session_statements(false).isEmpty());
        // The SQLite driver is no SQL Server: the connection opens without them, and its
        // 'yyyy-MM-dd' literals stay as written.
        auto c = open_file(QStringLiteral("d.db"));
        c->execute(QStringLiteral("CREATE TABLE D (d VARCHAR(19))"));
        qint64 affected = 0;
        c->execute(QStringLiteral("INSERT INTO D VALUES ('2024-03-05 14:07:00')"), &affected);
        QCOMPARE(affected, 1);
        QCOMPARE(c->execute(QStringLiteral("SELECT d FROM D")).fields(0).toString(),
                 QStringLiteral("2024-03-05 14:07:00"));
    }

    // A database other than the server answers from the driver's catalogue.
    void has_table_reads_the_catalogue()
    {
        // The catalogue lookup ignores case, so the table is found under either spelling, and a
        // name that was never created is not found.
        auto c = open_file(QStringLiteral("e.db"));
        c->execute(QStringLiteral("CREATE TABLE Tabela_Cliente (n INTEGER)"));
        QVERIFY(c->has_table(QStringLiteral("Tabela_Cliente")));
        QVERIFY(c->has_table(QStringLiteral("TABELA_CLIENTE")));
        QVERIFY(!c->has_table(QStringLiteral("Outra_Tabela")));
    }

    void unknown_driver_fails_to_open()
    {
        // An unknown driver name makes open throw instead of returning a connection.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Connection::open(QStringLiteral("Driver=NoSuchDriver;Database=x")));
    }
};

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
