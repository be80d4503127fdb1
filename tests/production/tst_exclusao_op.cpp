// Deleting a production order that was never programmed: everything that hangs on it goes, its
// reservations are zeroed and kept, its ledger rows stay noted and unlinked, another order's
// rows stay; an order with a programming or a sheet row is refused, also when one appears after
// the first test; a failure at any statement leaves the database as it was.
#include "core/mod_Coletor.h"
#include "production/Cls_OP.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace producao_teste;

namespace {

// The far end of each order's dependency and planning rows; evento_de_seguranca also deletes it as
// an order that is not known.
const QString kTerceira = u"{0B000000-0000-4000-8000-0000000000FF}"_s;

// A key of kind `tipo` for the order numbered n.
QString guid(int n, int tipo)
{
    // The kind is written as two hex digits and n as five decimal digits: guid(2, 0x21) gives
    // "{C2100002-0000-4000-8000-000000000000}". Keys stay distinct while kind < 0x100 and n <
    // 100000.
    return u"{C%1%2-0000-4000-8000-000000000000}"_s.arg(tipo, 2, 16, QChar(u'0')).arg(n, 5, 10, QChar(u'0'));
}

// An order numbered n with two reserved items (each with a component line, its allocation,
// separation, picking and separation-log rows), dependencies both ways, two ledger rows (one
// memo NULL), a requisition with its account and release, a follow-up with an alert, a quality
// disposition, two planning rows and the extension row.
void ordem_completa(testsupport::SharedDatabase& db, int n, const QString& op)
{
    ordem(db, n, op, 10);
    const QString produtos[] = { C1, C2 };
    for (int i = 0; i < 2; ++i) {
        const QString it = guid(n, 0x10 + i);
        const QString prhy = guid(n, 0x20 + i);
        item(db, it, op, produtos[i], 1);
        // The quantity is 5 for the first item and 6 for the second. Ordered by stol_pkey, the
        // rows come out as order 1 item 0, order 2 item 0, order 1 item 1, order 2 item 1, which
        // is why the initial list reads "5,5,6,6".
        db.exec(u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_poit_fkey) VALUES ('%1', '%2', "
                u"%3, '%4')"_s.arg(guid(n, 0x30 + i), guid(n, 0x38 + i))
                    .arg(5 + i)
                    .arg(it));
        // prhy_prom_fkey uses a key that no Production_Order_Moviment row inserted here carries,
        // so the order still counts as never programmed.
        db.exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                u"prhy_poit_fkey) VALUES ('%1', '%2', '%3', '%4')"_s.arg(prhy, guid(n, 0x3F), produtos[i], it));
        db.exec(u"INSERT INTO Production_Order_Moviment_History_Alloc (pral_pkey, pral_prhy_fkey) VALUES ('%1', "
                u"'%2')"_s.arg(guid(n, 0x40 + i), prhy));
        db.exec(u"INSERT INTO JNQ_Production_Order_Moviment_History_Separacao (pmhs_pkey, pmhs_prhy_fkey) VALUES "
                u"('%1', '%2')"_s.arg(guid(n, 0x48 + i), prhy));
        // Picking links by the history row's integer id, not by its key, so the id is fetched with
        // INSERT … SELECT.
        db.exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) SELECT prhy_id, 2 "
                u"FROM Production_Order_Moviment_History WHERE prhy_pkey = '%1'"_s.arg(prhy));
        db.exec(u"INSERT INTO Production_Order_Moviment_Separation_Log (prsl_pkey, prsl_poit_fkey) VALUES ('%1', "
                u"'%2')"_s.arg(guid(n, 0x50 + i), it));
    }
    db.exec(u"INSERT INTO Production_Order_Dependency (podp_pkey, podp_pror_fkey, podp_dep_pror_fkey) VALUES "
            u"('%1', '%2', '%3'), ('%4', '%3', '%2')"_s.arg(guid(n, 0x60), op, kTerceira, guid(n, 0x61)));
    // The ledger keys are n*10+1 and n*10+2, giving 11 and 12 for order 1 and 21 and 22 for order
    // 2, as in the expected kardex line.
    db.exec(u"INSERT INTO Kardex (kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_pror_fkey, kard_memo) VALUES "
            u"(%1, 'C1', 'MP', '%2', 'SAIDA OP'), (%3, 'C2', 'MP', '%2', NULL)"_s.arg(n * 10 + 1)
                .arg(op)
                .arg(n * 10 + 2));
    db.exec(u"INSERT INTO Requisition (requ_pkey, requ_pror_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x70), op));
    db.exec(u"INSERT INTO Requisition_Account (rqacc_pkey, rqacc_requ_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x71),
                                                                                                       guid(n, 0x70)));
    db.exec(u"INSERT INTO Requisition_Liberation (relh_pkey, relh_requ_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x72),
                                                                                                        guid(n, 0x70)));
    db.exec(u"INSERT INTO CRM_Follow_Up (crmf_id, crmf_pkey, crmf_pror_fkey) VALUES (%1, '%2', '%3')"_s.arg(n).arg(
        guid(n, 0x80), op));
    db.exec(u"INSERT INTO CRM_Follow_Up_Alert (crma_pkey, crma_crmf_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x81),
                                                                                                     guid(n, 0x80)));
    db.exec(u"INSERT INTO RQD_Disposicao (rqdd_pkey, rqdd_pror_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x90), op));
    db.exec(u"INSERT INTO MRP_1 (mrp1_pkey, mrp1_requisitante_direto_pror_fkey, mrp1_requisitante_final_pror_fkey) "
            u"VALUES ('%1', '%2', '%3'), ('%4', '%3', '%2')"_s.arg(guid(n, 0xA0), op, kTerceira, guid(n, 0xA1)));
    // The extension row links by the numeric id n, not by the key; after order 1 is deleted, the
    // only row left has id 2.
    db.exec(u"INSERT INTO Ordem_Producao_Extensao (opext_pror_id, opext_varchar_01) VALUES (%1, 'X')"_s.arg(n));
}

} // namespace

