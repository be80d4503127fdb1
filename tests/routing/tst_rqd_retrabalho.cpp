// The rework dispositions of an RQD: the rework order of a finished product with its batch and
// sheet copy, and the rework sequence of a component inside its batch.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "routing/Cls_RQD.h"
#include "routing/RQD_Registro.h"
#include "tests/routing/rqd_retrabalho_fixture.h"
#include "tests/support/Terminais.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace rqd_retrabalho_fixture;

namespace {

// When this variable holds a file path, main runs the process as a terminal child on that file
// instead of running the tests.
constexpr const char* kTerminal = "TST_RQD_RETRABALHO_TERMINAL";

// The same fixed clock is used by init and by each terminal child, so times written in both match.
const QDateTime kAgora(QDate(2026, 12, 13), QTime(10, 15, 30));
// Inserts an RQD on batch kLote. The default quantity 2.009 has thousandths, which later checks
// expect to find unchanged in the order and its dependency.
void rqd(platform::db::Connection& c, const QString& numero, const QString& chave = kRQD,
         const QString& produto = u"PA1"_s, double qtde = 2.009)
{
    executar(c,
             u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, rrqd_docu_numb, "
             u"rrqd_regi_date) VALUES (?, ?, ?, ?, ?, '2026-12-13 10:00:00')"_s,
             { chave, kLote, produto, qtde, numero });
}

// lote_gerado keeps "(nenhum)" when the disposition writes no batch, which the unknown-RQD test
// relies on.
struct Retrabalho
{
    QString lote_gerado = u"(nenhum)"_s;
};

// The screen's call for a rework order of the finished product.
Retrabalho dispor_op(QString chave, QStringList atividades, QString memo = u"MEMO ORIGEM"_s, bool ficha = true)
{
    // The entry, exit, material and WIP choices are fixed, and pa is left empty. Only the RQD key,
    // activities, memo and sheet flag vary between tests.
    QString entrada = u"E01"_s, saida = u"S01"_s, mp = u"MP01"_s, pa = QString(), wip = u"WIP01"_s;
    QString classificacao, lote_previsto, poty, norma = u"NBR 1"_s;
    QDateTime previsao(QDate(2026, 12, 20), QTime(0, 0));
    Retrabalho r;
    Cls_RQD().Efetuar_Disposicao_OP_Retrabalho(chave, entrada, saida, mp, pa, wip, classificacao, ficha, atividades,
                                               lote_previsto, poty, memo, previsao, norma, r.lote_gerado);
    return r;
}

// sequencia starts at -99, so a call that never sets it shows up in the comparisons instead of
// passing as 0.
qint16 dispor_sequencia(QString chave, QStringList atividades, QString divergente, QString convergente,
                        QString produto = u"C1"_s, QString lote = kLote)
{
    qint16 sequencia = -99;
    Cls_RQD().Efetuar_Disposicao_OP_Retrabalho_Sequencia(chave, atividades, produto, lote, sequencia, divergente,
                                                         convergente);
    return sequencia;
}

// The helper's part: one terminal records and disposes of 6 RQDs on the file, alternating the
// rework order of the finished product and a rework sequence of the component.
int dispor_no_arquivo(const QString& arquivo)
{
    // The terminal sets its own clock and a computer name carrying its process id, so the two
    // children differ. It then waits for the start file the main test creates once both are
    // running, which makes them race on the same batch.
    return testsupport::trabalhar_como_terminal(arquivo, [&] {
        platform::db::Clock::set_fixed(kAgora);
        mod_Coletor::gsComp_Name = u"TERMINAL-%1"_s.arg(QCoreApplication::applicationPid());
        testsupport::esperar_largada(arquivo + u".largada"_s);
        const QString partida = u"{0D000000-0000-4000-8000-000000000001}"_s;
        // Even turns record a PA1 RQD and dispose of it as a rework order. Odd turns record a C1
        // RQD and dispose of it as a rework sequence. Each turn commits its own transaction level,
        // so recording and disposing stand or fall together.
        for (int i = 0; i < 6; ++i) {
            mod_Coletor::NivelTransacao nivel(u"terminal"_s);
            rqd_registro::Entradas_RQD e;
            e.sProd_Pkey = i % 2 ? u"C1"_s : u"PA1"_s;
            e.dQtde = 1;
            e.sNcon_Pkey = u"NC01"_s;
            e.Prom_Pkey = kLote;
            e.empl_pkey = u"E001"_s;
            QString chave;
            rqd_registro::Gravar_RQD(e, chave, false);
            if (i % 2)
                dispor_sequencia(chave, { kRetA, kRetB }, partida, partida);
            else
                dispor_op(chave, { kRetA });
            nivel.commit();
        }
    });
}

} // namespace

