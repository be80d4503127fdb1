// Deleting a programming: its appointments with their slices and answers, its routing sheet,
// component lines with their allocation, separation and picking rows, quarantine history and
// lot shares go, its ledger rows stay noted and unlinked; another programming's rows stay. A
// component still being picked is listed in the generic window and nothing is written; goods
// partly released from quarantine are refused with the operator told; a failure at any
// statement leaves the database as it was.
#include "core/mod_Coletor.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "production/Cls_OP.h"
#include "production/Cls_Ordem_Servico.h"
#include "production/Relatorio_Generico.h"
#include "production/frmRelatorio_Generico.h"
#include "production/mod_OP_Picking.h"
#include "production/op_avisos.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace producao_teste;
using platform::ui::ReportGrid;

namespace {

// A key of kind `tipo` for the programming numbered n.
QString guid(int n, int tipo)
{
    return u"{D%1%2-0000-4000-8000-000000000000}"_s.arg(tipo, 2, 16, QChar(u'0')).arg(n, 5, 10, QChar(u'0'));
}

// The rows of a programming numbered n: an appointment with two time slices and an answer, a
// routing sheet of two sequences with a component row each, two component lines (one of an
// order item) with their allocation and separation rows, picking rows of C1 that net to 0 and
// picking of C2 already consumed, a quarantine release, a lot share and two ledger rows (one
// memo NULL).
void programacao_completa(testsupport::SharedDatabase& db, int n, const QString& prom)
{
    programacao(db, n, prom, OP1, 10);
    db.exec(u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey) VALUES ('%1', '%2')"_s.arg(
        guid(n, 1), prom));
    db.exec(u"INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio) VALUES "
            u"('%1', '%3', '2026-03-10 08:00:00'), ('%2', '%3', '2026-03-10 09:00:00')"_s.arg(guid(n, 2), guid(n, 3),
                                                                                              guid(n, 1)));
    db.exec(u"INSERT INTO Custom_Attributes_Values (catv_pkey, catv_cttr_fkey, catv_prmd_fkey) VALUES ('%1', '%2', "
            u"'%3')"_s.arg(guid(n, 4), guid(n, 5), guid(n, 1)));
    for (int s = 1; s <= 2; ++s) {
        db.exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_id, flcr_order, "
                u"flcr_sequencia) VALUES ('%1', '%2', '%3', '%4', 1, %5)"_s.arg(guid(n, 0x10 + s), OP1, prom)
                    .arg(n * 10 + s)
                    .arg(s));
        db.exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey) VALUES (%1, "
                u"'%2', 'C1')"_s.arg(n * 10 + s)
                    .arg(guid(n, 0x10 + s)));
    }
    db.exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
            u"prhy_poit_fkey) VALUES ('%1', '%3', 'C1', '%4'), ('%2', '%3', 'C2', NULL)"_s.arg(
                guid(n, 0x20), guid(n, 0x21), prom, IT1));
    db.exec(u"UPDATE Production_Order_Moviment_History SET prhy_baixa_kard_fkey = %1 WHERE prhy_pkey = '%2'"_s
                .arg(n * 10 + 9)
                .arg(guid(n, 0x21)));
    db.exec(
        u"INSERT INTO Production_Order_Moviment_History_Alloc (pral_pkey, pral_prhy_fkey) VALUES ('%1', '%2')"_s.arg(
            guid(n, 0x30), guid(n, 0x20)));
    db.exec(u"INSERT INTO JNQ_Production_Order_Moviment_History_Separacao (pmhs_pkey, pmhs_prhy_fkey) VALUES ('%1', "
            u"'%2')"_s.arg(guid(n, 0x31), guid(n, 0x21)));
    db.exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) SELECT prhy_id, "
            u"CASE prhy_prod_fkey WHEN 'C1' THEN 2 ELSE 3 END FROM Production_Order_Moviment_History WHERE "
            u"prhy_prom_fkey = '%1'"_s.arg(prom));
    db.exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) SELECT prhy_id, -2 "
            u"FROM Production_Order_Moviment_History WHERE prhy_pkey = '%1'"_s.arg(guid(n, 0x20)));
    db.exec(
        u"INSERT INTO Historico_Quarentena (hsqr_pkey, hsqr_prom_fkey) VALUES ('%1', '%2')"_s.arg(guid(n, 0x40), prom));
    db.exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_prom_fkey) VALUES "
            u"('%1', 'PA01', 'L%2', '%3')"_s.arg(guid(n, 0x41))
                .arg(n)
                .arg(prom));
    db.exec(u"INSERT INTO Kardex (kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_prom_fkey, kard_memo) VALUES "
            u"(%1, 'C1', 'WIP', '%2', 'CONSUMO'), (%3, 'C2', 'WIP', '%2', NULL)"_s.arg(n * 10 + 1)
                .arg(prom)
                .arg(n * 10 + 2));
}

} // namespace

class TestExclusaoProgramacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    QStringList avisos;
    QStringList criticas;

    int contar(const QString& sql) { return db->raw_text(sql).toInt(); }

    // Per table, the rows of the first programming, then those of the second; then the ledger.
    QString retrato()
    {
        QStringList partes;
        const char* const tabelas[][2] = {
            { "Production_Order_Moviment", "prom_pkey" }, { "Production_Order_Moviment_Detail", "prmd_prom_fkey" },
            { "Process_Flow_Report", "flcr_prom_fkey" },  { "Production_Order_Moviment_History", "prhy_prom_fkey" },
            { "Historico_Quarentena", "hsqr_prom_fkey" }, { "Kardex_Lote", "klot_prom_fkey" },
        };
        for (const auto& t : tabelas)
            partes << u"%1 %2/%3"_s.arg(QLatin1String(t[0]))
                          .arg(contar(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                       QLatin1String(t[1]), PROM1)))
                          .arg(contar(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                       QLatin1String(t[1]), PROM2)));
        for (const char* t :
             { "Production_Order_Moviment_Detail_Times", "Custom_Attributes_Values", "Process_Flow_Report_Item",
               "Production_Order_Moviment_History_Alloc", "JNQ_Production_Order_Moviment_History_Separacao",
               "Production_Order_Moviment_History_Picking" })
            partes << u"%1 %2"_s.arg(QLatin1String(t)).arg(contar(u"SELECT COUNT(*) FROM %1"_s.arg(QLatin1String(t))));
        partes << u"kardex "_s
                + db->raw_text(u"SELECT GROUP_CONCAT(kard_pkey || ':' || IFNULL(kard_prom_fkey, '-') || ':' || "
                               u"IFNULL(kard_memo, 'NULL'), ' | ') FROM (SELECT * FROM Kardex ORDER BY kard_pkey)"_s);
        return partes.join(u'\n');
    }

    // C1 picked again for the first programming: 2 more, not netting to 0.
    void picking_em_andamento()
    {
        db->exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) SELECT prhy_id, "
                 u"1.5 FROM Production_Order_Moviment_History WHERE prhy_pkey = '%1'"_s.arg(guid(1, 0x20)));
    }

    // The goods of the first programming: 10 produced, 2 lost, their ledger row in a quarantine
    // warehouse with `pendente` of them still pending there.
    void em_quarentena(double pendente)
    {
        db->exec(
            u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('QUA', 'QUARENTENA', 1)"_s);
        db->exec(u"INSERT INTO Kardex (kard_pkey, kard_prod_fkey, kard_almx_fkey, kard_prom_fkey, kard_memo) VALUES "
                 u"(90, 'PA01', 'QUA', '%1', 'ENTRADA')"_s.arg(PROM1));
        db->exec(u"UPDATE Production_Order_Moviment SET prom_qty_produzido = 10, prom_qty_perdido = 2, prom_kard_fkey "
                 u"= 90 WHERE prom_pkey = '%1'"_s.arg(PROM1));
        db->exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_prom_fkey, "
                 u"klot_kard_fkey, klot_tipo, klot_qtde) VALUES ('{D0000000-0000-4000-8000-0000000000E1}', 'PA01', "
                 u"'LQ', '%1', 90, 'E', %2)"_s.arg(PROM1)
                     .arg(pendente));
    }

    double disponivel(const QString& produto, const QString& almx)
    {
        return db
            ->raw_text(u"SELECT IFNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = '%1' AND "
                       u"stoc_almx_fkey = '%2'"_s.arg(produto, almx))
            .toDouble();
    }

    // The first programming posted: 2 of C1 consumed out of work in process, 10 produced with 2
    // lost (or as given), so 8 goods into `destino` (with `pendente` of them as a lot share
    // still pending when that is the quarantine warehouse).
    void produzida(const QString& destino = u"PA"_s, double pendente = 0, double produzir = 10, double perda = 2)
    {
        db->exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('PA', 'ACABADO', 0), "
                 u"('QUA', 'QUARENTENA', 1)"_s);
        db->exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 2 WHERE prhy_pkey = '%1'"_s.arg(
            guid(1, 0x20)));
        QString kardex, documento, lote;
        QVERIFY(Cls_Stock().Make_Moviment_New(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), u"ENT"_s, C1, {}, {}, {}, {},
                                              {}, {}, {}, {}, {}, {}, kardex, 100, documento, 4, u"carga"_s, WIP, {},
                                              {}, {}, {}, lote, {}, {}, false));
        QString pa = destino;
        QVERIFY(Cls_OP().Produzir(QDateTime(QDate(2026, 3, 15), QTime(10, 0)), PROM1, produzir, perda,
                                  QDateTime(QDate(2026, 3, 15), QTime(0, 0)), 12.5, 2, WIP, pa, 0));
        if (pendente > 0)
            db->exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_prom_fkey, "
                     u"klot_kard_fkey, klot_tipo, klot_qtde) SELECT '{D0000000-0000-4000-8000-0000000000E2}', 'PA01', "
                     u"'LQ', prom_pkey, prom_kard_fkey, 'E', %1 FROM Production_Order_Moviment WHERE prom_pkey = "
                     u"'%2'"_s.arg(pendente)
                         .arg(PROM1));
        QCOMPARE(disponivel(C1, WIP), 98.0);
        QCOMPARE(disponivel(u"PA01"_s, destino), produzir - perda);
    }

    // Twelve programmings of the product, each with 8 posted into the quarantine warehouse and its
    // own entry lot (LQ01 .. LQ12) recorded on the entry as the posting screen records it.
    QStringList doze;
    void doze_em_quarentena()
    {
        estrada_da_quarentena();
        const QDateTime producao(QDate(2026, 3, 15), QTime(10, 0));
        doze.clear();
        for (int k = 1; k <= 12; ++k) {
            const QString prom = guid(k, 0x50);
            programacao(*db, 10 + k, prom, OP1, 8);
            QString qua = u"QUA"_s;
            QVERIFY(Cls_OP().Produzir(producao, prom, 8, 0, producao, 12.5, 2, WIP, qua, 0));
            const qint64 entrada
                = db->raw_text(
                        u"SELECT prom_kard_fkey FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(prom))
                      .toLongLong();
            QVERIFY(entrada > 0);
            QString lote = lote_de(k);
            QString parte;
            QVERIFY(Cls_Stock().Make_Moviment_Lote(false, u"PA01"_s, lote, {}, producao, 8, QString::number(entrada),
                                                   false, {}, {}, true, 0, 0, {}, parte));
            doze << prom;
        }
    }
    static QString lote_de(int k) { return u"LQ%1"_s.arg(k, 2, 10, QChar(u'0')); }

    // A release of a lot out of the quarantine into finished goods that names no programming, as
    // the automatic release and the wider suite make them.
    bool liberar_lote(int k, double qtde)
    {
        return Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, u"QUA"_s, u"PA"_s, u"1"_s, u"PA01"_s, qtde, 12.5,
                                              lote_de(k), {}, {}, {}, u"LIBERADO"_s, u"0000000007"_s);
    }

    // Every warehouse where the lots of a product, each by its shares there, hold more than the
    // warehouse's stock of it, as "product warehouse lots/stock".
    QString lotes_alem_do_estoque()
    {
        return db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(produto || ' ' || almx || ' ' || printf('%.3f', lotes) || '/' || "
            u"printf('%.3f', estoque), '; '), '') FROM (SELECT produto, almx, SUM(saldo) AS lotes, (SELECT "
            u"IFNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = produto AND stoc_almx_fkey = almx) AS "
            u"estoque FROM (SELECT klot_prod_fkey AS produto, kard_almx_fkey AS almx, SUM(CASE klot_tipo WHEN 'E' "
            u"THEN klot_qtde WHEN 'S' THEN -klot_qtde ELSE 0 END) AS saldo FROM Kardex_Lote INNER JOIN Kardex ON "
            u"klot_kard_fkey = kard_pkey GROUP BY klot_prod_fkey, kard_almx_fkey, klot_lote_numero_fkey) WHERE "
            u"saldo > 0 GROUP BY produto, almx) WHERE ROUND(lotes * 1000) > ROUND(estoque * 1000)"_s);
    }

    // Finished goods, a quarantine warehouse and the quarantine's exit and entry types.
    void estrada_da_quarentena()
    {
        db->exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('PA', 'ACABADO', 0), "
                 u"('QUA', 'QUARENTENA', 1)"_s);
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
                 u"moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, 0), ('QENT', 'ENTRADA "
                 u"QUARENTENA', 'E', 1, 0, 1)"_s);
    }

    // A programming posts `produzir` with `perda` lost into `destino`, its good goods recorded on
    // the entry in the lots given, as the posting screen records them.
    bool postar_em_lotes(const QString& prom, double produzir, double perda,
                         const QList<std::pair<QString, double>>& lotes, const QString& destino = u"QUA"_s)
    {
        const QDateTime producao(QDate(2026, 3, 15), QTime(10, 0));
        QString pa = destino;
        if (!Cls_OP().Produzir(producao, prom, produzir, perda, producao, 12.5, 2, WIP, pa, 0))
            return false;
        const QString entrada
            = db->raw_text(u"SELECT prom_kard_fkey FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(prom));
        for (const auto& [numero, qtde] : lotes) {
            QString lote = numero;
            QString parte;
            if (!Cls_Stock().Make_Moviment_Lote(false, u"PA01"_s, lote, {}, producao, qtde, entrada, false, {}, {},
                                                true, 0, 0, {}, parte))
                return false;
        }
        return true;
    }

    // A new programming numbered n, posted as above.
    QString postada_em_lotes(int n, double produzir, double perda, const QList<std::pair<QString, double>>& lotes,
                             const QString& destino = u"QUA"_s)
    {
        const QString prom = guid(n, 0x50);
        programacao(*db, 100 + n, prom, OP1, produzir);
        return postar_em_lotes(prom, produzir, perda, lotes, destino) ? prom : QString();
    }

    // A release of a lot out of a quarantine into finished goods naming the programming and, as
    // the automatic release does not, no order.
    bool liberar_nomeando(const QString& prom, const QString& origem, const QString& lote, double qtde)
    {
        return Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, origem, u"PA"_s, u"1"_s, u"PA01"_s, qtde, 12.5,
                                              lote, {}, prom, {}, u"LIBERADO"_s, u"0000000007"_s);
    }

    // A release of part of a lot into finished goods naming neither item nor programming.
    bool liberar_do_lote(const QString& lote, double qtde)
    {
        return Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, u"QUA"_s, u"PA"_s, u"1"_s, u"PA01"_s, qtde, 12.5,
                                              lote, {}, {}, {}, u"LIBERADO"_s, u"0000000007"_s);
    }

    // Each lot of the product by its shares in each warehouse where it holds anything, as
    // "lot@warehouse=quantity", in order.
    QString lotes_por_almoxarifado()
    {
        return db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT klot_lote_numero_fkey || '@' || kard_almx_fkey || "
            u"'=' || printf('%.3f', SUM(CASE klot_tipo WHEN 'E' THEN klot_qtde WHEN 'S' THEN -klot_qtde ELSE 0 END)) "
            u"AS t FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE klot_prod_fkey = 'PA01' "
            u"GROUP BY klot_lote_numero_fkey, kard_almx_fkey HAVING ROUND(SUM(CASE klot_tipo WHEN 'E' THEN klot_qtde "
            u"WHEN 'S' THEN -klot_qtde ELSE 0 END) * 1000) <> 0 ORDER BY klot_lote_numero_fkey, kard_almx_fkey)"_s);
    }

    // What breaks the lots' bond with the stock: a lot below 0 in a warehouse by its shares, the
    // lots of a warehouse above its stock by their shares, or by the lot balances per warehouse.
    QString lotes_fora_do_estoque()
    {
        const QString abaixo = db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, '; '), '') FROM (SELECT klot_lote_numero_fkey || ' ' || kard_almx_fkey || "
            u"' abaixo de 0' AS t FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey GROUP BY "
            u"klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey HAVING ROUND(SUM(CASE klot_tipo WHEN 'E' THEN "
            u"klot_qtde WHEN 'S' THEN -klot_qtde ELSE 0 END) * 1000) < 0)"_s);
        const QString saldos = db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, '; '), '') FROM (SELECT loax_almx_fkey || ' saldos ' || printf('%.3f', "
            u"SUM(loax_saldo)) AS t FROM Lote_Almoxarifado GROUP BY loax_prod_fkey, loax_almx_fkey HAVING "
            u"ROUND(SUM(loax_saldo) * 1000) > ROUND((SELECT IFNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE "
            u"stoc_prod_fkey = loax_prod_fkey AND stoc_almx_fkey = loax_almx_fkey) * 1000) OR MIN(loax_saldo) < 0)"_s);
        return QStringList({ abaixo, saldos, lotes_alem_do_estoque() }).join(u' ').trimmed();
    }

    qint64 milesimos_de_pa(const QString& almx) { return std::llround(disponivel(u"PA01"_s, almx) * 1000); }

    // Everything a refused reversal or deletion must leave as it was.
    QString tudo()
    {
        return retrato() + db->table_text(u"Stock"_s) + db->table_text(u"Kardex"_s) + db->table_text(u"Kardex_Lote"_s)
            + db->table_text(u"Lote"_s) + db->table_text(u"Lote_Almoxarifado"_s)
            + db->table_text(u"Production_Order_Moviment"_s) + db->table_text(u"Historico_Quarentena"_s);
    }

    // The data rows of a test run once by the reversal and once by the deletion.
    static void linhas_estorno_ou_exclusao()
    {
        QTest::addColumn<int>("operacao"); // 0 Estornar_Movimento, 1 Delete_Moviment
        QTest::newRow("Estornar_Movimento") << 0;
        QTest::newRow("Delete_Moviment") << 1;
    }

    // The reversal (0) or the deletion (1) of a programming, with the operator's warnings seen.
    bool estornar_ou_excluir(int operacao, const QString& prom)
    {
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        return operacao == 0 ? Cls_OP().Estornar_Movimento(agora, prom) : Cls_OP().Delete_Moviment(agora, prom);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        db->exec(u"UPDATE Product SET prod_bar__code = ' ' + prod_pkey + ' '"_s);
        ordem(*db, 1, OP1, 10);
        item(*db, IT1, OP1, C1, 1);
        programacao_completa(*db, 1, PROM1);
        programacao_completa(*db, 2, PROM2);
        avisos.clear();
        // A failure inside the ledger's recalculation ends the program; here it is only noted.
        stock::definir_saida_critica([this](const QString& mensagem) { criticas << mensagem; });
        production::definir_aviso([this](const QString& texto) { avisos << texto; });
        production::instalar_telas_producao();
        production::definir_aviso([this](const QString& texto) { avisos << texto; });
    }
    void cleanup()
    {
        stock::definir_saida_critica({});
        production::definir_relatorio_generico({});
        production::definir_aviso({});
        db.reset();
    }

    // The program's windows tell a service order's refusal too, in the same warning box.
    void a_service_orders_refusal_shows_in_the_warning_box()
    {
        production::instalar_telas_producao();
        db->exec(u"INSERT INTO OS (oser_pkey, oser_revisao_proxima_oser_fkey) VALUES "
                 u"('{5E000000-0000-4000-8000-000000000001}', '{5E000000-0000-4000-8000-000000000002}')"_s);
        platform::ui::ModalScript script;
        script.answer(platform::ui::click(u"OK"_s));
        QVERIFY(!Cls_Ordem_Servico().Delete(u"{5E000000-0000-4000-8000-000000000001}"_s));
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.startsWith(u"Esta OS já foi revisada em uma OS superior"_s));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        Cls_Ordem_Servico::Definir_Aviso({});
        Cls_Ordem_Servico::Definir_Ampulheta({});
    }

    void exclui_a_programacao_e_o_que_pende_dela()
    {
        QVERIFY(Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        const QString agora
            = mod_Coletor::Executar_SQL(u"SELECT cast(getdate() as varchar(max)) AS Agora"_s).fields(0).toString();
        QCOMPARE(retrato(),
                 u"Production_Order_Moviment 0/1\nProduction_Order_Moviment_Detail 0/1\nProcess_Flow_Report 0/2\n"
                 u"Production_Order_Moviment_History 0/2\nHistorico_Quarentena 0/1\nKardex_Lote 0/1\n"
                 u"Production_Order_Moviment_Detail_Times 2\nCustom_Attributes_Values 1\n"
                 u"Process_Flow_Report_Item 2\nProduction_Order_Moviment_History_Alloc 1\n"
                 u"JNQ_Production_Order_Moviment_History_Separacao 1\nProduction_Order_Moviment_History_Picking 3\n"
                 u"kardex 11:-:CONSUMO [PROGRAMAÇÃO DA OP EXCLUÍDA EM: %1 USUÁRIO: SISTEMA ORVENAR | 12:-:NULL | "
                 u"21:%2:CONSUMO | 22:%2:NULL"_s.arg(agora, PROM2));
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QVERIFY(avisos.isEmpty());
    }

    // The components still being picked are listed by code (C1 with its 1.5 not yet netted,
    // C2 consumed and left out); nothing is written, before or after the window.
    void picking_em_andamento_mostra_a_janela_e_recusa()
    {
        picking_em_andamento();
        const QString antes = retrato();
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Relação de Itens com Picking em Andamento"_s);
            QVERIFY(!mod_Coletor::gbTransacao_Aberta);
            auto* grade = d.findChild<ReportGrid*>(u"rptGeneric"_s);
            QVERIFY(grade);
            QCOMPARE(grade->columns().count(), 3);
            QStringList colunas;
            for (int c = 0; c < 3; ++c) {
                auto* coluna = grade->columns().column(c);
                colunas << u"%1 %2 %3/%4"_s.arg(coluna->caption())
                               .arg(coluna->width())
                               .arg(coluna->alignment())
                               .arg(coluna->header_alignment());
            }
            QCOMPARE(colunas, QStringList({ u"Codigo 30 0/0"_s, u"Descrição 50 0/0"_s, u"Quantidade 20 2/2"_s }));
            QCOMPARE(grade->rows().count(), 1);
            const auto* registro = grade->rows().row(0)->record();
            QCOMPARE(registro->item(0)->value().toString(), u"C1"_s);
            QCOMPARE(registro->item(1)->value().toString(), u"CHAPA"_s);
            QCOMPARE(registro->item(2)->value().toDouble(), 1.5);
            QTest::keyClick(grade, Qt::Key_Escape);
        });
        QVERIFY(!Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.pending(), 0);
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);

        // The check alone: the same window, the same answer.
        script.answer([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        QVERIFY(!mod_OP::Verificar_Picking_Andamento(PROM1));
        QVERIFY(script.failures().isEmpty());
        // Without a window the listing is not shown, and the answer is still false.
        production::definir_relatorio_generico({});
        QVERIFY(!mod_OP::Verificar_Picking_Andamento(PROM1));
        QVERIFY(mod_OP::Verificar_Picking_Andamento(PROM2));
        QCOMPARE(retrato(), antes);
    }

    void produzida_e_excluida_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<double>("pendente"); // of the entry's 8, in lot LQ
        QTest::addColumn<double>("liberado"); // of lot LQ, by a release naming the programming
        QTest::addColumn<QString>("saida");
        QTest::newRow("em acabado") << u"PA"_s << 0.0 << 0.0 << u"PA"_s;
        QTest::newRow("toda na quarentena") << u"QUA"_s << 8.0 << 0.0 << u"QUA"_s;
        QTest::newRow("toda na quarentena, sem lote") << u"QUA"_s << 0.0 << 0.0 << u"QUA"_s;
        QTest::newRow("toda liberada da quarentena") << u"QUA"_s << 8.0 << 8.0 << u"PA"_s;
    }

    // The posted production is reversed first (components back to raw material, the goods out
    // of where they lie), then the programming goes; every ledger row it named stays, noted.
    void produzida_e_excluida()
    {
        QFETCH(QString, destino);
        QFETCH(double, pendente);
        QFETCH(double, liberado);
        QFETCH(QString, saida);
        produzida(destino, pendente);
        if (liberado > 0) {
            db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, "
                     u"moty_quarentena_saida, moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, "
                     u"0), ('QENT', 'ENTRADA QUARENTENA', 'E', 1, 0, 1)"_s);
            QVERIFY(liberar_nomeando(PROM1, u"QUA"_s, u"LQ"_s, liberado));
        }
        const double antes = disponivel(u"PA01"_s, saida);
        // The fixture's two rows, the consumption and the entry, and the release's two rows.
        const int do_lote
            = contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_prom_fkey = '%1'"_s.arg(PROM1)) - (liberado > 0 ? 2 : 0);
        QVERIFY(Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(disponivel(C1, MP), 2.0);
        QCOMPARE(disponivel(u"PA01"_s, saida), antes - 8);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(PROM1)), 0);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_prom_fkey = '%1'"_s.arg(PROM1)), 0);
        // The fixture's two rows, the consumption, the entry and their two reversal rows; the
        // NULL memo stays NULL.
        QCOMPARE(do_lote, 4);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_memo LIKE '%[PROGRAMAÇÃO DA OP EXCLUÍDA EM: %'"_s),
                 5 + (liberado > 0 ? 2 : 0));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s), 2);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // A reversal that fails (the order names no raw-material warehouse to give the components
    // back to) ends the deletion at once: the appointments and the sheet deleted before it are
    // back, and a caller's transaction is undone with it.
    void estorno_que_falha_desfaz_tudo()
    {
        produzida();
        db->exec(u"UPDATE Production_Order SET pror_mp_almx_fkey = '' WHERE pror_pkey = '%1'"_s.arg(OP1));
        const QString antes = retrato();
        const QString estoque = db->table_text(u"Stock"_s);
        QVERIFY(!Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QCOMPARE(retrato(), antes);
        QCOMPARE(db->table_text(u"Stock"_s), estoque);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);

        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        mod_Coletor::Executar_SQL(u"UPDATE Production_Order SET pror_qty = 99 WHERE pror_pkey = ?"_s, nullptr,
                                  mod_Coletor::adExecuteNoRecords, { OP1 });
        QVERIFY(!Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QVERIFY_THROWS_EXCEPTION(std::exception, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
        QCOMPARE(db->raw_text(u"SELECT pror_qty FROM Production_Order"_s).toDouble(), 10.0);
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    // The reversal alone keeps the programming, its appointments and its sheet.
    void produzida_e_estornada()
    {
        produzida();
        QVERIFY(Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QCOMPARE(disponivel(C1, MP), 2.0);
        QCOMPARE(disponivel(u"PA01"_s, u"PA"_s), 0.0);
        QCOMPARE(retrato().section(u'\n', 0, 2),
                 u"Production_Order_Moviment 1/1\nProduction_Order_Moviment_Detail 1/1\nProcess_Flow_Report 2/2"_s);
        QCOMPARE(db->raw_text(u"SELECT prom_qty_produzido || '/' || prom_qty_perdido FROM Production_Order_Moviment "
                              u"WHERE prom_pkey = '%1'"_s.arg(PROM1)),
                 u"0/0"_s);
    }

    void quarentena_parcial_recusada_data()
    {
        QTest::addColumn<double>("pendente");
        QTest::newRow("um pendente de 8") << 1.0;
        QTest::newRow("7,99 de 8") << 7.99;
        QTest::newRow("mais que os 8 bons") << 9.0;
    }

    // Goods partly released from quarantine: the deletion and the reversal are refused with the
    // system's text, whatever product the object held before, and nothing is written.
    void quarentena_parcial_recusada()
    {
        QFETCH(double, pendente);
        em_quarentena(pendente);
        const QString antes = retrato();
        QVERIFY(!Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QVERIFY(!Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), PROM1));
        const QString texto
            = u"O saldo produzido está parcialmente liberado no controle de quarentena, impedindo que haja estorno. "
              u"Proceda liberando todo o saldo produzido ou mantendo todo ele na quarentena para então solicitar "
              u"estorno. Não é possível estornar havendo saldo dividido entre quarentena e estoque de produto "
              u"acabado."_s;
        QCOMPARE(avisos, QStringList({ texto, texto }));
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void liberacao_em_milesimos_data()
    {
        QTest::addColumn<qint64>("perda"); // thousandths of the 10 produced
        QTest::addColumn<qint64>("liberado"); // thousandths released naming the programming
        QTest::addColumn<bool>("exclusao"); // Delete_Moviment, else Estornar_Movimento
        QTest::addColumn<bool>("metade_antes"); // 5 with 1 lost reversed by Produzir before the release
        QTest::addColumn<bool>("aceito");
        for (const bool exclusao : { false, true }) {
            const char* caminho = exclusao ? "Delete_Moviment" : "Estornar_Movimento";
            for (const qint64 liberado : { 1, 4, 5 })
                QTest::addRow("%s, liberado 0,00%d", caminho, int(liberado))
                    << qint64(2000) << liberado << exclusao << false << false;
            QTest::addRow("%s, 7,999 liberados", caminho) << qint64(2000) << qint64(7999) << exclusao << false << false;
            QTest::addRow("%s, nada liberado", caminho) << qint64(2000) << qint64(0) << exclusao << false << true;
            QTest::addRow("%s, tudo liberado", caminho) << qint64(2000) << qint64(8000) << exclusao << false << true;
            QTest::addRow("%s, 7,655 bons, nada liberado", caminho)
                << qint64(2345) << qint64(0) << exclusao << false << true;
            QTest::addRow("%s, 7,655 bons, 0,005 liberado", caminho)
                << qint64(2345) << qint64(5) << exclusao << false << false;
            // The partial reversal unlinks the entry: the rest is still known to lie in quarantine.
            QTest::addRow("%s, metade estornada, nada liberado", caminho)
                << qint64(2000) << qint64(0) << exclusao << true << true;
            QTest::addRow("%s, metade estornada, 0,001 liberado", caminho)
                << qint64(2000) << qint64(1) << exclusao << true << false;
            QTest::addRow("%s, metade estornada, o resto liberado", caminho)
                << qint64(2000) << qint64(4000) << exclusao << true << true;
        }
    }
    // A posting of 10 into quarantine with its entry share, part of it released naming the
    // programming: any part released short of the whole, to the thousandth, refuses the deletion
    // and the reversal with nothing written; none released takes the goods out of the
    // quarantine and leaves finished goods as they were; all released takes them out of
    // finished goods.
    void liberacao_em_milesimos()
    {
        QFETCH(qint64, perda);
        QFETCH(qint64, liberado);
        QFETCH(bool, exclusao);
        QFETCH(bool, metade_antes);
        QFETCH(bool, aceito);
        qint64 bons = 10000 - perda;
        produzida(u"QUA"_s, bons / 1000.0, 10, perda / 1000.0);
        if (metade_antes) {
            QString pa = u"PA"_s;
            QVERIFY(Cls_OP().Produzir(mod_Coletor::Data_Hora_Servidor(), PROM1, -5, -1,
                                      QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 2, WIP, pa, 0));
            QCOMPARE(pa, u"QUA"_s);
            bons -= 4000;
        }
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
                 u"moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, 0), ('QENT', 'ENTRADA "
                 u"QUARENTENA', 'E', 1, 0, 1)"_s);
        if (liberado > 0)
            QVERIFY(Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, u"QUA"_s, u"PA"_s, u"1"_s, u"PA01"_s,
                                                   liberado / 1000.0, 12.5, u"LQ"_s, {}, PROM1, OP1, u"LIBERADO"_s,
                                                   u"0000000007"_s));
        const auto milesimos = [&](const QString& almx) { return std::llround(disponivel(u"PA01"_s, almx) * 1000); };
        QCOMPARE(milesimos(u"QUA"_s), bons - liberado);
        QCOMPARE(milesimos(u"PA"_s), liberado);
        const QString antes
            = retrato() + db->table_text(u"Stock"_s) + db->table_text(u"Kardex"_s) + db->table_text(u"Kardex_Lote"_s);
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QCOMPARE(exclusao ? Cls_OP().Delete_Moviment(agora, PROM1) : Cls_OP().Estornar_Movimento(agora, PROM1), aceito);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        if (!aceito) {
            QCOMPARE(avisos.size(), 1);
            QVERIFY(avisos.first().startsWith(u"O saldo produzido está parcialmente liberado"_s));
            QCOMPARE(retrato() + db->table_text(u"Stock"_s) + db->table_text(u"Kardex"_s)
                         + db->table_text(u"Kardex_Lote"_s),
                     antes);
            return;
        }
        QVERIFY(avisos.isEmpty());
        QCOMPARE(milesimos(u"QUA"_s), 0);
        QCOMPARE(milesimos(u"PA"_s), 0);
        QCOMPARE(disponivel(C1, MP), 2.0);
        // The components given back whole by the first reversal; the goods' last reversal row
        // where they lay.
        QCOMPARE(db->raw_text(u"SELECT kard_almx_fkey FROM Kardex WHERE kard_prod_fkey = 'PA01' AND kard_tipo = 'C' "
                              u"ORDER BY kard_pkey DESC LIMIT 1"_s),
                 liberado == 0 ? u"QUA"_s : u"PA"_s);
        // The half reversed before came out of the quarantine too.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Kardex WHERE kard_prod_fkey = 'PA01' AND kard_tipo = 'C' AND "
                        u"kard_almx_fkey = 'QUA'"_s),
                 (metade_antes ? 1 : 0) + (liberado == 0 ? 1 : 0));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_pkey = '%1' AND "
                        u"prom_qty_produzido = 0 AND prom_qty_perdido = 0"_s.arg(PROM1)),
                 exclusao ? 0 : 1);
    }

    void lote_liberado_sem_programacao_data()
    {
        QTest::addColumn<qint64>("liberado"); // thousandths of lot LQ05 released naming no programming
        QTest::addColumn<int>("operacao"); // 0 Estornar_Movimento, 1 Delete_Moviment, 2 Produzir's reversal
        QTest::newRow("2,736 liberados, Estornar_Movimento") << qint64(2736) << 0;
        QTest::newRow("2,736 liberados, Delete_Moviment") << qint64(2736) << 1;
        QTest::newRow("tudo liberado, Estornar_Movimento") << qint64(8000) << 0;
        QTest::newRow("tudo liberado, Delete_Moviment") << qint64(8000) << 1;
        QTest::newRow("tudo liberado, Produzir") << qint64(8000) << 2;
    }
    // Twelve programmings each with 8 in quarantine in its own lot; the fifth's lot releases part
    // or all of its goods by a release that names only the lot. Part released: the fifth's goods
    // are split, so its reversal and its deletion are refused with the operator told and nothing
    // written. All released: they are reversed out of finished goods, and the quarantine keeps
    // the others' 88. Either way the other eleven release their 8 each afterwards, and no
    // warehouse's lots hold more than its stock.
    void lote_liberado_sem_programacao()
    {
        QFETCH(qint64, liberado);
        QFETCH(int, operacao);
        doze_em_quarentena();
        const QString quinta = doze.at(4);
        QVERIFY(liberar_lote(5, liberado / 1000.0));
        const auto milesimos = [&](const QString& almx) { return std::llround(disponivel(u"PA01"_s, almx) * 1000); };
        QCOMPARE(milesimos(u"QUA"_s), 96000 - liberado);
        QCOMPARE(milesimos(u"PA"_s), liberado);
        const auto tudo = [&] {
            return retrato() + db->table_text(u"Stock"_s) + db->table_text(u"Kardex"_s)
                + db->table_text(u"Kardex_Lote"_s) + db->table_text(u"Lote"_s) + db->table_text(u"Lote_Almoxarifado"_s)
                + db->table_text(u"Production_Order_Moviment"_s);
        };
        const QString antes = tudo();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = u"PA"_s;
        const bool feito = operacao == 0 ? Cls_OP().Estornar_Movimento(agora, quinta)
            : operacao == 1              ? Cls_OP().Delete_Moviment(agora, quinta)
                                         : Cls_OP().Produzir(agora, quinta, -8, 0, agora, 0, 2, WIP, pa, 0);
        if (liberado < 8000) {
            QVERIFY(!feito);
            QCOMPARE(avisos.size(), 1);
            QVERIFY(
                avisos.first().startsWith(u"O saldo produzido está parcialmente liberado no controle de quarentena"_s));
            QCOMPARE(tudo(), antes);
        } else {
            QVERIFY(feito);
            QCOMPARE(pa, u"PA"_s);
            QVERIFY(avisos.isEmpty());
            QCOMPARE(milesimos(u"PA"_s), 0);
            QCOMPARE(milesimos(u"QUA"_s), 88000);
        }
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(lotes_alem_do_estoque(), QString());
        for (int k = 1; k <= 12; ++k)
            if (k != 5)
                QVERIFY2(liberar_lote(k, 8), qPrintable(lote_de(k)));
        QCOMPARE(milesimos(u"QUA"_s), liberado < 8000 ? 8000 - liberado : 0);
        QCOMPARE(milesimos(u"PA"_s), 88000 + (liberado < 8000 ? liberado : 0));
        QCOMPARE(lotes_alem_do_estoque(), QString());
    }

    void lote_partilhado_e_liberado_em_parte_data() { linhas_estorno_ou_exclusao(); }
    // The first programming's 12.501 good goods entered in two lots, 8.125 in LQ1 and 4.376 in
    // LQ2, which the second programming shares with 7.989 of its own; a release naming only the
    // lot takes 4.061 of LQ1 into finished goods. The first programming's goods are split (LQ1's
    // 4.064 and LQ2's 4.376 still pending): its reversal and deletion are refused, nothing written,
    // however the second programming's goods stand. The second's 7.989 are wholly pending and
    // leave the quarantine with its lot share. Once the first's lots are released whole, it
    // leaves finished goods with them. No lot of any warehouse is ever below 0 or above its stock.
    void lote_partilhado_e_liberado_em_parte()
    {
        QFETCH(int, operacao);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 13.735, 1.234, { { u"LQ1"_s, 8.125 }, { u"LQ2"_s, 4.376 } });
        const QString p2 = postada_em_lotes(2, 7.989, 0, { { u"LQ2"_s, 7.989 } });
        QVERIFY(!p1.isEmpty() && !p2.isEmpty());
        QVERIFY(liberar_do_lote(u"LQ1"_s, 4.061));
        QCOMPARE(lotes_por_almoxarifado(), u"LQ1@PA=4.061 LQ1@QUA=4.064 LQ2@QUA=12.365"_s);
        QCOMPARE(lotes_fora_do_estoque(), QString());

        const auto recusada = [&](const char* passo) {
            const QString antes = tudo();
            avisos.clear();
            QVERIFY2(!estornar_ou_excluir(operacao, p1), passo);
            QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
            QCOMPARE(tudo(), antes);
            QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        };
        recusada("com a segunda na quarentena");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), p2));
        QCOMPARE(lotes_por_almoxarifado(), u"LQ1@PA=4.061 LQ1@QUA=4.064 LQ2@QUA=4.376"_s);
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 8440);
        QCOMPARE(milesimos_de_pa(u"PA"_s), 4061);
        QCOMPARE(lotes_fora_do_estoque(), QString());
        recusada("com a segunda estornada");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(liberar_do_lote(u"LQ1"_s, 4.064));
        QVERIFY(liberar_do_lote(u"LQ2"_s, 4.376));
        avisos.clear();
        QVERIFY(estornar_ou_excluir(operacao, p1));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(lotes_por_almoxarifado(), QString());
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
        QCOMPARE(milesimos_de_pa(u"PA"_s), 0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void lote_partilhado_sai_pela_parte_de_cada_um_data()
    {
        QTest::addColumn<int>("operacao"); // 0 Estornar_Movimento, 1 Delete_Moviment
        QTest::addColumn<bool>("parte_antes"); // 3.001 reversed by Produzir first
        QTest::newRow("Estornar_Movimento") << 0 << false;
        QTest::newRow("Delete_Moviment") << 1 << false;
        QTest::newRow("3,001 por Produzir, depois Estornar_Movimento") << 0 << true;
    }
    // Nothing released: the first programming posted 4.125 in LA, which the second shares with
    // 7.989, and 8.376 in LB. Its reversal takes out of each lot its own share of it, never the
    // lot's whole balance in lot order: LA keeps the second's 7.989, which is still wholly
    // pending and leaves in turn.
    void lote_partilhado_sai_pela_parte_de_cada_um()
    {
        QFETCH(int, operacao);
        QFETCH(bool, parte_antes);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 12.501, 0, { { u"LA"_s, 4.125 }, { u"LB"_s, 8.376 } });
        const QString p2 = postada_em_lotes(2, 9.223, 1.234, { { u"LA"_s, 7.989 } });
        QVERIFY(!p1.isEmpty() && !p2.isEmpty());
        if (parte_antes) {
            QString pa = u"PA"_s;
            const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
            QVERIFY(Cls_OP().Produzir(agora, p1, -3.001, 0, agora, 0, 2, WIP, pa, 0));
            QCOMPARE(pa, u"QUA"_s);
            QCOMPARE(lotes_por_almoxarifado(), u"LA@QUA=9.113 LB@QUA=8.376"_s);
        }
        QVERIFY(estornar_ou_excluir(operacao, p1));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(lotes_por_almoxarifado(), u"LA@QUA=7.989"_s);
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 7989);
        QCOMPARE(milesimos_de_pa(u"PA"_s), 0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
        QVERIFY(Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), p2));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(lotes_por_almoxarifado(), QString());
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    void estorno_parcial_fora_da_quarentena_data()
    {
        QTest::addColumn<qint64>("liberado"); // thousandths of LQ21 released naming no programming
        QTest::addColumn<bool>("aceito"); // Produzir's reversal of 2.345 with 0.239 lost, 2.106 good
        QTest::addColumn<bool>("resto_pendente"); // what it leaves lies wholly in quarantine
        QTest::newRow("0,170 liberado") << qint64(170) << false << false;
        QTest::newRow("2,105 liberados") << qint64(2105) << false << false;
        QTest::newRow("2,106 liberados") << qint64(2106) << true << true;
        QTest::newRow("2,500 liberados") << qint64(2500) << true << false;
    }
    // Twelve programmings numbered 1, 3, .. 23 posted 10 with 2 lost into quarantine, each with its
    // own lot LQnn of 8; LQ13 releases 4.989 and LQ21 part of its goods, both naming no
    // programming. A partial reversal of the 21st out of finished goods takes only what of its
    // own lot left the quarantine: short of the 2.106 it takes, it is refused with the operator
    // told and nothing written; otherwise it takes LQ21 alone and leaves LQ13's goods be. Then
    // releasing by lot what each lot still holds in quarantine empties it, the 21st's rest is
    // reversed, and finished goods hold the other eleven's 88 in their own lots.
    void estorno_parcial_fora_da_quarentena()
    {
        QFETCH(qint64, liberado);
        QFETCH(bool, aceito);
        QFETCH(bool, resto_pendente);
        estrada_da_quarentena();
        const auto lote = [](int n) { return u"LQ%1"_s.arg(n, 2, 10, QChar(u'0')); };
        for (int n = 1; n <= 23; n += 2)
            QVERIFY(!postada_em_lotes(n, 10, 2, { { lote(n), 8 } }).isEmpty());
        const QString p21 = guid(21, 0x50);
        QVERIFY(liberar_do_lote(lote(13), 4.989));
        QVERIFY(liberar_do_lote(lote(21), liberado / 1000.0));
        QCOMPARE(milesimos_de_pa(u"PA"_s), 4989 + liberado);

        const QString antes = tudo();
        QString pa = u"PA"_s;
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        avisos.clear();
        QCOMPARE(Cls_OP().Produzir(agora, p21, -2.345, -0.239, agora, 0, 2, WIP, pa, 0), aceito);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(pa, u"PA"_s);
        if (!aceito) {
            QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
            QCOMPARE(tudo(), antes);
        } else {
            QVERIFY(avisos.isEmpty());
            QCOMPARE(milesimos_de_pa(u"PA"_s), 4989 + liberado - 2106);
            QCOMPARE(db->raw_text(u"SELECT printf('%.3f/%.3f', prom_qty_produzido, prom_qty_perdido) FROM "
                                  u"Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(p21)),
                     u"7.655/1.761"_s);
            QStringList lotes;
            for (int n = 1; n <= 23; n += 2)
                lotes << (n == 13       ? u"LQ13@PA=4.989 LQ13@QUA=3.011"_s
                              : n != 21 ? u"%1@QUA=8.000"_s.arg(lote(n))
                                        : (liberado > 2106 ? u"LQ21@PA=%1 "_s.arg((liberado - 2106) / 1000.0, 0, 'f', 3)
                                                           : QString())
                                  + u"LQ21@QUA=%1"_s.arg((8000 - liberado) / 1000.0, 0, 'f', 3));
            QCOMPARE(lotes_por_almoxarifado(), lotes.join(u' '));
            avisos.clear();
            QCOMPARE(Cls_OP().Estornar_Movimento(agora, p21), resto_pendente);
            QCOMPARE(avisos.size(), resto_pendente ? 0 : 1);
        }
        QCOMPARE(lotes_fora_do_estoque(), QString());

        // Whatever each lot still holds in quarantine goes by lot; the 21st's rest after it.
        for (int n = 1; n <= 23; n += 2) {
            const double resta = db->raw_text(u"SELECT IFNULL(SUM(CASE klot_tipo WHEN 'E' THEN klot_qtde ELSE "
                                              u"-klot_qtde END), 0) FROM Kardex_Lote INNER JOIN Kardex ON "
                                              u"klot_kard_fkey = kard_pkey WHERE klot_lote_numero_fkey = '%1' AND "
                                              u"kard_almx_fkey = 'QUA'"_s.arg(lote(n)))
                                     .toDouble();
            if (std::llround(resta * 1000) > 0)
                QVERIFY2(liberar_do_lote(lote(n), resta), qPrintable(lote(n)));
        }
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
        if (!resto_pendente)
            QVERIFY(Cls_OP().Estornar_Movimento(agora, p21));
        QCOMPARE(milesimos_de_pa(u"PA"_s), 88000);
        QString esperado;
        for (int n = 1; n <= 23; n += 2)
            if (n != 21)
                esperado += u"%1@PA=8.000 "_s.arg(lote(n));
        QCOMPARE(lotes_por_almoxarifado(), esperado.trimmed());
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    void liberada_para_outro_almoxarifado_data() { linhas_estorno_ou_exclusao(); }
    // The goods left the quarantine whole, by a release naming the programming, into a warehouse
    // other than the order's finished goods: nothing of its lot lies where the reversal takes the
    // goods from, so it is refused with the operator told, nothing written and no transaction left
    // open, inside the deletion's level as well as the reversal's.
    void liberada_para_outro_almoxarifado()
    {
        QFETCH(int, operacao);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 9.359, 1.234, { { u"LQ1"_s, 8.125 } });
        QVERIFY(!p1.isEmpty());
        QVERIFY(Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, u"QUA"_s, u"X3"_s, u"1"_s, u"PA01"_s, 8.125, 12.5,
                                               u"LQ1"_s, {}, p1, OP1, u"LIBERADO"_s, u"0000000007"_s));
        const QString antes = tudo();
        QVERIFY(!estornar_ou_excluir(operacao, p1));
        QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
        QCOMPARE(tudo(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(lotes_por_almoxarifado(), u"LQ1@X3=8.125"_s);
    }

    void duas_quarentenas_data()
    {
        QTest::addColumn<bool>("duas"); // the second posting into another quarantine, else into the first
        QTest::addColumn<qint64>("liberado_l1"); // thousandths of L1's 8 released naming the programming
        QTest::addColumn<qint64>("liberado_l2"); // of L2's 4
        // 0 Estornar_Movimento, 1 Delete_Moviment, 2 Produzir(-5) naming PA, 3 Produzir(-4) naming PA,
        // 4 Produzir(-4) naming PA and then Estornar_Movimento
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QString>("aviso"); // empty: done; else the operator's message, nothing written
        QTest::addColumn<QString>("saiu_de"); // where Produzir's goods left from
        QTest::addColumn<QString>("lotes"); // the lots by warehouse afterwards
        const QString dividida = production::kQuarentenaParcial;
        const QString quarentenas
            = u"Não é possível estornar: o saldo produzido está em quarentena nos almoxarifados QUA e QUB, e o "
              u"estorno retira todo o saldo estornado de um só almoxarifado de quarentena, que precisa guardá-lo. "
              u"Estorne em partes, informando o almoxarifado de quarentena de cada parte, ou libere o saldo da "
              u"quarentena para então solicitar o estorno."_s;
        QTest::newRow("liberada das duas, Estornar_Movimento")
            << true << 8000LL << 4000LL << 0 << QString() << QString() << QString();
        QTest::newRow("liberada das duas, Delete_Moviment")
            << true << 8000LL << 4000LL << 1 << QString() << QString() << QString();
        QTest::newRow("liberada das duas, Produzir(-5)")
            << true << 8000LL << 4000LL << 2 << QString() << u"PA"_s << u"L1@PA=3.000 L2@PA=4.000"_s;
        QTest::newRow("4 de L1 em QUA, Estornar_Movimento")
            << true << 4000LL << 4000LL << 0 << dividida << QString() << QString();
        QTest::newRow("4 de L1 em QUA, Delete_Moviment")
            << true << 4000LL << 4000LL << 1 << dividida << QString() << QString();
        QTest::newRow("4 de L1 em QUA, Produzir(-5)")
            << true << 4000LL << 4000LL << 2 << QString() << u"PA"_s << u"L1@QUA=4.000 L2@PA=3.000"_s;
        QTest::newRow("nada liberado, Estornar_Movimento")
            << true << 0LL << 0LL << 0 << quarentenas << QString() << QString();
        QTest::newRow("nada liberado, Delete_Moviment")
            << true << 0LL << 0LL << 1 << quarentenas << QString() << QString();
        QTest::newRow("nada liberado, Produzir(-4)")
            << true << 0LL << 0LL << 3 << QString() << u"QUB"_s << u"L1@QUA=8.000"_s;
        QTest::newRow("nada liberado, Produzir(-5)")
            << true << 0LL << 0LL << 2 << QString() << u"QUA"_s << u"L1@QUA=3.000 L2@QUB=4.000"_s;
        QTest::newRow("nada liberado, Produzir(-4), depois Estornar_Movimento")
            << true << 0LL << 0LL << 4 << QString() << u"QUB"_s << QString();
        QTest::newRow("uma quarentena, nada liberado, Estornar_Movimento")
            << false << 0LL << 0LL << 0 << QString() << QString() << QString();
        QTest::newRow("uma quarentena, nada liberado, Produzir(-5)")
            << false << 0LL << 0LL << 2 << QString() << u"QUA"_s << u"L1@QUA=3.000 L2@QUA=4.000"_s;
        QTest::newRow("uma quarentena, liberada, Estornar_Movimento")
            << false << 8000LL << 4000LL << 0 << QString() << QString() << QString();
        QTest::newRow("uma quarentena, 4 de L1 nela, Estornar_Movimento")
            << false << 4000LL << 4000LL << 0 << dividida << QString() << QString();
    }
    // One programming posts 8 good goods into QUA in L1, then 4 into QUB (or QUA again) in L2, and
    // releases by its name some of them into finished goods. Goods released whole from both are
    // its own in finished goods: reversed and deleted there, in whole or in part. Goods pending
    // in one quarantine and released from the other are split. Goods wholly pending in two
    // quarantines leave one of them only when it alone holds what is reversed (the latest
    // posting's, else the other): otherwise the operator is told where they are. Every refusal writes nothing; no lot
    // ever reads above or below its stock.
    void duas_quarentenas()
    {
        QFETCH(bool, duas);
        QFETCH(qint64, liberado_l1);
        QFETCH(qint64, liberado_l2);
        QFETCH(int, operacao);
        QFETCH(QString, aviso);
        QFETCH(QString, saiu_de);
        QFETCH(QString, lotes);
        estrada_da_quarentena();
        db->exec(
            u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('QUB', 'QUARENTENA B', 1)"_s);
        const QString segunda = duas ? u"QUB"_s : u"QUA"_s;
        const QString p1 = postada_em_lotes(1, 8, 0, { { u"L1"_s, 8 } });
        QVERIFY(!p1.isEmpty());
        QVERIFY(postar_em_lotes(p1, 4, 0, { { u"L2"_s, 4 } }, segunda));
        if (liberado_l1 > 0)
            QVERIFY(liberar_nomeando(p1, u"QUA"_s, u"L1"_s, liberado_l1 / 1000.0));
        if (liberado_l2 > 0)
            QVERIFY(liberar_nomeando(p1, segunda, u"L2"_s, liberado_l2 / 1000.0));
        QCOMPARE(milesimos_de_pa(u"PA"_s), liberado_l1 + liberado_l2);
        QCOMPARE(lotes_fora_do_estoque(), QString());

        const QString antes = tudo();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = u"PA"_s;
        bool feito = false;
        if (operacao < 2)
            feito = estornar_ou_excluir(operacao, p1);
        else
            feito = Cls_OP().Produzir(agora, p1, operacao == 2 ? -5 : -4, 0, agora, 0, 2, WIP, pa, 0);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        if (!aviso.isEmpty()) {
            QVERIFY(!feito);
            QCOMPARE(avisos, QStringList { aviso });
            QCOMPARE(tudo(), antes);
            return;
        }
        QVERIFY(feito);
        QVERIFY(avisos.isEmpty());
        if (operacao >= 2)
            QCOMPARE(pa, saiu_de);
        if (operacao == 4)
            QVERIFY(Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), p1));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(lotes_por_almoxarifado(), lotes);
        QCOMPARE(lotes_fora_do_estoque(), QString());
        if (operacao != 2 && operacao != 3) {
            QCOMPARE(milesimos_de_pa(u"PA"_s), 0);
            QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
            QCOMPARE(milesimos_de_pa(u"QUB"_s), 0);
        }
    }

    void quarentena_e_acabado_data() { linhas_estorno_ou_exclusao(); }
    // One programming posts 8 into the quarantine in L1, then 4 into finished goods in L2, and
    // releases nothing: its goods are split between the quarantine and finished goods, so its
    // reversal and its deletion are refused with the operator told and nothing written.
    void quarentena_e_acabado()
    {
        QFETCH(int, operacao);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 8, 0, { { u"L1"_s, 8 } });
        QVERIFY(!p1.isEmpty());
        QVERIFY(postar_em_lotes(p1, 4, 0, { { u"L2"_s, 4 } }, u"PA"_s));
        const QString antes = tudo();
        QVERIFY(!estornar_ou_excluir(operacao, p1));
        QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
        QCOMPARE(tudo(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void estorno_parcial_fora_de_lotes_data()
    {
        QTest::addColumn<QString>("nomeado"); // the warehouse Produzir's reversal of 4 names
        QTest::addColumn<bool>("aceito");
        QTest::newRow("nomeando o processo") << WIP << false;
        QTest::newRow("nomeando outro almoxarifado") << X3 << false;
        QTest::newRow("nomeando o acabado") << u"PA"_s << true;
    }
    // A programming posts 8 into the quarantine in L1, then 4 into finished goods outside lots;
    // work in process and another warehouse hold 10 of the product each that are nobody's of it.
    // A partial reversal of 4 takes goods outside lots only where the programming has them:
    // naming finished goods it takes its 4 there; naming any other warehouse it is refused with
    // the operator told and nothing written, and the 10 there stay.
    void estorno_parcial_fora_de_lotes()
    {
        QFETCH(QString, nomeado);
        QFETCH(bool, aceito);
        estrada_da_quarentena();
        for (const QString& almx : { WIP, X3 }) {
            QString kardex, documento, lote;
            QVERIFY(Cls_Stock().Make_Moviment_New(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), u"ENT"_s, u"PA01"_s, {},
                                                  {}, {}, {}, {}, {}, {}, {}, {}, {}, kardex, 10, documento, 4,
                                                  u"carga"_s, almx, {}, {}, {}, {}, lote, {}, {}, false));
        }
        const QString p1 = postada_em_lotes(1, 8, 0, { { u"L1"_s, 8 } });
        QVERIFY(!p1.isEmpty());
        QVERIFY(postar_em_lotes(p1, 4, 0, {}, u"PA"_s));
        const QString antes = tudo();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = nomeado;
        QCOMPARE(Cls_OP().Produzir(agora, p1, -4, 0, agora, 0, 2, WIP, pa, 0), aceito);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(milesimos_de_pa(WIP), 10000);
        QCOMPARE(milesimos_de_pa(X3), 10000);
        if (!aceito) {
            QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
            QCOMPARE(tudo(), antes);
            return;
        }
        QVERIFY(avisos.isEmpty());
        QCOMPARE(milesimos_de_pa(u"PA"_s), 0);
        QCOMPARE(lotes_por_almoxarifado(), u"L1@QUA=8.000"_s);
        // What is left lies wholly in the quarantine, and leaves it.
        QVERIFY(Cls_OP().Estornar_Movimento(agora, p1));
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    void quarentena_sem_lotes_data() { linhas_estorno_ou_exclusao(); }
    // A programming posts 10 into the quarantine with no lot, another 10 into finished goods:
    // the first's goods are still all in the quarantine, and leave it; finished goods keep the
    // second's.
    void quarentena_sem_lotes()
    {
        QFETCH(int, operacao);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 10, 0, {});
        const QString p2 = postada_em_lotes(2, 10, 0, {}, u"PA"_s);
        QVERIFY(!p1.isEmpty() && !p2.isEmpty());
        QVERIFY(estornar_ou_excluir(operacao, p1));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(milesimos_de_pa(u"QUA"_s), 0);
        QCOMPARE(milesimos_de_pa(u"PA"_s), 10000);
    }

    void estorno_parcial_nomeando_a_quarentena_data()
    {
        QTest::addColumn<double>("qtde"); // reversed by Produzir naming the quarantine
        QTest::addColumn<bool>("aceito");
        QTest::newRow("5, com 4 pendentes") << 5.0 << false;
        QTest::newRow("4, com 4 pendentes") << 4.0 << true;
    }
    // Two programmings post 10 each into the quarantine, in L1 and L2; 6 of L1 leave by a release
    // naming the first. A partial reversal of the first that names the quarantine takes only its
    // own 4 there: beyond them it is refused with the operator told and nothing written; within
    // them it takes L1 alone. The second's reversal then takes its 10.
    void estorno_parcial_nomeando_a_quarentena()
    {
        QFETCH(double, qtde);
        QFETCH(bool, aceito);
        estrada_da_quarentena();
        const QString p1 = postada_em_lotes(1, 10, 0, { { u"L1"_s, 10 } });
        const QString p2 = postada_em_lotes(2, 10, 0, { { u"L2"_s, 10 } });
        QVERIFY(!p1.isEmpty() && !p2.isEmpty());
        QVERIFY(liberar_nomeando(p1, u"QUA"_s, u"L1"_s, 6));
        const QString antes = tudo();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString qua = u"QUA"_s;
        QCOMPARE(Cls_OP().Produzir(agora, p1, -qtde, 0, agora, 0, 2, WIP, qua, 0), aceito);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        if (!aceito) {
            QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
            QCOMPARE(tudo(), antes);
        } else {
            QVERIFY(avisos.isEmpty());
            QCOMPARE(lotes_por_almoxarifado(), u"L1@PA=6.000 L2@QUA=10.000"_s);
        }
        QCOMPARE(lotes_fora_do_estoque(), QString());
        avisos.clear();
        QVERIFY(Cls_OP().Estornar_Movimento(agora, p2));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(lotes_por_almoxarifado(), aceito ? u"L1@PA=6.000"_s : u"L1@PA=6.000 L1@QUA=4.000"_s);
        QCOMPARE(milesimos_de_pa(u"QUA"_s), aceito ? 0 : 4000);
        QCOMPARE(lotes_fora_do_estoque(), QString());
    }

    // Nothing posted: the reversal has nothing to do and answers true; the programming stays.
    void estorno_sem_producao()
    {
        const QString antes = retrato();
        QVERIFY(Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), PROM1));
        QCOMPARE(retrato(), antes);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void chave_em_branco_ou_desconhecida()
    {
        const QString antes = retrato();
        QVERIFY(!Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), QString()));
        QVERIFY(!Cls_OP().Estornar_Movimento(mod_Coletor::Data_Hora_Servidor(), u" "_s));
        QVERIFY(
            Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), u"{D0000000-0000-4000-8000-0000000000FF}"_s));
        QCOMPARE(retrato(), antes);
    }

    // The checks and every write run in one level of the shared transaction; the check's reads
    // carry the server's locks.
    void um_so_nivel_com_as_leituras_travadas()
    {
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
        const QStringList travadas = testsupport::comandos_com(gravadora, u"WITH (UPDLOCK, HOLDLOCK)"_s);
        // The deletion's three, the order's row that the fitting of its reservations holds, and
        // the stock row and reservation row the fitting looks up before it makes them.
        QCOMPARE(travadas.size(), 6);
        QCOMPARE(testsupport::comandos_com(gravadora, u"SELECT stoc_pkey FROM Stock WITH (UPDLOCK, HOLDLOCK)"_s).size(),
                 1);
        QCOMPARE(testsupport::comandos_com(gravadora, u"FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK)"_s).size(), 1);
        QCOMPARE(testsupport::comandos_com(gravadora, u"FROM Production_Order WITH (UPDLOCK, HOLDLOCK)"_s).size(), 1);
        for (const QString& c : travadas)
            QVERIFY2(c.startsWith(u"[T] "_s), qPrintable(c));
        for (const QString& c : testsupport::comandos_com(gravadora, u"DELETE"_s))
            QVERIFY2(c.startsWith(u"[T] "_s), qPrintable(c));
    }

    void quarentena_lida_travada_data()
    {
        QTest::addColumn<int>("operacao"); // 0 deletion, 1 reversal, 2 the reversal's own call
        QTest::newRow("exclusão") << 0;
        QTest::newRow("estorno") << 1;
        QTest::newRow("reversão chamada direto") << 2;
    }

    // Goods wholly in quarantine: each time the pending balance decides whether and where they
    // leave (the refusal's check, then the reversal itself), the product's quarantine stock is
    // read first under the locks the release from quarantine takes, and what the programming
    // has there (its ledger rows, then its lots' shares) after it under the same hints, in the
    // level that reverses them, so that no release moves part of them in between.
    void quarentena_lida_travada()
    {
        QFETCH(int, operacao);
        produzida(u"QUA"_s, 8);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = u"PA"_s;
        if (operacao == 0)
            QVERIFY(Cls_OP().Delete_Moviment(agora, PROM1));
        else if (operacao == 1)
            QVERIFY(Cls_OP().Estornar_Movimento(agora, PROM1));
        else
            QVERIFY(Cls_OP().Produzir(agora, PROM1, -10, -2, agora, 0, 2, WIP, pa, 0));
        QCOMPARE(disponivel(u"PA01"_s, u"QUA"_s), 0.0);
        QStringList lidas;
        for (qsizetype i = 0; i < gravadora.comandos.size(); ++i) {
            const QString& c = gravadora.comandos[i];
            const bool trava = c.contains(u"FROM Stock WITH (UPDLOCK, HOLDLOCK)"_s) && c.contains(u"almx_quarentena"_s);
            const bool razao = c.contains(u"AS Saida_Quarentena FROM Kardex WITH (UPDLOCK, HOLDLOCK)"_s);
            const bool lotes = c.contains(u"SELECT klot_lote_numero_fkey, klot_fiit_fkey"_s)
                && c.contains(u"FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK)"_s);
            if (trava || razao || lotes)
                lidas << (gravadora.em_transacao.value(i) ? u"[T] "_s : u"[ ] "_s)
                        + (trava       ? u"trava"_s
                               : razao ? u"razão"_s
                                       : u"lotes"_s);
        }
        const QStringList par { u"[T] trava"_s, u"[T] razão"_s, u"[T] lotes"_s };
        QCOMPARE(lidas, operacao < 2 ? par + par : par);
    }

    void falha_em_cada_comando_data()
    {
        QTest::addColumn<bool>("postada");
        QTest::newRow("nada produzido") << false;
        QTest::newRow("produção a estornar") << true;
    }

    // Whatever statement fails, the database is as it was and no transaction is left open; the
    // error reaches the caller.
    void falha_em_cada_comando()
    {
        QFETCH(bool, postada);
        const auto montar = [&] {
            cleanup();
            init();
            if (postada)
                produzida();
        };
        montar();
        int comandos = 0;
        {
            auto& gravadora = testsupport::gravar_conexao_compartilhada();
            QVERIFY(Cls_OP().Delete_Moviment(mod_Coletor::Data_Hora_Servidor(), PROM1));
            comandos = int(gravadora.comandos.size());
        }
        QVERIFY(comandos > 15);
        for (int n = 1; n <= comandos; ++n) {
            montar();
            const QString antes = retrato() + db->table_text(u"Stock"_s);
            const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
            db->fail_statement(n);
            QVERIFY_THROWS_EXCEPTION(std::exception, Cls_OP().Delete_Moviment(agora, PROM1));
            QVERIFY2(!mod_Coletor::gbTransacao_Aberta, qPrintable(QString::number(n)));
            QVERIFY2(retrato() + db->table_text(u"Stock"_s) == antes, qPrintable(QString::number(n)));
        }
    }
};

QTEST_MAIN(TestExclusaoProgramacao)

#include "tst_exclusao_programacao.moc"
