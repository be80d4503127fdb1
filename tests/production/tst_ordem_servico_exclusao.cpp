// Deleting a service order: every row that hangs on it goes and other orders' rows stay, its
// lot shares leave the lot balances, its reservations are zeroed and kept; a revised order is
// refused; a failure at any statement leaves the database as it was.
#include "core/mod_Coletor.h"
#include "production/Cls_Ordem_Servico.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// kA and kB are two full orders in branch '001'. kRevisao is added only by the revision test, as
// the order kA points to as its next revision.
const QString kA = u"{E0000000-0000-4000-8000-00000000000A}"_s;
const QString kB = u"{E0000000-0000-4000-8000-00000000000B}"_s;
const QString kRevisao = u"{E0000000-0000-4000-8000-0000000000C0}"_s;

// The rows of one order, each table its own number so that a test names what it finds.
void ordem(testsupport::SharedDatabase& db, const QString& chave, int n, double reserva, double lote)
{
    // tipo becomes two hex digits and n becomes five decimal digits, so tipo 10 with n 2 gives
    // "{E0a00002-0000-4000-8000-000000000000}". Keys differ per table and per order, and A's keys
    // sort before B's.
    const auto guid = [n](int tipo) {
        return u"{E%1%2-0000-4000-8000-000000000000}"_s.arg(tipo, 2, 16, QChar(u'0')).arg(n, 5, 10, QChar(u'0'));
    };
    db.exec(u"INSERT INTO OS (oser_pkey, oser_docu_numb, oser_site) VALUES ('%1', '%2', '001')"_s.arg(chave).arg(n));
    db.exec(
        u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde) VALUES ('%1', '%2', 'P1', 5)"_s
            .arg(guid(1), chave));
    // Reservations are 5 for A and 7 for B, which matches the 12 locked on the stock row.
    db.exec(u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_osit_fkey) VALUES ('%1', "
            u"'{5A000000-0000-4000-8000-000000000001}', %2, '%3')"_s.arg(guid(2))
                .arg(reserva)
                .arg(guid(1)));
    db.exec(
        u"INSERT INTO OS_Itens_Retirada (osrt_pkey, osrt_oser_fkey, osrt_prod_fkey) VALUES ('%1', '%2', 'EXT')"_s.arg(
            guid(3), chave));
    db.exec(u"INSERT INTO OS_Itens_Retirada_Detail (osrs_pkey, osrs_osrt_fkey, osrs_oser_fkey) VALUES ('%1', '%2', "
            u"'%3')"_s.arg(guid(4), guid(3), chave));
    db.exec(u"INSERT INTO OS_Itens_Retirada_Detail_Verificacoes (oirv_pkey, oirv_osrs_fkey) VALUES ('%1', '%2')"_s.arg(
        guid(5), guid(4)));
    db.exec(u"INSERT INTO OS_Apontamentos (osap_pkey, osap_oser_fkey) VALUES ('%1', '%2')"_s.arg(guid(6), chave));
    // Follow-ups also carry an integer id n. The extension table links to that id and not to the
    // key.
    db.exec(u"INSERT INTO CRM_Follow_Up (crmf_id, crmf_pkey, crmf_oser_fkey) VALUES (%1, '%2', '%3')"_s.arg(n).arg(
        guid(7), chave));
    db.exec(u"INSERT INTO CRM_Follow_Up_Alert (crma_pkey, crma_crmf_fkey) VALUES ('%1', '%2')"_s.arg(guid(8), guid(7)));
    db.exec(u"INSERT INTO CRM_Follow_Up_Participantes (crmp_pkey, crmp_crmf_fkey) VALUES ('%1', '%2')"_s.arg(guid(9),
                                                                                                             guid(7)));
    db.exec(u"INSERT INTO CRM_follow_Up_Extensao (crmxt_pkey, crmxt_crmf_id) VALUES ('%1', %2)"_s.arg(guid(10)).arg(n));
    db.exec(u"INSERT INTO OS_Fotos (osfot_pkey, osfot_oser_fkey) VALUES ('%1', '%2')"_s.arg(guid(11), chave));
    // The order extension is tied to the order's integer oser_id, read back from the row just
    // inserted.
    db.exec(u"INSERT INTO OS_Extensao (osext_pkey, osext_oser_id) SELECT '%1', oser_id FROM OS WHERE oser_pkey = "
            u"'%2'"_s.arg(guid(12), chave));
    // Lot shares are 10 for A and 20 for B, which sum to L1's balance of 30. Deleting A must leave
    // 30 − 10 = 20.
    db.exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_qtde, klot_tipo, "
            u"klot_oser_fkey) VALUES ('%1', 'P1', 'L1', %2, 'E', '%3')"_s.arg(guid(13))
                .arg(lote)
                .arg(chave));
}

} // namespace

