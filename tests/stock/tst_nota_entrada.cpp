// Removal of a received invoice or of one of its items: what goes, what stays, the refusals,
// a failure at any statement, and a removal racing another terminal's exit.
#include "core/valores.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_NotaFiscal.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/quarentena_fixture.h"
#include "tests/stock/retrato_estoque.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace estoque_teste;
using namespace quarentena_teste;

namespace {

const char* kVariavel = "COLETOR_NOTA_ENTRADA_TERMINAL";

const QString NF2 = u"{F1000000-0000-4000-8000-000000000002}"_s;
const QString IT3 = u"{F1100000-0000-4000-8000-000000000003}"_s;
const QString NAO_HA = u"{F1100000-0000-4000-8000-0000000000FF}"_s;
const QString BUOI = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString SEM_ESTOQUE = u"PX99999900000001"_s;

const QString kMensagemRqd = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens possui RQD "
                             u"(Registro da Qualidade da Disposição) atrelado a ele."_s;
const QString kMensagemQuarentena
    = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens já foram liberados no processo de "
      u"quarentena. Somente após estorno dessa liberação será possível excluir a nota fiscal."_s;

// The tables that hang on an item, each with its column naming the item.
const QList<QPair<QString, QString>> kDoItem {
    { u"Requisition_Liberation"_s, u"relh_fiit_fkey"_s },
    { u"Certificado_Terceiros"_s, u"crtt_fiit_fkey"_s },
    { u"Fiscal_Document_In_Item_Source"_s, u"fitsr_fiit_pkey"_s },
    { u"Fiscal_Document_Out_Dependency"_s, u"fddp_origem_fiit_fkey"_s },
    { u"Ressarcimento_ICMS_CAT42"_s, u"rict_fiit_fkey"_s },
    { u"Fiscal_Document_In_Item_Buy_Order_item"_s, u"fioi_fiit_fkey"_s },
    { u"Fiscal_Document_In_Item_Series"_s, u"fits_fiit_pkey"_s },
    { u"Kardex_Lote"_s, u"klot_fiit_fkey"_s },
    { u"Historico_Quarentena"_s, u"hsqr_fiit_fkey"_s },
};

// One terminal of the race: the removal of the invoice, or an exit of 7 of the same product
// from the same warehouse.
int terminal(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    return testsupport::trabalhar_como_terminal(p.at(0), [&] {
        testsupport::conexao_na_barreira(p.at(1), 2).armar();
        if (p.at(2) == u"cancelar"_s) {
            if (!Cls_Stock().Document_In_Cancel(NF1, QString()))
                throw std::runtime_error("remoção recusada");
            return;
        }
        Movimento m;
        m.tipo = SAI;
        m.qtde = 7;
        m.data = mod_Coletor::Data_Hora_Servidor();
        if (!mover(m))
            throw std::runtime_error("saída recusada");
    });
}

// The invoice NF1 (id 501, entry type ENT) and NF2 (id 502) on a plant where `exec` runs.
void plantar_notas(const std::function<void(const QString&)>& exec)
{
    plantar_quarentena(exec);
    exec(u"UPDATE Fiscal_Document_In SET fiin_id = 501, fiin_moty_fkey = 'ENT'"_s);
    exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_moty_fkey) VALUES ('%1', 502, "
         u"'000124', 'ENT')"_s.arg(NF2));
}

// The cases of an operation run alone and inside a caller's transaction.
void com_e_sem_chamador()
{
    QTest::addColumn<bool>("chamador");
    QTest::newRow("sem transação do chamador") << false;
    QTest::newRow("na transação do chamador") << true;
}

} // namespace

class TestNotaEntrada : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::shared_ptr<AnfitriaoGravado> anfitriao;
    int saidas_criticas = 0;

    int n(const QString& sql) { return int(core::numero(db->scalar(sql))); }
    double numero(const QString& sql) { return core::numero(db->scalar(sql)); }

    int dependentes_do_item(const QString& item)
    {
        int total = 0;
        for (const auto& [tabela, coluna] : kDoItem)
            total += n(u"SELECT COUNT(*) FROM %1 WHERE %2 = '%3'"_s.arg(tabela, coluna, item));
        return total;
    }

    int dependentes_da_nota()
    {
        return n(u"SELECT (SELECT COUNT(*) FROM Fiscal_Document_In_Service) + (SELECT COUNT(*) FROM "
                 u"Vormtek_Integracao) + (SELECT COUNT(*) FROM Fiscal_Document_In_Email) + (SELECT COUNT(*) FROM "
                 u"Fiscal_Document_In_Info_Complementar) + (SELECT COUNT(*) FROM fiscal_document_in_referenciada) + "
                 u"(SELECT COUNT(*) FROM Pre_DFe_NFe WHERE pdnfe_fiin_id = 501)"_s);
    }

    // An item of NF1 received into a warehouse (lots given: one share each; a blank lot: none),
    // with its id and one row in every table that hangs on an item.
    void item(const QString& chave, int id, const QList<QPair<QString, double>>& lotes, double qtde,
              const QString& almx = A1, const QString& produto = P1)
    {
        receber(*db, chave, lotes, qtde, almx, produto);
        db->exec(
            u"UPDATE Fiscal_Document_In_Item SET fiit_id = %1, fiit_unit_cust = 12.5 WHERE fiit_pkey = '%2'"_s.arg(id)
                .arg(chave));
        const QString it = chave;
        db->exec(u"INSERT INTO Requisition_Liberation (relh_pkey, relh_fiit_fkey) VALUES (NEWID(), '%1')"_s.arg(it));
        db->exec(u"INSERT INTO Certificado_Terceiros (crtt_pkey, crtt_prod_fkey, crtt_lote_numero_fkey, "
                 u"crtt_fiit_fkey) VALUES (NEWID(), '%1', 'CERT', '%2')"_s.arg(produto, it));
        db->exec(
            u"INSERT INTO Fiscal_Document_In_Item_Source (fitsr_pkey, fitsr_fiit_pkey) VALUES (NEWID(), '%1')"_s.arg(
                it));
        db->exec(u"INSERT INTO Fiscal_Document_Out_Dependency (fddp_pkey, fddp_origem_fiit_fkey) VALUES (NEWID(), "
                 u"'%1')"_s.arg(it));
        db->exec(u"INSERT INTO Ressarcimento_ICMS_CAT42 (rict_pkey, rict_fiit_fkey) VALUES (NEWID(), '%1')"_s.arg(it));
        // An accounting line of the item outside the invoice's entries, with its cost-centre share.
        db->exec(u"INSERT INTO Lancamentos_Contabeis_Detalhe (lacod_id, lacod_lacon_id, lacod_fiit_id) VALUES (%1, "
                 u"NULL, %2)"_s.arg(1000 + id)
                     .arg(id));
        db->exec(
            u"INSERT INTO Lancamentos_Contabeis_Detalhe_CC (lcdcc_id, lcdcc_lacod_id) VALUES (%1, %2)"_s.arg(2000 + id)
                .arg(1000 + id));
        db->exec(u"INSERT INTO Fiscal_Document_In_Item_Buy_Order_item (fioi_pkey, fioi_fiit_fkey, fioi_buoi_fkey, "
                 u"fioi_qty) VALUES (NEWID(), '%1', '%2', 30.456)"_s.arg(it, BUOI));
    }

    // Every stock row (available and reserved), every warehouse's last ledger balance, at the
    // columns' four decimals, and the lot balances left per warehouse.
    QString zerado()
    {
        return db->raw_text(
            u"SELECT (SELECT group_concat(printf('%.4f', CAST(round(stoc_actu_qty * 10000) AS INTEGER) / 10000.0) || ' "
            u"' "
            u"|| printf('%.4f', CAST(round(stoc_lock_qty * 10000) AS INTEGER) / 10000.0), ' ') FROM Stock) || ' | ' || "
            u"(SELECT group_concat(printf('%.4f', k.kard_actu_qtde + k.kard_lock_qtde), ' ') "
            u"FROM Kardex k WHERE k.kard_orde = (SELECT u.kard_orde FROM Kardex u WHERE u.kard_prod_fkey = "
            u"k.kard_prod_fkey AND u.kard_almx_fkey = k.kard_almx_fkey ORDER BY u.kard_data DESC, u.kard_orde DESC "
            u"LIMIT 1)) || ' | ' || (SELECT COUNT(*) FROM Lote_Almoxarifado)"_s);
    }

