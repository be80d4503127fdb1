// The embedded schema: migrations, the server's comparison rules on every text column, and
// the demo plant.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/db/values.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace platform::db;

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void collations_follow_the_declared_type()
    {
        const QString ddl = database::with_collations(QStringLiteral("CREATE TABLE T (\n"
                                                                     "  a_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY,\n"
                                                                     "  a_name VARCHAR(50) NOT NULL,\n"
                                                                     "  a_memo VARCHAR(MAX),\n"
                                                                     "  a_date DATETIME,\n"
                                                                     "  a_qty DECIMAL(18,4)\n"
                                                                     ");"));
        QVERIFY(ddl.contains(QStringLiteral("a_pkey UNIQUEIDENTIFIER NOT NULL PRIMARY KEY COLLATE TSQL_GUID,")));
        QVERIFY(ddl.contains(QStringLiteral("a_name VARCHAR(50) NOT NULL COLLATE TSQL_TEXT,")));
        QVERIFY(ddl.contains(QStringLiteral("a_memo VARCHAR COLLATE TSQL_TEXT,")));
        QVERIFY(ddl.contains(QStringLiteral("a_date DATETIME COLLATE TSQL_DATETIME,")));
        QVERIFY(ddl.contains(QStringLiteral("a_qty DECIMAL(18,4)\n")));
    }

    void every_text_column_compares_as_the_server_does()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        QCOMPARE(database::stored_version(*c), database::schema_version());
        sqlite3* db = sqlite_handle(*c);
        Recordset tables = c->execute(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
        QVERIFY(tables.record_count() > 10);
        int checked = 0;
        for (; !tables.eof(); tables.move_next()) {
            const QByteArray table = tables.fields(0).toString().toUtf8();
            Recordset columns = c->execute(
                QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(QString::fromUtf8(table)));
            for (; !columns.eof(); columns.move_next()) {
                const QString type = columns.fields(1).toString().toUpper();
                const char* expected = nullptr;
                if (type.startsWith(QStringLiteral("UNIQUEIDENTIFIER")))
                    expected = kGuidCollation;
                else if (type.contains(QStringLiteral("DATE")))
                    expected = kDateTimeCollation;
                else if (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("TEXT")))
                    expected = kTextCollation;
                if (!expected)
                    continue;
                const QByteArray column = columns.fields(0).toString().toUtf8();
                const char* collation = nullptr;
                QCOMPARE(sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), nullptr,
                                                       &collation, nullptr, nullptr, nullptr),
                         SQLITE_OK);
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
        database::create_database(path).reset();
        auto c = open_embedded(path, EmbeddedOpen::Existing);
        database::upgrade(*c);
        QCOMPARE(database::stored_version(*c), database::schema_version());
        c->execute(QStringLiteral("UPDATE KYX_Schema_Version SET schv_version = schv_version + 1"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, database::upgrade(*c));
    }

    void demo_plant_loads()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        database::load_demo_data(*c);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM Process_Flow_Report")).fields(0).toInt() > 0);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM Employee")).fields(0).toInt() > 0);
        QVERIFY(c->execute(QStringLiteral("SELECT COUNT(*) FROM KYX_Setting")).fields(0).toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
