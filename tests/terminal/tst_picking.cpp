// The automatic picking after a start, on the terminal's rules without a window: the quantity
// picked, the allocation and the transfer between warehouses it writes, the cases that pick
// nothing, and failures that leave no allocation without its movements.
#include "platform/db/Clock.h"
#include "terminal/Picking.h"
#include "terminal/Terminal.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/QuantidadesHostis.h"

#include <QtTest>

using namespace estoque_teste;

namespace {

const QString kProm = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString kOper = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString kFlcr = u"{D0000000-0000-4000-8000-000000000001}"_s;
const QString kJose = u"010010042"_s;

enum class Cenario {
    SemAutoPicking,
    OrdemSemPicking,
    SemComponentes,
    SemLinha,
    LinhaJaSeparada,
    SoPrimeiraLinha,
    ComponenteVazio,
};

} // namespace

Q_DECLARE_METATYPE(Cenario)

class TestPicking : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    QVariant valor(const QString& sql) { return db->scalar(sql); }
    int contar(const QString& tabela) { return valor(u"SELECT COUNT(*) FROM "_s + tabela).toInt(); }
    double disponivel(const QString& almx, const QString& prod = P1)
    {
        return valor(u"SELECT stoc_actu_qty FROM Stock WHERE stoc_prod_fkey = '%1' AND stoc_almx_fkey = '%2'"_s.arg(
                         prod, almx))
            .toDouble();
    }

    // An order with a raw-material (A1) and a work-in-process (A2) warehouse, one programming
    // whose movements leave with SAI and enter with ENT, an operation that picks by itself and
    // a routing-sheet row of it.
    void plantar_ordem()
    {
        plantar(*db);
        db->exec(u"UPDATE Production_Order SET pror_mp_almx_fkey = 'A1', pror_wip_almx_fkey = 'A2', "
                 u"pror_wip_picking = 1"_s);
        db->exec(
            u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
            u"prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (1, '%1', '%2', 10, 'SAI', 'ENT')"_s.arg(
                kProm, PROR1));
        db->exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_auto_picking) "
                 u"VALUES ('%1', 1, 'Montagem', 1)"_s.arg(kOper));
        db->exec(u"INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) "
                 u"VALUES ('010010042', 'ABC', 'ZE')"_s);
    }

    // A component of the routing-sheet row, asked in that quantity.
    void componente(const QString& prod, double pedido)
    {
        static int id = 0;
        db->exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey, flcri_qtde) "
                 u"VALUES (%1, '%2', '%3', %4)"_s.arg(++id)
                     .arg(kFlcr, prod)
                     .arg(pedido));
    }

    // An allocation line of the programming needing that quantity; its id.
    int linha(const QString& prod, double alocado)
    {
        static int id = 100;
        db->exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, "
                 u"prhy_prod_fkey, prhy_saldo_alocado) VALUES (%1, NEWID(), '%2', '%3', %4)"_s.arg(++id)
                     .arg(kProm, prod)
                     .arg(alocado));
        return id;
    }

    // Stock brought into the raw-material warehouse by an entry at a unit cost.
    void estocar(double qtde, double custo = 4, const QString& prod = P1)
    {
        Movimento m;
        m.produto = prod;
        m.qtde = qtde;
        m.custo = custo;
        QVERIFY(mover(m));
    }

    // The picking after a committed start of the row by José.
    std::optional<platform::Error> separar()
    {
        terminal::Terminal t;
        terminal::Contexto& c = t.contexto();
        c.sOper_Pkey = kOper;
        c.sFlcr_Pkey = kFlcr;
        c.sProm_Pkey = kProm;
        c.sPror_Pkey = PROR1;
        c.sTcpr_Pkey = kJose;
        std::optional<platform::Error> falha = t.Picking_Apos_Inicio();
        [&] { QVERIFY(!mod_Coletor::gobjConexao->in_transaction()); }();
        return falha;
    }

    // What the pending-lines procedure still lists on the line, in whole thousandths: 0 when it
    // lists the line no more.
    qint64 pendente_na_linha(int prhy)
    {
        return std::llround(valor(u"SELECT ISNULL((SELECT MAX(prhy_saldo_alocado) - ISNULL(SUM(pomhp_qtde), 0) FROM "
                                  u"Production_Order_Moviment_History LEFT JOIN "
                                  u"Production_Order_Moviment_History_Picking ON pomhp_prhy_id = prhy_id WHERE "
                                  u"prhy_id = %1 GROUP BY prhy_id), 0)"_s.arg(prhy))
                                .toDouble()
                            * 1000);
    }

    double separado(const QString& prod = P1)
    {
        return valor(u"SELECT ISNULL(SUM(pomhp_qtde), 0) FROM Production_Order_Moviment_History_Picking "
                     u"INNER JOIN Production_Order_Moviment_History ON pomhp_prhy_id = prhy_id "
                     u"WHERE prhy_prod_fkey = '%1'"_s.arg(prod))
            .toDouble();
    }

