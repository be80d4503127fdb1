// The services and general costs of a production order: numbered 1..n per order, read back,
// deleted with the order's list renumbered, and nothing without an order.
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "production/Cls_OP.h"
#include "production/mod_OP_Sequencia.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"

#include <QtTest>
#include <functional>

using namespace producao_teste;

namespace {

// One of the order's two lists, worked through the order object.
struct Lista
{
    // Table holding the list's rows.
    QString tabela;
    // Primary-key column; its first five characters ("prse_" or "prgc_") prefix the other columns
    // that linha fills.
    QString chave;
    // Column linking a row to its production order.
    QString ordem;
    // Per-order number column that the tests expect to run 1..n.
    QString sequencia;
    // Column whose value numeros and ler report for each row.
    QString texto;
    // Adds a row through the loaded Cls_OP: text, date, hours and value.
    std::function<bool(Cls_OP&, const QString&, const QDateTime&, double, double)> adicionar;
    std::function<qint32(Cls_OP&)> contar;
    std::function<bool(Cls_OP&, qint32)> excluir;
    // What get_ reads for a number: the text column, or empty when the record is not loaded.
    std::function<QString(Cls_OP&, qint32)> ler;
};

// 0 selects services; any other value selects general costs.
Lista lista(int qual)
{
    if (qual == 0)
        return { u"production_order_service"_s,
                 u"prse_pkey"_s,
                 u"prse_pror_fkey"_s,
                 u"prse_sequ"_s,
                 u"prse_tecn_fkey"_s,
                 [](Cls_OP& op, const QString& t, const QDateTime& d, double h, double v) {
                     return op.Add_Service(t, d, h, v);
                 },
                 [](Cls_OP& op) { return op.Count_Service(); },
                 [](Cls_OP& op, qint32 n) { return op.Delete_Service(n); },
                 [](Cls_OP& op, qint32 n) {
                     // get_Service returns a record with an empty key when no row has that number,
                     // which is turned into an empty string here.
                     const Cls_OP_Service s = op.get_Service(n);
                     return s.prse_pkey().isEmpty() ? QString() : s.Tecnico_Pkey();
                 } };
    return { u"production_general_cust"_s,
             u"prgc_pkey"_s,
             u"prgc_pror_fkey"_s,
             u"prgc_sequ"_s,
             u"prgc_desc"_s,
             [](Cls_OP& op, const QString& t, const QDateTime& d, double h, double v) {
                 return op.Add_Cust(t, d, h, v);
             },
             [](Cls_OP& op) { return op.Count_Cust(); },
             [](Cls_OP& op, qint32 n) { return op.Delete_Cust(n); },
             [](Cls_OP& op, qint32 n) {
                 const Cls_OP_General_Cust c = op.get_Cust(n);
                 return c.prgc_pkey().isEmpty() ? QString() : c.Descricao();
             } };
}

// Makes each data-driven test run once per list.
void listas_data()
{
    QTest::addColumn<int>("qual");
    QTest::newRow("services") << 0;
    QTest::newRow("general costs") << 1;
}

// Passed as the date the work was done; read back as Data_Execucao or Data_Ocorrencia.
const QDateTime kExecucao { QDate(2026, 3, 9), QTime(14, 30) };
// The workstation clock is pinned to this value in init, so the emission date read back must equal
// it.
const QDateTime kTerminal { QDate(2026, 3, 12), QTime(7, 45, 10) };

} // namespace

