// The shared SQL procedures: lookups, settings, the nested transaction and the server clock.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace mod_Coletor;
using platform::db::is_null;

// Each test gets a fresh SharedDatabase and an Item table with two rows: A1 (name Alfa, qty 1) and
// B'2 (name NULL, qty 2). Counts of 2 and 3 below mean these rows alone or these plus one insert.
// The transaction tests check module globals such as giTransacao_Nivel and gbTransacao_Aberta that
// the procedures update.
class TestModColetor : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void make_item_table()
    {
        db->exec(database::with_collations(QStringLiteral("CREATE TABLE Item (\n"
                                                          "  item_pkey UNIQUEIDENTIFIER,\n"
                                                          "  item_code VARCHAR(20),\n"
                                                          "  item_name VARCHAR(50),\n"
                                                          "  item_qty DECIMAL(18,4)\n"
                                                          ")")));
        db->exec(QStringLiteral("INSERT INTO Item VALUES ('{11111111-2222-3333-4444-555555555555}', 'A1', 'Alfa', 1)"));
        // The doubled apostrophe stores the code as B'2, which the lookup tests use as a key that
        // holds a quote.
        db->exec(QStringLiteral("INSERT INTO Item VALUES ('{11111111-2222-3333-4444-666666666666}', 'B''2', NULL, 2)"));
    }

    int count_items() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(); }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        make_item_table();
    }
    void cleanup() { db.reset(); }

    void start_up_values()
    {
        QCOMPARE(gsEnte, QStringLiteral("01"));
        QCOMPARE(gsSite, QStringLiteral("001"));
        // The five rights fields, joined in this order, are expected to spell "HIEDP".
        QCOMPARE(gDireitos.Habilitado + gDireitos.Inclusao + gDireitos.Edicao + gDireitos.Exclusao
                     + gDireitos.Impressao,
                 QStringLiteral("HIEDP"));
        QCOMPARE(gdCor_Vermelho_Claro, double(0xE3E7FF));
        QCOMPARE(gdCor_Azul_Escuro, double(0xC00000));
        QVERIFY(gsFilial.isEmpty() && gsUF_Empresa.isEmpty() && gsBuild.isEmpty() && gsModulo.isEmpty());
    }

    void executar_sql_remembers_only_statements_that_ran()
    {
        Executar_SQL(QStringLiteral("UPDATE Item SET item_qty = 3 WHERE item_code = 'A1'"), nullptr,
                     adExecuteNoRecords);
        // gsUltimo_SQL holds the last statement that ran. The update of the missing table Nada
        // raises and leaves it unchanged.
        QCOMPARE(gsUltimo_SQL, QStringLiteral("UPDATE Item SET item_qty = 3 WHERE item_code = 'A1'"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Executar_SQL(QStringLiteral("UPDATE Nada SET x = 1")));
        QCOMPARE(gsUltimo_SQL, QStringLiteral("UPDATE Item SET item_qty = 3 WHERE item_code = 'A1'"));
        QVERIFY(Executar_Comando(QStringLiteral("UPDATE Item SET item_qty = 4")));
        // The test expects Executar_Comando to return false when its WHERE matches no row, as with
        // item_code 'none', and true when rows are updated.
        QVERIFY(!Executar_Comando(QStringLiteral("UPDATE Item SET item_qty = 4 WHERE item_code = 'none'")));
    }

    void abrir_recordset_builds_the_statement()
    {
        Recordset rs;
        // The column, table, empty condition and tail are expected to combine into a select that
        // returns both items in item_code order, with A1 first.
        QVERIFY(Abrir_Recordset(rs, QStringLiteral("item_code"), QStringLiteral("Item"), QString(),
                                QStringLiteral("ORDER BY item_code")));
        QCOMPARE(rs.record_count(), 2);
        QCOMPARE(rs.fields(0).toString(), QStringLiteral("A1"));
        // A condition that matches nothing makes the call return false, yet the recordset stays
        // open and sits at eof.
        QVERIFY(
            !Abrir_Recordset(rs, QStringLiteral("item_code"), QStringLiteral("Item"), QStringLiteral("item_qty > 5")));
        QVERIFY(rs.is_open());
        QVERIFY(rs.eof());
    }

    void buscar_campo_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("found") << "item_code" << QVariant(QStringLiteral("A1")) << QString() << true
                               << QVariant(QStringLiteral("Alfa"));
        // 'a1  ' finds A1, so the comparison ignores case and trailing blanks.
        QTest::newRow("case and trailing blanks ignored")
            << "item_code" << QVariant(QStringLiteral("a1  ")) << QString() << true << QVariant(QStringLiteral("Alfa"));
        // The B'2 row is found, but its item_name is NULL, so the result is Empty.
        QTest::newRow("apostrophe in the key")
            << "item_code" << QVariant(QStringLiteral("B'2")) << QString() << true << QVariant();
        QTest::newRow("no row is Empty") << "item_code" << QVariant(QStringLiteral("Z9")) << QString() << true
                                         << QVariant();
        QTest::newRow("GUID without braces, lower case")
            << "item_pkey" << QVariant(QStringLiteral("11111111-2222-3333-4444-555555555555")) << QString() << true
            << QVariant(QStringLiteral("Alfa"));
        QTest::newRow("number unquoted") << "item_qty" << QVariant(1) << QString() << false
                                         << QVariant(QStringLiteral("Alfa"));
        // A blank column and key are expected to leave out the key condition. The tail then sorts
        // descending, putting B'2 first, and its NULL name yields Empty.
        QTest::newRow("empty key reads the first row with the tail")
            << "  " << QVariant(QStringLiteral(" ")) << QStringLiteral("ORDER BY item_code DESC") << true << QVariant();
        // A1 has qty 1, so the tail AND item_qty = 2 rules out the only row the key finds.
        QTest::newRow("tail condition") << "item_code" << QVariant(QStringLiteral("A1"))
                                        << QStringLiteral("AND item_qty = 2") << true << QVariant();
    }

    void buscar_campo()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, key);
        QFETCH(QString, tail);
        QFETCH(bool, quote);
        QFETCH(QVariant, expected);
        const QVariant value
            = Buscar_Campo(QStringLiteral("item_name"), QStringLiteral("Item"), column, key, tail, nullptr, quote);
        // NULL found and nothing found are both Empty.
        QVERIFY(!is_null(value));
        QCOMPARE(value.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(value.toString(), expected.toString());
    }

    void buscar_campo_keeps_the_key_out_of_the_statement()
    {
        const QString hostile = QStringLiteral("x' OR '1'='1");
        // The hostile key must match no row, not every row.
        QVERIFY(!Buscar_Campo(QStringLiteral("item_name"), QStringLiteral("Item"), QStringLiteral("item_code"), hostile)
                     .isValid());
        QVERIFY(!Buscar_Campo(QStringLiteral("item_name"), QStringLiteral("Item"), QStringLiteral("item_code"),
                              QStringLiteral("B'2"), QStringLiteral("AND item_name IS NULL"))
                     .isValid());
        // Reading item_qty for B'2 gives 2, which shows an apostrophe key still finds exactly its
        // row.
        QCOMPARE(Buscar_Campo(QStringLiteral("item_qty"), QStringLiteral("Item"), QStringLiteral("item_code"),
                              QStringLiteral("B'2"))
                     .toInt(),
                 2);
    }

    void ler_setting_data()
    {
        QTest::addColumn<QString>("site_sql");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("expected");
        // For every row the stored value is '  /srv/relatorios ' and the expected one is trimmed.
        // Keys match whatever their case. With no site asked, a NULL, empty or blank site all
        // count as global, while a row for site 002 is found only when 002 is asked.
        QTest::newRow("site NULL") << "NULL"
                                   << "report_directory" << QString() << "/srv/relatorios";
        QTest::newRow("site empty") << "''"
                                    << "Report_Directory" << QString() << "/srv/relatorios";
        QTest::newRow("site blanks") << "'   '"
                                     << "REPORT_DIRECTORY" << QString() << "/srv/relatorios";
        QTest::newRow("other site only") << "'002'"
                                         << "REPORT_DIRECTORY" << QString() << QString();
        QTest::newRow("asked site") << "'002'"
                                    << "REPORT_DIRECTORY"
                                    << "002"
                                    << "/srv/relatorios";
        QTest::newRow("missing key") << "NULL"
                                     << "NAO_EXISTE" << QString() << QString();
    }

    void ler_setting()
    {
        QFETCH(QString, site_sql);
        QFETCH(QString, key);
        QFETCH(QString, site);
        QFETCH(QString, expected);
        db->exec(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu, sett_type) "
                                "VALUES ('REPORT_DIRECTORY', %1, '  /srv/relatorios ', 'S')")
                     .arg(site_sql));
        QCOMPARE(Ler_Setting(key, nullptr, site), expected);
    }

    void ler_setting_null_value_is_empty()
    {
        db->exec(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu) VALUES ('X', NULL, NULL)"));
        // A NULL sett_valu reads as an empty string, and the lowercase key 'x' still finds 'X'.
        QCOMPARE(Ler_Setting(QStringLiteral("x")), QString());
    }

    void nested_transaction_data()
    {
        // Actions 0 begin, 1 commit, 2 roll back; the insert happens after the first begin.
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<QList<int>>("depths");
        QTest::addColumn<int>("rows");
        // Worked rows: begin, begin, commit, commit moves the depth 1, 2, 1, 0 and keeps the
        // insert, giving 3. An inner commit only lowers the depth, so an outer roll-back after it
        // drops the insert and leaves 2. With a single commit or roll-back and nothing open, the
        // insert runs outside any transaction and lands, giving 3.
        QTest::newRow("begin begin commit commit") << QList<int> { 0, 0, 1, 1 } << QList<int> { 1, 2, 1, 0 } << 3;
        QTest::newRow("single level roll back") << QList<int> { 0, 2 } << QList<int> { 1, 0 } << 2;
        QTest::newRow("commit with nothing open") << QList<int> { 1 } << QList<int> { 0 } << 3;
        QTest::newRow("roll back with nothing open") << QList<int> { 2 } << QList<int> { 0 } << 3;
        QTest::newRow("outer roll back after inner commit")
            << QList<int> { 0, 0, 1, 2 } << QList<int> { 1, 2, 1, 0 } << 2;
    }

    void nested_transaction()
    {
        QFETCH(QList<int>, actions);
        QFETCH(QList<int>, depths);
        QFETCH(int, rows);
        for (int i = 0; i < actions.size(); ++i) {
            Controlar_Transacao(actions[i], QStringLiteral("tst"), QString());
            // The insert runs right after the first action when that action is a begin. For
            // one-action rows it runs after that action.
            if (i == 0 && actions[i] == 0)
                Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
            if (actions.size() == 1)
                Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
            QCOMPARE(int(giTransacao_Nivel), depths[i]);
            QCOMPARE(gbTransacao_Aberta, depths[i] > 0);
        }
        QVERIFY(!db->connection().in_transaction());
        QCOMPARE(count_items(), rows);
    }

    void transacao_ignores_unknown_actions()
    {
        // The unknown action 7 leaves the depth at 0. Actions 0 and 1 begin and commit on the
        // connection itself.
        Transacao(7);
        QCOMPARE(int(giTransacao_Nivel), 0);
        Transacao(0);
        QVERIFY(db->connection().in_transaction());
        Transacao(1);
        QVERIFY(!db->connection().in_transaction());
    }

    // begin, begin, roll back, commit: the depth follows the nesting rules (0 at the end), but
    // what the outer level writes after the inner roll-back never lands, and its commit fails.
    void inner_roll_back_stops_the_rest_of_the_operation()
    {
        Controlar_Transacao(0);
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
        Controlar_Transacao(0);
        Controlar_Transacao(2);
        // The depth is already 0 here, yet the module still treats the operation as lost. That is
        // why the later writes are refused and why the commit raises and only then ends it.
        QCOMPARE(int(giTransacao_Nivel), 0);
        // The caller ignores the failure and goes on writing: refused, not auto-committed.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('D4')")));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Executar_Comando(QStringLiteral("DELETE FROM Item")));
        // Reads keep working.
        QCOMPARE(count_items(), 2);
        try {
            Controlar_Transacao(1);
            QFAIL("the outermost commit must report the lost operation");
        } catch (const platform::Error& e) {
            QCOMPARE(e.source(), QStringLiteral("mod_Coletor.Controlar_Transacao()"));
        }
        QCOMPARE(int(giTransacao_Nivel), 0);
        QCOMPARE(count_items(), 2);
        // The next operation runs normally.
        Controlar_Transacao(0);
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('E5')"));
        Controlar_Transacao(1);
        QCOMPARE(count_items(), 3);
    }

    void outer_roll_back_clears_the_lost_operation()
    {
        Controlar_Transacao(0);
        Controlar_Transacao(0);
        Controlar_Transacao(0);
        Controlar_Transacao(2); // innermost fails
        Controlar_Transacao(1); // middle level ignores it
        // The outer roll-back ends the lost operation, so the following insert runs outside any
        // transaction and is expected to land, giving 3 rows.
        Controlar_Transacao(2); // outermost handles the failure
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('F6')"));
        QCOMPARE(count_items(), 3);
    }

    void deeper_levels_after_the_roll_back_are_counted()
    {
        Controlar_Transacao(0);
        Controlar_Transacao(0);
        Controlar_Transacao(2);
        // After the inner roll-back, this begin and commit pair counts as one deeper level and
        // does not end the operation, so the next commit is still the outermost one.
        Controlar_Transacao(0); // a component of the outer operation begins and commits
        Controlar_Transacao(1);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Controlar_Transacao(1)); // the outermost level ends here
    }

    // begin, write, begin, roll back, begin, write, roll back: the second inner roll-back ends
    // only its own level, so the outer level still cannot write and its commit still raises.
    void sibling_roll_back_keeps_the_operation_undone()
    {
        Controlar_Transacao(TRANSACAO_INICIAR);
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
        Controlar_Transacao(TRANSACAO_INICIAR);
        Controlar_Transacao(TRANSACAO_DESFAZER);
        Controlar_Transacao(TRANSACAO_INICIAR);
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('D4')")));
        Controlar_Transacao(TRANSACAO_DESFAZER);
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('E5')")));
        // The commit raises but still ends the operation: the depth is 0, the flag is cleared and
        // the connection has nothing open.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Controlar_Transacao(TRANSACAO_CONFIRMAR));
        QCOMPARE(int(giTransacao_Nivel), 0);
        QVERIFY(!gbTransacao_Aberta);
        QVERIFY(!db->connection().in_transaction());
        QCOMPARE(count_items(), 2);
        // The operation has ended: the next one writes.
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('F6')"));
        QCOMPARE(count_items(), 3);
    }

    // A failure reaches the screen's handler after the inner roll-back already put the flags
    // at 0: the handler ends whatever is open and the operator's next write goes through.
    void screen_handler_ends_whatever_is_open_data()
    {
        QTest::addColumn<QList<int>>("actions");
        QTest::newRow("after an inner roll-back") << QList<int> { 0, 0, 2 };
        QTest::newRow("levels still open") << QList<int> { 0, 0 };
        QTest::newRow("nothing open") << QList<int> {};
    }

    void screen_handler_ends_whatever_is_open()
    {
        QFETCH(QList<int>, actions);
        for (int action : actions) {
            // The C3 insert happens only right after the first begin, at depth 1, so every row
            // expects encerrar_transacoes to discard it and leave 2 rows.
            Controlar_Transacao(action);
            if (action == TRANSACAO_INICIAR && giTransacao_Nivel == 1)
                Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
        }
        encerrar_transacoes();
        QCOMPARE(int(giTransacao_Nivel), 0);
        QVERIFY(!gbTransacao_Aberta);
        QVERIFY(!db->connection().in_transaction());
        QCOMPARE(count_items(), 2);
        Controlar_Transacao(TRANSACAO_INICIAR);
        Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('D4')"));
        Controlar_Transacao(TRANSACAO_CONFIRMAR);
        QCOMPARE(count_items(), 3);
    }

    // New code holds a level for a block: it joins the shared operation, and leaving the block
    // without commit() rolls the whole operation back.
    void transaction_guard_joins_the_shared_operation()
    {
        {
            // Used alone, the guard writes and commits on the shared connection, giving 3 rows.
            platform::db::TransactionGuard nivel(db->connection());
            Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('C3')"));
            nivel.commit();
        }
        QCOMPARE(count_items(), 3);
        Controlar_Transacao(TRANSACAO_INICIAR);
        try {
            // Inside an operation opened with Controlar_Transacao, leaving by the throw without
            // commit() is expected to roll back the whole operation: D4 is lost, later writes are
            // refused and the outer commit raises.
            platform::db::TransactionGuard nivel(db->connection());
            Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('D4')"));
            throw platform::Error(-1, QStringLiteral("tst"), QStringLiteral("falha"));
        } catch (const platform::Error&) {
        }
        QVERIFY(!db->connection().in_transaction());
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('E5')")));
        QVERIFY_THROWS_EXCEPTION(platform::Error, Controlar_Transacao(TRANSACAO_CONFIRMAR));
        QCOMPARE(count_items(), 3);
    }

    void half_written_operation_rolls_back_when_a_statement_fails()
    {
        // fail_statement(3) is set up so the third statement fails, as the QFAIL message expects.
        // The catch then rolls back with Transacao(2).
        db->fail_statement(3);
        try {
            Transacao(0);
            Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('G7')"));
            Executar_SQL(QStringLiteral("UPDATE Item SET item_qty = item_qty + 1"));
            Executar_SQL(QStringLiteral("INSERT INTO Item (item_code) VALUES ('H8')"));
            Transacao(1);
            QFAIL("the third statement should fail");
        } catch (const platform::Error&) {
            Transacao(2);
        }
        QCOMPARE(count_items(), 2);
        // Neither insert nor the update landed: 2 rows, and qty still sums to 1 + 2 = 3.
        QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(item_qty) FROM Item")).toDouble(), 3.0);
    }

    void data_hora_servidor_reads_the_server_clock()
    {
        // With the clock fixed at 23:59:58.700, the time out-parameter should come back as
        // 23:59:58, with the milliseconds dropped.
        platform::db::Clock::set_fixed(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 700)));
        QDate day;
        QTime time;
        const QDateTime now = Data_Hora_Servidor(&day, &time);
        QCOMPARE(day, QDate(2026, 12, 31));
        QCOMPARE(time, QTime(23, 59, 58));
        QCOMPARE(now.date(), QDate(2026, 12, 31));
        QVERIFY(gsUltimo_SQL.isEmpty());
    }

    void reservar_codigo_does_nothing()
    {
        // The test expects Reservar_Codigo to return false and make no change that it checks.
        QVERIFY(!Reservar_Codigo(QStringLiteral("OS"), QStringLiteral("1"), gsSite));
    }
};

QTEST_GUILESS_MAIN(TestModColetor)
#include "tst_mod_coletor.moc"
