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
        for (const auto& [table, columns] : tables)
            for (const QString& column : columns)
                QTest::newRow(qPrintable(table + u'.' + column)) << table << column;
    }

    void sheet_and_rqd_columns_exist()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        auto c = database::create_database(QStringLiteral(":memory:"));
        QCOMPARE(sqlite3_table_column_metadata(sqlite_handle(*c), nullptr, table.toUtf8().constData(),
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
        auto c = database::create_database(QStringLiteral(":memory:"));
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(sqlite_handle(*c),
                                    "SELECT MAX(il.\"unique\") FROM pragma_index_list(?1) il "
                                    "JOIN pragma_index_info(il.name) ii WHERE ii.seqno = 0 AND ii.name = ?2",
                                    -1, &stmt, nullptr),
                 SQLITE_OK);
        const QByteArray t = table.toUtf8();
        const QByteArray col = column.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, col.constData(), -1, SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        const bool indexed = sqlite3_column_type(stmt, 0) != SQLITE_NULL;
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
        c->execute(insert, nullptr, { QStringLiteral("X000000001") });
        QCOMPARE(c->execute(QStringLiteral("SELECT flcr_sequencia FROM Process_Flow_Report")).fields(0).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(insert, nullptr, { QStringLiteral("X000000001") }));
    }

    void rqd_numbers_are_unique()
    {
        auto c = database::create_database(QStringLiteral(":memory:"));
        const QString insert = QStringLiteral(
            "INSERT INTO RQD (rrqd_pkey, rrqd_regi_date, rrqd_docu_numb) VALUES (NEWID(), GETDATE(), ?)");
        c->execute(insert, nullptr, { QStringLiteral("1312261") });
        c->execute(insert, nullptr, { QStringLiteral("1312262") });
        QVERIFY_THROWS_EXCEPTION(platform::Error, c->execute(insert, nullptr, { QStringLiteral("1312261") }));
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM RQD")).fields(0).toInt(), 2);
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