// init builds a fresh database holding two complete orders before every test function, and cleanup
// drops it afterwards.
class TestExclusaoOP : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void montar()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        ordem_completa(*db, 1, OP1);
        ordem_completa(*db, 2, OP2);
    }

    // Reads the first value of the query as an integer; QString::toInt gives 0 for empty or
    // non-numeric text.
    int contar(const QString& sql) { return db->raw_text(sql).toInt(); }

    // Per table, the rows of the first order, then those of the second; then the reservations,
    // the ledger and the security events.
    QString retrato()
    {
        QStringList partes;
        // MRP_1 and Production_Order_Dependency appear twice, once for each column that can point
        // at an order.
        const char* const tabelas[][2] = {
            { "Production_Order", "pror_pkey" },
            { "Production_Order_Moviment_Itens", "poit_pror_fkey" },
            { "Requisition", "requ_pror_fkey" },
            { "CRM_Follow_Up", "crmf_pror_fkey" },
            { "RQD_Disposicao", "rqdd_pror_fkey" },
            { "MRP_1", "mrp1_requisitante_direto_pror_fkey" },
            { "MRP_1", "mrp1_requisitante_final_pror_fkey" },
            { "Production_Order_Dependency", "podp_pror_fkey" },
            { "Production_Order_Dependency", "podp_dep_pror_fkey" },
        };
        // Each line reads "Table.column a/b", where a counts rows for OP1 and b counts rows for
        // OP2, for example "Production_Order_Moviment_Itens.poit_pror_fkey 2/2" before any
        // deletion.
        for (const auto& t : tabelas)
            partes << u"%1.%2 %3/%4"_s.arg(QLatin1String(t[0]), QLatin1String(t[1]))
                          .arg(contar(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                       QLatin1String(t[1]), OP1)))
                          .arg(contar(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                       QLatin1String(t[1]), OP2)));
        // These tables reach an order only through a parent row, so they are counted whole.
        for (const char* t :
             { "Production_Order_Moviment_History", "Production_Order_Moviment_History_Alloc",
               "JNQ_Production_Order_Moviment_History_Separacao", "Production_Order_Moviment_History_Picking",
               "Production_Order_Moviment_Separation_Log", "Requisition_Account", "Requisition_Liberation",
               "CRM_Follow_Up_Alert", "Ordem_Producao_Extensao", "Security_Events" })
            partes << u"%1 %2"_s.arg(QLatin1String(t)).arg(contar(u"SELECT COUNT(*) FROM %1"_s.arg(QLatin1String(t))));
        partes << u"reservas "_s
                + db->raw_text(u"SELECT GROUP_CONCAT(stol_qty, ',') FROM (SELECT stol_qty FROM Stock_Lock ORDER BY "
                               u"stol_pkey)"_s);
        // Each ledger row is written as key:order-or-dash:memo-or-NULL, in key order and joined by
        // " | ".
        partes << u"kardex "_s
                + db->raw_text(u"SELECT GROUP_CONCAT(kard_pkey || ':' || IFNULL(kard_pror_fkey, '-') || ':' || "
                               u"IFNULL(kard_memo, 'NULL'), ' | ') FROM (SELECT * FROM Kardex ORDER BY kard_pkey)"_s);
        return partes.join(u'\n');
    }