class TestOrdemServicoExclusao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Every warning shown is collected here, so a test can compare the exact text.
    QStringList avisos;
    // This counts +1 per hourglass on and −1 per off. Zero means every turn-on was matched by a
    // turn-off.
    int ampulhetas = 0;

    void montar()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES ('P1', 'PECA', "
                 u"'01000001', 0)"_s);
        db->exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MP', 'MATERIA PRIMA')"_s);
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, stoc_actu_qty, "
                 u"stoc_lock_qty) VALUES ('{5A000000-0000-4000-8000-000000000001}', 'P1', 'MP', '0', 100, 12)"_s);
        db->exec(u"INSERT INTO Lote (lote_prod_fkey, lote_numero, lote_saldo) VALUES ('P1', 'L1', 30)"_s);
        ordem(*db, kA, 1, 5, 10);
        ordem(*db, kB, 2, 7, 20);
    }

    // Per table, the rows of the first order, then those of the second; the reservations and
    // the lot balance.
    QString retrato()
    {
        QStringList partes;
        // These tables name the order directly, so each is counted separately for A and for B as
        // "A/B".
        const char* const tabelas[][2] = {
            { "OS", "oser_pkey" },
            { "OS_Itens", "osit_oser_fkey" },
            { "OS_Itens_Retirada", "osrt_oser_fkey" },
            { "OS_Itens_Retirada_Detail", "osrs_oser_fkey" },
            { "OS_Apontamentos", "osap_oser_fkey" },
            { "CRM_Follow_Up", "crmf_oser_fkey" },
            { "OS_Fotos", "osfot_oser_fkey" },
            { "Kardex_Lote", "klot_oser_fkey" },
        };
        for (const auto& t : tabelas)
            partes << u"%1 %2/%3"_s.arg(QLatin1String(t[0]))
                          .arg(db->raw_text(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                             QLatin1String(t[1]), kA)))
                          .arg(db->raw_text(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(QLatin1String(t[0]),
                                                                                             QLatin1String(t[1]), kB)));
        // These tables hang on the order only through another table, so they are counted whole.
        // After deleting A, 1 means only B's row is left.
        for (const char* t : { "OS_Itens_Retirada_Detail_Verificacoes", "CRM_Follow_Up_Alert",
                               "CRM_Follow_Up_Participantes", "CRM_follow_Up_Extensao", "OS_Extensao", "Stock_Lock" })
            partes << u"%1 %2"_s.arg(QLatin1String(t),
                                     db->raw_text(u"SELECT COUNT(*) FROM %1"_s.arg(QLatin1String(t))));
        // Quantities are listed in key order, so A's reservation comes before B's, as in "5,7"
        // before and "0,7" after.
        partes << u"reservas "_s
                + db->raw_text(u"SELECT GROUP_CONCAT(stol_qty, ',') FROM (SELECT stol_qty FROM "
                               u"Stock_Lock ORDER BY stol_pkey)"_s);
        partes << u"lote "_s + db->raw_text(u"SELECT lote_saldo FROM Lote"_s);
        partes << u"revisão "_s
                + db->raw_text(u"SELECT GROUP_CONCAT(IFNULL(oser_revisao_proxima_oser_fkey, '-'), ',') "
                               u"FROM (SELECT oser_revisao_proxima_oser_fkey FROM OS ORDER BY oser_pkey)"_s);
        return partes.join(u'\n');
    }