private slots:
    void init()
    {
        db.reset();
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar_ordem();
    }
    void cleanup()
    {
        db.reset();
        stock::definir_saida_critica({});
    }

    // The smallest of the asked, the pending and the physical quantity (reserved stock counts).
    void quantidade_data()
    {
        QTest::addColumn<double>("pedido");
        QTest::addColumn<double>("pendente");
        QTest::addColumn<double>("estoque");
        QTest::addColumn<double>("reservado");
        QTest::addColumn<double>("esperado");
        QTest::newRow("estoque é o menor") << 8.0 << 5.0 << 3.0 << 0.0 << 3.0;
        QTest::newRow("pedido é o menor") << 2.0 << 5.0 << 10.0 << 0.0 << 2.0;
        QTest::newRow("pendente é o menor") << 8.0 << 5.0 << 10.0 << 0.0 << 5.0;
        QTest::newRow("reserva conta como estoque físico") << 8.0 << 5.0 << 1.0 << 2.0 << 3.0;
        QTest::newRow("milésimos do pedido mantidos") << 2.349 << 5.0 << 10.0 << 0.0 << 2.349;
        QTest::newRow("decimais além do terceiro cortados") << 2.3499 << 5.0 << 10.0 << 0.0 << 2.349;
        QTest::newRow("estoque de milésimos todo separado") << 8.0 << 5.0 << 0.125 << 0.0 << 0.125;
        QTest::newRow("sem estoque") << 8.0 << 5.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("estoque negativo") << 8.0 << 5.0 << -2.0 << 0.0 << 0.0;
    }
    void quantidade()
    {
        QFETCH(double, pedido);
        QFETCH(double, pendente);
        QFETCH(double, estoque);
        QFETCH(double, reservado);
        QFETCH(double, esperado);
        componente(P1, pedido);
        linha(P1, pendente);
        if (estoque != 0 || reservado != 0) {
            estocar(10);
            db->exec(
                u"UPDATE Stock SET stoc_actu_qty = %1, stoc_lock_qty = %2 WHERE stoc_almx_fkey = 'A1'"_s.arg(estoque)
                    .arg(reservado));
        }
        const int kardex = contar(u"Kardex"_s);

        QVERIFY(!separar());

        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), esperado > 0 ? 1 : 0);
        QCOMPARE(separado(), esperado);
        QCOMPARE(contar(u"Kardex"_s), kardex + (esperado > 0 ? 2 : 0));
        QCOMPARE(disponivel(u"A2"_s), esperado);
    }

    // The allocation, both movements of the transfer and their link.
    void transferencia()
    {
        componente(P1, 8);
        const int prhy = linha(P1, 5);
        estocar(10, 4);
        platform::db::Clock::set_fixed(t0().addSecs(3600));

        QVERIFY(!separar());

        QCOMPARE(db->raw_text(u"SELECT pomhp_prhy_id || '|' || pomhp_sessa_id || '|' || pomhp_qtde || '|' || "
                              u"pomhp_localizacao || '|' || IFNULL(pomhp_lote, 'NULL') "
                              u"FROM Production_Order_Moviment_History_Picking"_s),
                 u"%1|0|5|VIA COLETOR|NULL"_s.arg(prhy));
        const int saida
            = valor(u"SELECT pomhp_origem_kard_fkey FROM Production_Order_Moviment_History_Picking"_s).toInt();
        const int entrada
            = valor(u"SELECT pomhp_destino_kard_fkey FROM Production_Order_Moviment_History_Picking"_s).toInt();
        const QString movimento = u"SELECT kard_moty_fkey || '|' || kard_almx_fkey || '|' || kard_prod_fkey || '|' || "
                                  u"kard_qtde || '|' || kard_custo || '|' || kard_docu_numb || '|' || kard_memo || "
                                  u"'|' || kard_data FROM Kardex WHERE kard_pkey = %1"_s;
        const QString memo = u"PICKING VIA COLETOR | OP:0000001001 | 010010042 - ZE"_s;
        QCOMPARE(db->raw_text(movimento.arg(saida)),
                 u"SAI|A1|P000000000000001|5|4|0000001001|%1|2026-03-10 09:00:00"_s.arg(memo));
        QCOMPARE(db->raw_text(movimento.arg(entrada)),
                 u"ENT|A2|P000000000000001|5|4|0000001001|%1|2026-03-10 09:00:00"_s.arg(memo));
        const QString chave_saida
            = valor(u"SELECT kard_transf_almx_chave FROM Kardex WHERE kard_pkey = %1"_s.arg(saida)).toString();
        QVERIFY(!chave_saida.isEmpty());
        QCOMPARE(valor(u"SELECT kard_transf_almx_chave FROM Kardex WHERE kard_pkey = %1"_s.arg(entrada)).toString(),
                 chave_saida);
        QCOMPARE(disponivel(u"A1"_s), 5.0);
        QCOMPARE(disponivel(u"A2"_s), 5.0);
    }

    // What decides the quantity is read inside the picking's transaction: the line, then the
    // warehouse's row, each under the server's update lock and found through an index, so that
    // a second terminal waits for those rows (and not the whole table) until the first commits;
    // and so is the look-up that makes the destination's stock row when it is missing.
    void leituras_sob_trava()
    {
        componente(P1, 8);
        linha(P1, 5);
        estocar(10);
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();

        QVERIFY(!separar());

        const QStringList travadas = testsupport::comandos_com(gravadora, u"WITH (UPDLOCK, HOLDLOCK)"_s);
        QCOMPARE(travadas.size(), 3);
        QVERIFY2(travadas[0].contains(u"FROM Production_Order_Moviment_History WITH"_s), qPrintable(travadas[0]));
        QVERIFY2(travadas[1].contains(u"FROM Stock WITH"_s), qPrintable(travadas[1]));
        QVERIFY2(travadas[2].contains(u"SELECT stoc_pkey FROM Stock WITH"_s), qPrintable(travadas[2]));
        for (const QString& sql : travadas)
            for (const QString& passo : testsupport::query_plan(gravadora.interna(), sql.mid(sql.indexOf(u"] "_s) + 2)))
                QVERIFY2(!passo.startsWith(u"SCAN "_s) || passo.contains(u"INDEX"_s),
                         qPrintable(sql + u": "_s + passo));
        for (const QString& trecho : { u"Production_Order_Moviment_History"_s, u"FROM Stock"_s })
            for (const QString& sql : testsupport::comandos_com(gravadora, trecho))
                QVERIFY2(sql.startsWith(u"[T"_s), qPrintable(sql));
        QCOMPARE(separado(), 5.0);
    }

    // A second start picks what the first left pending on the line, and no more.
    void segundo_picking_completa_a_linha()
    {
        componente(P1, 8);
        linha(P1, 5);
        estocar(3);
        QVERIFY(!separar());
        QCOMPARE(separado(), 3.0);

        estocar(10);
        QVERIFY(!separar());
        QCOMPARE(separado(), 5.0);
        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), 2);

        QVERIFY(!separar());
        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), 2);
        QCOMPARE(disponivel(u"A2"_s), 5.0);
    }

    // A line whose stock came by thousandths, or that needs thousandths, is picked to its last
    // thousandth: asked 8, the pending part of a line of 5 after 0.125 was picked, then lines of
    // thousandths with 10 in stock.
    void linha_terminada_em_milesimos_data()
    {
        QTest::addColumn<double>("alocado");
        QTest::addColumn<double>("primeiro_estoque");
        QTest::newRow("5, primeiro só 0.125 em estoque") << 5.0 << 0.125;
        QTest::newRow("1.239 com 10 em estoque") << 1.239 << 10.0;
        QTest::newRow("2.345 com 10 em estoque") << 2.345 << 10.0;
    }
    void linha_terminada_em_milesimos()
    {
        QFETCH(double, alocado);
        QFETCH(double, primeiro_estoque);
        componente(P1, 8);
        const int prhy = linha(P1, alocado);
        estocar(primeiro_estoque);
        QVERIFY(!separar());
        QCOMPARE(separado(), std::min(alocado, primeiro_estoque));

        estocar(10);
        QVERIFY(!separar());

        QCOMPARE(pendente_na_linha(prhy), qint64(0));
        QCOMPARE(std::llround(separado() * 1000), std::llround(alocado * 1000));
        QCOMPARE(std::llround(disponivel(u"A2"_s) * 1000), std::llround(alocado * 1000));
        // Nothing is left for a further start to pick.
        const int alocacoes = contar(u"Production_Order_Moviment_History_Picking"_s);
        QVERIFY(!separar());
        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), alocacoes);
    }

    // The same warehouse for raw material and work in process: the allocation alone.
    void mesmo_almoxarifado()
    {
        db->exec(u"UPDATE Production_Order SET pror_wip_almx_fkey = 'A1'"_s);
        componente(P1, 8);
        linha(P1, 5);
        estocar(10);
        const int kardex = contar(u"Kardex"_s);

        QVERIFY(!separar());

        QCOMPARE(db->raw_text(u"SELECT pomhp_qtde || '|' || pomhp_localizacao || '|' || "
                              u"IFNULL(pomhp_origem_kard_fkey, 'NULL') || '|' || "
                              u"IFNULL(pomhp_destino_kard_fkey, 'NULL') "
                              u"FROM Production_Order_Moviment_History_Picking"_s),
                 u"5|VIA COLETOR|NULL|NULL"_s);
        QCOMPARE(contar(u"Kardex"_s), kardex);
        QCOMPARE(disponivel(u"A1"_s), 10.0);
    }

    void nada_a_separar_data()
    {
        QTest::addColumn<Cenario>("cenario");
        QTest::newRow("operação sem picking automático") << Cenario::SemAutoPicking;
        QTest::newRow("ordem sem almoxarifado de picking") << Cenario::OrdemSemPicking;
        QTest::newRow("atividade sem componentes") << Cenario::SemComponentes;
        QTest::newRow("componente sem linha de alocação") << Cenario::SemLinha;
        QTest::newRow("linha já toda separada") << Cenario::LinhaJaSeparada;
        QTest::newRow("só a primeira linha do componente conta") << Cenario::SoPrimeiraLinha;
        QTest::newRow("componente sem código") << Cenario::ComponenteVazio;
    }
    void nada_a_separar()
    {
        QFETCH(Cenario, cenario);
        estocar(10);
        if (cenario != Cenario::SemComponentes)
            componente(cenario == Cenario::ComponenteVazio ? QString() : P1, 8);
        switch (cenario) {
        case Cenario::SemAutoPicking:
            db->exec(u"UPDATE Operations_and_Activities SET oper_auto_picking = 0"_s);
            linha(P1, 5);
            break;
        case Cenario::OrdemSemPicking:
            db->exec(u"UPDATE Production_Order SET pror_wip_picking = 0"_s);
            linha(P1, 5);
            break;
        case Cenario::SemLinha:
            linha(P2, 5);
            break;
        case Cenario::LinhaJaSeparada:
            db->exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) "
                     u"VALUES (%1, 5)"_s.arg(linha(P1, 5)));
            break;
        case Cenario::SoPrimeiraLinha:
            db->exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) "
                     u"VALUES (%1, 5)"_s.arg(linha(P1, 5)));
            linha(P1, 5);
            break;
        default:
            linha(P1, 5);
            break;
        }
        const int alocacoes = contar(u"Production_Order_Moviment_History_Picking"_s);
        const int kardex = contar(u"Kardex"_s);

        QVERIFY(!separar());

        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), alocacoes);
        QCOMPARE(contar(u"Kardex"_s), kardex);
        QCOMPARE(disponivel(u"A1"_s), 10.0);
    }

    void quantidade_impossivel_data()
    {
        QTest::addColumn<double>("pedido");
        for (const auto& h : quantidades_hostis)
            QTest::newRow(h.nome) << h.valor;
        QTest::newRow("-5") << -5.0;
        QTest::newRow("0") << 0.0;
    }

    // A component asked in a quantity no goods can have, or in none, picks nothing, with
    // pending goods and stock there: no allocation, no movement, no error.
    void quantidade_impossivel()
    {
        QFETCH(double, pedido);
        estocar(10);
        linha(P1, 5);
        terminal::Contexto c;
        c.sOper_Pkey = kOper;
        c.sFlcr_Pkey = kFlcr;
        c.sProm_Pkey = kProm;
        c.sPror_Pkey = PROR1;
        c.sTcpr_Pkey = kJose;
        const auto digesto = digestos(*db);
        QString erro;
        try {
            terminal::Pegar_Qtde_Picking_Pendente(c, P1, pedido);
        } catch (const platform::Error& e) {
            erro = e.description();
        }
        QCOMPARE(erro, QString());
        QCOMPARE(tabelas_alteradas(digesto, digestos(*db)), QStringList());
        QVERIFY(!db->connection().in_transaction());
    }

    // A movement that fails or writes no kardex row undoes its allocation and is reported.
    void movimento_falho_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("tipo_saida");
        QTest::addColumn<QString>("tipo_entrada");
        QTest::newRow("saída de tipo nem entrada nem saída") << P1 << OUTRO << ENT;
        QTest::newRow("entrada que não movimenta estoque") << P1 << SAI << ENT_NM;
        QTest::newRow("componente de serviço") << SERVICO << SAI << ENT;
    }
    void movimento_falho()
    {
        QFETCH(QString, produto);
        QFETCH(QString, tipo_saida);
        QFETCH(QString, tipo_entrada);
        db->exec(u"UPDATE Production_Order_Moviment SET prom_saida_almx_moty_fkey = '%1', "
                 u"prom_entrada_almx_moty_fkey = '%2'"_s.arg(tipo_saida, tipo_entrada));
        componente(produto, 8);
        linha(produto, 5);
        estocar(10);
        if (produto == SERVICO)
            db->exec(
                u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                u"stoc_seri_numb, stoc_actu_qty) VALUES (NEWID(), '01', '001', '%1', 'A1', '0', 10)"_s.arg(produto));
        const int kardex = contar(u"Kardex"_s);

        const std::optional<platform::Error> falha = separar();

        QVERIFY(falha);
        QVERIFY2(falha->description().startsWith(u"O picking do componente %1 não foi registrado"_s.arg(produto)),
                 qPrintable(falha->description()));
        QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), 0);
        QCOMPARE(contar(u"Kardex"_s), kardex);
        QCOMPARE(disponivel(u"A1"_s), 10.0);
        QCOMPARE(contar(u"Stock WHERE stoc_almx_fkey = 'A2'"_s), 0);
    }

    // A failure ends the picking: the components picked before it keep their allocations.
    void falha_mantem_os_componentes_anteriores()
    {
        componente(P1, 8);
        componente(SERVICO, 8);
        componente(P2, 8);
        linha(P1, 5);
        linha(SERVICO, 5);
        linha(P2, 5);
        estocar(10);
        estocar(10, 4, P2);
        db->exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, "
                 u"stoc_seri_numb, stoc_actu_qty) VALUES (NEWID(), '01', '001', '%1', 'A1', '0', 10)"_s.arg(SERVICO));

        QVERIFY(separar());

        QCOMPARE(separado(P1), 5.0);
        QCOMPARE(separado(SERVICO), 0.0);
        QCOMPARE(separado(P2), 0.0);
        QCOMPARE(disponivel(u"A2"_s), 5.0);
    }

    // A failure at any statement of the picking leaves no allocation and no movement behind.
    void falha_em_qualquer_comando()
    {
        QString recalculo;
        stock::definir_saida_critica([&](const QString& mensagem) { recalculo = mensagem; });
        for (int n = 1;; ++n) {
            init();
            componente(P1, 8);
            linha(P1, 5);
            estocar(10);
            const int kardex = contar(u"Kardex"_s);
            db->fail_statement(n);
            const std::optional<platform::Error> falha = separar();
            if (!falha) {
                // Read past the layer: the next statement on it is the one set to fail.
                QVERIFY(n > 1);
                QCOMPARE(db->raw_text(u"SELECT SUM(pomhp_qtde) FROM Production_Order_Moviment_History_Picking"_s),
                         u"5"_s);
                break;
            }
            QCOMPARE(contar(u"Production_Order_Moviment_History_Picking"_s), 0);
            QCOMPARE(contar(u"Kardex"_s), kardex);
            QCOMPARE(disponivel(u"A1"_s), 10.0);
            QCOMPARE(contar(u"Stock WHERE stoc_almx_fkey = 'A2'"_s), 0);
        }
        // The recalculation's own failures were among them, and the stock class reported them.
        QVERIFY(recalculo.startsWith(stock::MENSAGEM_ERRO_CRITICO));
    }
};

QTEST_GUILESS_MAIN(TestPicking)
#include "tst_picking.moc"