class TestRQDRetrabalho : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    platform::db::Connection& c() { return db->connection(); }
    // Returns the first column of the first row the query yields.
    QVariant valor(const QString& sql, const QVariantList& params = {})
    {
        return c().execute(sql, nullptr, params).fields(0);
    }
    // The rows of a batch's sheet, one text each, in position order.
    QStringList ficha(const QString& lote, const QString& onde = {})
    {
        QStringList linhas;
        auto rs = c().execute(
            u"SELECT f.flcr_order, f.flcr_oper_code, o.oper_desc, f.flcr_ouqu_fkey, f.flcr_prod_fkey, "
            u"f.flcr_tempo_padrao, ISNULL(f.flcr_prfl_fkey, 'NULL'), f.flcr_sequencia FROM Process_Flow_Report f "
            u"INNER JOIN Operations_and_Activities o ON o.oper_pkey = f.flcr_oper_fkey WHERE f.flcr_prom_fkey = ? "_s
                + onde + u" ORDER BY f.flcr_sequencia, f.flcr_order, o.oper_desc"_s,
            nullptr, { lote });
        for (; !rs.eof(); rs.move_next()) {
            QStringList campos;
            for (int i = 0; i < rs.field_count(); ++i)
                campos << rs.fields(i).toString();
            linhas << campos.join(u'|');
        }
        return linhas;
    }
    // Every table the dispositions write, counted.
    QString retrato()
    {
        QStringList contagens;
        for (const QString& t : { u"RQD"_s, u"Lote"_s, u"Production_Order"_s, u"Production_Order_Dependency"_s,
                                  u"Production_Order_Moviment"_s, u"Production_Order_Moviment_History"_s,
                                  u"Production_Order_Moviment_Itens"_s, u"Process_Flow_Report"_s, u"RQD_Disposicao"_s,
                                  u"Security_Events"_s })
            contagens << t + u"="_s + valor(u"SELECT COUNT(*) FROM "_s + t).toString();
        return contagens.join(u' ');
    }
    void origem_copiavel()
    {
        // Positions 1..5 across the main route and a rework sequence; the cut's time has three
        // decimals and a route link.
        linha(c(), 1, kSolda, u"EQ2"_s, 1);
        linha(c(), 2, kLimpeza, u"EQ1"_s, 2);
        linha(c(), 3, kCorte, u"EQ1"_s, 3, 0, 1.239, u" PF1 "_s);
        linha(c(), 4, kAntigo, u"EQ1"_s, 4, 1);
        linha(c(), 5, kCorte, u"EQ2"_s, 5, 1);
    }