private slots:
    void init()
    {
        avisos.clear();
        ampulhetas = 0;
        // The hooks are set on the class, not on an instance, which is why cleanup resets them to
        // empty functions for later tests.
        Cls_Ordem_Servico::Definir_Aviso([this](const QString& texto) { avisos << texto; });
        Cls_Ordem_Servico::Definir_Ampulheta([this](bool ligada) { ampulhetas += ligada ? 1 : -1; });
        montar();
    }
    void cleanup()
    {
        db.reset();
        Cls_Ordem_Servico::Definir_Aviso({});
        Cls_Ordem_Servico::Definir_Ampulheta({});
    }

    void exclui_so_a_ordem()
    {
        // Every direct table drops to 0/1 and every indirect table to 1. Both Stock_Lock rows
        // stay, with A's at 0, and the lot balance falls to 20.
        QVERIFY(Cls_Ordem_Servico().Delete(kA));
        QCOMPARE(retrato(),
                 u"OS 0/1\nOS_Itens 0/1\nOS_Itens_Retirada 0/1\nOS_Itens_Retirada_Detail 0/1\n"
                 u"OS_Apontamentos 0/1\nCRM_Follow_Up 0/1\nOS_Fotos 0/1\nKardex_Lote 0/1\n"
                 u"OS_Itens_Retirada_Detail_Verificacoes 1\nCRM_Follow_Up_Alert 1\n"
                 u"CRM_Follow_Up_Participantes 1\nCRM_follow_Up_Extensao 1\nOS_Extensao 1\nStock_Lock 2\n"
                 u"reservas 0,7\nlote 20\nrevisão -"_s);
        // What stays belongs to the other order.
        QCOMPARE(db->raw_text(u"SELECT oirv_osrs_fkey||crma_crmf_fkey||crmp_crmf_fkey||crmxt_crmf_id||osext_oser_id "
                              u"FROM OS_Itens_Retirada_Detail_Verificacoes, CRM_Follow_Up_Alert, "
                              u"CRM_Follow_Up_Participantes, CRM_follow_Up_Extensao, OS_Extensao"_s),
                 db->raw_text(u"SELECT osrs_pkey||crmf_pkey||crmf_pkey||crmf_id||oser_id FROM "
                              u"OS_Itens_Retirada_Detail, CRM_Follow_Up, OS WHERE oser_pkey = '%1'"_s.arg(kB)));
        QCOMPARE(ampulhetas, 0);
    }

    void revisada_recusada_ate_excluir_a_revisao()
    {
        // kA now points to a next revision. Delete must refuse it with exactly one warning, change
        // nothing, leave no transaction open and keep the hourglass balanced.
        db->exec(u"INSERT INTO OS (oser_pkey, oser_docu_numb, oser_site) VALUES ('%1', '3', '001')"_s.arg(kRevisao));
        db->exec(u"UPDATE OS SET oser_revisao_proxima_oser_fkey = '%1' WHERE oser_pkey = '%2'"_s.arg(kRevisao, kA));
        const QString antes = retrato();
        QVERIFY(!Cls_Ordem_Servico().Delete(kA));
        QCOMPARE(avisos,
                 QStringList { u"Esta OS já foi revisada em uma OS superior, não podendo ser excluída. Para "
                               u"excluí-la, é necessário excluir as revisões futuras primeiro."_s });
        QCOMPARE(retrato(), antes);
        QCOMPARE(ampulhetas, 0);
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);

        // Once the revision is deleted, kA can be deleted, and only kB's row is left in OS.
        QVERIFY(Cls_Ordem_Servico().Delete(kRevisao));
        QVERIFY(Cls_Ordem_Servico().Delete(kA));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM OS"_s).toInt(), 1);
    }

    void chave_desconhecida()
    {
        const QString antes = retrato();
        // An unknown key counts as a successful delete and leaves every count unchanged.
        QVERIFY(Cls_Ordem_Servico().Delete(u"{E0000000-0000-4000-8000-0000000000FF}"_s));
        QCOMPARE(retrato(), antes);
    }

    // Whatever statement fails, the order, its rows, its reservations and the lot balance are
    // as they were, and the pointer is the arrow again.
    void falha_em_cada_comando()
    {
        int comandos = 0;
        {
            // A successful delete is recorded first to learn how many statements it runs, which
            // must be more than 15.
            testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
            QVERIFY(Cls_Ordem_Servico().Delete(kA));
            comandos = int(gravadora.comandos.size());
        }
        QVERIFY(comandos > 15);
        // For each statement in turn, the database is rebuilt through cleanup and init, so every
        // attempt starts from the same state. Only that one statement is made to fail.
        for (int n = 1; n <= comandos; ++n) {
            cleanup();
            init();
            const QString antes = retrato();
            db->fail_statement(n);
            QVERIFY_THROWS_EXCEPTION(std::exception, Cls_Ordem_Servico().Delete(kA));
            QVERIFY2(!mod_Coletor::gbTransacao_Aberta, qPrintable(QString::number(n)));
            QCOMPARE(retrato(), antes);
            QCOMPARE(ampulhetas, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestOrdemServicoExclusao)

#include "tst_ordem_servico_exclusao.moc"
