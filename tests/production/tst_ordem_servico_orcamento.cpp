// A service order's budget from its withdrawn extinguishers and cylinders: one line per product
// and service with the units counted and priced, each rebuild replacing only its own lines, all
// or nothing.
#include "core/mod_Coletor.h"
#include "production/Cls_Ordem_Servico.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kOS = u"{B0000000-0000-4000-8000-00000000000A}"_s;
// Settings store these operation keys without braces, while Operations_and_Activities stores them
// with braces.
const QString kOperA = u"A0000000-0000-4000-8000-00000000000A"_s;
const QString kOperB = u"A0000000-0000-4000-8000-00000000000B"_s;
// Operation C is named in no EXTIN setting, so its units produce no line.
const QString kOperSem = u"A0000000-0000-4000-8000-00000000000C"_s; // makes no child

} // namespace

class TestOrdemServicoOrcamento : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // The counter is reset in init, so group and detail keys restart at 1 in each test. Each unit
    // gets its own withdrawal group.
    int unidades = 0;

    // One withdrawn unit of a product for an operation, or for a cylinder service.
    void unidade(const QString& produto, const QString& operacao, bool previsto, int servico_cilindro = 0)
    {
        ++unidades;
        // previsto marks a unit as planned instead of actual. A nonzero servico_cilindro adds a
        // service row with that id; in init, 3 is the hydrostatic test "TH" and 4 is painting
        // "PT".
        const QString grupo = u"{B1000000-0000-4000-8000-%1}"_s.arg(unidades, 12, 10, QChar(u'0'));
        const QString chave = u"{B2000000-0000-4000-8000-%1}"_s.arg(unidades, 12, 10, QChar(u'0'));
        db->exec(u"INSERT INTO OS_Itens_Retirada (osrt_pkey, osrt_oser_fkey, osrt_prod_fkey) VALUES ('%1', '%2', "
                 u"'%3')"_s.arg(grupo, kOS, produto));
        db->exec(u"INSERT INTO OS_Itens_Retirada_Detail (osrs_pkey, osrs_osrt_fkey, osrs_oser_fkey, osrs_oper_fkey, "
                 u"osrs_previsto) VALUES ('%1', '%2', '%3', '%4', %5)"_s.arg(chave, grupo, kOS, operacao)
                     .arg(previsto ? 1 : 0));
        if (servico_cilindro)
            db->exec(u"INSERT INTO OS_Itens_Retirada_Detail_Servico_Cilindro (ordsc_pkey, ordsc_osrs_fkey, "
                     u"ordsc_exsrc_id) VALUES (NEWID(), '%1', %2)"_s.arg(chave)
                         .arg(servico_cilindro));
    }

    // The order's lines, "code qty price printed actual planned", by code and quantity.
    QString linhas()
    {
        // Lines are sorted by their whole text. The last three digits are osit_sai_impresso,
        // osit_separacao and osit_separacao_previsto, so the manual line reads "1 5 0 0 100".
        return db->raw_text(
            u"SELECT GROUP_CONCAT(l, '; ') FROM (SELECT IFNULL(prod_bar__code, osit_prod_fkey)||' '||"
            u"(osit_qtde + 0)||' '||(osit_unit_price + 0)||' '||(osit_qtde_prev + 0)||' '||(osit_unit_price_prev + 0)"
            u"||' '||osit_sai_impresso||osit_separacao||IFNULL(osit_separacao_previsto, '-') AS l FROM OS_Itens "
            u"LEFT JOIN Product ON osit_prod_fkey = prod_pkey WHERE osit_oser_fkey = '%1' ORDER BY l)"_s.arg(kOS));
    }
    // Child products are made by a rebuild, and their keys are unknown beforehand. They are found
    // by a condition on Product instead.
    QString filho(const QString& condicao)
    {
        return db->raw_text(u"SELECT prod_pkey FROM Product WHERE %1"_s.arg(condicao));
    }

