// Reservation audits: a reservation re-fitted to its sales-order item, service products,
// production-order items through production's call, pending orders, packing lists and the
// sales-order audit with each pair of release and reservation as one level.
#include "core/valores.h"
#include "stock/Anfitriao_Estoque.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/estoque_fixture.h"

#include <QtTest>

using namespace estoque_teste;

namespace {

const QString SELO1 = u"{5D000000-0000-4000-8000-000000000001}"_s;
const QString SELO2 = u"{5D000000-0000-4000-8000-000000000002}"_s;
const QString SELI3 = u"{5E000000-0000-4000-8000-000000000003}"_s;
const QString PROR2 = u"{0B000000-0000-4000-8000-000000000002}"_s;
const QString PROR3 = u"{0B000000-0000-4000-8000-000000000003}"_s;
const QString PROM1 = u"{0C000000-0000-4000-8000-000000000001}"_s;

class ProgressoGravado final : public core::Progresso
{
public:
    QStringList registro;
    void definir_maximo(int m) override { registro << u"max %1"_s.arg(m); }
    void definir_valor(int v) override { registro << u"valor %1"_s.arg(v); }
    void definir_texto(const QString& t) override { registro << t; }
};

} // namespace

class TestAuditoriaEmpenhos : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::shared_ptr<AnfitriaoGravado> anfitriao;
    QStringList ajustes;

    void item(const QString& seli, const QString& selo, const QString& produto, const QString& almx, double qtde,
              double faturado, double cancelado)
    {
        db->exec(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, seli_qty, "
                 u"seli_qty_faturado, seli_qty_cancelado) VALUES ('%1', '%2', '%3', '%4', %5, %6, %7)"_s
                     .arg(seli, selo, produto, almx)
                     .arg(qtde)
                     .arg(faturado)
                     .arg(cancelado));
    }
    void reservar(const QString& seli, double qtde, const QString& almx = A1, const QString& poit = {})
    {
        QString serie;
        QVERIFY(Cls_Stock().Add_Lock(P1, qtde, serie, {}, {}, seli, poit, almx, {}));
    }
    double reservado(const QString& coluna, const QString& chave)
    {
        return core::numero(db->scalar(u"SELECT SUM(stol_qty) FROM Stock_Lock WHERE %1 = '%2'"_s.arg(coluna, chave)));
    }
    QString stol(const QString& coluna, const QString& chave)
    {
        return core::texto(db->scalar(u"SELECT stol_pkey FROM Stock_Lock WHERE %1 = '%2'"_s.arg(coluna, chave)));
    }

