// Reservation audits: a reservation re-fitted to its sales-order item, service products,
// production-order items through production's call, pending orders, packing lists and the
// sales-order audit with each pair of release and reservation as one level; and the sales-order
// audits deciding from the item and its reservation read under lock in the level that writes,
// also against another terminal (a process of its own on one embedded file) billing the item.
#include "core/valores.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Anfitriao_Estoque.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace estoque_teste;

namespace {

const QString SELO1 = u"{5D000000-0000-4000-8000-000000000001}"_s;
const QString SELO2 = u"{5D000000-0000-4000-8000-000000000002}"_s;
const QString SELI3 = u"{5E000000-0000-4000-8000-000000000003}"_s;
const QString PROR2 = u"{0B000000-0000-4000-8000-000000000002}"_s;
const QString PROR3 = u"{0B000000-0000-4000-8000-000000000003}"_s;
const QString PROM1 = u"{0C000000-0000-4000-8000-000000000001}"_s;

// Each step as the screen would get it, and how many came while a transaction was open (the
// audits let events through right after each step, and never inside a level).
class ProgressoGravado final : public core::Progresso
{
public:
    QStringList registro;
    int em_transacao = 0;
    void definir_maximo(int m) override { anotar(u"max %1"_s.arg(m)); }
    void definir_valor(int v) override { anotar(u"valor %1"_s.arg(v)); }
    void definir_texto(const QString& t) override { anotar(t); }

private:
    void anotar(const QString& passo)
    {
        registro << passo;
        if (mod_Coletor::gbTransacao_Aberta)
            ++em_transacao;
    }
};

constexpr const char* kPapel = "TST_AUDITORIA_EMPENHOS_TERMINAL";

[[noreturn]] void falhar(const QString& texto)
{
    throw platform::Error(-1, u"tst_auditoria_empenhos"_s, texto);
}

void executar(const QString& texto, const QVariantList& valores = {})
{
    mod_Coletor::Executar_SQL(texto, nullptr, mod_Coletor::adOptionUnspecified, valores);
}

// The billing of the whole item: its 10 leave A1 through the item (taking whatever reservation
// it holds there) and the item records them as billed.
void faturar_o_item()
{
    QString kard;
    QString doc;
    QString lote;
    if (!Cls_Stock().Make_Moviment_New(mod_Coletor::Data_Hora_Servidor(), SAI, P1, {}, SELI1, {}, {}, {}, {}, {}, {},
                                       {}, {}, kard, 10, doc, 4, u"FATURAMENTO"_s, A1, {}, {}, {}, {}, lote, {}, {},
                                       false))
        falhar(u"o faturamento foi recusado"_s);
    executar(u"UPDATE Sell_Order_Iten SET seli_qty_faturado = seli_qty_faturado + 10 WHERE seli_pkey = ?"_s, { SELI1 });
}

// The audit's connection where the audit commits first: its first begin takes the write lock
// and only then meets the billing terminal, whose own begin therefore waits for the audit's
// commit.
class ConexaoQueTravaPrimeiro final : public testsupport::ConexaoRepassada
{
public:
    ConexaoQueTravaPrimeiro(std::unique_ptr<platform::db::Connection> interna, testsupport::Barreira barreira)
        : ConexaoRepassada(std::move(interna))
        , m_barreira(std::move(barreira))
    {
    }

protected:
    void do_begin() override
    {
        ConexaoRepassada::do_begin();
        if (m_esperando) {
            m_esperando = false;
            m_barreira.esperar();
        }
    }

private:
    testsupport::Barreira m_barreira;
    bool m_esperando = true;
};

// One terminal of the race, "arquivo|pasta|auditoria|ordem": the audit ("lista" for the
// sales-order audit, "chave" for the reservation's key) or the billing ("faturamento"), and
// which of the two commits first ("faturamento" or "auditoria"). When the billing commits first
// it meets the audit holding the write lock with its work done, while the audit has made its
// first reads and waits at the begin of its first level; otherwise the audit holds the lock
// when they meet.
int trabalhar(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    const QString pasta = p.at(1);
    const QString auditoria = p.at(2);
    const bool faturamento_primeiro = p.at(3) == u"faturamento"_s;
    return testsupport::trabalhar_como_terminal(p.at(0), [&] {
        const testsupport::Barreira barreira(pasta, 2);
        if (auditoria == u"faturamento"_s) {
            if (!faturamento_primeiro)
                barreira.esperar();
            mod_Coletor::NivelTransacao nivel;
            faturar_o_item();
            if (faturamento_primeiro)
                barreira.esperar();
            nivel.commit();
            return;
        }
        const QString chave
            = core::texto(mod_Coletor::Executar_SQL(u"SELECT stol_pkey FROM Stock_Lock WHERE stol_seli_fkey = ?"_s,
                                                    nullptr, mod_Coletor::adOptionUnspecified, { SELI1 })
                              .rows()
                              .value(0)
                              .value(0));
        if (faturamento_primeiro) {
            testsupport::conexao_na_barreira(pasta, 2, testsupport::Parada::SoInicio).armar();
        } else {
            mod_Coletor::gobjConexao
                = std::make_unique<ConexaoQueTravaPrimeiro>(std::move(mod_Coletor::gobjConexao), barreira);
        }
        if (auditoria == u"lista"_s) {
            ProgressoGravado progresso;
            Cls_Stock().SellOrder_Lock_Audit(progresso);
        } else {
            Cls_Stock().Clear_Lost_Lock(chave);
        }
    });
}

// The file of the race: P1 holding 40 in A1 and an item of 10 of it in A1, nothing billed,
// with a reservation of 4 when asked.
void plantar_arquivo(const QString& arquivo, double reserva)
{
    database::create_database(arquivo).reset();
    const int saida = testsupport::trabalhar_como_terminal(arquivo, [&] {
        executar(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES ('%1', 'CHAPA', "
                 u"'01000001', 0)"_s.arg(P1));
        executar(
            u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_terceiros) VALUES ('%1', 'EXPEDICAO', 0)"_s.arg(
                A1));
        executar(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES ('%1', "
                 u"'ENTRADA', 'E', 1), ('%2', 'SAIDA', 'S', 1)"_s.arg(ENT, SAI));
        executar(u"INSERT INTO Sell_Order (selo_pkey, selo_moty_fkey) VALUES ('%1', '%2')"_s.arg(SELO1, SAI));
        executar(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey, seli_qty, "
                 u"seli_qty_faturado, seli_qty_cancelado) VALUES ('%1', '%2', '%3', '%4', 10, 0, 0)"_s.arg(SELI1, SELO1,
                                                                                                           P1, A1));
        Movimento entrada;
        entrada.qtde = 40;
        entrada.custo = 4;
        if (!mover(entrada))
            falhar(u"a entrada do estoque foi recusada"_s);
        QString serie;
        if (reserva > 0 && !Cls_Stock().Add_Lock(P1, reserva, serie, {}, {}, SELI1, {}, A1, {}))
            falhar(u"a reserva não pôde ser feita"_s);
    });
    if (saida != 0)
        falhar(u"o banco não pôde ser preparado"_s);
}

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

