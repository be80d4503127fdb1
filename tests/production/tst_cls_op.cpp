// The production-order record and its read-only questions: loading an order, the programming
// record, the routing-sheet deletion, ABC classes and lead time, balances in production and
// pending, the programmed requirement, the final dependent, picking and capacity.
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"

#include <QtTest>

using namespace producao_teste;

// Each slot gets a fresh shared database in init, seeded by plantar, and drops it in cleanup, so
// no slot sees rows left by another.
class TestClsOp : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Adds one stock row with serial '0', actual quantity disponivel and locked quantity
    // reservado; with no reservation the whole amount is free.
    void estoque(const QString& produto, const QString& almx, double disponivel, double reservado = 0)
    {
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, "
                 u"stoc_lock_qty) VALUES (NEWID(), '%1', '%2', '0', %3, %4)"_s.arg(produto, almx)
                     .arg(disponivel)
                     .arg(reservado));
    }

private slots:
    void init()
    {
        // A new database per slot, so keys such as OP1 and PROM1 can be reused by every test
        // without clashes.
        db = std::make_unique<testsupport::SharedDatabase>();
        // plantar seeds the shared fixture rows that the helpers ordem, item and programacao build
        // on.
        plantar(*db);
    }
    void cleanup() { db.reset(); }

    void load()
    {
        ordem(*db, 1, OP1, 10);
        ordem(*db, 2, OP2, 20);
        // Only order 2 gets a forecast date and a user key, so order 1 shows what an absent
        // forecast reads back as.
        db->exec(u"UPDATE Production_Order SET pror_prev_date = '2026-04-01 10:30:00', pror_cuse_fkey = '0000000000' "
                 u"WHERE pror_id = 2"_s);
        Cls_OP op;
        op.Load(OP1);
        QCOMPARE(op.Pror_Pkey(), OP1);
        QCOMPARE(op.Prod_Pkey(), PA);
        QCOMPARE(op.Documento(), u"0000000001"_s);
        QCOMPARE(op.Data_Emissao(), QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
        // An order with no forecast reads back as DATA_HORA_ZERO, and the next line pins that
        // constant to midnight on 1899-12-30.
        QCOMPARE(op.Data_Previsao(), production::DATA_HORA_ZERO);
        QCOMPARE(op.Data_Previsao(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QCOMPARE(op.Quantidade_Solicitada(), 10.0);

        op.Load(OP2);
        QCOMPARE(op.Data_Previsao(), QDateTime(QDate(2026, 4, 1), QTime(10, 30)));
        QCOMPARE(op.Cuse_Pkey(), u"0000000000"_s);
        QCOMPARE(op.Quantidade_Produzida(), 0.0);
        QCOMPARE(op.Quantidade_Pendente(), 0.0);

        // Loading a key that has no row leaves every field from the previous load in place, so the
        // checks still see order 2's key and its quantity of 20.
        op.Load(OP3); // unknown: nothing changes
        QCOMPARE(op.Pror_Pkey(), OP2);
        QCOMPARE(op.Quantidade_Solicitada(), 20.0);
    }

    void moviment_kyxload()
    {
        ordem(*db, 1, OP1, 10);
        // The quantity carries five decimals, the memo is NULL and the planned lot has spaces
        // around it, so rounding, null reading and trimming are each exercised.
        db->exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                 u"prom_qty_produzido, prom_qty_sequencia, prom_regi_date, prom_cuse_fkey, prom_tipo, prom_memo, "
                 u"prom_lote_previsto) VALUES (1, '%1', '%2', 12.34567, 3.5, '01', '2026-03-11 09:00:00', 'U1', 2, "
                 u"NULL, '  L-7  ')"_s.arg(PROM1, OP1));
        Cls_OP op;
        QVERIFY(op.Moviment.KYXLoad(PROM1));
        QCOMPARE(op.Moviment.CurrentKey(), PROM1);
        QCOMPARE(op.Moviment.Pror_Pkey(), OP1);
        // to_text keeps four decimals, so 12.34567 comes back as 12.3457 and 3.5 as 3.5000.
        QCOMPARE(op.Moviment.SaldoProgramado().to_text(), u"12.3457"_s);
        QCOMPARE(op.Moviment.SaldoProduzido().to_text(), u"3.5000"_s);
        QCOMPARE(op.Moviment.Sequencia(), u"01"_s);
        QCOMPARE(op.Moviment.Emissao(), QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        QCOMPARE(op.Moviment.User_Owner(), u"U1"_s);
        QCOMPARE(op.Moviment.Tipo(), 2);
        // A NULL memo reads as a null QString, not as text.
        QCOMPARE(op.Moviment.Memo(), QString());
        // The padded '  L-7  ' comes back trimmed.
        QCOMPARE(op.Moviment.Lote_Previsto(), u"L-7"_s);

        // The memo set in memory shows that a failed load does not clear fields.
        op.Moviment.Memo(u"so na memoria"_s);
        // A missing key makes KYXLoad return false, yet CurrentKey becomes PROM2 while the order
        // key and the memo keep their earlier values.
        QVERIFY(!op.Moviment.KYXLoad(PROM2));
        QCOMPARE(op.Moviment.CurrentKey(), PROM2);
        QCOMPARE(op.Moviment.Pror_Pkey(), OP1);
        QCOMPARE(op.Moviment.Memo(), u"so na memoria"_s);
        // Delete answers with an invalid value, and the count below shows the stored programming
        // row is still there.
        QVERIFY(!op.Moviment.Delete(PROM1).isValid());
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).toInt(), 1);
    }

    void delete_process_flow_report_data()
    {
        QTest::addColumn<QString>("programacao");
        QTest::addColumn<int>("sequencia");
        QTest::addColumn<QString>("restam"); // sheet rows left, as "row:items" by flcr_id
        // Removing sequence 2 of PROM1 takes A2 and A3, and A3's item with it; A1 and B1 keep one
        // item each.
        QTest::newRow("uma sequencia") << PROM1 << 2 << u"A1:1 B1:1"_s;
        // A sequence of -1 removes every sheet row of PROM1, so only B1 of PROM2 remains.
        QTest::newRow("toda a programacao") << PROM1 << -1 << u"B1:1"_s;
        // An empty programming with -1 clears the whole order's sheet and its items.
        QTest::newRow("toda a ordem") << QString() << -1 << QString();
    }
    void delete_process_flow_report()
    {
        QFETCH(QString, programacao);
        QFETCH(int, sequencia);
        QFETCH(QString, restam);
        ordem(*db, 1, OP1, 10);
        // Each entry is "sheet id,programming,sequence"; three rows belong to PROM1 and one to
        // PROM2.
        const QStringList linhas { u"A1,%1,1"_s.arg(PROM1), u"A2,%1,2"_s.arg(PROM1), u"A3,%1,2"_s.arg(PROM1),
                                   u"B1,%1,1"_s.arg(PROM2) };
        int item = 0;
        for (const QString& l : linhas) {
            const QStringList c = l.split(u',');
            db->exec(
                u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_id, "
                u"flcr_order, flcr_sequencia) VALUES (NEWID(), '%1', '%2', '%3', 1, %4)"_s.arg(OP1, c[1], c[0], c[2]));
            // A2 gets no item, so a sheet row without items must also be removable; the others get
            // items numbered 1 to 3.
            if (c[0] != u"A2"_s)
                db->exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey) "
                         u"SELECT %1, flcr_pkey, 'C1' FROM Process_Flow_Report WHERE flcr_id = '%2'"_s.arg(++item)
                             .arg(c[0]));
        }
        // The sequence is narrowed to qint16 as the method takes it; -1 survives the cast.
        QVERIFY(Cls_OP().Delete_Process_Flow_Report(programacao, qint16(sequencia), OP1));
        // Builds "id:item count" for each remaining sheet row in id order, so both the rows and
        // their items are checked at once.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(flcr_id || ':' || (SELECT COUNT(*) FROM Process_Flow_Report_Item "
                              u"WHERE flcri_flcr_fkey = flcr_pkey), ' ') FROM (SELECT * FROM Process_Flow_Report "
                              u"ORDER BY flcr_id)"_s),
                 restam);
        // No item may be left pointing at a sheet row that was deleted.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Process_Flow_Report_Item WHERE flcri_flcr_fkey NOT IN "
                            u"(SELECT flcr_pkey FROM Process_Flow_Report)"_s)
                     .toInt(),
                 0);
    }

    void calcula_abc_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QList<double>>("custos"); // value of each item (quantity 1)
        QTest::addColumn<QString>("classes");
        // The five costs sum to 100, so each is its own share in percent; the expected letters put
        // 50 in A, 20, 17 and 10 in B, and 3 in C.
        QTest::newRow("limiares 80 e 15") << u"80"_s << u"15"_s << QList<double> { 50, 20, 10, 3, 17 } << u"ABBCB"_s;
        // Without the two settings every item of the order is classed C.
        QTest::newRow("sem configuracao") << QString() << QString() << QList<double> { 50, 20, 30 } << u"CCC"_s;
        // When every cost is zero, the items are still classed, all as C.
        QTest::newRow("custos zero") << u"80"_s << u"15"_s << QList<double> { 0, 0 } << u"CC"_s;
    }
    void calcula_abc()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QList<double>, custos);
        QFETCH(QString, classes);
        if (!a.isEmpty())
            db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('PCP_CURVA_ABC_A', '%1'), "
                     u"('PCP_CURVA_ABC_B', '%2')"_s.arg(a, b));
        ordem(*db, 1, OP1, 10);
        ordem(*db, 2, OP2, 10);
        item(*db, IT3, OP2, C1, 1, 1, 1000); // another order's item changes no share
        // Keys end in the list index, so ordering by poit_pkey in the check lists the letters in
        // the same order as custos; this holds for at most ten items.
        for (int i = 0; i < custos.size(); ++i)
            item(*db, u"{91000000-0000-4000-8000-00000000000%1}"_s.arg(i), OP1, C1, 1, 1, custos[i]);
        Cls_OP().Calcula_ABC(OP1);
        QCOMPARE(
            db->raw_text(u"SELECT GROUP_CONCAT(poit_curva_abc, '') FROM (SELECT poit_curva_abc FROM "
                         u"Production_Order_Moviment_Itens WHERE poit_pror_fkey = '%1' ORDER BY poit_pkey)"_s.arg(OP1)),
            classes);
    }

    void lead_time_data()
    {
        QTest::addColumn<QList<double>>("soma");
        QTest::addColumn<QList<double>>("sobreposicao");
        QTest::addColumn<double>("produto");
        QTest::addColumn<int>("total");
        // The expected totals fit the larger of the product's own lead time and the '+' lead times
        // summed plus the largest '>' one: 2 + 3 + 6 = 11 beats 9 here, and 12 beats 11 on the
        // next row.
        QTest::newRow("componentes") << QList<double> { 2, 3 } << QList<double> { 4, 6 } << 9.0 << 11;
        QTest::newRow("produto maior") << QList<double> { 2, 3 } << QList<double> { 4, 6 } << 12.0 << 12;
        // The components give 1.25 + 1.25 + 3.5 = 6 against a product value of 0.
        QTest::newRow("metades ao par") << QList<double> { 1.25, 1.25 } << QList<double> { 3.5 } << 0.0 << 6;
        // With no items the product's 8.5 alone decides, and it is expected as 8, not 9.
        QTest::newRow("produto arredondado ao par") << QList<double> {} << QList<double> {} << 8.5 << 8;
        QTest::newRow("sem itens") << QList<double> {} << QList<double> {} << 7.0 << 7;
    }
    void lead_time()
    {
        QFETCH(QList<double>, soma);
        QFETCH(QList<double>, sobreposicao);
        QFETCH(double, produto);
        QFETCH(int, total);
        ordem(*db, 1, OP1, 10);
        // Sets the ordered product's own lead time; PA01 is the product the fixture's order is
        // for.
        db->exec(u"UPDATE Product SET prod_lead_time = %1 WHERE prod_pkey = 'PA01'"_s.arg(produto));
        int n = 0;
        // Each call adds a product L1, L2 and so on with a partial lead time and its type ('+' or
        // '>'), plus an item of that product on OP1.
        auto componente = [&](double dias, const QString& tipo) {
            const QString prod = u"L%1"_s.arg(++n);
            db->exec(u"INSERT INTO Product (prod_pkey, prod_lead_time_parcial, prod_lead_time_parcial_tipo) VALUES "
                     u"('%1', %2, '%3')"_s.arg(prod)
                         .arg(dias)
                         .arg(tipo));
            item(*db, u"{92000000-0000-4000-8000-00000000000%1}"_s.arg(n), OP1, prod, 1);
        };
        for (double d : soma)
            componente(d, u"+"_s);
        for (double d : sobreposicao)
            componente(d, u">"_s);
        QCOMPARE(int(Cls_OP().Get_Lead_Time_Total(OP1)), total);
    }

    void lead_time_alem_de_16_bits_estoura()
    {
        ordem(*db, 1, OP1, 10);
        // 40000 is above 32767, the largest value a signed 16-bit integer holds, so the total
        // cannot be returned and a platform::Error is expected.
        db->exec(u"UPDATE Product SET prod_lead_time = 40000 WHERE prod_pkey = 'PA01'"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_OP().Get_Lead_Time_Total(OP1));
    }

    // Order 100, 60 produced over two programmings, an RQD of 5 of its product, a deviation of 2.
    void saldos_da_ordem()
    {
        // The pending balance is the order quantity minus produced, minus counted RQD, plus
        // deviation: 100 - 60 - 5 + 2 = 37.
        ordem(*db, 1, OP1, 100);
        programacao(*db, 1, PROM1, OP1, 50, 40, 2);
        programacao(*db, 2, PROM2, OP1, 50, 20);
        // Only the 5 counts: the 9 has rrqd_registro_ocorrencia = 1, and the 4 is for C1, not the
        // order's product.
        db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                 u"rrqd_registro_ocorrencia) VALUES (NEWID(), '%1', 'PA01', 5, 0), (NEWID(), '%1', 'PA01', 9, 1), "
                 u"(NEWID(), '%2', 'C1', 4, 0)"_s.arg(PROM1, PROM2));
        ordem(*db, 2, OP2, 10, u"SAI"_s, u"ENTNM"_s); // its entry moves no stock: not counted
        Cls_OP op;
        QString consulta, campo;
        // No warehouse means no warehouse filter; naming "PA", the order's finished-goods
        // warehouse, gives the same 37.
        QCOMPARE(op.Get_Saldo_EmProducao(PA, {}, 0, consulta, campo), 37.0);
        QCOMPARE(op.Get_Saldo_EmProducao(PA, u"PA"_s, 0, consulta, campo), 37.0);
        // The text handed to callers, run as they run it, gives the same balance.
        consulta = u"x"_s;
        QCOMPARE(op.Get_Saldo_EmProducao(PA, u"PA"_s, 0, consulta, campo), 0.0);
        double pelo_texto = 0;
        // Runs the returned text on the same connection and sums qtde_pendente over its rows.
        for (auto rs = db->connection().execute(consulta); !rs.eof(); rs.move_next())
            pelo_texto += rs.fields(u"qtde_pendente"_s).toDouble();
        QCOMPARE(pelo_texto, 37.0);
        consulta.clear();
        // consulta is cleared again so a number is returned; a different warehouse matches no
        // order.
        QCOMPARE(op.Get_Saldo_EmProducao(PA, u"OUTRO"_s, 0, consulta, campo), 0.0);
        // Pending here is 100 - 60 = 40, without the RQD or the deviation that the in-production
        // balance uses.
        QCOMPARE(op.Get_Saldo_Pendente(OP1), 40.0);
        QCOMPARE(op.Get_Saldo_Produzido(OP1), 60.0);
        QCOMPARE(op.Get_Saldo_Pendente(OP3), 0.0);

        // Raising the second programming's output to 120 makes 160 produced, and the pending
        // balance goes negative to 100 - 160 = -60.
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty_produzido = 120 WHERE prom_id = 2"_s);
        QCOMPARE(op.Get_Saldo_Pendente(OP1), -60.0);
        // The in-production balance would be 100 - 160 - 5 + 2 = -63, and the HAVING ... > 0
        // clause drops the order, so 0.
        QCOMPARE(op.Get_Saldo_EmProducao(PA, {}, 0, consulta, campo), 0.0);
    }

    void saldo_em_producao_depreciado()
    {
        ordem(*db, 1, OP1, 100);
        QString consulta, campo;
        // With a non-zero fourth argument, an order of 100 with no programming is expected to give
        // 80.
        QCOMPARE(Cls_OP().Get_Saldo_EmProducao(PA, {}, 25, consulta, campo), 80.0);
    }

    void saldo_em_producao_devolve_o_texto()
    {
        ordem(*db, 1, OP1, 100);
        programacao(*db, 1, PROM1, OP1, 50, 60, 2);
        db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde) VALUES "
                 u"(NEWID(), '%1', 'PA01', 5)"_s.arg(PROM1));
        // "x" asks for the text, and campo is filled in as well.
        QString consulta = u"x"_s, campo;
        db->fail_statement(1); // reads nothing
        // The product key holds a quote, which appears doubled as 'PA''01' in the text below.
        QCOMPARE(Cls_OP().Get_Saldo_EmProducao(u"PA'01"_s, u"PA"_s, 0, consulta, campo), 0.0);
        // The same pending expression is written to campo and appears in both the SELECT list and
        // the HAVING clause of consulta.
        const QString pendente
            = u" (MAX(pror_qty) - ISNULL(SUM(prom_qty_produzido), 0) - ISNULL((    SELECT SUM(rrqd_qtde)    FROM RQD"
              u"    INNER JOIN Production_Order_Moviment ON rrqd_origem_prom_fkey = prom_pkey    WHERE prom_pror_fkey "
              u"= Production_Order_Principal.pror_pkey        AND rrqd_prod_fkey = MAX(pror_prod_fkey)        AND "
              u"rrqd_registro_ocorrencia = 0    GROUP BY prom_pror_fkey), 0)  + ISNULL(SUM(prom_qty_desvio),0)) "_s;
        QCOMPARE(campo, pendente);
        QCOMPARE(consulta,
                 u"SELECT MAX(pror_prod_fkey) AS pror_prod_fkey,     "_s + pendente
                     + u" AS qtde_pendente FROM Production_Order AS Production_Order_Principal (NOLOCK) LEFT JOIN "
                       u"Production_Order_Moviment (NOLOCK) ON pror_pkey = prom_pror_fkey INNER JOIN Moviment_Type "
                       u"(NOLOCK) ON pror_entrada_moty_fkey = moty_pkey WHERE    moty_movi_esto = 1 AND     "
                       u"pror_pa_almx_fkey = 'PA' AND     pror_prod_fkey = 'PA''01' GROUP BY pror_pkey, "
                       u"pror_docu_numb HAVING    "_s
                     + pendente + u" > 0"_s);
    }

    void requerido_programado()
    {
        ordem(*db, 1, OP1, 15);
        item(*db, IT1, OP1, C1, 2);
        item(*db, IT2, OP1, C2, 9);
        // For C1, programming 1 has 10 - 4 = 6 left at structure 2, giving 12; programming 2 is
        // fully produced and adds 0.
        programacao(*db, 1, PROM1, OP1, 10, 4);
        programacao(*db, 2, PROM2, OP1, 5, 5);
        Cls_OP op;
        QCOMPARE(op.Get_Requerido_Programado(C1, {}, {}), 12.0);
        // The WIP warehouse still counts the 12, while MP counts nothing.
        QCOMPARE(op.Get_Requerido_Programado(C1, WIP, {}), 12.0);
        QCOMPARE(op.Get_Requerido_Programado(C1, MP, {}), 0.0);
        // Naming OP1 as the order to leave out removes its own requirement, leaving 0.
        QCOMPARE(op.Get_Requerido_Programado(C1, {}, OP1), 0.0);
        QVERIFY(!op.Possui_Programacao_Concluida(OP1));
        // Setting an end date on one programming is enough for the order to count as having a
        // completed programming.
        db->exec(u"UPDATE Production_Order_Moviment SET prom_end__date = '2026-03-12' WHERE prom_id = 2"_s);
        QVERIFY(op.Possui_Programacao_Concluida(OP1));
        // OP2 was never created in this test, so the answer is false.
        QVERIFY(!op.Possui_Programacao_Concluida(OP2));
    }

    void qtde_picking()
    {
        db->exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                 u"prhy_poit_fkey) VALUES (1, NEWID(), '%1', 'C1', '%2'), (2, NEWID(), '%1', 'C2', '%3')"_s.arg(
                     PROM1, IT1, IT2));
        // IT1's pickings cancel out (3 - 3 = 0), IT2's add up to 3.456, and IT3 has no history at
        // all.
        db->exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) VALUES "
                 u"(1, 3), (1, -3), (2, 2.456), (2, 1)"_s);
        Cls_OP op;
        QCOMPARE(op.Get_Qtde_Picking(IT1), 0.0);
        QCOMPARE(op.Get_Qtde_Picking(IT2), 3.456);
        QCOMPARE(op.Get_Qtde_Picking(IT3), 0.0);
    }

    void dependente_final_data()
    {
        QTest::addColumn<QStringList>("dependencias"); // "order>dependent order|sale order|item"
        QTest::addColumn<bool>("achou");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("ordem");
        const QString S = u"{5E000000-0000-4000-8000-000000000001}"_s;
        const QString SO = u"{50000000-0000-4000-8000-000000000001}"_s;
        // OP1 depends on OP2, and OP2 on sale order SO item S, so the walk ends at the sale item
        // and returns no order.
        QTest::newRow("ate o pedido") << QStringList { OP1 + u">"_s + OP2 + u"||"_s, OP2 + u">|"_s + SO + u"|"_s + S }
                                      << true << S << QString();
        // OP2's row names nothing further, so OP2 is the top order returned.
        QTest::newRow("ate a ordem do topo")
            << QStringList { OP1 + u">"_s + OP2 + u"||"_s, OP2 + u">||"_s } << true << QString() << OP2;
        QTest::newRow("sem dependencia") << QStringList {} << false << QString() << QString();
        // A sale order without an item is not a result.
        QTest::newRow("pedido sem item") << QStringList { OP1 + u">|"_s + SO + u"|"_s } << false << QString()
                                         << QString();
        // In the cycle OP1 → OP2 → OP1 the call still returns true with OP2, instead of walking
        // forever.
        QTest::newRow("ciclo") << QStringList { OP1 + u">"_s + OP2 + u"||"_s, OP2 + u">"_s + OP1 + u"||"_s } << true
                               << QString() << OP2;
    }
    void dependente_final()
    {
        QFETCH(QStringList, dependencias);
        QFETCH(bool, achou);
        QFETCH(QString, item);
        QFETCH(QString, ordem);
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_docu_numb) VALUES "
                 u"('{50000000-0000-4000-8000-000000000001}', '1')"_s);
        // Empty parts become SQL NULL and the others are quoted.
        auto nulo = [](const QString& v) { return v.isEmpty() ? u"NULL"_s : u"'"_s + v + u"'"_s; };
        for (const QString& d : dependencias) {
            const QString de = d.section(u'>', 0, 0);
            const QStringList para = d.section(u'>', 1).split(u'|');
            db->exec(u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_dep_pror_fkey, "
                     u"podp_selo_fkey, podp_seli_fkey) VALUES (NEWID(), '%1', %2, %3, %4)"_s.arg(
                         de, nulo(para[0]), nulo(para[1]), nulo(para[2])));
        }
        QString seli = u"antes"_s, pror = u"antes"_s;
        QCOMPARE(Cls_OP().Get_Dependente_Final(OP1, seli, pror), achou);
        // Compared as QUuid, so letter case and braces in the returned keys do not matter.
        QCOMPARE(QUuid(seli), QUuid(item));
        QCOMPARE(QUuid(pror), QUuid(ordem));
    }

    // C1: physical 10 in MP, 4 programmed by another order, structure 2: 3 units.
    void capacidade_data()
    {
        QTest::addColumn<double>("estrutura_c2");
        QTest::addColumn<double>("possivel");
        // C1 gives (10 physical - 4 programmed) / 2 = 3; C2 has structure 0 and sets no limit.
        QTest::newRow("um componente limita") << 0.0 << 3.0;
        // C2 gives 6 / 4 = 1.5, which is lower than C1's 3.
        QTest::newRow("o segundo limita mais") << 4.0 << 1.5;
    }
    void capacidade()
    {
        QFETCH(double, estrutura_c2);
        QFETCH(double, possivel);
        ordem(*db, 1, OP1, 10);
        item(*db, IT1, OP1, C1, 2);
        item(*db, IT2, OP1, C2, estrutura_c2);
        ordem(*db, 2, OP2, 10);
        item(*db, IT3, OP2, C1, 1);
        // The 4 that another order programmed on C1 is subtracted from C1's physical stock.
        programacao(*db, 1, PROM1, OP2, 4);
        programacao(*db, 2, PROM2, OP1, 10, 3); // this order's own programming is left out
        // C1 has 7 free and 3 locked, giving 10 physical.
        estoque(C1, MP, 7, 3);
        estoque(C2, MP, 6);
        // OP2's C1 row must survive, and OP1's stale C9 row must be replaced.
        db->exec(u"INSERT INTO Report_OP_Componentes (ropc_pkey, ropc_pror_fkey, ropc_prod_fkey) VALUES "
                 u"(NEWID(), '%1', 'C1'), (NEWID(), '%2', 'C9')"_s.arg(OP2, OP1));

        double resultado = 0, pendente = 0;
        // Records the commands sent on the shared connection during the call.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        Cls_OP().Capacidade_Atendimento(OP1, MP, true, resultado, pendente);
        // The analytic rows are replaced in one level, which the shared flags show.
        const QStringList analiticas = testsupport::comandos_com(gravadora, u"Report_OP_Componentes"_s);
        // Three commands touch the analytic table, and each must carry the recorder's "[T] " mark.
        QCOMPARE(analiticas.size(), 3);
        for (const QString& comando : analiticas)
            QVERIFY2(comando.startsWith(u"[T] "_s), qPrintable(comando));
        // The shared transaction level is back at 0 after the call.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QCOMPARE(resultado, possivel);
        // Pending is the 10 ordered minus the 3 produced in OP1's own programming.
        QCOMPARE(pendente, 7.0);
        // C1's row reads required 7 × 2 = 14, available 7, locked 3, physical 10, and physical
        // minus programmed 10 - 4 = 6; C2's required is 7 times its structure.
        QCOMPARE(
            db->raw_text(u"SELECT GROUP_CONCAT(ropc_prod_fkey || ':' || ropc_saldo_requerido_op || ':' || "
                         u"ropc_saldo_disponivel || ':' || ropc_saldo_empenhado || ':' || ropc_saldo_fisico || ':' "
                         u"|| ropc_saldo_fisico_menos_programado, ' ') FROM (SELECT * FROM Report_OP_Componentes "
                         u"WHERE ropc_pror_fkey = '%1' ORDER BY ropc_prod_fkey)"_s.arg(OP1)),
            u"C1:14:7:3:10:6 C2:%1:6:0:6:6"_s.arg(estrutura_c2 * 7));
        QCOMPARE(
            db->scalar(u"SELECT COUNT(*) FROM Report_OP_Componentes WHERE ropc_pror_fkey = '%1'"_s.arg(OP2)).toInt(),
            1);
        QVERIFY(!db->connection().in_transaction());
    }

    void capacidade_sem_limite_ou_sem_componente()
    {
        ordem(*db, 1, OP1, 10);
        ordem(*db, 2, OP2, 10);
        item(*db, IT1, OP1, C1, 0);
        item(*db, IT2, OP2, C1, 2);
        // Moving OP2's only item onto a programming is followed by an expected answer of 0.
        db->exec(u"UPDATE Production_Order_Moviment_Itens SET poit_prom_fkey = '%1' WHERE poit_pkey = '%2'"_s.arg(PROM1,
                                                                                                                  IT2));
        double resultado = 0, pendente = 0;
        Cls_OP op;
        op.Capacidade_Atendimento(OP1, MP, false, resultado, pendente);
        // A structure of 0 sets no limit, and 1E+133 is returned.
        QCOMPARE(resultado, 1E+133);
        op.Capacidade_Atendimento(OP2, MP, false, resultado, pendente);
        QCOMPARE(resultado, 0.0);
        // An order with no row gives 0 for both outputs.
        op.Capacidade_Atendimento(OP3, MP, false, resultado, pendente);
        QCOMPARE(resultado, 0.0);
        QCOMPARE(pendente, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestClsOp)
#include "tst_cls_op.moc"
