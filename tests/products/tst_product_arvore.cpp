// Tree levels of the bill-of-materials structure, kit re-costing from the deepest level up,
// the tax-transparency percentage and the colour cost.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tests the tree-level, kit re-costing, tax-percentage and colour-cost methods of Cls_Product
// against a fresh test database for each test function. Product n has key chave(n), which is ##
// plus n zero-padded to 14 digits (12 gives ##00000000000012). A kit is linked to bill bill_de(n),
// and item adds rows to that bill in increasing prmi_order. The re-costing tests first run
// Calculate_Tree_Level, because kits below the minimum level are skipped and deeper kits are
// costed first. ProgressoGravado records every progress call in order, and niveis_pela_descida
// recomputes the levels on its own for the randomised cases.
QString chave(int n)
{
    return u"##%1"_s.arg(n, 14, 10, QChar(u'0'));
}

// Bill key for kit n; using the same n in chave and bill_de ties a product to its bill.
QString bill_de(int n)
{
    return u"BOM-%1"_s.arg(n);
}

// What the runs show: maximum, positions and texts in order, and the last text.
class ProgressoGravado final : public core::Progresso
{
public:
    QStringList registro;
    // definir_texto both appends to the list and keeps the text here, so a test can read the final
    // text directly.
    QString ultimo_texto;
    void definir_maximo(int m) override { registro << u"max %1"_s.arg(m); }
    void definir_valor(int v) override { registro << u"valor %1"_s.arg(v); }
    void definir_texto(const QString& t) override { registro << (ultimo_texto = t); }
};

} // namespace