    void auditorias_de_pedido_data()
    {
        QTest::addColumn<bool>("pela_chave");
        QTest::newRow("SellOrder_Lock_Audit") << false;
        QTest::newRow("Clear_Lost_Lock") << true;
    }
    // Each audit takes its decision from the item and its reservation read under the server's
    // lock hints, the item first, inside the level that writes, with no progress step (and so
    // no events let through) while a level is open.
    void auditorias_de_pedido()
    {
        QFETCH(bool, pela_chave);
        item(SELI1, SELO1, P1, A1, 10, 0, 0);
        reservar(SELI1, 4);
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
        ProgressoGravado progresso;
        if (pela_chave)
            Cls_Stock().Clear_Lost_Lock(stol(u"stol_seli_fkey"_s, SELI1));
        else
            Cls_Stock().SellOrder_Lock_Audit(progresso);
        QCOMPARE(reservado(u"stol_seli_fkey"_s, SELI1), 10.0);
        QCOMPARE(progresso.em_transacao, 0);

        const auto primeiro = [&](const QString& trecho) {
            for (qsizetype i = 0; i < gravadora.comandos.size(); ++i)
                if (gravadora.comandos[i].contains(trecho))
                    return i;
            return qsizetype(-1);
        };
        const qsizetype item_lido = primeiro(u"FROM Sell_Order_Iten WITH (UPDLOCK, HOLDLOCK)"_s);
        const qsizetype reserva_lida = primeiro(u"FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK)"_s);
        const qsizetype gravada = primeiro(u"UPDATE Stock_Lock SET stol_qty"_s);
        QVERIFY2(item_lido >= 0 && reserva_lida > item_lido && gravada > reserva_lida,
                 qPrintable(gravadora.comandos.join(u'\n')));
        for (qsizetype i = item_lido; i <= gravada; ++i)
            QVERIFY2(gravadora.em_transacao.value(i), qPrintable(gravadora.comandos[i]));
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void auditoria_e_faturamento_ao_mesmo_tempo_data()
    {
        QTest::addColumn<QString>("auditoria");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<double>("reserva");
        QTest::newRow("SellOrder_Lock_Audit, faturamento antes da gravação") << u"lista"_s << u"faturamento"_s << 0.0;
        QTest::newRow("Clear_Lost_Lock de 4, faturamento antes da gravação") << u"chave"_s << u"faturamento"_s << 4.0;
        QTest::newRow("SellOrder_Lock_Audit, faturamento depois") << u"lista"_s << u"auditoria"_s << 0.0;
        QTest::newRow("Clear_Lost_Lock de 4, faturamento depois") << u"chave"_s << u"auditoria"_s << 4.0;
    }
    // An audit and another terminal billing the whole item, each a process on one file. Where
    // the billing commits between the audit's first reads and its write, the audit finds the
    // item no longer pending; where the audit commits first, the billing takes the reservation
    // it made. Either way nothing stays reserved for the item, on its rows or on the stock row.
    // Each order is run several times: a race that passes once proves little.
    void auditoria_e_faturamento_ao_mesmo_tempo()
    {
        QFETCH(QString, auditoria);
        QFETCH(QString, primeiro);
        QFETCH(double, reserva);
        fechar(db);
        for (int vez = 1; vez <= 5; ++vez) {
            QTemporaryDir pasta;
            QVERIFY(pasta.isValid());
            const QString arquivo = pasta.filePath(u"pedidos.db"_s);
            plantar_arquivo(arquivo, reserva);
            const QString barreira = pasta.filePath(u"barreira"_s);
            testsupport::Terminais terminais(kPapel, 2, [&](int i) {
                return QStringList { arquivo, barreira, i == 0 ? auditoria : u"faturamento"_s, primeiro }.join(u'|');
            });
            const QStringList falhas = terminais.esperar();
            QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

            // An entry of 1 afterwards brings the stock row back in step with its reservations.
            QCOMPARE(testsupport::trabalhar_como_terminal(arquivo,
                                                          [] {
                                                              Movimento entrada;
                                                              entrada.data = mod_Coletor::Data_Hora_Servidor();
                                                              entrada.qtde = 1;
                                                              entrada.custo = 4;
                                                              if (!mover(entrada))
                                                                  falhar(u"a entrada foi recusada"_s);
                                                          }),
                     0);
            auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
            database::prepare_embedded(*c);
            const auto um = [&](const QString& sql) { return c->execute(sql, nullptr, { SELI1 }).fields(0); };
            const QString rodada = u"rodada %1"_s.arg(vez);
            QVERIFY2(um(u"SELECT seli_qty_faturado FROM Sell_Order_Iten WHERE seli_pkey = ?"_s).toDouble() == 10,
                     qPrintable(rodada));
            QVERIFY2(um(u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock WHERE stol_seli_fkey = ?"_s).toDouble() == 0,
                     qPrintable(rodada + u": reservado "_s
                                + um(u"SELECT SUM(stol_qty) FROM Stock_Lock WHERE stol_seli_fkey = ?"_s).toString()));
            const QVariantList nada;
            const platform::db::Recordset estoque = c->execute(
                u"SELECT stoc_actu_qty, stoc_lock_qty FROM Stock WHERE stoc_almx_fkey = 'A1'"_s, nullptr, nada);
            QVERIFY2(estoque.fields(1).toDouble() == 0,
                     qPrintable(rodada + u": o estoque reserva "_s + estoque.fields(1).toString()));
            QVERIFY2(estoque.fields(0).toDouble() == 31,
                     qPrintable(rodada + u": disponível "_s + estoque.fields(0).toString()));
        }
        db = abrir();
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString papel = qEnvironmentVariable(kPapel);
    if (!papel.isEmpty())
        return trabalhar(papel);
    TestAuditoriaEmpenhos test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_auditoria_empenhos.moc"