class TestServicosOp : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // A row stored as it stands, with its own number.
    void linha(const Lista& l, const QString& ordem, int sequencia, const QString& texto, const QString& horas = u"1"_s)
    {
        // The first arg fills %1–%7, the next fills %8 with the number, and the last fills %9 and
        // %10. For services %6 is "prse_", which gives prse_regi_date, prse_date and so on.
        db->exec(u"INSERT INTO %1 (%2, %3, %4, %5, %6regi_date, %6date, %6hour_qty, %6hour_valu) VALUES "
                 u"(NEWID(), '%7', %8, '%9', '2026-03-01 10:00:00', '2026-03-01 09:00:00', %10, 45.75)"_s
                     .arg(l.tabela, l.chave, l.ordem, l.sequencia, l.texto, l.chave.left(5), ordem)
                     .arg(sequencia)
                     .arg(texto, horas));
    }

    // The order's rows as "number:text", by number.
    QString numeros(const Lista& l, const QString& ordem)
    {
        // For example "1:A1 2:A2 3:A3"; an order with no rows gives an empty result.
        return db->raw_text(u"SELECT GROUP_CONCAT(n, ' ') FROM (SELECT %1 || ':' || %2 AS n FROM %3 WHERE %4 = '%5' "
                            u"ORDER BY %1)"_s.arg(l.sequencia, l.texto, l.tabela, l.ordem, ordem));
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // Each test starts from a fresh planted database with orders OP1 and OP2; OP3 is never
        // created.
        plantar(*db);
        ordem(*db, 1, OP1, 10);
        ordem(*db, 2, OP2, 10);
        platform::db::WorkstationClock::set_fixed(kTerminal);
    }
    void cleanup()
    {
        // The clock is released so that the fixed time does not reach other tests.
        platform::db::WorkstationClock::reset();
        db.reset();
    }

    void numbered_per_order_data() { listas_data(); }
    void numbered_per_order()
    {
        QFETCH(int, qual);
        const Lista l = lista(qual);
        // Another order's rows, numbered as they were when numbers ran over the whole table.
        linha(l, OP3, 40000, u"ANTIGA"_s);
        Cls_OP a;
        a.Load(OP1);
        Cls_OP b;
        b.Load(OP2);
        // Adds to the two orders alternate, yet each order must still be numbered 1, 2, 3 by
        // itself, with no regard to the row numbered 40000.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(l.adicionar(a, u"A%1"_s.arg(i), kExecucao, 1.5, 45.75));
            QVERIFY(l.adicionar(b, u"B%1"_s.arg(i), kExecucao, 2, 10));
        }
        QCOMPARE(numeros(l, OP1), u"1:A1 2:A2 3:A3"_s);
        QCOMPARE(numeros(l, OP2), u"1:B1 2:B2 3:B3"_s);
        QCOMPARE(l.contar(a), 3);
        QCOMPARE(l.ler(a, 2), u"A2"_s);
        QCOMPARE(l.ler(b, 3), u"B3"_s);
        // Number 4 does not exist in OP1, so ler gives an empty string.
        QCOMPARE(l.ler(a, 4), QString());
    }

    void service_read_back_data()
    {
        QTest::addColumn<QString>("horas");
        QTest::addColumn<int>("inteiras");
        // The expected whole hours follow round-half-to-even: 1.5 → 2, 2.5 → 2, 2.4 → 2, and 32767
        // is the largest 16-bit value.
        QTest::newRow("1.5 rounds up to even") << u"1.5"_s << 2;
        QTest::newRow("2.5 rounds down to even") << u"2.5"_s << 2;
        QTest::newRow("2.4") << u"2.4"_s << 2;
        QTest::newRow("32767") << u"32767"_s << 32767;
    }
    void service_read_back()
    {
        QFETCH(QString, horas);
        QFETCH(int, inteiras);
        Cls_OP op;
        op.Load(OP1);
        QVERIFY(op.Add_Service(u"T01"_s, kExecucao, horas.toDouble(), 45.75));
        const Cls_OP_Service s = op.get_Service(1);
        QVERIFY(!s.prse_pkey().isEmpty());
        QCOMPARE(s.Tecnico_Pkey(), u"T01"_s);
        QCOMPARE(s.Data_Emissao(), kTerminal);
        QCOMPARE(s.Data_Execucao(), kExecucao);
        QCOMPARE(int(s.Hora_Qtde()), inteiras);
        QCOMPARE(s.Hora_Valor(), 45.75);
        QCOMPARE(s.Sequencia(), 1);

        Cls_OP_General_Cust c;
        // A service key must not load as a general cost, even though both tables use the same key
        // format.
        QVERIFY(!c.Load(s.prse_pkey())); // a key of the other list
        QVERIFY(op.Add_Cust(u"Frete"_s, kExecucao, horas.toDouble(), 12.5));
        c = op.get_Cust(1);
        QCOMPARE(c.Descricao(), u"Frete"_s);
        QCOMPARE(c.Data_Emissao(), kTerminal);
        QCOMPARE(c.Data_Ocorrencia(), kExecucao);
        QCOMPARE(int(c.Hora_Qtde()), inteiras);
        QCOMPARE(c.Hora_Valor(), 12.5);
    }

    void load_refuses_what_it_cannot_read_data()
    {
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<int>("erro");
        // 32767.5 rounds past 16 bits; the expected error numbers are the ones the loader raises.
        QTest::newRow("hours past 16 bits") << u"prse_hour_qty = 32767.5"_s << 6;
        QTest::newRow("null technician") << u"prse_tecn_fkey = NULL"_s << 94;
        QTest::newRow("null date") << u"prse_date = NULL"_s << 94;
    }
    void load_refuses_what_it_cannot_read()
    {
        QFETCH(QString, mudanca);
        QFETCH(int, erro);
        Cls_OP op;
        op.Load(OP1);
        QVERIFY(op.Add_Service(u"T01"_s, kExecucao, 1, 1));
        const Cls_OP_Service lido = op.get_Service(1);
        // No WHERE clause is needed, because the service added above is the only row.
        db->exec(u"UPDATE production_order_service SET "_s + mudanca);
        // A copy that holds the earlier values, so the test can check that a failed Load does not
        // overwrite them.
        Cls_OP_Service s = lido;
        try {
            s.Load(lido.prse_pkey());
            QFAIL("no error");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), erro);
        }
        QCOMPARE(s.Tecnico_Pkey(), u"T01"_s); // what it held stays
    }

    void delete_renumbers_the_order_data() { listas_data(); }
    void delete_renumbers_the_order()
    {
        QFETCH(int, qual);
        const Lista l = lista(qual);
        // OP1 holds 5, 6 and 7 and OP2 holds 6, which checks that only OP1 is affected by the
        // deletion.
        linha(l, OP1, 5, u"CINCO"_s);
        linha(l, OP1, 6, u"SEIS"_s);
        linha(l, OP1, 7, u"SETE"_s);
        linha(l, OP2, 6, u"OUTRA"_s);
        Cls_OP op;
        op.Load(OP1);
        QCOMPARE(l.ler(op, 1), QString()); // not numbered from 1 until renumbered
        // Deleting number 6 removes "SEIS" and renumbers what is left in OP1 to 1 and 2, keeping
        // its order.
        QVERIFY(l.excluir(op, 6));
        QCOMPARE(numeros(l, OP1), u"1:CINCO 2:SETE"_s);
        QCOMPARE(numeros(l, OP2), u"6:OUTRA"_s);
        QCOMPARE(l.contar(op), 2);
        // The next one follows the renumbered list.
        QVERIFY(l.adicionar(op, u"NOVA"_s, kExecucao, 1, 1));
        QCOMPARE(numeros(l, OP1), u"1:CINCO 2:SETE 3:NOVA"_s);
    }

    void delete_of_no_row_raises_data() { listas_data(); }
    void delete_of_no_row_raises()
    {
        QFETCH(int, qual);
        const Lista l = lista(qual);
        // Numbers 1 and 3, with a gap at 2, so that excluir(2) has no row to delete.
        linha(l, OP1, 1, u"UM"_s);
        linha(l, OP1, 3, u"TRES"_s);
        const QString antes = db->table_text(l.tabela);
        Cls_OP op;
        op.Load(OP1);
        // The failed deletion must throw, leave the table as it was and close every transaction
        // level.
        QVERIFY_THROWS_EXCEPTION(platform::Error, l.excluir(op, 2));
        QCOMPARE(db->table_text(l.tabela), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));

        Cls_OP_Service s;
        Cls_OP_General_Cust c;
        if (qual == 0) {
            // An empty key is refused with false, while an unknown key throws.
            QVERIFY(!s.Delete(QString()));
            QVERIFY_THROWS_EXCEPTION(platform::Error, s.Delete(u"{99999999-0000-4000-8000-000000000001}"_s));
        } else {
            QVERIFY(!c.Delete(u"  "_s));
            QVERIFY_THROWS_EXCEPTION(platform::Error, c.Delete(u"{99999999-0000-4000-8000-000000000001}"_s));
        }
        QCOMPARE(db->table_text(l.tabela), antes);
    }

    void without_an_order_nothing_data() { listas_data(); }
    void without_an_order_nothing()
    {
        QFETCH(int, qual);
        const Lista l = lista(qual);
        linha(l, OP1, 1, u"UM"_s);
        const QString antes = db->table_text(l.tabela);
        // Both an empty key and the uncreated OP3 leave Cls_OP unloaded; all four operations must
        // do nothing.
        for (const QString& chave : { QString(), OP3 }) {
            Cls_OP op;
            op.Load(chave); // nothing loaded
            QVERIFY(!l.adicionar(op, u"X"_s, kExecucao, 1, 1));
            QCOMPARE(l.contar(op), 0);
            QCOMPARE(l.ler(op, 1), QString());
            QVERIFY(!l.excluir(op, 1));
        }
        QCOMPARE(db->table_text(l.tabela), antes);
    }

    void renumber_keeps_the_order_data() { listas_data(); }
    void renumber_keeps_the_order()
    {
        QFETCH(int, qual);
        const Lista l = lista(qual);
        // Inserted out of order (7, 1, 3); renumbering follows the old numbers, giving 1:UM 2:TRES
        // 3:SETE.
        linha(l, OP1, 7, u"SETE"_s);
        linha(l, OP1, 1, u"UM"_s);
        linha(l, OP1, 3, u"TRES"_s);
        linha(l, OP2, 9, u"OUTRA"_s);
        mod_OP::Renumerar_Sequencia(l.sequencia, l.tabela, l.ordem, OP1);
        QCOMPARE(numeros(l, OP1), u"1:UM 2:TRES 3:SETE"_s);
        QCOMPARE(numeros(l, OP2), u"9:OUTRA"_s);

        // A blank key renumbers nothing (it is not "every order").
        mod_OP::Renumerar_Sequencia(l.sequencia, l.tabela, l.ordem, u" "_s);
        QCOMPARE(numeros(l, OP2), u"9:OUTRA"_s);
    }

    void renumber_takes_only_known_names_data()
    {
        QTest::addColumn<QString>("sequencia");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("chave");
        // Each row combines names that do not belong together, or leaves one empty; every case
        // must throw before touching the table.
        QTest::newRow("other table") << u"prom_id"_s << u"Production_Order_Moviment"_s << u"prom_pror_fkey"_s;
        QTest::newRow("injected order column")
            << u"prse_sequ"_s << u"production_order_service"_s << u"prse_pror_fkey = prse_pror_fkey OR 1"_s;
        QTest::newRow("columns of the other list")
            << u"prgc_sequ"_s << u"production_order_service"_s << u"prse_pror_fkey"_s;
        QTest::newRow("no order column") << u"prse_sequ"_s << u"production_order_service"_s << QString();
    }
    void renumber_takes_only_known_names()
    {
        QFETCH(QString, sequencia);
        QFETCH(QString, tabela);
        QFETCH(QString, chave);
        linha(lista(0), OP1, 7, u"SETE"_s);
        const QString antes = db->table_text(u"production_order_service"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, mod_OP::Renumerar_Sequencia(sequencia, tabela, chave, OP1));
        QCOMPARE(db->table_text(u"production_order_service"_s), antes);
    }

    // On the server the number and the renumbering are read under the write lock, inside the
    // level that writes (the embedded file takes its lock at the level's begin).
    void reads_under_the_write_lock()
    {
        Cls_OP op;
        op.Load(OP1);
        // Records the statements sent on the shared connection from here on.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(op.Add_Service(u"T01"_s, kExecucao, 1, 1));
        QVERIFY(op.Add_Service(u"T02"_s, kExecucao, 1, 1));
        QVERIFY(op.Delete_Service(1));
        // Each of the two adds reads the highest number once, under UPDLOCK and HOLDLOCK.
        QCOMPARE(testsupport::comandos_com(gravadora, u"max("_s),
                 QStringList(2,
                             u"[T] select max(prse_sequ) as ultimo from production_order_service WITH (UPDLOCK, "
                             u"HOLDLOCK) where prse_pror_fkey = ?"_s));
        // The single deletion reads the order's rows once to renumber them, ordered by number and
        // then by key.
        QCOMPARE(testsupport::comandos_com(gravadora, u"order by"_s),
                 QStringList { u"[T] select prse_pkey, prse_sequ from production_order_service WITH (UPDLOCK, "
                               u"HOLDLOCK) where prse_pror_fkey = ? order by prse_sequ, prse_pkey"_s });
        // T01 (number 1) was deleted, so T02 is renumbered from 2 to 1.
        QCOMPARE(numeros(lista(0), OP1), u"1:T02"_s);
    }

    // A failure at any statement of a deletion leaves the list as it was: the row deleted and
    // the renumbering are one change.
    void delete_fails_whole()
    {
        const Lista l = lista(0);
        linha(l, OP1, 1, u"UM"_s);
        linha(l, OP1, 2, u"DOIS"_s);
        linha(l, OP1, 3, u"TRES"_s);
        const QString antes = db->table_text(l.tabela);
        // Statement n is made to fail on each pass. Every failure must leave the table untouched,
        // and the first pass that completes shows that the deletion ran past statement n − 1.
        for (int n = 1;; ++n) {
            // A bound of 20 stops the loop if the deletion keeps failing.
            QVERIFY2(n < 20, "never completed");
            db->fail_statement(n);
            try {
                Cls_OP op;
                op.Load(OP1);
                op.Delete_Service(2);
            } catch (const std::exception&) {
                // Closes any transaction level the exception left open, so the next pass starts at
                // level 0.
                mod_Coletor::encerrar_transacoes();
                QCOMPARE(db->table_text(l.tabela), antes);
                continue;
            }
            // The deletion must have run at least four statements, each of which was failed on an
            // earlier pass and rolled back.
            QVERIFY(n > 4);
            break;
        }
        // Once it completes, DOIS is gone and TRES has moved from 3 to 2.
        QCOMPARE(numeros(l, OP1), u"1:UM 2:TRES"_s);
    }
};

QTEST_GUILESS_MAIN(TestServicosOp)

#include "tst_servicos_op.moc"