class TestProductArvore : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Counter for prmi_order, so items keep their insertion order across all bills. init resets it
    // for each case.
    int itens = 0;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    QVariant valor(const QString& sql, const QVariantList& params = {})
    {
        return db->connection().execute(sql, nullptr, params).fields(0);
    }
    // Product n; with a bill BOM-n when kit.
    void produto(int n, bool kit, const QString& custo = u"0"_s, const QVariant& servico = 0,
                 const QVariant& familia = {})
    {
        // The bar code equals the key. A non-kit gets a NULL bill, and a kit also gets its
        // Product_Mount row so that the bill exists.
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_prmo_fkey, prod_buy__pric, "
             u"prod_service, prod_fal3_fkey) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
             { chave(n), chave(n), u"P"_s, kit ? QVariant(bill_de(n)) : QVariant(), custo, servico, familia });
        if (kit)
            exec(u"INSERT INTO Product_Mount (prmo_pkey) VALUES (?)"_s, { bill_de(n) });
    }
    void item(int kit, int componente, const QString& qtde = u"1"_s)
    {
        exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_order) "
             u"VALUES (NEWID(), ?, ?, ?, ?)"_s,
             { bill_de(kit), chave(componente), qtde, ++itens });
    }
    int nivel(int n)
    {
        const QVariant v = valor(u"SELECT prod_nivel_arvore FROM Product WHERE prod_pkey = ?"_s, { chave(n) });
        // A NULL level reads as -1, so a case can tell an unset level from 0.
        return v.isNull() ? -1 : v.toInt();
    }
    bool niveis()
    {
        ProgressoGravado progresso;
        // Returns the method's result and discards the progress record.
        return Cls_Product().Calculate_Tree_Level(progresso);
    }
    QString custo(int n)
    {
        return db->raw_text(u"SELECT prod_buy__pric FROM Product WHERE prod_pkey = '"_s + chave(n) + u"'"_s);
    }
    void recustear(qint16 nivel_minimo, bool custo = true, bool servico = false, bool f6 = false, bool venda = false,
                   bool zero = false)
    {
        ProgressoGravado progresso;
        // Arguments follow Calculate_Tree_Level_Cust: the minimum level, whether to re-cost, then
        // the switches servico, f6, venda and zero.
        Cls_Product().Calculate_Tree_Level_Cust(progresso, nivel_minimo, custo, servico, f6, venda, zero);
    }

    // The levels the descent gives, step by step as written: every product with a bill descends
    // from those components of its bill that have a bill of their own, at level 0.
    QHash<QString, int> niveis_pela_descida()
    {
        QHash<QString, QVariant> bill; // products and their bill (NULL when none)
        // Every product is listed, including those without a bill, because descer stops only at
        // keys that are not products.
        for (auto rs = db->connection().execute(u"SELECT prod_pkey, prod_prmo_fkey FROM Product"_s); !rs.eof();
             rs.move_next())
            bill.insert(rs.fields(0).toString(), rs.fields(1));
        QHash<QString, QStringList> itens_do_bill;
        for (auto rs = db->connection().execute(
                 u"SELECT prmi_prmo_fkey, prmi_prod_fkey FROM Product_Mount_Iten ORDER BY prmi_order"_s);
             !rs.eof(); rs.move_next())
            itens_do_bill[rs.fields(0).toString()] << rs.fields(1).toString();
        QHash<QString, int> nivel;
        // Follows the deepest path. A product reached at depth n gets at least n+1, and the
        // recursion continues into its own bill's items using the trimmed bill key, so a blank
        // bill ends the path.
        std::function<void(const QString&, int)> descer = [&](const QString& p, int n) {
            if (!bill.contains(p))
                return;
            nivel[p] = std::max(nivel.value(p), n + 1);
            const QString b = bill.value(p).isNull() ? QString() : bill.value(p).toString().trimmed();
            if (!b.isEmpty())
                for (const QString& i : itens_do_bill.value(b))
                    descer(i, n + 1);
        };
        // Descents start from components with a non-NULL bill, even a blank one, found in the bill
        // of any product with a non-NULL bill. In niveis_de_subconjuntos, 2 starts at 1 and
        // reaches 3 at 2; later starts of 3 at 1 do not lower that level.
        for (auto it = bill.constBegin(); it != bill.constEnd(); ++it) {
            if (it.value().isNull())
                continue;
            for (const QString& c : itens_do_bill.value(it.value().toString()))
                if (bill.contains(c) && !bill.value(c).isNull())
                    descer(c, 0);
        }
        // Every product that was never reached gets 0, so the hash has a value for each product.
        for (auto it = bill.constBegin(); it != bill.constEnd(); ++it)
            nivel.insert(it.key(), nivel.value(it.key()));
        return nivel;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        itens = 0;
    }
    void cleanup() { db.reset(); }

    void niveis_de_subconjuntos()
    {
        // 1 holds 2 (a sub-assembly), 2 holds 3; 3 is also directly in kit 4; 5 is a plain
        // component of 1; 6 is nobody's component.
        produto(1, true);
        produto(2, true);
        produto(3, true);
        produto(4, true);
        produto(5, false);
        produto(6, false);
        item(1, 2);
        item(1, 5);
        item(2, 3);
        item(4, 3);
        // Setting every level to 9 beforehand shows that the method rewrites levels it does not
        // raise, putting 5 and 6 back to 0.
        exec(u"UPDATE Product SET prod_nivel_arvore = 9"_s);
        ProgressoGravado progresso;
        QVERIFY(Cls_Product().Calculate_Tree_Level(progresso));
        // 3 is level 2 through 1 and 2, even though kit 4 holds it directly: the deepest path
        // wins.
        QCOMPARE(QList<int>({ nivel(1), nivel(2), nivel(3), nivel(4), nivel(5), nivel(6) }),
                 QList<int>({ 0, 1, 2, 0, 0, 0 }));
        // The maximum is 4, one per kit. Each structure gets one text and one value, and the value
        // 4 is repeated after Concluído!.
        QCOMPARE(progresso.registro,
                 QStringList({ u"Preparando..."_s, u"valor 0"_s, u"max 4"_s, u"Processando estrutura 1 de 4"_s,
                               u"valor 1"_s, u"Processando estrutura 2 de 4"_s, u"valor 2"_s,
                               u"Processando estrutura 3 de 4"_s, u"valor 3"_s, u"Processando estrutura 4 de 4"_s,
                               u"valor 4"_s, u"Finalizando..."_s, u"Concluído!"_s, u"valor 4"_s }));
    }

    void niveis_iguais_aos_da_descida_data()
    {
        QTest::addColumn<quint32>("semente");
        for (quint32 s = 1; s <= 25; ++s)
            QTest::addRow("estrutura %u", s) << s;
    }

    void niveis_iguais_aos_da_descida()
    {
        QFETCH(quint32, semente);
        // A fixed seed per row makes each random structure the same on every run.
        QRandomGenerator aleatorio(semente);
        const int quantos = 14;
        // Items only point to products of a larger number, so no bill contains itself; some
        // items name products that do not exist, some bills are blank.
        for (int n = 1; n <= quantos; ++n) {
            // Type 0 leaves the bill NULL, type 1 sets a blank bill, and types 2 and 3 give bill
            // BOM-n. No Product_Mount rows are created here.
            const int tipo = int(aleatorio.bounded(4));
            exec(u"INSERT INTO Product (prod_pkey, prod_prmo_fkey) VALUES (?, ?)"_s,
                 { chave(n),
                   tipo == 0       ? QVariant()
                       : tipo == 1 ? QVariant(u" "_s)
                                   : QVariant(bill_de(n)) });
        }
        // Items are added to BOM-n even when product n does not carry that bill, so some items are
        // never reached.
        for (int n = 1; n < quantos; ++n) {
            const int k = int(aleatorio.bounded(4));
            for (int i = 0; i < k; ++i) {
                // c ranges from n+1 to quantos+2, because bounded(quantos+2-n) gives 0 to
                // quantos+1-n. For n=13, c is 14, 15 or 16, and products 15 and 16 do not exist.
                const int c = n + 1 + int(aleatorio.bounded(quantos + 2 - n));
                item(n, c);
            }
        }
        QVERIFY(niveis());
        const QHash<QString, int> esperados = niveis_pela_descida();
        for (int n = 1; n <= quantos; ++n)
            QCOMPARE(nivel(n), esperados.value(chave(n)));
    }

    void estrutura_circular()
    {
        // 1 holds 2 and 2 holds 1; apart from them, kit 3 holds sub-assembly 4.
        produto(1, true);
        produto(2, true);
        produto(3, true);
        produto(4, true);
        item(1, 2);
        item(2, 1);
        item(3, 4);
        ProgressoGravado progresso;
        // A cycle makes the method return false, yet the structures outside it still get their
        // levels.
        QVERIFY(!Cls_Product().Calculate_Tree_Level(progresso));
        const QString ultimo = progresso.ultimo_texto;
        QCOMPARE(nivel(4), 1);
        QCOMPARE(nivel(3), 0);
        QVERIFY(ultimo.startsWith(u"Concluído!"_s));
        // The final text starts with Concluído! and names the keys in the cycle, 1 and 2, but not
        // the unaffected 4.
        QVERIFY2(ultimo.contains(chave(1)) && ultimo.contains(chave(2)) && !ultimo.contains(chave(4)),
                 qPrintable(ultimo));
    }

    void falha_ao_gravar_mantem_os_niveis_data()
    {
        QTest::addColumn<int>("comando");
        // 1 and 2 read the structure, 3 clears the levels, 4 and 5 write them.
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("comando %d", n) << n;
    }

    void falha_ao_gravar_mantem_os_niveis()
    {
        QFETCH(int, comando);
        produto(1, true);
        produto(2, true);
        produto(3, true);
        item(1, 2);
        // A first successful run stores the levels 0,1,0.
        QVERIFY(niveis());
        QCOMPARE(nivel(2), 1);
        item(2, 3); // 3 would become level 2
        db->fail_statement(comando);
        // Failing any of the five statements throws and leaves the levels from the first run. This
        // means the clearing at statement 3 is undone along with the rest.
        QVERIFY_THROWS_EXCEPTION(platform::Error, niveis());
        QCOMPARE(QList<int>({ nivel(1), nivel(2), nivel(3) }), QList<int>({ 0, 1, 0 }));
        // The transaction nesting counter is back at 0, so the exception leaves no transaction
        // open.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void recusto_do_mais_fundo_ao_topo()
    {
        // 1 holds 2 × 2 and 3 × 1; 2 holds 4 × 3; the item unit costs start stale.
        produto(1, true, u"1"_s);
        produto(2, true, u"1"_s);
        produto(3, false, u"5"_s);
        produto(4, false, u"2.5"_s);
        item(1, 2, u"2"_s);
        item(1, 3);
        item(2, 4, u"3"_s);
        QVERIFY(niveis());
        // Kits are re-costed deepest first: 2 = 3 × 2.5 = 7.5, then 1 = 2 × 7.5 + 1 × 5 = 20,
        // using kit 2's new cost.
        recustear(0);
        QCOMPARE(custo(2), u"7.5"_s);
        QCOMPARE(custo(1), u"20"_s);
        // Each item's unit cost is refreshed to its component's current cost, listed in
        // prmi_order.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(prmi_unit_cust, ',') FROM (SELECT prmi_unit_cust FROM "
                              u"Product_Mount_Iten ORDER BY prmi_order)"_s),
                 u"7.5,5,2.5"_s);
        // One cost-log row per re-costed kit, in processing order, with a fixed source and note.
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(prclg_prod_fkey || '=' || prclg_custo || '/' || prclg_fonte || '/' "
                              u"|| prclg_observacoes, ',') FROM (SELECT * FROM Produto_Custo_Log ORDER BY prclg_id)"_s),
                 chave(2) + u"=7.5/Reprocesso de Custo (Atualização Kits)/Cls_Product.Calculate_Tree_Level_Cust(),"_s
                     + chave(1)
                     + u"=20/Reprocesso de Custo (Atualização Kits)/Cls_Product.Calculate_Tree_Level_Cust()"_s);

        // From level 1 only: kit 1 (level 0) keeps its cost.
        exec(u"UPDATE Product SET prod_buy__pric = 3 WHERE prod_pkey = ?"_s, { chave(4) });
        // With the minimum at 1, only kit 2 is re-costed (3 × 3 = 9). Kit 1 stays at 20 even
        // though its item now costs more.
        recustear(1);
        QCOMPARE(custo(2), u"9"_s);
        QCOMPARE(custo(1), u"20"_s);
        // Not asked to re-cost: nothing changes.
        recustear(0, false);
        QCOMPARE(custo(1), u"20"_s);
        // A kit kept out of the re-costing.
        exec(u"UPDATE Product_Mount SET prmo_ignorar_reprocesso = 1 WHERE prmo_pkey = ?"_s, { bill_de(1) });
        // With the flag set on BOM-1, kit 1 is skipped; otherwise it would become 2 × 9 + 5 = 23.
        recustear(0);
        QCOMPARE(custo(1), u"20"_s);
    }

    void recusto_com_filtros_data()
    {
        QTest::addColumn<QString>("custo_a"); // "NULL" for none
        QTest::addColumn<QVariant>("servico_a");
        QTest::addColumn<QVariant>("familia_a");
        QTest::addColumn<bool>("ignorar_servico");
        QTest::addColumn<bool>("ignorar_f6");
        QTest::addColumn<bool>("ignorar_zero");
        QTest::addColumn<QString>("custo_kit");
        QTest::addColumn<QString>("unit_cust_a");
        // Kit 1 starts at cost 9 and holds 1.5 of product 2, and every item's unit cost starts at
        // 77. With cost 4, the kit becomes 1.5 × 4 = 6.
        QTest::newRow("tudo soma") << u"4"_s << QVariant(0) << QVariant() << false << false << false << u"6"_s
                                   << u"4"_s;
        // When its only item is excluded as a service, the kit keeps its old 9, but the item's
        // unit cost is still refreshed to 4.
        QTest::newRow("só serviços fora: custo mantido")
            << u"4"_s << QVariant(1) << QVariant() << true << false << false << u"9"_s << u"4"_s;
        // The f6 switch excludes the item only when its family is set; a NULL family is summed as
        // usual.
        QTest::newRow("família nula não é venda direta")
            << u"4"_s << QVariant(0) << QVariant() << false << true << false << u"6"_s << u"4"_s;
        QTest::newRow("venda direta fora")
            << u"4"_s << QVariant(0) << QVariant(u"01999999"_s) << false << true << false << u"9"_s << u"4"_s;
        QTest::newRow("custo zero gravado")
            << u"0"_s << QVariant(0) << QVariant() << false << false << false << u"0"_s << u"0"_s;
        // Ignoring zero costs keeps the kit at 9 but still writes 0 into the item.
        QTest::newRow("custo zero ignorado atualiza só os itens")
            << u"0"_s << QVariant(0) << QVariant() << false << false << true << u"9"_s << u"0"_s;
        // A NULL cost counts as zero for the kit, and the item's unit cost reads back empty
        // instead of 77.
        QTest::newRow("custo nulo soma zero")
            << u"NULL"_s << QVariant(0) << QVariant() << false << false << false << u"0"_s << u""_s;
    }

    void recusto_com_filtros()
    {
        QFETCH(QString, custo_a);
        QFETCH(QVariant, servico_a);
        QFETCH(QVariant, familia_a);
        QFETCH(bool, ignorar_servico);
        QFETCH(bool, ignorar_f6);
        QFETCH(bool, ignorar_zero);
        QFETCH(QString, custo_kit);
        QFETCH(QString, unit_cust_a);
        produto(1, true, u"9"_s);
        produto(2, false, u"0"_s, servico_a, familia_a);
        // The cost is set after produto so that NULL can be stored, which produto's text argument
        // cannot express.
        exec(u"UPDATE Product SET prod_buy__pric = ? WHERE prod_pkey = ?"_s,
             { custo_a == u"NULL"_s ? QVariant() : QVariant(custo_a), chave(2) });
        item(1, 2, u"1.5"_s);
        exec(u"UPDATE Product_Mount_Iten SET prmi_unit_cust = 77"_s);
        QVERIFY(niveis());
        recustear(0, true, ignorar_servico, ignorar_f6, false, ignorar_zero);
        QCOMPARE(custo(1), custo_kit);
        QCOMPARE(db->raw_text(u"SELECT prmi_unit_cust FROM Product_Mount_Iten"_s), unit_cust_a);
    }

    void recusto_reprecifica_listas_1_a_4()
    {
        produto(1, true);
        produto(2, false, u"10.129"_s);
        item(1, 2);
        exec(u"UPDATE Product SET prod_gain_perc = 50, prod_gain_per2 = NULL, prod_gain_per3 = 10, prod_gain_per4 = 0, "
             u"prod_sell_pric5 = 3 WHERE prod_pkey = ?"_s,
             { chave(1) });
        QVERIFY(niveis());
        // With venda set, prices are derived from the new cost cut to two decimals, 10.129 →
        // 10.12. List 1 at 50% gives 15.18 and list 3 at 10% gives 11.132. Lists 2 (NULL) and 4
        // (0) get 10.12, list 5 keeps 3, and the cost itself stays 10.129.
        recustear(0, true, false, false, true);
        QCOMPARE(db->raw_text(u"SELECT prod_buy__pric || '|' || ROUND(prod_sell_price, 4) || '|' || "
                              u"ROUND(prod_sell_pric2, 4) || '|' || ROUND(prod_sell_pric3, 4) || '|' || "
                              u"ROUND(prod_sell_pric4, 4) || '|' || prod_sell_pric5 FROM Product WHERE prod_pkey = '"_s
                              + chave(1) + u"'"_s),
                 u"10.129|15.18|10.12|11.132|10.12|3"_s);
    }

    void progresso_a_cada_50_kits()
    {
        // 120 kits without items, all at level 0.
        for (int n = 1; n <= 120; ++n)
            produto(n, true);
        QVERIFY(niveis());
        ProgressoGravado progresso;
        Cls_Product().Calculate_Tree_Level_Cust(progresso, 0, true, false, false, false, false);
        // Text and value are reported only at every 50th kit, followed by Finalizando..., the full
        // value and Concluído!.
        QCOMPARE(progresso.registro,
                 QStringList({ u"Preparando..."_s, u"valor 0"_s, u"max 120"_s, u"Processando estrutura 50 de 120"_s,
                               u"valor 50"_s, u"Processando estrutura 100 de 120"_s, u"valor 100"_s,
                               u"Finalizando..."_s, u"valor 120"_s, u"Concluído!"_s }));

        // No kit at or above the level: the bar still has a length and ends full.
        ProgressoGravado sem_kits;
        // At minimum level 5 no kit qualifies. The maximum is set to 1 instead of 0, and the value
        // still reaches it.
        Cls_Product().Calculate_Tree_Level_Cust(sem_kits, 5, true, false, false, false, false);
        QCOMPARE(sem_kits.registro,
                 QStringList({ u"Preparando..."_s, u"valor 0"_s, u"max 1"_s, u"Finalizando..."_s, u"valor 1"_s,
                               u"Concluído!"_s }));
    }

    void transparencia_data()
    {
        QTest::addColumn<QString>("ncm");
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("ncm_depois");
        QTest::addColumn<QString>("percentual");
        // National origin adds the federal-national, state and municipal rates: 13.45 + 18 + 0 =
        // 31.45.
        QTest::newRow("nacional") << u"84818099"_s << u"0"_s << u"84818099"_s << u"31.45"_s;
        // Dots are stripped from the NCM, which is written back to the caller. Origins 5 and 3
        // (after trimming) count as national, like 0.
        QTest::newRow("NCM com pontos") << u"8481.80.99"_s << u"5"_s << u"84818099"_s << u"31.45"_s;
        QTest::newRow("origem 3 com espaços") << u"84818099"_s << u" 3 "_s << u"84818099"_s << u"31.45"_s;
        // Imported origin uses the other federal rate: 20.019 + 18 + 0 = 38.019, stored as 38.01,
        // so the sum is cut to two decimals rather than rounded.
        QTest::newRow("importado") << u"84818099"_s << u"1"_s << u"84818099"_s << u"38.01"_s;
        QTest::newRow("origem vazia é importado") << u"84818099"_s << u""_s << u"84818099"_s << u"38.01"_s;
        QTest::newRow("origem 8 é importado") << u"84818099"_s << u"8"_s << u"84818099"_s << u"38.01"_s;
        // In the last four rows, either no type-0 line matches or its sum is zero, and the stored
        // 7 is left unchanged. An NCM without digits becomes empty.
        QTest::newRow("NCM sem dígitos") << u"abc."_s << u"0"_s << u""_s << u"7"_s;
        QTest::newRow("NCM fora da tabela") << u"11111111"_s << u"0"_s << u"11111111"_s << u"7"_s;
        QTest::newRow("só linha de outro tipo") << u"22222222"_s << u"0"_s << u"22222222"_s << u"7"_s;
        QTest::newRow("soma zero") << u"33333333"_s << u"0"_s << u"33333333"_s << u"7"_s;
    }

    void transparencia()
    {
        QFETCH(QString, ncm);
        QFETCH(QString, origem);
        QFETCH(QString, ncm_depois);
        QFETCH(QString, percentual);
        produto(1, false);
        // Setting 7 first makes it visible when a case writes nothing.
        exec(u"UPDATE Product SET prod_aliquota_transparencia = 7"_s);
        exec(u"INSERT INTO Tabela_Lei_Transparencia (ltra_codigo, ltra_tipo, ltra_aliquota_federal_nacional, "
             u"ltra_aliquota_federal_importado, ltra_aliquota_estadual, ltra_aliquota_municipal) VALUES "
             u"('84818099', 0, 13.45, 20.019, 18, 0), ('22222222', 1, 5, 5, 5, 5), ('33333333', 0, 0, 0, 0, 0)"_s);
        Cls_Product().Atualizar_Perc_Lei_Transparencia_IBPT(chave(1), ncm, origem);
        QCOMPARE(ncm, ncm_depois);
        QCOMPARE(db->raw_text(u"SELECT prod_aliquota_transparencia FROM Product"_s), percentual);
    }

    void custo_da_cor()
    {
        produto(1, true);
        // Product 9 shares bill BOM-1 with product 1, so both should receive the colour cost.
        exec(u"INSERT INTO Product (prod_pkey, prod_prmo_fkey) VALUES (?, ?)"_s, { chave(9), bill_de(1) });
        produto(2, false, u"20"_s);
        produto(3, false, u"50"_s);
        produto(4, false, u"1"_s); // its own bill key is blank: never named by a colour
        exec(u"UPDATE Product SET prod_prmo_fkey = '' WHERE prod_pkey = ?"_s, { chave(4) });
        exec(u"UPDATE Product SET prod_sell_price = 30 WHERE prod_pkey = ?"_s, { chave(2) });
        exec(u"UPDATE Product SET prod_sell_price = 80 WHERE prod_pkey = ?"_s, { chave(3) });
        item(1, 2, u"0.8"_s);
        item(1, 3, u"0.2"_s);
        // Cost and price are quantity-weighted sums over the bill's items: 0.8 × 20 + 0.2 × 50 =
        // 26 and 0.8 × 30 + 0.2 × 80 = 40. Both are written to every product with that bill.
        Cls_Product().Atualiza_Custo_Preco_SelfColor_Cor(bill_de(1));
        const QString sql = u"SELECT GROUP_CONCAT(prod_buy__pric || '/' || prod_sell_price, ',') FROM Product "
                            u"WHERE prod_prmo_fkey = 'BOM-1'"_s;
        QCOMPARE(db->raw_text(sql), u"26/40,26/40"_s);
        // No log and no other list.
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s).toInt(), 0);

        exec(u"DELETE FROM Product_Mount_Iten"_s);
        // With no items, both sums are 0 and both products get 0/0.
        Cls_Product().Atualiza_Custo_Preco_SelfColor_Cor(bill_de(1));
        QCOMPARE(db->raw_text(sql), u"0/0,0/0"_s);

        // A blank bill key throws instead of matching product 4, whose empty bill key keeps its
        // cost of 1.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Product().Atualiza_Custo_Preco_SelfColor_Cor(u" "_s));
        QCOMPARE(custo(4), u"1"_s);
    }
};

QTEST_GUILESS_MAIN(TestProductArvore)
#include "tst_product_arvore.moc"