private slots:
    // Running the same two steps directly, as falha_em_cada_comando does, rebuilds the database
    // between attempts.
    void init() { montar(); }
    void cleanup() { db.reset(); }

    void exclui_a_ordem_e_o_que_pende_dela()
    {
        QVERIFY(Cls_OP().Delete_OP(OP1, QString()));
        const QString depois = retrato();
        // The first nine lines are the per-order counts: every OP1 count is 0, and OP2 keeps all
        // of its rows.
        QCOMPARE(depois.section(u'\n', 0, 8),
                 u"Production_Order.pror_pkey 0/1\nProduction_Order_Moviment_Itens.poit_pror_fkey 0/2\n"
                 u"Requisition.requ_pror_fkey 0/1\nCRM_Follow_Up.crmf_pror_fkey 0/1\n"
                 u"RQD_Disposicao.rqdd_pror_fkey 0/1\nMRP_1.mrp1_requisitante_direto_pror_fkey 0/1\n"
                 u"MRP_1.mrp1_requisitante_final_pror_fkey 0/1\n"
                 u"Production_Order_Dependency.podp_pror_fkey 0/1\n"
                 u"Production_Order_Dependency.podp_dep_pror_fkey 0/1"_s);
        // Half of each: what is left is the other order's.
        QCOMPARE(depois.section(u'\n', 9, 18),
                 u"Production_Order_Moviment_History 2\nProduction_Order_Moviment_History_Alloc 2\n"
                 u"JNQ_Production_Order_Moviment_History_Separacao 2\nProduction_Order_Moviment_History_Picking 2\n"
                 u"Production_Order_Moviment_Separation_Log 2\nRequisition_Account 1\nRequisition_Liberation 1\n"
                 u"CRM_Follow_Up_Alert 1\nOrdem_Producao_Extensao 1\nSecurity_Events 0"_s);
        // Both remaining history rows still point at items that exist, so no history row is left
        // orphaned.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_History WHERE prhy_poit_fkey IN (SELECT "
                        u"poit_pkey FROM Production_Order_Moviment_Itens)"_s),
                 2);
        // Of the four planning rows, the two that name OP2 in either column remain.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM MRP_1 WHERE '%1' IN (mrp1_requisitante_direto_pror_fkey, "
                        u"mrp1_requisitante_final_pror_fkey)"_s.arg(OP2)),
                 2);
        QCOMPARE(contar(u"SELECT opext_pror_id FROM Ordem_Producao_Extensao"_s), 2);
        // The reservations of the order's items are zeroed and kept.
        QCOMPARE(depois.section(u'\n', 19, 19), u"reservas 0,5,0,6"_s);
        // Its ledger rows lose the link and gain the note; a NULL memo stays NULL.
        const QString agora
            = mod_Coletor::Executar_SQL(u"SELECT cast(getdate() as varchar(max)) AS Agora"_s).fields(0).toString();
        // The deletion's note is expected to carry this same timestamp text.
        QVERIFY(!agora.isEmpty());
        QCOMPARE(depois.section(u'\n', 20),
                 u"kardex 11:-:SAIDA OP [OP EXCLUÍDA EM: %1 USUÁRIO: SISTEMA ORVENAR | 12:-:NULL | 21:%2:SAIDA OP | "
                 u"22:%2:NULL"_s.arg(agora, OP2));
    }

    void refusada_com_programacao_ou_ficha_data()
    {
        QTest::addColumn<QString>("linha");
        // Each row adds one blocking row for OP1: a programming, or a line of its routing sheet.
        QTest::newRow("programação") << u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) "
                                        u"VALUES ('%1', '%2', 1)"_s.arg(PROM1, OP1);
        QTest::newRow("linha de ficha") << u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_id, "
                                           u"flcr_order) VALUES ('%1', '%2', 'F1', 1)"_s.arg(PROM1, OP1);
    }

    // Refused silently, nothing read or written past the test.
    void refusada_com_programacao_ou_ficha()
    {
        QFETCH(QString, linha);
        // The blocking row is inserted before the snapshot, so the snapshot already includes it.
        db->exec(linha);
        const QString antes = retrato();
        // From here on, the commands sent through the shared connection are recorded; the check
        // below requires that none of them is a DELETE.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(!Cls_OP().Delete_OP(OP1, u"EXCLUSÃO"_s));
        QCOMPARE(retrato(), antes);
        QVERIFY(testsupport::comandos_com(gravadora, u"DELETE"_s).isEmpty());
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // A programming another terminal saves between the first test and the deletion's level is
    // found by the second test, read under the server's locks inside the level.
    void programacao_surgida_depois_do_primeiro_teste()
    {
        // Forwards every statement to the wrapped connection and records the two count queries,
        // tagged with whether a transaction was open.
        class Intrusa final : public testsupport::ConexaoRepassada
        {
        public:
            using ConexaoRepassada::ConexaoRepassada;
            QStringList contagens;

        protected:
            platform::db::Recordset do_execute(const QString& sql, qint64* linhas, const QVariantList& valores,
                                               int prazo) override
            {
                auto rs = ConexaoRepassada::do_execute(sql, linhas, valores, prazo);
                // The sheet count is matched without regard to case because it spells TOTAL in
                // capitals; the programming count below is matched exactly.
                if (sql.contains(u"COUNT(0) AS TOTAL FROM Process_Flow_Report"_s, Qt::CaseInsensitive)) {
                    contagens << (inner().in_transaction() ? u"[T] "_s : u"[ ] "_s) + sql;
                    // Once the second count, the sheet check outside the transaction, has
                    // returned, a programming is written straight through inner(). This bypasses
                    // the wrapper, the way another terminal would save it.
                    if (contagens.size() == 2)
                        inner().execute(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty) "
                                        u"VALUES ('%1', '%2', 1)"_s.arg(PROM1, OP1));
                }
                if (sql.contains(u"COUNT(0) AS Total FROM Production_Order_Moviment"_s))
                    contagens << (inner().in_transaction() ? u"[T] "_s : u"[ ] "_s) + sql;
                return rs;
            }
        };
        // The global connection is moved into the wrapper and the wrapper is put back in its
        // place; conexao keeps a reference for reading contagens once ownership has moved.
        auto intrusa = std::make_unique<Intrusa>(std::move(mod_Coletor::gobjConexao));
        Intrusa& conexao = *intrusa;
        mod_Coletor::gobjConexao = std::move(intrusa);
        const QString antes = retrato();

        QVERIFY(!Cls_OP().Delete_OP(OP1, u"EXCLUSÃO"_s));
        // The first two counts run outside a transaction. The third repeats the programming count
        // inside it under UPDLOCK and HOLDLOCK, finds the new row, and the list ends there.
        QCOMPARE(
            conexao.contagens,
            QStringList({ u"[ ] SELECT COUNT(0) AS Total FROM Production_Order_Moviment WHERE prom_pror_fkey = ?"_s,
                          u"[ ] SELECT COUNT(0) AS TOTAL FROM Process_Flow_Report WHERE flcr_pror_fkey = ?"_s,
                          u"[T] SELECT COUNT(0) AS Total FROM Production_Order_Moviment WITH (UPDLOCK, "
                          u"HOLDLOCK) WHERE prom_pror_fkey = ?"_s }));
        // retrato does not count Production_Order_Moviment, so the row added by the wrapper does
        // not show; equality means the refused deletion changed nothing else.
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void evento_de_seguranca_data()
    {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("evento");
        QTest::newRow("sem texto") << OP1 << QString() << QString();
        // OP1 carries document number 0000000001. The unknown order gives all zeros but is still
        // reported as deleted, with the event written.
        QTest::newRow("com texto") << OP1 << u"OP EXCLUÍDA PELO USUÁRIO"_s
                                   << u"0000000001|1|0000000000|0000000000|OP EXCLUÍDA PELO USUÁRIO|%1"_s;
        QTest::newRow("ordem desconhecida")
            << kTerceira << u"OP EXCLUÍDA"_s << u"0000000000|1|0000000000|0000000000|OP EXCLUÍDA|%1"_s;
    }

    void evento_de_seguranca()
    {
        QFETCH(QString, ordem);
        QFETCH(QString, mensagem);
        QFETCH(QString, evento);
        // A fixed terminal name makes the last field of the event predictable.
        mod_Coletor::gsComp_Name = u"TERMINAL-7"_s;
        QVERIFY(Cls_OP().Delete_OP(ordem, mensagem));
        // With no message, no event row is written, so the expected text is empty.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(seev_docu_numb || '|' || seev_access || '|' || seev_cuse_request "
                              u"|| '|' || seev_cuse_access || '|' || seev_memo || '|' || seev_comp_name_access) FROM "
                              u"Security_Events"_s),
                 evento.isEmpty() ? evento : evento.arg(u"TERMINAL-7"_s));
    }

    void chave_em_branco_recusada()
    {
        const QString antes = retrato();
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        // A key of blanks only, and empty keys for a component and a dependency, are all refused.
        QVERIFY(!Cls_OP().Delete_OP(u"  "_s, u"X"_s));
        QVERIFY(!Cls_OP().Delete_Component(QString(), C1));
        QVERIFY(!Cls_OP().Delete_Dependency(QString()));
        // Not a single command is sent, not even a read.
        QVERIFY(gravadora.comandos.isEmpty());
        QCOMPARE(retrato(), antes);
    }

    // Every routing-sheet component row of the product in the item's order goes, in any
    // programming's sheet; other products' and other orders' rows stay.
    void componente_sai_da_ficha_da_ordem()
    {
        // Three sheets: two for OP1 under different programmings, PROM1 and PROM2, and one for OP2
        // with no programming.
        db->exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_id, flcr_order) "
                 u"VALUES ('{F0000000-0000-4000-8000-000000000001}', '%1', '%2', 'F1', 1), "
                 u"('{F0000000-0000-4000-8000-000000000002}', '%1', '%3', 'F2', 1), "
                 u"('{F0000000-0000-4000-8000-000000000003}', '%4', NULL, 'F3', 1)"_s.arg(OP1, PROM1, PROM2, OP2));
        // Sheet items 1 and 2 are C1 on OP1's sheets, item 3 is C2 on OP1, and item 4 is C1 on
        // OP2; removing OP1's C1 component should leave only 3 and 4.
        db->exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey) VALUES "
                 u"(1, '{F0000000-0000-4000-8000-000000000001}', 'C1'), "
                 u"(2, '{F0000000-0000-4000-8000-000000000002}', 'C1'), "
                 u"(3, '{F0000000-0000-4000-8000-000000000002}', 'C2'), "
                 u"(4, '{F0000000-0000-4000-8000-000000000003}', 'C1')"_s);
        // guid(1, 0x10) is OP1's first item, whose product is C1.
        QVERIFY(Cls_OP().Delete_Component(guid(1, 0x10), C1));
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(flcri_id) FROM (SELECT flcri_id FROM Process_Flow_Report_Item "
                              u"ORDER BY flcri_id)"_s),
                 u"3,4"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Itens WHERE poit_pror_fkey = '%1'"_s.arg(OP1)),
                 1);
        // Only the first reservation in key order, which belongs to the deleted item, drops to 0,
        // giving "0,5,6,6".
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(stol_qty, ',') FROM (SELECT stol_qty FROM Stock_Lock ORDER BY "
                              u"stol_pkey)"_s),
                 u"0,5,6,6"_s);
        // Removes one of the four dependency rows seeded by the two orders.
        QVERIFY(Cls_OP().Delete_Dependency(guid(1, 0x60)));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Dependency"_s), 3);
    }

    // Whatever statement fails, the database is as it was and no transaction is left open; the
    // error reaches the caller.
    void falha_em_cada_comando()
    {
        int comandos = 0;
        {
            auto& gravadora = testsupport::gravar_conexao_compartilhada();
            // A successful run counts how many commands the deletion sends; that count bounds the
            // loop below.
            QVERIFY(Cls_OP().Delete_OP(OP1, u"EXCLUSÃO"_s));
            comandos = int(gravadora.comandos.size());
        }
        QVERIFY(comandos > 25);
        // For each n from 1 to that count, the nth statement is made to fail on a rebuilt
        // database; each time the exception must reach the caller, no transaction may stay open,
        // and the snapshot must match.
        for (int n = 1; n <= comandos; ++n) {
            cleanup();
            init();
            const QString antes = retrato();
            db->fail_statement(n);
            QVERIFY_THROWS_EXCEPTION(std::exception, Cls_OP().Delete_OP(OP1, u"EXCLUSÃO"_s));
            QVERIFY2(!mod_Coletor::gbTransacao_Aberta, qPrintable(QString::number(n)));
            QVERIFY2(retrato() == antes, qPrintable(QString::number(n)));
        }
    }

    // Inside a caller's transaction the deletion joins it: the caller's roll-back takes it back.
    void dentro_da_transacao_do_chamador()
    {
        const QString antes = retrato();
        // The caller opens its transaction before the deletion.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QVERIFY(Cls_OP().Delete_OP(OP1, u"EXCLUSÃO"_s));
        // The deletion has not committed, so the caller's transaction is still open.
        QVERIFY(mod_Coletor::gbTransacao_Aberta);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        QCOMPARE(retrato(), antes);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestExclusaoOP)

#include "tst_exclusao_op.moc"