private slots:
    void init()
    {
        db = abrir();
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
        ajustes.clear();
        stock::ChamadasProducao chamadas;
        chamadas.Ajustar_Empenho = [this](const QString& pror, const QString& poit) { ajustes << pror + u'|' + poit; };
        stock::definir_chamadas_producao(std::move(chamadas));
        db->exec(u"INSERT INTO Sell_Order (selo_pkey, selo_moty_fkey) VALUES ('%1', 'SAI'), ('%2', 'SAINM')"_s.arg(
            SELO1, SELO2));
    }
    void cleanup()
    {
        stock::definir_anfitriao({});
        stock::definir_chamadas_producao({});
        fechar(db);
    }

    void item_de_pedido_data()
    {
        QTest::addColumn<double>("faturado");
        QTest::addColumn<double>("reserva");
        QTest::addColumn<double>("esperado");
        QTest::newRow("igual ao pendente") << 4.0 << 5.0 << 5.0;
        QTest::newRow("abaixo do pendente") << 4.0 << 3.0 << 5.0;
        QTest::newRow("faturado todo") << 12.0 << 5.0 << 0.0;
        // Pending 10 - 7.761 - 1 in whole thousandths: a reservation of 1.239 stays, one of 1.23
        // ends at 1.239.
        QTest::newRow("reserva igual em milésimos") << 7.761 << 1.239 << 1.239;
        QTest::newRow("reserva abaixo em milésimos") << 7.761 << 1.23 << 1.239;
    }
    void item_de_pedido()
    {
        QFETCH(double, faturado);
        QFETCH(double, reserva);
        QFETCH(double, esperado);
        item(SELI1, SELO1, P1, A1, 10, faturado, 1);
        reservar(SELI1, reserva);
        Cls_Stock().Clear_Lost_Lock(stol(u"stol_seli_fkey"_s, SELI1));
        QCOMPARE(reservado(u"stol_seli_fkey"_s, SELI1), esperado);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock_Lock"_s).toInt(), 1);
        // Unknown keys are skipped.
        Cls_Stock().Clear_Lost_Lock(u"{00000000-0000-4000-8000-0000000000AA}"_s);
        Cls_Stock().Clear_Lost_Lock({});
    }

    void servico_e_outras_origens()
    {
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb) "
                 u"VALUES ('{57000000-0000-4000-8000-000000000001}', '01', '001', 'S000000000000001', 'A1', '0'), "
                 u"('{57000000-0000-4000-8000-000000000002}', '01', '001', 'S000000000000001', 'A2', '0')"_s);
        db->exec(
            u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey, stol_qty, stol_card_fkey, stol_seli_fkey) VALUES "
            u"('{51000000-0000-4000-8000-000000000001}', '{57000000-0000-4000-8000-000000000001}', 4, 'C1', NULL), "
            u"('{51000000-0000-4000-8000-000000000002}', '{57000000-0000-4000-8000-000000000002}', 6, NULL, "
            u"'{5E000000-0000-4000-8000-000000000009}')"_s);
        QString serie;
        QVERIFY(Cls_Stock().Add_Lock(P1, 7, serie, u"C2"_s, {}, {}, {}, A1, {}));
        Cls_Stock().Clear_Lost_Lock(u"{51000000-0000-4000-8000-000000000002}"_s);
        QCOMPARE(db->scalar(u"SELECT SUM(stol_qty) FROM Stock_Lock WHERE stol_stoc_fkey IN "
                            u"('{57000000-0000-4000-8000-000000000001}', '{57000000-0000-4000-8000-000000000002}')"_s)
                     .toDouble(),
                 0.0);
        Cls_Stock().Clear_Lost_Lock(stol(u"stol_card_fkey"_s, u"C2"_s));
        QCOMPARE(reservado(u"stol_card_fkey"_s, u"C2"_s), 7.0);
    }

    void item_de_ordem()
    {
        db->exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) VALUES "
                 u"('%1', '%2', 'P000000000000001')"_s.arg(POIT1, PROR1));
        reservar({}, 5, A1, POIT1);
        const QString existente = stol(u"stol_poit_fkey"_s, POIT1);
        Cls_Stock().Clear_Lost_Lock(existente);
        QCOMPARE(ajustes, QStringList { PROR1 + u'|' + POIT1 });

        // The item gone: its reservation is released, production is not asked.
        db->exec(u"DELETE FROM Production_Order_Moviment_Itens"_s);
        Cls_Stock().Clear_Lost_Lock(existente);
        QCOMPARE(ajustes.size(), 1);
        QCOMPARE(reservado(u"stol_poit_fkey"_s, POIT1), 0.0);

        // Without production's call an order item cannot be audited.
        db->exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) VALUES "
                 u"('%1', '%2', 'P000000000000001')"_s.arg(POIT1, PROR1));
        stock::definir_chamadas_producao({});
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().Clear_Lost_Lock(existente));
    }

    void auditar_empenhos_e_romaneios()
    {
        ProgressoGravado progresso;
        db->exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_qty) VALUES (2, '%1', 10)"_s.arg(PROR2));
        db->exec(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, "
                 u"prom_romaneio_fiou_fkey) VALUES ('%1', '%2', 10, '{F0000000-0000-4000-8000-000000000001}')"_s.arg(
                     PROM1, PROR1));
        db->exec(
            u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, "
            u"prom_romaneio_cancelado) VALUES ('{0C000000-0000-4000-8000-000000000002}', '%1', 10, 1)"_s.arg(PROR2));
        db->exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) VALUES "
                 u"('%1', '%2', 'P000000000000001')"_s.arg(POIT1, PROR1));
        reservar({}, 0, A1, POIT1);

        Cls_Stock().Auditar_Empenhos(progresso);
        QCOMPARE(
            progresso.registro,
            (QStringList { u"Localizando empenhos..."_s, u"max 2"_s, u"valor 1"_s, u"Auditando empenho 1 de 1"_s }));
        QCOMPARE(ajustes.size(), 1);
        // A row at 0 still names the item: the order with it is not finished.
        QCOMPARE(db->scalar(u"SELECT pror_romaneio_concluido FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(PROR1))
                     .toInt(),
                 0);
        QCOMPARE(db->scalar(u"SELECT pror_romaneio_concluido FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(PROR2))
                     .toInt(),
                 1);
        QCOMPARE(anfitriao->ampulhetas, 1);
        QCOMPARE(anfitriao->cursores, 1);

        db->exec(u"DELETE FROM Stock_Lock"_s);
        progresso.registro.clear();
        Cls_Stock().Auditar_Empenhos(progresso);
        QCOMPARE(progresso.registro, QStringList { u"Localizando empenhos..."_s });
        QCOMPARE(db->scalar(u"SELECT pror_romaneio_concluido FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(PROR1))
                     .toInt(),
                 1);

        // The arrow comes back when the audit stops on an error.
        reservar({}, 0, A1, POIT1);
        stock::definir_chamadas_producao({});
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Stock().Auditar_Empenhos(progresso));
        QCOMPARE(anfitriao->cursores, 3);
    }

    void ordens_pendentes()
    {
        // PROR1: 100 asked, 60 produced with a deviation of 5, 10 rejected (an occurrence and
        // another product's rejection do not count): 35 pending.
        db->exec(u"UPDATE Production_Order SET pror_qty = 100, pror_prod_fkey = 'P000000000000001'"_s);
        db->exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_qty, pror_romaneio_concluido) VALUES (2, "
                 u"'%1', 100, 1), (3, '%2', 35, 0)"_s.arg(PROR2, PROR3));
        db->exec(u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_qty_produzido, "
                 u"prom_qty_desvio) VALUES ('%1', '%2', 60, 60, 5), ('{0C000000-0000-4000-8000-000000000003}', '%3', "
                 u"35, 35, 0)"_s.arg(PROM1, PROR1, PROR3));
        db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                 u"rrqd_registro_ocorrencia) VALUES ('{0D000000-0000-4000-8000-000000000001}', '%1', "
                 u"'P000000000000001', 10, 0), ('{0D000000-0000-4000-8000-000000000002}', '%1', 'P000000000000001', "
                 u"7, 1), ('{0D000000-0000-4000-8000-000000000003}', '%1', 'P000000000000002', 3, 0)"_s.arg(PROM1));
        ProgressoGravado progresso;
        Cls_Stock().OP_Lock_Audit(progresso);
        QCOMPARE(ajustes, QStringList { PROR1 + u'|' });
        QCOMPARE(progresso.registro,
                 (QStringList { u"max 2"_s, u"valor 0"_s, u"valor 1"_s, u"Auditando OP pendente 1 de 1"_s }));
        db->exec(u"UPDATE RQD SET rrqd_qtde = 45 WHERE rrqd_registro_ocorrencia = 0"_s);
        ajustes.clear();
        Cls_Stock().OP_Lock_Audit(progresso);
        QVERIFY(ajustes.isEmpty());
    }

    void itens_de_pedido()
    {
        // SELI1 pending 8 without a reservation, beside SELI2, finished, still holding 8 in A1.
        item(SELI1, SELO1, P1, A1, 8, 0, 0);
        item(SELI2, SELO1, P1, A1, 8, 8, 0);
        reservar(SELI2, 8);
        // As a recalculation of the ledger leaves it: the product's reserved total there is 8.
        db->exec(u"UPDATE Stock SET stoc_lock_qty = 8 WHERE stoc_almx_fkey = 'A1'"_s);
        // SELI3: its order moves no stock.
        item(SELI3, SELO2, P1, A2, 5, 0, 0);
        reservar(SELI3, 5, A2);
        // A blank warehouse is skipped.
        item(u"{5E000000-0000-4000-8000-000000000004}"_s, SELO1, P1, u""_s, 5, 0, 0);
        ProgressoGravado progresso;
        Cls_Stock().SellOrder_Lock_Audit(progresso);
        QCOMPARE(reservado(u"stol_seli_fkey"_s, SELI1), 8.0);
        QCOMPARE(reservado(u"stol_seli_fkey"_s, SELI2), 8.0);
        QCOMPARE(reservado(u"stol_seli_fkey"_s, SELI3), 0.0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock_Lock"_s).toInt(), 3);
        QCOMPARE(progresso.registro.last(), u"Auditando item de pedido pendente 3 de 3"_s);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // A pair that cannot reserve again undoes the item and stops with an error naming it.
    void par_que_falha()
    {
        item(SELI1, SELO1, P1, A1, 8, 0, 0);
        reservar(SELI1, 3);
        item(SELI2, SELO1, P1, OP4, 8, 0, 0);
        const auto antes = digestos(*db);
        ProgressoGravado progresso;
        try {
            Cls_Stock().SellOrder_Lock_Audit(progresso);
            QFAIL("a auditoria não parou");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().contains(SELI2), qPrintable(e.description()));
        }
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        // SELI1's pair, done before, stands on its own; SELI2 is as it was.
        const QStringList alteradas = tabelas_alteradas(antes, digestos(*db));
        QVERIFY(alteradas.size() <= 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock_Lock WHERE stol_seli_fkey = '%1'"_s.arg(SELI2)).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAuditoriaEmpenhos)
#include "tst_auditoria_empenhos.moc"