private slots:
    void init()
    {
        db = abrir();
        plantar_notas([this](const QString& s) { db->exec(s); });
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey) VALUES ('%1', 'SEM ESTOQUE', "
                 u"'01000001')"_s.arg(SEM_ESTOQUE));
        db->exec(u"INSERT INTO buy_order_iten (buoi_pkey, buoi_deli_qty, buoi_expo_date) VALUES ('%1', 100, "
                 u"'2026-01-05')"_s.arg(BUOI));
        // Three accounting entries, two of NF1, each with a line and its cost-centre share.
        for (int e = 1; e <= 3; ++e) {
            db->exec(u"INSERT INTO Lancamentos_Contabeis (lacon_id) VALUES (%1)"_s.arg(e));
            db->exec(u"INSERT INTO Lancamentos_Contabeis_Nota_Terceiros (lcntr_id, lcntr_lacon_id, lcntr_fiin_id) "
                     u"VALUES (%1, %1, %2)"_s.arg(e)
                         .arg(e < 3 ? 501 : 502));
            db->exec(
                u"INSERT INTO Lancamentos_Contabeis_Detalhe (lacod_id, lacod_lacon_id) VALUES (%1, %2)"_s.arg(e * 10)
                    .arg(e));
            db->exec(u"INSERT INTO Lancamentos_Contabeis_Detalhe_CC (lcdcc_id, lcdcc_lacod_id) VALUES (%1, %2)"_s
                         .arg(e * 100)
                         .arg(e * 10));
        }
        // The invoice's own rows, and its payables; NF2's payable.
        db->exec(
            u"INSERT INTO Fiscal_Document_In_Service (finsv_pkey, finsv_fiin_fkey) VALUES (NEWID(), '%1')"_s.arg(NF1));
        db->exec(u"INSERT INTO Vormtek_Integracao (vmtit_id, vmtit_fiin_fkey) VALUES (1, '%1')"_s.arg(NF1));
        db->exec(u"INSERT INTO Pre_DFe_NFe (pdnfe_id, pdnfe_chave, pdnfe_fiin_id) VALUES (1, 'CHAVE', 501)"_s);
        db->exec(u"INSERT INTO Fiscal_Document_In_Email (fdiem_id, fdiem_fiin_id) VALUES (1, 501)"_s);
        db->exec(u"INSERT INTO Fiscal_Document_In_Info_Complementar (fincp_pkey, fincp_fiin_fkey) VALUES (NEWID(), "
                 u"'%1')"_s.arg(NF1));
        db->exec(
            u"INSERT INTO fiscal_document_in_referenciada (fdirf_pkey, fdirf_fiin_fkey) VALUES (NEWID(), '%1')"_s.arg(
                NF1));
        db->exec(u"INSERT INTO Account_ToPay (topa_pkey, topa_fiin_fkey) VALUES ('T1', '%1'), ('T2', '%1'), ('T9', "
                 u"'%2')"_s.arg(NF1, NF2));
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
        saidas_criticas = 0;
    }
    void cleanup()
    {
        stock::definir_anfitriao({});
        mod_Coletor::gsDatabase_Name.clear();
        fechar(db);
    }

    void cupom_fiscal_nunca_cancelado()
    {
        QString chave = NF1;
        bool nuvem = true;
        QVERIFY(!Cls_NotaFiscal().Cancelar_CFE_SAT(chave, nuvem));
        QCOMPARE(chave, NF1);
        QVERIFY(nuvem);
    }

    // One item of two goes with what hangs on it and with every accounting entry of the invoice;
    // the invoice, the other item and the payables stay.
    void um_item_de_dois()
    {
        item(IT1, 1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        item(IT2, 2, { { QString(), 10 } }, 10, A1, P2);
        const QString entrada = core::texto(db->scalar(u"SELECT fiit_kard_fkey FROM Fiscal_Document_In_Item WHERE "
                                                       u"fiit_pkey = '%1'"_s.arg(IT1)));

        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, u" "_s + IT1 + u" "_s));

        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item WHERE fiit_pkey = '%1'"_s.arg(IT1)), 0);
        QCOMPARE(dependentes_do_item(IT1), 0);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Lancamentos_Contabeis_Detalhe WHERE lacod_fiit_id = 1"_s), 0);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item WHERE fiit_pkey = '%1'"_s.arg(IT2)), 1);
        QCOMPARE(dependentes_do_item(IT2), 6);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In"_s), 2);
        QCOMPARE(dependentes_da_nota(), 6);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Account_ToPay"_s), 3);
        // Every entry of NF1 with its lines and shares; NF2's and the other item's line stay.
        QCOMPARE(db->raw_text(u"SELECT group_concat(lacon_id) FROM Lancamentos_Contabeis"_s), u"3"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(lcntr_id) FROM Lancamentos_Contabeis_Nota_Terceiros"_s), u"3"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(lacod_id) FROM (SELECT lacod_id FROM Lancamentos_Contabeis_Detalhe "
                              u"ORDER BY 1)"_s),
                 u"30,1002"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(lcdcc_id) FROM (SELECT lcdcc_id FROM "
                              u"Lancamentos_Contabeis_Detalhe_CC ORDER BY 1)"_s),
                 u"300,2002"_s);
        // Stock by a reversal row; the entry row loses its invoice link.
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, A1), 0.0);
        QCOMPARE(db->raw_text(u"SELECT kard_tipo || '|' || kard_moty_fkey || '|' || kard_qtde || '|' || kard_custo || "
                              u"'|' || ifnull(kard_fiin_fkey, 'nulo') FROM Kardex WHERE kard_tipo = 'C'"_s),
                 u"C|ENT|100|12.5|nulo"_s);
        QCOMPARE(db->raw_text(u"SELECT ifnull(kard_fiin_fkey, 'nulo') FROM Kardex WHERE kard_pkey = %1"_s.arg(entrada)),
                 u"nulo"_s);
        QCOMPARE(db->raw_text(u"SELECT kard_actu_qtde FROM Kardex WHERE kard_prod_fkey = 'P000000000000001' ORDER BY "
                              u"kard_orde DESC LIMIT 1"_s),
                 u"0"_s);
        // Lots gone with their shares; the buy order gets its 30.456 back.
        QCOMPARE(n(u"SELECT COUNT(*) FROM Lote WHERE lote_prod_fkey = 'P000000000000001'"_s), 0);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Lote_Almoxarifado WHERE loax_prod_fkey = 'P000000000000001'"_s), 0);
        QCOMPARE(db->raw_text(u"SELECT buoi_deli_qty || '|' || ifnull(buoi_expo_date, 'nulo') FROM buy_order_iten"_s),
                 u"69.544|nulo"_s);

        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(anfitriao->ampulhetas, 1);
        QCOMPARE(anfitriao->cursores, 1);
    }

    void ultimo_item_data()
    {
        QTest::addColumn<QString>("cancelar");
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<bool>("titulos_apagados");
        QTest::newRow("pela chave, sem ajuste") << IT2 << QString() << false;
        QTest::newRow("pela chave, ajuste 1") << IT2 << u"1"_s << true;
        QTest::newRow("pela chave, ajuste 0") << IT2 << u"0"_s << false;
        QTest::newRow("pela chave, ajuste S") << IT2 << u"S"_s << false;
        QTest::newRow("todos os itens, ajuste 1") << QString() << u"1"_s << true;
    }
    // The last item takes the invoice and its rows; its payables only with the setting "1".
    void ultimo_item()
    {
        QFETCH(QString, cancelar);
        QFETCH(QString, ajuste);
        QFETCH(bool, titulos_apagados);
        item(IT2, 2, { { u"L1"_s, 10 } }, 10, A1, P2);
        if (cancelar.isEmpty())
            item(IT1, 1, { { QString(), 5 } }, 5);
        if (!ajuste.isEmpty())
            db->exec(
                u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_FIIN_DROP_TOPA', '%1')"_s.arg(ajuste));

        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, cancelar));

        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item"_s), 0);
        QCOMPARE(dependentes_do_item(IT2) + dependentes_do_item(IT1), 0);
        QCOMPARE(db->raw_text(u"SELECT group_concat(fiin_id) FROM Fiscal_Document_In"_s), u"502"_s);
        QCOMPARE(dependentes_da_nota(), 0);
        // No cost-centre share is left of a line that went.
        QCOMPARE(db->raw_text(u"SELECT group_concat(lcdcc_id) FROM Lancamentos_Contabeis_Detalhe_CC"_s), u"300"_s);
        // The pre-document stays, unlinked.
        QCOMPARE(db->raw_text(u"SELECT pdnfe_chave || '|' || ifnull(pdnfe_fiin_id, 'nulo') FROM Pre_DFe_NFe"_s),
                 u"CHAVE|nulo"_s);
        QCOMPARE(
            db->raw_text(u"SELECT group_concat(topa_pkey) FROM (SELECT topa_pkey FROM Account_ToPay ORDER BY 1)"_s),
            titulos_apagados ? u"T9"_s : u"T1,T2,T9"_s);
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, A1), 0.0);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(anfitriao->avisos.isEmpty());
    }

    void nada_a_remover_data()
    {
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("chave_item");
        QTest::newRow("item de outra nota") << NF1 << IT3;
        QTest::newRow("item desconhecido") << NF1 << NAO_HA;
        QTest::newRow("nota desconhecida") << u"{F1000000-0000-4000-8000-0000000000FF}"_s << QString();
        QTest::newRow("nota em branco") << u"  "_s << QString();
    }
    // False with no message and no transaction begun.
    void nada_a_remover()
    {
        QFETCH(QString, nota);
        QFETCH(QString, chave_item);
        item(IT1, 1, { { u"L1"_s, 10 } }, 10);
        db->exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_qty) VALUES "
                 u"('%1', '%2', 'P000000000000001', 3)"_s.arg(IT3, NF2));
        const auto antes = digestos(*db);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();

        QVERIFY(!Cls_Stock().Document_In_Cancel(nota, chave_item));

        QVERIFY(!gravadora.em_transacao.contains(true));
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
    }

    // An exit out of the quarantine that names no item, no programming and no lot.
    void sair_sem_dono(double qtde)
    {
        Movimento m;
        m.tipo = SAI;
        m.almx = Q1;
        m.qtde = qtde;
        QVERIFY(mover(m));
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("chamador");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("RQD no outro item") << u"rqd"_s << false << kMensagemRqd;
        QTest::newRow("RQD, na transação do chamador") << u"rqd"_s << true << kMensagemRqd;
        QTest::newRow("liberada em parte") << u"parcial"_s << false << kMensagemQuarentena;
        QTest::newRow("liberada em parte, na transação do chamador") << u"parcial"_s << true << kMensagemQuarentena;
        // Without lots the pending quantity cannot be told by item: any release refuses.
        QTest::newRow("sem lotes, liberada em parte") << u"sem lotes"_s << false << kMensagemQuarentena;
        QTest::newRow("sem lotes, liberada em parte, na transação do chamador")
            << u"sem lotes"_s << true << kMensagemQuarentena;
        // A release that names neither the item nor a programming: the quarantine no longer
        // holds what the removal would take out of it (in the product's stock, or in the lot).
        QTest::newRow("liberada sem o item") << u"sem item"_s << false << kMensagemQuarentena;
        QTest::newRow("liberada sem o item, na transação do chamador") << u"sem item"_s << true << kMensagemQuarentena;
        // Goods outside lots that are an item's leave the quarantine by no release that names
        // nobody; an exit that names nobody takes them all the same.
        QTest::newRow("sem lotes, saída sem o item") << u"sem lotes, sem item"_s << false << kMensagemQuarentena;
        // Two items of the same product and lot: each alone would still fit, both do not.
        QTest::newRow("duas entradas, liberada sem o item") << u"soma"_s << false << kMensagemQuarentena;
        QTest::newRow("sem lotes, duas entradas, saída sem o item")
            << u"sem lotes, soma"_s << false << kMensagemQuarentena;
        // A reversal row that would count as goods coming in.
        const QString tipo = u"O item %1 (produto P000000000000001) não pode ser estornado com o tipo de movimento "
                             u"\"ZZZ\" no almoxarifado Q1: o estorno somaria a quantidade ao estoque em vez de "
                             u"retirá-la. A nota fiscal de entrada não foi excluída."_s.arg(IT1);
        QTest::newRow("tipo desconhecido") << u"tipo"_s << false << tipo;
        QTest::newRow("tipo desconhecido, na transação do chamador") << u"tipo"_s << true << tipo;
    }
    // Nothing written; a caller's transaction stays open and unharmed.
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(bool, chamador);
        QFETCH(QString, mensagem);
        const QString lote = caso.startsWith(u"sem lotes"_s) ? QString() : u"L1"_s;
        const bool soma = caso.endsWith(u"soma"_s);
        item(IT1, 1, { { lote, 100 } }, 100, Q1);
        // An item in lots outside quarantine refuses by itself once any release is on record.
        item(IT2, 2, { { lote.isEmpty() ? QString() : u"L2"_s, 10 } }, 10, A1);
        if (soma)
            item(IT3, 3, { { lote, 100 } }, 100, Q1);
        if (caso == u"rqd"_s)
            db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_fiit_fkey, rrqd_prod_fkey) VALUES (NEWID(), '%1', "
                     u"'P000000000000001')"_s.arg(IT2));
        else if (caso == u"tipo"_s)
            db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_moty_fkey = 'ZZZ' WHERE fiit_pkey = '%1'"_s.arg(IT1));
        else if (lote.isEmpty() && (caso.contains(u"sem item"_s) || soma))
            sair_sem_dono(30);
        else
            QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 30, 12.5, lote,
                                                   caso.contains(u"sem item"_s) || soma ? QString() : IT1, {}, {},
                                                   u"LIBERADO"_s, u"0000000007"_s));
        const auto antes = digestos(*db);
        std::optional<mod_Coletor::NivelTransacao> nivel;
        if (chamador)
            nivel.emplace();

        QVERIFY(!Cls_Stock().Document_In_Cancel(NF1, soma ? QString() : IT1));

        QCOMPARE(anfitriao->avisos, QStringList { mensagem });
        QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
        if (nivel) {
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(1));
            db->exec(u"INSERT INTO Lancamentos_Contabeis (lacon_id) VALUES (99)"_s);
            nivel->commit();
            QCOMPARE(n(u"SELECT COUNT(*) FROM Lancamentos_Contabeis WHERE lacon_id = 99"_s), 1);
            db->exec(u"DELETE FROM Lancamentos_Contabeis WHERE lacon_id = 99"_s);
        }
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // The removal takes every item's quantity out of the quarantine's stock row, lots or not: a
    // release without the item, or an exit naming nobody, that leaves less there refuses it,
    // though it leave the lot whole. 12.345 received, 0.005 released from the lot (below the
    // hundredth a lot's share keeps), or 0.005 or 4 taken out without a lot by an exit (no release
    // naming nobody and no lot takes an item's goods).
    void recusa_pelo_estoque_da_quarentena_data()
    {
        QTest::addColumn<QString>("lote");
        QTest::addColumn<QString>("lote_liberado"); // empty: an exit naming nobody
        QTest::addColumn<double>("liberado");
        QTest::newRow("sem lotes, 0.005 saídos sem o item") << QString() << QString() << 0.005;
        QTest::newRow("em lote, 0.005 liberado do lote") << u"L1"_s << u"L1"_s << 0.005;
        QTest::newRow("em lote, 4 saídos sem lote") << u"L1"_s << QString() << 4.0;
    }
    void recusa_pelo_estoque_da_quarentena()
    {
        QFETCH(QString, lote);
        QFETCH(QString, lote_liberado);
        QFETCH(double, liberado);
        item(IT1, 1, { { lote, 12.345 } }, 12.345, Q1);
        if (lote_liberado.isEmpty())
            sair_sem_dono(liberado);
        else
            QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, liberado, 12.5, lote_liberado,
                                                   QString(), {}, {}, u"LIBERADO"_s, u"0000000007"_s));
        const auto antes = digestos(*db);
        QVERIFY(!Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(anfitriao->avisos, QStringList { kMensagemQuarentena });
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Receipts of thousandths, in quarantine or in an empty ordinary warehouse, in a lot or in
    // none, nothing released: the removal goes and leaves the stock row, the ledger and the lot
    // at 0.
    void recebido_em_milesimos_data()
    {
        QTest::addColumn<QString>("almx");
        QTest::addColumn<QString>("lote");
        QTest::addColumn<double>("qtde");
        for (const QString& almx : { Q1, A1 })
            for (const QString& lote : { QString(), u"L1"_s })
                for (const double qtde : { 12.345, 7.777, 0.005 })
                    QTest::addRow("%s, %s, %g", almx == Q1 ? "quarentena" : "almoxarifado comum",
                                  lote.isEmpty() ? "sem lote" : "em lote", qtde)
                        << almx << lote << qtde;
    }
    void recebido_em_milesimos()
    {
        QFETCH(QString, almx);
        QFETCH(QString, lote);
        QFETCH(double, qtde);
        item(IT1, 1, { { lote, qtde } }, qtde, almx);
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(zerado(), u"0.0000 0.0000 | 0.0000 | 0"_s);
    }

    // An item partly or wholly still pending entered only what was not pending: its removal
    // takes out exactly that, to the thousandth, in quarantine or not, and leaves the stock row
    // and the ledger at 0.
    void pendente_em_milesimos_data()
    {
        QTest::addColumn<QString>("almx");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<double>("pendente");
        for (const QString& almx : { A1, Q1 })
            for (const auto& [qtde, pendente] :
                 { std::pair(1.239, 1.239), std::pair(1.239, 0.239), std::pair(2.5, 0.005) })
                QTest::addRow("%s, %g com %g pendente", almx == Q1 ? "quarentena" : "almoxarifado comum", qtde,
                              pendente)
                    << almx << qtde << pendente;
    }
    void pendente_em_milesimos()
    {
        QFETCH(QString, almx);
        QFETCH(double, qtde);
        QFETCH(double, pendente);
        const qint64 entrou = std::llround(qtde * 1000) - std::llround(pendente * 1000);
        item(IT1, 1, { { QString(), double(entrou) / 1000 } }, qtde, almx);
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_qtde_pend = %1"_s.arg(mod_Coletor::value_text(pendente)));
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item"_s), 0);
        QCOMPARE(zerado(), u"0.0000 0.0000 | 0.0000 | 0"_s);
    }

    // The buy-order item the removed item delivered gets back every thousandth of it.
    void pedido_de_compra_em_milesimos_data()
    {
        QTest::addColumn<double>("entregue");
        QTest::newRow("1.239") << 1.239;
        QTest::newRow("2.345") << 2.345;
    }
    void pedido_de_compra_em_milesimos()
    {
        QFETCH(double, entregue);
        item(IT1, 1, { { QString(), 10 } }, 10);
        const QString qtde = mod_Coletor::value_text(entregue);
        db->exec(u"UPDATE buy_order_iten SET buoi_qty = 5, buoi_deli_qty = %1"_s.arg(qtde));
        db->exec(u"UPDATE Fiscal_Document_In_Item_Buy_Order_item SET fioi_qty = %1"_s.arg(qtde));
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(db->raw_text(u"SELECT printf('%.4f', buoi_deli_qty) || '|' || IFNULL(buoi_expo_date, 'nulo') FROM "
                              u"buy_order_iten"_s),
                 u"0.0000|nulo"_s);
    }

    // An invoice of items in and out of quarantine, in lots and in none, goes whole.
    void nota_mista_em_milesimos()
    {
        item(IT1, 1, { { QString(), 12.345 } }, 12.345, Q1);
        item(IT2, 2, { { u"L1"_s, 7.777 } }, 7.777, Q1);
        item(IT3, 3, { { u"L2"_s, 0.005 } }, 0.005, A1);
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, QString()));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item"_s), 0);
        QCOMPARE(zerado(), u"0.0000 0.0000 0.0000 0.0000 | 0.0000 0.0000 | 0"_s);
    }

    // A release of 0.005 that names the item and its lot refuses the removal, though more of the
    // product waits in that lot in quarantine.
    void liberado_um_milesimo_do_lote()
    {
        item(IT1, 1, { { u"L1"_s, 12.345 } }, 12.345, Q1);
        item(IT2, 2, { { u"L1"_s, 5 } }, 5, Q1);
        QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000123"_s, P1, 0.005, 12.5, u"L1"_s, IT1, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s));
        const auto antes = digestos(*db);
        QVERIFY(!Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(anfitriao->avisos, QStringList { kMensagemQuarentena });
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
    }

    void quarentena_pendente_data()
    {
        QTest::addColumn<QList<double>>("lotes");
        QTest::newRow("pendente igual à quantidade") << QList<double> { 100 };
        QTest::newRow("60 em L1 e 40 em L2, nada liberado") << QList<double> { 60, 40 };
    }
    // An item whose lots all wait in quarantine goes, though a release of it is on record
    // (one undone since): each lot against its own share of the entry.
    void quarentena_pendente()
    {
        QFETCH(QList<double>, lotes);
        QList<QPair<QString, double>> partes;
        for (qsizetype i = 0; i < lotes.size(); ++i)
            partes << qMakePair(u"L%1"_s.arg(i + 1), lotes[i]);
        item(IT1, 1, partes, 100, Q1);
        db->exec(u"INSERT INTO Historico_Quarentena (hsqr_pkey, hsqr_fiit_fkey, hsqr_lote, hsqr_qtde) VALUES "
                 u"(NEWID(), '%1', 'L1', 5)"_s.arg(IT1));
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, Q1), 0.0);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Historico_Quarentena"_s), 0);
    }

    // A receipt made by the stock movement, in lots or in none, and its cancellation leave every
    // stock row, ledger balance, lot balance and average as before the receipt.
    void entrada_e_cancelamento_data()
    {
        QTest::addColumn<QList<double>>("lotes");
        QTest::newRow("em lotes") << QList<double> { 6.125, 4.0 };
        QTest::newRow("sem lotes") << QList<double> { 10.125 };
    }
    void entrada_e_cancelamento()
    {
        QFETCH(QList<double>, lotes);
        const bool em_lotes = lotes.size() > 1;
        Movimento m;
        m.data = t0().addSecs(-7200);
        m.qtde = 30.375;
        m.custo = 6.666;
        if (em_lotes)
            m.lote = u"L1"_s;
        QVERIFY(mover(m));
        const QString antes = retrato_do_estoque(*db);

        QList<QPair<QString, double>> partes;
        for (qsizetype i = 0; i < lotes.size(); ++i)
            partes << qMakePair(em_lotes ? u"L%1"_s.arg(i + 1) : QString(), lotes[i]);
        receber(*db, IT1, partes, 10.125, A1, P1, 6.666, t0().addSecs(-3600));
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_id = 1, fiit_unit_cust = 6.666"_s);
        QVERIFY(retrato_do_estoque(*db) != antes);

        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(retrato_do_estoque(*db), antes);
        QCOMPARE(medio_do_kardex(*db, P1, A1), 6.666);
    }

    void sem_estoque_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("produto 999999") << u"produto"_s;
        QTest::newRow("sem linha de kardex") << u"kardex"_s;
        QTest::newRow("kardex sem almoxarifado") << u"almoxarifado"_s;
    }
    // No stock change and no reversal row; every other row of the item goes.
    void sem_estoque()
    {
        QFETCH(QString, caso);
        item(IT1, 1, { { u"L1"_s, 10 } }, 10, A1, caso == u"produto"_s ? SEM_ESTOQUE : P1);
        if (caso == u"kardex"_s)
            db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = NULL"_s);
        if (caso == u"almoxarifado"_s)
            db->exec(u"UPDATE Kardex SET kard_almx_fkey = '' WHERE kard_pkey = (SELECT fiit_kard_fkey FROM "
                     u"Fiscal_Document_In_Item)"_s);
        const QString estoque = db->table_text(u"Stock"_s);
        const int linhas = n(u"SELECT COUNT(*) FROM Kardex"_s);

        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));

        QCOMPARE(db->table_text(u"Stock"_s), estoque);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Kardex"_s), linhas);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Kardex WHERE kard_fiin_fkey IS NOT NULL"_s), linhas);
        QCOMPARE(dependentes_do_item(IT1), 0);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In"_s), 1);
        QCOMPARE(db->raw_text(u"SELECT buoi_deli_qty FROM buy_order_iten"_s), u"69.544"_s);
    }

    // A warehouse holding 20 receives an item of 5 (its entry row of type ENT); the item's type,
    // else the invoice's, else the entry row's, gives the reversal row. It must take the 5 out
    // again, as the recalculation counts it, or the removal is refused with nothing written.
    // Types as SQL literals.
    void reversao_pelo_tipo_data()
    {
        QTest::addColumn<QString>("tipo_item");
        QTest::addColumn<QString>("tipo_nota");
        QTest::addColumn<QString>("almx");
        QTest::addColumn<bool>("removida");
        QTest::newRow("tipo do item") << u"'ENT'"_s << u"NULL"_s << A1 << true;
        QTest::newRow("tipo da nota") << u"NULL"_s << u"'ENT'"_s << A1 << true;
        QTest::newRow("sem tipo: o da entrada") << u"NULL"_s << u"NULL"_s << A1 << true;
        QTest::newRow("tipos vazios: o da entrada") << u"''"_s << u"''"_s << A1 << true;
        QTest::newRow("tipo desconhecido") << u"'ZZZ'"_s << u"'ENT'"_s << A1 << false;
        QTest::newRow("tipo de outra espécie") << u"'OUTRO'"_s << u"'ENT'"_s << A1 << false;
        // There a reversal of an entry type that is not a production one counts as another entry.
        QTest::newRow("almoxarifado de terceiros") << u"'ENT'"_s << u"'ENT'"_s << T3 << false;
        QTest::newRow("quarentena, sem tipo") << u"NULL"_s << u"NULL"_s << Q1 << true;
    }
    void reversao_pelo_tipo()
    {
        QFETCH(QString, tipo_item);
        QFETCH(QString, tipo_nota);
        QFETCH(QString, almx);
        QFETCH(bool, removida);
        Movimento m;
        m.data = t0().addSecs(-7200);
        m.qtde = 20;
        m.custo = 12.5;
        m.almx = almx;
        QVERIFY(mover(m));
        item(IT1, 1, { { QString(), 5 } }, 5, almx);
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_moty_fkey = %1"_s.arg(tipo_item));
        db->exec(u"UPDATE Fiscal_Document_In SET fiin_moty_fkey = %1 WHERE fiin_pkey = '%2'"_s.arg(tipo_nota, NF1));
        const auto antes = digestos(*db);
        const auto ultimo_saldo = [&] {
            return numero(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde FROM Kardex WHERE kard_almx_fkey = '%1' "
                          u"ORDER BY kard_data DESC, kard_orde DESC"_s.arg(almx));
        };
        QCOMPARE(ultimo_saldo(), 25.0);

        QCOMPARE(Cls_Stock().Document_In_Cancel(NF1, IT1), removida);

        if (removida) {
            QVERIFY(anfitriao->avisos.isEmpty());
            QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, almx), 20.0);
            QCOMPARE(ultimo_saldo(), 20.0);
            QCOMPARE(db->raw_text(u"SELECT kard_tipo || '|' || kard_moty_fkey || '|' || kard_qtde FROM Kardex ORDER BY "
                                  u"kard_data DESC, kard_orde DESC LIMIT 1"_s),
                     u"C|ENT|5"_s);
            QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item"_s), 0);
            return;
        }
        QCOMPARE(anfitriao->avisos.size(), 1);
        const QString aviso = anfitriao->avisos.first();
        QVERIFY2(aviso.contains(IT1) && aviso.contains(tipo_item.replace(u'\'', u'"'))
                     && aviso.contains(u"almoxarifado "_s + (almx == T3 ? u"de terceiros "_s : QString()) + almx),
                 qPrintable(aviso));
        QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // All of it still pending: a reversal row of 0 and the stock as it was.
    void tudo_pendente()
    {
        item(IT1, 1, { { QString(), 10 } }, 10);
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_qtde_pend = 10"_s);
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(db->raw_text(u"SELECT group_concat(kard_qtde) FROM Kardex WHERE kard_tipo = 'C'"_s), u"0"_s);
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, A1), 10.0);
    }

    // Serial pieces: each of its stock rows less the size, one reversal row each carrying the
    // invoice; the entry row keeps its invoice link.
    void pecas_seriadas()
    {
        item(IT1, 1, { { QString(), 6 } }, 6);
        db->exec(u"UPDATE Fiscal_Document_In_Item SET fiit_tamanho = 2"_s);
        for (int s = 1; s <= 3; ++s) {
            db->exec(
                u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                u"stoc_seri_numb, stoc_actu_qty, stoc_lock_qty) VALUES ('{5C000000-0000-4000-8000-00000000000%1}', "
                u"'01', '001', 'P000000000000001', 'A2', 'S%1', 5, 0)"_s.arg(s));
            db->exec(u"INSERT INTO Fiscal_Document_In_Item_Series (fits_pkey, fits_fiit_pkey, fits_stoc_fkey, "
                     u"fits_serie_numb) VALUES (NEWID(), '%1', '{5C000000-0000-4000-8000-00000000000%2}', ' S%2 ')"_s
                         .arg(IT1)
                         .arg(s));
        }
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QCOMPARE(db->raw_text(u"SELECT group_concat(stoc_actu_qty) FROM Stock WHERE stoc_almx_fkey = 'A2'"_s),
                 u"3,3,3"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(kard_qtde || '|' || kard_fiin_fkey || '|' || kard_almx_fkey, ' ') "
                              u"FROM Kardex WHERE kard_tipo = 'C'"_s),
                 u"2|%1|A1 2|%1|A1 2|%1|A1"_s.arg(NF1));
        QCOMPARE(n(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'E' AND kard_fiin_fkey = '%1'"_s.arg(NF1)), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item_Series"_s), 0);
    }

    void retorno_de_consignacao_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("com_retorno");
        QTest::addColumn<int>("estornos");
        QTest::newRow("com o retorno") << u"belqon_dorvia_2"_s << true << 2;
        QTest::newRow("sem o retorno") << u"BELQON_DORVIA"_s << false << 1;
        QTest::newRow("outro banco") << u"BELQON"_s << true << 1;
    }
    // One customer's automatic consignment return of the item is reversed with it.
    void retorno_de_consignacao()
    {
        QFETCH(QString, banco);
        QFETCH(bool, com_retorno);
        QFETCH(int, estornos);
        mod_Coletor::gsDatabase_Name = banco;
        db->exec(u"UPDATE Product SET prod_fal3_fkey = '01460101' WHERE prod_pkey = 'P000000000000001'"_s);
        db->exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES ('010079', "
                 u"'RETORNO CONSIGNACAO', 'S', 1)"_s);
        item(IT1, 1, { { QString(), 10 } }, 10);
        if (com_retorno) {
            Movimento m;
            m.tipo = u"010079"_s;
            m.qtde = 10;
            m.data = t0().addSecs(60);
            QString kard;
            QVERIFY(mover(m, &kard));
            db->exec(u"UPDATE Kardex SET kard_fiit_fkey = '%1', kard_fiin_fkey = '%2' WHERE kard_pkey = %3"_s.arg(
                IT1, NF1, kard));
        }
        const double antes = Cls_Stock().GetActual_Qty(P1, {}, A1);

        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));

        QCOMPARE(n(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s), estornos);
        QCOMPARE(Cls_Stock().GetActual_Qty(P1, {}, A1), estornos == 2 ? antes : antes - 10);
        if (estornos == 2) {
            QCOMPARE(db->raw_text(u"SELECT kard_qtde || '|' || kard_memo FROM Kardex WHERE kard_tipo = 'C' AND "
                                  u"kard_moty_fkey = '010079'"_s),
                     u"10|SISTEMA: CANCELAMENTO DE RETORNO AUTOMÁTICO DE CONSIGNAÇÃO"_s);
            QCOMPARE(n(u"SELECT COUNT(*) FROM Kardex WHERE kard_moty_fkey = '010079' AND kard_tipo = 'S' AND "
                       u"kard_fiit_fkey IS NULL AND kard_fiin_fkey IS NULL"_s),
                     1);
        }
        // The ledger's running balance agrees with the stock row.
        QCOMPARE(numero(u"SELECT kard_actu_qtde FROM Kardex ORDER BY kard_data DESC, kard_orde DESC"_s),
                 Cls_Stock().GetActual_Qty(P1, {}, A1));
    }

    void titulo_que_falha_data() { com_e_sem_chamador(); }
    // A payable that cannot be deleted stops the removal at once: false, nothing of it left,
    // the finance's reason in the warning.
    void titulo_que_falha()
    {
        QFETCH(bool, chamador);
        item(IT1, 1, { { u"L1"_s, 10 } }, 10);
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_FIIN_DROP_TOPA', '1')"_s);
        db->raw_text(u"CREATE TRIGGER titulo_preso BEFORE DELETE ON Account_ToPay WHEN OLD.topa_pkey = 'T2' BEGIN "
                     u"SELECT RAISE(ABORT, 'título preso'); END"_s);
        const auto antes = digestos(*db);
        std::optional<mod_Coletor::NivelTransacao> nivel;
        if (chamador)
            nivel.emplace();

        QVERIFY(!Cls_Stock().Document_In_Cancel(NF1, {}));

        QCOMPARE(anfitriao->avisos.size(), 1);
        QVERIFY2(anfitriao->avisos.first().contains(u"título preso"_s), qPrintable(anfitriao->avisos.first()));
        QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
        nivel.reset();
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void falha_em_cada_comando_data() { com_e_sem_chamador(); }
    // Whatever statement fails, in the recalculation too, every table is as it was.
    void falha_em_cada_comando()
    {
        QFETCH(bool, chamador);
        item(IT1, 1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100);
        item(IT2, 2, { { QString(), 10 } }, 10, A1, P2);
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_FIIN_DROP_TOPA', '1')"_s);
        stock::definir_saida_critica([this](const QString&) { ++saidas_criticas; });
        const auto antes = digestos(*db);
        int n_comando = 1;
        for (;; ++n_comando) {
            db->fail_statement(n_comando);
            bool ok = false;
            try {
                std::optional<mod_Coletor::NivelTransacao> nivel;
                if (chamador) {
                    nivel.emplace();
                    mod_Coletor::Executar_SQL(u"INSERT INTO Lancamentos_Contabeis (lacon_id) VALUES (99)"_s);
                }
                ok = Cls_Stock().Document_In_Cancel(NF1, {});
                if (nivel && ok)
                    nivel->commit();
            } catch (const platform::Error&) {
            }
            if (ok)
                break;
            QVERIFY2(tabelas_alteradas(antes, digestos(*db)).isEmpty(), qPrintable(u"comando %1"_s.arg(n_comando)));
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            QCOMPARE(anfitriao->cursores, anfitriao->ampulhetas);
            db->fail_statement(1000000);
        }
        QVERIFY(n_comando > 50);
        QVERIFY(saidas_criticas > 0);
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Fiscal_Document_In WHERE fiin_id = 501"_s), u"0"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(topa_pkey) FROM Account_ToPay"_s), u"T9"_s);
    }

    // On a server, payables with bank movements: the bank movements' table is locked right after
    // the begin, before the ledger's.
    void ordem_das_travas()
    {
        item(IT1, 1, { { QString(), 10 } }, 10);
        item(IT2, 2, { { QString(), 5 } }, 5);
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_FIIN_DROP_TOPA', '1')"_s);
        db->exec(u"INSERT INTO Account_ToPay_Moviment (pamo_pkey, pamo_topa_fkey, pamo_bamo_fkey, pamo_sequ) VALUES "
                 u"('M1', 'T1', 'B1', '001')"_s);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        const auto primeiro = [&](const QString& trecho) {
            for (qsizetype i = 0; i < gravadora.comandos.size(); ++i)
                if (gravadora.comandos[i].contains(trecho))
                    return i;
            return qsizetype(-1);
        };
        // One item of two: the payables are not reached and the lock is not taken.
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT1));
        QVERIFY(primeiro(u"Kardex WITH (TABLOCKX)"_s) >= 0);
        QVERIFY(primeiro(u"Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK)"_s) < 0);

        // The last one: taken inside the level before anything is written or the ledger locked.
        gravadora.comandos.clear();
        gravadora.em_transacao.clear();
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, IT2));
        const qsizetype banco = primeiro(u"Bank_Account_Moviment WITH (TABLOCKX, HOLDLOCK)"_s);
        const qsizetype kardex = primeiro(u"Kardex WITH (TABLOCKX)"_s);
        QVERIFY(banco >= 0 && kardex > banco);
        QVERIFY(gravadora.em_transacao.value(banco));
        for (qsizetype i = 0; i < banco; ++i)
            QVERIFY2(gravadora.comandos[i].startsWith(u"SELECT"_s), qPrintable(gravadora.comandos[i]));
        QCOMPARE(n(u"SELECT COUNT(*) FROM Account_ToPay_Moviment"_s), 0);
    }

    // The removal's reads go by index; the recalculation's lot clean-up aside, which sweeps
    // the lot tables by design.
    void leituras_por_indice()
    {
        item(IT1, 1, { { u"L1"_s, 60 }, { u"L2"_s, 40 } }, 100, Q1);
        db->exec(u"INSERT INTO Historico_Quarentena (hsqr_pkey, hsqr_fiit_fkey, hsqr_lote, hsqr_qtde) VALUES "
                 u"(NEWID(), '%1', 'L1', 0)"_s.arg(IT1));
        item(IT2, 2, { { QString(), 10 } }, 10, A1, P2);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, {}));
        QStringList planos;
        for (const QString& comando : std::as_const(gravadora.comandos)) {
            if (comando.contains(u"NOT EXISTS"_s))
                continue;
            const QString plano = testsupport::query_plan(gravadora.interna(), comando).join(u" / "_s);
            if (plano.contains(u"SCAN "_s) && !plano.contains(u"CONSTANT ROW"_s))
                planos << comando.left(90) + u": "_s + plano;
        }
        QVERIFY2(planos.isEmpty(), qPrintable(planos.join(u'\n')));
    }

    // A removal and another terminal's exit of the same product from the same warehouse at one
    // instant: both land, and the ledger's last balance is the stock row's.
    void dois_terminais()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"nf.db"_s);
        database::create_database(arquivo).reset();
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                      [] {
                                                          const auto exec
                                                              = [](const QString& s) { mod_Coletor::Executar_SQL(s); };
                                                          exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES "
                                                               u"('P000000000000001', 'CHAPA')"_s);
                                                          exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) "
                                                               u"VALUES ('A1', 'MATERIA PRIMA')"_s);
                                                          exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, "
                                                               u"moty_movi_esto) VALUES ('ENT', 'E', 1), ('SAI', 'S', "
                                                               u"1)"_s);
                                                          plantar_notas(exec);
                                                          Movimento m;
                                                          m.qtde = 50;
                                                          if (!mover(m))
                                                              throw std::runtime_error("estoque inicial recusado");
                                                          exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, "
                                                               u"fiit_fiin_fkey, fiit_prod_fkey, fiit_qty, "
                                                               u"fiit_unit_cust) VALUES ('%1', '%2', "
                                                               u"'P000000000000001', 20, 3)"_s.arg(IT1, NF1));
                                                          m.qtde = 20;
                                                          m.documento = NF1;
                                                          QString kard;
                                                          if (!mover(m, &kard))
                                                              throw std::runtime_error("entrada recusada");
                                                          exec(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = "
                                                               u"%1"_s.arg(kard));
                                                      }),
                 0);
        const QString barreira = pasta.filePath(u"barreira"_s);
        const QStringList papeis { u"cancelar"_s, u"sair"_s };
        testsupport::Terminais terminais(kVariavel, 2,
                                         [&](int i) { return arquivo + u'|' + barreira + u'|' + papeis[i]; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto numero_de = [&](const QString& sql) { return core::numero(c->execute(sql).fields(0)); };
        QCOMPARE(numero_de(u"SELECT COUNT(*) FROM Fiscal_Document_In_Item"_s), 0.0);
        QCOMPARE(numero_de(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo IN ('C', 'S')"_s), 2.0);
        const double estoque = numero_de(u"SELECT stoc_actu_qty + stoc_lock_qty FROM Stock"_s);
        QCOMPARE(estoque, 43.0);
        QCOMPARE(numero_de(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde FROM Kardex ORDER BY kard_data DESC, "
                           u"kard_orde DESC"_s),
                 estoque);
    }
};

int main(int argc, char** argv)
{
    const QByteArray papel = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!papel.isEmpty())
        return terminal(QString::fromUtf8(papel));
    TestNotaEntrada teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_nota_entrada.moc"