private slots:
    void init()
    {
        // The failure loops call init themselves, so the old database is released before the new
        // one is made.
        db.reset(); // the failure loops start again on a fresh database
        db = std::make_unique<testsupport::SharedDatabase>();
        platform::db::Clock::set_fixed(kAgora);
        plantar(c());
    }
    void cleanup() { db.reset(); }

    // The whole road of a rework order: number, memo, dependencies, batch, copied and rework
    // rows, disposition.
    void rework_order_of_the_finished_product()
    {
        origem_copiavel();
        apontar(c());
        rqd(c(), u"1312261"_s);
        // The unknown third activity key leaves no row. The sheet shows both reworks at order -1,
        // sorted by description, then only positions 1, 3 and 5 renumbered 1 to 3. Position 3's
        // time 1.239 reads 1.23 and " PF1 " reads PF1. Every copied row sits in sequence 0,
        // including position 5, which was in sequence 1.
        const Retrabalho r = dispor_op(kRQD, { kRetB, kRetA, u"{0A000000-0000-4000-8000-0000000000FF}"_s });

        const QString ordem
            = valor(u"SELECT pror_pkey FROM Production_Order WHERE pror_docu_numb = 'RQ01312261'"_s).toString();
        QVERIFY(!ordem.isEmpty());
        QCOMPARE(valor(u"SELECT pror_qty FROM Production_Order WHERE pror_pkey = ?"_s, { ordem }).toDouble(), 2.009);
        // The origin memo comes first, then a line with the origin order number and the operations
        // it was pointed on, each as [code]-[description].
        QCOMPARE(valor(u"SELECT pror_memo FROM Production_Order WHERE pror_pkey = ?"_s, { ordem }).toString(),
                 u"MEMO ORIGEM\r\nOP DE ORIGEM: 0000000123 | OPERAÇÕES APONTADAS: [10]-[SOLDAGEM], [30]-[CORTE], "
                 u"[10]-[SOLDAGEM]\r\n"_s);
        QCOMPARE(
            valor(u"SELECT COUNT(*) FROM Production_Order_Dependency WHERE podp_pror_fkey = ? AND podp_qty = 2.009 "
                  u"AND podp_seli_fkey = '{5E000000-0000-4000-8000-000000000001}' AND podp_selo_fkey IS NULL "
                  u"AND podp_dep_pror_fkey IS NULL"_s,
                  { ordem })
                .toInt(),
            1);
        // The batch's movement row carries the new order and the RQD's quantity. Keys are compared
        // in upper case because their letter case can differ between the two sources.
        QCOMPARE(
            valor(u"SELECT prom_pkey FROM Production_Order_Moviment WHERE prom_pror_fkey = ? AND prom_qty = 2.009"_s,
                  { ordem })
                .toString()
                .toUpper(),
            r.lote_gerado.toUpper());
        QCOMPARE(ficha(r.lote_gerado),
                 (QStringList { u"-1|00|A RETRABALHO|EQ2|PA1|0|NULL|0"_s, u"-1|00|B RETRABALHO|EQ2|PA1|0|NULL|0"_s,
                                u"1|10|SOLDAGEM|EQ2|PA1|0|NULL|0"_s, u"2|20|CORTE|EQ1|PA1|1.23|PF1|0"_s,
                                u"3|30|CORTE|EQ2|PA1|0|NULL|0"_s }));
        // New scan codes above the origin's, each its own.
        QCOMPARE(valor(u"SELECT COUNT(DISTINCT flcr_id) FROM Process_Flow_Report WHERE flcr_prom_fkey = ? AND "
                       u"flcr_id > 'X000000005' AND flcr_pror_fkey = ?"_s,
                       { r.lote_gerado, ordem })
                     .toInt(),
                 5);
        QCOMPARE(valor(u"SELECT COUNT(*) FROM RQD_Disposicao WHERE rqdd_rrqd_fkey = ? AND rqdd_pror_fkey = ? AND "
                       u"rqdd_sequencia_retrabalho IS NULL"_s,
                       { kRQD, ordem })
                     .toInt(),
                 1);
        // Once the disposition is a rework order, the RQD's disposition type reads 2.
        QCOMPARE(Cls_RQD().Pegar_Tipo_Disposicao(kRQD), 2);
    }

    // The rejected quantity to the thousandth, as the RQD recorded it: the order, its copied
    // dependency, its batch and the batch's sequence text all count 1.239 (the sequence after
    // the origin order's 10, which shares the dependency).
    void rework_order_keeps_the_rqd_thousandths()
    {
        origem_copiavel();
        rqd(c(), u"1312261"_s, kRQD, u"PA1"_s, 1.239);
        const Retrabalho r = dispor_op(kRQD, { kRetA });
        const QString ordem
            = valor(u"SELECT pror_pkey FROM Production_Order WHERE pror_docu_numb = 'RQ01312261'"_s).toString();
        QVERIFY(!ordem.isEmpty());
        QCOMPARE(valor(u"SELECT pror_qty FROM Production_Order WHERE pror_pkey = ?"_s, { ordem }).toString(),
                 u"1.239"_s);
        // raw_text reads the stored text, so 1.239 is checked as written and not as a double
        // rounded on the way out.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(podp_qty) FROM Production_Order_Dependency WHERE "
                              u"podp_pror_fkey = '"_s
                              + ordem + u"'"_s),
                 u"1.239"_s);
        // The sequence text adds the RQD's 1.239 to the origin order's 10, which shares the
        // dependency, giving 11.239. It is formatted with three decimals in the current locale and
        // appears on both sides of the slash.
        QCOMPARE(db->raw_text(u"SELECT prom_qty || '|' || prom_qty_sequencia FROM Production_Order_Moviment "
                              u"WHERE prom_pkey = '"_s
                              + r.lote_gerado + u"'"_s),
                 u"1.239|11-%1/%1"_s.arg(QLocale().toString(11.239, 'f', 3)));
    }

    void number_memo_and_copy_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("copiavel");
        QTest::addColumn<bool>("apontado");
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QString>("memo_gravado");
        QTest::addColumn<int>("linhas");
        // The expected 5 rows are the three copied rows plus the two reworks. Without pointing,
        // the memo lists only the origin order.
        QTest::newRow("9 characters, not cut") << u"131226123"_s << u"M"_s << true << false << u"RQ131226123"_s
                                               << u"M\r\nOP DE ORIGEM: 0000000123\r\n"_s << 5;
        QTest::newRow("empty origin memo") << u"1312261"_s << QString() << true << true << u"RQ01312261"_s
                                           << u"OP DE ORIGEM: 0000000123 | OPERAÇÕES APONTADAS: [10]-[SOLDAGEM], "
                                              u"[30]-[CORTE], [10]-[SOLDAGEM]\r\n"_s
                                           << 5;
        // Only rows left out of copies: no rework rows either, the rest still done.
        QTest::newRow("nothing copyable")
            << u"1312261"_s << QString() << false << false << u"RQ01312261"_s << u"OP DE ORIGEM: 0000000123\r\n"_s << 0;
    }

    void number_memo_and_copy()
    {
        QFETCH(QString, numero);
        QFETCH(QString, memo);
        QFETCH(bool, copiavel);
        QFETCH(bool, apontado);
        QFETCH(QString, ordem);
        QFETCH(QString, memo_gravado);
        QFETCH(int, linhas);
        if (copiavel) {
            origem_copiavel();
        } else {
            // Only positions 2 and 4 exist here, and the first test shows neither is copied, so
            // the sheet ends with no rows.
            linha(c(), 2, kLimpeza, u"EQ1"_s, 1);
            linha(c(), 4, kAntigo, u"EQ1"_s, 2);
        }
        if (apontado)
            apontar(c());
        rqd(c(), numero);
        const Retrabalho r = dispor_op(kRQD, { kRetA, kRetB }, memo);
        // The order engine adds the product's memo (none here) after a line break.
        QCOMPARE(valor(u"SELECT pror_memo FROM Production_Order WHERE pror_docu_numb = ?"_s, { ordem }).toString(),
                 memo_gravado);
        QCOMPARE(ficha(r.lote_gerado).size(), linhas);
        QCOMPARE(
            valor(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_pkey = ?"_s, { r.lote_gerado }).toInt(),
            1);
        // Exactly one disposition is written even when the sheet stays empty.
        QCOMPARE(valor(u"SELECT COUNT(*) FROM RQD_Disposicao"_s).toInt(), 1);
    }

    // An unknown RQD writes nothing; an order the engine does not store, or a batch the
    // programming refuses (of a negative RQD another program wrote, or with no exit type
    // chosen), raise and leave nothing.
    void unknown_rqd_and_refusals_leave_nothing()
    {
        origem_copiavel();
        const QString antes = retrato();
        // No RQD exists yet, so the disposition returns without a batch and every table count
        // stays as before.
        const Retrabalho nada = dispor_op(kRQD, { kRetA });
        QCOMPARE(nada.lote_gerado, u"(nenhum)"_s);
        QCOMPARE(retrato(), antes);

        rqd(c(), u"1312261"_s);
        const QString com_rqd = retrato();
        // An order the engine does not store (its insert ignored) is named, not carried on empty.
        db->raw_text(
            u"CREATE TRIGGER tst_sem_ordem BEFORE INSERT ON Production_Order BEGIN SELECT RAISE(IGNORE); END"_s);
        try {
            dispor_op(kRQD, { kRetA });
            QFAIL("the disposition went on without its order");
        } catch (const platform::Error& erro) {
            QCOMPARE(erro.description(), u"Falha ao gerar a OP de retrabalho."_s);
        }
        QCOMPARE(retrato(), com_rqd);
        db->raw_text(u"DROP TRIGGER tst_sem_ordem"_s);
        // The negative quantity reaches every RQD, but only kRQD exists. It is put back to 2.009
        // before the next case.
        executar(c(), u"UPDATE RQD SET rrqd_qtde = -2"_s);
        try {
            dispor_op(kRQD, { kRetA });
            QFAIL("a rework order of a negative quantity");
        } catch (const platform::Error& erro) {
            QCOMPARE(erro.description(), u"A quantidade programada é inválida."_s);
        }
        QCOMPARE(retrato(), com_rqd);
        executar(c(), u"UPDATE RQD SET rrqd_qtde = 2.009"_s);
        // Two exit types: the hidden programming selects none and refuses.
        executar(c(),
                 u"INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, "
                 u"moty_stat, moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES "
                 u"('S02', 'S02', 'SAIDA 2', 'S', 1, 0, 0, 1, 0)"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, dispor_op(kRQD, { kRetA }));
        QCOMPARE(retrato(), com_rqd);
    }

    // A failure at any statement of the disposition, inside the screen's bracket with the RQD,
    // leaves none of the rows it or the record wrote.
    void failure_at_each_statement_leaves_nothing()
    {
        // Statement n is made to fail on a new database each turn. The first n that runs past the
        // end lets the whole disposition finish, which must take more than 20 statements and leave
        // one disposition. Every earlier n must leave the tables as they were.
        for (int n = 1;; ++n) {
            QVERIFY2(n < 400, "the disposition never ended");
            init();
            origem_copiavel();
            apontar(c());
            const QString antes = retrato();
            db->fail_statement(n);
            bool falhou = false;
            try {
                mod_Coletor::NivelTransacao nivel(u"frmRQD"_s);
                rqd_registro::Entradas_RQD e;
                e.sProd_Pkey = u"PA1"_s;
                e.dQtde = 2;
                e.sNcon_Pkey = u"NC01"_s;
                e.Prom_Pkey = kLote;
                e.empl_pkey = u"E001"_s;
                QString chave;
                rqd_registro::Gravar_RQD(e, chave, false);
                dispor_op(chave, { kRetA, kRetB });
                nivel.commit();
            } catch (const platform::Error&) {
                falhou = true;
            }
            if (!falhou) {
                QVERIFY(n > 20);
                QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM RQD_Disposicao"_s), u"1"_s);
                break;
            }
            // Transaction levels the exception left open are closed before the counts are taken.
            mod_Coletor::encerrar_transacoes();
            QVERIFY2(retrato() == antes, qPrintable(u"statement %1: %2"_s.arg(n).arg(retrato())));
        }
    }

    void sequence_number_data()
    {
        // The expected number is one above the highest sequence on the batch, and at least 1. For
        // example, {0, 2, 1} gives 3 and no rows give 1.
        QTest::addColumn<QList<int>>("existentes");
        QTest::addColumn<int>("esperada");
        QTest::newRow("no row") << QList<int> {} << 1;
        QTest::newRow("main route only") << QList<int> { 0 } << 1;
        QTest::newRow("sequences 1 and 2") << QList<int> { 0, 2, 1 } << 3;
    }

    // The number, and with no activity nothing written.
    void sequence_number()
    {
        QFETCH(QList<int>, existentes);
        QFETCH(int, esperada);
        int n = 1;
        // Each existing value becomes a row of its own, at position n, on batch kLote.
        for (int s : existentes)
            linha(c(), n, kCorte, u"EQ1"_s, n, s), ++n;
        // Another batch's higher sequence does not count.
        linha(c(), 50, kCorte, u"EQ1"_s, 1, 7, 0, {}, u"{A0000000-0000-4000-8000-000000000099}"_s);
        rqd(c(), u"1312261"_s, kRQD, u"C1"_s);
        const QString antes = retrato();
        // With no activities the sequence number is still returned, and no table changes.
        QCOMPARE(int(dispor_sequencia(kRQD, {}, {}, {})), esperada);
        QCOMPARE(retrato(), antes);
    }

    // B, A and C stored A, B, C with the departure on the first and the return on the last;
    // one activity carries both.
    void sequence_rows()
    {
        linha(c(), 1, kSolda, u"EQ2"_s, 1);
        linha(c(), 2, kCorte, u"EQ1"_s, 2);
        const QString partida = u"{0D000000-0000-4000-8000-000000000001}"_s;
        const QString retorno = u"{0D000000-0000-4000-8000-000000000002}"_s;
        rqd(c(), u"1312261"_s, kRQD, u"C1"_s);
        // The sheet keeps the batch's own rows and adds sequence 1 for product C1, renumbered 1 to
        // 3 in A, B, C order.
        QCOMPARE(dispor_sequencia(kRQD, { kRetB, kRetA, kRetC }, partida, retorno), qint16(1));
        QCOMPARE(ficha(kLote, u"AND f.flcr_sequencia = 1"_s),
                 (QStringList { u"1|10|A RETRABALHO|010000|C1|0|NULL|1"_s, u"2|20|B RETRABALHO|010000|C1|0|NULL|1"_s,
                                u"3|30|C RETRABALHO|010000|C1|0|NULL|1"_s }));
        // Lists each row of the sequence as order:departure:return:order key joined by ";", with
        // "-" for an empty link.
        auto links = [&](int seq) {
            return db->raw_text(
                u"SELECT GROUP_CONCAT(flcr_order || ':' || IFNULL(flcr_divergente_flcr_fkey, '-') || "
                u"':' || IFNULL(flcr_convergente_flcr_fkey, '-') || ':' || flcr_pror_fkey, ';') FROM "
                u"(SELECT * FROM Process_Flow_Report WHERE flcr_sequencia = %1 ORDER BY flcr_order)"_s.arg(seq));
        };
        const QString ordem = kOrigem;
        QCOMPARE(links(1), u"1:%1:-:%3;2:-:-:%3;3:-:%2:%3"_s.arg(partida, retorno, ordem));
        // The disposition row names the origin order and sequence 1 instead of a new order.
        QCOMPARE(valor(u"SELECT COUNT(*) FROM RQD_Disposicao WHERE rqdd_rrqd_fkey = ? AND rqdd_pror_fkey = ? AND "
                       u"rqdd_sequencia_retrabalho = 1"_s,
                       { kRQD, kOrigem })
                     .toInt(),
                 1);

        // With one activity the next number is 2, and its only row carries both the departure and
        // the return.
        QCOMPARE(dispor_sequencia(kRQD, { kRetC }, partida, retorno), qint16(2));
        QCOMPARE(links(2), u"1:%1:%2:%3"_s.arg(partida, retorno, ordem));
    }

    // A blank or unknown batch is refused; a failure inside the sequence undoes it whole.
    void sequence_refusals_and_failure()
    {
        const QString partida = u"{0D000000-0000-4000-8000-000000000001}"_s;
        // preparar starts a new database each time, so each failing call begins from the same
        // rows.
        auto preparar = [&] {
            init();
            linha(c(), 1, kSolda, u"EQ2"_s, 1);
            rqd(c(), u"1312261"_s, kRQD, u"C1"_s);
        };
        preparar();
        const QString antes = retrato();
        // A blank batch and a batch that does not exist are each refused with an error.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 dispor_sequencia(kRQD, { kRetA }, partida, partida, u"C1"_s, u"  "_s));
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            dispor_sequencia(kRQD, { kRetA }, partida, partida, u"C1"_s, u"{A0000000-0000-4000-8000-00000000FFFF}"_s));
        for (int n = 1;; ++n) {
            QVERIFY(n < 50);
            preparar();
            db->fail_statement(n);
            bool falhou = false;
            try {
                dispor_sequencia(kRQD, { kRetA, kRetB }, partida, partida);
            } catch (const platform::Error&) {
                falhou = true;
            }
            if (!falhou)
                break;
            mod_Coletor::encerrar_transacoes();
            QCOMPARE(retrato(), antes);
        }
        // After the loop, the run that finished left sequence 1 with its two rows, A and B.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Process_Flow_Report WHERE flcr_sequencia = 1"_s), u"2"_s);
    }

    // Two terminals disposing reworks on one batch of one file at the same moment.
    void two_terminals_dispose_at_once()
    {
        // The plant is seeded through a connection opened only inside this block, so it is closed
        // before the two children open the file.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        database::create_database(arquivo);
        {
            auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*conexao);
            plantar(*conexao);
            linha(*conexao, 1, kSolda, u"EQ2"_s, 1);
            linha(*conexao, 2, kCorte, u"EQ1"_s, 2);
        }
        // Two child processes start with the file path. The start file is created only after both
        // are running, and esperar returns each child's failure.
        testsupport::Terminais terminais(kTerminal, 2, [&](int) { return arquivo; });
        QVERIFY(terminais.iniciados());
        QFile largada(arquivo + u".largada"_s);
        QVERIFY(largada.open(QIODevice::WriteOnly));
        largada.close();
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        // Returns how many values the query yields and how many of them differ, so equal counts
        // mean no duplicates.
        auto distintos = [&](const QString& sql) {
            auto rs = conexao->execute(sql);
            QStringList todos;
            for (; !rs.eof(); rs.move_next())
                todos << rs.fields(0).toString();
            return std::pair { todos.size(), QSet<QString>(todos.begin(), todos.end()).size() };
        };
        // Two terminals each recorded six RQDs, giving 12 numbers, all different.
        QCOMPARE(distintos(u"SELECT rrqd_docu_numb FROM RQD"_s), (std::pair<qsizetype, qsizetype> { 12, 12 }));
        // The three even turns per terminal give six rework orders, all with different numbers.
        QCOMPARE(distintos(u"SELECT pror_docu_numb FROM Production_Order WHERE pror_docu_numb LIKE 'RQ%'"_s),
                 (std::pair<qsizetype, qsizetype> { 6, 6 }));
        QCOMPARE(distintos(u"SELECT rqdd_sequencia_retrabalho FROM RQD_Disposicao WHERE rqdd_sequencia_retrabalho "
                           u"IS NOT NULL"_s),
                 (std::pair<qsizetype, qsizetype> { 6, 6 }));
        // The six sequences on the shared batch all have different numbers, none of them 0.
        QCOMPARE(distintos(u"SELECT DISTINCT flcr_sequencia FROM Process_Flow_Report WHERE flcr_prom_fkey = '"_s + kLote
                           + u"' AND flcr_sequencia > 0"_s)
                     .first,
                 6);
        const auto codigos = distintos(u"SELECT flcr_id FROM Process_Flow_Report"_s);
        QCOMPARE(codigos.first, codigos.second);
        // 2 origin rows, 6 × 2 sequence rows, 6 × (2 copied + 1 rework) rows.
        QCOMPARE(codigos.first, 2 + 12 + 18);
    }
};

// When kTerminal is set, the process acts as one terminal on that file and returns its result.
// Otherwise it runs the tests, and QTEST_SET_MAIN_SOURCE_PATH lets test data be found relative to
// this source.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString arquivo = qEnvironmentVariable(kTerminal);
    if (!arquivo.isEmpty())
        return dispor_no_arquivo(arquivo);
    TestRQDRetrabalho test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rqd_retrabalho.moc"