private slots:
    void init()
    {
        unidades = 0;
        db = std::make_unique<testsupport::SharedDatabase>();
        // The EXTIN_N1 setting names operation A and EXTIN_N2 names operation B. The N1 and N2
        // suffixes in the generated bar codes follow from this.
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('EXTIN_N1', '%1'), ('EXTIN_N2', '%2')"_s.arg(
            kOperA, kOperB));
        db->exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_servico_prod_fkey, "
                 u"oper_os_extin_gera_produto) VALUES ('{%1}', 1, 'SRV', 1), ('{%2}', 2, 'SRV', 1), ('{%3}', 3, "
                 u"'SRV', 1)"_s.arg(kOperA, kOperB, kOperSem));
        // EXT sells at 50, CIL has a nominal charge of 10, and MAN is the hand-entered part at 5.
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit, prod_sell_price, "
                 u"prod_service, prod_fal3_fkey, prod_extin_carga_nominal) VALUES ('EXT', 'EX0-4', 'EXTINTOR 4KG', "
                 u"'UN', 50, 0, '01000001', 0), ('CIL', 'CILAL0-10', 'CILINDRO 10KG', 'UN', 0, 0, '01000001', 10), "
                 u"('SRV', 'SRV', 'SERVICO', 'SV', 0, 1, '01000001', 0), ('MAN', 'MANUAL', 'PECA', 'UN', 5, 0, "
                 u"'01000001', 0)"_s);
        db->exec(u"INSERT INTO Extin_Servico_Cilindro (exsrc_id, exsrc_nome, exsrc_sigla, exsrc_unidade) VALUES (3, "
                 u"'TESTE HIDROSTATICO', 'TH', 'SV'), (4, 'PINTURA', 'PT', 'SV')"_s);
        db->exec(u"INSERT INTO Product_Grade_Servico (pgsv_prod_fkey, pgsv_servico_prod_fkey, pgsv_preco_venda) "
                 u"VALUES ('EXT', 'SRV', 80)"_s);
        // The customer is stored as ' CLI ', while prices are keyed by 'CLI', so matching expects
        // the padding to be trimmed. The same holds for the padded order type in extintores.
        db->exec(u"INSERT INTO OS (oser_pkey, oser_docu_numb, oser_site, oser_cust_fkey, oser_osti_fkey) VALUES "
                 u"('%1', '1', '001', ' CLI ', '001')"_s.arg(kOS));
        // A line entered by hand, which no rebuild touches.
        db->exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde, osit_unit_price, "
                 u"osit_sai_impresso, osit_separacao, osit_separacao_previsto) VALUES (NEWID(), '%1', 'MAN', 1, 5, 1, "
                 u"0, 0)"_s.arg(kOS));
    }
    void cleanup() { db.reset(); }

    // Units of one extinguisher for operations A, A and B: a recharge and a service line per
    // operation; the customer's price cut to two decimals, a zero one giving the sale price;
    // service lines of type "003" orders not printed.
    void extintores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("impresso_servico");
        QTest::newRow("tipo comum") << u"001"_s << u"1"_s;
        QTest::newRow("tipo 003") << u"003"_s << u"0"_s;
    }

    void extintores()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, impresso_servico);
        db->exec(u"UPDATE OS SET oser_osti_fkey = ' %1 ' WHERE oser_pkey = '%2'"_s.arg(tipo, kOS));
        unidade(u"EXT"_s, kOperA, false);
        unidade(u"EXT"_s, kOperA, true);
        unidade(u"EXT"_s, kOperB, false);
        unidade(u"EXT"_s, kOperSem, false); // its operation makes no child: no line
        unidade(u"MAN"_s, kOperA, false); // not an extinguisher
        // The first rebuild creates the child products. Only after that can customer prices be
        // given to them.
        Cls_Ordem_Servico().Ajusta_Orcamento_Real(kOS);
        const QString carga = filho(u"prod_extin_grade_prod_fkey = 'EXT' AND prod_service = 0"_s);
        QVERIFY(!carga.isEmpty());
        db->exec(u"INSERT INTO Customer_Price (cupr_cust_fkey, cupr_prod_fkey, cupr_pric) VALUES ('CLI', '%1', "
                 u"12.349), ('CLI', 'EXT-N1', 0)"_s.arg(carga));
        // The service child's key is found through its bar code. The placeholder 'EXT-N1' is then
        // pointed at it, with a price of 0.
        db->exec(u"UPDATE Customer_Price SET cupr_prod_fkey = (SELECT prod_pkey FROM Product WHERE prod_bar__code = "
                 u"'EX0-4-SRV-N1') WHERE cupr_prod_fkey = 'EXT-N1'"_s);

        // Rebuilt again: the earlier lines replaced, not added to.
        Cls_Ordem_Servico().Ajusta_Orcamento_Real(kOS);
        const QString s = impresso_servico;
        QCOMPARE(linhas(),
                 u"EX0-4-CARGA 1 12.34 0 0 110; EX0-4-CARGA 2 12.34 0 0 110; EX0-4-SRV-N1 2 80 0 0 "_s + s
                     + u"10; EX0-4-SRV-N2 1 80 0 0 "_s + s + u"10; MANUAL 1 5 0 0 100"_s);
    }

    void extintor_sem_unidades_so_apaga()
    {
        // This EXT line has no withdrawn units behind it. The rebuild removes it and leaves only
        // the manual line.
        db->exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde, osit_separacao) "
                 u"VALUES (NEWID(), '%1', 'EXT', 3, 1)"_s.arg(kOS));
        Cls_Ordem_Servico().Ajusta_Orcamento_Real(kOS);
        QCOMPARE(linhas(), u"MANUAL 1 5 0 0 100"_s);
    }

    // Each rebuild leaves the other kind's lines and the other budget's: planned and actual
    // cylinders, extinguishers and actual cylinders, in any order.
    void reconstrucoes_independentes()
    {
        unidade(u"EXT"_s, kOperA, false);
        unidade(u"CIL"_s, QString(), false, 3);
        unidade(u"CIL"_s, QString(), false, 3);
        unidade(u"CIL"_s, QString(), true, 4);
        // A NULL customer and an empty customer both count as general prices here. The two actual
        // TH units come out at 30, and the planned PT unit at 15, in the planned columns.
        db->exec(u"INSERT INTO Extin_Servico_Cilindro_Preco (escpr_exsrc_id, escpr_cust_fkey, "
                 u"escpr_carga_nominal_inicio, escpr_carga_nominal_fim, escpr_preco) VALUES (3, NULL, 0, 20, 30), "
                 u"(4, '', 0, 20, 15)"_s);
        const QString todas = u"CILAL0-10-PT 0 0 1 15 101; CILAL0-10-TH 2 30 0 0 110; EX0-4-CARGA 1 50 0 0 110; "
                              u"EX0-4-SRV-N1 1 80 0 0 110; MANUAL 1 5 0 0 100"_s;
        // One object is reused for every rebuild, in two different orders. Each result must equal
        // the full set, so no rebuild touches another's lines.
        Cls_Ordem_Servico os;
        os.Ajusta_Orcamento_Real_Cilindro(kOS, false);
        os.Ajusta_Orcamento_Real_Cilindro(kOS, true);
        os.Ajusta_Orcamento_Real(kOS);
        QCOMPARE(linhas(), todas);
        os.Ajusta_Orcamento_Real_Cilindro(kOS, false);
        QCOMPARE(linhas(), todas);
        os.Ajusta_Orcamento_Real_Cilindro(kOS, true);
        QCOMPARE(linhas(), todas);
        os.Ajusta_Orcamento_Real(kOS);
        QCOMPARE(linhas(), todas);
    }

    void preco_do_cilindro_data()
    {
        QTest::addColumn<double>("carga");
        QTest::addColumn<QString>("preco");
        // With a charge of 10, CLI's 0–20 price of 25.5 beats the general 40. With 30, only the
        // general 0–50 range applies, and 'OUTRO' is ignored. With 60, no range fits, so the price
        // is 0. With 20.009, the charge is cut to 20.00, which is inside CLI's range. Service 4's
        // price of 77 never applies to a TH unit.
        QTest::newRow("preço do cliente vence o geral") << 10.0 << u"25.5"_s;
        QTest::newRow("faixa geral só") << 30.0 << u"40"_s;
        QTest::newRow("fora de toda faixa") << 60.0 << u"0"_s;
        QTest::newRow("limite da faixa, cortado a duas casas") << 20.009 << u"25.5"_s;
    }

    void preco_do_cilindro()
    {
        QFETCH(double, carga);
        QFETCH(QString, preco);
        db->exec(u"UPDATE Product SET prod_extin_carga_nominal = %1 WHERE prod_pkey = 'CIL'"_s.arg(carga));
        db->exec(u"INSERT INTO Extin_Servico_Cilindro_Preco (escpr_exsrc_id, escpr_cust_fkey, "
                 u"escpr_carga_nominal_inicio, escpr_carga_nominal_fim, escpr_preco) VALUES (3, NULL, 0, 50, 40), "
                 u"(3, 'CLI', 0, 20, 25.5), (3, 'OUTRO', 0, 50, 99), (4, NULL, 0, 100, 77)"_s);
        unidade(u"CIL"_s, QString(), false, 3);
        Cls_Ordem_Servico().Ajusta_Orcamento_Real_Cilindro(kOS, false);
        QCOMPARE(linhas(), u"CILAL0-10-TH 1 %1 0 0 110; MANUAL 1 5 0 0 100"_s.arg(preco));
    }

    // A failure at any statement of a rebuild leaves the budget that was there.
    void falha_deixa_o_orcamento_anterior()
    {
        // Both budgets are built once and become the state every failure must return to.
        unidade(u"EXT"_s, kOperA, false);
        unidade(u"CIL"_s, QString(), false, 3);
        Cls_Ordem_Servico().Ajusta_Orcamento_Real(kOS);
        Cls_Ordem_Servico().Ajusta_Orcamento_Real_Cilindro(kOS, false);
        // A second unit changes the budget each rebuild would write.
        unidade(u"EXT"_s, kOperA, false);
        unidade(u"CIL"_s, QString(), false, 3);
        const QString antes = linhas();
        // Rebuilds create child products, so a failed rebuild must also leave the product count as
        // it was.
        const QString produtos = db->raw_text(u"SELECT COUNT(*) FROM Product"_s);

        for (bool cilindro : { false, true }) {
            const auto reconstruir = [&] {
                if (cilindro)
                    Cls_Ordem_Servico().Ajusta_Orcamento_Real_Cilindro(kOS, false);
                else
                    Cls_Ordem_Servico().Ajusta_Orcamento_Real(kOS);
            };
            int comandos = 0;
            {
                // Counted on a copy of the state: the rebuild is undone by a failure after it.
                testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
                // The counting run happens inside an outer transaction, which is then undone. The
                // lines must then match the saved state again, and more than 3 statements must
                // have run.
                mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
                reconstruir();
                comandos = int(gravadora.comandos.size());
                mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
                QCOMPARE(linhas(), antes);
            }
            QVERIFY(comandos > 3);
            // The database is not rebuilt between attempts. Each failure must already leave the
            // saved state, so the next attempt starts from it.
            for (int n = 1; n <= comandos; ++n) {
                db->fail_statement(n);
                QVERIFY_THROWS_EXCEPTION(std::exception, reconstruir());
                QVERIFY(!mod_Coletor::gbTransacao_Aberta);
                QCOMPARE(linhas(), antes);
                QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Product"_s), produtos);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestOrdemServicoOrcamento)

#include "tst_ordem_servico_orcamento.moc"
